// The library's menus, bitmaps, icons, cursors, the login animation and the HTML support files.
#include <iterator>

#include "platform/win32/winuser.h"
#include "resources/resource.h"
#include "resources/restables.h"

namespace vorlixres {

namespace {

// The picker's context menu: one popup with the five commands.
const MENUTEMPLATEITEM kObjectTreeMenu[] = {
    {MF_POPUP | MF_END, 0, "Context"},
    {0, IDC_ADD, "&Add"},
    {0, IDC_ADD_DIRECTLY_RELATED, "Add Directly &Related"},
    {0, IDC_ADD_CONTENTS, "Add &Contents"},
    {0, IDC_ADD_ALL_RELATED, "Add A&ll Related"},
    {MF_END, IDC_REMOVE, "Remo&ve"},
};

// MF_END closes a level, not the whole menu: on "Help" it ends the top level, on "More" the
// popup's own list. An item added after "More" must take the flag over from it.
const MENUTEMPLATEITEM kAboutMenu[] = {
    {MF_POPUP | MF_END, 0, "Help"},
    {MF_END, ID_HELP_MORE, "More"},
};

// Records only the id, size and colour depth; no pixels are attached. For a strip of images the
// width is the whole strip's: fourteen 16-pixel images give 224.
RESOURCEENTRY Bitmap(uint32_t id, int32_t width, int32_t height, uint16_t bitsPerPixel)
{
    RESOURCEENTRY entry{RT_BITMAP, id};
    entry.width = width;
    entry.height = height;
    entry.bitsPerPixel = bitsPerPixel;
    return entry;
}

RESOURCEENTRY Icon(uint32_t id)
{
    RESOURCEENTRY entry{RT_ICON, id};
    entry.width = 32;
    entry.height = 32;
    return entry;
}

// The hot spot counts from the image's top left corner, so 15, 15 lies near the middle of the 32 x
// 32 cursor and 1, 1 at its corner.
RESOURCEENTRY Cursor(uint32_t id, int16_t hotX, int16_t hotY)
{
    RESOURCEENTRY entry{RT_CURSOR, id};
    entry.width = 32;
    entry.height = 32;
    entry.hotX = hotX;
    entry.hotY = hotY;
    return entry;
}

// The entry keeps the pointer and copies no items, so the array must outlive the entry; the menus
// above have static storage.
RESOURCEENTRY Menu(uint32_t id, const MENUTEMPLATEITEM* items, size_t count)
{
    RESOURCEENTRY entry{RT_MENU, id};
    entry.menu = items;
    entry.menuCount = static_cast<uint32_t>(count);
    return entry;
}

// As with Menu, the bytes stay the caller's and must outlive the entry. The size counts bytes,
// including a closing NUL if the caller counted it.
RESOURCEENTRY Data(const char* type, uint32_t id, const void* data, size_t size)
{
    RESOURCEENTRY entry{type, id};
    entry.data = data;
    entry.size = static_cast<uint32_t>(size);
    return entry;
}

RESOURCEENTRY Animation(uint32_t id, int32_t width, int32_t height, uint32_t frames)
{
    RESOURCEENTRY entry{"AVI", id};
    entry.width = width;
    entry.height = height;
    entry.frames = frames;
    return entry;
}

// Takes the array by reference so that N comes from its declared type: k_arrow_down[60] gives a
// size of 60. A plain pointer would not compile here, and the bounds in restables.h therefore
// decide the registered sizes.
template <size_t N>
RESOURCEENTRY Image(uint32_t id, const unsigned char (&gif)[N])
{
    return Data("BINARY", id, gif, N);
}

}  // namespace

// The returned pointer refers to a static array, so the caller must not free it and may keep it
// after the call.
EntryTable LibraryEntries()
{
    // Made on first use, so that it stands when the library's entry routine registers it from a
    // static constructor, whatever the order of the files' static objects.
    static const RESOURCEENTRY kEntries[] = {
        Menu(IDR_OBJECT_TREE_MENU, kObjectTreeMenu, std::size(kObjectTreeMenu)),
        Menu(IDR_ABOUT_MENU, kAboutMenu, std::size(kAboutMenu)),
        // A strip of fourteen 16 x 16 images in 16 colours, one per object type.
        Bitmap(IDB_OBJECT_TYPES, 14 * 16, 16, 4),
        Bitmap(IDB_LOGIN_BANNER, 417, 60, 8),
        Bitmap(IDB_SERVER_STATES, 2 * 16, 16, 4),
        Bitmap(IDB_ABOUT, 320, 240, 8),
        Icon(IDI_ACCOUNT),
        Icon(IDI_PREF_SERVER_ACTIVE),
        Icon(IDI_PREF_SERVER_NONE),
        Cursor(IDC_CURSOR_ADD_RELATED, 1, 1),
        Cursor(IDC_CURSOR_NO_DROP, 15, 15),
        Animation(IDR_LOGIN_ANIMATION, 48, 50, 12),
        // The style sheet's data ends with its NUL: readers take the text up to it.
        Data("TEXT", IDR_STYLE_SHEET, kStyleSheet, kStyleSheetSize),
        Image(IDR_IMAGE_ARROW_DOWN, k_arrow_down),
        Image(IDR_IMAGE_ARROW_RIGHT, k_arrow_right),
        Image(IDR_IMAGE_HNAV_BG, k_hnav_bg),
        Image(IDR_IMAGE_HNAV_LT, k_hnav_lt),
        Image(IDR_IMAGE_HNAV_LT_DIS, k_hnav_lt_dis),
        Image(IDR_IMAGE_HNAV_LT_SEL, k_hnav_lt_sel),
        Image(IDR_IMAGE_HNAV_MID, k_hnav_mid),
        Image(IDR_IMAGE_HNAV_MID_SEL, k_hnav_mid_sel),
        Image(IDR_IMAGE_HNAV_RT, k_hnav_rt),
        Image(IDR_IMAGE_HNAV_RT_DIS, k_hnav_rt_dis),
        Image(IDR_IMAGE_HNAV_RT_SEL, k_hnav_rt_sel),
        Image(IDR_IMAGE_VNAV_OPEN1, k_vnav_open1),
        Image(IDR_IMAGE_VNAV_OPEN2, k_vnav_open2),
        Image(IDR_IMAGE_VNAV_CLOSE1, k_vnav_close1),
        Image(IDR_IMAGE_VNAV_CLOSE2, k_vnav_close2),
    };
    return {kEntries, static_cast<uint32_t>(std::size(kEntries))};
}

void RegisterLibraryResources(HINSTANCE module, bool localized)
{
    StringTable strings = LibraryStrings();
    RegisterStringResources(module, strings.strings, strings.count);
    if (localized) {
        // These strings go under the same module as the main table, in a second call. The
        // localized library's DllMain passes true and so gets here.
        StringTable only = LocalizedOnlyStrings();
        RegisterStringResources(module, only.strings, only.count);
    }
    DialogTable dialogs = LibraryDialogs();
    RegisterDialogResources(module, dialogs.dialogs, dialogs.count);
    EntryTable entries = LibraryEntries();
    RegisterModuleResources(module, entries.entries, entries.count);
}

// Removal goes by module handle and names no table, so the handle must be the one given to
// RegisterLibraryResources; DllMain passes its own at both attach and detach.
void UnregisterLibraryResources(HINSTANCE module)
{
    UnregisterModuleResources(module);
    UnregisterDialogResources(module);
}

}  // namespace vorlixres
