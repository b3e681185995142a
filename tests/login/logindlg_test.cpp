// The Login dialog as a user drives it: typing and completing a user name, the password that a
// new user clears, the remembered preference server and authentication text, the Options rows
// and their arrangement on the next showing, the sliding panel of TCP port and RPC number with
// its Tab order, and what the dialog hands the login driver after OK.
#include "login/logindlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "foundation/nappenvironment.h"
#include "login/loginsecret.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "resources/resource.h"
#include "tests/login/logintesthost.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/threadedsuite.h"

namespace logindlg_test {

std::string Text(HWND window)
{
    char text[4096] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// What the dialog hands the driver after it closed.
struct CChoice
{
    int result = 0;
    std::string user;
    std::string password;
    std::string prefServer;
    int usingPrefServer = -1;
    std::string tcp;
    std::string rpc;
    std::string authentication;
    int optionState = -1;
};

CChoice ChoiceOf(CLoginDlg& dialog, INT_PTR result)
{
    CChoice choice;
    choice.result = static_cast<int>(result);
    CString user, password, server;
    if (dialog.GetUserAndPassword(&user, &password)) {
        choice.user = user;
        choice.password = password;
    }
    if (dialog.GetPrefServer(&server)) {
        choice.prefServer = server;
    }
    choice.usingPrefServer = dialog.IsUsingPrefServer();
    choice.tcp = dialog.GetPrefTCP();
    choice.rpc = dialog.GetPrefRPC();
    choice.authentication = dialog.GetAuthentication();
    choice.optionState = dialog.GetLoginOptionState();
    return choice;
}

bool RowsShown(HWND dialog)
{
    return IsWindowVisible(automation::Control(dialog, IDC_LOGIN_PREF_SERVER)) &&
        IsWindowVisible(automation::Control(dialog, IDC_LOGIN_AUTHENTICATION));
}

// The selection of the user combo's field, as "start-end".
std::string EditSelection(HWND combo)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return std::to_string(start) + "-" + std::to_string(end);
}

// Moves the test clock in the panel's frame time until the panel is out (its window found) or
// in; the panel or null.
HWND SlidePanel(bool out)
{
    for (int frame = 0; frame < 40; ++frame) {
        HWND panel = automation::FindDialog(IDD_LOGIN_ADVANCED);
        if ((panel != nullptr) == out) {
            return panel;
        }
        headless::AdvanceTestClock(30);
        automation::Pump();
    }
    ADD_FAILURE() << "the panel did not slide " << (out ? "out" : "in");
    return nullptr;
}

// Two known users in this order, alice with a remembered preference server and authentication
// text; the timers on the test clock.
class LoginDlgTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        for (const char* name : {"alice", "Albert"}) {
            CGNString user(name), home((std::string("/home/") + name).c_str());
            CAppEnv::AddUser(user, home);
        }
        CAppEnv::SetLastUserPrefServer(CGNString("alice"), 1, CGNString("prefsrv"), CGNString("2020"),
            CGNString("390620"));
        CAppEnv::SetLastAuthentication(CGNString("alice"), CGNString("alice-token"));
        headless::UseTestClock(true);
    }
    void TearDown() override
    {
        headless::UseTestClock(false);
        SettingsTest::TearDown();
    }

    // Runs the dialog once with the script inside it.
    CChoice Run(CLoginDlg& dialog, const automation::DialogScript& script)
    {
        automation::OnDialog(IDD_LOGIN, script);
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(automation::PendingScripts(), 0u);
        return ChoiceOf(dialog, result);
    }

    automation::Session m_session;
    logintesthost::CTestOwner m_owner;
    CString m_noUser;
    CString m_noPassword;
};

VORLIX_THREADED_SUITE(LoginDlgTest);

