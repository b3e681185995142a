// The object picker's commands: moving objects between the trees, the related commands, double
// clicks, drag and drop, label editing and the context menu.
#include "picker/objectpickerdlg.h"

#include "foundation/nresource.h"
#include "foundation/vorlixmodule.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/server/kivserver.h"
#include "picker/objectpickerrules.h"
#include "picker/objtreeitem.h"
#include "picker/relateditem.h"
#include "picker/relatedobjects.h"
#include "picker/relatedstrings.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxmodule.h"
#include "resources/resource.h"

namespace {

constexpr int kObjectImageShift = 20;

bool CtrlDown()
{
    return GetKeyState(VK_CONTROL) < 0;
}

// Tries the localized resources first, then the library's own module. The result can be null, and
// SetCursor then shows no cursor at all. Shared cursors from LoadCursorA need no destroying.
HCURSOR LoadLibraryCursor(UINT id)
{
    HCURSOR cursor = LoadCursorA(GetLocalizedResourceHandle(), MAKEINTRESOURCEA(id));
    if (cursor == nullptr && GetLibraryModuleHandle() != nullptr) {
        cursor = LoadCursorA(GetLibraryModuleHandle(), MAKEINTRESOURCEA(id));
    }
    return cursor;
}

} // namespace

NTreeCtrl* CObjectTree::TreeOf(UINT id)
{
    if (id == IDC_AVAILABLE_TREE) {
        return &m_availableTree;
    }
    return id == IDC_SELECTED_TREE ? &m_selectedTree : nullptr;
}

// Null is ruled out first, because a tree whose window does not exist has a null m_hWnd and would
// otherwise match it.
NTreeCtrl* CObjectTree::TreeOf(HWND window)
{
    if (window != nullptr && window == m_availableTree.m_hWnd) {
        return &m_availableTree;
    }
    return window != nullptr && window == m_selectedTree.m_hWnd ? &m_selectedTree : nullptr;
}

NTreeCtrl& CObjectTree::OtherTree(const NTreeCtrl& tree)
{
    return &tree == &m_availableTree ? m_selectedTree : m_availableTree;
}

// WM_SETREDRAW does not count nested calls: the first TRUE turns drawing on again, whatever came
// before. MoveAll still ends with its own TRUE, because MoveSelection may return before it reaches
// one. Turning drawing on repaints both trees, as changes made meanwhile were not drawn.
void CObjectTree::SetRedrawBoth(BOOL redraw)
{
    for (NTreeCtrl* tree : {&m_availableTree, &m_selectedTree}) {
        tree->SendMessage(WM_SETREDRAW, redraw);
        if (redraw) {
            tree->Invalidate();
            tree->UpdateWindow();
        }
    }
}

// ---- Moving ------------------------------------------------------------------------------------

void CObjectTree::MoveSelection(NTreeCtrl& from, NTreeCtrl& to)
{
    if (from.GetFirstSelectedItem() == nullptr) {
        return;
    }
    // A selection that cannot be gathered (memory ran out) moves nothing.
    std::vector<HTREEITEM> selected;
    if (!GetSelectedObjectNodes(from, selected)) {
        return;
    }
    // Cleared only after the gathering succeeded, so a failure leaves the target tree's selection
    // alone.
    to.ClearSelection(0);
    CWaitCursor wait;
    SetRedrawBoth(FALSE);
    std::vector<HTREEITEM>& toNodes = TypeNodes(to);
    for (HTREEITEM item : selected) {
        // The index found in one tree is used in the other tree's node list, so both lists must
        // keep the types in the same order. An item whose index is out of range stays where it is.
        const int index = NodeIndexOf(from, item);
        if (index >= 0 && index < static_cast<int>(toNodes.size())) {
            MoveObjectNode(from, to, item, toNodes[index], index, 0);
        }
    }
    SetRedrawBoth(TRUE);
    EnableButtons();
    TellParentSelectedTreeState();
    from.SetFocus();
}

