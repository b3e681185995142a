// Files and folders over the POSIX calls. Every path may use "\" as well as "/" as its separator;
// paths have no drive part. Names match as the file system matches them (with regard to case).
// A file without its owner's write bit is read-only: it is not written, replaced or deleted, by
// the superuser either. Share modes hold between the opens of this process.
#pragma once

#include "platform/win32/wintypes.h"

#include <sys/stat.h>  // so that st_atime, st_mtime and st_ctime below read as on POSIX
#include <ctime>

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD DELETE = 0x00010000;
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
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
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

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;

// Overlapped input and output is not offered: a call given one fails with ERROR_INVALID_PARAMETER.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Opens a file, or a folder with FILE_FLAG_BACKUP_SEMANTICS; GENERIC_WRITE on a folder checks that
// it may be written to. An open whose access or share mode conflicts with an open of the same file
// fails with ERROR_SHARING_VIOLATION; writing to a read-only file, or truncating it, with
// ERROR_ACCESS_DENIED. On success an existing file opened with CREATE_ALWAYS or OPEN_ALWAYS leaves
// ERROR_ALREADY_EXISTS as the last error.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// Reading at the end of the file succeeds with 0 bytes read. A handle without read (write) access
// is refused with ERROR_ACCESS_DENIED.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);

// Patterns match as on Windows: "?" matches one character, or nothing before a dot or at the end
// of the name; "*" matches any text, but before a dot it stops at the name's last dot; a dot before
// a wildcard or at the end also matches the end of a name ("*." lists the names without a dot,
// "name.*" finds "name" too). "." and ".." come first, the other entries sorted by name; a root
// folder lists neither. No match gives ERROR_FILE_NOT_FOUND, a missing folder
// ERROR_PATH_NOT_FOUND (with a final separator too); the end of the entries gives
// ERROR_NO_MORE_FILES.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
// An empty folder only (ERROR_DIR_NOT_EMPTY); a file gives ERROR_DIRECTORY.
BOOL RemoveDirectoryA(LPCSTR path);
// The copy is written beside the target and renamed into place, so the target is never
// half-written; with failIfExists an existing target fails with ERROR_FILE_EXISTS. A read-only
// target is not replaced (ERROR_ACCESS_DENIED); a file copied onto itself is a sharing violation.
BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists);
// Moves (renames) a file or a folder; an existing target fails with ERROR_ALREADY_EXISTS. A file
// moves to another file system as a copy.
BOOL MoveFileA(LPCSTR existingName, LPCSTR newName);
// MOVEFILE_REPLACE_EXISTING replaces a file (not a folder, not a read-only file);
// MOVEFILE_COPY_ALLOWED lets a file move to another file system.
BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags);
// A read-only file is not deleted (ERROR_ACCESS_DENIED), nor a file open without FILE_SHARE_DELETE.
BOOL DeleteFileA(LPCSTR path);
// FILE_ATTRIBUTE_READONLY stands for a file its owner may not write. A file carries
// FILE_ATTRIBUTE_ARCHIVE until SetFileAttributesA clears it, and again once written; the hidden,
// system and archive bits are kept with the file (where its file system has extended attributes).
// A file without any of them reads as FILE_ATTRIBUTE_NORMAL.
DWORD GetFileAttributesA(LPCSTR path);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
// $TMPDIR or "/tmp", ending in "/". A buffer that is too small gives the size needed, NUL included.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// The name "<path>/<first three characters of prefix><hex number>.tmp" into tempFileName (MAX_PATH
// bytes). A unique number other than 0 only makes the name; 0 takes a number from the clock and
// makes the file (empty) under the first free name. The number is returned; 0 on failure
// (ERROR_DIRECTORY for a missing folder).
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
// A buffer that is too small gives the size needed, NUL included.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
// The absolute path, "." and ".." resolved in the text (a final separator kept); filePart, when
// given, points at the last component in buffer (null after a final separator). A buffer that is
// too small gives the size needed, NUL included.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);

inline constexpr auto& CreateFile = CreateFileA;
inline constexpr auto& FindFirstFile = FindFirstFileA;
inline constexpr auto& FindNextFile = FindNextFileA;
inline constexpr auto& CreateDirectory = CreateDirectoryA;
inline constexpr auto& RemoveDirectory = RemoveDirectoryA;
inline constexpr auto& CopyFile = CopyFileA;
inline constexpr auto& MoveFile = MoveFileA;
inline constexpr auto& MoveFileEx = MoveFileExA;
inline constexpr auto& DeleteFile = DeleteFileA;
inline constexpr auto& GetFileAttributes = GetFileAttributesA;
inline constexpr auto& SetFileAttributes = SetFileAttributesA;
inline constexpr auto& GetTempPath = GetTempPathA;
inline constexpr auto& GetTempFileName = GetTempFileNameA;
inline constexpr auto& GetCurrentDirectory = GetCurrentDirectoryA;
inline constexpr auto& SetCurrentDirectory = SetCurrentDirectoryA;
inline constexpr auto& GetFullPathName = GetFullPathNameA;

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

// 0 when the path exists, else -1 with errno set (ENOENT for a file named with a final separator).
// The mode holds what Windows' holds: read and write for everyone (read only for a read-only
// file), execution for folders and for programs (".exe", ".com", ".bat", ".cmd"); a folder has one
// link and size 0.
int _stat(const char* path, struct _stat* info);
// Mode 0 tests existence, 2 writing, 4 reading, 6 both; 0 when allowed, else -1 with errno set.
// Every folder may be read and written, and every file read; a read-only file may not be written.
int _access(const char* path, int mode);

constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
// Splits a path into drive (always empty), folder with its final separator, name and extension
// with its dot. Each part is cut to its _MAX_ size without splitting a UTF-8 character; null parts
// are skipped.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
