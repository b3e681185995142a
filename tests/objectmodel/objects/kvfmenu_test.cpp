/*
 * Exercises a menu object as a value: copying, assigning, allocation failure, reads by menu kind,
 * lists of menus and a borrowed record. Each test starts from Hold, which decodes text lines into
 * a record and gives it to a menu. Results are mostly checked by turning a record back into lines,
 * so two menus compare equal when their lines do. The fixture then checks that both allocation
 * counters are back at zero, which makes each test a leak test too.
 */
#include "objectmodel/objects/kvfmenu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/charmenus.h"

namespace kvfmenu_test {

using menutest::CRecord;

class KivMenuTest : public ::testing::Test
{
protected:
    // The locals of a test body are gone before its fixture is destroyed, so a count above zero
    // here means that a block was never released. A check at the end of the test body would come
    // too early, while its menus still hold their records.
    ~KivMenuTest() override
    {
        EXPECT_EQ(KivHeapOutstandingBlocks(), 0u);
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }

    // ASSERT_ macros return from the function they stand in, which is why this returns void. A
    // failure here ends Hold but not the test that called it, which then goes on with a menu that
    // was not filled.
    static void Hold(CKivMenu& menu, const std::vector<std::string>& lines)
    {
        CRecord record;
        ASSERT_EQ(menutest::DecodeLines(lines, record.Get()), 0);
        ASSERT_TRUE(menu.SetDefinition(*record));
    }

    // A list four levels deep: A{B{C{leaf}}}.
    static const std::vector<std::string>& Deep()
    {
        // Each line gives the level, the kind (1 for a list), the label's length, the label and,
        // for a value item, the value's length and the value. Thus "3\1\4\leaf\1\v" is item leaf
        // with value v at level 3. A line that ends after its label opens a submenu. The fifth
        // line returns to level 0, so the top list has two items, A and last.
        static const std::vector<std::string> lines = {
            "0\\1\\1\\A\\", "1\\1\\1\\B\\", "2\\1\\1\\C\\", "3\\1\\4\\leaf\\1\\v", "0\\1\\4\\last\\1\\w"};
        return lines;
    }
};

TEST_F(KivMenuTest, CopiesAreDeepAndCarryEverythingButTheServerName)
{
    CKivMenu menu("Colors");
    Hold(menu, Deep());
    menu.SetText("help");
    menu.GetObjectInfo().SetUserName1("owner");
    ASSERT_TRUE(menu.GetObjectInfo().SetChangeDiary("diary"));
    menu.SetTimestamp(7);
    menu.SetRefreshCode(3);
    menu.SetFormatVersion(4);
    menu.SetServerName("alpha");

    CKivMenu copy(menu);
    EXPECT_EQ(menutest::Lines(copy.GetRecord()), Deep());
    EXPECT_STREQ(copy.GetName(), "Colors");
    EXPECT_STREQ(copy.GetText().CStr(), "help");
    EXPECT_STREQ(copy.GetObjectInfo().GetOwner(), "owner");
    EXPECT_STREQ(copy.GetObjectInfo().GetChangeDiary(), "diary");
    EXPECT_EQ(copy.GetTimestamp(), 7u);
    EXPECT_EQ(copy.GetRefreshCode(), 3u);
    EXPECT_EQ(copy.GetFormatVersion(), 4u);
    EXPECT_EQ(copy.GetMenuType(), KIV_CHAR_MENU_LIST);
    // The source was given "alpha" above, so an empty name here shows that the server name is left
    // out of the copy.
    EXPECT_STREQ(copy.GetServerName(), "");

    // Changing the copy's deepest item leaves the menu alone.
    KivCharMenuStruct* level = &copy.GetRecord();
    // Starts at the top list and follows the first item's submenu three times, through A, B and C,
    // which ends at the list that holds leaf.
    for (int i = 0; i < 3; ++i) {
        level = level->u.menuList.charMenuList[0].u.childMenu;
    }
    // Overwrites the value in place. If the copy shared even the innermost list with its source,
    // the source's lines would now show X for v.
    level->u.menuList.charMenuList[0].u.value[0] = 'X';
    EXPECT_EQ(menutest::Lines(menu.GetRecord()), Deep());

    // An assignment keeps its own server name; a self-assignment changes nothing.
    CKivMenu assigned("other");
    assigned.SetServerName("beta");
    // The target already holds a definition, so the assignment has to release that one as well as
    // take the new one. The fixture's counters would show it if it stayed behind.
    Hold(assigned, menutest::Samples()[2].lines);
    assigned = menu;
    EXPECT_EQ(menutest::Lines(assigned.GetRecord()), Deep());
    EXPECT_STREQ(assigned.GetServerName(), "beta");
    CKivMenu& self = assigned;
    assigned = self;
    EXPECT_TRUE(assigned.IsHeld());
    EXPECT_EQ(menutest::Lines(assigned.GetRecord()), Deep());

    // A copy of a menu that holds nothing holds nothing.
    CKivMenu empty;
    assigned = empty;
    EXPECT_FALSE(assigned.IsHeld());
    EXPECT_EQ(assigned.GetMenuType(), 0u);
}

TEST_F(KivMenuTest, ACopyThatRunsOutOfMemoryHoldsNoDefinitionAndSaysSo)
{
    ExpectAssertReports();
    for (const menutest::CSample& sample : menutest::Samples()) {
        CKivMenu menu("m");
        Hold(menu, sample.lines);
        // Moves the failing allocation one step further each round, so the copy is broken off at
        // each point where it allocates. The loop has no bound of its own: it ends with the first
        // round in which n is beyond the last allocation and the copy succeeds.
        for (std::size_t n = 1;; ++n) {
            CGNAssert::Instance()->ResetReports();
            KivApiFailAllocation(n);
            CKivMenu copy(menu);
            // The flag is read before the failure is switched off with 0. Switching it off comes
            // before the checks, which may allocate themselves.
            const bool failed = KivApiAllocationFailed();
            KivApiFailAllocation(0);
            if (!failed) {
                EXPECT_EQ(menutest::Lines(copy.GetRecord()), sample.lines) << sample.name;
                break;
            }
            EXPECT_FALSE(copy.IsHeld()) << sample.name << " " << n;
            EXPECT_EQ(copy.GetRecord().menuType, KIV_CHAR_MENU_NONE);
            EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1) << sample.name << " " << n;
            // Only the definition is lost when the copy fails. The constructor still completes,
            // and the name is there to be read.
            EXPECT_STREQ(copy.GetName(), "m");
        }
        // The same for an assignment over a held definition.
        for (std::size_t n = 1;; ++n) {
            // A failed assignment empties its target, so each round needs a new one. It is filled
            // before the failure is armed, otherwise the allocations made by Hold would be counted
            // in n.
            CKivMenu assigned("a");
            Hold(assigned, Deep());
            CGNAssert::Instance()->ResetReports();
            KivApiFailAllocation(n);
            assigned = menu;
            const bool failed = KivApiAllocationFailed();
            KivApiFailAllocation(0);
            if (!failed) {
                break;
            }
            EXPECT_FALSE(assigned.IsHeld()) << sample.name << " " << n;
            EXPECT_EQ(assigned.GetRecord().menuType, KIV_CHAR_MENU_NONE);
            EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1);
        }
    }
    CGNAssert::Instance()->ResetReports();
}

