/*
 * Checks the Win32 calls for events, semaphores, threads, critical sections, handles and sleeping
 * against the results the tests state. Most waits pass a timeout of 0, so they poll: the return
 * value shows at once whether an object was signalled, and a successful poll also takes the signal
 * of an automatic event or one count of a semaphore. Later steps in a test therefore depend on
 * what earlier waits consumed. Last-error checks follow directly after the call they judge, before
 * another call can replace the value.
 */
#include "platform/win32/winkernel.h"
#include "platform/win32/winthread.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kernel_test {

// Bound for waits that must end; a hang fails the test instead of blocking it.
constexpr DWORD kBound = 10000;

// Four unnamed events that start unsignalled and are closed with the struct. It owns the handles,
// so a copy would close them twice. With manualReset TRUE a signal outlasts the waits that see it;
// with FALSE one wait uses it up.
struct Events {
    HANDLE handles[4];
    explicit Events(BOOL manualReset)
    {
        for (HANDLE& handle : handles)
            handle = CreateEventA(nullptr, manualReset, FALSE, nullptr);
    }
    ~Events()
    {
        for (HANDLE handle : handles)
            CloseHandle(handle);
    }
};

VORLIX_THREADED_SUITE(KernelTest);

TEST(KernelTest, AWaitOnSeveralEventsReturnsTheLowestSignalledIndex)
{
    Events events(TRUE);
    struct Case {
        // Indices are signalled in the order listed. {2, 0} sets event 2 first and still expects
        // 0, so position in the array decides, not the order of signalling.
        std::vector<int> set;
        DWORD expected;
    } cases[] = {{{3}, 3}, {{1, 3}, 1}, {{2, 0}, 0}, {{0, 1, 2, 3}, 0}};
    for (const auto& c : cases) {
        // These events are manual-reset, so signals from the previous case would otherwise carry
        // over into this one.
        for (HANDLE handle : events.handles)
            ResetEvent(handle);
        for (int index : c.set)
            SetEvent(events.handles[index]);
        EXPECT_EQ(WaitForMultipleObjects(4, events.handles, FALSE, 0), WAIT_OBJECT_0 + c.expected);
    }
}

TEST(KernelTest, AWaitTimesOutAfterItsTime)
{
    Events events(FALSE);
    for (DWORD timeout : {0u, 5u, 30u}) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForMultipleObjects(4, events.handles, FALSE, timeout), WAIT_TIMEOUT);
        // Only the lower bound is checked; how late a wait returns depends on the scheduler.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(timeout));
    }
}

TEST(KernelTest, AutomaticEventsAndSemaphoresGiveOneWaitPerSignal)
{
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    // Both start with exactly one signal to give: the event is created set, the semaphore with
    // count 1. The first poll takes it and the second finds nothing.
    for (HANDLE once : {automatic, semaphore}) {
        EXPECT_EQ(WaitForSingleObject(once, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(once, 0), WAIT_TIMEOUT);
    }
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);

    // Starts at -1 so that the 0 checked below must have been written by the call. The loop above
    // took the count from 1 to 0; this release makes it 1 again, and the next would exceed the
    // maximum of 1 and is refused.
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(CreateSemaphoreA(nullptr, 2, 1, nullptr), nullptr);
    for (HANDLE handle : {automatic, manual, semaphore})
        CloseHandle(handle);
}

TEST(KernelTest, WaitAllTakesEverySignalAtOnce)
{
    // Only one of the two objects is ready, so the wait for all has to time out without using up
    // the event's signal.
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    HANDLE both[] = {automatic, semaphore};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0) << "a failed wait-all takes nothing";
    // The check above consumed the event's signal, so it must be set again before both objects are
    // ready.
    SetEvent(automatic);
    ReleaseSemaphore(semaphore, 1, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // A wait for any one of them finds nothing, which shows that the wait for all took both
    // signals.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    HANDLE twice[] = {automatic, automatic};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    CloseHandle(automatic);
    CloseHandle(semaphore);
}

TEST(KernelTest, NullClosedAndWrongHandlesFailTheWait)
{
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(closed);
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), closed}) {
        // The good event comes first and is signalled, yet index 0 is not the answer: one bad
        // handle fails the whole wait.
        HANDLE pair[] = {event, bad};
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        // A long timeout tells failure from waiting: a bad handle must be rejected, not waited on
        // until WAIT_TIMEOUT.
        EXPECT_EQ(WaitForSingleObject(bad, kBound), WAIT_FAILED);
    }
    // Last use of the closed handle, made before the semaphore is created, since a new object may
    // be given the same handle value.
    EXPECT_FALSE(SetEvent(closed));
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    EXPECT_FALSE(SetEvent(semaphore));
    EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
    CloseHandle(semaphore);
    CloseHandle(event);
}

