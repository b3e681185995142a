/*
 * Keeps the armed faults, holds and latency behind one mutex and plays them to the threads that
 * make calls. Faults are data: arming stores them, and TakeFault hands one out. Holds are a
 * meeting of two threads on a shared condition variable: a held call counts itself as waiting, and
 * a releaser raises a counter that the call watches. The latency is an atomic outside the mutex,
 * so calls wait it out side by side.
 */
#include "platform/kivapi/server/kivembeddedswitches.h"

#include <algorithm>
#include <thread>

void CKivEmbeddedSwitches::FailNext(const std::string& operation, int32_t code,
    const std::vector<CKivEmbeddedStatus>& entries)
{
    std::lock_guard guard(m_lock);
    m_next[operation].push_back(Fault{code, entries});
}

void CKivEmbeddedSwitches::FailEvery(const std::string& operation, const std::string& object, int32_t code,
    const std::vector<CKivEmbeddedStatus>& entries)
{
    std::lock_guard guard(m_lock);
    m_every[{operation, object}] = Fault{code, entries};
}

void CKivEmbeddedSwitches::ClearFailures(const std::string& operation, const std::string& object)
{
    std::lock_guard guard(m_lock);
    m_every.erase({operation, object});
}

bool CKivEmbeddedSwitches::TakeFault(const std::string& operation, const std::string& object, Fault& out)
{
    std::lock_guard guard(m_lock);
    // One-shot faults leave the queue in the order they were armed, whatever object the call
    // names. An emptied queue stays in the map, hence the check for empty.
    if (const auto next = m_next.find(operation); next != m_next.end() && !next->second.empty()) {
        out = std::move(next->second.front());
        next->second.pop_front();
        return true;
    }
    if (object.empty()) {
        return false;
    }
    const auto every = m_every.find({operation, object});
    if (every == m_every.end()) {
        return false;
    }
    // Copied rather than moved, since this fault stays armed for later calls.
    out = every->second;
    return true;
}

void CKivEmbeddedSwitches::HoldNext(const std::string& operation)
{
    std::lock_guard guard(m_lock);
    ++m_holds[operation].armed;
}

bool CKivEmbeddedSwitches::WaitUntilHeld(const std::string& operation, std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_lock);
    return m_holdChanged.wait_for(guard, timeout, [&] { return m_holds[operation].waiting > 0; });
}

void CKivEmbeddedSwitches::Release(const std::string& operation)
{
    std::lock_guard guard(m_lock);
    Hold& hold = m_holds[operation];
    hold.armed = 0;
    ++hold.releases;
    m_holdChanged.notify_all();
}

void CKivEmbeddedSwitches::SetHoldTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard guard(m_lock);
    m_holdTimeout = timeout;
}

std::chrono::milliseconds CKivEmbeddedSwitches::GetHoldTimeout() const
{
    std::lock_guard guard(m_lock);
    return m_holdTimeout;
}

void CKivEmbeddedSwitches::SetLatency(std::chrono::microseconds latency)
{
    m_latency = std::max<std::int64_t>(latency.count(), 0);
}

std::chrono::microseconds CKivEmbeddedSwitches::GetLatency() const
{
    return std::chrono::microseconds(m_latency.load());
}

void CKivEmbeddedSwitches::PassLatency() const
{
    const std::chrono::microseconds latency = GetLatency();
    if (latency.count() == 0) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    // With 1000 microseconds the thread sleeps for the first 800 and spins for the last 200; with
    // 400 or fewer it only spins.
    const Clock::time_point until = Clock::now() + latency;
    // A sleep ends late by up to the timer slack: sleep only well before the end, then spin.
    constexpr std::chrono::microseconds kSpin{200};
    if (latency > 2 * kSpin) {
        std::this_thread::sleep_until(until - kSpin);
    }
    while (Clock::now() < until) {
    }
}

bool CKivEmbeddedSwitches::PassHold(const std::string& operation)
{
    std::unique_lock guard(m_lock);
    const auto found = m_holds.find(operation);
    if (found == m_holds.end() || found->second.armed == 0) {
        return true;
    }
    Hold& hold = found->second; // map nodes stay where they are
    --hold.armed;
    ++hold.waiting;
    m_holdChanged.notify_all();
    // The call watches for a change of the count, not for a flag: if it reads 4 here, a Release
    // makes it 5, and the call goes on even if a new hold is armed before it wakes.
    const uint64_t releases = hold.releases;
    const bool released = m_holdChanged.wait_for(guard, m_holdTimeout, [&] { return hold.releases != releases; });
    --hold.waiting;
    return released;
}

void CKivEmbeddedSwitches::ReleaseAll()
{
    std::lock_guard guard(m_lock);
    for (auto& [operation, hold] : m_holds) {
        hold.armed = 0;
        ++hold.releases;
    }
    m_holdChanged.notify_all();
}

void CKivEmbeddedSwitches::ResetSwitches()
{
    // Must come before the guard, because ReleaseAll takes the same non-recursive mutex. The
    // entries of m_holds are not erased below, since a call still waking in PassHold refers to its
    // own.
    ReleaseAll();
    std::lock_guard guard(m_lock);
    m_next.clear();
    m_every.clear();
    m_holdTimeout = kDefaultHoldTimeout;
    m_latency = 0;
}
