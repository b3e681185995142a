#include "login/logincommand.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/nappenvironment.h"
#include "foundation/npathutils.h"
#include "foundation/nresource.h"
#include "login/loginobjects.h"
#include "login/loginowner.h"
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
constexpr const char* kCredentialsEntry = "KivGetSSOLoginCrendentials";
constexpr const char* kServersEntry = "KivGetSSOServerInformation";

// A buffer for the single sign-on module: its size and one more byte, zeroed, so that a text
// that fills the whole buffer still ends.
char* NewModuleBuffer(int size)
{
    return static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
}

void EndModuleBuffer(char* buffer, int size)
{
    if (buffer != nullptr) {
        buffer[size] = '\0';
    }
}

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
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path - 1);
    std::string folder(path, length);
    const size_t last = folder.find_last_of("\\/");
    return last == std::string::npos ? std::string() : folder.substr(0, last + 1);
}

HANDLE CreateNamedEvent(const char* name)
{
    return ::CreateEventA(nullptr, TRUE, FALSE, name);
}

HANDLE CreateNamedLock(const char* name)
{
    return ::CreateSemaphoreA(nullptr, 1, 1, name);
}

} // namespace

CLoginCommand::CLoginCommand(CLoginOwner* owner, CString& user, CString& password, int loadPrefServerList,
    int automaticLogin, CWnd* parent, int noStatusWindow, int loginOptionState)
    : m_pOwner(owner)
    , m_loginDlg(owner, user, password, parent, loginOptionState)
    , m_errorDlg(owner, parent)
    , m_pParent(parent)
    , m_strUser(user)
    , m_strPassword(password)
    , m_bLoadPrefServerList(loadPrefServerList)
    , m_bAutomaticLogin(automaticLogin)
    , m_bNoStatusWindow(noStatusWindow)
    , m_nLoginOptionState(loginOptionState)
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
    m_hStatusThreadEnd = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_waitSet[0] = m_hLoginCancelled;
    m_waitSet[1] = m_hLoginSkip;
    m_waitSet[2] = m_hLoginComplete;
    m_waitSet[3] = m_hLoginSignal;
}

CLoginCommand::~CLoginCommand()
{
    for (HANDLE handle : {m_hLoginComplete, m_hLoginCancelled, m_hLoginSkip, m_hLoginThreadSemaphore,
             m_hLoginStatusUpdate, m_hStatusStringSemaphore, m_hStatusGUIEvent, m_hLoginCloseSemaphore,
             m_hLoginSignal, m_hStatusThreadEnd}) {
        if (handle != nullptr) {
            ::CloseHandle(handle);
        }
    }
}

int CLoginCommand::BeginCommand(int trySingleSignOn)
{
    KivSSOUserCredentialsStruct* credentials = nullptr;
    HMODULE library = nullptr;
    if (trySingleSignOn != 0) {
        library = ::LoadLibraryA((ProgramFolder() + kSingleSignOnModule).c_str());
        auto* ask = library != nullptr
            ? reinterpret_cast<KivGetSSOLoginCrendentialsProc>(::GetProcAddress(library, kCredentialsEntry))
            : nullptr;
        if (ask != nullptr) {
            credentials = CreateUserCredentialStruct();
            if (credentials != nullptr) {
                ask(credentials);
                EndModuleBuffer(credentials->user, kKivSSOUserSize);
                EndModuleBuffer(credentials->password, kKivSSOPasswordSize);
                EndModuleBuffer(credentials->authentication, kKivSSOAuthenticationSize);
                if (credentials->user[0] != '\0') {
                    m_bAutomaticLogin = 1;
                } else {
                    DestroyUserCredentialStruct(credentials);
                    credentials = nullptr;
                }
            }
        }
    }

    if (m_pParent != nullptr) {
        m_pParent->EnableWindow(FALSE);
    }
    if (m_bAutomaticLogin != 0) {
        const int result = DoLogin(credentials, credentials != nullptr ? library : nullptr);
        DestroyUserCredentialStruct(credentials);
        if (result != 0) {
            if (m_pParent != nullptr) {
                m_pParent->EnableWindow(TRUE);
            }
            return 1;
        }
    } else {
        DestroyUserCredentialStruct(credentials);
    }

    for (;;) {
        m_bAutomaticLogin = 0;
        if (m_loginDlg.DoModal() == IDCANCEL) {
            if (m_pParent != nullptr) {
                m_pParent->EnableWindow(TRUE);
            }
            return 0;
        }
        const int result = DoLogin(nullptr, nullptr);
        m_nLoginOptionState = m_loginDlg.GetLoginOptionState() == 0 ? 1 : 0;
        if (result != 0) {
            if (m_pParent != nullptr) {
                m_pParent->EnableWindow(TRUE);
            }
            return result;
        }
    }
}

