/*
 * Collects a login's user name, password, preference server and authentication text, with fields
 * and members kept in step by UpdateData. OnInitDialog fills the lists, creates the panel,
 * measures the full and the compact arrangement and lets OnClickedAdvanced apply the one
 * m_nOptionsFlag selects. Choosing another user clears the password, reloads that user's
 * remembered values and ends in SetButtonState. ShowAdvancedPrefServer starts the panel's slide
 * and passes port and number between panel and members, while OnTimer moves the panel frame by
 * frame. OnOK takes the fields and turns the None entry into an empty server name before the
 * getters are read.
 */
#include "login/logindlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/nappenvironment.h"
#include "foundation/nresource.h"
#include "foundation/vorlixmodule.h"
#include "login/accountsdlg.h"
#include "login/loginmodal.h"
#include "login/loginowner.h"
#include "login/loginsecret.h"
#include "objectmodel/core/kvfnumber.h"
#include "platform/mfc/afxdc.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/mbstring.h"
#include "resources/resource.h"

namespace {

constexpr UINT_PTR kSlideTimer = 1;
constexpr UINT kFirstFrameMs = 10;
constexpr UINT kFrameMs = 30;
// Divides the panel's width into steps and is not an exact count of moves: a width of 200 gives
// steps of 10 and 21 moves (offsets 0 to 200), a width of 119 gives steps of 5 and 24 moves.
constexpr int kSlideFrames = 20;
constexpr int kMaxUser = 254;
constexpr int kMaxPassword = 30;
constexpr int kMaxPrefServer = 64;
constexpr int kMaxAuthentication = 2047;

CString NoneText()
{
    // The text comes from the resource handle that is current at the call. The combo's entry 0 and
    // the comparison in OnOK both rest on this text.
    NResource resources(AfxGetResourceHandle(), 0);
    return resources.LoadStringA(IDS_NONE);
}

// The window that owns a popup: its parent for the class library, its owner for the system.
CWnd* OwnerOf(HWND popup)
{
    // A child window has no GW_OWNER, so the parent serves as the fallback. The result can be
    // null, and the callers check for it.
    HWND owner = ::GetWindow(popup, GW_OWNER);
    return CWnd::FromHandle(owner != nullptr ? owner : ::GetParent(popup));
}

} // namespace

// ---- The panel of TCP port and RPC number.

// The dialog base has no run-time class information of its own.
IMPLEMENT_DYNAMIC(CLoginDialogAdvanced, CDialog)

BEGIN_MESSAGE_MAP(CLoginDialogAdvanced, CWDialog)
    ON_EN_SETFOCUS(IDC_ADVANCED_RPC, OnSetFocusRpc)
    ON_EN_KILLFOCUS(IDC_ADVANCED_RPC, OnKillFocusRpc)
    ON_EN_SETFOCUS(IDC_ADVANCED_TCP, OnSetFocusTcp)
    ON_EN_KILLFOCUS(IDC_ADVANCED_TCP, OnKillFocusTcp)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CLoginDialogAdvanced::CLoginDialogAdvanced(CWnd* parent)
    : CWDialog(IDD_LOGIN_ADVANCED, parent)
{
}

void CLoginDialogAdvanced::DoDataExchange(CDataExchange* dx)
{
    CWDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ADVANCED_RPC, m_strRpc);
    DDX_Text(dx, IDC_ADVANCED_TCP, m_strTcp);
}

// Both parameters are strings and the RPC number comes first, so swapped arguments would compile
// unnoticed. Without a window only the members are set.
void CLoginDialogAdvanced::SetValues(CString rpc, CString tcp)
{
    m_strRpc = rpc;
    m_strTcp = tcp;
    if (m_hWnd != nullptr) {
        UpdateData(FALSE);
    }
}

void CLoginDialogAdvanced::GetValues(CString& rpc, CString& tcp)
{
    // Without a window there are no fields to read, and the values last stored are handed out.
    if (m_hWnd != nullptr) {
        UpdateData(TRUE);
    }
    rpc = m_strRpc;
    tcp = m_strTcp;
}

void CLoginDialogAdvanced::OnSetFocusRpc()
{
    m_bRpcFocused = 1;
}

void CLoginDialogAdvanced::OnKillFocusRpc()
{
    m_bRpcFocused = 0;
}

void CLoginDialogAdvanced::OnSetFocusTcp()
{
    // Enter triggers a dialog's default id. Naming the RPC number field here takes that role away
    // from IDOK while the port is being typed.
    SetDefID(IDC_ADVANCED_RPC);
    m_bTcpFocused = 1;
}

