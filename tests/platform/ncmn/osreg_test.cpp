/*
 * Exercises the calls that keep text and 32-bit number values in the registry, and the one that
 * reads a setting from an ini file. A registry value is addressed by a key path, a value name and
 * a root, and the calls return 1 on success and 0 otherwise. A get also takes a default, which it
 * stores in the output when it cannot deliver the value.
 */
#include "platform/ncmn/osreg.h"

#include "platform/win32/winreg.h"
#include "tests/platform/win32/settings_test_support.h"

namespace osreg_test {

// Relative to the root argument: with "SOFTWARE" it means this path below Software in
// HKEY_CURRENT_USER, as the direct RegOpenKeyExA call shows.
constexpr const char* kUsers = "Melvane\\KivUser\\Users";

using OSRegTest = SettingsTest;

TEST_F(OSRegTest, TextAndNumberValuesRoundTripBelowTheRootOfTheUsersHive)
{
    EXPECT_EQ(OSSetSystemConfigReg("alice", kUsers, "USER1", "SOFTWARE"), 1);
    EXPECT_EQ(OSSetSystemConfigReg(int32_t{-1}, kUsers, "LastUserLoggedIn", "SOFTWARE"), 1);
    EXPECT_EQ(OSSetSystemConfigReg("x", "Melvane\\KivUser\\Users\\alice", "LastPrefServer", "SOFTWARE"), 1);

    CGNString text;
    int32_t number = 0;
    // Value name and root are found whatever their case.
    EXPECT_EQ(OSGetSystemConfigReg(text, "", kUsers, "user1", "software"), 1);
    EXPECT_EQ(text, "alice");
    // The default 5 differs from the stored -1, so the result must come from the registry.
    EXPECT_EQ(OSGetSystemConfigReg(number, 5, kUsers, "LastUserLoggedIn", "SOFTWARE"), 1);
    EXPECT_EQ(number, -1);

    // The same key as the direct registry calls of the users manager see it.
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // Removing the subkey takes its LastPrefServer value along, so the get below finds nothing.
    EXPECT_EQ(RegDeleteKeyA(key, "alice"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(OSGetSystemConfigReg(text, nullptr, "Melvane\\KivUser\\Users\\alice", "LastPrefServer", "SOFTWARE"), 0);
}

TEST_F(OSRegTest, MissingOrMistypedValuesGiveTheDefault)
{
    // The old content shows that a failed get overwrites the output instead of leaving it.
    CGNString text = "stale";
    int32_t number = 0;
    EXPECT_EQ(OSGetSystemConfigReg(text, "fallback", kUsers, "USER1", "SOFTWARE"), 0);
    EXPECT_EQ(text, "fallback");
    EXPECT_EQ(OSGetSystemConfigReg(text, nullptr, kUsers, "USER1", "SOFTWARE"), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(OSGetSystemConfigReg(number, -1, kUsers, "LastUserLoggedIn", "SOFTWARE"), 0);
    EXPECT_EQ(number, -1);

    // Types are not converted: the text "3" read as a number gives the default -1, not 3.
    ASSERT_EQ(OSSetSystemConfigReg("3", kUsers, "LastUserLoggedIn", "SOFTWARE"), 1);
    EXPECT_EQ(OSGetSystemConfigReg(number, -1, kUsers, "LastUserLoggedIn", "SOFTWARE"), 0);
    EXPECT_EQ(number, -1);
    ASSERT_EQ(OSSetSystemConfigReg(int32_t{1}, kUsers, "USER1", "SOFTWARE"), 1);
    EXPECT_EQ(OSGetSystemConfigReg(text, "fallback", kUsers, "USER1", "SOFTWARE"), 0);
    EXPECT_EQ(text, "fallback");
}

TEST_F(OSRegTest, DeletingRemovesOnlyThatValue)
{
    ASSERT_EQ(OSSetSystemConfigReg("a", kUsers, "USER2", "SOFTWARE"), 1);
    ASSERT_EQ(OSSetSystemConfigReg("/home/a", kUsers, "KIVPATH2", "SOFTWARE"), 1);
    // The first delete finds USER2 in another case; the second returns 0 because the value is
    // gone, as does one below a key that does not exist.
    EXPECT_EQ(OSDelSystemConfigReg(kUsers, "user2", "SOFTWARE"), 1);
    EXPECT_EQ(OSDelSystemConfigReg(kUsers, "USER2", "SOFTWARE"), 0);
    EXPECT_EQ(OSDelSystemConfigReg("Melvane\\Nothing", "USER2", "SOFTWARE"), 0);
    CGNString text;
    EXPECT_EQ(OSGetSystemConfigReg(text, "", kUsers, "KIVPATH2", "SOFTWARE"), 1);
    EXPECT_EQ(text, "/home/a");
}

TEST_F(OSRegTest, ConfigurationValuesComeFromTheIniFile)
{
    std::filesystem::create_directories(root_ / "home");
    // The value of 1000 characters shows that a long setting comes back uncut.
    WriteText(root_ / "home" / "kiv.ini", "[Accessibility]\nAccessibleMode=2\n[User]\nLong=" + std::string(1000, 'v') + "\n");
    // The last separator is a backslash, which the ini reader has to accept in a path.
    std::string ini = (root_ / "home").string() + "\\kiv.ini";
    EXPECT_EQ(OSGetConfig(ini.c_str(), "ACCESSIBILITY", "accessiblemode", "0"), "2");
    EXPECT_EQ(OSGetConfig(ini.c_str(), "Accessibility", "Missing", "0"), "0");
    EXPECT_EQ(OSGetConfig((root_ / "none.ini").c_str(), "Accessibility", "AccessibleMode", "0"), "0");
    EXPECT_EQ(OSGetConfig(ini.c_str(), "User", "Long", nullptr), std::string(1000, 'v'));
}

}  // namespace osreg_test
