// The embedded servers' answers to the group and role lists.

#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_access.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

// A null pointer reads as empty text, so a call that names no user and one that names an empty
// user take the same path below.
std::string Text(const char* text, std::size_t size)
{
    return text == nullptr ? std::string() : KivEmbeddedText(text, size);
}

// Checks the user named in the call; fills the reply when the password does not fit.
bool AdmitUser(CKivEmbeddedModel& server, const std::string& user, const char* password,
    CKivEmbeddedReply& reply)
{
    if (!server.IsValidLogin(user, Text(password, KIV_PASSWORD_SIZE))) {
        reply.Error(KIV_MSG_LOGIN_FAILED, "Login failed for user " + user);
        return false;
    }
    return true;
}

bool PutGroup(const CKivEmbeddedGroup& group, KivGroupInfoStruct& out)
{
    out.groupId = group.id;
    out.groupType = group.type;
    out.groupCategory = group.category;
    return KivEmbeddedPutNames(group.names, &out.groupName);
}

// With no groups, out stays as the caller emptied it and nothing is allocated. On failure this
// function frees what it made, so its caller only has to report the error.
bool PutGroups(const std::vector<CKivEmbeddedGroup>& groups, KivGroupInfoList* out)
{
    if (groups.empty()) {
        return true;
    }
    out->groupList = static_cast<KivGroupInfoStruct*>(KivApiAllocArray(groups.size(), sizeof(KivGroupInfoStruct)));
    if (out->groupList == nullptr) {
        return false;
    }
    // The count is set before the entries are filled, so that the free routine below reaches the
    // names already allocated when a later group fails.
    out->numItems = static_cast<uint32_t>(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!PutGroup(groups[i], out->groupList[i])) {
            ClientApiFreeGroupInfoList(out, false);
            return false;
        }
    }
    return true;
}

// Role names are copied into fixed arrays inside each entry, so the one allocation of the list is
// all that can fail here, unlike in PutGroups, where each group's names can fail too.
bool PutRoles(const std::vector<CKivEmbeddedRole>& roles, KivRoleInfoList* out)
{
    if (roles.empty()) {
        return true;
    }
    out->roleList = static_cast<KivRoleInfoStruct*>(KivApiAllocArray(roles.size(), sizeof(KivRoleInfoStruct)));
    if (out->roleList == nullptr) {
        return false;
    }
    out->numItems = static_cast<uint32_t>(roles.size());
    for (std::size_t i = 0; i < roles.size(); ++i) {
        out->roleList[i].roleId = roles[i].id;
        KivEmbeddedPutText(roles[i].name, out->roleList[i].roleName, sizeof(KivNameType));
    }
    return true;
}

} // namespace

int32_t ClientApiGetListGroup(CKivControlStruct* control, const char* user, const char* password,
    KivGroupInfoList* out, KivStatusList* status)
{
    // The list is emptied before the call runs, so a refused login leaves the caller with an empty
    // list and not with leftover pointers.
    KivEmptyRecords(out);
    return KivEmbeddedRun("GetListGroup", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const std::string name = Text(user, KIV_USER_SIZE);
        // Without a user name no password is checked and the answer is the server's whole group
        // list. With one, the login must fit and only that user's groups are listed.
        if (!name.empty() && !AdmitUser(server, name, password, reply)) {
            return;
        }
        const std::vector<CKivEmbeddedGroup> groups =
            name.empty() ? server.GetAccess().GetGroups() : server.GetAccess().GetUserGroups(name);
        // A null out is not an error: the login is still checked and the call succeeds without
        // building a list.
        if (out != nullptr && !PutGroups(groups, out)) {
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

int32_t ClientApiGetListRole(CKivControlStruct* control, const char* application, const char* user,
    const char* password, KivRoleInfoList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    const std::string app = Text(application, KIV_NAME_SIZE);
    return KivEmbeddedRunOn("GetListRole", app, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const std::string name = Text(user, KIV_USER_SIZE);
        if (!name.empty() && !AdmitUser(server, name, password, reply)) {
            return;
        }
        std::vector<CKivEmbeddedRole> roles;
        // The result tells an unknown application from one without roles: the first is an error,
        // the second succeeds with an empty list.
        const bool known = name.empty() ? server.GetAccess().GetRoles(app, roles)
                                        : server.GetAccess().GetUserRoles(app, name, roles);
        if (!known) {
            return reply.Error(KIV_EMBEDDED_MSG_NO_APPLICATION, "No application of this name: " + app);
        }
        if (out != nullptr && !PutRoles(roles, out)) {
            ClientApiFreeRoleInfoList(out, false);
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}
