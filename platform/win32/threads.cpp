/*
 * Runs Win32 threads on detached pthreads. CreateThread registers a ThreadRecord and a handle
 * first, then starts ThreadMain, which puts the record in the thread's own slot, sits out a
 * suspended start and runs the caller's routine. A thread started elsewhere gets its record at its
 * first CurrentThread call. Suspension is cooperative: SuspendThread raises a count that WaitUntil
 * tests, so another thread stops at its next such wait and not in the middle of its code. The
 * slot's destructor ends the record and wakes the waiters.
 */
#include "platform/win32/w32kernel.h"

#include "platform/win32/headless.h"
#include "platform/win32/w32util.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <pthread.h>
#include <unistd.h>
#include <unordered_map>

namespace w32 {

namespace {

// Running threads by id (kernel lock held). Never destroyed, like the kernel state.
std::unordered_map<DWORD, std::shared_ptr<ThreadRecord>>& Running()
{
    // Detached threads may still erase their records while the process exits, so the map must
    // outlive static destruction.
    static auto* running = new std::unordered_map<DWORD, std::shared_ptr<ThreadRecord>>;
    return *running;
}

// Guarded by the kernel lock. Ids run 0x1000, 0x1004, 0x1008 and so on.
DWORD g_nextThreadId = 0x1000;
// Atomic because CreateThread reads it before it takes the kernel lock.
std::atomic<int> g_failCreations{0};

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// The caller holds the kernel lock, which guards both the counter and the map. FindThread finds
// the record from here on, even before its pthread exists.
std::shared_ptr<ThreadRecord> NewRecord()
{
    auto record = std::make_shared<ThreadRecord>();
    record->id = g_nextThreadId;
    g_nextThreadId += 4;
    Running().emplace(record->id, record);
    return record;
}

// The calling thread's record; its destructor, run when the thread exits however it exits,
// marks the thread ended, wakes its waiters and drops its queue.
struct ThreadSlot {
    std::shared_ptr<ThreadRecord> record;

    ~ThreadSlot()
    {
        if (!record)
            return;
        KernelLock lock(KernelMutex());
        // The exit code is already stored by now, by ThreadMain or ExitThread, so whoever sees
        // ended also sees the final code.
        record->ended = true;
        // Open handles can keep the record alive long after the thread, so the queued messages are
        // dropped here and not with the record.
        record->queue = MessageQueue{};
        Running().erase(record->id);
        WakeAll();
    }
};

thread_local ThreadSlot t_slot;

struct StartInfo {
    std::shared_ptr<ThreadRecord> record;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

void* ThreadMain(void* raw)
{
    // The new thread owns the StartInfo from here; CreateThread deletes it only when
    // pthread_create fails.
    std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(raw));
    // Must come before the routine runs, or CurrentThread would make a second record with another
    // id.
    t_slot.record = info->record;
    {
        // A thread created suspended waits here for its first resumption.
        KernelLock lock(KernelMutex());
        // WaitUntil tests suspendCount before ready(), so a count of 0 returns at once and a count
        // of 1 blocks until ResumeThread brings it to 0. The zero time-out never decides anything.
        WaitUntil(lock, *info->record, 0, [] { return true; });
    }
    DWORD exitCode = info->start(info->parameter);
    KernelLock lock(KernelMutex());
    info->record->exitCode = exitCode;
    return nullptr;
}

// Null for an unknown handle and for one of another kind of object. The pseudo handle is not in
// the table, so it is answered from the slot, after CurrentThread has made sure that the slot is
// filled.
std::shared_ptr<ThreadRecord> ResolveThread(KernelLock& lock, HANDLE thread)
{
    if (thread == kCurrentThread) {
        CurrentThread(lock);
        return t_slot.record;
    }
    return FindHandleAs<ThreadRecord>(thread);
}

}  // namespace

ThreadRecord& CurrentThread(KernelLock&)
{
    if (!t_slot.record)
        t_slot.record = NewRecord();
    return *t_slot.record;
}

std::shared_ptr<ThreadRecord> FindThread(DWORD id)
{
    auto found = Running().find(id);
    return found == Running().end() ? nullptr : found->second;
}

}  // namespace w32

