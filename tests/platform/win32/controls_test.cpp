// The standard controls as a conformance suite: for each action a person takes, the messages that
// reach the control's parent are recorded and compared with a table, in order; the state the
// control keeps is checked alongside.
#include <functional>
#include <memory>

#include "platform/win32/automation/automation.h"
#include "tests/platform/win32/notifications.h"
#include "tests/platform/win32/window_test_support.h"

namespace controls_test {

using wintest::Cmd;
using wintest::Note;
using wintest::RecordedMessage;
using wintest::Table;

// Builds one dialog with samples of the standard controls, feeds it mouse and key input, and
// compares the reports its parent gets with a Table of Cmd and Note rows. ControlTest creates the
// dialog from kHost and attaches a recorder; Take hands over the rows since the last call and
// empties the record, so a check sees only what happened after the previous one. HostProc passes
// WM_COMMAND and WM_NOTIFY on to g_onReport, through which a test reads a control at the moment it
// reports. The ids below tie the template's rows to the tests.
enum : int {
    kName = 201, kDigits, kSecret, kReadOnly, kNotes, kPush, kAuto, kThree, kR1, kR2, kLabel, kList, kDrop, kDropList, kEx, kMulti,
};

// The order of the rows is the tab order, and tests rely on it: kName gets the first focus, Tab
// leads from kDropList to kEx and from kEx to kMulti, and OK is the last stop. WS_GROUP starts a
// group that runs up to the next row with that style, so kR1 and kR2 form one and kLabel ends it.
// Moving a row or a WS_GROUP changes the expected tables.
const DLGCONTROL kControls[] = {
    {"Edit", "", kName, ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 80, 12},
    {"Edit", "", kDigits, ES_NUMBER | WS_TABSTOP | WS_VISIBLE, 0, 5, 20, 80, 12},
    {"Edit", "", kSecret, ES_PASSWORD | WS_TABSTOP | WS_VISIBLE, 0, 5, 35, 80, 12},
    {"Edit", "fixed", kReadOnly, ES_READONLY | WS_TABSTOP | WS_VISIBLE, 0, 5, 50, 80, 12},
    {"Edit", "", kNotes, ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP | WS_VISIBLE, 0, 5, 65, 80, 30},
    {"Button", "Push", kPush, BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP | WS_VISIBLE, 0, 5, 100, 40, 14},
    {"Button", "Auto", kAuto, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 50, 100, 40, 10},
    {"Button", "Three", kThree, BS_AUTO3STATE | WS_TABSTOP | WS_VISIBLE, 0, 95, 100, 40, 10},
    {"Button", "One", kR1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 5, 118, 40, 10},
    {"Button", "Two", kR2, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 50, 118, 40, 10},
    {"Static", "label", kLabel, SS_NOTIFY | WS_GROUP | WS_VISIBLE, 0, 95, 118, 40, 10},
    {"Static", "plain", IDC_STATIC, SS_LEFT | WS_VISIBLE, 0, 140, 118, 40, 10},
    {"ListBox", "", kList, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 100, 5, 80, 40},
    {"ComboBox", "", kDrop, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 100, 50, 80, 60},
    {"ComboBox", "", kDropList, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 100, 65, 80, 60},
    {"ComboBoxEx32", "", kEx, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 100, 80, 80, 60},
    {"ListBox", "", kMulti, LBS_NOTIFY | LBS_EXTENDEDSEL | WS_TABSTOP | WS_VISIBLE, 0, 190, 5, 60, 40},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 190, 130, 40, 14},
};

// The control count is worked out from the array, so a row added to kControls needs no change
// here.
const DLGRESOURCE kHost = {700, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 260, 150, "Controls", "MS Sans Serif", 8,
                           kControls, sizeof kControls / sizeof kControls[0], nullptr};

// Called for each WM_COMMAND and WM_NOTIFY, to look at a control while it reports.
std::function<void(UINT, WPARAM, LPARAM)> g_onReport;

// Answers the owner-draw questions: an item is 10 pixels high plus its index, and items compare
// by their data.
INT_PTR AnswerOwnerDraw(UINT message, LPARAM lParam) {
    // The height goes back through the structure, and TRUE says it was filled in. Items 0, 1 and 2
    // get 10, 11 and 12 pixels, so a list that used one height for all would be found out.
    if (message == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        m->itemHeight = 10 + m->itemID;
        return TRUE;
    }
    // HostProc sends only two messages here, so this one is WM_COMPAREITEM. Its answer is the
    // order itself: -1, 0 or 1.
    auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
    return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
}

// The callback runs first and inside the control's own SendMessage, so it sees the control in the
// middle of its change. TRUE for WM_INITDIALOG leaves the first focus to the dialog manager, which
// gives it to kName; that is why several tests expect EN_KILLFOCUS from kName without having
// focused it.
INT_PTR CALLBACK HostProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_COMMAND || message == WM_NOTIFY) && g_onReport) g_onReport(message, wParam, lParam);
    if (message == WM_MEASUREITEM || message == WM_COMPAREITEM) return AnswerOwnerDraw(message, lParam);
    return message == WM_INITDIALOG;
}

// Cuts the text at 255 bytes, more than these tests put in a control. For a combo box this is the
// text of its field or of the entry picked.
std::string Text(HWND hwnd) {
    char buffer[256] = "";
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_ = CreateDialogIndirectParamA(nullptr, &kHost, nullptr, HostProc, 0);
        ASSERT_TRUE(dialog_);
        // Drained before the recorder is attached, so that what creating the dialog left in the
        // queue is not recorded as a test's first rows.
        wintest::Drain();
        recorder_ = std::make_unique<automation::MessageRecorder>(dialog_);
    }
    void TearDown() override {
        // The callback refers to locals of the test body, which are gone by now, and destroying
        // the dialog can still send reports. The recorder goes next, before the window it is
        // attached to.
        g_onReport = nullptr;
        recorder_.reset();
        DestroyWindow(dialog_);
        wintest::Drain();
    }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    // Moves the focus the way the dialog manager does, which also selects the text of an edit
    // field, then throws away all rows recorded so far. A test that wants to see the reports of
    // the move has to make it another way. The TRUE says that wParam is a window and not a
    // direction.
    void Focus(int id) {
        SendMessageA(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
        recorder_->Take();
    }
    Table Take() { return recorder_->Take(); }
    // Serves list boxes and combo boxes alike, as the caller names the message. The texts are
    // sent, not posted, so the items are in place on return.
    void Add(int id, UINT message, std::initializer_list<const char*> texts) {
        for (const char* t : texts) SendMessageA(Item(id), message, 0, reinterpret_cast<LPARAM>(t));
    }

    HWND dialog_ = nullptr;
    std::unique_ptr<automation::MessageRecorder> recorder_;
};

