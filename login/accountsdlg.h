// The Accounts dialog: the servers a user logs in to, edited in place in the server list
// control. Without a preference server the list is the server list file "KIV" of the user's home
// directory; with one it is the value "ListOfServers" of the user's preference set, which the
// host must already hold. OK writes the list back; Cancel leaves both stores as they were.
#pragma once

#include <memory>
#include <string>

#include "crypt/secrettext.h"
#include "login/loginrun.h"
#include "foundation/cwdialog.h"
#include "objectmodel/core/kvfmemory.h"
#include "foundation/nresource.h"
#include "login/serverlistctrl.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxstring.h"

class CLoginOwner;
class IKivPreferenceSet;

// Sent by outside callers with wParam = row: the row's selected flag, -1 for no such row.
constexpr UINT WM_ACCOUNT_QA_SERVER_ENABLED = WM_USER + 101;

class CLoginAccount : public CWDialog, public IServerListOwner
{
public:
    CLoginAccount(CString& user, CString& password, CString& prefServer, int tcpPort, int rpcNumber,
                  CLoginOwner* owner, CWnd* parent);
    ~CLoginAccount() override;
    CLoginAccount(const CLoginAccount&) = delete;
    CLoginAccount& operator=(const CLoginAccount&) = delete;

    INT_PTR DoModal() override;
    CString& GetPrefServer() override { return m_strPrefServer; }
    int IsNoVisionUser() override { return m_bAccessible; }
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CWDialog::WindowProc(message, wParam, lParam); });
    }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnAddServer();
    void OnModifyServer();
    void OnDeleteServer();
    void OnServerAdvanced();
    void OnUsermanager();
    void OnItemchangedServerList(NMHDR* header, LRESULT* result);
    void OnKeydownServerList(NMHDR* header, LRESULT* result);
    void OnClickServerList(NMHDR* header, LRESULT* result);
    LRESULT OnListNotify(WPARAM wParam, LPARAM lParam);
    LRESULT QAServerEnabled(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // The named objects that the preference server's login thread and the wait share,
    // created or opened for as long as the thread runs.
    struct CKernelObjects
    {
        CKernelObjects();
        ~CKernelObjects();
        CKernelObjects(const CKernelObjects&) = delete;
        CKernelObjects& operator=(const CKernelObjects&) = delete;
        HANDLE cancelled;
        HANDLE complete;
        HANDLE statusUpdate;
        HANDLE statusLock;
        HANDLE closeLock;
    };

    [[nodiscard]] int InitializeData();
    // Logs in to the preference server on a login thread of the host to obtain the user's set.
    [[nodiscard]] int GetPrefSet();
    // The preference server's TCP port and RPC number: the ones given, else the remembered
    // ones when the remembered server is this one. False, with the field's message as the
    // status text, for a remembered number that is malformed or out of range.
    [[nodiscard]] bool GetPrefServerNumbers(int* tcpPort, int* rpcNumber);
    // Runs the thread and waits for it, keeping the dialog responsive; 1 when it connected.
    [[nodiscard]] int SpawnPrefServerThread(CLoginRun& run, int* cancelled, CKernelObjects& objects);
    // One poll of the wait: the thread's progress text, with a dot after every 50 polls.
    void ShowProgress(CLoginRun::CShared& shared, CKernelObjects& objects, int* polls, int* dots, CString* shown);
    // Shows the failure of the check in the error dialog.
    void ReportPrefServerFailure(CKivStatusList& status);
    [[nodiscard]] int SaveData();
    void AddServerToList(NServerInfo* info, int atTop);
    // A row for a stored server, appended; null when memory ran out.
    [[nodiscard]] NServerInfo* AddRow(const std::string& name, bool disabled, const std::string& tcp,
                                      const std::string& rpc);
    void DoServerAdvanced(int initialising);
    void EnableServerButtons();
    void CleanUp();
    // The name text of a row: the name, and in accessible mode its state after the character 1.
    CString NameText(const CString& name, int selected);

    CStatic m_stStatus;
    CButton m_chkAdvanced;
    CButton m_btnModify;
    CButton m_btnDelete;
    CButton m_btnAdd;
    CServerListCtrl m_lstServers;
    CStatic m_stIcon;
    CString m_strStatus;
    int m_bShowPorts = 0;
    CString m_strUser;
    CLoginOwner* m_pOwner;
    IKivPreferenceSet* m_pPrefSet = nullptr;
    NResource m_resource;
    HINSTANCE m_hSavedResource = nullptr;
    int m_bUsingPrefServer = 0;
    int m_bPrefThreadRunning = 0;
    CString m_strPrefServer;
    CSecretText m_password;
    // The preference server's check, kept until its thread has ended: the dialog leaves it to
    // its thread when it goes first.
    std::shared_ptr<CLoginRun> m_prefRun;
    CString m_strHomeDir;
    CStringArray m_loggedInServers;
    CImageList m_imageList;
    int m_nCurrentRow = -1;
    int m_nTcpPort;
    int m_nRpcNumber;
    int m_bAccessible = 0;
};
