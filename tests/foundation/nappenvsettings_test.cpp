// Client settings: every setting through its store (the host's profile file, the host's
// preference set, the registry, kiv.ini) with its default, the registry-first reads, and the
// password seed.
#include "foundation/nappenvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/clientidentity.h"
#include "foundation/kivmemorypreferenceset.h"
#include "platform/mfc/afxapp.h"
#include "platform/ncmn/osreg.h"
#include "platform/win32/winprofile.h"
#include "platform/win32/winsys.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/testnames.h"

namespace nappenvsettings_test {

// The registry path that the tests use, below "SOFTWARE", for the log path and the language
// notice.
constexpr const char* kUsers = "Melvane\\KivUser\\Users";
constexpr const char* kHome = "/h/u";

using ClientSettingsTest = SettingsTest;

// A host whose application object is also its preference set.
class PreferenceApp : public CWinApp, public CKivMemoryPreferenceSet
{
public:
    // Constructing a CWinApp makes it the application object, which is how CAppEnv reaches it
    // without a parameter. The name also gives the profile, "AppEnvHost.INI".
    PreferenceApp()
        : CWinApp("AppEnvHost")
    {
    }
};

// Puts '|' between the items, so that empty or extra items in a list would show in the text.
std::string Joined(const CGNStringList& list)
{
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i) {
        text += (i > 0 ? "|" : "") + std::string(list.GetItem(i)->CStr());
    }
    return text;
}

// The call gives both thresholds at once; the flag picks one, so that each has its own row in the
// table.
std::string Thresholds(bool level)
{
    unsigned int levels = 0, items = 0;
    CAppEnv::GetMenuThresholds(levels, items);
    return std::to_string(level ? levels : items);
}

// Checks that the macro and report lists agree in return value and content, then gives one of
// them. "stale" is put only in the report list beforehand: the two can match only if the call
// replaces what a list held.
std::string MacroFolders()
{
    CGNStringList macros;
    CGNStringList reports;
    reports.AddItem("stale");
    EXPECT_EQ(CAppEnv::GetMacroPathList(CGNString(kHome), macros),
              CAppEnv::GetReportPathList(CGNString(kHome), reports));
    EXPECT_EQ(Joined(macros), Joined(reports));
    return Joined(macros);
}

// One row of the table. The stored text and the text read back are separate because reading may
// convert: "a;;b" is read as the folders "a" and "b".
struct ProfileSetting
{
    const char* name;
    const char* section;
    const char* key;
    std::function<std::string()> read;
    std::function<void()> write;  // null: the host's own setting, which the test stores
    // What the read gives while the store holds nothing for the key.
    std::string defaultValue;
    std::string stored;
    std::string readBack;
};

