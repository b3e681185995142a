// Login threads run as the login driver runs them: a login against an embedded server reported
// through the owner's interface and the named events, the owner's turn on the user-interface
// thread, the exit message and the close counter, and cancellation that ends the thread at its
// next wait within a bounded time.
#include "login/loginthread.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/kivmemorypreferenceset.h"
#include "tests/login/logintesthost.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/threadedsuite.h"

namespace loginthread_test {

using logintesthost::CLoginObjects;
using logintesthost::CRunResult;
using logintesthost::CScriptedThread;
using logintesthost::CTestOwner;
using logintesthost::kWaitMs;
using logintesthost::RunLoginThread;
using logintesthost::Step;

TEST(CLoginThread, StartsWithNoIdPortsOrFlagsWhicheverConstructorBuiltIt)
{
    CString user("demo");
    CString password("secret");
    CGNString server("alpha");
    CKivStatusList status;
    CLoginThread plain;
    CLoginThread withArguments(user, password, server, &status, 7, 9);
    for (CLoginThread* thread : {&plain, &withArguments}) {
        EXPECT_EQ(thread->GetID(), -1);
        EXPECT_EQ(thread->GetTCPPort(), 0);
        EXPECT_EQ(thread->GetRPC(), 0);
        EXPECT_EQ(thread->IsAccessViolation(), 0);
        EXPECT_EQ(thread->IsPrefServer(), 0);
        EXPECT_EQ(thread->IsAutoLogin(), 0);
        EXPECT_EQ(thread->GetPreferenceSet(), nullptr);
        EXPECT_EQ(thread->IsComplete(), 0) << "a thread of the base class never completes";
        EXPECT_EQ(thread->IsConnected(), 0);
        EXPECT_EQ(thread->IsCancelRequested(), 0);
        EXPECT_TRUE(thread->IsKindOf(RUNTIME_CLASS(CWinThread)));
    }
    EXPECT_STREQ(RUNTIME_CLASS(CLoginThread)->m_lpszClassName, "CLoginThread");
    CObject* made = RUNTIME_CLASS(CLoginThread)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<CLoginThread*>(made)->GetID(), -1);
    delete made;
}

class LoginThreadTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        MakeServer("alpha", "demo", "secret");
    }

    // A login thread of the owner for the server, as the driver asks for one.
    CScriptedThread* Create(const char* server = "alpha", const char* password = "secret")
    {
        CString user("demo");
        CString pass(password);
        CGNString name(server);
        return static_cast<CScriptedThread*>(m_owner.CreateLoginThread(user, pass, name, &m_status, m_statusText));
    }

    CRunResult Run(CScriptedThread* thread, const std::function<void()>& poll = nullptr)
    {
        return RunLoginThread(m_objects, m_owner, thread, 42, poll);
    }

    CLoginObjects m_objects;
    CTestOwner m_owner;
    CKivStatusList m_status;
    CString m_statusText;
};

VORLIX_THREADED_SUITE(LoginThreadTest);

