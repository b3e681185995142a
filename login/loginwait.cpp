/*
 * Waits on kernel objects in short steps on a thread that owns windows, pumping its messages
 * between steps.
 */
#include "login/loginwait.h"

#include "platform/win32/winkernel.h"
#include "platform/win32/winmsg.h"
#include "platform/win32/winuser.h"

DWORD NLoginWait::ForFirst(const HANDLE* objects, DWORD count, DWORD stepMs, DWORD limitMs)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD which = ::WaitForMultipleObjects(count, objects, FALSE, stepMs);
        if (which != WAIT_TIMEOUT) {
            return which;
        }
        DispatchWaitingMessages();
        // Unsigned subtraction survives the wrap of the tick count: start 0xFFFFFFF0 and now 0x10
        // give 0x20, 32 ms.
        if (limitMs != INFINITE && ::GetTickCount() - start >= limitMs) {
            return WAIT_TIMEOUT;
        }
    }
}

void NLoginWait::DispatchWaitingMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}