// ---- Edit controls ---------------------------------------------------------------------------------

TEST_F(ControlTest, EditTypingReportsEachChange) {
    Focus(kName);
    automation::TypeText("ab");
    // One pair for each character: EN_UPDATE comes before the field is redrawn, EN_CHANGE after.
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_UPDATE), Cmd(kName, EN_CHANGE), Cmd(kName, EN_UPDATE), Cmd(kName, EN_CHANGE)}));
    EXPECT_EQ(Text(Item(kName)), "ab");
    EXPECT_TRUE(SendMessageA(Item(kName), EM_GETMODIFY, 0, 0));
}

TEST_F(ControlTest, EditLimitRefusesTypingBeyondItWithMaxText) {
    Focus(kName);
    SendMessageA(Item(kName), EM_LIMITTEXT, 3, 0);
    automation::TypeText("abcd");
    Table expected;
    // Three of the four characters fit and make a pair each; the "d" changes nothing and makes
    // only the EN_MAXTEXT added below.
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), {Cmd(kName, EN_UPDATE), Cmd(kName, EN_CHANGE)});
    expected.push_back(Cmd(kName, EN_MAXTEXT));
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(Text(Item(kName)), "abc");
    // Text the program puts is cut to what fits, on whole characters.
    SendMessageA(Item(kName), EM_LIMITTEXT, 4, 0);
    SendMessageA(Item(kName), EM_SETSEL, 3, 3);
    // "abc" under a limit of 4 leaves one byte, but this character takes two in UTF-8. Storing
    // half of it would break the text, so nothing goes in and EN_MAXTEXT is the only report.
    SendMessageA(Item(kName), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\xC3\xA4"));
    EXPECT_EQ(Text(Item(kName)), "abc");
    EXPECT_EQ(Take(), Table{Cmd(kName, EN_MAXTEXT)});
}

TEST_F(ControlTest, DigitsOnlyAndReadOnlyFieldsRefuseWhatTheyMust) {
    Focus(kDigits);
    automation::TypeText("1a2");
    // Pairs for "1" and "2" only; the refused "a" is dropped without a report.
    EXPECT_EQ(Take(), (Table{Cmd(kDigits, EN_UPDATE), Cmd(kDigits, EN_CHANGE), Cmd(kDigits, EN_UPDATE), Cmd(kDigits, EN_CHANGE)}));
    EXPECT_EQ(Text(Item(kDigits)), "12");
    Focus(kReadOnly);
    automation::TypeText("x");
    // Delete and Backspace change text without typing any, so a field that refused only characters
    // would fail here.
    automation::PressKey(VK_DELETE);
    automation::PressKey(VK_BACK);
    EXPECT_EQ(Take(), Table{});
    EXPECT_EQ(Text(Item(kReadOnly)), "fixed");
    SendMessageA(Item(kReadOnly), EM_SETREADONLY, FALSE, 0);
    automation::TypeText("x");
    EXPECT_EQ(Text(Item(kReadOnly)), "x");  // the dialog's focus had selected all of it
}

TEST_F(ControlTest, PasswordFieldKeepsTheTextAndShowsTheMask) {
    Focus(kSecret);
    // Three bytes but two characters, which is what the count of mask characters below turns on.
    automation::TypeText("p\xC3\xA4");
    EXPECT_EQ(Text(Item(kSecret)), "p\xC3\xA4");
    EXPECT_EQ(SendMessageA(Item(kSecret), EM_GETPASSWORDCHAR, 0, 0), '*');
    // Cleared right before a forced redraw, so the log holds this painting and not earlier ones.
    // The loop then keeps only text drawn in this field.
    headless::ClearDrawLog();
    RedrawWindow(Item(kSecret), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<std::string> drawn;
    for (const auto& r : headless::GetDrawLog())
        if (r.hwnd == Item(kSecret) && r.call == "DrawText") drawn.push_back(r.text);
    EXPECT_EQ(drawn, std::vector<std::string>{"**"});  // one mask character for each character
    // A mask character of 0 shows the text plainly again and takes ES_PASSWORD out of the style,
    // so the two agree.
    SendMessageA(Item(kSecret), EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongPtrA(Item(kSecret), GWL_STYLE) & ES_PASSWORD);
}

TEST_F(ControlTest, SelectionReplacementAndUndo) {
    HWND edit = Item(kName);
    SetWindowTextA(edit, "hello world");
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_UPDATE), Cmd(kName, EN_CHANGE)}));  // single-line: set text is announced
    // An end of -1 means the end of the text: "world" runs from 6 to 11.
    SendMessageA(edit, EM_SETSEL, 6, -1);
    DWORD from = 0, to = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 6u);
    EXPECT_EQ(to, 11u);
    // TRUE makes the replacement one that can be undone, which EM_UNDO below depends on.
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("there"));
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_UPDATE), Cmd(kName, EN_CHANGE)}));
    EXPECT_EQ(Text(edit), "hello there");
    // Without pointers the positions come packed in the result, start in the low word and end in
    // the high one. The caret stands behind the new text, at 6 + 5 = 11, with nothing selected.
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELRESULT(11, 11));
    EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
    SendMessageA(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "hello world");
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);  // -1 drops the selection, keeps the caret
    EXPECT_EQ(HIWORD(SendMessageA(edit, EM_GETSEL, 0, 0)), LOWORD(SendMessageA(edit, EM_GETSEL, 0, 0)));
}

