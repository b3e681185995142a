#include "objectmodel/core/kvfnumber.h"

#include <charconv>
#include <cstring>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Sign and magnitude of the leading decimal number; the magnitude saturates just above
// UINT32_MAX so that callers can tell an overflow.
uint64_t ReadMagnitude(const char* text, bool& negative)
{
    negative = false;
    if (text == nullptr) {
        return 0;
    }
    while (IsSpace(*text)) {
        ++text;
    }
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (magnitude <= UINT32_MAX) {
            magnitude = magnitude * 10 + static_cast<uint64_t>(*text - '0');
        }
    }
    return magnitude;
}

} // namespace

uint32_t KivTextToUInt32(const char* text)
{
    bool negative = false;
    const uint64_t magnitude = ReadMagnitude(text, negative);
    if (magnitude > UINT32_MAX) {
        return UINT32_MAX;
    }
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

double KivTextToReal(const char* text)
{
    if (text == nullptr) {
        return 0.0;
    }
    while (IsSpace(*text)) {
        ++text;
    }
    if (*text == '+') {
        ++text;
    }
    // A real in definition text is short; copy it so that a "," can become ".".
    char buffer[128];
    size_t length = 0;
    while (length + 1 < sizeof buffer && text[length] != '\0' && text[length] != '\\' &&
           !IsSpace(text[length])) {
        buffer[length] = text[length] == ',' ? '.' : text[length];
        ++length;
    }
    double value = 0.0;
    std::from_chars(buffer, buffer + length, value);
    return value;
}

void KivRealToText(double value, char* buffer, int size)
{
    if (buffer == nullptr || size < 1) {
        return;
    }
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    const size_t length = static_cast<size_t>(result.ptr - text);
    const size_t kept = length < static_cast<size_t>(size) - 1 ? length : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
}
