// Whole numbers typed into a field or read from settings and server lists, range-checked: the
// text is an optional '-' and decimal digits, with blanks around them. A malformed number, or
// one outside the range the field allows, is refused; nothing wraps or saturates.
#pragma once

#include <cstdint>

// The number in text when it is well formed and lies in [minimum, maximum].
[[nodiscard]] bool KivReadBoundedInt(const char* text, int32_t minimum, int32_t maximum, int32_t* value);

// The same, with an empty (or all-blank) text read as emptyValue: fields where nothing typed
// means "not given".
[[nodiscard]] bool KivReadBoundedIntOr(const char* text, int32_t emptyValue, int32_t minimum, int32_t maximum,
    int32_t* value);

// The ranges of the login's numbers.
constexpr int32_t kKivLargestTcpPort = 65535;
constexpr int32_t kKivLargestRpcNumber = INT32_MAX;
