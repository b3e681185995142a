/*
 * Runs the dialog in which a user edits the list of login servers, loaded from and saved to either
 * the user's home directory or a preference set held by a preference server. Each list row carries
 * an NServerInfo in its item data; the dialog owns these, and both loading and saving go through
 * them. When a preference set is needed and the owner has no matching one, a login thread fetches
 * it while the dialog polls named events, shows progress and accepts Cancel. The rows are freed
 * before the list is emptied or the window goes.
 */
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
#include "login/loginmodal.h"
#include "login/loginobjects.h"
#include "login/loginowner.h"
#include "login/loginthread.h"
#include "login/loginprefdata.h"
#include "login/loginrun.h"
#include "login/loginsecret.h"
#include "login/loginwait.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfnumber.h"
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
// A dot is due after 50 polls of 5 ms, so about every 250 ms.
constexpr int kPollsPerDot = 50;
constexpr int kMostDots = 5;
// The bound of a wait for the status lock, which a thread holds only for a moment.
constexpr DWORD kLockWaitMs = 1000;
// How long the dialog waits for the preference server's thread to end once it has been told
// to: at once after a completed login; as the dialog goes, for a thread given up on that may
// still be held in its server call, after which the thread frees its run itself.
constexpr DWORD kThreadEndWaitMs = 10000;
constexpr DWORD kParkWaitMs = 1000;

// The server name of a row's name text: everything before the character 1.
CString NameOf(const CString& text)
{
    const int cut = text.Find('\x01');
    return cut < 0 ? text : text.Left(cut);
}

// The advanced option is read and written under this same name, so both sides address the same
// entry; it is null when there is no application object.
const char* ProfileName()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pszProfileName : nullptr;
}

}  // namespace

// The events are manual-reset and start unset; the semaphores have a count of one and serve as
// locks. All have names, so creating one that already exists opens the existing object in whatever
// state it is in.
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
        // Creating an object can fail and leave a null handle, which must not be closed.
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
    , m_resource(AfxGetResourceHandle(), 0)
    , m_strPrefServer(prefServer)
    , m_password(static_cast<const char*>(password))
    , m_nTcpPort(tcpPort)
    , m_nRpcNumber(rpcNumber)
{
    // Kept so that OnInitDialog can put this handle back on each of its exits.
    m_hSavedResource = AfxGetResourceHandle();
    m_lstServers.SetResource(&m_resource);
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
            // The owner's preference set is reused only if it belongs to this very server and
            // user; the server name is compared without regard to case. Otherwise it is dropped,
            // and InitializeData logs in to get one.
            if (mbstricmp(hostPrefServer, m_strPrefServer) != 0 || mbstrcoll(loggedIn, m_strUser) != 0) {
                m_pPrefSet = nullptr;
            }
        }
    }
    // The port columns start from the owner's default. A usable preference set overrides it, and
    // without one the application's profile does.
    if (m_pPrefSet != nullptr) {
        CGNString value;
        m_pPrefSet->GetValue(kAdvancedOptions, value, std::to_string(m_bShowPorts).c_str(), kDesktopSection,
                             ProfileName());
        int32_t shown = 0;
        // A stored text that is no 32-bit integer leaves the owner's default in force.
        if (KivReadBoundedInt(value.CStr(), INT32_MIN, INT32_MAX, &shown)) {
            m_bShowPorts = shown;
        }
    } else if (CWinApp* app = AfxGetApp()) {
        m_bShowPorts = static_cast<int>(app->GetProfileInt(kDesktopSection, kAdvancedOptions, m_bShowPorts));
    }
    CGNString home;
    unsigned char found = 0;
    // Without one the home stays empty, which the dialog reports when it opens.
    static_cast<void>(CAppEnv::FindHomeDirectory(CGNString(m_strUser), home, &found));
    if (!home.IsEmpty()) {
        m_strHomeDir = home.CStr();
    }
}

CLoginAccount::~CLoginAccount() = default;

INT_PTR CLoginAccount::DoModal()
{
    return RunLocalizedModal(m_hSavedResource, [this] { return CWDialog::DoModal(); });
}

