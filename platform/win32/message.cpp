// Window messages: sending within and across threads, posting, translating and dispatching,
// timers on the real or the test clock, and input as a person gives it. The queue itself is the
// kernel half's (msgqueue.cpp); this file adds sent messages, input, WM_PAINT and WM_TIMER to it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <unordered_map>

#include "platform/win32/wndtable.h"

namespace wnd {
namespace {

// The window value -1 in a message filter, which selects messages that belong to no window.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

std::unordered_map<DWORD, std::unique_ptr<ThreadState>>& States() {
    static auto* states = new std::unordered_map<DWORD, std::unique_ptr<ThreadState>>;
    return *states;
}

// Ends the thread's part of the window system when the thread exits: messages still sent to it
// are answered with 0 and its windows leave the table without messages.
struct ThreadExit {
    DWORD id = 0;
    ~ThreadExit() {
        // Still 0 for a thread that never got a ThreadState, which then has nothing to give up.
        if (!id) return;
        Lock lock(TableMutex());
        auto it = States().find(id);
        if (it == States().end()) return;
        // Senders hold their own reference to the message, so they can still read it after the
        // state is erased below.
        for (auto& m : it->second->sent) m->done = true;
        States().erase(it);
        RemoveThreadWindowsLocked(id);
        w32::WakeAll();
    }
};
// CurrentThreadLocked stores the id here, which also makes sure that the destructor runs at the
// thread's exit.
thread_local ThreadExit t_exit;
thread_local bool t_inSentMessage = false;

// ---- Timer clock -------------------------------------------------------------------------------

std::atomic<bool> g_testClock{false};
std::atomic<DWORD> g_testNow{0};
bool g_timerServiceStarted = false;

// The real clock goes on from where the test clock was switched off, so that the timer clock
// never goes back: due times and the times that the queues were looked at keep their order.
std::atomic<DWORD> g_realOffset{0};

DWORD RealNow() { return static_cast<DWORD>(GetTickCount64()) + g_realOffset.load(); }

// The signed difference copes with the 32-bit clock wrapping: due 0xFFFFFFF0 and now 0x10 differ
// by 32, so the timer is due, though a plain comparison would say no. It holds for times less than
// 2^31 ms apart, which SetTimer's upper limit respects.
bool IsDue(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

// What the timer service waits on: a timer given a new due time, or the clock switched.
std::condition_variable& ServiceWake() {
    static auto* wake = new std::condition_variable;  // the service outlives every static
    return *wake;
}

// Wakes the waiting threads when a timer on the real clock comes due, once for each due time: a
// thread that leaves a due timer's message waiting is not woken again until the timer is given
// a new due time (its message taken, or the timer set again).
void TimerService() {
    Lock lock(TableMutex());
    for (;;) {
        bool any = false;
        DWORD next = 0;
        // On the test clock the service has nothing to time and sleeps; AdvanceTestClock wakes the
        // threads itself.
        if (!g_testClock) {
            for (auto& [id, state] : States())
                for (const Timer& t : state->timers) {
                    if (t.announced) continue;
                    if (!any || static_cast<int32_t>(t.due - next) < 0) next = t.due;
                    any = true;
                }
        }
        if (!any) {
            // The lock is free during the wait, so timers may be added, moved or killed meanwhile.
            // That is why each wake, spurious ones included, starts the scan afresh.
            ServiceWake().wait(lock);
            continue;
        }
        DWORD now = RealNow();
        if (!IsDue(next, now)) {
            // next lies after now here, so the difference is positive: next 1500 and now 1200 wait
            // 300 ms.
            ServiceWake().wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(next - now));
            continue;
        }
        // Marking the due timers makes the next scan pass over them; otherwise the loop would find
        // the same timer due at once and spin.
        for (auto& [id, state] : States())
            for (Timer& t : state->timers)
                if (!t.announced && IsDue(t.due, now)) t.announced = true;
        w32::WakeAll();
    }
}

// The caller holds the table lock, so two threads setting their first timers cannot start two
// services.
void StartTimerServiceLocked() {
    if (g_timerServiceStarted) return;
    g_timerServiceStarted = true;
    std::thread(TimerService).detach();
}

// The thread whose timers the window's (or, for none, the calling thread's) are.
ThreadState* TimerOwnerLocked(Lock& lock, HWND hwnd) {
    // The result may be another thread's state, or null with the last error set when the window or
    // its thread's state is gone.
    if (!hwnd) return &CurrentThreadLocked(lock);
    Wnd* w = FindLocked(hwnd);
    ThreadState* ts = w ? FindThreadLocked(w->thread) : nullptr;
    if (!ts) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return ts;
}

// Two zero filters accept every message; otherwise both ends of the range are included. A null
// window accepts any window and thread messages too.
bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window == kThreadMessagesOnly ? msg.hwnd != nullptr : (window && msg.hwnd != window)) return false;
    return (filterMin == 0 && filterMax == 0) || (msg.message >= filterMin && msg.message <= filterMax);
}

