/*
 * Checks the list of container summaries that CKivContainerInfoList loads for a query of server,
 * types, filter and owners. SetQuery or a constructor states the query, LoadFromServer fetches the
 * items, and IsSameQuery tells whether a loaded list already answers a given query. The fixture
 * fills an embedded server with four containers, and the tests count the calls that reach it to
 * tell a cached answer from a real one. Further tests cover the work done around each call, deep
 * copies, and editing a list by hand without a server.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/objects/kivcontainerinfo.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivcontainerinfo_test {

class ContainerInfoTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the server is made. The containers are added out of
        // name order, so a sorted result can't come from the order of insertion. Three are of type
        // 1 and one of type 2, and the item counts expected below follow from that.
        CKivEmbeddedFixture::SetUp();
        CKivEmbeddedServer& server = MakeServer();
        server.Lock()->AddContainer({"Zeta guide", 1, {{1, "Orders"}, {1, "Items"}}});
        server.Lock()->AddContainer({"Alpha guide", 1, {}});
        server.Lock()->AddContainer({"Mid app", 2, {{1, "Orders"}}});
        server.Lock()->AddContainer({"Beta guide", 1, {{1, "Items"}}});
    }

    static std::vector<std::string> Names(const CKivContainerInfoList& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            names.push_back(list.GetAt(i)->GetName());
        }
        return names;
    }

    static std::size_t Calls()
    {
        // The count is kept by the shared directory, not by a list. Tests compare it with absolute
        // numbers, so they rely on it being zero when a test starts.
        return CKivEmbeddedDirectory::Instance().CountCalls("GetListContainer");
    }

    static int LastStatusNumber(CKivServer& server)
    {
        CKivStatusList* status = server.GetLastStatus();
        // A status list that is empty or holds several entries gives -1, which matches none of the
        // expected message numbers. A match thus also proves that exactly one status is there.
        return status->GetCount() == 1 ? static_cast<CKivStatusStruct*>(status->GetAt(0))->GetMessageNum() : -1;
    }
};

TEST_F(ContainerInfoTest, LoadsTheContainersOfTheQuerySortedByName)
{
    CKivServer server("alpha", "demo", "secret");
    CKivContainerInfoList list;
    list.SetQuery(&server, 1, 1, nullptr);
    // The second argument forces a call. Without it, a list that is already loaded returns true
    // from what it holds.
    ASSERT_TRUE(list.LoadFromServer(0, false, 0));
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha guide", "Beta guide", "Zeta guide"}));
    // A container without owners has an empty owner name; one with several shows the first, here
    // Orders and not Items.
    EXPECT_STREQ(list.GetAt(0)->GetOwnerName(), "");
    EXPECT_STREQ(list.GetAt(2)->GetOwnerName(), "Orders");
    EXPECT_EQ(list.GetAt(2)->GetType(), 1u);
    EXPECT_EQ(list.GetAt(2)->GetSecondNumber(), 1u);

    // Loaded lists answer without a call unless forced.
    EXPECT_TRUE(list.LoadFromServer(0, false, 0));
    EXPECT_EQ(Calls(), 1u);
    EXPECT_TRUE(list.LoadFromServer(0, true, 0));
    EXPECT_EQ(Calls(), 2u);

    KivContainerOwnerStruct orders{1, "Orders"};
    KivContainerOwnerList owners{1, &orders};
    // Setting a query drops the items and the loaded state, so the unforced load that follows does
    // go to the server.
    list.SetQuery(&server, 2, 1, &owners);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.IsLoaded());
    ASSERT_TRUE(list.LoadFromServer(0, false, 0));
    EXPECT_EQ(Names(list), std::vector<std::string>{"Mid app"});
}

TEST_F(ContainerInfoTest, ListsWithoutALoginMakeNoCall)
{
    CKivServer noUser("alpha", nullptr, "secret");
    CKivContainerInfoList list;
    // Both loads are forced, so the refusal can't be mistaken for a cached answer. The first list
    // has no query at all, the second a server without a user name.
    EXPECT_FALSE(list.LoadFromServer(0, true, 0));
    list.SetQuery(&noUser, 1, 1, nullptr);
    EXPECT_FALSE(list.LoadFromServer(0, true, 0));
    EXPECT_EQ(Calls(), 0u);
}

// The bracket of a server call, shown on a failing and a succeeding call: the machine is kept
// awake during the call, the time spent in it is counted, the call's status replaces the
// server's last status, the result is freed (the fixture counts the blocks), and a return
// code below 2 is success.
TEST_F(ContainerInfoTest, EveryCallRunsInsideTheBracket)
{
    CKivEmbeddedServer& embedded = *CKivEmbeddedDirectory::Instance().FindServer("alpha");
    CKivServer server("alpha", "demo", "secret");
    CKivContainerInfoList list;
    list.SetQuery(&server, 1, 1, nullptr);

    int keepAwakeDuringCall = 0;
    // The observer runs while a call is in progress, the only moment at which the keep-awake
    // request can be seen. It also moves the test clock on by 20, which gives the time counter an
    // exact amount to show.
    CKivEmbeddedDirectory::Instance().SetCallObserver([&](const CKivEmbeddedCallRecord&) {
        keepAwakeDuringCall = OSKeepAwake::GetRequestCount();
        CGNCummPerf::AdvanceTestClock(20);
    });
    CGNCummPerf::UseTestClock(true);
    const int keepAwakeBefore = OSKeepAwake::GetRequestCount();
    int32_t* timeCounter = KivApiTimeCounter();

    struct Step
    {
        int32_t code;
        bool succeeds;
        int32_t message;
        std::size_t items;
    };
    // The order matters: the first step loads the three containers of type 1, and the two failures
    // after it can then show that these three are kept.
    const Step steps[] = {
        {1, true, 9003, 3},  // a warning succeeds and leaves its message
        {2, false, 8803, 3}, // a failure keeps the items that the list held
        {3, false, 8804, 3},
        {0, true, 9004, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        // Sets the return code and the single status for the next call. Even code 0 carries a
        // message, so each step can check that the last status was replaced and not added to.
        embedded.FailNext("GetListContainer", step.code,
            {{step.code < 2 ? 1u : 2u, step.message, "from the server", ""}});
        // The counter keeps adding up over the steps, so only the difference is compared. The
        // observed keep-awake count is cleared as well, so that a step which made no call can't
        // pass on the value of the step before.
        const int32_t timeBefore = *timeCounter;
        keepAwakeDuringCall = 0;
        // Forced because the list is loaded after the first step and would otherwise answer
        // without a call.
        EXPECT_EQ(list.LoadFromServer(0, true, 0), step.succeeds);
        EXPECT_GT(keepAwakeDuringCall, keepAwakeBefore);
        EXPECT_EQ(OSKeepAwake::GetRequestCount(), keepAwakeBefore);
        EXPECT_EQ(*timeCounter - timeBefore, 20);
        EXPECT_EQ(LastStatusNumber(server), step.message);
        EXPECT_EQ(static_cast<std::size_t>(list.GetCount()), step.items);
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }
    // The loop uses only EXPECT, which does not leave the test, so this line is reached after a
    // failed check too and later tests don't inherit the test clock.
    CGNCummPerf::UseTestClock(false);
}

TEST_F(ContainerInfoTest, SameQueryComparesWhatTheQueryHolds)
{
    CKivServer server("alpha", "demo", "secret");
    KivContainerOwnerStruct orders[] = {{1, "Orders"}};
    KivContainerOwnerList owners{1, orders};
    CKivContainerInfoList list;
    EXPECT_FALSE(list.IsSameQuery("alpha", 0, 0, nullptr));
    list.SetQuery(&server, 1, 1, &owners);
    // Even the exact query does not match before a load, because there are no items yet that could
    // answer it.
    EXPECT_FALSE(list.IsSameQuery("alpha", 1, 1, &owners)) << "not loaded yet";
    ASSERT_TRUE(list.LoadFromServer(0, false, 0));

    // The same owner at another address: the comparison has to go by the contents of the records,
    // not by the pointer.
    KivContainerOwnerStruct sameElsewhere[] = {{1, "Orders"}};
    KivContainerOwnerList sameOwners{1, sameElsewhere};
    KivContainerOwnerStruct items[] = {{1, "Items"}};
    KivContainerOwnerList otherOwners{1, items};
    struct Case
    {
        const char* server;
        uint32_t type;
        uint32_t filter;
        const KivContainerOwnerList* owners;
        bool same;
    };
    const Case cases[] = {
        {"alpha", 1, 1, &owners, true},
        {"alpha", 1, 1, &sameOwners, true},
        {"beta", 1, 1, &owners, false},
        {"alpha", 2, 1, &owners, false},
        {"alpha", 1, 0, &owners, false},
        {"alpha", 1, 1, &otherOwners, false},
        {"alpha", 1, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.IsSameQuery(c.server, c.type, c.filter, c.owners), c.same)
            << c.server << " " << c.type << " " << c.filter;
    }

    // The list keeps its own copy of the owner records.
    std::strcpy(orders[0].ownerName, "Changed");
    // The caller's record now reads Changed. A list that had kept the caller's pointer would no
    // longer match Orders here.
    EXPECT_TRUE(list.IsSameQuery("alpha", 1, 1, &sameOwners));
    EXPECT_STREQ(list.GetOwnerList()->ownerList[0].ownerName, "Orders");
}

TEST_F(ContainerInfoTest, CopiesOwnTheirItemsAndQuery)
{
    CKivServer server("alpha", "demo", "secret");
    KivContainerOwnerStruct items[] = {{1, "Items"}};
    KivContainerOwnerList owners{1, items};
    // Held by pointer so that the source can be destroyed before its copies are looked at. Items
    // or owner records shared with it would then be gone.
    auto list = std::make_unique<CKivContainerInfoList>();
    list->SetQuery(&server, 1, 1, &owners);
    ASSERT_TRUE(list->LoadFromServer(0, false, 0));

    CKivContainerInfoList copy(*list);
    CKivContainerInfoList assigned;
    // The target is loaded with a query of its own first, so the assignment has to replace
    // existing contents. The self-assignment after it must not lose them.
    assigned.SetQuery(&server, 2, 0, nullptr);
    ASSERT_TRUE(assigned.LoadFromServer(0, false, 0));
    assigned = *list;
    assigned = assigned;
    list.reset();

    for (CKivContainerInfoList* result : {&copy, &assigned}) {
        // Zeta guide belongs here through its second owner, Items.
        EXPECT_EQ(Names(*result), (std::vector<std::string>{"Beta guide", "Zeta guide"}));
        EXPECT_TRUE(result->IsSameQuery("alpha", 1, 1, &owners));
        // The server is the one thing that is shared: a copy points to the same object, which has
        // to outlive it.
        EXPECT_EQ(result->GetServer(), &server);
        EXPECT_EQ(result->GetContainerTypeList()->numItems, 1u);
        EXPECT_EQ(result->GetContainerTypeList()->intList[0], 1u);
    }
    // One call each for list and assigned; copying and assigning made none.
    EXPECT_EQ(Calls(), 2u);
}

// A query of several types loads the containers of each and matches the same types, in any
// order, each as often as it was given.
TEST_F(ContainerInfoTest, AQueryOfSeveralTypes)
{
    CKivServer server("alpha", "demo", "secret");
    uint32_t guidesAndApps[] = {1, 2};
    CKivContainerInfoList list(&server, KivUnsignedIntList{2, guidesAndApps}, 1, nullptr);
    EXPECT_FALSE(list.IsLoaded());
    ASSERT_TRUE(list.LoadFromServer(0, false, 0));
    // The sort runs over all types together, which puts Mid app of type 2 between two guides.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha guide", "Beta guide", "Mid app", "Zeta guide"}));

    struct Case
    {
        std::vector<uint32_t> types;
        uint32_t filter;
        bool same;
    };
    // The types {1, 1} are as many as the loaded {1, 2} and each of them occurs there, so only
    // counting how often each is given tells the two apart.
    const std::vector<Case> cases{
        {{1, 2}, 1, true},
        {{2, 1}, 1, true},
        {{1, 1}, 1, false},
        {{1, 2, 2}, 1, false},
        {{1}, 1, false},
        {{1, 2}, 0, false},
    };
    // Each case is copied because data() of a const vector gives a pointer to const numbers, while
    // the copy gives a plain one.
    for (Case c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.types));
        const KivUnsignedIntList types{static_cast<uint32_t>(c.types.size()), c.types.data()};
        EXPECT_EQ(list.IsSameQuery("alpha", types, c.filter, nullptr), c.same);
    }
    // The one-type form never matches a list of two types.
    EXPECT_FALSE(list.IsSameQuery("alpha", 1, 1, nullptr));
    uint32_t twice[] = {1, 1};
    // The reverse of the case {1, 1} above: here the loaded list holds the repeated type, and the
    // query asked for has the two different ones.
    CKivContainerInfoList doubled(&server, KivUnsignedIntList{2, twice}, 1, nullptr);
    ASSERT_TRUE(doubled.LoadFromServer(0, false, 0));
    EXPECT_FALSE(doubled.IsSameQuery("alpha", KivUnsignedIntList{2, guidesAndApps}, 1, nullptr));

    const CKivContainerInfoList single(&server, 2, 1, nullptr);
    EXPECT_EQ(single.GetContainerTypeList()->numItems, 1u);
    EXPECT_EQ(single.GetContainerTypeList()->intList[0], 2u);
}

TEST_F(ContainerInfoTest, ItemsAreInsertedDeletedAndFoundByName)
{
    CKivContainerInfoList list;
    ASSERT_TRUE(list.AddItem(CKivContainerInfo("Beta", 1, "Orders", 1)));
    ASSERT_TRUE(list.InsertItem(0, CKivContainerInfo("alpha", 2, "", 2)));
    // The list holds two items, so index 2 is the last one allowed and appends, while 3 is refused
    // and changes nothing.
    EXPECT_FALSE(list.InsertItem(3, CKivContainerInfo("Late", 1, "", 1)));
    ASSERT_TRUE(list.InsertItem(2, CKivContainerInfo("Gamma", 5, "", 5)));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    EXPECT_STREQ(list.GetAt(1)->GetOwnerName(), "Orders");
    // With three items, 3 and -1 lie outside the list and are ignored; only index 2 removes an
    // item, Gamma.
    list.DeleteItem(3);
    list.DeleteItem(-1);
    list.DeleteItem(2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "Beta"}));

    // Names that collate equal are found only when not asked for the exact name.
    const MbCollation before = mbsetcollation(mbstricmp);
    EXPECT_TRUE(list.FindByName("ALPHA", false));
    EXPECT_FALSE(list.FindByName("ALPHA", true));
    EXPECT_TRUE(list.FindByName("alpha", true));
    EXPECT_FALSE(list.FindByName("Delta", false));
    // The earlier collation is put back so that other tests are not affected. The same search then
    // fails, which shows that a search without the exact flag follows the collation in force at
    // that moment.
    mbsetcollation(before);
    EXPECT_FALSE(list.FindByName("ALPHA", false));
}

}  // namespace kivcontainerinfo_test
