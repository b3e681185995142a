#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/utf8.h"

// Building blocks of the copy routines. A copy routine fills a target whose old contents it
// ignores; on success the target owns its own copy of everything the source owns, made of
// exactly the blocks that the record's free routine releases, each from the pool given, and on
// failure (memory ran out) the target is empty and nothing is left outstanding.

// A new copy of the text in slot; a null text copies as null. False when memory ran out.
[[nodiscard]] inline bool KivDupText(char*& slot, const char* text, KivPool pool = KivPool::Library)
{
    slot = KivPoolStrDup(pool, text);
    return text == nullptr || slot != nullptr;
}

// A fixed text field copied without splitting a character and always terminated, whether or
// not the source field was.
template <std::size_t Size>
void KivCopyFixedText(char (&target)[Size], const char (&source)[Size])
{
    char copy[Size] = {};
    const std::size_t length = utf8::BoundaryAtOrBelow(source, strnlen(source, Size), Size - 1);
    std::memcpy(copy, source, length);
    std::memcpy(target, copy, Size);
}

// A new record in slot, filled by copyRecord; a null source gives null. False, with slot
// null, when memory ran out.
template <class Record>
[[nodiscard]] bool KivDupRecord(Record*& slot, const Record* source, bool (*copyRecord)(Record*, const Record*, KivPool),
                  KivPool pool = KivPool::Library)
{
    slot = nullptr;
    if (source == nullptr) {
        return true;
    }
    Record* copy = KivPoolNew<Record>(pool);
    if (copy == nullptr) {
        return false;
    }
    if (!copyRecord(copy, source, pool)) {
        KivApiRelease(copy);
        return false;
    }
    slot = copy;
    return true;
}

// A new byte copy of a record that owns nothing.
template <class Record>
[[nodiscard]] bool KivDupPlainRecord(Record*& slot, const Record* source, KivPool pool = KivPool::Library)
{
    slot = source != nullptr ? static_cast<Record*>(KivPoolMemDup(pool, source, sizeof *source)) : nullptr;
    return source == nullptr || slot != nullptr;
}

// Copies count items into a new array, byte for byte. No items (or no source array) give a
// null array and a count of 0.
template <class Item>
[[nodiscard]] bool KivCopyItems(Item*& items, uint32_t& itemCount, const Item* source, uint32_t count, KivPool pool)
{
    items = nullptr;
    itemCount = 0;
    if (source == nullptr || count == 0) {
        return true;
    }
    Item* copy = KivPoolNewArray<Item>(pool, count);
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(static_cast<void*>(copy), source, count * sizeof(Item));
    items = copy;
    itemCount = count;
    return true;
}

// Copies count items into a new array, item by item with copyItem; when an item fails, those
// before it are released (KivFreeItems with freeItem), so that nothing is left outstanding.
template <class Item>
[[nodiscard]] bool KivCopyItems(Item*& items, uint32_t& itemCount, const Item* source, uint32_t count,
                  bool (*copyItem)(Item*, const Item*, KivPool), void (*freeItem)(Item*, bool), KivPool pool)
{
    items = nullptr;
    itemCount = 0;
    if (source == nullptr || count == 0) {
        return true;
    }
    Item* copy = KivPoolNewArray<Item>(pool, count);
    if (copy == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!copyItem(&copy[i], &source[i], pool)) {
            uint32_t made = i;
            KivFreeItems(copy, made, freeItem);
            return false;
        }
    }
    items = copy;
    itemCount = count;
    return true;
}