// The rows also pin conversions. OpenListAtStart is set to 5 but stored as 1. The stored -1 of the
// extra long timeout comes back as the unsigned 4294967295. Both threshold rows write 6 and 300
// together and each checks its own key. Some keys contain spaces, so the name of the test comes
// from the separate name column.
const ProfileSetting kProfileSettings[] = {
    {"MenuStyle", "Menus", "Style", [] { return std::to_string(CAppEnv::GetMenuDisplayMethod()); },
     [] { CAppEnv::SetMenuDisplayMethod(3); }, "1", "3", "3"},
    {"LevelThreshold", "Menus", "LevelThreshold", [] { return Thresholds(true); },
     [] { CAppEnv::SetMenuThresholds(6, 300); }, "4", "6", "6"},
    {"ItemsThreshold", "Menus", "ItemsThreshold", [] { return Thresholds(false); },
     [] { CAppEnv::SetMenuThresholds(6, 300); }, "200", "300", "300"},
    {"OpenListAtStart", "Menus", "OpenListAtStart", [] { return std::to_string(CAppEnv::ExpandMenuItemsAtStartup()); },
     [] { CAppEnv::ExpandMenuItemsAtStartup(5); }, "0", "1", "1"},
    {"StepSize", "Move", "StepSize", [] { return std::to_string(CAppEnv::GetArrowKeyStepSize()); },
     [] { CAppEnv::SetArrowKeyStepSize(20); }, "10", "20", "20"},
    {"MaxInQuery", "Query", "MaxInQuery", [] { return std::to_string(CAppEnv::GetMaxInQuery()); },
     [] { CAppEnv::SetMaxInQuery(250); }, "1000", "250", "250"},
    {"LimitItemsReturn", "Query", "LimitItemsReturn", [] { return std::to_string(CAppEnv::GetIsLimitedQuery()); },
     [] { CAppEnv::SetIsLimitedQuery(0); }, "1", "0", "0"},
    {"CloseAfterSubmit", "Submit", "CloseAfterSubmit",
     [] { return std::to_string(CAppEnv::GetCloseAfterSubmitAction()); }, nullptr, "0", "2", "2"},
    {"RPCTimeoutNormal", "Network", "RPCTimeout Normal", [] { return std::to_string(CAppEnv::GetRPCTimeoutNormal()); },
     nullptr, "0", "30", "30"},
    {"RPCTimeoutLong", "Network", "RPCTimeout Long", [] { return std::to_string(CAppEnv::GetRPCTimeoutLong()); },
     nullptr, "0", "600", "600"},
    {"RPCTimeoutExtraLong", "Network", "RPCTimeout Extra Long",
     [] { return std::to_string(CAppEnv::GetRPCTimeoutXLong()); }, nullptr, "0", "-1", "4294967295"},
    {"MacroFolders", "User", "KivPath", MacroFolders, nullptr, "/h/u/KivCmds", "a;;b", "a|b"},
    {"ShowLangDLLNotFound", "User", "ShowLangDLLNotFound",
     [] { return std::to_string(CAppEnv::GetShouldShowLangDLLNotFound()); }, nullptr, "1", "0", "0"},
};

// The bool says whether the application object is also a preference set, so each setting runs once
// against either store.
class ProfileSettingTest : public SettingsTest, public ::testing::WithParamInterface<std::tuple<ProfileSetting, bool>>
{
};

TEST_P(ProfileSettingTest, RoundTripsThroughTheHostsStore)
{
    const auto& [setting, throughSet] = GetParam();
    std::unique_ptr<CWinApp> app;
    // A second, non-owning pointer to the object that app owns. It is needed because the functions
    // of the preference set cannot be reached through a CWinApp pointer.
    PreferenceApp* set = nullptr;
    if (throughSet) {
        set = new PreferenceApp;
        app.reset(set);
    } else {
        app = std::make_unique<CWinApp>("AppEnvHost");
    }
    // Must come before the write: it proves the default on an empty store, and that a value read
    // later comes from this test.
    EXPECT_EQ(setting.read(), setting.defaultValue);
    if (setting.write) {
        setting.write();
    } else if (set != nullptr) {
        CGNString value(setting.stored.c_str());
        // This call is the test's own and passes no profile name. It is removed from the record of
        // calls, or the check of the profile name at the end would fail on it.
        set->SetValue(setting.key, value, setting.section, nullptr);
        set->ClearCalls();
    } else {
        app->WriteProfileString(setting.section, setting.key, setting.stored.c_str());
    }

    // Looks into the store itself, not through CAppEnv, so a setter and getter that agreed on a
    // wrong key or section would still be found out.
    if (set != nullptr) {
        CGNString value;
        ASSERT_TRUE(set->Lookup(setting.key, setting.section, value));
        EXPECT_EQ(value, setting.stored.c_str());
        EXPECT_FALSE(std::filesystem::exists(settings_ / "AppEnvHost.INI")) << "nothing goes to the profile";
    } else {
        // "-" is no stored value in the table, so a missing key cannot pass for a match.
        EXPECT_EQ(app->GetProfileString(setting.section, setting.key, "-"), setting.stored.c_str());
    }
    EXPECT_EQ(setting.read(), setting.readBack);

    if (set != nullptr) {
        for (const auto& call : set->GetCalls()) {
            // Only calls for this key are compared, since one setter may store several:
            // SetMenuThresholds writes the level and the item threshold under different keys.
            if (call.key == setting.key) {
                EXPECT_EQ(call.section, setting.section);
                EXPECT_EQ(call.profile, "AppEnvHost.INI") << "the application's profile name goes with each call";
            }
        }
    }
}

