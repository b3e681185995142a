// The main of every test program: GoogleTest with a listener that holds each test to the
// assertion reports it declared.

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"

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

} // namespace

void ExpectAssertReports()
{
    g_reportsExpected = true;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // Added after the result printer, it hears of a test's end before the printer does.
    ::testing::UnitTest::GetInstance()->listeners().Append(new CAssertReportListener);
    return RUN_ALL_TESTS();
}
