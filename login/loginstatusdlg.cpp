/*
 * Shows login progress in a modeless window run by its own thread. InitInstance creates the window
 * and sets the acknowledgement event; thread messages then bring server names, summary counts and
 * the close request to handlers that pass them on. OnUpdateStatus stays in its loop until m_bDone
 * is set: it waits for progress texts and pumps messages itself, so the other handlers can run
 * nested inside it. Skip and Cancel reach the driver through named events.
 */
#include "login/loginstatusdlg.h"

#include "foundation/nresource.h"
#include "foundation/vorlixmodule.h"
#include "login/loginobjects.h"
#include "login/loginowner.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/gnstring.h"
#include "platform/ncmn/mbstring.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/wingdi.h"
#include "platform/win32/winkernel.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CLoginStatusDlg, CWDialog)
    ON_BN_CLICKED(IDC_STATUS_SKIP, OnSkip)
    ON_WM_TIMER()
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CLoginStatusThread, CWinThread)

BEGIN_MESSAGE_MAP(CLoginStatusThread, CWinThread)
    ON_THREAD_MESSAGE(WM_LOGIN_STATUS_CLOSE, OnQuitStatus)
    ON_THREAD_MESSAGE(WM_LOGIN_STATUS_SERVER, OnSetServerText)
    ON_THREAD_MESSAGE(WM_LOGIN_STATUS_TEXT, OnUpdateStatus)
    ON_THREAD_MESSAGE(WM_LOGIN_STATUS_LINE, OnSetStatusLine)
END_MESSAGE_MAP()

namespace
{

constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockMs = 1000;

// Opens the event without creating it: when no event of that name exists, nothing happens.
void SetNamedEvent(const char* name)
{
    HANDLE event = ::OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
    if (event != nullptr) {
        ::SetEvent(event);
        ::CloseHandle(event);
    }
}

void SignalStatusGUIEvent()
{
    SetNamedEvent(kStatusGUIEvent);
}

// Makes the localized resources the class library's current source on this thread for its life.
class CLocalizedResources
{
public:
    CLocalizedResources()
        : m_hPrevious(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(GetLocalizedResourceHandle());
    }
    // Uses nest: the one in OnInitDialog runs during Create, inside that of
    // ShowWindowAndAcknowledge, and puts back the handle which that one had set.
    ~CLocalizedResources() { AfxSetResourceHandle(m_hPrevious); }
    CLocalizedResources(const CLocalizedResources&) = delete;
    CLocalizedResources& operator=(const CLocalizedResources&) = delete;

private:
    HINSTANCE m_hPrevious;
};

} // namespace

CLoginStatusDlg::CLoginStatusDlg(CLoginOwner* owner, CWnd* parent)
    : CWDialog(IDD_LOGIN_STATUS, parent)
    , m_pOwner(owner)
{
}

void CLoginStatusDlg::SetServerText(CString text)
{
    m_nServerSeconds = 0;
    SetDlgItemText(IDC_STATUS_SERVER, text);
}

void CLoginStatusDlg::SetStatusText(CString text)
{
    // Kept apart from the control, whose text OnTimer lengthens with dots and restores from this
    // copy.
    m_strStatusText = text;
    SetDlgItemText(IDC_STATUS_TEXT, text);
}

void CLoginStatusDlg::SetStatusLine(CString text)
{
    SetDlgItemText(IDC_STATUS_SUMMARY, text);
}

BOOL CLoginStatusDlg::OnInitDialog()
{
    CWDialog::OnInitDialog();
    ModifyStyleEx(WS_EX_CONTEXTHELP, 0);
    if (mbIsJapanese()) {
        const WPARAM font = reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT));
        for (int id : {IDC_STATUS_SERVER, IDC_STATUS_TEXT}) {
            ::SendMessageA(::GetDlgItem(m_hWnd, id), WM_SETFONT, font, TRUE);
        }
    }
    {
        // The owner's hook runs inside this scope too, with the localized resources current.
        CLocalizedResources localized;
        m_strCaptionFormat.LoadString(IDS_STATUS_CAPTION);
        // For the play message, a repeat count of -1 loops the animation, and 0 to 0xFFFF means
        // first frame to last.
        const HWND animation = ::GetDlgItem(m_hWnd, IDC_STATUS_ANIMATION);
        ::SendMessageA(animation, ACM_OPEN, reinterpret_cast<WPARAM>(GetLocalizedResourceHandle()),
            reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDR_LOGIN_ANIMATION)));
        ::SendMessageA(animation, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
        if (m_pOwner != nullptr) {
            m_pOwner->OnInitDialog(this);
        }
    }
    // Read after the owner's hook, so that a title set there becomes the base of the clock
    // caption.
    GetWindowText(m_strBaseCaption);
    SetForegroundWindow();
    SetTimer(kClockTimer, kClockMs);
    return TRUE;
}

// The caption takes the counts before this tick is added; 75 seconds give 1 and 15. After a new
// server, ticks 1 to 4 each add a dot to the text and tick 5 restores the kept text, so the dots
// do not pile up.
void CLoginStatusDlg::OnTimer(UINT_PTR id)
{
    CString caption;
    caption.Format(static_cast<const char*>(m_strCaptionFormat), static_cast<const char*>(m_strBaseCaption),
        m_nServerSeconds / 60, m_nServerSeconds % 60, m_nTotalSeconds / 60, m_nTotalSeconds % 60);
    SetWindowText(caption);
    ++m_nServerSeconds;
    ++m_nTotalSeconds;
    if (m_nServerSeconds % 5 == 0) {
        SetDlgItemText(IDC_STATUS_TEXT, m_strStatusText);
    } else {
        CString shown;
        GetDlgItemText(IDC_STATUS_TEXT, shown);
        shown += ".";
        SetDlgItemText(IDC_STATUS_TEXT, shown);
    }
    CWDialog::OnTimer(id);
}

