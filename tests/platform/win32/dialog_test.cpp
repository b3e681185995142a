// Dialogs: templates in dialog units, the creation sequence, modal loops, keyboard navigation,
// the default push button, mnemonics and the dialog-item calls.
#include "platform/win32/automation/automation.h"
#include "tests/platform/win32/notifications.h"
#include "tests/platform/win32/window_test_support.h"

namespace dialog_test {

using wintest::Cleanup;

// The ids start at 10 to stay clear of IDOK (1) and IDCANCEL (2), which the same template also
// uses. kFast to kOff must stay consecutive, because CheckRadioButton is given them as a range.
enum : int { kEdit = 10, kCheck = 11, kFast = 12, kSafe = 13, kOff = 14, kDisabled = 15, kHidden = 16, kHelp = 17 };

// The array order is the tab order and the group order, so moving or adding an entry changes what
// the navigation tests expect. WS_GROUP on kFast opens the radio group and WS_GROUP on kDisabled
// closes it, leaving kFast, kSafe and kOff inside. Of those three just kFast is a tab stop.
// kHidden is a tab stop without WS_VISIBLE and kDisabled one with WS_DISABLED, so that Tab has
// something to pass over.
const DLGCONTROL kControls[] = {
    {"Static", "&Name:", IDC_STATIC, SS_LEFT | WS_VISIBLE, 0, 4, 6, 30, 8},
    {"Edit", "initial", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 40, 4, 80, 12},
    {"Button", "&Remember", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 40, 20, 60, 10},
    {"Button", "&Fast", kFast, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 40, 32, 40, 10},
    {"Button", "S&afe", kSafe, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 40, 44, 40, 10},
    {"Button", "&Off", kOff, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 40, 56, 40, 10},
    {"Edit", "", kDisabled, WS_BORDER | WS_TABSTOP | WS_GROUP | WS_DISABLED | WS_VISIBLE, 0, 40, 70, 80, 12},
    {"Edit", "", kHidden, WS_BORDER | WS_TABSTOP, 0, 40, 84, 80, 12},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 10, 100, 40, 14},
    {"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 55, 100, 40, 14},
    {"Button", "&Help", kHelp, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 100, 100, 40, 14},
};

// Builds the shared dialog with a choice of id, style and font; the defaults give a visible popup.
// A null font selects the system font's units, and a style without WS_VISIBLE gives a dialog that
// is created hidden.
DLGRESOURCE Template(uint32_t id = 600, DWORD style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE,
                     const char* font = "MS Sans Serif") {
    // Position 20, 10 and size 150 by 120 are dialog units, and the layout tests repeat these
    // numbers. The result points at kControls instead of holding a copy, which works because that
    // array lives as long as the program.
    return DLGRESOURCE{id, style, 0, 20, 10, 150, 120, "Dialog", font, 8, kControls, sizeof kControls / sizeof kControls[0], nullptr};
}

// One logged message. lParam is not kept, so a test can check which control or command was meant
// but not the sender's window handle.
struct Seen {
    UINT message;
    WPARAM wParam;
};

// One log serves every test in the process, so its contents outlive a test until SetUp clears
// them.
std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// Logs what it gets; ends on IDOK and IDCANCEL only when asked to; WM_APP ends with 77 (WM_USER
// is DM_GETDEFID for a dialog).
bool g_endOnCommand = false;
// What WM_INITDIALOG returns: TRUE lets the dialog manager focus the control it proposed in
// wParam, FALSE leaves the focus to the procedure.
BOOL g_initResult = TRUE;
// Control to focus during WM_INITDIALOG; 0 means none. It goes together with g_initResult = FALSE,
// since TRUE would let the dialog manager move the focus again.
int g_initFocus = 0;

// Dialog procedure shared by most tests. It is steered by the three globals above, because a plain
// callback has no fixture to read from. Returning FALSE hands a message on to the dialog manager's
// default handling.
INT_PTR CALLBACK LoggingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Just these four kinds are logged, so that fixed positions such as Log()[0] and Log()[1] are
    // not shifted by painting, activation or other traffic.
    if (message == WM_SETFONT || message == WM_INITDIALOG || message == WM_COMMAND || message == WM_APP)
        Log().push_back({message, wParam});
    if (message == WM_INITDIALOG) {
        if (g_initFocus) SetFocus(GetDlgItem(dialog, g_initFocus));
        return g_initResult;
    }
    if (message == WM_APP) {
        // This entry is made up, not received: it borrows WM_ENABLE to record whether the owner is
        // enabled at this moment. It has to come before EndDialog, which enables the owner again.
        Log().push_back({WM_ENABLE, static_cast<WPARAM>(IsWindowEnabled(GetWindow(dialog, GW_OWNER)))});
        EndDialog(dialog, 77);
        return TRUE;
    }
    // The button's id becomes the end code, so a modal call closed with Cancel returns IDCANCEL.
    // With the flag off the dialog survives both commands, and a test can press several buttons in
    // a row.
    if (message == WM_COMMAND && g_endOnCommand && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class DialogTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, but the log and the three globals live outside
    // it and would carry over one test's settings into the next.
    void SetUp() override {
        Log().clear();
        g_endOnCommand = false;
        g_initResult = TRUE;
        g_initFocus = 0;
    }
    // Creates a dialog with the logging procedure, registers it with keep_, and drains the message
    // queue, so that what creation posted has been handled before the test looks at focus or log.
    HWND Modeless(const DLGRESOURCE& t, HWND owner = nullptr) {
        HWND dialog = keep_(CreateDialogIndirectParamA(nullptr, &t, owner, LoggingDialog, 0));
        wintest::Drain();
        return dialog;
    }
    // The ids of the buttons clicked (notifications of other kinds left out).
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> ids;
        // BN_CLICKED is 0, and the commands that Enter and Escape produce also carry 0 in the high
        // word, so they count as clicks here. Edit notifications such as EN_SETFOCUS have a
        // nonzero code and drop out.
        for (const Seen& s : Log())
            if (s.message == WM_COMMAND && HIWORD(s.wParam) == BN_CLICKED) ids.push_back(LOWORD(s.wParam));
        return ids;
    }
    Cleanup keep_;
    DLGRESOURCE template_ = Template();
};

