// The character menus of the embedded server: what it keeps of a definition of each kind, how a
// change and a rename act, how it expands a definition, and the refusals of the menu calls.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_menu.h"
#include "tests/support/charmenus.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/tempfolder.h"

namespace kivops_menu_test {

// Sends menu definitions to an embedded server and checks what it keeps, expands or refuses. SetUp
// gives each test a server with one form of two entries and one SQL answer, the data that query,
// form, field and SQL menus expand from. Definitions come from the shared samples by way of
// Sample, are stored or expanded through the client calls, and are turned back into text by Held
// or Items for comparison. The fixture is built anew for each test, so menus made in one are not
// seen in the next.
class EmbeddedMenusTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        CKivEmbeddedServer& server = MakeServer();
        CKivEmbeddedForm orders;
        orders.name = "Orders";
        orders.fields = {{8, "Name", KIV_DATA_TYPE_CHAR}, {9, "Code", KIV_DATA_TYPE_CHAR}};
        for (const char* name : {"open", "closed"}) {
            CKivEmbeddedEntry entry;
            entry.id = name;
            entry.values[8] = Text(8, name);
            // The code is the first letter of the name: "open" gets "o" and "closed" gets "c".
            // Label and value of an expanded query therefore differ and cannot be mixed up
            // unnoticed.
            entry.values[9] = Text(9, std::string(name).substr(0, 1));
            orders.entries.push_back(entry);
        }
        server.Lock()->PutForm(orders);
        // The text, line break included, has to equal the command of the "sql" sample, because the
        // server looks up an answer by the statement's text.
        server.Lock()->SetSqlAnswer("select a, b\nfrom t where 1",
            {{CKivEmbeddedValue::Text("one"), CKivEmbeddedValue::Integer(1)}});
    }

    static CKivEmbeddedProp Text(uint32_t id, const std::string& text)
    {
        CKivEmbeddedProp value;
        value.id = id;
        value.dataType = KIV_DATA_TYPE_CHAR;
        value.text = text;
        return value;
    }

    // The sample of the name (tests/support/charmenus.h) decoded into the record. The query's
    // labels and value are put on the fields of "Orders": the code labels, the name is the value
    // of the entries whose name is "open".
    static void Sample(const char* name, menutest::CRecord& record)
    {
        for (const menutest::CSample& sample : menutest::Samples()) {
            if (std::string(sample.name) == name) {
                // ASSERT_EQ and FAIL need a function that returns void, which is why the record is
                // passed in to be filled. They leave Sample alone; the calling test runs on after
                // a failure here.
                ASSERT_EQ(menutest::DecodeLines(sample.lines, record.Get()), 0);
                if (record->menuType == KIV_CHAR_MENU_QUERY) {
                    KivCharMenuQueryStruct& query = record->u.query;
                    // Clears the sample's own label fields first, so that 9 is the one label left.
                    // The ids must be those SetUp gives to "Orders", or the expansion is refused
                    // for an unknown field.
                    std::memset(query.labelFields, 0, sizeof query.labelFields);
                    query.labelFields[0] = 9;
                    query.valueField = 8;
                    // Takes for granted that the sample's qualifier is a single comparison with a
                    // field on its left; a sample of another shape would make this write to the
                    // wrong union member.
                    query.qualifier.u.relOp->operandLeft.u.fieldId = 8;
                }
                return;
            }
        }
        FAIL() << "no sample " << name;
    }

    // The definition the server answers for the menu, in the writer's lines.
    std::vector<std::string> Held(const char* name)
    {
        menutest::CRecord record;
        KivStatusList status{};
        // EXPECT_EQ and not ASSERT_EQ, since the function returns a value. After a failed read the
        // lines of the unfilled record are returned, and the caller's comparison reports them too.
        EXPECT_EQ(ClientApiGetCharMenu(&m_control, name, nullptr, record.Get(), nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, &status),
            0);
        ClientApiFreeStatusList(&status, false);
        return menutest::Lines(*record);
    }

    // The items of the expanded definition as "label=value", a submenu's in brackets.
    static std::string Items(const KivCharMenuStruct& menu)
    {
        std::string items;
        for (uint32_t i = 0; i < menu.u.menuList.numItems; ++i) {
            const KivCharMenuItemStruct& item = menu.u.menuList.charMenuList[i];
            // A space goes before each item but the first of its level, as in "Fruit[Apple=ap
            // Pear=pe] Nut=walnut".
            items += std::string(items.empty() ? "" : " ") + item.label;
            // Any item that is not a value is taken for a submenu and followed through childMenu,
            // so the menu passed in has to be a list at every level.
            items += item.itemType == KIV_MENU_ITEM_VALUE ? "=" + std::string(item.u.value)
                                                          : "[" + Items(*item.u.childMenu) + "]";
        }
        return items;
    }

    // Set when the fixture is constructed, thus before SetUp makes the server it is used on.
    CKivControlStruct m_control = Control();
};

