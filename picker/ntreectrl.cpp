/*
 * Keeps a multiple selection on top of the native tree's single caret by setting and clearing
 * state bits row by row. A press on an unselected item selects at once through ClickSelect; on a
 * selected one it waits for the release, since the mouse may still turn it into a drag.
 * ClickSelect settles the bits first and tells the parent last, so the parent sees the finished
 * selection. The native SelectItem takes the bit from the old caret, so code that keeps that item
 * reads its state before the call and sets it again after.
 */
#include "picker/ntreectrl.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "objectmodel/core/kvfmemory.h"

namespace {

// Every state bit of an item, as the parent is told of it.
constexpr UINT kAllStates = 0xFFFF;

}  // namespace

IMPLEMENT_DYNAMIC(NTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(NTreeCtrl, CTreeCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_VSCROLL()
    ON_WM_KEYDOWN()
    ON_WM_RBUTTONDOWN()
    ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDING, OnItemexpanding)
    ON_NOTIFY_REFLECT_EX(NM_SETFOCUS, OnSetfocus)
    ON_NOTIFY_REFLECT_EX(NM_KILLFOCUS, OnKillfocus)
END_MESSAGE_MAP()

NTreeCtrl::NTreeCtrl()
    : m_bPendingSelect(0)
    , m_ptButtonDown(0, 0)
    , m_hClickedItem(nullptr)
    , m_hAnchorItem(nullptr)
{
}

BOOL NTreeCtrl::Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id)
{
    return CTreeCtrl::CreateEx(exStyle, style, rect, parent, id);
}

// ---- Walks ---------------------------------------------------------------------------------------

bool NTreeCtrl::IsSelected(HTREEITEM item) const
{
    return (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

bool NTreeCtrl::VisibleItems(std::vector<HTREEITEM>& items) const
{
    items.clear();
    return KivOnOutOfMemory(false, [&] {
        for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item))
            items.push_back(item);
        return true;
    });
}

// The walk steps over collapsed nodes, so selected items inside them are not counted.
UINT NTreeCtrl::GetSelectedCount() const
{
    UINT count = 0;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item))
        if (IsSelected(item))
            ++count;
    return count;
}

HTREEITEM NTreeCtrl::GetNextItem(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    if (HTREEITEM child = GetChildItem(item))
        return child;
    // Tries the item itself, then climbs: for A with children A1 and A2, followed by B, A2 has no
    // next sibling, so its parent A is tried and gives B.
    for (HTREEITEM up = item; up; up = GetParentItem(up))
        if (HTREEITEM next = GetNextSiblingItem(up))
            return next;
    return nullptr;
}

HTREEITEM NTreeCtrl::GetFirstSelectedItem() const
{
    for (HTREEITEM item = GetRootItem(); item; item = GetNextVisibleItem(item))
        if (IsSelected(item))
            return item;
    return nullptr;
}

HTREEITEM NTreeCtrl::GetNextSelectedItem(HTREEITEM item) const
{
    for (HTREEITEM next = GetNextItem(item); next; next = GetNextItem(next))
        if (IsSelected(next))
            return next;
    return nullptr;
}

// Not the reverse of GetNextSelectedItem: this walk passes over items in collapsed nodes, which
// the other one visits.
HTREEITEM NTreeCtrl::GetPrevSelectedItem(HTREEITEM item) const
{
    for (HTREEITEM prev = item ? GetPrevVisibleItem(item) : nullptr; prev; prev = GetPrevVisibleItem(prev))
        if (IsSelected(prev))
            return prev;
    return nullptr;
}

// The start item is tested too, and the first of several matches wins. A caller stepping through
// duplicates must stop when no item follows, because a null start begins again at the root.
HTREEITEM NTreeCtrl::ItemFromData(DWORD_PTR data, HTREEITEM start) const
{
    for (HTREEITEM item = start ? start : GetRootItem(); item; item = GetNextItem(item))
        if (GetItemData(item) == data)
            return item;
    return nullptr;
}

// ---- Selecting -----------------------------------------------------------------------------------

int NTreeCtrl::SelectItemEx(HTREEITEM item, int select)
{
    HTREEITEM caret = GetSelectedItem();
    if (item != caret) {
        // Moving the caret drops the old caret's bit; a selected old caret stays in the selection.
        bool caretSelected = caret && IsSelected(caret);
        SelectItem(item);
        m_hAnchorItem = item;
        if (caretSelected)
            SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
        return 1;
    }
    if (select)
        return 0;
    // Only the caret goes: other items keep their bits and the anchor stays.
    SelectItem(nullptr);
    return 1;
}

