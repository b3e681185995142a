// The accounts dialog's list of servers: an owner-drawn report list with one row per server (a
// check image, the name, the TCP port and the RPC number), each text cell edited in place and
// checked when the edit ends, servers ticked on and off with the mouse or the space bar, Tab
// between the cells of a row, title tips for cut texts, a notice when the list is empty and a
// text for screen readers. The rows' item data are the dialog's NServerInfo records; the texts and
// images come from them on demand. Its companions: the header (double clicks ignored), the title
// tip window and the in-place editor.
#pragma once

#include "objectmodel/core/kvfmemory.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxstring.h"

class NResource;
class CServerListCtrl;

// One row of the accounts dialog's server list: a server with its ports and its state. The
// dialog creates the records with new, hangs each on its row as the row's item data and deletes
// them; the server list control deletes the record of a row that it removes itself.
struct NServerInfo
{
    // The server name; for a screen-reader user followed by the character 1 and the state text
    // ("Server selected" or "Server not selected").
    CString m_strServer;
    CString m_strRPC;
    CString m_strTCP;
    // 1 when the server takes part in logins, 0 when it is switched off ("#" in the stored lists).
    int m_bSelected = 1;
    // 1 when the host is connected to a server of this name: the row is drawn in bold.
    int m_bBold = 0;
    // The "NT" attribute of the server's line in the server list file.
    int m_bNT = 0;
    // The attribute between TCP port and RPC number in the server list file, written back as read.
    CString m_strFurther;
};

// What the server list control asks of the dialog that holds it. The accounts dialog implements
// it; the control finds it as its parent window object, so a parent that does not implement it
// means no preference server and no screen-reader mode.
class IServerListOwner
{
public:
    virtual ~IServerListOwner() = default;

    // The preference server's name; empty without a preference server.
    virtual CString& GetPrefServer() = 0;
    // Nonzero when the user works with a screen reader: server names then carry their state.
    virtual int IsNoVisionUser() = 0;
};

// Sent (not posted) to the list's parent after each key press in the list and after each edit
// that passed its checks; also sent to the list as the wParam of WM_LBUTTONDBLCLK, it edits the
// server name of the current row.
constexpr UINT WM_SERVERLIST_NOTIFY = WM_USER + 100;
// The control id of the in-place editor.
constexpr UINT IDC_SERVERLIST_EDIT = 128;

// The list's header: as the standard header, but a double click on a divider does not size the
// column.
class CServerListHeader : public CHeaderCtrl
{
public:
    CServerListHeader() = default;
    ~CServerListHeader() override;

protected:
    void OnLButtonDblClk(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()
};

// A borderless-looking popup that shows the whole text of a cell the list cut, over the cell,
// while the pointer stays on it. The window class is "ZTitleTip".
class CServerListTitleTip : public CWnd
{
public:
    CServerListTitleTip();
    ~CServerListTitleTip() override;

    using CWnd::Create;
    [[nodiscard]] virtual BOOL Create(CWnd* parent);
    // title: the cell in the list's client coordinates. Shown only when the text does not fit.
    void Show(CRect title, LPCSTR text, int xOffset = 0);
    void SetBackgroundBrush(HBRUSH brush) { m_hbrBackground = brush; }
    void SetBackgroundColor(COLORREF color) { m_clrBackground = color; }
    void SetTextColor(COLORREF color) { m_clrText = color; }

    BOOL PreTranslateMessage(MSG* msg) override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CWnd::WindowProc(message, wParam, lParam); });
    }

protected:
    void OnMouseMove(UINT flags, CPoint point);
    void Hide();
    // Hands a mouse message at a point of the tip to the window under it (the list for the tip
    // itself): in its client coordinates over its client area, else as the non-client message.
    void PassOn(UINT message, UINT nonClient, WPARAM wParam, CPoint point, bool hideOffClient);

    CWnd* m_pParentWnd = nullptr;
    CRect m_rectTitle;
    HBRUSH m_hbrBackground = nullptr;
    COLORREF m_clrBackground;
    COLORREF m_clrText;
    int m_nMargin = 2;

    DECLARE_MESSAGE_MAP()
};

