/*
 * Shows the user's servers in a report list whose cells can be edited in place. Each row's item
 * data points to an NServerInfo record; the list asks for the texts and the check image through
 * OnGetDispInfo, so a changed record shows at the next drawing. A click or Tab opens an editor
 * through EditSubItem, and OnEndLabelEdit checks what was typed and stores it through StoreName or
 * StoreNumber. A refused value leaves m_bValidating set, which keeps Tab from moving on. The
 * parent window gets WM_SERVERLIST_NOTIFY after an accepted or cancelled edit and after a key.
 */
#include "login/serverlistctrl.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/nresource.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfnumber.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/mbstring.h"
#include "platform/win32/oleauto.h"
#include "platform/win32/winnls.h"
#include "resources/resource.h"

namespace {

// The character between a server name and its state text for screen-reader users.
constexpr char kStateMark = '\x01';

// In pixels: EditSubItem opens no editor in a narrower column.
constexpr int kMinEditWidth = 5;

// Compares in the user's collation without regard to case.
int CollateNoCase(const CString& a, const CString& b)
{
    // The conversion to upper case writes in place, so it works on copies. The callers test the
    // result only for zero, which means equal.
    std::string upperA = a.str();
    std::string upperB = b.str();
    mbstrtoupper(upperA.data());
    mbstrtoupper(upperB.data());
    return mbstrcoll(upperA.c_str(), upperB.c_str());
}

// The name of a name text: the text up to its state mark.
CString NamePart(const CString& text)
{
    // A text without a mark comes back whole, so callers need not know whether the record carries
    // a state text.
    int mark = text.Find(kStateMark);
    return mark < 0 ? text : text.Left(mark);
}

// An empty text reads as 0 and must pass. The ranges have gaps: 390634 and 390636 are accepted,
// 390635 and 390670 to 390679 are not.
bool IsAllowedRpcNumber(int32_t n)
{
    return n == 0 || n == 390600 || (n >= 390621 && n <= 390634) || (n >= 390636 && n <= 390669) ||
        (n >= 390680 && n <= 390694);
}

// Whether the stored server lists can hold the name: the server list file puts a blank after it
// and "#" before a switched-off one, the preference set's list separates fields with ';' and
// records with line feeds, and the character 1 starts the state text of screen-reader users.
bool IsStorableName(const CString& name)
{
    // The name must not be empty here; StoreName returns before this call when it is.
    if (name.GetAt(0) == '#') {
        return false;
    }
    return name.FindOneOf(" \t;\r\n\x01") < 0;
}

// Returns a new string that the receiver frees, or null when memory runs out. A text that cannot
// be converted gives an empty string.
BSTR NewBstr(const CString& text)
{
    // With -1 as the source length the count includes the terminating zero: "abc" gives 4.
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) {
        return SysAllocStringLen(nullptr, 0);
    }
    // SysAllocStringLen adds room for a terminator itself, so "abc" asks for 3 characters and the
    // conversion below may still write 4.
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
    if (result != nullptr) {
        MultiByteToWideChar(CP_ACP, 0, text, -1, result, length);
    }
    return result;
}

} // namespace

BEGIN_MESSAGE_MAP(CServerListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CServerListCtrl::~CServerListCtrl()
{
    // The editor points back to the list; clearing that pointer keeps an editor that outlives the
    // list from using it.
    if (m_pEdit != nullptr) {
        m_pEdit->m_pList = nullptr;
    }
}

// Runs as the window is attached to the object, whether the list was created or took over a
// dialog's control.
void CServerListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // The header of a report list is its child window with the identifier 0.
    if (HWND header = ::GetDlgItem(m_hWnd, 0)) {
        m_header.SubclassWindow(header);
    }
    // Without its window (its class could not be registered) the list shows no title tips.
    static_cast<void>(m_titleTip.Create(this));
    // The brush object must be empty before it can take a new brush, should the list be attached a
    // second time.
    m_brushBackground.DeleteObject();
    m_brushBackground.CreateSolidBrush(GetBkColor());
    m_titleTip.SetBackgroundBrush(m_brushBackground);
    EnableActiveAccessibility();
}

void CServerListCtrl::OnDestroy()
{
    m_titleTip.DestroyWindow();
    CListCtrl::OnDestroy();
}