// UpdateData(FALSE) pushes the status, the check box and the user to the controls, so callers set
// m_strStatus first. UpdateData(TRUE), as in OnAddServer, reads them back, so the fields must
// agree with what is shown.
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
    SetWindowText(m_resource.Format(IDS_ACCOUNT_CAPTION, static_cast<const char*>(m_strUser)));

    m_resource.CreateImageList(&m_imageList, IDB_SERVER_STATES, 16, 1, CLR_NONE);
    m_lstServers.SetImageList(&m_imageList, LVSIL_SMALL);
    CRect client;
    m_lstServers.GetClientRect(&client);
    // A client width of 320 gives 20 for the image column and 140 for the name. The port columns
    // start at zero and get their width from DoServerAdvanced.
    const int width = client.Width();
    m_lstServers.InsertColumn(0, "", LVCFMT_LEFT, width / 16);
    m_lstServers.InsertColumn(1, m_resource.LoadStringA(IDS_COLUMN_SERVER), LVCFMT_LEFT, (width / 16) * 7);
    m_lstServers.InsertColumn(2, m_resource.LoadStringA(IDS_COLUMN_TCP), LVCFMT_LEFT, 0);
    m_lstServers.InsertColumn(3, m_resource.LoadStringA(IDS_COLUMN_RPC), LVCFMT_LEFT, 0);
    UpdateData(FALSE);
    // Needs columns 2 and 3 to exist; the 1 applies the stored choice without flipping it.
    DoServerAdvanced(1);

    m_lstServers.ModifyStyle(0, LVS_OWNERDRAWFIXED);
    for (CWnd* control : {static_cast<CWnd*>(&m_lstServers), static_cast<CWnd*>(&m_btnAdd),
                          static_cast<CWnd*>(&m_btnModify), static_cast<CWnd*>(&m_btnDelete),
                          static_cast<CWnd*>(&m_chkAdvanced)}) {
        // Nothing can be edited or confirmed until the rows are loaded, which may take a whole
        // login to the preference server.
        control->EnableWindow(FALSE);
    }
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    // Shown before loading, because InitializeData may wait on the login thread, and its progress
    // text and Cancel need a visible window.
    ShowWindow(SW_SHOW);

    // A bad home directory is only reported here; loading goes on after the message.
    if (!NIsValidDirectory(m_strHomeDir)) {
        MessageBox(m_resource.Format(IDS_HOME_PATH_INVALID, static_cast<const char*>(m_strHomeDir)), nullptr,
                   MB_OK | MB_ICONSTOP);
    } else if (!NIsAccessDirectory(m_strHomeDir)) {
        MessageBox(m_resource.Format(IDS_HOME_PATH_NO_ACCESS, static_cast<const char*>(m_strHomeDir)), nullptr,
                   MB_OK | MB_ICONSTOP);
    }
    const std::string mode =
        OSGetConfig((m_strHomeDir + "/kiv.ini").str().c_str(), "Accessibility", "AccessibleMode", "0");
    // Must be known before InitializeData, since NameText uses it for every row it builds.
    m_bAccessible = mode == "2" ? 1 : 0;

    if (!InitializeData()) {
        // This early return skips the restore at the end, so the handle is put back here too. The
        // list, its buttons and OK stay disabled.
        AfxSetResourceHandle(m_hSavedResource);
        return FALSE;
    }
    m_lstServers.EnableWindow(TRUE);
    m_btnAdd.EnableWindow(TRUE);
    EnableServerButtons();
    m_chkAdvanced.EnableWindow(TRUE);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    if (m_bUsingPrefServer) {
        m_strStatus = m_resource.Format(IDS_PREF_SERVER_ACTIVE, static_cast<const char*>(m_strPrefServer));
    } else {
        m_strStatus = m_resource.LoadStringA(IDS_NO_PREF_SERVER);
    }
    m_stIcon.SetIcon(m_resource.LoadIconA(m_bUsingPrefServer ? IDI_PREF_SERVER_ACTIVE : IDI_PREF_SERVER_NONE));
    UpdateData(FALSE);
    AfxSetResourceHandle(m_hSavedResource);
    return TRUE;
}

