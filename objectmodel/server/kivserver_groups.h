#pragma once

#include <cstdint>
#include <functional>

#include "objectmodel/server/kivgroupidmap.h"

class CGNString;
class CGNStringList;
struct CKivGroupFilter;
class CKivInternalIdList;
struct KivGroupInfoList;
struct KivStatusList;

// Groups: the group records, the lists built from them and the group lookups. A part of the
// connection (kivserver_groups.cpp): CKivServer derives from it, and it holds no data, so that the
// connection still begins with its control record.
class CKivServerGroupsPart
{
public:
    // The group and role lists below are kept for the login (server and user) they were
    // read under; a changed login reads them again.

    // The server's group records, read once and kept; *out is set to the kept list (owned
    // by the connection, valid until the next read). 1 on success, 0 on failure or when no
    // server name or user is set.
    [[nodiscard]] int GetGroupInfoList(KivGroupInfoList** out, bool force);
    // The names of the groups that the filter keeps, every name of each group, in the
    // server's order; *out is set to the connection's own list. A kept list answers only the
    // filter it was built with; force reads the records again as well.
    [[nodiscard]] bool GetGroupInfo(CGNStringList** out, bool includeReserved, bool includeOneAndFive, bool force,
        bool keepGroupZero, bool skipCategoryTwo, bool keepCategoryTwo);
    // The same names mapped to their group ids (the first group of a name wins).
    [[nodiscard]] bool GetGroupIdMap(CKivGroupIdMap** out, bool includeReserved, bool includeOneAndFive, bool force,
        bool keepGroupZero, bool skipCategoryTwo, bool keepCategoryTwo);
    // The groups of the connection's user: the first name of each, or its id. Read once per
    // login; out is refilled from what was read, also when a read fails (false).
    [[nodiscard]] bool GetUserGroupNames(CGNStringList& out);
    [[nodiscard]] bool GetUserGroupIds(CKivInternalIdList& out);
    // The user's groups straight into the caller's records, which the caller frees; the
    // client API's return code.
    [[nodiscard]] int32_t GetUserGroupListRaw(KivGroupInfoList* out, KivStatusList* status);

    // Lookups over the kept group records (read when not yet kept); without them nothing is
    // found. A group text or name that is a number counts only when it is wholly decimal
    // digits and names a group of the server (or a reserved id, for FindGroupId and
    // GetGroupIdByName).
    [[nodiscard]] bool IsGroupId(int32_t id);
    // The text is a group's name or the id of one of the server's groups.
    [[nodiscard]] bool IsGroupText(const char* text);
    // The id of the group that has the name among its names; a one-digit text is that id.
    [[nodiscard]] bool FindGroupId(const char* name, int32_t* outId, bool force);
    // The id of the group of that (first) name, or of that number; 0 when none.
    [[nodiscard]] int32_t GetGroupIdByName(const char* name);
    // The group's name; the id as decimal text (and false) when there is no such group.
    [[nodiscard]] bool GetGroupName(int32_t id, CGNString& out);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerGroupsPart() = default;
    CKivServerGroupsPart(const CKivServerGroupsPart&) = default;
    CKivServerGroupsPart& operator=(const CKivServerGroupsPart&) = default;
    ~CKivServerGroupsPart() = default;

private:
    // Builds a group-name list or map anew (clear, then add each name the filter keeps with
    // its group id) unless it is kept for this filter; reads the records when needed. False
    // when no records can be had; the list or map is then left as it was.
    [[nodiscard]] bool BuildGroupNames(bool& valid, CKivGroupFilter& keptFilter, const CKivGroupFilter& filter, bool force,
        const std::function<void()>& clear, const std::function<void(const CGNString&, int32_t)>& add);
    // Reads the user's groups once; the return code of the read, 0 when none was needed.
    [[nodiscard]] int32_t LoadUserGroups();
};
