// The Login dialog: the user picks or types a user name, types a password and, behind the Options
// button, chooses a preference server and an authentication text. The preference server's TCP
// port and RPC number go into a small captionless panel that slides out to the right of the
// dialog while the preference server field has the focus. The login driver owns one dialog for
// its life, shows it as often as a login is retried and reads the user's choices through the
// getters; the dialog itself logs in to nothing.
#pragma once

#include "crypt/secrettext.h"
#include "foundation/cwdialog.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxgeom.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CLoginOwner;

// The panel of the preference server's TCP port and RPC number. It lives inside the Login dialog
// and is created as a popup of it.
class CLoginDialogAdvanced : public CWDialog
{
    DECLARE_DYNAMIC(CLoginDialogAdvanced)

public:
    explicit CLoginDialogAdvanced(CWnd* parent = nullptr);

    // Stores both values and shows them in the fields.
    void SetValues(CString rpc, CString tcp);
    // Takes the fields' texts into the values and copies them out.
    void GetValues(CString& rpc, CString& tcp);

    BOOL PreTranslateMessage(MSG* msg) override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CWDialog::WindowProc(message, wParam, lParam); });
    }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSetFocusRpc();
    void OnKillFocusRpc();
    void OnSetFocusTcp();
    void OnKillFocusTcp();
    void OnKillFocus(CWnd* newWindow);

    DECLARE_MESSAGE_MAP()

private:
    CString m_strRpc;
    CString m_strTcp;
    int m_bRpcFocused = 0;
    int m_bTcpFocused = 0;
};

class CLoginDlg : public CWDialog
{
    friend class CLoginDialogAdvanced;

public:
    // Nonzero loginOptionState opens the dialog with the preference rows shown. A user name
    // brings in that user's remembered preference server.
    CLoginDlg(CLoginOwner* owner, CString& user, CString& password, CWnd* parent, int loginOptionState);

    // Runs the dialog with the localized resources current; the end code.
    INT_PTR DoModal() override;

    // 0 when the user name is empty; else copies user and password (the second form keeps the
    // password a secret text: the driver's).
    [[nodiscard]] int GetUserAndPassword(CString* user, CString* password);
    [[nodiscard]] int GetUserAndPassword(CString* user, CSecretText* password);
    // 0 when there is no preference server; else copies it.
    [[nodiscard]] int GetPrefServer(CString* server);
    int IsUsingPrefServer() const { return m_bUsingPrefServer; }
    CString GetPrefTCP() const { return m_strPrefTCP; }
    CString GetPrefRPC() const { return m_strPrefRPC; }
    CString GetAuthentication() const { return m_strAuthentication; }
    // 1 while the preference rows are hidden, 0 while they are shown (after initialisation).
    int GetLoginOptionState() const { return m_nOptionsFlag; }
    // Forgets the password and the authentication text (after a rejected login).
    void Reset();
    // Adds or removes the title bar's help button.
    void EnableContextHelp(int enable);

    int PopulateUserCombo(CGNStringList& users);
    int PopulatePrefCombo();
    int PopulateAuthentication();
    // Slides the panel out (1) or in (0).
    void ShowAdvancedPrefServer(int show);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CWDialog::WindowProc(message, wParam, lParam); });
    }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void SetButtonState();
    void OnSelChangeUser();
    void OnEditChangeUser();
    void OnLoginAccounts();
    void OnChangePrefServer();
    void OnKillfocusLoginPrefServer();
    void OnClickedAdvanced();
    void OnTimer(UINT_PTR id);
    void OnMove(int x, int y);

    DECLARE_MESSAGE_MAP()

private:
    // Where line 3478, OK and Cancel stand (client coordinates), and the window's height.
    struct CLayout
    {
        CRect line;
        CRect ok;
        CRect cancel;
        int height = 0;
    };

    // The user's remembered preference server, TCP port and RPC number into the members.
    void ReadRememberedPrefServer();
    // Clears the password when the user name is no longer the one before.
    void ForgetPasswordOnNewUser(const CString& oldUser);
    void ExchangePassword(CDataExchange* dx);
    void ApplyLayout(const CLayout& layout);
    void ShowPreferenceRows(int show);

    CButton m_btnOK;
    CButton m_btnAccounts;
    CComboBoxEx m_cbUser;
    CEdit m_editPassword;
    CComboBox m_cbPrefServer;
    CString m_strUser;
    // The password as typed: the dialog keeps no plain copy of it.
    CSecretText m_password;
    CString m_strPrefServer;
    int m_bUsingPrefServer = 0;
    CString m_strPrefTCP;
    CString m_strPrefRPC;
    CEdit m_editAuthentication;
    CString m_strAuthentication;
    CGNStringList m_users{10, 10};
    CGNStringList m_homePaths{10, 10};
    CGNString m_defaultHomePath;
    CLoginOwner* m_pOwner;
    HINSTANCE m_hSavedResource = nullptr;
    int m_bContextHelp = 1;
    CLoginDialogAdvanced m_advanced;
    CRect m_rectAdvanced;
    int m_bAdvancedShown = 0;
    int m_nSlideStep = 0;
    int m_bAutoCompleted = 0;
    // Set by OK once it has taken the fields: the focus-lost handlers that run while the dialog
    // ends change nothing of what the driver reads.
    int m_bEnding = 0;
    // Takes the controls' data, keeping the user name from before in oldUser; false (nothing
    // taken) while the dialog ends.
    [[nodiscard]] bool TakeUserEntry(CString& oldUser);
    int m_nOptionsFlag;
    // Set once the dialog has been shown: the options flag then holds 1 for rows hidden, while
    // initialisation reads nonzero as rows shown.
    int m_bShownBefore = 0;
    CLayout m_full;
    CLayout m_compact;
    CString m_strOptionsCaption;
};
