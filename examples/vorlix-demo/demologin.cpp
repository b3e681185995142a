#include "demologin.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "crypt/secrettext.h"
#include "demoloader.h"
#include "foundation/kivmemorypreferenceset.h"
#include "foundation/nappenvironment.h"
#include "login/logincommand.h"
#include "login/logindlg.h"
#include "login/loginerrordlg.h"
#include "login/loginowner.h"
#include "login/loginprefdata.h"
#include "login/loginstatusdlg.h"
#include "login/loginthread.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivsession.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/win32/winkernel.h"
#include "platform/win32/winuser.h"
#include "resources/resource.h"

namespace {

constexpr const char* kSettingsVariable = "VORLIX_SETTINGS_DIR";
// The single sign-on module's settings file in the settings folder.
constexpr const char* kSsoFileName = "KivSSOInfo.ini";
// The property of a watched status control that keeps its own window procedure.
constexpr const char* kOwnProcedure = "VorlixDemoWindowProc";
// How long a login thread waits for the status window to show its progress text.
constexpr DWORD kTextShownWaitMs = 5000;

std::string Text(const CString& text)
{
    return static_cast<const char*>(text);
}

} // namespace

// The demo as the login's host: a login thread of its own per server, the preference data that
// its preference server hands over, its client session's connections, and the dialogs closed
// for want of a person. Its calls come on the main thread, but for CreateLoginThread's threads
// (Record, MakePreferenceSet) and the status window's (OnStatusText).
class CDemoLoginOwner : public CLoginOwner
{
public:
    CDemoLoginOwner(CKivSession& session, const std::string& user, const std::string& password,
        std::string listOfServers, CDemoLogin::Progress progress)
        : m_session(session)
        , m_user(user.c_str())
        , m_password(password.c_str())
        , m_listOfServers(std::move(listOfServers))
        , m_progress(std::move(progress))
    {
    }
    ~CDemoLoginOwner() override { ::CloseHandle(m_textShown); }
    CDemoLoginOwner(const CDemoLoginOwner&) = delete;
    CDemoLoginOwner& operator=(const CDemoLoginOwner&) = delete;

    int PrepareLogin(CString&, CString&, CString&, int) override { return 1; }
    void OnLoginComplete(int, int) override {}
    CLoginThread* CreateLoginThread(CString& user, CString& password, CGNString& server, CKivStatusList* status,
        CString& statusText) override;
    void SetClientPreferences(IKivPreferenceSet* preferences, int, int) override
    {
        if (preferences != m_preferences.get()) {
            m_preferences.reset(preferences);
        }
    }
    CKivSession& GetSession() override { return m_session; }
    // The session's connection, which the driver reads the preference-server option from.
    CKivServer* GetServer(CString server) override
    {
        return m_session.GetServer(CGNString(static_cast<const char*>(server)), m_user, m_password);
    }
    int OnInitDialog(CWnd* dialog) override;

    // On a login thread.
    void Record(const CDemoServerLogin& login)
    {
        std::lock_guard lock(m_lock);
        m_servers.push_back(login);
    }
    IKivPreferenceSet* MakePreferenceSet() const
    {
        auto* preferences = new CKivMemoryPreferenceSet;
        CGNString value(m_listOfServers.c_str());
        preferences->SetValue(NLoginPrefData::kListOfServersKey, value, nullptr, nullptr);
        return preferences;
    }
    // On a login thread, before it gives the status window its progress text: an event that is
    // set once the window has shown that text, or null when no status window is watched.
    HANDLE ExpectText(const std::string& text)
    {
        std::lock_guard lock(m_lock);
        m_expectedText = WithoutDots(text);
        ::ResetEvent(m_textShown);
        return m_watching ? m_textShown : nullptr;
    }
    // On the status window's thread, as it is made.
    void Watching() { m_watching = true; }
    // On the status window's thread: a control's new text. The progress text is passed on when
    // it changes, not as the window's clock adds its dots; every summary line is.
    void OnStatusText(int control, const std::string& text)
    {
        if (control == IDC_STATUS_TEXT) {
            const std::string stripped = WithoutDots(text);
            if (!stripped.empty() && stripped != m_lastText) {
                m_lastText = stripped;
                m_progress(text);
            }
            std::lock_guard lock(m_lock);
            if (stripped == m_expectedText) {
                ::SetEvent(m_textShown);
            }
        } else if (!text.empty()) {
            m_progress(text);
        }
    }

