// Message pumps on the test clock: on each tick of its station timer a pump dispatches exactly the
// messages of its filters, earlier filters first, one per pass up to its pass limit; timers are
// handed out in start order and stop with their pump or with the station's window; a pump that a
// dispatched message deletes ends its call at once.
#include "foundation/nmessagepump.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/nwindowutils.h"
#include "foundation/vorlixglobals.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxexcept.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/testnames.h"
#include "tests/support/threadedsuite.h"

namespace nmessagepump_test {

// Drives pumps without waiting for real time: the fixture switches to the test clock, a test posts
// messages to a target window, and Tick advances the clock and dispatches the timer messages that
// fell due. What a pump then takes from the queue reaches TargetProc, which records it in
// g_dispatched and runs g_onDispatch, the hook through which a test deletes or re-enters a pump in
// the middle of a dispatch. Dispatched and Left empty what they report, so a check covers what
// happened since the one before. The recorder, the hook and the station's frequency outlive a
// test, so the fixture resets them.
constexpr UINT kA = WM_APP + 1;
constexpr UINT kB = WM_APP + 2;
constexpr UINT kC = WM_APP + 3;
constexpr UINT kD = WM_APP + 4;
// The period expected of a station whose frequency was left alone, and the one TearDown sets
// again.
constexpr DWORD kPeriod = 250;

// The messages the target window was dispatched, in order, as "A", "B" ...
std::vector<std::string> g_dispatched;
// Runs for each dispatched message, after it was recorded.
std::function<void(UINT)> g_onDispatch;

std::string Name(UINT message)
{
    // The four identifiers are consecutive, so the distance from kA gives the letter: kC is kA + 2
    // and becomes "C". Other messages are named by their number.
    return message >= kA && message <= kD ? std::string(1, static_cast<char>('A' + (message - kA)))
                                          : std::to_string(message);
}

LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages below WM_APP, such as those of the window's creation, need the default handling:
    // answering WM_NCCREATE with 0 would make CreateWindowExA fail.
    if (message >= WM_APP) {
        // Recording comes before the hook, so a message whose hook pumps again stands ahead of
        // those the inner call dispatches.
        g_dispatched.push_back(Name(message));
        if (g_onDispatch) {
            g_onDispatch(message);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class NMessagePumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        headless::UseTestClock(true);
        // A class name can be registered only once in a process, so the static keeps the first
        // result for the later tests.
        static const ATOM registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = TargetProc;
            wc.lpszClassName = "PumpTarget";
            return RegisterClassA(&wc);
        }();
        ASSERT_NE(registered, 0);
        m_target = CreateWindowExA(0, "PumpTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_target, nullptr);
        g_dispatched.clear();
        g_onDispatch = nullptr;
    }
    void TearDown() override
    {
        // The hook may hold references to locals of a test body that has already returned, so it
        // is cleared before the window is destroyed.
        g_onDispatch = nullptr;
        DestroyWindow(m_target);
        g_MessageStation.SetFrequency(kPeriod);
    }

    void Post(const std::vector<UINT>& messages)
    {
        for (UINT message : messages) {
            // A failed assertion leaves only this helper; the test that called it goes on.
            ASSERT_TRUE(PostMessageA(m_target, message, 0, 0));
        }
    }
    // Time passes while the thread handles nothing but its timer messages, as during long work.
    void Tick(DWORD milliseconds = kPeriod)
    {
        headless::AdvanceTestClock(milliseconds);
        MSG msg;
        // Both ends of the range are WM_TIMER, so posted messages stay queued unless a pump takes
        // them. A full message loop would dispatch them itself and hide what the pump does.
        while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
    }
    // The messages still queued for the target, taken out of the queue.
    std::vector<std::string> Left()
    {
        std::vector<std::string> left;
        MSG msg;
        // The range ends at 0xBFFF, the last message of the WM_APP range; registered messages
        // start above it.
        while (PeekMessageA(&msg, m_target, WM_APP, 0xBFFF, PM_REMOVE)) {
            left.push_back(Name(msg.message));
        }
        return left;
    }
    std::vector<std::string> Dispatched() { return std::exchange(g_dispatched, {}); }

    automation::Session m_session;
    HWND m_target = nullptr;
};

struct FilterCase
{
    const char* name;
    std::vector<UINT> filters;  // given to the constructor's array, in order
    // -1 asks for the default of 64 passes; 0 and other negative values allow none.
    int maxPasses;
    std::vector<UINT> posted;
    std::vector<std::string> dispatched;  // by one tick
    std::vector<std::string> left;
};

// Six more than the 64 passes of the default limit, so one tick must leave six behind.
const std::vector<UINT> k70A(70, kA);

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const FilterCase& c, std::ostream* out)
{
    *out << c.name;
}

