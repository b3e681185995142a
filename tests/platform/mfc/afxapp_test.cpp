// The application object: its profile, its message boxes, and thread messages that reach its map
// while one of its dialogs runs modally.
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdialog.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/winreg.h"
#include "platform/win32/winres.h"
#include "tests/platform/win32/settings_test_support.h"

namespace afxapp_test {

// Messages from WM_APP upwards are left to applications, so this number cannot collide with one of
// the system's. The message map and the post in the last test must use the same one.
constexpr UINT kPing = WM_APP + 7;

// An application that turns a thread message into a command for whatever window is active. The
// last test uses it to end a dialog from outside.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Tester") {}
    void OnPing(WPARAM, LPARAM code) {
        // The lParam carries the command id: a ping with IDCANCEL reaches the dialog as WM_COMMAND
        // with IDCANCEL, as if its cancel button had been pressed. With no active window the ping
        // is dropped.
        if (CWnd* dialog = CWnd::FromHandle(GetActiveWindow())) dialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(code));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_THREAD_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

using CWinAppTest = SettingsTest;

// Without a registry key the profile is an INI file named after the application. The test writes
// two sections, so that each deletion can be seen to leave its neighbours alone.
TEST_F(CWinAppTest, ProfileValuesAndDeletions) {
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);
    EXPECT_STREQ(app.m_pszProfileName, "Tester.INI");
    // The result is unsigned, so a default of -3 comes back as 4294967293 and has to be cast for
    // the comparison.
    EXPECT_EQ(app.GetProfileInt("Desktop", "Width", -3), static_cast<UINT>(-3));
    EXPECT_TRUE(app.WriteProfileInt("Desktop", "Width", 640));
    EXPECT_TRUE(app.WriteProfileString("Desktop", "Title", "main"));
    EXPECT_TRUE(app.WriteProfileString("User", "Name", std::string(700, 'n').c_str()));
    // Section and entry names are found whatever their case.
    EXPECT_EQ(app.GetProfileInt("desktop", "WIDTH", 0), 640u);
    EXPECT_EQ(app.GetProfileString("Desktop", "Title"), "main");
    EXPECT_EQ(app.GetProfileString("User", "Name").GetLength(), 700) << "longer than a first buffer";
    EXPECT_EQ(app.GetProfileString("Desktop", "Missing", "fallback"), "fallback");

