// Window geometry: rectangles and coordinates, moving and sizing, z-order, showing and hiding,
// and finding the window at a point.
#include <algorithm>
#include <set>

#include "platform/win32/wndtable.h"

namespace wnd {
namespace {


int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Marks w and its descendants for painting and erasing. QS_PAINT is noted for the thread of each
// window separately, since a child may belong to another thread than its parent. The caller holds
// the table lock, as for the other functions here whose names end in Locked.
void InvalidateTreeLocked(Wnd* w) {
    w->needsPaint = w->needsErase = true;
    w32::NoteQueueChange(w->thread, QS_PAINT);
    for (HWND c : w->children)
        if (Wnd* cw = FindLocked(c)) InvalidateTreeLocked(cw);
}

bool IsTopmostGroup(const Wnd* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Inserts w at the top of its group among its siblings (topmost windows stay above the rest).
void InsertAtGroupTopLocked(Wnd* parent, Wnd* w) {
    auto& list = parent->children;
    auto pos = list.begin();
    // The list runs from front to back. With topmost windows T1 and T2 before ordinary A and B, an
    // ordinary top-level window goes between T2 and A; a topmost window or a child goes to the
    // very front.
    if (IsTopLevelLocked(w) && !IsTopmostGroup(w)) {
        while (pos != list.end()) {
            Wnd* s = FindLocked(*pos);
            if (!s || !IsTopmostGroup(s)) break;
            ++pos;
        }
    }
    list.insert(pos, w->handle);
}

void RemoveFromListLocked(Wnd* parent, HWND h) {
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Owned windows stay above their owner when the owner comes to the top.
void RaiseOwnedLocked(Wnd* owner) {
    Wnd* desktop = FindAnyLocked(DesktopLocked());
    // The handles are gathered first because the next loop reorders the same desktop list that is
    // walked here.
    std::vector<HWND> owned;
    for (HWND h : desktop->children) {
        Wnd* o = FindLocked(h);
        if (o && o->owner == owner->handle) owned.push_back(h);
    }
    // Going from back to front keeps the relative order: for owned windows A before B, B is put on
    // top first and then A, which ends up in front of B again.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Wnd* o = FindLocked(*it);
        RemoveFromListLocked(desktop, *it);
        InsertAtGroupTopLocked(desktop, o);
    }
    // Windows owned by the ones just raised must in turn rise above their owners, so the whole
    // chain of ownership is followed.
    for (HWND h : owned) RaiseOwnedLocked(FindLocked(h));
}

// Moves w within its parent's child list to the place that `after` names: a special value, or a
// sibling that w is to come directly behind. The topmost style is updated along with the position,
// because InsertAtGroupTopLocked reads that style to find the group.
void PlaceLocked(Wnd* w, HWND after) {
    Wnd* parent = FindAnyLocked(w->parent);
    if (!parent) return;
    // Removing w before the search for `after` keeps the iterator found below valid and prevents a
    // second entry for the same handle.
    RemoveFromListLocked(parent, w->handle);
    auto& list = parent->children;
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        if (IsTopLevelLocked(w)) {
            if (after == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            else
                w->exStyle &= ~WS_EX_TOPMOST;
        }
        // With the style settled, both requests become a plain move to the top of the group that w
        // now belongs to. For a child window the style stays as it was.
        after = HWND_TOP;
    }
    if (after == HWND_TOP) {
        InsertAtGroupTopLocked(parent, w);
        if (IsTopLevelLocked(w)) RaiseOwnedLocked(w);
        return;
    }
    if (after == HWND_BOTTOM) {
        // A window sent to the bottom must leave the topmost group, or a topmost window would lie
        // behind ordinary ones.
        if (IsTopLevelLocked(w)) w->exStyle &= ~WS_EX_TOPMOST;
        list.push_back(w->handle);
        return;
    }
    auto it = std::find(list.begin(), list.end(), after);
    // A handle that is not among the siblings is no error; w then goes to the top of its group.
    if (it == list.end())
        InsertAtGroupTopLocked(parent, w);
    else
        list.insert(it + 1, w->handle);
}

// A minimized window keeps WS_VISIBLE and is parked at these far-off coordinates instead of being
// hidden. The height leaves room for a caption and the frame above and below it.
RECT IconicRect() {
    return {-32000, -32000, -32000 + 160, -32000 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME)};
}

RECT MaximizedRect(DWORD style, DWORD exStyle) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT in = NonClientInsets(style, exStyle, false);
    // The frame is pushed outside the work area so that the inside fills it. The top moves up by
    // in.left, the plain frame width, because in.top may also count the caption, which has to stay
    // on screen. With a frame of 4 and a work area starting at 0, the window starts at -4.
    return {work.left - in.left, work.top - in.left, work.right + in.right, work.bottom + in.bottom};
}

}  // namespace

