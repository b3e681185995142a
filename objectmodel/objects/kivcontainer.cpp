/*
 * Fills, copies and empties the data of a container: names, texts, owners, permissions, references
 * and a property list. SetFromApiDefinition is the broadest way in; it runs the helpers for
 * properties, owners, status and references in turn and marks the container loaded only once each
 * has succeeded. Some fields, such as the saved text and the number, are derived from m_props, so
 * they are refreshed after the list itself has been replaced. The owner type goes with the owner
 * names: setting names by hand also sets the type, while a definition can set it back to 0.
 */
#include "objectmodel/objects/kivcontainer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfpropids.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnmessages.h"

namespace {

const char* const kSource = "kivcontainer";

constexpr uint32_t kOwnerTypeForms = 2;

// The text of a property as a CGNString; false when the list has no text for it.
bool GetPropString(const CKivPropList& props, uint32_t id, CGNString& out)
{
    if (!props.HasProperty(id)) {
        return false;
    }
    // The text comes back as a heap copy that this function has to release. It is freed on the
    // failing path too, where freeing null does no harm, and out then keeps its old value.
    char* text = nullptr;
    const bool read = props.GetPropTextCopy(id, &text) >= 0 && text != nullptr;
    if (read) {
        out = text;
    }
    std::free(text);
    return read;
}

} // namespace

CKivContainer::CKivContainer()
    : m_statusFlag(false)
    , m_userFlag(false)
    , m_skipFlag(false)
    , m_loaded(false)
    , m_type(0)
    , m_ownerType(0)
    , m_timestamp(0)
    , m_prop90003(0)
    , m_ownerRoom(0)
{
}

// Passes on the base part and what CopyParts lists. The status flag starts clear and m_text starts
// empty, since neither is among those parts.
CKivContainer::CKivContainer(const CKivContainer& other)
    : CKivNamedObject(other)
    , m_statusFlag(false)
{
    CopyParts(other);
}

CKivContainer& CKivContainer::operator=(const CKivContainer& other)
{
    if (this != &other) {
        CKivNamedObject::operator=(other);
        CopyParts(other);
    }
    return *this;
}

CKivContainer::~CKivContainer() = default;

// Shared by the copy constructor and the assignment, so a new member has to be added here to
// survive either. An assignment leaves the target's own m_statusFlag and m_text as they were.
void CKivContainer::CopyParts(const CKivContainer& other)
{
    m_permissions = other.m_permissions;
    m_ownerNames.CopyFrom(other.m_ownerNames);
    m_userFlag = other.m_userFlag;
    m_skipFlag = other.m_skipFlag;
    m_loaded = other.m_loaded;
    m_groupIds = other.m_groupIds;
    m_label = other.m_label;
    m_localizedLabel = other.m_localizedLabel;
    m_description = other.m_description;
    m_localizedDescription = other.m_localizedDescription;
    m_localizedHelpText = other.m_localizedHelpText;
    m_prop60020 = other.m_prop60020;
    m_prop60020Loaded = other.m_prop60020Loaded;
    m_prop90002 = other.m_prop90002;
    m_type = other.m_type;
    m_references = other.m_references;
    m_ownerType = other.m_ownerType;
    m_props = other.m_props;
    m_timestamp = other.m_timestamp;
    m_prop90003 = other.m_prop90003;
    m_ownerRoom = other.m_ownerRoom;
}

// Clears only part of the container: the name, labels, properties and timestamp stay. The type
// becomes kKivContainerReset, so the former type is lost.
bool CKivContainer::Reset()
{
    m_permissions.Free(true);
    m_ownerNames.Free(true);
    m_ownerRoom = 0;
    m_text.Empty();
    m_statusFlag = false;
    m_type = kKivContainerReset;
    m_references.Free();
    m_loaded = false;
    return true;
}

// Every reference gets the same groups, replacing those it had. A failed conversion is reported
// but does not stop the loop, so the references then receive whatever the list holds.
void CKivContainer::GiveReferencesPermissionGroups()
{
    CKivInternalIdList groups;
    if (!groups.SetFromPermissionList(m_permissions)) {
        CGN_REPORT(kSource);
    }
    for (int i = 0; i < m_references.GetCount(); ++i) {
        m_references.GetAt(i)->GetGroupIds() = groups;
    }
}