TEST_F(ControlTest, EditKeysMoveAndDeleteWholeCharacters) {
    HWND edit = Item(kName);
    Focus(kName);
    SetWindowTextA(edit, "x\xC3\xA4y");
    SendMessageA(edit, EM_SETSEL, 3, 3);  // before "y", after the two bytes of the second character
    automation::PressKey(VK_BACK);         // takes both bytes of the two-byte character
    EXPECT_EQ(Text(edit), "xy");
    automation::PressKey(VK_HOME);
    automation::PressKey(VK_END, automation::kShift);
    // With the two-byte character gone the text is "xy", so Shift+End from position 0 selects up
    // to 2.
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 2));
    automation::PressKey(VK_DELETE);
    EXPECT_EQ(Text(edit), "");
    SetWindowTextA(edit, "ab");
    SendMessageA(edit, EM_SETSEL, 1, 1);
    EXPECT_EQ(SendMessageA(edit, EM_SETSEL, 3, 3), 0);  // beyond the text: clamped
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELRESULT(2, 2));
}

TEST_F(ControlTest, MultiLineFieldKeepsLines) {
    HWND notes = Item(kNotes);
    SetWindowTextA(notes, "set");
    EXPECT_EQ(Take(), Table{});  // a multi-line field does not announce text set by the program
    Focus(kNotes);
    // The field still holds "set"; with all of it selected, the typing replaces it.
    SendMessageA(notes, EM_SETSEL, 0, -1);
    automation::TypeText("a\nbc");
    EXPECT_EQ(Text(notes), "a\r\nbc");
    EXPECT_EQ(SendMessageA(notes, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(notes, EM_LINEINDEX, 1, 0), 3);
    EXPECT_EQ(SendMessageA(notes, EM_LINELENGTH, 3, 0), 2);
    EXPECT_EQ(SendMessageA(notes, EM_LINEFROMCHAR, 4, 0), 1);
    // EM_GETLINE reads the buffer's size from its first WORD, so that is written before the call
    // and overwritten by the text. The line is copied without a closing NUL, hence the string made
    // from an explicit length of 2.
    char line[8] = {};
    *reinterpret_cast<WORD*>(line) = sizeof line;
    EXPECT_EQ(SendMessageA(notes, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 2);
    EXPECT_EQ(std::string(line, 2), "bc");
    // The caret is behind the "c", at column 2. The line above has one character, so Up stops at
    // its end, position 1.
    automation::PressKey(VK_UP);
    EXPECT_EQ(SendMessageA(notes, EM_GETSEL, 0, 0), MAKELRESULT(1, 1));  // the column kept on the shorter line
}

TEST_F(ControlTest, ClickingAnotherFieldMovesTheFocusWithNotifications) {
    Focus(kName);
    automation::Click(Item(kDigits));
    // The field that loses the focus reports before the one that gains it.
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Cmd(kDigits, EN_SETFOCUS)}));
}

// ---- Buttons ------------------------------------------------------------------------------------------

TEST_F(ControlTest, PushButtonClickTakesTheFocusThenReportsTheClick) {
    Focus(kName);
    automation::Click(Item(kPush));
    // BN_SETFOCUS comes only because kPush has BS_NOTIFY. The check boxes and radio buttons lack
    // that style, so their tables have no such row.
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Cmd(kPush, BN_SETFOCUS), Cmd(kPush, BN_CLICKED)}));
    // Released outside the button, a press is no click.
    RECT r;
    GetWindowRect(Item(kPush), &r);
    // Pressed two pixels inside the corner, then dragged and released 20 pixels beyond the right
    // edge. The button holds the capture and so still gets the release; it has to let the capture
    // go without reporting a click. The pumping after each step has it handled before the next.
    headless::InjectMouse(WM_LBUTTONDOWN, POINT{r.left + 2, r.top + 2});
    automation::Pump();
    headless::InjectMouse(WM_MOUSEMOVE, POINT{r.right + 20, r.top + 2});
    automation::Pump();
    headless::InjectMouse(WM_LBUTTONUP, POINT{r.right + 20, r.top + 2});
    automation::Pump();
    EXPECT_EQ(Take(), Table{});
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlTest, CheckBoxesChangeBeforeTheyReport) {
    std::vector<LRESULT> stateWhenReported;
    // Asks the button for its state from within the report. For a control's WM_COMMAND, lParam is
    // the control's window and the high word of wParam the notification.
    g_onReport = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            stateWhenReported.push_back(SendMessageA(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0));
    };
    automation::Click(Item(kAuto));  // the first field had the focus
    automation::Click(Item(kAuto));
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Cmd(kAuto, BN_CLICKED), Cmd(kAuto, BN_CLICKED)}));
    // Three clicks take the button once round: checked, indeterminate, unchecked. Their rows are
    // not compared, and Focus below throws them away.
    for (int i = 0; i < 3; ++i) automation::Click(Item(kThree));
    // The first two states are from kAuto, the last three from kThree. A button that reported
    // before changing would give the old state in each place.
    EXPECT_EQ(stateWhenReported, (std::vector<LRESULT>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
    Focus(kAuto);
    automation::PressKey(VK_SPACE);  // the space bar clicks the focused button
    EXPECT_EQ(Take(), Table{Cmd(kAuto, BN_CLICKED)});
    EXPECT_EQ(SendMessageA(Item(kAuto), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ControlTest, RadioButtonsOfAGroupExcludeEachOther) {
    automation::Click(Item(kR1));
    automation::Click(Item(kR2));
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Cmd(kR1, BN_CLICKED), Cmd(kR2, BN_CLICKED)}));
    // Nobody unchecked kR1: the click on kR2 did, as both are in the group that kR1 starts.
    EXPECT_EQ(SendMessageA(Item(kR1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(Item(kR2), BM_GETCHECK, 0, 0), BST_CHECKED);
    automation::DoubleClick(Item(kR1));  // the second press of a radio button reports a double click
    // BN_DOUBLECLICKED arrives although kR1 has no BS_NOTIFY; for radio buttons it does not depend
    // on that style.
    EXPECT_EQ(Take(), (Table{Cmd(kR1, BN_CLICKED), Cmd(kR1, BN_DOUBLECLICKED)}));
}

// ---- Statics ------------------------------------------------------------------------------------------

TEST_F(ControlTest, OnlyANotifyingStaticReportsClicks) {
    automation::Click(Item(kLabel));
    // No EN_KILLFOCUS row comes first: a click on a static leaves the focus in kName.
    EXPECT_EQ(Take(), Table{Cmd(kLabel, STN_CLICKED)});
    // IDC_STATIC marks controls that need no id of their own, so this one is found by class and
    // text.
    HWND plain = FindWindowExA(dialog_, nullptr, "Static", "plain");
    ASSERT_TRUE(plain);
    automation::Click(plain);
    EXPECT_EQ(Take(), Table{});
    HICON icon = LoadIconA(nullptr, IDI_ASTERISK);
    // Made 5 by 5 on purpose, so that the width checked below can only come from the icon.
    HWND picture = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 5, 5, dialog_, nullptr, nullptr, nullptr);
    // The result is the icon the static had before, and there was none.
    EXPECT_EQ(SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(SendMessageA(picture, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    RECT r;
    GetClientRect(picture, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));  // an icon sizes its static
}

// ---- List boxes -----------------------------------------------------------------------------------------

TEST_F(ControlTest, ListBoxSortsFindsAndSelectsWithoutNotifyingTheProgram) {
    HWND list = Item(kList);
    // LBS_SORT puts them in the order apple 0, fig 1, pear 2, which the indexes below rely on.
    Add(kList, LB_ADDSTRING, {"pear", "apple", "fig"});
    char text[16];
    SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "apple");
    // A start of -1 searches from the first item. LB_FINDSTRING needs only the beginning and
    // LB_FINDSTRINGEXACT the whole string, both whatever the case: "F" finds fig and "PEAR" finds
    // pear, but "pea" matches nothing exactly.
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("F")), 1);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PEAR")), 2);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pea")), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pe")), 2);
    // Index 5 is beyond the three items; the call fails and the selection stays on pear.
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    SendMessageA(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);  // the selection follows its item
    SendMessageA(list, LB_SETITEMDATA, 1, 99);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 99);
    // The selections above were made by message. Only what a person does is reported, so a program
    // can set a selection in its own handler without being called again.
    EXPECT_EQ(Take(), Table{});
}

