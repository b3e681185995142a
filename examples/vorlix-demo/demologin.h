#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKivSession;
class CDemoLoginOwner;

// One server's login as the demo's login thread saw it.
struct CDemoServerLogin
{
    std::string server;
    bool loggedIn = false;
    std::string error; // the server's messages when it refused
};

// The demo's login through the library's login driver (CLoginCommand), with a host owner of its
// own and one login thread per server. The credentials come from the single sign-on module: its
// settings file, holding the run's password, is written (mode 0600) into a private temporary
// settings folder that is VORLIX_SETTINGS_DIR for the run, and is removed as soon as the driver
// has returned. The driver logs in to the preference server first, takes its preference data
// (the servers to log in to) and then logs in to the others. No dialog waits for a person: the
// owner keeps the title of the driver's report and closes it, and closes the Login dialog that a
// failed automatic login brings up. The status window's lines go to the progress callback as
// they come, on the status window's own thread.
class CDemoLogin
{
public:
    using Progress = std::function<void(const std::string& line)>;

    CDemoLogin(CKivSession& session, Progress progress);
    ~CDemoLogin();
    CDemoLogin(const CDemoLogin&) = delete;
    CDemoLogin& operator=(const CDemoLogin&) = delete;

    // Logs the user in to the preference server, whose preference data names every server of
    // servers (the preference server among them). True when at least one server accepted the
    // user; else false with the reason in error.
    bool Run(const std::string& user, const std::string& password, const std::string& prefServer,
        const std::vector<std::string>& servers, std::string& error);

    // Every server tried, in order.
    std::vector<CDemoServerLogin> GetServers() const;
    // The title of the driver's report; empty when it showed none.
    std::string GetReportTitle() const;

    // Removes the settings folder and gives VORLIX_SETTINGS_DIR back its earlier value; once all
    // login threads are gone (Run waits for them).
    void Cleanup();

private:
    bool PrepareSettings(const std::string& user, const std::string& password, const std::string& prefServer,
        std::string& error);

    CKivSession& m_session;
    Progress m_progress;
    std::unique_ptr<CDemoLoginOwner> m_owner;
    std::string m_settings;
    std::string m_ssoFile;
    bool m_hadSettingsDir = false;
    std::string m_oldSettingsDir;
};
