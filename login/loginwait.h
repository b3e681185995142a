// The one wait of the login's user-interface thread: for the first of a few kernel objects, in
// short steps, handling the thread's messages between steps so that its windows stay alive.
#pragma once

#include "platform/win32/wintypes.h"

class NLoginWait
{
public:
    NLoginWait() = delete;

    // Waits for the first of count objects (the lowest index wins when several are set) in steps
    // of stepMs, dispatching every waiting message after each step that timed out. Returns
    // WAIT_OBJECT_0 + index, WAIT_TIMEOUT once limitMs has passed, or WAIT_FAILED. A limit of
    // INFINITE is for a wait whose objects include the end of the thread it waits for.
    [[nodiscard]] static DWORD ForFirst(const HANDLE* objects, DWORD count, DWORD stepMs, DWORD limitMs);
    [[nodiscard]] static DWORD For(HANDLE object, DWORD stepMs, DWORD limitMs)
    {
        return ForFirst(&object, 1, stepMs, limitMs);
    }

    // Removes, translates and dispatches every message waiting for the calling thread.
    static void DispatchWaitingMessages();
};
