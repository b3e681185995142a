// The server connection's roles of applications and the translation between role names and
// role ids.

#include "objectmodel/server/kivserver_roles.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivservercaches.h"
#include "platform/kivapi/kivcalls_access.h"
#include "platform/ncmn/osutil.h"

namespace {

// A role id as the library writes it.
CGNString IdText(int32_t id)
{
    // The id -12 becomes "-12", the form that IsRoleIdText accepts; an id of 12 would give "12",
    // which it refuses.
    CGNString text;
    text.sprintf("%d", id);
    return text;
}

// A '-' followed by decimal digits that fit in 32 bits, and nothing else.
bool IsRoleIdText(const CGNString& text)
{
    CKivTextCursor cursor(text.CStr(), text.GetLength());
    const std::string_view start = cursor.GetRest().substr(0, 2);
    // An empty text, "-", "7" and "- 7" are all refused here, before a number is read. The cast is
    // needed because isdigit is undefined for negative char values.
    if (start.size() < 2 || start[0] != '-' || !std::isdigit(static_cast<unsigned char>(start[1]))) {
        return false;
    }
    bool overflow = false;
    cursor.ReadInt32(&overflow);
    // "-12" passes, "-12a" fails because text is left over, and "-99999999999" fails because it
    // does not fit in 32 bits.
    return cursor.IsOk() && cursor.AtEnd() && !overflow;
}

CGNString RoleName(const KivRoleInfoStruct& role)
{
    return KivSlotText(role.roleName);
}

// The first role of that name wins. A null list or a null array counts as having no roles.
const KivRoleInfoStruct* FindRoleByName(const KivRoleInfoList* roles, const CGNString& name)
{
    for (uint32_t i = 0; roles != nullptr && roles->roleList != nullptr && i < roles->numItems; ++i) {
        if (RoleName(roles->roleList[i]) == name) {
            return &roles->roleList[i];
        }
    }
    return nullptr;
}

// Ids are compared as text: "-7" finds the role with id -7, but "-07" finds none, since IdText
// writes no leading zeros.
const KivRoleInfoStruct* FindRoleById(const KivRoleInfoList* roles, const CGNString& idText)
{
    for (uint32_t i = 0; roles != nullptr && roles->roleList != nullptr && i < roles->numItems; ++i) {
        if (IdText(roles->roleList[i].roleId) == idText) {
            return &roles->roleList[i];
        }
    }
    return nullptr;
}

// Appends a text of each role.
template <class Text>
void AddRoleTexts(CGNStringList& out, const KivRoleInfoList* roles, const Text& text)
{
    // A null list adds nothing, which the user-role getters rely on when their read has failed.
    for (uint32_t i = 0; roles != nullptr && roles->roleList != nullptr && i < roles->numItems; ++i) {
        out.AddItem(text(roles->roleList[i]));
    }
}

// Deletes the item from the list.
void RemoveItem(CKivRoleList& list, const CKivRoleItem* item)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetAt(i) == item) {
            list.RemoveAt(i);
            return;
        }
    }
}

} // namespace

// Serves both the application's role lists and the user's; the caller picks the list to search.
// The comparison is case-sensitive.
CKivRoleItem* CKivServerRolesPart::FindRoleItem(const CGNString& application, CKivRoleList* list)
{
    if (application.IsEmpty() || list == nullptr) {
        return nullptr;
    }
    // Items keep the name as the client API carries it, cut to a name's length.
    const CKivNameType name(application);
    for (int i = 0; i < list->GetCount(); ++i) {
        CKivRoleItem* item = list->GetAt(i);
        if (std::strcmp(item->GetApplication().GetName(), name.GetName()) == 0) {
            return item;
        }
    }
    return nullptr;
}

