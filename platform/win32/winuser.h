// The window system: windows, classes, messages, timers, focus and activation, dialogs,
// the standard controls and message boxes. Text is UTF-8; the "A" calls are the real
// ones and the plain names are inline aliases, so that class-library members of the
// same name stay untouched.
#pragma once
#include "platform/win32/wingdi.h"
#include "platform/win32/winmsg.h"
#include "platform/win32/winshell.h"  // the SW_ show commands
#include "platform/win32/winthread.h"
#include "platform/win32/wintypes.h"

// Handles point to structs that are declared but not defined here, so they cannot be dereferenced,
// and the compiler rejects an HMENU where an HACCEL is expected. HCURSOR is the same type as
// HICON: the two mix freely, and a pair of overloads could not tell them apart.
struct HMENU__;
typedef HMENU__* HMENU;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HHOOK__;
typedef HHOOK__* HHOOK;
struct HACCEL__;
typedef HACCEL__* HACCEL;
typedef WORD ATOM;

// Window procedures and hooks return a pointer-sized LRESULT because some messages answer with a
// handle. A dialog procedure returns an INT_PTR that says whether it handled the message; the
// message's real answer usually goes through the DWLP_MSGRESULT slot instead.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// The arguments are the window, the WM_TIMER message, the timer's id and the tick time, in that
// order.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef LRESULT(CALLBACK* HOOKPROC)(int, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// The cast to DWORD stops sign extension. MAKELONG gives a signed 32-bit LONG, so MAKELPARAM(5,
// 0xFFFF) would widen to 0xFFFFFFFFFFFF0005 on a 64-bit build; through DWORD it stays 0xFFFF0005
// with the upper half zero.
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<DWORD>(MAKELONG(low, high)); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<DWORD>(MAKELONG(low, high)); }
constexpr LRESULT MAKELRESULT(WORD low, WORD high) { return static_cast<DWORD>(MAKELONG(low, high)); }
// The cast to short brings the sign back, which plain LOWORD and HIWORD lose. For 0xFFFF0005 the x
// is 5 and the y is -1, not 65535. Points above or left of the origin, as in a captured drag,
// depend on this.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }
// Carries a 16-bit id in the pointer itself. The result is a number in disguise and must not be
// read as text; IS_INTRESOURCE tells the two apart before a name is used.
inline LPSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id)); }
inline LPSTR MAKEINTRESOURCE(WORD id) { return MAKEINTRESOURCEA(id); }
inline LPSTR MAKEINTATOM(WORD atom) { return MAKEINTRESOURCEA(atom); }
// True when nothing is set above the low 16 bits: 32512 shifted right by 16 is 0, while an address
// such as 0x10000 gives 1 and counts as text. A null pointer also passes, as id 0, so a caller
// that treats null differently must test for it first.
inline bool IS_INTRESOURCE(const void* name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

// ---- Records ---------------------------------------------------------------------------

struct WNDCLASSA {
    // The CS_ bits, not the WS_ bits that a window is created with.
    UINT style;
    WNDPROC lpfnWndProc;
    // Extra bytes, the first count for the class as a whole and the second for each window of it.
    // They are addressed by offsets from 0 up through the ClassLongPtr and WindowLongPtr calls,
    // whereas negative indexes name the built-in fields.
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // By Win32 convention this is either a real brush or a COLOR_ index plus one cast to HBRUSH.
    // The plus one keeps COLOR_SCROLLBAR, which is 0, apart from a null brush: COLOR_WINDOW is
    // passed as 6.
    HBRUSH hbrBackground;
    // Either text or an id made with MAKEINTRESOURCE; the class name below may likewise be an atom
    // made with MAKEINTATOM.
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA WNDCLASS;

struct WNDCLASSEXA {
    // The Win32 contract has the caller put sizeof(WNDCLASSEXA) here before the record is passed
    // on. Apart from this field and hIconSm, the members match WNDCLASSA in name and order.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXA WNDCLASSEX;

struct CREATESTRUCTA {
    // The members run in exactly the reverse order of CreateWindowExA's parameters, from param
    // down to exStyle. Note that cy comes before cx and y before x: filling the record by position
    // in the usual x, y, width, height order would swap them. Assign by name.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTA CREATESTRUCT;

struct WINDOWPOS {
    // The arguments of SetWindowPos as a record. WM_WINDOWPOSCHANGING passes a pointer to it so
    // that a handler can alter the move before it happens; by WM_WINDOWPOSCHANGED the move is
    // done. The coordinates count only as far as the SWP_NO bits in flags allow.
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct NCCALCSIZE_PARAMS {
    // In WM_NCCALCSIZE the first rectangle works both ways: it arrives as the proposed window
    // rectangle and leaves as the client rectangle. A handler that returns without changing it
    // makes the client area cover the whole window.
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

struct MINMAXINFO {
    // Arrives filled with defaults in WM_GETMINMAXINFO; a handler overwrites the limits it cares
    // about and leaves the rest. The track sizes bound the whole window, frame included, not the
    // client area.
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct NMHDR {
    // The common head of the WM_NOTIFY records. Larger records begin with it, so lParam can be
    // read as an NMHDR first and cast to the fuller type once code and sender are known. New
    // notification records must keep it as their first member.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

struct STYLESTRUCT {
    // Passed with WM_STYLECHANGING and WM_STYLECHANGED. While the change is pending, a handler may
    // edit styleNew to keep or drop bits.
    DWORD styleOld;
    DWORD styleNew;
};

struct PAINTSTRUCT {
    // Filled by BeginPaint and handed back unchanged to EndPaint, so it should live on the stack
    // of one WM_PAINT handler. rcPaint bounds the part that needs drawing, in client coordinates.
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

struct HELPINFO {
    UINT cbSize;
    // Decides how hItemHandle is read: with HELPINFO_WINDOW it is a window, with HELPINFO_MENUITEM
    // a menu. Check it before casting the handle.
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};

struct DRAWITEMSTRUCT {
    // CtlType holds an ODT_ value, and itemData is the value stored with the item. For a control
    // without items, such as an owner-drawn button, the item fields carry nothing of use.
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};

struct MEASUREITEMSTRUCT {
    // There is no window handle in this record, unlike DRAWITEMSTRUCT, so a handler has to go by
    // CtlType and CtlID. itemWidth and itemHeight are the answer, written by the handler.
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};

struct COMPAREITEMSTRUCT {
    // Asks for the order of two items of a sorted owner-drawn control. The message result is
    // negative, zero or positive, as with strcmp, for item 1 before, equal to or after item 2.
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
};

struct DELETEITEMSTRUCT {
    // The last chance to release what itemData points to, since the control keeps the value but
    // does not own what is behind it.
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
};

struct COMBOBOXINFO {
    // Set to the record's size by the caller before asking. The three windows at the end are the
    // combo itself, its edit part and its list.
    DWORD cbSize;
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem;
    HWND hwndList;
};

struct CBT_CREATEWNDA {
    // What a WH_CBT hook receives in lParam with HCBT_CREATEWND. The creation record is reached by
    // pointer, so the hook sees the window's parameters before its first message, and can subclass
    // it or move it in time.
    CREATESTRUCTA* lpcs;
    HWND hwndInsertAfter;
};

// ---- Window styles ---------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The upper 16 bits of a style are shared by all windows, while the lower 16 belong to the class,
// which is why the BS_, ES_, SS_, LBS_, CBS_ and DS_ values further down reuse the same small
// numbers.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits in one: WS_BORDER (0x00800000) and WS_DLGFRAME (0x00400000) together. To test for a
// title bar, compare (style & WS_CAPTION) == WS_CAPTION; a plain nonzero test also succeeds for a
// window that merely has a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP has the same bit as WS_MINIMIZEBOX, and WS_TABSTOP the same as WS_MAXIMIZEBOX. The
// reading depends on the window: keyboard navigation for a child control, caption buttons for a
// top-level window. Check WS_CHILD before interpreting either.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
// Adds up to 0x00CF0000. WS_OVERLAPPED contributes nothing, being 0, so an overlapped window is
// recognised by having neither WS_POPUP nor WS_CHILD, not by a bit of its own.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = (WS_POPUP | WS_BORDER | WS_SYSMENU);

// Extended styles live in a separate word, passed as exStyle and read with GWL_EXSTYLE. Their
// values overlap the WS_ ones: 0x00020000 is WS_EX_STATICEDGE here but WS_GROUP there, so mixing
// the two words compiles and silently means something else.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
// Makes dialog navigation step into this window's children rather than treat it as one stop.
// Nested pages of a dialog need it for Tab to reach their controls.
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Bits for the style field of the class records. They apply to the class, so they reach its
// windows through registration and not through CreateWindowExA.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// Without this bit a second quick press arrives as another button-down message instead of a DBLCLK
// one.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Dialog bits sit in the class-specific low half of the style and make sense for dialogs alone.
// For instance 0x0004 is DS_3DLOOK here and ES_MULTILINE on an edit control.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_FIXEDSYS = 0x08;
constexpr DWORD DS_NOFAILCREATE = 0x10;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
// Equals 0x48, made of two bits that also have meanings of their own. Test it with (style &
// DS_SHELLFONT) == DS_SHELLFONT, since DS_SETFONT alone would pass a nonzero test.
constexpr DWORD DS_SHELLFONT = (DS_SETFONT | DS_FIXEDSYS);

// ---- Messages ---------------------------------------------------------------------------

constexpr UINT WM_CREATE = 0x0001;
// By the time this arrives the window is on its way out but its children still exist; WM_NCDESTROY
// below is the last message, and the place to free data tied to the window.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
// The text messages carry pointers in lParam, so they are for sending, not posting: a posted
// pointer may be stale when it is read.
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_NOTIFYFORMAT = 0x0055;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
// Numeric order is not delivery order. Creation sends WM_NCCREATE before WM_CREATE although its
// number is higher, so WM_NCCREATE is the earlier place to attach per-window data from the
// creation record.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages run parallel to the client ones at a distance of 0x0160: 0x00A0
// becomes WM_MOUSEMOVE (0x0200) and 0x00A9 becomes WM_MBUTTONDBLCLK (0x0209). Their wParam is an
// HT code rather than MK_ flags, and their point is in screen coordinates.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// A bound for range tests and message filters, with WM_KEYLAST as the other end. It equals
// WM_KEYDOWN, so the two cannot both be case labels of one switch; the same holds for
// WM_MOUSEFIRST with WM_MOUSEMOVE and WM_MOUSELAST with WM_MOUSEWHEEL.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_INITDIALOG = 0x0110;
// From a control, the low word of wParam is its id, the high word the notification code, and
// lParam the control's window. EN_CHANGE from control 5 is MAKEWPARAM(5, 0x0300) = 0x03000005. For
// menus and accelerators lParam is 0.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_ENTERIDLE = 0x0121;
// The seven colour messages are consecutive, 0x0132 to 0x0138, so code may test them as a range or
// subtract the first to index a table. Keep them without gaps.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The high word of wParam is the signed turn, read with GET_WHEEL_DELTA_WPARAM, and the low word
// holds MK_ flags. Unlike the other client mouse messages, its point is in screen coordinates.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;

constexpr int WA_INACTIVE = 0;
constexpr int WA_ACTIVE = 1;
constexpr int WA_CLICKACTIVE = 2;

// Answers to WM_MOUSEACTIVATE. They combine two choices: whether the window becomes active, and
// whether the click is then swallowed (the EAT forms) or still delivered.
constexpr int MA_ACTIVATE = 1;
constexpr int MA_ACTIVATEANDEAT = 2;
constexpr int MA_NOACTIVATE = 3;
constexpr int MA_NOACTIVATEANDEAT = 4;

constexpr int SIZE_RESTORED = 0;
constexpr int SIZE_MINIMIZED = 1;
constexpr int SIZE_MAXIMIZED = 2;

constexpr int ICON_SMALL = 0;
constexpr int ICON_BIG = 1;

constexpr int HTERROR = (-2);
// Hit codes can be negative, so a WM_NCHITTEST result has to be compared as a signed value. This
// one means the point should be offered to another window of the same thread beneath this one.
constexpr int HTTRANSPARENT = (-1);
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
// The eight sizing edges and corners are consecutive, HTLEFT (10) to HTBOTTOMRIGHT (17), so a
// range test finds a sizing hit. HTBORDER (18) lies outside the range: it is the border of a
// window that cannot be sized.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTCLOSE = 20;
constexpr int HTHELP = 21;

constexpr int HELPINFO_WINDOW = 0x0001;
constexpr int HELPINFO_MENUITEM = 0x0002;

constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;


// In WM_SYSCOMMAND the low four bits of wParam are used by the system, so mask before comparing:
// 0xF063 & 0xFFF0 is 0xF060, which is SC_CLOSE.
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_CONTEXTHELP = 0xF180;

// ---- Positions, z-order and showing ------------------------------------------------------

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// These are values that stand in for a window, not real ones. They are const objects rather than
// constexpr because reinterpret_cast is not allowed in a constant expression; for that reason they
// cannot serve as case labels either.
inline const HWND HWND_DESKTOP = reinterpret_cast<HWND>(static_cast<intptr_t>(0));
// Null again, like HWND_DESKTOP. Which one is meant follows from the parameter: as a parent or
// coordinate space null stands for the desktop, as insertAfter it means the top of the z-order.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(static_cast<intptr_t>(0));
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<intptr_t>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<intptr_t>(-3));
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<intptr_t>(0xffff));

// Much of this set switches things off, so flags of 0 ask SetWindowPos to move, size, restack and
// activate at once. To change the z-order alone, pass SWP_NOSIZE | SWP_NOMOVE (3), usually with
// SWP_NOACTIVATE; the ignored coordinates can then be 0.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;


constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
// Owner and parent are separate relations: an owner belongs to a top-level window, a parent to a
// child. The first four commands walk siblings in z-order, and GW_CHILD enters the list of
// children at its top.
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;

constexpr UINT GA_PARENT = 1;
// GA_ROOT climbs the parent chain and stops at the top-level window; GA_ROOTOWNER goes on through
// owners too. For a control in an owned dialog the first gives the dialog, the second the main
// window.
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// Negative indexes choose the built-in fields, so they cannot collide with the offsets from 0 up
// that address the window's extra bytes.
constexpr int GWLP_WNDPROC = (-4);
constexpr int GWLP_HINSTANCE = (-6);
constexpr int GWLP_HWNDPARENT = (-8);
constexpr int GWL_STYLE = (-16);
constexpr int GWL_EXSTYLE = (-20);
constexpr int GWLP_USERDATA = (-21);
constexpr int GWLP_ID = (-12);
constexpr int GWL_ID = GWLP_ID;
// Same index as GWLP_USERDATA, but the width depends on the call: GetWindowLongA returns a 32-bit
// LONG, which cuts a 64-bit pointer in half. Pointers need the LongPtr functions.
constexpr int GWL_USERDATA = GWLP_USERDATA;

// Indexes for the ClassLongPtr calls, a separate numbering from the window's: -8 is the class menu
// name here but GWLP_HWNDPARENT above. Setting a class field affects every window of that class.
constexpr int GCLP_MENUNAME = (-8);
constexpr int GCLP_HBRBACKGROUND = (-10);
constexpr int GCLP_HCURSOR = (-12);
constexpr int GCLP_HICON = (-14);
constexpr int GCLP_HMODULE = (-16);
constexpr int GCL_CBWNDEXTRA = (-18);
constexpr int GCL_CBCLSEXTRA = (-20);
constexpr int GCLP_WNDPROC = (-24);
constexpr int GCL_STYLE = (-26);
constexpr int GCW_ATOM = (-32);
constexpr int GCLP_HICONSM = (-34);

// The flags come in opposing pairs, such as INVALIDATE with VALIDATE and ERASE with NOERASE, and a
// pair should not be combined. Erasing has effect only together with RDW_INVALIDATE; RDW_UPDATENOW
// paints before the call returns.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// ---- Hooks -------------------------------------------------------------------------------

constexpr int WH_CBT = 5;
// Hook codes for WH_CBT. On creation the hook runs before the window gets WM_NCCREATE, and a
// nonzero answer refuses the window.
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;

// ---- Keyboard ----------------------------------------------------------------------------

constexpr int VK_LBUTTON = 0x01;
// Letter and digit keys have no constants: their codes are the characters 'A' to 'Z' and '0' to
// '9'. Lower-case letters must not be used, as 'p' is 0x70, the code of VK_F1.
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// The Alt key, not the menu key, which is VK_APPS.
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
constexpr int VK_APPS = 0x5D;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
// Function keys are consecutive, so VK_F1 + 9 is 0x79, the value of VK_F10, and the ones without a
// constant here can be reached the same way.
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F10 = 0x79;
// Key messages report the plain VK_SHIFT, VK_CONTROL and VK_MENU; the left and right codes serve
// for asking about one particular key's state.
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_PACKET = 0xE7;

// ---- Dialogs -----------------------------------------------------------------------------

constexpr int DLGWINDOWEXTRA = 48;
// Offsets into a dialog's extra bytes, spaced by 8 so that each slot holds a 64-bit pointer. The
// last slot ends at byte 24, inside the 48 of DLGWINDOWEXTRA; a dialog class that wants bytes of
// its own must ask for more than 48 and start after them.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;

constexpr int MSGF_DIALOGBOX = 0;

// Private to dialogs: numbers from WM_USER up are reused by other window classes with other
// meanings, so send these to a dialog window alone.
constexpr UINT DM_GETDEFID = (WM_USER + 0);
constexpr UINT DM_SETDEFID = (WM_USER + 1);
constexpr UINT DM_REPOSITION = (WM_USER + 2);
// Marks a real answer to DM_GETDEFID. The high word holds this value and the low word the id, so a
// default button of 1 reads 0x534B0001, while 0 means there is no default.
constexpr UINT DC_HASDEFID = 0x534B;

// Bits that a control returns from WM_GETDLGCODE to tell the dialog which keys it wants for itself
// and what kind of control it is. DLGC_WANTALLKEYS and DLGC_WANTMESSAGE are one bit under two
// names.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// These ids serve both as control ids and as message box results. Enter and Escape in a dialog end
// up as IDOK and IDCANCEL commands, so those two numbers should not be given to unrelated
// controls. None is 0, which leaves 0 free to report failure.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// A message box type packs several small numbers, one per hexadecimal digit. MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, and the three masks below split it into 0x4, 0x20 and
// 0x100 again.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
// Numbers, not bits: 0x30 contains both MB_ICONHAND and MB_ICONQUESTION. Apply MB_ICONMASK and
// compare for equality, or a warning will look like an error.
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_HELP = 0x00004000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

// ---- Buttons -----------------------------------------------------------------------------

constexpr DWORD BS_PUSHBUTTON = 0x00000000;
// The button kinds are numbers in the low four bits. BS_AUTOCHECKBOX (3) has the bits of both
// BS_DEFPUSHBUTTON and BS_CHECKBOX, so mask with BS_TYPEMASK and compare instead of testing bits.
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
constexpr DWORD BS_CHECKBOX = 0x00000002;
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;
constexpr DWORD BS_RADIOBUTTON = 0x00000004;
constexpr DWORD BS_3STATE = 0x00000005;
constexpr DWORD BS_AUTO3STATE = 0x00000006;
constexpr DWORD BS_GROUPBOX = 0x00000007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;
constexpr DWORD BS_OWNERDRAW = 0x0000000B;
constexpr DWORD BS_TYPEMASK = 0x0000000F;
constexpr DWORD BS_LEFTTEXT = 0x00000020;
constexpr DWORD BS_ICON = 0x00000040;
constexpr DWORD BS_BITMAP = 0x00000080;
constexpr DWORD BS_LEFT = 0x00000100;  // text alignment: kept in the style, not drawn
constexpr DWORD BS_RIGHT = 0x00000200;
constexpr DWORD BS_CENTER = 0x00000300;
constexpr DWORD BS_PUSHLIKE = 0x00001000;
constexpr DWORD BS_MULTILINE = 0x00002000;
// BN_CLICKED is sent without this style; the focus notifications need it.
constexpr DWORD BS_NOTIFY = 0x00004000;
constexpr DWORD BS_FLAT = 0x00008000;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
// Changes the pressed look (BST_PUSHED) and not the check mark, which is the business of
// BM_SETCHECK.
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;

// The check state is a number in the low two bits, with pushed and focus as separate bits above
// it. A checked button that has the focus gives 0x0009 from BM_GETSTATE, so mask with 3 before
// comparing with BST_CHECKED.
constexpr UINT BST_UNCHECKED = 0x0000;
constexpr UINT BST_CHECKED = 0x0001;
constexpr UINT BST_INDETERMINATE = 0x0002;
constexpr UINT BST_PUSHED = 0x0004;
constexpr UINT BST_FOCUS = 0x0008;

// As 0, a click looks the same in the high word of WM_COMMAND as a menu choice; lParam, the
// button's window or 0, separates them.
constexpr int BN_CLICKED = 0;
constexpr int BN_PAINT = 1;
constexpr int BN_HILITE = 2;
constexpr int BN_UNHILITE = 3;
constexpr int BN_DISABLE = 4;
constexpr int BN_DOUBLECLICKED = 5;
constexpr int BN_DBLCLK = BN_DOUBLECLICKED;
constexpr int BN_SETFOCUS = 6;
constexpr int BN_KILLFOCUS = 7;

// ---- Edit controls -----------------------------------------------------------------------

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
// Several other edit styles and messages have meaning only with this bit, among them
// ES_WANTRETURN, which makes Enter start a new line instead of pressing the dialog's default
// button.
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_GETSEL = 0x00B0;
// Start 0 with end -1 selects the whole text, and start -1 drops the selection. EM_REPLACESEL then
// replaces what is selected, or inserts at the caret when nothing is, so moving the selection to
// the end first appends text.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
// Takes a character position and not a line number. For the length of line n, ask EM_LINEINDEX for
// the line's first position and pass that.
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
// The buffer works both ways: its first WORD holds the room available when the message is sent.
// The copied line is not ended by a NUL, so the returned length has to be used to end it.
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
// Sent after the text has changed on screen, whereas EN_UPDATE comes before it is shown. A handler
// that sets the control's text from here causes the notification again and needs a guard against
// endless recursion.
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_UPDATE = 0x0400;
constexpr int EN_ERRSPACE = 0x0500;
constexpr int EN_MAXTEXT = 0x0501;

// ---- Static controls ---------------------------------------------------------------------

constexpr DWORD SS_LEFT = 0x00000000;
// The static kinds take five bits, not the four of buttons, because the etched ones start at 0x10.
// With a four-bit mask SS_ETCHEDFRAME (0x12) would read as SS_RIGHT (2); use SS_TYPEMASK.
constexpr DWORD SS_CENTER = 0x00000001;
constexpr DWORD SS_RIGHT = 0x00000002;
constexpr DWORD SS_ICON = 0x00000003;
constexpr DWORD SS_BLACKRECT = 0x00000004;
constexpr DWORD SS_GRAYRECT = 0x00000005;
constexpr DWORD SS_WHITERECT = 0x00000006;
constexpr DWORD SS_BLACKFRAME = 0x00000007;
constexpr DWORD SS_GRAYFRAME = 0x00000008;
constexpr DWORD SS_WHITEFRAME = 0x00000009;
constexpr DWORD SS_SIMPLE = 0x0000000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000C;
constexpr DWORD SS_OWNERDRAW = 0x0000000D;
constexpr DWORD SS_BITMAP = 0x0000000E;
constexpr DWORD SS_ETCHEDHORZ = 0x00000010;
constexpr DWORD SS_ETCHEDVERT = 0x00000011;
constexpr DWORD SS_ETCHEDFRAME = 0x00000012;
constexpr DWORD SS_TYPEMASK = 0x0000001F;
// Shows an ampersand as it is. Without it, & marks the next letter as the access key and
// disappears, which spoils file names and user text.
constexpr DWORD SS_NOPREFIX = 0x00000080;
constexpr DWORD SS_NOTIFY = 0x00000100;
constexpr DWORD SS_CENTERIMAGE = 0x00000200;
constexpr DWORD SS_RIGHTJUST = 0x00000400;
constexpr DWORD SS_REALSIZEIMAGE = 0x00000800;
constexpr DWORD SS_SUNKEN = 0x00001000;
constexpr DWORD SS_ENDELLIPSIS = 0x00004000;

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;

// Notifications need SS_NOTIFY on the control. STN_CLICKED is 0, like BN_CLICKED.
constexpr int STN_CLICKED = 0;
constexpr int STN_DBLCLK = 1;
constexpr int STN_ENABLE = 2;
constexpr int STN_DISABLE = 3;

// Tells LoadImageA what to load, and BM_SETIMAGE and STM_SETIMAGE, in wParam, what kind of handle
// lParam is.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

// ---- List boxes --------------------------------------------------------------------------

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
// For an owner-drawn list: with this bit the list keeps the texts; without it the pointer given to
// LB_ADDSTRING is stored as the item's data and what it points to must stay alive.
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NOSEL = 0x4000;
// Mixes list styles with window styles from the upper half and comes to 0x00A00003, so it includes
// sorting, a border and a vertical scroll bar.
constexpr DWORD LBS_STANDARD = (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER);

constexpr int LB_OKAY = 0;
// Negative, because 0 is a valid index. It also reports that nothing is selected, so check a
// LB_GETCURSEL result before using it as an index.
constexpr int LB_ERR = (-1);
constexpr int LB_ERRSPACE = (-2);

constexpr UINT LB_ADDSTRING = 0x0180;
// Places the text at the given index, or at the end for -1, without regard to LBS_SORT. Using it
// on a sorted list breaks the order; LB_ADDSTRING keeps it and returns where the item went.
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
// For single-selection lists; those with LBS_MULTIPLESEL or LBS_EXTENDEDSEL use LB_SETSEL, whose
// arguments are the other way round, with the state in wParam and the index in lParam. An index of
// -1 here clears the selection.
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
// Has no parameter for the buffer's size. Ask LB_GETTEXTLEN first, check for LB_ERR, and allow one
// more byte for the NUL.
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
// An item whose stored value is -1 cannot be told from LB_ERR by the result.
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

// A negative code travels in the 16-bit high word of wParam as 0xFFFE, so cast that word to short
// before comparing.
constexpr int LBN_ERRSPACE = (-2);
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int LBN_SELCANCEL = 3;
constexpr int LBN_SETFOCUS = 4;
constexpr int LBN_KILLFOCUS = 5;

// ---- Combo boxes -------------------------------------------------------------------------

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// The three kinds are the numbers 1 to 3, not bits: the drop-down list is 3 and contains both
// others. Compare (style & 3) for equality.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
constexpr DWORD CBS_UPPERCASE = 0x2000;
constexpr DWORD CBS_LOWERCASE = 0x4000;

constexpr int CB_OKAY = 0;
constexpr int CB_ERR = (-1);
constexpr int CB_ERRSPACE = (-2);

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
// CB_ERR here is normal for an editable combo: text typed by hand selects no item, so read the
// window text instead.
constexpr UINT CB_GETCURSEL = 0x0147;
// Like LB_GETTEXT it is given no buffer size; CB_GETLBTEXTLEN plus one for the NUL is what the
// buffer must hold.
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_SETEXTENDEDUI = 0x0155;
constexpr UINT CB_GETEXTENDEDUI = 0x0156;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;

// Combo codes do not match the list box ones: this is -1 against -2, and 4 is CBN_KILLFOCUS here
// but LBN_SETFOCUS there. Work out which control sent WM_COMMAND before reading the code.
constexpr int CBN_ERRSPACE = (-1);
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_DBLCLK = 2;
constexpr int CBN_SETFOCUS = 3;
constexpr int CBN_KILLFOCUS = 4;
constexpr int CBN_EDITCHANGE = 5;
constexpr int CBN_EDITUPDATE = 6;
constexpr int CBN_DROPDOWN = 7;
constexpr int CBN_CLOSEUP = 8;
constexpr int CBN_SELENDOK = 9;
constexpr int CBN_SELENDCANCEL = 10;

// Owner-draw control types
constexpr UINT ODT_MENU = 1;
// Goes in the CtlType field of the owner-draw records, so that one parent handler can serve
// several kinds of control.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;

// ---- System metrics, colours and parameters ----------------------------------------------

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
// Two names for one metric: the frame of a window that cannot be sized, as opposed to
// SM_CXSIZEFRAME below.
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

// Indexes for GetSysColor and GetSysColorBrush, not colours. Value 0 is a valid index, hence the
// plus one when an index is stored as a class background.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

// Writes a RECT through pvParam: the screen area left over by docked bars, which suits placing
// windows better than SM_CXSCREEN and SM_CYSCREEN.
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETFOREGROUNDLOCKTIMEOUT = 0x2000;
constexpr UINT SPI_SETFOREGROUNDLOCKTIMEOUT = 0x2001;
constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
constexpr UINT SPIF_SENDCHANGE = 0x0002;

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;

// Stock icons and cursors
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCEA(32512);
// Icon and cursor ids share their numbers: 32513 is both IDI_HAND and IDC_IBEAM. The loading
// function decides which is meant, so passing an IDC_ name to LoadIconA compiles and asks for the
// wrong picture.
inline const LPCSTR IDI_HAND = MAKEINTRESOURCEA(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCEA(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCEA(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCEA(32516);
inline const LPCSTR IDI_ERROR = IDI_HAND;
inline const LPCSTR IDI_WARNING = IDI_EXCLAMATION;
inline const LPCSTR IDI_INFORMATION = IDI_ASTERISK;
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCEA(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCEA(32515);
inline const LPCSTR IDC_NO = MAKEINTRESOURCEA(32648);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCEA(32649);

// ---- Menus -------------------------------------------------------------------------------------

constexpr UINT MF_INSERT = 0x00000000;
// Some bits have two meanings. 0x80 is MF_CHANGE, MF_HILITE and MF_END; 0x100 is MF_APPEND and
// MF_OWNERDRAW; 0x1000 is MF_REMOVE and MF_DEFAULT. Which one applies depends on whether the flags
// belong to a menu call, an item's state or a template.
constexpr UINT MF_CHANGE = 0x00000080;
constexpr UINT MF_APPEND = 0x00000100;
constexpr UINT MF_DELETE = 0x00000200;
constexpr UINT MF_REMOVE = 0x00001000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
// Several defaults, such as MF_ENABLED, MF_UNCHECKED, MF_STRING and MF_BYCOMMAND, are 0 and cannot
// be tested with &. An item is enabled when both MF_GRAYED and MF_DISABLED are clear.
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_BITMAP = 0x00000004;
constexpr UINT MF_OWNERDRAW = 0x00000100;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_DEFAULT = 0x00001000;
constexpr UINT MF_END = 0x00000080;  // in menu templates only

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
// Changes what TrackPopupMenu's result means: the chosen command's id, or 0 when nothing was
// chosen, in place of plain success.
constexpr UINT TPM_RETURNCMD = 0x0100;

// ---- Accelerators ------------------------------------------------------------------------------

struct ACCEL {
    // Flags that also say how key is read: with FVIRTKEY it is a VK_ code, without it a character.
    // Ctrl+S is FVIRTKEY | FCONTROL (0x09) with the key 'S'.
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// ---- Icons and cursors -------------------------------------------------------------------------

struct ICONINFO {
    // TRUE for an icon, FALSE for a cursor; the hotspot matters for a cursor. The field is needed
    // since HICON and HCURSOR are one type.
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;

// ---- Scroll bars -------------------------------------------------------------------------------

constexpr int SB_HORZ = 0;
// The first four SB_ values choose a bar, while the ones from SB_LINEUP on are scroll requests and
// start again at 0. Horizontal and vertical names share numbers, so WM_HSCROLL and WM_VSCROLL can
// use one piece of code.
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
// For this request and SB_THUMBTRACK the high word of wParam holds the position, cut to 16 bits.
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr int WHEEL_DELTA = 120;
// The cast to short keeps the direction: wParam 0xFF880000 has the high word 0xFF88, which is
// -120, one notch towards the user. Dividing by WHEEL_DELTA gives notches, but finer wheels send
// less than 120, so add up the remainders.
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wParam) { return static_cast<short>(HIWORD(wParam)); }

// ---- Classes -----------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wc);
// The atom returned can take the place of the class name through MAKEINTATOM; 0 means that
// registration failed.
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* wc);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);

// ---- Creating and destroying -------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetDesktopWindow();

// ---- Relations ---------------------------------------------------------------------------

HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
// Takes a GA_ value. GetParent differs from GA_PARENT in that, for an owned top-level window, it
// answers the owner.
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT command);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT command);
BOOL IsChild(HWND parent, HWND hwnd);
// The callback returns TRUE to go on and FALSE to stop, and param reaches it untouched, usually as
// a pointer to where results are gathered.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// A null class or window name matches anything. To walk several matches, pass the last one found
// as childAfter; null starts from the first child.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);

// ---- Window data -------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
// Returns the previous value, so 0 can mean failure or that the field was 0. To tell them apart,
// call SetLastError(0) first and look at GetLastError afterwards.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
// The size counts the NUL, the result does not. Sizes are in bytes of UTF-8, so a text with
// accented letters needs more room than its number of characters.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int InternalGetWindowText(HWND hwnd, LPSTR buffer, int size);
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND hwnd, LPCSTR name);
HANDLE RemovePropA(HWND hwnd, LPCSTR name);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);

// ---- Rectangles and coordinates ----------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Left and top are 0 here, so right and bottom are the width and height; GetWindowRect answers in
// screen coordinates instead.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Converts straight between two windows, with null standing for the screen. A RECT can be passed
// as two points, its corners, with a count of 2.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Works outwards and in place: the rectangle goes in as the wanted client area and comes out as
// the window that would hold it, so left and top usually turn negative for a client area at 0, 0.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT point);

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dest, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
// Right and bottom lie just outside the rectangle: in 0, 0, 10, 10 the point 9, 9 is inside and
// 10, 10 is not. This keeps neighbouring rectangles from sharing points.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(RECT* rect, int dx, int dy);
// Moves all four sides, so the size grows by twice the amount: 10, 10, 20, 20 by 2 and 3 becomes
// 8, 7, 22, 23. Negative amounts shrink it.
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- State -------------------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// The result is the earlier state turned round: nonzero when the window was disabled before. It
// does not report success.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach);
// Sends mouse input to this window even outside its bounds until ReleaseCapture. Other code can
// take the capture away, so drag state should be dropped on WM_CAPTURECHANGED and not just on
// button-up.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL LockWindowUpdate(HWND hwnd);

// Layered windows (WS_EX_LAYERED): the attributes are kept and reported; nothing is blended.
// Also exported by the built-in module "USER32.dll".
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
// The LWA_ bits say which of the key colour and the alpha count; the other argument is ignored.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
BOOL CloseWindow(HWND hwnd);

// ---- Painting ----------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Pairs with EndPaint inside WM_PAINT and marks the update area as done. A WM_PAINT handler that
// does neither this nor ValidateRect is asked to paint again and again.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Ends what GetDC or GetWindowDC began, with the same window. A DC from BeginPaint goes to
// EndPaint instead.
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

// ---- Messages ----------------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Returns without waiting for the message to be handled, so lParam must not point at the caller's
// locals; SendMessageA waits and may carry them. The target thread needs a message queue.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Comes before DispatchMessageA in a message loop: it produces WM_CHAR from key-down messages. It
// leaves the message itself as it was.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL WaitMessage();
BOOL InSendMessage();
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The way for a subclass procedure to pass a message to the one it replaced, whose WNDPROC came
// from SetWindowLongPtrA. Passing on to DefWindowProcA instead would skip the control's own
// behaviour.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A screen point packed in two words; unpack it with GET_X_LPARAM and GET_Y_LPARAM, as LOWORD
// would lose the sign.
DWORD GetMessagePos();
LONG GetMessageTime();
// A window's timers fire on the window's thread, whichever thread of the process sets or kills
// them; a timer without a window is the calling thread's.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Needs the same window and id as SetTimer; for a timer without a window, the id is the one
// SetTimer returned.
BOOL KillTimer(HWND hwnd, UINT_PTR id);
HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- Keyboard and mouse state ------------------------------------------------------------

// The calling thread's key state, as of the last input message it read: 0x8000 (GetKeyState) or
// 0x80 (the table's byte) while the key is down, 1 while it is toggled (pressed an odd number of
// times). SetKeyboardState replaces the thread's whole table of 256 keys, so that keys count as
// held without any key message; it does not change the system's state, which GetAsyncKeyState and
// the key flags of mouse messages report (keys pressed by injected input).
SHORT GetKeyState(int virtualKey);
BOOL GetKeyboardState(PBYTE keys);
BOOL SetKeyboardState(const BYTE* keys);
SHORT GetAsyncKeyState(int virtualKey);
SHORT VkKeyScanA(char ch);  // low byte the key, high byte 1 when Shift is needed
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// Two one-bit masks make the picture: where the AND bit is 1 and the XOR bit 0 the background
// shows through, and with both 0 the point is black. Rows are padded to 16 bits, so a width of 17
// takes 4 bytes a row.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel,
                 const BYTE* andBits, const BYTE* xorBits);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL MessageBeep(UINT type);
UINT GetDoubleClickTime();

// ---- Menus, accelerators, icons and cursors ------------------------------------------------------

// Menus live in a process-wide table; a destroyed menu's handle is invalid. TrackPopupMenu asks
// the test driver which command a person chose (platform/win32/headless.h).
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
BOOL IsMenu(HMENU menu);
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
int GetMenuItemCount(HMENU menu);
// The result is unsigned, so -1 arrives as 0xFFFFFFFF; compare with static_cast<UINT>(-1) and do
// not test for less than 0.
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a popup or no item
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // -1 for no item
// idNewItem is pointer-sized because with MF_POPUP it carries the submenu's HMENU instead of a
// command id.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // a popup is destroyed with its item
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // a popup is kept
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);  // the previous state, or -1
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);   // the previous state, or -1
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPVOID params);

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count);
// Called before TranslateMessage. A nonzero result means the key became a command, and the loop
// must then skip both translating and dispatching it, or the key would act twice.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg);

BOOL GetIconInfo(HICON icon, ICONINFO* info);
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
// The handle's type follows from the type argument: cast it to HBITMAP, HICON or HCURSOR for
// IMAGE_BITMAP, IMAGE_ICON or IMAGE_CURSOR.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

// ---- Dialogs -----------------------------------------------------------------------------

struct DLGRESOURCE;  // our dialog template record, platform/win32/dlgres.h

// Makes a modeless dialog and returns at once. The caller's message loop has to pass messages
// through IsDialogMessageA for Tab and Enter to work, and the dialog is closed with DestroyWindow,
// not EndDialog.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DLGRESOURCE* dialog, HWND parent, DLGPROC proc,
                                LPARAM param);
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DLGRESOURCE* dialog, HWND parent, DLGPROC proc,
                                LPARAM param);
