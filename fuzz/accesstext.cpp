// Group and role texts as a user types them: the group lookups and the role lookups of a
// server connection read each text as a name or, when it is wholly a number, as an id. A text
// taken for an id must be nothing but its digits (after the '-' of a role id).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/server/kivembedded.h"

namespace {

constexpr const char* kApplication = "Helpdesk";

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
    std::abort();
}

bool IsDigits(const std::string& text, std::size_t from)
{
    if (text.size() <= from) {
        return false;
    }
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// One embedded server with groups and roles, and a connection that has read them once.
CKivServer& Connection()
{
    static std::shared_ptr<CKivEmbeddedServer> embedded = [] {
        auto server = CKivEmbeddedDirectory::Instance().CreateServer("fuzz");
        auto model = server->Lock();
        model->SetUser("demo", "secret");
        CKivEmbeddedAccess& access = model->GetAccess();
        access.PutGroup({0, 0, {"Public"}, 0});
        access.PutGroup({12, 1, {"Support", "Helpdesk", "12"}, 0});
        access.PutGroup({20, 1, {"Finance"}, 2});
        access.PutGroup({60000, 0, {"Dynamic"}, 0});
        access.SetUserGroups("demo", {12});
        access.PutRole(kApplication, {-1, "Manager", {12}});
        access.PutRole(kApplication, {-12, "Agent", {12}});
        access.PutRole(kApplication, {-5, "-12", {20}});
        return server;
    }();
    static CKivServer server("fuzz", "demo", "secret");
    return server;
}

bool IsGroupName(const std::string& text)
{
    for (const char* name : {"Public", "Support", "Helpdesk", "12", "Finance", "Dynamic"}) {
        if (text == name) {
            return true;
        }
    }
    return false;
}

bool IsRoleName(const std::string& text)
{
    return text == "Manager" || text == "Agent" || text == "-12";
}

void Groups(const std::string& text)
{
    CKivServer& server = Connection();
    const bool named = IsGroupName(text);
    if (server.IsGroupText(text.c_str()) && !named && !IsDigits(text, 0)) {
        Fail("group text taken for an id", text);
    }
    int32_t id = 0;
    if (server.FindGroupId(text.c_str(), &id, false) && !named && !IsDigits(text, 0)) {
        Fail("group name taken for an id", text);
    }
    if (server.GetGroupIdByName(text.c_str()) != 0 && !named && !IsDigits(text, 0)) {
        Fail("group name read as a number", text);
    }
}

void Roles(const std::string& text)
{
    CKivServer& server = Connection();
    const CGNString role(text.c_str());
    const bool named = IsRoleName(text);
    const bool idText = text.size() >= 2 && text[0] == '-' && IsDigits(text, 1);
    if (server.IsApplicationRole(role, kApplication, false) && !named && !idText) {
        Fail("role text taken for an id", text);
    }
    CGNString id;
    if (server.GetRoleIdText(role, &id, kApplication, false) && !named && (!idText || id != role)) {
        Fail("role id text not the text itself", text);
    }
    const CGNString byName = server.GetRoleId(role, kApplication);
    if (!byName.IsEmpty() && !named && !idText) {
        Fail("role name read as an id", text);
    }
    CGNString name;
    server.GetRoleName(role, &name, kApplication);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The lookups take C texts: the input up to its first terminator.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    Groups(text);
    Roles(text);
    return 0;
}
