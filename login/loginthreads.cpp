// The login driver's loop over its servers: one login thread per server, the wait for its
// events while the user-interface thread keeps handling its messages, Skip and Cancel, the close
// counter and the status window's updates.
#include <algorithm>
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
#include "login/loginwait.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfnumber.h"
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
// Without a status window nobody can press Skip or Cancel: a server that has not answered
// within this time is given up as if skipped.
constexpr DWORD kUnattendedLoginLimitMs = 60000;

// A server's number text as the thread takes it: empty is 0 (not given); a malformed or
// out-of-range number is refused with the field's message in the server's status list.
bool ReadServerNumber(const CString& text, int32_t largest, UINT error, CKivStatusList& status, int* value)
{
    int32_t number = 0;
    if (KivReadBoundedIntOr(text, 0, 0, largest, &number)) {
        *value = number;
        return true;
    }
    NResource resources(AfxGetResourceHandle(), 0);
    CKivStatusStruct entry;
    entry.SetMessageType(CKivStatusStruct::kError);
    entry.SetMessageNum(static_cast<int32_t>(error));
    entry.SetMessageText(resources.LoadStringA(error));
    entry.SetAppendedText(text);
    status.Add(entry);
    return false;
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
    CLoopState loop;
    loop.count = m_servers.GetCount();
    GiveUpUnfinishedRuns();
    while (LoginToServers(loop) == kPrefRestart) {
    }
    // Also after a Cancel: the state is settled and the obsolete set dropped, and the report
    // that follows says so.
    if (m_nPrefServerState == EPrefServerState::kRefusedWithoutPrefServer) {
        DropPreferencesAfterRefusal();
    }

    ReleaseUnansweredSignal();
    SignalAndWaitForStatusDlg(WM_LOGIN_STATUS_CLOSE, 0, 0);
    WaitForStatusThreadEnd();
    WaitForAllLoginThreads(nullptr, loop.finished);
    if (loop.aborted == 0) {
        // Every server tried is reported, also when a refusing preference server emptied the
        // server list.
        ProcessErrorMessages(static_cast<int>(m_attempts.size()), loop.connected);
    }
    // The runs whose threads still run are parked: each thread frees its run as it ends.
    m_attempts.clear();
    m_closing.clear();
    return loop.aborted == 0 && loop.connected > 0 ? 1 : 0;
}

CLoginCommand::EPrefStep CLoginCommand::LoginToServers(CLoopState& loop)
{
    for (int i = 0; i < loop.count && loop.aborted == 0; ++i) {
        // A Cancel pressed before this server's thread exists ends the login here.
        if (IsSet(m_hLoginCancelled)) {
            loop.aborted = 1;
            break;
        }
        const EPrefStep step = LoginToServer(i, loop);
        if (step == kPrefRestart) {
            loop.connected = 0;
            return kPrefRestart;
        }
        if (step == kPrefStop) {
            break;
        }
    }
    return kPrefGoOn;
}

CLoginCommand::EPrefStep CLoginCommand::LoginToServer(int i, CLoopState& loop)
{
    CGNString name(m_servers.GetAt(i).name);
    std::shared_ptr<CLoginRun> run = CLoginRun::Create(m_shared, m_strUser, m_password, name);
    const bool listed = KivOnOutOfMemory(false, [&] {
        m_attempts.push_back(CAttempt{CString(name.CStr()), run});
        return true;
    });
    if (!listed) {
        loop.aborted = 1;
        return kPrefStop;
    }
    SignalAndWaitForStatusDlg(WM_LOGIN_STATUS_SERVER, reinterpret_cast<WPARAM>(&name), 0);

    m_bLastThreadCloses = 0;
    m_bLastAccessViolation = 0;
    m_nExitFlag = 0;
    const int result = run != nullptr && PrepareRun(i, *run) ? ManageLoginThreads(*run, &loop.aborted) : 0;
    EPrefStep step = kPrefGoOn;
    if (result != 0) {
        ++loop.connected;
        if (i == 0) {
            m_pPreferenceSet = run->GetThread()->GetPreferenceSet();
        }
        step = PreferenceServerStep(i, name, &loop.count, &loop.aborted);
        m_bLastThreadCloses = run->PostExit(m_nExitFlag) ? 1 : 0;
    } else if (m_bLastAccessViolation != 0) {
        ForgetRejectedCredentials();
    }
    // Only a run that was given up or got its exit message adds to the close counter; a thread
    // that never started, or ended without it, is not waited for.
    if (m_bLastThreadCloses != 0) {
        ++loop.finished;
        static_cast<void>(KivOnOutOfMemory(false, [&] {
            m_closing.push_back(run);
            return true;
        }));
    }
    if (step == kPrefGoOn && run != nullptr) {
        UpdateStatusConnections(loop.connected, loop.count, &run->GetStatus());
    }
    return step;
}

