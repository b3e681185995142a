// The library's dialog templates. Rectangles are in dialog units.
#include <iterator>

#include "platform/win32/commctrl.h"
#include "platform/win32/commdlg.h"
#include "platform/win32/winuser.h"
#include "resources/resource.h"
#include "resources/restables.h"

namespace vorlixres {

namespace {

// Constant data that describes the library's dialogs, with one function that hands it out. Each
// dialog is an array of control rows plus a DLGRESOURCE record holding its id, style, size,
// caption and font, which points at the array and carries its row count. kDialogs collects the
// records and LibraryDialogs returns that list with its length. A new dialog therefore needs its
// rows, its record and an entry in kDialogs, in that order.
constexpr DWORD kVisible = WS_VISIBLE;
// Already includes WS_VISIBLE. A tab stop that must start hidden spells out WS_TABSTOP alone, as
// the Show Details and Release User buttons do.
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
// Leaves out WS_VISIBLE, so the template itself does not show the dialog; a modal one appears when
// its loop starts.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// A separator that starts hidden uses SS_ETCHEDHORZ without this constant, as
// IDC_LOGIN_LINE_COMPACT does.
constexpr DWORD kLine = SS_ETCHEDHORZ | WS_VISIBLE;
// For single-line boxes: ES_AUTOHSCROLL lets the text grow past the right edge. Multi-line boxes
// list their styles themselves, because this flag would turn off word wrap there.
constexpr DWORD kText = ES_AUTOHSCROLL | WS_BORDER | kTab;
// Dialog units scale with the font, so a change here resizes every dialog but the folder picker,
// which names its own font.
constexpr const char* kSansSerif = "MS Sans Serif";

// Takes the array by reference so that N comes from its type: the four rows of kLoginAdvanced give
// 4. A plain pointer does not compile, so a wrong length cannot slip in.
template <size_t N>
constexpr uint32_t Count(const DLGCONTROL (&)[N])
{
    return static_cast<uint32_t>(N);
}

// ---- Folder picker: the older file-open dialog's controls, with the folder box under its label.

const DLGCONTROL kChooseFolder[] = {
    {"Static", "Folder Name", stc3, kVisible | SS_NOPREFIX, 0, 8, 8, 139, 9},
    {"Edit", "", edt1, kText, 0, 8, 19, 139, 12},
    {"Edit", "", IDC_FOLDER_NAME, kText, 0, 8, 19, 139, 12},
    {"Static", "&Folders:", IDC_STATIC, kVisible, 0, 8, 35, 139, 9},
    {"Static", "", stc1, kVisible | SS_NOPREFIX, 0, 8, 45, 139, 9},
    {"ListBox", "", lst1, WS_BORDER | WS_VSCROLL | kTab | LBS_NOTIFY | LBS_HASSTRINGS | LBS_SORT, 0, 8, 56, 139, 45},
    {"ListBox", "", lst2, WS_BORDER | WS_VSCROLL | kTab | LBS_NOTIFY | LBS_HASSTRINGS, 0, 8, 56, 139, 45},
    {"Static", "List files of &type:", stc2, kVisible, 0, 8, 104, 139, 9},
    {"ComboBox", "", cmb1, WS_BORDER | WS_VSCROLL | kTab | CBS_DROPDOWNLIST, 0, 8, 114, 139, 36},
    {"Static", "Dri&ves:", stc4, kVisible, 0, 8, 104, 139, 9},
    {"ComboBox", "", cmb2, WS_BORDER | WS_VSCROLL | kTab | CBS_DROPDOWNLIST, 0, 8, 114, 139, 68},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 157, 6, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 157, 24, 50, 14},
    {"Button", "&Help", pshHelp, kTab, 0, 157, 46, 50, 14},
    {"Button", "&Read only", chx1, kTab | BS_AUTOCHECKBOX, 0, 157, 68, 50, 12},
    {"Button", "Net&work...", psh14, kTab, 0, 157, 114, 50, 14},
};
// Several rows share one rectangle: edt1 with IDC_FOLDER_NAME at 8,19, lst1 with lst2 at 8,56,
// stc2 with stc4 at 8,104 and cmb1 with cmb2 at 8,114. Moving one means moving its partner. Only
// lst1 has LBS_SORT; lst2 keeps its entries in the order they are added. A combo box's height
// covers its dropped list, hence 36 and 68 for boxes that look alike when closed.
const DLGRESOURCE kChooseFolderDialog = {IDD_CHOOSE_FOLDER, kModal | DS_CONTEXTHELP | DS_3DLOOK, 0, 0, 0, 215, 137,
                                         "Choose Folder", "MS Shell Dlg", 8, kChooseFolder, Count(kChooseFolder),
                                         nullptr};

// ---- Login dialog and its panel.

const DLGCONTROL kLogin[] = {
    {"Static", "#3149", IDC_STATIC, SS_BITMAP | kVisible, 0, 0, 0, 278, 37},
    {"Static", "&User Name:", IDC_STATIC, kVisible, 0, 9, 49, 69, 12},
    {WC_COMBOBOXEXA, "", IDC_LOGIN_USER, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | kTab, 0, 77, 49, 130, 74},
    {"Static", "&Password:", IDC_STATIC, kVisible, 0, 9, 67, 69, 12},
    {"Edit", "", IDC_LOGIN_PASSWORD, ES_PASSWORD | kText, 0, 77, 67, 130, 12},
    {"Static", "Preference &Server:", IDC_LOGIN_PREF_SERVER_LABEL, kVisible, 0, 9, 86, 69, 12},
    {"ComboBox", "", IDC_LOGIN_PREF_SERVER, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | kTab, 0, 77, 85, 130, 49},
    {"Static", "Authe&ntication:", IDC_LOGIN_AUTHENTICATION_LABEL, kVisible, 0, 9, 102, 69, 12},
    {"Edit", "", IDC_LOGIN_AUTHENTICATION, kText, 0, 77, 102, 130, 12},
    {"Static", "", IDC_LOGIN_LINE_COMPACT, SS_ETCHEDHORZ, 0, 5, 84, 271, 1},
    {"Static", "", IDC_LOGIN_LINE, kLine, 0, 5, 121, 271, 1},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 119, 129, 41, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 166, 129, 41, 14},
    {"Button", "&Accounts...", IDC_LOGIN_ACCOUNTS, kTab | WS_GROUP, 0, 218, 49, 50, 14},
    {"Button", "&Options", IDC_LOGIN_OPTIONS, kTab, 0, 218, 67, 50, 14},
};
// Starts in its tall form: the separator at y 121 is visible, while the one at y 84, just above
// the preference server row, is hidden. The caption "#3149" is the numeric form of a resource name
// that the SS_BITMAP control loads, not text to show.
const DLGRESOURCE kLoginDialog = {IDD_LOGIN, kModal | DS_CONTEXTHELP, 0, 0, 0, 278, 150, "Login", kSansSerif, 8,
                                  kLogin, Count(kLogin), nullptr};

