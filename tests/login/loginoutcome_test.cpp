// The end of a login: the error report built from the servers' results (title, problem, detail
// lines), the override question for a user connected elsewhere, and servers dropped from the
// client session.
#include "login/loginoutcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "login/loginerrordlg.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivsession.h"
#include "platform/kivapi/server/kivembeddedsession.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/win32/automation/automation.h"
#include "resources/resource.h"
#include "tests/login/logintesthost.h"
#include "tests/support/kivembeddedfixture.h"

namespace loginoutcome_test {

std::string Text(HWND window)
{
    char text[4096] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

CKivStatusStruct Entry(uint32_t type, int32_t number)
{
    CKivStatusStruct status;
    status.SetMessageType(type);
    status.SetMessageNum(number);
    status.SetMessageText(("message " + std::to_string(number)).c_str());
    return status;
}

// An owner with a client session of its own, whose connections are the session's.
class CSessionOwner : public logintesthost::CTestOwner
{
public:
    CKivSession& GetSession() override { return m_session; }
    CKivServer* GetServer(CString server) override
    {
        return m_session.FindServer(CGNString(server), CGNString("demo"), CGNString("secret"));
    }
    CKivSession m_session;
};

class LoginOutcomeTest : public CKivEmbeddedFixture
{
protected:
    // The report as shown: caption, problem, hint and details; empty when nothing was shown.
    struct CShown
    {
        NLoginOutcome::EShown result;
        std::string caption;
        std::string problem;
        std::string hint;
        std::string details;
    };
    CShown Show(CLoginErrorDlg& report, CLoginOwner& owner)
    {
        CShown shown{};
        const std::size_t pending = automation::PendingScripts();
        automation::OnDialog(IDD_LOGIN_ERROR, [&](HWND hwnd) {
            shown.caption = Text(hwnd);
            shown.problem = Text(automation::Control(hwnd, IDC_ERROR_PROBLEM));
            shown.hint = Text(automation::Control(hwnd, IDC_ERROR_HINT));
            shown.details = Text(automation::Control(hwnd, IDC_ERROR_DETAILS));
            automation::Click(automation::Control(hwnd, IDOK));
        });
        shown.result = NLoginOutcome::ShowOutcome(report, owner);
        // A script left over from a report that was not shown runs for the next one.
        EXPECT_EQ(automation::PendingScripts(), pending + (shown.result == NLoginOutcome::kReportShown ? 0 : 1));
        return shown;
    }

    automation::Session m_driver;
};

// The report for each table of server results: per attempted server its status lines, the
// driver's own messages when none connected, and the title that says whether all connected.
TEST_F(LoginOutcomeTest, ReportsTheServersResults)
{
    const std::string hint = "Is the server included in the server list in the Account dialog?";
    const std::string allIn = "Logged In to All Servers";
    const std::string notAll = "Not Logged In to All Servers";
    const std::string warnings = "One (or more) servers returned warnings during login!";
    const std::string unavailable = "One (or more) servers were unavailable for login!";
    const std::string noServer = "Unable to successfully log in to any server.";
    struct Case {
        const char* name;
        std::vector<std::string> attempted;
        std::vector<std::vector<int32_t>> numbers; // status entries per server
        int connected;
        int prefServerFailed;
        bool shown;
        std::string title;
        std::string problem;
        std::vector<std::string> mentioned; // texts the details hold, in order
    };
    const Case cases[] = {
        {"all connected", {"alpha", "beta"}, {{}, {}}, 2, 0, false, "", "", {}},
        {"all connected, one warning", {"alpha", "beta"}, {{}, {51}}, 2, 0, true, allIn, warnings,
            {"message 51", "server: beta"}},
        {"some refused", {"alpha", "beta"}, {{51}, {623}}, 1, 0, true, notAll, unavailable,
            {"message 51", "server: alpha", "message 623", "server: beta"}},
        {"all refused", {"alpha", "beta"}, {{623}, {90}}, 0, 0, true, notAll, unavailable,
            {"message 623", "message 90", noServer}},
        {"preference server gave no preferences", {"pref"}, {{}}, 0, 1, true, notAll, unavailable,
            {"Cannot login to pref as a preference server.", "user: demo,  server: pref", noServer}},
        // The driver emptied its lists after the refusal; every attempted server is reported.
        {"preference server refused", {"pref", "alpha", "beta"}, {{}, {623}, {52}}, 2, 0, true, notAll,
            unavailable, {"message 623", "server: alpha", "message 52", "server: beta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CKivStatusList> lists(c.attempted.size());
        std::vector<NLoginOutcome::CAttemptedServer> attempted;
        for (std::size_t i = 0; i < c.attempted.size(); ++i) {
            attempted.push_back({c.attempted[i].c_str(), &lists[i]});
            for (int32_t number : c.numbers[i]) {
                lists[i].Add(Entry(number < 100 ? CKivStatusStruct::kWarning : CKivStatusStruct::kError, number));
            }
        }
        logintesthost::CTestOwner owner;
        CLoginErrorDlg report(&owner, nullptr);
        NLoginOutcome::ProcessErrorMessages(report, attempted, c.connected, "demo", c.prefServerFailed, "pref");
        for (const CKivStatusList& list : lists) {
            EXPECT_EQ(list.GetCount(), 0) << "reported lists are emptied";
        }
        const CShown shown = Show(report, owner);
        EXPECT_EQ(shown.result, c.shown ? NLoginOutcome::kReportShown : NLoginOutcome::kNothingShown);
        if (!c.shown) {
            continue;
        }
        EXPECT_EQ(shown.caption.rfind(c.title, 0), 0u) << shown.caption;
        EXPECT_EQ(shown.problem, c.problem);
        EXPECT_EQ(shown.hint, hint);
        std::size_t at = 0;
        for (const std::string& text : c.mentioned) {
            at = shown.details.find(text, at);
            EXPECT_NE(at, std::string::npos) << text << " in " << shown.details;
        }
    }
}

// A user connected from another machine is asked whether to override; Yes with a session that
// takes the request logs in again; No, no session, or a session that refuses shows the report.
TEST_F(LoginOutcomeTest, OffersToOverrideAConnectionFromAnotherMachine)
{
    MakeServer("alpha");
    struct Case {
        const char* name;
        int answer;
        bool session;
        int32_t fault; // status of the session call, 0 for none
        NLoginOutcome::EShown expected;
    };
    const Case cases[] = {
        {"yes", IDYES, true, 0, NLoginOutcome::kLoginAgain},
        {"yes, a warning", IDYES, true, 1, NLoginOutcome::kLoginAgain},
        {"yes, refused", IDYES, true, 2, NLoginOutcome::kReportShown},
        {"yes without a session", IDYES, false, 0, NLoginOutcome::kReportShown},
        {"no", IDNO, true, 0, NLoginOutcome::kReportShown},
    };
    std::size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSessionOwner withSession;
        logintesthost::CTestOwner without;
        CLoginOwner& owner = c.session ? static_cast<CLoginOwner&>(withSession) : without;
        CKivStatusList status;
        ASSERT_EQ(withSession.m_session.Initialize(&status, 3, 0, false), 0);
        if (c.fault != 0) {
            CKivEmbeddedSessions::Instance().FailNext("SetSessionVariable", c.fault, {{static_cast<uint32_t>(c.fault), 91, "refused", ""}});
        }
        CLoginErrorDlg report(&owner, nullptr);
        CKivStatusList elsewhere;
        elsewhere.Add(Entry(CKivStatusStruct::kError, KIV_MSG_CONNECTED_ELSEWHERE));
        report.AddStatusListText(elsewhere, "demo", "alpha");
        automation::AnswerMessageBox(c.answer);
        const CShown shown = Show(report, owner);
        EXPECT_EQ(shown.result, c.expected);
        ASSERT_EQ(automation::MessageBoxes().size(), ++asked);
        EXPECT_EQ(automation::MessageBoxes().back().text,
            "This user is currently connected from another machine.  Would you like to attempt to override the "
            "existing connection?");
        CKivStatusList ended;
        EXPECT_LT(withSession.m_session.Terminate(&ended), 2);
    }
}

// Servers the owner knows leave the session, one it does not know is skipped, and the session
// is started again in every case.
TEST_F(LoginOutcomeTest, DisconnectingSkipsUnknownServersAndRestartsTheSession)
{
    MakeServer("alpha");
    MakeServer("beta");
    CSessionOwner owner;
    CKivStatusList status;
    ASSERT_EQ(owner.m_session.Initialize(&status, 3, 0, false), 0);
    const CGNString user("demo"), password("secret");
    auto connect = [&] {
        for (const char* name : {"alpha", "beta"}) {
            ASSERT_NE(owner.m_session.GetServer(CGNString(name), user, password), nullptr);
        }
    };
    connect();
    const std::size_t starts = Calls("Initialize");

    CKivServerNameList servers;
    for (const char* name : {"alpha", "unknown", "beta"}) {
        ASSERT_TRUE(servers.AddItem(CKivServerNameType(name)));
    }
    EXPECT_EQ(NLoginOutcome::DisconnectFromServers(owner, servers, user, password), 0) << "one was skipped";
    EXPECT_EQ(owner.GetServer("alpha"), nullptr);
    EXPECT_EQ(owner.GetServer("beta"), nullptr);
    EXPECT_TRUE(owner.m_session.IsInitialized());
    EXPECT_EQ(Calls("Initialize"), starts + 1);

    servers.DeleteItem(1);
    connect();
    EXPECT_EQ(NLoginOutcome::DisconnectFromServers(owner, servers, user, password), 1);
    EXPECT_EQ(owner.GetServer("alpha"), nullptr);

    connect();
    CKivEmbeddedSessions::Instance().FailNext("Initialize", 2, {{2, 90, "no licence", ""}});
    EXPECT_EQ(NLoginOutcome::DisconnectFromServers(owner, servers, user, password), 1);
    EXPECT_FALSE(owner.m_session.IsInitialized()) << "a failed start leaves the session stopped";
    logintesthost::CTestOwner noSession;
    EXPECT_EQ(NLoginOutcome::DisconnectFromServers(noSession, servers, user, password), 0);
    EXPECT_LT(owner.m_session.Terminate(&status), 2);
}

} // namespace loginoutcome_test
