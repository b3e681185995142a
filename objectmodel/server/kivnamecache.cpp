#include "objectmodel/server/kivnamecache.h"

#include <cstdlib>
#include <cstring>

#include "platform/ncmn/mbstring.h"

int CollateApiNames(const void* first, const void* second)
{
    return mbstrcoll(static_cast<const char*>(first), static_cast<const char*>(second));
}

void SortApiNames(KivNameList& names)
{
    if (names.nameList != nullptr && names.numItems > 1) {
        std::qsort(names.nameList, names.numItems, sizeof(KivNameType), CollateApiNames);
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
    return m_server.compare(0, std::string::npos, control.server, strnlen(control.server, sizeof control.server)) == 0
        && m_user.compare(0, std::string::npos, control.user, strnlen(control.user, sizeof control.user)) == 0;
}