IServerListOwner* CServerListCtrl::GetListOwner() const
{
    // Null when the parent has no permanent window object or does not implement the interface;
    // callers must check.
    return dynamic_cast<IServerListOwner*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

NServerInfo* CServerListCtrl::GetServerInfo(int row) const
{
    // Row -1, the answer of a search or hit test that found nothing, gives null here, so callers
    // can pass such a result straight on.
    if (row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    return reinterpret_cast<NServerInfo*>(GetItemData(row));
}

CString CServerListCtrl::LoadString(UINT id) const
{
    if (m_pResource != nullptr) {
        return m_pResource->LoadStringA(id);
    }
    return NResource(AfxGetResourceHandle(), 0).LoadStringA(id);
}

CString CServerListCtrl::StateText(int selected) const
{
    return LoadString(selected ? IDS_SERVER_SELECTED : IDS_SERVER_NOT_SELECTED);
}

// ---- Texts and drawing ---------------------------------------------------------------------------

void CServerListCtrl::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
    // The notification normally brings the record along; the row number serves when it does not.
    NServerInfo* record = reinterpret_cast<NServerInfo*>(info->item.lParam);
    if (record == nullptr) {
        record = GetServerInfo(info->item.iItem);
    }
    if (record == nullptr) {
        return;
    }
    if ((info->item.mask & LVIF_IMAGE) && info->item.iSubItem == 0) {
        // Image 0 is the selected state and image 1 the unselected one. This is the record's own
        // mark, not the list's highlighted row.
        info->item.iImage = record->m_bSelected ? 0 : 1;
    }
    if (!(info->item.mask & LVIF_TEXT) || info->item.pszText == nullptr || info->item.cchTextMax <= 0) {
        return;
    }
    const CString* text = nullptr;
    switch (info->item.iSubItem) {
    case 1:
        text = &record->m_strServer;
        break;
    case 2:
        text = &record->m_strTCP;
        break;
    case 3:
        text = &record->m_strRPC;
        break;
    default:
        return;
    }
    if (!text->IsEmpty()) {
        // One place is kept for the terminator, which the next line writes in any case: a buffer
        // of 260 takes at most 259 bytes of text.
        mbstrncpy(info->item.pszText, *text, static_cast<size_t>(info->item.cchTextMax - 1));
        info->item.pszText[info->item.cchTextMax - 1] = 0;
    }
}

// Draws one whole row: background, state image, icon, texts and focus frame. The device context
// belongs to the list, so its colours and font are put back at the end.
void CServerListCtrl::DrawItem(DRAWITEMSTRUCT* draw)
{
    CDC* dc = CDC::FromHandle(draw->hDC);
    const int row = static_cast<int>(draw->itemID);
    LVITEMA item{};
    item.mask = LVIF_IMAGE | LVIF_STATE;
    item.iItem = row;
    item.stateMask = 0xFFFF;
    GetItem(&item);
    const bool hasFocus = ::GetFocus() == m_hWnd;
    // A selected row loses its highlight when the focus is elsewhere, unless the list has
    // LVS_SHOWSELALWAYS; a drop target is highlighted regardless of focus.
    const bool highlighted = (item.state & LVIS_DROPHILITED) ||
        ((item.state & LVIS_SELECTED) && (hasFocus || (GetStyle() & LVS_SHOWSELALWAYS)));

    CRect bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    const COLORREF back = GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF oldText = dc->SetTextColor(GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const COLORREF oldBack = dc->SetBkColor(back);
    dc->FillSolidRect(bounds, back);

    CRect icon;
    GetItemRect(row, &icon, LVIR_ICON);
    CImageList* states = GetImageList(LVSIL_STATE);
    // The state image number sits in bits 12 to 15 and counts from 1, with 0 for none: a state of
    // 0x2000 gives 2, which is drawn as image 1 of the list.
    const UINT stateImage = (item.state & LVIS_STATEIMAGEMASK) >> 12;
    if (stateImage != 0 && states != nullptr && states->GetSafeHandle() != nullptr) {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(*states, &cx, &cy);
        states->Draw(dc, static_cast<int>(stateImage) - 1, CPoint(icon.left - cx, icon.top), ILD_TRANSPARENT);
    }
    CImageList* images = GetImageList(LVSIL_SMALL);
    if (images != nullptr && images->GetSafeHandle() != nullptr) {
        // The overlay bits of the item state have the same positions as those of the drawing
        // style, so they are passed on unshifted.
        UINT style = ILD_TRANSPARENT | (item.state & LVIS_OVERLAYMASK) | (highlighted ? ILD_BLEND50 : 0U);
        images->Draw(dc, item.iImage, icon.TopLeft(), style);
    }

    // Declared outside the block below because the font must exist for as long as it is selected
    // into the device context.
    CFont bold;
    CFont* oldFont = nullptr;
    NServerInfo* record = GetServerInfo(row);
    if (record != nullptr && record->m_bBold) {
        LOGFONTA font{};
        if (CFont* current = GetFont()) {
            current->GetLogFont(&font);
        }
        font.lfWeight = FW_BOLD;
        if (bold.CreateFontIndirect(&font)) {
            oldFont = dc->SelectObject(&bold);
        }
    }

    // Each text keeps twice the width of a blank clear of its cell's edges.
    const int margin = dc->GetTextExtent(" ", 1).cx * 2;
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    CString own = GetItemText(row, 0);
    if (!own.IsEmpty()) {
        CRect label;
        GetItemRect(row, &label, LVIR_LABEL);
        label.left += margin / 2;
        dc->DrawText(own, label, flags);
    }
    // The first text column starts after column 0; from here on left is moved by each column's
    // width, also for a cell that is skipped.
    int left = bounds.left + GetColumnWidth(0);
    const int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    for (int column = 1; column < columns; ++column) {
        LVCOLUMNA format{};
        format.mask = LVCF_FMT | LVCF_WIDTH;
        GetColumn(column, &format);
        CRect cell(left, bounds.top, left + format.cx, bounds.bottom);
        left += format.cx;
        cell.DeflateRect(margin, 0);
        // With a blank 3 pixels wide the margin is 6, so a column of 12 pixels or less has no room
        // left and is skipped.
        if (cell.IsRectEmpty()) {
            continue;
        }
        UINT align = DT_LEFT;
        if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) {
            align = DT_RIGHT;
        } else if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) {
            align = DT_CENTER;
        }
        dc->DrawText(GetItemText(row, column), cell, flags | align);
    }

    if ((item.state & LVIS_FOCUSED) && hasFocus) {
        dc->DrawFocusRect(bounds);
    }
    // The bold font is destroyed on return, so it must be out of the device context by then.
    if (oldFont != nullptr) {
        dc->SelectObject(oldFont);
    }
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}

