// The folder picker: the system's older file-open dialog on the library's own template, where the
// user browses to a folder or types one into the folder box; OK checks the folder and offers to
// create it. The users manager also calls OnFileNameOK on a picker it never shows, as a checker of
// a typed folder.
#pragma once

#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxdlgs.h"

class CCreateFolderDialog;

// The picker's current-folder label: every text the system dialog writes into it is copied into
// the picker's folder box.
class NStaticCC : public CStatic
{
    DECLARE_DYNAMIC(NStaticCC)

public:
    NStaticCC() = default;
    ~NStaticCC() override = default;

    // Copies the label's current text into the picker's folder box at once.
    void SetEditTarget(CCreateFolderDialog* folderDialog);

protected:
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    CCreateFolderDialog* m_pFolderDialog = nullptr;
};

class CCreateFolderDialog : public CFileDialog
{
    DECLARE_DYNAMIC(CCreateFolderDialog)

public:
    // The caller's flags must hold OFN_ENABLETEMPLATE for the picker's template to be used.
    CCreateFolderDialog(CWnd* parent, const char* initialFolder, const char* title, DWORD flags);
    ~CCreateFolderDialog() override;
    CCreateFolderDialog(const CCreateFolderDialog&) = delete;
    CCreateFolderDialog& operator=(const CCreateFolderDialog&) = delete;

    BOOL OnInitDialog() override;
    // Nonzero keeps the picker open; 0 accepts the folder, which GetFolder then gives.
    BOOL OnFileNameOK() override;

    // Sets the folder box's text while the box has a window.
    void SetEditText(CString text);
    CString GetFolder() { return m_strFolder; }

private:
    // Puts the text into the folder box with the caret at its end.
    void PutIntoFolderBox(const CString& text);

    CString m_strInitialFolder;
    CString m_strDialogTitle;
    CString m_strFolder;
    NStaticCC m_static;
    CEdit m_edit;
};