void CObjectTree::MoveAll(NTreeCtrl& from, NTreeCtrl& to)
{
    SetRedrawBoth(FALSE);
    // Takes the caret away first. A type node that is the caret but has lost its bit, as after a
    // Ctrl click, would otherwise stay unselected, since SelectItemEx with 1 does nothing on the
    // caret.
    if (HTREEITEM caret = from.GetSelectedItem()) {
        from.SelectItemEx(caret, 0);
    }
    // Each call moves the caret and keeps the old caret's bit: for nodes T0, T1 and T2, T0 stays
    // selected when T1 becomes the caret, and T1 when T2 does, so all three end up selected.
    for (HTREEITEM node : TypeNodes(from)) {
        if (node != nullptr) {
            from.SelectItemEx(node, 1);
        }
    }
    MoveSelection(from, to);
    SetRedrawBoth(TRUE);
}

// Double clicks and drops end here as well, so they move the tree's whole selection and not just
// the item under the pointer.
void CObjectTree::OnObjAdd()
{
    MoveSelection(m_availableTree, m_selectedTree);
}

void CObjectTree::OnObjRemove()
{
    MoveSelection(m_selectedTree, m_availableTree);
}

void CObjectTree::OnObjAddall()
{
    MoveAll(m_availableTree, m_selectedTree);
}

void CObjectTree::OnObjRemoveall()
{
    MoveAll(m_selectedTree, m_availableTree);
}

// ---- Related objects ---------------------------------------------------------------------------

void CObjectTree::AddRelated(int search)
{
    if (!m_bHasServerData || m_pServer == nullptr || m_availableTree.GetFirstSelectedItem() == nullptr) {
        return;
    }
    CRelatedObjects list;
    if (m_pFindRelatedStatusCallback != nullptr) {
        list.SetStatusCallback(m_pFindRelatedStatusCallback);
    }
    if (m_pVtrCallback != nullptr) {
        list.SetVtrCallback(m_pVtrCallback);
    }
    CWaitCursor wait;
    SetRedrawBoth(FALSE);
    // A selection that cannot be gathered or taken into the list (memory ran out) is not
    // searched: the search's own error for a failed addition is reported.
    std::vector<HTREEITEM> selected;
    bool listed = GetSelectedObjectNodes(m_availableTree, selected);
    for (std::size_t i = 0; listed && i < selected.size(); ++i) {
        listed = AddToRelatedList(list, m_availableTree, selected[i]) != 0;
    }
    CString error;
    int found = 0;
    if (listed) {
        // Search 0 takes the related items; 1 and 2 both take the scope-related ones and differ
        // only in the last argument, 0 for 1 and 1 for 2.
        const int distributed = m_pServer->HasDistributedServerInfo();
        found = search == 0 ? list.GetRelatedItems(m_pServer, distributed, &error)
                            : list.GetScopeRelatedItems(m_pServer, distributed, &error, search == 2 ? 1 : 0);
    } else {
        error = LoadRelatedString(IDS_FIND_RELATED_ERROR);
    }
    // What moves is taken from the list, not from the tree's selection. With nothing found,
    // nothing moves, and the error goes to the callback if there is both a text and a callback.
    if (found) {
        m_selectedTree.ClearSelection(0);
        for (int i = 0; i < list.GetCount(); ++i) {
            const CRelatedItem* item = list.GetItem(i);
            if (item == nullptr || item->GetType() == static_cast<ULONG>(CServerUtil::NO_OBJECT_TYPE)) {
                continue;
            }
            MoveItemByName(m_availableTree, m_selectedTree, m_serverUtil.GetIndexOfType(item->GetType()),
                item->GetName());
        }
        EnableButtons();
        TellParentSelectedTreeState();
    } else if (!error.IsEmpty() && m_pErrorCallback != nullptr) {
        m_pErrorCallback(error);
    }
    // Each path after drawing was turned off passes here; a return added in between would leave
    // both trees frozen.
    SetRedrawBoth(TRUE);
    m_availableTree.SetFocus();
}

void CObjectTree::OnObjAddrelated()
{
    AddRelated(0);
}

void CObjectTree::OnObjAddScoperelated()
{
    AddRelated(1);
}

void CObjectTree::OnObjAddContent()
{
    AddRelated(2);
}

// ---- Double clicks and the context menu -----------------------------------------------------------

