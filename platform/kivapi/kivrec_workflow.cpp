/*
 * Releases and deep-copies the action records of active links and filters and their automation,
 * dialog, guide and service payloads, and releases form-connection records. An action's code
 * selects the live member of its union, so the free and copy switches must agree on what each code
 * owns. Free routines descend from list to action to payload, and the public ones end in
 * KivFinishRecord. Copies descend the same way from a zeroed target, and when part of an action
 * fails, its free routine takes back what was already duplicated. This relies on the target
 * holding only null or its own pointers wherever the free routine looks.
 */
#include "platform/kivapi/kivrec_workflow.h"

#include <cstddef>

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivActiveLinkActionList, actionList);
KIV_ASSERT_COUNTED_LIST(KivFilterActionList, actionList);
KIV_ASSERT_COUNTED_LIST(KivActiveLinkActionListList, actionListList);
KIV_ASSERT_COUNTED_LIST(KivWorkflowConnectList, workflowConnectList);

namespace {

// Only the text and the parameters are released; macroName is stored in the record itself. The
// record is not cleared here, since ClientApiFreeActiveLinkAction finishes the whole action
// afterwards.
void FreeMacro(KivMacroStruct& macro)
{
    KivApiRelease(macro.macroText);
    ClientApiFreeMacroParmList(&macro.macroParms, false);
}

// The unnamed flag is there to fit the item callback of KivFreeItems. It is ignored because a
// parameter is an element of its method's array and is not released on its own.
void FreeCOMParm(KivCOMParmStruct* parm, bool)
{
    KivApiRelease(parm->parmName);
    ClientApiFreeCOMValue(&parm->parmValue, false);
}

// Releases a method from the inside out: its texts, its own value, then the parameter array with
// FreeCOMParm run on the items. The flag is ignored for the same reason as in FreeCOMParm.
void FreeCOMMethod(KivCOMMethodStruct* method, bool)
{
    KivApiRelease(method->methodName);
    KivApiRelease(method->methodIId);
    ClientApiFreeCOMValue(&method->methodValue, false);
    // numParms is signed while the item helpers take an unsigned count. A negative count is
    // treated as no parameters; a plain cast would turn -1 into 4294967295 and walk far past the
    // array.
    uint32_t parms = method->numParms > 0 ? static_cast<uint32_t>(method->numParms) : 0;
    KivFreeItems(method->parmList, parms, FreeCOMParm);
    // KivFreeItems was handed the local count, so the record's own field is reset here. Left at 3,
    // it would still announce three parameters for an array that has been released.
    method->numParms = 0;
}

// Item callback for KivCopyItems. The target is array storage with no promised contents, so it is
// cleared before any step that could fail and lead to FreeCOMParm reading its pointers.
bool CopyCOMParm(KivCOMParmStruct* target, const KivCOMParmStruct* source, KivPool pool)
{
    KivClearRecord(target);
    if (!KivDupText(target->parmName, source->parmName, pool) ||
        !KivCopyCOMValue(&target->parmValue, &source->parmValue, pool)) {
        FreeCOMParm(target, false);
        // FreeCOMParm releases what the parameter owns but does not finish the record, so this
        // clear makes sure that a failed item is left zeroed.
        KivClearRecord(target);
        return false;
    }
    target->parmType = source->parmType;
    return true;
}

// Deep-copies one method with its value and parameters. The plain fields methodType and numParms
// are written only after all the allocating steps have succeeded.
bool CopyCOMMethod(KivCOMMethodStruct* target, const KivCOMMethodStruct* source, KivPool pool)
{
    KivClearRecord(target);
    // KivCopyItems reports into an unsigned count, so the result goes through this local and is
    // stored in the signed field at the end. Until then target->numParms stays 0, and
    // FreeCOMMethod on the failure path walks no parameters.
    uint32_t parms = 0;
    // The same clamp as in FreeCOMMethod: a source with numParms of -2 is copied as a method with
    // no parameters.
    const uint32_t count = source->numParms > 0 ? static_cast<uint32_t>(source->numParms) : 0;
    if (!KivDupText(target->methodName, source->methodName, pool) ||
        !KivDupText(target->methodIId, source->methodIId, pool) ||
        !KivCopyCOMValue(&target->methodValue, &source->methodValue, pool) ||
        !KivCopyItems(target->parmList, parms, source->parmList, count, CopyCOMParm, FreeCOMParm, pool)) {
        FreeCOMMethod(target, false);
        KivClearRecord(target);
        return false;
    }
    target->methodType = source->methodType;
    target->numParms = static_cast<int32_t>(parms);
    return true;
}

} // namespace

