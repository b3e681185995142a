/*
 * Copies, compares, case-maps, steps through and searches UTF-8 C texts. Decoding looks ahead no
 * further than the terminator, so a sequence cut off at the end of a text is not read past it.
 * Collation goes through one replaceable hook for the whole process.
 */
#include "platform/ncmn/mbstring.h"

#include <atomic>
#include <clocale>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/ncmn/utf8text.h"
#include "platform/utf8.h"

namespace {

// Reads the character at *p, moves *p past it and returns its code point.
char32_t TakeChar(const char*& p)
{
    const utf8::Decoded c = utf8::Decode(p, strnlen(p, 4));
    p += c.length;
    return c.code;
}

}  // namespace

char* mbstrncpy(char* target, const char* source, size_t n)
{
    if (target == nullptr)
        return target;
    const size_t length = ncmn::WholeCharPrefix(source, n);
    if (length > 0)
        std::memmove(target, source, length);
    // A text that fills all n bytes gets no terminator: with n 4, a length of 3 puts it at index 3
    // and a length of 4 leaves none.
    if (length < n)
        target[length] = '\0';
    return target;
}

namespace {
std::atomic<MbCollation> g_collation{nullptr};
}

int mbstrcoll(const char* a, const char* b)
{
    const MbCollation collation = g_collation.load(std::memory_order_relaxed);
    return collation != nullptr ? collation(a ? a : "", b ? b : "") : std::strcoll(a ? a : "", b ? b : "");
}

MbCollation mbsetcollation(MbCollation collation)
{
    // Returns the former hook so that a caller can restore it; null brings strcoll back.
    return g_collation.exchange(collation);
}

int mbstricmp(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    for (;;) {
        // Mapping up and then down makes characters that share an upper-case form equal, even
        // where their own lower-case forms differ.
        const char32_t left = ncmn::LowerCase(ncmn::UpperCase(TakeChar(a)));
        const char32_t right = ncmn::LowerCase(ncmn::UpperCase(TakeChar(b)));
        if (left != right)
            return left < right ? -1 : 1;
        if (left == 0)
            return 0;
    }
}

char* mbstrtoupper(char* text)
{
    if (text == nullptr)
        return text;
    char* p = text;
    std::string upper;
    while (*p != '\0') {
        const utf8::Decoded c = utf8::Decode(p, strnlen(p, 4));
        upper.clear();
        utf8::Append(upper, ncmn::UpperCase(c.code));
        // The text is changed in place, so a character whose upper-case form takes a different
        // number of bytes stays as it is.
        if (upper.size() == c.length)
            std::memcpy(p, upper.data(), c.length);
        p += c.length;
    }
    return text;
}

int mb_mblen(const char* p, int max)
{
    // A negative max would become a huge bound in the cast below.
    if (p == nullptr || max <= 0)
        return 0;
    return static_cast<int>(utf8::Length(p, strnlen(p, static_cast<size_t>(max))));
}

// Only the first character of each text counts, which lets mblikeclass pass pointers into the
// middle of a pattern.
int mbcharcmp(const char* a, const char* b)
{
    const char* left = a ? a : "";
    const char* right = b ? b : "";
    const char32_t x = TakeChar(left);
    const char32_t y = TakeChar(right);
    return x == y ? 0 : (x < y ? -1 : 1);
}

const char* mbnextchar(const char* p)
{
    if (p == nullptr)
        return p;
    return p + utf8::Length(p, strnlen(p, 4));
}

char* mbnextchar(char* p)
{
    return const_cast<char*>(mbnextchar(static_cast<const char*>(p)));
}

const char* mbstrstr(const char* text, const char* what)
{
    if (text == nullptr || what == nullptr)
        return nullptr;
    // A UTF-8 sequence never matches inside another, so a byte search finds
    // whole characters only.
    return std::strstr(text, what);
}

char* mbstrstr(char* text, const char* what)
{
    // The cast to const picks the other overload; without it this one would call itself without
    // end.
    return const_cast<char*>(mbstrstr(static_cast<const char*>(text), what));
}

namespace {

// Whether the user's locale (LC_CTYPE) is for one of the languages ("ja", "ja_JP.UTF-8" ...).
bool LocaleLanguageIs(std::initializer_list<const char*> languages)
{
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    if (!name)
        return false;
    for (const char* language : languages) {
        size_t n = std::strlen(language);
        // The language must end here: "ja" accepts "ja_JP" because name[2] is '_', but not a
        // longer word that starts with "ja".
        if (std::strncmp(name, language, n) == 0 && (name[n] == 0 || name[n] == '_' || name[n] == '.'))
            return true;
    }
    return false;
}

}  // namespace

int mbIsJapanese()
{
    return LocaleLanguageIs({"ja"}) ? 1 : 0;
}

int mbIsMultiByte()
{
    return LocaleLanguageIs({"ja", "zh", "ko"}) ? 1 : 0;
}