bool CLoginCommand::PrepareRun(int i, CLoginRun& run)
{
    const CLoginServer& server = m_servers.GetAt(i);
    int tcpPort = 0;
    int rpcNumber = 0;
    if (!ReadServerNumber(server.tcpPort, kKivLargestTcpPort, IDS_TCP_PORT_INVALID, run.GetStatus(), &tcpPort) ||
        !ReadServerNumber(server.rpcNumber, kKivLargestRpcNumber, IDS_RPC_NUMBER_INVALID, run.GetStatus(), &rpcNumber)) {
        return false;
    }
    if (!run.MakeThread(*m_pOwner)) {
        return false;
    }
    CLoginThread* thread = run.GetThread();
    if (m_pPreferenceSet != nullptr) {
        thread->SetPreferenceSet(m_pPreferenceSet);
    }
    m_nCurrentThreadID = GenerateThreadID(i);
    thread->SetID(m_nCurrentThreadID);
    if (!server.tcpPort.IsEmpty()) {
        thread->SetTCPPort(tcpPort);
    }
    if (!server.rpcNumber.IsEmpty()) {
        thread->SetRPC(rpcNumber);
    }
    thread->SetAutoLogin(m_bAutomaticLogin);
    if (i == 0) {
        thread->SetIsPrefServer(m_bUsingPrefServer);
    }
    return true;
}

void CLoginCommand::ForgetRejectedCredentials()
{
    m_loginDlg.Reset();
    std::string home(m_homeDirectory.CStr());
    char emptyUser[1] = "";
    char emptyPassword[1] = "";
    CAppEnv::SetLastUserAndPassword(emptyUser, emptyPassword, home.data());
    CAppEnv::SetLastAuthentication(CGNString(static_cast<const char*>(m_strUser)), CGNString(""));
    m_password.Clear();
}

int CLoginCommand::ManageLoginThreads(CLoginRun& run, int* aborted)
{
    int result = 0;
    int done = 0;
    int signalCount = 0;

    // Skip or Cancel pressed before the thread starts: it is never started.
    if (IsSet(m_hLoginCancelled) || IsSet(m_hLoginSkip)) {
        if (IsSet(m_hLoginCancelled)) {
            *aborted = 1;
        }
        ::ResetEvent(m_hLoginSkip);
        return 0;
    }
    ::ResetEvent(m_hLoginComplete);
    // A signal that a host's thread given up earlier set after the driver left it (with waits of
    // its own, not through SignalOwner) is answered with the lock alone, so that the thread is
    // not left waiting for it.
    ReleaseUnansweredSignal();
    if (!run.Start(0)) {
        // Not started, or ended before its login: it will not close.
        return 0;
    }

    CLoginThread* thread = run.GetThread();
    while (done == 0) {
        const DWORD which = WaitForLoginThreadEvent(run);
        switch (which) {
        case WAIT_OBJECT_0:
        case WAIT_OBJECT_0 + 1:
        case WAIT_TIMEOUT:
            if (which == WAIT_OBJECT_0) {
                *aborted = 1;
                ::ResetEvent(m_hLoginCancelled);
            } else {
                ::ResetEvent(m_hLoginSkip);
            }
            m_nExitFlag = 1;
            // The thread's gate is closed first: its own wait for the answer then ends as given
            // up, and does not take the lock released here for a host's thread that waits
            // for it with waits of its own.
            run.GiveUp();
            ReleaseUnansweredSignal();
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
        case WAIT_OBJECT_0 + 4:
            // The thread ended without completing its login.
            done = 1;
            break;
        default:
            break;
        }
    }

    if (result == 0) {
        m_bLastAccessViolation = thread->IsAccessViolation();
        const bool exitPosted = run.PostExit(m_nExitFlag);
        if (m_bLastThreadCloses == 0) {
            m_bLastThreadCloses = exitPosted ? 1 : 0;
        }
    }
    return result;
}

