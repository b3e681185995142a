// The list of related objects: its items, their index, and the search's progress and error texts.

#include "picker/relatedobjects.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/objects/kivreference.h"
#include "picker/relatedsearchstate.h"
#include "picker/relatedstrings.h"
#include "platform/ncmn/gnstringmap.h"

// The position of the first item of each name and type, in the run-time's string-keyed map
// (the key: the type's four bytes, then the name): an item costs no allocation of its own, and
// a lookup is a probe or two however long the list grows. Appending keeps the index; any other
// change of the order drops it, and the next lookup builds it anew. When memory runs out for
// it, lookups scan the list.
class CRelatedObjects::CItemIndex
{
public:
    // The first position of an item of the name (as an item holds it) and type; -1 when none;
    // -2 when the index cannot answer.
    int Find(const CRelatedObjects& list, std::string_view name, ULONG type)
    {
        if (!m_valid && !Build(list)) {
            return -2;
        }
        const CKey key(name, type);
        const int* position = m_positions.Find(key.View());
        return position != nullptr ? *position : -1;
    }

    // The item now stands at the end of the list.
    void Appended(const CRelatedItem& item, int position)
    {
        if (m_valid && !Add(item, position)) {
            Drop();
        }
    }

    // The first position of an item of the name and type, as Find; when there is none, -1,
    // and the position given is kept for the item of them that the caller appends there now
    // (Unclaim gives it up when the caller cannot). -2 when the index cannot answer.
    int Claim(const CRelatedObjects& list, std::string_view name, ULONG type, int position)
    {
        if (!m_valid && !Build(list)) {
            return -2;
        }
        const CKey key(name, type);
        const auto [held, made] = m_positions.Insert(key.View());
        if (held == nullptr) {
            return -2;
        }
        if (made) {
            *held = position;
            return -1;
        }
        return *held;
    }

    // Asks for the slot of the name and type ahead of a lookup of them.
    void Prefetch(std::string_view name, ULONG type) const
    {
        if (m_valid) {
            const CKey key(name, type);
            m_positions.Prefetch(CGNStringMap<int>::HashOf(key.View()));
        }
    }

    void Unclaim(std::string_view name, ULONG type)
    {
        const CKey key(name, type);
        m_positions.Erase(key.View());
    }

    // The item at the end of the list is about to go.
    void RemovingLast(const CRelatedItem& item, int position)
    {
        if (!m_valid) {
            return;
        }
        const CKey key(item.GetName(), item.GetType());
        // An earlier equal item keeps the key; the first one has nothing equal before it.
        const int* held = m_positions.Find(key.View());
        if (held != nullptr && *held == position) {
            m_positions.Erase(key.View());
        }
    }

    void Drop()
    {
        m_positions.Clear();
        m_valid = false;
    }

    // The list is empty.
    void Reset()
    {
        m_positions.Clear();
        m_valid = true;
    }

private:
    class CKey
    {
    public:
        CKey(std::string_view name, ULONG type)
        {
            const uint32_t word = type;
            std::memcpy(m_bytes, &word, sizeof word);
            m_length = sizeof word + name.copy(m_bytes + sizeof word, CRelatedItem::kNameSize);
        }
        std::string_view View() const { return std::string_view(m_bytes, m_length); }

    private:
        char m_bytes[sizeof(uint32_t) + CRelatedItem::kNameSize];
        std::size_t m_length;
    };

    // The item's position unless an equal one stands before it; false when memory runs out.
    bool Add(const CRelatedItem& item, int position)
    {
        const CKey key(item.GetName(), item.GetType());
        const auto [held, made] = m_positions.Insert(key.View());
        if (held == nullptr) {
            return false;
        }
        if (made) {
            *held = position;
        }
        return true;
    }

    bool Build(const CRelatedObjects& list)
    {
        m_positions.Clear();
        for (int i = 0; i < list.GetCount(); ++i) {
            if (!Add(*list.GetItem(i), i)) {
                m_positions.Clear();
                return false;
            }
        }
        m_valid = true;
        return true;
    }

    CGNStringMap<int> m_positions;
    bool m_valid = true;
};

CRelatedObjects::CRelatedObjects()
    : CGNList(10, 10)
    , m_statusCallback(nullptr)
    , m_vtrCallback(nullptr)
    , m_server(nullptr)
    , m_distMapFlag(0)
    , m_contentsOnly(0)
    , m_errorTarget(nullptr)
    , m_index(std::make_unique<CItemIndex>())
{
}

