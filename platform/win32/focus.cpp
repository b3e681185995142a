// Keyboard focus, activation and the foreground window, mouse capture, enabling, and the
// window-update lock. Focus and activation are per thread; the foreground window is global.
#include <algorithm>

#include "platform/win32/wndtable.h"

namespace wnd {
namespace {

// Guarded by the table mutex, like the update lock below. The handle may outlive its window, so
// readers pass it through FindLocked before trusting it.
HWND g_foreground = nullptr;
HWND g_updateLock = nullptr;

// Accepts null, so a FindLocked result can be passed straight in. Visibility is not tested here;
// ActivateOther adds that test itself.
bool CanActivateLocked(const Wnd* w) {
    return w && IsTopLevelLocked(w) && !(w->style & WS_DISABLED) && !w->destroying;
}

}  // namespace

// Changes the state under the lock, then sends the messages with the lock released, because window
// procedures may call back into these functions or destroy windows. Returns the window that was
// active before, or null when there was none or the request is refused.
HWND ActivateWindow(HWND hwnd, WORD how, bool takeFocus) {
    HWND old;
    DWORD otherThread = 0;
    std::vector<HWND> thisApp;
    {
        Lock lock(TableMutex());
        ThreadState& ts = CurrentThreadLocked(lock);
        old = ts.active;
        if (hwnd) {
            Wnd* w = FindLocked(hwnd);
            // The state changed below belongs to the calling thread, so a window of another thread
            // is refused. SetForegroundWindow gets round this by running the call on the owning
            // thread.
            if (!CanActivateLocked(w) || w->thread != ts.id) return nullptr;
        }
        // Activating the active window again sends no messages; at most it brings the thread back
        // to the foreground.
        if (old == hwnd) {
            if (hwnd) g_foreground = hwnd;
            return old;
        }
        // A handle whose window is gone counts as no active window, so nothing is sent to it and
        // the thread is treated as newly activated.
        if (!FindLocked(old)) old = nullptr;
        // The thread is this system's application: it hears when it gains or loses activation.
        if (!old || !hwnd) {
            // Filled only when the thread goes from no active window to one, or back. A switch
            // between two windows of the thread leaves the list empty, so no WM_ACTIVATEAPP is
            // sent.
            thisApp = ThreadWindowsLocked(ts.id);
            Wnd* fg = FindLocked(g_foreground);
            // Must be read before g_foreground is overwritten below. It stays 0 when there is no
            // foreground window or it belongs to this thread.
            if (hwnd && fg && fg->thread != ts.id) otherThread = fg->thread;
        }
        ts.active = hwnd;
        // Deactivating clears the foreground only if the old window held it; another thread's
        // foreground window is left alone.
        if (hwnd) g_foreground = hwnd;
        else if (g_foreground == old) g_foreground = nullptr;
        if (Wnd* w = FindLocked(hwnd)) BringToTopLocked(w);
    }
    // The old window hears first, then the thread's windows, then the new window.
    if (old) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hwnd));
    }
    // The list holds handles copied earlier, and a handler may have destroyed some of those
    // windows since, so each is checked before sending.
    for (HWND w : thisApp)
        if (IsWindow(w)) SendMessageA(w, WM_ACTIVATEAPP, hwnd ? TRUE : FALSE, otherThread);
    if (hwnd && IsWindow(hwnd)) {
        SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd)), reinterpret_cast<LPARAM>(old));
    }
    // The focus stays only inside the active window. A window activated with nothing focused inside
    // takes the focus itself, unless SetFocus activated it and gives the focus next.
    HWND focusTo = nullptr;
    bool move = false;
    {
        // The handlers above may have moved the focus or activated something else, so the state is
        // read afresh instead of relying on hwnd.
        Lock lock(TableMutex());
        ThreadState& ts = CurrentThreadLocked(lock);
        Wnd* active = FindLocked(ts.active);
        bool inside = ts.focus && active && IsDescendantLocked(active->handle, ts.focus);
        bool activated = active && active->handle == hwnd;
        if (activated && !takeFocus) {
            move = false;
        } else if (activated && !inside && !(active->style & WS_MINIMIZE)) {
            move = true;
            focusTo = hwnd;
        } else {
            // Reached when the focus is already inside, the window is minimized, or another window
            // is active by now. A focus left outside the active window is cleared, since focusTo
            // is still null.
            move = ts.focus && !inside;
        }
    }
    if (move) SetFocus(focusTo);
    return old;
}

