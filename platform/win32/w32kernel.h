// The kernel objects, threads and message queues of the layer; not part of its interface.
// They share one lock and one condition variable, so that a wait on several objects and on the
// message queue at once is a plain condition wait, and every change of state wakes all waiters.
#pragma once

#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"
#include "platform/win32/winthread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace w32 {

using KernelLock = std::unique_lock<std::mutex>;

std::mutex& KernelMutex();
// Wakes every waiting thread; call after any change that a wait may be waiting for.
void WakeAll();
void WaitForWake(KernelLock& lock);
void WaitForWakeUntil(KernelLock& lock, std::chrono::steady_clock::time_point deadline);

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // A search handle is closed by FindClose only.
    virtual bool ClosedByCloseHandle() const { return true; }
};

// An object a thread can wait for. Both members are called with the kernel lock held.
class Waitable : public KernelObject {
public:
    virtual bool IsSignaled() const = 0;
    // Takes the signal that ended a wait: resets an automatic event, counts a semaphore down.
    virtual void Acquire() {}
};

// A thread has a queue from its first call into the window system; until then nobody can post to
// it. The changed bits (QS_) are what arrived since the thread last looked at its queue
// (GetMessage, PeekMessage): a message wait wakes only for those.
struct MessageQueue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    bool made = false;
    DWORD changed = 0;
    DWORD lookedAt = 0;  // the timer clock when the thread last looked
};

struct ThreadRecord : Waitable {
    DWORD id = 0;
    bool ended = false;
    DWORD exitCode = 0;  // reported once ended
    int suspendCount = 0;
    int priority = 0;
    MessageQueue queue;

    bool IsSignaled() const override { return ended; }
};

// The calling thread's record, made on its first use of the layer (kernel lock held).
ThreadRecord& CurrentThread(KernelLock& lock);
// The same, for a call into the window system: the thread's queue exists from then on.
ThreadRecord& CurrentQueueThread(KernelLock& lock);
// Notes what arrived in a thread's queue (kernel lock held); an unknown thread is passed over.
void NoteQueueChange(DWORD threadId, DWORD bits);
// A running thread by id, or null (kernel lock held).
std::shared_ptr<ThreadRecord> FindThread(DWORD id);

// The handle table (kernel lock held). Handles are never reused; their low two bits are free for
// the caller's use and are ignored, as the system ignores them.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
// Removes the handle from the table. The caller holds a reference to the object, so that the
// object goes (and its destructor runs) after the caller has dropped the kernel lock.
void RemoveHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> FindHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

// Waits (kernel lock held) until ready() returns true or the time-out passes; returns whether it
// was ready. While the thread is suspended it neither checks nor times out.
template <class Ready>
bool WaitUntil(KernelLock& lock, ThreadRecord& self, DWORD milliseconds, Ready ready)
{
    const bool forever = milliseconds == INFINITE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    for (;;) {
        if (self.suspendCount == 0) {
            if (ready())
                return true;
            if (!forever && std::chrono::steady_clock::now() >= deadline)
                return false;
        }
        if (forever || self.suspendCount > 0)
            WaitForWake(lock);
        else
            WaitForWakeUntil(lock, deadline);
    }
}

// The wait of WaitForMultipleObjects and MsgWaitForMultipleObjects. A message wait (forMessages)
// takes at most MAXIMUM_WAIT_OBJECTS - 1 handles; index count stands for new input of the wake
// mask, and with waitAll it waits for every object and that input together.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, bool forMessages,
                     DWORD wakeMask);

// The QS_ bits of what waits in the thread's queue, and of what arrived there since it last
// looked (kernel lock held).
DWORD QueueStatus(const ThreadRecord& thread);
DWORD NewQueueStatus(const ThreadRecord& thread);
// The thread looked at its queue: what waits there is no longer new. A filtered look leaves
// QS_ALLPOSTMESSAGE as it is.
void NoteQueueLooked(ThreadRecord& thread, bool filtered);

// The window half's share of each queue (message.cpp), kernel lock held: messages sent from other
// threads, handled before anything is taken; input after the posted messages; WM_PAINT and
// WM_TIMER, made when nothing else waits, after WM_QUIT.
bool HasSentMessages(const ThreadRecord& thread);
void HandleSentMessages(KernelLock& lock, ThreadRecord& thread);  // unlocks around each call
bool TakeInputMessage(ThreadRecord& thread, MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
bool TakeGeneratedMessage(ThreadRecord& thread, MSG* msg, HWND window, UINT filterMin, UINT filterMax,
                          bool remove);
DWORD WindowQueueStatus(const ThreadRecord& thread);  // the QS_ bits of what waits there
// QS_TIMER when a timer came due after the thread last looked; QS_SENDMESSAGE while a sent
// message waits (it is handled at every look, so it is always new).
DWORD WindowQueueNews(const ThreadRecord& thread);
DWORD WindowClockNow();

}  // namespace w32
