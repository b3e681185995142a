// The assertion service, the per-thread counters and the keep-awake guard.

#include <chrono>
#include <climits>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnlclst.h"
#include "platform/ncmn/osutil.h"
#include "tests/support/assertreports.h"
#include "tests/support/threadedsuite.h"

namespace services_test {

TEST(CGNAssert, RecordsEachViolationAndReturns)
{
    CGNAssert* service = CGNAssert::Instance();
    // The service is one shared object, so reports left by earlier code would spoil the count.
    service->ResetReports();
    service->cgnassert(1, "kvfclist", 10);     // holds: nothing recorded
    service->cgnassert(0, "kvfclist", 20);
    service->cgnassert(0, "kvfvalue", 30);
    // A null source name is recorded as an empty one.
    service->cgnassert(0, nullptr, 40);
    ASSERT_EQ(service->GetReportCount(), 3);
    const auto reports = service->GetReports();
    EXPECT_EQ(reports[0].m_condition, 0);
    EXPECT_EQ(reports[0].m_sourceName, "kvfclist");
    EXPECT_EQ(reports[0].m_line, 20);
    EXPECT_EQ(reports[1].m_sourceName, "kvfvalue");
    EXPECT_EQ(reports[2].m_sourceName, "");
    // Clears the violations made on purpose, which this test does not declare to the test main.
    service->ResetReports();
    EXPECT_EQ(service->GetReportCount(), 0);
    EXPECT_EQ(CGNAssert::Instance(), service);
}

TEST(CGNAssert, KeepsTheLastReportsAndCountsThemAll)
{
    // Declares that this test makes reports, which the test main would otherwise count as a
    // failure.
    ExpectAssertReports();
    CGNAssert* service = CGNAssert::Instance();
    const int total = static_cast<int>(CGNAssert::kKeptReports) + 5;
    for (int line = 1; line <= total; ++line) {
        service->cgnassert(0, "kvfclist", line);
    }
    CGN_REPORT("kvfvalue");
    // Must stay directly below CGN_REPORT, because the line number is worked out from its own
    // position.
    const int reportLine = __LINE__ - 1;
    // The condition holds, so this adds nothing to the count.
    CGN_ASSERT(total > 0, "kvfvalue");
    EXPECT_EQ(service->GetReportCount(), total + 1);
    const auto reports = service->GetReports();
    ASSERT_EQ(reports.size(), CGNAssert::kKeptReports);
    EXPECT_EQ(reports.front().m_line, total + 2 - static_cast<int>(CGNAssert::kKeptReports));
    EXPECT_EQ(reports.back().m_sourceName, "kvfvalue");
    EXPECT_EQ(reports.back().m_line, reportLine);
}

// Run on its own by ctest, which expects the test main to fail it.
TEST(CGNAssert, DISABLED_UndeclaredReportFailsTheTest)
{
    CGN_REPORT("kvfclist");
}

// Run on its own by ctest, which expects the test main to fail it: it starts a thread, and its
// suite carries no thread mark.
TEST(CGNAssert, DISABLED_UnmarkedThreadFailsTheTest)
{
    std::thread([] {}).join();
}

// Marks the suite as one that starts threads, which the test main demands.
VORLIX_THREADED_SUITE(CGNLclSt);

TEST(CGNLclSt, CummKivtimeIsPerThread)
{
    // With the test clock only AdvanceTestClock adds time, so the thread's total can be compared
    // exactly.
    CGNCummPerf::UseTestClock(true);
    int32_t* mine = CGNLclSt::Instance()->GetLocalVariable("cumm_kivtime");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(CGNLclSt::Instance()->GetLocalVariable("cumm_kivtime"), mine);
    EXPECT_NE(CGNLclSt::Instance()->GetLocalVariable("other"), mine);
    EXPECT_EQ(CGNLclSt::Instance()->GetLocalVariable(nullptr), nullptr);
    *mine = 5;

    int32_t* theirs = nullptr;
    // Starts at -1 so that a value the thread never set cannot pass for the expected 0.
    int32_t theirValueAtStart = -1;
    int32_t theirValueAfterCall = -1;
    std::thread other([&] {
        theirs = CGNLclSt::Instance()->GetLocalVariable("cumm_kivtime");
        theirValueAtStart = *theirs;
        {
            // The elapsed time reaches the counter when this object is destroyed, so the value is
            // read after the block.
            CGNCummPerf timing(theirs);
            CGNCummPerf::AdvanceTestClock(20);
        }
        theirValueAfterCall = *theirs;
    });
    // The variables captured by reference may be read only once the thread has ended.
    other.join();

    CGNCummPerf::UseTestClock(false);

    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirValueAtStart, 0);
    EXPECT_EQ(theirValueAfterCall, 20);
    EXPECT_EQ(*mine, 5);  // the other thread's time did not reach this one
}

TEST(CGNCummPerf, AddsElapsedMillisecondsAndWrapsIn32Bits)
{
    CGNCummPerf::UseTestClock(true);
    int32_t counter = INT32_MAX;
    {
        CGNCummPerf timing(&counter);
        CGNCummPerf::AdvanceTestClock(2);
    }
    // One step from INT32_MAX gives INT32_MIN, and the second gives INT32_MIN + 1.
    EXPECT_EQ(counter, INT32_MIN + 1);  // wrapped instead of overflowing
    // Without a counter there is nothing to add to, and destroying the object must still work.
    CGNCummPerf nothing(nullptr);
    CGNCummPerf::UseTestClock(false);

    // The real clock moves by itself.
    counter = 0;
    {
        CGNCummPerf timing(&counter);
        // Taken after timing has started, so the measured span covers the full 2 ms; the check
        // asks for only 1 to allow for rounding.
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2)) {
        }
    }
    EXPECT_GE(counter, 1);
}

TEST(OSKeepAwake, CountsLiveRequests)
{
    // The count is shared by the whole process, so the test compares against its starting value.
    const int before = OSKeepAwake::GetRequestCount();
    {
        OSKeepAwake first(1);
        // A guard built with 0 makes no request and is not counted.
        OSKeepAwake none(0);
        EXPECT_EQ(OSKeepAwake::GetRequestCount(), before + 1);
        {
            OSKeepAwake second(1);
            EXPECT_EQ(OSKeepAwake::GetRequestCount(), before + 2);
        }
        EXPECT_EQ(OSKeepAwake::GetRequestCount(), before + 1);
    }
    EXPECT_EQ(OSKeepAwake::GetRequestCount(), before);
}

}  // namespace services_test