TEST(KernelTest, NamedObjectsAreSharedUntilTheLastHandleCloses)
{
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, "LoginComplete");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateEventA(nullptr, TRUE, FALSE, "LoginComplete");
    // The second create still returns a usable handle; only the last error tells that the object
    // was already there.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, "LoginComplete");
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(first, second);

    // Set through one handle and seen through another. The event is manual-reset, so the signal is
    // still there for the check on the second handle.
    SetEvent(opened);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    CloseHandle(first);
    CloseHandle(opened);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0) << "one handle keeps the object";
    CloseHandle(second);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "LoginComplete"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(KernelTest, ANameIsFreeAgainOnceItsObjectIsGone)
{
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, "StatusGUIEvent");
    CloseHandle(event);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "StatusGUIEvent"), nullptr);
    // The old event was created signalled and this one is not, so a timeout below proves the state
    // did not survive.
    HANDLE again = CreateEventA(nullptr, TRUE, FALSE, "StatusGUIEvent");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT) << "a new object, not the old signalled one";
    CloseHandle(again);
}

TEST(KernelTest, ANameBelongsToOneKindOfObject)
{
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, "LoginCloseSemaphore");
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "LoginCloseSemaphore"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "LoginCloseSemaphore"), nullptr);
    HANDLE opened = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "LoginCloseSemaphore");
    ASSERT_NE(opened, nullptr);
    // Taking the only count through the opened handle leaves none for the original, so both refer
    // to one semaphore.
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(opened);
    CloseHandle(semaphore);
}

// Thread body for the next test. The parameter points to that test's local array, so the test has
// to wait for the thread before it closes the handles or returns. handles[0] is the gate and
// handles[2] the answer.
DWORD SetAfterWaiting(LPVOID parameter)
{
    auto* handles = static_cast<HANDLE*>(parameter);
    // Wait until the main thread is ready, then signal the later event of its wait set.
    if (WaitForSingleObject(handles[0], kBound) != WAIT_OBJECT_0)
        return 1;
    SetEvent(handles[2]);
    return 0;
}

TEST(KernelTest, AnotherThreadsSignalEndsAWait)
{
    HANDLE handles[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                         CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, SetAfterWaiting, handles, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    SetEvent(handles[0]);
    // The wait set starts at handles[1], which is never signalled, so handles[2] is reported as
    // index 1.
    EXPECT_EQ(WaitForMultipleObjects(2, handles + 1, FALSE, kBound), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForSingleObject(thread, kBound), WAIT_OBJECT_0);
    for (HANDLE handle : {handles[0], handles[1], handles[2], thread})
        CloseHandle(handle);
}

TEST(KernelTest, CriticalSectionsCanBeEnteredAgainByTheirOwner)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // The owner's second entry succeeds and nests, so two leaves are needed before the section is
    // free to delete.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
}

// Handles as the system reads them: the low two bits are the caller's, and the pseudo-handles of
// the current thread and process are objects that stay unsignalled while the caller runs.
TEST(KernelTest, HandlesAreReadAsTheSystemReadsThem)
{
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    auto tagged = [&](uintptr_t bits) { return reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(event) | bits); };
    EXPECT_EQ(WaitForSingleObject(tagged(3), 0), WAIT_OBJECT_0);
    // Also restores the signal that the wait above consumed.
    EXPECT_TRUE(SetEvent(tagged(1)));
    HANDLE same[] = {event, tagged(2)};
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(2, same, TRUE, 0), WAIT_FAILED) << "one object twice in a wait for all";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    struct Case {
        const char* what;
        HANDLE handle;
    } pseudo[] = {{"thread", GetCurrentThread()}, {"process", GetCurrentProcess()}};
    for (const Case& c : pseudo) {
        EXPECT_EQ(WaitForSingleObject(c.handle, 5), WAIT_TIMEOUT) << c.what;
        // The event is automatic and the wait below takes its signal, so each round has to set it
        // again.
        SetEvent(event);
        HANDLE pair[] = {c.handle, event};
        EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_OBJECT_0 + 1) << c.what;
    }
    EXPECT_TRUE(CloseHandle(tagged(3)));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

TEST(KernelTest, SleepWaitsAtLeastItsTimeOnTheTickCount)
{
    ULONGLONG before = GetTickCount64();
    Sleep(3);
    EXPECT_GE(GetTickCount64() - before, 3u);
}

}  // namespace kernel_test