// Searches a window before its children, in order. A hidden window rules out its whole subtree,
// while redrawOff rules out just the window itself and its children are still searched.
HWND FindPaintLocked(HWND hwnd) {
    Wnd* w = FindLocked(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return nullptr;
    if (w->needsPaint && !w->redrawOff) return hwnd;
    for (HWND c : w->children)
        if (HWND found = FindPaintLocked(c)) return found;
    return nullptr;
}

// Key state as the thread sees it once it has read a key or button message.
void TrackKeyLocked(ThreadState& ts, const MSG& msg) {
    auto set = [&](int vk, bool down) {
        if (down) {
            // Flips only when the key was up, so auto-repeat does not toggle it. Caps Lock
            // pressed, repeated and released goes 0x00, 0x81, 0x81, 0x01.
            if (!(ts.keys[vk] & 0x80)) ts.keys[vk] ^= 0x01;  // the toggle bit
            ts.keys[vk] |= 0x80;
        } else {
            ts.keys[vk] &= ~0x80;
        }
    };
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: set(static_cast<int>(msg.wParam & 0xFF), true); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: set(static_cast<int>(msg.wParam & 0xFF), false); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN: set(VK_LBUTTON, true); break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP: set(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN: set(VK_RBUTTON, true); break;
        case WM_RBUTTONUP:
        case WM_NCRBUTTONUP: set(VK_RBUTTON, false); break;
        default: break;
    }
}

// ---- Input state -----------------------------------------------------------------------------------

BYTE g_asyncKeys[256];  // guarded by the table lock
POINT g_cursor{0, 0};
HCURSOR g_currentCursor = nullptr;

}  // namespace

// The first call on a thread creates its state and arms the cleanup in ThreadExit. The reference
// stays good as the map grows, because the map holds pointers.
ThreadState& CurrentThreadLocked(Lock& lock) {
    w32::ThreadRecord& record = w32::CurrentQueueThread(lock);
    auto& slot = States()[record.id];
    if (!slot) {
        slot = std::make_unique<ThreadState>();
        slot->id = record.id;
        t_exit.id = record.id;
    }
    return *slot;
}

// Null for a thread that has no window state yet or has already ended, so callers must test the
// result.
ThreadState* FindThreadLocked(DWORD id) {
    auto it = States().find(id);
    return it == States().end() ? nullptr : it->second.get();
}

// Reads the procedure under the lock but calls it without, since window procedures call functions
// that take the lock again. A window that is gone gives 0.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Queues the call and returns without waiting; it runs when the thread next handles its sent
// messages. If the thread has no state the call is dropped, and one still queued when the thread
// exits is not run.
void RunOnThread(DWORD thread, std::function<void()> call) {
    Lock lock(TableMutex());
    ThreadState* ts = FindThreadLocked(thread);
    if (!ts) return;
    auto m = std::make_shared<SentMessage>();
    m->call = std::move(call);
    ts->sent.push_back(std::move(m));
    w32::WakeAll();
}

// Copies what it needs under the lock and sends after releasing it, as the parent's procedure may
// take the lock. The id shares wParam with the code, so only its low 16 bits arrive: 0x12345 is
// seen as 0x2345.
void NotifyParent(HWND control, WORD code) {
    HWND parent;
    UINT_PTR id;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(control);
        if (!w || IsTopLevelLocked(w)) return;
        parent = w->parent;
        id = w->id;
    }
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), reinterpret_cast<LPARAM>(control));
}

