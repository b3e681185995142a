#include "login/accountsdlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/kivpreferenceset.h"
#include "foundation/nappenvironment.h"
#include "foundation/npathutils.h"
#include "foundation/nresource.h"
#include "foundation/vorlixmodule.h"
#include "login/logincommand.h"
#include "login/loginerrordlg.h"
#include "login/loginobjects.h"
#include "login/loginowner.h"
#include "login/loginthread.h"
#include "login/loginprefdata.h"
#include "login/usersmgrdlg.h"
#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osreg.h"
#include "platform/win32/commctrl.h"
#include "resources/resource.h"

namespace {

constexpr const char* kListOfServers = "ListOfServers";
constexpr const char* kDesktopSection = "Desktop";
constexpr const char* kAdvancedOptions = "AdvancedServerOptions";
constexpr DWORD kPollMs = 5;
constexpr int kPollsPerDot = 50;
constexpr int kMostDots = 5;
// Bounds for waits on a thread that may have failed: the status lock and the thread's end.
constexpr DWORD kLockWaitMs = 1000;
constexpr DWORD kThreadEndWaitMs = 10000;

// The server name of a row's name text: everything before the character 1.
CString NameOf(const CString& text)
{
    const int cut = text.Find('\x01');
    return cut < 0 ? text : text.Left(cut);
}

const char* ProfileName()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pszProfileName : nullptr;
}

}  // namespace

CLoginAccount::CKernelObjects::CKernelObjects()
    : cancelled(::CreateEventA(nullptr, TRUE, FALSE, kLoginCancelledEvent))
    , complete(::CreateEventA(nullptr, TRUE, FALSE, kLoginCompleteEvent))
    , statusUpdate(::CreateEventA(nullptr, TRUE, FALSE, kLoginStatusUpdateEvent))
    , statusLock(::CreateSemaphoreA(nullptr, 1, 1, kStatusStringSemaphore))
    , closeLock(::CreateSemaphoreA(nullptr, 1, 1, kLoginCloseSemaphore))
{
}

CLoginAccount::CKernelObjects::~CKernelObjects()
{
    for (HANDLE handle : {cancelled, complete, statusUpdate, statusLock, closeLock}) {
        if (handle != nullptr) {
            ::CloseHandle(handle);
        }
    }
}

