// The button class: push and default push buttons, check boxes (two and three states), radio
// buttons and group boxes, with the automatic kinds checking themselves before they report a click.
#include <memory>
#include <optional>

#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

// ButtonProc loads the ButtonState kept for the window and offers the message to three handlers in
// turn until one returns a value; whatever they leave goes to DefWindowProcA. A press sets the
// pressing flag, takes the capture and shows the button pushed; the release drops the capture,
// checks the automatic kinds and reports BN_CLICKED to the parent. Changes of the pushed look and
// of the check during a click are sent as BM_SETSTATE and BM_SETCHECK to the button itself, so a
// subclassing procedure sees them too. The state is made on WM_NCCREATE, and messages before that
// get the default handling.
struct ButtonState : CtlBase {
    UINT check = BST_UNCHECKED;
    // Only the look: dragging the mouse off the button clears it while pressing stays set, and
    // dragging back sets it again.
    bool pushed = false;
    bool focused = false;
    bool pressing = false;  // a press by the left button or the space bar, with the capture held
    // The caller owns the image. The button stores the handle and gives it back, but does not
    // delete it.
    HANDLE image = nullptr;
};

// The kind is a number in the low style bits, not a set of flags, so it must be compared whole:
// BS_AUTORADIOBUTTON is 9 and shares a bit with BS_DEFPUSHBUTTON, which is 1.
DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
    if (s.pushed == pushed) return;
    s.pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The automatic radio button of a group unchecks the other automatic ones of its group.
