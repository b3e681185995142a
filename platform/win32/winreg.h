// The registry: the current-user, local-machine and classes roots, each kept as one text file in
// the settings folder ("user.reg", "machine.reg", "classes.reg") that every change rewrites whole
// through a temporary file and a rename. Key and value names compare without regard to the case of
// ASCII letters and keep the case they were created with. Results are ERROR_* codes. A subkey that
// starts with a backslash is ERROR_BAD_PATHNAME, except below the classes root; a null key handle
// is ERROR_INVALID_HANDLE and leaves the caller's result as it was.
#pragma once

#include "platform/win32/wintypes.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

using REGSAM = DWORD;
using LSTATUS = LONG;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// A root with a null or empty subkey answers the root itself.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// A null or empty subkey answers the key given, unchecked (a null key included).
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// Creating a subkey needs no right on the parent's handle.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCloseKey(HKEY key);

// A null data pointer asks for the size; a buffer that is too small gives ERROR_MORE_DATA and the size.
// A missing value sets the size to 0. type and dataSize may point at one variable, which then
// receives the size.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// The default value of a subkey as text; an existing key without one gives an empty text.
LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize);
// Keeps exactly the bytes given, of every type: a text without its NUL is stored without one.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// Sets the default value of the subkey (made when missing; the key itself for a null or empty one)
// to the text, NUL included; the type must be REG_SZ and the size is not used.
LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD dataSize);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Deletes a key that has no subkeys; a key with subkeys, or a root, gives ERROR_ACCESS_DENIED. An
// empty subkey deletes the handle's own key; a null one is ERROR_INVALID_PARAMETER.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Deletes the subkey with everything below it; a null or empty subkey empties the key itself of
// values and subkeys.
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey);

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, PFILETIME lastWriteTime);
// The type and the data's size are reported even when the name or the data does not fit
// (ERROR_MORE_DATA); data that does not fit leaves the name and its size alone, and a name that
// does not fit leaves them alone but still gets the data.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize);
// Counts and longest lengths of the key's subkeys and values (names in characters without their
// NUL, data in bytes). Keys have no class, no security descriptor here and no write time (0).
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime);

inline constexpr auto& RegOpenKeyEx = RegOpenKeyExA;
inline constexpr auto& RegOpenKey = RegOpenKeyA;
inline constexpr auto& RegCreateKeyEx = RegCreateKeyExA;
inline constexpr auto& RegCreateKey = RegCreateKeyA;
inline constexpr auto& RegQueryValueEx = RegQueryValueExA;
inline constexpr auto& RegQueryValue = RegQueryValueA;
inline constexpr auto& RegSetValueEx = RegSetValueExA;
inline constexpr auto& RegSetValue = RegSetValueA;
inline constexpr auto& RegDeleteTree = RegDeleteTreeA;
inline constexpr auto& RegQueryInfoKey = RegQueryInfoKeyA;
inline constexpr auto& RegDeleteValue = RegDeleteValueA;
inline constexpr auto& RegDeleteKey = RegDeleteKeyA;
inline constexpr auto& RegEnumKeyEx = RegEnumKeyExA;
inline constexpr auto& RegEnumValue = RegEnumValueA;
