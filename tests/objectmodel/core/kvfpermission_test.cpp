/*
 * Tests the permission list and the list of internal ids, which can each be built from the other,
 * and the permission list's exchange with the API's structs. A permission pairs a group id with a
 * number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfpermission.h"

namespace kvfpermission_test {

TEST(KivPermissionTest, PermissionsFromPairsAndFromGroupIds)
{
    CKivInternalIdList ids;
    for (uint32_t id : {3u, 7u}) {
        EXPECT_TRUE(ids.Add(CKivInternalId(&id)));
    }
    CKivPermissionList permissions;
    EXPECT_TRUE(permissions.SetFromGroupIds(ids));
    KivPermissionList api;
    ASSERT_TRUE(permissions.ToApi(&api));
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < api.numItems; ++i) {
        pairs.emplace_back(api.permissionList[i].groupId, api.permissionList[i].permission);
    }
    // Ids carry no permission of their own, so each group built from one gets permission 1.
    EXPECT_EQ(pairs, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 1}, {7, 1}}));

    KivPermissionStruct raw[] = {{9, 2}};
    CKivPermissionList fromApi;
    EXPECT_TRUE(fromApi.SetFromApi(KivPermissionList{1, raw}));
    CKivPermissionList copy(fromApi);
    // Assignment replaces the single copied entry with two, while fromApi keeps its own.
    copy = permissions;
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetAt(1)->GetGroupId(), 7u);
    EXPECT_EQ(fromApi.GetAt(0)->GetPermission(), 2u);

    // The ids 3 and 7 from above are replaced, not added to: only group 9 remains.
    EXPECT_TRUE(ids.SetFromPermissionList(fromApi));
    ASSERT_EQ(ids.GetCount(), 1);
    EXPECT_EQ(ids.GetAt(0)->GetId(), 9u);
}

} // namespace kvfpermission_test
