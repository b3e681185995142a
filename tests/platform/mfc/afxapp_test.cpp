// The application object: its profile, its message boxes, and thread messages that reach its map
// while one of its dialogs runs modally.
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdialog.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/winres.h"
#include "tests/platform/win32/settings_test_support.h"

namespace afxapp_test {

constexpr UINT kPing = WM_APP + 7;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Tester") {}
    void OnPing(WPARAM, LPARAM code) {
        if (CWnd* dialog = CWnd::FromHandle(GetActiveWindow())) dialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(code));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_THREAD_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

using CWinAppTest = SettingsTest;

TEST_F(CWinAppTest, ProfileValuesAndDeletions) {
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);
    EXPECT_STREQ(app.m_pszProfileName, "Tester.INI");
    EXPECT_EQ(app.GetProfileInt("Desktop", "Width", -3), static_cast<UINT>(-3));
    EXPECT_TRUE(app.WriteProfileInt("Desktop", "Width", 640));
    EXPECT_TRUE(app.WriteProfileString("Desktop", "Title", "main"));
    EXPECT_TRUE(app.WriteProfileString("User", "Name", std::string(700, 'n').c_str()));
    EXPECT_EQ(app.GetProfileInt("desktop", "WIDTH", 0), 640u);
    EXPECT_EQ(app.GetProfileString("Desktop", "Title"), "main");
    EXPECT_EQ(app.GetProfileString("User", "Name").GetLength(), 700) << "longer than a first buffer";
    EXPECT_EQ(app.GetProfileString("Desktop", "Missing", "fallback"), "fallback");

    EXPECT_TRUE(app.WriteProfileString("Desktop", "Title", nullptr));
    EXPECT_EQ(app.GetProfileString("Desktop", "Title", "gone"), "gone");
    EXPECT_EQ(app.GetProfileInt("Desktop", "Width", 0), 640u);
    EXPECT_TRUE(app.WriteProfileString("Desktop", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileInt("Desktop", "Width", 0), 0u);
    EXPECT_EQ(app.GetProfileString("User", "Name").GetLength(), 700);
    EXPECT_NE(ReadText(settings_ / "Tester.INI").find("[User]"), std::string::npos);
}

TEST_F(CWinAppTest, MessageBoxesCarryTheApplicationsName) {
    automation::Session session;
    const STRINGRESOURCE strings[] = {{6100, "From the table"}};
    RegisterStringResources(AfxGetInstanceHandle(), strings, 1);
    {
        CTestApp app;
        automation::AnswerMessageBox(IDNO);
        EXPECT_EQ(AfxMessageBox("Go on?", MB_YESNO), IDNO);
        EXPECT_EQ(AfxMessageBox(6100), IDOK);
    }
    EXPECT_EQ(AfxMessageBox("No application"), IDOK);
    auto boxes = automation::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Tester");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(boxes[1].text, "From the table");
    EXPECT_EQ(boxes[2].caption, "Error");
    UnregisterModuleResources(AfxGetInstanceHandle());
}

TEST_F(CWinAppTest, ThreadMessagesReachTheApplicationDuringAModalDialog) {
    automation::Session session;
    const DLGCONTROL controls[] = {{"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE, 0, 5, 5, 40, 14}};
    const DLGRESOURCE dialog = {9100, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 60, 30, "Wait", nullptr, 0, controls, 1, nullptr};
    CTestApp app;
    CDialog waiting;
    waiting.InitModalIndirect(&dialog);
    automation::OnDialog(9100, [](HWND) { PostThreadMessageA(GetCurrentThreadId(), kPing, 0, IDCANCEL); });
    EXPECT_EQ(waiting.DoModal(), IDCANCEL);
}

}  // namespace afxapp_test
