/*
 * Fills a dialog with one server's version and a table of its licence users, and reads that table
 * again on every change of view or filter. A handler first stores the new choice in m_nListKind or
 * m_nLicenseType. RefreshLicenses then frees m_licenseList, ReadUserList fills it, and
 * UpdateLicenseList rebuilds the rows and the total from it. m_nListKind is the view that was
 * asked for and m_nReadKind the list that was obtained; they differ after a fall-back. Rows keep
 * pointers into m_licenseList, so each new read must be followed by a rebuild of the rows.
 */
#include "picker/serverinfodlg.h"

#include "login/loginowner.h"
#include "objectmodel/server/kivcallbracket.h"
#include "picker/relatedstrings.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/kivcalls_user.h"
#include "platform/kivapi/kivinfoitems.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/kivapi/kivresult.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "platform/ncmn/gndatetime.h"
#include "resources/resource.h"

namespace {

// Both the filter value that passes each row and the position that OnInitDialog selects in the
// type list, so the two have to stay equal.
constexpr int kAllLicenseTypes = 6;
constexpr int kColumnCount = 5;
// Counted in bytes, without the terminator.
constexpr int kCellLength = 255;

// In column order, which must also be the order of the statics from left to right, because the
// widths are differences of their left edges. The last two are the titles of the view of current
// users, the one the dialog opens with.
const int kColumnTitles[kColumnCount] = {IDC_LICENSES_USER_TITLE, IDC_LICENSES_WRITE_TITLE, IDC_LICENSES_FTS_TITLE,
                                         IDC_LICENSES_CONNECT_TITLE, IDC_LICENSES_ACCESS_TITLE};

// The text cut to the cell's length, never inside a character.
CString Cell(const char* text)
{
    // A null text gives an empty cell, so callers can pass record fields unchecked.
    if (text == nullptr) {
        return CString();
    }
    int length = 0;
    while (length < kCellLength && text[length] != 0) {
        ++length;
    }
    // Reached with a nonzero byte only when the text is longer than the limit. Bytes of the form
    // 10xxxxxx continue a UTF-8 character, so the cut moves back to the byte that starts it. With
    // a two-byte character at 254 and 255, the byte at 255 is a continuation, the length drops to
    // 254, and the whole character is left out.
    if (text[length] != 0) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    return CString(text, length);
}

CString TimeCell(uint32_t value)
{
    CGNDateTime time(static_cast<int32_t>(value));
    time.FormatForDisplay(3);
    return Cell(time.GetFormattedText());
}

// A mechanism outside the four known ones gives an empty cell.
CString NotifyCell(uint32_t mechanism)
{
    switch (mechanism) {
    case KIV_NOTIFY_NONE:
        return LoadRelatedString(IDS_NOTIFY_NONE);
    case KIV_NOTIFY_NOTIFIER:
        return LoadRelatedString(IDS_NOTIFY_NOTIFIER);
    case KIV_NOTIFY_EMAIL:
        return LoadRelatedString(IDS_NOTIFY_EMAIL);
    case KIV_NOTIFY_DEFAULT:
        return LoadRelatedString(IDS_NOTIFY_DEFAULT);
    default:
        return CString();
    }
}

// Which licences a user holds, as the filter asks.
struct CLicenseMarks
{
    bool writeFixed = false;
    bool writeFloating = false;
    bool searchFixed = false;
    bool searchFloating = false;

    // The filter is the position in the type list, so the entries there must keep this order: 0 to
    // 2 ask about write licences, 3 to 5 about search licences. A user with just a floating write
    // licence passes 1, 5 and 6 and fails the rest. A value outside 0 to 6 hides the row.
    bool Shown(int filter) const
    {
        switch (filter) {
        case 0:
            return writeFixed;
        case 1:
            return writeFloating;
        case 2:
            return !writeFixed && !writeFloating;
        case 3:
            return searchFixed;
        case 4:
            return searchFloating;
        case 5:
            return !searchFixed && !searchFloating;
        default:
            return filter == kAllLicenseTypes;
        }
    }
};

} // namespace

