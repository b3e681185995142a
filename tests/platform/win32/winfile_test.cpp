// Files behave as Windows' do where a host can tell: wildcards, the order and the dot entries of a
// listing, attributes as set and as a write leaves them, read-only files (the tests run as the
// superuser, whom POSIX would let through), share modes, the run-time's _stat and _access, and the calls that read, write, move
// and name files and folders.
#include "platform/win32/winfile.h"
#include "platform/win32/winkernel.h"

#include "tests/platform/win32/settings_test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace winfile_test {

using Names = std::vector<std::string>;

// Gives each test a folder "work" below root_, reached as dir_ by the host's own file functions
// and through At() by the Win32 calls, so that one side can check what the other did.
class FilesConformance : public SettingsTest {
protected:
    void SetUp() override
    {
        // The base must run first, since dir_ is built from root_.
        SettingsTest::SetUp();
        dir_ = root_ / "work";
        std::filesystem::create_directories(dir_);
    }

    // Returns a temporary string: At(x).c_str() lasts until the end of the full expression, enough
    // for one call but not to be kept. At("") gives the folder with a final separator.
    std::string At(const std::string& name) const { return (dir_ / name).string(); }

    // Lists the matches in the order the search yields them, unsorted, so that a comparison also
    // checks the order. A search that fails gives an empty list, just like one that matches
    // nothing.
    Names Find(const std::string& pattern)
    {
        Names names;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileA has already filled in the first match, so it is stored before the next is
        // asked for.
        do
            names.push_back(data.cFileName);
        while (FindNextFileA(find, &data));
        FindClose(find);
        return names;
    }

    // Locks the file through its POSIX mode and not through SetFileAttributesA, so the layer has
    // to work out the read-only attribute from the mode, and the archive bit from the write is
    // left alone.
    void MakeReadOnly(const std::string& name, const std::string& contents)
    {
        WriteText(dir_ / name, contents);
        chmod(At(name).c_str(), 0444);
    }

    std::filesystem::path dir_;
};

// The rules under test: a final dot asks for names without an extension, so "*." leaves out
// .hidden and a.txt; ".*" also matches no extension, so "name.*" finds name; and a question mark
// at the end or before a dot may match nothing, so "a?" finds a, and "a?.txt" finds a.txt.
TEST_F(FilesConformance, WildcardsMatchAsOnWindows)
{
    for (const char* name : {"a", "ab", "abc", "a.txt", "a.b.c", "name", "name.txt", "namex", ".hidden"})
        WriteText(dir_ / name, "");
    std::filesystem::create_directory(dir_ / "sub");
    // Expected names stand in listing order, the dot entries first wherever the pattern matches
    // them.
    struct Case {
        const char* pattern;
        Names expected;
    } cases[] = {
        {"*.", {".", "..", "a", "ab", "abc", "name", "namex", "sub"}},
        {"name.*", {"name", "name.txt"}},
        {"a.*", {"a", "a.b.c", "a.txt"}},
        {"*.*.*", {".", "..", ".hidden", "a", "a.b.c", "a.txt", "ab", "abc", "name", "name.txt", "namex", "sub"}},
        {"*.*", {".", "..", ".hidden", "a", "a.b.c", "a.txt", "ab", "abc", "name", "name.txt", "namex", "sub"}},
        {"*", {".", "..", ".hidden", "a", "a.b.c", "a.txt", "ab", "abc", "name", "name.txt", "namex", "sub"}},
        {"a?", {"a", "ab"}},
        {"ab?", {"ab", "abc"}},
        {"a?.txt", {"a.txt"}},
        {"?", {".", "..", "a"}},
        {"?.", {".", "..", "a"}},
        {"??.", {".", "..", "a", "ab"}},
        {"???.", {".", "..", "a", "ab", "abc", "sub"}},
        {"*..", {".", "..", "a", "ab", "abc", "name", "namex", "sub"}},
        {"?.txt", {"a.txt"}},
        {"*.txt", {"a.txt", "name.txt"}},
        {"*.c", {"a.b.c"}},
        {"a*", {"a", "a.b.c", "a.txt", "ab", "abc"}},
        {"*x", {"namex"}},
        {"n*.t?t", {"name.txt"}},
    };
    // Whole lists are compared, so a missing, surplus or misplaced name fails the pattern.
    for (const auto& c : cases)
        EXPECT_EQ(Find(At(c.pattern)), c.expected) << c.pattern;
}

