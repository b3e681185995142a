#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_action.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of the actions of active links and filters: a code and the code's
// payload. Everything a record owns lives on the C heap; the free routines release it and
// leave the record empty.

// Action codes of active-link records.
enum : uint32_t {
    KIV_AL_ACTION_NONE = 0,
    KIV_AL_ACTION_MACRO = 1,
    KIV_AL_ACTION_SET_FIELDS = 2,
    KIV_AL_ACTION_PROCESS = 3,
    KIV_AL_ACTION_MESSAGE = 4,
    KIV_AL_ACTION_CHANGE_FIELD = 5,
    KIV_AL_ACTION_DDE = 6,
    KIV_AL_ACTION_PUSH_FIELDS = 7,
    KIV_AL_ACTION_SQL = 8,
    KIV_AL_ACTION_AUTOMATION = 9,
    KIV_AL_ACTION_OPEN_WINDOW = 10,
    KIV_AL_ACTION_COMMIT_CHANGES = 11,
    KIV_AL_ACTION_CLOSE_WINDOW = 12,
    KIV_AL_ACTION_CALL_GUIDE = 13,
    KIV_AL_ACTION_EXIT_GUIDE = 14,
    KIV_AL_ACTION_GOTO_GUIDE_LABEL = 15,
    KIV_AL_ACTION_WAIT = 16,
    KIV_AL_ACTION_GOTO_ACTION = 17,
    KIV_AL_ACTION_SERVICE = 18,
};

// Action codes of filter records. Codes 1 and 3 carry nothing that this API describes.
enum : uint32_t {
    KIV_FILTER_ACTION_NONE = 0,
    KIV_FILTER_ACTION_CODE_1 = 1,
    KIV_FILTER_ACTION_MESSAGE = 2,
    KIV_FILTER_ACTION_CODE_3 = 3,
    KIV_FILTER_ACTION_SET_FIELDS = 4,
    KIV_FILTER_ACTION_PROCESS = 5,
    KIV_FILTER_ACTION_PUSH_FIELDS = 6,
    KIV_FILTER_ACTION_SQL = 7,
    KIV_FILTER_ACTION_GOTO_ACTION = 8,
    KIV_FILTER_ACTION_CALL_GUIDE = 9,
    KIV_FILTER_ACTION_EXIT_GUIDE = 10,
    KIV_FILTER_ACTION_GOTO_GUIDE_LABEL = 11,
};

struct KivMacroStruct
{
    KivNameType macroName;
    char* macroText;
    KivMacroParmList macroParms;
};

// A change of a field's characteristics. The access option is 1 to 3, 0 for no change.
struct KivFieldCharacteristics
{
    uint32_t option;
    uint32_t fieldId;
    char* charMenu;
    KivPropList props;
    uint32_t focus;
    uint32_t accessOption;
};

// Kinds of KivCOMValueStruct.
enum : uint32_t {
    KIV_COM_VALUE_NONE = 0,
    KIV_COM_VALUE_FIELD = 1,
    KIV_COM_VALUE_VALUE = 2,
};

struct KivCOMValueStruct
{
    char* valueIId; // null when absent
    int32_t transId;
    uint32_t valueType;
    union {
        uint32_t fieldId;
        KivValueStruct value;
    } u;
};

struct KivCOMParmStruct
{
    char* parmName;
    int32_t parmType;
    KivCOMValueStruct parmValue;
};

struct KivCOMMethodStruct
{
    char* methodName;
    char* methodIId;
    int32_t methodType;
    KivCOMValueStruct methodValue;
    int32_t numParms;
    KivCOMParmStruct* parmList;
};

struct KivAutomationStruct
{
    char* autoServerName;
    char* clsId;
    char* action;
    int32_t isVisible;
    uint32_t numMethods;
    KivCOMMethodStruct* methodList;
};

// The older, compact form of the method list that some host tools read: a value holds a
// field id or the first word of its typed value's data.
struct KivCOMValueCompact
{
    char* valueIId;
    int32_t transId;
    uint32_t valueType;
    uint32_t reserved;
    uint32_t fieldId;
    uint32_t dataWord;
};

struct KivCOMParmCompact
{
    char* parmName;
    int32_t parmType;
    KivCOMValueCompact parmValue;
};

struct KivCOMMethodCompact
{
    char* methodName;
    char* methodIId;
    int32_t methodType;
    KivCOMValueCompact methodValue;
    int32_t numParms;
    KivCOMParmCompact* parmList;
};

struct KivAutomationCompact
{
    char* autoServerName;
    char* clsId;
    char* action;
    int32_t isVisible;
    uint32_t numMethods;
    KivCOMMethodCompact* methodList;
};

struct KivOpenDlgStruct
{
    KivServerNameType serverName;
    KivNameType schemaName;
    KivNameType vuiLabel;
    unsigned char closeBox;
    KivFieldAssignList inputValueFieldPairs;
    KivFieldAssignList outputValueFieldPairs;
    uint32_t windowMode;
    char* targetLocation;
    KivQualifierStruct query;
    unsigned char noMatchContinue;
    unsigned char suppressEmptyList;
    KivMessageStruct message;
    uint32_t pollInterval;
    char* reportString;
    KivSortList sortOrderList;
};

