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

struct MessageQueue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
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
// A running thread by id, or null (kernel lock held).
std::shared_ptr<ThreadRecord> FindThread(DWORD id);

// The handle table (kernel lock held). Handles are never reused.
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

// The wait of WaitForMultipleObjects and MsgWaitForMultipleObjects: with a wake mask, index count
// stands for a waiting message.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

// Whether the thread's queue holds something that the wake mask asks for (kernel lock held).
bool QueueHasInput(const ThreadRecord& thread, DWORD wakeMask);

// The window half's share of each queue (message.cpp), kernel lock held: messages sent from other
// threads, handled before anything is taken; input after the posted messages; WM_PAINT and
// WM_TIMER, made when nothing else waits, after WM_QUIT.
bool HasSentMessages(const ThreadRecord& thread);
void HandleSentMessages(KernelLock& lock, ThreadRecord& thread);  // unlocks around each call
bool TakeInputMessage(ThreadRecord& thread, MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
bool TakeGeneratedMessage(ThreadRecord& thread, MSG* msg, HWND window, UINT filterMin, UINT filterMax,
                          bool remove);
DWORD WindowQueueStatus(const ThreadRecord& thread);  // the QS_ bits of what waits there

}  // namespace w32
