/*
 * Checks, creates, copies and normalises folders by asking the file system at each step, and reads
 * a number from text. NIsValidDirectory is the shared existence test behind the list check, the
 * create prompt and NCreateDirectory, which in turn makes the destination folders of a copy. A
 * copy recurses through CopyFolder, its levels sharing one CCopyWalk that recognises folders by
 * identity and not by spelling. The case lookup goes down the path one component at a time,
 * building each probe on the names already found.
 */
#include "foundation/npathutils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/nresource.h"
#include "foundation/ntrace.h"
#include "objectmodel/core/kvfcursor.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxpath.h"
#include "platform/ncmn/gnstring.h"
#include "platform/ncmn/osversion.h"
#include "platform/win32/winfile.h"
#include "platform/win32/winkernel.h"
#include "resources/resource.h"

namespace {

const char kSource[] = "NUtils";

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool HasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

// The folder and the name joined by one "/".
std::string JoinPath(const std::string& folder, const std::string& name)
{
    // An empty folder must not add "/", which would turn a relative name into an absolute one: ""
    // and "b" give "b", while "a" and "b" give "a/b" and "/" and "b" give "/b".
    if (folder.empty()) {
        return name;
    }
    return IsSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

// What a path names on disk, whatever its spelling: the device and file numbers of the entry.
struct CEntryId
{
    bool found = false;
    uint64_t device = 0;
    uint64_t file = 0;

    bool operator==(const CEntryId& other) const
    {
        // Two entries that were not found are unequal, although their numbers are both 0; a
        // missing path therefore matches nothing.
        return found && other.found && device == other.device && file == other.file;
    }
};

CEntryId IdentifyEntry(const std::string& path)
{
    struct _stat info;
    CEntryId id;
    if (_stat(path.c_str(), &info) == 0) {
        id.found = true;
        id.device = info.st_dev;
        id.file = info.st_ino;
    }
    return id;
}

bool IsFolder(const char* path)
{
    struct _stat info;
    return _stat(path, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

// The one entry of the folder whose name equals the name without regard to case; empty when
// there is none or more than one.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string found;
    int matches = 0;
    do {
        // The search goes on after a match, because a second one makes the answer ambiguous: with
        // "Docs" and "DOCS" on disk, "docs" counts 2 matches and gives an empty name.
        if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0 &&
            CGNString(entry.cFileName).IsEqualNoCase(name.c_str())) {
            found = entry.cFileName;
            ++matches;
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return matches == 1 ? found : std::string();
}

// The name on disk of the probe's last component, which is typed as name; empty when not found.
std::string FindDiskName(const std::string& folder, const std::string& probe, const std::string& name)
{
    WIN32_FIND_DATAA entry;
    // The probe is read as a search pattern, so the caller has to keep names with wildcards away
    // from here.
    HANDLE search = FindFirstFileA(probe.c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        return entry.cFileName;
    }
    return FindEntryIgnoringCase(folder, name);
}

// The folders being copied, from the top of the copy down to the current one, and the
// destination of the whole copy.
struct CCopyWalk
{
    // Set once, by the top level of the copy, and compared at all levels below it.
    CEntryId destination;
    // Each level pushes its source and pops it when done, so the chain holds the ancestors of the
    // current folder and not its finished siblings. A folder linked from two siblings is thus
    // copied twice and is not taken for a loop.
    std::vector<CEntryId> chain;
};

int CopyFolder(const std::string& destination, const std::string& source, int recursive, CCopyWalk& walk)
{
    WIN32_FIND_DATAA entry;
    // Opened before anything is created: a source that cannot be listed returns 0 and leaves no
    // new destination behind.
    HANDLE search = FindFirstFileA(JoinPath(source, "*.*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const CEntryId sourceId = IdentifyEntry(source);
    // A destination that does not exist yet has no identity and compares unequal, so the copy goes
    // on and creates it.
    if (sourceId == IdentifyEntry(destination)) {
        // A folder copied onto itself.
        FindClose(search);
        return 0;
    }
    NCreateDirectory(destination.c_str(), nullptr);
    // The chain is empty at the top level alone. The destination is identified after its creation,
    // since a missing folder has no numbers to compare.
    if (walk.chain.empty()) {
        walk.destination = IdentifyEntry(destination);
    }
    walk.chain.push_back(sourceId);

    int result = 1;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string from = JoinPath(source, name);
        const std::string to = JoinPath(destination, name);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const CEntryId id = IdentifyEntry(from);
            // Neither case counts as a failure. When "a" is copied to "a/b", the entry "b" of the
            // source is the destination itself; entering it would copy the copy.
            if (id == walk.destination || !recursive) {
                continue;
            }
            bool reachedAgain = false;
            // A folder with the identity of one of its own ancestors would be entered without end;
            // it is left out and the result becomes 0, but the other entries are still copied.
            for (const CEntryId& folder : walk.chain) {
                reachedAgain = reachedAgain || folder == id;
            }
            if (reachedAgain) {
                result = 0;
                continue;
            }
            // The call stands left of && so that it runs even when result is already 0; the other
            // order would skip everything after the first failure.
            result = CopyFolder(to, from, recursive, walk) && result;
        } else {
            // TRUE makes the copy fail when the target exists. The call comes first here for the
            // same reason as above.
            result = CopyFileA(from.c_str(), to.c_str(), TRUE) && result;
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    walk.chain.pop_back();
    return result;
}

// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Cuts one item off the front of its own copy of the list per turn and stops at the first that
// fails. With ';', "/tmp; ;/none" gives "/tmp", an empty item that is skipped, then "/none", which
// is reported if it is missing. An empty list gives 1.
int NValidatePaths(CString paths, CString& firstInvalid, char separator)
{
    NMethodTrace trace(kSource, "NValidatePaths");
    firstInvalid.Empty();
    int result = 1;
    paths.TrimRight();
    while (result == 1 && !paths.IsEmpty()) {
        paths.TrimLeft();
        CString item;
        // A zero separator means no list: the whole text is one item.
        const int at = separator != '\0' ? paths.Find(separator) : -1;
        if (at >= 0) {
            item = paths.Left(at);
            paths = paths.Mid(at + 1);
        } else {
            item = paths;
            paths.Empty();
        }
        item.Trim();
        if (item.IsEmpty()) {
            continue;
        }
        if (!NIsValidDirectory(item) && _access(item, 4) != 0) {
            result = 0;
            firstInvalid = item;
        }
    }
    return result;
}

int NValidatePathWithCreate(CString path, CWnd*)
{
    NMethodTrace trace(kSource, "NValidatePathWithCreate");
    if (NIsValidDirectory(path)) {
        return 1;
    }
    // AfxFormatString1 loads from the current resource handle, so this object keeps the handle
    // switched until the function returns. Its argument is read before the switch and is the
    // handle put back.
    NResource resources(AfxGetResourceHandle(), 1);
    CString text;
    AfxFormatString1(text, IDS_FOLDER_CREATE_PROMPT, path);
    // With no path to show, the line feeds of the message are taken out; the failure text below is
    // treated alike.
    if (path.IsEmpty()) {
        text.Remove('\n');
    }
    // No is the default button, so a hasty Enter creates nothing.
    if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        return 0;
    }
    const int created = NCreateDirectory(path, nullptr);
    if (!created) {
        AfxFormatString1(text, IDS_FOLDER_CREATE_FAILED, path);
        if (path.IsEmpty()) {
            text.Remove('\n');
        }
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
    return created;
}

int NIsValidDirectory(CString path)
{
    NMethodTrace trace(kSource, "NIsValidDirectory");
    struct _stat info;
    return !path.IsEmpty() && _stat(path, &info) == 0;
}

int NIsAccessDirectory(CString path)
{
    NMethodTrace trace(kSource, "NIsAccessDirectory");
    if (path.IsEmpty()) {
        return 0;
    }
    if (OSInfo::OSisWin95()) {
        return _access(path, 6) == 0;
    }
    // OPEN_EXISTING keeps the test from creating a file, and the backup flag is what lets a folder
    // be opened. Share mode 0 asks for sole use, so an entry that is open elsewhere can fail with
    // a sharing violation, which is handled separately below.
    HANDLE opened = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
        CloseHandle(opened);
        return 1;
    }
    // An entry in use exists; whether it may be written is then the access test's answer.
    if (GetLastError() == ERROR_SHARING_VIOLATION) {
        return _access(path, 6) == 0;
    }
    return 0;
}

// Looks up one component per turn in the folder resolved so far. If the disk holds "/usr/lib",
// "/Usr/LIB" first probes "/Usr" and finds "usr", then probes "/usr/LIB" and finds "lib", giving
// "/usr/lib".
CString NGetDiskCaseOfDirectory(CString path)
{
    NMethodTrace trace(kSource, "NGetDiskCaseOfDirectory");
    if (path.IsEmpty()) {
        return path;
    }
    // The root of a path is "/" here, where Windows has a drive or a network share.
    CString root;
    AfxGetRoot(path, root);
    const bool absolute = !root.IsEmpty();
    std::string rest = path.str();
    for (char& c : rest) {
        if (c == '\\') {
            c = '/';
        }
    }
    // Drops the leading separators, which the absolute flag now stands for. If there is nothing
    // else, the search returns npos and the whole text is erased.
    rest.erase(0, rest.find_first_not_of('/'));
    if (absolute && rest.empty()) {
        return "/";
    }

    std::string result;
    bool started = false;
    while (!rest.empty()) {
        const size_t end = rest.find('/');
        const std::string name = rest.substr(0, end);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
        // Doubled separators, as in "a//b", give empty names between them.
        if (name.empty()) {
            continue;
        }
        const std::string folder = started ? result : absolute ? "/" : "";
        const std::string probe = started ? result + "/" + name : absolute ? "/" + name : name;
        // A wildcard would match some unrelated entry and take over its name, so such a component
        // counts as not found.
        const std::string onDisk = HasWildcard(name) ? std::string() : FindDiskName(folder, probe, name);
        if (onDisk.empty()) {
            // Nothing below a missing component can be looked up, so the remainder is appended as
            // it stands, its backslashes already turned into "/".
            result = probe;
            if (!rest.empty()) {
                result += "/" + rest;
            }
            break;
        }
        result = JoinPath(folder, onDisk);
        started = true;
    }
    return CString(result);
}

int NCreateDirectory(CString path, SECURITY_ATTRIBUTES* security)
{
    NMethodTrace trace(kSource, "NCreateDirectory");
    if (path.IsEmpty()) {
        return 0;
    }
    if (NIsValidDirectory(path)) {
        // An existing entry needs no creation, but it is a success only if it is a folder.
        return IsFolder(path);
    }
    if (path.GetLength() >= static_cast<int>(MAX_PATH)) {
        return 0;
    }
    char drive[_MAX_DRIVE];
    char folder[_MAX_DIR];
    char name[_MAX_FNAME];
    char extension[_MAX_EXT];
    _splitpath(path, drive, folder, name, extension);
    // The drive stays apart because it starts every probe, while the rest is put together again
    // and cut level by level: "/a/b.c" is split into "/a/", "b" and ".c", and the loop then probes
    // "/a" and "/a/b.c".
    std::string work = std::string(folder) + name + extension;
    std::string prefix;
    int result = 1;
    while (result == 1 && !work.empty()) {
        std::string probe = drive;
        if (!IsSeparator(work.front())) {
            probe += work;
            work.clear();
        } else {
            // Starts at 1 to step over the separator that leads this level; the next separator
            // stays in work and leads the level after it.
            size_t next = 1;
            while (next < work.size() && !IsSeparator(work[next])) {
                ++next;
            }
            prefix += work.substr(0, next);
            work.erase(0, next);
            probe += prefix;
        }
        // Levels that exist are passed over. A file in the middle of the path passes too, but
        // creating the level below it then fails and ends the loop.
        if (!NIsValidDirectory(probe.c_str())) {
            result = CreateDirectoryA(probe.c_str(), security) ? 1 : 0;
        }
    }
    return result;
}

int NCopyDirectory(const CString& destination, const CString& source, int recursive)
{
    NMethodTrace trace(kSource, "NCopyDirectory");
    CCopyWalk walk;
    return CopyFolder(destination.str(), source.str(), recursive, walk);
}

int NHexToInt(CString text)
{
    NMethodTrace trace(kSource, "NHexToInt");
    text.Trim();
    CKivTextCursor cursor(text.str().c_str(), text.str().size());
    // The prefix is tested before any sign, so "-0x10" is read as decimal and gives 0.
    if (text.GetLength() > 1 && (cursor.StartsWith("0x") || cursor.StartsWith("0X"))) {
        static_cast<void>(cursor.SkipBytes(2));
        // Each digit shifts the older ones up: only the last 8 stay.
        uint32_t value = 0;
        for (int part = HexDigitValue(cursor.Peek()); part >= 0; part = HexDigitValue(cursor.Peek())) {
            // "0x1F" goes from 1 to 1 * 16 + 15 = 31. Unsigned arithmetic lets high digits drop
            // out: "0x123456789" leaves 0x23456789, and "0xFFFFFFFF" comes back as -1.
            value = (value << 4) + static_cast<uint32_t>(part);
            static_cast<void>(cursor.SkipBytes(1));
        }
        return static_cast<int>(value);
    }
    const bool negative = cursor.Peek() == '-';
    if (negative || cursor.Peek() == '+') {
        static_cast<void>(cursor.SkipBytes(1));
    }
    // Grown only while inside the 32-bit bounds, then held at the bound passed.
    const int64_t bound = negative ? -int64_t{INT_MIN} : int64_t{INT_MAX};
    int64_t magnitude = 0;
    for (char c = cursor.Peek(); c >= '0' && c <= '9'; c = cursor.Peek()) {
        // Held at the bound on each digit, so the product stays below 2^35 and cannot overflow 64
        // bits. "3000000000" reaches 300000000, then 3000000000, which is cut to 2147483647; with
        // a '-' the bound is 2147483648, which becomes INT_MIN.
        magnitude = std::min(bound, magnitude * 10 + (c - '0'));
        static_cast<void>(cursor.SkipBytes(1));
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}
