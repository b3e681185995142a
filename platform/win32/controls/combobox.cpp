// The combo box class: a drop-down (with an edit child) or a drop-down list, sorted or not, with
// the extended keyboard interface and the notifications of a real combo box. The list opens below
// the field; while it is open the combo holds the mouse capture and picks the item under a click.
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

// ComboBoxProc offers each message to five handlers in turn until one answers, and leaves the rest
// to DefWindowProcA. The items, the selection and the scroll position live in one ComboState; the
// edit child and the list window hold no items of their own. The edit child gets its text from
// SetEditText and reports back through WM_COMMAND, while the list window passes its queries on to
// the combo. Keys and clicks lead to Open, UserSelect and Close, which fix the order in which the
// parent hears of things. Except for CBS_SIMPLE, the window is only as high as its field, and the
// height it was given is kept for the open list.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

struct ComboState : CtlBase {
    ItemList list;
    // An index into the list, or -1 for no selection. Inserting and deleting items must shift it
    // so that it stays on the same item.
    int cur = -1;
    // The index of the item in the first row of the open list. Painting and hit testing both count
    // from it.
    int top = 0;
    bool dropped = false;
    bool extendedUI = false;
    // A minimum only: the list is never narrower than the field, so 0 means the field's width.
    int droppedWidth = 0;
    int droppedHeight = 0;  // the height the combo was given: field and list together
    bool relayout = false;  // the combo sizes its own field
    // 0 means that the height follows the font.
    int itemHeight = 0;
    HWND edit = nullptr;
    HWND listWindow = nullptr;
    // Covers the combo and its edit child together, so that focus moving between the two is not
    // reported to the parent.
    bool focused = false;
    bool settingText = false;  // the combo writes its own edit field: no CBN_EDITCHANGE
    bool openingClick = false;
    // Set when the button goes down on an item of the open list. Only then does the release pick,
    // so the release of the click that opened the list picks nothing.
    bool pickDown = false;
};

// The low two bits are a number, not flags: CBS_DROPDOWNLIST is 3 and contains the bits of both
// other kinds, so test with equality.
DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & 0x3; }

// A font cell 16 high gives rows of 18 and a field of 24. The result must stay above zero, because
// ItemAt divides by it.
int ItemHeight(const ComboState& s) { return s.itemHeight > 0 ? s.itemHeight : static_cast<int>(FontCell(s.font).cy) + 2; }
int FieldHeight(const ComboState& s) { return ItemHeight(s) + 6; }

// The result is in screen coordinates. With rows of 18, a field of 24 and a given height of 120,
// the room is 96: three items need 3 * 18 + 2 = 56 and get it, ten need 182 and get 96, and an
// empty list still gets one row, 20. The room is never less than one row, which std::clamp needs,
// as its lower bound may not exceed the upper one.
RECT ListRect(HWND hwnd, const ComboState& s) {
    RECT r;
    GetWindowRect(hwnd, &r);
    int width = std::max<int>(r.right - r.left, s.droppedWidth);
    int h = ItemHeight(s);
    int room = std::max(s.droppedHeight - FieldHeight(s), h + 2);
    int height = std::clamp(s.list.Count() * h + 2, h + 2, room);
    return RECT{r.left, r.bottom, r.left + width, r.bottom + height};
}

int ItemAt(HWND hwnd, const ComboState& s, POINT screen) {
    RECT list = ListRect(hwnd, s);
    if (!PtInRect(&list, screen)) return -1;
    // The 1 taken off is the list's top border. With the list at y 100, rows of 18 and top at 2, a
    // click at y 137 gives 2 + 36 / 18 = item 4. Space below the last item gives an index that
    // Valid rejects.
    int at = s.top + (screen.y - list.top - 1) / ItemHeight(s);
    return s.list.Valid(at) ? at : -1;
}

