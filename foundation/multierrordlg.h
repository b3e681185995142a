// The modal dialog that shows a collection of status lists, one client-API status list or a
// ready-made text in one read-only text box, with a caption that says whether it holds warnings,
// errors or both. Hosts call the static DoErrorDialog forms, which open the dialog only when there
// is something to show.
#pragma once

#include "foundation/statuslistex.h"
#include "platform/mfc/afxdialog.h"
#include "platform/ncmn/gnstring.h"

class CMultiErrorDlg : public CDialog
{
public:
    explicit CMultiErrorDlg(CWnd* parent = nullptr);
    // The text form: the details as they are, under the title (the template's caption when empty).
    CMultiErrorDlg(const CGNString& details, const CGNString& title, CWnd* parent);
    // The collection form; the collection stays the caller's and must outlive the dialog.
    CMultiErrorDlg(CStatusListEx& list, int freeStatusList, CWnd* parent, LONG ignoredWarning);
    // The API-list form; the list's entries are freed with the dialog when freeStatusList is set.
    CMultiErrorDlg(KivStatusList& list, int freeStatusList, CWnd* parent, LONG ignoredWarning);
    ~CMultiErrorDlg() override;
    CMultiErrorDlg(const CMultiErrorDlg&) = delete;
    CMultiErrorDlg& operator=(const CMultiErrorDlg&) = delete;

    // The caption for what the collection or the list holds: "Warnings", "Errors" or
    // "Warnings and Errors".
    void SetAppropriateTitle(const CStatusListEx& list);
    void SetAppropriateTitle(const KivStatusList& list);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The API view of the list, as the API-list form below with no parent and nothing ignored.
    static void DoErrorDialog(CKivStatusList& list, const char* text, CWnd* parent);
    // Shows the details unless they are empty.
    static void DoErrorDialog(const CGNString& details, const CGNString& title, CWnd* parent);
    // Shows the collection unless its text is empty.
    static void DoErrorDialog(CStatusListEx& list, const char* text, int freeStatusList, CWnd* parent,
                              LONG ignoredWarning);
    // Shows the list unless it is empty or its text is; when the list is not empty and the free
    // flag is set, its entries are freed whether or not it was shown.
    static void DoErrorDialog(KivStatusList& list, const char* text, int freeStatusList, CWnd* parent,
                              LONG ignoredWarning);

    const CString& GetDetails() const { return m_strDetails; }

protected:
    // Append the lines of the collection, or of the list (a tab before every line but the first
    // when indent is set), to the details.
    void PopulateDetails(const CStatusListEx& list);
    void PopulateDetails(const KivStatusList& list, int indent);

    CString m_strDetails;
    CStatusListEx* m_pStatusListEx;
    KivStatusList* m_pStatusList;
    int m_bFreeStatusList;
    CGNString m_strTitle;
    LONG m_nIgnoreWarning;
};
