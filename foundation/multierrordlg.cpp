/*
 * Turns status lists into lines of text and shows them in a modal box. The constructors build the
 * whole text before any window exists, which lets the static DoErrorDialog forms test it and skip
 * DoModal when it is empty. OnInitDialog then puts the text into the control and picks the caption
 * from whichever source the constructor stored. A collection is written list by list, each through
 * the API-list form of PopulateDetails. One warning number can be ignored, both in the text and in
 * the choice of caption.
 */
#include "foundation/multierrordlg.h"

#include "objectmodel/definitions/kvffield.h"
#include "platform/ncmn/mbstring.h"
#include "platform/win32/wingdi.h"
#include "resources/resource.h"

namespace {

constexpr UINT kWarning = 1;
constexpr UINT kError = 2;

// The marker of a status's type: the status words of the object model.
const char* TypeMarker(UINT messageType)
{
    // A type without a case of its own is marked as an error, as kError is.
    switch (messageType) {
    case 0: return " (KIVNOTE ";
    case kWarning: return " (KIVWARN ";
    case 3: return " (KIVFATAL ";
    default: return " (KIVERR ";
    }
}

// Warnings are tested first; when neither flag is set, the caption is the mixed one.
const char* CaptionFor(bool warnings, bool errors)
{
    return warnings ? "Warnings" : errors ? "Errors" : "Warnings and Errors";
}

} // namespace

CMultiErrorDlg::CMultiErrorDlg(CWnd* parent)
    : CDialog(IDD_MULTI_ERROR, parent)
    , m_pStatusListEx(nullptr)
    , m_pStatusList(nullptr)
    , m_bFreeStatusList(0)
    , m_nIgnoreWarning(-1)
{
}

CMultiErrorDlg::CMultiErrorDlg(const CGNString& details, const CGNString& title, CWnd* parent)
    : CMultiErrorDlg(parent)
{
    m_strDetails = details.CStr();
    m_strTitle = title;
}

CMultiErrorDlg::CMultiErrorDlg(CStatusListEx& list, int freeStatusList, CWnd* parent, LONG ignoredWarning)
    : CMultiErrorDlg(parent)
{
    m_pStatusListEx = &list;
    m_bFreeStatusList = freeStatusList;
    // Must be set before PopulateDetails, which reads it to leave out the ignored warning.
    m_nIgnoreWarning = ignoredWarning;
    PopulateDetails(list);
}

CMultiErrorDlg::CMultiErrorDlg(KivStatusList& list, int freeStatusList, CWnd* parent, LONG ignoredWarning)
    : CMultiErrorDlg(parent)
{
    m_pStatusList = &list;
    m_bFreeStatusList = freeStatusList;
    m_nIgnoreWarning = ignoredWarning;
    PopulateDetails(list, 0);
}

CMultiErrorDlg::~CMultiErrorDlg()
{
    // In the collection form m_pStatusList stays null, so the free flag has no effect there.
    if (m_bFreeStatusList && m_pStatusList != nullptr) {
        ClientApiFreeStatusList(m_pStatusList, false);
    }
}

void CMultiErrorDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_MULTI_ERROR_DETAILS, m_strDetails);
}

BOOL CMultiErrorDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which moves m_strDetails into the text box, so the text
    // must be complete by now.
    CDialog::OnInitDialog();
    if (mbIsJapanese()) {
        if (CWnd* details = GetDlgItem(IDC_MULTI_ERROR_DETAILS)) {
            // A stock font belongs to the system and needs no deletion when the dialog closes.
            details->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT))));
        }
    }
    if (m_pStatusListEx != nullptr) {
        SetAppropriateTitle(*m_pStatusListEx);
    } else if (m_pStatusList != nullptr) {
        SetAppropriateTitle(*m_pStatusList);
    } else if (!m_strTitle.IsEmpty()) {
        SetWindowText(m_strTitle.CStr());
    }
    return TRUE;
}

void CMultiErrorDlg::SetAppropriateTitle(const CStatusListEx& list)
{
    const bool warnings = list.AreAllEntriesWarnings(m_nIgnoreWarning) != 0;
    SetWindowText(CaptionFor(warnings, !warnings && list.AreAllEntriesErrors(m_nIgnoreWarning) != 0));
}

