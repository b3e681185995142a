// Dialog templates in our own resource format: the dialog and its controls with ids, texts,
// classes, styles and rectangles in dialog units. Controls are created with WS_CHILD added
// to the style given; WS_VISIBLE and WS_TABSTOP are taken as written. A control text of the
// form "#123" names an icon or bitmap resource of the dialog's module (picture statics).
#pragma once
#include "platform/win32/wintypes.h"

// The control id of controls that nobody addresses.
constexpr int IDC_STATIC = (-1);

struct DLGCONTROL {
    const char* className;  // "Button", "Edit", "Static", "ListBox", "ComboBox", "ComboBoxEx32" ...
    const char* text;
    int32_t id;
    DWORD style;
    DWORD exStyle;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    // The first entries of a combo box or list box ("ComboBox", "ListBox"): texts each ended by
    // NUL, the last by a second NUL; added in order when the dialog is made.
    const char* items = nullptr;
};

struct DLGRESOURCE {
    uint32_t id;            // the template id the dialog was loaded under
    DWORD style;            // DS_SETFONT is implied by a font name
    DWORD exStyle;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    const char* caption;
    const char* fontName;   // null: the system font
    uint16_t pointSize;
    const DLGCONTROL* controls;
    uint32_t controlCount;
    const char* className;  // null: the standard dialog class
    uint32_t menu = 0;      // the menu resource of the dialog's module that a popup dialog shows; 0: none
};

// The dialog templates a module holds; CreateDialogParam and DialogBoxParam find a template
// by id among those of the instance they are given. The table must outlive its registration.
BOOL RegisterDialogResources(HINSTANCE module, const DLGRESOURCE* const* templates, uint32_t count);
void UnregisterDialogResources(HINSTANCE module);
const DLGRESOURCE* FindDialogResource(HINSTANCE module, uint32_t id);
