// The file dialog as a class-library dialog: a folder picker in the manner of the library's own
// (a start-up that rearranges the common dialog, a label watched through a subclass, a file-name
// check that keeps the dialog open once) runs under a script and returns what the check left.
#include "platform/mfc/afxdlgs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/afxctrl.h"
#include "platform/win32/automation/automation.h"
#include "tests/support/tempfolder.h"

namespace afxdlgs_test {

namespace fs = std::filesystem;

// A label that reports every text it is given.
class CWatchedLabel : public CStatic {
public:
    std::vector<std::string> texts;

    // The text is copied, since the pointer belongs to the sender and is good for the length of
    // the message. Default() then passes the message on, so the label still shows its text.
    LRESULT OnSetText(WPARAM, LPARAM lParam) {
        texts.emplace_back(reinterpret_cast<LPCSTR>(lParam));
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWatchedLabel, CStatic)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

class CFolderPicker : public CFileDialog {
    DECLARE_DYNAMIC(CFolderPicker)
public:
    // The folder pointer is stored in m_ofn, not copied there, so the caller's string has to stay
    // alive until DoModal is over. The test passes one from its fixture.
    explicit CFolderPicker(const char* folder) : CFileDialog(TRUE, nullptr, folder, OFN_HIDEREADONLY) {
        // Clearing the Explorer flag selects the old-style dialog, whose template is FILEOPENORD
        // and which has the lst1, lst2 and stc1 controls used here.
        m_ofn.Flags &= ~OFN_EXPLORER;
        m_ofn.lpstrInitialDir = folder;
    }

    CWatchedLabel m_label;
    std::string folderAtStart;
    std::vector<std::string> offered;
    int checks = 0;

protected:
    // The order matters: the start folder is read from stc1 before the label is subclassed, so
    // texts holds later changes only. The controls are already filled when this runs.
    BOOL OnInitDialog() override {
        CString text;
        GetDlgItemText(stc1, text);
        folderAtStart = static_cast<LPCSTR>(text);
        GetDlgItem(lst1)->ShowWindow(SW_HIDE);
        // A dummy file name lets OK succeed although a folder is all that is chosen; it later
        // appears as the last part of the path.
        SetDlgItemText(edt1, "dwr");
        m_label.SubclassDlgItem(stc1, this);
        CFileDialog::OnInitDialog();
        // FALSE tells the dialog not to move the focus to its default control.
        return FALSE;
    }
    // TRUE refuses the name and keeps the dialog open, FALSE accepts it. The first call refuses
    // without changing anything, so the second is offered the same path.
    BOOL OnFileNameOK() override {
        offered.emplace_back(m_ofn.lpstrFile);
        if (++checks == 1) return TRUE;
        std::string path = m_ofn.lpstrFile;
        // A path ending in "\home\dwr" is cut to end in "\home". The cut relies on the path
        // containing a backslash.
        path.resize(path.rfind('\\'));  // the folder browsed to, without the dummy name
        // The result goes back into the dialog's own buffer, bounded by nMaxFile, because
        // GetPathName reads it from there.
        std::snprintf(m_ofn.lpstrFile, m_ofn.nMaxFile, "%s", path.c_str());
        // An empty title makes GetFileName return an empty string, as no file was chosen.
        m_ofn.lpstrFileTitle[0] = 0;
        return FALSE;
    }
};
IMPLEMENT_DYNAMIC(CFolderPicker, CFileDialog)

class FileDialogClassTest : public ::testing::Test {
protected:
    // Gives the folder list an entry to pick.
    void SetUp() override { fs::create_directories(root_ / "home"); }

    automation::Session session_;
    CTempFolder temp_{"vorlix-afxdlgs"};
    // Initialised from temp_, so it must stay declared after it.
    fs::path root_ = temp_.Path();
};

TEST_F(FileDialogClassTest, APickerRearrangesTheDialogWatchesTheFolderAndChecksTheName) {
    CFolderPicker picker(root_.c_str());
    bool fileListHidden = false;
    automation::OnDialog(FILEOPENORD, [&](HWND dialog) {
        // Looked up inside the script, as the control is gone once DoModal returns.
        fileListHidden = !IsWindowVisible(GetDlgItem(dialog, lst1));
        // Picking the entry selects it and Enter opens it, which sets the label once to the new
        // folder.
        automation::PickListEntry(GetDlgItem(dialog, lst2), "home");
        automation::PressKey(VK_RETURN);
        automation::Click(GetDlgItem(dialog, IDOK));  // the check keeps the dialog open once
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.folderAtStart, root_.string()) << "the common dialog's controls are filled first";
    EXPECT_TRUE(fileListHidden);
    std::string home = (root_ / "home").string();
    EXPECT_EQ(picker.m_label.texts, std::vector<std::string>{home});
    EXPECT_EQ(picker.offered, (std::vector<std::string>{home + "\\dwr", home + "\\dwr"}));
    EXPECT_EQ(std::string(picker.GetPathName()), home);
    EXPECT_EQ(std::string(picker.GetFileName()), "");
    EXPECT_EQ(picker.m_hWnd, nullptr);
    EXPECT_EQ(picker.m_label.m_hWnd, nullptr);
}

TEST_F(FileDialogClassTest, CancelAndAFilterOfTheClassLibrarysForm) {
    // The filter is a list of pairs, label then pattern, divided by bars and closed by two. Two
    // pairs here mean two entries in the cmb1 list.
    CFileDialog dialog(TRUE, "txt", "start", OFN_HIDEREADONLY, "Text (*.txt)|*.txt|All|*.*||");
    dialog.m_ofn.lpstrInitialDir = root_.c_str();
    int types = 0;
    std::string name;
    automation::OnDialog(FILEOPENORD, [&](HWND hwnd) {
        types = static_cast<int>(SendDlgItemMessageA(hwnd, cmb1, CB_GETCOUNT, 0, 0));
        char text[64] = "";
        GetDlgItemTextA(hwnd, edt1, text, sizeof text);
        name = text;
        automation::Click(GetDlgItem(hwnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(types, 2);
    EXPECT_EQ(name, "start");

    // The same object is run a second time after a cancel. The name "start" has no extension, so
    // "txt" is added to give "start.txt".
    automation::OnDialog(FILEOPENORD, [](HWND hwnd) { automation::Click(GetDlgItem(hwnd, IDOK)); });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.GetPathName()), root_.string() + "\\start.txt") << "the default extension";
    EXPECT_EQ(std::string(dialog.GetFileName()), "start.txt");
}

}  // namespace afxdlgs_test