    std::vector<CDemoServerLogin> GetServers() const
    {
        std::lock_guard lock(m_lock);
        return m_servers;
    }
    std::string GetReportTitle() const { return m_reportTitle; }

private:
    CKivSession& m_session;
    const CGNString m_user;
    const CGNString m_password;
    const std::string m_listOfServers;
    CDemoLogin::Progress m_progress;
    std::unique_ptr<IKivPreferenceSet> m_preferences;
    mutable std::mutex m_lock;
    std::vector<CDemoServerLogin> m_servers;
    std::string m_lastText;
    std::string m_reportTitle;
    std::atomic<bool> m_watching{false};
    std::string m_expectedText;
    const HANDLE m_textShown = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);

    static std::string WithoutDots(const std::string& text)
    {
        return text.substr(0, text.find_last_not_of('.') + 1);
    }
};

namespace {

// The owner whose status window is watched; one login runs at a time in a process.
std::atomic<CDemoLoginOwner*> g_watching{nullptr};

// A status control's window procedure while it is watched: its texts go to the owner.
LRESULT CALLBACK WatchStatusControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto own = reinterpret_cast<WNDPROC>(::GetPropA(control, kOwnProcedure));
    if (message == WM_SETTEXT && lParam != 0) {
        if (CDemoLoginOwner* owner = g_watching.load()) {
            owner->OnStatusText(::GetDlgCtrlID(control), reinterpret_cast<const char*>(lParam));
        }
    } else if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        ::RemovePropA(control, kOwnProcedure);
    }
    return ::CallWindowProcA(own, control, message, wParam, lParam);
}

void Watch(HWND control)
{
    if (control != nullptr && ::GetPropA(control, kOwnProcedure) == nullptr) {
        ::SetPropA(control, kOwnProcedure,
            reinterpret_cast<HANDLE>(::GetWindowLongPtrA(control, GWLP_WNDPROC)));
        ::SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchStatusControl));
    }
}

// Logs in to one server through a connection of its own, reports the outcome to the owner and,
// as the preference server, hands over the preference data.
class CDemoLoginThread : public CLoginThread
{
public:
    CDemoLoginThread(CDemoLoginOwner& owner, CString& user, CString& password, CGNString& server,
        CKivStatusList* status, CString& statusText)
        : CLoginThread(user, password, server, status, 0, 0)
        , m_owner(owner)
        , m_user(Text(user))
        , m_password(static_cast<const char*>(password))
        , m_server(server.CStr())
        , m_status(status)
        , m_statusText(statusText)
    {
    }

    void DoThreadLogin(WPARAM, LPARAM) override
    {
        const std::string progress = "Logging in to " + m_server + " as " + m_user +
            (IsPrefServer() != 0 ? " (the preference server)" : "");
        // The window shows the text on its own thread: the login waits for it (within a bound),
        // so that each server's progress line comes before its outcome.
        if (HANDLE shown = m_owner.ExpectText(progress);
            UpdateStatusText(m_statusText, CString(progress.c_str())) && shown != nullptr) {
            WaitOrCancel(shown, kTextShownWaitMs);
        }
        // Named without a user, the connection makes no call until it is asked to verify.
        CKivServer connection(m_server.c_str());
        connection.SetUser(m_user.c_str());
        connection.SetPassword(m_password.GetText());
        CKivStatusList status;
        char flags[3] = {};
        const bool connected = connection.VerifyUser(&status, &flags[0], &flags[1], &flags[2]);
        for (int i = 0; i < status.GetCount(); ++i) {
            if (status.GetAt(i)->GetMessageNum() == KIV_MSG_LOGIN_FAILED) {
                // The driver forgets a password that a server refused.
                SetAccessViolation(1);
            }
        }
        // A login given up on reports nothing more: the driver has moved on.
        if (!ReportStatus(*m_status, status)) {
            return;
        }
        m_owner.Record({m_server, connected, connected ? std::string() : DemoStatusText(status, "no reason given")});
        if (connected && IsPrefServer() != 0) {
            SetPreferenceSet(m_owner.MakePreferenceSet());
        }
        m_connected = connected ? 1 : 0;
        m_complete = 1;
        SignalLoginComplete();
    }
    int IsConnected() override { return m_connected; }
    int IsComplete() override { return m_complete; }

private:
    CDemoLoginOwner& m_owner;
    const std::string m_user;
    const CSecretText m_password;
    const std::string m_server;
    CKivStatusList* m_status;
    CString& m_statusText;
    std::atomic<int> m_connected{0};
    std::atomic<int> m_complete{0};
};

} // namespace

CLoginThread* CDemoLoginOwner::CreateLoginThread(CString& user, CString& password, CGNString& server,
    CKivStatusList* status, CString& statusText)
{
    return new CDemoLoginThread(*this, user, password, server, status, statusText);
}

