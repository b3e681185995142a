// The list box class: single, multiple and extended selection, sorted lists, item data, a fixed
// item height, and the notifications (with LBS_NOTIFY) that a real list box sends.
#include <algorithm>

#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

struct ListBoxState : CtlBase {
    ItemList list;
    int cur = -1;  // the selection, or the caret of a multiple-selection list
    int anchor = -1;
    int top = 0;
    int itemHeight = 0;
    bool tracking = false;
    bool changed = false;  // the selection changed while the mouse button was down
};

bool MultipleSel(HWND hwnd) { return StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool OwnerDrawn(HWND hwnd) { return StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
bool HasStrings(HWND hwnd) { return !OwnerDrawn(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS); }

int ItemHeight(const ListBoxState& s) { return s.itemHeight > 0 ? s.itemHeight : static_cast<int>(FontCell(s.font).cy); }

int VisibleCount(HWND hwnd, const ListBoxState& s) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>(r.bottom - r.top) / ItemHeight(s));
}

void SelChange(HWND hwnd) {
    if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_SELCHANGE);
}

void EnsureVisible(HWND hwnd, ListBoxState& s, int index) {
    if (index < s.top) s.top = index;
    int visible = VisibleCount(hwnd, s);
    if (index >= s.top + visible) s.top = index - visible + 1;
    if (s.top < 0) s.top = 0;
}

