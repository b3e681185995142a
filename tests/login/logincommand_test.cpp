// The login driver as a host runs it: logins to one, two and eight embedded servers (one of them
// refusing the password, one slow, one failing at its first call) with the outcome, the error
// report and the status window's lines; Skip and Cancel at each moment of a login; the faults of
// a thread that cannot start, a thread given up while it holds the owner's lock and a thread that
// ends on its own; the home path judged on every login; and a login through the single sign-on
// module. After each case no thread, kernel handle or lock is left.
#include "login/logincommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/kivmemorypreferenceset.h"
#include "foundation/nappenvironment.h"
#include "login/loginerrordlg.h"
#include "login/loginobjects.h"
#include "objectmodel/server/kivsession.h"
#include "platform/kivapi/server/kivembedded.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "platform/win32/winthread.h"
#include "resources/resource.h"
#include "tests/login/logintesthost.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/tempfolder.h"
#include "tests/support/threadedsuite.h"

namespace logincommand_test {

using logintesthost::CScriptedThread;
using logintesthost::kWaitMs;
using logintesthost::Eventually;
using logintesthost::Step;

std::string Text(HWND window)
{
    char text[2048] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool IsFreeByName(const char* name)
{
    HANDLE lock = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, name);
    if (lock == nullptr) {
        return false;
    }
    const bool free = WaitForSingleObject(lock, 0) == WAIT_OBJECT_0;
    if (free) {
        ReleaseSemaphore(lock, 1, nullptr);
    }
    CloseHandle(lock);
    return free;
}

bool IsSetByName(const char* name)
{
    HANDLE event = OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
    const bool set = event != nullptr && WaitForSingleObject(event, kWaitMs) == WAIT_OBJECT_0;
    if (event != nullptr) {
        CloseHandle(event);
    }
    return set;
}

// What a user enters in the Login dialog before pressing OK.
struct CLoginEntry
{
    std::string user = "demo";
    std::string password = "secret";
    std::string prefServer; // typed into its field when not empty
    std::function<void()> before;
};

void Retype(HWND field, const std::string& text)
{
    automation::Click(field);
    SendMessageA(field, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    automation::PressKey(VK_DELETE);
    automation::TypeText(text);
}

// A preference set that counts the sets alive, so that each is shown deleted exactly once.
class CCountedSet : public CKivMemoryPreferenceSet
{
public:
    explicit CCountedSet(const std::string& listOfServers)
    {
        ++s_alive;
        CGNString value(listOfServers.c_str());
        SetValue("ListOfServers", value, nullptr, nullptr);
    }
    ~CCountedSet() override { --s_alive; }
    static inline std::atomic<int> s_alive{0};
};

// The host: a login thread per server following the server's script, each of which tells the
// test when its object is gone; it records what the driver tells it and the status window's
// summary lines.
class CHostOwner : public logintesthost::CTestOwner
{
public:
    ~CHostOwner() override { Reset(); }

    // Ready for the next case.
    void Reset()
    {
        for (HANDLE gone : m_gone) {
            CloseHandle(gone);
        }
        m_gone.clear();
        m_scripts.clear();
        m_onCreate = nullptr;
        m_onSignal = nullptr;
        m_makeThread = nullptr;
        m_created.clear();
        m_passwords.clear();
        m_completed.clear();
        m_preferencesSet.clear();
        m_signals.clear();
        m_summary.reset();
        m_connections.clear();
        m_listsOfServers.clear();
        m_disconnected.clear();
        m_handed.reset();
    }

    CLoginThread* CreateLoginThread(CString& user, CString& password, CGNString& server, CKivStatusList* status,
        CString& statusText) override
    {
        const std::string name = server.CStr();
        m_created.push_back(name);
        m_passwords.push_back(static_cast<const char*>(password));
        if (m_onCreate) {
            m_onCreate(name);
        }
        if (m_makeThread) {
            if (CLoginThread* thread = m_makeThread(name, user, password, server, status, statusText)) {
                return thread;
            }
        }
        auto it = m_scripts.find(name);
        auto* thread = new CScriptedThread(
            user, password, server, status, &statusText, it != m_scripts.end() ? it->second : m_steps);
        thread->m_preferences = m_preferences;
        if (auto list = m_listsOfServers.find(name); list != m_listsOfServers.end()) {
            // A preference server: each of its threads hands over a set of its own.
            thread->m_preferences = new CCountedSet(list->second);
        }
        thread->m_gone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_gone.push_back(thread->m_gone);
        return thread;
    }
    int DoThreadSignalLogin(int signalCount) override
    {
        if (m_onSignal) {
            m_onSignal();
        }
        return CTestOwner::DoThreadSignalLogin(signalCount);
    }
    int OnInitDialog(CWnd* dialog) override
    {
        const int result = CLoginOwner::OnInitDialog(dialog);
        if (headless::GetDialogTemplateId(dialog->m_hWnd) == IDD_LOGIN_STATUS) {
            // On the status thread, while its window is made.
            m_summary = std::make_unique<automation::MessageRecorder>(
                GetDlgItem(dialog->m_hWnd, IDC_STATUS_SUMMARY), std::vector<UINT>{WM_SETTEXT},
                [](UINT, WPARAM, LPARAM text) { return std::string(reinterpret_cast<const char*>(text)); });
        }
        return result;
    }
    void OnLoginComplete(int result, int automatic) override { m_completed.push_back({result, automatic}); }
    void SetClientPreferences(IKivPreferenceSet* preferences, int using_, int dropped) override
    {
        m_preferencesSet.push_back({preferences != nullptr ? 1 : 0, using_, dropped});
        // The host owns the set it is handed.
        if (preferences != m_handed.get()) {
            m_handed.reset(preferences);
        }
    }
    CKivSession& GetSession() override { return m_clientSession ? *m_clientSession : CLoginOwner::GetSession(); }
    // The host's connection objects, made as the driver asks for them.
    CKivServer* GetServer(CString server) override
    {
        auto& connection = m_connections[static_cast<const char*>(server)];
        if (!connection) {
            connection = std::make_unique<CKivServer>(static_cast<const char*>(server), "demo", "secret");
        }
        return connection.get();
    }
    int DisconnectFromServers(CKivServerNameList servers, IKivPreferenceSet*) override
    {
        std::vector<std::string> names;
        for (int i = 0; i < servers.GetCount(); ++i) {
            names.push_back(servers.GetAt(i)->GetName());
        }
        m_disconnected.push_back(names);
        return 1;
    }

    // Read once the status thread has ended.
    std::vector<std::string> SummaryLines() { return m_summary ? m_summary->TakeNotes() : std::vector<std::string>{}; }

    std::map<std::string, std::vector<Step>> m_scripts;
    std::function<void(const std::string&)> m_onCreate;
    // Runs on the user-interface thread before the owner answers a login thread's question.
    std::function<void()> m_onSignal;
    std::function<CLoginThread*(const std::string&, CString&, CString&, CGNString&, CKivStatusList*, CString&)>
        m_makeThread;
    std::vector<std::string> m_created;
    std::vector<std::string> m_passwords;
    std::vector<HANDLE> m_gone;
    std::vector<std::pair<int, int>> m_completed;
    std::vector<std::vector<int>> m_preferencesSet;
    std::unique_ptr<automation::MessageRecorder> m_summary;
    std::map<std::string, std::unique_ptr<CKivServer>> m_connections;
    // The servers whose threads hand over a preference set, with its "ListOfServers".
    std::map<std::string, std::string> m_listsOfServers;
    std::vector<std::vector<std::string>> m_disconnected;
    std::unique_ptr<IKivPreferenceSet> m_handed;
    // The host's client session, when it has one.
    std::unique_ptr<CKivSession> m_clientSession;
};

// What the error report showed.
struct CReport
{
    std::string title;
    std::string problem;
    std::string details;
};

class LoginCommandTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        setenv("VORLIX_SETTINGS_DIR", m_settings.c_str(), 1);
        std::filesystem::create_directories(m_settings);
        std::filesystem::create_directories(m_home);
        CGNString user("demo");
        CGNString home(m_home.c_str());
        CAppEnv::AddUser(user, home);
        HWND host = CreateWindowExA(0, "Static", "Host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
            nullptr, nullptr, nullptr);
        m_host.Attach(host);
        m_threadsBefore = headless::RunningThreadCount();
        m_handlesBefore = headless::OpenKernelHandleCount();
    }

