#include "platform/mfc/afxwnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <utility>

#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxdialog.h"
#include "platform/mfc/afxmodule.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Allocated once and not freed, like the map below, so that window objects destroyed during
// program exit can still look themselves up.
std::mutex& PermanentMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Window objects bound to their handles, process-wide: a window's object is found from any thread.
std::map<HWND, CWnd*>& Permanent() {
    static auto* map = new std::map<HWND, CWnd*>;
    return *map;
}

// Owned by the thread that asked. The keys are handles and the objects are not entered in
// Permanent, so destroying one leaves its window alone.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_tempWindows;
// Temporary objects of a given control class, per handle.
thread_local std::map<std::pair<HWND, std::type_index>, std::unique_ptr<CWnd>> t_tempTyped;
// The object waiting for the next window this thread creates; CreationHook takes it and clears it.
thread_local CWnd* t_creating = nullptr;
thread_local HHOOK t_creationHook = nullptr;

// Travels as the extra argument of OnCmdMsg, carrying the header and the place for the answer. It
// lives on the caller's stack, so it is valid during that call only.
struct Notify {
    NMHDR* header;
    LRESULT* result;
};

// Relies on the WM_CTLCOLOR... messages being numbered consecutively, from message box to static
// control.
bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

}  // namespace

// Destroys the window only when this object is the permanent one for the handle. A temporary
// object also has m_hWnd set, but fails the test, so dropping it does not close somebody else's
// window.
CWnd::~CWnd() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        ::DestroyWindow(m_hWnd);
        // A routed window has cleared m_hWnd by now, through WM_NCDESTROY in AfxWndProc. It is
        // still set when the object was merely attached or the destruction failed, and the map
        // must not keep a pointer to a dead object.
        if (m_hWnd) Detach();
    }
    ReleaseAccessible();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    std::lock_guard lock(PermanentMutex());
    auto found = Permanent().find(hwnd);
    return found == Permanent().end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hwnd)) return permanent;
    auto& slot = t_tempWindows[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

CWnd* CWnd::TempOfClass(HWND hwnd, const std::type_info& type, std::unique_ptr<CWnd> (*make)()) {
    auto& slot = t_tempTyped[{hwnd, std::type_index(type)}];
    if (!slot) {
        slot = make();
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

namespace afx {
void DeleteTempGdiMaps();
void DeleteTempControlMaps();
}

void afx::DeleteTempMaps() {
    // Objects of live windows stay, so pointers to them survive an idle pass.
    std::erase_if(t_tempWindows, [](const auto& entry) { return !::IsWindow(entry.first); });
    std::erase_if(t_tempTyped, [](const auto& entry) { return !::IsWindow(entry.first.first); });
    DeleteTempGdiMaps();
    DeleteTempControlMaps();
}

// Keeps the binding one to one: an object that already has a handle is refused, and so is a handle
// that already has an object, since emplace does not overwrite.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) return FALSE;
    {
        std::lock_guard lock(PermanentMutex());
        if (!Permanent().emplace(hwnd, this).second) return FALSE;
    }
    m_hWnd = hwnd;
    // Must stay outside the locked block. Erasing runs the temporary object's destructor, which
    // calls FromHandlePermanent and takes the same non-recursive mutex. This also invalidates
    // pointers this thread got earlier from FromHandle for the handle.
    t_tempWindows.erase(hwnd);
    return TRUE;
}

// Leaves the window procedure as it is. If the window is still routed, AfxWndProc then finds no
// object and falls back to DefWindowProcA; UnsubclassWindow restores the procedure first.
HWND CWnd::Detach() {
    HWND hwnd = std::exchange(m_hWnd, nullptr);
    if (hwnd) {
        std::lock_guard lock(PermanentMutex());
        auto found = Permanent().find(hwnd);
        // The comparison keeps a temporary object from removing the binding of the permanent one.
        if (found != Permanent().end() && found->second == this) Permanent().erase(found);
    }
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!::IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
    // Runs with the handle bound but the old procedure still in place, so messages sent from an
    // override do not reach the map yet.
    PreSubclassWindow();
    auto previous = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // Saving AfxWndProc as the previous procedure would make DefWindowProc call back into
    // AfxWndProc without end, so the binding is undone instead.
    if (previous == AfxWndProc) {
        Detach();
        return FALSE;
    }
    m_pfnSuper = previous;
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    // A missing item gives a null handle, which SubclassWindow rejects.
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    // m_pfnSuper is null for a window that was only attached; its procedure was not replaced and
    // is left alone.
    if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(std::exchange(m_pfnSuper, nullptr)));
    return Detach();
}

// HCBT_CREATEWND arrives before the window gets WM_NCCREATE, so replacing the procedure here lets
// the map see the creation messages too.
LRESULT CALLBACK CWnd::CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_creating) {
        // Cleared before anything else runs, so that child windows created while this one is being
        // made are not bound to the same object.
        CWnd* wnd = std::exchange(t_creating, nullptr);
        auto hwnd = reinterpret_cast<HWND>(wParam);
        if (wnd->Attach(hwnd)) {
            wnd->PreSubclassWindow();
            wnd->m_pfnSuper = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
            ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
        }
    }
    return CallNextHookEx(t_creationHook, code, wParam, lParam);
}

