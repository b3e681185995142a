#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ncmn/gnalloc.h"

// A map from texts to values, looked up by string_view without making a string: an
// open-addressed table (linear probing, at most three quarters full) of the keys' hashes and
// their entries, eight bytes a slot so that a probe of a large table touches few cache lines.
// Each entry, its value followed by its key's length and a copy of its key, is made in blocks
// of the map's own (from 256 bytes to 32 KiB, a larger entry in a block of its own), which a slot
// names by number and place in 32 bits; so that a lookup reads the value beside the key it
// compared, an entry costs no allocation of its own, and a value keeps its address whatever is
// added after it. Erasing destroys the value; the erased entries' bytes are reclaimed once they
// pass those of the entries held (and the table's size), by moving the held entries into fresh
// blocks, so that erasing and adding in turn keeps the memory in proportion to what is held, at
// an amortised constant cost: a value keeps its address until a later Erase (values that cannot
// be moved without throwing are never moved, and their erased bytes stay until Clear). Nothing
// throws: an addition that cannot be stored leaves the map as it was. A value's default
// construction must not throw.
template <class Value>
class CGNStringMap {
public:
    CGNStringMap() = default;
    CGNStringMap(const CGNStringMap&) = delete;
    CGNStringMap& operator=(const CGNStringMap&) = delete;
    ~CGNStringMap() { Clear(); }

    // The value of the key; null when the key is not held.
    [[nodiscard]] Value* Find(std::string_view key) const
    {
        const std::uint32_t slot = SlotOf(key, HashOf(key));
        return slot == kNone ? nullptr : ValueAt(m_slots[slot].ref);
    }

    // The value of the key, and whether it was made now (default made, to be filled); a null
    // value when memory runs out.
    [[nodiscard]] std::pair<Value*, bool> Insert(std::string_view key)
    {
        const std::uint32_t hash = HashOf(key);
        if (const std::uint32_t slot = SlotOf(key, hash); slot != kNone)
            return {ValueAt(m_slots[slot].ref), false};
        if ((m_count + 1) * 4 > m_capacity * 3 && !Grow())
            return {nullptr, false};
        if (key.size() > kLongestKey)
            return {nullptr, false};
        const std::uint32_t ref = AllocateEntry(EntryBytes(key.size()));
        if (ref == 0)
            return {nullptr, false};
        char* entry = EntryAt(ref);
        const auto length = static_cast<std::uint32_t>(key.size());
        std::memcpy(entry + kLengthAt, &length, sizeof length);
        if (!key.empty())
            std::memcpy(entry + kKeyAt, key.data(), key.size());
        entry[kKeyAt + key.size()] = '\0';
        Value* value = new (entry) Value();
        Place(CSlot{hash, ref});
        ++m_count;
        m_liveBytes += EntryBytes(key.size());
        return {value, true};
    }

    // Removes the key and destroys its value; false when the key is not held.
    bool Erase(std::string_view key)
    {
        std::uint32_t hole = SlotOf(key, HashOf(key));
        if (hole == kNone)
            return false;
        const std::size_t bytes = EntryBytes(key.size());
        ValueAt(m_slots[hole].ref)->~Value();
        // Keys that probed past the hole move back into it.
        for (std::uint32_t i = Next(hole); m_slots[i].ref != 0; i = Next(i)) {
            const std::uint32_t home = Home(m_slots[i].hash);
            if (((i - home) & Mask()) >= ((i - hole) & Mask())) {
                m_slots[hole] = m_slots[i];
                hole = i;
            }
        }
        m_slots[hole] = CSlot{};
        --m_count;
        m_liveBytes -= bytes;
        m_deadBytes += bytes;
        if constexpr (std::is_nothrow_move_constructible_v<Value>) {
            if (m_deadBytes > m_liveBytes && m_deadBytes > m_capacity)
                Reclaim();
        }
        return true;
    }

    // The hash that a lookup of the key starts from, for Prefetch (the same for maps of every
    // value type).
    static std::uint32_t HashOf(std::string_view key)
    {
        // Fibonacci hashing spreads hashes whose low bits agree.
        const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view>()(key));
        return static_cast<std::uint32_t>((hash * 0x9E3779B97F4A7C15ULL) >> 32);
    }
    // Asks for the slot where a lookup of a key of the hash starts, so that a lookup made a
    // little later finds it in the caches; several asked for at once are fetched together.
    void Prefetch(std::uint32_t hash) const
    {
        if (m_capacity != 0)
            __builtin_prefetch(&m_slots[Home(hash)]);
    }

    std::size_t GetCount() const { return m_count; }
    // The bytes of the blocks that hold the entries.
    std::size_t GetArenaBytes() const { return m_heldBytes; }

    // Destroys every value and releases everything.
    void Clear()
    {
        // Values that need no destructor are not visited.
        if constexpr (!std::is_trivially_destructible_v<Value>) {
            for (std::size_t i = 0; i < m_capacity; ++i) {
                if (m_slots[i].ref != 0)
                    ValueAt(m_slots[i].ref)->~Value();
            }
        }
        GNRelease(m_slots);
        m_slots = nullptr;
        m_capacity = 0;
        m_count = 0;
        ReleaseBlocks(0);
        GNRelease(m_blocks);
        m_blocks = nullptr;
        m_blockRoom = 0;
        m_current = 0;
        m_next = nullptr;
        m_end = nullptr;
        m_lastSize = 0;
        m_liveBytes = 0;
        m_deadBytes = 0;
    }

    // visit(key, value) for every entry, in no particular order.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (std::size_t i = 0; i < m_capacity; ++i) {
            if (m_slots[i].ref != 0)
                visit(KeyAt(m_slots[i].ref), *ValueAt(m_slots[i].ref));
        }
    }

