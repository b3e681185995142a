// A program of its own, for HTML Help is loaded once per process: when the help module is missing
// at the first help request, a dialog built on CWDialog shows no help and stops asking, even after
// the module is back.
#include "foundation/cwdialog.h"

#include <gtest/gtest.h>

#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/htmlhelp.h"
#include "platform/win32/winmodule.h"

namespace cwdialog_nohelp_test {

constexpr uint32_t kTemplate = 9101;
constexpr int kPasswordBox = 3401;

const DLGCONTROL kControls[] = {
    {"Edit", "", kPasswordBox, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 10, 10, 100, 12},
    {"Button", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 10, 30, 50, 14},
};
const DLGRESOURCE kDialog = {kTemplate, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 120,
                             50, "No help", "MS Sans Serif", 8, kControls, 2, nullptr};
const DLGRESOURCE* const kDialogs[] = {&kDialog};

// F1, a right click and the help button followed by a click, inside a dialog on CWDialog.
void AskForHelpEveryWay()
{
    automation::Session session;
    CWDialog dialog(kTemplate);
    automation::OnDialog(kTemplate, [](HWND hwnd) {
        HWND password = automation::Control(hwnd, kPasswordBox);
        automation::Click(password);
        automation::PressKey(VK_F1);
        automation::RightClick(password);
        EXPECT_TRUE(automation::ClickHelpButton(hwnd));
        automation::Click(password);
        automation::Click(automation::Control(hwnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(CWDialogWithoutHtmlHelp, ShowsNothingAndStopsAsking)
{
    RegisterDialogResources(AfxGetResourceHandle(), kDialogs, 1);
    headless::ClearHtmlHelpLog();
    headless::SetHtmlHelpMissing(true);
    AskForHelpEveryWay();
    headless::SetHtmlHelpMissing(false);
    AskForHelpEveryWay();
    EXPECT_TRUE(headless::GetHtmlHelpLog().empty());
    EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), nullptr) << "no load was tried once the module was back";
    UnregisterDialogResources(AfxGetResourceHandle());
}

} // namespace cwdialog_nohelp_test
