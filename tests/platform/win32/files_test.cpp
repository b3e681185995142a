/*
 * Exercises the Win32 file calls and their C run-time neighbours against real files on a POSIX
 * system. The fixture builds a small known folder tree before each test, and the tests compare
 * results with that tree, so its names, sizes and contents are part of the expectations. Some
 * paths are passed with backslashes and others with forward slashes, since both spellings have to
 * work. Where a call is expected to fail, GetLastError is read straight after it, before another
 * call can replace the code.
 */
#include "platform/win32/winfile.h"
#include "platform/win32/winkernel.h"

#include "tests/platform/win32/settings_test_support.h"

#include <unistd.h>
#include <vector>

namespace files_test {

class FilesTest : public SettingsTest {
protected:
    // The base set-up runs first because root_ is inherited and everything here is built beneath
    // it. "alpha" and "beta!" are both five bytes long, which the size checks rely on, and "noext"
    // is empty and has no dot for the wildcard and listing checks.
    void SetUp() override
    {
        SettingsTest::SetUp();
        dir_ = root_ / "work";
        std::filesystem::create_directories(dir_ / "sub");
        WriteText(dir_ / "a.txt", "alpha");
        WriteText(dir_ / "b.dat", "beta!");
        WriteText(dir_ / "noext", "");
    }

    // The same path with backslashes, as the callers write it.
    std::string Windows(const std::filesystem::path& path)
    {
        // Works on a copy, so the caller's path keeps its slashes. To POSIX a backslash is an
        // ordinary name character, so a path converted here reaches the right file only if the
        // called function translates it back.
        std::string text = path.string();
        for (char& c : text)
            if (c == '/')
                c = '\\';
        return text;
    }

    // Collects the names in the order the search delivers them, without sorting, so that comparing
    // the result also checks the order. A search that finds nothing gives an empty list.
    std::vector<std::string> Find(const std::string& pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileA has already filled data with the first match, so the name is stored
        // before the next one is requested.
        do
            names.push_back(data.cFileName);
        while (FindNextFileA(find, &data));
        // FindNextFileA returns false both at the end and on an error; the code tells them apart.
        // It has to be read before FindClose, which may change it.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(find));
        return names;
    }

