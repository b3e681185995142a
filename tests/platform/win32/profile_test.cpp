/*
 * Exercises the profile calls from both sides: a test writes raw text into an ini file and asks
 * for values through the calls, or writes through the calls and compares the resulting bytes. The
 * fixture keeps that file in a home folder beside the settings folder, so a test can tell a path
 * given in full from a bare name. The last tests add a second thread or process to check that a
 * rewrite replaces the file as a whole and that concurrent writes are not lost.
 */
#include "platform/win32/winprofile.h"

#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/threadedsuite.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace profile_test {

class ProfileTest : public SettingsTest {
protected:
    void SetUp() override
    {
        // The base step points the library at this test's settings folder, so it has to come
        // before any profile call.
        SettingsTest::SetUp();
        std::filesystem::create_directories(root_ / "home");
        ini_ = (root_ / "home" / "kiv.ini").string();
    }

    // Cuts the buffer at the returned length instead of at the first NUL, so lists of names with
    // NULs inside can be compared whole. The '#' filling makes a length that is too large show up
    // in the result.
    std::string Get(const char* section, const char* key, const char* fallback = "<none>", DWORD size = 256)
    {
        std::string buffer(size, '#');
        DWORD length = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, ini_.c_str());
        return buffer.substr(0, length);
    }

    std::string ini_;
};

VORLIX_THREADED_SUITE(ProfileTest);

TEST_F(ProfileTest, ValuesAreFoundWithoutRegardToCaseAndTrimmedOfBlanksAndQuotes)
{
    // The second [User] block repeats a key to show that the first one wins. Blanks inside the
    // quotes belong to the value, and only the first '=' splits a line, so Path keeps "a=b".
    WriteText(ini_, "; comment\r\n"
                    "[Desktop]\r\n"
                    "PromptForLogin = 1 \r\n"
                    "[User]\r\n"
                    "User=\"  alice  \"\r\n"
                    "Password='secret'\r\n"
                    "Path=/home/a=b\r\n"
                    "[User]\r\n"
                    "User=shadowed\r\n");
    EXPECT_EQ(Get("desktop", "PROMPTFORLOGIN"), "1");
    EXPECT_EQ(Get("USER", "user"), "  alice  ");
    EXPECT_EQ(Get("User", "Password"), "secret");
    EXPECT_EQ(Get("User", "Path"), "/home/a=b");
    EXPECT_EQ(Get("User", "Missing"), "<none>");
    // A null fallback reads as an empty string.
    EXPECT_EQ(Get("Missing", "User", nullptr), "");
    EXPECT_EQ(GetPrivateProfileIntA("Desktop", "PromptForLogin", 7, ini_.c_str()), 1u);
}

