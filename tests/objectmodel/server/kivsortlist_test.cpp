/*
 * Exercises objects that wrap client API records: sort lists, a workflow lock and role lists. Data
 * enters in API form or by hand, is read back through the wrappers, and copies are read again
 * after their source was freed, so shared storage would show up. The role test also compares the
 * API allocator's count of outstanding blocks with its starting value, which exposes a leaked role
 * array.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectmodel/server/kivsortlist.h"
#include "platform/kivapi/kivalloc.h"

namespace kivsortlist_test {

TEST(KivSortListTest, ApiOrdersOtherThanAscendingBecomeDescending)
{
    KivSortStruct records[] = {{1, 0}, {2, 3}, {3, 2}, {4, 1}};
    CKivSortList list;
    const CKivSortStruct stale(99, 1);
    list.Add(&stale);
    // Loading replaces the content, so the stale record goes and four remain. Orders 0, 3 and 2
    // all come out as 2; order 1 stays 1.
    list.FromApiList(KivSortList{4, records});
    ASSERT_EQ(list.GetCount(), 4);
    const std::vector<uint32_t> expected = {2, 2, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetAt(i)->GetFieldId(), static_cast<uint32_t>(i + 1));
        EXPECT_EQ(list.GetAt(i)->GetOrder(), expected[static_cast<std::size_t>(i)]);
    }

    KivSortList api{};
    ASSERT_TRUE(list.GetApiList(&api));
    ASSERT_EQ(api.numItems, 4u);
    EXPECT_EQ(api.sortList[3].fieldId, 4u);
    EXPECT_EQ(api.sortList[3].sortOrder, 1u);

    CKivSortList empty;
    // The same record is filled again, so the empty list has to overwrite the earlier count of 4.
    ASSERT_TRUE(empty.GetApiList(&api));
    EXPECT_EQ(api.numItems, 0u);
}

TEST(KivSortListTest, TextAndCopies)
{
    CGNString text;
    CKivSortStruct(1521, 1).GetText(text);
    EXPECT_STREQ(text, "1521d/1d");

    CKivSortList list;
    const CKivSortStruct first(5, 2);
    list.Add(&first);
    CKivSortList copy(list);
    list.Free(true);
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetAt(0)->GetOrder(), 2u);
    list = copy;
    const CKivSortList& self = list;
    list = self;
    EXPECT_TRUE(list == copy);
}

TEST(KivWorkFlowLockTest, KeysAreCutToThirtyBytesWithoutSplittingACharacter)
{
    CKivWorkFlowLock lock;
    EXPECT_EQ(lock.GetType(), 0);
    EXPECT_STREQ(lock.GetKey(), "");

    lock.SetType(2);
    lock.SetKey(std::string(40, 'k').c_str());
    EXPECT_EQ(std::string(lock.GetKey()), std::string(30, 'k'));
    // The accented letter takes bytes 30 and 31. A plain cut at 30 would keep half of it, so the
    // whole letter is dropped.
    lock.SetKey((std::string(29, 'k') + "\xC3\xA9").c_str());
    EXPECT_EQ(std::string(lock.GetKey()), std::string(29, 'k'));

    CKivWorkFlowLock copy(lock);
    EXPECT_EQ(copy.GetType(), 2);
    EXPECT_STREQ(copy.GetKey(), lock.GetKey());
    lock.SetKey(nullptr);
    EXPECT_STREQ(lock.GetKey(), "");
    lock.Clear();
    EXPECT_EQ(lock.GetApi()->lockType, 0);
}

// Roles as the client API hands them out.
CKivRoleItem* Roles(const char* application, int32_t count)
{
    // The caller holds the new item until a list takes it. Its role array comes from the API
    // allocator and counts as one outstanding block.
    auto* item = new CKivRoleItem(application);
    KivRoleInfoList* roles = item->GetRoleInfo();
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

        CKivRoleList copy(list);
        ASSERT_TRUE(list.RemoveAt(1));
        EXPECT_FALSE(list.RemoveAt(5));
        // One block went with App1. The copy's role arrays are not in this count, which is why it
        // can return to the starting value below while the copy still holds three items.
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

}  // namespace kivsortlist_test
