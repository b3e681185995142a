#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ncmn/gnalloc.h"
#include "platform/ncmn/gnarena.h"

// A map from texts to values, looked up by string_view without making a string: an
// open-addressed table (linear probing, at most three quarters full) of the keys' hashes and their
// entries, sixteen bytes a slot so that a probe of a large table touches few cache lines. Each entry, its value followed by a copy of its key, is made in the map's arena, so
// that a lookup reads the value beside the key it compared, an entry costs no allocation of its
// own, and a value keeps its address whatever is added after it. Erasing destroys the value;
// the erased entries' bytes are reclaimed once they pass those of the entries held (and the
// table's size), by moving the held entries into a fresh arena, so that erasing and adding in
// turn keeps the memory in proportion to what is held, at an amortised constant cost: a value
// keeps its address until a later Erase (values that cannot be moved without throwing are
// never moved, and their erased bytes stay until Clear). Nothing throws: an addition that
// cannot be stored leaves the map as it was. A value's default construction must not throw.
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
        return slot == kNone ? nullptr : ValueOf(m_slots[slot]);
    }

    // The value of the key, and whether it was made now (default made, to be filled); a null
    // value when memory runs out.
    [[nodiscard]] std::pair<Value*, bool> Insert(std::string_view key)
    {
        const std::uint32_t hash = HashOf(key);
        if (const std::uint32_t slot = SlotOf(key, hash); slot != kNone)
            return {ValueOf(m_slots[slot]), false};
        if ((m_count + 1) * 4 > m_capacity * 3 && !Grow())
            return {nullptr, false};
        if (key.size() > kLongestKey)
            return {nullptr, false};
        auto* entry = static_cast<char*>(m_arena.AllocateUnfilled(EntryBytes(key.size()), alignof(Value)));
        if (entry == nullptr)
            return {nullptr, false};
        if (!key.empty())
            std::memcpy(entry + sizeof(Value), key.data(), key.size());
        entry[sizeof(Value) + key.size()] = '\0';
        Value* value = new (entry) Value();
        Place(CSlot{hash, static_cast<std::uint32_t>(key.size()), entry});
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
        const std::size_t bytes = EntryBytes(m_slots[hole].length);
        ValueOf(m_slots[hole])->~Value();
        // Keys that probed past the hole move back into it.
        for (std::uint32_t i = Next(hole); m_slots[i].entry != nullptr; i = Next(i)) {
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
    std::size_t GetArenaBytes() const { return m_arena.GetBlockBytes(); }

    // Destroys every value and releases everything.
    void Clear()
    {
        // Values that need no destructor are not visited.
        if constexpr (!std::is_trivially_destructible_v<Value>) {
            for (std::size_t i = 0; i < m_capacity; ++i) {
                if (m_slots[i].entry != nullptr)
                    ValueOf(m_slots[i])->~Value();
            }
        }
        GNRelease(m_slots);
        m_slots = nullptr;
        m_capacity = 0;
        m_count = 0;
        m_arena.Clear();
        m_liveBytes = 0;
        m_deadBytes = 0;
    }

    // visit(key, value) for every entry, in no particular order.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (std::size_t i = 0; i < m_capacity; ++i) {
            if (m_slots[i].entry != nullptr)
                visit(KeyOf(m_slots[i]), *ValueOf(m_slots[i]));
        }
    }

private:
    static_assert(alignof(Value) <= alignof(std::max_align_t), "a value the arena cannot align");

    struct CSlot {
        std::uint32_t hash = 0;  // the key's spread hash, whose low bits are its home slot
        std::uint32_t length = 0;
        char* entry = nullptr;  // the value, then the key and a terminator; null: an empty slot
    };
    static_assert(sizeof(CSlot) <= 16);
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
    static constexpr std::size_t kFirstCapacity = 16;
    // The slots are counted, and the keys measured, in 32 bits.
    static constexpr std::size_t kLargestCapacity = std::size_t{1} << 31;
    static constexpr std::size_t kLongestKey = static_cast<std::uint32_t>(-1) - 1;

    // An entry's bytes, rounded up so that the next entry's value is aligned.
    static std::size_t EntryBytes(std::size_t length)
    {
        const std::size_t bytes = sizeof(Value) + length + 1;
        return (bytes + alignof(Value) - 1) / alignof(Value) * alignof(Value);
    }
    static Value* ValueOf(const CSlot& slot) { return std::launder(reinterpret_cast<Value*>(slot.entry)); }
    static std::string_view KeyOf(const CSlot& slot) { return std::string_view(slot.entry + sizeof(Value), slot.length); }

    std::uint32_t Mask() const { return static_cast<std::uint32_t>(m_capacity - 1); }
    std::uint32_t Home(std::uint32_t hash) const { return hash & Mask(); }
    std::uint32_t Next(std::uint32_t i) const { return (i + 1) & Mask(); }

    std::uint32_t SlotOf(std::string_view key, std::uint32_t hash) const
    {
        if (m_capacity == 0)
            return kNone;
        for (std::uint32_t i = Home(hash); m_slots[i].entry != nullptr; i = Next(i)) {
            const CSlot& slot = m_slots[i];
            if (slot.hash == hash && slot.length == key.size() && KeyOf(slot) == key)
                return i;
        }
        return kNone;
    }

    void Place(const CSlot& held)
    {
        std::uint32_t i = Home(held.hash);
        while (m_slots[i].entry != nullptr)
            i = Next(i);
        m_slots[i] = held;
    }

    // Moves the held entries into one block of a fresh arena and drops the old one; when
    // memory runs out they stay where they are.
    void Reclaim()
    {
        CGNArena fresh;
        char* next = m_liveBytes > 0 ? static_cast<char*>(fresh.AllocateUnfilled(m_liveBytes, alignof(Value))) : nullptr;
        if (m_liveBytes > 0 && next == nullptr)
            return;
        for (std::size_t i = 0; i < m_capacity; ++i) {
            CSlot& slot = m_slots[i];
            if (slot.entry == nullptr)
                continue;
            Value* from = ValueOf(slot);
            new (next) Value(std::move(*from));
            from->~Value();
            std::memcpy(next + sizeof(Value), slot.entry + sizeof(Value), slot.length + 1);
            slot.entry = next;
            next += EntryBytes(slot.length);
        }
        m_arena.Swap(fresh);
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
            if (old[i].entry != nullptr)
                Place(old[i]);
        }
        GNRelease(old);
        return true;
    }

    CSlot* m_slots = nullptr;  // m_capacity slots, a power of two, or none
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
    CGNArena m_arena;
    // The bytes of the entries held and of the erased ones still in the arena.
    std::size_t m_liveBytes = 0;
    std::size_t m_deadBytes = 0;
};
