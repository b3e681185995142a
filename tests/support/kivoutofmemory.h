#pragma once

#include <cstddef>

#include <gtest/gtest.h>

#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"

// True when nothing was reported since the last call, which clears the reports: a failure that
// an operation cannot return is reported as an assertion.
inline bool NothingReported()
{
    const bool none = CGNAssert::Instance()->GetReportCount() == 0;
    CGNAssert::Instance()->ResetReports();
    return none;
}

// A test of out-of-memory steps: it starts and ends with no assertion reports.
class CKivOutOfMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override { CGNAssert::Instance()->ResetReports(); }
    void TearDown() override { CGNAssert::Instance()->ResetReports(); }
};

// What a step with a failed allocation may end in.
enum class KivOutOfMemoryRule {
    kFailureReported, // the attempt reports a failure
    kMayRecover,      // the attempt may also succeed: a later allocation made good the failed one
                      // (attempt then proves its result whole, against one made with no failure)
};

// Runs attempt with the nth C-heap allocation failing, for n = 1, 2, ... until an attempt
// makes fewer than n allocations and so runs without a failure. attempt returns whether it
// succeeded and releases whatever it made before it returns. Each step checks that a failed
// allocation is reported as a failure (unless the rule lets it recover) and that nothing is
// left outstanding.
template <class Attempt>
void ExpectOutOfMemoryHandled(Attempt attempt, KivOutOfMemoryRule rule = KivOutOfMemoryRule::kFailureReported,
                              std::size_t maxSteps = 100000)
{
    for (std::size_t n = 1; n <= maxSteps; ++n) {
        const std::size_t before =
            KivApiOutstandingBlocks() + KivHeapOutstandingBlocks() + KivServerOutstandingBlocks();
        KivApiFailAllocation(n);
        const bool succeeded = attempt();
        const bool failed = KivApiAllocationFailed();
        KivApiFailAllocation(0);
        EXPECT_EQ(KivApiOutstandingBlocks() + KivHeapOutstandingBlocks() + KivServerOutstandingBlocks(), before)
            << "blocks left after allocation " << n << " failed";
        if (!failed) {
            EXPECT_TRUE(succeeded) << "failed with no allocation failing (step " << n << ")";
            return;
        }
        if (rule == KivOutOfMemoryRule::kFailureReported) {
            EXPECT_FALSE(succeeded) << "allocation " << n << " failed, yet success was reported";
        }
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    ADD_FAILURE() << "still failing after " << maxSteps << " steps";
}
