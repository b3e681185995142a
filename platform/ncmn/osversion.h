// The identity of the system and of a module: which Windows release the system reports
// (GetVersionEx), and the version text a module carries as its version resource.
#pragma once

#include "platform/ncmn/gnstring.h"

class OSInfo {
public:
    // Nonzero when the system reports that release: Windows 95 (the 4.0 release of the
    // Windows platform), 2000 (NT 5.0) or XP (NT 5.1).
    static int OSisWin95();
    static int OSisWin2000();
    static int OSisWinXP();
};

class COSBuildVersion {
public:
    explicit COSBuildVersion(const char* fileName);

    // Reads the version text of the module loaded from the file (the running program's own
    // file included): its RT_VERSION resource 1. Nonzero when there was one.
    int Init();
    // The text Init read, empty before or without one.
    CGNString GetVersionString() const { return m_version; }

private:
    CGNString m_fileName;
    CGNString m_version;
};
