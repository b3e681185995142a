// Internals shared by the parts of the window system: the process-wide window table, the
// window classes, the per-thread window state and the helpers that walk them. Everything here
// is guarded by one mutex; window procedures are always called with it released.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/headless.h"
#include "platform/win32/w32kernel.h"
#include "platform/win32/w32util.h"
#include "platform/win32/winuser.h"

namespace wnd {

using headless::MESSAGEBOXINFO;
using headless::MODALPROC;
using w32::CopyText;
using w32::EqualNoCase;
using w32::LowerCase;

// The window system shares the kernel's lock and wake-up with the message queues.
inline std::mutex& TableMutex() { return w32::KernelMutex(); }
using Lock = w32::KernelLock;

struct WndClass {
    std::string name;     // lower case, the key
    std::string display;  // as registered
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<BYTE> extra;
    bool system = false;
};

// State of a built-in control, kept with its window; used only on the owning thread.
struct ControlState {
    virtual ~ControlState() = default;
};

// What a dialog window keeps beyond a plain window.
struct DialogState {
    DLGPROC proc = nullptr;
    LONG_PTR msgResult = 0;
    LONG_PTR user = 0;
    UINT defId = IDOK;  // a dialog without a default push button answers IDOK
    HWND savedFocus = nullptr;  // saved when the dialog is deactivated or hidden
    HFONT font = nullptr;
    bool ownsFont = false;
    HMENU templateMenu = nullptr;  // the template's menu, destroyed with the dialog
    bool ended = false;
    INT_PTR result = 0;
    uint32_t templateId = 0;
    bool showPending = false;  // a modal dialog shows when its loop starts
    HWND disabledOwner = nullptr;
    bool messageBox = false;
    MESSAGEBOXINFO box;
};

struct Wnd {
    HWND handle = nullptr;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    RECT rect{};    // window rectangle in the parent's client coordinates (screen for top level)
    RECT client{};  // client rectangle relative to the window's top-left corner
    RECT normal{};  // the rectangle to restore while minimized or maximized
    HWND parent = nullptr;  // the desktop for top-level windows
    HWND owner = nullptr;
    std::vector<HWND> children;  // z-order, top first
    UINT_PTR id = 0;             // control id of a child, menu of a top-level window
    DWORD thread = 0;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::map<std::string, HANDLE> props;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    std::unique_ptr<DialogState> dialog;
    std::shared_ptr<ControlState> control;
    COLORREF layeredKey = 0;
    BYTE layeredAlpha = 255;
    DWORD layeredFlags = 0;
    // Where the default push button's look goes back to once Tab has moved it in a plain window
    // (the dialog manager's doing; a dialog keeps its default id instead).
    HWND lookHome = nullptr;
    bool lookMoved = false;
    bool needsPaint = false;
    bool needsErase = false;
    bool redrawOff = false;
    bool destroying = false;
};

// Set in WM_WINDOWPOSCHANGED when the client area kept its size or its place, so that the default
// handling sends WM_SIZE and WM_MOVE only for real changes.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// ---- Table (lock held) -----------------------------------------------------------------------
Wnd* FindLocked(HWND hwnd);  // null for an invalid handle or the desktop
Wnd* FindAnyLocked(HWND hwnd);  // the desktop included
HWND DesktopLocked();
bool IsTopLevelLocked(const Wnd* w);
bool IsDescendantLocked(HWND ancestor, HWND hwnd);  // hwnd == ancestor counts
HWND RootLocked(HWND hwnd);
POINT ClientOriginLocked(const Wnd* w);  // screen coordinates of the client area's corner
RECT ScreenRectLocked(const Wnd* w);
bool IsVisibleLocked(const Wnd* w);  // it and all its ancestors
bool IsEnabledLocked(const Wnd* w);  // it and all its ancestors
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu);
std::shared_ptr<WndClass> FindClassLocked(LPCSTR name);
std::vector<HWND> ThreadWindowsLocked(DWORD thread);  // top-level, in z-order
void BringToTopLocked(Wnd* w);
void RemoveThreadWindowsLocked(DWORD thread);  // when a thread ends, without messages
HWND ForegroundLocked();
DWORD TimerNow();

// ---- Per-thread window state ------------------------------------------------------------------

struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    std::function<void()> call;  // a request run on the thread instead of a message
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    DWORD due;              // set only through SetTimerDueLocked
    bool announced = false;  // the timer service has woken the waiting threads for this due time
};

// Gives a timer its next due time and tells the timer service, which then waits for it.
void SetTimerDueLocked(Timer& timer, DWORD due);

struct ModalFrame {
    HWND dialog;
    MODALPROC process;
    void* context;
};

struct ThreadState {
    DWORD id = 0;
    bool alive = true;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    std::deque<MSG> input;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    std::vector<ModalFrame> modal;  // touched by the thread itself only
    BYTE keys[256] = {};            // key state as of the last input message read
    POINT lastPos{};
    DWORD lastTime = 0;
    UINT_PTR nextTimerId = 0x7FFF;
};

ThreadState& CurrentThreadLocked(Lock& lock);  // made on first use
inline DWORD SelfLocked(Lock& lock) { return CurrentThreadLocked(lock).id; }
ThreadState* FindThreadLocked(DWORD id);

// ---- Calls made with the lock released --------------------------------------------------------
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);  // on this thread
void NotifyParent(HWND control, WORD code);  // WM_COMMAND with the control's id
LRESULT SendNotify(HWND control, NMHDR* header, UINT code);  // WM_NOTIFY to the parent
// Activation on this thread. With takeFocus the window gets the focus when it has none inside;
// SetFocus activates without, as it sets the focus itself.
HWND ActivateWindow(HWND hwnd, WORD how, bool takeFocus = true);
void ActivateOther(HWND leaving);  // next window to activate when leaving is hidden or destroyed
void RunOnThread(DWORD thread, std::function<void()> call);  // asynchronously
void ClearThreadWindowState(HWND hwnd);  // focus, activation and capture of a dying window
// Windows with a sizing frame, and overlapped windows, are asked for their size limits.
bool HasSizeLimits(DWORD style, bool topLevel);
MINMAXINFO AskSizeLimits(HWND hwnd);  // WM_GETMINMAXINFO with the system's defaults

// ---- Controls and dialogs ----------------------------------------------------------------------
std::shared_ptr<ControlState> GetControlState(HWND hwnd);
void SetControlState(HWND hwnd, std::shared_ptr<ControlState> state);
template <class T>
std::shared_ptr<T> StateOf(HWND hwnd) {
    return std::dynamic_pointer_cast<T>(GetControlState(hwnd));
}
void DialogFocusChanged(HWND focus);  // default push button follows the focus
void RegisterSystemClasses();
uint32_t ResourceIdOf(LPCSTR name);  // an integer id or "#123"; 0 for another name
void MarkMessageBox(HWND dialog, const MESSAGEBOXINFO& info);

LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK AnimateProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK HeaderProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxExProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DialogClassProc(HWND, UINT, WPARAM, LPARAM);

// ---- GDI ----------------------------------------------------------------------------------------
HDC CreateWindowDC(HWND hwnd);
void FreeWindowDC(HDC dc);
HFONT SystemFont();
void FontMetrics(HFONT font, TEXTMETRICA* metrics);
SIZE TextExtent(HFONT font, const std::string& text);
void RecordDraw(HDC dc, const char* call, const std::string& text, const RECT& rect);

// ---- Text ----------------------------------------------------------------------------------------
int CopyToBuffer(const std::string& text, LPSTR buffer, int size);  // whole characters, NUL added

}  // namespace wnd
