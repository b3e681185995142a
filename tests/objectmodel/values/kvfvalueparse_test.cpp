// Typed values from text, under the default settings and under a comma decimal symbol.

#include <string>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/lclocale.h"
#include "tests/objectmodel/values/values_test_support.h"
#include "tests/support/assertreports.h"

namespace kvfvalueparse_test {

using valuestest::CommaSettings;

// Puts the default settings in force before a test body starts. Tests that need the comma declare
// a second settings object partway down, so the order of statements decides which form a text is
// read in.
class ParseTest : public ::testing::Test
{
protected:
    CLCScopedSettings m_defaults{CLCRegionalSettings()};
};

// What a value holds: its type, its text (or 32-bit word) and its conversion error.
struct Held {
    uint32_t type;
    std::string text;  // the characters of text kinds, else the union word in decimal
    // Cases that leave this out expect no conversion error.
    uint32_t error = 0;
};

// Flattens a value into something comparable. A real is fetched through its API record and printed
// with six decimals, so 2.5 becomes "2.500000". Kinds that fall to the default are read as a
// signed 32-bit word, so an unsigned 4294967295 appears as "-1".
Held Hold(const CKivValueStruct& v)
{
    Held held{v.GetDataType(), "", v.GetConversionError()};
    switch (v.GetDataType()) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_ATTACH:
    case KIV_DATA_TYPE_CURRENCY:
        held.text = v.GetCharValue();
        break;
    case KIV_DATA_TYPE_REAL: {
        KivValueStruct record{};
        EXPECT_TRUE(v.CopyToApiValue(&record));
        held.text = std::to_string(record.u.realVal);
        break;
    }
    // Null leaves the text empty, so a null cannot be mistaken for a stored 0.
    case KIV_DATA_TYPE_NULL:
        break;
    default:
        held.text = std::to_string(v.GetIntValue());
        break;
    }
    return held;
}

// The label names the failing case, which matters because the checks mostly run inside loops over
// tables.
void ExpectHeld(const CKivValueStruct& v, const Held& expected, const std::string& what)
{
    const Held held = Hold(v);
    EXPECT_EQ(held.type, expected.type) << what;
    EXPECT_EQ(held.text, expected.text) << what;
    EXPECT_EQ(held.error, expected.error) << what;
}

TEST_F(ParseTest, IntegersUnsignedAndReals)
{
    struct Case {
        const char* text;
        Held expected;
    };
    // Fractions are cut towards zero. The accepted range is symmetric: 2147483647 fits, but
    // -2147483648 is refused although 32 bits could hold it. A refused text is kept as characters
    // together with its error. Blanks give null with a range error, while an empty text gives null
    // without one.
    const Case integers[] = {
        {" 42 ", {KIV_DATA_TYPE_INTEGER, "42"}},
        {"3.9", {KIV_DATA_TYPE_INTEGER, "3"}},
        {"-3.9", {KIV_DATA_TYPE_INTEGER, "-3"}},
        {"2147483647", {KIV_DATA_TYPE_INTEGER, "2147483647"}},
        {"2147483648", {KIV_DATA_TYPE_CHAR, "2147483648", KIV_ERROR_INTEGER_RANGE}},
        {"-2147483648", {KIV_DATA_TYPE_CHAR, "-2147483648", KIV_ERROR_INTEGER_RANGE}},
        {"2147483648.5", {KIV_DATA_TYPE_CHAR, "2147483648.5", KIV_ERROR_INTEGER_RANGE}},
        {"12ab", {KIV_DATA_TYPE_CHAR, "12ab", KIV_ERROR_NOT_A_NUMBER}},
        {"   ", {KIV_DATA_TYPE_NULL, "", KIV_ERROR_INTEGER_RANGE}},
        {"", {KIV_DATA_TYPE_NULL, ""}},
    };
    for (const Case& c : integers) {
        CKivValueStruct v;
        v.SetIntegerFromString(c.text);
        ExpectHeld(v, c.expected, c.text);
        // The error text is the input without its outer blanks, so the case of three blanks
        // expects an empty text even though an error is set.
        CGNString trimmed;
        CGNString(c.text).LeftRightTrim(trimmed);
        EXPECT_STREQ(v.GetConversionErrorText(), c.expected.error != 0 ? trimmed.CStr() : "") << c.text;
    }

    CKivValueStruct v;
    // Unlike the integer parser, a refused unsigned text leaves type and value alone: the 9
    // survives "7x" and just the error is added.
    v.SetULongValue(9);
    v.SetULongFromString("7x");
    ExpectHeld(v, {KIV_DATA_TYPE_ULONG, "9", KIV_ERROR_NOT_A_NUMBER}, "7x");
    v.SetULongFromString("4294967295");
    EXPECT_EQ(v.GetULongValue(), 4294967295u);

    // A real keeps the number it could read, 2.5, and still reports the trailing "kg" as an error.
    v.SetRealFromString(" 2.5kg");
    ExpectHeld(v, {KIV_DATA_TYPE_REAL, "2.500000", KIV_ERROR_BAD_REAL}, "2.5kg");
    EXPECT_STREQ(v.GetConversionErrorText(), "2.5kg");

    // Beyond a double the text is refused: an infinity would be written as "inf", which
    // does not read back.
    for (const char* huge : {"1e999", "-1.1E99994"}) {
        // On the first pass v still holds 2.5, so the expected null also shows that a refusal
        // drops the old value. Both ways of setting a real must agree.
        v.SetRealFromString(huge);
        ExpectHeld(v, {KIV_DATA_TYPE_NULL, "", KIV_ERROR_BAD_REAL}, huge);
        v.SetFromString(KIV_DATA_TYPE_REAL, huge);
        ExpectHeld(v, {KIV_DATA_TYPE_NULL, "", KIV_ERROR_BAD_REAL}, huge);
    }

    // From here to the end of the test the comma is the decimal symbol.
    CLCScopedSettings comma(CommaSettings());
    v.SetRealFromString("2,5");
    ExpectHeld(v, {KIV_DATA_TYPE_REAL, "2.500000"}, "2,5");
    v.SetIntegerFromString("3,9");
    ExpectHeld(v, {KIV_DATA_TYPE_INTEGER, "3"}, "3,9");
}

