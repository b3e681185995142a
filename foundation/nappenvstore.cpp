/*
 * Turns user names into registry paths, home folders into file paths, and the host's application
 * object into its preference set and profile name. Nothing is cached, so each call reflects the
 * application object as it is then.
 */
#include "foundation/nappenvstore.h"

#include <cstring>

#include "platform/mfc/afxapp.h"

namespace appenv {

bool IsValidUserName(const char* user)
{
    return user != nullptr && *user != '\0' && std::strchr(user, '\\') == nullptr;
}

bool UserKeyPath(const char* user, std::string& path)
{
    if (!IsValidUserName(user)) {
        return false;
    }
    path = std::string(kUsersPath) + "\\" + user;
    return true;
}

CGNString MakeHomeFilePath(const char* folder, const char* name)
{
    std::string path = folder != nullptr ? folder : "";
    // Thus "C:\Home" and "kiv.ini" give "C:\Home/kiv.ini".
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += '/';
    }
    path += name != nullptr ? name : "";
    return CGNString(std::move(path));
}

IKivPreferenceSet* HostPreferenceSet()
{
    return dynamic_cast<IKivPreferenceSet*>(AfxGetApp());
}

const char* HostProfileName()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pszProfileName : nullptr;
}

}  // namespace appenv
