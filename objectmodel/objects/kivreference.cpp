/*
 * Holds the members of a container and converts them between objects in memory, the text of a
 * definition and the records of the client API. An item's data type decides which half of it
 * counts: 0 means the object name, any other number the value and its group ids, and copying,
 * writing and the API form branch on it. The list owns its items. ToApi builds records that point
 * into the items and into storage of the list, and FreeApiList releases them before a rebuild and
 * at destruction.
 */
#include "objectmodel/objects/kivreference.h"

#include <cstring>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "objectmodel/objects/kivcontainertext.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kivreference";

// ReadDefinition and WriteDefinition share these keys, so a changed word or space changes the text
// format on both sides.
const char kRefStart[] = "reference {";
const char kRefTypeKey[] = "   type           : ";
const char kRefDataTypeKey[] = "   datatype       : ";
const char kRefLabelKey[] = "   label          : ";
const char kRefObjectKey[] = "   object         : ";
const char kRefValueKey[] = "   value          : ";

} // namespace

CKivReferenceItem::CKivReferenceItem()
    : m_type(kKivRefForm)
    , m_dataType(0)
{
}

CKivReferenceItem::CKivReferenceItem(const CKivReferenceItem& other)
    : m_label(other.m_label)
    , m_description(other.m_description)
    , m_type(other.m_type)
    , m_dataType(other.m_dataType)
    , m_objectName(other.m_objectName)
{
    // SetDataType does not clear the value or the group ids, so an item that became a name
    // reference may still carry old ones; the copy drops them.
    if (m_dataType != 0) {
        m_groupIds = other.m_groupIds;
        m_value = other.m_value;
    }
}

CKivReferenceItem::CKivReferenceItem(const KivReferenceStruct& entry)
    : m_label(entry.label)
    , m_description(entry.description)
    , m_type(entry.type)
    , m_dataType(entry.dataType)
{
    // The data type selects the member of the union that may be read. The length is bounded by the
    // array because a name may fill it without a terminating zero; the temporary string adds one.
    if (m_dataType == 0) {
        m_objectName.SetName(std::string(entry.u.objectName, strnlen(entry.u.objectName, sizeof entry.u.objectName)).c_str());
    } else {
        m_value.SetFromApiValue(&entry.u.valueRef.value);
        if (!m_groupIds.SetFromApi(entry.u.valueRef.groupIds)) {
            CGN_REPORT(kSource);
        }
    }
}

CKivReferenceItem& CKivReferenceItem::operator=(const CKivReferenceItem& other)
{
    if (this != &other) {
        m_label = other.m_label;
        m_description = other.m_description;
        m_type = other.m_type;
        m_dataType = other.m_dataType;
        m_objectName = other.m_objectName;
        // Cleared whatever the new data type is, so that a value reference assigned from a name
        // reference does not keep its old value and group ids.
        m_groupIds.Free(true);
        m_value.SetNull();
        if (m_dataType != 0) {
            m_groupIds = other.m_groupIds;
            m_value = other.m_value;
        }
    }
    return *this;
}

CKivReferenceItem::~CKivReferenceItem() = default;

bool CKivReferenceItem::ReadDefinition(char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this](CKivTextCursor& text) { return ReadDefinition(text); });
}

