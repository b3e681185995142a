/*
 * Checks the helpers that take definition text apart: lines made of an indented key and a value,
 * values continued over lines that repeat the key, texts preceded by their length, and encrypted
 * values. The helpers move a char cursor through a writable buffer, so most tests check both the
 * value and the place where the cursor ends. An encrypted value goes through several of these
 * steps: its lines are joined, its header of length, cut count and version is read, the rest is
 * decoded, and line breaks are restored last. Version 2 depends on a key setting that outlasts a
 * call, so a test that changes it has to put it back.
 */
#include "objectmodel/definitions/kvfdeftext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crypt/enciphertext.h"
#include "crypt/passwordscrambler.h"
#include "tests/support/encrypteddefvalue.h"
#include "tests/support/exactcopy.h"

namespace kvfdeftext_test {

// Both keys are padded on the left to 20 characters, the same width as "   name           : ", so
// values start in the same column on every line.
const char kActionKey[] = "      message-type: ";
const char kEncryptKey[] = " encrypt-set-field: ";

// The match is a plain prefix comparison that includes the leading spaces: five spaces instead of
// six make another key. A null line matches nothing, so the result of NextDefLine can be passed on
// without a test.
TEST(DefinitionText, KeysAreMatchedWithTheirIndentation)
{
    EXPECT_TRUE(DefLineStartsWith("      message-type: 2\n", kActionKey));
    EXPECT_FALSE(DefLineStartsWith("     message-type: 2\n", kActionKey));
    EXPECT_TRUE(DefLineStartsWith("end of it", "end"));
    EXPECT_FALSE(DefLineStartsWith(nullptr, "end"));
}

TEST(DefinitionText, LinesAndValues)
{
    char text[] = "   name           : Orders\nab\n   last           : tail";
    CGNString value;
    GetDefLineValue(text, value);
    EXPECT_STREQ(value, "Orders");

    // The next line is still found after the value was taken, so reading a value must not cut the
    // buffer at the line feed.
    char* second = NextDefLine(text);
    ASSERT_NE(second, nullptr);
    GetDefLineValue(second, value);
    EXPECT_STREQ(value, "") << "a line shorter than its key has no value";

    char* last = NextDefLine(second);
    GetDefLineValue(last, value);
    EXPECT_STREQ(value, "tail") << "the last line needs no line feed";
    EXPECT_EQ(NextDefLine(last), nullptr);

    char ended[] = "x\n";
    EXPECT_EQ(NextDefLine(ended), nullptr) << "nothing follows the final line feed";
}

// The result says whether lines were joined, not whether the value was set. With a key and a
// single line, value and cursor stay as they were. With a null key the rest of the text is put in
// the value, yet the result is still false and the cursor stays.
TEST(DefinitionText, ContinuedValues)
{
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        bool joined;
        std::string value;
        std::string rest;  // the text at the cursor afterwards
    };
    const std::string key = kActionKey;
    const std::vector<Case> cases = {
        {"one line", key + "abc\n   other          : x\n", kActionKey, false, "unchanged",
         key + "abc\n   other          : x\n"},
        {"three lines, then another key", key + "ab\n" + key + "c\\d\n" + key + "ef\n   other          : x\n",
         kActionKey, true, key + "abc\\def", "   other          : x\n"},
        {"last line without a line feed", key + "ab\n" + key + "cd", kActionKey, true, key + "abcd", ""},
        {"key indented differently", key + "ab\n     message-type: cd\n", kActionKey, false, "unchanged",
         key + "ab\n     message-type: cd\n"},
        {"null key", "rest\nof text", nullptr, false, "rest\nof text", "rest\nof text"},
    };
    for (const Case& c : cases) {
        std::string buffer = c.text;
        char* cursor = buffer.data();
        CGNString value("unchanged");
        EXPECT_EQ(ReadContinuedValue(&cursor, value, c.key), c.joined) << c.name;
        EXPECT_EQ(std::string(value.CStr()), c.value) << c.name;
        // A null cursor and one at the end of the text both count as an empty rest here.
        EXPECT_EQ(std::string(cursor ? cursor : ""), c.rest) << c.name;
    }
}

