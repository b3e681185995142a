// The login driver's loop over its servers: one login thread per server, the wait for its
// events while the user-interface thread keeps handling its messages, Skip and Cancel, the close
// counter and the status window's updates.
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/kivpreferenceset.h"
#include "foundation/nappenvironment.h"
#include "foundation/nresource.h"
#include "login/logincommand.h"
#include "login/loginobjects.h"
#include "login/loginowner.h"
#include "login/loginprefdata.h"
#include "login/loginstatusdlg.h"
#include "login/loginthread.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"
#include "resources/resource.h"

namespace
{

constexpr DWORD kEventWaitMs = 5;
constexpr DWORD kCloseWaitMs = 10;
constexpr int kFinalWaitQuickPasses = 50;
constexpr DWORD kFinalWaitSleepMs = 500;
// A thread's queue refuses posts once the thread has ended; a refusal that lasts this many tries
// means the thread is gone.
constexpr int kExitPostTries = 20;

void DispatchWaitingMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

bool IsSet(HANDLE event)
{
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace

int CLoginCommand::GenerateThreadID(int index)
{
    return GenerateThreadID(index, static_cast<long long>(std::time(nullptr)));
}

int CLoginCommand::GenerateThreadID(int index, long long calendarSeconds)
{
    const auto quarter = static_cast<uint32_t>(calendarSeconds / 4);
    return static_cast<int>(quarter * static_cast<uint32_t>(index + 1));
}

int CLoginCommand::SpawnLoginThreads()
{
    int count = m_servers.GetCount();
    int connected = 0;
    int finished = 0;
    int aborted = 0;
    CLoginThread* thread = nullptr;

    m_statusLists.reset(count > 0 ? new CKivStatusList[count] : nullptr);
    m_closingThreadIds.clear();
    m_attemptedServers.RemoveAll();

    for (int i = 0; i < count && aborted == 0; ++i) {
        // A Cancel pressed before this server's thread exists ends the login here.
        if (IsSet(m_hLoginCancelled)) {
            aborted = 1;
            break;
        }
        CGNString name(m_servers.GetAt(i)->GetName());
        m_attemptedServers.AddTail(CString(name.CStr()));
        SignalAndWaitForStatusDlg(WM_LOGIN_STATUS_SERVER, reinterpret_cast<WPARAM>(&name), 0);

        thread = m_pOwner->CreateLoginThread(m_strUser, m_strPassword, name, &m_statusLists[i], m_strStatusText);
        if (thread != nullptr) {
            if (m_pPreferenceSet != nullptr) {
                thread->SetPreferenceSet(m_pPreferenceSet);
            }
            m_nCurrentThreadID = GenerateThreadID(i);
            thread->SetID(m_nCurrentThreadID);
            thread->SetCloseCounterAddress(&m_nCloseCounter);
            if (const CGNString* port = m_tcpPorts.GetItem(i)) {
                thread->SetTCPPort(atoi(port->CStr()));
            }
            if (const CGNString* rpc = m_rpcNumbers.GetItem(i)) {
                thread->SetRPC(atoi(rpc->CStr()));
            }
            thread->SetAutoLogin(m_bAutomaticLogin);
            if (i == 0) {
                thread->SetIsPrefServer(m_bUsingPrefServer);
            }
        }
        const int result = ManageLoginThreads(thread, &aborted);
        if (result != 0) {
            ++connected;
            if (i == 0) {
                m_pPreferenceSet = thread->GetPreferenceSet();
            }
            const EPrefStep step = PreferenceServerStep(i, name, &count, &aborted);
            m_bLastThreadCloses = PostExitMessage(m_nLastThreadId, m_nExitFlag) ? 1 : 0;
            if (step != kPrefGoOn) {
                // The thread adds to the close counter whatever comes next, so it is waited for
                // here: a later login must not find its count.
                finished += m_bLastThreadCloses;
                if (m_bLastThreadCloses != 0) {
                    m_closingThreadIds.push_back(m_nLastThreadId);
                }
                if (step == kPrefStop) {
                    break;
                }
                connected = 0;
                i = -1;
                continue;
            }
        } else if (m_bLastAccessViolation != 0) {
            m_loginDlg.Reset();
            std::string home(m_homeDirectory.CStr());
            char emptyUser[1] = "";
            char emptyPassword[1] = "";
            CAppEnv::SetLastUserAndPassword(emptyUser, emptyPassword, home.data());
            CAppEnv::SetLastAuthentication(CGNString(static_cast<const char*>(m_strUser)), CGNString(""));
            m_strPassword.Empty();
        }
        // Only a thread that was given up or got its exit message adds to the close counter; a
        // thread that never started, or ended without it, is not waited for.
        finished += m_bLastThreadCloses;
        if (m_bLastThreadCloses != 0) {
            m_closingThreadIds.push_back(m_nLastThreadId);
        }
        UpdateStatusConnections(connected, count, &m_statusLists[i]);
    }

    ReleaseUnansweredSignal();
    SignalAndWaitForStatusDlg(WM_LOGIN_STATUS_CLOSE, 0, 0);
    WaitForStatusThreadEnd();
    WaitForAllLoginThreads(thread, finished);
    if (aborted == 0 && m_nPrefServerState == 3) {
        DropPreferencesAfterRefusal();
    }
    if (aborted == 0) {
        // Every server tried is reported, also when a refusing preference server emptied the
        // server lists.
        ProcessErrorMessages(static_cast<int>(m_attemptedServers.GetCount()), connected);
    }
    return aborted == 0 && connected > 0 ? 1 : 0;
}

int CLoginCommand::ManageLoginThreads(CLoginThread* thread, int* aborted)
{
    m_nExitFlag = 0;
    m_nLastThreadId = 0;
    m_bLastThreadCloses = 0;
    m_bLastAccessViolation = 0;
    int result = 0;
    int done = 0;
    int signalCount = 0;

    if (thread == nullptr) {
        return 0;
    }
    // Skip or Cancel pressed before the thread starts: it is never started.
    if (IsSet(m_hLoginCancelled) || IsSet(m_hLoginSkip)) {
        if (IsSet(m_hLoginCancelled)) {
            *aborted = 1;
        }
        ::ResetEvent(m_hLoginSkip);
        delete thread;
        return 0;
    }
    if (!thread->CreateThread(0, 0, nullptr)) {
        delete thread;
        return 0;
    }
    m_nLastThreadId = thread->m_nThreadID;
    ::ResetEvent(m_hLoginComplete);
    // A signal that a thread given up earlier set after the driver left it is answered with the
    // lock alone, so that the thread is not left waiting for it.
    ReleaseUnansweredSignal();
    if (!thread->PostThreadMessage(WM_LOGIN_THREAD_LOGIN, static_cast<WPARAM>(m_nCurrentThreadID), 0)) {
        // The thread ended before its login: its object is gone and it will not close.
        return 0;
    }

    while (done == 0) {
        const DWORD which = WaitForLoginThreadEvent();
        switch (which) {
        case WAIT_OBJECT_0:
        case WAIT_OBJECT_0 + 1:
            if (which == WAIT_OBJECT_0) {
                *aborted = 1;
                ::ResetEvent(m_hLoginCancelled);
            } else {
                ::ResetEvent(m_hLoginSkip);
            }
            m_nExitFlag = 1;
            ReleaseUnansweredSignal();
            thread->SuspendThread();
            thread->SignalCancelThread();
            thread->Abandon();
            thread->CancelThread();
            thread->ResumeThread();
            m_bLastThreadCloses = 1;
            done = 1;
            break;
        case WAIT_OBJECT_0 + 2:
            ::ResetEvent(m_hLoginComplete);
            done = thread->IsComplete();
            if (done != 0) {
                result = thread->IsConnected();
            }
            break;
        case WAIT_OBJECT_0 + 3:
            ::ResetEvent(m_hLoginSignal);
            m_pOwner->DoThreadSignalLogin(signalCount++);
            ::ReleaseSemaphore(m_hLoginThreadSemaphore, 1, nullptr);
            break;
        default:
            break;
        }
    }

    if (result == 0) {
        m_bLastAccessViolation = thread->IsAccessViolation();
        // The thread object may be gone once the message is posted.
        const bool exitPosted = PostExitMessage(m_nLastThreadId, m_nExitFlag);
        if (m_bLastThreadCloses == 0) {
            m_bLastThreadCloses = exitPosted ? 1 : 0;
        }
    }
    return result;
}

bool CLoginCommand::HaveClosingThreadsEnded()
{
    for (DWORD id : m_closingThreadIds) {
        if (::PostThreadMessageA(id, WM_NULL, 0, 0)) {
            return false;
        }
    }
    return true;
}

void CLoginCommand::ReleaseUnansweredSignal()
{
    if (IsSet(m_hLoginSignal)) {
        ::ResetEvent(m_hLoginSignal);
        ::ReleaseSemaphore(m_hLoginThreadSemaphore, 1, nullptr);
    }
}

bool CLoginCommand::PostExitMessage(DWORD threadId, int exitFlag)
{
    for (int tries = 0; tries < kExitPostTries; ++tries) {
        if (::PostThreadMessageA(
                threadId, WM_LOGIN_THREAD_EXIT, static_cast<WPARAM>(m_nCurrentThreadID), exitFlag)) {
            return true;
        }
        ::Sleep(1);
        DispatchWaitingMessages();
    }
    return false;
}

DWORD CLoginCommand::WaitForLoginThreadEvent()
{
    for (;;) {
        const DWORD which = ::WaitForMultipleObjects(4, m_waitSet, FALSE, kEventWaitMs);
        if (which != WAIT_TIMEOUT) {
            return which;
        }
        DispatchWaitingMessages();
    }
}

void CLoginCommand::WaitForAllLoginThreads(CLoginThread*, int count)
{
    CWaitCursor wait;
    for (int pass = 1;; ++pass) {
        if (pass > kFinalWaitQuickPasses) {
            ::Sleep(kFinalWaitSleepMs);
        }
        while (::WaitForSingleObject(m_hLoginCloseSemaphore, kCloseWaitMs) == WAIT_TIMEOUT) {
            DispatchWaitingMessages();
        }
        const int closed = m_nCloseCounter;
        ::ReleaseSemaphore(m_hLoginCloseSemaphore, 1, nullptr);
        // A thread that ended without its exit message will never count: once every thread
        // waited for has ended, nothing more can come.
        if (closed >= count || HaveClosingThreadsEnded()) {
            return;
        }
        DispatchWaitingMessages();
    }
}

void CLoginCommand::SignalAndWaitForStatusDlg(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pStatusThread == nullptr) {
        return;
    }
    ::ResetEvent(m_hStatusGUIEvent);
    const HANDLE waits[] = {m_hStatusGUIEvent, m_hStatusThreadEnd};
    bool posted = false;
    for (;;) {
        const DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, kEventWaitMs);
        if (which == WAIT_OBJECT_0) {
            return;
        }
        if (which == WAIT_OBJECT_0 + 1) {
            // The status thread has ended: the login goes on without its window.
            m_pStatusThread = nullptr;
            return;
        }
        if (!posted) {
            ::PostThreadMessageA(m_nStatusThreadId, message, wParam, lParam);
            posted = true;
        }
        DispatchWaitingMessages();
    }
}

