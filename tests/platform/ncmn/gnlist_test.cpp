/*
 * Exercises three kinds of list: CGNList, which holds untyped pointers and leaves what they point
 * to alone, and CGNStringList and CGNStringListList, which hold copies of texts and of whole
 * lists. The pointer list is checked by address, the copying lists by content after their source
 * has changed, so a switch between sharing and copying shows up. COwnerList shows how a derived
 * list takes ownership by overriding Free. Each test builds its own lists and shares no state with
 * the others.
 */
#include <gtest/gtest.h>

#include "platform/ncmn/gnlist.h"

namespace gnlist_test {

TEST(CGNList, AddInsertDeleteAndOutOfRange)
{
    int a = 1, b = 2, c = 3, d = 4;
    CGNList list;
    EXPECT_EQ(list.GetCount(), 0);
    // A list that has never held an item has no array, so callers must expect null here.
    EXPECT_EQ(list.GetItemListPtr(), nullptr);
    EXPECT_TRUE(list.AddItem(&a));
    EXPECT_TRUE(list.AddItem(&c));
    EXPECT_TRUE(list.InsertItem(1, &b));
    EXPECT_TRUE(list.InsertItem(3, &d));   // at the count: appends
    // With four items held, positions 0 to 4 are valid for an insertion, so 5 and -1 are refused
    // and the count stays 4.
    EXPECT_FALSE(list.InsertItem(5, &d));
    EXPECT_FALSE(list.InsertItem(-1, &d));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetItem(0), &a);
    EXPECT_EQ(list.GetItem(1), &b);
    EXPECT_EQ(list.GetItem(2), &c);
    EXPECT_EQ(list.GetItem(3), &d);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(4), nullptr);

    // The later items move down: b, c and d are now at 0 to 2, so index 3 is out of range for the
    // next call.
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(3));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(0), &b);
}

TEST(CGNList, SwapAndTheContiguousArray)
{
    int values[5] = {0, 1, 2, 3, 4};
    CGNList list(2, 2);  // grows past its first block several times
    for (int& v : values)
        list.AddItem(&v);
    EXPECT_TRUE(list.SwapItems(0, 4));
    // Swapping an item with itself succeeds; index 5 equals the count and is refused.
    EXPECT_TRUE(list.SwapItems(2, 2));
    EXPECT_FALSE(list.SwapItems(0, 5));
    void** array = list.GetItemListPtr();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array[0], &values[4]);
    EXPECT_EQ(array[2], &values[2]);
    EXPECT_EQ(array[4], &values[0]);
}

TEST(CGNList, AllocateItemListKeepsTheItems)
{
    int a = 1;
    CGNList list;
    list.AddItem(&a);
    // Asking for more room changes neither the count nor the items.
    EXPECT_TRUE(list.AllocateItemList(100));
    EXPECT_FALSE(list.AllocateItemList(-1));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0), &a);
}

// An owner list deletes its items in its own Free; the base deletes nothing.
struct Tracked {
    // The counter belongs to the test and must outlive the object, as the destructor writes
    // through this pointer.
    explicit Tracked(int* deletions) : m_deletions(deletions) {}
    ~Tracked() { ++*m_deletions; }
    int* m_deletions;
};

class COwnerList : public CGNList {
public:
    // Free must be called here: once the base destructor runs, a virtual call no longer reaches
    // this override and the items would leak.
    ~COwnerList() override { Free(); }
    void Free() override
    {
        // The items are deleted while the base still holds their pointers. The base's Free then
        // sets the count to 0, so a further Free, as from the destructor, deletes nothing twice.
        for (int i = 0; i < GetCount(); ++i)
            delete static_cast<Tracked*>(GetItem(i));
        CGNList::Free();
    }
};