void CServerListCtrl::OnPaint()
{
    // The list paints itself first; the notice is then drawn over the empty area, and only while
    // the list is enabled.
    Default();
    if (GetItemCount() != 0 || !IsWindowEnabled()) {
        return;
    }
    CRect area;
    GetClientRect(&area);
    if (CHeaderCtrl* header = GetHeaderCtrl()) {
        CRect headerRect;
        header->GetWindowRect(&headerRect);
        // Keeps the column headers from being painted over.
        area.top += headerRect.Height();
    }
    CClientDC dc(this);
    const COLORREF back = GetBkColor();
    dc.FillSolidRect(area, back);
    dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    dc.SetBkColor(back);
    HGDIOBJ old = dc.SelectStockObject(mbIsMultiByte() ? SYSTEM_FONT : ANSI_VAR_FONT);
    // The notice starts at half the height: an area from 20 to 220 puts its top at 120.
    area.top += area.Height() / 2;
    dc.DrawText(LoadString(IDS_NO_SERVERS), area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    dc.SelectObject(old);
}

// ---- Geometry and editing -------------------------------------------------------------------------

int CServerListCtrl::HitTestEx(CPoint point, int* column)
{
    if (column != nullptr) {
        *column = 0;
    }
    // Columns mean something only in the report view; in other views the list's own test answers
    // and the column stays 0.
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) {
        return HitTest(point, nullptr);
    }
    const int top = GetTopIndex();
    // Goes one row past the count of fully visible rows, to reach a row cut off at the bottom: top
    // row 3 with 10 per page ends at 13, or at 7 when there are 8 items.
    const int last = std::min(top + GetCountPerPage(), GetItemCount() - 1);
    const int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    for (int row = top; row <= last; ++row) {
        CRect bounds;
        GetItemRect(row, &bounds, LVIR_BOUNDS);
        if (!bounds.PtInRect(point)) {
            continue;
        }
        // A point on the boundary of two columns counts for the left one.
        int left = bounds.left;
        for (int c = 0; c < columns; ++c) {
            int width = GetColumnWidth(c);
            if (point.x >= left && point.x <= left + width) {
                if (column != nullptr) {
                    *column = c;
                }
                return row;
            }
            left += width;
        }
    }
    return -1;
}

