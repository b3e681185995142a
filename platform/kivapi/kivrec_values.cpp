#include "platform/kivapi/kivrec_values.h"

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivrec_core.h"

namespace {

constexpr int32_t kInlineBytes = 2; // attachment location type whose path holds the bytes

bool IsTextType(uint32_t type)
{
    return type == KIV_DATA_TYPE_CHAR || type == KIV_DATA_TYPE_DIARY || type == KIV_DATA_TYPE_DECIMAL ||
           type == KIV_DATA_TYPE_VIEW || type == KIV_DATA_TYPE_DISPLAY;
}

void FreeFuncCurrency(KivFuncCurrencyStruct* entry, bool)
{
    KivApiRelease(entry->value);
    entry->value = nullptr;
}

bool CopyFuncCurrency(KivFuncCurrencyStruct* target, const KivFuncCurrencyStruct* source)
{
    KivCopyFixedText(target->currencyCode, source->currencyCode);
    return KivDupText(target->value, source->value);
}

bool CopyFieldValue(KivFieldValueStruct* target, const KivFieldValueStruct* source)
{
    target->fieldId = source->fieldId;
    return KivCopyValue(&target->value, &source->value);
}

void FreeFieldValue(KivFieldValueStruct* item, bool)
{
    ClientApiFreeValue(&item->value, false);
}

} // namespace

void KivFreeAttach(KivAttachStruct* attach, bool freeStruct)
{
    if (attach == nullptr) {
        return;
    }
    KivApiRelease(attach->name);
    KivApiRelease(attach->filePath);
    KivFinishRecord(attach, freeStruct);
}

void KivFreeCurrency(KivCurrencyStruct* currency, bool freeStruct)
{
    if (currency == nullptr) {
        return;
    }
    KivApiRelease(currency->value);
    ClientApiFreeFuncCurrencyList(&currency->funcList, false);
    KivFinishRecord(currency, freeStruct);
}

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
        KivFreeAttach(value->u.attachVal, true);
        break;
    case KIV_DATA_TYPE_CURRENCY:
        KivFreeCurrency(value->u.currencyVal, true);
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
    for (uint32_t i = 0; list->funcCurrencyList != nullptr && i < list->numItems; ++i) {
        FreeFuncCurrency(&list->funcCurrencyList[i], false);
    }
    KivApiRelease(list->funcCurrencyList);
    KivFinishRecord(list, freeStruct);
}

// ---- copies ----

bool KivCopyAttach(KivAttachStruct* target, const KivAttachStruct* source)
{
    if (target == nullptr) {
        return false;
    }
    if (source == nullptr) {
        KivClearRecord(target);
        return true;
    }
    *target = *source;
    target->name = nullptr;
    target->filePath = nullptr;
    bool ok = KivDupText(target->name, source->name);
    if (source->locType == kInlineBytes && source->reserved != 0 && source->filePath != nullptr) {
        ok = ok && (target->filePath = KivHeapStrNDup(source->filePath, source->reserved)) != nullptr;
    } else {
        ok = ok && KivDupText(target->filePath, source->filePath);
    }
    if (!ok) {
        KivFreeAttach(target, false);
    }
    return ok;
}

bool KivCopyFuncCurrencyList(KivFuncCurrencyList* target, const KivFuncCurrencyList* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr || KivCopyItems(target->funcCurrencyList, target->numItems, source->funcCurrencyList,
                                             source->numItems, CopyFuncCurrency, FreeFuncCurrency);
}

bool KivCopyCurrency(KivCurrencyStruct* target, const KivCurrencyStruct* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    KivCopyFixedText(target->currencyCode, source->currencyCode);
    target->conversionDate = source->conversionDate;
    const bool ok = KivDupText(target->value, source->value) &&
                    KivCopyFuncCurrencyList(&target->funcList, &source->funcList);
    if (!ok) {
        KivFreeCurrency(target, false);
    }
    return ok;
}

bool KivCopyValue(KivValueStruct* target, const KivValueStruct* source)
{
    if (target == nullptr) {
        return false;
    }
    if (source == nullptr) {
        KivClearRecord(target);
        return true;
    }
    *target = *source;
    bool ok = true;
    if (IsTextType(source->dataType)) {
        ok = KivDupText(target->u.charVal, source->u.charVal);
    } else {
        switch (source->dataType) {
        case KIV_DATA_TYPE_BYTES:
            ok = KivDupRecord(target->u.byteListVal, source->u.byteListVal, KivCopyByteList);
            break;
        case KIV_DATA_TYPE_COORDS:
            ok = KivDupRecord(target->u.coordListVal, source->u.coordListVal, KivCopyCoordList);
            break;
        case KIV_DATA_TYPE_ATTACH:
            ok = KivDupRecord(target->u.attachVal, source->u.attachVal, KivCopyAttach);
            break;
        case KIV_DATA_TYPE_CURRENCY:
            ok = KivDupRecord(target->u.currencyVal, source->u.currencyVal, KivCopyCurrency);
            break;
        default:
            break;
        }
    }
    if (!ok) {
        KivClearRecord(target);
    }
    return ok;
}

bool KivCopyValueList(KivValueList* target, const KivValueList* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr || KivCopyItems(target->valueList, target->numItems, source->valueList,
                                             source->numItems, KivCopyValue, ClientApiFreeValue);
}

bool KivCopyFieldValueList(KivFieldValueList* target, const KivFieldValueList* source)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr || KivCopyItems(target->fieldValueList, target->numItems, source->fieldValueList,
                                             source->numItems, CopyFieldValue, FreeFieldValue);
}
