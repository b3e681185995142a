/*
 * Runs the search's server reads and mapping steps against an embedded server whose model the
 * tests fill directly. The fixture creates that server with two aliases and two forms; a test then
 * puts in rules, joins or mappings, connects, and calls one step of CProbe at a time. Results show
 * in the record passed in, in the list's items and in the counted server calls. Errors take two
 * routes: a failed read of a rule keeps its text inside the list, while mapping steps write to the
 * string given to the probe.
 */
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/definitions/kvfrule.h"
#include "objectmodel/objects/kivdistmap.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "picker/relatedobjects.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_form.h"
#include "platform/kivapi/server/kivembeddeddist.h"
#include "tests/support/kivembeddedfixture.h"

namespace relatedreads_test {

using Kind = CKivEmbeddedWorkflowKind;
using CEntries = std::vector<std::pair<std::string, ULONG>>;

// The list with the reads and steps of the search made reachable, on a server of its own.
class CProbe : public CRelatedObjects
{
public:
    using CRelatedObjects::AddDistFormsToList;
    using CRelatedObjects::AddFormsInDistMapToList;
    using CRelatedObjects::AddVtrMappings;
    using CRelatedObjects::GetActiveLinkREL;
    using CRelatedObjects::GetFilterREL;
    using CRelatedObjects::GetFormDefinitionREL;
    using CRelatedObjects::GetFormListREL;
    using CRelatedObjects::GetRelatedMappings;
    using CRelatedObjects::GetVtrInObjectScope;
    using CRelatedObjects::ServerNameMatchesDistServerName;

    // Both pointers are kept as they are, so the connection and the string must outlive the
    // probe's use of them.
    CProbe(CKivServer* server, CString* error)
    {
        m_server = server;
        m_errorTarget = error;
    }
    // Lets a test tell the text kept by a read from the text already delivered to the error
    // target.
    const CGNString& ApiErrorText() const { return m_apiErrorText; }
};

// A failed ASSERT leaves only this helper, so the calling test carries on and reports its own
// mismatches as well.
void AddAction(CKivActionList& list, const CKivActionStruct& action)
{
    ASSERT_TRUE(list.Add(&action));
}

// The pairs keep the list's order, so an expected value also fixes the order of discovery and
// shows that nothing was added twice.
CEntries Entries(const CRelatedObjects& list)
{
    CEntries entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        entries.emplace_back(list.GetItem(i)->GetName(), list.GetItem(i)->GetType());
    }
    return entries;
}

// Writes each action as its type number, with an "f" when its flag is set. A run-process action
// reads as "3" from an active link and as "3f" from a filter.
std::vector<std::string> Types(CKivActionList& actions)
{
    std::vector<std::string> types;
    for (int i = 0; i < actions.GetCount(); ++i) {
        CKivActionStruct* action = actions.GetAt(i);
        types.push_back(std::to_string(action->GetActionType()) + (action->GetFlag() ? "f" : ""));
    }
    return types;
}

// The host's distributed-server callback: the mapping named after the command's first word.
CGNString CALLBACK MappingOfCommand(CGNString& command)
{
    // Splits at the first space only: "Distributed-Transfer Order Transfer" gives "Order
    // Transfer", and a command without a space gives an empty name.
    const char* space = std::strchr(command.CStr(), ' ');
    return CGNString(space != nullptr ? space + 1 : "");
}

class RelatedReadsTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        // MakeServer comes from the base fixture, so the base's SetUp has to run first. The
        // pointer kept here does not own the server.
        m_embedded = &MakeServer();
        auto model = m_embedded->Lock();
        // Further names by which a mapping may mean this server. Their mixed case lets the tests
        // check that the comparison ignores case.
        model->SetInfoItem(KIV_SERVER_INFO_ALIAS, CKivEmbeddedValue::Text("Alpha-Alias"));
        model->SetInfoItem(KIV_SERVER_INFO_ALIAS2, CKivEmbeddedValue::Text("alpha.example"));
        for (const char* form : {"Orders", "Items"}) {
            model->GetForms().AddForm(form);
        }
        KivEmbeddedPutDistributedForms(*model);
    }

    void TearDown() override
    {
        // The connection is dropped before the base fixture's own teardown, in the reverse of the
        // order in which they were set up.
        m_server.reset();
        CKivEmbeddedFixture::TearDown();
    }

    // Each call makes a new connection and destroys the one before, so a test that wants to stay
    // on the current connection uses m_server.get().
    CKivServer& Connect()
    {
        m_server = std::make_unique<CKivServer>("alpha", "demo", "secret");
        return *m_server;
    }

    // Saves an active link of the forms with the actions through the object model.
    void PutActiveLink(const char* name, const std::vector<std::string>& forms,
        const std::vector<CKivActionStruct>& actions, const std::vector<CKivActionStruct>& elseActions)
    {
        CKivActiveLink link;
        link.SetName(name);
        std::vector<KivNameType> names(forms.size());
        for (size_t i = 0; i < forms.size(); ++i) {
            // The names are fixed-size arrays, and snprintf cuts a longer name to fit and
            // terminates it.
            std::snprintf(names[i], sizeof names[i], "%s", forms[i].c_str());
        }
        // Only points at the names, so the vector must stay alive and unchanged until SetFormList
        // has returned.
        KivNameList list{static_cast<uint32_t>(names.size()), names.data()};
        // The leading 1 attaches the link to a list of forms. With 0 there, a read names no forms
        // even if the list holds some.
        ASSERT_TRUE(link.SetFormList(KivWorkflowConnect{1, &list}));
        for (const CKivActionStruct& action : actions) {
            ASSERT_TRUE(link.GetIfActions().Add(&action));
        }
        for (const CKivActionStruct& action : elseActions) {
            ASSERT_TRUE(link.GetElseActions().Add(&action));
        }
        // Uses a connection of its own because the tests save their links before they call
        // Connect.
        CKivServer server("alpha", "demo", "secret");
        ASSERT_TRUE(link.SaveToServer(&server, true));
    }

    // Puts a filter or an escalation of the forms with the actions into the server's model.
    void PutFilterRule(Kind kind, const char* name, const std::vector<std::string>& forms,
        std::vector<CKivActionStruct> actions, std::vector<CKivActionStruct> elseActions, uint32_t connectType = 1)
    {
        CKivEmbeddedWorkflowObject object;
        object.kind = kind;
        object.name = name;
        object.connectType = connectType;
        object.forms = forms;
        // Filters and escalations share one base for their actions, so the rest of the function
        // fills either through the same reference.
        CKivEmbeddedFilterRule& rule = kind == Kind::Filter ? static_cast<CKivEmbeddedFilterRule&>(object.filter)
                                                            : object.escalation;
        // The returned list points into the vector passed as out. The two vectors are therefore
        // declared outside and must live until Replace has run.
        const auto records = [](std::vector<CKivActionStruct>& list, std::vector<KivFilterAction>& out) {
            // Sizes the vector once, before any pointer into it is taken, and starts each record
            // from zeros.
            out.assign(list.size(), KivFilterAction{});
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_TRUE(list[i].ExportToFilterApi(&out[i]));
            }
            return KivFilterActionList{static_cast<uint32_t>(out.size()), out.data()};
        };
        std::vector<KivFilterAction> ifRecords;
        std::vector<KivFilterAction> elseRecords;
        const KivFilterActionList ifList = records(actions, ifRecords);
        const KivFilterActionList elseList = records(elseActions, elseRecords);
        ASSERT_TRUE(rule.parts.Replace(nullptr, &ifList, &elseList));
        m_embedded->Lock()->PutWorkflowObject(std::move(object));
    }

    // A join of the two members whose parts carry the selectors.
    void PutJoin(const char* name, const char* memberA, uint32_t selectorA, const char* memberB, uint32_t selectorB)
    {
        CKivEmbeddedForm form;
        form.name = name;
        form.type = KIV_SCHEMA_JOIN;
        form.join.memberA = memberA;
        form.join.memberB = memberB;
        form.join.selectorA = selectorA;
        form.join.selectorB = selectorB;
        // Putting a form again under the same name takes the place of the earlier one, which the
        // table of selectors relies on.
        m_embedded->Lock()->PutForm(form);
    }

    // A mapping entry: name, source form and server, target form and server.
    void PutMapping(const std::string& name, const char* fromForm, const char* fromServer, const char* toForm,
        const char* toServer)
    {
        auto model = m_embedded->Lock();
        // The mapping form has to be in the model already. If it is missing, the ASSERT leaves
        // this helper and no entry is added.
        CKivEmbeddedForm* form = model->GetForms().Find("Distributed Mapping");
        ASSERT_NE(form, nullptr);
        CKivEmbeddedEntry entry;
        // Numbers the entries from 1 in the order they are put. That order matters where several
        // entries have nearly equal names.
        entry.id = std::to_string(form->entries.size() + 1);
        // Fields 200 and 201 hold the target's form and server, 202 and 203 the source's, while
        // the parameters name the source first.
        const std::map<uint32_t, const char*> texts = {
            {8, name.c_str()}, {200, toForm}, {201, toServer}, {202, fromForm}, {203, fromServer}};
        for (const auto& [field, text] : texts) {
            CKivEmbeddedProp& value = entry.values[field];
            value.id = field;
            value.dataType = KIV_DATA_TYPE_CHAR;
            value.text = text;
        }
        form->entries.push_back(entry);
    }

    static CKivActionStruct Process(const char* command)
    {
        CKivActionStruct action;
        // EXPECT is needed here because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(action.SetProcessCommand(command));
        return action;
    }

    // Gives the tests an action that runs no process. Its type reads as 4 next to the 3 of
    // Process, so mixed lists also show that the order is kept.
    static CKivActionStruct ChangeField(const char* menu)
    {
        CKivActionStruct action;
        EXPECT_TRUE(action.SetChangeField(536870913, menu, CKivPropList(), 0, 3, 0));
        return action;
    }

    CKivEmbeddedServer* m_embedded = nullptr;
    std::unique_ptr<CKivServer> m_server;
};