// ES_NUMBER restricts typing to digits but sets no range: 70000 can be typed as the TCP port
// although ports end at 65535, so the range is up to the code that reads the field.
const DLGCONTROL kLoginAdvanced[] = {
    {"Static", "TCP Port:", IDC_STATIC, kVisible, 0, 5, 5, 32, 8},
    {"Edit", "", IDC_ADVANCED_TCP, ES_NUMBER | kText, 0, 10, 15, 40, 14},
    {"Static", "RPC #:", IDC_STATIC, kVisible, 0, 5, 35, 24, 8},
    {"Edit", "", IDC_ADVANCED_RPC, ES_NUMBER | kText, 0, 10, 45, 40, 14},
};
// Has neither caption nor frame, hence the null title. It also has no buttons, so Enter falls back
// to IDOK, the answer of a dialog without a default push button.
const DLGRESOURCE kLoginAdvancedDialog = {IDD_LOGIN_ADVANCED, WS_POPUP, 0, 0, 0, 62, 62, nullptr,
                                          kSansSerif, 8, kLoginAdvanced, Count(kLoginAdvanced), nullptr};

// ---- Login status window.

const DLGCONTROL kLoginStatus[] = {
    {ANIMATE_CLASSA, "", IDC_STATUS_ANIMATION, ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY | kVisible, 0, 13, 10, 51,
     48},
    {"Static", "Server:", IDC_STATIC, kVisible, 0, 73, 12, 28, 9},
    {"Static", "", IDC_STATUS_SERVER, kVisible | SS_NOPREFIX, 0, 112, 12, 117, 9},
    {"Static", "Status:", IDC_STATIC, kVisible, 0, 73, 27, 28, 8},
    {"Edit", "", IDC_STATUS_TEXT, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | kVisible, 0, 112, 27, 117, 26},
    {"Static", "", IDC_STATUS_SUMMARY, kVisible | SS_NOPREFIX, 0, 73, 53, 148, 11},
    {"Button", "&Skip", IDC_STATUS_SKIP, kTab | BS_DEFPUSHBUTTON, 0, 241, 9, 50, 14},
    {"Button", "&Skip All", IDC_STATUS_SKIP_ALL, kTab | WS_DISABLED, 0, 241, 27, 50, 14},
    {"Button", "&Cancel", IDCANCEL, kTab, 0, 241, 47, 50, 14},
};
// The default button is Skip, not an IDOK button, so Enter sends IDC_STATUS_SKIP and Esc sends
// IDCANCEL. Skip All is shown but disabled until code enables it. The status text is a read-only
// edit so that long messages wrap, and it has no WS_TABSTOP, so Tab passes over it.
const DLGRESOURCE kLoginStatusDialog = {IDD_LOGIN_STATUS, kModal, 0, 0, 0, 298, 71, "Login Status", kSansSerif, 8,
                                        kLoginStatus, Count(kLoginStatus), nullptr};