// In accessible mode the name is followed by the character 1 and a text for the selected state, so
// the stored name is not the bare server name. Code that compares or saves it must go through
// NameOf.
CString CLoginAccount::NameText(const CString& name, int selected)
{
    if (!m_bAccessible) {
        return name;
    }
    return name + "\x01" + m_resource.LoadStringA(selected ? IDS_SERVER_SELECTED : IDS_SERVER_NOT_SELECTED);
}

// Returns null when memory runs out, and the callers then stop loading. The returned pointer is
// already held by the new row, so it must not be deleted by the caller.
NServerInfo* CLoginAccount::AddRow(const std::string& name, bool disabled, const std::string& tcp,
                                   const std::string& rpc)
{
    auto* info = KivNew<NServerInfo>();
    if (info == nullptr) {
        return nullptr;
    }
    // The flag is the reverse of the record's: a disabled server is an unselected row. It is set
    // before NameText, which takes it to pick the state text.
    info->m_bSelected = disabled ? 0 : 1;
    info->m_strServer = NameText(name.c_str(), info->m_bSelected);
    info->m_strTCP = tcp.c_str();
    info->m_strRPC = rpc.c_str();
    AddServerToList(info, 0);
    return info;
}

// Returns 0 only when no preference set can be had. The old rows are dropped first, so edits that
// were not saved are lost.
int CLoginAccount::InitializeData()
{
    // Must come before DeleteAllItems, which would discard the only pointers to the rows' data.
    CleanUp();
    m_lstServers.DeleteAllItems();
    if (!m_bUsingPrefServer) {
        std::vector<CServerListRecord> records;
        // A missing file is an empty list.
        static_cast<void>(CAppEnv::GetServerRecords(CGNString(m_strHomeDir), records, 1, 1));
        for (const CServerListRecord& record : records) {
            NServerInfo* info = AddRow(record.name, record.disabled, record.tcpPort, record.rpc);
            if (info == nullptr) {
                break;
            }
            // The row shares this object, so values set after AddRow still reach SaveData. Rows
            // from a preference server do not fill these two fields.
            info->m_bNT = record.nt ? 1 : 0;
            info->m_strFurther = record.further.c_str();
        }
    } else {
        // A set obtained once is kept, so a later load does not log in again.
        if (m_pPrefSet == nullptr && !GetPrefSet()) {
            return 0;
        }
        CGNString value;
        m_pPrefSet->GetValue(kListOfServers, value, nullptr, nullptr, nullptr);
        for (const CPrefServerRecord& record : NLoginPrefData::ReadListOfServers(value.CStr(), true)) {
            // A record without a name gets no row, and as SaveData writes only rows, it is gone
            // after the next save.
            if (record.name.empty()) {
                continue;
            }
            if (AddRow(record.name, record.disabled, record.tcpPort, record.rpcNumber) == nullptr) {
                break;
            }
        }
    }
    for (int s = 0; s < m_loggedInServers.GetSize(); ++s) {
        for (int row = 0; row < m_lstServers.GetItemCount(); ++row) {
            NServerInfo* info = m_lstServers.GetServerInfo(row);
            // The stored text may carry the accessible suffix, so only the bare name is compared.
            // The first matching row is marked, and a logged-in server that is not in the list is
            // passed over.
            if (info != nullptr && NameOf(info->m_strServer) == m_loggedInServers[s]) {
                info->m_bBold = 1;
                break;
            }
        }
    }
    return 1;
}

