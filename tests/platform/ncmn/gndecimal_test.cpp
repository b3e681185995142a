// Decimal and currency texts in the C locale and in regional form, and the
// regional settings they read.

#include <gtest/gtest.h>

#include "platform/ncmn/gndecimal.h"
#include "platform/ncmn/lclocale.h"

namespace gndecimal_test {

// Swaps the roles of point and comma and puts the currency code before the amount; the rest stays
// at the defaults.
CLCRegionalSettings CommaSettings()
{
    CLCRegionalSettings settings;
    settings.m_decimalSymbol = ",";
    settings.m_thousandSeparator = ".";
    settings.m_currencyCodeFirst = true;
    return settings;
}

TEST(CLCGlobalLocale, ScopedSettingsRestoreTheEarlierOnes)
{
    CLCGlobalLocale* global = CLCGlobalLocale::Instance();
    // Starts from known settings, since the checks after the inner block expect the default
    // symbols.
    global->ResetToDefault();
    const CLCLocale before = global->GetLocale();
    {
        CLCScopedSettings comma(CommaSettings());
        EXPECT_STREQ(global->GetDecimalSymbol(), ",");
        EXPECT_STREQ(global->GetThousandSeparator(), ".");
        // A locale taken earlier keeps its snapshot.
        EXPECT_STREQ(before.GetDecimalSymbol(), ".");
        CGNString real("12.5");
        // The call reads the settings in force at that moment: "12.5" becomes "12,5" inside this
        // block and stays unchanged after it.
        CLCLocale::RegionalizeDecimalSeparator(real);
        EXPECT_STREQ(real, "12,5");
    }
    // The end of the block destroyed the scoped object, which put the earlier settings back.
    EXPECT_STREQ(global->GetDecimalSymbol(), ".");
    EXPECT_EQ(global->GetLanguageId(), 0x0409);
    CGNString real("12.5");
    CLCLocale::RegionalizeDecimalSeparator(real);
    EXPECT_STREQ(real, "12.5");
}

struct Conversion {
    const char* text;
    const char* expected;  // null: refused
};

// Takes the conversion as a member pointer so that both directions share the checks. The group
// argument is passed through: 1 asks for thousand separators, 0 for none.
void ExpectConversions(const Conversion* cases, size_t count, int (CGNDecimal::*convert)(int), int group)
{
    for (size_t i = 0; i < count; ++i) {
        CGNDecimal decimal(cases[i].text);
        EXPECT_EQ((decimal.*convert)(group) != 0, cases[i].expected != nullptr) << cases[i].text;
        // A refused text must stay in the display buffer exactly as it was given.
        EXPECT_STREQ(decimal.GetDisplayBuffer(), cases[i].expected ? cases[i].expected : cases[i].text)
            << cases[i].text;
    }
}

TEST(CGNDecimal, ConvertsToTheCLocale)
{
    CLCScopedSettings defaults{CLCRegionalSettings()};
    // Spaces and a plus sign are dropped, and a minus at the end moves to the front, so " 100- "
    // becomes "-100". A bare point at either end is kept. Exponents and, under these settings,
    // thousand separators are refused.
    const Conversion plain[] = {
        {"1234.50", "1234.50"}, {" 100- ", "-100"}, {"+5", "5"},  {".5", ".5"},    {"7.", "7."},
        {"1,234", nullptr},     {"1e5", nullptr},   {"-", nullptr}, {"--1", nullptr}, {"1.2.3", nullptr},
    };
    ExpectConversions(plain, std::size(plain), &CGNDecimal::ConvertToCLocale, 0);
    const Conversion grouped[] = {{"-1234567.5", "-1,234,567.5"}, {"123", "123"}};
    ExpectConversions(grouped, std::size(grouped), &CGNDecimal::ConvertToCLocale, 1);

    CLCScopedSettings comma(CommaSettings());
    // Under comma settings either mark is taken as the decimal symbol, but not both in one text.
    const Conversion regional[] = {{"1234,5", "1234.5"}, {"1234.5", "1234.5"}, {"1,2.3", nullptr}};
    ExpectConversions(regional, std::size(regional), &CGNDecimal::ConvertToCLocale, 0);
}

TEST(CGNDecimal, ConvertsToRegionalForm)
{
    CLCScopedSettings defaults{CLCRegionalSettings()};
    // Unlike the C form, the regional form puts a zero before a leading point. A text that is
    // already grouped is accepted and comes out unchanged.
    const Conversion point[] = {{"-1234567.25", "-1,234,567.25"}, {".5", "0.5"}, {"1,234.5", "1,234.5"}};
    ExpectConversions(point, std::size(point), &CGNDecimal::ConvertToRegionalLocale, 1);

    CLCScopedSettings comma(CommaSettings());
    // The digits are grouped from the right and the two symbols swapped. "-.00" keeps its sign and
    // both decimals, so zero is not normalized.
    const Conversion grouped[] = {{"-1234567.25", "-1.234.567,25"}, {"-.00", "-0,00"}, {"12,a", nullptr}};
    ExpectConversions(grouped, std::size(grouped), &CGNDecimal::ConvertToRegionalLocale, 1);
    const Conversion ungrouped[] = {{"1234567.25", "1234567,25"}};
    ExpectConversions(ungrouped, std::size(ungrouped), &CGNDecimal::ConvertToRegionalLocale, 0);
}

TEST(CGNDecimal, ApplyExponentMovesThePoint)
{
    struct Case {
        const char* text;
        int exponent;
        const char* expected;
    };
    // The point moves right for a positive exponent and left for a negative one, with zeros filled
    // in: "12.5" by -3 gives "0.0125". Zeros in front go, as "007" by -1 gives "0.7", but an
    // exponent of 0 keeps the last zero of "0.50".
    const Case cases[] = {
        {"12.5", 3, "12500"}, {"12.5", -3, "0.0125"}, {"-1.5", 1, "-15"}, {"0.50", 0, "0.50"}, {"007", -1, "0.7"},
    };
    for (const Case& c : cases) {
        CGNDecimal decimal(c.text);
        ASSERT_TRUE(decimal.ApplyExponent(c.exponent)) << c.text;
        EXPECT_STREQ(decimal.GetDisplayBuffer(), c.expected) << c.text;
    }
    CGNDecimal bad("1e5");
    EXPECT_FALSE(bad.ApplyExponent(1));
}

// Exact order, also where doubles round two numbers to the same value; zeros in front, zeros
// after the point and the sign of zero do not count.
TEST(CGNDecimal, CompareOrdersExactly)
{
    struct Case {
        const char* left;
        const char* right;
        int order;
    };
    // For two negative numbers the larger magnitude is the smaller number, so -10.5 comes before
    // -9.75. In the last pair "7-" means -7.
    const Case cases[] = {
        {"12345678901234567890.1", "12345678901234567890.2", -1},
        {"0.10000000000000000001", "0.1", 1},
        {"1.50", "001.5", 0},
        {"-0", ".0", 0},
        {"-2", "1", -1},
        {"-10.5", "-9.75", -1},
        {"1.4", "1.45", -1},
        {"99", "100", -1},
        {" 7 ", "7-", 1},
    };
    for (const Case& c : cases) {
        // 9 is no possible result, so an order that was never written would show.
        int order = 9;
        ASSERT_TRUE(CGNDecimal::Compare(c.left, c.right, order)) << c.left << " " << c.right;
        EXPECT_EQ(order, c.order) << c.left << " " << c.right;
        // Swapping the sides must turn the sign of the result, and equal numbers must stay at 0.
        ASSERT_TRUE(CGNDecimal::Compare(c.right, c.left, order));
        EXPECT_EQ(order, -c.order) << c.right << " " << c.left;
    }
    int order = 9;
    EXPECT_FALSE(CGNDecimal::Compare("1e5", "1", order));
    EXPECT_FALSE(CGNDecimal::Compare("1", "", order));
    EXPECT_FALSE(CGNDecimal::Compare(nullptr, "1", order));
    // None of the three refused comparisons may write to the result.
    EXPECT_EQ(order, 9);
}

TEST(CGNCurrency, SplitsAmountAndCodeInEitherOrder)
{
    struct Case {
        const char* text;
        const char* amount;
        const char* code;
        const char* display;
    };
    // The display text is put together from the two parts, amount first and one space between,
    // whatever the order and spacing of the input. The code keeps its case, no space is needed in
    // "-3EUR", and a missing part leaves no stray space.
    const Case cases[] = {
        {"12.50 EUR", "12.50", "EUR", "12.50 EUR"}, {" EUR  12.50 ", "12.50", "EUR", "12.50 EUR"},
        {"12.50", "12.50", "", "12.50"},           {"usd", "", "usd", "usd"},
        {"", "", "", ""},                          {"-3EUR", "-3", "EUR", "-3 EUR"},
    };
    for (const Case& c : cases) {
        const CGNCurrency currency(c.text);
        EXPECT_STREQ(currency.GetDecimalPortion(), c.amount) << c.text;
        EXPECT_STREQ(currency.GetCodePortion(), c.code) << c.text;
        EXPECT_STREQ(currency.GetDisplayCurrency(), c.display) << c.text;
    }
    CGNCurrency currency("12.50 EUR");
    currency.UpdateCodePortion("USD");
    currency.UpdateDecimalPortion("7");
    // Both updates show in the display text without a separate formatting call.
    EXPECT_STREQ(currency.GetDisplayCurrency(), "7 USD");
}

TEST(CGNCurrency, FormatsBetweenCLocaleAndRegionalLayout)
{
    CLCScopedSettings comma(CommaSettings());
    CGNCurrency currency("1234567.5 EUR");
    ASSERT_TRUE(currency.FormatCurrencyToRegional(1));
    // The settings ask for the code in front, so the order of the parts changes along with the
    // separators.
    EXPECT_STREQ(currency.GetDisplayCurrency(), "EUR 1.234.567,5");

    CGNCurrency regional("EUR 1234,50");
    ASSERT_TRUE(regional.FormatCurrencyToCLocale());
    // The C form goes back to amount before code and keeps the last zero of the amount.
    EXPECT_STREQ(regional.GetDisplayCurrency(), "1234.50 EUR");
    // The reset must not bring back the regional input "EUR 1234,50": the converted amount is what
    // the object now holds.
    regional.ResetDisplayBuffer();
    EXPECT_STREQ(regional.GetDisplayCurrency(), "1234.50 EUR");

    // An amount that cannot be read makes both directions fail and leaves the text as it was.
    CGNCurrency bad("12x EUR");
    EXPECT_FALSE(bad.FormatCurrencyToCLocale());
    EXPECT_FALSE(bad.FormatCurrencyToRegional(1));
    EXPECT_STREQ(bad.GetDisplayCurrency(), "12x EUR");

    // A missing amount is no error: the conversion succeeds and the code stands alone.
    CGNCurrency codeOnly("EUR");
    ASSERT_TRUE(codeOnly.FormatCurrencyToRegional(1));
    EXPECT_STREQ(codeOnly.GetDisplayCurrency(), "EUR");
}

}  // namespace gndecimal_test