TEST_F(KivMenuTest, KindPartsAnswerOnlyForTheirKind)
{
    // The samples are picked by position: 0 is a list, 1 a query, 3 a statement and 4 a defined
    // menu. A new sample put between them would change what the menus below hold.
    const std::vector<menutest::CSample> samples = menutest::Samples();
    CKivMenu list;
    Hold(list, samples[0].lines);
    CKivMenu query;
    Hold(query, samples[1].lines);
    CKivMenu sql;
    Hold(sql, samples[3].lines);
    CKivMenu defined;
    Hold(defined, samples[4].lines);

    // The outputs start with values that no sample yields here, so the refused call below can be
    // seen to leave them as they were.
    CKivNameType form("unchanged");
    uint32_t label = 99;
    uint32_t value = 99;
    uint8_t flag = 9;
    EXPECT_FALSE(list.GetQueryMenuInfo(form, label, value, flag));
    EXPECT_STREQ(form.GetName(), "unchanged");
    EXPECT_EQ(label, 99u);
    ASSERT_TRUE(query.GetQueryMenuInfo(form, label, value, flag));
    EXPECT_STREQ(form.GetName(), "Orders");
    // The query has five label fields, and this call gives only the first of them, 8.
    EXPECT_EQ(label, 8u);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(flag, 1);

    CKivQualifierStruct qualifier;
    ASSERT_TRUE(query.GetQueryQualifier(qualifier));
    EXPECT_EQ(qualifier.GetOperation(), KIV_COND_OP_REL_OP);
    EXPECT_FALSE(sql.GetQueryQualifier(qualifier));

    EXPECT_TRUE(query.SetQueryFormName("Items"));
    EXPECT_TRUE(query.SetQueryServerName("beta"));
    CKivServerNameType server;
    ASSERT_TRUE(query.GetQueryServerName(server));
    EXPECT_STREQ(server.GetName(), "beta");
    ASSERT_TRUE(query.GetQueryFormName(form));
    EXPECT_STREQ(form.GetName(), "Items");
    EXPECT_FALSE(list.SetQueryFormName("Items"));
    EXPECT_FALSE(list.GetQueryServerName(server));

    CGNString command("unchanged");
    EXPECT_FALSE(query.GetCommandText(command));
    EXPECT_STREQ(command.CStr(), "unchanged");
    ASSERT_TRUE(sql.GetCommandText(command));
    EXPECT_STREQ(command.CStr(), "select a, b\nfrom t where 1");

    CKivNameType referenced;
    EXPECT_FALSE(sql.GetReferencedName(referenced));
    ASSERT_TRUE(defined.GetReferencedName(referenced));
    EXPECT_STREQ(referenced.GetName(), "Sub");
    EXPECT_EQ(defined.GetFirstFieldValueList()->numItems, 1u);
    EXPECT_EQ(defined.GetFieldReferenceList()->numItems, 1u);

    EXPECT_FALSE(list.NeedsExpansion());
    EXPECT_TRUE(query.NeedsExpansion());
    // Without a definition there is nothing to expand, so the answer is the same as for a static
    // list.
    EXPECT_FALSE(CKivMenu().NeedsExpansion());
}

