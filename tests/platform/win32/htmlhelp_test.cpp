// HTML Help reached as callers reach it: the module by name, its entry point, and the calls it
// records and answers.
#include "platform/win32/htmlhelp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win32/winmodule.h"
#include "tests/support/tempfolder.h"

namespace htmlhelp_test {

TEST(HtmlHelp, RecordsEachCallAndOpensOnlyExistingFiles) {
    CTempFolder temp("vorlix-htmlhelp");
    const std::filesystem::path& folder = temp.Path();
    std::string help = (folder / "vorlix.chm").string();
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before help is opened.
    std::ofstream(help) << "help";

    HMODULE module = LoadLibraryA("hhctrl.ocx");
    ASSERT_NE(module, nullptr);
    auto htmlHelp = reinterpret_cast<HTMLHELPPROCA>(GetProcAddress(module, "HtmlHelpA"));
    ASSERT_NE(htmlHelp, nullptr);
    headless::ClearHtmlHelpLog();

    // Pairs of control id and help topic id, ended by a pair of zeros. The record keeps the pairs
    // without the terminator, so these six values are logged as four.
    static const DWORD kTable[] = {1001, 68001, 1002, 68002, 0, 0};
    HWND shown = htmlHelp(nullptr, help.c_str(), HH_DISPLAY_TOPIC, 0);
    EXPECT_TRUE(IsWindow(shown));
    EXPECT_FALSE(IsWindowVisible(shown));
    // The part after "::" names a topic inside the help file. Only the part before it has to exist
    // on disk, and the window already open is returned.
    EXPECT_EQ(htmlHelp(nullptr, (help + "::/cshelp.txt").c_str(), HH_TP_HELP_WM_HELP,
                       reinterpret_cast<DWORD_PTR>(kTable)),
              shown);
    EXPECT_EQ(htmlHelp(nullptr, (folder / "missing.chm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(htmlHelp(nullptr, nullptr, HH_TP_HELP_CONTEXTMENU, 0), nullptr);

    auto log = headless::GetHtmlHelpLog();
    // The two calls that returned null are recorded as well.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].file, help);
    EXPECT_EQ(log[0].command, HH_DISPLAY_TOPIC);
    EXPECT_EQ(log[1].file, help + "::/cshelp.txt");
    EXPECT_EQ(log[1].table, (std::vector<DWORD>{1001, 68001, 1002, 68002}));
    EXPECT_EQ(log[2].answer, nullptr);
    EXPECT_EQ(log[3].command, HH_TP_HELP_CONTEXTMENU);
    EXPECT_TRUE(log[3].table.empty());

    // The help window is destroyed while its module is still loaded.
    DestroyWindow(shown);
    EXPECT_TRUE(FreeLibrary(module));
}

// Callers load the module on first use and may find it missing: a test can take it away.
TEST(HtmlHelp, CountsAsLoadedOnlyOnceLoadedAndCanBeMissing) {
    // Holds only while each test here balances its LoadLibraryA with FreeLibrary.
    EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), nullptr) << "nothing has loaded it";
    headless::SetHtmlHelpMissing(true);
    // Cleared first, so the error checked below must come from the failed load.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("hhctrl.ocx"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // The flag outlives a single load, so it must be reset before loading can succeed.
    headless::SetHtmlHelpMissing(false);
    HMODULE module = LoadLibraryA("hhctrl.ocx");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), module);
    EXPECT_NE(GetProcAddress(module, "HtmlHelpA"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), nullptr);
}

}  // namespace htmlhelp_test
