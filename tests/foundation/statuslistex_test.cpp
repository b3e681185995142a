// The error list: its type state follows the text entries added with a type, the warnings and
// errors tests follow the statuses of its entries, and copies, deletions and emptying never let
// two lists delete the same entries nor a list delete entries it does not own.
#include "foundation/statuslistex.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objectmodel/definitions/kvffield.h"
#include "platform/kivapi/kivalloc.h"
#include "tests/support/kivoutofmemory.h"
#include "tests/support/testnames.h"

namespace statuslistex_test {

// Checks a list whose entries each carry a text or a field, and possibly a status list. Statuses
// builds status lists from plain rows and Numbers reads the message numbers back, so the
// expectations can be written as short number lists. Two tables cover the type state and the
// warnings and errors tests. The later tests follow ownership through copying, assigning, deleting
// and emptying, and through views that merely point to another list's entries. The last one
// repeats additions and a copy while allocations fail.
struct Status
{
    uint32_t type;
    int32_t number;
    const char* text;
};

// An empty vector gives an empty status list, which the case "an empty entry passes both" needs.
CKivStatusList Statuses(const std::vector<Status>& statuses)
{
    CKivStatusList list;
    for (const Status& s : statuses) {
        CKivStatusStruct status;
        status.SetMessageType(s.type);
        status.SetMessageNum(s.number);
        status.SetMessageText(s.text);
        list.Add(status);
    }
    return list;
}

// The numbers come back in list order, so one comparison checks count, content and order together.
std::vector<int32_t> Numbers(CKivStatusList& list)
{
    std::vector<int32_t> numbers;
    for (int i = 0; i < list.GetCount(); ++i) {
        numbers.push_back(list.GetAt(i)->GetMessageNum());
    }
    return numbers;
}

struct TypeCase
{
    const char* name;
    std::vector<UINT> types;  // of the text entries, in the order added
    // In the table 0 stands for warnings only, 1 for errors only, 2 for both and 3 for no typed
    // entry yet.
    int state;
    int allWarnings;
    int allErrors;
};

void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Type 1 is a warning and 2 an error. For {1, 2} the state goes from 3 to 0 and then to 2. A 0 or
// 3 after a warning leaves the state at 0, while a 0 that comes first sets it to 1.
const TypeCase kTypes[] = {
    {"none yet", {}, 3, 1, 1},
    {"a warning", {1}, 0, 1, 0},
    {"an error", {2}, 1, 0, 1},
    {"a warning, then an error", {1, 2}, 2, 0, 0},
    {"an error, then a warning", {2, 1}, 2, 0, 0},
    {"a note after a warning leaves warnings only", {1, 0}, 0, 1, 0},
    {"a fatal after a warning leaves warnings only", {1, 3}, 0, 1, 0},
    {"a note first counts as an error", {0}, 1, 0, 1},
    {"an error, then a fatal", {2, 3}, 1, 0, 1},
};

class TypeStateTest : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(TypeStateTest, FollowsTheTextEntriesAddedWithAType)
{
    CStatusListEx list;
    for (UINT type : GetParam().types) {
        EXPECT_EQ(list.AddItem(CString("text"), type), 1);
    }
    EXPECT_EQ(list.GetTypeState(), GetParam().state);
    // The argument -1 matches no status number used here, so nothing is ignored.
    EXPECT_EQ(list.AreAllEntriesWarnings(-1), GetParam().allWarnings);
    EXPECT_EQ(list.AreAllEntriesErrors(-1), GetParam().allErrors);
    // Text entries hold no statuses, and this count is of statuses, so it stays 0 whatever the
    // types were.
    EXPECT_EQ(list.CountTotalErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, TypeStateTest, ::testing::ValuesIn(kTypes), NameOfCase());

struct MixCase
{
    const char* name;
    // One inner vector for each entry, holding that entry's statuses.
    std::vector<std::vector<Status>> entries;
    // The number of a warning that the errors test lets pass; -1 for none.
    LONG ignored;
    int allWarnings;
    int allErrors;
};

void PrintTo(const MixCase& c, std::ostream* out)
{
    *out << c.name;
}

// With 10 ignored, error 20 and warning 10 pass as errors only, since the warning is skipped. They
// do not pass as warnings, because error 20 remains. Warning 11 is not skipped, so there both
// answers are 0.
const MixCase kMixes[] = {
    {"warnings in two entries", {{{1, 10, "w"}}, {{1, 11, "w"}}}, -1, 1, 0},
    {"errors in two entries", {{{2, 20, "e"}}, {{2, 21, "e"}, {2, 22, "e"}}}, -1, 0, 1},
    {"a warning among errors", {{{2, 20, "e"}, {1, 10, "w"}}}, -1, 0, 0},
    {"the ignored warning counts as an error too", {{{2, 20, "e"}, {1, 10, "w"}}}, 10, 0, 1},
    {"an ignored warning of another number does not", {{{2, 20, "e"}, {1, 11, "w"}}}, 10, 0, 0},
    {"notes are neither", {{{0, 5, "n"}}}, -1, 0, 0},
    {"an empty entry passes both", {{}, {{1, 10, "w"}}}, -1, 1, 0},
};

class StatusMixTest : public ::testing::TestWithParam<MixCase>
{
};

TEST_P(StatusMixTest, TellsWarningsFromErrors)
{
    CStatusListEx list;
    int total = 0;
    for (const auto& entry : GetParam().entries) {
        CKivStatusList statuses = Statuses(entry);
        EXPECT_EQ(list.AddItem(statuses, CString("entry")), 1);
        // Statuses are counted, not entries: "errors in two entries" gives 1 + 2 = 3.
        total += static_cast<int>(entry.size());
    }
    EXPECT_EQ(list.AreAllEntriesWarnings(GetParam().ignored), GetParam().allWarnings);
    EXPECT_EQ(list.AreAllEntriesErrors(GetParam().ignored), GetParam().allErrors);
    EXPECT_EQ(list.CountTotalErrors(), total);
}

INSTANTIATE_TEST_SUITE_P(Mixes, StatusMixTest, ::testing::ValuesIn(kMixes), NameOfCase());

TEST(CStatusListEx, KeepsEachEntrysParts)
{
    // Taken before the API list is allocated, so that the count after freeing it can be compared.
    const size_t before = KivApiOutstandingBlocks();
    CKivDataField field;
    field.SetName("Status");
    CKivStatusList first = Statuses({{2, 307, "one"}});
    CKivStatusList second = Statuses({{1, 10, "two"}, {2, 311, "three"}});

    KivStatusList api{};
    api.numItems = 1;
    api.statusList = static_cast<KivStatusStruct*>(KivApiAllocArray(1, sizeof(KivStatusStruct)));
    // The array and both strings come from the API's allocator, because ClientApiFreeStatusList
    // gives them back to it below.
    api.statusList[0] = KivStatusStruct{2, 400, KivApiStrDup("from the server"), KivApiStrDup("detail")};

    CStatusListEx list;
    EXPECT_EQ(list.AddItem(first, &field), 1);
    EXPECT_EQ(list.AddItem(second, CString("second")), 1);
    EXPECT_EQ(list.AddItem(api, CString("api")), 1);
    ClientApiFreeStatusList(&api, false);
    EXPECT_EQ(KivApiOutstandingBlocks(), before) << "the list keeps copies; the caller frees the API list";

    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetFieldAt(0), &field);
    // An entry added with a text has no field.
    EXPECT_EQ(list.GetFieldAt(1), nullptr);
    CString text;
    list.GetStringAt(1, text);
    EXPECT_EQ(text, "second");
    EXPECT_EQ(Numbers(list.GetStatusListAt(1)), (std::vector<int32_t>{10, 311}));
    EXPECT_STREQ(list.GetStatusListAt(2).GetAt(0)->GetAppendedText(), "detail");
    // One status from the first entry, two from the second and one from the API list.
    EXPECT_EQ(list.CountTotalErrors(), 4);