void CLoginDialogAdvanced::OnKillFocusTcp()
{
    m_bTcpFocused = 0;
}

// Runs when the panel window itself loses the focus; its two edit fields report their own loss
// through the EN_KILLFOCUS handlers above.
void CLoginDialogAdvanced::OnKillFocus(CWnd* newWindow)
{
    CWDialog::OnKillFocus(newWindow);
    CWnd* owner = OwnerOf(m_hWnd);
    if (owner == nullptr) {
        return;
    }
    ::SetActiveWindow(owner->m_hWnd);
    if (!IsWindowVisible()) {
        if (auto* login = dynamic_cast<CLoginDlg*>(CWnd::FromHandlePermanent(owner->m_hWnd))) {
            // Cleared before the focus moves: the preference server field's focus handler,
            // OnChangePrefServer, slides the panel out only when this flag is 0, and Tab in the
            // Login dialog is led into the panel while it is 1.
            login->m_bAdvancedShown = 0;
        }
        if (CWnd* server = owner->GetDlgItem(IDC_LOGIN_PREF_SERVER)) {
            server->SetFocus();
        }
    }
}

// Tab and Shift+Tab lead out of the panel back into the Login dialog: Shift+Tab from the TCP
// port, and Tab from the RPC number on to the authentication field.
BOOL CLoginDialogAdvanced::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        const bool shift = ::GetKeyState(VK_SHIFT) < 0;
        const int id = ::GetDlgCtrlID(::GetFocus());
        CWnd* owner = OwnerOf(m_hWnd);
        if (owner != nullptr && id == IDC_ADVANCED_TCP && shift) {
            ::SetActiveWindow(owner->m_hWnd);
            // TRUE marks the key as handled; otherwise the dialog's own Tab handling would move
            // the focus a second time. Tab from the port to the RPC number is left to the base
            // class.
            return TRUE;
        }
        if (owner != nullptr && id == IDC_ADVANCED_RPC && !shift) {
            ::SetActiveWindow(owner->m_hWnd);
            if (CWnd* authentication = owner->GetDlgItem(IDC_LOGIN_AUTHENTICATION)) {
                // The Login dialog is already the active window at this point, so if its
                // preference server field loses the focus now, OnKillfocusLoginPrefServer does not
                // take the panel for the active window and slides it in.
                authentication->SetFocus();
            }
            return TRUE;
        }
    }
    return CWDialog::PreTranslateMessage(msg);
}

// ---- The Login dialog.

BEGIN_MESSAGE_MAP(CLoginDlg, CWDialog)
    ON_CBN_SELCHANGE(IDC_LOGIN_USER, OnSelChangeUser)
    ON_CBN_KILLFOCUS(IDC_LOGIN_USER, OnSelChangeUser)
    ON_CBN_EDITCHANGE(IDC_LOGIN_USER, OnEditChangeUser)
    ON_BN_CLICKED(IDC_LOGIN_ACCOUNTS, OnLoginAccounts)
    ON_CBN_SETFOCUS(IDC_LOGIN_PREF_SERVER, OnChangePrefServer)
    ON_CBN_EDITCHANGE(IDC_LOGIN_PREF_SERVER, OnChangePrefServer)
    ON_CBN_SELCHANGE(IDC_LOGIN_PREF_SERVER, OnChangePrefServer)
    ON_CBN_KILLFOCUS(IDC_LOGIN_PREF_SERVER, OnKillfocusLoginPrefServer)
    ON_BN_CLICKED(IDC_LOGIN_OPTIONS, OnClickedAdvanced)
    ON_WM_TIMER()
    ON_WM_MOVE()
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CLoginOwner* owner, CString& user, CString& password, CWnd* parent, int loginOptionState)
    : CWDialog(IDD_LOGIN, parent)
    , m_strUser(user)
    , m_password(static_cast<const char*>(password))
    , m_pOwner(owner)
    , m_nOptionsFlag(loginOptionState)
{
    // An empty name has nothing remembered, so the server, port and number start empty and the
    // flag 0.
    if (!m_strUser.IsEmpty()) {
        ReadRememberedPrefServer();
    }
}

