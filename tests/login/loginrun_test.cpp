// Login runs under stress: logins to several embedded servers that hold their calls or refuse the
// password, given up from the status window and from another thread at random moments, and the
// accounts dialog closed while its preference-server check is still held. Each case is seeded
// (VORLIX_LOGIN_STRESS_SEED replays one) and bounded in time. Afterwards no thread is left, every
// thread object the host made is freed, and every login's outcome is accounted for.
#include "login/loginrun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/kivmemorypreferenceset.h"
#include "foundation/nappenvironment.h"
#include "login/accountsdlg.h"
#include "login/logincommand.h"
#include "login/loginobjects.h"
#include "platform/kivapi/server/kivembedded.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "resources/resource.h"
#include "tests/login/logintesthost.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/tempfolder.h"
#include "tests/support/threadedsuite.h"

namespace loginrun_test {

using logintesthost::Step;

// How long each stress case runs, and at most how many logins it makes in that time.
constexpr auto kStressTime = std::chrono::milliseconds(2500);
constexpr int kMostRounds = 40;

unsigned Seed()
{
    if (const char* given = std::getenv("VORLIX_LOGIN_STRESS_SEED")) {
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    }
    return static_cast<unsigned>(std::random_device()());
}

// A host thread that counts the objects alive.
class CCountedThread : public logintesthost::CScriptedThread
{
public:
    CCountedThread(CString user, CString password, CGNString server, CKivStatusList* status, CString* text,
        std::vector<Step> steps, std::atomic<int>& alive)
        : CScriptedThread(user, password, server, status, text, std::move(steps))
        , m_alive(alive)
    {
        ++m_alive;
    }
    ~CCountedThread() override { --m_alive; }

private:
    std::atomic<int>& m_alive;
};

class CStressOwner : public logintesthost::CTestOwner
{
public:
    CLoginThread* CreateLoginThread(CString& user, CString& password, CGNString& server, CKivStatusList* status,
        CString& statusText) override
    {
        ++m_created;
        auto* thread = new CCountedThread(user, password, server, status, &statusText, m_steps, m_alive);
        thread->m_preferences = m_preferences;
        return thread;
    }
    void OnLoginComplete(int, int) override { ++m_completed; }
    IKivPreferenceSet* GetClientPreferences(CString& prefServer) override
    {
        prefServer = "";
        return nullptr;
    }

    std::atomic<int> m_alive{0};
    int m_created = 0;
    int m_completed = 0;
};

void SetNamed(const char* name)
{
    HANDLE event = OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
    if (event != nullptr) {
        SetEvent(event);
        CloseHandle(event);
    }
}

void PostClick(HWND dialog, int id)
{
    if (dialog != nullptr) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
}

class LoginRunTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        setenv("VORLIX_SETTINGS_DIR", (m_temp.Path() / "settings").c_str(), 1);
        std::filesystem::create_directories(m_home);
        CGNString user("demo");
        CGNString home(m_home.c_str());
        CAppEnv::AddUser(user, home);
        // This thread counts once it has a queue.
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        m_threadsBefore = headless::RunningThreadCount();
        m_seed = Seed();
        RecordProperty("seed", std::to_string(m_seed));
    }
    void TearDown() override
    {
        unsetenv("VORLIX_SETTINGS_DIR");
        CKivEmbeddedFixture::TearDown();
    }

    // Lets every held call go and waits until every thread is gone and every object freed.
    void ExpectNothingLeft(const std::vector<std::string>& servers)
    {
        for (const std::string& name : servers) {
            CKivEmbeddedDirectory::Instance().FindServer(name)->Release("VerifyUser");
        }
        EXPECT_TRUE(logintesthost::Eventually([&] { return headless::RunningThreadCount() == m_threadsBefore; }))
            << "threads left: " << headless::RunningThreadCount() - m_threadsBefore;
        EXPECT_TRUE(logintesthost::Eventually([&] { return m_owner.m_alive == 0; }))
            << m_owner.m_alive << " thread objects left";
    }

    CTempFolder m_temp{"vorlix-loginrun"};
    const std::filesystem::path m_home = m_temp.Path() / "home-demo";
    CStressOwner m_owner;
    size_t m_threadsBefore = 0;
    unsigned m_seed = 0;
};