// Gives 0 when no window has the focus, since GetDlgCtrlID fails on a null handle; no control in
// these templates has the id 0.
int FocusId() { return GetDlgCtrlID(GetFocus()); }

// ---- Templates ----------------------------------------------------------------------------------

TEST_F(DialogTest, TemplateUnitsBecomePixelsOfTheDialogFont) {
    HWND dialog = Modeless(template_);
    // MS Sans Serif 8 has base units of 6 x 13: a dialog unit is 6/4 pixels across and 13/8 down.
    RECT client;
    GetClientRect(dialog, &client);
    // 150 * 6 / 4 is 225 pixels across, and 120 * 13 / 8 is 195 down. The client area is compared,
    // because the template's size leaves out the frame and caption.
    EXPECT_EQ(client.right, 150 * 6 / 4);
    EXPECT_EQ(client.bottom, MulDiv(120, 13, 8));
    RECT edit;
    GetWindowRect(GetDlgItem(dialog, kEdit), &edit);
    // A RECT is laid out as two POINTs, hence the count of 2. A null source window means screen
    // coordinates, which is what GetWindowRect delivers.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&edit), 2);
    EXPECT_EQ(edit.left, 40 * 6 / 4);
    // MulDiv rounds to nearest: 4 * 13 / 8 is 6.5 and becomes 7, where plain integer division
    // would give 6.
    EXPECT_EQ(edit.top, MulDiv(4, 13, 8));
    EXPECT_EQ(edit.right - edit.left, 80 * 6 / 4);
    // 4 by 8 dialog units are exactly one base unit each way, so the mapped rectangle shows the
    // font's 6 and 13 directly.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, 6);
    EXPECT_EQ(units.bottom, 13);
    // Each control has to be sent the dialog's font; otherwise its text would not match the units
    // it was laid out in.
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kEdit), WM_GETFONT, 0, 0), SendMessageA(dialog, WM_GETFONT, 0, 0));

    // Without a font the system font's units apply; DS_CENTER centres on the work area.
    DLGRESOURCE plain = Template(601, WS_POPUP | WS_CAPTION | DS_CENTER | WS_VISIBLE, nullptr);
    HWND centred = Modeless(plain);
    // The system font's base units are 8 by 16, so the same 150 units now come to 300 pixels
    // instead of 225.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    GetClientRect(centred, &client);
    EXPECT_EQ(client.right, 150 * 8 / 4);
    RECT window, work;
    GetWindowRect(centred, &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Halving odd sums drops half a pixel, so the two centres may differ by one.
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

TEST_F(DialogTest, PositionIsRelativeToTheOwnersClientArea) {
    HWND owner = keep_(wintest::MakeTop("owner", WS_POPUP | WS_VISIBLE, nullptr, 200, 100, 400, 300));
    HWND dialog = Modeless(template_, owner);
    RECT window;
    GetWindowRect(dialog, &window);
    // The owner is a bare popup without a frame, so its client area starts at its window corner.
    // That gives 200 + 30 = 230 across and, with 16.25 rounded to 16, 100 + 16 = 116 down.
    EXPECT_EQ(window.left, 200 + 20 * 6 / 4);
    EXPECT_EQ(window.top, 100 + MulDiv(10, 13, 8));
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
}

TEST_F(DialogTest, TheProcedureSeesTheFontThenInitialisationAndTheFirstTabStopGetsTheFocus) {
    HWND dialog = Modeless(template_);
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_SETFONT));
    EXPECT_EQ(Log()[1].message, static_cast<UINT>(WM_INITDIALOG));
    // WM_INITDIALOG carries the proposed focus control in wParam. The label comes first in the
    // template but is no tab stop, so the proposal is the edit field.
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[1].wParam), GetDlgItem(dialog, kEdit));
    EXPECT_EQ(FocusId(), kEdit);
    // Both start at 9, a value the 7 characters of "initial" cannot produce, so a call that failed
    // to write them would show up.
    DWORD from = 9, to = 9;
    SendDlgItemMessageA(dialog, kEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);  // all its text selected
    EXPECT_EQ(to, 7u);
    EXPECT_EQ(headless::GetDialogTemplateId(dialog), 600u);

    DestroyWindow(dialog);
    g_initResult = FALSE;  // the procedure sets the focus itself
    g_initFocus = kCheck;
    Modeless(template_);
    EXPECT_EQ(FocusId(), kCheck);
}

