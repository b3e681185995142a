/*
 * Carries one login from credentials to outcome. BeginCommand guards RunCommand, which makes at
 * most one automatic attempt and then alternates between the Login dialog and DoLogin until a
 * login succeeds or the user cancels. DoLogin fixes the order of an attempt: user data, owner
 * preparation, authentication, status window, login threads, outcome. The server list comes from
 * the preference server, the single sign-on records or the server list file, in that order of
 * precedence. Each attempt rebuilds the list but reuses the kernel objects created in the
 * constructor, so their events must be reset before they are waited on again.
 */
#include "login/logincommand.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <openssl/crypto.h>

#include "foundation/nappenvironment.h"
#include "foundation/npathutils.h"
#include "foundation/nresource.h"
#include "login/loginobjects.h"
#include "login/loginowner.h"
#include "login/loginsecret.h"
#include "login/loginwait.h"
#include "objectmodel/core/kvfmemory.h"
#include "login/loginstatusdlg.h"
#include "objectmodel/server/kivsession.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxwnd.h"
#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"
#include "resources/resource.h"

namespace
{

constexpr const char* kSingleSignOnModule = "KivSSOInfo.dll";
// GetProcAddress matches export names exactly, so this spelling is part of the module's interface.
constexpr const char* kCredentialsEntry = "KivGetSSOLoginCrendentials";
constexpr const char* kServersEntry = "KivGetSSOServerInformation";

// A buffer for the single sign-on module: its size and one more byte, zeroed, so that a text
// that fills the whole buffer still ends.
char* NewModuleBuffer(int size)
{
    return static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
}

// Writes to index size, the extra byte that NewModuleBuffer allocated. The size must therefore be
// the one the buffer was created with. For a size of 64 the buffer has 65 bytes, and a text of 64
// characters keeps all of them.
void EndModuleBuffer(char* buffer, int size)
{
    if (buffer != nullptr) {
        buffer[size] = '\0';
    }
}

// Wipes and frees a buffer that the single sign-on module may have written a secret into.
void FreeModuleBuffer(char* buffer, int size)
{
    if (buffer != nullptr) {
        // A plain memset just before free may be dropped as a dead store; OPENSSL_cleanse is not.
        // The length includes the extra terminator byte.
        OPENSSL_cleanse(buffer, static_cast<size_t>(size) + 1);
        std::free(buffer);
    }
}

constexpr DWORD kStatusWaitStepMs = 5;

// A negative number gives an empty text, which stands for "not given": CreateServerInfoStruct
// presets -1, so a port the module leaves alone ends up empty, while 0 becomes "0" and 1500
// becomes "1500".
CString NumberText(int value)
{
    CString text;
    if (value >= 0) {
        text.Format("%d", value);
    }
    return text;
}

// The folder of the host's program, with its last separator.
std::string ProgramFolder()
{
    char path[1024] = "";
    // The returned length bounds the string. A failed call returns 0, which leaves no separator to
    // find and so gives an empty folder. "C:\Apps\host.exe" gives "C:\Apps\".
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path - 1);
    std::string folder(path, length);
    const size_t last = folder.find_last_of("\\/");
    return last == std::string::npos ? std::string() : folder.substr(0, last + 1);
}

// A manual-reset event, initially not set: once set it stays set for every waiter until
// ResetEvent. When the name already exists, Windows opens that object and ignores the initial
// state given here. Null on failure.
HANDLE CreateNamedEvent(const char* name)
{
    return ::CreateEventA(nullptr, TRUE, FALSE, name);
}

// One holder at a time. A semaphore rather than a mutex has no owning thread, so a thread other
// than the one that took it can release it.
HANDLE CreateNamedLock(const char* name)
{
    return ::CreateSemaphoreA(nullptr, 1, 1, name);
}

} // namespace

// The server records of the single sign-on module, released (their buffers wiped) as they go.
class CLoginCommand::CServerRecords
{
public:
    CServerRecords() = default;
    ~CServerRecords() { DestroyServerInfoStruct(m_records, m_count); }
    CServerRecords(const CServerRecords&) = delete;
    CServerRecords& operator=(const CServerRecords&) = delete;

