/*
 * Runs the view list against embedded servers, from loading through saving to refused calls. Most
 * tests put views on a server through the client API, load them with Load, edit the list, call
 * Save and then compare what ServerViews reports. The servers, the call log and the queued faults
 * are reached through one shared directory, so a test clears the log or queues a fault only after
 * loading. The server's version decides where the default view is kept: in a label of the form on
 * newer servers, in a property of the views on older ones.
 */
#include "objectmodel/definitions/kvfview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/server/kivembedded.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfviewserver_test {

using CStatusResult = CKivApiResult<KivStatusList, ClientApiFreeStatusList>;

const char kForm[] = "Orders";

class VuiServerTest : public CKivEmbeddedFixture
{
protected:
    void TearDown() override
    {
        // The status list is freed through the client API, so it goes before the base fixture
        // takes its own things down.
        m_status.Release();
        CKivEmbeddedFixture::TearDown();
    }

    // A server holding the form; major version 5 and above unless given.
    static CKivEmbeddedServer& MakeFormServer(const char* name, const char* version = "7.1.0")
    {
        CKivEmbeddedServer& server = MakeServer(name);
        server.Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(version));
        // The form has to exist first, since views are created under its name.
        server.Lock()->GetForms().AddForm(kForm);
        return server;
    }

    // Creates a view on the server through the client API.
    static uint32_t CreateView(const char* server, uint32_t id, const char* name, uint32_t type,
        CKivPropList props)
    {
        CKivControlStruct control = Control(server);
        KivPropList api{};
        props.ToApi(&api);
        CStatusResult status;
        // The id goes in by address: with 0 the server picks one and writes it back, while a given
        // id such as 1001 is kept.
        EXPECT_EQ(ClientApiCreateView(&control, kForm, &id, name, "", type, &api, status.Get()), 0);
        return id;
    }

    static CKivPropList Labelled(const char* label, uint32_t isDefault = 0)
    {
        CKivPropList props;
        props.SetPropText(KIV_PROPERTY_LABEL, label);
        // An unmarked view gets no default property at all, which differs from carrying one with
        // the value 0.
        if (isDefault != 0)
            props.SetPropULong(KIV_PROPERTY_DEFAULT_VIEW, isDefault);
        return props;
    }

    static void SetDefaultLabel(const char* server, const char* label)
    {
        CKivControlStruct control = Control(server);
        CStatusResult status;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(ClientApiSetSchema(&control, kForm, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, label, nullptr, nullptr, nullptr, nullptr, nullptr,
                      status.Get()),
            0);
    }

    static std::vector<CKivEmbeddedView> ServerViews(const char* server)
    {
        // The result is a copy taken under the lock, so tests have to ask again after each save.
        return CKivEmbeddedDirectory::Instance().FindServer(server)->Lock()->GetForms().GetViews(kForm);
    }

    // The pointer refers into the view's own properties and is valid only as long as that view
    // lives. It is null when the property is absent.
    static const CKivEmbeddedProp* ServerProp(const CKivEmbeddedView& view, uint32_t id)
    {
        for (const CKivEmbeddedProp& prop : view.props)
            if (prop.id == id)
                return &prop;
        return nullptr;
    }

    static std::vector<CKivEmbeddedCallRecord> Calls()
    {
        return CKivEmbeddedDirectory::Instance().GetCallLog();
    }

    int Load(CKivVuiList& list, CKivServer& server)
    {
        return list.LoadFromServer(&server, kForm, server.GetControl(), m_status.Get());
    }

    int Save(CKivVuiList& list, CKivServer& server)
    {
        return list.SaveToServer(&server, kForm, server.GetControl(), m_status.Get());
    }

    // Shared by Load and Save, so it reflects the latest of them.
    CStatusResult m_status;
};

TEST_F(VuiServerTest, LoadingFillsDefaultsAndTakesTheFormsDefaultViewLabel)
{
    MakeFormServer("alpha");
    // The three views cover the fallbacks for a label: its own, else the name, else a text made
    // from the id. A view with id 12 and neither label nor name becomes "View #12", with the alias
    // "ViewWebAlias12".
    const uint32_t plain = CreateView("alpha", 0, "", 1, CKivPropList());
    const uint32_t named = CreateView("alpha", 0, "Named", 0, CKivPropList());
    const uint32_t main = CreateView("alpha", 0, "main", 2, Labelled("Main"));
    // The default is the view created last, so a load that simply took the first one would fail.
    SetDefaultLabel("alpha", "Main");

    CKivServer server("alpha", "demo", "secret");
    CKivVuiList list;
    ASSERT_EQ(Load(list, server), 0);
    ASSERT_EQ(list.GetViewCount(), 3);
    EXPECT_STREQ(list.GetFormName(), kForm);
    EXPECT_EQ(list.GetCurrentViewId(), static_cast<int32_t>(main));

    CGNString text;
    list.GetLabel(plain, text);
    EXPECT_EQ(std::string(text), "View #" + std::to_string(plain));
    list.GetLabel(named, text);
    EXPECT_STREQ(text, "Named");
    list.GetWebAlias(plain, text);
    EXPECT_EQ(std::string(text), "ViewWebAlias" + std::to_string(plain));
    // The view was created without any properties, so loading must have added this one.
    EXPECT_TRUE(list.GetViewProps(plain)->HasProperty(KIV_PROPERTY_LOCALE_FLAG));

    const CKivVui* typeless = list.FindView(named);
    // The view was created with type 0, which loading turns into 1.
    EXPECT_EQ(typeless->m_type, 1);
    EXPECT_EQ(typeless->m_state, CKivVui::kChanged) << "the type is written back to newer servers";
    EXPECT_EQ(list.FindView(main)->m_state, CKivVui::kInStep);
    EXPECT_TRUE(list.IsOnServer(main));
}