void CWnd::HookWindowCreate() {
    // Limited to the current thread, and reused if a creation is already in progress.
    if (!t_creationHook) t_creationHook = SetWindowsHookExA(WH_CBT, &CWnd::CreationHook, nullptr, GetCurrentThreadId());
    t_creating = this;
}

void CWnd::UnhookWindowCreate() {
    t_creating = nullptr;
    if (t_creationHook) UnhookWindowsHookEx(std::exchange(t_creationHook, nullptr));
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
    // Converts edges to a size: left 10 and right 110 give a width of 100. The id takes the menu
    // parameter, which is where Windows expects a child's identifier.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, LPVOID param) {
    if (m_hWnd) return FALSE;
    // CREATESTRUCTA lists its members in the order cy, cx, y, x, the reverse of the parameters
    // here.
    CREATESTRUCTA cs{param, AfxGetInstanceHandle(), idOrMenu, parent, cy, cx, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    if (!PreCreateWindow(cs)) {
        // No window means no WM_NCDESTROY, so the final call is made here to let a self-deleting
        // object free itself. The object may not be touched afterwards.
        PostNcDestroy();
        return FALSE;
    }
    HookWindowCreate();
    // Takes its values from cs, not from the parameters, so that changes made by PreCreateWindow
    // count.
    HWND hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Static, and it uses no member: if a handler refused the creation, WM_NCDESTROY has already
    // run and the object may have deleted itself.
    UnhookWindowCreate();
    return hwnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND hwnd = m_hWnd;
    // Read before the call, because a routed window's object may delete itself during it. The test
    // below checks this copy before m_hWnd, so members are read only when the window was not
    // routed.
    bool routed = m_pfnSuper != nullptr;
    BOOL destroyed = ::DestroyWindow(hwnd);
    // A window that was only attached sends its last message elsewhere.
    if (destroyed && !routed && m_hWnd == hwnd) Detach();
    return destroyed;
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    // Sending a message from a handler re-enters this procedure. If a WM_SIZE handler sets the
    // window text, current_ describes WM_SETTEXT meanwhile, and is put back so that Default in the
    // outer handler still passes on WM_SIZE.
    CWnd::Current saved = std::exchange(wnd->current_, CWnd::Current{message, wParam, lParam});
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is gone: unbind the object, which may delete itself.
        if (CWnd::FromHandlePermanent(hwnd) == wnd) {
            // The order matters: the accessible object is cut off and the handle unbound while the
            // object surely exists, and PostNcDestroy comes last because it may delete it.
            wnd->ReleaseAccessible();
            wnd->m_pfnSuper = nullptr;
            wnd->Detach();
            wnd->PostNcDestroy();
        }
        return result;
    }
    // A handler may have destroyed the window, and with it an object that deletes itself.
    if (CWnd::FromHandlePermanent(hwnd) == wnd) wnd->current_ = saved;
    return result;
}

