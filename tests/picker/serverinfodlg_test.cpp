// The "License Information" dialog as a person drives it: the views and the licence-type filter
// picked with the mouse, on embedded servers with users and licences, each read made to fail
// through the server's fault switch.
#include "picker/serverinfodlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "login/loginowner.h"
#include "platform/mfc/afxcmn.h"
#include "platform/ncmn/gndatetime.h"
#include "platform/win32/automation/automation.h"
#include "resources/resource.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/testnames.h"

namespace serverinfodlg_test {

// A host's login owner that gives the control record of one logged-in server.
class COwner : public CLoginOwner
{
public:
    // The pointer is only stored and handed back, so the record it points to has to outlive the
    // owner. A null pointer is allowed: IsNotShownWithoutAnOwnerOrAControlRecord uses it for an
    // owner that has no connection to give.
    explicit COwner(CKivControlStruct* control) : m_control(control) {}
    int PrepareLogin(CString&, CString&, CString&, int) override { return 1; }
    void OnLoginComplete(int, int) override {}
    CLoginThread* CreateLoginThread(CString&, CString&, CGNString&, CKivStatusList*, CString&) override
    {
        return nullptr;
    }
    CKivControlStruct* GetControlStruct(CString server) override
    {
        // Keeps the name as the dialog passed it, so a test can check afterwards that the host's
        // own server name was used, even an empty one.
        asked.push_back(std::string(server));
        return m_control;
    }

    std::vector<std::string> asked;

private:
    CKivControlStruct* m_control;
};

// The buffer starts empty, so a window without text gives "". Text beyond 1023 characters would be
// cut off.
std::string TextOf(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

CListCtrl* List(HWND dialog)
{
    return CWnd::FromHandleAs<CListCtrl>(automation::Control(dialog, IDC_LICENSES_LIST));
}

// The rows of the list, each as its five cells.
std::vector<std::vector<std::string>> Rows(HWND dialog)
{
    std::vector<std::vector<std::string>> rows;
    CListCtrl* list = List(dialog);
    for (int r = 0; r < list->GetItemCount(); ++r) {
        std::vector<std::string> cells;
        // Columns 0 to 2 are the user name, the write licence and the search licence in both
        // views. Columns 3 and 4 change their meaning with the view: connect and last access times
        // for current users, notification mechanism and email address for registered ones.
        for (int c = 0; c < 5; ++c) {
            cells.emplace_back(list->GetItemText(r, c));
        }
        rows.push_back(cells);
    }
    return rows;
}

// Reads the title from the control itself, since the dialog renames columns 3 and 4 when the view
// changes. The buffer starts empty, so a column that can't be read compares as "".
std::string ColumnTitle(HWND dialog, int column)
{
    char text[256] = "";
    LVCOLUMNA item{};
    item.mask = LVCF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    List(dialog)->SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Builds the expected text with CGNDateTime itself, so the tests compare against the same
// formatting instead of a fixed string.
std::string DisplayTime(uint32_t value)
{
    CGNDateTime time(static_cast<int32_t>(value));
    time.FormatForDisplay(3);
    return time.GetFormattedText();
}

// As the cell cases show, tag 1 is a write licence and tag 2 a search licence, while type 1 is
// fixed and type 2 floating. The current value tells whether a floating licence is held now:
// License(1, 2, 2) is held, License(1, 2, 1) is not.
CKivEmbeddedLicense License(uint32_t tag, uint32_t type, uint32_t current = 0)
{
    CKivEmbeddedLicense license;
    license.tag = tag;
    license.type = type;
    license.current = current;
    return license;
}

// The times, the mechanism and the address are fixed values that ServerTest expects in the cells,
// so changing them here means changing them there. The connected flag decides whether the user
// appears in the current view; the registered view lists the user either way.
CKivEmbeddedUser User(std::vector<CKivEmbeddedLicense> licenses, bool connected = true)
{
    CKivEmbeddedUser user;
    user.password = "pw";
    user.licenses = std::move(licenses);
    user.connected = connected;
    user.connectTime = 1700000000;
    user.lastAccess = 1700003600;
    user.notifyMechanism = KIV_NOTIFY_EMAIL;
    user.email = "someone@example.com";
    return user;
}

// Each test gets one embedded server and a control record for it. Users are stored with PutUser,
// then Run opens the dialog and plays a script against its window. GoogleTest creates a new
// fixture object for every test, so m_ran starts out false each time.
class CServerInfoDialogTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        m_server = &MakeServer();
        m_server->Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("7.5.01"));
        m_control = Control();
    }