BEGIN_MESSAGE_MAP(CServerInfoDialog, CWDialog)
    ON_CBN_SELCHANGE(IDC_LICENSES_TYPE, OnSelchangeLicensesType)
    ON_BN_CLICKED(IDC_LICENSES_CURRENT, OnLicensesCurrent)
    ON_BN_CLICKED(IDC_LICENSES_REGISTERED, OnLicensesRegistered)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LICENSES_LIST, OnItemchangedLicensesList)
END_MESSAGE_MAP()

CServerInfoDialog::CServerInfoDialog(CString server, CWnd* parent, CLoginOwner* owner)
    : CWDialog(IDD_SERVER_INFO, parent)
    , m_licenseList{}
    , m_nListKind(KIV_USER_LIST_CURRENT)
    , m_nLicenseType(kAllLicenseTypes)
    , m_strServer(server)
    , m_pOwner(owner)
    , m_nReadKind(KIV_USER_LIST_CURRENT)
{
}

// The records in the licence list belong to the dialog until here, also after it has closed.
CServerInfoDialog::~CServerInfoDialog()
{
    ReleaseLicenseList();
}

// The check runs before any window exists. The control record is not kept: later reads ask the
// owner for it again, since the connection can go away while the dialog is open.
INT_PTR CServerInfoDialog::DoModal()
{
    if (m_pOwner == nullptr || m_pOwner->GetControlStruct(m_strServer) == nullptr) {
        AfxMessageBox(LoadRelatedString(IDS_SERVER_INFO_NOT_AVAILABLE), MB_OK);
        return IDCANCEL;
    }
    return CWDialog::DoModal();
}

void CServerInfoDialog::ReleaseLicenseList()
{
    ClientApiFreeLicenseList(&m_licenseList, false);
    // Leaves no pointers to freed records behind, so a second release, such as the destructor's
    // after a failed read, finds an empty list.
    m_licenseList = KivUserList{};
}

// Expects m_licenseList to be empty, as it is at the start and after the release in
// RefreshLicenses. m_nReadKind changes only on success and m_nListKind not at all, so the chosen
// view survives a fall-back.
int CServerInfoDialog::ReadUserList(CKivControlStruct* control, uint32_t kind)
{
    // A connection that went away since the dialog opened fails as a refused read would.
    CKivApiStatus status;
    if (ReadLicenses(control, kind, *status)) {
        m_nReadKind = kind;
        return 1;
    }
    // The message is built from the first read's status, before the fall-back, which has a status
    // of its own. The user therefore sees why the list that was asked for could not be read.
    CString error = LoadRelatedString(IDS_SERVER_INFO_NOT_AVAILABLE);
    if (status->numItems > 0 && status->statusList != nullptr) {
        const char* text = status->statusList[0].messageText;
        error += "\n(";
        error += text != nullptr ? text : "";
        error += ")";
    }
    // The second read fills the same member, so whatever the first one left there has to go first.
    ReleaseLicenseList();
    CKivApiStatus fallback;
    if (ReadLicenses(control, KIV_USER_LIST_MYSELF, *fallback)) {
        m_nReadKind = KIV_USER_LIST_MYSELF;
        return 1;
    }
    ReleaseLicenseList();
    MessageBox(error, nullptr, MB_OK);
    // EndDialog only marks the modal loop to finish, so the callers still run on to
    // UpdateLicenseList. The list released above makes that a pass over no users.
    EndDialog(IDCANCEL);
    return 0;
}

// A null control record answers false without a call and leaves the status as it was. Otherwise a
// result code below 2 counts as read, so a code of 1 does not trigger the fall-back.
bool CServerInfoDialog::ReadLicenses(CKivControlStruct* control, uint32_t kind, KivStatusList& status)
{
    // The dialog's reads go through the bracket without its timing; the status stays for the
    // message.
    return control != nullptr
        && KivCallApi(CKivStatusTarget::ApiList(&status),
               [&](KivStatusList* apiStatus) { return ClientApiGetListUser(control, kind, 0, &m_licenseList, apiStatus); },
               KivCallTiming::kUntimed)
        < 2;
}

