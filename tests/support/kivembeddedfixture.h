#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/server/kivembedded.h"

// A fixture for tests that talk to the embedded servers: every test starts with an empty
// directory and must leave no client API block unreleased.
class CKivEmbeddedFixture : public ::testing::Test
{
protected:
    void SetUp() override { CKivEmbeddedDirectory::Instance().Reset(); }

    void TearDown() override
    {
        CKivEmbeddedDirectory::Instance().Reset();
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u) << "client API blocks left unreleased";
    }

    // A server with one user.
    static CKivEmbeddedServer& MakeServer(const std::string& name = "alpha",
        const std::string& user = "demo", const std::string& password = "secret")
    {
        CKivEmbeddedServer& server = CKivEmbeddedDirectory::Instance().CreateServer(name);
        server.SetUser(user, password);
        return server;
    }

    // A control record naming server, user and password.
    static CKivControlStruct Control(const std::string& server = "alpha",
        const std::string& user = "demo", const std::string& password = "secret")
    {
        CKivControlStruct control;
        std::memset(&control, 0, sizeof control);
        std::strncpy(control.server, server.c_str(), sizeof control.server - 1);
        std::strncpy(control.user, user.c_str(), sizeof control.user - 1);
        std::strncpy(control.password, password.c_str(), sizeof control.password - 1);
        return control;
    }
};
