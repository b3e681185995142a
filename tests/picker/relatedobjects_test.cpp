/*
 * Exercises an ordered list of items, each a name with a type, along with the status and error
 * texts that its protected steps send out, without a server connection. CProbe opens those steps,
 * Item builds values to add, and Entries turns a list into pairs that one assertion can compare.
 * Two hooks drive the failure and message paths: a countdown that makes a chosen pool allocation
 * fail, and a callback that records messages in a global. The fixture clears the global, cancels
 * the countdown and compares pool blocks around the test body, so lists must be local to the body.
 */
#include "picker/relatedobjects.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/objects/kivreference.h"
#include "picker/relatedstrings.h"
#include "platform/kivapi/kivalloc.h"

namespace relatedobjects_test {

// The list with the steps that the search uses made reachable.
class CProbe : public CRelatedObjects
{
public:
    using CRelatedObjects::AddFromReferenceList;
    using CRelatedObjects::AddMultipleToList;
    using CRelatedObjects::AddUniqueStructItemToList;
    using CRelatedObjects::ClearStatusMessage;
    using CRelatedObjects::CKivStatusToErrorString;
    using CRelatedObjects::GetapiErrorString;
    using CRelatedObjects::GetItemPos;
    using CRelatedObjects::KivStatusToErrorString;
    using CRelatedObjects::SendStatusMessage;
    using CRelatedObjects::SendStatusMessageForParts;
    using CRelatedObjects::SetErrorMessage;

    // The list keeps the bare pointer, so the string has to outlive the calls that report errors,
    // including those made on copies of the list, which write to the same string.
    void SetErrorTarget(CString* target) { m_errorTarget = target; }
    // Stands in for the text that a failed read would leave, so that GetapiErrorString has
    // something to report without a server.
    void SetApiErrorText(const char* text) { m_apiErrorText = text; }
};

// Callers pass the result as a temporary, so the tests also depend on the list holding its own
// copy of the name and type.
CRelatedItem Item(const char* name, ULONG type)
{
    CRelatedItem item;
    item.Set(name, type);
    return item;
}

using CEntries = std::vector<std::pair<std::string, ULONG>>;

// Copies the names out, so the snapshot stays valid after the list changes. Comparing it checks
// order, duplicates and count at once.
CEntries Entries(const CRelatedObjects& list)
{
    CEntries entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        entries.emplace_back(list.GetItem(i)->GetName(), list.GetItem(i)->GetType());
    }
    return entries;
}

// The callback's signature has no context argument, so messages can reach a test only through a
// global. It must be emptied between tests, since the comparisons cover the whole vector.
std::vector<std::string> g_messages;

// Copies the text and keeps empty messages as well, because an empty one is how ClearStatusMessage
// shows up here.
void CALLBACK RecordStatus(CString& text)
{
    g_messages.emplace_back(text.str());
}

// Every item comes from the library's pool: a test leaves none behind.
class RelatedObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_messages.clear();
        // Taken before the test body, so blocks that existed earlier in the process are not blamed
        // on this test.
        m_blocks = KivHeapOutstandingBlocks();
    }
    // Cancels a failure still waiting to happen. Without this, a test that an ASSERT ended early
    // could make an allocation fail in the next one.
    void TearDown() override { KivApiFailAllocation(0); }
    // Runs once the body has returned and its local lists are destroyed, so a block still counted
    // then was left behind by the test. It uses EXPECT because a fatal assertion cannot return
    // from a destructor.
    ~RelatedObjectsTest() override { EXPECT_EQ(KivHeapOutstandingBlocks(), m_blocks) << "items left undeleted"; }

private:
    std::size_t m_blocks = 0;
};