// Typing completes from the known users, case-sensitively and in list order, with the completed
// part selected; the keystroke after a completion is not completed again. OK and Accounts are
// usable only with a user name.
TEST_F(LoginDlgTest, TypingCompletesTheUserName)
{
    struct Case {
        const char* typed;
        const char* shown;
        const char* selection;
    };
    const Case cases[] = {
        {"a", "alice", "1-5"},
        {"A", "Albert", "1-6"},
        {"b", "b", "1-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CLoginDlg dialog(&m_owner, m_noUser, m_noPassword, nullptr, 0);
        const CChoice choice = Run(dialog, [&](HWND hwnd) {
            HWND user = automation::Control(hwnd, IDC_LOGIN_USER);
            EXPECT_FALSE(IsWindowEnabled(automation::Control(hwnd, IDOK)));
            EXPECT_FALSE(IsWindowEnabled(automation::Control(hwnd, IDC_LOGIN_ACCOUNTS)));
            EXPECT_TRUE(IsWindowEnabled(automation::Control(hwnd, IDCANCEL)));
            automation::Click(user);
            automation::TypeText(c.typed);
            EXPECT_EQ(Text(user), c.shown);
            EXPECT_EQ(EditSelection(user), c.selection);
            EXPECT_TRUE(IsWindowEnabled(automation::Control(hwnd, IDOK)));
            EXPECT_TRUE(IsWindowEnabled(automation::Control(hwnd, IDC_LOGIN_ACCOUNTS)));
            automation::PressKey(VK_BACK);
            EXPECT_EQ(Text(user), c.typed[0] == 'b' ? "" : c.typed) << "no second completion";
            automation::Click(automation::Control(hwnd, IDCANCEL));
        });
        EXPECT_EQ(choice.result, IDCANCEL);
    }
}

// A new user name clears the typed password; choosing the same user again keeps it.
TEST_F(LoginDlgTest, ANewUserClearsThePassword)
{
    CString user("alice");
    CLoginDlg dialog(&m_owner, user, m_noPassword, nullptr, 0);
    const CChoice choice = Run(dialog, [&](HWND hwnd) {
        HWND users = automation::Control(hwnd, IDC_LOGIN_USER);
        HWND password = automation::Control(hwnd, IDC_LOGIN_PASSWORD);
        automation::Click(password);
        automation::TypeText("secret");
        EXPECT_TRUE(automation::PickComboEntry(users, "alice"));
        automation::Click(password);
        EXPECT_EQ(Text(password), "secret");
        EXPECT_TRUE(automation::PickComboEntry(users, "Albert"));
        automation::Click(password);
        EXPECT_EQ(Text(password), "");
        automation::TypeText("other");
        automation::Click(automation::Control(hwnd, IDOK));
    });
    EXPECT_EQ(choice.result, IDOK);
    EXPECT_EQ(choice.user, "Albert");
    EXPECT_EQ(choice.password, "other");
}

// The remembered user brings in its preference server and authentication text, shown with the
// preference rows when the dialog is built to show them; the authentication text is masked.
// The arrangement in which the dialog was closed is the one it opens with the next time.
TEST_F(LoginDlgTest, ShowsTheRememberedValuesAndKeepsTheArrangement)
{
    CString user("alice");
    CString password("pw");
    CLoginDlg dialog(&m_owner, user, password, nullptr, 1);
    CChoice choice = Run(dialog, [&](HWND hwnd) {
        EXPECT_TRUE(RowsShown(hwnd));
        EXPECT_EQ(Text(automation::Control(hwnd, IDC_LOGIN_OPTIONS)), "&Options <<");
        EXPECT_EQ(Text(automation::Control(hwnd, IDC_LOGIN_USER)), "alice");
        EXPECT_EQ(Text(automation::Control(hwnd, IDC_LOGIN_PASSWORD)), "pw");
        EXPECT_EQ(Text(automation::Control(hwnd, IDC_LOGIN_PREF_SERVER)), "prefsrv");
        HWND authentication = automation::Control(hwnd, IDC_LOGIN_AUTHENTICATION);
        EXPECT_EQ(Text(authentication), "alice-token");
        EXPECT_NE(SendMessageA(authentication, EM_GETPASSWORDCHAR, 0, 0), 0) << "masked";
        automation::Click(automation::Control(hwnd, IDOK));
    });
    EXPECT_EQ(choice.result, IDOK);
    EXPECT_EQ(choice.prefServer, "prefsrv");
    EXPECT_EQ(choice.usingPrefServer, 1);
    EXPECT_EQ(choice.tcp, "2020");
    EXPECT_EQ(choice.rpc, "390620");
    EXPECT_EQ(choice.authentication, "alice-token");
    EXPECT_EQ(choice.optionState, 0) << "rows shown";

    // Shown again, with the rows still there; hidden with Options, and hidden on the third showing.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "second showing" : "third showing");
        choice = Run(dialog, [&](HWND hwnd) {
            EXPECT_EQ(RowsShown(hwnd), shown);
            if (shown) {
                automation::Click(automation::Control(hwnd, IDC_LOGIN_OPTIONS));
                EXPECT_FALSE(RowsShown(hwnd));
                EXPECT_EQ(Text(automation::Control(hwnd, IDC_LOGIN_OPTIONS)), "&Options >>");
            }
            automation::Click(automation::Control(hwnd, IDCANCEL));
        });
        EXPECT_EQ(choice.result, IDCANCEL);
        EXPECT_EQ(choice.optionState, 1) << "rows hidden";
    }
}

