// The common controls as window objects, and image lists. Item texts are UTF-8; texts handed back
// are whole, however long.
#pragma once
#include "platform/mfc/afxctrl.h"
#include "platform/win32/commctrl.h"

// An image list handle, destroyed with the object unless it was detached.
class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() = default;
    ~CImageList() override { DeleteImageList(); }
    // Copying is barred because two objects holding one handle would both destroy it.
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a bitmap of the current resource module (else along the extension-module chain), split
    // into images cx wide, masked by the colour when it is not CLR_NONE.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    // An image list object for a handle that it does not own, kept for the thread's life.
    static CImageList* FromHandle(HIMAGELIST list);

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // Pixels of the mask colour become transparent. The list takes a copy of the bitmap, so the
    // caller still owns and deletes its own; the result is the index of the first new image, or -1
    // on failure.
    int Add(HBITMAP image, COLORREF mask) { return ImageList_AddMasked(m_hImageList, image, mask); }
    int Add(HBITMAP image, HBITMAP mask) { return ImageList_Add(m_hImageList, image, mask); }
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    // An index of -1 appends the icon instead of replacing an image.
    int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
    // The overlay number is a one-based slot, the one INDEXTOOVERLAYMASK refers to, while the
    // image is a zero-based index into this list.
    BOOL SetOverlayImage(int image, int overlay) { return ImageList_SetOverlayImage(m_hImageList, image, overlay); }
    BOOL Draw(CDC* dc, int image, POINT point, UINT style) {
        return ImageList_Draw(m_hImageList, image, dc ? dc->m_hDC : nullptr, point.x, point.y, style);
    }
    // Starts a drag: BeginDrag, then DragEnter, DragMove for each mouse move, DragLeave and last
    // EndDrag. The hotspot is measured from the image's upper left corner. The later steps are
    // static because the drag image is held by the common controls, not by this object.
    BOOL BeginDrag(int image, POINT hotspot) { return ImageList_BeginDrag(m_hImageList, image, hotspot.x, hotspot.y); }
    // Points are relative to the window's upper left corner, borders and caption included, not to
    // its client area; a null window means screen coordinates. The window's updates are locked
    // until DragLeave.
    static BOOL DragEnter(CWnd* lock, POINT point) { return ImageList_DragEnter(lock ? lock->m_hWnd : nullptr, point.x, point.y); }
    static BOOL DragMove(POINT point) { return ImageList_DragMove(point.x, point.y); }
    // Hides the drag image while the window under it is repainted, then shows it again, without
    // touching the lock.
    static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
    static BOOL DragLeave(CWnd* lock) { return ImageList_DragLeave(lock ? lock->m_hWnd : nullptr); }
    static void EndDrag() { ImageList_EndDrag(); }

    HIMAGELIST m_hImageList = nullptr;
};

