// Where the client environment keeps its values, shared by the parts of CAppEnv.
#pragma once

#include <string>

#include "foundation/kivpreferenceset.h"
#include "platform/ncmn/gnstring.h"

namespace appenv {

// The registry root and paths of the current user's values.
constexpr const char* kRoot = "SOFTWARE";
constexpr const char* kUsersPath = "Melvane\\KivUser\\Users";
constexpr const char* kAdminPath = "Melvane\\Kiv System Administrator";
// The trace source of every traced CAppEnv member.
constexpr const char* kTraceFile = "NAppEnvironment";

// Whether the name can name the user's own subkey: not empty, no backslash.
[[nodiscard]] bool IsValidUserName(const char* user);
// "Melvane\KivUser\Users\<user>"; false for a name that is not valid.
[[nodiscard]] bool UserKeyPath(const char* user, std::string& path);

// The folder and the name joined with "/", none added after a folder that ends in "/" or "\";
// the name alone for an empty folder.
CGNString MakeHomeFilePath(const char* folder, const char* name);

// The host application object's preference set, looked for anew at each call; null when the
// application object is none.
IKivPreferenceSet* HostPreferenceSet();
// The application object's profile name; null without an application object.
const char* HostProfileName();

}  // namespace appenv
