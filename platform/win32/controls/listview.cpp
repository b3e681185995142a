// The list view control in report view: columns held by its header control (child id 0), items with
// sub-items, texts and images that the parent may supply on demand (LVN_GETDISPINFO), item data and
// states, single or extended selection with a selection mark, sorted insertion and sorting, owner
// drawing, in-place label editing, scrolling by rows, and the notifications of the system's control.
// Other views are laid out as report view; scroll bars do not come and go with the contents.
//
// Geometry: the header is one font cell plus 6 pixels high; a row is max(font cell, image) + 2
// pixels high, or what the owner measured for an owner-drawn list. In column 0 come the state
// image, the small icon and the label, which fills the rest of the column.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/win32/commctrl.h"
#include "platform/win32/controls/ctlcommon.h"

namespace wnd {
namespace {

// Runs a list window in report form. ListViewProc offers messages first to the label editing
// session and then to the kRoutes table, whose handlers work on one shared ListViewState. The
// header control owns column widths and titles, while the columns vector runs parallel to it with
// formats and sub-item numbers; positions are computed on demand from those widths, top and
// scrollX. Item states change through SetItemState, which keeps focus and single selection
// consistent and tells the parent. The parent may change the list during a notification, so
// indexes are checked again and items looked up anew afterwards.
constexpr UINT_PTR kEditTimer = 0x4C56;  // the delay before a click on a selected label edits it
constexpr size_t kDispText = 512;         // the buffer the parent fills when asked for a text
constexpr int kCellMargin = 6;            // the room LVSCW_AUTOSIZE leaves each side of a text

struct SubItem {
    std::string text;
    // When set, text stays empty and TextOf asks the parent each time, unless the parent tells the
    // list to keep the answer.
    bool callback = false;
};

struct Item {
    std::string text;
    bool textCallback = false;
    // An index into the small image list, or I_IMAGECALLBACK to have ImageOf ask the parent.
    int image = 0;
    LPARAM param = 0;
    // Holds the LVIS_ bits, including the overlay and state image numbers. The focused bit here
    // and the list's focus index describe the same thing, and SetItemState keeps them in step.
    UINT state = 0;
    // Counted in widths of the small icon, not in pixels.
    int indent = 0;
    std::map<int, SubItem> subs;  // by sub-item number
};

// What the header control does not keep for a column. The position in the vector must match the
// header's item index, so columns are inserted and deleted in both places.
struct Column {
    int fmt = LVCFMT_LEFT;
    // The sub-item whose text this column shows. It need not equal the column's position, for
    // example after a column to its left was deleted.
    int subItem = 0;
};

enum class Press { None, Left, Right };

struct ListViewState : CtlBase {
    HWND header = nullptr;
    std::vector<Item> items;
    std::vector<Column> columns;
    DWORD exStyle = 0;
    // Stored and handed back on request; the layout and painting here use the small and state
    // images.
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    // Index of the item with LVIS_FOCUSED, or -1. Insertion, deletion and sorting adjust it so
    // that it stays with its item.
    int focus = -1;
    // The selection mark, the fixed end of a Shift range. -1 means that there is none, and a Shift
    // selection then becomes a plain one.
    int mark = -1;
    // Index of the first row shown; vertical scrolling goes by whole rows.
    int top = 0;
    // Horizontal scroll position in pixels. The header window is shifted by the same amount in
    // Relayout.
    int scrollX = 0;
    int measured = 0;  // the row height an owner-drawn list was given
    COLORREF background = 0;
    COLORREF textColor = 0;
    COLORREF textBackground = 0;
    bool hasFocus = false;
    // A press of a mouse button, ended by its release or a drag.
    Press press = Press::None;
    POINT pressAt{};
    // The item under the press, or -1 when it fell on empty space, in which case no drag can
    // start.
    int pressItem = -1;
    int selectOnRelease = -1;  // a plain click on a selected item makes it the only selection
    // A selected item that was clicked again; its label is opened for editing if the release lands
    // on the label too.
    int editOnRelease = -1;
    // The session identifies the item being edited by its index, with -1 for none, so ShiftIndices
    // must update it when items move.
    LabelEditSession<int> labels{kEditTimer, -1};
};

using State = std::shared_ptr<ListViewState>;

bool Valid(const ListViewState& s, int i) { return i >= 0 && i < static_cast<int>(s.items.size()); }
DWORD Style(HWND hwnd) { return StyleOf(hwnd); }
bool SingleSel(HWND hwnd) { return Style(hwnd) & LVS_SINGLESEL; }
bool OwnerDrawn(HWND hwnd) { return Style(hwnd) & LVS_OWNERDRAWFIXED; }

// The tallest of font, small icon and state image plus 2 pixels: a font cell of 16 and icons of 20
// give 22. For an owner-drawn list this is the height proposed in WM_MEASUREITEM.
int DefaultRowHeight(const ListViewState& s) {
    int cell = static_cast<int>(FontCell(s.font).cy);
    return std::max({cell, static_cast<int>(ImageListSize(s.smallImages).cy), static_cast<int>(ImageListSize(s.stateImages).cy)}) + 2;
}

// A measured height counts only while the list is owner-drawn and the height is above zero. The
// result is used as a divisor, so it must stay positive.
int RowHeight(HWND hwnd, const ListViewState& s) {
    return (OwnerDrawn(hwnd) && s.measured > 0) ? s.measured : DefaultRowHeight(s);
}

int HeaderHeight(const ListViewState& s) {
    // The header's own style bit is tested rather than its visibility on screen, so the layout is
    // also right while the list itself is hidden.
    if (!s.header || !(StyleOf(s.header) & WS_VISIBLE)) return 0;
    RECT r;
    GetWindowRect(s.header, &r);
    return r.bottom - r.top;
}

int ColumnCount(const ListViewState& s) { return static_cast<int>(s.columns.size()); }

int ColumnWidth(const ListViewState& s, int column) {
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    // A column the header does not know counts as 0 pixels wide.
    if (!SendMessageA(s.header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item))) return 0;
    return item.cxy;
}

// The left edge of a column in client coordinates.
int ColumnLeft(const ListViewState& s, int column) {
    // With scrollX 30 and widths 100 and 50, column 2 starts at 120. Passing the number of columns
    // would give the right edge of the last one.
    int x = -s.scrollX;
    for (int i = 0; i < column; ++i) x += ColumnWidth(s, i);
    return x;
}

int TotalWidth(const ListViewState& s) {
    int w = 0;
    for (int i = 0; i < ColumnCount(s); ++i) w += ColumnWidth(s, i);
    return w;
}

// With a 22-pixel header, 18-pixel rows and top 5, row 7 starts at 58. Rows above top get
// positions under or above the header and are not painted.
int RowTop(HWND hwnd, const ListViewState& s, int index) { return HeaderHeight(s) + (index - s.top) * RowHeight(hwnd, s); }

// Counts whole rows and may be 0 in a low window. Code that pages or scrolls raises it to 1, and
// Paint adds one for the row cut by the bottom edge.
int CountPerPage(HWND hwnd, const ListViewState& s) {
    return std::max(0, (static_cast<int>(ClientRect(hwnd).bottom) - HeaderHeight(s)) / RowHeight(hwnd, s));
}

// The parts of column 0 of a row: state image, icon and label, in client coordinates.
struct RowParts {
    RECT bounds, state, icon, label;
};

// The index must be valid, as the item is read without a check. The parts follow one another from
// the left: with indent 1, both image widths 16 and a 100-pixel column, the state image takes 16
// to 32, the icon 32 to 48 and the label 48 to 100.
RowParts PartsOf(HWND hwnd, const ListViewState& s, int index) {
    int top = RowTop(hwnd, s, index), bottom = top + RowHeight(hwnd, s);
    int left = ColumnLeft(s, 0), right0 = left + (ColumnCount(s) ? ColumnWidth(s, 0) : 0);
    int x = left + s.items[static_cast<size_t>(index)].indent * static_cast<int>(ImageListSize(s.smallImages).cx);
    RowParts p;
    // The bounds cover all columns, including what is scrolled out of view on either side.
    p.bounds = RECT{-s.scrollX, top, TotalWidth(s) - s.scrollX, bottom};
    int stateWidth = static_cast<int>(ImageListSize(s.stateImages).cx);
    p.state = RECT{x, top, x + stateWidth, bottom};
    x += stateWidth;
    p.icon = RECT{x, top, x + static_cast<int>(ImageListSize(s.smallImages).cx), bottom};
    // When the images need more than the column's width, the label becomes empty instead of
    // getting a right edge left of its left one.
    p.label = RECT{p.icon.right, top, std::max<LONG>(right0, p.icon.right), bottom};
    return p;
}

bool FullRow(HWND hwnd, const ListViewState& s) { return (s.exStyle & LVS_EX_FULLROWSELECT) || OwnerDrawn(hwnd); }

// The row and part under a point. A list without full-row selection (owner-drawn lists have it)
// finds its rows only on their state image, icon and label when asked as a click would.
LVHITTESTINFO HitTest(HWND hwnd, const ListViewState& s, POINT pt, bool click) {
    // Starts with no flags, item -1 and sub-item 0, which is what a point outside the client area
    // returns apart from its direction flags.
    LVHITTESTINFO hit{pt, 0, -1, 0};
    RECT client = ClientRect(hwnd);
    if (pt.y < 0) hit.flags |= LVHT_ABOVE;
    if (pt.y >= client.bottom) hit.flags |= LVHT_BELOW;
    if (pt.x < 0) hit.flags |= LVHT_TOLEFT;
    if (pt.x >= client.right) hit.flags |= LVHT_TORIGHT;
    // A point off a corner carries two direction flags, such as above and to the left, and names
    // no item.
    if (hit.flags) return hit;
    hit.flags = LVHT_NOWHERE;
    int headerHeight = HeaderHeight(s);
    if (pt.y < headerHeight) return hit;
    // With a 22-pixel header, 18-pixel rows and top 5, y = 60 lies 38 pixels below the header,
    // which is two whole rows, so the answer is row 7.
    int index = s.top + (pt.y - headerHeight) / RowHeight(hwnd, s);
    if (!Valid(s, index)) return hit;
    RowParts p = PartsOf(hwnd, s, index);
    // Without a state image list the state part is not tested, and the point falls to the icon or
    // label.
    if (s.stateImages && PtInRect(&p.state, pt))
        hit.flags = LVHT_ONITEMSTATEICON;
    else if (PtInRect(&p.icon, pt))
        hit.flags = LVHT_ONITEMICON;
    else if (PtInRect(&p.label, pt) || (FullRow(hwnd, s) && PtInRect(&p.bounds, pt)))
        hit.flags = LVHT_ONITEMLABEL;
    // Asked without click, the row is named even when the point is on none of its parts, and the
    // flags then still say nowhere. As a click, such a point belongs to no item.
    if (hit.flags != LVHT_NOWHERE || !click) hit.iItem = index;
    // The sub-item is the column under the point.
    int x = -s.scrollX;
    hit.iSubItem = -1;
    for (int c = 0; c < ColumnCount(s); ++c) {
        int w = ColumnWidth(s, c);
        if (pt.x >= x && pt.x < x + w) hit.iSubItem = s.columns[static_cast<size_t>(c)].subItem;
        x += w;
    }
    // Right of the last column no sub-item was found, and the answer falls back to 0.
    if (hit.iSubItem < 0) hit.iSubItem = 0;
    return hit;
}

// The header works out its own height and place through HDM_LAYOUT, and the list then applies
// them. Needed after a change of size, font, header style or horizontal scroll.
void Relayout(HWND hwnd, ListViewState& s) {
    if (!s.header) return;
    RECT r = ClientRect(hwnd);
    // Moving only the left edge shifts the header with the rows and widens it by the same amount,
    // so it still reaches the right side of the list.
    r.left -= s.scrollX;
    WINDOWPOS wp{};
    HDLAYOUT layout{&r, &wp};
    SendMessageA(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    SetWindowPos(s.header, nullptr, wp.x, wp.y, wp.cx, wp.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Only corrects the numbers; repainting and moving the header are left to the caller.
void ClampScroll(HWND hwnd, ListViewState& s) {
    int count = static_cast<int>(s.items.size());
    // The last page stays full: 50 items with 10 rows per page let top go up to 40. A list shorter
    // than a page has top 0.
    s.top = std::clamp(s.top, 0, std::max(0, count - std::max(CountPerPage(hwnd, s), 1)));
    s.scrollX = std::clamp(s.scrollX, 0, std::max(0, TotalWidth(s) - static_cast<int>(ClientRect(hwnd).right)));
}

// Comparing after the clamp means that scrolling past either end causes no repaint and no move of
// the header.
void ScrollBy(HWND hwnd, ListViewState& s, int dx, int rows) {
    int oldTop = s.top, oldX = s.scrollX;
    s.top += rows;
    s.scrollX += dx;
    ClampScroll(hwnd, s);
    if (s.top != oldTop || s.scrollX != oldX) {
        if (s.scrollX != oldX) Relayout(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// FALSE means a bad index, TRUE a valid one, whether or not anything had to scroll. With partialOk
// a row cut by the bottom edge is left where it is.
BOOL EnsureVisible(HWND hwnd, ListViewState& s, int index, bool partialOk) {
    if (!Valid(s, index)) return FALSE;
    int perPage = std::max(CountPerPage(hwnd, s), 1);
    if (index < s.top) {
        ScrollBy(hwnd, s, 0, index - s.top);
    } else if (index >= s.top + perPage) {
        // A row cut by the bottom edge is partly visible.
        int rowBottom = RowTop(hwnd, s, index) + RowHeight(hwnd, s);
        bool partly = index == s.top + perPage && RowTop(hwnd, s, index) < ClientRect(hwnd).bottom;
        // Puts the row at the bottom of the page: with 10 rows per page, row 25 makes top 16,
        // which shows 16 to 25.
        if (!(partialOk && partly) && rowBottom > ClientRect(hwnd).bottom) ScrollBy(hwnd, s, 0, index - perPage + 1 - s.top);
    }
    return TRUE;
}

// ---- Notifications ------------------------------------------------------------------------------

LRESULT NotifyItem(HWND hwnd, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed, POINT pt, LPARAM param) {
    // The structure is zeroed first, so fields that a notification does not use are 0. The
    // parent's answer is returned, and what it means depends on the code.
    NMLISTVIEW note{};
    note.iItem = item;
    note.iSubItem = sub;
    note.uNewState = newState;
    note.uOldState = oldState;
    note.uChanged = changed;
    note.ptAction = pt;
    note.lParam = param;
    return SendNotify(hwnd, &note.hdr, code);
}

UINT KeyFlags() {
    // GetKeyState returns a negative value while a key is down.
    return (GetKeyState(VK_SHIFT) < 0 ? LVKF_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? LVKF_CONTROL : 0) |
           (GetKeyState(VK_MENU) < 0 ? LVKF_ALT : 0);
}

LRESULT NotifyClick(HWND hwnd, UINT code, const LVHITTESTINFO& hit) {
    NMITEMACTIVATE note{};
    note.iItem = hit.iItem;
    note.iSubItem = hit.iSubItem;
    note.ptAction = hit.pt;
    note.uKeyFlags = KeyFlags();
    return SendNotify(hwnd, &note.hdr, code);
}

// The text of an item or sub-item, asked of the parent when it keeps it (LVN_GETDISPINFO).
std::string TextOf(HWND hwnd, ListViewState& s, int index, int sub) {
    if (!Valid(s, index)) return {};
    Item& item = s.items[static_cast<size_t>(index)];
    bool callback;
    if (sub == 0) {
        if (!item.textCallback) return item.text;
        callback = true;
    } else {
        auto it = item.subs.find(sub);
        // The sub-items of an item whose text is asked for are asked for too, until they are set.
        if (it == item.subs.end() && !item.textCallback) return {};
        // A sub-item text that was set is used even when the item's own text is asked for from the
        // parent.
        if (it != item.subs.end() && !it->second.callback) return it->second.text;
        callback = true;
    }
    if (!callback) return {};
    char buffer[kDispText] = "";
    NMLVDISPINFOA info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = index;
    info.item.iSubItem = sub;
    // The parent may fill this buffer or point pszText at a string of its own, and both are read
    // back below.
    info.item.pszText = buffer;
    info.item.cchTextMax = static_cast<int>(kDispText);
    info.item.lParam = item.param;
    info.item.state = item.state;
    SendNotify(hwnd, &info.hdr, LVN_GETDISPINFOA);
    std::string text;
    if (info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACKA)
        text.assign(info.item.pszText, strnlen(info.item.pszText, info.item.pszText == buffer ? kDispText : 0x7FFF));
    // With LVIF_DI_SETITEM the parent wants the answer kept, so later calls no longer ask. The
    // index is checked and the item found again, since the earlier reference may be stale after
    // the notification.
    if ((info.item.mask & LVIF_DI_SETITEM) && Valid(s, index)) {
        Item& kept = s.items[static_cast<size_t>(index)];
        if (sub == 0) {
            kept.text = text;
            kept.textCallback = false;
        } else {
            kept.subs[sub] = SubItem{text, false};
        }
    }
    return text;
}

int ImageOf(HWND hwnd, ListViewState& s, int index) {
    // -1 here stands for no such item, and is passed on as an image index when a row vanishes
    // during painting.
    if (!Valid(s, index)) return -1;
    Item& item = s.items[static_cast<size_t>(index)];
    if (item.image != I_IMAGECALLBACK) return item.image;
    NMLVDISPINFOA info{};
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = index;
    info.item.lParam = item.param;
    info.item.state = item.state;
    SendNotify(hwnd, &info.hdr, LVN_GETDISPINFOA);
    // As with texts, the parent can have its answer stored and will not be asked again for this
    // item.
    if ((info.item.mask & LVIF_DI_SETITEM) && Valid(s, index)) s.items[static_cast<size_t>(index)].image = info.item.iImage;
    return info.item.iImage;
}

// ---- Item states, as the system's control changes them -----------------------------------------------

BOOL SetItemState(HWND hwnd, const State& s, int index, UINT state, UINT mask, bool notify = true);

// Deselects every item but one (-1: all).
void DeselectAllBut(HWND hwnd, const State& s, int keep) {
    // The size is read anew on each turn because SetItemState notifies the parent, which may
    // delete items. Items not selected are skipped and send nothing.
    for (int i = 0; i < static_cast<int>(s->items.size()); ++i)
        if (i != keep && (s->items[static_cast<size_t>(i)].state & LVIS_SELECTED)) SetItemState(hwnd, s, i, 0, LVIS_SELECTED);
}

// A change of an item's state: LVN_ITEMCHANGING, which the parent may refuse, the change (which in a
// single-selection list deselects the other item and takes the focus from the item that had it,
// each with its own notifications), then LVN_ITEMCHANGED.
BOOL SetItemState(HWND hwnd, const State& s, int index, UINT state, UINT mask, bool notify) {
    if (!Valid(*s, index)) return FALSE;
    Item& item = s->items[static_cast<size_t>(index)];
    UINT oldState = item.state;
    // Bits outside the mask keep their old value. An item that is focused and selected, given
    // state 0 with the mask LVIS_SELECTED, stays focused.
    UINT newState = (oldState & ~mask) | (state & mask);
    // Setting what is already there succeeds without notifications, and it also ends the recursion
    // through the focus and selection of other items.
    if (oldState == newState) return TRUE;
    LPARAM param = item.param;
    // Nothing has been changed yet at this point, so a refusal needs no undoing.
    if (notify && NotifyItem(hwnd, LVN_ITEMCHANGING, index, 0, newState, oldState, LVIF_STATE, POINT{}, param)) return FALSE;
    // The parent may have deleted items while it was asked. From here on the item is reached by
    // index, not through the reference taken earlier.
    if (!Valid(*s, index)) return FALSE;
    s->items[static_cast<size_t>(index)].state = newState;
    // Runs after the new state is stored, so the list holds two selected items for a moment while
    // the other one is being deselected.
    if ((state & mask & LVIS_SELECTED) && SingleSel(hwnd)) DeselectAllBut(hwnd, s, index);
    if (mask & LVIS_FOCUSED) {
        if (state & LVIS_FOCUSED) {
            // The first item ever focused also becomes the mark, which gives a later Shift
            // selection a place to start from.
            if (s->focus == -1 && s->mark == -1) s->mark = index;
            // The nested call clears the old item's bit and sets focus to -1 before the new index
            // is stored on the next line.
            if (s->focus != -1 && s->focus != index) SetItemState(hwnd, s, s->focus, 0, LVIS_FOCUSED, notify);
            s->focus = index;
            // A row that is partly visible is enough here. KeyDown asks for the whole row
            // afterwards.
            EnsureVisible(hwnd, *s, index, true);
        } else if (s->focus == index) {
            s->focus = -1;
        }
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // The item is looked up again for its param, since the notifications sent above may have
    // changed the list.
    if (notify && Valid(*s, index))
        NotifyItem(hwnd, LVN_ITEMCHANGED, index, 0, newState, oldState, LVIF_STATE, POINT{}, s->items[static_cast<size_t>(index)].param);
    return TRUE;
}

void SetFocusItem(HWND hwnd, const State& s, int index) { SetItemState(hwnd, s, index, LVIS_FOCUSED, LVIS_FOCUSED); }

// The one selected item: the others deselected, it focused and selected, and the selection mark.
void SetSelection(HWND hwnd, const State& s, int index) {
    // The other items are deselected first, so their notifications reach the parent before those
    // of the new selection.
    DeselectAllBut(hwnd, s, index);
    SetItemState(hwnd, s, index, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    s->mark = index;
}

// The items from the selection mark to an item (Shift), which takes the focus.
void SetRangeSelection(HWND hwnd, const State& s, int index) {
    // Without a mark, or in a single-selection list, there is no range to build, and the item
    // becomes the one selection and the new mark.
    if (SingleSel(hwnd) || s->mark == -1) {
        SetSelection(hwnd, s, index);
        return;
    }
    // The mark is not moved, so the range can swing round it: with mark 3, item 6 selects 3 to 6
    // and item 1 then selects 1 to 3.
    int first = std::min(s->mark, index), last = std::max(s->mark, index);
    // Only items outside the range are deselected. Those that stay selected are not touched and
    // send no notifications.
    for (int i = 0; i < static_cast<int>(s->items.size()); ++i)
        if ((i < first || i > last) && (s->items[static_cast<size_t>(i)].state & LVIS_SELECTED)) SetItemState(hwnd, s, i, 0, LVIS_SELECTED);
    SetFocusItem(hwnd, s, index);
    for (int i = first; i <= last && i < static_cast<int>(s->items.size()); ++i) SetItemState(hwnd, s, i, LVIS_SELECTED, LVIS_SELECTED);
}

// ---- Items -------------------------------------------------------------------------------------------

void ShiftIndices(ListViewState& s, int at, int by) {
    // Must follow each insertion or removal of one item. An index of 4 becomes 5 after an
    // insertion at 4, 3 after a deletion at 2, and -1 after a deletion at 4. Indexes of -1 stay as
    // they are.
    auto shift = [&](int& i) {
        if (i < 0) return;
        if (by > 0 && i >= at) i += by;
        else if (by < 0 && i == at) i = -1;
        else if (by < 0 && i > at) i += by;
    };
    shift(s.focus);
    shift(s.mark);
    // An open label editor follows its item in the same way, so the new text is not written to a
    // neighbour.
    if (s.labels.Edited() >= 0) shift(s.labels.Edited());
}

int InsertItem(HWND hwnd, const State& s, const LVITEMA& in) {
    // Inserts whole items only; texts of sub-items are set afterwards through SetItem.
    if (in.iItem < 0 || in.iSubItem != 0) return -1;
    Item item;
    if (in.mask & LVIF_TEXT) {
        // LPSTR_TEXTCALLBACKA is a marker and not a real address, so it must be recognised before
        // the text is copied.
        item.textCallback = in.pszText == LPSTR_TEXTCALLBACKA;
        if (!item.textCallback && in.pszText) item.text = in.pszText;
    }
    if (in.mask & LVIF_IMAGE) item.image = in.iImage;
    if (in.mask & LVIF_PARAM) item.param = in.lParam;
    if (in.mask & LVIF_INDENT) item.indent = in.iIndent;
    int count = static_cast<int>(s->items.size());
    // An index past the end appends. A sorted list replaces this place below.
    int at = std::min(in.iItem, count);
    // Sorted lists place by text, those with texts of their own only.
    DWORD style = Style(hwnd);
    bool sorted = (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !OwnerDrawn(hwnd) && !item.textCallback;
    // A linear search that stops at the first item sorting strictly after the new one, so equal
    // texts keep the order in which they were added. Inserting b between a and c passes a and
    // stops at c, which gives index 1.
    if (sorted) {
        bool descending = style & LVS_SORTDESCENDING;
        at = 0;
        while (at < count) {
            int c = CompareNoCase(TextOf(hwnd, *s, at, 0), item.text);
            if (descending ? c < 0 : c > 0) break;
            ++at;
        }
        // TextOf may have asked the parent, and the list may be shorter now than the count taken
        // at the start.
        at = std::min(at, static_cast<int>(s->items.size()));
    }
    s->items.insert(s->items.begin() + at, item);
    // Comes before the state is set, since the focus and the mark must already point at the right
    // items when SetItemState compares them.
    ShiftIndices(*s, at, 1);
    // Setting the state through SetItemState keeps focus and single selection right. The new item
    // sends no change notifications of its own, but items that lose their selection or focus to it
    // are handled by the same function.
    if ((in.mask & LVIF_STATE) && (in.stateMask & in.state)) SetItemState(hwnd, s, at, in.state, in.stateMask, false);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyItem(hwnd, LVN_INSERTITEM, at, 0, 0, 0, 0, POINT{}, item.param);
    return at;
}

BOOL DeleteItem(HWND hwnd, ListViewState& s, int index) {
    if (!Valid(s, index)) return FALSE;
    // Sent while the item still exists, so the parent can read it and release what its param
    // refers to.
    NotifyItem(hwnd, LVN_DELETEITEM, index, 0, 0, 0, 0, POINT{}, s.items[static_cast<size_t>(index)].param);
    // The parent may itself have removed items, so the index is checked again before the erase.
    if (!Valid(s, index)) return FALSE;
    s.items.erase(s.items.begin() + index);
    ShiftIndices(s, index, -1);
    // With fewer items, top may lie past the last full page and has to be pulled back.
    ClampScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL DeleteAll(HWND hwnd, ListViewState& s) {
    // A parent that answers LVN_DELETEALLITEMS with TRUE hears of no single item.
    bool each = !NotifyItem(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, POINT{}, 0);
    // Goes from the last item to the first, and the items stay in place until all notifications
    // are sent, so the parent can still query them by index.
    for (int i = static_cast<int>(s.items.size()) - 1; i >= 0; --i) {
        if (each && Valid(s, i)) NotifyItem(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0, POINT{}, s.items[static_cast<size_t>(i)].param);
    }
    s.items.clear();
    s.focus = s.mark = -1;
    s.top = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL GetItem(HWND hwnd, ListViewState& s, LVITEMA* out) {
    if (!out || !Valid(s, out->iItem)) return FALSE;
    int index = out->iItem, sub = out->iSubItem;
    // The text is copied only into a buffer with room. Asking for it may run the parent's code,
    // hence the second index check below.
    if ((out->mask & LVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        std::string text = TextOf(hwnd, s, index, sub);
        CopyToBuffer(text, out->pszText, out->cchTextMax);
    }
    if (!Valid(s, index)) return FALSE;
    const Item& item = s.items[static_cast<size_t>(index)];
    // For a sub-item only the text is supplied, and other fields the caller asked for are left as
    // they were.
    if (sub != 0) return TRUE;
    if (out->mask & LVIF_IMAGE) out->iImage = ImageOf(hwnd, s, index);
    if (out->mask & LVIF_PARAM) out->lParam = item.param;
    // The caller receives only the bits named in stateMask.
    if (out->mask & LVIF_STATE) out->state = item.state & out->stateMask;
    if (out->mask & LVIF_INDENT) out->iIndent = item.indent;
    return TRUE;
}

// A change to an item: texts of sub-items change silently; changes to the item itself come between
// LVN_ITEMCHANGING and LVN_ITEMCHANGED, with what changed, unless nothing does.
BOOL SetItem(HWND hwnd, const State& s, const LVITEMA& in) {
    if (!Valid(*s, in.iItem)) return FALSE;
    Item& item = s->items[static_cast<size_t>(in.iItem)];
    if (in.iSubItem != 0) {
        if (in.iSubItem < 0) return FALSE;
        if (in.mask & LVIF_TEXT) {
            bool callback = in.pszText == LPSTR_TEXTCALLBACKA;
            // A null text stores an empty string. The sub-item is created if it did not exist, and
            // from then on it is no longer asked of the parent unless the callback marker was
            // given.
            item.subs[in.iSubItem] = SubItem{callback || !in.pszText ? "" : in.pszText, callback};
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    UINT changed = 0;
    bool callback = (in.mask & LVIF_TEXT) && in.pszText == LPSTR_TEXTCALLBACKA;
    std::string text = (in.mask & LVIF_TEXT) && in.pszText && !callback ? in.pszText : "";
    // Setting the same text again counts as no change. Switching between a stored text and one
    // asked of the parent counts even if both stored texts are empty.
    if ((in.mask & LVIF_TEXT) && (callback != item.textCallback || text != item.text)) changed |= LVIF_TEXT;
    if ((in.mask & LVIF_IMAGE) && in.iImage != item.image) changed |= LVIF_IMAGE;
    if ((in.mask & LVIF_PARAM) && in.lParam != item.param) changed |= LVIF_PARAM;
    UINT newState = (item.state & ~in.stateMask) | (in.state & in.stateMask);
    if ((in.mask & LVIF_STATE) && newState != item.state) changed |= LVIF_STATE;
    if ((in.mask & LVIF_INDENT) && in.iIndent != item.indent) changed |= LVIF_INDENT;
    // Success without notifications or repaint when nothing differs.
    if (!changed) return TRUE;
    UINT oldState = item.state;
    // One notification covers all the changes together, and a refusal rejects them all, since
    // nothing has been stored yet.
    if (NotifyItem(hwnd, LVN_ITEMCHANGING, in.iItem, 0, newState, oldState, changed, POINT{}, item.param)) return FALSE;
    if (!Valid(*s, in.iItem)) return FALSE;
    // Looked up again because the vector may have been reallocated or shortened during the
    // notification.
    Item& now = s->items[static_cast<size_t>(in.iItem)];
    if (changed & LVIF_TEXT) {
        now.text = text;
        now.textCallback = callback;
    }
    if (changed & LVIF_IMAGE) now.image = in.iImage;
    if (changed & LVIF_PARAM) now.param = in.lParam;
    if (changed & LVIF_INDENT) now.indent = in.iIndent;
    // Notifications are off here because the pair sent by this function already reports the state
    // change.
    if (changed & LVIF_STATE) SetItemState(hwnd, s, in.iItem, in.state, in.stateMask, false);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (Valid(*s, in.iItem))
        NotifyItem(hwnd, LVN_ITEMCHANGED, in.iItem, 0, newState, oldState, changed, POINT{}, s->items[static_cast<size_t>(in.iItem)].param);
    return TRUE;
}

// The start item itself is not examined. -1 starts a forward search at the first item, and
// LVNI_ABOVE searches towards it instead.
int NextItem(const ListViewState& s, int start, UINT flags) {
    UINT wanted = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0) |
                  (flags & LVNI_CUT ? LVIS_CUT : 0) | (flags & LVNI_DROPHILITED ? LVIS_DROPHILITED : 0);
    int count = static_cast<int>(s.items.size());
    // An item must have all the wanted bits. Without state flags wanted is 0 and every item
    // matches, so the call simply steps through the list.
    auto matches = [&](int i) { return (s.items[static_cast<size_t>(i)].state & wanted) == wanted; };
    if (flags & LVNI_ABOVE) {
        for (int i = std::min(start, count) - 1; i >= 0; --i)
            if (matches(i)) return i;
        return -1;
    }
    for (int i = std::max(start + 1, 0); i < count; ++i)
        if (matches(i)) return i;
    return -1;
}

BOOL SortItems(HWND hwnd, ListViewState& s, PFNLVCOMPARE compare, LPARAM sortParam) {
    if (!compare) return FALSE;
    // The focus and the selection mark stay with their items.
    std::vector<std::pair<Item, int>> tagged;
    // The old index travels with a copy of the item, which is how the focus and the mark are found
    // again after the sort.
    for (size_t i = 0; i < s.items.size(); ++i) tagged.push_back({s.items[i], static_cast<int>(i)});
    // The caller's function receives the params of two items, not their indexes. The stable sort
    // keeps items it calls equal in their former order.
    std::stable_sort(tagged.begin(), tagged.end(),
                     [&](const auto& a, const auto& b) { return compare(a.first.param, b.first.param, sortParam) < 0; });
    int focus = -1, mark = -1;
    for (size_t i = 0; i < tagged.size(); ++i) {
        // If the focus was on item 0 and that item ends up third, the new focus is 2. Indexes of
        // -1 match nothing and stay -1.
        if (tagged[i].second == s.focus) focus = static_cast<int>(i);
        if (tagged[i].second == s.mark) mark = static_cast<int>(i);
        s.items[i] = std::move(tagged[i].first);
    }
    s.focus = focus;
    s.mark = mark;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// ---- Columns -------------------------------------------------------------------------------------------

// The header item that holds a column's format, width and title.
HDITEMA HeaderItemOf(const LVCOLUMNA& in) {
    // The header mask gets only the bits for fields that are present, so SetColumn leaves the
    // header's other properties unchanged.
    HDITEMA item{};
    if (in.mask & LVCF_FMT) {
        item.mask |= HDI_FORMAT;
        // The justification bits have the same values for list columns and header items, so they
        // can be passed on directly.
        item.fmt = HDF_STRING | (in.fmt & LVCFMT_JUSTIFYMASK);
    }
    if (in.mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = in.cx;
    }
    if ((in.mask & LVCF_TEXT) && in.pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = in.pszText;
    }
    return item;
}

int InsertColumn(ListViewState& s, int index, const LVCOLUMNA* in) {
    if (!in || index < 0) return -1;
    // An index past the end appends the column.
    index = std::min(index, ColumnCount(s));
    HDITEMA item = HeaderItemOf(*in);
    // The header is changed first and its answer decides the place in the vector, so a refusal
    // leaves both without the column.
    int at = static_cast<int>(SendMessageA(s.header, HDM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    if (at < 0) return -1;
    Column c;
    c.fmt = in->mask & LVCF_FMT ? in->fmt : LVCFMT_LEFT;
    // Without a number of its own, a column shows the sub-item equal to its position, so the third
    // column shows sub-item 2.
    c.subItem = in->mask & LVCF_SUBITEM ? in->iSubItem : at;
    s.columns.insert(s.columns.begin() + at, c);
    return at;
}

BOOL GetColumn(const ListViewState& s, int index, LVCOLUMNA* out) {
    if (!out || index < 0 || index >= ColumnCount(s)) return FALSE;
    HDITEMA item{};
    item.mask = HDI_WIDTH | HDI_TEXT;
    item.pszText = out->pszText;
    // The caller's buffer size is passed on only if the text was asked for, because the fields may
    // hold nothing meaningful otherwise.
    item.cchTextMax = (out->mask & LVCF_TEXT) ? out->cchTextMax : 0;
    SendMessageA(s.header, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    const Column& c = s.columns[static_cast<size_t>(index)];
    if (out->mask & LVCF_FMT) out->fmt = c.fmt;
    if (out->mask & LVCF_WIDTH) out->cx = item.cxy;
    if (out->mask & LVCF_SUBITEM) out->iSubItem = c.subItem;
    // Columns are shown in index order here, so the order is the index.
    if (out->mask & LVCF_ORDER) out->iOrder = index;
    return TRUE;
}

BOOL SetColumn(ListViewState& s, int index, const LVCOLUMNA* in) {
    if (!in || index < 0 || index >= ColumnCount(s)) return FALSE;
    HDITEMA item = HeaderItemOf(*in);
    Column& c = s.columns[static_cast<size_t>(index)];
    if (in->mask & LVCF_FMT) c.fmt = in->fmt;
    if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
    // A change of the sub-item number alone gives the header nothing to do and succeeds at once.
    return item.mask ? static_cast<BOOL>(SendMessageA(s.header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
                     : TRUE;
}

int TextWidth(const ListViewState& s, const std::string& text) { return static_cast<int>(TextExtent(s.font, text).cx); }

// Takes a width in pixels or one of the two LVSCW_ values. The new width goes to the header alone,
// since that is where ColumnWidth reads it.
BOOL SetColumnWidth(HWND hwnd, ListViewState& s, int index, int width) {
    if (index < 0 || index >= ColumnCount(s)) return FALSE;
    int asked = width;
    if (asked == LVSCW_AUTOSIZE || asked == LVSCW_AUTOSIZE_USEHEADER) {
        int sub = s.columns[static_cast<size_t>(index)].subItem;
        int widest = 0;
        // Measures the text of every item, so texts kept by the parent are asked for one by one.
        // On a long list this can mean many notifications.
        for (int i = 0; i < static_cast<int>(s.items.size()); ++i) widest = std::max(widest, TextWidth(s, TextOf(hwnd, s, i, sub)));
        if (index == 0) widest += static_cast<int>(ImageListSize(s.smallImages).cx + ImageListSize(s.stateImages).cx);
        // A widest text of 80 pixels gives a column of 92, with 6 pixels on each side.
        width = widest + 2 * kCellMargin;
        // The title counts when it was asked for, or when the contents gave no width at all, so
        // that an empty column does not shrink to its margins.
        if (asked == LVSCW_AUTOSIZE_USEHEADER || widest == 0) {
            char title[256] = "";
            HDITEMA item{};
            item.mask = HDI_TEXT;
            item.pszText = title;
            item.cchTextMax = sizeof title;
            SendMessageA(s.header, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
            width = std::max(width, TextWidth(s, title) + 2 * kCellMargin);
        }
        // The last column sized by its header fills what is left of the list.
        if (asked == LVSCW_AUTOSIZE_USEHEADER && index == ColumnCount(s) - 1) {
            // Adding scrollX cancels the scroll position out of ColumnLeft, which leaves the total
            // width of the columns before this one. With 250 pixels before it in a 400-pixel list,
            // the last column gets at least 150.
            int rest = static_cast<int>(ClientRect(hwnd).right) - (ColumnLeft(s, index) + s.scrollX);
            width = std::max(width, rest);
        }
    }
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    // A negative width that is not one of the special values becomes 0.
    item.cxy = std::max(width, 0);
    return static_cast<BOOL>(SendMessageA(s.header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

// ---- Rectangles ------------------------------------------------------------------------------------------

BOOL ItemRect(HWND hwnd, const ListViewState& s, int index, RECT* r) {
    // On entry r->left says which part is wanted, and the whole rectangle is then overwritten with
    // the result.
    if (!r || !Valid(s, index)) return FALSE;
    RowParts p = PartsOf(hwnd, s, index);
    switch (r->left) {
        case LVIR_BOUNDS: *r = p.bounds; return TRUE;
        case LVIR_ICON: *r = p.icon; return TRUE;
        case LVIR_LABEL: *r = p.label; return TRUE;
        case LVIR_SELECTBOUNDS:
            if (FullRow(hwnd, s)) *r = p.bounds;
            else UnionRect(r, &p.icon, &p.label);
            return TRUE;
        default: return FALSE;
    }
}

// On entry top holds the sub-item number and left the wanted part, so both are read before the
// result is written.
BOOL SubItemRect(HWND hwnd, const ListViewState& s, int index, RECT* r) {
    if (!r || !Valid(s, index)) return FALSE;
    int sub = r->top, code = r->left;
    if (sub == 0 && code == LVIR_BOUNDS) return ItemRect(hwnd, s, index, r);  // the whole row, as the system answers
    int column = -1;
    for (int c = 0; c < ColumnCount(s); ++c)
        if (s.columns[static_cast<size_t>(c)].subItem == sub) column = c;
    if (column < 0) return FALSE;
    // Only the first column has an icon and a label of its own, so those parts are answered by
    // ItemRect.
    if (column == 0 && code != LVIR_BOUNDS) {
        r->left = code;
        return ItemRect(hwnd, s, index, r);
    }
    int top = RowTop(hwnd, s, index), left = ColumnLeft(s, column);
    *r = RECT{left, top, left + ColumnWidth(s, column), top + RowHeight(hwnd, s)};
    // The other columns have no icon, so the icon part is an empty rectangle at the cell's left
    // edge.
    if (code == LVIR_ICON) r->right = r->left;
    return TRUE;
}

// ---- Label editing ---------------------------------------------------------------------------------------

BOOL EndEdit(HWND hwnd, const State& s, bool save) {
    // The session calls back with the index and the new text, or with a null text when the edit is
    // given up. The parent is told in both cases.
    return s->labels.End(save, [&](int index, std::string* text) {
        NMLVDISPINFOA info{};
        info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        info.item.iItem = index;
        info.item.pszText = text ? text->data() : nullptr;
        info.item.cchTextMax = text ? static_cast<int>(text->size()) : 0;
        // The item may have been deleted while its label was being edited.
        if (Valid(*s, index)) {
            info.item.lParam = s->items[static_cast<size_t>(index)].param;
            info.item.state = s->items[static_cast<size_t>(index)].state;
        }
        // The parent answers TRUE to keep the new text.
        bool keep = SendNotify(hwnd, &info.hdr, LVN_ENDLABELEDITA) != 0;
        // If the parent keeps the item's text itself, it has to store the new one from the
        // notification, and the list leaves its callback mark in place.
        if (keep && text && Valid(*s, index) && !s->items[static_cast<size_t>(index)].textCallback) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = index;
            item.pszText = text->data();
            // Goes through SetItem, so an accepted label also sends LVN_ITEMCHANGING and
            // LVN_ITEMCHANGED.
            SetItem(hwnd, s, item);
        }
    });
}

HWND EditLabel(HWND hwnd, const State& s, int index) {
    // A label still open is saved first. That notifies the parent, which is why the index is
    // checked only afterwards.
    EndEdit(hwnd, s, true);
    if (!Valid(*s, index)) return nullptr;
    SetSelection(hwnd, s, index);
    SetFocusItem(hwnd, s, index);
    // The left field carries the code of the wanted part into ItemRect. The rectangle is taken
    // after the selection, because focusing the item may have scrolled the list.
    RECT label{LVIR_LABEL, 0, 0, 0};
    if (!ItemRect(hwnd, *s, index, &label)) return nullptr;
    std::string text = TextOf(hwnd, *s, index, 0);
    return s->labels.Open(hwnd, index, text, label, s->font, [&] {
        NMLVDISPINFOA info{};
        info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        info.item.iItem = index;
        info.item.pszText = text.data();
        info.item.cchTextMax = static_cast<int>(text.size());
        info.item.lParam = Valid(*s, index) ? s->items[static_cast<size_t>(index)].param : 0;
        // A nonzero answer from the parent means that this label must not be edited.
        return SendNotify(hwnd, &info.hdr, LVN_BEGINLABELEDITA) != 0;
    });
}

// ---- Painting ----------------------------------------------------------------------------------------------

void Paint(HWND hwnd, const State& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (s->font) SelectObject(dc, s->font);
    // The background is filled here because WM_ERASEBKGND is answered without erasing anything.
    HBRUSH brush = CreateSolidBrush(s->background);
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
    // One row more than fits whole, for the row cut by the bottom edge.
    int last = std::min(static_cast<int>(s->items.size()), s->top + CountPerPage(hwnd, *s) + 1);
    HWND parent = ParentOf(hwnd);
    for (int i = s->top; i < last && Valid(*s, i); ++i) {  // the parent may drop items while asked for texts
        RowParts p = PartsOf(hwnd, *s, i);
        // A copy, since asking the parent for texts and images below may change or remove the
        // stored item.
        const Item item = s->items[static_cast<size_t>(i)];
        bool selected = item.state & LVIS_SELECTED;
        if (OwnerDrawn(hwnd)) {
            // The owner draws the whole row; what it draws is in the draw log.
            DRAWITEMSTRUCT d{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(i), ODA_DRAWENTIRE,
                             (selected ? ODS_SELECTED : 0u) | ((item.state & LVIS_FOCUSED) && s->hasFocus ? ODS_FOCUS : 0u),
                             hwnd, dc, p.bounds, static_cast<ULONG_PTR>(item.param)};
            if (parent) SendMessageA(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
            continue;
        }
        // Without the focus a selected row looks like the others, unless LVS_SHOWSELALWAYS is set.
        bool highlighted = selected && (s->hasFocus || (Style(hwnd) & LVS_SHOWSELALWAYS));
        SetTextColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : s->textColor);
        SetBkColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHT) : s->background);
        // Overlay bits have the same position in item states and in drawing flags, so they are
        // passed on unshifted.
        UINT overlay = item.state & LVIS_OVERLAYMASK;
        // The state image number sits in bits 12 to 15 and starts at 1, with 0 for none. A state
        // of 0x2000 gives number 2, which is image 1 of the list.
        if (s->stateImages && (item.state & LVIS_STATEIMAGEMASK))
            ImageList_Draw(s->stateImages, static_cast<int>((item.state & LVIS_STATEIMAGEMASK) >> 12) - 1, dc, p.state.left, p.state.top, ILD_NORMAL);
        if (s->smallImages)
            ImageList_Draw(s->smallImages, ImageOf(hwnd, *s, i), dc, p.icon.left, p.icon.top,
                           ILD_TRANSPARENT | overlay | (highlighted ? ILD_BLEND50 : 0u));
        for (int c = 0; c < ColumnCount(*s); ++c) {
            const Column& col = s->columns[static_cast<size_t>(c)];
            RECT cell{ColumnLeft(*s, c), p.bounds.top, ColumnLeft(*s, c) + ColumnWidth(*s, c), p.bounds.bottom};
            // In the first column the text starts after the indent, the state image and the icon.
            if (c == 0) cell.left = p.label.left;
            // Columns without width are skipped before their text is fetched, so the parent is not
            // asked for what cannot be seen.
            if (cell.right <= cell.left) continue;
            std::string text = TextOf(hwnd, *s, i, col.subItem);
            UINT align = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
        }
        if ((item.state & LVIS_FOCUSED) && s->hasFocus) DrawFocusRect(dc, &p.bounds);
    }
    EndPaint(hwnd, &ps);
}

// ---- Mouse and keys -------------------------------------------------------------------------------------------

void LeftDown(HWND hwnd, const State& s, POINT pt, WPARAM keys) {
    // A click while a label is open does nothing but end the edit.
    if (s->labels.Editing()) {
        SetFocus(hwnd);  // ends the edit
        return;
    }
    // A second press cancels an edit that is still waiting for its delay, so a double click does
    // not open the editor.
    s->labels.Withdraw(hwnd);
    LVHITTESTINFO hit = HitTest(hwnd, *s, pt, true);
    int index = hit.iItem;
    s->press = Press::Left;
    s->pressAt = pt;
    s->pressItem = index;
    // Forgets what an earlier press left for its release, before this press sets its own.
    s->selectOnRelease = s->editOnRelease = -1;
    if (Valid(*s, index)) {
        bool selected = s->items[static_cast<size_t>(index)].state & LVIS_SELECTED;
        if (SingleSel(hwnd)) {
            if (selected)
                s->editOnRelease = index;
            else
                SetSelection(hwnd, s, index);
        } else if ((keys & MK_CONTROL) && (keys & MK_SHIFT)) {
            // Ctrl with Shift adds the one item to the selection and leaves the mark where it is.
            SetItemState(hwnd, s, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        } else if (keys & MK_CONTROL) {
            // Ctrl toggles the item and moves the focus to it; the mark follows for a later Shift
            // click.
            SetItemState(hwnd, s, index, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            s->mark = index;
        } else if (keys & MK_SHIFT) {
            SetRangeSelection(hwnd, s, index);
        } else if (selected) {
            // The other selected items stay selected until the release, so that a drag can start
            // with all of them. MouseMove drops both pending actions when that happens.
            s->editOnRelease = s->selectOnRelease = index;
            SetFocusItem(hwnd, s, index);
        } else {
            SetSelection(hwnd, s, index);
        }
    } else if (!(keys & (MK_CONTROL | MK_SHIFT))) {
        // A plain click on empty space clears the selection, while with Ctrl or Shift it is kept.
        DeselectAllBut(hwnd, s, -1);
    }
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // The notifications sent above may have led the parent to destroy the window.
    if (IsWindow(hwnd)) SetCapture(hwnd);
}

void LeftUp(HWND hwnd, const State& s, POINT pt) {
    // A press that became a drag or lost the capture has been reset already, so its release counts
    // as no click.
    if (s->press != Press::Left) return;
    // Reset before the capture is released, since that sends WM_CAPTURECHANGED straight back to
    // this window.
    s->press = Press::None;
    if (GetCapture() == hwnd) ReleaseCapture();
    LVHITTESTINFO hit = HitTest(hwnd, *s, pt, false);
    NotifyClick(hwnd, NM_CLICK, hit);
    if (!IsWindow(hwnd)) return;
    // The pending selection is carried out only if the button is released over the item where it
    // was pressed.
    if (hit.iItem >= 0 && hit.iItem == s->selectOnRelease) SetSelection(hwnd, s, hit.iItem);
    // A click on the label of the selected item edits it, once a double click is ruled out.
    if (hit.iItem >= 0 && hit.iItem == s->editOnRelease && (hit.flags & LVHT_ONITEMLABEL) && (Style(hwnd) & LVS_EDITLABELS))
        s->labels.Ask(hwnd, hit.iItem);
    s->selectOnRelease = s->editOnRelease = -1;
}

void RightDown(HWND hwnd, const State& s, POINT pt, WPARAM keys) {
    if (s->labels.Editing()) {
        SetFocus(hwnd);
        return;
    }
    LVHITTESTINFO hit = HitTest(hwnd, *s, pt, true);
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (Valid(*s, hit.iItem)) {
        SetFocusItem(hwnd, s, hit.iItem);
        // A right click on an already selected item keeps the whole selection, so a context menu
        // can apply to all of it. On an unselected item it selects that item, unless Ctrl or Shift
        // is down.
        if (!(keys & (MK_SHIFT | MK_CONTROL)) && !(s->items[static_cast<size_t>(hit.iItem)].state & LVIS_SELECTED))
            SetSelection(hwnd, s, hit.iItem);
    } else {
        DeselectAllBut(hwnd, s, -1);
    }
    s->press = Press::Right;
    s->pressAt = pt;
    // Set after the selection work, so the press is recorded only once the notifications above are
    // done.
    s->pressItem = hit.iItem;
    if (IsWindow(hwnd)) SetCapture(hwnd);
}

void RightUp(HWND hwnd, const State& s, POINT pt) {
    // Without a matching press in this list, a release opens no menu and sends no click.
    if (s->press != Press::Right) return;
    s->press = Press::None;
    if (GetCapture() == hwnd) ReleaseCapture();
    // An unhandled right click opens the context menu.
    if (!NotifyClick(hwnd, NM_RCLICK, HitTest(hwnd, *s, pt, false)) && IsWindow(hwnd))
        SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(GetMessagePos()));
}

void MouseMove(HWND hwnd, const State& s, POINT pt) {
    if (s->press == Press::None || !Valid(*s, s->pressItem)) return;
    // Small movements of the hand during a click are not yet a drag.
    if (!PastDragDistance(s->pressAt, pt)) return;
    UINT code = s->press == Press::Left ? LVN_BEGINDRAG : LVN_BEGINRDRAG;
    // Clearing the press before the notification makes the drag start once and keeps the later
    // release from sending NM_CLICK.
    s->press = Press::None;
    s->selectOnRelease = s->editOnRelease = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
    // Reports the point where the button went down, not where the pointer is now.
    NotifyItem(hwnd, code, s->pressItem, 0, 0, 0, 0, s->pressAt, s->items[static_cast<size_t>(s->pressItem)].param);
}

void KeyDown(HWND hwnd, const State& s, WPARAM key) {
    NMLVKEYDOWN note{};
    note.wVKey = static_cast<WORD>(key);
    note.flags = 0;
    SendNotify(hwnd, &note.hdr, LVN_KEYDOWN);
    // The parent hears of the key first and may close the window in response.
    if (!IsWindow(hwnd)) return;
    int count = static_cast<int>(s->items.size());
    // -1 means that there is nowhere to go. An End key in an empty list also comes out as -1.
    int target = -1;
    int perPage = std::max(CountPerPage(hwnd, *s), 1);
    switch (key) {
        case VK_SPACE: target = s->focus; break;
        case VK_RETURN:
            if (count && s->focus != -1) {
                NMHDR ret{};
                // A nonzero answer to NM_RETURN says that the parent has dealt with the key, and
                // the item is then not activated.
                if (SendNotify(hwnd, &ret, NM_RETURN)) return;
                NMITEMACTIVATE activate{};
                activate.iItem = s->focus;
                SendNotify(hwnd, &activate.hdr, LVN_ITEMACTIVATE);
            }
            return;
        case VK_HOME: target = count ? 0 : -1; break;
        case VK_END: target = count - 1; break;
        // With no focus, Up does nothing, while Down goes to item 0 because -1 + 1 is 0.
        case VK_UP: target = s->focus > 0 ? s->focus - 1 : -1; break;
        case VK_DOWN: target = s->focus + 1 < count ? s->focus + 1 : -1; break;
        // One row of overlap remains: from item 20 with 10 rows per page, Page Up goes to 11 and
        // Page Down to 29. Page Down without a focus counts from item 0 and goes to 9.
        case VK_PRIOR: target = count ? std::max(s->focus - perPage + 1, 0) : -1; break;
        case VK_NEXT: target = count ? std::min(std::max(s->focus, 0) + perPage - 1, count - 1) : -1; break;
        default: return;
    }
    bool space = key == VK_SPACE;
    // A move that ends on the focused item changes nothing. Space is let through because it acts
    // on that very item.
    if (!Valid(*s, target) || (target == s->focus && !space)) return;
    if (SingleSel(hwnd)) {
        SetSelection(hwnd, s, target);
    } else if (GetKeyState(VK_SHIFT) < 0) {
        SetRangeSelection(hwnd, s, target);
    } else if (GetKeyState(VK_CONTROL) < 0) {
        // Ctrl moves the focus alone; Ctrl+Space toggles the focused item.
        if (space) {
            bool selected = s->items[static_cast<size_t>(target)].state & LVIS_SELECTED;
            SetItemState(hwnd, s, target, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            if (!selected) s->mark = target;
        }
        SetFocusItem(hwnd, s, target);
    } else {
        SetSelection(hwnd, s, target);
    }
    // Focusing accepts a row that is partly visible; after a key the row is brought fully into
    // view.
    EnsureVisible(hwnd, *s, target, false);
}

void Scroll(HWND hwnd, ListViewState& s, bool vertical, WPARAM wParam) {
    // The thumb position arrives as a signed 16-bit value in the high word.
    int code = LOWORD(wParam), pos = static_cast<short>(HIWORD(wParam));
    int page = vertical ? std::max(CountPerPage(hwnd, s), 1) : static_cast<int>(ClientRect(hwnd).right);
    // Vertical positions are counted in rows and horizontal ones in pixels, so a horizontal line
    // step is the width of one font cell.
    int line = vertical ? 1 : std::max(static_cast<int>(FontCell(s.font).cx), 1);
    int current = vertical ? s.top : s.scrollX;
    int target = current;
    switch (code) {
        case SB_LINEUP: target -= line; break;
        case SB_LINEDOWN: target += line; break;
        case SB_PAGEUP: target -= page; break;
        case SB_PAGEDOWN: target += page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: target = pos; break;
        case SB_TOP: target = 0; break;
        // This goes past the last valid position on purpose of reaching the end; ScrollBy clamps
        // it.
        case SB_BOTTOM: target = vertical ? static_cast<int>(s.items.size()) : TotalWidth(s); break;
        default: return;
    }
    if (vertical)
        ScrollBy(hwnd, s, 0, target - current);
    else
        ScrollBy(hwnd, s, target - current, 0);
}

// Runs at creation, after a font change and when the owner-drawn style is switched on, since the
// proposed height depends on the font and images.
void Measure(HWND hwnd, ListViewState& s) {
    if (!OwnerDrawn(hwnd)) return;
    MEASUREITEMSTRUCT m{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0, static_cast<UINT>(DefaultRowHeight(s)), 0};
    if (HWND parent = ParentOf(hwnd)) SendMessageA(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    s.measured = static_cast<int>(m.itemHeight);
}

// Derives the header's style from the list's. OnCreate and OnStyleChanged both use it, so a style
// set later has the same effect as one given at creation.
DWORD HeaderStyle(DWORD listStyle) {
    return WS_CHILD | HDS_HORZ | HDS_FULLDRAG | ((listStyle & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS) |
           ((listStyle & LVS_NOCOLUMNHEADER) ? HDS_HIDDEN : WS_VISIBLE);
}

// ---- Messages ----------------------------------------------------------------------------------------------

// The procedure routes each message to a small handler of its own.
using Handler = LRESULT (*)(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam);

struct Route {
    UINT message;
    Handler handle;
};

// An index of -1 sent as WPARAM comes back as -1, which several messages use to mean all items or
// none.
int IndexOf(WPARAM wParam) { return static_cast<int>(wParam); }
// The coordinates are signed: while the mouse is captured, points left of or above the window are
// negative.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

LRESULT OnCreate(HWND hwnd, const State& s, WPARAM, LPARAM lParam) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    s->background = GetSysColor(COLOR_WINDOW);
    s->textColor = GetSysColor(COLOR_WINDOWTEXT);
    s->textBackground = CLR_DEFAULT;
    // Created without a size; Relayout gives it one. It belongs to the list as a child window, so
    // it is destroyed together with it.
    s->header = CreateWindowExA(0, WC_HEADERA, "", HeaderStyle(static_cast<DWORD>(cs->style)), 0, 0, 0, 0, hwnd, nullptr,
                                cs->hInstance, nullptr);
    // -1 from WM_CREATE makes the creation of the list itself fail. The code after this relies on
    // having a header.
    if (!s->header) return -1;
    Relayout(hwnd, *s);
    Measure(hwnd, *s);
    return 0;
}

LRESULT OnDestroy(HWND hwnd, const State& s, WPARAM, LPARAM) {
    // The edit is dropped without saving before the items go, and DeleteAll then gives the parent
    // its chance to release their params.
    EndEdit(hwnd, s, false);
    DeleteAll(hwnd, *s);
    return 0;
}

LRESULT OnSetFont(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    s->font = reinterpret_cast<HFONT>(wParam);
    SendMessageA(s->header, WM_SETFONT, wParam, lParam);
    // The header's height follows its font, so it must have the new font before it is laid out
    // again.
    Relayout(hwnd, *s);
    Measure(hwnd, *s);
    // The low word of lParam says whether the caller wants a repaint.
    if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnStyleChanged(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    // Changes of the extended window style arrive with the same message and do not matter here.
    if (wParam != static_cast<WPARAM>(GWL_STYLE)) return 0;
    auto* st = reinterpret_cast<const STYLESTRUCT*>(lParam);
    // The owner is asked for a row height only when the style was just switched on, not on every
    // style change.
    if ((st->styleNew & ~st->styleOld) & LVS_OWNERDRAWFIXED) Measure(hwnd, *s);
    // These are the header bits that depend on the list's style. Showing or hiding the header also
    // moves the rows, hence the new layout.
    DWORD headerBits = HDS_BUTTONS | HDS_HIDDEN | WS_VISIBLE;
    SetStyleBits(s->header, headerBits, HeaderStyle(st->styleNew));
    Relayout(hwnd, *s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// The header's notifications: column clicks and divider double clicks become the list's own; the
// parent hears of the header's sizing as from the header itself.
LRESULT OnHeaderNotify(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Only the list's own header is listened to; notifications from other windows are answered
    // with 0.
    if (!header || header->hwndFrom != s->header) return 0;
    if (header->code == HDN_ITEMCLICKA) {
        NotifyItem(hwnd, LVN_COLUMNCLICK, -1, reinterpret_cast<NMHEADERA*>(lParam)->iItem, 0, 0, 0, POINT{}, 0);
        return 0;
    }
    if (header->code == HDN_DIVIDERDBLCLICKA) {
        // The width is fitted to the contents here, and the parent is not told of the double click
        // itself.
        SetColumnWidth(hwnd, *s, reinterpret_cast<NMHEADERA*>(lParam)->iItem, LVSCW_AUTOSIZE);
        return 0;
    }
    // A new column width moves the cells, so the rows are repainted. This also covers widths set
    // by SetColumnWidth, which draws nothing itself.
    if (header->code == HDN_ITEMCHANGEDA) InvalidateRect(hwnd, nullptr, TRUE);
    HWND parent = ParentOf(hwnd);
    // The parent's answer goes back to the header, so a refusal of a size change takes effect
    // there.
    return parent ? SendMessageA(parent, WM_NOTIFY, wParam, lParam) : 0;
}

LRESULT OnCommand(HWND hwnd, const State&, WPARAM wParam, LPARAM lParam) {
    HWND parent = ParentOf(hwnd);
    // Commands from child windows of the list are passed up unchanged, with the parent's answer
    // returned.
    return parent ? SendMessageA(parent, WM_COMMAND, wParam, lParam) : 0;
}

LRESULT OnGetItemText(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<LVITEMA*>(lParam);
    int index = IndexOf(wParam);
    // The item comes from wParam, while the structure supplies the sub-item and the buffer. Its
    // mask is not consulted.
    if (!item || !Valid(*s, index) || !item->pszText || item->cchTextMax <= 0) return 0;
    return CopyToBuffer(TextOf(hwnd, *s, index, item->iSubItem), item->pszText, item->cchTextMax);
}

LRESULT OnSetItemText(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    auto* in = reinterpret_cast<const LVITEMA*>(lParam);
    if (!in) return FALSE;
    // A fresh structure is built because callers of this message fill in only the sub-item and the
    // text; the item index comes in wParam.
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = IndexOf(wParam);
    item.iSubItem = in->iSubItem;
    item.pszText = in->pszText;
    return SetItem(hwnd, s, item);
}

LRESULT OnSetItemState(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    auto* in = reinterpret_cast<const LVITEMA*>(lParam);
    if (!in) return FALSE;
    int index = IndexOf(wParam);
    if (index != -1) return SetItemState(hwnd, s, index, in->state, in->stateMask);
    // All items: never all focused, never all selected in a single-selection list.
    if ((in->state & in->stateMask & LVIS_FOCUSED) || ((in->state & in->stateMask & LVIS_SELECTED) && SingleSel(hwnd))) return FALSE;
    // The items are changed one by one, each with its own notifications, and the parent may refuse
    // some of them. The result is TRUE even so.
    for (int i = 0; i < static_cast<int>(s->items.size()); ++i) SetItemState(hwnd, s, i, in->state, in->stateMask);
    return TRUE;
}

LRESULT OnSetExtendedStyle(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    // A mask of 0 means that all bits are replaced. Otherwise old bits outside the mask stay: 0x20
    // with mask 1 and value 1 gives 0x21.
    DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
    DWORD old = s->exStyle;
    s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

// Values other than small and state lead to the normal list.
HIMAGELIST* ImageListSlot(ListViewState& s, WPARAM which) {
    return which == LVSIL_SMALL ? &s.smallImages : which == LVSIL_STATE ? &s.stateImages : &s.normalImages;
}

LRESULT OnSetImageList(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    // The former list is handed back and not destroyed here, so it remains with the caller.
    HIMAGELIST old = std::exchange(*ImageListSlot(*s, wParam), reinterpret_cast<HIMAGELIST>(lParam));
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnDeleteColumn(HWND hwnd, const State& s, WPARAM wParam, LPARAM) {
    int index = IndexOf(wParam);
    if (index < 0 || index >= ColumnCount(*s)) return FALSE;
    // The texts are dropped while the column still tells which sub-item it showed. The other
    // columns keep their sub-item numbers.
    for (Item& item : s->items) item.subs.erase(s->columns[static_cast<size_t>(index)].subItem);
    s->columns.erase(s->columns.begin() + index);
    // The vector is shortened first and the header after it, so both have the same number of
    // columns again when the repaint comes.
    SendMessageA(s->header, HDM_DELETEITEM, wParam, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnHitTest(HWND hwnd, const State& s, WPARAM, LPARAM lParam, bool click) {
    auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
    // no
    if (!info) return -1;
    *info = HitTest(hwnd, *s, info->pt, click);
    return info->iItem;
}

// Rows scroll whole: dy is rounded to the nearest number of rows.
LRESULT OnScroll(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    int dy = static_cast<int>(lParam), h = RowHeight(hwnd, *s);
    // Half a row is added away from zero before the division: with 18-pixel rows, 30 gives 2 rows,
    // -30 gives -2 and 8 gives 0.
    int rows = (dy + (dy < 0 ? -h / 2 : h / 2)) / h;
    ScrollBy(hwnd, *s, IndexOf(wParam), rows);
    return TRUE;
}

LRESULT OnEditLabel(HWND hwnd, const State& s, WPARAM wParam, LPARAM) {
    int index = IndexOf(wParam);
    if (index != -1) return reinterpret_cast<LRESULT>(EditLabel(hwnd, s, index));
    EndEdit(hwnd, s, false);  // -1 cancels the edit
    return 0;
}

LRESULT OnDoubleClick(HWND hwnd, const State& s, WPARAM, LPARAM lParam) {
    // The first click may have started the delay for a label edit, which the double click now
    // calls off.
    s->labels.Withdraw(hwnd);
    LVHITTESTINFO hit = HitTest(hwnd, *s, PointOf(lParam), false);
    NotifyClick(hwnd, NM_DBLCLK, hit);
    // The double click is reported anywhere in the list, the activation only when a row was hit
    // and the window still exists.
    if (hit.iItem >= 0 && IsWindow(hwnd)) NotifyClick(hwnd, LVN_ITEMACTIVATE, hit);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) {
    // The default handling runs even for keys the list has used, unless the window was destroyed
    // on the way.
    KeyDown(hwnd, s, wParam);
    return IsWindow(hwnd) ? DefWindowProcA(hwnd, WM_KEYDOWN, wParam, lParam) : 0;  // F1 still asks for help
}

LRESULT OnFocus(HWND hwnd, const State& s, bool gained) {
    // Stored before the parent is told, since painting uses it for the highlight and the focus
    // rectangle.
    s->hasFocus = gained;
    InvalidateRect(hwnd, nullptr, FALSE);
    NMHDR note{};
    SendNotify(hwnd, &note, gained ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

// ListViewProc searches this table from the top and takes the first match, so a second entry for
// the same message would have no effect. A message without an entry gets the default handling.
const Route kRoutes[] = {
    // The window
    {WM_CREATE, OnCreate},
    {WM_DESTROY, OnDestroy},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(s->font); }},
    {WM_SIZE, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { Relayout(hwnd, *s); ClampScroll(hwnd, *s); return 0; }},
    {WM_STYLECHANGED, OnStyleChanged},
    {WM_NOTIFY, OnHeaderNotify},
    {WM_COMMAND, OnCommand},
    {WM_ERASEBKGND, [](HWND, const State&, WPARAM, LPARAM) -> LRESULT { return 1; }},
    {WM_PAINT, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { Paint(hwnd, s); return 0; }},
    // Items
    {LVM_GETITEMCOUNT, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return static_cast<LRESULT>(s->items.size()); }},
    {LVM_INSERTITEMA,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         // A null structure answers -1, the same as a failed insertion.
         return lParam ? InsertItem(hwnd, s, *reinterpret_cast<const LVITEMA*>(lParam)) : -1;
     }},
    {LVM_DELETEITEM, [](HWND hwnd, const State& s, WPARAM wParam, LPARAM) -> LRESULT { return DeleteItem(hwnd, *s, IndexOf(wParam)); }},
    {LVM_DELETEALLITEMS, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { return DeleteAll(hwnd, *s); }},
    {LVM_GETITEMA,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { return GetItem(hwnd, *s, reinterpret_cast<LVITEMA*>(lParam)); }},
    {LVM_SETITEMA,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         return lParam ? SetItem(hwnd, s, *reinterpret_cast<const LVITEMA*>(lParam)) : FALSE;
     }},
    {LVM_GETITEMTEXTA, OnGetItemText},
    {LVM_SETITEMTEXTA, OnSetItemText},
    {LVM_SETITEMSTATE, OnSetItemState},
    {LVM_GETITEMSTATE,
     [](HWND, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         int index = IndexOf(wParam);
         return Valid(*s, index) ? s->items[static_cast<size_t>(index)].state & static_cast<UINT>(lParam) : 0;
     }},
    {LVM_GETNEXTITEM,
     [](HWND, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT { return NextItem(*s, IndexOf(wParam), LOWORD(lParam)); }},
    {LVM_GETSELECTEDCOUNT,
     [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT {
         return std::count_if(s->items.begin(), s->items.end(), [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; });
     }},
    {LVM_GETSELECTIONMARK, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return s->mark; }},
    {LVM_SETSELECTIONMARK,
     [](HWND, const State& s, WPARAM, LPARAM lParam) -> LRESULT { return std::exchange(s->mark, static_cast<int>(lParam)); }},
    {LVM_SORTITEMS,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         // The comparison function comes in lParam and the caller's own value for it in wParam.
         return SortItems(hwnd, *s, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
     }},
    {LVM_SETEXTENDEDLISTVIEWSTYLE, OnSetExtendedStyle},
    {LVM_GETEXTENDEDLISTVIEWSTYLE, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return s->exStyle; }},
    {LVM_SETIMAGELIST, OnSetImageList},
    {LVM_GETIMAGELIST,
     [](HWND, const State& s, WPARAM wParam, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(*ImageListSlot(*s, wParam)); }},
    // Columns
    {LVM_INSERTCOLUMNA,
     [](HWND, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return InsertColumn(*s, IndexOf(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
     }},
    {LVM_DELETECOLUMN, OnDeleteColumn},
    {LVM_GETCOLUMNA,
     [](HWND, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return GetColumn(*s, IndexOf(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
     }},
    {LVM_SETCOLUMNA,
     [](HWND, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return SetColumn(*s, IndexOf(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
     }},
    {LVM_GETCOLUMNWIDTH,
     [](HWND, const State& s, WPARAM wParam, LPARAM) -> LRESULT {
         int index = IndexOf(wParam);
         // The range is checked here because ColumnWidth passes the index straight to the header.
         return (index >= 0 && index < ColumnCount(*s)) ? ColumnWidth(*s, index) : 0;
     }},
    {LVM_SETCOLUMNWIDTH,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         // The width is a signed 16-bit value, and the sign is needed to recognise LVSCW_AUTOSIZE
         // and LVSCW_AUTOSIZE_USEHEADER, which are -1 and -2.
         return SetColumnWidth(hwnd, *s, IndexOf(wParam), static_cast<short>(LOWORD(lParam)));
     }},
    {LVM_GETHEADER, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(s->header); }},
    // Geometry
    {LVM_GETITEMRECT,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return ItemRect(hwnd, *s, IndexOf(wParam), reinterpret_cast<RECT*>(lParam));
     }},
    {LVM_GETSUBITEMRECT,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return SubItemRect(hwnd, *s, IndexOf(wParam), reinterpret_cast<RECT*>(lParam));
     }},
    {LVM_HITTEST, [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) { return OnHitTest(hwnd, s, wParam, lParam, true); }},
    {LVM_SUBITEMHITTEST,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) { return OnHitTest(hwnd, s, wParam, lParam, false); }},
    {LVM_ENSUREVISIBLE,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return EnsureVisible(hwnd, *s, IndexOf(wParam), lParam != 0);
     }},
    {LVM_SCROLL, OnScroll},
    {LVM_GETTOPINDEX, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return s->top; }},
    {LVM_GETCOUNTPERPAGE, [](HWND hwnd, const State& s, WPARAM, LPARAM) -> LRESULT { return CountPerPage(hwnd, *s); }},
    {LVM_GETORIGIN,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         // The scroll position in pixels: top 5 with 18-pixel rows gives y = 90.
         if (lParam) *reinterpret_cast<POINT*>(lParam) = POINT{s->scrollX, s->top * RowHeight(hwnd, *s)};
         return TRUE;
     }},
    {LVM_REDRAWITEMS, [](HWND hwnd, const State&, WPARAM, LPARAM) -> LRESULT { InvalidateRect(hwnd, nullptr, TRUE); return TRUE; }},
    {LVM_UPDATE, [](HWND hwnd, const State&, WPARAM, LPARAM) -> LRESULT { InvalidateRect(hwnd, nullptr, TRUE); return TRUE; }},
    {LVM_GETSTRINGWIDTHA,
     [](HWND, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         return lParam ? TextWidth(*s, reinterpret_cast<LPCSTR>(lParam)) : 0;
     }},
    {LVM_EDITLABELA, OnEditLabel},
    {LVM_GETEDITCONTROL, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return reinterpret_cast<LRESULT>(s->labels.Editor()); }},
    // Colours
    {LVM_GETBKCOLOR, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return s->background; }},
    {LVM_SETBKCOLOR,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         s->background = static_cast<COLORREF>(lParam);
         InvalidateRect(hwnd, nullptr, TRUE);
         return TRUE;
     }},
    {LVM_GETTEXTCOLOR, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return s->textColor; }},
    {LVM_SETTEXTCOLOR,
     [](HWND, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         s->textColor = static_cast<COLORREF>(lParam);
         return TRUE;
     }},
    {LVM_GETTEXTBKCOLOR, [](HWND, const State& s, WPARAM, LPARAM) -> LRESULT { return s->textBackground; }},
    {LVM_SETTEXTBKCOLOR,
     [](HWND, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         s->textBackground = static_cast<COLORREF>(lParam);
         return TRUE;
     }},
    // Input
    {WM_GETDLGCODE, [](HWND, const State&, WPARAM, LPARAM) -> LRESULT { return DLGC_WANTARROWS | DLGC_WANTCHARS; }},
    {WM_LBUTTONDOWN,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         LeftDown(hwnd, s, PointOf(lParam), wParam);
         return 0;
     }},
    {WM_LBUTTONUP, [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT { LeftUp(hwnd, s, PointOf(lParam)); return 0; }},
    {WM_LBUTTONDBLCLK, OnDoubleClick},
    {WM_RBUTTONDOWN,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM lParam) -> LRESULT {
         RightDown(hwnd, s, PointOf(lParam), wParam);
         return 0;
     }},
    // The context menu came with NM_RCLICK.
    {WM_RBUTTONUP,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         RightUp(hwnd, s, PointOf(lParam));
         return 0;
     }},
    {WM_MOUSEMOVE,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         MouseMove(hwnd, s, PointOf(lParam));
         return 0;
     }},
    {WM_CAPTURECHANGED,
     [](HWND hwnd, const State& s, WPARAM, LPARAM lParam) -> LRESULT {
         // A capture taken by another window ends the press without a click. After the list's own
         // release the press has already been reset.
         if (reinterpret_cast<HWND>(lParam) != hwnd) s->press = Press::None;
         return 0;
     }},
    {WM_KEYDOWN, OnKeyDown},
    {WM_VSCROLL, [](HWND hwnd, const State& s, WPARAM wParam, LPARAM) -> LRESULT { Scroll(hwnd, *s, true, wParam); return 0; }},
    {WM_HSCROLL, [](HWND hwnd, const State& s, WPARAM wParam, LPARAM) -> LRESULT { Scroll(hwnd, *s, false, wParam); return 0; }},
    {WM_MOUSEWHEEL,
     [](HWND hwnd, const State& s, WPARAM wParam, LPARAM) -> LRESULT {
         // Three rows for each full turn of the wheel: a delta of 120 scrolls up 3 rows and -240
         // scrolls down 6. The division comes first, so less than one step scrolls nothing.
         ScrollBy(hwnd, *s, 0, -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
         return 0;
     }},
    {WM_SETFOCUS, [](HWND hwnd, const State& s, WPARAM, LPARAM) { return OnFocus(hwnd, s, true); }},
    {WM_KILLFOCUS, [](HWND hwnd, const State& s, WPARAM, LPARAM) { return OnFocus(hwnd, s, false); }},
};

}  // namespace

// Before WM_NCCREATE there is no state and the default handling applies. The local shared pointer
// keeps the state alive to the end of the call, even if the parent destroys the window during a
// notification.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) SetControlState(hwnd, std::make_shared<ListViewState>());
    auto s = StateOf<ListViewState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // The label session sees the message before the table does, and one that it takes goes no
    // further. The three functions let it end an edit, check that an item still exists and open
    // the editor for it.
    bool labels = s->labels.Handle(
        hwnd, message, wParam, lParam, [&](bool save) { EndEdit(hwnd, s, save); }, [&](int index) { return Valid(*s, index); },
        [&](int index) { EditLabel(hwnd, s, index); });
    if (labels) return 0;
    for (const Route& route : kRoutes)
        if (route.message == message) return route.handle(hwnd, s, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace wnd
