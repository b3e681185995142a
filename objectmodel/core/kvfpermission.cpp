/*
 * Stores group and permission pairs as list items and fills lists of them from an API record or
 * from group ids. Both fill methods empty the list first, then add pair by pair and stop at the
 * first add that fails.
 */
#include "objectmodel/core/kvfpermission.h"

#include <cstring>

#include "objectmodel/core/kvflist.h"

// ---- CKivPermissionStruct ----

CKivPermissionStruct::CKivPermissionStruct()
    : CKivListItemStruct(sizeof(KivPermissionStruct))
    , m_pair{}
{
}

CKivPermissionStruct::CKivPermissionStruct(const KivPermissionStruct& pair)
    : CKivListItemStruct(sizeof(KivPermissionStruct))
    , m_pair(pair)
{
}

CKivListItemStruct* CKivPermissionStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivPermissionStruct>(source);
}

bool CKivPermissionStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    // A flat copy of the whole pair; the target must have room for one KivPermissionStruct.
    std::memcpy(target, &m_pair, sizeof m_pair);
    return true;
}

CKivPermissionList::CKivPermissionList(const CKivPermissionList& other)
    : CKivCoreList(other)
{
}

CKivPermissionList& CKivPermissionList::operator=(const CKivPermissionList& other)
{
    CKivCoreList::operator=(other);
    return *this;
}

bool CKivPermissionList::SetFromApi(const KivPermissionList& list)
{
    Free(true);
    // A null array counts as an empty list whatever numItems says, so the result is true with no
    // entries.
    for (uint32_t i = 0; list.permissionList != nullptr && i < list.numItems; ++i) {
        if (!Add(CKivPermissionStruct(list.permissionList[i]))) {
            return false;
        }
    }
    return true;
}

bool CKivPermissionList::SetFromGroupIds(const CKivInternalIdList& ids)
{
    Free(true);
    // Indexed reads only move the other list's cursor.
    auto& source = const_cast<CKivInternalIdList&>(ids);
    for (int i = 0; i < source.GetCount(); ++i) {
        // Ids 7 and 9 become the pairs (7, 1) and (9, 1), in the order of the source list.
        if (!Add(CKivPermissionStruct(KivPermissionStruct{source.GetAt(i)->GetId(), 1}))) {
            return false;
        }
    }
    return true;
}
