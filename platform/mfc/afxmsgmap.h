// Command targets and their message maps. A class's map lists the messages, commands and
// notifications it handles, each with its handler, and names its base class's map, which is
// searched next. Handlers are named without their class (ON_COMMAND(IDOK, OnOK)); the macros
// check each handler's signature at compile time.
#pragma once
#include <bit>

#include "platform/mfc/afxobject.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/winuser.h"

class CCmdTarget;
class CScrollBar;
using AFX_PMSG = void (CCmdTarget::*)();

// How a handler is called: its signature and how the message's parameters reach it.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_lwl,          // LRESULT (WPARAM, LPARAM): ON_MESSAGE
    AfxSig_vwl,          // void (WPARAM, LPARAM): ON_THREAD_MESSAGE
    AfxSig_vv,           // void (): commands, control notifications, ON_WM_ messages without arguments
    AfxSig_bv,           // BOOL (): ON_CONTROL_REFLECT_EX
    AfxSig_vu,           // void (UINT id): ON_COMMAND_RANGE, ON_CONTROL_RANGE
    AfxSig_vNMHDRpl,     // void (NMHDR*, LRESULT*): ON_NOTIFY, ON_NOTIFY_REFLECT
    AfxSig_bNMHDRpl,     // BOOL (NMHDR*, LRESULT*): ON_NOTIFY_REFLECT_EX
    AfxSig_vuNMHDRpl,    // void (UINT id, NMHDR*, LRESULT*): ON_NOTIFY_RANGE
    AfxSig_vTimer,       // void (UINT_PTR id)
    AfxSig_vuPoint,      // void (UINT flags, CPoint): mouse buttons and moves
    AfxSig_vuuu,         // void (UINT, UINT, UINT): keys and characters
    AfxSig_vuii,         // void (UINT type, int cx, int cy): WM_SIZE
    AfxSig_vWndPoint,    // void (CWnd*, CPoint): WM_CONTEXTMENU
    AfxSig_bHelpInfo,    // BOOL (HELPINFO*)
    AfxSig_vWnd,         // void (CWnd*): focus gained or lost, capture changed
    AfxSig_iCreate,      // int (CREATESTRUCTA*): -1 stops the creation
    AfxSig_hbrCtlColor,  // HBRUSH (CDC*, CWnd*, UINT ctlType): every WM_CTLCOLOR message
    AfxSig_vbu,          // void (BOOL, UINT): WM_SHOWWINDOW
    AfxSig_vul,          // void (UINT, LPARAM): WM_SYSCOMMAND
    AfxSig_bWnduu,       // BOOL (CWnd*, UINT hitTest, UINT message): WM_SETCURSOR
    AfxSig_vDrawItem,    // void (int id, DRAWITEMSTRUCT*)
    AfxSig_vMeasureItem, // void (int id, MEASUREITEMSTRUCT*)
    AfxSig_uv,           // UINT (): WM_GETDLGCODE
    AfxSig_bDC,          // BOOL (CDC*): WM_ERASEBKGND
    AfxSig_vuWndb,       // void (UINT state, CWnd* other, BOOL minimized): WM_ACTIVATE
    AfxSig_vMinMax,      // void (MINMAXINFO*)
    AfxSig_bushPoint,    // BOOL (UINT keys, short delta, CPoint screen): WM_MOUSEWHEEL
    AfxSig_vuuScroll,    // void (UINT code, UINT position, CScrollBar*): WM_VSCROLL, WM_HSCROLL
    AfxSig_vii,          // void (int x, int y): WM_MOVE
};

// A stored handler as what it is: F is its function type, the one its entry's signature names.
template <class F>
F CCmdTarget::*AfxHandler(AFX_PMSG pfn) {
    return std::bit_cast<F CCmdTarget::*>(pfn);
}

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND and WM_NOTIFY entries match nCode and the id range
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The map entry that stands for every WM_CTLCOLOR message.
constexpr UINT WM_CTLCOLOR = 0x0019;

