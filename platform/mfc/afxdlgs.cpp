/*
 * Presents the common file-open dialog as a CDialog. The constructor points m_ofn at the object's
 * own buffers, DoModal passes it to GetOpenFileNameA, and HookProc forwards initialization and
 * file acceptance to virtual methods.
 */
#include "platform/mfc/afxdlgs.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : m_bOpenFileDialog(openFileDialog) {
    m_pParentWnd = parent;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.lpstrDefExt = defaultExtension;
    m_ofn.Flags = flags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = &CFileDialog::HookProc;
    if (fileName) {
        // Cuts a long name to leave room for the NUL: with MAX_PATH at 260, a 300-byte name keeps
        // its first 259 bytes.
        size_t n = std::min(std::strlen(fileName), sizeof m_szFileName - 1);
        std::memcpy(m_szFileName, fileName, n);
        m_szFileName[n] = 0;
    }
    if (filter) {
        // "|" ends each text; the list ends with a second NUL.
        filter_ = filter;
        std::replace(filter_.begin(), filter_.end(), '|', '\0');
        filter_.append(2, '\0');
        // The pointer refers to filter_'s own storage, so filter_ must not change while m_ofn is
        // in use.
        m_ofn.lpstrFilter = filter_.c_str();
    }
}

INT_PTR CFileDialog::DoModal() {
    if (m_hWnd) return -1;
    m_ofn.hwndOwner = ModalOwner();
    HookWindowCreate();
    BOOL chosen = ::GetOpenFileNameA(&m_ofn);
    UnhookWindowCreate();
    return chosen ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    // The number of a registered message is known only at run time, so it is fetched once and
    // kept.
    static const UINT fileOk = ::RegisterWindowMessageA(FILEOKSTRINGA);
    if (message != WM_INITDIALOG && message != fileOk) return 0;
    auto* dialog = DYNAMIC_DOWNCAST(CFileDialog, CWnd::FromHandlePermanent(hwnd));
    // Without an object, initialization keeps the default focus and a chosen file name is
    // accepted.
    if (!dialog) return message == WM_INITDIALOG;
    return static_cast<UINT_PTR>(message == WM_INITDIALOG ? dialog->OnInitDialog() : dialog->OnFileNameOK());
}
