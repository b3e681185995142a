// Trace output of the library and its hosts. The lines are numbered values (1, 2, 3 ...) of one
// section of the host application's profile, preceded by a timestamp value; a user switches
// tracing on with one profile value ("Trace" in "Debug" for the library's global trace) and reads
// the lines back from the profile. Tracing never reports a failure to the traced code.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/mfc/afxstring.h"
#include "platform/win32/wintypes.h"

// The level mask of every traced method of the library.
constexpr DWORD NTRACE_LEVEL_ALL = 0x11111111;

class NTrace
{
public:
    NTrace(int clearOnFirstUse = 1, DWORD level = NTRACE_LEVEL_ALL, const char* section = "Debug",
           const char* switchKey = "Trace", int startIndex = 1);
    NTrace(const NTrace& other);
    NTrace& operator=(const NTrace& other);
    virtual ~NTrace();

    // Removes the lines start, start + 1 ... up to the first gap and the timestamp; the next line
    // starts a new run.
    virtual void Clear();
    // Writes a line when tracing is on and the level shares a bit with the mask; nonzero when it
    // was written. Lines written from several threads at once each get a number of their own.
    virtual int Trace(const char* text, DWORD level);
    virtual int Trace(int value, DWORD level);

    // Asked anew for each line: the switch value of the application's profile.
    int IsTracing();
    DWORD GetLevel();
    void SetLevel(DWORD level);

protected:
    int IsTraceLevel(DWORD level);
    // Writes the run's timestamp and reads the run's level mask ("Level") from the profile.
    void SetTimestamp();

private:
    // The number of the next line; the first line of a run clears the old lines and writes the
    // timestamp first.
    int TakeLineIndex();

    int m_bClearOnFirstUse;
    std::atomic<DWORD> m_dwLevel;
    CString m_strSection;
    CString m_strSwitchKey;
    CString m_strTimestampKey;
    int m_nStartIndex;
    int m_nNextIndex;
    // Guards the run's start and the line numbers; Clear takes it again from within Trace.
    mutable std::recursive_mutex m_lock;
};

// Writes "file:method:Enter" through the global trace when built and "file:method:Exit" when
// destroyed.
class NMethodTrace
{
public:
    NMethodTrace(const char* file, const char* method, DWORD level = NTRACE_LEVEL_ALL);
    NMethodTrace(const NMethodTrace& other) = default;
    NMethodTrace& operator=(const NMethodTrace& other) = default;
    virtual ~NMethodTrace();

    virtual int Trace(const char* text, DWORD level);
    virtual int Trace(int value, DWORD level);

private:
    CString m_strFile;
    CString m_strMethod;
    DWORD m_dwLevel;
};