int NTreeCtrl::SelectItems(HTREEITEM from, HTREEITEM to)
{
    bool visible = false;
    for (HTREEITEM item = GetRootItem(); item && !visible; item = GetNextVisibleItem(item))
        visible = item == from || item == to;
    if (!visible)
        return 0;
    SelectItem(to);
    // The caret's parents may have opened. An end that is not shown (or none) stands for the
    // other, so that the range never runs on to the end of the tree.
    // Without room for the rows (memory ran out) the range stays unselected.
    std::vector<HTREEITEM> items;
    if (!VisibleItems(items))
        return 0;
    auto placeOf = [&](HTREEITEM item) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item)
                return static_cast<long>(i);
        return -1L;
    };
    long first = placeOf(from), last = placeOf(to);
    if (first < 0)
        first = last;
    if (last < 0)
        last = first;
    // With rows A, A1, A2, B at places 0 to 3 and a range from A2 to A, 2 and 0 are swapped. A
    // gets its bit at row 0 and loses it at row 1, when its child A1 is reached, which leaves A1
    // and A2.
    if (first > last)
        std::swap(first, last);
    // Each row is written, so rows outside the range lose their bits. A parent comes before its
    // children in visible order, so clearing it from a child is not undone later.
    for (size_t i = 0; i < items.size(); ++i) {
        long place = static_cast<long>(i);
        SetItemState(items[i], place >= first && place <= last ? TVIS_SELECTED : 0, TVIS_SELECTED);
        // An item whose children show is never part of a range.
        if (HTREEITEM parent = GetParentItem(items[i]))
            SetItemState(parent, 0, TVIS_SELECTED);
    }
    return 1;
}

void NTreeCtrl::ClearSelection(int keepCaret)
{
    if (!keepCaret)
        SelectItem(nullptr);
    // The full order also reaches bits inside collapsed nodes. The root is tested apart because
    // GetNextSelectedItem starts after the item it is given. A kept caret loses its bit as well
    // and stays only as the caret.
    HTREEITEM item = GetRootItem();
    if (item && !IsSelected(item))
        item = GetNextSelectedItem(item);
    for (; item; item = GetNextSelectedItem(item))
        SetItemState(item, 0, TVIS_SELECTED);
}

void NTreeCtrl::ClearDescendants(HTREEITEM item)
{
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        SetItemState(child, 0, TVIS_SELECTED);
        ClearDescendants(child);
    }
}

void NTreeCtrl::ClickSelect(HTREEITEM item, UINT flags)
{
    HTREEITEM oldCaret = GetSelectedItem();
    // Shift wins when Ctrl is held too. Each Shift click takes the topmost selected item as the
    // anchor: with rows 2 to 5 selected, a click on row 3 leaves 2 and 3, and one on row 0 gives 0
    // to 2.
    if (flags & MK_SHIFT) {
        m_hAnchorItem = GetFirstSelectedItem();
        if (!m_hAnchorItem)
            m_hAnchorItem = oldCaret;
        SelectItems(m_hAnchorItem, item);
    } else if (flags & MK_CONTROL) {
        // Read before SelectItem, which sets the item's bit and would make every Ctrl click look
        // like one on a selected item.
        bool itemSelected = IsSelected(item);
        bool caretSelected = oldCaret && IsSelected(oldCaret);
        SelectItem(item);
        if (caretSelected)
            SetItemState(oldCaret, TVIS_SELECTED, TVIS_SELECTED);
        if (HTREEITEM parent = GetParentItem(item))
            SetItemState(parent, 0, TVIS_SELECTED);
        // Must come last: when the item is itself the selected old caret, its bit has just been
        // set again and has to go now.
        SetItemState(item, itemSelected ? 0 : TVIS_SELECTED, TVIS_SELECTED);
        if (!m_hAnchorItem)
            m_hAnchorItem = item;
    } else {
        // A plain click on a type node takes the objects below it too.
        ClearSelection(0);
        SelectItem(item);
        SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
        for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
            SetItemState(child, TVIS_SELECTED, TVIS_SELECTED);
        m_hAnchorItem = item;
    }
    NMTREEVIEWA note{};
    DescribeItem(oldCaret, &note.itemOld);
    DescribeItem(item, &note.itemNew);
    NotifyParent(&note.hdr, TVN_SELCHANGED);
}

// ---- Telling the parent --------------------------------------------------------------------------

bool NTreeCtrl::DescribeItem(HTREEITEM item, TVITEMA* out) const
{
    *out = TVITEMA{};
    if (!item)
        return false;
    TVITEMA described{};
    described.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    described.hItem = item;
    described.stateMask = kAllStates;
    if (!GetItem(&described))
        return false;
    *out = described;
    return true;
}

// The message is sent, not posted, so the parent is done with it on return and callers may keep
// the notification on their stack. Without a parent nothing happens.
void NTreeCtrl::NotifyParent(NMHDR* header, UINT code)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    header->hwndFrom = m_hWnd;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    header->code = code;
    ::SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// ---- Mouse ----------------------------------------------------------------------------------------

void NTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    HTREEITEM item = HitTest(point, &where);
    bool plain = !(flags & (MK_SHIFT | MK_CONTROL));
    if (plain && (GetStyle() & TVS_EDITLABELS) && item && (where & TVHT_ONITEMLABEL) && item == GetSelectedItem()) {
        ClearSelection(0);
        SelectItem(item);
        EditLabel(item);
        return;
    }
    if (!item || !(where & TVHT_ONITEM)) {
        CTreeCtrl::OnLButtonDown(flags, point);
        return;
    }
    // The native handler is not called for a press on an item, so the focus is taken here.
    SetFocus();
    m_hClickedItem = item;
    // The drag distance counts from here for every item pressed, selected or not.
    m_ptButtonDown = point;
    if (IsSelected(item)) {
        // The selection may be dragged as it is: the click waits for the button to come up.
        m_bPendingSelect = 1;
    } else {
        m_bPendingSelect = 0;
        ClickSelect(item, flags);
    }
}

void NTreeCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    HTREEITEM item = m_hClickedItem;
    m_hClickedItem = nullptr;
    // The flags are those of the release, so Ctrl and Shift count as held when the button comes
    // up. Once a drag has begun, this is already 0 and the selection stays.
    if (m_bPendingSelect) {
        m_bPendingSelect = 0;
        if (item)
            ClickSelect(item, flags);
    }
    CTreeCtrl::OnLButtonUp(flags, point);
}

void NTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // A button released outside the control ended the press.
    if (!(flags & MK_LBUTTON)) {
        m_hClickedItem = nullptr;
        m_bPendingSelect = 0;
    }
    // Either axis is enough, and the distance must be exceeded: with a metric of 4, moving 4
    // pixels does nothing and moving 5 starts the drag.
    if (m_hClickedItem && (std::abs(point.x - m_ptButtonDown.x) > GetSystemMetrics(SM_CXDRAG) ||
                           std::abs(point.y - m_ptButtonDown.y) > GetSystemMetrics(SM_CYDRAG))) {
        HTREEITEM item = m_hClickedItem;
        // Cleared before the parent is told, as it reacts inside that call: the press must not
        // report a second drag or change the selection on release.
        m_bPendingSelect = 0;
        m_hClickedItem = nullptr;
        NMTREEVIEWA note{};
        if (DescribeItem(item, &note.itemNew)) {
            note.ptDrag = point;
            NotifyParent(&note.hdr, TVN_BEGINDRAG);
        }
    }
    CTreeCtrl::OnMouseMove(flags, point);
}

void NTreeCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    // A right click on a multiple selection keeps it.
    UINT where = 0;
    HTREEITEM item = HitTest(point, &where);
    if (item && (where & TVHT_ONITEM) && GetSelectedCount() < 2)
        SelectItem(item);
    CTreeCtrl::OnRButtonDown(flags, point);
}

// Setting the background colour to itself repaints the whole control.
BOOL NTreeCtrl::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    CTreeCtrl::OnMouseWheel(flags, delta, point);
    SetBkColor(GetBkColor());
    return TRUE;
}

void NTreeCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    CTreeCtrl::OnVScroll(code, position, bar);
    SetBkColor(GetBkColor());
}

// ---- Keys -----------------------------------------------------------------------------------------

void NTreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key != VK_UP && key != VK_DOWN) {
        CTreeCtrl::OnKeyDown(key, repeat, flags);
        return;
    }
    HTREEITEM caret = GetSelectedItem();
    HTREEITEM target = caret ? (key == VK_UP ? GetPrevVisibleItem(caret) : GetNextVisibleItem(caret)) : nullptr;
    if (GetKeyState(VK_SHIFT) < 0) {
        // Onto an unselected item the selection grows; back onto a selected one it shrinks, as the
        // caret's move drops the old caret's bit.
        if (target) {
            // Read before the caret moves. With rows 2 and 3 selected and the caret on 3, Down
            // adds row 4; Up then lands on the selected row 3, so 4 drops out.
            bool grows = !IsSelected(target);
            SelectItem(target);
            if (grows && caret)
                SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
        }
        // With Shift held the native handler is not called, so the key is reported here, even when
        // there is no row to move to.
        NMTVKEYDOWN note{};
        note.wVKey = static_cast<WORD>(key);
        note.flags = 0;
        NotifyParent(&note.hdr, TVN_KEYDOWN);
        return;
    }
    // The caret stays so that the native handler can move on from it. At the first or last row it
    // cannot move, so it gets back the bit cleared here.
    ClearSelection(1);
    if (!target && caret)
        SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
    CTreeCtrl::OnKeyDown(key, repeat, flags);
}

// ---- Reflected notifications (the parent hears of them too) ---------------------------------------

BOOL NTreeCtrl::OnItemexpanding(NMHDR* header, LRESULT*)
{
    auto* note = reinterpret_cast<NMTREEVIEWA*>(header);
    // The action may carry further bits: a collapse with reset is 0x8001, and masking with
    // TVE_TOGGLE (3) leaves 1, a collapse. Expanding leaves 2.
    if ((note->action & TVE_TOGGLE) == TVE_COLLAPSE)
        ClearDescendants(note->itemNew.hItem);
    // FALSE from a reflected handler lets the notification go on to the parent.
    return FALSE;
}

BOOL NTreeCtrl::OnSetfocus(NMHDR*, LRESULT*)
{
    Invalidate(TRUE);
    return FALSE;
}

BOOL NTreeCtrl::OnKillfocus(NMHDR*, LRESULT*)
{
    Invalidate(TRUE);
    return FALSE;
}
