// The single sign-on module for tests and the demo host: it answers from the profile
// "KivSSOInfo.ini" of the settings folder, which a test writes:
//   [Credentials] User, Password, Authentication, UsePrefServer, Servers (the count)
//   [Server<n>]   Name, TCPPort, RPCNumber (n from 0)
// Texts are cut to their buffers, always ended by NUL. The file holds a password in the clear:
// it is test data, never a user's.
#include <cstdio>

#include "platform/sso/kivsso.h"
#include "platform/win32/winprofile.h"

namespace {

constexpr const char* kProfile = "KivSSOInfo.ini";

void ReadText(const char* section, const char* key, char* buffer, int size) {
    if (buffer && size > 0) GetPrivateProfileStringA(section, key, "", buffer, static_cast<DWORD>(size), kProfile);
}

int ReadInt(const char* section, const char* key, int defaultValue) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, kProfile));
}

}  // namespace

extern "C" void KivGetSSOLoginCrendentials(KivSSOUserCredentialsStruct* credentials) {
    if (!credentials) return;
    ReadText("Credentials", "User", credentials->user, kKivSSOUserSize);
    ReadText("Credentials", "Password", credentials->password, kKivSSOPasswordSize);
    ReadText("Credentials", "Authentication", credentials->authentication, kKivSSOAuthenticationSize);
    credentials->usePrefServer = ReadInt("Credentials", "UsePrefServer", 0);
    int servers = ReadInt("Credentials", "Servers", 0);
    credentials->serverCount = servers > 0 ? servers : 0;
}

extern "C" void KivGetSSOServerInformation(KivSSOServerInformation* servers) {
    if (!servers) return;
    int count = ReadInt("Credentials", "Servers", 0);
    for (int i = 0; i < count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "Server%d", i);
        ReadText(section, "Name", servers[i].server, kKivSSOServerSize);
        servers[i].tcpPort = ReadInt(section, "TCPPort", -1);
        servers[i].rpcNumber = ReadInt(section, "RPCNumber", -1);
    }
}
