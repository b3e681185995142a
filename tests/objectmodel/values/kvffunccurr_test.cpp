/*
 * Checks the currency value types that copy client API records: one functional amount with its
 * code, a list of them, and a whole currency value with functional entries of its own. The usual
 * path is to build a record with the API's allocator, copy it into a class, release the record or
 * the source object, and only then read the copy. That order matters, because a copy that shared a
 * block with its source would be reading released memory. Two helpers build a currency record and
 * turn its functional entries into comparable text.
 */
#include "objectmodel/values/kvffunccurr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/kivapi/kivapi.h"

namespace kvffunccurr_test {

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
        // Starting from XYZ shows that an empty code clears the old one. In the fourth case, one
        // letter plus a three-byte character makes four bytes; a plain cut at three would leave
        // part of the character, so only "A" is held.
        item.SetCode("XYZ");
        item.SetCode(c.code);
        EXPECT_STREQ(item.GetCurrencyCode(), c.held) << c.code;
        EXPECT_EQ(item.GetApiEntry().currencyCode[3], '\0');
    }
    CKivFuncCurrencyStruct item;
    item.SetCode("GBP");
    // Unlike an empty code, a null one leaves the held code alone.
    item.SetCode(nullptr);
    EXPECT_STREQ(item.GetCurrencyCode(), "GBP");

    KivFuncCurrencyStruct unterminated{};
    // The fourth byte fills the place of the terminator, so the constructor has to stop after
    // "ABC" by itself.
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
    // The argument points into the item's own amount, so the setter has to copy it before
    // releasing the old block.
    item.SetValue(item.GetValue());
    item.SetValue("2.00");
    EXPECT_STREQ(copy.GetValue(), "1.50");
    copy = copy;
    EXPECT_STREQ(copy.GetValue(), "1.50");
}

TEST(FuncCurrencyTest, ListCopiesEntriesAndFindsAmountsByCode)
{
    // Taken before the first allocation, so that the count after the release shows whether the
    // array and both amounts went back.
    const size_t blocks = KivApiOutstandingBlocks();
    KivFuncCurrencyList api{};
    api.funcCurrencyList = static_cast<KivFuncCurrencyStruct*>(KivApiAllocArray(2, sizeof(KivFuncCurrencyStruct)));
    api.numItems = 2;
    api.funcCurrencyList[0].value = KivApiStrDup("11.00");
    std::memcpy(api.funcCurrencyList[0].currencyCode, "USD", 3);
    api.funcCurrencyList[1].value = KivApiStrDup("9.00");
    std::memcpy(api.funcCurrencyList[1].currencyCode, "GBP", 3);

    CKivFuncCurrencyList list(api);
    // The record is a local variable, so only what it points to is released. The list is still
    // alive when the count is back at its start, so its copies are not among the counted blocks.
    ClientApiFreeFuncCurrencyList(&api, false);
    EXPECT_EQ(KivApiOutstandingBlocks(), blocks);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetValueForCode("GBP"), "9.00");
    // A missing code gives an empty text instead of null, and "US" does not match "USD" by its
    // beginning.
    EXPECT_STREQ(list.GetValueForCode("JPY"), "");
    EXPECT_STREQ(list.GetValueForCode("US"), "");

    CKivFuncCurrencyList copy;
    copy = list;
    list.Free();
    // Index 0 of an emptied list and index 2 of a two-entry list are out of range; both deletions
    // leave the lists as they are.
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

// A currency record as the client API hands it out: every text its own C-heap block.
KivCurrencyStruct* ApiCurrency(const char* amount, const char* code,
    const std::vector<std::pair<const char*, const char*>>& functional)
{
    auto* record = static_cast<KivCurrencyStruct*>(KivApiAlloc(sizeof(KivCurrencyStruct)));
    record->value = KivApiStrDup(amount);
    std::snprintf(record->currencyCode, sizeof record->currencyCode, "%s", code);
    record->conversionDate = 1700000000;
    record->funcList.numItems = static_cast<uint32_t>(functional.size());
    record->funcList.funcCurrencyList =
        static_cast<KivFuncCurrencyStruct*>(KivApiAllocArray(functional.size(), sizeof(KivFuncCurrencyStruct)));
    for (std::size_t i = 0; i < functional.size(); ++i) {
        record->funcList.funcCurrencyList[i].value = KivApiStrDup(functional[i].first);
        std::snprintf(record->funcList.funcCurrencyList[i].currencyCode, KIV_CURRENCY_CODE_SIZE, "%s", functional[i].second);
    }
    return record;
}