TEST(CGNList, FreeAndDeleteDeleteNothingPointedTo)
{
    int deletions = 0;
    Tracked first(&deletions), second(&deletions);
    {
        CGNList list;
        list.AddItem(&first);
        list.AddItem(&second);
        list.DeleteItem(0);
        list.Free();
        EXPECT_EQ(list.GetCount(), 0);
        // Leaves an item in the list so that its destructor is tested too, not just Free.
        list.AddItem(&first);
    }
    EXPECT_EQ(deletions, 0);

    {
        COwnerList owner;
        owner.AddItem(new Tracked(&deletions));
        owner.AddItem(new Tracked(&deletions));
        CGNList& base = owner;
        base.Free();  // reaches the override
        EXPECT_EQ(deletions, 2);
        // Left for the destructor to delete, which takes the counter from 2 to 3.
        owner.AddItem(new Tracked(&deletions));
    }
    EXPECT_EQ(deletions, 3);
}

TEST(CGNStringList, OwnsCopiesOfItsTexts)
{
    CGNStringList list;
    CGNString text("one");
    EXPECT_TRUE(list.AddItem(text));
    text = "changed";
    EXPECT_TRUE(list.AddItem("three"));
    EXPECT_TRUE(list.InsertItem(1, "two"));
    // Null is stored as an empty text and counts as an item, at index 3.
    EXPECT_TRUE(list.AddItem(nullptr));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_STREQ(list.GetItem(0)->CStr(), "one");
    EXPECT_STREQ(list.GetItem(1)->CStr(), "two");
    EXPECT_STREQ(list.GetItem(3)->CStr(), "");
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.IndexOf("three"), 2);
    EXPECT_EQ(list.IndexOf("Three"), -1);

    EXPECT_FALSE(list.AddUnique("two"));
    EXPECT_TRUE(list.AddUnique("four"));
    // Removes the empty text, so "four" moves from index 4 to 3.
    EXPECT_TRUE(list.DeleteItem(3));
    EXPECT_FALSE(list.DeleteItem(9));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_STREQ(list.GetItem(3)->CStr(), "four");
}

TEST(CGNStringList, CopyAndAssignmentAreDeep)
{
    CGNStringList list;
    list.AddItem("a");
    list.AddItem("b");
    CGNStringList copy(list);
    CGNStringList assigned;
    assigned.AddItem("old");
    assigned = list;
    // Self-assignment must not free the items before copying them.
    list = list;
    *list.GetItem(0) = "changed";
    EXPECT_STREQ(copy.GetItem(0)->CStr(), "a");
    EXPECT_STREQ(assigned.GetItem(0)->CStr(), "a");
    EXPECT_EQ(assigned.GetCount(), 2);
    EXPECT_STREQ(list.GetItem(1)->CStr(), "b");
}

TEST(CGNStringList, ParseFromReplacesTheList)
{
    CGNStringList list;
    list.AddItem("old");
    EXPECT_EQ(list.ParseFrom("c:/a;d:/b", ";"), 2);
    EXPECT_STREQ(list.GetItem(0)->CStr(), "c:/a");
    EXPECT_STREQ(list.GetItem(1)->CStr(), "d:/b");
}

TEST(CGNStringListList, HoldsIndependentCopies)
{
    CGNStringList row;
    row.AddItem("x");
    CGNStringListList rows;
    EXPECT_TRUE(rows.AddItem(row));
    // The first stored copy keeps one text; the second, taken after this, has two.
    row.AddItem("y");
    EXPECT_TRUE(rows.InsertItem(0, row));
    EXPECT_FALSE(rows.InsertItem(5, row));
    ASSERT_EQ(rows.GetCount(), 2);
    EXPECT_EQ(rows.GetItem(0)->GetCount(), 2);
    EXPECT_EQ(rows.GetItem(1)->GetCount(), 1);
    EXPECT_EQ(rows.GetItem(2), nullptr);

    CGNStringListList copy(rows);
    // Reaches the inner list in rows alone, as copying the outer list copies the inner ones too.
    rows.GetItem(1)->AddItem("z");
    EXPECT_EQ(copy.GetItem(1)->GetCount(), 1);
    EXPECT_TRUE(rows.DeleteItem(0));
    EXPECT_EQ(rows.GetCount(), 1);
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 2);
}

}  // namespace gnlist_test