// The in-place editor of one cell. It ends its edit when it loses the focus (Enter and Escape
// give the focus back to the list), tells the list through a reflected LVN_ENDLABELEDIT and
// deletes itself once its window is gone.
class CServerListEdit : public CEdit
{
public:
    CServerListEdit(int row, int column, const CString& initialText);
    ~CServerListEdit() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CEdit::WindowProc(message, wParam, lParam); });
    }

    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }

protected:
    int OnCreate(CREATESTRUCTA* create);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKillFocus(CWnd* next);
    LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    CServerListCtrl* List() const { return m_pList; }

    int m_nRow;
    int m_nColumn;
    CString m_strInitial;
    int m_bEscape = 0;
    CServerListCtrl* m_pList = nullptr;  // the list it edits, until either goes

    friend class CServerListCtrl;

    DECLARE_MESSAGE_MAP()
};

class CServerListCtrl : public CListCtrl
{
public:
    CServerListCtrl() = default;
    ~CServerListCtrl() override;

    // The resource access for the control's strings; not owned.
    void SetResource(NResource* resource) { m_pResource = resource; }
    // Set by the dialog right before it opens the editor on a row it has just inserted.
    void SetNewItem(int newItem) { m_bNewItem = newItem; }
    // Opens the editor on a cell; null when the row cannot be shown, the column does not exist or
    // is narrower than 5 pixels.
    CServerListEdit* EditSubItem(int row, int column);
    BOOL IsEditing() const { return m_nEditCount > 0; }
    // The open editor, null when none is open.
    CServerListEdit* GetEditControl() const { return m_pEdit; }
    // While set, an editor that loses the focus stays open.
    void SetIgnoreFocusLoss(int ignore) { m_bIgnoreFocusLoss = ignore; }
    int GetIgnoreFocusLoss() const { return m_bIgnoreFocusLoss; }

    // The row under a point of the client area, -1 when none; the column goes to column.
    int HitTestEx(CPoint point, int* column);
    // The record of a row, null for a row without one.
    NServerInfo* GetServerInfo(int row) const;
    // The dialog's side, null when the parent does not offer it.
    IServerListOwner* GetListOwner() const;

    HRESULT get_accName(VARIANT child, BSTR* name) override;
    HRESULT get_accValue(VARIANT child, BSTR* value) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(DRAWITEMSTRUCT* draw) override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CListCtrl::WindowProc(message, wParam, lParam); });
    }


protected:
    void PreSubclassWindow() override;

    void OnGetDispInfo(NMHDR* header, LRESULT* result);
    void OnEndLabelEdit(NMHDR* header, LRESULT* result);
    void OnPaint();
    void OnDestroy();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnMouseMove(UINT flags, CPoint point);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);

    CString LoadString(UINT id) const;
    // The state text that a screen reader hears after a server name.
    CString StateText(int selected) const;
    // Ticks the server of a row on or off, with the state text of its name.
    void ToggleSelected(int row);
    // The accessible name and value: the first selected server with its state.
    CString AccessibleText() const;
    // The end of an edit of each column, for a row whose record is known; FALSE when the text
    // was refused.
    [[nodiscard]] BOOL StoreName(int row, NServerInfo* record, const CString& text, int newItem);
    [[nodiscard]] BOOL StoreNumber(int row, int column, NServerInfo* record, const CString& text);
    void ShowStopMessage(UINT id, bool onList);
    // Tab in the editor: the editor moves to the next (Shift: the previous) text cell of the row.
    BOOL MoveEditorOnTab(MSG* msg);

    CServerListHeader m_header;
    CServerListTitleTip m_titleTip;
    int m_nCurrentRow = -1;
    int m_nCurrentCol = 1;
    int m_nPrevCol = 1;
    int m_nEditCount = 0;
    int m_bNewItem = 0;
    int m_bValidating = 0;
    CServerListEdit* m_pEdit = nullptr;
    NResource* m_pResource = nullptr;
    int m_bIgnoreFocusLoss = 0;
    int m_nPrevRow = -1;         // the current row before the last click
    CBrush m_brushBackground;    // the title tip's background, in the list's colour

    friend class CServerListEdit;

    DECLARE_MESSAGE_MAP()
};