    // Also usable from inside a script, which is how the refresh test changes the server while the
    // dialog is open.
    void PutUser(const std::string& name, const CKivEmbeddedUser& user) { m_server->Lock()->PutUser(name, user); }

    // Opens the dialog for the server, runs the script inside it and answers what DoModal gave.
    INT_PTR Run(const std::function<void(HWND)>& script, CLoginOwner* owner = nullptr, CString server = "alpha")
    {
        // Used when the test brings no owner of its own. It lives until DoModal has returned, as
        // the dialog may ask for the control record at any time while it is open.
        COwner own(&m_control);
        CServerInfoDialog dialog(server, nullptr, owner != nullptr ? owner : &own);
        // The script has to be registered before DoModal, which does not return until the dialog
        // has ended.
        automation::OnDialog(IDD_SERVER_INFO, [&](HWND window) {
            // The expectations inside a script count for nothing if it is not played, so tests
            // check this flag after Run.
            m_ran = true;
            script(window);
            // A script may already have ended the dialog, as a failed refresh does. A failing
            // ASSERT inside the script only leaves the script's own function, so the dialog is
            // still cancelled here and DoModal can return.
            if (IsWindow(window)) {
                automation::Click(automation::Control(window, IDCANCEL));
            }
        });
        return dialog.DoModal();
    }

    automation::Session m_session;
    CKivEmbeddedServer* m_server = nullptr;
    CKivControlStruct m_control{};
    bool m_ran = false;
};

// ---- Licence cells and the filter --------------------------------------------------------------

enum Filter { kFixed, kFloating, kRead, kFtsFixed, kFtsFloating, kFtsNone, kAll };

struct CellCase
{
    const char* name;
    std::vector<CKivEmbeddedLicense> licenses;
    // True for the registered view. It matters for floating write licences: one not held now reads
    // "Read (floating)" in the current view but "Floating" in the registered view.
    bool registered;  // the view
    const char* write;
    const char* search;
    // Holds Filter values, which are also the positions of the entries in the combo box, so the
    // order of that enum must match the order of the entries.
    std::vector<int> shownUnder;  // the filters that show the row, besides "All"
};

// GoogleTest finds this overload by argument type and prints the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const CellCase& c, std::ostream* out)
{
    *out << c.name;
}

// The filter goes by the licences a user has, not by the text in the cell: a floating write
// licence not held now reads "Read (floating)" but is listed under floating and not under read.
// With both a fixed and a floating write licence the cell says "Fixed" in either order, while the
// row is found under both filters. The search licence is filtered separately, so each case names
// at least one write filter and one search filter.
const CellCase kCells[] = {
    {"floating write not held now", {License(1, 2, 1)}, false, "Read (floating)", "None", {kFloating, kFtsNone}},
    {"floating write held now", {License(1, 2, 2)}, false, "Floating", "None", {kFloating, kFtsNone}},
    {"floating write registered", {License(1, 2, 1)}, true, "Floating", "None", {kFloating, kFtsNone}},
    {"fixed then floating", {License(1, 1), License(1, 2, 1)}, false, "Fixed", "None",
     {kFixed, kFloating, kFtsNone}},
    {"floating then fixed", {License(1, 2, 1), License(1, 1)}, false, "Fixed", "None",
     {kFixed, kFloating, kFtsNone}},
    {"no licence records", {}, false, "Read", "None", {kRead, kFtsNone}},
    {"fixed search licence", {License(2, 1)}, true, "Read", "Fixed", {kRead, kFtsFixed}},
    {"floating search licence", {License(2, 2, 2)}, false, "Read", "Floating", {kRead, kFtsFloating}},
    {"an unknown tag is passed over", {License(7, 1)}, false, "Read", "None", {kRead, kFtsNone}},
};