// ---- Login error report.

const DLGCONTROL kLoginError[] = {
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 241, 12, 54, 15},
    {"Static", "Problem Text", IDC_ERROR_PROBLEM, kVisible, 0, 10, 19, 227, 16},
    {"Static", "Hint Text", IDC_ERROR_HINT, kVisible, 0, 10, 50, 226, 16},
    {"Button", "Show &Details", IDC_ERROR_SHOW_DETAILS, WS_TABSTOP, 0, 241, 45, 54, 15},
    {"Edit", "", IDC_ERROR_DETAILS, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL | kTab, 0, 7,
     78, 288, 46},
};
// OK is the first row so that it gets the initial focus; with the details box first, the focus
// would start in the text. Show Details starts hidden.
const DLGRESOURCE kLoginErrorDialog = {IDD_LOGIN_ERROR, kModal | DS_CONTEXTHELP, 0, 0, 0, 302, 130, "Dialog",
                                       kSansSerif, 8, kLoginError, Count(kLoginError), nullptr};

// ---- Accounts dialog.

const DLGCONTROL kLoginAccount[] = {
    {"Static", "#3151", IDC_ACCOUNT_ICON, SS_ICON | kVisible, 0, 6, 3, 20, 20},
    {"Static", "No preference server selected", IDC_ACCOUNT_STATUS, kVisible, 0, 34, 9, 159, 10},
    {WC_LISTVIEWA, "", IDC_SERVER_LIST, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | kTab,
     0, 5, 25, 190, 102},
    {"Button", "&Add", IDC_ADD_SERVER, kTab, 0, 5, 135, 45, 14},
    {"Button", "&Modify", IDC_MODIFY_SERVER, kTab, 0, 60, 135, 45, 14},
    {"Button", "&Delete", IDC_DELETE_SERVER, kTab, 0, 115, 135, 45, 14},
    {"Button", "Advanced Server &Properties", IDC_ADVANCED_SERVER_PROPERTIES, BS_AUTOCHECKBOX | kTab, 0, 5, 155, 121, 10},
    {"Static", "", IDC_STATIC, kLine, 0, 5, 175, 195, 1},
    {"Button", "&Users...", IDC_ACCOUNT_USERS, kTab, 0, 5, 185, 45, 14},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 105, 185, 45, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 155, 185, 45, 14},
    {"Static", "Static", IDC_ACCOUNT_USER, 0, 0, 0, 0, 135, 10},
};
// The IDC_ACCOUNT_USER row has style 0 and so starts hidden; its rectangle at 0,0 would overlap
// the icon and the status text if it were shown. The server list has no sort style, so servers
// stay in the order they are inserted.
const DLGRESOURCE kLoginAccountDialog = {IDD_LOGIN_ACCOUNT, kModal, 0, 0, 0, 207, 206, "Accounts", kSansSerif, 8,
                                         kLoginAccount, Count(kLoginAccount), nullptr};

