// A temporary settings folder (VORLIX_SETTINGS_DIR) for each test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/tempfolder.h"

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { UseSettings(settings_); }

    void TearDown() override { unsetenv("VORLIX_SETTINGS_DIR"); }

    void UseSettings(const std::filesystem::path& folder) { setenv("VORLIX_SETTINGS_DIR", folder.c_str(), 1); }

    static std::string ReadText(const std::filesystem::path& path) { return ReadWholeFile(path.string()); }

    static void WriteText(const std::filesystem::path& path, const std::string& text) { WriteWholeFile(path.string(), text); }

    // Names in the folder that a rewrite left behind (temporary files).
    static int LeftoverFiles(const std::filesystem::path& folder)
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().filename().string().find(".tmp.") != std::string::npos;
        return count;
    }

    // Runs writes in this process and, at the same time, in a forked child; true when both
    // succeeded. The child ends without running this process's exit handlers.
    static bool InTwoProcesses(const std::function<bool(const std::string& writer)>& writes)
    {
        fflush(stdout);
        const pid_t child = fork();
        if (child < 0)
            return false;
        const bool ok = writes(child == 0 ? "child" : "parent");
        if (child == 0)
            _exit(ok ? 0 : 1);
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }

    CTempFolder temp_{"vorlix-win32"};
    const std::filesystem::path root_ = temp_.Path();
    const std::filesystem::path settings_ = root_ / "settings";
};