    void TearDown() override
    {
        DestroyWindow(m_host.Detach());
        unsetenv("VORLIX_SETTINGS_DIR");
        CKivEmbeddedFixture::TearDown();
    }

    void UseServers(const std::vector<std::string>& names)
    {
        CKivServerNameList servers;
        for (const std::string& name : names) {
            ASSERT_TRUE(servers.AddItem(CKivServerNameType(name.c_str())));
        }
        CAppEnv::SetKivServerList(CGNString(m_home.c_str()), servers);
    }

    // A fresh driver session for a case: no script of an earlier case is left.
    void NewCase()
    {
        m_session.reset();
        m_session = std::make_unique<automation::Session>();
        m_reports.clear();
        m_loginShown = 0;
        m_loadPrefServerList = 0;
        m_owner.Reset();
    }

    // Each showing of the Login dialog takes the next entries and OK; once none is left, Cancel.
    void AnswerLogins(const std::vector<CLoginEntry>& entries)
    {
        for (const CLoginEntry& entry : entries) {
            automation::OnDialog(IDD_LOGIN, [this, entry](HWND dialog) {
                ++m_loginShown;
                if (entry.before) {
                    entry.before();
                }
                Retype(GetDlgItem(dialog, IDC_LOGIN_USER), entry.user);
                automation::Click(GetDlgItem(dialog, IDC_LOGIN_PASSWORD));
                automation::TypeText(entry.password);
                if (!entry.prefServer.empty()) {
                    Retype(GetDlgItem(dialog, IDC_LOGIN_PREF_SERVER), entry.prefServer);
                }
                automation::Click(GetDlgItem(dialog, IDOK));
            });
        }
        automation::OnDialog(IDD_LOGIN, [this](HWND dialog) {
            ++m_loginShown;
            automation::Click(GetDlgItem(dialog, IDCANCEL));
        });
    }