// The stored name is taken from the summary's current name, not from its stored one, so both names
// agree afterwards. Type, owners, permissions and references are left alone.
void CKivContainer::TakeSummaryParts(const CKivContainer& summary)
{
    SetName(summary.GetName());
    SetStoredName(summary.GetName());
    m_label = summary.m_label;
    m_description = summary.m_description;
    m_timestamp = summary.m_timestamp;
    SetPropList(summary.m_props);
    m_prop60020 = summary.m_prop60020;
    m_prop60020Loaded = summary.m_prop60020Loaded;
    m_skipFlag = summary.m_skipFlag;
    m_userFlag = summary.m_userFlag;
    m_prop90003 = summary.m_prop90003;
}

// The old references go first, so a failure leaves the container with those added up to that
// point. An item that could not be added is still owned here and is deleted.
bool CKivContainer::SetReferencesFromApi(const KivReferenceList& list)
{
    m_references.Free();
    for (uint32_t i = 0; list.referenceList != nullptr && i < list.numItems; ++i) {
        auto* item = KivNew<CKivReferenceItem>(list.referenceList[i]);
        if (item == nullptr || !m_references.Add(item)) {
            delete item;
            return false;
        }
    }
    return true;
}

// An empty list is ignored, so this cannot be used to clear the owners.
void CKivContainer::SetOwnerNames(const CKivNameList& names)
{
    if (names.GetCount() == 0) {
        return;
    }
    m_ownerNames.CopyFrom(names);
    m_ownerType = kOwnerTypeForms;
}

void CKivContainer::SetOwnerNamesFromApi(const KivNameList& names)
{
    if (names.numItems == 0 || names.nameList == nullptr) {
        return;
    }
    if (!m_ownerNames.SetFromApi(names)) {
        CGN_REPORT(kSource);
    }
    m_ownerType = kOwnerTypeForms;
}

// Renames an existing entry and never adds one; a null name or an index without an entry gives
// false and changes nothing.
bool CKivContainer::SetOwnerName(const char* name, int index)
{
    CKivNameType* slot = name != nullptr ? m_ownerNames.GetAt(index) : nullptr;
    if (slot == nullptr) {
        return false;
    }
    slot->SetName(name);
    m_ownerType = kOwnerTypeForms;
    return true;
}

const char* CKivContainer::GetOwnerName(int index) const
{
    const CKivNameType* name = m_ownerNames.GetItemAt(index);
    return name != nullptr ? name->GetName() : nullptr;
}

// Appends without clearing text first. With a non-empty flags property and the flags text "abc"
// the addition is "1; abc"; with neither property it is "0; ".
void CKivContainer::AppendPropertyFlags(CGNString& text) const
{
    CGNString value;
    text += GetPropString(m_props, KIV_PROPERTY_FLAGS, value) && !value.IsEmpty() ? "1; " : "0; ";
    if (GetPropString(m_props, KIV_PROPERTY_FLAGS_TEXT, value)) {
        text += value;
    }
}

// An absent or unreadable property gives 0, which therefore cannot be told from a stored 0.
void CKivContainer::ReadNumberProperty(const CKivPropList& props)
{
    uint32_t number = 0;
    m_prop90003 = props.HasProperty(KIV_PROPERTY_NUMBER) && props.GetPropULong(KIV_PROPERTY_NUMBER, number) >= 0 ? number : 0;
}

// The fields derived from the properties are not refreshed here; a caller that needs them in step
// sets them itself, as TakeSummaryParts does.
void CKivContainer::SetPropList(const CKivPropList& props)
{
    m_props.Free(true);
    m_props = props;
}

void CKivContainer::TakePropTexts()
{
    CGNString text;
    if (GetPropString(m_props, KIV_PROPERTY_SAVED_TEXT, text)) {
        m_prop60020 = text;
        m_prop60020Loaded = text;
    } else {
        m_prop60020.Empty();
    }
    if (GetPropString(m_props, KIV_PROPERTY_NAME_TEXT, text)) {
        m_prop90002 = text;
    }
}

bool CKivContainer::TakeProps(const KivPropList* props)
{
    if (props == nullptr) {
        m_props.Free(true);
    } else if (m_props.SetFromApi(*props) == nullptr) {
        return false;
    }
    TakePropTexts();
    ReadNumberProperty(m_props);
    return true;
}

