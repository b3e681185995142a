// The resources of a module beyond dialog templates, in our own format: menus, bitmaps, icons,
// cursors and animations. A module registers its table once; LoadMenu, LoadBitmap, LoadIcon,
// LoadCursor, LoadImage, ImageList_LoadImage and the animation control find entries by type and id
// among those of the instance they are given.
#pragma once
#include "platform/win32/wintypes.h"

inline LPCSTR ResourceType(WORD type) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(type)); }
inline const LPCSTR RT_CURSOR = ResourceType(1);
inline const LPCSTR RT_BITMAP = ResourceType(2);
inline const LPCSTR RT_ICON = ResourceType(3);
inline const LPCSTR RT_MENU = ResourceType(4);
inline const LPCSTR RT_DIALOG = ResourceType(5);

// One item of a menu, in the order of the system's menu templates: the items of a popup follow
// it, and MF_END marks the last item of the menu or popup it closes. Flags are MF_POPUP,
// MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED and MF_END.
struct MENUTEMPLATEITEM {
    UINT flags;
    UINT id;
    const char* text;
};

struct RESOURCEENTRY {
    LPCSTR type;  // RT_BITMAP, RT_ICON, RT_CURSOR, RT_MENU, or a named type such as "AVI"
    uint32_t id;
    int32_t width = 0;   // bitmaps, icons, cursors; the frame size of an animation
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;  // bitmaps
    int16_t hotX = 0;           // cursors
    int16_t hotY = 0;
    uint32_t frames = 0;        // animations
    const MENUTEMPLATEITEM* menu = nullptr;
    uint32_t menuCount = 0;
};

// The table must outlive its registration; a second table of the same module adds to the first.
BOOL RegisterModuleResources(HINSTANCE module, const RESOURCEENTRY* entries, uint32_t count);
void UnregisterModuleResources(HINSTANCE module);
// The entry of a type and name ("#123" or an integer id), or null.
const RESOURCEENTRY* FindModuleResource(HINSTANCE module, LPCSTR type, LPCSTR name);
