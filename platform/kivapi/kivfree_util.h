#pragma once

#include <cstring>

#include "platform/kivapi/kivalloc.h"

// Last step of every free routine: release the record itself, or leave it zeroed so that a
// second free finds nothing to release.
template <class Record>
void KivFinishRecord(Record* record, bool freeStruct)
{
    if (freeStruct) {
        KivApiRelease(record);
    } else {
        std::memset(record, 0, sizeof *record);
    }
}
