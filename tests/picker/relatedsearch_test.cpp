#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivnamecache.h"
#include "picker/relatedobjects.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/mbstring.h"
#include "tests/support/assertreports.h"
#include "tests/support/relatedobjectsserver.h"

namespace relatedsearch_test {

using relatedserver::Kind;
using CEntries = std::vector<std::pair<std::string, ULONG>>;

// The object types, short.
constexpr ULONG F = CServerUtil::FORM;
constexpr ULONG AL = CServerUtil::ACTIVE_LINK;
constexpr ULONG FL = CServerUtil::FILTER;
constexpr ULONG ES = CServerUtil::ESCALATION;
constexpr ULONG ALG = CServerUtil::ACTIVE_LINK_GUIDE;
constexpr ULONG FG = CServerUtil::FILTER_GUIDE;
constexpr ULONG APP = CServerUtil::APPLICATION;
constexpr ULONG PL = CServerUtil::PACKING_LIST;
constexpr ULONG MN = CServerUtil::MENU;
constexpr ULONG GR = CServerUtil::GROUP;
constexpr ULONG DM = CServerUtil::DIST_MAP;
constexpr ULONG WS = CServerUtil::WEB_SERVICE;

// The error text of a call that the server refused with message 8901, "refused".
constexpr char kRefused[] = "KIVERR [8901] refused";

// Which entry point a case runs: the walk, or the scope search with or without contents-only.
enum class CEntry { Related, Scope, Contents };

std::vector<std::string> g_messages;
std::function<void(const std::string&)> g_onMessage;

void CALLBACK RecordStatus(CString& text)
{
    g_messages.emplace_back(text.str());
    if (g_onMessage) {
        g_onMessage(g_messages.back());
    }
}

// The host's distributed-server callback: the mapping named after the command's first word.
CGNString CALLBACK MappingOfCommand(CGNString& command)
{
    const char* space = std::strchr(command.CStr(), ' ');
    return CGNString(space != nullptr ? space + 1 : "");
}

CEntries Entries(const CRelatedObjects& list)
{
    CEntries entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        entries.emplace_back(list.GetItem(i)->GetName(), list.GetItem(i)->GetType());
    }
    return entries;
}

// What Orders brings along in a walk, before anything else: its filters, escalation, active
// links, menus, (mapping,) guides and web service.
CEntries OrdersScope(bool withMapping)
{
    CEntries entries{{"Orders", F}, {"Filter Step", FL}, {"Item Step", FL}, {"Route Order", FL}, {"Nightly", ES},
        {"Close Order", AL}, {"Guide Step", AL}, {"Open Order", AL}, {"Statuses", MN}, {"Colors", MN},
        {"Order Lookup", MN}};
    if (withMapping) {
        entries.emplace_back("Order Copy", DM);
    }
    const CEntries containers{
        {"Order Guide", ALG}, {"Item Filter Guide", FG}, {"Order Filter Guide", FG}, {"Order Service", WS}};
    entries.insert(entries.end(), containers.begin(), containers.end());
    return entries;
}

CEntries Joined(CEntries first, const CEntries& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class RelatedSearchTest : public relatedserver::CRelatedObjectsServerFixture
{
protected:
    void SetUp() override
    {
        relatedserver::CRelatedObjectsServerFixture::SetUp();
        g_messages.clear();
        g_onMessage = nullptr;
    }

    void TearDown() override
    {
        g_onMessage = nullptr;
        KivApiFailAllocation(0);
        relatedserver::CRelatedObjectsServerFixture::TearDown();
    }

    // Runs a search of the entry point over a new list of the items; the list's items after it.
    int Search(CEntry entry, int distMapFlag, const CEntries& start, CEntries* found = nullptr)
    {
        CRelatedObjects list;
        list.SetStatusCallback(RecordStatus);
        list.SetVtrCallback(MappingOfCommand);
        for (const auto& [name, type] : start) {
            CRelatedItem item;
            item.Set(name.c_str(), type);
            EXPECT_TRUE(list.AddItem(item));
        }
        g_messages.clear();
        const int result = entry == CEntry::Related
            ? list.GetRelatedItems(m_server.get(), distMapFlag, &m_error)
            : list.GetScopeRelatedItems(m_server.get(), distMapFlag, &m_error, entry == CEntry::Contents ? 1 : 0);
        if (found != nullptr) {
            *found = Entries(list);
        }
        return result;
    }

    // A search's start for a table of cases: its label, its entry point and its items.
    struct CRow
    {
        const char* label;
        CEntry entry;
        CEntries start;
    };
    static constexpr const char* kInternalError = "Internal Find Related error.";

    // The same search with the nth allocation after it starts made to fail; whether one failed.
    int SearchFailingAllocation(std::size_t nth, bool& failed, CEntry entry, int distMapFlag, const CEntries& start,
        CEntries* found = nullptr)
    {
        g_onMessage = [nth](const std::string& message) {
            if (message == "Getting related items...") {
                KivApiFailAllocation(nth);
            }
        };
        const int result = Search(entry, distMapFlag, start, found);
        g_onMessage = nullptr;
        failed = KivApiAllocationFailed();
        KivApiFailAllocation(0);
        return result;
    }

    void SetVersion(const char* version)
    {
        m_embedded->Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(version));
        Connect();
    }

    CString m_error{"left over"};
};

