// The Accounts dialog driven as a person would: it lists the servers of the user's server list
// file or of the preference set the host holds, and OK and Cancel after the user's changes leave
// the "KIV" file and "ListOfServers" as a table says.
#include "login/accountsdlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/kivmemorypreferenceset.h"
#include "foundation/nappenvironment.h"
#include "login/loginobjects.h"
#include "platform/kivapi/server/kivembedded.h"
#include "platform/win32/automation/automation.h"
#include "platform/win32/headless.h"
#include "resources/resource.h"
#include "tests/login/logintesthost.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testnames.h"
#include "tests/support/threadedsuite.h"

namespace accountsdlg_test {

// A row as the list shows it: the name text, TCP port, RPC number and selected flag.
struct Shown
{
    std::string name;
    std::string tcp;
    std::string rpc;
    // 1 or 0 as the dialog holds it; Rows uses -1 for a row that has no server behind it.
    int selected;
    bool operator==(const Shown& other) const
    {
        return name == other.name && tcp == other.tcp && rpc == other.rpc && selected == other.selected;
    }
};

// googletest prints rows through this when a comparison fails, so alpha reads
// "alpha/2020/390600/0" and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& row)
{
    return out << row.name << "/" << row.tcp << "/" << row.rpc << "/" << row.selected;
}

std::vector<Shown> Rows(HWND dialog)
{
    auto* list = CWnd::FromHandleAs<CServerListCtrl>(automation::Control(dialog, IDC_SERVER_LIST));
    std::vector<Shown> rows;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        const auto* info = reinterpret_cast<const NServerInfo*>(list->GetItemData(i));
        if (info == nullptr) {
            rows.push_back({"<none>", "", "", -1});
            continue;
        }
        rows.push_back({info->m_strServer.str(), info->m_strTCP.str(), info->m_strRPC.str(), info->m_bSelected});
    }
    return rows;
}

