/*
 * Runs two modal dialogs: one lists users with their home directories, the other edits a single
 * user for it. Each list item's data points to a Row owned by m_rows, which holds the current name
 * and home beside the ones the row started with. Adding, modifying and deleting change the list
 * and the rows together and keep m_nSelected, which drives the buttons, in step. The list dialog's
 * OnOK compares current with original values and works in a fixed order: check homes, copy server
 * lists, move registry data, rewrite the users in CAppEnv. The helpers at the top do the registry
 * and file work of those steps.
 */
#include "login/usersmgrdlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "foundation/createfolderdialog.h"
#include "foundation/nappenvironment.h"
#include "foundation/nappenvstore.h"
#include "foundation/npathutils.h"
#include "foundation/nresource.h"
#include "foundation/vorlixmodule.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxmodule.h"
#include "platform/ncmn/mbstring.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/winreg.h"
#include "resources/resource.h"

namespace {

// The current user's key that holds one subkey of remembered login data per user.
constexpr const char* kUsersKey = "Software\\Melvane\\KivUser\\Users";
constexpr const char* kServerListFile = "KIV";
// Text read back from the list control goes through Cut with these limits, names with the first
// and homes with the second.
constexpr int kUserTextSize = 254;
constexpr int kHomeTextSize = 255;

// The message text with its first "%s" or "%1" replaced by the argument; the text itself is never
// used as a format.
CString Substitute(const CString& text, const char* argument)
{
    std::string s = text.str();
    size_t at = s.find("%s");
    // "%1" is tried only when there is no "%s", so in "%1: %s" it is the "%s" that is replaced.
    // Both marks are two characters long, which is why one replace call serves either; a text with
    // neither comes back unchanged. "Delete %s?" with "anna" gives "Delete anna?", and a "%s"
    // inside the argument is not looked at again.
    if (at == std::string::npos) {
        at = s.find("%1");
    }
    if (at != std::string::npos) {
        s.replace(at, 2, argument);
    }
    return CString(std::move(s));
}

// Text of exactly the given size passes whole; with size 254, a text of 255 characters loses its
// last one.
CString Cut(const CString& text, int size)
{
    return text.GetLength() > size ? text.Left(size) : text;
}

// User names serve as registry subkey names, which ignore case, so "Anna" and "anna" must count as
// one user here as well.
bool SameUser(const char* a, const char* b)
{
    return mbstricmp(a, b) == 0;
}

// The values of one user's subkey, kept in memory while subkeys move.
struct RegValue
{
    std::string name;
    DWORD type = 0;
    std::string data;
};

// Appends the values to the vector and returns false only if the subkey cannot be opened. A subkey
// without values gives true and adds nothing, so ApplyLoginData has to look at the vector too.
bool ReadUserValues(HKEY users, const char* user, std::vector<RegValue>& values)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(users, user, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return false;
    }
    for (DWORD index = 0;; ++index) {
        char name[1024];
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        DWORD dataSize = 0;
        // Each value is enumerated twice: this call has no data buffer and only learns the type
        // and the data size, the second fetches the bytes. ERROR_MORE_DATA still means that a
        // value exists at this index; any other failure, including the end of the list, stops the
        // loop.
        LONG status = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, nullptr, &dataSize);
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
            break;
        }
        RegValue value;
        value.name.assign(name, nameSize);
        value.type = type;
        value.data.resize(dataSize);
        // The first call replaced nameSize with the length of the name it found, so the full
        // buffer size must be set again or the second call would see too small a buffer.
        nameSize = sizeof name;
        status = RegEnumValueA(key, index, name, &nameSize, nullptr, &type,
                               reinterpret_cast<LPBYTE>(value.data.data()), &dataSize);
        if (status == ERROR_SUCCESS) {
            // The bytes are kept as stored, with their type and any terminating zero, so that
            // WriteUserValues can put them back unchanged.
            value.data.resize(dataSize);
            values.push_back(std::move(value));
        }
    }
    RegCloseKey(key);
    return true;
}

