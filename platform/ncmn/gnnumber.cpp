#include "platform/ncmn/gnnumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <locale.h>

#include "platform/ncmn/lclocale.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads white space, a sign and a run of digits; the magnitude saturates at
// a value above every 32-bit magnitude.
struct IntegerScan {
    bool negative = false;
    bool any = false;
    uint64_t magnitude = 0;
    const char* end = nullptr;
};

IntegerScan ScanInteger(const char* text)
{
    IntegerScan scan;
    scan.end = text;
    if (text == nullptr)
        return scan;
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        scan.negative = *p++ == '-';
    constexpr uint64_t kCap = 1ull << 40;
    for (; IsDigit(*p); ++p) {
        scan.any = true;
        if (scan.magnitude < kCap)
            scan.magnitude = scan.magnitude * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (scan.any)
        scan.end = p;
    return scan;
}

locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

int32_t OSStrToInt32(const char* text, const char** end, bool* overflow)
{
    const IntegerScan scan = ScanInteger(text);
    if (end != nullptr)
        *end = scan.end;
    bool over = false;
    int64_t value = scan.negative ? -static_cast<int64_t>(scan.magnitude) : static_cast<int64_t>(scan.magnitude);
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

uint32_t OSStrToUInt32(const char* text, const char** end, bool* overflow)
{
    const IntegerScan scan = ScanInteger(text);
    if (end != nullptr)
        *end = scan.end;
    const bool over = scan.magnitude > UINT32_MAX;
    if (overflow != nullptr)
        *overflow = over;
    if (over)
        return UINT32_MAX;
    const auto magnitude = static_cast<uint32_t>(scan.magnitude);
    return scan.negative ? 0u - magnitude : magnitude;
}

double OSStrToDouble(const char* text, const char** end, const char* decimalPoint, bool* overflow)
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
    while (IsSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        number += *p++;
    bool digits = false;
    for (; IsDigit(*p); ++p, digits = true)
        number += *p;
    if (std::strncmp(p, decimalPoint, pointLength) == 0) {
        const char* after = p + pointLength;
        bool fraction = false;
        std::string part = ".";
        for (; IsDigit(*after); ++after, fraction = true)
            part += *after;
        if (digits || fraction) {
            number += part;
            p = after;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-')
            exponent += *q++;
        if (IsDigit(*q)) {
            for (; IsDigit(*q); ++q)
                exponent += *q;
            number += exponent;
            p = q;
        }
    }
    if (end != nullptr)
        *end = p;
    const double value = strtod_l(number.c_str(), nullptr, CLocale());
    if (overflow != nullptr)
        *overflow = std::isinf(value);
    return value;
}

double OSStrToDoubleEitherPoint(const char* text, const char* otherPoint, const char** end)
{
    const char* pointEnd = nullptr;
    const double point = OSStrToDouble(text, &pointEnd, ".");
    const char* otherEnd = nullptr;
    const double other = OSStrToDouble(text, &otherEnd, otherPoint);
    const bool useOther = otherEnd > pointEnd;
    if (end != nullptr)
        *end = useOther ? otherEnd : pointEnd;
    return useOther ? other : point;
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
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return CGNString(buffer);
}
