/*
 * Checks threads, events, suspension, thread messages and priorities of the Win32 layer with real
 * threads. Tests that need to steer a thread hand it a pointer to a struct on their own stack;
 * events in that struct let the thread go on or report how far it has come, and the exit code
 * carries its result back. Waits that should succeed use the long bound, and checks that nothing
 * happens use the short one.
 */
#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"
#include "platform/win32/winthread.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <vector>

namespace threads_test {

// Bound for waits that must end; a hang fails the test instead of blocking it.
constexpr DWORD kBound = 10000;
// Time given to a thread that must not move, for the checks that it did not.
constexpr DWORD kStill = 50;

constexpr UINT kLogin = WM_USER + 100;
// Lies directly above kLogin but is distinct from it, so a filter range of one message can pick it
// out of the queue.
constexpr UINT kExit = WM_USER + 101;

// A manual-reset event that starts unset: once set it stays set for later waits until ResetEvent.
// The destructor closes the handle, so an Event must not be copied.
struct Event {
    HANDLE handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
};

DWORD ReturnSeven(LPVOID)
{
    return 7;
}

VORLIX_THREADED_SUITE(ThreadTest);

TEST(ThreadTest, AThreadsExitCodeIsItsResult)
{
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReturnSeven, nullptr, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, GetCurrentThreadId());
    ASSERT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
}

// The event holds the thread inside its nested call until the test has looked at its state; the
// flag records that the stack was unwound.
struct ExitFromInside {
    Event release;
    bool unwound = false;
};

void EndThreadDeepInside(ExitFromInside* state)
{
    // Its destructor runs just when this frame is left, so the flag proves that ExitThread unwinds
    // the stack instead of dropping it.
    struct Unwinding {
        bool* flag;
        ~Unwinding() { *flag = true; }
    } guard{&state->unwound};
    WaitForSingleObject(state->release.handle, kBound);
    ExitThread(9);
}

DWORD EndFromInside(LPVOID parameter)
{
    EndThreadDeepInside(static_cast<ExitFromInside*>(parameter));
    // Not reached: an exit code of 1 instead of 9 would mean that ExitThread had returned.
    return 1;
}

