#include "login/loginrun.h"

#include "login/loginobjects.h"
#include "login/loginowner.h"
#include "login/loginsecret.h"
#include "login/loginthread.h"
#include "login/loginwait.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"

namespace
{

constexpr DWORD kJoinStepMs = 5;
// A thread's queue refuses posts only before it is made and after the thread has ended; a post
// refused for this long means the thread is gone.
constexpr DWORD kExitPostLimitMs = 100;
// A thread leaves its gate soon after it is closed: its waits there end on the cancellation.
constexpr DWORD kGateLeaveLimitMs = 2000;

} // namespace

std::shared_ptr<CLoginRun> CLoginRun::Create(
    std::shared_ptr<CShared> shared, const CString& user, const CSecretText& password, const CGNString& server)
{
    return KivOnOutOfMemory(std::shared_ptr<CLoginRun>(), [&] {
        return std::shared_ptr<CLoginRun>(KivNew<CLoginRun>(std::move(shared), user, password, server));
    });
}

CLoginRun::CLoginRun(
    std::shared_ptr<CShared> shared, const CString& user, const CSecretText& password, const CGNString& server)
    : m_shared(std::move(shared))
    , m_user(user)
    , m_password(password)
    , m_server(server)
{
}

CLoginRun::~CLoginRun()
{
    delete m_pThread;
}

bool CLoginRun::MakeThread(CLoginOwner& owner)
{
    if (m_pThread != nullptr) {
        return true;
    }
    CPlainSecret password(m_password);
    m_pThread = owner.CreateLoginThread(m_user, password.Get(), m_server, &m_status, m_shared->statusText);
    if (m_pThread == nullptr) {
        return false;
    }
    m_pThread->m_bAutoDelete = FALSE;
    m_pThread->SetCloseCounterAddress(&m_shared->closeCounter);
    return true;
}

bool CLoginRun::Start(LPARAM loginParam)
{
    if (m_pThread == nullptr || m_bStarted) {
        return false;
    }
    // The thread's share, taken before it runs and given back as it ends.
    m_pThread->m_run = shared_from_this();
    if (!m_pThread->CreateThread(0, 0, nullptr)) {
        m_pThread->m_run.reset();
        return false;
    }
    m_bStarted = true;
    return m_pThread->PostThreadMessage(WM_LOGIN_THREAD_LOGIN, static_cast<WPARAM>(m_pThread->GetID()), loginParam) !=
        FALSE;
}

HANDLE CLoginRun::GetEndHandle() const
{
    return m_bStarted ? m_pThread->m_hThread : nullptr;
}

bool CLoginRun::HasEnded() const
{
    return !m_bStarted || ::WaitForSingleObject(m_pThread->m_hThread, 0) == WAIT_OBJECT_0;
}

bool CLoginRun::Join(DWORD limitMs)
{
    return !m_bStarted || NLoginWait::For(m_pThread->m_hThread, kJoinStepMs, limitMs) == WAIT_OBJECT_0;
}

void CLoginRun::GiveUp()
{
    m_bGivenUp = true;
    if (m_pThread == nullptr) {
        return;
    }
    if (HasEnded()) {
        m_pThread->CloseGate();
        return;
    }
    // Suspended first, so that a thread stopped in a wait stays there while the host's calls
    // run; the gate closes before any of them, so that the thread acts on nothing of the
    // starter's meanwhile.
    m_pThread->SuspendThread();
    m_pThread->CloseGate();
    m_pThread->SignalCancelThread();
    m_pThread->Abandon();
    m_pThread->CancelThread();
    m_pThread->ResumeThread();
    static_cast<void>(m_pThread->WaitOutsideGate(kGateLeaveLimitMs));
}

bool CLoginRun::PostExit(int exitFlag)
{
    if (!m_bStarted) {
        return false;
    }
    const DWORD start = ::GetTickCount();
    while (!m_pThread->PostThreadMessage(WM_LOGIN_THREAD_EXIT, static_cast<WPARAM>(m_pThread->GetID()), exitFlag)) {
        if (HasEnded() || ::GetTickCount() - start >= kExitPostLimitMs) {
            return false;
        }
        ::Sleep(1);
    }
    return true;
}
