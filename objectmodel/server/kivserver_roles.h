#pragma once

#include <cstdint>

class CGNString;
class CGNStringList;
class CKivInternalIdList;
class CKivRoleItem;
class CKivRoleList;
struct KivRoleInfoList;
struct KivStatusList;

// Roles of applications. A part of the connection (kivserver_roles.cpp): CKivServer derives from
// it, and it holds no data, so that the connection still begins with its control record.
class CKivServerRolesPart
{
public:
    // A role is named by its name or by its id as decimal text; a text is an id text only
    // when it is a '-' followed by decimal digits that fit in 32 bits.

    // The item of the application in the list; null when none or for an empty application.
    CKivRoleItem* FindRoleItem(const CGNString& application, CKivRoleList* list);
    // The roles of an application, read once and kept; *out is set to the kept list, or to
    // null when the read failed (nothing is kept then, so the next call asks again). 1 on
    // success, else 0.
    [[nodiscard]] int GetApplicationRoleList(KivRoleInfoList** out, const CGNString& application, bool force);
    [[nodiscard]] bool GetApplicationRoleNames(CGNStringList& out, const CGNString& application, bool force);
    // The user's roles in the application, read once per application and login: names, id
    // texts, ids. out is emptied first; false when the roles cannot be had.
    [[nodiscard]] bool GetUserRoleNames(CGNStringList& out, const CGNString& application);
    [[nodiscard]] bool GetUserRoleIdTexts(CGNStringList& out, const CGNString& application);
    [[nodiscard]] bool GetUserRoleIds(CKivInternalIdList& out, const CGNString& application);
    // The user's roles straight into the caller's records, which the caller frees; the
    // client API's return code (0 for an empty application, without a call).
    [[nodiscard]] int32_t GetUserRoleListRaw(KivRoleInfoList* out, const CGNString& application, KivStatusList* status);
    // Whether the text names a role of the application (by name, or by id text; byId: only
    // by id text).
    [[nodiscard]] bool IsApplicationRole(const CGNString& role, const CGNString& application, bool byId);
    // The id text of the role of that name; an id text stands for itself. With force the
    // roles are read anew.
    [[nodiscard]] bool GetRoleIdText(const CGNString& roleName, CGNString* outId, const CGNString& application, bool force);
    // As GetRoleIdText from the kept roles; the empty text when nothing fits.
    CGNString GetRoleId(const CGNString& roleName, const CGNString& application);
    // The name of the role of that id text; the id text itself when no role has it.
    void GetRoleName(const CGNString& idText, CGNString* outName, const CGNString& application);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerRolesPart() = default;
    CKivServerRolesPart(const CKivServerRolesPart&) = default;
    CKivServerRolesPart& operator=(const CKivServerRolesPart&) = default;
    ~CKivServerRolesPart() = default;

private:
    // The user's roles in the application, read when new; null without an application or a
    // login, or when the read failed (nothing is kept then).
    const KivRoleInfoList* LoadUserRoles(const CGNString& application);
};
