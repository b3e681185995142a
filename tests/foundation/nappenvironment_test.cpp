// Users and home directories: the operations on the user slots with users in the registry, in
// the Windows profile's older list or in both, the default home directory's older places, and
// the exported contract of GetLastUserAndPath.
#include "foundation/nappenvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/afxapp.h"
#include "platform/ncmn/osreg.h"
#include "platform/win32/winprofile.h"
#include "platform/win32/winreg.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/testnames.h"

namespace nappenvironment_test {

// OS calls take this path relative to the SOFTWARE argument. Users stand in slots numbered from 1,
// as USER1 with KIVPATH1, while KIVPATH0 holds the default home and LastUserLoggedIn holds a slot
// number.
constexpr const char* kUsers = "Melvane\\KivUser\\Users";

// A user and its home directory; "-" for a slot without one.
using Slot = std::pair<std::string, std::string>;
using Slots = std::vector<Slot>;

// The helpers write and read both stores without going through CAppEnv, so an operation is judged
// by the values it leaves behind and not by CAppEnv's own reading of them.
class UsersTest : public SettingsTest
{
protected:
    // Index i becomes slot i + 1, so {{"a", "/h/a"}, {"c", "-"}} writes USER1, KIVPATH1 and USER2
    // but no KIVPATH2. Nothing is erased first: seeding a shorter list over a longer one would
    // leave the later slots in place.
    static void SetRegistryUsers(const Slots& slots)
    {
        for (size_t i = 0; i < slots.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            OSSetSystemConfigReg(slots[i].first.c_str(), kUsers, ("USER" + n).c_str(), "SOFTWARE");
            if (slots[i].second != "-") {
                OSSetSystemConfigReg(slots[i].second.c_str(), kUsers, ("KIVPATH" + n).c_str(), "SOFTWARE");
            }
        }
    }

    // Uses the same numbering from 1 as the registry helper, but in the KivUser section and with
    // the key spelled Kivpath. Here too a "-" home writes no value, and older slots are not
    // cleared.
    static void SetProfileUsers(const Slots& slots)
    {
        for (size_t i = 0; i < slots.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            WriteProfileStringA("KivUser", ("USER" + n).c_str(), slots[i].first.c_str());
            if (slots[i].second != "-") {
                WriteProfileStringA("KivUser", ("Kivpath" + n).c_str(), slots[i].second.c_str());
            }
        }
    }

    // The slots up to the first missing USER value, and whether a value stands past them.
    static Slots RegistryUsers()
    {
        Slots slots;
        for (int n = 1;; ++n) {
            CGNString user;
            CGNString home;
            if (OSGetSystemConfigReg(user, "", kUsers, ("USER" + std::to_string(n)).c_str(), "SOFTWARE") <= 0) {
                // A delete that moves users down must also clear the home of the slot it vacates.
                // When b leaves a, b, c, the users end at slot 2, and a KIVPATH3 left behind would
                // be caught here. The check covers the first free slot and does not look further.
                const bool strayHome =
                    OSGetSystemConfigReg(home, "", kUsers, ("KIVPATH" + std::to_string(n)).c_str(), "SOFTWARE") > 0;
                EXPECT_FALSE(strayHome) << "a home directory without its user in slot " << n;
                return slots;
            }
            // A result above 0 means that the value exists, even when its text is empty. A stored
            // empty home therefore reads back as "" and a missing one as "-", and the expected
            // slots depend on that difference.
            const bool hasHome =
                OSGetSystemConfigReg(home, "", kUsers, ("KIVPATH" + std::to_string(n)).c_str(), "SOFTWARE") > 0;
            slots.emplace_back(user.CStr(), hasHome ? home.CStr() : "-");
        }
    }