TEST_F(ParseTest, DecimalTextValidation)
{
    struct Case {
        const char* text;
        bool cLocale;
        bool regional;  // under the comma settings
    };
    // The same text can be valid in one form and not in the other: in "1,23" the comma is a
    // misplaced group separator in the first and a decimal symbol in the second. "1.234.567"
    // passes with the comma because its points then separate groups of three. A trailing minus
    // passes in both forms, and "1E5" in neither.
    const Case cases[] = {
        {"1,234,567.89", true, false}, {"-12.5", true, false}, {"12.5e3", true, false}, {"100-", true, true},
        {"1,23", false, true},         {",123", false, true},  {"1.2.3", false, false}, {"1.234,5", false, true},
        {"1E5", false, false},         {"1.234.567", false, true}, {"12,5", false, true}, {"1-2", false, false},
    };
    // Passing true checks the form with a decimal point; the later loop passes false, which
    // follows the settings in force.
    for (const Case& c : cases)
        EXPECT_EQ(ValidateDecimalText(c.text, true), c.cLocale) << c.text;
    CLCScopedSettings comma(CommaSettings());
    for (const Case& c : cases)
        EXPECT_EQ(ValidateDecimalText(c.text, false), c.regional) << c.text;
    // The check does no trimming, so "12 " fails, and it has the same lower limit as the integer
    // parser: -2147483648 is refused.
    EXPECT_TRUE(IsValidLong("2147483647"));
    EXPECT_FALSE(IsValidLong("-2147483648"));
    EXPECT_FALSE(IsValidLong("12 "));
}

