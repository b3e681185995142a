// Profiles: INI files read and written in place. Sections and keys compare without regard to the
// case of ASCII letters; values are trimmed of blanks and of one pair of enclosing quotes. A line
// ends at "\r\n", "\n" or a lone "\r". A change rewrites the file through a temporary file and a
// rename, keeping every line it does not touch byte for byte; the lines it writes end in "\r\n".
// A file name without a folder names a file in the settings folder; the Windows profile is
// "win.ini" there, and a null file name names it too.
#pragma once

#include "platform/win32/wintypes.h"

// Copies the value (or the default without its trailing blanks, or "" for a null default) into
// buffer without splitting a UTF-8 character and returns the bytes copied. A null key lists the
// section's keys and a null section lists the sections, each text ended by a NUL and the list by a
// second NUL; a list that does not fit with a byte to spare is cut and counted as size - 2.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The value's leading decimal number (with an optional sign), wrapping beyond 32 bits; 0 when it
// has none; the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// A null value deletes the key, a null key deletes the section; either on a missing file leaves an
// empty file. A null section fails with ERROR_FILE_NOT_FOUND. Values may not hold line breaks,
// keys may not hold "=" or line breaks and sections may not hold "]" or line breaks
// (ERROR_INVALID_PARAMETER).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// The section's entries as "key=value" texts (values as GetPrivateProfileString gives them), in a
// list of the same form as the names.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
// The same list as GetPrivateProfileString with a null section.
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

inline constexpr auto& GetPrivateProfileString = GetPrivateProfileStringA;
inline constexpr auto& GetPrivateProfileInt = GetPrivateProfileIntA;
inline constexpr auto& WritePrivateProfileString = WritePrivateProfileStringA;
inline constexpr auto& GetPrivateProfileSection = GetPrivateProfileSectionA;
inline constexpr auto& GetPrivateProfileSectionNames = GetPrivateProfileSectionNamesA;
inline constexpr auto& GetProfileString = GetProfileStringA;
inline constexpr auto& GetProfileInt = GetProfileIntA;
inline constexpr auto& WriteProfileString = WriteProfileStringA;
