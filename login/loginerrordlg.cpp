/*
 * Gathers the lines and sentences of a report while no window exists, and puts them into the
 * controls when the dialog opens. The adders append to m_messages; OnInitDialog joins that list
 * into m_strDetails and transfers the strings, so what is added after that point does not appear
 * in the open window. OnShowDetails switches between two window heights and relies on the full
 * size that OnInitDialog measures first. The connected-elsewhere flag is gathered along with the
 * lines and read by the caller before it shows the dialog.
 */
#include "login/loginerrordlg.h"

#include "foundation/nresource.h"
#include "login/loginowner.h"
#include "objectmodel/core/kvflist.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/mbstring.h"
#include "resources/resource.h"

// The dialog base has no run-time class information of its own.
IMPLEMENT_DYNAMIC(CLoginErrorDlg, CDialog)

BEGIN_MESSAGE_MAP(CLoginErrorDlg, CWDialog)
    ON_BN_CLICKED(IDC_ERROR_SHOW_DETAILS, OnShowDetails)
END_MESSAGE_MAP()

namespace {

// A detail line with the user and the server it belongs to.
CString WithUserAndServer(const CString& text, const CString& user, const CString& server)
{
    NResource resources(AfxGetResourceHandle(), 0);
    return resources.Format(IDS_LOGIN_SERVER_MESSAGE, static_cast<const char*>(text),
        static_cast<const char*>(user), static_cast<const char*>(server));
}

} // namespace

// The 10 is the list's allocation block size, not a limit on the number of messages.
CLoginErrorDlg::CLoginErrorDlg(CLoginOwner* owner, CWnd* parent)
    : CWDialog(IDD_LOGIN_ERROR, parent)
    , m_pOwner(owner)
    , m_messages(10)
{
}

void CLoginErrorDlg::AddServerMessage(CString text, CString user, CString server)
{
    // One of the two being given is enough for the formatted line; the other then goes in as empty
    // text.
    if (user.IsEmpty() && server.IsEmpty()) {
        m_messages.AddTail(text);
    } else {
        m_messages.AddTail(WithUserAndServer(text, user, server));
    }
}

void CLoginErrorDlg::AddStatusListText(CKivStatusList statuses, CString user, CString server)
{
    // Only neighbours are compared: the numbers 5, 5, 7, 5 give three lines. A null entry leaves
    // previous as it is, so 5, null, 5 gives one.
    int32_t previous = -1;
    for (int i = 0; i < statuses.GetCount(); ++i) {
        const CKivStatusStruct* status = statuses.GetAt(i);
        if (status == nullptr || status->GetMessageNum() == previous) {
            continue;
        }
        previous = status->GetMessageNum();
        if (previous == KIV_MSG_CONNECTED_ELSEWHERE) {
            // The flag stays set through later lists, whichever server reported it, until
            // ClearMessages.
            m_bConnectedElsewhere = 1;
        }
        CGNString text;
        status->AppendText(text);
        m_messages.AddTail(user.IsEmpty() ? CString(text.CStr()) : WithUserAndServer(text.CStr(), user, server));
    }
}

// The title, problem and hint stay; ProcessErrorMessages sets them again when there are messages.
void CLoginErrorDlg::ClearMessages()
{
    m_messages.RemoveAll();
    m_bConnectedElsewhere = 0;
}

void CLoginErrorDlg::DoDataExchange(CDataExchange* dx)
{
    CWDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ERROR_DETAILS, m_strDetails);
    DDX_Text(dx, IDC_ERROR_HINT, m_strHint);
    DDX_Text(dx, IDC_ERROR_PROBLEM, m_strProblem);
    DDX_Control(dx, IDOK, m_btnOK);
}

BOOL CLoginErrorDlg::OnInitDialog()
{
    CWDialog::OnInitDialog();
    if (mbIsJapanese()) {
        if (CWnd* details = GetDlgItem(IDC_ERROR_DETAILS)) {
            // A stock font belongs to the system, so nothing has to delete it.
            details->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT))));
        }
    }
    // OnShowDetails flips this flag, so starting from 1 makes the call below end with the details
    // shown. The size has to be measured before that call, which resizes the window from it.
    m_bDetailsHidden = 1;
    CRect window;
    GetWindowRect(&window);
    m_nFullHeight = window.Height();
    m_nFullWidth = window.Width();
    OnShowDetails();

    // The same object can be shown more than once; without this the earlier lines would appear
    // again.
    m_strDetails.Empty();
    for (POSITION position = m_messages.GetHeadPosition(); position != nullptr;) {
        m_strDetails += m_messages.GetNext(position);
        m_strDetails += "\r\n";
    }
    // Must come before the owner's OnInitDialog, which builds the final caption from the one it
    // finds.
    SetWindowText(m_strTitle);
    // A second transfer is needed because the details were joined only after the base class had
    // initialised the dialog.
    UpdateData(FALSE);
    SetForegroundWindow();
    m_btnOK.SetAccessMsg(m_strProblem + " " + m_strDetails);
    return m_pOwner != nullptr ? m_pOwner->OnInitDialog(this) : TRUE;
}

void CLoginErrorDlg::OnShowDetails()
{
    NResource resources(AfxGetResourceHandle(), 1);
    CWnd* button = GetDlgItem(IDC_ERROR_SHOW_DETAILS);
    if (button == nullptr) {
        return;
    }
    m_bDetailsHidden = m_bDetailsHidden ? 0 : 1;
    int height = m_nFullHeight;
    CString text;
    if (m_bDetailsHidden) {
        CRect buttonRect;
        button->GetWindowRect(&buttonRect);
        height -= buttonRect.Height();
        // The button's text names what the next click does, not the present state.
        text.LoadString(IDS_SHOW_DETAILS);
    } else {
        text.LoadString(IDS_HIDE_DETAILS);
    }
    // With SWP_NOMOVE the two zeros are ignored and the dialog stays where it is; only its size
    // changes.
    SetWindowPos(nullptr, 0, 0, m_nFullWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    button->SetWindowText(text);
}
