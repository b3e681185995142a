// Reading, saving and deleting containers on a server.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfpropids.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_container.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

// Kinds of a container's key among the server's object values.
constexpr uint32_t kDescriptionKind = 6;
constexpr uint32_t kLabelKind = 9;
constexpr uint32_t kHelpTextKind = 10;

using CPermissionResult = CKivApiResult<KivPermissionList, ClientApiFreePermissionList>;
using CIdResult = CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList>;
using COwnerResult = CKivApiResult<KivContainerOwnerList, ClientApiFreeContainerList>;
using CReferenceResult = CKivApiResult<KivReferenceList, ClientApiFreeReferenceList>;
using CPropResult = CKivApiResult<KivPropList, ClientApiFreePropList>;

// The parts of one container read; a part not asked for stays null in the call.
struct CContainerRead
{
    CPermissionResult permissions;
    CIdResult groupIds;
    COwnerResult owners;
    CKivApiText label;
    CKivApiText description;
    // Plain numbers start at 0, so a number that was not asked for reads as 0.
    uint32_t type = 0;
    CReferenceResult references;
    CKivApiText helpText;
    CKivNameBuffer owner;
    uint32_t timestamp = 0;
    CKivNameBuffer lastChangedBy;
    CKivApiText changeDiary;
    CPropResult props;
};

// One bit for each output of ReadContainer, so that a load can combine the parts it needs.
// kEverything is the 13 low bits, 0x1FFF, and has to grow when a part is added.
enum : unsigned {
    kPermissions = 1u << 0,
    kGroupIds = 1u << 1,
    kOwners = 1u << 2,
    kLabel = 1u << 3,
    kDescription = 1u << 4,
    kType = 1u << 5,
    kReferences = 1u << 6,
    kHelpText = 1u << 7,
    kOwner = 1u << 8,
    kTimestamp = 1u << 9,
    kLastChangedBy = 1u << 10,
    kChangeDiary = 1u << 11,
    kProps = 1u << 12,
    kEverything = (1u << 13) - 1,
};

// Passes the output pointer on only when its bit is set. With parts kLabel | kType, which is 0x28,
// kType (0x20) keeps its pointer and kOwner (0x100) becomes null.
template <class T>
T* Wanted(unsigned parts, unsigned part, T* out)
{
    return (parts & part) != 0 ? out : nullptr;
}

// The loads below all go through this call, each with its own mask and reference filter. It
// returns the API's code, which they test against 2, so codes 0 and 1 both count as a successful
// read.
int32_t ReadContainer(CKivServer& server, const char* name, const KivUnsignedIntList* referenceTypes, unsigned parts,
    CContainerRead& read, const CKivStatusTarget& status)
{
    const CKivNameBuffer key(name);
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetContainer(server.GetControl(), key.text, referenceTypes,
            Wanted(parts, kPermissions, read.permissions.Get()), Wanted(parts, kGroupIds, read.groupIds.Get()),
            Wanted(parts, kOwners, read.owners.Get()), Wanted(parts, kLabel, read.label.Out()),
            Wanted(parts, kDescription, read.description.Out()), Wanted(parts, kType, &read.type),
            Wanted(parts, kReferences, read.references.Get()), Wanted(parts, kHelpText, read.helpText.Out()),
            Wanted(parts, kOwner, read.owner.text), Wanted(parts, kTimestamp, &read.timestamp),
            Wanted(parts, kLastChangedBy, read.lastChangedBy.text), Wanted(parts, kChangeDiary, read.changeDiary.Out()),
            Wanted(parts, kProps, read.props.Get()), apiStatus);
    });
}

// A one-entry reference-type filter.
struct COneTypeFilter
{
    // The list points at this object's own type member. The filter must therefore outlive the call
    // that uses it, and a copy would still point into the original.
    explicit COneTypeFilter(uint32_t referenceType) : type(referenceType), list{1, &type} {}
    uint32_t type;
    KivUnsignedIntList list;
};