// Entries of a control's own map that handle what its parent was sent, reflected back to it.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Routes a command (code CN_COMMAND or a control notification) or, with code
    // WM_NOTIFY-based entries, a notification, to the handler of this object's map; extra is the
    // NMHDR* and LRESULT* pair of a notification. TRUE when a handler took it.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry of this object's maps for the message, code and id, or null.
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

// The code of a command from a menu or an accelerator.
constexpr int CN_COMMAND = 0;

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                        \
        using ThisClass [[maybe_unused]] = theClass;                                         \
        using TheBaseClass = baseClass;                                                      \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                    \
    {0, 0, 0, 0, AfxSig_end, nullptr}};                                     \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                             \
    }

// A handler of ThisClass with the given signature, as the map stores it: the bits of the member
// pointer, turned back into the same signature when it is called (see AfxHandler).
#define AFX_HANDLER_(signature, fn) \
    std::bit_cast<AFX_PMSG>(static_cast<signature>(&ThisClass::fn))

#define ON_MESSAGE(message, fn) \
    {message, 0, 0, 0, AfxSig_lwl, AFX_HANDLER_(LRESULT (CCmdTarget::*)(WPARAM, LPARAM), fn)},
#define ON_THREAD_MESSAGE(message, fn) \
    {message, 0, 0, 0, AfxSig_vwl, AFX_HANDLER_(void (CCmdTarget::*)(WPARAM, LPARAM), fn)},
#define ON_COMMAND(id, fn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vv, AFX_HANDLER_(void (CCmdTarget::*)(), fn)},
#define ON_COMMAND_RANGE(first, last, fn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_vu, AFX_HANDLER_(void (CCmdTarget::*)(UINT), fn)},
#define ON_CONTROL(code, id, fn) \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vv, AFX_HANDLER_(void (CCmdTarget::*)(), fn)},
#define ON_CONTROL_RANGE(code, first, last, fn) \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_vu, AFX_HANDLER_(void (CCmdTarget::*)(UINT), fn)},
#define ON_NOTIFY(code, id, fn) \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vNMHDRpl, AFX_HANDLER_(void (CCmdTarget::*)(NMHDR*, LRESULT*), fn)},
#define ON_NOTIFY_RANGE(code, first, last, fn) \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_vuNMHDRpl, AFX_HANDLER_(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), fn)},
// Handled by the control itself; the parent is not told (with _EX: unless the handler returns FALSE).
#define ON_NOTIFY_REFLECT(code, fn) \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, AfxSig_vNMHDRpl, AFX_HANDLER_(void (CCmdTarget::*)(NMHDR*, LRESULT*), fn)},
#define ON_NOTIFY_REFLECT_EX(code, fn) \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, AfxSig_bNMHDRpl, AFX_HANDLER_(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), fn)},
#define ON_CONTROL_REFLECT(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, AfxSig_vv, AFX_HANDLER_(void (CCmdTarget::*)(), fn)},
#define ON_CONTROL_REFLECT_EX(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, AfxSig_bv, AFX_HANDLER_(BOOL (CCmdTarget::*)(), fn)},

#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)