// The result becomes the return value of the DialogBox call that is running the dialog. As that
// call also reports failure with -1, use other values for real answers.
BOOL EndDialog(HWND dialog, INT_PTR result);
// For window procedures of private dialog classes. A DLGPROC returns FALSE instead; calling this
// from one would lead back into the same procedure.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Works a window that is no dialog too; Tab onto one of its push buttons gives that button the
// default look, so that Enter presses it.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
// From no control, or from the dialog itself, the first control; backwards from there, null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Turns dialog units into pixels in place, using the dialog's own font: four horizontal units to
// an average character width and eight vertical ones to its height. GetDialogBaseUnits covers the
// system font alone.
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A result of 0 is either the number 0 or unreadable text; translated tells which. With isSigned a
// leading minus is accepted, and the result must be cast to int.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks one button and clears the others whose ids lie from firstId to lastId, so a group's ids
// must be consecutive, with nothing foreign among them.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- System ------------------------------------------------------------------------------

int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
// The brush belongs to the system: do not delete it.
HBRUSH GetSysColorBrush(int index);
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

// ---- Plain names -------------------------------------------------------------------------

inline constexpr auto& RegisterClass = RegisterClassA;
// A reference to the function itself, so the plain name has the same address and type as the A
// form and can be passed as a callback. Being a variable, it cannot be overloaded: a function of
// the same name in the same scope is an error.
inline constexpr auto& RegisterClassEx = RegisterClassExA;
inline constexpr auto& UnregisterClass = UnregisterClassA;
inline constexpr auto& GetClassInfo = GetClassInfoA;
inline constexpr auto& GetClassInfoEx = GetClassInfoExA;
inline constexpr auto& GetClassName = GetClassNameA;
inline constexpr auto& GetClassLongPtr = GetClassLongPtrA;
inline constexpr auto& SetClassLongPtr = SetClassLongPtrA;
inline constexpr auto& CreateWindowEx = CreateWindowExA;
// A function of its own, as it has to supply the extended style 0 that CreateWindowExA takes
// first; an alias could not drop a parameter.
inline HWND CreateWindowA(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                          HMENU menu, HINSTANCE inst, LPVOID param)
{
    return CreateWindowExA(0, cls, name, style, x, y, cx, cy, parent, menu, inst, param);
}
inline constexpr auto& CreateWindow = CreateWindowA;
inline constexpr auto& FindWindow = FindWindowA;
inline constexpr auto& FindWindowEx = FindWindowExA;
inline constexpr auto& GetWindowLongPtr = GetWindowLongPtrA;
inline constexpr auto& SetWindowLongPtr = SetWindowLongPtrA;
inline constexpr auto& GetWindowLong = GetWindowLongA;
inline constexpr auto& SetWindowLong = SetWindowLongA;
inline constexpr auto& GetWindowText = GetWindowTextA;
inline constexpr auto& GetWindowTextLength = GetWindowTextLengthA;
inline constexpr auto& SetWindowText = SetWindowTextA;
inline constexpr auto& SetProp = SetPropA;
inline constexpr auto& GetProp = GetPropA;
inline constexpr auto& RemoveProp = RemovePropA;
inline constexpr auto& SendMessage = SendMessageA;
inline constexpr auto& PostMessage = PostMessageA;
inline constexpr auto& DispatchMessage = DispatchMessageA;
inline constexpr auto& DefWindowProc = DefWindowProcA;
inline constexpr auto& CallWindowProc = CallWindowProcA;
inline constexpr auto& SetWindowsHookEx = SetWindowsHookExA;
inline constexpr auto& LoadCursor = LoadCursorA;
inline constexpr auto& LoadIcon = LoadIconA;
inline constexpr auto& CreateDialogParam = CreateDialogParamA;
inline constexpr auto& CreateDialogIndirectParam = CreateDialogIndirectParamA;
// These short forms leave out the last parameter and pass 0, so WM_INITDIALOG arrives with lParam
// 0. A dialog that expects a pointer there must be started through the Param form.
inline HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc)
{
    return CreateDialogParamA(inst, name, parent, proc, 0);
}
inline HWND CreateDialogIndirect(HINSTANCE inst, const DLGRESOURCE* dialog, HWND parent, DLGPROC proc)
{
    return CreateDialogIndirectParamA(inst, dialog, parent, proc, 0);
}
inline constexpr auto& DialogBoxParam = DialogBoxParamA;
inline constexpr auto& DialogBoxIndirectParam = DialogBoxIndirectParamA;
inline INT_PTR DialogBox(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc)
{
    return DialogBoxParamA(inst, name, parent, proc, 0);
}
inline INT_PTR DialogBoxIndirect(HINSTANCE inst, const DLGRESOURCE* dialog, HWND parent, DLGPROC proc)
{
    return DialogBoxIndirectParamA(inst, dialog, parent, proc, 0);
}
inline constexpr auto& DefDlgProc = DefDlgProcA;
inline constexpr auto& IsDialogMessage = IsDialogMessageA;
inline constexpr auto& SendDlgItemMessage = SendDlgItemMessageA;
inline constexpr auto& SetDlgItemText = SetDlgItemTextA;
inline constexpr auto& GetDlgItemText = GetDlgItemTextA;
inline constexpr auto& MessageBox = MessageBoxA;
inline constexpr auto& SystemParametersInfo = SystemParametersInfoA;
inline constexpr auto& LoadMenu = LoadMenuA;
inline constexpr auto& GetMenuString = GetMenuStringA;
inline constexpr auto& InsertMenu = InsertMenuA;
inline constexpr auto& AppendMenu = AppendMenuA;
inline constexpr auto& ModifyMenu = ModifyMenuA;
inline constexpr auto& CreateAcceleratorTable = CreateAcceleratorTableA;
inline constexpr auto& CopyAcceleratorTable = CopyAcceleratorTableA;
inline constexpr auto& TranslateAccelerator = TranslateAcceleratorA;
inline constexpr auto& LoadBitmap = LoadBitmapA;
inline constexpr auto& LoadImage = LoadImageA;