class CComboBoxEx : public CComboBox {
    DECLARE_DYNAMIC(CComboBoxEx)
public:
    // The item's iItem gives the position, with -1 for the end; the result is the new index, or -1
    // on failure.
    int InsertItem(const COMBOBOXEXITEMA* item) {
        return static_cast<int>(SendMessage(CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
    }
    int DeleteItem(int index) { return static_cast<int>(SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL GetItem(COMBOBOXEXITEMA* item) { return static_cast<BOOL>(SendMessage(CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const COMBOBOXEXITEMA* item) { return static_cast<BOOL>(SendMessage(CBEM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    // Only the style bits set in the mask change, but a mask of zero lets the style replace them
    // all. The result is the previous style.
    DWORD SetExtendedStyle(DWORD mask, DWORD style) {
        return static_cast<DWORD>(SendMessage(CBEM_SETEXTENDEDSTYLE, mask, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(CBEM_GETEXTENDEDSTYLE)); }
    CImageList* SetImageList(CImageList* list);
    // The extended control is a window around an ordinary combo box; this gives the inner one.
    CComboBox* GetComboBoxCtrl() const { return FromHandleAs<CComboBox>(reinterpret_cast<HWND>(SendMessage(CBEM_GETCOMBOCONTROL))); }
    // There is an edit control only when the combo box has an editable text field, so a drop-down
    // list has none.
    CEdit* GetEditCtrl() const { return FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL))); }
    BOOL HasEditChanged() const { return static_cast<BOOL>(SendMessage(CBEM_HASEDITCHANGED)); }
};

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    // The caller sets the item's mask to choose the fields, and for the text also supplies the
    // buffer and its size.
    BOOL GetItem(int index, HDITEMA* item) const {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int index, const HDITEMA* item) {
        return static_cast<BOOL>(SendMessage(HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL GetItemRect(int index, RECT* rect) const {
        return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    using CWnd::Create;
    // Declaring Create here would hide the base class's overloads, hence the using declaration
    // above it.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_LISTVIEWA, nullptr, style, rect, parent, id); }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column))); }
    BOOL GetColumn(int column, LVCOLUMNA* info) const {
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
    }
    int GetColumnWidth(int column) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
    // The width travels in the low word alone, so LVSCW_AUTOSIZE (-1) is sent as 0x0000FFFF rather
    // than as a full negative LPARAM.
    BOOL SetColumnWidth(int column, int width) {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(static_cast<WORD>(width), 0)));
    }
    int InsertItem(int index, LPCSTR text);
    int InsertItem(int index, LPCSTR text, int image);
    int InsertItem(const LVITEMA* item) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    // Later rows move up by one, so a loop that deletes several rows by index should run from the
    // highest down.
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    BOOL GetItem(LVITEMA* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const LVITEMA* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    CString GetItemText(int index, int subItem) const;
    BOOL SetItemText(int index, int subItem, LPCSTR text);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    UINT GetItemState(int index, UINT mask) const {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
    }
    BOOL SetItemState(int index, UINT state, UINT mask);
    // The search begins after the start row and leaves it out; -1 starts at the first row, and -1
    // comes back when nothing matches.
    int GetNextItem(int start, UINT flags) const {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // Walks the selected rows: the position is the row after the one returned, plus one (null at the end).
    POSITION GetFirstSelectedItemPosition() const;
    // Positions are pointers, so the added one keeps row 0 apart from the null that ends the walk.
    int GetNextSelectedItem(POSITION& position) const;
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    // The mark is the row from which a multiple selection is extended; the call returns the
    // previous one.
    int SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    BOOL GetSubItemRect(int index, int subItem, int area, RECT* rect) const;
    int HitTest(POINT point, UINT* flags = nullptr) const;
    // The caller fills in the point; the control fills in the flags, row and column, and the
    // result is the row or -1.
    int SubItemHitTest(LVHITTESTINFO* info) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    BOOL EnsureVisible(int index, BOOL partialOK) {
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOK));
    }
    // The amounts are signed: widening cx to WPARAM extends its sign, so a negative value still
    // scrolls the other way.
    BOOL Scroll(SIZE size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    // The compare function receives the two rows' item data, not their indexes, and this data as
    // its third argument. Rows therefore need distinguishing item data before they are sorted.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
        return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
    }
    // The zero mask replaces the whole extended style, so to add one bit pass GetExtendedStyle()
    // with that bit set.
    DWORD SetExtendedStyle(DWORD style) {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // Without LVS_SHAREIMAGELISTS the control destroys its image lists together with itself. A
    // CImageList that still owns the handle would then destroy it a second time, so either set
    // that style or detach the list.
    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which))));
    }
    CHeaderCtrl* GetHeaderCtrl() const { return FromHandleAs<CHeaderCtrl>(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))); }
    // The edit control lives only until the editing ends, so the pointer is not one to keep.
    CEdit* EditLabel(int index) { return FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELA, static_cast<WPARAM>(index)))); }
    CEdit* GetEditControl() const { return FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL))); }
    BOOL SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
    // The range includes both ends. The rows are only marked for repainting and are drawn with the
    // next WM_PAINT.
    BOOL RedrawItems(int first, int last) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
    // Called for each row of an owner-drawn list (LVS_OWNERDRAWFIXED).
    virtual void DrawItem(DRAWITEMSTRUCT*) {}

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    using CWnd::Create;
    using CWnd::CreateEx;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_TREEVIEWA, nullptr, style, rect, parent, id); }
    BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::CreateEx(exStyle, WC_TREEVIEWA, nullptr, style, rect, parent, id);
    }
    // The structure carries the parent and the sibling to insert after, as well as the item
    // itself.
    HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert) {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(insert)));
    }
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM data,
                         HTREEITEM parent, HTREEITEM after);
    // An item's whole subtree goes with it, so handles to its descendants become invalid too.
    // TVI_ROOT as the item empties the tree, which DeleteAllItems relies on.
    BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    // The navigation methods below all come down to this call. Codes that look for a single item
    // of the whole tree, such as the root or the selection, need no starting item and pass null; a
    // null result means there is none.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    // Gives the first child; following GetNextSiblingItem from it until null visits the rest. When
    // deleting on the way, fetch the sibling before the item is gone.
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // Visible here means that no ancestor is collapsed, even if the item is scrolled out of view;
    // the starting item must itself be visible.
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    // Tests for a child actually in the tree. An item whose cChildren only promises children, to
    // be inserted when it is expanded, gives FALSE.
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }
    // TVGN_CARET moves the selection, and a null item then clears it; TVGN_DROPHILITE only draws
    // the item as a drop target and leaves the selection alone.
    BOOL Select(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item))); }
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    // The expanding notifications come only the first time an item is expanded this way; after
    // that TVIS_EXPANDEDONCE suppresses them, so code filling in children on demand must not count
    // on them.
    BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
    // FALSE is not a failure: it also comes back when nothing had to scroll or when parents were
    // expanded to reveal the item.
    BOOL EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL GetItem(TVITEMA* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const TVITEMA* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    // Here the item handle goes in wParam and the mask in lParam, unlike the other item messages
    // in this class.
    UINT GetItemState(HTREEITEM item, UINT mask) const {
        return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
    }
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
    HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
    // Sorts the direct children by their text; deeper levels keep their order.
    BOOL SortChildren(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item))); }
    CEdit* EditLabel(HTREEITEM item) { return FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)))); }
    CEdit* GetEditControl() const { return FromHandleAs<CEdit>(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL))); }
    // A tree view does not destroy its image list, unlike a list view, so the owner must keep the
    // list alive while the tree uses it and destroy it afterwards.
    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(UINT which) const {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, which)));
    }
    // The list made for dragging the item; the caller deletes it.
    CImageList* CreateDragImage(HTREEITEM item);
    // Returns the previous colour, where the list control's method returns success. A colour of -1
    // goes back to the system's window colour, and GetBkColor reports -1 while that is in use.
    COLORREF SetBkColor(COLORREF color) { return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR)); }
};