TEST(ThreadTest, ExitThreadEndsTheThreadWithItsCodeAndUnwindsTheStack)
{
    ExitFromInside state;
    HANDLE thread = CreateThread(nullptr, 0, EndFromInside, &state, 0, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // Certain at this point, because the thread cannot get past its wait before the event is set.
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(state.release.handle);
    ASSERT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_TRUE(state.unwound);
    CloseHandle(thread);
}

TEST(ThreadTest, AFailedCreationCanBeAskedFor)
{
    // The planned failure is used up by the first creation, so the second one succeeds.
    FailNextThreadCreations(1);
    EXPECT_EQ(CreateThread(nullptr, 0, ReturnSeven, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    HANDLE thread = CreateThread(nullptr, 0, ReturnSeven, nullptr, 0, nullptr);
    EXPECT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    CloseHandle(thread);
}

struct Gate {
    Event go;
    Event passed;
};

DWORD PassTheGate(LPVOID parameter)
{
    auto* gate = static_cast<Gate*>(parameter);
    // A go signal that does not come in time gives exit code 1 and leaves passed unset.
    if (WaitForSingleObject(gate->go.handle, kBound) != WAIT_OBJECT_0)
        return 1;
    SetEvent(gate->passed.handle);
    return 0;
}

TEST(ThreadTest, ASuspendedThreadStopsAtItsNextWaitUntilResumed)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, PassTheGate, &gate, 0, nullptr);
    // The result is the suspend count before the call, so two calls give 0 and 1, and it takes two
    // resumes, giving 2 and 1, to let the thread run.
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_EQ(SuspendThread(thread), 1u);
    SetEvent(gate.go.handle);
    // Go is set, yet the thread must not pass: suspension takes hold at a wait, whether the thread
    // had already reached it or not.
    EXPECT_EQ(WaitForSingleObject(gate.passed.handle, kStill), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(WaitForSingleObject(gate.passed.handle, kStill), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(gate.passed.handle, kBound), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1)) << "an ended thread cannot be suspended";
    CloseHandle(thread);
}

TEST(ThreadTest, AThreadCreatedSuspendedStartsWhenResumed)
{
    Gate gate;
    // Set in advance, so that suspension alone can keep the thread from passing.
    SetEvent(gate.go.handle);
    HANDLE thread = CreateThread(nullptr, 0, PassTheGate, &gate, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(WaitForSingleObject(gate.passed.handle, kStill), WAIT_TIMEOUT);
    // Creating a thread suspended counts as one suspension, so a single resume starts it.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(gate.passed.handle, kBound), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// A thread that makes its queue, says it is ready, then logs the thread messages it gets until
// WM_QUIT; kExit makes it quit with the message's lParam, and every message is acknowledged with
// the event.
struct Worker {
    Event ready;
    Event handled;
    // Written by the worker without a lock, so read it after the thread has ended.
    std::vector<MSG> received;
};

DWORD RunWorker(LPVOID parameter)
{
    auto* worker = static_cast<Worker*>(parameter);
    MSG msg;
    // The first peek gives the thread its message queue. This has to come before ready is set,
    // because the test posts as soon as it sees that event.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(worker->ready.handle);
    // GetMessageA returns 0 for WM_QUIT, which ends the loop without logging it; its wParam, the
    // quit code, becomes the thread's exit code.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        worker->received.push_back(msg);
        if (msg.message == kExit)
            PostQuitMessage(static_cast<int>(msg.lParam));
        SetEvent(worker->handled.handle);
    }
    return static_cast<DWORD>(msg.wParam);
}

TEST(ThreadTest, ThreadMessagesReachTheirThreadInOrderAndQuitEndsItsLoop)
{
    Worker worker;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunWorker, &worker, 0, &id);
    ASSERT_EQ(WaitForSingleObject(worker.ready.handle, kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(PostThreadMessageA(id, kLogin, 11, 0));
    EXPECT_TRUE(PostThreadMessageA(id, kLogin, 12, -3));
    // The lParam 1 goes through PostQuitMessage into the wParam of WM_QUIT and comes back as exit
    // code 1 below.
    EXPECT_TRUE(PostThreadMessageA(id, kExit, 12, 1));
    ASSERT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);

    ASSERT_EQ(worker.received.size(), 3u);
    EXPECT_EQ(worker.received[0].wParam, 11u);
    // The sign has to survive the trip through the queue.
    EXPECT_EQ(worker.received[1].lParam, -3);
    EXPECT_EQ(worker.received[2].message, kExit);
    EXPECT_EQ(worker.received[0].hwnd, nullptr);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 1u);

    EXPECT_FALSE(PostThreadMessageA(id, kExit, 12, 0)) << "the thread has ended";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0, kExit, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    CloseHandle(thread);
}

TEST(ThreadTest, ClosingAThreadsHandleLeavesTheThreadRunning)
{
    Worker worker;
    DWORD id = 0;
    CloseHandle(CreateThread(nullptr, 0, RunWorker, &worker, 0, &id));
    ASSERT_EQ(WaitForSingleObject(worker.ready.handle, kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(PostThreadMessageA(id, kLogin, 1, 0));
    EXPECT_EQ(WaitForSingleObject(worker.handled.handle, kBound), WAIT_OBJECT_0);
    // The event is manual-reset: without this, the second wait would end at once on the first
    // acknowledgement.
    ResetEvent(worker.handled.handle);
    EXPECT_TRUE(PostThreadMessageA(id, kExit, 0, 0));
    EXPECT_EQ(WaitForSingleObject(worker.handled.handle, kBound), WAIT_OBJECT_0);
}

TEST(ThreadTest, ASuspendedThreadReadsNoMessageUntilResumed)
{
    Worker worker;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunWorker, &worker, 0, &id);
    ASSERT_EQ(WaitForSingleObject(worker.ready.handle, kBound), WAIT_OBJECT_0);
    // Suspended before the post, so the worker cannot have read the message already.
    SuspendThread(thread);
    PostThreadMessageA(id, kLogin, 1, 0);
    EXPECT_EQ(WaitForSingleObject(worker.handled.handle, kStill), WAIT_TIMEOUT);
    ResumeThread(thread);
    EXPECT_EQ(WaitForSingleObject(worker.handled.handle, kBound), WAIT_OBJECT_0);
    PostThreadMessageA(id, kExit, 0, 0);
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(ThreadTest, OnlyTheDefinedPrioritiesAreTaken)
{
    // The accepted values are -15, -2, 0, 2 and 15 here; the refused ones include their close
    // neighbours -3, 3, -14 and 16.
    struct Case {
        int priority;
        bool taken;
    } cases[] = {
        {THREAD_PRIORITY_IDLE, true},    {THREAD_PRIORITY_LOWEST, true}, {THREAD_PRIORITY_NORMAL, true},
        {THREAD_PRIORITY_HIGHEST, true}, {THREAD_PRIORITY_TIME_CRITICAL, true},
        {-3, false},                     {3, false},                     {-14, false},
        {16, false},                     {THREAD_PRIORITY_ERROR_RETURN, false},
    };
    for (const Case& c : cases) {
        // Starting from normal shows that a refused value leaves the priority unchanged, and
        // clearing the error ties the code checked below to this round.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        SetLastError(0);
        EXPECT_EQ(SetThreadPriority(GetCurrentThread(), c.priority), c.taken ? TRUE : FALSE) << c.priority;
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), c.taken ? c.priority : THREAD_PRIORITY_NORMAL) << c.priority;
        if (!c.taken) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
}

// Peeks the calling thread's queue; WM_NULL when it is empty.
UINT Peek(UINT filterMin, UINT filterMax, UINT remove, HWND window = nullptr)
{
    MSG msg;
    return PeekMessageA(&msg, window, filterMin, filterMax, remove) ? msg.message : WM_NULL;
}

TEST(ThreadTest, PeekFiltersByRangeAndRemovesOnlyWhenAsked)
{
    DWORD self = GetCurrentThreadId();
    for (UINT message : {kLogin, kExit, WM_USER + 110u})
        PostThreadMessageA(self, message, 0, 0);
    // Quit is held back until the posted messages that pass the filter are gone, although it is
    // requested before the first peek.
    PostQuitMessage(3);

    EXPECT_EQ(Peek(kExit, kExit, PM_NOREMOVE), kExit);
    // Takes a message out of the middle; the ones before and after it keep their order.
    EXPECT_EQ(Peek(kExit, kExit, PM_REMOVE), kExit);
    EXPECT_EQ(Peek(0x100, 0x200, PM_NOREMOVE), WM_QUIT) << "quit passes any filter, after the posted messages";
    EXPECT_EQ(Peek(0, 0, PM_NOREMOVE, reinterpret_cast<HWND>(0x1234)), WM_QUIT) << "no thread message for a window";
    // The window value -1 asks for messages that belong to no window, which thread messages are.
    EXPECT_EQ(Peek(0, 0, PM_REMOVE, reinterpret_cast<HWND>(-1)), kLogin);
    EXPECT_EQ(Peek(0, 0, PM_REMOVE), WM_USER + 110u);
    MSG msg;
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // Reading quit uses it up, so the queue is now empty.
    EXPECT_EQ(Peek(0, 0, PM_REMOVE), WM_NULL);
}

TEST(ThreadTest, AQueueHoldsABoundedNumberOfPostedMessages)
{
    DWORD self = GetCurrentThreadId();
    for (size_t i = 0; i < kMaxPostedMessages; ++i)
        ASSERT_TRUE(PostThreadMessageA(self, kLogin, i, 0));
    EXPECT_FALSE(PostThreadMessageA(self, kLogin, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    // Draining counts what was stored, which shows that the refused post left nothing behind, and
    // leaves the queue empty.
    size_t drained = 0;
    while (Peek(0, 0, PM_REMOVE) != WM_NULL)
        ++drained;
    EXPECT_EQ(drained, kMaxPostedMessages);
}

TEST(ThreadTest, AMessageWaitWakesForObjectsFirstThenForMessages)
{
    Event event;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event.handle, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    PostThreadMessageA(GetCurrentThreadId(), kLogin, 0, 0);
    // The mask names timers alone, so the waiting posted message does not wake it.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event.handle, FALSE, 0, QS_TIMER), WAIT_TIMEOUT);
    // The index after the last handle stands for messages: with one handle that is WAIT_OBJECT_0 +
    // 1.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event.handle, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    SetEvent(event.handle);
    // The message is still waiting, but a signalled object is reported first. The wait takes
    // nothing from the queue, so the peek below finds the message.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event.handle, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(Peek(0, 0, PM_REMOVE), kLogin);
}

// The first event stays unset, so a message is the one thing that can end the wait before its
// bound.
struct MessageWait {
    Event never;
    Event ready;
};

DWORD WaitForAMessage(LPVOID parameter)
{
    auto* wait = static_cast<MessageWait*>(parameter);
    MSG msg;
    // Makes the queue before the test is told to post to it.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(wait->ready.handle);
    return MsgWaitForMultipleObjects(1, &wait->never.handle, FALSE, kBound, QS_POSTMESSAGE);
}

TEST(ThreadTest, AMessagePostedFromAnotherThreadEndsAMessageWait)
{
    MessageWait wait;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitForAMessage, &wait, 0, &id);
    ASSERT_EQ(WaitForSingleObject(wait.ready.handle, kBound), WAIT_OBJECT_0);
    PostThreadMessageA(id, kLogin, 0, 0);
    ASSERT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0 + 1);
    CloseHandle(thread);
}

}  // namespace threads_test
