/*
 * Checks the lists of names a CKivServer gives: active links, filters and escalations, active
 * links by form or with macros, all form names, and the lists kept for each form type. The tests
 * put objects into an embedded server, read them through the CKivServer, and use the count of
 * calls to tell a kept list from a new read. The three workflow kinds share their test bodies
 * through a table of member pointers. The kinds of list differ in what a failure does to the
 * caller's list and in whether a warning counts as success, so a rule seen in one test does not
 * carry over to the others.
 */
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserver_names_test {

using Kind = CKivEmbeddedWorkflowKind;

// The embedded server's answer is stored under this exact text, so it has to match the statement
// the CKivServer sends, down to the spaces where the two literals join.
constexpr const char* kMacroStatement =
    "select DISTINCT al.name from actlink al, actlink_macro ame where al.actlinkId = ame.actlinkId "
    "ORDER BY al.name";

class ServerNamesTest : public CKivEmbeddedFixture
{
protected:
    // The default change time of 100 lies well below the 500 used later, so a read limited by time
    // can pick out one object.
    static void Put(CKivEmbeddedServer& server, Kind kind, const std::string& name,
        std::vector<std::string> forms = {}, uint32_t changeTime = 100)
    {
        server.Lock()->PutWorkflowObject(CKivEmbeddedWorkflowObject{kind, name, changeTime, 1, std::move(forms)});
    }
};

// The operation, the kind and the method of a row have to belong together: failures and counts go
// by the operation's name, while the objects are put by kind.
struct FamilyCase
{
    const char* operation;
    Kind kind;
    bool (CKivServer::*list)(CKivNameList&, const char*, uint32_t, bool);
};

const FamilyCase kFamily[] = {
    {"GetListActiveLink", Kind::ActiveLink, &CKivServer::GetActiveLinkNames},
    {"GetListFilter", Kind::Filter, &CKivServer::GetFilterNames},
    {"GetListEscalation", Kind::Escalation, &CKivServer::GetEscalationNames},
};

TEST_F(ServerNamesTest, TheWholeListIsSortedKeptAndReadAgainOnlyWhenForced)
{
    for (const FamilyCase& c : kFamily) {
        SCOPED_TRACE(c.operation);
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        // Put out of alphabetical order, so the sorted result cannot simply be the order of
        // insertion.
        Put(embedded, c.kind, "delta", {"Orders"});
        Put(embedded, c.kind, "alpha");
        Put(embedded, c.kind, "charlie", {"Orders"});
        // Another kind's objects stay out.
        Put(embedded, c.kind == Kind::Filter ? Kind::ActiveLink : Kind::Filter, "bravo");
        CKivServer server("alpha", "demo", "secret");
        const auto list = [&](CKivNameList& out, const char* form, uint32_t since, bool force) {
            return (server.*c.list)(out, form, since, force);
        };

        CKivNameList out;
        ASSERT_TRUE(list(out, nullptr, 0, false));
        EXPECT_EQ(Names(out), (std::vector<std::string>{"alpha", "charlie", "delta"}));
        Put(embedded, c.kind, "bravo");
        CKivNameList again;
        // The server now has bravo as well, but the answer is the list kept from the first read,
        // still three names after one call.
        ASSERT_TRUE(list(again, nullptr, 0, false));
        EXPECT_EQ(Names(again), Names(out));
        EXPECT_EQ(Calls(c.operation), 1u);

        // A forced read asks again and refreshes what is kept.
        ASSERT_TRUE(list(out, nullptr, 0, true));
        EXPECT_EQ(Names(out), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
        ASSERT_TRUE(list(again, nullptr, 0, false));
        EXPECT_EQ(Names(again), Names(out));
        EXPECT_EQ(Calls(c.operation), 2u);

        // Filtered reads, the empty form name included, always ask and keep nothing.
        Put(embedded, c.kind, "echo", {"Orders"}, 500);
        // Three objects belong to Orders, among them echo, which was put after the last whole
        // read.
        ASSERT_TRUE(list(out, "Orders", 0, false));
        EXPECT_EQ(Names(out), (std::vector<std::string>{"charlie", "delta", "echo"}));
        ASSERT_TRUE(list(out, "", 0, false));
        EXPECT_EQ(out.GetCount(), 5);
        // Only echo has the change time 500, the others have 100. It is found with a limit of
        // exactly 500, so the limit includes its own value.
        ASSERT_TRUE(list(out, nullptr, 500, false));
        EXPECT_EQ(Names(out), std::vector<std::string>{"echo"});
        // Two whole reads and three filtered ones.
        EXPECT_EQ(Calls(c.operation), 5u);
        ASSERT_TRUE(list(again, nullptr, 0, false));
        // Still the four names of the forced read. Had a filtered read replaced the kept list,
        // echo would be in it or others would be gone.
        EXPECT_EQ(again.GetCount(), 4);
        EXPECT_EQ(Calls(c.operation), 5u);

        // What is kept answers only for the login it was read under.
        server.SetUser("other");
        // The list kept for demo is not given to another user, so the server is asked, and the
        // read fails under that login.
        EXPECT_FALSE(list(again, nullptr, 0, false));
        EXPECT_EQ(Calls(c.operation), 6u);
        server.SetUser("demo");
        // Back under the first login the kept list answers again: the failed read in between did
        // not remove it, and no seventh call is made.
        ASSERT_TRUE(list(again, nullptr, 0, false));
        EXPECT_EQ(Calls(c.operation), 6u);
    }
}

TEST_F(ServerNamesTest, AFailedReadLeavesTheListAndWhatIsKept)
{
    for (const FamilyCase& c : kFamily) {
        SCOPED_TRACE(c.operation);
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        Put(embedded, c.kind, "alpha");
        CKivServer server("alpha", "demo", "secret");
        CKivNameList out;
        ASSERT_TRUE((server.*c.list)(out, nullptr, 0, false));

        embedded.FailNext(c.operation, 2, {{2, 8900, "list refused", ""}});
        Put(embedded, c.kind, "bravo");
        // Fails although bravo is already on the server. The caller's list and the kept one both
        // stay at alpha, where a failed forced read of the group records drops what was kept.
        EXPECT_FALSE((server.*c.list)(out, nullptr, 0, true));
        EXPECT_EQ(Names(out), std::vector<std::string>{"alpha"});
        EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8900});
        ASSERT_TRUE((server.*c.list)(out, nullptr, 0, false));
        EXPECT_EQ(Names(out), std::vector<std::string>{"alpha"});

        // A warning is success, and its message is kept.
        embedded.FailNext(c.operation, 1, {{1, 8901, "slow", ""}});
        // A return code of 1 still delivers the names, so both the caller's list and the last
        // status are filled.
        ASSERT_TRUE((server.*c.list)(out, nullptr, 0, true));
        EXPECT_EQ(Names(out), (std::vector<std::string>{"alpha", "bravo"}));
        EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8901});

        // No login: nothing is asked, the list stays.
        CKivServer empty;
        // Even a forced read stops before any call when there is no login, and the two names from
        // the read before remain.
        EXPECT_FALSE((empty.*c.list)(out, nullptr, 0, true));
        EXPECT_EQ(out.GetCount(), 2);
    }
}

