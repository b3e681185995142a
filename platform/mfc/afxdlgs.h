// CFileDialog: the file-open common dialog as a class-library dialog. The object routes the
// dialog's messages through its map while the dialog runs; OnInitDialog runs once the common
// dialog has filled its controls, and OnFileNameOK decides on each file name chosen. OK and
// Cancel go to the common dialog's own handling. Only the open dialog exists.
#pragma once
#include <string>

#include "platform/mfc/afxdialog.h"
#include "platform/win32/commdlg.h"

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // The filter is pairs of texts separated by '|' ("Text files (*.txt)|*.txt||"). The hook
    // and OFN_EXPLORER are added to the flags; the dialog shows the old style either way.
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                         CWnd* parent = nullptr);

    // IDOK when a file name was accepted, else IDCANCEL (CommDlgExtendedError tells a failure).
    INT_PTR DoModal() override;
    // The chosen path (m_ofn.lpstrFile) and its name (m_ofn.lpstrFileTitle).
    CString GetPathName() const { return CString(m_ofn.lpstrFile); }
    CString GetFileName() const { return CString(m_ofn.lpstrFileTitle); }

    OPENFILENAMEA m_ofn{};
    BOOL m_bOpenFileDialog;

protected:
    // Nonzero keeps the dialog open; the chosen path is in m_ofn.lpstrFile.
    virtual BOOL OnFileNameOK() { return FALSE; }
    void OnOK() override { Default(); }
    void OnCancel() override { Default(); }

    CHAR m_szFileTitle[64] = "";
    CHAR m_szFileName[MAX_PATH] = "";

private:
    static UINT_PTR CALLBACK HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::string filter_;
};
