/*
 * Reads, writes and deletes values under HKEY_CURRENT_USER and reads INI values. The registry
 * getters go through QueryValue and check the type it reports, so a value of another type ends in
 * the default just like a missing one. The setters share SetValue, which creates the key on
 * demand. Handles are opened and closed within one call, and no state is kept between calls.
 */
#include "platform/ncmn/osreg.h"

#include "platform/win32/winprofile.h"
#include "platform/win32/winreg.h"

#include <cstring>
#include <vector>

namespace {

// Joins the parts without a stray separator: "SOFTWARE" and "App" give "SOFTWARE\App", while a
// null or empty root gives just "App".
std::string KeyPath(const char* root, const char* path)
{
    std::string key = root ? root : "";
    if (path && *path)
        key += (key.empty() ? "" : "\\") + std::string(path);
    return key;
}

// The value's type and bytes; false when the key or the value is missing.
bool QueryValue(const char* root, const char* path, const char* name, DWORD& type, std::vector<BYTE>& data)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(root, path).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // With no buffer this call reports the type and the size needed.
    LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    // The value may change between the two reads; read again until the buffer holds it.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        data.resize(size);
        // On entry size is the buffer's capacity, on return the bytes stored or needed, so a value
        // that grew in between gives ERROR_MORE_DATA and a larger buffer in the next round.
        result = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
        if (result == ERROR_SUCCESS) {
            // Drops the tail left over when the value has shrunk since the size was asked.
            data.resize(size);
            break;
        }
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

int SetValue(const char* root, const char* path, const char* name, DWORD type, const void* data, size_t size)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(root, path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    LONG result = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

}  // namespace

int OSGetSystemConfigReg(std::string& value, const char* defaultValue, const char* path, const char* name,
                         const char* root)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (QueryValue(root, path, name, type, data) && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        value.assign(reinterpret_cast<const char*>(data.data()), data.size());
        // Registry text may be stored with or without its terminating zero. Cutting at the first
        // zero handles both: the four bytes of "abc" and its zero become a text of length 3.
        value.resize(std::strlen(value.c_str()));
        return 1;
    }
    value = defaultValue ? defaultValue : "";
    return 0;
}

int OSGetSystemConfigReg(int32_t& value, int32_t defaultValue, const char* path, const char* name, const char* root)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // The size is checked as well as the type, because the copy below reads exactly four bytes.
    if (QueryValue(root, path, name, type, data) && type == REG_DWORD && data.size() == sizeof(int32_t)) {
        std::memcpy(&value, data.data(), sizeof value);
        return 1;
    }
    value = defaultValue;
    return 0;
}

int OSSetSystemConfigReg(const char* value, const char* path, const char* name, const char* root)
{
    if (!value)
        return 0;
    // The terminating zero is stored as part of the value.
    return SetValue(root, path, name, REG_SZ, value, std::strlen(value) + 1);
}

int OSSetSystemConfigReg(int32_t value, const char* path, const char* name, const char* root)
{
    return SetValue(root, path, name, REG_DWORD, &value, sizeof value);
}

int OSDelSystemConfigReg(const char* path, const char* name, const char* root)
{
    HKEY key;
    // Opening instead of creating means that deleting from a missing key fails and leaves no empty
    // key behind.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(root, path).c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    LONG result = RegDeleteValueA(key, name);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

std::string OSGetConfig(const char* file, const char* section, const char* key, const char* defaultValue)
{
    // The profile call takes a null section or key as a request to list names, so these are
    // answered here.
    if (!section || !key)
        return defaultValue ? defaultValue : "";
    // A value that fills the buffer to within one UTF-8 character may have been cut: grow and read again.
    std::vector<char> buffer(256);
    for (;;) {
        DWORD length = GetPrivateProfileStringA(section, key, defaultValue, buffer.data(),
                                                static_cast<DWORD>(buffer.size()), file);
        // With 256 bytes a length up to 251 is accepted, while 252 doubles the buffer to 512 and
        // reads again.
        if (length + 4 < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}