// The order of the filters decides, not the order of posting: with {kA, kB}, a limit of 2 and kB
// posted first, both passes go to the two kA and kB stays. With {kB, kA, kB} and a limit of 1, kB
// keeps its first place and is taken before kA.
const FilterCase kFilters[] = {
    {"earlier filters first, all within the default limit", {kA, kB}, -1, {kB, kA, kA}, {"A", "A", "B"}, {}},
    {"a pass limit of 2 leaves the rest", {kA, kB}, 2, {kB, kA, kA}, {"A", "A"}, {"B"}},
    {"a pass limit of 0 dispatches nothing", {kA}, 0, {kA}, {}, {"A"}},
    {"a negative limit other than -1 dispatches nothing", {kA}, -2, {kA}, {}, {"A"}},
    {"-1 stands for 64 passes", {kA}, -1, k70A, std::vector<std::string>(64, "A"), std::vector<std::string>(6, "A")},
    {"other messages stay queued", {kA}, -1, {kC, kA, kD}, {"A"}, {"C", "D"}},
    {"an identifier 0 is no filter: it is not registered", {0, kA}, -1, {kC, kA}, {"A"}, {"C"}},
    {"a repeated identifier counts once", {kB, kA, kB}, 1, {kA, kB}, {"B"}, {"A"}},
};

class NMessagePumpFilterTest : public NMessagePumpTest, public ::testing::WithParamInterface<FilterCase>
{
};

VORLIX_THREADED_SUITE(NMessagePumpFilterTest);

TEST_P(NMessagePumpFilterTest, DispatchesExactlyItsMessagesOnATick)
{
    const FilterCase& c = GetParam();
    CUIntArray filters;
    for (UINT message : c.filters) {
        filters.Add(message);
    }
    // TRUE starts the pump in its constructor, so its period runs from here, before anything is
    // posted.
    NMessagePump pump(filters, c.maxPasses, TRUE);
    ASSERT_NE(pump.GetID(), 0u);
    Post(c.posted);
    // 249 ms must bring nothing and the 250th the tick, which fixes the period exactly.
    Tick(kPeriod - 1);
    EXPECT_TRUE(Dispatched().empty()) << "nothing before the period has passed";
    Tick(1);
    EXPECT_EQ(Dispatched(), c.dispatched);
    EXPECT_EQ(Left(), c.left);
}

INSTANTIATE_TEST_SUITE_P(Filters, NMessagePumpFilterTest, ::testing::ValuesIn(kFilters), NameOfCase());

VORLIX_THREADED_SUITE(NMessagePumpTest);

