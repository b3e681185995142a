/*
 * Hands out named counters per thread, and times a scope by adding its elapsed milliseconds to a
 * counter, read from a steady clock or a test clock.
 */
#include "platform/ncmn/gnlclst.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>

CGNLclSt* CGNLclSt::Instance()
{
    static CGNLclSt instance;
    return &instance;
}

// The address must not be used after the calling thread ends, since the map ends with it.
int32_t* CGNLclSt::GetLocalVariable(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // std::map keeps the address of each value for the thread's life.
    thread_local std::map<std::string, int32_t> variables;
    return &variables[name];
}

namespace {

std::atomic<bool> g_testClock{false};
std::atomic<int64_t> g_testNow{0};

int64_t RealMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t NowMilliseconds()
{
    return g_testClock ? g_testNow.load() : RealMilliseconds();
}

} // namespace

CGNCummPerf::CGNCummPerf(int32_t* counter) : m_counter(counter), m_start(NowMilliseconds()) {}

// The counter must outlive this object. The sum is unsigned because signed overflow is undefined.
CGNCummPerf::~CGNCummPerf()
{
    if (m_counter == nullptr)
        return;
    // A switch of the clock while this lived can make the reading go back.
    const int64_t elapsed = std::max<int64_t>(NowMilliseconds() - m_start, 0);
    *m_counter = static_cast<int32_t>(static_cast<uint32_t>(*m_counter) + static_cast<uint32_t>(elapsed));
}

void CGNCummPerf::UseTestClock(bool on)
{
    // Only a switch from off to on takes a new reading, stored before the flag is set so that
    // readers never see a stale one.
    if (on && !g_testClock)
        g_testNow = RealMilliseconds();
    g_testClock = on;
}

void CGNCummPerf::AdvanceTestClock(uint32_t milliseconds)
{
    g_testNow += milliseconds;
}
