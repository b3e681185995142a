// The single sign-on module as the login reaches it: loaded by name from the program's folder,
// its two entry points filling the login's records from the settings a test wrote, within the
// buffers' sizes.
#include "platform/sso/kivsso.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/winmodule.h"
#include "tests/platform/win32/settings_test_support.h"

namespace kivssoinfo_test {

using KivSSOInfoTest = SettingsTest;

// The folder is the running program's path cut just after its last '/', so the working directory
// plays no part. A path without '/' gives npos, and npos + 1 wraps to 0: the folder is then empty
// and the bare module name is loaded.
HMODULE LoadBesideProgram() {
    char program[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string folder = program;
    folder.resize(folder.find_last_of('/') + 1);
    return LoadLibraryA((folder + "KivSSOInfo.dll").c_str());
}

TEST_F(KivSSOInfoTest, FillsTheLoginsRecordsFromItsSettings) {
    std::filesystem::create_directories(settings_);
    // The forty letters of the password are more than its buffer takes, and the second server
    // leaves out its port, so one file covers a value cut short and a value not given.
    WriteText(settings_ / "KivSSOInfo.ini",
              "[Credentials]\nUser=Demo\nPassword=" + std::string(40, 'p') + "\nAuthentication=domain\n"
              "UsePrefServer=1\nServers=2\n[Server0]\nName=pref.example\nTCPPort=2020\n[Server1]\nName=other\n");
    HMODULE module = LoadBesideProgram();
    ASSERT_NE(module, nullptr);
    auto credentialsOf = reinterpret_cast<KivGetSSOLoginCrendentialsProc>(GetProcAddress(module, "KivGetSSOLoginCrendentials"));
    auto serversOf = reinterpret_cast<KivGetSSOServerInformationProc>(GetProcAddress(module, "KivGetSSOServerInformation"));
    ASSERT_NE(credentialsOf, nullptr);
    ASSERT_NE(serversOf, nullptr);

    // The password gets one byte more than the module may fill, set to 'x'; that byte, at index
    // kKivSSOPasswordSize, shows whether the copy stopped in time.
    std::vector<char> user(kKivSSOUserSize), password(kKivSSOPasswordSize + 1, 'x'), authentication(kKivSSOAuthenticationSize);
    KivSSOUserCredentialsStruct credentials{user.data(), password.data(), authentication.data(), 0, 0};
    credentialsOf(&credentials);
    EXPECT_STREQ(credentials.user, "Demo");
    EXPECT_EQ(std::string(credentials.password), std::string(kKivSSOPasswordSize - 1, 'p')) << "cut to its buffer";
    EXPECT_EQ(password[kKivSSOPasswordSize], 'x') << "nothing written past it";
    EXPECT_STREQ(credentials.authentication, "domain");
    EXPECT_EQ(credentials.usePrefServer, 1);
    // The call below takes the array without its length, so the count reported here must match the
    // two entries prepared for it.
    ASSERT_EQ(credentials.serverCount, 2);

    std::vector<char> names[2] = {std::vector<char>(kKivSSOServerSize), std::vector<char>(kKivSSOServerSize)};
    // Both numbers start at -1, so a setting missing from the file is seen as a number left as it
    // was.
    KivSSOServerInformation servers[2] = {{names[0].data(), -1, -1}, {names[1].data(), -1, -1}};
    serversOf(servers);
    EXPECT_STREQ(servers[0].server, "pref.example");
    EXPECT_EQ(servers[0].tcpPort, 2020);
    EXPECT_EQ(servers[0].rpcNumber, -1) << "not given";
    EXPECT_STREQ(servers[1].server, "other");
    EXPECT_EQ(servers[1].tcpPort, -1);
}

// The module loads and exports as before, but no settings file is written here: the call must
// still return, with an empty user and no servers.
TEST_F(KivSSOInfoTest, NoSettingsGiveNoUser) {
    HMODULE module = LoadBesideProgram();
    ASSERT_NE(module, nullptr);
    auto credentialsOf = reinterpret_cast<KivGetSSOLoginCrendentialsProc>(GetProcAddress(module, "KivGetSSOLoginCrendentials"));
    std::vector<char> user(kKivSSOUserSize), password(kKivSSOPasswordSize), authentication(kKivSSOAuthenticationSize);
    KivSSOUserCredentialsStruct credentials{user.data(), password.data(), authentication.data(), 0, 0};
    credentialsOf(&credentials);
    EXPECT_STREQ(credentials.user, "");
    EXPECT_EQ(credentials.serverCount, 0);
}

}  // namespace kivssoinfo_test
