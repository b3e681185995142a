#pragma once

#include <cstddef>
#include <string_view>

#include "picker/relateditem.h"
#include "platform/win32/wintypes.h"

// The items of one related-objects list, packed in blocks of the library's pool rather than on
// a block of their own each: an item costs its own bytes, written once, with no block header,
// no registration and no fill ahead of its copy. The bytes of a released item serve the next
// item. Each item counts as one allocation against the pool's failure switch, whether or not
// its block is new.
class CRelatedItemStore
{
public:
    CRelatedItemStore() = default;
    CRelatedItemStore(const CRelatedItemStore&) = delete;
    CRelatedItemStore& operator=(const CRelatedItemStore&) = delete;
    ~CRelatedItemStore() { Clear(); }

    // An item of the name (at most 254 bytes of whole characters) and type; null when memory
    // runs out.
    [[nodiscard]] CRelatedItem* Make(std::string_view name, ULONG type);
    // An item with the other's name and type.
    [[nodiscard]] CRelatedItem* Copy(const CRelatedItem& other);
    // The item's bytes go back to the store for a later item of their size.
    void Release(CRelatedItem* item);
    // Every item of the store is gone; its blocks are released.
    void Clear();

    // The bytes of the blocks held.
    std::size_t GetBlockBytes() const { return m_held; }

private:
    struct CBlock
    {
        CBlock* previous;
        std::size_t size;
    };
    // An item's room: items lie one after another at an item's own alignment, with no
    // padding between them. A released item's room holds the address of the next released one
    // in its first bytes, copied in and out (the room need not be aligned for it).
    static constexpr std::size_t kAlign = alignof(CRelatedItem);
    static constexpr std::size_t kSlot = (sizeof(CRelatedItem) + kAlign - 1) / kAlign * kAlign;
    static_assert(kSlot >= sizeof(void*));
    static constexpr std::size_t kHeader = (sizeof(CBlock) + alignof(CBlock) - 1) / alignof(CBlock) * alignof(CBlock);
    static constexpr std::size_t kFirstBlock = kHeader + 4 * kSlot;
    static constexpr std::size_t kLargestBlock = kHeader + 256 * kSlot;

    // Room for an item: a released one, else the rest of the last block or a new one; null
    // when memory runs out.
    void* Take();

    CBlock* m_last = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_held = 0;
    // The last released item's room; null when none.
    void* m_free = nullptr;
};