    // Asks the module for count records; none when it has no such entry or memory runs out.
    void Ask(HMODULE library, int count)
    {
        // A count of zero or less, a null library and a missing entry all end as a null pointer
        // here, so the object stays empty. At most one call per object, since m_records is
        // assigned without releasing an earlier array.
        auto* ask = count > 0 && library != nullptr
            ? reinterpret_cast<KivGetSSOServerInformationProc>(::GetProcAddress(library, kServersEntry))
            : nullptr;
        if (ask == nullptr || (m_records = CreateServerInfoStruct(count)) == nullptr) {
            return;
        }
        // Stored only once the array exists, so pointer and count are either both set or both
        // still empty when the destructor uses them.
        m_count = count;
        ask(m_records);
        for (int i = 0; i < count; ++i) {
            EndModuleBuffer(m_records[i].server, kKivSSOServerSize);
        }
    }
    const KivSSOServerInformation* Get() const { return m_records; }
    int GetCount() const { return m_count; }

private:
    KivSSOServerInformation* m_records = nullptr;
    int m_count = 0;
};

// Running out of memory for the shared block leaves m_shared null instead of throwing out of the
// constructor; DoLogin tests for that before it starts anything.
CLoginCommand::CLoginCommand(CLoginOwner* owner, CString& user, CString& password, int loadPrefServerList,
    int automaticLogin, CWnd* parent, int noStatusWindow, int loginOptionState)
    : m_pOwner(owner)
    , m_loginDlg(owner, user, password, parent, loginOptionState)
    , m_errorDlg(owner, parent)
    , m_pParent(parent)
    , m_strUser(user)
    , m_password(static_cast<const char*>(password))
    , m_bLoadPrefServerList(loadPrefServerList)
    , m_bAutomaticLogin(automaticLogin)
    , m_bNoStatusWindow(noStatusWindow)
    , m_shared(KivOnOutOfMemory(std::shared_ptr<CLoginRun::CShared>(),
          [] { return std::make_shared<CLoginRun::CShared>(); }))
{
    m_hLoginCancelled = CreateNamedEvent(kLoginCancelledEvent);
    m_hLoginSkip = CreateNamedEvent(kLoginSkipEvent);
    m_hLoginComplete = CreateNamedEvent(kLoginCompleteEvent);
    m_hLoginSignal = CreateNamedEvent(kLoginSignalEvent);
    m_hLoginThreadSemaphore = CreateNamedLock(kLoginThreadSemaphore);
    m_hLoginStatusUpdate = CreateNamedEvent(kLoginStatusUpdateEvent);
    m_hStatusStringSemaphore = CreateNamedLock(kStatusStringSemaphore);
    m_hStatusGUIEvent = CreateNamedEvent(kStatusGUIEvent);
    m_hLoginCloseSemaphore = CreateNamedLock(kLoginCloseSemaphore);
    // Unnamed, so it cannot be opened by name: the status thread gets the handle itself through
    // SetEndEvent.
    m_hStatusThreadEnd = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Copies of handles owned by the members above. The destructor closes them through those
    // members, not through this array.
    m_waitSet[0] = m_hLoginCancelled;
    m_waitSet[1] = m_hLoginSkip;
    m_waitSet[2] = m_hLoginComplete;
    m_waitSet[3] = m_hLoginSignal;
}

CLoginCommand::~CLoginCommand()
{
    // Must come before the handles are closed, because giving up a run still uses the driver's
    // kernel objects.
    GiveUpUnfinishedRuns();
    for (HANDLE handle : {m_hLoginComplete, m_hLoginCancelled, m_hLoginSkip, m_hLoginThreadSemaphore,
             m_hLoginStatusUpdate, m_hStatusStringSemaphore, m_hStatusGUIEvent, m_hLoginCloseSemaphore,
             m_hLoginSignal, m_hStatusThreadEnd}) {
        if (handle != nullptr) {
            ::CloseHandle(handle);
        }
    }
}

