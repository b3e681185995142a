// The server list control's parts: its header, which ignores double clicks, the in-place
// editor of a cell, and the title tip that shows the whole text of a cut cell.
#include "login/serverlistctrl.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/nresource.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/mbstring.h"
#include "platform/win32/oleauto.h"
#include "platform/win32/winnls.h"
#include "resources/resource.h"

// ---- The header and the in-place editor ---------------------------------------------------------



BEGIN_MESSAGE_MAP(CServerListHeader, CHeaderCtrl)
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CServerListHeader::~CServerListHeader() = default;

void CServerListHeader::OnLButtonDblClk(UINT, CPoint)
{
}

BEGIN_MESSAGE_MAP(CServerListEdit, CEdit)
    ON_WM_CREATE()
    ON_WM_CHAR()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
END_MESSAGE_MAP()

CServerListEdit::CServerListEdit(int row, int column, const CString& initialText)
    : m_nRow(row)
    , m_nColumn(column)
    , m_strInitial(initialText)
{
}

CServerListEdit::~CServerListEdit() = default;

int CServerListEdit::OnCreate(CREATESTRUCTA* create)
{
    if (CEdit::OnCreate(create) == -1) {
        return -1;
    }
    if (CWnd* list = GetParent()) {
        SetFont(list->GetFont());
    }
    SetWindowText(m_strInitial);
    SetFocus();
    SetSel(0, -1);
    return 0;
}

BOOL CServerListEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_MOUSEWHEEL) {
        return TRUE;
    }
    // Enter and Escape end the edit rather than the dialog; Tab goes on to the list, which moves
    // the editor to the next cell.
    if (msg->message == WM_KEYDOWN && msg->wParam != VK_TAB &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_DELETE || msg->wParam == VK_ESCAPE || GetKeyState(VK_CONTROL) < 0)) {
        ::TranslateMessage(msg);
        ::DispatchMessageA(msg);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}

void CServerListEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_ESCAPE || ch == VK_RETURN) {
        if (ch == VK_ESCAPE) {
            m_bEscape = 1;
        }
        if (CWnd* list = GetParent()) {
            list->SetFocus();
        }
        return;
    }
    CEdit::OnChar(ch, repeat, flags);
    if (!::IsWindow(m_hWnd)) {
        return;
    }
    // The editor widens to its text, up to the list's right edge.
    CWnd* list = GetParent();
    if (list == nullptr) {
        return;
    }
    CString text;
    GetWindowText(text);
    CClientDC dc(this);
    CFont* font = list->GetFont();
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    const int wanted = dc.GetTextExtent(text).cx + 5;
    if (old != nullptr) {
        dc.SelectObject(old);
    }
    CRect client;
    GetClientRect(&client);
    if (wanted <= client.Width()) {
        return;
    }
    CRect rect;
    GetWindowRect(&rect);
    list->ScreenToClient(&rect);
    CRect listClient;
    list->GetClientRect(&listClient);
    rect.right = std::min<int>(rect.left + wanted, listClient.right);
    MoveWindow(&rect);
}

void CServerListEdit::OnKillFocus(CWnd* next)
{
    CServerListCtrl* list = List();
    if (next == nullptr || (list != nullptr && list->GetIgnoreFocusLoss())) {
        return;
    }
    CEdit::OnKillFocus(next);
    if (list == nullptr) {
        DestroyWindow();
        return;
    }
    CString text;
    GetWindowText(text);
    // A screen-reader user hears the state of the server after its name.
    IServerListOwner* owner = list->GetListOwner();
    NServerInfo* record = list->GetServerInfo(m_nRow);
    if (owner != nullptr && owner->IsNoVisionUser() && m_nColumn == 1 && !text.IsEmpty() && text.Find('\x01') < 0) {
        text += '\x01';
        text += list->StateText(record == nullptr || record->m_bSelected);
    }
    std::string buffer = text.str();
    NMLVDISPINFOA info{};
    info.hdr.hwndFrom = list->m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_nRow;
    info.item.iSubItem = m_nColumn;
    info.item.pszText = m_bEscape ? nullptr : buffer.data();
    info.item.cchTextMax = static_cast<int>(buffer.size());
    if (HWND parent = ::GetParent(list->m_hWnd)) {
        ::SendMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
    }
    DestroyWindow();
}

LRESULT CServerListEdit::OnMouseActivate(WPARAM, LPARAM)
{
    return 0;
}

void CServerListEdit::PostNcDestroy()
{
    if (m_pList != nullptr && m_pList->m_pEdit == this) {
        m_pList->m_pEdit = nullptr;
    }
    delete this;
}

// ---- The title tip -----------------------------------------------------------------------------------

// The server list's title tip: the whole text of a cut cell, shown over the cell while the pointer
// stays on it. It holds the mouse capture while shown and hands every click and key on to the
// window under the pointer.

