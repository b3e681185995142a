/*
 * Dispatches chosen window messages while a thread is too busy to run its own message loop. The
 * constructors fill the identifier list and may then call Start, which gets a timer from the
 * global message station; Stop gives it back. A dispatched message can run any window code, even
 * code that calls Pump again or deletes the pump, so the running calls form a chain that the
 * destructor marks as ended.
 */
#include "foundation/nmessagepump.h"

#include "foundation/ntrace.h"
#include "foundation/vorlixglobals.h"
#include "platform/mfc/afxexcept.h"
#include "platform/win32/winuser.h"

namespace {

constexpr int kDefaultPasses = 64;

} // namespace

NMessagePump::NMessagePump(UINT message, int maxPasses, BOOL start)
    : m_nID(0)
    , m_nMaxPasses(maxPasses)
{
    NMethodTrace trace("NUtils", "NMessagePump::NMessagePump");
    AddMessage(message);
    if (start) {
        Start();
    }
}

NMessagePump::NMessagePump(CUIntArray& messages, int maxPasses, BOOL start)
    : m_nID(0)
    , m_nMaxPasses(maxPasses)
{
    NMethodTrace trace("NUtils", "NMessagePump::NMessagePump");
    for (INT_PTR i = 0; i < messages.GetSize(); ++i) {
        AddMessage(messages[i]);
    }
    if (start) {
        Start();
    }
}

NMessagePump::~NMessagePump()
{
    NMethodTrace trace("NUtils", "NMessagePump::~NMessagePump");
    // The call records live on the stack in the running Pump calls, so they outlast the object and
    // tell each call to stop touching it.
    for (NPumpCall* call = m_pCall; call != nullptr; call = call->outer) {
        call->alive = false;
    }
    Stop();
    m_messages.RemoveAll();
}

void NMessagePump::AddMessage(UINT message)
{
    NMethodTrace trace("NUtils", "NMessagePump::AddMessage");
    if (message == 0 || IsMessage(message)) {
        return;
    }
    TRY
    {
        m_messages.Add(message);
    }
    CATCH_ALL(e)
    {
        // The identifier is simply not added; the macros delete the exception.
    }
    END_CATCH_ALL
}

void NMessagePump::RemoveMessage(UINT message)
{
    NMethodTrace trace("NUtils", "NMessagePump::RemoveMessage");
    const int index = GetMessageIndex(message);
    if (index != -1) {
        m_messages.RemoveAt(index);
    }
}

int NMessagePump::GetMessageIndex(UINT message)
{
    NMethodTrace trace("NUtils", "NMessagePump::GetMessageIndex");
    for (INT_PTR i = 0; i < m_messages.GetSize(); ++i) {
        if (m_messages[i] == message) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

BOOL NMessagePump::IsMessage(UINT message)
{
    NMethodTrace trace("NUtils", "NMessagePump::IsMessage");
    return GetMessageIndex(message) != -1;
}

UINT NMessagePump::GetID()
{
    NMethodTrace trace("NUtils", "NMessagePump::GetID");
    return m_nID;
}

BOOL NMessagePump::Start()
{
    NMethodTrace trace("NUtils", "NMessagePump::Start");
    if (m_nID != 0 || m_messages.GetSize() == 0) {
        return FALSE;
    }
    m_nID = g_MessageStation.Start(this);
    return m_nID != 0;
}

void NMessagePump::Stop()
{
    NMethodTrace trace("NUtils", "NMessagePump::Stop");
    if (m_nID != 0) {
        g_MessageStation.Stop(m_nID);
    }
    m_nID = 0;
}

void NMessagePump::Pump()
{
    NMethodTrace trace("NUtils", "NMessagePump::Pump");
    // Only -1 is replaced, by 64; a limit of 0 or another negative one runs no pass.
    const int limit = m_nMaxPasses == -1 ? kDefaultPasses : m_nMaxPasses;
    NPumpCall call{true, m_pCall};
    m_pCall = &call;
    // The limit also ends the loop when a window leaves its area unpainted: the system reports
    // WM_PAINT again until the update region is empty.
    for (int pass = 0; pass < limit; ++pass) {
        bool dispatched = false;
        for (INT_PTR i = 0; i < m_messages.GetSize(); ++i) {
            const UINT message = m_messages[i];
            MSG msg;
            if (::PeekMessageA(&msg, nullptr, message, message, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
                dispatched = true;
                // The next pass restarts at the first identifier, so earlier ones take precedence;
                // the handler may also have changed the list or deleted the pump.
                break;
            }
        }
        // Tested before any member is touched again, as the object may be gone; call itself is a
        // local.
        if (!call.alive) {
            return;
        }
        if (!dispatched) {
            break;
        }
    }
    m_pCall = call.outer;
}

NVisualPump::NVisualPump(int maxPasses, BOOL start)
    : NMessagePump(WM_PAINT, maxPasses, FALSE)
{
    NMethodTrace trace("NUtils", "NVisualPump::NVisualPump");
    for (UINT message : {WM_ERASEBKGND, WM_NCPAINT, WM_SETCURSOR, WM_NCHITTEST, WM_NCMOUSEMOVE, WM_MOUSEMOVE,
                         WM_NCCALCSIZE, WM_SIZE, WM_MOVE}) {
        AddMessage(message);
    }
    // The base was built stopped, so the timer is requested once, after all ten identifiers have
    // been offered to the list.
    if (start) {
        Start();
    }
}
