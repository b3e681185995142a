/*
 * Grows the ordered list of servers to try and copies out its names, reporting exhausted memory as
 * false.
 */
#include "login/loginserverlist.h"

#include "objectmodel/core/kvfmemory.h"

bool CLoginServerList::Add(const char* name, const char* tcpPort, const char* rpcNumber)
{
    return KivOnOutOfMemory(false, [&] {
        m_servers.push_back(CLoginServer{CGNString(name), CString(tcpPort), CString(rpcNumber)});
        return true;
    });
}

bool CLoginServerList::CopyNames(CKivServerNameList& names) const
{
    for (const CLoginServer& server : m_servers) {
        // Names added before a failure stay in the caller's list.
        if (!names.AddItem(CKivServerNameType(server.name.CStr()))) {
            return false;
        }
    }
    return true;
}
