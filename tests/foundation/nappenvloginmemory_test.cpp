// Login memory: the last user, password and authentication text per user, the remembered
// preference server, the protected form of passwords (and the clear values of earlier releases),
// names that would reach another key, and failures that write nothing.
#include "foundation/nappenvironment.h"

#include <gtest/gtest.h>

#include <string>

#include "crypt/cryptstate.h"
#include "crypt/enciphertext.h"
#include "platform/ncmn/osreg.h"
#include "tests/platform/win32/settings_test_support.h"

namespace nappenvloginmemory_test {

// Values of one user stand in a subkey named after that user, while LastUserLoggedIn stands at
// this key itself. A user name is therefore part of a key path.
constexpr const char* kUsers = "Melvane\\KivUser\\Users";

class LoginMemoryTest : public SettingsTest
{
protected:
    // The base class goes first because AddUser writes to the settings it prepares. Both names
    // have to be listed, ann in slot 1 and bob in slot 2, since the last user is remembered by
    // slot number.
    void SetUp() override
    {
        SettingsTest::SetUp();
        for (const char* name : {"ann", "bob"}) {
            CGNString user(name), home(("/home/" + std::string(name)).c_str());
            CAppEnv::AddUser(user, home);
        }
    }

    void TearDown() override
    {
        // One test replaces the key text. Putting the default back keeps later tests from
        // enciphering and reading their texts under the replaced one.
        CAppEnv::SetAuthenticationKeyText(CAppEnv::GetDefaultAuthenticationKeyText());
        SettingsTest::TearDown();
    }

    static unsigned char Remember(const char* user, const char* password)
    {
        // The call takes writable char pointers, so the literals are copied into strings that live
        // until it returns.
        std::string u = user, p = password;
        return CAppEnv::SetLastUserAndPassword(u.data(), p.data(), nullptr);
    }

    // "result user/password" of GetLastUserAndPassword.
    static std::string Last()
    {
        // The "-" marks show which buffers the call wrote. "0 -/-" means that neither was touched,
        // and "0 ann/" means that the user was filled in but the password was emptied.
        char user[255] = "-";
        char password[31] = "-";
        const unsigned char result = CAppEnv::GetLastUserAndPassword(user, password);
        return std::to_string(result) + " " + user + "/" + password;
    }

    // Three outcomes can be told apart: "0 " when nothing is stored, "1 " when a text is found but
    // does not read under the current key text, and "1 text" on success. The initial "stale" must
    // disappear in the first two.
    static std::string Authentication(const char* user)
    {
        CGNString text("stale");
        const unsigned char result = CAppEnv::GetLastAuthentication(CGNString(user), text);
        return std::to_string(result) + " " + text.CStr();
    }

    // Returns the value as it is stored, without undoing its protection. A missing value gives the
    // same empty text as an empty one.
    static CGNString Stored(const char* user, const char* value)
    {
        CGNString text;
        OSGetSystemConfigReg(text, "", (std::string(kUsers) + "\\" + user).c_str(), value, "SOFTWARE");
        return text;
    }

    // Every file of the settings folder, as one text.
    std::string AllSettings() const
    {
        // The order of the directory walk is unspecified, so the joined text is fit for searching
        // and not for comparing.
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(settings_)) {
            if (entry.is_regular_file()) {
                all += ReadText(entry.path());
            }
        }
        return all;
    }
};

// There is one last user but one authentication text per user: after bob is remembered, Last gives
// bob while the text of ann still reads back.
TEST_F(LoginMemoryTest, EachUserKeepsItsOwnPasswordAndAuthentication)
{
    ASSERT_EQ(Remember("ann", "ann-secret-pw"), 1);
    ASSERT_EQ(CAppEnv::SetLastAuthentication(CGNString("ann"), CGNString("ann-auth-text")), 1);
    EXPECT_EQ(Last(), "1 ann/ann-secret-pw");

    ASSERT_EQ(Remember("bob", "bob-secret-pw"), 1);
    ASSERT_EQ(CAppEnv::SetLastAuthentication(CGNString("bob"), CGNString("bob-auth-text")), 1);
    EXPECT_EQ(Last(), "1 bob/bob-secret-pw");
    EXPECT_EQ(Authentication("ann"), "1 ann-auth-text");
    EXPECT_EQ(Authentication("bob"), "1 bob-auth-text");
    EXPECT_EQ(Authentication("carl"), "0 ");

    // Neither the hive nor any other stored file holds a password or an authentication text.
    const std::string all = AllSettings();
    for (const char* secret : {"ann-secret-pw", "bob-secret-pw", "ann-auth-text", "bob-auth-text"}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    }
}

