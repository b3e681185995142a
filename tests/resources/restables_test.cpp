// The library's resources, as the Win32 layer finds them in the library and in its localized
// resource library: strings, dialog templates that build with every control, menus, bitmaps for
// image lists, icons, cursors, the login animation, the style sheet and the navigation images.
#include "resources/restables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/vorlixmodule.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/windows.h"
#include "resources/resource.h"

namespace restables_test {

// With a buffer size of 0, LoadStringA stores a pointer to the string itself instead of copying
// it, which is why the address of a pointer is passed as the buffer. An unknown id and an empty
// string both come back as "".
std::string StringOf(HINSTANCE module, UINT id)
{
    const char* text = nullptr;
    return LoadStringA(module, id, reinterpret_cast<LPSTR>(&text), 0) > 0 && text != nullptr ? text : "";
}

// Answering TRUE to WM_INITDIALOG leaves the initial focus to the dialog manager. Other messages
// get their default handling, so the dialogs show what their templates alone produce.
INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The data of a resource of a named type, empty when the module has none.
std::string DataOf(HINSTANCE module, UINT id, const char* type)
{
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (resource == nullptr) {
        return "";
    }
    // The length comes from SizeofResource and not from a search for a NUL, so binary data and the
    // NUL at the end of the style sheet are kept.
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    return std::string(data, SizeofResource(module, resource));
}

TEST(LibraryResources, StringIdsAreUniqueAndOnlyTheLocalizedLibraryHoldsItsOwn)
{
    // One set serves both tables, so an id used once in each of them is also found as a duplicate.
    std::set<unsigned> ids;
    const vorlixres::StringTable strings = vorlixres::LibraryStrings();
    for (uint32_t i = 0; i < strings.count; ++i) {
        EXPECT_TRUE(ids.insert(strings.strings[i].id).second) << strings.strings[i].id;
    }
    const vorlixres::StringTable only = vorlixres::LocalizedOnlyStrings();
    for (uint32_t i = 0; i < only.count; ++i) {
        EXPECT_TRUE(ids.insert(only.strings[i].id).second) << only.strings[i].id;
        // The library itself must answer nothing for these ids, while the localized library has
        // the text.
        EXPECT_EQ(StringOf(GetLibraryModuleHandle(), only.strings[i].id), "");
        EXPECT_EQ(StringOf(GetLocalizedResourceHandle(), only.strings[i].id), only.strings[i].text);
    }
}

// Each check runs on the library and on its localized resource library.
class ModuleResourcesTest : public ::testing::TestWithParam<bool>
{
protected:
    // The parameter selects the module: true is the localized resource library and false is the
    // library itself.
    HINSTANCE Module() const { return GetParam() ? GetLocalizedResourceHandle() : GetLibraryModuleHandle(); }
};

TEST_P(ModuleResourcesTest, EveryStringIsThere)
{
    ASSERT_NE(Module(), nullptr);
    const vorlixres::StringTable strings = vorlixres::LibraryStrings();
    for (uint32_t i = 0; i < strings.count; ++i) {
        EXPECT_EQ(StringOf(Module(), strings.strings[i].id), strings.strings[i].text) << strings.strings[i].id;
    }
    // The table is compared with itself above, so these two texts are spelled out, including a
    // placeholder with line breaks and a trailing space that are easily lost.
    EXPECT_EQ(StringOf(Module(), IDS_FOLDER_CREATE_PROMPT), "%1\n\nThis folder does not exist - create?");
    EXPECT_EQ(StringOf(Module(), IDS_ABOUT_TITLE), "About ");
}

TEST_P(ModuleResourcesTest, EveryDialogBuildsWithAllItsControls)
{
    // The common control classes have to be registered first, because a dialog whose template
    // names an unknown window class is not created.
    InitCommonControls();
    // Templates with WS_CHILD need a parent window; the others are created without one.
    HWND host = CreateWindowExA(0, "Static", "host", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    const vorlixres::DialogTable dialogs = vorlixres::LibraryDialogs();
    std::set<uint32_t> templates;
    for (uint32_t i = 0; i < dialogs.count; ++i) {
        const DLGRESOURCE* t = dialogs.dialogs[i];
        EXPECT_TRUE(templates.insert(t->id).second) << t->id;
        // The number of controls is compared before the dialog is built, so the loop over the
        // table's controls also covers those of the template found.
        const DLGRESOURCE* found = FindDialogResource(Module(), t->id);
        ASSERT_NE(found, nullptr) << t->id;
        EXPECT_EQ(found->controlCount, t->controlCount);
        // The localized resource library registers its own copy of the tables.
        EXPECT_EQ(found == t, !GetParam()) << t->id;
        HWND dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(t->id), (t->style & WS_CHILD) ? host : nullptr,
                                         QuietDialog, 0);
        ASSERT_NE(dialog, nullptr) << t->id;
        std::set<int> ids;
        for (uint32_t c = 0; c < t->controlCount; ++c) {
            const int id = t->controls[c].id;
            // Labels may share IDC_STATIC, so they are neither unique nor findable by id. All
            // other ids must occur once per template, as GetDlgItem returns a single window.
            if (id == IDC_STATIC) {
                continue;
            }
            EXPECT_TRUE(ids.insert(id).second) << t->id << ": control " << id << " twice";
            EXPECT_NE(GetDlgItem(dialog, id), nullptr) << t->id << ": control " << id;
        }
        DestroyWindow(dialog);
    }
    // This number has to be changed together with the table when a dialog is added or removed.
    EXPECT_EQ(templates.size(), 12u);
    DestroyWindow(host);
}

TEST_P(ModuleResourcesTest, TemplatesCarryTheirMenuListEntriesAndHiddenControls)
{
    InitCommonControls();
    HWND info = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_SERVER_INFO), nullptr, QuietDialog, 0);
    ASSERT_NE(info, nullptr);
    // There are seven entries, so index 6 is the last one. Reading it shows that the list was
    // taken to its end.
    EXPECT_EQ(SendDlgItemMessageA(info, IDC_LICENSES_TYPE, CB_GETCOUNT, 0, 0), 7);
    char item[32] = "";
    SendDlgItemMessageA(info, IDC_LICENSES_TYPE, CB_GETLBTEXT, 6, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "All");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(info, IDC_LICENSES_RELEASE_USER)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(info, IDC_LICENSES_RELEASE_USER)));
    DestroyWindow(info);

    HWND about = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_ABOUT), nullptr, QuietDialog, 0);
    ASSERT_NE(about, nullptr);
    // The menu comes from the template and goes away with the dialog, so it is not destroyed
    // separately.
    HMENU help = GetSubMenu(GetMenu(about), 0);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(GetMenuItemID(help, 0), ID_HELP_MORE);
    DestroyWindow(about);

    HWND login = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_LOGIN), nullptr, QuietDialog, 0);
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(login, IDC_LOGIN_LINE_COMPACT)));
    EXPECT_TRUE(GetWindowLongA(login, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
    DestroyWindow(login);
}

TEST_P(ModuleResourcesTest, MenusImagesCursorsAndTheAnimation)
{
    HMENU menu = LoadMenuA(Module(), MAKEINTRESOURCEA(IDR_OBJECT_TREE_MENU));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 5);
    // The commands are listed in the order of the menu, and the position is compared along with
    // the id.
    const UINT commands[] = {IDC_ADD, IDC_ADD_DIRECTLY_RELATED, IDC_ADD_CONTENTS, IDC_ADD_ALL_RELATED, IDC_REMOVE};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetMenuItemID(popup, i), commands[i]);
    }
    DestroyMenu(menu);

    // The bitmap is a strip that is cut into images 16 pixels wide, so 14 images correspond to a
    // width of 224. RGB(255, 0, 255) is the colour treated as transparent; the second strip uses
    // CLR_NONE and has no such colour.
    HIMAGELIST types = ImageList_LoadBitmap(Module(), MAKEINTRESOURCEA(IDB_OBJECT_TYPES), 16, 1, RGB(255, 0, 255));
    EXPECT_EQ(ImageList_GetImageCount(types), 14);
    ImageList_Destroy(types);
    HIMAGELIST states = ImageList_LoadBitmap(Module(), MAKEINTRESOURCEA(IDB_SERVER_STATES), 16, 1, CLR_NONE);
    EXPECT_EQ(ImageList_GetImageCount(states), 2);
    ImageList_Destroy(states);
    EXPECT_NE(LoadBitmapA(Module(), MAKEINTRESOURCEA(IDB_LOGIN_BANNER)), nullptr);
    EXPECT_NE(LoadBitmapA(Module(), MAKEINTRESOURCEA(IDB_ABOUT)), nullptr);

    for (UINT icon : {IDI_ACCOUNT, IDI_PREF_SERVER_ACTIVE, IDI_PREF_SERVER_NONE}) {
        EXPECT_NE(LoadIconA(Module(), MAKEINTRESOURCEA(icon)), nullptr) << icon;
    }
    // The hot spot is the pixel that counts as the pointer's position, so a wrong one would shift
    // where a drop lands.
    const struct {
        UINT id;
        DWORD hotX;
        DWORD hotY;
    } cursors[] = {{IDC_CURSOR_ADD_RELATED, 1, 1}, {IDC_CURSOR_NO_DROP, 15, 15}};
    for (const auto& cursor : cursors) {
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(LoadCursorA(Module(), MAKEINTRESOURCEA(cursor.id)), &info)) << cursor.id;
        EXPECT_EQ(info.xHotspot, cursor.hotX);
        EXPECT_EQ(info.yHotspot, cursor.hotY);
    }
    const RESOURCEENTRY* clip = FindModuleResource(Module(), "AVI", MAKEINTRESOURCEA(IDR_LOGIN_ANIMATION));
    ASSERT_NE(clip, nullptr);
    // A single frame would be a still picture and no animation.
    EXPECT_GT(clip->frames, 1u);
}

