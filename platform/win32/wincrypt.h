// Per-user data protection for stored secrets. Data is sealed with AES-256-GCM under a key kept
// in "protect.key" in the settings folder: 32 random bytes, made on first use, readable and
// writable by the user alone (mode 0600); a key file that others may read or write is refused.
// The protected form is "VPD1", a 12-byte nonce, the ciphertext and a 16-byte tag; the optional
// entropy is authenticated with it, so unprotecting needs the same entropy. Output blobs are
// allocated with LocalAlloc and released with LocalFree.
#pragma once

#include "platform/win32/wintypes.h"

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
using PDATA_BLOB = DATA_BLOB*;

struct CRYPTPROTECT_PROMPTSTRUCT {
    DWORD cbSize;
    DWORD dwPromptFlags;
    HWND hwndApp;
    LPCWSTR szPrompt;
};

constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;
constexpr DWORD CRYPTPROTECT_LOCAL_MACHINE = 0x4;

// The description is not kept; CRYPTPROTECT_LOCAL_MACHINE is refused (ERROR_INVALID_PARAMETER),
// as there is no key for the machine.
BOOL CryptProtectData(const DATA_BLOB* dataIn, LPCWSTR description, const DATA_BLOB* entropy, PVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
// Fails with ERROR_INVALID_DATA for data that was not protected under this user's key and entropy.
// A requested description is given back as null.
BOOL CryptUnprotectData(const DATA_BLOB* dataIn, LPWSTR* description, const DATA_BLOB* entropy, PVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
