#include "picker/relateditemstore.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picker/relatedobjects.h"
#include "picker/serverutil.h"
#include "platform/kivapi/kivalloc.h"

namespace relateditemstore_test {

// The store's blocks come from the library's pool: a test leaves none behind.
class RelatedItemStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { m_blocks = KivHeapOutstandingBlocks(); }
    void TearDown() override { KivApiFailAllocation(0); }
    ~RelatedItemStoreTest() override { EXPECT_EQ(KivHeapOutstandingBlocks(), m_blocks) << "blocks left behind"; }

private:
    std::size_t m_blocks = 0;
};

// A name of the length, of letters that tell its position (so that a shifted copy shows).
std::string NameOf(std::size_t length, int seed)
{
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        name.push_back(static_cast<char>('a' + (i + static_cast<std::size_t>(seed)) % 26));
    }
    return name;
}

// Names at and near the limit reach a list whole, as an item holds them, and come out of it
// as full items again: copied and assigned, with zeros after the name, equal to the item they
// came from; a held item, reached through the run-time list's pointers, takes a longer name,
// renamed or assigned to, as any item does.
TEST_F(RelatedItemStoreTest, NamesAtTheLimitComeOutOfAListWhole)
{
    struct CRow
    {
        const char* label;
        std::string name;
        std::string held;
    };
    const std::string two = "\xC3\xA9";
    const std::string three = "\xE2\x82\xAC";
    const CRow rows[] = {
        {"empty", "", ""},
        {"254 bytes", std::string(254, 'x'), std::string(254, 'x')},
        {"255 bytes", std::string(255, 'y'), std::string(254, 'y')},
        {"two-byte character ending at 254", std::string(252, 'a') + two, std::string(252, 'a') + two},
        {"two-byte character across the limit", std::string(253, 'a') + two, std::string(253, 'a')},
        {"three-byte character across the limit", std::string(252, 'b') + three, std::string(252, 'b')},
        {"three-byte character ending at 254", std::string(251, 'b') + three, std::string(251, 'b') + three},
    };
    CRelatedObjects list;
    for (const CRow& row : rows) {
        CRelatedItem item;
        item.Set(row.name.c_str(), CServerUtil::FILTER);
        ASSERT_EQ(list.AddItem(item), 1) << row.label;
        ASSERT_EQ(list.InsertItem(0, item), 1) << row.label;
    }
    ASSERT_EQ(list.GetCount(), 2 * static_cast<int>(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const CRow& row = rows[i];
        SCOPED_TRACE(row.label);
        const CRelatedItem& held = *list.GetItem(static_cast<int>(std::size(rows) + i));
        EXPECT_EQ(std::string(held.GetName()), row.held);
        EXPECT_EQ(held.GetType(), static_cast<ULONG>(CServerUtil::FILTER));
        EXPECT_TRUE(held == *list.GetItem(static_cast<int>(std::size(rows) - 1 - i)));

        const CRelatedItem copy(held);
        CRelatedItem assigned;
        assigned.Set(std::string(254, 'z').c_str(), CServerUtil::MENU);
        assigned = held;
        for (const CRelatedItem* out : {&copy, static_cast<const CRelatedItem*>(&assigned)}) {
            EXPECT_TRUE(*out == held);
            EXPECT_TRUE(held == *out);
            const std::string whole(out->GetName(), CRelatedItem::kNameSize);
            EXPECT_EQ(whole, row.held + std::string(CRelatedItem::kNameSize - row.held.size(), '\0'));
        }
        CGNString dumped;
        held.Dump(dumped);
        EXPECT_EQ(std::string(dumped.CStr()), row.held + "  Type: Filter\n");
    }
    CRelatedItem longest;
    longest.Set(std::string(254, 'w').c_str(), CServerUtil::MENU);
    // The two items of the empty name, in the middle of the list, take the longest names.
    const int first = static_cast<int>(std::size(rows)) - 1;
    void** entries = list.GetItemListPtr();
    *static_cast<CRelatedItem*>(entries[first + 1]) = longest;
    EXPECT_TRUE(*list.GetItem(first + 1) == longest);
    static_cast<CRelatedItem*>(entries[first])->SetName(std::string(254, 'v').c_str());
    EXPECT_EQ(std::string(list.GetItem(first)->GetName()), std::string(254, 'v'));
    // The items beside them are as they were.
    for (std::size_t i = 0; i < 2 * std::size(rows); ++i) {
        if (i != std::size(rows) - 1 && i != std::size(rows)) {
            const std::size_t row = i < std::size(rows) ? std::size(rows) - 1 - i : i - std::size(rows);
            EXPECT_EQ(std::string(list.GetItem(static_cast<int>(i))->GetName()), rows[row].held) << i;
        }
    }
}

// Thousands of items of every length spread over many blocks keep their names and types; the
// bytes of deleted items serve later items, so that deleting and adding in turn
// takes no more blocks; and a list that is freed holds no blocks.
TEST_F(RelatedItemStoreTest, ManyItemsAcrossBlocksAndReusedBytes)
{
    CRelatedItemStore store;
    std::vector<CRelatedItem*> items;
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        names.push_back(NameOf(static_cast<std::size_t>(i % 255), i));
        CRelatedItem* item = store.Make(names.back(), static_cast<ULONG>(i));
        ASSERT_NE(item, nullptr);
        items.push_back(item);
    }
    const std::size_t held = store.GetBlockBytes();
    EXPECT_GT(held, 64u * 1024u);
    for (int round = 0; round < 3; ++round) {
        // Every other item goes and comes back with another name of its length.
        for (std::size_t i = static_cast<std::size_t>(round % 2); i < items.size(); i += 2) {
            store.Release(items[i]);
            names[i] = NameOf(names[i].size(), round + 7);
            items[i] = store.Make(names[i], static_cast<ULONG>(i + 1));
            ASSERT_NE(items[i], nullptr);
        }
    }
    EXPECT_EQ(store.GetBlockBytes(), held);
    for (std::size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(std::string(items[i]->GetName()), names[i]) << i;
    }
    store.Clear();
    EXPECT_EQ(store.GetBlockBytes(), 0u);

    CRelatedObjects list;
    for (int i = 0; i < 3000; ++i) {
        CRelatedItem item;
        item.Set(NameOf(static_cast<std::size_t>(i % 40), i).c_str(), static_cast<ULONG>(i % 14));
        ASSERT_EQ(list.AddItem(item), 1);
    }
    for (int i = 0; i < 3000; ++i) {
        const CRelatedItem* item = list.GetItem(i);
        ASSERT_EQ(std::string(item->GetName()), NameOf(static_cast<std::size_t>(i % 40), i)) << i;
        ASSERT_EQ(item->GetType(), static_cast<ULONG>(i % 14)) << i;
    }
    list.Free();
    EXPECT_EQ(list.GetCount(), 0);
}

