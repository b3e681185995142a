#include "platform/kivapi/kivrec_values.h"

#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivrec_core.h"

namespace {

void FreeFuncCurrencies(KivFuncCurrencyList* list)
{
    for (uint32_t i = 0; list->funcCurrencyList != nullptr && i < list->numItems; ++i) {
        KivApiRelease(list->funcCurrencyList[i].value);
    }
    KivApiRelease(list->funcCurrencyList);
}

} // namespace

void ClientApiFreeValue(KivValueStruct* value, bool freeStruct)
{
    if (value == nullptr) {
        return;
    }
    switch (value->dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        KivApiRelease(value->u.charVal);
        break;
    case KIV_DATA_TYPE_BYTES:
        ClientApiFreeByteList(value->u.byteListVal, true);
        break;
    case KIV_DATA_TYPE_COORDS:
        ClientApiFreeCoordList(value->u.coordListVal, true);
        break;
    case KIV_DATA_TYPE_ATTACH:
        if (KivAttachStruct* attach = value->u.attachVal) {
            KivApiRelease(attach->name);
            KivApiRelease(attach->filePath);
            KivApiRelease(attach);
        }
        break;
    case KIV_DATA_TYPE_CURRENCY:
        if (KivCurrencyStruct* currency = value->u.currencyVal) {
            KivApiRelease(currency->value);
            FreeFuncCurrencies(&currency->funcList);
            KivApiRelease(currency);
        }
        break;
    default:
        break;
    }
    KivFinishRecord(value, freeStruct);
}

void ClientApiFreeValueList(KivValueList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->valueList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeValue(&list->valueList[i], false);
    }
    KivApiRelease(list->valueList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeValueListList(KivValueListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->valueListList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeValueList(&list->valueListList[i], false);
    }
    KivApiRelease(list->valueListList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeFieldValueList(KivFieldValueList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->fieldValueList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeValue(&list->fieldValueList[i].value, false);
    }
    KivApiRelease(list->fieldValueList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeFuncCurrencyList(KivFuncCurrencyList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    FreeFuncCurrencies(list);
    KivFinishRecord(list, freeStruct);
}
