// Loading and saving distributed mappings and pools as entries of their server forms.

#include "objectmodel/objects/kivdistentry.h"

#include <cstring>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr uint32_t kNameField = 8;
constexpr uint32_t kCreatorField = 2;
constexpr uint32_t kOwnerField = 4;
constexpr uint32_t kLastChangedByField = 5;
constexpr uint32_t kTimestampField = 6;
constexpr uint32_t kDiaryField = 180;
constexpr uint32_t kHelpTextField = 181;
constexpr uint32_t kMaxEntries = 999999999;

// The id of one part of at most 15 characters; false for any other id.
bool TakeEntryId(const KivEntryIdStruct& from, KivDistEntryId& out)
{
    // The terminator must lie within the KIV_ENTRY_ID_PART_SIZE bytes, so an unterminated part is
    // refused. Later code can then treat the id as a string and test its first character for an
    // empty id.
    if (from.numItems != 1 || from.entryIdList == nullptr
        || std::memchr(from.entryIdList[0], '\0', KIV_ENTRY_ID_PART_SIZE) == nullptr) {
        return false;
    }
    std::memcpy(out, from.entryIdList[0], KIV_ENTRY_ID_PART_SIZE);
    return true;
}

// The one-part id record of an entry id.
struct COnePartId
{
    // The record points at the caller's id instead of copying it, so that id must outlive each
    // call that uses the record.
    explicit COnePartId(KivDistEntryId& id) : record{1, &id} {}
    KivEntryIdStruct record;
};

// Applies fields 4, 5, 6, 180 and 181 to the object's information and text, passing over
// other fields; false when a text cannot be kept.
bool ApplyObjectField(CKivCoreObject& object, const KivFieldValueStruct& item)
{
    CKivObjectInfo& info = object.GetObjectInfo();
    switch (item.fieldId) {
    case kOwnerField:
        info.SetUserName1(KivDistText(item.value));
        return true;
    case kLastChangedByField:
        info.SetUserName2(KivDistText(item.value));
        return true;
    case kTimestampField:
        info.SetTimestamp(KivDistNumber(item.value, 0));
        return true;
    case kDiaryField:
        return info.SetHelpText(KivDistText(item.value));
    case kHelpTextField: {
        const char* text = KivDistText(item.value);
        object.SetText(CGNString(text != nullptr ? text : ""));
        return true;
    }
    default:
        return true;
    }
}

} // namespace

// Field 2 goes out only for a new entry, and an empty owner falls back to the server's user. An
// empty change diary adds no item, while the help text is added even when empty.
void CKivDistValues::AddObjectInfo(CKivServer& server, const CKivCoreObject& object, const char* name, bool forCreation)
{
    const CKivObjectInfo& info = object.GetObjectInfo();
    if (forCreation) {
        Add(kCreatorField, KIV_DATA_TYPE_CHAR, server.GetUser());
    }
    Add(kOwnerField, KIV_DATA_TYPE_CHAR, info.GetOwner()[0] != '\0' ? info.GetOwner() : server.GetUser());
    const char* diary = info.GetChangeDiary();
    if (diary != nullptr && diary[0] != '\0') {
        Add(kDiaryField, KIV_DATA_TYPE_DIARY, diary);
    }
    Add(kHelpTextField, KIV_DATA_TYPE_CHAR, object.GetText().CStr());
    Add(kNameField, KIV_DATA_TYPE_CHAR, name);
}

const char* KivDistPoolFormName(CKivServer* server)
{
    return server != nullptr ? server->GetDistPoolFormName() : "Distributed Pool";
}

uint32_t CKivDistObject::GetServerMajorVersion() const
{
    return m_server != nullptr ? m_server->GetMajorVersion() : 0;
}

