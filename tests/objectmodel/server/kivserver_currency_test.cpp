/*
 * Tests how a connection converts currencies and reads currency codes, precisions and display
 * names. CKivCurrencyCache keeps the server's ratio text for an interval the server sets, and
 * ConvertCurrency passes that text along with its request. The codes come from a form that the
 * connection searches for and queries, and a second form supplies names by locale. Free functions
 * build both forms, while SetUp provides the interval and the first ratios. Call counts show what
 * was kept and what was asked again, and FailNext produces refusals.
 */
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivcurrencycache.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvflimit.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivoutofmemory.h"

namespace kivserver_currency_test {

// Leaves the id unset; Entry fills it in from the map key.
CKivEmbeddedProp Text(const char* text)
{
    CKivEmbeddedProp value;
    value.dataType = KIV_DATA_TYPE_CHAR;
    value.text = text;
    return value;
}

// Serves both integer and enum fields, which keep their value in the same member.
CKivEmbeddedProp Number(uint32_t dataType, int32_t number)
{
    CKivEmbeddedProp value;
    value.dataType = dataType;
    value.number = number;
    return value;
}

// Copies each map key into the id of its value, so a field id is written once and the two cannot
// differ. The map is taken by value, so the caller's own stays unchanged.
CKivEmbeddedEntry Entry(const std::string& id, std::map<uint32_t, CKivEmbeddedProp> values)
{
    for (auto& [fieldId, value] : values) {
        value.id = fieldId;
    }
    return CKivEmbeddedEntry{id, values};
}

// The currency form: code 1521, precision 1522, display name 8 and selector 1525; only the
// entries whose selector is 0 are currency codes.
CKivEmbeddedForm CurrencyForm()
{
    // The form is hidden, and the loading tests expect it to be found all the same.
    CKivEmbeddedForm form;
    form.name = "Currency Codes";
    form.hidden = true;
    form.fields = {{1521, "Code", KIV_DATA_TYPE_CHAR}, {1522, "Precision", KIV_DATA_TYPE_INTEGER},
        {8, "Name", KIV_DATA_TYPE_CHAR}, {1525, "Selector", KIV_DATA_TYPE_ENUM}};
    // Stored as USD, JPY, EUR, so a result in code order shows sorting and not storage order. JPY
    // has no value for field 8, and XAU has selector 1, which keeps it out of the codes.
    form.entries = {
        Entry("1", {{1521, Text("USD")}, {1522, Number(KIV_DATA_TYPE_INTEGER, 2)}, {8, Text("US Dollar")},
            {1525, Number(KIV_DATA_TYPE_ENUM, 0)}}),
        Entry("2", {{1521, Text("JPY")}, {1522, Number(KIV_DATA_TYPE_INTEGER, 0)},
            {1525, Number(KIV_DATA_TYPE_ENUM, 0)}}),
        Entry("3", {{1521, Text("EUR")}, {1522, Number(KIV_DATA_TYPE_INTEGER, 2)}, {8, Text("Euro")},
            {1525, Number(KIV_DATA_TYPE_ENUM, 0)}}),
        Entry("4", {{1521, Text("XAU")}, {1522, Number(KIV_DATA_TYPE_INTEGER, 4)}, {8, Text("Gold")},
            {1525, Number(KIV_DATA_TYPE_ENUM, 1)}}),
    };
    return form;
}

// Display names by locale: 1521 code, 1523 locale, 1524 localized name.
CKivEmbeddedForm LocalNamesForm()
{
    // Shares the fields 1521, 1522 and 8 with the currency form but has no selector 1525; what it
    // adds are the locale and the local name.
    CKivEmbeddedForm form;
    form.name = "Currency Names";
    form.fields = {{1521, "Code", KIV_DATA_TYPE_CHAR}, {1522, "Precision", KIV_DATA_TYPE_INTEGER},
        {8, "Name", KIV_DATA_TYPE_CHAR}, {1523, "Locale", KIV_DATA_TYPE_CHAR},
        {1524, "Local name", KIV_DATA_TYPE_CHAR}};
    // The row with "usd" comes after the one with "USD" for the same locale. If case were ignored,
    // it could replace "US-Dollar" with "wrong case".
    form.entries = {
        Entry("1", {{1521, Text("USD")}, {1523, Text("de")}, {1524, Text("US-Dollar")}}),
        Entry("2", {{1521, Text("EUR")}, {1523, Text("fr")}, {1524, Text("Euro (fr)")}}),
        Entry("3", {{1521, Text("usd")}, {1523, Text("de")}, {1524, Text("wrong case")}}),
    };
    return form;
}

class ServerCurrencyTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        // The value counts minutes, so 5 keeps a ratio text for 300 seconds.
        model->SetInfoItem(KIV_SERVER_INFO_CURRENCY_REFRESH, CKivEmbeddedValue::Integer(5));
        // The two ratios are not exact inverses, so a conversion in the wrong direction gives a
        // different text.
        model->GetCurrency().PutRatioSet(0, {{"EUR", "USD", "1.10"}, {"USD", "EUR", "0.91"}});
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    // For any other type the result names the type, so a failed comparison shows what came back
    // instead of a decimal.
    static std::string DecimalText(const CKivValueStruct& value)
    {
        return value.GetDataType() == KIV_DATA_TYPE_DECIMAL ? value.GetCharValue() : "(type "
            + std::to_string(value.GetDataType()) + ")";
    }

