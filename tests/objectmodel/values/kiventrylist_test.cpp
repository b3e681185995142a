/*
 * Checks the columns, rows and row lists of an entry listing. Column definitions are written as
 * backslash-separated text and parsed back through a cursor, which also has to cope with cut-off
 * and malformed input. Rows hold one flat line of text, and a column is found by adding up the
 * widths and separators before it. Depending on a flag, the widths come from the column
 * definitions or from the row itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/values/kiventrylist.h"
#include "platform/ncmn/gnlist.h"
#include "tests/support/exactcopy.h"

namespace kiventrylist_test {

// The blanks are part of the key: a line with two leading blanks instead of three is refused
// further down.
constexpr char kKey[] = "   get-list-flds  : ";

CKivEntryListField Field(uint32_t id, uint32_t width, const char* separator)
{
    CKivEntryListField field;
    field.SetFieldId(id);
    field.SetWidth(width);
    field.SetSeparator(separator);
    return field;
}

std::vector<std::string> Strings(const CGNStringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        out.push_back(list.GetItem(i)->CStr());
    }
    return out;
}

CKivEntryListRow Row(const char* text)
{
    // Text beyond 255 bytes is cut, and the terminator is set by hand because strncpy leaves it
    // out then. The buffer ends with this function, so the row has to keep its own copy of the
    // text.
    char buffer[256];
    std::strncpy(buffer, text, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    return CKivEntryListRow(KivEntryListStruct{{0, nullptr}, buffer});
}

TEST(KivEntryListFieldTest, TextAndParseRoundTrip)
{
    struct Case
    {
        CKivEntryListField field;
        std::string text;
    };
    // The form is id, width, separator length, separator. A tab is given as the two characters
    // backslash and t, hence length 2. Ids are written as signed 32-bit numbers: 4000000000 less
    // 4294967296 gives -294967296, and parsing has to bring back the unsigned id.
    const std::vector<Case> cases = {
        {Field(1, 20, ";"), "1\\20\\1\\;"},
        {Field(8, 10, ""), "8\\10\\0\\"},
        {Field(536870913, 5, "\\t"), "536870913\\5\\2\\\\t"},
        {Field(4000000000u, 3, " | "), "-294967296\\3\\3\\ | "},
    };
    for (Case c : cases) {
        EXPECT_EQ(std::string(c.field.GetText()), c.text);
        const auto block = ExactCopy(c.text);
        const char* cursor = block.get();
        CKivEntryListField parsed;
        ASSERT_TRUE(parsed.Parse(&cursor)) << c.text;
        // The cursor stops right behind the separator, where a list parser goes on with the next
        // column.
        EXPECT_EQ(cursor, block.get() + c.text.size());
        EXPECT_EQ(parsed.GetFieldId(), c.field.GetFieldId());
        EXPECT_EQ(parsed.GetWidth(), c.field.GetWidth());
        EXPECT_STREQ(parsed.GetSeparator(), c.field.GetSeparator());
    }
}

TEST(KivEntryListFieldTest, SeparatorsAreCutAndCountedTextsChecked)
{
    CKivEntryListField field;
    field.SetSeparator("0123456789ABC");
    EXPECT_STREQ(field.GetSeparator(), "0123456789");

    // A separator length of 12 reads at most 10 bytes; the rest stays for the next reader.
    const auto block = ExactCopy("1\\5\\12\\abcdefghijkl");
    const char* cursor = block.get();
    ASSERT_TRUE(field.Parse(&cursor));
    EXPECT_STREQ(field.GetSeparator(), "abcdefghij");
    EXPECT_STREQ(cursor, "kl");

    // In order: four separator bytes announced but two present, a negative width, a negative
    // length, no length at all, and a length without the backslash after it. A failed parse leaves
    // the cursor where it was.
    for (const char* bad : {"1\\5\\4\\ab", "1\\-5\\1\\;", "1\\5\\-1\\;", "1\\5", "1\\5\\2"}) {
        const auto text = ExactCopy(bad);
        cursor = text.get();
        EXPECT_FALSE(field.Parse(&cursor)) << bad;
        EXPECT_EQ(cursor, text.get()) << bad;
    }
}

TEST(KivEntryListFieldListTest, DefinitionLineWritesAndReadsBack)
{
    CKivEntryListFieldList list;
    EXPECT_TRUE(list.AddItem(Field(1, 20, ";")));
    EXPECT_TRUE(list.AddItem(Field(8, 10, "")));
    // The count comes first, then the columns with a backslash between them. The final backslash
    // belongs to the second column, whose separator is empty.
    const std::string line = std::string(kKey) + "2\\1\\20\\1\\;\\8\\10\\0\\";
    EXPECT_EQ(std::string(list.GetText()), line);

    const auto block = ExactCopy(line);
    const char* cursor = block.get();
    CKivEntryListFieldList parsed;
    // Parsing must drop this column; otherwise the text written back would have three.
    EXPECT_TRUE(parsed.AddItem(Field(99, 1, "")));
    ASSERT_TRUE(parsed.Parse(&cursor));
    EXPECT_EQ(std::string(parsed.GetText()), line);
    EXPECT_EQ(*cursor, '\0');

    CKivEntryListFieldList empty;
    EXPECT_EQ(std::string(empty.GetText()), std::string(kKey) + "0\\");
}

TEST(KivEntryListFieldListTest, ACutOffLineFailsWithoutReadingPastItsEnd)
{
    const std::string line = std::string(kKey) + "2\\1\\20\\3\\;;;\\8\\10\\0\\";
    // Each proper prefix is tried, from the empty text up to the line without its last backslash.
    // Even that one fails, because the backslash is due although the separator after it is empty.
    for (std::size_t length = 0; length < line.size(); ++length) {
        const auto block = ExactCopy(line.substr(0, length));
        const char* cursor = block.get();
        CKivEntryListFieldList list;
        EXPECT_FALSE(list.Parse(&cursor)) << length;
    }
    for (const std::string& bad : {std::string("  get-list-flds  : 0\\"), std::string(kKey) + "-1\\"}) {
        const auto block = ExactCopy(bad);
        const char* cursor = block.get();
        CKivEntryListFieldList list;
        EXPECT_FALSE(list.Parse(&cursor)) << bad;
    }
}

TEST(KivEntryListFieldListTest, ApiFormCarriesEveryColumn)
{
    CKivEntryListFieldList list;
    EXPECT_EQ(list.ToApi()->numItems, 0u);
    EXPECT_TRUE(list.AddItem(Field(7, 12, "\\t")));
    EXPECT_TRUE(list.AddItem(Field(9, 4, ",")));
    KivEntryListFieldList* api = list.ToApi();
    ASSERT_EQ(api->numItems, 2u);
    EXPECT_EQ(api->fieldsList[0].fieldId, 7u);
    EXPECT_EQ(api->fieldsList[0].columnWidth, 12u);
    EXPECT_STREQ(api->fieldsList[0].separator, "\\t");
    // A second call builds the same two columns again and does not add to the first result.
    EXPECT_EQ(list.ToApi()->numItems, 2u);

    CKivEntryListFieldList copy;
    EXPECT_TRUE(copy.FromApiList(*list.ToApi()));
    EXPECT_EQ(std::string(copy.GetText()), std::string(list.GetText()));
    const CKivEntryListFieldList assigned = copy;
    EXPECT_EQ(assigned.GetCount(), 2);
}

// Three columns of width 5 with a tab between them. The separator is stored as two characters but
// takes one byte in a row, so the columns start at bytes 0, 6 and 12.
class EntryListRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(m_fields.AddItem(Field(static_cast<uint32_t>(i + 1), 5, "\\t")));
        }
    }

    CKivEntryListFieldList m_fields;
};

TEST_F(EntryListRowTest, ColumnsStartAfterTheWidthsAndSeparatorsBeforeThem)
{
    const CKivEntryListRow row = Row("aaaaa\tbbbbb\tccccc");
    CGNString out = "stale";
    row.GetColumnText(2, m_fields, out, false);
    EXPECT_STREQ(out, "ccccc");
    row.GetColumnText(0, m_fields, out, false);
    EXPECT_STREQ(out, "aaaaa");

    // Past the row's end or outside the fields the result is empty, never the last one.
    const CKivEntryListRow shortRow = Row("aaaaa\tbb");
    out = "stale";
    // Column 1 would cover bytes 6 to 10, but the row has only 8 bytes. The two letters that are
    // there are not returned: a column has to fit as a whole.
    shortRow.GetColumnText(1, m_fields, out, false);
    EXPECT_STREQ(out, "");
    out = "stale";
    row.GetColumnText(3, m_fields, out, false);
    EXPECT_STREQ(out, "");
}

TEST_F(EntryListRowTest, RowWidthsReplaceFieldWidthsWhereTheyAreNotZero)
{
    CKivEntryListRow row = Row("ab\tcdefg\txyz");
    uint32_t widths[] = {2, 0, 3};
    row.SetWidths(KivUnsignedIntList{3, widths});
    CGNString out;
    // With the flag set, the row's widths 2 and 3 count, and the zero in between falls back to the
    // field width 5. Column 2 starts at 2 + 1 + 5 + 1 = 9.
    row.GetColumnText(2, m_fields, out, true);
    EXPECT_STREQ(out, "xyz");
    // GetWidth gives the stored zero without falling back to the field, and zero again for an
    // index outside the widths.
    EXPECT_EQ(row.GetWidth(1), 0u);
    EXPECT_EQ(row.GetWidth(3), 0u);

    // A row keeps 500 widths at most; the other 100 are dropped, so index 500 reads as zero.
    std::vector<uint32_t> many(600, 1);
    row.SetWidths(KivUnsignedIntList{600, many.data()});
    EXPECT_EQ(row.GetWidth(499), 1u);
    EXPECT_EQ(row.GetWidth(500), 0u);
}

TEST_F(EntryListRowTest, SetColumnTextCutsPadsAndReplacesInPlace)
{
    CKivEntryListRow row = Row("aaaaa\tbbbbb\tccccc");
    CGNString text = "ab";
    row.SetColumnText(1, m_fields, text, false, true);
    // The text is changed for the caller too: it comes back padded or cut to the column width.
    EXPECT_STREQ(text, "ab   ");
    EXPECT_STREQ(row.GetText(), "aaaaa\tab   \tccccc");

    text = "toolongtext";
    row.SetColumnText(0, m_fields, text, false, true);
    EXPECT_STREQ(row.GetText(), "toolo\tab   \tccccc");

    // Without a fixed width the text keeps its own length.
    text = "Z";
    // Only byte 12 is overwritten, so the four letters behind it stay.
    row.SetColumnText(2, m_fields, text, false, false);
    EXPECT_STREQ(row.GetText(), "toolo\tab   \tZcccc");

    // A row that ends before the column is padded with blanks up to it.
    CKivEntryListRow shortRow = Row("x");
    text = "end";
    shortRow.SetColumnText(2, m_fields, text, false, true);
    // Column 2 starts at byte 12 and the row has one byte, so 11 blanks fill the gap. No
    // separators are written into it.
    EXPECT_EQ(std::string(shortRow.GetText()), "x" + std::string(11, ' ') + "end  ");

    text = "kept";
    // There is no column 7, so the caller's text is emptied and the row stays unchanged.
    row.SetColumnText(7, m_fields, text, false, true);
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(row.GetText(), "toolo\tab   \tZcccc");
}

TEST_F(EntryListRowTest, SplitColumnsByTheRowsWidths)
{
    m_fields.GetAt(1)->SetSeparator(";");
    CKivEntryListRow row = Row("ab\tcde;fg");
    uint32_t widths[] = {2, 3, 5};
    row.SetWidths(KivUnsignedIntList{3, widths});

    CGNStringList out;
    out.AddItem("old");
    // The old item is dropped. The third column has width 5 but only two bytes are left, and here,
    // unlike in GetColumnText, the remainder is returned.
    row.SplitColumns(m_fields, out, false);
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"ab", "cde", "fg"}));
    row.SplitColumns(m_fields, out, true);
    // With the flag set, each column keeps the separator that follows it. The last one has none
    // because the row ends there.
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"ab\t", "cde;", "fg"}));

    // Without widths every column is empty.
    Row("ab").SplitColumns(m_fields, out, false);
    EXPECT_EQ(Strings(out), (std::vector<std::string>{"", "", ""}));
}

TEST(KivEntryListListTest, RowsCompareByIdAndText)
{
    CKivEntryId a;
    a.FromText("A");
    char one[] = "one";
    char two[] = "two";
    // Both records have the same id, so only the text tells the rows apart.
    KivEntryListStruct records[] = {{*a.GetApi(), one}, {*a.GetApi(), two}};
    CKivEntryListList list;
    EXPECT_TRUE(list.FromApiList(KivEntryListList{2, records}));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetAt(1)->GetText(), "two");

    CKivEntryListList copy;
    copy.CopyFrom(list);
    EXPECT_TRUE(copy == list);
    copy.RemoveAt(1);
    EXPECT_FALSE(copy == list);
    // The count matches again, but the second row now reads "one" where the list has "two", so the
    // comparison has to look at the text.
    EXPECT_TRUE(copy.InsertAt(1, *list.GetAt(0)));
    EXPECT_FALSE(copy == list);
}

}  // namespace kiventrylist_test