TEST_F(DialogTest, TemplatesAreFoundByIdInTheirModule) {
    static const DLGRESOURCE t = Template(602);
    static const DLGRESOURCE* const table[] = {&t};
    // An arbitrary handle that serves as the key of the registration. The calls that should
    // succeed pass the same value, and the one with a null module shows that the id alone is not
    // enough.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(0x5150);
    ASSERT_TRUE(RegisterDialogResources(module, table, 1));
    HWND byId = keep_(CreateDialogParamA(module, MAKEINTRESOURCEA(602), nullptr, LoggingDialog, 0));
    EXPECT_NE(byId, nullptr);
    // "#602" is Windows' text form of the integer resource id 602.
    HWND byName = keep_(CreateDialogParamA(module, "#602", nullptr, LoggingDialog, 0));
    EXPECT_NE(byName, nullptr);
    // A modal call reports failure as -1, while the modeless calls return a null window. The error
    // code has to be read before another call can replace it.
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(603), nullptr, LoggingDialog, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(602), nullptr, LoggingDialog, 0), nullptr);
    // Takes the table out again, so that the registration does not outlast this test.
    UnregisterDialogResources(module);
}

// ---- Modal loops ----------------------------------------------------------------------------------

TEST_F(DialogTest, AModalLoopDisablesTheOwnerAndReturnsTheEndCode) {
    HWND owner = keep_(wintest::MakeTop("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    struct Poster {
        static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            // Posted rather than sent: WM_APP waits in the queue until the modal loop fetches it,
            // so the owner's state is sampled while the loop is really running.
            if (message == WM_INITDIALOG) PostMessageA(dialog, WM_APP, 0, 0);
            return LoggingDialog(dialog, message, wParam, lParam);
        }
    };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &template_, owner, Poster::Proc, 0), 77);
    // Finds the entry that LoggingDialog makes up on WM_APP, which holds the owner's enabled
    // state.
    auto enabled = std::find_if(Log().begin(), Log().end(), [](const Seen& s) { return s.message == WM_ENABLE; });
    ASSERT_NE(enabled, Log().end());
    EXPECT_EQ(enabled->wParam, 0u);  // the owner was disabled while the dialog ran
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The owner must be enabled before the dialog goes away, because a disabled window cannot take
    // the activation back.
    EXPECT_EQ(GetActiveWindow(), owner);
    // "#32770" is the system window class of dialogs, and "Dialog" is the caption that Template
    // gives.
    EXPECT_EQ(FindWindowA("#32770", "Dialog"), nullptr);  // the dialog is gone
}

