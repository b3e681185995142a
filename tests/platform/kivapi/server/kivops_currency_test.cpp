// The currency ratios of the embedded server: the ratio texts it hands out, the conversions it
// answers under them, and its refusals.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_currency.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_currency_test {

// Provides a server with ratios from two points in time and two helpers that turn the answers of
// the calls into plain strings and free the lists.
class EmbeddedCurrencyTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        // A set applies from its time until the next one begins: 1.10 from 1000 and 1.20 from
        // 2000. Only the second set holds a ratio from USD to EUR.
        model->GetCurrency().PutRatioSet(1000, {{"EUR", "USD", "1.10"}});
        model->GetCurrency().PutRatioSet(2000, {{"EUR", "USD", "1.20"}, {"USD", "EUR", "0.83"}});
    }

    // The ratio texts of the times.
    std::vector<std::string> Texts(std::vector<uint32_t> times)
    {
        // The times are taken by value because the list needs a pointer to writable numbers.
        const KivTimestampList list{static_cast<uint32_t>(times.size()), times.data()};
        KivTextList texts{};
        KivStatusList status{};
        // An EXPECT and not an ASSERT, as an ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(ClientApiGetCurrencyRatioSet(&m_control, &list, &texts, &status), 0);
        std::vector<std::string> answered;
        for (uint32_t i = 0; i < texts.numItems; ++i) {
            answered.emplace_back(texts.textList[i]);
        }
        ClientApiFreeTextList(&texts, false);
        ClientApiFreeStatusList(&status, false);
        return answered;
    }

    // The ratio of the pair under the text; the refusal's number when there is none.
    std::string Ratio(const std::string& text, const char* from, const char* to)
    {
        KivValueStruct ratio{};
        KivStatusList status{};
        const int32_t code = ClientApiGetCurrencyRatio(&m_control, text.c_str(), from, to, &ratio, &status);
        // Both the code and the data type must fit before the decimal member is read. A failure
        // without a status entry answers "0".
        const std::string answer = code == 0 && ratio.dataType == KIV_DATA_TYPE_DECIMAL
            ? std::string(ratio.u.decimalVal)
            : std::to_string(status.numItems > 0 ? status.statusList[0].messageNum : 0);
        ClientApiFreeValue(&ratio, false);
        ClientApiFreeStatusList(&status, false);
        return answer;
    }

    CKivControlStruct m_control = Control();
};

// A client that keeps an older ratio text keeps converting with the older ratios.
TEST_F(EmbeddedCurrencyTest, ARatioTextConvertsWithTheRatiosOfItsTime)
{
    // The time 500 lies before the first set and gets an empty text, 1500 falls under the set of
    // 1000 and 2500 under that of 2000.
    const std::vector<std::string> texts = Texts({500, 1500, 2500});
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "");
    const std::string older = texts[1];
    const std::string newer = texts[2];
    EXPECT_EQ(Ratio(older, "EUR", "USD"), "1.10");
    EXPECT_EQ(Ratio(newer, "EUR", "USD"), "1.20");
    // This is the stored ratio and not the inverse of 1.20, which would be about 0.833.
    EXPECT_EQ(Ratio(newer, "USD", "EUR"), "0.83");
    EXPECT_EQ(Ratio("", "EUR", "USD"), "1.20") << "the empty text stands for the ratios valid now";
    // GBP is in neither set, so a currency converted to itself needs no stored ratio.
    EXPECT_EQ(Ratio(older, "GBP", "GBP"), "1");
}

TEST_F(EmbeddedCurrencyTest, RefusalsAnswerTheirMessages)
{
    const std::string older = Texts({1500}).at(0);
    // Also checks that a refusal leaves the out value untyped, so there is nothing in it to free.
    const auto ratio = [&](const char* text, const char* from, const char* to, KivStatusList* status) {
        KivValueStruct out{};
        const int32_t code = ClientApiGetCurrencyRatio(&m_control, text, from, to, &out, status);
        EXPECT_EQ(out.dataType, 0u);
        return code;
    };
    // The older set knows only EUR to USD, and the opposite direction is refused instead of being
    // worked out as 1 / 1.10.
    ExpectRefusals({
        {"a ratio text the server did not write",
            [&](KivStatusList* s) { return ratio("one euro is a dollar", "EUR", "USD", s); },
            KIV_EMBEDDED_MSG_BAD_RATIO_TEXT},
        {"a pair without a ratio", [&](KivStatusList* s) { return ratio(older.c_str(), "USD", "EUR", s); },
            KIV_EMBEDDED_MSG_NO_RATIO},
        {"a pair of unknown currencies", [&](KivStatusList* s) { return ratio("", "EUR", "JPY", s); },
            KIV_EMBEDDED_MSG_NO_RATIO},
        {"no times", [&](KivStatusList* s) { return ClientApiGetCurrencyRatioSet(&m_control, nullptr, nullptr, s); },
            KIV_MSG_BAD_ARGUMENT},
    });
}

} // namespace kivops_currency_test
