/*
 * Tests that menus can be stored on a server, loaded back and expanded into lists of items. They
 * run against an embedded server named alpha, which the fixture fills with two forms, three Orders
 * entries and the answers to two SQL statements. Helpers turn line definitions into menus and
 * expanded records back into short texts, so a test can compare whole results as strings. The
 * tests drive CKivMenu through m_server and then look at the items, the status numbers, the menus
 * the server holds and the number of calls per operation. Those counts cover the whole test, so an
 * added call changes numbers expected further down.
 */
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/objects/kvfmenu.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/charmenus.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivoutofmemory.h"
#include "tests/support/qualifierbuilders.h"

namespace kvfmenuserver_test {

using menutest::CRecord;

class KivMenuServerTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        // Embedded dereferences what the directory finds, so the server has to be made before its
        // first use below.
        MakeServer();
        CKivEmbeddedForm orders;
        orders.name = "Orders";
        orders.fields = {Field(1, "Id", KIV_DATA_TYPE_CHAR), Field(7, "Status", KIV_DATA_TYPE_CHAR),
            Field(8, "Customer", KIV_DATA_TYPE_CHAR), Field(9, "Amount", KIV_DATA_TYPE_INTEGER)};
        orders.entries = {Entry("1", "open", "Ann", 10), Entry("2", "closed", "Bob", 20), Entry("3", "open", "Cy", 30)};
        auto model = Embedded().Lock();
        model->PutForm(orders);
        CKivEmbeddedForm notes;
        notes.name = "Notes";
        model->PutForm(notes);
        model->SetSqlAnswer("select a, b\nfrom t where 1",
            {{CKivEmbeddedValue::Text("x"), CKivEmbeddedValue::Integer(1)},
                {CKivEmbeddedValue::Text("y"), CKivEmbeddedValue::Integer(2)}});
        model->SetSqlAnswer("select c", {{CKivEmbeddedValue::Text("z"), CKivEmbeddedValue::Integer(3)}});
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    static CKivEmbeddedField Field(uint32_t id, const char* name, uint32_t type)
    {
        CKivEmbeddedField field;
        field.id = id;
        field.name = name;
        field.dataType = type;
        return field;
    }

    static CKivEmbeddedEntry Entry(const char* id, const char* status, const char* customer, int32_t amount)
    {
        // The keys 1, 7, 8 and 9 must be the field ids that SetUp gives the Orders form, since
        // menu definitions and qualifiers name fields by id.
        CKivEmbeddedEntry entry{id, {}};
        entry.values[1] = Prop(KIV_DATA_TYPE_CHAR, id);
        entry.values[7] = Prop(KIV_DATA_TYPE_CHAR, status);
        entry.values[8] = Prop(KIV_DATA_TYPE_CHAR, customer);
        CKivEmbeddedProp amountValue;
        amountValue.dataType = KIV_DATA_TYPE_INTEGER;
        amountValue.number = amount;
        entry.values[9] = amountValue;
        return entry;
    }

    static CKivEmbeddedProp Prop(uint32_t type, const char* text)
    {
        CKivEmbeddedProp prop;
        prop.dataType = type;
        prop.text = text;
        return prop;
    }

    // A menu of the name holding the lines' definition.
    static CKivMenu Menu(const char* name, const std::vector<std::string>& lines)
    {
        CRecord record;
        // These are EXPECT checks because a fatal ASSERT returns without a value, which does not
        // compile in a function that returns a menu. A bad definition fails the test, and the menu
        // is returned all the same.
        EXPECT_EQ(menutest::DecodeLines(lines, record.Get()), 0);
        CKivMenu menu(name);
        EXPECT_TRUE(menu.SetDefinition(*record));
        return menu;
    }

    static CKivMenu Sample(const char* name)
    {
        for (const menutest::CSample& sample : menutest::Samples()) {
            if (std::string(sample.name) == name) {
                return Menu(name, sample.lines);
            }
        }
        ADD_FAILURE() << name;
        return CKivMenu();
    }