void SetEditText(ComboState& s, const std::string& text) {
    if (!s.edit) return;
    // The edit child sends EN_UPDATE and EN_CHANGE while its text is being set. The flag stops
    // them from being taken for typing, which would drop the selection just made.
    s.settingText = true;
    SetWindowTextA(s.edit, text.c_str());
    SendMessageA(s.edit, EM_SETSEL, 0, -1);
    s.settingText = false;
}

void Open(HWND hwnd, ComboState& s) {
    if (s.dropped) return;
    // The parent is told before the list is measured, so a handler that fills the list now gets a
    // list of the right height. The handler may also destroy the combo, hence the check that
    // follows.
    NotifyParent(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd)) return;
    s.dropped = true;
    // Scrolls up only: with top at 5 and item 2 selected the list opens at item 2, while a
    // selection further down leaves top alone.
    if (s.cur >= 0) s.top = std::min(s.top, s.cur);
    RECT list = ListRect(hwnd, s);
    // The list window is a child of the combo, so its position must be in the combo's client
    // coordinates.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&list), 2);
    SetWindowPos(s.listWindow, nullptr, list.left, list.top, list.right - list.left, list.bottom - list.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The ok flag only chooses which notification is sent; a cancelled list keeps the selection it has
// reached. Calling this on a closed list does nothing, so the parent gets one set of notifications
// per opening.
void Close(HWND hwnd, ComboState& s, bool ok) {
    if (!s.dropped) return;
    // Must come before the capture is released: that sends WM_CAPTURECHANGED, which would
    // otherwise call Close again and report a second, cancelled end.
    s.dropped = false;
    s.pickDown = s.openingClick = false;
    ShowWindow(s.listWindow, SW_HIDE);
    if (GetCapture() == hwnd) ReleaseCapture();
    NotifyParent(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(hwnd, CBN_CLOSEUP);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A selection made by the user. The parent hears CBN_SELCHANGE before the edit field shows the
// new item, as with a real combo box (a handler that reads the field still sees the old text).
void UserSelect(HWND hwnd, ComboState& s, int index) {
    // Ignores the -1 of a failed search and a choice of the item already selected, so callers need
    // not test for either.
    if (!s.list.Valid(index) || index == s.cur) return;
    s.cur = index;
    if (s.dropped) s.top = std::min(s.top, index);
    NotifyParent(hwnd, CBN_SELCHANGE);
    SetEditText(s, s.list.items[static_cast<size_t>(index)].text);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Relayout(HWND hwnd, ComboState& s) {
    RECT r;
    GetWindowRect(hwnd, &r);
    if (Kind(hwnd) == CBS_SIMPLE) return;
    // Tells WM_WINDOWPOSCHANGING that this height is the field's. Without it a given height of 120
    // would be replaced by 24, leaving the open list room for a single row.
    s.relayout = true;
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s.relayout = false;
}

// Returns true when the key is used up, even if it changed nothing; false sends it on to the
// default procedure.
bool OnKey(HWND hwnd, ComboState& s, WPARAM key) {
    int count = s.list.Count();
    switch (key) {
        case VK_F4:
            // The extended interface opens with the down arrow instead, and F4 is swallowed.
            if (s.extendedUI) return true;
            if (s.dropped)
                Close(hwnd, s, true);
            else
                Open(hwnd, s);
            return true;
        case VK_UP:
        case VK_DOWN:
            if (!s.dropped && s.extendedUI && key == VK_DOWN) {
                Open(hwnd, s);
                return true;
            }
            // With no selection both arrows choose item 0. At either end the clamp returns the
            // current item, which UserSelect ignores: with three items and item 2 selected, down
            // gives 2 again.
            if (count) UserSelect(hwnd, s, std::clamp(s.cur + (key == VK_DOWN ? 1 : -1), 0, count - 1));
            return true;
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            // While the list is closed, these keys do not move the selection of a combo that has
            // an edit field.
            if (!s.dropped && s.edit) return false;
            if (count) UserSelect(hwnd, s, (key == VK_HOME || key == VK_PRIOR) ? 0 : count - 1);
            return true;
        case VK_RETURN:
            Close(hwnd, s, true);
            return true;
        case VK_ESCAPE:
            Close(hwnd, s, false);
            return true;
        default: return false;
    }
}

void Paint(HWND hwnd, ComboState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (s.font) SelectObject(dc, s.font);
    // Sent before any text is drawn, so that the colours the parent sets in the DC apply to it.
    if (HWND parent = ParentOf(hwnd)) SendMessageA(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    // With an edit child the field's text is drawn by that child.
    if (!s.edit && s.list.Valid(s.cur)) {
        const std::string& text = s.list.items[static_cast<size_t>(s.cur)].text;
        RECT r = ps.rcPaint;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
    }
    if (s.dropped) {
        RECT list = ListRect(hwnd, s);
        // The rows are drawn through the combo's own DC, below its field, so the screen rectangle
        // is moved by the client origin. With the combo at y 40 and the list at y 64, rows of 18
        // put the first one at 64 - 40 + 1 = 25 to 43.
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        int h = ItemHeight(s);
        for (int i = s.top; i < s.list.Count(); ++i) {
            RECT r{list.left - origin.x, list.top - origin.y + 1 + (i - s.top) * h, list.right - origin.x,
                   list.top - origin.y + 1 + (i - s.top + 1) * h};
            // A row that would not fit whole is left out.
            if (r.bottom > list.bottom - origin.y) break;
            const std::string& text = s.list.items[static_cast<size_t>(i)].text;
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

// The list window of a combo box, which CB_GETCOMBOBOXINFO names. It shows while the list is
// open; the items are the combo's own, and it answers the list-box queries from them.
LRESULT CALLBACK ComboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // This window has no state. Indexes, buffers and results pass through unchanged, since LB_ERR
    // and CB_ERR are both -1.
    HWND combo = ParentOf(hwnd);
    switch (message) {
        case LB_GETCOUNT: return SendMessageA(combo, CB_GETCOUNT, 0, 0);
        case LB_GETTEXT: return SendMessageA(combo, CB_GETLBTEXT, wParam, lParam);
        case LB_GETTEXTLEN: return SendMessageA(combo, CB_GETLBTEXTLEN, wParam, 0);
        case LB_GETCURSEL: return SendMessageA(combo, CB_GETCURSEL, 0, 0);
        case LB_GETITEMDATA: return SendMessageA(combo, CB_GETITEMDATA, wParam, 0);
        case LB_GETTOPINDEX: return SendMessageA(combo, CB_GETTOPINDEX, 0, 0);
        case LB_GETITEMHEIGHT: return SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0);
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

namespace {

// Creation, layout, font, text and drawing of the field.
std::optional<LRESULT> OnFieldMessage(HWND hwnd, const std::shared_ptr<ComboState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& items = s->list.items;
    switch (message) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // Must be saved before Relayout shrinks the window to its field.
            s->droppedHeight = cs->cy;
            if (Kind(hwnd) != CBS_DROPDOWNLIST) {
                // The edit child leaves a strip at the right, as wide as a vertical scroll bar,
                // for the drop-down button. The width is held at 0 for a combo narrower than that.
                DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ((cs->style & CBS_UPPERCASE) ? ES_UPPERCASE : 0) |
                              ((cs->style & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
                s->edit = CreateWindowExA(0, "Edit", "", style, 0, 0, std::max(cs->cx - GetSystemMetrics(SM_CXVSCROLL), 0),
                                          FieldHeight(*s), hwnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)),
                                          cs->hInstance, nullptr);
            }
            s->listWindow = CreateWindowExA(0, "ComboLBox", "", WS_CHILD | WS_BORDER | WS_VSCROLL, 0, 0, 0, 0, hwnd,
                                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kListId)), cs->hInstance, nullptr);
            Relayout(hwnd, *s);
            // Returning -1 from WM_CREATE makes the creation of the combo fail.
            return s->listWindow ? 0 : -1;
        }
        case WM_NCCALCSIZE: return 0;  // WS_VSCROLL belongs to the list; the field has no frame
        case WM_WINDOWPOSCHANGING: {
            // The combo's own window is the field; the height it is given is that of the open list.
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            // A caller that sets a height of 200 changes the space for the list: 200 is stored,
            // and the window itself stays as high as the field.
            if (!(wp->flags & SWP_NOSIZE) && Kind(hwnd) != CBS_SIMPLE) {
                if (!s->relayout) s->droppedHeight = wp->cy;
                wp->cy = FieldHeight(*s);
            }
            return 0;
        }
        case WM_SIZE:
            if (s->edit)
                MoveWindow(s->edit, 0, 0, std::max(LOWORD(lParam) - GetSystemMetrics(SM_CXVSCROLL), 0), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFONT:
            // The font is stored first because Relayout derives the field's height from it, unless
            // CB_SETITEMHEIGHT has fixed one.
            s->font = reinterpret_cast<HFONT>(wParam);
            if (s->edit) SendMessageA(s->edit, WM_SETFONT, wParam, lParam);
            Relayout(hwnd, *s);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
        case WM_ENABLE:
            if (s->edit) EnableWindow(s->edit, wParam != 0);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETTEXT:
            if (!s->edit) {
                // Without an edit field the text can only be that of an item, so the whole text
                // must match. If none does, the selection stays as it was.
                int found = s->list.Find(-1, reinterpret_cast<LPCSTR>(lParam), true, false);
                if (found < 0) return CB_ERR;
                s->cur = found;
                InvalidateRect(hwnd, nullptr, TRUE);
                return TRUE;
            }
            // Text set by the program sends no CBN_EDITUPDATE or CBN_EDITCHANGE and leaves the
            // selected index alone.
            s->settingText = true;
            SetWindowTextA(s->edit, reinterpret_cast<LPCSTR>(lParam));
            s->settingText = false;
            return TRUE;
        case WM_GETTEXT:
            if (s->edit) return SendMessageA(s->edit, message, wParam, lParam);
            return CopyToBuffer(s->list.Valid(s->cur) ? items[static_cast<size_t>(s->cur)].text : "", reinterpret_cast<LPSTR>(lParam),
                                static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            if (s->edit) return SendMessageA(s->edit, message, wParam, lParam);
            return s->list.Valid(s->cur) ? static_cast<LRESULT>(items[static_cast<size_t>(s->cur)].text.size()) : 0;
        case EM_SETSEL:
            if (s->edit) SendMessageA(s->edit, EM_SETSEL, wParam, lParam);
            return 0;
        case WM_GETDLGCODE: {
            UINT code = DLGC_WANTCHARS | DLGC_WANTARROWS | (s->edit ? DLGC_HASSETSEL : 0);
            auto* msg = reinterpret_cast<const MSG*>(lParam);
            // While the list is open, Enter and Escape must close it, not press the dialog's
            // default or cancel button. The pointer is null when the dialog manager asks in
            // general and not about one message.
            if (s->dropped && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
                code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, *s); return 0;
        default: return std::nullopt;
    }
}

// The items and the selection.
std::optional<LRESULT> OnItemMessage(HWND hwnd, const std::shared_ptr<ComboState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& items = s->list.items;
    int index = static_cast<int>(wParam);
    switch (message) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            // CBS_SORT governs CB_ADDSTRING only; CB_INSERTSTRING puts the item at the given index
            // even in a sorted list. Index -1 appends.
            int at = message == CB_ADDSTRING ? ((StyleOf(hwnd) & CBS_SORT) ? s->list.InsertSorted(text) : s->list.Insert(-1, text))
                                             : s->list.Insert(index, text);
            if (at < 0) return CB_ERR;
            // Keeps the same item selected: with item 2 selected, an insertion at 1 makes it 3. As
            // the new index is never negative here, a selection of -1 stays -1.
            if (s->cur >= at) ++s->cur;
            return at;
        }
        case CB_DELETESTRING:
            if (!s->list.Valid(index)) return CB_ERR;
            items.erase(items.begin() + index);
            // Deleting the selected item leaves no selection; deleting one before it moves the
            // index down, so 4 becomes 3.
            if (s->cur == index) s->cur = -1;
            else if (s->cur > index) --s->cur;
            return s->list.Count();
        case CB_RESETCONTENT:
            items.clear();
            s->cur = -1;
            s->top = 0;
            SetEditText(*s, "");
            InvalidateRect(hwnd, nullptr, TRUE);
            return CB_OKAY;
        case CB_GETCOUNT: return s->list.Count();
        case CB_GETCURSEL: return s->cur;
        case CB_SETCURSEL:
            // Index -1 is the usual way to clear the selection, and it too returns CB_ERR. Neither
            // branch sends CBN_SELCHANGE, which is kept for choices made by the user.
            if (!s->list.Valid(index)) {
                s->cur = -1;
                SetEditText(*s, "");
                InvalidateRect(hwnd, nullptr, TRUE);
                return CB_ERR;
            }
            s->cur = index;
            SetEditText(*s, items[static_cast<size_t>(index)].text);
            InvalidateRect(hwnd, nullptr, TRUE);
            return index;
        // The message carries no buffer size. The caller must provide CB_GETLBTEXTLEN plus one
        // byte for the terminator.
        case CB_GETLBTEXT: return s->list.GetText(index, reinterpret_cast<LPSTR>(lParam));
        case CB_GETLBTEXTLEN: return s->list.Valid(index) ? static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size()) : CB_ERR;
        case CB_FINDSTRING: return s->list.Find(index, reinterpret_cast<LPCSTR>(lParam), false, false);
        case CB_FINDSTRINGEXACT: return s->list.Find(index, reinterpret_cast<LPCSTR>(lParam), true, false);
        case CB_SELECTSTRING: {
            int found = s->list.Find(index, reinterpret_cast<LPCSTR>(lParam), false, false);
            // Going through CB_SETCURSEL updates the edit field and repaints as for any selection
            // made by the program.
            return found < 0 ? CB_ERR : SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        }
        case CB_SETITEMDATA:
            if (!s->list.Valid(index)) return CB_ERR;
            items[static_cast<size_t>(index)].data = lParam;
            return CB_OKAY;
        // Stored data of -1 cannot be told from CB_ERR.
        case CB_GETITEMDATA: return s->list.Valid(index) ? items[static_cast<size_t>(index)].data : CB_ERR;
        case CB_GETTOPINDEX: return s->top;
        case CB_SETTOPINDEX:
            if (!s->list.Valid(index)) return CB_ERR;
            s->top = index;
            return CB_OKAY;
        default: return std::nullopt;
    }
}

// The drop-down list, the item height and the edit field's limits and selection.
std::optional<LRESULT> OnListMessage(HWND hwnd, const std::shared_ptr<ComboState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    int index = static_cast<int>(wParam);
    switch (message) {
        case CB_SHOWDROPDOWN:
            if (wParam)
                Open(hwnd, *s);
            else
                Close(hwnd, *s, false);
            return TRUE;
        case CB_GETDROPPEDSTATE: return s->dropped;
        case CB_GETDROPPEDCONTROLRECT: {
            if (!lParam) return CB_ERR;
            RECT r;
            GetWindowRect(hwnd, &r);
            // Field and list together at the full given height, not the height the items need: for
            // 120 given and three rows of 18 this reports 120, though the open list ends at 24 +
            // 56 = 80.
            r.bottom = r.top + std::max(s->droppedHeight, FieldHeight(*s));
            r.right = std::max<LONG>(r.right, r.left + s->droppedWidth);
            *reinterpret_cast<RECT*>(lParam) = r;
            return TRUE;
        }
        case CB_SETEXTENDEDUI: s->extendedUI = wParam != 0; return CB_OKAY;
        case CB_GETEXTENDEDUI: return s->extendedUI;
        case CB_SETDROPPEDWIDTH: {
            s->droppedWidth = index;
            RECT r;
            GetWindowRect(hwnd, &r);
            // Returns the width in effect, not the one asked for: with a field 150 wide, setting
            // 100 returns 150 and setting 220 returns 220.
            return std::max<int>(s->droppedWidth, r.right - r.left);
        }
        case CB_GETDROPPEDWIDTH: {
            RECT r;
            GetWindowRect(hwnd, &r);
            return std::max<int>(s->droppedWidth, r.right - r.left);
        }
        case CB_SETITEMHEIGHT:
            // The lower limit keeps the divisor in ItemAt above zero. The one height serves both
            // the field and the rows.
            if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return CB_ERR;
            s->itemHeight = LOWORD(lParam);
            Relayout(hwnd, *s);
            return 0;
        case CB_GETITEMHEIGHT: return index == -1 ? FieldHeight(*s) - 6 : ItemHeight(*s);
        case CB_LIMITTEXT:
            if (s->edit) SendMessageA(s->edit, EM_LIMITTEXT, wParam, 0);
            return TRUE;
        case CB_GETEDITSEL: return s->edit ? SendMessageA(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
        case CB_SETEDITSEL:
            if (!s->edit) return CB_ERR;
            // The casts keep the sign: 0xFFFF becomes -1, which the edit control reads as the end
            // of the text, instead of position 65535.
            SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                         static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
            return TRUE;
        case CB_GETCOMBOBOXINFO: {
            auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
            if (!info) return FALSE;
            RECT client;
            GetClientRect(hwnd, &client);
            int button = GetSystemMetrics(SM_CXVSCROLL);
            // The client area is split without a gap: 150 wide with a button of 17 gives the item
            // 0 to 133 and the button 133 to 150.
            info->rcItem = RECT{0, 0, std::max<LONG>(client.right - button, 0), client.bottom};
            info->rcButton = RECT{std::max<LONG>(client.right - button, 0), 0, client.right, client.bottom};
            info->stateButton = 0;
            info->hwndCombo = hwnd;
            info->hwndItem = s->edit;
            info->hwndList = s->listWindow;
            return TRUE;
        }
        default: return std::nullopt;
    }
}

// What the edit field of a drop-down reports.
std::optional<LRESULT> OnEditNotification(HWND hwnd, const std::shared_ptr<ComboState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // A menu command has an lParam of 0, which would equal the null handle of a combo
            // without an edit child, so the handle is tested as well.
            if (reinterpret_cast<HWND>(lParam) == s->edit && s->edit) {
                switch (HIWORD(wParam)) {
                    case EN_SETFOCUS:
                        // Gaining the focus selects the whole field, before the parent hears of it.
                        if (!s->focused) {
                            s->focused = true;
                            SendMessageA(s->edit, EM_SETSEL, 0, -1);
                            NotifyParent(hwnd, CBN_SETFOCUS);
                        }
                        break;
                    case EN_KILLFOCUS: {
                        HWND now = GetFocus();
                        // Focus that moves to the combo itself comes straight back to the edit
                        // child through WM_SETFOCUS, so it does not count as lost.
                        if (now != hwnd && now != s->edit) {
                            Close(hwnd, *s, false);
                            s->focused = false;
                            NotifyParent(hwnd, CBN_KILLFOCUS);
                        }
                        break;
                    }
                    case EN_UPDATE:
                        if (!s->settingText) NotifyParent(hwnd, CBN_EDITUPDATE);
                        break;
                    case EN_CHANGE:
                        if (!s->settingText) {
                            // Typing drops the list's selection, or with the list open selects the
                            // first item that begins with the text, before the parent hears of it.
                            int match = -1;
                            if (s->dropped) {
                                std::string text = WindowText(s->edit);
                                // Empty text is skipped because every item begins with it.
                                if (!text.empty()) match = s->list.Find(-1, text.c_str(), false, false);
                            }
                            s->cur = match;
                            InvalidateRect(hwnd, nullptr, TRUE);
                            NotifyParent(hwnd, CBN_EDITCHANGE);
                        }
                        break;
                    default: break;
                }
            }
            return 0;
        default: return std::nullopt;
    }
}

// Focus, mouse and keys.
std::optional<LRESULT> OnInputMessage(HWND hwnd, const std::shared_ptr<ComboState>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFOCUS:
            if (s->edit) {
                // The edit child reports the focus through EN_SETFOCUS, so nothing is sent to the
                // parent from here.
                SetFocus(s->edit);
            } else if (!s->focused) {
                s->focused = true;
                InvalidateRect(hwnd, nullptr, FALSE);
                NotifyParent(hwnd, CBN_SETFOCUS);
            }
            return 0;
        case WM_KILLFOCUS:
            if (s->edit) return 0;  // the edit field reports for a drop-down
            Close(hwnd, *s, false);
            s->focused = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyParent(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // The list is hit-tested in screen coordinates. With the capture held, the point can
            // lie anywhere on the screen and be negative relative to the combo.
            ClientToScreen(hwnd, &p);
            if (s->dropped) {
                // Going down on an item only arms the pick. Anywhere else, the field included,
                // closes the list as cancelled.
                if (ItemAt(hwnd, *s, p) >= 0)
                    s->pickDown = true;
                else
                    Close(hwnd, *s, false);
                return 0;
            }
            HWND focus = GetFocus();
            // The focus moves before the list opens, so the parent hears CBN_SETFOCUS before
            // CBN_DROPDOWN.
            if (focus != hwnd && focus != s->edit) SetFocus(hwnd);
            RECT client;
            GetClientRect(hwnd, &client);
            // With an edit field only the button strip opens the list: in a client area 150 wide
            // with a button of 17, that is x from 133 on.
            if (!s->edit || GET_X_LPARAM(lParam) >= client.right - GetSystemMetrics(SM_CXVSCROLL)) {
                Open(hwnd, *s);
                s->openingClick = true;
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hwnd, &p);
            if (s->dropped && s->pickDown) {
                s->pickDown = false;
                int at = ItemAt(hwnd, *s, p);
                // Releasing off the items leaves the list open. On an item the parent hears
                // CBN_SELCHANGE if the selection changed, then CBN_SELENDOK and CBN_CLOSEUP.
                if (at >= 0) {
                    UserSelect(hwnd, *s, at);
                    Close(hwnd, *s, true);
                }
            }
            s->openingClick = false;
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another window taking the capture would leave the open list without its outside
            // clicks, so the list closes as cancelled.
            if (s->dropped && reinterpret_cast<HWND>(lParam) != hwnd) Close(hwnd, *s, false);
            return 0;
        case WM_KEYDOWN:
            if (OnKey(hwnd, *s, wParam)) return 0;
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_SYSKEYDOWN:
            // Alt with either arrow toggles the list in both keyboard interfaces, and closing it
            // this way accepts the selection.
            if (wParam == VK_DOWN || wParam == VK_UP) {
                if (s->dropped)
                    Close(hwnd, *s, true);
                else
                    Open(hwnd, *s);
                return 0;
            }
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_CHAR: {
            if (s->edit) return SendMessageA(s->edit, message, wParam, lParam);  // typed into the field
            if (wParam < 0x20 || wParam > 0x7E) return 0;
            char prefix[2] = {static_cast<char>(wParam), 0};
            // The search starts from the current item. If nothing matches, or only that item does,
            // UserSelect leaves the selection alone and sends nothing.
            UserSelect(hwnd, *s, s->list.Find(s->cur, prefix, false, false));
            return 0;
        }
        default: return std::nullopt;
    }
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<ComboState>());
    auto s = StateOf<ComboState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // The font messages are left to the first handler, because a new font must also reach the edit
    // child and resize the field. The local shared pointer keeps the state alive if a notified
    // parent destroys the combo.
    for (auto handle : {OnFieldMessage, OnItemMessage, OnListMessage, OnEditNotification, OnInputMessage})
        if (std::optional<LRESULT> handled = handle(hwnd, s, message, wParam, lParam)) return *handled;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace wnd
