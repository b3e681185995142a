// The servers a login tries, in order, each with its TCP port and RPC number texts (empty when
// not given): one list of records, so that a server never loses its numbers to another's.
#pragma once

#include <vector>

#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnstring.h"

struct CLoginServer
{
    CGNString name;
    CString tcpPort;
    CString rpcNumber;
};

class CLoginServerList
{
public:
    // Appends a server with its numbers; false (nothing appended) when memory runs out.
    [[nodiscard]] bool Add(const char* name, const char* tcpPort, const char* rpcNumber);
    int GetCount() const { return static_cast<int>(m_servers.size()); }
    // Server i, 0 <= i < GetCount().
    const CLoginServer& GetAt(int i) const { return m_servers[static_cast<std::size_t>(i)]; }
    void Free() { m_servers.clear(); }
    // The names in order, as the owner's DisconnectFromServers takes them; false when memory
    // runs out.
    [[nodiscard]] bool CopyNames(CKivServerNameList& names) const;

private:
    std::vector<CLoginServer> m_servers;
};
