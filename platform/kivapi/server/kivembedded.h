#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kivapi/server/kivembeddedaccess.h"
#include "platform/kivapi/server/kivembeddedforms.h"
#include "platform/kivapi/server/kivembeddedmenus.h"
#include "platform/kivapi/server/kivembeddedobjvalues.h"

// The embedded in-memory servers that answer the client API's calls. Each server keeps its
// own C++ model (standard strings and containers); the calls convert every record that
// comes in and build fresh C-heap records for every answer (kivembeddedcall.h).
//
// Tests and the demo host make servers through CKivEmbeddedDirectory::Instance(), fill them
// through the setters below, and may read the call log or arm faults. Every member of the
// directory and of its servers takes the directory's lock, so login threads may call in.

// A value of the server's model: a client API data type code with the number or text it
// holds.
struct CKivEmbeddedValue
{
    uint32_t dataType = 0; // 0: null
    int32_t number = 0;    // kinds held in the 32-bit word of the value record
    std::string text;      // character kinds

    static CKivEmbeddedValue Integer(int32_t value);
    static CKivEmbeddedValue Text(std::string value);

    bool operator==(const CKivEmbeddedValue&) const = default;
};

struct CKivEmbeddedStatus
{
    uint32_t type = 2; // 0 note, 1 warning, 2 error, 3 fatal
    int32_t number = 0;
    std::string text;
    std::string appendedText;
};

// A user account: the password and the three flags that the user verification answers.
struct CKivEmbeddedUser
{
    std::string password;
    char flag1 = 1;
    char flag2 = 1;
    char flag3 = 0;
};

struct CKivEmbeddedOwner
{
    uint32_t type = 1;
    std::string name;
    bool operator==(const CKivEmbeddedOwner&) const = default;
};

// What the server keeps of a guide, application, packing list or web service.
struct CKivEmbeddedContainer
{
    std::string name;
    uint32_t type = 1;
    std::vector<CKivEmbeddedOwner> owners;
};

// What the server keeps of an active link, filter or escalation; the definition calls add
// their parts here.
enum class CKivEmbeddedWorkflowKind { ActiveLink, Filter, Escalation };

struct CKivEmbeddedWorkflowObject
{
    CKivEmbeddedWorkflowKind kind = CKivEmbeddedWorkflowKind::ActiveLink;
    std::string name;
    uint32_t changeTime = 0;        // seconds since 1970
    uint32_t connectType = 1;       // form attachment: 1, the forms listed
    std::vector<std::string> forms; // the forms it is attached to
};

// The rows that the server answers for one SQL statement.
using CKivEmbeddedSqlRows = std::vector<std::vector<CKivEmbeddedValue>>;

struct CKivEmbeddedCallRecord
{
    std::string operation;
    std::string server;
};

// Message numbers of the server's own answers.
enum : int32_t {
    KIV_EMBEDDED_MSG_UNKNOWN_INFO_ITEM = 123, // a server-information item the server does not give
    KIV_EMBEDDED_MSG_LOGIN_FAILED = 173,      // unknown user or wrong password
    KIV_EMBEDDED_MSG_UNKNOWN_SERVER_ITEM = 666,
    KIV_EMBEDDED_MSG_NO_MEMORY = 300,
    KIV_EMBEDDED_MSG_NO_SERVER = 8010,        // no server of that name
    KIV_EMBEDDED_MSG_NO_NAME = 8037,          // no named text of that name
};

class CKivEmbeddedDirectory;

class CKivEmbeddedServer
{
public:
    const std::string& GetName() const { return m_name; }

    // Users. A user set twice keeps the last password and flags.
    void SetUser(const std::string& user, const std::string& password);
    void SetUserFlags(const std::string& user, char flag1, char flag2, char flag3);
    void RemoveUser(const std::string& user);
    bool IsValidLogin(const std::string& user, const std::string& password) const;
    CKivEmbeddedUser GetUser(const std::string& user) const;

    // Server-information items; a new server holds every item that a connection probes.
    void SetInfoItem(uint32_t id, const CKivEmbeddedValue& value);
    void RemoveInfoItem(uint32_t id);
    bool GetInfoItem(uint32_t id, CKivEmbeddedValue& out) const;
    // Makes the server answer at most `count` items per request (message 123 beyond it).
    void SetInfoAnswerLimit(std::size_t count);
    std::size_t GetInfoAnswerLimit() const;

    // Items of the server-item query.
    void SetServerItem(uint32_t id, const CKivEmbeddedValue& value);
    bool GetServerItem(uint32_t id, CKivEmbeddedValue& out) const;

