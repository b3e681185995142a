/*
 * Runs one table of texts through the keyword token parser, checking both the returned flag and
 * the code it writes, including what stays in the code after a refusal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "objectmodel/values/kvfkeyword.h"

namespace kvfkeyword_test {

TEST(ParseKeywordToken, RecognisesKeywordReferences)
{
    const std::string longRun = "$-" + std::string(300, '9') + "$";
    struct Case {
        std::string text;
        bool recognised;
        int32_t code;  // 1234: left as it was
    };
    // A refused number may still be written: 47 is stored, and 300 nines stop at INT32_MAX instead
    // of overflowing. Malformed texts, and negatives below -2, leave 1234.
    const Case cases[] = {
        {"$-46$", true, 46},
        {"$-0$", true, 0},
        {"$-007$", true, 7},
        {"$-47$", false, 47},
        {"$--1$", true, -1},
        {"$--2$", true, -2},
        {"$--3$", false, 1234},
        {"$--12$", false, 1234},
        {"$-$", false, 1234},
        {"$-4a$", false, 1234},
        {"$5$", false, 1234},
        {"$$", false, 1234},
        {"$", false, 1234},
        {"-5", false, 1234},
        {"$-5", false, 1234},
        {" $-5$", false, 1234},
        {longRun, false, INT32_MAX},
    };
    for (const Case& c : cases) {
        int32_t code = 1234;
        EXPECT_EQ(ParseKeywordToken(CGNString(c.text.c_str()), code), c.recognised) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
}

} // namespace kvfkeyword_test
