#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API calls on currency ratios, with the conventions of kivcalls.h. A ratio text is the
// server's own text of the conversion ratios valid at one time; the client keeps it and hands
// it back with each conversion.

// One ratio text per time, in the order of the times; a time before every ratio set of the
// server gives the empty text.
[[nodiscard]] int32_t ClientApiGetCurrencyRatioSet(CKivControlStruct* control, const KivTimestampList* times,
    KivTextList* out, KivStatusList* status);

// The ratio (a decimal value) that converts an amount in fromCurrency into toCurrency under
// the ratio text; the empty ratio text stands for the ratios valid now. A ratio text that
// the server did not write, or a pair of currencies that it holds no ratio for, is refused
// and leaves out the null value.
[[nodiscard]] int32_t ClientApiGetCurrencyRatio(CKivControlStruct* control, const char* ratioText,
    const char* fromCurrency, const char* toCurrency, KivValueStruct* out, KivStatusList* status);