TEST_F(RelatedObjectsTest, ItemsAreAddedInsertedAndDeletedByIndex)
{
    CRelatedObjects list;
    EXPECT_EQ(list.AddItem(Item("B", 0)), 1);
    EXPECT_EQ(list.InsertItem(0, Item("A", 0)), 1);
    // An index equal to the count is still valid and appends: the list holds A and B here, so
    // index 2 puts C last.
    EXPECT_EQ(list.InsertItem(2, Item("C", 3)), 1);
    // Neither checks for an equal item.
    EXPECT_EQ(list.AddItem(Item("A", 0)), 1);
    // Four items allow insertion at 0 to 4. Index 5 and index -1 are refused with 0 and leave the
    // list as it was.
    EXPECT_EQ(list.InsertItem(5, Item("X", 0)), 0);
    EXPECT_EQ(list.InsertItem(-1, Item("X", 0)), 0);
    EXPECT_EQ(Entries(list), (CEntries{{"A", 0}, {"B", 0}, {"C", 3}, {"A", 0}}));
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);

    // Valid indexes are 0 to 3, so these lie just below, just above and far above the range.
    // Deleting there has to do nothing.
    for (int index : {-1, 4, 100}) {
        list.DeleteItem(index);
    }
    EXPECT_EQ(list.GetCount(), 4);
    list.DeleteItem(1);
    EXPECT_EQ(Entries(list), (CEntries{{"A", 0}, {"C", 3}, {"A", 0}}));
    list.Free();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(RelatedObjectsTest, UniqueAdditionsRefuseEqualItems)
{
    CProbe list;
    // Five additions leave four items, yet each returns 1: the result says that the item is in the
    // list, not that it was added. Names count as equal only with the same case, trailing spaces
    // and type.
    for (const auto& [name, type] : CEntries{{"Orders", 0}, {"orders", 0}, {"Orders", 2}, {"Orders", 0}, {"Orders ", 0}}) {
        EXPECT_EQ(list.AddUniqueStructItemToList(Item(name.c_str(), type)), 1);
    }
    EXPECT_EQ(Entries(list), (CEntries{{"Orders", 0}, {"orders", 0}, {"Orders", 2}, {"Orders ", 0}}));
    EXPECT_EQ(list.GetItemPos(Item("Orders", 2)), 2);
    EXPECT_EQ(list.GetItemPos(Item("Orders", 3)), -1);
}

// The index that finds items without a scan agrees with a scan after every kind of change.
TEST_F(RelatedObjectsTest, LookupsAgreeWithAScanThroughEveryChange)
{
    CProbe list;
    CEntries model;
    // The fixed seed repeats the same run, so the step number in a failure message can be reached
    // again under a debugger.
    std::mt19937 random(20240611);
    // The count must not be 0, since it is the divisor. That is why deletion and swapping are
    // guarded below and insertion asks for count + 1.
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    // Twelve names and three types give 36 possible items, few enough that equal items meet often
    // and first positions keep moving.
    const auto randomItem = [&] { return std::make_pair("N" + std::to_string(pick(12)), static_cast<ULONG>(pick(3))); };
    for (int step = 0; step < 3000; ++step) {
        const auto [name, type] = randomItem();
        const int count = static_cast<int>(model.size());
        // Of the 20 outcomes, three insert, two append, three delete, one swaps, one may clear the
        // list and the remaining ten add uniquely.
        switch (pick(20)) {
        case 0:
        case 1:
        case 2: {
            const int index = pick(count + 1);
            ASSERT_EQ(list.InsertItem(index, Item(name.c_str(), type)), 1);
            model.insert(model.begin() + index, {name, type});
            break;
        }
        case 3:
        case 4:
            ASSERT_EQ(list.AddItem(Item(name.c_str(), type)), 1);
            model.emplace_back(name, type);
            break;
        case 5:
        case 6:
        case 7:
            if (count > 0) {
                // One deletion in three is forced to the last item; the others shift the items
                // behind them to new positions.
                const int index = pick(3) == 0 ? count - 1 : pick(count);
                list.DeleteItem(index);
                model.erase(model.begin() + index);
            }
            break;
        case 8:
            if (count > 1) {
                const int first = pick(count);
                const int second = pick(count);
                // Both picks can be the same index, so swapping an item with itself has to succeed
                // too.
                ASSERT_TRUE(list.SwapItems(first, second));
                std::swap(model[static_cast<size_t>(first)], model[static_cast<size_t>(second)]);
            }
            break;
        case 9:
            if (pick(10) == 0) {
                list.Free();
                model.clear();
            }
            break;
        default: {
            ASSERT_EQ(list.AddUniqueStructItemToList(Item(name.c_str(), type)), 1);
            // The list returns 1 whether or not it added the item, so the model decides by its own
            // scan what the result should be.
            if (std::find(model.begin(), model.end(), std::make_pair(name, type)) == model.end()) {
                model.emplace_back(name, type);
            }
            break;
        }
        }
        ASSERT_EQ(Entries(list), model) << "step " << step;
        const auto [probeName, probeType] = randomItem();
        // A scan from the front gives the first of several equal items, which is the position that
        // GetItemPos must report.
        const auto found = std::find(model.begin(), model.end(), std::make_pair(probeName, probeType));
        ASSERT_EQ(list.GetItemPos(Item(probeName.c_str(), probeType)),
            found == model.end() ? -1 : static_cast<int>(found - model.begin()))
            << "step " << step;
    }
}