BEGIN_MESSAGE_MAP(CLoginAccount, CWDialog)
    ON_BN_CLICKED(IDC_ADD_SERVER, OnAddServer)
    ON_BN_CLICKED(IDC_MODIFY_SERVER, OnModifyServer)
    ON_BN_CLICKED(IDC_DELETE_SERVER, OnDeleteServer)
    ON_BN_CLICKED(IDC_ADVANCED_SERVER_PROPERTIES, OnServerAdvanced)
    ON_BN_CLICKED(IDC_ACCOUNT_USERS, OnUsermanager)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_SERVER_LIST, OnItemchangedServerList)
    ON_NOTIFY(LVN_KEYDOWN, IDC_SERVER_LIST, OnKeydownServerList)
    ON_NOTIFY(NM_CLICK, IDC_SERVER_LIST, OnClickServerList)
    ON_MESSAGE(WM_SERVERLIST_NOTIFY, OnListNotify)
    ON_MESSAGE(WM_ACCOUNT_QA_SERVER_ENABLED, QAServerEnabled)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CLoginAccount::CLoginAccount(CString& user, CString& password, CString& prefServer, int tcpPort, int rpcNumber,
                             CLoginOwner* owner, CWnd* parent)
    : CWDialog(IDD_LOGIN_ACCOUNT, parent)
    , m_strUser(user)
    , m_pOwner(owner)
    , m_strPrefServer(prefServer)
    , m_strPassword(password)
    , m_nTcpPort(tcpPort)
    , m_nRpcNumber(rpcNumber)
{
    m_hSavedResource = AfxGetResourceHandle();
    m_pResource = new NResource(m_hSavedResource, 0);
    m_lstServers.SetResource(m_pResource);
    m_bUsingPrefServer = m_strPrefServer.IsEmpty() ? 0 : 1;
    if (m_pOwner != nullptr) {
        m_pOwner->GetLoggedInServerArray(m_loggedInServers);
        CString loggedIn;
        m_pOwner->GetLoggedInUser(loggedIn);
        m_bShowPorts = m_pOwner->ShowKivPortsByDefault();
        if (m_bUsingPrefServer) {
            CString hostPrefServer;
            m_pPrefSet = m_pOwner->GetClientPreferences(hostPrefServer);
            loggedIn.Empty();
            m_pOwner->GetLoggedInUser(loggedIn);
            if (mbstricmp(hostPrefServer, m_strPrefServer) != 0 || mbstrcoll(loggedIn, m_strUser) != 0) {
                m_pPrefSet = nullptr;
            }
        }
    }
    if (m_pPrefSet != nullptr) {
        CGNString value;
        m_pPrefSet->GetValue(kAdvancedOptions, value, std::to_string(m_bShowPorts).c_str(), kDesktopSection,
                             ProfileName());
        m_bShowPorts = std::atoi(value.CStr());
    } else if (CWinApp* app = AfxGetApp()) {
        m_bShowPorts = static_cast<int>(app->GetProfileInt(kDesktopSection, kAdvancedOptions, m_bShowPorts));
    }
    CGNString home;
    unsigned char found = 0;
    CAppEnv::FindHomeDirectory(CGNString(m_strUser), home, &found);
    if (!home.IsEmpty()) {
        m_strHomeDir = home.CStr();
    }
}

CLoginAccount::~CLoginAccount()
{
    delete m_pResource;
}

INT_PTR CLoginAccount::DoModal()
{
    m_hSavedResource = AfxGetResourceHandle();
    AfxSetResourceHandle(GetLocalizedResourceHandle());
    const INT_PTR result = CWDialog::DoModal();
    AfxSetResourceHandle(m_hSavedResource);
    return result;
}

void CLoginAccount::DoDataExchange(CDataExchange* dx)
{
    CWDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ACCOUNT_STATUS, m_stStatus);
    DDX_Control(dx, IDC_ADVANCED_SERVER_PROPERTIES, m_chkAdvanced);
    DDX_Control(dx, IDC_MODIFY_SERVER, m_btnModify);
    DDX_Control(dx, IDC_DELETE_SERVER, m_btnDelete);
    DDX_Control(dx, IDC_ADD_SERVER, m_btnAdd);
    DDX_Control(dx, IDC_SERVER_LIST, m_lstServers);
    DDX_Control(dx, IDC_ACCOUNT_ICON, m_stIcon);
    DDX_Text(dx, IDC_ACCOUNT_STATUS, m_strStatus);
    DDX_Check(dx, IDC_ADVANCED_SERVER_PROPERTIES, m_bShowPorts);
    DDX_Text(dx, IDC_ACCOUNT_USER, m_strUser);
}