TEST_F(DialogTest, QuitEndsTheModalLoopStaysInTheQueueAndFreesTheOwner) {
    HWND owner = keep_(wintest::MakeTop("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    struct Quitter {
        static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM, LPARAM) {
            // The quit is requested before the modal loop starts, so the loop meets it without any
            // button being pressed.
            if (message == WM_INITDIALOG) PostQuitMessage(5);
            (void)dialog;
            return FALSE;
        }
    };
    DialogBoxIndirectParamA(nullptr, &template_, owner, Quitter::Proc, 0);
    MSG msg;
    // The modal loop has to put the quit back for the loop outside it. The filter looks for
    // WM_QUIT alone, and PM_REMOVE takes it out so that later loops on this thread do not end on
    // it.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// ---- Keyboard navigation ----------------------------------------------------------------------------

TEST_F(DialogTest, TabVisitsTheTabStopsThatCanTakeTheFocusAndWraps) {
    HWND dialog = Modeless(template_);
    std::vector<int> order;
    // The dialog has six reachable stops, so seven presses go once round and one further. kSafe
    // and kOff are no tab stops, and kDisabled and kHidden cannot take the focus.
    for (int i = 0; i < 7; ++i) {
        automation::PressKey(VK_TAB);
        order.push_back(FocusId());
    }
    EXPECT_EQ(order, (std::vector<int>{kCheck, kFast, IDOK, IDCANCEL, kHelp, kEdit, kCheck}));
    // Back from kCheck goes to kEdit, and the second press wraps from the first stop to the last,
    // kHelp.
    automation::PressKey(VK_TAB, automation::kShift);
    automation::PressKey(VK_TAB, automation::kShift);
    EXPECT_EQ(FocusId(), kHelp);
    (void)dialog;
}

TEST_F(DialogTest, ArrowsMoveWithinAGroupAndCheckRadioButtons) {
    HWND dialog = Modeless(template_);
    // With TRUE in lParam, wParam is the handle of the control to focus. Unlike a bare SetFocus,
    // this message also lets the dialog manager update the default button and the edit selection.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kFast)), TRUE);
    EXPECT_EQ(FocusId(), kFast);
    automation::PressKey(VK_DOWN);
    EXPECT_EQ(FocusId(), kSafe);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kSafe), BST_CHECKED);
    // From kSafe the first press reaches kOff and the second wraps to kFast. The focus checks the
    // auto radio button it reaches, and the others in the group are cleared.
    automation::PressKey(VK_DOWN);
    automation::PressKey(VK_DOWN);  // the group ends before the next WS_GROUP: it wraps
    EXPECT_EQ(FocusId(), kFast);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kFast), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kSafe), BST_UNCHECKED);
    // Up from the group's first button wraps to its last, which leaves kOff checked for the Tab
    // step below.
    automation::PressKey(VK_UP);
    EXPECT_EQ(FocusId(), kOff);
    // Tab into the group lands on its checked button.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kCheck)), TRUE);
    automation::PressKey(VK_TAB);
    EXPECT_EQ(FocusId(), kOff);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    HWND dialog = Modeless(template_);
    automation::PressKey(VK_RETURN);  // from the edit field: the default button
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), TRUE);
    automation::PressKey(VK_RETURN);  // on a push button: that button
    automation::PressKey(VK_ESCAPE);
    // Replaces the default id. The focus then moves to the edit field, because on the Cancel
    // button Enter would press Cancel whatever the default is.
    SendMessageA(dialog, DM_SETDEFID, kHelp, 0);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kEdit)), TRUE);
    automation::PressKey(VK_RETURN);
    EnableWindow(GetDlgItem(dialog, kHelp), FALSE);
    automation::PressKey(VK_RETURN);  // a disabled default button does nothing
    // Five presses of Enter or Escape leave four commands here: OK, Cancel by Enter, Cancel by
    // Escape, then Help. g_endOnCommand is off, so the dialog stays open after the first.
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{IDOK, IDCANCEL, IDCANCEL, kHelp}));
    // Disabling the button does not change the stored default id. The low word of the reply is
    // that id and the high word says that there is one.
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(kHelp, DC_HASDEFID));
}

TEST_F(DialogTest, TheDefaultLookFollowsTheFocusedPushButton) {
    HWND dialog = Modeless(template_);
    // The button type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole. Testing the bit of BS_DEFPUSHBUTTON (1) alone would also match
    // BS_AUTOCHECKBOX (3).
    auto isDefault = [&](int id) { return (GetWindowLongPtrA(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; };
    EXPECT_TRUE(isDefault(IDOK));
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), TRUE);
    EXPECT_TRUE(isDefault(IDCANCEL));
    EXPECT_FALSE(isDefault(IDOK));
    // With FALSE in lParam, wParam is a direction instead of a handle, and 0 means the next tab
    // stop.
    SendMessageA(dialog, WM_NEXTDLGCTL, 0, FALSE);  // next: Help
    EXPECT_TRUE(isDefault(kHelp));
    EXPECT_FALSE(isDefault(IDCANCEL));
    // An edit field has no default look to take, so the look returns to the dialog's default id,
    // still IDOK.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kEdit)), TRUE);
    EXPECT_TRUE(isDefault(IDOK));
    EXPECT_FALSE(isDefault(kHelp));
}

TEST_F(DialogTest, MnemonicsFocusOrPressTheirControl) {
    HWND dialog = Modeless(template_);
    // Starts away from the edit field, so that finding the focus there afterwards proves the
    // mnemonic moved it.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), TRUE);
    automation::PressKey('N', automation::kAlt);  // a label hands on to the next control
    EXPECT_EQ(FocusId(), kEdit);
    automation::PressKey('R', automation::kAlt);
    EXPECT_EQ(FocusId(), kCheck);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), BST_CHECKED);
    automation::PressKey('A', automation::kAlt);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kSafe), BST_CHECKED);
    automation::TypeText("h");  // a button does not want characters: the mnemonic works plain
    // The check box and the radio button have logged clicks of their own by now, so just the last
    // command is compared.
    EXPECT_EQ(Commands().back(), static_cast<WPARAM>(kHelp));
}