TEST_F(RelatedSearchTest, EachStartGivesItsRelatedItems)
{
    const CEntries itemsWalk{{"Items", F}, {"Stray Step", AL}, {"Route Item", FL}, {"Check Item", AL},
        {"Sizes", MN}, {"Item Lookup", MN}};
    const CEntries customersWalk{{"Customers", F}, {"Hourly", ES}, {"Customer Names", MN}};
    const CEntries ordersWalk = Joined(Joined(Joined(OrdersScope(true), itemsWalk),
                                           {{"Item Feed", DM}, {"Remote Guide", ALG}}),
        customersWalk);
    struct CRow
    {
        const char* label;
        CEntry entry;
        int distMapFlag;
        CEntries start;
        CEntries found;
    };
    const CRow rows[] = {
        {"empty list", CEntry::Related, 1, {}, {}},
        {"empty list, scope", CEntry::Scope, 1, {}, {}},
        {"a group", CEntry::Related, 1, {{"Administrators", GR}}, {{"Administrators", GR}}},
        // The walk reaches everything from Orders; each guide once, as what it is.
        {"walk from a form", CEntry::Related, 1, {{"Orders", F}}, ordersWalk},
        // Without mappings, Order Copy still comes from Route Order's transfer.
        {"walk from a form, no mappings", CEntry::Related, 0, {{"Orders", F}},
            Joined(Joined(Joined(OrdersScope(false), {{"Items", F}, {"Order Copy", DM}}),
                       {{"Stray Step", AL}, {"Route Item", FL}, {"Check Item", AL}, {"Sizes", MN},
                           {"Item Lookup", MN}, {"Remote Guide", ALG}}),
                customersWalk)},
        {"walk from a mapping", CEntry::Related, 1, {{"Order Copy", DM}},
            Joined({{"Order Copy", DM}}, [&] {
                CEntries rest = ordersWalk;
                rest.erase(rest.begin() + 11);
                return rest;
            }())},
        {"walk from a mapping, no mappings", CEntry::Related, 0, {{"Order Copy", DM}}, {{"Order Copy", DM}}},
        // The scope of a form: what it holds, not followed further.
        {"scope of a form", CEntry::Scope, 1, {{"Orders", F}}, OrdersScope(true)},
        {"scope of a join", CEntry::Scope, 0, {{"Order Items", F}},
            Joined(Joined({{"Order Items", F}}, OrdersScope(false)),
                {{"Items", F}, {"Route Item", FL}, {"Check Item", AL}, {"Sizes", MN}, {"Item Lookup", MN},
                    {"Remote Guide", ALG}})},
        // An active link calls a guide of "@"; of its members those of its forms but itself.
        {"scope of an active link", CEntry::Scope, 0, {{"Open Order", AL}},
            {{"Open Order", AL}, {"Statuses", MN}, {"Order Guide", ALG}, {"Guide Step", AL}}},
        {"an active link's call to another server", CEntry::Scope, 0, {{"Close Order", AL}}, {{"Close Order", AL}}},
        // A filter calls guides by the server's alias and by its name, in any case.
        {"scope of a filter", CEntry::Scope, 0, {{"Route Order", FL}},
            {{"Route Order", FL}, {"Order Filter Guide", FG}, {"Filter Step", FL}, {"Item Filter Guide", FG},
                {"Item Step", FL}, {"Order Copy", DM}}},
        {"contents of a guide", CEntry::Contents, 0, {{"Order Guide", ALG}},
            {{"Order Guide", ALG}, {"Guide Step", AL}, {"Open Order", AL}, {"Stray Step", AL}}},
        {"scope of a guide", CEntry::Scope, 0, {{"Order Guide", ALG}},
            {{"Order Guide", ALG}, {"Guide Step", AL}, {"Open Order", AL}, {"Statuses", MN}, {"Stray Step", AL}}},
        {"contents of an application", CEntry::Contents, 0, {{"Order App", APP}},
            {{"Order App", APP}, {"Orders", F}, {"Customers", F}}},
        {"scope of an application", CEntry::Scope, 0, {{"Order App", APP}},
            Joined(Joined({{"Order App", APP}}, OrdersScope(false)),
                {{"Customers", F}, {"Hourly", ES}, {"Stray Step", AL}, {"Customer Names", MN}})},
        // Packing lists that hold each other and themselves are followed once each.
        {"contents of a packing list", CEntry::Contents, 0, {{"Release", PL}},
            {{"Release", PL}, {"Archive", F}, {"Stray Step", AL}, {"Release Extras", PL}}},
        {"scope of a packing list", CEntry::Scope, 0, {{"Release", PL}},
            Joined(Joined({{"Release", PL}, {"Archive", F}, {"Archive Menu", MN}, {"Stray Step", AL},
                               {"Release Extras", PL}, {"Hourly", ES}, {"Order App", APP}},
                       OrdersScope(false)),
                {{"Customers", F}, {"Customer Names", MN}, {"Unused", MN}})},
        {"walk from a packing list", CEntry::Related, 0, {{"Release", PL}},
            Joined(Joined({{"Release", PL}, {"Archive", F}, {"Stray Step", AL}, {"Release Extras", PL},
                               {"Archive Menu", MN}, {"Customers", F}, {"Hourly", ES}, {"Order App", APP},
                               {"Unused", MN}, {"Customer Names", MN}},
                       OrdersScope(false)),
                {{"Items", F}, {"Order Copy", DM}, {"Route Item", FL}, {"Check Item", AL}, {"Sizes", MN},
                    {"Item Lookup", MN}, {"Remote Guide", ALG}})},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.label);
        CEntries found;
        EXPECT_EQ(Search(row.entry, row.distMapFlag, row.start, &found), 1);
        EXPECT_EQ(found, row.found);
        EXPECT_TRUE(m_error.IsEmpty()) << m_error.str();
    }
}

