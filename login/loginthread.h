// A login thread: a user-interface thread that logs in to one server for the login driver. The
// driver sets its parameters, starts it, posts it the login message and waits for the named events
// that the host's subclass sets; it ends the thread with the exit message. The host's subclass
// does the client API login in DoThreadLogin and reports through IsComplete, IsConnected, the
// access-violation flag, the status list it was created with and the event "LoginComplete".
//
// Cancellation is cooperative: after Skip or Cancel the driver calls SignalCancelThread, Abandon
// and CancelThread on its own thread, then posts the exit message with the exit flag. Abandon and
// that exit message set the thread's cancel event; a DoThreadLogin that waits through
// WaitOrCancel (or on GetCancelEvent beside its own objects) returns soon after, and the thread
// then takes the exit message. Nothing stops the thread at an arbitrary point.
//
// The thread reaches the driver's and the status window's objects (their locks, their events,
// the shared progress text, its status list) only through its gate. Giving the thread up closes
// the gate (its run does so before the host's cancel calls, else Abandon): from then on the
// thread takes none of their locks and sets none of their events, and a login message not yet
// taken runs no login. The run waits, within a bound, until the thread has left the gate, so
// that it holds none of their locks either once the give-up is over.
//
// The login driver and the accounts dialog start a thread through a run (loginrun.h), which owns
// the object and shares itself with the thread until the thread ends. A thread started without a
// run deletes itself when it ends, as any class-library thread does.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/mfc/afxstring.h"
#include "platform/mfc/afxthread.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/winkernel.h"

class CKivStatusList;
class CLoginRun;
class IKivPreferenceSet;

class CLoginThread : public CWinThread
{
    DECLARE_DYNCREATE(CLoginThread)

public:
    CLoginThread();
    // Keeps none of its arguments: the host's subclass keeps what it needs.
    CLoginThread(CString& user, CString& password, CGNString& server, CKivStatusList* status, int, int);
    ~CLoginThread() override;

    // Returns TRUE, so that the thread runs its message loop. The exit flags start cleared at
    // construction and are not cleared here: an Abandon that comes before the thread's first
    // step must not be forgotten.
    BOOL InitInstance() override;
    // The message loop. When a handler (the host's login among them) runs out of memory, the
    // exception ends the loop here, not in the class library: the thread ends as after an exit
    // message without the exit flag (the close counter grows unless it was abandoned).
    int Run() override;

    // The host's login, run on the thread by the login message. The base does nothing.
    virtual void DoThreadLogin(WPARAM id, LPARAM);
    // Nonzero once the login has ended; IsConnected nonzero exactly when it succeeded. The base
    // answers 0 to both: a thread of the base class never completes.
    virtual int IsConnected();
    virtual int IsComplete();
    // Called by the driver after Skip or Cancel on its own thread, and once more on the login
    // thread when the exit message carries the exit flag; it must tolerate both calls, which
    // may overlap the host's DoThreadLogin. The base does nothing.
    virtual void CancelThread();
    virtual void SignalCancelThread();

    // The login message: DoThreadLogin(wParam, lParam), unless the thread was given up first.
    void DoLoginMessage(WPARAM wParam, LPARAM lParam);
    // The exit message: nothing when the thread is exiting already. Otherwise a nonzero exit
    // flag sets the cancel event and calls CancelThread; unless abandoned, the close counter is
    // increased; the thread ends with the exit flag as its exit code and its object is deleted.
    void DoExitMessage(WPARAM wParam, LPARAM exitFlag);
    // Adds 1 to the close counter under "LoginCloseSemaphore". The counter grows once per
    // thread however often this is called; nothing happens without a counter or when the
    // semaphore does not exist (no driver guards the counter then).
    void IncrementCounter();
    // The driver gives up on the thread: closes its gate, sets abandoned and the cancel event and
    // increases the close counter.
    void Abandon();

    void SetPreferenceSet(IKivPreferenceSet* preferences) { m_pPreferenceSet = preferences; }
    IKivPreferenceSet* GetPreferenceSet() const { return m_pPreferenceSet; }
    void SetID(int id) { m_nID = id; }
    int GetID() const { return m_nID; }
    void SetCloseCounterAddress(int* counter) { m_pCloseCounter = counter; }
    void SetTCPPort(int port) { m_nTCPPort = port; }
    int GetTCPPort() const { return m_nTCPPort; }
    void SetRPC(int rpc) { m_nRPC = rpc; }
    int GetRPC() const { return m_nRPC; }
    void SetAccessViolation(int violation) { m_bAccessViolation = violation; }
    int IsAccessViolation() const { return m_bAccessViolation; }
    void SetIsPrefServer(int prefServer) { m_bIsPrefServer = prefServer; }
    int IsPrefServer() const { return m_bIsPrefServer; }
    void SetAutoLogin(int automatic) { m_bAutoLogin = automatic; }
    int IsAutoLogin() const { return m_bAutoLogin; }

