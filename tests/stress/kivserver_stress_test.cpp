// Many threads, each with its own server connection, against the embedded servers: to one
// server and to several, with the fault switch armed and calls held while others run.

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kiventryid.h"
#include "objectmodel/values/kivfieldvalue.h"
#include "platform/kivapi/kivcalls_form.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/threadedsuite.h"

namespace kivserver_stress_test {

constexpr int kThreads = 8;
constexpr std::chrono::seconds kWait{10};
constexpr uint32_t kSummary = 2;

class ServerStressTest : public CKivEmbeddedFixture
{
protected:
    // Servers "s0" ... with user demo and a form "Ticket" with a character field Summary.
    static std::vector<CKivEmbeddedServer*> MakeServers(int count)
    {
        std::vector<CKivEmbeddedServer*> servers;
        for (int i = 0; i < count; ++i) {
            const std::string name = "s" + std::to_string(i);
            servers.push_back(&MakeServer(name));
            KivFieldDefStruct field{};
            field.fieldId = kSummary;
            std::strcpy(field.fieldName, "Summary");
            field.dataType = KIV_DATA_TYPE_CHAR;
            KivFieldDefList fields{1, &field};
            CKivControlStruct control = Control(name);
            KivStatusList status{};
            EXPECT_EQ(ClientApiCreateSchema(&control, "Ticket", &fields, &status), 0);
            ClientApiFreeStatusList(&status, false);
        }
        return servers;
    }

    // What a login does: the user is verified and the server information read.
    static bool Login(CKivServer& connection)
    {
        CKivStatusList status;
        return connection.VerifyUser(&status, nullptr, nullptr, nullptr) && connection.LoadServerInfo();
    }

    // Logs in to the server on a thread of its own.
    static std::future<bool> LoginOnThread(const std::string& server)
    {
        return std::async(std::launch::async, [server] {
            CKivServer connection(server.c_str(), "demo", "secret");
            return Login(connection);
        });
    }

    static bool Ready(std::future<bool>& login, std::chrono::milliseconds wait = kWait)
    {
        return login.wait_for(wait) == std::future_status::ready;
    }

