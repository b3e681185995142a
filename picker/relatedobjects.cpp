// The list of related objects: its items, their index, and the search's progress and error texts.

#include "picker/relatedobjects.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/objects/kivreference.h"
#include "picker/relatedsearchstate.h"
#include "picker/relatedstrings.h"

// The position of the first item of each name and type, in an open-addressed table of the
// keys' hashes, the positions and the items themselves (so that a lookup reaches the item
// without the list): an item costs no allocation of its own, and a lookup is a
// probe or two however long the list grows. Appending keeps the index; any other change of the
// order drops it, and the next lookup builds it anew. When memory runs out for it, lookups scan
// the list.
class CRelatedObjects::CItemIndex
{
public:
    // The first position of an item equal to the item; -1 when none; -2 when the index cannot
    // answer.
    int Find(const CRelatedObjects& list, const CRelatedItem& item)
    {
        if (!m_valid && !Build(list)) {
            return -2;
        }
        const std::size_t slot = SlotOf(item, HashOf(item));
        return slot != kNone ? m_slots[slot].position : -1;
    }

    // The same for an item of the name (as an item holds it) and type.
    int Find(const CRelatedObjects& list, std::string_view name, ULONG type)
    {
        if (!m_valid && !Build(list)) {
            return -2;
        }
        if (m_slots.empty()) {
            return -1;
        }
        const std::uint32_t hash = HashOf(name, type);
        for (std::size_t i = Home(hash); m_slots[i].position >= 0; i = Next(i)) {
            if (m_slots[i].hash == hash) {
                const CRelatedItem& held = *m_slots[i].item;
                if (held.GetType() == type && name == held.GetName()) {
                    return m_slots[i].position;
                }
            }
        }
        return -1;
    }

    // The item now stands at the end of the list; known says that nothing equal stands before
    // it.
    void Appended(const CRelatedItem& item, int position, bool known = false)
    {
        if (!m_valid) {
            return;
        }
        const std::uint32_t hash = HashOf(item);
        if (!known && SlotOf(item, hash) != kNone) {
            return;
        }
        if (!Reserve(m_used + 1)) {
            Drop();
            return;
        }
        Place(hash, position, &item);
        ++m_used;
    }

    // The item at the end of the list is about to go.
    void RemovingLast(const CRelatedItem& item, int position)
    {
        if (!m_valid) {
            return;
        }
        const std::size_t slot = SlotOf(item, HashOf(item));
        // An earlier equal item keeps the key; the first one has nothing equal before it.
        if (slot != kNone && m_slots[slot].position == position) {
            EraseAt(slot);
        }
    }

    void Drop()
    {
        Clear();
        m_valid = false;
    }

    // The list is empty.
    void Reset()
    {
        Clear();
        m_valid = true;
    }

private:
    struct CSlot
    {
        std::uint32_t hash = 0;
        int position = -1; // -1: empty
        const CRelatedItem* item = nullptr;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    static std::uint32_t HashOf(std::string_view name, ULONG type)
    {
        const std::uint64_t hash =
            std::hash<std::string_view>()(name) ^ (static_cast<std::uint64_t>(type) * 0x9E3779B97F4A7C15ULL);
        return static_cast<std::uint32_t>(hash ^ hash >> 32);
    }
    static std::uint32_t HashOf(const CRelatedItem& item) { return HashOf(item.GetName(), item.GetType()); }

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Home(std::uint32_t hash) const { return static_cast<std::size_t>(hash * 0x9E3779B97F4A7C15ULL >> 32) & Mask(); }
    std::size_t Next(std::size_t i) const { return (i + 1) & Mask(); }

    // The slot of the item's key, or kNone.
    std::size_t SlotOf(const CRelatedItem& item, std::uint32_t hash) const
    {
        if (m_slots.empty()) {
            return kNone;
        }
        for (std::size_t i = Home(hash); m_slots[i].position >= 0; i = Next(i)) {
            if (m_slots[i].hash == hash && *m_slots[i].item == item) {
                return i;
            }
        }
        return kNone;
    }

    void Place(std::uint32_t hash, int position, const CRelatedItem* item)
    {
        std::size_t i = Home(hash);
        while (m_slots[i].position >= 0) {
            i = Next(i);
        }
        m_slots[i] = CSlot{hash, position, item};
    }

    // Moves back the keys that probed past the slot being emptied.
    void EraseAt(std::size_t slot)
    {
        std::size_t hole = slot;
        for (std::size_t i = Next(hole); m_slots[i].position >= 0; i = Next(i)) {
            const std::size_t home = Home(m_slots[i].hash);
            if (((i - home) & Mask()) >= ((i - hole) & Mask())) {
                m_slots[hole] = m_slots[i];
                hole = i;
            }
        }
        m_slots[hole] = CSlot{};
        --m_used;
    }

    // Room for count keys, the table at most half full; false when memory runs out.
    bool Reserve(std::size_t count)
    {
        if (count * 2 <= m_slots.size()) {
            return true;
        }
        std::size_t size = m_slots.empty() ? 64 : m_slots.size();
        while (count * 2 > size) {
            size *= 2;
        }
        std::vector<CSlot> old;
        try {
            old.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        old.swap(m_slots);
        for (const CSlot& held : old) {
            if (held.position >= 0) {
                Place(held.hash, held.position, held.item);
            }
        }
        return true;
    }

    bool Build(const CRelatedObjects& list)
    {
        Clear();
        if (!Reserve(static_cast<std::size_t>(list.GetCount()))) {
            return false;
        }
        for (int i = 0; i < list.GetCount(); ++i) {
            const CRelatedItem& item = *list.GetItem(i);
            const std::uint32_t hash = HashOf(item);
            if (SlotOf(item, hash) == kNone) {
                Place(hash, i, &item);
                ++m_used;
            }
        }
        m_valid = true;
        return true;
    }

    void Clear()
    {
        m_slots.clear();
        m_used = 0;
    }

    std::vector<CSlot> m_slots; // a power of two in size, or empty
    std::size_t m_used = 0;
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
        AddItem(*other.GetItem(i));
    }
}

void CRelatedObjects::Free()
{
    m_index->Reset();
    for (int i = 0; i < GetCount(); ++i) {
        delete static_cast<CRelatedItem*>(CGNList::GetItem(i));
    }
    CGNList::Free();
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

unsigned char CRelatedObjects::AppendNewItem(const CRelatedItem& item)
{
    auto* copy = new (std::nothrow) CRelatedItem(item);
    if (copy == nullptr) {
        return 0;
    }
    const int index = GetCount();
    if (!CGNList::InsertItem(index, copy)) {
        delete copy;
        return 0;
    }
    m_index->Appended(*copy, index, true);
    return 1;
}

unsigned char CRelatedObjects::InsertItem(int index, const CRelatedItem& item)
{
    if (index < 0 || index > GetCount()) {
        return 0;
    }
    auto* copy = new (std::nothrow) CRelatedItem(item);
    if (copy == nullptr) {
        return 0;
    }
    const bool atEnd = index == GetCount();
    if (!atEnd) {
        m_index->Drop();
    }
    if (!CGNList::InsertItem(index, copy)) {
        delete copy;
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
    delete item;
}

int CRelatedObjects::GetItemPos(const CRelatedItem& item)
{
    const int found = m_index->Find(*this, item);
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
    if (AppendNewItem(item) == 0) {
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
