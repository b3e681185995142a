/*
 * Checks how a CKivServer reads groups from an embedded server, keeps the records, and answers
 * name lists, id maps, lookups and a user's own groups from them. The fixture puts a fixed set of
 * groups into the server's access model, and the tests log in as demo on alpha and compare the
 * answers with it. Calls("GetListGroup") tells a kept answer from a new read, and the reads of a
 * user's own groups add to the same count. FailNext queues a result for a coming call, so failures
 * have to be queued before the call that should meet them. The last test needs no server and
 * checks the id ranges alone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivaccesscache.h"
#include "objectmodel/server/kivcurrencycache.h"
#include "objectmodel/server/kivgroupidmap.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserver_groups_test {

// Keeps the list's order, so comparing the result with a vector checks the order as well as the
// ids.
std::vector<uint32_t> Ids(CKivInternalIdList& list)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < list.GetCount(); ++i) {
        ids.push_back(list.GetAt(i)->GetId());
    }
    return ids;
}

// The server's groups: reserved and ordinary ids, a group of three names, a group of
// category 2 and a second group named like the first name of group 12.
class ServerGroupsTest : public CKivEmbeddedFixture
{
protected:
    // The reference to the access data comes from the locked model, so the lock handle stays in a
    // local through the puts. It goes away when SetUp returns, before the test body makes its own
    // calls.
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        CKivEmbeddedAccess& access = model->GetAccess();
        // The last value is the category, so Finance is the one group a category filter can drop.
        // Eleven groups carry 13 names, because group 12 has three, and the tests count on both
        // numbers. 60000 and 60999 are the two ends of the upper reserved range, and 61000 is the
        // first id past it.
        const std::vector<CKivEmbeddedGroup> groups = {
            {0, 0, {"Public"}, 0},
            {1, 0, {"Administrator"}, 0},
            {2, 0, {"Customize"}, 0},
            {3, 0, {"Submitter"}, 0},
            {5, 0, {"Sub Administrator"}, 0},
            {12, 1, {"Support", "Helpdesk", "Service Desk"}, 0},
            {20, 1, {"Finance"}, 2},
            {21, 1, {"Support"}, 0},
            {60000, 0, {"Dynamic"}, 0},
            {60999, 0, {"Dynamic End"}, 0},
            {61000, 0, {"Beyond"}, 0},
        };
        for (const CKivEmbeddedGroup& group : groups) {
            access.PutGroup(group);
        }
        // Set as 20, 12, while the reads of the user's groups give 12, 20: the answer does not
        // follow the order of this list.
        access.SetUserGroups("demo", {20, 12});
    }

    // Needs the server that SetUp made under the name alpha, because the result of the lookup is
    // dereferenced directly.
    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }
};

// An assignment makes the caches anew: the kept group records are freed and every list is
// read again on its next use.
TEST_F(ServerGroupsTest, AnAssignmentMakesEveryCacheAnew)
{
    CKivServer server("alpha", "demo", "secret");
    KivGroupInfoList* groups = nullptr;
    ASSERT_EQ(server.GetGroupInfoList(&groups, false), 1);
    CKivNameList names;
    // A second kept list from another operation, so that the test sees the assignment drop more
    // than the group records.
    ASSERT_TRUE(server.GetActiveLinkNames(names, nullptr, 0, false));
    EXPECT_TRUE(server.HasValidCache());

    // Has the same login as the target, so what is read again below is read again because of the
    // assignment and not because the user changed.
    const CKivServer other("alpha", "demo", "secret");
    server = other;
    EXPECT_FALSE(server.HasValidCache());
    // A cache refers back to its server. After the assignment that has to be the target, not the
    // object it was assigned from.
    EXPECT_EQ(server.GetCurrencyCache()->GetServer(), &server);
    // Until this call the pointer still refers to the records the assignment freed, so it must be
    // filled again before anything reads through it.
    ASSERT_EQ(server.GetGroupInfoList(&groups, false), 1);
    ASSERT_TRUE(server.GetActiveLinkNames(names, nullptr, 0, false));
    // One read before the assignment and one after it, for either operation.
    EXPECT_EQ(Calls("GetListGroup"), 2u);
    EXPECT_EQ(Calls("GetListActiveLink"), 2u);
}

TEST_F(ServerGroupsTest, TheRecordsAreReadOnceAndAgainOnlyWhenForced)
{
    CKivServer server("alpha", "demo", "secret");
    KivGroupInfoList* groups = nullptr;
    // The call returns 1 for success and hands out a pointer to records the server keeps, so the
    // test frees nothing.
    ASSERT_EQ(server.GetGroupInfoList(&groups, false), 1);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->numItems, 11u);
    // Index 5 is group 12, the sixth group put. Its record holds all three names, while the list
    // of names built from the records has an entry for each.
    EXPECT_EQ(groups->groupList[5].groupId, 12u);
    EXPECT_EQ(groups->groupList[5].groupName.numItems, 3u);
    EXPECT_STREQ(groups->groupList[5].groupName.nameList[2], "Service Desk");
    EXPECT_EQ(groups->groupList[6].groupCategory, 2u);

    // The name list and the lookups use the kept records.
    CGNStringList* names = nullptr;
    ASSERT_TRUE(server.GetGroupInfo(&names, true, true, false, false, false, false));
    EXPECT_TRUE(server.IsGroupId(61000));
    EXPECT_EQ(Calls("GetListGroup"), 1u);

    // The server now has a group that the kept records lack. Only the next read with the third
    // flag set brings it in, and the 13 names become 14.
    Embedded().Lock()->GetAccess().PutGroup({30, 0, {"Audit"}, 0});
    ASSERT_TRUE(server.GetGroupInfo(&names, true, true, true, false, false, false));
    EXPECT_EQ(Calls("GetListGroup"), 2u);
    EXPECT_EQ(names->GetCount(), 14);
    EXPECT_TRUE(server.IsGroupId(30));
    // Forcing asks again even though the records were read just before, which makes the third
    // call.
    ASSERT_EQ(server.GetGroupInfoList(&groups, true), 1);
    EXPECT_EQ(Calls("GetListGroup"), 3u);
}

TEST_F(ServerGroupsTest, TheNameListKeepsWhatTheFilterKeepsAndAnswersOnlyThatFilter)
{
    // The flags stand in the order of GetGroupInfo's arguments, except that the call has its force
    // flag between the second and the third of them.
    struct Case
    {
        const char* what;
        bool includeReserved, includeOneAndFive, keepGroupZero, skipCategoryTwo, keepCategoryTwo;
    };
    // Of the fixture's groups, 0, 3, 60000 and 60999 are reserved, so the second case drops four
    // of the 13 names and leaves nine. keepGroupZero brings back Public alone, which makes ten.
    // Without groups 1 and 5 there are eleven. skipCategoryTwo drops Finance, unless
    // keepCategoryTwo is set as well. Support stands twice in these lists because groups 12 and 21
    // share the name and the list does not merge them.
    const Case cases[] = {
        {"everything", true, true, false, false, false},
        {"no reserved ids", false, true, false, false, false},
        {"no reserved ids but group 0", false, true, true, false, false},
        {"no groups 1 and 5", true, false, false, false, false},
        {"no category 2", true, true, false, true, false},
        {"category 2 kept", true, true, false, true, true},
    };
    // The expected lists, in the server's order.
    const std::vector<std::vector<std::string>> expected = {
        {"Public", "Administrator", "Customize", "Submitter", "Sub Administrator", "Support", "Helpdesk",
            "Service Desk", "Finance", "Support", "Dynamic", "Dynamic End", "Beyond"},
        {"Administrator", "Customize", "Sub Administrator", "Support", "Helpdesk", "Service Desk", "Finance",
            "Support", "Beyond"},
        {"Public", "Administrator", "Customize", "Sub Administrator", "Support", "Helpdesk", "Service Desk",
            "Finance", "Support", "Beyond"},
        {"Public", "Customize", "Submitter", "Support", "Helpdesk", "Service Desk", "Finance", "Support",
            "Dynamic", "Dynamic End", "Beyond"},
        {"Public", "Administrator", "Customize", "Submitter", "Sub Administrator", "Support", "Helpdesk",
            "Service Desk", "Support", "Dynamic", "Dynamic End", "Beyond"},
        {"Public", "Administrator", "Customize", "Submitter", "Sub Administrator", "Support", "Helpdesk",
            "Service Desk", "Finance", "Support", "Dynamic", "Dynamic End", "Beyond"},
    };
    CKivServer server("alpha", "demo", "secret");
    // Each filter twice, the second time right after another filter: a list built for one
    // filter never answers another.
    for (int round = 0; round < 2; ++round) {
        // Cases and expected lists are paired by index, so a new case needs its list at the same
        // position.
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            CGNStringList* names = nullptr;
            ASSERT_TRUE(server.GetGroupInfo(&names, c.includeReserved, c.includeOneAndFive, false, c.keepGroupZero,
                c.skipCategoryTwo, c.keepCategoryTwo));
            EXPECT_EQ(Texts(*names), expected[i]);
        }
    }
    // Twelve lists came from one read: a change of filter rebuilds the names but does not ask the
    // server.
    EXPECT_EQ(Calls("GetListGroup"), 1u);
}

TEST_F(ServerGroupsTest, TheIdMapHoldsEveryNameAndTheFirstGroupOfANameWins)
{
    CKivServer server("alpha", "demo", "secret");
    CKivGroupIdMap* ids = nullptr;
    ASSERT_TRUE(server.GetGroupIdMap(&ids, false, false, false, false, false, false));
    // Group 12 appears under its three names. Support also names group 21, but the map keeps 12,
    // which comes first in the server's order. With no flag set the reserved groups and groups 1
    // and 5 are left out, while group 2 stays.
    const CKivGroupIdMap expected = {{"Beyond", 61000}, {"Customize", 2}, {"Finance", 20}, {"Helpdesk", 12},
        {"Service Desk", 12}, {"Support", 12}};
    EXPECT_EQ(*ids, expected);
    // Another filter builds the map anew from the kept records.
    ASSERT_TRUE(server.GetGroupIdMap(&ids, true, false, false, false, true, false));
    // This filter includes reserved ids and skips category 2, so Public comes in and Finance goes
    // out.
    EXPECT_EQ(ids->count("Public"), 1u);
    EXPECT_EQ(ids->count("Finance"), 0u);
    EXPECT_EQ(Calls("GetListGroup"), 1u);
}

TEST_F(ServerGroupsTest, TheUsersGroupsAreReadOncePerLogin)
{
    CKivServer server("alpha", "demo", "secret");
    CGNStringList names;
    ASSERT_TRUE(server.GetUserGroupNames(names));
    // Only the first name of a group of several.
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"Support", "Finance"}));
    CKivInternalIdList ids;
    // The ids come from the read that served the names, so the count stays at one.
    ASSERT_TRUE(server.GetUserGroupIds(ids));
    EXPECT_EQ(Ids(ids), (std::vector<uint32_t>{12, 20}));
    EXPECT_EQ(Calls("GetListGroup"), 1u);

    // Another user of the connection reads their own.
    Embedded().Lock()->SetUser("other", "pw");
    Embedded().Lock()->GetAccess().SetUserGroups("other", {1});
    // What was kept belongs to demo. After the change of login the next call has to ask again,
    // which the count of two below confirms.
    server.SetUser("other");
    server.SetPassword("pw");
    ASSERT_TRUE(server.GetUserGroupNames(names));
    EXPECT_EQ(Texts(names), std::vector<std::string>{"Administrator"});
    EXPECT_EQ(Calls("GetListGroup"), 2u);
}

TEST_F(ServerGroupsTest, AFailedReadIsAskedAgainAndKeepsNothing)
{
    CKivServer server("alpha", "demo", "secret");
    CGNStringList* names = nullptr;
    ASSERT_TRUE(server.GetGroupInfo(&names, true, true, false, false, false, false));
    const std::vector<std::string> before = Texts(*names);

    // A forced read that fails leaves the name list as it was but kept for nothing.
    Embedded().FailNext("GetListGroup", 2, {{2, 8900, "groups refused", ""}});
    CGNStringList* again = nullptr;
    // The force flag makes this call meet the queued failure instead of the kept records. The list
    // handed out earlier keeps its texts, so a caller still holding it sees no change.
    EXPECT_FALSE(server.GetGroupInfo(&again, true, true, true, false, false, false));
    EXPECT_EQ(Texts(*names), before);
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8900});
    KivGroupInfoList* groups = nullptr;
    // Not forced, yet it asks, because the failed read left no kept records. The first read, the
    // failed one and this one make the three calls.
    ASSERT_EQ(server.GetGroupInfoList(&groups, false), 1) << "asked again, not answered empty";
    EXPECT_EQ(groups->numItems, 11u);
    EXPECT_EQ(Calls("GetListGroup"), 3u);

    // The user's groups: false with nothing, then read on the next call.
    Embedded().FailNext("GetListGroup", 2, {{2, 8901, "refused", ""}});
    CGNStringList userNames;
    // An entry from before the call shows that a failed read empties the caller's list instead of
    // leaving old names in it.
    userNames.AddItem("stale");
    EXPECT_FALSE(server.GetUserGroupNames(userNames));
    EXPECT_EQ(userNames.GetCount(), 0);
    // The failed read of the names kept nothing, so the read of the ids asks for itself and needs
    // a failure of its own.
    Embedded().FailNext("GetListGroup", 2, {{2, 8902, "refused", ""}});
    CKivInternalIdList ids;
    EXPECT_FALSE(server.GetUserGroupIds(ids));
    EXPECT_EQ(ids.GetCount(), 0);
    // No failure is left in the queue, so this call reads both groups.
    ASSERT_TRUE(server.GetUserGroupNames(userNames));
    EXPECT_EQ(userNames.GetCount(), 2);
}

TEST_F(ServerGroupsTest, TheRawUserGroupReadHandsOverTheRecords)
{
    CKivServer server("alpha", "demo", "secret");
    // The caller owns both structures and frees what the read puts into them. They lie on the
    // stack, so the free calls get false and release the contents but not the structure itself.
    KivGroupInfoList groups{};
    KivStatusList status{};
    EXPECT_EQ(server.GetUserGroupListRaw(&groups, &status), 0);
    ASSERT_EQ(groups.numItems, 2u);
    EXPECT_EQ(groups.groupList[0].groupId, 12u);
    ClientApiFreeGroupInfoList(&groups, false);
    ClientApiFreeStatusList(&status, false);

    Embedded().FailNext("GetListGroup", 2, {{2, 8900, "refused", ""}});
    // Returns the code of the call itself, not a bool. A failed read leaves no records, so only
    // the status list has to be freed afterwards.
    EXPECT_EQ(server.GetUserGroupListRaw(&groups, &status), 2);
    EXPECT_EQ(groups.numItems, 0u);
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, 8900);
    ClientApiFreeStatusList(&status, false);
}

TEST_F(ServerGroupsTest, LookupsByNameAndIdAcceptOnlyWholeNumbersOfKnownGroups)
{
    // The three lookups disagree on some texts, so the table holds an answer for each of them.
    struct Case
    {
        const char* text;
        bool isGroupText;
        bool found;      // FindGroupId
        int32_t foundId;
        int32_t idByName; // GetGroupIdByName
    };
    // Support gives 12 and not 21, because the first group of a name wins. The text 12 is no
    // group's name, so FindGroupId misses it while the other two accept it as an id. 7 is reserved
    // but no group has it: IsGroupText refuses it and the other two give 7. 4294967308 is 2^32 +
    // 12, so a conversion that dropped the upper bits would wrongly find group 12.
    const Case cases[] = {
        {"Support", true, true, 12, 12},
        // A second name is found by FindGroupId only.
        {"Helpdesk", false, true, 12, 0},
        {"Finance", true, true, 20, 20},
        // The id of an existing group that no group is named.
        {"12", true, false, 0, 12},
        {"61000", true, false, 0, 61000},
        // Text after the digits, signs and white space make no number.
        {"12abc", false, false, 0, 0},
        {"+12", false, false, 0, 0},
        {" 12", false, false, 0, 0},
        {"12 ", false, false, 0, 0},
        {"-1", false, false, 0, 0},
        // Past 32 bits it names no group, even though it wraps to 12.
        {"4294967308", false, false, 0, 0},
        // One digit: an existing or reserved group; 9 is neither.
        {"5", true, true, 5, 5},
        {"7", false, true, 7, 7},
        {"9", false, false, 0, 0},
        {"99", false, false, 0, 0},
        {"", false, false, 0, 0},
    };
    CKivServer server("alpha", "demo", "secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(server.IsGroupText(c.text), c.isGroupText);
        // Starts at -1 so that a miss has to write the 0 the table expects, not merely leave the
        // variable alone.
        int32_t id = -1;
        EXPECT_EQ(server.FindGroupId(c.text, &id, false), c.found);
        EXPECT_EQ(id, c.foundId);
        EXPECT_EQ(server.GetGroupIdByName(c.text), c.idByName);
    }
    int32_t id = -1;
    // A null text is a miss like an unknown one, and FindGroupId still sets the id to 0.
    EXPECT_FALSE(server.IsGroupText(nullptr));
    EXPECT_FALSE(server.FindGroupId(nullptr, &id, false));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(server.GetGroupIdByName(nullptr), 0);

    CGNString name;
    EXPECT_TRUE(server.GetGroupName(12, name));
    EXPECT_EQ(name, "Support");
    // A miss returns false but still fills the name with the id in decimal, negative ids included,
    // so a caller always has something to show.
    EXPECT_FALSE(server.GetGroupName(99, name));
    EXPECT_EQ(name, "99");
    EXPECT_FALSE(server.GetGroupName(-4, name));
    EXPECT_EQ(name, "-4");
    EXPECT_TRUE(server.IsGroupId(60999));
    // 4 is a reserved id, but the server has no such group: IsGroupId goes by the records and not
    // by the reserved ranges.
    EXPECT_FALSE(server.IsGroupId(4));
    // Hits and misses alike were answered from a single read.
    EXPECT_EQ(Calls("GetListGroup"), 1u);
}

TEST_F(ServerGroupsTest, WithoutALoginOrAGroupListNothingIsFound)
{
    CKivServer unnamed(nullptr, nullptr, nullptr);
    CKivServer refused("alpha", "demo", "secret");
    // One failure for each of the five lookups in the loop below. A lookup added there needs one
    // more here, or it would reach the real groups.
    for (int i = 0; i < 5; ++i) {
        Embedded().FailNext("GetListGroup", 2, {{2, 8900, "refused", ""}});
    }
    for (CKivServer* server : {&unnamed, &refused}) {
        int32_t id = -1;
        CGNString name;
        EXPECT_FALSE(server->IsGroupText("Support"));
        EXPECT_FALSE(server->IsGroupId(12));
        EXPECT_FALSE(server->FindGroupId("Support", &id, false));
        EXPECT_EQ(id, 0);
        EXPECT_EQ(server->GetGroupIdByName("Support"), 0);
        EXPECT_FALSE(server->GetGroupName(12, name));
        EXPECT_EQ(name, "12");
    }
    EXPECT_EQ(Calls("GetListGroup"), 5u) << "each lookup of the refused server asked again";

    KivGroupInfoList* groups = nullptr;
    CGNStringList* names = nullptr;
    CGNStringList userNames;
    // Without a login these calls fail before anything is asked, so the count stays at five.
    EXPECT_EQ(unnamed.GetGroupInfoList(&groups, false), 0);
    EXPECT_FALSE(unnamed.GetGroupInfo(&names, true, true, false, false, false, false));
    EXPECT_FALSE(unnamed.GetUserGroupNames(userNames));
    EXPECT_EQ(Calls("GetListGroup"), 5u);
}

TEST(GroupIds, ReservedIdsAndGroupsOneAndFive)
{
    // The ids sit at the edges of the ranges: 60000 and 60999 are inside, 59999 and 61000 just
    // outside. Among the small ids 1, 2, 5 and 6 are not reserved, although 0, 3, 4 and 7 are.
    for (uint32_t id : {0u, 3u, 4u, 7u, 60000u, 60500u, 60999u}) {
        EXPECT_TRUE(IsReservedGroupId(id)) << id;
    }
    for (uint32_t id : {1u, 2u, 5u, 6u, 8u, 59999u, 61000u}) {
        EXPECT_FALSE(IsReservedGroupId(id)) << id;
    }
    // Groups 1 and 5 are not reserved and have a filter flag of their own, so they need this
    // separate check.
    EXPECT_TRUE(IsGroupOneOrFive(1));
    EXPECT_TRUE(IsGroupOneOrFive(5));
    EXPECT_FALSE(IsGroupOneOrFive(0));
    EXPECT_FALSE(IsGroupOneOrFive(2));
}

}  // namespace kivserver_groups_test
