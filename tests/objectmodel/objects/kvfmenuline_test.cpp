/*
 * Checks the translation between text lines and a menu record, in both directions. Decoding builds
 * a tree: the level at the start of a line says which open submenu the line goes into, and the
 * kind says which part of the record it fills. Encoding walks the tree back into lines and is
 * expected to refuse what decoding would not accept. The tests therefore pair round trips with
 * bodies and records that must be refused, and the fixture counts blocks to show that partly built
 * trees are released.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/objects/kvfmenuline.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnmessages.h"
#include "tests/support/charmenus.h"
#include "tests/support/kivoutofmemory.h"

namespace kvfmenuline_test {

using menutest::CRecord;
using menutest::DecodeLines;

class KivMenuLineTest : public ::testing::Test
{
protected:
    // The records are locals of the test bodies and are gone by now. That covers trees left half
    // built by a refused line, which have to be released like complete ones.
    ~KivMenuLineTest() override
    {
        EXPECT_EQ(KivHeapOutstandingBlocks(), 0u);
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }
};

TEST_F(KivMenuLineTest, EveryKindReadsAndWritesBackTheSameLines)
{
    for (const menutest::CSample& sample : menutest::Samples()) {
        CRecord record;
        ASSERT_EQ(DecodeLines(sample.lines, record.Get()), 0) << sample.name;
        EXPECT_EQ(record->menuType, sample.kind) << sample.name;
        // Comparing the lines as text catches a change in any part that they carry, so a new
        // sample is covered without checks of its own.
        EXPECT_EQ(menutest::Lines(*record), sample.lines) << sample.name;
    }
}

TEST_F(KivMenuLineTest, ALineBreakInAQueryValueStaysOnItsLine)
{
    // Byte 1 in an attachment value of the qualifier reads as a line break and is written as byte 1.
    const std::vector<std::string> lines{"0\\2\\6\\Orders\\1\\@\\8,9,0,0,-1\\1\\1\\4\\1\\1\\7\\2\\11\\5\\op\x01" "en\\"};
    CRecord record;
    ASSERT_EQ(DecodeLines(lines, record.Get()), 0);
    EXPECT_EQ(menutest::Lines(*record), lines);
}

TEST_F(KivMenuLineTest, LinesFillTheRecordOfTheirKind)
{
    const std::vector<menutest::CSample> samples = menutest::Samples();
    CRecord list;
    ASSERT_EQ(DecodeLines(samples[0].lines, list.Get()), 0);
    const KivCharMenuList& items = list->u.menuList;
    ASSERT_EQ(items.numItems, 2u);
    EXPECT_STREQ(items.charMenuList[0].label, "Fruit");
    // The item type says which member of the union is valid. It is asserted before childMenu is
    // followed, since a value item has no submenu there.
    ASSERT_EQ(items.charMenuList[0].itemType, KIV_MENU_ITEM_MENU);
    const KivCharMenuStruct& fruit = *items.charMenuList[0].u.childMenu;
    ASSERT_EQ(fruit.u.menuList.numItems, 2u);
    EXPECT_STREQ(fruit.u.menuList.charMenuList[1].u.value, "pe");
    EXPECT_STREQ(items.charMenuList[1].u.value, "walnut");

    CRecord query;
    ASSERT_EQ(DecodeLines(samples[1].lines, query.Get()), 0);
    EXPECT_STREQ(query->u.query.form, "Orders");
    EXPECT_STREQ(query->u.query.server, "@");
    // A minus sign stays with its number.
    const std::vector<uint32_t> labels(query->u.query.labelFields, query->u.query.labelFields + 5);
    // The fields are unsigned, so -1 is stored as 0xFFFFFFFF. Had the minus sign been taken for a
    // separator, the last entry would be 1.
    EXPECT_EQ(labels, (std::vector<uint32_t>{8, 9, 0, 0, 0xFFFFFFFFu}));
    EXPECT_EQ(query->u.query.valueField, 1u);
    EXPECT_EQ(query->u.query.flag, 1);
    EXPECT_EQ(query->u.query.qualifier.operation, KIV_COND_OP_REL_OP);
    EXPECT_EQ(query->u.query.form2[0], '\0');

    CRecord sql;
    ASSERT_EQ(DecodeLines(samples[3].lines, sql.Get()), 0);
    EXPECT_STREQ(sql->u.sql.command, "select a, b\nfrom t where 1");
    EXPECT_EQ(sql->u.sql.valueColumn, 1u);

    CRecord defined;
    ASSERT_EQ(DecodeLines(samples[4].lines, defined.Get()), 0);
    const KivCharMenuDefinedStruct& parts = defined->u.defined;
    // The counts are asserted before the arrays are indexed, because a list with no entries need
    // not have an array at all.
    ASSERT_EQ(parts.firstList.numItems, 1u);
    EXPECT_STREQ(parts.firstList.fieldValueList[0].value.u.charVal, "ab");
    EXPECT_EQ(parts.secondList.numItems, 0u);
    ASSERT_EQ(parts.references.numItems, 1u);
    EXPECT_EQ(parts.references.qualifierList[0].u.fieldId, 536u);
    EXPECT_STREQ(parts.text, "note");
    EXPECT_STREQ(parts.referencedName, "Sub");

    CRecord fields;
    ASSERT_EQ(DecodeLines(samples[6].lines, fields.Get()), 0);
    EXPECT_EQ(fields->u.dataDict.subKind, KIV_MENU_DD_FIELDS);
    EXPECT_STREQ(fields->u.dataDict.u.text, "Orders");
}

TEST_F(KivMenuLineTest, LevelsFollowTheLastSubmenu)
{
    CRecord record;
    // Back to level 0, then down again into the newest submenu; a kind-2 definition may
    // stand in a submenu.
    ASSERT_EQ(DecodeLines({"0\\1\\1\\A\\", "1\\1\\1\\a\\1\\x", "0\\1\\1\\B\\", "1\\2\\1\\F\\0\\\\0,0,0,0,0\\1\\0\\0\\"},
                  record.Get()),
        0);
    const KivCharMenuList& top = record->u.menuList;
    ASSERT_EQ(top.numItems, 2u);
    // The line for "a" goes into A, the submenu open at that time. After B has been opened, a
    // level 1 line goes into B, so A keeps its single item. The last line defines a query, which
    // makes B's submenu itself the query and not a list that contains one.
    EXPECT_EQ(top.charMenuList[0].u.childMenu->u.menuList.numItems, 1u);
    EXPECT_EQ(top.charMenuList[1].u.childMenu->menuType, KIV_CHAR_MENU_QUERY);

    // Fifteen levels deep is the most.
    std::vector<std::string> deep;
    // A line may go at most one level below the line before it, so the deepest list has to be
    // built up step by step from level 0.
    for (int level = 0; level < KIV_MENU_LINE_LEVELS; ++level) {
        deep.push_back(std::to_string(level) + "\\1\\1\\L\\");
    }
    CRecord deepest;
    EXPECT_EQ(DecodeLines(deep, deepest.Get()), 0);
    EXPECT_EQ(menutest::Lines(*deepest), deep);
    deep.push_back("16\\1\\1\\L\\");
    CRecord tooDeep;
    EXPECT_EQ(DecodeLines(deep, tooDeep.Get()), KIV_DEF_MALFORMED_VALUE);
}

// Each body is refused with its code, and no read passes the end of a line (every line sits
// in a block of its own size).
TEST_F(KivMenuLineTest, MalformedLinesAreRefusedWithTheirCode)
{
    // Each of these is one byte over its limit, 254 bytes for a name and 64 for a server, so a
    // limit that is off by one shows up here.
    const std::string longName(255, 'n');
    const std::string longServer(65, 's');
    struct Case
    {
        const char* what;
        std::vector<std::string> lines;
        int code;
        // Rows that give no version are decoded at 0. Only the statement row sets it, to 5, where
        // the same text is no longer accepted.
        uint32_t version = 0;
    };
    // Errors in the layout of a line give the malformed code, while an unknown kind and errors
    // inside a qualifier or value list keep their own codes. The huge counts must be checked
    // against the text that is left before they are used: 2147483647 added to a position would
    // overflow a signed 32-bit number. In "deeper after a value item", A has the value v and so no
    // submenu for a level 1 line to enter. In the reference count row, 12 covers eleven digits and
    // their backslash.
    const std::vector<Case> cases = {
        {"empty line", {""}, KIV_DEF_MALFORMED_VALUE},
        {"level without backslash", {"0"}, KIV_DEF_MALFORMED_VALUE},
        {"negative level", {"-1\\0\\"}, KIV_DEF_MALFORMED_VALUE},
        {"level 2 after level 0", {"0\\1\\1\\A\\", "2\\1\\1\\a\\1\\x"}, KIV_DEF_MALFORMED_VALUE},
        {"deeper after a value item", {"0\\1\\1\\A\\1\\v", "1\\1\\1\\a\\1\\x"}, KIV_DEF_MALFORMED_VALUE},
        {"level 16", {"16\\1\\1\\A\\"}, KIV_DEF_MALFORMED_VALUE},
        {"kind without backslash", {"0\\1"}, KIV_DEF_MALFORMED_VALUE},
        {"kind 7", {"0\\7\\"}, KIV_DECODE_BAD_MENU_KIND},
        {"huge kind", {"0\\4294967295\\"}, KIV_DECODE_BAD_MENU_KIND},
        {"second definition", {"0\\3\\1\\1\\f", "0\\3\\1\\1\\g"}, KIV_DEF_MALFORMED_VALUE},
        {"definition after items", {"0\\1\\1\\A\\1\\v", "0\\3\\1\\1\\g"}, KIV_DEF_MALFORMED_VALUE},
        {"list item without label", {"0\\1\\"}, KIV_DEF_MALFORMED_VALUE},
        {"empty label", {"0\\1\\0\\\\1\\v"}, KIV_DEF_MALFORMED_VALUE},
        {"label over 254 bytes", {"0\\1\\255\\" + longName + "\\1\\v"}, KIV_DEF_MALFORMED_VALUE},
        {"cut-off label", {"0\\1\\5\\ab"}, KIV_DEF_MALFORMED_VALUE},
        {"huge label count", {"0\\1\\2147483647\\ab"}, KIV_DEF_MALFORMED_VALUE},
        {"value over 255 bytes", {"0\\1\\1\\A\\256\\" + std::string(256, 'v')}, KIV_DEF_MALFORMED_VALUE},
        {"server name over 64 bytes", {"0\\2\\1\\F\\65\\" + longServer + "\\0,0,0,0,0\\1\\0\\0\\"},
            KIV_DEF_MALFORMED_VALUE},
        {"form name over 254 bytes", {"0\\2\\255\\" + longName + "\\1\\@\\0,0,0,0,0\\1\\0\\0\\"},
            KIV_DEF_MALFORMED_VALUE},
        {"query cut off", {"0\\2\\1\\F\\1\\@\\1,2"}, KIV_DEF_MALFORMED_VALUE},
        {"query qualifier that does not decode", {"0\\2\\1\\F\\1\\@\\0,0,0,0,0\\1\\0\\4\\1\\"},
            KIV_DECODE_BAD_QUALIFIER},
        {"file without text", {"0\\3\\1\\"}, KIV_DEF_MALFORMED_VALUE},
        {"file name over 254 bytes", {"0\\3\\1\\255\\" + longName}, KIV_DEF_MALFORMED_VALUE},
        {"statement at version 5", {"0\\4\\0\\\\1,0,0,0,0\\1\\1\\s"}, KIV_DEF_MALFORMED_VALUE, 5},
        {"statement server over 64 bytes", {"0\\4\\65\\" + longServer + "\\1\\1\\1\\s"}, KIV_DEF_MALFORMED_VALUE},
        {"empty statement", {"0\\4\\0\\\\1\\1\\0\\"}, KIV_DEF_MALFORMED_VALUE},
        {"statement longer than its text", {"0\\4\\0\\\\1\\1\\99\\s"}, KIV_DEF_MALFORMED_VALUE},
        {"definition list cut off", {"0\\5\\1\\M\\2\\1\\\\0\\\\0\\\\0\\\\0\\\\"}, KIV_DEF_MALFORMED_VALUE},
        {"definition list with a huge count", {"0\\5\\1\\M\\11\\999999999\\\\0\\\\0\\\\0\\\\0\\\\"},
            KIV_DEF_MALFORMED_VALUE},
        {"definition value type above 43", {"0\\5\\1\\M\\0\\\\9\\1\\7\\44\\1\\\\0\\\\0\\\\0\\\\"},
            KIV_DECODE_BAD_TYPE},
        {"reference count field over 10 characters", {"0\\5\\1\\M\\0\\\\0\\\\12\\12345678901\\\\0\\\\0\\\\"},
            KIV_MSG_BAD_ARGUMENT},
        {"reference of another operation", {"0\\5\\1\\M\\0\\\\0\\\\10\\1\\1\\4\\1\\7\\\\0\\\\0\\\\"},
            KIV_DEF_MALFORMED_VALUE},
        {"definition cut off", {"0\\5\\1\\M\\0\\\\0\\\\"}, KIV_DEF_MALFORMED_VALUE},
        {"dictionary server over 64 bytes", {"0\\6\\65\\" + longServer + "\\1\\2\\1\\3\\1\\"}, KIV_DEF_MALFORMED_VALUE},
        {"dictionary form cut off", {"0\\6\\0\\\\1\\2\\2\\3\\6\\Ord"}, KIV_DEF_MALFORMED_VALUE},
        {"dictionary empty form", {"0\\6\\0\\\\1\\2\\2\\3\\0\\\\"}, KIV_DEF_MALFORMED_VALUE},
    };
    for (const Case& c : cases) {
        // A new record for each row keeps a body that was refused halfway from affecting the next
        // one.
        CRecord record;
        EXPECT_EQ(DecodeLines(c.lines, record.Get(), c.version), c.code) << c.what;
    }
    // The same statement reads at an earlier version.
    CRecord earlier;
    // Success at version 4 shows that the row above fails because of the version and not because
    // of its text.
    EXPECT_EQ(DecodeLines({"0\\4\\0\\\\1,0,0,0,0\\1\\1\\s"}, earlier.Get(), 4), 0);
}

// The writer gives no lines that would not read back at the version: no statement from version 5
// on, at the top or in a submenu.
TEST_F(KivMenuLineTest, AStatementIsNotWrittenWhereItWouldNotReadBack)
{
    // The second body hides the statement in the submenu of A, so a version check on the top
    // record alone would miss it.
    for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
             {"0\\4\\0\\\\1,0,0,0,0\\1\\1\\s"}, {"0\\1\\1\\A\\", "1\\4\\0\\\\1,0,0,0,0\\1\\1\\s"}}) {
        CRecord record;
        ASSERT_EQ(DecodeLines(lines, record.Get()), 0);
        EXPECT_EQ(menutest::Lines(*record, 4), lines);
        std::vector<std::string> written{"kept"};
        EXPECT_FALSE(EncodeMenuLines(*record, written, 5)) << lines.back();
        // The output is all or nothing. For the second body the line for A comes before the
        // statement, yet it must not be left in the list when the statement is refused.
        EXPECT_EQ(written, std::vector<std::string>{"kept"});
    }
}

TEST_F(KivMenuLineTest, TextsThatLinesCannotHoldAreNotWritten)
{
    CRecord record;
    ASSERT_EQ(DecodeLines({"0\\1\\1\\A\\1\\v"}, record.Get()), 0);
    std::vector<std::string> lines{"kept"};
    // Set directly in the record, in place of the v that was decoded. Written out, the break would
    // cut the item's line in two, so the writer has to refuse it.
    record->u.menuList.charMenuList[0].u.value[0] = '\n';
    EXPECT_FALSE(EncodeMenuLines(*record, lines, 0));
    record->u.menuList.charMenuList[0].label[0] = '\0';
    EXPECT_FALSE(EncodeMenuLines(*record, lines, 0));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});

    CRecord empty;
    // Each line of a list describes an item, so a list without items has no line that could stand
    // for it.
    empty->menuType = KIV_CHAR_MENU_LIST;
    EXPECT_FALSE(EncodeMenuLines(*empty, lines, 0));
    CRecord none;
    // A record without a definition can be written, unlike the empty list: it becomes the single
    // line "0\0\", level 0 and kind 0.
    EXPECT_TRUE(EncodeMenuLines(*none, lines, 0));
    EXPECT_EQ(lines.back(), "0\\0\\");
}

TEST_F(KivMenuLineTest, RunningOutOfMemoryLeavesNothingBehind)
{
    for (const menutest::CSample& sample : menutest::Samples()) {
        ExpectOutOfMemoryHandled([&] {
            // The record lives inside the lambda, so whatever a broken-off decode has built is
            // released before the run returns.
            CRecord record;
            return DecodeLines(sample.lines, record.Get()) == 0;
        });
    }
}

}  // namespace kvfmenuline_test
