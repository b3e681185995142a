// User-interface and worker threads: thread messages through the thread's map, ends by message,
// by WM_QUIT and by a refused start, exit codes, and objects that delete themselves.
#include "platform/mfc/afxthread.h"
#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>

namespace afxthread_test {

constexpr UINT kWork = WM_USER + 100;
constexpr UINT kExit = WM_USER + 101;

HANDLE g_gone = nullptr;  // set by a worker's destructor

// The counters are plain ints written on the worker's own thread. The tests read them only after
// waiting for that thread to end, so they need no lock.
class CWorker : public CWinThread {
    DECLARE_DYNCREATE(CWorker)
public:
    ~CWorker() override {
        // The event exists only while one test waits for the deletion. The other tests delete
        // their workers with g_gone null.
        if (g_gone) SetEvent(g_gone);
    }
    // Returning TRUE lets the thread go on to its message loop; FALSE would end it through
    // ExitInstance.
    BOOL InitInstance() override { return TRUE; }
    void OnWork(WPARAM amount, LPARAM) { sum += static_cast<int>(amount); }
    void OnExit(WPARAM, LPARAM code) {
        ++exits;
        // AfxEndThread does not return. The code from the message's LPARAM becomes the exit code
        // of the thread.
        AfxEndThread(static_cast<UINT>(code));
    }
    int sum = 0;
    int exits = 0;

    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CWorker, CWinThread)

BEGIN_MESSAGE_MAP(CWorker, CWinThread)
    ON_THREAD_MESSAGE(kWork, OnWork)
    ON_THREAD_MESSAGE(kExit, OnExit)
END_MESSAGE_MAP()

class CRefuser : public CWinThread {
    DECLARE_DYNCREATE(CRefuser)
public:
    // InitInstance is not overridden here, and the one in CWinThread returns FALSE. The thread
    // therefore never enters its loop and ends with this value.
    int ExitInstance() override { return 9; }
};

IMPLEMENT_DYNCREATE(CRefuser, CWinThread)

DWORD ExitCodeOf(CWinThread* thread) {
    // The handle is read from the object, so the caller must have turned m_bAutoDelete off;
    // otherwise the object could be gone together with its thread.
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    return code;
}

// Started suspended so that the test keeps the object.
CWinThread* Kept(const CRuntimeClass* type) {
    CWinThread* thread = AfxBeginThread(type, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (thread) {
        // This has to be set before the thread runs. Once resumed, it could end and delete the
        // object before the assignment.
        thread->m_bAutoDelete = FALSE;
        thread->ResumeThread();
    }
    return thread;
}

VORLIX_THREADED_SUITE(CWinThread);

TEST(CWinThread, AnswersThreadMessagesAndEndsWithTheExitCode) {
    auto* worker = static_cast<CWorker*>(Kept(RUNTIME_CLASS(CWorker)));
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->IsKindOf(RUNTIME_CLASS(CWorker)));
    EXPECT_TRUE(worker->PostThreadMessage(kWork, 2, 0));
    EXPECT_TRUE(worker->PostThreadMessage(kWork, 3, 0));
    EXPECT_TRUE(worker->PostThreadMessage(kExit, 0, 7));
    worker->PostThreadMessage(kExit, 0, 8);  // never handled: the thread has ended
    EXPECT_EQ(ExitCodeOf(worker), 7u);
    // Both amounts, 2 and 3, were handled before the exit message, because posted messages are
    // taken in order.
    EXPECT_EQ(worker->sum, 5);
    EXPECT_EQ(worker->exits, 1);
    // The object outlives its thread, so posting through it is still allowed, but it fails because
    // the thread id is no longer valid.
    EXPECT_FALSE(worker->PostThreadMessage(kWork, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    delete worker;
}

// The thread has made its queue when CreateThread returns, also when it was made suspended: it
// takes the messages posted meanwhile once it runs.
TEST(CWinThread, TakesMessagesAsSoonAsItIsMadeEvenSuspended) {
    auto* worker = static_cast<CWorker*>(AfxBeginThread(RUNTIME_CLASS(CWorker), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(worker, nullptr);
    worker->m_bAutoDelete = FALSE;
    EXPECT_TRUE(worker->PostThreadMessage(kWork, 4, 0));
    EXPECT_TRUE(worker->PostThreadMessage(kExit, 0, 6));
    // The exit message is already queued, so a thread that was running would end within this wait.
    EXPECT_EQ(WaitForSingleObject(worker->m_hThread, 50), WAIT_TIMEOUT) << "runs only once resumed";
    // ResumeThread returns the suspend count from before the call: 1 means that this call set the
    // thread going.
    EXPECT_EQ(worker->ResumeThread(), 1u);
    EXPECT_EQ(ExitCodeOf(worker), 6u);
    EXPECT_EQ(worker->sum, 4);
    delete worker;
}

TEST(CWinThread, QuitEndsTheLoopWithItsCode) {
    auto* worker = static_cast<CWorker*>(Kept(RUNTIME_CLASS(CWorker)));
    ASSERT_NE(worker, nullptr);
    worker->PostThreadMessage(kWork, 1, 0);
    // The WPARAM of WM_QUIT becomes the exit code. The work message posted earlier is still
    // handled first, so sum reaches 1.
    worker->PostThreadMessage(WM_QUIT, 3, 0);
    EXPECT_EQ(ExitCodeOf(worker), 3u);
    EXPECT_EQ(worker->sum, 1);
    delete worker;
}

TEST(CWinThread, AnEndedThreadDeletesItsObject) {
    // The event must exist before the thread starts, since the destructor signals it only when
    // g_gone is set. It is manual-reset and starts unsignalled.
    g_gone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CWinThread* worker = AfxBeginThread(RUNTIME_CLASS(CWorker));
    ASSERT_NE(worker, nullptr);
    worker->PostThreadMessage(kExit, 0, 0);
    // After the exit message the worker may delete itself at any moment, so the test waits on its
    // own event and no longer touches the pointer.
    EXPECT_EQ(WaitForSingleObject(g_gone, 10000), WAIT_OBJECT_0);
    // The global is cleared before the handle is closed, so destructors of later workers do not
    // signal a closed handle.
    CloseHandle(std::exchange(g_gone, nullptr));
}

TEST(CWinThread, ARefusedStartEndsWithExitInstance) {
    CWinThread* thread = Kept(RUNTIME_CLASS(CRefuser));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(ExitCodeOf(thread), 9u);
    delete thread;
}

TEST(CWinThread, WorkersRunTheirFunction) {
    // Static variables can be used in the lambda without a capture, and only a lambda without
    // captures converts to the plain function pointer that AfxBeginThread takes.
    static std::atomic<int> seen{0};
    static int four = 4;
    CWinThread* worker = AfxBeginThread(
        [](LPVOID parameter) -> UINT {
            seen = *static_cast<int*>(parameter);
            // The exit code carries the check back: 11 says that AfxGetThread found a thread
            // object inside the worker, 0 that it did not.
            return AfxGetThread() ? 11 : 0;
        },
        &four, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(worker, nullptr);
    worker->m_bAutoDelete = FALSE;
    worker->ResumeThread();
    EXPECT_EQ(ExitCodeOf(worker), 11u);
    EXPECT_EQ(seen, 4);
    delete worker;
}

TEST(CWinThread, RefusesWhatItCannotStart) {
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CObject)), nullptr);
    // Here the class is a proper thread class and the creation of the thread itself is made to
    // fail. The caller gets null in this case too.
    FailNextThreadCreations(1);
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWorker)), nullptr);
}

}  // namespace afxthread_test