TEST_F(RelatedReadsTest, AnActiveLinkReadFillsItsFormsAndActions)
{
    PutActiveLink("Open Order", {"Orders", "Items"}, {ChangeField("Colors"), Process("notepad")},
        {Process("Distributed-Transfer Orders")});
    PutActiveLink("Loose", {}, {Process("calc")}, {});
    CString error;
    CProbe list(&Connect(), &error);
    ActiveLinkStructREL record;
    // Leftovers from an earlier use have to be replaced by the read rather than extended, since
    // one record serves many reads.
    EXPECT_TRUE(record.forms.Add(CKivNameType("left over")));
    AddAction(record.ifActions, Process("left over"));
    record.SetName("Open Order");
    ASSERT_EQ(list.GetActiveLinkREL(&Connect(), record), 1);
    EXPECT_EQ(Names(record.forms), (std::vector<std::string>{"Orders", "Items"}));
    EXPECT_EQ(Types(record.ifActions), (std::vector<std::string>{"4", "3"}));
    EXPECT_EQ(Types(record.elseActions), std::vector<std::string>{"3"});
    EXPECT_STREQ(record.elseActions.GetAt(0)->GetProcessCommand(), "Distributed-Transfer Orders");
    EXPECT_TRUE(list.ApiErrorText().IsEmpty());

    // An active link of no forms.
    ClearActiveLinkREL(record);
    EXPECT_EQ(record.forms.GetCount() + record.ifActions.GetCount() + record.elseActions.GetCount(), 0);
    record.SetName("Loose");
    ASSERT_EQ(list.GetActiveLinkREL(m_server.get(), record), 1);
    EXPECT_EQ(record.forms.GetCount(), 0);
    EXPECT_EQ(Types(record.ifActions), std::vector<std::string>{"3"});

    // An attachment of kind 0 names no forms, whatever its list holds.
    m_embedded->Lock()->FindWorkflowObject(Kind::ActiveLink, "Open Order")->connectType = 0;
    record.SetName("Open Order");
    ASSERT_EQ(list.GetActiveLinkREL(m_server.get(), record), 1);
    EXPECT_EQ(record.forms.GetCount(), 0);
    // The attachment affects the forms only; both actions are still read.
    EXPECT_EQ(record.ifActions.GetCount(), 2);
}

// The search's own reads go through the call bracket without its timing: a read from a server
// whose every call waits adds nothing to the thread's time in the client API, while a call of
// the connection's own adds the wait.
TEST_F(RelatedReadsTest, TheSearchsOwnReadsAreNotTimed)
{
    PutActiveLink("Open Order", {"Orders"}, {Process("notepad")}, {});
    CString error;
    CProbe list(&Connect(), &error);
    m_embedded->SetLatency(std::chrono::milliseconds(5));
    // The pointer leads to a running total, so it is read once before the calls and compared with
    // later values.
    const int32_t* counter = KivApiTimeCounter();
    const int32_t before = *counter;
    ActiveLinkStructREL record;
    record.SetName("Open Order");
    ASSERT_EQ(list.GetActiveLinkREL(m_server.get(), record), 1);
    EXPECT_EQ(*counter, before);
    CKivNameList names;
    ASSERT_TRUE(m_server->GetActiveLinkNames(names, "Orders", 0, true));
    // This counted call, under the same 5 ms wait, proves that the counter works. Without it, the
    // equality above would hold even if nothing were ever timed.
    EXPECT_GE(*counter - before, 5);
    // Takes the wait away again, so that the remaining server calls of the test do not each cost 5
    // ms.
    m_embedded->SetLatency(std::chrono::microseconds(0));
}

