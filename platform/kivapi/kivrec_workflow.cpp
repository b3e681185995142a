#include "platform/kivapi/kivrec_workflow.h"

#include <cstddef>

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivActiveLinkActionList, actionList);
KIV_ASSERT_COUNTED_LIST(KivFilterActionList, actionList);
KIV_ASSERT_COUNTED_LIST(KivActiveLinkActionListList, actionListList);
KIV_ASSERT_COUNTED_LIST(KivWorkflowConnectList, workflowConnectList);

namespace {

void FreeMacro(KivMacroStruct& macro)
{
    KivApiRelease(macro.macroText);
    ClientApiFreeMacroParmList(&macro.macroParms, false);
}

void FreeDde(KivDDEStruct& dde)
{
    KivApiRelease(dde.serviceName);
    KivApiRelease(dde.topic);
    KivApiRelease(dde.item);
    KivApiRelease(dde.pathToProgram);
    KivApiRelease(dde.command);
}

void FreeCOMParm(KivCOMParmStruct* parm, bool)
{
    KivApiRelease(parm->parmName);
    ClientApiFreeCOMValue(&parm->parmValue, false);
}

void FreeCOMMethod(KivCOMMethodStruct* method, bool)
{
    KivApiRelease(method->methodName);
    KivApiRelease(method->methodIId);
    ClientApiFreeCOMValue(&method->methodValue, false);
    for (int32_t i = 0; method->parmList != nullptr && i < method->numParms; ++i) {
        FreeCOMParm(&method->parmList[i], false);
    }
    KivApiRelease(method->parmList);
}

bool CopyCOMParm(KivCOMParmStruct* target, const KivCOMParmStruct* source)
{
    KivClearRecord(target);
    if (!KivDupText(target->parmName, source->parmName) || !KivCopyCOMValue(&target->parmValue, &source->parmValue)) {
        FreeCOMParm(target, false);
        KivClearRecord(target);
        return false;
    }
    target->parmType = source->parmType;
    return true;
}

bool CopyCOMMethod(KivCOMMethodStruct* target, const KivCOMMethodStruct* source)
{
    KivClearRecord(target);
    uint32_t parms = 0;
    const uint32_t count = source->numParms > 0 ? static_cast<uint32_t>(source->numParms) : 0;
    if (!KivDupText(target->methodName, source->methodName) || !KivDupText(target->methodIId, source->methodIId) ||
        !KivCopyCOMValue(&target->methodValue, &source->methodValue) ||
        !KivCopyItems(target->parmList, parms, source->parmList, count, CopyCOMParm, FreeCOMParm)) {
        FreeCOMMethod(target, false);
        KivClearRecord(target);
        return false;
    }
    target->methodType = source->methodType;
    target->numParms = static_cast<int32_t>(parms);
    return true;
}

} // namespace

void ClientApiFreeCOMValue(KivCOMValueStruct* value, bool freeStruct)
{
    if (value == nullptr) {
        return;
    }
    KivApiRelease(value->valueIId);
    if (value->valueType == KIV_COM_VALUE_VALUE) {
        ClientApiFreeValue(&value->u.value, false);
    }
    KivFinishRecord(value, freeStruct);
}

void ClientApiFreeAutomation(KivAutomationStruct* automation, bool freeStruct)
{
    if (automation == nullptr) {
        return;
    }
    KivApiRelease(automation->autoServerName);
    KivApiRelease(automation->clsId);
    KivApiRelease(automation->action);
    for (uint32_t i = 0; automation->methodList != nullptr && i < automation->numMethods; ++i) {
        FreeCOMMethod(&automation->methodList[i], false);
    }
    KivApiRelease(automation->methodList);
    KivFinishRecord(automation, freeStruct);
}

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
        KivApiRelease(action->u.characteristics.charMenu);
        ClientApiFreePropList(&action->u.characteristics.props, false);
        break;
    case KIV_AL_ACTION_DDE:
        FreeDde(action->u.dde);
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
    for (uint32_t i = 0; list->actionList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeActiveLinkAction(&list->actionList[i], false);
    }
    KivApiRelease(list->actionList);
    KivFinishRecord(list, freeStruct);
}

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
    for (uint32_t i = 0; list->actionList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeFilterAction(&list->actionList[i], false);
    }
    KivApiRelease(list->actionList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeActionListList(KivActiveLinkActionListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->actionListList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeActiveLinkActionList(&list->actionListList[i], false);
    }
    KivApiRelease(list->actionListList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeWorkflowConnect(KivWorkflowConnect* connect, bool freeStruct)
{
    if (connect == nullptr) {
        return;
    }
    ClientApiFreeNameList(connect->formList, true);
    KivFinishRecord(connect, freeStruct);
}

void ClientApiFreeWorkflowConnectList(KivWorkflowConnectList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->workflowConnectList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeWorkflowConnect(&list->workflowConnectList[i], false);
    }
    KivApiRelease(list->workflowConnectList);
    KivFinishRecord(list, freeStruct);
}

bool KivCopyCOMValue(KivCOMValueStruct* target, const KivCOMValueStruct* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    if (!KivDupText(target->valueIId, source->valueIId)) {
        return false;
    }
    if (source->valueType == KIV_COM_VALUE_VALUE && !KivCopyValue(&target->u.value, &source->u.value)) {
        KivApiRelease(target->valueIId);
        KivClearRecord(target);
        return false;
    }
    if (source->valueType == KIV_COM_VALUE_FIELD) {
        target->u.fieldId = source->u.fieldId;
    }
    target->transId = source->transId;
    target->valueType = source->valueType;
    return true;
}

bool KivCopyAutomation(KivAutomationStruct* target, const KivAutomationStruct* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    if (!KivDupText(target->autoServerName, source->autoServerName) || !KivDupText(target->clsId, source->clsId) ||
        !KivDupText(target->action, source->action) ||
        !KivCopyItems(target->methodList, target->numMethods, source->methodList, source->numMethods, CopyCOMMethod,
                      FreeCOMMethod)) {
        ClientApiFreeAutomation(target, false);
        return false;
    }
    target->isVisible = source->isVisible;
    return true;
}