// The list handed out belongs to the kept item. A later forced read of the same application
// refills or removes that item, so callers must not free the list or hold on to it.
int CKivServerRolesPart::GetApplicationRoleList(KivRoleInfoList** out, const CGNString& application, bool force)
{
    CKivServer& server = KivServerOf(*this);
    if (application.IsEmpty()) {
        // This and the other early returns leave *out as it was; only a failed read sets it to
        // null. Callers should therefore start with a null pointer.
        return 0;
    }
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return 0;
    }
    // This has to come before the lookup, because kept roles count only for the login they were
    // read under.
    server.CheckAccessLogin();
    CKivRoleItem* item = FindRoleItem(application, &server.m_caches->access.roles);
    if (item != nullptr && !force) {
        if (out != nullptr) {
            *out = item->GetRoleInfo();
        }
        return 1;
    }
    if (item == nullptr) {
        item = KivNew<CKivRoleItem>(application);
        // An item that the list did not take is still owned here, and deleting null is harmless.
        // Once added, it is dropped through RemoveItem instead.
        if (item == nullptr || !server.m_caches->access.roles.Add(item)) {
            delete item;
            return 0;
        }
    }
    // A forced read reuses the kept item, so its old roles are freed before the call fills the
    // same structure again.
    ClientApiFreeRoleInfoList(item->GetRoleInfo(), false);
    // No user or password is passed, which asks for the roles of the application itself;
    // LoadUserRoles makes the same call with the connection's user.
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetListRole(&server.m_control, item->GetApplication().GetName(), nullptr, nullptr,
            item->GetRoleInfo(), status);
    });
    // After a forced read this also discards the roles that were kept before, so the pointer
    // handed out must not outlive the item.
    if (code >= 2) {
        // Nothing is kept of a failed read, so the next call asks again.
        RemoveItem(server.m_caches->access.roles, item);
        if (out != nullptr) {
            *out = nullptr;
        }
        return 0;
    }
    if (out != nullptr) {
        *out = item->GetRoleInfo();
    }
    return 1;
}

bool CKivServerRolesPart::GetApplicationRoleNames(CGNStringList& out, const CGNString& application, bool force)
{
    KivRoleInfoList* roles = nullptr;
    if (application.IsEmpty() || GetApplicationRoleList(&roles, application, force) == 0) {
        return false;
    }
    // out is emptied only once the roles are at hand, so a failure leaves the caller's names as
    // they were.
    out.Free();
    AddRoleTexts(out, roles, [](const KivRoleInfoStruct& role) { return RoleName(role); });
    return true;
}

// Null means the roles could not be had, while a user without roles gets a list with no items.
// There is no force: a kept item answers for as long as it stays in the list.
const KivRoleInfoList* CKivServerRolesPart::LoadUserRoles(const CGNString& application)
{
    CKivServer& server = KivServerOf(*this);
    if (application.IsEmpty()) {
        return nullptr;
    }
    OSKeepAwake awake(1);
    if (!server.HasLogin()) {
        return nullptr;
    }
    server.CheckAccessLogin();
    if (CKivRoleItem* item = FindRoleItem(application, &server.m_caches->access.userRoles)) {
        return item->GetRoleInfo();
    }
    auto* item = KivNew<CKivRoleItem>(application);
    if (item == nullptr || !server.m_caches->access.userRoles.Add(item)) {
        delete item;
        return nullptr;
    }
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetListRole(&server.m_control, item->GetApplication().GetName(), server.m_control.user,
            server.m_control.password, item->GetRoleInfo(), status);
    });
    if (code >= 2) {
        // Nothing is kept of a failed read, so the next call asks again.
        RemoveItem(server.m_caches->access.userRoles, item);
        return nullptr;
    }
    return item->GetRoleInfo();
}

bool CKivServerRolesPart::GetUserRoleNames(CGNStringList& out, const CGNString& application)
{
    // Unlike GetApplicationRoleNames, this empties out first, so a failed read leaves it empty.
    out.Free();
    const KivRoleInfoList* roles = LoadUserRoles(application);
    AddRoleTexts(out, roles, [](const KivRoleInfoStruct& role) { return RoleName(role); });
    return roles != nullptr;
}

bool CKivServerRolesPart::GetUserRoleIdTexts(CGNStringList& out, const CGNString& application)
{
    out.Free();
    const KivRoleInfoList* roles = LoadUserRoles(application);
    AddRoleTexts(out, roles, [](const KivRoleInfoStruct& role) { return IdText(role.roleId); });
    return roles != nullptr;
}