// Null means "no credentials", whatever the cause: no library, no such entry, no memory or an
// empty user name. RunCommand then goes on as if single sign-on had not been requested.
CLoginCommand::CCredentials CLoginCommand::AskSingleSignOn(HMODULE library)
{
    auto* ask = library != nullptr
        ? reinterpret_cast<KivGetSSOLoginCrendentialsProc>(::GetProcAddress(library, kCredentialsEntry))
        : nullptr;
    CCredentials credentials(ask != nullptr ? CreateUserCredentialStruct() : nullptr);
    if (credentials == nullptr) {
        return credentials;
    }
    ask(credentials.get());
    EndModuleBuffer(credentials->user, kKivSSOUserSize);
    EndModuleBuffer(credentials->password, kKivSSOPasswordSize);
    EndModuleBuffer(credentials->authentication, kKivSSOAuthenticationSize);
    // Resetting also wipes whatever the module wrote into the password and authentication buffers.
    if (credentials->user[0] == '\0') {
        credentials.reset();
    }
    return credentials;
}

// The cleanup after RunCommand runs for every result, not only after a memory failure. A nonzero
// status thread id at that point means that the status window is still open and has to be closed
// and waited for.
int CLoginCommand::BeginCommand(int trySingleSignOn)
{
    // Running out of memory anywhere in the login ends it as one the user gave up; the parent
    // is usable again.
    const int result = KivOnOutOfMemory(0, [&] { return RunCommand(trySingleSignOn); });
    // A login that ran out of memory in the middle: its thread is given up, so that it waits
    // for no answer that never comes, and its status window closes.
    GiveUpUnfinishedRuns();
    if (m_nStatusThreadId != 0) {
        SignalAndWaitForStatusDlg(WM_LOGIN_STATUS_CLOSE, 0, 0);
        WaitForStatusThreadEnd();
    }
    if (result == 0 && m_pParent != nullptr) {
        m_pParent->EnableWindow(TRUE);
    }
    return result;
}

// Credentials from the module turn the first attempt into an automatic one. If that attempt fails,
// the user is not turned away but gets the dialog.
int CLoginCommand::RunCommand(int trySingleSignOn)
{
    CCredentials credentials;
    HMODULE library = nullptr;
    if (trySingleSignOn != 0) {
        library = ::LoadLibraryA((ProgramFolder() + kSingleSignOnModule).c_str());
        credentials = AskSingleSignOn(library);
        if (credentials != nullptr) {
            m_bAutomaticLogin = 1;
        }
    }

    if (m_pParent != nullptr) {
        m_pParent->EnableWindow(FALSE);
    }
    if (m_bAutomaticLogin != 0) {
        const int result = DoLogin(credentials.get(), credentials != nullptr ? library : nullptr);
        // Wipes the module's secrets now, since the dialog that may follow can stay open for any
        // length of time.
        credentials.reset();
        if (result != 0) {
            if (m_pParent != nullptr) {
                m_pParent->EnableWindow(TRUE);
            }
            return 1;
        }
    }
    credentials.reset();

    for (;;) {
        // From here on the dialog is the source: ChooseAuthentication and RememberLogin choose
        // between it and the automatic values by this flag.
        m_bAutomaticLogin = 0;
        if (m_loginDlg.DoModal() == IDCANCEL) {
            if (m_pParent != nullptr) {
                m_pParent->EnableWindow(TRUE);
            }
            return 0;
        }
        const int result = DoLogin(nullptr, nullptr);
        // Inverts the dialog's state: 0 is stored as 1, any other value as 0. It is taken before
        // the result is tested, so a failed attempt updates it too.
        m_nLoginOptionState = m_loginDlg.GetLoginOptionState() == 0 ? 1 : 0;
        if (result != 0) {
            if (m_pParent != nullptr) {
                m_pParent->EnableWindow(TRUE);
            }
            return result;
        }
    }
}

