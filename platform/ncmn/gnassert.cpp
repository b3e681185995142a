/*
 * Stores failed conditions in one function-local static instance, where a single mutex guards both
 * the bounded queue and the running count, and readers get a copy of the queue.
 */
#include "platform/ncmn/gnassert.h"

CGNAssert* CGNAssert::Instance()
{
    static CGNAssert instance;
    return &instance;
}

void CGNAssert::cgnassert(unsigned char condition, const char* sourceName, int line)
{
    if (condition != 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The oldest report goes first, so the queue stays at 64 while m_count keeps rising.
    if (m_reports.size() == kKeptReports)
        m_reports.pop_front();
    m_reports.push_back({condition, sourceName ? sourceName : "", line});
    ++m_count;
}

std::vector<CGNAssertReport> CGNAssert::GetReports() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<CGNAssertReport>(m_reports.begin(), m_reports.end());
}

int CGNAssert::GetReportCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

void CGNAssert::ResetReports()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reports.clear();
    m_count = 0;
}
