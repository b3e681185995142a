// CWinThread: a thread with its own message queue. A user-interface thread runs InitInstance, then
// its message loop (Run), in which thread messages go to the thread's message map
// (ON_THREAD_MESSAGE) and window messages are pre-translated by the windows they go to; WM_QUIT
// ends the loop with ExitInstance, whose result is the exit code. A worker thread runs its
// function instead. The object deletes itself when its thread ends (m_bAutoDelete).
#pragma once
#include "platform/mfc/afxmsgmap.h"
#include "platform/win32/winthread.h"

class CWnd;

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

// Ends the calling thread from anywhere inside it, deleting its object when asked and allowed.
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteObject = TRUE);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    CWinThread(AFX_THREADPROC proc, LPVOID parameter) : m_pfnThreadProc(proc), m_pThreadParams(parameter) {}
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread (suspended with CREATE_SUSPENDED); FALSE when it could not be made.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);

    // FALSE ends the thread at once, with ExitInstance's result.
    virtual BOOL InitInstance() { return FALSE; }
    virtual int Run();
    virtual int ExitInstance();
    // Thread messages to the map, window messages to the windows' pre-translation.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Handles one message; FALSE for WM_QUIT.
    virtual BOOL PumpMessage();
    // Called while the queue is empty, with the count of calls since the last message; TRUE asks
    // for another call.
    virtual BOOL OnIdle(LONG count);
    // Deletes the object when m_bAutoDelete is set.
    virtual void Delete();

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
        return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
    }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    operator HANDLE() const { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;
    MSG m_msgCur{};

protected:
    // A thread message to its map entry; TRUE when one took it.
    BOOL DispatchThreadMessageEx(MSG* msg);

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

    friend void AfxEndThread(UINT, BOOL);
    friend class CWinApp;

private:
    static DWORD Start(LPVOID thread);
    static void End(CWinThread* thread, BOOL deleteObject);
};

// A worker thread running proc(parameter), or a user-interface thread of a dynamically creatable
// CWinThread class; null when it could not be made.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// The calling thread's object: the one it was started for, the application's on its thread, else null.
CWinThread* AfxGetThread();

namespace afx {
// Offers a message to the calling thread's pre-translation (thread message map, windows); TRUE when taken.
BOOL PreTranslate(MSG* msg);
void SetCurrentThread(CWinThread* thread);
}  // namespace afx
