// The multi-error dialog as a person sees it: for a table of status mixes it shows the lines of
// the statuses in its text box under a caption that says what they are, opens only when there is
// something to show, and closes with its OK button, Enter or Esc.
#include "foundation/multierrordlg.h"

#include <gtest/gtest.h>


#include <functional>
#include <string>
#include <vector>

#include "objectmodel/definitions/kvffield.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/win32/automation/automation.h"
#include "resources/resource.h"
#include "tests/support/testnames.h"

namespace multierrordlg_test {

// Feeds mixes of statuses to CMultiErrorDlg and compares the caption and text that the dialog
// shows, or checks that no dialog opens. Two builders turn rows of this type into an object model
// list or into an API list on the API heap. Show queues a script that reads and closes the dialog,
// runs the call under test and hands back what the script saw. The fixture compares the number of
// outstanding API blocks before and after each test, so a list that nobody freed fails it.
struct Status
{
    uint32_t type;
    int32_t number;
    const char* text;
    const char* appended = nullptr;
};

CKivStatusList Statuses(const std::vector<Status>& statuses)
{
    CKivStatusList list;
    for (const Status& s : statuses) {
        CKivStatusStruct status;
        status.SetMessageType(s.type);
        status.SetMessageNum(s.number);
        status.SetMessageText(s.text);
        // Null when the row names no appended text; the expected line then has no " : " part.
        status.SetAppendedText(s.appended);
        list.Add(status);
    }
    return list;
}

// An API status list made as the client API makes one, for the caller to free.
KivStatusList ApiStatuses(const std::vector<Status>& statuses)
{
    KivStatusList list{};
    // No statuses means a zero count and a null array, with nothing allocated.
    if (statuses.empty()) {
        return list;
    }
    list.numItems = static_cast<uint32_t>(statuses.size());
    list.statusList = static_cast<KivStatusStruct*>(KivApiAllocArray(statuses.size(), sizeof(KivStatusStruct)));
    for (size_t i = 0; i < statuses.size(); ++i) {
        // Each text is a copy on the API heap, because whoever frees the list frees its texts too;
        // a string literal must not end up there.
        list.statusList[i] = KivStatusStruct{statuses[i].type, statuses[i].number, KivApiStrDup(statuses[i].text),
                                             KivApiStrDup(statuses[i].appended)};
    }
    return list;
}

CString TextOf(HWND hwnd)
{
    // Room for 2047 characters and the terminator; anything longer would be cut off.
    char text[2048] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return CString(text);
}

// What the dialog showed, and whether it was shown at all.
struct Shown
{
    bool shown = false;
    CString caption;
    CString details;
};

class CMultiErrorDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { m_blocks = KivApiOutstandingBlocks(); }
    void TearDown() override { EXPECT_EQ(KivApiOutstandingBlocks(), m_blocks); }

    // Runs the entry point; a dialog it shows is read and closed with a click on OK.
    static Shown Show(const std::function<void()>& open)
    {
        // A session for each call, so that a script left over when no dialog opened cannot be
        // played by the next one.
        automation::Session session;
        Shown shown;
        // If no dialog opens, this never runs and the result keeps its defaults: not shown, with
        // empty texts.
        automation::OnDialog(IDD_MULTI_ERROR, [&](HWND dialog) {
            shown.shown = true;
            shown.caption = TextOf(dialog);
            shown.details = TextOf(automation::Control(dialog, IDC_MULTI_ERROR_DETAILS));
            automation::Click(automation::Control(dialog, IDOK));
        });
        open();
        // A dialog uses up the one queued script; without a dialog it is still waiting. This
        // cross-checks the flag that the script sets.
        EXPECT_EQ(automation::PendingScripts(), shown.shown ? 0u : 1u);
        return shown;
    }

    size_t m_blocks = 0;
};

// One AddItem call. The test picks the overload by the first that applies: a typed text, then a
// field, then the caller's text.
struct CollectionEntry
{
    std::vector<Status> statuses;
    const char* field = nullptr;  // the name of the field the entry concerns
    const char* text = nullptr;   // the caller's text
    // -1 means no typed text, since 0 is itself a message type, that of a note.
    int typed = -1;               // a text entry added with this message type
};

struct CollectionCase
{
    const char* name;
    std::vector<CollectionEntry> entries;
    // The message number of a warning to leave out; rows that ignore nothing pass -1.
    LONG ignored;
    const char* caption;  // null: nothing is shown
    const char* details;
};

void PrintTo(const CollectionCase& c, std::ostream* out)
{
    *out << c.name;
}

