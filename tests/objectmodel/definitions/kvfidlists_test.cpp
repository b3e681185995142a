/*
 * Parses backslash-separated id lists into three containers and checks lookups, edits and the text
 * written back. The number map pairs ids with integers, the text list pairs an id with one text,
 * and the pair list gives each id two texts. They treat a wrong leading count differently: the map
 * takes the pairs it finds and succeeds, the text list keeps entries but returns an error code,
 * and the pair list refuses the text and keeps its earlier records.
 */
#include "objectmodel/definitions/kvfidlists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvfidlists_test {

TEST(IdNumberMap, ParsesPairsAndTheSpecialValue)
{
    CKivIdNumberMap map;
    // Read as id 5, then 2 pairs: 10 with 20, and -1 with 7. The key -1 marks the special value,
    // which is kept apart from the ordinary pairs.
    EXPECT_TRUE(map.Parse("5\\2\\10\\20\\-1\\7"));
    EXPECT_EQ(map.GetId(), 5u);
    int32_t value = 0;
    EXPECT_TRUE(map.Lookup(10, &value));
    EXPECT_EQ(value, 20);
    EXPECT_FALSE(map.Lookup(-1, &value)) << "the special value is no pair";
    EXPECT_TRUE(map.GetSpecial(&value));
    EXPECT_EQ(value, 7);

    CKivIdNumberMap truncated;
    EXPECT_TRUE(truncated.Parse("5\\3\\10\\20\\11"));
    EXPECT_TRUE(truncated.Lookup(10, &value));
    EXPECT_FALSE(truncated.Lookup(11, &value)) << "a pair without its value is not taken";
    EXPECT_FALSE(truncated.GetSpecial(&value));

    CKivIdNumberMap huge;
    // The count is only an upper limit: reading ends with the text, after the single pair 3 and 4.
    EXPECT_TRUE(huge.Parse("1\\2147483647\\3\\4"));
    EXPECT_TRUE(huge.Lookup(3, &value));
    EXPECT_EQ(value, 4);
}

TEST(IdTextList, ParseResults)
{
    struct Case {
        const char* text;
        int result;
        int count;
    };
    // Entries read before a count mismatch stay: a count of 2 with one entry keeps 1, and a count
    // of 1 with two entries also keeps 1. A negative count keeps none.
    const Case cases[] = {
        {"2\\5\\abc\\7\\def", 0, 2},
        {"2\\5\\abc", KIV_IDTEXT_BAD_COUNT, 1},
        {"1\\5\\abc\\7\\def", KIV_IDTEXT_BAD_COUNT, 1},
        {"1\\5\\", KIV_IDTEXT_MISSING_TEXT, 0},
        {"", KIV_IDTEXT_MISSING_TEXT, 0},
        {"-3\\5\\abc", KIV_IDTEXT_BAD_COUNT, 0},
        {"2147483647\\5\\abc", KIV_IDTEXT_BAD_COUNT, 1},
    };
    for (const Case& c : cases) {
        CKivIdTextList list;
        EXPECT_EQ(list.Parse(c.text), c.result) << c.text;
        EXPECT_EQ(list.GetCount(), c.count) << c.text;
    }
}