// Items lie one after another at an item's own alignment, so that most rooms are not aligned
// for an address: released together, each room links to the next released, and every one of
// them serves a later item, none twice, before the store takes a new block.
TEST_F(RelatedItemStoreTest, ManyReleasedItemsServeLaterItemsEachOnce)
{
    CRelatedItemStore store;
    std::vector<CRelatedItem*> items;
    for (int i = 0; i < 600; ++i) {
        items.push_back(store.Make(NameOf(static_cast<std::size_t>(i % 30 + 1), i), static_cast<ULONG>(i)));
        ASSERT_NE(items.back(), nullptr);
    }
    const std::size_t held = store.GetBlockBytes();
    std::set<CRelatedItem*> released;
    for (std::size_t i = 0; i < items.size(); i += 3) {
        store.Release(items[i]);
        released.insert(items[i]);
    }
    std::set<CRelatedItem*> reused;
    for (std::size_t i = 0; i < released.size(); ++i) {
        CRelatedItem* item = store.Make(NameOf(254, static_cast<int>(i)), static_cast<ULONG>(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(released.count(item), 1u) << i;
        EXPECT_TRUE(reused.insert(item).second) << i;
        EXPECT_EQ(std::string(item->GetName()), NameOf(254, static_cast<int>(i)));
    }
    EXPECT_EQ(store.GetBlockBytes(), held);
    for (std::size_t i = 1; i < items.size(); i += 3) {
        EXPECT_EQ(std::string(items[i]->GetName()), NameOf(i % 30 + 1, static_cast<int>(i))) << i;
        EXPECT_EQ(items[i]->GetType(), static_cast<ULONG>(i)) << i;
    }
    // The next item takes a new room.
    CRelatedItem* fresh = store.Make("fresh", 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(reused.count(fresh), 0u);
}

// Each item counts as one allocation against the failure switch, from a block held or a new
// one; a failed item leaves the store as it was.
TEST_F(RelatedItemStoreTest, EachItemMeetsTheFailureSwitch)
{
    CRelatedItemStore store;
    ASSERT_NE(store.Make("first", 0), nullptr);
    for (std::size_t nth : {1u, 2u}) {
        KivApiFailAllocation(nth);
        CRelatedItem* before = nth == 2 ? store.Make("second", 0) : nullptr;
        EXPECT_EQ(store.Make("refused", 0), nullptr) << nth;
        EXPECT_TRUE(KivApiAllocationFailed());
        KivApiFailAllocation(0);
        if (before != nullptr) {
            EXPECT_STREQ(before->GetName(), "second");
        }
    }
    // A block that cannot be had: the item needs one, its count comes first.
    CRelatedItemStore empty;
    KivApiFailAllocation(2);
    EXPECT_EQ(empty.Make("needs a block", 0), nullptr);
    KivApiFailAllocation(0);
    EXPECT_EQ(empty.GetBlockBytes(), 0u);
    CRelatedItem* made = empty.Make("needs a block", 3);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "needs a block");
    // A name that no item holds whole is refused.
    EXPECT_EQ(store.Make(std::string(255, 'x'), 0), nullptr);
}

} // namespace relateditemstore_test