using namespace w32;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Uses up one pending failure. When another thread gets in between, the exchange reloads
    // pending and the loop tests it again, so a count of 2 fails exactly two creations however
    // many threads compete.
    for (int pending = g_failCreations.load(); pending > 0;)
        if (g_failCreations.compare_exchange_weak(pending, pending - 1)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }

    std::shared_ptr<ThreadRecord> record;
    HANDLE handle;
    {
        // Record, suspend count and handle must be complete before the start: the new thread may
        // run to its end before pthread_create returns.
        KernelLock lock(KernelMutex());
        record = NewRecord();
        record->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
        handle = AddHandle(record);
    }

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize) {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t size = std::max<size_t>(stackSize, PTHREAD_STACK_MIN);
        // Rounds up to whole pages, since some systems refuse other sizes: 100000 bytes with
        // 4096-byte pages become 25 pages, 102400 bytes.
        pthread_attr_setstacksize(&attributes, (size + page - 1) / page * page);
    }
    auto* info = new StartInfo{record, start, parameter};
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, ThreadMain, info);
    pthread_attr_destroy(&attributes);
    if (error) {
        delete info;
        {
            KernelLock lock(KernelMutex());
            // ThreadMain never ran, so no slot destructor will do this.
            record->ended = true;
            Running().erase(record->id);
        }
        CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = record->id;
    return handle;
}

void ExitThread(DWORD exitCode)
{
    {
        KernelLock lock(KernelMutex());
        CurrentThread(lock).exitCode = exitCode;
    }
    // The lock has to be released by now: the slot's destructor runs inside pthread_exit and takes
    // the same non-recursive mutex.
    pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    KernelLock lock(KernelMutex());
    auto record = ResolveThread(lock, thread);
    if (!record || !exitCode)
        return Fail(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    *exitCode = record->ended ? record->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD SuspendThread(HANDLE thread)
{
    KernelLock lock(KernelMutex());
    auto record = ResolveThread(lock, thread);
    if (!record || record->ended) {
        SetLastError(record ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    if (record->suspendCount >= static_cast<int>(MAXIMUM_SUSPEND_COUNT)) {
        SetLastError(ERROR_SIGNAL_REFUSED);
        return static_cast<DWORD>(-1);
    }
    DWORD previous = static_cast<DWORD>(record->suspendCount++);
    // A thread that suspends itself blocks here until another resumes it, and then returns the
    // count from before the call.
    if (record.get() == &CurrentThread(lock))
        WaitUntil(lock, *record, 0, [] { return true; });
    return previous;
}

DWORD ResumeThread(HANDLE thread)
{
    KernelLock lock(KernelMutex());
    auto record = ResolveThread(lock, thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    // From 2 the count drops to 1 and the thread stays suspended; from 1 it drops to 0 and the
    // waiters are woken; at 0 nothing changes. The result is the count before the call.
    DWORD previous = static_cast<DWORD>(record->suspendCount);
    if (record->suspendCount > 0 && --record->suspendCount == 0)
        WakeAll();
    return previous;
}

// The value is only recorded for GetThreadPriority; the pthread's scheduling stays as it is.
BOOL SetThreadPriority(HANDLE thread, int priority)
{
    bool defined = priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
                   (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
    if (!defined)
        return Fail(ERROR_INVALID_PARAMETER);
    KernelLock lock(KernelMutex());
    auto record = ResolveThread(lock, thread);
    if (!record)
        return Fail(ERROR_INVALID_HANDLE);
    record->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    KernelLock lock(KernelMutex());
    auto record = ResolveThread(lock, thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return record->priority;
}

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

DWORD GetCurrentThreadId()
{
    KernelLock lock(KernelMutex());
    return CurrentThread(lock).id;
}

// Replaces what is still pending instead of adding to it; 0 cancels it.
void FailNextThreadCreations(int count)
{
    g_failCreations = count;
}

namespace headless {

// Counts suspended threads too, and threads started elsewhere once they have a record.
size_t RunningThreadCount()
{
    w32::KernelLock lock(w32::KernelMutex());
    return w32::Running().size();
}

}  // namespace headless
