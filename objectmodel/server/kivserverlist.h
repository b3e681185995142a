#pragma once

#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;

// Server connections, owned: removing one, freeing the list or destroying it deletes the
// servers. Taking entries out without deleting their servers is the base DeleteItem. The
// list also tells whether two names denote one of its servers.
class CKivServerList : public CGNList
{
public:
    CKivServerList();
    // Holds copies of the other's servers.
    CKivServerList(const CKivServerList& other);
    CKivServerList& operator=(const CKivServerList& other);
    ~CKivServerList() override;

    // Deletes every server, then empties the list.
    void Free() override;

    // The list takes ownership.
    [[nodiscard]] bool Add(CKivServer* server) { return AddItem(server); }
    [[nodiscard]] bool InsertAt(int index, CKivServer* server) { return InsertItem(index, server); }
    // Null outside the list.
    CKivServer* GetAt(int index) const { return static_cast<CKivServer*>(GetItem(index)); }
    // Deletes the server at the index and removes its entry; nothing outside the list.
    void RemoveAt(int index);
    // Index of the server object, -1 when it is not listed.
    int IndexOf(const CKivServer* server) const;

    // True when the names are equal without regard to case, or when both are names of one
    // listed server: its server name or one of the two other names it reported.
    bool IsSameServer(const CGNString& name1, const CGNString& name2) const;

private:
    void AddCopies(const CKivServerList& other);
    void DeleteServers();
};