void CLoginCommand::WaitForStatusThreadEnd()
{
    if (m_nStatusThreadId == 0) {
        return;
    }
    while (::WaitForSingleObject(m_hStatusThreadEnd, kEventWaitMs) == WAIT_TIMEOUT) {
        DispatchWaitingMessages();
    }
    m_pStatusThread = nullptr;
    m_nStatusThreadId = 0;
}

void CLoginCommand::UpdateStatusConnections(int connected, int count, CKivStatusList* status)
{
    for (int i = 0; status != nullptr && i < status->GetCount(); ++i) {
        const uint32_t type = status->GetAt(i)->GetMessageType();
        if (type == 1) {
            ++m_nWarningCount;
        } else if (type == 2 || type == 3) {
            ++m_nErrorCount;
        }
    }
    const auto wParam = static_cast<WPARAM>((static_cast<uint32_t>(connected) & 0xFFFF) |
        ((static_cast<uint32_t>(count) & 0xFFFF) << 16));
    const auto lParam = static_cast<LPARAM>((static_cast<uint32_t>(m_nErrorCount) & 0xFFFF) |
        ((static_cast<uint32_t>(m_nWarningCount) & 0xFFFF) << 16));
    SignalAndWaitForStatusDlg(WM_LOGIN_STATUS_LINE, wParam, lParam);
}

