// The library as a module: the name rule of its localized resource library, the library found
// beside it at start-up, a localized library replaced at run time, resources found first in the
// localized library and then in the library's own, and the locale switch of the entry routine.
#include "foundation/vorlixmodule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "foundation/nresource.h"
#include "foundation/vorlixglobals.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"
#include "platform/win32/winuser.h"
#include "resources/resource.h"
#include "tests/support/testnames.h"

namespace vorlixmodule_test {

struct NameCase
{
    const char* title;
    const char* name;
};

class LocalizedNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(LocalizedNameTest, TheFirstDigitSplitsTheTitle)
{
    EXPECT_EQ(GetLocalizedResourceDllName(GetParam().title), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Titles, LocalizedNameTest,
                         ::testing::Values(NameCase{"Vorlix75.dll", "VorlixRes75.dll"},
                                           NameCase{"a1b2.dll", "aRes1b2.dll"},
                                           NameCase{"name.dll", "name.dllRes"},
                                           NameCase{"libvorlix75.so", "libvorlixRes75.so"},
                                           NameCase{"libvorlix75.so.7", "libvorlixRes75.so.7"},
                                           NameCase{"libvorlix75.so.7.5.0", "libvorlixRes75.so.7.5.0"},
                                           NameCase{"75.dll", "Res75.dll"},
                                           NameCase{"caf\xC3\xA9" "9.dll", "caf\xC3\xA9" "Res9.dll"},
                                           NameCase{"", "Res"}),
                         [](const auto& info) { return TestNameOf(info.param.title); });

// The file name of the module that a handle stands for.
std::string FileOf(HINSTANCE module)
{
    return GetModuleFilePath(module).str();
}

bool IsLoaded(const std::string& file)
{
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

// Makes a handle the class library's current resource handle for a scope.
class CurrentResourceHandle
{
public:
    explicit CurrentResourceHandle(HINSTANCE handle)
        : saved_(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(handle);
    }
    ~CurrentResourceHandle() { AfxSetResourceHandle(saved_); }

private:
    HINSTANCE saved_;
};

// Puts the library's own localized resource library back after a test that replaced it.
class LocalizedModuleTest : public ::testing::Test
{
protected:
    void TearDown() override { NLoadLocalizedResourceDll(nullptr, 0); }

    // Makes the test fixture (VorlixFixtureRes75, found from its carrier VorlixFixture75) the
    // localized resource library.
    HINSTANCE UseFixture()
    {
        carrier_ = LoadLibraryA("VorlixFixture75.dll");
        EXPECT_NE(carrier_, nullptr);
        HINSTANCE fixture = NLoadLocalizedResourceDll(carrier_, 0);
        EXPECT_NE(fixture, nullptr);
        return fixture;
    }

    ~LocalizedModuleTest() override
    {
        if (carrier_ != nullptr) {
            FreeLibrary(carrier_);
        }
    }

    HMODULE carrier_ = nullptr;
};

TEST(VorlixModule, TheLibraryIsAttachedWithItsLocalizedResourceLibrary)
{
    HINSTANCE own = GetLibraryModuleHandle();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(GetModuleFileTitle(own), "libvorlix75.so." VORLIX_LIBRARY_VERSION) << "the file, not a link to it";
    EXPECT_EQ(FileOf(own).find('/'), 0u) << "a full path";
    HINSTANCE localized = GetLocalizedResourceHandle();
    ASSERT_NE(localized, own);
    EXPECT_EQ(GetModuleFileTitle(localized), "libvorlixRes75.so." VORLIX_LIBRARY_VERSION);
    EXPECT_EQ(FileOf(localized).substr(0, FileOf(localized).rfind('/')), FileOf(own).substr(0, FileOf(own).rfind('/')));
    EXPECT_EQ(g_strFolderPickerFileName, "dwr");
}

TEST(VorlixModule, AModuleTitleIsWhatFollowsTheLastSeparator)
{
    const std::string program = FileOf(nullptr);
    EXPECT_EQ(GetModuleFileTitle(nullptr), program.substr(program.rfind('/') + 1));
    EXPECT_EQ(GetModuleFilePath(reinterpret_cast<HINSTANCE>(0x1234)), "") << "no such module";
}

TEST_F(LocalizedModuleTest, ANullModuleStandsForTheLibrary)
{
    HINSTANCE localized = NLoadLocalizedResourceDll(nullptr, 0);
    ASSERT_NE(localized, nullptr);
    EXPECT_EQ(GetLocalizedResourceHandle(), localized);
    EXPECT_EQ(GetModuleFileTitle(localized), "libvorlixRes75.so." VORLIX_LIBRARY_VERSION);
}

TEST_F(LocalizedModuleTest, WithoutALocalizedLibraryEverythingComesFromTheLibrary)
{
    // The test program's title has no digit: its library would be "tests_foundationRes".
    EXPECT_EQ(NLoadLocalizedResourceDll(GetModuleHandleA(nullptr), 0), nullptr);
    EXPECT_EQ(GetLocalizedResourceHandle(), GetLibraryModuleHandle());
    NResource resource(AfxGetResourceHandle(), 0);
    EXPECT_EQ(resource.LoadStringA(IDS_DEFAULT_USER), "Default User");
    EXPECT_EQ(resource.LoadStringA(IDS_LOAD_DIST_POOLS_ERROR), "") << "only the localized library holds it";
    HINSTANCE holder = nullptr;
    ASSERT_NE(afx::FindDialogTemplate(MAKEINTRESOURCEA(IDD_LOGIN), &holder), nullptr);
    EXPECT_EQ(holder, GetLibraryModuleHandle());
}

TEST_F(LocalizedModuleTest, ALaterLoadLeavesNoChainEntryAtTheFreedLibrary)
{
    const std::string firstFile = FileOf(GetLocalizedResourceHandle());
    ASSERT_TRUE(IsLoaded(firstFile));
    HINSTANCE fixture = UseFixture();
    ASSERT_NE(fixture, nullptr);
    EXPECT_FALSE(IsLoaded(firstFile)) << "the first library was freed";
    const std::string fixtureFile = FileOf(fixture);
    EXPECT_EQ(GetModuleFileTitle(fixture), "libVorlixFixtureRes75.so");
    // The class library's search visits the fixture and the library itself, nothing freed.
    CurrentResourceHandle current(GetModuleHandleA(nullptr));
    CString text;
    EXPECT_TRUE(text.LoadString(IDS_NONE));
    EXPECT_EQ(text, "(keiner)");
    EXPECT_TRUE(text.LoadString(IDS_SERVER_SELECTED));
    EXPECT_EQ(text, "Server selected") << "the library's own entry stays as the fall-back";
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDS_NONE), RT_STRING), fixture);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDS_SERVER_SELECTED), RT_STRING), GetLibraryModuleHandle());

    // Back to the library's own localized library: the fixture leaves the chain before it goes.
    HINSTANCE again = NLoadLocalizedResourceDll(nullptr, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FileOf(again), firstFile);
    EXPECT_FALSE(IsLoaded(fixtureFile));
    EXPECT_TRUE(text.LoadString(IDS_NONE));
    EXPECT_EQ(text, "(none)");
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDS_NONE), RT_STRING), again);
}

