// Every routine that cuts or copies part of a text keeps whole characters.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ncmn/ncmn.h"

namespace utf8_boundaries_test {

// "a", e acute (2 bytes), euro sign (3 bytes), a face emoji (4 bytes).
const char kText[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
const std::vector<size_t> kBoundaries = {0, 1, 3, 6, 10};

size_t BoundaryAtOrBelow(size_t n)
{
    size_t best = 0;
    for (size_t b : kBoundaries) {
        if (b <= n)
            best = b;
    }
    return best;
}

struct Routine {
    const char* name;
    // The text that the routine keeps when it may take at most n bytes.
    std::function<std::string(int n)> keep;
};

const std::vector<Routine> kRoutines = {
    {"mbstrncpy",
     [](int n) {
         char buffer[32];
         std::memset(buffer, 0, sizeof buffer);
         mbstrncpy(buffer, kText, static_cast<size_t>(n));
         return std::string(buffer);
     }},
    {"OSFindPlatformStringLength",
     [](int n) { return std::string(kText, static_cast<size_t>(OSFindPlatformStringLength(kText, n))); }},
    {"WindowsCodingToUnixCodingExt",
     [](int n) {
         char buffer[32];
         WindowsCodingToUnixCodingExt(kText, buffer, n + 1);
         return std::string(buffer);
     }},
    {"UnixCodingToWindowsCodingExt",
     [](int n) {
         char buffer[32];
         UnixCodingToWindowsCodingExt(kText, buffer, n + 1);
         return std::string(buffer);
     }},
    {"CGNString(text, n)", [](int n) { return n == 0 ? std::string() : std::string(CGNString(kText, n).CStr()); }},
    {"CGNString::CopyNBytes",
     [](int n) {
         CGNString s("old");
         s.CopyNBytes(kText, n);
         return std::string(s.CStr());
     }},
    {"CGNString::GetString",
     [](int n) {
         char buffer[32];
         CGNString(kText).GetString(buffer, n + 1);
         return std::string(buffer);
     }},
    {"CGNString::LeftStringInBytes",
     [](int n) {
         CGNString s(kText);
         s.LeftStringInBytes(n);
         return std::string(s.CStr());
     }},
};

TEST(Utf8Boundaries, NoRoutineSplitsACharacter)
{
    for (const Routine& routine : kRoutines) {
        for (int n = 0; n <= 12; ++n) {
            const std::string expected(kText, BoundaryAtOrBelow(static_cast<size_t>(n)));
            EXPECT_EQ(routine.keep(n), expected) << routine.name << " with n = " << n;
        }
    }
}

TEST(Utf8Boundaries, MbstrncpyStaysWithinNBytesAndTerminatesShortCopies)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    mbstrncpy(buffer, kText, 5);  // "a", e acute; the euro sign would need byte 6
    EXPECT_EQ(std::string(buffer, 5), std::string("a\xC3\xA9\0x", 5));

    // A copy of exactly n bytes writes no terminator past them.
    std::memset(buffer, 'x', sizeof buffer);
    mbstrncpy(buffer, "abcdef", 3);
    EXPECT_EQ(std::string(buffer, 4), "abcx");

    // A source that ends early stops at its end.
    std::memset(buffer, 'x', sizeof buffer);
    mbstrncpy(buffer, "ab", 4);
    EXPECT_EQ(std::string(buffer, 4), std::string("ab\0x", 4));
}

TEST(Utf8Boundaries, LengthsNeverPassTheEndOfTheText)
{
    EXPECT_EQ(OSFindPlatformStringLength("abc", 100), 3);
    EXPECT_EQ(OSFindPlatformStringLength("abc", -1), 0);
    EXPECT_EQ(OSFindPlatformStringLength(nullptr, 5), 0);
    // A lead byte whose sequence the text does not complete is one byte.
    EXPECT_EQ(OSFindPlatformStringLength("ab\xE2\x82", 10), 4);
}

TEST(Utf8Boundaries, CodePageConversionIsTheIdentityAndWorksInPlace)
{
    char buffer[32];
    std::strcpy(buffer, kText);
    EXPECT_EQ(WindowsCodingToUnixCodingExt(buffer, buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, kText);
    EXPECT_EQ(UnixCodingToWindowsCodingExt(kText, buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, kText);
    EXPECT_EQ(WindowsCodingToUnixCodingExt(kText, buffer, 0), -1);
    EXPECT_EQ(WindowsCodingToUnixCodingExt(nullptr, buffer, 4), -1);
}

}  // namespace utf8_boundaries_test