// Used for method values and parameter values alike. The interface text is released whatever the
// kind, while the union is touched only for a typed value.
void ClientApiFreeCOMValue(KivCOMValueStruct* value, bool freeStruct)
{
    if (value == nullptr) {
        return;
    }
    KivApiRelease(value->valueIId);
    // fieldId shares its storage with the typed value's dataType. Without this test, field id 4
    // would be read as KIV_DATA_TYPE_CHAR and the unrelated word behind it released as a text
    // pointer.
    if (value->valueType == KIV_COM_VALUE_VALUE) {
        ClientApiFreeValue(&value->u.value, false);
    }
    KivFinishRecord(value, freeStruct);
}

// The method list is released through FreeCOMMethod, which goes on to the parameters and their
// values, so one call takes down the whole tree.
void ClientApiFreeAutomation(KivAutomationStruct* automation, bool freeStruct)
{
    if (automation == nullptr) {
        return;
    }
    KivApiRelease(automation->autoServerName);
    KivApiRelease(automation->clsId);
    KivApiRelease(automation->action);
    KivFreeItems(automation->methodList, automation->numMethods, FreeCOMMethod);
    KivFinishRecord(automation, freeStruct);
}

// The field pair lists, the query and the message are embedded in the record, so their contents
// are released but never the structures themselves. Server, schema and view names are stored in
// place and need no release.
void ClientApiFreeOpenDlg(KivOpenDlgStruct* openDlg, bool freeStruct)
{
    if (openDlg == nullptr) {
        return;
    }
    ClientApiFreeFieldAssignList(&openDlg->inputValueFieldPairs, false);
    ClientApiFreeFieldAssignList(&openDlg->outputValueFieldPairs, false);
    KivApiRelease(openDlg->targetLocation);
    ClientApiFreeQualifier(&openDlg->query, false);
    KivApiRelease(openDlg->message.messageText);
    KivApiRelease(openDlg->reportString);
    // Sort entries are released as one block with no item routine, which matches CopyOpenDlg
    // copying them without one. An entry that came to own memory would need a routine in both
    // places.
    KivApiRelease(openDlg->sortOrderList.sortList);
    KivFinishRecord(openDlg, freeStruct);
}

void ClientApiFreeCallGuide(KivCallGuideStruct* callGuide, bool freeStruct)
{
    if (callGuide == nullptr) {
        return;
    }
    ClientApiFreeFieldAssignList(&callGuide->inputValueFieldPairs, false);
    ClientApiFreeFieldAssignList(&callGuide->outputValueFieldPairs, false);
    KivFinishRecord(callGuide, freeStruct);
}

void ClientApiFreeService(KivServiceStruct* service, bool freeStruct)
{
    if (service == nullptr) {
        return;
    }
    ClientApiFreeFieldAssignList(&service->inputFieldMapping, false);
    ClientApiFreeFieldAssignList(&service->outputFieldMapping, false);
    KivFinishRecord(service, freeStruct);
}