bool CKivServerRolesPart::GetUserRoleIds(CKivInternalIdList& out, const CGNString& application)
{
    CKivServer& server = KivServerOf(*this);
    CGNStringList texts;
    // The result is held until the end, so out is emptied and refilled even when the read fails.
    const bool read = GetUserRoleIdTexts(texts, application);
    out.Free(true);
    for (int i = 0; i < texts.GetCount(); ++i) {
        // The cast keeps the bits of a negative id: "-5" is stored as 4294967291.
        const uint32_t id = static_cast<uint32_t>(texts.GetItem(i)->Number());
        // The ids added before a failure remain in out.
        if (!out.Add(CKivInternalId(&id))) {
            return KivAnswerNotKept(&server.m_lastStatus);
        }
    }
    return read;
}

// Asks the server on each call and keeps nothing; the messages go to the caller's status list.
int32_t CKivServerRolesPart::GetUserRoleListRaw(KivRoleInfoList* out, const CGNString& application, KivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    if (application.IsEmpty()) {
        // This 0 comes back without a call, with out and status untouched, so the caller must have
        // initialised both.
        return 0;
    }
    OSKeepAwake awake(1);
    const CKivNameType name(application);
    return KivCallApi(CKivStatusTarget::ApiList(status), [&](KivStatusList* apiStatus) {
        CKivControlStruct& control = server.m_control;
        return ClientApiGetListRole(&control, name.GetName(), control.user, control.password, out, apiStatus);
    });
}

bool CKivServerRolesPart::IsApplicationRole(const CGNString& role, const CGNString& application, bool byId)
{
    KivRoleInfoList* roles = nullptr;
    if (application.IsEmpty() || GetApplicationRoleList(&roles, application, false) == 0) {
        return false;
    }
    // With byId only the id is compared, so a role that merely has this text as its name does not
    // match.
    if (byId) {
        return FindRoleById(roles, role) != nullptr;
    }
    if (FindRoleByName(roles, role) != nullptr) {
        return true;
    }
    // The name is tried first, then the id, and only for texts with a minus sign: a role with id 5
    // is found by "5" only with byId.
    return IsRoleIdText(role) && FindRoleById(roles, role) != nullptr;
}

bool CKivServerRolesPart::GetRoleIdText(const CGNString& roleName, CGNString* outId, const CGNString& application, bool force)
{
    // outId is emptied before the names are read, so it must not be the same object as roleName or
    // application.
    if (outId != nullptr) {
        outId->Empty();
    }
    KivRoleInfoList* roles = nullptr;
    if (roleName.IsEmpty() || application.IsEmpty() || GetApplicationRoleList(&roles, application, force) == 0) {
        return false;
    }
    CGNString id;
    if (const KivRoleInfoStruct* role = FindRoleByName(roles, roleName)) {
        id = IdText(role->roleId);
    } else if (IsRoleIdText(roleName)) {
        id = roleName;
    } else {
        return false;
    }
    if (outId != nullptr) {
        *outId = id;
    }
    return true;
}

// The same translation as GetRoleIdText, but always from kept roles when there are any, and with
// an empty text as the sign of failure.
CGNString CKivServerRolesPart::GetRoleId(const CGNString& roleName, const CGNString& application)
{
    KivRoleInfoList* roles = nullptr;
    if (application.IsEmpty() || GetApplicationRoleList(&roles, application, false) == 0) {
        return CGNString();
    }
    if (const KivRoleInfoStruct* role = FindRoleByName(roles, roleName)) {
        return IdText(role->roleId);
    }
    return IsRoleIdText(roleName) ? roleName : CGNString();
}

void CKivServerRolesPart::GetRoleName(const CGNString& idText, CGNString* outName, const CGNString& application)
{
    if (outName == nullptr) {
        return;
    }
    *outName = idText;
    // The id text already stands in outName, so it remains the answer when the roles cannot be
    // read or none has that id.
    KivRoleInfoList* roles = nullptr;
    if (application.IsEmpty() || GetApplicationRoleList(&roles, application, false) == 0) {
        return;
    }
    if (const KivRoleInfoStruct* role = FindRoleById(roles, idText)) {
        *outName = RoleName(*role);
    }
}
