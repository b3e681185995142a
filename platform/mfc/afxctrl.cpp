/*
 * Wraps Windows control messages, menu handles and image list handles in window and handle
 * objects. Most control methods fill a small structure, send one message and turn the reply into a
 * plain value. A handle that comes back from Windows passes through a FromHandle method, which
 * finds or makes a non-owning object in a per-thread map, and those objects last until
 * DeleteTempControlMaps runs on that thread. Owning objects take their handle through Attach,
 * which refuses a second one, and give it up through Detach. Owner-draw notices enter through
 * OnChildNotify and end in DrawItem.
 */
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/winres.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CMenu, CObject)
IMPLEMENT_DYNAMIC(CImageList, CObject)
IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Objects for handles the library does not own; their destructors leave the handle alone.
struct TempMenu : CMenu {
    // Empties m_hMenu before the base destructor runs, so the DestroyMenu call there finds null
    // and the real menu survives.
    ~TempMenu() override { Detach(); }
};
struct TempImageList : CImageList {
    ~TempImageList() override { Detach(); }
};
// Keyed by handle, so repeated lookups on one thread give the same object until the map is
// cleared. Being thread_local, the maps need no lock, but a pointer from FromHandle belongs to the
// thread that asked for it.
thread_local std::map<HMENU, std::unique_ptr<TempMenu>> t_tempMenus;
thread_local std::map<HIMAGELIST, std::unique_ptr<TempImageList>> t_tempImageLists;

// The owner-draw messages a parent hands back to the control they are about.
bool OwnerDraw(UINT message) { return message == WM_DRAWITEM; }

// Reads a text of any length through a call that fills a buffer of a given size and returns the
// bytes it copied.
template <class Fill>
CString ReadText(Fill fill) {
    // A copy that nearly fills the buffer may have been cut short, so it is read again at twice
    // the size. With 256 bytes, up to 247 copied bytes are accepted. A 300-byte text first yields
    // about 255, fails the test, and is then accepted from the 512-byte buffer, where the limit is
    // 503. A zero or negative count ends the loop with an empty text.
    std::vector<char> buffer(256);
    for (;;) {
        int copied = fill(buffer.data(), static_cast<int>(buffer.size()));
        if (copied < static_cast<int>(buffer.size()) - 8) return CString(buffer.data(), std::max(copied, 0));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

namespace afx {
// Frees the calling thread's temporary objects and leaves their handles alive. Pointers obtained
// earlier from FromHandle dangle afterwards, so call this only when none is still in use.
void DeleteTempControlMaps() {
    t_tempMenus.clear();
    t_tempImageLists.clear();
}
}  // namespace afx

// ---- Standard controls ----

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Only WM_DRAWITEM is taken here; other messages, WM_MEASUREITEM among them, go to the base
    // class.
    if (!OwnerDraw(message)) return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    // Reports the message as handled even when DrawItem is the empty default.
    return TRUE;
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!OwnerDraw(message)) return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return TRUE;
}

// Positions follow EM_SETSEL: 0 and -1 select the whole text, and a start of -1 removes the
// selection. The caret is scrolled into view by a second message, because EM_SETSEL alone does not
// scroll.
void CEdit::SetSel(int start, int end, BOOL noScroll) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD from = 0, to = 0;
    // The positions come back through pointers because the message's return value packs them into
    // 16 bits each, which cannot express positions above 65535.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    start = static_cast<int>(from);
    end = static_cast<int>(to);
}

void CListBox::GetText(int index, CString& text) const {
    // LB_GETTEXTLEN gives LB_ERR, which is negative, for an index out of range. Stopping there
    // keeps a negative length from reaching GetBufferSetLength.
    int length = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    if (length < 0) {
        text.Empty();
        return;
    }
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBufferSetLength(length)));
    // Ends the direct buffer access and sets the string's length from the terminator that the list
    // box wrote.
    text.ReleaseBuffer();
}

void CComboBox::GetLBText(int index, CString& text) const {
    // Asks for the length first, since CB_GETLBTEXT takes no buffer size and copies the whole text
    // with its terminator.
    int length = GetLBTextLen(index);
    if (length < 0) {
        text.Empty();
        return;
    }
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBufferSetLength(length)));
    text.ReleaseBuffer();
}

