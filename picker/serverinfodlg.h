// The "License Information" dialog: one server's version and the users that hold licences on it,
// either the users connected now or the users registered with a licence, with their write and
// full-text-search licences and their times or notification settings. A licence-type list filters
// the rows and a line below the list counts them. The dialog reads the server through the control
// record that the host's login owner gives for the server's name; it is not shown without one.
#pragma once

#include <cstdint>

#include "foundation/cwdialog.h"
#include "platform/kivapi/kivrec_user.h"
#include "platform/mfc/afxstring.h"

class CLoginOwner;
struct CKivControlStruct;

class CServerInfoDialog : public CWDialog
{
public:
    // The default form has no server and no owner: such a dialog refuses to show.
    CServerInfoDialog(CString server = CString(), CWnd* parent = nullptr, CLoginOwner* owner = nullptr);
    ~CServerInfoDialog() override;
    CServerInfoDialog(const CServerInfoDialog&) = delete;
    CServerInfoDialog& operator=(const CServerInfoDialog&) = delete;

    // Without an owner or without a control record for the server, shows "Server Information
    // is not available." and answers IDCANCEL without opening the dialog.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

protected:
    void OnSelchangeLicensesType();
    void OnLicensesCurrent();
    void OnLicensesRegistered();
    void OnItemchangedLicensesList(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    // Reads the user list of the kind into the licence list, falling back once to the caller's
    // own entry (kind 0); when both reads fail, tells the user and ends the dialog. 0 then.
    int ReadUserList(CKivControlStruct* control, uint32_t kind);
    // One read of the list of the kind into the licence list; the call's status stays in status.
    [[nodiscard]] bool ReadLicenses(CKivControlStruct* control, uint32_t kind, KivStatusList& status);
    // Releases the licence list and leaves it empty.
    void ReleaseLicenseList();
    void UpdateLicenseList();
    void RefreshLicenses();
    void OnSelchangeLicensesList();
    // Gives columns 3 and 4 the titles of the two statics.
    void SetTimeColumnTitles(int firstTitle, int secondTitle);

    KivUserList m_licenseList;
    uint32_t m_nListKind;      // the view asked for: 2 current licences, 1 registered licences
    int m_nLicenseType;        // the filter's index, 6 for all rows
    CString m_strServer;
    CLoginOwner* m_pOwner;     // not owned
    // The kind of list held now: the view's, or 0 after a fall-back to the caller's own entry.
    uint32_t m_nReadKind;
};
