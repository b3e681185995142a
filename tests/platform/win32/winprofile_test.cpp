// Profiles behave as Windows' do where a host can tell: line ends, the lines a write adds, numbers,
// defaults, numbers read with a null section or key, the Windows profile as the file of a null
// name, the write's failures and the cut lists.
#include "platform/win32/winprofile.h"

#include "tests/platform/win32/settings_test_support.h"

#include <sys/stat.h>

namespace winprofile_test {

class ProfileConformance : public SettingsTest {
protected:
    void SetUp() override
    {
        // The profile path is built from the inherited root_, so the base set-up runs first. Just
        // the directory is created here: tests may start with no file at ini_.
        SettingsTest::SetUp();
        std::filesystem::create_directories(root_ / "home");
        ini_ = (root_ / "home" / "kiv.ini").string();
    }

    std::string Get(const char* section, const char* key, const char* fallback = "<none>", DWORD size = 256)
    {
        std::string buffer(size, '#');
        DWORD length = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, ini_.c_str());
        return buffer.substr(0, length);
    }

    std::string ini_;
};

TEST_F(ProfileConformance, ALoneCarriageReturnEndsALine)
{
    // CR, LF and CR LF may be mixed within one file. In the last case LF ends the header, the CR
    // after it ends an empty line, and x=3 is still found in section A.
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"[A]\rx=1\ry=2\r", "A", "y", "2"},
        {"[A]\rx=1\r[B]\ry=2", "B", "y", "2"},
        {"[A]\r\nx=1\r[B]\ny=2\r\n", "A", "x", "1"},
        {"[A]\n\rx=3\r\r", "A", "x", "3"},
    };
    for (const auto& c : cases) {
        WriteText(ini_, c.file);
        EXPECT_EQ(Get(c.section, c.key), c.value) << c.file;
    }
    WriteText(ini_, "[A]\rx=1\r[B]\ry=2");
    // Each name is followed by a NUL that counts towards the length, so A and B give 4. The
    // expected string needs its explicit length, or it would stop at the first NUL.
    EXPECT_EQ(Get(nullptr, nullptr), std::string("A\0B\0", 4));
    EXPECT_EQ(Get("A", nullptr), std::string("x\0", 2));
}

// The lines a write adds end in CR LF, and so does a last line that had no line end; every line
// the write does not touch keeps its bytes, its line end included.
TEST_F(ProfileConformance, WrittenLinesEndInCarriageReturnLineFeed)
{
    // A replaced value keeps the ending of its line: y=2 with a lone CR becomes y=9 with a lone
    // CR. A lone CR also counts as a line end, so a section added after it gets no extra CR LF in
    // front. A new key goes before the blank line that closes its section, not after it. A null
    // value removes the whole line with its ending.
    struct Case {
        const char* before;  // null: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n[B]\r\nk=v\r\n"},
        {"[A]\nx=1", "B", "k", "v", "[A]\nx=1\r\n[B]\r\nk=v\r\n"},
        {"[A]\nx=1", "A", "k", "v", "[A]\nx=1\r\nk=v\r\n"},
        {"[A]\nx=1\r", "B", "k", "v", "[A]\nx=1\r[B]\r\nk=v\r\n"},
        {"[A]\r\nx=1\r\ny=2\r", "A", "x", "9", "[A]\r\nx=9\r\ny=2\r"},
        {"[A]\r\nx=1\r\ny=2\r", "A", "y", "9", "[A]\r\nx=1\r\ny=9\r"},
        {"[A]\rx=1\ry=2\r", "A", "z", "3", "[A]\rx=1\ry=2\rz=3\r\n"},
        {"; c\r[A]\r\n\r\n[B]\nb=1", "A", "k", "v", "; c\r[A]\r\nk=v\r\n\r\n[B]\nb=1"},
        {"[A]\nx=1\r\n", "A", "x", nullptr, "[A]\n"},
    };
    for (const auto& c : cases) {
        // Every case starts without a file, so a null before really tests creation and no text
        // carries over from the previous case.
        std::filesystem::remove(ini_);
        if (c.before)
            WriteText(ini_, c.before);
        ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, ini_.c_str())) << c.before;
        EXPECT_EQ(ReadText(ini_), c.after) << (c.before ? c.before : "(no file)");
    }
}

// Values are taken modulo 2^32: 99999999999 - 23 * 4294967296 = 1215752191, and -4294967295 wraps
// to 1. Reading stops at the first character that is not a digit, so "+12abc" gives 12. An empty
// value gives 0, not the default 7, because the key exists.
TEST_F(ProfileConformance, NumbersWrapBeyondThirtyTwoBits)
{
    struct Case {
        const char* text;
        UINT expected;
    } cases[] = {
        {"4294967297", 1u},          {"4294967296", 0u},          {"2147483648", 2147483648u},
        {"99999999999", 1215752191u}, {"-1", 0xFFFFFFFFu},         {"-4294967295", 1u},
        {"+12abc", 12u},              {"", 0u},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WritePrivateProfileStringA("N", "v", c.text, ini_.c_str()));
        EXPECT_EQ(GetPrivateProfileIntA("N", "v", 7, ini_.c_str()), c.expected) << c.text;
    }
}

