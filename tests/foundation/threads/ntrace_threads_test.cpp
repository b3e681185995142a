// Eight threads tracing through one trace object at once: every line is kept, each under a
// number of its own, after one clear of the old run.
#include "foundation/ntrace.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/afxapp.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/threadedsuite.h"

namespace ntrace_threads_test {

// Writes a profile into the settings folder, which the first write makes.
void WriteProfile(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

using NTraceThreadsTest = SettingsTest;

VORLIX_THREADED_SUITE(NTraceThreadsTest);

TEST_F(NTraceThreadsTest, EightThreadsLoseNoLine)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 12;
    WriteProfile(settings_ / "TraceThreads.INI", "[Debug]\nTrace=1\n1=old\n2=old\n3=old\n");
    CWinApp app("TraceThreads");
    NTrace trace;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&trace, t] {
            for (int line = 0; line < kLines; ++line) {
                trace.Trace(("thread " + std::to_string(t) + " line " + std::to_string(line)).c_str(), 1);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::set<std::string> lines;
    for (int key = 1; key <= kThreads * kLines; ++key) {
        const CString line = app.GetProfileString("Debug", std::to_string(key).c_str(), "");
        EXPECT_NE(line, "") << "line " << key;
        EXPECT_NE(line, "old") << "line " << key;
        lines.insert(line.str());
    }
    EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines)) << "every line once";
    EXPECT_EQ(app.GetProfileString("Debug", std::to_string(kThreads * kLines + 1).c_str(), "-"), "-");
    EXPECT_NE(app.GetProfileString("Debug", "Timestamp1", ""), "");
}

} // namespace ntrace_threads_test
