#pragma once

#include <cstddef>
#include <string_view>

// Bytes and texts that live as long as their arena: handed out from blocks that grow from
// 256 bytes to 8 KiB (a larger request has a block of its own), so that a short-lived user
// keeps little and a long-lived one allocates seldom. Nothing is released before Clear or the
// destructor, and no destructor is run: what needs one is destroyed by its user (as
// CGNStringMap does). Blocks come from GNAllocateUnfilled; a request that cannot be met is null.
class CGNArena {
public:
    CGNArena() = default;
    CGNArena(const CGNArena&) = delete;
    CGNArena& operator=(const CGNArena&) = delete;
    ~CGNArena();

    // size bytes (zero filled) at a multiple of align, a power of two no larger than
    // alignof(std::max_align_t); null when memory runs out.
    [[nodiscard]] void* Allocate(std::size_t size, std::size_t align = alignof(std::max_align_t));
    // The same bytes left unfilled, for a caller that writes every byte it reads.
    [[nodiscard]] void* AllocateUnfilled(std::size_t size, std::size_t align = alignof(std::max_align_t));
    // A copy of the text with a terminator after it; null when memory runs out.
    [[nodiscard]] const char* Keep(std::string_view text);

    // Releases every block.
    void Clear();
    // Exchanges the blocks of the two arenas.
    void Swap(CGNArena& other) noexcept;
    // The bytes of the blocks held.
    std::size_t GetBlockBytes() const { return m_held; }

private:
    struct CBlock {
        CBlock* previous;
        std::size_t size;
    };
    static constexpr std::size_t kFirstBlock = 256;
    static constexpr std::size_t kLargestBlock = 8192;

    CBlock* m_last = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_held = 0;
};
