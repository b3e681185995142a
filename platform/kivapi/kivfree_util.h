#pragma once

#include <cstring>

#include "platform/kivapi/kivalloc.h"

// Empties a record, padding included (assigning an empty record may leave the padding, and the
// union members after the first, as they were).
template <class Record>
void KivClearRecord(Record* record)
{
    std::memset(record, 0, sizeof *record);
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