// Combines every row with both stores and adds the store to the name of the test, because names
// within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Table, ProfileSettingTest,
                         ::testing::Combine(::testing::ValuesIn(kProfileSettings), ::testing::Bool()),
                         [](const auto& info) {
                             return TestNameOf(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "ThroughASet" : "InTheProfile");
                         });

// With no application object there is no store: the setter is without effect and raises no error,
// and the getters go on giving their defaults.
TEST_F(ClientSettingsTest, WithoutAnApplicationObjectTheDefaultsHold)
{
    EXPECT_EQ(CAppEnv::GetMaxInQuery(), 1000);
    CAppEnv::SetMaxInQuery(5);
    EXPECT_EQ(CAppEnv::GetMaxInQuery(), 1000);
    EXPECT_EQ(MacroFolders(), "/h/u/KivCmds");
}

TEST_F(ClientSettingsTest, TheRegistryHoldsTheLanguageNoticeBeforeTheProfile)
{
    CWinApp app("AppEnvHost");
    app.WriteProfileInt("User", "ShowLangDLLNotFound", 0);
    EXPECT_EQ(CAppEnv::GetShouldShowLangDLLNotFound(), 0) << "no registry value: the profile's";
    // Any nonzero value is stored as 1, here in the registry. The profile keeps its earlier 0, so
    // the two stores now disagree and the next read shows which one wins.
    CAppEnv::SetShouldShowLangDLLNotFound(7);
    int32_t stored = 0;
    ASSERT_EQ(OSGetSystemConfigReg(stored, 0, kUsers, "ShowLangDLLNotFound", "SOFTWARE"), 1);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(app.GetProfileInt("User", "ShowLangDLLNotFound", 9), 0u) << "the registry took it";
    EXPECT_EQ(CAppEnv::GetShouldShowLangDLLNotFound(), 1);
    // The reverse case, registry 0 and profile 1. Together with the read above it shows that the
    // registry decides whichever value it holds, not just when it says yes.
    OSSetSystemConfigReg(0, kUsers, "ShowLangDLLNotFound", "SOFTWARE");
    app.WriteProfileInt("User", "ShowLangDLLNotFound", 1);
    EXPECT_EQ(CAppEnv::GetShouldShowLangDLLNotFound(), 0);
}

TEST_F(ClientSettingsTest, TheLanguageNoticeGoesToTheProfileWhenTheRegistryCannotTakeIt)
{
    CWinApp app("AppEnvHost");
    // A directory takes the place of the registry file, so the value cannot be stored there and
    // the setter has to turn to the profile.
    std::filesystem::create_directories(settings_ / "user.reg");
    CAppEnv::SetShouldShowLangDLLNotFound(0);
    // The fallback of 9 tells a stored 0 from a missing value.
    EXPECT_EQ(app.GetProfileInt("User", "ShowLangDLLNotFound", 9), 0u);
    EXPECT_EQ(CAppEnv::GetShouldShowLangDLLNotFound(), 0);
}

// One value kept in the registry. The last member says what a failed read does to the caller's
// string: empty it or leave it as it was.
struct RegistrySetting
{
    const char* name;
    const char* path;
    const char* value;
    std::function<unsigned char(CGNString&)> read;
    std::function<unsigned char(const char*)> write;
    bool emptiesWhenMissing;
};