TEST_F(ControlTest, ListBoxClicksAndKeysReportSelectionChanges) {
    HWND list = Item(kList);
    Add(kList, LB_ADDSTRING, {"apple", "fig", "pear"});
    Focus(kName);
    automation::PickListEntry(list, 1);
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Cmd(kList, LBN_SETFOCUS), Cmd(kList, LBN_SELCHANGE)}));
    automation::PickListEntry(list, 1);
    EXPECT_EQ(Take(), Table{});  // the selection did not change
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    // Item rectangles are in the list's own coordinates, while injected mouse input takes screen
    // coordinates, so the middle of the item is converted first.
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &p);
    // A double click arrives as press, release, WM_LBUTTONDBLCLK, release. The first click moves
    // the selection from 1 to 2 and reports LBN_SELCHANGE; the second finds it already there and
    // reports only LBN_DBLCLK.
    headless::InjectMouse(WM_LBUTTONDOWN, p);
    headless::InjectMouse(WM_LBUTTONUP, p);
    headless::InjectMouse(WM_LBUTTONDBLCLK, p);
    headless::InjectMouse(WM_LBUTTONUP, p);
    automation::Pump();
    EXPECT_EQ(Take(), (Table{Cmd(kList, LBN_SELCHANGE), Cmd(kList, LBN_DBLCLK)}));
    // Up goes from 2 to 1 and Home to 0. The second Home changes nothing and is not reported.
    // Typing "p" jumps to pear at 2, so four keys make three reports.
    automation::PressKey(VK_UP);
    automation::PressKey(VK_HOME);
    automation::PressKey(VK_HOME);
    automation::TypeText("p");
    EXPECT_EQ(Take(), (Table{Cmd(kList, LBN_SELCHANGE), Cmd(kList, LBN_SELCHANGE), Cmd(kList, LBN_SELCHANGE)}));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ControlTest, ExtendedSelectionTakesRangesAndToggles) {
    HWND multi = Item(kMulti);
    Add(kMulti, LB_ADDSTRING, {"a", "b", "c", "d"});
    RECT r0, r2, r1;
    SendMessageA(multi, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
    SendMessageA(multi, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
    SendMessageA(multi, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
    // The plain click selects item 0 and fixes the start of a range. The Shift-click extends it to
    // items 0 to 2, and the Ctrl-click takes item 1 out again, which leaves 0 and 2. The modifier
    // keys are injected apart from the clicks so that they are down while the mouse is handled.
    automation::ClickAt(multi, POINT{5, (r0.top + r0.bottom) / 2});
    headless::InjectKey(VK_SHIFT, true);
    automation::ClickAt(multi, POINT{5, (r2.top + r2.bottom) / 2});
    headless::InjectKey(VK_SHIFT, false);
    headless::InjectKey(VK_CONTROL, true);
    automation::ClickAt(multi, POINT{5, (r1.top + r1.bottom) / 2});
    headless::InjectKey(VK_CONTROL, false);
    automation::Pump();
    int selected[4] = {};
    ASSERT_EQ(SendMessageA(multi, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[0], 0);
    EXPECT_EQ(selected[1], 2);
    EXPECT_EQ(SendMessageA(multi, LB_SETCURSEL, 0, 0), LB_ERR);  // not for a multiple selection
}

// ---- Combo boxes -------------------------------------------------------------------------------------------

TEST_F(ControlTest, DropListPickedWithTheMouse) {
    // This combo has no CBS_SORT, so the entries stay as added and index 2 is "c".
    Add(kDropList, CB_ADDSTRING, {"b", "a", "c"});
    HWND combo = Item(kDropList);
    Focus(kName);
    ASSERT_TRUE(automation::PickComboEntry(combo, 2));
    // The pick is reported as soon as it changes the selection, then confirmed with CBN_SELENDOK,
    // and only then does the list close.
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Cmd(kDropList, CBN_SETFOCUS), Cmd(kDropList, CBN_DROPDOWN),
                             Cmd(kDropList, CBN_SELCHANGE), Cmd(kDropList, CBN_SELENDOK), Cmd(kDropList, CBN_CLOSEUP)}));
    EXPECT_EQ(Text(combo), "c");
    ASSERT_TRUE(automation::PickComboEntry(combo, 2));  // the same entry again: no change to report
    EXPECT_EQ(Take(), (Table{Cmd(kDropList, CBN_DROPDOWN), Cmd(kDropList, CBN_SELENDOK), Cmd(kDropList, CBN_CLOSEUP)}));
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ControlTest, DropListWorkedWithTheKeyboard) {
    Add(kDropList, CB_ADDSTRING, {"b", "a", "c"});
    HWND combo = Item(kDropList);
    Focus(kDropList);
    // The rows run in order on the same combo, each from the state the last one left. The first
    // Down selects item 0, and the Down in the open list moves to 1, which Enter confirms.
    // Alt+Down opens the list again and Esc closes it with nothing moved, so the index checked
    // after the loop is 1.
    struct Step {
        UINT key;
        UINT modifiers;
        Table expected;
    } steps[] = {
        {VK_DOWN, 0, {Cmd(kDropList, CBN_SELCHANGE)}},
        {VK_F4, 0, {Cmd(kDropList, CBN_DROPDOWN)}},
        {VK_DOWN, 0, {Cmd(kDropList, CBN_SELCHANGE)}},
        {VK_RETURN, 0, {Cmd(kDropList, CBN_SELENDOK), Cmd(kDropList, CBN_CLOSEUP)}},
        {VK_DOWN, automation::kAlt, {Cmd(kDropList, CBN_DROPDOWN)}},
        {VK_ESCAPE, 0, {Cmd(kDropList, CBN_SELENDCANCEL), Cmd(kDropList, CBN_CLOSEUP)}},
    };
    for (const Step& step : steps) {
        automation::PressKey(step.key, step.modifiers);
        EXPECT_EQ(Take(), step.expected) << "key " << step.key;
    }
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(IsWindowVisible(dialog_));  // Enter and Esc went to the open list, not the dialog
    // With the list closed, a typed letter selects the entry that begins with it.
    automation::TypeText("c");
    EXPECT_EQ(Take(), Table{Cmd(kDropList, CBN_SELCHANGE)});
    EXPECT_EQ(Text(combo), "c");
}

TEST_F(ControlTest, ExtendedKeyboardInterfaceOpensWithTheDownArrow) {
    Add(kDropList, CB_ADDSTRING, {"b", "a"});
    HWND combo = Item(kDropList);
    // The extended interface changes what the keys do: F4 no longer opens the list, and Down opens
    // it where it would otherwise move the selection.
    SendMessageA(combo, CB_SETEXTENDEDUI, TRUE, 0);
    Focus(kDropList);
    automation::PressKey(VK_F4);
    EXPECT_EQ(Take(), Table{});
    automation::PressKey(VK_DOWN);
    EXPECT_EQ(Take(), Table{Cmd(kDropList, CBN_DROPDOWN)});
    automation::PressKey(VK_TAB);  // leaving an open list cancels it
    // Tab goes on to kEx, the next row of the template. An extended combo announces the start of
    // editing before it reports the focus.
    EXPECT_EQ(Take(), (Table{Cmd(kDropList, CBN_SELENDCANCEL), Cmd(kDropList, CBN_CLOSEUP), Cmd(kDropList, CBN_KILLFOCUS),
                             Note(kEx, CBEN_BEGINEDIT), Cmd(kEx, CBN_SETFOCUS)}));
}

TEST_F(ControlTest, DropDownEditReportsTypingAndShowsThePickAfterReportingIt) {
    // CBS_SORT puts "alpha" at 0 and "beta" at 1.
    Add(kDrop, CB_ADDSTRING, {"beta", "alpha"});
    HWND combo = Item(kDrop);
    Focus(kDrop);
    automation::TypeText("x");
    EXPECT_EQ(Take(), (Table{Cmd(kDrop, CBN_EDITUPDATE), Cmd(kDrop, CBN_EDITCHANGE)}));
    EXPECT_EQ(Text(combo), "x");
    std::string textWhenReported;
    // Reads the field during the report. A handler that wants the new text at this point has to
    // ask for the selected item, because the field has not been changed yet.
    g_onReport = [&](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) textWhenReported = Text(combo);
    };
    ASSERT_TRUE(automation::PickComboEntry(combo, "beta"));
    EXPECT_EQ(Take(), (Table{Cmd(kDrop, CBN_DROPDOWN), Cmd(kDrop, CBN_SELCHANGE), Cmd(kDrop, CBN_SELENDOK), Cmd(kDrop, CBN_CLOSEUP)}));
    EXPECT_EQ(textWhenReported, "x");  // the field still showed the old text
    EXPECT_EQ(Text(combo), "beta");
    // Both start at 9, so the 0 checked below must have been written. After a pick the whole field
    // is selected, here 0 to 4 for "beta".
    DWORD from = 9, to = 9;
    SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 4u);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(Text(combo), "alpha");
    EXPECT_EQ(Take(), Table{});  // the program's changes are not reported
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(Text(combo), "");
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
}