// Fields whose keys do not occur in the block keep the values the item had before, and lines with
// other keys are skipped.
bool CKivReferenceItem::ReadDefinition(CKivTextCursor& cursor)
{
    if (!cursor.IsOk() || !cursor.StartsWith(kRefStart)) {
        return false;
    }
    cursor.ReadLine();
    CGNString value;
    while (!cursor.AtEnd()) {
        if (cursor.Peek() == '}') {
            cursor.ReadLine();
            return true;
        }
        // Tested before ReadLine, which moves the cursor past the key.
        const bool isValue = KivDefKeyAt(cursor, kRefValueKey);
        const std::string_view line = cursor.ReadLine();
        if (isValue) {
            GetDefLineValue(line, value);
            DecodeDefLineBreaks(value);
            CKivTextCursor text(value.CStr(), static_cast<std::size_t>(value.GetLength()));
            if (!m_value.DecodeText(text)) {
                return cursor.Fail();
            }
        } else if (KivDefKeyIn(line, kRefTypeKey)) {
            m_type = KivDefLineNumber(line);
        } else if (KivDefKeyIn(line, kRefDataTypeKey)) {
            m_dataType = KivDefLineNumber(line);
        } else if (KivDefKeyIn(line, kRefLabelKey)) {
            KivDefLineText(line, kKivMaxLabelBytes, m_label);
        } else if (KivDefKeyIn(line, kRefObjectKey)) {
            GetDefLineValue(line, value);
            m_objectName.SetName(value.CStr());
        }
    }
    return true;
}

// The block is built apart and appended at the end, which is what leaves out untouched when the
// value fails to encode. Type 2 with data type 0 starts the block with "type : 2" and "datatype :
// 0", padded as in the keys. The description and the group ids are not written.
bool CKivReferenceItem::WriteDefinition(CGNString& out) const
{
    CGNString block(kRefStart);
    block.AppendFormat("\n%s%d\n%s%d\n", kRefTypeKey, static_cast<int32_t>(m_type), kRefDataTypeKey,
        static_cast<int32_t>(m_dataType));
    if (!m_label.IsEmpty()) {
        KivAppendDefLine(block, kRefLabelKey, m_label);
    }
    if (m_dataType == 0) {
        if (!m_objectName.IsEmpty()) {
            KivAppendDefLine(block, kRefObjectKey, CGNString(m_objectName.GetName()));
        }
    } else if (!m_value.IsNull()) {
        CGNString encoded;
        if (!m_value.EncodeText(encoded)) {
            return false;
        }
        KivAppendDefLine(block, kRefValueKey, encoded);
    }
    block += "}\n";
    out += block;
    return true;
}

CKivReferenceList::CKivReferenceList()
    : CGNList(10, 10)
    , m_api{}
{
}

// Only the items are copied, each as a new object, so the two lists never delete the same one. The
// API form starts empty and has to be built with ToApi.
CKivReferenceList::CKivReferenceList(const CKivReferenceList& other)
    : CGNList(10, 10)
    , m_api{}
{
    AddCopies(other);
}

CKivReferenceList& CKivReferenceList::operator=(const CKivReferenceList& other)
{
    if (this != &other) {
        Free();
        AddCopies(other);
    }
    return *this;
}

CKivReferenceList::~CKivReferenceList()
{
    FreeApiList();
    Free();
}

void CKivReferenceList::AddCopies(const CKivReferenceList& other)
{
    for (int i = 0; i < other.GetCount(); ++i) {
        auto* copy = KivNew<CKivReferenceItem>(*other.GetAt(i));
        // Add takes ownership only when it succeeds, so a copy that was not stored is deleted
        // here.
        if (copy != nullptr && !Add(copy)) {
            delete copy;
        }
    }
}

void CKivReferenceList::Free()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete GetAt(i);
    }
    CGNList::Free();
}

bool CKivReferenceList::Add(CKivReferenceItem* item)
{
    return item != nullptr && AddItem(item);
}

bool CKivReferenceList::InsertAt(int index, CKivReferenceItem* item)
{
    return item != nullptr && InsertItem(index, item);
}

void CKivReferenceList::DeleteAt(int index)
{
    if (index < 0 || index >= GetCount()) {
        return;
    }
    delete GetAt(index);
    // Removes the slot after its item is deleted; the items behind it move down by one.
    DeleteItem(index);
}

int CKivReferenceList::IndexOfType(uint32_t type, int start) const
{
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i) {
        if (GetAt(i)->GetType() == type) {
            return i;
        }
    }
    return -1;
}