TEST_F(KivMenuTest, AStaticListHoldsOnlyListsAtAnyDepth)
{
    CKivMenu deep;
    Hold(deep, Deep());
    EXPECT_TRUE(CKivMenu::IsStaticList(&deep.GetRecord()));
    CKivMenu mixed;
    // The file menu sits two submenus down, under two levels that are plain lists. A check of the
    // top record alone, or of its direct children, would wrongly accept it.
    Hold(mixed, {"0\\1\\1\\A\\", "1\\1\\1\\B\\", "2\\3\\1\\1\\f"});
    EXPECT_FALSE(CKivMenu::IsStaticList(&mixed.GetRecord()));
    CKivMenu file;
    Hold(file, menutest::Samples()[2].lines);
    EXPECT_FALSE(CKivMenu::IsStaticList(&file.GetRecord()));
}

TEST_F(KivMenuTest, MenuListsOwnTheirMenus)
{
    CKivMenuList list;
    ASSERT_TRUE(list.AddItemPtr(new CKivMenu("b")));
    ASSERT_TRUE(list.InsertItemPtr(0, new CKivMenu("a")));
    auto* held = new CKivMenu("c");
    Hold(*held, Deep());
    ASSERT_TRUE(list.AddItemPtr(held));
    // Index 9 is past the end of a list of three, so the insert is refused and the count stays at
    // 3. The test keeps no pointer to the refused menu, so only the list could release it.
    EXPECT_FALSE(list.InsertItemPtr(9, new CKivMenu("refused")));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetAt(0)->GetName(), "a");

    CKivMenuList copy(list);
    list.DeleteAt(2);
    list.DeleteAt(5);
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_EQ(copy.GetCount(), 3);
    // The item behind held was deleted with index 2 of the first list, so from here on the pointer
    // may be compared but not followed. The copy was made while that item was alive, so equal
    // addresses could only mean a shared item.
    EXPECT_NE(copy.GetAt(2), held);
    EXPECT_EQ(menutest::Lines(copy.GetAt(2)->GetRecord()), Deep());
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 3);
    copy.Free();
    EXPECT_EQ(copy.GetCount(), 0);
}

TEST_F(KivMenuTest, AnExpandedMenuFreesOnlyWhatItOwns)
{
    CKivMenu menu;
    Hold(menu, Deep());
    CKivExpandedMenu expanded;
    ASSERT_TRUE(expanded.Allocate());
    EXPECT_TRUE(expanded.IsOwned());
    EXPECT_EQ(expanded.GetListPart(), nullptr) << "a new record is of kind 0";
    // Attaching replaces the record allocated above, which was owned and has to be released at
    // this point. The new record still belongs to menu.
    expanded.Attach(&menu.GetRecord());
    EXPECT_FALSE(expanded.IsOwned());
    ASSERT_NE(expanded.GetListPart(), nullptr);
    EXPECT_EQ(expanded.GetListPart()->numItems, 2u);
    expanded.Free();
    EXPECT_EQ(expanded.GetRecord(), nullptr);
    // The lines can still be read after Free, which shows that the attached record was only let go
    // and not released.
    EXPECT_EQ(menutest::Lines(menu.GetRecord()), Deep());
}

}  // namespace kvfmenu_test
