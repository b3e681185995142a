#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/server/kivembedded.h"

// A fixture for tests that talk to the embedded servers: every test starts with an empty
// directory and must leave no C-heap block of the API's or the library's pool unreleased.
class CKivEmbeddedFixture : public ::testing::Test
{
protected:
    void SetUp() override { CKivEmbeddedDirectory::Instance().Reset(); }

    void TearDown() override
    {
        CKivEmbeddedDirectory::Instance().Reset();
        s_made.clear();
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u) << "client API blocks left unreleased";
    }

    // The library's blocks are counted once the test's own members are gone.
    ~CKivEmbeddedFixture() override
    {
        EXPECT_EQ(KivHeapOutstandingBlocks(), 0u) << "library blocks left unreleased";
        EXPECT_EQ(KivServerOutstandingBlocks(), 0u) << "server blocks left unreleased";
    }

    // A server with one user; it stays alive until the test ends, even when replaced.
    static CKivEmbeddedServer& MakeServer(const std::string& name = "alpha",
        const std::string& user = "demo", const std::string& password = "secret")
    {
        s_made.push_back(CKivEmbeddedDirectory::Instance().CreateServer(name));
        s_made.back()->Lock()->SetUser(user, password);
        return *s_made.back();
    }

    // How often the embedded servers were asked for the operation.
    static std::size_t Calls(const char* operation)
    {
        return CKivEmbeddedDirectory::Instance().CountCalls(operation);
    }

    // The message numbers of the status entries, in order.
    static std::vector<int32_t> Numbers(CKivStatusList& list)
    {
        std::vector<int32_t> numbers;
        for (int i = 0; i < list.GetCount(); ++i) {
            numbers.push_back(list.GetAt(i)->GetMessageNum());
        }
        return numbers;
    }

    // The names of a name list, in order.
    static std::vector<std::string> Names(const CKivNameList& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            names.push_back(list.GetItemAt(i)->GetName());
        }
        return names;
    }

    // The names of a client API name list, in order.
    static std::vector<std::string> Names(const KivNameList& list)
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; list.nameList != nullptr && i < list.numItems; ++i) {
            names.emplace_back(list.nameList[i], strnlen(list.nameList[i], sizeof list.nameList[i]));
        }
        return names;
    }

    // The texts of a string list, in order.
    static std::vector<std::string> Texts(const CGNStringList& list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetCount(); ++i) {
            texts.emplace_back(list.GetItem(i)->CStr());
        }
        return texts;
    }

    // One call of the library and the server operation it makes.
    using CRefusedCall = std::pair<const char*, std::function<bool(CKivStatusList&)>>;
    // Each call, its operation refused by the server (message 8901), fails with the server's
    // status as its own; unchanged then checks what the call must have left alone.
    static void ExpectEachRefused(CKivEmbeddedServer& server, const std::vector<CRefusedCall>& calls,
        const std::function<void()>& unchanged)
    {
        for (const auto& [operation, call] : calls) {
            SCOPED_TRACE(operation);
            server.FailNext(operation, 2, {{2, 8901, "refused", ""}});
            CKivStatusList status;
            EXPECT_FALSE(call(status));
            EXPECT_EQ(Numbers(status), std::vector<int32_t>{8901});
            unchanged();
        }
    }

    // A client API call that the server refuses, and the message number it must answer.
    struct CRefusal
    {
        const char* what;
        std::function<int32_t(KivStatusList*)> call;
        int32_t number;
    };
    // Each call answers return code 2 with one error entry of its number.
    static void ExpectRefusals(const std::vector<CRefusal>& refusals)
    {
        for (const CRefusal& refusal : refusals) {
            SCOPED_TRACE(refusal.what);
            KivStatusList status{};
            EXPECT_EQ(refusal.call(&status), 2);
            EXPECT_EQ(status.numItems, 1u);
            if (status.numItems > 0) {
                EXPECT_EQ(status.statusList[0].messageType, 2u);
                EXPECT_EQ(status.statusList[0].messageNum, refusal.number);
            }
            ClientApiFreeStatusList(&status, false);
        }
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

private:
    static inline std::vector<std::shared_ptr<CKivEmbeddedServer>> s_made;
};
