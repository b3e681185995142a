/*
 * Carries out Win32 file calls, and a few of the C run-time's, on POSIX descriptors and stat data.
 * A file operation turns its path into POSIX form, checks the Windows rules that POSIX does not
 * enforce (share modes, read-only files, existing targets), then does the work and turns errno
 * into a Windows error code. Opens are registered by device and inode in one table under the share
 * lock until their object is destroyed, and copying, moving and deleting consult it first.
 * Searches read the folder once and then step through stored entries under the kernel lock.
 */
#include "platform/win32/winfile.h"

#include "platform/utf8.h"
#include "platform/win32/w32kernel.h"
#include "platform/win32/w32util.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ---- share modes --------------------------------------------------------------------------------

// The data access of an open: what share modes are checked against.
constexpr DWORD kRead = 1, kWrite = 2, kDelete = 4;

// Reduces the requested rights to the three bits that sharing compares. GENERIC_ALL sets all of
// them, giving 1 | 2 | 4 = 7. Rights not tested here are dropped, so an open that asks for none of
// these gives 0 and stays out of sharing.
DWORD DataAccess(DWORD access)
{
    DWORD data = 0;
    if (access & (GENERIC_READ | GENERIC_ALL))
        data |= kRead;
    if (access & (GENERIC_WRITE | GENERIC_ALL))
        data |= kWrite;
    if (access & (DELETE | GENERIC_ALL))
        data |= kDelete;
    return data;
}

using FileId = std::pair<dev_t, ino_t>;

// One open as sharing sees it: what it does itself, and what it lets others do. The two fields use
// different sets of constants, so test each with its own.
struct ShareRecord {
    DWORD access;  // kRead | kWrite | kDelete
    DWORD share;   // FILE_SHARE_*
};

// The opens of this process that take part in sharing, by file. Opens with no data access take
// no part, as on Windows.
std::mutex g_shareLock;
// The records are not owned here: each pointer leads into a living FileObject, which adds it when
// built and removes it when destroyed. Several opens of one file are several entries under the
// same key. Hold g_shareLock for any use of the map.
std::multimap<FileId, ShareRecord*> g_opens;

// Device and inode identify the file whatever path led to it, so two hard links, or a relative and
// an absolute path, meet under one key.
FileId IdOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino};
}

// The test runs both ways: the new open's access against what the old one shares, then the old
// one's access against what the new one shares. If a file is open for reading with FILE_SHARE_READ
// only, a new open for writing is refused by the second line, even if it shares everything itself.
bool Conflicts(const ShareRecord& open, DWORD access, DWORD share)
{
    return ((access & kRead) && !(open.share & FILE_SHARE_READ)) ||
           ((access & kWrite) && !(open.share & FILE_SHARE_WRITE)) ||
           ((access & kDelete) && !(open.share & FILE_SHARE_DELETE)) ||
           ((open.access & kRead) && !(share & FILE_SHARE_READ)) ||
           ((open.access & kWrite) && !(share & FILE_SHARE_WRITE)) ||
           ((open.access & kDelete) && !(share & FILE_SHARE_DELETE));
}

// Whether an open of the file with this access and share mode is refused (share lock held).
bool SharingRefused(const FileId& id, DWORD access, DWORD share)
{
    // Without this test an open with no data access but a share mode of 0 would still be refused,
    // since Conflicts also holds the older open's access against the new share mode.
    if (!(access & (kRead | kWrite | kDelete)))
        return false;
    auto [first, last] = g_opens.equal_range(id);
    return std::any_of(first, last, [&](const auto& entry) { return Conflicts(*entry.second, access, share); });
}

// Takes the share lock itself, and a std::mutex cannot be locked twice by one thread, so this must
// not be called with the lock held. A path that stat cannot reach counts as not refused; the
// caller's own operation then reports the error.
bool SharingRefused(const std::string& path, DWORD access, DWORD share)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        return false;
    std::lock_guard lock(g_shareLock);
    return SharingRefused(IdOf(info), access, share);
}

// An open file or folder: it owns the descriptor and its entry in the sharing table. The table
// holds the address of record_, so the object must stay where it was built, which std::make_shared
// gives it.
class FileObject : public w32::KernelObject {
public:
    // Registered for sharing from the start (share lock held by the caller).
    FileObject(int fd, const FileId& id, DWORD access, DWORD share, bool folder)
        : fd_(fd), id_(id), record_{DataAccess(access), share}, folder_(folder)
    {
        // An open with no data access is not entered, and the destructor then finds no entry of
        // its own to remove.
        if (record_.access)
            g_opens.emplace(id_, &record_);
    }

    ~FileObject() override
    {
        {
            // The destructor locks for itself, so the last reference to a file object must not be
            // dropped by a thread that already holds the share lock.
            std::lock_guard lock(g_shareLock);
            auto [first, last] = g_opens.equal_range(id_);
            // The key alone is not enough, as other opens of the same file share it; the address
            // of the record picks out this one.
            for (auto it = first; it != last; ++it)
                if (it->second == &record_) {
                    g_opens.erase(it);
                    break;
                }
        }
        // The descriptor is closed once the record is gone and the lock released, so a slow close
        // does not hold up other opens.
        close(fd_);
    }

    int Fd() const { return fd_; }
    // A folder has a descriptor too, but no contents to read or write through it, so both tests
    // say no whatever access was asked for.
    bool CanRead() const { return !folder_ && (record_.access & kRead); }
    bool CanWrite() const { return !folder_ && (record_.access & kWrite); }

private:
    int fd_;
    FileId id_;
    ShareRecord record_;
    bool folder_;
};