// Without the preference rows the dialog is shorter, and OK and Cancel stand below the upper
// line; Options gives the full height back.
TEST_F(LoginDlgTest, OptionsMovesTheButtonsWithTheRows)
{
    CLoginDlg dialog(&m_owner, m_noUser, m_noPassword, nullptr, 0);
    Run(dialog, [&](HWND hwnd) {
        RECT compact;
        RECT full;
        RECT ok;
        RECT line;
        EXPECT_FALSE(RowsShown(hwnd));
        GetWindowRect(hwnd, &compact);
        GetWindowRect(automation::Control(hwnd, IDOK), &ok);
        GetWindowRect(automation::Control(hwnd, IDC_LOGIN_LINE), &line);
        RECT compactLine;
        GetWindowRect(automation::Control(hwnd, IDC_LOGIN_LINE_COMPACT), &compactLine);
        EXPECT_EQ(line.top, compactLine.top);
        EXPECT_GT(ok.top, line.bottom);
        EXPECT_LT(ok.bottom, compact.bottom);
        automation::Click(automation::Control(hwnd, IDC_LOGIN_OPTIONS));
        EXPECT_TRUE(RowsShown(hwnd));
        GetWindowRect(hwnd, &full);
        EXPECT_EQ(full.top, compact.top);
        EXPECT_GT(full.bottom, compact.bottom);
        GetWindowRect(automation::Control(hwnd, IDC_LOGIN_LINE), &line);
        RECT authentication;
        GetWindowRect(automation::Control(hwnd, IDC_LOGIN_AUTHENTICATION), &authentication);
        EXPECT_GT(line.top, authentication.bottom);
        automation::Click(automation::Control(hwnd, IDCANCEL));
    });
}