// Creates the subkey or opens an existing one, and adds to what is there. ApplyLoginData therefore
// deletes the target subkey first, so that old values do not mix with the moved ones.
void WriteUserValues(HKEY users, const char* user, const std::vector<RegValue>& values)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(users, user, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    for (const RegValue& value : values) {
        RegSetValueExA(key, value.name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                       static_cast<DWORD>(value.data.size()));
    }
    RegCloseKey(key);
}

// The file's state for the copy rule: missing, readable (with its size) or there but unreadable.
enum class FileState { Missing, Readable, Unreadable };

// Sets size only for Readable; for the other two states the caller's value stays as it was. Only
// ENOENT counts as missing: any other stat failure means that something may be there, and
// CopyServerListFile must not replace it.
FileState StateOf(const std::string& path, off_t& size)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    }
    // Opening the file is the test of read permission, which stat alone does not give. A directory
    // can also be opened for reading, hence the added check for a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) {
            close(fd);
        }
        return FileState::Unreadable;
    }
    close(fd);
    size = st.st_size;
    return FileState::Readable;
}

// Appends to bytes, so the caller passes an empty string. On false, bytes may already hold part of
// the file and must not be used.
bool ReadAll(const std::string& path, std::string& bytes)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes.append(buffer, n);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    const bool ok = std::ferror(in) == 0;
    std::fclose(in);
    return ok;
}

// Writes the bytes to a new file beside the target and renames it into place.
bool ReplaceWhole(const std::string& target, const std::string& bytes)
{
    // The temporary file lies in the target's own directory because rename cannot cross file
    // systems. mkstemp overwrites the six X's in place with a unique suffix, so temp afterwards
    // holds the real name.
    std::string temp = target + ".tmp.XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    bool ok = true;
    // write may take fewer bytes than asked, so the loop goes on from done: if 4096 of 10000 bytes
    // are taken, the next call offers the remaining 5904. An interrupted call is repeated; a
    // result of 0 or another error ends the loop as a failure. Empty input skips the loop and
    // yields an empty file.
    while (ok && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // mkstemp creates the file for its owner alone, so the mode is widened to 0644. fsync comes
    // before the rename so that the new name does not reach the disk ahead of the contents.
    ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // close stands first in the expression so that it runs even after an earlier failure; a
    // failing close also counts as a failed write.
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    // Until the rename succeeds the target is untouched, so a failure at any step only leaves the
    // temporary file to remove.
    if (!ok) {
        unlink(temp.c_str());
    }
    return ok;
}

} // namespace

BEGIN_MESSAGE_MAP(CLoginUserManager, CWDialog)
    ON_BN_CLICKED(IDC_ADD_USER, OnAddUser)
    ON_BN_CLICKED(IDC_MODIFY_USER, OnModifyUser)
    ON_BN_CLICKED(IDC_DELETE_USER, OnDeleteUser)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_USER_LIST, OnItemChangedUserList)
    ON_NOTIFY(NM_DBLCLK, IDC_USER_LIST, OnDblClkUserList)
END_MESSAGE_MAP()

CLoginUserManager::CLoginUserManager(CString currentUser, CWnd* parent)
    : CWDialog(IDD_LOGIN_USERS, parent)
    , m_hSavedResource(nullptr)
    , m_nSelected(-1)
    , m_strCurrentUser(std::move(currentUser))
    , m_lstKnownUsers(10, 10)
{
}

CLoginUserManager::~CLoginUserManager() = default;

// The resource handle in force is noted before the switch to the localized one, which has to
// happen before the base class loads the dialog template. The noted handle is the one this class
// passes to its NResource objects.
INT_PTR CLoginUserManager::DoModal()
{
    m_hSavedResource = AfxGetResourceHandle();
    AfxSetResourceHandle(GetLocalizedResourceHandle());
    return CWDialog::DoModal();
}

BOOL CLoginUserManager::DestroyWindow()
{
    // The rows go once the list that points at them is gone.
    const BOOL destroyed = CWDialog::DestroyWindow();
    m_rows.clear();
    return destroyed;
}

void CLoginUserManager::DoDataExchange(CDataExchange* dx)
{
    CWDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDC_USER_LIST, m_lstUsers);
    DDX_Control(dx, IDC_MODIFY_USER, m_btnModify);
    DDX_Control(dx, IDC_DELETE_USER, m_btnDelete);
    DDX_Control(dx, IDC_ADD_USER, m_btnAdd);
}