BOOL CLoginAccount::OnInitDialog()
{
    CWDialog::OnInitDialog();
    ModifyStyleEx(WS_EX_CONTEXTHELP, 0);
    SetWindowText(m_pResource->Format(IDS_ACCOUNT_CAPTION, static_cast<const char*>(m_strUser)));

    m_pResource->CreateImageList(&m_imageList, IDB_SERVER_STATES, 16, 1, CLR_NONE);
    m_lstServers.SetImageList(&m_imageList, LVSIL_SMALL);
    CRect client;
    m_lstServers.GetClientRect(&client);
    const int width = client.Width();
    m_lstServers.InsertColumn(0, "", LVCFMT_LEFT, width / 16);
    m_lstServers.InsertColumn(1, m_pResource->LoadStringA(IDS_COLUMN_SERVER), LVCFMT_LEFT, (width / 16) * 7);
    m_lstServers.InsertColumn(2, m_pResource->LoadStringA(IDS_COLUMN_TCP), LVCFMT_LEFT, 0);
    m_lstServers.InsertColumn(3, m_pResource->LoadStringA(IDS_COLUMN_RPC), LVCFMT_LEFT, 0);
    UpdateData(FALSE);
    DoServerAdvanced(1);

    m_lstServers.ModifyStyle(0, LVS_OWNERDRAWFIXED);
    for (CWnd* control : {static_cast<CWnd*>(&m_lstServers), static_cast<CWnd*>(&m_btnAdd),
                          static_cast<CWnd*>(&m_btnModify), static_cast<CWnd*>(&m_btnDelete),
                          static_cast<CWnd*>(&m_chkAdvanced)}) {
        control->EnableWindow(FALSE);
    }
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    ShowWindow(SW_SHOW);

    if (!NIsValidDirectory(m_strHomeDir)) {
        MessageBox(m_pResource->Format(IDS_HOME_PATH_INVALID, static_cast<const char*>(m_strHomeDir)), nullptr,
                   MB_OK | MB_ICONSTOP);
    } else if (!NIsAccessDirectory(m_strHomeDir)) {
        MessageBox(m_pResource->Format(IDS_HOME_PATH_NO_ACCESS, static_cast<const char*>(m_strHomeDir)), nullptr,
                   MB_OK | MB_ICONSTOP);
    }
    const std::string mode =
        OSGetConfig((m_strHomeDir + "/kiv.ini").str().c_str(), "Accessibility", "AccessibleMode", "0");
    m_bAccessible = mode == "2" ? 1 : 0;

    if (!InitializeData()) {
        AfxSetResourceHandle(m_hSavedResource);
        return FALSE;
    }
    m_lstServers.EnableWindow(TRUE);
    m_btnAdd.EnableWindow(TRUE);
    EnableServerButtons();
    m_chkAdvanced.EnableWindow(TRUE);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    if (m_bUsingPrefServer) {
        m_strStatus = m_pResource->Format(IDS_PREF_SERVER_ACTIVE, static_cast<const char*>(m_strPrefServer));
    } else {
        m_strStatus = m_pResource->LoadStringA(IDS_NO_PREF_SERVER);
    }
    m_stIcon.SetIcon(m_pResource->LoadIconA(m_bUsingPrefServer ? IDI_PREF_SERVER_ACTIVE : IDI_PREF_SERVER_NONE));
    UpdateData(FALSE);
    AfxSetResourceHandle(m_hSavedResource);
    return TRUE;
}

CString CLoginAccount::NameText(const CString& name, int selected)
{
    if (!m_bAccessible) {
        return name;
    }
    return name + "\x01" + m_pResource->LoadStringA(selected ? IDS_SERVER_SELECTED : IDS_SERVER_NOT_SELECTED);
}

