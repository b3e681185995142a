/*
 * Implements a string that keeps its text, expected to be UTF-8, in one std::string, m_text.
 * Lengths, limits and positions count bytes, except in GetNumChars, and cuts to a byte limit are
 * moved back to a character boundary. Several methods build their result in a separate string
 * before they store it, so that an argument may point into the text being replaced. Case mapping,
 * comparison without case and collation are left to helper functions.
 */
#include "platform/ncmn/gnstring.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <openssl/crypto.h>

#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/utf8text.h"
#include "platform/utf8.h"

namespace {

// The white space that the trims remove: " \t\r\n\v\f". A test per byte, which is much cheaper
// than a search of the set for each byte of a long padded column.
bool IsTrimmedSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Tries a 256-byte buffer on the stack first. vsnprintf returns the full length even when it had
// to cut, so a text of 256 bytes or more is formatted a second time at its exact size. The first
// pass uses up args, hence the copy for the second. A null format or a formatting error appends
// nothing.
void AppendFormatted(std::string& out, const char* format, va_list args)
{
    if (format == nullptr)
        return;
    va_list again;
    va_copy(again, args);
    char small[256];
    const int needed = vsnprintf(small, sizeof small, format, args);
    if (needed < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(needed) < sizeof small) {
        out.append(small, static_cast<size_t>(needed));
    } else {
        const size_t start = out.size();
        // One byte more for the terminator that vsnprintf writes; the next resize takes it off
        // again.
        out.resize(start + static_cast<size_t>(needed) + 1);
        vsnprintf(out.data() + start, static_cast<size_t>(needed) + 1, format, again);
        out.resize(start + static_cast<size_t>(needed));
    }
    va_end(again);
}

template <typename Map>
std::string MapCase(const std::string& text, Map map)
{
    std::string out;
    out.reserve(text.size());
    size_t position = 0;
    while (position < text.size()) {
        const utf8::Decoded c = utf8::Decode(text.data() + position, text.size() - position);
        utf8::Append(out, map(c.code));
        position += c.length;
    }
    return out;
}

}  // namespace

CGNString::CGNString() = default;

// A maxBytes of 0 or less means no limit, unlike CopyNBytes, where such a count gives an empty
// string.
CGNString::CGNString(const char* text, int maxBytes)
{
    if (text == nullptr)
        return;
    if (maxBytes > 0)
        m_text.assign(text, ncmn::WholeCharPrefix(text, static_cast<size_t>(maxBytes)));
    else
        m_text = text;
}

CGNString::CGNString(std::string&& text)
    : m_text(std::move(text))
{
}

CGNString::CGNString(const CGNString& other) = default;
CGNString::CGNString(CGNString&& other) noexcept = default;
CGNString::~CGNString() = default;
CGNString& CGNString::operator=(const CGNString& other) = default;
CGNString& CGNString::operator=(CGNString&& other) noexcept = default;

CGNString& CGNString::operator=(const char* text)
{
    // text may point into this string's own view.
    m_text = std::string(text ? text : "");
    return *this;
}

CGNString& CGNString::operator+=(const CGNString& other)
{
    m_text += other.m_text;
    return *this;
}

CGNString& CGNString::operator+=(const char* text)
{
    if (text != nullptr)
        m_text += std::string(text);
    return *this;
}

CGNString& CGNString::operator+=(char character)
{
    m_text += character;
    return *this;
}

bool CGNString::operator==(const CGNString& other) const { return m_text == other.m_text; }

// Null compares equal to an empty string.
bool CGNString::operator==(const char* text) const { return m_text == (text ? text : ""); }

int CGNString::GetLength() const { return static_cast<int>(m_text.size()); }

int CGNString::GetNumChars() const
{
    return static_cast<int>(utf8::Count(m_text));
}

void CGNString::Empty() { m_text.clear(); }

void CGNString::Wipe()
{
    // The whole block, also what a shorter text left past its end.
    m_text.resize(m_text.capacity());
    // Calling clear alone would leave the bytes in memory, and a compiler may drop a memset whose
    // result is never read; OPENSSL_cleanse is made to survive that.
    OPENSSL_cleanse(m_text.data(), m_text.size());
    m_text.clear();
}