int CLoginCommand::ProcessPrefData()
{
    CString prefServer;
    if (m_servers.GetCount() > 0) {
        // The preference server in use: the one asked for, or the one that took the role.
        prefServer = m_servers.GetAt(0)->GetName();
    } else {
        m_loginDlg.GetPrefServer(&prefServer);
    }
    int appended = 0;
    const int result = NLoginPrefData::ProcessPrefData(
        m_pPreferenceSet, prefServer, m_servers, m_tcpPorts, m_rpcNumbers, &appended);
    if (appended > 0) {
        std::unique_ptr<CKivStatusList[]> lists(new CKivStatusList[m_servers.GetCount()]);
        if (m_statusLists) {
            lists[0].Append(m_statusLists[0]);
        }
        m_statusLists = std::move(lists);
    }
    return result;
}

int CLoginCommand::ValidatePrefServerOption(const CGNString& server)
{
    return NLoginPrefData::ValidatePrefServerOption(m_pOwner, server);
}

void CLoginCommand::ReportPrefServerMessage(CString message, bool allConnected)
{
    NResource resources(AfxGetResourceHandle(), 0);
    m_errorDlg.AddServerMessage(message, "", "");
    m_errorDlg.SetTitle(resources.LoadStringA(allConnected ? IDS_LOGGED_IN_ALL : IDS_NOT_LOGGED_IN_ALL));
    m_errorDlg.SetProblemText(
        resources.LoadStringA(allConnected ? IDS_LOGIN_PROBLEM_WARNINGS : IDS_LOGIN_PROBLEM_UNAVAILABLE));
    m_errorDlg.SetHintText(resources.LoadStringA(IDS_LOGIN_HINT_SERVER_LIST));
}