// A list of thousands of items, grown by unique additions and cut from its end, finds each
// item at its first position and refuses each equal one.
TEST_F(RelatedObjectsTest, LongListsFindEachItemAtItsFirstPosition)
{
    CProbe list;
    constexpr int kCount = 5000;
    const auto name = [](int i) { return "Object " + std::to_string(i); };
    // The second round starts from the 2500 items that the first one leaves and grows the list
    // again, so lookups are also checked after a large cut.
    for (int round = 0; round < 2; ++round) {
        for (int i = list.GetCount(); i < kCount; ++i) {
            ASSERT_EQ(list.AddUniqueStructItemToList(Item(name(i).c_str(), static_cast<ULONG>(i % 4))), 1);
        }
        ASSERT_EQ(list.GetCount(), kCount);
        for (int i = 0; i < kCount; ++i) {
            ASSERT_EQ(list.AddUniqueStructItemToList(Item(name(i).c_str(), static_cast<ULONG>(i % 4))), 1);
            ASSERT_EQ(list.GetItemPos(Item(name(i).c_str(), static_cast<ULONG>(i % 4))), i);
            // The type i % 4 + 1 differs from the stored i % 4, so a known name with another type
            // must not be found.
            ASSERT_EQ(list.GetItemPos(Item(name(i).c_str(), static_cast<ULONG>(i % 4 + 1))), -1);
        }
        ASSERT_EQ(list.GetCount(), kCount);
        // Equal items at the end, then the end cut away: the first ones stay found.
        EXPECT_TRUE(list.AddItem(Item(name(7).c_str(), 3)));
        EXPECT_TRUE(list.AddItem(Item(name(8).c_str(), 0)));
        // Counts down from the end: 5002 items lose indexes 5001 to 2500, which leaves 0 to 2499
        // and removes both duplicates.
        for (int i = list.GetCount(); i-- > kCount / 2;) {
            list.DeleteItem(i);
        }
        // Item 7 has type 7 % 4 = 3, so it had a duplicate at 5000. Deleting that one must not
        // make the original at 7 unfindable.
        EXPECT_EQ(list.GetItemPos(Item(name(7).c_str(), 3)), 7);
        EXPECT_EQ(list.GetItemPos(Item(name(kCount / 2).c_str(), static_cast<ULONG>(kCount / 2 % 4))), -1);
    }
}

