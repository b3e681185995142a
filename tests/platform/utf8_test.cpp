/*
 * Checks that the UTF-8 functions split a text into characters in the same way, whichever function
 * does the reading. A shared table pairs byte strings with the lengths of their characters; one
 * test walks it forward, backward and by position, another decodes it and encodes it back. A byte
 * that belongs to no valid character counts as a character of length 1 and decodes to a raw code,
 * which lets a broken text survive the round trip. The last test pins single codes, among them
 * some that have no encoding.
 */
#include "platform/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace utf8_test {

struct Sequence
{
    const char* name;
    std::string bytes;
    // They add up to the size of bytes: the first test builds the expected start positions from
    // their running sum.
    std::vector<std::size_t> lengths; // the characters, in order
};

// Valid characters at the edges of each length, and the invalid sequences each rule refuses;
// every refused byte is a character of its own.
const std::vector<Sequence>& Sequences()
{
    // The first entry passes its size because a plain literal would stop at the NUL. In the entry
    // cut by ASCII the literal is split, since A is a hex digit and would be read as part of the
    // escape.
    static const std::vector<Sequence> table = {
        {"ASCII and NUL", std::string("a\0b", 3), {1, 1, 1}},
        {"two bytes", "\xC2\x80\xDF\xBF", {2, 2}},
        {"three bytes", "\xE0\xA0\x80\xEF\xBF\xBF", {3, 3}},
        {"four bytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {4, 4}},
        {"lone continuation", "\x80\xBF", {1, 1}},
        {"overlong two bytes", "\xC0\x80\xC1\xBF", {1, 1, 1, 1}},
        {"overlong three bytes", "\xE0\x9F\xBF", {1, 1, 1}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {1, 1, 1, 1}},
        {"surrogate", "\xED\xA0\x80", {1, 1, 1}},
        {"last before surrogates", "\xED\x9F\xBF", {3}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {1, 1, 1, 1}},
        {"lead beyond F4", "\xF5\x80\x80\x80", {1, 1, 1, 1}},
        {"bytes never used", "\xFE\xFF", {1, 1}},
        {"cut at the end", "\xE2\x82", {1, 1}},
        {"cut four bytes", "\xF0\x9F\x98", {1, 1, 1}},
        {"cut by ASCII", "\xE2\x82" "A", {1, 1, 1}},
        {"extra continuations", "\xC3\xA9\xA9\xE2\x82\xAC\x80\x80\x80\x80", {2, 1, 3, 1, 1, 1, 1}},
        {"bad lead before a character", "\xF0\xE2\x82\xAC", {1, 3}},
    };
    return table;
}

TEST(Utf8, CharactersReadTheSameForwardBackwardAndAtAnyPosition)
{
    for (const Sequence& s : Sequences()) {
        SCOPED_TRACE(s.name);
        const char* text = s.bytes.data();
        const std::size_t size = s.bytes.size();
        std::vector<std::size_t> starts;
        for (std::size_t pos = 0, i = 0; i < s.lengths.size(); pos += s.lengths[i++]) {
            starts.push_back(pos);
        }

        std::vector<std::size_t> forward;
        for (std::size_t pos = 0; pos < size; pos = utf8::Next(text, size, pos)) {
            forward.push_back(pos);
        }
        EXPECT_EQ(forward, starts);

        std::vector<std::size_t> backward;
        for (std::size_t pos = size; pos > 0;) {
            pos = utf8::Previous(text, size, pos);
            backward.insert(backward.begin(), pos);
        }
        EXPECT_EQ(backward, starts);

        EXPECT_EQ(utf8::Count(text, size), s.lengths.size());
        // The end of the text is included, being a boundary too. In C3 A9 A9 E2 82 AC, position 4
        // lies inside the character that starts at 3, so it is no boundary and rounds down to 3.
        for (std::size_t pos = 0; pos <= size; ++pos) {
            std::size_t start = 0;
            for (std::size_t candidate : starts) {
                if (candidate <= pos) {
                    start = candidate;
                }
            }
            const bool boundary = pos == size || start == pos;
            EXPECT_EQ(utf8::IsBoundary(text, size, pos), boundary) << "at " << pos;
            EXPECT_EQ(utf8::BoundaryAtOrBelow(text, size, pos), boundary ? pos : start) << "at " << pos;
        }
    }
}

TEST(Utf8, DecodingAndEncodingGiveBackEveryText)
{
    for (const Sequence& s : Sequences()) {
        SCOPED_TRACE(s.name);
        std::string again;
        for (std::size_t pos = 0; pos < s.bytes.size();) {
            const utf8::Decoded c = utf8::Decode(s.bytes.data() + pos, s.bytes.size() - pos);
            // A length of 0 would keep pos where it is and loop for ever, so the test stops here
            // instead.
            ASSERT_GT(c.length, 0u);
            // A refused byte decodes to its raw code; a character to its own.
            EXPECT_EQ(c.length == 1 && static_cast<unsigned char>(s.bytes[pos]) >= 0x80,
                      c.code >= utf8::kRawByteBase + 0x80 && c.code <= utf8::kRawByteBase + 0xFF);
            utf8::Append(again, c.code);
            pos += c.length;
        }
        EXPECT_EQ(again, s.bytes);
    }
}

TEST(Utf8, CodesDecodeAndEncodeExactly)
{
    const std::vector<std::pair<char32_t, std::string>> codes = {
        {U'A', "A"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [code, bytes] : codes) {
        std::string encoded;
        utf8::Append(encoded, code);
        EXPECT_EQ(encoded, bytes);
        const utf8::Decoded c = utf8::Decode(bytes.data(), bytes.size());
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.length, bytes.size());
    }
    // Codes without a character encode as nothing; Append writes only raw codes back as bytes.
    char out[4] = {};
    // 0xDC80 stands for the raw byte 80, which Append writes back; 0xDC41 lies in the same
    // surrogate range but below the raw codes, so it gives nothing. 0x110000 is the first number
    // past the last code.
    for (char32_t code : {char32_t(0xD800), char32_t(0xDC41), char32_t(0xDC80), char32_t(0xDFFF), char32_t(0x110000)}) {
        EXPECT_EQ(utf8::Encode(code, out), 0u) << std::hex << static_cast<uint32_t>(code);
        std::string appended;
        utf8::Append(appended, code);
        EXPECT_EQ(appended, code == 0xDC80 ? "\x80" : "") << std::hex << static_cast<uint32_t>(code);
    }
    // Nothing to decode has length 0, so a loop that advances by the length must test for the end
    // first.
    EXPECT_EQ(utf8::Decode("", 0).length, 0u);
    EXPECT_EQ(utf8::Length("\xC3\xA9", 1), 1u);
}

}  // namespace utf8_test
