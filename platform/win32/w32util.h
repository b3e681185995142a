// Helpers shared by the parts of the Win32 layer; not part of its interface.
#pragma once

#include "platform/win32/wintypes.h"

#include <string>
#include <string_view>
#include <ctime>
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

// What tells one version of a file from another: a rename brings another file, a write a new
// modification time or size.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& other) const;
    // Whether a later write in place could leave the stamp as it is: the file was modified
    // within the clock's granularity of the time it was read.
    bool MayChangeUnseen(const timespec& readAt) const;
};

// Reads a whole file; false when it cannot be read. stamp, when given, receives the stamp of the
// file that was read.
bool ReadWholeFile(const std::string& path, std::string& contents, FileStamp* stamp = nullptr);
// Replaces path with contents through a temporary file in the same folder and a rename, so that
// readers and a crash see either the old or the new file; a new file gets mode (less the umask),
// an existing one keeps its own; a read-only one (no owner write bit) is refused with EACCES.
// stamp, when given, receives the stamp of the new file.
bool WriteFileAtomically(const std::string& path, const std::string& contents, mode_t mode,
                         FileStamp* stamp = nullptr);

// An exclusive lock on the file "<path>.lock", held while it lives. A read-modify-write of path
// takes it, so that another process's read-modify-write of the same file waits for it instead
// of overwriting its update. Without a lock file (no folder, no right) it locks nothing.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace w32