// The count, not the separator, ends the text: after "5\" the five characters "a\b\c" are taken
// and the backslash behind them is skipped. At the end of the buffer that last separator may be
// missing, as after "tail".
TEST(DefinitionText, CountedTexts)
{
    char text[] = "5\\a\\b\\c\\4\\tail";
    char* cursor = text;
    CGNString value;
    ASSERT_TRUE(ReadDefCountedText(&cursor, value));
    EXPECT_STREQ(value, "a\\b\\c") << "a counted text may hold the separator";
    EXPECT_STREQ(cursor, "4\\tail") << "the next field begins after the separator behind the text";

    ASSERT_TRUE(ReadDefCountedText(&cursor, value));
    EXPECT_STREQ(value, "tail");
    EXPECT_STREQ(cursor, "");

    // "9\short" promises nine characters and has five. On every refusal the cursor stays at the
    // start of the field.
    for (const char* bad : {"9\\short", "-1\\x", "3 no separator", ""}) {
        std::unique_ptr<char[]> copy = ExactCopy(bad);
        char* at = copy.get();
        CGNString untouched("kept");
        EXPECT_FALSE(ReadDefCountedText(&at, untouched)) << bad;
        EXPECT_EQ(at, copy.get()) << bad;
    }
}

TEST(DefinitionText, LineBreakBytes)
{
    // The literals are split because a hexadecimal escape takes every hex digit that follows:
    // "\x01b" would be the one character 0x1b.
    CGNString text("a\x01" "b\x04" "c");
    DecodeDefLineBreaks(text);
    EXPECT_STREQ(text, "a\nb\x04" "c");

    // In macro text 0x04 stands for a real 0x01. If 0x04 were turned into 0x01 before the line
    // breaks are decoded, it would end up as a line feed.
    CGNString macro("a\x01" "b\x04" "c");
    DecodeDefMacroText(macro);
    EXPECT_STREQ(macro, "a\nb\x01" "c");
}

// The count is in hex digits, so 6 digits write 3 bytes and a closing zero; the output needs half
// the count plus one.
TEST(DefinitionText, HexDecoding)
{
    char out[8];
    EXPECT_TRUE(HexDecodeText(6, "00ff7a", out));
    // The first decoded byte is zero, so the comparison gives the length instead of stopping
    // there.
    EXPECT_EQ(std::string(out, 3), std::string("\x00\xff\x7a", 3));
    EXPECT_EQ(out[3], '\0');

    memset(out, '#', sizeof out);
    EXPECT_TRUE(HexDecodeText(0, "", out));
    EXPECT_TRUE(HexDecodeText(4, nullptr, out));
    EXPECT_EQ(out[0], '#') << "nothing is written for an empty text or a null pointer";

    EXPECT_FALSE(HexDecodeText(4, "7A7a", out)) << "upper-case digits are not hexadecimal here";
    EXPECT_FALSE(HexDecodeText(4, "7g", out));
}

// The text is longer than 30 characters, so it takes more than one scrambled piece. Its 0x01 comes
// back as a line feed, which shows that line breaks are decoded after deciphering.
TEST(EncryptedDefValue, EveryVersionReadsBackOverContinuedLines)
{
    const uint32_t key = 1234567u;
    const std::string plain = "set \x01 field to a value that is longer than one piece of thirty";
    for (char version : {'0', '1', '2'}) {
        std::string text = ContinuedLines(kEncryptKey, EncryptedValue(version, key, plain)) +
                           "   other          : x\n";
        char* cursor = text.data();
        CGNString out;
        ASSERT_EQ(ReadEncryptedDefValue(&cursor, key, kEncryptKey, out), 0) << version;
        EXPECT_STREQ(out, "set \n field to a value that is longer than one piece of thirty") << version;
        EXPECT_STREQ(cursor, "   other          : x\n") << version;
    }
}

// A single line moves the cursor to the next line too, unlike ReadContinuedValue, which leaves it
// in place.
TEST(EncryptedDefValue, SingleLinesTextsWithoutKeyAndUtf8)
{
    const uint32_t key = 99u;
    std::string line = std::string(kEncryptKey) + EncryptedValue('1', key, "short") + "\nnext\n";
    char* cursor = line.data();
    CGNString out;
    ASSERT_EQ(ReadEncryptedDefValue(&cursor, key, kEncryptKey, out), 0);
    EXPECT_STREQ(out, "short");
    EXPECT_STREQ(cursor, "next\n");

    // Without a key the value starts at the cursor and its own length field ends it, so the text
    // behind it does no harm.
    std::string bare = EncryptedValue('2', key, "Größe ändern") + "trailing text";
    cursor = bare.data();
    ASSERT_EQ(ReadEncryptedDefValue(&cursor, key, nullptr, out), 0);
    EXPECT_STREQ(out, "Größe ändern");
}