// Passes activation on from a window, and does nothing unless that window is the thread's active
// one. A visible owner that can be activated comes first, then the first suitable window in the
// order of ThreadWindowsLocked. If none is found, next stays null and the thread ends up with no
// active window.
void ActivateOther(HWND leaving) {
    HWND next = nullptr;
    {
        Lock lock(TableMutex());
        ThreadState& ts = CurrentThreadLocked(lock);
        if (ts.active != leaving) return;
        Wnd* w = FindLocked(leaving);
        Wnd* owner = w ? FindLocked(w->owner) : nullptr;
        if (owner && CanActivateLocked(owner) && (owner->style & WS_VISIBLE)) {
            next = owner->handle;
        } else {
            for (HWND h : ThreadWindowsLocked(ts.id)) {
                Wnd* c = FindLocked(h);
                if (h != leaving && CanActivateLocked(c) && (c->style & WS_VISIBLE) && !(c->style & WS_MINIMIZE) &&
                    !(c->exStyle & WS_EX_NOACTIVATE)) {
                    next = h;
                    break;
                }
            }
        }
    }
    ActivateWindow(next, WA_ACTIVE);
}

// Drops the references to a window without sending messages. It uses the state of the window's own
// thread, not the caller's, and must run while the window is still in the table, as an unknown
// handle returns early.
void ClearThreadWindowState(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) return;
    if (ThreadState* ts = FindThreadLocked(w->thread)) {
        if (ts->focus == hwnd) ts->focus = nullptr;
        if (ts->active == hwnd) ts->active = nullptr;
        if (ts->capture == hwnd) ts->capture = nullptr;
    }
    if (g_foreground == hwnd) g_foreground = nullptr;
    if (g_updateLock == hwnd) g_updateLock = nullptr;
}

HWND ForegroundLocked() { return FindLocked(g_foreground) ? g_foreground : nullptr; }

}  // namespace wnd

using namespace wnd;

