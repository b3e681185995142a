/*
 * Tests how a connection sends SQL commands, text commands and server queries to a server embedded
 * in the test process. SetUp installs the unscrambler with which the server checks command
 * prefixes and fills the server's model with canned answers. A test then drives a CKivServer and
 * compares its outputs, its status list and, for queries, the numbers the server recorded.
 * Refusals are made to order with FailNext, which names the API call to fail. The unscrambler
 * lives outside the fixture object, so TearDown has to take it away again.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypt/passwordscrambler.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/osutil.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivoutofmemory.h"

namespace kivserver_commands_test {

class ServerCommandsTest : public CKivEmbeddedFixture
{
protected:
    // The base fixture has to be up before the server is made. The user guest gets an empty
    // password, so the tests cover a blank prefix as well as a scrambled one.
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        KivEmbeddedSetUnscrambler(UnscramblePassword);
        auto model = MakeServer().Lock();
        model->SetUser("guest", "");
        model->SetSqlAnswer("select code from currencies", {{CKivEmbeddedValue::Text("EUR")},
            {CKivEmbeddedValue::Text("USD")}, {CKivEmbeddedValue::Text("JPY")}});
        // The key has no leading blanks, which lets a test see that RunTextCommand strips them
        // before sending.
        model->GetCommands().SetTextAnswer("reindex Orders", {"done", 7});
        model->GetCommands().SetQueryAnswer("stats", {{{CKivEmbeddedValue::Integer(42)}}, "rows counted", ""});
        // The texts stand in reverse here: query B hands out the last one as its first result and
        // the middle one as its second. The values name the result they end up in, not their place
        // in this list.
        model->GetCommands().SetQueryAnswer("pair", {{}, "second", "first"});
    }

    // Without the reset the unscrambler would stay set for whichever test runs next in the
    // process.
    void TearDown() override
    {
        KivEmbeddedSetUnscrambler(nullptr);
        CKivEmbeddedFixture::TearDown();
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    // Reads the first value of every row, so a row without values must not be passed in.
    static std::vector<std::string> Column(const CKivValueListList& rows)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < rows.GetCount(); ++i) {
            texts.emplace_back(rows.GetItem(i)->GetAt(0)->GetCharValue());
        }
        return texts;
    }

    // The 30 characters of a command text's prefix, unscrambled under the text's key.
    static std::string Unscrambled(const std::string& command)
    {
        // One byte more than the 30 copied: std::string::copy writes no terminator, so the zeroed
        // last byte ends the string.
        char carried[31] = {};
        // Position 1 skips the plus sign. The command needs at least 31 characters, or the pointer
        // to its text would lie past the end; the test asserts the size before calling.
        command.copy(carried, 30, 1);
        // Works in place on the copy. The key comes from the text behind the prefix, so the
        // command itself carries all that is needed to undo the scrambling.
        UnscramblePassword(AccumulateAsciiForStr(command.c_str() + 31), carried);
        return carried;
    }
};

TEST_F(ServerCommandsTest, ThePrefixCarriesThePasswordScrambledUnderTheTextsKey)
{
    CKivServer blank("alpha", "guest", "");
    CGNString command;
    blank.BuildCommandText(command, "abc");
    EXPECT_EQ(std::string(command.CStr()), "+" + std::string(30, ' ') + "abc");

    CKivServer server("alpha", "demo", "secret");
    server.BuildCommandText(command, "select 1");
    const std::string sent = command.CStr();
    // One plus sign, 30 prefix characters and the 8 of "select 1" make 39. This is an ASSERT
    // because the checks below index into the text by these lengths.
    ASSERT_EQ(sent.size(), 1 + 30 + 8u);
    EXPECT_EQ(sent.substr(31), "select 1");
    EXPECT_EQ(sent.find("secret"), std::string::npos);
    EXPECT_EQ(Unscrambled(sent), "secret");

    // Texts of the same byte sum carry the same prefix; another sum another prefix.
    CGNString swapped;
    // Despite its name, swapped holds the text with one more blank: the byte sum goes from 721 to
    // 753 and the prefix changes. The rearranged text is the next one, whose reversed letters
    // still add up to 721.
    server.BuildCommandText(swapped, "select 1 ");
    CGNString same;
    server.BuildCommandText(same, "tceles 1");
    EXPECT_EQ(std::string(same.CStr()).substr(0, 31), sent.substr(0, 31));
    EXPECT_NE(std::string(swapped.CStr()).substr(0, 31), sent.substr(0, 31));
}

TEST_F(ServerCommandsTest, ASqlCommandReachesTheServerWithThePasswordItChecks)
{
    for (const char* user : {"demo", "guest"}) {
        SCOPED_TRACE(user);
        CKivServer server("alpha", user, std::string(user) == "demo" ? "secret" : "");
        CKivValueListList rows;
        uint32_t count = 0;
        CKivStatusList status;
        // The 2 limits the rows: of the three codes two come back, and count gives the 2
        // delivered, not the 3 available. A limit of 0, as in the tests below, returns all three.
        ASSERT_TRUE(server.RunSqlCommand("select code from currencies", rows, &count, &status, 2));
        EXPECT_EQ(Column(rows), (std::vector<std::string>{"EUR", "USD"}));
        EXPECT_EQ(count, 2u);
    }

    // A prefix that does not unscramble to the password is refused, and so is every prefix of a
    // server that was not handed the scrambler.
    CKivControlStruct control = Control();
    // This has the right length and shape, so the refusal can only come from what the 30
    // characters unscramble to. It goes straight to the client API because CKivServer would build
    // a matching prefix of its own.
    const std::string forged = "+" + std::string(30, 'x') + "select code from currencies";
    KivValueListList rows{};
    uint32_t count = 0;
    KivStatusList status{};
    EXPECT_EQ(ClientApiSqlQuery(&control, forged.c_str(), 0, &rows, &count, &status), 2);
    EXPECT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, KIV_EMBEDDED_MSG_BAD_PREFIX);
    ClientApiFreeStatusList(&status, false);

    KivEmbeddedSetUnscrambler(nullptr);
    // The connection still holds the right password here; what has changed is that the server can
    // no longer check it.
    CKivServer server("alpha", "demo", "secret");
    CKivValueListList refused;
    CKivStatusList refusedStatus;
    EXPECT_FALSE(server.RunSqlCommand("select code from currencies", refused, nullptr, &refusedStatus, 0));
    EXPECT_EQ(Numbers(refusedStatus), std::vector<int32_t>{KIV_EMBEDDED_MSG_BAD_PREFIX});
}

TEST_F(ServerCommandsTest, AFailedSqlCommandLeavesTheRowsEmpty)
{
    CKivServer server("alpha", "demo", "secret");
    CKivValueListList rows;
    CKivStatusList status;
    ASSERT_TRUE(server.RunSqlCommand("select code from currencies", rows, nullptr, &status, 0));
    // The rows must be filled first, or the empty list after the refusal would prove nothing.
    ASSERT_EQ(rows.GetCount(), 3);

    EXPECT_FALSE(server.RunSqlCommand("drop table currencies", rows, nullptr, &status, 0));
    EXPECT_EQ(rows.GetCount(), 0);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT});

    ASSERT_TRUE(server.RunSqlCommand("select code from currencies", rows, nullptr, &status, 0));
    // This statement is one the server knows, so here the API call itself is refused, and the rows
    // must be cleared on that path too.
    Embedded().FailNext("SqlQuery", 2, {{2, 8900, "refused", ""}});
    EXPECT_FALSE(server.RunSqlCommand("select code from currencies", rows, nullptr, &status, 0));
    EXPECT_EQ(rows.GetCount(), 0);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8900});
}

TEST_F(ServerCommandsTest, ATextCommandGoesWithoutItsLeadingBlanks)
{
    CKivServer server("alpha", "demo", "secret");
    int32_t extra = 0;
    // Starts with a text so that a result left unwritten would show.
    CGNString result("old");
    CKivStatusList status;
    ASSERT_TRUE(server.RunTextCommand(" \t reindex Orders", &extra, result, &status));
    EXPECT_STREQ(result.CStr(), "done");
    EXPECT_EQ(extra, 7);
    EXPECT_TRUE(server.RunTextCommand("reindex Orders", &status));

    // At this point result still holds "done"; the empty text after the call shows that a failed
    // command clears it.
    EXPECT_FALSE(server.RunTextCommand("reindex Tickets", &extra, result, &status));
    EXPECT_STREQ(result.CStr(), "");
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT});

    Embedded().FailNext("GetTextResult", 2, {{2, 8901, "refused", ""}});
    EXPECT_FALSE(server.RunTextCommand("reindex Orders", &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8901});
    // A warning succeeds and the text still comes back.
    Embedded().FailNext("GetTextResult", 1, {{1, 8902, "slow", ""}});
    // FailNext was given 1 here and 2 above: 1 still counts as success, so a caller who cares
    // about warnings has to look at the status list even when the call returns true.
    EXPECT_TRUE(server.RunTextCommand("reindex Orders", &extra, result, &status));
    EXPECT_STREQ(result.CStr(), "done");
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8902});
}

TEST_F(ServerCommandsTest, ServerQueriesPassTheirNumbersInOrder)
{
    CKivServer server("alpha", "demo", "secret");
    CKivValueListList rows;
    CGNString text;
    CKivStatusList status;
    const CGNString stats("stats");
    // The numbers follow the argument order, with the outputs in between: 6 comes after rows and 7
    // comes last. Had two of them been exchanged on the way, the recorded values would show it.
    ASSERT_TRUE(server.CallServerQueryA(&stats, 1, 2, 3, 4, 5, rows, 6, text, &status, 7));
    EXPECT_STREQ(text.CStr(), "rows counted");
    ASSERT_EQ(rows.GetCount(), 1);
    EXPECT_EQ(rows.GetItem(0)->GetAt(0)->GetIntValue(), 42);
    CKivEmbeddedQueryCall call = Embedded().Lock()->GetCommands().GetLastQuery();
    EXPECT_EQ(call.name, "stats");
    EXPECT_EQ(call.values, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));

    const CGNString pair("pair");
    CGNString first;
    CGNString second;
    ASSERT_TRUE(server.CallServerQueryB(&pair, 11, 12, 13, 14, 15, 16, 17, first, second, &status));
    EXPECT_STREQ(first.CStr(), "first");
    EXPECT_STREQ(second.CStr(), "second");
    EXPECT_EQ(Embedded().Lock()->GetCommands().GetLastQuery().values,
        (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17}));
    // The second form asks for the second text alone and sends 0 in place of b7.
    ASSERT_TRUE(server.CallServerQueryB(&pair, 21, 22, 23, 24, 25, 26, second, &status));
    EXPECT_STREQ(second.CStr(), "second");
    EXPECT_EQ(Embedded().Lock()->GetCommands().GetLastQuery().values,
        (std::vector<int32_t>{21, 22, 23, 24, 25, 26, 0}));

    // No name goes as the empty name, which the server has no answer for.
    EXPECT_FALSE(server.CallServerQueryA(nullptr, 0, 0, 0, 0, 0, rows, 0, text, &status, 0));
    // The list still held the one row of the stats query, so a query without an answer must empty
    // it.
    EXPECT_EQ(rows.GetCount(), 0);
    EXPECT_EQ(Embedded().Lock()->GetCommands().GetLastQuery().name, "");
}

TEST_F(ServerCommandsTest, RefusedServerQueriesReportTheServersStatus)
{
    CKivServer server("alpha", "demo", "secret");
    CKivValueListList rows;
    CGNString text;
    CKivStatusList status;
    const CGNString stats("stats");
    // Succeeds first, so that rows holds something the refused call below has to clear.
    ASSERT_TRUE(server.CallServerQueryA(&stats, 1, 2, 3, 4, 5, rows, 6, text, &status, 7));
    Embedded().FailNext("ServerQueryA", 2, {{2, 8903, "refused", ""}});
    EXPECT_FALSE(server.CallServerQueryA(&stats, 1, 2, 3, 4, 5, rows, 6, text, &status, 7));
    EXPECT_EQ(rows.GetCount(), 0);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8903});

    const CGNString pair("pair");
    CGNString first;
    CGNString second;
    Embedded().FailNext("ServerQueryB", 2, {{2, 8904, "refused", ""}});
    EXPECT_FALSE(server.CallServerQueryB(&pair, 1, 2, 3, 4, 5, 6, 7, first, second, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8904});
}

// Each C-heap allocation failing in turn, in the request or in the server's answer: the
// command fails and leaves nothing behind, or its answer comes back whole.
TEST_F(ServerCommandsTest, CommandsAndQueriesAnswerWholeOrFailWhenMemoryRunsOut)
{
    // The server and the query names are made outside the commands, so their own allocations are
    // not among those that fail.
    CKivServer server("alpha", "demo", "secret");
    const CGNString stats("stats");
    const CGNString pair("pair");
    CGNAssert::Instance()->ResetReports();
    // A command returns true only for a whole answer; success with a missing row or a wrong text
    // counts as false. The outputs are local to each run, so no run sees what an earlier one left.
    const std::vector<std::pair<const char*, std::function<bool()>>> commands = {
        {"SQL", [&] {
             CKivValueListList rows;
             CKivStatusList status;
             return server.RunSqlCommand("select code from currencies", rows, nullptr, &status, 0)
                 && Column(rows) == std::vector<std::string>{"EUR", "USD", "JPY"};
         }},
        {"text command", [&] {
             int32_t extra = 0;
             CGNString result;
             CKivStatusList status;
             return server.RunTextCommand("reindex Orders", &extra, result, &status)
                 && std::string(result.CStr()) == "done" && extra == 7;
         }},
        {"query A", [&] {
             CKivValueListList rows;
             CGNString text;
             CKivStatusList status;
             return server.CallServerQueryA(&stats, 1, 2, 3, 4, 5, rows, 6, text, &status, 7)
                 && std::string(text.CStr()) == "rows counted" && rows.GetCount() == 1;
         }},
        {"query B", [&] {
             CGNString first;
             CGNString second;
             CKivStatusList status;
             return server.CallServerQueryB(&pair, 1, 2, 3, 4, 5, 6, 7, first, second, &status)
                 && std::string(first.CStr()) == "first" && std::string(second.CStr()) == "second";
         }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        ExpectOutOfMemoryHandled(command);
    }
    // Drops what was reported during the failing runs.
    CGNAssert::Instance()->ResetReports();
}

}  // namespace kivserver_commands_test
