/*
 * Checks the list classes behind the API's arrays of names, internal ids and statuses, and the
 * lists that own server names, name lists and form and server pairs. Data goes from an API struct
 * into a list and back, and some tests count outstanding API blocks to show that the list made
 * copies. On a name list GetAt also moves the cursor, so a test that checks the cursor does so
 * before it reads the names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "platform/ncmn/gndatetime.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/osutil.h"

namespace kvflist_test {

// Takes the list by non-const reference because GetAt moves the cursor; afterwards the cursor
// stands on the last name read.
std::vector<std::string> Names(CKivNameList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.emplace_back(list.GetAt(i)->GetName());
    }
    return names;
}

CKivNameList MakeNames(std::initializer_list<const char*> names)
{
    CKivNameList list;
    for (const char* name : names) {
        EXPECT_TRUE(list.Add(CKivNameType(name)));
    }
    return list;
}

// ---- name lists ----

TEST(KivNameListTest, ConvertsFromAndToTheApiList)
{
    const std::size_t before = KivApiOutstandingBlocks();
    KivNameList api{3, static_cast<KivNameType*>(KivApiAllocArray(3, sizeof(KivNameType)))};
    std::strcpy(api.nameList[0], "Form A");
    std::strcpy(api.nameList[1], "Form B");
    // Fills the whole entry without a terminator. The list has to cut it to 254 characters instead
    // of reading on into whatever follows.
    std::memset(api.nameList[2], 'x', KIV_NAME_SIZE); // not terminated

    CKivNameList list = MakeNames({"old"});
    EXPECT_TRUE(list.SetFromApi(api));
    // The API array is freed before the names are compared, so the list must hold copies, and the
    // block count must be back at its starting value.
    ClientApiFreeNameList(&api, false);
    EXPECT_EQ(KivApiOutstandingBlocks(), before);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Form A", "Form B", std::string(254, 'x')}));

    KivNameList back{};
    ASSERT_TRUE(list.ToApi(&back));
    ASSERT_EQ(back.numItems, 3u);
    EXPECT_STREQ(back.nameList[1], "Form B");
    // Index 254 is the place right after the longest name, so a name of 254 characters still comes
    // back terminated.
    EXPECT_EQ(back.nameList[2][254], '\0');

    CKivNameList empty;
    ASSERT_TRUE(empty.ToApi(&back));
    EXPECT_EQ(back.numItems, 0u);
    // An empty list converts to a null array, which a caller can tell from an allocated one of
    // length zero.
    EXPECT_EQ(back.nameList, nullptr);
}

TEST(KivNameListTest, SortRelinksByCollationAndPutsTheCursorFirst)
{
    CKivNameList list = MakeNames({"b", "a", "c", "a"});
    list.Sort();
    // Has to come before Names(), which would move the cursor to the end.
    EXPECT_EQ(list.GetCursorIndex(), 0);
    EXPECT_STREQ(static_cast<CKivNameType*>(list.GetCursorItem())->GetName(), "a");
    // Sorting keeps both entries named "a"; it doesn't merge duplicates.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "a", "b", "c"}));
    // The tail serves appends: a new name lands after "c".
    EXPECT_TRUE(list.Add(CKivNameType("0")));
    EXPECT_EQ(Names(list).back(), "0");

    CKivNameList empty;
    empty.Sort();
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(KivNameListTest, FindsAndRemovesNames)
{
    CKivNameList list = MakeNames({"ABC", "def", "ABC"});
    EXPECT_EQ(list.IndexOf("ABC", true), 0);
    // With true the comparison heeds case, so "abc" doesn't match "ABC".
    EXPECT_EQ(list.IndexOf("abc", true), -1);
    EXPECT_EQ(list.IndexOf("def", false), 1);
    EXPECT_EQ(list.IndexOf(nullptr, true), -1);
    EXPECT_TRUE(list.Contains("def", true));

    EXPECT_TRUE(list.Remove("ABC", true));
    // Only the first match goes; the second "ABC" stays and moves up to index 1.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"def", "ABC"}));
    EXPECT_FALSE(list.Remove("xyz", true));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(KivNameListTest, CopyFromTakesTheNamesAndTheCursor)
{
    CKivNameList source = MakeNames({"x", "y", "z"});
    // Called for its side effect: it puts the cursor on index 1, which the copy below has to take
    // over.
    source.GetAt(1);
    CKivNameList target = MakeNames({"old1", "old2"});
    target.CopyFrom(source);
    EXPECT_EQ(target.GetCursorIndex(), 1);
    EXPECT_EQ(Names(target), Names(source));
    EXPECT_STREQ(target.GetItemAt(2)->GetName(), "z");
    // An index past the end answers null, so callers need to check the pointer before using it.
    EXPECT_EQ(target.GetItemAt(3), nullptr);
}

// ---- id lists ----

TEST(KivInternalIdListTest, ConvertsIdsAndPermissionGroups)
{
    uint32_t ids[] = {7, 536870913};
    KivPermissionStruct permissions[] = {{3, 1}, {4, 2}};
    CKivInternalIdList list;
    EXPECT_TRUE(list.SetFromApi(KivInternalIdList{2, ids}));
    EXPECT_EQ(list.IndexOf(536870913), 1);

    // The first number of each permission becomes the id and the second is dropped, so {3, 1} and
    // {4, 2} give 3 and 4. The ids set before are replaced, not added to.
    EXPECT_TRUE(list.SetFromApiPermissions(KivPermissionList{2, permissions}));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0)->GetId(), 3u);
    EXPECT_EQ(list.GetAt(1)->GetId(), 4u);

    KivInternalIdList back{};
    ASSERT_TRUE(list.ToApi(&back));
    ASSERT_EQ(back.numItems, 2u);
    EXPECT_EQ(back.internalIdList[1], 4u);
}

TEST(KivInternalIdListTest, AddUniqueAnswersTrueForAPresentId)
{
    CKivInternalIdList list;
    EXPECT_EQ(list.IndexOf(5), -1);
    const uint32_t five = 5;
    EXPECT_TRUE(list.AddUnique(CKivInternalId(&five)));
    // The result says that the id is in the list, not that it was added, hence true with a count
    // still at 1. CKivServerNameList::AddUnique answers false in the same case.
    EXPECT_TRUE(list.AddUnique(CKivInternalId(&five)));
    EXPECT_EQ(list.GetCount(), 1);
}

// ---- status lists ----

KivStatusList MakeApiStatus(std::initializer_list<std::pair<int32_t, const char*>> entries)
{
    // The array and each text come from the API's allocator, so ClientApiFreeStatusList can
    // release the whole list as it would one that came from the API.
    KivStatusList api{static_cast<uint32_t>(entries.size()),
                      static_cast<KivStatusStruct*>(KivApiAllocArray(entries.size(), sizeof(KivStatusStruct)))};
    int i = 0;
    for (const auto& [number, text] : entries) {
        api.statusList[i++] = {2, number, KivApiStrDup(text), KivApiStrDup("appended")};
    }
    return api;
}

CKivStatusStruct MakeStatus(int32_t number, const char* text, uint32_t type = 2)
{
    CKivStatusStruct status;
    status.SetMessageType(type);
    status.SetMessageNum(number);
    status.SetMessageText(text);
    return status;
}

std::vector<int32_t> Numbers(CKivStatusList& list)
{
    std::vector<int32_t> numbers;
    for (int i = 0; i < list.GetCount(); ++i) {
        numbers.push_back(list.GetAt(i)->GetMessageNum());
    }
    return numbers;
}

// Gives an empty text when the number has no local message, which the AddStatus test uses to
// choose a number that isn't in the catalogue.
std::string LocalText(int32_t number)
{
    CGNString text;
    OSLoadString(text, number);
    return std::string(text);
}

TEST(KivStatusListTest, TakesOverAnApiListWithoutLeakingAndReplacesItsEntries)
{
    const std::size_t before = KivApiOutstandingBlocks();
    CKivStatusList list;
    list.Add(MakeStatus(1, "a"));
    list.Add(MakeStatus(2, "b"));
    list.Add(MakeStatus(3, "c"));

    KivStatusList api = MakeApiStatus({{302, "server text"}});
    // Replaces the three entries above rather than appending, and copies the texts: they're
    // compared only after the API list has been freed.
    list.SetFromApi(api);
    ClientApiFreeStatusList(&api, false);
    EXPECT_EQ(KivApiOutstandingBlocks(), before);

    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->GetMessageNum(), 302);
    EXPECT_STREQ(list.GetAt(0)->GetMessageText(), "server text");
    EXPECT_STREQ(list.GetAt(0)->GetAppendedText(), "appended");
}

TEST(KivStatusListTest, RoundTripsThroughItsApiForm)
{
    CKivStatusList list;
    list.Add(MakeStatus(302, "first", 1));
    list.Add(MakeStatus(10000, "second", 3));

    KivStatusList api{};
    ASSERT_TRUE(list.ToApi(&api));
    ASSERT_EQ(api.numItems, 2u);
    EXPECT_EQ(api.statusList[1].messageType, 3u);

    CKivStatusList copy;
    copy.SetFromApi(api);
    // Compares the lists entry by entry, while the full texts below also cover how the entries are
    // rendered.
    EXPECT_TRUE(copy == list);
    CGNString listText;
    CGNString copyText;
    list.GetFullText(listText);
    copy.GetFullText(copyText);
    EXPECT_EQ(listText, copyText);
}

TEST(KivStatusListTest, AddStatusTakesTheCatalogueTextElseTheClientApis)
{
    CKivStatusList list;
    ASSERT_TRUE(list.AddStatus(402, 2));
    // Without this check a missing message would let the next line pass by comparing two empty
    // texts.
    ASSERT_FALSE(LocalText(402).empty());
    EXPECT_EQ(list.GetAt(0)->GetMessageText(), LocalText(402));
    EXPECT_EQ(list.GetAt(0)->GetMessageType(), 2u);

    // Establishes that 99999 has no local text, so the message added below can come only from the
    // client API.
    ASSERT_TRUE(LocalText(99999).empty());
    ASSERT_TRUE(list.AddStatus(99999, 1));
    char* apiText = ClientApiGetTextForErrorMessage(99999);
    EXPECT_STREQ(list.GetAt(1)->GetMessageText(), apiText);
    // The returned text belongs to the caller and is released with std::free, after the
    // comparison.
    std::free(apiText);
}

TEST(KivStatusListTest, AddStatusNamesTheValidRangeOfDateAndTimeErrors)
{
    struct Case {
        int32_t number;
        void (*range)(CGNString&, CGNString&);
    };
    // Pairs each number with the function that yields its valid range. Dates, times and combined
    // values have different limits, so a mix-up between the three would show.
    const Case cases[] = {
        {1889, [](CGNString& a, CGNString& b) { CGNDateTime::GetMinMaxDateRange(3, a, b); }},
        {1891, [](CGNString& a, CGNString& b) { CGNDateTime::GetMinMaxTimeRange(a, b); }},
        {1892, [](CGNString& a, CGNString& b) { CGNDateTime::GetMinMaxDateTimeRange(3, a, b); }},
    };
    for (const Case& c : cases) {
        CGNString earliest;
        CGNString latest;
        c.range(earliest, latest);
        std::string expected = LocalText(c.number);
        for (const CGNString* part : {&earliest, &latest}) {
            const std::size_t marker = expected.find("%s");
            ASSERT_NE(marker, std::string::npos) << c.number;
            // The earliest value replaces the first "%s", so the next search finds the second one,
            // which takes the latest.
            expected.replace(marker, 2, part->CStr());
        }
        CKivStatusList list;
        ASSERT_TRUE(list.AddStatus(c.number, 2));
        EXPECT_EQ(list.GetAt(0)->GetMessageText(), expected) << c.number;
    }
}

TEST(KivStatusListTest, AddStatusFormattedSubstitutesWithoutFormatting)
{
    // The local text of 1889 holds two "%s"; the argument takes the first one only.
    std::string expected = LocalText(1889);
    const std::size_t marker = expected.find("%s");
    ASSERT_NE(marker, std::string::npos);
    expected.replace(marker, 2, "%d%n%s");

    CKivStatusList list;
    // The argument itself looks like a format. It must go in as plain text, because interpreting
    // %d or %n would read arguments that were never passed.
    ASSERT_TRUE(list.AddStatusFormatted(1889, CGNString("%d%n%s"), 2));
    EXPECT_EQ(list.GetAt(0)->GetMessageText(), expected);
}

TEST(KivStatusListTest, AddStatusWithDetailSetsTheDetailOfTheAddedEntry)
{
    CKivStatusList list;
    // An earlier entry with the same number, so that a detail set by looking up 402 would land on
    // the wrong one.
    list.AddStatus(402, 2);
    ASSERT_TRUE(list.AddStatusWithDetail(402, CGNString("line 12"), 2));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.GetAt(0)->GetDetailText().IsEmpty());
    EXPECT_EQ(list.GetAt(1)->GetDetailText(), "line 12");
}

TEST(KivStatusListTest, AddUniqueAndRemoveByNumber)
{
    CKivStatusList list;
    list.Add(MakeStatus(1, "a"));
    list.Add(MakeStatus(2, "b"));
    list.Add(MakeStatus(1, "c"));
    list.Add(MakeStatus(3, "d"));

    // Only the number decides: an entry 2 is present, so the new one with another text isn't
    // added, yet the answer is true.
    EXPECT_TRUE(list.AddUnique(MakeStatus(2, "other")));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.AddUnique(MakeStatus(4, "e")));
    EXPECT_EQ(list.GetCount(), 5);

    // Removes each entry with the number, so both the first and the third go in one call. A second
    // call finds none and answers false.
    EXPECT_TRUE(list.RemoveByNumber(1));
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_FALSE(list.RemoveByNumber(1));
    EXPECT_TRUE(list.RemoveByNumber(4));
    // Appending right after the last entry was removed shows that the end of the list was updated;
    // 5 has to follow 3.
    list.Add(MakeStatus(5, "f"));
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{2, 3, 5}));
}

TEST(KivStatusListTest, AddUserAndServerExtendsTheEntriesOfTheNumber)
{
    CKivStatusList list;
    CKivStatusStruct userEcho = MakeStatus(623, "Login failed");
    userEcho.SetAppendedText("Demo");
    CKivStatusStruct otherDetail = MakeStatus(623, "Again");
    otherDetail.SetAppendedText("locked");
    list.Add(userEcho);
    list.Add(otherDetail);
    list.Add(MakeStatus(9, "untouched"));

    // Extends both entries numbered 623 and leaves number 9 alone. An appended text that merely
    // repeats the user, "Demo", is cleared because the message now names the user; "locked" says
    // something else and stays.
    list.AddUserAndServer(CGNString("Demo"), CGNString("srv1"), 623);
    EXPECT_STREQ(list.GetAt(0)->GetMessageText(), "Login failed\r\n\tuser: Demo, server: srv1");
    EXPECT_EQ(list.GetAt(0)->GetAppendedText(), nullptr);
    EXPECT_STREQ(list.GetAt(1)->GetAppendedText(), "locked");
    EXPECT_STREQ(list.GetAt(2)->GetMessageText(), "untouched");
}

TEST(KivStatusListTest, FullTextJoinsEntriesWithCrLf)
{
    CKivStatusList list;
    // Starts with old content to show that an empty list clears the text and doesn't leave it as
    // it was.
    CGNString text("stale");
    list.GetFullText(text);
    EXPECT_EQ(text, "");

    list.Add(MakeStatus(302, "abc\n"));
    list.Add(MakeStatus(10000, "def", 1));
    list.GetFullText(text);
    // The newline that ends "abc\n" is dropped before the entries are joined. The first entry
    // carries its number in front and the second behind, in parentheses.
    EXPECT_EQ(text, "KIVERR [302] abc\r\ndef (KIVWARN 10000)");
}

TEST(KivStatusListTest, CopiesAndAppendsAreIndependent)
{
    CKivStatusList list;
    list.Add(MakeStatus(1, "a"));
    CKivStatusList copy(list);
    CKivStatusList assigned;
    assigned.Add(MakeStatus(9, "gone"));
    assigned = list;
    assigned.Append(copy);
    // Frees the source after copying and assigning. The entries read below must therefore belong
    // to the other two lists.
    list.Free(true);

    EXPECT_EQ(Numbers(copy), (std::vector<int32_t>{1}));
    EXPECT_EQ(Numbers(assigned), (std::vector<int32_t>{1, 1}));
    EXPECT_STREQ(assigned.GetAt(1)->GetMessageText(), "a");
}

// ---- owner lists ----

std::vector<std::string> ServerNames(const CKivServerNameList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.emplace_back(list.GetAt(i)->GetName());
    }
    return names;
}

TEST(KivServerNameListTest, OwnsCopiesOfItsNames)
{
    CKivServerNameList list;
    CKivServerNameType name("srv1");
    ASSERT_TRUE(list.AddItem(name));
    // Changes the original after it was added; the list must still say "srv1".
    name.SetName("changed");
    ASSERT_TRUE(list.InsertItem(0, CKivServerNameType("srv0")));
    // The list has two names, so index 5 lies beyond its end and the insertion is refused without
    // filling a gap.
    EXPECT_FALSE(list.InsertItem(5, CKivServerNameType("far")));
    EXPECT_EQ(ServerNames(list), (std::vector<std::string>{"srv0", "srv1"}));

    CKivServerNameList copy(list);
    CKivServerNameList assigned;
    EXPECT_TRUE(assigned.AddItem(CKivServerNameType("old")));
    assigned = list;
    // Self-assignment must keep the names, which the comparison with copy confirms further down.
    assigned = assigned;
    // The count is one past the last index and must be refused; index 0 then removes "srv0".
    EXPECT_FALSE(list.DeleteItem(list.GetCount()));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(ServerNames(list), (std::vector<std::string>{"srv1"}));
    EXPECT_EQ(ServerNames(copy), (std::vector<std::string>{"srv0", "srv1"}));
    EXPECT_EQ(ServerNames(assigned), ServerNames(copy));
    // Equal names must still be separate objects, or the two lists would delete the same one.
    EXPECT_NE(copy.GetAt(0), assigned.GetAt(0));

    list.Free();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(KivServerNameListTest, AddUniqueAnswersTrueOnlyWhenItAdds)
{
    CKivServerNameList list;
    EXPECT_TRUE(list.AddUnique("srv1", true));
    EXPECT_FALSE(list.AddUnique("srv1", true));
    // Upper case counts as a different name when case matters, so this one is added at index 1.
    EXPECT_TRUE(list.AddUnique("SRV1", true));
    EXPECT_EQ(list.IndexOf("SRV1", true), 1);
    EXPECT_EQ(list.IndexOf("srv2", false), -1);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(KivNameListListTest, CopiesAreDeep)
{
    CKivNameListList lists;
    EXPECT_TRUE(lists.AddItem(MakeNames({"a", "b"})));
    CKivNameListList copy(lists);
    // Empties the inner list of the original. A copy that shared the inner list would lose its
    // names as well.
    lists.GetAt(0)->Free(true);
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(Names(*copy.GetAt(0)), (std::vector<std::string>{"a", "b"}));
}

TEST(KivSchemaListTest, HoldsFormAndServerPairs)
{
    CKivSchemaList list;
    EXPECT_TRUE(list.AddItem(CKivSchemaListItem("Form", std::string(70, 's').c_str())));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list.GetAt(0)->GetSchemaName(), "Form");
    // Of the 70 characters given, 64 are kept: a long server name is cut, not refused.
    EXPECT_EQ(std::strlen(list.GetAt(0)->GetServerName()), 64u);
}

}  // namespace kvflist_test