// Replaces a text that the answer left null, so that strings built from the result never start
// from a null pointer. The result may point into text and lasts no longer than it does.
const char* TextOr(const CKivApiText& text, const char* fallback)
{
    return text.Get() != nullptr ? text.Get() : fallback;
}

} // namespace

// Reads every part and hands them to SetFromApiDefinition in one call. The messages are gathered
// in a local list because the status rule and a possible note are applied to them before the
// caller gets its copy, and the caller may have passed no list.
bool CKivContainer::LoadFromServer(const char* name, const KivUnsignedIntList* referenceTypes, CKivServer* server,
    CKivStatusList* status)
{
    // Cleared ahead of the server test, so that a load which fails early does not keep the flag of
    // a previous one.
    m_statusFlag = false;
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    CContainerRead read;
    CKivStatusList answer;
    // A failed read copies its messages out and returns before the definition is touched.
    if (ReadContainer(*server, name, referenceTypes, kEverything, read, &answer) >= 2) {
        if (status != nullptr) {
            *status = answer;
        }
        return false;
    }
    const CGNString label(TextOr(read.label, ""));
    const CGNString description(TextOr(read.description, ""));
    // The read has no output for the name, so the container takes the name it was asked for.
    const CKivNameBuffer loaded(name);
    const bool set = SetFromApiDefinition(loaded.text, read.type,
        label, description, TextOr(read.helpText, ""), read.props.Get(), read.owners.Get(), read.permissions.Get(),
        read.groupIds.Get(), read.references.Get(), read.owner.text, read.changeDiary.Get(), &read.timestamp,
        read.lastChangedBy.text, nullptr);
    TakeStatusRule(answer, true);
    // An answer that cannot be kept whole says so, as the other reads do.
    if (!set) {
        KivNoteAnswerNotKept(&answer);
    }
    if (status != nullptr) {
        *status = answer;
    }
    return set;
}

// Wraps the single type in a filter on the stack, which has to last only for the call.
bool CKivContainer::LoadFromServer(const char* name, uint32_t referenceType, CKivServer* server, CKivStatusList* status)
{
    const COneTypeFilter filter(referenceType);
    return LoadFromServer(name, &filter.list, server, status);
}

// Asks for seven parts and sets the members one by one instead of going through
// SetFromApiDefinition. Permissions, group ids, help text, owner, last changer and diary are not
// requested.
bool CKivContainer::LoadSummary(const char* name, const KivUnsignedIntList* referenceTypes, CKivServer* server,
    CKivStatusList* status)
{
    m_statusFlag = false;
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    CContainerRead read;
    CKivStatusList answer;
    const unsigned parts = kOwners | kLabel | kDescription | kType | kReferences | kTimestamp | kProps;
    const int32_t code = ReadContainer(*server, name, referenceTypes, parts, read, &answer);
    // The properties are taken first, and only from an accepted answer. If they are refused, none
    // of the assignments below runs.
    bool set = code < 2 && TakeProps(read.props.Get());
    if (set) {
        m_timestamp = read.timestamp;
        // The owners' result is held back so that the remaining members are still filled. It
        // counts only in the return value and in m_loaded.
        const bool owned = TakeOwners(read.owners.Get(), read.type);
        const CKivNameBuffer loaded(name);
        SetName(loaded.text);
        // The stored name is the key under which SaveToServer finds the container, so after a read
        // it must equal the name just read.
        SetStoredName(loaded.text);
        m_label = TextOr(read.label, "");
        // Stands in until GetLocalizedLabel finds a text on the server.
        m_localizedLabel = m_label;
        m_description = TextOr(read.description, "");
        m_type = read.type;
        TakeStatusRule(answer, true);
        // The references come first in the condition, so they are taken even when the owners were
        // not.
        set = SetReferencesFromApi(*read.references) && owned;
        // A summary that fails here does not undo the loaded state of an earlier read.
        m_loaded = m_loaded || set;
    }
    if (status != nullptr) {
        *status = answer;
    }
    return set;
}

