#include "platform/ncmn/mblike.h"

#include "platform/ncmn/mbstring.h"

namespace {

bool IsAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// Byte length of the character at p (0 at the end of the text).
int CharLen(const char* p)
{
    return IsAscii(*p) ? (*p != '\0') : mb_mblen(p, 6);
}

// Whether the element of the pattern at p (not '%') matches the character at text; *next
// then points past the element.
bool MatchElement(const char* text, const char* p, const char** next)
{
    if (*text == '\0' || *p == '\0')
        return false;
    if (*p == '_') {
        *next = p + 1;
        return true;
    }
    if (*p == '[')
        return mblikeclass(text, p, next);
    if (IsAscii(*p) || IsAscii(*text)) {
        // A one-byte character equals only itself.
        if (*p != *text)
            return false;
        *next = p + 1;
        return true;
    }
    if (mbcharcmp(p, text) != 0)
        return false;
    *next = p + CharLen(p);
    return true;
}

}  // namespace

bool mblikeclass(const char* text, const char* pattern, const char** end)
{
    if (pattern == nullptr || *pattern != '[')
        return false;
    const char* p = pattern + 1;
    const bool negated = *p == '^';
    if (negated)
        ++p;
    const char* const first = p;
    const char* previous = nullptr;
    bool matched = false;
    const bool hasChar = text != nullptr && *text != '\0';
    while (*p != '\0' && *p != ']') {
        if (*p == '-' && p != first && p[1] != ']' && p[1] != '\0') {
            // The range's upper bound is scanned again as a member of its own, which changes
            // nothing.
            if (hasChar && mbcharcmp(previous, text) <= 0 && mbcharcmp(text, p + 1) <= 0)
                matched = true;
        } else if (hasChar && mbcharcmp(p, text) == 0) {
            matched = true;
        }
        previous = p;
        p += CharLen(p);
    }
    if (*p != ']')
        return false;
    if (end != nullptr)
        *end = p + 1;
    return hasChar && matched != negated;
}

bool mblike(const char* text, const char* pattern)
{
    if (text == nullptr)
        text = "";
    if (pattern == nullptr || *pattern == '\0')
        return *text == '\0';

    const char* t = text;
    const char* p = pattern;
    // Where the last '%' resumes in the pattern, and the text position its run ends at now.
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*t != '\0') {
        if (*p == '%') {
            while (*p == '%')
                ++p;
            if (*p == '\0')
                return true;
            starPattern = p;
            starText = t;
            continue;
        }
        const char* next = nullptr;
        if (MatchElement(t, p, &next)) {
            p = next;
            t += CharLen(t);
        } else if (starPattern != nullptr) {
            // The last '%' takes one more character; what comes after it starts again there.
            starText += CharLen(starText);
            t = starText;
            p = starPattern;
        } else {
            return false;
        }
    }
    while (*p == '%')
        ++p;
    return *p == '\0';
}