TEST_F(RelatedSearchTest, ProgressMessagesFollowTheWalk)
{
    const auto parts = [](const std::string& form, bool mappings) {
        std::vector<std::string> messages{"form " + form, "form " + form};
        for (const char* part : {"filters", "escalations", "active links", "menus", "distributed mappings",
                 "active link guides", "filter guides", "web services"}) {
            if (mappings || std::strcmp(part, "distributed mappings") != 0) {
                messages.push_back(std::string("Searching for ") + part + " for " + form);
            }
        }
        return messages;
    };
    struct CRow
    {
        const char* label;
        CEntry entry;
        int distMapFlag;
        CEntries start;
        std::vector<std::string> messages;
    };
    std::vector<std::string> customers = parts("Customers", false);
    customers.insert(customers.end(), {"escalation Hourly", "active link Stray Step"});
    std::vector<std::string> strayStep{"active link Stray Step"};
    for (const std::string& message : parts("Customers", false)) {
        strayStep.push_back(message);
    }
    strayStep.emplace_back("escalation Hourly");
    std::vector<std::string> scopeOfForm = parts("Orders", true);
    scopeOfForm.erase(scopeOfForm.begin());
    const CRow rows[] = {
        {"an empty list", CEntry::Related, 1, {}, {}},
        // A form's message comes from the walk and from its scope.
        {"walk from a form", CEntry::Related, 0, {{"Customers", F}}, customers},
        // The scope search sends none of its own for a form, and one for each other item that
        // its scope sends again.
        {"scope of a form", CEntry::Scope, 1, {{"Orders", F}}, scopeOfForm},
        {"scope of a filter and an escalation", CEntry::Scope, 0, {{"Filter Step", FL}, {"Nightly", ES}},
            {"filter Filter Step", "filter Filter Step", "escalation Nightly", "escalation Nightly"}},
        // The walk sends an active link's message once.
        {"walk from an active link", CEntry::Related, 0, {{"Stray Step", AL}}, strayStep},
        {"contents of a packing list and an application", CEntry::Contents, 0,
            {{"Release Extras", PL}, {"Order App", APP}},
            {"packing list Release Extras", "application Order App"}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Search(row.entry, row.distMapFlag, row.start), 1);
        std::vector<std::string> expected{"Getting related items..."};
        expected.insert(expected.end(), row.messages.begin(), row.messages.end());
        expected.emplace_back("");
        EXPECT_EQ(g_messages, expected);
    }
}

