// Message queues as the system keeps them: a thread's queue is made by its first call into the
// window system, and a message wait wakes only for input that arrived since the thread last looked
// at its queue.
#include "platform/win32/headless.h"
#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"
#include "platform/win32/winthread.h"
#include "tests/platform/win32/window_test_support.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace msgqueue_test {

// Limit in milliseconds for waits that should succeed, so that a broken hand-over fails the test
// instead of hanging it.
constexpr DWORD kBound = 10000;
// Lies outside the range WM_USER + 50 to WM_USER + 60, which LookElsewhere relies on to filter it
// out.
constexpr UINT kPing = WM_USER + 7;

// A manual-reset event that starts unset: once set it stays set, so a thread that comes to the
// wait late still gets through.
struct Event {
    HANDLE handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
};

// A thread that waits (a kernel call) until it is let go, makes one call, says so, and waits
// again until it may end.
struct Probe {
    std::function<void()> call;
    Event go;
    Event called;
    Event finish;
};

// The test and this thread take turns through the three events: go releases the call, called tells
// the test that it has returned, and finish lets the thread end.
DWORD RunProbe(LPVOID parameter)
{
    auto* probe = static_cast<Probe*>(parameter);
    WaitForSingleObject(probe->go.handle, kBound);
    probe->call();
    SetEvent(probe->called.handle);
    // The thread must still be alive when the test posts for the second time, or the post would
    // fail for want of a thread and not for want of a queue.
    WaitForSingleObject(probe->finish.handle, kBound);
    return 0;
}

VORLIX_THREADED_SUITE(MessageQueue);

TEST(MessageQueue, IsMadeByTheThreadsFirstCallIntoTheWindowSystem)
{
    // The flag tells whether the call should leave the thread with a queue. The last two cases are
    // kernel calls and must not make one.
    struct Case {
        const char* call;
        std::function<void()> make;
        bool queue;
    } cases[] = {
        {"PeekMessage", [] { MSG msg; PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); }, true},
        {"GetKeyState", [] { GetKeyState(VK_SHIFT); }, true},
        {"a post to itself", [] { PostThreadMessageA(GetCurrentThreadId(), kPing, 0, 0); }, true},
        {"a window", [] { DestroyWindow(wintest::MakeTop()); }, true},
        {"a wait", [] { Event never; WaitForSingleObject(never.handle, 0); }, false},
        {"its id and a sleep", [] { GetCurrentThreadId(); Sleep(0); }, false},
    };
    for (const Case& c : cases) {
        Probe probe;
        probe.call = c.make;
        DWORD id = 0;
        HANDLE thread = CreateThread(nullptr, 0, RunProbe, &probe, 0, &id);
        ASSERT_NE(thread, nullptr);
        // Clears the old code, so the error checked below can only come from this post.
        SetLastError(0);
        EXPECT_FALSE(PostThreadMessageA(id, kPing, 1, 0)) << "before " << c.call;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID) << c.call;
        SetEvent(probe.go.handle);
        ASSERT_EQ(WaitForSingleObject(probe.called.handle, kBound), WAIT_OBJECT_0);
        EXPECT_EQ(PostThreadMessageA(id, kPing, 2, 0), c.queue ? TRUE : FALSE) << "after " << c.call;
        SetEvent(probe.finish.handle);
        // The probe is a local of this loop and the thread uses it until it ends, so the thread
        // has to be waited for before the round is over.
        EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
}

// What a step does to the calling thread's queue, and what a message wait then answers.
enum class Step { Post, Look, LookElsewhere, TakeFirst, TakePosted, TakeTimer, Tick, Invalidate };

struct Row {
    Step step;
    DWORD wakeMask;
    DWORD answer;  // of a wait of 0 ms on no objects
};

// The names are indexed by the enum's value and must keep the order of Step.
std::string Name(Step step)
{
    const char* names[] = {"post", "look", "look elsewhere", "take the first", "take the posted", "take the timer", "tick",
                           "invalidate"};
    return names[static_cast<int>(step)];
}