    // Error reports are answered with OK and recorded, up to count of them.
    void AnswerReports(int count)
    {
        for (int i = 0; i < count; ++i) {
            automation::OnDialog(IDD_LOGIN_ERROR, [this](HWND dialog) {
                m_reports.push_back({Text(dialog), Text(GetDlgItem(dialog, IDC_ERROR_PROBLEM)),
                    Text(GetDlgItem(dialog, IDC_ERROR_DETAILS))});
                automation::Click(GetDlgItem(dialog, IDOK));
            });
        }
    }

    int Begin(int trySingleSignOn = 0, int noStatusWindow = 0)
    {
        CString user;
        CString password;
        // The dialog opens with its preference rows shown.
        m_command = std::make_unique<CLoginCommand>(
            &m_owner, user, password, m_loadPrefServerList, 0, &m_host, noStatusWindow, 1);
        return m_command->BeginCommand(trySingleSignOn);
    }

    // Lets held calls go, waits for every login thread to be gone and shows that no thread,
    // lock or kernel handle is left once the command is.
    void ExpectNothingLeft(const std::vector<std::string>& held = {})
    {
        for (const std::string& server : held) {
            CKivEmbeddedDirectory::Instance().FindServer(server)->Release("VerifyUser");
        }
        for (HANDLE gone : m_owner.m_gone) {
            EXPECT_EQ(WaitForSingleObject(gone, kWaitMs), WAIT_OBJECT_0) << "a login thread is left";
        }
        EXPECT_TRUE(Eventually([&] { return headless::RunningThreadCount() == m_threadsBefore; }))
            << "threads left: " << headless::RunningThreadCount() - m_threadsBefore;
        for (const char* lock : {kLoginThreadSemaphore, kStatusStringSemaphore, kLoginCloseSemaphore}) {
            EXPECT_TRUE(IsFreeByName(lock)) << lock << " is held";
        }
        EXPECT_TRUE(m_host.IsWindowEnabled());
        m_command.reset();
        m_owner.m_connections.clear();
        m_owner.m_handed.reset();
        EXPECT_EQ(CCountedSet::s_alive, 0) << "a preference set is left";
        for (HANDLE gone : m_owner.m_gone) {
            CloseHandle(gone);
        }
        m_owner.m_gone.clear();
        EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginCompleteEvent), nullptr);
        EXPECT_EQ(headless::OpenKernelHandleCount(), m_handlesBefore) << "kernel handles left";
    }

    CTempFolder m_temp{"vorlix-login"};
    const std::filesystem::path m_settings = m_temp.Path() / "settings";
    const std::filesystem::path m_home = m_temp.Path() / "home";
    std::unique_ptr<automation::Session> m_session = std::make_unique<automation::Session>();
    CWnd m_host;
    CHostOwner m_owner;
    int m_loginShown = 0;
    int m_loadPrefServerList = 0;
    std::unique_ptr<CLoginCommand> m_command;
    std::vector<CReport> m_reports;
    size_t m_threadsBefore = 0;
    size_t m_handlesBefore = 0;
};

enum class Server { Connects, RefusesPassword, Slow, FailsFirstCall };

// Lets a held call go once it is held: the server answers late, however long the driver waits.
class CLateAnswer
{
public:
    explicit CLateAnswer(const std::string& server)
        : m_thread([server] {
            auto embedded = CKivEmbeddedDirectory::Instance().FindServer(server);
            if (embedded->WaitUntilHeld("VerifyUser", std::chrono::milliseconds(kWaitMs))) {
                embedded->Release("VerifyUser");
            }
        })
    {
    }
    ~CLateAnswer() { m_thread.join(); }
    CLateAnswer(const CLateAnswer&) = delete;
    CLateAnswer& operator=(const CLateAnswer&) = delete;

private:
    std::thread m_thread;
};

VORLIX_THREADED_SUITE(LoginCommandTest);

