/*
 * Drives the embedded server through the ordinary client API calls and checks the controls a test
 * has over it: refusals, armed faults, held calls, latency, the call log, the observer and the
 * timer. The servers live in the single CKivEmbeddedDirectory, which finds them by name for each
 * call, so its log and callbacks are shared by all servers, while faults, holds and latency are
 * set on one server. Held calls block their thread, so most tests of them run the call on another
 * thread and wait until it is held before going on. Removing a server or resetting the directory
 * invalidates references to it, and a test must then make a new one.
 */
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/kivapi/server/kivembedded.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/threadedsuite.h"

namespace kivembedded_test {

// Adds helpers to the shared fixture for reading information items and for making calls that may
// block. A blocked call is reported as a code, so that a test fails instead of waiting without a
// word.
class EmbeddedServerTest : public CKivEmbeddedFixture
{
protected:
    // Asks for the given information items; returns the return code.
    int32_t GetInfo(CKivControlStruct control, std::vector<uint32_t> ids, KivServerInfoList& out,
        KivStatusList& status)
    {
        // The request only points into ids, which is a parameter held by value and so stays alive
        // until the call has returned.
        KivUnsignedIntList request{static_cast<uint32_t>(ids.size()), ids.data()};
        return ClientApiGetServerInfo(&control, &request, &out, &status);
    }

    // VerifyUser on a thread of its own.
    static std::future<int32_t> VerifyOnThread(const std::string& server)
    {
        // The launch policy matters: a deferred call would not start until get, so it would never
        // be held and wait_for would never report it ready. The name is captured by value because
        // the thread may outlive the caller's string.
        return std::async(std::launch::async, [server] {
            CKivControlStruct control = Control(server);
            KivStatusList status{};
            const int32_t code = ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status);
            ClientApiFreeStatusList(&status, false);
            return code;
        });
    }

    // The return code of a call on its thread; -1 when it has not returned within seconds.
    static int32_t CodeOf(std::future<int32_t>&& call)
    {
        // After -1 the future is still unread, and the future of std::async waits for its thread
        // when it is destroyed. The test therefore ends only once the call itself does.
        return call.wait_for(std::chrono::seconds(5)) == std::future_status::ready ? call.get() : -1;
    }
};

// One login that must be refused, with the message number that each of the calls has to report for
// it.
struct RefusalCase
{
    const char* label;
    const char* server;
    const char* user;
    const char* password;
    int32_t message;
};

VORLIX_THREADED_SUITE(EmbeddedServerTest);

// The frame's refusals: a call that has nowhere to go, one that is not admitted, and one held
// past the hold time-out.
TEST_F(EmbeddedServerTest, EveryCallIsRefusedWithoutDataForAnUnknownServerOrABadLogin)
{
    MakeServer();
    // The short time-out makes the held calls give up almost at once, as nothing in this test
    // releases them.
    MakeServer("slow").SetHoldTimeout(std::chrono::milliseconds(1));
    // A hold takes one call of one operation, so each of the three calls made in the loop below
    // needs its own.
    for (const char* operation : {"GetServerInfo", "VerifyUser", "GetListContainer"}) {
        CKivEmbeddedDirectory::Instance().FindServer("slow")->HoldNext(operation);
    }
    // No server "beta" is made, which makes it the unknown one. The "slow" row uses a valid login,
    // so its refusal can come only from the hold.
    const RefusalCase cases[] = {
        {"unknown server", "beta", "demo", "secret", KIV_EMBEDDED_MSG_NO_SERVER},
        {"wrong password", "alpha", "demo", "wrong", KIV_MSG_LOGIN_FAILED},
        {"unknown user", "alpha", "nobody", "secret", KIV_MSG_LOGIN_FAILED},
        {"held and not released", "slow", "demo", "secret", KIV_EMBEDDED_MSG_NOT_RELEASED},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        CKivControlStruct control = Control(c.server, c.user, c.password);
        KivServerInfoList info{};
        KivStatusList status{};
        EXPECT_EQ(GetInfo(control, {4}, info, status), 2);
        EXPECT_EQ(info.numItems, 0u);
        EXPECT_EQ(info.serverInfoList, nullptr);
        ASSERT_EQ(status.numItems, 1u);
        EXPECT_EQ(status.statusList[0].messageType, 2u);
        EXPECT_EQ(status.statusList[0].messageNum, c.message);
        ClientApiFreeStatusList(&status, false);

        // The value 7 is a marker: a refused call must leave the caller's output as it was, so the
        // flag has to be 7 afterwards.
        char flag = 7;
        EXPECT_EQ(ClientApiVerifyUser(&control, &flag, nullptr, nullptr, &status), 2);
        EXPECT_EQ(flag, 7);
        EXPECT_EQ(status.statusList[0].messageNum, c.message);
        ClientApiFreeStatusList(&status, false);

        KivContainerInfoList containers{};
        EXPECT_EQ(ClientApiGetListContainer(&control, 0, nullptr, 1, nullptr, 0, &containers, &status), 2);
        EXPECT_EQ(containers.numItems, 0u);
        ClientApiFreeStatusList(&status, false);
    }
    KivStatusList status{};
    // A call without any control record is answered like one for an unknown server, with an error
    // in the status list.
    EXPECT_EQ(ClientApiVerifyUser(nullptr, nullptr, nullptr, nullptr, &status), 2);
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, KIV_EMBEDDED_MSG_NO_SERVER);
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedServerTest, ServerNamesIgnoreCaseAndEveryCallIsLogged)
{
    // The server is made as "Alpha" and called as "ALPHA". The log keeps the spelling the caller
    // used, and it also records the call to "gamma", for which no server exists.
    MakeServer("Alpha");
    CKivControlStruct control = Control("ALPHA");
    KivStatusList status{};
    EXPECT_EQ(ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status), 0);
    control = Control("gamma");
    EXPECT_EQ(ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status), 2);
    ClientApiFreeStatusList(&status, false);

    const std::vector<CKivEmbeddedCallRecord> log = CKivEmbeddedDirectory::Instance().GetCallLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].operation, "VerifyUser");
    EXPECT_EQ(log[0].server, "ALPHA");
    EXPECT_EQ(log[1].server, "gamma");
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().CountCalls("VerifyUser"), 2u);
}

