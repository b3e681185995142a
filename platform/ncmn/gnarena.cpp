/*
 * Carves requests from the newest block by moving m_next towards m_end, and chains a new block
 * when the rest is too small. The blocks form a list through their headers, newest first, which
 * Clear walks to free them. What is left of an older block is not used again before then.
 */
#include "platform/ncmn/gnarena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/ncmn/gnalloc.h"

namespace {

// The block header keeps what follows it aligned for any request.
constexpr std::size_t kHeader = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;

char* AlignUp(char* at, std::size_t align)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    // The outer remainder makes an aligned address move by 0: with align 8, address 13 moves by 3
    // to 16, and 16 stays.
    return at + ((align - address % align) % align);
}

}  // namespace

CGNArena::~CGNArena()
{
    Clear();
}

void* CGNArena::Allocate(std::size_t size, std::size_t align)
{
    void* bytes = AllocateUnfilled(size, align);
    if (bytes != nullptr && size != 0)
        std::memset(bytes, 0, size);
    return bytes;
}

// The blocks are not filled: each request is filled, or written, as its caller needs.
void* CGNArena::AllocateUnfilled(std::size_t size, std::size_t align)
{
    if (align == 0 || (align & (align - 1)) != 0 || align > alignof(std::max_align_t))
        return nullptr;
    if (m_next != nullptr) {
        char* at = AlignUp(m_next, align);
        // AlignUp may step past m_end, so the order is checked before the difference is cast to an
        // unsigned size.
        if (at <= m_end && size <= static_cast<std::size_t>(m_end - at)) {
            m_next = at + size;
            return at;
        }
    }
    if (size > std::numeric_limits<std::size_t>::max() - kHeader)
        return nullptr;
    const std::size_t grown = m_last == nullptr ? kFirstBlock : std::min(m_last->size * 2, kLargestBlock);
    // A first request of 300 bytes exceeds 256 and gets 316 with a 16-byte header; the next block
    // then starts from 632.
    const std::size_t blockSize = std::max(grown, size + kHeader);
    auto* block = static_cast<CBlock*>(GNAllocateUnfilled(blockSize));
    if (block == nullptr)
        return nullptr;
    block->previous = m_last;
    block->size = blockSize;
    m_last = block;
    m_held += blockSize;
    char* at = reinterpret_cast<char*>(block) + kHeader;
    m_next = at + size;
    m_end = reinterpret_cast<char*>(block) + blockSize;
    return at;
}

const char* CGNArena::Keep(std::string_view text)
{
    if (text.size() == std::numeric_limits<std::size_t>::max())
        return nullptr;
    auto* copy = static_cast<char*>(AllocateUnfilled(text.size() + 1, 1));
    if (copy == nullptr)
        return nullptr;
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void CGNArena::Clear()
{
    while (m_last != nullptr) {
        CBlock* previous = m_last->previous;
        GNRelease(m_last);
        m_last = previous;
    }
    // The cursor must go too, or the next request would be cut from a freed block.
    m_next = nullptr;
    m_end = nullptr;
    m_held = 0;
}

void CGNArena::Swap(CGNArena& other) noexcept
{
    std::swap(m_last, other.m_last);
    std::swap(m_next, other.m_next);
    std::swap(m_end, other.m_end);
    std::swap(m_held, other.m_held);
}