void CLoginCommand::GiveUpUnfinishedRuns()
{
    for (CAttempt& attempt : m_attempts) {
        if (attempt.run != nullptr && !attempt.run->IsGivenUp() && !attempt.run->HasEnded()) {
            attempt.run->GiveUp();
            static_cast<void>(attempt.run->PostExit(1));
        }
    }
    m_attempts.clear();
    m_closing.clear();
}

void CLoginCommand::ReleaseUnansweredSignal()
{
    if (IsSet(m_hLoginSignal)) {
        ::ResetEvent(m_hLoginSignal);
        // A release past the semaphore's one fails: when the thread gave the lock back itself,
        // it stays free all the same.
        static_cast<void>(::ReleaseSemaphore(m_hLoginThreadSemaphore, 1, nullptr));
    }
}

bool CLoginCommand::HaveClosingRunsEnded() const
{
    return std::all_of(m_closing.begin(), m_closing.end(),
        [](const std::shared_ptr<CLoginRun>& run) { return run == nullptr || run->HasEnded(); });
}

DWORD CLoginCommand::WaitForLoginThreadEvent(CLoginRun& run)
{
    const HANDLE waits[] = {m_waitSet[0], m_waitSet[1], m_waitSet[2], m_waitSet[3], run.GetEndHandle()};
    return NLoginWait::ForFirst(
        waits, 5, kEventWaitMs, m_pStatusThread != nullptr ? INFINITE : kUnattendedLoginLimitMs);
}

void CLoginCommand::WaitForAllLoginThreads(CLoginThread*, int count)
{
    CWaitCursor wait;
    for (int pass = 1;; ++pass) {
        if (pass > kFinalWaitQuickPasses) {
            ::Sleep(kFinalWaitSleepMs);
        }
        // The semaphore is only ever held for a moment by a thread that adds to the counter.
        if (NLoginWait::For(m_hLoginCloseSemaphore, kCloseWaitMs, INFINITE) != WAIT_OBJECT_0) {
            return;
        }
        const int closed = m_shared->closeCounter;
        ::ReleaseSemaphore(m_hLoginCloseSemaphore, 1, nullptr);
        // A thread that ended without its exit message will never count: once every run waited
        // for has ended, nothing more can come.
        if (closed >= count || HaveClosingRunsEnded()) {
            return;
        }
        NLoginWait::DispatchWaitingMessages();
    }
}

void CLoginCommand::SignalAndWaitForStatusDlg(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pStatusThread == nullptr) {
        return;
    }
    ::ResetEvent(m_hStatusGUIEvent);
    const HANDLE waits[] = {m_hStatusGUIEvent, m_hStatusThreadEnd};
    // The first wait comes before the post.
    DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, kEventWaitMs);
    if (which == WAIT_TIMEOUT) {
        ::PostThreadMessageA(m_nStatusThreadId, message, wParam, lParam);
        which = NLoginWait::ForFirst(waits, 2, kEventWaitMs, INFINITE);
    }
    if (which != WAIT_OBJECT_0) {
        // The status thread has ended: the login goes on without its window.
        m_pStatusThread = nullptr;
    }
}