TEST_F(DialogTest, ActivationGivesTheFocusBackToTheLastControl) {
    HWND dialog = Modeless(template_);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kCheck)), TRUE);
    // Showing another top-level window takes the activation from the dialog, which is the moment
    // it remembers its focused control.
    HWND other = keep_(wintest::MakeTop("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    EXPECT_EQ(GetFocus(), other);
    SetActiveWindow(dialog);
    EXPECT_EQ(FocusId(), kCheck);
}

// ---- Dialog items ---------------------------------------------------------------------------------------

TEST_F(DialogTest, ItemTextNumbersAndChecks) {
    HWND dialog = Modeless(template_);
    EXPECT_TRUE(SetDlgItemTextA(dialog, kEdit, "hello"));
    char text[16];
    EXPECT_EQ(GetDlgItemTextA(dialog, kEdit, text, sizeof text), 5u);
    EXPECT_STREQ(text, "hello");
    // A missing item yields length 0 and also empties the buffer, so the earlier "hello" cannot be
    // mistaken for its text.
    EXPECT_EQ(GetDlgItemTextA(dialog, 999, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");

    // The cases sit on the edges of both ranges: 4294967295 fits unsigned and 4294967296 does not;
    // 2147483647 and -2147483648 fit signed and 2147483648 does not. Failure gives the value 0, so
    // the translated flag is what tells it from a real zero.
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {
        {" 42 ", FALSE, 42, TRUE},         {"-5", TRUE, static_cast<UINT>(-5), TRUE}, {"-5", FALSE, 0, FALSE},
        {"4294967295", FALSE, 0xFFFFFFFFu, TRUE}, {"4294967296", FALSE, 0, FALSE},   {"2147483647", TRUE, 0x7FFFFFFF, TRUE},
        {"2147483648", TRUE, 0, FALSE},    {"-2147483648", TRUE, 0x80000000u, TRUE},  {"12a", FALSE, 0, FALSE},
        {"", FALSE, 0, FALSE},             {"+7", TRUE, 7, TRUE},                      {"- 7", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemTextA(dialog, kEdit, c.text);
        // Starts as the opposite of what is expected, so the check passes only if the call writes
        // the flag.
        BOOL translated = !c.translated;
        EXPECT_EQ(GetDlgItemInt(dialog, kEdit, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    SetDlgItemInt(dialog, kEdit, static_cast<UINT>(-12), TRUE);
    GetDlgItemTextA(dialog, kEdit, text, sizeof text);
    EXPECT_STREQ(text, "-12");
    // The same 32 bits read as unsigned: 4294967296 - 12 is 4294967284.
    SetDlgItemInt(dialog, kEdit, static_cast<UINT>(-12), FALSE);
    GetDlgItemTextA(dialog, kEdit, text, sizeof text);
    EXPECT_STREQ(text, "4294967284");

    EXPECT_TRUE(CheckDlgButton(dialog, kCheck, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), BST_CHECKED);
    // The arguments are the first id, the last id and the id to check; the other buttons in the
    // range are cleared, as the next call shows for kOff.
    EXPECT_TRUE(CheckRadioButton(dialog, kFast, kOff, kOff));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kOff), BST_CHECKED);
    CheckRadioButton(dialog, kFast, kOff, kFast);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kOff), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kFast), BST_CHECKED);
}

// ---- How Windows' dialog manager behaves ------------------------------------------------------------

TEST_F(DialogTest, TheDefaultIdIsOkUntilTheDialogEnds) {
    // Neither control is a BS_DEFPUSHBUTTON and neither has the id IDOK, so the reply checked
    // below cannot come from a button.
    static const DLGCONTROL kPlain[] = {{"Edit", "", kEdit, WS_TABSTOP | WS_VISIBLE, 0, 4, 4, 80, 12},
                                        {"Button", "Go", kHelp, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 4, 20, 40, 14}};
    DLGRESOURCE t{610, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 100, 50, "Plain", "MS Sans Serif", 8, kPlain, 2, nullptr};
    HWND dialog = Modeless(t);
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));  // no default button: IDOK
    SendMessageA(dialog, DM_SETDEFID, kHelp, 0);
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(kHelp, DC_HASDEFID));
    // EndDialog marks the dialog as ended and hides it, and from then on no default id is
    // reported, not even the one just set.
    EndDialog(dialog, 0);
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), 0);
}

TEST_F(DialogTest, WithoutTabStopsTheFirstControlTakesTheFocus) {
    static const DLGCONTROL kNoStops[] = {{"Edit", "text", kEdit, WS_VISIBLE, 0, 4, 4, 80, 12},
                                          {"Button", "Go", kHelp, BS_PUSHBUTTON | WS_VISIBLE, 0, 4, 20, 40, 14}};
    DLGRESOURCE t{611, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 100, 50, "No stops", "MS Sans Serif", 8, kNoStops, 2, nullptr};
    HWND dialog = Modeless(t);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kEdit));
    // With null pointers EM_GETSEL still returns start and end packed in one value: 0 to 4 is all
    // of "text".
    EXPECT_EQ(SendDlgItemMessageA(dialog, kEdit, EM_GETSEL, 0, 0), MAKELRESULT(0, 4));
}

