// The login driver. A host builds one with its CLoginOwner and calls BeginCommand, which returns
// when the user is logged in or has given up. The driver optionally asks a single sign-on module
// for credentials, asks the user through the Login dialog as often as needed, gathers the user's
// data (home directory, server list, preference server), starts the status window and logs in to
// the servers one by one through the host's login threads, then reports the outcome. Everything
// here runs on the host's user-interface thread; the login threads and the status thread talk to
// it through the named kernel objects of loginobjects.h and thread messages. Only one login runs
// at a time in a process.
//
// Each server's login is a run (loginrun.h) that the driver shares with the login thread: the
// thread's status list, texts and outcome live there, never in the driver. The driver keeps
// every run of a login, also one it gave up on after Skip or Cancel, until the login is over;
// then it parks the runs whose threads still run (held in a slow server call): it lets go, and
// each thread frees its run as it ends. The close counter and the progress text are shared
// with the runs in the same way, so a thread never writes into a driver that is gone.
#pragma once

#include <memory>
#include <vector>

#include "crypt/secrettext.h"
#include "login/logindlg.h"
#include "login/loginerrordlg.h"
#include "login/loginprefdata.h"
#include "login/loginrun.h"
#include "login/loginserverlist.h"
#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnstring.h"
#include "platform/sso/kivsso.h"
#include "platform/win32/winmodule.h"

class CLoginOwner;
class CLoginStatusThread;
class CLoginThread;
class CWnd;
class IKivPreferenceSet;

class CLoginCommand
{
public:
    CLoginCommand(CLoginOwner* owner, CString& user, CString& password, int loadPrefServerList, int automaticLogin,
        CWnd* parent, int noStatusWindow, int loginOptionState);
    virtual ~CLoginCommand();
    CLoginCommand(const CLoginCommand&) = delete;
    CLoginCommand& operator=(const CLoginCommand&) = delete;

    // 1 when logged in, 0 when the user gave up.
    [[nodiscard]] int BeginCommand(int trySingleSignOn);
    // The preference server's set, once taken; the command never deletes it.
    IKivPreferenceSet* GetPrefSet() { return m_pPreferenceSet; }
    // 1 when the Login dialog's preference rows were shown when the user last confirmed it; 0
    // before any login through the dialog.
    int GetLoginOptionState() { return m_nLoginOptionState; }
    CString GetUserName() { return m_strUser; }

    // Calendar seconds / 4 times index + 1, wrapping in 32 bits.
    static int GenerateThreadID(int index);
    static int GenerateThreadID(int index, long long calendarSeconds);

private:
    // The single sign-on module's records, released (and their buffers wiped) by their owners.
    struct CCredentialsRelease
    {
        void operator()(KivSSOUserCredentialsStruct* credentials) const { DestroyUserCredentialStruct(credentials); }
    };
    using CCredentials = std::unique_ptr<KivSSOUserCredentialsStruct, CCredentialsRelease>;
    class CServerRecords;

    // BeginCommand without its guard against running out of memory.
    [[nodiscard]] int RunCommand(int trySingleSignOn);

    // The user's data for a login.
    [[nodiscard]] int InitializeUserData(KivSSOUserCredentialsStruct* credentials, HMODULE library);
    [[nodiscard]] int ReadUserAndPassword(const KivSSOUserCredentialsStruct* credentials);
    [[nodiscard]] int UsePrefServer(const KivSSOUserCredentialsStruct* credentials, const CServerRecords& records);
    [[nodiscard]] int UseServerRecords(const CServerRecords& records);
    void UseServerListFile();
    [[nodiscard]] CCredentials AskSingleSignOn(HMODULE library);
    [[nodiscard]] int DoLogin(KivSSOUserCredentialsStruct* credentials, HMODULE library);
    void ChooseAuthentication(const KivSSOUserCredentialsStruct* credentials);
    void RememberLogin(int result);
    void StartStatusWindow();

    // Login threads and events.
    struct CLoopState
    {
        int count = 0;
        int connected = 0;
        int finished = 0;
        int aborted = 0;
    };
    // The preference-server step for a server just connected: what the loop does next.
    enum EPrefStep
    {
        kPrefGoOn,
        // The server became the preference server: the login starts again with it alone.
        kPrefRestart,
        // The preference server refused its role: the loop ends with the servers tried so far.
        kPrefStop,
    };
    [[nodiscard]] int SpawnLoginThreads();
    [[nodiscard]] EPrefStep LoginToServers(CLoopState& loop);
    [[nodiscard]] EPrefStep LoginToServer(int i, CLoopState& loop);
    [[nodiscard]] bool PrepareRun(int i, CLoginRun& run);
    void ForgetRejectedCredentials();
    [[nodiscard]] int ManageLoginThreads(CLoginRun& run, int* aborted);
    [[nodiscard]] DWORD WaitForLoginThreadEvent(CLoginRun& run);
    void WaitForAllLoginThreads(CLoginThread* thread, int count);
    void SignalAndWaitForStatusDlg(UINT message, WPARAM wParam, LPARAM lParam);
    void WaitForStatusThreadEnd();
    void UpdateStatusConnections(int connected, int count, CKivStatusList* status);
    // Releases a semaphore that a login thread took before it set "LoginSignal" and that the
    // driver did not answer, so that no later thread waits for it.
    void ReleaseUnansweredSignal();
    // Whether every run that the final wait counts on has ended.
    [[nodiscard]] bool HaveClosingRunsEnded() const;
    // Gives up every run of a login that was left in the middle (out of memory) whose thread
    // still works, while the driver's objects are still there, and drops the runs: each
    // thread frees its run as it ends.
    void GiveUpUnfinishedRuns();