    // Joins code and precision, as in "USD:2", so one comparison covers both values and the order.
    static std::vector<std::string> Codes(const CKivCurrencyDetailList& details)
    {
        std::vector<std::string> codes;
        for (int i = 0; i < details.GetCount(); ++i) {
            codes.push_back(details.GetAt(i)->GetCode() + std::string(":")
                + std::to_string(details.GetAt(i)->GetPrecision()));
        }
        return codes;
    }
};

// Passes the time in as an argument, so both sides of the limit can be tested without waiting.
TEST_F(ServerCurrencyTest, TheRatioTextIsFetchedAgainOnlyWhenOlderThanTheInterval)
{
    CKivServer server("alpha", "demo", "secret");
    CKivCurrencyCache& cache = *server.GetCurrencyCache();
    const int64_t fetched = 1000000;
    struct Step
    {
        int64_t now;
        std::size_t reads;
    };
    // Five minutes: 300 seconds after the fetch the text is still good, 301 seconds after it
    // is fetched again, and the interval then runs from the new fetch.
    const Step steps[] = {{fetched, 1}, {fetched + 300, 1}, {fetched + 301, 2}, {fetched + 601, 2}, {fetched + 602, 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now - fetched);
        // Returns true in every step, also when the kept text is still good and nothing is read.
        EXPECT_TRUE(cache.Refresh(step.now));
        EXPECT_EQ(Calls("GetCurrencyRatioSet"), step.reads);
    }
    EXPECT_EQ(cache.GetFetchTime(), fetched + 602);
    EXPECT_NE(std::string(cache.GetRatioText().CStr()).find("EUR USD 1.10"), std::string::npos);
}

TEST_F(ServerCurrencyTest, ConversionsWithinTheIntervalUseTheTextFetchedFirst)
{
    CKivServer server("alpha", "demo", "secret");
    CKivValueStruct ratio;
    ASSERT_TRUE(server.ConvertCurrency("EUR", "USD", &ratio));
    EXPECT_EQ(DecimalText(ratio), "1.10");

    // New ratios on the server do not reach a connection whose text is still good.
    Embedded().Lock()->GetCurrency().PutRatioSet(static_cast<uint32_t>(std::time(nullptr)) - 1, {{"EUR", "USD", "1.20"}});
    // The new set is dated one second back, later than the set of time 0 but not in the future, so
    // it is ready to be fetched. The answer stays 1.10 because the request carries the text kept
    // from before.
    ASSERT_TRUE(server.ConvertCurrency("EUR", "USD", &ratio));
    EXPECT_EQ(DecimalText(ratio), "1.10");
    EXPECT_EQ(Calls("GetCurrencyRatioSet"), 1u);
    // Keeping the text saves the fetch, not the conversion: both conversions went to the server.
    EXPECT_EQ(Calls("GetCurrencyRatio"), 2u);

    // After a clear the next conversion fetches the text of the new set.
    server.GetCurrencyCache()->Clear();
    ASSERT_TRUE(server.ConvertCurrency("EUR", "USD", &ratio));
    EXPECT_EQ(DecimalText(ratio), "1.20");
}