TEST_F(RelatedReadsTest, AFailedActiveLinkReadKeepsTheStatusText)
{
    PutActiveLink("Open Order", {"Orders"}, {Process("notepad")}, {Process("calc")});
    CString error("untouched");
    CProbe list(&Connect(), &error);
    ActiveLinkStructREL record;
    record.SetName("Open Order");
    // Affects the next call of that operation only, which is why the same read succeeds further
    // down. The two entries let the test check their order and the line break between them.
    m_embedded->FailNext("GetActiveLink", 2, {{2, 8901, "refused", ""}, {1, 8902, "warned", ""}});
    EXPECT_EQ(list.GetActiveLinkREL(m_server.get(), record), 0);
    const std::string text = list.ApiErrorText().CStr();
    EXPECT_NE(text.find("refused"), std::string::npos);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_GT(text.find("warned"), text.find("refused"));
    // A failed read does not touch the error target; its text stays in the list until a separate
    // step reports it.
    EXPECT_STREQ(error, "untouched");

    // The next read starts with an empty text.
    ASSERT_EQ(list.GetActiveLinkREL(m_server.get(), record), 1);
    EXPECT_TRUE(list.ApiErrorText().IsEmpty());
    record.SetName("No such link");
    EXPECT_EQ(list.GetActiveLinkREL(m_server.get(), record), 0);
    EXPECT_FALSE(list.ApiErrorText().IsEmpty());
    // A null server is an ordinary failure with result 0.
    EXPECT_EQ(list.GetActiveLinkREL(nullptr, record), 0);
}

TEST_F(RelatedReadsTest, AFilterReadFillsItsFormsAndFilterActions)
{
    PutFilterRule(Kind::Filter, "Route Order", {"Orders", "Items"}, {Process("notepad"), Process("calc")},
        {Process("Distributed-Transfer Orders")});
    // Holds Orders in its list but has attachment kind 0, so a read must return its action and no
    // form.
    PutFilterRule(Kind::Filter, "Detached", {"Orders"}, {Process("calc")}, {}, 0);
    CString error;
    CProbe list(&Connect(), &error);
    FilterStructREL record;
    record.SetName("Route Order");
    ASSERT_EQ(list.GetFilterREL(m_server.get(), record), 1);
    EXPECT_EQ(Names(record.forms), (std::vector<std::string>{"Orders", "Items"}));
    // The flag marks actions that came from filter records; the same actions read from an active
    // link carry none.
    EXPECT_EQ(Types(record.ifActions), (std::vector<std::string>{"3f", "3f"}));
    EXPECT_EQ(Types(record.elseActions), std::vector<std::string>{"3f"});
    EXPECT_STREQ(record.ifActions.GetAt(1)->GetProcessCommand(), "calc");

    // An attachment of kind 0 names no forms.
    ClearFilterREL(record);
    record.SetName("Detached");
    ASSERT_EQ(list.GetFilterREL(m_server.get(), record), 1);
    EXPECT_EQ(record.forms.GetCount(), 0);
    EXPECT_EQ(Types(record.ifActions), std::vector<std::string>{"3f"});
    EXPECT_EQ(record.elseActions.GetCount(), 0);
}

TEST_F(RelatedReadsTest, AnEscalationReadFillsItsForms)
{
    PutFilterRule(Kind::Escalation, "Nightly", {"Items"}, {Process("calc")}, {});
    PutFilterRule(Kind::Escalation, "Detached", {"Items"}, {}, {}, 0);
    CString error;
    CProbe list(&Connect(), &error);
    EscalationStructREL record;
    EXPECT_TRUE(record.forms.Add(CKivNameType("left over")));
    record.SetName("Nightly");
    ASSERT_EQ(list.GetFormListREL(m_server.get(), record), 1);
    EXPECT_EQ(Names(record.forms), std::vector<std::string>{"Items"});
    // The record still holds Items from the read before, so an empty result shows that the read
    // clears the old forms.
    record.SetName("Detached");
    ASSERT_EQ(list.GetFormListREL(m_server.get(), record), 1);
    EXPECT_EQ(record.forms.GetCount(), 0);
    ClearFormListREL(record);
    // Clearing removes the name too, so a record needs SetName again before its next read.
    EXPECT_STREQ(record.name, "");
}