// Window messages, each with the handler name the class library gives it.
#define AFX_WM_(message, sig, signature, fn) {message, 0, 0, 0, sig, AFX_HANDLER_(signature, fn)},
#define ON_WM_CREATE() AFX_WM_(WM_CREATE, AfxSig_iCreate, int (CCmdTarget::*)(CREATESTRUCTA*), OnCreate)
#define ON_WM_DESTROY() AFX_WM_(WM_DESTROY, AfxSig_vv, void (CCmdTarget::*)(), OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM_(WM_NCDESTROY, AfxSig_vv, void (CCmdTarget::*)(), OnNcDestroy)
#define ON_WM_CLOSE() AFX_WM_(WM_CLOSE, AfxSig_vv, void (CCmdTarget::*)(), OnClose)
#define ON_WM_PAINT() AFX_WM_(WM_PAINT, AfxSig_vv, void (CCmdTarget::*)(), OnPaint)
#define ON_WM_TIMER() AFX_WM_(WM_TIMER, AfxSig_vTimer, void (CCmdTarget::*)(UINT_PTR), OnTimer)
#define ON_WM_SIZE() AFX_WM_(WM_SIZE, AfxSig_vuii, void (CCmdTarget::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() AFX_WM_(WM_MOVE, AfxSig_vii, void (CCmdTarget::*)(int, int), OnMove)
#define ON_WM_SHOWWINDOW() AFX_WM_(WM_SHOWWINDOW, AfxSig_vbu, void (CCmdTarget::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_SYSCOMMAND() AFX_WM_(WM_SYSCOMMAND, AfxSig_vul, void (CCmdTarget::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_CONTEXTMENU() AFX_WM_(WM_CONTEXTMENU, AfxSig_vWndPoint, void (CCmdTarget::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_HELPINFO() AFX_WM_(WM_HELP, AfxSig_bHelpInfo, BOOL (CCmdTarget::*)(HELPINFO*), OnHelpInfo)
#define ON_WM_SETFOCUS() AFX_WM_(WM_SETFOCUS, AfxSig_vWnd, void (CCmdTarget::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_(WM_KILLFOCUS, AfxSig_vWnd, void (CCmdTarget::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() AFX_WM_(WM_CAPTURECHANGED, AfxSig_vWnd, void (CCmdTarget::*)(CWnd*), OnCaptureChanged)
#define ON_WM_SETCURSOR() AFX_WM_(WM_SETCURSOR, AfxSig_bWnduu, BOOL (CCmdTarget::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_DRAWITEM() AFX_WM_(WM_DRAWITEM, AfxSig_vDrawItem, void (CCmdTarget::*)(int, DRAWITEMSTRUCT*), OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_WM_(WM_MEASUREITEM, AfxSig_vMeasureItem, void (CCmdTarget::*)(int, MEASUREITEMSTRUCT*), OnMeasureItem)
#define ON_WM_GETDLGCODE() AFX_WM_(WM_GETDLGCODE, AfxSig_uv, UINT (CCmdTarget::*)(), OnGetDlgCode)
#define ON_WM_ERASEBKGND() AFX_WM_(WM_ERASEBKGND, AfxSig_bDC, BOOL (CCmdTarget::*)(CDC*), OnEraseBkgnd)
#define ON_WM_CTLCOLOR() AFX_WM_(WM_CTLCOLOR, AfxSig_hbrCtlColor, HBRUSH (CCmdTarget::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_ACTIVATE() AFX_WM_(WM_ACTIVATE, AfxSig_vuWndb, void (CCmdTarget::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_GETMINMAXINFO() AFX_WM_(WM_GETMINMAXINFO, AfxSig_vMinMax, void (CCmdTarget::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_KEYDOWN() AFX_WM_(WM_KEYDOWN, AfxSig_vuuu, void (CCmdTarget::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_(WM_KEYUP, AfxSig_vuuu, void (CCmdTarget::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() AFX_WM_(WM_CHAR, AfxSig_vuuu, void (CCmdTarget::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() AFX_WM_(WM_SYSKEYDOWN, AfxSig_vuuu, void (CCmdTarget::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_MOUSEMOVE() AFX_WM_(WM_MOUSEMOVE, AfxSig_vuPoint, void (CCmdTarget::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_WM_(WM_LBUTTONDOWN, AfxSig_vuPoint, void (CCmdTarget::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_(WM_LBUTTONUP, AfxSig_vuPoint, void (CCmdTarget::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_WM_(WM_LBUTTONDBLCLK, AfxSig_vuPoint, void (CCmdTarget::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_(WM_RBUTTONDOWN, AfxSig_vuPoint, void (CCmdTarget::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_(WM_RBUTTONUP, AfxSig_vuPoint, void (CCmdTarget::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_MOUSEWHEEL() AFX_WM_(WM_MOUSEWHEEL, AfxSig_bushPoint, BOOL (CCmdTarget::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_VSCROLL() AFX_WM_(WM_VSCROLL, AfxSig_vuuScroll, void (CCmdTarget::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_HSCROLL() AFX_WM_(WM_HSCROLL, AfxSig_vuuScroll, void (CCmdTarget::*)(UINT, UINT, CScrollBar*), OnHScroll)