// Returns null for an index outside the list, which includes the -1 that m_nSelected holds when
// nothing is selected; handlers rely on this instead of checking first. The pointer is borrowed
// from m_rows and stays valid when that vector grows, since the vector holds pointers and not the
// rows themselves.
CLoginUserManager::Row* CLoginUserManager::RowAt(int index) const
{
    if (index < 0 || index >= m_lstUsers.GetItemCount()) {
        return nullptr;
    }
    return reinterpret_cast<Row*>(m_lstUsers.GetItemData(index));
}

CString CLoginUserManager::DefaultUserText() const
{
    NResource resource(m_hSavedResource, 0);
    return resource.LoadStringA(IDS_DEFAULT_USER);
}

BOOL CLoginUserManager::OnInitDialog()
{
    CWDialog::OnInitDialog();
    ModifyStyleEx(WS_EX_CONTEXTHELP, 0);
    NResource resource(m_hSavedResource, 1);
    const CString defaultUser = resource.LoadStringA(IDS_DEFAULT_USER);

    m_lstUsers.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // With the control's own sorting left on, inserted items would be placed by their text;
    // SortUserList alone is to decide the order.
    m_lstUsers.ModifyStyle(LVS_SORTASCENDING, 0);
    RECT client{};
    m_lstUsers.GetClientRect(&client);
    const int width = client.right - client.left;
    m_lstUsers.InsertColumn(0, resource.LoadStringA(IDS_COLUMN_USER), LVCFMT_LEFT, width / 3);
    // Both widths come from a third of the client width: 300 pixels give 100 and 195, five short
    // of the full width.
    m_lstUsers.InsertColumn(1, resource.LoadStringA(IDS_COLUMN_HOME_DIRECTORY), LVCFMT_LEFT, (width / 3) * 2 - 5);

    CGNStringList homes;
    // No users listed, or no default home: the list holds the default user alone, with an empty
    // home.
    static_cast<void>(CAppEnv::GetListOfUsers(m_lstKnownUsers, homes));
    CGNString defaultHome;
    static_cast<void>(CAppEnv::GetDefaultHomePath(defaultHome, CGNString("")));
    // The default user goes in at position 0 of both lists, so that a user and its home keep
    // sharing one index.
    m_lstKnownUsers.InsertItem(0, defaultUser);
    homes.InsertItem(0, defaultHome);

    int current = -1;
    for (int i = 0; i < m_lstKnownUsers.GetCount(); ++i) {
        auto row = std::make_unique<Row>();
        row->name = m_lstKnownUsers.GetItem(i)->CStr();
        const CGNString* home = homes.GetItem(i);
        // The homes list may be shorter than the users list, so a missing entry is handled rather
        // than dereferenced.
        row->home = home != nullptr ? home->CStr() : "";
        row->originalName = row->name;
        row->originalHome = row->home;
        // Marks the row as coming from the client environment. ApplyLoginData touches stored data
        // only for such rows.
        row->listed = true;
        const int index = m_lstUsers.InsertItem(i, row->name);
        m_lstUsers.SetItemData(index, reinterpret_cast<DWORD_PTR>(row.get()));
        m_lstUsers.SetItemText(index, 1, row->home);
        if (row->name == m_strCurrentUser) {
            current = index;
        }
        m_rows.push_back(std::move(row));
    }

    UpdateData(FALSE);
    m_nSelected = current;
    if (m_nSelected != -1) {
        m_lstUsers.SetItemState(m_nSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    EnableButtons();
    SortUserList();
    return TRUE;
}

// The two items arrive as their item data, so an item must have its Row pointer set before any
// sort. The default user is matched exactly and sorts ahead of all others; the rest are ordered
// without regard to case, so "anna" comes before "Bert".
int CALLBACK CLoginUserManager::CompareUsers(LPARAM first, LPARAM second, LPARAM defaultUser)
{
    const char* a = reinterpret_cast<Row*>(first)->name;
    const char* b = reinterpret_cast<Row*>(second)->name;
    const char* def = reinterpret_cast<const char*>(defaultUser);
    if (std::string_view(a) == def) {
        return -1;
    }
    if (std::string_view(b) == def) {
        return 1;
    }
    return mbstricmp(a, b);
}

// Sorting moves items but their selected state moves with them, so m_nSelected is read again from
// the selected item afterwards. Without that, it would still hold the old position and the buttons
// would act on another user.
void CLoginUserManager::SortUserList()
{
    const CString defaultUser = DefaultUserText();
    // The comparison gets a bare pointer into defaultUser, which must therefore be a named
    // variable that outlives the call and not a temporary.
    m_lstUsers.SortItems(CompareUsers, reinterpret_cast<DWORD_PTR>(static_cast<const char*>(defaultUser)));
    POSITION position = m_lstUsers.GetFirstSelectedItemPosition();
    if (position != nullptr) {
        m_nSelected = m_lstUsers.GetNextSelectedItem(position);
    }
    if (m_nSelected != -1) {
        m_lstUsers.SetItemState(m_nSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_lstUsers.SetFocus();
    }
}

// Works from m_nSelected, so it has to be called after each change of that index. Delete stays
// disabled for the default user, so that row cannot be removed through the button.
void CLoginUserManager::EnableButtons()
{
    const bool rows = m_lstUsers.GetItemCount() > 0;
    m_btnOK.EnableWindow(rows);
    const bool selected = rows && m_nSelected != -1;
    m_btnModify.EnableWindow(selected);
    bool canDelete = selected;
    if (canDelete) {
        canDelete = !(Cut(m_lstUsers.GetItemText(m_nSelected, 0), kUserTextSize) == DefaultUserText());
    }
    m_btnDelete.EnableWindow(canDelete);
}

// Rows are compared by address, not by name. Passing null leaves none out, as OnAddUser needs;
// passing the edited row lets OnModifyUser keep its name or change only the case.
std::vector<CString> CLoginUserManager::NamesExcept(const Row* row) const
{
    std::vector<CString> names;
    for (int i = 0; i < m_lstUsers.GetItemCount(); ++i) {
        const Row* other = RowAt(i);
        if (other != nullptr && other != row) {
            names.push_back(other->name);
        }
    }
    return names;
}

void CLoginUserManager::OnAddUser()
{
    const bool anySelected = m_lstUsers.GetFirstSelectedItemPosition() != nullptr;
    // With nothing selected, as when the dialog opens and the current user is not listed, the
    // entry starts with the current user's name; otherwise the name starts out blank.
    CLoginUserManagerEntry entry(CLoginUserManagerEntry::kAdd, anySelected ? CString() : m_strCurrentUser, CString(),
                                 nullptr, nullptr);
    entry.SetTakenNames(NamesExcept(nullptr));
    if (entry.DoModal() != IDOK) {
        return;
    }
    const CString user = entry.GetUser();
    const CString home = entry.GetHomeDirectory();
    // An entry that lacks a name or a home, or has a leading blank in either, is dropped without a
    // message.
    if (user.IsEmpty() || home.IsEmpty() || user[0] == ' ' || home[0] == ' ') {
        return;
    }
    if (!(user == DefaultUserText())) {
        // The new row keeps listed false and originalName unset, so ApplyLoginData passes over it.
        // originalHome equals home, so OnOK sees no change of directory and copies no server list
        // unless the home is edited again later.
        auto row = std::make_unique<Row>();
        row->name = user;
        row->home = home;
        row->originalHome = home;
        const int index = m_lstUsers.InsertItem(m_lstUsers.GetItemCount(), user);
        m_lstUsers.SetItemData(index, reinterpret_cast<DWORD_PTR>(row.get()));
        m_lstUsers.SetItemText(index, 1, home);
        m_rows.push_back(std::move(row));
        m_nSelected = index;
        EnableButtons();
        if (index != 0) {
            m_lstUsers.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_lstUsers.SetFocus();
        }
    }
    SortUserList();
}

void CLoginUserManager::OnModifyUser()
{
    Row* row = RowAt(m_nSelected);
    if (row == nullptr) {
        return;
    }
    const int index = m_nSelected;
    CLoginUserManagerEntry entry(CLoginUserManagerEntry::kModify, Cut(m_lstUsers.GetItemText(index, 0), kUserTextSize),
                                 Cut(m_lstUsers.GetItemText(index, 1), kHomeTextSize), nullptr, nullptr);
    // The row's own name is left out, or pressing OK without renaming would be refused as a
    // duplicate.
    entry.SetTakenNames(NamesExcept(row));
    if (entry.DoModal() != IDOK) {
        return;
    }
    row->name = entry.GetUser();
    row->home = entry.GetHomeDirectory();
    m_lstUsers.SetItemText(index, 0, row->name);
    m_lstUsers.SetItemText(index, 1, row->home);
    EnableButtons();
    SortUserList();
}

void CLoginUserManager::OnDeleteUser()
{
    Row* row = RowAt(m_nSelected);
    if (row != nullptr) {
        const CString user = Cut(m_lstUsers.GetItemText(m_nSelected, 0), kUserTextSize);
        NResource resource(m_hSavedResource, 0);
        const CString question = Substitute(resource.LoadStringA(IDS_CONFIRM_DELETE_USER), user);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
            // The row's user goes from the client environment, with its login data, on OK.
            row->deleted = true;
            // Only the list item goes; the Row stays in m_rows with its flag set, because
            // ApplyLoginData still needs its original name. Items after it move up by one, so the
            // old index would point at a different user and is reset.
            m_lstUsers.DeleteItem(m_nSelected);
            m_nSelected = -1;
            EnableButtons();
        }
    }
    m_lstUsers.SetFocus();
}

void CLoginUserManager::OnItemChangedUserList(NMHDR* header, LRESULT* result)
{
    m_nSelected = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
    EnableButtons();
    *result = 0;
}

void CLoginUserManager::OnDblClkUserList(NMHDR*, LRESULT* result)
{
    // Acts on m_nSelected, not on the item in the notification; with nothing selected, RowAt
    // returns null and no dialog opens.
    OnModifyUser();
    *result = 0;
}

// Deletions come first, then the moves. If "bob" is deleted and "anna" is renamed to "bob", the
// old data of "bob" goes before that of "anna" arrives. Without the users key there is nothing
// remembered, and the method returns at once.
void CLoginUserManager::ApplyLoginData()
{
    HKEY users = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUsersKey, 0, KEY_ALL_ACCESS, &users) != ERROR_SUCCESS) {
        return;
    }
    for (const auto& row : m_rows) {
        if (row->deleted && row->listed) {
            RegDeleteTreeA(users, row->originalName);
        }
    }
    // Every moving subkey is read before any is written, so that users may trade names.
    std::vector<std::pair<CString, std::vector<RegValue>>> moves;
    for (const auto& row : m_rows) {
        // A change of case alone, such as "anna" to "Anna", names the same subkey, so there is
        // nothing to move; moving it would only delete and rewrite the same key.
        if (row->deleted || !row->listed || SameUser(row->name, row->originalName)) {
            continue;
        }
        std::vector<RegValue> values;
        if (ReadUserValues(users, row->originalName, values)) {
            RegDeleteTreeA(users, row->originalName);
        }
        // The move is recorded even when nothing could be read, so that data already stored under
        // the new name is still cleared below and not taken over by the renamed user.
        moves.emplace_back(row->name, std::move(values));
    }
    // By now the old subkeys of all moves are in memory. If "anna" and "bob" trade names, both
    // keys were read and removed above, so writing one cannot overwrite the other's only copy.
    for (const auto& [name, values] : moves) {
        RegDeleteTreeA(users, name);
        if (!values.empty()) {
            WriteUserValues(users, name, values);
        }
    }
    RegCloseKey(users);
}

