/*
 * Turns the older, non-Explorer open dialog into a folder picker. A placeholder file name lets OK
 * succeed without a chosen file, and OnFileNameOK strips it again to get the browsed folder. Text
 * set on the label stc1 is mirrored into the folder box, where the user may also type. OK either
 * rewrites that box and keeps the dialog open, or validates the path and returns it in m_strFolder
 * and the system's file buffer.
 */
#include "foundation/createfolderdialog.h"

#include <algorithm>
#include <cstring>

#include "foundation/npathutils.h"
#include "foundation/nresource.h"
#include "foundation/vorlixglobals.h"
#include "foundation/vorlixmodule.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/win32/commdlg.h"
#include "platform/win32/dlgres.h"
#include "resources/resource.h"

namespace
{

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool HasSeparator(const CString& text)
{
    const char* p = text;
    return std::strpbrk(p, "/\\") != nullptr;
}

bool IsBareDrive(const CString& text)
{
    return text.GetLength() == 2 && text[1] == ':';
}

// The controls of the older open dialog that the picker keeps.
constexpr int kShownControls[] = {IDOK, IDCANCEL, psh14, stc3, IDC_FOLDER_NAME, lst2, stc4, cmb2};

} // namespace

// ---- NStaticCC ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(NStaticCC, CStatic)

BEGIN_MESSAGE_MAP(NStaticCC, CStatic)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

void NStaticCC::SetEditTarget(CCreateFolderDialog* folderDialog)
{
    m_pFolderDialog = folderDialog;
    // The label may already hold text, so it is copied at once instead of waiting for the next
    // WM_SETTEXT.
    if (m_pFolderDialog != nullptr) {
        CString text;
        GetWindowText(text);
        m_pFolderDialog->SetEditText(text);
    }
}

LRESULT NStaticCC::OnSetText(WPARAM, LPARAM lParam)
{
    if (m_pFolderDialog != nullptr) {
        const char* text = reinterpret_cast<const char*>(lParam);
        m_pFolderDialog->SetEditText(CString(text != nullptr ? text : ""));
    }
    // The label still has to store and draw the text itself, so the message goes on to the default
    // handling.
    return Default();
}

// ---- CCreateFolderDialog -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCreateFolderDialog, CFileDialog)

CCreateFolderDialog::CCreateFolderDialog(CWnd* parent, const char* initialFolder, const char* title, DWORD flags)
    : CFileDialog(TRUE, nullptr, nullptr, flags, nullptr, parent),
      m_strInitialFolder(initialFolder != nullptr ? initialFolder : ""),
      m_strDialogTitle(title != nullptr ? title : "")
{
    // With OFN_EXPLORER set, the system would treat the template as a child pane of the newer
    // dialog instead of a replacement for the whole older one.
    m_ofn.Flags &= ~OFN_EXPLORER;
    // A localized library without the template leaves it to the library's own resources.
    m_ofn.hInstance = GetLocalizedResourceHandle();
    if (FindDialogResource(m_ofn.hInstance, IDD_CHOOSE_FOLDER) == nullptr) {
        m_ofn.hInstance = GetLibraryModuleHandle();
    }
    m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_CHOOSE_FOLDER);
    // The system dialog borrows the two texts' buffers for its life.
    m_ofn.lpstrInitialDir = m_strInitialFolder.GetBuffer();
    m_ofn.lpstrTitle = m_strDialogTitle.GetBuffer();
    // A folder too long for the file buffer leaves it empty; OnFileNameOK refuses it.
    const size_t length = std::strlen(m_ofn.lpstrInitialDir);
    if (length < sizeof m_szFileName) {
        std::memcpy(m_szFileName, m_ofn.lpstrInitialDir, length + 1);
    }
}

CCreateFolderDialog::~CCreateFolderDialog()
{
    // The structure lets go of the borrowed buffers before the strings take them back.
    m_ofn.lpstrInitialDir = nullptr;
    m_ofn.lpstrTitle = nullptr;
    m_strInitialFolder.ReleaseBuffer();
    m_strDialogTitle.ReleaseBuffer();
}

