// Where the help file is: found beside the host for the user's language, and for clients of type 3
// copied into the temporary folder once per language, a failed copy tried again, and only the
// copy ever deleted.
#include "foundation/vorlixhelp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "foundation/vorlixglobals.h"
#include "platform/ncmn/lclocale.h"
#include "platform/win32/winsys.h"
#include "tests/support/helphost.h"
#include "tests/support/testnames.h"

namespace vorlixhelp_test {

// Checks which help file path is reported and when the file is copied to the temporary folder. The
// fixture keeps installed files in a host folder and points TMPDIR at a folder of its own, where
// copies then appear. Update sets the locale's language and calls the library, which changes the
// caller's language id when a copy succeeds. The client type has to be set to 3 first, or nothing
// is copied. Client type and copy path are global, so the fixture resets both after each test.
constexpr ULONG kEnglish = 0x0409;
constexpr ULONG kGerman = 0x0407;
constexpr ULONG kFrench = 0x040C;
constexpr ULONG kUserDefault = 0x0400;

// The temporary folder the library copies into, in place of the process's for the test's life.
class CTemporaryFolderSwitch
{
public:
    explicit CTemporaryFolderSwitch(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR")) {
            // The value is copied because the setenv below may invalidate the pointer that getenv
            // returned.
            m_old = old;
        }
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~CTemporaryFolderSwitch()
    {
        if (m_old) {
            setenv("TMPDIR", m_old->c_str(), 1);
        } else {
            // A variable that was not set before is removed again, which is not the same as
            // leaving it set but empty.
            unsetenv("TMPDIR");
        }
    }
    // A copy would restore the variable a second time, possibly after another switch had changed
    // it.
    CTemporaryFolderSwitch(const CTemporaryFolderSwitch&) = delete;
    CTemporaryFolderSwitch& operator=(const CTemporaryFolderSwitch&) = delete;

private:
    std::optional<std::string> m_old;
};

class VorlixHelpTest : public ::testing::Test
{
protected:
    VorlixHelpTest()
        : m_temp("vorlix-helpcopy")
        , m_switch(m_temp.Path().string())
    {
        // An empty path means that no copy has been made yet.
        g_strHelpCopyPath.Empty();
    }
    ~VorlixHelpTest() override
    {
        SetClientType(0);
        g_strHelpCopyPath.Empty();
    }

    // Updates for clients of type 3 with the global locale's language.
    void Update(ULONG& languageId, ULONG language)
    {
        // The language id is passed by reference and may change. The scoped settings replace the
        // global locale's only until this method returns.
        CLCRegionalSettings settings;
        settings.m_languageId = static_cast<uint16_t>(language);
        CLCScopedSettings scoped(settings);
        UpdateVorlixHelpLocation(languageId, 0);
    }
    std::string Copy() const { return m_temp.File("vorlix.chm"); }
    bool Copied() const { return std::filesystem::exists(Copy()); }