void CLoginUserManager::OnOK()
{
    NResource resource(m_hSavedResource, 1);
    const CString defaultUser = resource.LoadStringA(IDS_DEFAULT_USER);
    const int count = m_lstUsers.GetItemCount();

    // This pass runs to its end before anything is changed: the first invalid home selects its row
    // and returns with the dialog still open, so no half-applied list results.
    for (int i = 0; i < count; ++i) {
        const CString home = Cut(m_lstUsers.GetItemText(i, 1), kHomeTextSize);
        if (!NIsValidDirectory(home)) {
            AfxMessageBox(Substitute(resource.LoadStringA(IDS_PATH_INVALID), home), MB_OK | MB_ICONERROR);
            m_lstUsers.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_lstUsers.SetFocus();
            return;
        }
    }
    // A home that exists but cannot be accessed only brings up a message; saving goes on.
    for (int i = 0; i < count; ++i) {
        const CString home = Cut(m_lstUsers.GetItemText(i, 1), kHomeTextSize);
        if (!NIsAccessDirectory(home)) {
            AfxMessageBox(Substitute(resource.LoadStringA(IDS_HOME_PATH_NO_ACCESS), home), MB_OK | MB_ICONERROR);
        }
    }

    // The server lists follow the users whose home directories changed.
    for (int i = 0; i < count; ++i) {
        const Row* row = RowAt(i);
        if (row != nullptr && !row->originalHome.IsEmpty() && !(row->home == row->originalHome) &&
            !CopyServerListFile(row->originalHome, row->home)) {
            AfxMessageBox(Substitute(resource.LoadStringA(IDS_SERVER_LIST_NOT_COPIED), row->home),
                          MB_OK | MB_ICONERROR);
        }
    }

    ApplyLoginData();

    // The environment's list is rebuilt: the users it had at opening are deleted by their old
    // names, then the present rows are added. Deleting has to come first, or a user who was kept
    // would be added and then removed again. The default user is skipped here because only its
    // home path is set below.
    for (int i = 0; i < m_lstKnownUsers.GetCount(); ++i) {
        CGNString known(*m_lstKnownUsers.GetItem(i));
        if (!(CString(known.CStr()) == defaultUser)) {
            CAppEnv::DeleteUser(known);
        }
    }
    for (int i = 0; i < count; ++i) {
        CGNString user(Cut(m_lstUsers.GetItemText(i, 0), kUserTextSize));
        CGNString home(Cut(m_lstUsers.GetItemText(i, 1), kHomeTextSize));
        if (CString(user.CStr()) == defaultUser) {
            CAppEnv::SetDefaultHomePath(home);
        } else {
            CAppEnv::AddUser(user, home);
        }
    }
    CGNString none("");
    CAppEnv::SetLastUserLoggedIn(none);
    EndDialog(IDOK);
}

