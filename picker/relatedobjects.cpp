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
#include "platform/ncmn/gnalloc.h"

// The position of the first item of each name and type: an open-addressed table (linear
// probing, at most half full) of eight-byte slots, each a hash of a name and type and the
// position of the item that holds them. The keys are the items' own: a slot whose hash matches
// is compared with the item at its position, so that the index keeps no copy of a name and a
// lookup is a probe or two however long the list grows. Appending keeps the index; any other
// change of the order drops it, and the next lookup builds it anew. When memory runs out for
// it, lookups scan the list.
class CRelatedObjects::CItemIndex
{
public:
    CItemIndex() = default;
    CItemIndex(const CItemIndex&) = delete;
    CItemIndex& operator=(const CItemIndex&) = delete;
    ~CItemIndex() { Release(); }

    // The first position of an item of the name (as an item holds it) and type; -1 when none;
    // -2 when the index cannot answer.
    int Find(const CRelatedObjects& list, std::string_view name, ULONG type)
    {
        if (!m_valid && !Build(list)) {
            return -2;
        }
        const uint32_t slot = SlotOf(list, name, type, HashOf(name, type));
        return slot == kNone ? -1 : PositionAt(slot);
    }

    // The item now stands at the end of the list.
    void Appended(const CRelatedObjects& list, const CRelatedItem& item, int position)
    {
        if (m_valid && !Add(list, item.GetName(), item.GetType(), position)) {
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
        const uint32_t hash = HashOf(name, type);
        if (const uint32_t slot = SlotOf(list, name, type, hash); slot != kNone) {
            return PositionAt(slot);
        }
        return Place(hash, position) ? -1 : -2;
    }

    // Asks for the slot of the name and type ahead of a lookup of them.
    void Prefetch(std::string_view name, ULONG type) const
    {
        if (m_valid && m_capacity != 0) {
            __builtin_prefetch(&m_slots[Home(HashOf(name, type))]);
        }
    }

    // The position claimed for the name and type is not taken after all.
    void Unclaim(std::string_view name, ULONG type, int position) { ErasePosition(HashOf(name, type), position); }

    // The item at the end of the list is about to go.
    void RemovingLast(const CRelatedItem& item, int position)
    {
        // An earlier equal item keeps its slot; the first one has nothing equal before it.
        if (m_valid) {
            ErasePosition(HashOf(item.GetName(), item.GetType()), position);
        }
    }

    void Drop()
    {
        Release();
        m_valid = false;
    }

    // The list is empty.
    void Reset()
    {
        Release();
        m_valid = true;
    }

private:
    struct CSlot
    {
        uint32_t hash;
        // The item's position and one; 0 for an empty slot.
        uint32_t held;
    };
    static_assert(sizeof(CSlot) == 8);
    static constexpr uint32_t kNone = static_cast<uint32_t>(-1);
    static constexpr std::size_t kFirstCapacity = 16;
    static constexpr std::size_t kLargestCapacity = std::size_t{1} << 31;

    static uint32_t HashOf(std::string_view name, ULONG type)
    {
        // Fibonacci hashing spreads hashes whose low bits agree.
        const auto hash = static_cast<uint64_t>(std::hash<std::string_view>()(name))
            ^ (static_cast<uint64_t>(type) * 0xC2B2AE3D27D4EB4FULL);
        return static_cast<uint32_t>((hash * 0x9E3779B97F4A7C15ULL) >> 32);
    }
    uint32_t Mask() const { return static_cast<uint32_t>(m_capacity - 1); }
    uint32_t Home(uint32_t hash) const { return hash & Mask(); }
    uint32_t Next(uint32_t i) const { return (i + 1) & Mask(); }
    int PositionAt(uint32_t slot) const { return static_cast<int>(m_slots[slot].held - 1); }

    // Whether the item at the position holds the name and type; a position past the list's end
    // is one claimed and not yet taken.
    static bool Holds(const CRelatedObjects& list, int position, std::string_view name, ULONG type)
    {
        const CRelatedItem* item = list.GetItem(position);
        if (item == nullptr || item->GetType() != type) {
            return false;
        }
        // The item's name ends at its terminator: it is read no further.
        const char* held = item->GetName();
        return std::strncmp(held, name.data(), name.size()) == 0 && held[name.size()] == '\0';
    }

    uint32_t SlotOf(const CRelatedObjects& list, std::string_view name, ULONG type, uint32_t hash) const
    {
        if (m_capacity == 0) {
            return kNone;
        }
        for (uint32_t i = Home(hash); m_slots[i].held != 0; i = Next(i)) {
            if (m_slots[i].hash == hash && Holds(list, PositionAt(i), name, type)) {
                return i;
            }
        }
        return kNone;
    }

    // Keeps the position under the hash; false when the table cannot grow.
    bool Place(uint32_t hash, int position)
    {
        if ((m_count + 1) * 2 > m_capacity && !Grow()) {
            return false;
        }
        PlaceSlot(CSlot{hash, static_cast<uint32_t>(position) + 1});
        ++m_count;
        return true;
    }

    void PlaceSlot(const CSlot& held)
    {
        uint32_t i = Home(held.hash);
        while (m_slots[i].held != 0) {
            i = Next(i);
        }
        m_slots[i] = held;
    }

    // Takes out the slot of the hash that holds the position, moving back the slots that
    // probed past it.
    void ErasePosition(uint32_t hash, int position)
    {
        if (m_capacity == 0) {
            return;
        }
        const uint32_t held = static_cast<uint32_t>(position) + 1;
        uint32_t hole = Home(hash);
        for (; m_slots[hole].held != 0; hole = Next(hole)) {
            if (m_slots[hole].hash == hash && m_slots[hole].held == held) {
                break;
            }
        }
        if (m_slots[hole].held == 0) {
            return;
        }
        for (uint32_t i = Next(hole); m_slots[i].held != 0; i = Next(i)) {
            const uint32_t home = Home(m_slots[i].hash);
            // The slot at i may fill the hole when its home is not within (hole, i].
            if (((i - home) & Mask()) >= ((i - hole) & Mask())) {
                m_slots[hole] = m_slots[i];
                hole = i;
            }
        }
        m_slots[hole] = CSlot{};
        --m_count;
    }

    bool Grow()
    {
        if (m_capacity >= kLargestCapacity) {
            return false;
        }
        const std::size_t capacity = m_capacity == 0 ? kFirstCapacity : m_capacity * 2;
        auto* slots = static_cast<CSlot*>(GNAllocateArray(capacity, sizeof(CSlot)));
        if (slots == nullptr) {
            return false;
        }
        CSlot* old = m_slots;
        const std::size_t oldCapacity = m_capacity;
        m_slots = slots;
        m_capacity = capacity;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].held != 0) {
                PlaceSlot(old[i]);
            }
        }
        GNRelease(old);
        return true;
    }

    // The position unless an equal item stands before it; false when memory runs out.
    bool Add(const CRelatedObjects& list, std::string_view name, ULONG type, int position)
    {
        const uint32_t hash = HashOf(name, type);
        return SlotOf(list, name, type, hash) != kNone || Place(hash, position);
    }

    bool Build(const CRelatedObjects& list)
    {
        Release();
        for (int i = 0; i < list.GetCount(); ++i) {
            const CRelatedItem& item = *list.GetItem(i);
            if (!Add(list, item.GetName(), item.GetType(), i)) {
                Release();
                return false;
            }
        }
        m_valid = true;
        return true;
    }

    void Release()
    {
        GNRelease(m_slots);
        m_slots = nullptr;
        m_capacity = 0;
        m_count = 0;
    }

    CSlot* m_slots = nullptr; // m_capacity slots, a power of two, or none
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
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
        m_index->Appended(*this, *copy, index);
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
            m_index->Unclaim(std::string_view(text, length), type, position);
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
