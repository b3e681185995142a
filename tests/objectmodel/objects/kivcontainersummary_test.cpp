/*
 * Checks the summary lists for guides, applications, packing lists and web services: who deletes
 * the items, where a sorted insert puts them, how a search passes over skipped ones, and what
 * AddItem keeps of its source. The typed tests run one body for each of the four list types,
 * filling a list through Make and, for the sorted insert, comparing it through Labels. The
 * destructor of a list leaves its items alive, so a list that owns items has to be emptied with
 * FreeAll. The collation set by mbsetcollation outlives a list, so the fixture puts the earlier
 * one back after each test.
 */
#include "objectmodel/objects/kivcontainersummary.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/objects/kivapplication.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/objects/kivpackinglist.h"
#include "objectmodel/objects/kivwebservice.h"
#include "platform/ncmn/mbstring.h"

namespace kivcontainersummary_test {

// Containers that count how many of their kind are alive.
template <class Base>
class Counted : public Base
{
public:
    explicit Counted(const char* name)
    {
        // Base is a template parameter, so the inherited SetName is found only through this.
        this->SetName(name);
        ++s_alive;
    }
    // The lists hold Base pointers, so the count falls only because the destructor is virtual;
    // override makes the compiler insist on that.
    ~Counted() override { --s_alive; }

    // Each Counted<Base> has a counter of its own, so containers and applications don't disturb
    // each other's numbers.
    static inline int s_alive = 0;
};

TEST(ContainerSummaryListTest, FreeForgetsTheItemsAndFreeAllDeletesThem)
{
    using CountedContainer = Counted<CKivContainer>;
    CKivGuideSummaryList owner;
    CKivGuideSummaryList refs;
    for (const char* name : {"a", "b", "c"}) {
        auto* item = new CountedContainer(name);
        // Both lists hold the same three pointers, so just one of them may call FreeAll; a second
        // would delete the items again.
        ASSERT_TRUE(owner.AddItemPtr(item));
        ASSERT_TRUE(refs.AddItemPtr(item));
    }
    refs.Free();
    EXPECT_EQ(refs.GetCount(), 0);
    EXPECT_EQ(CountedContainer::s_alive, 3);

    {
        CKivGuideSummaryList forgetful;
        // This list dies at the end of the block while still holding the item, and the count of 3
        // after it shows that the destructor deleted nothing.
        EXPECT_TRUE(forgetful.AddItemPtr(owner.GetAt(0)));
    }
    EXPECT_EQ(CountedContainer::s_alive, 3);

    owner.FreeAll();
    EXPECT_EQ(owner.GetCount(), 0);
    EXPECT_EQ(CountedContainer::s_alive, 0);

    // Deleting one item deletes it; an index outside the list does nothing.
    using CountedApplication = Counted<CKivApplication>;
    CKivAppSummaryList apps;
    EXPECT_TRUE(apps.AddItemPtr(new CountedApplication("x")));
    EXPECT_TRUE(apps.AddItemPtr(new CountedApplication("y")));
    // With two items the valid indexes are 0 and 1, so 2 is the first one outside. Deleting index
    // 0 then moves "y" down to it.
    apps.DeleteAt(2);
    apps.DeleteAt(0);
    EXPECT_EQ(CountedApplication::s_alive, 1);
    EXPECT_STREQ(apps.GetAt(0)->GetName(), "y");
    apps.FreeAll();
    EXPECT_EQ(CountedApplication::s_alive, 0);
}

template <class List>
class SummaryListTest : public ::testing::Test
{
protected:
    using Item = std::remove_pointer_t<decltype(std::declval<List>().GetAt(0))>;

    void TearDown() override { mbsetcollation(m_collation); }

    // Items named by the names, the label telling them apart.
    static List Make(const std::vector<std::string>& names)
    {
        List list;
        for (std::size_t i = 0; i < names.size(); ++i) {
            Item item;
            item.SetName(names[i].c_str());
            item.SetLabel(("old " + std::to_string(i)).c_str());
            EXPECT_TRUE(list.AddItem(item));
        }
        return list;
    }

    static std::vector<std::string> Labels(const List& list)
    {
        std::vector<std::string> labels;
        for (int i = 0; i < list.GetCount(); ++i) {
            labels.push_back(std::string(list.GetAt(i)->GetName()) + ":" + list.GetAt(i)->GetLabel().CStr());
        }
        return labels;
    }

