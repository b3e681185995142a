// The list box class: single, multiple and extended selection, sorted lists, item data, fixed or
// (owner-drawn) variable item heights, and the notifications (with LBS_NOTIFY) that a real list box
// sends. The caret is the item with the focus rectangle; it starts at 0, as in the system's lists.
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

// Keeps the state of one list box window and answers its messages. ListBoxProc attaches the state
// at WM_NCCREATE and offers later messages first to the font handler, then to four handlers in
// turn, until one returns a value. Two selection models share the state: a single-selection list
// uses cur, the other kinds use the selected flag stored with the items, and both share caret and
// top. Mouse and keys go through UserSelect, which changes state but sends nothing; its callers
// repaint and report LBN_SELCHANGE. Selection set by message is not reported to the parent.
struct ListBoxState : CtlBase {
    ItemList list;
    // -1 stands for no selection, which is also the value of LB_ERR, so LB_GETCURSEL can return it
    // as it is.
    int cur = -1;    // the selection of a single-selection list
    int caret = 0;   // the focus item
    // The fixed end of a Shift range in an extended list. It stays -1 until a click without Shift,
    // a key or LB_SETSEL places it.
    int anchor = -1;
    // Index of the first item shown. Client positions are measured from it, so a change of top
    // needs a repaint.
    int top = 0;
    // Zero means not set, and FixedHeight then falls back to the height of the font cell.
    int itemHeight = 0;
    // True from the press of the left button until EndTracking. It makes the end of a press run
    // once although several messages can announce it.
    bool tracking = false;
    bool changed = false;  // the selection changed while the mouse button was down
};

