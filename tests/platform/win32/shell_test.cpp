/*
 * Checks how ShellExecuteA and WinExec turn a request into an argument list for a launcher and its
 * outcome into a Windows result code. The ShellTest fixture installs a launcher that records
 * requests and gives a preset answer, so its tests start no program. ShellDefaultTest installs
 * none and starts real programs, so it needs "true" on PATH.
 */
#include "platform/win32/winshell.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace shell_test {

using Args = std::vector<std::string>;

// Records what the layer asks the launcher for; answers with the given result.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetShellLauncher([this](const Args& argv) {
            asked_.push_back(argv);
            return answer_;
        });
    }
    // The installed lambda captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetShellLauncher(nullptr); }

    std::vector<Args> asked_;
    bool answer_ = true;
};

// ShellExecuteA reports status through its HINSTANCE: above 32 means success, lower values are
// error codes.
intptr_t Result(HINSTANCE instance)
{
    return reinterpret_cast<intptr_t>(instance);
}

TEST_F(ShellTest, OpeningAUrlAsksTheDesktopOpenerWithTheUrlAsOneArgument)
{
    const char* url = "https://host/app?a=1&b=\"x\"; rm -rf ~";
    EXPECT_GT(Result(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL)), 32);
    EXPECT_GT(Result(ShellExecuteA(nullptr, nullptr, "/home/a/report.html", "", nullptr, SW_SHOW)), 32);
    EXPECT_EQ(asked_, (std::vector<Args>{{"xdg-open", url}, {"xdg-open", "/home/a/report.html"}}));
}

TEST_F(ShellTest, AnOpenerThatCannotStartGivesNoAssociation)
{
    answer_ = false;
    EXPECT_EQ(Result(ShellExecuteA(nullptr, "open", "https://host", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
    // Dropping the failed request lets the final check prove that the three calls below never
    // reach the launcher, although it would now accept.
    asked_.clear();
    answer_ = true;
    EXPECT_EQ(Result(ShellExecuteA(nullptr, "print", "a.txt", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
    EXPECT_EQ(Result(ShellExecuteA(nullptr, "open", "prog", "--flag", nullptr, SW_SHOW)), SE_ERR_NOASSOC);
    EXPECT_EQ(Result(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
    EXPECT_TRUE(asked_.empty());
}

TEST_F(ShellTest, WinExecSplitsTheCommandLineAsWindowsDoes)
{
    // Two backslashes before a quote give one backslash, and the quote still opens a quoted part;
    // backslashes with no quote after them, as in C:\dir\file, stay as they are.
    struct Case {
        const char* line;
        Args argv;
    } cases[] = {
        {"\"/opt/browser/bin/browser\" \"http://host/a b\"", {"/opt/browser/bin/browser", "http://host/a b"}},
        {"prog  one\ttwo ", {"prog", "one", "two"}},
        {"prog \"say \\\"hi\\\"\"", {"prog", "say \"hi\""}},
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
        {"prog C:\\dir\\file \"\"", {"prog", "C:\\dir\\file", ""}},
        {"prog \"http://x\" \"; rm -rf ~\"", {"prog", "http://x", "; rm -rf ~"}},
    };
    for (const auto& c : cases) {
        asked_.clear();
        EXPECT_GT(WinExec(c.line, SW_SHOW), 31u) << c.line;
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0], c.argv) << c.line;
    }
    EXPECT_EQ(WinExec("   ", SW_SHOW), 0u);
    answer_ = false;
    EXPECT_EQ(WinExec("prog", SW_SHOW), ERROR_FILE_NOT_FOUND);
}

VORLIX_THREADED_SUITE(ShellDefaultTest);

TEST(ShellDefaultTest, TheDefaultLauncherStartsProgramsFromPathWithoutAShell)
{
    EXPECT_GT(WinExec("true", SW_HIDE), 31u);
    EXPECT_EQ(WinExec("vorlix-no-such-program", SW_HIDE), ERROR_FILE_NOT_FOUND);
    // A command line is no shell script: "true;false" names one program, which does not exist.
    EXPECT_EQ(WinExec("true;false", SW_HIDE), ERROR_FILE_NOT_FOUND);

    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/vorlix-empty-folder", 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://host", nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    setenv("PATH", path.c_str(), 1);
}

}  // namespace shell_test
