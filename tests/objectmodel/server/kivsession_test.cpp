/*
 * Checks the life of a CKivSession against the embedded sessions: start, restart, end, the
 * connections it holds and the calls it passes on. Initialize obtains two words that identify the
 * API session; the session hands them to its connections, and the tests use them to look up what
 * arrived on the other side. Initial variables and options, as well as queued failures, must be
 * set before the call that is to meet them. The session owns its listed and saved connections, so
 * pointers to them end with removal, Terminate or a replaced saved group.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivsession.h"
#include "platform/kivapi/kivsessionids.h"
#include "platform/kivapi/server/kivembeddedsession.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivsession_test {

class SessionTest : public CKivEmbeddedFixture
{
protected:
    static CKivEmbeddedSessions& Sessions() { return CKivEmbeddedSessions::Instance(); }

    // The embedded session that the session's words name; fails the test when none is open.
    static CKivEmbeddedSession ApiSession(const CKivSession& session)
    {
        CKivEmbeddedSession open;
        // The result is a copy of the session's state at this moment, so requests sent later do
        // not appear in it and a test has to fetch it again.
        EXPECT_TRUE(Sessions().GetSession(session.GetSessionWord1(), session.GetSessionWord2(), open));
        return open;
    }

    void Start(CKivSession& session)
    {
        CKivStatusList status;
        // ASSERT_EQ leaves just this helper when it fails, which is why it returns void; the
        // calling test goes on.
        ASSERT_EQ(session.Initialize(&status, 3, 0, false), 0);
    }
};

TEST_F(SessionTest, InitializeTakesTheWordsReadsTheTextsAndSetsVariables7And8)
{
    // The texts are set before Initialize because the session reads them during its start and
    // keeps them.
    Sessions().SetInitialVariable(KIV_SESSION_VARIABLE_TEXT_FIRST, CKivEmbeddedValue::Text("ten"));
    Sessions().SetInitialVariable(KIV_SESSION_VARIABLE_TEXT_SECOND, CKivEmbeddedValue::Text("eleven"));
    Sessions().FailNext("Initialize", 1, {{1, 61, "licence expires soon", ""}});
    Sessions().FailNext("SetSessionVariable", 1, {{1, 71, "variable 7 noted", ""}});

    CKivSession session;
    session.SetAuthentication("left over");
    CKivStatusList status;
    status.AddStatus(999, 2);
    // A warning is not a start: the session-level calls want 0.
    EXPECT_EQ(session.Initialize(&status, 3, 4, true), 1);
    EXPECT_FALSE(session.IsInitialized());
    EXPECT_EQ(Numbers(status), (std::vector<int32_t>{61, 71}));
    EXPECT_NE(session.GetSessionWord1(), 0);
    EXPECT_NE(session.GetSessionWord2(), 0);
    // Initialize empties the authentication text, so a caller who needs one has to set it after
    // the start.
    EXPECT_STREQ(session.GetAuthentication(), "");
    EXPECT_EQ(session.GetSessionText10(), "ten");
    EXPECT_EQ(session.GetSessionText11(), "eleven");
    const CKivEmbeddedSession open = ApiSession(session);
    // The second and third arguments of Initialize arrive as these two variables.
    EXPECT_EQ(open.variables.at(KIV_SESSION_VARIABLE_INIT_FIRST), CKivEmbeddedValue::Integer(3));
    EXPECT_EQ(open.variables.at(KIV_SESSION_VARIABLE_INIT_SECOND), CKivEmbeddedValue::Integer(4));
    // The true in the last argument sends this one startup request; with false none is sent.
    ASSERT_EQ(open.requests.size(), 1u);
    EXPECT_EQ(open.requests[0].operation, "SessionStartup");

    // The warning left the session unstarted, so this call runs a complete start again and its 0
    // marks the session as started.
    EXPECT_EQ(session.Initialize(&status, 3, 0, false), 0);
    EXPECT_TRUE(session.IsInitialized());
    EXPECT_TRUE(status.GetCount() == 0);
    // Started once, later calls change nothing.
    CKivEmbeddedDirectory::Instance().ClearCallLog();
    // The arguments 5, 5 and true would change variables and send a request if they were used; the
    // empty log shows that the call returns 0 at once.
    EXPECT_EQ(session.Initialize(&status, 5, 5, true), 0);
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().GetCallLog().size(), 0u);
}

TEST_F(SessionTest, AFailedStartLeavesTheSessionWithoutServers)
{
    MakeServer();
    Sessions().FailNext("Initialize", 2, {{2, 90, "no licence", ""}});
    CKivSession session;
    CKivStatusList status;
    EXPECT_EQ(session.Initialize(&status, 3, 0, false), 2);
    EXPECT_FALSE(session.IsInitialized());
    // Just the first entry is compared, so further entries after the cause of the failure are
    // allowed.
    EXPECT_EQ(Numbers(status).front(), 90);
    // The embedded server exists and the login is right, so null comes from the session not being
    // started, and no probe is sent.
    EXPECT_EQ(session.GetServer("alpha", "demo", "secret"), nullptr);
    EXPECT_EQ(session.FindServer("alpha", "demo", "secret"), nullptr);
    EXPECT_EQ(Calls("GetServerInfo"), 0u);
}

TEST_F(SessionTest, TerminateDeletesTheServersAndEndsOnlyAStartedSession)
{
    MakeServer();
    CKivSession session;
    CKivStatusList status;
    EXPECT_EQ(session.Terminate(&status), 0);
    EXPECT_EQ(Calls("Terminate"), 0u);

    Start(session);
    ASSERT_NE(session.GetServer("alpha", "demo", "secret"), nullptr);
    Sessions().FailNext("Terminate", 1, {{1, 80, "bye", ""}});
    // The warning is returned to the caller, but the end still takes effect: the session is no
    // longer started, its list is empty and no API session stays open.
    EXPECT_EQ(session.Terminate(&status), 1);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{80});
    EXPECT_FALSE(session.IsInitialized());
    EXPECT_EQ(session.GetServers().GetCount(), 0);
    EXPECT_EQ(Sessions().GetOpenCount(), 0u);

    // Not started: the servers still go, and the API is not called.
    session.AdoptServer(session.CreateServer("alpha", "demo", "secret"));
    EXPECT_EQ(session.Terminate(&status), 0);
    EXPECT_EQ(session.GetServers().GetCount(), 0);
    // The single call counted here is the one that ended the started session above.
    EXPECT_EQ(Calls("Terminate"), 1u);
}

TEST_F(SessionTest, ReinitializeRestartsAndHandsTheServerTheNewWords)
{
    MakeServer();
    CKivSession session;
    Start(session);
    session.SetAuthentication("ticket");
    CKivServer* server = session.GetServer("alpha", "demo", "secret");
    ASSERT_NE(server, nullptr);
    // The word is remembered so that the restart can be shown to have opened a different API
    // session.
    const int32_t oldWord = session.GetSessionWord1();

    Sessions().FailNext("Terminate", 1, {{1, 81, "ended", ""}});
    CKivStatusList status;
    status.AddStatus(998, 2);
    // The call ends the session, starts it with 3 and 0, gives the server the new words and
    // password, and then sends the pair 6 and 7 under the server's name. The words must be passed
    // on because the server still holds those of the ended session.
    EXPECT_EQ(session.Reinitialize(&status, server, "newpass", 6, 7, true, 3, 0), 0);
    EXPECT_TRUE(session.IsInitialized());
    // Here 81 is added behind the caller's 998, whereas Initialize on its own replaces what the
    // list held.
    EXPECT_EQ(Numbers(status), (std::vector<int32_t>{998, 81}));
    EXPECT_NE(session.GetSessionWord1(), oldWord);
    EXPECT_EQ(Sessions().GetOpenCount(), 1u);
    EXPECT_EQ(server->GetSessionWord1(), session.GetSessionWord1());
    EXPECT_EQ(server->GetControl()->sessionWord2, session.GetSessionWord2());
    EXPECT_STREQ(server->GetPassword(), "newpass");
    // The new start emptied the authentication text, and the server got that.
    EXPECT_STREQ(server->GetControl()->authentication, "");
    const CKivEmbeddedSession open = ApiSession(session);
    EXPECT_EQ(open.variables.at(KIV_SESSION_VARIABLE_INIT_FIRST), CKivEmbeddedValue::Integer(3));
    // The single request is the pair, so the start made inside Reinitialize sends no startup
    // request.
    ASSERT_EQ(open.requests.size(), 1u);
    EXPECT_EQ(open.requests[0].operation, "SessionNamedPair");
    EXPECT_EQ(open.requests[0].name, "alpha");
    EXPECT_EQ(open.requests[0].value1, 6);
    EXPECT_EQ(open.requests[0].value2, 7);

    // Without restart nothing is started again.
    EXPECT_EQ(session.Reinitialize(&status, server, "secret", 1, 2, false, 3, 0), 0);
    // The two starts are the one in Start and the one of the restart. The pair call goes to the
    // session already open, which now has two requests.
    EXPECT_EQ(Calls("Initialize"), 2u);
    EXPECT_EQ(ApiSession(session).requests.size(), 2u);

    // A restart whose start fails leaves no started session behind.
    Sessions().FailNext("Initialize", 2, {{2, 90, "no licence", ""}});
    // The code of the failed start is returned and the previous session is not brought back, so
    // GetServer refuses even the login that worked before.
    EXPECT_EQ(session.Reinitialize(&status, server, "secret", 1, 2, true, 3, 0), 2);
    EXPECT_FALSE(session.IsInitialized());
    EXPECT_EQ(session.GetServer("alpha", "demo", "secret"), nullptr);
}

TEST_F(SessionTest, GetServerMakesEachConnectionOnceAndFindsItByNameOrAlias)
{
    CKivEmbeddedServer& embedded = MakeServer("Alpha");
    // The aliases are set before GetServer probes the server, because the connection learns them
    // from that answer.
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS, CKivEmbeddedValue::Text("alpha-short"));
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS2, CKivEmbeddedValue::Text("alpha.example.org"));
    embedded.Lock()->SetUser("other", "pw");
    CKivSession session;
    EXPECT_EQ(session.GetServer("Alpha", "demo", "secret"), nullptr);
    Start(session);
    session.SetAuthentication("ticket");

    // The new connection comes back probed and carries the session's word and authentication text.
    // Asking again gives the same pointer, so the probe count stays at 1.
    CKivServer* server = session.GetServer("Alpha", "demo", "secret");
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->IsInfoLoaded());
    EXPECT_EQ(server->GetSessionWord1(), session.GetSessionWord1());
    EXPECT_STREQ(server->GetControl()->authentication, "ticket");
    EXPECT_EQ(session.GetServer("Alpha", "demo", "secret"), server);
    EXPECT_EQ(session.GetServers().GetCount(), 1);
    EXPECT_EQ(Calls("GetServerInfo"), 1u);

    struct Case
    {
        const char* name;
        const char* user;
        const char* password;
        bool found;
    };
    // Server names and aliases match without regard to case, but user and password must match
    // exactly: "Secret" and "Demo" find nothing. An empty name finds nothing either.
    const Case cases[] = {
        {"ALPHA", "demo", "secret", true},
        {"alpha-short", "demo", "secret", true},
        {"ALPHA.EXAMPLE.ORG", "demo", "secret", true},
        {"alpha", "demo", "Secret", false},
        {"alpha", "Demo", "secret", false},
        {"beta", "demo", "secret", false},
        {"", "demo", "secret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session.FindServer(c.name, c.user, c.password), c.found ? server : nullptr);
    }

    // The server is the same but the login differs, so a second connection is made and the first
    // one stays listed.
    CKivServer* other = session.GetServer("alpha", "other", "pw");
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, server);
    EXPECT_EQ(session.GetServers().GetCount(), 2);
}

TEST_F(SessionTest, GetServerRefusesTextsTheControlRecordCannotHold)
{
    // The embedded server gets the longest texts that are accepted, 64, 254 and 30 characters, so
    // the last call below can log on with them unshortened.
    MakeServer(std::string(64, 's'), std::string(254, 'u'), std::string(30, 'p'));
    CKivSession session;
    Start(session);
    // Each row exceeds one limit by a single character and keeps the other two texts at their
    // maximum, so a refusal points to one length check.
    const struct
    {
        std::string name;
        std::string user;
        std::string password;
    } tooLong[] = {
        {std::string(65, 's'), std::string(254, 'u'), std::string(30, 'p')},
        {std::string(64, 's'), std::string(255, 'u'), std::string(30, 'p')},
        {std::string(64, 's'), std::string(254, 'u'), std::string(31, 'p')},
    };
    for (const auto& c : tooLong) {
        EXPECT_EQ(session.GetServer(c.name.c_str(), c.user.c_str(), c.password.c_str()), nullptr);
        // The refusal comes before anything is listed or probed, so no half-made connection
        // remains.
        EXPECT_EQ(session.GetServers().GetCount(), 0);
    }
    EXPECT_EQ(Calls("GetServerInfo"), 0u);

    CKivServer* longest = session.GetServer(std::string(64, 's').c_str(), std::string(254, 'u').c_str(),
        std::string(30, 'p').c_str());
    ASSERT_NE(longest, nullptr);
    EXPECT_TRUE(longest->IsInfoLoaded());
}

TEST_F(SessionTest, RemoveAdoptAndCreateKeepOneOwnerPerServer)
{
    CKivSession session;
    Start(session);
    // Made without a probe and not listed.
    CKivServer* first = session.CreateServer("alpha", "demo", "secret");
    EXPECT_EQ(Calls("GetServerInfo"), 0u);
    EXPECT_EQ(session.GetServers().GetCount(), 0);
    EXPECT_EQ(first->GetSessionWord1(), session.GetSessionWord1());

    // The changed word shows what adopting updates: 4711 is left as it is, while the
    // authentication text set afterwards is handed over.
    first->SetSessionWord1(4711);
    session.SetAuthentication("ticket");
    EXPECT_EQ(session.AdoptServer(first), first);
    EXPECT_EQ(first->GetSessionWord1(), 4711);
    EXPECT_STREQ(first->GetControl()->authentication, "ticket");
    // Adopting a listed pointer again must not add a second entry, or the session would delete the
    // same server twice.
    session.AdoptServer(first);
    EXPECT_EQ(session.GetServers().GetCount(), 1);

    session.AdoptServer(session.CreateServer("ALPHA", "demo", "secret"));
    CKivServer* kept = session.AdoptServer(session.CreateServer("alpha", "demo", "other"));
    // The list holds three connections here. Two match once case is ignored, and both are removed
    // in one call; the third has another password and stays. The pointer first is invalid from
    // here on.
    session.RemoveServer("alpha", "demo", "secret");
    ASSERT_EQ(session.GetServers().GetCount(), 1);
    EXPECT_EQ(session.GetServers().GetAt(0), kept);
}

TEST_F(SessionTest, SavedServersComeBackInOrderAndThoseMadeMeanwhileAreDeleted)
{
    CKivSession session;
    Start(session);
    CKivServer* a = session.AdoptServer(session.CreateServer("a", "demo", "secret"));
    CKivServer* b = session.AdoptServer(session.CreateServer("b", "demo", "secret"));
    // Saving moves the connections out of the active list without copying them, so a and b remain
    // valid and are later compared as pointers.
    session.SaveServers();
    EXPECT_EQ(session.GetServers().GetCount(), 0);
    session.AdoptServer(session.CreateServer("c", "demo", "secret"));
    // The connection c, adopted in the meantime, is deleted and the saved group takes its place.
    session.RestoreServers();
    ASSERT_EQ(session.GetServers().GetCount(), 2);
    EXPECT_EQ(session.GetServers().GetAt(0), a);
    EXPECT_EQ(session.GetServers().GetAt(1), b);
    EXPECT_EQ(session.GetSavedServers().GetCount(), 0);

    // Setting aside twice deletes the first group instead of losing it (the leak check of
    // the sanitizer build sees the difference).
    session.SaveServers();
    session.AdoptServer(session.CreateServer("d", "demo", "secret"));
    session.SaveServers();
    // The saved list now holds d alone. The pointers a and b refer to deleted servers here, so the
    // check goes by the name of d.
    ASSERT_EQ(session.GetSavedServers().GetCount(), 1);
    EXPECT_STREQ(session.GetSavedServers().GetAt(0)->GetServerName(), "d");
}

TEST_F(SessionTest, OptionsAndVariablesGoToTheApiSession)
{
    Sessions().SetInitialOption(KIV_SESSION_OPTION_TEXT, CKivEmbeddedValue::Text("option text"));
    Sessions().SetInitialOption(KIV_SESSION_OPTION_NUMBER, CKivEmbeddedValue::Integer(12));
    CKivSession session;
    // The stale text and the 5 show that a read refused for lack of a started session still resets
    // its output, to an empty text and to 0.
    CGNString text("stale");
    int32_t number = 5;
    // Not started: no call.
    EXPECT_FALSE(session.GetOptionText(text));
    EXPECT_FALSE(session.GetOptionInt(number));
    EXPECT_FALSE(session.SetOptionInt(1));
    EXPECT_FALSE(session.NamedTextCallA("n", "t"));
    EXPECT_FALSE(session.NamedTextCallB("n", "t"));
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().GetCallLog().size(), 0u);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(number, 0);

    Start(session);
    EXPECT_TRUE(session.GetOptionText(text));
    EXPECT_EQ(text, "option text");
    EXPECT_TRUE(session.GetOptionInt(number));
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(session.SetOptionInt(44));
    session.SetOption5();
    session.SetOption(300, -2);
    // This call answers with a status code, where 0 is success, unlike the true and false of its
    // neighbours.
    EXPECT_EQ(session.SetStartupVariable(), 0);
    EXPECT_TRUE(session.NamedTextCallA("name-a", "text-a"));
    EXPECT_TRUE(session.NamedTextCallB("name-b", "text-b"));
    EXPECT_TRUE(session.NamedPairCall("pair", 1, 2));
    EXPECT_TRUE(session.PairCall(3, 4));
    EXPECT_TRUE(session.Startup());

    // The state is fetched after the last call, because the copy does not follow later changes.
    const CKivEmbeddedSession open = ApiSession(session);
    EXPECT_EQ(open.options.at(KIV_SESSION_OPTION_NUMBER), CKivEmbeddedValue::Integer(44));
    EXPECT_EQ(open.options.at(KIV_SESSION_OPTION_FIXED), (CKivEmbeddedValue{KIV_DATA_TYPE_ULONG, 390600, ""}));
    EXPECT_EQ(open.options.at(300), CKivEmbeddedValue::Integer(-2));
    EXPECT_EQ(open.variables.at(KIV_SESSION_VARIABLE_STARTUP), CKivEmbeddedValue::Integer(1));
    std::vector<std::string> sent;
    for (const CKivEmbeddedSessionRequest& request : open.requests) {
        // Each request becomes one text of operation, name, text and both numbers, so a single
        // comparison covers the order and the unused fields. The named pair, for example, gives
        // "SessionNamedPair:pair::1:2" with an empty text.
        sent.push_back(request.operation + ":" + request.name + ":" + request.text + ":"
            + std::to_string(request.value1) + ":" + std::to_string(request.value2));
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"SessionNamedTextA:name-a:text-a:0:0",
                        "SessionNamedTextB:name-b:text-b:0:0", "SessionNamedPair:pair::1:2",
                        "SessionPair:::3:4", "SessionStartup:::0:0"}));
}

TEST_F(SessionTest, EverySessionCallAnswersItsFailure)
{
    CKivSession session;
    Start(session);
    struct Case
    {
        const char* operation;
        // The lambdas refer to session, text and number by reference, so these must be declared
        // before the cases and outlive them.
        std::function<bool()> call;
    };
    CGNString text;
    int32_t number = 0;
    const Case cases[] = {
        {"GetSessionOption", [&] { return session.GetOptionText(text); }},
        {"GetSessionOption", [&] { return session.GetOptionInt(number); }},
        {"SetSessionOption", [&] { return session.SetOptionInt(1); }},
        {"SessionNamedTextA", [&] { return session.NamedTextCallA("n", "t"); }},
        {"SessionNamedTextB", [&] { return session.NamedTextCallB("n", "t"); }},
        {"SessionNamedPair", [&] { return session.NamedPairCall("n", 1, 2); }},
        {"SessionStartup", [&] { return session.Startup(); }},
        {"SessionPair", [&] { return session.PairCall(1, 2); }},
        {"SetSessionVariable", [&] { return session.SetStartupVariable() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A warning is a failure at the session level.
        Sessions().FailNext(c.operation, 1, {{1, 70, "warning", ""}});
        EXPECT_FALSE(c.call());
        Sessions().FailNext(c.operation, 2, {{2, 71, "error", ""}});
        EXPECT_FALSE(c.call());
    }
    // With nothing left in the queue the call succeeds again, so a queued failure affects one call
    // and leaves no trace in the session.
    EXPECT_EQ(session.SetStartupVariable(), 0);

    // A failed read of the session texts leaves them empty.
    Sessions().FailNext("GetSessionVariable", 2, {});
    Sessions().SetInitialVariable(KIV_SESSION_VARIABLE_TEXT_SECOND, CKivEmbeddedValue::Text("eleven"));
    CKivStatusList status;
    // The session has to end first, because Initialize on a started session returns without
    // reading the texts. A code below 2 allows success or a warning.
    EXPECT_LT(session.Terminate(&status), 2);
    // The queued failure meets the first read, so text 10 stays empty; the second read gets
    // "eleven". The start itself still answers 0, as a missing text does not prevent it.
    EXPECT_EQ(session.Initialize(&status, 3, 0, false), 0);
    EXPECT_TRUE(session.GetSessionText10().IsEmpty());
    EXPECT_EQ(session.GetSessionText11(), "eleven");
}

}  // namespace kivsession_test
