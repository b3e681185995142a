/*
 * Parses decimal integers strictly through a text cursor and checks them against the caller's
 * range. The value is gathered in 64 bits and narrowed only after the check, and a refusal leaves
 * the caller's output untouched. The variant with an empty value handles blank text itself and
 * passes everything else on.
 */
#include "objectmodel/core/kvfnumber.h"

#include "objectmodel/core/kvfcursor.h"

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void SkipBlanks(CKivTextCursor& cursor)
{
    while (IsBlank(cursor.Peek())) {
        static_cast<void>(cursor.SkipBytes(1));
    }
}

} // namespace

bool KivReadBoundedInt(const char* text, int32_t minimum, int32_t maximum, int32_t* value)
{
    CKivTextCursor cursor(text);
    SkipBlanks(cursor);
    const bool negative = cursor.Peek() == '-';
    if (negative) {
        static_cast<void>(cursor.SkipBytes(1));
    }
    // Beyond this the number cannot be in any 32-bit range: reading stops growing it.
    constexpr int64_t kPastRange = int64_t{1} << 32;
    int64_t magnitude = 0;
    int digits = 0;
    for (char c = cursor.Peek(); c >= '0' && c <= '9'; c = cursor.Peek()) {
        // Stopping at 2^32 keeps the magnitude below 10 * 2^32, far from int64 overflow; later
        // digits are still consumed so that the end test works.
        if (magnitude < kPastRange) {
            magnitude = magnitude * 10 + (c - '0');
        }
        ++digits;
        static_cast<void>(cursor.SkipBytes(1));
    }
    SkipBlanks(cursor);
    // Refuses "-", "- 5", "1 2" and "12a".
    if (digits == 0 || !cursor.AtEnd() || !cursor.IsOk()) {
        return false;
    }
    const int64_t number = negative ? -magnitude : magnitude;
    if (number < minimum || number > maximum) {
        return false;
    }
    if (value != nullptr) {
        *value = static_cast<int32_t>(number);
    }
    return true;
}

bool KivReadBoundedIntOr(const char* text, int32_t emptyValue, int32_t minimum, int32_t maximum, int32_t* value)
{
    CKivTextCursor cursor(text);
    SkipBlanks(cursor);
    // The empty value is stored without a range check, so it may lie outside [minimum, maximum].
    if (cursor.AtEnd()) {
        if (value != nullptr) {
            *value = emptyValue;
        }
        return true;
    }
    return KivReadBoundedInt(text, minimum, maximum, value);
}
