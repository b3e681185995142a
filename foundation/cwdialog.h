// The base of the library's dialogs and of its hosts' dialogs. It gives a dialog the title bar's
// help button and sends the two help gestures to the library's compiled help file: F1, or the help
// button followed by a click on a control, opens the help file at its start page; a right click
// (or Shift+F10) on a control shows the What's-This popup of that control, looked up in the
// library's fixed table of control ids and help ids.
#pragma once

#include "platform/mfc/afxdialog.h"

class CWDialog : public CDialog
{
public:
    CWDialog();
    explicit CWDialog(const char* templateName, CWnd* parent = nullptr);
    explicit CWDialog(UINT templateId, CWnd* parent = nullptr);
    ~CWDialog() override;

    // The class library's start-up of the dialog, then the help button (WS_EX_CONTEXTHELP).
    BOOL OnInitDialog() override;
    // The class library's start-up alone: derived dialogs that want no help button (the about box)
    // call it from their OnInitDialog in place of CWDialog::OnInitDialog.
    virtual BOOL OnInitAboutDialog();

    // Kept for the hosts that call them; no message reaches them.
    LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
    LRESULT OnHelpContextMenu(WPARAM wParam, LPARAM lParam);

protected:
    // WM_CONTEXTMENU: the What's-This popup of the control under the point.
    void OnContextMenu(CWnd* window, CPoint point);
    // WM_HELP: opens the help file for a window's request; menus go to the class library.
    BOOL OnHelpInfo(HELPINFO* info);
    // The class library's command help: nothing further for these dialogs.
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// The class library's command-help message, which CWDialog answers with 1.
constexpr UINT WM_COMMANDHELP = 0x0365;

// The What's-This table: pairs of a control id and a help id, ended by a pair of zeros.
const DWORD* GetVorlixHelpIdTable();
