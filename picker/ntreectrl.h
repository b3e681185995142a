// A tree control in which the user selects several items at once. The native tree knows one
// selected item, the caret; this control keeps the others selected through their "selected"
// state bit, and handles the left button, the up and down arrows, dragging and collapsing itself.
// It tells its parent of selection changes (TVN_SELCHANGED), of the start of a drag
// (TVN_BEGINDRAG) and of Shift+arrow presses (TVN_KEYDOWN), besides what the native tree sends.
//
// Two orders are used: the visible order (the root item, then GetNextVisibleItem: items inside
// collapsed nodes are skipped) and the full order (pre-order: children first, then the next
// sibling, then the next sibling of the nearest ancestor that has one).
#pragma once
#include <vector>

#include "platform/mfc/afxcmn.h"

class NTreeCtrl : public CTreeCtrl
{
    DECLARE_DYNAMIC(NTreeCtrl)

public:
    NTreeCtrl();

    using CTreeCtrl::Create;
    // Creates the window with the extended style (the base takes it first).
    BOOL Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id);

    // The number of selected items in visible order.
    UINT GetSelectedCount() const;

    using CTreeCtrl::GetNextItem;
    // The next item in full order, or null after the last.
    HTREEITEM GetNextItem(HTREEITEM item) const;
    // The first selected item in visible order, or null.
    HTREEITEM GetFirstSelectedItem() const;
    // The next selected item after the given one in full order, or null.
    HTREEITEM GetNextSelectedItem(HTREEITEM item) const;
    // The nearest selected item before the given one in visible order, or null.
    HTREEITEM GetPrevSelectedItem(HTREEITEM item) const;

    // Adds the item to the selection as the caret and the anchor: 1 when that changed something.
    // On the caret itself, select 0 removes the caret (1) and select 1 does nothing (0).
    int SelectItemEx(HTREEITEM item, int select);
    // Selects the items from one to the other in visible order and nothing else; the second
    // becomes the caret. An item whose children show stays out. 0 when neither item is visible.
    int SelectItems(HTREEITEM from, HTREEITEM to);
    // Clears every item's selected bit; with keepCaret 0 the caret goes too.
    void ClearSelection(int keepCaret = 0);
    // The first item from start (from the root item when null) to the end of the tree in full
    // order whose item data is data, or null.
    HTREEITEM ItemFromData(DWORD_PTR data, HTREEITEM start = nullptr) const;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnItemexpanding(NMHDR* header, LRESULT* result);
    BOOL OnSetfocus(NMHDR* header, LRESULT* result);
    BOOL OnKillfocus(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    bool IsSelected(HTREEITEM item) const;
    // The items shown, top to bottom; false, with none, when memory runs out.
    bool VisibleItems(std::vector<HTREEITEM>& items) const;
    void ClearDescendants(HTREEITEM item);
    // The selection a click on the item makes, with the mouse message's key flags.
    void ClickSelect(HTREEITEM item, UINT flags);
    // The item as the parent hears of it: handle, full state and item data; false for no item.
    bool DescribeItem(HTREEITEM item, TVITEMA* out) const;
    void NotifyParent(NMHDR* header, UINT code);

    int m_bPendingSelect;      // the button went down on a selected item: the click waits for the button to come up
    CPoint m_ptButtonDown;     // where it went down
    HTREEITEM m_hClickedItem;  // the item under the left button while it is held
    HTREEITEM m_hAnchorItem;   // the fixed end of a Shift selection
};