// Each fetch routine fails through the server's refusal with the status text and leaves no
// block of the call behind.
TEST_F(RelatedReadsTest, AFailedReadKeepsTheStatusTextOfItsCall)
{
    PutActiveLink("Open Order", {"Orders"}, {Process("notepad")}, {Process("calc")});
    PutFilterRule(Kind::Filter, "Route Order", {"Orders"}, {Process("notepad")}, {Process("calc")});
    PutFilterRule(Kind::Escalation, "Nightly", {"Items"}, {}, {});
    CString error("untouched");
    CProbe list(&Connect(), &error);
    // One row for each read: the operation to make fail, the call itself and the name of an object
    // that exists. The table lets the three reads go through identical checks.
    struct CRead
    {
        const char* operation;
        std::function<unsigned char(const char* name)> read;
        const char* name;
    };
    ActiveLinkStructREL link;
    FilterStructREL filter;
    EscalationStructREL escalation;
    // The functions capture the records by reference and set the name on each call, so a row can
    // ask for a known name and then for an unknown one.
    const CRead reads[] = {
        {"GetActiveLink", [&](const char* name) { link.SetName(name); return list.GetActiveLinkREL(m_server.get(), link); },
            "Open Order"},
        {"GetFilter", [&](const char* name) { filter.SetName(name); return list.GetFilterREL(m_server.get(), filter); },
            "Route Order"},
        {"GetEscalation",
            [&](const char* name) { escalation.SetName(name); return list.GetFormListREL(m_server.get(), escalation); },
            "Nightly"},
    };
    for (const CRead& read : reads) {
        SCOPED_TRACE(read.operation);
        m_embedded->FailNext(read.operation, 2, {{2, 8901, "refused", ""}, {1, 8902, "warned", ""}});
        EXPECT_EQ(read.read(read.name), 0);
        const std::string text = list.ApiErrorText().CStr();
        EXPECT_NE(text.find("refused"), std::string::npos);
        EXPECT_NE(text.find("\r\n"), std::string::npos);
        EXPECT_GT(text.find("warned"), text.find("refused"));
        EXPECT_STREQ(error, "untouched");
        // The count covers blocks handed out by the client API. Zero after a failure means that
        // the read released the status list and any partial results.
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);

        // The next read starts with an empty text; an unknown name fails with the server's.
        EXPECT_EQ(read.read(read.name), 1);
        EXPECT_TRUE(list.ApiErrorText().IsEmpty());
        EXPECT_EQ(read.read("No such object"), 0);
        EXPECT_FALSE(list.ApiErrorText().IsEmpty());
        // Checked again after a success and an unknown name, so both of those paths have to
        // release their blocks as well.
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }
    EXPECT_EQ(list.GetActiveLinkREL(nullptr, link), 0);
    EXPECT_EQ(list.GetFilterREL(nullptr, filter), 0);
    EXPECT_EQ(list.GetFormListREL(nullptr, escalation), 0);
}

TEST_F(RelatedReadsTest, AFormsDefinitionNamesTheMembersItsSelectorsSelect)
{
    struct CRow
    {
        uint32_t selectorA;
        uint32_t selectorB;
        std::vector<std::string> names;
    };
    // The two members are judged by different values. In these rows 3 names member A but not B, 2
    // names B but not A, 1 names either and 0 neither, so the sides must not be swapped.
    const CRow rows[] = {
        {1, 1, {"Orders", "Items"}},
        {2, 3, {}},
        {3, 2, {"Orders", "Items"}},
        {0, 0, {}},
        {5, 3, {"Orders"}},
        {4, 1, {"Items"}},
    };
    CString error;
    CProbe list(&Connect(), &error);
    for (const CRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.selectorA) + "," + std::to_string(row.selectorB));
        PutJoin("Order Items", "Orders", row.selectorA, "Items", row.selectorB);
        CKivNameList names;
        // Shows that this read appends to the caller's names, unlike the rule reads above, which
        // replace what the record held.
        EXPECT_TRUE(names.Add(CKivNameType("before")));
        ASSERT_EQ(list.GetFormDefinitionREL(m_server.get(), "Order Items", names), 1);
        std::vector<std::string> expected{"before"};
        expected.insert(expected.end(), row.names.begin(), row.names.end());
        EXPECT_EQ(Names(names), expected);
    }
    // A form that is no join names none.
    CKivNameList names;
    ASSERT_EQ(list.GetFormDefinitionREL(m_server.get(), "Orders", names), 1);
    EXPECT_EQ(names.GetCount(), 0);

    // A failed read names none and leaves no text.
    m_embedded->FailNext("GetSchema", 2, {{2, 8901, "refused", ""}});
    EXPECT_EQ(list.GetFormDefinitionREL(m_server.get(), "Order Items", names), 0);
    EXPECT_EQ(list.GetFormDefinitionREL(m_server.get(), "No such form", names), 0);
    EXPECT_EQ(list.GetFormDefinitionREL(nullptr, "Order Items", names), 0);
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_TRUE(list.ApiErrorText().IsEmpty());
}

