#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What an embedded server keeps of its groups, the groups its users belong to, and the roles
// of its applications. A role is granted to groups: a user holds the roles granted to one of
// the user's groups. Part of a server's model, used under its lock.

struct CKivEmbeddedGroup
{
    uint32_t id = 0;
    uint32_t type = 0;
    std::vector<std::string> names; // the first is the group's name
    uint32_t category = 0;
};

struct CKivEmbeddedRole
{
    int32_t id = 0;
    std::string name;
    std::vector<uint32_t> groups; // the groups the role is granted to
};

class CKivEmbeddedAccess
{
public:
    // Puts a group in place of any of the same id; groups stay in the order first put.
    void PutGroup(const CKivEmbeddedGroup& group);
    std::vector<CKivEmbeddedGroup> GetGroups() const;
    // The user's groups (ids); a user without any belongs to none.
    void SetUserGroups(const std::string& user, const std::vector<uint32_t>& groups);
    // The records of the user's groups, in the server's group order.
    std::vector<CKivEmbeddedGroup> GetUserGroups(const std::string& user) const;

    // Puts a role into an application (made when new), in place of a role of the same id.
    void PutRole(const std::string& application, const CKivEmbeddedRole& role);
    // The application's roles; false when the server holds no such application. Names
    // compare byte for byte.
    bool GetRoles(const std::string& application, std::vector<CKivEmbeddedRole>& out) const;
    // The roles of the application that one of the user's groups holds.
    bool GetUserRoles(const std::string& application, const std::string& user,
        std::vector<CKivEmbeddedRole>& out) const;
    // Whether one of the user's groups is among the given ones.
    bool IsInAnyGroup(const std::string& user, const std::vector<uint32_t>& groups) const;

private:
    std::vector<CKivEmbeddedGroup> m_groups;
    std::map<std::string, std::vector<uint32_t>> m_userGroups;
    std::map<std::string, std::vector<CKivEmbeddedRole>> m_applications;
};
