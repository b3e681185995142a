// The headless window system's own calls, beyond the Win32 ones: the timer clock that tests
// can drive, the modal loops that the class library and the test driver share, input as a
// person gives it, and the record of what was drawn and of shown message boxes.
#pragma once
#include <string>
#include <vector>

#include "platform/win32/commctrl.h"
#include "platform/win32/winuser.h"

namespace headless {

// ---- Timer clock ---------------------------------------------------------------------------
// Timers run on the real monotonic clock until a test switches to the test clock, which moves
// only by AdvanceTestClock. Switching keeps the current reading, so due times stay in place.
void UseTestClock(bool on);
bool UsingTestClock();
void AdvanceTestClock(DWORD milliseconds);
DWORD TimerClockNow();

// ---- Kernel census --------------------------------------------------------------------------
// For tests that show that nothing is left behind: the kernel handles open in the process, and
// the threads known to the layer that have not yet ended (every thread that called into it).
size_t OpenKernelHandleCount();
size_t RunningThreadCount();

// ---- Modal loops ---------------------------------------------------------------------------
// How the owner of a modal loop handles one message (the class library lets its windows
// pre-translate first); null means IsDialogMessage, then TranslateMessage and DispatchMessage.
typedef void (*MODALPROC)(void* context, MSG* msg);

// Runs the modal loop of a dialog until EndDialog or WM_QUIT (which is posted again) and
// returns the end code. The dialog is shown first, whether or not its template asked for WS_VISIBLE.
INT_PTR RunModalLoop(HWND dialog, MODALPROC process, void* context);

// DialogBoxIndirectParam with the loop's owner handling each message (see RunModalLoop).
INT_PTR RunModalDialog(HINSTANCE instance, const DLGRESOURCE* dialog, HWND parent, DLGPROC proc, LPARAM param,
                       MODALPROC process, void* context);

// The dialog of this thread's innermost modal loop, or null.
HWND GetModalDialog();

// Handles every message now waiting in this thread's queue as the innermost modal loop would
// (with no loop running: IsDialogMessage for messages to a dialog, else translate and
// dispatch). Returns the number of messages handled.
int PumpWaitingMessages();

// Called on the dialog's thread when a modal loop first finds nothing to do.
typedef void (*MODALIDLEHOOK)(HWND dialog);
MODALIDLEHOOK SetModalIdleHook(MODALIDLEHOOK hook);

// The template id a dialog was created from, 0 for none.
uint32_t GetDialogTemplateId(HWND dialog);

struct MESSAGEBOXINFO {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
// Whether the window is a message box, with what it was shown with.
bool GetMessageBoxInfo(HWND hwnd, MESSAGEBOXINFO* info);

// ---- Input ---------------------------------------------------------------------------------
// Input is queued to the thread that owns the window it goes to: keys to the focus window of
// the foreground window's thread (the active window when nothing has the focus), mouse
// messages to the window that holds the capture or else the one under the point. A double
// click is given as WM_LBUTTONDBLCLK; it reaches a window whose class lacks CS_DBLCLKS as a
// button-down. The key state that GetKeyState reports follows the messages as they are read.
BOOL InjectKey(UINT virtualKey, bool down);
BOOL InjectChar(uint32_t codePoint);  // typed text that has no key: VK_PACKET
BOOL InjectMouse(UINT message, POINT screen);

// ---- Records -------------------------------------------------------------------------------
struct DRAWRECORD {
    HWND hwnd;          // the window of the device context, null for memory contexts
    std::string call;   // "TextOut", "DrawText", "FillRect", "BitBlt", "DrawIcon" ...
    std::string text;
    RECT rect;
    COLORREF textColor;
    COLORREF backColor;
    UINT format = 0;  // DrawText's DT_ flags
    LONG weight = 0;  // the weight of the font selected into the context
};
// The latest drawing calls; past kDrawLogLimit records the older half is dropped.
constexpr size_t kDrawLogLimit = 10000;
std::vector<DRAWRECORD> GetDrawLog();
void ClearDrawLog();

// ---- Popup menus ---------------------------------------------------------------------------
// A popup menu as it was tracked: each item with its command, text, MF_ state (MF_GRAYED,
// MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP) and, for a popup, its items.
struct MENUITEMRECORD {
    UINT id;
    std::string text;
    UINT state;
    std::vector<MENUITEMRECORD> items;
};
struct POPUPMENURECORD {
    HWND owner;
    POINT point;
    UINT flags;
    std::vector<MENUITEMRECORD> items;
    UINT chosen;  // 0: the menu was dismissed
};
// TrackPopupMenu asks the handler which command a person chooses, after the owner has prepared
// the menu (WM_INITMENUPOPUP); 0, or a command that is not an enabled item of the menu, dismisses
// it. Without a handler every menu is dismissed. Each menu tracked is kept with the command
// chosen, the latest kPopupMenuLogLimit of them.
typedef UINT (*POPUPMENUHANDLER)(const POPUPMENURECORD& menu);
POPUPMENUHANDLER SetPopupMenuHandler(POPUPMENUHANDLER handler);
constexpr size_t kPopupMenuLogLimit = 1000;
std::vector<POPUPMENURECORD> GetPopupMenuLog();
void ClearPopupMenuLog();

// ---- Image lists ----------------------------------------------------------------------------
// What image lists were asked to draw and how images were dragged, in order: "Draw" (style: the
// ILD_ flags with the overlay), "BeginDrag", "DragEnter", "DragMove", "DragShowNolock" (style: 1
// to show, 0 to hide), "DragLeave", "EndDrag". Points are those given to the call; hwnd is the
// window drawn in or locked for the drag. Past kImageListLogLimit the older half is dropped.
struct IMAGELISTRECORD {
    std::string call;
    HIMAGELIST list;
    int image;
    HWND hwnd;
    POINT point;
    UINT style;
};
constexpr size_t kImageListLogLimit = 10000;
std::vector<IMAGELISTRECORD> GetImageListLog();
void ClearImageListLog();

// ---- Animations -----------------------------------------------------------------------------
// What an animation control holds: the clip it opened (0: none) with its frame count, and the
// last play asked for. Frames are not shown; a clip that plays keeps playing until it is stopped.
struct ANIMATIONINFO {
    uint32_t clip;
    uint32_t frames;
    bool playing;
    UINT from;
    UINT to;
    UINT repeat;
};
bool GetAnimationInfo(HWND animation, ANIMATIONINFO* info);

}  // namespace headless