bool CKivContainer::LoadLabelAndDescription(const char* name, const KivUnsignedIntList* referenceTypes,
    CKivServer* server, char** label, char** description, uint32_t* timestamp, uint32_t* labelNumber,
    uint32_t* descriptionNumber, CKivStatusList* status)
{
    // Both outputs are nulled before anything can fail, so a false return never leaves an old
    // pointer that the caller might free.
    if (label != nullptr) {
        *label = nullptr;
    }
    if (description != nullptr) {
        *description = nullptr;
    }
    // The two text outputs are required, while timestamp may be null.
    if (server == nullptr || label == nullptr || description == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    CContainerRead read;
    const int32_t code = ReadContainer(*server, name, referenceTypes, kLabel | kDescription | kTimestamp | kProps,
        read, status);
    if (code >= 2 || !TakeProps(read.props.Get())) {
        return false;
    }
    m_timestamp = read.timestamp;
    if (timestamp != nullptr) {
        *timestamp = read.timestamp;
    }
    const CKivNameBuffer loaded(name);
    SetName(loaded.text);
    SetStoredName(loaded.text);
    m_label = TextOr(read.label, "");
    m_description = TextOr(read.description, "");

    // The caller's texts are its own C-heap copies: the server's localized texts when it has
    // them, else the stored ones.
    CKivStatusList localStatus;
    // Both getters fall back to m_description and m_label, which is why those are set first. The
    // results are references to members, not copies. Messages of these lookups go to a local list,
    // so that a missing localized text does not disturb the caller's status.
    const CGNString& localizedDescription = GetLocalizedDescription(name, server, descriptionNumber, &localStatus);
    const CGNString& localizedLabel = GetLocalizedLabel(name, server, labelNumber, &localStatus);
    *description = KivRuntimeStrDup(localizedDescription.IsEmpty() ? TextOr(read.description, "")
                                                                : localizedDescription.CStr());
    *label = KivRuntimeStrDup(localizedLabel.IsEmpty() ? TextOr(read.label, "") : localizedLabel.CStr());
    // The two copies succeed or fail together. When one is null, the other is released, and free
    // does nothing for the null one.
    if (*label == nullptr || *description == nullptr) {
        std::free(*label);
        std::free(*description);
        *label = nullptr;
        *description = nullptr;
        return false;
    }
    return true;
}

// Refreshes the timestamp, the properties and the object information, without asking for label,
// description or references. Unlike the full load it passes the caller's status straight to the
// read.
bool CKivContainer::LoadObjectInfo(const char* name, const KivUnsignedIntList* referenceTypes, CKivServer* server,
    CKivStatusList* status)
{
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    CContainerRead read;
    const unsigned parts = kOwner | kTimestamp | kLastChangedBy | kChangeDiary | kProps;
    if (ReadContainer(*server, name, referenceTypes, parts, read, status) >= 2 || !TakeProps(read.props.Get())) {
        return false;
    }
    m_timestamp = read.timestamp;
    CKivObjectInfo& info = GetObjectInfo();
    // The diary goes in through SetHelpText, the one setter here whose result is checked. It runs
    // before the others, so a failure leaves the information's own timestamp and user names alone,
    // although m_timestamp has already changed.
    if (read.changeDiary.Get() != nullptr && !info.SetHelpText(read.changeDiary.Get())) {
        return KivAnswerNotKept(status);
    }
    info.SetTimestamp(read.timestamp);
    info.SetUserName2(read.lastChangedBy.text);
    // An empty owner in the answer keeps the earlier user name 1, whereas user name 2 is set even
    // when it is empty.
    if (read.owner.text[0] != '\0') {
        info.SetUserName1(read.owner.text);
    }
    return true;
}

// Appends one reference, read under the container's current name, to those already held. The
// answer must hold exactly one reference of the type: none or two give false. No messages are
// passed back.
bool CKivContainer::AddReferenceFromServer(CKivServer* server, uint32_t referenceType)
{
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    const COneTypeFilter filter(referenceType);
    CContainerRead read;
    if (ReadContainer(*server, GetName(), &filter.list, kReferences, read, nullptr) >= 2
        || read.references->numItems != 1) {
        return false;
    }
    auto* item = KivNew<CKivReferenceItem>(read.references->referenceList[0]);
    // The list holds the item only when Add succeeds, so a refused item is deleted here. Deleting
    // null does nothing.
    if (item == nullptr || !m_references.Add(item)) {
        delete item;
        return false;
    }
    m_loaded = true;
    return true;
}

// Converts the members to API records, then makes a single create or set call with them. Once the
// references have been converted, every way out must call FreeApiList. The owner records and name
// buffers are locals that have to last until the call returns.
bool CKivContainer::SaveToServer(CKivServer* server, CKivStatusList* status, bool create)
{
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    // The owner records: none for owner type 0, else one per owner name of that type.
    std::vector<KivContainerOwnerStruct> ownerEntries;
    if (m_ownerType != 0) {
        ownerEntries.resize(static_cast<std::size_t>(m_ownerNames.GetCount()), KivContainerOwnerStruct{});
        for (std::size_t i = 0; i < ownerEntries.size(); ++i) {
            ownerEntries[i].type = m_ownerType;
            // The records start zeroed and at most one byte less than the field's size is copied,
            // so a longer name is cut but still ends in a null byte.
            mbstrncpy(ownerEntries[i].ownerName, m_ownerNames.GetItemAt(static_cast<int>(i))->GetName(),
                sizeof ownerEntries[i].ownerName - 1);
        }
    }
    const KivContainerOwnerList owners{static_cast<uint32_t>(ownerEntries.size()),
        ownerEntries.empty() ? nullptr : ownerEntries.data()};

    KivPermissionList permissions{};
    KivInternalIdList groupIds{};
    KivPropList props{};
    // The references are handed m_permissions before those are converted themselves. The chain
    // stops at the first failure, and the reference list is freed whichever step failed.
    if (!m_references.ToApi(m_permissions) || !m_permissions.ToApi(&permissions) || !m_groupIds.ToApi(&groupIds)) {
        m_references.FreeApiList();
        return false;
    }
    // KIV_PROPERTY_SAVED_TEXT always goes with its text; the two that only the server sets never do.
    if (m_props.SetPropText(KIV_PROPERTY_SAVED_TEXT, m_prop60020.CStr()) == KIV_PROP_FAILED) {
        m_references.FreeApiList();
        return KivAnswerNotKept(status);
    }
    // These edits must come before ToApi, which builds the list that is sent. They change m_props
    // itself, so they remain even if the save fails later.
    m_props.RemoveProp(KIV_PROPERTY_NUMBER);
    m_props.RemoveProp(KIV_PROPERTY_NAME_TEXT);
    if (!m_props.ToApi(&props)) {
        m_references.FreeApiList();
        return false;
    }
    const CKivNameBuffer name(GetName());
    const CKivNameBuffer storedName(GetStoredName());
    const CKivNameBuffer owner(GetObjectInfo().GetOwner());
    const char* diary = GetObjectInfo().GetChangeDiary();
    CKivStatusList answer;
    const int32_t code = KivCallApi(&answer, [&](KivStatusList* apiStatus) {
        if (create) {
            return ClientApiCreateContainer(server->GetControl(), name.text, &permissions, &groupIds, &owners,
                m_label.CStr(), m_description.CStr(), m_type, m_references.GetApiList(), 0, m_text.CStr(), owner.text,
                diary, &props, apiStatus);
        }
        // The server's container is found by the stored name and given the current one. With
        // stored name A and current name B, this call renames A to B.
        return ClientApiSetContainer(server->GetControl(), storedName.text, name.text, &permissions, &groupIds,
            &owners, m_label.CStr(), m_description.CStr(), &m_type, m_references.GetApiList(), 0, m_text.CStr(),
            owner.text, diary, &props, apiStatus);
    });
    // The list is needed until the call has returned. Freeing it before the code is tested covers
    // success and failure alike.
    m_references.FreeApiList();
    // A save's note that the caller never sees.
    answer.RemoveByNumber(KIV_MSG_CONTAINER_SAVE_NOTE);
    if (status != nullptr) {
        *status = answer;
    }
    if (code >= 2) {
        return false;
    }
    // Only an accepted save moves the stored name on, so the next save finds the container under
    // its new name. After a failure the old name remains the key.
    SetStoredName(GetName());
    return true;
}

// Works from the given name alone and neither reads nor changes a member. The option goes to the
// API unchanged.
bool CKivContainer::DeleteFromServer(CKivServer* server, const CGNString& name, uint32_t deleteOption,
    CKivStatusList* status)
{
    if (server == nullptr) {
        return false;
    }
    OSKeepAwake awake(1);
    const CKivNameBuffer key(name.CStr());
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiDeleteContainer(server->GetControl(), key.text, deleteOption, apiStatus);
    }) < 2;
}