// The caller's header is filled in place and passed by address, which works because SendMessageA
// returns only after the parent has answered.
LRESULT SendNotify(HWND control, NMHDR* header, UINT code) {
    HWND parent;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(control);
        if (!w || IsTopLevelLocked(w)) return 0;
        parent = w->parent;
        header->hwndFrom = control;
        header->idFrom = w->id;
        header->code = code;
    }
    return SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

DWORD TimerNow() { return g_testClock ? g_testNow.load() : RealNow(); }

// Due times of live timers have to change through here: without the cleared flag the service would
// pass over the timer, and without the wake it could sleep beyond an earlier due time.
void SetTimerDueLocked(Timer& timer, DWORD due) {
    timer.due = due;
    timer.announced = false;
    ServiceWake().notify_one();
}

}  // namespace wnd

// ---- The kernel half's queue calls these with the kernel lock held ----------------------------------

namespace w32 {

bool HasSentMessages(const ThreadRecord& thread) {
    wnd::ThreadState* ts = wnd::FindThreadLocked(thread.id);
    return ts && !ts->sent.empty();
}

// Enters and leaves with the lock held but gives it up around each call. The thread's state is
// looked up again in each round because a call may change it.
void HandleSentMessages(KernelLock& lock, ThreadRecord& thread) {
    for (;;) {
        wnd::ThreadState* ts = wnd::FindThreadLocked(thread.id);
        if (!ts || ts->sent.empty()) return;
        auto m = ts->sent.front();
        // Taken off the queue before unlocking, so a nested wait inside the call does not run the
        // same message again.
        ts->sent.pop_front();
        lock.unlock();
        LRESULT result = 0;
        if (m->call) {
            m->call();
        } else {
            // Saved and put back because a procedure may handle further sent messages while it
            // runs; setting false afterwards would make InSendMessage wrong for the rest of the
            // outer one.
            bool outer = wnd::t_inSentMessage;
            wnd::t_inSentMessage = true;
            result = wnd::CallProc(m->hwnd, m->message, m->wParam, m->lParam);
            wnd::t_inSentMessage = outer;
        }
        lock.lock();
        // The result and the done flag are set under the lock, so a sender that sees done also
        // sees the result.
        m->result = result;
        m->done = true;
        WakeAll();
    }
}

bool TakeInputMessage(ThreadRecord& thread, MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    wnd::ThreadState* ts = wnd::FindThreadLocked(thread.id);
    if (!ts) return false;
    for (auto it = ts->input.begin(); it != ts->input.end(); ++it) {
        // Messages that do not match stay queued in their order for a later call.
        if (!wnd::Matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        // The key state, position and time move on only when a message is really taken, so
        // GetKeyState fits the message last read, and peeking changes nothing.
        if (remove) {
            ts->input.erase(it);
            wnd::TrackKeyLocked(*ts, *msg);
            ts->lastPos = msg->pt;
            ts->lastTime = msg->time;
        }
        return true;
    }
    return false;
}

// Makes WM_PAINT and WM_TIMER on demand from the state of windows and timers, with paint first.
// Nothing here clears needsPaint, so WM_PAINT comes back until the window no longer needs it.
bool TakeGeneratedMessage(ThreadRecord& thread, MSG* msg, HWND window, UINT filterMin, UINT filterMax,
                          bool remove) {
    wnd::ThreadState* ts = wnd::FindThreadLocked(thread.id);
    if (!ts || window == wnd::kThreadMessagesOnly) return false;
    bool paintWanted = (filterMin == 0 && filterMax == 0) || (WM_PAINT >= filterMin && WM_PAINT <= filterMax);
    if (paintWanted) {
        HWND found = nullptr;
        // With a window given, only that window is looked at and not its children; otherwise the
        // thread's windows are searched in turn.
        if (window) {
            wnd::Wnd* w = wnd::FindLocked(window);
            if (w && w->thread == thread.id && w->needsPaint && !w->redrawOff && wnd::IsVisibleLocked(w)) found = window;
        } else {
            for (HWND top : wnd::ThreadWindowsLocked(thread.id))
                if ((found = wnd::FindPaintLocked(top))) break;
        }
        if (found) {
            *msg = MSG{found, WM_PAINT, 0, 0, GetTickCount(), ts->lastPos};
            return true;
        }
    }
    DWORD now = wnd::TimerNow();
    for (wnd::Timer& t : ts->timers) {
        MSG timer{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), ts->lastPos};
        if (!wnd::IsDue(t.due, now) || !wnd::Matches(timer, window, filterMin, filterMax)) continue;
        *msg = timer;
        // A 100 ms timer due at 1000 and read at 1350 gives one WM_TIMER and is next due at 1450,
        // not at 1100. A peek leaves the due time alone, so the message is found again.
        if (remove) wnd::SetTimerDueLocked(t, now + t.elapse);  // due periods that passed meanwhile fold into this one
        return true;
    }
    return false;
}

DWORD WindowQueueNews(const ThreadRecord& thread) {
    wnd::ThreadState* ts = wnd::FindThreadLocked(thread.id);
    if (!ts) return 0;
    DWORD news = ts->sent.empty() ? 0 : QS_SENDMESSAGE;
    DWORD now = wnd::TimerNow();
    // A due timer is news only if it came due after the queue was last looked at: with lookedAt
    // 500 and now 530, a timer due at 520 counts and one due at 480 does not.
    for (const wnd::Timer& t : ts->timers)
        if (wnd::IsDue(t.due, now) && static_cast<int32_t>(t.due - thread.queue.lookedAt) > 0) news |= QS_TIMER;
    return news;
}

DWORD WindowClockNow() { return wnd::TimerNow(); }

// Reports all that is pending, whether or not the thread has looked at it before; WindowQueueNews
// leaves out the due timers already seen.
DWORD WindowQueueStatus(const ThreadRecord& thread) {
    wnd::ThreadState* ts = wnd::FindThreadLocked(thread.id);
    if (!ts) return 0;
    DWORD status = 0;
    if (!ts->sent.empty()) status |= QS_SENDMESSAGE;
    for (const MSG& m : ts->input)
        status |= (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ? QS_KEY
                  : m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE ? QS_MOUSEMOVE
                                                                              : QS_MOUSEBUTTON;
    DWORD now = wnd::TimerNow();
    for (const wnd::Timer& t : ts->timers)
        if (wnd::IsDue(t.due, now)) status |= QS_TIMER;
    for (HWND top : wnd::ThreadWindowsLocked(thread.id))
        if (wnd::FindPaintLocked(top)) status |= QS_PAINT;
    return status;
}

}  // namespace w32

using namespace wnd;

// ---- Sending and posting ----------------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Stays null when the window belongs to the calling thread, whose procedure is then called
    // directly without any queue.
    std::shared_ptr<SentMessage> m;
    DWORD target;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        target = w->thread;
        if (target != SelfLocked(lock)) {
            ThreadState* ts = FindThreadLocked(target);
            // The window's thread has no state to receive the message, so waiting for an answer
            // would never end.
            if (!ts) return 0;
            m = std::make_shared<SentMessage>();
            m->hwnd = hwnd;
            m->message = message;
            m->wParam = wParam;
            m->lParam = lParam;
            ts->sent.push_back(m);
            w32::WakeAll();
        }
    }
    if (!m) return CallProc(hwnd, message, wParam, lParam);
    // Wait for the owning thread, handling what other threads send to this one meanwhile, so
    // that two threads sending to each other do not deadlock.
    Lock lock(TableMutex());
    w32::ThreadRecord& self = w32::CurrentThread(lock);
    // Makes sure that this thread has a ThreadState, so that others can send to it while it waits.
    CurrentThreadLocked(lock);
    for (;;) {
        bool incoming = false;
        // Three things end this wait without limit: the answer, the end of the target thread,
        // whose ThreadExit removes its state and wakes everyone, or a message sent to this thread.
        w32::WaitUntil(lock, self, INFINITE, [&] {
            incoming = w32::HasSentMessages(self);
            return m->done || !FindThreadLocked(target) || incoming;
        });
        // Tested before the incoming messages are handled, so an answer that is already there
        // returns at once and leaves them queued.
        if (m->done || !FindThreadLocked(target)) break;
        w32::HandleSentMessages(lock, self);
    }
    return m->done ? m->result : 0;
}