    // Reading stops at the first slot whose USER is missing or empty, so users after a gap would
    // not show. The buffers hold 199 characters and a terminator, which limits the names and paths
    // a case can use.
    static Slots ProfileUsers()
    {
        Slots slots;
        for (int n = 1;; ++n) {
            char user[200] = "";
            char home[200] = "-";
            GetProfileStringA("KivUser", ("USER" + std::to_string(n)).c_str(), "", user, sizeof user);
            if (user[0] == '\0') {
                return slots;
            }
            GetProfileStringA("KivUser", ("Kivpath" + std::to_string(n)).c_str(), "-", home, sizeof home);
            slots.emplace_back(user, home);
        }
    }

    // INT32_MIN stands for a missing value, because -1 is a real stored value that says there is
    // no last user.
    static int32_t LastUser()
    {
        int32_t last = 0;
        return OSGetSystemConfigReg(last, 0, kUsers, "LastUserLoggedIn", "SOFTWARE") > 0 ? last : INT32_MIN;
    }
};

// One row gives both stores before the operation, the operation itself, and both stores after it.
// The operation is a function object because the table is built during static initialization,
// before a fixture has prepared any settings; it runs inside the test body.
struct UserCase
{
    const char* name;
    Slots registry;
    Slots profile;
    int32_t last;  // INT32_MIN: none stored
    std::function<std::string()> run;
    // Return codes as decimal text. A row that runs two operations joins their texts, so two
    // refused renames give "00".
    std::string result;
    Slots registryAfter;
    Slots profileAfter;
    int32_t lastAfter;
};

std::string Add(const char* user, const char* home)
{
    CGNString u(user), h(home);
    return std::to_string(CAppEnv::AddUser(u, h));
}

std::string Delete(const char* user)
{
    CGNString u(user);
    return std::to_string(CAppEnv::DeleteUser(u));
}

std::string Rename(const char* from, const char* to)
{
    CGNString f(from), t(to);
    return std::to_string(CAppEnv::RenameUser(f, t));
}

// Puts the three outputs of the lookup into one text, such as "1 /h/b found=1". The result and the
// flag are separate: an unknown user with a default home gives 1 with found=0. With no home at all
// the text is "0  found=0", where the empty path leaves two spaces.
std::string Find(const char* user)
{
    CGNString home;
    // 9 is neither of the flag's expected values, so a call that leaves the flag unset shows up in
    // the text.
    unsigned char found = 9;
    const unsigned char result = CAppEnv::FindHomeDirectory(CGNString(user), home, &found);
    return std::to_string(result) + " " + home.CStr() + " found=" + std::to_string(found);
}

// Must stay above kUserCases: objects of one source file are initialized in the order of their
// definitions, and the table copies this list.
const Slots kABC{{"a", "/h/a"}, {"b", "/h/b"}, {"c", "/h/c"}};
// Must equal the value LastUser returns for a missing entry, since the rows compare the two
// directly.
constexpr int32_t kNone = INT32_MIN;

// The last user is stored as a slot number, so it has to follow its user. Deleting b from a, b, c
// turns a stored 3 into 2, since c moves down; a stored 2 becomes -1, since b itself is gone; a
// stored 1 stays. With nothing stored, a successful delete is expected to leave -1. When both
// stores list users, each closes its own gap: b leaves registry slot 2 and profile slot 1
// independently.
const UserCase kUserCases[] = {
    {"AddNewUserAppends", {{"a", "/h/a"}, {"b", "/h/b"}}, {}, kNone, [] { return Add("c", "/h/c"); }, "1", kABC, {},
     kNone},
    {"AddKnownUserKeepsItsSlot", kABC, {}, kNone, [] { return Add("b", "/new"); }, "1",
     {{"a", "/h/a"}, {"b", "/new"}, {"c", "/h/c"}}, {}, kNone},
    {"AddRefusesAnEmptyName", kABC, {}, kNone, [] { return Add("", "/h/x"); }, "0", kABC, {}, kNone},
    {"AddRefusesANameThatReachesAnotherKey", kABC, {}, kNone, [] { return Add("x\\y", "/h/x"); }, "0", kABC, {},
     kNone},
    {"DeleteInTheMiddleMovesLaterUsersWithTheirHomes", kABC, {}, 3, [] { return Delete("b"); }, "1",
     {{"a", "/h/a"}, {"c", "/h/c"}}, {}, 2},
    {"DeleteMovesAUserWithoutHomeWithoutTheDeletedHome", {{"a", "/h/a"}, {"b", "/h/b"}, {"c", "-"}}, {}, 1,
     [] { return Delete("b"); }, "1", {{"a", "/h/a"}, {"c", "-"}}, {}, 1},
    {"DeleteTheLastUserLoggedIn", kABC, {}, 2, [] { return Delete("b"); }, "1", {{"a", "/h/a"}, {"c", "/h/c"}}, {},
     -1},
    {"DeleteAtTheEnd", kABC, {}, 3, [] { return Delete("c"); }, "1", {{"a", "/h/a"}, {"b", "/h/b"}}, {}, -1},
    {"DeleteAnUnknownUserChangesNothing", kABC, {}, 3, [] { return Delete("x"); }, "0", kABC, {}, 3},
    {"DeleteFromTheProfileOnly", {}, kABC, kNone, [] { return Delete("b"); }, "1", {{"a", "/h/a"}, {"c", "/h/c"}},
     {{"a", "/h/a"}, {"c", "/h/c"}}, -1},
    {"DeleteFromBoth", {{"a", "/h/a"}, {"b", "/h/b"}}, {{"b", "/p/b"}, {"z", "/p/z"}}, kNone,
     [] { return Delete("b"); }, "1", {{"a", "/h/a"}}, {{"z", "/p/z"}}, -1},
    {"RenameInTheRegistryKeepsTheHome", kABC, {}, kNone, [] { return Rename("b", "d"); }, "1",
     {{"a", "/h/a"}, {"d", "/h/b"}, {"c", "/h/c"}}, {}, kNone},
    {"RenameInTheProfileOnly", {}, {{"a", "/p/a"}, {"b", "/p/b"}}, kNone, [] { return Rename("a", "x"); }, "1",
     {{"x", "/p/a"}, {"b", "/p/b"}}, {{"x", "/p/a"}, {"b", "/p/b"}}, kNone},
    // The profile names b past the registry's slots: no registry slot is made for it.
    {"RenameWhereOnlyTheProfileListsTheUser", {{"a", "/h/a"}}, {{"a", "/p/a"}, {"b", "/p/b"}}, kNone,
     [] { return Rename("b", "x"); }, "1", {{"a", "/h/a"}}, {{"a", "/p/a"}, {"x", "/p/b"}}, kNone},
    {"RenameInBoth", {{"a", "/h/a"}, {"b", "/h/b"}}, {{"b", "/p/b"}}, kNone, [] { return Rename("b", "x"); }, "1",
     {{"a", "/h/a"}, {"x", "/h/b"}}, {{"x", "/p/b"}}, kNone},
    {"RenameOntoAnotherUserIsRefused", kABC, {}, kNone, [] { return Rename("a", "c"); }, "0", kABC, {}, kNone},
    {"RenameToAnInvalidNameIsRefused", kABC, {}, kNone, [] { return Rename("a", "x\\y") + Rename("a", ""); }, "00",
     kABC, {}, kNone},
    {"RenameAnUnknownUser", kABC, {}, kNone, [] { return Rename("x", "y"); }, "0", kABC, {}, kNone},
    {"FindInTheRegistry", kABC, {}, kNone, [] { return Find("b"); }, "1 /h/b found=1", kABC, {}, kNone},
    {"FindInTheProfileOnlyMovesTheList", {}, {{"a", "/p/a"}, {"b", "/p/b"}}, kNone, [] { return Find("b"); },
     "1 /p/b found=1", {{"a", "/p/a"}, {"b", "/p/b"}}, {{"a", "/p/a"}, {"b", "/p/b"}}, kNone},
    {"FindWithBothUsesTheRegistry", {{"a", "/h/a"}}, {{"a", "/p/a"}, {"b", "/p/b"}}, kNone,
     [] { return Find("a") + "|" + Find("b"); }, "1 /h/a found=1|0  found=0", {{"a", "/h/a"}},
     {{"a", "/p/a"}, {"b", "/p/b"}}, kNone},
    {"FindSkipsAMatchingSlotWithoutHome", {{"a", "-"}, {"b", "/h/b"}, {"a", "/h/a2"}}, {}, kNone,
     [] { return Find("a"); }, "1 /h/a2 found=1", {{"a", "-"}, {"b", "/h/b"}, {"a", "/h/a2"}}, {}, kNone},
};

class UserOperationTest : public UsersTest, public ::testing::WithParamInterface<UserCase>
{
};

// The expectations do not stop the test, so one failing row reports the result, both stores and
// the last user together.
TEST_P(UserOperationTest, LeavesEachPlaceNamingItsUsersWithTheirOwnHomes)
{
    const UserCase& c = GetParam();
    SetRegistryUsers(c.registry);
    SetProfileUsers(c.profile);
    // Storing kNone itself would create the value, and the case of a missing last user would no
    // longer be tested.
    if (c.last != kNone) {
        OSSetSystemConfigReg(c.last, kUsers, "LastUserLoggedIn", "SOFTWARE");
    }
    EXPECT_EQ(c.run(), c.result);
    EXPECT_EQ(RegistryUsers(), c.registryAfter);
    EXPECT_EQ(ProfileUsers(), c.profileAfter);
    EXPECT_EQ(LastUser(), c.lastAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, UserOperationTest, ::testing::ValuesIn(kUserCases),
                         NameOfCase());

// Copies the texts into std::string, so the returned items stay valid when the list is filled
// again later in a test.
std::vector<std::string> Items(const CGNStringList& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) {
        items.emplace_back(list.GetItem(i)->CStr());
    }
    return items;
}

// The four profile entries shrink to two registry slots. The second a is dropped in favour of the
// first home, the name with a backslash is left out, and b moves from profile slot 4 to registry
// slot 2 without leaving a gap.
TEST_F(UsersTest, TheProfileListMovesIntoTheRegistryOnceWithFirstHomes)
{
    SetProfileUsers({{"a", "/p/a1"}, {"a", "/p/a2"}, {"bad\\name", "/p/x"}, {"b", "-"}});
    WriteProfileStringA("KivUser", "KIVPATH0", "/p/default");
    CGNStringList users;
    CGNStringList homes;
    // An item already in the list must be gone afterwards: the call replaces the contents and does
    // not append to them.
    users.AddItem("stale");
    ASSERT_EQ(CAppEnv::GetListOfUsers(users, homes), 1);
    EXPECT_EQ(Items(users), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Items(homes), (std::vector<std::string>{"/p/a1", ""}));
    // The home of b is "" here and not "-", so the move writes an empty KIVPATH2 for a user who
    // had no home in the profile.
    EXPECT_EQ(RegistryUsers(), (Slots{{"a", "/p/a1"}, {"b", ""}}));
    CGNString defaultHome;
    EXPECT_EQ(OSGetSystemConfigReg(defaultHome, "", kUsers, "KIVPATH0", "SOFTWARE"), 1) << "the default moved too";
    EXPECT_EQ(defaultHome, "/p/default");

    // Deleting every user leaves nobody to bring back from the profile.
    CGNString a("a"), b("b");
    ASSERT_EQ(CAppEnv::DeleteUser(a), 1);
    ASSERT_EQ(CAppEnv::DeleteUser(b), 1);
    // This call would move the profile's list again if the deletes had cleared the registry alone.
    // Its result is left unchecked because the empty list is what matters.
    static_cast<void>(CAppEnv::GetListOfUsers(users, homes));
    EXPECT_EQ(users.GetCount(), 0);
    EXPECT_EQ(RegistryUsers(), Slots{});
}

// The two lists run in parallel: homes[i] belongs to users[i], and a user without a home gets an
// empty text to keep the positions aligned. Slot 3 repeats a and adds no entry to either list.
TEST_F(UsersTest, ARepeatedRegistryNameIsListedOnceWithItsFirstHome)
{
    SetRegistryUsers({{"a", "/h/1"}, {"b", "-"}, {"a", "/h/3"}});
    CGNStringList users;
    CGNStringList homes;
    EXPECT_EQ(CAppEnv::GetListOfUsers(users, homes), 1);
    EXPECT_EQ(Items(users), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Items(homes), (std::vector<std::string>{"/h/1", ""}));
}

// The steps build on each other. The profile home and the machine key of ann stay in place to the
// end, so each later result also shows which place is read before the others.
TEST_F(UsersTest, TheDefaultHomeComesFromTheRegistryThenTheMachineThenTheProfile)
{
    // The old text must be cleared when no place has a home, so that a caller ignoring the result
    // does not go on with it.
    CGNString path("stale");
    EXPECT_EQ(CAppEnv::GetDefaultHomePath(path, CGNString()), 0);
    EXPECT_EQ(path, "");

    WriteProfileStringA("KivUser", "KIVPATH0", "/p/home");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Melvane\\Kiv System User\\ann", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char home[] = "/m/ann";
    // The size of a REG_SZ value includes the terminator, which sizeof on the array provides: 7
    // bytes for "/m/ann".
    RegSetValueExA(key, "HomeDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(home), sizeof home);
    RegCloseKey(key);

    // A name with a backslash reads no other user's key: the profile's home is next.
    EXPECT_EQ(CAppEnv::GetDefaultHomePath(path, CGNString("x\\..\\ann")), 1);
    EXPECT_EQ(path, "/p/home");
    // KIVPATH0 is read first, and a home found in an older place is stored there, as the check for
    // "/m/ann" below shows. Without this delete, a stored "/p/home" would answer the next call.
    OSDelSystemConfigReg(kUsers, "KIVPATH0", "SOFTWARE");

    EXPECT_EQ(CAppEnv::GetDefaultHomePath(path, CGNString("ann")), 1);
    EXPECT_EQ(path, "/m/ann");
    CGNString stored;
    OSGetSystemConfigReg(stored, "", kUsers, "KIVPATH0", "SOFTWARE");
    EXPECT_EQ(stored, "/m/ann");

    // The library's own calls pass no user: the older key itself.
    OSDelSystemConfigReg(kUsers, "KIVPATH0", "SOFTWARE");
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Melvane\\Kiv System User", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char common[] = "/m/common";
    RegSetValueExA(key, "HomeDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(common), sizeof common);
    RegCloseKey(key);
    EXPECT_EQ(CAppEnv::GetDefaultHomePath(path, CGNString()), 1);
    EXPECT_EQ(path, "/m/common");

    CGNString fromRegistry("/r/home");
    CAppEnv::SetDefaultHomePath(fromRegistry);
    EXPECT_EQ(CAppEnv::GetDefaultHomePath(path, CGNString("ann")), 1);
    EXPECT_EQ(path, "/r/home");
}

// A result of 1 does not mean that the user is known. The default home is returned for an unlisted
// and for an empty name, and the found flag of 0 tells them from a listed user.
TEST_F(UsersTest, AnUnknownUserFindsTheDefaultHome)
{
    SetRegistryUsers({{"a", "/h/a"}});
    CGNString home("/r/default");
    CAppEnv::SetDefaultHomePath(home);
    EXPECT_EQ(Find("x"), "1 /r/default found=0");
    EXPECT_EQ(Find(""), "1 /r/default found=0");
}

// b stands in slot 2, so 2 is stored. The unknown x also reports success but replaces that 2 with
// -1, so the earlier user is forgotten.
TEST_F(UsersTest, TheLastUserIsItsSlotOrMinusOne)
{
    SetRegistryUsers(kABC);
    CGNString b("b"), x("x");
    EXPECT_EQ(CAppEnv::SetLastUserLoggedIn(b), 1);
    EXPECT_EQ(LastUser(), 2);
    EXPECT_EQ(CAppEnv::SetLastUserLoggedIn(x), 1);
    EXPECT_EQ(LastUser(), -1);
}

struct PathCase
{
    const char* name;
    int32_t last;  // kNone: not stored
    // The slot is passed in as well as out, and a call with no last user stored must leave it as
    // it was; 7 in and 7 out shows that.
    unsigned int slotIn;
    // Counts characters without the terminator, so a caller needs size + 1 bytes. With size 4 the
    // text "/h/b" fits whole and takes 5 bytes.
    int size;
    unsigned int slotOut;
    const char* path;
};

// A stored -1 comes back through the unsigned slot as the largest unsigned value. The slot is
// reported even when no path can follow: slot 9 has no user and size 0 has no room, yet both
// numbers are returned with an empty text.
const PathCase kPathCases[] = {
    {"NoLastUserKeepsTheSlot", kNone, 7u, 20, 7u, ""},
    {"MinusOneGivesNoPath", -1, 2u, 20, static_cast<unsigned int>(-1), ""},
    {"SizeLeavesOutTheTerminator", 2, 0u, 4, 2u, "/h/b"},
    {"AWholePath", 3, 0u, 1023, 3u, "/h/c"},
    {"ASlotWithoutUser", 9, 0u, 20, 9u, ""},
    {"NoRoom", 1, 0u, 0, 1u, ""},
};

class LastUserPathTest : public UsersTest, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(LastUserPathTest, CopiesAtMostSizeBytesAndATerminator)
{
    const PathCase& c = GetParam();
    SetRegistryUsers(kABC);
    if (c.last != kNone) {
        OSSetSystemConfigReg(c.last, kUsers, "LastUserLoggedIn", "SOFTWARE");
    }
    char buffer[32];
    // The filler makes a write past the terminator visible. The row with size 1023 depends on the
    // copy ending with the path: padding up to the size would run over this 32-byte buffer.
    std::memset(buffer, '#', sizeof buffer);
    unsigned int slot = c.slotIn;
    CAppEnv::GetLastUserAndPath(&slot, buffer, c.size);
    EXPECT_EQ(slot, c.slotOut);
    EXPECT_STREQ(buffer, c.path);
    // For "/h/b" this looks at index 5, and for an empty path at index 1. One byte is checked,
    // which is enough to catch a second terminator.
    EXPECT_EQ(buffer[std::strlen(c.path) + 1], '#') << "nothing written past the terminator";
}

INSTANTIATE_TEST_SUITE_P(Table, LastUserPathTest, ::testing::ValuesIn(kPathCases),
                         NameOfCase());

TEST_F(UsersTest, TheOperationsTraceUnderTheirSourceName)
{
    CWinApp app("AppEnvTrace");
    // The trace setting has to be written before the call it should record. The trace lines then
    // appear in the same section as values numbered from 1, one for entering and one for leaving.
    app.WriteProfileString("Debug", "Trace", "1");
    CGNString user("a"), home("/h/a");
    CAppEnv::AddUser(user, home);
    EXPECT_EQ(app.GetProfileString("Debug", "1"), "NAppEnvironment:CAppEnv::AddUser:Enter");
    EXPECT_EQ(app.GetProfileString("Debug", "2"), "NAppEnvironment:CAppEnv::AddUser:Exit");
}

} // namespace nappenvironment_test