// Formats into a separate string, so that an argument may be this string's own text. A null format
// or an error leaves the string empty, where AppendFormat leaves it unchanged.
int CGNString::sprintf(const char* format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    AppendFormatted(out, format, args);
    va_end(args);
    m_text = std::move(out);
    return GetLength();
}

int CGNString::AppendFormat(const char* format, ...)
{
    // Formatted apart, so that an argument may be this string's own text, and appended: the
    // cost is that of the appended text, not of the whole string.
    std::string piece;
    va_list args;
    va_start(args, format);
    AppendFormatted(piece, format, args);
    va_end(args);
    m_text += piece;
    return GetLength();
}

void CGNString::CopyNBytes(const char* source, int n)
{
    if (source == nullptr || n <= 0) {
        m_text.clear();
        return;
    }
    m_text = std::string(source, ncmn::WholeCharPrefix(source, static_cast<size_t>(n)));
}

void CGNString::AppendUntil(const char* text, char stop)
{
    if (text == nullptr)
        return;
    const char* end = std::strchr(text, stop);
    m_text += end ? std::string(text, static_cast<size_t>(end - text)) : std::string(text);
}

// The size includes the terminator, so at most size - 1 bytes of text are copied. For "aé", which
// is three bytes, a buffer of three receives just "a". The result is true for a shortened text
// too.
bool CGNString::GetString(char* buffer, int size) const
{
    if (buffer == nullptr || size < 1)
        return false;
    const size_t length = utf8::BoundaryAtOrBelow(m_text.data(), m_text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, m_text.data(), length);
    buffer[length] = '\0';
    return true;
}

void CGNString::LeftStringInBytes(int n)
{
    m_text.resize(utf8::BoundaryAtOrBelow(m_text.data(), m_text.size(), n > 0 ? static_cast<size_t>(n) : 0));
}

