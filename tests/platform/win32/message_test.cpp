// Messages: sending within and across threads, the order in which a queue hands messages out,
// timers on the test and the real clock, translation of keys, and input routing.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/win32/headless.h"
#include "tests/platform/win32/window_test_support.h"
#include "tests/support/threadedsuite.h"

namespace message_test {

using wintest::Cleanup;

// The WM_TIMER messages that windows of the class below were dispatched.
std::atomic<int> g_ticks{0};

// A window procedure for windows of other threads: it answers WM_USER with the id of the thread
// it runs on and WM_USER + 1 by sending WM_USER + 2 to the window in wParam; WM_USER + 3 sets its
// timer 1 to the period in wParam; it counts its ticks.
LRESULT CALLBACK ThreadProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) ++g_ticks;
    if (message == WM_USER + 3) return static_cast<LRESULT>(SetTimer(hwnd, 1, static_cast<UINT>(wParam), nullptr));
    if (message == WM_USER) return GetCurrentThreadId();
    if (message == WM_USER + 1) return SendMessageA(reinterpret_cast<HWND>(wParam), WM_USER + 2, 0, 0) + 1;
    if (message == WM_USER + 2) return 41;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* ThreadClass() {
    static bool registered = [] {
        WNDCLASSA wc{0, ThreadProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "MessageTestThread"};
        return RegisterClassA(&wc) != 0;
    }();
    return registered ? "MessageTestThread" : nullptr;
}

HWND MakeThreadWindow() {
    return CreateWindowExA(0, ThreadClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A thread that owns one window and runs a message loop until WM_QUIT.
class LoopThread {
public:
    LoopThread() : ready_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = std::thread([this] {
            window_ = MakeThreadWindow();
            id_ = GetCurrentThreadId();
            SetEvent(ready_);
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
            DestroyWindow(window_);
        });
        EXPECT_EQ(WaitForSingleObject(ready_, wintest::kWaitMs), WAIT_OBJECT_0);
    }
    ~LoopThread() {
        PostThreadMessageA(id_, WM_QUIT, 0, 0);
        thread_.join();
        CloseHandle(ready_);
    }
    HWND window() const { return window_; }
    DWORD id() const { return id_; }

private:
    HANDLE ready_;
    std::thread thread_;
    HWND window_ = nullptr;
    DWORD id_ = 0;
};

// ---- Sending -----------------------------------------------------------------------------------

VORLIX_THREADED_SUITE(SendMessage);

TEST(SendMessage, WithinTheThreadIsADirectCall) {
    Cleanup keep;
    HWND own = keep(MakeThreadWindow());
    EXPECT_EQ(static_cast<DWORD>(SendMessageA(own, WM_USER, 0, 0)), GetCurrentThreadId());
    EXPECT_FALSE(InSendMessage());
    EXPECT_EQ(SendMessageA(nullptr, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SendMessage, FromAnotherThreadRunsOnTheOwningThread) {
    LoopThread other;
    EXPECT_EQ(static_cast<DWORD>(SendMessageA(other.window(), WM_USER, 0, 0)), other.id());
}

TEST(SendMessage, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    Cleanup keep;
    HWND own = keep(MakeThreadWindow());
    LoopThread other;
    // The other thread's handler sends back to this thread, which is waiting for it.
    EXPECT_EQ(SendMessageA(other.window(), WM_USER + 1, reinterpret_cast<WPARAM>(own), 0), 42);
}

TEST(SendMessage, ToAThreadThatEndsWithoutAnsweringGivesZero) {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    std::thread owner([&] {
        window = MakeThreadWindow();
        SetEvent(ready);
        // Wakes when the message is waiting, and ends without ever reading it.
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, wintest::kWaitMs, QS_SENDMESSAGE), WAIT_OBJECT_0);
    });
    ASSERT_EQ(WaitForSingleObject(ready, wintest::kWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    owner.join();
    EXPECT_FALSE(IsWindow(window));  // the thread's windows went with it
    CloseHandle(ready);
}

TEST(SendMessage, AMessageWaitWakesForASentMessage) {
    Cleanup keep;
    HWND own = keep(MakeThreadWindow());
    std::atomic<LRESULT> result{0};
    std::thread sender([&] { result = SendMessageA(own, WM_USER, 0, 0); });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, wintest::kWaitMs, QS_SENDMESSAGE), WAIT_OBJECT_0);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // handles the sent message
    sender.join();
    EXPECT_EQ(static_cast<DWORD>(result), GetCurrentThreadId());
}

// ---- Posting and the order of a queue ------------------------------------------------------------

VORLIX_THREADED_SUITE(Queue);

TEST(Queue, PostedThenInputThenQuitThenPaintThenTimers) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("q", WS_POPUP | WS_VISIBLE));
    wintest::Drain();
    MSG msg;
    headless::UseTestClock(true);
    SetTimer(top, 1, 10, nullptr);
    headless::AdvanceTestClock(10);
    InvalidateRect(top, nullptr, FALSE);
    PostQuitMessage(3);
    ASSERT_TRUE(headless::InjectKey('K', true));
    PostMessageA(top, WM_USER, 0, 0);
    std::vector<UINT> order;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && order.size() < 10) {
        order.push_back(msg.message);
        if (msg.message == WM_PAINT) ValidateRect(top, nullptr);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER}));
    headless::InjectKey('K', false);
    wintest::Drain();
    headless::UseTestClock(false);
}