// The server keeps its own copy of a definition of each kind: the record sent can go, and the
// answers are copies of it.
TEST_F(EmbeddedMenusTest, ADefinitionOfEachKindIsKeptAsTheServersOwnCopy)
{
    KivStatusList status{};
    for (const menutest::CSample& sample : menutest::Samples()) {
        SCOPED_TRACE(sample.name);
        std::vector<std::string> sent;
        {
            menutest::CRecord record;
            Sample(sample.name, record);
            sent = menutest::Lines(*record);
            ASSERT_EQ(ClientApiCreateCharMenu(&m_control, sample.name, 2, record.Get(), "help", nullptr, "made",
                          &status),
                0);
        }
        // Read twice on purpose: the record of the first answer is gone by the second read, which
        // would show damage if that answer had shared memory with the server's copy.
        EXPECT_EQ(Held(sample.name), sent);
        EXPECT_EQ(Held(sample.name), sent);
    }
    char owner[KIV_NAME_SIZE];
    char* help = nullptr;
    uint32_t refresh = 0;
    // The menus were stored under their sample names, so "sql" is one of them. The parts passed as
    // null are not asked for.
    ASSERT_EQ(ClientApiGetCharMenu(&m_control, "sql", &refresh, nullptr, &help, nullptr, owner, nullptr, nullptr,
                  nullptr, &status),
        0);
    EXPECT_EQ(refresh, 2u);
    EXPECT_STREQ(help, "help");
    // The create call passed null after the help text and named no owner, yet the menu has one.
    EXPECT_STREQ(owner, "demo");
    // The help text is allocated for the caller, who has to release it.
    KivApiRelease(help);
    ClientApiFreeStatusList(&status, false);
}