TEST_F(RelatedObjectsTest, NamesAndReferencesAreAddedOnceEachAsTheType)
{
    CProbe list;
    EXPECT_TRUE(list.AddItem(Item("Orders", CServerUtil::FORM)));
    CKivNameList names;
    EXPECT_EQ(list.AddMultipleToList(names, CServerUtil::FILTER), 1);
    EXPECT_EQ(list.GetCount(), 1);
    for (const char* name : {"Check", "Orders", "Check", "Route"}) {
        EXPECT_TRUE(names.Add(CKivNameType(name)));
    }
    EXPECT_EQ(list.AddMultipleToList(names, CServerUtil::FILTER), 1);
    // Orders appears twice because a filter and a form of one name are different items, while the
    // second Check is dropped.
    EXPECT_EQ(Entries(list), (CEntries{{"Orders", 0}, {"Check", 3}, {"Orders", 3}, {"Route", 3}}));

    CKivReferenceList references;
    for (const auto& [type, name] : std::vector<std::pair<uint32_t, const char*>>{
             {kKivRefForm, "Orders"}, {kKivRefActiveLink, "Open"}, {kKivRefForm, "Items"}, {kKivRefForm, "Orders"}}) {
        CKivReferenceItem* reference = references.AppendNew(type, 0);
        ASSERT_NE(reference, nullptr);
        reference->SetObjectName(name);
    }
    // The first type selects references and the second is the type given to the new items. No
    // reference here is a filter, so nothing is added and the call still succeeds.
    EXPECT_EQ(list.AddFromReferenceList(references, kKivRefFilter, CServerUtil::FILTER), 1);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.AddFromReferenceList(references, kKivRefForm, CServerUtil::FORM), 1);
    EXPECT_EQ(Entries(list), (CEntries{{"Orders", 0}, {"Check", 3}, {"Orders", 3}, {"Route", 3}, {"Items", 0}}));
}

TEST_F(RelatedObjectsTest, AnAdditionThatRunsOutOfMemoryEndsWithTheInternalError)
{
    CProbe list;
    CString error("earlier error");
    list.SetErrorTarget(&error);
    EXPECT_TRUE(list.AddItem(Item("Orders", 0)));
    // The argument counts allocations from here: 1 fails the next one, 2 the one after it, and 0
    // cancels.
    KivApiFailAllocation(1);
    EXPECT_EQ(list.AddUniqueStructItemToList(Item("Items", 0)), 0);
    EXPECT_EQ(error.str(), "Internal Find Related error.");
    EXPECT_EQ(list.GetCount(), 1);

    // An item held already needs no allocation.
    KivApiFailAllocation(1);
    EXPECT_EQ(list.AddUniqueStructItemToList(Item("Orders", 0)), 1);
    KivApiFailAllocation(0);

    CKivNameList names;
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_TRUE(names.Add(CKivNameType(name)));
    }
    error = "";
    // The first allocation serves A and the second fails for B, so the addition stops there: A
    // stays in the list and C is not tried.
    KivApiFailAllocation(2);
    EXPECT_EQ(list.AddMultipleToList(names, CServerUtil::FORM), 0);
    EXPECT_EQ(Entries(list), (CEntries{{"Orders", 0}, {"A", 0}}));
    EXPECT_EQ(error.str(), "Internal Find Related error.");
}

TEST_F(RelatedObjectsTest, CopiesOwnItemsOfTheirOwn)
{
    CProbe list;
    CString error;
    list.SetErrorTarget(&error);
    list.SetStatusCallback(RecordStatus);
    list.SetApiErrorText("read failed");
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_TRUE(list.AddItem(Item(name, 0)));
    }
    CProbe copy(list);
    CProbe assigned;
    EXPECT_TRUE(assigned.AddItem(Item("dropped", 4)));
    assigned = list;
    // Self-assignment must not free the items before copying them.
    assigned = assigned;
    list.Free();
    for (CProbe* other : {&copy, &assigned}) {
        EXPECT_EQ(Entries(*other), (CEntries{{"A", 0}, {"B", 0}, {"C", 0}}));
        EXPECT_EQ(other->GetItemPos(Item("C", 0)), 2);
        other->GetapiErrorString();
        EXPECT_EQ(error.str(), "read failed");
        error = "";
        other->ClearStatusMessage();
    }
    // One empty message from each copy shows that the callback was copied along with the items.
    EXPECT_EQ(g_messages, (std::vector<std::string>{"", ""}));

    // A copy that runs out of memory part way holds no items, rather than some of them (a
    // failure that only its index meets leaves it whole: lookups then scan).
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_TRUE(list.AddItem(Item(name, 0)));
    }
    bool emptied = false;
    // Fails the first allocation of the copy, then the second, and so on, until a copy completes
    // without meeting the failure. The limit of 100 ends the loop if that never happens.
    for (std::size_t nth = 1;; ++nth) {
        ASSERT_LT(nth, 100u);
        KivApiFailAllocation(nth);
        CProbe partial(list);
        const bool failed = KivApiAllocationFailed();
        KivApiFailAllocation(0);
        if (!failed) {
            break;
        }
        EXPECT_TRUE(partial.GetCount() == 0 || partial.GetCount() == 3) << nth << ": " << partial.GetCount();
        EXPECT_EQ(partial.GetItemPos(Item("C", 0)), partial.GetCount() == 0 ? -1 : 2);
        emptied = emptied || partial.GetCount() == 0;
    }
    // Makes sure that at least one round hit the copying of the items; otherwise the loop could
    // pass on index failures alone.
    EXPECT_TRUE(emptied);
}