TEST_F(ServerCurrencyTest, WithoutAnIntervalConversionsGoWithAnEmptyText)
{
    // Replaces the 5 from SetUp before the connection is made. With an interval of 0 no text is
    // fetched at all, and the server still answers from its own ratios.
    Embedded().Lock()->SetInfoItem(KIV_SERVER_INFO_CURRENCY_REFRESH, CKivEmbeddedValue::Integer(0));
    CKivServer server("alpha", "demo", "secret");
    CKivValueStruct ratio;
    EXPECT_TRUE(server.ConvertCurrency("USD", "EUR", &ratio));
    EXPECT_EQ(DecimalText(ratio), "0.91");
    EXPECT_TRUE(server.GetCurrencyCache()->GetRatioText().IsEmpty());
    EXPECT_EQ(Calls("GetCurrencyRatioSet"), 0u);
}

TEST_F(ServerCurrencyTest, ConversionsThatCannotBeAskedOrAreRefusedFail)
{
    CKivServer server("alpha", "demo", "secret");
    struct Case
    {
        const char* from;
        const char* to;
        std::size_t calls;
    };
    // An empty code is not asked; a pair without a ratio is refused by the server.
    const Case cases[] = {{"", "USD", 0}, {"EUR", "", 0}, {"EUR", "JPY", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "->" + c.to);
        // Resets the counts, so every case starts from zero calls.
        CKivEmbeddedDirectory::Instance().ClearCallLog();
        CKivValueStruct ratio;
        // A value that is no ratio, so the null type after a refused call shows that the output
        // was overwritten.
        ratio.SetIntegerValue(7);
        EXPECT_FALSE(server.ConvertCurrency(c.from, c.to, &ratio));
        EXPECT_EQ(Calls("GetCurrencyRatio"), c.calls);
        // Checks the output only for the case that reached the server; for empty codes the test
        // fixes nothing but the false result.
        if (c.calls > 0) {
            EXPECT_EQ(ratio.GetDataType(), static_cast<uint32_t>(KIV_DATA_TYPE_NULL));
        }
    }
    CKivStatusList status;
    CKivValueStruct ratio;
    // Calls below the cache, which makes it possible to pass a text the server cannot read.
    EXPECT_FALSE(server.GetCurrencyRatio("not a ratio text", "EUR", "USD", &ratio, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_BAD_RATIO_TEXT});
}

TEST_F(ServerCurrencyTest, FailedCallsLeaveTheCacheEmptyAndReportTheServersStatus)
{
    CKivServer server("alpha", "demo", "secret");
    CKivCurrencyCache& cache = *server.GetCurrencyCache();
    Embedded().FailNext("GetCurrencyRatioSet", 2, {{2, 8900, "refused", ""}});
    EXPECT_FALSE(cache.Refresh(5000));
    // A failed fetch must not set the time. With 5000 kept, the refresh at 5001 would lie within
    // the 300 seconds and return the empty text without asking.
    EXPECT_EQ(cache.GetFetchTime(), 0);
    EXPECT_TRUE(cache.GetRatioText().IsEmpty());
    // The next refresh tries again.
    EXPECT_TRUE(cache.Refresh(5001));
    EXPECT_EQ(Calls("GetCurrencyRatioSet"), 2u);

    // The ratio read hands the server's messages over and leaves the texts empty; the time
    // list given to it is released by it (the allocation count shows it).
    CGNStringList texts;
    texts.AddItem("old");
    CKivStatusList status;
    Embedded().FailNext("GetCurrencyRatioSet", 2, {{2, 8901, "refused", ""}});
    // Allocated from the API's heap because the callee releases it. The test must not free it,
    // although the call fails.
    KivTimestampList times{1, static_cast<uint32_t*>(KivApiAllocArray(1, sizeof(uint32_t)))};
    EXPECT_FALSE(server.GetCurrencyRatioTexts(times, texts, &status));
    EXPECT_EQ(texts.GetCount(), 0);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8901});

    // A warning is success, with the warning handed over.
    Embedded().FailNext("GetCurrencyRatio", 1, {{1, 8902, "late", ""}});
    // Asks with an empty ratio text, which is allowed and lets the server use its own ratios.
    CKivValueStruct ratio;
    EXPECT_TRUE(server.GetCurrencyRatio("", "EUR", "USD", &ratio, &status));
    EXPECT_EQ(DecimalText(ratio), "1.10");
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8902});

    Embedded().FailNext("GetCurrencyRatio", 2, {{2, 8903, "refused", ""}});
    EXPECT_FALSE(server.GetCurrencyRatio("", "EUR", "USD", &ratio, &status));
    // The value held 1.10 from the call before, so the null type shows that a refusal clears it.
    EXPECT_EQ(ratio.GetDataType(), static_cast<uint32_t>(KIV_DATA_TYPE_NULL));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8903});
}

