/*
 * Checks the platform layer under the encryption code: loading a shared library and finding a
 * procedure in it, a lock shared by several threads, and the conversion to local time.
 */
#include "crypt/cryptos.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace cryptos_test {

VORLIX_THREADED_SUITE(CryptOs);

TEST(CryptOs, LibrariesAndProcedures)
{
    void* module = CryptLoadLibrary("libcrypto.so.3");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(CryptFindProcedure("RAND_bytes", module), nullptr);
    EXPECT_EQ(CryptFindProcedure("NoSuchProcedureAnywhere", module), nullptr);
    CryptFreeLibrary(module);
    // Freeing null must be harmless, since a failed load returns null.
    CryptFreeLibrary(nullptr);
    EXPECT_EQ(CryptLoadLibrary("libno-such-library.so"), nullptr);
}

TEST(CryptOs, LockKeepsCountsWhole)
{
    CryptLock lock;
    CryptInitializeLock(&lock);
    long count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                CryptEnterLock(&lock);
                // The increment is a plain read and write of a shared long; without the lock,
                // threads would overwrite each other's results and the sum could fall below 4 x
                // 10000.
                ++count;
                CryptLeaveLock(&lock);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(count, 40000);
}

TEST(CryptOs, LocalTime)
{
    struct tm local;
    CryptLocalTime(86400 * (365 + 180), &local);  // mid-1971 in every time zone
    EXPECT_EQ(local.tm_year, 71);
}

}  // namespace cryptos_test