CRelatedObjects::CRelatedObjects(const CRelatedObjects& other)
    : CGNList(10, 10)
    , m_statusCallback(other.m_statusCallback)
    , m_vtrCallback(other.m_vtrCallback)
    , m_server(other.m_server)
    , m_distMapFlag(other.m_distMapFlag)
    , m_contentsOnly(other.m_contentsOnly)
    , m_errorTarget(other.m_errorTarget)
    , m_apiErrorText(other.m_apiErrorText)
    , m_index(std::make_unique<CItemIndex>())
{
    CopyItemsFrom(other);
}

CRelatedObjects& CRelatedObjects::operator=(const CRelatedObjects& other)
{
    if (this != &other) {
        m_statusCallback = other.m_statusCallback;
        m_vtrCallback = other.m_vtrCallback;
        m_server = other.m_server;
        m_distMapFlag = other.m_distMapFlag;
        m_contentsOnly = other.m_contentsOnly;
        m_errorTarget = other.m_errorTarget;
        m_apiErrorText = other.m_apiErrorText;
        CopyItemsFrom(other);
    }
    return *this;
}

CRelatedObjects::~CRelatedObjects()
{
    CRelatedObjects::Free();
}

void CRelatedObjects::CopyItemsFrom(const CRelatedObjects& other)
{
    Free();
    for (int i = 0; i < other.GetCount(); ++i) {
        // A copy that cannot be made whole (memory ran out) holds no items, rather than some.
        if (AddItem(*other.GetItem(i)) == 0) {
            Free();
            return;
        }
    }
}

void CRelatedObjects::Free()
{
    m_index->Reset();
    // The items go with their store's blocks.
    CGNList::Free();
    m_items.Clear();
}

bool CRelatedObjects::SwapItems(int first, int second)
{
    m_index->Drop();
    return CGNList::SwapItems(first, second);
}

void** CRelatedObjects::GetItemListPtr()
{
    // The caller may reorder the entries through the array.
    m_index->Drop();
    return CGNList::GetItemListPtr();
}

const CRelatedItem* CRelatedObjects::GetItem(int index) const
{
    return static_cast<const CRelatedItem*>(CGNList::GetItem(index));
}

unsigned char CRelatedObjects::AddItem(const CRelatedItem& item)
{
    return InsertItem(GetCount(), item);
}

unsigned char CRelatedObjects::InsertItem(int index, const CRelatedItem& item)
{
    if (index < 0 || index > GetCount()) {
        return 0;
    }
    CRelatedItem* copy = m_items.Copy(item);
    if (copy == nullptr) {
        return 0;
    }
    const bool atEnd = index == GetCount();
    if (!atEnd) {
        m_index->Drop();
    }
    if (!CGNList::InsertItem(index, copy)) {
        m_items.Release(copy);
        return 0;
    }
    if (atEnd) {
        m_index->Appended(*copy, index);
    }
    return 1;
}

void CRelatedObjects::DeleteItem(int index)
{
    const CRelatedItem* item = GetItem(index);
    if (item == nullptr) {
        return;
    }
    if (index == GetCount() - 1) {
        m_index->RemovingLast(*item, index);
    } else {
        m_index->Drop();
    }
    CGNList::DeleteItem(index);
    m_items.Release(const_cast<CRelatedItem*>(item));
}

int CRelatedObjects::AppendUnique(const char* name, ULONG type)
{
    const char* text = name != nullptr ? name : "";
    const std::size_t length = strnlen(text, CRelatedItem::kNameSize);
    // A name that fits an item whole is looked up and, when new, kept in the index with one
    // probe of it.
    if (length < CRelatedItem::kNameSize) {
        const int position = GetCount();
        const int held = m_index->Claim(*this, std::string_view(text, length), type, position);
        if (held >= 0) {
            return held;
        }
        if (held == -1) {
            if (CRelatedItem* item = m_items.Make(std::string_view(text, length), type)) {
                if (CGNList::InsertItem(position, item)) {
                    return position;
                }
                m_items.Release(item);
            }
            m_index->Unclaim(std::string_view(text, length), type);
            return -2;
        }
    }
    const int held = FindItem(name, static_cast<CServerUtil::OBJECT_TYPE>(type));
    if (held >= 0) {
        return held;
    }
    CRelatedItem item;
    item.Set(name, type);
    return AddItem(item) != 0 ? GetCount() - 1 : -2;
}

