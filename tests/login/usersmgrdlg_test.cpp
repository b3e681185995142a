// The Users dialog driven as a person would: it lists the users with the default row first, and
// adding, renaming and deleting users followed by OK or Cancel leaves the user slots, the default
// home directory, the users' remembered login data and the server list files as a table says.
#include "login/usersmgrdlg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/nappenvironment.h"
#include "platform/mfc/afxcmn.h"
#include "platform/win32/automation/automation.h"
#include "resources/resource.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/testnames.h"

namespace usersmgrdlg_test {

using Slot = std::pair<std::string, std::string>;  // a user and its home directory
using Slots = std::vector<Slot>;

// Gives at most 511 characters of the window's text, since the buffer also holds the ending null;
// a longer text comes back cut. The buffer starts empty, so a window without text gives "".
std::string TextOf(HWND window)
{
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The rows of the user list: name and home directory.
Slots Rows(HWND dialog)
{
    CListCtrl* list = CWnd::FromHandleAs<CListCtrl>(automation::Control(dialog, IDC_USER_LIST));
    Slots rows;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        rows.emplace_back(list->GetItemText(i, 0).str(), list->GetItemText(i, 1).str());
    }
    return rows;
}

// Matches the name exactly, case included. When no row fits, it records a failure without ending
// the script and gives -1. Callers look the row up just before each click, because an earlier add,
// rename or delete may have shifted the rows.
int RowOf(HWND dialog, const std::string& user)
{
    const Slots rows = Rows(dialog);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].first == user) {
            return static_cast<int>(i);
        }
    }
    ADD_FAILURE() << "no row for " << user;
    return -1;
}

// Replaces the text of an edit as a person does: click, select all, type.
void Retype(HWND edit, const std::string& text)
{
    // The click puts the focus on the edit, which the keys that follow depend on. Home and then
    // Shift+End select the whole line, and Delete clears it on its own, so an empty text still
    // leaves the edit empty.
    automation::Click(edit);
    automation::PressKey(VK_HOME);
    automation::PressKey(VK_END, automation::kShift);
    automation::PressKey(VK_DELETE);
    automation::TypeText(text);
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(automation::Control(dialog, id)) != 0;
}

// Gives each test four existing home folders, a way to fill the stores, and readers for what the
// stores hold afterwards. Tests act through the dialog inside Run and then compare the stores
// themselves through Slots_, DefaultHome and PrefServer, not just the rows on screen.
class UsersManagerTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the folders below are made under its root_.
        SettingsTest::SetUp();
        for (const char* name : {"home-default", "home-sales", "home-audit", "home-new"}) {
            std::filesystem::create_directories(root_ / name);
        }
    }

    // Only builds the path: Home("sales") is "home-sales" under root_. The folder exists just for
    // the four names that SetUp creates.
    std::string Home(const char* name) const { return (root_ / ("home-" + std::string(name))).string(); }

    // Stores the default home and two users, "sales" before "Audit". The dialog lists them the
    // other way round, so a test can tell stores that were rewritten on OK from stores left alone.
    // Each user also gets login data of its own, such as "pref-sales", which shows whose data
    // ended up under which name.
    void Seed()
    {
        CGNString def(Home("default").c_str());
        CAppEnv::SetDefaultHomePath(def);
        for (const auto& [user, home] : Slots{{"sales", Home("sales")}, {"Audit", Home("audit")}}) {
            CGNString u(user.c_str());
            CGNString h(home.c_str());
            CAppEnv::AddUser(u, h);
            CAppEnv::SetLastUserPrefServer(CGNString(user.c_str()), 1, CGNString(("pref-" + user).c_str()),
                                           CGNString("2020"), CGNString("390620"));
        }
    }

    // Reads the stored users in their stored order and pairs each with the home at the same index.
    // The default user has no slot here, unlike in Rows, where it is the first row.
    static Slots Slots_()
    {
        CGNStringList users;
        CGNStringList homes;
        static_cast<void>(CAppEnv::GetListOfUsers(users, homes));
        Slots slots;
        for (int i = 0; i < users.GetCount(); ++i) {
            // A user without a home at the same index gets "" instead of a null being read.
            slots.emplace_back(users.GetItem(i)->CStr(), homes.GetItem(i) ? homes.GetItem(i)->CStr() : "");
        }
        return slots;
    }

    // The call's result is dropped, so a failed read shows up only as a text that differs from the
    // home the test expects.
    static std::string DefaultHome()
    {
        CGNString home;
        static_cast<void>(CAppEnv::GetDefaultHomePath(home, CGNString("")));
        return home.CStr();
    }

    // The preference server remembered for the user, or "" when there is none.
    static std::string PrefServer(const char* user)
    {
        unsigned char use = 0;
        CGNString server;
        CGNString port;
        CGNString rpc;
        if (!CAppEnv::GetLastUserPrefServer(CGNString(user), use, server, port, rpc)) {
            return "";
        }
        return server.CStr();
    }

    // Runs the dialog for the current user with the script inside its modal loop.
    static INT_PTR Run(const char* currentUser, const std::function<void(HWND)>& script)
    {
        // The script has to be registered before DoModal, which returns only once the dialog has
        // closed. For the same reason each script must end by pressing OK or Cancel.
        automation::OnDialog(IDD_LOGIN_USERS, script);
        CLoginUserManager dialog(currentUser, nullptr);
        const INT_PTR result = dialog.DoModal();
        // A script still waiting means that a dialog the test counted on never opened. This also
        // covers the scripts a test registered for the User dialog or the folder chooser before
        // calling Run.
        EXPECT_EQ(automation::PendingScripts(), 0u);
        return result;
    }

    // The test framework builds a new fixture for each test, so a session lasts for one test, from
    // before SetUp until after TearDown.
    automation::Session session_;
};

