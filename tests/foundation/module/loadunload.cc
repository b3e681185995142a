// Loads and unloads the library in a process that does not link it (a program of its own): the
// entry routine runs after the global objects are built and before they are destroyed, in their
// order, and everything the library put into the class library goes with it.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxstring.h"
#include "platform/win32/winmodule.h"
#include "resources/resource.h"

namespace loadunload_test {

std::vector<std::string>& Steps()
{
    static std::vector<std::string> steps;
    return steps;
}

}  // namespace loadunload_test

// The library reports its start-up and shut-down to this function of the program.
extern "C" __attribute__((visibility("default"))) void NModuleLifecycleHook(const char* step)
{
    loadunload_test::Steps().push_back(step);
}

namespace loadunload_test {

const std::vector<std::string> kLoad = {
    "built folder picker file name", "built help copy path", "built message-pump station",
    "built What's-This help path",   "built help file path", "built trace", "built message catalogue", "attach",
};
const std::vector<std::string> kUnload = {
    "detach",
    "destroying message catalogue",
    "destroying trace",
    "destroying help file path",
    "destroying What's-This help path",
    "destroying message-pump station",
    "destroying help copy path",
    "destroying folder picker file name",
};

std::string Beside(const char* file, const char* name)
{
    std::string path(file);
    return path.substr(0, path.find_last_of('/') + 1) + name;
}

bool IsLoaded(const std::string& file)
{
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

// A string that only the localized resource library holds, found through the class library's
// chain of extension modules.
bool LocalizedStringFound()
{
    CString text;
    return text.LoadString(IDS_LOAD_DIST_POOLS_ERROR) && !text.IsEmpty();
}

bool LibraryStringFound()
{
    CString text;
    return text.LoadString(IDS_DEFAULT_USER) && text == "Default User";
}

class LoadUnloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(IsLoaded(VORLIX_LIBRARY));
        Steps().clear();
    }

    void ExpectUnloaded()
    {
        EXPECT_FALSE(IsLoaded(VORLIX_LIBRARY));
        EXPECT_FALSE(IsLoaded(Beside(VORLIX_LIBRARY, "libvorlixRes75.so"))) << "the localized resource library is freed";
        EXPECT_FALSE(LibraryStringFound()) << "no chain entry is left";
        EXPECT_FALSE(LocalizedStringFound());
    }
};

TEST_F(LoadUnloadTest, DlopenAttachesAfterTheGlobalsAndDlcloseDetachesBeforeThem)
{
    void* library = dlopen(VORLIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(Steps(), kLoad);
    EXPECT_TRUE(IsLoaded(Beside(VORLIX_LIBRARY, "libvorlixRes75.so")));
    EXPECT_TRUE(LibraryStringFound());
    EXPECT_TRUE(LocalizedStringFound());

    Steps().clear();
    EXPECT_EQ(dlclose(library), 0);
    EXPECT_EQ(Steps(), kUnload);
    ExpectUnloaded();
}

TEST_F(LoadUnloadTest, LoadLibraryOnlyCountsWhatTheLoaderAlreadyAttached)
{
    void* library = dlopen(VORLIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    HMODULE module = LoadLibraryA("vorlix75.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(Steps(), kLoad) << "one attach";

    Steps().clear();
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(Steps().empty());
    EXPECT_TRUE(LocalizedStringFound());
    EXPECT_EQ(dlclose(library), 0);
    EXPECT_EQ(Steps(), kUnload);
    ExpectUnloaded();
}

TEST_F(LoadUnloadTest, LoadLibraryAndFreeLibraryAloneAttachAndDetach)
{
    HMODULE module = LoadLibraryA("vorlix75.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(Steps(), kLoad);
    char path[512] = "";
    EXPECT_GT(GetModuleFileNameA(module, path, sizeof path), 0u) << "the module's record is the library's";

    Steps().clear();
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(Steps(), kUnload);
    ExpectUnloaded();
    EXPECT_EQ(GetModuleHandleA("vorlix75.dll"), nullptr) << "no module of that name is left";
}

}  // namespace loadunload_test
