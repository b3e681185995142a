// Message pumps: they keep a host's windows alive while its user-interface thread is busy with
// long work, without a thread of their own. A pump is a set of window-message identifiers; while
// it is started, a timer of the library's message station calls it, and it then removes and
// dispatches from the calling thread's queue only messages of those identifiers.
#pragma once

#include "platform/mfc/afxcoll.h"

class NMessagePump : public CObject
{
public:
    // Registers the identifier (0 is no identifier), keeps the pass limit (-1 stands for 64) and
    // starts when asked to.
    explicit NMessagePump(UINT message = 0, int maxPasses = -1, BOOL start = TRUE);
    // Registers each identifier of the array in order, a repeated one once.
    NMessagePump(CUIntArray& messages, int maxPasses, BOOL start);
    // Stops the pump; a pump deleted by a message it dispatched ends its pump call at once.
    ~NMessagePump() override;
    NMessagePump(const NMessagePump&) = delete;
    NMessagePump& operator=(const NMessagePump&) = delete;

    // Appends the identifier unless it is registered already or 0 (a filter from 0 to 0 would let
    // every message through). When memory runs out it is not added.
    void AddMessage(UINT message);
    void RemoveMessage(UINT message);
    // The identifier's position in registration order, or -1.
    [[nodiscard]] int GetMessageIndex(UINT message);
    [[nodiscard]] BOOL IsMessage(UINT message);

    // The station's timer identifier while started, 0 while stopped.
    UINT GetID();
    // Asks the station for a timer; 0 without any change when started already or when no
    // identifier is registered, and when the station has no timer to give.
    BOOL Start();
    void Stop();
    // One pump call: each pass takes the registered identifiers in order and dispatches the first
    // message it finds of one of them; the next pass follows while a message was dispatched and
    // fewer passes than the limit have run.
    void Pump();

protected:
    UINT m_nID;
    int m_nMaxPasses;
    CUIntArray m_messages;

private:
    // One running pump call; the destructor marks every running call of the pump as ended.
    struct NPumpCall
    {
        bool alive;
        NPumpCall* outer;
    };
    NPumpCall* m_pCall = nullptr;
};

// A pump of the messages that paint, size and move windows and track the mouse cursor.
class NVisualPump : public NMessagePump
{
public:
    explicit NVisualPump(int maxPasses = -1, BOOL start = TRUE);
};
