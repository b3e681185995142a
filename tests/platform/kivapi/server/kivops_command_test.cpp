// Text commands, the two server queries and the definition export on the embedded server, and
// their refusals.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_command.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_command_test {

// A user without a password carries a prefix of 30 blanks.
const std::string kBlankPrefix = "+" + std::string(30, ' ');

// Gives each test a fresh server holding one user, one text answer, one query answer and one form.
// The tests then reach these through the client calls and compare what comes back with the values
// set here.
class EmbeddedCommandsTest : public CKivEmbeddedFixture
{
protected:
    // The base SetUp runs first because MakeServer works on the state the base fixture prepares.
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        model->SetUser("blank", "");
        model->GetCommands().SetTextAnswer("status", {"all well", 7});
        // The answer is one row with the integer 3, then two texts. The first kind of query hands
        // out "three" as its only text, while the second kind hands out "first" and then "three",
        // so the order here matters to both.
        model->GetCommands().SetQueryAnswer("counts", {{{CKivEmbeddedValue::Integer(3)}}, "three", "first"});
        CKivEmbeddedForm form;
        form.name = "Orders";
        form.fields = {{8, "Name", KIV_DATA_TYPE_CHAR}};
        form.views = {{1, "Main", "", 1}};
        model->PutForm(form);
    }

    // Runs the export of the items into a temporary stream; the text written.
    int32_t Export(std::vector<KivExportItem> items, const char* secondName, std::string& text, KivStatusList* status)
    {
        std::FILE* file = std::tmpfile();
        // The list points into items, which is taken by value and so stays alive and writable
        // until the call returns.
        const KivExportList list{static_cast<uint32_t>(items.size()), items.data()};
        const int32_t code = ClientApiExportDefinitions(&m_control, &list, secondName, 0, nullptr, file, status);
        // The stream position after the call is the number of bytes written. After 120 bytes the
        // string is sized to 120, the stream is rewound and fread fills the string. A refused
        // export leaves the position at 0 and the text empty.
        text.assign(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        text.resize(std::fread(text.data(), 1, text.size(), file));
        std::fclose(file);
        return code;
    }

    // The item starts zeroed and strncpy copies at most one byte less than the field holds, so the
    // last byte stays zero and a long name is cut but still terminated.
    static KivExportItem Item(uint32_t type, const char* name)
    {
        KivExportItem item{};
        item.itemType = type;
        std::strncpy(item.name, name, sizeof item.name - 1);
        return item;
    }

    // Member initialisers run before SetUp, so this control is built before the server exists.
    CKivControlStruct m_control = Control();
};

