/*
 * Supplies the Win32 layer with its settings folder, error mapping, ASCII case folding and file
 * access on top of POSIX calls. The file functions report failure through errno and preserve it
 * across their own cleanup, so that a caller can turn it into a last error with FailFromErrno. A
 * safe update takes a FileLock, reads with ReadWholeFile and writes with WriteFileAtomically; the
 * FileStamp from either call later tells whether the file has changed.
 */
#include "platform/win32/w32util.h"

#include "platform/utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {

namespace {

// An unset or empty HOME falls back to the password entry of the effective user, then to /tmp.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

// A write may take only part of the data: if 4 of 10 bytes go out, the next call starts at byte 4
// with the other 6. On failure errno is left for the caller.
bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Names compare without regard to the case of ASCII letters; other bytes compare exactly.
char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string SettingsFolder()
{
    if (const char* folder = std::getenv("VORLIX_SETTINGS_DIR"); folder && *folder)
        return PosixPath(folder);
    return HomeFolder() + "/.vorlix";
}

std::string EnsureSettingsFolder()
{
    std::string folder = SettingsFolder();
    // Creates each parent in turn: "/home/a/.vorlix" tries "/home", "/home/a", then the whole
    // path. Starting at 1 skips the leading slash.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    // EEXIST also comes back when a plain file has the name, so the end result is checked to be a
    // folder.
    struct stat info{};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    return folder;
}

std::string PosixPath(const char* path)
{
    std::string result = path ? path : "";
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

BOOL FailFromErrno()
{
    // Call it straight after the failure, before another call can change errno.
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // The sizes must be compared first, because std::equal reads as many bytes from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

std::string LowerCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = FoldCase(c);
    return result;
}

size_t CopyText(std::string_view text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    // One byte is kept for the NUL. With "aé" (3 bytes) and size 3 the limit of 2 falls inside
    // "é", so only "a" is copied and the result is 1.
    size_t n = utf8::BoundaryAtOrBelow(text, size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return n;
}

namespace {

FileStamp StampOf(const struct stat& info)
{
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

// For a file modified in second 100, a read in second 101 gives true and one in second 102 false.
// While it is true, an equal stamp does not prove equal contents.
bool FileStamp::MayChangeUnseen(const timespec& readAt) const
{
    // File times come from a coarse clock; a second covers every file system's step here.
    return modified.tv_sec + 1 >= readAt.tv_sec;
}

FileLock::FileLock(const std::string& path)
{
    // The lock needs a file of its own: WriteFileAtomically puts a new inode at path, and a lock
    // on the old one would no longer exclude anybody. Two FileLocks on one path exclude each other
    // within a process too, so a thread must not nest them.
    fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        close(fd_);  // releases the lock
}

bool ReadWholeFile(const std::string& path, std::string& contents, FileStamp* stamp)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The stamp is taken before reading, so a write that comes during the read makes the later
    // stamp differ instead of passing unnoticed.
    if (struct stat info{}; stamp && fstat(fd, &info) == 0)
        *stamp = StampOf(info);
    contents.clear();
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // close may overwrite the errno of the failed read. contents then holds what was read
            // up to the error.
            int saved = errno;
            close(fd);
            errno = saved;
            return false;
        }
        if (n == 0)
            break;
        contents.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& contents, mode_t mode, FileStamp* stamp)
{
    // Follow a symbolic link so that the file it names is replaced, not the link.
    std::string target = path;
    // realpath fails for a file that does not exist yet; path is then used as given.
    if (char resolved[PATH_MAX]; realpath(path.c_str(), resolved))
        target = resolved;
    struct stat existing{};
    bool replacing = stat(target.c_str(), &existing) == 0;
    // A read-only file is not replaced, by the superuser either, as on Windows.
    if (replacing && !(existing.st_mode & S_IWUSR)) {
        errno = EACCES;
        return false;
    }

    static std::atomic<unsigned> serial{0};
    // Process id and serial keep concurrent writers apart, and the target's own folder keeps the
    // rename within one file system.
    std::string temp = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
    // A replacement stays private to its owner until fchmod below gives it the old file's mode.
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : mode);
    if (fd < 0)
        return false;
    // Syncing before the rename keeps a crash from leaving the name on data that never reached the
    // disk. The chain stops at the first failure, whose errno is saved below.
    bool ok = WriteAll(fd, contents) && (!replacing || fchmod(fd, existing.st_mode & 07777) == 0) && fsync(fd) == 0;
    // The rename keeps the file, so its stamp now is the stamp of the replaced path.
    if (struct stat info{}; ok && stamp && fstat(fd, &info) == 0)
        *stamp = StampOf(info);
    int saved = ok ? 0 : errno;
    // close can still report a failed write, so it too must succeed before the rename.
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) == 0)
        return true;
    if (ok)
        saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return false;
}

}  // namespace w32