// The columns have to exist before UpdateLicenseList at the end, which writes text into columns 1
// to 4 of each row.
BOOL CServerInfoDialog::OnInitDialog()
{
    CWDialog::OnInitDialog();
    CenterWindow();
    if (!m_strServer.IsEmpty()) {
        CString caption;
        GetWindowText(caption);
        SetWindowText(caption + " - " + m_strServer);
    }
    // Must agree with the m_nListKind that the constructor sets, because checking the button from
    // code runs no click handler.
    CheckRadioButton(m_hWnd, IDC_LICENSES_CURRENT, IDC_LICENSES_REGISTERED, IDC_LICENSES_CURRENT);
    auto* types = FromHandleAs<CComboBox>(::GetDlgItem(m_hWnd, IDC_LICENSES_TYPE));
    // SetCurSel sends no CBN_SELCHANGE, so this starts no second read; m_nLicenseType already has
    // the same value from the constructor.
    types->SetCurSel(kAllLicenseTypes);

    CKivControlStruct* control = m_pOwner != nullptr ? m_pOwner->GetControlStruct(m_strServer) : nullptr;
    ReadUserList(control, KIV_USER_LIST_CURRENT);

    // The hidden title statics give the columns their places and titles.
    auto* list = FromHandleAs<CListCtrl>(::GetDlgItem(m_hWnd, IDC_LICENSES_LIST));
    int lefts[kColumnCount] = {};
    CString titles[kColumnCount];
    for (int i = 0; i < kColumnCount; ++i) {
        CWnd* title = GetDlgItem(kColumnTitles[i]);
        CRect rect;
        title->GetWindowRect(&rect);
        // GetWindowRect answers in screen coordinates. Only the differences of the left edges are
        // used later.
        ScreenToClient(&rect);
        lefts[i] = rect.left;
        title->GetWindowText(titles[i]);
    }
    // The statics are hidden but kept, since SetTimeColumnTitles reads their texts again whenever
    // the view changes.
    for (int id : kColumnTitles) {
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    }
    GetDlgItem(IDC_LICENSES_NOTIFY_TITLE)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_LICENSES_EMAIL_TITLE)->ShowWindow(SW_HIDE);
    for (int i = 0; i < kColumnCount; ++i) {
        // A column reaches to the left edge of the next one; the last has no neighbour and repeats
        // the width before it. Left edges of 10, 110, 170, 230 and 320 give widths of 100, 60, 60,
        // 90 and again 90.
        const int width = i + 1 < kColumnCount ? lefts[i + 1] - lefts[i] : lefts[i] - lefts[i - 1];
        list->InsertColumn(i, titles[i], LVCFMT_LEFT, width, i);
    }

    // Stays in place when there is no control record, the call fails or the answer holds no text.
    CString version = LoadRelatedString(IDS_NOT_AVAILABLE);
    if (control != nullptr) {
        uint32_t item = KIV_SERVER_INFO_VERSION;
        const KivUnsignedIntList items{1, &item};
        CKivApiResult<KivServerInfoList, ClientApiFreeServerInfoList> result;
        const int32_t code = KivCallApi(
            nullptr, [&](KivStatusList* status) { return ClientApiGetServerInfo(control, &items, result.Get(), status); },
            KivCallTiming::kUntimed);
        // The data type is tested before the union is read, because charVal is meaningful only for
        // a character value.
        if (code < 2 && result->numItems > 0 && result->serverInfoList[0].value.dataType == KIV_DATA_TYPE_CHAR
            && result->serverInfoList[0].value.u.charVal != nullptr) {
            // The string takes its own copy of the text, so it outlives the result, which ends
            // with this block.
            version = result->serverInfoList[0].value.u.charVal;
        }
    }
    SetDlgItemText(IDC_SERVER_VERSION, version);

    UpdateLicenseList();
    return TRUE;
}

