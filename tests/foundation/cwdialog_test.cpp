// The dialog base: a dialog built on CWDialog answers F1, the context menu (a right click or
// Shift+F10) and the title bar's help button with the help calls that its help table gives, as
// the HTML Help stand-in records them; the about box's start-up leaves the help button out.
#include "foundation/cwdialog.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/vorlixhelp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "platform/win32/htmlhelp.h"
#include "tests/support/helphost.h"
#include "tests/support/testnames.h"

namespace cwdialog_test {

enum : int { kTemplate = 9100, kUnknownId = 9999, kHiddenId = 3402 };

constexpr int kUserBox = 3400;       // the login dialog's user name box
constexpr int kPasswordBox = 3401;   // the login dialog's password field
constexpr int kSkipAllButton = 3434; // the status window's Skip All, the picker's Add Directly Related

constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
const DLGCONTROL kControls[] = {
    {"Edit", "", kUserBox, kTab | WS_BORDER, 0, 10, 10, 100, 12},
    {"Edit", "", kPasswordBox, kTab | WS_BORDER | ES_PASSWORD, 0, 10, 26, 100, 12},
    {"Button", "Skip &All", kSkipAllButton, kTab | WS_DISABLED, 0, 10, 42, 60, 14},
    {"Edit", "", kUnknownId, kTab | WS_BORDER, 0, 10, 60, 100, 12},
    {"Edit", "", kHiddenId, WS_BORDER, 0, 120, 10, 60, 40},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 70, 80, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 130, 80, 50, 14},
};
const DLGRESOURCE kDialog = {kTemplate, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 190,
                             100, "Helped", "MS Sans Serif", 8, kControls, 7, nullptr};
const DLGRESOURCE* const kDialogs[] = {&kDialog};

// The about box's way: its own start-up without the help button.
class CNoHelpButtonDialog : public CWDialog
{
public:
    CNoHelpButtonDialog()
        : CWDialog(kTemplate)
    {
    }
    BOOL OnInitDialog() override { return CWDialog::OnInitAboutDialog(); }
};

// The help id the recorded table gives for the control id, 0 when it has none.
DWORD HelpIdIn(const std::vector<DWORD>& table, int controlId)
{
    for (size_t i = 0; i + 1 < table.size(); i += 2) {
        if (table[i] == static_cast<DWORD>(controlId)) {
            return table[i + 1];
        }
    }
    return 0;
}

class CWDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterDialogResources(AfxGetResourceHandle(), kDialogs, 1);
        m_helpFile = m_host.Put("vorlix.chm", "help");
        headless::ClearHtmlHelpLog();
    }
    void TearDown() override
    {
        UnregisterDialogResources(AfxGetResourceHandle());
        SetClientType(0);
    }

    // Runs the dialog, acts inside it, closes it; the help calls made meanwhile.
    std::vector<headless::HTMLHELPRECORD> Drive(CDialog& dialog, const std::function<void(HWND)>& act)
    {
        automation::OnDialog(kTemplate, [&](HWND hwnd) {
            m_dialog = hwnd;
            for (const DLGCONTROL& control : kControls) {
                m_controls[control.id] = automation::Control(hwnd, control.id);
            }
            act(hwnd);
            EXPECT_TRUE(IsWindowVisible(hwnd)) << "no help gesture closes the dialog";
            automation::Click(automation::Control(hwnd, IDCANCEL));
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(automation::PendingScripts(), 0u);
        return headless::GetHtmlHelpLog();
    }

    CHelpHost m_host;
    automation::Session m_session;
    std::string m_helpFile;
    HWND m_dialog = nullptr;
    std::map<int, HWND> m_controls;
};

struct GestureCase
{
    const char* name;
    std::function<void(HWND dialog)> act;
    UINT command;
    int callerId;  // the control the request names; 0 for the dialog itself
    DWORD helpId;  // the help id the table gives for it (popups only); 0 for none
};

void PrintTo(const GestureCase& c, std::ostream* out)
{
    *out << c.name;
}

const GestureCase kGestures[] = {
    {"right click on the password field",
     [](HWND d) { automation::RightClick(automation::Control(d, kPasswordBox)); }, HH_TP_HELP_CONTEXTMENU,
     kPasswordBox, 65642},
    {"right click on a disabled button: the dialog finds it under the point",
     [](HWND d) { automation::RightClick(automation::Control(d, kSkipAllButton)); }, HH_TP_HELP_CONTEXTMENU,
     kSkipAllButton, 68743},
    {"right click on a control the table lacks",
     [](HWND d) { automation::RightClick(automation::Control(d, kUnknownId)); }, HH_TP_HELP_CONTEXTMENU, kUnknownId,
     0},
    {"right click where only a hidden control lies",
     [](HWND d) { automation::RightClick(automation::Control(d, kHiddenId)); }, HH_TP_HELP_CONTEXTMENU, 0, 0},
    {"Shift+F10 on the focused user box",
     [](HWND d) {
         automation::Click(automation::Control(d, kUserBox));
         automation::PressKey(VK_F10, automation::kShift);
     },
     HH_TP_HELP_CONTEXTMENU, kUserBox, 65640},
    {"F1 on the password field",
     [](HWND d) {
         automation::Click(automation::Control(d, kPasswordBox));
         automation::PressKey(VK_F1);
     },
     HH_DISPLAY_TOPIC, kPasswordBox, 0},
    {"the help button, then a click on OK",
     [](HWND d) {
         ASSERT_TRUE(automation::ClickHelpButton(d));
         automation::Click(automation::Control(d, IDOK));
     },
     HH_DISPLAY_TOPIC, IDOK, 0},
};

class CWDialogGestureTest : public CWDialogTest, public ::testing::WithParamInterface<GestureCase>
{
};

TEST_P(CWDialogGestureTest, AsksHtmlHelpAsTheTableSays)
{
    const GestureCase& gesture = GetParam();
    CWDialog dialog(kTemplate);
    const auto log = Drive(dialog, gesture.act);

    ASSERT_EQ(log.size(), 1u);
    const headless::HTMLHELPRECORD& call = log[0];
    EXPECT_EQ(call.command, gesture.command);
    EXPECT_EQ(call.caller, gesture.callerId != 0 ? m_controls[gesture.callerId] : m_dialog);
    EXPECT_NE(call.caller, nullptr);
    if (gesture.command == HH_DISPLAY_TOPIC) {
        EXPECT_EQ(call.file, m_helpFile) << "F1 opens the help file at its start page";
        EXPECT_EQ(call.data, 0u);
        EXPECT_NE(call.answer, nullptr) << "a help window was opened";
    } else {
        EXPECT_EQ(call.file, m_helpFile + "::/whatsthis_vorlix.txt");
        EXPECT_EQ(call.table.size(), 80u) << "the forty pairs of the library's table";
        EXPECT_EQ(HelpIdIn(call.table, gesture.callerId), gesture.helpId);
    }
}

INSTANTIATE_TEST_SUITE_P(Gestures, CWDialogGestureTest, ::testing::ValuesIn(kGestures),
                         NameOfCase());

TEST_F(CWDialogTest, TheHelpButtonTakesOneClickAndLeavesTheControlAlone)
{
    CWDialog dialog(kTemplate);
    automation::OnDialog(kTemplate, [&](HWND hwnd) {
        EXPECT_TRUE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
        ASSERT_TRUE(automation::ClickHelpButton(hwnd));
        automation::Click(automation::Control(hwnd, IDOK));
        EXPECT_TRUE(IsWindowVisible(hwnd)) << "the click asked for help; it did not press OK";
        EXPECT_EQ(headless::GetHtmlHelpLog().size(), 1u);
        automation::Click(automation::Control(hwnd, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "the next click presses OK";
    EXPECT_EQ(headless::GetHtmlHelpLog().size(), 1u);
}

TEST_F(CWDialogTest, TheAboutBoxStartUpHasNoHelpButton)
{
    CNoHelpButtonDialog dialog;
    const auto log = Drive(dialog, [](HWND hwnd) {
        EXPECT_FALSE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
        EXPECT_FALSE(automation::ClickHelpButton(hwnd));
        automation::RightClick(automation::Control(hwnd, kPasswordBox));
    });
    ASSERT_EQ(log.size(), 1u) << "the context menu still asks for the popup";
    EXPECT_EQ(log[0].command, HH_TP_HELP_CONTEXTMENU);
}

// A help file that went away is not named any more: neither path keeps its old text.
TEST_F(CWDialogTest, WithoutAHelpFileNothingIsNamed)
{
    CWDialog dialog(kTemplate);
    const auto log = Drive(dialog, [&](HWND hwnd) {
        automation::RightClick(automation::Control(hwnd, kPasswordBox));
        std::filesystem::remove(m_helpFile);
        automation::RightClick(automation::Control(hwnd, kPasswordBox));
        automation::Click(automation::Control(hwnd, kPasswordBox));
        automation::PressKey(VK_F1);
    });
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].file, m_helpFile + "::/whatsthis_vorlix.txt");
    EXPECT_EQ(log[1].file, "");
    EXPECT_EQ(log[1].answer, nullptr);
    EXPECT_EQ(log[2].file, "");
    EXPECT_EQ(log[2].answer, nullptr);
    EXPECT_EQ(GetWhatsThisHelpPath(), nullptr);
    EXPECT_EQ(GetHelpFilePath(), nullptr);
}

// Clients of type 3 get no What's-This popups, and the help copy (empty before the host made one)
// for F1.
TEST_F(CWDialogTest, ClientsOfType3UseTheHelpCopy)
{
    SetClientType(3);
    CWDialog dialog(kTemplate);
    const auto log = Drive(dialog, [&](HWND hwnd) {
        automation::RightClick(automation::Control(hwnd, kPasswordBox));
        automation::Click(automation::Control(hwnd, kPasswordBox));
        automation::PressKey(VK_F1);
    });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].command, HH_TP_HELP_CONTEXTMENU);
    EXPECT_EQ(log[0].file, "");
    EXPECT_EQ(log[1].command, HH_DISPLAY_TOPIC);
    EXPECT_EQ(log[1].file, "");
    EXPECT_EQ(GetWhatsThisHelpPath(), nullptr);
}

} // namespace cwdialog_test
