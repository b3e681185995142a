// The old-style file-open dialog: browsing folders and picking a name as a person does, the
// hook's say over the name chosen, the caller's own template, and the failures.
#include "platform/win32/commdlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/automation/automation.h"
#include "platform/win32/dlgres.h"
#include "tests/support/tempfolder.h"

namespace commdlg_test {

namespace fs = std::filesystem;

// Scripts the file-open dialog through its standard control ids and checks what comes back in the
// OPENFILENAMEA. GetOpenFileNameA does not return until the dialog ends, so a script is handed to
// OnDialog beforehand and runs during the call; what it sees goes into locals that are compared
// afterwards. Text and Entries read the dialog's controls, and the fixture supplies a small folder
// tree and a structure whose buffers are its own members. In the result a backslash joins the file
// name to a folder path that keeps its forward slashes.
std::string Text(HWND dialog, int id) {
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Gathers a list box's strings in the order shown. LB_GETTEXT is told no buffer size, so an entry
// has to fit in 512 bytes with its NUL. An LB_ERR count is negative and gives an empty result.
std::vector<std::string> Entries(HWND dialog, int id) {
    std::vector<std::string> entries;
    HWND list = GetDlgItem(dialog, id);
    for (LRESULT i = 0, n = SendMessageA(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
        char text[512] = "";
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes both levels at once. "sub" has to exist before the next line, because an ofstream
        // creates files but no folders.
        fs::create_directories(root_ / "sub" / "deeper");
        for (const char* name : {"a.txt", "b.log", "sub/c.txt"}) std::ofstream(root_ / name) << "x";
        ofn_.lStructSize = sizeof ofn_;
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = sizeof title_;
        // Points into the string root_ holds, so root_ must not change while ofn_ is in use.
        ofn_.lpstrInitialDir = root_.c_str();
    }

    automation::Session session_;
    // Has to be declared before root_, which is initialised from it.
    CTempFolder temp_{"vorlix-commdlg"};
    fs::path root_ = temp_.Path();
    OPENFILENAMEA ofn_{};
    char file_[MAX_PATH] = "";
    char title_[64] = "";
};

TEST_F(FileDialogTest, APersonBrowsesIntoASubfolderAndPicksAFile) {
    // Pairs of label and pattern, each ended by a NUL. The literal's own terminator adds the
    // second NUL that closes the list.
    ofn_.lpstrFilter = "Text files\0*.txt\0All files\0*.*\0";
    std::vector<std::string> files, folders;
    std::string shownFolder;
    automation::OnDialog(FILEOPENORD, [&](HWND dialog) {
        EXPECT_EQ(Text(dialog, stc1), root_.string());
        EXPECT_EQ(Entries(dialog, lst1), std::vector<std::string>{"a.txt"}) << "the first file type";
        automation::PickComboEntry(GetDlgItem(dialog, cmb1), "All files");
        files = Entries(dialog, lst1);
        EXPECT_TRUE(automation::PickListEntry(GetDlgItem(dialog, lst2), "sub"));
        automation::PressKey(VK_RETURN);  // opens the folder picked, chooses no file
        shownFolder = Text(dialog, stc1);
        folders = Entries(dialog, lst2);
        automation::PickListEntry(GetDlgItem(dialog, lst1), "c.txt");
        EXPECT_EQ(Text(dialog, edt1), "c.txt");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.log"}));
    EXPECT_EQ(shownFolder, (root_ / "sub").string());
    // An ASSERT, since the indexes below would read past the end of an empty list. The test folder
    // lies under /tmp, which makes "tmp" the second entry.
    ASSERT_GE(folders.size(), 4u);
    EXPECT_EQ(folders[0], "/") << "the path from the root down";
    EXPECT_EQ(folders[1], "tmp");
    EXPECT_EQ(folders.back(), "deeper") << "then the subfolders";
    std::string expected = (root_ / "sub").string() + "\\c.txt";
    EXPECT_EQ(std::string(file_), expected);
    // "c.txt" is five characters, so the name starts five before the end of the path, and "txt"
    // starts three before it.
    EXPECT_EQ(ofn_.nFileOffset, expected.size() - 5);
    EXPECT_EQ(ofn_.nFileExtension, expected.size() - 3);
    EXPECT_STREQ(title_, "c.txt");
}

TEST_F(FileDialogTest, ATypedFolderOpensAndATypedNameNeedNotExist) {
    std::string shownFolder;
    automation::OnDialog(FILEOPENORD, [&](HWND dialog) {
        // OK on a folder's name opens that folder and clears the field without ending the dialog;
        // the second OK, on a name that is no folder, ends it.
        SetDlgItemTextA(dialog, edt1, "sub\\deeper");
        automation::Click(GetDlgItem(dialog, IDOK));
        shownFolder = Text(dialog, stc1);
        EXPECT_EQ(Text(dialog, edt1), "");
        SetDlgItemTextA(dialog, edt1, "new");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(shownFolder, (root_ / "sub" / "deeper").string());
    std::string expected = (root_ / "sub" / "deeper").string() + "\\new";
    EXPECT_EQ(std::string(file_), expected);
    EXPECT_EQ(ofn_.nFileExtension, expected.size()) << "no extension: the end of the path";
}

// What the hook was shown, and how many names it is still to refuse. With rejections at 1, "first"
// is turned down and "second" goes through.
struct HookRecord {
    std::vector<std::string> offered;
    int rejections = 1;
    LPARAM initParam = 0;
};
// The hook is a plain function with no argument for a context, so it finds the test's record here.
// The test sets it before the dialog opens and clears it before the record goes out of scope.
HookRecord* g_hook = nullptr;

// A nonzero answer to the file-ok message keeps the dialog open. That message has no fixed number
// and must be looked up by name. The count is compared before it is lowered: 1 > 0 refuses the
// first name, 0 > 0 lets the second pass.
UINT_PTR CALLBACK Hook(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) g_hook->initParam = lParam;
    if (message != RegisterWindowMessageA(FILEOKSTRINGA)) return 0;
    g_hook->offered.emplace_back(reinterpret_cast<OPENFILENAMEA*>(lParam)->lpstrFile);
    return g_hook->rejections-- > 0;
}

TEST_F(FileDialogTest, TheHookSeesTheStartAndMayKeepTheDialogOpen) {
    HookRecord record;
    g_hook = &record;
    ofn_.Flags = OFN_ENABLEHOOK;
    ofn_.lpfnHook = &Hook;
    bool stillOpen = false;
    automation::OnDialog(FILEOPENORD, [&](HWND dialog) {
        SetDlgItemTextA(dialog, edt1, "first");
        automation::Click(GetDlgItem(dialog, IDOK));
        stillOpen = IsWindowVisible(dialog);
        SetDlgItemTextA(dialog, edt1, "second");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(record.initParam, reinterpret_cast<LPARAM>(&ofn_));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(record.offered, (std::vector<std::string>{root_.string() + "\\first", root_.string() + "\\second"}));
    EXPECT_EQ(std::string(file_), root_.string() + "\\second");
    g_hook = nullptr;
}

TEST_F(FileDialogTest, TheCallersTemplateIsUsedWithItsOwnControls) {
    // Id of a control that this template adds; finding it in the dialog shows that the caller's
    // template was used.
    enum : int { kFolderBox = 1167 };
    static const DLGCONTROL controls[] = {
        {"Edit", "", edt1, WS_BORDER | WS_VISIBLE, 0, 6, 16, 90, 12},
        {"ListBox", "", lst1, WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS, 0, 6, 32, 90, 68},
        {"Static", "", stc1, WS_VISIBLE, 0, 110, 18, 96, 9},
        {"ListBox", "", lst2, WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS | WS_VISIBLE, 0, 110, 32, 92, 68},
        {"ComboBox", "", cmb1, CBS_DROPDOWNLIST, 0, 6, 114, 90, 36},
        {"ComboBox", "", cmb2, CBS_DROPDOWNLIST | WS_VISIBLE, 0, 110, 114, 92, 68},
        {"Edit", "", kFolderBox, WS_BORDER | WS_VISIBLE, 0, 8, 19, 139, 12},
        {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE, 0, 208, 6, 50, 14},
        {"Button", "Cancel", IDCANCEL, WS_VISIBLE, 0, 208, 24, 50, 14},
    };
    // The 9 after controls is the number of rows above and has to change with them.
    static const DLGRESOURCE folderTemplate = {FILEOPENORD, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 264, 137,
                                               "Choose Folder", "MS Shell Dlg", 8, controls, 9, nullptr};
    static const DLGRESOURCE* const templates[] = {&folderTemplate};
    auto module = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5150));
    ASSERT_TRUE(RegisterDialogResources(module, templates, 1));
    ofn_.hInstance = module;
    ofn_.lpTemplateName = MAKEINTRESOURCEA(FILEOPENORD);
    ofn_.Flags = OFN_ENABLETEMPLATE;
    ofn_.lpstrTitle = "Pick";
    bool hasFolderBox = false;
    std::string caption;
    automation::OnDialog(FILEOPENORD, [&](HWND dialog) {
        hasFolderBox = GetDlgItem(dialog, kFolderBox) != nullptr;
        char text[64] = "";
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        automation::Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    // A cancel and a failure both return FALSE; only the extended error tells them apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled";
    EXPECT_TRUE(hasFolderBox);
    EXPECT_EQ(caption, "Pick");

    // No script is set for this call: without its template the dialog cannot open.
    ofn_.lpTemplateName = MAKEINTRESOURCEA(4242);
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
    UnregisterDialogResources(module);
}

TEST_F(FileDialogTest, FailuresAreTold) {
    // The two refused cases work on copies, so ofn_ stays fit for the last case, which needs the
    // dialog to open.
    OPENFILENAMEA wrongSize = ofn_;
    wrongSize.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&wrongSize));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);

    OPENFILENAMEA noHook = ofn_;
    noHook.Flags = OFN_ENABLEHOOK;
    EXPECT_FALSE(GetOpenFileNameA(&noHook));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);

    char small[8] = "";
    ofn_.lpstrFile = small;
    ofn_.nMaxFile = sizeof small;
    automation::OnDialog(FILEOPENORD, [&](HWND dialog) {
        SetDlgItemTextA(dialog, edt1, "name.txt");
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The size needed comes back in the first two bytes of the buffer. They are copied out because
    // a char array need not be aligned for a WORD. To the folder's length come 1 for the
    // backslash, 8 for "name.txt" and 1 for the NUL, 10 in all.
    WORD needed;
    std::memcpy(&needed, small, sizeof needed);
    EXPECT_EQ(needed, root_.string().size() + 10) << "the length the path needs, with its NUL";
}

TEST(RegisteredMessages, OneNumberPerNameWhateverItsCase) {
    UINT first = RegisterWindowMessageA("vorlix_test_message");
    // Registered messages are numbered from 0xC000 up, apart from the system's and an
    // application's own fixed numbers.
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("VORLIX_TEST_MESSAGE"), first);
    EXPECT_NE(RegisterWindowMessageA("vorlix_other_message"), first);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

}  // namespace commdlg_test
