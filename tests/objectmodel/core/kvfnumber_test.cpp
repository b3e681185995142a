#include "objectmodel/core/kvfnumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

TEST(NumberTextTest, UnsignedNumbersHaveThirtyTwoBitResults)
{
    struct Case
    {
        const char* text;
        uint32_t value;
    };
    const Case cases[] = {
        {"40\\", 40},           {"  7x", 7},
        {"4294967295", UINT32_MAX}, {"4294967296", UINT32_MAX}, {"99999999999999999999", UINT32_MAX},
        {"-1", UINT32_MAX},     {"-5", 4294967291u},
        {"", 0},                {"abc", 0},
        {"+12", 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KivTextToUInt32(c.text), c.value) << c.text;
    }
    EXPECT_EQ(KivTextToUInt32(nullptr), 0u);
}

TEST(NumberTextTest, RealsRoundTripWhateverTheLocale)
{
    // A locale with a comma decimal symbol changes nothing, where the machine has one.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const double value : {0.1, 1e-7, -2.5e300, 123456.789012345678, 5e-324}) {
        char text[64];
        KivRealToText(value, text, sizeof text);
        EXPECT_EQ(KivTextToReal(text), value) << text;
    }
    EXPECT_EQ(KivTextToReal("3,25\\"), 3.25);
    EXPECT_EQ(KivTextToReal(" -0.5"), -0.5);
    EXPECT_EQ(KivTextToReal("x"), 0.0);
    if (comma) {
        std::setlocale(LC_NUMERIC, "C");
    }
}

} // namespace
