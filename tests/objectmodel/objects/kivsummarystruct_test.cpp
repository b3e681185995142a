/*
 * Checks summary records and the lists that hold them: which object owns a time record or a list
 * item after a copy, and how the lists insert, search and sort by name. Name order depends on a
 * global collation function, which the fixture saves and restores around each test. It also checks
 * that no API blocks remain, so an API record that received a time must be freed by the test that
 * filled it. Sorting is judged by its result and by a count of node steps.
 */
#include "objectmodel/objects/kivsummarystruct.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/objects/kivdistlists.h"
#include "objectmodel/server/kivsummarylist.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/mbstring.h"

namespace kivsummarystruct_test {

// The number becomes number1 of the API record, which lets tests tell apart items whose names
// collate equal.
CKivEscalSummaryStruct Escalation(const std::string& name, uint32_t number = 0, bool skip = false)
{
    CKivEscalSummaryStruct item;
    item.SetName(name.c_str());
    item.SetNumbers(number, 0, 0, 0);
    item.SetSkipFlag(skip);
    return item;
}

// Name and first number of every item, in order.
std::vector<std::string> Items(CKivEscalationSummaryList& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) {
        KivEscalationSummaryStruct record;
        EXPECT_TRUE(list.GetAt(i)->CopyTo(&record));
        items.push_back(std::string(record.name) + ":" + std::to_string(record.number1));
        // Passing false releases what the record points to but not the record itself, which lives
        // on the stack. A time left unfreed would be counted in TearDown.
        ClientApiFreeEscalationSummary(&record, false);
    }
    return items;
}

class SummaryRecordTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mbsetcollation(m_collation);
        // The locals of the test body are already destroyed at this point, so whatever summaries
        // and lists owned has been released before the blocks are counted.
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }

    // Runs when the fixture is constructed, so every test starts from the null setting, and the
    // function returned here is what TearDown puts back.
    MbCollation m_collation = mbsetcollation(nullptr);
};

TEST_F(SummaryRecordTest, TheTimeRecordIsOwnedByEachCopy)
{
    CKivEscalSummaryStruct item = Escalation("Nightly");
    EXPECT_EQ(item.GetTime(), nullptr);
    // A kind of 3 reads back as 2 with its fourth value kept. A kind of 1, set next, replaces that
    // record and keeps 60, while the 2 passed as its second value reads back as 0.
    item.SetTime(KivEscalationTimeStruct{3, {1, 2, 3, 4}});
    ASSERT_NE(item.GetTime(), nullptr);
    EXPECT_EQ(item.GetTime()->kind, 2u);
    EXPECT_EQ(item.GetTime()->values[3], 4u);
    item.SetTime(KivEscalationTimeStruct{1, {60, 2, 3, 4}});
    EXPECT_EQ(item.GetTime()->kind, 1u);
    EXPECT_EQ(item.GetTime()->values[0], 60u);
    EXPECT_EQ(item.GetTime()->values[1], 0u);

    CKivEscalSummaryStruct copy(item);
    CKivEscalSummaryStruct assigned;
    assigned = item;
    // The clone comes back as a base pointer that the caller must delete. The source's time is
    // changed only after all three copies exist, so a shared record would show 5 instead of 60.
    std::unique_ptr<CKivListItemStruct> clone(item.Clone(&item));
    item.SetTime(KivEscalationTimeStruct{2, {5, 6, 7, 8}});
    for (const CKivEscalSummaryStruct* other : {&copy, &assigned, static_cast<CKivEscalSummaryStruct*>(clone.get())}) {
        ASSERT_NE(other->GetTime(), item.GetTime());
        EXPECT_EQ(other->GetTime()->values[0], 60u);
    }

    // The API record gets a time of its own, which outlives the summary.
    KivEscalationSummaryStruct record;
    {
        const CKivEscalSummaryStruct temporary(item);
        ASSERT_TRUE(temporary.CopyTo(&record));
        EXPECT_NE(record.time, temporary.GetTime());
    }
    EXPECT_STREQ(record.name, "Nightly");
    ASSERT_NE(record.time, nullptr);
    EXPECT_EQ(record.time->values[3], 8u);
    ClientApiFreeEscalationSummary(&record, false);
    // Freeing also clears the pointer inside the record, so no dangling time is left there.
    EXPECT_EQ(record.time, nullptr);
    EXPECT_FALSE(item.CopyTo(nullptr));
}

