/*
 * Frees and deep-copies field values, the records a value can point to, and the lists built from
 * them. A value's data type selects the live union member, and both directions branch on it. Lists
 * hand a per-item routine to KivFreeItems or KivCopyItems, and the small helpers at the top fit
 * item types to those calls. Public copy routines fail on a null target and turn a null source
 * into an empty record.
 */
#include "platform/kivapi/kivrec_values.h"

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivrec_core.h"

namespace {

constexpr int32_t kInlineBytes = 2; // attachment location type whose path holds the bytes

void FreeFuncCurrency(KivFuncCurrencyStruct* entry, bool)
{
    KivApiRelease(entry->value);
    entry->value = nullptr;
}

// Gives the entry its own value text. FreeFuncCurrency is its counterpart, so a pointer added to
// the entry has to be handled in both.
bool CopyFuncCurrency(KivFuncCurrencyStruct* target, const KivFuncCurrencyStruct* source, KivPool pool)
{
    KivCopyFixedText(target->currencyCode, source->currencyCode);
    return KivDupText(target->value, source->value, pool);
}

bool CopyFieldValue(KivFieldValueStruct* target, const KivFieldValueStruct* source, KivPool pool)
{
    target->fieldId = source->fieldId;
    return KivCopyValue(&target->value, &source->value, pool);
}

// The value is embedded in the item, so its contents are released but never the value record
// itself.
void FreeFieldValue(KivFieldValueStruct* item, bool)
{
    ClientApiFreeValue(&item->value, false);
}

// Here the inner list is an element of the outer list's array, not a block of its own, so the flag
// is ignored and false passed on.
void FreeValueList(KivValueList* list, bool)
{
    ClientApiFreeValueList(list, false);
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
    // The function list is embedded in the currency record, unlike the value text, and is
    // therefore only emptied.
    ClientApiFreeFuncCurrencyList(&currency->funcList, false);
    KivFinishRecord(currency, freeStruct);
}

void ClientApiFreeValue(KivValueStruct* value, bool freeStruct)
{
    if (value == nullptr) {
        return;
    }
    // The type must be checked before the union is touched, because the members other than these
    // are not owned pointers. Byte lists, coordinate lists, attachments and currencies are
    // separate records, so they are released whole.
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
    // This comes last, since it wipes or releases the data type that the switch needs.
    KivFinishRecord(value, freeStruct);
}

void ClientApiFreeValueList(KivValueList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->valueList, list->numItems, ClientApiFreeValue);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeValueListList(KivValueListList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->valueListList, list->numItems, FreeValueList);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeFieldValueList(KivFieldValueList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->fieldValueList, list->numItems, FreeFieldValue);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeFuncCurrencyList(KivFuncCurrencyList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->funcCurrencyList, list->numItems, FreeFuncCurrency);
    KivFinishRecord(list, freeStruct);
}

// ---- copies ----

bool KivCopyAttach(KivAttachStruct* target, const KivAttachStruct* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    if (source == nullptr) {
        KivClearRecord(target);
        return true;
    }
    *target = *source;
    // The assignment above also copied the source's pointers. They are dropped at once, or a
    // failure below would make KivFreeAttach release memory that belongs to the source.
    target->name = nullptr;
    target->filePath = nullptr;
    bool ok = KivDupText(target->name, source->name, pool);
    // For inline bytes, reserved serves as the length: location type 2 with reserved 5 asks for 5
    // bytes of filePath. With a zero length or another location type the path is copied as
    // ordinary text.
    if (source->locType == kInlineBytes && source->reserved != 0 && source->filePath != nullptr) {
        ok = ok && (target->filePath = KivPoolStrNDup(pool, source->filePath, source->reserved)) != nullptr;
    } else {
        ok = ok && KivDupText(target->filePath, source->filePath, pool);
    }
    if (!ok) {
        // The name may already be copied when the path fails, so both are released; a path never
        // reached is still null.
        KivFreeAttach(target, false);
    }
    return ok;
}

bool KivCopyFuncCurrencyList(KivFuncCurrencyList* target, const KivFuncCurrencyList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // KivCopyItems gets the entry's copy and free routines as a pair, and they must cover the same
    // owned pointers.
    return source == nullptr || KivCopyItems(target->funcCurrencyList, target->numItems, source->funcCurrencyList,
                                             source->numItems, CopyFuncCurrency, FreeFuncCurrency, pool);
}

bool KivCopyCurrency(KivCurrencyStruct* target, const KivCurrencyStruct* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    // Starting from a cleared record leaves the function list empty if the value text fails, so
    // the cleanup below has no items to visit.
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    KivCopyFixedText(target->currencyCode, source->currencyCode);
    target->conversionDate = source->conversionDate;
    const bool ok = KivDupText(target->value, source->value, pool) &&
                    KivCopyFuncCurrencyList(&target->funcList, &source->funcList, pool);
    if (!ok) {
        KivFreeCurrency(target, false);
    }
    return ok;
}

bool KivCopyValue(KivValueStruct* target, const KivValueStruct* source, KivPool pool)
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
    // The assignment above is all that plain values need, but for owning types it leaves the
    // source's pointer in the target. Each type that ClientApiFreeValue releases therefore needs a
    // duplicate here; otherwise source and target would both release the same memory.
    if (KivValueHoldsText(source->dataType)) {
        ok = KivDupText(target->u.charVal, source->u.charVal, pool);
    } else {
        switch (source->dataType) {
        case KIV_DATA_TYPE_BYTES:
            ok = KivDupRecord(target->u.byteListVal, source->u.byteListVal, KivCopyByteList, pool);
            break;
        case KIV_DATA_TYPE_COORDS:
            ok = KivDupRecord(target->u.coordListVal, source->u.coordListVal, KivCopyCoordList, pool);
            break;
        case KIV_DATA_TYPE_ATTACH:
            ok = KivDupRecord(target->u.attachVal, source->u.attachVal, KivCopyAttach, pool);
            break;
        case KIV_DATA_TYPE_CURRENCY:
            ok = KivDupRecord(target->u.currencyVal, source->u.currencyVal, KivCopyCurrency, pool);
            break;
        default:
            break;
        }
    }
    if (!ok) {
        // A value has a single payload, the one whose copy just failed, so there is nothing else
        // to free. Clearing removes the data type and any pointer still shared with the source.
        KivClearRecord(target);
    }
    return ok;
}

bool KivCopyValueList(KivValueList* target, const KivValueList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // The items are full values, so an attachment or currency in the list is duplicated too. A
    // null source succeeds and leaves an empty list.
    return source == nullptr || KivCopyItems(target->valueList, target->numItems, source->valueList,
                                             source->numItems, KivCopyValue, ClientApiFreeValue, pool);
}

bool KivCopyFieldValueList(KivFieldValueList* target, const KivFieldValueList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // CopyFieldValue carries the field id over and copies the value deeply, so the new list shares
    // no memory with the source.
    return source == nullptr || KivCopyItems(target->fieldValueList, target->numItems, source->fieldValueList,
                                             source->numItems, CopyFieldValue, FreeFieldValue, pool);
}
