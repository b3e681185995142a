// The login status window: a small modeless window that shows the server being tried, the login
// thread's latest progress text, a running clock in its caption and a summary line, with Skip and
// Cancel. It lives on a user-interface thread of its own (CLoginStatusThread), so that it stays
// responsive while the host's user-interface thread waits for login threads. The login driver
// talks to the thread through thread messages; Skip and Cancel only set the named events
// "LoginSkip" and "LoginCancelled", and the driver decides what follows.
#pragma once

#include <memory>

#include "foundation/cwdialog.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/mfc/afxstring.h"
#include "platform/mfc/afxthread.h"

class CLoginOwner;

class CLoginStatusDlg : public CWDialog
{
public:
    CLoginStatusDlg(CLoginOwner* owner, CWnd* parent);

    // A new server: its clock starts again at 0:00.
    void SetServerText(CString text);
    // The progress text, kept and shown.
    void SetStatusText(CString text);
    // The summary line.
    void SetStatusLine(CString text);

    BOOL OnInitDialog() override;
    // Sets "LoginCancelled", then hides the window.
    void OnCancel() override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CWDialog::WindowProc(message, wParam, lParam); });
    }

protected:
    void OnSkip();
    void OnTimer(UINT_PTR id);

    DECLARE_MESSAGE_MAP()

private:
    CLoginOwner* m_pOwner;
    CString m_strBaseCaption;
    CString m_strCaptionFormat;
    CString m_strStatusText;
    int m_nServerSeconds = 0;
    int m_nTotalSeconds = 0;
};

// The status window's thread. Thread messages (see loginobjects.h): close, server name (wParam
// points to a CGNString that the sender keeps alive until acknowledged), the status-text loop
// (not acknowledged; it runs for the rest of the login) and the summary line (connected and
// server count packed in wParam, errors and warnings in lParam). Acknowledged requests set
// "StatusGUIEvent" once handled. The object deletes itself when its thread ends; its destructor
// enables the parent again and, when the driver asked for it, sets the end event as its last act,
// so that the driver can wait for the thread to be gone.
class CLoginStatusThread : public CWinThread
{
    DECLARE_DYNCREATE(CLoginStatusThread)

public:
    CLoginStatusThread();
    CLoginStatusThread(CLoginOwner* owner, CWnd* parent);
    ~CLoginStatusThread() override;

    // The driver's progress text, read only under "StatusStringSemaphore".
    void SetStatusText(CString* text) { m_pStatusText = text; }
    // An event that the destructor sets (not owned).
    void SetEndEvent(HANDLE event) { m_hEndEvent = event; }

    // Shows the window and acknowledges; FALSE (the thread ends) when the window cannot be made
    // (also when memory runs out).
    BOOL InitInstance() override;
    // The thread's message loop; running out of memory in a handler ends the thread, whose
    // object then goes as at any end.
    int Run() override;

    void OnQuitStatus(WPARAM, LPARAM);
    void OnSetServerText(WPARAM server, LPARAM);
    void OnUpdateStatus(WPARAM, LPARAM);
    void OnSetStatusLine(WPARAM counts, LPARAM problems);

    CLoginStatusDlg* GetDialog() const { return m_pDialog.get(); }

protected:
    DECLARE_MESSAGE_MAP()

private:
    [[nodiscard]] BOOL ShowWindowAndAcknowledge();

    std::unique_ptr<CLoginStatusDlg> m_pDialog;
    CString* m_pStatusText = nullptr;
    CString m_strSummaryFormat;
    int m_bDone = 0;
    CWnd* m_pParent;
    HANDLE m_hEndEvent = nullptr;
};