TEST_F(ParseTest, DecimalsInEitherForm)
{
    struct Case {
        const char* text;
        const char* expected;  // null: refused with 1548
    };
    // Accepted texts are stored in one plain form: group separators go, a trailing minus moves to
    // the front, and exponents are written out, so "1.5e-2" becomes "0.015". A leading plus is
    // refused, as is an exponent as large as 99999.
    const Case point[] = {
        {"1,234.50", "1234.50"}, {" -12.5 ", "-12.5"}, {"100-", "-100"}, {"12.5e3", "12500"},
        {"1.5e-2", "0.015"},     {"+5", nullptr},      {"1,23", nullptr}, {"abc", nullptr},
        {"12.5e", nullptr},      {"1e99999", nullptr},
    };
    // "1234.5" is still read with a point under the comma settings, while the point in "1.234,50"
    // separates a group.
    const Case comma[] = {
        {"1.234,50", "1234.50"}, {"1234,5", "1234.5"}, {"1234.5", "1234.5"}, {"12,5e3", "12500"}, {"1,2,3", nullptr},
    };
    // Reads the settings in force when it is called, so the same code serves both tables and the
    // comma settings must be declared between the two calls.
    auto run = [](const Case* cases, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            CKivValueStruct v;
            // Starting from 1 shows that a refused decimal clears the value instead of leaving the
            // old one.
            v.SetIntegerValue(1);
            v.SetDecimalFromString(cases[i].text);
            if (cases[i].expected != nullptr) {
                ExpectHeld(v, {KIV_DATA_TYPE_DECIMAL, cases[i].expected}, cases[i].text);
                EXPECT_STREQ(v.GetApiValue()->u.decimalVal, cases[i].expected);
            } else {
                ExpectHeld(v, {KIV_DATA_TYPE_NULL, "", KIV_ERROR_BAD_DECIMAL}, cases[i].text);
            }
        }
    };
    run(point, std::size(point));
    CLCScopedSettings regional(CommaSettings());
    run(comma, std::size(comma));
}

TEST_F(ParseTest, CurrenciesInEitherForm)
{
    CKivValueStruct v;
    v.SetIntegerValue(5);
    // Blanks and group separators are dropped and the code is put in capitals, so the stored text
    // is "1234.50 USD". The API record holds amount and code apart.
    v.SetCurrencyFromString(" 1,234.50 usd ", 19000, true);
    ExpectHeld(v, {KIV_DATA_TYPE_CURRENCY, "1234.50 USD"}, "1,234.50 usd");
    const KivCurrencyStruct* record = v.GetApiValue()->u.currencyVal;
    EXPECT_STREQ(record->value, "1234.50");
    EXPECT_STREQ(record->currencyCode, "USD");
    EXPECT_EQ(record->conversionDate, 19000);

    // The code may also come first; the stored text still has the amount first. Passing 0 and
    // false leaves the date at 19000.
    v.SetCurrencyFromString("EUR 12", 0, false);
    ExpectHeld(v, {KIV_DATA_TYPE_CURRENCY, "12 EUR"}, "EUR 12");
    EXPECT_EQ(v.GetApiValue()->u.currencyVal->conversionDate, 19000);  // the record is kept

    // A refused currency keeps the earlier amount and code and changes just the error.
    v.SetCurrencyFromString("12x EUR", 0, false);
    ExpectHeld(v, {KIV_DATA_TYPE_CURRENCY, "12 EUR", KIV_ERROR_BAD_CURRENCY}, "12x EUR");
    v.SetCurrencyFromString("1,23 EUR", 0, false);
    EXPECT_EQ(v.GetConversionError(), KIV_ERROR_BAD_CURRENCY);
    EXPECT_STREQ(v.GetCharValue(), "12 EUR");

    // Replaces the amount, keeps the code EUR and clears the error left by the previous refusal.
    v.SetCurrencyAmount("7.25");
    ExpectHeld(v, {KIV_DATA_TYPE_CURRENCY, "7.25 EUR"}, "amount");
    v.SetCurrencyAmount("seven");
    ExpectHeld(v, {KIV_DATA_TYPE_CURRENCY, "7.25 EUR", KIV_ERROR_BAD_CURRENCY}, "bad amount");
    v.SetCurrencyCode("JPY");
    ExpectHeld(v, {KIV_DATA_TYPE_CURRENCY, "7.25 JPY"}, "code");
    EXPECT_STREQ(v.GetApiValue()->u.currencyVal->currencyCode, "JPY");
    EXPECT_STREQ(v.GetApiValue()->u.currencyVal->value, "7.25");

    // A byte list becomes a currency without its record being taken for one.
    CKivValueStruct bytes;
    bytes.SetByteListValue(CKivByteList());
    // The value's text keeps all four letters of "CHFX", but the code in the record is cut to
    // three.
    bytes.SetCurrencyCode("CHFX");
    ExpectHeld(bytes, {KIV_DATA_TYPE_CURRENCY, "CHFX"}, "code of a byte list");
    EXPECT_STREQ(bytes.GetApiValue()->u.currencyVal->currencyCode, "CHF");

    CLCScopedSettings comma(CommaSettings());
    v.SetCurrencyFromString("eur 1.234,5", 0, false);
    ExpectHeld(v, {KIV_DATA_TYPE_CURRENCY, "1234.5 EUR"}, "eur 1.234,5");
    // An empty text clears the currency to null and counts as no error.
    v.SetCurrencyFromString("", 0, false);
    ExpectHeld(v, {KIV_DATA_TYPE_NULL, ""}, "empty");
    EXPECT_STREQ(v.GetCharValue(), "");
}