// Only errors give "Errors", only warnings give "Warnings", and other mixes, even a note with a
// fatal, give both words. Ignored warnings are dropped before that choice: 123 beside error 20
// leaves "Errors". A field's name gets a line of its own with the statuses indented below, while a
// caller's text runs straight into the first status. Typed texts appear as they are, with no
// number added.
const CollectionCase kCollections[] = {
    {"a field with two errors",
     {{{{2, 307, "Required field missing"}, {2, 311, "Bad value"}}, "Status"}},
     -1,
     "Errors",
     "Field : Status:\r\n\tRequired field missing (KIVERR 307).\r\n\tBad value (KIVERR 311).\r\n"},
    {"a caller's text before its warnings",
     {{{{1, 50, "Saved"}, {1, 51, "Truncated", "Short Description"}}, nullptr, "Form Orders: "}},
     -1,
     "Warnings",
     "Form Orders: Saved (KIVWARN 50).\r\n\tTruncated : Short Description (KIVWARN 51).\r\n"},
    {"text entries with a warning and an error",
     {{{}, nullptr, "Saved with warnings.\r\n", 1}, {{}, nullptr, "Not saved.\r\n", 2}},
     -1,
     "Warnings and Errors",
     "Saved with warnings.\r\nNot saved.\r\n"},
    {"a note and a fatal keep their words",
     {{{{0, 9, "Just so you know"}, {3, 90, "Server down"}}}},
     -1,
     "Warnings and Errors",
     "Just so you know (KIVNOTE 9).\r\nServer down (KIVFATAL 90).\r\n"},
    {"a lone ignored warning leaves nothing to show", {{{{1, 123, "Ignored"}}, "Status"}}, 123, nullptr, ""},
    {"an ignored warning among errors is left out",
     {{{{1, 123, "Ignored"}, {2, 20, "Failed"}}, "Status"}},
     123,
     "Errors",
     "Field : Status:\r\n\t\tFailed (KIVERR 20).\r\n"},
    {"an empty collection", {}, -1, nullptr, ""},
};

class CollectionTest : public CMultiErrorDlgTest, public ::testing::WithParamInterface<CollectionCase>
{
};

TEST_P(CollectionTest, ShowsItsLinesUnderTheirCaption)
{
    const CollectionCase& c = GetParam();
    // Sized once and never grown, because the list is given the addresses of elements and a
    // reallocation would leave them dangling. Declared before the list, so the fields also outlive
    // it.
    std::vector<CKivDataField> fields(c.entries.size());
    CStatusListEx list;
    for (size_t i = 0; i < c.entries.size(); ++i) {
        const CollectionEntry& entry = c.entries[i];
        CKivStatusList statuses = Statuses(entry.statuses);
        if (entry.typed >= 0) {
            list.AddItem(CString(entry.text), static_cast<UINT>(entry.typed));
        } else if (entry.field != nullptr) {
            fields[i].SetName(entry.field);
            list.AddItem(statuses, &fields[i]);
        } else {
            list.AddItem(statuses, CString(entry.text != nullptr ? entry.text : ""));
        }
    }
    // The title passed here is the word "ignored", which no row expects: the caption must come
    // from the message types.
    const Shown shown = Show([&] { CMultiErrorDlg::DoErrorDialog(list, "ignored", 1, nullptr, c.ignored); });
    EXPECT_EQ(shown.shown, c.caption != nullptr);
    if (shown.shown) {
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.details, c.details);
    }
    // The text is also built without opening a window, which covers the rows where nothing is
    // shown: there it must be empty.
    EXPECT_EQ(CMultiErrorDlg(list, 0, nullptr, c.ignored).GetDetails(), c.details);
}

INSTANTIATE_TEST_SUITE_P(Mixes, CollectionTest, ::testing::ValuesIn(kCollections), NameOfCase());

struct ApiCase
{
    const char* name;
    std::vector<Status> statuses;
    LONG ignored;
    const char* caption;  // null: nothing is shown
    const char* details;
};

void PrintTo(const ApiCase& c, std::ostream* out)
{
    *out << c.name;
}

// These statuses have neither field nor caller's text, so no line is indented. An empty appended
// text counts as none: "two" with "" gives "two (KIVWARN 2)." The ignored number is matched before
// the caption is chosen, so error 7 with the ignored warning 2 is titled "Errors".
const ApiCase kApiLists[] = {
    {"an error with an appended text", {{2, 303, "T", "A"}}, -1, "Errors", "T : A (KIVERR 303).\r\n"},
    {"warnings only", {{1, 1, "one"}, {1, 2, "two", ""}}, -1, "Warnings", "one (KIVWARN 1).\r\ntwo (KIVWARN 2).\r\n"},
    {"an ignored warning among warnings", {{1, 1, "one"}, {1, 2, "two"}}, 2, "Warnings", "one (KIVWARN 1).\r\n"},
    {"an ignored warning makes errors", {{2, 7, "bad"}, {1, 2, "two"}}, 2, "Errors", "bad (KIVERR 7).\r\n"},
    {"a note and an error", {{0, 5, "note"}, {2, 6, "error"}}, -1, "Warnings and Errors",
     "note (KIVNOTE 5).\r\nerror (KIVERR 6).\r\n"},
    {"only the ignored warning", {{1, 2, "two"}}, 2, nullptr, ""},
    {"no statuses", {}, -1, nullptr, ""},
};

class ApiListTest : public CMultiErrorDlgTest, public ::testing::WithParamInterface<ApiCase>
{
};

