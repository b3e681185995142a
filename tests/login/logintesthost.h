// Shared by the login tests: the driver's named kernel objects, a login thread whose login runs
// by script against the embedded servers, an owner that records what it is told, and a small
// driver loop that runs one login thread as the login driver does.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "crypt/secrettext.h"
#include "login/loginobjects.h"
#include "login/loginowner.h"
#include "login/loginthread.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/server/kivserver.h"
#include "platform/mfc/afxwnd.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"

namespace logintesthost {

// How long a test waits for a thread: never reached when the code works, short enough that a
// fault fails the test instead of hanging it.
constexpr DWORD kWaitMs = 10000;

// The named objects as the login driver makes them for its life.
class CLoginObjects
{
public:
    CLoginObjects()
    {
        for (const char* name : {kLoginCancelledEvent, kLoginSkipEvent, kLoginCompleteEvent, kLoginSignalEvent,
                 kLoginStatusUpdateEvent, kStatusGUIEvent}) {
            m_handles.push_back(CreateEventA(nullptr, TRUE, FALSE, name));
        }
        for (const char* name : {kLoginThreadSemaphore, kStatusStringSemaphore, kLoginCloseSemaphore}) {
            m_handles.push_back(CreateSemaphoreA(nullptr, 1, 1, name));
        }
        for (HANDLE handle : m_handles) {
            EXPECT_NE(handle, nullptr);
        }
    }
    ~CLoginObjects()
    {
        for (HANDLE handle : m_handles) {
            CloseHandle(handle);
        }
    }
    CLoginObjects(const CLoginObjects&) = delete;
    CLoginObjects& operator=(const CLoginObjects&) = delete;

    HANDLE Cancelled() const { return m_handles[0]; }
    HANDLE Skip() const { return m_handles[1]; }
    HANDLE Complete() const { return m_handles[2]; }
    HANDLE Signal() const { return m_handles[3]; }
    HANDLE StatusUpdate() const { return m_handles[4]; }
    HANDLE GUIEvent() const { return m_handles[5]; }
    HANDLE ThreadLock() const { return m_handles[6]; }
    HANDLE StringLock() const { return m_handles[7]; }
    HANDLE CloseLock() const { return m_handles[8]; }

    // The close counter, read under its semaphore.
    int CloseCount()
    {
        EXPECT_EQ(WaitForSingleObject(CloseLock(), kWaitMs), WAIT_OBJECT_0);
        const int count = m_closeCounter;
        ReleaseSemaphore(CloseLock(), 1, nullptr);
        return count;
    }
    int* CloseCounter() { return &m_closeCounter; }

    // Whether the semaphore is free: taken and given back at once.
    static bool IsFree(HANDLE semaphore)
    {
        if (WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0) {
            return false;
        }
        ReleaseSemaphore(semaphore, 1, nullptr);
        return true;
    }

private:
    std::vector<HANDLE> m_handles;
    int m_closeCounter = 0;
};

// What a scripted login thread does in DoThreadLogin, in order.
enum class Step {
    Connect,     // verifies the user on its server through a connection object
    Ask,         // asks the owner to act on the user-interface thread
    SkipThenAsk, // as if the user pressed Skip just as the thread asked the owner
    Stall,       // shows "Waiting for the server" and waits until the login is given up
    Status,      // shows "Connecting to <server>"
    Preferences, // hands over a preference set (the preference server's thread)
};

// A host's login thread. Its login runs the steps, then reports completion. Its destructor sets
// the event given, if any.
class CScriptedThread : public CLoginThread
{
public:
    CScriptedThread(CString user, CString password, CGNString server, CKivStatusList* status, CString* statusText,
        std::vector<Step> steps)
        : m_user(user)
        , m_password(static_cast<const char*>(password))
        , m_server(server)
        , m_status(status)
        , m_statusText(statusText)
        , m_steps(std::move(steps))
    {
    }
    ~CScriptedThread() override
    {
        if (m_gone != nullptr) {
            SetEvent(m_gone);
        }
    }

    void DoThreadLogin(WPARAM id, LPARAM) override
    {
        m_loginId = static_cast<int>(id);
        for (Step step : m_steps) {
            switch (step) {
            case Step::Connect:
                Connect();
                break;
            case Step::Ask:
                m_answers.push_back(SignalOwner());
                break;
            case Step::SkipThenAsk: {
                HANDLE skip = OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginSkipEvent);
                SetEvent(skip);
                CloseHandle(skip);
                m_answers.push_back(SignalOwner());
                break;
            }
            case Step::Stall: {
                HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
                UpdateStatusText(*m_statusText, "Waiting for the server");
                m_stallResult = WaitOrCancel(never, INFINITE);
                m_cancelCallsAfterStall = m_signalCancels + m_cancels;
                CloseHandle(never);
                break;
            }
            case Step::Status:
                UpdateStatusText(*m_statusText, CString("Connecting to ") + m_server.CStr());
                break;
            case Step::Preferences:
                SetPreferenceSet(m_preferences);
                break;
            }
        }
        m_complete = 1;
        SignalLoginComplete();
    }
    int IsConnected() override { return m_connected; }
    int IsComplete() override { return m_complete; }
    void CancelThread() override { ++m_cancels; }
    void SignalCancelThread() override { ++m_signalCancels; }