TEST_F(NMessagePumpTest, RegistersIdentifiersInOrderAndOnce)
{
    NMessagePump pump(kA, -1, FALSE);
    pump.AddMessage(kB);
    // kA is known already, so this adds nothing and kB stays at index 1.
    pump.AddMessage(kA);
    pump.AddMessage(0);
    EXPECT_EQ(pump.GetMessageIndex(kA), 0);
    EXPECT_EQ(pump.GetMessageIndex(kB), 1);
    EXPECT_EQ(pump.GetMessageIndex(0), -1);
    // Removing kA closes the gap: kB moves from index 1 to 0 and is now the first filter.
    pump.RemoveMessage(kA);
    EXPECT_FALSE(pump.IsMessage(kA));
    EXPECT_EQ(pump.GetMessageIndex(kB), 0);

    NMessagePump empty(0, -1, FALSE);
    // Only the next allocation fails, so the second attempt to add kC succeeds.
    afx::FailNextAllocations(1);
    empty.AddMessage(kC);
    EXPECT_FALSE(empty.IsMessage(kC)) << "memory ran out: the identifier is simply not added";
    empty.AddMessage(kC);
    EXPECT_TRUE(empty.IsMessage(kC));

    NVisualPump visual(-1, FALSE);
    // The order matters here too: the array lists the messages in the order in which the visual
    // pump must hold them.
    const UINT painting[] = {WM_PAINT,     WM_ERASEBKGND,  WM_NCPAINT,   WM_SETCURSOR, WM_NCHITTEST,
                             WM_NCMOUSEMOVE, WM_MOUSEMOVE, WM_NCCALCSIZE, WM_SIZE,      WM_MOVE};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(visual.GetMessageIndex(painting[i]), i);
    }
    EXPECT_EQ(visual.GetID(), 0u);
}

TEST_F(NMessagePumpTest, TimersAreHandedOutInStartOrder)
{
    // The start asked for by TRUE comes to nothing, as the identifier 0 was not registered and the
    // pump has no filter.
    NMessagePump none(0, -1, TRUE);
    EXPECT_EQ(none.GetID(), 0u) << "without an identifier a pump does not start";
    EXPECT_FALSE(none.Start());

    NMessagePump first(kA);
    NMessagePump second(kB);
    const UINT n = first.GetID();
    ASSERT_NE(n, 0u);
    EXPECT_EQ(second.GetID(), n + 1);
    EXPECT_FALSE(second.Start()) << "started already";
    EXPECT_EQ(second.GetID(), n + 1);

    // Stopping the first pump must leave the timer of the second untouched.
    first.Stop();
    EXPECT_EQ(first.GetID(), 0u);
    Post({kA, kB});
    Tick();
    EXPECT_EQ(Dispatched(), std::vector<std::string>{"B"}) << "the second pump still runs";
    EXPECT_EQ(Left(), std::vector<std::string>{"A"});

    EXPECT_TRUE(first.Start());
    EXPECT_EQ(first.GetID(), n + 2) << "identifiers are never reused";
    Post({kA});
    Tick();
    EXPECT_EQ(Dispatched(), std::vector<std::string>{"A"});
}

TEST_F(NMessagePumpTest, TheFrequencyHoldsForPumpsStartedLater)
{
    // This pump starts at the default 250 ms and keeps it when the frequency changes. At 100 ms
    // only fast is due; after 150 more slow reaches its 250, while fast has been due again at 200
    // but finds no kB left.
    NMessagePump slow(kA);
    g_MessageStation.SetFrequency(100);
    NMessagePump fast(kB);
    Post({kA, kB});
    Tick(100);
    EXPECT_EQ(Dispatched(), std::vector<std::string>{"B"});
    Tick(150);
    EXPECT_EQ(Dispatched(), std::vector<std::string>{"A"});
}

TEST_F(NMessagePumpTest, DestroyingTheStationWindowStopsEveryTimer)
{
    NMessagePump first(kA);
    NMessagePump second(kB);
    const UINT kept = second.GetID();
    ASSERT_TRUE(IsWindow(g_MessageStation.GetSafeHwnd()));
    EXPECT_FALSE(IsWindowVisible(g_MessageStation.GetSafeHwnd()));
    // The window goes away behind the pumps' backs: their timers end with it, yet the pumps
    // themselves are not told.
    DestroyWindow(g_MessageStation.GetSafeHwnd());
    EXPECT_EQ(g_MessageStation.GetSafeHwnd(), nullptr);

    Post({kA, kB});
    Tick();
    EXPECT_TRUE(Dispatched().empty());
    EXPECT_EQ(second.GetID(), kept) << "the pumps keep their identifiers";
    // The pump still holds an identifier although its timer is gone, so Stop clears it before
    // Start asks for a new timer.
    second.Stop();
    EXPECT_EQ(second.GetID(), 0u);

    EXPECT_TRUE(second.Start()) << "a new window is made";
    EXPECT_GT(second.GetID(), kept);
    // Only the second pump was started again, so the kA posted earlier stays queued.
    Tick();
    EXPECT_EQ(Dispatched(), std::vector<std::string>{"B"});
    EXPECT_EQ(Left(), std::vector<std::string>{"A"});
}

