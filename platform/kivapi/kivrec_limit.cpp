/*
 * Releases and copies field limits, whose data type selects the union member in use and so which
 * pointers the record owns. Copying starts from a plain assignment of the whole record and then
 * replaces each owned pointer with a copy from the given pool. A failed copy is undone by the free
 * routine, so the two switches must agree on what each type owns, and no pointer of the source may
 * remain in the target when that happens.
 */
#include "platform/kivapi/kivrec_limit.h"

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivCurrencyDetailList, currencyDetailList);
KIV_ASSERT_COUNTED_LIST(KivFieldLimitList, fieldLimitList);

namespace {

void FreeCurrencyDetails(KivCurrencyDetailList* list)
{
    KivFreeItems(list->currencyDetailList, list->numItems);
}

} // namespace

void ClientApiFreeFieldLimit(KivFieldLimitStruct* limit, bool freeStruct)
{
    if (limit == nullptr) {
        return;
    }
    // Integer, real, attachment and column limits hold only numbers and fall to the default. The
    // type must still be intact here, so the record is emptied after the switch.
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
        // The qualifier is embedded in the limit, so only the tree below it is released.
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
    KivFreeItems(list->fieldLimitList, list->numItems, ClientApiFreeFieldLimit);
    KivFinishRecord(list, freeStruct);
}


// ---- copies ----

namespace {

// Gives the target its own enumeration items. The style picks the item type, as a bare name and a
// name with a number differ in size.
bool CopyEnumItems(KivEnumLimitsStruct& target, const KivEnumLimitsStruct& source, KivPool pool)
{
    // The target still holds the source's pointer and count from the record assignment. Clearing
    // them keeps an unknown style from sharing the source's block, and such a style then succeeds
    // with no items.
    target.u.names = nullptr;
    target.numItems = 0;
    switch (source.listStyle) {
    case KIV_ENUM_STYLE_NAMES:
        if (!KivCopyItems(target.u.names, target.numItems, source.u.names, source.numItems, pool)) {
            return false;
        }
        // The block copy takes the names as they are; copying each again as fixed text ensures a
        // terminator, so a name holds at most 254 bytes before it.
        for (uint32_t i = 0; i < target.numItems; ++i) {
            KivCopyFixedText(target.u.names[i], source.u.names[i]);
        }
        return true;
    case KIV_ENUM_STYLE_NUMBERED:
        if (!KivCopyItems(target.u.items, target.numItems, source.u.items, source.numItems, pool)) {
            return false;
        }
        for (uint32_t i = 0; i < target.numItems; ++i) {
            KivCopyFixedText(target.u.items[i].itemName, source.u.items[i].itemName);
        }
        return true;
    default:
        return true;
    }
}

bool CopyCurrencyDetails(KivCurrencyDetailList& target, const KivCurrencyDetailList& source, KivPool pool)
{
    if (!KivCopyItems(target.currencyDetailList, target.numItems, source.currencyDetailList, source.numItems, pool)) {
        return false;
    }
    // Codes are copied a second time as fixed texts for the same reason as enumeration names; the
    // precision beside each code is already right.
    for (uint32_t i = 0; i < target.numItems; ++i) {
        KivCopyFixedText(target.currencyDetailList[i].currencyCode, source.currencyDetailList[i].currencyCode);
    }
    return true;
}

} // namespace

bool KivCopyFieldLimit(KivFieldLimitStruct* target, const KivFieldLimitStruct* source, KivPool pool)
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
    switch (source->dataType) {
    case KIV_DATA_TYPE_CHAR: {
        KivCharLimitsStruct& limits = target->u.charLimits;
        KivCopyFixedText(limits.charMenu, source->u.charLimits.charMenu);
        ok = KivDupText(limits.pattern, source->u.charLimits.pattern, pool);
        break;
    }
    case KIV_DATA_TYPE_ENUM:
        ok = CopyEnumItems(target->u.enumLimits, source->u.enumLimits, pool);
        break;
    case KIV_DATA_TYPE_DECIMAL: {
        KivDecimalLimitsStruct& limits = target->u.decimalLimits;
        // If copying the low bound fails, && skips the high bound. Without this line the target
        // would still point to the source's high bound, and the cleanup would release it.
        limits.rangeHigh = nullptr;
        ok = KivDupText(limits.rangeLow, source->u.decimalLimits.rangeLow, pool) &&
             KivDupText(limits.rangeHigh, source->u.decimalLimits.rangeHigh, pool);
        break;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        KivCurrencyLimitsStruct& limits = target->u.currencyLimits;
        const KivCurrencyLimitsStruct& from = source->u.currencyLimits;
        // Everything after the low bound is cleared up front because the chain stops at the first
        // failure. If the high bound fails, for instance, both currency lists are already empty
        // and the cleanup leaves the source's lists alone.
        limits.rangeHigh = nullptr;
        limits.functionalCurrencies = KivCurrencyDetailList{};
        limits.allowableCurrencies = KivCurrencyDetailList{};
        ok = KivDupText(limits.rangeLow, from.rangeLow, pool) && KivDupText(limits.rangeHigh, from.rangeHigh, pool) &&
             CopyCurrencyDetails(limits.functionalCurrencies, from.functionalCurrencies, pool) &&
             CopyCurrencyDetails(limits.allowableCurrencies, from.allowableCurrencies, pool);
        break;
    }
    case KIV_DATA_TYPE_TABLE: {
        KivTableLimitsStruct& table = target->u.tableLimits;
        const KivTableLimitsStruct& from = source->u.tableLimits;
        KivCopyFixedText(table.schema, from.schema);
        KivCopyFixedText(table.server, from.server);
        KivCopyFixedText(table.sampleSchema, from.sampleSchema);
        KivCopyFixedText(table.sampleServer, from.sampleServer);
        // The qualifier needs no clearing beforehand, since KivCopyQualifier leaves its target
        // empty when it fails.
        ok = KivCopyQualifier(&table.qualifier, &from.qualifier, pool);
        break;
    }
    default:
        break;
    }
    if (!ok) {
        // The target's data type is already set, so the free routine finds the parts copied so far
        // and then empties the record.
        ClientApiFreeFieldLimit(target, false);
    }
    return ok;
}