    // The items of an expanded list as "label=value", submenus as "label{...}".
    static std::string Items(const KivCharMenuStruct* record)
    {
        std::string out;
        // A missing record, or one that is not a list, becomes a fixed text, so a failed expansion
        // shows as a mismatch instead of a crash. Submenus pass through here too, as the loop
        // below calls Items again for each child.
        if (record == nullptr || record->menuType != KIV_CHAR_MENU_LIST) {
            return "(no list)";
        }
        for (uint32_t i = 0; i < record->u.menuList.numItems; ++i) {
            const KivCharMenuItemStruct& item = record->u.menuList.charMenuList[i];
            out += out.empty() ? "" : " ";
            out += item.label;
            out += item.itemType == KIV_MENU_ITEM_VALUE ? std::string("=") + item.u.value
                                                        : "{" + Items(item.u.childMenu) + "}";
        }
        return out;
    }

    static CKivQualifierStruct StatusIs(const char* status)
    {
        CKivValueStruct value;
        value.SetCharValue(status, false);
        return qualtest::Relation(KIV_REL_OP_EQUAL, qualtest::Field(7), qualtest::Value(value));
    }

    CKivServer m_server{"alpha", "demo", "secret"};
};

// Every sample makes the full round trip: built from lines, created, loaded by name into a fresh
// menu and turned back into the same lines. The expected owner and last changer, demo, is the user
// given to m_server; the test sets neither on the menu.
TEST_F(KivMenuServerTest, AMenuOfEachKindIsCreatedLoadedChangedAndDeleted)
{
    for (const menutest::CSample& sample : menutest::Samples()) {
        CKivMenu made = Menu(sample.name, sample.lines);
        made.SetText(CGNString(("help of " + std::string(sample.name)).c_str()));
        made.SetRefreshCode(2);
        CKivStatusList status;
        ASSERT_TRUE(made.SaveToServer(&m_server, &status, true)) << sample.name;

        CKivMenu loaded(sample.name);
        ASSERT_TRUE(loaded.LoadFromServer(&m_server, &status)) << sample.name;
        EXPECT_TRUE(loaded.IsHeld());
        EXPECT_EQ(loaded.GetMenuType(), sample.kind);
        EXPECT_EQ(menutest::Lines(loaded.GetRecord()), sample.lines) << sample.name;
        EXPECT_STREQ(loaded.GetText().CStr(), ("help of " + std::string(sample.name)).c_str());
        EXPECT_EQ(loaded.GetRefreshCode(), 2u);
        EXPECT_STREQ(loaded.GetObjectInfo().GetOwner(), "demo");
        EXPECT_STREQ(loaded.GetObjectInfo().GetLastChangedBy(), "demo");
        EXPECT_NE(loaded.GetTimestamp(), 0u);
        EXPECT_STREQ(loaded.GetStoredName(), sample.name);
    }

    // A change under a new name moves the menu.
    CKivMenu menu("file");
    ASSERT_TRUE(menu.LoadFromServer(&m_server, nullptr));
    // The save still finds the stored menu although its name no longer matches, and the stored
    // name then follows. The third argument is false for a change and true for a new menu.
    menu.SetName("renamed");
    ASSERT_TRUE(menu.SaveToServer(&m_server, nullptr, false));
    EXPECT_STREQ(menu.GetStoredName(), "renamed");
    std::vector<std::string> names;
    for (const CKivEmbeddedMenu& held : Embedded().Lock()->GetMenus().List()) {
        names.push_back(held.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"list", "query", "sql", "defined", "forms", "fields", "renamed"}));

    ASSERT_TRUE(menu.DeleteFromServer(&m_server, nullptr));
    CKivMenu gone("renamed");
    CKivStatusList status;
    EXPECT_FALSE(gone.LoadFromServer(&m_server, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_MENU});
    EXPECT_FALSE(gone.IsHeld());
    EXPECT_FALSE(menu.DeleteFromServer(&m_server, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_MENU});
}

