// The main of every test program: GoogleTest with listeners that hold each test to the
// assertion reports it declared and to its suite's thread mark.

#include <atomic>
#include <set>
#include <string>

#include <dlfcn.h>
#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/threadedsuite.h"

namespace {

bool g_reportsExpected = false;

class CAssertReportListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        CGNAssert::Instance()->ResetReports();
        g_reportsExpected = false;
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const int count = CGNAssert::Instance()->GetReportCount();
        if (count == 0 || g_reportsExpected) {
            return;
        }
        std::string where;
        for (const CGNAssertReport& report : CGNAssert::Instance()->GetReports()) {
            where += " " + report.m_sourceName + ":" + std::to_string(report.m_line);
        }
        ADD_FAILURE() << count << " assertion report(s) that the test did not declare expected:" << where;
    }
};

// The sanitizers start threads through interceptors of their own, which a definition here would
// bypass: instrumented programs do not count them (the normal build checks the marks).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORLIX_COUNT_THREADS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORLIX_COUNT_THREADS 0
#endif
#endif
#ifndef VORLIX_COUNT_THREADS
#define VORLIX_COUNT_THREADS 1
#endif

// The threads the process started, counted by pthread_create below.
std::atomic<unsigned> g_threadsStarted{0};

std::set<std::string>& ThreadedSuites()
{
    static std::set<std::string> suites;
    return suites;
}

// Fails a test that started a thread (in its fixture, its body or, for a suite's first test, the
// suite's set-up) when its suite carries no VORLIX_THREADED_SUITE mark.
class CThreadMarkListener : public ::testing::EmptyTestEventListener
{
    void OnTestSuiteStart(const ::testing::TestSuite&) override { m_seen = g_threadsStarted.load(); }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const unsigned now = g_threadsStarted.load();
        const unsigned started = now - m_seen;
        m_seen = now;
        std::string suite = test.test_suite_name();
        suite.erase(0, suite.rfind('/') + 1);
        if (started == 0 || ThreadedSuites().count(suite) != 0) {
            return;
        }
        ADD_FAILURE() << "the test started " << started << " thread(s), but its suite carries no "
                      << "VORLIX_THREADED_SUITE(" << suite << ") mark (tests/support/threadedsuite.h), "
                      << "without which it never runs under ThreadSanitizer";
    }

    unsigned m_seen = 0;
};

} // namespace

#if VORLIX_COUNT_THREADS
// Every thread of the program starts here, whichever library starts it: the program's own
// definition comes before the C library's, which it calls.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    g_threadsStarted.fetch_add(1);
    return real(thread, attributes, start, argument);
}
#endif

bool VorlixMarkThreadedSuite(const char* suite)
{
    ThreadedSuites().insert(suite);
    return true;
}

void ExpectAssertReports()
{
    g_reportsExpected = true;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // Added after the result printer, it hears of a test's end before the printer does.
    ::testing::UnitTest::GetInstance()->listeners().Append(new CAssertReportListener);
    if (VORLIX_COUNT_THREADS) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new CThreadMarkListener);
    }
    return RUN_ALL_TESTS();
}