void CLoginDlg::ReadRememberedPrefServer()
{
    unsigned char use = 0;
    CGNString server, tcp, rpc;
    // A user without remembered data gets none: the values stay empty and the flag 0.
    static_cast<void>(CAppEnv::GetLastUserPrefServer(CGNString(m_strUser), use, server, tcp, rpc));
    // All four members are overwritten, also when nothing is remembered, so no value of a previous
    // user stays behind.
    m_bUsingPrefServer = use != 0 ? 1 : 0;
    m_strPrefServer = server.CStr();
    m_strPrefTCP = tcp.CStr();
    m_strPrefRPC = rpc.CStr();
}

INT_PTR CLoginDlg::DoModal()
{
    // After a showing the flag holds 1 for rows hidden; initialisation reads nonzero as rows
    // shown. Turning it over keeps the arrangement in which the dialog was closed.
    if (m_bShownBefore) {
        // For example, an initial 1 shows the rows and leaves 0 behind; turned back to 1 here, it
        // shows them again at the next opening.
        m_nOptionsFlag = m_nOptionsFlag != 0 ? 0 : 1;
    }
    m_bShownBefore = 1;
    return RunLocalizedModal(m_hSavedResource, [this] { return CWDialog::DoModal(); });
}

// Each length check directly follows the exchange of its own field, because a failed check puts
// the focus on the control exchanged last. It also ends the exchange: with a user name of 255
// characters, the fields after it are not taken and UpdateData returns FALSE.
void CLoginDlg::DoDataExchange(CDataExchange* dx)
{
    CWDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDC_LOGIN_ACCOUNTS, m_btnAccounts);
    DDX_Control(dx, IDC_LOGIN_USER, m_cbUser);
    DDX_Control(dx, IDC_LOGIN_PASSWORD, m_editPassword);
    DDX_Control(dx, IDC_LOGIN_PREF_SERVER, m_cbPrefServer);
    DDX_Control(dx, IDC_LOGIN_AUTHENTICATION, m_editAuthentication);
    DDX_CBString(dx, IDC_LOGIN_USER, m_strUser);
    DDV_MaxChars(dx, m_strUser, kMaxUser);
    ExchangePassword(dx);
    DDX_CBString(dx, IDC_LOGIN_PREF_SERVER, m_strPrefServer);
    DDV_MaxChars(dx, m_strPrefServer, kMaxPrefServer);
    DDX_Text(dx, IDC_LOGIN_AUTHENTICATION, m_strAuthentication);
    DDV_MaxChars(dx, m_strAuthentication, kMaxAuthentication);
}

// The password field's text passes through a plain string for the class library's exchange
// only, wiped when the exchange is over (also when a check of it fails).
void CLoginDlg::ExchangePassword(CDataExchange* dx)
{
    CPlainSecret plain;
    if (!dx->m_bSaveAndValidate) {
        plain.Get() = m_password.GetText();
    }
    DDX_Text(dx, IDC_LOGIN_PASSWORD, plain.Get());
    if (dx->m_bSaveAndValidate) {
        // The text is stored before its length is checked, so after a failed check m_password
        // already holds the overlong text. OnOK does not close the dialog in that case.
        m_password.Assign(plain.Get());
    }
    DDV_MaxChars(dx, plain.Get(), kMaxPassword);
}