    first.Free(true);
    EXPECT_EQ(Numbers(list.GetStatusListAt(0)), std::vector<int32_t>{307}) << "the entry holds its own copy";

    CKivStatusList all = Statuses({{0, 1, "held"}});
    list.ConcatAllErrors(all);
    // The statuses are appended behind those the target already holds: 1 stays in front, then come
    // the entries in order.
    EXPECT_EQ(Numbers(all), (std::vector<int32_t>{1, 307, 10, 311, 400}));

    // This entry held two of the four statuses, so two are left.
    list.DeleteItem(1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.CountTotalErrors(), 2);
}

TEST(CStatusListEx, EmptyingForgetsEntriesAndTypeState)
{
    CStatusListEx list;
    for (int i = 0; i < 4; ++i) {
        list.AddItem(CString("warning"), 1);
    }
    CKivStatusList errors = Statuses({{2, 20, "e"}});
    list.AddItem(errors, CString("error"));
    ASSERT_EQ(list.GetCount(), 5);
    list.Empty();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetTypeState(), 3);
    // Had the state of the earlier warnings survived, this error would make it 2 and the errors
    // test would fail.
    list.AddItem(CString("now an error"), 2);
    EXPECT_EQ(list.AreAllEntriesErrors(-1), 1) << "the earlier warnings no longer count";
}