// A null section or key reads the list of names as the text of the number, as Windows does.
TEST_F(ProfileConformance, ANumberWithANullSectionOrKeyIsReadFromTheListOfNames)
{
    // The first name decides: "42" gives 42, while "Sect1" has no leading digit and gives 0. The
    // default 7 comes back just when the list is empty, as with an empty file, a section without
    // keys or a missing section. With a null section the key is ignored, so "key" changes nothing
    // in the second case.
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        UINT expected;
    } cases[] = {
        {"[Sect1]\r\nkey=val\r\n", nullptr, nullptr, 0},
        {"[Sect1]\r\nkey=val\r\n", nullptr, "key", 0},
        {"[Sect1]\r\nkey=val\r\n", "Sect1", nullptr, 0},
        {"[42]\r\n[Other]\r\n", nullptr, nullptr, 42},
        {"[S]\r\n12=x\r\nk=y\r\n", "s", nullptr, 12},
        {"", nullptr, nullptr, 7},
        {"[Empty]\r\n", "Empty", nullptr, 7},
        {"[Sect1]\r\nkey=val\r\n", "Missing", nullptr, 7},
    };
    for (const auto& c : cases) {
        WriteText(ini_, c.file);
        EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, 7, ini_.c_str()), c.expected)
            << c.file << (c.section ? c.section : "(null)") << "/" << (c.key ? c.key : "(null)");
    }
    // The Windows profile, a null file name, holds a section.
    ASSERT_TRUE(WriteProfileStringA("KivUser", "USER1", "alice"));
    // The list starts with "KivUser", which reads as 0; the default 70 would mean that the list
    // was empty.
    EXPECT_EQ(GetPrivateProfileIntA(nullptr, nullptr, 70, nullptr), 0u);
}

TEST_F(ProfileConformance, ADefaultLosesItsTrailingBlanks)
{
    // Only spaces at the end are cut. Leading spaces, inner spaces and a trailing tab stay, and a
    // default of nothing but spaces becomes empty.
    struct Case {
        const char* fallback;
        const char* expected;
    } cases[] = {{"abc  ", "abc"}, {"  a b ", "  a b"}, {"   ", ""}, {"tab\t", "tab\t"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Get("Missing", "key", c.fallback), c.expected) << '"' << c.fallback << '"';
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "kept  ", ini_.c_str()));
    EXPECT_EQ(Get("S", "k", "x  "), "kept") << "a stored value is trimmed as before";
}

TEST_F(ProfileConformance, ANullFileNameIsTheWindowsProfile)
{
    ASSERT_TRUE(WritePrivateProfileStringA("KivUser", "USER1", "alice", nullptr));
    EXPECT_EQ(ReadText(settings_ / "win.ini"), "[KivUser]\r\nUSER1=alice\r\n");
    // This call takes no file name, yet the reads below find its value through a null name, so
    // both routes must reach the same file.
    ASSERT_TRUE(WriteProfileStringA("KivUser", "KIVPATH0", "42"));
    char buffer[32];
    // Section and key match without regard to case; the 5 leaves out the final NUL.
    EXPECT_EQ(GetPrivateProfileStringA("kivuser", "user1", "", buffer, sizeof buffer, nullptr), 5u);
    EXPECT_STREQ(buffer, "alice");
    EXPECT_EQ(GetPrivateProfileIntA("KivUser", "KIVPATH0", 0, nullptr), 42u);
    // Both writes went into one section, so the list holds a single name: 7 letters and its NUL
    // make 8.
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer, sizeof buffer, nullptr), 8u);
    EXPECT_STREQ(buffer, "KivUser");
}

TEST_F(ProfileConformance, WritesWithoutASectionFailAndDeletionsLeaveAFile)
{
    // A null section fails before a file is created, whatever the key and value are. Deleting from
    // a profile that does not exist succeeds and leaves an empty file behind.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        BOOL result;
        DWORD error;
        bool fileAfter;
    } cases[] = {
        {nullptr, "key", "value", FALSE, ERROR_FILE_NOT_FOUND, false},
        {nullptr, nullptr, "value", FALSE, ERROR_FILE_NOT_FOUND, false},
        {nullptr, "key", nullptr, FALSE, ERROR_FILE_NOT_FOUND, false},
        {"App", nullptr, "value", TRUE, 0xDEAD, true},
        {"App", "key", nullptr, TRUE, 0xDEAD, true},
        {"App", nullptr, nullptr, TRUE, 0xDEAD, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(ini_);
        // The marker 0xDEAD must survive a successful call, which shows that success leaves the
        // last error alone.
        SetLastError(0xDEAD);
        EXPECT_EQ(WritePrivateProfileStringA(c.section, c.key, c.value, ini_.c_str()), c.result) << c.section << c.key;
        EXPECT_EQ(GetLastError(), c.error) << c.section << c.key;
        EXPECT_EQ(std::filesystem::exists(ini_), c.fileAfter) << c.section << c.key;
        if (c.fileAfter) {
            EXPECT_EQ(ReadText(ini_), "");
        }
    }
    // The same refusal with an existing profile must leave its text as it was.
    WriteText(ini_, "[App]\nkey=1\n");
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "key", "2", ini_.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadText(ini_), "[App]\nkey=1\n");
}