// Each case loads the stored list, arms a refusal of one operation and runs it, expecting false
// and the single number 8901. The call uses the refusal up, so the load that opens the next case
// succeeds.
TEST_F(KivMenuServerTest, CallsThatTheServerRefusesFailWithItsStatus)
{
    CKivMenu stored = Sample("list");
    ASSERT_TRUE(stored.SaveToServer(&m_server, nullptr, true));
    const auto refuse = [&](const char* operation) { Embedded().FailNext(operation, 2, {{2, 8901, "refused", ""}}); };
    struct Case
    {
        const char* operation;
        std::function<bool(CKivMenu&, CKivStatusList&)> call;
    };
    // The last case captures this by reference, so it has to outlive the table of cases.
    CKivExpandedMenu expanded;
    const std::vector<Case> cases = {
        {"GetCharMenu", [&](CKivMenu& menu, CKivStatusList& s) { return menu.LoadFromServer(&m_server, &s); }},
        {"SetCharMenu", [&](CKivMenu& menu, CKivStatusList& s) { return menu.SaveToServer(&m_server, &s, false); }},
        {"CreateCharMenu",
            [&](CKivMenu& menu, CKivStatusList& s) {
                menu.SetName("another");
                return menu.SaveToServer(&m_server, &s, true);
            }},
        {"DeleteCharMenu", [&](CKivMenu& menu, CKivStatusList& s) { return menu.DeleteFromServer(&m_server, &s); }},
        {"ExpandCharMenu",
            [&](CKivMenu&, CKivStatusList& s) {
                CKivMenu file = Sample("file");
                return file.Expand(&m_server, expanded, &s);
            }},
    };
    for (const Case& c : cases) {
        CKivMenu menu("list");
        // This works even after the delete case, because a refused delete leaves the stored menu
        // in place.
        ASSERT_TRUE(menu.LoadFromServer(&m_server, nullptr));
        refuse(c.operation);
        CKivStatusList status;
        EXPECT_FALSE(c.call(menu, status)) << c.operation;
        EXPECT_EQ(Numbers(status), std::vector<int32_t>{8901}) << c.operation;
    }
    // A refused load holds nothing, and the stored menu is as it was.
    CKivMenu menu("list");
    ASSERT_TRUE(menu.LoadFromServer(&m_server, nullptr));
    refuse("GetCharMenu");
    EXPECT_FALSE(menu.LoadFromServer(&m_server, nullptr));
    // The menu held the list from the successful load just before; a refused reload discards that
    // content as well.
    EXPECT_FALSE(menu.IsHeld());
    EXPECT_EQ(menu.GetMenuType(), 0u);
    EXPECT_EQ(Calls("CreateCharMenu"), 2u);
    EXPECT_NE(Embedded().Lock()->GetMenus().Find("list"), nullptr);
    EXPECT_EQ(Embedded().Lock()->GetMenus().Find("another"), nullptr);
    // No call for a nameless menu or a save without a definition.
    CKivMenu nameless;
    EXPECT_FALSE(nameless.LoadFromServer(&m_server, nullptr));
    CKivMenu empty("empty");
    EXPECT_FALSE(empty.SaveToServer(&m_server, nullptr, true));
    // Eight loads reached the server: one opening each of the five cases, the refused one in the
    // first case, and the two on menu above. Refused calls count too, which is why the creates
    // stand at two: the stored list and the refused one.
    EXPECT_EQ(Calls("GetCharMenu"), 8u);
    EXPECT_EQ(Calls("CreateCharMenu"), 2u);
}

TEST_F(KivMenuServerTest, AStaticListIsAttachedWithoutACall)
{
    CKivMenu list = Sample("list");
    CKivExpandedMenu expanded;
    ASSERT_TRUE(list.Expand(&m_server, expanded, nullptr));
    // The same address shows that nothing was copied, so the expanded menu can be used only as
    // long as list exists.
    EXPECT_EQ(expanded.GetRecord(), &list.GetRecord());
    EXPECT_FALSE(expanded.IsOwned());
    EXPECT_EQ(Calls("ExpandCharMenu"), 0u);
    ASSERT_NE(expanded.GetListPart(), nullptr);
    EXPECT_EQ(expanded.GetListPart()->numItems, 2u);
    // Free has to let go of a record it does not own without releasing it, or the check below
    // would read freed memory.
    expanded.Free();
    EXPECT_EQ(list.GetRecord().u.menuList.numItems, 2u) << "the attached record stays the menu's";

    // Kinds that need their own arguments are left alone by Expand.
    for (const char* name : {"query", "sql", "defined", "forms"}) {
        CKivMenu menu = Sample(name);
        // The answer is true although nothing was expanded, so a caller that needs items must look
        // at the record and not only at the result.
        EXPECT_TRUE(menu.Expand(&m_server, expanded, nullptr)) << name;
        EXPECT_EQ(expanded.GetRecord(), nullptr) << name;
    }
    EXPECT_EQ(Calls("ExpandCharMenu"), 0u);
}

