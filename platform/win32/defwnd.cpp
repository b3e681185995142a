// The default window procedure and the paint cycle: invalid windows get WM_PAINT when their
// thread has nothing else to do, and BeginPaint validates them.
#include <algorithm>
#include <optional>

#include "platform/win32/wndtable.h"

namespace wnd {
namespace {

// A title bar has the help button with the system menu and without minimize and maximize boxes.
bool HasHelpButton(DWORD style, DWORD exStyle) {
    return (exStyle & WS_EX_CONTEXTHELP) && (style & WS_SYSMENU) && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

// Context help mode, entered with the help button: the window holds the capture until a click;
// the window under the click then gets WM_HELP, and the mode ends when the button is released.
struct ContextHelpMode {
    // Null means that the mode is off. The mouse handlers compare this with their own hwnd, so no
    // real window matches while the mode is off.
    HWND window = nullptr;
    // Set by the first press after the mode began. The release of the click on the help button
    // itself arrives while this is still false, so it does not end the mode.
    bool clicked = false;
};
// The mode is kept per thread and is read and written without the table lock.
thread_local ContextHelpMode t_contextHelp;

// The state is stored before the capture moves. Another window that loses the capture here gets
// WM_CAPTURECHANGED, but its handle no longer matches t_contextHelp.window, so it cannot clear the
// new mode.
void EnterContextHelp(HWND hwnd) {
    t_contextHelp = ContextHelpMode{hwnd, false};
    SetCapture(hwnd);
}

// The innermost visible window under the screen point, from the top-level window down.
HWND WindowForHelp(HWND top, POINT screen) {
    RECT r;
    GetWindowRect(top, &r);
    // PtInRect leaves out the right and bottom edges. A click outside the window gives null, and
    // then no WM_HELP is sent.
    if (!PtInRect(&r, screen)) return nullptr;
    HWND found = top;
    // The descent normally ends at a break, when no deeper child lies under the point. The bound
    // of 64 levels keeps the loop finite in any case.
    for (int depth = 0; depth < 64; ++depth) {
        // ScreenToClient changes the point in place and each level has its own origin, so every
        // turn starts again from the screen point.
        POINT client = screen;
        ScreenToClient(found, &client);
        // The answer is found itself when the point lies in it but on none of its children.
        // Disabled children are not skipped, so help can be asked about a greyed control.
        HWND child = ChildWindowFromPointEx(found, client, CWP_SKIPINVISIBLE);
        if (!child || child == found) break;
        found = child;
    }
    return found;
}

// The click is marked before WM_HELP goes out. If the help handler runs a message loop, another
// press there is not taken for a first click, and the release ends the mode even when no target
// was found.
void ContextHelpClick(HWND hwnd, LPARAM lParam) {
    t_contextHelp.clicked = true;
    // With the capture held, the click can lie left of or above the client area, so the
    // coordinates are read as signed: a low word of 0xFFFB is -5, not 65531.
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &screen);
    HWND target = WindowForHelp(hwnd, screen);
    if (!target) return;
    // The structure lives on this stack frame. That is enough because SendMessageA returns after
    // the receiver has finished with it.
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(target), target, 0, screen};
    SendMessageA(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}


// Classifies a screen point by elimination: outside, client area, scroll bars, caption, sizing
// frame, and whatever is left as border. The order matters, since the later tests take for granted
// that the point is in the window but not in its client area.
LRESULT HitTest(HWND hwnd, POINT pt) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) return HTNOWHERE;
    RECT wr = ScreenRectLocked(w);
    if (!PtInRect(&wr, pt)) return HTNOWHERE;
    // The client rectangle is stored relative to the window's top left corner, so it is moved to
    // screen coordinates before the comparison.
    RECT client = w->client;
    OffsetRect(&client, wr.left, wr.top);
    if (PtInRect(&client, pt)) return HTCLIENT;
    // Each bar is as long as the client side it lies along. The corner below the vertical bar and
    // right of the horizontal one matches neither test and falls through to the frame tests.
    if ((w->style & WS_VSCROLL) && pt.x >= client.right && pt.y >= client.top && pt.y < client.bottom)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && pt.y >= client.bottom && pt.x >= client.left && pt.x < client.right)
        return HTHSCROLL;
    // The edge styles are masked out and no menu is counted, so in.left can serve as the width of
    // the outer frame and in.top as the lower end of the caption band.
    RECT in = NonClientInsets(w->style, w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
    int frame = in.left;
    // WS_CAPTION consists of two bits, one of which is WS_BORDER. Testing for nonzero would give
    // every bordered window a caption, so both bits must be present.
    if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y >= wr.top + frame && pt.y < wr.top + in.top &&
        pt.x >= wr.left + frame && pt.x < wr.right - frame) {
        // The help button stands left of the close button, at the caption's right end.
        int size = GetSystemMetrics(SM_CXSIZE);
        // With wr.right 400, a frame of 4 and a size of 18, helpRight is 378 and the help button
        // covers x from 360 to 377.
        int helpRight = wr.right - frame - size;
        if (HasHelpButton(w->style, w->exStyle) && pt.x >= helpRight - size && pt.x < helpRight) return HTHELP;
        return HTCAPTION;
    }
    // The frame is equally thick on both axes and its corners are squares of that size. With the
    // window at 0,0 and a frame of 4, the point (2,3) is HTTOPLEFT and (2,10) is HTLEFT.
    if (w->style & WS_THICKFRAME) {
        bool left = pt.x < wr.left + frame, right = pt.x >= wr.right - frame;
        bool top = pt.y < wr.top + frame, bottom = pt.y >= wr.bottom - frame;
        if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    return HTBORDER;
}