// Each read of the search refused once by the server: the search goes on or ends as its step
// says, with the server's text or none. A refused read stays refused for the whole search.
TEST_F(RelatedSearchTest, AFailedReadAtEachStepGivesItsResultAndText)
{
    struct CRow
    {
        const char* operation;
        CEntry entry;
        int distMapFlag;
        CEntries start;
        int result;
        bool text;
        CEntries found;
        // A read refused before it, once: the read that the operation's reads stand in for.
        const char* before = nullptr;
    };
    const CRow rows[] = {
        // The form's definition: no members and no forms of it, with its text.
        {"GetSchema", CEntry::Related, 0, {{"Order Items", F}}, 1, true, {{"Order Items", F}}},
        {"GetListFilter", CEntry::Related, 0, {{"Customers", F}}, 1, true,
            {{"Customers", F}, {"Hourly", ES}, {"Stray Step", AL}, {"Customer Names", MN}}},
        {"GetListEscalation", CEntry::Related, 0, {{"Customers", F}}, 1, true,
            {{"Customers", F}, {"Stray Step", AL}, {"Customer Names", MN}}},
        {"GetListActiveLink", CEntry::Related, 0, {{"Customers", F}}, 1, true,
            {{"Customers", F}, {"Hourly", ES}, {"Customer Names", MN}}},
        {"GetActiveLink", CEntry::Related, 0, {{"Open Order", AL}}, 1, true, {{"Open Order", AL}}},
        {"GetFilter", CEntry::Related, 0, {{"Route Order", FL}}, 1, true, {{"Route Order", FL}}},
        {"GetEscalation", CEntry::Related, 0, {{"Nightly", ES}}, 1, true, {{"Nightly", ES}}},
        // The fields of a form come in one read; when it is refused they are listed and read
        // one by one: fields that cannot be listed are passed over without a text, one that
        // cannot be read leaves its text.
        {"GetMultipleFields", CEntry::Scope, 0, {{"Archive", F}}, 1, false, {{"Archive", F}, {"Archive Menu", MN}}},
        {"GetListField", CEntry::Scope, 0, {{"Archive", F}}, 1, false, {{"Archive", F}}, "GetMultipleFields"},
        {"GetField", CEntry::Scope, 0, {{"Archive", F}}, 1, true, {{"Archive", F}}, "GetMultipleFields"},
        // The field's menu does not load; the search of menus that query the form reads it no
        // more and leaves its text.
        {"GetCharMenu", CEntry::Scope, 0, {{"Archive", F}}, 1, true, {{"Archive", F}}},
        // Without the list of menus the search cannot go on.
        {"GetListCharMenu", CEntry::Scope, 0, {{"Archive", F}}, 0, true, {{"Archive", F}, {"Archive Menu", MN}}},
        // Without the list of mappings neither; the first mapping that cannot be read is
        // passed over with its text.
        {"GetListEntry", CEntry::Scope, 1, {{"Items", F}}, 0, true,
            {{"Items", F}, {"Item Step", FL}, {"Route Item", FL}, {"Check Item", AL}, {"Close Order", AL},
                {"Sizes", MN}, {"Item Lookup", MN}}},
        {"GetEntry", CEntry::Scope, 1, {{"Items", F}}, 1, true,
            {{"Items", F}, {"Item Step", FL}, {"Route Item", FL}, {"Check Item", AL}, {"Close Order", AL},
                {"Sizes", MN}, {"Item Lookup", MN}, {"Item Feed", DM}, {"Remote Guide", ALG},
                {"Item Filter Guide", FG}},
            "GetListEntryWithFields"},
        // The mappings come in one list with their values; when it is refused they are read
        // one by one.
        {"GetListEntryWithFields", CEntry::Scope, 1, {{"Items", F}}, 1, false,
            {{"Items", F}, {"Item Step", FL}, {"Route Item", FL}, {"Check Item", AL}, {"Close Order", AL},
                {"Sizes", MN}, {"Item Lookup", MN}, {"Item Feed", DM}, {"Remote Guide", ALG},
                {"Item Filter Guide", FG}}},
        // Containers that cannot be listed or read are passed over without a text; a packing
        // list leaves its text.
        // The containers that a form owns come in one read; when it is refused, each kind is
        // listed on its own.
        {"GetContainerFull", CEntry::Scope, 0, {{"Items", F}}, 1, false,
            {{"Items", F}, {"Item Step", FL}, {"Route Item", FL}, {"Check Item", AL}, {"Close Order", AL},
                {"Sizes", MN}, {"Item Lookup", MN}, {"Remote Guide", ALG}, {"Item Filter Guide", FG}}},
        {"GetListContainer", CEntry::Scope, 0, {{"Items", F}}, 1, false,
            {{"Items", F}, {"Item Step", FL}, {"Route Item", FL}, {"Check Item", AL}, {"Close Order", AL},
                {"Sizes", MN}, {"Item Lookup", MN}, {"Item Filter Guide", FG}},
            "GetContainerFull"},
        {"GetContainer", CEntry::Related, 0, {{"Order Service", WS}}, 1, false, {{"Order Service", WS}}},
        {"GetContainer", CEntry::Scope, 0, {{"Release", PL}}, 1, true, {{"Release", PL}}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(std::string(row.operation) + " " + row.start.front().first);
        if (row.before != nullptr) {
            m_embedded->FailNext(row.before, 2, {{2, 8901, "refused", ""}});
        }
        m_embedded->FailNext(row.operation, 2, {{2, 8901, "refused", ""}});
        CEntries found;
        EXPECT_EQ(Search(row.entry, row.distMapFlag, row.start, &found), row.result);
        EXPECT_EQ(found, row.found);
        EXPECT_EQ(std::string(m_error.str()), row.text ? kRefused : "");
        EXPECT_EQ(g_messages.back(), "");
        // The fault was taken.
        CKivEmbeddedServer::Fault left;
        EXPECT_FALSE(m_embedded->TakeFault(row.operation, "", left));
    }
}

// One active link of a form that cannot be read (here: refused once, and not asked again) is
// recorded and passed over like every other object that cannot be read: the form's other
// active links and everything after them are still followed.
TEST_F(RelatedSearchTest, AnUnreadableActiveLinkOfAFormIsRecordedAndPassedOver)
{
    CEntries all;
    ASSERT_EQ(Search(CEntry::Related, 1, {{"Orders", F}}, &all), 1);
    const std::size_t reads = Calls("GetActiveLink");

    // The form's active links are read one by one when their read together is refused; Close
    // Order is the form's first.
    m_embedded->FailNext("GetMultipleActiveLinks", 2, {{2, 8901, "refused", ""}});
    m_embedded->FailNext("GetActiveLink", 2, {{2, 8901, "refused", ""}});
    CEntries found;
    EXPECT_EQ(Search(CEntry::Related, 1, {{"Orders", F}}, &found), 1);
    EXPECT_EQ(std::string(m_error.str()), kRefused);
    EXPECT_EQ(found, all);
    // Each once: the form's three one by one in place of their read together.
    EXPECT_EQ(Calls("GetActiveLink") - reads, reads + 3);

    // In the scope search too.
    m_embedded->FailNext("GetMultipleActiveLinks", 2, {{2, 8901, "refused", ""}});
    m_embedded->FailNext("GetActiveLink", 2, {{2, 8901, "refused", ""}});
    EXPECT_EQ(Search(CEntry::Scope, 0, {{"Orders", F}}, &found), 1);
    EXPECT_EQ(std::string(m_error.str()), kRefused);
    EXPECT_EQ(found, OrdersScope(false));
}

// The walk from Orders reaches every object of the server that belongs with it, and reads
// each of them once.
TEST_F(RelatedSearchTest, EachObjectIsReadOnce)
{
    CKivEmbeddedDirectory::Instance().ClearCallLog();
    ASSERT_EQ(Search(CEntry::Related, 1, {{"Orders", F}}), 1);
    const std::map<std::string, std::size_t> reads = {
        // Orders, Items, Customers, each with its fields in one read.
        {"GetSchema", 3},
        {"GetMultipleFields", 3},
        {"GetListField", 0},
        {"GetField", 0},
        // Close Order, Guide Step and Open Order of Orders together; Stray Step, Check Item.
        {"GetMultipleActiveLinks", 1},
        {"GetActiveLink", 2},
        {"GetFilter", 4},
        {"GetEscalation", 2},
        // The eight menus of the server, once for all forms, and Missing Menu.
        {"GetListCharMenu", 1},
        {"GetCharMenu", 9},
        // Order Guide, Item Filter Guide, Order Filter Guide, Order Service and Remote Guide,
        // each with the containers of its forms in one read.
        {"GetContainerFull", 3},
        {"GetListContainer", 0},
        {"GetContainer", 0},
        // The list of mappings, and the three mappings in one list with their values.
        {"GetListEntry", 1},
        {"GetListEntryWithFields", 1},
        {"GetEntry", 0},
    };
    for (const auto& [operation, count] : reads) {
        EXPECT_EQ(Calls(operation.c_str()), count) << operation;
    }
}

// The fields of a form come in one read where the server answers one (from 4.5 on), and
// every failure reads as the field-by-field reads of older servers report it: a refused bulk
// read falls back to them, and a field that the bulk read cannot make (here one of a data type
// that no field kind has) is read alone, as its own read would report it.
TEST_F(RelatedSearchTest, FieldsReadTogetherGiveWhatFieldByFieldReadsGive)
{
    {
        auto model = m_embedded->Lock();
        CKivEmbeddedField odd = relatedserver::Field(536870914, "Odd", nullptr);
        odd.dataType = 8;
        odd.limit.fixed.dataType = 8;
        relatedserver::PutForm(*model, "Shelves",
            {odd, relatedserver::Field(536870913, "Shelf", "Archive Menu"), relatedserver::Field(536870915, "Bin", "Sizes")});
    }
    using CFaults = std::vector<const char*>;
    struct CRow
    {
        const char* label;
        CFaults bulk;
        CFaults oneByOne;
    };
    const CRow rows[] = {
        {"no failure", {}, {}},
        {"the odd field's read refused", {"GetField"}, {"GetField"}},
        {"the bulk read refused", {"GetMultipleFields"}, {}},
        {"the bulk read and the field list refused", {"GetMultipleFields", "GetListField"}, {"GetListField"}},
        {"the bulk read and a field refused", {"GetMultipleFields", "GetField"}, {"GetField"}},
    };
    struct COutcome
    {
        int result;
        CEntries found;
        std::string text;
        bool operator==(const COutcome&) const = default;
    };
    const auto run = [&](const char* version, const CFaults& faults) {
        SetVersion(version);
        for (const char* operation : faults) {
            m_embedded->FailNext(operation, 2, {{2, 8901, "refused", ""}});
        }
        CKivEmbeddedDirectory::Instance().ClearCallLog();
        COutcome outcome;
        outcome.result = Search(CEntry::Scope, 0, {{"Shelves", F}}, &outcome.found);
        outcome.text = m_error.str();
        for (const char* operation : faults) {
            CKivEmbeddedServer::Fault left;
            EXPECT_FALSE(m_embedded->TakeFault(operation, "", left)) << operation;
        }
        return outcome;
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.label);
        const COutcome oneByOne = run("4.4.0", row.oneByOne);
        EXPECT_EQ(Calls("GetMultipleFields"), 0u);
        const COutcome bulk = run("7.0.1", row.bulk);
        EXPECT_EQ(bulk, oneByOne);
        EXPECT_EQ(bulk.result, 1);
        if (row.bulk.empty()) {
            // One read for the form's fields, and the odd field's own.
            EXPECT_EQ(Calls("GetMultipleFields"), 1u);
            EXPECT_EQ(Calls("GetListField"), 0u);
            EXPECT_EQ(Calls("GetField"), 1u);
            EXPECT_EQ(bulk.found, (CEntries{{"Shelves", F}, {"Archive Menu", MN}, {"Sizes", MN}}));
            EXPECT_NE(bulk.text, "");
        }
    }
}