// Typing in the field drops the list's selection before the parent hears of it; with the list
// open, the first item that begins with the text is selected instead.
TEST_F(ControlTest, DropDownTypingDropsTheSelectionOrSelectsTheMatchWhileOpen) {
    Add(kDrop, CB_ADDSTRING, {"beta", "alpha"});
    HWND combo = Item(kDrop);
    ASSERT_TRUE(automation::PickComboEntry(combo, "beta"));
    // 99 is neither an index of this list nor CB_ERR, so a report that never came would show.
    LRESULT selectionWhenReported = 99;
    g_onReport = [&](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_COMMAND && HIWORD(wParam) == CBN_EDITCHANGE)
            selectionWhenReported = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    };
    Focus(kDrop);
    automation::TypeText("x");
    // "x" begins no entry, and "beta" would still be selected if typing did not drop it.
    EXPECT_EQ(selectionWhenReported, CB_ERR);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // Selects the whole field, so that "al" takes the place of the "x". Typed behind it, the text
    // would be "xal", which begins no entry.
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    automation::TypeText("al");
    EXPECT_EQ(selectionWhenReported, 0) << "alpha, with the list open";
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    g_onReport = nullptr;
}

TEST_F(ControlTest, DropDownGetsTheFocusInItsEditField) {
    HWND combo = Item(kDrop);
    Focus(kName);
    // The tab order wraps round: from kName, the first stop, Shift+Tab goes to the OK button, the
    // last one, and Tab comes back. The button has no BS_NOTIFY, so only the rows of kName appear.
    automation::PressKey(VK_TAB, automation::kShift);
    automation::PressKey(VK_TAB);
    SendMessageA(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(combo), TRUE);
    // The focus sits in the edit field inside the combo, yet the report in the table below carries
    // the combo's id.
    HWND edit = GetWindow(combo, GW_CHILD);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetParent(GetFocus()), combo);
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Cmd(kName, EN_SETFOCUS), Cmd(kName, EN_KILLFOCUS), Cmd(kDrop, CBN_SETFOCUS)}));
    // The limit set on the combo holds for its edit field: the third character is refused.
    SendMessageA(combo, CB_LIMITTEXT, 2, 0);
    automation::TypeText("abc");
    EXPECT_EQ(Text(combo), "ab");
}

