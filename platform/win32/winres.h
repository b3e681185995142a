// The resources of a module beyond dialog templates, in our own format: menus, bitmaps, icons,
// cursors, animations, data of named types ("TEXT", "BINARY") and string tables. A module registers
// its tables once; LoadMenu, LoadBitmap, LoadIcon, LoadCursor, LoadImage, ImageList_LoadImage,
// LoadString, FindResource and the animation control find entries by type and id among those of the
// instance they are given.
#pragma once
#include "platform/win32/wintypes.h"

inline LPCSTR ResourceType(WORD type) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(type)); }
inline const LPCSTR RT_CURSOR = ResourceType(1);
inline const LPCSTR RT_BITMAP = ResourceType(2);
inline const LPCSTR RT_ICON = ResourceType(3);
inline const LPCSTR RT_MENU = ResourceType(4);
inline const LPCSTR RT_DIALOG = ResourceType(5);
inline const LPCSTR RT_STRING = ResourceType(6);
inline const LPCSTR RT_RCDATA = ResourceType(10);
// A module's version, id 1: its data is the version text (UTF-8, not ended by NUL).
inline const LPCSTR RT_VERSION = ResourceType(16);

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
    const void* data = nullptr;  // the bytes of a named type such as "TEXT" or "BINARY"
    uint32_t size = 0;
};

// The table must outlive its registration; a second table of the same module adds to the first.
BOOL RegisterModuleResources(HINSTANCE module, const RESOURCEENTRY* entries, uint32_t count);
// Forgets the module's entries and strings.
void UnregisterModuleResources(HINSTANCE module);
// The entry of a type and name ("#123" or an integer id), or null.
const RESOURCEENTRY* FindModuleResource(HINSTANCE module, LPCSTR type, LPCSTR name);

// One string of a module's string table. The table must outlive its registration; a second table
// of the same module adds to the first.
struct STRINGRESOURCE {
    uint32_t id;
    const char* text;
};
BOOL RegisterStringResources(HINSTANCE module, const STRINGRESOURCE* strings, uint32_t count);

// Copies the string into buffer without splitting a UTF-8 character and returns the bytes copied;
// 0 with ERROR_RESOURCE_NAME_NOT_FOUND when the module has no such string. A size of 0 puts a
// pointer to the read-only string itself into buffer (which then points to a const char*).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// A found resource and its data. The data of a dialog is its DLGRESOURCE, of a menu its items, of a
// named type the bytes it was registered with, and of a bitmap, icon, cursor or animation its
// RESOURCEENTRY. Handles stay valid while the process runs; nothing needs freeing.
struct HRSRC__;
typedef HRSRC__* HRSRC;
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

inline constexpr auto& LoadString = LoadStringA;
inline constexpr auto& FindResource = FindResourceA;