// Extended lists count as multiple here. Code that must tell the two apart tests the style bits
// itself.
bool MultipleSel(HWND hwnd) { return StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool OwnerDrawn(HWND hwnd) { return StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
bool VariableHeight(HWND hwnd) { return StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE; }
// An owner-drawn list without LBS_HASSTRINGS holds no texts; the lParam of an added item is then a
// plain value and not a pointer.
bool HasStrings(HWND hwnd) { return !OwnerDrawn(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS); }

// The result is used as a divisor by VisibleCount and ItemAtY, so it must not be zero. A stored
// height of 0, such as an owner may answer to WM_MEASUREITEM, is therefore replaced by the font
// cell.
int FixedHeight(const ListBoxState& s) { return s.itemHeight > 0 ? s.itemHeight : static_cast<int>(FontCell(s.font).cy); }

// In a variable-height list the item carries its own height. An index outside the list gets the
// fixed height instead of reading past the items.
int HeightOf(HWND hwnd, const ListBoxState& s, int index) {
    if (VariableHeight(hwnd) && s.list.Valid(index)) return s.list.items[static_cast<size_t>(index)].height;
    return FixedHeight(s);
}

int ClientHeight(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r.bottom - r.top;
}

// The items from the top that fit, at least one.
int VisibleCount(HWND hwnd, const ListBoxState& s) {
    // Only whole rows count: a client area 100 pixels high with 16-pixel rows gives 6. The minimum
    // of one keeps paging and EnsureVisible working in a very low window.
    if (!VariableHeight(hwnd)) return std::max(1, ClientHeight(hwnd) / FixedHeight(s));
    int n = 0;
    for (int i = s.top, y = 0; i < s.list.Count(); ++i, ++n) {
        y += HeightOf(hwnd, s, i);
        // The item that crosses the bottom edge is not counted, because the break skips the
        // increment of n. Heights 30, 30 and 50 in a client area of 100 add up to 30, 60 and 110,
        // which gives 2.
        if (y > ClientHeight(hwnd)) break;
    }
    return std::max(1, n);
}

// The top of an item in client coordinates.
int ItemTop(HWND hwnd, const ListBoxState& s, int index) {
    // Items above the top get negative positions. With top 3 and 16-pixel rows, item 5 lies at 32
    // and item 1 at -32.
    if (!VariableHeight(hwnd)) return (index - s.top) * FixedHeight(s);
    int y = 0;
    for (int i = s.top; i < index; ++i) y += HeightOf(hwnd, s, i);
    // At most one of the two loops runs: the first adds heights for an item below the top, this
    // one subtracts them for an item above it.
    for (int i = index; i < s.top; ++i) y -= HeightOf(hwnd, s, i);
    return y;
}

// The item under a client y, which may lie past the last item.
int ItemAtY(HWND hwnd, const ListBoxState& s, int y) {
    // With top 3 and 16-pixel rows, y = 40 gives item 5. A negative y gives the item before the
    // top, which is -1 when top is 0, so callers have to check the index.
    if (!VariableHeight(hwnd)) return s.top + (y < 0 ? -1 : y / FixedHeight(s));
    if (y < 0) return s.top - 1;
    int i = s.top;
    for (int bottom = 0; i < s.list.Count(); ++i) {
        bottom += HeightOf(hwnd, s, i);
        if (y < bottom) return i;
    }
    // Below the last item the result is the item count, which is not a valid index.
    return i;
}

void SelChange(HWND hwnd) {
    if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_SELCHANGE);
}

// Moves top by as little as will show the item. Downwards it goes one item at a time, since the
// number that fits depends on top when heights vary. With 6 rows visible and top 0, item 8 moves
// top to 3.
void EnsureVisible(HWND hwnd, ListBoxState& s, int index) {
    if (index < s.top) s.top = index;
    while (index >= s.top + VisibleCount(hwnd, s) && s.top < index) ++s.top;
    if (s.top < 0) s.top = 0;
}

// Both callers take the item out of the list first and pass a copy, so the parent can release what
// the data refers to while the list is already consistent.
void SendDeleteItem(HWND hwnd, const ListItem& item, int index) {
    if (!OwnerDrawn(hwnd)) return;
    DELETEITEMSTRUCT d{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(index), hwnd,
                       static_cast<ULONG_PTR>(item.data)};
    SendMessageA(ParentOf(hwnd), WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

// A sorted owner-drawn list without strings asks its owner where a new item goes.
int ComparedPlace(HWND hwnd, const ListBoxState& s, LPARAM data) {
    UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
    HWND owner = ParentOf(hwnd);
    return s.list.SortedPlace([&](int i) {
        // The existing item is item 1 and the new one is item 2, with index -1 because it has no
        // place yet. A negative answer thus puts the existing item before the new one.
        COMPAREITEMSTRUCT c{ODT_LISTBOX, id, hwnd, static_cast<UINT>(i), static_cast<ULONG_PTR>(s.list.items[static_cast<size_t>(i)].data),
                            static_cast<UINT>(-1), static_cast<ULONG_PTR>(data), 0};
        return static_cast<int>(SendMessageA(owner, WM_COMPAREITEM, id, reinterpret_cast<LPARAM>(&c)));
    });
}

// Sorting applies to LB_ADDSTRING alone; LB_INSERTSTRING keeps to its index even with LBS_SORT.
// The result is the item's final index or LB_ERR.
int Insert(HWND hwnd, ListBoxState& s, UINT message, int index, LPARAM lParam) {
    bool strings = HasStrings(hwnd);
    bool sorted = message == LB_ADDSTRING && (StyleOf(hwnd) & LBS_SORT);
    // lParam may be read as a string only when the list holds strings. A null pointer gives an
    // empty text.
    std::string text = strings && lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    int at;
    if (sorted && strings)
        at = s.list.InsertSorted(text);
    else if (sorted)
        at = s.list.Insert(ComparedPlace(hwnd, s, lParam), text);
    else
        at = s.list.Insert(message == LB_ADDSTRING ? -1 : index, text);
    if (at < 0) return LB_ERR;
    ListItem& item = s.list.items[static_cast<size_t>(at)];
    // Without strings the value passed in place of a text becomes the item's data. It must be
    // stored before WM_MEASUREITEM, which hands it to the parent.
    if (!strings) item.data = lParam;
    // Keeps the selection on the same item: with item 2 selected, an insertion at 1 makes it 3.
    // Multiple selection needs no such step, as the flags move with their items.
    if (s.cur >= at && !MultipleSel(hwnd)) ++s.cur;
    if (s.list.Count() == 1) s.caret = 0;
    if (VariableHeight(hwnd)) {
        MEASUREITEMSTRUCT m{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(at), 0,
                            static_cast<UINT>(FixedHeight(s)), static_cast<ULONG_PTR>(item.data)};
        // The parent is offered the fixed height and may replace it. It may also change the list
        // during the call, so the item is looked up again by index afterwards instead of through
        // the earlier reference.
        SendMessageA(ParentOf(hwnd), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
        // A measured height of 0 is stored as 1, so that the item still takes up room.
        if (s.list.Valid(at)) s.list.items[static_cast<size_t>(at)].height = m.itemHeight ? static_cast<int>(m.itemHeight) : 1;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

// Selection by the user; returns whether it changed.
bool UserSelect(HWND hwnd, ListBoxState& s, int index, bool shift, bool ctrl) {
    DWORD style = StyleOf(hwnd);
    // A click below the last item or above the first ends here, with selection and caret left as
    // they were.
    if (!s.list.Valid(index)) return false;
    auto& items = s.list.items;
    if (style & LBS_EXTENDEDSEL) {
        // The flags are compared with this copy at the end, because clearing and setting them
        // again may leave them as they were. A plain click on the only selected item therefore
        // reports no change.
        std::vector<bool> before;
        for (auto& item : items) before.push_back(item.selected);
        // Shift leaves the anchor in place, so later Shift clicks span from the same item: with
        // anchor 2, a click on 5 selects 2 to 5 and a following one on 0 selects 0 to 2. Without a
        // valid anchor the press is treated as if Shift were up.
        if (shift && s.list.Valid(s.anchor)) {
            // Ctrl with Shift adds the range to what is already selected.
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
        s.caret = index;
        for (size_t i = 0; i < items.size(); ++i)
            if (before[i] != items[i].selected) return true;
        return false;
    }
    // Here a click toggles one item and leaves the others alone, so the selection changes every
    // time.
    if (style & LBS_MULTIPLESEL) {
        items[static_cast<size_t>(index)].selected = !items[static_cast<size_t>(index)].selected;
        s.caret = index;
        return true;
    }
    s.caret = index;
    if (s.cur == index) return false;
    s.cur = index;
    return true;
}

void Paint(HWND hwnd, ListBoxState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (s.font) SelectObject(dc, s.font);
    HWND parent = ParentOf(hwnd);
    // Sent before the items are drawn, so that colours the parent sets on the device context apply
    // to them.
    if (parent) SendMessageA(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    // Drawing ends with the last item that fits whole, or with the first one if not even that
    // fits.
    int last = std::min(s.list.Count(), s.top + VisibleCount(hwnd, s));
    for (int i = s.top; i < last; ++i) {
        const ListItem& item = s.list.items[static_cast<size_t>(i)];
        int y = ItemTop(hwnd, s, i);
        RECT r{0, y, ps.rcPaint.right, y + HeightOf(hwnd, s, i)};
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

// Answers -2 for a key that does not move the caret. In an empty list the target can be -1 or 0,
// neither of them valid, so the caller tests for -2 first and for validity after that.
int KeyTarget(HWND hwnd, const ListBoxState& s, WPARAM key) {
    int count = s.list.Count(), page = VisibleCount(hwnd, s);
    // A single-selection list with nothing selected starts above the first item.
    int from = (!MultipleSel(hwnd) && s.cur < 0) ? -1 : s.caret;
    switch (key) {
        case VK_UP: return std::max(from - 1, 0);
        case VK_DOWN: return std::min(from + 1, count - 1);
        case VK_HOME: return 0;
        case VK_END: return count - 1;
        // Paging keeps one row of overlap: from item 10 with 6 rows visible, Page Up goes to 5 and
        // Page Down to 15.
        case VK_PRIOR: return std::max(from - page + 1, 0);
        case VK_NEXT: return std::min(std::max(from, 0) + page - 1, count - 1);
        default: return -2;
    }
}

// Ends a press of the mouse button: the capture goes and a change is reported.
void EndTracking(HWND hwnd, ListBoxState& s) {
    // The flag is cleared before the capture is released, because ReleaseCapture sends
    // WM_CAPTURECHANGED to this window at once and that leads back here.
    if (!std::exchange(s.tracking, false)) return;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (std::exchange(s.changed, false)) SelChange(hwnd);
}

}  // namespace

namespace {

// The items and their data.
std::optional<LRESULT> OnItemMessage(HWND hwnd, const std::shared_ptr<ListBoxState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& items = s->list.items;
    int index = static_cast<int>(wParam);
    switch (message) {
        case WM_CREATE:
            // A list with fixed owner-drawn heights asks for the height once, at creation.
            // Variable heights are asked for item by item in Insert.
            if (StyleOf(hwnd) & LBS_OWNERDRAWFIXED) {
                MEASUREITEMSTRUCT m{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0,
                                    static_cast<UINT>(FontCell(nullptr).cy), 0};
                SendMessageA(ParentOf(hwnd), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
                s->itemHeight = static_cast<int>(m.itemHeight);
            }
            return 0;
        case LB_ADDSTRING:
        case LB_INSERTSTRING: return Insert(hwnd, *s, message, index, lParam);
        case LB_DELETESTRING: {
            if (!s->list.Valid(index)) return LB_ERR;
            // The copy outlives the erase, so WM_DELETEITEM can still carry the item's data.
            ListItem gone = items[static_cast<size_t>(index)];
            items.erase(items.begin() + index);
            // Deleting the selected item leaves nothing selected. A selection further down moves
            // up with its item: 4 becomes 3 when item 2 goes.
            if (s->cur == index) s->cur = -1;
            else if (s->cur > index) --s->cur;
            // Keeps the caret inside the shortened list, and at 0 once the list is empty.
            s->caret = std::max(std::min(s->caret, s->list.Count() - 1), 0);
            SendDeleteItem(hwnd, gone, index);
            InvalidateRect(hwnd, nullptr, TRUE);
            return s->list.Count();
        }
        case LB_RESETCONTENT: {
            // The items are moved aside and the indexes reset before the parent is told, so
            // messages it sends from WM_DELETEITEM meet an empty list.
            std::vector<ListItem> gone = std::move(items);
            items.clear();
            s->cur = s->anchor = -1;
            s->caret = s->top = 0;
            for (size_t i = 0; i < gone.size(); ++i) SendDeleteItem(hwnd, gone[i], static_cast<int>(i));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case LB_GETCOUNT: return s->list.Count();
        case LB_GETTEXT: return s->list.GetText(index, reinterpret_cast<LPSTR>(lParam));
        case LB_GETTEXTLEN: return s->list.Valid(index) ? static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size()) : LB_ERR;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            if (!HasStrings(hwnd)) {
                // Without strings an item is found by its data.
                for (int k = 1; k <= s->list.Count(); ++k) {
                    // The search begins after the given item, wraps round and tries that item
                    // last: index 1 of 3 items gives the order 2, 0, 1. Index -1 begins at item 0.
                    // Below -1 the remainder can be negative, hence the test before the access.
                    int i = (index + k) % s->list.Count();
                    if (i >= 0 && items[static_cast<size_t>(i)].data == lParam) return i;
                }
                return LB_ERR;
            }
            return s->list.Find(index, reinterpret_cast<LPCSTR>(lParam), message == LB_FINDSTRINGEXACT, false);
        case LB_SETITEMDATA:
            if (!s->list.Valid(index)) return LB_ERR;
            items[static_cast<size_t>(index)].data = lParam;
            return TRUE;
        case LB_GETITEMDATA: return s->list.Valid(index) ? items[static_cast<size_t>(index)].data : LB_ERR;
        default: return std::nullopt;
    }
}

// The selection, of one item or of several.
std::optional<LRESULT> OnSelectionMessage(HWND hwnd, const std::shared_ptr<ListBoxState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& items = s->list.items;
    int index = static_cast<int>(wParam);
    switch (message) {
        case LB_SETCURSEL:
            if (MultipleSel(hwnd)) return LB_ERR;
            // Clearing the selection also answers LB_ERR, as the documented message does, so that
            // result alone does not mean failure.
            if (index == -1) {
                s->cur = -1;
                InvalidateRect(hwnd, nullptr, TRUE);
                return LB_ERR;
            }
            if (!s->list.Valid(index)) return LB_ERR;
            s->cur = s->caret = index;
            EnsureVisible(hwnd, *s, index);
            InvalidateRect(hwnd, nullptr, TRUE);
            return index;
        case LB_GETCURSEL:
            // A multiple-selection list answers its caret.
            if (!MultipleSel(hwnd)) return s->cur;
            return s->list.Count() ? s->caret : LB_ERR;
        case LB_SETSEL: {
            if (!MultipleSel(hwnd)) return LB_ERR;
            // This message has its arguments the other way round: lParam is the item, wParam
            // whether to select it. -1 addresses all items and leaves caret and anchor alone.
            int target = static_cast<int>(lParam);
            if (target == -1) {
                for (auto& item : items) item.selected = wParam != 0;
            } else {
                if (!s->list.Valid(target)) return LB_ERR;
                items[static_cast<size_t>(target)].selected = wParam != 0;
                if (wParam) s->anchor = s->caret = target;  // selecting an item moves the caret there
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
            // wParam is the room in the caller's array. With items 1, 4 and 7 selected and room
            // for 2, it writes 1 and 4 and returns 2.
            for (int i = 0; i < s->list.Count() && n < index; ++i)
                if (items[static_cast<size_t>(i)].selected) out[n++] = i;
            return n;
        }
        case LB_SELECTSTRING: {
            int found = s->list.Find(index, reinterpret_cast<LPCSTR>(lParam), false, false);
            if (found < 0 || MultipleSel(hwnd)) return found < 0 ? LB_ERR : found;
            // Going through LB_SETCURSEL gives the found item the same caret move, scrolling and
            // repaint as a selection set directly.
            return SendMessageA(hwnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        }
        default: return std::nullopt;
    }
}

// Scrolling, the caret, item heights and where items lie.
std::optional<LRESULT> OnLayoutMessage(HWND hwnd, const std::shared_ptr<ListBoxState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& items = s->list.items;
    int index = static_cast<int>(wParam);
    switch (message) {
        case LB_GETTOPINDEX: return s->top;
        case LB_SETTOPINDEX:
            // Index 0 is accepted even when the list is empty.
            if (index < 0 || (index >= s->list.Count() && index > 0)) return LB_ERR;
            s->top = index;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETCARETINDEX: return s->caret;
        case LB_SETCARETINDEX:
            if (!s->list.Valid(index)) return LB_ERR;
            s->caret = index;
            return 0;
        case LB_GETITEMHEIGHT:
            if (VariableHeight(hwnd)) return s->list.Valid(index) ? HeightOf(hwnd, *s, index) : LB_ERR;
            return FixedHeight(*s);
        case LB_SETITEMHEIGHT:
            // Heights from 1 to 255 are accepted. Zero has to be refused because it marks an unset
            // height.
            if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
            if (VariableHeight(hwnd)) {
                if (!s->list.Valid(index)) return LB_ERR;
                items[static_cast<size_t>(index)].height = LOWORD(lParam);
            } else {
                s->itemHeight = LOWORD(lParam);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETITEMRECT: {
            if (!s->list.Valid(index) || !lParam) return LB_ERR;
            RECT client;
            GetClientRect(hwnd, &client);
            int top = ItemTop(hwnd, *s, index);
            *reinterpret_cast<RECT*>(lParam) = RECT{0, top, client.right, top + HeightOf(hwnd, *s, index)};
            return 0;
        }
        case LB_ITEMFROMPOINT: {
            RECT client;
            GetClientRect(hwnd, &client);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            int at = ItemAtY(hwnd, *s, p.y);
            // Whether the point is outside is settled before the index is clamped, since the
            // clamped index would look valid. The nearest item goes in the low word and the
            // outside mark in the high word; an empty list answers index 0 and outside.
            bool outside = !PtInRect(&client, p) || !s->list.Valid(at);
            at = std::clamp(at, 0, std::max(s->list.Count() - 1, 0));
            return MAKELRESULT(static_cast<WORD>(at), outside ? 1 : 0);
        }
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, *s); return 0;
        default: return std::nullopt;
    }
}

// Focus, mouse and keys.
std::optional<LRESULT> OnInputMessage(HWND hwnd, const std::shared_ptr<ListBoxState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN: {
            // Taking the focus first lets LBN_SETFOCUS reach the parent before the selection
            // changes.
            if (GetFocus() != hwnd) SetFocus(hwnd);
            int at = ItemAtY(hwnd, *s, GET_Y_LPARAM(lParam));
            // The change is only remembered here. EndTracking reports it when the button is
            // released or the press is cut short.
            s->changed = UserSelect(hwnd, *s, at, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
            if (s->changed) InvalidateRect(hwnd, nullptr, TRUE);
            s->tracking = true;
            SetCapture(hwnd);
            return 0;
        }
        case WM_LBUTTONUP: EndTracking(hwnd, *s); return 0;
        case WM_LBUTTONDBLCLK:
            if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_DBLCLK);
            return 0;
        case WM_CAPTURECHANGED:
            // Covers a capture lost to another window. After the list's own release, tracking is
            // already false and the call does nothing.
            if (reinterpret_cast<HWND>(lParam) != hwnd) EndTracking(hwnd, *s);
            return 0;
        case WM_KEYDOWN: {
            if (StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT) {
                LRESULT answer = SendMessageA(ParentOf(hwnd), WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(s->caret)),
                                              reinterpret_cast<LPARAM>(hwnd));
                // With -2 the parent says that it has dealt with the key. Other answers go on to
                // the list's own handling.
                if (answer == -2) return 0;
            }
            if (wParam == VK_SPACE && (StyleOf(hwnd) & LBS_MULTIPLESEL) && s->list.Valid(s->caret)) {
                UserSelect(hwnd, *s, s->caret, false, false);
                InvalidateRect(hwnd, nullptr, TRUE);
                SelChange(hwnd);
                return 0;
            }
            int target = KeyTarget(hwnd, *s, wParam);
            if (target == -2) return DefWindowProcA(hwnd, message, wParam, lParam);
            if (!s->list.Valid(target)) return 0;
            bool changed;
            // With LBS_MULTIPLESEL the arrow keys move the caret alone and Space toggles the item
            // there. In the other lists the selection follows the caret.
            if (StyleOf(hwnd) & LBS_MULTIPLESEL) {
                changed = false;
                s->caret = target;
            } else {
                changed = UserSelect(hwnd, *s, target, GetKeyState(VK_SHIFT) < 0, false);
            }
            EnsureVisible(hwnd, *s, target);
            InvalidateRect(hwnd, nullptr, TRUE);
            // A key has no release to wait for, so the change is reported at once, after the state
            // and the scrolling are settled.
            if (changed) SelChange(hwnd);
            return 0;
        }
        case WM_CHAR: {
            if (StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT) {
                LRESULT answer = SendMessageA(ParentOf(hwnd), WM_CHARTOITEM, MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(s->caret)),
                                              reinterpret_cast<LPARAM>(hwnd));
                if (answer == -2) return 0;
            }
            // Only printable ASCII characters start a search; control characters such as Tab or
            // Enter are swallowed.
            if (wParam < 0x20 || wParam > 0x7E) return 0;
            char prefix[2] = {static_cast<char>(wParam), 0};
            int found = s->list.Find(MultipleSel(hwnd) ? s->caret : s->cur, prefix, false, false);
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
            // A click still held ends here: the capture goes and the change is reported first.
            EndTracking(hwnd, *s);
            InvalidateRect(hwnd, nullptr, FALSE);
            if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, LBN_KILLFOCUS);
            return 0;
        default: return std::nullopt;
    }
}

}  // namespace

// Messages that arrive before WM_NCCREATE find no state and get the default handling. The local
// shared pointer keeps the state alive until the call returns, even if a handler causes the window
// to be destroyed.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<ListBoxState>());
    auto s = StateOf<ListBoxState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result;
    if (HandleFontMessage(*s, hwnd, message, wParam, lParam, &result)) return result;
    // An empty optional means not mine, which leaves 0 free as a real answer. The handlers are
    // tried in this order and the first with a value ends the search.
    for (auto handle : {OnItemMessage, OnSelectionMessage, OnLayoutMessage, OnInputMessage})
        if (std::optional<LRESULT> handled = handle(hwnd, s, message, wParam, lParam)) return *handled;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace wnd