std::string TextOf(HWND window)
{
    // Starts as an empty string, so a window without text gives "". A text of more than 511
    // characters is cut off.
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The host: it holds the user's preference set of the preference server "pref".
class CHostOwner : public logintesthost::CTestOwner
{
public:
    // The host names its server "PREF" while the tests open the dialog with "pref", so the held
    // set is found only if the two names are compared without regard to case.
    IKivPreferenceSet* GetClientPreferences(CString& prefServer) override
    {
        prefServer = m_hostPrefServer;
        return m_held;
    }
    int ShowKivPortsByDefault() override { return 1; }
    int PrepareLogin(CString&, CString&, CString&, int) override { return m_prepare; }
    // Records the server's name and builds a thread that follows m_steps. The event stored in
    // m_gone is shared between the thread and this owner: whoever runs the dialog must wait on it
    // and close it afterwards, as PrefLoadTest::TearDown does.
    CLoginThread* CreateLoginThread(CString& user, CString& password, CGNString& server, CKivStatusList* status,
                                    CString& statusText) override
    {
        m_created.push_back(server.CStr());
        auto* thread = new logintesthost::CScriptedThread(user, password, server, status, &statusText, m_steps);
        thread->m_preferences = m_preferences;
        // Manual reset and not yet set: once signalled it stays so, and a later wait with no
        // timeout still sees it.
        thread->m_gone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_gone.push_back(thread->m_gone);
        return thread;
    }

    CString m_hostPrefServer = "PREF";
    // Not owned. Null means that the host has no set to offer, and the dialog then has to log in
    // to the preference server itself.
    IKivPreferenceSet* m_held = nullptr;
    // What PrepareLogin answers; 0 stops the attempt before a login thread is created.
    int m_prepare = 1;
    std::vector<std::string> m_created;
    std::vector<HANDLE> m_gone;
};

// Deletes the first row, answering the question with the answer given.
void DeleteFirst(HWND dialog, int answer)
{
    // A click on the name selects the row; one on the image would switch the server.
    automation::ClickListCell(automation::Control(dialog, IDC_SERVER_LIST), 0, 1);
    // The answer must be in place before the click, because the click itself brings up the
    // question.
    automation::AnswerMessageBox(answer);
    automation::Click(automation::Control(dialog, IDC_DELETE_SERVER));
}

class AccountsTest : public SettingsTest
{
protected:
    // Ties the user "sales" to home_, so that a dialog opened for that user reads and writes the
    // "KIV" file that SeedKiv and Kiv work on.
    void SetUp() override
    {
        SettingsTest::SetUp();
        std::filesystem::create_directories(home_);
        CGNString user("sales");
        CGNString home(home_.c_str());
        CAppEnv::AddUser(user, home);
        CGNString def(home_.c_str());
        CAppEnv::SetDefaultHomePath(def);
    }

    // Writes the "KIV" file through the client environment: alpha switched off with its ports,
    // NT and a further value; beta selected.
    void SeedKiv()
    {
        // The list holds plain pointers to the two local records, which therefore have to live
        // until SetServerList returns.
        CTypedPtrList<CPtrList, tagSERVERTYPE*> servers;
        tagSERVERTYPE alpha;
        alpha.SetName("alpha");
        alpha.m_bDisabled = 1;
        alpha.m_bKiv = 1;
        alpha.m_bNT = 1;
        alpha.m_strTcpPort = CGNString("2020");
        alpha.m_strFurther = CGNString("extra");
        alpha.m_strRpc = CGNString("390600");
        tagSERVERTYPE beta;
        beta.SetName("beta");
        beta.m_bKiv = 1;
        servers.AddTail(&alpha);
        servers.AddTail(&beta);
        // A failed ASSERT leaves only this helper; the calling test still goes on.
        ASSERT_TRUE(CAppEnv::SetServerList(CGNString(home_.c_str()), servers));
    }

    std::string Kiv() const { return ReadText(home_ / "KIV"); }

    // DoModal does not return until the dialog closes, so the script is registered first and has
    // to close the dialog itself. The check on pending scripts catches a dialog that never opened,
    // where none of the script's expectations would have run.
    INT_PTR Run(CLoginOwner* owner, const char* pref, const std::function<void(HWND)>& script)
    {
        automation::OnDialog(IDD_LOGIN_ACCOUNT, script);
        CString user("sales");
        CString password("secret");
        CString prefServer(pref);
        CLoginAccount dialog(user, password, prefServer, 2020, 390620, owner, nullptr);
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(automation::PendingScripts(), 0u);
        return result;
    }

    automation::Session session_;
    const std::filesystem::path home_ = root_ / "home-sales";
};

TEST_F(AccountsTest, ListsTheServersOfTheServerListFile)
{
    SeedKiv();
    // With no owner and no preference server name, the "KIV" file is the source of the rows.
    Run(nullptr, "", [&](HWND dialog) {
        EXPECT_EQ(TextOf(dialog), "Account - sales");
        EXPECT_EQ(TextOf(automation::Control(dialog, IDC_ACCOUNT_STATUS)), "No preference server selected");
        // The selected flag is the reverse of the record's disabled flag: alpha was stored with
        // m_bDisabled = 1 and shows 0, beta shows 1. Ports that were not stored come out as empty
        // strings.
        EXPECT_EQ(Rows(dialog), (std::vector<Shown>{{"alpha", "2020", "390600", 0}, {"beta", "", "", 1}}));
        EXPECT_TRUE(IsWindowEnabled(automation::Control(dialog, IDOK)));
        EXPECT_TRUE(IsWindowEnabled(automation::Control(dialog, IDC_ADD_SERVER)));
        EXPECT_FALSE(IsWindowEnabled(automation::Control(dialog, IDC_DELETE_SERVER)));
        // The query for outside callers: the row's selected flag, -1 past the rows.
        EXPECT_EQ(SendMessageA(dialog, WM_USER + 101, 0, 0), 0);
        EXPECT_EQ(SendMessageA(dialog, WM_USER + 101, 1, 0), 1);
        EXPECT_EQ(SendMessageA(dialog, WM_USER + 101, 2, 0), -1);
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
}

TEST_F(AccountsTest, ScreenReaderRowsCarryTheirStateAndSaveTheBareName)
{
    SeedKiv();
    // Written before Run, so that the setting is there when the dialog opens.
    WriteText(home_ / "kiv.ini", "[Accessibility]\nAccessibleMode=2\n");
    const std::string before = Kiv();
    Run(nullptr, "", [&](HWND dialog) {
        const std::vector<Shown> rows = Rows(dialog);
        ASSERT_EQ(rows.size(), 2u);
        // The state follows the name after a \x01 character. The escape ends there because "S" is
        // not a hexadecimal digit; a text starting with a letter from A to F would be swallowed
        // into it.
        EXPECT_EQ(rows[0].name, "alpha\x01Server not selected");
        EXPECT_EQ(rows[1].name, "beta\x01Server selected");
        automation::Click(automation::Control(dialog, IDOK));
    });
    // The rows carried the longer text, so an identical file shows that OK wrote only the part
    // before the separator.
    EXPECT_EQ(Kiv(), before);
}

// What the user does before OK or Cancel, and what the "KIV" file then lists.
struct FileCase
{
    const char* name;
    std::function<void(HWND)> edit;
    int button;
    bool unchanged;                  // the file byte for byte as before
    std::vector<std::string> after;  // else its servers ("#" for switched off)
};

// AccountsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FileSaveTest : public AccountsTest, public ::testing::WithParamInterface<FileCase>
{
};

// Reads the file back through the client environment and flattens each record to
// name;tcp;further;rpc;NT, with "#" in front when switched off. The seeded servers become
// "#alpha;2020;extra;390600;NT" and "beta;;;;". The further value comes before the RPC number
// here, whereas "ListOfServers" has no such field.
std::vector<std::string> ListedServers(const std::filesystem::path& home)
{
    std::vector<CServerListRecord> records;
    static_cast<void>(CAppEnv::GetServerRecords(CGNString(home.c_str()), records, 1, 1));
    std::vector<std::string> listed;
    for (const CServerListRecord& r : records) {
        listed.push_back(std::string(r.disabled ? "#" : "") + r.name + ";" + r.tcpPort + ";" + r.further + ";" + r.rpc +
                         ";" + (r.nt ? "NT" : ""));
    }
    return listed;
}

TEST_P(FileSaveTest, OkAndCancelLeaveTheFileAsTheTableSays)
{
    SeedKiv();
    const std::string before = Kiv();
    const FileCase& c = GetParam();
    Run(nullptr, "", [&](HWND dialog) {
        c.edit(dialog);
        automation::Click(automation::Control(dialog, c.button));
    });
    // An unchanged file is compared as text, which also catches a rewrite that keeps the servers
    // but alters the layout. An edited file is compared by its records only.
    if (c.unchanged) {
        EXPECT_EQ(Kiv(), before);
    } else {
        EXPECT_EQ(ListedServers(home_), c.after);
    }
}

// The first row is alpha, so a confirmed delete followed by OK leaves beta alone. Cancel discards
// even a confirmed delete. A server that was added goes to the front of the list, switched on and
// without ports.
INSTANTIATE_TEST_SUITE_P(
    Accounts, FileSaveTest,
    ::testing::Values(
        FileCase{"OkUnchanged", [](HWND) {}, IDOK, true, {}},
        FileCase{"CancelAfterDelete", [](HWND d) { DeleteFirst(d, IDYES); }, IDCANCEL, true, {}},
        FileCase{"OkAfterRefusedDelete", [](HWND d) { DeleteFirst(d, IDNO); }, IDOK, true, {}},
        FileCase{"OkAfterDelete", [](HWND d) { DeleteFirst(d, IDYES); }, IDOK, false, {"beta;;;;"}},
        FileCase{"OkAfterAdd",
                 [](HWND d) {
                     // Add opens the new row for typing; the keys go to whatever has the focus,
                     // and Return ends the entry before the table's button is clicked.
                     automation::Click(automation::Control(d, IDC_ADD_SERVER));
                     automation::TypeText("gamma");
                     automation::PressKey(VK_RETURN);
                 },
                 IDOK, false, {"gamma;;;;", "#alpha;2020;extra;390600;NT", "beta;;;;"}}),
    NameOfCase());

// With a preference server whose set the host holds: the rows of "ListOfServers" and what OK
// or Cancel leave in it.
struct PrefCase
{
    const char* name;
    std::function<void(HWND)> edit;
    int button;
    const char* after;
};

class PrefSaveTest : public AccountsTest, public ::testing::WithParamInterface<PrefCase>
{
};

// One line per server: "#" or nothing, then name, TCP port and RPC number, each closed by a
// semicolon. "#;alpha;2020;390600;" is alpha switched off, and ";beta;;;" is beta switched on
// without ports. These are the same servers as in SeedKiv, so both sources give the same rows.
constexpr char kStored[] = "#;alpha;2020;390600;\n;beta;;;\n";

TEST_P(PrefSaveTest, OkAndCancelLeaveListOfServersAsTheTableSays)
{
    SeedKiv();
    // The "KIV" file is seeded as well, to show at the end that saving to the preference set
    // leaves it alone.
    const std::string kiv = Kiv();
    // Declared before the owner, which keeps only a bare pointer to it.
    CKivMemoryPreferenceSet set;
    CGNString stored(kStored);
    set.SetValue("ListOfServers", stored, nullptr, nullptr);
    CHostOwner owner;
    owner.m_held = &set;
    owner.m_loggedInUser = "sales";
    const PrefCase& c = GetParam();
    Run(&owner, "pref", [&](HWND dialog) {
        // The line shows the name the dialog was opened with, not the host's "PREF".
        EXPECT_EQ(TextOf(automation::Control(dialog, IDC_ACCOUNT_STATUS)), "pref: preference server active");
        EXPECT_EQ(Rows(dialog), (std::vector<Shown>{{"alpha", "2020", "390600", 0}, {"beta", "", "", 1}}));
        c.edit(dialog);
        automation::Click(automation::Control(dialog, c.button));
    });
    CGNString value;
    ASSERT_TRUE(set.Lookup("ListOfServers", nullptr, value));
    EXPECT_EQ(std::string(value.CStr()), c.after);
    EXPECT_EQ(Kiv(), kiv);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, PrefSaveTest,
    ::testing::Values(PrefCase{"OkUnchanged", [](HWND) {}, IDOK, kStored},
                      PrefCase{"CancelAfterDelete", [](HWND d) { DeleteFirst(d, IDYES); }, IDCANCEL, kStored},
                      PrefCase{"OkAfterDelete", [](HWND d) { DeleteFirst(d, IDYES); }, IDOK, ";beta;;;\n"}),
    NameOfCase());

// The preference server's set obtained by the dialog's own login thread: the preference server
// is an embedded server whose user verification is held until the test lets it go.
class PrefLoadTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        setenv("VORLIX_SETTINGS_DIR", (temp_.Path() / "settings").c_str(), 1);
        std::filesystem::create_directories(home_);
        CGNString user("sales");
        CGNString home(home_.c_str());
        CAppEnv::AddUser(user, home);
        CGNString stored(kStored);
        set_.SetValue("ListOfServers", stored, nullptr, nullptr);
        owner_.m_loggedInUser = "sales";
        // The set goes to the login thread and m_held stays null, so the dialog can reach the list
        // only by logging in.
        owner_.m_preferences = &set_;
        owner_.m_steps = {logintesthost::Step::Status, logintesthost::Step::Connect,
                          logintesthost::Step::Preferences};
        // Counted last, so that handles opened during set-up belong to the baseline.
        handlesBefore_ = headless::OpenKernelHandleCount();
    }

    void TearDown() override
    {
        // Each login thread's object is deleted only once its thread has ended.
        for (HANDLE gone : owner_.m_gone) {
            // A timeout of 0 only looks: the thread's object must already be gone when the dialog
            // has returned, not some time later.
            EXPECT_EQ(WaitForSingleObject(gone, 0), WAIT_OBJECT_0) << "a login thread is left";
            CloseHandle(gone);
        }
        owner_.m_gone.clear();
        // A named event exists as long as a handle to it is open, so finding it here would mean
        // that the login left one behind.
        EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, kLoginCompleteEvent), nullptr);
        // Comes after the loop above, since each event in m_gone counts as a kernel handle until
        // it is closed.
        EXPECT_EQ(headless::OpenKernelHandleCount(), handlesBefore_) << "kernel handles left";
        unsetenv("VORLIX_SETTINGS_DIR");
        CKivEmbeddedFixture::TearDown();
    }

    // The script runs once the dialog's wait for the preference server is over, so its first
    // expectations already see the outcome of the login.
    INT_PTR Run(const std::function<void(HWND)>& script)
    {
        automation::OnDialog(IDD_LOGIN_ACCOUNT, script);
        CString user("sales");
        CString password("secret");
        CString prefServer("pref");
        CLoginAccount dialog(user, password, prefServer, 2020, 390620, &owner_, nullptr);
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(automation::PendingScripts(), 0u);
        return result;
    }

    std::string Stored()
    {
        CGNString value;
        set_.Lookup("ListOfServers", nullptr, value);
        return value.CStr();
    }

    // The order of the members matters: home_ is built from temp_, and owner_ points to set_,
    // which is destroyed after it.
    CTempFolder temp_{"vorlix-accounts"};
    const std::filesystem::path home_ = temp_.Path() / "home-sales";
    CKivMemoryPreferenceSet set_;
    CHostOwner owner_;
    automation::Session session_;
    size_t handlesBefore_ = 0;
};