TEST_F(KivMenuServerTest, EachExpandingKindAnswersTheItemsTheServerHolds)
{
    // One expanded menu and one status list serve all kinds. Each call replaces their content, so
    // a later failure still shows a single number after an earlier one filled the list.
    CKivExpandedMenu expanded;
    CKivStatusList status;

    // A query on the connection's server ("@" and no server name of the menu's own).
    CKivMenu query = Menu("q", {"0\\2\\6\\Orders\\1\\@\\8,9,0,0,0\\1\\0\\0\\"});
    // The qualifier leaves out Bob, whose status is closed. The definition names fields 8 and 9
    // for the label and field 1 for the value, hence "Ann 10=1": customer and amount joined by a
    // space, then the id.
    CKivQualifierStruct open = StatusIs("open");
    ASSERT_TRUE(query.ExpandQuery(&m_server, expanded, open, &status));
    EXPECT_TRUE(expanded.IsOwned());
    EXPECT_EQ(Items(expanded.GetRecord()), "Ann 10=1 Cy 30=3");
    // The menu's own record keeps "@" and its own qualifier.
    EXPECT_STREQ(query.GetRecord().u.query.server, "@");
    EXPECT_EQ(query.GetRecord().u.query.qualifier.operation, KIV_COND_OP_NONE);

    // The menu's server name stands for "@": another server is refused by this one.
    query.SetServerName("elsewhere");
    EXPECT_FALSE(query.ExpandQuery(&m_server, expanded, open, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_CANNOT_EXPAND});
    EXPECT_STREQ(status.GetAt(0)->GetMessageText(), "server elsewhere") << "the menu's server name was sent";
    // This differs from alpha only in case and is accepted, so the server's name is matched
    // without regard to case.
    query.SetServerName("ALPHA");
    ASSERT_TRUE(query.ExpandQuery(&m_server, expanded, open, &status));

    // A file, at the caller's path.
    const std::string path = ::testing::TempDir() + "menu_items.txt";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read. A tab parts label from value, the empty line gives no item, and green,
    // having no tab, is its own value and loses its carriage return.
    std::ofstream(path) << "red\tR\n\ngreen\r\n";
    CKivMenu file = Menu("f", {"0\\3\\1\\" + std::to_string(path.size()) + "\\" + path});
    ASSERT_TRUE(file.Expand(&m_server, expanded, &status));
    EXPECT_EQ(Items(expanded.GetRecord()), "red=R green=green");
    std::remove(path.c_str());
    EXPECT_FALSE(file.Expand(&m_server, expanded, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_CANNOT_EXPAND});

    // A statement as the menu holds it, and as a caller gives it.
    CKivMenu sql = Sample("sql");
    // Both columns form the label and the first is also the value, so the row x, 1 becomes "x
    // 1=x".
    ASSERT_TRUE(sql.ExpandWithText(&m_server, expanded, "select a, b\nfrom t where 1", &status));
    EXPECT_EQ(Items(expanded.GetRecord()), "x 1=x y 2=y");
    ASSERT_TRUE(sql.ExpandWithText(&m_server, expanded, "select c", &status));
    EXPECT_EQ(Items(expanded.GetRecord()), "z 3=z");
    EXPECT_FALSE(sql.ExpandWithText(&m_server, expanded, "drop table t", &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT});

    // The data dictionary: forms, and the fields of the form given.
    CKivMenu forms = Sample("forms");
    ASSERT_TRUE(forms.ExpandWithTexts(&m_server, expanded, "alpha", "ignored", &status));
    EXPECT_EQ(Items(expanded.GetRecord()), "Orders=Orders Notes=Notes");
    CKivMenu fields = Sample("fields");
    // The second text names the form here, while a menu of forms ignores it. Labels are field
    // names and values their ids.
    ASSERT_TRUE(fields.ExpandWithTexts(&m_server, expanded, "alpha", "Orders", &status));
    EXPECT_EQ(Items(expanded.GetRecord()), "Id=1 Status=7 Customer=8 Amount=9");
    EXPECT_FALSE(fields.ExpandWithTexts(&m_server, expanded, "alpha", "Missing", &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_MSG_NO_SUCH_FORM});

    // A definition that names a second one expands the second.
    CKivMenu defined = Sample("defined");
    ASSERT_TRUE(defined.ExpandWithDefinition(&m_server, expanded, forms, &status));
    EXPECT_EQ(Items(expanded.GetRecord()), "Orders=Orders Notes=Notes");

    // A list whose submenu is a query is expanded by the server, submenu in place.
    CKivMenu nested = Menu("n", {"0\\1\\4\\Open\\", "1\\2\\6\\Orders\\0\\\\8,0,0,0,0\\1\\0\\4\\1\\1\\7\\2\\4\\4\\open\\",
                                   "0\\1\\3\\All\\1\\*"});
    // The submenu carries its own condition, field 7 equal to open, so plain Expand needs no
    // qualifier from the caller. It names only field 8 for the label, hence "Ann" without the
    // amount.
    ASSERT_TRUE(nested.Expand(&m_server, expanded, &status));
    EXPECT_EQ(Items(expanded.GetRecord()), "Open{Ann=1 Cy=3} All=*");

    // Each expansion answers false, without a call, for a menu of another kind.
    const std::size_t calls = Calls("ExpandCharMenu");
    CKivMenu list = Sample("list");
    EXPECT_FALSE(list.ExpandQuery(&m_server, expanded, open, &status));
    EXPECT_FALSE(list.ExpandWithText(&m_server, expanded, "select c", &status));
    EXPECT_FALSE(list.ExpandWithTexts(&m_server, expanded, "alpha", "Orders", &status));
    EXPECT_FALSE(list.ExpandWithDefinition(&m_server, expanded, forms, &status));
    EXPECT_EQ(Calls("ExpandCharMenu"), calls);
}