// Gives the thickness of the non-client area on each side, as widths and not as a rectangle.
// AdjustWindowRectEx adds these to a client rectangle, and MaximizedRect uses them to place the
// frame.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu) {
    int frame = 0;
    // One frame kind applies, the first that matches: sizing frame, then dialog frame, then thin
    // border. The client and static edges below are added on top of it.
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    RECT r{frame, frame, frame, frame};
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
    // window with just a border would otherwise get a caption's height.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (menu) r.top += GetSystemMetrics(SM_CYMENU);
    int edge = ((exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0) +
               ((exStyle & WS_EX_STATICEDGE) ? GetSystemMetrics(SM_CXBORDER) : 0);
    r.left += edge;
    r.top += edge;
    r.right += edge;
    r.bottom += edge;
    return r;
}

// A window's rect is relative to its parent's client area, and its client rect to its own top left
// corner, so the origins are summed up to the top-level window. A child at left 10 with
// client.left 2, in a parent whose client area starts at screen x 100, has its client origin at
// 112.
POINT ClientOriginLocked(const Wnd* w) {
    POINT p{w->rect.left + w->client.left, w->rect.top + w->client.top};
    if (!IsTopLevelLocked(w)) {
        if (Wnd* parent = FindLocked(w->parent)) {
            POINT o = ClientOriginLocked(parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

// Screen rectangle of the whole window, frame included. A top-level rect is in screen coordinates
// already; a child's is shifted by the client origin of its parent.
RECT ScreenRectLocked(const Wnd* w) {
    RECT r = w->rect;
    if (!IsTopLevelLocked(w)) {
        if (Wnd* parent = FindLocked(w->parent)) {
            POINT o = ClientOriginLocked(parent);
            OffsetRect(&r, o.x, o.y);
        }
    }
    return r;
}

void BringToTopLocked(Wnd* w) { PlaceLocked(w, HWND_TOP); }

}  // namespace wnd

using namespace wnd;

// ---- Rectangle helpers ------------------------------------------------------------------------

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dest, const RECT* src) {
    if (!dest || !src) return FALSE;
    *dest = *src;
    return TRUE;
}
// A null, zero-sized or inverted rectangle counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// The left and top edges belong to the rectangle, the right and bottom ones do not: from 0 to 10
// it contains 9 but not 10. Adjacent windows therefore never both claim a point on their shared
// edge.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// Grows the rectangle on both sides, so its width changes by twice dx; negative values shrink it.
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // Computed into a local so that dest may be the same object as a or b. Rectangles that merely
    // touch, such as 0 to 10 and 10 to 20, give zero width and count as not intersecting.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // An empty rectangle is left out of the union, since its coordinates would otherwise stretch
    // the result towards a place that covers nothing.
    if (IsRectEmpty(a)) {
        *dest = *b;
    } else if (IsRectEmpty(b)) {
        *dest = *a;
    } else {
        *dest = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dest);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// ---- Rectangles and coordinates ------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Lock lock(TableMutex());
    Wnd* w = FindAnyLocked(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w->handle == DesktopLocked() ? w->rect : ScreenRectLocked(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Lock lock(TableMutex());
    Wnd* w = FindAnyLocked(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = {0, 0, Width(w->client), Height(w->client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w || !point) return FALSE;
    POINT o = ClientOriginLocked(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    if (!w || !point) return FALSE;
    POINT o = ClientOriginLocked(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// Converts points from one window's client coordinates to another's. A null handle or the desktop
// stands for screen coordinates, with origin (0, 0).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    Lock lock(TableMutex());
    POINT a{0, 0}, b{0, 0};
    HWND desktop = DesktopLocked();
    if (from && from != desktop) {
        Wnd* w = FindLocked(from);
        if (!w) return 0;
        a = ClientOriginLocked(w);
    }
    if (to && to != desktop) {
        Wnd* w = FindLocked(to);
        if (!w) return 0;
        b = ClientOriginLocked(w);
    }
    // With client origins (100, 50) and (30, 20) the shift is (70, 30), so the point (5, 5)
    // becomes (75, 35).
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is returned packed into two 16-bit halves. Zero is ambiguous: it is the answer for
    // an unknown window and also for two windows with the same origin.
    return MAKELONG(dx, dy);
}

// Turns a wanted client rectangle into the window rectangle that surrounds it, from the styles
// alone; no window is needed.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    RECT in = NonClientInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Works in stages: normalise the request under the lock, let the window alter it through
// WM_WINDOWPOSCHANGING, compute the client area through WM_NCCALCSIZE, store the result under the
// lock, then activate, notify and move the focus. The lock is not held while messages are sent,
// since handlers may call back into the window functions or destroy the window.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    RECT oldRect, oldClient;
    bool topLevel, wasVisible, sameThread;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        oldRect = w->rect;
        oldClient = w->client;
        topLevel = IsTopLevelLocked(w);
        wasVisible = (w->style & WS_VISIBLE) != 0;
        sameThread = w->thread == SelfLocked(lock);
        if (flags & SWP_NOMOVE) {
            wp.x = oldRect.left;
            wp.y = oldRect.top;
        }
        if (flags & SWP_NOSIZE) {
            wp.cx = Width(oldRect);
            wp.cy = Height(oldRect);
        }
        // Showing a visible window or hiding a hidden one is dropped, so the steps below treat
        // these flags as real changes.
        if (wasVisible)
            wp.flags &= ~SWP_SHOWWINDOW;
        else
            wp.flags &= ~SWP_HIDEWINDOW;
        // What does not change is not asked for.
        if (wp.x == oldRect.left && wp.y == oldRect.top) wp.flags |= SWP_NOMOVE;
        if (wp.cx == Width(oldRect) && wp.cy == Height(oldRect)) wp.flags |= SWP_NOSIZE;
        // A child window is not activated by being moved or shown.
        if (!topLevel) wp.flags |= SWP_NOACTIVATE;
    }
    // The handler receives the address of wp and may change position, size, order or flags, so the
    // code below reads wp and not the arguments.
    if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    RECT newRect{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    // The flags are applied again after the handler: where they still say no move or no size, the
    // old values win over whatever wp holds. Negative sizes were cut to 0 above.
    if (wp.flags & SWP_NOMOVE) OffsetRect(&newRect, oldRect.left - newRect.left, oldRect.top - newRect.top);
    if (wp.flags & SWP_NOSIZE) {
        newRect.right = newRect.left + Width(oldRect);
        newRect.bottom = newRect.top + Height(oldRect);
    }
    RECT newClient = oldClient;
    bool sized = Width(newRect) != Width(oldRect) || Height(newRect) != Height(oldRect);
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS p{};
        p.rgrc[0] = newRect;
        // On entry the three rectangles are the new window, the old window and the old client
        // area, all in the coordinates of the window's parent. The old client area is stored
        // relative to the window, hence the shift.
        p.rgrc[1] = oldRect;
        p.rgrc[2] = oldClient;
        OffsetRect(&p.rgrc[2], oldRect.left, oldRect.top);
        p.lppos = &wp;
        SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        // The handler leaves the new client area in the first rectangle. It is made relative to
        // the window again: for a window at x 100 and an answer of 108, client.left becomes 8.
        newClient = p.rgrc[0];
        OffsetRect(&newClient, -newRect.left, -newRect.top);
    }
    bool nowVisible;
    {
        Lock lock(TableMutex());
        // Looked up again because a handler may have destroyed the window in the meantime; the
        // earlier pointer must not be reused.
        Wnd* w = FindLocked(hwnd);
        if (!w) return FALSE;
        w->rect = newRect;
        w->client = newClient;
        // The normal rectangle is what restoring goes back to, so the iconic or maximized
        // placement must not overwrite it. ShowWindow sets the style bits before calling here for
        // this reason.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = newRect;
        if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
        if (!(wp.flags & SWP_NOZORDER)) PlaceLocked(w, wp.hwndInsertAfter);
        nowVisible = (w->style & WS_VISIBLE) != 0;
        if (!(wp.flags & SWP_NOREDRAW)) {
            // A pure move does not invalidate the window; showing, a new size or a changed frame
            // does, together with its children.
            if ((wp.flags & SWP_SHOWWINDOW) || sized || (wp.flags & SWP_FRAMECHANGED)) InvalidateTreeLocked(w);
            if (wp.flags & SWP_HIDEWINDOW)
                if (Wnd* p = FindLocked(w->parent)) {
                    p->needsPaint = p->needsErase = true;
                    w32::NoteQueueChange(p->thread, QS_PAINT);
                }
        }
        // Both origins are in the parent's coordinates. The two extra flags tell the receiver of
        // WM_WINDOWPOSCHANGED that the client area kept its place or size, which may hold even
        // when the outer window changed.
        POINT oldOrigin{oldRect.left + oldClient.left, oldRect.top + oldClient.top};
        POINT newOrigin{newRect.left + newClient.left, newRect.top + newClient.top};
        if (oldOrigin.x == newOrigin.x && oldOrigin.y == newOrigin.y) wp.flags |= kNoClientMove;
        if (Width(oldClient) == Width(newClient) && Height(oldClient) == Height(newClient)) wp.flags |= kNoClientSize;
        // The notification reports the final geometry, even for parts that the flags say did not
        // change.
        wp.x = newRect.left;
        wp.y = newRect.top;
        wp.cx = Width(newRect);
        wp.cy = Height(newRect);
    }
    // A visible top-level window is activated before it hears that it moved or showed.
    if (nowVisible && topLevel && sameThread && !(wp.flags & SWP_NOACTIVATE)) ActivateWindow(hwnd, WA_ACTIVE);
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (wasVisible && !nowVisible) {
        // The active window that hides gives up the activation first, then the focus it held.
        bool wasActive;
        {
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            ThreadState* ts = w ? FindThreadLocked(w->thread) : nullptr;
            wasActive = ts && ts->active == hwnd && sameThread;
        }
        if (wasActive) ActivateOther(hwnd);
        HWND focusTo = nullptr;
        bool moveFocus = false;
        {
            // The state is read afresh, since ActivateOther may already have moved the focus. If
            // it is still on the window or a descendant, it goes to the parent, or to no window
            // when a top-level window hides.
            Lock lock(TableMutex());
            Wnd* w = FindLocked(hwnd);
            ThreadState* ts = w ? FindThreadLocked(w->thread) : nullptr;
            if (ts && ts->focus && IsDescendantLocked(hwnd, ts->focus) && sameThread) {
                moveFocus = true;
                focusTo = topLevel ? nullptr : w->parent;
            }
        }
        if (moveFocus) SetFocus(focusTo);
    }
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Turns the command into style bits, a target rectangle and SetWindowPos flags, and leaves moving,
// showing and activating to SetWindowPos. The result tells whether the window was visible before,
// not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
    bool wasVisible, topLevel, minimized, maximized, active;
    DWORD style, exStyle;
    RECT normal;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = IsTopLevelLocked(w);
        minimized = (w->style & WS_MINIMIZE) != 0;
        maximized = (w->style & WS_MAXIMIZE) != 0;
        style = w->style;
        exStyle = w->exStyle;
        normal = w->normal;
        ThreadState* ts = FindThreadLocked(w->thread);
        active = ts && ts->active == hwnd;
    }
    // By default position and size stay, so the zero target is ignored. The cases that change
    // between normal, minimized and maximized replace these flags, which makes the target count.
    UINT swp = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
    bool show = command != SW_HIDE;
    bool activate = false;
    DWORD setBits = 0, clearBits = 0;
    RECT target{};
    switch (command) {
        case SW_HIDE:
            // Hiding a hidden window ends here, before any message is sent.
            if (!wasVisible) return FALSE;
            swp |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            // Of the three minimizing commands one activates the window. SW_MINIMIZE instead hands
            // the activation to another window at the end.
            activate = command == SW_SHOWMINIMIZED;
            if (!minimized) {
                setBits = WS_MINIMIZE;
                clearBits = WS_MAXIMIZE;
                target = IconicRect();
                swp = SWP_NOZORDER | SWP_FRAMECHANGED;
            }
            swp |= SWP_SHOWWINDOW;
            break;
        case SW_SHOWMAXIMIZED:
            activate = true;
            if (!maximized) {
                setBits = WS_MAXIMIZE;
                clearBits = WS_MINIMIZE;
                target = MaximizedRect(style, exStyle);
                swp = SWP_NOZORDER | SWP_FRAMECHANGED;
            }
            swp |= SWP_SHOWWINDOW;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            activate = true;
            // Restoring clears both states at once, so a window that is neither minimized nor
            // maximized is just shown where it stands.
            if (minimized || maximized) {
                clearBits = WS_MINIMIZE | WS_MAXIMIZE;
                target = normal;
                swp = SWP_NOZORDER | SWP_FRAMECHANGED;
            }
            swp |= SWP_SHOWWINDOW;
            break;
        case SW_SHOW:
            activate = true;
            swp |= SWP_SHOWWINDOW;
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            swp |= SWP_SHOWWINDOW;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    if (!topLevel || !activate) swp |= SWP_NOACTIVATE;
    // Sent before the change, and just when the visibility really changes. The handler may destroy
    // the window, so the code below looks it up again.
    if (show != wasVisible) SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (setBits || clearBits) {
        Lock lock(TableMutex());
        if (Wnd* w = FindLocked(hwnd)) {
            // The current rectangle is saved while the window is still in its normal state. Going
            // from maximized to minimized skips this and keeps the older normal rectangle. The
            // bits must change before SetWindowPos runs, or it would record the iconic or
            // maximized rectangle as the normal one.
            if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = w->rect;
            w->style = (w->style & ~clearBits) | setBits;
        }
    }
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top, swp);
    bool focusInside;
    {
        Lock lock(TableMutex());
        Wnd* w = FindLocked(hwnd);
        // The focus is considered just for a window of the calling thread; for others ts stays
        // null and focusInside is false.
        ThreadState* ts = (w && w->thread == SelfLocked(lock)) ? FindThreadLocked(w->thread) : nullptr;
        focusInside = ts && ts->focus && IsDescendantLocked(hwnd, ts->focus);
    }
    // A minimized window keeps no focus; restored while active, it is told it is active again.
    if ((setBits & WS_MINIMIZE) && focusInside) SetFocus(nullptr);
    if ((clearBits & WS_MINIMIZE) && minimized && active) SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    // `active` was read before the window was minimized, so this passes the activation on from a
    // window that held it when the call began.
    if (command == SW_MINIMIZE && active) ActivateOther(hwnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL CloseWindow(HWND hwnd) { return IsWindow(hwnd) ? (ShowWindow(hwnd, SW_MINIMIZE), TRUE) : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    return w && IsVisibleLocked(w);
}

BOOL IsIconic(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Lock lock(TableMutex());
    Wnd* w = FindLocked(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// ---- Windows at a point -----------------------------------------------------------------------------

namespace {

// The deepest visible window under a screen point below `level`, skipping `skip`. A disabled
// child is not found; the point then belongs to its parent.
HWND FindAtPointLocked(Wnd* level, POINT pt, const std::set<HWND>& skip) {
    // The children are listed from front to back, so the first one that contains the point
    // decides, and windows behind it are not tried.
    for (HWND h : level->children) {
        Wnd* c = FindLocked(h);
        if (!c || !(c->style & WS_VISIBLE) || skip.count(h)) continue;
        RECT r = ScreenRectLocked(c);
        if (!PtInRect(&r, pt)) continue;
        // The search ends at the parent; it does not go on to siblings behind the disabled child.
        // A disabled top-level window is exempt and can be found.
        if (!IsTopLevelLocked(c) && (c->style & WS_DISABLED)) return level->handle;
        RECT client = c->client;
        OffsetRect(&client, r.left, r.top);
        // A point on the child's frame belongs to the child itself. Its own children lie in the
        // client area, so the search goes deeper just for points in there.
        if (!PtInRect(&client, pt)) return h;
        return FindAtPointLocked(c, pt, skip);
    }
    return level->handle;
}

}  // namespace

HWND WindowFromPoint(POINT point) {
    std::set<HWND> skip;
    // Each further round skips one more window, so the loop ends at a window that accepts the
    // point, or with null once just the desktop is left.
    for (;;) {
        HWND found;
        bool ask;
        {
            Lock lock(TableMutex());
            Wnd* desktop = FindAnyLocked(DesktopLocked());
            found = FindAtPointLocked(desktop, point, skip);
            if (found == desktop->handle) return nullptr;
            Wnd* w = FindLocked(found);
            // A window of another thread is returned without being asked. The message goes out
            // after the lock is released.
            ask = w && w->thread == SelfLocked(lock);
        }
        // Windows of this thread may declare themselves transparent to the point.
        if (!ask || SendMessageA(found, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)) != HTTRANSPARENT)
            return found;
        skip.insert(found);
    }
}

// The point is in the parent's client coordinates, the same ones that the children's rects use, so
// no conversion is needed. Direct children alone are examined, front to back, with their frames
// included. A point outside the client area gives null, one that hits no child gives the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
    Lock lock(TableMutex());
    Wnd* p = FindLocked(parent);
    if (!p) return nullptr;
    RECT client{0, 0, Width(p->client), Height(p->client)};
    if (!PtInRect(&client, point)) return nullptr;
    for (HWND h : p->children) {
        Wnd* c = FindLocked(h);
        if (!c) continue;
        // Hidden, disabled and transparent children count as hits unless the matching flag leaves
        // them out.
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        if (PtInRect(&c->rect, point)) return h;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND parent, POINT point) {
    return ChildWindowFromPointEx(parent, point, CWP_SKIPINVISIBLE);
}
