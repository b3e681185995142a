/*
 * Sorts and reads the fixed-size name slots of API lists and tracks which kept lists are still
 * valid. A filled set of form names is recorded together with its query and login, and a later
 * lookup gets that query back only while the valid flag is set and the login is unchanged.
 */
#include "objectmodel/server/kivnamecache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ncmn/mbstring.h"

int CollateApiNames(const void* first, const void* second)
{
    return mbstrcoll(static_cast<const char*>(first), static_cast<const char*>(second));
}

void SortApiNames(KivNameList& names)
{
    if (names.nameList == nullptr || names.numItems < 2) {
        return;
    }
    // A list already in strictly rising order has no other sorted order, so it is left as it is.
    for (uint32_t i = 1; i < names.numItems; ++i) {
        // Equal neighbours also lead to the sort: for A, B, B the second comparison gives 0, so
        // qsort runs.
        if (CollateApiNames(names.nameList[i - 1], names.nameList[i]) >= 0) {
            std::qsort(names.nameList, names.numItems, sizeof(KivNameType), CollateApiNames);
            return;
        }
    }
}

CGNString KivSlotText(const char* slot, std::size_t size)
{
    return CGNString(slot, static_cast<int>(strnlen(slot, size)));
}

void CKivCacheLogin::Set(const CKivControlStruct& control)
{
    m_server.assign(control.server, strnlen(control.server, sizeof control.server));
    m_user.assign(control.user, strnlen(control.user, sizeof control.user));
}

bool CKivCacheLogin::Matches(const CKivControlStruct& control) const
{
    // Whole texts are compared byte by byte, so a stored "ann" matches neither "anna" nor "Ann".
    return m_server.compare(0, std::string::npos, control.server, strnlen(control.server, sizeof control.server)) == 0
        && m_user.compare(0, std::string::npos, control.user, strnlen(control.user, sizeof control.user)) == 0;
}

CKivNameCache::CKivNameCache()
{
    for (std::size_t i = 0; i < std::size(kFormTypes); ++i) {
        m_formNames[i].typeCode = kFormTypes[i];
    }
}

CKivFormNamePair* CKivNameCache::GetFormNames(uint32_t typeCode)
{
    for (CKivFormNamePair& pair : m_formNames) {
        if (pair.typeCode == typeCode) {
            return &pair;
        }
    }
    return nullptr;
}

void CKivNameCache::ClearFormNames()
{
    // The old query and login stay stored; the cleared flag alone keeps GetFormNameQuery from
    // returning them.
    m_formNamesValid = false;
    for (CKivFormNamePair& pair : m_formNames) {
        pair.names.Free(true);
        pair.names2.Free(true);
    }
}

void CKivNameCache::SetFormNameQuery(const CKivFormNameQuery& query, const CKivControlStruct& control)
{
    m_formNamesValid = true;
    m_formNameQuery = query;
    m_formNameLogin.Set(control);
}

const CKivFormNameQuery* CKivNameCache::GetFormNameQuery(const CKivControlStruct& control) const
{
    // Only the login is checked here; the caller has to compare the returned query with its own.
    return m_formNamesValid && m_formNameLogin.Matches(control) ? &m_formNameQuery : nullptr;
}

bool CKivNameCache::HasValid() const
{
    return m_formNamesValid || std::any_of(std::begin(m_kept), std::end(m_kept),
        [](const CKivKeptNames& kept) { return kept.valid; });
}
