// The login status window as the driver and a user see it: shown on a thread of its own, its
// caption clock and progress dots on the test clock, the server name, the progress text that a
// login thread writes, the summary line, Skip and Cancel, and its close, after which its thread is
// gone and the host's window usable again.
#include "login/loginstatusdlg.h"

#include <gtest/gtest.h>

#include <string>

#include "login/loginobjects.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "resources/resource.h"
#include "tests/login/logintesthost.h"
#include "tests/support/threadedsuite.h"

namespace loginstatusdlg_test {

using logintesthost::CLoginObjects;
using logintesthost::kWaitMs;
using logintesthost::Eventually;

std::string Text(HWND window)
{
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Waits for the event, handling this thread's messages meanwhile (the status thread talks to the
// host's window); false when the bound passed.
bool WaitPumping(HANDLE event)
{
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(event, 5) == WAIT_TIMEOUT) {
        if (GetTickCount() - start > kWaitMs) {
            return false;
        }
        automation::Pump();
    }
    return true;
}

class LoginStatusDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HWND host = CreateWindowExA(0, "Static", "Host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
            nullptr, nullptr, nullptr);
        m_host.Attach(host);
        m_host.EnableWindow(FALSE);
        m_end = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_threadsBefore = headless::RunningThreadCount();
        m_handlesBefore = headless::OpenKernelHandleCount();
        auto* status = new CLoginStatusThread(&m_owner, &m_host);
        status->SetStatusText(&m_text);
        status->SetEndEvent(m_end);
        ResetEvent(m_objects.GUIEvent());
        ASSERT_TRUE(status->CreateThread());
        m_statusThread = status->m_nThreadID;
        ASSERT_TRUE(WaitPumping(m_objects.GUIEvent())) << "the window acknowledges that it is up";
        m_dialog = automation::FindDialog(IDD_LOGIN_STATUS);
        ASSERT_NE(m_dialog, nullptr);
        PostThreadMessageA(m_statusThread, WM_LOGIN_STATUS_TEXT, 0, 0);
    }

    void TearDown() override
    {
        if (m_statusThread != 0) {
            Close();
        }
        HWND host = m_host.Detach();
        DestroyWindow(host);
        CloseHandle(m_end);
        headless::UseTestClock(false);
    }

    // Sends an acknowledged request as the driver does and waits for its acknowledgement.
    bool Request(UINT message, WPARAM wParam, LPARAM lParam)
    {
        ResetEvent(m_objects.GUIEvent());
        PostThreadMessageA(m_statusThread, message, wParam, lParam);
        return WaitPumping(m_objects.GUIEvent());
    }

    void Close()
    {
        EXPECT_TRUE(Request(WM_LOGIN_STATUS_CLOSE, 0, 0));
        EXPECT_TRUE(WaitPumping(m_end)) << "the status thread ends";
        m_statusThread = 0;
        EXPECT_TRUE(Eventually([&] { return headless::RunningThreadCount() == m_threadsBefore; }))
            << "no thread is left";
    }

    void ShowServer(const char* name)
    {
        CGNString server(name);
        EXPECT_TRUE(Request(WM_LOGIN_STATUS_SERVER, reinterpret_cast<WPARAM>(&server), 0));
    }

    // A login thread's progress text: written under its semaphore, then announced.
    void WriteProgress(const char* text)
    {
        ASSERT_EQ(WaitForSingleObject(m_objects.StringLock(), kWaitMs), WAIT_OBJECT_0);
        m_text = text;
        ReleaseSemaphore(m_objects.StringLock(), 1, nullptr);
        SetEvent(m_objects.StatusUpdate());
    }

    // One second on the test clock, and the caption it gives.
    std::string Tick(const std::string& before)
    {
        headless::AdvanceTestClock(1000);
        Eventually([&] { return Text(m_dialog) != before; });
        return Text(m_dialog);
    }

    HWND Field(int id) { return automation::Control(m_dialog, id); }

    automation::Session m_session;
    CLoginObjects m_objects;
    logintesthost::CTestOwner m_owner;
    CWnd m_host;
    CString m_text;
    HANDLE m_end = nullptr;
    DWORD m_statusThread = 0;
    HWND m_dialog = nullptr;
    size_t m_threadsBefore = 0;
    size_t m_handlesBefore = 0;
};

