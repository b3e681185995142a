// Kernel objects: events and semaphores, named within the process, with real waits and time-outs.
// An object lives until its last handle is closed; a name is free again once its object is gone.
// Every wait is also where a suspended thread stops (see SuspendThread in winthread.h).
#pragma once

#include "platform/win32/wintypes.h"

#include <mutex>

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x1F0003;

BOOL CloseHandle(HANDLE handle);

// A name that an event already has opens that event (the last error is then ERROR_ALREADY_EXISTS);
// a name held by a semaphore fails with ERROR_INVALID_HANDLE.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount, LPCSTR name);
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// Waits take a signal from an automatic-reset event or a semaphore. With several objects and
// waitAll FALSE the lowest signalled index wins. A null, closed or unwaitable handle gives
// WAIT_FAILED with ERROR_INVALID_HANDLE; the low two bits of a handle are ignored. The
// pseudo-handles of the current thread and process can be waited for: they are signalled only
// when the thread or process has ended, so such a wait times out.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

void Sleep(DWORD milliseconds);
// Milliseconds of the monotonic clock, wrapping at 2^32.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();

// A recursive lock, as a critical section is.
struct CRITICAL_SECTION {
    std::recursive_mutex* lock;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

inline constexpr auto& CreateEvent = CreateEventA;
inline constexpr auto& OpenEvent = OpenEventA;
inline constexpr auto& CreateSemaphore = CreateSemaphoreA;
inline constexpr auto& OpenSemaphore = OpenSemaphoreA;