BOOL InSendMessage() { return t_inSentMessage ? TRUE : FALSE; }

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto thread = w32::FindThread(w->thread);
    if (!thread || thread->ended) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    // A full queue refuses the message instead of growing without bound when the thread has
    // stopped reading.
    if (thread->queue.posted.size() >= kMaxPostedMessages) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    thread->queue.posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), g_cursor});
    // Marks the message as new for waits on the queue, so it must be set before the wake.
    thread->queue.changed |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    w32::WakeAll();
    return TRUE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    // TakeGeneratedMessage puts the timer's procedure in lParam. It is called in place of the
    // window procedure, so timers without a window work as well.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(msg->hwnd);
        // A window procedure runs only on the thread that owns the window, so a message for
        // another thread's window is not dispatched.
        if (!w || w->thread != SelfLocked(lock)) return 0;
    }
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Waits for no objects at all, which WaitForObjects allows for message waits alone; only input can
// end it.
BOOL WaitMessage() { return MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT) != WAIT_FAILED; }

DWORD GetMessagePos() {
    Lock lock(TableMutex());
    POINT p = CurrentThreadLocked(lock).lastPos;
    // Each coordinate keeps 16 bits, so readers must sign-extend them: an x of -5 is stored as
    // 0xFFFB.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LONG GetMessageTime() {
    Lock lock(TableMutex());
    return static_cast<LONG>(CurrentThreadLocked(lock).lastTime);
}