bool CKivContainer::GetObjectValueOf(CKivServer* server, const char* name, uint32_t kind, uint32_t* number,
    CKivStatusList* status, CKivValueStruct& out)
{
    if (server == nullptr) {
        return false;
    }
    KivObjectValueKey key;
    // Zeroing the whole key gives the fields not set below a defined value. The print then cuts a
    // name that is too long, always ends it with a null byte, and makes a null name an empty one.
    std::memset(&key, 0, sizeof key);
    std::snprintf(key.keyText, sizeof key.keyText, "%s", name != nullptr ? name : "");
    key.kind = kind;
    return server->GetObjectValue(&key, out, number, status, true);
}

namespace {

// The server's text value of the container's key of the kind; false when it has none.
bool GetLocalizedText(CKivServer* server, const char* name, uint32_t kind, uint32_t* number, CKivStatusList* status,
    CGNString& out)
{
    CKivValueStruct value;
    // A value of another type counts as no text. Because out is written only on success, a failed
    // lookup leaves the caller's member with its earlier text.
    if (!CKivContainer::GetObjectValueOf(server, name, kind, number, status, value)
        || value.GetDataType() != KIV_DATA_TYPE_CHAR) {
        return false;
    }
    out = value.GetTextRef();
    return true;
}

} // namespace

