// HTML Help: the built-in module "hhctrl.ocx" exports HtmlHelpA, which callers reach with
// LoadLibraryA and GetProcAddress. Nothing is shown: each call is recorded, and the help
// commands the library uses answer as the viewer does, with its (hidden) window when the help
// file exists and null when it does not.
#pragma once
#include <string>
#include <vector>

#include "platform/win32/winuser.h"

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_TP_HELP_CONTEXTMENU = 0x0010;  // data: the help table of the control's dialog
constexpr UINT HH_TP_HELP_WM_HELP = 0x0011;
constexpr UINT HH_CLOSE_ALL = 0x0012;

// The file may name a topic after "::" or a window after ">"; the file part decides.
typedef HWND(CALLBACK* HTMLHELPPROCA)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

namespace headless {

struct HTMLHELPRECORD {
    HWND caller;
    std::string file;
    UINT command;
    DWORD_PTR data;
    // For the two popup commands: the help table, pairs of a control id and a help id, up to
    // the 0 that ends it.
    std::vector<DWORD> table;
    HWND answer;
};
// The calls so far, the latest kHtmlHelpLogLimit of them.
constexpr size_t kHtmlHelpLogLimit = 1000;
std::vector<HTMLHELPRECORD> GetHtmlHelpLog();
void ClearHtmlHelpLog();
// Takes the module away (LoadLibraryA("hhctrl.ocx") then fails), or puts it back.
void SetHtmlHelpMissing(bool missing);

}  // namespace headless