TEST_P(ModuleResourcesTest, TheStyleSheetAndTheNavigationImages)
{
    const std::string sheet = DataOf(Module(), IDR_STYLE_SHEET, "TEXT");
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(sheet.back(), '\0') << "readers take the text up to its NUL";
    for (const char* style : {".HomeListAppTable", ".HomeListAppFirstStyle", ".HomeListAppStyle", ".HomeListEPTStyle",
                              ".VNav", ".HNav"}) {
        EXPECT_NE(sheet.find(style), std::string::npos) << style;
    }
    // The names follow the order of the ids from IDR_IMAGE_ARROW_DOWN to IDR_IMAGE_VNAV_CLOSE2,
    // which must be consecutive. An image added in between needs its name at the same place, or
    // the index below picks the wrong one.
    const char* const images[] = {"arrow_down",  "arrow_right", "hnav_bg",    "hnav_lt",     "hnav_lt_dis",
                                  "hnav_lt_sel", "hnav_mid",    "hnav_mid_sel", "hnav_rt",   "hnav_rt_dis",
                                  "hnav_rt_sel", "vnav_open1",  "vnav_open2", "vnav_close1", "vnav_close2"};
    for (UINT id = IDR_IMAGE_ARROW_DOWN; id <= IDR_IMAGE_VNAV_CLOSE2; ++id) {
        const char* name = images[id - IDR_IMAGE_ARROW_DOWN];
        // The sheet refers to the images by file name and the module holds them by id. This check
        // ties the two together.
        EXPECT_NE(sheet.find(std::string("url(images/") + name + ".gif)"), std::string::npos) << name;
        const std::string gif = DataOf(Module(), id, "BINARY");
        // The check stops the test when the data is too short, which also protects the fixed
        // offsets up to 9 read below.
        ASSERT_GE(gif.size(), 30u) << name;
        EXPECT_LE(gif.size(), 553u) << name;
        EXPECT_EQ(gif.substr(0, 6), "GIF89a") << name;
        // 0x3B is the trailer that ends a GIF, so data cut short is noticed here.
        EXPECT_EQ(gif.back(), '\x3B') << name;
        // Width and height are stored with the low byte first: 0x10 followed by 0x01 gives 16 +
        // 256 = 272. The casts keep bytes from 0x80 upwards from becoming negative where char is
        // signed.
        const int width = static_cast<unsigned char>(gif[6]) | static_cast<unsigned char>(gif[7]) << 8;
        const int height = static_cast<unsigned char>(gif[8]) | static_cast<unsigned char>(gif[9]) << 8;
        EXPECT_GT(width, 0) << name;
        EXPECT_GT(height, 0) << name;
    }
}

// The function gives the two runs readable names in the test output in place of their index.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleResourcesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Localized" : "Library");
                         });

} // namespace restables_test