// The key setting takes 20 characters and refuses 19. The value is made under the usual setting
// and then read under another, which must give an error but no result.
TEST(EncryptedDefValue, VersionTwoUsesTheKeySetting)
{
    const std::string value = EncryptedValue('2', 0, "secret");
    EXPECT_FALSE(SetEncryptedDefValueKey("nineteen characters"));
    ASSERT_TRUE(SetEncryptedDefValueKey("another twenty chars"));
    std::string text = value;
    char* result = nullptr;
    const int code = DecodeEncryptedDefValue(0, text.data(), &result);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, kDefValueMalformed) << "the deciphering error is passed on";
    EXPECT_EQ(result, nullptr);
    // The setting stays after the test ends, so the usual key is put back here; the same text must
    // then decipher.
    ASSERT_TRUE(SetEncryptedDefValueKey("KivDefinitionValue20"));
    ASSERT_EQ(DecodeEncryptedDefValue(0, text.data(), &result), 0);
    EXPECT_STREQ(result, "secret");
    free(result);
}

TEST(EncryptedDefValue, MalformedValuesAreRefusedWithoutReadingPastTheText)
{
    const uint32_t key = 7u;
    int pieces = 0;
    const std::string scrambled30 = ScrambledPieces(key, "abc", &pieces);
    struct Case {
        const char* name;
        std::string value;
        int code;
    };
    // The fields are length, cut count, version and data. The length minus the cut count gives the
    // cut position: 30 and 31 give -1, and 30 and -20 give 50, past the 30 characters present. For
    // versions 1 and 2 the length counts hex digits, so 30 bytes take 60. A code of -1 stands for
    // any error except kDefValueMalformed.
    const std::vector<Case> cases = {
        {"no separators", "30", kDefValueMalformed},
        {"two separators", "30\\26\\x0", kDefValueMalformed},
        {"version field of one character", "30\\26\\0\\" + scrambled30, kDefValueMalformed},
        {"length not a multiple of 30", "29\\25\\x1\\" + Hex(scrambled30).substr(0, 29), kDefValueMalformed},
        {"length beyond the text", "90\\26\\x0\\" + scrambled30, kDefValueMalformed},
        {"negative length", "-30\\26\\x0\\" + scrambled30, kDefValueMalformed},
        {"length overflowing 32 bits", "99999999999\\0\\x0\\" + scrambled30, kDefValueMalformed},
        {"cut count beyond the length", "30\\31\\x0\\" + scrambled30, kDefValueMalformed},
        {"cut position past the text", "30\\-20\\x0\\" + scrambled30, kDefValueMalformed},
        {"odd hexadecimal length", "61\\0\\x2\\" + Hex(scrambled30) + "a", kDefValueMalformed},
        {"not hexadecimal", "60\\26\\x1\\" + Hex(scrambled30).substr(0, 58) + "zz", kDefValueMalformed},
        {"enciphered text that does not decipher", "60\\0\\x2\\" + Hex(scrambled30), -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<char[]> text = ExactCopy(std::string(kEncryptKey) + c.value);
        char* cursor = text.get();
        CGNString out("kept");
        const int code = ReadEncryptedDefValue(&cursor, key, kEncryptKey, out);
        if (c.code < 0) {
            EXPECT_NE(code, 0) << c.name;
            EXPECT_NE(code, kDefValueMalformed) << c.name;
        } else {
            EXPECT_EQ(code, c.code) << c.name;
        }
        // A refused value must leave the caller's string as it was, and the decoder below must not
        // hand out a buffer.
        EXPECT_STREQ(out, "kept") << c.name;

        std::unique_ptr<char[]> bare = ExactCopy(c.value);
        char* result = nullptr;
        EXPECT_NE(DecodeEncryptedDefValue(key, bare.get(), &result), 0) << c.name;
        EXPECT_EQ(result, nullptr) << c.name;
    }
    CGNString out;
    EXPECT_EQ(ReadEncryptedDefValue(nullptr, key, kEncryptKey, out), kDefValueMalformed);
}

}  // namespace kvfdeftext_test
