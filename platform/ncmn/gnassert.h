#ifndef VORLIX_PLATFORM_NCMN_GNASSERT_H
#define VORLIX_PLATFORM_NCMN_GNASSERT_H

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
// ever aborted. Safe to call from any thread.
class CGNAssert {
public:
    static CGNAssert* Instance();

    // Records a report when condition is 0; does nothing otherwise.
    void cgnassert(unsigned char condition, const char* sourceName, int line);

    std::vector<CGNAssertReport> GetReports() const;
    int GetReportCount() const;
    void ResetReports();

    CGNAssert(const CGNAssert&) = delete;
    CGNAssert& operator=(const CGNAssert&) = delete;

private:
    CGNAssert() = default;

    mutable std::mutex m_mutex;
    std::vector<CGNAssertReport> m_reports;
};

#endif