int CLoginAccount::InitializeData()
{
    CleanUp();
    m_lstServers.DeleteAllItems();
    if (!m_bUsingPrefServer) {
        CKivServerNameList names;
        const CGNString home(m_strHomeDir);
        CAppEnv::GetServerList(home, names, 1, 1);
        for (int i = 0; i < names.GetCount(); ++i) {
            const CGNString name(names.GetAt(i)->GetName());
            unsigned char off = 0;
            unsigned char kiv = 0;
            unsigned char nt = 0;
            CGNString tcp;
            CGNString further;
            CGNString rpc;
            CAppEnv::GetServerAttributes(home, name, off, kiv, nt, tcp, further, rpc);
            auto* info = new NServerInfo;
            info->m_bSelected = off ? 0 : 1;
            info->m_strServer = NameText(name.CStr(), info->m_bSelected);
            info->m_strTCP = tcp.CStr();
            info->m_strRPC = rpc.CStr();
            info->m_bBold = 0;
            info->m_bNT = nt ? 1 : 0;
            info->m_strFurther = further.CStr();
            AddServerToList(info, 0);
        }
    } else {
        if (m_pPrefSet == nullptr && !GetPrefSet()) {
            return 0;
        }
        CGNString value;
        m_pPrefSet->GetValue(kListOfServers, value, nullptr, nullptr, nullptr);
        for (const CPrefServerRecord& record : NLoginPrefData::ReadListOfServers(value.CStr(), true)) {
            if (record.name.empty()) {
                continue;
            }
            auto* info = new NServerInfo;
            info->m_bSelected = record.disabled ? 0 : 1;
            info->m_strServer = NameText(record.name.c_str(), info->m_bSelected);
            info->m_strTCP = record.tcpPort.c_str();
            info->m_strRPC = record.rpcNumber.c_str();
            AddServerToList(info, 0);
        }
    }
    for (int s = 0; s < m_loggedInServers.GetSize(); ++s) {
        for (int row = 0; row < m_lstServers.GetItemCount(); ++row) {
            NServerInfo* info = m_lstServers.GetServerInfo(row);
            if (info != nullptr && NameOf(info->m_strServer) == m_loggedInServers[s]) {
                info->m_bBold = 1;
                break;
            }
        }
    }
    return 1;
}

int CLoginAccount::GetPrefSet()
{
    if (m_pOwner == nullptr) {
        m_strStatus = m_pResource->LoadStringA(IDS_PREF_SERVER_CONNECT_FAILED);
        UpdateData(FALSE);
        return 0;
    }
    m_pOwner->SetHomePathChecked(1);
    if (!m_pOwner->PrepareLogin(m_strUser, m_strPassword, m_strHomeDir, 0)) {
        return 0;
    }
    int tcpPort = m_nTcpPort;
    int rpcNumber = m_nRpcNumber;
    if (tcpPort == -1 || rpcNumber == -1) {
        unsigned char use = 0;
        CGNString server;
        CGNString tcp;
        CGNString rpc;
        CAppEnv::GetLastUserPrefServer(CGNString(m_strUser), use, server, tcp, rpc);
        if (mbstrcoll(server.CStr(), m_strPrefServer) != 0) {
            return 0;
        }
        tcpPort = std::atoi(tcp.CStr());
        rpcNumber = std::atoi(rpc.CStr());
    }

    // The objects that the login thread and this wait share; made here when no login command
    // holds them, and kept until the thread is gone.
    CKernelObjects objects;
    CKivStatusList status;
    CGNString server(m_strPrefServer);
    CLoginThread* thread = m_pOwner->CreateLoginThread(m_strUser, m_strPassword, server, &status, m_strStatus);
    if (thread == nullptr) {
        return 0;
    }
    // The object stays after its thread has ended, so that the end can be waited for.
    thread->m_bAutoDelete = FALSE;
    const int id = CLoginCommand::GenerateThreadID(100);
    int closeCounter = 0;
    thread->SetID(id);
    thread->SetCloseCounterAddress(&closeCounter);
    thread->SetTCPPort(tcpPort);
    thread->SetRPC(rpcNumber);
    thread->SetIsPrefServer(1);

    int cancelled = 0;
    const int connected = SpawnPrefServerThread(thread, id, &cancelled, objects);
    if (connected) {
        m_pPrefSet = thread->GetPreferenceSet();
    }
    EndPrefServerThread(thread, id, cancelled);

    if (connected && m_pPrefSet != nullptr) {
        return 1;
    }
    if (cancelled) {
        m_strStatus = m_pResource->LoadStringA(IDS_USER_CANCELLED);
        UpdateData(FALSE);
        return 0;
    }
    CLoginErrorDlg error(m_pOwner, this);
    error.ClearMessages();
    error.AddStatusListText(status, m_strUser, m_strPrefServer);
    error.SetTitle(m_pResource->LoadStringA(IDS_NOT_LOGGED_IN_ALL));
    error.SetProblemText(m_pResource->LoadStringA(IDS_PREF_SERVER_CONNECT_FAILED));
    error.SetHintText(m_pResource->LoadStringA(IDS_PREF_SERVER_HINT));
    m_strStatus = m_pResource->LoadStringA(IDS_PREF_SERVER_CONNECT_FAILED);
    UpdateData(FALSE);
    error.DoModal();
    return 0;
}

