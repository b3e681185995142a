// Code-page conversions between UTF-8 and UTF-16, and counted BSTR texts.
#include "platform/win32/winnls.h"

#include <gtest/gtest.h>

#include <string>

namespace winnls_test {

// Each conversion takes two calls: one with no buffer, which returns the size needed, and one that
// must fill exactly that many units. Passing the length instead of -1 keeps a NUL out of the
// result. A size of 0 gives an empty string.
std::u16string ToWide(const std::string& text, DWORD flags = 0) {
    int size = MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(size), u'\0');
    if (size) {
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), wide.data(), size), size);
    }
    return wide;
}

std::string ToNarrow(const std::u16string& text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

TEST(CodePages, ConvertBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"plain", u"plain"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWide(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(ToNarrow(c.utf16), c.utf8) << c.utf8;
    }
}

// Without a flag, bad input turns into U+FFFD and the conversion goes on; MB_ERR_INVALID_CHARS
// makes it return 0 instead.
TEST(CodePages, InvalidInputIsReplacedOrRefused) {
    EXPECT_EQ(ToWide("a\xC3"), u"a\uFFFD") << "a cut sequence";
    // 0xC0 can't start a sequence and 0xAF can't stand alone, so each byte gets its own
    // replacement.
    EXPECT_EQ(ToWide("\xC0\xAF"), u"\uFFFD\uFFFD") << "an overlong form";
    EXPECT_EQ(ToWide("\xED\xA0\x80").size(), 3u) << "an encoded surrogate";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(ToNarrow(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx") << "a lone surrogate";
}

TEST(CodePages, LengthsBuffersAndErrors) {
    // A length of -1 means text up to its NUL, and the NUL is counted: 2 + 1 = 3.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, nullptr, 0), 3) << "with the NUL";
    WCHAR small[2];
    // With its NUL the text needs 4 units and the buffer has 2, so the result is 0, not a partial
    // count.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    char narrow[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, narrow, sizeof narrow, nullptr, nullptr), 3);
    EXPECT_STREQ(narrow, "\xC3\xA9");
    BOOL used = FALSE;
    // UTF-8 output refuses a default character and a used flag, even for text and a buffer that
    // would otherwise do.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, "?", &used), 0);
}

TEST(Bstr, CountedCopies) {
    BSTR text = SysAllocString(u"value");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 5u);
    EXPECT_EQ(std::u16string(text), u"value");
    // The copy ends in a NUL of its own, since the comparison below reads up to one.
    BSTR part = SysAllocStringLen(u"value", 2);
    EXPECT_EQ(std::u16string(part), u"va");
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(text);
    SysFreeString(part);
    SysFreeString(nullptr);
}

}  // namespace winnls_test
