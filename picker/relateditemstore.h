#pragma once

#include <cstddef>
#include <string_view>

#include "picker/relateditem.h"
#include "platform/win32/wintypes.h"

// The items of one related-objects list, each made at its name's length (its name buffer ends
// at the terminator) and packed with the others in blocks of the library's pool, so that an
// item costs its name and four bytes rather than a block of its own with room for 254 bytes.
// The bytes of a released item serve the next item of the same size. Each item counts as one
// allocation against the pool's failure switch, whether or not its block is new.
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
    // Released items, threaded through their own bytes.
    struct CFree
    {
        CFree* next;
    };
    // Item sizes go in steps of the step, which is room for the link of a released item.
    static constexpr std::size_t kStep = alignof(CFree) > alignof(CRelatedItem) ? alignof(CFree) : alignof(CRelatedItem);
    static constexpr std::size_t kClasses = (CRelatedItem::SizedBytes(CRelatedItem::kNameSize - 1) + kStep - 1) / kStep + 1;
    static constexpr std::size_t kHeader = (sizeof(CBlock) + kStep - 1) / kStep * kStep;
    static constexpr std::size_t kFirstBlock = 256;
    static constexpr std::size_t kLargestBlock = 64 * 1024;

    static std::size_t ClassOf(std::size_t length) { return (CRelatedItem::SizedBytes(length) + kStep - 1) / kStep; }
    // Bytes for an item of the class: a released one, else the rest of the last block or a new
    // one; null when memory runs out.
    void* Take(std::size_t itemClass);

    CBlock* m_last = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_held = 0;
    CFree* m_free[kClasses] = {};
};
