#pragma once

#include <cstdint>

// Number conversions of definition text with 32-bit results: the text may start with white
// space and a sign, reading stops at the first byte that is not a digit, and a text without
// digits gives 0. (Signed numbers: KivReadInt32.)

// As strtoul with base 10: a value above UINT32_MAX saturates; a negative value wraps
// (-1 gives UINT32_MAX).
uint32_t KivTextToUInt32(const char* text);

// As atof, but independent of the locale: both "." and "," are read as the decimal symbol.
double KivTextToReal(const char* text);

// The shortest text with "." as the decimal symbol that reads back as the same double.
void KivRealToText(double value, char* buffer, int size);