// With the free flag the dialog frees the list's entries whether or not it was shown.
TEST_P(ApiListTest, ShowsItsLinesAndFreesTheListWhenAsked)
{
    const ApiCase& c = GetParam();
    KivStatusList kept = ApiStatuses(c.statuses);
    Shown shown = Show([&] { CMultiErrorDlg::DoErrorDialog(kept, "ignored", 0, nullptr, c.ignored); });
    EXPECT_EQ(shown.shown, c.caption != nullptr);
    if (shown.shown) {
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.details, c.details);
    }
    EXPECT_EQ(kept.numItems, c.statuses.size()) << "without the free flag the list stays the caller's";
    // The dialog was told not to free this list, so the test must, or the fixture's block count
    // would not come back.
    ClientApiFreeStatusList(&kept, false);

    // A fresh list, since the first one has just been released.
    KivStatusList freed = ApiStatuses(c.statuses);
    shown = Show([&] { CMultiErrorDlg::DoErrorDialog(freed, "ignored", 1, nullptr, c.ignored); });
    EXPECT_EQ(shown.shown, c.caption != nullptr);
    // Checked for every row, including those where no dialog opened: the count and the pointer
    // must both be reset.
    EXPECT_EQ(freed.numItems, 0u);
    EXPECT_EQ(freed.statusList, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lists, ApiListTest, ::testing::ValuesIn(kApiLists), NameOfCase());

TEST_F(CMultiErrorDlgTest, TheObjectModelsListIsShownThroughItsApiView)
{
    CKivStatusList list = Statuses({{1, 8, "careful"}});
    Shown shown = Show([&] { CMultiErrorDlg::DoErrorDialog(list, "ignored", nullptr); });
    EXPECT_EQ(shown.caption, "Warnings");
    EXPECT_EQ(shown.details, "careful (KIVWARN 8).\r\n");
    // Showing the list must leave the caller's own entries in place.
    EXPECT_EQ(list.GetCount(), 1);

    CKivStatusList empty;
    EXPECT_FALSE(Show([&] { CMultiErrorDlg::DoErrorDialog(empty, "ignored", nullptr); }).shown);
}

TEST_F(CMultiErrorDlgTest, TheTextFormShowsItsDetailsUnderItsTitle)
{
    Shown shown = Show([] { CMultiErrorDlg::DoErrorDialog(CGNString("Line one\r\nLine two"), CGNString("Import"), nullptr); });
    EXPECT_EQ(shown.caption, "Import");
    EXPECT_EQ(shown.details, "Line one\r\nLine two");

    shown = Show([] { CMultiErrorDlg::DoErrorDialog(CGNString("Details"), CGNString(), nullptr); });
    EXPECT_EQ(shown.caption, "Dialog") << "the template's caption stays";

    // Empty details open no dialog, even with a title given.
    EXPECT_FALSE(Show([] { CMultiErrorDlg::DoErrorDialog(CGNString(), CGNString("Import"), nullptr); }).shown);
}

struct CloseCase
{
    const char* name;
    // Gets the dialog's window; the keyboard rows need no handle, as a key goes to whatever has
    // the focus.
    std::function<void(HWND)> close;
    INT_PTR result;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.name;
}

// The keys are pressed after a click into the text box, so Enter and Esc must work from there too.
// Closing with Alt+F4 counts as Cancel.
const CloseCase kCloses[] = {
    {"OK", [](HWND d) { automation::Click(automation::Control(d, IDOK)); }, IDOK},
    {"Enter", [](HWND) { automation::PressKey(VK_RETURN); }, IDOK},
    {"Esc", [](HWND) { automation::PressKey(VK_ESCAPE); }, IDCANCEL},
    {"AltF4", [](HWND) { automation::PressKey(VK_F4, automation::kAlt); }, IDCANCEL},
};

class CloseTest : public CMultiErrorDlgTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseTest, ClosesAsAPersonClosesIt)
{
    automation::Session session;
    CKivStatusList statuses = Statuses({{2, 1, "failed"}});
    CStatusListEx list;
    list.AddItem(statuses, CString("Save: "));
    // Works on the list above directly, which stays alive until after DoModal.
    CMultiErrorDlg dialog(list, 0, nullptr, -1);
    automation::OnDialog(IDD_MULTI_ERROR, [&](HWND hwnd) {
        HWND details = automation::Control(hwnd, IDC_MULTI_ERROR_DETAILS);
        EXPECT_TRUE(GetWindowLongA(details, GWL_STYLE) & ES_READONLY);
        // Puts the focus into the text box; without it the typing would go elsewhere and unchanged
        // text would prove nothing.
        automation::Click(details);
        automation::TypeText("typed");
        EXPECT_EQ(TextOf(details), "Save: failed (KIVERR 1).\r\n") << "the text box is read-only";
        GetParam().close(hwnd);
    });
    EXPECT_EQ(dialog.DoModal(), GetParam().result);
    // No script left means that the dialog opened and the checks inside the script really ran.
    EXPECT_EQ(automation::PendingScripts(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseTest, ::testing::ValuesIn(kCloses),
                         NameOfCase());

} // namespace multierrordlg_test