// ---- Users dialog and the User dialog.

const DLGCONTROL kLoginUsers[] = {
    {WC_LISTVIEWA, "", IDC_USER_LIST,
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SORTASCENDING | LVS_AUTOARRANGE | WS_BORDER | kTab, 0, 10, 10,
     200, 115},
    {"Button", "&Add...", IDC_ADD_USER, kTab, 0, 10, 130, 50, 14},
    {"Button", "&Modify...", IDC_MODIFY_USER, kTab, 0, 70, 130, 50, 14},
    {"Button", "&Delete", IDC_DELETE_USER, kTab, 0, 130, 130, 50, 14},
    {"Static", "", IDC_STATIC, kLine, 0, 5, 155, 200, 1},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 95, 165, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 155, 165, 50, 14},
};
// LVS_SORTASCENDING places each user by its text, so an item may not land at the index asked for;
// use the index that the insertion returns.
const DLGRESOURCE kLoginUsersDialog = {IDD_LOGIN_USERS, kModal, 0, 0, 0, 217, 186, "Users", kSansSerif, 8, kLoginUsers,
                                       Count(kLoginUsers), nullptr};

// Tab follows the row order: name, directory, browse, OK, Cancel. The browse button starts at x
// 155, two units after the directory box ends (5 + 148 = 153).
const DLGCONTROL kLoginUserEntry[] = {
    {"Static", "User:", IDC_STATIC, kVisible, 0, 5, 5, 160, 8},
    {"Edit", "", IDC_USER_NAME, kText, 0, 5, 15, 148, 14},
    {"Static", "Home Directory:", IDC_STATIC, kVisible, 0, 5, 35, 155, 8},
    {"Edit", "", IDC_HOME_DIRECTORY, kText, 0, 5, 47, 148, 15},
    {"Button", "...", IDC_BROWSE_HOME, kTab, 0, 155, 47, 15, 15},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 65, 70, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 120, 70, 50, 14},
};
const DLGRESOURCE kLoginUserEntryDialog = {IDD_LOGIN_USER_ENTRY, kModal, 0, 0, 0, 177, 86, "User", kSansSerif, 8,
                                           kLoginUserEntry, Count(kLoginUserEntry), nullptr};

// ---- Multi-error dialog.

const DLGCONTROL kMultiError[] = {
    {"Edit", "", IDC_MULTI_ERROR_DETAILS,
     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_BORDER | WS_VSCROLL | WS_HSCROLL | kTab, 0, 7, 6,
     338, 141},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 295, 149, 50, 14},
};
// ES_AUTOHSCROLL with WS_HSCROLL keeps each error on its own line and scrolls sideways instead of
// wrapping. Without ES_WANTRETURN, Enter in the text still presses OK.
const DLGRESOURCE kMultiErrorDialog = {IDD_MULTI_ERROR, kModal, 0, 0, 0, 352, 169, "Dialog", kSansSerif, 8,
                                       kMultiError, Count(kMultiError), nullptr};

