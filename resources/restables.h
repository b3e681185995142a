// The library's resource tables, in the Win32 layer's own resource format. The library registers
// them under its own module at load, as the fall-back, and its localized resource library under
// its module; both drop them at unload. The localized resource library binds these names to its
// own copy (it links with -Bsymbolic), so that it never uses the library's tables.
#pragma once

#include <cstdint>

#include "platform/win32/dlgres.h"
#include "platform/win32/winres.h"

namespace vorlixres {

// Registers every table under the module; a localized resource library (localized set) also
// holds the strings that only it carries.
void RegisterLibraryResources(HINSTANCE module, bool localized);
void UnregisterLibraryResources(HINSTANCE module);

// The tables themselves, for the registration and for tests that walk them.
struct StringTable {
    const STRINGRESOURCE* strings;
    uint32_t count;
};
StringTable LibraryStrings();
StringTable LocalizedOnlyStrings();

struct DialogTable {
    const DLGRESOURCE* const* dialogs;
    uint32_t count;
};
DialogTable LibraryDialogs();

struct EntryTable {
    const RESOURCEENTRY* entries;
    uint32_t count;
};
EntryTable LibraryEntries();

// The style sheet's text, ended by NUL, and the navigation images (navimages.cpp).
extern const char kStyleSheet[];
extern const uint32_t kStyleSheetSize;
extern const unsigned char k_arrow_down[60];
extern const unsigned char k_arrow_right[62];
extern const unsigned char k_hnav_bg[54];
extern const unsigned char k_hnav_lt[70];
extern const unsigned char k_hnav_lt_dis[70];
extern const unsigned char k_hnav_lt_sel[70];
extern const unsigned char k_hnav_mid[52];
extern const unsigned char k_hnav_mid_sel[52];
extern const unsigned char k_hnav_rt[70];
extern const unsigned char k_hnav_rt_dis[70];
extern const unsigned char k_hnav_rt_sel[70];
extern const unsigned char k_vnav_open1[63];
extern const unsigned char k_vnav_open2[64];
extern const unsigned char k_vnav_close1[64];
extern const unsigned char k_vnav_close2[67];

}  // namespace vorlixres
