/*
 * Checks how a related item holds a name and a type number: its starting state, the limit on
 * names, equality, the printed form and copying. Items are filled through Set or SetName and read
 * back through the getters or Dump. Each test builds its own items, so they can run in any order.
 */
#include "picker/relateditem.h"

#include <string>

#include <gtest/gtest.h>

#include "picker/serverutil.h"

namespace relateditem_test {

// The string starts with other text, so a Dump that appended to it would fail the comparisons.
std::string Dumped(const CRelatedItem& item)
{
    CGNString out("left over");
    item.Dump(out);
    return out.CStr();
}

TEST(RelatedItem, ANewItemHasNoTypeAndAnEmptyName)
{
    const CRelatedItem item;
    EXPECT_EQ(item.GetType(), 4095u);
    EXPECT_EQ(std::string(item.GetName(), CRelatedItem::kNameSize), std::string(CRelatedItem::kNameSize, '\0'));
    EXPECT_EQ(Dumped(item), "  Type: Unknown\n");
}

// In the split row 253 bytes plus a two-byte character make 255, so the character is dropped whole
// and the "b" after it is not taken either. A null name gives an empty one.
TEST(RelatedItem, NamesKeepAtMost254BytesOfWholeCharacters)
{
    struct CRow
    {
        const char* label;
        const char* name;
        std::string expected;
    };
    const std::string long300(300, 'x');
    // 253 bytes and a two-byte character: the character does not fit whole.
    const std::string split = std::string(253, 'a') + "\xC3\xA9" + "b";
    const CRow rows[] = {
        {"short", "Orders", "Orders"},
        {"long", long300.c_str(), std::string(254, 'x')},
        {"split", split.c_str(), std::string(253, 'a')},
        {"null", nullptr, ""},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.label);
        CRelatedItem item;
        // The longer name and the type set here would show if SetName left old bytes behind or
        // touched the type.
        item.Set("previous name that is longer", CServerUtil::MENU);
        item.SetName(row.name);
        EXPECT_EQ(std::string(item.GetName()), row.expected);
        EXPECT_EQ(std::string(static_cast<const char*>(item)), row.expected);
        // Nothing of the earlier name stays behind the new one.
        const std::string whole(item.GetName(), CRelatedItem::kNameSize);
        EXPECT_EQ(whole.find_first_not_of('\0', row.expected.size()), std::string::npos);
        EXPECT_EQ(item.GetType(), static_cast<ULONG>(CServerUtil::MENU));
    }
}

// Letter case, a trailing space, a shorter name and another type each make items unequal.
TEST(RelatedItem, ItemsAreEqualByExactNameAndType)
{
    struct CRow
    {
        const char* name;
        ULONG type;
        bool equal;
    };
    const CRow rows[] = {
        {"Form A", 0, true},
        {"form A", 0, false},
        {"Form A", 2, false},
        {"Form A ", 0, false},
        {"Form", 0, false},
    };
    CRelatedItem reference;
    reference.Set("Form A", 0);
    for (const CRow& row : rows) {
        CRelatedItem item;
        item.Set(row.name, row.type);
        EXPECT_EQ(item == reference, row.equal ? 1 : 0) << row.name << " " << row.type;
    }
}

TEST(RelatedItem, DumpShowsTheNameAndTheTypeWord)
{
    CRelatedItem item;
    item.Set("Orders", CServerUtil::FORM);
    EXPECT_EQ(Dumped(item), "Orders  Type: Form\n");
    // Percent signs must come out as they are, not be read as a format.
    item.Set("Ship %s %d %n", CServerUtil::PACKING_LIST);
    EXPECT_EQ(Dumped(item), "Ship %s %d %n  Type: PackingList\n");
    // A type number without a word prints as Unknown, and the name is still shown.
    item.Set("Own", 70000);
    EXPECT_EQ(Dumped(item), "Own  Type: Unknown\n");
}

TEST(RelatedItem, CopiesCarryNameAndType)
{
    CRelatedItem item;
    item.Set("Orders", CServerUtil::FILTER);
    CRelatedItem copy(item);
    EXPECT_TRUE(copy == item);
    CRelatedItem assigned;
    assigned = item;
    EXPECT_TRUE(assigned == item);
    // Assigning an item to itself must keep its name and type.
    assigned = assigned;
    EXPECT_STREQ(assigned.GetName(), "Orders");
    EXPECT_EQ(assigned.GetType(), static_cast<ULONG>(CServerUtil::FILTER));
}

} // namespace relateditem_test