TEST_F(VuiServerTest, OlderServersMarkTheDefaultViewByProperty)
{
    MakeFormServer("alpha", "4.5.1");
    CreateView("alpha", 0, "a", 0, Labelled("A"));
    // Both b and c carry the mark and a does not: the first marked view wins, not the first view.
    const uint32_t marked = CreateView("alpha", 0, "b", 1, Labelled("B", 1));
    CreateView("alpha", 0, "c", 1, Labelled("C", 1));

    CKivServer server("alpha", "demo", "secret");
    CKivVuiList list;
    ASSERT_EQ(Load(list, server), 0);
    EXPECT_EQ(list.GetCurrentViewId(), static_cast<int32_t>(marked));
    // This view has type 0 on the server as well, but here the filled-in type must not cause a
    // write.
    EXPECT_EQ(list.FindView(list.GetViewIdAt(0))->m_state, CKivVui::kInStep) << "older servers keep no type";

    MakeFormServer("beta", "4.5.1");
    const uint32_t first = CreateView("beta", 0, "a", 1, Labelled("A"));
    CreateView("beta", 0, "b", 1, Labelled("B"));
    CKivServer beta("beta", "demo", "secret");
    // The list still holds the views of alpha; loading again has to choose the current view
    // afresh.
    ASSERT_EQ(Load(list, beta), 0);
    EXPECT_EQ(list.GetCurrentViewId(), static_cast<int32_t>(first)) << "without a mark the first view is current";
}

TEST_F(VuiServerTest, SavingCreatesChangesDeletesAndReloads)
{
    MakeFormServer("alpha");
    const uint32_t kept = CreateView("alpha", 0, "kept", 1, Labelled("Kept"));
    const uint32_t changed = CreateView("alpha", 0, "changed", 1, Labelled("Changed"));
    const uint32_t removed = CreateView("alpha", 0, "removed", 1, Labelled("Removed"));

    CKivServer server("alpha", "demo", "secret");
    CKivVuiList list;
    ASSERT_EQ(Load(list, server), 0);
    // The edits give the save one view to change, one to delete and one to create, plus a local
    // one that must stay away from the server. Three views less one plus one leaves three.
    ASSERT_TRUE(list.SetName(changed, "renamed"));
    ASSERT_TRUE(list.DeleteView(removed));
    uint32_t added = 0;
    uint32_t local = 0;
    ASSERT_EQ(list.AddView("Added", 0, &added, true, true), 0);
    ASSERT_EQ(list.AddView("Local", 0, &local, false, true), 0);
    ASSERT_TRUE(list.SetCurrentView(added, false));

    // Drops the calls made by the setup and the load, so the count below covers the save alone.
    CKivEmbeddedDirectory::Instance().ClearCallLog();
    ASSERT_EQ(Save(list, server), 0);

    const std::vector<CKivEmbeddedView> views = ServerViews("alpha");
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].id, kept);
    EXPECT_EQ(views[1].name, "renamed");
    EXPECT_EQ(views[2].id, added);
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetForms().GetDefaultViewLabel(kForm), "Added");
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().CountCalls("DeleteView"), 1u);

    // Saving ends with a reload, which replaces the server's three views; the local view is put
    // back behind them, at index 3.
    ASSERT_EQ(list.GetViewCount(), 4) << "the reloaded views and the local one";
    EXPECT_EQ(list.GetViewIdAt(3), local);
    EXPECT_FALSE(list.IsOnServer(local));
    EXPECT_EQ(list.GetDeletedViewCount(), 0);
    EXPECT_EQ(list.GetCurrentViewId(), static_cast<int32_t>(added));
    EXPECT_EQ(list.FindView(changed)->m_state, CKivVui::kInStep);
}

