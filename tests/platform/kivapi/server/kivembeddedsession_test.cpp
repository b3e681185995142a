#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/server/kivembeddedsession.h"
#include "tests/support/kivembeddedfixture.h"

namespace {

using EmbeddedSessionTest = CKivEmbeddedFixture;

int32_t FirstMessage(KivStatusList& status)
{
    const int32_t number = status.numItems > 0 ? status.statusList[0].messageNum : 0;
    ClientApiFreeStatusList(&status, false);
    return number;
}

TEST_F(EmbeddedSessionTest, SessionsAreNamedByTheWordsThatInitializeWrites)
{
    CKivControlStruct control = Control();
    KivStatusList status{};
    ASSERT_EQ(ClientApiInitialize(&control, &status), 0);
    EXPECT_NE(control.sessionWord1, 0);
    EXPECT_NE(control.sessionWord2, control.sessionWord1);
    EXPECT_STREQ(control.server, "alpha");
    CKivControlStruct second{};
    ASSERT_EQ(ClientApiInitialize(&second, &status), 0);
    EXPECT_NE(second.sessionWord1, control.sessionWord1);
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 2u);

    // Words in the wrong places, or of an ended session, name no session.
    CKivControlStruct swapped{};
    swapped.sessionWord1 = control.sessionWord2;
    swapped.sessionWord2 = control.sessionWord1;
    EXPECT_EQ(ClientApiSessionStartup(&swapped, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_NO_SESSION);
    ASSERT_EQ(ClientApiTerminate(&control, &status), 0);
    EXPECT_EQ(ClientApiTerminate(&control, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_NO_SESSION);
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 1u);

    // A refused start opens nothing and writes no words.
    CKivEmbeddedSessions::Instance().FailNext("Initialize", 2, {{2, 90, "no licence", ""}});
    CKivControlStruct refused{};
    EXPECT_EQ(ClientApiInitialize(&refused, &status), 2);
    EXPECT_EQ(FirstMessage(status), 90);
    EXPECT_EQ(refused.sessionWord1, 0);
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 1u);
}

TEST_F(EmbeddedSessionTest, VariablesAndOptionsKeepTheValuesSetAndHandOutCopies)
{
    CKivEmbeddedSessions::Instance().SetInitialOption(1957, CKivEmbeddedValue::Text("initial"));
    CKivControlStruct control{};
    KivStatusList status{};
    ASSERT_EQ(ClientApiInitialize(&control, &status), 0);

    KivValueStruct value{};
    ASSERT_EQ(ClientApiGetSessionOption(&control, 1957, &value, &status), 0);
    ASSERT_EQ(value.dataType, static_cast<uint32_t>(KIV_DATA_TYPE_CHAR));
    EXPECT_STREQ(value.u.charVal, "initial");
    ClientApiFreeValue(&value, false);

    KivValueStruct text{};
    text.dataType = KIV_DATA_TYPE_CHAR;
    char words[] = "kept text";
    text.u.charVal = words;
    ASSERT_EQ(ClientApiSetSessionVariable(&control, 12, &text, &status), 0);
    words[0] = 'X';
    ASSERT_EQ(ClientApiGetSessionVariable(&control, 12, &value, &status), 0);
    EXPECT_STREQ(value.u.charVal, "kept text");
    ClientApiFreeValue(&value, false);

    EXPECT_EQ(ClientApiGetSessionVariable(&control, 13, &value, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE);
    EXPECT_EQ(value.dataType, 0u);
    EXPECT_EQ(ClientApiSetSessionOption(&control, 1, nullptr, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE);
}

TEST_F(EmbeddedSessionTest, WorkflowListsFilterByFormAndChangeTime)
{
    CKivEmbeddedServer& server = MakeServer();
    using Kind = CKivEmbeddedWorkflowKind;
    server.PutWorkflowObject({Kind::Filter, "old", 100, 1, {"Orders"}});
    server.PutWorkflowObject({Kind::Filter, "new", 300, 1, {"Items", "Orders"}});
    server.PutWorkflowObject({Kind::Escalation, "timer", 300, 1, {"Orders"}});
    // Putting an object again replaces it in its place.
    server.PutWorkflowObject({Kind::Filter, "old", 100, 1, {"Items"}});

    struct Case
    {
        const char* form;
        uint32_t since;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {nullptr, 0, {"old", "new"}},
        {"", 0, {"old", "new"}},
        {"Orders", 0, {"new"}},
        {"Items", 200, {"new"}},
        {"orders", 0, {}},
    };
    CKivControlStruct control = Control();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form == nullptr ? "(all)" : c.form);
        KivNameList names{};
        KivStatusList status{};
        ASSERT_EQ(ClientApiGetListFilter(&control, c.form, c.since, 0, &names, &status), 0);
        std::vector<std::string> got(names.nameList, names.nameList + names.numItems);
        EXPECT_EQ(got, c.names);
        ClientApiFreeNameList(&names, false);
        ClientApiFreeStatusList(&status, false);
    }
}

TEST_F(EmbeddedSessionTest, SqlReadsAnswerOnlyTheStatementsGiven)
{
    CKivEmbeddedServer& server = MakeServer();
    server.SetSqlAnswer("select 1", {{CKivEmbeddedValue::Integer(1)}, {}, {CKivEmbeddedValue::Text("three")}});
    CKivControlStruct control = Control();
    KivValueListList rows{};
    uint32_t count = 9;
    KivStatusList status{};
    ASSERT_EQ(ClientApiSqlQuery(&control, "select 1", 0, &rows, &count, &status), 0);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(rows.valueListList[1].numItems, 0u);
    EXPECT_STREQ(rows.valueListList[2].valueList[0].u.charVal, "three");
    ClientApiFreeValueListList(&rows, false);

    ASSERT_EQ(ClientApiSqlQuery(&control, "select 1", 2, &rows, &count, &status), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(rows.numItems, 2u);
    ClientApiFreeValueListList(&rows, false);

    EXPECT_EQ(ClientApiSqlQuery(&control, "SELECT 1", 0, &rows, &count, &status), 2);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rows.valueListList, nullptr);
    EXPECT_NE(FirstMessage(status), 0);
}

} // namespace