// A search in progress: the entries as they were when the search began, and the index of the one
// to hand out next. Files made or deleted later do not change it. Both fields are used under the
// kernel lock once the handle exists.
class FindObject : public w32::KernelObject {
public:
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;

    // FindClose is the call that gives up a search handle.
    bool ClosedByCloseHandle() const override { return false; }
};

// The lock covers only the lookup. The returned shared pointer keeps the descriptor open while the
// caller reads or writes without the lock, even if another thread closes the handle meanwhile. The
// result is null if the handle is not that of a file object.
std::shared_ptr<FileObject> FindFile(HANDLE handle)
{
    w32::KernelLock lock(w32::KernelMutex());
    return w32::FindHandleAs<FileObject>(handle);
}

// ---- paths and errors ---------------------------------------------------------------------------

std::string Parent(const std::string& path)
{
    // The folder part of a path: "a.txt" gives ".", "/a" gives "/", and "/a/b" gives "/a".
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT is "file not found" when the folder exists and "path not found" when it does not.
DWORD MissingOrOther(const std::string& path, int error)
{
    if (error != ENOENT)
        return w32::ErrorFromErrno(error);
    return IsFolder(Parent(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Reads errno, so call it straight after the call that failed, before anything that might change
// it. The path decides which of the two "not found" errors is given.
BOOL FailFor(const std::string& path)
{
    return w32::Fail(MissingOrOther(path, errno));
}

// A file without its owner's write bit is read-only: Windows refuses to change it, whoever asks,
// so the superuser is refused too.
bool IsReadOnly(const struct stat& info)
{
    return !(info.st_mode & S_IWUSR);
}

FILETIME ToFileTime(const timespec& time)
{
    // 100-nanosecond intervals since 1601-01-01.
    constexpr uint64_t kEpochDifference = 11644473600ULL;
    // The shift to 1601 comes before the scaling, and the nanoseconds are cut down to whole ticks.
    // The POSIX epoch itself, 0 seconds, gives 11644473600 * 10000000 = 116444736000000000, which
    // is then split into two 32-bit halves.
    uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kEpochDifference) * 10000000ULL +
                     static_cast<uint64_t>(time.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The attributes that POSIX files have no place for (hidden, system, archive), as
// SetFileAttributesA last set them, in an extended attribute of the file together with the file's
// write time and size then: a file written since carries the archive bit again, as Windows sets
// it on each change. A file without the record carries it too, as a file Windows made does.
constexpr char kAttributesRecord[] = "user.vorlix.attributes";
// Only these bits are kept in the record. The directory bit comes from the file's type and the
// read-only bit from its mode, so neither can disagree with the file.
constexpr DWORD kRecordedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Stored and read back as raw bytes, and the reader checks nothing but the length. Changing the
// fields or their order changes what records already on disk mean: with a new size they are
// ignored, with the same size they are misread.
struct AttributesRecord {
    uint32_t attributes;
    int64_t writeSeconds;
    int64_t writeNanoseconds;
    int64_t size;
};

AttributesRecord RecordOf(DWORD attributes, const struct stat& info)
{
    return AttributesRecord{attributes & kRecordedAttributes, static_cast<int64_t>(info.st_mtim.tv_sec),
                            static_cast<int64_t>(info.st_mtim.tv_nsec), static_cast<int64_t>(info.st_size)};
}

// Starts from the defaults for a file or folder without a record, replaces them if a record of
// exactly the right size is found, then adds the read-only bit from the mode. The path and the
// stat data must belong to the same file.
DWORD AttributesOf(const std::string& path, const struct stat& info)
{
    const bool folder = S_ISDIR(info.st_mode);
    DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    AttributesRecord record{};
    if (getxattr(path.c_str(), kAttributesRecord, &record, sizeof record) == static_cast<ssize_t>(sizeof record)) {
        // The file's present time and size in the record's own types, so that they can be compared
        // field by field. Any difference means the file was written after its attributes were set.
        // Suppose a file was stored with no bits: it reads as normal until a write, then as
        // archive.
        const AttributesRecord now = RecordOf(record.attributes, info);
        const bool written = now.writeSeconds != record.writeSeconds ||
                             now.writeNanoseconds != record.writeNanoseconds || now.size != record.size;
        attributes = (folder ? FILE_ATTRIBUTE_DIRECTORY : 0) | (record.attributes & kRecordedAttributes) |
                     (written && !folder ? FILE_ATTRIBUTE_ARCHIVE : 0);
    }
    if (IsReadOnly(info))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // Zero is not an answer Windows gives: FILE_ATTRIBUTE_NORMAL stands for a file with no other
    // attribute, and appears only alone.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Gives the copy the attributes record of its file (written while the copy may be written, before
// its mode): with the write time and size copied as well, the copy reads as its file does. A file
// system without extended attributes keeps none to copy.
bool CopyAttributesRecord(int from, int to)
{
    AttributesRecord record{};
    // No record, or one of another size, is not a failure: the copy then simply has the defaults,
    // as its source does.
    if (fgetxattr(from, kAttributesRecord, &record, sizeof record) != static_cast<ssize_t>(sizeof record))
        return true;
    return fsetxattr(to, kAttributesRecord, &record, sizeof record, 0) == 0 || errno == ENOTSUP;
}

// Fills the entry from the file that the path leads to, following links. Returns false, leaving
// data untouched, for a name that does not fit or a file that cannot be examined, such as a link
// to nothing.
bool FillFindData(const std::string& path, const std::string& name, WIN32_FIND_DATAA& data)
{
    struct stat info{};
    // The name needs room for its final zero as well, so the longest that fits in cFileName has
    // MAX_PATH - 1 bytes.
    if (name.size() >= MAX_PATH || stat(path.c_str(), &info) != 0)
        return false;
    data = WIN32_FIND_DATAA{};
    data.dwFileAttributes = AttributesOf(path, info);
    data.ftCreationTime = ToFileTime(info.st_ctim);
    data.ftLastAccessTime = ToFileTime(info.st_atim);
    data.ftLastWriteTime = ToFileTime(info.st_mtim);
    // A folder reports size 0 whatever POSIX says. The size is split in two: 5368709120 bytes (5
    // GiB) give a high part of 1 and a low part of 1073741824.
    auto size = static_cast<uint64_t>(S_ISDIR(info.st_mode) ? 0 : info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

// ---- wildcards ----------------------------------------------------------------------------------

// A search pattern read as Windows reads it: "?" matches one character, or nothing at a dot or at
// the end of the name; "*" before a dot matches up to, not past, the name's last dot; a dot before
// a wildcard or at the end matches a dot or the end of the name; any other "*" matches anything.
class Pattern {
public:
    // Cuts the text into one token per character and settles what each wildcard means from the
    // byte after it, so that matching need not look ahead. The tokens are views into the text,
    // which must outlive the pattern.
    explicit Pattern(std::string_view text)
    {
        // Windows drops the dots that end a pattern but one: "*.." is "*.".
        while (text.size() >= 2 && text.substr(text.size() - 2) == "..")
            text.remove_suffix(1);
        for (size_t at = 0; at < text.size();) {
            size_t length = utf8::Length(text.data() + at, text.size() - at);
            std::string_view piece = text.substr(at, length);
            // A zero byte marks the end of the pattern, so a last dot becomes DotOrEnd: in "*.",
            // the star is UpToLastDot and the dot may match the end of a name that has none.
            char next = at + length < text.size() ? text[at + length] : '\0';
            Kind kind = Kind::Literal;
            if (piece == "?")
                kind = Kind::OneOrNone;
            else if (piece == "*")
                kind = next == '.' ? Kind::UpToLastDot : Kind::Any;
            else if (piece == "." && (next == '?' || next == '*' || next == '\0'))
                kind = Kind::DotOrEnd;
            tokens_.push_back({kind, piece});
            at += length;
        }
    }

    // Splits the name into characters, so that "?" takes a whole one however many bytes it has,
    // then searches from the start. The working state lives in mutable members: one pattern must
    // not be used by two threads at once, though the method is const.
    bool Matches(std::string_view name) const
    {
        chars_.clear();
        for (size_t at = 0; at < name.size();) {
            size_t length = utf8::Length(name.data() + at, name.size() - at);
            chars_.push_back(name.substr(at, length));
            at += length;
        }
        // For a name without a dot this stays one past the last character, a place the limit in
        // Match cannot meet, so there "*" before a dot may take the whole name.
        lastDot_ = chars_.size();
        for (size_t i = chars_.size(); i-- > 0;)
            if (chars_[i] == ".") {
                lastDot_ = i;
                break;
            }
        // One cell for each pair of token and character positions, the end of each included. With
        // 5 characters a row is 6 cells wide, so token 2 at character 3 is cell 15. The elements
        // are char rather than bool because Match keeps a reference to one.
        tried_.assign((tokens_.size() + 1) * (chars_.size() + 1), false);
        return Match(0, 0);
    }

private:
    enum class Kind { Literal, OneOrNone, Any, UpToLastDot, DotOrEnd };
    struct Token {
        Kind kind;
        std::string_view text;
    };

    bool IsDot(size_t n) const { return n < chars_.size() && chars_[n] == "."; }

    // Whether the tokens from p on match the characters from n on, to the very end of both. Each
    // step moves to the next token, so the recursion is no deeper than the pattern is long.
    bool Match(size_t p, size_t n) const
    {
        if (p == tokens_.size())
            return n == chars_.size();
        // A failed (p, n) fails again: remembering it keeps the search polynomial.
        char& tried = tried_[p * (chars_.size() + 1) + n];
        if (tried)
            return false;
        // Marked before the answer is known. That is enough, because a success ends the whole
        // search at once, so a marked cell that is met again can only have failed.
        tried = true;
        const Token& token = tokens_[p];
        switch (token.kind) {
        case Kind::Literal:
            // Compared byte for byte, so letters of different case do not match here.
            return n < chars_.size() && chars_[n] == token.text && Match(p + 1, n + 1);
        case Kind::OneOrNone:
            if (n == chars_.size() || IsDot(n))
                return Match(p + 1, n);
            return Match(p + 1, n + 1);
        case Kind::Any:
            for (size_t k = n; k <= chars_.size(); ++k)
                if (Match(p + 1, k))
                    return true;
            return false;
        case Kind::UpToLastDot:
            // Here k is where the next token starts, so the star takes the characters from n up to
            // k. For "*.txt" and "a.b.txt" the last dot is character 3: k = 3 lets the pattern's
            // dot meet it and the rest match, while k = 4 would step past it and stops the loop.
            for (size_t k = n; k <= chars_.size(); ++k) {
                if (k > n && k - 1 == lastDot_)
                    break;
                if (Match(p + 1, k))
                    return true;
            }
            return false;
        case Kind::DotOrEnd:
            if (IsDot(n))
                return Match(p + 1, n + 1);
            // This is how "*.*" matches "readme": the star takes all six characters, the dot
            // matches the end, and the last star takes nothing.
            return n == chars_.size() && Match(p + 1, n);
        }
        return false;
    }

    std::vector<Token> tokens_;
    mutable std::vector<std::string_view> chars_;
    mutable size_t lastDot_ = 0;
    mutable std::vector<char> tried_;
};

// ---- copying ------------------------------------------------------------------------------------

bool CopyContents(int from, int to)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        // A write may take fewer bytes than it was given, so the rest is offered again until the
        // whole block is out.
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

// Why an existing target may not be replaced: a folder, a read-only file, or a file open in a way
// that a writer with no sharing would conflict with. ERROR_SUCCESS when it may.
DWORD ReplaceRefusal(const struct stat& info)
{
    if (S_ISDIR(info.st_mode) || IsReadOnly(info))
        return ERROR_ACCESS_DENIED;
    std::lock_guard lock(g_shareLock);
    // A share mode of 0 conflicts with any access, and each registered open has some, so one
    // registered open of the target is enough to refuse.
    return SharingRefused(IdOf(info), kWrite | kDelete, 0) ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
}

// The name lies in the target's own folder, so that link or rename can later put the file in place
// without crossing file systems. The process number and the counter keep processes and threads
// apart: "/a/b.txt" might give "/a/b.txt.tmp.1234.0".
std::string TemporaryBeside(const std::string& target)
{
    static std::atomic<unsigned> serial{0};
    return target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
}

}  // namespace

// Checks the sharing and read-only rules, opens the descriptor, registers it and hands out a
// handle. Failure gives INVALID_HANDLE_VALUE, not null, with the reason in the last error.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    std::string path = w32::PosixPath(name);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Held from the first look at the file until its open is registered. Otherwise two threads
    // could both pass the sharing check before either was in the table.
    std::unique_lock shares(g_shareLock);
    struct stat info{};
    bool exists = stat(path.c_str(), &info) == 0;
    const bool folder = exists && S_ISDIR(info.st_mode);
    const DWORD data = DataAccess(access);
    int fd = -1;
    if (folder) {
        // A folder opens only when the caller asks for it with FILE_FLAG_BACKUP_SEMANTICS, and
        // only in ways that neither make nor empty it.
        if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW ||
            disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) {
            SetLastError(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // POSIX does not open folders for writing, so the descriptor is read-only and the right to
        // write is asked for separately. The parameter hides the function's name, hence the "::".
        if ((access & GENERIC_WRITE) && ::access(path.c_str(), W_OK) != 0) {
            SetLastError(w32::ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        if (SharingRefused(IdOf(info), data, shareMode)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        int flags = O_CLOEXEC;
        bool reads = data & kRead, writes = data & kWrite;
        flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
        switch (disposition) {
        // O_EXCL makes the test for an existing file and the making of a new one a single step, so
        // CREATE_NEW needs no check of its own and skips those below.
        case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
        }
        if (exists && disposition != CREATE_NEW) {
            // Checked before anything is truncated, as Windows checks.
            if (SharingRefused(IdOf(info), data, shareMode)) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return INVALID_HANDLE_VALUE;
            }
            // The mode bits alone would not stop the superuser, and emptying a file changes it
            // even when the handle is only to read.
            if (IsReadOnly(info) && (writes || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
        }
        // Used only if the open makes the file, and then less the process's umask. A mode of 0444
        // governs later opens, so the handle that makes a read-only file can still write to it.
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
    struct stat opened{};
    // The identity comes from the descriptor: a file made by this very open had none when stat
    // looked for it above.
    fstat(fd, &opened);
    auto object = std::make_shared<FileObject>(fd, IdOf(opened), access, shareMode, folder);
    // Released before the kernel lock is taken, so this function does not hold both at once. Keep
    // it so: a file object's destructor needs the share lock.
    shares.unlock();
    w32::KernelLock lock(w32::KernelMutex());
    // The last error is set on success too: it is how the caller learns whether CREATE_ALWAYS or
    // OPEN_ALWAYS found a file already there.
    SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
    return w32::AddHandle(object);
}

// Reads from the handle's present position, which moves on, until the request is filled or the
// file ends. Overlapped requests are refused.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped)
{
    if (read)
        *read = 0;
    auto file = FindFile(handle);
    if (!file)
        return w32::Fail(ERROR_INVALID_HANDLE);
    if (overlapped || (!buffer && toRead) || !read)
        return w32::Fail(ERROR_INVALID_PARAMETER);
    if (!file->CanRead())
        return w32::Fail(ERROR_ACCESS_DENIED);
    auto* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < toRead) {
        // One read may return less than was asked for, so the loop goes on to the end of the file.
        // The parameter hides the function's name, hence the "::".
        ssize_t got = ::read(file->Fd(), bytes + done, toRead - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return w32::FailFromErrno();
        if (got == 0)
            break;  // the end of the file: success with what was read
        done += static_cast<DWORD>(got);
    }
    *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (written)
        *written = 0;
    auto file = FindFile(handle);
    if (!file)
        return w32::Fail(ERROR_INVALID_HANDLE);
    if (overlapped || (!buffer && toWrite) || !written)
        return w32::Fail(ERROR_INVALID_PARAMETER);
    if (!file->CanWrite())
        return w32::Fail(ERROR_ACCESS_DENIED);
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < toWrite) {
        ssize_t put = ::write(file->Fd(), bytes + done, toWrite - done);
        if (put < 0 && errno == EINTR)
            continue;
        // What was written before the error stays in the file, so the count is reported even
        // though the call fails.
        if (put < 0) {
            *written = done;
            return w32::FailFromErrno();
        }
        done += static_cast<DWORD>(put);
    }
    *written = done;
    return TRUE;
}

// Returns the low half of the size and, if asked, stores the high half.
DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh)
{
    auto file = FindFile(handle);
    struct stat info{};
    if (!file || fstat(file->Fd(), &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<uint64_t>(info.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    // A size whose low half is 0xFFFFFFFF looks just like INVALID_FILE_SIZE, so the caller tells
    // the two apart by the last error, which must be cleared here.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

// Works out the new position from a base and a signed distance, then seeks to it. A position
// before the start of the file is refused without moving; one past its end is allowed, as lseek
// allows it.
DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method)
{
    auto file = FindFile(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high half the low one is only bits and must not spread its sign: a high half of 0 and
    // a low half of 0x80000000 mean 2147483648 forwards. Without a high half the distance is an
    // ordinary signed number, so -1 goes one byte back.
    int64_t move = distanceHigh ? (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance)
                                : static_cast<int64_t>(distance);
    int64_t base = 0;
    struct stat info{};
    switch (method) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: base = lseek(file->Fd(), 0, SEEK_CUR); break;
    case FILE_END: base = fstat(file->Fd(), &info) == 0 ? info.st_size : -1; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
    }
    if (base < 0 || base + move < 0) {
        SetLastError(base < 0 ? w32::ErrorFromErrno(errno) : ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    off_t at = lseek(file->Fd(), static_cast<off_t>(base + move), SEEK_SET);
    if (at < 0) {
        SetLastError(w32::ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
    // As with sizes, a low half of 0xFFFFFFFF can be a real position, and only the last error
    // tells it from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(at);
}

// Gathers all matches at once, returns the first and keeps the rest for FindNextFileA. A handle
// exists only if something matched, so a search object has at least one entry.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    std::string path = w32::PosixPath(pattern);
    if (!data || path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    size_t slash = path.find_last_of('/');
    // For "/x*" the slash is at 0 and must itself be kept as the folder, or the folder would be
    // empty; for "/a/x*" the folder is "/a".
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string namePattern = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string prefix = folder == "/" ? "/" : folder + "/";

    auto find = std::make_shared<FindObject>();
    if (namePattern.empty()) {
        // A path ending in a separator names no entry.
        SetLastError(IsFolder(folder) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    } else if (namePattern.find_first_of("*?") == std::string::npos) {
        WIN32_FIND_DATAA entry;
        if (FillFindData(prefix + namePattern, namePattern, entry))
            find->entries.push_back(entry);
        else
            SetLastError(MissingOrOther(prefix + namePattern, errno));
    } else {
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            // A folder part that is missing or is really a file is a bad path, not a search that
            // found nothing.
            SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : w32::ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        const Pattern wildcards(namePattern);
        // "." and ".." come first; a root folder has neither.
        const bool root = folder == "/";
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            const bool dots = std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0;
            // Windows drops the dots that end a name, so the dot entries also match as an empty
            // name: "?" and "?." list them.
            if (!(dots && root) && (wildcards.Matches(entry->d_name) || (dots && wildcards.Matches(""))))
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
        // readdir gives names in no set order; sorting makes the results the same from run to run,
        // by byte value after the two dot entries.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const int rankA = a == "." ? 0 : a == ".." ? 1 : 2, rankB = b == "." ? 0 : b == ".." ? 1 : 2;
            return rankA != rankB ? rankA < rankB : a < b;
        });
        for (const auto& name : names) {
            WIN32_FIND_DATAA entry;
            // An entry that has vanished since the folder was read, or that cannot be described,
            // is left out and does not end the search.
            if (FillFindData(prefix + name, name, entry))
                find->entries.push_back(entry);
        }
        if (find->entries.empty())
            SetLastError(ERROR_FILE_NOT_FOUND);
    }
    if (find->entries.empty())
        return INVALID_HANDLE_VALUE;
    *data = find->entries[0];
    // Entry 0 has just been given out, so the first FindNextFileA starts at 1.
    find->next = 1;
    w32::KernelLock lock(w32::KernelMutex());
    return w32::AddHandle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data)
{
    // Held for the whole call, as it also guards the search's position: two threads using one
    // handle get different entries.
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
    // The local pointer still holds the search, so its entries are freed on return, after the lock
    // has been released.
    lock.unlock();
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string folder = w32::PosixPath(path);
    if (mkdir(folder.c_str(), 0777) == 0)
        return TRUE;
    // For mkdir, ENOENT means that a folder above the new one is missing, since the last part is
    // expected not to exist.
    return w32::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : w32::ErrorFromErrno(errno));
}

BOOL RemoveDirectoryA(LPCSTR path)
{
    std::string folder = w32::PosixPath(path);
    struct stat info{};
    if (folder.empty())
        return w32::Fail(ERROR_PATH_NOT_FOUND);
    if (stat(folder.c_str(), &info) != 0)
        return FailFor(folder);
    if (!S_ISDIR(info.st_mode))
        return w32::Fail(ERROR_DIRECTORY);
    // POSIX lets a folder be removed according to the rights on its parent, so its own read-only
    // state has to be checked here.
    if (IsReadOnly(info))
        return w32::Fail(ERROR_ACCESS_DENIED);
    // Deleting while sharing everything conflicts only with opens that did not allow
    // FILE_SHARE_DELETE. The moving and deleting calls use the same combination.
    if (SharingRefused(folder, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return w32::Fail(ERROR_SHARING_VIOLATION);
    if (rmdir(folder.c_str()) != 0)
        return w32::Fail(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : w32::ErrorFromErrno(errno));
    return TRUE;
}

// Builds the whole copy under a temporary name and puts it in place in one step at the end, so the
// target is either as it was or complete. A failure on the way removes the temporary file.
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
    DWORD refusal = ERROR_SUCCESS;
    struct stat existing{};
    {
        std::lock_guard lock(g_shareLock);
        if (SharingRefused(IdOf(info), kRead, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
            refusal = ERROR_SHARING_VIOLATION;
    }
    if (!refusal && stat(target.c_str(), &existing) == 0) {
        if (failIfExists)
            refusal = ERROR_FILE_EXISTS;
        else if (IdOf(existing) == IdOf(info))
            refusal = ERROR_SHARING_VIOLATION;  // the source is open for reading while the target is written
        else
            refusal = ReplaceRefusal(existing);
    }
    if (refusal) {
        close(from);
        return w32::Fail(refusal);
    }
    std::string temp = TemporaryBeside(target);
    // Only the owner can open the copy while it is being filled; the source's mode is put on
    // afterwards.
    int to = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (to < 0) {
        int error = errno;
        close(from);
        return w32::Fail(error == ENOENT ? ERROR_PATH_NOT_FOUND : w32::ErrorFromErrno(error));
    }
    timespec times[2] = {info.st_atim, info.st_mtim};
    // The order matters. The attributes record needs a file that may still be written, so it goes
    // before the mode, and the times come after the contents because each write moves them. The
    // record holds the write time, so without futimens the copy would seem changed and gain the
    // archive bit.
    bool ok = CopyContents(from, to) && CopyAttributesRecord(from, to) && fchmod(to, info.st_mode & 07777) == 0 &&
              futimens(to, times) == 0 && fsync(to) == 0;
    // Saved at once, because the calls to close and unlink below may change errno.
    int error = ok ? 0 : errno;
    close(from);
    // Some file systems report a failed write only on closing, so an error here makes the copy
    // fail too.
    if (close(to) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        // link() refuses an existing target, so a target made meanwhile is not overwritten.
        if (failIfExists ? link(temp.c_str(), target.c_str()) == 0 : rename(temp.c_str(), target.c_str()) == 0) {
            // After link the file has two names; the temporary one must go. After rename it is
            // already gone.
            if (failIfExists)
                unlink(temp.c_str());
            return TRUE;
        }
        error = errno;
    }
    unlink(temp.c_str());
    return w32::Fail(error == EEXIST ? ERROR_FILE_EXISTS : w32::ErrorFromErrno(error));
}

// Renames within a file system, and falls back on copying and deleting between two. Names are
// examined with lstat, so it is a link itself that gets renamed, not what it points to.
BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags)
{
    std::string source = w32::PosixPath(existingName), target = w32::PosixPath(newName);
    if (source.empty() || target.empty())
        return w32::Fail(ERROR_PATH_NOT_FOUND);
    struct stat info{};
    if (lstat(source.c_str(), &info) != 0)
        return FailFor(source);
    if (SharingRefused(source, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return w32::Fail(ERROR_SHARING_VIOLATION);
    struct stat existing{};
    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    // If both names already lead to the same file, it is not treated as a target in the way, and
    // the checks for replacing one are skipped.
    if (lstat(target.c_str(), &existing) == 0 && IdOf(existing) != IdOf(info)) {
        if (!replace)
            return w32::Fail(ERROR_ALREADY_EXISTS);
        if (DWORD refusal = ReplaceRefusal(existing))
            return w32::Fail(refusal);
    }
    // RENAME_NOREPLACE lets the kernel refuse a target that appeared after the check above, which
    // a plain rename would overwrite.
    int moved = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), replace ? 0 : RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL && !replace && lstat(target.c_str(), &existing) != 0)
        moved = rename(source.c_str(), target.c_str());  // a file system without RENAME_NOREPLACE
    if (moved == 0)
        return TRUE;
    if (errno == EEXIST)
        return w32::Fail(ERROR_ALREADY_EXISTS);
    if (errno != EXDEV)
        return FailFor(target);
    // Another file system: a file is copied and its original deleted, when the caller allows it.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(info.st_mode))
        return w32::Fail(ERROR_NOT_SAME_DEVICE);
    // The copy keeps the caller's choice about replacing, and sets the last error itself when it
    // fails. The original is deleted only once the copy is in place.
    if (!CopyFileA(existingName, newName, !replace))
        return FALSE;
    if (unlink(source.c_str()) != 0)
        return FailFor(source);
    return TRUE;
}

BOOL MoveFileA(LPCSTR existingName, LPCSTR newName)
{
    return MoveFileExA(existingName, newName, MOVEFILE_COPY_ALLOWED);
}

// Removes one name of a file. The path is examined with lstat, so a link to a folder is deleted as
// a link and not refused as a folder.
BOOL DeleteFileA(LPCSTR path)
{
    std::string file = w32::PosixPath(path);
    if (file.empty())
        return w32::Fail(ERROR_PATH_NOT_FOUND);
    struct stat info{};
    if (lstat(file.c_str(), &info) != 0)
        return FailFor(file);
    if (S_ISDIR(info.st_mode))
        return w32::Fail(ERROR_ACCESS_DENIED);
    if (SharingRefused(file, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return w32::Fail(ERROR_SHARING_VIOLATION);
    // unlink looks at the rights on the folder, not at the file's mode, so the read-only rule must
    // be applied here. A link's own mode says nothing about it.
    if (!S_ISLNK(info.st_mode) && IsReadOnly(info))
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
    return AttributesOf(file, info);
}

// Keeps the read-only attribute in the mode bits and the recorded ones in the extended attribute.
// If the record cannot be stored, the old mode is put back.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    std::string file = w32::PosixPath(path);
    struct stat info{};
    if (stat(file.c_str(), &info) != 0)
        return FailFor(file);
    const mode_t mode = info.st_mode & 07777;
    const mode_t writable = mode | S_IWUSR;
    // The record is written while the owner may write the file, which a user's extended
    // attributes need; neither change moves the file's write time.
    if (chmod(file.c_str(), writable) != 0)
        return FailFor(file);
    // Whether the wanted bits are what a file or folder without a record shows anyway: archive for
    // a file, none for a folder. Then the record is removed instead of written, and having had
    // none (ENODATA) is fine.
    const bool usual = (attributes & kRecordedAttributes) == (S_ISDIR(info.st_mode) ? 0 : FILE_ATTRIBUTE_ARCHIVE);
    const AttributesRecord record = RecordOf(attributes, info);
    const int stored = usual ? removexattr(file.c_str(), kAttributesRecord)
                             : setxattr(file.c_str(), kAttributesRecord, &record, sizeof record, 0);
    // A file system without such attributes keeps only the read-only state.
    if (stored != 0 && errno != ENODATA && errno != ENOTSUP) {
        const int error = errno;
        chmod(file.c_str(), mode);
        errno = error;
        return FailFor(file);
    }
    // Read-only takes the write bit from everyone, so 0644 becomes 0444. Clearing it gives the bit
    // back to the owner alone, so 0444 becomes 0644.
    const mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~static_cast<mode_t>(0222) : writable;
    if (chmod(file.c_str(), wanted) != 0)
        return FailFor(file);
    return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    // Too small a buffer is left untouched and the result is the size needed, with the final zero;
    // success returns the length without it. For "/tmp/" a size of 5 returns 6, and a size of 6
    // returns 5.
    if (!buffer || size <= path.size())
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

// With a number given, this only composes the name and touches no file. With 0 it looks for a free
// number and leaves an empty file behind, which holds the name for the caller.
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = w32::PosixPath(pathName);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // The name starts with the prefix's first three characters.
    std::string_view given = prefix ? prefix : "";
    // A position in bytes that moves on by whole characters, so the prefix is not cut in the
    // middle of one. A prefix shorter than three characters is used whole.
    size_t end = 0;
    for (int i = 0; i < 3 && end < given.size(); ++i)
        end = utf8::Next(given, end);
    std::string start(given.substr(0, end));
    auto nameFor = [&](UINT number) {
        char digits[8];
        // The mask leaves at most four hexadecimal digits, which fit the array with their final
        // zero. Prefix "abcdef" and number 0x12345 give "abc2345.tmp".
        std::snprintf(digits, sizeof digits, "%X", number & 0xFFFFu);
        return folder + start + digits + ".tmp";
    };
    auto give = [&](const std::string& name, UINT number) -> UINT {
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
        return number;
    };
    if (unique != 0)
        return give(nameFor(unique), unique & 0xFFFFu);
    if (!IsFolder(folder.empty() ? "." : folder)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // A number from the clock, counted on until a new file can be made.
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    UINT number = static_cast<UINT>(now) & 0xFFFFu;
    // Wraps from 0xFFFF to 0, so 65536 tries meet each number once wherever the clock started.
    for (int tries = 0; tries < 0x10000; ++tries, number = (number + 1) & 0xFFFFu) {
        // Returning 0 means failure, so it cannot serve as a file's number.
        if (number == 0)
            continue;
        std::string name = nameFor(number);
        // O_EXCL makes finding a free name and taking it one step, so two callers cannot be given
        // the same file.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return give(name, number);
        }
        if (errno != EEXIST) {
            SetLastError(w32::ErrorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    std::vector<char> folder(PATH_MAX);
    // getcwd reports ERANGE when the buffer is too small, so it is doubled until the path fits;
    // other errors end the call.
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE) {
            SetLastError(w32::ErrorFromErrno(errno));
            return 0;
        }
        folder.resize(folder.size() * 2);
    }
    const size_t length = std::strlen(folder.data());
    if (!buffer || size <= length)
        return static_cast<DWORD>(length + 1);
    std::memcpy(buffer, folder.data(), length + 1);
    return static_cast<DWORD>(length);
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    std::string folder = w32::PosixPath(path);
    struct stat info{};
    if (folder.empty() || stat(folder.c_str(), &info) != 0)
        return folder.empty() ? w32::Fail(ERROR_PATH_NOT_FOUND) : FailFor(folder);
    if (!S_ISDIR(info.st_mode))
        return w32::Fail(ERROR_DIRECTORY);
    // The current folder belongs to the whole process, so this changes how relative paths are read
    // in every thread.
    if (chdir(folder.c_str()) != 0)
        return w32::FailFromErrno();
    return TRUE;
}

// Makes the path absolute and tidies it as text; the file need not exist. If the buffer is too
// small, the size needed is returned and neither buffer nor filePart is written.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart)
{
    std::string path = w32::PosixPath(name);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    if (path.front() != '/') {
        char folder[PATH_MAX];
        if (!getcwd(folder, sizeof folder)) {
            SetLastError(w32::ErrorFromErrno(errno));
            return 0;
        }
        path = std::string(folder) + "/" + path;
    }
    // "." and ".." are resolved in the text, without looking at the disk; a final separator stays.
    std::vector<std::string> parts;
    // From "/a/./b/../c/" the parts become a, then a and b, then a again, then a and c, which
    // gives "/a/c/". Empty parts from doubled slashes are dropped, and ".." at the root has
    // nothing to remove and is ignored.
    for (size_t at = 0; at <= path.size();) {
        size_t end = std::min(path.find('/', at), path.size());
        std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string full;
    for (const auto& part : parts)
        full += "/" + part;
    // A path that comes down to nothing is the root. The test is one "or", so "/" itself does not
    // become "//".
    if (full.empty() || path.back() == '/')
        full += "/";
    if (!buffer || size <= full.size())
        return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    // Points into the caller's buffer, at the name after the last slash; a path that ends in a
    // slash has no such name and gives null.
    if (filePart)
        *filePart = full.back() == '/' ? nullptr : buffer + full.find_last_of('/') + 1;
    return static_cast<DWORD>(full.size());
}

namespace {

bool EndsInSeparator(const std::string& path)
{
    // The root is a separator and nothing else, so it does not count as ending in one.
    return path.size() > 1 && path.back() == '/';
}

// A run-time file call's stat: a path through a file, or a file named with a final separator, is
// ENOENT, as on Windows.
bool StatForRunTime(const char* path, struct stat& info)
{
    std::string file = w32::PosixPath(path);
    if (stat(file.c_str(), &info) != 0) {
        // Callers pass errno on as it is, so it is changed here, once for both of them.
        if (errno == ENOTDIR)
            errno = ENOENT;
        return false;
    }
    if (EndsInSeparator(file) && !S_ISDIR(info.st_mode)) {
        errno = ENOENT;
        return false;
    }
    return true;
}

// Windows runs these by their extension.
bool IsProgram(std::string_view path)
{
    size_t dot = path.find_last_of('.');
    // The last dot must belong to the last part of the path: in "tools.exe/readme" a separator
    // follows it, so there is no extension.
    if (dot == std::string_view::npos || path.find_first_of("/\\", dot) != std::string_view::npos)
        return false;
    std::string extension = w32::LowerCase(path.substr(dot));
    return extension == ".exe" || extension == ".com" || extension == ".bat" || extension == ".cmd";
}

}  // namespace

int _stat(const char* path, struct _stat* info)
{
    struct stat posix{};
    if (!info || !path) {
        errno = EINVAL;
        return -1;
    }
    if (!StatForRunTime(path, posix))
        return -1;
    // The permission bits say only what the read-only attribute and the name say: read and write
    // (read only) for everyone, and execution for folders and programs.
    const bool folder = S_ISDIR(posix.st_mode);
    // A read-only "x.exe" ends up as 0444 | 0111 = 0555, and an ordinary text file as 0666,
    // whatever the POSIX mode says about group and others.
    unsigned short permissions = IsReadOnly(posix) ? 0444 : 0666;
    if (folder || IsProgram(path))
        permissions |= 0111;
    *info = {};
    info->st_dev = posix.st_dev;
    info->st_ino = posix.st_ino;
    // Only folders and regular files get a type; for anything else the type bits stay 0.
    info->st_mode = static_cast<unsigned short>((folder ? _S_IFDIR : S_ISREG(posix.st_mode) ? _S_IFREG : 0) |
                                                permissions);
    info->st_nlink = folder ? 1 : static_cast<uint32_t>(posix.st_nlink);
    info->st_uid = posix.st_uid;
    info->st_gid = posix.st_gid;
    info->st_rdev = posix.st_rdev;
    info->st_size = folder ? 0 : posix.st_size;
    info->st_atim = posix.st_atim;
    info->st_mtim = posix.st_mtim;
    info->st_ctim = posix.st_ctim;
    return 0;
}

// Accepts 0 (exists), 2 (write), 4 (read) and 6 (both). Reading is granted to whatever exists, and
// the answer rests on the read-only state rather than on the rights of the user running the
// process.
int _access(const char* path, int mode)
{
    if (mode != 0 && mode != 2 && mode != 4 && mode != 6) {
        errno = EINVAL;
        return -1;
    }
    struct stat info{};
    if (!path || !StatForRunTime(path, info)) {
        if (!path)
            errno = ENOENT;
        return -1;
    }
    // Every folder may be read and written; a file may be written unless it is read-only.
    if ((mode & 2) && !S_ISDIR(info.st_mode) && IsReadOnly(info)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

// Cuts at the last separator of either kind, then at the last dot of what follows, so dots in
// folder names do no harm: "/a/b.c/name.tar.gz" gives "/a/b.c/", "name.tar" and ".gz". The folder
// keeps its separator and the extension its dot. A null path is treated as an empty one.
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
