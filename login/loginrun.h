// One run of a login thread: the host's thread object, the status list that the thread fills,
// the texts it was made with and what it came to. The code that starts a run (the login driver,
// the accounts dialog) and the thread itself hold it by shared ownership: the thread takes its
// share when it is started and lets go as the very last thing it does, so whoever lets go last
// frees the run, and nothing that the thread reads or writes is ever freed under it. The run
// owns the thread object (no automatic deletion) and knows that the thread has ended from its
// handle.
//
// A starter keeps every run it started until the run's thread has ended: it joins it, or parks
// it (drops its share, leaving the thread to free the run when it ends).
#pragma once

#include <memory>

#include "crypt/secrettext.h"
#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/wintypes.h"

class CLoginOwner;
class CLoginThread;

class CLoginRun : public std::enable_shared_from_this<CLoginRun>
{
public:
    // What a starter shares with all its runs, kept for as long as any of them lasts.
    struct CShared
    {
        // Changed only under "LoginCloseSemaphore".
        int closeCounter = 0;
        // The progress text shown to the user; changed only under "StatusStringSemaphore".
        CString statusText;
    };

    // A run for the server; null when memory runs out. Runs are made only through Create.
    [[nodiscard]] static std::shared_ptr<CLoginRun> Create(
        std::shared_ptr<CShared> shared, const CString& user, const CSecretText& password, const CGNString& server);
    // Deletes the thread object: the last share goes only once the thread has ended.
    ~CLoginRun();
    CLoginRun(const CLoginRun&) = delete;
    CLoginRun& operator=(const CLoginRun&) = delete;

    // Asks the owner for the run's thread object with the run's texts, status list and the
    // shared progress text; the password is copied for that call only. False when the owner
    // gave none. The run owns the object from then on.
    [[nodiscard]] bool MakeThread(CLoginOwner& owner);
    // The thread object; null before MakeThread and when the owner gave none.
    CLoginThread* GetThread() const { return m_pThread; }
    const CGNString& GetServer() const { return m_server; }
    const std::shared_ptr<CShared>& GetShared() const { return m_shared; }
    // The status list the thread fills. The starter reads it once the thread has reported its
    // end or the run was given up (from then on the thread's entries are refused, see
    // CLoginThread::ReportStatus); a thread that fills it directly must be done with it by then.
    CKivStatusList& GetStatus() { return m_status; }

    // Starts the thread and posts it the login message (the thread's ID and loginParam). False
    // when it could not start, or ended before it could take the message.
    [[nodiscard]] bool Start(LPARAM loginParam);
    bool IsStarted() const { return m_bStarted; }
    // Whether the thread has ended, from its handle; a run whose thread never started has.
    bool HasEnded() const;
    // The handle that is set when the thread has ended; null when it never started.
    HANDLE GetEndHandle() const;
    // Waits up to limitMs for the thread's end, handling this thread's messages meanwhile.
    [[nodiscard]] bool Join(DWORD limitMs);

    // The cancel sequence, after Skip or Cancel: the thread is suspended (cooperatively), its
    // gate is closed, its SignalCancelThread, Abandon and CancelThread run on this thread, and it
    // is resumed. Returns once the thread has left its gate (within a bound): from then on it
    // touches none of the starter's and the status window's objects, only what the run owns.
    void GiveUp();
    bool IsGivenUp() const { return m_bGivenUp; }
    // Posts the exit message with the exit flag, retrying a refused post for a bounded time;
    // false when the thread ended first.
    [[nodiscard]] bool PostExit(int exitFlag);

    CLoginRun(std::shared_ptr<CShared> shared, const CString& user, const CSecretText& password, const CGNString& server);

private:

    std::shared_ptr<CShared> m_shared;
    CString m_user;
    CSecretText m_password;
    CGNString m_server;
    CKivStatusList m_status;
    CLoginThread* m_pThread = nullptr;
    bool m_bStarted = false;
    bool m_bGivenUp = false;
};