TEST_F(LocalizedModuleTest, ResourcesComeFirstFromTheLocalizedLibraryThenFromTheLibrary)
{
    HINSTANCE fixture = UseFixture();
    ASSERT_NE(fixture, nullptr);
    HINSTANCE own = GetLibraryModuleHandle();
    NResource resource(AfxGetResourceHandle(), 0);

    // Strings.
    EXPECT_EQ(resource.LoadStringA(IDS_DEFAULT_USER), "Standardbenutzer");
    EXPECT_EQ(resource.Format(IDS_ACCOUNT_CAPTION, "alice"), "Konto - alice");
    EXPECT_EQ(resource.LoadStringA(IDS_SERVER_NOT_SELECTED), "Server not selected");
    EXPECT_EQ(resource.LoadStringA(IDS_LOAD_FILTER_GUIDES_ERROR), "") << "neither the fixture nor the library";

    // Icons: the fixture's is 48 pixels wide, the library's 32.
    HICON account = resource.LoadIconA(IDI_ACCOUNT);
    EXPECT_EQ(account, LoadIconA(fixture, MAKEINTRESOURCEA(IDI_ACCOUNT)));
    HICON active = resource.LoadIconA(IDI_PREF_SERVER_ACTIVE);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active, LoadIconA(own, MAKEINTRESOURCEA(IDI_PREF_SERVER_ACTIVE)));
    EXPECT_EQ(resource.LoadIconA(9999), nullptr);

    // Image lists: the fixture's state bitmap has three images, the library's type bitmap fourteen.
    CImageList states;
    ASSERT_TRUE(resource.CreateImageList(&states, IDB_SERVER_STATES, 16, 1, CLR_NONE));
    EXPECT_EQ(states.GetImageCount(), 3);
    CImageList types;
    ASSERT_TRUE(resource.CreateImageList(&types, IDB_OBJECT_TYPES, 16, 1, RGB(255, 0, 255)));
    EXPECT_EQ(types.GetImageCount(), 14);

    // Dialog templates.
    HINSTANCE holder = nullptr;
    const DLGRESOURCE* entry = afx::FindDialogTemplate(MAKEINTRESOURCEA(IDD_LOGIN_USER_ENTRY), &holder);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(holder, fixture);
    EXPECT_STREQ(entry->caption, "Benutzer");
    const DLGRESOURCE* users = afx::FindDialogTemplate(MAKEINTRESOURCEA(IDD_LOGIN_USERS), &holder);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(holder, own);
    EXPECT_STREQ(users->caption, "Users");
}

TEST(VorlixModule, AThreadAttachSwitchesTheCLocaleToTheUsersDefault)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* saved = std::getenv("LC_ALL");
    const std::string savedValue = saved != nullptr ? saved : "";

    // The user's default is C.UTF-8: "C" is switched to it.
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(DllMain(GetLibraryModuleHandle(), DLL_THREAD_ATTACH, nullptr));
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C.UTF-8");

    // The user's default is "C": a locale that is not "C" is left alone.
    setenv("LC_ALL", "C", 1);
    EXPECT_TRUE(DllMain(GetLibraryModuleHandle(), DLL_THREAD_DETACH, nullptr));
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C.UTF-8");

    if (saved != nullptr) {
        setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace vorlixmodule_test