int CLoginCommand::InitializeUserData(KivSSOUserCredentialsStruct* credentials, HMODULE library)
{
    m_servers.Free();
    m_tcpPorts.Free();
    m_rpcNumbers.Free();
    // Judged again on every login: a path the user has mended since counts as valid.
    m_bHomePathValid = 1;

    if (credentials != nullptr) {
        m_strUser = credentials->user;
        m_strPassword = credentials->password;
        m_bUsingPrefServer = credentials->usePrefServer;
    } else {
        if (m_loginDlg.GetUserAndPassword(&m_strUser, &m_strPassword) == 0) {
            return 0;
        }
        m_bUsingPrefServer = m_loginDlg.IsUsingPrefServer();
    }
    if (!CAppEnv::FindHomeDirectory(CGNString(static_cast<const char*>(m_strUser)), m_homeDirectory, nullptr)) {
        return 0;
    }

    KivSSOServerInformation* servers = nullptr;
    const int serverCount = credentials != nullptr ? credentials->serverCount : 0;
    if (serverCount > 0 && library != nullptr) {
        auto* ask = reinterpret_cast<KivGetSSOServerInformationProc>(::GetProcAddress(library, kServersEntry));
        if (ask != nullptr) {
            servers = CreateServerInfoStruct(serverCount);
            if (servers != nullptr) {
                ask(servers);
                for (int i = 0; i < serverCount; ++i) {
                    EndModuleBuffer(servers[i].server, kKivSSOServerSize);
                }
            }
        }
    }

    if (m_bUsingPrefServer != 0) {
        const CString home(m_homeDirectory.CStr());
        if (!NIsValidDirectory(home)) {
            m_bHomePathValid = 0;
            DestroyServerInfoStruct(servers, serverCount);
            return 1;
        }
        if (!NIsAccessDirectory(home)) {
            DestroyServerInfoStruct(servers, serverCount);
            return 1;
        }
        CString server;
        CString port;
        CString rpc;
        if (credentials == nullptr) {
            m_loginDlg.GetPrefServer(&server);
            port = m_loginDlg.GetPrefTCP();
            rpc = m_loginDlg.GetPrefRPC();
        } else {
            if (servers == nullptr || servers[0].server[0] == '\0') {
                DestroyServerInfoStruct(servers, serverCount);
                return 0;
            }
            server = servers[0].server;
            port = NumberText(servers[0].tcpPort);
            rpc = NumberText(servers[0].rpcNumber);
        }
        if (!m_servers.AddItem(CKivServerNameType(static_cast<const char*>(server)))) {
            DestroyServerInfoStruct(servers, serverCount);
            return 0;
        }
        m_tcpPorts.AddItem(port);
        m_rpcNumbers.AddItem(rpc);
        DestroyServerInfoStruct(servers, serverCount);
        return 1;
    }

    if (credentials != nullptr && servers != nullptr) {
        for (int i = 0; i < serverCount; ++i) {
            if (servers[i].server[0] == '\0') {
                DestroyServerInfoStruct(servers, serverCount);
                return 0;
            }
            if (!m_servers.AddItem(CKivServerNameType(servers[i].server))) {
                DestroyServerInfoStruct(servers, serverCount);
                return 0;
            }
            m_tcpPorts.AddItem(NumberText(servers[i].tcpPort));
            m_rpcNumbers.AddItem(NumberText(servers[i].rpcNumber));
        }
        DestroyServerInfoStruct(servers, serverCount);
        return 1;
    }
    DestroyServerInfoStruct(servers, serverCount);

    CAppEnv::GetServerList(m_homeDirectory, m_servers, 0, 1);
    for (int i = 0; i < m_servers.GetCount(); ++i) {
        unsigned char disabled = 0;
        unsigned char kiv = 0;
        unsigned char nt = 0;
        CGNString port;
        CGNString second;
        CGNString rpc;
        CAppEnv::GetServerAttributes(
            m_homeDirectory, CGNString(m_servers.GetAt(i)->GetName()), disabled, kiv, nt, port, second, rpc);
        m_tcpPorts.AddItem(port.CStr());
        m_rpcNumbers.AddItem(rpc.CStr());
    }
    return 1;
}

