#pragma once

#include <cstring>

#include "platform/ncmn/mbstring.h"

// Name order of the summary lists: byte order when exact, else the locale's collation.
inline int KivCompareNames(const char* a, const char* b, bool exact)
{
    a = a != nullptr ? a : "";
    b = b != nullptr ? b : "";
    return exact ? std::strcmp(a, b) : mbstrcoll(a, b);
}

inline bool KivSameName(const char* a, const char* b, bool exact)
{
    return KivCompareNames(a, b, exact) == 0;
}

// Where a summary list inserts a name: before the first of count items whose name (nameAt(i),
// read in index order) is not below it, else at the end; a new name goes before equal ones.
template <class NameAt>
int KivSortedPosition(int count, const char* name, bool exact, NameAt nameAt)
{
    for (int i = 0; i < count; ++i) {
        if (KivCompareNames(name, nameAt(i), exact) <= 0) {
            return i;
        }
    }
    return count;
}

// The first index from start on (read in index order) whose item (itemAt(i), with GetName and
// GetSkipFlag) is not skipped and has the name; -1 when none.
template <class ItemAt>
int KivFindName(int count, const char* name, int start, bool exact, ItemAt itemAt)
{
    for (int i = start < 0 ? 0 : start; i < count; ++i) {
        const auto& item = itemAt(i);
        if (!item.GetSkipFlag() && KivSameName(name, item.GetName(), exact)) {
            return i;
        }
    }
    return -1;
}
