// The report shown after a login that produced messages: a title, a problem sentence, a hint
// sentence and a read-only list of detail lines, one per status entry of each server and one per
// message of the login driver. It also notices the status that reports the user connected from
// another machine. The login driver owns one for its life, fills it during a login and shows it
// at the end; the accounts dialog makes its own when its preference-server login fails.
#pragma once

#include "foundation/accessiblebutton.h"
#include "platform/mfc/afxcoll.h"
#include "foundation/cwdialog.h"
#include "objectmodel/core/kvfmemory.h"

class CKivStatusList;
class CLoginOwner;

class CLoginErrorDlg : public CWDialog
{
    DECLARE_DYNAMIC(CLoginErrorDlg)

public:
    CLoginErrorDlg(CLoginOwner* owner, CWnd* parent);

    // The text as it is when user and server are both empty, else formatted with them (string
    // 50135).
    void AddServerMessage(CString text, CString user, CString server);
    // One line per entry, an entry with the number of the one before it left out; with a user,
    // each line is formatted with the user and the server (string 50135).
    void AddStatusListText(CKivStatusList statuses, CString user, CString server);
    void SetTitle(CString title) { m_strTitle = title; }
    void SetProblemText(CString text) { m_strProblem = text; }
    void SetHintText(CString text) { m_strHint = text; }
    // Empties the messages and clears connected elsewhere.
    void ClearMessages();
    int HasMessages() const { return m_messages.IsEmpty() ? 0 : 1; }
    int IsConnectedElsewhere() const { return m_bConnectedElsewhere; }

    BOOL OnInitDialog() override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CWDialog::WindowProc(message, wParam, lParam); });
    }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Shows or hides the details below the hint; the dialog opens with them shown.
    void OnShowDetails();

    DECLARE_MESSAGE_MAP()

private:
    CLoginOwner* m_pOwner;
    CString m_strTitle;
    int m_nFullHeight = 0;
    int m_nFullWidth = 0;
    int m_bDetailsHidden = 0;
    int m_bConnectedElsewhere = 0;
    CStringList m_messages;
    CString m_strDetails;
    CString m_strHint;
    CString m_strProblem;
    CAccessibleButton m_btnOK;
};
