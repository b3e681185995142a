/*
 * Tests the cache of groups and roles that belongs to one login: which groups a filter keeps, how
 * names are built from them, and what is dropped when. FillGroups puts records straight into the
 * cache, and the tests set the validity flags by hand, since records and flags are separate state.
 * CheckLogin ties the content to a server and user and empties the cache when they change, whereas
 * DropGroupRecords clears only part of it.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivaccesscache.h"
#include "platform/kivapi/kivalloc.h"

namespace kivaccesscache_test {

CKivControlStruct Login(const char* server, const char* user)
{
    // The structure starts zeroed and each copy stops one byte short of its field, so even a name
    // that is too long stays terminated.
    CKivControlStruct control{};
    std::strncpy(control.server, server, sizeof control.server - 1);
    std::strncpy(control.user, user, sizeof control.user - 1);
    return control;
}

struct GroupDef
{
    uint32_t id;
    uint32_t category;
    std::vector<const char*> names;
};

// Group records in the client API's own allocation, as the group list call hands them out.
void FillGroups(KivGroupInfoList& list, const std::vector<GroupDef>& defs)
{
    // The list must be empty on entry, because its count and pointer are overwritten without
    // releasing earlier records.
    list.numItems = static_cast<uint32_t>(defs.size());
    list.groupList = static_cast<KivGroupInfoStruct*>(KivRuntimeAllocArray(defs.size(), sizeof(KivGroupInfoStruct)));
    ASSERT_NE(list.groupList, nullptr);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        KivGroupInfoStruct& group = list.groupList[i];
        group.groupId = defs[i].id;
        group.groupCategory = defs[i].category;
        group.groupName.numItems = static_cast<uint32_t>(defs[i].names.size());
        group.groupName.nameList =
            static_cast<KivNameType*>(KivRuntimeAllocArray(defs[i].names.size(), sizeof(KivNameType)));
        for (std::size_t n = 0; n < defs[i].names.size(); ++n) {
            std::strncpy(group.groupName.nameList[n], defs[i].names[n], sizeof(KivNameType) - 1);
        }
    }
}

TEST(AccessCacheTest, ReservedGroupIdsAndTheFilter)
{
    for (const uint32_t id : {0u, 3u, 4u, 7u, 60000u, 60999u}) {
        EXPECT_TRUE(IsReservedGroupId(id)) << id;
    }
    // 59999 and 61000 lie just outside the reserved range that 60000 and 60999 close off above.
    for (const uint32_t id : {1u, 2u, 5u, 8u, 59999u, 61000u}) {
        EXPECT_FALSE(IsReservedGroupId(id)) << id;
    }
    struct Case
    {
        CKivGroupFilter filter;
        uint32_t id;
        uint32_t category;
        bool kept;
    };
    // The flags are given by position. By default 10 is kept and 3 and 1 are dropped; the first
    // flag admits 3, the second 5, and the third 0 but not 4. The fourth drops category 2, unless
    // the fifth is set as well.
    const Case cases[] = {
        {{}, 10, 0, true},
        {{}, 3, 0, false},
        {{true}, 3, 0, true},
        {{}, 1, 0, false},
        {{false, true}, 5, 0, true},
        {{false, false, true}, 0, 0, true},
        {{false, false, true}, 4, 0, false},
        {{false, false, false, true}, 10, 2, false},
        {{false, false, false, true, true}, 10, 2, true},
        {{false, false, false, false}, 10, 2, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter.Keeps(c.id, c.category), c.kept) << c.id << " " << c.category;
    }
}

TEST(AccessCacheTest, BuildsNamesOfTheGroupsTheFilterKeepsInTheServersOrder)
{
    CKivAccessCache cache;
    FillGroups(cache.groups, {{10, 0, {"Team", "Team Alias"}}, {3, 0, {"Reserved"}}, {12, 2, {"Computed"}},
                                 {1, 0, {"Admin"}}});
    // The stale entry must vanish, which shows that the build calls the clearing function before
    // it adds names.
    std::vector<std::pair<std::string, int32_t>> built = {{"stale", 0}};
    const auto build = [&](const CKivGroupFilter& filter) {
        cache.BuildGroupNames(filter, [&] { built.clear(); },
            [&](const CGNString& name, int32_t id) { built.emplace_back(name.CStr(), id); });
    };
    build({});
    EXPECT_EQ(built, (std::vector<std::pair<std::string, int32_t>>{{"Team", 10}, {"Team Alias", 10}, {"Computed", 12}}));
    // The first flag brings in Reserved and the second Admin, while the fourth removes Computed
    // for its category 2. Each alias is an entry of its own with its group's id.
    build({true, true, false, true});
    EXPECT_EQ(built, (std::vector<std::pair<std::string, int32_t>>{
                         {"Team", 10}, {"Team Alias", 10}, {"Reserved", 3}, {"Admin", 1}}));
}

TEST(AccessCacheTest, AnotherLoginDropsEveryGroupAndRoleList)
{
    CKivAccessCache cache;
    const CKivControlStruct alpha = Login("alpha", "demo");
    cache.CheckLogin(alpha);
    FillGroups(cache.groups, {{10, 0, {"Team"}}});
    FillGroups(cache.userGroups, {{10, 0, {"Team"}}});
    cache.groupsValid = cache.userGroupsValid = cache.groupNamesValid = cache.groupIdsValid = true;
    auto* role = new CKivRoleItem("App");
    ASSERT_TRUE(cache.roles.Add(role));
    EXPECT_TRUE(cache.HasValid());

    // The same login keeps everything.
    cache.CheckLogin(alpha);
    EXPECT_TRUE(cache.groupsValid);
    EXPECT_EQ(cache.roles.GetCount(), 1);

    // Only the user differs; the same server is not enough to keep the content.
    cache.CheckLogin(Login("alpha", "other"));
    EXPECT_FALSE(cache.HasValid());
    EXPECT_EQ(cache.groups.numItems, 0u);
    EXPECT_EQ(cache.userGroups.groupList, nullptr);
    EXPECT_EQ(cache.roles.GetCount(), 0);
}

TEST(AccessCacheTest, DroppingTheRecordsKeepsTheUsersGroups)
{
    CKivAccessCache cache;
    FillGroups(cache.groups, {{10, 0, {"Team"}}});
    FillGroups(cache.userGroups, {{10, 0, {"Team"}}});
    cache.groupsValid = cache.userGroupsValid = cache.groupNamesValid = cache.groupIdsValid = true;
    // Group names and ids lose their validity along with the group records, but the user's own
    // groups are a separate list and stay.
    cache.DropGroupRecords();
    EXPECT_FALSE(cache.groupsValid || cache.groupNamesValid || cache.groupIdsValid);
    EXPECT_EQ(cache.groups.groupList, nullptr);
    EXPECT_TRUE(cache.userGroupsValid);
    EXPECT_EQ(cache.userGroups.numItems, 1u);
}

} // namespace kivaccesscache_test