void SendDeleteItem(HWND hwnd, const ListItem& item, int index) {
    if (!OwnerDrawn(hwnd)) return;
    DELETEITEMSTRUCT d{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(index), hwnd,
                       static_cast<ULONG_PTR>(item.data)};
    SendMessageA(ParentOf(hwnd), WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

int Inserted(ListBoxState& s, int index) {
    if (index >= 0 && s.cur >= index) ++s.cur;
    return index;
}

// Selection by the user; returns whether it changed.
bool UserSelect(HWND hwnd, ListBoxState& s, int index, bool shift, bool ctrl) {
    DWORD style = StyleOf(hwnd);
    if (!s.list.Valid(index)) return false;
    auto& items = s.list.items;
    if (style & LBS_EXTENDEDSEL) {
        std::vector<bool> before;
        for (auto& item : items) before.push_back(item.selected);
        if (shift && s.list.Valid(s.anchor)) {
            if (!ctrl)
                for (auto& item : items) item.selected = false;
            for (int i = std::min(s.anchor, index); i <= std::max(s.anchor, index); ++i) items[static_cast<size_t>(i)].selected = true;
        } else if (ctrl) {
            items[static_cast<size_t>(index)].selected = !items[static_cast<size_t>(index)].selected;
            s.anchor = index;
        } else {
            for (auto& item : items) item.selected = false;
            items[static_cast<size_t>(index)].selected = true;
            s.anchor = index;
        }
        s.cur = index;
        for (size_t i = 0; i < items.size(); ++i)
            if (before[i] != items[i].selected) return true;
        return false;
    }
    if (style & LBS_MULTIPLESEL) {
        items[static_cast<size_t>(index)].selected = !items[static_cast<size_t>(index)].selected;
        s.cur = index;
        return true;
    }
    if (s.cur == index) return false;
    s.cur = index;
    return true;
}

void Paint(HWND hwnd, ListBoxState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (s.font) SelectObject(dc, s.font);
    HWND parent = ParentOf(hwnd);
    if (parent) SendMessageA(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    int h = ItemHeight(s);
    int last = std::min(s.list.Count(), s.top + VisibleCount(hwnd, s));
    for (int i = s.top; i < last; ++i) {
        const ListItem& item = s.list.items[static_cast<size_t>(i)];
        RECT r{0, (i - s.top) * h, ps.rcPaint.right, (i - s.top + 1) * h};
        bool selected = MultipleSel(hwnd) ? item.selected : i == s.cur;
        if (OwnerDrawn(hwnd)) {
            DRAWITEMSTRUCT d{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(i), 1 /* ODA_DRAWENTIRE */,
                             selected ? 1u : 0u, hwnd, dc, r, static_cast<ULONG_PTR>(item.data)};
            if (parent) SendMessageA(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
        } else {
            DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    EndPaint(hwnd, &ps);
}

int KeyTarget(HWND hwnd, const ListBoxState& s, WPARAM key) {
    int count = s.list.Count(), page = VisibleCount(hwnd, s);
    int from = s.cur < 0 ? -1 : s.cur;
    switch (key) {
        case VK_UP: return std::max(from - 1, 0);
        case VK_DOWN: return std::min(from + 1, count - 1);
        case VK_HOME: return 0;
        case VK_END: return count - 1;
        case VK_PRIOR: return std::max(from - page + 1, 0);
        case VK_NEXT: return std::min(std::max(from, 0) + page - 1, count - 1);
        default: return -2;
    }
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<ListBoxState>());
    auto s = StateOf<ListBoxState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (HandleFontMessage(*s, hwnd, message, wParam, lParam, &result)) return result;
    auto& items = s->list.items;
    int index = static_cast<int>(wParam);
    switch (message) {
        case WM_CREATE:
            if (StyleOf(hwnd) & LBS_OWNERDRAWFIXED) {
                MEASUREITEMSTRUCT m{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0,
                                    static_cast<UINT>(FontCell(nullptr).cy), 0};
                SendMessageA(ParentOf(hwnd), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
                s->itemHeight = static_cast<int>(m.itemHeight);
            }
            return 0;
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            std::string text = HasStrings(hwnd) && lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            int at = message == LB_ADDSTRING ? ((StyleOf(hwnd) & LBS_SORT) && HasStrings(hwnd) ? s->list.InsertSorted(text)
                                                                                                : s->list.Insert(-1, text))
                                             : s->list.Insert(index, text);
            if (at < 0) return LB_ERR;
            if (!HasStrings(hwnd)) items[static_cast<size_t>(at)].data = lParam;
            InvalidateRect(hwnd, nullptr, TRUE);
            return Inserted(*s, at);
        }
        case LB_DELETESTRING: {
            if (!s->list.Valid(index)) return LB_ERR;
            ListItem gone = items[static_cast<size_t>(index)];
            items.erase(items.begin() + index);
            if (s->cur == index) s->cur = -1;
            else if (s->cur > index) --s->cur;
            SendDeleteItem(hwnd, gone, index);
            InvalidateRect(hwnd, nullptr, TRUE);
            return s->list.Count();
        }
        case LB_RESETCONTENT: {
            std::vector<ListItem> gone = std::move(items);
            items.clear();
            s->cur = s->anchor = -1;
            s->top = 0;
            for (size_t i = 0; i < gone.size(); ++i) SendDeleteItem(hwnd, gone[i], static_cast<int>(i));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case LB_GETCOUNT: return s->list.Count();
        case LB_GETTEXT: return s->list.GetText(index, reinterpret_cast<LPSTR>(lParam));
        case LB_GETTEXTLEN: return s->list.Valid(index) ? static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size()) : LB_ERR;
        case LB_SETCURSEL:
            if (MultipleSel(hwnd)) return LB_ERR;
            if (index == -1) {
                s->cur = -1;
                InvalidateRect(hwnd, nullptr, TRUE);
                return LB_ERR;
            }
            if (!s->list.Valid(index)) return LB_ERR;
            s->cur = index;
            EnsureVisible(hwnd, *s, index);
            InvalidateRect(hwnd, nullptr, TRUE);
            return index;
        case LB_GETCURSEL: return s->cur;
        case LB_SETSEL: {
            if (!MultipleSel(hwnd)) return LB_ERR;
            int target = static_cast<int>(lParam);
            if (target == -1) {
                for (auto& item : items) item.selected = wParam != 0;
            } else {
                if (!s->list.Valid(target)) return LB_ERR;
                items[static_cast<size_t>(target)].selected = wParam != 0;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case LB_GETSEL:
            if (!s->list.Valid(index)) return LB_ERR;
            return MultipleSel(hwnd) ? items[static_cast<size_t>(index)].selected : index == s->cur;
        case LB_GETSELCOUNT:
            if (!MultipleSel(hwnd)) return LB_ERR;
            return std::count_if(items.begin(), items.end(), [](const ListItem& i) { return i.selected; });
        case LB_GETSELITEMS: {
            if (!MultipleSel(hwnd)) return LB_ERR;
            int* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            for (int i = 0; i < s->list.Count() && n < index; ++i)
                if (items[static_cast<size_t>(i)].selected) out[n++] = i;
            return n;
        }
        case LB_FINDSTRING: return s->list.Find(index, reinterpret_cast<LPCSTR>(lParam), false, false);
        case LB_FINDSTRINGEXACT: return s->list.Find(index, reinterpret_cast<LPCSTR>(lParam), true, false);
        case LB_SELECTSTRING: {
            int found = s->list.Find(index, reinterpret_cast<LPCSTR>(lParam), false, false);
            if (found < 0 || MultipleSel(hwnd)) return found < 0 ? LB_ERR : found;
            return SendMessageA(hwnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        }
        case LB_SETITEMDATA:
            if (!s->list.Valid(index)) return LB_ERR;
            items[static_cast<size_t>(index)].data = lParam;
            return TRUE;
        case LB_GETITEMDATA: return s->list.Valid(index) ? items[static_cast<size_t>(index)].data : LB_ERR;
        case LB_GETTOPINDEX: return s->top;
        case LB_SETTOPINDEX:
            if (index < 0 || (index >= s->list.Count() && index > 0)) return LB_ERR;
            s->top = index;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETCARETINDEX: return s->cur;
        case LB_SETCARETINDEX:
            if (!s->list.Valid(index)) return LB_ERR;
            s->cur = index;
            return 0;
        case LB_GETITEMHEIGHT: return ItemHeight(*s);
        case LB_SETITEMHEIGHT:
            if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
            s->itemHeight = LOWORD(lParam);
            return 0;
        case LB_GETITEMRECT: {
            if (!s->list.Valid(index) || !lParam) return LB_ERR;
            RECT client;
            GetClientRect(hwnd, &client);
            int h = ItemHeight(*s);
            *reinterpret_cast<RECT*>(lParam) = RECT{0, (index - s->top) * h, client.right, (index - s->top + 1) * h};
            return 0;
        }
        case LB_ITEMFROMPOINT: {
            RECT client;
            GetClientRect(hwnd, &client);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            int at = s->top + (p.y < 0 ? -1 : p.y / ItemHeight(*s));
            bool outside = !PtInRect(&client, p) || !s->list.Valid(at);
            at = std::clamp(at, 0, std::max(s->list.Count() - 1, 0));
            return MAKELRESULT(static_cast<WORD>(at), outside ? 1 : 0);
        }
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            int at = s->top + GET_Y_LPARAM(lParam) / ItemHeight(*s);
            s->changed = UserSelect(hwnd, *s, at, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
            if (s->changed) InvalidateRect(hwnd, nullptr, TRUE);
            s->tracking = true;
            SetCapture(hwnd);
            return 0;
        }
        case WM_LBUTTONUP:
            if (s->tracking) {
                s->tracking = false;
                ReleaseCapture();
                if (std::exchange(s->changed, false)) SelChange(hwnd);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_DBLCLK);
            return 0;
        case WM_CAPTURECHANGED:
            if (s->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
                s->tracking = false;
                if (std::exchange(s->changed, false)) SelChange(hwnd);
            }
            return 0;
        case WM_KEYDOWN: {
            if (StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT) {
                LRESULT answer = SendMessageA(ParentOf(hwnd), WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(s->cur)),
                                              reinterpret_cast<LPARAM>(hwnd));
                if (answer == -2) return 0;
            }
            if (wParam == VK_SPACE && (StyleOf(hwnd) & LBS_MULTIPLESEL) && s->list.Valid(s->cur)) {
                UserSelect(hwnd, *s, s->cur, false, false);
                InvalidateRect(hwnd, nullptr, TRUE);
                SelChange(hwnd);
                return 0;
            }
            int target = KeyTarget(hwnd, *s, wParam);
            if (target == -2) return DefWindowProcA(hwnd, message, wParam, lParam);
            if (!s->list.Valid(target)) return 0;
            bool changed;
            if (StyleOf(hwnd) & LBS_MULTIPLESEL) {
                changed = false;
                s->cur = target;
            } else {
                changed = UserSelect(hwnd, *s, target, GetKeyState(VK_SHIFT) < 0, false);
            }
            EnsureVisible(hwnd, *s, target);
            InvalidateRect(hwnd, nullptr, TRUE);
            if (changed) SelChange(hwnd);
            return 0;
        }
        case WM_CHAR: {
            if (StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT) {
                LRESULT answer = SendMessageA(ParentOf(hwnd), WM_CHARTOITEM, MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(s->cur)),
                                              reinterpret_cast<LPARAM>(hwnd));
                if (answer == -2) return 0;
            }
            if (wParam < 0x20 || wParam > 0x7E) return 0;
            char prefix[2] = {static_cast<char>(wParam), 0};
            int found = s->list.Find(s->cur, prefix, false, false);
            if (found >= 0 && UserSelect(hwnd, *s, found, false, false)) {
                EnsureVisible(hwnd, *s, found);
                InvalidateRect(hwnd, nullptr, TRUE);
                SelChange(hwnd);
            }
            return 0;
        }
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_KILLFOCUS);
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, *s); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace wnd
