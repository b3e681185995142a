/*
 * Exercises a linked list that owns polymorphic items, using small test wrappers whose cloning or
 * copying can be made to fail. Items go in as clones or by adoption, sit on chained nodes, and
 * come out one by one through a remembered cursor or together as a flat array of API records.
 * Those records borrow text from the wrappers, so the array depends on the items staying alive.
 * Nearly every read or change moves or clears the cursor, so the order of checks inside a test
 * matters. Step counts and assertion reports are global, and the tests measure differences or
 * compare the reports filed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/core/kvfclist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"

namespace kvfclist_test {

// The client API form of the test wrapper: an id and a borrowed text.
struct TestRecord
{
    uint32_t id;
    const char* text;
};

// A count followed by a pointer to the records, the shape that GetApiList fills through an untyped
// pointer.
struct TestRecordList
{
    uint32_t numItems;
    TestRecord* items;
};

// A wrapper with contents; it can be told to fail its clone or its copy.
class CTestItem : public CKivListItemStruct
{
public:
    // A null text is stored as an empty string with m_hasText false, so "no text" and "empty text"
    // stay distinct for GetText.
    explicit CTestItem(uint32_t id = 0, const char* text = nullptr)
        : CKivListItemStruct(sizeof(TestRecord))
        , m_id(id)
        , m_hasText(text != nullptr)
        , m_text(text != nullptr ? text : "")
    {
    }

    CKivListItemStruct* Clone(const CKivListItemStruct* source) const override
    {
        // The cast is unchecked, so a non-null source must be a CTestItem. The failure flag is
        // read from the source, not from the object that does the cloning.
        const auto* item = static_cast<const CTestItem*>(source);
        if (item != nullptr && item->m_failClone) {
            return nullptr;
        }
        // Without a source the result is a default item with id 0 and no text.
        return item != nullptr ? new CTestItem(*item) : new CTestItem();
    }

    bool CopyTo(void* target) const override
    {
        // Refusing comes before any write, so a failed copy leaves the target as it was.
        if (target == nullptr || m_failCopy) {
            return false;
        }
        // The target must offer at least m_size bytes, here sizeof(TestRecord). Zeroing first also
        // gives any padding a fixed value.
        std::memset(target, 0, m_size);
        auto* record = static_cast<TestRecord*>(target);
        record->id = m_id;
        // The record only borrows the text: it stays valid while this wrapper lives and its string
        // is unchanged.
        record->text = m_text.CStr();
        return true;
    }

    void GetText(CGNString& out) const override
    {
        // An item without text leaves out untouched instead of emptying it, so a caller that
        // reuses one string for several items has to clear it in between.
        if (m_hasText) {
            out = m_text;
        }
    }

    uint32_t m_id;
    bool m_hasText;
    CGNString m_text;
    bool m_failClone = false;
    bool m_failCopy = false;

protected:
    // Compares id and text but not m_hasText, so a null text equals an empty one. The cast is
    // unchecked; the caller must already know that other is a CTestItem.
    bool IsEqualContent(const CKivListItemStruct& other) const override
    {
        const auto& item = static_cast<const CTestItem&>(other);
        return item.m_id == m_id && item.m_text == m_text;
    }
};

// A wrapper without contents of its own, and one of another size.
class CBareItem : public CKivListItemStruct
{
public:
    explicit CBareItem(unsigned size = 4)
        : CKivListItemStruct(size)
    {
    }
    CKivListItemStruct* Clone(const CKivListItemStruct* source) const override
    {
        // The clone takes over the source's size, so a 64-byte item is still 64 bytes wide once it
        // is in a list.
        return new CBareItem(source != nullptr ? source->GetSize() : 4);
    }
    bool CopyTo(void* target) const override
    {
        if (target == nullptr) {
            return false;
        }
        std::memset(target, 0, m_size);
        return true;
    }
};

// Reaches the list's inner state for checks of the chain and the flat array.
class CTestList : public CKivCoreList
{
public:
    using CKivCoreList::CKivCoreList;
    CKivListItem* Head() const { return m_head; }
    CKivListItem* Tail() const { return m_tail; }
    CKivListItem* CursorNode() const { return m_cursorNode; }
    // Shows the array as it stands without building it, which lets a test tell a kept array from a
    // new one.
    unsigned char* ApiArray() const { return m_apiArray; }
};

// Each id also becomes the item's text, so 12 gets "12". Adding leaves the cursor on the last
// item: a list made from {1, 2, 3} starts with cursor 2, which later tests rely on.
CTestList MakeList(std::vector<uint32_t> ids)
{
    CTestList list;
    for (uint32_t id : ids) {
        CTestItem item(id, std::to_string(id).c_str());
        EXPECT_TRUE(list.Add(&item));
    }
    return list;
}

// The ids in chain order; also checks count, tail and the tail's end of the chain.
std::vector<uint32_t> Ids(const CTestList& list)
{
    std::vector<uint32_t> ids;
    // Stays null for an empty chain, so the tail check below also demands a null tail there.
    const CKivListItem* last = nullptr;
    for (const CKivListItem* node = list.Head(); node != nullptr; node = node->GetNext()) {
        // Needs a CTestItem on every node; a node whose item was released or set to null would be
        // dereferenced here. Walking the nodes directly leaves the cursor alone.
        ids.push_back(static_cast<const CTestItem*>(node->GetItem())->m_id);
        last = node;
    }
    EXPECT_EQ(static_cast<int>(ids.size()), list.GetCount());
    EXPECT_EQ(list.Tail(), last);
    return ids;
}

// Through the base, whose assignment reports failure with a null result.
CKivCoreList* Assign(CKivCoreList& target, const CKivCoreList& source)
{
    // A derived list's implicit assignment would return a reference to the list, and the null
    // result would be lost.
    return target = source;
}

// Moves the cursor as GetItem does, and needs an index in range because the result is dereferenced
// unchecked.
uint32_t IdAt(CKivCoreList& list, int index)
{
    return static_cast<CTestItem*>(list.GetItem(index))->m_id;
}

class CKivCoreListTest : public ::testing::Test
{
protected:
    // Gives the source names of the collected reports in their stored order. Tests that compare
    // the whole vector also check how many reports there were.
    static std::vector<std::string> ReportSources()
    {
        std::vector<std::string> sources;
        for (const CGNAssertReport& report : CGNAssert::Instance()->GetReports()) {
            sources.push_back(report.m_sourceName);
        }
        return sources;
    }
};

TEST_F(CKivCoreListTest, SequentialReadsStepOncePerItemAndLeaveTheCursorOnTheLast)
{
    const int n = 1000;
    CTestList list;
    for (int i = 0; i < n; ++i) {
        CTestItem item(static_cast<uint32_t>(i));
        EXPECT_TRUE(list.Add(&item));
    }
    // Adding left the cursor on the last item; clearing it makes the measured reads start without
    // a position.
    list.SetCursor(-1);

    // The counter is static and shared by all lists, so only the difference between two readings
    // means anything.
    const uint64_t before = CKivCoreList::GetStepCount();
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(IdAt(list, i), static_cast<uint32_t>(i));
    }
    // Index 0 comes from the head and the last index from the tail.
    EXPECT_EQ(CKivCoreList::GetStepCount() - before, static_cast<uint64_t>(n - 2));
    EXPECT_EQ(list.GetCursorIndex(), n - 1);
    EXPECT_EQ(list.GetCursorItem(), list.Tail()->GetItem());

    // Rereading the cursor costs nothing; reading behind it walks again from the head.
    const uint64_t reread = CKivCoreList::GetStepCount();
    list.GetItem(n - 1);
    list.GetItem(10);
    EXPECT_EQ(CKivCoreList::GetStepCount() - reread, 10u);
}

TEST_F(CKivCoreListTest, OutOfRangeReadsGiveNullAndKeepTheCursor)
{
    CTestList list = MakeList({1, 2, 3});
    list.GetItem(1);
    for (int index : {-1, 3, 100}) {
        EXPECT_EQ(list.GetItem(index), nullptr);
        EXPECT_EQ(list.GetAt(index), nullptr);
        EXPECT_EQ(list.NodeAt(index), nullptr);
    }
    EXPECT_EQ(list.GetCursorIndex(), 1);
    EXPECT_EQ(static_cast<CTestItem*>(list.GetCursorItem())->m_id, 2u);

    // Unlike a failed read, setting the cursor out of range clears it.
    list.SetCursor(7);
    EXPECT_EQ(list.GetCursorIndex(), -1);
    EXPECT_EQ(list.GetCursorItem(), nullptr);
}

TEST_F(CKivCoreListTest, InsertPlacesTheCloneAndMovesTheCursorToIt)
{
    struct Case
    {
        std::vector<uint32_t> start;
        // An index of -1 appends, and so does an index equal to the count; anything else outside 0
        // to the count is refused.
        int index;
        bool inserted;
        std::vector<uint32_t> result;
        // After a refusal this is where MakeList left the cursor: 2 for three items, -1 for none.
        int cursor;
    };
    const Case cases[] = {
        {{}, -1, true, {9}, 0},
        {{}, 0, true, {9}, 0},
        {{}, 1, false, {}, -1},
        {{1, 2, 3}, 0, true, {9, 1, 2, 3}, 0},
        {{1, 2, 3}, 1, true, {1, 9, 2, 3}, 1},
        {{1, 2, 3}, 3, true, {1, 2, 3, 9}, 3},
        {{1, 2, 3}, -1, true, {1, 2, 3, 9}, 3},
        {{1, 2, 3}, 4, false, {1, 2, 3}, 2},
        {{1, 2, 3}, -2, false, {1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start size " << c.start.size() << ", index " << c.index);
        CTestList list = MakeList(c.start);
        const CTestItem item(9);
        EXPECT_EQ(list.Insert(c.index, &item), c.inserted);
        EXPECT_EQ(Ids(list), c.result);
        EXPECT_EQ(list.GetCursorIndex(), c.cursor);
        if (c.inserted) {
            // The cursor must stand on the stored clone, not on the caller's local item.
            EXPECT_NE(list.GetCursorItem(), &item);
            EXPECT_EQ(static_cast<CTestItem*>(list.GetCursorItem())->m_id, 9u);
        }
        // The chain stays sound: appending lands after the last item.
        const CTestItem last(7);
        EXPECT_TRUE(list.Add(&last));
        EXPECT_EQ(Ids(list).back(), 7u);
    }
}

TEST_F(CKivCoreListTest, DeleteUnlinksTheNodeAndClearsTheCursor)
{
    struct Case
    {
        std::vector<uint32_t> start;
        int index;
        bool deleted;
        std::vector<uint32_t> result;
    };
    const Case cases[] = {
        {{1}, 0, true, {}},
        {{1, 2, 3}, 0, true, {2, 3}},
        {{1, 2, 3}, 1, true, {1, 3}},
        {{1, 2, 3}, 2, true, {1, 2}},
        {{1, 2, 3}, 3, false, {1, 2, 3}},
        {{1, 2, 3}, -1, false, {1, 2, 3}},
        {{}, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start size " << c.start.size() << ", index " << c.index);
        CTestList list = MakeList(c.start);
        const int cursorBefore = list.GetCursorIndex();
        EXPECT_EQ(list.Delete(c.index), c.deleted);
        EXPECT_EQ(Ids(list), c.result);
        // A successful delete clears the cursor wherever it stood, while a refused one keeps it.
        EXPECT_EQ(list.GetCursorIndex(), c.deleted ? -1 : cursorBefore);
        if (c.result.empty()) {
            EXPECT_EQ(list.Head(), nullptr);
        }
        // After the last item has been deleted, appending works only if the tail was moved back to
        // the new last node, or cleared for an empty list.
        const CTestItem last(7);
        EXPECT_TRUE(list.Add(&last));
        EXPECT_EQ(Ids(list).back(), 7u);
    }
}

TEST_F(CKivCoreListTest, UnlinkHandsOutTheNodeWithItsItem)
{
    CTestList list = MakeList({1, 2, 3});
    CKivListItem* node = nullptr;
    // Index 2 is the last node, so the tail has to fall back to item 2; Ids checks that.
    ASSERT_TRUE(list.Unlink(2, node));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNext(), nullptr);
    EXPECT_EQ(static_cast<CTestItem*>(node->GetItem())->m_id, 3u);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2}));
    // The unlinked node belongs to the caller, who has to delete it.
    delete node;
}

TEST_F(CKivCoreListTest, SwapExchangesItemsInPlace)
{
    CTestList list = MakeList({1, 2, 3});
    CKivListItem* first = list.NodeAt(0);
    // The items change places while the nodes stay put, so the head is the same node afterwards.
    // The cursor ends on the second argument: 2 here, and 1 for Swap(2, 1) below.
    EXPECT_TRUE(list.Swap(0, 2));
    EXPECT_EQ(list.GetCursorIndex(), 2);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(list.Head(), first);

    EXPECT_TRUE(list.Swap(2, 1));
    EXPECT_EQ(list.GetCursorIndex(), 1);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{3, 1, 2}));

    // Swapping an index with itself succeeds and changes nothing.
    EXPECT_TRUE(list.Swap(2, 2));
    EXPECT_FALSE(list.Swap(0, 3));
    EXPECT_FALSE(list.Swap(-1, 0));
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{3, 1, 2}));
}

TEST_F(CKivCoreListTest, AddStoresAClonesAndAdoptTakesTheItemItself)
{
    CTestList list;
    const CTestItem original(1, "one");
    EXPECT_TRUE(list.Add(&original));
    EXPECT_NE(list.GetItem(0), &original);
    EXPECT_TRUE(*list.GetItem(0) == original);

    // Adopt stores this very pointer and the list becomes its owner, so the test must not delete
    // it.
    auto* adopted = new CTestItem(2);
    EXPECT_TRUE(list.Adopt(adopted));
    EXPECT_EQ(list.GetItem(1), adopted);
    EXPECT_EQ(list.GetCursorIndex(), 1);

    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_FALSE(list.Adopt(nullptr));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(CKivCoreListTest, FailedClonesAreReportedAndLeaveTheListUnchanged)
{
    ExpectAssertReports();
    CTestList list = MakeList({1, 2});
    CTestItem broken(5);
    // The flag sits on the item passed in, so both Add and Insert fail when they try to clone it.
    broken.m_failClone = true;

    EXPECT_FALSE(list.Add(&broken));
    EXPECT_FALSE(list.Insert(0, &broken));
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2}));
    // One report per refused call, two in all.
    EXPECT_EQ(ReportSources(), (std::vector<std::string>{"kvfclist", "kvfclist"}));
}

TEST_F(CKivCoreListTest, ApiArrayHoldsShallowCopiesStridedByTheItemSize)
{
    CTestList list = MakeList({4, 5, 6});
    // The list owns the returned array, so the caller must not free it.
    auto* records = static_cast<TestRecord*>(list.BuildApiArray());
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(static_cast<void*>(records), list.ApiArray());
    for (int i = 0; i < 3; ++i) {
        const auto* item = static_cast<CTestItem*>(list.GetItem(i));
        EXPECT_EQ(records[i].id, item->m_id);
        EXPECT_EQ(records[i].text, item->m_text.CStr()); // points into the wrapper
    }

    TestRecordList record{};
    // This builds the array again, so records from the first build must not be used from here on.
    ASSERT_TRUE(list.GetApiList(&record));
    EXPECT_EQ(record.numItems, 3u);
    EXPECT_EQ(record.items, reinterpret_cast<TestRecord*>(list.ApiArray())); // built anew
    EXPECT_EQ(record.items[2].id, 6u);
    EXPECT_FALSE(list.GetApiList(nullptr));
}

TEST_F(CKivCoreListTest, ApiArrayOfAnEmptyListKeepsTheEarlierOne)
{
    CTestList list = MakeList({1, 2});
    unsigned char* earlier = static_cast<unsigned char*>(list.BuildApiArray());
    ASSERT_NE(earlier, nullptr);

    // Free(false) drops the items but keeps the flat array, whose text pointers no longer have
    // wrappers behind them. Only its address is compared from here on.
    list.Free(false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.ApiArray(), earlier);
    EXPECT_EQ(list.BuildApiArray(), nullptr);
    EXPECT_EQ(list.ApiArray(), earlier);

    // Starts with a count of 3 and a non-null pointer to prove that an empty list overwrites both
    // and still reports success.
    KivNameList names{3, reinterpret_cast<KivNameType*>(earlier)};
    EXPECT_TRUE(list.GetApiList(&names));
    EXPECT_EQ(names.numItems, 0u);
    EXPECT_EQ(names.nameList, nullptr);

    list.Free(true);
    EXPECT_EQ(list.ApiArray(), nullptr);
}

TEST_F(CKivCoreListTest, ApiArrayThatCannotBeBuiltIsNotKept)
{
    ExpectAssertReports();
    CTestList list = MakeList({1, 2});
    ASSERT_NE(list.BuildApiArray(), nullptr);
    // The failure is set after one good build, so the next build must drop the earlier array
    // rather than leave outdated records in place.
    static_cast<CTestItem*>(list.GetItem(1))->m_failCopy = true;
    EXPECT_EQ(list.BuildApiArray(), nullptr);
    EXPECT_EQ(list.ApiArray(), nullptr);
    TestRecordList record{};
    EXPECT_FALSE(list.GetApiList(&record));

    // An item of another size would overrun its slot.
    CTestList mixed = MakeList({1});
    const CBareItem wider(64);
    // Add accepts an item of a different size; the mismatch is only refused when the array is
    // built.
    EXPECT_TRUE(mixed.Add(&wider));
    EXPECT_EQ(mixed.BuildApiArray(), nullptr);
    EXPECT_EQ(mixed.ApiArray(), nullptr);
    // The failed builds and the failed GetApiList above leave a single report between them.
    EXPECT_EQ(ReportSources(), (std::vector<std::string>{"kvfclist"}));
}

TEST_F(CKivCoreListTest, CopyHasItsOwnItemsCursorAndArray)
{
    CTestList original = MakeList({1, 2, 3});
    original.BuildApiArray();
    original.GetItem(1);

    CTestList copy(original);
    EXPECT_EQ(Ids(copy), (std::vector<uint32_t>{1, 2, 3}));
    // The cursors are compared before the GetItem(0) calls below, which move both of them.
    EXPECT_EQ(copy.GetCursorIndex(), 1);
    EXPECT_EQ(original.GetCursorIndex(), 1);
    EXPECT_NE(copy.GetItem(0), original.GetItem(0));
    ASSERT_NE(copy.ApiArray(), nullptr);
    EXPECT_NE(copy.ApiArray(), original.ApiArray());
    const auto* mine = reinterpret_cast<TestRecord*>(copy.ApiArray());
    const auto* theirs = reinterpret_cast<TestRecord*>(original.ApiArray());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mine[i].id, theirs[i].id);
        EXPECT_STREQ(mine[i].text, theirs[i].text);
        // Equal texts at different addresses show that the copy's array was filled from its own
        // wrappers. Duplicating the bytes would leave it pointing into the original's items.
        EXPECT_NE(mine[i].text, theirs[i].text);
    }

    CTestList noArray = MakeList({1});
    CTestList copyWithout(noArray);
    EXPECT_EQ(copyWithout.ApiArray(), nullptr);
}

TEST_F(CKivCoreListTest, AssignmentReplacesTheItemsAndIsSelfSafe)
{
    CTestList list = MakeList({1, 2});
    const CTestList other = MakeList({7, 8, 9});
    EXPECT_EQ(Assign(list, other), &list);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{7, 8, 9}));

    // Freeing the old items before noticing that source and target are the same would lose 7, 8
    // and 9.
    EXPECT_EQ(Assign(list, list), &list);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{7, 8, 9}));
}

TEST_F(CKivCoreListTest, CopyingReportsItemsThatCannotBeCopied)
{
    ExpectAssertReports();
    CTestList source = MakeList({1, 2, 3});
    static_cast<CTestItem*>(source.GetItem(1))->m_failClone = true;

    // A failed clone skips the item; assignment then reports failure.
    CTestList copy(source);
    EXPECT_EQ(Ids(copy), (std::vector<uint32_t>{1, 3}));
    CTestList assigned;
    // A null result does not mean the target is unchanged: the items that could be cloned, 1 and
    // 3, are in it.
    EXPECT_EQ(Assign(assigned, source), nullptr);
    EXPECT_EQ(Ids(assigned), (std::vector<uint32_t>{1, 3}));

    // A node without an item ends the copy.
    CTestList hollow = MakeList({4, 5});
    // Setting a node's item to null does not delete the old one, so the test keeps the pointer and
    // deletes it itself.
    CKivListItemStruct* held = hollow.GetItem(0);
    hollow.NodeAt(0)->SetItem(nullptr);
    CTestList target = MakeList({6});
    // The old item 6 is gone, and the copy stops at the first node, so 5 is never reached and the
    // target ends up empty.
    EXPECT_EQ(Assign(target, hollow), nullptr);
    EXPECT_EQ(target.GetCount(), 0);
    delete held;
    EXPECT_GE(CGNAssert::Instance()->GetReportCount(), 3);
    for (const std::string& source : ReportSources()) {
        EXPECT_EQ(source, "kvfclist");
    }
}

TEST_F(CKivCoreListTest, FreeEmptiesTheListAndReleaseItemsHandsThemOver)
{
    CTestList list = MakeList({1, 2, 3});
    std::vector<CKivListItemStruct*> items = {list.GetItem(0), list.GetItem(1), list.GetItem(2)};
    // Only the items leave the list. The nodes remain, so the count is still 3 while each read
    // gives null.
    list.ReleaseItems();
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetCursorItem(), nullptr);
    // The nodes hold no items by now, so this frees the chain alone and the test still has to
    // delete the three items.
    list.Free(true);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.GetCursorIndex(), -1);
    EXPECT_EQ(list.CursorNode(), nullptr);
    for (CKivListItemStruct* item : items) {
        EXPECT_EQ(item->GetSize(), sizeof(TestRecord)); // still alive
        delete item;
    }
}

TEST_F(CKivCoreListTest, AppendAddsClonesInOrderEvenFromItself)
{
    CTestList list = MakeList({1, 2});
    const CTestList other = MakeList({3});
    EXPECT_EQ(&list.Append(other), &list);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2, 3}));
    // Appending a list to itself must stop at the original last item; following the chain as it
    // grows would never end.
    list.Append(list);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2, 3, 1, 2, 3}));
}

TEST_F(CKivCoreListTest, TextJoinsTheItemTextsWithCommas)
{
    // The old content must be replaced even when the list has nothing to write.
    CGNString text("stale");
    CTestList().GetText(text);
    EXPECT_STREQ(text.CStr(), "");

    CTestList silent;
    const CTestItem noText(1);
    EXPECT_TRUE(silent.Add(&noText));
    EXPECT_TRUE(silent.Add(&noText));
    silent.GetText(text);
    // Two items without text still give one separator, so the number of commas is the item count
    // less one.
    EXPECT_STREQ(text.CStr(), ",");

    CTestList mixed;
    const CTestItem a(1, "a");
    const CTestItem b(2, "b");
    EXPECT_TRUE(mixed.Add(&a));
    EXPECT_TRUE(mixed.Add(&noText));
    EXPECT_TRUE(mixed.Add(&b));
    mixed.GetText(text);
    // The gap shows that no text carries over between items; a reused, uncleared string would give
    // "a,a,b".
    EXPECT_STREQ(text.CStr(), "a,,b");
}

TEST_F(CKivCoreListTest, ListsCompareTheirItemsByContent)
{
    struct Case
    {
        std::vector<uint32_t> left;
        std::vector<uint32_t> right;
        bool equal;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{1, 2}, {1, 2}, true},
        {{1, 2}, {1, 3}, false},
        {{1, 2}, {2, 1}, false},
        {{1, 2}, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeList(c.left) == MakeList(c.right), c.equal);
    }

    const CTestItem one(1, "x");
    const CTestItem sameIdOtherText(1, "y");
    EXPECT_FALSE(one == sameIdOtherText);
    // Has the same size as a CTestItem, so equal size alone must not make different kinds of
    // wrapper equal, whichever side is asked.
    const CBareItem bare(sizeof(TestRecord));
    EXPECT_FALSE(one == bare);
    EXPECT_FALSE(bare == one);

    // Wrappers without contents compare by size alone.
    EXPECT_TRUE(CBareItem(4) == CBareItem(4));
    EXPECT_FALSE(CBareItem(4) == CBareItem(8));
}

TEST_F(CKivCoreListTest, NodeCopiesCloneTheItem)
{
    ExpectAssertReports();
    const CTestItem item(3, "three");
    CKivListItem node(&item);
    ASSERT_NE(node.GetItem(), nullptr);
    EXPECT_NE(node.GetItem(), &item);
    EXPECT_EQ(node.GetItemSize(), sizeof(TestRecord));

    CKivListItem copy(node);
    EXPECT_NE(copy.GetItem(), node.GetItem());
    EXPECT_TRUE(*copy.GetItem() == item);

    CKivListItem target(&item);
    const CTestItem other(4);
    CKivListItem source(&other);
    // Node assignment gives back a pointer, null on failure, like the list's own assignment.
    EXPECT_EQ(target = source, &target);
    EXPECT_EQ(static_cast<CTestItem*>(target.GetItem())->m_id, 4u);
    EXPECT_EQ(target = target, &target);
    EXPECT_EQ(static_cast<CTestItem*>(target.GetItem())->m_id, 4u);

    static_cast<CTestItem*>(source.GetItem())->m_failClone = true;
    EXPECT_EQ(target = source, nullptr);
    // In contrast to a list, a node whose assignment fails keeps its old item.
    EXPECT_EQ(static_cast<CTestItem*>(target.GetItem())->m_id, 4u);
    EXPECT_EQ(ReportSources(), (std::vector<std::string>{"kvfclist"}));

    CKivListItem empty;
    TestRecord record{};
    EXPECT_EQ(empty.GetItemSize(), 0u);
    EXPECT_FALSE(empty.CopyTo(&record));
    // The source's item refuses only cloning; the separate copy flag is unset, so filling a record
    // still works.
    EXPECT_TRUE(source.CopyTo(&record));
    EXPECT_EQ(record.id, 4u);
    // Assigning an empty node counts as success and leaves the target empty, so a null item is not
    // mistaken for a failed clone.
    EXPECT_EQ(target = empty, &target);
    EXPECT_EQ(target.GetItem(), nullptr);
}

}  // namespace kvfclist_test
