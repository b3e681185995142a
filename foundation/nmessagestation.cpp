/*
 * Runs the timers of many pumps through one window and hands each tick to the pump it belongs to.
 * Start appends the pump to the list; OnTimer and Stop find it again by comparing GetID with the
 * timer's identifier, so a listed pump has to report the value that Start returned. The list holds
 * plain pointers, so a pump has to leave it through Stop before it is deleted.
 */
#include "foundation/nmessagestation.h"

#include <optional>

#include "foundation/nmessagepump.h"
#include "foundation/ntrace.h"
#include "platform/mfc/afxexcept.h"

// The station is built before the library's trace and destroyed after it: what runs from its
// destructor writes no trace.
class NStationTrace
{
public:
    // The flag is read once, here, so an Enter line gets its Exit line even if the flag changes in
    // between.
    NStationTrace(const NMessageStation& station, const char* method)
    {
        if (!station.m_bClosing) {
            m_trace.emplace("NUtils", method);
        }
    }

private:
    std::optional<NMethodTrace> m_trace;
};

BEGIN_MESSAGE_MAP(NMessageStation, CWnd)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

NMessageStation::NMessageStation(UINT frequency)
    : m_nLastTimerID(0)
    , m_nFrequency(frequency)
    , m_pumps(10)
{
}

NMessageStation::~NMessageStation()
{
    // Set before DestroyWindow, which runs OnDestroy, and with it a trace object, inside the call.
    m_bClosing = true;
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    m_pumps.RemoveAll();
}

void NMessageStation::SetFrequency(UINT frequency)
{
    NStationTrace trace(*this, "NMessageStation::SetFrequency");
    m_nFrequency = frequency;
}

UINT NMessageStation::Start(NMessagePump* pump)
{
    NStationTrace trace(*this, "NMessageStation::Start");
    if (m_hWnd == nullptr) {
        CreateEx(0, AfxRegisterWndClass(CS_CLASSDC), nullptr, WS_POPUP, 0, 0, 0, 0, ::GetDesktopWindow(), nullptr);
    }
    if (m_hWnd == nullptr) {
        return 0;
    }
    // The number is used up even if SetTimer fails; counting from 1 leaves 0 free to mean failure.
    const UINT timerId = ++m_nLastTimerID;
    const UINT result = static_cast<UINT>(SetTimer(timerId, m_nFrequency));
    if (result != 0) {
        TRY
        {
            m_pumps.AddTail(pump);
        }
        CATCH_ALL(e)
        {
            // Without a list entry the timer would tick with no pump to call, so it goes too.
            KillTimer(timerId);
            return 0;
        }
        END_CATCH_ALL
    }
    return result;
}

void NMessageStation::Stop(UINT timerId)
{
    NStationTrace trace(*this, "NMessageStation::Stop");
    if (m_hWnd == nullptr || timerId == 0) {
        return;
    }
    KillTimer(timerId);
    for (POSITION position = m_pumps.GetHeadPosition(); position != nullptr;) {
        // GetNext moves position on, so the entry to remove is remembered first.
        const POSITION current = position;
        if (m_pumps.GetNext(position)->GetID() == timerId) {
            m_pumps.RemoveAt(current);
            break;
        }
    }
}

void NMessageStation::OnTimer(UINT_PTR timerId)
{
    NStationTrace trace(*this, "NMessageStation::OnTimer");
    for (POSITION position = m_pumps.GetHeadPosition(); position != nullptr;) {
        NMessagePump* pump = m_pumps.GetNext(position);
        if (pump->GetID() == timerId) {
            // The pump may stop, or be deleted, while it pumps: the list is not walked further.
            pump->Pump();
            return;
        }
    }
}

void NMessageStation::OnDestroy()
{
    NStationTrace trace(*this, "NMessageStation::OnDestroy");
    while (!m_pumps.IsEmpty()) {
        // The identifier is read while the pump is still at the head, and the timer is killed
        // while the window still exists.
        const UINT timerId = m_pumps.GetHead()->GetID();
        KillTimer(timerId);
        m_pumps.RemoveHead();
    }
    CWnd::OnDestroy();
}