TEST_F(SummaryRecordTest, EscalationListsInsertFindAndSortByName)
{
    mbsetcollation(mbstricmp);
    CKivEscalationSummaryList list;
    for (const auto& [name, exact] : std::vector<std::pair<std::string, bool>>{
             {"c", true}, {"a", true}, {"b", true}, {"B", false}, {"b", false}}) {
        // The number is the count before the insert, so it records the order of arrival: c gets 0
        // and the last b gets 4. With the flag false, B goes in front of b:2, and then b:4 in
        // front of B:3.
        ASSERT_TRUE(list.InsertSorted(Escalation(name, static_cast<uint32_t>(list.GetCount())), exact));
    }
    // Each new name goes before those that equal it.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a:1", "b:4", "B:3", "b:2", "c:0"}));

    list.GetAt(1)->SetSkipFlag(true);
    int index = -5;
    // Item 1, b:4, is skipped, so the search that ignores case stops at B in position 2. The exact
    // search that follows passes over B as well and reaches b:2 in position 3.
    EXPECT_TRUE(list.FindFrom("b", index, 0, false));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(list.FindFrom("b", index, 0, true));
    EXPECT_EQ(index, 3);
    index = -5;
    // The only a stands at index 0, so a search from 1 finds nothing, and 9 lies past the end. A
    // failed search leaves index untouched, which the odd value -5 makes visible.
    EXPECT_FALSE(list.FindFrom("a", index, 1, false));
    EXPECT_FALSE(list.FindFrom("a", index, 9, false));
    EXPECT_EQ(index, -5);
    // Contains looks at skipped items too, byte for byte.
    EXPECT_TRUE(list.Contains("b"));
    EXPECT_FALSE(list.Contains("A"));
    EXPECT_FALSE(list.Contains(nullptr));

    CKivSecondSummaryList second;
    CKivObjectSummaryStruct object;
    for (const char* name : {"y", "x", "X"}) {
        object.SetName(name);
        ASSERT_TRUE(second.InsertSorted(object, true));
    }
    EXPECT_STREQ(second.GetAt(0)->GetName(), "X");
    // X was placed ahead of x, so a search that ignores case meets X first, at index 0.
    EXPECT_TRUE(second.FindFrom("x", index, 0, false));
    EXPECT_EQ(index, 0);
    KivObjectSummaryStruct record;
    ASSERT_TRUE(second.GetAt(2)->CopyTo(&record));
    EXPECT_STREQ(record.name, "y");
}

// The summary lists of forms, filters, active links and menus search, insert and sort by name
// as the escalation list does.
template <class List>
void ExpectNameOrder()
{
    List list;
    CKivObjectSummaryStruct item;
    for (const char* name : {"c", "a", "B"}) {
        // One item is renamed for each Add, so the list has to keep copies; holding the pointer
        // would give three entries with the same name.
        item.SetName(name);
        ASSERT_TRUE(list.Add(&item));
    }
    list.SortByName();
    item.SetName("b");
    // With the flag true, names that collate equal end up in byte order: b lands behind B here,
    // just as X lands ahead of x in the test above.
    ASSERT_TRUE(list.InsertSorted(item, true));
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.push_back(list.GetAt(i)->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "B", "b", "c"}));

    list.GetAt(1)->SetSkipFlag(true);
    int index = -1;
    EXPECT_TRUE(list.FindByName("b", index, 0, false));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(list.FindByName("B", index, 0, false)) << "collated alike, the skipped one passed over";
    EXPECT_EQ(index, 2);
    // The only exact B is the skipped item, so nothing is found, and index keeps the 2 from the
    // search before.
    EXPECT_FALSE(list.FindByName("B", index, 0, true));
    // The list has four items, so a start of 4 is already past the end although c is in the list.
    EXPECT_FALSE(list.FindByName("c", index, 4, false));
    EXPECT_EQ(index, 2);
}