BOOL CLoginDlg::OnInitDialog()
{
    // Must come first: the exchange it runs attaches the control members, and the calls below work
    // through them.
    CWDialog::OnInitDialog();
    m_bAdvancedShown = 0;
    m_bAutoCompleted = 0;
    // The same object is shown repeatedly. Left at 1 by an earlier OK, this flag would make the
    // user and preference server handlers return at once.
    m_bEnding = 0;
    // Kept for the host's sake only; the dialog does not read it.
    static_cast<void>(CAppEnv::GetDefaultHomePath(m_defaultHomePath, CGNString("")));
    // Matches the handlers, which compare user names with strcmp and strncmp: names differing only
    // in case are different users.
    m_cbUser.SetExtendedStyle(CBES_EX_CASESENSITIVE, CBES_EX_CASESENSITIVE);
    m_cbUser.SendMessage(CB_SETEXTENDEDUI, TRUE);
    m_users.Free();
    m_homePaths.Free();
    // No users listed: the combo stays empty.
    static_cast<void>(CAppEnv::GetListOfUsers(m_users, m_homePaths));
    PopulateUserCombo(m_users);
    PopulatePrefCombo();
    PopulateAuthentication();
    // The remembered authentication text is a secret: shown masked, as the password is.
    m_editAuthentication.SetPasswordChar('*');
    const int known = m_cbUser.FindStringExact(-1, m_strUser);
    if (known >= 0) {
        m_cbUser.SetCurSel(known);
    }
    SetButtonState();

    ModifyStyleEx(WS_EX_CONTEXTHELP, 0);
    // Until the panel exists, ShowAdvancedPrefServer and OnTimer return early on its null window,
    // so notifications from the filling above cannot start a slide.
    m_advanced.Create(IDD_LOGIN_ADVANCED, this);
    m_advanced.ModifyStyleEx(0, WS_EX_CONTEXTHELP);
    // Only the width of this rectangle is used, as the distance OnTimer slides the panel.
    m_advanced.GetWindowRect(&m_rectAdvanced);

    // The owner's caption text comes from the host's resources.
    if (m_hSavedResource != nullptr) {
        AfxSetResourceHandle(m_hSavedResource);
    }
    SetForegroundWindow();
    // The dialog must be opened with a non-null owner, whose result becomes the result of this
    // method.
    const BOOL result = m_pOwner->OnInitDialog(this);

    ShowPreferenceRows(SW_HIDE);

    // The compact arrangement puts line 3478 where the hidden line 3474 stands and OK and Cancel
    // below it as far as they were below 3478.
    CRect window;
    GetWindowRect(&window);
    CRect windowClient = window;
    ScreenToClient(&windowClient);
    CRect compactLine;
    GetDlgItem(IDC_LOGIN_LINE_COMPACT)->GetWindowRect(&compactLine);
    CRect compactLineClient = compactLine;
    ScreenToClient(&compactLineClient);
    CRect line;
    CRect ok;
    CRect cancel;
    GetDlgItem(IDC_LOGIN_LINE)->GetWindowRect(&line);
    ScreenToClient(&line);
    GetDlgItem(IDOK)->GetWindowRect(&ok);
    ScreenToClient(&ok);
    GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
    ScreenToClient(&cancel);
    // The full arrangement has to be measured before the first ApplyLayout, which moves exactly
    // these controls and changes the window's height.
    m_full = CLayout{line, ok, cancel, window.Height()};
    // With the line at 100, OK from 110 to 124 and the compact line at 60, below is 10 and
    // buttonHeight 14, which puts the compact OK at 70 to 84.
    const int below = ok.top - line.top;
    const int buttonHeight = ok.Height();
    // The window rectangle was converted to client coordinates, so this margin includes the bottom
    // border.
    const int margin = windowClient.bottom - ok.bottom;
    m_compact.line = compactLineClient;
    m_compact.ok = CRect(ok.left, compactLineClient.top + below, ok.right, compactLineClient.bottom + below + buttonHeight);
    m_compact.cancel =
        CRect(cancel.left, compactLineClient.top + below, cancel.right, compactLineClient.bottom + below + buttonHeight);
    // Screen coordinates are used here because the height must include the title bar. If the
    // compact line's bottom is 90 below the window's top, below is 10, the button 14 and the
    // margin 8, the height is 122.
    m_compact.height = compactLine.bottom + below + buttonHeight + margin - window.top;
    ApplyLayout(m_compact);

    // Read before any arrow is appended, since OnClickedAdvanced builds each later caption from
    // this plain text.
    GetDlgItem(IDC_LOGIN_OPTIONS)->GetWindowText(m_strOptionsCaption);
    GetDlgItem(IDC_LOGIN_OPTIONS)->SetWindowText(m_strOptionsCaption + (m_nOptionsFlag != 0 ? " <<" : " >>"));
    // Acts as a first click: it applies the arrangement the flag asks for and turns the flag over,
    // which gives it the meaning GetLoginOptionState reports.
    OnClickedAdvanced();
    return result;
}

void CLoginDlg::ShowPreferenceRows(int show)
{
    for (int id : {IDC_LOGIN_PREF_SERVER, IDC_LOGIN_AUTHENTICATION, IDC_LOGIN_PREF_SERVER_LABEL,
             IDC_LOGIN_AUTHENTICATION_LABEL}) {
        GetDlgItem(id)->ShowWindow(show);
    }
}

// The rectangles are client coordinates, as MoveWindow expects for child controls. The window
// keeps its place and its current width, and only its height changes.
void CLoginDlg::ApplyLayout(const CLayout& layout)
{
    GetDlgItem(IDC_LOGIN_LINE)->MoveWindow(&layout.line, TRUE);
    GetDlgItem(IDOK)->MoveWindow(&layout.ok, TRUE);
    GetDlgItem(IDCANCEL)->MoveWindow(&layout.cancel, TRUE);
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), layout.height, SWP_NOMOVE | SWP_NOZORDER);
}