// Keeps a found text in m_localizedLabel and returns a reference to it, else a reference to
// m_label. A null server makes the lookup fail and so gives the stored label. A later load or
// lookup can change the text behind the reference.
const CGNString& CKivContainer::GetLocalizedLabel(const char* name, CKivServer* server, uint32_t* number,
    CKivStatusList* status)
{
    return GetLocalizedText(server, name, kLabelKind, number, status, m_localizedLabel) ? m_localizedLabel : m_label;
}

// After a failed lookup this returns m_description, even when m_localizedDescription still holds a
// text from an earlier one.
const CGNString& CKivContainer::GetLocalizedDescription(const char* name, CKivServer* server, uint32_t* number,
    CKivStatusList* status)
{
    return GetLocalizedText(server, name, kDescriptionKind, number, status, m_localizedDescription)
        ? m_localizedDescription
        : m_description;
}

// Tries the localized text first, then reads the stored help text afresh from the server. Without
// a server it returns the m_text already held.
const CGNString& CKivContainer::GetLocalizedHelpText(const char* name, CKivServer* server, CKivStatusList* status)
{
    uint32_t number = 0;
    if (GetLocalizedText(server, name, kHelpTextKind, &number, status, m_localizedHelpText)) {
        return m_localizedHelpText;
    }
    if (server == nullptr) {
        return m_text;
    }
    OSKeepAwake awake(1);
    const COneTypeFilter filter(kKivRefContainer);
    CContainerRead read;
    // A failed read keeps the old m_text, while a successful read without a help text empties it.
    if (ReadContainer(*server, name, &filter.list, kHelpText, read, status) < 2) {
        m_text = TextOr(read.helpText, "");
    }
    return m_text;
}
