// The server connection's group records, the lists built from them and the group lookups.

#include "objectmodel/server/kivserver_groups.h"

#include <cctype>
#include <cstring>
#include <functional>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivservercaches.h"
#include "platform/kivapi/kivcalls_access.h"
#include "platform/ncmn/osutil.h"

namespace {

// The group's first name, null when it has none.
const char* FirstName(const KivGroupInfoStruct& group)
{
    // The pointer leads into the group record itself, so it is good only as long as the list that
    // holds the record is neither freed nor read again.
    return group.groupName.nameList != nullptr && group.groupName.numItems > 0 ? group.groupName.nameList[0]
                                                                               : nullptr;
}

bool HasName(const KivGroupInfoStruct& group, const char* name, bool firstOnly)
{
    // Example: for a group with the names "A" and "B", a search for "B" fails with firstOnly and
    // succeeds without it. A null name list never matches, whatever its count says.
    const uint32_t count = firstOnly ? (FirstName(group) != nullptr ? 1 : 0) : group.groupName.numItems;
    for (uint32_t i = 0; group.groupName.nameList != nullptr && i < count; ++i) {
        if (KivSlotText(group.groupName.nameList[i]) == name) {
            return true;
        }
    }
    return false;
}

// Returns the first match as a pointer into the list, not a copy; it must not be used after the
// records are dropped or read again.
const KivGroupInfoStruct* FindGroup(const KivGroupInfoList& groups, uint32_t id)
{
    for (uint32_t i = 0; groups.groupList != nullptr && i < groups.numItems; ++i) {
        if (groups.groupList[i].groupId == id) {
            return &groups.groupList[i];
        }
    }
    return nullptr;
}

// The number a text of decimal digits and nothing else names; false for a sign, white
// space, any other character or a value past 32 bits.
bool ReadGroupNumber(const char* text, uint32_t& id)
{
    CKivTextCursor cursor(text);
    // The cast matters: isdigit is undefined for negative values, which a plain char above 127 can
    // have.
    if (!std::isdigit(static_cast<unsigned char>(cursor.Peek()))) {
        return false;
    }
    bool overflow = false;
    id = cursor.ReadUInt32(&overflow);
    // Examples: "12" gives 12; "12a" fails because the cursor is not at the end; "4294967296"
    // fails by overflow. id may already have been written when the answer is false, so callers use
    // it only after true.
    return cursor.IsOk() && cursor.AtEnd() && !overflow;
}

// A number names a group when the server has a group of that id or the id is a reserved one.
bool IsKnownGroupNumber(const KivGroupInfoList& groups, uint32_t id)
{
    // Reserved ids count even when the server's list has no record for them.
    return FindGroup(groups, id) != nullptr || IsReservedGroupId(id);
}

} // namespace

void CKivServer::CheckAccessLogin()
{
    // Has to run before a validity flag of the access cache is read, so that lists kept for one
    // login are not taken for those of another.
    m_caches->access.CheckLogin(m_control);
}

// Returns 1 with the records ready, 0 otherwise. The pointer handed out leads to the cache's own
// list: the caller must not free it, and a later forced read changes what it shows. Without a
// login out is not written, and after a failed read it points to an emptied list, so callers test
// the return value first.
int CKivServerGroupsPart::GetGroupInfoList(KivGroupInfoList** out, bool force)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return 0;
    }
    server.CheckAccessLogin();
    if (out != nullptr) {
        *out = &server.m_caches->access.groups;
    }
    // The kept records answer without a call to the server until the login changes or force is
    // given.
    if (server.m_caches->access.groupsValid && !force) {
        return 1;
    }
    // The lists built from the records go with them, also when the read fails.
    server.m_caches->access.DropGroupRecords();
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetListGroup(&server.m_control, nullptr, nullptr, &server.m_caches->access.groups, status);
    });
    if (code >= 2) {
        // Releases whatever a refused call may have left in the list, so the cache holds no
        // records that groupsValid does not vouch for.
        ClientApiFreeGroupInfoList(&server.m_caches->access.groups, false);
        return 0;
    }
    server.m_caches->access.groupsValid = true;
    return 1;
}

