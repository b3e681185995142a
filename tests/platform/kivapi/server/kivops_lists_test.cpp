// The name lists of forms, fields, workflow objects and menus, the SQL reads, and their
// refusals.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_lists_test {

using EmbeddedListsTest = CKivEmbeddedFixture;

// Fills an embedded server with forms, workflow objects and SQL answers, then reads them back
// through the client calls and compares names, order and row counts. The tests write to the
// server's model through Lock() and read through a control record. In the two list tests a table
// pairs filter arguments with the expected names, in the order the objects were put. The last test
// hands refused calls to ExpectRefusals, each with the number of the message it must answer.
TEST_F(EmbeddedListsTest, FormListsFilterByTypeHiddenStateChangeTimeAndFields)
{
    CKivEmbeddedServer& server = MakeServer();
    server.Lock()->PutForm({"Orders", 1, false, 100, {{1}, {2}, {536870913}}});
    server.Lock()->PutForm({"Joined", 2, false, 300, {{1}, {2}}});
    server.Lock()->PutForm({"Secret", 1, true, 300, {{1}, {536870913}}});

    struct Case
    {
        uint32_t since;
        uint32_t type;
        std::vector<uint32_t> fields;
        std::vector<std::string> names;
    };
    // Hidden forms are left out unless the hidden bit is set, and the bit combines with a type: 1
    // with the bit gives both forms of type 1. A field list asks for forms that hold all of its
    // ids, so "Joined", which lacks 536870913, drops out. A type that no form has gives an empty
    // list, not an error.
    const Case cases[] = {
        {0, 0, {}, {"Orders", "Joined"}},
        {0, KIV_FORM_TYPE_HIDDEN, {}, {"Orders", "Joined", "Secret"}},
        {0, 1, {}, {"Orders"}},
        {0, 1 | KIV_FORM_TYPE_HIDDEN, {}, {"Orders", "Secret"}},
        {200, KIV_FORM_TYPE_HIDDEN, {}, {"Joined", "Secret"}},
        {0, KIV_FORM_TYPE_HIDDEN, {536870913, 1}, {"Orders", "Secret"}},
        {0, 6, {}, {}},
    };
    CKivControlStruct control = Control();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The case is const, so its ids are copied to get a pointer that is not; ids points into
        // this copy, which has to outlive the call.
        std::vector<uint32_t> fields = c.fields;
        KivInternalIdList ids{static_cast<uint32_t>(fields.size()), fields.data()};
        KivNameList names{};
        KivStatusList status{};
        ASSERT_EQ(ClientApiGetListSchema(&control, c.since, c.type, "", &ids, nullptr, &names, &status), 0);
        EXPECT_EQ(Names(names), c.names);
        ClientApiFreeNameList(&names, false);
        ClientApiFreeStatusList(&status, false);
    }
}

TEST_F(EmbeddedListsTest, WorkflowListsFilterByFormAndChangeTime)
{
    CKivEmbeddedServer& server = MakeServer();
    using Kind = CKivEmbeddedWorkflowKind;
    server.Lock()->PutWorkflowObject({Kind::Filter, "old", 100, 1, {"Orders"}});
    server.Lock()->PutWorkflowObject({Kind::Filter, "new", 300, 1, {"Items", "Orders"}});
    server.Lock()->PutWorkflowObject({Kind::Escalation, "timer", 300, 1, {"Orders"}});
    // Putting an object again replaces it in its place.
    server.Lock()->PutWorkflowObject({Kind::Filter, "old", 100, 1, {"Items"}});

    struct Case
    {
        const char* form;
        uint32_t since;
        std::vector<std::string> names;
    };
    // A null form and an empty one both mean no form filter. "old" was put again with "Items"
    // alone, so "Orders" finds just "new", and since 200 drops "old" with its time of 100. Form
    // names are compared with case, and the escalation "timer" does not show up among the filters.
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
        EXPECT_EQ(Names(names), c.names);
        ClientApiFreeNameList(&names, false);
        ClientApiFreeStatusList(&status, false);
    }
}

TEST_F(EmbeddedListsTest, SqlReadsAnswerOnlyTheStatementsGiven)
{
    CKivEmbeddedServer& server = MakeServer();
    // Three rows, the middle one without columns, to show that an empty row keeps its place.
    server.Lock()->SetSqlAnswer("select 1", {{CKivEmbeddedValue::Integer(1)}, {}, {CKivEmbeddedValue::Text("three")}});
    CKivControlStruct control = Control();
    KivValueListList rows{};
    // Starts at a value no answer here has, so a count the call leaves unwritten is noticed.
    uint32_t count = 9;
    KivStatusList status{};
    ASSERT_EQ(ClientApiSqlQuery(&control, "select 1", 0, &rows, &count, &status), 0);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(rows.valueListList[1].numItems, 0u);
    EXPECT_STREQ(rows.valueListList[2].valueList[0].u.charVal, "three");
    ClientApiFreeValueListList(&rows, false);

    // The limit of 2 cuts the three rows, and count tells the rows answered, not the rows held.
    // The 0 in the call above sets no limit.
    ASSERT_EQ(ClientApiSqlQuery(&control, "select 1", 2, &rows, &count, &status), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(rows.numItems, 2u);
    ClientApiFreeValueListList(&rows, false);

    // Statements are matched by their exact text, so a change of case is a statement without an
    // answer. The refusal also resets count and the rows.
    EXPECT_EQ(ClientApiSqlQuery(&control, "SELECT 1", 0, &rows, &count, &status), 2);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rows.valueListList, nullptr);
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageType, 2u);
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedListsTest, RefusalsAnswerTheirMessages)
{
    MakeServer().Lock()->SetSqlAnswer("select 1", {{CKivEmbeddedValue::Integer(1)}});
    CKivControlStruct control = Control();
    // Runs a statement that must be refused and checks that neither count nor rows report
    // anything; the return code goes back to ExpectRefusals.
    const auto sql = [&](const std::string& statement, KivStatusList* s) {
        KivValueListList rows{};
        uint32_t count = 9;
        const int32_t code = ClientApiSqlQuery(&control, statement.c_str(), 0, &rows, &count, s);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(rows.numItems, 0u);
        return code;
    };
    ExpectRefusals({
        {"the fields of an unknown form",
            [&](KivStatusList* s) { return ClientApiGetListField(&control, "Nope", 0, 0, nullptr, s); },
            KIV_MSG_NO_SUCH_FORM},
        {"a statement the server was given no rows for", [&](KivStatusList* s) { return sql("select 2", s); },
            KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT},
        {"a statement whose prefix is not the password",
            [&](KivStatusList* s) { return sql("+" + std::string(30, 'x') + "select 1", s); },
            KIV_EMBEDDED_MSG_BAD_PREFIX},
    });
}

}  // namespace kivops_lists_test