int CLoginAccount::SpawnPrefServerThread(CLoginThread* thread, int id, int* cancelled, CKernelObjects& objects)
{
    if (thread == nullptr || !thread->CreateThread()) {
        return 0;
    }
    m_bPrefThreadRunning = 1;
    GetDlgItem(IDC_ACCOUNT_USERS)->EnableWindow(FALSE);
    ::ResetEvent(objects.cancelled);
    ::ResetEvent(objects.complete);
    thread->PostThreadMessage(WM_LOGIN_THREAD_LOGIN, static_cast<WPARAM>(id), 1);

    int result = 0;
    int polls = 0;
    int dots = 0;
    CString shown = StatusText(objects);
    const HANDLE waits[] = {objects.cancelled, objects.complete};
    for (bool done = false; !done;) {
        const DWORD wait = ::WaitForMultipleObjects(2, waits, FALSE, kPollMs);
        if (wait == WAIT_TIMEOUT) {
            ++polls;
            if (::WaitForSingleObject(objects.statusLock, kLockWaitMs) == WAIT_OBJECT_0) {
                if (!(m_strStatus == shown) || polls >= kPollsPerDot) {
                    if (polls >= kPollsPerDot) {
                        m_strStatus += ".";
                        polls = 0;
                        if (++dots >= kMostDots) {
                            m_strStatus = m_strStatus.Left(std::max(0, m_strStatus.GetLength() - 3));
                            dots = 1;
                        }
                    }
                    shown = m_strStatus;
                    ::ReleaseSemaphore(objects.statusLock, 1, nullptr);
                    m_stStatus.SetWindowText(shown);
                    m_stStatus.UpdateWindow();
                } else {
                    ::ReleaseSemaphore(objects.statusLock, 1, nullptr);
                }
            }
            DispatchWaitingMessages();
        } else if (wait == WAIT_OBJECT_0) {
            thread->SuspendThread();
            thread->SignalCancelThread();
            thread->Abandon();
            thread->CancelThread();
            thread->ResumeThread();
            *cancelled = 1;
            done = true;
        } else if (wait == WAIT_OBJECT_0 + 1) {
            if (thread->IsComplete()) {
                result = thread->IsConnected();
                done = true;
            } else {
                ::ResetEvent(objects.complete);
            }
        } else {
            // A failed wait ends the attempt as a failed login.
            done = true;
        }
    }
    m_bPrefThreadRunning = 0;
    GetDlgItem(IDC_ACCOUNT_USERS)->EnableWindow(TRUE);
    return result;
}

void CLoginAccount::EndPrefServerThread(CLoginThread* thread, int id, int cancelled)
{
    const HANDLE handle = thread->m_hThread;
    bool ended = handle == nullptr;
    if (!ended && thread->PostThreadMessage(WM_LOGIN_THREAD_EXIT, static_cast<WPARAM>(id), cancelled)) {
        const DWORD start = ::GetTickCount();
        while (!ended && ::GetTickCount() - start < kThreadEndWaitMs) {
            ended = ::WaitForSingleObject(handle, kPollMs) == WAIT_OBJECT_0;
            DispatchWaitingMessages();
        }
    }
    if (ended) {
        delete thread;
    } else {
        // A thread that would not end keeps its object (and the counter it may still write).
        thread->SetCloseCounterAddress(nullptr);
    }
}

