#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kivapi/kivrec_values.h"
#include "platform/ncmn/gnmessages.h"

// Exact arithmetic on decimal values: value records of data type 10 whose union points to a
// decimal text (an optional '-', digits, at most one '.'; "12", "-0.50", ".5", "7.", the empty
// text and a lone '-' are valid; no blanks, '+' or exponent). Results are new texts on the C
// heap stored in the result record, which its owner releases (ClientApiFreeValue); the result
// record's type is set to 0 first and to 10 once a text is stored, and whatever it held before
// is not released. Results are written with the magnitude's point form: no zero before the
// point (".25"), at least one digit after it, '-' in front when negative.
//
// Every function returns 0 or a message number: KIV_DECIMAL_ERROR_INVALID (null argument, not
// type 10, bad text, over a limit), KIV_DECIMAL_ERROR_NOT_FIT (DecimalFormatFixed: cut or did
// not fit), KIV_DECIMAL_ERROR_DIVIDE_BY_ZERO or KIV_MSG_NO_MEMORY.

// Limits: an operand holds at most 124 characters besides its sign; a sum or difference at
// most 124 digits (integer digits of the larger operand and fraction digits of the longer
// fraction); a product's operands at most 124 digits together; a quotient at most 97 integer
// digits; rounding at most 120 places. An operand over a limit is refused with 8735.
constexpr int KIV_DECIMAL_MAX_OPERAND = 124;
constexpr int KIV_DECIMAL_DIVIDE_PLACES = 29;

// result = a + b; a - b; a * b (as many fraction digits as both operands together);
// a / b (exactly 29 fraction digits, truncated; 350 for a zero divisor).
int DecimalAdd(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result);
int DecimalSubtract(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result);
int DecimalMultiply(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result);
int DecimalDivide(const KivValueStruct* a, const KivValueStruct* b, KivValueStruct* result);

// -1, 0 or 1 (0 also when an input is not a valid decimal). A negative zero counts as
// negative.
int DecimalCompare(const KivValueStruct* a, const KivValueStruct* b);

// result = -a, on the text as it stands ("0" gives "-0", "-7.5" gives "7.5").
int DecimalNegate(const KivValueStruct* a, KivValueStruct* result);

// a rounded half away from zero to places fraction digits (no point for 0 places).
int DecimalRound(const KivValueStruct* a, uint32_t places, KivValueStruct* result);

// a's text with at most places digits after its point (the point stays for 0 places); a
// negative places keeps every digit.
int DecimalTruncate(const KivValueStruct* a, int32_t places, KivValueStruct* result);

// a rounded so that it has at most scale fraction digits and, as far as possible, precision
// digits in all.
int DecimalFit(const KivValueStruct* a, int32_t precision, int32_t scale, KivValueStruct* result);

// The number of characters after a's point (0 without one).
int DecimalGetScale(const KivValueStruct* a, uint32_t* scale);

// 0 when a is of type 10 with a valid text, else 8735.
int IsDecimalValue(const KivValueStruct* a);

// Converts between a decimal and an integer-like (2, 6, 7, 13, 14), real (3) or character (4)
// value; the caller sets the target's data type first. Both decimals: a copy. Neither a
// decimal: nothing (0). Numbers are read and written in the C locale whatever the process
// locale. A decimal gives an integer-like value truncated toward zero and saturated to the
// 32-bit range. A character text may hold an exponent ("1.5e+003"); the decimal-point
// override, when set, stands for the point in it. On failure (8735 for a text that is not a
// decimal number or a pair of types without a conversion, 300) the target's type is 0.
int DecimalConvert(const KivValueStruct* from, KivValueStruct* to);

// The process-wide decimal-point override: a copy of text, or none for a null or empty text.
// Safe from any thread; a text returned by GetDecimalPointOverride stays valid for the life
// of the process. 0, or 300.
[[nodiscard]] int SetDecimalPointOverride(const char* text);
const char* GetDecimalPointOverride();

// Writes text (length bytes, or up to its terminator) with exactly places fraction digits into
// out (outSize bytes with the terminator): blanks and leading zeros skipped, trailing fraction
// zeros dropped, '-' kept unless only zeros remain. 8736 when the integer digits do not fit or
// anything was cut; 8735 for a text that is not a decimal number.
int DecimalFormatFixed(const char* text, std::size_t length, char* out, std::size_t outSize, uint32_t places);