    // ---- For the host's DoThreadLogin ----

    static constexpr DWORD kWaitCancelled = WAIT_OBJECT_0 + 1;
    // Set once the driver has given up on the thread (manual reset; never cleared).
    HANDLE GetCancelEvent() const { return m_hCancelEvent; }
    int IsCancelRequested() const;
    // Waits for the object or the cancellation: WAIT_OBJECT_0 when the object was signalled
    // (a semaphore is then taken), kWaitCancelled when the login was given up first (also when
    // both are set: an object is never taken once the login is given up), else WAIT_TIMEOUT or
    // WAIT_FAILED.
    DWORD WaitOrCancel(HANDLE object, DWORD milliseconds);
    // Sets "LoginComplete": IsComplete must answer nonzero before. FALSE, and nothing set, once
    // the thread was given up.
    BOOL SignalLoginComplete();
    // Asks the owner to act on the user-interface thread: takes "LoginThreadSemaphore", sets
    // "LoginSignal" and waits until the driver has called DoThreadSignalLogin and released the
    // semaphore, which is then free again. FALSE when the login was given up meanwhile (the
    // thread then gives back the semaphore itself, so the next server's thread is not blocked)
    // or the driver's objects do not exist.
    [[nodiscard]] BOOL SignalOwner();
    // Replaces the progress text shared with the status window while holding
    // "StatusStringSemaphore", then sets "LoginStatusUpdate". FALSE when cancelled first or the
    // driver's objects do not exist: a thread given up on no longer writes what the user sees.
    BOOL UpdateStatusText(CString& shared, const CString& text);
    // Appends the login's status entries to the status list the thread was made with; FALSE
    // (nothing appended) once the driver has given up on the thread or cancelled it, so that the
    // driver can read the list from then on while the thread still runs.
    BOOL ReportStatus(CKivStatusList& list, const CKivStatusList& entries);
    // Whether the thread was given up (its gate is closed).
    bool IsGivenUp() const;

    // Called as the thread ends: a thread of a run gives back its share of the run (which may
    // free the run and this object with it); any other is deleted when it deletes itself.
    void Delete() override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // One passage of the thread through its gate; false when the gate was closed.
    class CGatePass;
    // Closes the gate and sets the cancel event, at once for both.
    void CloseGate();
    // Waits up to limitMs until no passage is under way; false when one still is.
    bool WaitOutsideGate(DWORD limitMs);
    // Sets the event unless the gate is closed; the check and the setting are one step.
    BOOL SetThroughGate(HANDLE event);
    // Waits for a lock of the driver or the status window: WAIT_OBJECT_0 when it was taken, never
    // once the wait's first object (the cancel or the gate event) was set.
    static DWORD WaitForLock(HANDLE first, HANDLE lock, DWORD milliseconds);
    // IncrementCounter as the thread itself asks for it: not once the gate is closed.
    void IncrementCounterThroughGate();
    // Counts the thread once in the close counter under its lock; with a stop event, the lock is
    // not taken once that event is set.
    void AddToCloseCounter(HANDLE stop);

    std::atomic<IKivPreferenceSet*> m_pPreferenceSet{nullptr};
    int m_nID = -1;
    int* m_pCloseCounter = nullptr;
    int m_nTCPPort = 0;
    int m_nRPC = 0;
    std::atomic<int> m_bExiting{0};
    std::atomic<int> m_bAbandoned{0};
    std::atomic<int> m_bAccessViolation{0};
    int m_bIsPrefServer = 0;
    int m_bAutoLogin = 0;

    HANDLE m_hCancelEvent = nullptr;
    std::atomic<bool> m_bCounted{false};

    // The gate: closed for good once given up; the passages under way are counted.
    mutable std::mutex m_gateLock;
    std::condition_variable m_gateLeft;
    bool m_bGateClosed = false;
    int m_nPassages = 0;
    // Set as the gate closes: a wait for the close counter's lock ends on it.
    HANDLE m_hGateEvent = nullptr;

    // The thread's share of its run, from its start to its end.
    friend class CLoginRun;
    std::shared_ptr<CLoginRun> m_run;
};