// The first entry's type decides for the whole list. For example, two entries whose first has type
// 2 give two names and owner type 2; with another type in front, only m_ownerType changes, to 0.
bool CKivContainer::TakeOwners(const KivContainerOwnerList* owners, uint32_t type)
{
    if (owners != nullptr && owners->numItems > 0 && owners->ownerList != nullptr
        && owners->ownerList[0].type == kOwnerTypeForms) {
        CKivNameList names;
        for (uint32_t i = 0; i < owners->numItems; ++i) {
            const char* name = owners->ownerList[i].ownerName;
            // The name sits in a fixed-size field, so the length is bounded by the field's size in
            // case no terminator is present.
            if (!names.Adopt(KivNew<CKivNameType>(
                    std::string(name, strnlen(name, sizeof owners->ownerList[i].ownerName)).c_str()))) {
                return false;
            }
        }
        // The list built aside takes the old one's place whole, cursor included.
        m_ownerNames.Exchange(names);
        m_ownerType = kOwnerTypeForms;
    } else {
        m_ownerType = 0;
    }
    // An application ends with owner type 0 even when names were taken just above.
    if (type == kKivContainerApplication) {
        m_ownerType = 0;
    }
    return true;
}

void CKivContainer::TakeStatusRule(CKivStatusList& status, bool remove)
{
    // A status that starts with this message leaves the status flag clear.
    const auto startsWithNoSubPerm = [&status] {
        return status.GetCount() > 0 && status.GetAt(0)->GetMessageNum() == KIV_MSG_NO_ADMIN_SUB_PERM;
    };
    if (!startsWithNoSubPerm()) {
        m_statusFlag = true;
        return;
    }
    // After the first deletion the next status moves to index 0, so the same test finds a second
    // one. At most two go: three in a row leave one behind. Without remove, both the list and the
    // flag keep their state.
    if (remove) {
        status.Delete(0);
        if (startsWithNoSubPerm()) {
            status.Delete(0);
        }
        m_statusFlag = false;
    }
}

// Null permissions, group ids or references empty the matching list, whereas a null or empty owner
// leaves the first user name as it was. A false return can come midway, with earlier parts already
// replaced and m_loaded still at its previous value.
bool CKivContainer::SetFromApiDefinition(const char* name, uint32_t type, const CGNString& label,
    const CGNString& description, const char* helpText, const KivPropList* props, const KivContainerOwnerList* owners,
    const KivPermissionList* permissions, const KivInternalIdList* groupIds, const KivReferenceList* references,
    const char* owner, const char* changeDiary, const uint32_t* timestamp, const char* lastChangedBy,
    const CKivStatusList* status)
{
    if (!TakeProps(props)) {
        return false;
    }
    m_timestamp = timestamp != nullptr ? *timestamp : 0;
    if (!TakeOwners(owners, type)) {
        return false;
    }
    m_text = helpText;
    SetName(name);
    SetStoredName(name);
    m_label = label;
    m_localizedLabel = label;
    m_description = description;
    m_type = type;
    CKivObjectInfo& info = GetObjectInfo();
    if (!info.SetHelpText(changeDiary)) {
        return false;
    }
    info.SetTimestamp(m_timestamp);
    info.SetUserName2(lastChangedBy);
    if (owner != nullptr && owner[0] != '\0') {
        info.SetUserName1(owner);
    }
    // Only looked at: the flag is set unless the status starts with message 53.
    CKivStatusList copy;
    if (status != nullptr && status->GetCount() > 0) {
        copy.Append(*status);
    }
    TakeStatusRule(copy, false);
    if (permissions != nullptr) {
        if (!m_permissions.SetFromApi(*permissions)) {
            return false;
        }
    } else {
        m_permissions.Free(true);
    }
    if (groupIds != nullptr) {
        if (!m_groupIds.SetFromApi(*groupIds)) {
            return false;
        }
    } else {
        m_groupIds.Free(true);
    }
    if (references != nullptr) {
        if (!SetReferencesFromApi(*references)) {
            return false;
        }
    } else {
        m_references.Free();
    }
    m_loaded = true;
    return true;
}
