/*
 * Checks, by the API allocator's count of outstanding blocks, that a CKivRoleList releases the
 * role blocks of the items handed to it, and that a copy keeps its roles after the original is
 * emptied.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "objectmodel/server/kivrolelist.h"
#include "platform/kivapi/kivalloc.h"

namespace kivrolelist_test {

// Roles as the client API hands them out.
CKivRoleItem* Roles(const char* application, int32_t count)
{
    auto* item = new CKivRoleItem(application);
    KivRoleInfoList* roles = item->GetRoleInfo();
    // One block per item however many roles it holds, so the count of blocks follows the number of
    // items.
    roles->roleList = static_cast<KivRoleInfoStruct*>(KivApiAllocArray(static_cast<std::size_t>(count), sizeof(KivRoleInfoStruct)));
    roles->numItems = static_cast<uint32_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        roles->roleList[i].roleId = i + 1;
    }
    return item;
}

TEST(KivRoleListTest, EveryRoleListIsReleasedOnceAndCopiesOwnTheirs)
{
    const std::size_t before = KivApiOutstandingBlocks();
    {
        CKivRoleList list;
        ASSERT_TRUE(list.Add(Roles("App1", 2)));
        ASSERT_TRUE(list.Add(Roles("App2", 3)));
        ASSERT_TRUE(list.InsertAt(0, Roles("App0", 1)));
        EXPECT_EQ(KivApiOutstandingBlocks(), before + 3);

        // The copy does not raise the count: 3 blocks become 2 once an item is removed from the
        // original and 0 after Free, while the copy still has its three items.
        CKivRoleList copy(list);
        ASSERT_TRUE(list.RemoveAt(1));
        EXPECT_FALSE(list.RemoveAt(5));
        EXPECT_EQ(KivApiOutstandingBlocks(), before + 2);
        EXPECT_STREQ(list.GetAt(1)->GetApplication().GetName(), "App2");

        list.Free();
        EXPECT_EQ(KivApiOutstandingBlocks(), before);
        ASSERT_EQ(copy.GetCount(), 3);
        EXPECT_EQ(copy.GetAt(2)->GetRoleInfo()->roleList[2].roleId, 3);

        list = copy;
        EXPECT_EQ(list.GetAt(1)->GetRoleInfo()->numItems, 2u);
    }
    EXPECT_EQ(KivApiOutstandingBlocks(), before);
}

} // namespace kivrolelist_test