TEST(Queue, FiltersTakeOnlyWhatTheyAskFor) {
    Cleanup keep;
    HWND a = keep(wintest::MakeTop("a", WS_POPUP));
    HWND b = keep(wintest::MakeTop("b", WS_POPUP));
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 3, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, b);
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x7777), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// ---- Timers ------------------------------------------------------------------------------------------

std::vector<UINT_PTR>& Fired() {
    static std::vector<UINT_PTR> fired;
    return fired;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) { Fired().push_back(id); }

// Dispatches every timer message waiting and returns their ids.
std::vector<UINT_PTR> TimerIds() {
    std::vector<UINT_PTR> ids;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        ids.push_back(msg.wParam);
        DispatchMessageA(&msg);
    }
    return ids;
}

VORLIX_THREADED_SUITE(Timers);

TEST(Timers, OnTheTestClockFireWhenDueAndFoldMissedPeriods) {
    Cleanup keep;
    headless::UseTestClock(true);
    HWND top = keep(wintest::MakeTop());
    EXPECT_EQ(SetTimer(top, 7, 1000, nullptr), 7u);
    EXPECT_TRUE(TimerIds().empty());
    headless::AdvanceTestClock(999);
    EXPECT_TRUE(TimerIds().empty());
    headless::AdvanceTestClock(1);
    EXPECT_EQ(TimerIds(), std::vector<UINT_PTR>{7});
    EXPECT_TRUE(TimerIds().empty());
    headless::AdvanceTestClock(5000);  // five periods pass, one message comes
    EXPECT_EQ(TimerIds(), std::vector<UINT_PTR>{7});

    SetTimer(top, 7, 200, nullptr);  // the same id is set again, due from now
    headless::AdvanceTestClock(200);
    EXPECT_EQ(TimerIds(), std::vector<UINT_PTR>{7});
    EXPECT_TRUE(KillTimer(top, 7));
    EXPECT_FALSE(KillTimer(top, 7));
    headless::AdvanceTestClock(1000);
    EXPECT_TRUE(TimerIds().empty());

    Fired().clear();
    UINT_PTR id = SetTimer(nullptr, 0, 50, OnTimer);
    ASSERT_NE(id, 0u);
    headless::AdvanceTestClock(50);
    EXPECT_EQ(TimerIds(), std::vector<UINT_PTR>{id});
    EXPECT_EQ(Fired(), std::vector<UINT_PTR>{id});  // the timer procedure took the message
    KillTimer(nullptr, id);
    headless::UseTestClock(false);
}

TEST(Timers, OnTheRealClockWakeAWaitingLoop) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop());
    SetTimer(top, 3, 20, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, wintest::kWaitMs, QS_TIMER), WAIT_OBJECT_0);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 3u);
    KillTimer(top, 3);
}

// The test clock ran a minute ahead while the thread last looked at its queue: back on the real
// clock, a timer that comes due is still news to a wait for timers.
TEST(Timers, BackOnTheRealClockAfterTheTestClockWakeAWaitingLoop) {
    headless::UseTestClock(true);
    headless::AdvanceTestClock(60000);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    headless::UseTestClock(false);
    const UINT_PTR id = SetTimer(nullptr, 0, 20, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 2000, QS_TIMER), WAIT_OBJECT_0);
    KillTimer(nullptr, id);
}