TEST(MessageQueue, AMessageWaitWakesOnlyForInputThatNoLookHasSeen)
{
    wintest::Cleanup keep;
    HWND window = keep(wintest::MakeTop("wait", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // Making and showing the window leaves input of its own, which would otherwise answer the
    // first waits.
    wintest::Drain();
    // On the test clock the timer comes due only when a Tick step moves time on, not while the
    // rows run.
    headless::UseTestClock(true);
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    const DWORD kNew = WAIT_OBJECT_0, kNone = WAIT_TIMEOUT;
    // The rows are one sequence on one queue, so each starts from what the rows before it left.
    // Three posts are made in all; TakeFirst removes one and leaves two, and TakePosted removes
    // those before the timer rows begin. Inserting or moving a row can change the later answers.
    const Row rows[] = {
        {Step::Post, QS_POSTMESSAGE, kNew},
        {Step::Post, QS_TIMER | QS_PAINT, kNone},        // other kinds of input
        {Step::Look, QS_POSTMESSAGE, kNone},             // seen, though still waiting
        {Step::Post, QS_POSTMESSAGE, kNew},
        {Step::LookElsewhere, QS_POSTMESSAGE, kNone},    // any look sees posted messages ...
        {Step::LookElsewhere, QS_ALLPOSTMESSAGE, kNew},  // ... a filtered one not for this bit
        {Step::Look, QS_ALLPOSTMESSAGE, kNone},
        {Step::TakeFirst, QS_POSTMESSAGE, kNone},        // two are still there, seen
        {Step::TakePosted, QS_ALLINPUT, kNone},
        {Step::Tick, QS_TIMER, kNew},
        {Step::Look, QS_TIMER, kNone},
        {Step::TakeTimer, QS_TIMER, kNone},
        {Step::Tick, QS_TIMER, kNew},                    // due again once taken
        {Step::Invalidate, QS_PAINT, kNew},
        {Step::Look, QS_PAINT | QS_TIMER, kNone},
        {Step::Invalidate, QS_ALLINPUT, kNew},
    };
    for (const Row& row : rows) {
        MSG msg;
        switch (row.step) {
            case Step::Post: PostThreadMessageA(GetCurrentThreadId(), kPing, 0, 0); break;
            case Step::Look: PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); break;
            // The filter leaves out kPing, so this looks at the queue without finding the posted
            // messages.
            case Step::LookElsewhere: PeekMessageA(&msg, nullptr, WM_USER + 50, WM_USER + 60, PM_NOREMOVE); break;
            case Step::TakeFirst: PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); break;
            case Step::TakePosted:
                while (PeekMessageA(&msg, nullptr, kPing, kPing, PM_REMOVE)) {
                }
                break;
            case Step::TakeTimer: PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE); break;
            // 20 ms is past the timer's 10 ms interval, so one step makes it due.
            case Step::Tick: headless::AdvanceTestClock(20); break;
            case Step::Invalidate: InvalidateRect(window, nullptr, TRUE); break;
        }
        // With no objects and no time to wait, only the queue can decide: new input answers
        // WAIT_OBJECT_0 plus the count of 0 handles, anything else times out at once.
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, row.wakeMask), row.answer)
            << "after " << Name(row.step) << ", mask " << std::hex << row.wakeMask;
    }
    // The clock is shared with other tests, so real time is restored once the timer is gone.
    KillTimer(nullptr, timer);
    headless::UseTestClock(false);
}

TEST(MessageQueue, AWaitForAllWantsEveryObjectAndNewInput)
{
    Event manual;
    // Automatic reset and set from the start, so a successful wait uses up the signal and shows
    // whether a wait took it.
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    SetEvent(manual.handle);
    HANDLE both[] = {manual.handle, automatic};
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, TRUE, 0, QS_POSTMESSAGE), WAIT_TIMEOUT) << "no input yet";
    // This wait also takes the signal, which leaves the event unset for the next check, where
    // input is there but one object is missing.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0) << "nothing was taken";
    PostThreadMessageA(GetCurrentThreadId(), kPing, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, TRUE, 0, QS_POSTMESSAGE), WAIT_TIMEOUT) << "the automatic event is unset";
    SetEvent(automatic);
    // The message posted above still counts as new, because no look at the queue came between and
    // the wait that timed out did not use it up.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, TRUE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT) << "its signal was taken";
    MSG msg;
    // Empties the queue so that the posted message does not reach a later test on this thread.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CloseHandle(automatic);
}

TEST(MessageQueue, AMessageWaitTakesOneHandleFewerThanAWait)
{
    std::vector<HANDLE> events;
    // The bound is inclusive: it makes one event more than the limit, 65 for a limit of 64, so
    // even the largest case passes real handles and is refused for its count alone.
    for (DWORD i = 0; i <= MAXIMUM_WAIT_OBJECTS; ++i)
        events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // The queue takes one of the 64 places in a message wait, so 63 handles are accepted there and
    // 64 are not, while a plain wait accepts 64 and refuses 65. No event is ever set, so an
    // accepted count shows as a timeout.
    struct Case {
        DWORD count;
        bool messages;
        DWORD answer;
    } cases[] = {
        {MAXIMUM_WAIT_OBJECTS - 1, true, WAIT_TIMEOUT},
        {MAXIMUM_WAIT_OBJECTS, true, WAIT_FAILED},
        {MAXIMUM_WAIT_OBJECTS, false, WAIT_TIMEOUT},
        {MAXIMUM_WAIT_OBJECTS + 1, false, WAIT_FAILED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        DWORD answer = c.messages ? MsgWaitForMultipleObjects(c.count, events.data(), FALSE, 0, QS_ALLINPUT)
                                  : WaitForMultipleObjects(c.count, events.data(), FALSE, 0);
        EXPECT_EQ(answer, c.answer) << c.count << (c.messages ? " with messages" : "");
        if (c.answer == WAIT_FAILED) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
    for (HANDLE event : events)
        CloseHandle(event);
}

}  // namespace msgqueue_test