TEST_F(RelatedReadsTest, ASideOfAMappingIsThisServerByNameOrAliasInAnyCase)
{
    struct CRow
    {
        const char* server;
        int matches;
    };
    // Matches are the server's own name and its two aliases, whatever the case. The trailing space
    // in the last row is enough to make a different name.
    const CRow rows[] = {{"alpha", 1}, {"ALPHA", 1}, {"alpha-alias", 1}, {"Alpha.Example", 1}, {"beta", 0},
        {"alpha ", 0}};
    CString error;
    CProbe list(&Connect(), &error);
    for (const CRow& row : rows) {
        CKivDistMap map(m_server.get(), "Distributed Mapping");
        // The mapping is named after the row's server, so each row loads its own entry. Its source
        // is on that server and its target is on beta.
        PutMapping(row.server, "Orders", row.server, "Items", "beta");
        ASSERT_TRUE(map.LoadFromServer(row.server, nullptr));
        // Here 1 asks about the source side and 0 about the target side. The target is on beta in
        // each row, so the second check expects 0 throughout.
        EXPECT_EQ(list.ServerNameMatchesDistServerName(map, 1), row.matches) << row.server;
        EXPECT_EQ(list.ServerNameMatchesDistServerName(map, 0), 0) << row.server;
    }
}

TEST_F(RelatedReadsTest, TheFormsOfAMappingAreThoseOnThisServer)
{
    PutMapping("Both", "Orders", "ALPHA", "Items", "alpha-alias");
    PutMapping("Outgoing", "Orders", "alpha", "Archive", "beta");
    PutMapping("Incoming", "Remote", "beta", "Items", "alpha");
    CString error;
    CProbe list(&Connect(), &error);
    // "Nowhere" matches no entry. That is not an error: the step returns 1, adds nothing and
    // leaves the error text empty.
    for (const char* mapping : {"Both", "Outgoing", "Incoming", "Nowhere"}) {
        EXPECT_EQ(list.AddFormsInDistMapToList(mapping), 1) << mapping;
    }
    // Outgoing contributes only its source and Incoming only its target, as their other sides are
    // on beta. Orders and Items each turn up twice and are listed once.
    EXPECT_EQ(Entries(list), (CEntries{{"Orders", 0}, {"Items", 0}}));
    EXPECT_TRUE(error.IsEmpty());
    // A mapping that does not load leaves its status text, each time it is asked for, and is
    // skipped; it is read once.
    CProbe failing(m_server.get(), &error);
    m_embedded->FailNext("GetListEntry", 2, {{2, 8901, "refused", ""}});
    EXPECT_EQ(failing.AddFormsInDistMapToList("Both"), 1);
    EXPECT_EQ(failing.GetCount(), 0);
    EXPECT_NE(std::string(error).find("refused"), std::string::npos);
    // Emptied so that the text found afterwards must come from the second call. That call makes no
    // new read, so the failure itself is remembered with its text.
    error.Empty();
    const std::size_t reads = Calls("GetListEntry");
    EXPECT_EQ(failing.AddFormsInDistMapToList("Both"), 1);
    EXPECT_EQ(Calls("GetListEntry"), reads);
    EXPECT_NE(std::string(error).find("refused"), std::string::npos);
}