void CLoginDlg::OnClickedAdvanced()
{
    CWnd* options = GetDlgItem(IDC_LOGIN_OPTIONS);
    // The flag tells what the next click does: nonzero shows the rows, 0 hides them.
    if (m_nOptionsFlag != 0) {
        ShowPreferenceRows(SW_SHOW);
        options->SetWindowText(m_strOptionsCaption + " <<");
        ApplyLayout(m_full);
        m_nOptionsFlag = 0;
        // Giving this field the focus runs OnChangePrefServer, so the panel slides out as well
        // when a server is chosen.
        GetDlgItem(IDC_LOGIN_PREF_SERVER)->SetFocus();
    } else {
        ShowPreferenceRows(SW_HIDE);
        options->SetWindowText(m_strOptionsCaption + " >>");
        ApplyLayout(m_compact);
        m_nOptionsFlag = 1;
        GetDlgItem(IDC_LOGIN_USER)->SetFocus();
    }
}

// Only inserts: a caller refilling the combo has to empty it first, as OnLoginAccounts does. With
// no users it returns 0 and leaves the combo and its dropped width alone.
int CLoginDlg::PopulateUserCombo(CGNStringList& users)
{
    if (users.GetCount() == 0) {
        return 0;
    }
    CDC* dc = m_cbUser.GetDC();
    // The texts must be measured in the combo's own font. The old font goes back before the device
    // context is released.
    CFont* oldFont = dc->SelectObject(m_cbUser.GetFont());
    int widest = 0;
    for (int i = 0; i < users.GetCount(); ++i) {
        const char* name = users.GetItem(i)->CStr();
        COMBOBOXEXITEMA item{};
        item.mask = CBEIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<char*>(name);
        m_cbUser.InsertItem(&item);
        widest = std::max(widest, static_cast<int>(dc->GetTextExtent(name, static_cast<int>(std::strlen(name))).cx));
    }
    dc->SelectObject(oldFont);
    m_cbUser.ReleaseDC(dc);
    // For example, a widest name of 120 pixels and a scroll bar of 17 give a list 141 pixels wide.
    m_cbUser.SetDroppedWidth(static_cast<UINT>(widest + ::GetSystemMetrics(SM_CXVSCROLL) + 4));
    return 1;
}

// None is always entry 0, which OnChangePrefServer relies on. Without a user name nothing is
// selected and the members stay as they are; otherwise the remembered values replace whatever the
// members held.
int CLoginDlg::PopulatePrefCombo()
{
    m_cbPrefServer.ResetContent();
    m_cbPrefServer.InsertString(0, NoneText());
    if (m_strUser.IsEmpty()) {
        return 0;
    }
    ReadRememberedPrefServer();
    if (m_strPrefServer.IsEmpty()) {
        m_cbPrefServer.SetCurSel(0);
    } else {
        const int added = m_cbPrefServer.AddString(m_strPrefServer);
        // A server can be remembered but not in use: it is then offered in the list while None is
        // selected.
        m_cbPrefServer.SetCurSel(m_bUsingPrefServer ? added : 0);
    }
    return 1;
}

int CLoginDlg::PopulateAuthentication()
{
    // Selecting everything and replacing it with nothing empties the field. With nothing
    // remembered, m_strAuthentication is not touched here; the callers in this file go on to
    // SetButtonState, whose exchange takes the empty field into it.
    m_editAuthentication.SetSel(0, -1);
    m_editAuthentication.ReplaceSel("");
    CGNString text;
    // None remembered leaves the text empty: the field stays empty.
    static_cast<void>(CAppEnv::GetLastAuthentication(CGNString(m_strUser), text));
    if (!text.IsEmpty()) {
        m_editAuthentication.ReplaceSel(text.CStr());
        m_strAuthentication = text.CStr();
    }
    return 1;
}

void CLoginDlg::SetButtonState()
{
    // Reads the fields into the members first, so every change meant to survive must already be in
    // the controls when this is called.
    UpdateData(TRUE);
    const BOOL hasUser = m_strUser.IsEmpty() ? FALSE : TRUE;
    m_btnAccounts.EnableWindow(hasUser);
    m_btnOK.EnableWindow(hasUser);
    GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
}

