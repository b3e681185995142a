/*
 * Declares a group and permission pair as a list item, and a typed list of such pairs over
 * CKivCoreList that converts to and from the API's permission records.
 */
#pragma once

#include <cstdint>

#include "objectmodel/core/kvfclist.h"
#include "platform/kivapi/kivrec_core.h"

class CKivInternalIdList;

// A group and the permission it has on an object.
class CKivPermissionStruct : public CKivListItemStruct
{
public:
    CKivPermissionStruct();
    explicit CKivPermissionStruct(const KivPermissionStruct& pair);

    uint32_t GetGroupId() const { return m_pair.groupId; }
    void SetGroupId(uint32_t groupId) { m_pair.groupId = groupId; }
    uint32_t GetPermission() const { return m_pair.permission; }
    void SetPermission(uint32_t permission) { m_pair.permission = permission; }

    // Clone copies the source it is given, not this object; CopyTo writes this object's own pair.
    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    // Held in the API's own layout, so that CopyTo can write it out as one block.
    KivPermissionStruct m_pair;
};

class CKivPermissionList : public CKivCoreList
{
public:
    CKivPermissionList() = default;
    CKivPermissionList(const CKivPermissionList& other);
    CKivPermissionList& operator=(const CKivPermissionList& other);

    using CKivCoreList::Add;
    [[nodiscard]] bool Add(const CKivPermissionStruct& item) { return CKivCoreList::Add(&item); }
    // The cast is unchecked: the inherited Add overloads stay visible through the using line, so
    // callers must add CKivPermissionStruct items only.
    CKivPermissionStruct* GetAt(int index) { return static_cast<CKivPermissionStruct*>(CKivCoreList::GetAt(index)); }

    // Each false when memory runs out (the entries made before stay).
    [[nodiscard]] bool SetFromApi(const KivPermissionList& list);
    // One entry per id, each with permission 1.
    [[nodiscard]] bool SetFromGroupIds(const CKivInternalIdList& ids);
    [[nodiscard]] bool ToApi(KivPermissionList* list) { return GetApiList(list); }
};