// Logins to four servers (one refuses the password, calls held at random), given up through
// the status window's Skip and Cancel and through the events set from another thread, while
// held calls are let go at random moments.
VORLIX_THREADED_SUITE(LoginRunTest);

TEST_F(LoginRunTest, GivenUpLoginsLeaveNothingBehind)
{
    SCOPED_TRACE("VORLIX_LOGIN_STRESS_SEED=" + std::to_string(m_seed));
    const std::vector<std::string> servers = {"s0", "s1", "s2", "s3"};
    for (const std::string& name : servers) {
        MakeServer(name, "demo", name == "s1" ? "other" : "secret");
    }
    CKivServerNameList list;
    for (const std::string& name : servers) {
        ASSERT_TRUE(list.AddItem(CKivServerNameType(name.c_str())));
    }
    CAppEnv::SetKivServerList(CGNString(m_home.c_str()), list);
    m_owner.m_steps = {Step::Status, Step::Ask, Step::Connect, Step::Status};

    std::mt19937 random(m_seed);
    const auto end = std::chrono::steady_clock::now() + kStressTime;
    int rounds = 0;
    int loggedIn = 0;
    for (; rounds < kMostRounds && std::chrono::steady_clock::now() < end; ++rounds) {
        for (const std::string& name : servers) {
            if (random() % 2 == 0) {
                CKivEmbeddedDirectory::Instance().FindServer(name)->HoldNext("VerifyUser");
            }
        }
        automation::Session session;
        // Reports are confirmed; the Login dialog that follows a failed login is cancelled.
        for (int i = 0; i < 4; ++i) {
            automation::OnDialog(IDD_LOGIN_ERROR, [](HWND dialog) { automation::Click(GetDlgItem(dialog, IDOK)); });
        }
        automation::OnDialog(IDD_LOGIN, [](HWND dialog) { automation::Click(GetDlgItem(dialog, IDCANCEL)); });

        // Another thread acts at random moments until the login is over.
        std::atomic<bool> over{false};
        const unsigned actorSeed = static_cast<unsigned>(random());
        std::thread actor([&over, actorSeed, &servers] {
            std::mt19937 act(actorSeed);
            for (int action = 0; !over; ++action) {
                std::this_thread::sleep_for(std::chrono::milliseconds(act() % 25));
                HWND status = automation::FindDialog(IDD_LOGIN_STATUS);
                // After a few actions the held calls go, so that each login ends soon.
                switch (action < 6 ? act() % 6 : 5) {
                case 0:
                    PostClick(status, IDC_STATUS_SKIP);
                    break;
                case 1:
                    PostClick(status, IDCANCEL);
                    break;
                case 2:
                    SetNamed(kLoginSkipEvent);
                    break;
                case 3:
                    SetNamed(kLoginCancelledEvent);
                    break;
                case 4:
                    CKivEmbeddedDirectory::Instance().FindServer(servers[act() % servers.size()])->Release("VerifyUser");
                    break;
                default:
                    for (const std::string& name : servers) {
                        CKivEmbeddedDirectory::Instance().FindServer(name)->Release("VerifyUser");
                    }
                    break;
                }
            }
        });
        int result = -1;
        {
            CString user("demo");
            CString password("secret");
            CLoginCommand command(&m_owner, user, password, 0, 1, nullptr, 0, 0);
            result = command.BeginCommand(0);
        }
        over = true;
        actor.join();
        ASSERT_TRUE(result == 0 || result == 1) << result;
        loggedIn += result;
        // A login that is held stays so only until its server lets it go.
        for (const std::string& name : servers) {
            CKivEmbeddedDirectory::Instance().FindServer(name)->Release("VerifyUser");
        }
    }
    EXPECT_GT(rounds, 0);
    // Every login's outcome is accounted for: the host heard of each success and of no other.
    EXPECT_EQ(m_owner.m_completed, loggedIn);
    ExpectNothingLeft(servers);
}