    // A null value deletes one entry, and Width in the same section stays at 640.
    EXPECT_TRUE(app.WriteProfileString("Desktop", "Title", nullptr));
    EXPECT_EQ(app.GetProfileString("Desktop", "Title", "gone"), "gone");
    EXPECT_EQ(app.GetProfileInt("Desktop", "Width", 0), 640u);
    // A null entry name deletes the whole section. Width then falls back to its default of 0,
    // while the section "User" is untouched.
    EXPECT_TRUE(app.WriteProfileString("Desktop", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileInt("Desktop", "Width", 0), 0u);
    EXPECT_EQ(app.GetProfileString("User", "Name").GetLength(), 700);
    EXPECT_NE(ReadText(settings_ / "Tester.INI").find("[User]"), std::string::npos);
}

TEST_F(CWinAppTest, AProfileTextEndsAtItsFirstNul) {
    CTestApp app;
    // Nothing has been written through the application yet, so the directory may not exist when
    // the file is put there by hand.
    std::filesystem::create_directories(settings_);
    // The length is given because the text contains a NUL at which a plain C string would end. The
    // count is 11 for the section line, 11 for "Title=main" with its NUL, 6 for "rest" with its
    // line end and 9 for the Width line, 37 in all.
    WriteText(settings_ / "Tester.INI", std::string("[Desktop]\r\nTitle=main\0rest\r\nWidth=1\r\n", 37));
    EXPECT_EQ(app.GetProfileString("Desktop", "Title"), "main");
    EXPECT_EQ(app.GetProfileString("Desktop", "Title").GetLength(), 4);
    EXPECT_EQ(app.GetProfileString("Desktop", "Missing", "default  "), "default") << "as Windows reads a default";
}

// After SetRegistryKey the profile lives in the current user's registry, under the key and the
// application's name, and deletions remove values and whole sections there.
TEST_F(CWinAppTest, ARegistryProfileKeepsSectionsAsKeys) {
    CTestApp app;
    // Has to come before the first profile access, since it moves the profile. The profile name
    // changes with it, from "Tester.INI" to plain "Tester", because it now names a key and not a
    // file.
    app.SetRegistryKey("Melvane");
    EXPECT_STREQ(app.m_pszRegistryKey, "Melvane");
    EXPECT_STREQ(app.m_pszProfileName, "Tester");
    EXPECT_EQ(app.GetProfileInt("Menus", "Style", 1), 1u);
    EXPECT_EQ(app.GetProfileString("User", "KivPath", "none"), "none");
    EXPECT_TRUE(app.WriteProfileInt("Menus", "Style", -2));
    EXPECT_TRUE(app.WriteProfileString("User", "KivPath", "/a;/b"));
    EXPECT_TRUE(app.WriteProfileString("Trace", "1", "first"));
    EXPECT_EQ(app.GetProfileInt("MENUS", "style", 1), static_cast<UINT>(-2));
    EXPECT_EQ(app.GetProfileString("user", "KIVPATH"), "/a;/b");
    // The value exists but is stored as text, so the number asked for falls back to the default of
    // 7.
    EXPECT_EQ(app.GetProfileInt("User", "KivPath", 7), 7u) << "a text is no number";

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Melvane\\Tester\\Menus", 0, KEY_READ, &key), ERROR_SUCCESS);
    // The size goes in as the room available in value and must be set before the query.
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "Style", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // Read past the application object, this shows that a negative number is stored as the 32-bit
    // pattern of -2, which the casts on both ways undo.
    EXPECT_EQ(value, static_cast<DWORD>(-2));
    RegCloseKey(key);
    EXPECT_FALSE(std::filesystem::exists(settings_ / "Tester.INI"));

    EXPECT_TRUE(app.WriteProfileString("User", "KivPath", nullptr));
    EXPECT_EQ(app.GetProfileString("User", "KivPath", "gone"), "gone");
    EXPECT_FALSE(app.WriteProfileString("User", "KivPath", nullptr)) << "nothing left to delete";
    EXPECT_TRUE(app.WriteProfileString("Trace", nullptr, nullptr));
    // Deleting a section removes its key, not just the values in it, so opening it fails. The
    // sibling "Menus" keeps its value.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Melvane\\Tester\\Trace", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(app.GetProfileInt("Menus", "Style", 1), static_cast<UINT>(-2));
}

TEST_F(CWinAppTest, MessageBoxesCarryTheApplicationsName) {
    automation::Session session;
    const STRINGRESOURCE strings[] = {{6100, "From the table"}};
    // The texts are registered under the module's handle, where a message box given a number finds
    // them. They are taken out again at the end, so no later test can find 6100 there.
    RegisterStringResources(AfxGetInstanceHandle(), strings, 1);
    {
        // The block ends the application object before the third box, which then has no
        // application name to show and is captioned "Error".
        CTestApp app;
        // The prepared answer serves one box. The next one is answered with IDOK.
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

// A thread message belongs to no window, so the dialog's modal loop has to pass it to the
// application's map instead of dispatching it.
TEST_F(CWinAppTest, ThreadMessagesReachTheApplicationDuringAModalDialog) {
    automation::Session session;
    const DLGCONTROL controls[] = {{"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE, 0, 5, 5, 40, 14}};
    const DLGRESOURCE dialog = {9100, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 60, 30, "Wait", nullptr, 0, controls, 1, nullptr};
    CTestApp app;
    CDialog waiting;
    waiting.InitModalIndirect(&dialog);
    // Runs once dialog 9100 is up and posts the ping, so that the modal loop is the one to fetch
    // it. The dialog's only button is OK, so a result of IDCANCEL can only have come through
    // OnPing.
    automation::OnDialog(9100, [](HWND) { PostThreadMessageA(GetCurrentThreadId(), kPing, 0, IDCANCEL); });
    EXPECT_EQ(waiting.DoModal(), IDCANCEL);
}

}  // namespace afxapp_test
