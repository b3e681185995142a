// Dialogs and message maps: a modal dialog driven by a script returns its data, validation keeps
// it open, commands and notifications reach the map entries (and reflected ones the control),
// pre-translation sees keys first, and templates come through the extension-module chain.
#include "platform/mfc/afxdialog.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "platform/win32/winmodule.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <vector>

namespace afxdialog_test {

// The scripts, the data exchange and the message maps find controls by these ids, so the ids
// within one template must stay distinct. 7100, used further down, is deliberately not among them.
enum : int { kTemplate = 9000, kName = 9001, kRemember = 9002, kApply = 9003, kChild = 9004 };

// kChild has no WS_TABSTOP, so tabbing passes it by. IDOK and IDCANCEL are the standard ids, which
// lets the dialog class end the dialog without map entries for them here.
const DLGCONTROL kControls[] = {
    {"Edit", "", kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 100, 12},
    {"Button", "&Remember", kRemember, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 10, 26, 60, 10},
    {"Button", "&Apply", kApply, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 40, 40, 14},
    {"Edit", "", kChild, WS_BORDER | WS_VISIBLE, 0, 10, 56, 40, 12},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 60, 76, 40, 14},
    {"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 105, 76, 40, 14},
};
// The 6 is the row count of kControls, written by hand; a row added there needs this number
// changed as well.
const DLGRESOURCE kDialog = {kTemplate, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 160, 96,
                             "Dialog", "MS Sans Serif", 8, kControls, 6, nullptr};
enum : int { kComboTemplate = 9010, kCombo = 9011 };
const DLGCONTROL kComboControls[] = {
    {"ComboBox", "", kCombo, CBS_DROPDOWN | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 100, 60},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 60, 76, 40, 14},
};
// Here the 2 counts the rows of kComboControls and must follow that table.
const DLGRESOURCE kComboDialog = {kComboTemplate, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 160, 96,
                                  "Combo", "MS Sans Serif", 8, kComboControls, 2, nullptr};
const DLGRESOURCE* const kDialogs[] = {&kDialog, &kComboDialog};

// An edit control that handles some of what its parent is told about it.
class CReflectingEdit : public CWnd {
public:
    // FALSE makes the control keep a click, TRUE lets it travel on to the dialog. The test
    // switches it between two otherwise equal notifications.
    BOOL passOn = FALSE;
    int clicks = 0;
    int changes = 0;

    // The value put in result becomes the answer to WM_NOTIFY when the control keeps the
    // notification, so the sender sees 7.
    BOOL OnReflectedClick(NMHDR*, LRESULT* result) {
        ++clicks;
        *result = 7;
        // An _EX handler decides the routing by its return value: TRUE ends it here, FALSE offers
        // the notification to the parent's map as well.
        return !passOn;
    }
    // Entered through the plain reflect macro, this handler has no return value to pass the change
    // on with, so the parent's ON_EN_CHANGE entry stays silent.
    void OnReflectedChange() { ++changes; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingEdit, CWnd)
    ON_NOTIFY_REFLECT_EX(NM_CLICK, OnReflectedClick)
    ON_CONTROL_REFLECT(EN_CHANGE, OnReflectedChange)
END_MESSAGE_MAP()

class CNameDialog : public CDialog {
public:
    CNameDialog() : CDialog(kTemplate) {}

    CString m_name;
    // Holds a BST_ value rather than a BOOL, as DDX_Check transfers the button state.
    int m_remember = 0;
    // Bound to the kChild window by DDX_Control during the first exchange and unbound again when
    // that window is destroyed. Until then its m_hWnd is null.
    CReflectingEdit m_child;
    int applied = 0;
    int parentClicks = 0;
    int parentChanges = 0;
    std::vector<WPARAM> keys;