// Expects m_strUser to hold the new name already. The field is emptied along with the member,
// because the next UpdateData(TRUE) would otherwise read the old password back.
void CLoginDlg::ForgetPasswordOnNewUser(const CString& oldUser)
{
    if (std::strcmp(oldUser, m_strUser) != 0) {
        m_editPassword.SetWindowText("");
        m_password.Clear();
    }
}

bool CLoginDlg::TakeUserEntry(CString& oldUser)
{
    if (m_bEnding) {
        return false;
    }
    // Has to precede the exchange, which overwrites m_strUser.
    oldUser = m_strUser;
    UpdateData(TRUE);
    return true;
}

void CLoginDlg::OnSelChangeUser()
{
    CString oldUser;
    if (!TakeUserEntry(oldUser)) {
        return;
    }
    // The combo reports a new selection before its field shows it.
    const int selected = m_cbUser.GetCurSel();
    // With typed text that matches no selection the index is negative, and the name the exchange
    // took from the field stands.
    if (selected >= 0) {
        m_cbUser.GetLBText(selected, m_strUser);
    }
    ForgetPasswordOnNewUser(oldUser);
    PopulatePrefCombo();
    PopulateAuthentication();
    SetButtonState();
}

void CLoginDlg::OnEditChangeUser()
{
    CString oldUser;
    if (!TakeUserEntry(oldUser)) {
        return;
    }
    // Taken before a completion lengthens the name, as both the prefix comparison and the final
    // selection need the typed length.
    const int typed = m_strUser.GetLength();
    ForgetPasswordOnNewUser(oldUser);
    // The keystroke after a completion (typically deleting the completed part) is not completed.
    if (m_bAutoCompleted) {
        m_bAutoCompleted = 0;
        return;
    }
    if (typed > 0) {
        for (int i = 0; i < m_users.GetCount(); ++i) {
            const char* name = m_users.GetItem(i)->CStr();
            // The first listed name with this prefix wins: typing "an" with "anna" in the list
            // completes to "anna".
            if (std::strncmp(name, m_strUser, static_cast<size_t>(typed)) == 0) {
                m_strUser = name;
                m_bAutoCompleted = 1;
                m_cbUser.SetWindowText(m_strUser);
                break;
            }
        }
    }
    PopulatePrefCombo();
    PopulateAuthentication();
    SetButtonState();
    if (m_bAutoCompleted) {
        // Selects just the completed part, characters 2 to the end for "an" completed to "anna",
        // so the next keystroke replaces it.
        m_cbUser.SetEditSel(typed, -1);
    }
}

void CLoginDlg::OnChangePrefServer()
{
    if (m_bEnding) {
        return;
    }
    // Entry 0 is None. Typed text without a selection gives -1 and so counts as a preference
    // server.
    m_bUsingPrefServer = m_cbPrefServer.GetCurSel() != 0 ? 1 : 0;
    // The panel is told to move only when its state has to change, so further keystrokes in the
    // field do not restart the slide.
    if (!m_bAdvancedShown && m_bUsingPrefServer) {
        ShowAdvancedPrefServer(1);
    } else if (m_bAdvancedShown && !m_bUsingPrefServer) {
        ShowAdvancedPrefServer(0);
    }
}

void CLoginDlg::OnKillfocusLoginPrefServer()
{
    if (m_bEnding) {
        return;
    }
    // A panel that is in already holds nothing newer than the members.
    if (!m_bAdvancedShown) {
        return;
    }
    CWnd* active = CWnd::FromHandlePermanent(::GetActiveWindow());
    // The focus went into the panel itself, which must stay out while its fields are being filled
    // in.
    if (active != nullptr && active->IsKindOf(RUNTIME_CLASS(CLoginDialogAdvanced))) {
        return;
    }
    ShowAdvancedPrefServer(0);
}

void CLoginDlg::ShowAdvancedPrefServer(int show)
{
    if (m_advanced.m_hWnd == nullptr) {
        return;
    }
    // Gives the direction of the slide from its first moment, not its completion. A slide turned
    // round halfway starts again at step 0.
    m_bAdvancedShown = show;
    m_nSlideStep = 0;
    if (show) {
        m_advanced.SetValues(m_strPrefRPC, m_strPrefTCP);
        if (auto* tcp = CWnd::FromHandleAs<CEdit>(::GetDlgItem(m_advanced.m_hWnd, IDC_ADVANCED_TCP))) {
            tcp->SetSel(0, -1);
        }
    } else {
        // The values are taken when the slide in begins, so the members are current before the
        // panel has disappeared.
        m_advanced.GetValues(m_strPrefRPC, m_strPrefTCP);
    }
    SetTimer(kSlideTimer, kFirstFrameMs);
}

