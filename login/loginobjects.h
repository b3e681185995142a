// The named kernel objects and the thread messages through which the login driver, the login
// threads and the status thread talk. The names are private to the process (the kernel layer
// names its objects within the process); hosts' login threads open them by these names.
#pragma once

#include "platform/win32/wintypes.h"

// Manual-reset events.
constexpr const char* kLoginCancelledEvent = "LoginCancelled";
constexpr const char* kLoginSkipEvent = "LoginSkip";
constexpr const char* kLoginCompleteEvent = "LoginComplete";
constexpr const char* kLoginSignalEvent = "LoginSignal";
constexpr const char* kLoginStatusUpdateEvent = "LoginStatusUpdate";
constexpr const char* kStatusGUIEvent = "StatusGUIEvent";

// Semaphores with an initial and maximum count of 1, used as locks.
constexpr const char* kLoginThreadSemaphore = "LoginThreadSemaphore";
constexpr const char* kStatusStringSemaphore = "StatusStringSemaphore";
constexpr const char* kLoginCloseSemaphore = "LoginCloseSemaphore";

// Thread messages to a login thread: wParam is the thread's ID; the exit message's lParam is
// the exit flag (1 after Skip or Cancel, else 0).
constexpr UINT WM_LOGIN_THREAD_LOGIN = 0x464;
constexpr UINT WM_LOGIN_THREAD_EXIT = 0x465;

// Thread messages to the status window's thread. All but the status-text loop are acknowledged
// with "StatusGUIEvent".
constexpr UINT WM_LOGIN_STATUS_CLOSE = 0x46e;
constexpr UINT WM_LOGIN_STATUS_SERVER = 0x46f;
constexpr UINT WM_LOGIN_STATUS_TEXT = 0x470;
constexpr UINT WM_LOGIN_STATUS_LINE = 0x471;