// ---- Extended combo boxes --------------------------------------------------------------------------------------

// As a combo box is, the extended combo's window is as tall as its field, so that it covers
// nothing below it; the height it was given is the open list's, also after a move.
TEST_F(ControlTest, ExtendedComboIsAsTallAsItsFieldAndItsListTakesTheGivenHeight) {
    HWND ex = Item(kEx);
    // The extended combo is a window around an ordinary combo box; this message gives that inner
    // one, which owns the drop-down list.
    HWND combo = reinterpret_cast<HWND>(SendMessageA(ex, CBEM_GETCOMBOCONTROL, 0, 0));
    auto height = [](HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        return rect.bottom - rect.top;
    };
    EXPECT_EQ(height(ex), height(combo));
    // The size kEx has in the template, in dialog units. MapDialogRect turns it into pixels, so it
    // can be compared with window rectangles.
    RECT given{0, 0, 80, 60};
    MapDialogRect(dialog_, &given);
    EXPECT_LT(height(ex), given.bottom) << "not the template's height";
    for (const char* name : {"one", "two", "three", "four", "five", "six", "seven", "eight"}) {
        // An index of -1 adds the item at the end. The cast is needed because the structure serves
        // for reading too and its text pointer is not const.
        COMBOBOXEXITEMA item{CBEIF_TEXT, -1, const_cast<char*>(name), 0, 0, 0, 0, 0, 0};
        SendMessageA(ex, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(ex, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT field;
    RECT list;
    GetWindowRect(ex, &field);
    GetWindowRect(info.hwndList, &list);
    // Measured from the top of the field to the bottom of the open list, so the height given
    // covers both.
    EXPECT_EQ(list.bottom - field.top, given.bottom) << "field and list together as given";
    SendMessageA(ex, CB_SHOWDROPDOWN, FALSE, 0);
    // A new height given later is again meant for the list and must not make the window taller
    // than its field.
    SetWindowPos(ex, nullptr, 0, 0, 90, given.bottom + 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(height(ex), height(combo));
}

TEST_F(ControlTest, ExtendedComboItemsAndCaseSensitiveSearch) {
    HWND ex = Item(kEx);
    for (const char* name : {"alice", "Albert"}) {
        // Text, lParam 42 and image 3 go in together. The mask says which of the members count;
        // the reads further down ask for the same three.
        COMBOBOXEXITEMA item{CBEIF_TEXT | CBEIF_LPARAM | CBEIF_IMAGE, -1, const_cast<char*>(name), 0, 3, 0, 0, 0, 42};
        SendMessageA(ex, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(Take(), (Table{Note(kEx, CBEN_INSERTITEM), Note(kEx, CBEN_INSERTITEM)}));
    // Without the style the case is ignored, so "ALICE" finds item 0. With it the same search
    // fails, while "Albert", spelled as stored, is still found at 1.
    EXPECT_EQ(SendMessageA(ex, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALICE")), 0);
    // The first value is the mask of bits to change, the second their new setting.
    SendMessageA(ex, CBEM_SETEXTENDEDSTYLE, CBES_EX_CASESENSITIVE, CBES_EX_CASESENSITIVE);
    EXPECT_EQ(SendMessageA(ex, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALICE")), CB_ERR);
    EXPECT_EQ(SendMessageA(ex, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Albert")), 1);
    char text[16];
    // For a read the caller names the item, the members wanted, and a buffer with its size for the
    // text.
    COMBOBOXEXITEMA got{CBEIF_TEXT | CBEIF_LPARAM | CBEIF_IMAGE, 1, text, sizeof text, 0, 0, 0, 0, 0};
    ASSERT_TRUE(SendMessageA(ex, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_STREQ(text, "Albert");
    EXPECT_EQ(got.lParam, 42);
    EXPECT_EQ(got.iImage, 3);
    SendMessageA(ex, CB_SETCURSEL, 1, 0);
    // The mask holds only the text, so the item's data must stay at 42, as checked below.
    COMBOBOXEXITEMA rename{CBEIF_TEXT, 1, const_cast<char*>("Bert"), 0, 0, 0, 0, 0, 0};
    SendMessageA(ex, CBEM_SETITEMA, 0, reinterpret_cast<LPARAM>(&rename));
    EXPECT_EQ(SendMessageA(ex, CB_GETCURSEL, 0, 0), 1);  // renamed, still selected
    EXPECT_EQ(SendMessageA(ex, CB_GETITEMDATA, 1, 0), 42);
    SendMessageA(ex, CB_DELETESTRING, 0, 0);
    // The one report since the inserts: selecting, renaming and reading items make none.
    EXPECT_EQ(Take(), Table{Note(kEx, CBEN_DELETEITEM)});
    EXPECT_EQ(SendMessageA(ex, CB_GETCOUNT, 0, 0), 1);
}

TEST_F(ControlTest, ExtendedComboReportsEditingAsItsOwn) {
    HWND ex = Item(kEx);
    COMBOBOXEXITEMA item{CBEIF_TEXT, -1, const_cast<char*>("alice"), 0, 0, 0, 0, 0, 0};
    SendMessageA(ex, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    Focus(kName);
    NMCBEENDEDITA ended{};
    // The structure belongs to the sender and lasts only for the notification, so it is copied.
    // The code is checked first, through the header that such structures begin with, because other
    // notifications carry smaller ones.
    g_onReport = [&](UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CBEN_ENDEDITA)
            ended = *reinterpret_cast<NMCBEENDEDITA*>(lParam);
    };
    HWND edit = reinterpret_cast<HWND>(SendMessageA(ex, CBEM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(edit);
    automation::Click(edit);
    automation::TypeText("x");
    automation::PressKey(VK_TAB);
    // The edit notifications enclose the focus ones on both sides: CBEN_BEGINEDIT before
    // CBN_SETFOCUS, and CBEN_ENDEDITA before CBN_KILLFOCUS. The typing is reported under the id of
    // kEx and not of the inner combo or its field. Tab then leads to kMulti.
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Note(kEx, CBEN_BEGINEDIT), Cmd(kEx, CBN_SETFOCUS), Cmd(kEx, CBN_EDITUPDATE),
                             Cmd(kEx, CBN_EDITCHANGE), Note(kEx, CBEN_ENDEDITA), Cmd(kEx, CBN_KILLFOCUS), Cmd(kMulti, LBN_SETFOCUS)}));
    EXPECT_TRUE(ended.fChanged);
    EXPECT_EQ(ended.iWhy, CBENF_KILLFOCUS);
    EXPECT_STREQ(ended.szText, "x");
    ASSERT_TRUE(automation::PickComboEntry(ex, "alice"));
    // No CBEN_ENDEDITA here: the pick leaves the focus in the field, so the editing goes on.
    EXPECT_EQ(Take(), (Table{Cmd(kMulti, LBN_KILLFOCUS), Note(kEx, CBEN_BEGINEDIT), Cmd(kEx, CBN_SETFOCUS), Cmd(kEx, CBN_DROPDOWN),
                             Cmd(kEx, CBN_SELCHANGE), Cmd(kEx, CBN_SELENDOK), Cmd(kEx, CBN_CLOSEUP)}));
    EXPECT_EQ(Text(ex), "alice");
}

// ---- How Windows' standard controls behave -------------------------------------------------------------

TEST_F(ControlTest, ListBoxCaretStartsAtZeroAndAnswersForAMultipleSelection) {
    HWND single = Item(kList), multi = Item(kMulti);
    EXPECT_EQ(SendMessageA(single, LB_GETCARETINDEX, 0, 0), 0);  // before any item
    EXPECT_EQ(SendMessageA(single, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(multi, LB_GETCURSEL, 0, 0), LB_ERR);  // empty
    Add(kMulti, LB_ADDSTRING, {"a", "b", "c", "d"});
    EXPECT_EQ(SendMessageA(multi, LB_GETCURSEL, 0, 0), 0);  // the caret, though nothing is selected
    // Selecting by message moves the caret to the item and also makes it the start of a later
    // range.
    SendMessageA(multi, LB_SETSEL, TRUE, 2);
    EXPECT_EQ(SendMessageA(multi, LB_GETCARETINDEX, 0, 0), 2);
    EXPECT_EQ(SendMessageA(multi, LB_GETCURSEL, 0, 0), 2);
    SendMessageA(multi, LB_SETSEL, FALSE, 1);  // deselecting leaves the caret where it is
    EXPECT_EQ(SendMessageA(multi, LB_GETCARETINDEX, 0, 0), 2);
    headless::InjectKey(VK_SHIFT, true);  // a Shift-click ranges from the item LB_SETSEL selected
    Focus(kMulti);
    RECT r;
    SendMessageA(multi, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    automation::ClickAt(multi, POINT{5, (r.top + r.bottom) / 2});
    headless::InjectKey(VK_SHIFT, false);
    automation::Pump();
    int selected[4] = {};
    // The range runs from item 2 to the item clicked, 3. Starting from item 0 it would have held
    // four.
    ASSERT_EQ(SendMessageA(multi, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[0], 2);
    EXPECT_EQ(selected[1], 3);
}

TEST_F(ControlTest, OwnerDrawnListsAskTheirOwnerForHeightsAndOrder) {
    recorder_.reset();  // one recorder to a window
    // This recorder is told which messages to keep, so the tables below hold only the questions
    // put to the owner.
    recorder_ = std::make_unique<automation::MessageRecorder>(dialog_, std::vector<UINT>{WM_MEASUREITEM, WM_COMPAREITEM});
    // For a child window the menu argument carries the control's id; the cast through intptr_t
    // widens it to the size of a handle.
    auto make = [&](int id, DWORD style) {
        return CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 100, dialog_,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    enum : int { kVariable = 300, kSorted };
    HWND variable = make(kVariable, LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS);
    EXPECT_EQ(Take(), Table{});  // a variable list is measured item by item
    Add(kVariable, LB_ADDSTRING, {"a", "bb", "ccc"});
    EXPECT_EQ(Take(), (Table{{WM_MEASUREITEM, kVariable, 0}, {WM_MEASUREITEM, kVariable, 1}, {WM_MEASUREITEM, kVariable, 2}}));
    EXPECT_EQ(SendMessageA(variable, LB_GETITEMHEIGHT, 1, 0), 11);
    RECT r;
    SendMessageA(variable, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    // The items before it are 10 and 11 pixels high, so item 2 starts at 21, and with its own 12
    // it ends at 33. The point at y = 22 asked about below falls inside it.
    EXPECT_EQ(r.top, 21);
    EXPECT_EQ(r.bottom, 33);
    EXPECT_EQ(LOWORD(SendMessageA(variable, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 22))), 2);

    // Without LBS_HASSTRINGS the value passed to LB_ADDSTRING is kept as the item's data and not
    // read as text. The list cannot order such items itself and asks the owner with
    // WM_COMPAREITEM.
    HWND sorted = make(kSorted, LBS_OWNERDRAWFIXED | LBS_SORT);
    EXPECT_EQ(Take(), (Table{{WM_MEASUREITEM, kSorted, 0}}));  // a fixed list is measured once
    // The last number of a row is the item compared with. Adding 20 to {10, 30} looks at item 0
    // first, finds it smaller, then looks at item 1 and goes in before it. Adding 40 to {10, 20,
    // 30} starts at the middle item, 1, then looks at 2 and goes to the end. The first item has
    // nothing to be compared with.
    struct Step {
        LPARAM data;
        Table compared;  // a binary search over the items so far
    } steps[] = {{30, {}},
                 {10, {{WM_COMPAREITEM, kSorted, 0}}},
                 {20, {{WM_COMPAREITEM, kSorted, 0}, {WM_COMPAREITEM, kSorted, 1}}},
                 {40, {{WM_COMPAREITEM, kSorted, 1}, {WM_COMPAREITEM, kSorted, 2}}}};
    for (const Step& step : steps) {
        SendMessageA(sorted, LB_ADDSTRING, 0, step.data);
        EXPECT_EQ(Take(), step.compared) << step.data;
    }
    std::vector<LRESULT> order;
    for (int i = 0; i < 4; ++i) order.push_back(SendMessageA(sorted, LB_GETITEMDATA, i, 0));
    EXPECT_EQ(order, (std::vector<LRESULT>{10, 20, 30, 40}));
    // Here too the last argument is data and not a pointer to text; 30 sits at index 2 of the
    // sorted order.
    EXPECT_EQ(SendMessageA(sorted, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 30), 2);  // found by its data
}

TEST_F(ControlTest, ListBoxLosingTheFocusWithAClickHeldEndsTheClick) {
    HWND list = Item(kList);
    Add(kList, LB_ADDSTRING, {"apple", "fig", "pear"});
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT p{5, (item.top + item.bottom) / 2};
    ClientToScreen(list, &p);
    // Pressed but not released: the list takes the capture and moves its selection, but holds back
    // the report.
    headless::InjectMouse(WM_LBUTTONDOWN, p);
    automation::Pump();
    EXPECT_EQ(GetCapture(), list);
    EXPECT_EQ(Take(), (Table{Cmd(kName, EN_KILLFOCUS), Cmd(kList, LBN_SETFOCUS)}));  // the change waits for the release
    // Takes the focus away with the button still down. The rows this causes are thrown away here;
    // the next test looks at them.
    Focus(kName);
    EXPECT_EQ(GetCapture(), nullptr);
    // The late release finds the click already ended, so it must neither report the change a
    // second time nor undo it.
    headless::InjectMouse(WM_LBUTTONUP, p);
    automation::Pump();
    EXPECT_EQ(Take(), Table{});  // reported once, when the focus went
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ControlTest, ListBoxFocusLossReportsTheHeldChangeFirst) {
    HWND list = Item(kList);
    Add(kList, LB_ADDSTRING, {"apple", "fig"});
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    POINT p{5, (item.top + item.bottom) / 2};
    ClientToScreen(list, &p);
    headless::InjectMouse(WM_LBUTTONDOWN, p);
    automation::Pump();
    Take();
    // Called directly because the fixture's Focus would throw away the rows checked next. The held
    // change has to come before LBN_KILLFOCUS, or the parent would learn of a selection in a list
    // it had been told was left.
    SetFocus(Item(kName));
    EXPECT_EQ(Take(), (Table{Cmd(kList, LBN_SELCHANGE), Cmd(kList, LBN_KILLFOCUS), Cmd(kName, EN_SETFOCUS)}));
    // Lets the button up again, so that it is not left pressed when the test ends.
    headless::InjectMouse(WM_LBUTTONUP, p);
    automation::Pump();
}

TEST_F(ControlTest, ButtonStyleChangesOnlyTheTypeAndPressesGoThroughTheStateMessage) {
    HWND push = Item(kPush);
    // BS_LEFTTEXT is no part of the type, so although it is asked for here it must not reach the
    // style.
    SendMessageA(push, BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_LEFTTEXT, TRUE);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(push, GWL_STYLE));
    EXPECT_EQ(style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(style & BS_NOTIFY);  // the rest of the style stays
    EXPECT_FALSE(style & BS_LEFTTEXT);
    // Made a plain push button again before the clicks below.
    SendMessageA(push, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);

    Focus(kPush);
    // A second recorder, attached to the button itself and not to the dialog, shows the messages
    // the button sends to itself: TRUE when pressed, FALSE when released.
    automation::MessageRecorder states(push, {BM_SETSTATE});
    automation::Click(push);
    EXPECT_EQ(states.Take(), (Table{{BM_SETSTATE, TRUE, 0}, {BM_SETSTATE, FALSE, 0}}));
    EXPECT_EQ(Take(), Table{Cmd(kPush, BN_CLICKED)});
    // The key is injected down and up separately so that the state in between can be looked at:
    // pushed, with the capture held, and the click not reported before the key comes up.
    headless::InjectKey(VK_SPACE, true);
    automation::Pump();
    EXPECT_EQ(GetCapture(), push);  // the space bar takes the capture while it is down
    EXPECT_TRUE(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    headless::InjectKey(VK_SPACE, false);
    automation::Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(states.Take(), (Table{{BM_SETSTATE, TRUE, 0}, {BM_SETSTATE, FALSE, 0}}));
    EXPECT_EQ(Take(), Table{Cmd(kPush, BN_CLICKED)});
}

TEST_F(ControlTest, DropDownSelectsItsFieldOnFocusAndTakesCharactersSentToIt) {
    HWND combo = Item(kDrop);
    SetWindowTextA(combo, "beta");
    LRESULT selectionWhenReported = 0;
    g_onReport = [&](UINT message, WPARAM wParam, LPARAM) {
        // Read during the report, so the field's text must be selected before the parent hears of
        // the focus. All four characters of "beta" give 0 and 4.
        if (message == WM_COMMAND && HIWORD(wParam) == CBN_SETFOCUS) selectionWhenReported = SendMessageA(combo, CB_GETEDITSEL, 0, 0);
    };
    SetFocus(combo);  // by the program: the combo selects the field itself
    EXPECT_EQ(selectionWhenReported, MAKELRESULT(0, 4));
    Take();
    // Sent to the combo and not to its field. The combo has to pass the character on, and it
    // replaces the selected "beta".
    SendMessageA(combo, WM_CHAR, 'x', 1);
    EXPECT_EQ(Text(combo), "x");
    EXPECT_EQ(Take(), (Table{Cmd(kDrop, CBN_EDITUPDATE), Cmd(kDrop, CBN_EDITCHANGE)}));
}

TEST_F(ControlTest, ComboBoxInfoNamesTheListWindow) {
    for (int id : {kDrop, kDropList}) {
        HWND combo = Item(id);
        Add(id, CB_ADDSTRING, {"one", "two"});
        // The first member is the structure's size, which has to be set before the call; the rest
        // is filled in by it.
        COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
        ASSERT_TRUE(SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)));
        ASSERT_TRUE(IsWindow(info.hwndList)) << id;
        char name[32];
        GetClassNameA(info.hwndList, name, sizeof name);
        EXPECT_STREQ(name, "ComboLBox");
        // The list is a window of its own that answers list box messages, so the entries added
        // through the combo can be counted there.
        EXPECT_EQ(SendMessageA(info.hwndList, LB_GETCOUNT, 0, 0), 2);
        EXPECT_FALSE(IsWindowVisible(info.hwndList));  // shown only while the list is open
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
        EXPECT_TRUE(IsWindowVisible(info.hwndList));
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_FALSE(IsWindowVisible(info.hwndList));
    }
}

}  // namespace controls_test
