// Two window routines of the library and its hosts: bringing a window to the foreground, and
// merging one menu's items into another.
#pragma once

#include "platform/win32/wintypes.h"

class CMenu;

// Restores the window when it is minimized and makes it the foreground window, trying harder on
// the systems that refuse a plain request; 1 when it is the foreground window at the end.
int NSetForegroundWindow(HWND window);

// Copies the source's items into the target, each popup as a new popup of the target's own.
// They go in order before the target's first "Window", "?" or "Help" item (its text without '&');
// when it has none, at its end for a source that begins with a popup and at its front for one that
// begins with a command. Below the top level a separator is first appended to a target that has
// items. 1 on success; at the first failure 0, with the items inserted until then left in place.
int NMergeMenu(CMenu* target, const CMenu* source, bool topLevel);