    std::filesystem::path dir_;
};

TEST_F(FilesTest, FindListsMatchingEntriesInNameOrder)
{
    using Names = std::vector<std::string>;
    // "*.*" has to match names without a dot too, hence "noext" and "sub" in the list.
    EXPECT_EQ(Find(Windows(dir_) + "\\*.*"), (Names{".", "..", "a.txt", "b.dat", "noext", "sub"}));
    EXPECT_EQ(Find(Windows(dir_) + "\\*.txt"), (Names{"a.txt"}));
    // One character, a dot, then anything ending in "t": "a.txt" and "b.dat" fit, while "noext"
    // has no dot in second place.
    EXPECT_EQ(Find((dir_ / "?.*t").string()), (Names{"a.txt", "b.dat"}));
    // Without a wildcard the pattern names the folder itself, so its contents are not listed.
    EXPECT_EQ(Find(Windows(dir_ / "sub")), (Names{"sub"}));

    WIN32_FIND_DATAA data;
    ASSERT_NE(FindFirstFileA(Windows(dir_ / "sub").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    HANDLE find = FindFirstFileA((dir_ / "b.dat").c_str(), &data);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    // The refused CloseHandle must leave the search open, because the FindClose after it still has
    // to succeed. Only the second FindClose finds the handle used up.
    EXPECT_FALSE(CloseHandle(find)) << "a search is closed with FindClose only";
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find));
}

// Both failures return the same handle value, so only the error code separates them: file not
// found when the folder exists but nothing in it matches, path not found when the folder itself is
// absent.
TEST_F(FilesTest, FindTellsAMissingNameFromAMissingFolder)
{
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA((dir_ / "*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir_ / "missing").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir_ / "nofolder" / "*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, WildcardsMatchWholeCharactersAndBacktrack)
{
    // The first character takes two bytes in UTF-8. "?" must consume both; matching by bytes would
    // leave the second byte to be compared with "x" and fail.
    WriteText(dir_ / "\xC3\xA4x.log", "");
    WriteText(dir_ / "aab.b.b", "");
    EXPECT_EQ(Find((dir_ / "?x.log").string()), (std::vector<std::string>{"\xC3\xA4x.log"}));
    // The second "*" can first match nothing, letting "b.b" fit at offset 2 of "aab.b.b", but ".b"
    // is then left over. The matcher must go back and stretch the star until "b.b" lands at offset
    // 4, the end of the name.
    EXPECT_EQ(Find((dir_ / "*a*b.b").string()), (std::vector<std::string>{"aab.b.b"}));
}

TEST_F(FilesTest, CreateFileOpensFoldersForWritingWithBackupSemantics)
{
    HANDLE folder = CreateFileA(Windows(dir_).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(folder));
    EXPECT_FALSE(CloseHandle(folder));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // The same existing folder without the backup flag is refused as access denied, not reported
    // as missing.
    EXPECT_EQ(CreateFileA(dir_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileA((dir_ / "missing").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Here the parent "no" is missing, which gives a different code from a missing last component.
    EXPECT_EQ(CreateFileA((dir_ / "no" / "such").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, AFolderWithoutWritePermissionIsRefusedWithAccessDenied)
{
    // Permission bits do not hold back the superuser, so the refusal expected below would not
    // occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write to any folder";
    std::filesystem::permissions(dir_ / "sub", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(CreateFileA((dir_ / "sub").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(_access((dir_ / "sub").c_str(), 6), 0) << "the run-time only asks whether a folder exists";
    // The checks above are EXPECTs, which carry on after a failure, so the permissions are
    // restored either way.
    std::filesystem::permissions(dir_ / "sub", std::filesystem::perms::owner_all);
}

TEST_F(FilesTest, CreateFileFollowsItsDisposition)
{
    // Each row gives the expected outcome and the file's state afterwards. An empty contentsAfter
    // means the file exists with no bytes, while nullptr means it must not exist. The rows run in
    // order on the same folder: the refused CREATE_NEW has to leave "alpha" in place for the later
    // OPEN_ALWAYS row.
    struct Case {
        const char* name;
        DWORD disposition;
        bool opens;
        DWORD error;
        const char* contentsAfter;
    } cases[] = {
        {"a.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "alpha"},
        {"new1", CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"a.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "alpha"},
        {"b.dat", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"new2", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"new3", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (const auto& c : cases) {
        HANDLE file = CreateFileA((dir_ / c.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.disposition;
        // Checked for successful opens as well: opening an existing file with an "always"
        // disposition reports ERROR_ALREADY_EXISTS, and a newly created one must reset the code to
        // ERROR_SUCCESS, or the previous row's error would show. It is read before CloseHandle can
        // affect it.
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (c.contentsAfter)
            EXPECT_EQ(ReadText(dir_ / c.name), c.contentsAfter) << c.name;
        else
            EXPECT_FALSE(std::filesystem::exists(dir_ / c.name)) << c.name;
    }
}

TEST_F(FilesTest, CopyHonoursFailIfExistsAndKeepsTheSourcesMode)
{
    std::filesystem::permissions(dir_ / "a.txt", std::filesystem::perms(0640));
    EXPECT_FALSE(CopyFileA(Windows(dir_ / "a.txt").c_str(), Windows(dir_ / "b.dat").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadText(dir_ / "b.dat"), "beta!");

    EXPECT_TRUE(CopyFileA(Windows(dir_ / "a.txt").c_str(), Windows(dir_ / "b.dat").c_str(), FALSE));
    EXPECT_EQ(ReadText(dir_ / "b.dat"), "alpha");
    // Fail-if-exists is set again, but the target is new, so the copy goes ahead.
    EXPECT_TRUE(CopyFileA(Windows(dir_ / "a.txt").c_str(), Windows(dir_ / "sub" / "c.txt").c_str(), TRUE));
    EXPECT_EQ(ReadText(dir_ / "sub" / "c.txt"), "alpha");
    EXPECT_EQ(std::filesystem::status(dir_ / "sub" / "c.txt").permissions(), std::filesystem::perms(0640));

    EXPECT_FALSE(CopyFileA((dir_ / "missing").c_str(), (dir_ / "x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileA((dir_ / "a.txt").c_str(), (dir_ / "nofolder" / "x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(CopyFileA((dir_ / "sub").c_str(), (dir_ / "x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Comes last so that it covers the refused copies as well as the successful ones.
    EXPECT_EQ(LeftoverFiles(dir_), 0);
}

TEST_F(FilesTest, FoldersAreCreatedOneLevelAtATime)
{
    EXPECT_TRUE(CreateDirectoryA(Windows(dir_ / "new").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(Windows(dir_ / "new").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Neither "x" nor "y" exists; the missing parent is an error and is not created along the way.
    EXPECT_FALSE(CreateDirectoryA(Windows(dir_ / "x" / "y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, DeleteRemovesFilesOnly)
{
    EXPECT_TRUE(DeleteFileA(Windows(dir_ / "a.txt").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.txt"));
    EXPECT_FALSE(DeleteFileA(Windows(dir_ / "a.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The folder is empty, yet it is still refused, so the refusal depends on its being a folder.
    EXPECT_FALSE(DeleteFileA(Windows(dir_ / "sub").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, AttributesReportFoldersAndReadOnlyFiles)
{
    EXPECT_EQ(GetFileAttributesA(Windows(dir_ / "sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(Windows(dir_ / "a.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    // Setting attributes replaces the whole set: the exact comparison that follows leaves no room
    // for the archive bit seen before.
    EXPECT_TRUE(SetFileAttributesA(Windows(dir_ / "a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA(Windows(dir_ / "a.txt").c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(SetFileAttributesA(Windows(dir_ / "a.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    // After an explicit NORMAL the file reports NORMAL, not the ARCHIVE it started with, so the
    // order of these steps matters.
    EXPECT_EQ(GetFileAttributesA(Windows(dir_ / "a.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA((dir_ / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, TheTemporaryPathEndsInASeparator)
{
    setenv("TMPDIR", dir_.c_str(), 1);
    char buffer[MAX_PATH];
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer, length), dir_.string() + "/");
    // When the buffer is too small the result is the size needed including the terminator, whereas
    // on success it is the length without it, hence the extra one.
    EXPECT_EQ(GetTempPathA(3, buffer), length + 1);
    // With the variable gone the fallback "/tmp/" is used, whose five characters are the expected
    // length.
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 5u);
    EXPECT_STREQ(buffer, "/tmp/");
}

TEST_F(FilesTest, RunTimeStatAndAccessAcceptBackslashes)
{
    // The struct keyword is required because a function of the same name hides the type.
    struct _stat info;
    ASSERT_EQ(_stat(Windows(dir_ / "a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & _S_IFMT, _S_IFREG);
    EXPECT_EQ(info.st_size, 5);
    EXPECT_GT(info.st_mtime, 0);
    ASSERT_EQ(_stat(Windows(dir_ / "sub").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & _S_IFMT, _S_IFDIR);
    EXPECT_EQ(_stat(Windows(dir_ / "missing").c_str(), &info), -1);

    EXPECT_EQ(_access(Windows(dir_ / "a.txt").c_str(), 0), 0);
    EXPECT_EQ(_access(Windows(dir_ / "sub").c_str(), 4), 0);
    EXPECT_EQ(_access(Windows(dir_ / "sub").c_str(), 6), 0);
    EXPECT_EQ(_access(Windows(dir_ / "missing").c_str(), 0), -1);
    EXPECT_EQ(_access(Windows(dir_ / "a.txt").c_str(), 1), -1);
}

TEST_F(FilesTest, SplitPathSeparatesFolderNameAndExtension)
{
    // The folder part keeps its trailing separator, and the extension starts at the last dot of
    // the final component. So the dot in "b.c/" is ignored, "archive.tar.gz" splits before ".gz",
    // and ".hidden" is all extension with an empty name.
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/home/a/b.c/d", "/home/a/b.c/", "d", ""},
        {"\\home\\a\\kiv.ini", "\\home\\a\\", "kiv", ".ini"},
        {"/x/archive.tar.gz", "/x/", "archive.tar", ".gz"},
        {"relative/.hidden", "relative/", "", ".hidden"},
        {"name", "", "name", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // The drive starts as "?" so that the check proves it was overwritten with an empty
        // string.
        char drive[_MAX_DRIVE] = "?", dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char name[_MAX_FNAME];
    // Parts the caller does not want are passed as null and skipped.
    _splitpath("/only/the/name.txt", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "name");
}

TEST_F(FilesTest, SplitPathCutsLongPartsOnACharacterBoundary)
{
    // The buffer holds _MAX_FNAME - 1 bytes plus the terminator, so one byte is free after these
    // letters. The next character needs two and must be dropped whole, leaving the result a byte
    // shorter than the buffer would allow.
    std::string longName(_MAX_FNAME - 2, 'n');
    longName += "\xC3\xA4\xC3\xA4";  // the limit falls inside the first two-byte character
    char name[_MAX_FNAME];
    _splitpath(("/" + longName + ".txt").c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::string(name), std::string(_MAX_FNAME - 2, 'n'));
}

}  // namespace files_test