// Returns 1 also when there is nothing to copy, so OnOK reports only a 0.
int CLoginUserManager::CopyServerListFile(const CString& oldHome, const CString& newHome)
{
    const std::string from = appenv::MakeHomeFilePath(oldHome, kServerListFile).CStr();
    const std::string to = appenv::MakeHomeFilePath(newHome, kServerListFile).CStr();
    off_t size = 0;
    const FileState target = StateOf(to, size);
    // An empty target file counts as none and may be replaced; one with contents, or one that
    // cannot be examined, is kept.
    if (target == FileState::Unreadable || (target == FileState::Readable && size != 0)) {
        return 1;
    }
    off_t sourceSize = 0;
    if (StateOf(from, sourceSize) != FileState::Readable) {
        return 1;
    }
    std::string bytes;
    if (!ReadAll(from, bytes)) {
        return 1;
    }
    // Completes an unfinished last line, so that "a" is written as "a" plus a newline; an empty
    // file stays empty.
    if (!bytes.empty() && bytes.back() != '\n') {
        bytes += '\n';
    }
    return ReplaceWhole(to, bytes) ? 1 : 0;
}

// ---- The User dialog ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLoginUserManagerEntry, CWDialog)
    ON_BN_CLICKED(IDC_BROWSE_HOME, OnBrowseHome)