VORLIX_THREADED_SUITE(PrefLoadTest);

TEST_F(PrefLoadTest, ListLoadsFromASlowPreferenceServerWhileTheUserWaits)
{
    auto& server = MakeServer("pref", "sales", "secret");
    // Set before the dialog opens, or the call could pass before the hold is in place.
    server.HoldNext("VerifyUser");
    // The test's own thread is busy inside DoModal, so a second thread has to let the call go.
    std::thread late([&server] {
        if (server.WaitUntilHeld("VerifyUser", std::chrono::milliseconds(logintesthost::kWaitMs))) {
            server.Release("VerifyUser");
        }
    });
    Run([&](HWND dialog) {
        EXPECT_EQ(TextOf(automation::Control(dialog, IDC_ACCOUNT_STATUS)), "pref: preference server active");
        EXPECT_EQ(Rows(dialog), (std::vector<Shown>{{"alpha", "2020", "390600", 0}, {"beta", "", "", 1}}));
        EXPECT_TRUE(IsWindowEnabled(automation::Control(dialog, IDOK)));
        EXPECT_TRUE(IsWindowEnabled(automation::Control(dialog, IDC_ACCOUNT_USERS)));
        DeleteFirst(dialog, IDYES);
        automation::Click(automation::Control(dialog, IDOK));
    });
    // A std::thread that is still joinable when destroyed ends the program, and this one uses the
    // server by reference.
    late.join();
    EXPECT_EQ(owner_.m_created, (std::vector<std::string>{"pref"}));
    EXPECT_EQ(Stored(), ";beta;;;\n");
}