    HANDLE m_gone = nullptr;
    IKivPreferenceSet* m_preferences = nullptr;
    std::atomic<int> m_connected{0};
    std::atomic<int> m_complete{0};
    std::atomic<int> m_cancels{0};
    std::atomic<int> m_signalCancels{0};
    // Read once the thread has ended.
    int m_loginId = 0;
    std::vector<BOOL> m_answers;
    DWORD m_stallResult = 0;
    // How many of SignalCancelThread and CancelThread had run when the stall ended.
    int m_cancelCallsAfterStall = -1;

private:
    void Connect()
    {
        // Named without a user, the connection makes no call until it is asked to verify.
        CKivServer server(m_server);
        server.SetUser(m_user);
        server.SetPassword(m_password.GetText());
        CKivStatusList status;
        char flags[3] = {};
        m_connected = server.VerifyUser(&status, &flags[0], &flags[1], &flags[2]) ? 1 : 0;
        for (int i = 0; i < status.GetCount(); ++i) {
            if (status.GetAt(i)->GetMessageNum() == KIV_MSG_LOGIN_FAILED) {
                SetAccessViolation(1);
            }
        }
        ReportStatus(*m_status, status);
    }

    CString m_user;
    CSecretText m_password;
    CGNString m_server;
    CKivStatusList* m_status;
    CString* m_statusText;
    std::vector<Step> m_steps;
};

// A host's owner: its login threads follow the script given, and it records what it is told.
class CTestOwner : public CLoginOwner
{
public:
    int PrepareLogin(CString&, CString&, CString&, int) override { return 1; }
    void OnLoginComplete(int, int) override {}
    CLoginThread* CreateLoginThread(CString& user, CString& password, CGNString& server, CKivStatusList* status,
        CString& statusText) override
    {
        auto* thread = new CScriptedThread(user, password, server, status, &statusText, m_steps);
        thread->m_preferences = m_preferences;
        return thread;
    }
    int DoThreadSignalLogin(int signalCount) override
    {
        m_signals.push_back(signalCount);
        return 1;
    }
    int GetLoggedInUser(CString& user) override
    {
        user = m_loggedInUser;
        return m_loggedInUser.IsEmpty() ? 0 : 1;
    }

    std::vector<Step> m_steps{Step::Connect};
    IKivPreferenceSet* m_preferences = nullptr;
    std::vector<int> m_signals;
    CString m_loggedInUser;
};

// What a run of one login thread came to, as the driver sees it.
struct CRunResult
{
    int connected = 0;
    int aborted = 0;
    int accessViolation = 0;
    DWORD exitCode = 0;
    IKivPreferenceSet* preferences = nullptr;
};

// Runs one login thread as the login driver does: starts it, clears the four events, posts the
// login message and waits for them in 5 ms steps, handling the thread's messages between waits;
// LoginSignal is answered through the owner, Skip and Cancel give the thread up (suspended while
// the driver calls SignalCancelThread, Abandon and CancelThread). Then the exit message. The
// thread object is kept (no automatic deletion), so that its exit code can be read; the test's
// poll runs on every pass.
inline CRunResult RunLoginThread(CLoginObjects& objects, CLoginOwner& owner, CLoginThread* thread, int id,
    const std::function<void()>& poll = nullptr)
{
    CRunResult result;
    thread->m_bAutoDelete = FALSE;
    thread->SetID(id);
    thread->SetCloseCounterAddress(objects.CloseCounter());
    EXPECT_TRUE(thread->CreateThread());
    const HANDLE waits[] = {objects.Cancelled(), objects.Skip(), objects.Complete(), objects.Signal()};
    for (HANDLE event : waits) {
        ResetEvent(event);
    }
    EXPECT_TRUE(thread->PostThreadMessage(WM_LOGIN_THREAD_LOGIN, static_cast<WPARAM>(id), 0));
    int exitFlag = 0;
    int signals = 0;
    const DWORD start = GetTickCount();
    for (bool done = false; !done;) {
        if (GetTickCount() - start > kWaitMs) {
            ADD_FAILURE() << "the login thread never ended its login";
            break;
        }
        if (poll) {
            poll();
        }
        const DWORD which = WaitForMultipleObjects(4, waits, FALSE, 5);
        if (which == WAIT_TIMEOUT) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            continue;
        }
        if (which > WAIT_OBJECT_0 + 3) {
            continue;
        }
        ResetEvent(waits[which]);
        switch (which) {
        case WAIT_OBJECT_0:
            result.aborted = 1;
            [[fallthrough]];
        case WAIT_OBJECT_0 + 1:
            exitFlag = 1;
            thread->SuspendThread();
            thread->SignalCancelThread();
            thread->Abandon();
            thread->CancelThread();
            thread->ResumeThread();
            done = true;
            break;
        case WAIT_OBJECT_0 + 2:
            done = thread->IsComplete() != 0;
            if (done) {
                result.connected = thread->IsConnected();
                result.preferences = thread->GetPreferenceSet();
            }
            break;
        default:
            owner.DoThreadSignalLogin(signals++);
            ReleaseSemaphore(objects.ThreadLock(), 1, nullptr);
            break;
        }
    }
    result.accessViolation = thread->IsAccessViolation();
    EXPECT_TRUE(thread->PostThreadMessage(WM_LOGIN_THREAD_EXIT, static_cast<WPARAM>(id), exitFlag));
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, kWaitMs), WAIT_OBJECT_0) << "the thread must end";
    GetExitCodeThread(thread->m_hThread, &result.exitCode);
    return result;
}

// Polls, within the bound, until the thread of that id has ended (its queue refuses posts).
inline bool WaitForThreadEnd(DWORD threadId)
{
    const DWORD start = GetTickCount();
    while (PostThreadMessageA(threadId, WM_NULL, 0, 0)) {
        if (GetTickCount() - start > kWaitMs) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

// Polls, within the bound, until the condition holds, handling this thread's messages meanwhile.
template <typename Condition>
bool Eventually(Condition condition)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > kWaitMs) {
            return false;
        }
        automation::Pump();
        Sleep(1);
    }
    return true;
}

} // namespace logintesthost