// Gives the constructor's numbers only if both are set, -1 meaning not given. With port 1500 and
// RPC number -1, both are taken from what was remembered for the user, the 1500 included.
bool CLoginAccount::GetPrefServerNumbers(int* tcpPort, int* rpcNumber)
{
    *tcpPort = m_nTcpPort;
    *rpcNumber = m_nRpcNumber;
    if (*tcpPort != -1 && *rpcNumber != -1) {
        return true;
    }
    unsigned char use = 0;
    CGNString server;
    CGNString tcp;
    CGNString rpc;
    // Nothing remembered leaves the server empty, which does not match below.
    static_cast<void>(CAppEnv::GetLastUserPrefServer(CGNString(m_strUser), use, server, tcp, rpc));
    // Remembered numbers count only for the same preference server.
    if (mbstrcoll(server.CStr(), m_strPrefServer) != 0) {
        return false;
    }
    int32_t port = 0;
    int32_t number = 0;
    // The port is checked first: if it is out of range, the RPC number is not read and the message
    // names the port.
    const bool portRead = KivReadBoundedIntOr(tcp.CStr(), 0, 0, kKivLargestTcpPort, &port);
    if (!portRead || !KivReadBoundedIntOr(rpc.CStr(), 0, 0, kKivLargestRpcNumber, &number)) {
        m_strStatus = m_resource.LoadStringA(portRead ? IDS_RPC_NUMBER_INVALID : IDS_TCP_PORT_INVALID);
        UpdateData(FALSE);
        return false;
    }
    *tcpPort = port;
    *rpcNumber = number;
    return true;
}

// Logs in to the preference server and returns 1 only with a preference set in m_pPrefSet. The
// steps are ordered: prepare the owner, settle the numbers, create the run and its thread,
// configure the thread, and only then start it and wait.
int CLoginAccount::GetPrefSet()
{
    if (m_pOwner == nullptr) {
        m_strStatus = m_resource.LoadStringA(IDS_PREF_SERVER_CONNECT_FAILED);
        UpdateData(FALSE);
        return 0;
    }
    m_pOwner->SetHomePathChecked(1);
    {
        // The block ends the CPlainSecret object as soon as PrepareLogin returns, not after the
        // long wait below.
        CPlainSecret password(m_password);
        if (!m_pOwner->PrepareLogin(m_strUser, password.Get(), m_strHomeDir, 0)) {
            return 0;
        }
    }
    int tcpPort = 0;
    int rpcNumber = 0;
    if (!GetPrefServerNumbers(&tcpPort, &rpcNumber)) {
        return 0;
    }

    // The objects that the login thread and this wait share; made here when no login command
    // holds them.
    CKernelObjects objects;
    auto shared = KivOnOutOfMemory(
        std::shared_ptr<CLoginRun::CShared>(), [] { return std::make_shared<CLoginRun::CShared>(); });
    // If the shared state could not be allocated, no run is created, and the null check below
    // covers both failures.
    std::shared_ptr<CLoginRun> run =
        shared != nullptr ? CLoginRun::Create(shared, m_strUser, m_password, CGNString(m_strPrefServer)) : nullptr;
    if (run == nullptr) {
        return 0;
    }
    // Written without the status lock, as the run has no thread yet.
    shared->statusText = m_strStatus;
    if (!run->MakeThread(*m_pOwner)) {
        return 0;
    }
    CLoginThread* thread = run->GetThread();
    thread->SetID(CLoginCommand::GenerateThreadID(100));
    thread->SetTCPPort(tcpPort);
    thread->SetRPC(rpcNumber);
    thread->SetIsPrefServer(1);

    int cancelled = 0;
    const int connected = SpawnPrefServerThread(*run, &cancelled, objects);
    // A login may succeed and still yield no set, so the result below tests both.
    if (connected) {
        m_pPrefSet = thread->GetPreferenceSet();
    }
    // The thread is done with the dialog: it is told to end. A thread that completed its login
    // ends at once and is joined; one given up on may still be held in its server call, and its
    // run is kept until the dialog goes.
    if (run->PostExit(cancelled) && !cancelled) {
        static_cast<void>(run->Join(kThreadEndWaitMs));
    }
    // Kept whatever the outcome, so that OnDestroy can wait for the thread once more.
    m_prefRun = run;

    if (connected && m_pPrefSet != nullptr) {
        return 1;
    }
    // A cancelled login gets only a status line; the error dialog is for failures.
    if (cancelled) {
        m_strStatus = m_resource.LoadStringA(IDS_USER_CANCELLED);
        UpdateData(FALSE);
        return 0;
    }
    ReportPrefServerFailure(run->GetStatus());
    return 0;
}