CString CLoginAccount::StatusText(CKernelObjects& objects)
{
    CString text;
    if (::WaitForSingleObject(objects.statusLock, kLockWaitMs) == WAIT_OBJECT_0) {
        text = m_strStatus;
        ::ReleaseSemaphore(objects.statusLock, 1, nullptr);
    }
    return text;
}

void CLoginAccount::DispatchWaitingMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

void CLoginAccount::AddServerToList(NServerInfo* info, int atTop)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = atTop ? 0 : m_lstServers.GetItemCount();
    item.pszText = LPSTR_TEXTCALLBACK;
    item.iImage = I_IMAGECALLBACK;
    item.lParam = reinterpret_cast<LPARAM>(info);
    m_lstServers.InsertItem(&item);
    m_lstServers.RedrawWindow();
}

void CLoginAccount::DoServerAdvanced(int initialising)
{
    if (!initialising) {
        m_bShowPorts = m_bShowPorts ? 0 : 1;
    }
    CRect client;
    m_lstServers.GetClientRect(&client);
    const int portWidth = m_bShowPorts ? client.Width() / 4 - GetSystemMetrics(SM_CXVSCROLL) / 2 : 0;
    m_lstServers.SetColumnWidth(2, portWidth);
    m_lstServers.SetColumnWidth(3, portWidth);
    if (m_pPrefSet != nullptr) {
        CGNString value(std::to_string(m_bShowPorts).c_str());
        m_pPrefSet->SetValue(kAdvancedOptions, value, kDesktopSection, ProfileName());
    } else if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kDesktopSection, kAdvancedOptions, m_bShowPorts);
    }
}

int CLoginAccount::SaveData()
{
    if (m_bUsingPrefServer) {
        if (m_pPrefSet == nullptr) {
            return 0;
        }
        std::vector<CPrefServerRecord> records;
        for (int row = 0; row < m_lstServers.GetItemCount(); ++row) {
            const NServerInfo* info = m_lstServers.GetServerInfo(row);
            if (info == nullptr) {
                continue;
            }
            CPrefServerRecord record;
            record.disabled = info->m_bSelected == 0;
            record.name = NameOf(info->m_strServer).str();
            record.tcpPort = info->m_strTCP.str();
            record.rpcNumber = info->m_strRPC.str();
            records.push_back(record);
        }
        CGNString value(NLoginPrefData::WriteListOfServers(records).c_str());
        m_pPrefSet->SetValue(kListOfServers, value, nullptr, nullptr);
        KivStatusList status{};
        m_pPrefSet->Save(m_pOwner != nullptr ? m_pOwner->GetServer(m_strPrefServer) : nullptr, &status);
        ClientApiFreeStatusList(&status, 0);
        return 1;
    }
    CTypedPtrList<CPtrList, tagSERVERTYPE*> servers;
    for (int row = 0; row < m_lstServers.GetItemCount(); ++row) {
        const NServerInfo* info = m_lstServers.GetServerInfo(row);
        if (info == nullptr) {
            continue;
        }
        auto* server = new tagSERVERTYPE;
        server->SetName(NameOf(info->m_strServer));
        server->m_bDisabled = info->m_bSelected ? 0 : 1;
        server->m_bKiv = 1;
        server->m_bNT = info->m_bNT ? 1 : 0;
        server->m_strTcpPort = CGNString(info->m_strTCP);
        server->m_strFurther = CGNString(info->m_strFurther);
        server->m_strRpc = CGNString(info->m_strRPC);
        servers.AddTail(server);
    }
    CAppEnv::SetServerList(CGNString(m_strHomeDir), servers);
    while (!servers.IsEmpty()) {
        delete servers.RemoveHead();
    }
    return 0;
}

void CLoginAccount::OnAddServer()
{
    UpdateData(TRUE);
    m_btnAdd.SetFocus();
    auto* info = new NServerInfo;
    info->m_bSelected = 1;
    info->m_strServer = NameText("", 1);
    AddServerToList(info, 1);
    m_lstServers.SetNewItem(1);
    m_lstServers.EditSubItem(0, 1);
}