// Works from m_licenseList alone and does not contact the server, so the list must have been read
// or emptied before.
void CServerInfoDialog::UpdateLicenseList()
{
    auto* list = FromHandleAs<CListCtrl>(::GetDlgItem(m_hWnd, IDC_LICENSES_LIST));
    list->DeleteAllItems();
    const CString fixed = LoadRelatedString(IDS_LICENSE_FIXED);
    for (uint32_t i = 0; m_licenseList.userList != nullptr && i < m_licenseList.numItems; ++i) {
        KivUserInfoStruct& user = m_licenseList.userList[i];
        CString cells[kColumnCount];
        cells[0] = Cell(user.userName);
        // What a user without a matching licence shows: read access in the write column and none
        // in the search column. The loop below overwrites these.
        cells[1] = LoadRelatedString(IDS_LICENSE_READ);
        cells[2] = LoadRelatedString(IDS_LICENSE_NONE);
        CLicenseMarks marks;
        const KivLicenseInfoList& licenses = user.licenseInfo;
        for (uint32_t l = 0; licenses.licenseInfoList != nullptr && l < licenses.numItems; ++l) {
            const KivLicenseInfoStruct& license = licenses.licenseInfoList[l];
            // The tag picks the cell and the pair of marks once, so both licence kinds share the
            // type handling below. Other tags are passed over.
            CString* cell = nullptr;
            bool* fixedMark = nullptr;
            bool* floatingMark = nullptr;
            if (license.licenseTag == KIV_LICENSE_TAG_WRITE) {
                cell = &cells[1];
                fixedMark = &marks.writeFixed;
                floatingMark = &marks.writeFloating;
            } else if (license.licenseTag == KIV_LICENSE_TAG_FULL_TEXT) {
                cell = &cells[2];
                fixedMark = &marks.searchFixed;
                floatingMark = &marks.searchFloating;
            } else {
                continue;
            }
            // A fixed licence wins the cell in either order: it overwrites a floating text, and a
            // floating one leaves a fixed text alone. The marks record both, so a user with a
            // fixed and a floating write licence shows as fixed but passes filters 0 and 1.
            if (license.licenseType == KIV_LICENSE_TYPE_FLOATING) {
                // A registered list carries no state word: there a floating licence is shown as such.
                if (*cell != fixed) {
                    // Outside a registered list, the floating text needs a current licence type
                    // that is floating too; otherwise the cell gets the read text for floating
                    // users.
                    const bool held = m_nReadKind == KIV_USER_LIST_REGISTERED ||
                                      license.currentLicenseType == KIV_LICENSE_TYPE_FLOATING;
                    *cell = LoadRelatedString(held ? IDS_LICENSE_FLOATING : IDS_LICENSE_READ_FLOATING);
                }
                *floatingMark = true;
            } else if (license.licenseType == KIV_LICENSE_TYPE_FIXED) {
                *cell = fixed;
                *fixedMark = true;
            }
        }
        // A list of the caller's own entry carries both kinds of values; the view's columns pick.
        const uint32_t cellKind = m_nReadKind == KIV_USER_LIST_MYSELF ? m_nListKind : m_nReadKind;
        // If the registered view fell back to the caller's own entry, m_nReadKind is 0 and
        // m_nListKind decides, so the cells still match the column titles.
        if (cellKind == KIV_USER_LIST_CURRENT) {
            cells[3] = TimeCell(user.connectTime);
            cells[4] = TimeCell(user.lastAccess);
        } else {
            cells[3] = NotifyCell(user.defaultNotifyMech);
            cells[4] = Cell(user.emailAddr);
        }
        if (!marks.Shown(m_nLicenseType)) {
            continue;
        }
        // The index counts users, not rows, so it can lie past the end once the filter has dropped
        // some; the control then appends. If users 0 and 1 are dropped, user 2 lands in row 0,
        // which is why the returned row is used from here on.
        const int row = list->InsertItem(static_cast<int>(i), cells[0]);
        for (int c = 1; c < kColumnCount; ++c) {
            list->SetItemText(row, c, cells[c]);
        }
        // Points into m_licenseList and is valid only until the next ReleaseLicenseList.
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(&user));
    }

    // Counts the rows that passed the filter, not the users read. Only exactly 1 takes the
    // singular text; 0 takes the plural.
    const int count = list->GetItemCount();
    UINT total = 0;
    if (m_nListKind == KIV_USER_LIST_CURRENT) {
        total = count == 1 ? IDS_TOTAL_CURRENT_LICENSE : IDS_TOTAL_CURRENT_LICENSES;
    } else {
        total = count == 1 ? IDS_TOTAL_REGISTERED_LICENSE : IDS_TOTAL_REGISTERED_LICENSES;
    }
    CString line;
    line.Format("%d ", count);
    SetDlgItemText(IDC_LICENSES_TOTALS, line + LoadRelatedString(total));
    // The new rows carry no selection, so the button's state has to be worked out again.
    OnSelchangeLicensesList();
}