    // One function serves both directions: members to controls at start-up, controls to members on
    // OK. DDV_MaxChars has to follow the DDX_Text of the same control, because a failed check
    // returns the focus to the control exchanged last.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, kName, m_name);
        DDV_MaxChars(dx, m_name, 8);
        DDX_Check(dx, kRemember, m_remember);
        DDX_Control(dx, kChild, m_child);
    }
    // The base call comes first because it runs the loading exchange, which fills the controls and
    // binds m_child. Returning TRUE lets the dialog set the focus to its first tab stop.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowText("Name");
        return TRUE;
    }
    // Sees queued messages before they are dispatched. F2 is used up here: TRUE stops it from
    // reaching the focused edit. Other messages go to the base class, which handles dialog keys
    // such as Escape.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) keys.push_back(msg->wParam);
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_F2) {
            OnApply();
            return TRUE;
        }
        return CDialog::PreTranslateMessage(msg);
    }
    void OnApply() { ++applied; }
    void OnChildClick(NMHDR*, LRESULT*) { ++parentClicks; }
    void OnChildChange() { ++parentChanges; }
    // Wide enough for any pair of message parameters; sending 2 and 3 returns 5 through the
    // ON_MESSAGE entry.
    LRESULT OnSum(WPARAM a, LPARAM b) { return static_cast<LRESULT>(a) + b; }

    DECLARE_MESSAGE_MAP()
};

// The two kChild entries run when the control's own reflected entry has not kept the notification,
// so their counters show how far the routing went.
BEGIN_MESSAGE_MAP(CNameDialog, CDialog)
    ON_BN_CLICKED(kApply, OnApply)
    ON_NOTIFY(NM_CLICK, kChild, OnChildClick)
    ON_EN_CHANGE(kChild, OnChildChange)
    ON_MESSAGE(WM_APP + 1, OnSum)
END_MESSAGE_MAP()

class CMovedDialog : public CDialog {
public:
    CMovedDialog() : CDialog(kTemplate) {}
    std::vector<CPoint> moves;
    // The name and signature are fixed by ON_WM_MOVE, which takes no arguments. The base handler
    // runs before the position is recorded.
    void OnMove(int x, int y) {
        CDialog::OnMove(x, y);
        moves.emplace_back(x, y);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMovedDialog, CDialog)
    ON_WM_MOVE()
END_MESSAGE_MAP()

class DialogTest : public testing::Test {
protected:
    // Templates are registered under the application's own instance handle, where the dialogs look
    // them up by number. The 2 is the length of kDialogs.
    void SetUp() override { RegisterDialogResources(AfxGetInstanceHandle(), kDialogs, 2); }
    void TearDown() override { UnregisterDialogResources(AfxGetInstanceHandle()); }

    // FromHandle also serves windows without a C++ object of their own, such as the plain edits,
    // by giving them a temporary wrapper.
    static CString Text(HWND hwnd) {
        CString text;
        CWnd::FromHandle(hwnd)->GetWindowText(text);
        return text;
    }
    // Selecting from 0 to -1 marks the whole text, so the first typed character replaces it. The
    // focus is set before typing because keystrokes go to the focused window.
    static void Replace(HWND edit, const char* text) {
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SetFocus(edit);
        automation::TypeText(text);
    }

