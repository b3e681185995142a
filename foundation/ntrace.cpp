/*
 * Writes trace lines as numbered values of a profile section. Trace tests the switch, the level
 * and the application first, then takes a number under the lock and writes the value outside it.
 * The first number of a run also clears the old lines if asked, writes the timestamp and rereads
 * the level mask. NMethodTrace goes through the global g_Trace, which has to be alive both when
 * such an object is built and when it is destroyed.
 */
#include "foundation/ntrace.h"

#include <ctime>
#include <string>

#include "foundation/vorlixglobals.h"
#include "platform/mfc/afxapp.h"

namespace {

bool IsEmptyText(const char* text)
{
    return text == nullptr || *text == 0;
}

} // namespace

NTrace::NTrace(int clearOnFirstUse, DWORD level, const char* section, const char* switchKey, int startIndex)
    : m_bClearOnFirstUse(clearOnFirstUse)
    , m_dwLevel(level)
    , m_strSection(section)
    , m_strSwitchKey(switchKey)
    , m_nStartIndex(startIndex)
    , m_nNextIndex(startIndex)
{
    // Start index 1 gives "Timestamp1", so traces that start at different numbers in one section
    // keep separate timestamps.
    m_strTimestampKey.Format("%s%i", "Timestamp", startIndex);
}

// The zeros are placeholders that the assignment overwrites. The lock is not copied: the new
// object has its own.
NTrace::NTrace(const NTrace& other)
    : m_bClearOnFirstUse(0)
    , m_dwLevel(0)
    , m_nStartIndex(0)
    , m_nNextIndex(0)
{
    *this = other;
}

NTrace& NTrace::operator=(const NTrace& other)
{
    if (this == &other) {
        return *this;
    }
    // Both locks are taken together, so two threads that assign a pair of traces to each other
    // cannot deadlock.
    std::scoped_lock lock(m_lock, other.m_lock);
    m_bClearOnFirstUse = other.m_bClearOnFirstUse;
    m_dwLevel = other.m_dwLevel.load();
    m_strSection = other.m_strSection;
    m_strSwitchKey = other.m_strSwitchKey;
    m_strTimestampKey = other.m_strTimestampKey;
    m_nStartIndex = other.m_nStartIndex;
    m_nNextIndex = other.m_nNextIndex;
    return *this;
}

NTrace::~NTrace() = default;

int NTrace::IsTracing()
{
    if (m_strSection.IsEmpty() || m_strSwitchKey.IsEmpty()) {
        return 0;
    }
    CWinApp* app = AfxGetApp();
    if (app == nullptr || IsEmptyText(app->m_pszProfileName)) {
        return 0;
    }
    return app->GetProfileInt(m_strSection, m_strSwitchKey, 0) != 0;
}

DWORD NTrace::GetLevel()
{
    return m_dwLevel;
}

void NTrace::SetLevel(DWORD level)
{
    m_dwLevel = level;
}

int NTrace::IsTraceLevel(DWORD level)
{
    // One shared bit is enough: 0x11111111 lets level 0x10 through but not 0x2, and level 0 does
    // not pass under any mask.
    return (m_dwLevel & level) != 0;
}

void NTrace::SetTimestamp()
{
    CWinApp* app = AfxGetApp();
    if (m_strTimestampKey.IsEmpty() || app == nullptr) {
        return;
    }
    char text[129] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, "%c", &local);
    }
    app->WriteProfileString(m_strSection, m_strTimestampKey, text);
    // The current mask is the default when the profile has no "Level". The line that starts the
    // run has already passed the old mask; the value read here applies from the next test on.
    m_dwLevel = app->GetProfileInt(m_strSection, "Level", static_cast<int>(m_dwLevel.load()));
}

void NTrace::Clear()
{
    std::lock_guard lock(m_lock);
    CWinApp* app = AfxGetApp();
    if (!m_strSection.IsEmpty() && !m_strSwitchKey.IsEmpty() && app != nullptr) {
        for (int index = m_nStartIndex;; ++index) {
            const std::string key = std::to_string(index);
            if (app->GetProfileString(m_strSection, key.c_str(), nullptr).IsEmpty()) {
                break;
            }
            // Writing a null value removes the entry.
            if (!app->WriteProfileString(m_strSection, key.c_str(), nullptr)) {
                break;
            }
        }
        app->WriteProfileString(m_strSection, m_strTimestampKey, nullptr);
    }
    m_nNextIndex = m_nStartIndex;
}

int NTrace::TakeLineIndex()
{
    std::lock_guard lock(m_lock);
    if (m_bClearOnFirstUse) {
        // Reset first, so that the old lines are cleared once and not before each new line.
        m_bClearOnFirstUse = 0;
        Clear();
    }
    // True until a number has been taken since construction or the last Clear. With start 1, the
    // first call writes the timestamp and returns 1, and the next returns 2 without one.
    if (m_nNextIndex <= m_nStartIndex) {
        SetTimestamp();
    }
    return m_nNextIndex++;
}

int NTrace::Trace(const char* text, DWORD level)
{
    if (!IsTracing() || !IsTraceLevel(level) || text == nullptr || AfxGetApp() == nullptr) {
        return 0;
    }
    // Taken after all the tests, so suppressed lines leave no gaps in the numbering; a write that
    // fails does use up its number.
    const std::string key = std::to_string(TakeLineIndex());
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->WriteProfileString(m_strSection, key.c_str(), text) ? 1 : 0;
}

int NTrace::Trace(int value, DWORD level)
{
    if (!IsTracing() || !IsTraceLevel(level) || AfxGetApp() == nullptr) {
        return 0;
    }
    const std::string key = std::to_string(TakeLineIndex());
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->WriteProfileInt(m_strSection, key.c_str(), value) ? 1 : 0;
}

NMethodTrace::NMethodTrace(const char* file, const char* method, DWORD level)
    : m_strFile(file)
    , m_strMethod(method)
    , m_dwLevel(level)
{
    g_Trace.Trace(m_strFile + ":" + m_strMethod + ":Enter", m_dwLevel);
}

// Runs for copies as well: a copied object writes an Exit line of its own without a matching
// Enter.
NMethodTrace::~NMethodTrace()
{
    g_Trace.Trace(m_strFile + ":" + m_strMethod + ":Exit", m_dwLevel);
}

int NMethodTrace::Trace(const char* text, DWORD level)
{
    return g_Trace.Trace(text, level);
}

int NMethodTrace::Trace(int value, DWORD level)
{
    return g_Trace.Trace(value, level);
}