// The log path is the one row whose read leaves the caller's string alone when nothing is stored.
// The write functions pass a local copy of the text to the setters, so the constant itself is
// never handed out for change.
const RegistrySetting kRegistrySettings[] = {
    {"LogPath", kUsers, "LogPath", CAppEnv::GetLogPathKey,
     [](const char* text) {
         std::string copy = text;
         return CAppEnv::SetLogPathKey(copy.data());
     },
     false},
    {"SyncSearchDatabase", "Melvane\\Kiv System Administrator", "SyncSearchDatabase", CAppEnv::GetSynchSearchDBStatus,
     [](const char* text) {
         CGNString copy(text);
         return CAppEnv::SetSynchSearchDBStatus(copy);
     },
     true},
    {"LastSyncServer", "Melvane\\Kiv System Administrator", "LastSyncServer", CAppEnv::GetLastSyncServer,
     [](const char* text) {
         CGNString copy(text);
         return CAppEnv::SetLastSyncServer(copy);
     },
     true},
};

class RegistrySettingTest : public SettingsTest, public ::testing::WithParamInterface<RegistrySetting>
{
};

TEST_P(RegistrySettingTest, RoundTripsThroughTheRegistry)
{
    const RegistrySetting& setting = GetParam();
    // A non-empty start value, without which emptying the string and leaving it alone would look
    // the same.
    CGNString value("held");
    EXPECT_EQ(setting.read(value), 0);
    EXPECT_EQ(value, setting.emptiesWhenMissing ? "" : "held");
    ASSERT_EQ(setting.write("/var/log/kiv x"), 1);
    CGNString stored;
    // Reads the registry directly to pin the path and value name, which a round trip through
    // CAppEnv alone would not show. The blank in the text must survive as well.
    ASSERT_EQ(OSGetSystemConfigReg(stored, "", setting.path, setting.value, "SOFTWARE"), 1);
    EXPECT_EQ(stored, "/var/log/kiv x");
    EXPECT_EQ(setting.read(value), 1);
    EXPECT_EQ(value, "/var/log/kiv x");
}

INSTANTIATE_TEST_SUITE_P(Table, RegistrySettingTest, ::testing::ValuesIn(kRegistrySettings),
                         NameOfCase());

// Gives each test a home directory of its own, at first without a kiv.ini, so that a missing file
// can be tested before one is written.
class KivIniTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        std::filesystem::create_directories(home_);
    }

    void WriteIni(const std::string& text) { WriteText(home_ / "kiv.ini", text); }
    // The end is added to the path as it stands, to try a home directory with and without a
    // closing separator.
    CGNString Home(const char* end = "") const { return CGNString((home_.string() + end).c_str()); }

    const std::filesystem::path home_ = root_ / "home";
};

TEST_F(KivIniTest, TheUsersValuesAreReadFromKivIni)
{
    // The arrays have the sizes that the results are cut to. They start as "-" so that the failed
    // read below can be seen to empty the user.
    char user[255] = "-";
    char password[31] = "-";
    EXPECT_EQ(CAppEnv::GetUserAndPassword(Home(), user, password), 0);
    EXPECT_STREQ(user, "");

    // Both long values exceed their arrays: 40 characters of password are cut to 30 and 300 of
    // path to 254, each leaving room for the terminating NUL.
    WriteIni("[User]\nUser=ann\nPassword=" + std::string(40, 'p') + "\n[Desktop]\nPromptForLogin=1\n"
             "[Debug]\nActiveLinkFile=" + std::string(300, 'f') + "\n");
    EXPECT_EQ(CAppEnv::GetUserAndPassword(Home("/"), user, password), 1);
    EXPECT_STREQ(user, "ann");
    EXPECT_EQ(std::string(password), std::string(30, 'p'));

    char path[255];
    CGNString home = Home();
    EXPECT_EQ(CAppEnv::GetWorkflowLogPath(home, path), 1);
    EXPECT_EQ(std::string(path), std::string(254, 'f'));
}