// ---- About box: a pop-up without caption, with the Help menu that its bitmap form keeps.

const DLGCONTROL kAbout[] = {
    {"Static", "#5481", IDC_ABOUT_PICTURE, SS_BITMAP | kVisible, 0, 7, 7, 32, 32},
    {"Edit", "", IDC_ABOUT_TEXT, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | kTab, 0, 45, 7, 148, 82},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 75, 95, 50, 14},
};
// The last value attaches a menu, which the dialog owns and destroys with itself. The other
// records leave that member at its default.
const DLGRESOURCE kAboutDialog = {IDD_ABOUT, DS_MODALFRAME | WS_POPUP, 0, 0, 0, 200, 116, nullptr, kSansSerif, 8,
                                  kAbout, Count(kAbout), nullptr, IDR_ABOUT_MENU};

// ---- Object picker: a child dialog with two trees and the buttons between them.

constexpr DWORD kTree = TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | kTab;
// Three columns: trees at 7 to 207 and 298 to 498, buttons between them at 216 to 290. The runs of
// spaces in the captions influence where the BS_MULTILINE text breaks, so keep them when editing.
const DLGCONTROL kObjectTree[] = {
    {"Static", "Available Objects:", IDC_AVAILABLE_LABEL, kVisible, 0, 7, 7, 200, 8},
    {WC_TREEVIEWA, "", IDC_AVAILABLE_TREE, kTree, 0, 7, 18, 200, 208},
    {"Static", "Selected Objects:", IDC_SELECTED_LABEL, kVisible, 0, 298, 7, 200, 8},
    {WC_TREEVIEWA, "", IDC_SELECTED_TREE, kTree, 0, 298, 18, 200, 208},
    {"Button", "&Add >>>", IDC_ADD, kTab, 0, 216, 18, 74, 14},
    {"Button", "Add Directly  &Related >>>", IDC_ADD_DIRECTLY_RELATED, BS_MULTILINE | kTab, 0, 216, 38, 74, 24},
    {"Button", "   Add &Contents               >>>", IDC_ADD_CONTENTS, BS_MULTILINE | BS_CENTER | kTab, 0, 216, 68, 74,
     24},
    {"Button", "   Add All     R&elated >>>", IDC_ADD_ALL_RELATED, BS_MULTILINE | kTab, 0, 216, 98, 74, 24},
    {"Button", "A&dd All >>>", IDC_ADD_ALL, kTab, 0, 216, 128, 74, 14},
    {"Button", "<<< &Remove", IDC_REMOVE, kTab, 0, 216, 158, 74, 14},
    {"Button", "<<< Re&move All", IDC_REMOVE_ALL, kTab, 0, 216, 178, 74, 14},
};
// WS_CHILD means it needs a parent window when created. DS_CONTROL lets Tab in the parent dialog
// move through the controls inside; without it the panel would not join the parent's tab order. It
// starts hidden.
const DLGRESOURCE kObjectTreeDialog = {IDD_OBJECT_TREE, DS_CONTROL | WS_CHILD, 0, 0, 0, 505, 233, nullptr, kSansSerif,
                                       8, kObjectTree, Count(kObjectTree), nullptr};

// ---- Server information ("License Information").