TEST_F(RelatedObjectsTest, ProgressGoesToTheStatusCallback)
{
    CProbe list;
    // Without a callback nothing is sent.
    list.SendStatusMessage(IDS_RELATED_FORM, "Orders");
    list.SendStatusMessageForParts(IDS_PART_FILTERS, "Orders");
    list.ClearStatusMessage();

    list.SetStatusCallback(RecordStatus);
    list.SendStatusMessage(IDS_GETTING_RELATED, nullptr);
    list.SendStatusMessage(IDS_RELATED_FORM, "Orders");
    // The percent signs must arrive unchanged, so a name may not be used as a format string.
    list.SendStatusMessage(IDS_RELATED_WEB_SERVICE, "Rates %s %d %n");
    list.SendStatusMessageForParts(IDS_PART_FILTERS, "Orders");
    list.SendStatusMessageForParts(IDS_PART_WEB_SERVICES, "Items");
    list.ClearStatusMessage();
    EXPECT_EQ(g_messages, (std::vector<std::string>{"Getting related items...", "form Orders", "web service Rates %s %d %n",
                              "Searching for filters for Orders", "Searching for web services for Items", ""}));
    list.SetStatusCallback(nullptr);
    list.ClearStatusMessage();
    EXPECT_EQ(g_messages.size(), 6u);
}

TEST_F(RelatedObjectsTest, ErrorTextsReplaceTheTargetsText)
{
    CProbe list;
    // Without a target the texts are only built.
    list.SetErrorMessage(IDS_FIND_RELATED_ERROR);
    list.GetapiErrorString();

    CString error("earlier");
    list.SetErrorTarget(&error);
    list.SetErrorMessage(IDS_FIND_RELATED_ERROR);
    EXPECT_EQ(error.str(), "Internal Find Related error.");

    KivStatusStruct entries[2] = {};
    entries[0].messageType = 2;
    entries[0].messageNum = 303;
    entries[0].messageText = const_cast<char*>("Form does not exist on server");
    entries[1].messageType = 1;
    entries[1].messageNum = 8901;
    entries[1].messageText = const_cast<char*>("refused");
    const KivStatusList status{2, entries};
    list.KivStatusToErrorString(status);
    const std::string joined = error.str();
    EXPECT_NE(joined.find("Form does not exist on server"), std::string::npos);
    EXPECT_NE(joined.find("\r\n"), std::string::npos);
    EXPECT_NE(joined.find("refused"), std::string::npos);
    // The same text from the object model's form of the list.
    CKivStatusList converted;
    converted.SetFromApi(status);
    error = "";
    list.CKivStatusToErrorString(&converted);
    EXPECT_EQ(error.str(), joined);

    // A null list counts as an empty one: it clears the joined text rather than leaving it in
    // place.
    list.CKivStatusToErrorString(nullptr);
    EXPECT_EQ(error.str(), "");
    list.KivStatusToErrorString(KivStatusList{});
    EXPECT_EQ(error.str(), "");
}

} // namespace relatedobjects_test