namespace {
IAccessible* NewWindowAccessible(CWnd* wnd);
BSTR AllocBstr(LPCSTR text);
}  // namespace

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // OBJID_CLIENT is the LONG value -4. Cutting lParam to 32 bits makes the comparison hold
    // whether the upper half arrived as zeros or as ones.
    if (message == WM_GETOBJECT && m_bEnableActiveAccessibility && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        // Made on the first request and shared by later ones; it starts with the one reference the
        // window keeps.
        if (!accessible_) accessible_ = NewWindowAccessible(this);
        accessible_->AddRef();  // the asker's reference
        m_pStdObject = accessible_;
        return reinterpret_cast<LRESULT>(accessible_);
    }
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_pfnSuper ? ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam)
                      : ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message with its original parameters, so arguments a handler changed locally have no
// effect on the default handling.
LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = FromHandlePermanent(hwnd); wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        // Tested after the window had its turn, so stop itself is included. GetParent also returns
        // the owner of a popup, so without a stop the walk can go on from a dialog to its owner. A
        // message without a window ends the walk at once.
        if (hwnd == stop) break;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    auto control = reinterpret_cast<HWND>(lParam);
    // Menu and accelerator commands have no control handle. Their high word (0 or 1) is not a
    // notification code, so both are sent as CN_COMMAND.
    if (!control) return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    LRESULT ignored = 0;
    // The control's own object is asked first; if it takes the notification, the parent's map does
    // not see it.
    if (CWnd* child = FromHandlePermanent(control); child && child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored))
        return TRUE;
    return OnCmdMsg(id, HIWORD(wParam), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return FALSE;
    if (CWnd* child = FromHandlePermanent(header->hwndFrom); child && child->OnChildNotify(WM_NOTIFY, 0, lParam, result))
        return TRUE;
    Notify notify{header, result};
    // The code's low 16 bits and WM_NOTIFY are packed into one number, which keeps these apart
    // from WM_COMMAND codes. NM_CLICK is -2, so the low word is 0xFFFE and the result 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY), &notify, nullptr);
}

