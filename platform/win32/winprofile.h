// Profiles: INI files read and written in place. Sections and keys compare without regard to the
// case of ASCII letters; values are trimmed of blanks and of one pair of enclosing double quotes.
// A change rewrites the file through a temporary file and a rename, keeping its other lines,
// comments and line ends. A file name without a folder names a file in the settings folder; the
// Windows profile is "win.ini" there.
#pragma once

#include "platform/win32/wintypes.h"

// Copies the value (or the default, or "" for a null default) into buffer without splitting a UTF-8
// character and returns the bytes copied. A null key lists the section's keys and a null section
// lists the sections, each text ended by a NUL and the list by a second NUL.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The value's leading decimal number (with an optional sign); 0 when it has none; the default when
// the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// A null value deletes the key, a null key deletes the section. Values may not hold line breaks,
// keys may not hold "=" or line breaks and sections may not hold "]" or line breaks.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

inline constexpr auto& GetPrivateProfileString = GetPrivateProfileStringA;
inline constexpr auto& GetPrivateProfileInt = GetPrivateProfileIntA;
inline constexpr auto& WritePrivateProfileString = WritePrivateProfileStringA;
inline constexpr auto& GetProfileString = GetProfileStringA;
inline constexpr auto& GetProfileInt = GetProfileIntA;
inline constexpr auto& WriteProfileString = WriteProfileStringA;