// A list is complete only when it fits with a byte to spare: filling the buffer exactly counts as
// cut (size - 2), as Windows counts it.
TEST_F(ProfileConformance, AListThatExactlyFillsTheBufferCountsAsCut)
{
    WriteText(ini_, "[A]\nx=1\ny=2\n[B]\n");
    enum class List { Sections, Keys, SectionNames, Section };
    // Worked for the sections: "A", NUL, "B", NUL is 4 characters, and the closing NUL makes 5
    // bytes. Size 6 leaves one spare and returns 4. Size 5 holds the same bytes but returns 5 - 2
    // = 3. Size 4 returns 2, and B gives way to the two closing NULs. The entries of section A
    // take 8 characters and a NUL, so there the limit lies between sizes 10 and 9.
    struct Case {
        List list;
        DWORD size;
        DWORD expected;
        std::string contents;
    } cases[] = {
        {List::Sections, 6, 4, std::string("A\0B\0\0", 5)},
        {List::Sections, 5, 3, std::string("A\0B\0\0", 5)},
        {List::Sections, 4, 2, std::string("A\0\0\0", 4)},
        {List::Sections, 2, 0, std::string("\0\0", 2)},
        {List::Keys, 6, 4, std::string("x\0y\0\0", 5)},
        {List::Keys, 5, 3, std::string("x\0y\0\0", 5)},
        {List::SectionNames, 6, 4, std::string("A\0B\0\0", 5)},
        {List::SectionNames, 5, 3, std::string("A\0B\0\0", 5)},
        {List::Section, 10, 8, std::string("x=1\0y=2\0\0", 9)},
        {List::Section, 9, 7, std::string("x=1\0y=2\0\0", 9)},
        {List::Section, 6, 4, std::string("x=1\0\0\0", 6)},
    };
    for (const auto& c : cases) {
        // The filling is not NUL, so the closing NULs compared below must have been written by the
        // call.
        std::string buffer(c.size, '#');
        DWORD length = 0;
        switch (c.list) {
        case List::Sections:
            length = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), c.size, ini_.c_str());
            break;
        case List::Keys:
            length = GetPrivateProfileStringA("a", nullptr, "", buffer.data(), c.size, ini_.c_str());
            break;
        case List::SectionNames:
            length = GetPrivateProfileSectionNamesA(buffer.data(), c.size, ini_.c_str());
            break;
        case List::Section:
            length = GetPrivateProfileSectionA("A", buffer.data(), c.size, ini_.c_str());
            break;
        }
        EXPECT_EQ(length, c.expected) << static_cast<int>(c.list) << " in " << c.size;
        // The contents reach past the returned length on purpose: the closing NULs are not counted
        // but must be there.
        EXPECT_EQ(buffer.substr(0, c.contents.size()), c.contents) << static_cast<int>(c.list) << " in " << c.size;
    }
}

TEST_F(ProfileConformance, ASectionListsItsEntriesAsKeyEqualsValue)
{
    // Comments and lines without an equals sign are left out, blanks around the key and value go,
    // and so do the quotes. A key with an empty value stays as "Empty=". The three entries take 10
    // + 15 + 7 = 32 characters with their NULs.
    WriteText(ini_, "[Dock-Bar0]\n; comment\nBarID = 101 \nTitle=\"Main bar\"\nno equals\nEmpty=\n[Other]\nz=1\n");
    char buffer[128];
    DWORD length = GetPrivateProfileSectionA("dock-bar0", buffer, sizeof buffer, ini_.c_str());
    EXPECT_EQ(std::string(buffer, length), std::string("BarID=101\0Title=Main bar\0Empty=\0", 32));
    EXPECT_EQ(buffer[length], '\0');
    // A missing section must also clear the buffer, which still holds the previous list at this
    // point.
    EXPECT_EQ(GetPrivateProfileSectionA("Missing", buffer, sizeof buffer, ini_.c_str()), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GetPrivateProfileSectionA("Other", buffer, sizeof buffer, (root_ / "none.ini").c_str()), 0u);
}

TEST_F(ProfileConformance, AReadOnlyProfileIsNotWritten)
{
    WriteText(ini_, "[A]\nx=1\n");
    chmod(ini_.c_str(), 0444);
    // The cases replace a value, add a key, delete a key and delete a section; each kind of change
    // must be refused.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {{"A", "x", "2"}, {"A", "y", "3"}, {"A", "x", nullptr}, {"A", nullptr, nullptr}};
    for (const auto& c : cases) {
        // Clearing the error first ties the code checked below to this call and not to the case
        // before it.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, ini_.c_str())) << c.key;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.key;
    }
    EXPECT_EQ(ReadText(ini_), "[A]\nx=1\n");
    // A refused write must leave nothing extra beside the profile, as well as leaving its text
    // unchanged.
    EXPECT_EQ(LeftoverFiles(root_ / "home"), 0);
}

}  // namespace winprofile_test
