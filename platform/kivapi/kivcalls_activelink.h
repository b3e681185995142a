#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_container.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_workflow.h"

// Client API calls on active links (kivcalls.h gives the conventions). Every out pointer may
// be null: the call then does not answer that part. Owner, last-changed-by and error handler
// names are 255-byte buffers.

// The definition of one active link. The form attachment is written in place; its list is
// the caller's to free (ClientApiFreeWorkflowConnect). An unknown name answers
// KIV_EMBEDDED_MSG_NO_ACTIVE_LINK.
[[nodiscard]] int32_t ClientApiGetActiveLink(CKivControlStruct* control, const char* name, uint32_t* order,
    KivWorkflowConnect* forms, KivInternalIdList* groups, uint32_t* executeMask, uint32_t* controlField,
    uint32_t* focusField, uint32_t* enable, KivQualifierStruct* qualifier, KivActiveLinkActionList* actions,
    KivActiveLinkActionList* elseActions, char** helpText, uint32_t* timestamp, char* owner, char* lastChangedBy,
    char** changeDiary, KivPropList* props, uint32_t* errorHandlerOption, char* errorHandlerName,
    KivStatusList* status);

// Changes the active link stored as name; newName (when not null and not empty) renames it.
// A null part is left as it was; a change diary, when given, replaces the kept one.
[[nodiscard]] int32_t ClientApiSetActiveLink(CKivControlStruct* control, const char* name, const char* newName,
    const uint32_t* order, const KivWorkflowConnect* forms, const KivInternalIdList* groups,
    const uint32_t* executeMask, const uint32_t* controlField, const uint32_t* focusField, const uint32_t* enable,
    const KivQualifierStruct* qualifier, const KivActiveLinkActionList* actions,
    const KivActiveLinkActionList* elseActions, const char* helpText, const char* owner, const char* changeDiary,
    const KivPropList* props, const uint32_t* errorHandlerOption, const char* errorHandlerName,
    KivStatusList* status);

// Creates an active link; a name the server holds answers KIV_EMBEDDED_MSG_ACTIVE_LINK_EXISTS.
[[nodiscard]] int32_t ClientApiCreateActiveLink(CKivControlStruct* control, const char* name, uint32_t order,
    const KivWorkflowConnect* forms, const KivInternalIdList* groups, uint32_t executeMask,
    const uint32_t* controlField, const uint32_t* focusField, uint32_t enable, const KivQualifierStruct* qualifier,
    const KivActiveLinkActionList* actions, const KivActiveLinkActionList* elseActions, const char* helpText,
    const char* owner, const char* changeDiary, const KivPropList* props, uint32_t errorHandlerOption,
    const char* errorHandlerName, KivStatusList* status);

// Deletes an active link; the option is taken as given.
[[nodiscard]] int32_t ClientApiDeleteActiveLink(CKivControlStruct* control, const char* name, uint32_t option,
    KivStatusList* status);

// The definitions of the named active links (every one changed at or after changedSince when
// no names are given), one entry per answered link in every list asked for. A name the server
// does not hold answers existence 0 and empty parts.
[[nodiscard]] int32_t ClientApiGetMultipleActiveLinks(CKivControlStruct* control, uint32_t changedSince, const KivNameList* names,
    KivBooleanList* exist, KivNameList* outNames, KivUnsignedIntList* orders, KivWorkflowConnectList* forms,
    KivInternalIdListList* groups, KivUnsignedIntList* executeMasks, KivInternalIdList* controlFields,
    KivInternalIdList* focusFields, KivUnsignedIntList* enables, KivQualifierList* qualifiers,
    KivActiveLinkActionListList* actions, KivActiveLinkActionListList* elseActions, KivTextList* helpTexts,
    KivTimestampList* timestamps, KivNameList* owners, KivNameList* lastChangedBy, KivTextList* changeDiaries,
    KivUnsignedIntList* errorHandlerOptions, KivNameList* errorHandlerNames, KivPropListList* props,
    KivStatusList* status);
