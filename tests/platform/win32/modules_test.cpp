/*
 * Loads the small test module through the Win32 module calls and checks the handles, file names,
 * exports and error codes that come back. The tests find the module's folder from the address of
 * one of the layer's own functions, since the libraries are built side by side. The module's entry
 * routine reports to the tests through environment variables, which outlive a load. Module
 * references belong to the whole process, so the tests free what they load: a leftover one would
 * upset later checks of counts and unloading.
 */
#include "platform/win32/winmodule.h"
#include "platform/win32/winsys.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace modules_test {

// The folder of the layer's library, where the project's libraries and the test module are built.
std::string LibraryFolder()
{
    Dl_info info{};
    // Any function inside the layer's library would do here, because dladdr reports the shared
    // object that contains the address.
    dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info);
    char resolved[PATH_MAX];
    std::string path = realpath(info.dli_fname, resolved);
    return path.substr(0, path.find_last_of('/'));
}

std::string FileName(HMODULE module)
{
    char buffer[PATH_MAX];
    // The string takes the returned length, so a call that fails with 0 gives an empty string and
    // the unset buffer is not read.
    DWORD length = GetModuleFileNameA(module, buffer, sizeof buffer);
    return std::string(buffer, length);
}

using Answer = int (*)();

TEST(ModuleTest, AModuleLoadsFromTheLibraryFolderByItsWindowsName)
{
    std::string folder = LibraryFolder();
    std::string backslashed = folder;
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    // Exact name, other case, no extension and a full path with backslashes must all lead to the
    // same .so file. Each round frees its handle, so the next name has to load the module afresh.
    for (std::string name : {std::string("Win32TestModule.dll"), std::string("WIN32TESTMODULE.DLL"),
                             std::string("Win32TestModule"), backslashed + "\\Win32TestModule.dll"}) {
        HMODULE module = LoadLibraryA(name.c_str());
        ASSERT_NE(module, nullptr) << name;
        auto answer = reinterpret_cast<Answer>(GetProcAddress(module, "Win32TestModuleAnswer"));
        ASSERT_NE(answer, nullptr) << name;
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(FileName(module), folder + "/libWin32TestModule.so");
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(ModuleTest, MissingModulesAndSymbolsFailWithTheirErrors)
{
    EXPECT_EQ(LoadLibraryA("KivNoSuchModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // The last part names a module that does exist, so this fails only if the folder in the path
    // is respected.
    EXPECT_EQ(LoadLibraryA("/no/such/folder/Win32TestModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    HMODULE module = LoadLibraryA("Win32TestModule.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "KivGetSSOLoginCrendentials"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Windows callers pass an ordinal as a small integer in place of the name pointer, so the
    // value 1 must be refused without being read as a string.
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(1)), nullptr) << "no ordinals";
    FreeLibrary(module);
}

TEST(ModuleTest, EachLoadIsUndoneByOneFree)
{
    HMODULE first = LoadLibraryA("Win32TestModule.dll");
    HMODULE second = LoadLibraryA("win32testmodule.dll");
    EXPECT_EQ(first, second);
    // Asking for the handle adds no reference, so the two loads above still need just two frees.
    EXPECT_EQ(GetModuleHandleA("Win32TestModule.dll"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(second, "Win32TestModuleAnswer"), nullptr);
    EXPECT_TRUE(FreeLibrary(second));
    // Both references are gone, so the old handle must now be rejected by every call that takes
    // it.
    EXPECT_FALSE(FreeLibrary(second));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcAddress(second, "Win32TestModuleAnswer"), nullptr);
    EXPECT_EQ(GetModuleHandleA("Win32TestModule.dll"), nullptr);
}

int Count(const char* counter)
{
    const char* value = getenv(counter);
    return value ? atoi(value) : 0;
}

TEST(ModuleTest, TheEntryRoutineSeesTheFirstLoadAndTheLastFree)
{
    // Earlier tests in the same process may have loaded the module and left counts behind.
    unsetenv("WIN32_TEST_MODULE_ATTACH");
    unsetenv("WIN32_TEST_MODULE_DETACH");
    HMODULE first = LoadLibraryA("Win32TestModule.dll");
    HMODULE second = LoadLibraryA("Win32TestModule.dll");
    EXPECT_EQ(Count("WIN32_TEST_MODULE_ATTACH"), 1);
    FreeLibrary(second);
    EXPECT_EQ(Count("WIN32_TEST_MODULE_DETACH"), 0);
    FreeLibrary(first);
    EXPECT_EQ(Count("WIN32_TEST_MODULE_DETACH"), 1);

    setenv("WIN32_TEST_MODULE_REFUSE", "1", 1);
    EXPECT_EQ(LoadLibraryA("Win32TestModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
    unsetenv("WIN32_TEST_MODULE_REFUSE");
    // The entry routine counts before it refuses, so the failed load raises attach from 1 to 2,
    // and the detach call that follows a refusal raises detach from 1 to 2.
    EXPECT_EQ(Count("WIN32_TEST_MODULE_ATTACH"), 2);
    EXPECT_EQ(Count("WIN32_TEST_MODULE_DETACH"), 2);
    EXPECT_EQ(GetModuleHandleA("Win32TestModule.dll"), nullptr);
}

TEST(ModuleTest, TheProgramAndTheLayerHaveModuleFileNames)
{
    char resolved[PATH_MAX];
    EXPECT_EQ(FileName(nullptr), realpath("/proc/self/exe", resolved));
    EXPECT_EQ(FileName(GetModuleHandleA(nullptr)), realpath("/proc/self/exe", resolved));
    HMODULE layer = nullptr;
    // The second argument is an address inside the module instead of a name, and the reference
    // count stays as it was, so no FreeLibrary is due.
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCSTR>(&LoadLibraryA), &layer));
    EXPECT_EQ(FileName(layer), LibraryFolder() + "/libvorlix-win32.so." VORLIX_LIBRARY_VERSION);

    char small[8];
    // With 8 bytes the call stores 7 characters and a terminator, and returns the full size 8 to
    // signal the cut.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), FileName(nullptr).substr(0, sizeof small - 1));
}

TEST(ModuleTest, TheIpHelperIsABuiltInModule)
{
    HMODULE helper = LoadLibraryA("Iphlpapi.dll");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(helper, "GetAdaptersInfo")),
              reinterpret_cast<void*>(&GetAdaptersInfo));
    EXPECT_EQ(GetProcAddress(helper, "GetAdaptersAddresses"), nullptr);
    EXPECT_TRUE(FreeLibrary(helper));

    // The export is registered under one spelling and looked up under another. Its address is only
    // compared with null and not called, so any function serves.
    RegisterSystemModuleExport("USER32.dll", "Win32TestModuleAnswer", reinterpret_cast<FARPROC>(&LibraryFolder));
    HMODULE user = LoadLibraryA("user32");
    EXPECT_NE(GetProcAddress(user, "Win32TestModuleAnswer"), nullptr);
    FreeLibrary(user);
}

}  // namespace modules_test