void CLoginAccount::ReportPrefServerFailure(CKivStatusList& status)
{
    CLoginErrorDlg error(m_pOwner, this);
    error.ClearMessages();
    error.AddStatusListText(status, m_strUser, m_strPrefServer);
    error.SetTitle(m_resource.LoadStringA(IDS_NOT_LOGGED_IN_ALL));
    error.SetProblemText(m_resource.LoadStringA(IDS_PREF_SERVER_CONNECT_FAILED));
    error.SetHintText(m_resource.LoadStringA(IDS_PREF_SERVER_HINT));
    // Set before the modal error dialog opens, so the status line already shows the failure behind
    // it.
    m_strStatus = m_resource.LoadStringA(IDS_PREF_SERVER_CONNECT_FAILED);
    UpdateData(FALSE);
    error.DoModal();
}

// Starts the run and polls until it is cancelled, completes or ends, returning the thread's
// connected state or 0. The event handles in objects must stay open for the whole wait.
int CLoginAccount::SpawnPrefServerThread(CLoginRun& run, int* cancelled, CKernelObjects& objects)
{
    ::ResetEvent(objects.cancelled);
    ::ResetEvent(objects.complete);
    // The events are reset before the start: one left set by an earlier login would end this wait
    // at once, and a reset after the start could wipe out the new thread's own signal.
    if (!run.Start(1)) {
        return 0;
    }
    // While this is set, OnCancel signals the wait instead of closing the dialog, whose code is
    // still running further up the stack.
    m_bPrefThreadRunning = 1;
    // The user manager is another modal dialog and may change the home directory, so it stays
    // closed during the wait.
    GetDlgItem(IDC_ACCOUNT_USERS)->EnableWindow(FALSE);

    CLoginThread* thread = run.GetThread();
    CLoginRun::CShared& shared = *run.GetShared();
    int result = 0;
    int polls = 0;
    int dots = 0;
    CString shown;
    // Starting from the current text keeps the first poll from treating it as a change. If the
    // lock is not obtained, shown stays empty and a later poll displays the text.
    if (::WaitForSingleObject(objects.statusLock, kLockWaitMs) == WAIT_OBJECT_0) {
        shown = shared.statusText;
        ::ReleaseSemaphore(objects.statusLock, 1, nullptr);
    }
    // The order fixes the results tested below: 0 is cancelled, 1 is complete, and 2, the thread's
    // end, falls to the last branch.
    const HANDLE waits[] = {objects.cancelled, objects.complete, run.GetEndHandle()};
    for (bool done = false; !done;) {
        const DWORD wait = NLoginWait::ForFirst(waits, 3, kPollMs, kPollMs);
        if (wait == WAIT_TIMEOUT) {
            ShowProgress(shared, objects, &polls, &dots, &shown);
        } else if (wait == WAIT_OBJECT_0) {
            run.GiveUp();
            *cancelled = 1;
            done = true;
        } else if (wait == WAIT_OBJECT_0 + 1) {
            // The event has a name, so others may set it too; only the thread's own state counts.
            // If it is not complete, the event is reset, or it would wake every further turn.
            if (thread->IsComplete()) {
                result = thread->IsConnected();
                done = true;
            } else {
                ::ResetEvent(objects.complete);
            }
        } else {
            // The thread ended without completing, or the wait failed: a failed login.
            done = true;
        }
    }
    m_bPrefThreadRunning = 0;
    GetDlgItem(IDC_ACCOUNT_USERS)->EnableWindow(TRUE);
    return result;
}

void CLoginAccount::ShowProgress(CLoginRun::CShared& shared, CKernelObjects& objects, int* polls, int* dots, CString* shown)
{
    // Counted even if the lock is not obtained, so a dot that falls due is only delayed to the
    // next poll that gets it.
    ++*polls;
    if (::WaitForSingleObject(objects.statusLock, kLockWaitMs) != WAIT_OBJECT_0) {
        return;
    }
    // A reference to the text the login thread also uses: the dots are added to the shared text
    // itself, so each path below has to release the lock.
    CString& text = shared.statusText;
    if (text == *shown && *polls < kPollsPerDot) {
        ::ReleaseSemaphore(objects.statusLock, 1, nullptr);
        return;
    }
    if (*polls >= kPollsPerDot) {
        text += ".";
        *polls = 0;
        if (++*dots >= kMostDots) {
            // The cut happens before the text is shown. Starting without dots, the display goes
            // from one to four, then the fifth is added and three characters go, leaving two.
            text = text.Left(std::max(0, text.GetLength() - 3));
            *dots = 1;
        }
    }
    *shown = text;
    ::ReleaseSemaphore(objects.statusLock, 1, nullptr);
    // Drawn from the copy after the lock is released, so painting does not hold up the thread. The
    // field is set as well, or a later UpdateData(FALSE) would bring back the old text.
    m_strStatus = *shown;
    m_stStatus.SetWindowText(*shown);
    m_stStatus.UpdateWindow();
}

