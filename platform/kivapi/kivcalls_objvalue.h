#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API calls that read the values a server keeps for objects (help texts, labels,
// message texts), with the conventions of kivcalls.h. A key names its value by kind, key
// text and field id; a key under which nothing is kept answers the null value and the time
// 0. A null value or time pointer is not filled.

[[nodiscard]] int32_t ClientApiGetObjectValue(CKivControlStruct* control, const KivObjectValueKey* key,
    KivValueStruct* value, uint32_t* timestamp, KivStatusList* status);

// One value and one time per key, in the order of the keys.
[[nodiscard]] int32_t ClientApiGetObjectValueList(CKivControlStruct* control, const KivObjectValueKeyList* keys,
    KivValueList* values, KivTimestampList* timestamps, KivStatusList* status);