// A change that runs out of memory while the server copies the new definition fails and leaves
// the menu as it was; a rename moves the menu to the end, where a new one goes.
TEST_F(EmbeddedMenusTest, AChangeIsWholeOrLeavesTheMenuAsItWas)
{
    KivStatusList status{};
    menutest::CRecord list;
    Sample("list", list);
    menutest::CRecord query;
    Sample("query", query);
    ASSERT_EQ(ClientApiCreateCharMenu(&m_control, "menu", 1, list.Get(), nullptr, nullptr, nullptr, &status), 0);
    ASSERT_EQ(ClientApiCreateCharMenu(&m_control, "other", 1, list.Get(), nullptr, nullptr, nullptr, &status), 0);
    // What the menu must still hold after each failed change.
    const std::vector<std::string> before = Held("menu");
    // Round n makes the nth allocation fail. The loop has no bound of its own: it ends when the
    // change needs fewer than n allocations and so meets no failure. If a change took five, rounds
    // 1 to 5 would fail and round 6 would succeed.
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        KivApiFailAllocation(n);
        const int32_t code =
            ClientApiSetCharMenu(&m_control, "menu", nullptr, nullptr, query.Get(), "changed", nullptr, nullptr, &status);
        // The flag is read right after the call, and then 0 switches the failure off. Were it left
        // on, the allocations made by Held could fail and be blamed on the server.
        const bool failed = KivApiAllocationFailed();
        KivApiFailAllocation(0);
        ClientApiFreeStatusList(&status, false);
        if (!failed) {
            EXPECT_EQ(code, 0);
            break;
        }
        EXPECT_EQ(code, 2);
        // Stops the test here, because the later rounds rely on the menu still being the old one.
        ASSERT_EQ(Held("menu"), before);
    }
    EXPECT_EQ(Held("menu"), menutest::Lines(*query));

    // A null definition leaves the stored one alone, so this call changes nothing but the name.
    ASSERT_EQ(ClientApiSetCharMenu(&m_control, "menu", "renamed", nullptr, nullptr, nullptr, nullptr, nullptr, &status),
        0);
    KivNameList names{};
    ASSERT_EQ(ClientApiGetListCharMenu(&m_control, 0, nullptr, nullptr, 0, &names, &status), 0);
    // "menu" was made before "other", so the order shows that the renamed menu went to the end
    // instead of keeping its place.
    EXPECT_EQ(Names(names), (std::vector<std::string>{"other", "renamed"}));
    EXPECT_EQ(Held("renamed"), menutest::Lines(*query));
    ClientApiFreeNameList(&names, false);
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedMenusTest, ADefinitionExpandsFromWhatTheServerHolds)
{
    const CTempFolder folder;
    // Covers a label with a value, a line ended by a carriage return and a line feed, an empty
    // line, and a label without a value. The folder object lives to the end of the test, so the
    // file is there when it is expanded.
    const std::string path = WriteWholeFile(folder.File("menu.txt"), "Red\tr\r\n\nBlue\n");

    struct Case
    {
        const char* sample;
        std::string items;
    };
    // The query finds the entry "open" and gives field 9 as label and field 8 as value. The SQL
    // row joins its two columns to the label "one 1" and takes the first as value. A form menu
    // uses the form's name for both, and a field menu pairs the field's name with its id.
    const Case cases[] = {
        {"list", "Fruit[Apple=ap Pear=pe] Nut=walnut"},
        {"query", "o=open"},
        {"sql", "one 1=one"},
        {"forms", "Orders=Orders"},
        {"fields", "Name=8 Code=9"},
    };
    KivStatusList status{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        menutest::CRecord definition;
        Sample(c.sample, definition);
        menutest::CRecord expanded;
        ASSERT_EQ(ClientApiExpandCharMenu(&m_control, definition.Get(), expanded.Get(), &status), 0);
        // Whatever kind goes in, the expansion is a list, the one kind that Items can read.
        EXPECT_EQ(expanded->menuType, static_cast<uint32_t>(KIV_CHAR_MENU_LIST));
        EXPECT_EQ(Items(*expanded), c.items);
    }
    menutest::CRecord fromFile;
    fromFile->menuType = KIV_CHAR_MENU_FILE;
    // The record gets an allocated copy and not a pointer into path, in keeping with its other
    // strings, which are released through the API.
    fromFile->u.file.fileName = KivApiStrDup(path.c_str());
    menutest::CRecord expanded;
    ASSERT_EQ(ClientApiExpandCharMenu(&m_control, fromFile.Get(), expanded.Get(), &status), 0);
    // The tab splits label from value, the carriage return is dropped, the empty line gives no
    // item, and a line without a tab is its own value.
    EXPECT_EQ(Items(*expanded), "Red=r Blue=Blue");
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedMenusTest, RefusalsAnswerTheirMessages)
{
    KivStatusList made{};
    menutest::CRecord list;
    Sample("list", list);
    // Two menus are needed: one to be changed or created again, and one whose name the rename runs
    // into.
    ASSERT_EQ(ClientApiCreateCharMenu(&m_control, "held", 1, list.Get(), nullptr, nullptr, nullptr, &made), 0);
    ASSERT_EQ(ClientApiCreateCharMenu(&m_control, "other", 1, list.Get(), nullptr, nullptr, nullptr, &made), 0);
    ClientApiFreeStatusList(&made, false);

    KivCharMenuStruct unknownKind{};
    unknownKind.menuType = 9;
    menutest::CRecord defined;
    Sample("defined", defined);
    menutest::CRecord query;
    Sample("query", query);
    // This record and the next two are fresh copies of the query sample with one thing altered
    // each, so that each refusal has a single cause.
    menutest::CRecord elsewhere;
    Sample("query", elsewhere);
    std::strcpy(elsewhere->u.query.server, "beta");
    menutest::CRecord unknownForm;
    Sample("query", unknownForm);
    std::strcpy(unknownForm->u.query.form, "Nope");
    menutest::CRecord unknownField;
    Sample("query", unknownField);
    unknownField->u.query.labelFields[0] = 77;
    menutest::CRecord sql;
    Sample("sql", sql);
    // The sample's command is owned by the record and has to be released before its pointer is
    // overwritten.
    KivApiRelease(sql->u.sql.command);
    sql->u.sql.command = KivApiStrDup("select nothing");
    menutest::CRecord noFile;
    noFile->menuType = KIV_CHAR_MENU_FILE;
    noFile->u.file.fileName = KivApiStrDup("/nonexistent/menu.txt");
    menutest::CRecord otherSubKind;
    Sample("forms", otherSubKind);
    otherSubKind->u.dataDict.subKind = KIV_MENU_DD_OTHER;
    // A list whose submenus nest deeper than the server expands.
    KivCharMenuStruct levels[KIV_MENU_MAX_DEPTH + 1] = {};
    KivCharMenuItemStruct items[KIV_MENU_MAX_DEPTH] = {};
    // Each list holds one item that opens the next list, so the items link one list more than
    // KIV_MENU_MAX_DEPTH. All of it is on the stack and is passed as plain pointers, not put in a
    // record.
    for (int i = 0; i < KIV_MENU_MAX_DEPTH; ++i) {
        levels[i].menuType = KIV_CHAR_MENU_LIST;
        levels[i].u.menuList = {1, &items[i]};
        items[i].itemType = KIV_MENU_ITEM_MENU;
        items[i].u.childMenu = &levels[i + 1];
    }
    // The innermost list stays empty, with its count of 0 from the initialiser, which ends the
    // chain.
    levels[KIV_MENU_MAX_DEPTH].menuType = KIV_CHAR_MENU_LIST;

    // Each call expands into a new record, so nothing is carried from one refusal to the next.
    const auto expand = [&](const KivCharMenuStruct* definition, KivStatusList* s) {
        menutest::CRecord expanded;
        return ClientApiExpandCharMenu(&m_control, definition, expanded.Get(), s);
    };
    const auto create = [&](const char* name, const KivCharMenuStruct* definition, KivStatusList* s) {
        return ClientApiCreateCharMenu(&m_control, name, 1, definition, nullptr, nullptr, nullptr, s);
    };
    // A null newName keeps the name and a null definition keeps the definition, so one helper
    // serves both renames and redefinitions.
    const auto change = [&](const char* name, const char* newName, const KivCharMenuStruct* definition,
                            KivStatusList* s) {
        return ClientApiSetCharMenu(&m_control, name, newName, nullptr, definition, nullptr, nullptr, nullptr, s);
    };
    ExpectRefusals({
        {"read of an unknown menu",
            [&](KivStatusList* s) {
                menutest::CRecord record;
                return ClientApiGetCharMenu(&m_control, "nope", nullptr, record.Get(), nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, s);
            },
            KIV_EMBEDDED_MSG_NO_MENU},
        {"change of an unknown menu", [&](KivStatusList* s) { return change("nope", nullptr, nullptr, s); },
            KIV_EMBEDDED_MSG_NO_MENU},
        {"deletion of an unknown menu", [&](KivStatusList* s) { return ClientApiDeleteCharMenu(&m_control, "nope", 0, s); },
            KIV_EMBEDDED_MSG_NO_MENU},
        {"a name that is held", [&](KivStatusList* s) { return create("held", list.Get(), s); },
            KIV_EMBEDDED_MSG_MENU_EXISTS},
        {"a rename to a held name", [&](KivStatusList* s) { return change("held", "other", nullptr, s); },
            KIV_EMBEDDED_MSG_MENU_EXISTS},
        {"no name", [&](KivStatusList* s) { return create("", list.Get(), s); }, KIV_EMBEDDED_MSG_BAD_MENU},
        {"no definition", [&](KivStatusList* s) { return create("new", nullptr, s); }, KIV_EMBEDDED_MSG_BAD_MENU},
        {"a kind above 6", [&](KivStatusList* s) { return create("new", &unknownKind, s); }, KIV_EMBEDDED_MSG_BAD_MENU},
        {"a change to a kind above 6", [&](KivStatusList* s) { return change("held", nullptr, &unknownKind, s); },
            KIV_EMBEDDED_MSG_BAD_MENU},
        {"expansion of nothing", [&](KivStatusList* s) { return expand(nullptr, s); }, KIV_EMBEDDED_MSG_CANNOT_EXPAND},
        {"expansion of a definition that names another",
            [&](KivStatusList* s) { return expand(defined.Get(), s); }, KIV_EMBEDDED_MSG_CANNOT_EXPAND},
        {"expansion on another server", [&](KivStatusList* s) { return expand(elsewhere.Get(), s); },
            KIV_EMBEDDED_MSG_CANNOT_EXPAND},
        {"expansion of a file that cannot be read", [&](KivStatusList* s) { return expand(noFile.Get(), s); },
            KIV_EMBEDDED_MSG_CANNOT_EXPAND},
        {"expansion of another data-dictionary sub-kind",
            [&](KivStatusList* s) { return expand(otherSubKind.Get(), s); }, KIV_EMBEDDED_MSG_CANNOT_EXPAND},
        {"expansion of submenus nested too deep", [&](KivStatusList* s) { return expand(&levels[0], s); },
            KIV_EMBEDDED_MSG_CANNOT_EXPAND},
        {"expansion of a query on an unknown form", [&](KivStatusList* s) { return expand(unknownForm.Get(), s); },
            KIV_MSG_NO_SUCH_FORM},
        {"expansion of a query on an unknown field", [&](KivStatusList* s) { return expand(unknownField.Get(), s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"expansion of a statement without rows", [&](KivStatusList* s) { return expand(sql.Get(), s); },
            KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT},
    });
    // The refused creations, renames and deletion must leave the server with the two menus made at
    // the start.
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetMenus().List().size(), 2u);
}

} // namespace kivops_menu_test
