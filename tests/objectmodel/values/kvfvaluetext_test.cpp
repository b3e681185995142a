// The display, qualifier and encoded texts of typed values, under the default settings and
// under a comma decimal symbol.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/values/kvffunccurr.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/lclocale.h"
#include "tests/objectmodel/values/values_test_support.h"
#include "tests/support/assertreports.h"

namespace kvfvaluetext_test {

// The decimal comma's region, writing a currency's code before its amount.
CLCRegionalSettings CommaSettings()
{
    // The qualified name is needed: an unqualified call would find this function itself and
    // recurse without end.
    CLCRegionalSettings settings = valuestest::CommaSettings();
    settings.m_currencyCodeFirst = true;
    return settings;
}

class TextTest : public ::testing::Test
{
protected:
    CLCScopedSettings m_defaults{CLCRegionalSettings()};
};

CKivValueStruct Keyword(int32_t code)
{
    CKivValueStruct v;
    v.SetKeywordValue(code);
    return v;
}

// A precision of -1 means that none is set: 2.5 then displays as "2.500000", and with precision 1
// as "2.5".
CKivValueStruct Real(double x, int32_t precision = -1)
{
    CKivValueStruct v;
    v.SetRealValue(x);
    v.SetPrecision(precision);
    return v;
}

CKivValueStruct FromText(int type, const char* text, int32_t precision = -1)
{
    CKivValueStruct v;
    v.SetFromString(type, text);
    v.SetPrecision(precision);
    return v;
}

// Parses the main amount first, which makes the value a currency, and then attaches the functional
// amounts in the given order. A null amount is allowed and must stay absent. The fixed date 19000
// turns up again in the encoded texts.
CKivValueStruct Currency(const char* text, std::vector<std::pair<const char*, const char*>> functional)
{
    CKivValueStruct v;
    v.SetCurrencyFromString(text, 19000, true);
    CKivFuncCurrencyList list;
    for (const auto& [amount, code] : functional) {
        CKivFuncCurrencyStruct item;
        item.SetValue(amount);
        item.SetCode(code);
        EXPECT_TRUE(list.AddItem(item));
    }
    v.SetFuncCurrencyList(list);
    return v;
}

// The output starts out filled, so a value whose display text is empty must really clear it.
std::string Display(const CKivValueStruct& v)
{
    CGNString out("stale");
    v.GetDisplayText(out);
    return out.CStr();
}

TEST_F(TextTest, DisplayTextByTypeAndSettings)
{
    ExpectAssertReports();
    struct Case {
        CKivValueStruct value;
        const char* point;
        const char* comma;
    };
    // Keyword -1 displays as "$NULL$", but a null value as nothing, and keyword 45 has no text.
    // Very large and very small reals switch to an exponent even when a precision is set. Decimals
    // gain group separators when a precision is given, and "-.5" gains its zero. The currency code
    // moves to the front under the comma settings.
    const Case cases[] = {
        {Keyword(39), "$SERVERTIMESTAMP$", "$SERVERTIMESTAMP$"},
        {Keyword(45), "", ""},
        {Keyword(-1), "$NULL$", "$NULL$"},
        {FromText(2, "-5"), "-5", "-5"},
        {FromText(40, "4294967295"), "4294967295", "4294967295"},
        {Real(2.5), "2.500000", "2,500000"},
        {Real(2.5, 1), "2.5", "2,5"},
        {Real(1e10), "1e+10", "1e+10"},
        {Real(0.0000005, 2), "5e-07", "5e-07"},
        {FromText(4, "text"), "text", "text"},
        {FromText(7, "0"), "1/1/1970 12:00:00 AM", "01.01.1970 00:00:00"},
        {FromText(13, "2451545"), "1/1/2000", "01.01.2000"},
        {FromText(14, "46805"), "1:00:05 PM", "13:00:05"},
        {FromText(10, "1234.5", 2), "1,234.50", "1.234,50"},
        {FromText(10, "-.5"), "-0.5", "-0,5"},
        {FromText(12, "1234.5 EUR", 2), "1,234.50 EUR", "EUR 1.234,50"},
        {CKivValueStruct(), "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Display(c.value), c.point) << c.point;
    // The values were built under the default settings and are not rebuilt, so the second loop
    // shows that the form is chosen when the text is asked for.
    CLCScopedSettings comma(CommaSettings());
    for (const Case& c : cases)
        EXPECT_EQ(Display(c.value), c.comma) << c.comma;

    CKivValueStruct bytes;
    // A byte list has no display text: the result is empty and one assertion is reported. The
    // total of 1 also shows that the table above caused no reports.
    bytes.SetByteListValue(CKivByteList());
    EXPECT_EQ(Display(bytes), "");
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1);
}

TEST_F(TextTest, FormatKivRealBoundaries)
{
    struct Case {
        double value;
        uint32_t precision;
        bool general;
        const char* point;
        const char* comma;
    };
    // In general form 0.000001 and 999999999 are still written in full, while 0.0000005 and 1e10
    // take an exponent. With precision 3, -1234567890.5 becomes "-1.235e+09". Without general form
    // 1e10 is written out in full. With no precision a whole number keeps its bare decimal symbol,
    // as in "3.", and the comma replaces the point in front of an exponent too.
    const Case cases[] = {
        {0.0, KIV_NO_PRECISION, true, "0.", "0,"},
        {0.000001, KIV_NO_PRECISION, true, "0.000001", "0,000001"},
        {0.0000005, KIV_NO_PRECISION, true, "5e-07", "5e-07"},
        {-0.0000005, KIV_NO_PRECISION, true, "-5e-07", "-5e-07"},
        {999999999.0, KIV_NO_PRECISION, true, "999999999.", "999999999,"},
        {1e10, KIV_NO_PRECISION, true, "1e+10", "1e+10"},
        {1e10, 2, true, "1e+10", "1e+10"},
        {-1234567890.5, 3, true, "-1.235e+09", "-1,235e+09"},
        {1234.5, 2, true, "1234.50", "1234,50"},
        {3.0, KIV_NO_PRECISION, false, "3.", "3,"},
        {2.5, KIV_NO_PRECISION, false, "2.5", "2,5"},
        {1e10, 1, false, "10000000000.0", "10000000000,0"},
    };
    CGNString out;
    for (const Case& c : cases) {
        FormatKivReal(out, c.value, c.precision, c.general);
        EXPECT_STREQ(out, c.point) << c.point;
    }
    CLCScopedSettings comma(CommaSettings());
    for (const Case& c : cases) {
        FormatKivReal(out, c.value, c.precision, c.general);
        EXPECT_STREQ(out, c.comma) << c.comma;
    }
    // A double holds 2.25 exactly, so one decimal is a true tie and it goes to the even digit: 2,2
    // and not 2,3.
    CKivValueStruct v = Real(2.25, 1);
    v.GetRealText(out);
    EXPECT_STREQ(out, "2,2");
}

TEST_F(TextTest, DecimalAndCurrencyDisplayPadOrRound)
{
    struct Case {
        const char* text;
        int precision;
        const char* expected;
    };
    // Short fractions are padded and long ones rounded, so 12.3456 becomes 12.35. Precision 0
    // leaves the point, as in "12.", a negative amount rounded to zero keeps its sign, and -1
    // leaves the digits alone.
    const Case decimals[] = {
        {"12.5", 3, "12.500"}, {"12.3456", 2, "12.35"}, {"12", 0, "12."},      {"-0.001", 2, "-0.00"},
        {"12.5", -1, "12.5"},  {"1234567", 1, "1,234,567.0"}, {"x", 2, "unchanged"},
    };
    for (const Case& c : decimals) {
        // The filled output shows that text which is no number is refused without touching it;
        // callers must supply their own fallback.
        CGNString out("unchanged");
        FormatDecimalForDisplay(c.text, c.precision, out, true);
        EXPECT_STREQ(out, c.expected) << c.text;
    }
    // Rounding carries into the whole part: 9.999 becomes 10.00. A code without an amount is
    // passed through, but "1x" is refused.
    const Case currencies[] = {
        {"12.5 USD", 2, "12.50 USD"}, {"9.999 EUR", 2, "10.00 EUR"}, {"EUR", 2, "EUR"}, {"1x EUR", 2, "unchanged"},
    };
    for (const Case& c : currencies) {
        CGNString out("unchanged");
        FormatCurrencyForDisplay(c.text, c.precision, out, true);
        EXPECT_STREQ(out, c.expected) << c.text;
    }
}

TEST_F(TextTest, QualifierText)
{
    struct Case {
        CKivValueStruct value;
        const char* expected;
    };
    // Null must be spelled out here, though its display text is empty. Keywords are written by
    // number, "$-2$", the form that is read back for dates and times. Texts and decimals are
    // quoted, integers, masks and reals are not.
    const Case cases[] = {
        {Keyword(2), "$-2$"},
        {CKivValueStruct(), "$NULL$"},
        {FromText(4, ""), "\"\""},
        {FromText(4, "a b"), "\"a b\""},
        {FromText(10, "1.5"), "\"1.5\""},
        {FromText(2, "-7"), "-7"},
        {FromText(40, "7"), "7"},
        {FromText(8, "3"), "3"},
        {Real(2.5), "2.500000"},
    };
    CGNString out;
    for (const Case& c : cases) {
        c.value.GetQualifierText(out);
        EXPECT_STREQ(out, c.expected) << c.expected;
    }
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);

    // A real follows the decimal symbol of the settings, but a quoted decimal keeps its point.
    CLCScopedSettings comma(CommaSettings());
    Real(2.5).GetQualifierText(out);
    EXPECT_STREQ(out, "2,500000");
    FromText(10, "1.5").GetQualifierText(out);
    EXPECT_STREQ(out, "\"1.5\"");
}

std::string Encoded(const CKivValueStruct& v)
{
    CGNString out;
    EXPECT_TRUE(v.EncodeText(out));
    return out.CStr();
}

TEST_F(TextTest, EncodedTextsAndTheirRoundTrip)
{
    struct Case {
        CKivValueStruct value;
        const char* encoded;
    };
    // Each text is the type number, a backslash and the value. Character kinds put their length in
    // bytes first, so the euro sign counts 3 and backslashes inside a text need no escape. Reals
    // get as many digits as reading them back exactly takes. In the currency with USD, "4\10.5"
    // and "3\EUR" are followed by the date 19000, the count 1 and then "2\20" and "3\USD". A
    // missing amount is a length of 0 with an empty field.
    const Case cases[] = {
        {CKivValueStruct(), "0"},
        {Keyword(39), "1\\39"},
        {FromText(2, "42"), "2\\42"},
        {FromText(2, "-5"), "2\\-5"},
        {Real(0.1), "3\\0.1"},
        {Real(1.0 / 3.0), "3\\0.3333333333333333"},
        {Real(-1e300), "3\\-1e+300"},
        {FromText(4, "abc"), "4\\3\\abc"},
        {FromText(4, "a\\b\\"), "4\\4\\a\\b\\"},
        {FromText(4, "\xE2\x82\xAC"), "4\\3\\\xE2\x82\xAC"},
        {FromText(5, "line\nbreak"), "5\\10\\line\nbreak"},
        {FromText(6, "4294967295"), "6\\4294967295"},
        {FromText(7, "1700000000"), "7\\1700000000"},
        {FromText(8, "12"), "8\\12"},
        {FromText(10, "-12.50"), "10\\6\\-12.50"},
        {FromText(11, "/tmp/file.txt"), "11\\13\\/tmp/file.txt"},
        {FromText(13, "2451545"), "13\\2451545"},
        {FromText(14, "3600"), "14\\3600"},
        {FromText(40, "7"), "40\\7"},
        {FromText(42, "view"), "42\\4\\view"},
        {Currency("10.5 EUR", {}), "12\\0\\4\\10.5\\3\\EUR\\19000\\0\\0"},
        {Currency("10.5 EUR", {{"20", "USD"}}), "12\\0\\4\\10.5\\3\\EUR\\19000\\1\\2\\20\\3\\USD\\0"},
        {Currency("10.5 EUR", {{"20", "USD"}, {nullptr, "JPY"}}),
         "12\\0\\4\\10.5\\3\\EUR\\19000\\2\\2\\20\\3\\USD\\0\\\\3\\JPY\\0"},
    };
    // Runs under both settings against the same expected texts, so the encoding must not depend on
    // the region.
    auto roundTrip = [&cases]() {
        for (const Case& c : cases) {
            const std::string encoded = Encoded(c.value);
            EXPECT_EQ(encoded, c.encoded);
            // Inside an enclosing text the reader stops past the separator after the value.
            std::string enclosing = encoded + "\\next";
            char* cursor = enclosing.data();
            CKivValueStruct back;
            // Decoding starts from a byte list, so the old payload has to be replaced by the new
            // type.
            back.SetByteListValue(CKivByteList());
            ASSERT_TRUE(back.DecodeText(&cursor, nullptr)) << c.encoded;
            EXPECT_STREQ(cursor, "next") << c.encoded;
            EXPECT_EQ(back.GetDataType(), c.value.GetDataType()) << c.encoded;
            // Encoding again compares the full content, including functional currencies and digits
            // that the display text may leave out.
            EXPECT_EQ(Encoded(back), encoded);
            EXPECT_EQ(Display(back), Display(c.value)) << c.encoded;
        }
    };
    roundTrip();
    CLCScopedSettings comma(CommaSettings());
    roundTrip();

    // The functional currencies come back in order; one without an amount stays without.
    CKivValueStruct currency = Currency("10.5 EUR", {{"20", "USD"}, {nullptr, "JPY"}});
    std::string text = Encoded(currency);
    char* cursor = text.data();
    CKivValueStruct back;
    ASSERT_TRUE(back.DecodeText(&cursor));
    // With no separator after the value, the cursor becomes null, which tells the caller that
    // nothing follows.
    EXPECT_EQ(cursor, nullptr);
    const KivCurrencyStruct* record = back.GetApiValue()->u.currencyVal;
    EXPECT_STREQ(record->value, "10.5");
    EXPECT_STREQ(record->currencyCode, "EUR");
    EXPECT_EQ(record->conversionDate, 19000);
    ASSERT_EQ(record->funcList.numItems, 2u);
    EXPECT_STREQ(record->funcList.funcCurrencyList[0].value, "20");
    EXPECT_STREQ(record->funcList.funcCurrencyList[0].currencyCode, "USD");
    EXPECT_EQ(record->funcList.funcCurrencyList[1].value, nullptr);
    EXPECT_STREQ(record->funcList.funcCurrencyList[1].currencyCode, "JPY");
}

TEST_F(TextTest, DecodeReadsRealsWithEitherPointAndStopsAtTheTextsEnd)
{
    struct Case {
        const char* text;
        bool comma;
        double value;
        const char* rest;  // null: the cursor became null
    };
    // A point is accepted under the comma settings as well, which the encoded form relies on since
    // it is written with a point. A real at the end of the text leaves the cursor on the
    // terminator, while the null and integer cases below leave it null.
    const Case cases[] = {
        {"3\\2.5\\x", false, 2.5, "x"},
        {"3\\2.5\\x", true, 2.5, "x"},
        {"3\\2,5\\x", true, 2.5, "x"},
        {"3\\1e-3", false, 0.001, ""},
    };
    for (const Case& c : cases) {
        CLCScopedSettings settings(c.comma ? CommaSettings() : CLCRegionalSettings());
        // The decoder takes a pointer to writable characters, so the literal is copied. The copy
        // must outlive the cursor.
        std::string text = c.text;
        char* cursor = text.data();
        CKivValueStruct v;
        ASSERT_TRUE(v.DecodeText(&cursor)) << c.text;
        KivValueStruct record{};
        ASSERT_TRUE(v.CopyToApiValue(&record));
        EXPECT_DOUBLE_EQ(record.u.realVal, c.value) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }

    std::string zero = "0";
    char* cursor = zero.data();
    CKivValueStruct v;
    // The earlier 3 must be gone after decoding "0", which stands for a null value.
    v.SetIntegerValue(3);
    EXPECT_TRUE(v.DecodeText(&cursor));
    EXPECT_TRUE(v.IsNull());
    EXPECT_EQ(cursor, nullptr);

    std::string number = "2\\42";
    cursor = number.data();
    EXPECT_TRUE(v.DecodeText(&cursor));
    EXPECT_EQ(v.GetIntValue(), 42);
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(TextTest, DecodedRealsStayFinite)
{
    // The largest double still reads; beyond it the text is refused rather than read as an
    // infinity that would be written as "inf" and read back as 0.
    std::string largest = "3\\1.7976931348623157e308\\";
    char* cursor = largest.data();
    CKivValueStruct v;
    ASSERT_TRUE(v.DecodeText(&cursor));
    CGNString out;
    ASSERT_TRUE(v.EncodeText(out));
    EXPECT_STREQ(out, "3\\1.7976931348623157e+308");

    // Beyond numbers that are too large, the word "inf" is refused too. The value still holds the
    // largest double on the first pass and must end up null.
    for (const char* text : {"3\\1e700\\", "3\\-1e700", "3\\inf\\"}) {
        std::string copy = text;
        cursor = copy.data();
        // A new list for each text makes the count of one mean exactly one entry per refusal.
        CKivStatusList status;
        EXPECT_FALSE(v.DecodeText(&cursor, &status)) << text;
        EXPECT_TRUE(v.IsNull()) << text;
        ASSERT_EQ(status.GetCount(), 1) << text;
        EXPECT_EQ(status.GetAt(0)->GetMessageNum(), 402) << text;
    }
}

TEST_F(TextTest, ALongCurrencyCodeIsCutAlikeInTheTextAndTheRecord)
{
    // The length is rewritten along with the code: "5\EUROS" comes back as "3\EUR". A length left
    // at 5 would make the next reader run into the following fields.
    std::string text = "12\\0\\1\\5\\5\\EUROS\\0\\0\\0";
    char* cursor = text.data();
    CKivValueStruct v;
    ASSERT_TRUE(v.DecodeText(&cursor));
    CGNString encoded;
    ASSERT_TRUE(v.EncodeText(encoded));
    EXPECT_STREQ(encoded, "12\\0\\1\\5\\3\\EUR\\0\\0\\0");
    EXPECT_STREQ(v.GetApiValue()->u.currencyVal->currencyCode, "EUR");

    // A value set from a longer code is written as its record holds it.
    CKivValueStruct parsed;
    parsed.SetCurrencyFromString("5 SOON", 0, false);
    ASSERT_TRUE(parsed.EncodeText(encoded));
    EXPECT_NE(std::string(encoded).find("\\3\\SOO\\"), std::string::npos) << encoded.CStr();
}

// The lengths in these texts are correct, so the refusal comes from the content: an amount that is
// a word, one with a comma, a code with a digit, and a code that is a single backslash.
TEST_F(TextTest, ACurrencyAmountThatIsNoNumberOrACodeOfOtherThanLettersIsRefused)
{
    // The value's text joins amount and code; they would not come apart as they were.
    for (const char* text : {"12\\0\\6\\SELECT\\1\\W\\0\\0\\0", "12\\0\\3\\1,5\\3\\EUR\\0\\0\\0",
                             "12\\0\\1\\5\\2\\E1\\0\\0\\0", "12\\0\\0\\\\1\\\\\\0\\0\\0"}) {
        std::string copy = text;
        char* cursor = copy.data();
        CKivValueStruct v;
        CKivStatusList status;
        EXPECT_FALSE(v.DecodeText(&cursor, &status)) << text;
        EXPECT_TRUE(v.IsNull()) << text;
    }
}

TEST_F(TextTest, MalformedEncodedTextsAreRefusedWithoutOverreading)
{
    ExpectAssertReports();
    // In the longer currency texts the empty amount and code are each a length of 0 and an empty
    // field, which lets the reader get as far as the functional count before it fails.
    const char* malformed[] = {
        "4\\10\\abc",                        // count beyond the text
        "4\\-1\\abc",                        // negative count
        "4",                                 // no field
        "4\\3",                              // no text after the count
        "4\\2\\\xE2\x82\xAC",                // count splits a character
        "12\\0\\3\\EU",                      // amount cut short
        "12\\0\\0\\\\0\\\\0\\99999999\\x",   // more functional amounts than the text holds
        "12\\0\\0\\\\0\\\\0\\1\\2\\20\\3",   // a functional amount without its code
        "12\\0\\0\\\\0\\\\0\\-1\\x",         // negative count
        "20\\5",                             // a field kind
    };
    for (const char* text : malformed) {
        // Each is read from an exact-size copy, so that reading past its end shows under ASan.
        std::vector<char> copy(text, text + std::strlen(text) + 1);
        char* cursor = copy.data();
        CKivValueStruct v;
        // Starting from a currency shows that a failed decode releases the old payload and leaves
        // null, not a half-read value.
        v.SetCurrencyFromString("1 EUR", 0, false);
        CKivStatusList status;
        EXPECT_FALSE(v.DecodeText(&cursor, &status)) << text;
        EXPECT_TRUE(v.IsNull()) << text;
        ASSERT_EQ(status.GetCount(), 1) << text;
        EXPECT_EQ(status.GetAt(0)->GetMessageNum(), 402) << text;
    }

    // A code longer than three bytes is cut to three.
    std::string longCode = "12\\0\\1\\5\\5\\EUROS\\0\\0\\0";
    char* cursor = longCode.data();
    CKivValueStruct v;
    ASSERT_TRUE(v.DecodeText(&cursor));
    EXPECT_STREQ(v.GetApiValue()->u.currencyVal->currencyCode, "EUR");

    // Byte lists have their own text form: the field is skipped and the value stays null.
    std::string bytes = "9\\x\\next";
    // The decoder reports success here although the value is null, so the result alone does not
    // tell a caller that something was read.
    cursor = bytes.data();
    EXPECT_TRUE(v.DecodeText(&cursor));
    EXPECT_TRUE(v.IsNull());
    EXPECT_STREQ(cursor, "next");

    CKivValueStruct list;
    list.SetByteListValue(CKivByteList());
    CGNString out;
    // A byte list fails to encode but still leaves its type number in the output, so callers must
    // check the result before using the text.
    EXPECT_FALSE(list.EncodeText(out));
    EXPECT_STREQ(out, "9");
}

}  // namespace kvfvaluetext_test
