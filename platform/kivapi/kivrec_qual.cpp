#include "platform/kivapi/kivrec_qual.h"

#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivrec_core.h"

KIV_ASSERT_COUNTED_LIST(KivQualifierList, qualifierList);

namespace {

bool IsCurrencyPartTag(uint32_t tag)
{
    return tag == KIV_OPERAND_CURRENCY_FIELD || tag == KIV_OPERAND_CURRENCY_TAG54 || tag == KIV_OPERAND_CURRENCY_TAG55
        || tag == KIV_OPERAND_CURRENCY_TAG56;
}

// Relational and arithmetic records have the same shape: an operation and two operands.
template <class Record>
void FreeOperandPair(Record* record)
{
    if (record != nullptr) {
        ClientApiFreeQualifierOperand(&record->operandLeft, false);
        ClientApiFreeQualifierOperand(&record->operandRight, false);
        KivApiRelease(record);
    }
}

} // namespace

void ClientApiFreeQualifier(KivQualifierStruct* qualifier, bool freeStruct)
{
    if (qualifier == nullptr) {
        return;
    }
    switch (qualifier->operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        ClientApiFreeQualifier(qualifier->u.andOr.operandLeft, true);
        ClientApiFreeQualifier(qualifier->u.andOr.operandRight, true);
        break;
    case KIV_COND_OP_NOT:
        ClientApiFreeQualifier(qualifier->u.notQual, true);
        break;
    case KIV_COND_OP_REL_OP:
        FreeOperandPair(qualifier->u.relOp);
        break;
    default:
        break;
    }
    KivFinishRecord(qualifier, freeStruct);
}

void ClientApiFreeQualifierOperand(KivFieldValueOrArithStruct* operand, bool freeStruct)
{
    if (operand == nullptr) {
        return;
    }
    switch (operand->tag) {
    case KIV_OPERAND_VALUE:
        ClientApiFreeValue(&operand->u.value, false);
        break;
    case KIV_OPERAND_ARITH:
        FreeOperandPair(operand->u.arithOp);
        break;
    case KIV_OPERAND_VALUE_SET:
        ClientApiFreeValueList(&operand->u.valueSet, false);
        break;
    case KIV_OPERAND_QUERY:
        if (KivQueryValueStruct* query = operand->u.queryValue) {
            ClientApiFreeQualifier(query->qualifier, true);
            KivApiRelease(query);
        }
        break;
    default:
        if (IsCurrencyPartTag(operand->tag)) {
            KivApiRelease(operand->u.currencyField);
        }
        break;
    }
    KivFinishRecord(operand, freeStruct);
}

void ClientApiFreeQualifierList(KivQualifierList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->qualifierList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeQualifier(&list->qualifierList[i], false);
    }
    KivApiRelease(list->qualifierList);
    KivFinishRecord(list, freeStruct);
}
