#pragma once

#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxcoll.h"
#include "platform/win32/wintypes.h"
#include "platform/win32/winuser.h"

// What a host implements to show object kinds of its own in the object picker: the kinds
// (type number, display name and icon, in one order) and the names of the objects of a kind on
// a server. The library only calls it; the defaults add nothing.
class IServerObjectExtensionOwner
{
public:
    IServerObjectExtensionOwner() = default;
    IServerObjectExtensionOwner(const IServerObjectExtensionOwner&) {}
    IServerObjectExtensionOwner& operator=(const IServerObjectExtensionOwner&) { return *this; }
    virtual ~IServerObjectExtensionOwner() {}

    // Appends, entry for entry, the type number (above 14), the display name and the icon of
    // each of the host's kinds; the icons stay the host's.
    virtual void GetServerObjectExtensionTypeList(CList<ULONG>& types, CKivNameList& typeNames, CList<HICON>& icons);
    // Appends the names of the objects of the kind on the named server.
    virtual void GetServerObjectNameList(const char* server, ULONG type, CKivNameList& names);
};
