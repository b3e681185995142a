// The range-checked number reader of ports and RPC numbers from settings, dialogs and server
// lists: the first eight bytes give the range (two little-endian 32-bit numbers, minimum then
// maximum), the rest is the text. A number is read exactly when the text is blanks, an optional
// '-', decimal digits and blanks, and its value lies in the range; it is then that value. The
// same text goes to the settings' lenient number reader (hexadecimal after "0x", else decimal
// held at the 32-bit bounds), which must give what its rule says.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/support/fuzzinput.h"
#include "foundation/npathutils.h"
#include "objectmodel/core/kvfnumber.h"

namespace {

int32_t ReadInt32(const uint8_t* bytes)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    int32_t signedValue = 0;
    std::memcpy(&signedValue, &value, sizeof value);
    return signedValue;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What the reader must give: false for a malformed text or a value out of range.
bool Expected(const std::string& text, int32_t minimum, int32_t maximum, int32_t* value)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    const bool negative = begin < end && text[begin] == '-';
    if (negative) {
        ++begin;
    }
    if (begin == end) {
        return false;
    }
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    while (begin + 1 < end && text[begin] == '0') {
        ++begin;
    }
    if (end - begin > 10) {
        return false;
    }
    int64_t number = 0;
    for (std::size_t i = begin; i < end; ++i) {
        number = number * 10 + (text[i] - '0');
    }
    if (negative) {
        number = -number;
    }
    if (number < minimum || number > maximum) {
        return false;
    }
    *value = static_cast<int32_t>(number);
    return true;
}

// What the lenient reader must give: the number at the start of the trimmed text.
int ExpectedLenient(const std::string& whole)
{
    const char* const spaces = " \t\r\n\f\v";
    const std::size_t first = whole.find_first_not_of(spaces);
    if (first == std::string::npos) {
        return 0;
    }
    const std::string text = whole.substr(first, whole.find_last_not_of(spaces) + 1 - first);
    std::size_t i = 0;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t value = 0;
        for (i = 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        int32_t asInt = 0;
        std::memcpy(&asInt, &value, sizeof value);
        return asInt;
    }
    const bool negative = text[0] == '-';
    i = negative || text[0] == '+' ? 1 : 0;
    int64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = std::min<int64_t>(number * 10 + (text[i] - '0'), int64_t{INT_MAX} + 1);
    }
    number = negative ? -number : number;
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, number)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) {
        return 0;
    }
    const int32_t minimum = ReadInt32(data);
    const int32_t maximum = ReadInt32(data + 4);
    fuzz::CText text(data + 8, size - 8);

    int32_t expected = 0;
    const bool valid = Expected(text.Str(), minimum, maximum, &expected);
    int32_t value = 0x5A5A5A5A;
    const bool read = KivReadBoundedInt(text.Get(), minimum, maximum, &value);
    fuzz::Check(read == valid,
                valid ? "a well-formed number in range is read" : "a malformed or out-of-range number is refused");
    if (read) {
        fuzz::Check(value == expected, "the number read is the text's value");
        fuzz::Check(value >= minimum && value <= maximum, "the number read lies in the range");
    } else {
        fuzz::Check(value == 0x5A5A5A5A, "a refused number leaves the value alone");
    }

    // An all-blank text is the value for "not given"; any other text reads as above.
    bool blank = true;
    for (std::size_t i = 0; i < text.GetLength(); ++i) {
        blank = blank && IsBlank(text.Get()[i]);
    }
    int32_t orValue = 0;
    const bool orRead = KivReadBoundedIntOr(text.Get(), -7, minimum, maximum, &orValue);
    fuzz::Check(orRead == (blank || valid), "an empty text is read as not given");
    if (orRead) {
        fuzz::Check(orValue == (blank ? -7 : expected), "the number or the value for not given");
    }

    fuzz::Check(NHexToInt(CString(text.Get())) == ExpectedLenient(text.Str()),
                "the lenient reader gives the number its rule gives");
    return 0;
}
