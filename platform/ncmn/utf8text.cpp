#include "platform/ncmn/utf8text.h"

#include <cstdint>
#include <cstring>

#include <locale.h>
#include <wctype.h>

namespace ncmn {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The case tables of the UTF-8 C locale serve every thread; without it only
// ASCII letters change case.
locale_t CaseLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

size_t CharLength(const char* p, size_t available)
{
    if (available == 0 || p == nullptr || *p == '\0')
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const unsigned char lead = s[0];
    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;        // no overlong forms
        else if (lead == 0xED)
            high = 0x9F;       // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;       // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (length > available)
        return 1;
    if (s[1] < low || s[1] > high)
        return 1;
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(s[i]))
            return 1;
    }
    return length;
}

size_t BoundaryAtOrBelow(const char* text, size_t length, size_t n)
{
    if (n >= length)
        return length;
    // Runs of plain ASCII are whole characters byte by byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t position = 0;
    while (position < n && bytes[position] != 0 && bytes[position] < 0x80)
        ++position;
    while (position < n) {
        size_t step = CharLength(text + position, length - position);
        if (step == 0)
            step = 1;          // an embedded NUL is one character
        if (position + step > n)
            break;
        position += step;
    }
    return position;
}

size_t WholeCharPrefix(const char* text, size_t n)
{
    if (text == nullptr)
        return 0;
    // Look up to three bytes past n, so that a character that starts before
    // n and ends after it is seen whole and left out.
    const size_t lookAhead = n > SIZE_MAX - 3 ? SIZE_MAX : n + 3;
    return BoundaryAtOrBelow(text, strnlen(text, lookAhead), n);
}

char32_t DecodeChar(const char* p, size_t charLength)
{
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    switch (charLength) {
    case 2:
        return (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    case 3:
        return (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    case 4:
        return (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
               (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    default:
        return s[0] < 0x80 ? s[0] : kRawByteBase + s[0];
    }
}

void AppendChar(std::string& out, char32_t code)
{
    if (code >= kRawByteBase + 0x80 && code <= kRawByteBase + 0xFF) {
        out += static_cast<char>(code - kRawByteBase);
    } else if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

char32_t UpperCase(char32_t code)
{
    if (code < 0x80)
        return (code >= 'a' && code <= 'z') ? code - 32 : code;
    const locale_t locale = CaseLocale();
    return locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), locale)) : code;
}

char32_t LowerCase(char32_t code)
{
    if (code < 0x80)
        return (code >= 'A' && code <= 'Z') ? code + 32 : code;
    const locale_t locale = CaseLocale();
    return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(code), locale)) : code;
}

}  // namespace ncmn