TEST_F(PrefLoadTest, CancelWhileWaitingKeepsTheDialogOpenAndEndsTheThread)
{
    auto& server = MakeServer("pref", "sales", "secret");
    server.HoldNext("VerifyUser");
    // The user presses Cancel once the server holds the call; the call goes on only then.
    std::thread late([&server] {
        if (server.WaitUntilHeld("VerifyUser", std::chrono::milliseconds(logintesthost::kWaitMs))) {
            HWND dialog = automation::FindDialog(IDD_LOGIN_ACCOUNT);
            // Posted, not sent: the message is handled on the dialog's own thread while this one
            // goes on to watch for the cancel event. It has the form of a button's click
            // notification.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            // Waiting for this event makes sure that the cancel is registered before the server
            // answers; otherwise the login might succeed first. If the event cannot be opened, the
            // call is released at once, so that it does not stay held.
            HANDLE cancelled = OpenEventA(SYNCHRONIZE, FALSE, kLoginCancelledEvent);
            if (cancelled != nullptr) {
                WaitForSingleObject(cancelled, logintesthost::kWaitMs);
                CloseHandle(cancelled);
            }
            server.Release("VerifyUser");
        }
    });
    Run([&](HWND dialog) {
        EXPECT_EQ(TextOf(automation::Control(dialog, IDC_ACCOUNT_STATUS)), "User cancelled connection!");
        EXPECT_TRUE(Rows(dialog).empty());
        EXPECT_FALSE(IsWindowEnabled(automation::Control(dialog, IDOK)));
        // The first Cancel ended only the wait; this second one closes the dialog.
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
    late.join();
    EXPECT_EQ(Stored(), kStored);
}

TEST_F(PrefLoadTest, RefusedLoginShowsTheErrorReport)
{
    // The server expects "other" while Run logs in with "secret", so the login is refused.
    MakeServer("pref", "sales", "other");
    std::string problem;
    // The report comes up while the Accounts dialog is still trying to log in, so its script must
    // be waiting beforehand. Run's check on pending scripts fails if the report is never shown.
    automation::OnDialog(IDD_LOGIN_ERROR, [&](HWND dialog) {
        problem = TextOf(GetDlgItem(dialog, IDC_ERROR_PROBLEM));
        automation::Click(GetDlgItem(dialog, IDOK));
    });
    Run([&](HWND dialog) {
        EXPECT_EQ(TextOf(automation::Control(dialog, IDC_ACCOUNT_STATUS)),
                  "Failed to connect to specified preference server");
        EXPECT_FALSE(IsWindowEnabled(automation::Control(dialog, IDOK)));
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
    EXPECT_EQ(problem, "Failed to connect to specified preference server");
    EXPECT_EQ(Stored(), kStored);
}

TEST_F(PrefLoadTest, PrepareLoginRefusingStopsTheAttempt)
{
    // No embedded server is made here, as the attempt must end before CreateLoginThread is called;
    // m_created stays empty to prove it.
    owner_.m_prepare = 0;
    Run([&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(automation::Control(dialog, IDOK)));
        automation::Click(automation::Control(dialog, IDCANCEL));
    });
    EXPECT_TRUE(owner_.m_created.empty());
}

}  // namespace accountsdlg_test