VORLIX_THREADED_SUITE(LoginStatusDlgTest);

TEST_F(LoginStatusDlgTest, ShowsItsControlsAndAnimation)
{
    EXPECT_EQ(Text(m_dialog).rfind("Login Status", 0), 0u) << Text(m_dialog);
    EXPECT_EQ(GetWindowLongA(m_dialog, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, 0) << "no help button";
    EXPECT_TRUE(IsWindowEnabled(Field(IDC_STATUS_SKIP)));
    EXPECT_FALSE(IsWindowEnabled(Field(IDC_STATUS_SKIP_ALL)));
    EXPECT_TRUE(SendMessageA(Field(IDC_STATUS_ANIMATION), ACM_ISPLAYING, 0, 0));
}

// The caption clock: per server and in total, a new server starting its clock again at 0:00.
TEST_F(LoginStatusDlgTest, CountsTimeOnTheServerAndInTotal)
{
    headless::UseTestClock(true);
    ShowServer("alpha");
    const std::string base = Text(m_dialog);
    struct Case {
        int newServerAfter;
        int ticks;
        const char* suffix;
    };
    const Case cases[] = {{95, 103, " [0:07/1:42]"}, {118, 126, " [0:07/2:05]"}};
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        std::string caption = Text(m_dialog);
        for (; total < c.ticks; ++total) {
            if (total == c.newServerAfter) {
                ShowServer("beta");
            }
            caption = Tick(caption);
        }
        EXPECT_EQ(caption, base + c.suffix);
    }
    EXPECT_EQ(Text(Field(IDC_STATUS_SERVER)), "beta");
}

// The progress text shows as soon as a login thread announces it; a dot follows each second and
// every fifth second of a server shows the plain text again.
TEST_F(LoginStatusDlgTest, ShowsTheProgressTextWithADotEachSecond)
{
    headless::UseTestClock(true);
    ShowServer("alpha");
    WriteProgress("Connecting");
    EXPECT_TRUE(Eventually([&] { return Text(Field(IDC_STATUS_TEXT)) == "Connecting"; }));
    std::string caption = Text(m_dialog);
    for (const char* shown : {"Connecting.", "Connecting..", "Connecting...", "Connecting....", "Connecting"}) {
        caption = Tick(caption);
        EXPECT_TRUE(Eventually([&] { return Text(Field(IDC_STATUS_TEXT)) == shown; })) << shown;
    }
    EXPECT_TRUE(CLoginObjects::IsFree(m_objects.StringLock()));
}

TEST_F(LoginStatusDlgTest, UnpacksTheSummaryLine)
{
    ASSERT_TRUE(Request(WM_LOGIN_STATUS_LINE, 2 | (3 << 16), 0 | (1 << 16)));
    EXPECT_EQ(Text(Field(IDC_STATUS_SUMMARY)), "2 of 3 connected, 0 errors, 1 warnings");
}

// Skip and Cancel only set their events; Cancel hides the window, which stays until closed.
TEST_F(LoginStatusDlgTest, SkipAndCancelSetTheirEvents)
{
    ASSERT_TRUE(automation::Click(Field(IDC_STATUS_SKIP)));
    EXPECT_TRUE(WaitPumping(m_objects.Skip()));
    EXPECT_NE(WaitForSingleObject(m_objects.Cancelled(), 0), WAIT_OBJECT_0);
    ASSERT_TRUE(automation::Click(Field(IDCANCEL)));
    EXPECT_TRUE(WaitPumping(m_objects.Cancelled()));
    EXPECT_TRUE(Eventually([&] { return !IsWindowVisible(m_dialog); }));
    EXPECT_TRUE(IsWindow(m_dialog));
}

// Closing ends the thread, destroys the window and gives the host's window back, whatever the
// login came to; no thread and no handle of the window's is left.
TEST_F(LoginStatusDlgTest, ClosingGivesTheHostsWindowBack)
{
    Close();
    EXPECT_FALSE(IsWindow(m_dialog));
    EXPECT_TRUE(m_host.IsWindowEnabled());
    EXPECT_EQ(headless::OpenKernelHandleCount(), m_handlesBefore);
}

} // namespace loginstatusdlg_test