// Each server's login reaches the outcome, the report and the status window's lines; the login
// succeeds when any server connected, and a refused password is forgotten.
TEST_F(LoginCommandTest, LogsInToEachServerInTurn)
{
    using S = Server;
    struct Case {
        const char* name;
        std::vector<Server> servers;
        const char* title; // empty: no report
    };
    const Case cases[] = {
        {"one server", {S::Connects}, ""},
        {"two, the second refusing", {S::Connects, S::RefusesPassword}, "Not Logged In to All Servers"},
        {"eight", {S::Connects, S::Slow, S::FailsFirstCall, S::Connects, S::Connects, S::Connects, S::Connects,
                      S::RefusesPassword},
            "Not Logged In to All Servers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKivEmbeddedDirectory::Instance().Reset();
        NewCase();
        std::vector<std::string> names;
        std::vector<std::unique_ptr<CLateAnswer>> late;
        std::vector<std::string> lines;
        int connected = 0;
        int errors = 0;
        for (size_t i = 0; i < c.servers.size(); ++i) {
            names.push_back("server" + std::to_string(i));
            auto& server = MakeServer(names.back(), "demo", c.servers[i] == S::RefusesPassword ? "other" : "secret");
            if (c.servers[i] == S::Slow) {
                server.HoldNext("VerifyUser");
                late.push_back(std::make_unique<CLateAnswer>(names.back()));
            } else if (c.servers[i] == S::FailsFirstCall) {
                server.FailNext("VerifyUser", 2, {{2, 8901, "refused", ""}});
            }
            if (c.servers[i] == S::Connects || c.servers[i] == S::Slow) {
                ++connected;
            } else {
                ++errors;
            }
            lines.push_back(std::to_string(connected) + " of " + std::to_string(c.servers.size()) + " connected, " +
                std::to_string(errors) + " errors, 0 warnings");
        }
        UseServers(names);
        AnswerReports(1);
        AnswerLogins({CLoginEntry()});
        EXPECT_EQ(Begin(), 1);
        late.clear();
        EXPECT_EQ(m_owner.m_created, names);
        EXPECT_EQ(m_owner.SummaryLines(), lines);
        EXPECT_EQ(m_owner.m_completed, (std::vector<std::pair<int, int>>{{1, 0}}));
        EXPECT_EQ(m_owner.m_preferencesSet, (std::vector<std::vector<int>>{{0, 0, 0}}));
        if (*c.title == '\0') {
            EXPECT_TRUE(m_reports.empty());
        } else {
            ASSERT_EQ(m_reports.size(), 1u);
            EXPECT_EQ(m_reports[0].title.rfind(c.title, 0), 0u) << m_reports[0].title;
            EXPECT_EQ(m_reports[0].problem, "One (or more) servers were unavailable for login!");
            EXPECT_NE(m_reports[0].details.find("server: " + names.back()), std::string::npos)
                << "the refusing server's status list is reported: " << m_reports[0].details;
        }
        EXPECT_EQ(m_loginShown, 1);
        ExpectNothingLeft();
    }
}

// Skip moves on to the next server and Cancel ends the whole login, whenever they are pressed.
TEST_F(LoginCommandTest, SkipAndCancelAtEachMoment)
{
    enum class Moment { BeforeFirstThread, WhileLoggingIn, WhileStatusWindowStarts, WhilePrefServerAnswers };
    struct Case {
        Moment moment;
        int button;
    };
    for (Moment moment : {Moment::BeforeFirstThread, Moment::WhileLoggingIn, Moment::WhileStatusWindowStarts,
             Moment::WhilePrefServerAnswers}) {
        for (int button : {static_cast<int>(IDC_STATUS_SKIP), static_cast<int>(IDCANCEL)}) {
            const bool skip = button == IDC_STATUS_SKIP;
            const bool pref = moment == Moment::WhilePrefServerAnswers;
            SCOPED_TRACE(::testing::Message() << "moment " << static_cast<int>(moment) << (skip ? ", Skip" : ", Cancel"));
            CKivEmbeddedDirectory::Instance().Reset();
            NewCase();
            auto& alpha = MakeServer("alpha");
            MakeServer("beta");
            UseServers({"alpha", "beta"});
            CLoginEntry entry;
            if (pref) {
                entry.prefServer = "alpha";
            }
            AnswerLogins({entry});
            const bool held = moment != Moment::BeforeFirstThread;
            if (held) {
                alpha.HoldNext("VerifyUser");
            }
            const auto press = [button] {
                HWND status = automation::FindDialog(IDD_LOGIN_STATUS);
                ASSERT_NE(status, nullptr);
                ASSERT_TRUE(automation::Click(GetDlgItem(status, button)));
            };
            std::thread presser;
            if (moment == Moment::BeforeFirstThread) {
                m_owner.m_onCreate = [&](const std::string& server) {
                    if (server == "alpha") {
                        press();
                        EXPECT_TRUE(IsSetByName(skip ? kLoginSkipEvent : kLoginCancelledEvent));
                    }
                };
            } else if (moment == Moment::WhileStatusWindowStarts) {
                presser = std::thread([&] {
                    Eventually([] { return automation::FindDialog(IDD_LOGIN_STATUS) != nullptr; });
                    press();
                });
            } else {
                presser = std::thread([&] {
                    alpha.WaitUntilHeld("VerifyUser", std::chrono::milliseconds(kWaitMs));
                    press();
                });
            }
            AnswerReports(1);
            const int result = Begin();
            if (presser.joinable()) {
                presser.join();
            }
            if (!skip) {
                EXPECT_EQ(result, 0);
                // Cancel pressed while the status window starts may come before alpha's thread.
                const bool early = moment == Moment::WhileStatusWindowStarts && m_owner.m_created.empty();
                EXPECT_EQ(m_owner.m_created, early ? std::vector<std::string>{} : std::vector<std::string>{"alpha"})
                    << "no further server is tried";
                EXPECT_TRUE(m_reports.empty()) << "a cancelled login reports nothing";
                EXPECT_EQ(m_loginShown, 2) << "the Login dialog comes back";
            } else if (pref) {
                EXPECT_EQ(result, 0) << "the preference server was skipped";
                ASSERT_EQ(m_reports.size(), 1u);
                EXPECT_NE(m_reports[0].details.find("Cannot login to alpha as a preference server."),
                    std::string::npos);
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(m_owner.m_created, (std::vector<std::string>{"alpha", "beta"}));
                EXPECT_EQ(m_owner.SummaryLines().back(), "1 of 2 connected, 0 errors, 0 warnings");
            }
            EXPECT_TRUE(m_owner.m_completed.empty() == (result == 0));
            ExpectNothingLeft(held ? std::vector<std::string>{"alpha"} : std::vector<std::string>{});
        }
    }
}

// The login option state is 0 until a login through the dialog; then it says whether the
// dialog's preference rows were shown (they are, as the dialog opens here).
TEST_F(LoginCommandTest, TheOptionStateFollowsTheDialogOnly)
{
    MakeServer("alpha");
    UseServers({"alpha"});
    CString user;
    CString password;
    EXPECT_EQ(CLoginCommand(&m_owner, user, password, 0, 0, &m_host, 0, 1).GetLoginOptionState(), 0);
    NewCase();
    AnswerLogins({CLoginEntry()});
    EXPECT_EQ(Begin(), 1);
    EXPECT_EQ(m_command->GetLoginOptionState(), 1);
    ExpectNothingLeft();
}

// A Cancel while a server's refusal of the preference-server role is pending still settles the
// state as the loop ends: preferences are dropped and the report says so.
TEST_F(LoginCommandTest, CancelAfterARefusalStillDropsThePreferences)
{
    MakeServer("alpha").Lock()->SetInfoItem(KIV_SERVER_INFO_PREF_SERVER, CKivEmbeddedValue::Integer(3));
    MakeServer("beta");
    UseServers({"alpha", "beta"});
    NewCase();
    AnswerLogins({CLoginEntry()});
    AnswerReports(1);
    m_owner.m_onCreate = [](const std::string& name) {
        if (name == "beta") {
            HANDLE cancel = OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginCancelledEvent);
            SetEvent(cancel);
            CloseHandle(cancel);
        }
    };
    EXPECT_EQ(Begin(), 0);
    EXPECT_EQ(m_owner.m_created, (std::vector<std::string>{"alpha", "beta"}));
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].details.find(
                  "The preference server specified is invalid. User preferences will not be used."),
        std::string::npos)
        << m_reports[0].details;
    EXPECT_TRUE(m_owner.m_preferencesSet.empty()) << "a cancelled login hands over nothing";
    ExpectNothingLeft();
}