// The shared path behind GetGroupInfo and GetGroupIdMap. valid and keptFilter refer to the
// caller's own pair in the cache, while clear and add fill its own container. If only the filter
// changed, the container is rebuilt from the kept records without a server call.
bool CKivServerGroupsPart::BuildGroupNames(bool& valid, CKivGroupFilter& keptFilter, const CKivGroupFilter& filter,
    bool force, const std::function<void()>& clear, const std::function<void(const CGNString&, int32_t)>& add)
{
    CKivServer& server = KivServerOf(*this);
    // valid refers into the cache, so the login check must run before it is read on the next line.
    server.CheckAccessLogin();
    if (valid && !force && keptFilter == filter) {
        return true;
    }
    // force is passed on, so a forced call reads the records again and does not just rebuild from
    // the old ones.
    if (GetGroupInfoList(nullptr, force) == 0) {
        return false;
    }
    server.m_caches->access.BuildGroupNames(filter, clear, add);
    // Written after the build, and after GetGroupInfoList, which may drop the built lists together
    // with the records.
    keptFilter = filter;
    valid = true;
    return true;
}

bool CKivServerGroupsPart::GetGroupInfo(CGNStringList** out, bool includeReserved, bool includeOneAndFive, bool force,
    bool keepGroupZero, bool skipCategoryTwo, bool keepCategoryTwo)
{
    CKivServer& server = KivServerOf(*this);
    const CKivGroupFilter filter{includeReserved, includeOneAndFive, keepGroupZero, skipCategoryTwo, keepCategoryTwo};
    CKivAccessCache& access = server.m_caches->access;
    // The list handed out is the kept one, not a copy. A later call with other flags clears and
    // refills the same list, so an earlier caller sees its contents change.
    if (!BuildGroupNames(access.groupNamesValid, access.groupNameFilter, filter, force, [&] { access.groupNames.Free(); },
            [&](const CGNString& name, int32_t) { access.groupNames.AddItem(name); })) {
        return false;
    }
    if (out != nullptr) {
        *out = &access.groupNames;
    }
    return true;
}

bool CKivServerGroupsPart::GetGroupIdMap(CKivGroupIdMap** out, bool includeReserved, bool includeOneAndFive, bool force,
    bool keepGroupZero, bool skipCategoryTwo, bool keepCategoryTwo)
{
    CKivServer& server = KivServerOf(*this);
    const CKivGroupFilter filter{includeReserved, includeOneAndFive, keepGroupZero, skipCategoryTwo, keepCategoryTwo};
    // A name held by several groups keeps the first group's id.
    CKivAccessCache& access = server.m_caches->access;
    // emplace leaves an existing key alone. Example: if ids 10 and 20 both have the name "Staff",
    // the map says 10. The map has its own flag and filter, so it and the name list can be kept
    // for different flags.
    if (!BuildGroupNames(access.groupIdsValid, access.groupIdFilter, filter, force, [&] { access.groupIds.clear(); },
            [&](const CGNString& name, int32_t id) { access.groupIds.emplace(name.CStr(), id); })) {
        return false;
    }
    if (out != nullptr) {
        *out = &access.groupIds;
    }
    return true;
}

// Returns the code of the call, or 0 when the groups are already kept; a warning is therefore seen
// only by the caller that caused the read. The login test is left to the callers, which make it
// first.
int32_t CKivServerGroupsPart::LoadUserGroups()
{
    CKivServer& server = KivServerOf(*this);
    server.CheckAccessLogin();
    if (server.m_caches->access.userGroupsValid) {
        return 0;
    }
    // The list is filled anew by the call, so old contents must be released before, or their
    // memory would be lost.
    ClientApiFreeGroupInfoList(&server.m_caches->access.userGroups, false);
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        CKivControlStruct& control = server.m_control;
        return ClientApiGetListGroup(&control, control.user, control.password, &server.m_caches->access.userGroups, status);
    });
    if (code >= 2) {
        ClientApiFreeGroupInfoList(&server.m_caches->access.userGroups, false);
    }
    // A warning still counts as read. After a refusal the flag stays false and the next caller
    // asks the server again.
    server.m_caches->access.userGroupsValid = code < 2;
    return code;
}

bool CKivServerGroupsPart::GetUserGroupNames(CGNStringList& out)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return false;
    }
    // After a failed load the kept list is empty, so the loop adds nothing and the method returns
    // false with out empty. Without a login it returned earlier and left out untouched.
    const int32_t code = LoadUserGroups();
    out.Free();
    const KivGroupInfoList& groups = server.m_caches->access.userGroups;
    for (uint32_t i = 0; groups.groupList != nullptr && i < groups.numItems; ++i) {
        // Groups without a name are passed over here but do appear in GetUserGroupIds, so the two
        // lists cannot be matched by index.
        if (const char* name = FirstName(groups.groupList[i])) {
            out.AddItem(KivSlotText(name));
        }
    }
    return code < 2;
}