struct KivCloseWndStruct
{
    unsigned char closeAll;
};

struct KivCallGuideStruct
{
    KivServerNameType serverName;
    KivNameType guideName;
    uint32_t guideMode;
    uint32_t guideTableId;
    KivFieldAssignList inputValueFieldPairs;
    KivFieldAssignList outputValueFieldPairs;
};

struct KivExitGuideStruct
{
    unsigned char closeAll;
};

struct KivGotoGuideLabelStruct
{
    char* label;
};

struct KivWaitStruct
{
    char* continueButtonTitle;
};

struct KivGotoActionStruct
{
    uint32_t tag;
    uint32_t fieldIdOrValue;
};

struct KivServiceStruct
{
    KivServerNameType serverName;
    KivNameType schemaName;
    uint32_t requestId;
    KivFieldAssignList inputFieldMapping;
    KivFieldAssignList outputFieldMapping;
};

struct KivActiveLinkAction
{
    uint32_t action;
    union {
        KivMacroStruct macro;
        KivFieldAssignList setFields;
        char* process;
        KivMessageStruct message;
        KivFieldCharacteristics characteristics;
        KivDDEStruct dde;
        KivPushFieldsList pushFields;
        KivSQLStruct sqlCommand;
        KivAutomationStruct automation;
        KivOpenDlgStruct openDlg;
        KivCommitChangesStruct commitChanges;
        KivCloseWndStruct closeWnd;
        KivCallGuideStruct callGuide;
        KivExitGuideStruct exitGuide;
        KivGotoGuideLabelStruct gotoGuide;
        KivWaitStruct waitAction;
        KivGotoActionStruct gotoAction;
        KivServiceStruct service;
    } u;
};

struct KivActiveLinkActionList
{
    uint32_t numItems;
    KivActiveLinkAction* actionList;
};

// The message of a filter: no prompt pane.
struct KivFilterStatusStruct
{
    uint32_t messageType;
    uint32_t messageNum;
    char* messageText;
};

struct KivFilterAction
{
    uint32_t action;
    union {
        KivFilterStatusStruct message;
        KivFieldAssignList setFields;
        char* process;
        KivPushFieldsList pushFields;
        KivSQLStruct sqlCommand;
        KivGotoActionStruct gotoAction;
        KivCallGuideStruct callGuide;
        KivExitGuideStruct exitGuide;
        KivGotoGuideLabelStruct gotoGuide;
    } u;
};

struct KivFilterActionList
{
    uint32_t numItems;
    KivFilterAction* actionList;
};

// Action lists, one per active link of a multiple read.
struct KivActiveLinkActionListList
{
    uint32_t numItems;
    KivActiveLinkActionList* actionListList;
};

// The forms a workflow object is attached to: a connect type (1: the forms listed) and the
// list of their names.
struct KivWorkflowConnect
{
    uint32_t type;
    KivNameList* formList;
};

struct KivWorkflowConnectList
{
    uint32_t numItems;
    KivWorkflowConnect* workflowConnectList;
};

// Where and how a field is shown: two names, a kind (1 or 2), a placement (0 to 6) and an
// option (1 set, 2 not). Owns nothing.
struct KivFieldDisplayStruct
{
    KivNameType firstName;
    KivNameType secondName;
    uint32_t kind;
    uint32_t placement;
    uint32_t option;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeCOMValue(KivCOMValueStruct* value, bool freeStruct);
void ClientApiFreeAutomation(KivAutomationStruct* automation, bool freeStruct);
void ClientApiFreeOpenDlg(KivOpenDlgStruct* openDlg, bool freeStruct);
void ClientApiFreeCallGuide(KivCallGuideStruct* callGuide, bool freeStruct);
void ClientApiFreeService(KivServiceStruct* service, bool freeStruct);
void ClientApiFreeActiveLinkAction(KivActiveLinkAction* action, bool freeStruct);
void ClientApiFreeActiveLinkActionList(KivActiveLinkActionList* list, bool freeStruct);
void ClientApiFreeFilterAction(KivFilterAction* action, bool freeStruct);
void ClientApiFreeFilterActionList(KivFilterActionList* list, bool freeStruct);
void ClientApiFreeActionListList(KivActiveLinkActionListList* list, bool freeStruct);
void ClientApiFreeWorkflowConnect(KivWorkflowConnect* connect, bool freeStruct);
void ClientApiFreeWorkflowConnectList(KivWorkflowConnectList* list, bool freeStruct);

// Copy routines, each the inverse of the free routine of its record (see kivrec_core.h). An
// action copies whatever its code carries (nothing more for a code that owns nothing).
[[nodiscard]] bool KivCopyCOMValue(KivCOMValueStruct* target, const KivCOMValueStruct* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyAutomation(KivAutomationStruct* target, const KivAutomationStruct* source,
                       KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyActiveLinkAction(KivActiveLinkAction* target, const KivActiveLinkAction* source,
                             KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyActiveLinkActionList(KivActiveLinkActionList* target, const KivActiveLinkActionList* source,
                                 KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyFilterAction(KivFilterAction* target, const KivFilterAction* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyFilterActionList(KivFilterActionList* target, const KivFilterActionList* source,
                             KivPool pool = KivPool::Library);
