/*
 * Keeps a process-wide table of shared kernel objects behind Win32 handles and builds named events
 * and semaphores, waits, sleeping and tick counts around it. One mutex guards the table, the names
 * and the state of the objects. SetEvent and ReleaseSemaphore change an object under that mutex
 * and then wake all waiters, and each wait set up by WaitForObjects tests its own condition again.
 * AddHandle, FindHandle and RemoveHandle take no lock themselves, so their callers must hold the
 * mutex. Critical sections stay outside all this, each with a recursive mutex of its own.
 */
#include "platform/win32/w32kernel.h"

#include "platform/win32/headless.h"
#include "platform/win32/w32util.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace w32 {

namespace {

// Never destroyed: detached threads may still use it while the process exits.
struct KernelState {
    std::mutex mutex;
    std::condition_variable wake;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> handles;
    // Goes up by 4 and is not reused, so a closed handle does not come to name a newer object, and
    // the two low bits stay clear for HandleKey.
    uintptr_t nextHandle = 0x100;
    // Weak, so a name does not keep its object alive: the object goes with its last handle or
    // waiter, and the expired entry stays until the name is created or opened again.
    std::map<std::string, std::weak_ptr<Waitable>> names;
};

KernelState& State()
{
    static auto* state = new KernelState;
    return *state;
}

class Event : public Waitable {
public:
    Event(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}
    bool IsSignaled() const override { return signaled_; }
    // Called when a wait succeeds, still under the lock of the test, so an auto-reset event lets
    // exactly one waiter through for each time it is set.
    void Acquire() override
    {
        if (!manualReset_)
            signaled_ = false;
    }
    void Set(bool signaled) { signaled_ = signaled; }

private:
    bool manualReset_;
    bool signaled_;
};

// Keeps 0 <= count_ <= maximum_: CreateSemaphoreA checks the start, Release the upper end, and
// Acquire runs only after IsSignaled was true under the same lock.
class Semaphore : public Waitable {
public:
    Semaphore(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}
    bool IsSignaled() const override { return count_ > 0; }
    void Acquire() override { --count_; }
    bool Release(LONG count, LONG* previous)
    {
        // Subtracting cannot overflow where count_ + count could. With a maximum of 10 and a count
        // of 8, releasing 3 fails since 3 > 2, and the count stays 8.
        if (count > maximum_ - count_)
            return false;
        if (previous)
            *previous = count_;
        count_ += count;
        return true;
    }

private:
    LONG count_;
    LONG maximum_;
};

// Compare with these before any table lookup: HandleKey clears the low bits and would turn both
// into the same key.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// The process as its pseudo-handle stands for it: never signalled while a thread of it can wait.
class ProcessObject : public Waitable {
public:
    bool IsSignaled() const override { return false; }
};

// Drops the two low bits, so 0x101 to 0x103 find the same entry as 0x100.
uintptr_t HandleKey(HANDLE handle)
{
    return reinterpret_cast<uintptr_t>(handle) & ~static_cast<uintptr_t>(3);
}

// What a wait waits for: the pseudo-handles stand for the calling thread and the process.
std::shared_ptr<Waitable> WaitableOf(KernelLock& lock, HANDLE handle)
{
    if (handle == kCurrentProcess) {
        static auto* process = new std::shared_ptr<Waitable>(std::make_shared<ProcessObject>());
        return *process;
    }
    if (handle == kCurrentThread)
        return FindThread(CurrentThread(lock).id);
    return FindHandleAs<Waitable>(handle);
}

// Holds the lock from lookup to insertion, so two threads creating one name share one object.
// Events and semaphores share the names: a name held by the other type fails with
// ERROR_INVALID_HANDLE.
template <class T, class Make>
HANDLE CreateNamed(LPCSTR name, Make make)
{
    KernelLock lock(KernelMutex());
    std::shared_ptr<T> object;
    if (name && *name) {
        auto& slot = State().names[name];
        if (auto existing = slot.lock()) {
            object = std::dynamic_pointer_cast<T>(existing);
            if (!object) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            // The caller gets a new handle to the existing object, whose state is left alone; only
            // the last error tells this from a fresh one, which is why a new object sets
            // ERROR_SUCCESS.
            SetLastError(ERROR_ALREADY_EXISTS);
            return AddHandle(object);
        }
        object = make();
        slot = object;
    } else {
        object = make();
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(object);
}

template <class T>
HANDLE OpenNamed(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    KernelLock lock(KernelMutex());
    auto& names = State().names;
    auto found = names.find(name);
    std::shared_ptr<Waitable> existing = found == names.end() ? nullptr : found->second.lock();
    if (!existing) {
        if (found != names.end())
            names.erase(found);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto object = std::dynamic_pointer_cast<T>(existing);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return AddHandle(object);
}

}  // namespace

std::mutex& KernelMutex()
{
    return State().mutex;
}

// Waiters for different objects share one condition variable, so waking just one could pick a
// thread whose condition still fails and leave the right one asleep.
void WakeAll()
{
    State().wake.notify_all();
}

void WaitForWake(KernelLock& lock)
{
    State().wake.wait(lock);
}

void WaitForWakeUntil(KernelLock& lock, std::chrono::steady_clock::time_point deadline)
{
    State().wake.wait_until(lock, deadline);
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    KernelState& state = State();
    uintptr_t id = state.nextHandle;
    state.nextHandle += 4;
    state.handles.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle)
{
    auto& handles = State().handles;
    auto found = handles.find(HandleKey(handle));
    return found == handles.end() ? nullptr : found->second;
}

void RemoveHandle(HANDLE handle)
{
    State().handles.erase(HandleKey(handle));
}

// Turns the handles into shared pointers first, so the objects outlive a CloseHandle made during
// the wait. The condition given to WaitUntil also acquires and stores the result; if it never
// holds, WAIT_TIMEOUT remains.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, bool forMessages,
                     DWORD wakeMask)
{
    // A message wait gives up one place because WAIT_OBJECT_0 + count reports input: with 63
    // objects, results 0 to 62 are objects and 63 is input.
    DWORD limit = forMessages ? MAXIMUM_WAIT_OBJECTS - 1 : MAXIMUM_WAIT_OBJECTS;
    if (count > limit || (count == 0 && !forMessages) || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    KernelLock lock(KernelMutex());
    ThreadRecord& self = forMessages ? CurrentQueueThread(lock) : CurrentThread(lock);
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = WaitableOf(lock, handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Compares objects, not handles, so two handles to one object count as a duplicate. A
        // semaphore with a count of 1 would otherwise pass the test once and be acquired twice.
        if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    auto newInput = [&] { return forMessages && (NewQueueStatus(self) & wakeMask) != 0; };
    DWORD result = WAIT_TIMEOUT;
    WaitUntil(lock, self, milliseconds, [&] {
        if (waitAll) {
            bool all = std::all_of(objects.begin(), objects.end(), [](const auto& object) { return object->IsSignaled(); });
            // A message wait for all objects wants the input too.
            if (!all || (forMessages && !newInput()))
                return false;
            // Nothing is acquired until all are signaled, so a waiter never holds some of the
            // objects while it waits for the rest.
            for (auto& object : objects)
                object->Acquire();
            result = WAIT_OBJECT_0;
            return true;
        }
        // The lowest signaled index wins and only that object is acquired; input counts only when
        // no object is ready.
        for (DWORD i = 0; i < count; ++i)
            if (objects[i]->IsSignaled()) {
                objects[i]->Acquire();
                result = WAIT_OBJECT_0 + i;
                return true;
            }
        if (newInput()) {
            result = WAIT_OBJECT_0 + count;
            return true;
        }
        return false;
    });
    return result;
}

}  // namespace w32

using namespace w32;

BOOL CloseHandle(HANDLE handle)
{
    if (handle == kCurrentProcess || handle == kCurrentThread)
        return TRUE;
    KernelLock lock(KernelMutex());
    auto object = FindHandle(handle);
    if (!object || !object->ClosedByCloseHandle())
        return Fail(ERROR_INVALID_HANDLE);
    RemoveHandle(handle);
    // Unlocking here lets the last reference, if this is it, run the object's destructor outside
    // the kernel mutex; object would otherwise be destroyed before the lock is released.
    lock.unlock();
    return TRUE;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateNamed<Event>(name, [&] { return std::make_shared<Event>(manualReset, initialState); });
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name)
{
    return OpenNamed<Event>(name);
}

BOOL SetEvent(HANDLE event)
{
    KernelLock lock(KernelMutex());
    auto object = FindHandleAs<Event>(event);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    object->Set(true);
    WakeAll();
    return TRUE;
}

// Wakes nobody, since clearing an event cannot complete a wait.
BOOL ResetEvent(HANDLE event)
{
    KernelLock lock(KernelMutex());
    auto object = FindHandleAs<Event>(event);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    object->Set(false);
    return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name)
{
    if (initialCount < 0 || maximumCount <= 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamed<Semaphore>(name, [&] { return std::make_shared<Semaphore>(initialCount, maximumCount); });
}

HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name)
{
    return OpenNamed<Semaphore>(name);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    if (releaseCount <= 0)
        return Fail(ERROR_INVALID_PARAMETER);
    KernelLock lock(KernelMutex());
    auto object = FindHandleAs<Semaphore>(semaphore);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    if (!object->Release(releaseCount, previousCount))
        return Fail(ERROR_TOO_MANY_POSTS);
    WakeAll();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForObjects(1, &handle, FALSE, milliseconds, false, 0);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    return WaitForObjects(count, handles, waitAll, milliseconds, false, 0);
}

void Sleep(DWORD milliseconds)
{
    KernelLock lock(KernelMutex());
    WaitUntil(lock, CurrentThread(lock), milliseconds, [] { return false; });
}

ULONGLONG GetTickCount64()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1000000;
}

DWORD GetTickCount()
{
    // Wraps to 0 after 2^32 ms, about 49.7 days, so compare ticks by their unsigned difference.
    return static_cast<DWORD>(GetTickCount64());
}

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

// Must come before the first enter. The owning thread may enter again and has to leave as many
// times as it entered.
void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->lock = new std::recursive_mutex;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    section->lock->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    return section->lock->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    section->lock->unlock();
}

// No thread may still hold or wait for the section, as destroying a mutex in use is undefined.
void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    delete section->lock;
    section->lock = nullptr;
}

namespace headless {

size_t OpenKernelHandleCount()
{
    std::lock_guard<std::mutex> lock(w32::KernelMutex());
    return w32::State().handles.size();
}

}  // namespace headless