void CLoginCommand::WaitForStatusThreadEnd()
{
    if (m_nStatusThreadId == 0) {
        return;
    }
    static_cast<void>(NLoginWait::For(m_hStatusThreadEnd, kEventWaitMs, INFINITE));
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

CString CLoginCommand::PrefServerName()
{
    if (m_servers.GetCount() > 0) {
        return m_servers.GetAt(0).name.CStr();
    }
    CString named;
    // Without one named by the dialog either, the name is empty.
    static_cast<void>(m_loginDlg.GetPrefServer(&named));
    return named;
}

int CLoginCommand::ProcessPrefData()
{
    int appended = 0;
    return NLoginPrefData::ProcessPrefData(m_pPreferenceSet, PrefServerName(), m_servers, &appended);
}

EPrefServerState CLoginCommand::ValidatePrefServerOption(const CGNString& server)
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
    if (i == 0 && m_bUsingPrefServer != 0 && m_bLoadPrefServerList != 0) {
        const int ok = ProcessPrefData();
        m_nPrefServerState = ValidatePrefServerOption(name);
        if (ok == 0) {
            *aborted = 1;
        }
        *count = m_servers.GetCount();
        if (ok == 0 && m_pPreferenceSet == nullptr) {
            NResource resources(AfxGetResourceHandle(), 0);
            ReportPrefServerMessage(resources.Format(IDS_PREF_SERVER_LOGIN_FAILED, name.CStr(),
                                        static_cast<const char*>(m_strUser), name.CStr()),
                false);
        }
    }
    bool checked = false;
    if (m_nPrefServerState == EPrefServerState::kNoDemand ||
        m_nPrefServerState == EPrefServerState::kRefusedWithoutPrefServer) {
        const EPrefServerState old = m_nPrefServerState;
        m_nPrefServerState = ValidatePrefServerOption(name);
        if (old == EPrefServerState::kRefusedWithoutPrefServer && m_nPrefServerState == EPrefServerState::kNoDemand) {
            m_nPrefServerState = EPrefServerState::kRefusedWithoutPrefServer;
        }
        checked = true;
    }
    // Only a server that takes the role now replaces the preference server: a settled state is
    // not checked again.
    if (checked && m_nPrefServerState == EPrefServerState::kSettled && !(i == 0 && m_bUsingPrefServer != 0)) {
        return MakePreferenceServer(i, name, count, aborted);
    }
    if (m_nPrefServerState == EPrefServerState::kRefused && m_bUsingPrefServer == 0) {
        m_nPrefServerState = EPrefServerState::kRefusedWithoutPrefServer;
    }
    if (m_nPrefServerState == EPrefServerState::kRefused) {
        return DropRefusingPreferenceServer(count);
    }
    return kPrefGoOn;
}

CLoginCommand::EPrefStep CLoginCommand::MakePreferenceServer(int i, const CGNString& name, int* count, int* aborted)
{
    NResource resources(AfxGetResourceHandle(), 0);
    ReportPrefServerMessage(
        resources.LoadStringA(m_bUsingPrefServer != 0 ? IDS_PREF_SERVER_REPLACED : IDS_PREF_SERVER_BY_ADMIN), true);
    CKivServerNameList servers;
    if (m_servers.CopyNames(servers)) {
        m_pOwner->DisconnectFromServers(servers, m_pPreferenceSet);
    }
    const CLoginServer chosen = m_servers.GetAt(i);
    m_attempts.clear();
    m_servers.Free();
    DeletePreferenceSet();
    m_bUsingPrefServer = 1;
    m_nExitFlag = 0;
    if (!m_servers.Add(name.CStr(), chosen.tcpPort, chosen.rpcNumber)) {
        // Out of memory: the login ends with nothing left to try.
        *count = 0;
        *aborted = 1;
        return kPrefStop;
    }
    *count = 1;
    return kPrefRestart;
}

CLoginCommand::EPrefStep CLoginCommand::DropRefusingPreferenceServer(int* count)
{
    NResource resources(AfxGetResourceHandle(), 0);
    ReportPrefServerMessage(resources.LoadStringA(IDS_PREF_SERVER_INVALID), true);
    DeletePreferenceSet();
    m_bUsingPrefServer = 0;
    m_servers.Free();
    // The servers tried and their status lists stay as they are for the report.
    *count = 0;
    m_bPreferencesDropped = 1;
    m_nPrefServerState = EPrefServerState::kSettled;
    return kPrefStop;
}

void CLoginCommand::DropPreferencesAfterRefusal()
{
    NResource resources(AfxGetResourceHandle(), 0);
    ReportPrefServerMessage(resources.LoadStringA(IDS_PREF_SERVER_INVALID), true);
    DeletePreferenceSet();
    m_bUsingPrefServer = 0;
    m_bPreferencesDropped = 1;
    m_nPrefServerState = EPrefServerState::kSettled;
}
