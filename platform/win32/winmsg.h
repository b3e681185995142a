// Per-thread message queues: posted messages in order, the quit request, and waits that also wake
// for messages. The window half of the layer adds window messages, sent messages and timers to
// the same queues.
#pragma once

#include "platform/win32/wintypes.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using PMSG = MSG*;
using LPMSG = MSG*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// At most this many posted messages wait in one queue; a further post fails with
// ERROR_NOT_ENOUGH_QUOTA.
constexpr size_t kMaxPostedMessages = 10000;

// Fails with ERROR_INVALID_THREAD_ID when the thread is unknown, has ended or has no queue yet
// (it has made no call into the window system).
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// A message number from 0xC000 up, the same for every call with that name (case-insensitive)
// in the process; 0 for a null or empty name.
UINT RegisterWindowMessageA(LPCSTR name);

// The filters: a null window takes every message of the thread and (HWND)-1 only its thread
// messages; a range of 0 to 0 takes every message. WM_QUIT comes after every posted message and
// passes any filter. GetMessage blocks and returns FALSE for WM_QUIT.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);

// As WaitForMultipleObjects, for at most MAXIMUM_WAIT_OBJECTS - 1 handles, and WAIT_OBJECT_0 +
// count when input of the wake mask has arrived in the calling thread's queue since the thread
// last looked at it (GetMessage, PeekMessage): input that a look has seen, taken or not, wakes
// nobody. With waitAll it waits until every object is signalled and such input has arrived, and
// answers WAIT_OBJECT_0.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);

inline constexpr auto& PostThreadMessage = PostThreadMessageA;
inline constexpr auto& RegisterWindowMessage = RegisterWindowMessageA;
inline constexpr auto& GetMessage = GetMessageA;
inline constexpr auto& PeekMessage = PeekMessageA;
