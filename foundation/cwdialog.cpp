#include "foundation/cwdialog.h"

#include "foundation/vorlixhelp.h"
#include "platform/win32/htmlhelp.h"

namespace {

// Control id, help id; the controls of the login, accounts, users, user entry, login status,
// login error and object picker dialogs. 3434 is both the status window's Skip All button and the
// picker's Add Directly Related button; 3106 is the picker's context menu.
const DWORD kHelpIds[] = {
    3400, 65640,  3401, 65642,  3441, 66693,  3471, 66694,  3455, 66695,  3454, 66696,  3402, 68749,
    3475, 68750,  3450, 66697,  3451, 66698,  9844, 66699,  9845, 66700,  9847, 134082, 9846, 134083,
    3453, 134085, 3467, 68556,  3458, 68557,  3459, 68558,  3460, 68559,  3461, 68560,  3462, 68561,
    3463, 68562,  3465, 68616,  3435, 68748,  3437, 68747,  3438, 68745,  3436, 68744,  3434, 68743,
    1157, 68617,  1158, 134177, 1160, 68642,  1159, 134209, 3425, 68674,  3426, 68736,  3427, 68737,
    3428, 68738,  3432, 68739,  3429, 68740,  3433, 68741,  3106, 68742,  0,    0,
};

} // namespace

const DWORD* GetVorlixHelpIdTable()
{
    return kHelpIds;
}

BEGIN_MESSAGE_MAP(CWDialog, CDialog)
    ON_WM_CONTEXTMENU()
    ON_WM_HELPINFO()
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CWDialog::CWDialog() = default;

CWDialog::CWDialog(const char* templateName, CWnd* parent)
    : CDialog(templateName, parent)
{
}

CWDialog::CWDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent)
{
}

CWDialog::~CWDialog() = default;

BOOL CWDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_CONTEXTHELP);
    return TRUE;
}

BOOL CWDialog::OnInitAboutDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CWDialog::OnContextMenu(CWnd* window, CPoint point)
{
    if (window == nullptr || window->m_hWnd == nullptr) {
        return;
    }
    POINT client = point;
    window->ScreenToClient(&client);
    // A point from the keyboard (-1, -1) lies outside: the window itself is asked for.
    HWND target = ::ChildWindowFromPointEx(window->m_hWnd, client, CWP_SKIPINVISIBLE);
    if (target == nullptr) {
        target = window->m_hWnd;
    }
    NHtmlHelp(target, GetWhatsThisHelpPath(), HH_TP_HELP_CONTEXTMENU, reinterpret_cast<DWORD_PTR>(kHelpIds));
}

BOOL CWDialog::OnHelpInfo(HELPINFO* info)
{
    if (info != nullptr && info->iContextType == HELPINFO_WINDOW) {
        return NHtmlHelp(static_cast<HWND>(info->hItemHandle), GetHelpFilePath(), HH_DISPLAY_TOPIC, 0) != nullptr;
    }
    return CDialog::OnHelpInfo(info);
}

LRESULT CWDialog::OnCommandHelp(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CWDialog::OnHelp(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CWDialog::OnHelpContextMenu(WPARAM, LPARAM)
{
    return 0;
}