TEST_F(VuiServerTest, AChangedViewThatTheServerLostIsCreated)
{
    MakeFormServer("alpha");
    const uint32_t id = CreateView("alpha", 0, "v", 1, Labelled("V"));
    CKivServer server("alpha", "demo", "secret");

    struct Case {
        const char* name;
        int32_t code;  // 0: the server's own answer (2, message 388 first)
    };
    for (const Case& c : {Case{"return code 388", 388}, Case{"message 388 first", 0}}) {
        // Each round loads the view that the round before created again, which is why the same id
        // works both times.
        CKivVuiList list;
        ASSERT_EQ(Load(list, server), 0) << c.name;
        ASSERT_TRUE(list.SetName(id, c.name));
        CKivControlStruct control = Control();
        CStatusResult status;
        // The view is deleted behind the list's back, so the list still takes it for a changed one
        // and tries SetView first.
        ASSERT_EQ(ClientApiDeleteView(&control, kForm, id, status.Get()), 0);
        // In the first round SetView is made to return 388 itself. In the second the server
        // answers with 2, and only the first message in the status tells that the view is gone.
        if (c.code != 0)
            CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext("SetView", c.code, {});

        EXPECT_EQ(list.SaveView(list.FindView(id), server.GetControl(), m_status.Get()), 0) << c.name;
        const std::vector<CKivEmbeddedView> views = ServerViews("alpha");
        ASSERT_EQ(views.size(), 1u) << c.name;
        // The view has to come back under its old id, not a newly chosen one.
        EXPECT_EQ(views[0].id, id) << c.name;
        EXPECT_EQ(views[0].name, c.name) << c.name;
        EXPECT_EQ(list.FindView(id)->m_state, CKivVui::kInStep);
    }
}

TEST_F(VuiServerTest, EveryCallOfASaveGoesToTheServerGiven)
{
    MakeFormServer("alpha");
    MakeFormServer("beta");
    for (const char* name : {"alpha", "beta"}) {
        // Both servers use the same ids, so a call sent to the wrong one would succeed there
        // unnoticed. Only the call log and the contents of alpha can show it.
        CreateView(name, 1001, "one", 1, Labelled("One"));
        CreateView(name, 1002, "two", 1, Labelled("Two"));
    }
    CKivServer alpha("alpha", "demo", "secret");
    CKivServer beta("beta", "demo", "secret");
    CKivVuiList list;
    ASSERT_EQ(Load(list, alpha), 0);
    list.SetName(1001, "one again");
    list.DeleteView(1002);
    list.SetCurrentView(1001, false);

    CKivEmbeddedDirectory::Instance().ClearCallLog();
    // The list was loaded from alpha but is saved to beta, so the edits must land on beta alone.
    ASSERT_EQ(Save(list, beta), 0);
    for (const CKivEmbeddedCallRecord& call : Calls())
        EXPECT_EQ(call.server, "beta") << call.operation;
    EXPECT_EQ(ServerViews("alpha").size(), 2u);
    EXPECT_EQ(ServerViews("alpha")[0].name, "one");
    ASSERT_EQ(ServerViews("beta").size(), 1u);
    EXPECT_EQ(ServerViews("beta")[0].name, "one again");
}

TEST_F(VuiServerTest, LocalViewsSurviveASaveThatStopsEarly)
{
    struct Case {
        const char* operation;
        int faults;  // a failed default-view search does not stop the save: the second fault does
    };
    // GetListView serves both the default-view search and a later step of the save, so its first
    // fault is absorbed and only the second one surfaces.
    const Case cases[] = {{"CreateView", 1}, {"SetView", 1}, {"SetSchema", 1}, {"DeleteView", 1}, {"GetListView", 2}};
    for (const Case& c : cases) {
        CKivEmbeddedServer& embedded = MakeFormServer("alpha");
        CreateView("alpha", 0, "a", 1, Labelled("A"));
        const uint32_t gone = CreateView("alpha", 0, "b", 1, Labelled("B"));
        CKivServer server("alpha", "demo", "secret");
        CKivVuiList list;
        ASSERT_EQ(Load(list, server), 0);
        uint32_t local = 0;
        uint32_t added = 0;
        // The edits give each kind of call something to do: "Added" needs CreateView, the rename
        // SetView and the deleted view DeleteView. Otherwise a queued fault might never be met.
        list.AddView("Local", 0, &local, false, false);
        list.AddView("Added", 0, &added, true, false);
        list.SetName(list.GetViewIdAt(0), "renamed");
        list.DeleteView(gone);

        // Queued after loading, so that the faults hit the save and not the load.
        for (int i = 0; i < c.faults; ++i)
            embedded.FailNext(c.operation, 2, {CKivEmbeddedStatus{2, 9999, "refused", {}}});
        EXPECT_EQ(Save(list, server), 2) << c.operation;
        ASSERT_NE(m_status->statusList, nullptr) << c.operation;
        // The message of the failed call has to reach the caller, not be replaced by that of a
        // later call.
        EXPECT_EQ(m_status->statusList[0].messageNum, 9999) << c.operation;
        // A local view exists only in the list, so one lost here could not be fetched back from
        // the server.
        EXPECT_NE(list.FindView(local), nullptr) << c.operation;
        EXPECT_EQ(list.FindView(local)->m_saveFlag, 0) << c.operation;
    }
}