END_MESSAGE_MAP()

CLoginUserManagerEntry::CLoginUserManagerEntry(int mode, CString user, CString homeDirectory, CWnd* parent,
                                               HINSTANCE savedResource)
    : CWDialog(IDD_LOGIN_USER_ENTRY, parent)
    , m_strHomeDirectory(std::move(homeDirectory))
    , m_strUser(std::move(user))
    , m_nMode(mode)
    , m_hSavedResource(savedResource)
{
}

// Replaces the handle given to the constructor with the one in force now. The localized handle is
// needed while the template loads, and OnInitDialog puts the noted one back.
INT_PTR CLoginUserManagerEntry::DoModal()
{
    m_hSavedResource = AfxGetResourceHandle();
    AfxSetResourceHandle(GetLocalizedResourceHandle());
    return CWDialog::DoModal();
}

void CLoginUserManagerEntry::DoDataExchange(CDataExchange* dx)
{
    CWDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_USER_NAME, m_edtUser);
    DDX_Text(dx, IDC_HOME_DIRECTORY, m_strHomeDirectory);
    DDX_Text(dx, IDC_USER_NAME, m_strUser);
}

BOOL CLoginUserManagerEntry::OnInitDialog()
{
    CWDialog::OnInitDialog();
    UpdateData(FALSE);
    NResource resource(m_hSavedResource, 0);
    // The default user's name cannot be edited, but the home directory can.
    if (m_strUser == resource.LoadStringA(IDS_DEFAULT_USER)) {
        m_edtUser.SetReadOnly(TRUE);
    }
    if (m_strHomeDirectory.IsEmpty()) {
        CGNString home;
        static_cast<void>(CAppEnv::GetDefaultHomePath(home, CGNString("")));
        m_strHomeDirectory = home.CStr();
    }
    SetWindowText(resource.LoadStringA(m_nMode == kAdd ? IDS_ADD_USER : IDS_MODIFY_USER));
    UpdateData(FALSE);
    if (m_hSavedResource != nullptr) {
        AfxSetResourceHandle(m_hSavedResource);
    }
    return TRUE;
}