TEST_F(ParseTest, DatesAndTimes)
{
    CKivValueStruct v;
    // The month comes first here. 1577959200 is 2 January 2020, 10:00:00 UTC, in seconds since
    // 1970.
    v.SetTimeFromString("1/2/2020 10:00:00 AM", 3, true);
    ExpectHeld(v, {KIV_DATA_TYPE_TIME, "1577959200"}, "date and time");
    // A negative number is refused and the earlier time stays, even with true as the last
    // argument.
    v.SetTimeFromString(" -5 ", 3, true);
    ExpectHeld(v, {KIV_DATA_TYPE_TIME, "1577959200", KIV_ERROR_BAD_DATE_TIME}, "-5");
    // A plain number is taken directly as the seconds.
    v.SetTimeFromString("12345", 3, false);
    ExpectHeld(v, {KIV_DATA_TYPE_TIME, "12345"}, "a plain number");
    v.SetTimeFromString("next tuesday", 3, false);
    ExpectHeld(v, {KIV_DATA_TYPE_TIME, "12345", KIV_ERROR_BAD_DATE_OR_TIME}, "garbage kept out");
    EXPECT_STREQ(v.GetConversionErrorText(), "next tuesday");
    // With true, a date that cannot be held replaces the old time as characters, so the text is
    // not lost; with false, as in the call above, the old time would stay.
    v.SetTimeFromString("12/31/1969 11:00 PM", 3, true);
    ExpectHeld(v, {KIV_DATA_TYPE_CHAR, "12/31/1969 11:00 PM", KIV_ERROR_BAD_DATE_TIME}, "before 1970, text kept");
    v.SetTimeFromString("1/2/2020\r\n", 2, true);
    ExpectHeld(v, {KIV_DATA_TYPE_CHAR, "1/2/2020", KIV_ERROR_BAD_DATE_OR_TIME}, "mode 2 needs a time");
    // Blanks give null without an error, unlike the integer parser, which reports a range error
    // for them.
    v.SetTimeFromString("  ", 3, true);
    ExpectHeld(v, {KIV_DATA_TYPE_NULL, ""}, "blank");

    // 1:00:05 PM is 13 * 3600 + 5 = 46805 seconds after midnight.
    v.SetTimeOfDayFromString("1:00:05 PM", true);
    ExpectHeld(v, {KIV_DATA_TYPE_TIME_OF_DAY, "46805"}, "time of day");
    // The error tells a time that is out of range, "25:00", from text that is no time at all,
    // "soon".
    v.SetTimeOfDayFromString("25:00", false);
    ExpectHeld(v, {KIV_DATA_TYPE_TIME_OF_DAY, "46805", KIV_ERROR_BAD_TIME_OF_DAY}, "25:00");
    v.SetTimeOfDayFromString("soon", true);
    ExpectHeld(v, {KIV_DATA_TYPE_CHAR, "soon", KIV_ERROR_BAD_DATE_OR_TIME}, "soon");

    // Dates are held as day numbers. 1 January 2000 is 2451545, and 29 February 2020 lies 7364
    // days later, at 2458909.
    v.SetDateFromString("2/29/2020", true);
    ExpectHeld(v, {KIV_DATA_TYPE_DATE, "2458909"}, "date");
    v.SetDateFromString("2/30/2020", false);
    ExpectHeld(v, {KIV_DATA_TYPE_DATE, "2458909", KIV_ERROR_BAD_DATE}, "2/30/2020");
    v.SetDateFromString("someday", false);
    ExpectHeld(v, {KIV_DATA_TYPE_DATE, "2458909", KIV_ERROR_BAD_DATE_OR_TIME}, "someday");

    CLCScopedSettings comma(CommaSettings());
    // With the day first, this names the same moment as the first text of the test.
    v.SetTimeFromString("02.01.2020 10:00:00", 3, true);
    ExpectHeld(v, {KIV_DATA_TYPE_TIME, "1577959200"}, "day first");
}

