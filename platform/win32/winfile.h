// Files and folders over the POSIX calls. Every path may use "\" as well as "/" as its separator;
// paths have no drive part. Names match as the file system matches them (with regard to case).
#pragma once

#include "platform/win32/wintypes.h"

#include <sys/stat.h>  // so that st_atime, st_mtime and st_ctime below read as on POSIX
#include <ctime>

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using WIN32_FIND_DATA = WIN32_FIND_DATAA;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// Opens a file, or a folder with FILE_FLAG_BACKUP_SEMANTICS; GENERIC_WRITE on a folder checks that
// it may be written to. Share modes are not enforced. On success an existing file opened with
// CREATE_ALWAYS or OPEN_ALWAYS leaves ERROR_ALREADY_EXISTS as the last error.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// "*" and "?" match any text and any one character; "*.*" matches every name, "." and ".."
// included. Entries come sorted by name. No match gives ERROR_FILE_NOT_FOUND, a missing folder
// ERROR_PATH_NOT_FOUND; the end of the entries gives ERROR_NO_MORE_FILES.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
// The copy is written beside the target and renamed into place, so the target is never
// half-written; with failIfExists an existing target fails with ERROR_FILE_EXISTS.
BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists);
BOOL DeleteFileA(LPCSTR path);
// FILE_ATTRIBUTE_READONLY stands for a file its owner may not write.
DWORD GetFileAttributesA(LPCSTR path);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
// $TMPDIR or "/tmp", ending in "/". A buffer that is too small gives the size needed, NUL included.
DWORD GetTempPathA(DWORD size, LPSTR buffer);

inline constexpr auto& CreateFile = CreateFileA;
inline constexpr auto& FindFirstFile = FindFirstFileA;
inline constexpr auto& FindNextFile = FindNextFileA;
inline constexpr auto& CreateDirectory = CreateDirectoryA;
inline constexpr auto& CopyFile = CopyFileA;
inline constexpr auto& DeleteFile = DeleteFileA;
inline constexpr auto& GetFileAttributes = GetFileAttributesA;
inline constexpr auto& SetFileAttributes = SetFileAttributesA;
inline constexpr auto& GetTempPath = GetTempPathA;

// The C run-time's file calls.
constexpr unsigned short _S_IFMT = 0xF000;
constexpr unsigned short _S_IFDIR = 0x4000;
constexpr unsigned short _S_IFREG = 0x8000;
constexpr unsigned short _S_IREAD = 0x0100;
constexpr unsigned short _S_IWRITE = 0x0080;

struct _stat {
    uint64_t st_dev;
    uint64_t st_ino;
    unsigned short st_mode;
    uint32_t st_nlink;
    uint32_t st_uid;
    uint32_t st_gid;
    uint64_t st_rdev;
    int64_t st_size;
    timespec st_atim;
    timespec st_mtim;
    timespec st_ctim;
};

// 0 when the path exists, else -1 with errno set.
int _stat(const char* path, struct _stat* info);
// Mode 0 tests existence, 2 writing, 4 reading, 6 both; 0 when allowed, else -1 with errno set.
int _access(const char* path, int mode);

constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
// Splits a path into drive (always empty), folder with its final separator, name and extension
// with its dot. Each part is cut to its _MAX_ size without splitting a UTF-8 character; null parts
// are skipped.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
