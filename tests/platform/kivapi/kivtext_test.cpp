#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/osutil.h"

namespace kivtext_test {

struct CharLenCase
{
    const char* text;
    int length;
};

TEST(ClientApiCharLen, GivesTheByteLengthOfOneUtf8Character)
{
    const CharLenCase cases[] = {
        {"", 0},
        {"a\xC3\xA9", 1},
        {"\xC3\xA9x", 2},         // é
        {"\xE2\x82\xAC", 3},      // €
        {"\xF0\x9F\x98\x80", 4},  // U+1F600
        {"\x80x", 1},             // stray continuation byte
        {"\xC3", 1},              // sequence cut by the terminator
        {"\xE2\x82x", 1},         // sequence cut short
        {"\xC0\xAF", 1},          // overlong form
        {"\xED\xA0\x80", 1},      // surrogate
        {"\xF4\x90\x80\x80", 1},  // beyond U+10FFFF
    };
    for (const CharLenCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClientApiCharLen(c.text), c.length);
    }
    EXPECT_EQ(ClientApiCharLen(nullptr), 0);
}

TEST(ClientApiStrLen, CountsBytes)
{
    EXPECT_EQ(ClientApiStrLen("a\xC3\xA9\xE2\x82\xAC"), 6);
    EXPECT_EQ(ClientApiStrLen(""), 0);
    EXPECT_EQ(ClientApiStrLen(nullptr), 0);
}

// The size a caller gives the conversion's buffer: the length answered and one byte hold the
// whole converted text, also for bytes that start no valid sequence.
TEST(ClientApiTextConvert825, SizesTheBufferOfTheCodePageConversion)
{
    const char* const texts[] = {
        "", "Orders", "Bestellk\xC3\xB6pfe \xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "a\x80\x62", // a stray continuation byte
        "cut\xC3",    // a sequence cut by the terminator
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const int size = ClientApiTextConvert825(text);
        EXPECT_EQ(size, static_cast<int>(std::strlen(text)));
        std::vector<char> converted(static_cast<std::size_t>(size) + 1, 'x');
        EXPECT_EQ(WindowsCodingToUnixCodingExt(text, converted.data(), size + 1), size);
        EXPECT_STREQ(converted.data(), text);
    }
    EXPECT_EQ(ClientApiTextConvert825(nullptr), 0);
}

TEST(ClientApiStrChr, FindsTheFirstWholeCharacter)
{
    const char* text = "12\\ab\\\n";
    EXPECT_EQ(ClientApiStrChr(text, '\\'), text + 2);
    EXPECT_EQ(ClientApiStrChr(text, '\n'), text + 6);
    EXPECT_EQ(ClientApiStrChr(text, '\0'), text + 7);
    EXPECT_EQ(ClientApiStrChr(text, 'z'), nullptr);
    EXPECT_EQ(ClientApiStrChr(static_cast<const char*>(nullptr), '\\'), nullptr);

    // U+00E9 is C3 A9; U+00C3 is C3 83 and must not match the lead byte of é.
    const char* accented = "x\xC3\xA9y\xC3\x83";
    EXPECT_EQ(ClientApiStrChr(accented, 0xE9), accented + 1);
    EXPECT_EQ(ClientApiStrChr(accented, 0xC3), accented + 4);
    EXPECT_EQ(ClientApiStrChr("\xC3\xA9", 0xC3), nullptr);
    EXPECT_EQ(ClientApiStrChr(accented, -1), nullptr);

    char writable[] = "key\\value";
    char* found = ClientApiStrChr(writable, '\\');
    ASSERT_EQ(found, writable + 3);
    *found = '\0';
    EXPECT_STREQ(writable, "key");
}

TEST(ClientApiGetTextForErrorMessage, GivesANewTextForTheCallerToFree)
{
    const std::size_t before = KivApiOutstandingBlocks();
    char* first = ClientApiGetTextForErrorMessage(8933);
    char* second = ClientApiGetTextForErrorMessage(8933);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(std::strstr(first, "8933"), nullptr);
    EXPECT_STREQ(first, second);
    std::free(first);
    std::free(second);
    EXPECT_EQ(KivApiOutstandingBlocks(), before);

    // A number of the message table gives the table's text.
    char* known = ClientApiGetTextForErrorMessage(KIV_MSG_NO_SUCH_FORM);
    ASSERT_NE(known, nullptr);
    EXPECT_STREQ(known, GNFindMessage(KIV_MSG_NO_SUCH_FORM)->text);
    std::free(known);
}

}  // namespace kivtext_test
