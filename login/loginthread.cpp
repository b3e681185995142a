#include "login/loginthread.h"

#include "login/loginobjects.h"
#include "login/loginrun.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmemory.h"

IMPLEMENT_DYNCREATE(CLoginThread, CWinThread)

BEGIN_MESSAGE_MAP(CLoginThread, CWinThread)
    ON_THREAD_MESSAGE(WM_LOGIN_THREAD_LOGIN, DoLoginMessage)
    ON_THREAD_MESSAGE(WM_LOGIN_THREAD_EXIT, DoExitMessage)
END_MESSAGE_MAP()

namespace {

// A handle of a named kernel object, opened for the life of the object; null when the object
// does not exist.
class CNamedHandle
{
public:
    explicit CNamedHandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~CNamedHandle()
    {
        if (m_handle != nullptr) {
            ::CloseHandle(m_handle);
        }
    }
    CNamedHandle(const CNamedHandle&) = delete;
    CNamedHandle& operator=(const CNamedHandle&) = delete;

    operator HANDLE() const { return m_handle; }

private:
    HANDLE m_handle;
};

HANDLE OpenNamedEvent(const char* name)
{
    return ::OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
}

HANDLE OpenNamedSemaphore(const char* name)
{
    return ::OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, name);
}

} // namespace

CLoginThread::CLoginThread()
    : m_hCancelEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

CLoginThread::CLoginThread(CString&, CString&, CGNString&, CKivStatusList*, int, int)
    : CLoginThread()
{
}

CLoginThread::~CLoginThread()
{
    if (m_hCancelEvent != nullptr) {
        ::CloseHandle(m_hCancelEvent);
    }
}

BOOL CLoginThread::InitInstance()
{
    return TRUE;
}

int CLoginThread::Run()
{
    bool ranOut = true;
    const int code = KivOnOutOfMemory(-1, [&] {
        const int ended = CWinThread::Run();
        ranOut = false;
        return ended;
    });
    if (ranOut && m_bExiting.exchange(1) == 0 && m_bAbandoned == 0) {
        IncrementCounter();
    }
    return code;
}

void CLoginThread::DoThreadLogin(WPARAM, LPARAM)
{
}

int CLoginThread::IsConnected()
{
    return 0;
}

int CLoginThread::IsComplete()
{
    return 0;
}

void CLoginThread::CancelThread()
{
}

void CLoginThread::SignalCancelThread()
{
}

void CLoginThread::DoLoginMessage(WPARAM wParam, LPARAM lParam)
{
    DoThreadLogin(wParam, lParam);
}

void CLoginThread::DoExitMessage(WPARAM, LPARAM exitFlag)
{
    if (m_bExiting.exchange(1) != 0) {
        return;
    }
    if (exitFlag != 0) {
        ::SetEvent(m_hCancelEvent);
        CancelThread();
    }
    if (m_bAbandoned == 0) {
        IncrementCounter();
    }
    AfxEndThread(static_cast<UINT>(exitFlag));
}

void CLoginThread::IncrementCounter()
{
    if (m_pCloseCounter == nullptr) {
        return;
    }
    CNamedHandle lock(OpenNamedSemaphore(kLoginCloseSemaphore));
    if (lock == nullptr || ::WaitForSingleObject(lock, INFINITE) != WAIT_OBJECT_0) {
        return;
    }
    if (!m_bCounted.exchange(true)) {
        ++*m_pCloseCounter;
    }
    ::ReleaseSemaphore(lock, 1, nullptr);
}

void CLoginThread::Abandon()
{
    m_bAbandoned = 1;
    ::SetEvent(m_hCancelEvent);
    IncrementCounter();
}

int CLoginThread::IsCancelRequested() const
{
    return ::WaitForSingleObject(m_hCancelEvent, 0) == WAIT_OBJECT_0 ? 1 : 0;
}

DWORD CLoginThread::WaitOrCancel(HANDLE object, DWORD milliseconds)
{
    const HANDLE objects[] = {object, m_hCancelEvent};
    return ::WaitForMultipleObjects(2, objects, FALSE, milliseconds);
}

BOOL CLoginThread::SignalLoginComplete()
{
    CNamedHandle complete(OpenNamedEvent(kLoginCompleteEvent));
    return complete != nullptr && ::SetEvent(complete);
}

BOOL CLoginThread::SignalOwner()
{
    CNamedHandle lock(OpenNamedSemaphore(kLoginThreadSemaphore));
    CNamedHandle signal(OpenNamedEvent(kLoginSignalEvent));
    if (lock == nullptr || signal == nullptr || WaitOrCancel(lock, INFINITE) != WAIT_OBJECT_0) {
        return FALSE;
    }
    ::SetEvent(signal);
    // The driver releases the semaphore once the owner has acted; taking it again tells this
    // thread so. A driver that gave up on the thread never releases it: the thread then still
    // holds it from above. Either way the thread gives it back.
    const DWORD answered = WaitOrCancel(lock, INFINITE);
    ::ReleaseSemaphore(lock, 1, nullptr);
    return answered == WAIT_OBJECT_0;
}

BOOL CLoginThread::UpdateStatusText(CString& shared, const CString& text)
{
    CNamedHandle lock(OpenNamedSemaphore(kStatusStringSemaphore));
    CNamedHandle update(OpenNamedEvent(kLoginStatusUpdateEvent));
    if (lock == nullptr || update == nullptr || WaitOrCancel(lock, INFINITE) != WAIT_OBJECT_0) {
        return FALSE;
    }
    // Given up while waiting for the lock: the text now belongs to the next server's thread.
    const bool cancelled = IsCancelRequested() != 0;
    if (!cancelled) {
        shared = text;
    }
    ::ReleaseSemaphore(lock, 1, nullptr);
    return !cancelled && ::SetEvent(update);
}

BOOL CLoginThread::ReportStatus(CKivStatusList& list, const CKivStatusList& entries)
{
    if (m_run != nullptr) {
        return m_run->AddStatus(list, entries) ? TRUE : FALSE;
    }
    if (IsCancelRequested() != 0) {
        return FALSE;
    }
    list.Append(entries);
    return TRUE;
}

void CLoginThread::Delete()
{
    if (m_run == nullptr) {
        CWinThread::Delete();
        return;
    }
    // The last thing the thread does with its run: when this share is the last, the run goes,
    // and this object with it.
    std::shared_ptr<CLoginRun> run = std::move(m_run);
    run.reset();
}
