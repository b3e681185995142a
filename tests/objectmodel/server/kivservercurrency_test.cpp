/*
 * Checks how CKivServerCurrency turns rows of field values into currency codes, precisions and
 * names. Rows builds such rows in memory, and its List result points into its own containers, so
 * the builder must outlive the list. StoreCodes fills the details first; StoreLocalNames then
 * changes names of codes already there, and GetPrecision and FindName read the outcome. The
 * objects are made with a null server, so the rows are their one source of data.
 */
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivservercurrency.h"

namespace kivservercurrency_test {

// Rows of an entry list with field values, built in the test; each value is a text or an
// integer.
class Rows
{
public:
    // A non-null text makes a character value and the number is ignored; a null text makes an
    // integer. So {kPrecisionField, nullptr, 2} is the integer 2, and {kPrecisionField, "4", 0} is
    // the text "4".
    struct Value
    {
        uint32_t fieldId;
        const char* text;
        int32_t number;
    };

    Rows& Add(std::vector<Value> values)
    {
        std::vector<KivFieldValueStruct>& fields = m_fields.emplace_back();
        for (const Value& value : values) {
            KivFieldValueStruct field{};
            field.fieldId = value.fieldId;
            if (value.text != nullptr) {
                field.value.dataType = KIV_DATA_TYPE_CHAR;
                // The pointer is stored without copying the text, so the text must live as long as
                // the rows; the string literals used by the tests do.
                field.value.u.charVal = const_cast<char*>(value.text);
            } else {
                field.value.dataType = KIV_DATA_TYPE_INTEGER;
                field.value.u.intVal = value.number;
            }
            fields.push_back(field);
        }
        // The address of the fields is taken after the last push_back, since growing the vector
        // would move them and leave the list pointing at freed memory.
        m_lists.push_back({static_cast<uint32_t>(fields.size()), fields.data()});
        return *this;
    }
    KivEntryListFieldValueList List()
    {
        // Starting from an empty vector lets List be called again after more rows are added, but
        // that rebuild invalidates the list returned earlier.
        m_rows.clear();
        for (KivFieldValueList& list : m_lists) {
            KivEntryListFieldValueStruct row{};
            row.entryValues = &list;
            m_rows.push_back(row);
        }
        return {static_cast<uint32_t>(m_rows.size()), m_rows.data()};
    }

private:
    std::deque<std::vector<KivFieldValueStruct>> m_fields;
    // Adding at the end of a deque leaves existing elements in place, so the entryValues pointers
    // taken by List stay valid when Add is called later.
    std::deque<KivFieldValueList> m_lists;
    std::vector<KivEntryListFieldValueStruct> m_rows;
};

using S = CKivServerCurrency;

TEST(ServerCurrencyPartTest, CodesPrecisionsAndNamesComeFromTheRows)
{
    CKivServerCurrency currency(nullptr);
    EXPECT_EQ(currency.GetRatioCache()->GetServer(), nullptr);
    Rows rows;
    rows.Add({{S::kCodeField, "EUR", 0}, {S::kPrecisionField, nullptr, 2}, {S::kDisplayNameField, "Euro", 0}})
        .Add({{S::kCodeField, "JPY", 0}, {S::kPrecisionField, nullptr, 0}})
        // A precision that is not an integer is left at its default.
        .Add({{S::kCodeField, "XAU", 0}, {S::kPrecisionField, "4", 0}, {S::kDisplayNameField, "Gold", 0}});
    const KivEntryListFieldValueList list = rows.List();
    ASSERT_TRUE(currency.StoreCodes(list, currency.GetDetails()));
    EXPECT_EQ(currency.GetDetails().GetCount(), 3);
    EXPECT_EQ(currency.GetPrecision(CGNString("EUR")), 2);
    EXPECT_EQ(currency.GetPrecision(CGNString("JPY")), 0);
    // Codes are compared with their case, so "eur" is unknown and gives -1. That differs from the
    // 0 of JPY, which is a stored precision.
    EXPECT_EQ(currency.GetPrecision(CGNString("eur")), -1);
    EXPECT_EQ(currency.GetPrecision(CGNString("XAU")), static_cast<int>(CKivCurrencyDetail().GetPrecision()));

    // The preset text separates two outcomes. JPY is known but has no display name, so the call is
    // true and empties the name; USD is unknown, so the call is false and leaves the name alone.
    CGNString name("unchanged");
    EXPECT_TRUE(currency.FindName(CGNString("EUR"), name));
    EXPECT_EQ(name, "Euro");
    EXPECT_TRUE(currency.FindName(CGNString("JPY"), name));
    EXPECT_EQ(name, "");
    name = "unchanged";
    EXPECT_FALSE(currency.FindName(CGNString("USD"), name));
    EXPECT_EQ(name, "unchanged");

    // A second store replaces the first.
    Rows second;
    second.Add({{S::kCodeField, "USD", 0}, {S::kPrecisionField, nullptr, 2}});
    const KivEntryListFieldValueList list2 = second.List();
    ASSERT_TRUE(currency.StoreCodes(list2, currency.GetDetails()));
    EXPECT_EQ(currency.GetDetails().GetCount(), 1);
    EXPECT_EQ(currency.GetPrecision(CGNString("EUR")), -1);
    EXPECT_FALSE(currency.FindName(CGNString("EUR"), name));
}

TEST(ServerCurrencyPartTest, LocalNamesReplaceTheNamesOfTheirCodesOnly)
{
    CKivServerCurrency currency(nullptr);
    Rows rows;
    rows.Add({{S::kCodeField, "EUR", 0}, {S::kDisplayNameField, "Euro", 0}})
        .Add({{S::kCodeField, "USD", 0}, {S::kDisplayNameField, "Dollar", 0}});
    const KivEntryListFieldValueList list = rows.List();
    ASSERT_TRUE(currency.StoreCodes(list, currency.GetDetails()));
    Rows local;
    // One row matches a stored code, one has a code that was not stored and one has no code. Just
    // the first has an effect: EUR gets the new name, and GBP is not added.
    local.Add({{S::kCodeField, "EUR", 0}, {S::kLocalNameField, "Euro (de)", 0}})
        .Add({{S::kCodeField, "GBP", 0}, {S::kLocalNameField, "Pfund", 0}})
        .Add({{S::kLocalNameField, "no code", 0}});
    const KivEntryListFieldValueList localList = local.List();
    currency.StoreLocalNames(localList);
    CGNString name;
    EXPECT_TRUE(currency.FindName(CGNString("EUR"), name));
    EXPECT_EQ(name, "Euro (de)");
    EXPECT_TRUE(currency.FindName(CGNString("USD"), name));
    EXPECT_EQ(name, "Dollar");
    EXPECT_FALSE(currency.FindName(CGNString("GBP"), name));
}

TEST(ServerCurrencyPartTest, ALocaleChangeMarksNamesPendingOnlyOnceCodesAreLoaded)
{
    CKivServerCurrency currency(nullptr);
    currency.OnLocaleChanged();
    EXPECT_FALSE(currency.namesPending);
    // Setting the flag by hand stands for a finished load, so the two calls of OnLocaleChanged
    // differ in nothing else.
    currency.codesLoaded = true;
    currency.OnLocaleChanged();
    EXPECT_TRUE(currency.namesPending);
}

} // namespace kivservercurrency_test