TEST_F(EmbeddedCommandsTest, CommandsAndQueriesAnswerWhatTheServerWasGiven)
{
    CKivControlStruct blank = Control("alpha", "blank", "");
    KivStatusList status{};
    int32_t extra = 0;
    char* result = nullptr;
    // The command is the 31 characters of the prefix followed by "status", and the lookup of the
    // answer goes by the part after the prefix.
    ASSERT_EQ(ClientApiGetTextResult(&blank, (kBlankPrefix + "status").c_str(), &extra, &result, &status), 0);
    EXPECT_STREQ(result, "all well");
    EXPECT_EQ(extra, 7);
    KivApiRelease(result);

    KivValueListList rows{};
    char* text = nullptr;
    // The arguments run 1 to 5, then 7, then the rows and then 6. The recorded call must list them
    // as 1 to 7, which shows that the number behind the rows is stored sixth.
    ASSERT_EQ(ClientApiServerQueryA(&m_control, "counts", 1, 2, 3, 4, 5, 7, &rows, 6, &text, &status), 0);
    ASSERT_EQ(rows.numItems, 1u);
    EXPECT_EQ(rows.valueListList[0].valueList[0].u.intVal, 3);
    EXPECT_STREQ(text, "three");
    // Taken as a copy before the second query is sent, so that it describes this call.
    const CKivEmbeddedQueryCall last =
        CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetCommands().GetLastQuery();
    EXPECT_EQ(last.name, "counts");
    EXPECT_EQ(last.values, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    ClientApiFreeValueListList(&rows, false);
    KivApiRelease(text);

    char* first = nullptr;
    char* second = nullptr;
    ASSERT_EQ(ClientApiServerQueryB(&m_control, "counts", 0, 0, 0, 0, 0, 0, 0, &first, &second, &status), 0);
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(second, "three");
    KivApiRelease(first);
    KivApiRelease(second);
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedCommandsTest, TheExportWritesTheDefinitionsAfterWhatTheStreamHolds)
{
    KivStatusList status{};
    std::string text;
    ASSERT_EQ(Export({Item(KIV_EXPORT_FORM, "Orders"), Item(KIV_EXPORT_FORM_VIEW, "Orders")}, "Main", text, &status), 0);
    // A search backwards from position 0 can match only at the start, so the result 0 means that
    // the text begins with the form's block.
    EXPECT_EQ(text.rfind("begin schema\n   name           : Orders\n", 0), 0u);
    EXPECT_NE(text.find("      name           : Name\n"), std::string::npos);
    // The view item carries the form's name, while the view itself is picked by the second name,
    // "Main".
    EXPECT_NE(text.find("begin vui\n   schema         : Orders\n"), std::string::npos);
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedCommandsTest, RefusalsAnswerTheirMessages)
{
    CKivControlStruct blank = Control("alpha", "blank", "");
    // Sends a command as the user without a password and checks that a refusal leaves the result
    // pointer null, so there is nothing to release. The extra number is optional and is passed as
    // null here.
    const auto command = [&](const std::string& text, KivStatusList* status) {
        char* result = nullptr;
        const int32_t code = ClientApiGetTextResult(&blank, text.c_str(), nullptr, &result, status);
        EXPECT_EQ(result, nullptr);
        return code;
    };
    // The text must stay empty even where a valid item comes first: the list of the Orders form
    // and an item of type 5 is refused as a whole, without the form's block being written.
    const auto exportItems = [&](std::vector<KivExportItem> items, const char* secondName, KivStatusList* status) {
        std::string text;
        const int32_t code = Export(items, secondName, text, status);
        EXPECT_EQ(text, "") << "a refused export writes nothing";
        return code;
    };
    ExpectRefusals({
        {"a command without a prefix", [&](KivStatusList* s) { return command("status", s); },
            KIV_EMBEDDED_MSG_BAD_PREFIX},
        {"a command whose prefix is not the password",
            [&](KivStatusList* s) { return command("+" + std::string(30, 'x') + "status", s); },
            KIV_EMBEDDED_MSG_BAD_PREFIX},
        {"a command the server was given no answer for",
            [&](KivStatusList* s) { return command(kBlankPrefix + "reboot", s); }, KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT},
        {"a query of the first kind it was given no answer for",
            [&](KivStatusList* s) {
                return ClientApiServerQueryA(&m_control, "other", 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, s);
            },
            KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT},
        {"a query of the second kind it was given no answer for",
            [&](KivStatusList* s) {
                return ClientApiServerQueryB(&m_control, "other", 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, s);
            },
            KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT},
        {"an export without objects",
            [&](KivStatusList* s) {
                // The missing item list alone decides the refusal; the stream is null too, and
                // nothing gets written to it.
                return ClientApiExportDefinitions(&m_control, nullptr, nullptr, 0, nullptr, nullptr, s);
            },
            KIV_MSG_BAD_ARGUMENT},
        {"an export of an item type it does not export",
            [&](KivStatusList* s) { return exportItems({Item(KIV_EXPORT_FORM, "Orders"), Item(5, "Guide")}, "", s); },
            KIV_EMBEDDED_MSG_CANNOT_EXPORT},
        {"an export of an unknown form",
            [&](KivStatusList* s) { return exportItems({Item(KIV_EXPORT_FORM, "Nope")}, "", s); },
            KIV_MSG_NO_SUCH_FORM},
        {"an export of an unknown view",
            [&](KivStatusList* s) { return exportItems({Item(KIV_EXPORT_FORM_VIEW, "Orders")}, "Other", s); },
            KIV_MSG_NO_SUCH_VIEW},
    });
}

} // namespace kivops_command_test
