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
    m_reports.push_back({condition, sourceName ? sourceName : "", line});
}

std::vector<CGNAssertReport> CGNAssert::GetReports() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

int CGNAssert::GetReportCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_reports.size());
}

void CGNAssert::ResetReports()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reports.clear();
}