    // The summaries of the server's tickets, each as often as it is held.
    static std::multiset<std::string> Summaries(CKivEmbeddedServer& server)
    {
        std::multiset<std::string> summaries;
        const auto model = server.Lock();
        for (const CKivEmbeddedEntry& entry : model->GetForms().Find("Ticket")->entries) {
            summaries.insert(entry.values.at(kSummary).text);
        }
        return summaries;
    }
};

VORLIX_THREADED_SUITE(ServerStressTest);

// Each thread logs in, lists the forms, makes its tickets, reads each back and deletes every
// other one; afterwards each kept ticket is held exactly once and no block is left.
TEST_F(ServerStressTest, EightConnectionsWorkOnOneServerAndOnEightServers)
{
    constexpr int kTickets = 24;
    for (const int serverCount : {1, kThreads}) {
        SCOPED_TRACE(serverCount);
        CKivEmbeddedDirectory::Instance().Reset();
        const std::vector<CKivEmbeddedServer*> servers = MakeServers(serverCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, serverCount] {
                CKivServer connection(("s" + std::to_string(t % serverCount)).c_str(), "demo", "secret");
                ASSERT_TRUE(Login(connection));
                CKivNameList forms;
                ASSERT_TRUE(connection.GetAllFormNames(forms, nullptr, false));
                ASSERT_EQ(forms.GetCount(), 1);
                const CKivNameType form("Ticket");
                for (int k = 0; k < kTickets; ++k) {
                    const std::string summary = "t" + std::to_string(t) + "-" + std::to_string(k);
                    CKivValueStruct text;
                    text.SetCharValue(summary.c_str(), false);
                    CKivFieldValueList values;
                    EXPECT_TRUE(values.AddItem(CKivFieldValue(kSummary, text)));
                    CKivEntryId id;
                    CKivStatusList status;
                    ASSERT_TRUE(connection.CreateEntry(form, values, id, &status));
                    CKivInternalIdList all;
                    CKivFieldValueList read;
                    ASSERT_TRUE(connection.GetEntry(form, id, all, read, &status));
                    ASSERT_EQ(read.GetCount(), 1);
                    EXPECT_EQ(std::string(read.GetAt(0)->GetValue()->GetCharValue()), summary);
                    if (k % 2 == 1) {
                        EXPECT_TRUE(connection.DeleteEntry(form, id, &status));
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }

        std::multiset<std::string> expected;
        for (int t = 0; t < kThreads; ++t) {
            for (int k = 0; k < kTickets; k += 2) {
                expected.insert("t" + std::to_string(t) + "-" + std::to_string(k));
            }
        }
        std::multiset<std::string> held;
        for (CKivEmbeddedServer* server : servers) {
            held.merge(Summaries(*server));
        }
        EXPECT_EQ(held, expected);
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }
}

// Faults armed by one thread while others call: each plays exactly once, on one call.
TEST_F(ServerStressTest, FaultsArmedWhileOthersCallEachFailOneCall)
{
    constexpr int kFaults = 40;
    constexpr int kCallsPerThread = 60;
    CKivEmbeddedServer& server = *MakeServers(1)[0];
    CKivServer connection("s0", "demo", "secret");
    ASSERT_TRUE(Login(connection));
    std::atomic<int> failed{0};
    std::atomic<int> loggedIn{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads - 1; ++t) {
        callers.emplace_back([&] {
            // A connection's first call reads the server information first.
            CKivServer connection("s0", "demo", "secret");
            EXPECT_TRUE(Login(connection));
            ++loggedIn;
            for (int i = 0; i < kCallsPerThread; ++i) {
                CKivStatusList status;
                if (!connection.VerifyUser(&status, nullptr, nullptr, nullptr)) {
                    ++failed;
                    EXPECT_EQ(status.GetCount(), 1);
                }
            }
        });
    }
    while (loggedIn < kThreads - 1) {
        std::this_thread::yield();
    }
    for (int f = 0; f < kFaults; ++f) {
        server.FailNext("VerifyUser", 2, {{2, 8800 + f, "armed", ""}});
        std::this_thread::yield();
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    // Faults armed after the last call fail the next ones.
    while (!connection.VerifyUser(nullptr, nullptr, nullptr, nullptr)) {
        ++failed;
    }
    EXPECT_EQ(failed, kFaults);
}

// One slow server does not hold up the logins to the others.
TEST_F(ServerStressTest, ASlowServerLetsLoginsToTheOthersFinish)
{
    const std::vector<CKivEmbeddedServer*> servers = MakeServers(kThreads);
    servers[0]->HoldNext("VerifyUser");
    std::vector<std::future<bool>> logins;
    for (int i = 0; i < kThreads; ++i) {
        logins.push_back(LoginOnThread("s" + std::to_string(i)));
    }
    ASSERT_TRUE(servers[0]->WaitUntilHeld("VerifyUser", kWait));
    for (int i = 1; i < kThreads; ++i) {
        ASSERT_TRUE(Ready(logins[i])) << i;
        EXPECT_TRUE(logins[i].get()) << i;
    }
    EXPECT_FALSE(Ready(logins[0], std::chrono::milliseconds(0)));
    servers[0]->Release("VerifyUser");
    ASSERT_TRUE(Ready(logins[0]));
    EXPECT_TRUE(logins[0].get());
}

// Logins to eight servers run at once: every one of them is inside its first call before
// any is let go.
TEST_F(ServerStressTest, LoginsToEightServersRunInParallel)
{
    const std::vector<CKivEmbeddedServer*> servers = MakeServers(kThreads);
    for (CKivEmbeddedServer* server : servers) {
        server->HoldNext("VerifyUser");
    }
    std::vector<std::future<bool>> logins;
    for (int i = 0; i < kThreads; ++i) {
        logins.push_back(LoginOnThread("s" + std::to_string(i)));
    }
    for (CKivEmbeddedServer* server : servers) {
        EXPECT_TRUE(server->WaitUntilHeld("VerifyUser", kWait)) << server->GetName();
    }
    for (CKivEmbeddedServer* server : servers) {
        server->Release("VerifyUser");
    }
    for (std::future<bool>& login : logins) {
        ASSERT_TRUE(Ready(login));
        EXPECT_TRUE(login.get());
    }
}

}  // namespace kivserver_stress_test
