/*
 * Checks the embedded server's session calls: opening and ending sessions, their variables and
 * options, the refusals, and the switches that make a call fail or wait. The tests make the client
 * calls and look at the result through CKivEmbeddedSessions::Instance(), which holds the sessions
 * and switches for the whole process. A switch is armed first and acts on the next call of the
 * given name. Status lists are reused from call to call, so a refused call's list is read and
 * emptied through FirstMessage before the next one.
 */
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivsessionids.h"
#include "platform/kivapi/server/kivembeddedsession.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/threadedsuite.h"

namespace kivembeddedsession_test {

using EmbeddedSessionTest = CKivEmbeddedFixture;

// Returns the first message number, or 0 if there is none, and releases the list, so it can be
// called only once for each refusal.
int32_t FirstMessage(KivStatusList& status)
{
    const int32_t number = status.numItems > 0 ? status.statusList[0].messageNum : 0;
    ClientApiFreeStatusList(&status, false);
    return number;
}

VORLIX_THREADED_SUITE(EmbeddedSessionTest);

TEST_F(EmbeddedSessionTest, SessionsAreNamedByTheWordsThatInitializeWrites)
{
    CKivControlStruct control = Control();
    KivStatusList status{};
    ASSERT_EQ(ClientApiInitialize(&control, &status), 0);
    EXPECT_NE(control.sessionWord1, 0);
    // The two words must differ, or the swapped record further down would name the same session
    // and prove nothing.
    EXPECT_NE(control.sessionWord2, control.sessionWord1);
    EXPECT_STREQ(control.server, "alpha");
    CKivControlStruct second{};
    ASSERT_EQ(ClientApiInitialize(&second, &status), 0);
    EXPECT_NE(second.sessionWord1, control.sessionWord1);
    // Counts every session in the process, so the exact number holds only if the test began with
    // none open.
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 2u);

    // Words in the wrong places, or of an ended session, name no session.
    CKivControlStruct swapped{};
    swapped.sessionWord1 = control.sessionWord2;
    swapped.sessionWord2 = control.sessionWord1;
    EXPECT_EQ(ClientApiSessionStartup(&swapped, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_NO_SESSION);
    ASSERT_EQ(ClientApiTerminate(&control, &status), 0);
    // The same record once more: its session has ended, so the call is refused and the count goes
    // down by one only, leaving the second session.
    EXPECT_EQ(ClientApiTerminate(&control, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_NO_SESSION);
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 1u);

    // A refused start opens nothing and writes no words.
    CKivEmbeddedSessions::Instance().FailNext("Initialize", 2, {{2, 90, "no licence", ""}});
    CKivControlStruct refused{};
    EXPECT_EQ(ClientApiInitialize(&refused, &status), 2);
    EXPECT_EQ(FirstMessage(status), 90);
    // The record began zeroed, so 0 shows that the refused call did not write to it.
    EXPECT_EQ(refused.sessionWord1, 0);
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 1u);
}

