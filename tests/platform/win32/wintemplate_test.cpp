// What a dialog template gives beyond its controls: the menu of a popup dialog, destroyed with the
// dialog, and the first entries of its combo and list boxes.
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

namespace wintemplate_test {

// The number serves as an identity under which the tables are registered and found again. It
// refers to no loaded module.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x6A00);

// MF_END marks the last item of its level. "&Help" is both a popup and the last top-level item,
// and "More" closes the list inside it.
const MENUTEMPLATEITEM kMenu[] = {
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, 7001, "More"},
};
// The menu fields are assigned after the type and id, and the count must match the number of items
// in kMenu. The id 700 is the one that kWithMenu names.
RESOURCEENTRY MenuEntry()
{
    RESOURCEENTRY entry{RT_MENU, 700};
    entry.menu = kMenu;
    entry.menuCount = 2;
    return entry;
}
const RESOURCEENTRY kEntries[] = {MenuEntry()};

// Each entry ends in a NUL and the literal's own final NUL ends the list, so the combo box gets
// three entries and the list box two. The edit control carries a list as well, to show that it is
// left out.
const DLGCONTROL kControls[] = {
    {"ComboBox", "", 10, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 80, 60, "Fixed\0Floating\0All\0"},
    {"ListBox", "", 11, LBS_NOTIFY | WS_BORDER | WS_VISIBLE, 0, 5, 25, 80, 40, "one\0two\0"},
    {"Edit", "", 12, WS_BORDER | WS_VISIBLE, 0, 5, 70, 80, 12, "ignored\0"},
};
// Both templates share size, style and controls and differ in id, title and menu, so a difference
// in window height can be put down to the menu.
const DLGRESOURCE kWithMenu = {701, DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 90, "Menu", "MS Sans Serif",
                               8, kControls, 3, nullptr, 700};
// The menu field is left out and so is zero, which means no menu.
const DLGRESOURCE kWithoutMenu = {702, DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 90, "Plain",
                                  "MS Sans Serif", 8, kControls, 3, nullptr};
const DLGRESOURCE* const kDialogs[] = {&kWithMenu, &kWithoutMenu};

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogTemplateTest : public ::testing::Test
{
protected:
    // Both tables are in place before a test creates a dialog, since templates and menus are
    // looked up by module and id.
    void SetUp() override
    {
        RegisterModuleResources(kModule, kEntries, 1);
        RegisterDialogResources(kModule, kDialogs, 2);
    }
    void TearDown() override
    {
        UnregisterModuleResources(kModule);
        UnregisterDialogResources(kModule);
    }
};

TEST_F(DialogTemplateTest, APopupShowsItsTemplatesMenuUntilItIsDestroyed)
{
    HWND withMenu = CreateDialogParamA(kModule, MAKEINTRESOURCEA(701), nullptr, QuietDialog, 0);
    HWND plain = CreateDialogParamA(kModule, MAKEINTRESOURCEA(702), nullptr, QuietDialog, 0);
    ASSERT_NE(withMenu, nullptr);
    ASSERT_NE(plain, nullptr);
    HMENU menu = GetMenu(withMenu);
    ASSERT_NE(menu, nullptr);
    // Reaching command 7001 through the first popup proves that the nesting of the template was
    // kept.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 7001u);
    EXPECT_EQ(GetMenu(plain), nullptr);
    // The template's size describes the client area. A menu bar must therefore make the window
    // taller and may not take space from the controls.
    RECT a{}, b{}, ca{}, cb{};
    GetWindowRect(withMenu, &a);
    GetWindowRect(plain, &b);
    GetClientRect(withMenu, &ca);
    GetClientRect(plain, &cb);
    EXPECT_EQ(ca.bottom, cb.bottom) << "the same client area";
    EXPECT_GT(a.bottom - a.top, b.bottom - b.top) << "the menu bar adds to the window";
    DestroyWindow(withMenu);
    DestroyWindow(plain);
    // The menu belongs to the dialog and the test never destroys it. Its handle must be invalid
    // once the window is gone.
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(DialogTemplateTest, ComboAndListBoxesGetTheirFirstEntries)
{
    HWND dialog = CreateDialogParamA(kModule, MAKEINTRESOURCEA(702), nullptr, QuietDialog, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 10, CB_GETCOUNT, 0, 0), 3);
    char text[32] = "";
    // Indexes start at 0, so 1 is the second entry. Reading one from the middle shows that the
    // list was split at its NULs.
    SendDlgItemMessageA(dialog, 10, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Floating");
    EXPECT_EQ(SendDlgItemMessageA(dialog, 11, LB_GETCOUNT, 0, 0), 2);
    SendDlgItemMessageA(dialog, 11, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "two");
    // The buffer still holds "two" from the list box, so an empty text here was really written by
    // the call.
    GetDlgItemTextA(dialog, 12, text, sizeof text);
    EXPECT_STREQ(text, "") << "an edit takes no entries";
    DestroyWindow(dialog);
}

} // namespace wintemplate_test