// A join that holds itself, and joins that hold each other, are followed once each; a chain of
// packing lists far longer than the scopes nest is followed to its end.
TEST_F(RelatedSearchTest, SelfHoldingAndLongChainsEnd)
{
    {
        auto model = m_embedded->Lock();
        relatedserver::PutJoin(*model, "Loop A", "Loop A", "Loop B");
        relatedserver::PutJoin(*model, "Loop B", "Loop A", "Loop C");
        relatedserver::PutForm(*model, "Loop C");
        for (int i = 0; i < 300; ++i) {
            relatedserver::PutContainer(*model, ("Chain " + std::to_string(i)).c_str(), kKivContainerPackingList, {},
                {CKivEmbeddedReference(relatedserver::Reference(kKivRefMarkerPackingLists)),
                    relatedserver::Reference(kKivRefContainer, ("Chain " + std::to_string(i + 1)).c_str())});
        }
    }
    for (const CEntry entry : {CEntry::Related, CEntry::Scope}) {
        CKivEmbeddedDirectory::Instance().ClearCallLog();
        CEntries found;
        EXPECT_EQ(Search(entry, 0, {{"Loop A", F}}, &found), 1);
        EXPECT_EQ(found, (CEntries{{"Loop A", F}, {"Loop B", F}, {"Loop C", F}}));
        EXPECT_EQ(Calls("GetSchema"), 3u);
    }

    CEntries chain{{"Chain 0", PL}};
    for (int i = 1; i <= 300; ++i) {
        chain.emplace_back("Chain " + std::to_string(i), PL);
    }
    for (const CEntry entry : {CEntry::Related, CEntry::Scope}) {
        CEntries found;
        EXPECT_EQ(Search(entry, 0, {{"Chain 0", PL}}, &found), 1);
        EXPECT_EQ(found, chain);
        // Chain 300 is no packing list of the server.
        EXPECT_EQ(std::string(m_error.str()).find("KIVERR"), 0u);
    }
}