TEST_F(DialogTest, FocusGivenToTheDialogGoesToTheFirstTabStopAndActivationRestoresOnlyWhatWasSaved) {
    g_initResult = FALSE;  // the procedure chooses no focus
    HWND shown = Modeless(template_);
    // Activated with nothing saved, the dialog hands its own focus to the first tab stop, text selected.
    EXPECT_EQ(FocusId(), kEdit);
    EXPECT_EQ(SendDlgItemMessageA(shown, kEdit, EM_GETSEL, 0, 0), MAKELRESULT(0, 7));
    DestroyWindow(shown);

    // Without WS_VISIBLE creation does not activate the dialog, so no focused control has been
    // saved when SetFocus is called below.
    DLGRESOURCE hidden = Template(612, DS_MODALFRAME | WS_POPUP | WS_CAPTION);
    HWND dialog = Modeless(hidden);
    automation::MessageRecorder recorder(dialog);
    SetFocus(GetDlgItem(dialog, kCheck));  // activates the dialog, which has saved nothing
    EXPECT_EQ(FocusId(), kCheck);
    // Had activation first sent the focus to the first tab stop, the edit field would have
    // reported EN_SETFOCUS. The check box adds nothing itself, as buttons report focus just with
    // BS_NOTIFY.
    EXPECT_EQ(recorder.Take(), wintest::Table{});  // the edit field never had the focus
    SetFocus(dialog);
    EXPECT_EQ(FocusId(), kEdit);
    EXPECT_EQ(recorder.Take(), wintest::Table{wintest::Cmd(kEdit, EN_SETFOCUS)});
}

// The dialog manager's orders: groups are counted round the list of controls, so a first control
// without WS_GROUP belongs to the last group; disabled and hidden controls are passed over.
TEST_F(DialogTest, TabAndGroupOrderFollowTheDialogManager) {
    enum : int { kA = 30, kB, kC, kD, kE, kF, kG };
    // Counted round the list there are two groups: B, C, D, and E, F, G, A. C and E are disabled.
    // A, B, E and F have WS_TABSTOP, which leaves A, B and F for Tab.
    static const DLGCONTROL kOrder[] = {
        {"Edit", "", kA, WS_TABSTOP | WS_VISIBLE, 0, 4, 4, 60, 12},
        {"Button", "B", kB, BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 4, 20, 40, 10},
        {"Button", "C", kC, BS_RADIOBUTTON | WS_DISABLED | WS_VISIBLE, 0, 4, 32, 40, 10},
        {"Button", "D", kD, BS_RADIOBUTTON | WS_VISIBLE, 0, 4, 44, 40, 10},
        {"Button", "E", kE, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_DISABLED | WS_VISIBLE, 0, 60, 20, 40, 14},
        {"Button", "F", kF, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 60, 36, 40, 14},
        {"Edit", "", kG, WS_VISIBLE, 0, 60, 52, 40, 12},
    };
    DLGRESOURCE t{613, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 120, 80, "Order", "MS Sans Serif", 8, kOrder, 7, nullptr};
    HWND dialog = Modeless(t);
    // Turns the from column into a window: 0 becomes null, -1 the dialog, and anything else the
    // control with that id.
    auto item = [&](int id) { return id == 0 ? nullptr : id == -1 ? dialog : GetDlgItem(dialog, id); };
    struct Case {
        bool group;
        int from;  // 0 no control, -1 the dialog itself
        BOOL previous;
        int expected;
    } cases[] = {
        {true, kA, FALSE, kF},   // round into the last group, past the disabled E
        {true, kA, TRUE, kG},    //
        {true, kD, FALSE, kB},   // the end of a group wraps to its start
        {true, kB, TRUE, kD},    // and back, past the disabled C
        {true, kB, FALSE, kD},   //
        {true, kC, FALSE, kD},   // a disabled start
        {true, 0, FALSE, kA},    // no start: the first control
        {true, -1, FALSE, kA},   // the dialog itself: the same
        {true, 0, TRUE, 0},      // backwards from no start: nothing
        {true, -1, TRUE, 0},     //
        {false, 0, FALSE, kA},   //
        {false, 0, TRUE, 0},     //
        {false, -1, TRUE, 0},    //
        {false, -1, FALSE, kA},  //
        {false, kF, FALSE, kA},  // wraps
        {false, kA, TRUE, kF},   //
        {false, kB, FALSE, kF},  // E is disabled, C and D are no tab stops
        {false, kC, FALSE, kF},  // a disabled start
    };
    for (const Case& c : cases) {
        HWND found = c.group ? GetNextDlgGroupItem(dialog, item(c.from), c.previous) : GetNextDlgTabItem(dialog, item(c.from), c.previous);
        // GetDlgCtrlID gives 0 for a null window, so an expected 0 stands for "nothing found".
        EXPECT_EQ(GetDlgCtrlID(found), c.expected) << (c.group ? "group" : "tab") << " from " << c.from << (c.previous ? " back" : "");
    }
}