// Releases the payload selected by the action code. The code must still be the one the union was
// filled under: changing it first would make this switch read the payload as another type.
void ClientApiFreeActiveLinkAction(KivActiveLinkAction* action, bool freeStruct)
{
    if (action == nullptr) {
        return;
    }
    switch (action->action) {
    case KIV_AL_ACTION_MACRO:
        FreeMacro(action->u.macro);
        break;
    case KIV_AL_ACTION_SET_FIELDS:
        ClientApiFreeFieldAssignList(&action->u.setFields, false);
        break;
    case KIV_AL_ACTION_PROCESS:
        KivApiRelease(action->u.process);
        break;
    case KIV_AL_ACTION_MESSAGE:
        KivApiRelease(action->u.message.messageText);
        break;
    case KIV_AL_ACTION_CHANGE_FIELD:
        // Only the menu text and the property list are owned; option, fieldId, focus and
        // accessOption are plain numbers that vanish when the record is finished.
        KivApiRelease(action->u.characteristics.charMenu);
        ClientApiFreePropList(&action->u.characteristics.props, false);
        break;
    case KIV_AL_ACTION_DDE:
        KivFreeDde(&action->u.dde, false);
        break;
    case KIV_AL_ACTION_PUSH_FIELDS:
        ClientApiFreePushFieldsList(&action->u.pushFields, false);
        break;
    case KIV_AL_ACTION_SQL:
        KivApiRelease(action->u.sqlCommand.command);
        break;
    case KIV_AL_ACTION_AUTOMATION:
        ClientApiFreeAutomation(&action->u.automation, false);
        break;
    case KIV_AL_ACTION_OPEN_WINDOW:
        ClientApiFreeOpenDlg(&action->u.openDlg, false);
        break;
    case KIV_AL_ACTION_CALL_GUIDE:
        ClientApiFreeCallGuide(&action->u.callGuide, false);
        break;
    case KIV_AL_ACTION_GOTO_GUIDE_LABEL:
        KivApiRelease(action->u.gotoGuide.label);
        break;
    case KIV_AL_ACTION_WAIT:
        KivApiRelease(action->u.waitAction.continueButtonTitle);
        break;
    case KIV_AL_ACTION_SERVICE:
        ClientApiFreeService(&action->u.service, false);
        break;
    default:
        // Commit changes, close window, exit guide and goto action own nothing.
        break;
    }
    KivFinishRecord(action, freeStruct);
}

void ClientApiFreeActiveLinkActionList(KivActiveLinkActionList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->actionList, list->numItems, ClientApiFreeActiveLinkAction);
    KivFinishRecord(list, freeStruct);
}

// Filter codes are numbered apart from active-link codes, so the two switches cannot be merged: 4
// is a message for an active link but a field assignment for a filter.
void ClientApiFreeFilterAction(KivFilterAction* action, bool freeStruct)
{
    if (action == nullptr) {
        return;
    }
    switch (action->action) {
    case KIV_FILTER_ACTION_MESSAGE:
        KivApiRelease(action->u.message.messageText);
        break;
    case KIV_FILTER_ACTION_SET_FIELDS:
        ClientApiFreeFieldAssignList(&action->u.setFields, false);
        break;
    case KIV_FILTER_ACTION_PROCESS:
        KivApiRelease(action->u.process);
        break;
    case KIV_FILTER_ACTION_PUSH_FIELDS:
        ClientApiFreePushFieldsList(&action->u.pushFields, false);
        break;
    case KIV_FILTER_ACTION_SQL:
        KivApiRelease(action->u.sqlCommand.command);
        break;
    case KIV_FILTER_ACTION_CALL_GUIDE:
        ClientApiFreeCallGuide(&action->u.callGuide, false);
        break;
    case KIV_FILTER_ACTION_GOTO_GUIDE_LABEL:
        KivApiRelease(action->u.gotoGuide.label);
        break;
    default:
        break;
    }
    KivFinishRecord(action, freeStruct);
}

void ClientApiFreeFilterActionList(KivFilterActionList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->actionList, list->numItems, ClientApiFreeFilterAction);
    KivFinishRecord(list, freeStruct);
}

// The outer list's items are themselves lists, so the list routine serves as the item callback and
// the release goes three levels deep: outer list, action list, action.
void ClientApiFreeActionListList(KivActiveLinkActionListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->actionListList, list->numItems, ClientApiFreeActiveLinkActionList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeWorkflowConnect(KivWorkflowConnect* connect, bool freeStruct)
{
    if (connect == nullptr) {
        return;
    }
    // formList is a pointer to a list record of its own, unlike the lists embedded in other
    // records here. The true flag therefore releases that record as well as the names in it.
    ClientApiFreeNameList(connect->formList, true);
    KivFinishRecord(connect, freeStruct);
}

void ClientApiFreeWorkflowConnectList(KivWorkflowConnectList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->workflowConnectList, list->numItems, ClientApiFreeWorkflowConnect);
    KivFinishRecord(list, freeStruct);
}