class CellTest : public CServerInfoDialogTest, public ::testing::WithParamInterface<CellCase>
{
protected:
    // The rows of the user under test (the registered view also lists the caller).
    static std::vector<std::vector<std::string>> AnnsRows(HWND dialog)
    {
        std::vector<std::vector<std::string>> rows;
        for (auto& row : Rows(dialog)) {
            if (row[0] == "ann") {
                rows.push_back(row);
            }
        }
        return rows;
    }
};

TEST_P(CellTest, ShowsTheLicencesAndFiltersByThem)
{
    const CellCase& c = GetParam();
    // Stored before Run, because the dialog reads the users as it opens. User() marks ann as
    // connected, which puts her in both views.
    PutUser("ann", User(c.licenses));
    std::vector<std::string> seen;
    Run([&](HWND dialog) {
        if (c.registered) {
            automation::Click(automation::Control(dialog, IDC_LICENSES_REGISTERED));
        }
        const auto rows = AnnsRows(dialog);
        // Has to stop the script on a mismatch, since the next lines index the first row.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][1], c.write);
        EXPECT_EQ(rows[0][2], c.search);
        HWND combo = automation::Control(dialog, IDC_LICENSES_TYPE);
        // Tries every entry by position. For "fixed then floating" the row is expected at 0, 1, 5
        // and 6 (kFixed, kFloating, kFtsNone, kAll) and must be gone at 2, 3 and 4.
        for (int filter = kFixed; filter <= kAll; ++filter) {
            ASSERT_TRUE(automation::PickComboEntry(combo, filter));
            const bool expected = filter == kAll ||
                std::find(c.shownUnder.begin(), c.shownUnder.end(), filter) != c.shownUnder.end();
            EXPECT_EQ(AnnsRows(dialog).size(), expected ? 1u : 0u) << "filter " << filter;
        }
    });
    EXPECT_TRUE(m_ran);
}

INSTANTIATE_TEST_SUITE_P(Licences, CellTest, ::testing::ValuesIn(kCells), NameOfCase());

// ---- What a server shows -----------------------------------------------------------------------

struct ServerCase
{
    const char* name;
    const char* serverName;  // what the host names the server
    std::vector<std::pair<std::string, CKivEmbeddedUser>> users;
    const char* caption;
    // In the order the list must show them, which is by name and not the order in which the users
    // are stored.
    std::vector<std::string> currentNames;
    const char* currentTotal;
    std::vector<std::string> registeredNames;
    const char* registeredTotal;
};

void PrintTo(const ServerCase& c, std::ostream* out)
{
    *out << c.name;
}

// Every case stores demo, the caller, because the registered view lists the caller as well. The
// totals use the singular only for 1, so 0 reads "Licenses". The users of the last two cases are
// stored out of name order to show that the rows are sorted, and the empty server name in the last
// one drops the " - name" part of the caption.
const ServerCase kServers[] = {
    {"no one connected", "alpha", {{"demo", User({}, false)}}, "License Information - alpha", {},
     "0 Total Current Licenses", {"demo"}, "1 Total Registered License"},
    {"one of two connected", "alpha", {{"zed", User({License(1, 1)})}, {"demo", User({}, false)}},
     "License Information - alpha", {"zed"}, "1 Total Current License", {"demo", "zed"},
     "2 Total Registered Licenses"},
    {"rows in name order", "", {{"carl", User({})}, {"bea", User({})}, {"demo", User({})}},
     "License Information", {"bea", "carl", "demo"}, "3 Total Current Licenses", {"bea", "carl", "demo"},
     "3 Total Registered Licenses"},
};

class ServerTest : public CServerInfoDialogTest, public ::testing::WithParamInterface<ServerCase>
{
};

