#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The whole name lists that a connection keeps, by kind.
enum class KivKeptNameKind {
    kActiveLinks,
    kFilters,
    kEscalations,
    kMenus,
    kDistMaps,
    kDistPools,
};

// The form names of one form type, with the second name list of the property variant of the
// form list, entry for entry.
struct CKivFormNamePair
{
    uint32_t typeCode = 0;
    CKivNameList names;
    CKivNameList names2;
};

// The query that filled the form-name pairs. The pairs answer only that query, under the
// login they were read for.
struct CKivFormNameQuery
{
    bool hidden = false;
    bool pruned = false;
    bool withProp = false;
    uint32_t changedSince = 0;
    int32_t extra = 0;
};

// The name lists of a connection as one table: the kept lists by kind, and the form-name pairs
// by form type (1, 2, 6, 8 and 3), which one query fills together. Everything starts empty and
// invalid.
class CKivNameCache
{
public:
    // The form types that have a pair, in the order they are refreshed.
    static constexpr uint32_t kFormTypes[] = {1, 2, 6, 8, 3};

    CKivNameCache();
    CKivNameCache(const CKivNameCache&) = delete;
    CKivNameCache& operator=(const CKivNameCache&) = delete;

    CKivKeptNames& Get(KivKeptNameKind kind) { return m_kept[static_cast<std::size_t>(kind)]; }
    // The pair of a form type; null for a type without one.
    CKivFormNamePair* GetFormNames(uint32_t typeCode);
    // Empties every pair and marks them invalid.
    void ClearFormNames();
    // The pairs now answer the query under the login.
    void SetFormNameQuery(const CKivFormNameQuery& query, const CKivControlStruct& control);
    // The query the pairs answer, when they are valid for the login; else null.
    const CKivFormNameQuery* GetFormNameQuery(const CKivControlStruct& control) const;
    // True when any list of the table holds a valid result.
    bool HasValid() const;

private:
    static constexpr std::size_t kKeptKinds = static_cast<std::size_t>(KivKeptNameKind::kDistPools) + 1;

    CKivKeptNames m_kept[kKeptKinds];
    CKivFormNamePair m_formNames[std::size(kFormTypes)];
    bool m_formNamesValid = false;
    CKivFormNameQuery m_formNameQuery;
    CKivCacheLogin m_formNameLogin;
};
