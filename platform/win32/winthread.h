// Threads: real threads with exit codes, waitable through their handles. A thread has a message
// queue (see winmsg.h) from its first call into the window system (a message read or post, a
// window, input state); until then nothing can be posted to it. Suspension is cooperative: a
// suspended thread runs on until its next wait, sleep or message read and stops there until it
// is resumed.
#pragma once

#include "platform/win32/wintypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD MAXIMUM_SUSPEND_COUNT = 127;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// Ends the calling thread with that exit code, unwinding its stack.
[[noreturn]] void ExitThread(DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Both return the previous suspend count, or (DWORD)-1 on failure.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);

// The priority is kept and reported; it does not change scheduling. Only the defined levels are
// taken (idle, -2 to 2, time-critical); others fail with ERROR_INVALID_PARAMETER.
BOOL SetThreadPriority(HANDLE thread, int priority);
// THREAD_PRIORITY_ERROR_RETURN for a bad handle.
int GetThreadPriority(HANDLE thread);

HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();

// For tests: the next count calls of CreateThread fail with ERROR_NOT_ENOUGH_MEMORY.
void FailNextThreadCreations(int count);