// A thread that cannot start is not waited for, nor is a status window that cannot start: the
// login goes on with the next server.
TEST_F(LoginCommandTest, GoesOnWhenAThreadCannotStart)
{
    MakeServer("alpha");
    MakeServer("beta");
    UseServers({"alpha", "beta"});
    for (int noStatusWindow : {1, 0}) {
        SCOPED_TRACE(noStatusWindow != 0 ? "alpha's thread fails" : "the status window's thread fails");
        NewCase();
        AnswerLogins({CLoginEntry()});
        FailNextThreadCreations(1);
        EXPECT_EQ(Begin(0, noStatusWindow), 1);
        EXPECT_EQ(m_owner.m_created, (std::vector<std::string>{"alpha", "beta"}));
        EXPECT_EQ(WaitForSingleObject(m_owner.m_gone[0], 0), WAIT_OBJECT_0) << "the unstarted thread is deleted";
        ExpectNothingLeft();
    }
}

// A host thread that asks the owner with plain waits, just as the user presses Skip: the driver
// gives the lock back, so that the thread's wait ends and the next server's thread can ask.
class CPlainAskingThread : public CLoginThread
{
public:
    CPlainAskingThread(HANDLE gone, DWORD* answered)
        : m_gone(gone)
        , m_answeredOut(answered)
    {
    }
    ~CPlainAskingThread() override
    {
        *m_answeredOut = m_answered;
        SetEvent(m_gone);
    }
    void DoThreadLogin(WPARAM, LPARAM) override
    {
        HANDLE lock = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, kLoginThreadSemaphore);
        HANDLE signal = OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginSignalEvent);
        HANDLE skip = OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginSkipEvent);
        WaitForSingleObject(lock, kWaitMs);
        SetEvent(skip);
        SetEvent(signal);
        m_answered = WaitForSingleObject(lock, kWaitMs);
        ReleaseSemaphore(lock, 1, nullptr);
        for (HANDLE handle : {lock, signal, skip}) {
            CloseHandle(handle);
        }
    }
    HANDLE m_gone;
    DWORD* m_answeredOut;
    DWORD m_answered = WAIT_FAILED;
};