TEST_F(ServerNamesTest, ActiveLinksOfFormsAreMergedOnceSortedAndFailWhenACallFails)
{
    CKivEmbeddedServer& embedded = MakeServer();
    // Belongs to both forms, so both calls return it, and the merged list may hold it only once.
    Put(embedded, Kind::ActiveLink, "shared", {"Orders", "Items"});
    Put(embedded, Kind::ActiveLink, "orders-only", {"Orders"});
    Put(embedded, Kind::ActiveLink, "items-only", {"Items"});
    Put(embedded, Kind::ActiveLink, "elsewhere", {"Other"});
    CKivServer server("alpha", "demo", "secret");
    CKivNameList forms;
    EXPECT_TRUE(forms.Add(CKivNameType("Orders")));
    EXPECT_TRUE(forms.Add(CKivNameType("Items")));

    CKivNameList out;
    // One call for each form: the lists are fetched separately, then merged and sorted.
    ASSERT_TRUE(server.GetActiveLinkNamesForForms(out, forms, 0, true));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"items-only", "orders-only", "shared"}));
    EXPECT_EQ(Calls("GetListActiveLink"), 2u);

    // Every form is asked; the messages of all calls are kept and the list stays.
    embedded.FailNext("GetListActiveLink", 2, {{2, 303, "no such form", ""}});
    embedded.FailNext("GetListActiveLink", 1, {{1, 8901, "slow", ""}});
    // The first form fails and the second only warns. The second is asked all the same, so the
    // messages 303 and 8901 are both kept, but the one error makes the whole read fail.
    EXPECT_FALSE(server.GetActiveLinkNamesForForms(out, forms, 0, true));
    EXPECT_EQ(Calls("GetListActiveLink"), 4u);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"items-only", "orders-only", "shared"}));
    EXPECT_EQ(Numbers(*server.GetLastStatus()), (std::vector<int32_t>{303, 8901}));

    CKivNameList none;
    // An empty list of forms means no active links, not all of them: the result is emptied without
    // a call, and that is a success.
    ASSERT_TRUE(server.GetActiveLinkNamesForForms(out, none, 0, true));
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_EQ(Calls("GetListActiveLink"), 4u);
}

