/*
 * Keeps each thread's message queue and hands out its messages. A post appends to the target's
 * queue, sets its change bits and wakes the waiters; get and peek share one wait loop and differ
 * in time-out and removal. The change bits record what arrived since the thread last looked, and
 * every look resets them. Posting, getting and peeking hold the kernel lock, while the status
 * helpers take no lock themselves.
 */
#include "platform/win32/w32kernel.h"

#include "platform/win32/w32util.h"

#include <mutex>
#include <string>
#include <vector>

namespace w32 {

namespace {

const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    // The handle -1 accepts only messages without a window, and null accepts messages for any
    // window.
    if (window == kThreadMessagesOnly ? msg.hwnd != nullptr : (window && msg.hwnd != window))
        return false;
    // Two zeros mean no filter; otherwise both ends of the range are included.
    return (filterMin == 0 && filterMax == 0) || (msg.message >= filterMin && msg.message <= filterMax);
}

// The next message for the filter, removed when asked. Order: posted messages, input, WM_QUIT,
// then WM_PAINT and WM_TIMER. Sent messages are handled before a message is taken.
bool TakeMessage(ThreadRecord& self, MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    MessageQueue& queue = self.queue;
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *msg = *it;
        if (remove)
            queue.posted.erase(it);
        return true;
    }
    if (TakeInputMessage(self, msg, window, filterMin, filterMax, remove))
        return true;
    // WM_QUIT is a flag rather than a queue entry, so it comes out only when no posted or input
    // message matches. The filters are not applied to it, and a look without removal leaves it
    // set.
    if (queue.quitPosted) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), POINT{0, 0}};
        if (remove)
            queue.quitPosted = false;
        return true;
    }
    return TakeGeneratedMessage(self, msg, window, filterMin, filterMax, remove);
}

// Waits up to the time-out for a message, handling messages sent from other threads meanwhile.
// Whatever then waits in the queue has been looked at.
bool WaitForMessage(KernelLock& lock, ThreadRecord& self, DWORD milliseconds, MSG* msg, HWND window,
                    UINT filterMin, UINT filterMax, bool remove)
{
    for (;;) {
        bool sent = false;
        // A sent message ends the wait before anything is taken, and the captured flag tells the
        // two outcomes apart afterwards.
        bool taken = WaitUntil(lock, self, milliseconds, [&] {
            sent = HasSentMessages(self);
            return sent || TakeMessage(self, msg, window, filterMin, filterMax, remove);
        });
        if (!sent) {
            NoteQueueLooked(self, window || filterMin || filterMax);
            return taken;
        }
        // Runs outside the wait condition, then the loop looks again, because a handler may itself
        // have posted messages.
        HandleSentMessages(lock, self);
    }
}

}  // namespace

ThreadRecord& CurrentQueueThread(KernelLock& lock)
{
    ThreadRecord& self = CurrentThread(lock);
    // PostThreadMessageA refuses a target without this mark, so a thread must have come through
    // here before others can post to it.
    self.queue.made = true;
    return self;
}

void NoteQueueChange(DWORD threadId, DWORD bits)
{
    if (auto thread = FindThread(threadId))
        thread->queue.changed |= bits;
}

DWORD QueueStatus(const ThreadRecord& thread)
{
    bool posted = !thread.queue.posted.empty() || thread.queue.quitPosted;
    return (posted ? QS_POSTMESSAGE | QS_ALLPOSTMESSAGE : 0) | WindowQueueStatus(thread);
}

DWORD NewQueueStatus(const ThreadRecord& thread)
{
    // The mask drops change bits whose messages have since been taken.
    return (thread.queue.changed & QueueStatus(thread)) | WindowQueueNews(thread);
}

void NoteQueueLooked(ThreadRecord& thread, bool filtered)
{
    // A filtered look may have passed over posted messages, so QS_ALLPOSTMESSAGE survives it; an
    // unfiltered look clears everything.
    thread.queue.changed &= filtered ? QS_ALLPOSTMESSAGE : 0;
    thread.queue.lookedAt = WindowClockNow();
}

}  // namespace w32

using namespace w32;

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    KernelLock lock(KernelMutex());
    // Comes before the lookup so that a thread can post to itself as its first queue call.
    CurrentQueueThread(lock);
    auto thread = FindThread(threadId);
    if (!thread || thread->ended || !thread->queue.made)
        return Fail(ERROR_INVALID_THREAD_ID);
    if (thread->queue.posted.size() >= kMaxPostedMessages)
        return Fail(ERROR_NOT_ENOUGH_QUOTA);
    thread->queue.posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
    thread->queue.changed |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    WakeAll();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    KernelLock lock(KernelMutex());
    MessageQueue& queue = CurrentQueueThread(lock).queue;
    // A second call before WM_QUIT is taken only replaces the exit code. No wake is needed, since
    // the queue belongs to the running caller.
    queue.quitPosted = true;
    queue.quitCode = exitCode;
    queue.changed |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}

UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static std::mutex mutex;
    static std::vector<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    // Names are never removed, so an index stays valid as an id: the third name is always 0xC002,
    // whatever case it is asked for in.
    for (size_t i = 0; i < names.size(); ++i)
        if (w32::EqualNoCase(names[i], name))
            return static_cast<UINT>(0xC000 + i);
    // 0x4000 names fill the range 0xC000 to 0xFFFF exactly.
    if (names.size() >= 0x4000) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Differs from FALSE, which stands for WM_QUIT, so callers must test for -1 separately.
        return -1;
    }
    KernelLock lock(KernelMutex());
    ThreadRecord& self = CurrentQueueThread(lock);
    WaitForMessage(lock, self, INFINITE, msg, window, filterMin, filterMax, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (!msg)
        return Fail(ERROR_INVALID_PARAMETER);
    KernelLock lock(KernelMutex());
    ThreadRecord& self = CurrentQueueThread(lock);
    bool remove = removeMessage & PM_REMOVE;
    // The zero time-out makes this a poll, yet messages sent from other threads are still handled
    // on the way.
    return WaitForMessage(lock, self, 0, msg, window, filterMin, filterMax, remove) ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask)
{
    return WaitForObjects(count, handles, waitAll, milliseconds, true, wakeMask);
}