TEST_F(EmbeddedServerTest, ArmedFaultsPlayInOrderOnTheirOperationOnly)
{
    CKivEmbeddedServer& server = MakeServer();
    // The second argument is the code the call returns, and the braces hold the status entries:
    // type, number, text and appended text. The two faults queue up, so three reads in a row
    // return 2, then 1, then 0.
    server.FailNext("GetServerInfo", 2, {{2, 8800, "down", "for maintenance"}});
    server.FailNext("GetServerInfo", 1, {{1, 8801, "slow", ""}});
    CKivControlStruct control = Control();
    KivStatusList status{};

    // A call of another operation comes first to show that it neither fails nor uses up a waiting
    // fault.
    EXPECT_EQ(ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status), 0);

    KivServerInfoList info{};
    EXPECT_EQ(GetInfo(control, {4}, info, status), 2);
    EXPECT_EQ(info.numItems, 0u);
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, 8800);
    EXPECT_STREQ(status.statusList[0].messageText, "down");
    EXPECT_STREQ(status.statusList[0].appendedText, "for maintenance");
    ClientApiFreeStatusList(&status, false);

    // A warning lets the call answer its data.
    EXPECT_EQ(GetInfo(control, {4}, info, status), 1);
    EXPECT_EQ(info.numItems, 1u);
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageType, 1u);
    EXPECT_EQ(status.statusList[0].appendedText, nullptr);
    ClientApiFreeServerInfoList(&info, false);
    ClientApiFreeStatusList(&status, false);

    // Both faults are spent, so the third read is answered normally.
    EXPECT_EQ(GetInfo(control, {4}, info, status), 0);
    ClientApiFreeServerInfoList(&info, false);
}

// An upper limit for a call to arrive at its hold; it only needs to be long enough for a slow
// machine to start a thread.
constexpr std::chrono::seconds kWait{5};

TEST_F(EmbeddedServerTest, AHeldCallOnOneServerLetsCallsOnOthersAnswer)
{
    CKivEmbeddedServer& alpha = MakeServer("alpha");
    MakeServer("beta");
    // The hold is armed before the thread starts, as the call could otherwise pass before there is
    // anything to stop it. Waiting until it is held then makes sure that the checks below run
    // while the call is blocked.
    alpha.HoldNext("VerifyUser");
    std::future<int32_t> held = VerifyOnThread("alpha");
    ASSERT_TRUE(alpha.WaitUntilHeld("VerifyUser", kWait));

    // If a hold blocked the whole directory, this call would not return in time and CodeOf would
    // give -1.
    EXPECT_EQ(CodeOf(VerifyOnThread("beta")), 0);
    // The lock taken here lasts until the end of the statement. It can be had only because a held
    // call waits without keeping its server's model locked.
    alpha.Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("answers while held"));
    // Holds are told apart by operation: VerifyUser is held at this moment, but no GetServerInfo
    // call is, so the wait runs out.
    EXPECT_FALSE(alpha.WaitUntilHeld("GetServerInfo", std::chrono::milliseconds(1)));

    alpha.Release("VerifyUser");
    EXPECT_EQ(CodeOf(std::move(held)), 0);
    EXPECT_EQ(CodeOf(VerifyOnThread("alpha")), 0) << "a hold holds one call only";
}

