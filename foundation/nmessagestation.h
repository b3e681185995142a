// The one station of the message pumps: a hidden window of the library, made when the first pump
// starts, whose timers (one per started pump, identifiers 1, 2, 3 ... in start order, never
// reused) call the pumps. Its ticks are timer messages of the thread that made the window.
#pragma once

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxwnd.h"

class NMessagePump;

class NMessageStation : public CWnd
{
public:
    explicit NMessageStation(UINT frequency);
    // Destroys the window, which stops every timer; the pumps are not deleted.
    ~NMessageStation() override;
    NMessageStation(const NMessageStation&) = delete;
    NMessageStation& operator=(const NMessageStation&) = delete;

    // The timer period, in milliseconds, of the pumps started from now on.
    void SetFrequency(UINT frequency);
    // A new timer for the pump, its window made first when needed; the identifier, 0 on failure.
    UINT Start(NMessagePump* pump);
    // Kills the timer and forgets the pump that holds it.
    void Stop(UINT timerId);

protected:
    // Calls the pump of the timer.
    void OnTimer(UINT_PTR timerId);
    // Stops every timer; the pumps keep their identifiers.
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    friend class NStationTrace;

    UINT m_nLastTimerID;
    UINT m_nFrequency;
    CTypedPtrList<CPtrList, NMessagePump*> m_pumps;
    // Set while the destructor runs, after the library's trace is gone.
    bool m_bClosing = false;
};
