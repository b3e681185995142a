#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The switches that tests steer the embedded servers' calls with: by operation, faults, which
// answer a call with a status of the test's choosing, and holds, which keep a call waiting
// until the test releases it; for every call, a latency, which makes each call wait as a call
// to a server across a network does. Each server has its own for the calls on it, and the
// client sessions have theirs for the session calls; the call frame (kivembeddedcall.h) plays
// them alike on every call.

struct CKivEmbeddedStatus
{
    uint32_t type = 2; // 0 note, 1 warning, 2 error, 3 fatal
    int32_t number = 0;
    std::string text;
    std::string appendedText;
};

class CKivEmbeddedSwitches
{
public:
    struct Fault
    {
        int32_t code = 0;
        std::vector<CKivEmbeddedStatus> entries;
    };

    // Fault switch: makes the next call of the operation answer `code` with `entries` in
    // place of its own status. A code of 2 or more stops the call before it touches any
    // data; a lower code lets it run and then replaces its code and status. Armed faults
    // queue up.
    void FailNext(const std::string& operation, int32_t code, const std::vector<CKivEmbeddedStatus>& entries);
    // Makes every call of the operation that names the object (the form, workflow object, menu,
    // container, application or text that the call is on, by the name the call gives) answer
    // as FailNext's does, until ClearFailures; the calls on other objects answer as ever. A
    // fault armed with FailNext plays first.
    void FailEvery(const std::string& operation, const std::string& object, int32_t code,
        const std::vector<CKivEmbeddedStatus>& entries);
    void ClearFailures(const std::string& operation, const std::string& object);

    // Hold switch: makes the next call of the operation wait, after it is logged and before it
    // is admitted, until Release. A call held longer than the hold time-out fails (message
    // KIV_EMBEDDED_MSG_NOT_RELEASED), so that a test that does not release ends instead of
    // hanging.
    void HoldNext(const std::string& operation);
    // Waits until a call of the operation is held; false when none is within the timeout.
    bool WaitUntilHeld(const std::string& operation, std::chrono::milliseconds timeout);
    // Lets every held call of the operation go on and drops the holds not yet taken.
    void Release(const std::string& operation);

    // How long a held call waits for its release: ten seconds unless a test sets another.
    void SetHoldTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds GetHoldTimeout() const;
    static constexpr std::chrono::milliseconds kDefaultHoldTimeout{10000};

    // Latency switch: every call waits this long before it is answered, as if its server
    // answered across a network (a round trip on a local network takes some tens of
    // microseconds); the wait counts in the call's time. 0, the default, is no wait.
    void SetLatency(std::chrono::microseconds latency);
    std::chrono::microseconds GetLatency() const;
    // For the call frame: waits the latency. A short wait does not sleep, since a sleep of the
    // system overshoots it many times over.
    void PassLatency() const;

    // For the call frame: waits while a hold armed for the operation holds the call; false
    // when the hold time-out passed first.
    bool PassHold(const std::string& operation);
    // Takes the fault that the call plays: the next one armed for the operation, else one armed
    // for the object the call names (none when empty). False when none is armed.
    bool TakeFault(const std::string& operation, const std::string& object, Fault& out);

protected:
    // Releases every held call and drops every hold (the server leaves the directory).
    void ReleaseAll();
    // Releases every held call and forgets every fault, hold and setting.
    void ResetSwitches();

private:
    struct Hold
    {
        int armed = 0;
        int waiting = 0;
        uint64_t releases = 0;
    };

    mutable std::mutex m_lock;
    std::condition_variable m_holdChanged;
    std::map<std::string, std::deque<Fault>> m_next;
    std::map<std::pair<std::string, std::string>, Fault> m_every; // by operation and object
    std::map<std::string, Hold> m_holds;
    std::chrono::milliseconds m_holdTimeout = kDefaultHoldTimeout;
    std::atomic<std::int64_t> m_latency{0}; // microseconds
};