TEST_F(ProfileTest, NumbersReadTheirLeadingDigits)
{
    WriteText(ini_, "[Dock-Bar0]\nXPos=-12\nWidth=42px\nName=abc\nHuge=99999999999\n");
    // Digits are gathered modulo 2^32: 99999999999 - 23 * 4294967296 = 1215752191. Text without
    // leading digits gives 0, while the fallback 5 is used just for a missing key.
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"XPos", -12}, {"Width", 42}, {"Name", 0}, {"Huge", 1215752191}, {"Missing", 5}};
    // The call returns an unsigned number, so the cast is what turns 4294967284 back into -12.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("dock-bar0", c.key, 5, ini_.c_str())), c.expected) << c.key;
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFileAndItsLineEnds)
{
    WriteText(ini_, "; kept comment\r\n[Debug]\r\nActiveLinkFile=/tmp/al.log\r\n\r\n[User]\r\nUser=alice\r\n");
    // The key is matched without case and the line keeps the spelling already in the file.
    ASSERT_TRUE(WritePrivateProfileStringA("debug", "ACTIVELINKFILE", "/tmp/other.log", ini_.c_str()));
    // A new key goes after the last line of its section that is not blank, so the empty line
    // before [User] stays where it was.
    ASSERT_TRUE(WritePrivateProfileStringA("Debug", "Trace", "1", ini_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Accessibility", "AccessibleMode", "2", ini_.c_str()));
    EXPECT_EQ(ReadText(ini_), "; kept comment\r\n[Debug]\r\nActiveLinkFile=/tmp/other.log\r\nTrace=1\r\n\r\n"
                              "[User]\r\nUser=alice\r\n[Accessibility]\r\nAccessibleMode=2\r\n");
}

TEST_F(ProfileTest, WritesKeepEachUntouchedLineByteForByte)
{
    // Mixed line ends, lone carriage returns and a last line without a line end: a write
    // changes only the line it writes (and gives the last line an end before a new one).
    WriteText(ini_, "[A]\nx=1\r\r\ny=2\r\n; note\rz\n[B]\nlast=1");
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "3", ini_.c_str()));
    EXPECT_EQ(ReadText(ini_), "[A]\nx=1\r\r\ny=3\r\n; note\rz\n[B]\nlast=1");
    // "last=1" has no line end, so it gets "\r\n" first; without it the new key would be glued to
    // the value as "last=1new=4".
    ASSERT_TRUE(WritePrivateProfileStringA("B", "new", "4", ini_.c_str()));
    EXPECT_EQ(ReadText(ini_), "[A]\nx=1\r\r\ny=3\r\n; note\rz\n[B]\nlast=1\r\nnew=4\r\n");
}

TEST_F(ProfileTest, ANullValueDeletesTheKeyAndANullKeyTheSection)
{
    WriteText(ini_, "[Trace]\n1=first\n2=second\n[Other]\nx=1\n[trace]\n3=third\n");
    ASSERT_TRUE(WritePrivateProfileStringA("TRACE", "1", nullptr, ini_.c_str()));
    EXPECT_EQ(Get("Trace", "1"), "<none>");
    EXPECT_EQ(Get("Trace", "2"), "second");
    // With a null key both blocks go, [Trace] and [trace], since section names compare without
    // case.
    ASSERT_TRUE(WritePrivateProfileStringA("trace", nullptr, nullptr, ini_.c_str()));
    EXPECT_EQ(ReadText(ini_), "[Other]\nx=1\n");
    // Deleting from a section that does not exist succeeds and must not create the section.
    ASSERT_TRUE(WritePrivateProfileStringA("Absent", "key", nullptr, ini_.c_str()));
    EXPECT_EQ(ReadText(ini_), "[Other]\nx=1\n");
}

TEST_F(ProfileTest, TextThatWouldChangeTheFilesShapeIsRefused)
{
    // Each row would read back as something else: a line break starts a new line, "a=b" would
    // split into key "a", "]" would end the header early, and a key starting with "[" or ";" would
    // look like a header or a comment.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"User", "User", "alice\n[Debug]"}, {"User", "a=b", "x"},   {"User", "line\nbreak", "x"},
        {"Us]er", "User", "x"},             {"User", "[Debug", "x"}, {"User", ";comment", "x"},
    };
    for (const auto& c : cases) {
        // Clears the code left by the previous row, so each row has to set its own.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, ini_.c_str())) << c.key << c.value;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The refusals come before the file is touched, so it was not even created.
    EXPECT_FALSE(std::filesystem::exists(ini_));
}

