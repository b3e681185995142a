/*
 * Answers two questions about a numeric property id from constant tables: which data type its
 * value has, and which value stands in when the property is absent. The type table is handed out
 * whole, as id ranges grouped by data type, for callers to search; the default table is searched
 * here, one id at a time. Nothing links the two, so a new id needs a range in the first and, if it
 * is to have a default, a row in the second whose kind suits its type.
 */
#include "objectmodel/core/kvfproptable.h"

#include <array>

namespace {

using R = KivPropIdRange;

// Both ends belong to a range, so {162, 165} covers four ids and {270, 270} one. An id may stand
// in only one of these arrays, since it has one data type. Before joining two ranges, check the
// ids between them: 60022 lies in no array, so merging its neighbours would make it a known id.
constexpr R kIntegerIds[] = {
    {162, 165}, {201, 202}, {246, 248}, {270, 270}, {275, 280}, {283, 286}, {5005, 5005},
    {60021, 60021}, {60023, 60025}, {60036, 60036}, {90003, 90003}, {90005, 90007},
    {90010, 90011},
};

constexpr R kCharIds[] = {
    {6, 6}, {8, 8}, {11, 13}, {20, 20}, {22, 22}, {24, 24}, {30, 31}, {42, 42}, {80, 81},
    {83, 84}, {110, 110}, {120, 120}, {124, 124}, {130, 130}, {133, 133}, {142, 142},
    {166, 166}, {206, 213}, {216, 216}, {230, 230}, {232, 238}, {241, 241}, {245, 245},
    {253, 253}, {256, 256}, {258, 258}, {260, 260}, {265, 267}, {269, 269}, {271, 271},
    {282, 282}, {289, 290}, {5006, 5010}, {5013, 5020}, {5022, 5022}, {5026, 5027},
    {5060, 5062}, {5066, 5066}, {5068, 5068}, {60001, 60007}, {60009, 60012}, {60014, 60020},
    {60035, 60035}, {90002, 90002}, {90008, 90009}, {90013, 90013},
};

// Types alternate between neighbouring ids: 222 and 224 are in kULongIds, 223 and 225 are here.
constexpr R kEnumIds[] = {
    {1, 1}, {4, 5}, {9, 9}, {25, 26}, {28, 29}, {43, 45}, {62, 64}, {67, 67}, {90, 91},
    {111, 114}, {122, 122}, {132, 132}, {140, 140}, {144, 145}, {161, 161}, {190, 191},
    {214, 214}, {223, 223}, {225, 227}, {231, 231}, {239, 239}, {243, 243}, {250, 252},
    {254, 255}, {259, 259}, {261, 264}, {274, 274}, {288, 288}, {5001, 5001}, {5003, 5004},
    {5011, 5012}, {5021, 5021}, {5023, 5025}, {5058, 5058}, {5067, 5067}, {5069, 5069},
};

constexpr R kTimeIds[] = {{60013, 60013}};

constexpr R kBitmaskIds[] = {{2, 2}, {27, 27}};

constexpr R kByteListIds[] = {{100, 101}, {167, 167}, {200, 200}};

constexpr R kULongIds[] = {
    {7, 7}, {10, 10}, {14, 14}, {23, 23}, {41, 41}, {60, 61}, {82, 82}, {121, 121}, {123, 123},
    {131, 131}, {143, 143}, {150, 150}, {168, 170}, {180, 180}, {192, 192}, {203, 205},
    {215, 215}, {220, 222}, {224, 224}, {228, 229}, {240, 240}, {249, 249}, {257, 257},
    {268, 268}, {273, 273}, {281, 281}, {5063, 5065}, {60008, 60008},
};

constexpr R kCoordIds[] = {{3, 3}, {21, 21}, {40, 40}, {65, 66}, {141, 141}, {151, 151}, {160, 160}};

// The array size must match the number of rows: with 8 left too high, the spare rows would be type
// 0 with no ids. The spans point at the static arrays above and own nothing.
const std::array<KivPropTypeRanges, 8> kTypeTable = {{
    {2, kIntegerIds},
    {4, kCharIds},
    {6, kEnumIds},
    {7, kTimeIds},
    {8, kBitmaskIds},
    {9, kByteListIds},
    {40, kULongIds},
    {41, kCoordIds},
}};

using K = KivPropDefaultKind;

struct DefaultRow
{
    uint32_t first;
    uint32_t last;
    KivPropDefault value;
};

// These builders fill the field their kind uses and leave the others zero or null, so a reader
// must look at the kind before it takes a value.
constexpr KivPropDefault ULong(int32_t n) { return {K::ULong, n, nullptr, {}}; }
constexpr KivPropDefault Long(int32_t n) { return {K::Long, n, nullptr, {}}; }
// Serves ids of integer type too: 162 is in kIntegerIds, yet its default is Time(7).
constexpr KivPropDefault Time(int32_t n) { return {K::Time, n, nullptr, {}}; }
constexpr KivPropDefault Text(const char* t) { return {K::Text, 0, t, {}}; }
// For kinds that carry no value. Null is a default in its own right: 90005 yields Null, while
// 90007 has no row and yields None.
constexpr KivPropDefault Plain(K kind) { return {kind, 0, nullptr, {}}; }
// Takes a size, not a second corner: Rect(10, 10, 20, 100) starts at 10, 10 and reaches x 30 and y
// 110.
constexpr KivPropDefault Rect(int32_t x, int32_t y, int32_t w, int32_t h) { return {K::Rect, 0, nullptr, {x, y, w, h}}; }

// Rows are grouped by default value, not sorted by id, and no two of them share an id. A range may
// cross data types as long as the default is the same: {222, 226} covers both unsigned and
// enumeration ids.
constexpr DefaultRow kDefaults[] = {
    // unsigned 0
    {1, 2, ULong(0)}, {7, 7, ULong(0)}, {10, 10, ULong(0)}, {28, 29, ULong(0)}, {44, 45, ULong(0)},
    {62, 64, ULong(0)}, {67, 67, ULong(0)}, {82, 82, ULong(0)}, {111, 114, ULong(0)},
    {121, 123, ULong(0)}, {131, 132, ULong(0)}, {140, 140, ULong(0)}, {143, 145, ULong(0)},
    {150, 150, ULong(0)}, {161, 161, ULong(0)}, {170, 170, ULong(0)}, {180, 180, ULong(0)},
    {190, 192, ULong(0)}, {214, 214, ULong(0)}, {222, 226, ULong(0)}, {229, 229, ULong(0)},
    {231, 231, ULong(0)}, {239, 239, ULong(0)}, {249, 252, ULong(0)}, {254, 255, ULong(0)},
    {257, 257, ULong(0)}, {259, 259, ULong(0)}, {261, 264, ULong(0)}, {5003, 5004, ULong(0)},
    {5011, 5012, ULong(0)}, {5021, 5021, ULong(0)}, {5023, 5023, ULong(0)}, {5058, 5058, ULong(0)},
    {5063, 5065, ULong(0)}, {5067, 5067, ULong(0)}, {5069, 5069, ULong(0)},
    // unsigned 1
    {4, 4, ULong(1)}, {26, 26, ULong(1)}, {60, 60, ULong(1)}, {203, 205, ULong(1)},
    {215, 215, ULong(1)}, {221, 221, ULong(1)}, {227, 227, ULong(1)}, {5024, 5024, ULong(1)},
    // unsigned 2
    {5, 5, ULong(2)}, {25, 25, ULong(2)}, {41, 41, ULong(2)}, {43, 43, ULong(2)}, {90, 91, ULong(2)},
    {5025, 5025, ULong(2)},
    // further unsigned values
    {9, 9, ULong(4)}, {168, 169, ULong(5)}, {23, 23, ULong(12)}, {27, 27, ULong(16)},
    {61, 61, ULong(25)}, {220, 220, ULong(10000)},
    // integers
    {90003, 90003, Long(0)}, {60025, 60025, Long(0)}, {60036, 60036, Long(-1)},
    // time kinds
    {164, 164, Time(0)}, {201, 202, Time(0)}, {247, 248, Time(0)}, {5005, 5005, Time(0)},
    {60023, 60023, Time(0)}, {163, 163, Time(1)}, {165, 165, Time(1)}, {246, 246, Time(3)},
    {162, 162, Time(7)},
    // texts
    {6, 6, Text("")}, {8, 8, Text("")}, {11, 13, Text("")}, {20, 20, Text("")}, {22, 22, Text("")},
    {24, 24, Text("")}, {30, 31, Text("")}, {42, 42, Text("")}, {80, 81, Text("")},
    {83, 84, Text("")}, {110, 110, Text("")}, {120, 120, Text("")}, {124, 124, Text("")},
    {130, 130, Text("")}, {133, 133, Text("")}, {142, 142, Text("")}, {166, 166, Text("")},
    {206, 213, Text("")}, {216, 216, Text("")}, {241, 241, Text("")}, {253, 253, Text("")},
    {256, 256, Text("")}, {260, 260, Text("")}, {269, 269, Text("")}, {5006, 5010, Text("")},
    {5013, 5020, Text("")}, {5022, 5022, Text("")}, {5060, 5062, Text("")}, {5066, 5066, Text("")},
    {5068, 5068, Text("")}, {60018, 60020, Text("")}, {60035, 60035, Text("")},
    {90013, 90013, Text("")}, {258, 258, Text("@")},
    // null values
    {90005, 90006, Plain(K::Null)},
    // lists
    {100, 101, Plain(K::EmptyBytes)}, {167, 167, Plain(K::EmptyBytes)}, {200, 200, Plain(K::EmptyBytes)},
    {3, 3, Rect(10, 10, 20, 100)},
    {21, 21, Rect(0, 0, 0, 0)}, {65, 66, Rect(0, 0, 0, 0)}, {151, 151, Rect(0, 0, 0, 0)},
    {160, 160, Rect(0, 0, 0, 0)},
    {40, 40, Plain(K::EmptyCoords)}, {141, 141, Plain(K::EmptyCoords)},
};

} // namespace

std::span<const KivPropTypeRanges> KivGetPropTypeTable()
{
    return kTypeTable;
}

KivPropDefault KivGetPropDefault(uint32_t propId)
{
    // The scan cannot stop early at a larger id, because the order is by value: id 4 is found only
    // after rows for ids above 5000.
    for (const DefaultRow& row : kDefaults) {
        if (propId >= row.first && propId <= row.last) {
            return row.value;
        }
    }
    return Plain(K::None);
}