// A nameless object goes back to its type's defaults without a server call, though a server must
// still be set. A named one is read again by its name, not by its entry id.
bool CKivDistObject::Reset()
{
    if (m_server == nullptr) {
        return false;
    }
    if (GetName()[0] == '\0') {
        SetName("");
        SetDefaults();
        return true;
    }
    KivStatusList status{};
    // The name is copied because loading calls SetName, which would overwrite the object's own
    // name while it is still in use as the argument.
    const CKivNameType name(GetName());
    const bool loaded = LoadFromServer(name.GetName(), &status);
    ClientApiFreeStatusList(&status, false);
    return loaded;
}

// Works in two calls: a query for entries whose field 8 equals the name yields an id, taken from
// the first row, and a read by that id yields the values. A call result of 2 or more is a failure;
// lower results go on and the status list is emptied. A name that matches nothing returns false
// with an empty list.
bool CKivDistObject::LoadFromServer(const char* name, KivStatusList* status)
{
    if (m_server == nullptr || name == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    ClientApiFreeStatusList(status, false);
    // The qualifier reaches the relation and the name by pointer, so all three must stay alive
    // until the list call returns.
    KivRelOpStruct relation{};
    relation.operation = KIV_REL_OP_EQUAL;
    relation.operandLeft.tag = KIV_OPERAND_FIELD;
    relation.operandLeft.u.fieldId = kNameField;
    relation.operandRight.tag = KIV_OPERAND_VALUE;
    relation.operandRight.u.value.dataType = KIV_DATA_TYPE_CHAR;
    relation.operandRight.u.value.u.charVal = const_cast<char*>(name);
    KivQualifierStruct qualifier{};
    qualifier.operation = KIV_COND_OP_REL_OP;
    qualifier.u.relOp = &relation;
    const char* form = m_formName.GetName();

    CKivApiResult<KivEntryListList, ClientApiFreeEntryList> rows;
    const CKivStatusTarget target = CKivStatusTarget::ApiList(status);
    if (KivCallApi(target, [&](KivStatusList* apiStatus) {
            return ClientApiGetListEntry(m_server->GetControl(), form, &qualifier, nullptr, nullptr, 0, kMaxEntries,
                0, rows.Get(), nullptr, apiStatus);
        }) >= 2) {
        return false;
    }
    ClientApiFreeStatusList(status, false);
    KivDistEntryId found{};
    if (rows->numItems == 0 || rows->entryList == nullptr || !TakeEntryId(rows->entryList[0].entryId, found)) {
        return false;
    }
    rows.Release();

    COnePartId entry(found);
    CKivApiResult<KivFieldValueList, ClientApiFreeFieldValueList> values;
    if (KivCallApi(target, [&](KivStatusList* apiStatus) {
            return ClientApiGetEntry(m_server->GetControl(), form, &entry.record, nullptr, values.Get(), apiStatus);
        }) >= 2) {
        return false;
    }
    ClientApiFreeStatusList(status, false);
    return LoadFromEntryValues(name, entry.record, *values);
}

// The id is checked before anything changes, so a bad id or a null name leaves the object as it
// was. A text that cannot be kept stops the load later, with the id, name and earlier fields
// already replaced.
bool CKivDistObject::LoadFromEntryValues(const char* name, const KivEntryIdStruct& id, const KivFieldValueList& values)
{
    KivDistEntryId found{};
    if (name == nullptr || !TakeEntryId(id, found)) {
        return false;
    }
    std::memcpy(m_entryId, found, sizeof found);
    SetName(name);
    CKivObjectInfo& info = GetObjectInfo();
    // These are cleared first because a field missing from the entry would otherwise keep the
    // value of an earlier load.
    info.SetUserName1(nullptr);
    info.SetUserName2(nullptr);
    info.SetTimestamp(0);
    // Clearing a text cannot fail.
    static_cast<void>(info.SetHelpText(nullptr));
    SetText(CGNString(""));
    for (uint32_t i = 0; values.fieldValueList != nullptr && i < values.numItems; ++i) {
        const KivFieldValueStruct& item = values.fieldValueList[i];
        const char* text = KivDistText(item.value);
        if (item.fieldId == kNameField && text != nullptr) {
            SetName(text);
        } else if (!ApplyObjectField(*this, item)) {
            return false;
        }
    }
    ApplyValues(values);
    SetStoredName(GetName());
    // AddObjectInfo sends the change diary with a save, so text left here would go out with the
    // next save of the freshly loaded entry.
    static_cast<void>(info.SetChangeDiary(nullptr));
    return true;
}

bool CKivDistObject::BuildFieldValueList(KivFieldValueList& out, bool forCreation)
{
    return Build(out, forCreation, GetName());
}

// The name is a parameter so that a save can write a new name while the object still carries the
// old one. The output is emptied before the server check, so a missing server leaves it empty.
bool CKivDistObject::Build(KivFieldValueList& out, bool forCreation, const char* name)
{
    OSKeepAwake awake(1);
    ClientApiFreeFieldValueList(&out, false);
    if (m_server == nullptr) {
        return false;
    }
    CKivDistValues values;
    values.AddObjectInfo(*m_server, *this, name, forCreation);
    AddValues(values);
    return values.MoveTo(out);
}

// An empty id selects a create, any other id an update of that entry; asNew keeps the local id
// empty, so the object's present entry is not written. The id and the names are stored only after
// the server call succeeded, and a failed save leaves them as they were.
bool CKivDistObject::Save(KivStatusList* status, const char* name, bool asNew)
{
    OSKeepAwake awake(1);
    ClientApiFreeStatusList(status, false);
    // SaveToServer may pass GetName() itself, so the name is copied before SetName writes over it.
    const CKivNameType newName(name);
    KivDistEntryId id{};
    if (!asNew) {
        std::memcpy(id, m_entryId, sizeof id);
    }
    CKivApiResult<KivFieldValueList, ClientApiFreeFieldValueList> values;
    if (!Build(*values, id[0] == '\0', newName.GetName())) {
        return false;
    }
    const char* form = m_formName.GetName();
    const CKivStatusTarget target = CKivStatusTarget::ApiList(status);
    if (id[0] != '\0') {
        COnePartId entry(id);
        if (KivCallApi(target, [&](KivStatusList* apiStatus) {
                return ClientApiSetEntry(m_server->GetControl(), form, &entry.record, values.Get(), 0, 0, apiStatus);
            }) >= 2) {
            return false;
        }
    } else {
        CKivApiResult<KivEntryIdStruct, ClientApiFreeEntryId> made;
        if (KivCallApi(target, [&](KivStatusList* apiStatus) {
                return ClientApiCreateEntry(m_server->GetControl(), form, values.Get(), made.Get(), apiStatus);
            }) >= 2
            || !TakeEntryId(*made, id)) {
            return false;
        }
    }
    std::memcpy(m_entryId, id, sizeof id);
    SetName(newName.GetName());
    SetStoredName(newName.GetName());
    return true;
}

// An object with an entry id is updated, and renamed when a name is given; one without an id is
// created, which needs a name.
bool CKivDistObject::SaveToServer(KivStatusList* status, const char* newName)
{
    const bool named = newName != nullptr && newName[0] != '\0';
    if (m_server == nullptr || (!named && m_entryId[0] == '\0')) {
        return false;
    }
    return Save(status, named ? newName : GetName(), false);
}

// The trial build stops a missing server or unbuildable values before anything is sent. Without a
// new name this is a plain save. With one, the object itself moves to the new entry, since Save
// stores the new id and name in it.
bool CKivDistObject::SaveCopyToServer(KivStatusList* status, const char* newName)
{
    KivFieldValueList check{};
    const bool built = BuildFieldValueList(check, false);
    ClientApiFreeFieldValueList(&check, false);
    if (!built) {
        return false;
    }
    if (newName == nullptr || newName[0] == '\0') {
        return SaveToServer(status, nullptr);
    }
    return Save(status, newName, true);
}