// The accounts dialog closed while its preference server still holds the check's call: Cancel
// gives the check up, a second Cancel closes the dialog, and the call is let go before, during
// or after the closing.
TEST_F(LoginRunTest, AccountsDialogClosedWhileItsCheckIsHeld)
{
    SCOPED_TRACE("VORLIX_LOGIN_STRESS_SEED=" + std::to_string(m_seed));
    CKivEmbeddedServer& pref = MakeServer("pref", "sales", "secret");
    CGNString user("sales");
    CGNString home(m_home.c_str());
    CAppEnv::AddUser(user, home);
    CKivMemoryPreferenceSet set;
    CGNString stored(";alpha;;;\n");
    set.SetValue("ListOfServers", stored, nullptr, nullptr);
    m_owner.m_preferences = &set;
    m_owner.m_steps = {Step::Status, Step::Connect, Step::Preferences};

    std::mt19937 random(m_seed);
    const auto end = std::chrono::steady_clock::now() + kStressTime;
    for (int round = 0; round < kMostRounds / 4 && std::chrono::steady_clock::now() < end; ++round) {
        pref.HoldNext("VerifyUser");
        automation::Session session;
        const unsigned releaseAfter = random() % 3;
        std::thread person([&pref, releaseAfter] {
            if (!pref.WaitUntilHeld("VerifyUser", std::chrono::milliseconds(logintesthost::kWaitMs))) {
                return;
            }
            HWND dialog = nullptr;
            const DWORD start = GetTickCount();
            while ((dialog = automation::FindDialog(IDD_LOGIN_ACCOUNT)) == nullptr &&
                GetTickCount() - start < logintesthost::kWaitMs) {
                Sleep(1);
            }
            if (releaseAfter == 0) {
                pref.Release("VerifyUser");
            }
            PostClick(dialog, IDCANCEL);
            if (releaseAfter == 1) {
                pref.Release("VerifyUser");
            }
        });
        // A check that ends before the Cancel reaches it fails or succeeds: its report is confirmed.
        automation::OnDialog(IDD_LOGIN_ERROR, [](HWND dialog) { automation::Click(GetDlgItem(dialog, IDOK)); });
        automation::OnDialog(IDD_LOGIN_ACCOUNT, [](HWND dialog) { PostClick(dialog, IDCANCEL); });
        {
            CString name("sales");
            CString password("secret");
            CString prefServer("pref");
            CLoginAccount dialog(name, password, prefServer, 2020, 390620, &m_owner, nullptr);
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
        person.join();
        pref.Release("VerifyUser");
    }
    ExpectNothingLeft({"pref"});
}

// One run given up: what its thread still does once the give-up is over.
class LoginRunGiveUpTest : public CKivEmbeddedFixture
{
protected:
    // A host thread that is slow to start: its start waits for the test's word.
    class CSlowStartThread : public logintesthost::CScriptedThread
    {
    public:
        using CScriptedThread::CScriptedThread;
        ~CSlowStartThread() override { CloseHandle(m_go); }
        BOOL InitInstance() override
        {
            WaitForSingleObject(m_go, logintesthost::kWaitMs);
            return CScriptedThread::InitInstance();
        }

        HANDLE m_go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    };

    class CSlowStartOwner : public logintesthost::CTestOwner
    {
    public:
        CLoginThread* CreateLoginThread(CString& user, CString& password, CGNString& server, CKivStatusList* status,
            CString& statusText) override
        {
            return new CSlowStartThread(user, password, server, status, &statusText, m_steps);
        }
    };

    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        m_server = &MakeServer("alpha", "demo", "secret");
    }

    std::shared_ptr<CLoginRun> MakeRun(CLoginOwner& owner)
    {
        auto run = CLoginRun::Create(
            std::make_shared<CLoginRun::CShared>(), CString("demo"), CSecretText("secret"), CGNString("alpha"));
        EXPECT_TRUE(run != nullptr && run->MakeThread(owner));
        return run;
    }

    // Ends the given-up run's thread as the driver does, within the bound.
    static void EndGivenUp(CLoginRun& run)
    {
        EXPECT_TRUE(run.PostExit(1));
        EXPECT_TRUE(run.Join(logintesthost::kWaitMs)) << "the thread must end";
    }

    bool IsSet(HANDLE event) const { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

    logintesthost::CLoginObjects m_objects;
    CKivEmbeddedServer* m_server = nullptr;
};

VORLIX_THREADED_SUITE(LoginRunGiveUpTest);

// The thread is held in its client API call when the run is given up. When the call returns, its
// status entries, its progress text, its question to the owner and its completion are all
// refused: no event of the driver or the status window is set, no lock is left taken, and the
// progress text and the status list stay as they were.
TEST_F(LoginRunGiveUpTest, AThreadHeldInItsCallTouchesNothingOfTheDriverOnceGivenUp)
{
    logintesthost::CTestOwner owner;
    owner.m_steps = {Step::Status, Step::Connect, Step::Status, Step::Ask};
    m_server->HoldNext("VerifyUser");
    std::shared_ptr<CLoginRun> run = MakeRun(owner);
    ASSERT_TRUE(run->Start(0));
    ASSERT_TRUE(m_server->WaitUntilHeld("VerifyUser", std::chrono::milliseconds(logintesthost::kWaitMs)));

    run->GiveUp();
    const HANDLE events[] = {m_objects.Complete(), m_objects.Signal(), m_objects.StatusUpdate()};
    for (HANDLE event : events) {
        ResetEvent(event);
    }
    m_server->Release("VerifyUser");
    EndGivenUp(*run);

    for (HANDLE event : events) {
        EXPECT_FALSE(IsSet(event)) << "an event of the driver set after the give-up";
    }
    auto& thread = static_cast<logintesthost::CScriptedThread&>(*run->GetThread());
    EXPECT_EQ(thread.m_answers, (std::vector<BOOL>{FALSE}));
    EXPECT_TRUE(owner.m_signals.empty());
    EXPECT_EQ(run->GetShared()->statusText, "Connecting to alpha");
    EXPECT_EQ(run->GetStatus().GetCount(), 0);
    EXPECT_TRUE(logintesthost::CLoginObjects::IsFree(m_objects.ThreadLock()));
    EXPECT_TRUE(logintesthost::CLoginObjects::IsFree(m_objects.StringLock()));
    EXPECT_EQ(run->GetShared()->closeCounter, 1) << "counted once, by the give-up";
}

// A thread stopped in its wait stays there while the host's cancel calls run: it wakes to a
// cancellation only once SignalCancelThread and CancelThread are both done.
TEST_F(LoginRunGiveUpTest, AThreadWaitingInItsLoginWakesOnlyAfterTheCancelCalls)
{
    logintesthost::CTestOwner owner;
    owner.m_steps = {Step::Stall};
    std::shared_ptr<CLoginRun> run = MakeRun(owner);
    ASSERT_TRUE(run->Start(0));
    ASSERT_TRUE(logintesthost::Eventually([&] {
        if (WaitForSingleObject(m_objects.StringLock(), logintesthost::kWaitMs) != WAIT_OBJECT_0) {
            return false;
        }
        const bool waiting = run->GetShared()->statusText == "Waiting for the server";
        ReleaseSemaphore(m_objects.StringLock(), 1, nullptr);
        return waiting;
    }));

    run->GiveUp();
    EndGivenUp(*run);

    auto& thread = static_cast<logintesthost::CScriptedThread&>(*run->GetThread());
    EXPECT_EQ(thread.m_stallResult, CLoginThread::kWaitCancelled);
    EXPECT_EQ(thread.m_cancelCallsAfterStall, 2);
}

// Given up while its thread is still starting, before it took its login message: the login never
// runs, so the server is never asked.
TEST_F(LoginRunGiveUpTest, AThreadGivenUpBeforeItTookItsLoginMessageNeverLogsIn)
{
    CSlowStartOwner owner;
    owner.m_steps = {Step::Status, Step::Connect};
    std::shared_ptr<CLoginRun> run = MakeRun(owner);
    auto& thread = static_cast<CSlowStartThread&>(*run->GetThread());
    ASSERT_TRUE(run->Start(0));

    run->GiveUp();
    SetEvent(thread.m_go);
    EndGivenUp(*run);

    EXPECT_EQ(Calls("VerifyUser"), 0u);
    EXPECT_EQ(thread.m_complete, 0);
    EXPECT_TRUE(run->GetShared()->statusText.IsEmpty());
    EXPECT_FALSE(IsSet(m_objects.StatusUpdate()));
}

} // namespace loginrun_test