void CLoginCommand::DeletePreferenceSet()
{
    delete m_pPreferenceSet;
    m_pPreferenceSet = nullptr;
}

CLoginCommand::EPrefStep CLoginCommand::PreferenceServerStep(int i, const CGNString& name, int* count, int* aborted)
{
    NResource resources(AfxGetResourceHandle(), 0);
    if (i == 0 && m_bUsingPrefServer != 0 && m_bLoadPrefServerList != 0) {
        const int ok = ProcessPrefData();
        m_nPrefServerState = ValidatePrefServerOption(name);
        if (ok == 0) {
            *aborted = 1;
        }
        *count = m_servers.GetCount();
        if (ok == 0 && m_pPreferenceSet == nullptr) {
            ReportPrefServerMessage(resources.Format(IDS_PREF_SERVER_LOGIN_FAILED, name.CStr(),
                                        static_cast<const char*>(m_strUser), name.CStr()),
                false);
        }
    }
    bool checked = false;
    if (m_nPrefServerState == 2 || m_nPrefServerState == 3) {
        const int old = m_nPrefServerState;
        m_nPrefServerState = ValidatePrefServerOption(name);
        if (old == 3 && m_nPrefServerState == 2) {
            m_nPrefServerState = 3;
        }
        checked = true;
    }
    // Only a server that takes the role now replaces the preference server: a settled state is
    // not checked again.
    if (checked && m_nPrefServerState == 1 && !(i == 0 && m_bUsingPrefServer != 0)) {
        ReportPrefServerMessage(
            resources.LoadStringA(m_bUsingPrefServer != 0 ? IDS_PREF_SERVER_REPLACED : IDS_PREF_SERVER_BY_ADMIN), true);
        m_pOwner->DisconnectFromServers(m_servers, m_pPreferenceSet);
        const CString port = m_tcpPorts.GetItem(i) != nullptr ? CString(m_tcpPorts.GetItem(i)->CStr()) : CString();
        const CString rpc = m_rpcNumbers.GetItem(i) != nullptr ? CString(m_rpcNumbers.GetItem(i)->CStr()) : CString();
        m_attemptedServers.RemoveAll();
        m_servers.Free();
        m_tcpPorts.Free();
        m_rpcNumbers.Free();
        DeletePreferenceSet();
        m_bUsingPrefServer = 1;
        if (!m_servers.AddItem(CKivServerNameType(name.CStr()))) {
            // Out of memory: the login ends with nothing left to try.
            *count = 0;
            *aborted = 1;
            return kPrefStop;
        }
        m_tcpPorts.AddItem(port);
        m_rpcNumbers.AddItem(rpc);
        m_nExitFlag = 0;
        *count = 1;
        m_statusLists.reset(new CKivStatusList[1]);
        return kPrefRestart;
    }
    if (m_nPrefServerState == -1 && m_bUsingPrefServer == 0) {
        m_nPrefServerState = 3;
    }
    if (m_nPrefServerState == -1) {
        ReportPrefServerMessage(resources.LoadStringA(IDS_PREF_SERVER_INVALID), true);
        DeletePreferenceSet();
        m_bUsingPrefServer = 0;
        m_servers.Free();
        m_tcpPorts.Free();
        m_rpcNumbers.Free();
        // The attempted servers and their status lists stay as they are for the report.
        *count = 0;
        m_bPreferencesDropped = 1;
        m_nPrefServerState = 1;
        return kPrefStop;
    }
    return kPrefGoOn;
}

void CLoginCommand::DropPreferencesAfterRefusal()
{
    NResource resources(AfxGetResourceHandle(), 0);
    ReportPrefServerMessage(resources.LoadStringA(IDS_PREF_SERVER_INVALID), true);
    DeletePreferenceSet();
    m_bUsingPrefServer = 0;
    m_bPreferencesDropped = 1;
    m_nPrefServerState = 1;
}
