// Collections: list positions through inserts and removals, self-appends, copies that own their
// elements, typed pointer lists and growing arrays.
#include "platform/mfc/afxcoll.h"

#include <gtest/gtest.h>

#include <string>

namespace afxcoll_test {

// GetNext hands back the element and moves the position on, to null after the last, which ends the
// loop. Each element is followed by a comma, so an empty element would still show.
std::string Join(const CStringList& list) {
    std::string text;
    for (POSITION at = list.GetHeadPosition(); at;) text += std::string(list.GetNext(at)) + ",";
    return text;
}

// Walks the links the other way, which finds a back link left wrong by an insert or removal that
// Join would not notice.
std::string JoinBackwards(const CStringList& list) {
    std::string text;
    for (POSITION at = list.GetTailPosition(); at;) text += std::string(list.GetPrev(at)) + ",";
    return text;
}

TEST(CList, PositionsSurviveInsertsAndRemovals) {
    CStringList list;
    POSITION b = list.AddTail("b");
    list.AddHead("a");
    POSITION d = list.AddTail("d");
    list.InsertAfter(b, "c");
    // With no position to insert before, the element becomes the new head.
    list.InsertBefore(nullptr, "0");
    EXPECT_EQ(Join(list), "0,a,b,c,d,");
    // Both positions were taken before the later inserts and must still name their own elements.
    list.RemoveAt(b);
    list.RemoveAt(d);
    EXPECT_EQ(Join(list), "0,a,c,");
    EXPECT_EQ(JoinBackwards(list), "c,a,0,");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.RemoveHead(), CString("0"));
    EXPECT_EQ(list.RemoveTail(), CString("c"));
    EXPECT_EQ(list.GetHead(), CString("a"));
    EXPECT_EQ(list.GetTail(), CString("a"));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CList, FindAndFindIndex) {
    CStringList list;
    list.AddTail("x");
    POSITION second = list.AddTail("y");
    POSITION third = list.AddTail("x");
    EXPECT_EQ(list.Find("y"), second);
    // The search starts after the given position, so the head, itself an "x", is passed over and
    // the third element is found.
    EXPECT_EQ(list.Find("x", list.GetHeadPosition()), third);
    EXPECT_EQ(list.Find("x", third), nullptr);
    EXPECT_EQ(list.FindIndex(1), second);
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
}

TEST(CList, AddsItselfAndCopiesOwnTheirElements) {
    CStringList list;
    list.AddTail("a");
    list.AddTail("b");
    // Appending a list to itself must stop at the elements it had at the start, or it would never
    // end. Two elements become four here and eight with AddHead.
    list.AddTail(&list);
    list.AddHead(&list);
    EXPECT_EQ(Join(list), "a,b,a,b,a,b,a,b,");

    CStringList copy(list);
    copy.SetAt(copy.GetHeadPosition(), "z");
    // Assigning a list to itself must not clear it before copying.
    copy = copy;
    EXPECT_EQ(Join(copy), "z,b,a,b,a,b,a,b,");
    EXPECT_EQ(list.GetHead(), CString("a"));
    list = copy;
    copy.RemoveAll();
    EXPECT_EQ(list.GetCount(), 8);
}

TEST(CTypedPtrList, HandsBackTypedPointersAndOwnsNothing) {
    int one = 1, two = 2;
    CTypedPtrList<CPtrList, int*> list;
    list.AddTail(&one);
    POSITION at = list.AddTail(&two);
    EXPECT_EQ(list.GetAt(at), &two);
    EXPECT_EQ(list.Find(&one), list.GetHeadPosition());
    int sum = 0;
    for (POSITION p = list.GetHeadPosition(); p;) sum += *list.GetNext(p);
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(list.RemoveHead(), &one);
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CPtrList)));
}

TEST(CArray, GrowsInsertsAndRemoves) {
    CStringArray array;
    array.Add("a");
    array.Add(CString("c"));
    array.InsertAt(1, "b");
    // Setting index 4 in an array of three grows it to five and leaves an empty string at index 3.
    array.SetAtGrow(4, "e");
    ASSERT_EQ(array.GetSize(), 5);
    EXPECT_EQ(array[3], CString());
    EXPECT_EQ(array.GetUpperBound(), 4);
    array.RemoveAt(3, 2);
    CStringArray copy;
    copy.Copy(array);
    // Changes the copy only, so the original still joins to "abc" below.
    copy[0] = "z";
    std::string joined;
    for (const CString& item : array) joined += item.str();
    EXPECT_EQ(joined, "abc");

    CUIntArray numbers;
    // Elements made by growing start at zero.
    numbers.SetSize(3);
    numbers[2] = 9;
    EXPECT_EQ(numbers.GetAt(0), 0u);
    EXPECT_EQ(numbers.GetAt(2), 9u);
}

}  // namespace afxcoll_test