// A packing list names its groups and distributed mappings in their labels. A container read
// once serves every step that asks for it: as an application its forms, as a packing list
// its members.
TEST_F(RelatedSearchTest, APackingListReadForAnotherStepStillGivesItsMembersByLabel)
{
    {
        auto model = m_embedded->Lock();
        const auto labelled = [](uint32_t type, const char* label) {
            CKivEmbeddedReference reference = relatedserver::Reference(type, "not this name");
            reference.label = label;
            return reference;
        };
        relatedserver::PutContainer(*model, "Kit", kKivContainerPackingList, {},
            {relatedserver::Reference(kKivRefForm, "Archive"), labelled(kKivRefGroup, "Clerks"),
                labelled(kKivRefDistMapping, "Order Copy")});
    }
    for (const CEntry entry : {CEntry::Related, CEntry::Contents}) {
        CKivEmbeddedDirectory::Instance().ClearCallLog();
        CEntries found;
        EXPECT_EQ(Search(entry, 0, {{"Kit", APP}, {"Kit", PL}}, &found), 1);
        found.resize(std::min<std::size_t>(found.size(), 5));
        EXPECT_EQ(found, (CEntries{{"Kit", APP}, {"Kit", PL}, {"Archive", F}, {"Clerks", GR}, {"Order Copy", DM}}));
        if (entry == CEntry::Contents) {
            EXPECT_EQ(Calls("GetContainer"), 1u);
        }
    }
}