// The password buffer has 31 bytes, so 30 of the 40 characters come back with a terminator. Both
// writes still report success: a long value is shortened, not refused.
TEST_F(LoginMemoryTest, LongValuesAreCutToTheBuffers)
{
    const std::string password(40, 'p');
    const std::string authentication(3000, 'a');
    ASSERT_EQ(Remember("ann", password.c_str()), 1);
    EXPECT_EQ(Last(), "1 ann/" + password.substr(0, 30));
    ASSERT_EQ(CAppEnv::SetLastAuthentication(CGNString("ann"), CGNString(authentication.c_str())), 1);
    EXPECT_EQ(Authentication("ann"), "1 " + authentication.substr(0, 2047)) << "the longest text reads back";
}

TEST_F(LoginMemoryTest, AnOlderClearPasswordIsReadAndProtectedOnTheNextWrite)
{
    CGNString last("ann");
    // Last reads the password of the last user, so ann has to be made that user before a value
    // planted in her key can be seen.
    CAppEnv::SetLastUserLoggedIn(last);
    // Written directly and not through CAppEnv, which would store the protected form.
    OSSetSystemConfigReg("older-clear", (std::string(kUsers) + "\\ann").c_str(), "LastPassword", "SOFTWARE");
    EXPECT_EQ(Last(), "1 ann/older-clear");

    // A clear password that looks like the protected form is still a clear password.
    OSSetSystemConfigReg("protected:short", (std::string(kUsers) + "\\ann").c_str(), "LastPassword", "SOFTWARE");
    EXPECT_EQ(Last(), "1 ann/protected:short");

    ASSERT_EQ(Remember("ann", "older-clear"), 1);
    EXPECT_NE(Stored("ann", "LastPassword"), "older-clear");
    EXPECT_EQ(Last(), "1 ann/older-clear");
}

TEST_F(LoginMemoryTest, APasswordProtectedForAnotherKeyIsNotReturned)
{
    ASSERT_EQ(Remember("ann", "ann-secret-pw"), 1);
    // The key file is needed to undo the protection. Without it the stored password counts as
    // unreadable: the user still comes back, but with result 0 and an empty password, not the
    // stored bytes.
    std::filesystem::remove(settings_ / "protect.key");
    EXPECT_EQ(Last(), "0 ann/");
}

// With an empty name, the path of the user's own key would collapse to the users key itself. The
// call must therefore store -1 as the last user and write no password there.
TEST_F(LoginMemoryTest, AnEmptyUserForgetsTheLastUserWithoutWritingAtTheUsersKey)
{
    ASSERT_EQ(Remember("ann", "ann-secret-pw"), 1);
    ASSERT_EQ(Remember("", ""), 1);
    // Starts at 0 so that the expected -1 can only have come from the store.
    int32_t last = 0;
    OSGetSystemConfigReg(last, 0, kUsers, "LastUserLoggedIn", "SOFTWARE");
    EXPECT_EQ(last, -1);
    CGNString parent;
    EXPECT_EQ(OSGetSystemConfigReg(parent, "", kUsers, "LastPassword", "SOFTWARE"), 0);
    EXPECT_EQ(Last(), "0 -/-");
}

// "ann\..\bob" could lead from ann's key to bob's, and an empty name to the users key. Besides the
// refused results, the checks at the end make sure that neither place received a value.
TEST_F(LoginMemoryTest, ANameThatReachesAnotherKeyIsRefused)
{
    for (const char* user : {"ann\\..\\bob", "\\bob", ""}) {
        // For this call an empty name is valid and means that the last user is forgotten, so it
        // returns 1. The other calls refuse it.
        if (*user != '\0') {
            EXPECT_EQ(Remember(user, "pw"), 0) << user;
        }
        EXPECT_EQ(CAppEnv::SetLastAuthentication(CGNString(user), CGNString("auth")), 0) << user;
        EXPECT_EQ(CAppEnv::SetLastUserPrefServer(CGNString(user), 1, CGNString("p"), CGNString("1"), CGNString("2")),
                  0)
            << user;
        EXPECT_EQ(Authentication(user), "0 ") << user;
    }
    EXPECT_EQ(AllSettings().find(".."), std::string::npos);
    EXPECT_EQ(Stored("bob", "AuthenticationStr"), "");
    CGNString parent;
    EXPECT_EQ(OSGetSystemConfigReg(parent, "", kUsers, "AuthenticationStr", "SOFTWARE"), 0);
}

