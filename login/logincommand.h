// The login driver. A host builds one with its CLoginOwner and calls BeginCommand, which returns
// when the user is logged in or has given up. The driver optionally asks a single sign-on module
// for credentials, asks the user through the Login dialog as often as needed, gathers the user's
// data (home directory, server list, preference server), starts the status window and logs in to
// the servers one by one through the host's login threads, then reports the outcome. Everything
// here runs on the host's user-interface thread; the login threads and the status thread talk to
// it through the named kernel objects of loginobjects.h and thread messages. Only one login runs
// at a time in a process.
#pragma once

#include <memory>
#include <vector>

#include "login/logindlg.h"
#include "login/loginerrordlg.h"
#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnlist.h"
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
    int BeginCommand(int trySingleSignOn);
    // The preference server's set, once taken; the command never deletes it.
    IKivPreferenceSet* GetPrefSet() { return m_pPreferenceSet; }
    int GetLoginOptionState() { return m_nLoginOptionState; }
    CString GetUserName() { return m_strUser; }

    // Calendar seconds / 4 times index + 1, wrapping in 32 bits.
    static int GenerateThreadID(int index);
    static int GenerateThreadID(int index, long long calendarSeconds);

private:
    int InitializeUserData(KivSSOUserCredentialsStruct* credentials, HMODULE library);
    int DoLogin(KivSSOUserCredentialsStruct* credentials, HMODULE library);
    void StartStatusWindow();

    // Login threads and events.
    int SpawnLoginThreads();
    int ManageLoginThreads(CLoginThread* thread, int* aborted);
    DWORD WaitForLoginThreadEvent();
    void WaitForAllLoginThreads(CLoginThread* thread, int count);
    void SignalAndWaitForStatusDlg(UINT message, WPARAM wParam, LPARAM lParam);
    void WaitForStatusThreadEnd();
    void UpdateStatusConnections(int connected, int count, CKivStatusList* status);
    // Posts the exit message to a login thread, retrying a refused post for a bounded time and
    // stopping once the thread has ended; true when it was posted.
    bool PostExitMessage(DWORD threadId, int exitFlag);
    // Releases a semaphore that a login thread took before it set "LoginSignal" and that the
    // driver did not answer, so that no later thread waits for it.
    void ReleaseUnansweredSignal();
    // Whether every thread that the final wait counts on has ended.
    bool HaveClosingThreadsEnded();

    // The preference-server step for server i, just connected: what the loop does next.
    enum EPrefStep
    {
        kPrefGoOn,
        // Server i became the preference server: the login starts again with it alone.
        kPrefRestart,
        // The preference server refused its role: the loop ends with the servers tried so far.
        kPrefStop,
    };
    EPrefStep PreferenceServerStep(int i, const CGNString& name, int* count, int* aborted);
    // A server refused the role while no preference server was used: preferences are dropped.
    void DropPreferencesAfterRefusal();
    int ProcessPrefData();
    int ValidatePrefServerOption(const CGNString& server);
    // Hands the error report one of the preference-server messages with its texts.
    void ReportPrefServerMessage(CString message, bool allConnected);
    void DeletePreferenceSet();

    // The outcome.
    void ProcessErrorMessages(int count, int connected);
    int ShowOutcome(int result);
    int DisconnectFromServers(CKivServerNameList servers);

    static KivSSOUserCredentialsStruct* CreateUserCredentialStruct();
    static KivSSOServerInformation* CreateServerInfoStruct(int count);
    static void DestroyUserCredentialStruct(KivSSOUserCredentialsStruct* credentials);
    static void DestroyServerInfoStruct(KivSSOServerInformation* servers, int count);

    CLoginOwner* m_pOwner;
    CLoginDlg m_loginDlg;
    CLoginErrorDlg m_errorDlg;
    CLoginStatusThread* m_pStatusThread = nullptr;
    DWORD m_nStatusThreadId = 0;
    IKivPreferenceSet* m_pPreferenceSet = nullptr;
    CWnd* m_pParent;
    CKivServerNameList m_servers;
    CGNStringList m_tcpPorts{10, 10};
    CGNStringList m_rpcNumbers{10, 10};
    std::unique_ptr<CKivStatusList[]> m_statusLists;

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

    CStringList m_attemptedServers{10};
    CString m_strUser;
    CString m_strPassword;
    CString m_strStatusText;
    CString m_strAuthentication;
    CGNString m_homeDirectory;
    int m_bLoadPrefServerList;
    int m_bAutomaticLogin;
    int m_bUsingPrefServer = 0;
    int m_bNoStatusWindow;
    int m_nCurrentThreadID = -1;
    int m_nErrorCount = 0;
    int m_nWarningCount = 0;
    int m_nCloseCounter = 0;
    int m_nExitFlag = 0;
    int m_bHomePathValid = 1;
    int m_nPrefServerState = 2;
    int m_bPreferencesDropped = 0;
    int m_nLoginOptionState;

    // For the thread that ManageLoginThreads ran last: its id, whether it will add to the close
    // counter (it was given up or got its exit message) and its access-violation flag.
    DWORD m_nLastThreadId = 0;
    int m_bLastThreadCloses = 0;
    int m_bLastAccessViolation = 0;
    std::vector<DWORD> m_closingThreadIds;
};