void CLoginDlg::OnTimer(UINT_PTR id)
{
    if (id != kSlideTimer) {
        CWDialog::OnTimer(id);
        return;
    }
    // Each frame sets the timer anew, so the slide stops by itself once no further step is due.
    KillTimer(kSlideTimer);
    if (m_advanced.m_hWnd == nullptr) {
        return;
    }
    const int width = m_rectAdvanced.Width();
    // At least 1: a panel narrower than 20 pixels would otherwise give a step of 0, and the
    // condition below would hold forever.
    const int step = std::max(1, width / kSlideFrames);
    CRect dialog;
    GetWindowRect(&dialog);
    CRect combo;
    m_cbPrefServer.GetWindowRect(&combo);
    ScreenToClient(&combo);
    const int y = dialog.top + combo.top;
    // For a width of 200 and steps of 10, the panel's left edge goes out from right - 197 to right
    // + 3, and in from right to right - 200.
    if (width >= m_nSlideStep * step) {
        if (m_bAdvancedShown) {
            m_advanced.SetWindowPos(this, dialog.right - width + m_nSlideStep * step + 3, y, 0, 0,
                SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else {
            m_advanced.SetWindowPos(nullptr, dialog.right - m_nSlideStep * step, y, 0, 0,
                SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
        ++m_nSlideStep;
        SetTimer(kSlideTimer, kFrameMs);
    }
    // The step has already been counted up here: with the same numbers the panel is hidden after
    // the move to right - 190, when 20 * 10 reaches 200.
    if (!m_bAdvancedShown && m_nSlideStep * step >= width) {
        m_advanced.ShowWindow(SW_HIDE);
    }
}

void CLoginDlg::OnMove(int x, int y)
{
    CWDialog::OnMove(x, y);
    // The panel is a window of its own and does not move with the dialog, so it is put beside it
    // again. While it is in, there is nothing to place.
    if (!m_bAdvancedShown || m_advanced.m_hWnd == nullptr) {
        return;
    }
    CRect dialog;
    GetWindowRect(&dialog);
    CRect combo;
    m_cbPrefServer.GetWindowRect(&combo);
    ScreenToClient(&combo);
    m_advanced.SetWindowPos(CWnd::FromHandle(::GetParent(m_hWnd)), dialog.right, dialog.top + combo.top, 0, 0,
        SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// While the panel is out, Tab leads from anywhere in the dialog into its TCP port field.
BOOL CLoginDlg::PreTranslateMessage(MSG* msg)
{
    if (m_bAdvancedShown && m_advanced.m_hWnd != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB &&
        ::GetKeyState(VK_SHIFT) >= 0) {
        ::SetActiveWindow(m_advanced.m_hWnd);
        ::SetFocus(::GetDlgItem(m_advanced.m_hWnd, IDC_ADVANCED_TCP));
        return TRUE;
    }
    return CWDialog::PreTranslateMessage(msg);
}

void CLoginDlg::OnOK()
{
    // A failed length check, such as a password of 31 characters, keeps the dialog open.
    if (!UpdateData(TRUE)) {
        return;
    }
    // Values typed into a panel that is still out.
    if (m_bAdvancedShown && m_advanced.m_hWnd != nullptr) {
        m_advanced.GetValues(m_strPrefRPC, m_strPrefTCP);
    }
    // None is ordinary text in the combo's field and reaches the member like a server name.
    // Emptying it here lets GetPrefServer report that there is no server, and port and number go
    // with it.
    if (m_strPrefServer.IsEmpty() || mbstrcoll(m_strPrefServer, NoneText()) == 0) {
        m_strPrefServer.Empty();
        m_strPrefRPC.Empty();
        m_strPrefTCP.Empty();
        m_bUsingPrefServer = 0;
    }
    // Must be set before EndDialog, since closing takes the focus from fields whose handlers would
    // otherwise change the values just taken.
    m_bEnding = 1;
    EndDialog(IDOK);
}

int CLoginDlg::GetUserAndPassword(CString* user, CString* password)
{
    // On 0 neither output is written, so the caller has to check the result first. On 1 the caller
    // holds a plain copy of the password.
    if (m_strUser.IsEmpty()) {
        return 0;
    }
    *user = m_strUser;
    *password = m_password.GetText();
    return 1;
}

int CLoginDlg::GetUserAndPassword(CString* user, CSecretText* password)
{
    if (m_strUser.IsEmpty()) {
        return 0;
    }
    *user = m_strUser;
    *password = m_password;
    return 1;
}

int CLoginDlg::GetPrefServer(CString* server)
{
    // Reliable once OnOK has run: before that, the member can hold the text of the None entry.
    if (m_strPrefServer.IsEmpty()) {
        return 0;
    }
    *server = m_strPrefServer;
    return 1;
}

// Changes the members only. The fields of an open window keep their texts, and the next
// UpdateData(TRUE) would read them back.
void CLoginDlg::Reset()
{
    m_password.Clear();
    m_strAuthentication.Empty();
}

void CLoginDlg::EnableContextHelp(int enable)
{
    m_bContextHelp = enable;
    if (m_hWnd == nullptr) {
        return;
    }
    const bool has = (GetExStyle() & WS_EX_CONTEXTHELP) != 0;
    if (has != (enable != 0)) {
        ModifyStyleEx(enable != 0 ? 0 : WS_EX_CONTEXTHELP, enable != 0 ? WS_EX_CONTEXTHELP : 0);
    }
    // RDW_FRAME has the title bar redrawn too, where the help button sits.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

// The Accounts button: the accounts dialog in between, then the users read anew.
void CLoginDlg::OnLoginAccounts()
{
    UpdateData(TRUE);
    NResource resources(AfxGetResourceHandle(), 0);
    const CString none = resources.LoadStringA(IDS_NONE);
    const bool usingPrefServer = mbstrcoll(m_strPrefServer, none) != 0;
    if (m_pOwner != nullptr && usingPrefServer) {
        CString loggedIn;
        m_pOwner->GetLoggedInUser(loggedIn);
        if (!loggedIn.IsEmpty() && std::strcmp(loggedIn, m_strUser) != 0) {
            const CString question = resources.Format(IDS_CONFIRM_LOGOUT, static_cast<const char*>(loggedIn));
            // Asked only when a different user, compared with case, is logged in. No leaves before
            // the accounts dialog opens and before the list is touched.
            if (MessageBox(question, nullptr, MB_YESNO) == IDNO) {
                return;
            }
        }
    }
    {
        CString server;
        int tcpPort = 0;
        int rpcNumber = 0;
        if (usingPrefServer) {
            server = m_strPrefServer;
            // An empty number is not given (0); one that does not read is refused with its
            // field's message.
            int32_t port = 0;
            int32_t number = 0;
            const bool portRead = KivReadBoundedIntOr(m_strPrefTCP, 0, 0, kKivLargestTcpPort, &port);
            // The RPC number is read only if the port was, so portRead also picks the message:
            // "abc" as port brings the port's message, an empty port with "x" as number the RPC
            // number's.
            if (!portRead || !KivReadBoundedIntOr(m_strPrefRPC, 0, 0, kKivLargestRpcNumber, &number)) {
                MessageBox(resources.LoadStringA(portRead ? IDS_RPC_NUMBER_INVALID : IDS_TCP_PORT_INVALID), nullptr,
                    MB_OK | MB_ICONERROR);
                return;
            }
            tcpPort = port;
            rpcNumber = number;
        }
        // The accounts dialog keeps its own secret copy: the plain one goes as soon as it is made.
        CPlainSecret password(m_password);
        CLoginAccount accounts(m_strUser, password.Get(), server, tcpPort, rpcNumber, m_pOwner, nullptr);
        WipeString(password.Get());
        accounts.DoModal();
    }
    // Also empties the user name in the combo's field; m_strUser still holds it.
    m_cbUser.ResetContent();
    m_users.Free();
    m_homePaths.Free();
    if (CAppEnv::GetListOfUsers(m_users, m_homePaths)) {
        PopulateUserCombo(m_users);
    }
    // Kept for the host's sake only; the dialog does not read it.
    static_cast<void>(CAppEnv::GetDefaultHomePath(m_defaultHomePath, CGNString("")));
    m_users.Free();
    m_homePaths.Free();
    static_cast<void>(CAppEnv::GetListOfUsers(m_users, m_homePaths));
    // Puts the user name back into the emptied combo. It must run before SetButtonState, which
    // would otherwise read an empty name and disable OK and Accounts.
    UpdateData(FALSE);
    SetButtonState();
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
}