// ---- Menus ----

CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu) return nullptr;
    // Indexing creates an empty slot for a new handle, which the next test fills; a known handle
    // skips that and returns its existing object.
    auto& slot = t_tempMenus[menu];
    if (!slot) {
        slot = std::make_unique<TempMenu>();
        slot->m_hMenu = menu;
    }
    return slot.get();
}

// Fails on a null handle, so a failed create or load call can be passed straight in, and on an
// object that already holds a menu, so the held handle is not overwritten.
BOOL CMenu::Attach(HMENU menu) {
    if (!menu || m_hMenu) return FALSE;
    m_hMenu = menu;
    return TRUE;
}

// Hands ownership to the caller and leaves the object empty, ready for another Attach.
HMENU CMenu::Detach() { return std::exchange(m_hMenu, nullptr); }

BOOL CMenu::DestroyMenu() {
    // The object is emptied before the menu is destroyed, so a later call or the destructor finds
    // null and returns FALSE instead of destroying the same handle twice.
    HMENU menu = Detach();
    return menu ? ::DestroyMenu(menu) : FALSE;
}

BOOL CMenu::LoadMenu(UINT id) {
    // Resource ids are 16 bits wide, so the cast drops any higher bits of the id.
    LPCSTR name = MAKEINTRESOURCEA(static_cast<WORD>(id));
    HINSTANCE module = AfxFindResourceHandle(name, RT_MENU);
    return module && Attach(::LoadMenuA(module, name));
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    // The flags choose whether item is a command id or a position. A missing item copies nothing
    // and gives empty text with length 0.
    text = ReadText([&](char* buffer, int size) { return ::GetMenuStringA(m_hMenu, item, buffer, size, flags); });
    return text.GetLength();
}

// ---- Image lists ----

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    // The test for a held list comes first so that no new image list is created only for Attach to
    // refuse it.
    return !m_hImageList && Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
    LPCSTR name = MAKEINTRESOURCEA(static_cast<WORD>(bitmapId));
    HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    // Loads a bitmap strip cut into images cx pixels wide; pixels of the mask colour become
    // transparent. The checks run left to right, so nothing is loaded without a module or when a
    // list is already held.
    return module && !m_hImageList && Attach(ImageList_LoadBitmap(module, name, cx, grow, mask));
}

// Same rule as for menus: a null handle or an already filled object gives FALSE and changes
// nothing.
BOOL CImageList::Attach(HIMAGELIST list) {
    if (!list || m_hImageList) return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach() { return std::exchange(m_hImageList, nullptr); }

BOOL CImageList::DeleteImageList() {
    // Detaching first keeps the object from holding a handle that no longer exists.
    HIMAGELIST list = Detach();
    return list ? ImageList_Destroy(list) : FALSE;
}

CImageList* CImageList::FromHandle(HIMAGELIST list) {
    if (!list) return nullptr;
    // One object per handle and thread; it is filled on the first lookup and does not own the
    // list.
    auto& slot = t_tempImageLists[list];
    if (!slot) {
        slot = std::make_unique<TempImageList>();
        slot->m_hImageList = list;
    }
    return slot.get();
}

// ---- Common controls ----

CImageList* CComboBoxEx::SetImageList(CImageList* list) {
    // A null list removes the current images. The return is the list used before, as a temporary
    // object, or null if there was none.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

// The value -1 for width or subItem means not given: the field's mask bit stays clear and the
// control ignores it. The result is the new column's index, or -1 on failure.
int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem) {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.fmt = format;
    c.pszText = const_cast<LPSTR>(heading);
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

// Returns the index the item really got, which in a sorted list can differ from the one asked for,
// or -1 on failure. Use the result, not the argument, for later calls.
int CListCtrl::InsertItem(int index, LPCSTR text) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, LPCSTR text, int image) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    return InsertItem(&item);
}

// The item index travels in WPARAM and the column in iSubItem, where 0 is the item's own label.
// The reply is the number of characters copied, which ReadText needs to decide whether to try a
// larger buffer.
CString CListCtrl::GetItemText(int index, int subItem) const {
    return ReadText([&](char* buffer, int size) {
        LVITEMA item{};
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = size;
        return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    });
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text) {
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // A failed read and a stored value of 0 both give 0, so callers cannot tell them apart by the
    // result.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

// Only the bits set in mask change. For example, state 0 with mask LVIS_SELECTED deselects the
// item and keeps its focus. An index of -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

// A position is the item index plus one, so that item 0 is not mistaken for the end. A first
// selection at item 0 gives 1; no selection gives -1 + 1 = 0, a null position.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int first = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<intptr_t>(first + 1));
}