TEST_F(EmbeddedServerTest, AHoldReleasedBeforeItsCallArrivesHoldsNothing)
{
    CKivEmbeddedServer& alpha = MakeServer();
    // Release takes back a hold that no call has reached yet. Were it still armed, the call would
    // wait for the default ten seconds, longer than the five CodeOf allows, and the result would
    // be -1.
    alpha.HoldNext("VerifyUser");
    alpha.Release("VerifyUser");
    EXPECT_EQ(CodeOf(VerifyOnThread("alpha")), 0);
}

TEST_F(EmbeddedServerTest, ACallOnARemovedServerEndsWithoutTouchingFreedMemory)
{
    // Both ways of losing a server are tried. Each pass leaves the directory without "alpha", so
    // the next one can make it again under the same name.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "removed");
        CKivEmbeddedServer& alpha = MakeServer();
        alpha.HoldNext("VerifyUser");
        std::future<int32_t> held = VerifyOnThread("alpha");
        ASSERT_TRUE(alpha.WaitUntilHeld("VerifyUser", kWait));
        // From here on alpha refers to a server that the directory has given up, so the reference
        // must not be used again in this pass.
        if (reset) {
            CKivEmbeddedDirectory::Instance().Reset();
        } else {
            CKivEmbeddedDirectory::Instance().RemoveServer("ALPHA");
        }
        // Removing the server releases the call, which ends on the server it found.
        EXPECT_EQ(CodeOf(std::move(held)), 0);
        // The held call finished on the server it had already found, but a new call looks the name
        // up again and is refused.
        EXPECT_EQ(CodeOf(VerifyOnThread("alpha")), 2);
    }
}

// A held call that is not released ends after the server's hold time-out, which a test sets;
// a new server waits ten seconds.
TEST_F(EmbeddedServerTest, AHeldCallEndsAfterTheHoldTimeOut)
{
    CKivEmbeddedServer& alpha = MakeServer();
    EXPECT_EQ(alpha.GetHoldTimeout(), CKivEmbeddedSwitches::kDefaultHoldTimeout);
    // This call runs on the test's own thread, where nobody could release it, so the time-out is
    // the only thing that lets it return.
    alpha.SetHoldTimeout(std::chrono::milliseconds(20));
    alpha.HoldNext("VerifyUser");
    CKivControlStruct control = Control();
    KivStatusList status{};
    char flag = 7;
    EXPECT_EQ(ClientApiVerifyUser(&control, &flag, nullptr, nullptr, &status), 2);
    // The time-out counts as a refusal, so the caller's flag keeps its marker value.
    EXPECT_EQ(flag, 7);
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, KIV_EMBEDDED_MSG_NOT_RELEASED);
    ClientApiFreeStatusList(&status, false);
    EXPECT_EQ(ClientApiVerifyUser(&control, &flag, nullptr, nullptr, &status), 0) << "a hold holds one call only";
}

