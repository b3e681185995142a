#include "platform/kivapi/kivrec_action.h"

#include <cstddef>

#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivFieldAssignList, fieldAssignList);
KIV_ASSERT_COUNTED_LIST(KivPushFieldsList, pushFieldsList);
KIV_ASSERT_COUNTED_LIST(KivMacroParmList, parms);

void ClientApiFreeAssign(KivAssignStruct* assign, bool freeStruct)
{
    if (assign == nullptr) {
        return;
    }
    switch (assign->assignType) {
    case KIV_ASSIGN_TYPE_VALUE:
        ClientApiFreeValue(&assign->u.value, false);
        break;
    case KIV_ASSIGN_TYPE_FIELD:
        ClientApiFreeAssignField(assign->u.field, true);
        break;
    case KIV_ASSIGN_TYPE_PROCESS:
        KivApiRelease(assign->u.process);
        break;
    case KIV_ASSIGN_TYPE_ARITH:
        if (KivArithAssignStruct* arith = assign->u.arithOp) {
            ClientApiFreeAssign(&arith->operandLeft, false);
            ClientApiFreeAssign(&arith->operandRight, false);
            KivApiRelease(arith);
        }
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        if (KivFunctionAssignStruct* function = assign->u.function) {
            for (uint32_t i = 0; function->parameterList != nullptr && i < function->numItems; ++i) {
                ClientApiFreeAssign(&function->parameterList[i], false);
            }
            KivApiRelease(function->parameterList);
            KivApiRelease(function);
        }
        break;
    case KIV_ASSIGN_TYPE_DDE:
        if (KivDDEStruct* dde = assign->u.dde) {
            KivApiRelease(dde->serviceName);
            KivApiRelease(dde->topic);
            KivApiRelease(dde->item);
            KivApiRelease(dde->pathToProgram);
            KivApiRelease(dde->command);
            KivApiRelease(dde);
        }
        break;
    case KIV_ASSIGN_TYPE_SQL:
        if (KivAssignSQLStruct* sql = assign->u.sql) {
            KivApiRelease(sql->sqlCommand);
            KivApiRelease(sql);
        }
        break;
    default:
        break;
    }
    KivFinishRecord(assign, freeStruct);
}

void ClientApiFreeAssignField(KivAssignFieldStruct* field, bool freeStruct)
{
    if (field == nullptr) {
        return;
    }
    ClientApiFreeQualifier(&field->qualifier, false);
    if (field->tag == 6 || field->tag == 56) {
        KivApiRelease(field->u.currencyField);
    }
    KivFinishRecord(field, freeStruct);
}

void ClientApiFreeFieldAssignList(KivFieldAssignList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->fieldAssignList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeAssign(&list->fieldAssignList[i].assignment, false);
    }
    KivApiRelease(list->fieldAssignList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreePushFieldsList(KivPushFieldsList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->pushFieldsList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeAssignField(&list->pushFieldsList[i].field, false);
        ClientApiFreeAssign(&list->pushFieldsList[i].assign, false);
    }
    KivApiRelease(list->pushFieldsList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeMacroParmList(KivMacroParmList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->parms != nullptr && i < list->numItems; ++i) {
        KivApiRelease(list->parms[i].value);
    }
    KivApiRelease(list->parms);
    KivFinishRecord(list, freeStruct);
}