// ---- Opening ---------------------------------------------------------------------------------------

TEST_F(UsersManagerTest, ListsDefaultUserFirstThenUsersWithoutRegardToCase)
{
    Seed();
    Run("Audit", [&](HWND dialog) {
        EXPECT_EQ(TextOf(dialog), "Users");
        EXPECT_EQ(Rows(dialog),
                  (Slots{{"Default User", Home("default")}, {"Audit", Home("audit")}, {"sales", Home("sales")}}));
        // The current user's row is selected: it may be modified and deleted.
        EXPECT_TRUE(Enabled(dialog, IDC_MODIFY_USER));
        EXPECT_TRUE(Enabled(dialog, IDC_DELETE_USER));
        // Row 0 is the default user, which may be modified but not deleted.
        automation::ClickListRow(automation::Control(dialog, IDC_USER_LIST), 0);
        EXPECT_TRUE(Enabled(dialog, IDC_MODIFY_USER));
        EXPECT_FALSE(Enabled(dialog, IDC_DELETE_USER)) << "the default row cannot be deleted";
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
}

TEST_F(UsersManagerTest, AddProposesAnUnlistedCurrentUserOnlyWithoutSelection)
{
    Seed();
    std::vector<std::string> proposed;
    // Notes the proposed name and cancels, so the first opening adds no row that could affect the
    // second.
    const auto note = [&](HWND entry) {
        proposed.push_back(TextOf(automation::Control(entry, IDC_USER_NAME)));
        EXPECT_EQ(TextOf(entry), "Add User");
        EXPECT_EQ(TextOf(automation::Control(entry, IDC_HOME_DIRECTORY)), Home("default"));
        automation::Click(automation::Control(entry, IDCANCEL));
    };
    // Registered twice because one registration serves one opening of the User dialog, and the
    // script below presses Add two times.
    automation::OnDialog(IDD_LOGIN_USER_ENTRY, note);
    automation::OnDialog(IDD_LOGIN_USER_ENTRY, note);
    Run("guest", [&](HWND dialog) {
        automation::Click(automation::Control(dialog, IDC_ADD_USER));
        // "guest" has no row, so nothing is selected at first and Add proposes that name. With row
        // 1 selected, the second Add starts with an empty name.
        automation::ClickListRow(automation::Control(dialog, IDC_USER_LIST), 1);
        automation::Click(automation::Control(dialog, IDC_ADD_USER));
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
    EXPECT_EQ(proposed, (std::vector<std::string>{"guest", ""}));
}

// ---- Changes and their outcome on OK or Cancel ------------------------------------------------------

// One gesture in the dialog.
struct Step
{
    enum Kind { Add, Modify, Delete } kind;
    std::string user;     // the row for Modify and Delete; the name typed for Add
    std::string newName;  // typed for Modify ("" keeps the name)
    std::string newHome;  // a home's short name, typed for Add and Modify ("" keeps the home)
    std::string refused;  // the message the User dialog shows when it refuses; it is then cancelled
};

// The builders keep the table below short. A text in refused marks a step whose OK in the User
// dialog must fail with exactly that message.
Step Add(std::string user, std::string home, std::string refused = "")
{
    return Step{Step::Add, std::move(user), "", std::move(home), std::move(refused)};
}

Step Modify(std::string user, std::string newName, std::string newHome = "", std::string refused = "")
{
    return Step{Step::Modify, std::move(user), std::move(newName), std::move(newHome), std::move(refused)};
}

// A delete opens no User dialog, only a question, so it has no texts to type and no refusal.
Step Delete(std::string user)
{
    return Step{Step::Delete, std::move(user), "", "", ""};
}

// The steps run in order on one open dialog, and ok chooses the button that ends it. The slots
// must match completely and in stored order, while login data is checked only for the users named
// in prefServers.
struct OutcomeCase
{
    const char* name;
    std::vector<Step> steps;
    bool ok;
    std::vector<std::pair<std::string, std::string>> slots;  // user and home's short name
    std::vector<std::pair<std::string, std::string>> prefServers;  // user and remembered server ("" none)
};

// Found by the test framework through the argument's namespace, so a failing case is reported by
// its name and not as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The order in which Seed stores the users. A case ended with Cancel must find it unchanged, while
// one ended with OK finds "Audit" first, even when nothing was edited.
const std::vector<std::pair<std::string, std::string>> kBefore = {{"sales", "sales"}, {"Audit", "audit"}};
// "support" is never seeded. Its empty entry checks that adding the user, or renaming to it and
// then cancelling, leaves no login data under that name.
const std::vector<std::pair<std::string, std::string>> kPrefBefore = {
    {"sales", "pref-sales"}, {"Audit", "pref-Audit"}, {"support", ""}};

// The trade of names shows why login data has to follow the row and not the name. "sales" becomes
// "temp", "Audit" becomes "sales", then "temp" becomes "Audit", so the home of "sales" and
// "pref-sales" end under "Audit", and the reverse. Copying straight from one name to the other in
// the store would overwrite one user's data before it was read. In contrast, a user deleted and
// added again under the same name is a new row and starts with none.
const OutcomeCase kOutcomes[] = {
    {"nothing changed, OK rewrites in display order", {}, true, {{"Audit", "audit"}, {"sales", "sales"}}, kPrefBefore},
    {"delete then Cancel keeps the user and its login data", {Delete("Audit")}, false, kBefore, kPrefBefore},
    {"delete then OK removes the user and its login data",
     {Delete("Audit")},
     true,
     {{"sales", "sales"}},
     {{"sales", "pref-sales"}, {"Audit", ""}}},
    {"add then Cancel writes nothing", {Add("support", "new")}, false, kBefore, kPrefBefore},
    {"add then OK appends the user",
     {Add("support", "new")},
     true,
     {{"Audit", "audit"}, {"sales", "sales"}, {"support", "new"}},
     kPrefBefore},
    {"rename then Cancel writes nothing", {Modify("sales", "support")}, false, kBefore, kPrefBefore},
    {"rename then OK moves the slot and the login data",
     {Modify("sales", "support")},
     true,
     {{"Audit", "audit"}, {"support", "sales"}},
     {{"sales", ""}, {"support", "pref-sales"}, {"Audit", "pref-Audit"}}},
    {"two users trade names and keep their own login data",
     {Modify("sales", "temp"), Modify("Audit", "sales"), Modify("temp", "Audit")},
     true,
     {{"Audit", "sales"}, {"sales", "audit"}},
     {{"sales", "pref-Audit"}, {"Audit", "pref-sales"}}},
    {"delete then add the same name starts without login data",
     {Delete("Audit"), Add("Audit", "new")},
     true,
     {{"Audit", "new"}, {"sales", "sales"}},
     {{"Audit", ""}, {"sales", "pref-sales"}}},
    {"a listed name is refused for an added user, in any case",
     {Add("AUDIT", "new", "User AUDIT is already listed.")},
     true,
     {{"Audit", "audit"}, {"sales", "sales"}},
     kPrefBefore},
    {"a listed name is refused for a renamed user, in any case",
     {Modify("Audit", "Sales", "", "User Sales is already listed.")},
     true,
     {{"Audit", "audit"}, {"sales", "sales"}},
     kPrefBefore},
    {"the default user's name is refused for an added user",
     {Add("default user", "new", "User default user is already listed.")},
     true,
     {{"Audit", "audit"}, {"sales", "sales"}},
     kPrefBefore},
    {"a name with a leading blank is not added",
     {Add(" support", "new")},
     true,
     {{"Audit", "audit"}, {"sales", "sales"}},
     kPrefBefore},
};

class OutcomeTest : public UsersManagerTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(OutcomeTest, LeavesTheStoresAsTheTableSays)
{
    const OutcomeCase& c = GetParam();
    Seed();
    std::vector<std::string> refusals;
    // Scripts for the User dialog are queued before the Users dialog runs, one for each step that
    // opens it and in step order, so the nth opening meets its own step. A delete is skipped
    // because its script would be taken by the next add or modify, and one would be left over for
    // Run to report.
    for (const Step& step : c.steps) {
        if (step.kind == Step::Delete) {
            continue;
        }
        // The step is captured by copy because the script runs later, inside the modal loop, when
        // this pass of the loop is long over.
        automation::OnDialog(IDD_LOGIN_USER_ENTRY, [&, step](HWND entry) {
            if (step.kind == Step::Add) {
                Retype(automation::Control(entry, IDC_USER_NAME), step.user);
            } else if (!step.newName.empty()) {
                Retype(automation::Control(entry, IDC_USER_NAME), step.newName);
            }
            if (!step.newHome.empty()) {
                Retype(automation::Control(entry, IDC_HOME_DIRECTORY), Home(step.newHome.c_str()));
            }
            // Earlier delete steps leave their questions in the same record, so the count is taken
            // just before OK and the refusal must add exactly one box.
            const size_t boxes = automation::MessageBoxes().size();
            automation::Click(automation::Control(entry, IDOK));
            if (!step.refused.empty()) {
                // A fatal failure inside a script leaves only the script, and the test itself goes
                // on. The comparison of refusals at the end then also fails, since nothing was
                // noted for this step.
                ASSERT_EQ(automation::MessageBoxes().size(), boxes + 1);
                refusals.push_back(automation::MessageBoxes().back().text);
                EXPECT_TRUE(IsWindowVisible(entry)) << "the User dialog stays open";
                // After a refusal the User dialog is still open and modal, so it has to be
                // cancelled before the steps in the Users dialog can go on.
                automation::Click(automation::Control(entry, IDCANCEL));
            }
        });
    }
    // "nobody" is not a listed user, so no row is selected at the start and each modify or delete
    // step selects its own.
    const INT_PTR result = Run("nobody", [&](HWND dialog) {
        HWND list = automation::Control(dialog, IDC_USER_LIST);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Add:
                automation::Click(automation::Control(dialog, IDC_ADD_USER));
                break;
            case Step::Modify:
                automation::ClickListRow(list, RowOf(dialog, step.user));
                automation::Click(automation::Control(dialog, IDC_MODIFY_USER));
                break;
            case Step::Delete:
                automation::ClickListRow(list, RowOf(dialog, step.user));
                // The answer has to be ready before the click, because the question is modal and
                // opens while the click is being handled.
                automation::AnswerMessageBox(IDYES);
                automation::Click(automation::Control(dialog, IDC_DELETE_USER));
                EXPECT_EQ(automation::MessageBoxes().back().text, "Do you want to delete user " + step.user + "?");
                break;
            }
        }
        automation::Click(automation::Control(dialog, c.ok ? IDOK : IDCANCEL));
    });
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);

    // The table holds short home names, since root_ is known only while a test runs; here they
    // become full paths.
    Slots expected;
    for (const auto& [user, home] : c.slots) {
        expected.emplace_back(user, Home(home.c_str()));
    }
    EXPECT_EQ(Slots_(), expected);
    // No case changes the default row, so the default home must come through both OK and Cancel as
    // it was.
    EXPECT_EQ(DefaultHome(), Home("default"));
    for (const auto& [user, server] : c.prefServers) {
        EXPECT_EQ(PrefServer(user.c_str()), server) << user;
    }
    // Comparing the whole list in step order also catches a refusal that was expected but never
    // noted, for example because its script stopped early.
    std::vector<std::string> expectedRefusals;
    for (const Step& step : c.steps) {
        if (!step.refused.empty()) {
            expectedRefusals.push_back(step.refused);
        }
    }
    EXPECT_EQ(refusals, expectedRefusals);
}

INSTANTIATE_TEST_SUITE_P(Users, OutcomeTest, ::testing::ValuesIn(kOutcomes), NameOfCase());

TEST_F(UsersManagerTest, OkChecksEveryRowsHomeAndStaysOpenOnAnInvalidOne)
{
    Seed();
    // "gone" gets a home that was never created. The dialog runs for "sales", so the bad path sits
    // in a row that is neither selected nor edited.
    CGNString user("gone");
    CGNString home((root_ / "missing").c_str());
    CAppEnv::AddUser(user, home);
    const Slots before = Slots_();
    bool stayedOpen = false;
    Run("sales", [&](HWND dialog) {
        automation::Click(automation::Control(dialog, IDOK));
        ASSERT_EQ(automation::MessageBoxes().size(), 1u);
        EXPECT_EQ(automation::MessageBoxes()[0].text,
                  "Path '" + (root_ / "missing").string() + "' is invalid.  Please enter a valid path.");
        // Visibility has to be read inside the script, as the window is gone once Run returns.
        stayedOpen = IsWindowVisible(dialog) != 0;
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
    EXPECT_TRUE(stayedOpen);
    // Comparing the order matters too: a completed OK would have put "Audit" before "sales" even
    // without an edit.
    EXPECT_EQ(Slots_(), before);
}

TEST_F(UsersManagerTest, TheUserDialogMakesTheMacroFolder)
{
    Seed();
    automation::OnDialog(IDD_LOGIN_USER_ENTRY, [&](HWND entry) {
        EXPECT_EQ(TextOf(entry), "Modify User");
        Retype(automation::Control(entry, IDC_HOME_DIRECTORY), Home("new"));
        automation::Click(automation::Control(entry, IDOK));
    });
    Run("sales", [&](HWND dialog) {
        // No row is clicked first, because the current user's row is selected when the dialog
        // opens. The folder is made by OK in the User dialog, so it exists even though the Users
        // dialog is then cancelled.
        automation::Click(automation::Control(dialog, IDC_MODIFY_USER));
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "home-new" / "KivCmds"));
}

// "..." opens the folder chooser on the home directory; the folder it accepts becomes the home.
TEST_F(UsersManagerTest, TheFolderChooserPicksTheHome)
{
    Seed();
    const std::filesystem::path chosen = root_ / "home-chosen";
    std::filesystem::create_directories(chosen);
    std::string shownTitle;
    // Three dialogs nest here: Users opens User, which opens the chooser. Scripts are matched by
    // dialog id, so the chooser's may be registered first although it opens last.
    automation::OnDialog(IDD_CHOOSE_FOLDER, [&](HWND chooser) {
        shownTitle = TextOf(chooser);
        HWND box = automation::Control(chooser, IDC_FOLDER_NAME);
        automation::Click(box);
        // Selects the whole text, so that typing replaces the folder the chooser started with.
        SendMessageA(box, EM_SETSEL, 0, -1);
        automation::TypeText(chosen.string());
        automation::Click(automation::Control(chooser, IDOK));
    });
    std::string homeShown;
    automation::OnDialog(IDD_LOGIN_USER_ENTRY, [&](HWND entry) {
        EXPECT_TRUE(IsWindowEnabled(automation::Control(entry, IDC_BROWSE_HOME)));
        automation::Click(automation::Control(entry, IDC_BROWSE_HOME));
        // The click above returns after the chooser has closed, so the edit already holds the
        // accepted folder.
        homeShown = TextOf(automation::Control(entry, IDC_HOME_DIRECTORY));
        automation::Click(automation::Control(entry, IDOK));
    });
    Run("sales", [&](HWND dialog) {
        automation::Click(automation::Control(dialog, IDC_MODIFY_USER));
        automation::Click(automation::Control(dialog, IDOK));
    });
    EXPECT_EQ(shownTitle, "Please Choose a Folder");
    EXPECT_EQ(homeShown, chosen.string());
    EXPECT_EQ(Slots_(), (Slots{{"Audit", Home("audit")}, {"sales", chosen.string()}}));
}

TEST_F(UsersManagerTest, TheDefaultRowKeepsItsNameAndItsHomeBecomesTheDefaultHome)
{
    Seed();
    automation::OnDialog(IDD_LOGIN_USER_ENTRY, [&](HWND entry) {
        HWND user = automation::Control(entry, IDC_USER_NAME);
        EXPECT_EQ(TextOf(user), "Default User");
        EXPECT_NE(GetWindowLongA(user, GWL_STYLE) & ES_READONLY, 0);
        // The edit is read-only, so these keys must change nothing; the check of row 0 below still
        // expects "Default User".
        Retype(user, "admin");
        Retype(automation::Control(entry, IDC_HOME_DIRECTORY), Home("new"));
        automation::Click(automation::Control(entry, IDOK));
    });
    Run("sales", [&](HWND dialog) {
        automation::DoubleClickListRow(automation::Control(dialog, IDC_USER_LIST), 0);
        // The list shows the new home as soon as the User dialog accepts it, while the stores are
        // read only after OK below.
        EXPECT_EQ(Rows(dialog)[0], Slot("Default User", Home("new")));
        automation::Click(automation::Control(dialog, IDOK));
    });
    EXPECT_EQ(DefaultHome(), Home("new"));
    // The default row is kept as the default home and must not appear among the user slots.
    EXPECT_EQ(Slots_(), (Slots{{"Audit", Home("audit")}, {"sales", Home("sales")}}));
}

TEST_F(UsersManagerTest, AMissingHomeIsCreatedOnlyWhenThePersonAgrees)
{
    Seed();
    const std::filesystem::path missing = root_ / "home-made";
    bool stayedOpen = false;
    automation::OnDialog(IDD_LOGIN_USER_ENTRY, [&](HWND entry) {
        Retype(automation::Control(entry, IDC_USER_NAME), "support");
        Retype(automation::Control(entry, IDC_HOME_DIRECTORY), missing.string());
        // The first OK is answered with No: the folder is not made and the User dialog stays open
        // with its texts. The second OK is answered with Yes and goes through, which makes two
        // questions in all.
        automation::AnswerMessageBox(IDNO);
        automation::Click(automation::Control(entry, IDOK));
        stayedOpen = IsWindowVisible(entry) != 0;
        automation::AnswerMessageBox(IDYES);
        automation::Click(automation::Control(entry, IDOK));
    });
    Run("sales", [&](HWND dialog) {
        automation::Click(automation::Control(dialog, IDC_ADD_USER));
        automation::Click(automation::Control(dialog, IDOK));
    });
    // Fatal when the count is wrong, because the next line reads the first box by its index.
    ASSERT_EQ(automation::MessageBoxes().size(), 2u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, missing.string() + "\n\nThis folder does not exist - create?");
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(std::filesystem::is_directory(missing / "KivCmds"));
    EXPECT_EQ(Slots_(), (Slots{{"Audit", Home("audit")}, {"sales", Home("sales")}, {"support", missing.string()}}));
}

// ---- The server list file follows a changed home directory -------------------------------------------

struct ServerListCase
{
    const char* name;
    const char* target;  // the new home's "KIV" before: null none, "<dir>" a folder (cannot be read)
    bool ok;
    const char* after;   // the new home's "KIV" afterwards (null: as before)
};

void PrintTo(const ServerListCase& c, std::ostream* out)
{
    *out << c.name;
}

// The last line has no line break. A copy must end it, so the expected text is this one plus "\n".
const char* const kOldList = "#srvA KIV;;2020;;390620\nsrvB KIV;;;;";

// An empty list counts as none and is replaced, but a list with content wins over the old home's.
// A target that cannot be read is left alone too, since its content is unknown.
const ServerListCase kServerLists[] = {
    {"none in the new home: copied, last line ended", nullptr, true, "#srvA KIV;;2020;;390620\nsrvB KIV;;;;\n"},
    {"an empty one: copied", "", true, "#srvA KIV;;2020;;390620\nsrvB KIV;;;;\n"},
    {"a list of its own: kept", "srvC KIV\n", true, nullptr},
    {"one that cannot be read: kept", "<dir>", true, nullptr},
    {"Cancel: nothing copied", nullptr, false, nullptr},
};

class ServerListTest : public UsersManagerTest, public ::testing::WithParamInterface<ServerListCase>
{
};

TEST_P(ServerListTest, FollowsTheHomeOnOkOnly)
{
    const ServerListCase& c = GetParam();
    Seed();
    WriteText(root_ / "home-sales" / "KIV", kOldList);
    const std::filesystem::path target = root_ / "home-new" / "KIV";
    if (c.target != nullptr && std::string(c.target) == "<dir>") {
        std::filesystem::create_directory(target);
    } else if (c.target != nullptr) {
        WriteText(target, c.target);
    }
    automation::OnDialog(IDD_LOGIN_USER_ENTRY, [&](HWND entry) {
        Retype(automation::Control(entry, IDC_HOME_DIRECTORY), Home("new"));
        automation::Click(automation::Control(entry, IDOK));
    });
    Run("sales", [&](HWND dialog) {
        automation::Click(automation::Control(dialog, IDC_MODIFY_USER));
        // The User dialog was accepted in each case, so only this button decides whether the list
        // is copied.
        automation::Click(automation::Control(dialog, c.ok ? IDOK : IDCANCEL));
    });
    if (c.target != nullptr && std::string(c.target) == "<dir>") {
        EXPECT_TRUE(std::filesystem::is_directory(target));
    } else if (c.after == nullptr) {
        // With nothing copied, the file may exist only if the test put it there, and then it must
        // hold the same text.
        EXPECT_EQ(std::filesystem::exists(target), c.target != nullptr);
        if (c.target != nullptr) {
            EXPECT_EQ(ReadText(target), c.target);
        }
    } else {
        EXPECT_EQ(ReadText(target), c.after);
    }
    EXPECT_EQ(ReadText(root_ / "home-sales" / "KIV"), kOldList) << "the old home keeps its list";
    EXPECT_EQ(LeftoverFiles(root_ / "home-new"), 0);
    // Keeping or failing to read a list in the new home is silent: no case may raise a message.
    EXPECT_TRUE(automation::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Homes, ServerListTest, ::testing::ValuesIn(kServerLists), NameOfCase());

TEST_F(UsersManagerTest, AFailedCopyLeavesTheNewHomeAlone)
{
    // Root may write despite the folder's mode, so the copy would succeed and the test would prove
    // nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "a folder without write permission is written by root";
    }
    WriteText(root_ / "home-sales" / "KIV", kOldList);
    // Without write permission no file can be created in the folder, so the copy fails at its
    // target while the source stays readable. The function is called directly with two homes, so
    // neither a dialog nor stored users are needed, and it reports the failure as 0.
    chmod((root_ / "home-new").c_str(), 0555);
    EXPECT_EQ(CLoginUserManager::CopyServerListFile(Home("sales").c_str(), Home("new").c_str()), 0);
    // Write permission is given back before the test ends, because removing anything inside the
    // folder would need it.
    chmod((root_ / "home-new").c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(root_ / "home-new" / "KIV"));
    EXPECT_EQ(LeftoverFiles(root_ / "home-new"), 0);
}

}  // namespace usersmgrdlg_test