// A fault armed for one object fails every call of the operation on that object, until it is
// cleared; the calls on other objects answer as ever, and a fault armed for the next call plays
// first.
TEST_F(EmbeddedServerTest, AFaultOnOneObjectFailsEveryCallOnItUntilCleared)
{
    // Three links are made so that the faulty one has a healthy neighbour on either side, which
    // shows that the fault hits neither the links read before it nor those read after.
    CKivEmbeddedServer& server = MakeServer();
    CKivControlStruct control = Control();
    KivStatusList status{};
    for (const char* name : {"First", "Second", "Third"}) {
        ASSERT_EQ(ClientApiCreateActiveLink(&control, name, 1, nullptr, nullptr, 0, nullptr, nullptr, 1, nullptr, nullptr,
                      nullptr, "help", nullptr, nullptr, nullptr, 0, nullptr, &status),
            0);
    }
    // Reads the link's help text; the message number of a refusal.
    const auto read = [&](const char* name) {
        // Starts as null so that a refused call can be seen to have written nothing, and so that
        // releasing it below is right in both cases.
        char* help = nullptr;
        const int32_t code = ClientApiGetActiveLink(&control, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, &help, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            &status);
        // The text is copied into the answer before the block is released. An answer is either the
        // help text or the message number as digits, so one comparison shows how all three reads
        // went.
        const std::string answer = code == 0 ? std::string(help) : std::to_string(status.statusList[0].messageNum);
        EXPECT_TRUE(code == 0 || help == nullptr);
        KivApiRelease(help);
        ClientApiFreeStatusList(&status, false);
        return answer;
    };
    const auto readAll = [&] {
        // The elements of a braced list are evaluated from left to right, so First is always read
        // first. The check of FailNext below depends on that order.
        return std::vector<std::string>{read("First"), read("Second"), read("Third")};
    };
    server.FailEvery("GetActiveLink", "Second", 2, {{2, 8901, "unreadable", ""}});
    EXPECT_EQ(readAll(), (std::vector<std::string>{"help", "8901", "help"}));
    // The same result a second time shows that the fault stays armed, unlike one from FailNext,
    // which is used up by its calls.
    EXPECT_EQ(readAll(), (std::vector<std::string>{"help", "8901", "help"}));

    // This fault names no object, so it falls on the next read, that of First, and gives 8902.
    // Second still gives 8901 from its own fault, and Third answers.
    server.FailNext("GetActiveLink", 2, {{2, 8902, "next", ""}});
    EXPECT_EQ(readAll(), (std::vector<std::string>{"8902", "8901", "help"}));

    // A fault armed for the object holds for that operation only.
    KivNameList names{};
    EXPECT_EQ(ClientApiGetListActiveLink(&control, nullptr, 0, 0, &names, &status), 0);
    EXPECT_EQ(Names(names).size(), 3u);
    ClientApiFreeNameList(&names, false);
    // Deleting shows that a different operation that names an object works as well while the fault
    // is armed.
    EXPECT_EQ(ClientApiDeleteActiveLink(&control, "Third", 0, &status), 0);

    server.ClearFailures("GetActiveLink", "Second");
    EXPECT_EQ(read("Second"), "help");
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedServerTest, TheObserverRunsOutsideEveryLock)
{
    CKivEmbeddedServer& alpha = MakeServer();
    // Counts the VerifyUser calls the observer sees. The nested call below makes the observer run
    // again, but as GetServerInfo it fails the first condition, so there is no endless recursion.
    int nested = 0;
    CKivEmbeddedDirectory::Instance().SetCallObserver([&](const CKivEmbeddedCallRecord& call) {
        if (call.operation == "VerifyUser" && nested++ == 0) {
            // A call, a change of the model and a look at the log from inside the observer.
            alpha.Lock()->SetUser("demo", "changed");
            // The nested call logs in with the password set just above. It would block here if the
            // server or the directory were still locked while the observer runs.
            CKivControlStruct control = Control("alpha", "demo", "changed");
            KivStatusList status{};
            EXPECT_EQ(ClientApiGetServerInfo(&control, nullptr, nullptr, &status), 0);
            // The outer call is already in the log when the observer is told of it, and the log
            // can be read from there.
            EXPECT_EQ(Calls("VerifyUser"), 1u);
        }
    });
    // The password "changed" becomes valid only when the observer sets it during this very call.
    // The expected 0 therefore also shows that the observer runs before the login is checked.
    CKivControlStruct control = Control("alpha", "demo", "changed");
    KivStatusList status{};
    EXPECT_EQ(ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status), 0);
    EXPECT_EQ(nested, 1);
}

// With the log turned off the calls leave no entries, while the observer and the timer still see
// each call, with the object it names; Reset turns the log back on.
TEST_F(EmbeddedServerTest, TheCallLogCanBeTurnedOff)
{
    MakeServer();
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    // Both callbacks write into these local vectors by reference, so neither may still be
    // installed when a later call arrives after the test has ended.
    std::vector<std::string> observed;
    std::vector<std::string> timed;
    directory.SetCallObserver([&](const CKivEmbeddedCallRecord& call) { observed.push_back(call.operation + " " + call.object); });
    directory.SetCallTimer([&](const CKivEmbeddedCallTime& call) {
        timed.push_back(std::string(call.operation) + " " + std::string(call.object));
    });
    // Clearing comes before turning the log off, so that an entry found later can only stem from
    // the call below.
    directory.ClearCallLog();
    directory.SetCallLogging(false);
    CKivControlStruct control = Control("alpha", "demo", "secret");
    KivStatusList status{};
    // No link "Missing" exists, so the call is refused; the observer and the timer must still be
    // given its name.
    EXPECT_EQ(ClientApiDeleteActiveLink(&control, "Missing", 0, &status), 2);
    ClientApiFreeStatusList(&status, false);
    EXPECT_TRUE(directory.GetCallLog().empty());
    EXPECT_EQ(observed, (std::vector<std::string>{"DeleteActiveLink Missing"}));
    EXPECT_EQ(timed, observed);

    // Reset also drops the servers, so one has to be made again before the next call can succeed
    // and be counted.
    directory.Reset();
    MakeServer();
    EXPECT_EQ(ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status), 0);
    EXPECT_EQ(Calls("VerifyUser"), 1u);
}