TEST_F(ServerNamesTest, MacroActiveLinksComeFromTheSqlReadInTheServersOrder)
{
    CKivEmbeddedServer& embedded = MakeServer();
    // The first row has a second column, which is ignored. The second holds a number where a name
    // is expected and becomes an empty name, so the rows keep their positions. The third has 300
    // characters and is cut to 254. The last would come first if the result were sorted.
    embedded.Lock()->SetSqlAnswer(kMacroStatement,
        {{CKivEmbeddedValue::Text("b-macro"), CKivEmbeddedValue::Integer(1)},
            {CKivEmbeddedValue::Integer(7)},
            {CKivEmbeddedValue::Text(std::string(300, 'x'))},
            {CKivEmbeddedValue::Text("a-macro")}});
    CKivServer server("alpha", "demo", "secret");

    // The caller owns the structure and frees the names in it before the next read fills it again.
    KivNameList out{};
    ASSERT_TRUE(server.GetMacroActiveLinkNames(&out));
    ASSERT_EQ(out.numItems, 4u);
    EXPECT_STREQ(out.nameList[0], "b-macro");
    EXPECT_STREQ(out.nameList[1], "");
    EXPECT_EQ(std::string(out.nameList[2]), std::string(254, 'x'));
    EXPECT_STREQ(out.nameList[3], "a-macro");
    ClientApiFreeNameList(&out, false);

    // No macro active links is an empty list, not a failure.
    embedded.Lock()->SetSqlAnswer(kMacroStatement, {});
    ASSERT_TRUE(server.GetMacroActiveLinkNames(&out));
    EXPECT_EQ(out.numItems, 0u);
    EXPECT_EQ(out.nameList, nullptr);

    // Only a return code of 0 counts.
    embedded.FailNext("SqlQuery", 1, {{1, 8901, "slow", ""}});
    // The lists of active links, filters and escalations take a code of 1 as success. Here the
    // same code is a failure, though its message is still kept.
    EXPECT_FALSE(server.GetMacroActiveLinkNames(&out));
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8901});
    EXPECT_EQ(Calls("SqlQuery"), 3u);

    CKivEmbeddedDirectory::Instance().Reset();
    MakeServer().Lock()->SetInfoItem(KIV_SERVER_INFO_DATABASE, CKivEmbeddedValue::Text("Flat File"));
    CKivServer flat("alpha", "demo", "secret");
    // For a server whose database is a flat file the method gives up before it sends any SQL. The
    // count is 0 and not 3 because the directory was reset.
    EXPECT_FALSE(flat.GetMacroActiveLinkNames(&out));
    EXPECT_EQ(Calls("SqlQuery"), 0u);
}

// Counts the failures it is told of.
class CountingError : public CKivError
{
public:
    // GetAllFormNames calls this on the error object when it reports a failure, so counting the
    // calls counts the reports.
    int GetCode() override
    {
        ++failures;
        return 0;
    }
    int failures = 0;
};