TEST_F(SummaryRecordTest, EveryCoreSummaryListKeepsNameOrder)
{
    mbsetcollation(mbstricmp);
    ExpectNameOrder<CKivSchemaSummaryList>();
    ExpectNameOrder<CKivFilterSummaryList>();
    ExpectNameOrder<CKivActLinkSummaryList>();
    ExpectNameOrder<CKivMenuSummaryList>();
    ExpectNameOrder<CKivSecondSummaryList>();
}

// Sorting visits each node a bounded number of times: n items sort in O(n log n) node steps,
// with names that collate equal kept in their order.
TEST_F(SummaryRecordTest, SortIsStableAndTakesFewNodeSteps)
{
    mbsetcollation(mbstricmp);
    CKivEscalationSummaryList empty;
    empty.Sort();
    EXPECT_EQ(empty.GetCount(), 0);
    CKivEscalationSummaryList one;
    const CKivEscalSummaryStruct only = Escalation("only");
    EXPECT_TRUE(one.Add(&only));
    one.Sort();
    EXPECT_EQ(Items(one), std::vector<std::string>{"only:0"});

    for (const int n : {2, 100, 2000}) {
        SCOPED_TRACE(n);
        CKivEscalationSummaryList list;
        for (int i = 0; i < n; ++i) {
            // Names from a scrambled order, each pair of cases collating equal.
            const int key = (i * 7919) % n / 2;
            // Adding 100000 keeps every number at six digits, so text order and number order
            // agree.
            std::string name = "n" + std::to_string(100000 + key);
            if (i % 2 == 1) {
                name[0] = 'N';
            }
            const CKivEscalSummaryStruct item = Escalation(name, static_cast<uint32_t>(i));
            ASSERT_TRUE(list.Add(&item));
        }
        // The counter is shared and keeps running, so only the difference across the call belongs
        // to this sort.
        const uint64_t before = CKivCoreList::GetStepCount();
        list.Sort();
        const uint64_t steps = CKivCoreList::GetStepCount() - before;
        // For n = 2000 the logarithm rounds up to 11, which allows 44000 steps; a sort with
        // quadratic cost would need millions.
        EXPECT_LE(steps, static_cast<uint64_t>(2 * n * std::ceil(std::log2(n))));
        for (int i = 1; i < n; ++i) {
            const CKivEscalSummaryStruct& previous = *list.GetAt(i - 1);
            const CKivEscalSummaryStruct& current = *list.GetAt(i);
            const int order = mbstricmp(previous.GetName(), current.GetName());
            ASSERT_LE(order, 0) << i;
            // number1 is the position at which the item was added, so among equal names it has to
            // rise.
            if (order == 0) {
                KivEscalationSummaryStruct a;
                KivEscalationSummaryStruct b;
                ASSERT_TRUE(previous.CopyTo(&a));
                ASSERT_TRUE(current.CopyTo(&b));
                ASSERT_LT(a.number1, b.number1) << "equal names keep their order at " << i;
            }
        }
    }
}

TEST_F(SummaryRecordTest, DistributedListsOwnCopies)
{
    CKivDistMapList maps;
    CKivDistMap map(nullptr, "Mappings");
    map.SetName("First");
    ASSERT_TRUE(maps.AddItem(map));
    map.SetName("Second");
    ASSERT_TRUE(maps.AddItem(map));
    map.SetName("Changed");
    EXPECT_STREQ(maps.GetAt(0)->GetName(), "First");
    // Index 5 is out of range and must change nothing; only the next call removes First.
    maps.DeleteAt(5);
    maps.DeleteAt(0);
    ASSERT_EQ(maps.GetCount(), 1);
    EXPECT_STREQ(maps.GetAt(0)->GetName(), "Second");
    EXPECT_EQ(maps.GetAt(1), nullptr);
    maps.FreeAll();
    EXPECT_EQ(maps.GetCount(), 0);

    CKivVtrPoolList pools;
    CKivVtrPool pool(nullptr);
    pool.SetName("Pool");
    pool.SetField277Flag(true);
    ASSERT_TRUE(pools.AddItem(pool));
    EXPECT_TRUE(pools.GetAt(0)->GetField277Flag());
    // The destructor deletes what is left; the sanitizer build would see a leak.
}

}  // namespace kivsummarystruct_test