void CObjectTree::OnDblclkTree(UINT id, NMHDR*, LRESULT* result)
{
    *result = 0;
    if (NTreeCtrl* tree = TreeOf(id)) {
        DoDblclkOnTree(*tree, result);
    }
}

void CObjectTree::DoDblclkOnTree(NTreeCtrl& tree, LRESULT* result)
{
    HTREEITEM item = tree.GetFirstSelectedItem();
    const CObjTreeItem* record = ItemOf(tree, item);
    // A result of 0 leaves the double click to the native tree, which opens or closes the node.
    // The 1 set after a move stops that default.
    if (record == nullptr || record->isParentNode()) {
        *result = 0;
        return;
    }
    if (&tree == &m_selectedTree) {
        OnObjRemove();
    } else if (m_bHasServerData && CtrlDown()) {
        OnObjAddrelated();
    } else {
        OnObjAdd();
    }
    for (NTreeCtrl* each : {&m_availableTree, &m_selectedTree}) {
        each->SetBkColor(each->GetBkColor());
    }
    *result = 1;
}

void CObjectTree::OnRclickTree(UINT id, NMHDR*, LRESULT* result)
{
    *result = 0;
    if (NTreeCtrl* tree = TreeOf(id)) {
        DoRclickOnTree(*tree);
    }
}

void CObjectTree::DoRclickOnTree(NTreeCtrl& tree)
{
    CMenu menu;
    {
        // The braces end this object's life once the menu is loaded, also on the early return, so
        // it is gone before the menu is shown.
        NResource switched(AfxGetResourceHandle(), 1);
        if (!menu.LoadMenu(IDR_OBJECT_TREE_MENU)) {
            return;
        }
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) {
        return;
    }
    CPickerMenuState state;
    state.onAvailable = &tree == &m_availableTree;
    state.hasServerData = m_bHasServerData != 0;
    state.canMove = CanMove(tree) != 0;
    const CObjTreeItem* first = ItemOf(tree, tree.GetFirstSelectedItem());
    state.hasSelection = first != nullptr;
    state.firstSelectedType = first != nullptr ? first->GetObjectType() : 0;
    PreparePickerMenu(*popup, state, m_pMenu);

    CPoint point;
    GetCursorPos(&point);
    CRect rect;
    tree.GetWindowRect(&rect);
    // The pointer may be elsewhere when the menu is asked for by key, or another window may cover
    // the tree there. The menu then opens at the tree's centre: for a rectangle from (0, 0) to
    // (200, 300), at (100, 150).
    if (!rect.PtInRect(point) || WindowFromPoint(point) != tree.m_hWnd) {
        point = rect.CenterPoint();
    }
    CWnd* parent = GetParent();
    if (parent != nullptr) {
        // A popup menu closes on a click elsewhere only if its owner's window is in the
        // foreground.
        parent->SetForegroundWindow();
    }
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
    if (parent != nullptr) {
        // Posted once the menu has closed, whether or not a command was chosen.
        parent->PostMessage(WM_CONTEXT_MENU_DONE, 0, 0);
    }
}

void CObjectTree::OnContextMenu(CWnd* window, CPoint point)
{
    NTreeCtrl* tree = window != nullptr ? TreeOf(window->m_hWnd) : nullptr;
    if (tree == nullptr) {
        Default();
        return;
    }
    // A right click on a tree has been handled by its notification.
    if (point.x == -1 && point.y == -1) {
        // The point (-1, -1) marks a menu asked for from the keyboard.
        DoRclickOnTree(*tree);
    }
}

// ---- Label editing -------------------------------------------------------------------------------

void CObjectTree::OnBeginLabelEditTree(UINT id, NMHDR* header, LRESULT* result)
{
    NTreeCtrl* tree = TreeOf(id);
    auto* info = reinterpret_cast<NMTVDISPINFOA*>(header);
    *result = tree != nullptr ? BeginPickerLabelEdit(*tree, info->item.hItem, m_labelBeforeEdit) : TRUE;
}

