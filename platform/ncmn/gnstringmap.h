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
// open-addressed table (linear probing, at most half full) of the keys' hashes, the keys and
// their values. Keys are copied into one arena of the map and values made in another, so that
// a value keeps its address for as long as its key is held, whatever is added or erased after
// it, and an entry costs no allocation of its own. Erasing destroys the value, whose place the
// next addition takes; the erased keys' bytes are reclaimed once they pass those of the keys
// held (and the table's size), by copying the held keys into a fresh arena, so that erasing
// and adding in turn keeps the memory in proportion to what is held, at an amortised constant
// cost. Nothing throws: an addition that cannot be stored leaves the map as it was. A value's
// default construction must not throw.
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
        const std::size_t slot = SlotOf(key, HashOf(key));
        return slot == kNone ? nullptr : m_slots[slot].value;
    }

    // The value of the key, and whether it was made now (default made, to be filled); a null
    // value when memory runs out.
    [[nodiscard]] std::pair<Value*, bool> Insert(std::string_view key)
    {
        const std::size_t hash = HashOf(key);
        if (const std::size_t slot = SlotOf(key, hash); slot != kNone)
            return {m_slots[slot].value, false};
        if ((m_count + 1) * 2 > m_capacity && !Grow())
            return {nullptr, false};
        const char* copy = m_keys.Keep(key);
        void* space = copy != nullptr ? TakeValueSpace() : nullptr;
        if (space == nullptr) {
            // A key kept for nothing is reclaimed with the erased ones.
            m_deadKeyBytes += copy != nullptr ? key.size() + 1 : 0;
            return {nullptr, false};
        }
        Value* value = new (space) Value();
        Place(CSlot{hash, copy, key.size(), value});
        ++m_count;
        m_liveKeyBytes += key.size() + 1;
        return {value, true};
    }

    // Removes the key and destroys its value; false when the key is not held.
    bool Erase(std::string_view key)
    {
        std::size_t hole = SlotOf(key, HashOf(key));
        if (hole == kNone)
            return false;
        const std::size_t keyBytes = m_slots[hole].length + 1;
        Value* erased = m_slots[hole].value;
        erased->~Value();
        m_free = new (static_cast<void*>(erased)) CFreeValue{m_free};
        // Keys that probed past the hole move back into it.
        for (std::size_t i = Next(hole); m_slots[i].value != nullptr; i = Next(i)) {
            const std::size_t home = Home(m_slots[i].hash);
            if (((i - home) & Mask()) >= ((i - hole) & Mask())) {
                m_slots[hole] = m_slots[i];
                hole = i;
            }
        }
        m_slots[hole] = CSlot{};
        --m_count;
        m_liveKeyBytes -= keyBytes;
        m_deadKeyBytes += keyBytes;
        if (m_deadKeyBytes > m_liveKeyBytes && m_deadKeyBytes > m_capacity)
            ReclaimKeys();
        return true;
    }

    // The bytes of the blocks that hold the keys and the values.
    std::size_t GetArenaBytes() const { return m_keys.GetBlockBytes() + m_values.GetBlockBytes(); }

    std::size_t GetCount() const { return m_count; }

    // Destroys every value and releases everything.
    void Clear()
    {
        // Values that need no destructor are not visited.
        if constexpr (!std::is_trivially_destructible_v<Value>) {
            for (std::size_t i = 0; i < m_capacity; ++i) {
                if (m_slots[i].value != nullptr)
                    m_slots[i].value->~Value();
            }
        }
        GNRelease(m_slots);
        m_slots = nullptr;
        m_capacity = 0;
        m_count = 0;
        m_keys.Clear();
        m_values.Clear();
        m_free = nullptr;
        m_liveKeyBytes = 0;
        m_deadKeyBytes = 0;
    }

    // visit(key, value) for every entry, in no particular order.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (std::size_t i = 0; i < m_capacity; ++i) {
            if (m_slots[i].value != nullptr)
                visit(std::string_view(m_slots[i].key, m_slots[i].length), *m_slots[i].value);
        }
    }

private:
    struct CSlot {
        std::size_t hash = 0;
        const char* key = nullptr;
        std::size_t length = 0;
        Value* value = nullptr;  // null: an empty slot
    };
    // The place of an erased value, until an addition takes it.
    struct CFreeValue {
        CFreeValue* next;
    };
    static constexpr std::size_t kValueSize = sizeof(Value) > sizeof(CFreeValue) ? sizeof(Value) : sizeof(CFreeValue);
    static constexpr std::size_t kValueAlign =
        alignof(Value) > alignof(CFreeValue) ? alignof(Value) : alignof(CFreeValue);
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kFirstCapacity = 16;

    static std::size_t HashOf(std::string_view key) { return std::hash<std::string_view>()(key); }
    std::size_t Mask() const { return m_capacity - 1; }
    // Fibonacci hashing spreads hashes whose low bits agree.
    std::size_t Home(std::size_t hash) const
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ULL) >> 32) & Mask();
    }
    std::size_t Next(std::size_t i) const { return (i + 1) & Mask(); }

    std::size_t SlotOf(std::string_view key, std::size_t hash) const
    {
        if (m_capacity == 0)
            return kNone;
        for (std::size_t i = Home(hash); m_slots[i].value != nullptr; i = Next(i)) {
            const CSlot& slot = m_slots[i];
            if (slot.hash == hash && std::string_view(slot.key, slot.length) == key)
                return i;
        }
        return kNone;
    }

    void Place(const CSlot& held)
    {
        std::size_t i = Home(held.hash);
        while (m_slots[i].value != nullptr)
            i = Next(i);
        m_slots[i] = held;
    }

    // The place of an erased value, or new space; null when memory runs out.
    void* TakeValueSpace()
    {
        if (m_free == nullptr)
            return m_values.Allocate(kValueSize, kValueAlign);
        CFreeValue* taken = m_free;
        m_free = taken->next;
        taken->~CFreeValue();
        return taken;
    }

    // Copies the held keys into a fresh arena and drops the old one; when memory runs out the
    // keys stay where they are.
    void ReclaimKeys()
    {
        CGNArena fresh;
        char* next = m_liveKeyBytes > 0 ? static_cast<char*>(fresh.Allocate(m_liveKeyBytes, 1)) : nullptr;
        if (m_liveKeyBytes > 0 && next == nullptr)
            return;
        for (std::size_t i = 0; i < m_capacity; ++i) {
            CSlot& slot = m_slots[i];
            if (slot.value == nullptr)
                continue;
            std::memcpy(next, slot.key, slot.length + 1);
            slot.key = next;
            next += slot.length + 1;
        }
        m_keys.Swap(fresh);
        m_deadKeyBytes = 0;
    }

    bool Grow()
    {
        const std::size_t capacity = m_capacity == 0 ? kFirstCapacity : m_capacity * 2;
        auto* slots = static_cast<CSlot*>(GNAllocateArray(capacity, sizeof(CSlot)));
        if (slots == nullptr)
            return false;
        CSlot* old = m_slots;
        const std::size_t oldCapacity = m_capacity;
        m_slots = slots;
        m_capacity = capacity;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].value != nullptr)
                Place(old[i]);
        }
        GNRelease(old);
        return true;
    }

    CSlot* m_slots = nullptr;  // m_capacity slots, a power of two, or none
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
    CGNArena m_keys;
    CGNArena m_values;
    CFreeValue* m_free = nullptr;
    // The bytes of the held keys and of the erased ones still in m_keys, terminators included.
    std::size_t m_liveKeyBytes = 0;
    std::size_t m_deadKeyBytes = 0;
};
