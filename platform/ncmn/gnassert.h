#ifndef VORLIX_PLATFORM_NCMN_GNASSERT_H
#define VORLIX_PLATFORM_NCMN_GNASSERT_H

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// One violated internal condition.
struct CGNAssertReport {
    unsigned char m_condition;
    std::string m_sourceName;
    int m_line;
};

// The process-wide assertion service. A violated condition is recorded and
// the call returns; the caller then takes its own failure path. Nothing is
// ever aborted. It keeps the last kKeptReports reports and counts them all.
// Safe to call from any thread.
class CGNAssert {
public:
    static constexpr std::size_t kKeptReports = 64;

    static CGNAssert* Instance();

    // Records a report when condition is 0; does nothing otherwise.
    void cgnassert(unsigned char condition, const char* sourceName, int line);

    // The last reports, oldest first.
    std::vector<CGNAssertReport> GetReports() const;
    // Every report since the last reset, also those no longer kept.
    int GetReportCount() const;
    void ResetReports();

    CGNAssert(const CGNAssert&) = delete;
    CGNAssert& operator=(const CGNAssert&) = delete;

private:
    CGNAssert() = default;

    mutable std::mutex m_mutex;
    std::deque<CGNAssertReport> m_reports;
    int m_count = 0;
};

// Reports a violated internal condition under the source's name: at this line, or at a line
// that the source names for the condition.
#define CGN_REPORT(source) CGN_REPORT_AT((source), __LINE__)
#define CGN_REPORT_AT(source, line) CGNAssert::Instance()->cgnassert(0, (source), (line))
// Reports at this line under the source's name when the condition does not hold.
#define CGN_ASSERT(condition, source) CGNAssert::Instance()->cgnassert((condition) ? 1 : 0, (source), __LINE__)

#endif
