#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"

// Client API calls on the views of a form, with the conventions of kivcalls.h. A form the
// server does not hold fails a call with KIV_MSG_NO_SUCH_FORM, a view it does not hold with
// KIV_MSG_NO_SUCH_VIEW.

// The ids of the form's views, in the server's order; changedSince is taken as given.
[[nodiscard]] int32_t ClientApiGetListView(CKivControlStruct* control, const char* form, uint32_t changedSince,
    KivInternalIdList* out, KivStatusList* status);

// One view; a null out part is not asked for. name holds KIV_NAME_SIZE bytes, locale
// KIV_LOCALE_TEXT_SIZE bytes.
[[nodiscard]] int32_t ClientApiGetView(CKivControlStruct* control, const char* form, uint32_t viewId, char* name,
    char* locale, uint32_t* type, KivPropList* props, int32_t* timestamp, KivStatusList* status);

// Makes a view under the id at viewId, or under an id of the server's choosing when it is 0;
// the id made is written back. An id in use fails the call with message 389.
[[nodiscard]] int32_t ClientApiCreateView(CKivControlStruct* control, const char* form, uint32_t* viewId,
    const char* name, const char* locale, uint32_t type, const KivPropList* props,
    KivStatusList* status);

// Changes a view; a null part stays as it is. Properties given replace all of the view's.
[[nodiscard]] int32_t ClientApiSetView(CKivControlStruct* control, const char* form, uint32_t viewId,
    const char* name, const char* locale, const uint32_t* type, const KivPropList* props,
    KivStatusList* status);

[[nodiscard]] int32_t ClientApiDeleteView(CKivControlStruct* control, const char* form, uint32_t viewId,
    KivStatusList* status);
