// The Users dialog, which lists the users known to the client on this computer with their home
// directories and lets the user add, modify and delete them, and the small User dialog that edits
// one user. Nothing is written before OK: then the whole user list of the client environment is
// rewritten, the remembered login data of deleted users goes and that of renamed users follows
// them, and a home directory that changed gets the old home's server list file "KIV" when it has
// none of its own. Cancel leaves everything as it was.
#pragma once

#include <memory>
#include <vector>

#include "foundation/cwdialog.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnlist.h"

class CLoginUserManager : public CWDialog
{
public:
    CLoginUserManager(CString currentUser, CWnd* parent);
    ~CLoginUserManager() override;
    CLoginUserManager(const CLoginUserManager&) = delete;
    CLoginUserManager& operator=(const CLoginUserManager&) = delete;

    INT_PTR DoModal() override;
    BOOL DestroyWindow() override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CWDialog::WindowProc(message, wParam, lParam); });
    }

    // What a row stands for: its user as listed when the dialog opened (empty for a row added
    // since) and the home directory it had then, and the name and home it has now.
    struct Row
    {
        CString name;
        CString home;
        CString originalName;
        CString originalHome;
        bool listed = false;
        bool deleted = false;
    };

    // The copy rule of the server list file when a user's home directory changes: the old home's
    // file goes to the new home when that has none or an empty one; an existing file that cannot
    // be read is left alone. The new file is written whole and then renamed into place. 0 when a
    // copy was due and failed (the new home then keeps what it had).
    [[nodiscard]] static int CopyServerListFile(const CString& oldHome, const CString& newHome);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnAddUser();
    void OnModifyUser();
    void OnDeleteUser();
    void OnItemChangedUserList(NMHDR* header, LRESULT* result);
    void OnDblClkUserList(NMHDR* header, LRESULT* result);

    void EnableButtons();
    void SortUserList();
    static int CALLBACK CompareUsers(LPARAM first, LPARAM second, LPARAM defaultUser);

    CButton m_btnOK;
    CListCtrl m_lstUsers;
    CButton m_btnModify;
    CButton m_btnDelete;
    CButton m_btnAdd;
    HINSTANCE m_hSavedResource;
    int m_nSelected;
    CString m_strCurrentUser;
    CGNStringList m_lstKnownUsers;

    DECLARE_MESSAGE_MAP()

private:
    Row* RowAt(int index) const;
    CString DefaultUserText() const;
    // The names of the rows other than the one given, for the User dialog's check.
    std::vector<CString> NamesExcept(const Row* row) const;
    // Moves and removes the users' remembered login data as the rows say.
    void ApplyLoginData();

    std::vector<std::unique_ptr<Row>> m_rows;
};

class CLoginUserManagerEntry : public CWDialog
{
public:
    static constexpr int kAdd = 1;
    static constexpr int kModify = 2;

    CLoginUserManagerEntry(int mode, CString user, CString homeDirectory, CWnd* parent, HINSTANCE savedResource);

    INT_PTR DoModal() override;
    // Running out of memory in a handler ends that message with 0: no exception goes back into
    // the window system.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KivOnOutOfMemory(LRESULT{0}, [&] { return CWDialog::WindowProc(message, wParam, lParam); });
    }
    CString GetUser() const { return m_strUser; }
    CString GetHomeDirectory() const { return m_strHomeDirectory; }
    // Names already listed: OK refuses them, compared without regard to case.
    void SetTakenNames(std::vector<CString> names) { m_takenNames = std::move(names); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The "..." button: waits for the library's folder chooser; the button is disabled until then.
    void OnBrowseHome();

    CEdit m_edtUser;
    CString m_strHomeDirectory;
    CString m_strUser;
    int m_nMode;
    HINSTANCE m_hSavedResource;

    DECLARE_MESSAGE_MAP()

private:
    std::vector<CString> m_takenNames;
};