void CRelatedObjects::PrefetchItem(const char* name, CServerUtil::OBJECT_TYPE type) const
{
    const char* text = name != nullptr ? name : "";
    m_index->Prefetch(std::string_view(text, strnlen(text, CRelatedItem::kNameSize)), static_cast<ULONG>(type));
}

int CRelatedObjects::GetItemPos(const CRelatedItem& item)
{
    const int found = m_index->Find(*this, item.GetName(), item.GetType());
    if (found != -2) {
        return found;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (*GetItem(i) == item) {
            return i;
        }
    }
    return -1;
}

int CRelatedObjects::FindItem(const char* name, CServerUtil::OBJECT_TYPE type)
{
    const char* text = name != nullptr ? name : "";
    const std::size_t length = strnlen(text, CRelatedItem::kNameSize);
    // A name that fits an item whole is looked up as it is, without making an item of it.
    if (length < CRelatedItem::kNameSize) {
        const int found = m_index->Find(*this, std::string_view(text, length), static_cast<ULONG>(type));
        if (found != -2) {
            return found;
        }
    }
    CRelatedItem item;
    item.Set(name, static_cast<ULONG>(type));
    return GetItemPos(item);
}

int CRelatedObjects::AddUniqueStructItemToList(const CRelatedItem& item)
{
    if (GetItemPos(item) >= 0) {
        return 1;
    }
    if (AddItem(item) == 0) {
        SetErrorMessage(IDS_FIND_RELATED_ERROR);
        return 0;
    }
    return 1;
}

int CRelatedObjects::AddMultipleToList(const CKivNameList& names, CServerUtil::OBJECT_TYPE type)
{
    for (int i = 0; i < names.GetCount(); ++i) {
        const CKivNameType* name = names.GetItemAt(i);
        if (name != nullptr && AddUniqueItem(name->GetName(), type) < 0) {
            return 0;
        }
    }
    return 1;
}

int CRelatedObjects::AddFromReferenceList(const CKivReferenceList& references, uint32_t referenceType,
    CServerUtil::OBJECT_TYPE type)
{
    for (int i = 0; i < references.GetCount(); ++i) {
        const CKivReferenceItem* reference = references.GetAt(i);
        if (reference != nullptr && reference->GetType() == referenceType
            && AddUniqueItem(reference->GetObjectName(), type) < 0) {
            return 0;
        }
    }
    return 1;
}

void CRelatedObjects::SendStatusMessage(UINT formatId, const char* name)
{
    if (m_statusCallback == nullptr) {
        return;
    }
    // The string is filled by substitution, never used as a printf format.
    CGNString text(LoadRelatedString(formatId));
    if (name != nullptr) {
        CKivMessageCatalog::FillArguments(text, {name});
    }
    CString message(text.CStr());
    m_statusCallback(message);
}

void CRelatedObjects::SendStatusMessageForParts(UINT partId, const char* name)
{
    if (m_statusCallback == nullptr) {
        return;
    }
    const CString part = LoadRelatedString(partId);
    CGNString text(LoadRelatedString(IDS_SEARCHING_FOR));
    CKivMessageCatalog::FillArguments(text, {part, name != nullptr ? name : ""});
    CString message(text.CStr());
    m_statusCallback(message);
}

void CRelatedObjects::ClearStatusMessage()
{
    if (m_statusCallback == nullptr) {
        return;
    }
    CString empty;
    m_statusCallback(empty);
}

void CRelatedObjects::SetErrorText(const CGNString& text)
{
    CGNString converted(text);
    converted.ServerFormat();
    if (m_errorTarget != nullptr) {
        *m_errorTarget = converted.CStr();
    }
}

void CRelatedObjects::SetErrorMessage(int id)
{
    SetErrorText(CGNString(LoadRelatedString(static_cast<UINT>(id))));
}

void CRelatedObjects::GetapiErrorString()
{
    SetErrorText(m_apiErrorText);
}

void CRelatedObjects::CKivStatusToErrorString(const CKivStatusList* status)
{
    CGNString text;
    if (status != nullptr) {
        status->GetFullText(text);
    }
    SetErrorText(text);
}

void CRelatedObjects::KivStatusToErrorString(const KivStatusList& status)
{
    CKivStatusList converted;
    converted.SetFromApi(status);
    CKivStatusToErrorString(&converted);
}