void CObjectTree::OnEndLabelEditTree(UINT id, NMHDR* header, LRESULT* result)
{
    NTreeCtrl* tree = TreeOf(id);
    auto* info = reinterpret_cast<NMTVDISPINFOA*>(header);
    *result = FALSE;
    // A refused edit returns FALSE, and the native tree keeps the old label. m_labelBeforeEdit is
    // the string that was handed to BeginPickerLabelEdit when the edit began.
    if (tree == nullptr || !EndPickerLabelEdit(*tree, *info, m_labelBeforeEdit)) {
        return;
    }
    const int index = NodeIndexOf(*tree, info->item.hItem);
    const std::vector<HTREEITEM>& nodes = TypeNodes(*tree);
    if (index >= 0 && index < static_cast<int>(nodes.size()) && nodes[index] != nullptr) {
        // The native tree takes over the new text only after this handler has returned TRUE, so
        // sorting here would still use the old label. The posted message sorts the type node's
        // children afterwards.
        PostMessage(WM_SORT_AFTER_EDIT, reinterpret_cast<WPARAM>(tree->m_hWnd), reinterpret_cast<LPARAM>(nodes[index]));
    }
    *result = TRUE;
}

LRESULT CObjectTree::OnSortAfterEdit(WPARAM wParam, LPARAM lParam)
{
    if (NTreeCtrl* tree = TreeOf(reinterpret_cast<HWND>(wParam))) {
        tree->SortChildren(reinterpret_cast<HTREEITEM>(lParam));
    }
    return 0;
}

// ---- Drag and drop -------------------------------------------------------------------------------

void CObjectTree::OnBeginDragTree(UINT id, NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (NTreeCtrl* tree = TreeOf(id)) {
        StartDrag(*tree, *reinterpret_cast<NMTREEVIEWA*>(header));
    }
}

// Builds the drag image, then starts the drag with the mouse captured, so that OnMouseMove and
// OnLButtonUp of this window carry it on. m_hDragItem is the pressed item; it later tells which
// type node to highlight in the other tree.
void CObjectTree::StartDrag(NTreeCtrl& tree, const NMTREEVIEWA& info)
{
    m_hDragItem = info.itemNew.hItem;
    delete m_pDragImage;
    m_pDragImage = nullptr;
    if (tree.GetSelectedCount() < 2) {
        m_pDragImage = tree.CreateDragImage(m_hDragItem);
    } else {
        // One image of every selected row, each at its place in the tree.
        std::vector<std::pair<HTREEITEM, CRect>> rows;
        CRect bounds;
        bounds.SetRectEmpty();
        // Without room for the rows (memory ran out), nothing is dragged.
        if (!KivOnOutOfMemory(false, [&] {
                for (HTREEITEM item = tree.GetFirstSelectedItem(); item != nullptr;) {
                    CRect rect;
                    tree.GetItemRect(item, &rect, TRUE);
                    rect.NormalizeRect();
                    rows.emplace_back(item, rect);
                    // The union ignores an empty rectangle, so the first row alone sets the
                    // bounds.
                    bounds.UnionRect(&bounds, &rect);
                    const CObjTreeItem* record = ItemOf(tree, item);
                    item = record != nullptr && record->isParentNode() ? GetNextSelectedNotChild(tree, item)
                                                                      : tree.GetNextSelectedItem(item);
                }
                return true;
            })) {
            m_hDragItem = nullptr;
            return;
        }
        const COLORREF background = tree.GetBkColor();
        const int width = bounds.Width() + kObjectImageShift;
        CClientDC screen(&tree);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        // Made from the screen's context, as a new memory context holds a monochrome bitmap and
        // would give another one.
        HBITMAP bitmap = CreateCompatibleBitmap(screen.m_hDC, width, bounds.Height());
        HGDIOBJ old = memory.SelectObject(bitmap);
        const CRect all(0, 0, width, bounds.Height());
        // The same colour is the mask when the bitmap is added below, so what no row covers
        // becomes transparent.
        memory.FillSolidRect(&all, background);
        for (const auto& [item, rect] : rows) {
            CImageList* row = tree.CreateDragImage(item);
            if (row == nullptr) {
                continue;
            }
            const CObjTreeItem* record = ItemOf(tree, item);
            const int shift = record != nullptr && !record->isParentNode() ? kObjectImageShift : 0;
            // For text rectangles (40, 10)-(100, 26) and (40, 26)-(140, 42) the bounds are 100 by
            // 32 and the bitmap is 120 wide. The second row, if an object, is drawn at (20, 16);
            // the extra 20 pixels keep the shifted row from being cut off.
            row->Draw(&memory, 0, CPoint(rect.left - bounds.left + shift, rect.top - bounds.top), ILD_TRANSPARENT);
            delete row;
        }
        // The bitmap must leave the context before the image list reads it and before it is
        // deleted.
        memory.SelectObject(old);
        m_pDragImage = KivNew<CImageList>();
        if (m_pDragImage != nullptr) {
            m_pDragImage->Create(width, bounds.Height(), ILC_COLOR | ILC_MASK, 0, 1);
            m_pDragImage->Add(bitmap, background);
        }
        DeleteObject(bitmap);
    }
    // Covers both ways of making the image: without one there is no drag, and the capture is never
    // taken.
    if (m_pDragImage == nullptr) {
        m_hDragItem = nullptr;
        return;
    }
    tree.SelectDropTarget(nullptr);
    m_bDragging = 1;
    m_bDragFromAvailable = &tree == &m_availableTree ? 1 : 0;
    m_pDragImage->BeginDrag(0, CPoint(8, 8));
    CPoint point = info.ptDrag;
    // The notification gives the point in the tree's client area, while DragEnter with no window
    // expects screen coordinates.
    tree.ClientToScreen(&point);
    CImageList::DragEnter(nullptr, point);
    SetCapture();
}

