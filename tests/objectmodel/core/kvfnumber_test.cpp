/*
 * Tests the reader that turns a decimal text into an int32_t between two inclusive limits, and the
 * variant that stores a given fallback when the text is null or blank. Both answer whether they
 * stored a value, and a refusal leaves the caller's variable as it was.
 */
#include "objectmodel/core/kvfnumber.h"

#include <gtest/gtest.h>

namespace kvfnumber_test {

// Well-formed numbers in range are read; malformed ones and those outside the range are refused
// without wrapping or saturating.
TEST(KivReadBoundedIntTest, ReadsOnlyWellFormedNumbersInRange)
{
    struct Case {
        const char* text;
        bool read;
        int32_t value;
    };
    const Case cases[] = {
        {"2020", true, 2020},
        {"  65535 ", true, 65535},
        {"0", true, 0},
        {"65536", false, 0},
        {"-1", false, 0},
        {"12ab", false, 0},
        {"1 2", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"+5", false, 0},
        {"4294967297", false, 0},  // wraps to 1 in 32 bits
        {"99999999999999999999", false, 0},
        {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        // The start value -7 lies outside the limits and appears in no case, so a refused text
        // that still stored something would show.
        int32_t value = -7;
        EXPECT_EQ(KivReadBoundedInt(c.text, 0, kKivLargestTcpPort, &value), c.read);
        EXPECT_EQ(value, c.read ? c.value : -7) << "a refused number leaves the value alone";
    }
    // The full int32_t range is the hardest to check: 2147483648 is one more than INT32_MAX and
    // must be refused, not wrapped to INT32_MIN.
    int32_t value = 0;
    EXPECT_TRUE(KivReadBoundedInt("-2147483648", INT32_MIN, INT32_MAX, &value));
    EXPECT_EQ(value, INT32_MIN);
    EXPECT_FALSE(KivReadBoundedInt("2147483648", INT32_MIN, INT32_MAX, &value));
}

TEST(KivReadBoundedIntTest, AnEmptyTextIsTheValueForNotGiven)
{
    int32_t value = -1;
    EXPECT_TRUE(KivReadBoundedIntOr("  ", 0, 0, kKivLargestTcpPort, &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(KivReadBoundedIntOr(nullptr, 5, 0, kKivLargestTcpPort, &value));
    EXPECT_EQ(value, 5);
    // Only a blank text takes the fallback. 70000 is given but too large, so the 5 from the call
    // before stays.
    EXPECT_FALSE(KivReadBoundedIntOr("70000", 0, 0, kKivLargestTcpPort, &value));
    EXPECT_EQ(value, 5);
}

} // namespace kvfnumber_test