// Gives entries such as "9.10 EUR". A null amount becomes "(none)", because a std::string cannot
// be built from a null pointer.
std::vector<std::string> Functional(const CKivCurrencyStruct& value)
{
    std::vector<std::string> items;
    for (uint32_t i = 0; i < value.GetFunctionalCount(); ++i) {
        const KivFuncCurrencyStruct& item = value.GetFunctionalArray()[i];
        items.push_back(std::string(item.value != nullptr ? item.value : "(none)") + " " + item.currencyCode);
    }
    return items;
}

TEST(CurrencyStructTest, ValuesOwnTheirAmountsAfterTheRecordAndTheSourceAreGone)
{
    KivValueStruct apiValue{};
    apiValue.dataType = KIV_DATA_TYPE_CURRENCY;
    apiValue.u.currencyVal = ApiCurrency("10.00", "USD", {{"9.10", "EUR"}, {"1500", "JPY"}});
    auto source = std::make_unique<CKivCurrencyStruct>(*apiValue.u.currencyVal);
    ClientApiFreeValue(&apiValue, false);
    CKivCurrencyList list;
    EXPECT_TRUE(list.AddItem(*source));
    CKivCurrencyStruct assigned;
    assigned = *source;
    source.reset();
    // The casts give both pointers one type, which the braced list needs to deduce its element
    // type.
    for (const CKivCurrencyStruct* value : {static_cast<const CKivCurrencyStruct*>(list.GetAt(0)), static_cast<const CKivCurrencyStruct*>(&assigned)}) {
        EXPECT_STREQ(value->GetValue(), "10.00");
        EXPECT_STREQ(value->GetCurrencyCode(), "USD");
        EXPECT_EQ(value->GetConversionDate(), 1700000000);
        EXPECT_EQ(Functional(*value), (std::vector<std::string>{"9.10 EUR", "1500 JPY"}));
    }
    std::unique_ptr<CKivFuncCurrencyList> made(assigned.MakeFunctionalList());
    ASSERT_EQ(made->GetCount(), 2);
    EXPECT_STREQ(made->GetValueForCode("JPY"), "1500");
    EXPECT_STREQ(made->GetValueForCode("GBP"), "");
    assigned.SetFunctionalFromList(*made);
    // The list goes before the value is read, so the entries must have been copied out of it.
    made.reset();
    EXPECT_EQ(Functional(assigned), (std::vector<std::string>{"9.10 EUR", "1500 JPY"}));
}

TEST(CurrencyStructTest, SetFunctionalAtReplacesOneEntryWithinTheEntries)
{
    CKivCurrencyStruct value;
    // The amounts are string literals, which nobody may free or change, so the value has to take
    // copies of them.
    const KivFuncCurrencyStruct entries[] = {{const_cast<char*>("9.10"), "EUR"}, {const_cast<char*>("1500"), "JPY"}};
    value.SetFunctionalArray(2, entries);
    // These are the indexes just outside the valid 0 and 1.
    for (int index : {-1, 2}) {
        EXPECT_FALSE(value.SetFunctionalAt(index, "1.00", "GBP"));
    }
    EXPECT_EQ(Functional(value), (std::vector<std::string>{"9.10 EUR", "1500 JPY"}));
    EXPECT_TRUE(value.SetFunctionalAt(0, "5.00", "EUR"));
    EXPECT_EQ(Functional(value), (std::vector<std::string>{"5.00 EUR", "1500 JPY"}));
    // An over-long code keeps three bytes; an empty amount holds none.
    EXPECT_TRUE(value.SetFunctionalAt(1, "", "EURO"));
    EXPECT_EQ(Functional(value), (std::vector<std::string>{"5.00 EUR", "(none) EUR"}));
    value.SetCode("GBP");
    value.SetCode(nullptr);
    EXPECT_STREQ(value.GetCurrencyCode(), "GBP");
    value.SetCode("");
    EXPECT_STREQ(value.GetCurrencyCode(), "");
}

}  // namespace kvffunccurr_test