TEST(IdTextList, TextsByIdAndIndexAndWrittenBack)
{
    CKivIdTextList list;
    ASSERT_EQ(list.Parse("3\\5\\abc\\-7\\def\\9\\ghi"), 0);
    CGNString text;
    EXPECT_TRUE(list.GetTextById(-7, text));
    EXPECT_STREQ(text, "def");
    EXPECT_FALSE(list.GetTextById(6, text));
    EXPECT_TRUE(list.GetTextByIndex(2, text));
    EXPECT_STREQ(text, "ghi");
    // A failed lookup by index empties the output, which still held "ghi" from the call before.
    EXPECT_FALSE(list.GetTextByIndex(3, text));
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(list.GetText(), "3\\5\\abc\\-7\\def\\9\\ghi") << "negative ids survive a write and a read";

    ASSERT_EQ(list.Parse("1\\4\\x"), 0);
    EXPECT_STREQ(list.GetText(), "1\\4\\x") << "a parse replaces texts and ids together";

    CGNStringList texts;
    texts.AddItem("one");
    texts.AddItem("two");
    // Without an id array the texts are numbered by their index, from 0.
    list.Assign(texts, nullptr);
    EXPECT_STREQ(list.GetText(), "2\\0\\one\\1\\two");
    // Has one id for each text, in the same order.
    const int32_t ids[] = {40, 41};
    list.Assign(texts, ids);
    EXPECT_STREQ(list.GetText(), "2\\40\\one\\41\\two");

    CKivIdTextList copy(list);
    EXPECT_STREQ(copy.GetText(), "2\\40\\one\\41\\two");
    EXPECT_STREQ(CKivIdTextList().GetText(), "");
}

TEST(IdTextPairList, ParseAddLookupAndText)
{
    CKivIdTextPairList list;
    EXPECT_TRUE(list.Parse("2\\1\\a\\b\\2\\c\\d"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetText2(2), "d");
    EXPECT_EQ(list.GetText1(3), nullptr);

    EXPECT_TRUE(list.Parse("0"));
    EXPECT_EQ(list.GetCount(), 2) << "a count of 0 changes nothing";
    // The second text counts 3 records but holds 2. A refused parse must leave the two records of
    // the first parse in place.
    for (const char* bad : {"-1\\1\\a\\b", "3\\1\\a\\b\\2\\c\\d", "2147483647\\1\\a\\b"}) {
        EXPECT_FALSE(list.Parse(bad)) << bad;
        EXPECT_EQ(list.GetCount(), 2) << bad;
    }

    CKivIdTextPairList added;
    added.Add(4, "x", "y");
    EXPECT_EQ(added.GetCount(), 1);
    EXPECT_TRUE(added.Contains(4));
    // The texts stay with the record under its new id, so the setters below must address it as 6.
    added.ChangeId(4, 6);
    added.SetText1(6, "x1");
    added.SetText2(6, "y1");
    EXPECT_STREQ(added.GetText(), "1\\6\\x1\\y1");
}

TEST(IdTextPairList, MarkDeleted)
{
    struct Case {
        int32_t id;
        bool renumber;
        const char* text;
    };
    // Renumbering closes the gap: deleting 2 from 1, 2, 3 turns 3 into 2, and deleting 1 turns 2
    // and 3 into 1 and 2. An id above the others changes nothing.
    const Case cases[] = {
        {2, true, "2\\1\\a\\a\\2\\c\\c"},
        {2, false, "2\\1\\a\\a\\3\\c\\c"},
        {9, true, "3\\1\\a\\a\\2\\b\\b\\3\\c\\c"},
        {1, true, "2\\1\\b\\b\\2\\c\\c"},
    };
    for (const Case& c : cases) {
        CKivIdTextPairList list;
        ASSERT_TRUE(list.Parse("3\\1\\a\\a\\2\\b\\b\\3\\c\\c"));
        list.MarkDeleted(c.id, c.renumber);
        EXPECT_STREQ(list.GetText(), c.text) << c.id << " " << c.renumber;
        EXPECT_EQ(list.GetCount(), 3) << "deleted records stay counted";
    }

    CKivIdTextPairList list;
    ASSERT_TRUE(list.Parse("3\\5\\a\\a\\2\\b\\b\\3\\c\\c"));
    // No record has id 4, yet 5 still becomes 4; 2 and 3 lie below it and stay.
    list.MarkDeleted(4, true);
    EXPECT_STREQ(list.GetText(), "3\\4\\a\\a\\2\\b\\b\\3\\c\\c") << "greater ids move down without a deletion";
}

}  // namespace kvfidlists_test
