// Helpers shared by the parts of the Win32 layer; not part of its interface.
#pragma once

#include "platform/win32/wintypes.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace w32 {

// The folder that holds the registry hives, the Windows profile and the data-protection key:
// $VORLIX_SETTINGS_DIR when set, else "$HOME/.vorlix".
std::string SettingsFolder();
// The settings folder, created (mode 0700) when missing; empty when it cannot be made.
std::string EnsureSettingsFolder();

// A path of the layer's callers as a POSIX path: "\" is taken as a separator too.
std::string PosixPath(const char* path);

// The Win32 error for an errno value.
DWORD ErrorFromErrno(int error);
// Sets the last error from errno and returns FALSE.
BOOL FailFromErrno();
// Sets the last error and returns FALSE.
BOOL Fail(DWORD error);

char FoldCase(char c);
bool EqualNoCase(std::string_view a, std::string_view b);
std::string LowerCase(std::string_view text);

// Copies text into buffer (size bytes, NUL included) without splitting a UTF-8 character;
// returns the bytes copied before the NUL.
size_t CopyText(std::string_view text, char* buffer, size_t size);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents);
// Replaces path with contents through a temporary file in the same folder and a rename, so that
// readers and a crash see either the old or the new file; a new file gets mode (less the umask),
// an existing one keeps its own.
bool WriteFileAtomically(const std::string& path, const std::string& contents, mode_t mode);

}  // namespace w32
