/*
 * Keeps one login's group and role lists and decides which groups a name list takes in. A change
 * of login is noticed only in CheckLogin, so it has to run before the lists are used. The cache
 * owns both record lists, and freeing either goes together with clearing the flags of what depends
 * on it.
 */
#include "objectmodel/server/kivaccesscache.h"

#include "platform/kivapi/kivrec_group.h"

bool IsReservedGroupId(uint32_t id)
{
    return id == 0 || id == 3 || id == 4 || id == 7 || (id >= 60000 && id <= 60999);
}

bool IsGroupOneOrFive(uint32_t id)
{
    return id == 1 || id == 5;
}

// The category is tested first, so keepGroupZero does not save a group 0 that is skipped for
// category 2. With only keepGroupZero set, id 0 is kept while 3 and 5 are dropped.
bool CKivGroupFilter::Keeps(uint32_t id, uint32_t category) const
{
    if (skipCategoryTwo && !keepCategoryTwo && category == 2) {
        return false;
    }
    if (!includeReserved && IsReservedGroupId(id) && !(keepGroupZero && id == 0)) {
        return false;
    }
    return includeOneAndFive || !IsGroupOneOrFive(id);
}

CKivAccessCache::~CKivAccessCache()
{
    ClientApiFreeGroupInfoList(&groups, false);
    ClientApiFreeGroupInfoList(&userGroups, false);
}

void CKivAccessCache::CheckLogin(const CKivControlStruct& control)
{
    if (!m_login.Matches(control)) {
        FreeGroups();
        roles.Free();
        userRoles.Free();
        m_login.Set(control);
    }
}

void CKivAccessCache::FreeGroups()
{
    ClientApiFreeGroupInfoList(&groups, false);
    ClientApiFreeGroupInfoList(&userGroups, false);
    groupsValid = false;
    groupNamesValid = false;
    groupIdsValid = false;
    userGroupsValid = false;
}

// The user's own group list and its flag stay, unlike in FreeGroups.
void CKivAccessCache::DropGroupRecords()
{
    groupsValid = false;
    groupNamesValid = false;
    groupIdsValid = false;
    ClientApiFreeGroupInfoList(&groups, false);
}

// Reads the records whatever groupsValid says and sets no flag; both are the caller's concern.
void CKivAccessCache::BuildGroupNames(const CKivGroupFilter& filter, const std::function<void()>& clear,
    const std::function<void(const CGNString&, int32_t)>& add) const
{
    clear();
    for (uint32_t i = 0; groups.groupList != nullptr && i < groups.numItems; ++i) {
        const KivGroupInfoStruct& group = groups.groupList[i];
        for (uint32_t n = 0; filter.Keeps(group.groupId, group.groupCategory) && group.groupName.nameList != nullptr
             && n < group.groupName.numItems; ++n) {
            add(KivSlotText(group.groupName.nameList[n]), static_cast<int32_t>(group.groupId));
        }
    }
}

bool CKivAccessCache::HasValid() const
{
    return groupsValid || userGroupsValid || groupNamesValid || groupIdsValid;
}