void CLoginAccount::OnModifyServer()
{
    m_lstServers.SendMessage(WM_LBUTTONDBLCLK, WM_SERVERLIST_NOTIFY, 0);
}

void CLoginAccount::OnDeleteServer()
{
    if (m_lstServers.GetSelectedCount() == 0) {
        return;
    }
    m_nCurrentRow = m_lstServers.GetSelectionMark();
    NServerInfo* info = m_lstServers.GetServerInfo(m_nCurrentRow);
    if (info == nullptr) {
        return;
    }
    const CString question = m_pResource->Format(IDS_CONFIRM_REMOVE_SERVER,
                                                 static_cast<const char*>(NameOf(info->m_strServer)),
                                                 static_cast<const char*>(m_strUser));
    if (MessageBox(question, nullptr, MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    delete info;
    m_lstServers.SetItemData(m_nCurrentRow, 0);
    m_lstServers.DeleteItem(m_nCurrentRow);
    EnableServerButtons();
}

void CLoginAccount::OnServerAdvanced()
{
    DoServerAdvanced(0);
}

void CLoginAccount::OnUsermanager()
{
    CLoginUserManager users(m_strUser, this);
    users.DoModal();
    CGNString home;
    unsigned char own = 0;
    CAppEnv::FindHomeDirectory(CGNString(m_strUser), home, &own);
    const CString newHome(home.CStr());
    if (newHome.IsEmpty() || newHome == m_strHomeDir) {
        return;
    }
    m_strHomeDir = newHome;
    if (!m_bUsingPrefServer) {
        // The rows stay as edited; the new home's file is read or written only on OK.
        if (!own) {
            InitializeData();
            EnableServerButtons();
        }
    }
}

void CLoginAccount::OnItemchangedServerList(NMHDR* header, LRESULT* result)
{
    m_nCurrentRow = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
    *result = 0;
}

void CLoginAccount::OnKeydownServerList(NMHDR* header, LRESULT* result)
{
    if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_DELETE) {
        OnDeleteServer();
    }
    *result = 0;
}

void CLoginAccount::OnClickServerList(NMHDR*, LRESULT* result)
{
    EnableServerButtons();
    *result = 0;
}

LRESULT CLoginAccount::OnListNotify(WPARAM, LPARAM)
{
    EnableServerButtons();
    return 1;
}

LRESULT CLoginAccount::QAServerEnabled(WPARAM wParam, LPARAM)
{
    const int row = static_cast<int>(wParam);
    if (row < 0 || row >= m_lstServers.GetItemCount()) {
        return -1;
    }
    const NServerInfo* info = m_lstServers.GetServerInfo(row);
    return info != nullptr ? info->m_bSelected : -1;
}

void CLoginAccount::EnableServerButtons()
{
    const BOOL selected = m_lstServers.GetSelectedCount() > 0 ? TRUE : FALSE;
    m_btnModify.EnableWindow(selected);
    m_btnDelete.EnableWindow(selected);
}

void CLoginAccount::CleanUp()
{
    if (m_lstServers.GetSafeHwnd() == nullptr) {
        return;
    }
    for (int row = 0; row < m_lstServers.GetItemCount(); ++row) {
        delete m_lstServers.GetServerInfo(row);
        m_lstServers.SetItemData(row, 0);
    }
}

void CLoginAccount::OnOK()
{
    SaveData();
    CWDialog::OnOK();
}

void CLoginAccount::OnCancel()
{
    if (m_bPrefThreadRunning) {
        const HANDLE cancel = ::OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginCancelledEvent);
        if (cancel != nullptr) {
            ::SetEvent(cancel);
            ::CloseHandle(cancel);
        }
        return;
    }
    CWDialog::OnCancel();
}

void CLoginAccount::OnDestroy()
{
    CleanUp();
    CWDialog::OnDestroy();
}