TEST_F(LoginMemoryTest, AnEncipheringFailureWritesNothing)
{
    ASSERT_EQ(CAppEnv::SetLastAuthentication(CGNString("ann"), CGNString("kept")), 1);
    // The stored form is kept for comparison: if it is unchanged after the failure, the value was
    // neither cleared nor partly replaced.
    const CGNString before = Stored("ann", "AuthenticationStr");
    // Without OpenSSL's legacy provider the cipher of the stored texts is not available.
    CTempFolder noProviders("vorlix-noproviders");
    CryptResetForTests(noProviders.Path().c_str());
    const unsigned char result = CAppEnv::SetLastAuthentication(CGNString("ann"), CGNString("replaced"));
    // The providers come back before the checks because reading "kept" needs the cipher too. That
    // is why the result is held in a variable first.
    CryptResetForTests();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Stored("ann", "AuthenticationStr"), before);
    EXPECT_EQ(Authentication("ann"), "1 kept");
}

TEST_F(LoginMemoryTest, TheAuthenticationKeyTextIsASettingWithTheOlderDefault)
{
    EXPECT_EQ(CAppEnv::GetAuthenticationKeyText(), "  quenfil-dax-morb: ");
    // A value stored by an earlier release, under the built-in key text, still reads.
    char* older = nullptr;
    // This function reports success with 0, unlike the CAppEnv calls, which return 1. It allocates
    // the text it returns, so the caller frees it, and only after the registry write has used it.
    ASSERT_EQ(EncryptCharData(1, "older-auth", "  quenfil-dax-morb: ", &older), 0);
    OSSetSystemConfigReg(older, (std::string(kUsers) + "\\ann").c_str(), "AuthenticationStr", "SOFTWARE");
    free(older);
    EXPECT_EQ(Authentication("ann"), "1 older-auth");

    EXPECT_EQ(CAppEnv::SetAuthenticationKeyText("too short"), 0);
    // This key text has 20 characters, as the default has; the refused one above has 9.
    ASSERT_EQ(CAppEnv::SetAuthenticationKeyText("another-key-text-20c"), 1);
    EXPECT_EQ(Authentication("ann"), "1 ") << "found, but not under this key text";
    ASSERT_EQ(CAppEnv::SetLastAuthentication(CGNString("ann"), CGNString("new-auth")), 1);
    EXPECT_EQ(Authentication("ann"), "1 new-auth");
}

TEST_F(LoginMemoryTest, ThePreferenceServerIsRememberedWhenUsed)
{
    // Starts at 9 so that the check for 0 proves the flag is set even when nothing is stored.
    unsigned char use = 9;
    CGNString server("x"), port("x"), rpc("x");
    EXPECT_EQ(CAppEnv::GetLastUserPrefServer(CGNString("ann"), use, server, port, rpc), 0);
    EXPECT_EQ(use, 0);

    ASSERT_EQ(CAppEnv::SetLastUserPrefServer(CGNString("ann"), 1, CGNString("pref"), CGNString("2020"),
                                             CGNString("390600")),
              1);
    ASSERT_EQ(CAppEnv::GetLastUserPrefServer(CGNString("ann"), use, server, port, rpc), 1);
    EXPECT_EQ(use, 1);
    EXPECT_EQ(server, "pref");
    EXPECT_EQ(port, "2020");
    EXPECT_EQ(rpc, "390600");

    // Not using one writes the flag alone: the server stays remembered.
    ASSERT_EQ(CAppEnv::SetLastUserPrefServer(CGNString("ann"), 0, CGNString(""), CGNString(""), CGNString("")), 1);
    ASSERT_EQ(CAppEnv::GetLastUserPrefServer(CGNString("ann"), use, server, port, rpc), 1);
    EXPECT_EQ(use, 0);
    EXPECT_EQ(server, "pref");

    // A flag alone is not enough.
    ASSERT_EQ(CAppEnv::SetLastUserPrefServer(CGNString("bob"), 0, CGNString("p"), CGNString("1"), CGNString("2")), 1);
    EXPECT_EQ(CAppEnv::GetLastUserPrefServer(CGNString("bob"), use, server, port, rpc), 0);
}

// Adding users does not log one in, so the first call finds no last user. Slot 5 then points past
// the two listed users, and the buffers must again stay untouched.
TEST_F(LoginMemoryTest, ALastUserWhoIsNotListedGivesNothing)
{
    EXPECT_EQ(Last(), "0 -/-");
    OSSetSystemConfigReg(5, kUsers, "LastUserLoggedIn", "SOFTWARE");
    EXPECT_EQ(Last(), "0 -/-");
    // Slot 5 is still the stored last user here, so null buffers are passed in a case where there
    // is nothing to copy.
    EXPECT_EQ(CAppEnv::GetLastUserAndPassword(nullptr, nullptr), 0);
}

} // namespace nappenvloginmemory_test