TEST_F(VuiServerTest, ANewerServerWithoutTheCurrentViewKeepsTheLocalViews)
{
    MakeFormServer("alpha");
    CreateView("alpha", 0, "a", 1, Labelled("A"));
    CKivServer server("alpha", "demo", "secret");
    CKivVuiList list;
    ASSERT_EQ(Load(list, server), 0);
    uint32_t local = 0;
    list.AddView("Local", 0, &local, false, false);
    // The current view is one that the server never receives, so the save finds no server view to
    // match it and still has to succeed.
    list.SetCurrentView(local, false);

    EXPECT_EQ(Save(list, server), 0);
    EXPECT_NE(list.FindView(local), nullptr);
}

TEST_F(VuiServerTest, OlderServersGetTheDefaultMarkOnTheCurrentViewOnly)
{
    MakeFormServer("alpha", "4.0");
    const uint32_t a = CreateView("alpha", 0, "a", 1, Labelled("A", 1));
    const uint32_t b = CreateView("alpha", 0, "b", 1, Labelled("B"));
    CreateView("alpha", 0, "c", 1, Labelled("C"));
    CKivServer server("alpha", "demo", "secret");
    // Reads the server anew on each call and collects the views whose mark is present and not 0.
    const auto marked = [] {
        std::vector<uint32_t> ids;
        for (const CKivEmbeddedView& view : ServerViews("alpha"))
            if (const CKivEmbeddedProp* mark = ServerProp(view, KIV_PROPERTY_DEFAULT_VIEW); mark && mark->number != 0)
                ids.push_back(view.id);
        return ids;
    };

    // The server marks as default a view that the list no longer holds: the mark is cleared.
    CKivVuiList list;
    ASSERT_EQ(Load(list, server), 0);
    // With its id changed to 99, a is unknown to the list while the server still holds it with the
    // mark.
    list.FindView(a)->m_id = 99;
    ASSERT_EQ(list.FixServerDefaultView(&server, kForm, server.GetControl(), m_status.Get()), 0);
    EXPECT_TRUE(marked().empty());

    // A fresh list is needed, because the first one still holds the altered id.
    CKivVuiList loaded;
    ASSERT_EQ(Load(loaded, server), 0);
    // First a is made current with its property marked, then b without marking. The save itself
    // has to move the mark, leaving it on b alone.
    loaded.SetCurrentView(a, true);
    loaded.SetCurrentView(b, false);
    ASSERT_EQ(Save(loaded, server), 0);
    EXPECT_EQ(marked(), std::vector<uint32_t>{b});
    EXPECT_EQ(loaded.GetCurrentViewId(), static_cast<int32_t>(b));
}

TEST_F(VuiServerTest, ViewsReadFromTextAreWrittenAndAReplacedViewIsNotDeleted)
{
    MakeFormServer("alpha");
    CKivServer server("alpha", "demo", "secret");
    CKivVuiList list;
    CKivVui first;
    first.m_id = 2001;
    first.m_name = "first";
    first.m_props = std::make_unique<CKivPropList>(Labelled("First"));
    // The copy shares the type and the label "First"; only id and name tell the two apart.
    CKivVui second = first;
    second.m_id = 2002;
    second.m_name = "second";
    std::string text = std::string(first.GetDefinitionText()) + "\n" + second.GetDefinitionText() + "\n";
    // The reader takes the address of a pointer into writable text, so the string has to stay
    // alive and unchanged during the call.
    char* cursor = text.data();
    ASSERT_TRUE(list.ReadDefinition(&cursor));

    // The server has no views yet, so both views from the text have to be created.
    ASSERT_EQ(Save(list, server), 0);
    std::vector<CKivEmbeddedView> views = ServerViews("alpha");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1].name, "second");

    second.m_name = "second, revised";
    std::string block = second.GetDefinitionText();
    cursor = block.data();
    // The block carries id 2002, which the list already holds, so it replaces that view. If the
    // old one were queued for deletion, the save would remove 2002 from the server and leave one
    // view.
    ASSERT_TRUE(list.ReadViewBlock(&cursor));
    ASSERT_EQ(Save(list, server), 0);
    views = ServerViews("alpha");
    ASSERT_EQ(views.size(), 2u) << "the replaced view is written, not removed";
    EXPECT_EQ(views[1].name, "second, revised");
    EXPECT_EQ(list.GetDeletedViewCount(), 0);
}

}  // namespace kvfviewserver_test