void CLoginUserManagerEntry::OnBrowseHome()
{
    // Takes in what has been typed so far: the chooser gets the current folder, and the later
    // UpdateData(FALSE), which writes both fields, does not wipe out a name just entered.
    UpdateData(TRUE);
    CString title;
    {
        NResource resource(m_hSavedResource, 0);
        title = resource.LoadStringA(IDS_CHOOSE_FOLDER);
    }
    CCreateFolderDialog chooser(this, m_strHomeDirectory, title, OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    if (chooser.DoModal() == IDOK) {
        m_strHomeDirectory = chooser.GetFolder();
        UpdateData(FALSE);
    }
}

void CLoginUserManagerEntry::OnOK()
{
    NResource resource(m_hSavedResource, 1);
    const CString defaultUser = resource.LoadStringA(IDS_DEFAULT_USER);
    const CString noted = m_strUser;
    // When modifying, leading blanks are trimmed, and a name left empty or equal to the default
    // user's falls back to the one held before. Clearing the field of "anna" thus keeps "anna".
    // The result goes into the control because UpdateData(TRUE) reads it from there.
    if (m_nMode == kModify) {
        CString typed;
        m_edtUser.GetWindowText(typed);
        typed.TrimLeft(" ");
        m_edtUser.SetWindowText(typed.IsEmpty() || typed == defaultUser ? noted : typed);
    }
    if (!UpdateData(TRUE)) {
        return;
    }
    for (const CString& taken : m_takenNames) {
        if (!m_strUser.IsEmpty() && SameUser(m_strUser, taken)) {
            AfxMessageBox(Substitute(resource.LoadStringA(IDS_USER_ALREADY_LISTED), m_strUser), MB_OK | MB_ICONERROR);
            GotoDlgCtrl(&m_edtUser);
            return;
        }
    }
    if (!m_strHomeDirectory.IsEmpty()) {
        // If the path is not accepted the dialog stays open, with the name and folder still in the
        // fields.
        if (!NValidatePathWithCreate(m_strHomeDirectory, this)) {
            return;
        }
        // A home directory gets its macro folder here if it has none, before the list dialog's own
        // OK.
        const CString macros = CString(appenv::MakeHomeFilePath(m_strHomeDirectory, KIV_MACRO_FOLDER).CStr());
        if (!NIsValidDirectory(macros)) {
            NCreateDirectory(macros, nullptr);
        }
    }
    EndDialog(IDOK);
}
