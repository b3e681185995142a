#ifndef VORLIX_PLATFORM_NCMN_UTF8TEXT_H
#define VORLIX_PLATFORM_NCMN_UTF8TEXT_H

#include <cstddef>
#include <string>

// UTF-8 helpers shared by the common run-time library's sources.
namespace ncmn {

// Byte length of the character at p within available bytes: 0 when nothing
// is available or p is at a NUL byte; 1 for a byte that starts no valid,
// complete sequence.
size_t CharLength(const char* p, size_t available);

// The number of bytes, at most n, that whole characters take from the start
// of a terminated text, never passing its NUL.
size_t WholeCharPrefix(const char* text, size_t n);

// The largest character boundary at or below n in text[0, length).
size_t BoundaryAtOrBelow(const char* text, size_t length, size_t n);

// A byte that starts no valid sequence decodes to kRawByteBase + the byte (a
// lone surrogate, which no valid text holds), and AppendChar writes it back
// as that byte, so any text survives decoding and encoding unchanged.
constexpr char32_t kRawByteBase = 0xDC00;

// The code point of the character at p (of CharLength bytes).
char32_t DecodeChar(const char* p, size_t charLength);
void AppendChar(std::string& out, char32_t code);

char32_t UpperCase(char32_t code);
char32_t LowerCase(char32_t code);

}  // namespace ncmn

#endif