TEST_F(RelatedReadsTest, TheMappingsOfAFormAreThoseWhoseSideOnThisServerHoldsIt)
{
    // Written in lower case to show that form names are compared without regard to case. For
    // Orders, this mapping counts by its source and From Remote by its target; the other two hold
    // Orders on another server.
    PutMapping("To Archive", "orders", "alpha", "Archive", "beta");
    PutMapping("From Remote", "Remote", "beta", "Orders", "alpha");
    PutMapping("Remote Orders", "Orders", "beta", "Items", "alpha");
    PutMapping("Items Out", "Items", "alpha", "Orders", "gamma");
    CString error;
    CProbe list(&Connect(), &error);
    CRelatedItem form;
    form.Set("Orders", CServerUtil::FORM);
    EXPECT_TRUE(list.AddItem(form));
    form.Set("Open Order", CServerUtil::ACTIVE_LINK);
    EXPECT_TRUE(list.AddItem(form));
    // Item 1 is an active link. Only forms have mappings, so the step succeeds without adding
    // anything.
    EXPECT_EQ(list.GetRelatedMappings(1), 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetRelatedMappings(0), 1);
    // From Remote comes before To Archive although it was put in later, so the result does not
    // follow the order of the entries.
    EXPECT_EQ(Entries(list), (CEntries{{"Orders", 0}, {"Open Order", 2}, {"From Remote", 11}, {"To Archive", 11}}));
    EXPECT_TRUE(error.IsEmpty());
    // The mappings were read together, in one list of the mapping form's entries.
    EXPECT_EQ(Calls("GetListEntryWithFields"), 1u);
    EXPECT_EQ(Calls("GetEntry"), 0u);

    // Each form's mappings, one by one.
    CProbe single(m_server.get(), &error);
    EXPECT_EQ(single.AddDistFormsToList("Items", "Remote Orders"), 1);
    // Items Out has its Orders side on gamma, so it is not added. The call still returns 1,
    // because a mapping that does not fit is no failure.
    EXPECT_EQ(single.AddDistFormsToList("Orders", "Items Out"), 1);
    EXPECT_EQ(Entries(single), (CEntries{{"Remote Orders", 11}}));

    // The mappings are listed and read once: the next form asks the server nothing.
    const std::size_t reads = Calls("GetListEntry") + Calls("GetListEntryWithFields");
    form.Set("Items", CServerUtil::FORM);
    EXPECT_TRUE(list.AddItem(form));
    // The list held four items, so the new form is at index 4.
    EXPECT_EQ(list.GetRelatedMappings(4), 1);
    EXPECT_EQ(Calls("GetListEntry") + Calls("GetListEntryWithFields"), reads);
    EXPECT_EQ(Entries(list).back(), (std::pair<std::string, ULONG>{"Remote Orders", 11}));

    // A refused list of mappings ends the search with the server's text.
    CProbe refused(m_server.get(), &error);
    EXPECT_TRUE(refused.AddItem(*list.GetItem(0)));
    m_embedded->FailNext("GetListEntry", 2, {{2, 8901, "refused", ""}});
    // Without the list of mappings there is nothing to go through, so the step returns 0. One
    // mapping that fails by itself is only skipped.
    EXPECT_EQ(refused.GetRelatedMappings(0), 0);
    EXPECT_NE(std::string(error).find("refused"), std::string::npos);
    // When the mappings cannot be read together, each is read by itself, with the same result.
    CProbe alone(m_server.get(), &error);
    EXPECT_TRUE(alone.AddItem(*list.GetItem(0)));
    error.Empty();
    const std::size_t entryReads = Calls("GetEntry");
    m_embedded->FailNext("GetListEntryWithFields", 2, {{2, 8902, "not together", ""}});
    EXPECT_EQ(alone.GetRelatedMappings(0), 1);
    EXPECT_EQ(Entries(alone), (CEntries{{"Orders", 0}, {"From Remote", 11}, {"To Archive", 11}}));
    EXPECT_TRUE(error.IsEmpty());
    // Four mappings exist, and each costs one read of its own once the joint read has failed. This
    // is the price that the joint read avoids.
    EXPECT_EQ(Calls("GetEntry") - entryReads, 4u);
    // A mapping that does not load is skipped with its status text, for every form.
    CProbe skipped(m_server.get(), &error);
    EXPECT_TRUE(skipped.AddItem(*list.GetItem(0)));
    EXPECT_TRUE(skipped.AddItem(*list.GetItem(4)));
    // The results queue up for each operation. This one lets the listing of the mappings pass, so
    // that the failure queued below meets the first mapping that is looked up by itself.
    m_embedded->FailNext("GetListEntry", 0, {});
    m_embedded->FailNext("GetListEntryWithFields", 2, {{2, 8902, "not together", ""}});
    m_embedded->FailNext("GetListEntry", 2, {{2, 8903, "no mapping", ""}});
    EXPECT_EQ(skipped.GetRelatedMappings(0), 1);
    EXPECT_NE(std::string(error).find("no mapping"), std::string::npos);
    error.Empty();
    // Item 1 is the other form, Items. The failed mapping is reported for it as well, from the
    // remembered result, since the queued failure is already used up.
    EXPECT_EQ(skipped.GetRelatedMappings(1), 1);
    EXPECT_NE(std::string(error).find("no mapping"), std::string::npos);
}