// Copies one automation value. A null target fails, while a null source counts as an absent value
// and gives an empty target and success; the other public copies follow the same convention.
bool KivCopyCOMValue(KivCOMValueStruct* target, const KivCOMValueStruct* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    if (!KivDupText(target->valueIId, source->valueIId, pool)) {
        return false;
    }
    // A typed value needs a deep copy because it may own text or other records. If that fails, the
    // interface text duplicated just before is released here and the target is left empty.
    if (source->valueType == KIV_COM_VALUE_VALUE && !KivCopyValue(&target->u.value, &source->u.value, pool)) {
        KivApiRelease(target->valueIId);
        KivClearRecord(target);
        return false;
    }
    // The field id is copied only for its own kind. For KIV_COM_VALUE_NONE, or an unknown kind,
    // the union keeps the zeros from the clear.
    if (source->valueType == KIV_COM_VALUE_FIELD) {
        target->u.fieldId = source->u.fieldId;
    }
    target->transId = source->transId;
    // Set last, so that while the copy is unfinished the target reads as KIV_COM_VALUE_NONE and
    // ClientApiFreeCOMValue would not look into its union.
    target->valueType = source->valueType;
    return true;
}

bool KivCopyAutomation(KivAutomationStruct* target, const KivAutomationStruct* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    // The clear has to come before the chain of copies. The chain stops at the first failure, and
    // ClientApiFreeAutomation then reads all the pointers, including those of steps that never
    // ran.
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    if (!KivDupText(target->autoServerName, source->autoServerName, pool) ||
        !KivDupText(target->clsId, source->clsId, pool) || !KivDupText(target->action, source->action, pool) ||
        !KivCopyItems(target->methodList, target->numMethods, source->methodList, source->numMethods, CopyCOMMethod,
                      FreeCOMMethod, pool)) {
        ClientApiFreeAutomation(target, false);
        return false;
    }
    target->isVisible = source->isVisible;
    return true;
}

// ---- copies of actions ----

