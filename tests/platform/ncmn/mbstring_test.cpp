#include <clocale>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/ncmn/mbstring.h"

namespace mbstring_test {

TEST(MbString, CharacterLengthsAndSteps)
{
    struct Case {
        const char* text;
        int length;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 1},
        {"\xC3\xA9x", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xC3", 1},              // a sequence the text does not complete
        {"\xE2\x82" "a", 1},
        {"\x80", 1},              // a stray continuation byte
        {"\xC0\x80", 1},          // an overlong form
        {"\xED\xA0\x80", 1},      // a surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mb_mblen(c.text, 6), c.length) << "at " << (&c - cases);
        EXPECT_EQ(mbnextchar(c.text), c.text + c.length) << "at " << (&c - cases);
    }
    EXPECT_EQ(mb_mblen("\xE2\x82\xAC", 2), 1);  // max cuts the sequence short
    EXPECT_EQ(mb_mblen(nullptr, 6), 0);
}

TEST(MbString, CharacterComparison)
{
    EXPECT_EQ(mbcharcmp("\xC3\xA9" "a", "\xC3\xA9" "b"), 0);  // only the first character
    EXPECT_LT(mbcharcmp("a", "\xC3\xA9"), 0);
    EXPECT_GT(mbcharcmp("\xE2\x82\xAC", "\xC3\xA9"), 0);
    EXPECT_NE(mbcharcmp("\xE9", "\xC3\xA9"), 0);  // a raw byte is not the character it resembles
}

TEST(MbString, CaseInsensitiveCompareAndUpperCase)
{
    EXPECT_EQ(mbstricmp("Abc\xC3\xA9", "aBC\xC3\x89"), 0);
    EXPECT_LT(mbstricmp("abc", "ABD"), 0);
    EXPECT_GT(mbstricmp("abcd", "ABC"), 0);
    EXPECT_EQ(mbstricmp(nullptr, ""), 0);

    char text[] = "abc \xC3\xA9\xD0\xB4 \xC9\x90";  // e acute, de, turned a (its capital needs 3 bytes)
    mbstrtoupper(text);
    EXPECT_STREQ(text, "ABC \xC3\x89\xD0\x94 \xC9\x90");
}

TEST(MbString, CollationAndSearch)
{
    // In the C locale collation is byte order, which is code point order.
    const char* previous = std::setlocale(LC_COLLATE, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_COLLATE, "C");
    EXPECT_LT(mbstrcoll("abc", "abd"), 0);
    EXPECT_EQ(mbstrcoll("abc", "abc"), 0);
    EXPECT_GT(mbstrcoll("\xC3\xA9", "z"), 0);
    EXPECT_EQ(mbstrcoll(nullptr, ""), 0);
    std::setlocale(LC_COLLATE, saved.c_str());

    const char text[] = "na\xC3\xAFve Windows";
    EXPECT_EQ(mbstrstr(text, "Windows"), text + 7);
    EXPECT_EQ(mbstrstr(text, "\xC3\xAF"), text + 2);
    EXPECT_EQ(mbstrstr(text, "Linux"), nullptr);
    EXPECT_EQ(mbstrstr(static_cast<const char*>(nullptr), "x"), nullptr);
}

TEST(MbIsJapanese, FollowsTheCharacterTypeLocale)
{
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(mbIsJapanese(), 0);
    EXPECT_EQ(mbIsMultiByte(), 0);
    if (std::setlocale(LC_CTYPE, "ja_JP.UTF-8")) {
        EXPECT_EQ(mbIsJapanese(), 1);
        EXPECT_EQ(mbIsMultiByte(), 1);
    }
    if (std::setlocale(LC_CTYPE, "ko_KR.UTF-8")) {
        EXPECT_EQ(mbIsJapanese(), 0);
        EXPECT_EQ(mbIsMultiByte(), 1);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace mbstring_test
