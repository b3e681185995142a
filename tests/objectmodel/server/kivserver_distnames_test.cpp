/*
 * Checks how CKivServer reads and keeps the mapping, pool and menu name lists, and how its two
 * distributed-service checks behave. Entries go in through m_server, and the getters under test
 * read them back from an embedded server named "alpha". The getters' last argument forces a new
 * read; without it, a list read earlier can answer from memory. The tests therefore change the
 * server between two calls and use the names and the call log to tell which source answered. A
 * refusal is armed with FailNext just before the call that should meet it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kiventryfixture.h"
#include "tests/support/kivserverfixture.h"

namespace kivserver_distnames_test {

constexpr uint32_t kNameField = 8;

// The server's mapping and pool forms ("Distributed Mapping" and "Distributed Pool", as its
// server information names them) hold their entries' names in field 8.
class ServerDistNamesTest : public CKivServerFixture
{
protected:
    // Both forms have to exist before AddEntry can store anything in them, so they are created
    // while the server is being prepared.
    void PrepareServer(CKivEmbeddedServer&) override
    {
        for (const char* form : {"Distributed Mapping", "Distributed Pool"}) {
            ASSERT_EQ(KivCreateForm(form, {KivFieldDef(kNameField, "Name", KIV_DATA_TYPE_CHAR)}), 0);
        }
    }

    // Creates the entry through m_server, the same object whose lists are tested. The final ASSERT
    // returns from this helper alone, so a refused create marks the test as failed but lets its
    // body run on.
    void AddEntry(const char* form, const std::string& name)
    {
        CKivValueStruct value;
        value.SetCharValue(name.c_str(), false);
        CKivFieldValueList values;
        EXPECT_TRUE(values.AddItem(CKivFieldValue(kNameField, value)));
        CKivEntryId id;
        CKivStatusList status;
        ASSERT_TRUE(m_server->CreateEntry(CKivNameType(form), values, id, &status));
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }
};

TEST_F(ServerDistNamesTest, MappingAndPoolNamesAreTrimmedSortedAndKept)
{
    struct Case
    {
        const char* form;
        // A pointer to member lets one loop body put the mapping and the pool getter through
        // identical steps.
        bool (CKivServer::*list)(CKivNameList&, bool);
    };
    const Case cases[] = {
        {"Distributed Mapping", &CKivServer::GetDistMapNames},
        {"Distributed Pool", &CKivServer::GetDistPoolNames},
    };
    // A name longer than a narrow column comes back whole.
    const std::string longName = "Mapping Z" + std::string(200, 'z');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Added out of order and with trailing blanks: "Mapping B   " goes in first but is
        // expected second, as "Mapping B". The long name has 209 characters.
        AddEntry(c.form, "Mapping B   ");
        AddEntry(c.form, "Mapping A");
        AddEntry(c.form, longName);
        CKivEmbeddedDirectory::Instance().ClearCallLog();

        CKivNameList out;
        ASSERT_TRUE((*m_server.*c.list)(out, true));
        EXPECT_EQ(Names(out), (std::vector<std::string>{"Mapping A", "Mapping B", longName}));
        // An unforced call answers from what was kept: no entry list, no form name read.
        AddEntry(c.form, "Mapping C");
        // Cleared after "Mapping C" is created, so the log that must stay empty covers the
        // unforced call alone.
        CKivEmbeddedDirectory::Instance().ClearCallLog();
        CKivNameList again;
        ASSERT_TRUE((*m_server.*c.list)(again, false));
        EXPECT_EQ(Names(again), Names(out));
        EXPECT_TRUE(CKivEmbeddedDirectory::Instance().GetCallLog().empty());
        // A forced one reads the form's name and its entries again.
        ASSERT_TRUE((*m_server.*c.list)(again, true));
        // Three names from before plus "Mapping C", which the unforced call did not show. The log
        // was last cleared before that call, which added nothing, so the single calls counted next
        // belong to this forced read.
        EXPECT_EQ(again.GetCount(), 4);
        EXPECT_EQ(Calls("GetServerInfo"), 1u);
        EXPECT_EQ(Calls("GetListEntry"), 1u);
    }
}

TEST_F(ServerDistNamesTest, ARefusedReadLeavesTheListAndWhatIsKept)
{
    AddEntry("Distributed Mapping", "One");
    CKivNameList out;
    ASSERT_TRUE(m_server->GetDistMapNames(out, false));
    // "Two" is on the server from here on, so a list that still shows just "One" was not read
    // again.
    AddEntry("Distributed Mapping", "Two");

    // The armed result 2 makes the next GetListEntry fail with message 8900. Both the caller's
    // list and the kept one must survive that, which the unforced call below confirms.
    Embedded().FailNext("GetListEntry", 2, {{2, 8900, "query refused", ""}});
    EXPECT_FALSE(m_server->GetDistMapNames(out, true));
    EXPECT_EQ(Names(out), std::vector<std::string>{"One"});
    EXPECT_EQ(Numbers(*m_server->GetLastStatus()), std::vector<int32_t>{8900});
    ASSERT_TRUE(m_server->GetDistMapNames(out, false));
    EXPECT_EQ(Names(out), std::vector<std::string>{"One"});

    // A server that no longer names the mapping form: the empty name is refused.
    Embedded().Lock()->SetInfoItem(KIV_SERVER_INFO_DIST_MAP_FORM, CKivEmbeddedValue::Integer(0));
    EXPECT_FALSE(m_server->GetDistMapNames(out, true));
    // The pool names have not been read yet in this test, so even an unforced call has to ask the
    // server and meets this refusal.
    Embedded().FailNext("GetListEntry", 2, {{2, 8901, "query refused", ""}});
    EXPECT_FALSE(m_server->GetDistPoolNames(out, false));
    EXPECT_EQ(Names(out), std::vector<std::string>{"One"});

    // Without a server name there is nothing to ask, and the getters and the pool check answer
    // false.
    CKivServer unnamed(nullptr, nullptr, nullptr);
    EXPECT_FALSE(unnamed.GetDistMapNames(out, true));
    EXPECT_FALSE(unnamed.GetDistPoolNames(out, true));
    EXPECT_FALSE(unnamed.HasDistPools());
}

TEST_F(ServerDistNamesTest, ThePoolCheckKeepsAnAnswerButAsksAgainAfterARefusal)
{
    // An empty pool form is a readable one.
    Embedded().FailNext("GetListEntry", 2, {{2, 8900, "query refused", ""}});
    EXPECT_FALSE(m_server->HasDistPools());
    // The refusal was not kept as an answer, so this call asks again and succeeds. The next one
    // repeats the kept answer, which is why four checks make two GetListEntry calls.
    EXPECT_TRUE(m_server->HasDistPools());
    EXPECT_TRUE(m_server->HasDistPools());
    EXPECT_TRUE(m_server->IsDistributedServerAvailable());
    EXPECT_EQ(Calls("GetListEntry"), 2u);

    // A server that names no mapping form has no distributed service.
    Embedded().Lock()->SetInfoItem(KIV_SERVER_INFO_DIST_MAP_FORM, CKivEmbeddedValue::Integer(0));
    // A newly made object is asked, because m_server already gave its answer while the mapping
    // form was still named.
    CKivServer other("alpha", "demo", "secret");
    EXPECT_FALSE(other.IsDistributedServerAvailable());
}

TEST_F(ServerDistNamesTest, OnlyTheWholeMenuListIsKept)
{
    Embedded().Lock()->GetMenus().Put({"Status", 100, {"Ticket"}, {}});
    Embedded().Lock()->GetMenus().Put({"Priority", 200, {"Ticket", "Task"}, {"Set Priority"}});
    Embedded().Lock()->GetMenus().Put({"Country", 300, {}, {"Set Country"}});
    Embedded().Lock()->GetMenus().Put({"Currency", 400, {"Invoice"}, {}});

    CKivNameList out;
    // Nothing is kept yet, so this unforced call reads the server. The menus were stored in
    // another order and come back sorted by name.
    ASSERT_TRUE(m_server->GetMenuNames(out, nullptr, nullptr, 0, false));
    const std::vector<std::string> all = {"Country", "Currency", "Priority", "Status"};
    EXPECT_EQ(Names(out), all);

    // Filtered calls ask the server, answer their own list and keep nothing.
    CKivNameList forms;
    EXPECT_TRUE(forms.Add(CKivNameType("Ticket")));
    CKivNameList links;
    EXPECT_TRUE(links.Add(CKivNameType("Set Country")));
    CKivNameList none;
    ASSERT_TRUE(m_server->GetMenuNames(out, &forms, nullptr, 0, false));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Priority", "Status"}));
    ASSERT_TRUE(m_server->GetMenuNames(out, &none, &links, 0, false));
    EXPECT_EQ(Names(out), std::vector<std::string>{"Country"});
    // The number 250 is compared with each menu's own: Country (300) and Currency (400) pass,
    // Status (100) and Priority (200) do not.
    ASSERT_TRUE(m_server->GetMenuNames(out, nullptr, nullptr, 250, false));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Country", "Currency"}));
    // One call for the whole list and three for the filtered ones.
    EXPECT_EQ(Calls("GetListCharMenu"), 4u);

    // The server now has five menus, so an answer of four names with no further call can come from
    // the kept list alone.
    Embedded().Lock()->GetMenus().Put({"Urgency", 500, {}, {}});
    ASSERT_TRUE(m_server->GetMenuNames(out, &none, &none, 0, false));
    EXPECT_EQ(Names(out), all) << "empty filters are no filters: the kept list answers";
    EXPECT_EQ(Calls("GetListCharMenu"), 4u);
    ASSERT_TRUE(m_server->GetMenuNames(out, nullptr, nullptr, 0, true));
    EXPECT_EQ(out.GetCount(), 5);

    // A refusal leaves the list and what is kept.
    Embedded().FailNext("GetListCharMenu", 2, {{2, 8900, "menus refused", ""}});
    // With "Urgency" removed, a new read would give four names. The five expected below show that
    // the refused read replaced neither list.
    Embedded().Lock()->GetMenus().Remove("Urgency");
    EXPECT_FALSE(m_server->GetMenuNames(out, nullptr, nullptr, 0, true));
    EXPECT_EQ(out.GetCount(), 5);
    ASSERT_TRUE(m_server->GetMenuNames(out, nullptr, nullptr, 0, false));
    EXPECT_EQ(out.GetCount(), 5);
    CKivServer unnamed(nullptr, nullptr, nullptr);
    EXPECT_FALSE(unnamed.GetMenuNames(out, nullptr, nullptr, 0, true));
}

}  // namespace kivserver_distnames_test