private:
    static_assert(alignof(Value) <= alignof(std::max_align_t), "a value the blocks cannot align");

    struct CSlot {
        std::uint32_t hash = 0;  // the key's spread hash, whose low bits are its home slot
        std::uint32_t ref = 0;  // the entry (RefOf); 0: an empty slot
    };
    static_assert(sizeof(CSlot) == 8);
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
    static constexpr std::size_t kFirstCapacity = 16;
    // The slots are counted in 32 bits.
    static constexpr std::size_t kLargestCapacity = std::size_t{1} << 31;
    static constexpr std::size_t kLongestKey = static_cast<std::uint32_t>(-1) - 1;

    // An entry: the value, the key's length (four bytes), the key and a terminator, rounded up
    // to kUnit. A ref names its block (its number and one, in the high bits) and its place in
    // the block in kUnit steps (the low kPlaceBits): a block that takes many entries is at most
    // kLargestBlock bytes, and an entry that does not fit the next such block has a block of
    // its own, at its start.
    static constexpr std::size_t kUnit = alignof(Value) > 8 ? alignof(Value) : 8;
    static constexpr std::size_t kLengthAt = sizeof(Value);
    static constexpr std::size_t kKeyAt = kLengthAt + sizeof(std::uint32_t);
    static constexpr unsigned kPlaceBits = 12;
    // Each block begins with its size.
    static constexpr std::size_t kHeader = kUnit;
    static constexpr std::size_t kFirstBlock = 256;
    static constexpr std::size_t kLargestBlock = kUnit << kPlaceBits;
    static constexpr std::size_t kMostBlocks = (std::size_t{1} << (32 - kPlaceBits)) - 1;

    static std::size_t EntryBytes(std::size_t length)
    {
        const std::size_t bytes = kKeyAt + length + 1;
        return (bytes + kUnit - 1) / kUnit * kUnit;
    }
    static std::uint32_t RefOf(std::size_t block, std::size_t place)
    {
        return static_cast<std::uint32_t>(((block + 1) << kPlaceBits) | (place / kUnit));
    }
    char* EntryAt(std::uint32_t ref) const
    {
        return m_blocks[(ref >> kPlaceBits) - 1] + (ref & ((std::uint32_t{1} << kPlaceBits) - 1)) * kUnit;
    }
    Value* ValueAt(std::uint32_t ref) const { return std::launder(reinterpret_cast<Value*>(EntryAt(ref))); }
    static std::uint32_t LengthOf(const char* entry)
    {
        std::uint32_t length = 0;
        std::memcpy(&length, entry + kLengthAt, sizeof length);
        return length;
    }
    std::string_view KeyAt(std::uint32_t ref) const
    {
        const char* entry = EntryAt(ref);
        return std::string_view(entry + kKeyAt, LengthOf(entry));
    }

    std::uint32_t Mask() const { return static_cast<std::uint32_t>(m_capacity - 1); }
    std::uint32_t Home(std::uint32_t hash) const { return hash & Mask(); }
    std::uint32_t Next(std::uint32_t i) const { return (i + 1) & Mask(); }

    std::uint32_t SlotOf(std::string_view key, std::uint32_t hash) const
    {
        if (m_capacity == 0)
            return kNone;
        for (std::uint32_t i = Home(hash); m_slots[i].ref != 0; i = Next(i)) {
            if (m_slots[i].hash != hash)
                continue;
            const char* entry = EntryAt(m_slots[i].ref);
            if (LengthOf(entry) == key.size() && (key.empty() || std::memcmp(entry + kKeyAt, key.data(), key.size()) == 0))
                return i;
        }
        return kNone;
    }

    void Place(const CSlot& held)
    {
        std::uint32_t i = Home(held.hash);
        while (m_slots[i].ref != 0)
            i = Next(i);
        m_slots[i] = held;
    }

    // Room for an entry of the bytes: the ref of it, 0 when memory runs out.
    std::uint32_t AllocateEntry(std::size_t bytes)
    {
        if (m_next != nullptr && bytes <= static_cast<std::size_t>(m_end - m_next)) {
            const std::size_t place = static_cast<std::size_t>(m_next - m_blocks[m_current]);
            m_next += bytes;
            return RefOf(m_current, place);
        }
        const std::size_t grown = m_lastSize == 0 ? kFirstBlock : std::min(m_lastSize * 2, kLargestBlock);
        // An entry that does not fit a block of the next size has a block of its own.
        const bool own = bytes > grown - kHeader;
        if (m_blockCount >= kMostBlocks || (m_blockCount == m_blockRoom && !GrowBlocks()))
            return 0;
        const std::size_t size = own ? kHeader + bytes : grown;
        if (size < bytes)
            return 0;
        auto* block = static_cast<char*>(GNAllocateUnfilled(size));
        if (block == nullptr)
            return 0;
        std::memcpy(block, &size, sizeof size);
        const std::size_t number = m_blockCount++;
        m_blocks[number] = block;
        m_heldBytes += size;
        if (!own) {
            m_current = number;
            m_lastSize = size;
            m_next = block + kHeader + bytes;
            m_end = block + size;
        }
        return RefOf(number, kHeader);
    }

    static std::size_t BlockSize(const char* block)
    {
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        return size;
    }

    bool GrowBlocks()
    {
        const std::size_t room = m_blockRoom == 0 ? 8 : m_blockRoom * 2;
        auto* blocks = static_cast<char**>(GNAllocateArray(room, sizeof(char*)));
        if (blocks == nullptr)
            return false;
        if (m_blockCount != 0)
            std::memcpy(blocks, m_blocks, m_blockCount * sizeof(char*));
        GNRelease(m_blocks);
        m_blocks = blocks;
        m_blockRoom = room;
        return true;
    }

    // Releases the blocks numbered from the first on.
    void ReleaseBlocks(std::size_t first)
    {
        for (std::size_t i = first; i < m_blockCount; ++i)
            GNRelease(m_blocks[i]);
        m_blockCount = first;
        m_heldBytes = 0;
        for (std::size_t i = 0; i < first; ++i)
            m_heldBytes += BlockSize(m_blocks[i]);
    }

    // Moves the held entries into fresh blocks and drops the old ones; when memory runs out,
    // the entries moved so far stay where they went and the others where they are.
    void Reclaim()
    {
        const std::size_t firstFresh = m_blockCount;
        // The first fresh block is about the size of what is held.
        m_next = nullptr;
        m_end = nullptr;
        m_lastSize = std::max(kFirstBlock, std::min(m_liveBytes + kHeader, kLargestBlock)) / 2;
        for (std::size_t i = 0; i < m_capacity; ++i) {
            CSlot& slot = m_slots[i];
            if (slot.ref == 0 || (slot.ref >> kPlaceBits) > firstFresh)
                continue;
            char* from = EntryAt(slot.ref);
            const std::size_t bytes = EntryBytes(LengthOf(from));
            const std::uint32_t ref = AllocateEntry(bytes);
            if (ref == 0)
                return;
            char* to = EntryAt(ref);
            Value* value = std::launder(reinterpret_cast<Value*>(from));
            new (to) Value(std::move(*value));
            value->~Value();
            std::memcpy(to + kLengthAt, from + kLengthAt, bytes - kLengthAt);
            slot.ref = ref;
            m_deadBytes += bytes;
        }
        // Every entry held is in the fresh blocks: the old ones go, and the fresh ones take
        // their numbers.
        std::size_t released = 0;
        for (std::size_t i = 0; i < firstFresh; ++i) {
            released += BlockSize(m_blocks[i]);
            GNRelease(m_blocks[i]);
        }
        std::memmove(m_blocks, m_blocks + firstFresh, (m_blockCount - firstFresh) * sizeof(char*));
        m_blockCount -= firstFresh;
        m_current = m_next != nullptr ? m_current - firstFresh : 0;
        const std::uint32_t shift = static_cast<std::uint32_t>(firstFresh) << kPlaceBits;
        for (std::size_t i = 0; i < m_capacity; ++i) {
            if (m_slots[i].ref != 0)
                m_slots[i].ref -= shift;
        }
        m_heldBytes -= released;
        m_deadBytes = 0;
    }

    bool Grow()
    {
        if (m_capacity >= kLargestCapacity)
            return false;
        const std::size_t capacity = m_capacity == 0 ? kFirstCapacity : m_capacity * 2;
        auto* slots = static_cast<CSlot*>(GNAllocateArray(capacity, sizeof(CSlot)));
        if (slots == nullptr)
            return false;
        CSlot* old = m_slots;
        const std::size_t oldCapacity = m_capacity;
        m_slots = slots;
        m_capacity = capacity;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].ref != 0)
                Place(old[i]);
        }
        GNRelease(old);
        return true;
    }

    CSlot* m_slots = nullptr;  // m_capacity slots, a power of two, or none
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
    // The blocks of the entries, by number; the one numbered m_current takes new entries from
    // m_next on (none while m_next is null).
    char** m_blocks = nullptr;
    std::size_t m_blockCount = 0;
    std::size_t m_blockRoom = 0;
    std::size_t m_current = 0;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_lastSize = 0;
    std::size_t m_heldBytes = 0;
    // The bytes of the entries held and of the erased ones still in the blocks.
    std::size_t m_liveBytes = 0;
    std::size_t m_deadBytes = 0;
};
