#pragma once

#include <cstdint>
#include <cstring>

#include "platform/kivapi/kivalloc.h"

// Empties a record, padding included (assigning an empty record may leave the padding, and the
// union members after the first, as they were).
template <class Record>
void KivClearRecord(Record* record)
{
    std::memset(static_cast<void*>(record), 0, sizeof *record);
}

// Empties each record given and skips the null ones: how a call empties the out records that its
// caller asked for before it fills them.
template <class... Records>
void KivEmptyRecords(Records*... records)
{
    ((records != nullptr ? KivClearRecord(records) : void()), ...);
}

// Last step of every free routine: release the record itself, or leave it zeroed so that a
// second free finds nothing to release.
template <class Record>
void KivFinishRecord(Record* record, bool freeStruct)
{
    if (freeStruct) {
        KivApiRelease(record);
    } else {
        KivClearRecord(record);
    }
}

// Releases what each of the count items owns (freeItem, none for items that own nothing), then
// the array, and leaves the list empty: the inverse of KivCopyItems.
template <class Item>
void KivFreeItems(Item*& items, uint32_t& count, void (*freeItem)(Item*, bool) = nullptr)
{
    for (uint32_t i = 0; items != nullptr && freeItem != nullptr && i < count; ++i) {
        freeItem(&items[i], false);
    }
    KivApiRelease(items);
    items = nullptr;
    count = 0;
}
