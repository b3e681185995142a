/*
 * Checks a set of system helpers: checksums, message texts, path and file routines, memory
 * figures, and the search for resource and help files beside a module. The file tests work on real
 * files in a temporary folder owned by the fixture, and often write through one routine and read
 * back through another or through the standard library. Failure shows as a 0 or null result, so
 * the tests check that result as well as what was left on disk.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/ncmn/osutil.h"
#include "platform/win32/winmodule.h"
#include "tests/support/tempfolder.h"

namespace osutil_test {

namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
protected:
    std::string Write(const char* name, const std::string& contents) { return WriteWholeFile(m_temp.File(name), contents); }
    static std::string Read(const std::string& path) { return ReadWholeFile(path); }

    CTempFolder m_temp{"ncmn-test"};
    // Initialised from m_temp, so it must stay declared after it.
    const fs::path m_dir = m_temp.Path();
};

TEST(Gencrc32, IsTheStandardCrc32)
{
    const char text[] = "123456789";
    // gencrc32 works on the raw register: the caller starts it with all ones and inverts the final
    // value. 0xCBF43926 is the well-known CRC-32 check value for these nine digits.
    EXPECT_EQ(gencrc32(0xFFFFFFFFu, text, 9) ^ 0xFFFFFFFFu, 0xCBF43926u);
    // The register carries over between pieces.
    const uint32_t first = gencrc32(0xFFFFFFFFu, text, 4);
    // The first result is passed on without inverting; only the last piece's result is inverted.
    EXPECT_EQ(gencrc32(first, text + 4, 5) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(gencrc32(0xFFFFFFFFu, text, 0), 0xFFFFFFFFu);
}

TEST(AccumulateAsciiForStr, SumsSignedBytes)
{
    EXPECT_EQ(AccumulateAsciiForStr("AB"), 65u + 66u);
    EXPECT_EQ(AccumulateAsciiForStr("\xFF"), 0xFFFFFFFFu);  // -1
    // The bytes C3 and A9 count as 195 - 256 = -61 and 169 - 256 = -87, so the sum is -51, kept as
    // the unsigned value 4294967245.
    EXPECT_EQ(AccumulateAsciiForStr("a\xC3\xA9"), static_cast<uint32_t>(97 - 61 - 87));
    EXPECT_EQ(AccumulateAsciiForStr(""), 0u);
    EXPECT_EQ(AccumulateAsciiForStr(nullptr), 0u);
}

TEST(OSLoadString, FindsTheLibrarysMessages)
{
    CGNString text("stale");
    EXPECT_NE(OSLoadString(text, 402), 0);
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_NE(OSLoadString(text, 1889), 0);
    // Replace returns how many places it changed, so this fixes the number of "%s" in the message.
    EXPECT_EQ(text.Replace("%s", "x"), 2);  // takes the earliest and the latest date

    // An unknown number also clears the text, so no earlier message is left in it.
    EXPECT_EQ(OSLoadString(text, 2000), 0);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(OSLoadString(text, -1), 0);
}

TEST(OSGetFileFromPath, TakesThePartAfterTheLastSeparator)
{
    EXPECT_STREQ(OSGetFileFromPath("/home/u/file.txt"), "file.txt");
    // Both kinds of slash separate, and the last one of either kind decides.
    EXPECT_STREQ(OSGetFileFromPath("c:\\dir\\sub/file"), "file");
    EXPECT_STREQ(OSGetFileFromPath("file"), "file");
    EXPECT_STREQ(OSGetFileFromPath("dir/"), "");
    EXPECT_EQ(OSGetFileFromPath(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(TempDir, FileContentsAndStat)
{
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    const std::string contents("ab\0cd", 5);
    const std::string path = Write("f.bin", contents);
    size_t length = 0;
    char* buffer = OSGetFileContents(path.c_str(), &length);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::string(buffer, length), contents);
    // The buffer has one byte more than length reports, a terminator, so text files can be used as
    // C strings. The caller releases it with free.
    EXPECT_EQ(buffer[5], '\0');
    std::free(buffer);

    EXPECT_EQ(OSGetFileContents((m_dir / "missing").c_str(), &length), nullptr);

    int64_t size = -1;
    EXPECT_NE(OSFileStat(path.c_str(), &size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(OSFileStat((m_dir / "missing").c_str(), &size), 0);
}

TEST_F(TempDir, WriteFieldOffsetAppendsOrReplacesTheTrailingField)
{
    const std::string path = Write("def.txt", "body\n");
    // The field is put right behind the last byte; no line end is added.
    EXPECT_NE(OSWriteFieldOffset(path.c_str(), "CKSUM{first}"), 0);
    EXPECT_EQ(Read(path), "body\nCKSUM{first}");

    // A field of the same name at the end is replaced, also by a shorter one.
    EXPECT_NE(OSWriteFieldOffset(path.c_str(), "CKSUM{2}"), 0);
    EXPECT_EQ(Read(path), "body\nCKSUM{2}");

    // One that is followed by a line end is not the file's last field.
    const std::string other = Write("other.txt", "body\nCKSUM{old}\n");
    EXPECT_NE(OSWriteFieldOffset(other.c_str(), "CKSUM{new}"), 0);
    EXPECT_EQ(Read(other), "body\nCKSUM{old}\nCKSUM{new}");

    // The field's name must match; text after a brace is not a field.
    const std::string third = Write("third.txt", "x OTHER{1} y}");
    // The text ends in '}', but the brace of OTHER{ is closed earlier, so the new field is
    // appended.
    EXPECT_NE(OSWriteFieldOffset(third.c_str(), "OTHER{2}"), 0);
    EXPECT_EQ(Read(third), "x OTHER{1} y}OTHER{2}");

    EXPECT_EQ(OSWriteFieldOffset((m_dir / "no" / "such").c_str(), "CKSUM{x}"), 0);
}

TEST(OSGetMemoryStatus, ReadsTheSystemAndCanBeReplacedForTests)
{
    OSMemoryStatus status{};
    ASSERT_NE(OSGetMemoryStatus(&status), 0);
    // The real figures differ from machine to machine, so only their relations are checked.
    EXPECT_GT(status.m_totalPhysical, 0);
    EXPECT_GE(status.m_availablePhysical, 0);
    EXPECT_LE(status.m_availablePhysical, status.m_totalPhysical);
    EXPECT_LE(status.m_memoryLoad, 100u);

    const OSMemoryStatus low{99, 8000000, 3999999};
    OSSetTestMemoryStatus(&low);
    ASSERT_NE(OSGetMemoryStatus(&status), 0);
    EXPECT_EQ(status.m_availablePhysical, 3999999);
    // The replacement stays in force until null is passed; without this, later callers in the
    // process would get the false figures.
    OSSetTestMemoryStatus(nullptr);
    ASSERT_NE(OSGetMemoryStatus(&status), 0);
    EXPECT_NE(status.m_availablePhysical, 3999999);
    EXPECT_EQ(OSGetMemoryStatus(nullptr), 0);
}

class OSFilesTest : public testing::Test {
protected:
    CTempFolder temp_{"vorlix-ncmn"};
    // Kept as a string so that the tests can append names with either separator; it needs temp_ to
    // be built first.
    const std::string root_ = temp_.Path().string();
};

TEST_F(OSFilesTest, CreateDirectoryAcceptsAnExistingFolder)
{
    std::string folder = root_ + "\\images";
    EXPECT_EQ(OSCreateDirectory(folder.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/images"));
    EXPECT_EQ(OSCreateDirectory(folder.c_str()), 1);
    // Only the last folder of a path is created, so a missing parent makes the call fail.
    EXPECT_EQ(OSCreateDirectory((root_ + "/missing/child").c_str()), 0);
    EXPECT_EQ(OSCreateDirectory(""), 0);
}

// The file routines take "\\" as a separator like every path routine, and write no read-only
// file, whoever runs them.
TEST_F(OSFilesTest, FileRoutinesTakeBackslashesAndLeaveReadOnlyFilesAlone)
{
    std::filesystem::create_directory(root_ + "/defs");
    const std::string windows = root_ + "\\defs\\form.def";
    std::ofstream(root_ + "/defs/form.def", std::ios::binary) << "body\n";

    int64_t size = -1;
    EXPECT_EQ(OSFileStat(windows.c_str(), &size), 1);
    EXPECT_EQ(size, 5);
    size_t length = 0;
    char* contents = OSGetFileContents(windows.c_str(), &length);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(std::string(contents, length), "body\n");
    std::free(contents);
    EXPECT_EQ(OSWriteFieldOffset(windows.c_str(), "CKSUM{1}"), 1);
    std::ifstream written(root_ + "/defs/form.def", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "body\nCKSUM{1}");
    // The root holds just the defs folder. A routine that took the backslashes literally would
    // have added a second entry here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1) << "no file named with a backslash";

    std::filesystem::permissions(root_ + "/defs/form.def", std::filesystem::perms(0444));
    EXPECT_EQ(OSWriteFieldOffset(windows.c_str(), "CKSUM{2}"), 0);
    // The last argument allows replacing an existing file, but not a read-only one.
    EXPECT_EQ(OSWriteBinaryFileContents(windows.c_str(), "x", 1, 1), 0);
    EXPECT_EQ(OSFileStat(windows.c_str(), &size), 1);
    // 5 bytes of "body\n" and 8 of "CKSUM{1}".
    EXPECT_EQ(size, 13) << "left as it was";
}

TEST_F(OSFilesTest, WriteBinaryFileContentsReplacesOnlyWhenAsked)
{
    std::string path = root_ + "\\kivsystem.css";
    // The zero byte in the middle shows that the count decides how much is written, not a
    // terminator.
    const char bytes[] = {'a', 0, 'b'};
    EXPECT_EQ(OSWriteBinaryFileContents(path.c_str(), bytes, 3, 0), 1);
    EXPECT_EQ(OSWriteBinaryFileContents(path.c_str(), "zz", 2, 0), 0) << "exists";
    int64_t size = 0;
    EXPECT_EQ(OSFileStat((root_ + "/kivsystem.css").c_str(), &size), 1);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(OSWriteBinaryFileContents(path.c_str(), "zz", 2, 1), 1);
    EXPECT_EQ(OSFileStat((root_ + "/kivsystem.css").c_str(), &size), 1);
    // The old 3 bytes are gone entirely; the new content does not just overwrite their start.
    EXPECT_EQ(size, 2);
    EXPECT_EQ(OSWriteBinaryFileContents((root_ + "/no/such/file").c_str(), "x", 1, 1), 0);
}

// The layer's own library, whose folder holds the project's libraries and the test module.
HINSTANCE__* LayerModule()
{
    HMODULE module = nullptr;
    // The second argument is an address inside the wanted library, not a name. The reference count
    // is left unchanged, so callers must not free the handle.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LoadLibraryA), &module);
    return module;
}

TEST(OSLocaleResources, FoundBesideTheModuleAndInItsLanguageFolder)
{
    CGNString path;
    // The Windows name is mapped to the platform's form, libWin32TestModule.so.
    HINSTANCE__* library = OSAttachLocaleResDLL(LayerModule(), "Win32TestModule.dll", path, 0);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(std::string(path).find("libWin32TestModule.so"), std::string::npos) << "the file found";
    OSDetachLocaleResDLL(library);
    EXPECT_EQ(OSAttachLocaleResDLL(LayerModule(), "VorlixNoSuchRes75.dll", path, 1031), nullptr);
    // Read after the failed search, so the copy below relies on that search leaving path as the
    // successful one set it.
    std::string found(path);

    CTempFolder temp("vorlix-help");
    std::string root = temp.Path().string();
    std::filesystem::create_directories(root + "/1031");
    std::ofstream(root + "/1031/vorlix.chm") << "help";
    // A module whose folder is the temporary one: a copy of the test module loaded from there.
    std::string copy = root + "/libHelpHost.so";
    std::filesystem::copy_file(found, copy);
    HINSTANCE__* host = LoadLibraryA(copy.c_str());
    ASSERT_NE(host, nullptr);
    // The module's own folder has no such file yet, so the one in the subfolder named after the
    // language number is found.
    EXPECT_EQ(OSSetUpHelpPath(host, "vorlix.chm", path, 1031), 1);
    EXPECT_EQ(std::string(path), root + "/1031/vorlix.chm");
    std::ofstream(root + "/vorlix.chm") << "default";
    EXPECT_EQ(OSSetUpHelpPath(host, "vorlix.chm", path, 1031), 1);
    EXPECT_EQ(std::string(path), root + "/vorlix.chm") << "the module's own folder first";
    EXPECT_EQ(OSSetUpHelpPath(host, "other.chm", path, 1031), 0);
    FreeLibrary(host);
}

}  // namespace osutil_test