TEST_F(ParseTest, SetFromStringByDataType)
{
    ExpectAssertReports();
    struct Case {
        int type;
        // In a literal such as "a\x01" "b", the split is needed: without it the b would be read as
        // another hex digit of the escape.
        const char* text;
        Held expected;
        int reports = 0;
    };
    // This path is more lenient than the single setters: an integer too large is clamped to
    // 2147483647 and "2.5x" gives 2.5, both without an error. Control characters in texts become
    // line feeds, and a carriage return with its line feed becomes one. "$-2$" gives keyword 2
    // where a date or time is expected, while "$--2$" gives null. Types that cannot be read from
    // text give null and one assertion report.
    const Case cases[] = {
        {0, "x", {KIV_DATA_TYPE_NULL, ""}},
        {1, "39", {KIV_DATA_TYPE_KEYWORD, "39"}},
        {2, "-42", {KIV_DATA_TYPE_INTEGER, "-42"}},
        {2, "99999999999", {KIV_DATA_TYPE_INTEGER, "2147483647"}},
        {3, "2.5x", {KIV_DATA_TYPE_REAL, "2.500000"}},
        {4, "a\x01" "b\r\nc", {KIV_DATA_TYPE_CHAR, "a\nb\nc"}},
        {4, "", {KIV_DATA_TYPE_CHAR, ""}},
        {5, "diary", {KIV_DATA_TYPE_DIARY, "diary"}},
        {6, "3", {KIV_DATA_TYPE_ENUM, "3"}},
        {7, "$-2$", {KIV_DATA_TYPE_KEYWORD, "2"}},
        {7, "$--2$", {KIV_DATA_TYPE_NULL, ""}},
        {7, "1/1/2000", {KIV_DATA_TYPE_TIME, "946684800"}},
        {7, "12345", {KIV_DATA_TYPE_TIME, "12345"}},
        {7, "abc", {KIV_DATA_TYPE_NULL, "", KIV_ERROR_BAD_DATE_OR_TIME}},
        {7, "-1", {KIV_DATA_TYPE_NULL, "", KIV_ERROR_BAD_DATE_TIME}},
        {8, "5", {KIV_DATA_TYPE_BITMASK, "5"}},
        {10, "12.5", {KIV_DATA_TYPE_DECIMAL, "12.5"}},
        {11, "/tmp/a\x01.txt", {KIV_DATA_TYPE_ATTACH, "/tmp/a\n.txt"}},
        {12, "10.5 eur", {KIV_DATA_TYPE_CURRENCY, "10.5 EUR"}},
        {13, "$--1$", {KIV_DATA_TYPE_NULL, ""}},
        {13, "1/1/2000", {KIV_DATA_TYPE_DATE, "2451545"}},
        {13, "2/30/2000", {KIV_DATA_TYPE_NULL, "", KIV_ERROR_BAD_DATE_OR_TIME}},
        {14, "1:00:00 AM", {KIV_DATA_TYPE_TIME_OF_DAY, "3600"}},
        {14, "$-3$", {KIV_DATA_TYPE_KEYWORD, "3"}},
        {40, "4294967295", {KIV_DATA_TYPE_ULONG, "-1"}},
        {9, "1\\2", {KIV_DATA_TYPE_NULL, ""}, 1},
        {41, "1", {KIV_DATA_TYPE_NULL, ""}, 1},
        {99, "1", {KIV_DATA_TYPE_NULL, ""}, 1},
    };
    for (const Case& c : cases) {
        // The report count is shared between cases, so it is cleared to let each case be checked
        // by itself.
        CGNAssert::Instance()->ResetReports();
        // Each starts from a value with a payload, which must be released, not reused.
        CKivValueStruct v;
        v.SetCurrencyFromString("1 EUR", 0, false);
        v.SetFromString(c.type, c.text);
        ExpectHeld(v, c.expected, std::to_string(c.type) + " " + c.text);
        EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), c.reports) << c.type;
        // The result is not needed; the call makes every outcome, null included, go through record
        // access before the value is destroyed.
        v.GetApiValue();
    }
    // The loop started from a value with a payload; this one starts from a plain integer, whose
    // word must not be taken for a pointer.
    CKivValueStruct integer;
    integer.SetIntegerValue(5);
    integer.SetFromString(KIV_DATA_TYPE_BYTES, "x");
    EXPECT_TRUE(integer.IsNull());  // no union word 5 left to be freed as a byte list
}

}  // namespace kvfvalueparse_test