namespace {

// This and the other payload helpers below expect a zeroed target and return false with part of
// the work done. They release nothing themselves; KivCopyActiveLinkAction or KivCopyFilterAction
// cleans up through the action's free routine.
bool CopyMacro(KivMacroStruct& target, const KivMacroStruct& source, KivPool pool)
{
    KivCopyFixedText(target.macroName, source.macroName);
    return KivDupText(target.macroText, source.macroText, pool) &&
           KivCopyMacroParmList(&target.macroParms, &source.macroParms, pool);
}

// The numbers are copied first because they cannot fail; only the menu text and the properties
// allocate.
bool CopyCharacteristics(KivFieldCharacteristics& target, const KivFieldCharacteristics& source, KivPool pool)
{
    target.option = source.option;
    target.fieldId = source.fieldId;
    target.focus = source.focus;
    target.accessOption = source.accessOption;
    return KivDupText(target.charMenu, source.charMenu, pool) && KivCopyPropList(&target.props, &source.props, pool);
}

// Shared by active links and filters, whose SQL payload is the same type. Of the two texts only
// command is allocated.
bool CopySqlCommand(KivSQLStruct& target, const KivSQLStruct& source, KivPool pool)
{
    KivCopyFixedText(target.server, source.server);
    return KivDupText(target.command, source.command, pool);
}

// Copies the fixed names and numbers first, then runs the allocating steps as one chain that stops
// at the first failure. A new owned member must be added both to this chain and to
// ClientApiFreeOpenDlg.
bool CopyOpenDlg(KivOpenDlgStruct& target, const KivOpenDlgStruct& source, KivPool pool)
{
    KivCopyFixedText(target.serverName, source.serverName);
    KivCopyFixedText(target.schemaName, source.schemaName);
    KivCopyFixedText(target.vuiLabel, source.vuiLabel);
    target.closeBox = source.closeBox;
    target.windowMode = source.windowMode;
    target.noMatchContinue = source.noMatchContinue;
    target.suppressEmptyList = source.suppressEmptyList;
    target.message = source.message;
    // The structure assignment also copied the source's text pointer. It is nulled at once because
    // the text is duplicated only later in the chain: if the input pairs failed first, the cleanup
    // would otherwise release text that belongs to the source.
    target.message.messageText = nullptr;
    target.pollInterval = source.pollInterval;
    return KivCopyFieldAssignList(&target.inputValueFieldPairs, &source.inputValueFieldPairs, pool) &&
           KivCopyFieldAssignList(&target.outputValueFieldPairs, &source.outputValueFieldPairs, pool) &&
           KivDupText(target.targetLocation, source.targetLocation, pool) &&
           KivCopyQualifier(&target.query, &source.query, pool) &&
           KivDupText(target.message.messageText, source.message.messageText, pool) &&
           KivDupText(target.reportString, source.reportString, pool) &&
           KivCopyItems(target.sortOrderList.sortList, target.sortOrderList.numItems, source.sortOrderList.sortList,
                        source.sortOrderList.numItems, pool);
}

// Used for both action families. The two pair lists are the only owned parts, the same two that
// ClientApiFreeCallGuide releases.
bool CopyCallGuide(KivCallGuideStruct& target, const KivCallGuideStruct& source, KivPool pool)
{
    KivCopyFixedText(target.serverName, source.serverName);
    KivCopyFixedText(target.guideName, source.guideName);
    target.guideMode = source.guideMode;
    target.guideTableId = source.guideTableId;
    return KivCopyFieldAssignList(&target.inputValueFieldPairs, &source.inputValueFieldPairs, pool) &&
           KivCopyFieldAssignList(&target.outputValueFieldPairs, &source.outputValueFieldPairs, pool);
}

bool CopyService(KivServiceStruct& target, const KivServiceStruct& source, KivPool pool)
{
    KivCopyFixedText(target.serverName, source.serverName);
    KivCopyFixedText(target.schemaName, source.schemaName);
    target.requestId = source.requestId;
    return KivCopyFieldAssignList(&target.inputFieldMapping, &source.inputFieldMapping, pool) &&
           KivCopyFieldAssignList(&target.outputFieldMapping, &source.outputFieldMapping, pool);
}

// Fills target, which starts zeroed and of the source's code, so that the action's free routine
// releases whatever a failure leaves.
bool CopyActionParts(KivActiveLinkAction& target, const KivActiveLinkAction& source, KivPool pool)
{
    // The switch reads the source's code, and the caller has already stored the same code in
    // target, so both unions are accessed through the same member.
    auto& to = target.u;
    const auto& from = source.u;
    switch (source.action) {
    case KIV_AL_ACTION_MACRO:
        return CopyMacro(to.macro, from.macro, pool);
    case KIV_AL_ACTION_SET_FIELDS:
        return KivCopyFieldAssignList(&to.setFields, &from.setFields, pool);
    case KIV_AL_ACTION_PROCESS:
        return KivDupText(to.process, from.process, pool);
    case KIV_AL_ACTION_MESSAGE:
        to.message = from.message;
        // Drops the pointer borrowed from the source before the duplication, so that a failure
        // leaves null rather than shared text for the cleanup to release.
        to.message.messageText = nullptr;
        return KivDupText(to.message.messageText, from.message.messageText, pool);
    case KIV_AL_ACTION_CHANGE_FIELD:
        return CopyCharacteristics(to.characteristics, from.characteristics, pool);
    case KIV_AL_ACTION_DDE:
        return KivCopyDde(&to.dde, &from.dde, pool);
    case KIV_AL_ACTION_PUSH_FIELDS:
        return KivCopyPushFieldsList(&to.pushFields, &from.pushFields, pool);
    case KIV_AL_ACTION_SQL:
        return CopySqlCommand(to.sqlCommand, from.sqlCommand, pool);
    case KIV_AL_ACTION_AUTOMATION:
        // KivCopyAutomation has already released its own parts when it fails. The action's cleanup
        // then runs over an empty payload, which the free routines allow.
        return KivCopyAutomation(&to.automation, &from.automation, pool);
    case KIV_AL_ACTION_OPEN_WINDOW:
        return CopyOpenDlg(to.openDlg, from.openDlg, pool);
    case KIV_AL_ACTION_COMMIT_CHANGES:
        // The payload is a name stored in place, so nothing is allocated and this case cannot
        // fail. That is also why ClientApiFreeActiveLinkAction has no case for this code.
        KivCopyFixedText(to.commitChanges.schemaName, from.commitChanges.schemaName);
        return true;
    case KIV_AL_ACTION_CALL_GUIDE:
        return CopyCallGuide(to.callGuide, from.callGuide, pool);
    case KIV_AL_ACTION_GOTO_GUIDE_LABEL:
        return KivDupText(to.gotoGuide.label, from.gotoGuide.label, pool);
    case KIV_AL_ACTION_WAIT:
        return KivDupText(to.waitAction.continueButtonTitle, from.waitAction.continueButtonTitle, pool);
    case KIV_AL_ACTION_SERVICE:
        return CopyService(to.service, from.service, pool);
    default:
        // Close window, exit guide, goto action and codes this API does not describe own nothing.
        to = from;
        return true;
    }
}

// The filter counterpart of CopyActionParts, with the same terms: a zeroed target that already has
// the source's code, and cleanup left to the caller.
bool CopyFilterActionParts(KivFilterAction& target, const KivFilterAction& source, KivPool pool)
{
    auto& to = target.u;
    const auto& from = source.u;
    switch (source.action) {
    case KIV_FILTER_ACTION_MESSAGE:
        to.message = from.message;
        to.message.messageText = nullptr;
        return KivDupText(to.message.messageText, from.message.messageText, pool);
    case KIV_FILTER_ACTION_SET_FIELDS:
        return KivCopyFieldAssignList(&to.setFields, &from.setFields, pool);
    case KIV_FILTER_ACTION_PROCESS:
        return KivDupText(to.process, from.process, pool);
    case KIV_FILTER_ACTION_PUSH_FIELDS:
        return KivCopyPushFieldsList(&to.pushFields, &from.pushFields, pool);
    case KIV_FILTER_ACTION_SQL:
        return CopySqlCommand(to.sqlCommand, from.sqlCommand, pool);
    case KIV_FILTER_ACTION_CALL_GUIDE:
        return CopyCallGuide(to.callGuide, from.callGuide, pool);
    case KIV_FILTER_ACTION_GOTO_GUIDE_LABEL:
        return KivDupText(to.gotoGuide.label, from.gotoGuide.label, pool);
    default:
        // Copies the union as it stands. This suits codes that own nothing, such as goto action
        // and exit guide, and ClientApiFreeFilterAction likewise releases nothing for them. A code
        // that gains an owned member needs its own case in both switches, or source and copy would
        // share the pointer.
        to = from;
        return true;
    }
}

} // namespace