// Shrinks a window rectangle to its client rectangle in place, in whatever coordinates the caller
// uses. An unknown window leaves the rectangle as it was.
void CalcClient(HWND hwnd, RECT* rect) {
    DWORD style, exStyle;
    bool menu;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return;
        style = w->style;
        exStyle = w->exStyle;
        // The id slot of a top-level window counts as its menu, while in a child it is the control
        // id. Without the top-level test a numbered control would lose a menu's height from its
        // client area.
        menu = IsTopLevelLocked(w) && w->id != 0;
    }
    RECT in = NonClientInsets(style, exStyle, menu);
    rect->left += in.left;
    rect->top += in.top;
    rect->right -= in.right;
    rect->bottom -= in.bottom;
    if (style & WS_VSCROLL) rect->right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) rect->bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its own frame gets an empty client area, not a negative one. For x
    // from 0 to 10 with insets of 4 and a bar of 17, left becomes 4 and right -11, which is raised
    // to 4.
    if (rect->right < rect->left) rect->right = rect->left;
    if (rect->bottom < rect->top) rect->bottom = rect->top;
}

// A child yields its parent whatever ownerToo says; a top-level window yields its owner or null.
// Messages passed up with ownerToo false therefore stop at the top-level window, while WM_HELP
// goes on to the owner.
HWND ParentOf(HWND hwnd, bool ownerToo) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) return nullptr;
    if (!IsTopLevelLocked(w)) return w->parent;
    return ownerToo ? w->owner : nullptr;
}

void SendContextMenu(HWND hwnd, LPARAM pos) {
    SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), pos);
}

// Marks the window, and its children when asked, and then paints or erases at once if the flags
// say so. The child list is copied under the lock because the later calls send messages, and their
// handlers may create or destroy windows.
void Redraw(HWND hwnd, UINT flags) {
    std::vector<HWND> children;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return;
        if (flags & RDW_INVALIDATE) {
            w->needsPaint = true;
            if (flags & RDW_ERASE) w->needsErase = true;
            // The change is noted for the thread stored with the window, which need not be the
            // calling thread.
            w32::NoteQueueChange(w->thread, QS_PAINT);
        }
        // This comes after the invalidation, so validation wins when both flags are given.
        if (flags & RDW_VALIDATE) w->needsPaint = w->needsErase = false;
        if (flags & RDW_ALLCHILDREN) children = w->children;
        w32::WakeAll();
    }
    // The immediate flags are removed for the children, so the whole tree is marked before the
    // outermost call starts to paint.
    for (HWND c : children) Redraw(c, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
    if (flags & RDW_UPDATENOW) {
        UpdateWindow(hwnd);
        for (HWND c : children) UpdateWindow(c);
    } else if (flags & RDW_ERASENOW) {
        bool erase;
        {
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            erase = w && w->needsErase;
            // The mark is cleared before the message is sent, so a later BeginPaint does not erase
            // a second time. needsPaint stays set, because erasing alone does not finish the
            // painting.
            if (erase) w->needsErase = false;
        }
        if (erase) {
            HDC dc = GetDC(hwnd);
            SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            ReleaseDC(hwnd, dc);
        }
    }
}

}  // namespace