BOOL CCreateFolderDialog::OnInitDialog()
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::ShowWindow(child, SW_HIDE);
    }
    for (int id : kShownControls) {
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_SHOWNA);
    }
    ::SetFocus(::GetDlgItem(m_hWnd, lst2));
    // On OK the system dialog then returns the browsed folder, a backslash and this name.
    ::SetDlgItemTextA(m_hWnd, edt1, g_strFolderPickerFileName);
    // The box is subclassed before the label, because SetEditTarget writes into it immediately and
    // SetEditText does nothing while the box has no window.
    m_edit.SubclassDlgItem(IDC_FOLDER_NAME, this);
    if (m_static.SubclassDlgItem(stc1, this)) {
        m_static.SetEditTarget(this);
    }
    CFileDialog::OnInitDialog();
    // FALSE keeps the focus that was set on the folder list above.
    return FALSE;
}

// TRUE keeps the dialog open, FALSE accepts the path. Several branches only put a completed path
// into the box, so the user sees it and confirms with a second OK.
BOOL CCreateFolderDialog::OnFileNameOK()
{
    CString path(m_ofn.lpstrFile);
    const CString& dummy = g_strFolderPickerFileName;
    // Index where the placeholder would start. If it were "name", "C:\data\name" would give 12 - 4
    // = 8; the separator is at 7, and Left(7) leaves "C:\data".
    const int dummyAt = path.GetLength() - dummy.GetLength();
    const bool browsed = path == dummy ||
                         (dummyAt > 0 && IsSeparator(path[dummyAt - 1]) && path.Mid(dummyAt) == dummy);
    if (!browsed && path.IsEmpty() && m_hWnd == nullptr) {
        path = m_strInitialFolder;  // a folder too long for the file buffer
    }
    if (browsed) {
        path = path.Left(std::max(dummyAt - 1, 0));
        CString typed;
        if (m_edit.GetSafeHwnd() != nullptr) {
            m_edit.GetWindowText(typed);
        }
        if (typed.IsEmpty()) {
            // Stripping the separator turns a root such as "C:\" into "C:", which means the
            // drive's current directory, so the backslash is put back.
            if (IsBareDrive(path)) {
                path += "\\";
            }
            PutIntoFolderBox(path);
            return TRUE;
        }
        if (IsBareDrive(typed)) {
            PutIntoFolderBox(typed + "\\");
            return TRUE;
        }
        // Typed text that contains "..." or equals the browsed folder leaves path as the browsed
        // folder. A bare name is appended to it: "new" under "C:\data" becomes "C:\data/new".
        // Other text replaces the path.
        if (typed.Find("...") < 0 && typed != path) {
            if (!HasSeparator(typed) && typed.Find(':') < 0) {
                const bool endsWithSeparator = !path.IsEmpty() && IsSeparator(path[path.GetLength() - 1]);
                PutIntoFolderBox(path + (endsWithSeparator ? "" : "/") + typed);
                return TRUE;
            }
            path = typed;
        }
    }

    NResource resources(AfxGetResourceHandle(), 1);
    CString message;
    // This catches input such as "D:new", which has a colon but no separator and so depends on a
    // current directory.
    if (!HasSeparator(path)) {
        AfxFormatString1(message, IDS_FOLDER_RELATIVE, path);
        AfxMessageBox(message, MB_ICONSTOP);
        return TRUE;
    }
    // The strict comparison leaves room for the NUL that the copy below includes, and validation
    // runs only for a path that fits.
    if (path.GetLength() < static_cast<int>(m_ofn.nMaxFile) && NValidatePathWithCreate(path, this)) {
        m_strFolder = path;
        std::memcpy(m_ofn.lpstrFile, static_cast<const char*>(path), static_cast<size_t>(path.GetLength()) + 1);
        if (m_ofn.lpstrFileTitle != nullptr && m_ofn.nMaxFileTitle > 0) {
            m_ofn.lpstrFileTitle[0] = 0;
        }
        return FALSE;
    }
    AfxFormatString1(message, IDS_PATH_INVALID, path);
    AfxMessageBox(message, MB_ICONSTOP);
    return TRUE;
}

void CCreateFolderDialog::SetEditText(CString text)
{
    // The label can pass text on before the box is subclassed; such text is dropped.
    if (m_edit.GetSafeHwnd() != nullptr) {
        m_edit.SetWindowText(text);
    }
}

void CCreateFolderDialog::PutIntoFolderBox(const CString& text)
{
    SetEditText(text);
    if (m_edit.GetSafeHwnd() != nullptr) {
        // The caret goes to the end, ready for the user to extend the path.
        m_edit.SetSel(text.GetLength(), text.GetLength());
        m_edit.SetFocus();
    }
}
