// Text-to-number conversions with 32-bit results and locale-free reals.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/ncmn/gnnumber.h"

namespace gnnumber_test {

TEST(OSStrToInt32, GivesThe32BitResults)
{
    // The consumed field is the distance from the text's start to the end pointer, so it includes
    // leading spaces and the sign: "  -7x" gives 4. It is 0 where no digit is found, as for "-". A
    // value out of range is held at the nearest limit, but its digits are still all consumed, 23
    // of them in the longest case.
    struct Case {
        const char* text;
        int32_t value;
        int consumed;
        bool overflow;
    };
    const Case cases[] = {
        {"42", 42, 2, false},
        {"  -7x", -7, 4, false},
        {"+12", 12, 3, false},
        {"2147483647", 2147483647, 10, false},
        {"2147483648", 2147483647, 10, true},
        {"-2147483648", INT32_MIN, 11, false},
        {"-2147483649", INT32_MIN, 11, true},
        {"99999999999999999999999", 2147483647, 23, true},
        {"abc", 0, 0, false},
        {"-", 0, 0, false},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        bool overflow = false;
        EXPECT_EQ(OSStrToInt32(c.text, &end, &overflow), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        EXPECT_EQ(overflow, c.overflow) << c.text;
    }
    EXPECT_EQ(OSAtoi32(nullptr), 0);
}

TEST(OSStrToUInt32, NegatesAndSaturatesAsA32BitUnsignedLong)
{
    // Starts as true so that the next call is seen to clear the flag itself.
    bool overflow = true;
    EXPECT_EQ(OSStrToUInt32("4294967295", nullptr, &overflow), 4294967295u);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(OSStrToUInt32("4294967296", nullptr, &overflow), 4294967295u);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(OSStrToUInt32("99999999999999999999"), 4294967295u);
    // A minus sign negates modulo 2 to the 32nd, without counting as overflow: "-5" gives
    // 4294967296 - 5 = 4294967291.
    EXPECT_EQ(OSStrToUInt32("-1"), 4294967295u);
    EXPECT_EQ(OSStrToUInt32("-5"), 4294967291u);
    EXPECT_EQ(OSStrToUInt32(nullptr), 0u);
    const char* end = nullptr;
    EXPECT_EQ(OSStrToUInt32("7x", &end), 7u);
    EXPECT_STREQ(end, "x");
}

TEST(OSStrToDouble, ReadsTheNumberWithTheGivenPointOnly)
{
    // The point is a text, not a single character: the middle dot takes two bytes, so its case
    // consumes 4. Reading stops at the first byte that doesn't fit, so "1.5" with a comma as point
    // gives 1, "1e" leaves its "e" unread, and "0x10" gives the 0 before the "x". The word "inf"
    // is no number here.
    struct Case {
        const char* text;
        const char* point;
        double value;
        int consumed;
    };
    const Case cases[] = {
        {"1.5", ".", 1.5, 3},      {" -2.25kg", ".", -2.25, 6}, {".5", ".", 0.5, 2},     {"5.", ".", 5.0, 2},
        {"1,5", ",", 1.5, 3},      {"1.5", ",", 1.0, 1},         {"1e3", ".", 1000.0, 3}, {"1e", ".", 1.0, 1},
        {"2E-2x", ".", 0.02, 4},   {"inf", ".", 0.0, 0},         {"0x10", ".", 0.0, 1},   {".", ".", 0.0, 0},
        {"1\xC2\xB7" "5", "\xC2\xB7", 1.5, 4},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_DOUBLE_EQ(OSStrToDouble(c.text, &end, c.point), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    bool overflow = false;
    EXPECT_TRUE(std::isinf(OSStrToDouble("1e999", nullptr, ".", &overflow)));
    EXPECT_TRUE(overflow);
}

TEST(OSStrToDoubleEitherPoint, ReadsWithWhicheverPointReadsFurther)
{
    struct Case {
        const char* text;
        double value;
        int consumed;
    };
    // In "1.5,3" the full stop reads three characters and the comma one, so 1.5 wins; in "3,25\"
    // the comma reads further. If neither reads anything, the result is 0 and the end stays at the
    // start.
    const Case cases[] = {
        {"3,25\\", 3.25, 4}, {" -0.5", -0.5, 5}, {"2.500000\\", 2.5, 8}, {"1.5,3", 1.5, 3}, {"x", 0.0, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(OSStrToDoubleEitherPoint(c.text, ",", &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

TEST(BoundedNumberReaders, StopAtTheirLength)
{
    // The text goes on past the length; nothing there may be read.
    const char* text = " -1234e5,5";
    const char* end = nullptr;
    // Four characters are " -12", so the digits 3 and 4 that follow must not count.
    EXPECT_EQ(OSStrToInt32N(text, 4, &end), -12);
    EXPECT_EQ(end - text, 4);
    EXPECT_EQ(OSStrToUInt32N(text, 2, &end), 0u);
    EXPECT_EQ(end, text) << "a sign alone is no number";
    // Seven characters end just after the "e", so the end pointer steps back to before it, at 6.
    EXPECT_EQ(OSStrToDoubleEitherPointN(text, 7, ",", &end), -1234.0) << "an exponent without digits is not read";
    EXPECT_EQ(end - text, 6);
    bool overflow = false;
    EXPECT_EQ(OSStrToDoubleEitherPointN("1,5", 2, ",", &end, &overflow), 1.0);
    EXPECT_TRUE(std::isinf(OSStrToDoubleEitherPointN("1e999", 5, ",", &end, &overflow)));
    EXPECT_TRUE(overflow);
    // Only "1e99" lies within the length; the whole text would overflow. The flag is still true
    // from the call before, so this also shows it being cleared.
    EXPECT_EQ(OSStrToDoubleEitherPointN("1e99999", 4, ".", &end, &overflow), 1e99);
    EXPECT_FALSE(overflow);
}

TEST(OSFormatReal, WritesAsTheCRunTimeDoesInTheCLocale)
{
    EXPECT_STREQ(OSFormatReal(1234.5, 'f', 2), "1234.50");
    // A precision of -1 stands for the default of six.
    EXPECT_STREQ(OSFormatReal(3.0, 'f', -1), "3.000000");
    EXPECT_STREQ(OSFormatReal(0.0000005, 'g', -1), "5e-07");
    EXPECT_STREQ(OSFormatReal(1e10, 'g', -1), "1e+10");
    // With 'g' the precision counts significant digits, not decimals: three of them give 1.23.
    EXPECT_STREQ(OSFormatReal(1234.5, 'g', 3), "1.23e+03");
    EXPECT_STREQ(OSFormatReal(-0.125, 'e', 2), "-1.25e-01");
}

TEST(OSFormatRealRoundTrip, ReadsBackTheSameDouble)
{
    // Covers values with no exact binary form, both exponent signs, the smallest positive double
    // and zero.
    for (const double value : {0.1, 1.0 / 3.0, -1e-300, 123456789.123, 1e21, 5e-324, 0.0}) {
        const CGNString text = OSFormatRealRoundTrip(value);
        EXPECT_EQ(std::strchr(text, ','), nullptr);
        const char* end = nullptr;
        // Compared exactly, since a tolerance would hide a lost last digit; the next check makes
        // sure the whole text was read.
        EXPECT_EQ(OSStrToDouble(text, &end), value) << text.CStr();
        EXPECT_EQ(*end, '\0');
    }
    // The text is no longer than needed: 17 digits would also read back, but as
    // 0.10000000000000001.
    EXPECT_STREQ(OSFormatRealRoundTrip(0.1), "0.1");
}

}  // namespace gnnumber_test