// ---- Translation -----------------------------------------------------------------------------------

namespace {

// The character a key gives on a US keyboard, or 0.
uint32_t CharForKey(UINT vk, bool shift, bool caps, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives a control character: Ctrl+A is 1 and Ctrl+Z is 26.
        if (ctrl) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other, so both together give a small letter.
        return (shift != caps) ? vk : vk - 'A' + 'a';
    }
    if (ctrl) return 0;
    // The string is indexed by the digit: Shift+2 picks index 2, which is '@'.
    if (vk >= '0' && vk <= '9') return shift ? static_cast<uint32_t>(")!@#$%^&*("[vk - '0']) : vk;
    if (vk >= 0x60 && vk <= 0x69) return '0' + (vk - 0x60);
    struct Oem {
        UINT vk;
        char plain;
        char shifted;
    };
    static const Oem oem[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                              {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                              {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}, {0x6A, '*', '*'},
                              {0x6B, '+', '+'}, {0x6D, '-', '-'}, {0x6E, '.', '.'}, {0x6F, '/', '/'}};
    for (const Oem& o : oem)
        if (o.vk == vk) return static_cast<unsigned char>(shift ? o.shifted : o.plain);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return '\b';
        case VK_TAB: return '\t';
        case VK_ESCAPE: return 0x1B;
        default: return 0;
    }
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    UINT vk = static_cast<UINT>(msg->wParam & 0xFF);
    uint32_t ch;
    if (vk == VK_PACKET) {
        // InjectChar put the code point in the upper 32 bits of lParam, so no keyboard state
        // matters here.
        ch = static_cast<uint32_t>(static_cast<uint64_t>(msg->lParam) >> 32);
    } else {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        bool caps = GetKeyState(VK_CAPITAL) & 1;
        // Ctrl is left out for system keys, so a letter typed with Alt stays a letter and does not
        // become a control character.
        bool ctrl = GetKeyState(VK_CONTROL) < 0 && msg->message == WM_KEYDOWN;
        ch = CharForKey(vk, shift, caps, ctrl);
    }
    if (!ch) return FALSE;
    UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Posted, so the character arrives as a message of its own after this one. The mask removes a
    // code point carried by VK_PACKET and leaves the ordinary key data.
    PostMessageA(msg->hwnd, charMessage, ch, msg->lParam & 0xFFFFFFFF);
    return TRUE;
}