// A server may find a name equal to another that differs in case or trailing spaces: a mapping
// read together with the others is taken only from the first entry of its name in that sense,
// and only when that entry holds the name as it is; else it is read by itself.
TEST_F(RelatedReadsTest, AMappingReadTogetherIsTheEntryThatItsOwnReadFinds)
{
    // The three names differ only in case or a trailing space, and the forms tell the entries
    // apart: taking the wrong one would bring in Archive or Customers. Their order matters, as the
    // first entry of a name decides.
    PutMapping("orders feed", "Archive", "beta", "Archive", "alpha");
    PutMapping("Orders Feed", "Orders", "alpha", "Items", "alpha");
    PutMapping("Orders Feed ", "Customers", "alpha", "Items", "beta");
    CString error;
    CProbe list(&Connect(), &error);
    CRelatedItem form;
    form.Set("Orders", CServerUtil::FORM);
    EXPECT_TRUE(list.AddItem(form));
    EXPECT_EQ(list.GetRelatedMappings(0), 1);
    EXPECT_EQ(Entries(list), (CEntries{{"Orders", 0}, {"Orders Feed", 11}}));
    EXPECT_TRUE(error.IsEmpty());
    // "orders feed" came from the list; the other name, whose first entry in the list holds
    // another case, was read by itself.
    EXPECT_EQ(Calls("GetListEntryWithFields"), 1u);
    EXPECT_EQ(Calls("GetEntry"), 1u);
    EXPECT_EQ(list.AddFormsInDistMapToList("Orders Feed"), 1);
    // Both sides of "Orders Feed" are on this server, so Items joins the list. Orders is there
    // already, and Archive would show that the lower-case entry had been used.
    EXPECT_EQ(Entries(list), (CEntries{{"Orders", 0}, {"Orders Feed", 11}, {"Items", 0}}));
}

TEST_F(RelatedReadsTest, WithoutAMappingFormOnlyRunProcessActionsFindMappings)
{
    PutMapping("Order Transfer", "Orders", "alpha", "Archive", "beta");
    // Has to come before Connect, so that the connection made below finds no mapping form in the
    // server's information.
    m_embedded->Lock()->RemoveInfoItem(KIV_SERVER_INFO_DIST_MAP_FORM);
    CString error;
    CProbe list(&Connect(), &error);
    ASSERT_FALSE(m_server->HasDistributedServerInfo());
    CRelatedItem form;
    form.Set("Orders", CServerUtil::FORM);
    EXPECT_TRUE(list.AddItem(form));
    // Without a mapping form these three steps have nothing to look through. They count that as
    // success and add no item.
    EXPECT_EQ(list.GetRelatedMappings(0), 1);
    EXPECT_EQ(list.AddFormsInDistMapToList("Order Transfer"), 1);
    EXPECT_EQ(list.AddDistFormsToList("Orders", "Order Transfer"), 1);
    EXPECT_EQ(list.GetCount(), 1);

    // Run-process actions still look their mapping up, though no form holds it here.
    list.SetVtrCallback(MappingOfCommand);
    CKivActionList actions;
    AddAction(actions, Process("Distributed-Transfer Order Transfer"));
    const std::size_t reads = Calls("GetListEntry");
    EXPECT_EQ(list.GetVtrInObjectScope(actions), 1);
    EXPECT_GT(Calls("GetListEntry"), reads);
    EXPECT_EQ(list.GetCount(), 1);
    // The lookup fails and leaves its text, but the step itself still returned 1, so the search
    // would go on.
    EXPECT_FALSE(error.IsEmpty());
}

TEST_F(RelatedReadsTest, RunProcessActionsNameMappingsThroughTheHostsCallback)
{
    PutMapping("Order Transfer", "Orders", "alpha", "Archive", "beta");
    // Neither side is on this server. A mapping named by an action is listed all the same, whereas
    // a form's mappings need a side here.
    PutMapping("Item Transfer", "Items", "beta", "Items", "gamma");
    CString error;
    CProbe list(&Connect(), &error);
    FilterStructREL record;
    for (const char* command : {"notepad Order Transfer", "Distributed-Transfer Order Transfer",
             "distributed-transfer Item Transfer", "Distributed-Transfer", "Distributed-Transfer Missing"}) {
        AddAction(record.ifActions, Process(command));
    }
    AddAction(record.ifActions, ChangeField("Colors"));
    // Names a mapping that the if actions name too. It must be found in the else actions without
    // being listed twice.
    AddAction(record.elseActions, Process("Distributed-Transfer Item Transfer"));

    // Without a callback nothing is looked up.
    EXPECT_EQ(list.AddVtrMappings(record), 1);
    EXPECT_EQ(list.GetCount(), 0);

    list.SetVtrCallback(MappingOfCommand);
    EXPECT_EQ(list.AddVtrMappings(record), 1);
    // Mappings of other servers count too; one that does not load is skipped.
    EXPECT_EQ(Entries(list), (CEntries{{"Order Transfer", 11}, {"Item Transfer", 11}}));
    // The command without a name and the one naming "Missing" add nothing and leave no error text
    // behind.
    EXPECT_TRUE(error.IsEmpty());
}

} // namespace relatedreads_test
