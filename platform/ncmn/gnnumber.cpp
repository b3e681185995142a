/*
 * Reads integers and reals from text and formats reals, independently of the process locale.
 * Integer calls run ScanInteger, which collects sign, magnitude and end, and then ToInt32 or
 * ToUInt32, which applies the range of the result type. Real calls end in ScanReal, which copies
 * what it accepts into a plain C number and leaves the rounding to strtod_l. The variants with a
 * length turn it into a limit pointer that ByteAt presents as a terminator, so the scanners need
 * one code path for both.
 */
#include "platform/ncmn/gnnumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <locale.h>

#include "platform/ncmn/lclocale.h"

namespace {

// Compares bytes directly, so the locale has no say and a negative char needs no cast, as it would
// for isspace. The range covers the codes 9 to 13.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The byte at p, or the terminator at the limit (a null limit: the text's own terminator).
char ByteAt(const char* p, const char* limit) { return limit != nullptr && p >= limit ? '\0' : *p; }

// Reads white space, a sign and a run of digits; the magnitude saturates at
// a value above every 32-bit magnitude.
struct IntegerScan {
    bool negative = false;
    bool any = false;
    uint64_t magnitude = 0;
    const char* end = nullptr;
};

IntegerScan ScanInteger(const char* text, const char* limit)
{
    IntegerScan scan;
    // Stays at text unless a digit is found, so "  -x" reports nothing read instead of a position
    // after the sign.
    scan.end = text;
    if (text == nullptr)
        return scan;
    const char* p = text;
    while (IsSpace(ByteAt(p, limit)))
        ++p;
    if (ByteAt(p, limit) == '+' || ByteAt(p, limit) == '-')
        scan.negative = *p++ == '-';
    constexpr uint64_t kCap = 1ull << 40;
    for (; IsDigit(ByteAt(p, limit)); ++p) {
        scan.any = true;
        // From 2^40 on, further digits are skipped but not added, so that end still lies after the
        // whole run. The magnitude stays below 1.1e13, which fits int64_t when ToInt32 negates it
        // and still exceeds both 32-bit ranges.
        if (scan.magnitude < kCap)
            scan.magnitude = scan.magnitude * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (scan.any)
        scan.end = p;
    return scan;
}

int32_t ToInt32(const IntegerScan& scan, const char** end, bool* overflow)
{
    if (end != nullptr)
        *end = scan.end;
    bool over = false;
    int64_t value = scan.negative ? -static_cast<int64_t>(scan.magnitude) : static_cast<int64_t>(scan.magnitude);
    // "2147483648" gives 2147483647 with overflow set, while "-2147483648" is in range and passes
    // unchanged.
    if (value > INT32_MAX) {
        value = INT32_MAX;
        over = true;
    } else if (value < INT32_MIN) {
        value = INT32_MIN;
        over = true;
    }
    if (overflow != nullptr)
        *overflow = over;
    return static_cast<int32_t>(value);
}

uint32_t ToUInt32(const IntegerScan& scan, const char** end, bool* overflow)
{
    if (end != nullptr)
        *end = scan.end;
    // The sign plays no part here: "-1" has magnitude 1 and becomes 4294967295 without overflow,
    // while "-4294967296" gives the same value with overflow.
    const bool over = scan.magnitude > UINT32_MAX;
    if (overflow != nullptr)
        *overflow = over;
    if (over)
        return UINT32_MAX;
    const auto magnitude = static_cast<uint32_t>(scan.magnitude);
    return scan.negative ? 0u - magnitude : magnitude;
}

locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

int32_t OSStrToInt32(const char* text, const char** end, bool* overflow)
{
    return ToInt32(ScanInteger(text, nullptr), end, overflow);
}

int32_t OSStrToInt32N(const char* text, size_t length, const char** end, bool* overflow)
{
    // Adding a length to a null pointer is undefined, so a null text keeps a null limit;
    // ScanInteger returns before it reads.
    return ToInt32(ScanInteger(text, text != nullptr ? text + length : nullptr), end, overflow);
}

uint32_t OSStrToUInt32(const char* text, const char** end, bool* overflow)
{
    return ToUInt32(ScanInteger(text, nullptr), end, overflow);
}

uint32_t OSStrToUInt32N(const char* text, size_t length, const char** end, bool* overflow)
{
    return ToUInt32(ScanInteger(text, text != nullptr ? text + length : nullptr), end, overflow);
}

namespace {

// The point may be several bytes long. The terminator or the limit matches no byte of it, so the
// loop stops there and reads no further.
bool MatchesAt(const char* p, const char* limit, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (ByteAt(p + i, limit) != text[i])
            return false;
    return true;
}

double ScanReal(const char* text, const char* limit, const char** end, const char* decimalPoint, bool* overflow)
{
    if (end != nullptr)
        *end = text;
    if (overflow != nullptr)
        *overflow = false;
    if (text == nullptr)
        return 0.0;
    if (decimalPoint == nullptr || *decimalPoint == '\0')
        decimalPoint = ".";
    const size_t pointLength = std::strlen(decimalPoint);

    // The number in C form, for the C run-time to round exactly.
    std::string number;
    const char* p = text;
    while (IsSpace(ByteAt(p, limit)))
        ++p;
    if (ByteAt(p, limit) == '+' || ByteAt(p, limit) == '-')
        number += *p++;
    bool digits = false;
    for (; IsDigit(ByteAt(p, limit)); ++p, digits = true)
        number += *p;
    // A point counts when a digit stands on at least one side: "5." and ".5" are read, a lone "."
    // is not. The number gets a "." whatever symbol was matched.
    if (MatchesAt(p, limit, decimalPoint, pointLength)) {
        const char* after = p + pointLength;
        bool fraction = false;
        std::string part = ".";
        for (; IsDigit(ByteAt(after, limit)); ++after, fraction = true)
            part += *after;
        if (digits || fraction) {
            number += part;
            p = after;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (ByteAt(p, limit) == 'e' || ByteAt(p, limit) == 'E') {
        // Looks ahead with a second pointer, since an exponent without digits is not part of the
        // number: "2e+" gives 2 and leaves end at the 'e'.
        const char* q = p + 1;
        std::string exponent = "e";
        if (ByteAt(q, limit) == '+' || ByteAt(q, limit) == '-')
            exponent += *q++;
        if (IsDigit(ByteAt(q, limit))) {
            for (; IsDigit(ByteAt(q, limit)); ++q)
                exponent += *q;
            number += exponent;
            p = q;
        }
    }
    if (end != nullptr)
        *end = p;
    const double value = strtod_l(number.c_str(), nullptr, CLocale());
    // Only a value that is too large counts; "1e-999" becomes 0 with overflow false.
    if (overflow != nullptr)
        *overflow = std::isinf(value);
    return value;
}

// Reads the text twice and keeps the reading that got further; a tie goes to ".". With "," as the
// other point, "1,5" is read for one character or for three, so 1.5 wins. Grouping is not
// understood: "1.234,5" gives 1.234 and ends at the comma.
double ScanRealEitherPoint(const char* text, const char* limit, const char* otherPoint, const char** end, bool* overflow)
{
    const char* pointEnd = nullptr;
    bool pointOverflow = false;
    const double point = ScanReal(text, limit, &pointEnd, ".", &pointOverflow);
    const char* otherEnd = nullptr;
    bool otherOverflow = false;
    const double other = ScanReal(text, limit, &otherEnd, otherPoint, &otherOverflow);
    const bool useOther = otherEnd > pointEnd;
    if (end != nullptr)
        *end = useOther ? otherEnd : pointEnd;
    if (overflow != nullptr)
        *overflow = useOther ? otherOverflow : pointOverflow;
    return useOther ? other : point;
}

}  // namespace

double OSStrToDouble(const char* text, const char** end, const char* decimalPoint, bool* overflow)
{
    return ScanReal(text, nullptr, end, decimalPoint, overflow);
}

double OSStrToDoubleEitherPoint(const char* text, const char* otherPoint, const char** end)
{
    return ScanRealEitherPoint(text, nullptr, otherPoint, end, nullptr);
}

double OSStrToDoubleEitherPointN(const char* text, size_t length, const char* otherPoint, const char** end,
                                 bool* overflow)
{
    return ScanRealEitherPoint(text, text != nullptr ? text + length : nullptr, otherPoint, end, overflow);
}

double OSStrToDoubleAnyPoint(const char* text, const char** end)
{
    return OSStrToDoubleEitherPoint(text, CLCGlobalLocale::Instance()->GetDecimalSymbol(), end);
}

CGNString OSFormatReal(double value, char conversion, int precision)
{
    if (std::isnan(value))
        return CGNString("nan");
    if (std::isinf(value))
        return CGNString(value < 0 ? "-inf" : "inf");
    if (precision < 0)
        precision = 6;
    std::chars_format format = std::chars_format::fixed;
    if (conversion == 'g')
        format = std::chars_format::general;
    else if (conversion == 'e')
        format = std::chars_format::scientific;
    // Fixed notation of 1e308 with the largest precision asked for still fits.
    char buffer[400 + 64];
    // At most 309 digits before the point, a sign, the point and 64 decimals make 375 characters,
    // within the 463 that to_chars may use. The last byte is kept for the terminator, which
    // to_chars does not write.
    if (precision > 64)
        precision = 64;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, format, precision);
    *result.ptr = '\0';
    return CGNString(buffer);
}

CGNString OSFormatRealRoundTrip(double value)
{
    if (std::isnan(value))
        return CGNString("nan");
    if (std::isinf(value))
        return CGNString(value < 0 ? "-inf" : "inf");
    char buffer[64];
    // Without a precision, to_chars picks the fewest digits and the shorter notation: 0.1 gives
    // "0.1" and 1e300 gives "1e+300".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return CGNString(buffer);
}
