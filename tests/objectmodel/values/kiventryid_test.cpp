/*
 * Checks entry ids, which are texts split at bars into parts, and the lists that pair each id with
 * a number. Ids are made from text, copied or passed on in API form, and turned back into text for
 * comparison. Pointer comparisons tell the two kinds of API access apart: a copied id has a parts
 * array of its own, while the API form of a list borrows the arrays of its ids.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/values/kiventryid.h"
#include "objectmodel/values/kiventrylist.h"

namespace kiventryid_test {

std::string Text(const CKivEntryId& id)
{
    CGNString text;
    id.ToText(text);
    return text.CStr();
}

CKivEntryId Id(const char* text)
{
    CKivEntryId id;
    EXPECT_TRUE(id.FromText(text));
    return id;
}

TEST(KivEntryIdTest, TextSplitsAtBarsIntoPartsOfAtMostFifteenBytes)
{
    const std::string twoByte = "\xC3\xA9";
    struct Case
    {
        std::string text;
        uint32_t parts;
        std::string back;
    };
    // Empty text gives no parts, whereas the gap in "A||B" counts as an empty part. The 20 digits
    // are cut to 15, which loses the final 1. Fourteen letters and a two-byte character make 16
    // bytes, and a cut at 15 would split the character, so 14 remain.
    const std::vector<Case> cases = {
        {"A|B|C", 3, "A|B|C"},
        {"", 0, ""},
        {"00000000000000000001", 1, "000000000000000"},
        {std::string(14, 'x') + twoByte, 1, std::string(14, 'x')},
        {"A||B", 3, "A||B"},
    };
    for (const Case& c : cases) {
        CKivEntryId id;
        ASSERT_TRUE(id.FromText(c.text.c_str())) << c.text;
        EXPECT_EQ(id.GetPartCount(), c.parts) << c.text;
        EXPECT_EQ(Text(id), c.back) << c.text;
    }
}

TEST(KivEntryIdTest, CopiesOwnTheirPartsAndCompareByText)
{
    CKivEntryId id = Id("A|B");
    CKivEntryId copy(id);
    EXPECT_TRUE(copy == id);
    // Equal text is not enough here: a shared array would be changed or released through either
    // id.
    EXPECT_NE(copy.GetApi()->entryIdList, id.GetApi()->entryIdList);

    id.FromText("A|C");
    EXPECT_FALSE(copy == id);
    EXPECT_EQ(Text(copy), "A|B");
    EXPECT_FALSE(Id("A") == Id("A|B"));

    // Assigning an id its own record, or itself, keeps the parts.
    copy = *copy.GetApi();
    const CKivEntryId& self = copy;
    copy = self;
    EXPECT_EQ(Text(copy), "A|B");

    CKivEntryId fromRecord(*id.GetApi());
    EXPECT_EQ(Text(fromRecord), "A|C");
    fromRecord = CKivEntryId();
    EXPECT_EQ(fromRecord.GetPartCount(), 0u);
    EXPECT_EQ(fromRecord.GetApi()->entryIdList, nullptr);
}

TEST(KivEntryIdTest, CopyApiEntryIdMakesPartsOfItsOwn)
{
    const CKivEntryId id = Id("X|Y");
    KivEntryIdStruct copy{};
    ASSERT_TRUE(CopyApiEntryId(&copy, id.GetApi()));
    ASSERT_EQ(copy.numItems, 2u);
    EXPECT_NE(copy.entryIdList, id.GetApi()->entryIdList);
    EXPECT_STREQ(copy.entryIdList[1], "Y");
    // The record is a local variable, so only the parts it points to are to be released, not the
    // record itself.
    ClientApiFreeEntryId(&copy, false);

    const KivEntryIdStruct empty{0, nullptr};
    // The record still holds the values of the earlier copy, so copying an empty id has to reset
    // the pointer to null.
    ASSERT_TRUE(CopyApiEntryId(&copy, &empty));
    EXPECT_EQ(copy.entryIdList, nullptr);
}

TEST(KivEntryIdListTest, NumbersStayInStepWithTheIds)
{
    CKivEntryIdList list;
    ASSERT_TRUE(list.Reserve(3));
    // The temporary id is destroyed at the end of this statement, so the list must keep parts of
    // its own for the later reads.
    ASSERT_TRUE(list.Add(Id("1").GetApi(), 10));
    ASSERT_TRUE(list.Add(Id("3").GetApi(), 30));
    ASSERT_TRUE(list.InsertAt(1, Id("2").GetApi(), 20));
    EXPECT_FALSE(list.InsertAt(5, Id("9").GetApi(), 90));
    EXPECT_FALSE(list.Add(nullptr, 0));

    auto numbers = [](const CKivEntryIdList& ids) {
        std::vector<std::string> out;
        for (int i = 0; i < ids.GetCount(); ++i) {
            // Starting from -1 makes it visible if GetAt leaves the number unwritten.
            int32_t number = -1;
            const CKivEntryId* id = ids.GetAt(i, &number);
            out.push_back(Text(*id) + ":" + std::to_string(number));
        }
        return out;
    };
    EXPECT_EQ(numbers(list), (std::vector<std::string>{"1:10", "2:20", "3:30"}));

    ASSERT_TRUE(list.RemoveAt(0));
    // Two ids are left after the removal, so the highest valid index is 1.
    EXPECT_FALSE(list.RemoveAt(2));
    const CKivEntryIdList copy(list);
    list.Free();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(numbers(copy), (std::vector<std::string>{"2:20", "3:30"}));

    CKivEntryIdList assigned;
    assigned = copy;
    const CKivEntryIdList& self = assigned;
    assigned = self;
    EXPECT_EQ(numbers(assigned), numbers(copy));
}

TEST(KivEntryIdListTest, ApiFormRefersToTheIdsOwnParts)
{
    CKivEntryIdList list;
    KivEntryIdList* api = list.ToApi();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->numItems, 0u);
    EXPECT_EQ(api->entryIdList, nullptr);

    EXPECT_TRUE(list.Add(Id("A|B").GetApi(), 0));
    EXPECT_TRUE(list.Add(Id("C").GetApi(), 0));
    // The API form is asked for again because the additions came after the earlier call.
    api = list.ToApi();
    ASSERT_EQ(api->numItems, 2u);
    EXPECT_EQ(api->entryIdList[0].numItems, 2u);
    // The array is the id's own, not a copy, so the API form can be used only as long as the list
    // keeps these ids.
    EXPECT_EQ(api->entryIdList[0].entryIdList, list.GetAt(0)->GetApi()->entryIdList);
    EXPECT_EQ(api->entryIdList[1].entryIdList, list.GetAt(1)->GetApi()->entryIdList);
    // Rebuilding releases the earlier array (the sanitizer build sees a leak otherwise).
    EXPECT_EQ(list.ToApi()->numItems, 2u);
}

TEST(KivEntryIdListTest, FromRowsTakesEveryRowsIdWithNumberZero)
{
    KivEntryListStruct records[2] = {};
    CKivEntryId first = Id("R1");
    CKivEntryId second = Id("R2");
    char text[] = "row";
    records[0] = {*first.GetApi(), text};
    records[1] = {*second.GetApi(), text};
    CKivEntryListList rows;
    EXPECT_TRUE(rows.FromApiList(KivEntryListList{2, records}));

    CKivEntryIdList ids;
    // The old id and its number 5 must be gone after FromRows; the count of 2 below shows that the
    // rows replace the content.
    EXPECT_TRUE(ids.Add(Id("old").GetApi(), 5));
    ASSERT_TRUE(ids.FromRows(rows));
    ASSERT_EQ(ids.GetCount(), 2);
    int32_t number = -1;
    EXPECT_EQ(Text(*ids.GetAt(1, &number)), "R2");
    EXPECT_EQ(number, 0);
}

}  // namespace kiventryid_test