TEST(CStatusListEx, ACopyHoldsEntriesOfItsOwn)
{
    CKivDataField field;
    // Allocated on the heap so that it can be deleted while its copies are still in use.
    auto* original = new CStatusListEx;
    CKivStatusList statuses = Statuses({{2, 307, "one"}});
    original->AddItem(statuses, &field);
    original->AddItem(CString("warned"), 1);

    CStatusListEx copy(*original);
    CStatusListEx assigned;
    // The assignment has to drop this entry and its error state. Otherwise the list would hold
    // three entries, or a state other than 0.
    assigned.AddItem(CString("replaced"), 2);
    assigned = *original;
    // Assigning a list to itself must not delete its entries before they have been copied.
    assigned = assigned;
    delete original;

    for (CStatusListEx* list : {&copy, &assigned}) {
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->OwnsEntries(), 1);
        // The entry is copied but the field is not: both lists point to the same field object,
        // which has to outlive them.
        EXPECT_EQ(list->GetFieldAt(0), &field);
        EXPECT_EQ(Numbers(list->GetStatusListAt(0)), std::vector<int32_t>{307});
        CString text;
        list->GetStringAt(1, text);
        EXPECT_EQ(text, "warned");
        EXPECT_EQ(list->GetTypeState(), 0);
    }
    // The lists share no entry, so deleting from one leaves the other's count and statuses as they
    // were.
    copy.DeleteItem(0);
    EXPECT_EQ(assigned.GetCount(), 2);
    EXPECT_EQ(Numbers(assigned.GetStatusListAt(0)), std::vector<int32_t>{307});
}

// A list made not to own its entries points to another list's; it never deletes them.
TEST(CStatusListEx, AListThatDoesNotOwnItsEntriesLeavesThemAlone)
{
    CStatusListEx owner;
    for (int i = 0; i < 3; ++i) {
        CKivStatusList statuses = Statuses({{2, 300 + i, "e"}});
        owner.AddItem(statuses, CString("entry"));
    }
    {
        // The argument 0 makes a list that does not own its entries.
        CStatusListEx view(0);
        for (int i = 0; i < owner.GetCount(); ++i) {
            // The cast selects the base class's AddItem, which puts the owner's item itself into
            // the view instead of building a new entry.
            static_cast<CGNList&>(view).AddItem(owner.GetItem(i));
        }
        CStatusListEx viewCopy(view);
        EXPECT_EQ(viewCopy.OwnsEntries(), 0);
        EXPECT_EQ(viewCopy.GetItem(0), owner.GetItem(0)) << "a copy of a view is a view of the same entries";
        view.DeleteItem(0);
        EXPECT_EQ(view.GetCount(), 2);
        view.Empty();
        EXPECT_EQ(view.GetCount(), 0);
    }
    // By now one entry was deleted from the view, the view was emptied, and it and its copy were
    // destroyed. The owner must still have all three entries.
    ASSERT_EQ(owner.GetCount(), 3);
    EXPECT_EQ(Numbers(owner.GetStatusListAt(0)), std::vector<int32_t>{300});
    EXPECT_EQ(owner.CountTotalErrors(), 3);
}