TEST_P(ServerTest, ShowsTheUsersOfEachViewWithTheirValues)
{
    const ServerCase& c = GetParam();
    for (const auto& [name, user] : c.users) {
        // The table is const and its users all have the helper's password, so a copy is changed:
        // demo gets "secret", as in the other test that stores this user.
        CKivEmbeddedUser withPassword = user;
        withPassword.password = name == "demo" ? "secret" : "pw";
        PutUser(name, withPassword);
    }
    // Passed in place of Run's default owner so that the names it was asked for can be examined
    // after the dialog has closed.
    COwner owner(&m_control);
    Run(
        [&](HWND dialog) {
            EXPECT_EQ(TextOf(dialog), c.caption);
            EXPECT_EQ(TextOf(automation::Control(dialog, IDC_SERVER_VERSION)), "7.5.01");
            EXPECT_EQ(TextOf(automation::Control(dialog, IDC_LICENSES_TYPE)), "All");
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LICENSES_CURRENT), BST_CHECKED);
            for (int id : {IDC_LICENSES_USER_TITLE, IDC_LICENSES_CONNECT_TITLE, IDC_LICENSES_NOTIFY_TITLE}) {
                EXPECT_FALSE(IsWindowVisible(automation::Control(dialog, id)));
            }

            auto rows = Rows(dialog);
            std::vector<std::string> names;
            for (const auto& row : rows) {
                names.push_back(row[0]);
                EXPECT_EQ(row[3], DisplayTime(1700000000));
                EXPECT_EQ(row[4], DisplayTime(1700003600));
            }
            // With no one connected the loop above checks nothing, so this comparison is what
            // shows that the list is empty.
            EXPECT_EQ(names, c.currentNames);
            EXPECT_EQ(TextOf(automation::Control(dialog, IDC_LICENSES_TOTALS)), c.currentTotal);
            EXPECT_EQ(ColumnTitle(dialog, 3), "Connect Time");
            EXPECT_EQ(ColumnTitle(dialog, 4), "Last Access Time");

            automation::Click(automation::Control(dialog, IDC_LICENSES_REGISTERED));
            names.clear();
            for (const auto& row : Rows(dialog)) {
                names.push_back(row[0]);
                EXPECT_EQ(row[3], "Email");
                EXPECT_EQ(row[4], "someone@example.com");
            }
            EXPECT_EQ(names, c.registeredNames);
            EXPECT_EQ(TextOf(automation::Control(dialog, IDC_LICENSES_TOTALS)), c.registeredTotal);
            EXPECT_EQ(ColumnTitle(dialog, 3), "Notify Via");
            EXPECT_EQ(ColumnTitle(dialog, 4), "Email Address");

            // Going back must restore both the rows and the column titles, not just the rows.
            automation::Click(automation::Control(dialog, IDC_LICENSES_CURRENT));
            EXPECT_EQ(Rows(dialog).size(), c.currentNames.size());
            EXPECT_EQ(ColumnTitle(dialog, 3), "Connect Time");
        },
        &owner, c.serverName);
    EXPECT_TRUE(m_ran);
    // Without this, the loop below would pass even if the dialog had asked for no server at all.
    EXPECT_FALSE(owner.asked.empty());
    for (const std::string& asked : owner.asked) {
        EXPECT_EQ(asked, c.serverName);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerTest, ::testing::ValuesIn(kServers), NameOfCase());

// The prefixes a_ to e_ keep the stored users in table order once the dialog sorts them by name.
TEST_F(CServerInfoDialogTest, NotificationMechanismsAsText)
{
    const std::pair<const char*, uint32_t> mechanisms[] = {
        {"a_none", 0}, {"b_notifier", 1}, {"c_email", 2}, {"d_default", 3}, {"e_other", 9}};
    for (const auto& [name, mechanism] : mechanisms) {
        CKivEmbeddedUser user = User({});
        user.notifyMechanism = mechanism;
        PutUser(name, user);
    }
    Run([&](HWND dialog) {
        automation::Click(automation::Control(dialog, IDC_LICENSES_REGISTERED));
        std::vector<std::string> shown;
        for (const auto& row : Rows(dialog)) {
            shown.push_back(row[3]);
        }
        // There are six rows for five stored users because the caller, demo, is listed too. It
        // sorts between d_default and e_other, since the underscore comes before the letter e. The
        // fifth text, "None", is therefore demo's, and the last, empty one belongs to mechanism 9,
        // which has no text.
        EXPECT_EQ(shown, (std::vector<std::string>{"None", "Notifier", "Email", "Default", "None", ""}));
    });
}