    [[nodiscard]] EPrefStep PreferenceServerStep(int i, const CGNString& name, int* count, int* aborted);
    [[nodiscard]] EPrefStep MakePreferenceServer(int i, const CGNString& name, int* count, int* aborted);
    [[nodiscard]] EPrefStep DropRefusingPreferenceServer(int* count);
    // A server refused the role while no preference server was used: preferences are dropped.
    void DropPreferencesAfterRefusal();
    [[nodiscard]] int ProcessPrefData();
    // The preference server in use: the first server of the list (the one asked for, or the one
    // that took the role), else the one the Login dialog names.
    [[nodiscard]] CString PrefServerName();
    [[nodiscard]] EPrefServerState ValidatePrefServerOption(const CGNString& server);
    // Hands the error report one of the preference-server messages with its texts.
    void ReportPrefServerMessage(CString message, bool allConnected);
    void DeletePreferenceSet();

    // The outcome.
    void ProcessErrorMessages(int count, int connected);
    [[nodiscard]] int ShowOutcome(int result);
    int DisconnectFromServers(CKivServerNameList servers);

    [[nodiscard]] static KivSSOUserCredentialsStruct* CreateUserCredentialStruct();
    [[nodiscard]] static KivSSOServerInformation* CreateServerInfoStruct(int count);
    static void DestroyUserCredentialStruct(KivSSOUserCredentialsStruct* credentials);
    static void DestroyServerInfoStruct(KivSSOServerInformation* servers, int count);

    // A server of this login, as tried: its name and its run (null when none could be made).
    struct CAttempt
    {
        CString server;
        std::shared_ptr<CLoginRun> run;
    };

    CLoginOwner* m_pOwner;
    CLoginDlg m_loginDlg;
    CLoginErrorDlg m_errorDlg;
    CLoginStatusThread* m_pStatusThread = nullptr;
    DWORD m_nStatusThreadId = 0;
    IKivPreferenceSet* m_pPreferenceSet = nullptr;
    CWnd* m_pParent;
    CLoginServerList m_servers;

    HANDLE m_hLoginCancelled = nullptr;
    HANDLE m_hLoginSkip = nullptr;
    HANDLE m_hLoginComplete = nullptr;
    HANDLE m_hLoginSignal = nullptr;
    HANDLE m_hLoginThreadSemaphore = nullptr;
    HANDLE m_hLoginStatusUpdate = nullptr;
    HANDLE m_hStatusStringSemaphore = nullptr;
    HANDLE m_hStatusGUIEvent = nullptr;
    HANDLE m_hLoginCloseSemaphore = nullptr;
    // Set by the status thread's object as it goes.
    HANDLE m_hStatusThreadEnd = nullptr;
    HANDLE m_waitSet[4] = {};

    CString m_strUser;
    CSecretText m_password;
    CSecretText m_authentication;
    CGNString m_homeDirectory;
    int m_bLoadPrefServerList;
    int m_bAutomaticLogin;
    int m_bUsingPrefServer = 0;
    int m_bNoStatusWindow;
    int m_nCurrentThreadID = -1;
    int m_nErrorCount = 0;
    int m_nWarningCount = 0;
    int m_nExitFlag = 0;
    int m_bHomePathValid = 1;
    EPrefServerState m_nPrefServerState = EPrefServerState::kNoDemand;
    int m_bPreferencesDropped = 0;
    int m_nLoginOptionState = 0;

    // The close counter and the progress text, shared with every run.
    std::shared_ptr<CLoginRun::CShared> m_shared;
    // The servers of this login as tried, in order, with their runs: entry i was tried i-th.
    std::vector<CAttempt> m_attempts;
    // The runs that the final wait counts on (they were given up or got their exit message).
    std::vector<std::shared_ptr<CLoginRun>> m_closing;
    // For the run that ManageLoginThreads ran last: whether it will add to the close counter
    // and its access-violation flag.
    int m_bLastThreadCloses = 0;
    int m_bLastAccessViolation = 0;
};
