// Threads: real threads with exit codes, waitable through their handles. Every thread that uses
// the layer has a message queue (see winmsg.h) from its first call, and a thread made here has one
// from its creation. Suspension is cooperative: a suspended thread runs on until its next wait,
// sleep or message read and stops there until it is resumed.
#pragma once

#include "platform/win32/wintypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD MAXIMUM_SUSPEND_COUNT = 127;

constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// Ends the calling thread with that exit code, unwinding its stack.
[[noreturn]] void ExitThread(DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Both return the previous suspend count, or (DWORD)-1 on failure.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);

// The priority is kept and reported; it does not change scheduling.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();

// For tests: the next count calls of CreateThread fail with ERROR_NOT_ENOUGH_MEMORY.
void FailNextThreadCreations(int count);
