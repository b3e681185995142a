#ifndef VORLIX_PLATFORM_NCMN_GNNUMBER_H
#define VORLIX_PLATFORM_NCMN_GNNUMBER_H

#include <cstddef>
#include <cstdint>

#include "platform/ncmn/gnstring.h"

// Conversions between texts and numbers that give the results of the 32-bit
// platform the stored formats come from, whatever the process locale.

// As strtol with base 10 for a 32-bit long: white space, an optional sign,
// decimal digits. A value outside the 32-bit range saturates and sets
// *overflow (when given). *end (when given) is the first character not read,
// or text when no digit was read.
int32_t OSStrToInt32(const char* text, const char** end = nullptr, bool* overflow = nullptr);

// As strtoul with base 10 for a 32-bit unsigned long: a '-' negates modulo
// 2^32; a magnitude above 4294967295 saturates and sets *overflow.
uint32_t OSStrToUInt32(const char* text, const char** end = nullptr, bool* overflow = nullptr);

// The same over at most length bytes of text, which need not be terminated there.
int32_t OSStrToInt32N(const char* text, size_t length, const char** end = nullptr, bool* overflow = nullptr);
uint32_t OSStrToUInt32N(const char* text, size_t length, const char** end = nullptr, bool* overflow = nullptr);

// atoi and atol of the 32-bit platform: OSStrToInt32 without the end.
inline int32_t OSAtoi32(const char* text) { return OSStrToInt32(text); }

// As strtod in the C locale, except that the decimal point is decimalPoint
// (a regional symbol may be given) and that no hexadecimal, infinity or NaN
// forms are read: white space, an optional sign, digits with at most one
// point (at least one digit), an optional exponent. *end is text when
// nothing was read (the result is then 0). A value too large for a double
// gives +-HUGE_VAL and sets *overflow.
double OSStrToDouble(const char* text, const char** end = nullptr, const char* decimalPoint = ".",
                     bool* overflow = nullptr);

// As OSStrToDouble with "." or otherPoint as the point, whichever reads further.
double OSStrToDoubleEitherPoint(const char* text, const char* otherPoint, const char** end = nullptr);

// The same over at most length bytes of text, which need not be terminated there; *overflow
// (when given) is set as OSStrToDouble sets it for the reading taken.
double OSStrToDoubleEitherPointN(const char* text, size_t length, const char* otherPoint, const char** end = nullptr,
                                 bool* overflow = nullptr);

// As OSStrToDoubleEitherPoint with the regional decimal symbol of the global locale as the
// other point: readers of stored numbers accept both.
double OSStrToDoubleAnyPoint(const char* text, const char** end = nullptr);

// A real as the C run-time's printf formats it in the C locale, for the
// conversions 'f' (fixed), 'g' (general) and 'e'; precision below 0 means
// none is given (6). Infinity and NaN give "inf", "-inf" and "nan".
CGNString OSFormatReal(double value, char conversion, int precision);

// The shortest text in the C locale that reads back as the same double.
CGNString OSFormatRealRoundTrip(double value);

#endif