// A server before version 4 holds no guides, web services or packing lists to look up.
// The query menus of a form come in the order that the connection's sort gives the server's
// menu list, whether the server answers it in that order or not: under a collation that
// orders the names otherwise than their bytes, and under the machine's own.
TEST_F(RelatedSearchTest, QueryMenusComeInTheOrderOfTheSortedMenuList)
{
    const std::vector<std::string> menus{"b Pick", "D Pick", "a Pick", "C Pick"};
    {
        auto model = m_embedded->Lock();
        relatedserver::PutForm(*model, "Shelves", {});
        for (const std::string& menu : menus) {
            relatedserver::PutMenu(*model, menu.c_str(), "Shelves");
        }
    }
    for (const MbCollation collation : {static_cast<MbCollation>(mbstricmp), static_cast<MbCollation>(nullptr)}) {
        std::vector<KivNameType> slots(menus.size());
        for (std::size_t i = 0; i < menus.size(); ++i) {
            std::memset(slots[i], 0, sizeof slots[i]);
            std::strcpy(slots[i], menus[i].c_str());
        }
        KivNameList list{static_cast<uint32_t>(slots.size()), slots.data()};
        const MbCollation before = mbsetcollation(collation);
        SortApiNames(list);
        CEntries expected{{"Shelves", F}};
        for (const KivNameType& slot : slots) {
            expected.emplace_back(slot, MN);
        }
        CEntries found;
        EXPECT_EQ(Search(CEntry::Scope, 0, {{"Shelves", F}}, &found), 1);
        mbsetcollation(before);
        EXPECT_EQ(found, expected) << (collation != nullptr ? "case-blind collation" : "the machine's collation");
    }
}

// A form's mappings are those whose side names it in any case, letters beyond ASCII and bytes
// that start no character included; a name that differs in any character names another form.
TEST_F(RelatedSearchTest, AFormsMappingsMatchItsNameInAnyCaseAndNoOther)
{
    {
        auto model = m_embedded->Lock();
        relatedserver::PutForm(*model, "\xC3\x84rende \xE1\xBA\x9E Bad\xFF", {});
        relatedserver::PutMapping(*model, "Folded", "\xC3\xA4RENDE \xC3\x9F bad\xFF", "alpha", "X", "beta");
        relatedserver::PutMapping(*model, "Other Letter", "\xC3\x96rende \xE1\xBA\x9E Bad\xFF", "alpha", "X", "beta");
        relatedserver::PutMapping(*model, "Other Byte", "\xC3\x84rende \xE1\xBA\x9E Bad\xFE", "alpha", "X", "beta");
        relatedserver::PutMapping(*model, "Shorter", "\xC3\x84rende \xE1\xBA\x9E Bad", "alpha", "X", "beta");
        relatedserver::PutMapping(*model, "As Target", "Y", "beta", "\xC3\x84RENDE \xC3\x9F BAD\xFF", "alpha");
    }
    CEntries found;
    ASSERT_EQ(Search(CEntry::Scope, 1, {{"\xC3\x84rende \xE1\xBA\x9E Bad\xFF", F}}, &found), 1);
    const CEntries expected{{"\xC3\x84rende \xE1\xBA\x9E Bad\xFF", F}, {"As Target", DM}, {"Folded", DM}};
    EXPECT_EQ(found, expected);
}

TEST_F(RelatedSearchTest, AServerBeforeVersion4HasNoContainersToFollow)
{
    SetVersion("3.2.1");
    CEntries found;
    ASSERT_EQ(Search(CEntry::Scope, 0, {{"Orders", F}, {"Release", PL}}, &found), 1);
    CEntries expected = OrdersScope(false);
    expected.resize(expected.size() - 4);
    expected.insert(expected.begin() + 1, {"Release", PL});
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Calls("GetListContainer"), 0u);

    // 5.0 has guides but no web services.
    SetVersion("5.0");
    ASSERT_EQ(Search(CEntry::Scope, 0, {{"Orders", F}}, &found), 1);
    expected = OrdersScope(false);
    expected.pop_back();
    EXPECT_EQ(found, expected);
}

