/*
 * Builds field limits whose records own blocks from the API allocator and checks that releasing
 * them brings the count of outstanding blocks back to its starting value. ApiLimitList hands the
 * caller a complete list made of such blocks. The test empties one list limit by limit before
 * releasing its shell, and releases a second, still filled list in one call.
 */
#include "platform/kivapi/kivrec_limit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kivapi/kivalloc.h"
#include "tests/support/apirecords.h"

namespace kivrec_limit_test {

// A list of limits as a multiple-field read hands them out: one of each kind that points
// to something, the table limit with a qualifier tree.
KivFieldLimitList* ApiLimitList()
{
    auto* list = static_cast<KivFieldLimitList*>(KivApiAlloc(sizeof(KivFieldLimitList)));
    list->numItems = 5;
    list->fieldLimitList = ApiArray<KivFieldLimitStruct>(5);
    KivFieldLimitStruct* limits = list->fieldLimitList;

    limits[0].dataType = KIV_DATA_TYPE_CHAR;
    limits[0].u.charLimits.pattern = KivApiStrDup("$ALPHA$");
    limits[1].dataType = KIV_DATA_TYPE_ENUM;
    limits[1].u.enumLimits.listStyle = KIV_ENUM_STYLE_NUMBERED;
    limits[1].u.enumLimits.numItems = 2;
    limits[1].u.enumLimits.u.items = ApiArray<KivEnumItemStruct>(2);
    limits[2].dataType = KIV_DATA_TYPE_DECIMAL;
    limits[2].u.decimalLimits.rangeLow = KivApiStrDup("0.5");
    limits[3].dataType = KIV_DATA_TYPE_CURRENCY;
    limits[3].u.currencyLimits.rangeHigh = KivApiStrDup("100");
    limits[3].u.currencyLimits.allowableCurrencies = {1, ApiArray<KivCurrencyDetailStruct>(1)};
    limits[3].u.currencyLimits.functionalCurrencies = {2, ApiArray<KivCurrencyDetailStruct>(2)};
    limits[4].dataType = KIV_DATA_TYPE_TABLE;
    KivQualifierStruct& qualifier = limits[4].u.tableLimits.qualifier;
    // The tree hangs three blocks below the limit: the node under NOT, its relational operator and
    // the text "x" in the right operand. A release has to follow both operations and the operand's
    // tag to reach the last one.
    qualifier.operation = KIV_COND_OP_NOT;
    qualifier.u.notQual = static_cast<KivQualifierStruct*>(KivApiAlloc(sizeof(KivQualifierStruct)));
    qualifier.u.notQual->operation = KIV_COND_OP_REL_OP;
    qualifier.u.notQual->u.relOp = static_cast<KivRelOpStruct*>(KivApiAlloc(sizeof(KivRelOpStruct)));
    qualifier.u.notQual->u.relOp->operandRight.tag = KIV_OPERAND_VALUE;
    qualifier.u.notQual->u.relOp->operandRight.u.value.dataType = KIV_DATA_TYPE_CHAR;
    qualifier.u.notQual->u.relOp->operandRight.u.value.u.charVal = KivApiStrDup("x");
    return list;
}

TEST(ClientApiFreeFieldLimit, ReleasesWhatEveryKindOfLimitOwns)
{
    const std::size_t before = KivApiOutstandingBlocks();
    KivFieldLimitList* list = ApiLimitList();
    for (uint32_t i = 0; i < list->numItems; ++i) {
        // The limit is an element of the list's array and no block of its own, so false is passed
        // to keep the release from freeing it.
        ClientApiFreeFieldLimit(&list->fieldLimitList[i], false);
        const KivFieldLimitStruct zero{};
        // An emptied limit must be all zero bytes, because the whole list is released again below
        // and would otherwise free the same pointers twice.
        EXPECT_EQ(std::memcmp(&list->fieldLimitList[i], &zero, sizeof zero), 0) << i;
    }
    EXPECT_EQ(KivApiOutstandingBlocks(), before + 2); // the array and the list record

    ClientApiFreeFieldLimitList(ApiLimitList(), true);
    // This list's limits are already empty, so only its array and list record remain to be freed.
    ClientApiFreeFieldLimitList(list, true);
    EXPECT_EQ(KivApiOutstandingBlocks(), before);
    ClientApiFreeFieldLimit(nullptr, true);
}

}  // namespace kivrec_limit_test