TEST_F(ProfileTest, ASmallBufferCutsTheValueOnACharacterBoundary)
{
    // Three characters of two bytes each. Size 4 leaves 3 bytes beside the NUL, which holds one
    // whole character (2 bytes); size 6 leaves 5 and holds two (4 bytes); size 7 fits all 6.
    ASSERT_TRUE(WritePrivateProfileStringA("User", "Name", "\xC3\xA4\xC3\xB6\xC3\xBC", ini_.c_str()));
    EXPECT_EQ(Get("User", "Name", "", 4), "\xC3\xA4");
    EXPECT_EQ(Get("User", "Name", "", 6), "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(Get("User", "Name", "", 7), "\xC3\xA4\xC3\xB6\xC3\xBC");
}

TEST_F(ProfileTest, ANullSectionOrKeyListsTheNames)
{
    WriteText(ini_, "[A]\nx=1\ny=2\nX=3\n[B]\n[a]\nz=4\n");
    // Each name ends with its own NUL and the returned length counts them, hence 4. The repeated
    // section [a] and the repeated key X are left out, and the keys come from the first block, so
    // z is missing.
    EXPECT_EQ(Get(nullptr, nullptr), std::string("A\0B\0", 4));
    EXPECT_EQ(Get("a", nullptr), std::string("x\0y\0", 4));
}

TEST_F(ProfileTest, AFileNameWithoutAFolderAndTheWindowsProfileLiveInTheSettingsFolder)
{
    ASSERT_TRUE(WritePrivateProfileStringA("App", "Key", "v", "app.ini"));
    EXPECT_EQ(ReadText(settings_ / "app.ini"), "[App]\r\nKey=v\r\n");

    // With the folder gone, the next write has to create it again before it can write win.ini.
    std::filesystem::remove_all(settings_);
    ASSERT_TRUE(WriteProfileStringA("KivUser", "USER1", "alice"));
    char buffer[16];
    EXPECT_EQ(GetProfileStringA("KIVUSER", "user1", "", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "alice");
    EXPECT_EQ(ReadText(settings_ / "win.ini"), "[KivUser]\r\nUSER1=alice\r\n");
}

TEST_F(ProfileTest, PathsMayUseBackslashes)
{
    // On a POSIX system a backslash is an ordinary file name character. Reading back through the
    // path with slashes proves that both spellings reach the same file.
    std::string windowsStyle = (root_ / "home").string() + "\\kiv.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("Accessibility", "AccessibleMode", "2", windowsStyle.c_str()));
    EXPECT_EQ(Get("Accessibility", "AccessibleMode"), "2");
}

TEST_F(ProfileTest, ReadersNeverSeeAHalfWrittenFile)
{
    // Values of one fixed length and one-digit key numbers keep the file size constant over all
    // rewrites, so a partial file shows by its size alone.
    std::string filler(4000, 'x');
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(WritePrivateProfileStringA("Data", ("Key" + std::to_string(i)).c_str(), filler.c_str(), ini_.c_str()));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < 100; ++round)
            WritePrivateProfileStringA("Data", ("Key" + std::to_string(round % 10)).c_str(),
                                       std::string(4000, static_cast<char>('a' + round % 26)).c_str(), ini_.c_str());
        done = true;
    });
    int reads = 0, complete = 0;
    // The second condition forces at least one read even when the writer finishes first.
    while (!done || reads == 0) {
        std::string text = ReadText(ini_);
        ++reads;
        // A whole file has 8 + 10 * 7 + 10 * 4000 = 40078 bytes; the comparison adds 1 for a
        // match.
        complete += text.size() == std::string("[Data]\r\n").size() + 10 * std::string("KeyN=\r\n").size() + 10 * 4000;
    }
    writer.join();
    EXPECT_EQ(complete, reads);
    EXPECT_EQ(LeftoverFiles(root_ / "home"), 0);
}

// Each write reads the file under its lock file: two processes writing one profile at once lose
// none of each other's keys.
TEST_F(ProfileTest, TwoProcessesWritingOneFileLoseNoUpdate)
{
    constexpr int kWrites = 40;
    // The writer's name prefixes its keys, so the two processes never write the same key and a
    // missing one means a lost update.
    ASSERT_TRUE(InTwoProcesses([this](const std::string& writer) {
        bool ok = true;
        for (int i = 0; ok && i < kWrites; ++i)
            ok = WritePrivateProfileStringA("Shared", (writer + std::to_string(i)).c_str(), "x", ini_.c_str());
        return ok;
    }));
    // The 80 names with their NULs take 660 bytes, more than the default buffer of Get holds.
    std::string keys = Get("Shared", nullptr, "", 4096);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '\0'), 2 * kWrites);
}

}  // namespace profile_test