TEST_F(ServerNamesTest, AllFormNamesAreSortedWithHiddenFormsOnRequest)
{
    CKivEmbeddedServer& embedded = MakeServer();
    // The third value marks a form as hidden. The names are put out of order, so the sorting shows
    // as well.
    embedded.Lock()->PutForm({"orders", 1, false, 0, {}});
    embedded.Lock()->PutForm({"hidden", 1, true, 0, {}});
    embedded.Lock()->PutForm({"joined", 2, false, 0, {}});
    CKivServer server("alpha", "demo", "secret");

    CountingError error;
    CKivNameList out;
    // An error object passed to a successful read is given the status list but is not told of a
    // failure.
    ASSERT_TRUE(server.GetAllFormNames(out, &error, false));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"joined", "orders"}));
    ASSERT_TRUE(server.GetAllFormNames(out, nullptr, true));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"hidden", "joined", "orders"}));
    // Compares pointers: the error object refers to the server's own status list instead of
    // holding a copy, so it must not be asked for it after the server is gone.
    EXPECT_EQ(error.GetStatusList(), server.GetLastStatus());
    EXPECT_EQ(error.failures, 0);

    // A refusal empties the list, and the error object hears of it; without one nothing
    // is told.
    embedded.FailNext("GetListSchema", 2, {{2, 8900, "refused", ""}});
    // Unlike the workflow lists, which leave the caller's list alone on failure, this one empties
    // it.
    EXPECT_FALSE(server.GetAllFormNames(out, &error, true));
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_EQ(error.failures, 1);
    EXPECT_EQ(Numbers(*error.GetStatusList()), std::vector<int32_t>{8900});
    embedded.FailNext("GetListSchema", 2, {{2, 8900, "refused", ""}});
    EXPECT_FALSE(server.GetAllFormNames(out, nullptr, true));

    ASSERT_TRUE(server.GetAllFormNames(out, nullptr, true));
    CKivServer empty;
    // Without a login the list is emptied too, but no call is made.
    EXPECT_FALSE(empty.GetAllFormNames(out, &error, true));
    EXPECT_EQ(out.GetCount(), 0);
    // Three successful reads and two refused ones. A repeated request asks again, so this list is
    // not answered from a kept one.
    EXPECT_EQ(Calls("GetListSchema"), 5u);
}

// The codes are listed in the order the method has to return them, since they are compared as a
// sequence.
struct SelectionCase
{
    unsigned selector;
    const char* version;
    std::vector<uint32_t> codes;
};

TEST_F(ServerNamesTest, FormSelectionsGiveTheirTypeCodesAndKeptLists)
{
    // Codes 8 and 3 are given on 5.0 but not on 4.5, and code 6 on 4.0 but not on 3.0. Selector 6
    // joins the results of 4 and 5: on 5.0 that is 1, 2, 8, 3 followed by 6, on 4.0 only 1, 2, 6.
    // Selector 7 selects nothing on any of the versions tried.
    const SelectionCase cases[] = {
        {0, "3.0", {1}},
        {1, "3.0", {2}},
        {2, "4.5", {}},
        {2, "5.0", {8}},
        {3, "4.5", {}},
        {3, "5.0", {3}},
        {4, "4.5", {1, 2}},
        {4, "5.0", {1, 2, 8, 3}},
        {5, "3.0", {}},
        {5, "4.0", {6}},
        {6, "3.0", {1, 2}},
        {6, "4.0", {1, 2, 6}},
        {6, "5.0", {1, 2, 8, 3, 6}},
        {7, "7.0", {}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.selector) + " on " + c.version);
        CKivEmbeddedDirectory::Instance().Reset();
        MakeServer().Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(c.version));
        CKivServer server("alpha", "demo", "secret");
        // Both pointers start as a value that is neither null nor usable, so a call that selects
        // nothing has to set them to null itself. Left unchanged, they would break the frees at
        // the end of the loop.
        uint32_t* codes = reinterpret_cast<uint32_t*>(1);
        CKivNameList** lists = reinterpret_cast<CKivNameList**>(1);
        // The two arrays run in parallel, one list for each code. They belong to the caller, who
        // releases them with free, while the lists they point to stay with the server.
        const unsigned count = server.GetFormTypeSelection(c.selector, &codes, &lists);
        ASSERT_EQ(count, c.codes.size());
        EXPECT_EQ(std::vector<uint32_t>(codes, codes + count), c.codes);
        // Each code has a kept list of its own, the same for every selection.
        uint32_t* codes1 = nullptr;
        CKivNameList** lists1 = nullptr;
        for (unsigned i = 0; i < count; ++i) {
            ASSERT_NE(lists[i], nullptr);
            // Two codes must not share a list, or the names of one form type would overwrite those
            // of another.
            for (unsigned j = 0; j < i; ++j) {
                EXPECT_NE(lists[i], lists[j]);
            }
            // Selector 0 gives code 1 alone, so its only list can be compared with the one found
            // here. Equal pointers show that a list belongs to its code and not to the selection.
            if (codes[i] == 1) {
                ASSERT_EQ(server.GetFormTypeSelection(0, &codes1, &lists1), 1u);
                EXPECT_EQ(lists[i], lists1[0]);
                std::free(codes1);
                std::free(lists1);
            }
        }
        // With nothing to select, both arrays are null and safe to free.
        std::free(codes);
        std::free(lists);
    }
}

}  // namespace kivserver_names_test