// An addition that fails inside the scan of a guide's members or of the guides that actions
// call fails the search with its text, whichever allocation it is that runs out.
TEST_F(RelatedSearchTest, AFailedAdditionAnywhereFailsTheSearch)
{
    // A list that cannot hold a copy reports it.
    ExpectAssertReports();
    const std::string internal = kInternalError;
    const CRow rows[] = {
        {"members of a guide", CEntry::Contents, {{"Order Guide", ALG}}},
        {"guides called by an active link", CEntry::Scope, {{"Open Order", AL}}},
        {"guides called by a filter", CEntry::Scope, {{"Route Order", FL}}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.label);
        int failedAdditions = 0;
        for (std::size_t nth = 1;; ++nth) {
            ASSERT_LT(nth, 5000u);
            bool failed = false;
            const int result = SearchFailingAllocation(nth, failed, row.entry, 0, row.start);
            if (!failed) {
                EXPECT_EQ(result, 1);
                break;
            }
            if (std::string(m_error.str()) == internal) {
                ++failedAdditions;
                EXPECT_EQ(result, 0) << "allocation " << nth;
            }
        }
        EXPECT_GT(failedAdditions, 0);
    }
}

// Memory that runs out anywhere in a search, on the server or while an answer is kept, fails
// the search with the internal error: for every allocation that fails, the search either
// finds what it finds without a failure or reports the error, never fewer objects as success.
TEST_F(RelatedSearchTest, MemoryThatRunsOutNeverPassesForASmallerResult)
{
    // A list that cannot hold a copy reports it.
    ExpectAssertReports();
    const std::string internal = kInternalError;
    const CRow rows[] = {
        // Its rules read together and by name, fields, menus, mappings and owned containers.
        {"scope of a form", CEntry::Scope, {{"Orders", F}}},
        {"scope of an active link", CEntry::Scope, {{"Open Order", AL}}},
        {"scope of a filter", CEntry::Scope, {{"Route Order", FL}}},
        {"scope of a guide", CEntry::Scope, {{"Order Guide", ALG}}},
        {"contents of a packing list", CEntry::Contents, {{"Release", PL}}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.label);
        CEntries whole;
        ASSERT_EQ(Search(row.entry, 1, row.start, &whole), 1);
        ASSERT_EQ(std::string(m_error.str()), "");
        for (std::size_t nth = 1;; ++nth) {
            ASSERT_LT(nth, 5000u);
            const std::size_t before =
                KivApiOutstandingBlocks() + KivHeapOutstandingBlocks() + KivServerOutstandingBlocks();
            CEntries found;
            bool failed = false;
            const int result = SearchFailingAllocation(nth, failed, row.entry, 1, row.start, &found);
            EXPECT_EQ(KivApiOutstandingBlocks() + KivHeapOutstandingBlocks() + KivServerOutstandingBlocks(), before)
                << "allocation " << nth;
            if (!failed) {
                break;
            }
            if (result != 0) {
                EXPECT_EQ(found, whole) << "allocation " << nth;
                EXPECT_EQ(std::string(m_error.str()), "") << "allocation " << nth;
            } else {
                EXPECT_EQ(std::string(m_error.str()), internal) << "allocation " << nth;
            }
            if (HasFailure()) {
                return;
            }
        }
    }
}

TEST_F(RelatedSearchTest, TheSearchKeepsItsStateAndFollowsOnlyItemsOfTheList)
{
    class CProbe : public CRelatedObjects
    {
    public:
        CKivServer* Server() const { return m_server; }
        int Flags() const { return m_distMapFlag * 10 + m_contentsOnly; }
        CString* Target() const { return m_errorTarget; }
    };
    CProbe list;
    CString error;
    EXPECT_EQ(list.GetScopeRelatedItems(m_server.get(), 1, &error, 1), 1);
    EXPECT_EQ(list.Server(), m_server.get());
    EXPECT_EQ(list.Flags(), 11);
    EXPECT_EQ(list.Target(), &error);
    // The walk leaves the contents-only flag as it finds it.
    EXPECT_EQ(list.GetRelatedItems(m_server.get(), 0, nullptr), 1);
    EXPECT_EQ(list.Flags(), 1);
    EXPECT_EQ(list.Target(), nullptr);

    CRelatedItem item;
    item.Set("Orders", F);
    EXPECT_EQ(list.GetScopeRelatedInfo(item), 0);
    EXPECT_TRUE(list.AddItem(item));
    EXPECT_EQ(list.GetScopeRelatedInfo(item), 1);
    EXPECT_EQ(list.GetCount(), static_cast<int>(OrdersScope(false).size()));

    // Without a server only an empty list succeeds.
    CRelatedObjects empty;
    EXPECT_EQ(empty.GetRelatedItems(nullptr, 0, &error), 1);
    EXPECT_EQ(list.GetRelatedItems(nullptr, 0, &error), 0);
    EXPECT_EQ(std::string(error.str()), "Internal Find Related error.");
}

} // namespace relatedsearch_test