TEST_F(DialogTest, IsDialogMessageWorksAPlainWindow) {
    HWND window = keep_(wintest::MakeTop("plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // For a child window the menu argument carries the control id, and the id also spaces the
    // children 20 pixels apart. They are created in tab order.
    auto child = [&](const char* cls, const char* text, int id, DWORD style) {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, id * 20, 60, 16, window,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    HWND edit = child("Edit", "abc", 1, 0);
    HWND push = child("Button", "Push", 2, BS_PUSHBUTTON);
    // The id 5 tells the cases apart: the edit field has the id 1, the same as IDOK, so a fallback
    // to IDOK would send 1 and not 5.
    HWND def = child("Button", "Default", 5, BS_DEFPUSHBUTTON);
    auto key = [&](UINT vk) {
        // The key message is built by hand and given straight to IsDialogMessageA, so no message
        // loop or real key press is involved. It is addressed to the focused window, as a real key
        // would be.
        MSG msg{GetFocus(), WM_KEYDOWN, vk, 1, 0, {}};
        return IsDialogMessageA(window, &msg);
    };
    SetFocus(edit);
    EXPECT_TRUE(key(VK_TAB));
    EXPECT_EQ(GetFocus(), push);
    // The first Tab goes from Push to Default and the second wraps to the edit field.
    key(VK_TAB);
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 3));  // the text selected on the way in
    // This is the log of the window test support, not this file's Log(), so the qualifier matters.
    // Clearing it drops the commands caused by the focus changes.
    wintest::Log().clear();
    EXPECT_TRUE(key(VK_RETURN));  // the default push button is pressed
    auto command = std::find_if(wintest::Log().begin(), wintest::Log().end(), [&](auto& l) { return l.message == WM_COMMAND; });
    ASSERT_NE(command, wintest::Log().end());
    EXPECT_EQ(command->hwnd, window);
    EXPECT_EQ(command->wParam, MAKEWPARAM(5, BN_CLICKED));
    EXPECT_EQ(reinterpret_cast<HWND>(command->lParam), def);
}

// In a window that is no dialog, Tab onto a push button gives it the default look, so that Enter
// presses it; tabbing on to another control gives the look back to the button that had it. Shift
// is held through the thread's key state.
TEST_F(DialogTest, InAPlainWindowTheDefaultLookFollowsTabOntoPushButtons) {
    HWND window = keep_(wintest::MakeTop("plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    auto child = [&](const char* cls, int id, DWORD style) {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, id * 20, 60, 16, window,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    child("Edit", 1, 0);
    child("Button", 2, BS_PUSHBUTTON);
    child("Button", 5, BS_DEFPUSHBUTTON);
    child("Edit", 4, 0);
    auto press = [&](UINT vk, bool shift) {
        // A fresh array on each call means that Shift does not stay down after a shifted Tab. The
        // high bit, 0x80, marks a key as held.
        BYTE keys[256] = {};
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg{GetFocus(), WM_KEYDOWN, vk, 1, 0, {}};
        IsDialogMessageA(window, &msg);
    };
    auto looksDefault = [&] {
        std::vector<int> ids;
        // Just the two buttons are asked, because the same low style bits mean something else in
        // an edit field.
        for (int id : {2, 5})
            if ((GetWindowLongPtrA(GetDlgItem(window, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) ids.push_back(id);
        return ids;
    };
    // The walk goes 1, 2, 5, 4 and back. Button 5 owns the look at first, button 2 borrows it
    // while focused, and edit fields 4 and 1 find it on 5 again. Each step starts where the one
    // before ended, so the order cannot change.
    struct Step {
        bool shift;
        int focus;
        std::vector<int> look;
        int enter;  // the command that Enter then sends
    } steps[] = {
        {false, 2, {2}, 2}, {false, 5, {5}, 5}, {false, 4, {5}, 5},
        {true, 5, {5}, 5},  {true, 2, {2}, 2},  {true, 1, {5}, 5},
    };
    SetFocus(GetDlgItem(window, 1));
    automation::MessageRecorder recorder(window, {WM_COMMAND});
    for (const Step& step : steps) {
        press(VK_TAB, step.shift);
        recorder.Take();  // the edit fields' focus notifications
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), step.focus);
        EXPECT_EQ(looksDefault(), step.look) << "focus on " << step.focus;
        press(VK_RETURN, false);
        EXPECT_EQ(recorder.Take(), (std::vector<automation::RecordedMessage>{{WM_COMMAND, step.enter, BN_CLICKED}}))
            << "focus on " << step.focus;
    }
    BYTE none[256] = {};
    SetKeyboardState(none);
}

TEST_F(DialogTest, AfterAModalBoxTheFocusReturnsToTheControlThatHadIt) {
    automation::Session session;
    HWND dialog = Modeless(template_);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kCheck)), TRUE);
    // The answer must be arranged first, because MessageBoxA does not return until the box has
    // been answered.
    automation::AnswerMessageBox(IDOK);
    EXPECT_EQ(MessageBoxA(dialog, "Saved.", "Dialog", MB_OK), IDOK);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(FocusId(), kCheck);  // saved when the box took the activation, given back when it went
}

TEST_F(DialogTest, TabGoesThroughAChildDialogMadeWithDsControl) {
    static const DLGCONTROL kInner[] = {{"Edit", "", 51, WS_TABSTOP | WS_VISIBLE, 0, 2, 2, 40, 12},
                                        {"Edit", "", 52, WS_TABSTOP | WS_VISIBLE, 0, 2, 16, 40, 12}};
    // DS_CONTROL is what gives the child dialog WS_EX_CONTROLPARENT, and that style makes Tab
    // enter it instead of treating it as a single control.
    DLGRESOURCE inner{620, WS_CHILD | DS_CONTROL | WS_VISIBLE, 0, 0, 50, 60, 40, nullptr, "MS Sans Serif", 8, kInner, 2, nullptr};
    HWND dialog = Modeless(template_);
    // Not given to keep_: a child window is destroyed together with its parent.
    HWND child = CreateDialogIndirectParamA(nullptr, &inner, dialog, LoggingDialog, 0);
    ASSERT_TRUE(child);
    EXPECT_TRUE(GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    // kHelp is the host's last tab stop, so the next Tab has to enter the child, which was created
    // after the host's own controls.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kHelp)), TRUE);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        automation::PressKey(VK_TAB);
        order.push_back(FocusId());
    }
    EXPECT_EQ(order, (std::vector<int>{51, 52, kEdit, kCheck}));  // the child dialog's controls come after the host's last
    // Back from kCheck goes to kEdit, then wraps into the child dialog at its last field, 52.
    automation::PressKey(VK_TAB, automation::kShift);
    automation::PressKey(VK_TAB, automation::kShift);
    EXPECT_EQ(FocusId(), 52);
    EXPECT_EQ(GetParent(GetFocus()), child);
}

TEST_F(DialogTest, AModalLoopShowsItsDialogWhateverItsTemplateSays) {
    automation::Session session;
    // Without this the click on Cancel would just be logged and the modal call would not return.
    g_endOnCommand = true;
    DLGRESOURCE hidden = Template(601, DS_MODALFRAME | WS_POPUP | WS_CAPTION);
    // The script is filed under the template id 601 before the modal call starts, since that call
    // blocks this function until the dialog ends.
    automation::OnDialog(601, [](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(dialog));
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &hidden, nullptr, LoggingDialog, 0), IDCANCEL);
    // Shows that the script was used up; had it not run, its visibility check would have been
    // skipped unnoticed.
    EXPECT_EQ(automation::PendingScripts(), 0u);
}

