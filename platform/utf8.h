#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The character rules of UTF-8 text, for every module: a character is a complete, shortest,
// non-surrogate sequence of at most U+10FFFF; any other byte is a character of its own, so
// every reader steps through invalid text the same way and never splits a valid character.
// Header only, on the C++ run-time alone: the encryption layer uses it without a link
// dependency. Positions are byte offsets into text[0, size).
namespace utf8 {

// Byte length of the character at text[0, available): 1 to 4, 0 when nothing is available.
constexpr std::size_t Length(const char* text, std::size_t available)
{
    if (available == 0) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (length > available) {
        return 1;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) {
        return 1;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

constexpr bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The start of the character that holds the byte at pos (size when pos is at or past the end).
constexpr std::size_t CharStart(const char* text, std::size_t size, std::size_t pos)
{
    if (pos >= size) {
        return size;
    }
    if (!IsContinuation(text[pos])) {
        return pos;
    }
    // A continuation byte belongs to the lead at most three bytes back when that lead's
    // character reaches it; else it stands alone.
    std::size_t lead = pos;
    for (int back = 0; back < 3 && lead > 0; ++back) {
        --lead;
        if (!IsContinuation(text[lead])) {
            return Length(text + lead, size - lead) > pos - lead ? lead : pos;
        }
    }
    return pos;
}

// Where the character after the one at pos starts (size at the end).
constexpr std::size_t Next(const char* text, std::size_t size, std::size_t pos)
{
    return pos >= size ? size : pos + Length(text + pos, size - pos);
}

// Where the character before pos starts (0 at the start).
constexpr std::size_t Previous(const char* text, std::size_t size, std::size_t pos)
{
    if (pos == 0) {
        return 0;
    }
    return CharStart(text, size, (pos > size ? size : pos) - 1);
}

constexpr bool IsBoundary(const char* text, std::size_t size, std::size_t pos)
{
    return pos >= size || CharStart(text, size, pos) == pos;
}

// The largest boundary at or below n: the longest prefix of at most n bytes that splits no
// character.
constexpr std::size_t BoundaryAtOrBelow(const char* text, std::size_t size, std::size_t n)
{
    return n >= size ? size : CharStart(text, size, n);
}

// Decoding maps a byte that starts no character to kRawByteBase + the byte (a lone surrogate,
// which no valid text holds), and Append writes such a code back as that byte, so any text
// survives Decode and Append unchanged.
constexpr char32_t kRawByteBase = 0xDC00;

struct Decoded
{
    char32_t code;
    std::size_t length; // 0 when nothing was available
};

// The character at text[0, available).
constexpr Decoded Decode(const char* text, std::size_t available)
{
    const std::size_t length = Length(text, available);
    if (length == 0) {
        return {0, 0};
    }
    const auto byte = [text](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    switch (length) {
    case 2:
        return {((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F), 2};
    case 3:
        return {((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F), 3};
    case 4:
        return {((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F), 4};
    default:
        return {byte(0) < 0x80 ? byte(0) : kRawByteBase + byte(0), 1};
    }
}

// Writes the character of code into out; its byte length, 0 for a surrogate or a code above
// U+10FFFF, which have no character.
constexpr std::size_t Encode(char32_t code, char out[4])
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

// Appends the character of code, or the raw byte of a raw code; nothing for a code that has
// neither.
inline void Append(std::string& out, char32_t code)
{
    if (code >= kRawByteBase + 0x80 && code <= kRawByteBase + 0xFF) {
        out += static_cast<char>(code - kRawByteBase);
        return;
    }
    char bytes[4] = {};
    out.append(bytes, Encode(code, bytes));
}

// The number of characters in text[0, size).
constexpr std::size_t Count(const char* text, std::size_t size)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < size; pos = Next(text, size, pos)) {
        ++count;
    }
    return count;
}

// The same rules over a view.
constexpr std::size_t CharStart(std::string_view text, std::size_t pos) { return CharStart(text.data(), text.size(), pos); }
constexpr std::size_t Next(std::string_view text, std::size_t pos) { return Next(text.data(), text.size(), pos); }
constexpr std::size_t Previous(std::string_view text, std::size_t pos) { return Previous(text.data(), text.size(), pos); }
constexpr bool IsBoundary(std::string_view text, std::size_t pos) { return IsBoundary(text.data(), text.size(), pos); }
constexpr std::size_t BoundaryAtOrBelow(std::string_view text, std::size_t n)
{
    return BoundaryAtOrBelow(text.data(), text.size(), n);
}
constexpr std::size_t Count(std::string_view text) { return Count(text.data(), text.size()); }

} // namespace utf8
