// A dialog with one of each standard control runs modally under a script that types, picks a
// combo entry, tabs through the controls and clicks OK; what reaches the dialog is compared with
// tables of messages in order.
#include <gtest/gtest.h>

#include <memory>

#include "platform/win32/automation/automation.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/dlgres.h"
#include "tests/platform/win32/notifications.h"

namespace modal_script_test {

using automation::RecordedMessage;

enum : int {
    kName = 101,
    kPassword = 102,
    kColour = 103,
    kUser = 104,
    kList = 105,
    kCheck = 106,
    kGroup = 107,
    kRadioA = 108,
    kRadioB = 109,
    kIcon = 110,
    kLine = 111,
    kNotes = 112,
};

// The order of the rows is the tab order. Nine controls are tab stops: "&Safe" is not, being
// reached from "&Fast" with the arrow keys, and the icon's WS_GROUP ends that group of two.
const DLGCONTROL kControls[] = {
    {"Static", "&Name:", IDC_STATIC, SS_LEFT | WS_VISIBLE, 0, 7, 9, 40, 8},
    {"Edit", "", kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 50, 7, 100, 12},
    {"Edit", "", kPassword, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 50, 22, 100, 12},
    {"ComboBox", "", kColour, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 50, 37, 100, 60},
    {"ComboBoxEx32", "", kUser, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 50, 52, 100, 60},
    {"ListBox", "", kList, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 50, 67, 100, 30},
    {"Button", "&Remember", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 50, 100, 60, 10},
    {"Button", "Mode", kGroup, BS_GROUPBOX | WS_VISIBLE, 0, 5, 112, 190, 24},
    {"Button", "&Fast", kRadioA, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 10, 122, 40, 10},
    {"Button", "&Safe", kRadioB, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 60, 122, 40, 10},
    {"Static", "", kIcon, SS_ICON | WS_GROUP | WS_VISIBLE, 0, 160, 7, 21, 20},
    {"Static", "", kLine, SS_ETCHEDHORZ | WS_VISIBLE, 0, 5, 138, 190, 1},
    {"Edit", "read only", kNotes, ES_MULTILINE | ES_READONLY | WS_VISIBLE, 0, 155, 67, 40, 30},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 90, 142, 50, 14},
    {"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 145, 142, 50, 14},
};

// The id 500 ties this dialog to the script registered for it. The number of controls is taken
// from the table, so a row added there needs no change here.
const DLGRESOURCE kDialog = {500,
                             DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                             0,
                             0,
                             0,
                             200,
                             160,
                             "Conformance",
                             "MS Sans Serif",
                             8,
                             kControls,
                             sizeof kControls / sizeof kControls[0],
                             nullptr};

// The dialog procedure fills the lists; a recorder on the dialog sees what the controls send.
std::unique_ptr<automation::MessageRecorder> g_recorder;

INT_PTR CALLBACK TestProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Added out of order; CBS_SORT puts "beta" between the other two, and the script picks it
        // by its text, not by a position.
        for (const char* colour : {"gamma", "alpha", "beta"})
            SendDlgItemMessageA(dialog, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
        // Position -1 adds the entry at the end. The cast is needed because the structure's text
        // pointer is not const, as it also serves for reading items.
        COMBOBOXEXITEMA item{CBEIF_TEXT, -1, const_cast<char*>("alice"), 0, 0, 0, 0, 0, 0};
        SendDlgItemMessageA(dialog, kUser, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
        // Created after the lists are filled, so their filling is not recorded, but before the
        // dialog sets its focus; the script throws away what that start leaves.
        g_recorder = std::make_unique<automation::MessageRecorder>(dialog);
        // TRUE lets the dialog give the focus to its first tab stop, the name field, which the
        // script checks first.
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

std::vector<RecordedMessage> Commands(std::initializer_list<std::pair<int, int>> list) {
    std::vector<RecordedMessage> out;
    for (auto [id, code] : list) out.push_back({WM_COMMAND, id, code});
    return out;
}

// The dialog's control that holds the focus (an extended combo box holds it in a grandchild).
int FocusControl(HWND dialog) {
    // Climbs from the focus window to the dialog's direct child. A focus outside the dialog, or
    // none, ends at null, for which GetDlgCtrlID gives 0, an id not in the expected order.
    HWND h = GetFocus();
    while (h && GetParent(h) != dialog) h = GetParent(h);
    return GetDlgCtrlID(h);
}

void ExpectTable(const std::vector<RecordedMessage>& actual, const std::vector<RecordedMessage>& expected) {
    // Both lists are joined into text, one message a line, so a failure prints the two sequences
    // in words; a missing, extra or misplaced message makes them differ.
    std::string a, e;
    for (auto& m : actual) a += automation::Describe(m) + "\n";
    for (auto& m : expected) e += automation::Describe(m) + "\n";
    EXPECT_EQ(a, e);
}

TEST(ModalScript, DialogWithEveryControlRunsUnderScript) {
    automation::Session session;
    std::vector<int> focusOrder;
    bool ran = false;
    automation::OnDialog(500, [&](HWND dialog) {
        ran = true;
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kName));
        // Drops what the start of the dialog sent, so that the first table holds nothing but the
        // typing.
        g_recorder->Take();

        // Two letters give two pairs: an edit sends EN_UPDATE before it shows the changed text and
        // EN_CHANGE after.
        ASSERT_TRUE(automation::TypeText("Al"));
        ExpectTable(g_recorder->Take(), Commands({{kName, EN_UPDATE}, {kName, EN_CHANGE}, {kName, EN_UPDATE}, {kName, EN_CHANGE}}));

        // The focus moves first, so the name field's EN_KILLFOCUS comes before what the combo box
        // reports.
        ASSERT_TRUE(automation::PickComboEntry(GetDlgItem(dialog, kColour), "beta"));
        ExpectTable(g_recorder->Take(), Commands({{kName, EN_KILLFOCUS},
                                                   {kColour, CBN_SETFOCUS},
                                                   {kColour, CBN_DROPDOWN},
                                                   {kColour, CBN_SELCHANGE},
                                                   {kColour, CBN_SELENDOK},
                                                   {kColour, CBN_CLOSEUP}}));

        // Twelve steps over nine tab stops: from the colour box round to it again at the ninth,
        // then three more, which show that the order repeats and that the extended combo box
        // reports the same on a second visit.
        for (int i = 0; i < 12; ++i) {
            automation::PressKey(VK_TAB);
            focusOrder.push_back(FocusControl(dialog));
        }
        using wintest::Cmd;
        using wintest::Note;
        // Buttons without BS_NOTIFY report nothing when the focus passes them.
        ExpectTable(g_recorder->Take(),
                    {Cmd(kColour, CBN_KILLFOCUS), Note(kUser, CBEN_BEGINEDIT), Cmd(kUser, CBN_SETFOCUS),
                     Note(kUser, CBEN_ENDEDITA), Cmd(kUser, CBN_KILLFOCUS), Cmd(kList, LBN_SETFOCUS), Cmd(kList, LBN_KILLFOCUS),
                     Cmd(kName, EN_SETFOCUS), Cmd(kName, EN_KILLFOCUS), Cmd(kPassword, EN_SETFOCUS), Cmd(kPassword, EN_KILLFOCUS),
                     Cmd(kColour, CBN_SETFOCUS), Cmd(kColour, CBN_KILLFOCUS), Note(kUser, CBEN_BEGINEDIT), Cmd(kUser, CBN_SETFOCUS),
                     Note(kUser, CBEN_ENDEDITA), Cmd(kUser, CBN_KILLFOCUS), Cmd(kList, LBN_SETFOCUS), Cmd(kList, LBN_KILLFOCUS)});
        // The focus leaves the check box here without a message, as it has no BS_NOTIFY, so the
        // table holds the click alone.
        automation::Click(GetDlgItem(dialog, IDOK));
        ExpectTable(g_recorder->Take(), {Cmd(IDOK, BN_CLICKED)});
    });
    INT_PTR result = DialogBoxIndirectParamA(nullptr, &kDialog, nullptr, TestProc, 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, IDOK);
    // The recorder is global because the dialog procedure makes it; it is let go here, before the
    // session ends.
    g_recorder.reset();
    EXPECT_EQ(focusOrder, (std::vector<int>{kUser, kList, kCheck, kRadioA, IDOK, IDCANCEL, kName, kPassword, kColour, kUser,
                                            kList, kCheck}));
    EXPECT_EQ(automation::PendingScripts(), 0u);
}

}  // namespace modal_script_test