// Opens an editor over one cell and returns it, or null when the row cannot be shown, the column
// is missing or too narrow, or the editor cannot be made.
CServerListEdit* CServerListCtrl::EditSubItem(int row, int column)
{
    if (!EnsureVisible(row, TRUE)) {
        return nullptr;
    }
    const int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    if (column < 0 || column >= columns || GetColumnWidth(column) < kMinEditWidth) {
        return nullptr;
    }
    int offset = 0;
    for (int c = 0; c < column; ++c) {
        offset += GetColumnWidth(c);
    }
    CRect bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    CRect client;
    GetClientRect(&client);
    if (offset + bounds.left < 0 || offset + bounds.left > client.right) {
        const int dx = offset + bounds.left < 0 ? bounds.left - offset : offset - bounds.left;
        Scroll(CSize(dx, 0));
        // Scrolling has moved the row, so its position is read again before the editor is placed.
        GetItemRect(row, &bounds, LVIR_BOUNDS);
    }
    CRect rect(bounds.left + offset + 4, bounds.top, 0, bounds.bottom);
    // The editor ends at the column or at the window's edge, whichever comes first. A column from
    // 100 to 180 gives 104 to 181; in a window 150 wide it ends at 150.
    rect.right = std::min<int>(rect.left + GetColumnWidth(column) - 3, client.right);

    LVCOLUMNA format{};
    format.mask = LVCF_FMT;
    GetColumn(column, &format);
    DWORD style = WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) {
        style |= ES_RIGHT;
    } else if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) {
        style |= ES_CENTER;
    } else {
        style |= ES_LEFT;
    }
    if (column == 2 || column == 3) {
        // This only restricts typing: other characters can still be pasted, so StoreNumber checks
        // the text again.
        style |= ES_NUMBER;
    }
    // Tab moves on from the cell being edited, wherever the editor was opened from.
    m_nCurrentRow = row;
    if (m_nCurrentCol != column) {
        m_nPrevCol = m_nCurrentCol;
        m_nCurrentCol = column;
    }
    // Out of memory: no editor, the cell keeps its text.
    auto* edit = KivNew<CServerListEdit>(row, column, GetItemText(row, column));
    if (edit == nullptr) {
        return nullptr;
    }
    // The count and both pointers are set before Create, which sends messages at once, so handlers
    // that run meanwhile see the new editor. A failed Create puts the count and m_pEdit back.
    ++m_nEditCount;
    edit->m_pList = this;
    CServerListEdit* previous = m_pEdit;
    m_pEdit = edit;
    if (!edit->Create(style, rect, this, IDC_SERVERLIST_EDIT)) {
        --m_nEditCount;
        m_pEdit = previous;
        delete edit;
        return nullptr;
    }
    return edit;
}

