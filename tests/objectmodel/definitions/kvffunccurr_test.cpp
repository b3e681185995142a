/*
 * Tests a currency code with its amount, and the list of such entries. The entry tests cover how
 * codes are cut and who owns the amount text; the list test builds an API list, copies it, frees
 * the source and then works on the copies alone, so a shared pointer would show up there.
 */
#include "objectmodel/definitions/kvffunccurr.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kivapi/kivapi.h"

namespace {

TEST(FuncCurrencyTest, CodesKeepAtMostThreeBytesAndATerminator)
{
    struct Case
    {
        const char* code;
        const char* held;
    };
    const Case cases[] = {
        {"USD", "USD"},
        {"EURO", "EUR"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},  // one three-byte character fits
        {"A\xe2\x82\xac", "A"},             // a character is never split
        {"", ""},
    };
    for (const Case& c : cases) {
        CKivFuncCurrencyStruct item;
        // A code set beforehand shows that a new one replaces it fully: "" must leave nothing of
        // "XYZ", whereas null further down keeps the old code.
        item.SetCode("XYZ");
        item.SetCode(c.code);
        EXPECT_STREQ(item.GetCurrencyCode(), c.held) << c.code;
        EXPECT_EQ(item.GetApiEntry().currencyCode[3], '\0');
    }
    CKivFuncCurrencyStruct item;
    item.SetCode("GBP");
    item.SetCode(nullptr);
    EXPECT_STREQ(item.GetCurrencyCode(), "GBP");

    KivFuncCurrencyStruct unterminated{};
    // All four bytes are filled, leaving no terminator; the copy has to put one in the fourth.
    std::memcpy(unterminated.currencyCode, "ABCD", 4);
    EXPECT_STREQ(CKivFuncCurrencyStruct(unterminated).GetCurrencyCode(), "ABC");
}

TEST(FuncCurrencyTest, AmountsAreOwnedAndNeverEmpty)
{
    CKivFuncCurrencyStruct item;
    item.SetValue("");
    EXPECT_EQ(item.GetValue(), nullptr);
    item.SetValue("1.50");
    CKivFuncCurrencyStruct copy(item);
    // The argument is the item's own text, so it must be copied before the old text is released.
    item.SetValue(item.GetValue());
    item.SetValue("2.00");
    EXPECT_STREQ(copy.GetValue(), "1.50");
    copy = copy;
    EXPECT_STREQ(copy.GetValue(), "1.50");
}

TEST(FuncCurrencyTest, ListCopiesEntriesAndFindsAmountsByCode)
{
    const size_t blocks = KivApiOutstandingBlocks();
    KivFuncCurrencyList api{};
    api.funcCurrencyList = static_cast<KivFuncCurrencyStruct*>(KivApiAllocArray(2, sizeof(KivFuncCurrencyStruct)));
    api.numItems = 2;
    api.funcCurrencyList[0].value = KivApiStrDup("11.00");
    std::memcpy(api.funcCurrencyList[0].currencyCode, "USD", 3);
    api.funcCurrencyList[1].value = KivApiStrDup("9.00");
    std::memcpy(api.funcCurrencyList[1].currencyCode, "GBP", 3);

    CKivFuncCurrencyList list(api);
    // The list is read only after its source is freed, and the block count must be back at its
    // starting value.
    ClientApiFreeFuncCurrencyList(&api, false);
    EXPECT_EQ(KivApiOutstandingBlocks(), blocks);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetValueForCode("GBP"), "9.00");
    EXPECT_STREQ(list.GetValueForCode("JPY"), "");
    // A code must match in full; a prefix finds nothing and gives "", not null.
    EXPECT_STREQ(list.GetValueForCode("US"), "");

    CKivFuncCurrencyList copy;
    copy = list;
    list.Free();
    // Deleting from an empty list, or at an index equal to the count, changes nothing.
    list.DeleteItem(0);
    copy.DeleteItem(2);
    EXPECT_EQ(copy.GetCount(), 2);
    copy.DeleteItem(0);
    EXPECT_STREQ(copy.GetAt(0)->GetCurrencyCode(), "GBP");
    EXPECT_EQ(copy.GetAt(1), nullptr);
    EXPECT_TRUE(copy.InsertItem(0, CKivFuncCurrencyStruct()));
    EXPECT_FALSE(copy.InsertItem(5, CKivFuncCurrencyStruct()));
    EXPECT_EQ(copy.GetCount(), 2);
}

} // namespace