// Copies one action as a whole or not at all: on failure the target has been released and emptied
// before false is returned. It also serves as the item callback of the list copy below.
bool KivCopyActiveLinkAction(KivActiveLinkAction* target, const KivActiveLinkAction* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    // The code must be stored before the payload is copied, because the cleanup switches on it. If
    // a macro's text is duplicated and its parameters then fail, code 1 leads to FreeMacro; with
    // the code still 0 the text would leak.
    target->action = source->action;
    if (!CopyActionParts(*target, *source, pool)) {
        ClientApiFreeActiveLinkAction(target, false);
        return false;
    }
    return true;
}

bool KivCopyFilterAction(KivFilterAction* target, const KivFilterAction* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    // As for active links, the code goes in first so that a failed copy is released under the
    // right case.
    target->action = source->action;
    if (!CopyFilterActionParts(*target, *source, pool)) {
        ClientApiFreeFilterAction(target, false);
        return false;
    }
    return true;
}

bool KivCopyActiveLinkActionList(KivActiveLinkActionList* target, const KivActiveLinkActionList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // The item copy and item free routines are passed together, so that actions are copied and
    // released by a matching pair. A null source stops before KivCopyItems and leaves the empty
    // list made by the clear.
    return source == nullptr || KivCopyItems(target->actionList, target->numItems, source->actionList,
                                             source->numItems, KivCopyActiveLinkAction, ClientApiFreeActiveLinkAction, pool);
}

bool KivCopyFilterActionList(KivFilterActionList* target, const KivFilterActionList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // The pair passed here must be the filter one: the active-link routines take another record
    // type and number their codes differently.
    return source == nullptr || KivCopyItems(target->actionList, target->numItems, source->actionList,
                                             source->numItems, KivCopyFilterAction, ClientApiFreeFilterAction, pool);
}
