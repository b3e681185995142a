// A user's set of preferences that the host keeps, possibly on a preference server. The host
// implements it; the library only calls it: client settings and docking state go through it when
// the host offers one, and the login reads and writes the preference server's server list
// ("ListOfServers") through it. Calls come from the host's main thread.
#pragma once

#include "platform/ncmn/gnstring.h"

class CKivServer;
struct KivStatusList;

class IKivPreferenceSet
{
public:
    // The login driver deletes a set that it holds and drops through this.
    virtual ~IKivPreferenceSet() = default;

    // value receives the stored text, or the default text (empty for null) when nothing is
    // stored. The section and profile name may be null. The library does not use the result.
    virtual int GetValue(const char* key, CGNString& value, const char* defaultText, const char* section,
                         const char* profile) = 0;
    // Stores the value under the key. The library does not use the result.
    virtual int SetValue(const char* key, CGNString& value, const char* section, const char* profile) = 0;
    // An entry that the library never calls; it keeps Save in its place in the hosts' tables.
    virtual int Reserved() { return 0; }
    // Writes the set, as changed, to the preference server; status has no entries on entry, and the
    // set may put messages into it, which the caller then releases with ClientApiFreeStatusList.
    virtual int Save(CKivServer* server, KivStatusList* status) = 0;
};
