/*
 * Checks that value lists built from API records own what they hold. Each test fills an API list,
 * copies it into the list class, frees the source and then reads the copy, so a shared pointer
 * would show. The count of outstanding API blocks, taken first, must be back at the end.
 */
#include "objectmodel/values/kvfvaluelist.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kivapi/kivapi.h"

namespace kvfvaluelist_test {

// The value-initialised list starts with numItems 0, which doubles as the write index. The caller
// must release the blocks with the matching API free call.
KivValueList ApiList(std::initializer_list<const char*> texts)
{
    KivValueList list{};
    list.valueList = static_cast<KivValueStruct*>(KivApiAllocArray(texts.size(), sizeof(KivValueStruct)));
    for (const char* text : texts) {
        KivValueStruct& v = list.valueList[list.numItems++];
        v.dataType = KIV_DATA_TYPE_CHAR;
        v.u.charVal = KivApiStrDup(text);
    }
    return list;
}

TEST(ValueListTest, BuildsOwnCopiesFromTheApiListInOrder)
{
    const size_t blocks = KivApiOutstandingBlocks();
    CKivValueList values;
    CKivValueStruct old;
    old.SetIntegerValue(9);
    EXPECT_TRUE(values.AddValue(old));

    KivValueList api = ApiList({"first", "second", "third"});
    values.SetFromApiList(&api);
    ClientApiFreeValueList(&api, false);
    ASSERT_EQ(values.GetCount(), 3);
    EXPECT_STREQ(values.GetItem(0)->GetCharValue(), "first");
    EXPECT_STREQ(values.GetItem(2)->GetCharValue(), "third");

    // With three items, -1 and 3 lie just outside 0 to 2 and must change nothing.
    values.DeleteAt(-1);
    values.DeleteAt(3);
    EXPECT_EQ(values.GetCount(), 3);
    values.DeleteAt(1);
    EXPECT_STREQ(values.GetItem(1)->GetCharValue(), "third");
    EXPECT_TRUE(values.InsertValue(0, old));
    EXPECT_EQ(values.GetItem(0)->GetIntValue(), 9);

    // An empty source still replaces the old content.
    KivValueList empty{};
    values.SetFromApiList(&empty);
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(KivApiOutstandingBlocks(), blocks);
}

TEST(ValueListTest, ListsOfListsCopyDeeply)
{
    const size_t blocks = KivApiOutstandingBlocks();
    KivValueListList rows{};
    rows.valueListList = static_cast<KivValueList*>(KivApiAllocArray(2, sizeof(KivValueList)));
    rows.valueListList[0] = ApiList({"a", "b"});
    rows.valueListList[1] = ApiList({"c"});
    rows.numItems = 2;

    auto* table = new CKivValueListList;
    table->SetFromApiList(&rows);
    ClientApiFreeValueListList(&rows, false);
    CKivValueListList copy(*table);
    delete table;
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetItem(0)->GetCount(), 2);
    EXPECT_STREQ(copy.GetItem(1)->GetItem(0)->GetCharValue(), "c");

    copy.CopyFrom(copy);
    EXPECT_EQ(copy.GetCount(), 2);
    copy.DeleteAt(0);
    EXPECT_STREQ(copy.GetItem(0)->GetItem(0)->GetCharValue(), "c");
    // The copy still holds the row "c" here, so a live table must keep no API blocks.
    EXPECT_EQ(KivApiOutstandingBlocks(), blocks);
}

}  // namespace kvfvaluelist_test
