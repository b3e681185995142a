// The system's release as the run-time reports it, and a module's version text.
#include "platform/ncmn/osversion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"

namespace osversion_test {

// The three answers belong together: only the check for the reported release may say 1.
TEST(OSInfo, TellsTheReleaseTheSystemReports)
{
    EXPECT_EQ(OSInfo::OSisWinXP(), 1);  // what GetVersionEx reports here
    EXPECT_EQ(OSInfo::OSisWin2000(), 0);
    EXPECT_EQ(OSInfo::OSisWin95(), 0);
}

TEST(COSBuildVersion, ReadsTheVersionTextOfALoadedModule)
{
    static const char kText[] = "7.5.00 Build 012  ";
    // The size leaves out the terminator, so the reader must end the text by itself.
    static const RESOURCEENTRY kVersion[] = {{RT_VERSION, 1, 0, 0, 0, 0, 0, 0, nullptr, 0, kText, sizeof kText - 1}};
    HMODULE program = GetModuleHandleA(nullptr);
    // The resource is attached to the running program, whose file name then leads COSBuildVersion
    // to a loaded module.
    ASSERT_TRUE(RegisterModuleResources(program, kVersion, 1));
    char file[MAX_PATH + 1] = "";
    ASSERT_GT(GetModuleFileNameA(nullptr, file, sizeof file), 0u);

    COSBuildVersion version(file);
    // The constructor reads nothing; the text stays empty until Init succeeds.
    EXPECT_STREQ(version.GetVersionString(), "");
    EXPECT_EQ(version.Init(), 1);
    EXPECT_STREQ(version.GetVersionString(), "7.5.00 Build 012  ");
    UnregisterModuleResources(program);
    // Init looks the version up again each time, and a failure clears the text of the earlier
    // success.
    EXPECT_EQ(version.Init(), 0) << "a module without a version";
    EXPECT_STREQ(version.GetVersionString(), "");

    // An unknown file, an empty name and null all fail in the same way.
    for (const char* other : {"/no/such/module.so", "", static_cast<const char*>(nullptr)}) {
        COSBuildVersion missing(other);
        EXPECT_EQ(missing.Init(), 0);
        EXPECT_STREQ(missing.GetVersionString(), "");
    }
}

}  // namespace osversion_test