TEST_F(KivIniTest, TheWorkflowLogPathComesFromTheSetWithKivIniAsProfile)
{
    // As this application is also a preference set, the path is taken from the set, and no kiv.ini
    // exists in this test. The read before the value is stored must return 0 and still empty the
    // array.
    PreferenceApp app;
    char path[255] = "-";
    CGNString home = Home();
    EXPECT_EQ(CAppEnv::GetWorkflowLogPath(home, path), 0);
    EXPECT_STREQ(path, "");
    CGNString value(std::string(300, 'w').c_str());
    app.SetValue("ActiveLinkFile", value, "Debug", nullptr);
    EXPECT_EQ(CAppEnv::GetWorkflowLogPath(home, path), 1);
    EXPECT_EQ(std::string(path), std::string(254, 'w'));
    // The last recorded call is the read by CAppEnv. It names kiv.ini in the home directory as the
    // profile, not the profile of the application.
    EXPECT_EQ(app.GetCalls().back().profile, home_.string() + "/kiv.ini");
}

TEST_F(KivIniTest, PromptForLoginGivesBackTheKivIniPathWithOneSeparator)
{
    WriteIni("[Desktop]\nPromptForLogin=1\n");
    for (const char* end : {"", "/", "\\"}) {
        // Made anew for each round, because the call replaces the home directory in this string
        // with the path of kiv.ini.
        CGNString home = Home(end);
        EXPECT_EQ(CAppEnv::PromptForLogin(home), 1) << end;
        // A closing '/' or '\' is kept and none is doubled; only a home directory without one gets
        // a '/'.
        EXPECT_EQ(home, (home_.string() + (*end != '\0' ? end : "/") + "kiv.ini").c_str());
    }
    CGNString other((root_ / "nowhere").c_str());
    EXPECT_EQ(CAppEnv::PromptForLogin(other), 0);
}

// The sum of the text's bytes, each taken as signed.
ULONG SignedSum(const std::string& text)
{
    ULONG sum = 0;
    for (char c : text) {
        // Going through signed char makes bytes above 127 negative: 0xC3 counts as -61. Converted
        // to the unsigned type it wraps, so adding it lowers the sum by 61. A plain char would
        // depend on the platform's signedness.
        sum += static_cast<ULONG>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return sum;
}

TEST(PasswordSeedTest, IsTheSignedSumOfAdapterAddressUserAndText)
{
    std::string address;
    ULONG size = 0;
    // The first call has no buffer and only asks for the size. Any other result leaves the address
    // empty, and the expected seed then rests on the user name alone.
    if (GetAdaptersInfo(nullptr, &size) == ERROR_BUFFER_OVERFLOW) {
        // The division rounds down, so one element more makes sure that the buffer holds the whole
        // size asked for.
        std::vector<IP_ADAPTER_INFO> adapters(size / sizeof(IP_ADAPTER_INFO) + 1);
        size = static_cast<ULONG>(adapters.size() * sizeof(IP_ADAPTER_INFO));
        ASSERT_EQ(GetAdaptersInfo(adapters.data(), &size), ERROR_SUCCESS);
        // Twelve hexadecimal digits and the NUL. Only the first adapter counts, in upper case and
        // without separators, since other characters would change the sum.
        char text[13];
        const BYTE* b = adapters[0].Address;
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
        address = text;
    }
    const ULONG base = SignedSum(address + ClientGetOSUserName().str());
    // A null text is allowed and adds nothing to the sum.
    EXPECT_EQ(CAppEnv::GetKivIniPasswordSeed(nullptr), base);
    std::string text = "s\xC3\xA9";  // 's', then two bytes above 127
    // The bytes 0xC3 and 0xA9 count as 195 - 256 = -61 and 169 - 256 = -87. With 's' as 115 the
    // seed ends up 33 below the base; unsigned bytes would have raised it.
    EXPECT_EQ(CAppEnv::GetKivIniPasswordSeed(text.data()), base + 's' - 61 - 87);
}

} // namespace nappenvsettings_test
