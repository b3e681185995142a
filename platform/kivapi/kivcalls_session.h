#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API calls of the client session. Each takes a control record that carries the
// session's two words (all else may be zero) and fills the status list last; it returns 0
// for success, 1 for a warning and 2 or more for an error. A record whose words name no
// open session is refused.

// Opens a session and writes its two words into the record (first and second session
// word); the rest of the record is left as it was.
[[nodiscard]] int32_t ClientApiInitialize(CKivControlStruct* control, KivStatusList* status);
// Ends the session.
[[nodiscard]] int32_t ClientApiTerminate(CKivControlStruct* control, KivStatusList* status);

// Session variables and options hold values; a read of one never set is refused, and the
// value read is the caller's to free with ClientApiFreeValue.
[[nodiscard]] int32_t ClientApiSetSessionVariable(CKivControlStruct* control, uint32_t variable,
    const KivValueStruct* value, KivStatusList* status);
[[nodiscard]] int32_t ClientApiGetSessionVariable(CKivControlStruct* control, uint32_t variable,
    KivValueStruct* value, KivStatusList* status);
[[nodiscard]] int32_t ClientApiSetSessionOption(CKivControlStruct* control, uint32_t option,
    const KivValueStruct* value, KivStatusList* status);
[[nodiscard]] int32_t ClientApiGetSessionOption(CKivControlStruct* control, uint32_t option,
    KivValueStruct* value, KivStatusList* status);

// Requests that hand the session a name with a text or with two numbers, or numbers alone.
[[nodiscard]] int32_t ClientApiSessionNamedTextA(CKivControlStruct* control, const char* name, const char* text,
    KivStatusList* status);
[[nodiscard]] int32_t ClientApiSessionNamedTextB(CKivControlStruct* control, const char* name, const char* text,
    KivStatusList* status);
[[nodiscard]] int32_t ClientApiSessionNamedPair(CKivControlStruct* control, const char* name, int32_t value1,
    int32_t value2, KivStatusList* status);
[[nodiscard]] int32_t ClientApiSessionStartup(CKivControlStruct* control, KivStatusList* status);
[[nodiscard]] int32_t ClientApiSessionPair(CKivControlStruct* control, int32_t value1, int32_t value2,
    KivStatusList* status);