void UncheckGroupSiblings(HWND hwnd) {
    HWND parent = ParentOf(hwnd);
    if (!parent) return;
    std::vector<HWND> siblings;
    {
        // The child list is copied under the lock and the messages go out after it is released,
        // since their handlers can run any code, including code that changes the windows.
        Lock lock(TableMutex());
        siblings = FindLocked(parent)->children;
    }
    size_t self = 0;
    while (self < siblings.size() && siblings[self] != hwnd) ++self;
    if (self == siblings.size()) return;
    // Walks back to the nearest child with WS_GROUP, or to the first child if there is none. With
    // children A (group), B, C, D (group), E and C clicked, the range starts at A and ends before
    // D.
    size_t first = self;
    while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        // The first child of the range usually carries WS_GROUP itself, so only a later one ends
        // the group.
        if (i > first && (StyleOf(siblings[i]) & WS_GROUP)) break;
        if (siblings[i] != hwnd && (StyleOf(siblings[i]) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageA(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// An automatic button checks itself when it is clicked.
void Check(HWND hwnd, ButtonState& s) {
    switch (TypeOf(hwnd)) {
        case BS_AUTOCHECKBOX: SendMessageA(hwnd, BM_SETCHECK, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
        // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate, unchecked.
        case BS_AUTO3STATE: SendMessageA(hwnd, BM_SETCHECK, (s.check + 1) % 3, 0); break;
        case BS_AUTORADIOBUTTON:
            SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
            UncheckGroupSiblings(hwnd);
            break;
        default: break;
    }
}

void Paint(HWND hwnd, ButtonState& s) {
    DWORD type = TypeOf(hwnd);
    if (type == BS_OWNERDRAW) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The item state is built from the flags: pushed and focused on an enabled button gives
        // 0x0011. The structure is on the stack and the DC ends with EndPaint, so the parent may
        // use both only while it handles the message.
        DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 1 /* ODA_DRAWENTIRE */,
                            (s.pushed ? 0x0001u : 0u) | (s.focused ? 0x0010u : 0u) | (IsWindowEnabled(hwnd) ? 0u : 0x0004u),
                            hwnd, dc, ps.rcPaint, 0};
        if (HWND parent = ParentOf(hwnd)) SendMessageA(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        EndPaint(hwnd, &ps);
        return;
    }
    char text[1024];
    GetWindowTextA(hwnd, text, sizeof text);
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    PaintText(hwnd, s, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, text, DT_SINGLELINE | (push ? DT_CENTER : DT_LEFT));
}

// The dialog code, the check, the state, the style, the image and the click message.
std::optional<LRESULT> OnButtonMessage(HWND hwnd, const std::shared_ptr<ButtonState>& s, DWORD type,
                                       UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            return DLGC_BUTTON;
        // Clicks on a group box pass through to the windows it surrounds.
        case WM_NCHITTEST:
            if (type == BS_GROUPBOX) return HTTRANSPARENT;
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case BM_GETCHECK: return (IsCheck(type) || IsRadio(type)) ? s->check : BST_UNCHECKED;
        case BM_SETCHECK: {
            if (!IsCheck(type) && !IsRadio(type)) return 0;
            UINT check = static_cast<UINT>(wParam);
            // Folds values that the kind cannot hold into checked: 2 is stored as 1 in a two-state
            // box or radio button and as 2 in a three-state box, while 7 is stored as 1 in both.
            if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
            if (check > BST_INDETERMINATE) check = BST_CHECKED;
            if (s->check != check) {
                s->check = check;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            // A checked radio button is the one of its group that Tab reaches.
            if (IsRadio(type)) SetStyleBits(hwnd, WS_TABSTOP, check ? WS_TABSTOP : 0);
            return 0;
        }
        case BM_GETSTATE:
            return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
        case BM_SETSTATE: SetPushed(hwnd, *s, wParam != 0); return 0;
        case BM_SETSTYLE:
            SetStyleBits(hwnd, BS_TYPEMASK, static_cast<DWORD>(wParam));
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        // Runs the same path as a real click. The release at (0, 0) counts as inside as long as
        // the client area is not empty.
        case BM_CLICK:
            if (!IsWindowEnabled(hwnd)) return 0;
            SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        case BM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image);
        // Returns the previous handle, so that the caller can free it.
        case BM_SETIMAGE: return reinterpret_cast<LRESULT>(std::exchange(s->image, reinterpret_cast<HANDLE>(lParam)));
        default: return std::nullopt;
    }
}

// Presses by the mouse and the space bar, and the click that ends them.
std::optional<LRESULT> OnPressMessage(HWND hwnd, const std::shared_ptr<ButtonState>& s, DWORD type,
                                      UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDBLCLK:
            // These buttons report the double click and start no press, so the release that
            // follows finds pressing false and does nothing. For the others the second click is an
            // ordinary press.
            if (IsRadio(type) || type == BS_OWNERDRAW || (StyleOf(hwnd) & BS_NOTIFY)) {
                NotifyParent(hwnd, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (type == BS_GROUPBOX) return 0;
            if (GetFocus() != hwnd) SetFocus(hwnd);
            SetCapture(hwnd);
            s->pressing = true;
            SendMessageA(hwnd, BM_SETSTATE, TRUE, 0);
            return 0;
        case WM_MOUSEMOVE:
            // The capture brings moves from outside the button as well, with signed coordinates.
            // Requiring MK_LBUTTON keeps plain mouse moves from disturbing a press by the space
            // bar.
            if (s->pressing && (wParam & MK_LBUTTON) && GetCapture() == hwnd) {
                RECT r;
                GetClientRect(hwnd, &r);
                SendMessageA(hwnd, BM_SETSTATE, PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), 0);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam != VK_SPACE || type == BS_GROUPBOX) return DefWindowProcA(hwnd, message, wParam, lParam);
            // A held key repeats WM_KEYDOWN; only the first one starts a press.
            if (!s->pressing) {
                SendMessageA(hwnd, BM_SETSTATE, TRUE, 0);
                s->pressing = true;
                SetCapture(hwnd);
            }
            return 0;
        case WM_KEYUP:
            if (wParam != VK_SPACE) return DefWindowProcA(hwnd, message, wParam, lParam);
            [[fallthrough]];
        case WM_LBUTTONUP: {
            // The release clicks when the button is still pushed: always for the space bar.
            if (!std::exchange(s->pressing, false)) return 0;
            bool pushed = s->pushed;
            if (pushed) SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
            // The position is tested again because the last move may have been elsewhere. The
            // lParam of a key release holds no point, so the space bar skips this.
            if (pushed && message == WM_LBUTTONUP) {
                RECT r;
                GetClientRect(hwnd, &r);
                pushed = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            }
            if (pushed) Check(hwnd, *s);
            // The WM_CAPTURECHANGED that this causes finds pressing already false and cancels
            // nothing. The capture goes before the parent is told, because a click handler may
            // open a dialog or destroy the button.
            ReleaseCapture();
            if (pushed) NotifyParent(hwnd, BN_CLICKED);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture in the middle of a press pops the button up without a click.
            if (reinterpret_cast<HWND>(lParam) != hwnd && std::exchange(s->pressing, false) && s->pushed)
                SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
            return 0;
        case WM_CHAR:
            if (wParam == ' ') return 0;
            return DefWindowProcA(hwnd, message, wParam, lParam);
        default: return std::nullopt;
    }
}

// Focus, enabling, the text and painting.
std::optional<LRESULT> OnFocusAndPaintMessage(HWND hwnd, const std::shared_ptr<ButtonState>& s, DWORD,
                                              UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFOCUS:
            s->focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            // pressing must still be set when the capture is released here, since
            // WM_CAPTURECHANGED relies on it to pop the button up. The other branch covers a press
            // whose capture is already gone.
            if (s->pressing && GetCapture() == hwnd) {
                ReleaseCapture();  // ends the press: WM_CAPTURECHANGED
            } else if (std::exchange(s->pressing, false) && s->pushed) {
                SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, *s); return 0;
        default: return std::nullopt;
    }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<ButtonState>());
    // This reference keeps the state alive until the message is done, even if a notified parent
    // destroys the button.
    auto s = StateOf<ButtonState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (HandleFontMessage(*s, hwnd, message, wParam, lParam, &result)) return result;
    DWORD type = TypeOf(hwnd);
    // An empty optional means not handled, which differs from the valid answer 0.
    for (auto handle : {OnButtonMessage, OnPressMessage, OnFocusAndPaintMessage})
        if (std::optional<LRESULT> handled = handle(hwnd, s, type, message, wParam, lParam)) return *handled;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace wnd