// Runs CharForKey backwards by trying each key without and then with Shift, and sets bit 8 when
// Shift is needed: 'a' gives 0x41, 'A' 0x141 and '!' 0x131. A character that no key gives returns
// -1.
SHORT VkKeyScanA(char ch) {
    // The layout types a character on the main keys before the numeric keypad ("-" is VK_OEM_MINUS).
    for (bool keypad : {false, true})
        for (UINT vk = 0; vk < 256; ++vk)
            for (int shift = 0; shift < 2; ++shift)
                if (vk != VK_PACKET && (vk >= 0x60 && vk <= 0x6F) == keypad &&
                    CharForKey(vk, shift, false, false) == static_cast<unsigned char>(ch))
                    return static_cast<SHORT>(vk | (shift ? 0x100 : 0));
    return -1;
}

// ---- Timers -----------------------------------------------------------------------------------------

// A window's timers are its thread's, whichever thread of the process sets or kills them.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    Lock lock(TableMutex());
    ThreadState* ts = TimerOwnerLocked(lock, hwnd);
    if (!ts) return 0;
    // The upper limit keeps the due time within the range in which IsDue can tell past from
    // future.
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    // The same window and id set an existing timer again. Without a window an id of 0 matches
    // nothing, so such a call adds a new timer.
    auto it = std::find_if(ts->timers.begin(), ts->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && (hwnd || id); });
    if (it == ts->timers.end()) {
        // A new timer without a window gets the thread's next id in place of the caller's, so the
        // caller has to keep the returned value for KillTimer.
        if (!hwnd) id = ++ts->nextTimerId;
        // The due time of 0 is a placeholder that is replaced below before the lock is released,
        // so the service does not see it.
        it = ts->timers.insert(ts->timers.end(), Timer{hwnd, id, elapse, proc, 0});
        StartTimerServiceLocked();
    }
    it->elapse = elapse;
    it->proc = proc;
    SetTimerDueLocked(*it, TimerNow() + elapse);
    // 0 means failure, so a window timer with id 0 reports 1; the timer itself keeps id 0, and
    // KillTimer must be given 0.
    return hwnd ? (id ? id : 1) : id;
}

// WM_TIMER is made when the queue is read, so a killed timer leaves no message waiting in it.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    Lock lock(TableMutex());
    ThreadState* ts = TimerOwnerLocked(lock, hwnd);
    if (!ts) return FALSE;
    auto it = std::find_if(ts->timers.begin(), ts->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == ts->timers.end()) return FALSE;
    // The service may be waiting for this timer: it finds it gone when it wakes.
    ts->timers.erase(it);
    return TRUE;
}

// ---- Input ------------------------------------------------------------------------------------------

