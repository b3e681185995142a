#include "platform/kivapi/kivdatatype.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace kivdatatype_test {

// Each predicate as a letter, in the order of the sets' columns below.
std::string SetsOf(uint32_t code)
{
    std::string sets;
    sets += KivIsValueType(code) ? 'V' : '-';
    sets += KivValueHoldsText(code) ? 'S' : '-';
    sets += KivValueHoldsWord(code) ? (KivValueHoldsUnsignedWord(code) ? 'U' : 'W') : '-';
    sets += KivIsTextValueType(code) ? 'T' : '-';
    sets += KivIsCharValueType(code) ? 'C' : '-';
    sets += KivIsTimeValueType(code) ? 'D' : '-';
    sets += KivEntryHoldsType(code) ? 'E' : '-';
    sets += KivFieldTakesType(code) ? 'F' : '-';
    sets += KivPropertyTakesType(code) ? 'P' : '-';
    return sets;
}

// V value type, S holds a text, W/U holds a signed/unsigned word, T a text people read,
// C character or diary, D a time, E entries hold it, F fields take it, P properties take it.
TEST(KivDataType, EveryTypeIsInExactlyItsSets)
{
    struct Case {
        uint32_t code;
        const char* sets;
    };
    const Case cases[] = {
        {KIV_DATA_TYPE_NULL, "V-------P"},
        {KIV_DATA_TYPE_KEYWORD, "V-W-----P"},
        {KIV_DATA_TYPE_INTEGER, "V-W---EFP"},
        {KIV_DATA_TYPE_REAL, "V-----EFP"},
        {KIV_DATA_TYPE_CHAR, "VS-TC-EFP"},
        {KIV_DATA_TYPE_DIARY, "VS-TC-EFP"},
        {KIV_DATA_TYPE_ENUM, "V-U---EFP"},
        {KIV_DATA_TYPE_TIME, "V-W--DEFP"},
        {KIV_DATA_TYPE_BITMASK, "V-U-----P"},
        {KIV_DATA_TYPE_BYTES, "V-------P"},
        {KIV_DATA_TYPE_DECIMAL, "VS----EFP"},
        {KIV_DATA_TYPE_ATTACH, "V------FP"},
        {KIV_DATA_TYPE_CURRENCY, "V------F-"},
        {KIV_DATA_TYPE_DATE, "V-W--DEFP"},
        {KIV_DATA_TYPE_TIME_OF_DAY, "V-W--DEFP"},
        {KIV_DATA_TYPE_TRIM, "-------F-"},
        {KIV_DATA_TYPE_TABLE, "-------F-"},
        {KIV_DATA_TYPE_ATTACH_POOL, "-------F-"},
        {KIV_DATA_TYPE_ULONG, "V-U-----P"},
        {KIV_DATA_TYPE_COORDS, "V-------P"},
        {KIV_DATA_TYPE_VIEW, "VS-T---F-"},
        {KIV_DATA_TYPE_DISPLAY, "VS-T---F-"},
        // Codes that are no data type are in no set.
        {15, "---------"},
        {30, "---------"},
        {38, "---------"},
        {44, "---------"},
        {0xFFFFFFFFu, "---------"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetsOf(c.code), c.sets) << c.code;
    }
}

TEST(KivDataType, CodesAndNamesAreUniqueAndEveryRowIsFound)
{
    std::set<uint32_t> codes;
    std::set<std::string> names;
    for (const KivDataTypeTraits& row : kKivDataTypes) {
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(KivFindDataType(row.code), &row) << row.name;
        // A type that holds a value of its own is a value type; a field kind holds nothing.
        if (row.holds != KivValueHolding::None) {
            EXPECT_TRUE(KivIsValueType(row.code)) << row.name;
        }
    }
    EXPECT_EQ(KivFindDataType(15), nullptr);
}

} // namespace kivdatatype_test