TEST_F(KivMenuServerTest, RunningOutOfMemoryFailsTheCallAndLeavesNothingBehind)
{
    for (const menutest::CSample& sample : menutest::Samples()) {
        CKivMenu made = Sample(sample.name);
        ASSERT_TRUE(made.SaveToServer(&m_server, nullptr, true));
        // The menu was saved beforehand, so only the load meets failing allocations. Comparing the
        // lines as well exposes a load that answers true with a partial definition.
        ExpectOutOfMemoryHandled([&] {
            CKivMenu menu(sample.name);
            return menu.LoadFromServer(&m_server, nullptr) && menutest::Lines(menu.GetRecord()) == sample.lines;
        });
    }
    // Both menus are built outside the attempt, because Menu expects decoding to succeed and would
    // turn a failed allocation into a test failure.
    CKivMenu query = Menu("q", {"0\\2\\6\\Orders\\1\\@\\8,9,0,0,0\\1\\0\\0\\"});
    CKivMenu nested = Menu("n", {"0\\1\\4\\Open\\", "1\\6\\0\\\\1\\2\\1\\3\\1\\"});
    ExpectOutOfMemoryHandled([&] {
        // The qualifier keeps the record it hands out: it lives as long as the attempt.
        CKivQualifierStruct open = StatusIs("open");
        // A qualifier that could not be built whole is reported: the attempt then fails.
        if (!NothingReported()) {
            return false;
        }
        CKivExpandedMenu expanded;
        // Both expansions go into the same object, so the second has to replace the items of the
        // first. Only the second result is compared.
        return query.ExpandQuery(&m_server, expanded, open, nullptr) && nested.Expand(&m_server, expanded, nullptr)
            && Items(expanded.GetRecord()) == "Open{Orders=Orders Notes=Notes}";
    });
}

}  // namespace kvfmenuserver_test