int CDemoLoginOwner::OnInitDialog(CWnd* dialog)
{
    if (dynamic_cast<CLoginStatusDlg*>(dialog) != nullptr) {
        // On the status window's thread, as its window is made.
        for (int id : {IDC_STATUS_TEXT, IDC_STATUS_SUMMARY}) {
            Watch(::GetDlgItem(dialog->m_hWnd, id));
        }
        Watching();
    } else if (auto* report = dynamic_cast<CLoginErrorDlg*>(dialog)) {
        CString title;
        report->GetWindowText(title);
        m_reportTitle = Text(title);
        // Each server's messages are in the demo's own outcome lines.
        report->EndDialog(IDOK);
        return TRUE;
    } else if (auto* login = dynamic_cast<CLoginDlg*>(dialog)) {
        // A failed automatic login asks for other credentials: nobody is there to give them.
        login->EndDialog(IDCANCEL);
        return TRUE;
    }
    return CLoginOwner::OnInitDialog(dialog);
}

CDemoLogin::CDemoLogin(CKivSession& session, Progress progress)
    : m_session(session)
    , m_progress(std::move(progress))
{
}

CDemoLogin::~CDemoLogin()
{
    Cleanup();
}

bool CDemoLogin::PrepareSettings(const std::string& user, const std::string& password,
    const std::string& prefServer, std::string& error)
{
    for (const std::string* text : {&user, &password, &prefServer}) {
        for (char c : *text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                error = "a user, password or server name with a control character cannot be written to " +
                    std::string(kSsoFileName);
                return false;
            }
        }
    }
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::string folder = (temp / "vorlix-demo-settings-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        error = "no private settings folder could be made in " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    m_settings = folder;
    if (const char* old = std::getenv(kSettingsVariable)) {
        m_hadSettingsDir = true;
        m_oldSettingsDir = old;
    }
    setenv(kSettingsVariable, m_settings.c_str(), 1);

    // A login through a preference server needs the user's home folder.
    const std::string home = m_settings + "/home";
    CGNString userName(user.c_str());
    CGNString homeName(home.c_str());
    if (mkdir(home.c_str(), 0700) != 0 || !CAppEnv::AddUser(userName, homeName)) {
        error = "the home folder of " + user + " cannot be set to " + home;
        return false;
    }

    m_ssoFile = m_settings + "/" + kSsoFileName;
    const std::string text = "[Credentials]\nUser=" + user + "\nPassword=" + password +
        "\nUsePrefServer=1\nServers=1\n[Server0]\nName=" + prefServer + "\n";
    const int file = open(m_ssoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = file >= 0;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = write(file, text.data() + done, text.size() - done);
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    if (file >= 0 && close(file) != 0) {
        written = false;
    }
    if (!written) {
        error = m_ssoFile + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CDemoLogin::Run(const std::string& user, const std::string& password, const std::string& prefServer,
    const std::vector<std::string>& servers, std::string& error)
{
    if (!PrepareSettings(user, password, prefServer, error)) {
        Cleanup();
        return false;
    }
    std::vector<CPrefServerRecord> records;
    for (const std::string& server : servers) {
        CPrefServerRecord record;
        record.name = server;
        records.push_back(record);
    }
    m_owner = std::make_unique<CDemoLoginOwner>(
        m_session, user, password, NLoginPrefData::WriteListOfServers(records), m_progress);
    g_watching = m_owner.get();
    int result = 0;
    {
        CString noUser;
        CString noPassword;
        // The preference server's list is loaded; no parent window; the status window shown.
        CLoginCommand command(m_owner.get(), noUser, noPassword, 1, 0, nullptr, 0, 1);
        result = command.BeginCommand(1);
    }
    g_watching = nullptr;
    // The password is in the file only while the driver may read it.
    unlink(m_ssoFile.c_str());

    if (result != 0) {
        return true;
    }
    const std::vector<CDemoServerLogin> tried = m_owner->GetServers();
    if (tried.empty()) {
        error = "the single sign-on module gave no credentials (libKivSSOInfo.so must lie beside the program)";
        return false;
    }
    error = "no server accepted the login";
    for (size_t i = 0; i < tried.size(); ++i) {
        error += (i == 0 ? ": " : "; ") + tried[i].server + (tried[i].server == prefServer ? " (preference server)" : "") +
            ": " + tried[i].error;
    }
    return false;
}

std::vector<CDemoServerLogin> CDemoLogin::GetServers() const
{
    return m_owner ? m_owner->GetServers() : std::vector<CDemoServerLogin>{};
}

std::string CDemoLogin::GetReportTitle() const
{
    return m_owner ? m_owner->GetReportTitle() : std::string();
}

void CDemoLogin::Cleanup()
{
    if (m_settings.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_settings, ignored);
    m_settings.clear();
    if (m_hadSettingsDir) {
        setenv(kSettingsVariable, m_oldSettingsDir.c_str(), 1);
    } else {
        unsetenv(kSettingsVariable);
    }
}