// The order matters: the home directory is looked up by user name, and the server list file is
// looked up in the home directory. A result of 1 does not promise a server, as the list may still
// be empty. The records are local, so every return wipes and frees them.
int CLoginCommand::InitializeUserData(KivSSOUserCredentialsStruct* credentials, HMODULE library)
{
    m_servers.Free();
    // Judged again on every login: a path the user has mended since counts as valid.
    m_bHomePathValid = 1;
    if (!ReadUserAndPassword(credentials)) {
        return 0;
    }
    if (!CAppEnv::FindHomeDirectory(CGNString(static_cast<const char*>(m_strUser)), m_homeDirectory, nullptr)) {
        return 0;
    }
    CServerRecords records;
    if (credentials != nullptr) {
        records.Ask(library, credentials->serverCount);
    }
    if (m_bUsingPrefServer != 0) {
        return UsePrefServer(credentials, records);
    }
    if (credentials != nullptr && records.Get() != nullptr) {
        return UseServerRecords(records);
    }
    UseServerListFile();
    return 1;
}

// Takes the user, the password and the preference-server choice from one source, never mixed. In
// an automatic login without module credentials that source is the dialog object, although it has
// not been displayed. On failure no earlier password is left behind.
int CLoginCommand::ReadUserAndPassword(const KivSSOUserCredentialsStruct* credentials)
{
    if (credentials != nullptr) {
        m_strUser = credentials->user;
        m_password.Assign(credentials->password);
        m_bUsingPrefServer = credentials->usePrefServer;
        return 1;
    }
    if (m_loginDlg.GetUserAndPassword(&m_strUser, &m_password) == 0) {
        m_password.Clear();
        return 0;
    }
    m_bUsingPrefServer = m_loginDlg.IsUsingPrefServer();
    return 1;
}

// An invalid or inaccessible home directory returns 1 without adding a server, so the login goes
// on with an empty list; only the invalid one clears m_bHomePathValid. Of the module's records
// just the first is used, and it must have a name.
int CLoginCommand::UsePrefServer(const KivSSOUserCredentialsStruct* credentials, const CServerRecords& records)
{
    const CString home(m_homeDirectory.CStr());
    if (!NIsValidDirectory(home)) {
        m_bHomePathValid = 0;
        return 1;
    }
    if (!NIsAccessDirectory(home)) {
        return 1;
    }
    CString server;
    CString port;
    CString rpc;
    if (credentials == nullptr) {
        // No preference server named: the server stays empty.
        static_cast<void>(m_loginDlg.GetPrefServer(&server));
        port = m_loginDlg.GetPrefTCP();
        rpc = m_loginDlg.GetPrefRPC();
    } else {
        const KivSSOServerInformation* first = records.Get();
        if (first == nullptr || first->server[0] == '\0') {
            return 0;
        }
        server = first->server;
        port = NumberText(first->tcpPort);
        rpc = NumberText(first->rpcNumber);
    }
    return m_servers.Add(server, port, rpc) ? 1 : 0;
}

// One unnamed record fails the whole list. With three records and the second unnamed, the first
// has already been added when 0 is returned; the next InitializeUserData frees it.
int CLoginCommand::UseServerRecords(const CServerRecords& records)
{
    for (int i = 0; i < records.GetCount(); ++i) {
        const KivSSOServerInformation& record = records.Get()[i];
        if (record.server[0] == '\0' ||
            !m_servers.Add(record.server, NumberText(record.tcpPort), NumberText(record.rpcNumber))) {
            return 0;
        }
    }
    return 1;
}

void CLoginCommand::UseServerListFile()
{
    std::vector<CServerListRecord> records;
    // A file that cannot be read gives the servers read before the failure, if any.
    static_cast<void>(CAppEnv::GetServerRecords(m_homeDirectory, records, 0, 1));
    for (const CServerListRecord& record : records) {
        // A failed Add ends the reading but keeps the servers added so far, and the login
        // continues with those.
        if (!m_servers.Add(record.name.c_str(), record.tcpPort.c_str(), record.rpc.c_str())) {
            return;
        }
    }
}

