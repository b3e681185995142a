// The static class: text labels, icons, bitmaps, frames and lines. A static is transparent to the
// mouse unless it was made with SS_NOTIFY, which also makes it report clicks.
#include <cstdlib>

#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

// Keeps one image handle per static and turns the window style into drawing, hit testing and
// parent notifications. The state is made at WM_NCCREATE and StaticProc looks it up for each
// message; without it a message goes to DefWindowProcA. The image messages and the "#id" text at
// creation both go through SetImage, which stores the handle and invalidates the window, so that
// Paint later draws from the stored handle and the current style.
struct StaticState : CtlBase {
    HANDLE image = nullptr;
};

DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & SS_TYPEMASK; }

// The static only borrows the handle: nothing here destroys the old or the new image, and the
// message handlers give the old one back to the sender.
void SetImage(HWND hwnd, StaticState& s, HANDLE image) {
    s.image = image;
    DWORD style = StyleOf(hwnd);
    // An icon sizes its static unless the image is to be centred in it.
    if (image && TypeOf(hwnd) == SS_ICON && !(style & SS_CENTERIMAGE))
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, StaticState& s) {
    DWORD type = TypeOf(hwnd);
    if (type == SS_ICON || type == SS_BITMAP) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (HWND parent = ParentOf(hwnd)) SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
        if (type == SS_ICON && s.image) DrawIcon(dc, 0, 0, static_cast<HICON>(s.image));
        if (type == SS_BITMAP && s.image) RecordDraw(dc, "BitBlt", "", ps.rcPaint);
        EndPaint(hwnd, &ps);
        return;
    }
    std::string text;
    // SS_LEFT, SS_CENTER and SS_RIGHT are 0, 1 and 2, so one comparison covers them. Frames and
    // lines go on with an empty text.
    if (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) {
        char buffer[4096];
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        text = buffer;
    }
    UINT format = (type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT) |
                  (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK) |
                  ((StyleOf(hwnd) & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    PaintText(hwnd, s, WM_CTLCOLORSTATIC, text, format);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<StaticState>());
    auto s = StateOf<StaticState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (HandleFontMessage(*s, hwnd, message, wParam, lParam, &result)) return result;
    DWORD type = TypeOf(hwnd);
    switch (message) {
        case WM_CREATE: {
            // A picture static names its image as "#id" in its text.
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            if (type == SS_ICON && cs->lpszName && cs->lpszName[0] == '#') {
                // The text "#101" gives id 101. A failed load leaves the image null, and Paint
                // then draws no icon.
                WORD id = static_cast<WORD>(std::strtoul(cs->lpszName + 1, nullptr, 10));
                if (HICON icon = LoadIconA(cs->hInstance, MAKEINTRESOURCEA(id))) SetImage(hwnd, *s, icon);
            }
            return 0;
        }
        // HTTRANSPARENT passes the mouse on to a window beneath in the same thread.
        case WM_NCHITTEST: return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_LBUTTONDOWN:
            if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
            return 0;
        case WM_ENABLE:
            if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case STM_SETICON: {
            // Read before SetImage overwrites it, since the sender gets the previous handle back.
            HANDLE old = s->image;
            SetImage(hwnd, *s, reinterpret_cast<HANDLE>(wParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON: return reinterpret_cast<LRESULT>(s->image);
        case STM_SETIMAGE: {
            HANDLE old = s->image;
            // STM_SETIMAGE carries the handle in lParam, where STM_SETICON has it in wParam.
            SetImage(hwnd, *s, reinterpret_cast<HANDLE>(lParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image);
        case WM_SETTEXT: {
            // The default procedure stores the text, so the repaint is asked for after it.
            LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, *s); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace wnd
