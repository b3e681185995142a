/*
 * Builds an owning list of server connections on a base list that stores bare pointers. Copying
 * makes new server objects instead of sharing pointers, and removal deletes the object before the
 * base drops its entry. The name test folds both sides to upper case and then looks for one server
 * that answers to both names.
 */
#include "objectmodel/server/kivserverlist.h"


#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/server/kivserver.h"

namespace {

CGNString UpperCase(const char* text)
{
    CGNString upper(text);
    upper.ToUpper();
    return upper;
}

// Whether the upper-case name is the server's name or one of its alias names.
bool IsNameOf(const CGNString& name, CKivServer& server)
{
    // A server may have an empty alias, and without this test an empty name would match it.
    if (name.IsEmpty()) {
        return false;
    }
    return name == UpperCase(server.GetServerName()) || name == UpperCase(server.GetAliasName())
        || name == UpperCase(server.GetAliasName2());
}

} // namespace

CKivServerList::CKivServerList()
    : CGNList(10, 10)
{
}

CKivServerList::CKivServerList(const CKivServerList& other)
    : CGNList(10, 10)
{
    AddCopies(other);
}

CKivServerList& CKivServerList::operator=(const CKivServerList& other)
{
    if (this != &other) {
        Free();
        AddCopies(other);
    }
    return *this;
}

CKivServerList::~CKivServerList()
{
    DeleteServers();
    CGNList::Free();
}

void CKivServerList::Free()
{
    DeleteServers();
    CGNList::Free();
}

void CKivServerList::DeleteServers()
{
    // The entries still hold the deleted pointers afterwards, so the callers empty the base list
    // right after this.
    for (int i = 0; i < GetCount(); ++i) {
        delete GetAt(i);
    }
}

void CKivServerList::AddCopies(const CKivServerList& other)
{
    for (int i = 0; i < other.GetCount(); ++i) {
        CKivServer* copy = KivNew<CKivServer>(*other.GetAt(i));
        // An entry that was not added is still owned here. Copying stops at the first failure, so
        // the list then holds only the leading servers of the other.
        if (copy == nullptr || !Add(copy)) {
            delete copy;
            return;
        }
    }
}

void CKivServerList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount()) {
        return;
    }
    delete GetAt(index);
    DeleteItem(index);
}

int CKivServerList::IndexOf(const CKivServer* server) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i) == server) {
            return i;
        }
    }
    return -1;
}

bool CKivServerList::IsSameServer(const CGNString& name1, const CGNString& name2) const
{
    const CGNString upper1 = UpperCase(name1);
    const CGNString upper2 = UpperCase(name2);
    if (upper1 == upper2) {
        return true;
    }
    // The alias names are taken as they are: the test loads no server information.
    for (int i = 0; i < GetCount(); ++i) {
        CKivServer& server = *GetAt(i);
        // Both names must fit the same server. With a server ALPHA whose alias is BETA, "alpha"
        // and "Beta" match; names of two different servers do not.
        if (IsNameOf(upper1, server) && IsNameOf(upper2, server)) {
            return true;
        }
    }
    return false;
}
