#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_workflow.h"

// Client API calls on filters (kivcalls.h gives the conventions). A filter runs filter actions
// (KivFilterActionList) on the operations of its operation set. Every out pointer may be null:
// the call then does not answer that part. Owner, last-changed-by and error handler names are
// 255-byte buffers. The server lists filters with ClientApiGetListFilter (kivcalls_lists.h).

// The definition of one filter. The form attachment is written in place; its list is the
// caller's to free (ClientApiFreeWorkflowConnect). An unknown name answers
// KIV_EMBEDDED_MSG_NO_FILTER.
[[nodiscard]] int32_t ClientApiGetFilter(CKivControlStruct* control, const char* name, uint32_t* order,
    KivWorkflowConnect* forms, uint32_t* opSet, uint32_t* enable, KivQualifierStruct* qualifier,
    KivFilterActionList* actions, KivFilterActionList* elseActions, char** helpText, uint32_t* timestamp,
    char* owner, char* lastChangedBy, char** changeDiary, KivPropList* props, uint32_t* errorHandlerOption,
    char* errorHandlerName, KivStatusList* status);

// Changes the filter stored as name; newName (when not null and not empty) renames it. A null
// part is left as it was; a change diary, when given, replaces the kept one.
[[nodiscard]] int32_t ClientApiSetFilter(CKivControlStruct* control, const char* name, const char* newName,
    const uint32_t* order, const KivWorkflowConnect* forms, const uint32_t* opSet, const uint32_t* enable,
    const KivQualifierStruct* qualifier, const KivFilterActionList* actions, const KivFilterActionList* elseActions,
    const char* helpText, const char* owner, const char* changeDiary, const KivPropList* props,
    const uint32_t* errorHandlerOption, const char* errorHandlerName, KivStatusList* status);

// Creates a filter; a name the server holds answers KIV_EMBEDDED_MSG_FILTER_EXISTS.
[[nodiscard]] int32_t ClientApiCreateFilter(CKivControlStruct* control, const char* name, uint32_t order,
    const KivWorkflowConnect* forms, uint32_t opSet, uint32_t enable, const KivQualifierStruct* qualifier,
    const KivFilterActionList* actions, const KivFilterActionList* elseActions, const char* helpText,
    const char* owner, const char* changeDiary, const KivPropList* props, uint32_t errorHandlerOption,
    const char* errorHandlerName, KivStatusList* status);

// Deletes a filter; the option is taken as given.
[[nodiscard]] int32_t ClientApiDeleteFilter(CKivControlStruct* control, const char* name, uint32_t option,
    KivStatusList* status);