bool CKivServerGroupsPart::GetUserGroupIds(CKivInternalIdList& out)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return false;
    }
    const int32_t code = LoadUserGroups();
    out.Free(true);
    const KivGroupInfoList& groups = server.m_caches->access.userGroups;
    for (uint32_t i = 0; groups.groupList != nullptr && i < groups.numItems; ++i) {
        const uint32_t id = groups.groupList[i].groupId;
        if (!out.Add(CKivInternalId(&id))) {
            return KivAnswerNotKept(&server.m_lastStatus);
        }
    }
    return code < 2;
}

// Goes past the cache: each call asks the server, and the kept user groups are neither used nor
// changed. The records in out belong to the caller, who also has to judge the code, where 2 and
// above is a failure.
int32_t CKivServerGroupsPart::GetUserGroupListRaw(KivGroupInfoList* out, KivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    return KivCallApi(CKivStatusTarget::ApiList(status), [&](KivStatusList* apiStatus) {
        return ClientApiGetListGroup(&server.m_control, server.m_control.user, server.m_control.password, out, apiStatus);
    });
}

bool CKivServerGroupsPart::IsGroupId(int32_t id)
{
    KivGroupInfoList* groups = nullptr;
    // A reserved id without a record gives false here, unlike in GetGroupIdByName. groups is null
    // until the read succeeds, so the order of the two tests matters.
    return GetGroupInfoList(&groups, false) != 0 && FindGroup(*groups, static_cast<uint32_t>(id)) != nullptr;
}

bool CKivServerGroupsPart::IsGroupText(const char* text)
{
    KivGroupInfoList* groups = nullptr;
    if (text == nullptr || GetGroupInfoList(&groups, false) == 0) {
        return false;
    }
    // Names go before numbers, and only the first name of each group counts. Example: "12" is true
    // if a group's first name is "12", or else if a group has the id 12.
    for (uint32_t i = 0; groups->groupList != nullptr && i < groups->numItems; ++i) {
        if (HasName(groups->groupList[i], text, true)) {
            return true;
        }
    }
    uint32_t id = 0;
    return ReadGroupNumber(text, id) && FindGroup(*groups, id) != nullptr;
}

// Looks through all names of each group, not just the first. outId is set to 0 at the start, so
// only the return value tells a miss from a group with id 0.
bool CKivServerGroupsPart::FindGroupId(const char* name, int32_t* outId, bool force)
{
    if (outId != nullptr) {
        *outId = 0;
    }
    KivGroupInfoList* groups = nullptr;
    if (name == nullptr || GetGroupInfoList(&groups, force) == 0) {
        return false;
    }
    uint32_t id = 0;
    bool found = false;
    for (uint32_t i = 0; !found && groups->groupList != nullptr && i < groups->numItems; ++i) {
        if (HasName(groups->groupList[i], name, false)) {
            id = groups->groupList[i].groupId;
            found = true;
        }
    }
    // A one-digit text stands for that id.
    if (!found && std::strlen(name) == 1 && ReadGroupNumber(name, id)) {
        found = IsKnownGroupNumber(*groups, id);
    }
    if (found && outId != nullptr) {
        *outId = static_cast<int32_t>(id);
    }
    return found;
}

// 0 means "not found", so the result cannot tell a miss from a group with id 0; FindGroupId can.
int32_t CKivServerGroupsPart::GetGroupIdByName(const char* name)
{
    KivGroupInfoList* groups = nullptr;
    if (name == nullptr || GetGroupInfoList(&groups, false) == 0) {
        return 0;
    }
    for (uint32_t i = 0; groups->groupList != nullptr && i < groups->numItems; ++i) {
        if (HasName(groups->groupList[i], name, true)) {
            return static_cast<int32_t>(groups->groupList[i].groupId);
        }
    }
    uint32_t id = 0;
    // A number of any length is accepted once no first name matched, but only if it names a listed
    // group or a reserved id; any other number gives 0.
    return ReadGroupNumber(name, id) && IsKnownGroupNumber(*groups, id) ? static_cast<int32_t>(id) : 0;
}

bool CKivServerGroupsPart::GetGroupName(int32_t id, CGNString& out)
{
    // Set first, so out holds readable text on every path. Example: for id 42 it stays "42" when
    // the read fails, when no group has that id, and also, with true, when the group has no name.
    out.sprintf("%d", id);
    KivGroupInfoList* groups = nullptr;
    if (GetGroupInfoList(&groups, false) == 0) {
        return false;
    }
    const KivGroupInfoStruct* group = FindGroup(*groups, static_cast<uint32_t>(id));
    if (group == nullptr) {
        return false;
    }
    if (const char* name = FirstName(*group)) {
        out = KivSlotText(name);
    }
    return true;
}
