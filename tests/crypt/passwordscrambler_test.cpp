/*
 * Checks a reversible scrambling of passwords under a numeric key, and the two functions that turn
 * text into such numbers. Scrambling pads a text to 30 characters and works in place, so the
 * helpers copy into a zeroed buffer and return what it holds. Most tests scramble and unscramble
 * with the same key; one fixed pair pins the stored form.
 */
#include "crypt/passwordscrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace passwordscrambler_test {

// The text must be shorter than the 64-byte buffer, so that a terminator remains.
std::string Scrambled(uint32_t key, const std::string& text)
{
    char buffer[64] = {};
    memcpy(buffer, text.data(), text.size());
    ScramblePassword(key, buffer);
    return buffer;
}

std::string Unscrambled(uint32_t key, const std::string& text)
{
    char buffer[64] = {};
    memcpy(buffer, text.data(), text.size());
    UnscramblePassword(key, buffer);
    return buffer;
}

// Two ranges of 95 values each. The unsigned parameter matters, since a negative char would miss
// the upper range.
bool Printable(unsigned char c)
{
    return (c >= 32 && c <= 126) || (c >= 160 && c <= 254);
}

TEST(PasswordScrambler, EveryKeyRowRoundTripsPrintableTexts)
{
    // One pass over all 108,680 combinations of the four rows a key selects.
    for (uint32_t key = 0; key < 11u * 13 * 95 * 8; ++key) {
        std::string text;
        // Lengths run from 1 to 29, so there is always some padding to remove.
        const size_t length = 1 + key % 29;
        for (size_t i = 0; i < length; ++i) {
            const unsigned value = (key * 7 + i * 13) % 190;
            // Joins the two ranges: 94 becomes 126, 95 becomes 160 and 189 becomes 254.
            text += static_cast<char>(value < 95 ? 32 + value : 160 + value - 95);
        }
        const std::string scrambled = Scrambled(key, text);
        ASSERT_EQ(scrambled.size(), 30u) << "key " << key;
        for (unsigned char c : scrambled)
            ASSERT_TRUE(Printable(c)) << "key " << key;
        ASSERT_EQ(Unscrambled(key, scrambled), text) << "key " << key;
    }
}

TEST(PasswordScrambler, ReadsTheStoredScrambledForm)
{
    EXPECT_EQ(Scrambled(12345, "secret"), "ROmR3q,HJcFA4 yc4ipF{gppb{>-h%");
    EXPECT_EQ(Unscrambled(12345, "ROmR3q,HJcFA4 yc4ipF{gppb{>-h%"), "secret");
}

TEST(PasswordScrambler, KeysSelectRowsByTheirResidues)
{
    const std::string text = "Pa55 word";
    EXPECT_EQ(Scrambled(77, text), Scrambled(77 + 108680, text));
    EXPECT_EQ(Scrambled(77, text), Scrambled(77 + 3 * 108680, text));
    // Adding 11, 13, 95 or 8 keeps one residue and changes the other three; 78 changes all four.
    for (uint32_t other : {78u, 77u + 11, 77u + 13, 77u + 95, 77u + 8})
        EXPECT_NE(Scrambled(77, text), Scrambled(other, text)) << other;
}

TEST(PasswordScrambler, OtherBytesKeepTheirValueButMove)
{
    // The literal is split because a, b and c are hex digits and would otherwise extend the escape
    // before them.
    const std::string text = "\x01" "ab\x7f" "c\x9f\xff";
    const std::string scrambled = Scrambled(4242, text);
    for (char c : std::string("\x01\x7f\x9f\xff"))
        EXPECT_EQ(std::count(scrambled.begin(), scrambled.end(), c), 1);
    EXPECT_EQ(Unscrambled(4242, scrambled), text);
}

TEST(PasswordScrambler, ThirtyCharacterTextsEndingLikeThePaddingComeBackShorter)
{
    const std::string full = "abcdefghijklmnopqrstuvwxyz0123";
    EXPECT_EQ(Unscrambled(9, Scrambled(9, full)), full);

    // Exactly one last character per key, the pad row's first, makes a 30-character text read as padded.
    for (uint32_t key : {0u, 5u, 10u}) {
        std::string padStart;
        for (int c = 33; c <= 126; ++c) {
            // The filler switches to R when Q is tried, so the candidate stands only at the end.
            const std::string filler(29, c == 'Q' ? 'R' : 'Q');
            if (Unscrambled(key, Scrambled(key, filler + static_cast<char>(c))) == filler)
                padStart += static_cast<char>(c);
        }
        ASSERT_EQ(padStart.size(), 1u) << "key " << key;
        const std::string shorter = "x" + padStart + "y";
        EXPECT_EQ(Unscrambled(key, Scrambled(key, shorter)), shorter) << "padding begins after the text";
    }
}

TEST(PasswordScrambler, OverlongTextsAreCutAtACharacterBoundary)
{
    const std::string forty(40, 'k');
    EXPECT_EQ(Unscrambled(31, Scrambled(31, forty)), forty.substr(0, 30));
    // Keeping 30 bytes would split the two-byte character, so 29 remain.
    const std::string straddling = std::string(29, 'm') + "é" + "tail";  // é takes bytes 30 and 31
    EXPECT_EQ(Unscrambled(31, Scrambled(31, straddling)), std::string(29, 'm'));
}

TEST(PasswordScrambler, EmptyAndWrongLengthTexts)
{
    EXPECT_EQ(Scrambled(3, ""), "");
    EXPECT_EQ(Unscrambled(3, ""), "");
    // Texts that are not 30 characters long, here 29 and 31, come back unchanged.
    EXPECT_EQ(Unscrambled(3, "only twenty-nine characters.."), "only twenty-nine characters..");
    EXPECT_EQ(Unscrambled(3, std::string(31, 'w')), std::string(31, 'w'));
}

TEST(PasswordScrambler, KeysFromText)
{
    // The sum of the character codes, 97 + 98 + 99.
    EXPECT_EQ(PasswordKeyFromText("abc"), 294u);
    EXPECT_EQ(PasswordKeyFromText("\xff"), 0xFFFFFFFFu) << "bytes from 128 count negative";
    EXPECT_EQ(PasswordKeyFromText(""), 0u);
    EXPECT_EQ(PasswordKeyFromText(nullptr), 0u);

    // Null returns the starting value unscaled, unlike the empty text.
    EXPECT_EQ(ScaledKeyFromText(nullptr), 1021);
    EXPECT_EQ(ScaledKeyFromText(""), 2552);                          // 1021 x 2.5, truncated
    EXPECT_EQ(ScaledKeyFromText("a"), 2795);                         // (1021 + 97) x 2.5
    EXPECT_EQ(ScaledKeyFromText("\x80"), 2232);                      // (1021 - 128) x 2.5
    // (1021 - 20 x 128) x 2.5 is -3847.5; rounding down would give -3848.
    EXPECT_EQ(ScaledKeyFromText(std::string(20, '\x80').c_str()), -3847);  // toward zero
}

}  // namespace passwordscrambler_test