TEST_F(CServerInfoDialogTest, EveryFilterChangeReadsTheServerAgain)
{
    PutUser("ann", User({License(1, 1)}));
    Run([&](HWND dialog) {
        // Counted inside the script, so the reads made while the dialog opened are already
        // included.
        const std::size_t before = Calls("GetListUser");
        // Added behind the open dialog: bob can only show up if picking a filter reads the users
        // again instead of sifting the rows already loaded.
        PutUser("bob", User({License(1, 1)}));
        ASSERT_TRUE(automation::PickComboEntry(automation::Control(dialog, IDC_LICENSES_TYPE), "Fixed"));
        EXPECT_EQ(Calls("GetListUser"), before + 1);
        EXPECT_EQ(Rows(dialog).size(), 2u);
        // Clicking the view already shown reads nothing.
        automation::Click(automation::Control(dialog, IDC_LICENSES_CURRENT));
        EXPECT_EQ(Calls("GetListUser"), before + 1);
    });
}

TEST_F(CServerInfoDialogTest, ReleaseUserIsOnlyEnabledForASelectedCurrentUser)
{
    PutUser("ann", User({}));
    Run([&](HWND dialog) {
        HWND release = automation::Control(dialog, IDC_LICENSES_RELEASE_USER);
        EXPECT_FALSE(IsWindowEnabled(release));
        // Selecting a row in the current view enables the button, yet it stays hidden in both
        // views. That is why its enabled and visible states are checked separately.
        automation::ClickListRow(automation::Control(dialog, IDC_LICENSES_LIST), 0);
        EXPECT_TRUE(IsWindowEnabled(release));
        EXPECT_FALSE(IsWindowVisible(release));

        automation::Click(automation::Control(dialog, IDC_LICENSES_REGISTERED));
        automation::ClickListRow(automation::Control(dialog, IDC_LICENSES_LIST), 0);
        // Shows that the row really was selected, so the disabled button below is due to the
        // registered view and not to a missing selection.
        EXPECT_EQ(List(dialog)->GetSelectedCount(), 1u);
        EXPECT_FALSE(IsWindowEnabled(release));
        EXPECT_FALSE(IsWindowVisible(release));
    });
}

// ---- Failed reads --------------------------------------------------------------------------------

TEST_F(CServerInfoDialogTest, AFailedVersionReadShowsNotAvailable)
{
    // Set before Run, because the version is read while the dialog opens. The failure is not
    // fatal: the script still runs and finds the placeholder text.
    m_server->FailNext("GetServerInfo", 2, {{2, 8901, "refused", ""}});
    Run([&](HWND dialog) { EXPECT_EQ(TextOf(automation::Control(dialog, IDC_SERVER_VERSION)), "<not available>"); });
    EXPECT_TRUE(m_ran);
}

TEST_F(CServerInfoDialogTest, AFailedListFallsBackToTheCallersOwnEntryReadAsSuch)
{
    CKivEmbeddedUser demo = User({License(1, 2, 1)});
    demo.password = "secret";
    PutUser("demo", demo);
    // A second user, so that a single row in the result shows the list was narrowed to the caller.
    PutUser("ann", User({}));
    Run([&](HWND dialog) {
        // Set inside the script, so the reads at opening succeed. The list and the fallback both
        // go through GetListUser; one fault fails the list and lets the read of the caller's own
        // entry succeed.
        m_server->FailNext("GetListUser", 2, {{2, 8901, "refused", ""}});
        automation::Click(automation::Control(dialog, IDC_LICENSES_REGISTERED));
        const auto rows = Rows(dialog);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "demo");
        // The caller's own entry carries the licence held now: a floating licence not held is
        // not shown as held, whatever the view.
        EXPECT_EQ(rows[0][1], "Read (floating)");
        EXPECT_EQ(rows[0][3], "Email");
        EXPECT_EQ(rows[0][4], "someone@example.com");
        // The fallback is silent: the user gets no message as long as one of the two reads
        // succeeds.
        EXPECT_TRUE(automation::MessageBoxes().empty());
    });
    EXPECT_TRUE(m_ran);
}