namespace {

constexpr char kTitleTipClass[] = "ZTitleTip";

// Registers the tip's window class once; false when it cannot be registered (the list then
// shows no tips). A class that another thread registered meanwhile is as good as our own.
bool RegisterTitleTipClass()
{
    WNDCLASSA wc{};
    HINSTANCE instance = AfxGetInstanceHandle();
    if (::GetClassInfoA(instance, kTitleTipClass, &wc)) {
        return true;
    }
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_INFOBK + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kTitleTipClass;
    return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

BEGIN_MESSAGE_MAP(CServerListTitleTip, CWnd)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CServerListTitleTip::CServerListTitleTip()
    : m_clrBackground(GetSysColor(COLOR_HIGHLIGHT))
    , m_clrText(GetSysColor(COLOR_HIGHLIGHTTEXT))
{
}

CServerListTitleTip::~CServerListTitleTip()
{
    DestroyWindow();
}

BOOL CServerListTitleTip::Create(CWnd* parent)
{
    m_pParentWnd = parent;
    if (!RegisterTitleTipClass()) {
        return FALSE;
    }
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTitleTipClass, nullptr, WS_BORDER | WS_POPUP, 0, 0, 0, 0, nullptr,
        nullptr);
}

void CServerListTitleTip::Show(CRect title, LPCSTR text, int xOffset)
{
    if (m_hWnd == nullptr || m_pParentWnd == nullptr || title.IsRectEmpty()) {
        return;
    }
    // Only while a window of this thread has the focus.
    if (::GetFocus() == nullptr) {
        return;
    }
    m_rectTitle.SetRect(-xOffset, 0, title.Width() - xOffset, title.Height());
    m_pParentWnd->ClientToScreen(&title);

    CClientDC dc(this);
    CFont* font = m_pParentWnd->GetFont();
    CFont* oldFont = font != nullptr ? dc.SelectObject(font) : nullptr;
    const CString shown = text != nullptr ? text : "";
    const CSize extent = dc.GetTextExtent(shown);
    CRect display = title;
    display.left += xOffset - m_nMargin;
    display.right = display.left + extent.cx + 2 * m_nMargin + 2;
    if (display.right > title.right - 4) {
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, display.left, display.top, display.Width(), display.Height(),
            SWP_SHOWWINDOW | SWP_NOACTIVATE);
        if (m_hbrBackground != nullptr) {
            CRect client;
            GetClientRect(&client);
            dc.SetBkMode(OPAQUE);
            dc.FillSolidRect(client, m_clrBackground);
        } else {
            dc.SetBkMode(TRANSPARENT);
        }
        dc.SetBkColor(m_clrBackground);
        dc.SetTextColor(m_clrText);
        dc.TextOut(m_nMargin, 0, shown);
        SetCapture();
    }
    if (oldFont != nullptr) {
        dc.SelectObject(oldFont);
    }
}

void CServerListTitleTip::Hide()
{
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
    }
    ShowWindow(SW_HIDE);
}

void CServerListTitleTip::OnMouseMove(UINT flags, CPoint point)
{
    if (m_rectTitle.PtInRect(point)) {
        return;
    }
    Hide();
    PassOn(WM_MOUSEMOVE, WM_NCMOUSEMOVE, flags, point, false);
}

void CServerListTitleTip::PassOn(UINT message, UINT nonClient, WPARAM wParam, CPoint point, bool hideOffClient)
{
    ClientToScreen(&point);
    CWnd* target = CWnd::FromHandle(::WindowFromPoint(point));
    if (target == nullptr || target == this || target->m_hWnd == m_hWnd) {
        target = m_pParentWnd;
    }
    if (target == nullptr) {
        return;
    }
    const LRESULT hit = target->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    if (hit == HTCLIENT) {
        target->ScreenToClient(&point);
        target->PostMessage(message, wParam, MAKELPARAM(point.x, point.y));
        return;
    }
    target->PostMessage(nonClient, static_cast<WPARAM>(hit), MAKELPARAM(point.x, point.y));
    if (hideOffClient) {
        Hide();
    }
}

BOOL CServerListTitleTip::PreTranslateMessage(MSG* msg)
{
    switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        // The non-client messages keep the order of the client ones (WM_NCLBUTTONDOWN ...).
        const UINT nonClient = msg->message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        PassOn(msg->message, nonClient, msg->wParam, CPoint(msg->lParam), true);
        if (::GetCapture() == nullptr && ::IsWindow(m_hWnd) && IsWindowVisible()) {
            SetCapture();
        }
        return TRUE;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        if (m_pParentWnd != nullptr) {
            m_pParentWnd->PostMessage(msg->message, msg->wParam, msg->lParam);
        }
        return TRUE;
    default:
        break;
    }
    if (::GetFocus() == nullptr) {
        Hide();
    }
    return CWnd::PreTranslateMessage(msg);
}