// Polls until the condition holds or the time has passed; returns whether it holds.
bool PollFor(const std::function<bool()>& condition, DWORD milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(1);
    }
    return true;
}

// Nothing but the timer wakes the thread: it keeps firing, never faster than its period.
TEST(Timers, OnTheRealClockKeepFiringWhileTheirThreadOnlyWaits) {
    constexpr int kTicks = 50;
    constexpr DWORD kPeriod = 10;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> waiter{0};
    std::chrono::steady_clock::duration spent{};
    std::thread thread([&] {
        const auto start = std::chrono::steady_clock::now();
        SetTimer(nullptr, 0, kPeriod, nullptr);
        waiter = GetCurrentThreadId();
        int ticks = 0;
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0))
            if (msg.message == WM_TIMER && ++ticks == kTicks) {
                spent = std::chrono::steady_clock::now() - start;
                SetEvent(done);
            }
    });
    const bool fired = WaitForSingleObject(done, 2 * wintest::kWaitMs) == WAIT_OBJECT_0;
    ASSERT_TRUE(PollFor([&] { return waiter != 0; }, wintest::kWaitMs));
    PostThreadMessageA(waiter, WM_QUIT, 0, 0);
    thread.join();
    CloseHandle(done);
    ASSERT_TRUE(fired) << kTicks << " ticks of " << kPeriod << " ms did not come";
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count(), kTicks * kPeriod - 10);
}

// A window's timer set again or killed by another thread while the window's thread waits: the
// thread sees the change at once.
TEST(Timers, AChangeFromAnotherThreadIsSeenAtOnce) {
    constexpr DWORD kLong = 60000;
    struct Case {
        const char* what;
        DWORD period;                       // the window's thread sets it
        std::function<BOOL(HWND)> change;   // another thread makes it
        bool ticksAfter;
    } cases[] = {
        {"set again to a short period", kLong, [](HWND w) { return SetTimer(w, 1, 10, nullptr) == 1; }, true},
        {"set again to a long period", 10, [](HWND w) { return SetTimer(w, 1, kLong, nullptr) == 1; }, false},
        {"killed", 10, [](HWND w) { return KillTimer(w, 1); }, false},
    };
    for (const Case& c : cases) {
        LoopThread other;
        g_ticks = 0;
        ASSERT_EQ(SendMessageA(other.window(), WM_USER + 3, c.period, 0), 1) << c.what;
        if (c.period != kLong) {
            ASSERT_TRUE(PollFor([] { return g_ticks >= 2; }, wintest::kWaitMs)) << c.what << ": the timer never fired twice";
        }
        ASSERT_TRUE(c.change(other.window())) << c.what;
        if (c.ticksAfter) {
            EXPECT_TRUE(PollFor([] { return g_ticks >= 3; }, wintest::kWaitMs)) << c.what;
            continue;
        }
        // A tick taken before the change may still be handled: the thread's next message comes after it.
        SendMessageA(other.window(), WM_USER, 0, 0);
        const int before = g_ticks;
        EXPECT_FALSE(PollFor([&] { return g_ticks > before; }, 200)) << c.what;
    }
}