// A thick frame is enough on any window. Without one, the window must be top-level and neither
// WS_POPUP nor WS_CHILD, as a plain overlapped window is.
bool HasSizeLimits(DWORD style, bool topLevel) {
    return (style & WS_THICKFRAME) || (topLevel && !(style & (WS_POPUP | WS_CHILD)));
}

// The defaults are filled in before the question is sent. A handler may change just some of them,
// and DefWindowProcA leaves the structure alone, so what nobody changes still holds usable values.
MINMAXINFO AskSizeLimits(HWND hwnd) {
    MINMAXINFO mm{};
    mm.ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    mm.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mm.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) + 12, GetSystemMetrics(SM_CYSCREEN) + 12};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    return mm;
}

}  // namespace wnd

using namespace wnd;

namespace {

// Creation, the non-client frame, size and position.
std::optional<LRESULT> OnFrameMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // The name in CREATESTRUCTA can be a small resource number in place of a pointer, and
            // reading that as a string would touch invalid memory.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
                Lock lock(TableMutex());
                if (Wnd* w = FindLocked(hwnd)) w->text = cs->lpszName;
            }
            // A zero answer would make the creation of the window fail.
            return TRUE;
        }
        case WM_NCCALCSIZE: {
            // With wParam nonzero, lParam points to an NCCALCSIZE_PARAMS whose first rectangle is
            // the proposed window; otherwise it points to a single RECT. Either way the client
            // rectangle is written back in the same place.
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
            if (r) CalcClient(hwnd, r);
            return 0;
        }
        case WM_NCHITTEST: return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_NCACTIVATE: return TRUE;
        case WM_WINDOWPOSCHANGING: {
            // A resizable window is asked for its limits when its size changes, and kept within them.
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            DWORD style;
            bool topLevel;
            {
                Lock lock(TableMutex());
                Wnd* w = FindLocked(hwnd);
                if (!w || !wp) return 0;
                style = w->style;
                topLevel = IsTopLevelLocked(w);
            }
            // Minimized and maximized windows are exempt; the tracking minimum would otherwise
            // enlarge a minimized window.
            if ((wp->flags & SWP_NOSIZE) || (style & (WS_MINIMIZE | WS_MAXIMIZE)) || !HasSizeLimits(style, topLevel)) return 0;
            MINMAXINFO mm = AskSizeLimits(hwnd);
            // std::clamp requires its lower bound not to exceed the upper one, and the handler may
            // have answered with a maximum below the minimum. Raising the maximum makes the
            // minimum win: with 120 and 100, a width of 300 becomes 120.
            wp->cx = std::clamp<int>(wp->cx, mm.ptMinTrackSize.x, std::max(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x));
            wp->cy = std::clamp<int>(wp->cy, mm.ptMinTrackSize.y, std::max(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y));
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            RECT client;
            POINT origin;
            DWORD style;
            {
                Lock lock(TableMutex());
                Wnd* w = FindLocked(hwnd);
                if (!w) return 0;
                // The position comes from the table, not from the message, and is copied so that
                // the messages below go out without the lock. A window procedure that keeps this
                // message to itself gets no WM_MOVE or WM_SIZE from here.
                client = w->client;
                origin = {w->rect.left + client.left, w->rect.top + client.top};
                style = w->style;
            }
            // The casts keep the low 16 bits, so a negative position survives for receivers that
            // read signed words: -8 travels as 0xFFF8.
            if (!(wp->flags & kNoClientMove)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
            if (!(wp->flags & kNoClientSize)) {
                WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
                SendMessageA(hwnd, WM_SIZE, kind,
                             MAKELPARAM(static_cast<WORD>(client.right - client.left), static_cast<WORD>(client.bottom - client.top)));
            }
            return 0;
        }
        default: return std::nullopt;
    }
}