// Returns the item the position stands for and moves on to the next selected one. With items 2 and
// 5 selected, position 3 returns 2 and becomes 6; the next call returns 5 and sets null. Test for
// null before each call. The next index is found ahead of time, so deleting items during the walk
// shifts what the position refers to.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
    int index = static_cast<int>(reinterpret_cast<intptr_t>(position)) - 1;
    int next = GetNextItem(index, LVNI_SELECTED);
    position = reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
    return index;
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const {
    // LVM_GETITEMRECT reads the wanted part of the item, such as LVIR_BOUNDS, from left before it
    // overwrites the rectangle.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int area, RECT* rect) const {
    // The rectangle is input as well as output: the column goes in through top and the wanted area
    // through left.
    rect->top = subItem;
    rect->left = area;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
    // The point is in client coordinates. The result is -1 when no item is hit, and flags then
    // tells where the point lies.
    LVHITTESTINFO info{point, 0, -1, 0};
    int index = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags) *flags = info.flags;
    return index;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
    // Gives back the previous list for that slot as a temporary object, or null. Unless the
    // control has LVS_SHAREIMAGELISTS, it destroys its image lists along with itself.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!OwnerDraw(message)) return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return TRUE;
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
    // The mask names only the text, so the control ignores the zeros passed for the other fields.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

// The other field-by-field overloads end here. Only fields named in mask take effect, so a state
// or data value without its TVIF bit is ignored.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM data, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<LPSTR>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.state = state;
    insert.item.stateMask = stateMask;
    insert.item.lParam = data;
    return InsertItem(&insert);
}

CString CTreeCtrl::GetItemText(HTREEITEM handle) const {
    CString text;
    // The return value of ReadText is dropped; the lambda stores each attempt in text, and the
    // last one stands.
    ReadText([&](char* buffer, int size) {
        TVITEMA item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = handle;
        item.pszText = buffer;
        item.cchTextMax = size;
        // Returning 0 ends the retry loop, and text stays empty.
        if (!GetItem(&item)) return 0;
        // Read through item.pszText and not buffer, because the tree control may point it at text
        // of its own.
        text = item.pszText;
        return text.GetLength();
    });
    return text;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM handle, LPCSTR text) {
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = handle;
    item.pszText = const_cast<LPSTR>(text);
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM handle) const {
    TVITEMA item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = handle;
    // As in the list control, 0 means either a stored 0 or a failed read.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM handle, DWORD_PTR data) {
    TVITEMA item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = handle;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

// Bits outside mask keep their value, so one state such as TVIS_BOLD can change without touching
// the rest.
BOOL CTreeCtrl::SetItemState(HTREEITEM handle, UINT state, UINT mask) {
    TVITEMA item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = handle;
    item.state = state;
    item.stateMask = mask;
    return SetItem(&item);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM handle, int& image, int& selectedImage) const {
    TVITEMA item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = handle;
    // On failure both output arguments keep the caller's values.
    if (!GetItem(&item)) return FALSE;
    image = item.iImage;
    selectedImage = item.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM handle, int image, int selectedImage) {
    TVITEMA item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = handle;
    item.iImage = image;
    item.iSelectedImage = selectedImage;
    return SetItem(&item);
}

// TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle; a 64-bit handle
// covers both left and top. The result is FALSE, with no usable rectangle, when the item is not
// visible, for example under a collapsed parent.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

// Takes client coordinates and returns null when the point is on no item.
HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const {
    TVHITTESTINFO info{point, 0, nullptr};
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags) *flags = info.flags;
    return item;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
    // The control makes a new image list for each request and leaves its release to the caller,
    // hence an owning object here and not FromHandle. The caller must also delete the returned
    // object. Null comes back if the control could not make the image.
    auto list = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
    if (!list) return nullptr;
    auto* image = new CImageList;
    image->Attach(list);
    return image;
}
