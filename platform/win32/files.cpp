#include "platform/win32/winfile.h"

#include "platform/utf8.h"
#include "platform/win32/w32kernel.h"
#include "platform/win32/w32util.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class FileObject : public w32::KernelObject {
public:
    explicit FileObject(int fd) : fd_(fd) {}
    ~FileObject() override { close(fd_); }

private:
    int fd_;
};

class FindObject : public w32::KernelObject {
public:
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;

    bool ClosedByCloseHandle() const override { return false; }
};

std::string Parent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// ENOENT is "file not found" when the folder exists and "path not found" when it does not.
DWORD MissingOrOther(const std::string& path, int error)
{
    if (error != ENOENT)
        return w32::ErrorFromErrno(error);
    struct stat info{};
    return stat(Parent(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                             : ERROR_PATH_NOT_FOUND;
}

BOOL FailFor(const std::string& path)
{
    return w32::Fail(MissingOrOther(path, errno));
}

FILETIME ToFileTime(const timespec& time)
{
    // 100-nanosecond intervals since 1601-01-01.
    constexpr uint64_t kEpochDifference = 11644473600ULL;
    uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kEpochDifference) * 10000000ULL +
                     static_cast<uint64_t>(time.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD AttributesOf(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | ((info.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
    return (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

bool FillFindData(const std::string& path, const std::string& name, WIN32_FIND_DATAA& data)
{
    struct stat info{};
    if (name.size() >= MAX_PATH || stat(path.c_str(), &info) != 0)
        return false;
    data = WIN32_FIND_DATAA{};
    data.dwFileAttributes = AttributesOf(info);
    data.ftCreationTime = ToFileTime(info.st_ctim);
    data.ftLastAccessTime = ToFileTime(info.st_atim);
    data.ftLastWriteTime = ToFileTime(info.st_mtim);
    auto size = static_cast<uint64_t>(S_ISDIR(info.st_mode) ? 0 : info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

// "*" matches any text, "?" one UTF-8 character; a failed match backtracks to the last "*" only.
bool Matches(std::string_view pattern, std::string_view name)
{
    auto charLength = [&](size_t at) { return utf8::Length(name.data() + at, name.size() - at); };
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += charLength(n);
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            starN += charLength(starN);
            p = starP + 1;
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool CopyContents(int from, int to)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    std::string path = w32::PosixPath(name);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    struct stat info{};
    bool exists = stat(path.c_str(), &info) == 0;
    int fd = -1;
    if (exists && S_ISDIR(info.st_mode)) {
        if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW ||
            disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) {
            SetLastError(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        if ((access & GENERIC_WRITE) && ::access(path.c_str(), W_OK) != 0) {
            SetLastError(w32::ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        int flags = O_CLOEXEC;
        bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
        flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
        switch (disposition) {
        case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
        }
        mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
        fd = open(path.c_str(), flags, mode);
        if (fd < 0 && errno == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (fd < 0) {
        FailFor(path);
        return INVALID_HANDLE_VALUE;
    }
    w32::KernelLock lock(w32::KernelMutex());
    SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
    return w32::AddHandle(std::make_shared<FileObject>(fd));
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    std::string path = w32::PosixPath(pattern);
    if (!data || path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string namePattern = slash == std::string::npos ? path : path.substr(slash + 1);
    if (namePattern == "*.*")
        namePattern = "*";
    std::string prefix = folder == "/" ? "/" : folder + "/";

    auto find = std::make_shared<FindObject>();
    if (namePattern.find_first_of("*?") == std::string::npos) {
        WIN32_FIND_DATAA entry;
        if (!namePattern.empty() && FillFindData(prefix + namePattern, namePattern, entry))
            find->entries.push_back(entry);
        else
            SetLastError(namePattern.empty() ? ERROR_FILE_NOT_FOUND : MissingOrOther(prefix + namePattern, errno));
    } else {
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : w32::ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir))
            if (Matches(namePattern, entry->d_name))
                names.emplace_back(entry->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            WIN32_FIND_DATAA entry;
            if (FillFindData(prefix + name, name, entry))
                find->entries.push_back(entry);
        }
        if (find->entries.empty())
            SetLastError(ERROR_FILE_NOT_FOUND);
    }
    if (find->entries.empty())
        return INVALID_HANDLE_VALUE;
    *data = find->entries[0];
    find->next = 1;
    w32::KernelLock lock(w32::KernelMutex());
    return w32::AddHandle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data)
{
    w32::KernelLock lock(w32::KernelMutex());
    auto find = w32::FindHandleAs<FindObject>(handle);
    if (!find || !data)
        return w32::Fail(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    if (find->next >= find->entries.size())
        return w32::Fail(ERROR_NO_MORE_FILES);
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    w32::KernelLock lock(w32::KernelMutex());
    auto find = w32::FindHandleAs<FindObject>(handle);
    if (!find)
        return w32::Fail(ERROR_INVALID_HANDLE);
    w32::RemoveHandle(handle);
    lock.unlock();
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string folder = w32::PosixPath(path);
    if (mkdir(folder.c_str(), 0777) == 0)
        return TRUE;
    return w32::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : w32::ErrorFromErrno(errno));
}

BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists)
{
    std::string source = w32::PosixPath(existingName), target = w32::PosixPath(newName);
    int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return FailFor(source);
    struct stat info{};
    if (fstat(from, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(from);
        return w32::Fail(ERROR_ACCESS_DENIED);
    }
    if (failIfExists && access(target.c_str(), F_OK) == 0) {
        close(from);
        return w32::Fail(ERROR_FILE_EXISTS);
    }
    static std::atomic<unsigned> serial{0};
    std::string temp = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
    int to = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (to < 0) {
        int error = errno;
        close(from);
        return w32::Fail(error == ENOENT ? ERROR_PATH_NOT_FOUND : w32::ErrorFromErrno(error));
    }
    timespec times[2] = {info.st_atim, info.st_mtim};
    bool ok = CopyContents(from, to) && fchmod(to, info.st_mode & 07777) == 0 && futimens(to, times) == 0 &&
              fsync(to) == 0;
    int error = ok ? 0 : errno;
    close(from);
    if (close(to) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        // link() refuses an existing target, so a target made meanwhile is not overwritten.
        if (failIfExists ? link(temp.c_str(), target.c_str()) == 0 : rename(temp.c_str(), target.c_str()) == 0) {
            if (failIfExists)
                unlink(temp.c_str());
            return TRUE;
        }
        error = errno;
    }
    unlink(temp.c_str());
    return w32::Fail(error == EEXIST ? ERROR_FILE_EXISTS : w32::ErrorFromErrno(error));
}

BOOL DeleteFileA(LPCSTR path)
{
    std::string file = w32::PosixPath(path);
    struct stat info{};
    if (lstat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return w32::Fail(ERROR_ACCESS_DENIED);
    if (unlink(file.c_str()) != 0)
        return FailFor(file);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    std::string file = w32::PosixPath(path);
    struct stat info{};
    if (stat(file.c_str(), &info) != 0) {
        FailFor(file);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(info);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    std::string file = w32::PosixPath(path);
    struct stat info{};
    if (stat(file.c_str(), &info) != 0)
        return FailFor(file);
    mode_t mode = info.st_mode & 07777;
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~static_cast<mode_t>(0222) : mode | S_IWUSR;
    if (chmod(file.c_str(), mode) != 0)
        return FailFor(file);
    return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    if (!buffer || size <= path.size())
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

int _stat(const char* path, struct _stat* info)
{
    struct stat posix{};
    if (!info) {
        errno = EINVAL;
        return -1;
    }
    if (stat(w32::PosixPath(path).c_str(), &posix) != 0)
        return -1;
    *info = {};
    info->st_dev = posix.st_dev;
    info->st_ino = posix.st_ino;
    info->st_mode = static_cast<unsigned short>((S_ISDIR(posix.st_mode) ? _S_IFDIR : S_ISREG(posix.st_mode) ? _S_IFREG : 0) |
                                                (posix.st_mode & 0777));
    info->st_nlink = static_cast<uint32_t>(posix.st_nlink);
    info->st_uid = posix.st_uid;
    info->st_gid = posix.st_gid;
    info->st_rdev = posix.st_rdev;
    info->st_size = posix.st_size;
    info->st_atim = posix.st_atim;
    info->st_mtim = posix.st_mtim;
    info->st_ctim = posix.st_ctim;
    return 0;
}

int _access(const char* path, int mode)
{
    int wanted;
    switch (mode) {
    case 0: wanted = F_OK; break;
    case 2: wanted = W_OK; break;
    case 4: wanted = R_OK; break;
    case 6: wanted = R_OK | W_OK; break;
    default: errno = EINVAL; return -1;
    }
    return access(w32::PosixPath(path).c_str(), wanted);
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    std::string_view text = path ? path : "";
    size_t separator = text.find_last_of("/\\");
    std::string_view folder = separator == std::string_view::npos ? std::string_view() : text.substr(0, separator + 1);
    std::string_view name = text.substr(folder.size());
    size_t dot = name.find_last_of('.');
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    name = name.substr(0, name.size() - extension.size());
    w32::CopyText("", drive, _MAX_DRIVE);
    w32::CopyText(folder, dir, _MAX_DIR);
    w32::CopyText(name, fname, _MAX_FNAME);
    w32::CopyText(extension, ext, _MAX_EXT);
}