// The window's text and icons.
std::optional<LRESULT> OnDataMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            if (!w) return FALSE;
            w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            return TRUE;
        }
        case WM_GETTEXT: {
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            return w ? CopyToBuffer(w->text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam)) : 0;
        }
        case WM_GETTEXTLENGTH: {
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            // The length is in bytes without the terminator, so a character outside ASCII counts
            // for more than one.
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_GETICON: {
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            if (!w) return 0;
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
        }
        case WM_SETICON: {
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            if (!w) return 0;
            // Any wParam other than ICON_BIG means the small slot, as in WM_GETICON. The old icon
            // is handed back and not destroyed, so it remains the caller's concern.
            HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            HICON old = slot;
            slot = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_NOTIFYFORMAT: return 1;  // ANSI: the layer's text is UTF-8
        default: return std::nullopt;
    }
}

// Painting, background and control colours, and redrawing.
std::optional<LRESULT> OnPaintMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The pair is needed although nothing is drawn: BeginPaint clears needsPaint and has
            // the background erased. Without it the window would stay invalid and go on getting
            // WM_PAINT.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND));
            if (!brush) return 0;
            uintptr_t value = reinterpret_cast<uintptr_t>(brush);
            // A class may give a system colour number plus one in place of a brush; the one keeps
            // colour 0 apart from no brush. COLOR_WINDOW + 1 is 6 and leads to
            // GetSysColorBrush(5).
            if (value <= COLOR_MENUBAR + 1) brush = GetSysColorBrush(static_cast<int>(value - 1));
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            auto dc = reinterpret_cast<HDC>(wParam);
            bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        case WM_SETREDRAW: {
            Lock lock(TableMutex());
            if (Wnd* w = FindLocked(hwnd)) {
                w->redrawOff = !wParam;
                // Invalidation while drawing was off kept its mark, so turning it on again has to
                // announce the pending paint anew.
                if (wParam && w->needsPaint) w32::NoteQueueChange(w->thread, QS_PAINT);
            }
            w32::WakeAll();
            return 0;
        }
        default: return std::nullopt;
    }
}

// Activation, the cursor, closing and the system commands.
std::optional<LRESULT> OnActivationMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            // A nonzero high word means that the window is minimized, and then it does not take
            // the focus.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
            return 0;
        case WM_MOUSEACTIVATE:
            // The parent is asked first and its nonzero answer is final. Its own default does the
            // same, so the question climbs to the top-level window.
            if (HWND parent = ParentOf(hwnd, false)) {
                if (LRESULT r = SendMessageA(parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
            }
            return MA_ACTIVATE;
        case WM_SETCURSOR: {
            if (HWND parent = ParentOf(hwnd, false))
                if (SendMessageA(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            if (LOWORD(lParam) != HTCLIENT) return FALSE;
            SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtrA(hwnd, GCLP_HCURSOR)));
            return TRUE;
        }
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are for the system's own use and are masked off.
            // Closing goes through WM_CLOSE, so the window's procedure can still refuse it.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
            if ((wParam & 0xFFF0) == SC_CONTEXTHELP) EnterContextHelp(hwnd);
            return 0;
        case WM_CANCELMODE:
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        default: return std::nullopt;
    }
}

