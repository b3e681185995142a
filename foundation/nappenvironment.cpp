// CAppEnv: the known users and their home directories.
#include "foundation/nappenvironment.h"

#include <climits>
#include <cstring>

#include "foundation/nappenvstore.h"
#include "foundation/ntrace.h"
#include "platform/ncmn/osreg.h"
#include "platform/win32/winprofile.h"
#include "platform/win32/winreg.h"

namespace
{

using appenv::kRoot;
using appenv::kUsersPath;

constexpr const char* kProfileSection = "KivUser";
constexpr const char* kLastUserValue = "LastUserLoggedIn";
// Ends in a backslash so that the user's name can be appended directly.
constexpr const char* kMachineUsersKey = "SOFTWARE\\Melvane\\Kiv System User\\";
// The Windows profile's texts hold at most 128 bytes, the local machine's "HomeDir" 1,024.
constexpr DWORD kProfileTextSize = 129;
constexpr DWORD kHomeDirSize = 1024;

// Slot 2 gives "USER2" and "KIVPATH2", the two values that make up one user. Users start at slot
// 1; "KIVPATH0" has no user beside it and holds the default home directory.
std::string SlotName(const char* prefix, int slot)
{
    return prefix + std::to_string(slot);
}

bool ReadValue(const std::string& name, CGNString& value)
{
    return OSGetSystemConfigReg(value, "", kUsersPath, name.c_str(), kRoot) > 0;
}

bool WriteValue(const std::string& name, const char* value)
{
    return OSSetSystemConfigReg(value, kUsersPath, name.c_str(), kRoot) > 0;
}

void DeleteValue(const std::string& name)
{
    OSDelSystemConfigReg(kUsersPath, name.c_str(), kRoot);
}

bool ReadUser(int slot, CGNString& user)
{
    return ReadValue(SlotName("USER", slot), user);
}

bool ReadHome(int slot, CGNString& home)
{
    return ReadValue(SlotName("KIVPATH", slot), home);
}

// The name is written first, and the home directory only if that worked. A false result can
// therefore still leave the name in the slot.
bool WriteSlot(int slot, const char* user, const char* home)
{
    return WriteValue(SlotName("USER", slot), user) && WriteValue(SlotName("KIVPATH", slot), home);
}

// The slot that names the user, 0 when none does (or the name is not valid).
int FindSlot(const char* user)
{
    if (!appenv::IsValidUserName(user)) {
        return 0;
    }
    CGNString name;
    // The first slot without a name ends the list, so the slots must stay without gaps: a user
    // behind a gap would not be found.
    for (int slot = 1; ReadUser(slot, name); ++slot) {
        if (name == user) {
            return slot;
        }
    }
    return 0;
}

// With USER1 and USER2 present the loop stops at 3 and the count is 2; a new user then goes into
// slot 3, the count plus one.
int CountSlots()
{
    CGNString name;
    int slot = 1;
    while (ReadUser(slot, name)) {
        ++slot;
    }
    return slot - 1;
}

// ---- The older list of the Windows profile's "KivUser" section

std::string ReadProfileText(const std::string& key)
{
    char buffer[kProfileTextSize] = "";
    // A longer text is cut to 128 bytes, as the buffer's last byte is for the terminator.
    GetProfileStringA(kProfileSection, key.c_str(), "", buffer, sizeof buffer);
    return buffer;
}

std::string ReadProfileUser(int slot)
{
    return ReadProfileText(SlotName("USER", slot));
}

std::string ReadProfileHome(int slot)
{
    // Profile key names are matched without regard to case, so "Kivpath" and "KIVPATH" name the
    // same entry.
    return ReadProfileText(SlotName("Kivpath", slot));
}

int FindProfileSlot(const char* user)
{
    if (!appenv::IsValidUserName(user)) {
        return 0;
    }
    for (int slot = 1;; ++slot) {
        const std::string name = ReadProfileUser(slot);
        if (name.empty()) {
            return 0;
        }
        if (name == user) {
            return slot;
        }
    }
}

// Moves the profile's later users down over the slot, each with its own home directory.
bool RemoveProfileSlot(int slot)
{
    bool ok = true;
    for (int n = slot;; ++n) {
        const std::string next = ReadProfileUser(n + 1);
        const std::string user = SlotName("USER", n);
        const std::string home = SlotName("Kivpath", n);
        // Writing a null text deletes the entry. With three users and slot 2 removed, user 3 is
        // copied to slot 2, then slot 3 finds no successor and is deleted. Only the deletion of
        // the name counts in the result.
        if (next.empty()) {
            ok = WriteProfileStringA(kProfileSection, user.c_str(), nullptr) && ok;
            WriteProfileStringA(kProfileSection, home.c_str(), nullptr);
            return ok;
        }
        const std::string nextHome = ReadProfileHome(n + 1);
        ok = WriteProfileStringA(kProfileSection, user.c_str(), next.c_str()) && ok;
        // Without a home directory of its own the moved user's entry is deleted, or it would take
        // over the one of the user who stood there before.
        ok = WriteProfileStringA(kProfileSection, home.c_str(), nextHome.empty() ? nullptr : nextHome.c_str()) && ok;
    }
}

// While the registry lists nobody, the profile's older list is copied into it, slot by slot; a
// repeated name keeps its first home directory and a name that cannot be a user's is left out.
// The profile keeps its list.
void MoveProfileUsers()
{
    CGNString name;
    // One name in the registry is enough to leave the older list alone, so users deleted or
    // renamed there are not overwritten from it.
    if (ReadUser(1, name)) {
        return;
    }
    for (int slot = 1;; ++slot) {
        const std::string user = ReadProfileUser(slot);
        if (user.empty()) {
            return;
        }
        if (!appenv::IsValidUserName(user.c_str()) || FindSlot(user.c_str()) != 0) {
            continue;
        }
        // The registry slot is counted afresh and can differ from the profile's: a profile with A,
        // A, B gives A in slot 1 and B in slot 2, as the second A is skipped.
        if (!WriteSlot(CountSlots() + 1, user.c_str(), ReadProfileHome(slot).c_str())) {
            return;
        }
    }
}

// The older "HomeDir" of the local machine for the user; false when there is none.
bool ReadMachineHomeDir(const char* user, CGNString& path)
{
    // The user names a key of its own below the older key, never another one.
    if (std::strchr(user, '\\') != nullptr) {
        return false;
    }
    const std::string keyPath = std::string(kMachineUsersKey) + user;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    char buffer[kHomeDirSize];
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    // A value larger than the buffer makes the query fail, and the user then counts as having no
    // older directory.
    const LONG result = RegQueryValueExA(key, "HomeDir", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    // Registry text may or may not be stored with its terminator, so the length is searched for
    // within the size read: "C:\Kiv" stored with one has size 7 and gives 6 characters.
    path = CGNString(std::string(buffer, strnlen(buffer, size)));
    return true;
}

} // namespace

// Fills two lists that run in step: the home directory at an index belongs to the user at the same
// index, and is empty when there is none.
unsigned char CAppEnv::GetListOfUsers(CGNStringList& users, CGNStringList& homePaths)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetListOfUsers");
    users.Free();
    homePaths.Free();
    CGNString name;
    // Must be read before MoveProfileUsers, which may itself put the first user into the registry.
    const bool registryHeldUsers = ReadUser(1, name);
    MoveProfileUsers();
    CGNString home;
    int slot = 1;
    for (; ReadUser(slot, name); ++slot) {
        if (!ReadHome(slot, home)) {
            home.Empty();
        }
        // A repeated name adds nothing to either list; adding its directory alone would shift all
        // later pairs.
        if (users.AddUnique(name)) {
            homePaths.AddItem(home);
        }
    }
    // A registry that could not take the older list: it is listed from where it is.
    if (slot == 1) {
        for (int n = 1;; ++n) {
            const std::string user = ReadProfileUser(n);
            if (user.empty()) {
                break;
            }
            if (appenv::IsValidUserName(user.c_str()) && users.AddUnique(user.c_str())) {
                homePaths.AddItem(ReadProfileHome(n).c_str());
            }
        }
    }
    if (!registryHeldUsers) {
        CGNString ignored;
        // Called for its side effect: a default directory found in one of the older places is
        // copied into the registry. The path itself is not needed.
        static_cast<void>(GetDefaultHomePath(ignored, CGNString()));
    }
    return 1;
}