// Checks a typed name and stores it in the record; FALSE when it was refused, after telling the
// user. A refused new row with a duplicate name is gone on return, its record with it, so the
// caller must not touch either.
BOOL CServerListCtrl::StoreName(int row, NServerInfo* record, const CString& text, int newItem)
{
    IServerListOwner* owner = GetListOwner();
    const bool screenReader = owner != nullptr && owner->IsNoVisionUser();
    // A screen-reader user's text carries the state after the mark; it is set anew below.
    const CString name = screenReader ? NamePart(text) : text;
    // Clearing the name of an existing row is no error: the record keeps its old name.
    if (name.IsEmpty()) {
        return TRUE;
    }
    if (!IsStorableName(name)) {
        ShowStopMessage(IDS_SERVER_NAME_INVALID, true);
        if (newItem) {
            // OnEndLabelEdit has cleared the flag already. Setting it again lets the reopened
            // editor's end still drop the row if no name is given.
            m_bNewItem = 1;
        }
        // The record is unchanged so far, so the editor opens with the old name and not with the
        // refused one.
        EditSubItem(row, 1);
        return FALSE;
    }
    // The preference server is in every account already; renaming its own row to it is no change.
    const CString prefServer = owner != nullptr ? owner->GetPrefServer() : CString();
    // Names are compared without their state texts and without regard to case, so "Alpha" and
    // "ALPHA" count as the same server.
    bool duplicate = !prefServer.IsEmpty() && CollateNoCase(prefServer, name) == 0 &&
        CollateNoCase(prefServer, NamePart(record->m_strServer)) != 0;
    for (int other = 0; !duplicate && other < GetItemCount(); ++other) {
        NServerInfo* info = GetServerInfo(other);
        duplicate = other != row && info != nullptr && CollateNoCase(NamePart(info->m_strServer), name) == 0;
    }
    if (duplicate) {
        ShowStopMessage(IDS_SERVER_DUPLICATE, false);
        if (newItem) {
            // A new row has no earlier name to fall back on; an existing row simply keeps its own.
            delete record;
            DeleteItem(row);
        }
        return FALSE;
    }
    record->m_strServer = screenReader ? name + kStateMark + StateText(record->m_bSelected) : name;
    return TRUE;
}

// Serves column 2, the TCP port, and column 3, the RPC number; FALSE when the number was refused
// and the editor opened again.
BOOL CServerListCtrl::StoreNumber(int row, int column, NServerInfo* record, const CString& text)
{
    // A malformed or out-of-range number is refused whole; an empty text stays empty (no port
    // given).
    int32_t number = 0;
    const int32_t largest = column == 2 ? kKivLargestTcpPort : kKivLargestRpcNumber;
    const bool read = KivReadBoundedIntOr(text, 0, 0, largest, &number);
    // The upper bound alone is not enough for an RPC number: it must also be one of the accepted
    // values, so 5 is refused.
    if (!read || (column == 3 && !IsAllowedRpcNumber(number))) {
        ShowStopMessage(column == 2 ? IDS_TCP_PORT_INVALID : IDS_RPC_NUMBER_INVALID, true);
        EditSubItem(row, column);
        return FALSE;
    }
    // Stored as the number it reads as ("007" as "7").
    CString stored = text.IsEmpty() ? CString() : CString(std::to_string(number));
    (column == 2 ? record->m_strTCP : record->m_strRPC) = stored;
    return TRUE;
}

void CServerListCtrl::ShowStopMessage(UINT id, bool onList)
{
    const CString text = LoadString(id);
    // The callers pass true where the editor is opened again afterwards; the message box then
    // belongs to the list.
    if (onList) {
        MessageBox(text, nullptr, MB_ICONSTOP);
    } else {
        AfxMessageBox(text, MB_ICONSTOP);
    }
}

// Takes the result of an edit. The order matters: the edit state is settled first, because a
// refused value opens a new editor from within this call.
void CServerListCtrl::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    // The texts live in the records: the list never stores one itself.
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
    const int row = info->item.iItem;
    const int column = info->item.iSubItem;
    // Read and cleared at once, so that the flag covers this edit alone unless StoreName sets it
    // again.
    const int newItem = m_bNewItem;
    m_bNewItem = 0;
    if (m_nEditCount > 0) {
        --m_nEditCount;
    }
    // Stays set on the early returns below, for a dropped row and for a refused value;
    // MoveEditorOnTab then opens no further editor.
    m_bValidating = 1;
    NServerInfo* record = GetServerInfo(row);
    // A null text is the list control's way of saying that the edit was cancelled, as opposed to
    // an empty text.
    const bool cancelled = info->item.pszText == nullptr;
    const CString text = cancelled ? CString() : CString(info->item.pszText);

    CString typed = text;
    if (column == 1) {
        IServerListOwner* owner = GetListOwner();
        if (owner != nullptr && owner->IsNoVisionUser()) {
            typed = NamePart(text);
        }
    }
    // A name that begins with a blank counts as none for a new row, so the row goes without a
    // message; in an existing row StoreName refuses it with one.
    if (newItem && (cancelled || typed.IsEmpty() || typed.GetAt(0) == ' ')) {
        // A new row left without a name is dropped.
        if (record != nullptr) {
            delete record;
            DeleteItem(row);
        }
        return;
    }
    if (!cancelled && record != nullptr) {
        BOOL stored = TRUE;
        if (column == 1) {
            stored = StoreName(row, record, text, newItem);
        } else if (column == 2 || column == 3) {
            stored = StoreNumber(row, column, record, text);
        }
        if (!stored) {
            return;
        }
    }
    // A cancelled edit is reported too, so the parent can bring its controls up to date in both
    // cases.
    if (CWnd* parent = GetParent()) {
        parent->SendMessage(WM_SERVERLIST_NOTIFY);
    }
    m_bValidating = 0;
}