TEST_F(LoginCommandTest, GivesTheOwnersLockBackForAThreadSkippedWhileAsking)
{
    MakeServer("alpha");
    MakeServer("beta");
    UseServers({"alpha", "beta"});
    AnswerLogins({CLoginEntry()});
    m_owner.m_scripts["beta"] = {Step::Ask, Step::Connect};
    DWORD answered = WAIT_FAILED;
    m_owner.m_makeThread = [&](const std::string& name, CString&, CString&, CGNString&, CKivStatusList*,
                               CString&) -> CLoginThread* {
        if (name != "alpha") {
            return nullptr;
        }
        HANDLE gone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_owner.m_gone.push_back(gone);
        return new CPlainAskingThread(gone, &answered);
    };
    AnswerReports(1);
    EXPECT_EQ(Begin(), 1);
    EXPECT_FALSE(m_owner.m_signals.empty()) << "beta's question reaches the owner";
    ExpectNothingLeft();
    EXPECT_EQ(answered, WAIT_OBJECT_0) << "alpha's wait for the lock ends";
}

// Memory runs out on the user-interface thread while the login thread waits for the owner's
// answer: the login ends there, and the driver gives the thread up and closes the status
// window as it goes, so that no thread is left waiting.
TEST_F(LoginCommandTest, GivesUpTheThreadOfALoginLeftInTheMiddle)
{
    MakeServer("alpha");
    UseServers({"alpha"});
    AnswerLogins({CLoginEntry()});
    m_owner.m_steps = {Step::Ask, Step::Connect};
    m_owner.m_onSignal = [] { throw std::bad_alloc(); };
    EXPECT_EQ(Begin(), 0);
    ExpectNothingLeft();
}

// A host thread that ends on its own before its exit message: posting the message stops, and the
// final wait does not wait for it.
class CSelfEndingThread : public CScriptedThread
{
public:
    using CScriptedThread::CScriptedThread;
    void DoThreadLogin(WPARAM id, LPARAM lParam) override
    {
        CScriptedThread::DoThreadLogin(id, lParam);
        AfxEndThread(0);
    }
};