// Looks in the registry, then in the local machine's older key for the user, then in the Windows
// profile. A hit in the older two is copied to "KIVPATH0", so later calls end at the first step;
// the path is returned even if that copy fails. With no hit the result is 0 and the path is empty.
unsigned char CAppEnv::GetDefaultHomePath(CGNString& path, CGNString user)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetDefaultHomePath");
    path.Empty();
    if (ReadHome(0, path)) {
        return 1;
    }
    if (ReadMachineHomeDir(user, path)) {
        SetDefaultHomePath(path);
        return 1;
    }
    const std::string profileHome = ReadProfileText("KIVPATH0");
    if (!profileHome.empty()) {
        path = profileHome.c_str();
        SetDefaultHomePath(path);
        return 1;
    }
    path.Empty();
    return 0;
}

unsigned char CAppEnv::SetDefaultHomePath(CGNString& path)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetDefaultHomePath");
    return WriteValue("KIVPATH0", path) ? 1 : 0;
}

// The result says whether homeDir was filled, and found whether it is the user's own: an unknown
// user with a default directory gives 1 with found set to 0. A slot that has the name but no
// directory does not count as found.
unsigned char CAppEnv::FindHomeDirectory(const CGNString& user, CGNString& homeDir, unsigned char* found)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::FindHomeDirectory");
    MoveProfileUsers();
    if (appenv::IsValidUserName(user)) {
        CGNString name;
        for (int slot = 1; ReadUser(slot, name); ++slot) {
            if (name == user && ReadHome(slot, homeDir)) {
                if (found != nullptr) {
                    *found = 1;
                }
                return 1;
            }
        }
    }
    if (found != nullptr) {
        *found = 0;
    }
    return GetDefaultHomePath(homeDir, CGNString());
}