// The status window is optional: each failure here returns quietly and the login continues. Both
// events are reset before the thread is created, because they may still be set from an earlier
// attempt and would end the wait below at once.
void CLoginCommand::StartStatusWindow()
{
    auto* status = KivNew<CLoginStatusThread>(m_pOwner, m_pParent);
    if (status == nullptr) {
        return;
    }
    status->SetStatusText(&m_shared->statusText);
    status->SetEndEvent(m_hStatusThreadEnd);
    ::ResetEvent(m_hStatusGUIEvent);
    ::ResetEvent(m_hStatusThreadEnd);
    if (!status->CreateThread(0, 0, nullptr)) {
        // No thread started, so the object is still this method's to delete.
        delete status;
        return;
    }
    m_pStatusThread = status;
    m_nStatusThreadId = status->m_nThreadID;
    // The end event is waited on as well because a thread that fails to make its window never
    // reports it ready, and the wait has no time limit.
    const HANDLE waits[] = {m_hStatusGUIEvent, m_hStatusThreadEnd};
    if (NLoginWait::ForFirst(waits, 2, kStatusWaitStepMs, INFINITE) != WAIT_OBJECT_0) {
        // The window could not be made: the login goes on without it.
        m_pStatusThread = nullptr;
        // With the id at 0, BeginCommand sends no close message to a thread that has ended.
        m_nStatusThreadId = 0;
        return;
    }
    ::PostThreadMessageA(m_nStatusThreadId, WM_LOGIN_STATUS_TEXT, 0, 0);
}

// The credentials must be tested first: a single sign-on login also has m_bAutomaticLogin set to 1
// and would otherwise get the remembered value instead of the module's.
void CLoginCommand::ChooseAuthentication(const KivSSOUserCredentialsStruct* credentials)
{
    if (credentials != nullptr) {
        m_authentication.Assign(credentials->authentication);
    } else if (m_bAutomaticLogin == 1) {
        CGNString remembered;
        // None remembered: the login goes without one.
        static_cast<void>(CAppEnv::GetLastAuthentication(CGNString(static_cast<const char*>(m_strUser)), remembered));
        m_authentication.Assign(remembered.CStr());
    } else {
        CString typed = m_loginDlg.GetAuthentication();
        m_authentication.Assign(typed);
        WipeString(typed);
    }
    if (m_pOwner->HasSession()) {
        CPlainSecret authentication(m_authentication);
        m_pOwner->GetSession().SetAuthentication(authentication.Get());
    }
}

// Called only for a nonzero result, so a failed attempt does not replace what was remembered for
// the user.
void CLoginCommand::RememberLogin(int result)
{
    m_pOwner->SetClientPreferences(m_pPreferenceSet, m_bUsingPrefServer, m_bPreferencesDropped);
    m_pOwner->OnLoginComplete(result, m_bAutomaticLogin);
    const CGNString user(static_cast<const char*>(m_strUser));
    if (m_bAutomaticLogin != 0) {
        const CPlainGNSecret authentication(m_authentication);
        CAppEnv::SetLastAuthentication(user, authentication.Get());
    } else {
        CString typed = m_loginDlg.GetAuthentication();
        CGNString authentication(static_cast<const char*>(typed));
        WipeString(typed);
        CAppEnv::SetLastAuthentication(user, authentication);
        authentication.Wipe();
    }
    // The preference server in use is the first entry of the list. Without one the flag 0 and
    // empty texts are written, which replaces a server remembered from an earlier login.
    if (m_bUsingPrefServer != 0 && m_servers.GetCount() > 0) {
        const CLoginServer& first = m_servers.GetAt(0);
        CAppEnv::SetLastUserPrefServer(user, 1, first.name, CGNString(static_cast<const char*>(first.tcpPort)),
            CGNString(static_cast<const char*>(first.rpcNumber)));
    } else {
        CAppEnv::SetLastUserPrefServer(user, 0, CGNString(""), CGNString(""), CGNString(""));
    }
}