TEST_F(LoginCommandTest, StopsPostingToAThreadThatHasEnded)
{
    MakeServer("alpha").FailNext("VerifyUser", 2, {{2, 8901, "refused", ""}});
    MakeServer("beta");
    UseServers({"alpha", "beta"});
    AnswerLogins({CLoginEntry()});
    HANDLE selfEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_owner.m_makeThread = [&](const std::string& name, CString& user, CString& password, CGNString& server,
                               CKivStatusList* status, CString& text) -> CLoginThread* {
        if (name != "alpha") {
            return nullptr;
        }
        // The driver's run owns the object: it is freed once its thread has ended.
        auto* thread = new CSelfEndingThread(user, password, server, status, &text, {Step::Connect});
        thread->m_gone = selfEnded;
        return thread;
    };
    AnswerReports(1);
    EXPECT_EQ(Begin(), 1);
    EXPECT_EQ(m_owner.m_created, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(WaitForSingleObject(selfEnded, kWaitMs), WAIT_OBJECT_0) << "alpha's object is freed";
    CloseHandle(selfEnded);
    ExpectNothingLeft();
}

// The home path is judged on every login: a preference-server login with a home path that is not
// a folder fails with the plain report and no server tried, never as logged in; once the folder
// exists, the preference server's own failure is reported.
TEST_F(LoginCommandTest, JudgesTheHomePathOnEveryLogin)
{
    MakeServer("alpha", "demo", "other");
    const std::filesystem::path missing = m_temp.Path() / "later";
    CGNString user("demo");
    CGNString home(missing.c_str());
    CAppEnv::SetUserHomePath(user, home);
    CLoginEntry first;
    first.prefServer = "alpha";
    CLoginEntry second = first;
    second.before = [&] { std::filesystem::create_directories(missing); };
    AnswerLogins({first, second});
    AnswerReports(2);
    EXPECT_EQ(Begin(), 0);
    EXPECT_TRUE(m_owner.m_completed.empty()) << "never logged in with an empty server list";
    ASSERT_EQ(m_reports.size(), 2u);
    EXPECT_EQ(m_reports[0].details, "Unable to successfully log in to any server.\r\n");
    EXPECT_EQ(m_owner.m_created, std::vector<std::string>{"alpha"}) << "no server is tried with the bad path";
    EXPECT_NE(m_reports[1].details.find("Cannot login to alpha as a preference server."), std::string::npos)
        << m_reports[1].details;
    ExpectNothingLeft();
}

// Single sign-on gives the user, the password and the servers: no Login dialog is shown.
TEST_F(LoginCommandTest, TakesTheUserFromTheSingleSignOnModule)
{
    MakeServer("alpha");
    MakeServer("beta");
    std::ofstream(m_settings / "KivSSOInfo.ini") << "[Credentials]\nUser=demo\nPassword=secret\nServers=2\n"
                                                    "[Server0]\nName=alpha\nTCPPort=2020\n[Server1]\nName=beta\n";
    AnswerReports(1);
    AnswerLogins({});
    EXPECT_EQ(Begin(1), 1);
    EXPECT_EQ(m_loginShown, 0);
    EXPECT_EQ(m_owner.m_created, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(m_owner.m_passwords, (std::vector<std::string>{"secret", "secret"}));
    EXPECT_EQ(m_owner.m_completed, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(m_command->GetUserName(), "demo");
    ExpectNothingLeft();
}

// The preference-server step: the preference server's list drives the login, a server that
// demands the role restarts the login with it, and a refusal drops the preferences. Every
// server tried is reported, and each set is deleted once, by the driver or by the host it was
// handed to.
TEST_F(LoginCommandTest, FollowsThePreferenceServersAnswers)
{
    struct Case {
        const char* name;
        const char* prefServer;               // typed into the Login dialog; empty: none
        std::vector<std::pair<const char*, int>> servers; // name and preference-server option
        const char* listOfServers;            // alpha's "ListOfServers"
        std::vector<std::string> created;
        std::vector<int> preferences;         // SetClientPreferences: set given, using, dropped
        std::vector<std::vector<std::string>> disconnected;
        const char* title;                    // empty: no report
        std::vector<const char*> details;
    };
    const char* const invalid = "The preference server specified is invalid. User preferences will not be used.";
    const Case cases[] = {
        {"the set's list drives the login", "alpha", {{"alpha", 1}, {"beta", 1}, {"gamma", 1}},
            ";beta;;;\n;ALPHA;;;\n#;off;;;\n;gamma;2020;;\n", {"alpha", "beta", "gamma"}, {1, 1, 0}, {}, "", {}},
        {"a server demands the role", "", {{"alpha", 2}, {"beta", 1}}, ";beta;;;\n", {"alpha", "alpha", "beta"},
            {1, 1, 0}, {{"alpha", "beta"}}, "Logged In to All Servers",
            {"A preference server has been selected based on the Administrator settings."}},
        {"another server demands the role", "alpha", {{"alpha", 1}, {"beta", 2}}, ";beta;;;\n",
            {"alpha", "beta", "beta"}, {1, 1, 0}, {{"alpha", "beta"}}, "Logged In to All Servers",
            {"The preference server specified is invalid. Another preference server has been selected."}},
        {"refused without a preference server", "", {{"alpha", 3}, {"beta", 1}}, nullptr, {"alpha", "beta"},
            {0, 0, 1}, {}, "Logged In to All Servers", {invalid}},
        {"the preference server refuses", "alpha", {{"alpha", 3}, {"beta", 1}}, ";beta;;;\n", {"alpha"},
            {0, 0, 1}, {}, "Logged In to All Servers", {invalid}},
        {"a listed server refuses after one failed", "alpha", {{"alpha", 1}, {"beta", 1}, {"gamma", 3}, {"delta", 1}},
            ";beta;;;\n;gamma;;;\n;delta;;;\n", {"alpha", "beta", "gamma"}, {0, 0, 1}, {},
            "Not Logged In to All Servers", {invalid, "server: beta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKivEmbeddedDirectory::Instance().Reset();
        NewCase();
        m_loadPrefServerList = 1;
        // The Login dialog opens without the preference server of the case before.
        CAppEnv::SetLastUserPrefServer(CGNString("demo"), 0, CGNString(""), CGNString(""), CGNString(""));
        std::vector<std::string> names;
        for (const auto& [name, option] : c.servers) {
            names.push_back(name);
            auto& server = MakeServer(name);
            server.Lock()->SetInfoItem(KIV_SERVER_INFO_PREF_SERVER, CKivEmbeddedValue::Integer(option));
            if (std::string(c.name) == "a listed server refuses after one failed" && std::string(name) == "beta") {
                server.FailNext("VerifyUser", 2, {{2, 8901, "refused", ""}});
            }
        }
        UseServers(*c.prefServer == '\0' ? names : std::vector<std::string>{});
        if (c.listOfServers != nullptr) {
            m_owner.m_listsOfServers[names[0]] = c.listOfServers;
            m_owner.m_scripts[names[0]] = {Step::Connect, Step::Preferences};
            if (std::string(c.name) == "another server demands the role") {
                // Only beta's thread as the new preference server hands over a set.
                m_owner.m_scripts["beta"] = {Step::Connect, Step::Preferences};
                m_owner.m_onCreate = [this, betas = 0](const std::string& name) mutable {
                    if (name == "beta" && ++betas == 2) {
                        m_owner.m_listsOfServers["beta"] = "";
                    }
                };
            }
        }
        CLoginEntry entry;
        entry.prefServer = c.prefServer;
        AnswerLogins({entry});
        AnswerReports(1);
        EXPECT_EQ(Begin(), 1);
        EXPECT_EQ(m_owner.m_created, c.created);
        EXPECT_EQ(m_owner.m_preferencesSet, std::vector<std::vector<int>>{c.preferences});
        EXPECT_EQ(m_owner.m_disconnected, c.disconnected);
        if (*c.title == '\0') {
            EXPECT_TRUE(m_reports.empty());
        } else {
            ASSERT_EQ(m_reports.size(), 1u);
            EXPECT_EQ(m_reports[0].title.rfind(c.title, 0), 0u) << m_reports[0].title;
            for (const char* detail : c.details) {
                EXPECT_NE(m_reports[0].details.find(detail), std::string::npos) << m_reports[0].details;
            }
        }
        ExpectNothingLeft();
    }
}

// A preference server that hands over no set ends the login after it: the login fails with the
// preference server's message, and no listed server is tried.
TEST_F(LoginCommandTest, FailsWhenThePreferenceServerGivesNoSet)
{
    m_loadPrefServerList = 1;
    MakeServer("alpha");
    MakeServer("beta");
    UseServers({"beta"});
    CLoginEntry entry;
    entry.prefServer = "alpha";
    AnswerLogins({entry});
    AnswerReports(1);
    EXPECT_EQ(Begin(), 0);
    EXPECT_EQ(m_owner.m_created, std::vector<std::string>{"alpha"});
    EXPECT_TRUE(m_owner.m_completed.empty());
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0].title.rfind("Not Logged In to All Servers", 0), 0u);
    EXPECT_NE(m_reports[0].details.find("Cannot login to alpha as a preference server."), std::string::npos)
        << m_reports[0].details;
    ExpectNothingLeft();
}

// No server connects: the report says so and the Login dialog comes back.
TEST_F(LoginCommandTest, ReportsALoginThatReachedNoServer)
{
    MakeServer("alpha", "demo", "other");
    MakeServer("beta", "demo", "other");
    UseServers({"alpha", "beta"});
    AnswerLogins({CLoginEntry()});
    AnswerReports(1);
    EXPECT_EQ(Begin(), 0);
    EXPECT_EQ(m_loginShown, 2);
    EXPECT_TRUE(m_owner.m_completed.empty());
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0].title.rfind("Not Logged In to All Servers", 0), 0u);
    for (const char* detail : {"server: alpha", "server: beta", "Unable to successfully log in to any server."}) {
        EXPECT_NE(m_reports[0].details.find(detail), std::string::npos) << m_reports[0].details;
    }
    ExpectNothingLeft();
}

// A user connected from another machine is asked whether to override that connection: Yes logs
// in again, and that login's result stands; No shows the report and the login fails.
TEST_F(LoginCommandTest, LogsInAgainWhenTheUserOverridesAConnectionElsewhere)
{
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        CKivEmbeddedDirectory::Instance().Reset();
        NewCase();
        m_owner.m_clientSession = std::make_unique<CKivSession>();
        CKivStatusList status;
        ASSERT_EQ(m_owner.m_clientSession->Initialize(&status, 3, 0, false), 0);
        MakeServer("alpha").FailNext("VerifyUser", 2, {{2, KIV_MSG_CONNECTED_ELSEWHERE, "elsewhere", ""}});
        UseServers({"alpha"});
        AnswerLogins({CLoginEntry()});
        AnswerReports(1);
        automation::AnswerMessageBox(answer);
        const size_t asked = automation::MessageBoxes().size();
        EXPECT_EQ(Begin(), answer == IDYES ? 1 : 0);
        ASSERT_EQ(automation::MessageBoxes().size(), asked + 1);
        EXPECT_NE(automation::MessageBoxes().back().text.find("connected from another machine"), std::string::npos);
        if (answer == IDYES) {
            EXPECT_EQ(m_owner.m_created, (std::vector<std::string>{"alpha", "alpha"}));
            EXPECT_TRUE(m_reports.empty()) << "the question takes the report's place";
            EXPECT_EQ(m_owner.m_completed, (std::vector<std::pair<int, int>>{{1, 0}}));
            EXPECT_EQ(m_loginShown, 1);
        } else {
            EXPECT_EQ(m_owner.m_created, std::vector<std::string>{"alpha"});
            ASSERT_EQ(m_reports.size(), 1u);
            EXPECT_NE(m_reports[0].details.find("Unable to successfully log in to any server."), std::string::npos);
            EXPECT_EQ(m_loginShown, 2);
        }
        ExpectNothingLeft();
        EXPECT_LT(m_owner.m_clientSession->Terminate(&status), 2);
        m_owner.m_clientSession.reset();
    }
}

TEST(CLoginCommandThreadId, IsAQuarterOfTheTimeTimesTheIndexWrapping)
{
    EXPECT_EQ(CLoginCommand::GenerateThreadID(2, 1000000003LL), 750000000);
    EXPECT_EQ(CLoginCommand::GenerateThreadID(0, 7LL), 1);
    EXPECT_EQ(CLoginCommand::GenerateThreadID(3, 4000000000LL), static_cast<int>(1000000000u * 4u));
}

} // namespace logincommand_test