unsigned char CAppEnv::AddUser(CGNString& user, CGNString& homeDir)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::AddUser");
    if (!appenv::IsValidUserName(user)) {
        return 0;
    }
    const int slot = FindSlot(user);
    // A known user keeps the slot and gets the new home directory; a new one goes behind the last
    // slot.
    return WriteSlot(slot != 0 ? slot : CountSlots() + 1, user, homeDir) ? 1 : 0;
}

unsigned char CAppEnv::SetUserHomePath(CGNString& user, CGNString& homeDir)
{
    return AddUser(user, homeDir);
}

// Closes the gap by moving each later user down one slot, and corrects the last-user value, which
// is a slot number and not a name. Returns 0 for an unknown user, with the registry's slots
// unchanged.
unsigned char CAppEnv::DeleteUser(CGNString& user)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::DeleteUser");
    MoveProfileUsers();
    int32_t last = -1;
    OSGetSystemConfigReg(last, -1, kUsersPath, kLastUserValue, kRoot);
    const int deleted = FindSlot(user);
    if (deleted == 0) {
        return 0;
    }
    // If slot 2 is deleted, a last user of 3 becomes 2, one of 1 stays, and one of 2 becomes -1,
    // meaning nobody.
    if (last == deleted) {
        last = -1;
    } else if (last > deleted) {
        --last;
    }
    bool ok = OSSetSystemConfigReg(last, kUsersPath, kLastUserValue, kRoot) > 0;
    CGNString next;
    CGNString nextHome;
    for (int slot = deleted;; ++slot) {
        if (!ReadUser(slot + 1, next)) {
            // The call stands to the left of ok so that it runs even after an earlier step has
            // failed.
            ok = OSDelSystemConfigReg(kUsersPath, SlotName("USER", slot).c_str(), kRoot) > 0 && ok;
            DeleteValue(SlotName("KIVPATH", slot));
            break;
        }
        ok = WriteValue(SlotName("USER", slot), next) && ok;
        // The user moves with its own home directory, or with none.
        if (ReadHome(slot + 1, nextHome)) {
            ok = WriteValue(SlotName("KIVPATH", slot), nextHome) && ok;
        } else {
            DeleteValue(SlotName("KIVPATH", slot));
        }
    }
    // The older list would bring the user back once the registry lists nobody.
    for (int profileSlot = FindProfileSlot(user); profileSlot != 0; profileSlot = FindProfileSlot(user)) {
        // A failed removal ends the loop, which could otherwise find the same entry forever.
        if (!RemoveProfileSlot(profileSlot)) {
            return 0;
        }
    }
    return ok ? 1 : 0;
}

