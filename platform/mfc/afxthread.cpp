/*
 * Ties a running thread to its CWinThread object through a thread-local pointer and pumps its
 * messages. CreateThread and Start meet over two events: Start makes the queue and signals
 * started, then waits for go, which CreateThread sets as its last step. The thread then runs its
 * procedure, or InitInstance followed by Run. End drops the per-thread state and may delete the
 * object, so it comes after the last use of it.
 */
#include "platform/mfc/afxthread.h"

#include "platform/mfc/afxwnd.h"
#include "platform/win32/winkernel.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
thread_local CWinThread* t_thread = nullptr;

// The start of a thread: it makes its message queue, says so, and waits to be let go, so that
// messages can be posted to it as soon as CreateThread returns, also to a thread made suspended.
struct Startup {
    CWinThread* thread;
    HANDLE started;
    HANDLE go;  // closed by the thread once it has passed it
};
}  // namespace

CWinThread* AfxGetThread() { return t_thread; }

void afx::SetCurrentThread(CWinThread* thread) { t_thread = thread; }

BOOL afx::PreTranslate(MSG* msg) {
    if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(msg);
    // A thread without a CWinThread object still gets its windows' translation; a message without
    // a window is then reported as not handled.
    return msg->hwnd && CWnd::WalkPreTranslateTree(::GetAncestor(msg->hwnd, GA_ROOT), msg);
}

CWinThread::~CWinThread() {
    if (m_hThread) ::CloseHandle(m_hThread);
    // The pointer belongs to whichever thread runs the destructor, so a creator that deletes a
    // thread object that failed to start keeps its own.
    if (t_thread == this) t_thread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize, LPSECURITY_ATTRIBUTES security) {
    if (m_hThread) return FALSE;
    Startup startup{this, ::CreateEventA(nullptr, TRUE, FALSE, nullptr), ::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    DWORD id = 0;
    // Made suspended, so that the object knows its thread before the thread runs.
    HANDLE handle = startup.started && startup.go
                        ? ::CreateThread(security, stackSize, &CWinThread::Start, &startup, CREATE_SUSPENDED, &id)
                        : nullptr;
    // Also reached when an event could not be made. The object holds no handle yet, and it stays
    // the caller's to delete.
    if (!handle) {
        if (startup.started) ::CloseHandle(startup.started);
        if (startup.go) ::CloseHandle(startup.go);
        return FALSE;
    }
    m_hThread = handle;
    m_nThreadID = id;
    ::ResumeThread(handle);
    // Waiting on the thread's handle too keeps the creator from hanging if the thread ends before
    // it signals.
    const HANDLE waits[] = {startup.started, handle};
    ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    ::CloseHandle(startup.started);
    // A thread asked for suspended stops at its wait for the go, with its queue made.
    if (flags & CREATE_SUSPENDED) ::SuspendThread(handle);
    ::SetEvent(startup.go);
    return TRUE;
}

DWORD CWinThread::Start(LPVOID raw) {
    auto* startup = static_cast<Startup*>(raw);
    CWinThread* thread = startup->thread;
    // The startup block lives on the creator's stack and ends with CreateThread, so go is copied
    // out now; signalling started is the last use of the block.
    HANDLE go = startup->go;
    t_thread = thread;
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ::SetEvent(startup->started);
    ::WaitForSingleObject(go, INFINITE);
    ::CloseHandle(go);
    int code;
    if (thread->m_pfnThreadProc)
        code = static_cast<int>(thread->m_pfnThreadProc(thread->m_pThreadParams));
    else
        code = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
    // The exit code is already in a local, because this call may delete the object.
    End(thread, TRUE);
    return static_cast<DWORD>(code);
}

void CWinThread::End(CWinThread* thread, BOOL deleteObject) {
    afx::DeleteTempMaps();
    t_thread = nullptr;
    // The thread may be null, as AfxEndThread can be called on a thread that has no object.
    if (thread && deleteObject) thread->Delete();
}

void AfxEndThread(UINT exitCode, BOOL deleteObject) {
    CWinThread::End(AfxGetThread(), deleteObject);
    ::ExitThread(exitCode);
}

void CWinThread::Delete() {
    if (m_bAutoDelete) delete this;
}

int CWinThread::Run() {
    for (LONG idleCount = 0;;) {
        MSG peek;
        // While the queue is empty, OnIdle gets 0, 1, 2 and so on until it returns FALSE;
        // PumpMessage then blocks for the next message. Once the queue has been drained the count
        // starts again at 0.
        while (!::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
        }
        do {
            if (!PumpMessage()) return ExitInstance();
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
        idleCount = 0;
    }
}

// After Run, the message that ended the loop is still in m_msgCur, so PostQuitMessage(3) gives
// exit code 3.
int CWinThread::ExitInstance() { return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0; }

BOOL CWinThread::PumpMessage() {
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG count) {
    if (count == 0) afx::DeleteTempMaps();
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* msg) {
    const AFX_MSGMAP_ENTRY* entry = FindEntry(msg->message, 0, 0);
    // The signature is checked because the handler is cast to one taking WPARAM and LPARAM;
    // calling another kind through that cast would be undefined.
    if (!entry || entry->nSig != AfxSig_vwl) return FALSE;
    (this->*AfxHandler<void(WPARAM, LPARAM)>(entry->pfn))(msg->wParam, msg->lParam);
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    // A message without a window was posted to the thread itself, so it goes to the thread's
    // message map; TRUE keeps PumpMessage from dispatching it.
    if (!msg->hwnd) return DispatchThreadMessageEx(msg);
    return CWnd::WalkPreTranslateTree(::GetAncestor(msg->hwnd, GA_ROOT), msg);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
    if (!proc) return nullptr;
    auto* thread = new CWinThread(proc, parameter);
    // Suspension is forced so that the priority is set before the procedure runs; the caller's own
    // flags decide below whether to resume. Once resumed, the thread may finish and delete its
    // object, so nothing here touches it after that.
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
    // This check makes the cast below valid. CreateObject still gives null for a class that is not
    // dynamically creatable, such as CWinThread itself, which is declared with IMPLEMENT_DYNAMIC.
    if (!threadClass || !threadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
    auto* thread = static_cast<CWinThread*>(threadClass->CreateObject());
    if (!thread) return nullptr;
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}