// Reflected notifications use id 0, since the control is handling its own message, and add
// WM_REFLECT_BASE so they cannot be confused with entries for its children. Other messages, such
// as WM_DRAWITEM, return FALSE here and are left to overrides.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND)
        return OnCmdMsg(0, MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        Notify notify{header, result};
        return OnCmdMsg(0, MAKELONG(static_cast<WORD>(header->code), WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        // FALSE sends an untaken command on to the default procedure in WindowProc.
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        *result = 0;
        return OnNotify(wParam, lParam, result);
    }
    if (message == WM_DRAWITEM && lParam) {
        // Handed back to the control it is about first.
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (CWnd* child = FromHandlePermanent(item->hwndItem); child && child->OnChildNotify(message, wParam, lParam, result))
            return TRUE;
    }
    // One WM_CTLCOLOR entry serves the whole range of colour messages; the handler learns which
    // kind it was from its last argument.
    const AFX_MSGMAP_ENTRY* entry = FindEntry(IsCtlColor(message) ? WM_CTLCOLOR : message, 0, 0);
    if (!entry) return FALSE;
    AFX_PMSG pfn = entry->pfn;
    LRESULT r = 0;
    // nSig tells which function type pfn really has and how to unpack the parameters. An entry
    // whose signature does not match its handler would be called with the wrong arguments.
    // Handlers returning void leave the answer 0 unless the case sets it.
    switch (entry->nSig) {
        case AfxSig_lwl: r = (this->*AfxHandler<LRESULT(WPARAM, LPARAM)>(pfn))(wParam, lParam); break;
        case AfxSig_vv: (this->*pfn)(); break;
        case AfxSig_vTimer: (this->*AfxHandler<void(UINT_PTR)>(pfn))(wParam); break;
        case AfxSig_vuPoint: (this->*AfxHandler<void(UINT, CPoint)>(pfn))(static_cast<UINT>(wParam), CPoint(lParam)); break;
        case AfxSig_vuuu:
            (this->*AfxHandler<void(UINT, UINT, UINT)>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            break;
        case AfxSig_vuii:
            (this->*AfxHandler<void(UINT, int, int)>(pfn))(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                                                           static_cast<short>(HIWORD(lParam)));
            break;
        // Coordinates are signed 16-bit halves: -5 arrives as 0xFFFB, which would read as 65531
        // without the cast to short.
        case AfxSig_vii:
            (this->*AfxHandler<void(int, int)>(pfn))(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            break;
        case AfxSig_vWndPoint:
            (this->*AfxHandler<void(CWnd*, CPoint)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(lParam));
            break;
        case AfxSig_bHelpInfo: r = (this->*AfxHandler<BOOL(HELPINFO*)>(pfn))(reinterpret_cast<HELPINFO*>(lParam)); break;
        case AfxSig_vWnd:
            (this->*AfxHandler<void(CWnd*)>(pfn))(FromHandle(reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? lParam : static_cast<LPARAM>(wParam))));
            break;
        case AfxSig_iCreate: r = (this->*AfxHandler<int(CREATESTRUCTA*)>(pfn))(reinterpret_cast<CREATESTRUCTA*>(lParam)); break;
        case AfxSig_hbrCtlColor:
            // The subtraction yields the CTLCOLOR_ constants: WM_CTLCOLOREDIT (0x0133) minus
            // WM_CTLCOLORMSGBOX (0x0132) is 1, CTLCOLOR_EDIT.
            r = reinterpret_cast<LRESULT>((this->*AfxHandler<HBRUSH(CDC*, CWnd*, UINT)>(pfn))(
                CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)),
                message - WM_CTLCOLORMSGBOX));
            break;
        case AfxSig_vbu: (this->*AfxHandler<void(BOOL, UINT)>(pfn))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); break;
        case AfxSig_vul: (this->*AfxHandler<void(UINT, LPARAM)>(pfn))(static_cast<UINT>(wParam), lParam); break;
        case AfxSig_bWnduu:
            r = (this->*AfxHandler<BOOL(CWnd*, UINT, UINT)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
            break;
        case AfxSig_vDrawItem:
            (this->*AfxHandler<void(int, DRAWITEMSTRUCT*)>(pfn))(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            // TRUE tells the sender that the item was drawn, as the handler itself returns
            // nothing.
            r = TRUE;
            break;
        case AfxSig_vMeasureItem:
            (this->*AfxHandler<void(int, MEASUREITEMSTRUCT*)>(pfn))(static_cast<int>(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            r = TRUE;
            break;
        case AfxSig_uv: r = (this->*AfxHandler<UINT()>(pfn))(); break;
        case AfxSig_bDC: r = (this->*AfxHandler<BOOL(CDC*)>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); break;
        case AfxSig_vuWndb:
            (this->*AfxHandler<void(UINT, CWnd*, BOOL)>(pfn))(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
            break;
        case AfxSig_vMinMax: (this->*AfxHandler<void(MINMAXINFO*)>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam)); break;
        case AfxSig_bushPoint:
            // The wheel distance is signed: one notch towards the user is 0xFF88, which is -120 as
            // a short.
            r = (this->*AfxHandler<BOOL(UINT, short, CPoint)>(pfn))(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), CPoint(lParam));
            break;
        case AfxSig_vuuScroll: {
            // lParam is null when the window's own scroll bar moved, and the handler then gets a
            // null bar.
            auto* bar = lParam ? FromHandleAs<CScrollBar>(reinterpret_cast<HWND>(lParam)) : nullptr;
            (this->*AfxHandler<void(UINT, UINT, CScrollBar*)>(pfn))(LOWORD(wParam), HIWORD(wParam), bar);
            break;
        }
        // An unknown signature counts as not handled, so the message still gets its default
        // handling.
        default: return FALSE;
    }
    *result = r;
    return TRUE;
}

void CWnd::OnNcDestroy() { Default(); }

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    // A failed check anywhere inside DoDataExchange leaves it by exception, skipping the remaining
    // fields. Nothing is rolled back here: members already filled keep their new values.
    try {
        DoDataExchange(&exchange);
    } catch (const afx::DataExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::GetWindowText(CString& text) const {
    int length = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, text.GetBufferSetLength(length), length + 1);
    // The reported length may exceed the text actually copied, so the string's length is settled
    // again after the copy.
    text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) {
        FromHandle(item)->GetWindowText(text);
    } else {
        // Clears the caller's string when the item does not exist, so that old text is not taken
        // for the item's.
        text.Empty();
    }
    return text.GetLength();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetStyle();
    // Removes before adding, so a bit in both masks ends up set: style 5, remove 4, add 6 gives 7.
    // When nothing changes, SetWindowPos is skipped as well, whatever the flags.
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetExStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

// Treats the rectangle as two points, with null standing for the screen. Mapping both in one call
// lets Windows keep left and right in order for mirrored windows, which converting the corners
// separately would not.
void CWnd::ScreenToClient(RECT* rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2); }

void CWnd::ClientToScreen(RECT* rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2); }

