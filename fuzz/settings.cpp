// Registry hives and profiles, in a settings folder of the run's own: the input is written as
// the user hive and as a profile file, and everything they hold is read through the API. A
// registry write rewrites the hive, which must keep every value it held and write the same
// text again; a profile write must keep every other byte of the file.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/support/fuzzinput.h"
#include "platform/win32/winprofile.h"
#include "platform/win32/winreg.h"

namespace {

std::string g_folder;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// A folder of the run's own, on a memory file system when there is one (every write is synced),
// removed when the run ends.
const std::string& Folder()
{
    if (g_folder.empty()) {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/vorlix-fuzz-settings-XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr) {
                g_folder = pattern;
                break;
            }
        }
        if (g_folder.empty())
            fuzz::Fail("a settings folder");
        setenv("VORLIX_SETTINGS_DIR", g_folder.c_str(), 1);
        std::atexit(RemoveFolder);
    }
    return g_folder;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every key and value under key, in the order the API gives them.
void Dump(HKEY key, const std::string& path, std::string& out, int depth)
{
    if (depth > 600)
        fuzz::Fail("keys nest deeper than a hive may");
    // A hive that reads at all gives counts that agree with what enumerating it finds.
    DWORD subKeys = 0, values = 0;
    const bool counted = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                          nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    DWORD valuesFound = 0, subKeysFound = 0;
    for (DWORD i = 0;; ++i) {
        char name[20000];
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        ++valuesFound;
        DWORD size = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            fuzz::Fail("an enumerated value can be queried");
        std::string data(size, '\0');
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        data.resize(size);
        out += path + "|" + std::string(name, nameSize) + "|" + std::to_string(type) + "|" + data + "\n";
    }
    for (DWORD i = 0;; ++i) {
        char name[20000];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        ++subKeysFound;
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS)
            continue;  // a name with a backslash is a path, not one key
        Dump(sub, path + "\\" + std::string(name, nameSize), out, depth + 1);
        RegCloseKey(sub);
    }
    if (counted && (values != valuesFound || subKeys != subKeysFound))
        fuzz::Fail("the counts of a key agree with its enumeration");
}

std::string DumpHive()
{
    std::string out;
    Dump(HKEY_CURRENT_USER, "", out, 0);
    return out;
}

void Hive(const std::string& bytes)
{
    const std::string path = Folder() + "/user.reg";
    WriteFile(path, bytes);
    const std::string before = DumpHive();
    const DWORD probe = 0x12345678;
    if (RegSetValueExA(HKEY_CURRENT_USER, "fuzz probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&probe), 4) !=
        ERROR_SUCCESS)
        return;
    if (RegDeleteValueA(HKEY_CURRENT_USER, "fuzz probe") != ERROR_SUCCESS)
        return;  // the input held the name already, under its own type
    const std::string written = ReadFile(path);
    fuzz::CheckSame("registry hive values", before, DumpHive());
    RegSetValueExA(HKEY_CURRENT_USER, "fuzz probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&probe), 4);
    RegDeleteValueA(HKEY_CURRENT_USER, "fuzz probe");
    fuzz::CheckSame("registry hive text", written, ReadFile(path));
}

bool MentionsSection(const std::string& bytes)
{
    std::string lower = bytes;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find("fuzz") != std::string::npos;
}

void Profile(const std::string& bytes)
{
    const std::string path = Folder() + "/fuzz.ini";
    WriteFile(path, bytes);
    std::vector<char> buffer(1 << 17);
    const DWORD size = static_cast<DWORD>(buffer.size());
    GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), size, path.c_str());
    std::vector<std::string> sections;
    for (const char* p = buffer.data(); *p != '\0'; p += std::strlen(p) + 1)
        sections.emplace_back(p);
    GetPrivateProfileSectionNamesA(buffer.data(), size, path.c_str());
    for (const std::string& section : sections) {
        GetPrivateProfileSectionA(section.c_str(), buffer.data(), size, path.c_str());
        GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), size, path.c_str());
        std::vector<std::string> keys;
        for (const char* p = buffer.data(); *p != '\0'; p += std::strlen(p) + 1)
            keys.emplace_back(p);
        for (const std::string& key : keys) {
            GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), size, path.c_str());
            GetPrivateProfileIntA(section.c_str(), key.c_str(), 0, path.c_str());
        }
    }
    if (!WritePrivateProfileStringA("Fuzz", "probe", "1", path.c_str()))
        fuzz::Fail("a profile write");
    GetPrivateProfileStringA("Fuzz", "probe", "", buffer.data(), size, path.c_str());
    fuzz::CheckSame("profile probe", "1", buffer.data());
    if (MentionsSection(bytes))
        return;
    // A new section goes at the end in lines that end in CR LF, after a line end for a last line
    // without one; nothing before it changes.
    const std::string body = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
    const bool ended = body.empty() || body.back() == '\n' || body.back() == '\r';
    const std::string expected = bytes + (ended ? "" : "\r\n") + "[Fuzz]\r\nprobe=1\r\n";
    fuzz::CheckSame("profile write", expected, ReadFile(path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Hive(bytes);
    Profile(bytes);
    return 0;
}