TEST_F(EmbeddedServerTest, TheTimerIsToldOfEachCallAsItEnds)
{
    CKivEmbeddedServer& alpha = MakeServer();
    std::vector<std::string> timed;
    // Starts at zero and sums the time of both calls, so the check at the end needs only one of
    // them to report a measurable span.
    std::chrono::nanoseconds total{0};
    CKivEmbeddedDirectory::Instance().SetCallTimer([&](const CKivEmbeddedCallTime& call) {
        // The call has ended: its log entry is there and the server's lock is free.
        EXPECT_EQ(Calls(std::string(call.operation).c_str()), 1u);
        alpha.Lock()->SetUser("demo", "secret");
        // The names are copied into strings of the test's own, so the list doesn't depend on the
        // record once the callback has returned.
        timed.push_back(std::string(call.operation) + " " + std::string(call.server));
        total += call.time;
    });
    CKivControlStruct control = Control("alpha", "demo", "secret");
    KivStatusList status{};
    EXPECT_EQ(ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status), 0);
    // A call that finds no server is timed too, and is reported under the name the caller asked
    // for.
    control = Control("nowhere", "demo", "secret");
    EXPECT_EQ(ClientApiGetServerInfo(&control, nullptr, nullptr, &status), 2);
    ClientApiFreeStatusList(&status, false);
    EXPECT_EQ(timed, (std::vector<std::string>{"VerifyUser alpha", "GetServerInfo nowhere"}));
    EXPECT_GT(total.count(), 0);

    // Reset removes it.
    CKivEmbeddedDirectory::Instance().Reset();
    MakeServer();
    control = Control("alpha", "demo", "secret");
    EXPECT_EQ(ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status), 0);
    // The new call succeeds but adds no third entry, which shows that the timer is gone.
    EXPECT_EQ(timed.size(), 2u);
}

// A server's latency makes each of its calls wait that long inside the call's timed span, a
// refused call too; it is the server's own, and a reset ends it.
TEST_F(EmbeddedServerTest, ALatencyDelaysEveryCallOfItsServerInsideTheCallsTime)
{
    CKivEmbeddedServer& alpha = MakeServer();
    CKivEmbeddedServer& beta = MakeServer("beta");
    EXPECT_EQ(alpha.GetLatency().count(), 0);
    std::map<std::string, std::chrono::nanoseconds> timed;
    // Times are summed by server name. The map creates a missing entry with a zero duration, so
    // the first call can be added like the later ones.
    CKivEmbeddedDirectory::Instance().SetCallTimer(
        [&](const CKivEmbeddedCallTime& call) { timed[std::string(call.server)] += call.time; });
    constexpr std::chrono::milliseconds kLatency{3};
    alpha.SetLatency(kLatency);
    KivStatusList status{};
    // The login of "demo" is accepted and that of "nobody" refused, so both kinds of call are
    // shown to wait.
    for (const char* user : {"demo", "nobody"}) {
        CKivControlStruct control = Control("alpha", user, "secret");
        const auto began = std::chrono::steady_clock::now();
        static_cast<void>(ClientApiVerifyUser(&control, nullptr, nullptr, nullptr, &status));
        // Only the lower limit is checked, because a waiting thread may wake later than asked on a
        // busy machine.
        EXPECT_GE(std::chrono::steady_clock::now() - began, kLatency) << user;
        ClientApiFreeStatusList(&status, false);
    }
    // The timer must have counted both waits: two calls of at least 3 ms give at least 6 ms. A
    // wait outside the timed span would pass the check above but fail here.
    EXPECT_GE(timed["alpha"], 2 * kLatency);
    EXPECT_EQ(beta.GetLatency().count(), 0);

    // After this neither alpha nor beta may be used, so the last check asks a newly made server,
    // which starts without latency.
    CKivEmbeddedDirectory::Instance().Reset();
    EXPECT_EQ(MakeServer().GetLatency().count(), 0);
}

}  // namespace kivembedded_test
