#ifndef VORLIX_PLATFORM_NCMN_UTF8TEXT_H
#define VORLIX_PLATFORM_NCMN_UTF8TEXT_H

#include <cstddef>

// Text helpers of the common run-time library over the character rules of platform/utf8.h.
namespace ncmn {

// The number of bytes, at most n, that whole characters take from the start
// of a terminated text, never passing its NUL.
size_t WholeCharPrefix(const char* text, size_t n);

// Case of a code point (a raw byte's code stays as it is).
char32_t UpperCase(char32_t code);
char32_t LowerCase(char32_t code);

}  // namespace ncmn

#endif