TEST_F(EmbeddedSessionTest, VariablesAndOptionsKeepTheValuesSetAndHandOutCopies)
{
    // Set before Initialize, as the session takes its initial options when it opens.
    CKivEmbeddedSessions::Instance().SetInitialOption(KIV_SESSION_OPTION_TEXT, CKivEmbeddedValue::Text("initial"));
    CKivControlStruct control{};
    KivStatusList status{};
    ASSERT_EQ(ClientApiInitialize(&control, &status), 0);

    KivValueStruct value{};
    ASSERT_EQ(ClientApiGetSessionOption(&control, KIV_SESSION_OPTION_TEXT, &value, &status), 0);
    // Fatal on failure, because the next line reads the text member of the union.
    ASSERT_EQ(value.dataType, static_cast<uint32_t>(KIV_DATA_TYPE_CHAR));
    EXPECT_STREQ(value.u.charVal, "initial");
    ClientApiFreeValue(&value, false);

    KivValueStruct text{};
    text.dataType = KIV_DATA_TYPE_CHAR;
    char words[] = "kept text";
    text.u.charVal = words;
    ASSERT_EQ(ClientApiSetSessionVariable(&control, 12, &text, &status), 0);
    // Changes the caller's buffer after the call. Reading back "kept text" shows that the session
    // holds a copy and not the pointer.
    words[0] = 'X';
    ASSERT_EQ(ClientApiGetSessionVariable(&control, 12, &value, &status), 0);
    EXPECT_STREQ(value.u.charVal, "kept text");
    ClientApiFreeValue(&value, false);

    EXPECT_EQ(ClientApiGetSessionVariable(&control, 13, &value, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE);
    // A refused read must leave no value behind, so there is nothing to free.
    EXPECT_EQ(value.dataType, 0u);
    // A missing value is refused with the same message as a variable that was never set.
    EXPECT_EQ(ClientApiSetSessionOption(&control, 1, nullptr, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE);
}

// The session calls' refusals, each with the number it answers: a call that names no open
// session, a value never set or not given, and a call held past the hold time-out.
TEST_F(EmbeddedSessionTest, RefusalsAnswerTheirMessages)
{
    CKivControlStruct control{};
    KivStatusList status{};
    ASSERT_EQ(ClientApiInitialize(&control, &status), 0);
    // Opened and ended at once, to have words that were valid but no longer name a session.
    CKivControlStruct ended{};
    ASSERT_EQ(ClientApiInitialize(&ended, &status), 0);
    ASSERT_EQ(ClientApiTerminate(&ended, &status), 0);
    CKivEmbeddedSessions& sessions = CKivEmbeddedSessions::Instance();
    // The last case holds a call that nobody releases, so the time-out is what ends it; 1 ms keeps
    // the test short.
    sessions.SetHoldTimeout(std::chrono::milliseconds(1));
    KivValueStruct value{};
    struct Case
    {
        const char* name;
        std::function<int32_t()> call;
        int32_t message;
    };
    // The calls are wrapped and run in the loop, one after the other. This way the hold is armed
    // only when its own case runs and cannot catch an earlier call.
    const Case cases[] = {
        {"no control record", [&] { return ClientApiSessionStartup(nullptr, &status); }, KIV_EMBEDDED_MSG_NO_SESSION},
        {"an ended session", [&] { return ClientApiGetSessionVariable(&ended, 10, &value, &status); },
            KIV_EMBEDDED_MSG_NO_SESSION},
        {"a variable never set", [&] { return ClientApiGetSessionVariable(&control, 99, &value, &status); },
            KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE},
        {"an option never set", [&] { return ClientApiGetSessionOption(&control, 99, &value, &status); },
            KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE},
        {"no value given", [&] { return ClientApiSetSessionVariable(&control, 12, nullptr, &status); },
            KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE},
        {"held and not released",
            [&] {
                sessions.HoldNext("SessionPair");
                return ClientApiSessionPair(&control, 1, 2, &status);
            },
            KIV_EMBEDDED_MSG_NOT_RELEASED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), 2);
        EXPECT_EQ(FirstMessage(status), c.message);
        // Value is shared by the cases, so a refused read that wrote to it would show here.
        EXPECT_EQ(value.dataType, 0u);
    }
    // Filled by GetSession. The SessionPair call above would have left a request in it had it been
    // carried out after the time-out.
    CKivEmbeddedSession open;
    ASSERT_TRUE(sessions.GetSession(control.sessionWord1, control.sessionWord2, open));
    EXPECT_TRUE(open.requests.empty()) << "a call held past the time-out does nothing";
}

// A session call is held like any other: a test holds Initialize while a thread logs in.
TEST_F(EmbeddedSessionTest, TheHoldSwitchHoldsASessionCall)
{
    CKivEmbeddedSessions& sessions = CKivEmbeddedSessions::Instance();
    sessions.HoldNext("Initialize");
    // Needs a thread of its own, since the held call blocks its caller. Without std::launch::async
    // the work could be put off until get(), and the wait below would never see the call.
    std::future<int32_t> login = std::async(std::launch::async, [] {
        CKivControlStruct control{};
        KivStatusList status{};
        const int32_t code = ClientApiInitialize(&control, &status);
        ClientApiFreeStatusList(&status, false);
        // Ends the session it opened, so the result is 0 only if both calls succeeded.
        return code == 0 ? ClientApiTerminate(&control, &status) : code;
    });
    ASSERT_TRUE(sessions.WaitUntilHeld("Initialize", std::chrono::seconds(5)));
    // The call is stopped before it opens the session, though it is already counted as made, as
    // the check of Calls below shows.
    EXPECT_EQ(sessions.GetOpenCount(), 0u);
    // A wait of 0 ms only asks whether the thread has finished; a time-out means that it is still
    // held.
    EXPECT_EQ(login.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(Calls("Initialize"), 1u);

    sessions.Release("Initialize");
    // Bounded, so a release that does not work fails here instead of blocking in get().
    ASSERT_EQ(login.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(login.get(), 0);
    EXPECT_EQ(Calls("Terminate"), 1u);
    EXPECT_EQ(sessions.GetOpenCount(), 0u);
}

// The directory's reset leaves the session calls' switches as a new process has them.
TEST_F(EmbeddedSessionTest, AResetForgetsTheSwitches)
{
    CKivEmbeddedSessions& sessions = CKivEmbeddedSessions::Instance();
    // All three switches are set and none is used up, so the reset has each of them to clear.
    sessions.SetHoldTimeout(std::chrono::milliseconds(5));
    sessions.FailNext("Initialize", 2, {{2, 90, "no licence", ""}});
    sessions.HoldNext("Initialize");
    CKivEmbeddedDirectory::Instance().Reset();
    EXPECT_EQ(sessions.GetHoldTimeout(), CKivEmbeddedSwitches::kDefaultHoldTimeout);
    CKivControlStruct control{};
    KivStatusList status{};
    // Success covers both one-time switches: an armed failure would answer 2, and a hold left in
    // place would end in a refusal, since nothing releases it.
    EXPECT_EQ(ClientApiInitialize(&control, &status), 0);
    EXPECT_EQ(ClientApiTerminate(&control, &status), 0);
}

}  // namespace kivembeddedsession_test