    CHelpHost m_host;
    CTempFolder m_temp;
    // Declared after m_temp, whose path it needs. Destruction runs the other way, so TMPDIR is
    // restored before the folder goes.
    CTemporaryFolderSwitch m_switch;
};

TEST_F(VorlixHelpTest, TheHelpFileIsFoundBesideTheHostForTheUsersLanguage)
{
    EXPECT_EQ(GetHelpFilePath(), nullptr);
    EXPECT_EQ(GetWhatsThisHelpPath(), nullptr);

    // The language folder is named by the language id in decimal, so 0x0407 becomes "1031".
    const std::string own = m_host.Put(std::to_string(GetUserDefaultLangID()) + "/vorlix.chm", "own");
    ASSERT_NE(GetHelpFilePath(), nullptr);
    EXPECT_EQ(std::string(GetHelpFilePath()), own);
    ASSERT_NE(GetWhatsThisHelpPath(), nullptr);
    EXPECT_EQ(std::string(GetWhatsThisHelpPath()), own + "::/whatsthis_vorlix.txt");

    // Both files exist now, so the result shows which place is searched first.
    const std::string beside = m_host.Put("vorlix.chm", "beside");
    EXPECT_EQ(std::string(GetHelpFilePath()), beside) << "the host's own folder comes first";
}

struct LocationCase
{
    const char* name;
    std::map<std::string, std::string> files;  // below the host's folder
    ULONG language;                            // of the global locale
    ULONG before;                              // the language id the host passes
    const char* copied;                        // the copy's content, null: no copy
    // In the table this differs from the id passed in only where a copy is made.
    ULONG after;
};

void PrintTo(const LocationCase& c, std::ostream* out)
{
    *out << c.name;
}

// The folder 1031 is German, 0x0407, and 1024 is the user default, 0x0400. A file in folder 1024
// is passed over, while one beside the host is found for that same language.
const LocationCase kLocations[] = {
    {"the file beside the host", {{"vorlix.chm", "en"}}, kEnglish, 0, "en", kEnglish},
    {"the language's own folder", {{"1031/vorlix.chm", "de"}}, kGerman, kEnglish, "de", kGerman},
    {"the user default searches no language folder", {{"1024/vorlix.chm", "x"}}, kUserDefault, 0, nullptr, 0},
    {"the user default finds the file beside the host", {{"vorlix.chm", "en"}}, kUserDefault, 0, "en", kUserDefault},
    {"no help file: nothing copied, the language not taken", {}, kGerman, kEnglish, nullptr, kEnglish},
    {"the language the host has already", {{"vorlix.chm", "en"}}, kEnglish, kEnglish, nullptr, kEnglish},
};

class LocationTest : public VorlixHelpTest, public ::testing::WithParamInterface<LocationCase>
{
};

TEST_P(LocationTest, CopiesTheHelpFileOfTheWantedLanguage)
{
    const LocationCase& c = GetParam();
    for (const auto& [path, content] : c.files) {
        m_host.Put(path, content);
    }
    SetClientType(3);
    ULONG languageId = c.before;
    Update(languageId, c.language);
    EXPECT_EQ(languageId, c.after);
    EXPECT_EQ(Copied(), c.copied != nullptr);
    if (c.copied != nullptr) {
        EXPECT_EQ(ReadWholeFile(Copy()), c.copied);
        EXPECT_EQ(std::string(GetHelpFilePath()), Copy());
    } else {
        EXPECT_STREQ(GetHelpFilePath(), "") << "no copy: the help copy's path is still empty";
    }
    EXPECT_EQ(GetWhatsThisHelpPath(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, LocationTest, ::testing::ValuesIn(kLocations), NameOfCase());

TEST_F(VorlixHelpTest, TheUsersLanguageWhenAsked)
{
    m_host.Put("vorlix.chm", "en");
    SetClientType(3);
    ULONG languageId = 0;
    // The argument 1 asks for the user's default language in place of the global locale's, which
    // Update selects with 0.
    UpdateVorlixHelpLocation(languageId, 1);
    EXPECT_EQ(languageId, static_cast<ULONG>(GetUserDefaultLangID()));
    EXPECT_TRUE(Copied());
}

TEST_F(VorlixHelpTest, AFailedCopyIsTriedAgainAndOnlyTheCopyIsDeleted)
{
    const std::string installed = m_host.Put("1031/vorlix.chm", "de");
    SetClientType(3);
    ULONG languageId = kEnglish;
    {
        // This folder is never created, so the copy has to fail. At the end of the scope TMPDIR
        // points to the fixture's folder again.
        CTemporaryFolderSwitch missing(m_temp.File("missing"));
        Update(languageId, kGerman);
    }
    EXPECT_EQ(languageId, kEnglish) << "the next call tries again";
    EXPECT_EQ(std::string(GetHelpFilePath()), installed) << "meanwhile the installed file is used";
    // The path in use is now the installed file's, and cleaning up must not delete that file.
    CleanUpVorlixHelpFile();
    EXPECT_TRUE(std::filesystem::exists(installed)) << "the installed help file is no copy";

    // The id is still English after the failure, so German counts as a change and the copy is made
    // this time.
    Update(languageId, kGerman);
    EXPECT_EQ(languageId, kGerman);
    EXPECT_EQ(ReadWholeFile(Copy()), "de");

    // A language without help keeps the copy of the last one.
    Update(languageId, kFrench);
    EXPECT_EQ(languageId, kGerman);
    EXPECT_EQ(std::string(GetHelpFilePath()), Copy());

    // The same language again: no new copy.
    std::filesystem::remove(Copy());
    // The id is already German. With the file removed by hand, a new copy would show up in the
    // folder.
    Update(languageId, kGerman);
    EXPECT_FALSE(Copied());

    // The copy is put back so that cleaning up has a file to delete.
    WriteWholeFile(Copy(), "de");
    CleanUpVorlixHelpFile();
    EXPECT_FALSE(Copied());
    EXPECT_TRUE(std::filesystem::exists(installed));
    EXPECT_EQ(std::string(GetHelpFilePath()), Copy()) << "the path stays";
}

TEST_F(VorlixHelpTest, OtherClientTypesNeitherCopyNorDelete)
{
    m_host.Put("vorlix.chm", "en");
    SetClientType(3);
    ULONG languageId = 0;
    // The copy is made as client type 3, so that the clean-up under type 0 has a file it could
    // delete.
    Update(languageId, kEnglish);
    ASSERT_TRUE(Copied());

    SetClientType(0);
    EXPECT_EQ(GetClientType(), 0);
    CleanUpVorlixHelpFile();
    EXPECT_TRUE(Copied());
    std::filesystem::remove(Copy());
    // With the id back at 0 German would be a change, so only the client type keeps the copy from
    // being made.
    languageId = 0;
    Update(languageId, kGerman);
    EXPECT_EQ(languageId, 0u);
    EXPECT_FALSE(Copied());
}

} // namespace vorlixhelp_test
