#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_summary.h"
#include "platform/kivapi/kivrec_workflow.h"

// Client API calls on escalations (kivcalls.h gives the conventions). An escalation runs filter
// actions (KivFilterActionList) at the times its time record gives: kind 1 every interval
// (values[0], in seconds), kind 2 at the days and times of four values; the server refuses any
// other kind with KIV_EMBEDDED_MSG_BAD_ESCALATION_TIME. Every out pointer may be null: the call
// then does not answer that part. Owner and last-changed-by names are 255-byte buffers. The
// server lists escalations with ClientApiGetListEscalation (kivcalls_lists.h).

// The definition of one escalation. The time and the form attachment are written in place; the
// attachment's list is the caller's to free (ClientApiFreeWorkflowConnect). An unknown name
// answers KIV_EMBEDDED_MSG_NO_ESCALATION.
[[nodiscard]] int32_t ClientApiGetEscalation(CKivControlStruct* control, const char* name, KivEscalationTimeStruct* time,
    KivWorkflowConnect* forms, uint32_t* enable, KivQualifierStruct* qualifier, KivFilterActionList* actions,
    KivFilterActionList* elseActions, char** helpText, uint32_t* timestamp, char* owner, char* lastChangedBy,
    char** changeDiary, KivPropList* props, KivStatusList* status);

// Changes the escalation stored as name; newName (when not null and not empty) renames it. A
// null part is left as it was; a change diary, when given, replaces the kept one.
[[nodiscard]] int32_t ClientApiSetEscalation(CKivControlStruct* control, const char* name, const char* newName,
    const KivEscalationTimeStruct* time, const KivWorkflowConnect* forms, const uint32_t* enable,
    const KivQualifierStruct* qualifier, const KivFilterActionList* actions, const KivFilterActionList* elseActions,
    const char* helpText, const char* owner, const char* changeDiary, const KivPropList* props,
    KivStatusList* status);

// Creates an escalation, which needs a time; a name the server holds answers
// KIV_EMBEDDED_MSG_ESCALATION_EXISTS.
[[nodiscard]] int32_t ClientApiCreateEscalation(CKivControlStruct* control, const char* name, const KivEscalationTimeStruct* time,
    const KivWorkflowConnect* forms, uint32_t enable, const KivQualifierStruct* qualifier,
    const KivFilterActionList* actions, const KivFilterActionList* elseActions, const char* helpText,
    const char* owner, const char* changeDiary, const KivPropList* props, KivStatusList* status);

// Deletes an escalation; the option is taken as given.
[[nodiscard]] int32_t ClientApiDeleteEscalation(CKivControlStruct* control, const char* name, uint32_t option,
    KivStatusList* status);