// Hands info over to the row: from here it is freed by OnDeleteServer or CleanUp.
void CLoginAccount::AddServerToList(NServerInfo* info, int atTop)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = atTop ? 0 : m_lstServers.GetItemCount();
    // The item stores no text or image of its own; both are asked for when needed, so NServerInfo
    // is the single source for what a row shows.
    item.pszText = LPSTR_TEXTCALLBACK;
    item.iImage = I_IMAGECALLBACK;
    item.lParam = reinterpret_cast<LPARAM>(info);
    m_lstServers.InsertItem(&item);
    m_lstServers.RedrawWindow();
}

// Sets the port columns' width and stores the choice. A call with 0 flips the choice first; it
// does not read the check box, so field and box must agree beforehand.
void CLoginAccount::DoServerAdvanced(int initialising)
{
    if (!initialising) {
        m_bShowPorts = m_bShowPorts ? 0 : 1;
    }
    CRect client;
    m_lstServers.GetClientRect(&client);
    // Each port column gives up half a scroll bar. With a client width of 320 and a bar of 16,
    // each gets 80 - 8 = 72, and all four columns take 20 + 140 + 144 = 304, leaving 16 for the
    // bar.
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
        // Without a set there is nowhere to write the rows.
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
            // Drops the accessible suffix, which belongs to the display and not to the stored
            // name.
            record.name = NameOf(info->m_strServer).str();
            record.tcpPort = info->m_strTCP.str();
            record.rpcNumber = info->m_strRPC.str();
            records.push_back(record);
        }
        CGNString value(NLoginPrefData::WriteListOfServers(records).c_str());
        m_pPrefSet->SetValue(kListOfServers, value, nullptr, nullptr);
        KivStatusList status{};
        m_pPrefSet->Save(m_pOwner != nullptr ? m_pOwner->GetServer(m_strPrefServer) : nullptr, &status);
        // The status list filled by Save belongs to this caller and is released whether or not it
        // is read.
        ClientApiFreeStatusList(&status, 0);
        return 1;
    }
    // The list holds bare pointers and does not free them, so each way out below deletes its
    // elements.
    CTypedPtrList<CPtrList, tagSERVERTYPE*> servers;
    for (int row = 0; row < m_lstServers.GetItemCount(); ++row) {
        const NServerInfo* info = m_lstServers.GetServerInfo(row);
        if (info == nullptr) {
            continue;
        }
        auto* server = KivNew<tagSERVERTYPE>();
        if (server == nullptr) {
            // A list that lacks a server is not written: the file stays as it was.
            while (!servers.IsEmpty()) {
                delete servers.RemoveHead();
            }
            return 0;
        }
        server->SetName(NameOf(info->m_strServer));
        server->m_bDisabled = info->m_bSelected ? 0 : 1;
        server->m_bKiv = 1;
        server->m_bNT = info->m_bNT ? 1 : 0;
        server->m_strTcpPort = CGNString(info->m_strTCP);
        server->m_strFurther = CGNString(info->m_strFurther);
        server->m_strRpc = CGNString(info->m_strRPC);
        servers.AddTail(server);
    }
    const unsigned char written = CAppEnv::SetServerList(CGNString(m_strHomeDir), servers);
    // Freed whether or not the write succeeded.
    while (!servers.IsEmpty()) {
        delete servers.RemoveHead();
    }
    return written != 0 ? 1 : 0;
}