// Changes the name in place, so the slot, its home directory and the last-user number stay valid.
// It refuses an invalid new name, an old name listed nowhere, and a new name already used in
// either list.
int CAppEnv::RenameUser(CGNString& oldName, CGNString& newName)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::RenameUser");
    if (!appenv::IsValidUserName(newName)) {
        return 0;
    }
    MoveProfileUsers();
    const int slot = FindSlot(oldName);
    const int profileSlot = FindProfileSlot(oldName);
    if (slot == 0 && profileSlot == 0) {
        return 0;
    }
    // Renaming a user to the same name is let through; the search would otherwise find the user's
    // own slot and refuse.
    if (!(newName == oldName) && (FindSlot(newName) != 0 || FindProfileSlot(newName) != 0)) {
        return 0;
    }
    // Each place renames the user where it lists it, so that no slot is made without its home.
    bool ok = true;
    if (slot != 0) {
        ok = WriteValue(SlotName("USER", slot), newName) && ok;
    }
    if (profileSlot != 0) {
        // Profile texts are read back with at most 128 bytes, so the name is written no longer
        // than that.
        CGNString cut(newName.CStr(), kProfileTextSize - 1);
        ok = WriteProfileStringA(kProfileSection, SlotName("USER", profileSlot).c_str(), cut) && ok;
    }
    return ok ? 1 : 0;
}

unsigned char CAppEnv::SetLastUserLoggedIn(CGNString& user)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::SetLastUserLoggedIn");
    MoveProfileUsers();
    const int slot = FindSlot(user);
    // Stores the slot number, or -1 for a user who is not listed. Code that moves slots must
    // adjust this value, as DeleteUser does.
    return OSSetSystemConfigReg(slot != 0 ? slot : -1, kUsersPath, kLastUserValue, kRoot) > 0 ? 1 : 0;
}

// Gives the last user's slot number and that slot's home directory. If no number can be read, slot
// keeps what the caller put in, and that number chooses the directory; 0 chooses the default one.
// The path stays empty when there is no directory to give.
void CAppEnv::GetLastUserAndPath(unsigned int* slot, char* path, int size)
{
    NMethodTrace trace(appenv::kTraceFile, "CAppEnv::GetLastUserAndPath");
    if (path == nullptr || slot == nullptr) {
        return;
    }
    path[0] = '\0';
    int32_t last = 0;
    if (OSGetSystemConfigReg(last, -1, kUsersPath, kLastUserValue, kRoot) > 0) {
        *slot = static_cast<unsigned int>(last);
    }
    CGNString home;
    // A stored -1 becomes 4294967295 in the unsigned slot, so it is cast back to signed to be
    // recognised as nobody.
    if (size <= 0 || static_cast<int32_t>(*slot) < 0 || !ReadHome(static_cast<int>(*slot), home)) {
        return;
    }
    // The caller's size leaves out the terminator.
    home.GetString(path, size < INT_MAX ? size + 1 : size);
}