void CLoginStatusDlg::OnSkip()
{
    SetNamedEvent(kLoginSkipEvent);
}

void CLoginStatusDlg::OnCancel()
{
    SetNamedEvent(kLoginCancelledEvent);
    CWDialog::OnCancel();
}

CLoginStatusThread::CLoginStatusThread()
    : CLoginStatusThread(nullptr, nullptr)
{
}

CLoginStatusThread::CLoginStatusThread(CLoginOwner* owner, CWnd* parent)
    : m_pDialog(KivMakeUnique<CLoginStatusDlg>(owner, parent))
    , m_pParent(parent)
{
}

CLoginStatusThread::~CLoginStatusThread()
{
    // Enabled before the status window is destroyed, so that Windows can activate the parent
    // instead of another program's window.
    if (m_pParent != nullptr) {
        m_pParent->EnableWindow(TRUE);
        m_pParent->BringWindowToTop();
    }
    if (m_pDialog != nullptr && m_pDialog->GetSafeHwnd() != nullptr) {
        m_pDialog->DestroyWindow();
    }
    m_pDialog.reset();
    if (m_hEndEvent != nullptr) {
        ::SetEvent(m_hEndEvent);
    }
}

BOOL CLoginStatusThread::InitInstance()
{
    return KivOnOutOfMemory(FALSE, [this] { return ShowWindowAndAcknowledge(); });
}

int CLoginStatusThread::Run()
{
    return KivOnOutOfMemory(-1, [this] { return CWinThread::Run(); });
}

BOOL CLoginStatusThread::ShowWindowAndAcknowledge()
{
    CLocalizedResources localized;
    if (m_pDialog == nullptr || !m_pDialog->Create(IDD_LOGIN_STATUS, nullptr)) {
        return FALSE;
    }
    m_pMainWnd = m_pDialog.get();
    m_pDialog->CenterWindow();
    m_pDialog->ShowWindow(SW_SHOW);
    // Loaded before the acknowledgement, since a summary request may follow at once.
    m_strSummaryFormat.LoadString(IDS_STATUS_SUMMARY);
    SignalStatusGUIEvent();
    return TRUE;
}

void CLoginStatusThread::OnQuitStatus(WPARAM, LPARAM)
{
    // Ends the loops of OnUpdateStatus when this runs nested in them; the quit message then ends
    // the thread's own loop. The acknowledgement is set while the thread still runs, so it does
    // not mean that the thread is gone.
    m_bDone = 1;
    ::PostQuitMessage(0);
    SignalStatusGUIEvent();
}

void CLoginStatusThread::OnSetServerText(WPARAM server, LPARAM)
{
    const auto* name = reinterpret_cast<const CGNString*>(server);
    // Copied and shown before the acknowledgement, after which the sender may free the name; null
    // clears the field.
    m_pDialog->SetServerText(name != nullptr ? CString(name->CStr()) : CString());
    SignalStatusGUIEvent();
}

void CLoginStatusThread::OnUpdateStatus(WPARAM, LPARAM)
{
    HANDLE update = ::OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginStatusUpdateEvent);
    HANDLE lock = ::OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, kStatusStringSemaphore);
    while (m_bDone == 0) {
        if (update == nullptr || ::WaitForSingleObject(update, 5) != WAIT_OBJECT_0) {
            MSG msg;
            // PM_NOREMOVE leaves the message for PumpMessage to fetch and dispatch. m_bDone is
            // tested before each look, so that the quit message posted by OnQuitStatus stays
            // queued for the thread's own loop.
            while (m_bDone == 0 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!PumpMessage()) {
                    // The quit message belongs to the thread's own loop.
                    ::PostQuitMessage(0);
                    m_bDone = 1;
                }
            }
            continue;
        }
        // Cleared before the text is read: a text written after the read sets it again.
        ::ResetEvent(update);
        // The text is copied under the semaphore and shown after its release, so that a login
        // thread with a new text need not wait for the window.
        if (lock != nullptr && ::WaitForSingleObject(lock, INFINITE) == WAIT_OBJECT_0) {
            const CString text = m_pStatusText != nullptr ? *m_pStatusText : CString();
            ::ReleaseSemaphore(lock, 1, nullptr);
            m_pDialog->SetStatusText(text);
        }
    }
    if (update != nullptr) {
        ::CloseHandle(update);
    }
    if (lock != nullptr) {
        ::CloseHandle(lock);
    }
}

void CLoginStatusThread::OnSetStatusLine(WPARAM counts, LPARAM problems)
{
    CString line;
    // Low word first: counts of 0x00050002 fill in 2, then 5. Each number has 16 bits, so 65535 is
    // the largest.
    line.Format(static_cast<const char*>(m_strSummaryFormat), static_cast<int>(counts & 0xFFFF),
        static_cast<int>((counts >> 16) & 0xFFFF), static_cast<int>(problems & 0xFFFF),
        static_cast<int>((problems >> 16) & 0xFFFF));
    m_pDialog->SetStatusLine(line);
    SignalStatusGUIEvent();
}