void CLoginAccount::OnAddServer()
{
    UpdateData(TRUE);
    m_btnAdd.SetFocus();
    auto* info = KivNew<NServerInfo>();
    if (info == nullptr) {
        return;
    }
    info->m_bSelected = 1;
    info->m_strServer = NameText("", 1);
    AddServerToList(info, 1);
    m_lstServers.SetNewItem(1);
    // Row 0 is the new row, as it was inserted at the top; column 1 is the server name, which is
    // still empty.
    m_lstServers.EditSubItem(0, 1);
}

void CLoginAccount::OnModifyServer()
{
    // Editing starts as if the row had been double-clicked. The first parameter carries a message
    // number where a real double click has key flags, so the list can tell the two apart.
    m_lstServers.SendMessage(WM_LBUTTONDBLCLK, WM_SERVERLIST_NOTIFY, 0);
}

void CLoginAccount::OnDeleteServer()
{
    // The Delete key also leads here and can arrive with nothing selected, when the button would
    // be disabled.
    if (m_lstServers.GetSelectedCount() == 0) {
        return;
    }
    m_nCurrentRow = m_lstServers.GetSelectionMark();
    NServerInfo* info = m_lstServers.GetServerInfo(m_nCurrentRow);
    if (info == nullptr) {
        return;
    }
    const CString question = m_resource.Format(IDS_CONFIRM_REMOVE_SERVER,
                                                 static_cast<const char*>(NameOf(info->m_strServer)),
                                                 static_cast<const char*>(m_strUser));
    // No is the default button, so pressing Enter keeps the server.
    if (MessageBox(question, nullptr, MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    delete info;
    // Cleared before DeleteItem, which sends notifications, so that no handler finds the freed
    // pointer in the row.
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
    // Without one the home is empty, and the dialog keeps the one it has.
    static_cast<void>(CAppEnv::FindHomeDirectory(CGNString(m_strUser), home, &own));
    const CString newHome(home.CStr());
    // An empty or unchanged home ends here, before the rows could be reloaded.
    if (newHome.IsEmpty() || newHome == m_strHomeDir) {
        return;
    }
    m_strHomeDir = newHome;
    if (!m_bUsingPrefServer) {
        // The rows stay as edited; the new home's file is read or written only on OK.
        if (!own) {
            static_cast<void>(InitializeData());
            EnableServerButtons();
        }
    }
}

void CLoginAccount::OnItemchangedServerList(NMHDR* header, LRESULT* result)
{
    // The control reports -1 when a change applies to all items, so this is not always a valid
    // row.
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
    // A click on empty space can clear the selection, so the buttons are set again on each click.
    EnableServerButtons();
    *result = 0;
}

LRESULT CLoginAccount::OnListNotify(WPARAM, LPARAM)
{
    EnableServerButtons();
    return 1;
}

// Answers with the selected flag of the row given in wParam, or -1 if the row is out of range or
// has no data.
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

// Frees the rows' data but leaves the items in place. The cleared pointers make a second call
// harmless, as deleting null does nothing.
void CLoginAccount::CleanUp()
{
    // Without a list window there are no rows to ask for.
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
    // OK ends the dialog whatever the save gave: nothing refuses it, and a save that fails
    // writes nothing.
    static_cast<void>(SaveData());
    CWDialog::OnOK();
}

void CLoginAccount::OnCancel()
{
    if (m_bPrefThreadRunning) {
        // Opened by name, because the handles belong to a local object in GetPrefSet.
        const HANDLE cancel = ::OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginCancelledEvent);
        if (cancel != nullptr) {
            ::SetEvent(cancel);
            ::CloseHandle(cancel);
        }
        // The dialog stays open: the wait loop sees the event, gives up the run, and GetPrefSet
        // shows the cancelled status. A further Cancel then closes it.
        return;
    }
    CWDialog::OnCancel();
}

void CLoginAccount::OnDestroy()
{
    if (m_prefRun != nullptr) {
        // Bounded at one second, so a thread held in a server call cannot keep the dialog from
        // closing; the dialog then drops its share of the run.
        static_cast<void>(m_prefRun->Join(kParkWaitMs));
        m_prefRun.reset();
    }
    // Done while the list window still exists, since the row data is reached only through its
    // items.
    CleanUp();
    CWDialog::OnDestroy();
}