// Releases before reading because a read overwrites the member without freeing it.
void CServerInfoDialog::RefreshLicenses()
{
    ReleaseLicenseList();
    CKivControlStruct* control = m_pOwner != nullptr ? m_pOwner->GetControlStruct(m_strServer) : nullptr;
    ReadUserList(control, m_nListKind);
    UpdateLicenseList();
}

void CServerInfoDialog::SetTimeColumnTitles(int firstTitle, int secondTitle)
{
    auto* list = FromHandleAs<CListCtrl>(::GetDlgItem(m_hWnd, IDC_LICENSES_LIST));
    const int ids[2] = {firstTitle, secondTitle};
    for (int i = 0; i < 2; ++i) {
        CString title;
        GetDlgItem(ids[i])->GetWindowText(title);
        // With LVCF_TEXT as the only mask bit, the column keeps its width and alignment. GetBuffer
        // is needed because the structure wants a writable pointer.
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = title.GetBuffer(0);
        list->SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(3 + i), reinterpret_cast<LPARAM>(&column));
        title.ReleaseBuffer();
    }
}

void CServerInfoDialog::OnSelchangeLicensesType()
{
    const int selected = FromHandleAs<CComboBox>(::GetDlgItem(m_hWnd, IDC_LICENSES_TYPE))->GetCurSel();
    // With no selection CB_ERR would match no filter and hide every row, so it is taken as all
    // rows.
    m_nLicenseType = selected == CB_ERR ? kAllLicenseTypes : selected;
    RefreshLicenses();
}

void CServerInfoDialog::OnLicensesCurrent()
{
    // A click on the view already shown does nothing, which spares a read of the server.
    if (IsDlgButtonChecked(IDC_LICENSES_CURRENT) == BST_CHECKED && m_nListKind != KIV_USER_LIST_CURRENT) {
        m_nListKind = KIV_USER_LIST_CURRENT;
        // m_nListKind is set before the refresh, which reads that kind; the titles change with it
        // because columns 3 and 4 hold other values in each view.
        SetTimeColumnTitles(IDC_LICENSES_CONNECT_TITLE, IDC_LICENSES_ACCESS_TITLE);
        RefreshLicenses();
    }
}

void CServerInfoDialog::OnLicensesRegistered()
{
    if (IsDlgButtonChecked(IDC_LICENSES_REGISTERED) == BST_CHECKED && m_nListKind != KIV_USER_LIST_REGISTERED) {
        m_nListKind = KIV_USER_LIST_REGISTERED;
        // The notification and e-mail titles take the place of the two time titles.
        SetTimeColumnTitles(IDC_LICENSES_NOTIFY_TITLE, IDC_LICENSES_EMAIL_TITLE);
        RefreshLicenses();
    }
}

void CServerInfoDialog::OnItemchangedLicensesList(NMHDR*, LRESULT* result)
{
    // The selection is asked from the control again, so the notice's details are not needed.
    OnSelchangeLicensesList();
    *result = 0;
}

void CServerInfoDialog::OnSelchangeLicensesList()
{
    auto* list = FromHandleAs<CListCtrl>(::GetDlgItem(m_hWnd, IDC_LICENSES_LIST));
    // The button needs both a selected row and the view of current users; in the registered view
    // it stays disabled.
    GetDlgItem(IDC_LICENSES_RELEASE_USER)
        ->EnableWindow(list->GetSelectedCount() > 0 && m_nListKind == KIV_USER_LIST_CURRENT);
}
