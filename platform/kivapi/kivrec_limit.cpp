#include "platform/kivapi/kivrec_limit.h"

#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivCurrencyDetailList, currencyDetailList);
KIV_ASSERT_COUNTED_LIST(KivFieldLimitList, fieldLimitList);

namespace {

void FreeCurrencyDetails(KivCurrencyDetailList* list)
{
    KivApiRelease(list->currencyDetailList);
    list->currencyDetailList = nullptr;
    list->numItems = 0;
}

} // namespace

void ClientApiFreeFieldLimit(KivFieldLimitStruct* limit, bool freeStruct)
{
    if (limit == nullptr) {
        return;
    }
    switch (limit->dataType) {
    case KIV_DATA_TYPE_CHAR:
        KivApiRelease(limit->u.charLimits.pattern);
        break;
    case KIV_DATA_TYPE_ENUM:
        // Both styles keep their items in one block.
        KivApiRelease(limit->u.enumLimits.u.names);
        break;
    case KIV_DATA_TYPE_DECIMAL:
        KivApiRelease(limit->u.decimalLimits.rangeLow);
        KivApiRelease(limit->u.decimalLimits.rangeHigh);
        break;
    case KIV_DATA_TYPE_CURRENCY:
        KivApiRelease(limit->u.currencyLimits.rangeLow);
        KivApiRelease(limit->u.currencyLimits.rangeHigh);
        FreeCurrencyDetails(&limit->u.currencyLimits.functionalCurrencies);
        FreeCurrencyDetails(&limit->u.currencyLimits.allowableCurrencies);
        break;
    case KIV_DATA_TYPE_TABLE:
        ClientApiFreeQualifier(&limit->u.tableLimits.qualifier, false);
        break;
    default:
        break;
    }
    KivFinishRecord(limit, freeStruct);
}

void ClientApiFreeFieldLimitList(KivFieldLimitList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    for (uint32_t i = 0; list->fieldLimitList != nullptr && i < list->numItems; ++i) {
        ClientApiFreeFieldLimit(&list->fieldLimitList[i], false);
    }
    KivApiRelease(list->fieldLimitList);
    KivFinishRecord(list, freeStruct);
}

