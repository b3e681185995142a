// Currency fields: their lists of allowable and functional currencies in definition text, the
// precision read from text, and their clones.

#include "objectmodel/definitions/kvfcurr.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/definitions/kvffieldtext.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/exactcopy.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfcurr_test {

// Each entry becomes "code:precision", for example "USD:2", so that one comparison checks codes,
// precisions and order together, and a failure prints the whole list.
std::vector<std::string> Codes(const CKivCurrencyDetailList& list)
{
    std::vector<std::string> codes;
    for (int i = 0; i < list.GetCount(); ++i) {
        codes.push_back(std::string(list.GetAt(i)->GetCode()) + ":" + std::to_string(list.GetAt(i)->GetPrecision()));
    }
    return codes;
}

// The text is a count followed by code and precision pairs, all separated by backslashes; the
// separator behind the last precision may be missing. A false result does not empty the list, so a
// caller that needs all or nothing has to look at the result as well as the entries.
TEST(CurrencyCodesTest, ListTextsGiveTheirEntriesUpToTheFirstFault)
{
    struct Case
    {
        const char* text;
        bool result;
        std::vector<std::string> codes;
    };
    // The count decides how much is read: "0\USD\2\" succeeds with no entries although a pair
    // follows, and a negative count does the same. "2\USD" fails without an entry because a code
    // is added only together with its precision.
    const Case cases[] = {
        {"2\\USD\\2\\EUR\\2\\", true, {"USD:2", "EUR:2"}},
        {"1\\JPY\\0", true, {"JPY:0"}},
        {"", true, {}},
        {"0\\USD\\2\\", true, {}},
        {"-3\\USD\\2\\", true, {}},
        {"2", false, {}},
        {"2\\USD", false, {}},
        // Fewer entries than the count: those read stay.
        {"3\\USD\\2\\EUR\\2", false, {"USD:2", "EUR:2"}},
        // A code of more than three bytes is refused, not cut into another currency.
        {"2\\USD\\2\\EURO\\2\\", false, {"USD:2"}},
        // Precisions are written unsigned and read back whole.
        {"2\\USD\\4294967295\\EUR\\2147483648\\", true, {"USD:4294967295", "EUR:2147483648"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CKivCurrencyDetailList list;
        EXPECT_EQ(CKivCurrencyField::ParseCurrencyCodes(c.text, list), c.result);
        EXPECT_EQ(Codes(list), c.codes);
    }
}

// Long lists are split over several lines that repeat the key, with "&" marking a part that goes
// on. In the last case "3\A&", "\1\B&" and "\1\C\1\" become "3\A\1\B\1\C\1\": the break may fall
// anywhere, even inside a code as in "EU&" and "R".
TEST(CurrencyCodesTest, AListKeysValueIsJoinedOverTheLinesThatRepeatIt)
{
    const std::string key = "   func-codes     : ";
    struct Case
    {
        std::string text;
        std::string value;
        std::string rest; // what the cursor stands on afterwards; "(null)" at the end of the text
    };
    const Case cases[] = {
        // One line: the cursor stays on the value, past the key.
        {key + "2\\USD\\2\\EUR\\2\\\n}\n", "2\\USD\\2\\EUR\\2\\", "2\\USD\\2\\EUR\\2\\\n}\n"},
        {key + "1\\JPY\\0", "1\\JPY\\0", "1\\JPY\\0"},
        // Continued: one trailing "&" of each part goes, and the cursor moves past the lines.
        {key + "2\\USD\\2\\EU&\n" + key + "R\\2\\\n}\n", "2\\USD\\2\\EUR\\2\\", "}\n"},
        {key + "3\\A&\n" + key + "\\1\\B&\n" + key + "\\1\\C\\1\\\n", "3\\A\\1\\B\\1\\C\\1\\", "(null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = ExactCopy(c.text);
        char* cursor = text.get();
        char* value = nullptr;
        // The key is passed with its indentation and colon, exactly as it stands in front of every
        // part of the value.
        ASSERT_TRUE(CKivCurrencyField::ReadCurrencyCodes(&cursor, &value, key.c_str()));
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, c.value.c_str());
        // The value comes back as a buffer of its own that the caller releases with free, not with
        // delete.
        std::free(value);
        // The cursor is null once the text is used up. Building a std::string from a null pointer
        // is undefined, so the null is replaced by a word that the table can hold.
        EXPECT_EQ(cursor != nullptr ? std::string(cursor) : "(null)", c.rest);
    }
    // With no text left the call fails and leaves the value pointer as it was, so there is nothing
    // to free.
    char* none = nullptr;
    char* value = nullptr;
    EXPECT_FALSE(CKivCurrencyField::ReadCurrencyCodes(&none, &value, key.c_str()));
    EXPECT_EQ(value, nullptr);
}

// Reads one field block from a private copy of the text. That copy dies on return unless the
// caller passes both rest and keep; the cursor is given out only together with the buffer it
// points into, since alone it would dangle.
std::unique_ptr<CKivBaseField> ReadBlock(const std::string& text, CKivServer* server, char** rest = nullptr,
    std::unique_ptr<char[]>* keep = nullptr)
{
    auto exact = std::make_unique<std::unique_ptr<char[]>>(ExactCopy(text));
    char* cursor = exact->get();
    std::unique_ptr<CKivBaseField> field(ReadFieldDefinition(&cursor, server, 0));
    if (rest != nullptr && keep != nullptr) {
        *rest = cursor;
        *keep = std::move(*exact);
    }
    return field;
}

// Without a server the lists can come only from the block. The allowable list stands on one line
// and the functional list is split inside "EUR", yet both must give the same entries.
TEST(CurrencyFieldTextTest, ListsAndPrecisionReadFromTheBlock)
{
    const std::string text = "field {\n   datatype       : 12\n   precision      : 3\n"
                             "   allow-codes    : 2\\USD\\2\\EUR\\2\\\n"
                             "   func-codes     : 2\\USD\\2\\EU&\n   func-codes     : R\\2\\\n"
                             "   name           : Amount\n}\n";
    std::unique_ptr<CKivBaseField> field = ReadBlock(text, nullptr);
    ASSERT_NE(field, nullptr);
    CKivCurrencyField* currency = field->AsCurrencyField();
    ASSERT_NE(currency, nullptr);
    // The line after the continued list is read as usual.
    EXPECT_STREQ(field->GetName(), "Amount");
    CKivCurrencyDetailList allowable;
    CKivCurrencyDetailList functional;
    currency->GetLimits().GetAllowableCurrencies(allowable);
    currency->GetLimits().GetFunctionalCurrencies(functional);
    EXPECT_EQ(Codes(allowable), (std::vector<std::string>{"USD:2", "EUR:2"}));
    EXPECT_EQ(Codes(functional), (std::vector<std::string>{"USD:2", "EUR:2"}));
    EXPECT_EQ(currency->GetLimits().GetApiLimit()->u.currencyLimits.precision, 3);
    CGNString first;
    currency->GetFirstFunctionalCode(first);
    EXPECT_STREQ(first.CStr(), "USD");

    // The field writes what it read, and a clone keeps all of it.
    CGNString written;
    field->WriteDefinition(written);
    // The written text is read and written again, and the clone is written too. All are compared
    // with the first output rather than with the input, because the writer may lay out a block
    // differently from the text above.
    std::unique_ptr<CKivBaseField> again = ReadBlock(written.CStr(), nullptr);
    std::unique_ptr<CKivBaseField> clone(field->Clone());
    for (CKivBaseField* copy : {again.get(), clone.get()}) {
        CGNString text2;
        copy->WriteDefinition(text2);
        EXPECT_STREQ(text2.CStr(), written.CStr());
    }
}

class CurrencyFieldServerTest : public CKivEmbeddedFixture
{
};

// A count of 0 in the block means that the owner server supplies the currencies. They arrive as
// JPY, USD although the form lists USD first, and without an owner the list simply stays empty.
TEST_F(CurrencyFieldServerTest, AnEmptyListTakesTheServersCurrencies)
{
    MakeServer().Lock()->PutForm(KivEmbeddedCurrencyForm({{"USD", 2, "US Dollar"}, {"JPY", 0, "Yen"}}));
    CKivServer server("alpha", "demo", "secret");
    const std::string text = "field {\n   datatype       : 12\n   allow-codes    : 0\n}\n";
    for (CKivServer* owner : {&server, static_cast<CKivServer*>(nullptr)}) {
        std::unique_ptr<CKivBaseField> field = ReadBlock(text, owner);
        ASSERT_NE(field, nullptr);
        CKivCurrencyDetailList allowable;
        field->AsCurrencyField()->GetLimits().GetAllowableCurrencies(allowable);
        EXPECT_EQ(Codes(allowable), owner != nullptr ? (std::vector<std::string>{"JPY:0", "USD:2"})
                                                     : std::vector<std::string>{});
    }
    // A server whose currencies cannot be read gives none.
    CKivServer refusing("alpha", "demo", "secret");
    // The failure is set up before the block is read, so that it meets the request whether that is
    // made while reading or when the list is asked for. The field itself must still be made.
    CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext("GetListEntryWithFields", 2,
        {{2, 4741, "refused", ""}});
    std::unique_ptr<CKivBaseField> field = ReadBlock(text, &refusing);
    ASSERT_NE(field, nullptr);
    CKivCurrencyDetailList allowable;
    field->AsCurrencyField()->GetLimits().GetAllowableCurrencies(allowable);
    EXPECT_EQ(allowable.GetCount(), 0);
}

}  // namespace kvfcurr_test
