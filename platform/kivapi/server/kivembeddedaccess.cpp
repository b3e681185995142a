/*
 * Keeps groups, user memberships and application roles, and works out what a user holds by
 * matching group ids at each read. Memberships and role grants are stored as bare ids, so
 * GetUserGroups and GetUserRoles both decide through IsInAnyGroup, and a changed membership shows
 * in the next read. The reads hand out copies, so a caller's changes do not reach the stored
 * records.
 */
#include "platform/kivapi/server/kivembeddedaccess.h"

#include <algorithm>

void CKivEmbeddedAccess::PutGroup(const CKivEmbeddedGroup& group)
{
    const auto held = std::find_if(m_groups.begin(), m_groups.end(),
        [&](const CKivEmbeddedGroup& other) { return other.id == group.id; });
    if (held != m_groups.end()) {
        *held = group;
    } else {
        m_groups.push_back(group);
    }
}

std::vector<CKivEmbeddedGroup> CKivEmbeddedAccess::GetGroups() const
{
    return m_groups;
}

void CKivEmbeddedAccess::SetUserGroups(const std::string& user, const std::vector<uint32_t>& groups)
{
    // Replaces the whole membership. Ids are not checked against m_groups: one without a record
    // still counts in IsInAnyGroup but adds nothing to GetUserGroups.
    m_userGroups[user] = groups;
}

std::vector<CKivEmbeddedGroup> CKivEmbeddedAccess::GetUserGroups(const std::string& user) const
{
    std::vector<CKivEmbeddedGroup> result;
    // Walks m_groups rather than the user's ids, so a repeated id yields one record: groups 1, 2,
    // 3 and user ids 3, 1, 3 give 1, 3.
    std::copy_if(m_groups.begin(), m_groups.end(), std::back_inserter(result),
        [&](const CKivEmbeddedGroup& group) { return IsInAnyGroup(user, {group.id}); });
    return result;
}

void CKivEmbeddedAccess::PutRole(const std::string& application, const CKivEmbeddedRole& role)
{
    std::vector<CKivEmbeddedRole>& roles = m_applications[application];
    const auto held = std::find_if(roles.begin(), roles.end(),
        [&](const CKivEmbeddedRole& other) { return other.id == role.id; });
    if (held != roles.end()) {
        *held = role;
    } else {
        roles.push_back(role);
    }
}

bool CKivEmbeddedAccess::GetRoles(const std::string& application, std::vector<CKivEmbeddedRole>& out) const
{
    const auto found = m_applications.find(application);
    if (found == m_applications.end()) {
        return false;
    }
    out = found->second;
    return true;
}

bool CKivEmbeddedAccess::GetUserRoles(const std::string& application, const std::string& user,
    std::vector<CKivEmbeddedRole>& out) const
{
    std::vector<CKivEmbeddedRole> roles;
    if (!GetRoles(application, roles)) {
        return false;
    }
    out.clear();
    std::copy_if(roles.begin(), roles.end(), std::back_inserter(out),
        [&](const CKivEmbeddedRole& role) { return IsInAnyGroup(user, role.groups); });
    return true;
}

bool CKivEmbeddedAccess::IsInAnyGroup(const std::string& user, const std::vector<uint32_t>& groups) const
{
    const auto found = m_userGroups.find(user);
    // An unknown user matches nothing, and neither does an empty group list, so a role granted to
    // no group is held by nobody.
    if (found == m_userGroups.end()) {
        return false;
    }
    return std::any_of(groups.begin(), groups.end(), [&](uint32_t id) {
        return std::find(found->second.begin(), found->second.end(), id) != found->second.end();
    });
}