// Both start and the result are byte offsets. A start equal to the length is allowed, but only an
// empty what is found there; -1 stands for not found and for unusable arguments.
int CGNString::Find(const char* what, int start) const
{
    if (what == nullptr || start < 0 || static_cast<size_t>(start) > m_text.size())
        return -1;
    const size_t found = m_text.find(what, static_cast<size_t>(start));
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

int CGNString::Find(char character, int start) const
{
    if (start < 0 || static_cast<size_t>(start) > m_text.size())
        return -1;
    const size_t found = m_text.find(character, static_cast<size_t>(start));
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

// For '\0' strchr would return the terminator, which is not counted as text here. The pointer goes
// into m_text and holds only until the string changes.
const char* CGNString::StrChr(char character) const
{
    if (character == '\0')
        return nullptr;
    return std::strchr(m_text.c_str(), character);
}

const char* CGNString::StrStr(const char* what) const
{
    return mbstrstr(m_text.c_str(), what);
}

int CGNString::Replace(const char* what, const char* with)
{
    if (what == nullptr || *what == '\0')
        return 0;
    const std::string from(what);
    const std::string to(with ? with : "");
    std::string out;
    int count = 0;
    size_t position = 0;
    // Continues after each match in the old text and never searches what was inserted, so it ends
    // even if the new text contains the old. Turning "aa" into "b" in "aaa" gives "ba" and a count
    // of 1.
    for (size_t found; (found = m_text.find(from, position)) != std::string::npos; position = found + from.size()) {
        out.append(m_text, position, found - position);
        out += to;
        ++count;
    }
    if (count > 0) {
        out.append(m_text, position, std::string::npos);
        m_text = std::move(out);
    }
    return count;
}

int CGNString::Replace(char what, char with)
{
    int count = 0;
    for (size_t at = m_text.find(what); at != std::string::npos; at = m_text.find(what, at + 1)) {
        m_text[at] = with;
        ++count;
    }
    return count;
}

int CGNString::Split(const char* separator, CGNStringList& out) const
{
    // Copy first: out may hold this very string.
    const std::string text = m_text;
    out.Free();
    if (text.empty())
        return 0;
    if (separator == nullptr || *separator == '\0') {
        out.AddItem(text.c_str());
        return 1;
    }
    const size_t separatorLength = std::strlen(separator);
    size_t position = 0;
    // Empty pieces are kept, also at the ends: "a,,b," split at "," gives "a", "", "b" and "". The
    // last piece is added before the loop ends, so a text without the separator gives one item.
    for (;;) {
        const size_t found = text.find(separator, position);
        const size_t end = found == std::string::npos ? text.size() : found;
        out.AddItem(std::string(text, position, end - position).c_str());
        if (found == std::string::npos)
            break;
        position = found + separatorLength;
    }
    return out.GetCount();
}

void CGNString::LeftTrim()
{
    size_t first = 0;
    while (first < m_text.size() && IsTrimmedSpace(m_text[first]))
        ++first;
    m_text.erase(0, first);
}

void CGNString::RightTrim()
{
    size_t end = m_text.size();
    while (end > 0 && IsTrimmedSpace(m_text[end - 1]))
        --end;
    m_text.erase(end);
}

void CGNString::Trim()
{
    RightTrim();
    LeftTrim();
}

void CGNString::LeftRightTrim(CGNString& out) const
{
    // Works on a copy, so out may be this string itself.
    CGNString trimmed(*this);
    trimmed.Trim();
    out = std::move(trimmed);
}

void CGNString::ToUpper() { m_text = MapCase(m_text, ncmn::UpperCase); }

void CGNString::ToLower() { m_text = MapCase(m_text, ncmn::LowerCase); }

bool CGNString::IsEqualNoCase(const char* text) const { return mbstricmp(m_text.c_str(), text ? text : "") == 0; }

int CGNString::Collate(const char* text) const { return mbstrcoll(m_text.c_str(), text ? text : ""); }

int32_t CGNString::Number() const
{
    // Text after the digits is ignored and a text without a number gives 0: "12abc" is 12. The
    // wider type lets the range tests see the excess, so "3000000000" becomes 2147483647.
    const long long value = std::strtoll(m_text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void CGNString::ClientFormat()
{
    // Every carriage return before a line feed goes, so that no pair is left to turn.
    if (m_text.find('\r') == std::string::npos)
        return;
    std::string text;
    text.reserve(m_text.size());
    for (const char c : m_text) {
        // Looks back over what is already written: in "a\r\r\nb\r" both carriage returns before
        // the line feed are removed, which gives "a\nb\r". One with no line feed after it stays.
        if (c == '\n')
            while (!text.empty() && text.back() == '\r')
                text.pop_back();
        text += c;
    }
    m_text.swap(text);
}

void CGNString::ServerFormat() {}

CGNString operator+(const CGNString& left, const CGNString& right)
{
    CGNString result(left);
    result += right;
    return result;
}

CGNString operator+(const CGNString& left, const char* right)
{
    CGNString result(left);
    result += right;
    return result;
}

// Working byte by byte is enough for UTF-8, since the bytes of a multi-byte character are 0x80 or
// higher and match none of the cases. The backslash is escaped too, to keep a literal \n distinct
// from a line feed.
CGNString ExpandSpecials(const char* text)
{
    CGNString out;
    for (const char* p = text ? text : ""; *p != '\0'; ++p) {
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += *p; break;
        }
    }
    return out;
}

// Doubles each quote inside the text, so it's becomes it''s with a single quote, and puts none
// around it.
CGNString ExpandQuotes(const char* text, char quote)
{
    CGNString out;
    for (const char* p = text ? text : ""; *p != '\0'; ++p) {
        out += *p;
        if (*p == quote)
            out += quote;
    }
    return out;
}

CGNString CGNString::ConvertToUTF8() const
{
    std::string out;
    out.reserve(m_text.size());
    for (size_t at = 0; at < m_text.size();) {
        // A length of 1 for a byte from 0x80 up marks one that starts no valid character, as ASCII
        // ends at 0x7F. It becomes U+FFFD, three bytes in UTF-8, so the result may be longer than
        // the text.
        const size_t length = utf8::Length(m_text.data() + at, m_text.size() - at);
        if (length == 1 && static_cast<unsigned char>(m_text[at]) >= 0x80)
            out += "\xEF\xBF\xBD";
        else
            out.append(m_text, at, length);
        at += length;
    }
    return CGNString(out.c_str());
}

// A folder that is empty or already ends in either kind of slash gets no separator, so an empty
// folder gives the bare name and not a path from the root.
CGNString CGNString::MakeFilePath(const char* folder, const char* name)
{
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name ? name : "";
    return CGNString(path.c_str());
}
