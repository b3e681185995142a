// Two window routines of the library and its hosts: bringing a window to the foreground, and
// merging one menu's items into another.
#pragma once

#include "platform/win32/wintypes.h"

class CMenu;

// Restores the window when it is minimized and makes it the foreground window, trying harder on
// the systems that refuse a plain request; 1 when it is the foreground window at the end.
int NSetForegroundWindow(HWND window);

// Copies the source's items into the target, each popup as a new popup of the target's own.
// They go before the target's first "Window", "?" or "Help" item (its text without '&'), the
// popups at the target's end when it has none of these and the command items at its front. Below
// the top level a separator parts them from the target's own items. 1 on success; at the first
// failure 0, with the items inserted until then left in place.
int NMergeMenu(CMenu* target, const CMenu* source, bool topLevel);
