#pragma once

#include <cstddef>
#include <string>

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnstring.h"

// Pieces shared by the name-list methods of the server connection.

// Compares two 255-byte name slots in the user's collation; the comparison function given
// to qsort.
int CollateApiNames(const void* first, const void* second);

// Sorts the API list's name slots in place with CollateApiNames.
void SortApiNames(KivNameList& names);

// The text of a fixed-size name slot of a record the client API returned: up to its
// terminator, and never past the slot.
CGNString KivSlotText(const char* slot, std::size_t size = KIV_NAME_SIZE);

// The login a kept list was read under. A kept list answers only while the connection
// still names the same server and user: changing either makes it a different query.
class CKivCacheLogin
{
public:
    void Set(const CKivControlStruct& control);
    bool Matches(const CKivControlStruct& control) const;

private:
    std::string m_server;
    std::string m_user;
};

// A name list kept for later calls, beside what makes it answer: it was read, and for which
// login.
struct CKivKeptNames
{
    CKivNameList names;
    bool valid = false;
    CKivCacheLogin login;
};