CKivReferenceItem* CKivReferenceList::AppendNew(uint32_t type, uint32_t dataType)
{
    auto* item = KivNew<CKivReferenceItem>();
    if (item == nullptr) {
        return nullptr;
    }
    item->SetType(type);
    item->SetDataType(dataType);
    if (!Add(item)) {
        delete item;
        return nullptr;
    }
    return item;
}

void CKivReferenceList::DeleteType(uint32_t type)
{
    // The search resumes at i, not i + 1, because the next item has moved into the freed place.
    // With types 5, 5, 2 and type 5 to delete, index 0 is deleted twice and the search then
    // returns -1.
    for (int i = IndexOfType(type); i >= 0; i = IndexOfType(type, i)) {
        DeleteAt(i);
    }
}

bool CKivReferenceList::ToApi(const CKivPermissionList& permissions)
{
    // Must come first: the old entries may own currency records, and the assign below would
    // overwrite them unreleased.
    FreeApiList();
    if (!m_defaultGroupIds.SetFromPermissionList(permissions)) {
        return false;
    }
    KivInternalIdList defaults{};
    if (!m_defaultGroupIds.ToApi(&defaults)) {
        return false;
    }
    const auto count = static_cast<std::size_t>(GetCount());
    // The entries and texts are standard containers: running out while they grow fails too.
    const bool built = KivOnOutOfMemory(false, [&] {
        // Every entry starts zeroed, so FreeApiList can walk the entries even when the loop below
        // stops halfway.
        m_apiEntries.assign(count, KivReferenceStruct{});
        // Reserved whole, so that no text moves while the entries point at it.
        m_apiTexts.reserve(2 * count);
        // Each item adds exactly two texts, label and description, so three items fill the six
        // reserved places. A third text per item would need a larger reserve, or growth would
        // invalidate the pointers already stored.
        for (std::size_t i = 0; i < count; ++i) {
            CKivReferenceItem& item = *GetAt(static_cast<int>(i));
            KivReferenceStruct& entry = m_apiEntries[i];
            m_apiTexts.emplace_back(item.GetLabel().CStr());
            entry.label = m_apiTexts.back().data();
            m_apiTexts.emplace_back(item.GetDescription().CStr());
            entry.description = m_apiTexts.back().data();
            entry.type = item.GetType();
            entry.dataType = item.GetDataType();
            if (entry.dataType == 0) {
                // At most one byte less than the array is copied; the last byte stays zero from
                // the assign and ends the name.
                mbstrncpy(entry.u.objectName, item.GetObjectName(), sizeof entry.u.objectName - 1);
                continue;
            }
            if (item.GetGroupIds().GetCount() > 0) {
                if (!item.GetGroupIds().ToApi(&entry.u.valueRef.groupIds)) {
                    return false;
                }
            } else {
                entry.u.valueRef.groupIds = defaults;
            }
            if (!item.GetValue().CopyToApiValue(&entry.u.valueRef.value)) {
                entry.dataType = 0; // nothing of the value to release
                return false;
            }
        }
        return true;
    });
    // Entries finished before the failure may already own currency records, so the partial form is
    // released as a whole.
    if (!built) {
        FreeApiList();
        return false;
    }
    m_api.numItems = static_cast<uint32_t>(count);
    m_api.referenceList = m_apiEntries.empty() ? nullptr : m_apiEntries.data();
    return true;
}

void CKivReferenceList::FreeApiList()
{
    // Only a currency value owns a record of its own; every other part points into the
    // items or the list.
    for (KivReferenceStruct& entry : m_apiEntries) {
        // The data type is checked first because the union holds a value only when it is not 0.
        if (entry.dataType != 0 && entry.u.valueRef.value.dataType == KIV_DATA_TYPE_CURRENCY) {
            ClientApiFreeValue(&entry.u.valueRef.value, false);
        }
    }
    m_apiEntries.clear();
    m_apiTexts.clear();
    m_api = KivReferenceList{};
}