// Each outcome of the host's login reaches the driver through IsComplete, IsConnected, the
// access-violation flag and the server's status list; the exit message closes the thread once.
TEST_F(LoginThreadTest, ReportsTheOutcomeOfItsLoginAndClosesOnce)
{
    struct Case {
        const char* name;
        const char* password;
        bool fault;
        int connected;
        int accessViolation;
        std::vector<int32_t> numbers;
    };
    const Case cases[] = {
        {"connects", "secret", false, 1, 0, {}},
        {"credentials refused", "wrong", false, 0, 1, {KIV_MSG_LOGIN_FAILED}},
        {"verification fails", "secret", true, 0, 0, {8901}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_status.Free(true);
        const int closedBefore = m_objects.CloseCount();
        if (c.fault) {
            CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext("VerifyUser", 2, {{2, 8901, "refused", ""}});
        }
        CScriptedThread* thread = Create("alpha", c.password);
        const CRunResult result = Run(thread);
        EXPECT_EQ(result.connected, c.connected);
        EXPECT_EQ(result.accessViolation, c.accessViolation);
        EXPECT_EQ(result.aborted, 0);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(thread->m_loginId, 42) << "the login message carries the thread's ID";
        EXPECT_EQ(thread->m_cancels, 0);
        EXPECT_EQ(Numbers(m_status), c.numbers);
        EXPECT_EQ(m_objects.CloseCount(), closedBefore + 1);
        delete thread;
    }
}

// The owner acts on the user-interface thread once per signal, counted from 0, and the thread
// goes on only after the driver gave the semaphore back; it is free again afterwards.
TEST_F(LoginThreadTest, AsksTheOwnerOnTheUserInterfaceThread)
{
    m_owner.m_steps = {Step::Ask, Step::Connect, Step::Ask};
    CScriptedThread* thread = Create();
    const CRunResult result = Run(thread);
    EXPECT_EQ(result.connected, 1);
    EXPECT_EQ(m_owner.m_signals, (std::vector<int>{0, 1}));
    EXPECT_EQ(thread->m_answers, (std::vector<BOOL>{TRUE, TRUE}));
    EXPECT_TRUE(CLoginObjects::IsFree(m_objects.ThreadLock()));
    delete thread;
}

// The preference server's thread hands its set over before it reports completion.
TEST_F(LoginThreadTest, HandsThePreferenceServersSetOver)
{
    CKivMemoryPreferenceSet preferences;
    m_owner.m_preferences = &preferences;
    m_owner.m_steps = {Step::Connect, Step::Preferences};
    CScriptedThread* thread = Create();
    thread->SetIsPrefServer(1);
    const CRunResult result = Run(thread);
    EXPECT_EQ(result.connected, 1);
    EXPECT_EQ(result.preferences, &preferences);
    delete thread;
}

// The progress text changes only under its semaphore, and the status window is told.
TEST_F(LoginThreadTest, WritesTheProgressTextUnderItsLock)
{
    m_owner.m_steps = {Step::Status, Step::Connect};
    CScriptedThread* thread = Create();
    Run(thread);
    EXPECT_EQ(WaitForSingleObject(m_objects.StatusUpdate(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(m_statusText, "Connecting to alpha");
    EXPECT_TRUE(CLoginObjects::IsFree(m_objects.StringLock()));
    delete thread;
}

// Skip while the thread waits in its login: the thread is given up without being stopped at an
// arbitrary point. Its wait ends as cancelled, it takes the exit message with the exit flag as
// its exit code, CancelThread runs on both threads, and the close counter grows once.
TEST_F(LoginThreadTest, EndsWithinBoundsWhenSkippedDuringItsLogin)
{
    m_owner.m_steps = {Step::Stall};
    CScriptedThread* thread = Create();
    const int closedBefore = m_objects.CloseCount();
    const CRunResult result = Run(thread, [&] {
        // The user presses Skip once the status window shows that the thread waits.
        WaitForSingleObject(m_objects.StringLock(), kWaitMs);
        const bool waiting = m_statusText == "Waiting for the server";
        ReleaseSemaphore(m_objects.StringLock(), 1, nullptr);
        if (waiting) {
            SetEvent(m_objects.Skip());
        }
    });
    EXPECT_EQ(result.aborted, 0);
    EXPECT_EQ(result.connected, 0);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(thread->m_stallResult, CLoginThread::kWaitCancelled);
    EXPECT_EQ(thread->m_signalCancels, 1);
    EXPECT_EQ(thread->m_cancels, 2) << "once by the driver, once by the exit message";
    EXPECT_EQ(m_objects.CloseCount(), closedBefore + 1);
    delete thread;
}

// Cancel just as the thread asks the owner: the driver never answers, yet the thread gives the
// semaphore back, so that the next server's thread is not blocked.
TEST_F(LoginThreadTest, GivesTheOwnersLockBackWhenCancelledWhileAsking)
{
    m_owner.m_steps = {Step::SkipThenAsk, Step::Connect};
    CScriptedThread* thread = Create();
    const CRunResult result = Run(thread);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_TRUE(m_owner.m_signals.empty()) << "Skip wins over the signal";
    EXPECT_EQ(thread->m_answers, (std::vector<BOOL>{FALSE}));
    EXPECT_TRUE(CLoginObjects::IsFree(m_objects.ThreadLock()));
    EXPECT_EQ(m_objects.CloseCount(), 1);
    delete thread;
}

// The exit message: {first exit, a second one taken while the first runs CancelThread, exit after
// Abandon} x exit flag {0, 1}. The close counter grows exactly once, CancelThread runs only for
// the exit flag, and the exit code is the flag.
class CReentrantThread : public CLoginThread
{
public:
    // Takes the messages waiting meanwhile, as a host's CancelThread that pumps would.
    void CancelThread() override
    {
        ++m_cancels;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            PreTranslateMessage(&msg);
        }
    }
    std::atomic<int> m_cancels{0};
};

VORLIX_THREADED_SUITE(CLoginThreadExit);

// Makes the thread of an object that keeps itself (no automatic deletion), suspended, with the
// objects' close counter; false when it could not be made.
bool StartSuspended(CLoginThread& thread, CLoginObjects& objects)
{
    thread.m_bAutoDelete = FALSE;
    thread.SetCloseCounterAddress(objects.CloseCounter());
    return thread.CreateThread(CREATE_SUSPENDED) != FALSE;
}

// Lets the thread go and waits for its end; false when it did not end in time.
bool ResumeToItsEnd(CLoginThread& thread)
{
    thread.ResumeThread();
    return WaitForSingleObject(thread.m_hThread, kWaitMs) == WAIT_OBJECT_0;
}

TEST(CLoginThreadExit, ClosesOnceAndEndsWithTheExitFlag)
{
    enum class Kind { First, Second, AfterAbandon };
    for (Kind kind : {Kind::First, Kind::Second, Kind::AfterAbandon}) {
        for (int flag : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(kind) << ", flag " << flag);
            CLoginObjects objects;
            auto* thread = new CReentrantThread;
            ASSERT_TRUE(StartSuspended(*thread, objects));
            if (kind == Kind::AfterAbandon) {
                thread->Abandon();
            }
            thread->PostThreadMessage(WM_LOGIN_THREAD_EXIT, 1, flag);
            if (kind == Kind::Second) {
                thread->PostThreadMessage(WM_LOGIN_THREAD_EXIT, 1, 1 - flag);
            }
            ASSERT_TRUE(ResumeToItsEnd(*thread));
            DWORD code = 99;
            GetExitCodeThread(thread->m_hThread, &code);
            EXPECT_EQ(code, static_cast<DWORD>(flag));
            EXPECT_EQ(objects.CloseCount(), 1);
            EXPECT_EQ(thread->m_cancels, flag);
            delete thread;
        }
    }
}

// An Abandon that comes before the thread took its first step is not forgotten: the counter
// still grows once, and the thread's login sees the cancellation.
TEST(CLoginThreadExit, RemembersAnAbandonBeforeItsFirstStep)
{
    CLoginObjects objects;
    auto* thread = new CLoginThread;
    ASSERT_TRUE(StartSuspended(*thread, objects));
    thread->Abandon();
    thread->PostThreadMessage(WM_LOGIN_THREAD_EXIT, 1, 1);
    ASSERT_TRUE(ResumeToItsEnd(*thread));
    EXPECT_EQ(objects.CloseCount(), 1);
    EXPECT_EQ(thread->IsCancelRequested(), 1);
    delete thread;
}

// A started thread deletes its object when it ends; without the driver's semaphore it leaves the
// counter alone.
TEST(CLoginThreadExit, DeletesItselfWhenItEnds)
{
    HANDLE gone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CString user("demo");
    CString password("secret");
    CGNString server("alpha");
    CKivStatusList status;
    CString text;
    int counter = 0;
    auto* thread = new CScriptedThread(user, password, server, &status, &text, {});
    thread->m_gone = gone;
    thread->SetCloseCounterAddress(&counter);
    ASSERT_TRUE(thread->CreateThread());
    const DWORD id = thread->m_nThreadID;
    thread->PostThreadMessage(WM_LOGIN_THREAD_EXIT, 1, 0);
    EXPECT_EQ(WaitForSingleObject(gone, kWaitMs), WAIT_OBJECT_0);
    EXPECT_TRUE(logintesthost::WaitForThreadEnd(id));
    EXPECT_EQ(counter, 0);
    CloseHandle(gone);
}

// A host's login that runs out of memory: the exception ends the thread's loop inside the
// thread class, not in the class library's thread routine (where it would end the process).
class COutOfMemoryThread : public CLoginThread
{
public:
    void DoThreadLogin(WPARAM, LPARAM) override { throw std::bad_alloc(); }
};

TEST(CLoginThreadExit, ALoginThatRunsOutOfMemoryEndsItsThreadAndClosesOnce)
{
    CLoginObjects objects;
    auto* thread = new COutOfMemoryThread;
    ASSERT_TRUE(StartSuspended(*thread, objects));
    thread->PostThreadMessage(WM_LOGIN_THREAD_LOGIN, 1, 0);
    ASSERT_TRUE(ResumeToItsEnd(*thread));
    EXPECT_EQ(objects.CloseCount(), 1);
    thread->DoExitMessage(1, 0);
    EXPECT_EQ(objects.CloseCount(), 1) << "a later exit message does not count it again";
    delete thread;
}

} // namespace loginthread_test