// ---- Mouse and keys ---------------------------------------------------------------------------------

void CServerListCtrl::ToggleSelected(int row)
{
    NServerInfo* record = GetServerInfo(row);
    if (record == nullptr) {
        return;
    }
    record->m_bSelected = !record->m_bSelected;
    // Only a name that already carries a state text gets a new one: after a switch the part behind
    // the mark must match the flag.
    if (record->m_strServer.Find(kStateMark) >= 0) {
        record->m_strServer = NamePart(record->m_strServer) + kStateMark + StateText(record->m_bSelected);
    }
    RedrawItems(row, row);
    UpdateWindow();
}

void CServerListCtrl::OnLButtonDown(UINT, CPoint point)
{
    // The list handles the click first, which may move the focus and so end an open edit before
    // the state is looked at.
    Default();
    // The click ended an open edit; a check that failed has opened the editor again.
    if (IsEditing()) {
        return;
    }
    m_nPrevRow = m_nCurrentRow;
    m_nPrevCol = m_nCurrentCol;
    int column = 0;
    m_nCurrentRow = HitTestEx(point, &column);
    m_nCurrentCol = column;
    if (m_nCurrentRow < 0) {
        return;
    }
    if (column > 0) {
        // The first click on a row only selects it; a further click on a text column of the same
        // focused row opens the editor. Clicking row 2 in column 1 and then in column 3 thus edits
        // column 3.
        if (m_nCurrentRow == m_nPrevRow && (GetItemState(m_nCurrentRow, LVIS_FOCUSED) & LVIS_FOCUSED)) {
            m_titleTip.ShowWindow(SW_HIDE);
            EditSubItem(m_nCurrentRow, column);
        } else {
            SetItemState(m_nCurrentRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        return;
    }
    // A click in column 0 switches the server on or off and never opens an editor.
    ToggleSelected(m_nCurrentRow);
}

void CServerListCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    Default();
    if (IsEditing()) {
        return;
    }
    m_nCurrentCol = 1;
    // The notify message's number, passed in place of the mouse flags, marks a call that is no
    // real double click; the point is then ignored and the current row's name is edited.
    if (flags == WM_SERVERLIST_NOTIFY) {
        // The dialog's Modify button.
        if (m_nCurrentRow >= 0 && m_nCurrentRow < GetItemCount()) {
            EditSubItem(m_nCurrentRow, 1);
        }
        return;
    }
    int column = 0;
    const int row = HitTestEx(point, &column);
    if (row < 0) {
        return;
    }
    m_nCurrentRow = row;
    m_nCurrentCol = column;
    m_titleTip.ShowWindow(SW_HIDE);
    if ((GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) && column > 0) {
        EditSubItem(row, column);
    } else {
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

void CServerListCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    // The list moves its selection first, so that the current row read below is the one the key
    // led to.
    Default();
    const int selected = GetNextItem(-1, LVNI_SELECTED);
    if (selected >= 0) {
        m_nCurrentRow = selected;
    }
    // The current row may be left from before a deletion, hence the range check.
    if (key == VK_SPACE && m_nCurrentRow >= 0 && m_nCurrentRow < GetItemCount()) {
        ToggleSelected(m_nCurrentRow);
    }
    if (CWnd* parent = GetParent()) {
        parent->SendMessage(WM_SERVERLIST_NOTIFY);
    }
}

BOOL CServerListCtrl::PreTranslateMessage(MSG* msg)
{
    // Called from the message loop: running out of memory while moving the editor leaves the key
    // to the list.
    return KivOnOutOfMemory(FALSE, [&] { return MoveEditorOnTab(msg); });
}

// Returns TRUE when it has used the Tab key, so that the dialog does not also move the focus to
// its next control.
BOOL CServerListCtrl::MoveEditorOnTab(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && IsEditing() && m_pEdit != nullptr) {
        const int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
        // Row and column are read before the edit is ended, since the editor may not exist
        // afterwards.
        const int row = m_pEdit->GetRow();
        m_nCurrentRow = row;
        m_nPrevCol = m_nCurrentCol;
        int column = m_pEdit->GetColumn();
        // Column 0 holds no text: the editor wraps around the others.
        if (GetKeyState(VK_SHIFT) < 0) {
            // With 4 columns Shift+Tab goes from 3 to 2 and from 1 to 3, while Tab goes from 3 to
            // 1.
            column = column <= 1 ? columns - 1 : column - 1;
        } else {
            column = column >= columns - 1 ? 1 : column + 1;
        }
        m_nCurrentCol = column;
        // Sends the editor a Return to end the edit. The call comes back when that is handled, so
        // the flag tested next already tells whether the value was accepted.
        m_pEdit->SendMessage(WM_CHAR, VK_RETURN, 0);
        if (!m_bValidating) {
            EditSubItem(row, column);
        }
        return TRUE;
    }
    return CListCtrl::PreTranslateMessage(msg);
}

void CServerListCtrl::OnHScroll(UINT, UINT, CScrollBar*)
{
    // Takes the focus from an open editor before the cells move away beneath it.
    if (::GetFocus() != m_hWnd) {
        SetFocus();
    }
    Default();
}

void CServerListCtrl::OnVScroll(UINT, UINT, CScrollBar*)
{
    // As for horizontal scrolling, the focus leaves the editor before the rows move.
    if (::GetFocus() != m_hWnd) {
        SetFocus();
    }
    Default();
}

void CServerListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // Tips are prepared only while no mouse button, Shift or Ctrl key is held down.
    if (flags == 0) {
        LVHITTESTINFO hit{};
        hit.pt = point;
        SubItemHitTest(&hit);
        const int row = hit.iItem;
        const int column = hit.iSubItem;
        if (row >= 0 && column >= 0 && column < (GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0)) {
            CRect bounds;
            GetItemRect(row, &bounds, LVIR_BOUNDS);
            int left = bounds.left;
            for (int c = 0; c < column; ++c) {
                left += GetColumnWidth(c);
            }
            CRect cell(left, bounds.top, left + GetColumnWidth(column), bounds.bottom);
            int offset = 6;
            if (column == 0) {
                CRect label;
                GetItemRect(row, &label, LVIR_LABEL);
                // The text of column 0 starts after the icon: a label at 20 in a row at 0 gives
                // 23, and 22 is passed on. The other columns pass 5.
                offset = label.left - bounds.left + 3;
            }
            cell.top -= 1;
            // The tip takes the colours of the row beneath it, so that it looks like a
            // continuation of the cell.
            if (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
                m_titleTip.SetBackgroundColor(GetSysColor(COLOR_HIGHLIGHT));
                m_titleTip.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                m_titleTip.SetBackgroundColor(GetBkColor());
                m_titleTip.SetTextColor(static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)));
            }
            m_titleTip.Show(cell, GetItemText(row, column), offset - 1);
        }
    }
    Default();
}

// ---- Accessibility -------------------------------------------------------------------------------------

CString CServerListCtrl::AccessibleText() const
{
    // Without a selected row this is -1, for which GetServerInfo answers null, and the text is
    // empty.
    const int row = GetNextItem(-1, LVNI_SELECTED);
    NServerInfo* record = GetServerInfo(row);
    if (record == nullptr) {
        return CString();
    }
    // The name is cut at its mark and the state is read from the flag, so the mark never reaches
    // the screen reader and the state is spoken once.
    return NamePart(record->m_strServer) + " " + StateText(record->m_bSelected);
}

// The element asked for is ignored: the answer describes the selected row. The caller owns the
// returned string.
HRESULT CServerListCtrl::get_accName(VARIANT, BSTR* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = NewBstr(AccessibleText());
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Gives the same text as the name, newly allocated for each call.
HRESULT CServerListCtrl::get_accValue(VARIANT, BSTR* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = NewBstr(AccessibleText());
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
}
