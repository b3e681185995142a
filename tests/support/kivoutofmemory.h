#pragma once

#include <cstddef>

#include <gtest/gtest.h>

#include "platform/kivapi/kivalloc.h"

// Runs attempt with the nth C-heap allocation failing, for n = 1, 2, ... until an attempt
// makes fewer than n allocations and so runs without a failure. attempt returns whether it
// succeeded and releases whatever it made before it returns. Each step checks that a failed
// allocation is reported as a failure and that nothing is left outstanding.
template <class Attempt>
void ExpectOutOfMemoryHandled(Attempt attempt, std::size_t maxSteps = 100000)
{
    for (std::size_t n = 1; n <= maxSteps; ++n) {
        const std::size_t before = KivApiOutstandingBlocks() + KivHeapOutstandingBlocks();
        KivApiFailAllocation(n);
        const bool succeeded = attempt();
        const bool failed = KivApiAllocationFailed();
        KivApiFailAllocation(0);
        EXPECT_EQ(KivApiOutstandingBlocks() + KivHeapOutstandingBlocks(), before) << "blocks left after allocation " << n << " failed";
        if (!failed) {
            EXPECT_TRUE(succeeded) << "failed with no allocation failing (step " << n << ")";
            return;
        }
        EXPECT_FALSE(succeeded) << "allocation " << n << " failed, yet success was reported";
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    ADD_FAILURE() << "still failing after " << maxSteps << " steps";
}
