#pragma once

#include <cstdint>
#include <span>

// The tables behind typed property access: the data type of every known property id and
// the per-id defaults.

struct KivPropIdRange
{
    uint32_t first;
    uint32_t last;
};

struct KivPropTypeRanges
{
    uint32_t dataType;
    std::span<const KivPropIdRange> ids;
};

// One row per data type.
std::span<const KivPropTypeRanges> KivGetPropTypeTable();

enum class KivPropDefaultKind {
    None,
    ULong,
    Long,
    Time,       // stored with the setter of integer and time values
    Text,
    Null,
    EmptyBytes,
    Rect,       // two points from an origin and a size
    EmptyCoords,
};

struct KivPropDefault
{
    KivPropDefaultKind kind;
    int32_t number;     // the number of ULong, Long and Time
    const char* text;   // the text of Text
    int32_t rect[4];    // x, y, width, height of Rect
};

// The default of a property id; kind None when it has none.
KivPropDefault KivGetPropDefault(uint32_t propId);