    // A fixture member, so each test gets a new session that exists before SetUp and lasts until
    // after TearDown.
    automation::Session session_;
};

TEST_F(DialogTest, RunsModallyUnderAScriptAndReturnsItsData) {
    CNameDialog dialog;
    dialog.m_name = "initial";
    // The script has to be queued before DoModal, which does not return until the dialog ends. It
    // runs inside that call, so it can look at the dialog object while its window exists.
    automation::OnDialog(kTemplate, [&](HWND hwnd) {
        // The permanent map holds windows attached to lasting objects; finding the very same
        // object shows that no temporary wrapper was made for the handle.
        EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &dialog);
        EXPECT_EQ(Text(hwnd), "Name");
        EXPECT_EQ(Text(automation::Control(hwnd, kName)), "initial");
        Replace(automation::Control(hwnd, kName), "Ann");
        automation::Click(automation::Control(hwnd, kRemember));
        // First of the two calls to OnApply; the click on the next line makes the second, through
        // the message map.
        automation::PressKey(VK_F2);
        automation::Click(automation::Control(hwnd, kApply));
        automation::Click(automation::Control(hwnd, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // No script left over means the one above did run. Without this, its expectations could be
    // skipped unnoticed.
    EXPECT_EQ(automation::PendingScripts(), 0u);
    EXPECT_EQ(dialog.m_name, "Ann");
    EXPECT_EQ(dialog.m_remember, BST_CHECKED);
    EXPECT_EQ(dialog.applied, 2) << "F2 through PreTranslateMessage, then the button";
    // The C++ objects outlive their windows, so both handles must have been cleared when the
    // dialog closed.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_child.m_hWnd, nullptr);
}

TEST_F(DialogTest, AFailedValidationKeepsTheDialogOpen) {
    CNameDialog dialog;
    automation::OnDialog(kTemplate, [&](HWND hwnd) {
        HWND name = automation::Control(hwnd, kName);
        EXPECT_EQ(SendMessageA(name, EM_GETLIMITTEXT, 0, 0), 8) << "loading limits the edit";
        // Setting the text directly is not held back by the edit's limit, which applies to typing.
        // The 12 characters therefore get in against a limit of 8, and the check on OK has
        // something to refuse.
        SetWindowTextA(name, "far too long");
        automation::Click(automation::Control(hwnd, IDOK));
        // A failed ASSERT returns from the script only, not from the test function around it.
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        // The refused exchange puts the focus back on the offending edit, ready for a correction.
        // "short" has 5 characters and then passes.
        EXPECT_EQ(GetFocus(), name);
        Replace(name, "short");
        automation::Click(automation::Control(hwnd, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_name, "short");
}

// The limit reaches the edit field of a combo box too: typing stops there.
TEST_F(DialogTest, TheLengthLimitReachesAComboBoxsEditField) {
    class CComboDialog : public CDialog {
    public:
        CComboDialog() : CDialog(kComboTemplate) {}
        CString m_text;
        // With a limit of 4, typing "abcdef" leaves "abcd" in the field, so the check on OK
        // succeeds and no message box appears.
        void DoDataExchange(CDataExchange* dx) override {
            DDX_Text(dx, kCombo, m_text);
            DDV_MaxChars(dx, m_text, 4);
        }
    };
    CComboDialog dialog;
    automation::OnDialog(kComboTemplate, [&](HWND hwnd) {
        SetFocus(automation::Control(hwnd, kCombo));
        automation::TypeText("abcdef");
        automation::Click(automation::Control(hwnd, IDOK));
        // Keeps a failure from turning into a hang: a dialog still open after OK would leave
        // DoModal waiting, whereas Escape ends it and the IDOK expectation reports the problem.
        if (IsWindow(hwnd)) automation::PressKey(VK_ESCAPE);  // refused: the text was not limited
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_text, "abcd");
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

// WM_MOVE reaches its map entry with the new client-area origin.
TEST_F(DialogTest, MovesReachTheMapWithTheClientOrigin) {
    CMovedDialog dialog;
    // A modeless dialog returns control at once, so the test can move it directly without a
    // script.
    ASSERT_TRUE(dialog.Create(kTemplate));
    // Drops whatever moves creation produced, so the record holds those caused by the MoveWindow
    // below.
    dialog.moves.clear();
    dialog.MoveWindow(40, 30, 200, 120);
    // MoveWindow places the outer corner at (40, 30), but WM_MOVE reports the client corner, which
    // lies further in because of the frame and caption. Converting client (0, 0) gives the
    // expected value without fixed frame sizes.
    CPoint origin(0, 0);
    dialog.ClientToScreen(&origin);
    // Must stop the test here, as back() on an empty vector is undefined.
    ASSERT_FALSE(dialog.moves.empty());
    EXPECT_EQ(dialog.moves.back(), origin);
    dialog.DestroyWindow();
}

TEST_F(DialogTest, CancelLeavesTheMembersAlone) {
    CNameDialog dialog;
    dialog.m_name = "kept";
    automation::OnDialog(kTemplate, [&](HWND hwnd) {
        Replace(automation::Control(hwnd, kName), "dropped");
        // Escape ends the dialog as IDCANCEL. That path runs no saving exchange, so the typed
        // "dropped" never reaches m_name.
        automation::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_name, "kept");
}

TEST_F(DialogTest, NotificationsReachTheControlFirst) {
    CNameDialog dialog;
    ASSERT_TRUE(dialog.Create(kTemplate));
    // Kept separately because m_child loses its handle when the dialog is destroyed, and the last
    // check still needs it to query the map.
    HWND child = dialog.m_child.m_hWnd;
    ASSERT_NE(child, nullptr) << "OnInitDialog bound the control";
    // The notification is made by hand, so no real mouse click is needed. hwndFrom leads to the
    // control and the code selects the map entry.
    NMHDR header{child, static_cast<UINT_PTR>(kChild), static_cast<UINT>(NM_CLICK)};

    // The 7 set by OnReflectedClick comes back as the result of the message, which proves that the
    // reflected answer reaches the sender.
    EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, kChild, reinterpret_cast<LPARAM>(&header)), 7);
    EXPECT_EQ(dialog.m_child.clicks, 1);
    EXPECT_EQ(dialog.parentClicks, 0) << "the control kept it";
    dialog.m_child.passOn = TRUE;
    dialog.SendMessage(WM_NOTIFY, kChild, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(dialog.m_child.clicks, 2);
    EXPECT_EQ(dialog.parentClicks, 1);

    // Changing the text of a single-line edit makes it send EN_CHANGE to its parent, which
    // reflects it to the control first.
    SetWindowTextA(child, "changed");
    EXPECT_EQ(dialog.m_child.changes, 1);
    EXPECT_EQ(dialog.parentChanges, 0) << "a plain reflected entry keeps the command";
    EXPECT_EQ(dialog.SendMessage(WM_APP + 1, 2, 3), 5);

    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_child.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
}

TEST_F(DialogTest, TemplatesComeThroughTheExtensionChain) {
    // Nothing has registered template 7100 yet, so DoModal reports -1 instead of opening a window.
    CDialog missing(7100);
    EXPECT_EQ(missing.DoModal(), -1);
    // Loading the extension library makes its dialog template available to the same lookup that
    // failed a moment ago.
    HMODULE library = LoadLibraryA("MfcTestExtension.dll");
    ASSERT_NE(library, nullptr);
    {
        // The inner block ends this dialog's life before FreeLibrary removes the module that its
        // template came from.
        CDialog dialog(7100);
        automation::OnDialog(7100, [](HWND hwnd) {
            EXPECT_EQ(Text(hwnd), "Extension dialog");
            automation::Click(automation::Control(hwnd, IDCANCEL));
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    FreeLibrary(library);
}

// A window of its own class that deletes itself after its last message.
class CTicker : public CWnd {
public:
    // The log is borrowed, not owned. It must outlive the window, because PostNcDestroy still
    // writes to it.
    explicit CTicker(std::vector<std::string>* log) : log_(log) {}
    // Returning 0 lets creation go on; -1 would abort it. The window title arrives in lpszName, so
    // "ticker" is logged as "create ticker".
    int OnCreate(CREATESTRUCTA* cs) {
        log_->push_back(std::string("create ") + cs->lpszName);
        SetTimer(1, 100);
        return 0;
    }
    void OnTimer(UINT_PTR id) { log_->push_back("timer " + std::to_string(id)); }
    void OnDestroy() { log_->push_back("destroy"); }
    // The last call a window object receives, hence the place to delete it. The object must come
    // from new, and no member may be touched after the delete.
    void PostNcDestroy() override {
        log_->push_back("gone");
        delete this;
    }

    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string>* log_;
};

BEGIN_MESSAGE_MAP(CTicker, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

VORLIX_THREADED_SUITE(CWnd);

TEST(CWnd, CreatedWindowsRouteFromTheirFirstMessage) {
    automation::Session session;
    headless::UseTestClock(true);
    std::vector<std::string> log;
    auto* ticker = new CTicker(&log);
    ASSERT_TRUE(ticker->CreateEx(0, AfxRegisterWndClass(0), "ticker", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // Saved now because the object deletes itself along with the window, so ticker cannot be used
    // after DestroyWindow.
    HWND hwnd = ticker->m_hWnd;
    EXPECT_EQ(CWnd::FromHandle(hwnd), ticker);
    // Waits for the second log entry, the first tick. The limit of 150 lies past that tick at 100
    // but before the next one at 200, so one timer line is expected.
    automation::PumpUntil([&] { return log.size() >= 2; }, 150);
    ::DestroyWindow(hwnd);
    // The creation message is logged too, so the handle was tied to its object before CreateEx
    // returned.
    EXPECT_EQ(log, (std::vector<std::string>{"create ticker", "timer 1", "destroy", "gone"}));

    HWND foreign = CreateWindowExA(0, AfxRegisterWndClass(0), "foreign", WS_POPUP, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr);
    // This window was not made through a CWnd, so FromHandle builds a temporary wrapper. Asking
    // again gives the same one, while the permanent map knows nothing of it.
    CWnd* temporary = CWnd::FromHandle(foreign);
    EXPECT_EQ(CWnd::FromHandle(foreign), temporary);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    CString caption;
    temporary->GetWindowText(caption);
    EXPECT_EQ(caption, "foreign");
    ::DestroyWindow(foreign);
    // Releases the temporary wrappers; the pointer in temporary must not be used after this.
    afx::DeleteTempMaps();
}

}  // namespace afxdialog_test
