#include "platform/ncmn/utf8text.h"

#include <cstdint>
#include <cstring>

#include "platform/utf8.h"

#include <locale.h>
#include <wctype.h>

namespace ncmn {

namespace {

// The case tables of the UTF-8 C locale serve every thread; without it only
// ASCII letters change case.
locale_t CaseLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

size_t WholeCharPrefix(const char* text, size_t n)
{
    if (text == nullptr)
        return 0;
    // Look up to three bytes past n, so that a character that starts before
    // n and ends after it is seen whole and left out.
    const size_t lookAhead = n > SIZE_MAX - 3 ? SIZE_MAX : n + 3;
    return utf8::BoundaryAtOrBelow(text, strnlen(text, lookAhead), n);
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