// ---- Context help -------------------------------------------------------------------------------

struct HelpSeen {
    int contextType;
    int id;
    HANDLE item;
};

// Kept apart from Log(), and SetUp does not clear it, so a test that uses it must do so itself.
std::vector<HelpSeen>& HelpLog() {
    static std::vector<HelpSeen> log;
    return log;
}

// Handles help requests and leaves the rest to LoggingDialog. The fields are copied because the
// HELPINFO belongs to the sender and need not outlast the message. Returning TRUE marks the
// request as handled, so it goes no further.
INT_PTR CALLBACK HelpDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HELP) {
        auto* info = reinterpret_cast<HELPINFO*>(lParam);
        HelpLog().push_back({info->iContextType, info->iCtrlId, info->hItemHandle});
        return TRUE;
    }
    return LoggingDialog(dialog, message, wParam, lParam);
}

// The title bar's help button (a dialog with the system menu and the context-help style) makes
// the next left click a request for help on the window clicked, which the window does not see as
// a click; a right click instead ends the mode without a request.
TEST_F(DialogTest, TheHelpButtonTurnsTheNextClickIntoAHelpRequest) {
    automation::Session session;
    HelpLog().clear();
    DLGRESOURCE helped = Template(602, DS_MODALFRAME | DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    // Modeless is not used here because it always installs LoggingDialog, which ignores WM_HELP.
    HWND dialog = keep_(CreateDialogIndirectParamA(nullptr, &helped, nullptr, HelpDialog, 0));
    wintest::Drain();
    HWND check = GetDlgItem(dialog, kCheck);

    ASSERT_TRUE(automation::ClickHelpButton(dialog));
    // While the mode lasts the dialog holds the mouse capture, which is how it gets the click
    // before the check box does.
    EXPECT_EQ(GetCapture(), dialog);
    automation::Click(check);
    ASSERT_EQ(HelpLog().size(), 1u);
    EXPECT_EQ(HelpLog()[0].contextType, HELPINFO_WINDOW);
    EXPECT_EQ(HelpLog()[0].id, kCheck);
    EXPECT_EQ(HelpLog()[0].item, check);
    // Still unchecked: the click became a request and did not toggle the box.
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(GetCapture(), nullptr);

    automation::Click(check);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), static_cast<UINT>(BST_CHECKED)) << "the mode is over";
    EXPECT_EQ(HelpLog().size(), 1u);

    ASSERT_TRUE(automation::ClickHelpButton(dialog));
    automation::RightClick(check);
    EXPECT_EQ(GetCapture(), nullptr);
    // The mode ended with the right click, so this is an ordinary click: it clears the box checked
    // earlier, and the help log stays at one entry.
    automation::Click(check);
    EXPECT_EQ(HelpLog().size(), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheck), static_cast<UINT>(BST_UNCHECKED));

    // Without the style, or beside minimize and maximize boxes, there is no help button.
    HWND plain = Modeless(Template(603, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE));
    EXPECT_FALSE(automation::ClickHelpButton(plain));
    // A minimize box alone is enough to rule out the help button, even with DS_CONTEXTHELP set.
    HWND boxed = Modeless(Template(604, DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE));
    EXPECT_FALSE(automation::ClickHelpButton(boxed));
}

}  // namespace dialog_test