// Context menus, help and the context help mode, from the keyboard and the mouse.
std::optional<LRESULT> OnHelpAndMenuMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CONTEXTMENU:
            if (HWND parent = ParentOf(hwnd, false)) SendMessageA(parent, WM_CONTEXTMENU, wParam, lParam);
            return 0;
        case WM_HELP:
            if (HWND up = ParentOf(hwnd, true)) return SendMessageA(up, WM_HELP, wParam, lParam);
            return 0;
        case WM_RBUTTONUP: {
            // A right click in help mode just cancels the mode: no WM_HELP and no context menu.
            // WM_CAPTURECHANGED then resets the state.
            if (t_contextHelp.window == hwnd && t_contextHelp.clicked) {
                ReleaseCapture();
                return 0;
            }
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hwnd, &p);
            SendContextMenu(hwnd, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_F1 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
                HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hwnd), hwnd, 0, {}};
                GetCursorPos(&info.MousePos);
                SendMessageA(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            }
            return 0;
        case WM_KEYUP:
            // The position -1,-1 tells the receiver that the menu was asked for from the keyboard,
            // so there is no mouse point to use.
            if (wParam == VK_APPS) SendContextMenu(hwnd, MAKELPARAM(0xFFFF, 0xFFFF));
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) SendContextMenu(hwnd, MAKELPARAM(0xFFFF, 0xFFFF));
            // Bit 29 of lParam says that Alt was held. The command goes to the root window, so
            // Alt+F4 in a control closes the window around it.
            if (wParam == VK_F4 && (lParam & (1 << 29)))
                SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTHELP) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CONTEXTHELP, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (t_contextHelp.window == hwnd && !t_contextHelp.clicked) {
                if (message == WM_LBUTTONDOWN)
                    ContextHelpClick(hwnd, lParam);
                else
                    t_contextHelp.clicked = true;
            }
            return 0;
        case WM_LBUTTONUP:
            if (t_contextHelp.window == hwnd && t_contextHelp.clicked) ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            // The reset hangs on the loss of the capture, so the mode also ends when another
            // window takes the capture in the middle of it.
            if (t_contextHelp.window == hwnd) t_contextHelp = ContextHelpMode{};
            return 0;
        default: return std::nullopt;
    }
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An empty optional means that the group does not know the message, which differs from a
    // handled message whose answer is 0. No message appears in two groups, so their order does not
    // affect the result.
    for (auto handle : {OnFrameMessage, OnDataMessage, OnPaintMessage, OnActivationMessage, OnHelpAndMenuMessage})
        if (std::optional<LRESULT> handled = handle(hwnd, message, wParam, lParam)) return *handled;
    return 0;
}

// Invalidity is one flag for the whole window, so the rectangle is not used. Nothing is painted
// here; the thread is told that a paint is due.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    Lock lock(TableMutex());
    if (!hwnd) {
        // No window: every window is invalidated, as the real call does.
        for (HWND top : ThreadWindowsLocked(SelfLocked(lock)))
            if (Wnd* w = FindLocked(top)) {
                w->needsPaint = w->needsErase = true;
                w32::NoteQueueChange(w->thread, QS_PAINT);
            }
        w32::WakeAll();
        return TRUE;
    }
    Wnd* w = FindLocked(hwnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    // The request to erase adds up: a later call with erase FALSE does not withdraw an earlier
    // TRUE.
    if (erase) w->needsErase = true;
    w32::NoteQueueChange(w->thread, QS_PAINT);
    w32::WakeAll();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w) return FALSE;
    w->needsPaint = w->needsErase = false;
    return TRUE;
}

// Sends WM_PAINT directly instead of waiting for an idle queue. A hidden window, or one with
// drawing off, keeps its needsPaint mark for later, and the result is still TRUE.
BOOL UpdateWindow(HWND hwnd) {
    bool paint;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return FALSE;
        paint = w->needsPaint && !w->redrawOff && IsVisibleLocked(w);
    }
    if (paint) SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT*, HRGN, UINT flags) {
    if (!IsWindow(hwnd)) return FALSE;
    Redraw(hwnd, flags);
    return TRUE;
}

// The answer is the whole client area or an empty rectangle, in step with the single flag. Asking
// does not validate the window.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    bool paint;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) return FALSE;
        paint = w->needsPaint;
    }
    if (rect) {
        if (paint)
            GetClientRect(hwnd, rect);
        else
            SetRectEmpty(rect);
    }
    return paint;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    bool erase;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w || !paint) return nullptr;
        erase = w->needsErase;
        // The marks are cleared before anything is drawn, so an invalidation made while painting
        // sets them again and leads to another WM_PAINT instead of being lost.
        w->needsPaint = w->needsErase = false;
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = CreateWindowDC(hwnd);
    GetClientRect(hwnd, &paint->rcPaint);
    // A zero answer means that nobody erased the background, and fErase then tells the painter to
    // do it.
    if (erase) paint->fErase = !SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
    return paint->hdc;
}

// Frees the DC that BeginPaint made, so the two must be paired. The window itself was already
// validated in BeginPaint.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    FreeWindowDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    return CreateWindowDC(hwnd);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC dc) {
    FreeWindowDC(dc);
    return 1;
}