const DLGCONTROL kServerInfo[] = {
    {"Button", "Category", IDC_LICENSES_CATEGORY, BS_GROUPBOX | kVisible, 0, 7, 7, 130, 40},
    {"Button", "&Current Licenses", IDC_LICENSES_CURRENT, BS_AUTORADIOBUTTON | WS_GROUP | kTab, 0, 14, 18, 110, 10},
    {"Button", "&Registered Licenses", IDC_LICENSES_REGISTERED, BS_AUTORADIOBUTTON | kVisible, 0, 14, 31, 110, 10},
    {"Button", "License &Type", IDC_LICENSES_TYPE_GROUP, BS_GROUPBOX | kVisible, 0, 145, 7, 110, 40},
    {"ComboBox", "", IDC_LICENSES_TYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | kTab, 0, 152, 20, 96, 80,
     "Fixed\0Floating\0Read\0FTS Fixed\0FTS Floating\0FTS None\0All\0"},
    {"Static", "Version:", IDC_SERVER_VERSION_LABEL, kVisible, 0, 265, 20, 30, 8},
    {"Edit", "", IDC_SERVER_VERSION, ES_READONLY | kText, 0, 298, 18, 122, 12},
    {"Static", "User Name", IDC_LICENSES_USER_TITLE, kVisible, 0, 7, 55, 95, 8},
    {"Static", "Write License", IDC_LICENSES_WRITE_TITLE, kVisible, 0, 107, 55, 65, 8},
    {"Static", "FTS License", IDC_LICENSES_FTS_TITLE, kVisible, 0, 177, 55, 65, 8},
    {"Static", "Connect Time", IDC_LICENSES_CONNECT_TITLE, kVisible, 0, 247, 55, 85, 8},
    {"Static", "Last Access Time", IDC_LICENSES_ACCESS_TITLE, kVisible, 0, 337, 55, 83, 8},
    {"Static", "Notify Via", IDC_LICENSES_NOTIFY_TITLE, kVisible, 0, 247, 55, 85, 8},
    {"Static", "Email Address", IDC_LICENSES_EMAIL_TITLE, kVisible, 0, 337, 55, 83, 8},
    {WC_LISTVIEWA, "", IDC_LICENSES_LIST, LVS_REPORT | LVS_SORTASCENDING | LVS_NOSORTHEADER | WS_BORDER | kTab, 0, 7, 65,
     413, 100},
    {"Static", "", IDC_LICENSES_TOTALS, kVisible | SS_NOPREFIX, 0, 7, 170, 250, 8},
    {"Button", "Release &User", IDC_LICENSES_RELEASE_USER, WS_TABSTOP | WS_DISABLED, 0, 315, 175, 50, 14},
    {"Button", "Close", IDCANCEL, kTab, 0, 370, 175, 50, 14},
};
// WS_GROUP on the first radio button opens the group and WS_GROUP on the combo box closes it, so
// checking one radio clears only the other. The column titles at x 247 and x 337 come in
// overlapping pairs for two sets of columns. The seven license types are NUL-separated and,
// without CBS_SORT, keep their order, Fixed at 0 and All at 6. A new item must not begin with a
// digit from 0 to 7 right after \0, as the compiler would read both as one octal escape.
const DLGRESOURCE kServerInfoDialog = {IDD_SERVER_INFO, kModal | DS_CONTEXTHELP, 0, 0, 0, 427, 196,
                                       "License Information", kSansSerif, 8, kServerInfo, Count(kServerInfo), nullptr};

// The order differs from that of the definitions above, so find a dialog by its id, not by its
// position. A record left out here cannot be reached from outside, as the namespace is unnamed.
const DLGRESOURCE* const kDialogs[] = {
    &kChooseFolderDialog, &kLoginDialog,      &kServerInfoDialog,    &kObjectTreeDialog,
    &kLoginStatusDialog,  &kMultiErrorDialog, &kLoginAccountDialog,  &kLoginAdvancedDialog,
    &kLoginUsersDialog,   &kLoginUserEntryDialog, &kAboutDialog,     &kLoginErrorDialog,
};

}  // namespace

// The result points into constant data that lives as long as the program, so the caller must not
// free it.
DialogTable LibraryDialogs()
{
    // The count comes from the array's type, 12 at present, and follows kDialogs when an entry is
    // added or removed.
    return {kDialogs, static_cast<uint32_t>(std::size(kDialogs))};
}

}  // namespace vorlixres
