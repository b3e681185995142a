#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "demoloader.h"

class CDemoLogin;
class CKivEmbeddedServer;
class CKivServer;
class CKivSession;

// What the demo does, step by step, on embedded servers that each know an administrator and an
// ordinary user: "demo", the preference server, and "demo2" onwards. The administrator loads the
// definition files onto "demo"; the ordinary user logs in to every server through the login
// driver, then lists the objects of "demo", reads a form back and exports it, makes and queries
// entries and finds the objects related to a form. Each step returns false with a one-line error
// naming the step (or the file); the report collects "label  text" lines, each handed to the
// printer, if one is set, as it comes.
class CDemoTour
{
public:
    static constexpr const char* kServerName = "demo";
    static constexpr const char* kAdministrator = "Admin";
    static constexpr const char* kUser = "Demo";

    CDemoTour();
    ~CDemoTour();
    CDemoTour(const CDemoTour&) = delete;
    CDemoTour& operator=(const CDemoTour&) = delete;

    using Printer = std::function<void(const std::string& label, const std::string& text)>;
    void SetPrinter(Printer printer) { m_printer = std::move(printer); }

    // Makes the embedded servers (at least one) with the two users, each with a fresh random
    // password; with refuse, the last server knows the ordinary user by another password.
    bool StartServers(int count, bool refuse, std::chrono::milliseconds latency = {});
    // Loads the folder's definition files as the administrator. False only when the folder
    // cannot be listed; files skipped are in GetFileErrors.
    bool LoadDefinitions(const std::string& folder);
    const std::vector<std::string>& GetFileErrors() const { return m_fileErrors; }
    // Logs in as the user (with the ordinary user's password) to the servers through the login
    // driver, credentials from the single sign-on module, and reports the status window's lines
    // as they come and each server's outcome; prefDown stops the preference server first. False
    // when no server accepted the login; the rest of the tour runs on "demo".
    bool Login(const std::string& user, bool prefDown);
    // Forms, active links, containers and menus with their counts.
    bool ListObjects();
    // Reads the form chosen for entries back and exports it with its views into the folder
    // (a fresh temporary folder when empty), then verifies the file's checksum.
    bool ExportForm(const std::string& folder);
    // Makes three entries in the chosen form and finds some of them through a qualifier.
    bool MakeAndQueryEntries();
    // Finds the objects related to the form through the related-objects search, as the
    // ordinary user, and reports them grouped by type; with verbose the search's progress
    // messages come first. A form not on the server is an error when named; the default form
    // missing from the definitions loaded is only reported.
    bool FindRelatedObjects(const std::string& form, bool named, bool verbose);
    // Ends the session and removes the server; false when client API blocks are left.
    bool Finish();

    const std::vector<std::pair<std::string, std::string>>& GetReport() const { return m_report; }
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(const std::string& step, const std::string& what);
    void Report(const std::string& label, const std::string& text);
    // The loaded form the entries go to: the first with a character and an integer field,
    // else the first with a character field; empty when none has.
    bool ChooseEntryForm();

    std::vector<std::string> m_serverNames;
    bool m_refuse = false;
    std::string m_adminPassword;
    std::string m_userPassword;
    std::unique_ptr<CKivSession> m_session;
    std::unique_ptr<CDemoLogin> m_login;
    CKivServer* m_server = nullptr; // the session's
    std::vector<CDemoLoaded> m_loaded;
    std::vector<std::string> m_fileErrors;
    std::string m_entryForm;
    uint32_t m_textField = 0;
    std::string m_textFieldName;
    uint32_t m_numberField = 0;
    std::string m_numberFieldName;
    int32_t m_numberLow = 0;
    int32_t m_numberHigh = 0;
    std::string m_exportFolder;
    bool m_removeExportFolder = false;
    Printer m_printer;
    std::mutex m_reportLock;
    std::vector<std::pair<std::string, std::string>> m_report;
    std::string m_error;
};