// Works in three steps: check the window, activate its top-level window if needed, then move the
// focus and send the messages. Null removes the focus without touching activation. A null result
// can mean a refusal or that nothing had the focus.
HWND SetFocus(HWND hwnd) {
    HWND top = nullptr;
    bool activate = false;
    {
        Lock lock(TableMutex());
        ThreadState& ts = CurrentThreadLocked(lock);
        if (hwnd) {
            Wnd* w = FindLocked(hwnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            if (w->thread != ts.id || !IsEnabledLocked(w)) return nullptr;
            top = RootLocked(hwnd);
            activate = ts.active != top;
        }
    }
    if (activate) {
        // Passing false keeps the top-level window from taking the focus for a moment before hwnd
        // gets it.
        ActivateWindow(top, WA_ACTIVE, false);
        Lock lock(TableMutex());
        // Activation can be refused or redirected by a handler; the focus is then not moved here.
        if (CurrentThreadLocked(lock).active != top) return nullptr;
    }
    HWND old;
    {
        Lock lock(TableMutex());
        ThreadState& ts = CurrentThreadLocked(lock);
        old = ts.focus;
        // Checked again because the activation messages ran without the lock and may have
        // destroyed the window.
        if (hwnd && !FindLocked(hwnd)) return nullptr;
        if (old == hwnd) return old;
        // Stored before any message goes out, so a WM_KILLFOCUS handler that calls GetFocus
        // already sees the new window.
        ts.focus = hwnd;
        if (!FindLocked(old)) old = nullptr;
    }
    if (old) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // A WM_KILLFOCUS handler may have moved the focus again. That nested call has sent its own
    // messages, so a late WM_SETFOCUS here would be wrong.
    if (hwnd && GetFocus() == hwnd) {
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        DialogFocusChanged(hwnd);
    }
    return old;
}

HWND GetFocus() {
    Lock lock(TableMutex());
    HWND f = CurrentThreadLocked(lock).focus;
    return FindLocked(f) ? f : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    {
        Lock lock(TableMutex());
        if (hwnd) {
            Wnd* w = FindLocked(hwnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // Null skips these checks and goes on to ActivateWindow, which deactivates the
            // thread's active window.
            if (!CanActivateLocked(w) || w->thread != SelfLocked(lock)) return nullptr;
        }
    }
    return ActivateWindow(hwnd, WA_ACTIVE);
}

HWND GetActiveWindow() {
    Lock lock(TableMutex());
    HWND a = CurrentThreadLocked(lock).active;
    return FindLocked(a) ? a : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    HWND top;
    DWORD thread;
    {
        Lock lock(TableMutex());
        // A child window stands for its top-level window, which is the one that gets activated.
        top = RootLocked(hwnd);
        Wnd* w = FindLocked(top);
        if (!CanActivateLocked(w)) return FALSE;
        thread = w->thread;
        g_foreground = top;
    }
    if (thread == GetCurrentThreadId()) {
        ActivateWindow(top, WA_ACTIVE);
    } else {
        // ActivateWindow works on the state of the thread it runs on, so a window of another
        // thread must be activated over there.
        RunOnThread(thread, [top] { ActivateWindow(top, WA_ACTIVE); });
    }
    return TRUE;
}

HWND GetForegroundWindow() {
    Lock lock(TableMutex());
    return FindLocked(g_foreground) ? g_foreground : nullptr;
}

// Input queues are never shared here: attaching only checks that both threads exist and differ.
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL) {
    Lock lock(TableMutex());
    return attach != attachTo && FindThreadLocked(attach) && FindThreadLocked(attachTo);
}

HWND SetCapture(HWND hwnd) {
    HWND old;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        ThreadState& ts = CurrentThreadLocked(lock);
        // A thread can capture the mouse only for its own windows; null or an unknown handle also
        // ends here. Use ReleaseCapture to give the capture up.
        if (!w || w->thread != ts.id) return nullptr;
        old = ts.capture;
        if (old == hwnd) return old;
        ts.capture = hwnd;
        if (!FindLocked(old)) old = nullptr;
    }
    // The message names the window that gains the capture; ReleaseCapture sends 0 there instead.
    if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        Lock lock(TableMutex());
        ThreadState& ts = CurrentThreadLocked(lock);
        old = ts.capture;
        ts.capture = nullptr;
        if (!FindLocked(old)) old = nullptr;
    }
    if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    Lock lock(TableMutex());
    HWND c = CurrentThreadLocked(lock).capture;
    return FindLocked(c) ? c : nullptr;
}

// Returns whether the window was disabled before the call, not whether the call succeeded. Asking
// for the state it already has sends nothing.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (w->style & WS_DISABLED) != 0;
    }
    if (enable && wasDisabled) {
        {
            Lock lock(TableMutex());
            if (Wnd* w = FindLocked(hwnd)) w->style &= ~WS_DISABLED;
        }
        SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so it can end a capture or other mode before
        // input is cut off.
        SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
        HWND lostFocus = nullptr;
        {
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            // The WM_CANCELMODE handler may have destroyed the window. FALSE is still the right
            // answer, as it was enabled before.
            if (!w) return FALSE;
            w->style |= WS_DISABLED;
            // A disabled window cannot keep the keyboard focus.
            ThreadState* ts = FindThreadLocked(w->thread);
            // The focus may sit in a child of the disabled window, so descendants count too.
            // WM_KILLFOCUS goes out after the lock is released.
            if (ts && ts->focus && IsDescendantLocked(hwnd, ts->focus)) {
                lostFocus = ts->focus;
                ts->focus = nullptr;
            }
        }
        if (lostFocus) SendMessageA(lostFocus, WM_KILLFOCUS, 0, 0);
        SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL LockWindowUpdate(HWND hwnd) {
    Lock lock(TableMutex());
    if (!hwnd) {
        g_updateLock = nullptr;
        return TRUE;
    }
    // One window can be locked at a time, so even locking the same window twice fails. A lock held
    // by a window that no longer exists does not count.
    if (!FindLocked(hwnd) || FindLocked(g_updateLock)) return FALSE;
    g_updateLock = hwnd;
    return TRUE;
}