SHORT GetKeyState(int virtualKey) {
    Lock lock(TableMutex());
    BYTE k = CurrentThreadLocked(lock).keys[virtualKey & 0xFF];
    // The high bit makes the SHORT negative, so a held key tests as < 0, and bit 0 tells the
    // toggle state.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

BOOL GetKeyboardState(PBYTE keys) {
    if (!keys) return w32::Fail(ERROR_INVALID_PARAMETER);
    Lock lock(TableMutex());
    const BYTE* table = CurrentThreadLocked(lock).keys;
    std::copy(table, table + 256, keys);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* keys) {
    if (!keys) return w32::Fail(ERROR_INVALID_PARAMETER);
    Lock lock(TableMutex());
    std::copy(keys, keys + 256, CurrentThreadLocked(lock).keys);
    return TRUE;
}

// Reads the process-wide state as injected, which can be ahead of GetKeyState until the thread has
// read its messages.
SHORT GetAsyncKeyState(int virtualKey) {
    Lock lock(TableMutex());
    return (g_asyncKeys[virtualKey & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    Lock lock(TableMutex());
    *point = g_cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    headless::InjectMouse(WM_MOUSEMOVE, POINT{x, y});  // moves the cursor even where no window is
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    Lock lock(TableMutex());
    return std::exchange(g_currentCursor, cursor);
}

HCURSOR GetCursor() {
    Lock lock(TableMutex());
    return g_currentCursor;
}

UINT GetDoubleClickTime() { return 500; }

namespace headless {

void UseTestClock(bool on) {
    Lock lock(TableMutex());
    // The test clock starts from the real one's value, so timers set before the switch keep their
    // meaning.
    if (on && !g_testClock) g_testNow = RealNow();
    // Pending timers keep their remaining time.
    if (!on && g_testClock) g_realOffset += g_testNow - RealNow();
    // Set after the lines above, which compare the old setting with the new. If the test clock
    // stands at 61000 when the real one reads 1500, the offset grows by 59500 and the real clock
    // goes on from 61000.
    g_testClock = on;
    ServiceWake().notify_one();
    w32::WakeAll();
}

// Due timers are found when the woken threads test their waits again. While the test clock is off
// the advance has no lasting effect, as switching it on sets the time anew.
void AdvanceTestClock(DWORD milliseconds) {
    Lock lock(TableMutex());
    g_testNow += milliseconds;
    w32::WakeAll();
}

DWORD TimerClockNow() { return TimerNow(); }

bool UsingTestClock() { return g_testClock; }

// Puts the key in the input queue of the foreground window's thread. Without such a thread it
// returns FALSE, but the key still counts as held or released for GetAsyncKeyState.
BOOL InjectKey(UINT virtualKey, bool down) {
    Lock lock(TableMutex());
    BYTE& k = g_asyncKeys[virtualKey & 0xFF];
    k = down ? (k | 0x80) : (k & ~0x80);
    Wnd* fg = FindLocked(ForegroundLocked());
    ThreadState* ts = fg ? FindThreadLocked(fg->thread) : nullptr;
    if (!ts) return FALSE;
    // Read after the update above, so pressing Alt already counts as Alt held in its own message.
    bool alt = (g_asyncKeys[VK_MENU] & 0x80) != 0;
    bool ctrl = (g_asyncKeys[VK_CONTROL] & 0x80) != 0;
    bool focused = FindLocked(ts->focus) != nullptr;
    // Keys go as system keys with Alt held, for Alt and F10 themselves, and when nothing has the
    // focus (the active window gets them then).
    bool sys = (alt && !ctrl) || virtualKey == VK_MENU || virtualKey == VK_F10 || !focused;
    UINT message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Bit 0 is the repeat count, bit 29 tells that Alt is held, and a release sets bits 30 and 31:
    // releasing a key while Alt is held gives 0xE0000001.
    LPARAM lParam = 1 | (alt ? (1 << 29) : 0) | (down ? 0 : (static_cast<LPARAM>(3) << 30));
    ts->input.push_back(MSG{focused ? ts->focus : fg->handle, message, virtualKey, lParam, GetTickCount(), g_cursor});
    w32::NoteQueueChange(ts->id, QS_KEY);
    w32::WakeAll();
    return TRUE;
}

// Types a character without a real key: U+00E9 travels as VK_PACKET with lParam 0xE900000001, and
// TranslateMessage shifts it back out. The key state arrays for other keys are not touched.
BOOL InjectChar(uint32_t codePoint) {
    Lock lock(TableMutex());
    Wnd* fg = FindLocked(ForegroundLocked());
    ThreadState* ts = fg ? FindThreadLocked(fg->thread) : nullptr;
    if (!ts) return FALSE;
    HWND target = FindLocked(ts->focus) ? ts->focus : fg->handle;
    // The character rides in the upper half of lParam, where the real key's data has no bits.
    LPARAM packet = static_cast<LPARAM>(static_cast<uint64_t>(codePoint) << 32) | 1;
    ts->input.push_back(MSG{target, WM_KEYDOWN, VK_PACKET, packet, GetTickCount(), g_cursor});
    ts->input.push_back(MSG{target, WM_KEYUP, VK_PACKET, packet | (static_cast<LPARAM>(3) << 30), GetTickCount(), g_cursor});
    w32::NoteQueueChange(ts->id, QS_KEY);
    w32::WakeAll();
    return TRUE;
}

// Works in stages because the messages sent to the target run window procedures, which need the
// lock free. Any of them may destroy the window, so it is looked up again before the input is
// queued. The cursor and the button state change even when the result is FALSE.
BOOL InjectMouse(UINT message, POINT screen) {
    HWND target;
    bool fromCapture;
    {
        Lock lock(TableMutex());
        g_cursor = screen;
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: g_asyncKeys[VK_LBUTTON] |= 0x80; break;
            case WM_LBUTTONUP: g_asyncKeys[VK_LBUTTON] &= ~0x80; break;
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK: g_asyncKeys[VK_RBUTTON] |= 0x80; break;
            case WM_RBUTTONUP: g_asyncKeys[VK_RBUTTON] &= ~0x80; break;
            default: break;
        }
        // Only a capture held by the foreground window's thread counts, and a handle whose window
        // is gone is ignored.
        HWND capture = nullptr;
        if (Wnd* fg = FindLocked(ForegroundLocked()))
            if (ThreadState* ts = FindThreadLocked(fg->thread)) capture = FindLocked(ts->capture) ? ts->capture : nullptr;
        target = capture;
        fromCapture = capture != nullptr;
    }
    if (!target) target = WindowFromPoint(screen);
    {
        // A window whose parent is disabled is disabled too: nobody gets the mouse there.
        Lock lock(TableMutex());
        Wnd* w = FindLocked(target);
        if (!w || !IsEnabledLocked(w)) return FALSE;
    }
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
    // A window with the capture gets every position as client area, even outside its borders, so
    // it is not asked for a hit test.
    LRESULT hit = fromCapture ? HTCLIENT : SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (down) {
        // A click in an inactive window activates it first, unless the window declines.
        HWND top = GetAncestor(target, GA_ROOT);
        if (top && top != GetActiveWindow()) {
            LRESULT answer =
                SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(static_cast<WORD>(hit), message));
            if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) SetActiveWindow(top);
            // The window has swallowed the click: it is handled, but no button message is queued.
            if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return TRUE;
        }
    }
    // A window that holds the capture sets the cursor itself: it is not asked.
    if ((message == WM_MOUSEMOVE || down) && !fromCapture)
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(hit), message));
    // A class without CS_DBLCLKS gets the second click as a plain button press.
    UINT classStyle = static_cast<UINT>(GetClassLongPtrA(target, GCL_STYLE));
    if ((message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK) && !(classStyle & CS_DBLCLKS))
        message = message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    MSG msg{target, message, 0, 0, GetTickCount(), screen};
    Lock lock(TableMutex());
    Wnd* w = FindLocked(target);
    if (!w) return FALSE;
    ThreadState* ts = FindThreadLocked(w->thread);
    if (!ts) return FALSE;
    // The button state was updated at the top, so a press includes its own button and a release
    // does not.
    WPARAM keys = ((g_asyncKeys[VK_LBUTTON] & 0x80) ? MK_LBUTTON : 0) | ((g_asyncKeys[VK_RBUTTON] & 0x80) ? MK_RBUTTON : 0) |
                  ((g_asyncKeys[VK_SHIFT] & 0x80) ? MK_SHIFT : 0) | ((g_asyncKeys[VK_CONTROL] & 0x80) ? MK_CONTROL : 0);
    if (hit == HTCLIENT) {
        // Client messages count from the client area's corner: with the origin at (100, 50), a
        // click at (130, 70) arrives as (30, 20). Non-client messages keep screen coordinates.
        POINT o = ClientOriginLocked(w);
        msg.wParam = keys;
        msg.lParam = MAKELPARAM(static_cast<WORD>(screen.x - o.x), static_cast<WORD>(screen.y - o.y));
    } else {
        // Both message ranges run in the same order, so one offset serves all: WM_LBUTTONDOWN
        // (0x201) becomes WM_NCLBUTTONDOWN (0xA1).
        msg.message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;  // the non-client twin of the message
        msg.wParam = static_cast<WPARAM>(hit);
        msg.lParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    }
    ts->input.push_back(msg);
    w32::NoteQueueChange(ts->id, message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
    w32::WakeAll();
    return TRUE;
}

}  // namespace headless
