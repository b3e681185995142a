#pragma once

#include <cstdint>

#include "objectmodel/core/kvfobjlist.h"

class CGNStringList;
class CKivStatusList;
struct KivNameList;

// Active links read in bulk, and their help texts. A part of the connection
// (kivserver_activelinks.cpp): CKivServer derives from it, and it holds no data, so that the
// connection still begins with its control record.
class CKivServerActiveLinksPart
{
public:
    // The named active links (every one changed at or after changedSince when names is
    // empty), built whole into out, which is emptied first. Names the server does not hold
    // are left out. This method releases the caller's name list on every path. False for any
    // answer but success (out untouched) or when memory runs out (*outOfMemory set, out
    // empty); the status goes to the last-status list.
    [[nodiscard]] bool GetMultipleActiveLinks(KivNameList* names, CKivActiveLinkList& out, bool* outOfMemory,
        uint32_t changedSince);
    // One help text per name into out, in order: the value the server keeps for the link when
    // it is a text that is not empty, else the link's own help text, else the empty text. The
    // status of the read replaces status; false when it fails (out holds what there was).
    [[nodiscard]] bool GetActiveLinkHelpTexts(const CGNStringList& names, CGNStringList& out, CKivStatusList* status);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerActiveLinksPart() = default;
    CKivServerActiveLinksPart(const CKivServerActiveLinksPart&) = default;
    CKivServerActiveLinksPart& operator=(const CKivServerActiveLinksPart&) = default;
    ~CKivServerActiveLinksPart() = default;
};
