/*
 * Pins down how views are written as "vui" text blocks and read back, for one view and for a list
 * of views. The helpers build property lists and block texts, and the tests pass a char cursor by
 * address to the readers, then check both the members and where the cursor came to rest. The
 * cursor ends on the closing brace after a single view, past the block's line feed after a list
 * read, or at null when the text runs out. Malformed input is checked through the numbers left in
 * a status list.
 */
#include "objectmodel/definitions/kvfview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "tests/support/exactcopy.h"

namespace kvfviewtext_test {

// The key is also repeated on continuation lines, so tests that split a value put it in front of
// each piece.
const std::string kDisplayProp = "   display-prop   : ";

// The default-view property is left out altogether when isDefault is 0, so such a list holds the
// label alone.
CKivPropList Props(const char* label, uint32_t isDefault = 0)
{
    CKivPropList props;
    props.SetPropText(KIV_PROPERTY_LABEL, label);
    if (isDefault != 0)
        props.SetPropULong(KIV_PROPERTY_DEFAULT_VIEW, isDefault);
    return props;
}

// Writes from a copy, which lets callers pass a const list or a temporary.
std::string PropsText(const CKivPropList& props)
{
    CKivPropList copy(props);
    return copy.GetDefinitionText();
}

// The brace follows the properties directly, as the writer puts it, and no line feed comes after
// it. Callers add one where another block or line follows. The extra lines must be complete, each
// with its own line feed, because they stand between the id and the display properties.
std::string Block(uint32_t id, const std::string& props, const std::string& extra = "")
{
    return "vui  {\n   id             : " + std::to_string(id) + "\n" + extra + kDisplayProp + props + "}";
}

// Returns the numbers in list order, so a comparison also proves that nothing else was reported.
// An entry of another type fails the test but is still collected.
std::vector<int32_t> StatusNumbers(CKivStatusList& status)
{
    std::vector<int32_t> numbers;
    for (int i = 0; i < status.GetCount(); ++i) {
        EXPECT_EQ(status.GetAt(i)->GetMessageType(), CKivStatusStruct::kError);
        numbers.push_back(status.GetAt(i)->GetMessageNum());
    }
    return numbers;
}

TEST(VuiText, AViewWritesItsBlockAndReadsItBack)
{
    CKivVui view;
    view.m_id = 1234;
    view.m_timestamp = 99;
    view.m_props = std::make_unique<CKivPropList>(Props("Main"));
    const std::string props = PropsText(*view.m_props);
    const std::string written = view.GetDefinitionText();
    EXPECT_EQ(written, "vui  {\n   id             : 1234\n   timestamp      : 99\n" + kDisplayProp + props + "}");

    // These members are preset because the block either lacks their lines, as with name and type,
    // or carries a line the reader passes over, as with the timestamp 99.
    CKivVui read;
    read.m_timestamp = 5;
    read.m_name = "kept";
    read.m_type = 7;
    std::string text = written;
    char* cursor = text.data();
    ASSERT_TRUE(read.ReadDefinition(&cursor));
    // The brace shares its line with the property value, so the reader has to stop right behind
    // the counted value and not at the end of the line.
    EXPECT_EQ(*cursor, '}');
    EXPECT_EQ(read.m_id, 1234u);
    EXPECT_TRUE(*read.m_props == *view.m_props);
    EXPECT_EQ(read.m_timestamp, 5) << "the timestamp is not read";
    EXPECT_STREQ(read.m_name, "kept");
    EXPECT_EQ(read.m_type, 7);
}

TEST(VuiText, NumbersWrittenUnsignedReadBackWhole)
{
    // The count 2 is followed by two properties of three numbers each. Their last numbers,
    // 4294967295 and 2147483648, lie above the signed 32-bit maximum of 2147483647, so a signed
    // conversion on the way in or out would change the text.
    const std::string props = "2\\5\\40\\4294967295\\6\\6\\2147483648\\";
    std::unique_ptr<char[]> exact = ExactCopy(Block(8, props + "\n"));
    char* cursor = exact.get();
    CKivVui read;
    ASSERT_TRUE(read.ReadDefinition(&cursor));
    ASSERT_NE(read.m_props, nullptr);
    EXPECT_EQ(PropsText(*read.m_props), props);
}

TEST(VuiText, ViewsWithoutOrWithEmptyPropertiesReadBack)
{
    CKivVui bare;
    bare.m_id = 7;
    const std::string written = bare.GetDefinitionText();
    // The tail is the key plus one character for the brace: a view without a property list writes
    // nothing between them.
    EXPECT_EQ(written.substr(written.size() - kDisplayProp.size() - 1), kDisplayProp + "}");

    // An empty list writes its count, which must not hide the closing brace.
    CKivVui empty;
    empty.m_id = 8;
    empty.m_props = std::make_unique<CKivPropList>();
    // Line feeds separate the blocks, but the last one has none after its brace, which is why the
    // cursor is null at the end.
    std::string text = written + "\n" + empty.GetDefinitionText() + "\n" + Block(9, PropsText(Props("Nine")));

    CKivVuiList list;
    char* cursor = text.data();
    ASSERT_TRUE(list.ReadDefinition(&cursor));
    ASSERT_EQ(list.GetViewCount(), 3);
    EXPECT_EQ(list.GetViewIdAt(0), 7u);
    EXPECT_EQ(list.GetViewIdAt(1), 8u);
    EXPECT_EQ(list.GetViewIdAt(2), 9u);
    // View 7 was written without a list and still gets one when read, so absent and empty
    // properties look the same afterwards.
    EXPECT_EQ(list.GetViewProps(7)->GetCount(), 0);
    EXPECT_EQ(list.GetViewProps(8)->GetCount(), 0);
    EXPECT_EQ(cursor, nullptr);
}

TEST(VuiText, ViewListsReadWriteAndReadAgainAlike)
{
    // The three blocks differ in their optional lines: the first has name, label and locale, the
    // second a type and a blank locale, the third none of them.
    std::string text =
        Block(101, PropsText(Props("Admin")),
            "   name           : Admin View\n   label          : Admin\n   vui-locale     : en_US\n") +
        "\n" + Block(102, PropsText(Props("Web")), "   vui-type       : 3\n   vui-locale     :    \n") + "\n" +
        Block(103, PropsText(Props("Third"))) + "\nend\n";

    CKivVuiList first;
    char* cursor = text.data();
    ASSERT_TRUE(first.ReadDefinition(&cursor));
    // A line that opens no block ends the run without an error and is left for the caller to read.
    EXPECT_STREQ(cursor, "end\n");
    ASSERT_EQ(first.GetViewCount(), 3);
    // No view here carries the default-view property, and the first one read is current.
    EXPECT_EQ(first.GetCurrentViewId(), 101);
    EXPECT_STREQ(first.FindView(102)->m_locale, "NOLOCALE");
    EXPECT_EQ(first.FindView(102)->m_type, 3);

    std::string written = first.GetDefinitionText();
    CKivVuiList second;
    cursor = written.data();
    ASSERT_TRUE(second.ReadDefinition(&cursor));
    ASSERT_EQ(second.GetViewCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Views are paired by id and not by position, so the order is left to the text comparison
        // after the loop.
        const CKivVui* a = first.FindView(first.GetViewIdAt(i));
        const CKivVui* b = second.FindView(first.GetViewIdAt(i));
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(a->m_name, b->m_name);
        EXPECT_STREQ(a->m_label, b->m_label);
        EXPECT_STREQ(a->m_locale, b->m_locale);
        EXPECT_EQ(a->m_type, b->m_type);
        EXPECT_TRUE(*a->m_props == *b->m_props);
        EXPECT_EQ(b->m_state, CKivVui::kChanged) << "views read from text are written by the next save";
    }
    // Writing what was read from written text must give the same text again, including the order
    // of the views.
    EXPECT_EQ(second.GetDefinitionText(), written);
}

TEST(VuiText, ContinuedDisplayPropertiesAreJoined)
{
    CKivPropList props = Props("A label long enough to be split over three lines");
    props.SetPropULong(KIV_PROPERTY_LOCALE_FLAG, 1);
    const std::string value = PropsText(props);
    const size_t third = value.size() / 3;
    // The last piece takes what the division leaves over: 65 characters would be cut into 21, 21
    // and 23. The first and last lines end in an ampersand and the middle one does not, so joining
    // must work with and without it, and the ampersand must not end up in the value.
    const std::string lines = kDisplayProp + value.substr(0, third) + "&\n" + kDisplayProp +
                              value.substr(third, third) + "\n" + kDisplayProp + value.substr(2 * third) + "&\n";
    std::string text = "vui  {\n   id             : 5\n" + lines + "   name           : after\n}\nrest";

    CKivVui view;
    char* cursor = text.data();
    ASSERT_TRUE(view.ReadDefinition(&cursor));
    EXPECT_TRUE(*view.m_props == props);
    EXPECT_STREQ(view.m_name, "after") << "reading goes on at the line after the run";
    // With the brace on a line of its own, the cursor stops at the start of that line and the
    // caller steps over it.
    EXPECT_STREQ(cursor, "}\nrest");
}

TEST(VuiText, LineValuesWithoutALineFeedKeepTheMember)
{
    // The text ends right after the value. The read still succeeds, but a value that no line feed
    // ends is not taken over.
    for (const char* key : {"   name           : ", "   label          : ", "   vui-locale     : "}) {
        std::string text = std::string("vui  {\n") + key + "new";
        CKivVui view;
        // All three members start alike, so a value that landed in the wrong one would show too.
        view.m_name = view.m_label = view.m_locale = "old";
        char* cursor = text.data();
        ASSERT_TRUE(view.ReadDefinition(&cursor)) << key;
        EXPECT_EQ(cursor, nullptr);
        EXPECT_STREQ(view.m_name, "old") << key;
        EXPECT_STREQ(view.m_label, "old") << key;
        EXPECT_STREQ(view.m_locale, "old") << key;
    }
}

TEST(VuiText, ABlockReplacesTheViewOfItsId)
{
    CKivVuiList list;
    std::string text = Block(10, PropsText(Props("Ten"))) + "\n" + Block(11, PropsText(Props("Eleven")));
    char* cursor = text.data();
    ASSERT_TRUE(list.ReadDefinition(&cursor));
    // Views read from text start as changed. Setting this one in step makes it stand for a view
    // that is already stored, whose replacement has to be remembered as a removal.
    list.FindView(11)->m_state = CKivVui::kInStep;

    std::string block = Block(11, PropsText(Props("New eleven", 1))) + "\nnext";
    cursor = block.data();
    ASSERT_TRUE(list.ReadViewBlock(&cursor));
    // Just one block is consumed, together with the line feed after its brace.
    EXPECT_STREQ(cursor, "next");
    EXPECT_EQ(list.GetViewCount(), 2);
    EXPECT_EQ(list.GetDeletedViewCount(), 1) << "the view it replaced waits as removed";
    CGNString label;
    list.GetLabel(11, label);
    EXPECT_STREQ(label, "New eleven");
    EXPECT_EQ(list.GetCurrentViewId(), 11) << "property 161 makes it current";

    // AddView hands back the id it chose, and the block below must use that id to replace the view
    // rather than add another.
    uint32_t added = 0;
    list.AddView("added", 0, &added, true, false);
    std::string replaceNew = Block(added, PropsText(Props("again")));
    cursor = replaceNew.data();
    ASSERT_TRUE(list.ReadViewBlock(&cursor));
    EXPECT_EQ(list.GetDeletedViewCount(), 1) << "a new view is replaced outright";
    // The replacing block has no default-view property, so view 11 stays current.
    EXPECT_EQ(list.GetCurrentViewId(), 11);
}

TEST(VuiText, MalformedBlocksAreReportedWithoutReadingPastTheText)
{
    const std::string good = Block(1, PropsText(Props("One"))) + "\n";
    // The number is the single status entry expected from the refused block.
    struct Case {
        const char* name;
        std::string text;
        int32_t number;
    };
    // The counts promise more than the text holds: five properties where one follows, or 90
    // characters where "abc" is left. The missing block start has one space before the brace
    // instead of two, and 1e700 is beyond the largest double, about 1.8e308.
    const std::vector<Case> cases = {
        {"block start missing", "vui {\n   id             : 2\n}", KIV_DEF_MISSING_LINE},
        {"property count beyond the text", Block(2, "5\\20\\4\\3\\abc\\"), KIV_DEF_MALFORMED_VALUE},
        {"negative property count", Block(2, "-1\\"), KIV_DEF_MALFORMED_VALUE},
        {"counted text beyond the text", "vui  {\n" + kDisplayProp + "1\\20\\4\\90\\abc", KIV_DEF_MALFORMED_VALUE},
        {"property without its value", "vui  {\n" + kDisplayProp + "1\\20\\", KIV_DEF_MALFORMED_VALUE},
        {"continued value that does not read", "vui  {\n" + kDisplayProp + "2\\20\\4\\3\\a&\n" + kDisplayProp + "bc",
            KIV_DEF_MALFORMED_VALUE},
        {"real beyond the range of a real", Block(2, "1\\5\\3\\1e700\\"), KIV_DEF_MALFORMED_VALUE},
    };
    for (const Case& c : cases) {
        std::unique_ptr<char[]> single = ExactCopy(c.text);
        char* cursor = single.get();
        CKivStatusList status;
        CKivVuiList list;
        EXPECT_FALSE(list.ReadViewBlock(&cursor, &status)) << c.name;
        EXPECT_EQ(StatusNumbers(status), std::vector<int32_t>{c.number}) << c.name;

        // In a run of blocks, the views read before the bad one stay.
        std::unique_ptr<char[]> run = ExactCopy(good + c.text);
        // The same list is used again. Its final count of 1 shows that neither the refused single
        // block nor the bad block in the run left a view behind.
        cursor = run.get();
        CKivStatusList runStatus;
        const bool read = list.ReadDefinition(&cursor, &runStatus);
        if (c.number == KIV_DEF_MISSING_LINE) {
            EXPECT_TRUE(read) << "a run of blocks ends at the first line that opens none";
            EXPECT_EQ(runStatus.GetCount(), 0);
        } else {
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(StatusNumbers(runStatus), std::vector<int32_t>{c.number}) << c.name;
        }
        EXPECT_EQ(list.GetViewCount(), 1) << c.name;
    }

    // The brace is missing, but the name line has its line feed, so its value is taken.
    std::unique_ptr<char[]> truncated = ExactCopy("vui  {\n   id             : 3\n   name           : cut\n");
    char* cursor = truncated.get();
    CKivVuiList list;
    EXPECT_TRUE(list.ReadDefinition(&cursor)) << "a text that ends inside a block ends the block";
    EXPECT_STREQ(list.FindView(3)->m_name, "cut");
}

}  // namespace kvfviewtext_test