    // Named texts (server calls 172 to 174); a name set twice keeps the last text.
    void SetNamedText(const std::string& name, const std::string& text);
    bool GetNamedText(const std::string& name, std::string& out) const;
    // The names in byte order.
    std::vector<std::string> GetTextNames() const;

    void AddContainer(const CKivEmbeddedContainer& container);
    std::vector<CKivEmbeddedContainer> GetContainers() const;

    // Forms with their fields, entries and views (kivembeddedforms.h).
    CKivEmbeddedForms& GetForms() { return m_forms; }
    // As GetForms().Put(form).
    void PutForm(const CKivEmbeddedForm& form);

    // Groups, the users' groups and the roles of applications (kivembeddedaccess.h).
    CKivEmbeddedAccess& GetAccess() { return m_access; }
    // Values kept for objects: help texts, labels, message texts (kivembeddedobjvalues.h).
    CKivEmbeddedObjectValues& GetObjectValues() { return m_objectValues; }
    // Character menus (kivembeddedmenus.h).
    CKivEmbeddedMenus& GetMenus() { return m_menus; }

    // Workflow objects, in the order they were first put; putting an object of a kind and
    // name that the server holds replaces it.
    void PutWorkflowObject(const CKivEmbeddedWorkflowObject& object);
    std::vector<CKivEmbeddedWorkflowObject> GetWorkflowObjects(CKivEmbeddedWorkflowKind kind) const;

    // The server runs no SQL: it answers the statements it was given rows for, byte for
    // byte, and refuses every other.
    void SetSqlAnswer(const std::string& statement, const CKivEmbeddedSqlRows& rows);
    bool GetSqlAnswer(const std::string& statement, CKivEmbeddedSqlRows& out) const;

    // Makes the next call of the operation answer `code` with `entries` in place of its own
    // status. A code of 2 or more stops the call before it touches any data; a lower code
    // lets it run and then replaces its code and status. Armed faults queue up.
    void FailNext(const std::string& operation, int32_t code,
        const std::vector<CKivEmbeddedStatus>& entries);

    struct Fault
    {
        int32_t code = 0;
        std::vector<CKivEmbeddedStatus> entries;
    };
    // Takes the next fault armed for the operation; false when none is.
    bool TakeFault(const std::string& operation, Fault& out);

private:
    friend class CKivEmbeddedDirectory;
    CKivEmbeddedServer(CKivEmbeddedDirectory& directory, std::string name);

    CKivEmbeddedDirectory& m_directory;
    std::string m_name;
    std::map<std::string, CKivEmbeddedUser> m_users;
    std::map<uint32_t, CKivEmbeddedValue> m_infoItems;
    std::size_t m_infoAnswerLimit = SIZE_MAX;
    std::map<uint32_t, CKivEmbeddedValue> m_serverItems;
    std::map<std::string, std::string> m_namedTexts;
    std::vector<CKivEmbeddedContainer> m_containers;
    CKivEmbeddedForms m_forms;
    CKivEmbeddedAccess m_access;
    CKivEmbeddedObjectValues m_objectValues;
    CKivEmbeddedMenus m_menus;
    std::vector<CKivEmbeddedWorkflowObject> m_workflowObjects;
    std::map<std::string, CKivEmbeddedSqlRows> m_sqlAnswers;
    std::map<std::string, std::deque<Fault>> m_faults;
};

// The process-wide directory of named servers. Server names compare without regard to case.
class CKivEmbeddedDirectory
{
public:
    static CKivEmbeddedDirectory& Instance();

    // Makes a new server in place of any of the same name; the reference stays valid until
    // the server is removed.
    CKivEmbeddedServer& CreateServer(const std::string& name);
    CKivEmbeddedServer* FindServer(const std::string& name);
    void RemoveServer(const std::string& name);
    // Removes every server and client session, empties the call log and drops the observer.
    void Reset();

    // Records a call and hands it to the observer, if one is set.
    void LogCall(const std::string& operation, const std::string& server);
    std::vector<CKivEmbeddedCallRecord> GetCallLog() const;
    std::size_t CountCalls(const std::string& operation) const;
    void ClearCallLog();
    // Sees every call as it arrives, before it is admitted: tests look at the caller's state
    // in the middle of a call through it. Reset removes it.
    void SetCallObserver(std::function<void(const CKivEmbeddedCallRecord&)> observer);

    // Held by every call for its whole length, and by every setter.
    std::recursive_mutex& GetLock() const { return m_lock; }

private:
    CKivEmbeddedDirectory() = default;

    mutable std::recursive_mutex m_lock;
    std::map<std::string, std::unique_ptr<CKivEmbeddedServer>> m_servers; // by lower-case name
    std::vector<CKivEmbeddedCallRecord> m_callLog;
    std::function<void(const CKivEmbeddedCallRecord&)> m_observer;
};
