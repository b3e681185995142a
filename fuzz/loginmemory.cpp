// The login memory's stored values: the input is stored as a user's remembered password and
// authentication text, which must read without harm (a clear password of earlier releases as
// it is); and as a plain text it is remembered and must come back the same, cut to its buffer.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/nappenvironment.h"
#include "fuzz/support/fuzzinput.h"
#include "platform/ncmn/osreg.h"

namespace {

constexpr const char* kUserKey = "Melvane\\KivUser\\Users\\fuzz";

std::string g_folder;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// A settings folder of the run's own with the user "fuzz" as the last one logged in.
void Prepare()
{
    if (!g_folder.empty())
        return;
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/vorlix-fuzz-login-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            g_folder = pattern;
            break;
        }
    }
    if (g_folder.empty())
        fuzz::Fail("a settings folder");
    setenv("VORLIX_SETTINGS_DIR", g_folder.c_str(), 1);
    std::atexit(RemoveFolder);
    CGNString user("fuzz"), home("/home/fuzz");
    CAppEnv::AddUser(user, home);
    CAppEnv::SetLastUserLoggedIn(user);
}

std::string LastPassword()
{
    char user[255] = "";
    char password[31] = "";
    if (!CAppEnv::GetLastUserAndPassword(user, password))
        return "(none)";
    fuzz::CheckSame("last user", user, "fuzz");
    return password;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    fuzz::CText input(data, size);
    const CGNString text(input.Get());

    // As stored values.
    OSSetSystemConfigReg(input.Get(), kUserKey, "LastPassword", "SOFTWARE");
    const std::string stored = LastPassword();
    if (input.GetLength() <= 30 && stored != "(none)") {
        char cut[31];
        text.GetString(cut, sizeof cut);
        fuzz::CheckSame("an older clear password", cut, stored);
    }
    OSSetSystemConfigReg(input.Get(), kUserKey, "AuthenticationStr", "SOFTWARE");
    CGNString authentication;
    static_cast<void>(CAppEnv::GetLastAuthentication(CGNString("fuzz"), authentication));

    // As plain texts.
    std::string name = "fuzz";
    if (CAppEnv::SetLastUserAndPassword(name.data(), input.Get(), nullptr) != 1)
        fuzz::Fail("a password is remembered");
    char password[31];
    text.GetString(password, sizeof password);
    fuzz::CheckSame("remembered password", password, LastPassword());
    if (CAppEnv::SetLastAuthentication(CGNString("fuzz"), text) == 1) {
        CGNString back;
        if (CAppEnv::GetLastAuthentication(CGNString("fuzz"), back) != 1)
            fuzz::Fail("a remembered authentication reads back");
        fuzz::CheckSame("remembered authentication", CGNString(text.CStr(), 2047).CStr(), back.CStr());
    }
    return 0;
}