// The preference server the user leaves or types, as the driver reads it after OK.
TEST_F(LoginDlgTest, HandsOverThePreferenceServerAfterOK)
{
    struct Case {
        const char* name;
        const char* pick;  // an entry to pick, or null
        const char* typed; // text typed into the field, or null
        CChoice expected;
    };
    const Case cases[] = {
        {"(none) picked", "(none)", nullptr, {IDOK, "alice", "", "", 0, "", "", "alice-token", 0}},
        {"remembered server", nullptr, nullptr, {IDOK, "alice", "", "prefsrv", 1, "2020", "390620", "alice-token", 0}},
        {"typed server", nullptr, "other", {IDOK, "alice", "", "other", 1, "2020", "390620", "alice-token", 0}},
        {"field emptied", nullptr, "", {IDOK, "alice", "", "", 0, "", "", "alice-token", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString user("alice");
        CLoginDlg dialog(&m_owner, user, m_noPassword, nullptr, 1);
        const CChoice choice = Run(dialog, [&](HWND hwnd) {
            HWND server = automation::Control(hwnd, IDC_LOGIN_PREF_SERVER);
            if (c.pick != nullptr) {
                EXPECT_TRUE(automation::PickComboEntry(server, c.pick));
            }
            if (c.typed != nullptr) {
                automation::Click(server);
                SendMessageA(server, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
                automation::PressKey(VK_DELETE);
                automation::TypeText(c.typed);
            }
            automation::Click(automation::Control(hwnd, IDOK));
        });
        EXPECT_EQ(choice.result, c.expected.result);
        EXPECT_EQ(choice.user, c.expected.user);
        EXPECT_EQ(choice.prefServer, c.expected.prefServer);
        EXPECT_EQ(choice.usingPrefServer, c.expected.usingPrefServer);
        EXPECT_EQ(choice.tcp, c.expected.tcp);
        EXPECT_EQ(choice.rpc, c.expected.rpc);
        EXPECT_EQ(choice.authentication, c.expected.authentication);
        EXPECT_EQ(choice.optionState, c.expected.optionState);
    }
}

// What OK took is what the driver reads: a server typed before the user goes back to the user
// field and presses Enter is not replaced by the remembered one as the dialog ends and its
// fields lose the focus.
TEST_F(LoginDlgTest, EnterFromTheUserFieldKeepsTheTypedServer)
{
    for (const char* typed : {"other", "(none)"}) {
        SCOPED_TRACE(typed);
        CString user("alice");
        CLoginDlg dialog(&m_owner, user, m_noPassword, nullptr, 1);
        const CChoice choice = Run(dialog, [&](HWND hwnd) {
            HWND server = automation::Control(hwnd, IDC_LOGIN_PREF_SERVER);
            automation::Click(server);
            SendMessageA(server, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
            automation::PressKey(VK_DELETE);
            automation::TypeText(typed);
            automation::Click(automation::Control(hwnd, IDC_LOGIN_USER));
            SlidePanel(false);
            automation::PressKey(VK_RETURN);
        });
        const bool none = std::string(typed) == "(none)";
        EXPECT_EQ(choice.result, IDOK);
        EXPECT_EQ(choice.user, "alice");
        EXPECT_EQ(choice.prefServer, none ? "" : typed);
        EXPECT_EQ(choice.usingPrefServer, none ? 0 : 1);
        EXPECT_EQ(choice.tcp, none ? "" : "2020");
        EXPECT_EQ(choice.rpc, none ? "" : "390620");
    }
}

// Entries longer than their fields take are refused with the class library's message, and the
// dialog stays open; typing stops at the limit.
TEST_F(LoginDlgTest, RefusesOverlongEntries)
{
    CString user("alice");
    CLoginDlg dialog(&m_owner, user, m_noPassword, nullptr, 1);
    const CChoice choice = Run(dialog, [&](HWND hwnd) {
        HWND password = automation::Control(hwnd, IDC_LOGIN_PASSWORD);
        automation::Click(password);
        automation::TypeText(std::string(40, 'p'));
        EXPECT_EQ(Text(password), std::string(30, 'p'));
        SetWindowTextA(automation::Control(hwnd, IDC_LOGIN_PREF_SERVER), std::string(65, 's').c_str());
        automation::Click(automation::Control(hwnd, IDOK));
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        EXPECT_EQ(automation::MessageBoxes()[0].text, "Please enter no more than 64 characters.");
        EXPECT_EQ(automation::FindDialog(IDD_LOGIN), hwnd) << "still open";
        automation::Click(automation::Control(hwnd, IDCANCEL));
    });
    EXPECT_EQ(choice.result, IDCANCEL);
}

// Whether the bytes of an object hold the text anywhere.
bool HoldsText(const void* object, std::size_t size, const std::string& text)
{
    const char* bytes = static_cast<const char*>(object);
    return std::search(bytes, bytes + size, text.begin(), text.end()) != bytes + size;
}

// The dialog keeps the password, the one it was built with and the one typed, only as a secret
// text: no plain copy stays in it while it runs (after each exchange with its fields) nor after
// it ended, and the driver still gets what was typed. The passwords are short enough that a
// plain string would hold them inside the dialog object.
TEST_F(LoginDlgTest, ThePasswordIsKeptOnlyAsASecret)
{
    CString user("alice");
    CString given("given-7");
    CLoginDlg dialog(&m_owner, user, given, nullptr, 0);
    WipeString(given);
    EXPECT_FALSE(HoldsText(&dialog, sizeof dialog, "given-7"));
    const CChoice choice = Run(dialog, [&](HWND hwnd) {
        HWND password = automation::Control(hwnd, IDC_LOGIN_PASSWORD);
        EXPECT_EQ(Text(password), "given-7");
        automation::Click(password);
        SendMessageA(password, EM_SETSEL, 0, -1);
        automation::TypeText("typed-secret1");
        EXPECT_TRUE(dialog.UpdateData(TRUE));
        EXPECT_FALSE(HoldsText(&dialog, sizeof dialog, "typed-secret1")) << "after an exchange";
        automation::Click(automation::Control(hwnd, IDOK));
    });
    EXPECT_EQ(choice.result, IDOK);
    EXPECT_FALSE(HoldsText(&dialog, sizeof dialog, "typed-secret1")) << "after OK";
    EXPECT_FALSE(HoldsText(&dialog, sizeof dialog, "given-7"));
    CString name;
    CSecretText secret;
    ASSERT_EQ(dialog.GetUserAndPassword(&name, &secret), 1);
    EXPECT_STREQ(secret.GetText(), "typed-secret1");
    EXPECT_EQ(choice.password, "typed-secret1");
    dialog.Reset();
    ASSERT_EQ(dialog.GetUserAndPassword(&name, &secret), 1);
    EXPECT_TRUE(secret.IsEmpty());
}

// A host whose caption step runs out of memory while the dialog starts: the dialog still runs,
// and nothing is thrown back through the window system into the host's call.
class COutOfMemoryOwner : public logintesthost::CTestOwner
{
public:
    int OnInitDialog(CWnd*) override { throw std::bad_alloc(); }
};

TEST_F(LoginDlgTest, RunningOutOfMemoryInAHandlerEndsOnlyThatMessage)
{
    COutOfMemoryOwner owner;
    CString user("alice");
    CLoginDlg dialog(&owner, user, m_noPassword, nullptr, 0);
    const CChoice choice = Run(dialog, [&](HWND hwnd) {
        automation::Click(automation::Control(hwnd, IDCANCEL));
    });
    EXPECT_EQ(choice.result, IDCANCEL);
}

// The panel slides out in 21 frames of its width / 20, the first 10 ms after the request and
// then 30 ms apart, and ends 3 pixels right of the dialog; moving the dialog puts it flush.
TEST_F(LoginDlgTest, ThePanelSlidesOutBesideTheDialog)
{
    CString user("alice");
    CLoginDlg dialog(&m_owner, user, m_noPassword, nullptr, 1);
    Run(dialog, [&](HWND hwnd) {
        HWND server = automation::Control(hwnd, IDC_LOGIN_PREF_SERVER);
        EXPECT_TRUE(automation::PickComboEntry(server, "(none)"));
        SlidePanel(false);

        EXPECT_TRUE(automation::PickComboEntry(server, "prefsrv"));
        RECT dialogRect;
        GetWindowRect(hwnd, &dialogRect);
        EXPECT_EQ(automation::FindDialog(IDD_LOGIN_ADVANCED), nullptr) << "no frame before 10 ms";
        headless::AdvanceTestClock(10);
        automation::Pump();
        HWND panel = automation::FindDialog(IDD_LOGIN_ADVANCED);
        ASSERT_NE(panel, nullptr);
        RECT panelRect;
        GetWindowRect(panel, &panelRect);
        const int width = panelRect.right - panelRect.left;
        ASSERT_GE(width, 20);
        const int step = width / 20;
        std::vector<LONG> frames{panelRect.left};
        for (int i = 0; i < 40; ++i) {
            headless::AdvanceTestClock(29);
            automation::Pump();
            RECT now;
            GetWindowRect(panel, &now);
            EXPECT_EQ(now.left, frames.back()) << "no frame before 30 ms";
            headless::AdvanceTestClock(1);
            automation::Pump();
            GetWindowRect(panel, &now);
            if (now.left != frames.back()) {
                frames.push_back(now.left);
            }
        }
        ASSERT_EQ(frames.size(), static_cast<size_t>(width / step + 1));
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i], dialogRect.right - width + static_cast<LONG>(i) * step + 3) << "frame " << i;
        }
        EXPECT_EQ(Text(automation::Control(panel, IDC_ADVANCED_TCP)), "2020");
        EXPECT_EQ(Text(automation::Control(panel, IDC_ADVANCED_RPC)), "390620");

        SetWindowPos(hwnd, nullptr, dialogRect.left + 50, dialogRect.top + 20, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        automation::Pump();
        GetWindowRect(hwnd, &dialogRect);
        GetWindowRect(panel, &panelRect);
        EXPECT_EQ(panelRect.left, dialogRect.right);
        automation::Click(automation::Control(hwnd, IDCANCEL));
    });
}

// With the panel out, Tab leads into its TCP port field, on to the RPC number and from there back
// to the authentication field. Values typed into the panel reach the driver, also when OK is
// pressed while the panel is still out (Shift+Tab back from the TCP port field, then Enter).
TEST_F(LoginDlgTest, TabLeadsThroughThePanelAndItsValuesAreKept)
{
    CString user("alice");
    CLoginDlg dialog(&m_owner, user, m_noPassword, nullptr, 1);
    CChoice choice = Run(dialog, [&](HWND hwnd) {
        automation::Click(automation::Control(hwnd, IDC_LOGIN_PREF_SERVER));
        HWND panel = SlidePanel(true);
        automation::PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), automation::Control(panel, IDC_ADVANCED_TCP));
        automation::TypeText("7a1");
        EXPECT_EQ(Text(automation::Control(panel, IDC_ADVANCED_TCP)), "71") << "digits only";
        automation::PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), automation::Control(panel, IDC_ADVANCED_RPC));
        SendMessageA(GetFocus(), EM_SETSEL, 0, -1);
        automation::TypeText("5");
        automation::PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), automation::Control(hwnd, IDC_LOGIN_AUTHENTICATION));
        SlidePanel(false);
        automation::Click(automation::Control(hwnd, IDOK));
    });
    EXPECT_EQ(choice.prefServer, "prefsrv");
    EXPECT_EQ(choice.tcp, "71");
    EXPECT_EQ(choice.rpc, "5");

    choice = Run(dialog, [&](HWND hwnd) {
        automation::Click(automation::Control(hwnd, IDC_LOGIN_PREF_SERVER));
        HWND panel = SlidePanel(true);
        automation::PressKey(VK_TAB);
        automation::TypeText("8");
        automation::PressKey(VK_TAB, automation::kShift);
        EXPECT_EQ(GetActiveWindow(), hwnd);
        EXPECT_TRUE(IsWindowVisible(panel)) << "still out";
        automation::PressKey(VK_RETURN);
    });
    EXPECT_EQ(choice.result, IDOK);
    EXPECT_EQ(choice.tcp, "8") << "typed into the panel while it was out";
}

} // namespace logindlg_test