void CMultiErrorDlg::SetAppropriateTitle(const KivStatusList& list)
{
    const bool warnings = CStatusListEx::SimilarType(list, kWarning, m_nIgnoreWarning) != 0;
    SetWindowText(CaptionFor(warnings, !warnings && CStatusListEx::SimilarType(list, kError, m_nIgnoreWarning) != 0));
}

void CMultiErrorDlg::PopulateDetails(const KivStatusList& list, int indent)
{
    for (uint32_t i = 0; list.statusList != nullptr && i < list.numItems; ++i) {
        const KivStatusStruct& status = list.statusList[i];
        if (status.messageType == kWarning && status.messageNum == m_nIgnoreWarning) {
            continue;
        }
        CString line;
        // The first line gets no tab here because the caller has already placed it behind the
        // field heading or the entry's own text.
        if (indent && i != 0) {
            line += "\t";
        }
        if (status.messageText != nullptr) {
            line += status.messageText;
        }
        if (status.appendedText != nullptr && *status.appendedText != 0) {
            line += " : ";
            line += status.appendedText;
        }
        CString number;
        // Closes the bracket that TypeMarker opens: type 2, number 12, text "Bad" and appended
        // text "x" give "Bad : x (KIVERR 12)."
        number.Format("%d).", static_cast<int>(status.messageNum));
        line += TypeMarker(status.messageType);
        line += number;
        m_strDetails += line;
        m_strDetails += "\r\n";
    }
}

void CMultiErrorDlg::PopulateDetails(const CStatusListEx& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        CKivStatusList& status = list.GetStatusListAt(i);
        // A list that holds nothing but the ignored warning is dropped with its field heading and
        // text; in a longer list the API-list form leaves out just that line.
        if (status.GetCount() == 1) {
            CKivStatusStruct* only = status.GetAt(0);
            if (only->GetMessageType() == kWarning && only->GetMessageNum() == m_nIgnoreWarning) {
                continue;
            }
        }
        CKivBaseField* field = list.GetFieldAt(i);
        CString text;
        list.GetStringAt(i, text);
        if (status.GetCount() > 0 && field != nullptr) {
            m_strDetails += "Field : ";
            m_strDetails += field->GetName();
            m_strDetails += ":\r\n\t";
        }
        m_strDetails += text;
        if (status.GetCount() > 0) {
            KivStatusList api{};
            if (status.ToApi(&api)) {
                // With a field "Title" and two statuses, the heading ends in a line break and a
                // tab, and the indent of 1 puts a tab before the second line too, so both stand
                // below the heading.
                PopulateDetails(api, field != nullptr || !text.IsEmpty() ? 1 : 0);
            }
        }
    }
}

void CMultiErrorDlg::DoErrorDialog(CKivStatusList& list, const char*, CWnd*)
{
    KivStatusList api{};
    if (list.ToApi(&api)) {
        // The free flag is 0, so the dialog does not free the entries of this view.
        DoErrorDialog(api, nullptr, 0, nullptr, -1);
    }
}

void CMultiErrorDlg::DoErrorDialog(const CGNString& details, const CGNString& title, CWnd* parent)
{
    if (details.IsEmpty()) {
        return;
    }
    CMultiErrorDlg dialog(details, title, parent);
    dialog.DoModal();
}

void CMultiErrorDlg::DoErrorDialog(CStatusListEx& list, const char*, int freeStatusList, CWnd* parent,
                                   LONG ignoredWarning)
{
    CMultiErrorDlg dialog(list, freeStatusList, parent, ignoredWarning);
    if (!dialog.m_strDetails.IsEmpty()) {
        dialog.DoModal();
    }
}

void CMultiErrorDlg::DoErrorDialog(KivStatusList& list, const char*, int freeStatusList, CWnd* parent,
                                   LONG ignoredWarning)
{
    if (list.numItems == 0) {
        return;
    }
    // Built even if nothing will be shown: its destructor is what frees the entries when
    // freeStatusList is set. An empty list returns above, before that can happen.
    CMultiErrorDlg dialog(list, freeStatusList, parent, ignoredWarning);
    if (!dialog.m_strDetails.IsEmpty()) {
        dialog.DoModal();
    }
}