void CWnd::CenterWindow(CWnd* alternate) {
    HWND over = alternate ? alternate->m_hWnd : nullptr;
    // A child is centred over its parent, another window over its owner.
    if (!over) over = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    CRect area;
    // A hidden or minimized window has no useful position on screen, so the work area takes its
    // place.
    if (over && ::IsWindowVisible(over) && !::IsIconic(over)) {
        ::GetWindowRect(over, &area);
    } else {
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    CRect self;
    ::GetWindowRect(m_hWnd, &self);
    // With an area from 100 to 500 and a window 300 wide, the left edge is 100 + (400 - 300) / 2 =
    // 150. A window wider than the area sticks out on both sides.
    CPoint origin(area.left + (area.Width() - self.Width()) / 2, area.top + (area.Height() - self.Height()) / 2);
    // SetWindowPos places a child in its parent's client coordinates, while the origin was
    // computed in screen coordinates.
    if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &origin);
    ::SetWindowPos(m_hWnd, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static auto* mutex = new std::mutex;
    // The returned name points into this set. Its elements do not move when others are added, and
    // the set is not destroyed, so the pointer stays usable.
    static auto* names = new std::set<std::string>;
    char name[96];
    // The name is built from all four arguments, so equal arguments find the same class and
    // different ones get their own.
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    // Held through the registration, so another thread cannot get the name before the class
    // exists.
    std::lock_guard lock(*mutex);
    auto [entry, added] = names->insert(name);
    if (added) {
        WNDCLASSA wc{};
        wc.style = classStyle;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = entry->c_str();
        if (!::RegisterClassA(&wc)) {
            // Forgets the name so that a later call tries to register again.
            names->erase(entry);
            return nullptr;
        }
    }
    return entry->c_str();
}

// ---- Accessibility ------------------------------------------------------------------------------

namespace {

// A window's object for screen readers; it answers through the window while the window lives.
class CWndAccessible final : public IAccessible {
public:
    explicit CWndAccessible(CWnd* wnd) : wnd_(wnd) {}
    ULONG AddRef() override { return ++references_; }
    // Clients may hold references longer than the window lives, so the object is deleted by its
    // last Release, not by the window.
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        return wnd_ ? wnd_->get_accName(child, name) : E_FAIL;
    }
    HRESULT get_accValue(VARIANT child, BSTR* value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        return wnd_ ? wnd_->get_accValue(child, value) : E_FAIL;
    }
    // After this the object answers E_FAIL instead of reaching a window object that may be gone.
    void Disconnect() { wnd_ = nullptr; }

private:
    CWnd* wnd_;
    ULONG references_ = 1;  // the window's
};

// The object a window gives to screen readers, with the window's reference.
IAccessible* NewWindowAccessible(CWnd* wnd) { return new CWndAccessible(wnd); }

// A BSTR of the text (empty for null), from the current code page; null when out of memory.
BSTR AllocBstr(LPCSTR text) {
    if (!text || !*text) return SysAllocStringLen(nullptr, 0);
    // Passing -1 counts the terminator: "abc" gives 4. SysAllocStringLen takes 3 and adds room for
    // the terminator itself, so the second conversion may write all 4.
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) return nullptr;
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
    if (result) MultiByteToWideChar(CP_ACP, 0, text, -1, result, length);
    return result;
}

}  // namespace

// Disconnects before releasing, because a client's reference can keep the object alive. A second
// call, as from the destructor after WM_NCDESTROY, finds accessible_ null and does nothing more.
void CWnd::ReleaseAccessible() {
    m_pStdObject = nullptr;
    if (!accessible_) return;
    static_cast<CWndAccessible*>(accessible_)->Disconnect();
    std::exchange(accessible_, nullptr)->Release();
}

HRESULT CWnd::get_accName(VARIANT, BSTR* name) {
    if (!name) return E_POINTER;
    CString text;
    GetWindowText(text);
    *name = AllocBstr(text);
    // An empty title still gives a non-null BSTR, so null here means that the allocation or
    // conversion failed.
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT CWnd::get_accValue(VARIANT, BSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return S_FALSE;
}