struct FailureCase
{
    const char* name;
    std::vector<CKivEmbeddedStatus> entries;
    const char* message;
};

// Only the first status entry reaches the message, in brackets on its own line. With no entries
// that line is left out.
const FailureCase kFailures[] = {
    {"with_a_status", {{2, 8901, "refused", ""}, {2, 8902, "second", ""}},
     "Server Information is not available.\n(refused)"},
    {"without_a_status", {}, "Server Information is not available."},
};

TEST_F(CServerInfoDialogTest, BothReadsFailingAtTheStartEndTheDialog)
{
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        m_server->FailNext("GetListUser", 2, c.entries);
        // The second fault meets the fallback read. Its "also refused" must not appear in the
        // message, which reports the first read only, even when that one gave no status.
        m_server->FailNext("GetListUser", 2, {{2, 8903, "also refused", ""}});
        m_ran = false;
        EXPECT_EQ(Run([](HWND) {}), IDCANCEL);
        const auto boxes = automation::MessageBoxes();
        ASSERT_FALSE(boxes.empty());
        // The message boxes add up over the passes of the loop, so the latest one belongs to this
        // case.
        EXPECT_EQ(boxes.back().text, c.message);
        EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_OK));
    }
}

TEST_F(CServerInfoDialogTest, BothReadsFailingOnARefreshLeaveNoRowsAndEndTheDialog)
{
    PutUser("ann", User({License(1, 1)}));
    bool endedEmpty = false;
    const INT_PTR result = Run([&](HWND dialog) {
        ASSERT_EQ(Rows(dialog).size(), 1u);
        m_server->FailNext("GetListUser", 2, {{2, 8901, "refused", ""}});
        m_server->FailNext("GetListUser", 2, {{2, 8901, "refused", ""}});
        automation::Click(automation::Control(dialog, IDC_LICENSES_REGISTERED));
        // Looked at within the script, while the controls can still be read, and checked after
        // Run. Ann's row from the first read must be gone and not left standing under the new
        // view.
        endedEmpty = Rows(dialog).empty() &&
                     TextOf(automation::Control(dialog, IDC_LICENSES_TOTALS)) == "0 Total Registered Licenses";
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(endedEmpty);
    // Two failed reads give one message, not one for each.
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, "Server Information is not available.\n(refused)");
}

TEST_F(CServerInfoDialogTest, IsNotShownWithoutAnOwnerOrAControlRecord)
{
    COwner noControl(nullptr);
    // Registered directly and not through Run, because this script must stay unplayed: it is still
    // pending at the end, which shows that no dialog window came up.
    automation::OnDialog(IDD_SERVER_INFO, [&](HWND) { m_ran = true; });
    // Each case is a function, so its dialog is built and opened only when the loop calls it.
    const std::pair<const char*, std::function<INT_PTR()>> cases[] = {
        {"default form", [] { return CServerInfoDialog().DoModal(); }},
        {"owner without a connection", [&] { return CServerInfoDialog("alpha", nullptr, &noControl).DoModal(); }},
    };
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open(), IDCANCEL);
        ASSERT_FALSE(automation::MessageBoxes().empty());
        EXPECT_EQ(automation::MessageBoxes().back().text, "Server Information is not available.");
    }
    EXPECT_FALSE(m_ran);
    EXPECT_EQ(automation::PendingScripts(), 1u);
    EXPECT_EQ(automation::MessageBoxes().size(), 2u);
    // The dialog gives up before any server call when it has no control record to call with.
    EXPECT_EQ(Calls("GetListUser"), 0u);
    EXPECT_EQ(Calls("GetServerInfo"), 0u);
}

} // namespace serverinfodlg_test
