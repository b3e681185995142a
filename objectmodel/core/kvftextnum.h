#pragma once

#include <climits>
#include <cstdint>
#include <cstdlib>

// The decimal number at the start of an encoded text, read as atoi reads it (white space, a
// sign, digits; 0 when there is none), held to the 32-bit range.
inline int32_t KivReadInt32(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