void CLoginCommand::StartStatusWindow()
{
    auto* status = new CLoginStatusThread(m_pOwner, m_pParent);
    status->SetStatusText(&m_strStatusText);
    status->SetEndEvent(m_hStatusThreadEnd);
    ::ResetEvent(m_hStatusGUIEvent);
    ::ResetEvent(m_hStatusThreadEnd);
    if (!status->CreateThread(0, 0, nullptr)) {
        delete status;
        return;
    }
    m_pStatusThread = status;
    m_nStatusThreadId = status->m_nThreadID;
    const HANDLE waits[] = {m_hStatusGUIEvent, m_hStatusThreadEnd};
    for (;;) {
        const DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, 5);
        if (which == WAIT_OBJECT_0) {
            break;
        }
        if (which == WAIT_OBJECT_0 + 1) {
            // The window could not be made: the login goes on without it.
            m_pStatusThread = nullptr;
            m_nStatusThreadId = 0;
            return;
        }
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    ::PostThreadMessageA(m_nStatusThreadId, WM_LOGIN_STATUS_TEXT, 0, 0);
}

int CLoginCommand::DoLogin(KivSSOUserCredentialsStruct* credentials, HMODULE library)
{
    if (m_pParent != nullptr) {
        m_pParent->EnableWindow(FALSE);
    }
    m_nCloseCounter = 0;
    m_errorDlg.ClearMessages();
    // Skip and Cancel count from here on: one pressed while the status window starts or before
    // a server's thread starts is not lost.
    ::ResetEvent(m_hLoginCancelled);
    ::ResetEvent(m_hLoginSkip);

    if (!InitializeUserData(credentials, library)) {
        if (credentials == nullptr) {
            NResource resources(AfxGetResourceHandle(), 0);
            AfxMessageBox(resources.LoadStringA(IDS_USER_DATA_INIT_FAILED), MB_OK);
        }
        return 0;
    }

    m_pOwner->SetHomePathChecked(0);
    CString home(m_homeDirectory.CStr());
    if (m_pOwner->PrepareLogin(m_strUser, m_strPassword, home, m_bAutomaticLogin) == 0) {
        return 0;
    }

    CString authentication;
    if (credentials != nullptr) {
        authentication = credentials->authentication;
    } else {
        authentication = m_loginDlg.GetAuthentication();
    }
    if (credentials == nullptr && m_bAutomaticLogin == 1) {
        CGNString remembered;
        CAppEnv::GetLastAuthentication(CGNString(static_cast<const char*>(m_strUser)), remembered);
        authentication = remembered.CStr();
    }
    m_strAuthentication = authentication;
    if (m_pOwner->HasSession()) {
        m_pOwner->GetSession().SetAuthentication(authentication);
    }

    if (m_bNoStatusWindow == 0) {
        StartStatusWindow();
    }
    int result = SpawnLoginThreads();

    if (result != 0) {
        m_pOwner->SetClientPreferences(m_pPreferenceSet, m_bUsingPrefServer, m_bPreferencesDropped);
        m_pOwner->OnLoginComplete(result, m_bAutomaticLogin);
        const CString remember = m_bAutomaticLogin != 0 ? m_strAuthentication : m_loginDlg.GetAuthentication();
        const CGNString user(static_cast<const char*>(m_strUser));
        CAppEnv::SetLastAuthentication(user, CGNString(static_cast<const char*>(remember)));
        if (m_bUsingPrefServer != 0 && m_servers.GetCount() > 0) {
            const CGNString* port = m_tcpPorts.GetItem(0);
            const CGNString* rpc = m_rpcNumbers.GetItem(0);
            CAppEnv::SetLastUserPrefServer(user, 1, CGNString(m_servers.GetAt(0)->GetName()),
                port != nullptr ? *port : CGNString(""), rpc != nullptr ? *rpc : CGNString(""));
        } else {
            CAppEnv::SetLastUserPrefServer(user, 0, CGNString(""), CGNString(""), CGNString(""));
        }
    }
    return ShowOutcome(result);
}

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
    std::free(credentials->user);
    std::free(credentials->password);
    std::free(credentials->authentication);
    std::free(credentials);
}

void CLoginCommand::DestroyServerInfoStruct(KivSSOServerInformation* servers, int count)
{
    if (servers == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::free(servers[i].server);
    }
    std::free(servers);
}
