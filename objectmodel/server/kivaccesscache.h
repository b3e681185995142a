#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "objectmodel/server/kivgroupidmap.h"
#include "objectmodel/server/kivnamecache.h"
#include "objectmodel/server/kivrolelist.h"
#include "platform/kivapi/kivrec_group.h"
#include "platform/ncmn/gnstring.h"

// Group ids that stand for groups of their own kind: 0, 3, 4, 7 and 60000 to 60999.
bool IsReservedGroupId(uint32_t id);
// The group ids 1 and 5.
bool IsGroupOneOrFive(uint32_t id);


// Which groups a name list or id map keeps.
struct CKivGroupFilter
{
    bool includeReserved = false;
    bool includeOneAndFive = false;
    bool keepGroupZero = false;
    bool skipCategoryTwo = false;
    bool keepCategoryTwo = false;
    bool operator==(const CKivGroupFilter&) const = default;
    bool Keeps(uint32_t id, uint32_t category) const;
};

// What a connection keeps of the server's groups and roles for one login: the group records as
// the server gave them (freed with the cache), the name list and id map built from them with
// the filter each was built for, and the role lists of the applications. Everything starts
// empty and invalid.
class CKivAccessCache
{
public:
    CKivAccessCache() = default;
    ~CKivAccessCache();
    CKivAccessCache(const CKivAccessCache&) = delete;
    CKivAccessCache& operator=(const CKivAccessCache&) = delete;

    // Drops every list read under another login; the cache then belongs to this one.
    void CheckLogin(const CKivControlStruct& control);
    // Frees both record lists; every group list is then invalid.
    void FreeGroups();
    // Frees the server's group records and invalidates what was built from them.
    void DropGroupRecords();
    // Clears through clear, then hands add each name of each group that the filter keeps,
    // with its id, in the server's order.
    void BuildGroupNames(const CKivGroupFilter& filter, const std::function<void()>& clear,
        const std::function<void(const CGNString&, int32_t)>& add) const;
    // True when any group list holds a valid result.
    bool HasValid() const;

    KivGroupInfoList groups{};
    bool groupsValid = false;
    KivGroupInfoList userGroups{};
    bool userGroupsValid = false;
    CGNStringList groupNames;
    bool groupNamesValid = false;
    CKivGroupFilter groupNameFilter;
    CKivGroupIdMap groupIds;
    bool groupIdsValid = false;
    CKivGroupFilter groupIdFilter;
    CKivRoleList roles;
    CKivRoleList userRoles;

private:
    CKivCacheLogin m_login;
};