    // Taken when the fixture is built, before a test body installs mbstricmp, so TearDown has the
    // earlier collation to hand back.
    MbCollation m_collation = mbsetcollation(nullptr);
};

using SummaryLists = ::testing::Types<CKivGuideSummaryList, CKivAppSummaryList, CKivPackSummaryList,
    CKivWebServiceSummaryList>;
TYPED_TEST_SUITE(SummaryListTest, SummaryLists);

TYPED_TEST(SummaryListTest, InsertSortedPlacesANewItemBeforeEqualNames)
{
    // Names that differ only in case collate equal.
    mbsetcollation(mbstricmp);
    struct Case
    {
        const char* name;
        bool exact;
        std::vector<std::string> result;
    };
    // Exact comparison puts "B" (66) ahead of "a" (97), hence index 0. Collated, "B" equals "b"
    // and goes in front of it at index 1.
    const std::vector<Case> cases{
        {"b", true, {"a:old 0", "b:new", "b:old 1", "c:old 2"}},
        {"b", false, {"a:old 0", "b:new", "b:old 1", "c:old 2"}},
        {"B", false, {"a:old 0", "B:new", "b:old 1", "c:old 2"}},
        {"B", true, {"B:new", "a:old 0", "b:old 1", "c:old 2"}},
        {"d", false, {"a:old 0", "b:old 1", "c:old 2", "d:new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << (c.exact ? " exact" : " collated"));
        TypeParam list = this->Make({"a", "b", "c"});
        typename TestFixture::Item item;
        item.SetName(c.name);
        item.SetLabel("new");
        ASSERT_TRUE(list.InsertSorted(item, c.exact));
        EXPECT_EQ(this->Labels(list), c.result);
        list.FreeAll();
    }

    TypeParam list = this->Make({"a"});
    typename TestFixture::Item item;
    EXPECT_FALSE(list.InsertAt(2, item));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(1), nullptr);
    list.FreeAll();
}

TYPED_TEST(SummaryListTest, FindFromPassesOverSkippedItems)
{
    mbsetcollation(mbstricmp);
    TypeParam list = this->Make({"a", "b", "B", "b", "c"});
    // With index 1 skipped, an exact search for "b" from 0 runs on to index 3, while a collated
    // one already stops at "B" in index 2.
    list.GetAt(1)->SetSkipFlag(true);
    struct Case
    {
        const char* name;
        int start;
        bool exact;
        int index; // -1: not found, index untouched
    };
    // A start of 5 or 99 lies past the five items and finds nothing, while -1 searches from the
    // beginning.
    const std::vector<Case> cases{
        {"b", 0, true, 3},
        {"b", 0, false, 2},
        {"B", 0, true, 2},
        {"B", 3, false, 3},
        {"B", 3, true, -1},
        {"c", 5, false, -1},
        {"c", 99, false, -1},
        {"a", -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " from " << c.start << (c.exact ? " exact" : " collated"));
        // 77 is no index in this list, so finding it unchanged shows that a failed search doesn't
        // write to the index.
        int index = 77;
        EXPECT_EQ(list.FindFrom(c.name, index, c.start, c.exact), c.index >= 0);
        EXPECT_EQ(index, c.index >= 0 ? c.index : 77);
    }
    list.FreeAll();
}

// Guides and applications are kept whole; packing lists and web services as summaries of
// their kind, without members.
TYPED_TEST(SummaryListTest, AddedItemsAreTheKindsCopies)
{
    typename TestFixture::Item item;
    item.SetName("Kept");
    item.SetStoredName("Stored");
    item.SetType(kKivContainerGuide);
    EXPECT_TRUE(item.GetReferenceList().Add(new CKivReferenceItem));
    TypeParam list;
    ASSERT_TRUE(list.AddItem(item));
    // Changing the source after the add shows that the list holds a copy, not a reference to item.
    item.SetName("Changed");
    EXPECT_STREQ(list.GetAt(0)->GetName(), "Kept");
    const bool whole = std::is_same_v<TypeParam, CKivGuideSummaryList> || std::is_same_v<TypeParam, CKivAppSummaryList>;
    // A summary copy is saved under the summary's name.
    EXPECT_STREQ(list.GetAt(0)->GetStoredName(), whole ? "Stored" : "Kept");
    EXPECT_EQ(list.GetAt(0)->GetReferenceList().GetCount(), whole ? 1 : 0);
    // A whole copy keeps the guide type set above even in the application list; a summary has the
    // type of a newly made item.
    EXPECT_EQ(list.GetAt(0)->GetType(), whole ? kKivContainerGuide : typename TestFixture::Item().GetType());
    list.FreeAll();
}

}  // namespace kivcontainersummary_test
