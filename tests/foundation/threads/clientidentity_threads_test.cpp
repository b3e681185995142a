// The process user's SID stays where it was handed out, for every thread and after the thread
// that asked for it has ended.
#include "foundation/clientidentity.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace clientidentity_threads_test {

VORLIX_THREADED_SUITE(ClientIdentityThreads);

TEST(ClientIdentityThreads, ASidFromAnEndedThreadStaysValid)
{
    std::vector<void*> sids(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sids.size(); ++i) {
        threads.emplace_back([&sids, i] { EXPECT_NE(ClientGetBinarySid(&sids[i]), 0); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    void* here = nullptr;
    ASSERT_TRUE(ClientGetBinarySid(&here));
    for (void* sid : sids) {
        ASSERT_NE(sid, nullptr);
        ASSERT_TRUE(IsValidSid(sid));
        ASSERT_EQ(GetLengthSid(sid), GetLengthSid(here));
        EXPECT_EQ(std::memcmp(sid, here, GetLengthSid(here)), 0);
        char text[64];
        ULONG size = sizeof text;
        EXPECT_TRUE(ClientFormatTextSid(sid, text, &size));
    }
}

} // namespace clientidentity_threads_test