TEST(CStatusListEx, SimilarTypeOfAnApiList)
{
    // The texts are null because only type and number matter to this test.
    KivStatusStruct entries[] = {{1, 10, nullptr, nullptr}, {1, 123, nullptr, nullptr}, {2, 20, nullptr, nullptr}};
    KivStatusStruct errorOfThatNumber[] = {{2, 123, nullptr, nullptr}};
    // A list without items passes for any type, and its null array is not read.
    EXPECT_EQ(CStatusListEx::SimilarType(KivStatusList{0, nullptr}, 2, -1), 1);
    // The count limits the test to the first two rows, both warnings. With a count of 3 the error
    // is included and the answer becomes 0.
    EXPECT_EQ(CStatusListEx::SimilarType(KivStatusList{2, entries}, 1, -1), 1);
    EXPECT_EQ(CStatusListEx::SimilarType(KivStatusList{3, entries}, 1, -1), 0);
    // Starting at the second row leaves warning 123 and error 20. Ignoring 123 leaves errors only;
    // ignoring 10 matches neither row, so the warning still counts.
    EXPECT_EQ(CStatusListEx::SimilarType(KivStatusList{2, entries + 1}, 2, 123), 1);
    EXPECT_EQ(CStatusListEx::SimilarType(KivStatusList{2, entries + 1}, 2, 10), 0);
    EXPECT_EQ(CStatusListEx::SimilarType(KivStatusList{1, errorOfThatNumber}, 1, 123), 0) << "only warnings are ignored";
}

// With each allocation failing in turn, AddItem says whether it added the entry and the list
// holds what it says; a copy holds entries of its own; nothing is left behind. (A status list's
// own copy may lose an item when memory runs out, so the test does not insist on every one.)
using CStatusListExOutOfMemory = CKivOutOfMemoryTest;

TEST_F(CStatusListExOutOfMemory, AddItemSaysWhetherTheEntryWasAdded)
{
    CKivDataField field;
    CKivStatusList statuses = Statuses({{2, 307, "one"}});
    // An API list with no items; adding it must still give an entry.
    KivStatusList api{};
    // One addition for each kind of AddItem call used in this file's tests.
    const std::function<int(CStatusListEx&)> additions[] = {
        [&](CStatusListEx& list) { return list.AddItem(statuses, &field); },
        [&](CStatusListEx& list) { return list.AddItem(statuses, CString("text")); },
        [&](CStatusListEx& list) { return list.AddItem(api, CString("text")); },
        [&](CStatusListEx& list) { return list.AddItem(CString("text"), 2); },
    };
    for (const auto& add : additions) {
        ExpectOutOfMemoryHandled([&] {
            CStatusListEx list;
            const int added = add(list);
            // The result is 1 or 0 and has to equal the count, so a failed call may not leave a
            // partly built entry in the list.
            EXPECT_EQ(list.GetCount(), added);
            return added == 1;
        }, KivOutOfMemoryRule::kMayRecover);
    }
    CStatusListEx original;
    original.AddItem(statuses, &field);
    original.AddItem(statuses, CString("two"));
    ExpectOutOfMemoryHandled([&] {
        CStatusListEx copy(original);
        // A copy may end up short when memory runs out, but it can never hold more than the
        // original's two entries.
        EXPECT_LE(copy.GetCount(), 2);
        return copy.GetCount() == 2 && copy.GetFieldAt(0) == &field;
    }, KivOutOfMemoryRule::kMayRecover);
}

} // namespace statuslistex_test
