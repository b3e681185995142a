// Dialogs made from templates, modal (DoModal runs the loop in which every message is first
// pre-translated by the windows it goes to, the dialog's own step being dialog navigation) or
// modeless, with data exchange between the controls and the dialog's members.
#pragma once
#include "platform/mfc/afxwnd.h"
#include "platform/win32/dlgres.h"

namespace afx {
// Thrown by CDataExchange::Fail and caught by UpdateData; it never leaves the class library.
struct DataExchangeFailed {};
}  // namespace afx

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;

    // The control's handle, kept as the one a later validation failure puts the focus on.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Puts the focus on the last prepared control (selecting an edit's text) and ends the exchange.
    [[noreturn]] void Fail();

private:
    bool lastIsEdit_ = false;
};

// Text of a control, whole; numbers are parsed whole, else a message and Fail.
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
// A check box: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button of the group that starts with the control; -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// The selected entry's index (-1: none) and text of a combo box.
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
// Binds the control object to the dialog's control on the first exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Loading limits the edit control, or the edit field of a combo box, to that many bytes; saving
// refuses a longer text with a message.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    using CWnd::Create;
    // Templates are found in the thread's resource module, then along the extension-module chain.
    BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DLGRESOURCE* dialogTemplate, CWnd* parent = nullptr);
    BOOL InitModalIndirect(const DLGRESOURCE* dialogTemplate, CWnd* parent = nullptr);

    // The end code, or -1 when the template is missing or the dialog could not be made.
    virtual INT_PTR DoModal();
    // Loads the controls from the members (UpdateData(FALSE)); TRUE puts the focus on the first control.
    virtual BOOL OnInitDialog();
    // Saves and validates the members, then ends with IDOK; a failed validation keeps the dialog.
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result) { ::EndDialog(m_hWnd, result); }

    BOOL PreTranslateMessage(MSG* msg) override;
    void GotoDlgCtrl(CWnd* control) { SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE); }
    void NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, FALSE); }
    void PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, FALSE); }
    void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
    DWORD GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;
    const DLGRESOURCE* m_lpDialogTemplate = nullptr;

protected:
    // The owner a modal dialog disables: the parent's top-level window, else the active window.
    HWND ModalOwner() const;
    BOOL CreateFrom(const DLGRESOURCE* dialogTemplate, HINSTANCE module, CWnd* parent);

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void ModalStep(void* dialog, MSG* msg);
};
