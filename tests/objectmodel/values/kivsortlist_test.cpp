/*
 * Checks how a sort list takes orders from API records, gives them back, and copies itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectmodel/values/kivsortlist.h"
#include "platform/kivapi/kivalloc.h"

namespace kivsortlist_test {

TEST(KivSortListTest, ApiOrdersOtherThanAscendingBecomeDescending)
{
    // Order 1 stays as it is and the others become 2: the incoming 0, 3, 2, 1 are stored as 2, 2,
    // 2, 1.
    KivSortStruct records[] = {{1, 0}, {2, 3}, {3, 2}, {4, 1}};
    CKivSortList list;
    // Field 99 must vanish, as FromApiList replaces the contents: 4 items, not 5.
    const CKivSortStruct stale(99, 1);
    EXPECT_TRUE(list.Add(&stale));
    EXPECT_TRUE(list.FromApiList(KivSortList{4, records}));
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

    // The same api record is used again, so its count must go from 4 to 0.
    CKivSortList empty;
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
    EXPECT_TRUE(list.Add(&first));
    CKivSortList copy(list);
    list.Free(true);
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetAt(0)->GetOrder(), 2u);
    list = copy;
    // The reference makes this a self-assignment; an assignment that emptied its target first
    // would lose the item.
    const CKivSortList& self = list;
    list = self;
    EXPECT_TRUE(list == copy);
}

}  // namespace kivsortlist_test