TEST_F(ServerCurrencyTest, TheCodesOfTheCurrencyFormAreReadOnceInCodeOrder)
{
    Embedded().Lock()->PutForm(CurrencyForm());
    CKivServer server("alpha", "demo", "secret");
    // Asking for a precision does not load the codes; before the load the answer is -1, the same
    // as for an unknown code.
    EXPECT_EQ(server.GetCurrencyPrecision("EUR"), -1); // not loaded yet

    // The first call loads the list and the second returns it without another query, so the count
    // below stays at 1.
    EXPECT_EQ(Codes(*server.GetCurrencyDetails()), (std::vector<std::string>{"EUR:2", "JPY:0", "USD:2"}));
    server.GetCurrencyDetails();
    EXPECT_EQ(Calls("GetListEntryWithFields"), 1u);

    struct Case
    {
        const char* code;
        int precision;
        const char* name;
    };
    // Codes compare byte for byte; a code without a display name has the empty name; an
    // unknown code leaves the name as it was.
    const Case cases[] = {{"EUR", 2, "Euro"}, {"JPY", 0, ""}, {"USD", 2, "US Dollar"}, {"eur", -1, "(kept)"},
        {"XAU", -1, "(kept)"}, {"", -1, "(kept)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(server.GetCurrencyPrecision(c.code), c.precision);
        // Made anew for each case, so a name from the case before cannot pass for a kept one.
        CGNString name("(kept)");
        server.GetCurrencyName(c.code, name);
        EXPECT_STREQ(name.CStr(), c.name);
    }

    // Loading again replaces what the first load read.
    CKivCurrencyDetailList details;
    EXPECT_TRUE(server.LoadCurrencyCodes(details));
    // Loads into the same list, which would hold six codes if the second load added to the first.
    EXPECT_TRUE(server.LoadCurrencyCodes(details));
    EXPECT_EQ(details.GetCount(), 3);
}

TEST_F(ServerCurrencyTest, CodesThatCannotBeReadCountAsLoaded)
{
    // No currency form: no query.
    CKivServer server("alpha", "demo", "secret");
    EXPECT_EQ(server.GetCurrencyDetails()->GetCount(), 0);
    EXPECT_EQ(Calls("GetListEntryWithFields"), 0u);

    // The form search refused: no query either.
    Embedded().Lock()->PutForm(CurrencyForm());
    CKivServer refusedSearch("alpha", "demo", "secret");
    // The form is looked for through GetListSchema. Refusing that call stops the load before any
    // entries are requested.
    Embedded().FailNext("GetListSchema", 2, {{2, 8904, "refused", ""}});
    CKivCurrencyDetailList details;
    EXPECT_FALSE(refusedSearch.LoadCurrencyCodes(details));
    EXPECT_EQ(Calls("GetListEntryWithFields"), 0u);

    // The query refused: the codes count as loaded and are not asked again.
    CKivServer refusedQuery("alpha", "demo", "secret");
    Embedded().FailNext("GetListEntryWithFields", 2, {{2, 8905, "refused", ""}});
    // The first call meets the refusal and the second finds the empty list already counted as
    // loaded, which leaves a single query. A refused load therefore lasts until the codes are
    // loaded anew.
    EXPECT_EQ(refusedQuery.GetCurrencyDetails()->GetCount(), 0);
    EXPECT_EQ(refusedQuery.GetCurrencyDetails()->GetCount(), 0);
    EXPECT_EQ(Calls("GetListEntryWithFields"), 1u);
    EXPECT_EQ(refusedQuery.GetCurrencyPrecision("EUR"), -1);
}

TEST_F(ServerCurrencyTest, DisplayNamesOfTheLocaleReplaceTheServersOwn)
{
    Embedded().Lock()->PutForm(CurrencyForm());
    Embedded().Lock()->PutForm(LocalNamesForm());
    CKivServer server("alpha", "demo", "secret");
    // Loads the codes before the locale is set. This is the first of the three queries counted
    // below.
    server.GetCurrencyDetails();

    // "DE_DE" has no names; its language in lower case has. Only exactly equal codes take
    // a name.
    server.SetLocale("DE_DE");
    CGNString name;
    // Looks for "DE_DE" and then for "de", which makes queries two and three.
    server.GetCurrencyName("USD", name);
    EXPECT_STREQ(name.CStr(), "US-Dollar");
    // The locale has no row for EUR, so the name from the currency form stays.
    server.GetCurrencyName("EUR", name);
    EXPECT_STREQ(name.CStr(), "Euro");
    EXPECT_EQ(Calls("GetListEntryWithFields"), 3u);
    server.GetCurrencyName("EUR", name);
    // The names have been localized once for this locale, so asking again costs no query.
    EXPECT_EQ(Calls("GetListEntryWithFields"), 3u);

    EXPECT_TRUE(server.LocalizeCurrencyNames("fr"));
    server.GetCurrencyName("EUR", name);
    EXPECT_STREQ(name.CStr(), "Euro (fr)");
    // No row has this locale. That returns false just as a refused query does, so the result alone
    // does not tell the two apart.
    EXPECT_FALSE(server.LocalizeCurrencyNames("it"));

    Embedded().FailNext("GetListEntryWithFields", 2, {{2, 8906, "refused", ""}});
    EXPECT_FALSE(server.LocalizeCurrencyNames("de"));
}

// Each C-heap allocation failing in turn, in the request or in the server's answer: the read
// fails and leaves nothing behind, or it comes back whole.
TEST_F(ServerCurrencyTest, RatiosAndCodesAreReadWholeOrFailWhenMemoryRunsOut)
{
    Embedded().Lock()->PutForm(CurrencyForm());
    CKivServer server("alpha", "demo", "secret");
    CGNAssert::Instance()->ResetReports();
    const std::vector<std::pair<const char*, std::function<bool()>>> reads = {
        {"ratio texts", [&] {
             // Allocated inside the run, so this allocation may fail as well; the null check ends
             // the run before the list is written to. From the call on, the list belongs to
             // GetCurrencyRatioTexts, which is why no path here frees it.
             KivTimestampList times{1, KivHeapNewArray<uint32_t>(1)};
             if (times.timestampList == nullptr) {
                 return false;
             }
             // Later than the set of time 0, so the one text returned is that set's.
             times.timestampList[0] = 5000;
             CGNStringList texts;
             CKivStatusList status;
             return server.GetCurrencyRatioTexts(times, texts, &status) && texts.GetCount() == 1
                 && std::string(texts.GetItem(0)->CStr()).find("EUR USD 1.10") != std::string::npos;
         }},
        {"ratio", [&] {
             CKivValueStruct ratio;
             CKivStatusList status;
             return server.GetCurrencyRatio("", "EUR", "USD", &ratio, &status) && DecimalText(ratio) == "1.10";
         }},
        {"codes", [&] {
             CKivCurrencyDetailList details;
             // Loads through LoadCurrencyCodes and not GetCurrencyDetails, which would count the
             // codes as loaded after the first run and stop asking.
             return server.LoadCurrencyCodes(details)
                 && Codes(details) == std::vector<std::string>{"EUR:2", "JPY:0", "USD:2"};
         }},
    };
    // The name of the read is traced, so a failure tells which of the three it belongs to.
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        ExpectOutOfMemoryHandled(read);
    }
    CGNAssert::Instance()->ResetReports();
}

}  // namespace kivserver_currency_test
