/*
 * Runs template dialogs and moves data between their controls and members. Creation is bracketed
 * by HookWindowCreate and UnhookWindowCreate, and at WM_INITDIALOG DialogProc looks up the object
 * for the window and calls OnInitDialog, which loads the controls. OnOK runs the exchange the
 * other way and closes the dialog only if that succeeds. The DDX and DDV functions share one
 * CDataExchange, which holds the direction and the last prepared control, so a validation has to
 * follow the exchange of the control it checks.
 */
#include "platform/mfc/afxdialog.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxthread.h"
#include "platform/win32/headless.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

// Shows a validation message over the dialog.
void Complain(CDataExchange* dx, const char* text) {
    ::MessageBoxA(dx->m_pDlgWnd->m_hWnd, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// A whole decimal number of the type's range, or false.
template <class T>
bool ParseWhole(const CString& text, T& value) {
    CString trimmed(text);
    trimmed.Trim();
    if (trimmed.IsEmpty()) return false;
    // strtoll reports overflow only through errno, so an old value has to be cleared first.
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(trimmed, &end, 10);
    // Parsing must have reached the end of the text: "12a" stops at the "a" and is refused.
    if (errno || *end) return false;
    if constexpr (std::is_signed_v<T>) {
        // The parse is wider than an int, so 2147483648 gets this far and is refused here.
        if (parsed < std::numeric_limits<T>::min() || parsed > std::numeric_limits<T>::max()) return false;
    } else {
        // The sign is tested first because the cast would turn -1 into a huge positive number. For
        // a 32-bit UINT, 4294967295 passes and 4294967296 does not.
        if (parsed < 0 || static_cast<unsigned long long>(parsed) > std::numeric_limits<T>::max()) return false;
    }
    value = static_cast<T>(parsed);
    return true;
}

// Loading writes the number as text, and saving parses it back. The value changes only when the
// parse succeeds, so after a failure it still holds the old number.
template <class T>
void ExchangeNumber(CDataExchange* dx, int id, T& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowTextA(control, std::to_string(value).c_str());
        return;
    }
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    if (!ParseWhole(text, value)) {
        // The message comes before Fail, which moves the focus and throws, so nothing after Fail
        // would run.
        Complain(dx, "Please enter a whole number.");
        dx->Fail();
    }
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
    m_hWndLastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    lastIsEdit_ = false;
    return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag for controls of other kinds.
    lastIsEdit_ = true;
    return m_hWndLastControl;
}

void CDataExchange::Fail() {
    // While loading, the focus stays where it is and only the exception is raised.
    if (m_hWndLastControl && m_bSaveAndValidate) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so typing replaces the rejected entry.
        if (lastIsEdit_) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw afx::DataExchangeFailed{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        CWnd::FromHandle(control)->GetWindowText(value);
    else
        ::SetWindowTextA(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeNumber(dx, id, value); }

void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeNumber(dx, id, value); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// Walks the sibling windows from the first button until one with WS_GROUP starts the next group.
// Every sibling passed counts towards the index, so other controls must not stand between the
// buttons. With the second of three checked, saving gives 1; loading 1 checks the second and
// unchecks the others.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    // Remains -1 if no button turns out to be checked.
    if (dx->m_bSaveAndValidate) value = -1;
    for (int index = 0; control; ++index) {
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        control = ::GetWindow(control, GW_HWNDNEXT);
        if (!control || (::GetWindowLongA(control, GWL_STYLE) & WS_GROUP)) break;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

// CB_SELECTSTRING accepts an entry that merely begins with the text, ignoring case, so loading
// "Red" can select "Reddish". The text is set directly only when no entry matches.
void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        CWnd::FromHandle(control)->GetWindowText(value);
    } else if (::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.operator const char*())) == CB_ERR) {
        ::SetWindowTextA(control, value);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A bound control returns before PrepareCtrl, so later exchanges leave the last prepared
    // control unchanged.
    if (control.m_hWnd) return;
    HWND item = dx->PrepareCtrl(id);
    if (!item || !control.SubclassWindow(item)) dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (!dx->m_bSaveAndValidate) {
        // Both limits: an edit control takes the one, a combo box (also an extended one) the other.
        if (dx->m_hWndLastControl) {
            ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
            ::SendMessageA(dx->m_hWndLastControl, CB_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        }
        return;
    }
    // A text of exactly maxChars bytes is accepted.
    if (value.GetLength() > maxChars) {
        CString text;
        text.Format("Please enter no more than %d characters.", maxChars);
        Complain(dx, text);
        dx->Fail();
    }
}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(static_cast<WORD>(templateId))), m_nIDHelp(templateId), m_pParentWnd(parent) {}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    // FALSE leaves every other message to the default dialog handling.
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hwnd));
    // With no CDialog for the window, TRUE lets the system set the initial focus.
    return dialog ? dialog->OnInitDialog() : TRUE;
}

void CDialog::ModalStep(void* context, MSG* msg) {
    (void)context;
    // A message consumed here is neither translated nor dispatched.
    if (afx::PreTranslate(msg)) return;
    ::TranslateMessage(msg);
    ::DispatchMessageA(msg);
}

HWND CDialog::ModalOwner() const {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    // The parent may be a child window, so its top-level ancestor is taken as the owner.
    return parent ? ::GetAncestor(parent, GA_ROOT) : nullptr;
}

BOOL CDialog::CreateFrom(const DLGRESOURCE* dialogTemplate, HINSTANCE module, CWnd* parent) {
    if (!dialogTemplate || m_hWnd) return FALSE;
    // A null parent keeps the one given to the constructor.
    if (parent) m_pParentWnd = parent;
    HookWindowCreate();
    HWND hwnd = ::CreateDialogIndirectParamA(module, dialogTemplate, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr,
                                             &CDialog::DialogProc, 0);
    UnhookWindowCreate();
    return hwnd != nullptr;
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
    HINSTANCE module = nullptr;
    const DLGRESOURCE* found = afx::FindDialogTemplate(templateName, &module);
    // The stored name changes only when the template exists, so a failed call leaves the old one
    // usable.
    if (found) m_lpszTemplateName = templateName;
    return CreateFrom(found, module, parent);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    return Create(MAKEINTRESOURCEA(static_cast<WORD>(templateId)), parent);
}

BOOL CDialog::CreateIndirect(const DLGRESOURCE* dialogTemplate, CWnd* parent) {
    return CreateFrom(dialogTemplate, AfxGetResourceHandle(), parent);
}

BOOL CDialog::InitModalIndirect(const DLGRESOURCE* dialogTemplate, CWnd* parent) {
    m_lpDialogTemplate = dialogTemplate;
    if (parent) m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal() {
    HINSTANCE module = AfxGetResourceHandle();
    // A template set by InitModalIndirect wins over the name and is used with the resource module.
    // Otherwise the search may set the module to the one where the template was found.
    const DLGRESOURCE* found = m_lpDialogTemplate;
    if (!found) found = afx::FindDialogTemplate(m_lpszTemplateName, &module);
    if (!found || m_hWnd) return -1;
    HookWindowCreate();
    INT_PTR result =
        headless::RunModalDialog(module, found, ModalOwner(), &CDialog::DialogProc, 0, &CDialog::ModalStep, this);
    UnhookWindowCreate();
    return result;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// IsDialogMessageA handles keys such as Tab, Enter and Esc, and its nonzero result marks the
// message as consumed.
BOOL CDialog::PreTranslateMessage(MSG* msg) { return ::IsDialogMessageA(m_hWnd, msg); }
