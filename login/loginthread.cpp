#include "login/loginthread.h"

#include <chrono>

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

class CLoginThread::CGatePass
{
public:
    explicit CGatePass(CLoginThread& thread)
        : m_thread(thread)
    {
        std::lock_guard<std::mutex> lock(m_thread.m_gateLock);
        m_bEntered = !m_thread.m_bGateClosed;
        if (m_bEntered) {
            ++m_thread.m_nPassages;
        }
    }
    ~CGatePass()
    {
        if (!m_bEntered) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_thread.m_gateLock);
        if (--m_thread.m_nPassages == 0) {
            m_thread.m_gateLeft.notify_all();
        }
    }
    CGatePass(const CGatePass&) = delete;
    CGatePass& operator=(const CGatePass&) = delete;

    explicit operator bool() const { return m_bEntered; }

private:
    CLoginThread& m_thread;
    bool m_bEntered = false;
};

CLoginThread::CLoginThread()
    : m_hCancelEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
    , m_hGateEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

CLoginThread::CLoginThread(CString&, CString&, CGNString&, CKivStatusList*, int, int)
    : CLoginThread()
{
}

CLoginThread::~CLoginThread()
{
    for (HANDLE event : {m_hCancelEvent, m_hGateEvent}) {
        if (event != nullptr) {
            ::CloseHandle(event);
        }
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
        IncrementCounterThroughGate();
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
    // A thread given up before it took the message does not log in at all.
    if (IsGivenUp()) {
        return;
    }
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
        IncrementCounterThroughGate();
    }
    AfxEndThread(static_cast<UINT>(exitFlag));
}

void CLoginThread::IncrementCounter()
{
    AddToCloseCounter(nullptr);
}

void CLoginThread::IncrementCounterThroughGate()
{
    CGatePass pass(*this);
    if (pass) {
        AddToCloseCounter(m_hGateEvent);
    }
}

void CLoginThread::AddToCloseCounter(HANDLE stop)
{
    if (m_pCloseCounter == nullptr) {
        return;
    }
    CNamedHandle lock(OpenNamedSemaphore(kLoginCloseSemaphore));
    if (lock == nullptr) {
        return;
    }
    const DWORD taken = stop != nullptr ? WaitForLock(stop, lock, INFINITE) : ::WaitForSingleObject(lock, INFINITE);
    if (taken != WAIT_OBJECT_0) {
        return;
    }
    if (!m_bCounted.exchange(true)) {
        ++*m_pCloseCounter;
    }
    ::ReleaseSemaphore(lock, 1, nullptr);
}

void CLoginThread::Abandon()
{
    CloseGate();
    m_bAbandoned = 1;
    IncrementCounter();
}

void CLoginThread::CloseGate()
{
    std::lock_guard<std::mutex> lock(m_gateLock);
    m_bGateClosed = true;
    ::SetEvent(m_hGateEvent);
    ::SetEvent(m_hCancelEvent);
}

bool CLoginThread::WaitOutsideGate(DWORD limitMs)
{
    std::unique_lock<std::mutex> lock(m_gateLock);
    return m_gateLeft.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_nPassages == 0; });
}

bool CLoginThread::IsGivenUp() const
{
    std::lock_guard<std::mutex> lock(m_gateLock);
    return m_bGateClosed;
}

BOOL CLoginThread::SetThroughGate(HANDLE event)
{
    std::lock_guard<std::mutex> lock(m_gateLock);
    return !m_bGateClosed && ::SetEvent(event) ? TRUE : FALSE;
}

DWORD CLoginThread::WaitForLock(HANDLE first, HANDLE lock, DWORD milliseconds)
{
    // The lowest index wins: a lock is not taken once the first object is set.
    const HANDLE objects[] = {first, lock};
    const DWORD which = ::WaitForMultipleObjects(2, objects, FALSE, milliseconds);
    if (which == WAIT_OBJECT_0 + 1) {
        return WAIT_OBJECT_0;
    }
    return which == WAIT_OBJECT_0 ? kWaitCancelled : which;
}

int CLoginThread::IsCancelRequested() const
{
    return ::WaitForSingleObject(m_hCancelEvent, 0) == WAIT_OBJECT_0 ? 1 : 0;
}

DWORD CLoginThread::WaitOrCancel(HANDLE object, DWORD milliseconds)
{
    return WaitForLock(m_hCancelEvent, object, milliseconds);
}

BOOL CLoginThread::SignalLoginComplete()
{
    CGatePass pass(*this);
    if (!pass) {
        return FALSE;
    }
    CNamedHandle complete(OpenNamedEvent(kLoginCompleteEvent));
    return complete != nullptr && SetThroughGate(complete);
}

BOOL CLoginThread::SignalOwner()
{
    CGatePass pass(*this);
    if (!pass) {
        return FALSE;
    }
    CNamedHandle lock(OpenNamedSemaphore(kLoginThreadSemaphore));
    CNamedHandle signal(OpenNamedEvent(kLoginSignalEvent));
    if (lock == nullptr || signal == nullptr || WaitOrCancel(lock, INFINITE) != WAIT_OBJECT_0) {
        return FALSE;
    }
    if (!SetThroughGate(signal)) {
        ::ReleaseSemaphore(lock, 1, nullptr);
        return FALSE;
    }
    // The driver releases the semaphore once the owner has acted; taking it again tells this
    // thread so. A driver that gave up on the thread never releases it: the thread then still
    // holds it from above. Either way the thread gives it back (a driver that answered just
    // before it gave up leaves the semaphore of one free all the same).
    const DWORD answered = WaitOrCancel(lock, INFINITE);
    ::ReleaseSemaphore(lock, 1, nullptr);
    return answered == WAIT_OBJECT_0;
}

BOOL CLoginThread::UpdateStatusText(CString& shared, const CString& text)
{
    CGatePass pass(*this);
    if (!pass) {
        return FALSE;
    }
    CNamedHandle lock(OpenNamedSemaphore(kStatusStringSemaphore));
    CNamedHandle update(OpenNamedEvent(kLoginStatusUpdateEvent));
    if (lock == nullptr || update == nullptr || WaitOrCancel(lock, INFINITE) != WAIT_OBJECT_0) {
        return FALSE;
    }
    // Given up while waiting for the lock: the text now belongs to the next server's thread.
    // The cancel event is looked at before the gate's lock is taken: a look is a wait, where a
    // suspended thread would stop holding the lock that the give-up needs.
    const bool cancelled = IsCancelRequested() != 0;
    bool written = false;
    {
        std::lock_guard<std::mutex> gate(m_gateLock);
        written = !m_bGateClosed && !cancelled;
        if (written) {
            shared = text;
        }
    }
    ::ReleaseSemaphore(lock, 1, nullptr);
    return written && SetThroughGate(update);
}

BOOL CLoginThread::ReportStatus(CKivStatusList& list, const CKivStatusList& entries)
{
    // Before the gate's lock, as in UpdateStatusText: a give-up after this look closes the gate.
    const bool cancelled = IsCancelRequested() != 0;
    std::lock_guard<std::mutex> gate(m_gateLock);
    if (m_bGateClosed || cancelled) {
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
