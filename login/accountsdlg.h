// The Accounts dialog: the servers a user logs in to, edited in place in the server list
// control. Without a preference server the list is the server list file "KIV" of the user's home
// directory; with one it is the value "ListOfServers" of the user's preference set, which the
// host must already hold. OK writes the list back; Cancel leaves both stores as they were.
#pragma once

#include "foundation/cwdialog.h"
#include "login/serverlistctrl.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxstring.h"

class CLoginOwner;
class CLoginThread;
class IKivPreferenceSet;
class NResource;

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

    int InitializeData();
    // Logs in to the preference server on a login thread of the host to obtain the user's set.
    int GetPrefSet();
    // Runs the thread and waits for it, keeping the dialog responsive; 1 when it connected.
    int SpawnPrefServerThread(CLoginThread* thread, int id, int* cancelled, CKernelObjects& objects);
    // Tells the thread to end, waits (bounded) for it and deletes its object.
    void EndPrefServerThread(CLoginThread* thread, int id, int cancelled);
    CString StatusText(CKernelObjects& objects);
    static void DispatchWaitingMessages();
    int SaveData();
    void AddServerToList(NServerInfo* info, int atTop);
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
    NResource* m_pResource = nullptr;
    HINSTANCE m_hSavedResource = nullptr;
    int m_bUsingPrefServer = 0;
    int m_bPrefThreadRunning = 0;
    CString m_strPrefServer;
    CString m_strPassword;
    CString m_strHomeDir;
    CStringArray m_loggedInServers;
    CImageList m_imageList;
    int m_nCurrentRow = -1;
    int m_nTcpPort;
    int m_nRpcNumber;
    int m_bAccessible = 0;
};
