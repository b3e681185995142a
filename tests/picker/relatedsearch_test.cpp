#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "picker/relatedobjects.h"
#include "platform/kivapi/kivalloc.h"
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
            list.AddItem(item);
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

    void SetVersion(const char* version)
    {
        m_embedded->Lock()->SetInfoItem(4, CKivEmbeddedValue::Text(version));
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

} // namespace relatedsearch_test