void CObjectTree::SetDragCursor(CPoint screenPoint)
{
    // Set anew on each move and read by EndDrag, so Ctrl counts as it was at the last move, not at
    // the drop.
    m_bDragWithRelated = m_bHasServerData && CtrlDown() ? 1 : 0;
    const HWND under = WindowFromPoint(screenPoint);
    HCURSOR cursor = nullptr;
    if (under != m_availableTree.m_hWnd && under != m_selectedTree.m_hWnd) {
        cursor = LoadLibraryCursor(IDC_CURSOR_NO_DROP);
    } else if (m_bDragWithRelated && m_bDragFromAvailable) {
        cursor = LoadLibraryCursor(IDC_CURSOR_ADD_RELATED);
    } else {
        cursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    SetCursor(cursor);
}

void CObjectTree::OnMouseMove(UINT, CPoint point)
{
    if (!m_bDragging) {
        Default();
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    // The drag image is hidden while the highlight changes, or the tree would paint beneath it and
    // leave traces.
    CImageList::DragShowNolock(FALSE);
    NTreeCtrl& from = m_bDragFromAvailable ? m_availableTree : m_selectedTree;
    NTreeCtrl& other = OtherTree(from);
    if (WindowFromPoint(screen) == other.m_hWnd) {
        const int index = NodeIndexOf(from, m_hDragItem);
        const std::vector<HTREEITEM>& nodes = TypeNodes(other);
        if (index >= 0 && index < static_cast<int>(nodes.size())) {
            other.SelectDropTarget(nodes[index]);
        }
    }
    CImageList::DragShowNolock(TRUE);
    SetDragCursor(screen);
}

void CObjectTree::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bDragging) {
        Default();
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    EndDrag(screen);
}

void CObjectTree::EndDrag(CPoint screenPoint)
{
    m_bDragging = 0;
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    ReleaseCapture();
    NTreeCtrl& from = m_bDragFromAvailable ? m_availableTree : m_selectedTree;
    NTreeCtrl& other = OtherTree(from);
    other.SelectDropTarget(nullptr);
    // Only a drop on the other tree moves anything; elsewhere, the source tree included, the drag
    // just ends.
    if (WindowFromPoint(screenPoint) == other.m_hWnd) {
        // Needed for related objects: AddRelated clears this selection only when it finds
        // something.
        other.ClearSelection(0);
        if (m_bDragFromAvailable) {
            if (m_bDragWithRelated) {
                OnObjAddrelated();
            } else {
                OnObjAdd();
            }
        } else {
            OnObjRemove();
        }
        // Comes after the move, which gives the focus to the source tree.
        other.SetFocus();
        m_hDragItem = nullptr;
    }
    delete m_pDragImage;
    m_pDragImage = nullptr;
}