// Returns what ShowOutcome makes of the result, not the result of the login threads itself. A 0
// sends RunCommand to the dialog, or round its loop again.
int CLoginCommand::DoLogin(KivSSOUserCredentialsStruct* credentials, HMODULE library)
{
    // Repeated for each attempt, as a modal dialog enables its parent again when it closes.
    if (m_pParent != nullptr) {
        m_pParent->EnableWindow(FALSE);
    }
    if (m_shared == nullptr) {
        return 0;
    }
    m_shared->closeCounter = 0;
    m_errorDlg.ClearMessages();
    // Skip and Cancel count from here on: one pressed while the status window starts or before
    // a server's thread starts is not lost.
    ::ResetEvent(m_hLoginCancelled);
    ::ResetEvent(m_hLoginSkip);

    if (!InitializeUserData(credentials, library)) {
        // A failure with module credentials stays silent, because RunCommand follows it with the
        // Login dialog.
        if (credentials == nullptr) {
            NResource resources(AfxGetResourceHandle(), 0);
            AfxMessageBox(resources.LoadStringA(IDS_USER_DATA_INIT_FAILED), MB_OK);
        }
        return 0;
    }

    m_pOwner->SetHomePathChecked(0);
    CString home(m_homeDirectory.CStr());
    {
        // The block ends the life of this password object before the status window and the login
        // threads start.
        CPlainSecret password(m_password);
        if (m_pOwner->PrepareLogin(m_strUser, password.Get(), home, m_bAutomaticLogin) == 0) {
            return 0;
        }
    }
    ChooseAuthentication(credentials);

    if (m_bNoStatusWindow == 0) {
        StartStatusWindow();
    }
    const int result = SpawnLoginThreads();
    if (result != 0) {
        RememberLogin(result);
    }
    return ShowOutcome(result);
}

// The zeroed structure makes a partial failure easy to undo: buffers not yet made are null, and
// FreeModuleBuffer skips those.
KivSSOUserCredentialsStruct* CLoginCommand::CreateUserCredentialStruct()
{
    auto* credentials = static_cast<KivSSOUserCredentialsStruct*>(std::calloc(1, sizeof(KivSSOUserCredentialsStruct)));
    if (credentials == nullptr) {
        return nullptr;
    }
    credentials->user = NewModuleBuffer(kKivSSOUserSize);
    credentials->password = NewModuleBuffer(kKivSSOPasswordSize);
    credentials->authentication = NewModuleBuffer(kKivSSOAuthenticationSize);
    if (credentials->user == nullptr || credentials->password == nullptr || credentials->authentication == nullptr) {
        DestroyUserCredentialStruct(credentials);
        return nullptr;
    }
    return credentials;
}

// The count must be positive, which Ask checks. If the third of five buffers cannot be made, the
// last two pointers are still null from calloc, so the whole array can go to
// DestroyServerInfoStruct.
KivSSOServerInformation* CLoginCommand::CreateServerInfoStruct(int count)
{
    auto* servers = static_cast<KivSSOServerInformation*>(std::calloc(static_cast<size_t>(count), sizeof(KivSSOServerInformation)));
    if (servers == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        servers[i].server = NewModuleBuffer(kKivSSOServerSize);
        servers[i].tcpPort = -1;
        servers[i].rpcNumber = -1;
        if (servers[i].server == nullptr) {
            DestroyServerInfoStruct(servers, count);
            return nullptr;
        }
    }
    return servers;
}

void CLoginCommand::DestroyUserCredentialStruct(KivSSOUserCredentialsStruct* credentials)
{
    if (credentials == nullptr) {
        return;
    }
    FreeModuleBuffer(credentials->user, kKivSSOUserSize);
    FreeModuleBuffer(credentials->password, kKivSSOPasswordSize);
    FreeModuleBuffer(credentials->authentication, kKivSSOAuthenticationSize);
    // Comes after the buffers are freed, since it also clears the pointers to them.
    OPENSSL_cleanse(credentials, sizeof *credentials);
    std::free(credentials);
}

// The count must be the one the array was created with, as it bounds the walk over the buffers.
void CLoginCommand::DestroyServerInfoStruct(KivSSOServerInformation* servers, int count)
{
    if (servers == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        FreeModuleBuffer(servers[i].server, kKivSSOServerSize);
    }
    std::free(servers);
}
