/*
 * Builds related items in room cut from a chain of growing blocks. Make and Copy get their room
 * from Take, which tries released rooms first, then the rest of the newest block, then a new
 * block. Clear gives back whole blocks, so no item pointer from the store may be used after it.
 */
#include "picker/relateditemstore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/kivapi/kivalloc.h"

// Items are never visited on their way out.
static_assert(std::is_trivially_destructible_v<CRelatedItem>);

CRelatedItem* CRelatedItemStore::Make(std::string_view name, ULONG type)
{
    // Tested before Take, so a refused name uses up no room.
    if (name.size() >= CRelatedItem::kNameSize) {
        return nullptr;
    }
    void* bytes = Take();
    return bytes != nullptr ? CRelatedItem::MakeAt(bytes, name, type) : nullptr;
}

CRelatedItem* CRelatedItemStore::Copy(const CRelatedItem& other)
{
    void* bytes = Take();
    return bytes != nullptr ? ::new (bytes) CRelatedItem(other) : nullptr;
}

void CRelatedItemStore::Release(CRelatedItem* item)
{
    if (item == nullptr) {
        return;
    }
    item->~CRelatedItem();
    std::memcpy(static_cast<void*>(item), &m_free, sizeof m_free);
    m_free = item;
}

void CRelatedItemStore::Clear()
{
    while (m_last != nullptr) {
        CBlock* previous = m_last->previous;
        KivApiRelease(m_last);
        m_last = previous;
    }
    m_next = nullptr;
    m_end = nullptr;
    m_held = 0;
    // The released rooms lay inside the blocks just given back.
    m_free = nullptr;
}

void* CRelatedItemStore::Take()
{
    // Every item, from a block held or a new one, meets the failure switch.
    if (!KivApiAllowAllocation()) {
        return nullptr;
    }
    if (void* freed = m_free) {
        // The link must be read out before the new item overwrites it.
        std::memcpy(&m_free, freed, sizeof m_free);
        return freed;
    }
    constexpr std::size_t size = kSlot;
    if (m_next == nullptr || static_cast<std::size_t>(m_end - m_next) < size) {
        // The first block has room for 4 items, the second for at least 8, and doubling stops at
        // room for 256.
        const std::size_t grown = m_last == nullptr ? kFirstBlock : std::min(m_last->size * 2, kLargestBlock);
        const std::size_t blockSize = grown;
        auto* block = static_cast<CBlock*>(KivHeapAllocUnfilled(blockSize));
        if (block == nullptr) {
            return nullptr;
        }
        block->previous = m_last;
        block->size = blockSize;
        m_last = block;
        m_held += blockSize;
        m_next = reinterpret_cast<char*>(block) + kHeader;
        m_end = reinterpret_cast<char*>(block) + blockSize;
    }
    void* bytes = m_next;
    m_next += size;
    return bytes;
}
