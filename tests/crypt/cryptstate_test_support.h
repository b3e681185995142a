// Helpers for tests of the encryption layer's process-wide state (trace, providers, configuration).
#pragma once

#include <gtest/gtest.h>

#include "crypt/cryptstate.h"
#include "tests/support/tempfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A test that starts and ends with the layer as a new process finds it and without the trace's
// environment variables.
class CCleanLayerTest : public ::testing::Test
{
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean()
    {
        unsetenv("KIVCRYPTOTRACE");
        unsetenv("KIVCRYPTOTRACELEVEL");
        CryptResetForTests();
    }
};

// Runs body in a child process, for what a process does only once; the child's failures fail
// the calling test. The child ends without running the parent's exit handlers.
inline void InFreshProcess(const std::function<void()>& body)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        fflush(stdout);
        fflush(stderr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child ended with status " << status;
}