// A procedure that sets a timer on its window when the window gets WM_NCDESTROY, the last message
// it sees while its handle is still valid.
LRESULT CALLBACK LateTimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) SetTimer(hwnd, 9, 10, nullptr);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The window's timers go once its handle is invalid, even one set while it was being destroyed:
// no WM_TIMER comes for a handle that no call can kill it by.
TEST(Timers, ATimerSetWhileItsWindowIsDestroyedGoesWithTheWindow) {
    static const bool registered = [] {
        WNDCLASSA wc{0, LateTimerProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "MessageTestLateTimer"};
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    headless::UseTestClock(true);
    HWND late = CreateWindowExA(0, "MessageTestLateTimer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(late, nullptr);
    ASSERT_TRUE(DestroyWindow(late));
    headless::AdvanceTestClock(1000);
    EXPECT_TRUE(TimerIds().empty());
    headless::UseTestClock(false);
}

TEST(Timers, ATimerOfAWindowThatIsGoneCannotBeSetOrKilled) {
    HWND gone = MakeThreadWindow();
    ASSERT_TRUE(DestroyWindow(gone));
    EXPECT_EQ(SetTimer(gone, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(KillTimer(gone, 1));
}

// ---- Keys and mouse --------------------------------------------------------------------------------------

TEST(Keys, TranslationMakesCharactersFromKeysAndTheirState) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("k", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_EQ(GetFocus(), top);
    struct Case {
        std::vector<UINT> held;
        UINT key;
        uint32_t expected;  // 0: no character
    } cases[] = {
        {{}, 'A', 'a'},        {{VK_SHIFT}, 'A', 'A'},      {{VK_SHIFT}, '1', '!'}, {{}, 0xBA, ';'},
        {{VK_CONTROL}, 'A', 1}, {{}, VK_RETURN, '\r'},       {{}, VK_F5, 0},         {{}, VK_BACK, '\b'},
    };
    MSG msg;
    for (const Case& c : cases) {
        for (UINT k : c.held) headless::InjectKey(k, true);
        headless::InjectKey(c.key, true);
        uint32_t got = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN && msg.wParam == c.key) TranslateMessage(&msg);
            if (msg.message == WM_CHAR) got = static_cast<uint32_t>(msg.wParam);
            DispatchMessageA(&msg);
        }
        headless::InjectKey(c.key, false);
        for (UINT k : c.held) headless::InjectKey(k, false);
        wintest::Drain();
        EXPECT_EQ(got, c.expected) << "key " << c.key;
    }
    headless::InjectChar(0x20AC);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_PACKET));
    TranslateMessage(&msg);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0x20ACu);
    wintest::Drain();
}

TEST(Keys, KeyStateFollowsTheMessagesReadAndAltMakesSystemKeys) {
    Cleanup keep;
    keep(wintest::MakeTop("k", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    wintest::Drain();
    headless::InjectKey(VK_SHIFT, true);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);  // at once
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);       // not before the thread reads the key
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    headless::InjectKey(VK_SHIFT, false);
    headless::InjectKey(VK_MENU, true);
    headless::InjectKey('F', true);
    std::vector<UINT> kinds;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) kinds.push_back(msg.message);
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYDOWN}));
    EXPECT_TRUE(msg.lParam & (1 << 29));  // the Alt bit
    headless::InjectKey('F', false);
    headless::InjectKey(VK_MENU, false);
    wintest::Drain();
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST(Mouse, ClicksGoToTheWindowUnderThePointOrTheCapture) {
    Cleanup keep;
    HWND top = keep(wintest::MakeTop("m", WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, 0, 0, 200, 200));
    HWND child = wintest::MakeChild(top, 1, 10, 10, 50, 50);
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    wintest::Drain();
    MSG msg;
    auto next = [&] { EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_MOUSEFIRST + 1, WM_MOUSELAST, PM_REMOVE)); };
    headless::InjectMouse(WM_LBUTTONDOWN, POINT{origin.x + 5, origin.y + 6});
    next();
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_EQ(msg.lParam, MAKELPARAM(5, 6));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(MK_LBUTTON));

    SetCapture(child);
    headless::InjectMouse(WM_LBUTTONUP, POINT{150, 150});
    next();
    EXPECT_EQ(msg.hwnd, child);  // outside it, yet it holds the capture
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 150 - origin.x);
    ReleaseCapture();

    headless::InjectMouse(WM_LBUTTONDOWN, POINT{50, 10});  // the caption
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_NCLBUTTONDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(HTCAPTION));
    headless::InjectMouse(WM_LBUTTONUP, POINT{50, 10});

    static bool registered = [] {
        WNDCLASSA wc{0, wintest::LoggingProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "MessageTestNoDoubleClicks"};
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    CreateWindowExA(0, "MessageTestNoDoubleClicks", "", WS_CHILD | WS_VISIBLE, 100, 100, 40, 40, top, nullptr, nullptr, nullptr);
    POINT p{110, 110};
    ClientToScreen(top, &p);
    wintest::Drain();
    headless::InjectMouse(WM_LBUTTONDBLCLK, p);
    next();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
    headless::InjectMouse(WM_LBUTTONUP, p);

    EnableWindow(top, FALSE);
    wintest::Drain();
    EXPECT_FALSE(headless::InjectMouse(WM_LBUTTONDOWN, POINT{origin.x + 5, origin.y + 5}));  // disabled: nobody gets it
}

}  // namespace message_test