TEST_F(NMessagePumpTest, APumpDeletedByWhatItDispatchedEndsItsCall)
{
    auto* pump = new NMessagePump(kA);
    // The pump is captured by reference and set to null, which shows the test that the hook ran
    // and keeps it from deleting twice.
    g_onDispatch = [&](UINT) {
        delete pump;
        pump = nullptr;
    };
    // Of two messages the second must stay queued: taking it would mean that the call went on with
    // a deleted pump.
    Post({kA, kA});
    Tick();
    EXPECT_EQ(pump, nullptr);
    EXPECT_EQ(Dispatched(), std::vector<std::string>{"A"});
    Tick();
    EXPECT_TRUE(Dispatched().empty()) << "its timer went with it";
    EXPECT_EQ(Left(), std::vector<std::string>{"A"});
}

TEST_F(NMessagePumpTest, APumpCalledFromWhatItDispatchedGoesOn)
{
    NMessagePump pump(kA, 3, FALSE);
    int depth = 0;
    g_onDispatch = [&](UINT) {
        // Only the first dispatched message pumps again; otherwise the calls would nest with every
        // message.
        if (depth++ == 0) {
            pump.Pump();
        }
    };
    Post({kA, kA, kA, kA, kA});
    // The limit of 3 holds for each call by itself. The outer call takes one message, the inner
    // one three, and the outer's second pass takes the fifth; one count shared by both would leave
    // messages queued.
    pump.Pump();
    EXPECT_EQ(Dispatched().size(), 5u) << "the inner call took three, the outer two more";
    EXPECT_TRUE(Left().empty());
}

class TraceApp : public CWinApp
{
public:
    TraceApp()
        : CWinApp("PumpTraceTest")
    {
    }
};

using NMessagePumpTraceTest = SettingsTest;

// The pumps and window utilities trace their operations under the source name NUtils.
TEST_F(NMessagePumpTraceTest, OperationsWriteTheirMethodTraces)
{
    std::filesystem::create_directories(settings_);
    // The file carries the name that TraceApp hands to CWinApp, and it is written before the
    // application is made.
    WriteWholeFile((settings_ / "PumpTraceTest.INI").string(), "[Debug]\nTrace=1\n");
    TraceApp app;
    g_Trace.Clear();
    {
        NMessagePump pump(kA, -1, FALSE);
        NLockWindowUpdate guard;
    }
    std::vector<std::string> lines;
    // The trace lies in the Debug section under the keys 1, 2, 3 and so on; the first key without
    // a value ends it.
    for (int i = 1;; ++i) {
        CString line = app.GetProfileString("Debug", std::to_string(i).c_str(), "");
        if (line.IsEmpty()) {
            break;
        }
        lines.push_back(line.str());
    }
    g_Trace.Clear();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "NUtils:NMessagePump::NMessagePump:Enter");
    EXPECT_EQ(lines.back(), "NUtils:NMessagePump::~NMessagePump:Exit");
    for (const char* expected : {"NUtils:NMessagePump::AddMessage:Enter", "NUtils:NLockWindowUpdate::~NLockWindowUpdate:Exit",
                                 "NUtils:NMessagePump::Stop:Exit", "NUtils:NLockWindowUpdate::IsLocked:Enter"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
}

} // namespace nmessagepump_test