// The characters !, # and - come before the dot in ASCII, so a plain sort would put "!z", "#y" and
// "-x" ahead of "." and "..".
TEST_F(FilesConformance, DotEntriesComeFirstAndARootHasNone)
{
    for (const char* name : {"-x", "#y", "!z", "b"})
        WriteText(dir_ / name, "");
    EXPECT_EQ(Find(At("*")), (Names{".", "..", "!z", "#y", "-x", "b"}));
    for (const char* root : {"/*", "\\*", "/*.*"}) {
        Names names = Find(root);
        // Needed because a failed search also gives an empty list, on which both counts below
        // would be 0.
        EXPECT_FALSE(names.empty()) << root;
        EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0) << root;
        EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0) << root;
    }
}

// With nothing after the last separator there is no entry to find. The code tells the cases apart:
// file not found when the folder exists, path not found when the folder itself is missing.
TEST_F(FilesConformance, AFinalSeparatorNamesNoEntry)
{
    struct Case {
        std::string pattern;
        DWORD error;
    } cases[] = {
        {At("") , ERROR_FILE_NOT_FOUND},
        {At("missing") + "/", ERROR_PATH_NOT_FOUND},
        {At("missing") + "\\", ERROR_PATH_NOT_FOUND},
        {At("missing/deeper") + "/", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAA data;
        // Three rows in a row expect the same code, so without this a stale one could satisfy the
        // next.
        SetLastError(0);
        EXPECT_EQ(FindFirstFileA(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE) << c.pattern;
        EXPECT_EQ(GetLastError(), c.error) << c.pattern;
    }
}

// The file is asked for as "normal" and yet reads back with the archive bit alone, both directly
// and through a search. The comparisons are of the whole mask, so a surplus bit fails too.
TEST_F(FilesConformance, ANewFileCarriesTheArchiveAttribute)
{
    // CREATE_NEW fails on an existing name, so a valid handle shows that this call made the file.
    HANDLE file = CreateFileA(At("new.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(GetFileAttributesA(At("new.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(At("new.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    FindClose(find);
    EXPECT_EQ(GetFileAttributesA(dir_.c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

// The attributes set are the attributes read, by GetFileAttributesA and by a search: the archive
// bit stays cleared until the file is written, and a file without any attribute is "normal".
TEST_F(FilesConformance, AttributesReadBackAsTheyWereSet)
{
    WriteText(dir_ / "file.txt", "x");
    std::filesystem::create_directory(dir_ / "folder");
    // The rows run in order on the same two entries, each starting from what the row before left:
    // the second, for instance, has to lift the read-only bit set by the first. "Normal" beside
    // another attribute is dropped, so hidden with normal reads as hidden, and a folder keeps its
    // directory bit though no row passes it.
    struct Case {
        const char* name;
        DWORD set;
        DWORD read;
    } cases[] = {
        {"file.txt", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
        {"file.txt", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {"file.txt", 0, FILE_ATTRIBUTE_NORMAL},
        {"file.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {"file.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_HIDDEN},
        {"file.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        {"file.txt", FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},
        {"folder", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_DIRECTORY},
        {"folder", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {"folder", FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE},
        {"folder", 0, FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetFileAttributesA(At(c.name).c_str(), c.set)) << c.name << " " << c.set;
        EXPECT_EQ(GetFileAttributesA(At(c.name).c_str()), c.read) << c.name << " " << c.set;
        WIN32_FIND_DATAA data;
        // A name without wildcards is a valid pattern and finds that one entry, the folder
        // included.
        HANDLE find = FindFirstFileA(At(c.name).c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        EXPECT_EQ(data.dwFileAttributes, c.read) << c.name << " " << c.set;
        FindClose(find);
    }
    // Written again, the file carries the archive bit again.
    ASSERT_TRUE(SetFileAttributesA(At("file.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    HANDLE file = CreateFileA(At("file.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "more", 4, &written, nullptr));
    CloseHandle(file);
    // Setting hidden alone had cleared the archive bit; the write must add it without losing
    // hidden: 0x02 | 0x20 = 0x22.
    EXPECT_EQ(GetFileAttributesA(At("file.txt").c_str()), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
}

// A copy carries the attributes of the file it copies, the hidden, system and archive bits too.
TEST_F(FilesConformance, ACopyCarriesTheAttributesOfItsFile)
{
    // The "normal" pass covers a source with no attribute at all: its copy must not gain the
    // archive bit merely for being newly written.
    for (const DWORD attributes : {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_NORMAL,
             FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_ARCHIVE}) {
        WriteText(dir_ / "from.txt", "text");
        // Set after the text is written, because a write turns the archive bit on again.
        ASSERT_TRUE(SetFileAttributesA(At("from.txt").c_str(), attributes)) << attributes;
        // TRUE makes the copy fail on an existing target, so each pass relies on the one before
        // having deleted to.txt.
        ASSERT_TRUE(CopyFileA(At("from.txt").c_str(), At("to.txt").c_str(), TRUE)) << attributes;
        EXPECT_EQ(GetFileAttributesA(At("to.txt").c_str()), GetFileAttributesA(At("from.txt").c_str())) << attributes;
        for (const char* name : {"from.txt", "to.txt"}) {
            // A read-only file cannot be deleted, and the third pass leaves both files read-only,
            // so the attributes are reset first.
            ASSERT_TRUE(SetFileAttributesA(At(name).c_str(), FILE_ATTRIBUTE_NORMAL));
            ASSERT_TRUE(DeleteFileA(At(name).c_str()));
        }
    }
}

// Each change of a read-only file is refused and leaves it as it was, though the superuser runs
// the tests.
TEST_F(FilesConformance, AReadOnlyFileIsNeitherDeletedNorWrittenNorReplaced)
{
    WriteText(dir_ / "source.txt", "new");
    // Each change returns true when it went through. Those that open a file close it again on
    // success, so that an unexpected success does not also hold the file against the rows that
    // follow.
    struct Case {
        const char* what;
        // A std::function, since two of the lambdas capture this to reach At().
        std::function<bool(const std::string& target)> change;
    } cases[] = {
        {"delete", [](const std::string& target) { return DeleteFileA(target.c_str()) != FALSE; }},
        {"copy over",
         [this](const std::string& target) { return CopyFileA(At("source.txt").c_str(), target.c_str(), FALSE) != FALSE; }},
        {"move over",
         [this](const std::string& target) {
             return MoveFileExA(At("source.txt").c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
         }},
        {"open for writing",
         [](const std::string& target) {
             HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             if (file != INVALID_HANDLE_VALUE)
                 CloseHandle(file);
             return file != INVALID_HANDLE_VALUE;
         }},
        {"open for reading and writing",
         [](const std::string& target) {
             // OPEN_ALWAYS simply opens a file that exists, so it is the write half of the access
             // asked for that must be refused.
             HANDLE file = CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_ALWAYS, 0, nullptr);
             if (file != INVALID_HANDLE_VALUE)
                 CloseHandle(file);
             return file != INVALID_HANDLE_VALUE;
         }},
        {"create always",
         [](const std::string& target) {
             // Only reading is asked for here; the refusal has to come from CREATE_ALWAYS, which
             // would empty the file.
             HANDLE file = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
             if (file != INVALID_HANDLE_VALUE)
                 CloseHandle(file);
             return file != INVALID_HANDLE_VALUE;
         }},
        {"truncate",
         [](const std::string& target) {
             HANDLE file = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
             if (file != INVALID_HANDLE_VALUE)
                 CloseHandle(file);
             return file != INVALID_HANDLE_VALUE;
         }},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so every change meets the same text and the same mode.
        MakeReadOnly("locked.txt", "kept");
        SetLastError(0);
        EXPECT_FALSE(c.change(At("locked.txt"))) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
        EXPECT_EQ(ReadText(dir_ / "locked.txt"), "kept") << c.what;
        // The archive bit is expected because the file was written and then only had its mode
        // changed; a refused change must drop neither bit.
        EXPECT_EQ(GetFileAttributesA(At("locked.txt").c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE)
            << c.what;
        // A refused move must leave its source where it was.
        EXPECT_TRUE(std::filesystem::exists(dir_ / "source.txt")) << c.what;
    }
    // Reading it, and copying it elsewhere, are fine; the copy is read-only too.
    HANDLE file = CreateFileA(At("locked.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(CopyFileA(At("locked.txt").c_str(), At("copy.txt").c_str(), TRUE));
    // Masked to the one bit, as the copy may carry others.
    EXPECT_EQ(GetFileAttributesA(At("copy.txt").c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    // The read-only bit has to go before the file can be deleted.
    EXPECT_TRUE(SetFileAttributesA(At("locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA(At("locked.txt").c_str()));
    EXPECT_EQ(LeftoverFiles(dir_), 0);
}

// Source and target are compared as files and not as text: the same path, a path through "." and a
// second hard link all count as the same file. With failIfExists set, the existing target is
// reported instead of the sharing violation.
TEST_F(FilesConformance, AFileCopiedOntoItselfIsASharingViolation)
{
    WriteText(dir_ / "self.txt", "contents");
    // A hard link gives the one file a second name, which no comparison of the paths could detect.
    ASSERT_EQ(link(At("self.txt").c_str(), At("link.txt").c_str()), 0);
    struct Case {
        std::string target;
        BOOL failIfExists;
        DWORD error;
    } cases[] = {
        {At("self.txt"), FALSE, ERROR_SHARING_VIOLATION},
        {(dir_ / "." / "self.txt").string(), FALSE, ERROR_SHARING_VIOLATION},
        {At("link.txt"), FALSE, ERROR_SHARING_VIOLATION},
        {At("self.txt"), TRUE, ERROR_FILE_EXISTS},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CopyFileA(At("self.txt").c_str(), c.target.c_str(), c.failIfExists)) << c.target;
        EXPECT_EQ(GetLastError(), c.error) << c.target;
        // Had the target been emptied before the two were found to be one file, the source text
        // would be gone.
        EXPECT_EQ(ReadText(dir_ / "self.txt"), "contents");
    }
    EXPECT_EQ(LeftoverFiles(dir_), 0);
}

// The check runs both ways: each open's access must be allowed by the other's share mode. A writer
// that shares reading and writing still keeps out a reader that shares only reading, because that
// reader does not allow the writer already there. An open with access 0 conflicts with nothing,
// even when the other shares nothing.
TEST_F(FilesConformance, ShareModesDecideASecondOpen)
{
    WriteText(dir_ / "shared.txt", "data");
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, sR = FILE_SHARE_READ, sW = FILE_SHARE_WRITE,
                sD = FILE_SHARE_DELETE;
    struct Case {
        // Share modes count against the other open: firstShare is held against secondAccess, and
        // secondShare against firstAccess.
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool opens;
    } cases[] = {
        {R | W, 0, R, sR | sW | sD, false},
        {R, 0, R, sR, false},
        {R, sR, R, sR, true},
        {R, sR, W, sR | sW, false},
        {R, sR | sW, W, sR, true},
        {W, sR | sW, R, sR, false},
        {W, sR | sW, R, sR | sW, true},
        {0, 0, R | W, 0, true},
        {R | W, 0, 0, 0, true},
        {DELETE, sR, R, sR, false},
        {R, sR, DELETE, sR, false},
        {R, sR | sD, DELETE, sR, true},
    };
    for (const auto& c : cases) {
        HANDLE first = CreateFileA(At("shared.txt").c_str(), c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        SetLastError(0);
        HANDLE second = CreateFileA(At("shared.txt").c_str(), c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING,
                                    0, nullptr);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens)
            << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // Left open, it would count against the first open of the next row.
        CloseHandle(first);
    }
    // A refused open truncates nothing, and the file opens again once the first handle is closed.
    HANDLE held = CreateFileA(At("shared.txt").c_str(), R, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // CREATE_ALWAYS would empty the file, so the share modes have to be checked before anything is
    // truncated; the text read below shows whether they were.
    EXPECT_EQ(CreateFileA(At("shared.txt").c_str(), W, sR | sW, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadText(dir_ / "shared.txt"), "data");
    CloseHandle(held);
    HANDLE again = CreateFileA(At("shared.txt").c_str(), R, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

// Deleting and moving both need every open handle to share deletion, and copying over the file
// needs writing to be shared. The first handle shares only reading, so all three are refused.
TEST_F(FilesConformance, AFileHeldWithoutDeleteSharingIsNeitherDeletedNorMoved)
{
    WriteText(dir_ / "held.txt", "data");
    HANDLE held = CreateFileA(At("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA(At("held.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileA(At("held.txt").c_str(), At("moved.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    WriteText(dir_ / "other.txt", "other");
    EXPECT_FALSE(CopyFileA(At("other.txt").c_str(), At("held.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadText(dir_ / "held.txt"), "data");
    CloseHandle(held);

    // With deletion shared, the file can be deleted while this handle is still open, and the
    // handle is closed as usual afterwards.
    held = CreateFileA(At("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeleteFileA(At("held.txt").c_str()));
    CloseHandle(held);
}

// The mode comes from the kind of file, its extension and whether it is read-only: 0666 for a
// plain file, 0444 when locked, and 0777 for .exe and .bat, whatever the case of the extension.
// The execute bits are expected though nothing here sets them on the host.
TEST_F(FilesConformance, TheRunTimeReportsWhatWindowsReports)
{
    WriteText(dir_ / "file.txt", "12345");
    MakeReadOnly("locked.txt", "x");
    WriteText(dir_ / "tool.EXE", "");
    WriteText(dir_ / "run.bat", "");
    std::filesystem::create_directory(dir_ / "folder");
    // A subfolder raises the link count of its parent on many POSIX file systems; the count
    // reported must stay 1.
    std::filesystem::create_directory(dir_ / "folder" / "inner");
    std::filesystem::create_directory(dir_ / "closed");
    chmod(At("closed").c_str(), 0555);
    struct Case {
        std::string path;
        int result;
        // Looked at only in rows whose result is 0, like links.
        unsigned short mode;  // with the type bits
        uint32_t links;
    } cases[] = {
        {At("file.txt"), 0, _S_IFREG | 0666, 1},
        {At("locked.txt"), 0, _S_IFREG | 0444, 1},
        {At("tool.EXE"), 0, _S_IFREG | 0777, 1},
        {At("run.bat"), 0, _S_IFREG | 0777, 1},
        {At("folder"), 0, _S_IFDIR | 0777, 1},
        {At("folder") + "\\", 0, _S_IFDIR | 0777, 1},
        {At("closed"), 0, _S_IFDIR | 0555, 1},
        {At("file.txt") + "/", -1, 0, 0},
        {At("file.txt") + "\\", -1, 0, 0},
        {At("file.txt") + "/more", -1, 0, 0},
        {At("missing"), -1, 0, 0},
    };
    for (const auto& c : cases) {
        struct _stat info{};
        // A successful call need not touch errno, so it is cleared before each one.
        errno = 0;
        EXPECT_EQ(_stat(c.path.c_str(), &info), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_EQ(info.st_mode, c.mode) << c.path << " " << std::oct << info.st_mode;
            EXPECT_EQ(info.st_nlink, c.links) << c.path;
        } else {
            // POSIX reports ENOTDIR when a path goes on past a plain file, as "file.txt/more"
            // does; here each failure must be ENOENT.
            EXPECT_EQ(errno, ENOENT) << c.path;
        }
    }

    // Mode 0 asks whether the path exists, 2 whether it can be written, 4 whether it can be read,
    // and 6 both; 1 is not a valid mode and gives EINVAL. A read-only folder still passes for
    // writing, while a read-only file does not.
    struct Access {
        std::string path;
        int mode;
        int result;
        int error;
    } accesses[] = {
        {At("folder"), 2, 0, 0},         {At("folder"), 6, 0, 0},       {At("closed"), 6, 0, 0},
        {At("file.txt"), 6, 0, 0},       {At("locked.txt"), 4, 0, 0},   {At("locked.txt"), 0, 0, 0},
        {At("locked.txt"), 2, -1, EACCES}, {At("locked.txt"), 6, -1, EACCES},
        {At("file.txt") + "/", 0, -1, ENOENT}, {At("missing"), 0, -1, ENOENT}, {At("file.txt"), 1, -1, EINVAL},
    };
    for (const auto& a : accesses) {
        errno = 0;
        EXPECT_EQ(_access(a.path.c_str(), a.mode), a.result) << a.path << " mode " << a.mode;
        // Checked on success too, where errno must still be the 0 set above.
        EXPECT_EQ(errno, a.error) << a.path << " mode " << a.mode;
    }

    SetLastError(0);
    // An empty name counts as a missing path, not a missing file.
    EXPECT_FALSE(DeleteFileA(""));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// One handle is taken through writing, seeking and reading, and the file position carries over
// from each call to the next, so these steps cannot be reordered. After it come the refusals that
// depend on how a handle was opened.
TEST_F(FilesConformance, FilesAreReadAndWrittenThroughTheirHandles)
{
    HANDLE file = CreateFileA(At("data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts at a value no call here returns, so a count that was never written would show.
    DWORD done = 99;
    EXPECT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 11u);
    EXPECT_EQ(high, 0u);
    // Offset 6 is the "w" of "hello world"; the read below asks for 16 bytes and gets the 5 that
    // are left.
    EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "world");
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr)) << "the end of the file is no error";
    EXPECT_EQ(done, 0u);
    // The position is 11, the end. Five back from the end is 6, two back from there is 4, and five
    // back from 4 would be -1, which is refused and leaves the position at 4.
    EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_CURRENT), 4u);
    EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // Lands on offset 4, the "o" of "hello", which proves that the refused seek did not move the
    // position.
    EXPECT_TRUE(WriteFile(file, "O", 1, &done, nullptr));
    // The buffer's address serves only as a non-null overlapped pointer, which the call must
    // refuse.
    EXPECT_FALSE(ReadFile(file, buffer, 1, &done, reinterpret_cast<LPOVERLAPPED>(buffer)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(file);
    EXPECT_EQ(ReadText(dir_ / "data.bin"), "hellO world");

    HANDLE reader = CreateFileA(At("data.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Access belongs to the handle: the file itself is writable, but this handle was opened for
    // reading only.
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reader);
    HANDLE writer = CreateFileA(At("data.bin").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(ReadFile(writer, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(writer);
    // Uses the handle's value after it was closed; no other handle is opened in between that could
    // take the same value.
    EXPECT_FALSE(ReadFile(writer, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(ReadText(dir_ / "data.bin"), "hellO world");
}

// The code depends on what is missing: the last name gives file not found, a folder on the way to
// it gives path not found, and so does an empty path. A plain file is refused as not being a
// directory.
TEST_F(FilesConformance, FoldersAreRemovedOnlyWhenEmpty)
{
    std::filesystem::create_directories(dir_ / "full" / "inner");
    std::filesystem::create_directory(dir_ / "empty");
    WriteText(dir_ / "file.txt", "");
    struct Case {
        std::string path;
        BOOL result;
        DWORD error;
    } cases[] = {
        {At("empty"), TRUE, 0},
        {At("full"), FALSE, ERROR_DIR_NOT_EMPTY},
        {At("file.txt"), FALSE, ERROR_DIRECTORY},
        {At("missing"), FALSE, ERROR_FILE_NOT_FOUND},
        {At("missing/deeper"), FALSE, ERROR_PATH_NOT_FOUND},
        {"", FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(RemoveDirectoryA(c.path.c_str()), c.result) << c.path;
        // For the row that succeeds, this also checks that the call left the last error at the 0
        // set before it.
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "empty"));
    // The backslash is taken as a separator, and full is still there because its own removal was
    // refused.
    EXPECT_TRUE(RemoveDirectoryA((At("full") + "\\inner").c_str()));
}

// The steps build on one another: a.txt becomes folder/c.txt, then renamed/c.txt when its folder
// is renamed, and there it is finally replaced by b.txt.
TEST_F(FilesConformance, MovesRenameWithoutReplacingUnlessAsked)
{
    WriteText(dir_ / "a.txt", "alpha");
    WriteText(dir_ / "b.txt", "beta");
    std::filesystem::create_directories(dir_ / "folder" / "inner");
    EXPECT_FALSE(MoveFileA(At("a.txt").c_str(), At("b.txt").c_str()));
    // A move onto an existing name reports a different code from a copy, which gives
    // ERROR_FILE_EXISTS.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadText(dir_ / "b.txt"), "beta");
    EXPECT_TRUE(MoveFileA(At("a.txt").c_str(), (At("folder") + "\\c.txt").c_str()));
    EXPECT_EQ(ReadText(dir_ / "folder" / "c.txt"), "alpha");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.txt"));
    EXPECT_TRUE(MoveFileA(At("folder").c_str(), At("renamed").c_str()));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "renamed" / "inner"));
    EXPECT_FALSE(MoveFileA(At("missing").c_str(), At("x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The source exists here, so the code must speak of the target's missing folder.
    EXPECT_FALSE(MoveFileA(At("b.txt").c_str(), At("nofolder/x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(MoveFileExA(At("b.txt").c_str(), At("renamed/c.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadText(dir_ / "renamed" / "c.txt"), "beta");
    // A new source is needed, since a.txt and b.txt have both been moved away by now.
    WriteText(dir_ / "d.txt", "delta");
    EXPECT_FALSE(MoveFileExA(At("d.txt").c_str(), At("renamed/inner").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a folder is not replaced";
}

// The name is at most three characters of the prefix, the low 16 bits of the number in capital hex
// without leading zeros, and ".tmp". So "prefix" with 0x12345 gives "pre" and 2345. The last row
// keeps six bytes of its prefix and drops the x, so the limit of three counts characters, not
// bytes.
TEST_F(FilesConformance, TemporaryNamesAreMadeFromThePrefixAndANumber)
{
    char name[MAX_PATH];
    struct Case {
        const char* prefix;
        UINT unique;
        UINT result;
        // In the last row the literal is split before "1.tmp", because a hex escape takes in every
        // hex digit that follows and would swallow the 1.
        std::string file;
    } cases[] = {
        {"kiv", 0x1A2B, 0x1A2B, "kiv1A2B.tmp"},
        {"prefix", 0x12345, 0x2345, "pre2345.tmp"},
        {nullptr, 7, 7, "7.tmp"},
        {"\xC3\xA4\xC3\xB6\xC3\xBCx", 1, 1, "\xC3\xA4\xC3\xB6\xC3\xBC" "1.tmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTempFileNameA(dir_.c_str(), c.prefix, c.unique, name), c.result) << c.file;
        EXPECT_EQ(std::string(name), At(c.file));
        EXPECT_FALSE(std::filesystem::exists(At(c.file))) << "a given number makes only the name";
    }
    // With 0 the call picks the number itself and creates the empty file, which reserves the name.
    // A final backslash on the folder must be accepted.
    UINT first = GetTempFileNameA((dir_.string() + "\\").c_str(), "tmp", 0, name);
    ASSERT_NE(first, 0u);
    // Copied, because the next call writes over the buffer.
    const std::string firstName = name;
    EXPECT_TRUE(std::filesystem::exists(firstName));
    EXPECT_EQ(ReadText(firstName), "");
    // The first file still exists, so its number is taken and another must be found.
    UINT second = GetTempFileNameA(dir_.c_str(), "tmp", 0, name);
    EXPECT_NE(second, first);
    EXPECT_NE(std::string(name), firstName);
    EXPECT_EQ(GetTempFileNameA(At("missing").c_str(), "tmp", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST_F(FilesConformance, TheCurrentFolderAndFullPaths)
{
    // The process's current folder is put back however the test ends.
    struct Restore {
        // Read when restore is declared, which therefore has to stay ahead of the first
        // SetCurrentDirectoryA.
        std::filesystem::path folder = std::filesystem::current_path();
        ~Restore() { std::filesystem::current_path(folder); }
    } restore;
    std::filesystem::create_directories(dir_ / "a" / "b");
    WriteText(dir_ / "file.txt", "");
    ASSERT_TRUE(SetCurrentDirectoryA(At("a").c_str()));
    const std::string here = At("a");
    char buffer[PATH_MAX];
    // On success the length leaves out the final null; when the buffer is too small, as with 3
    // below, the result is the size needed, null included, hence one more.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), here.size());
    EXPECT_EQ(std::string(buffer), here);
    EXPECT_EQ(GetCurrentDirectoryA(3, buffer), here.size() + 1);
    // The refused changes must leave "a" as the current folder, since the full paths below are
    // built on it.
    EXPECT_FALSE(SetCurrentDirectoryA(At("file.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(SetCurrentDirectoryA(At("missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Paths are resolved as text, and the names need not exist: "b\\..\\c\\kiv.ini" becomes
    // c/kiv.ini though there is no folder c. Backslashes turn into slashes, ".." at the root stays
    // at the root, and a final separator is kept and means there is no file part.
    struct Case {
        std::string name;
        std::string full;
        const char* filePart;  // null: none
    } cases[] = {
        {"kiv.ini", here + "/kiv.ini", "kiv.ini"},
        {"b\\..\\c\\kiv.ini", here + "/c/kiv.ini", "kiv.ini"},
        {".", here, "a"},
        {"..", dir_.string(), "work"},
        {"b\\", here + "/b/", nullptr},
        {"/x/./y/../z", "/x/z", "z"},
        {"\\x\\y\\", "/x/y/", nullptr},
        {"/..", "/", nullptr},
    };
    for (const auto& c : cases) {
        // Starts as a non-null value, so a call that fails to set it cannot pass for one that
        // reports no file part.
        char* filePart = reinterpret_cast<char*>(1);
        EXPECT_EQ(GetFullPathNameA(c.name.c_str(), sizeof buffer, buffer, &filePart), c.full.size()) << c.name;
        EXPECT_EQ(std::string(buffer), c.full) << c.name;
        if (c.filePart)
            EXPECT_STREQ(filePart, c.filePart) << c.name;
        else
            EXPECT_EQ(filePart, nullptr) << c.name;
    }
    // The buffer of 4 is too small, so the size needed comes back: sizeof counts the 8 characters
    // of "/kiv.ini" and the final null, 9 in all.
    EXPECT_EQ(GetFullPathNameA("kiv.ini", 4, buffer, nullptr), here.size() + sizeof "/kiv.ini");
    EXPECT_EQ(GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
}

}  // namespace winfile_test
