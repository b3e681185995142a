#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kivapi/kivinfoitems.h"
#include "platform/kivapi/server/kivembeddedaccess.h"
#include "platform/kivapi/server/kivembeddedcommands.h"
#include "platform/kivapi/server/kivembeddedcontainers.h"
#include "platform/kivapi/server/kivembeddedcurrency.h"
#include "platform/kivapi/server/kivembeddedforms.h"
#include "platform/kivapi/server/kivembeddedmenus.h"
#include "platform/kivapi/server/kivembeddedobjvalues.h"
#include "platform/kivapi/server/kivembeddedswitches.h"
#include "platform/kivapi/server/kivembeddedvalue.h"
#include "platform/kivapi/server/kivembeddedworkflow.h"
#include "platform/ncmn/gnmessages.h"

// The embedded in-memory servers that answer the client API's calls. Each server keeps its
// own C++ model (standard strings and containers); the calls convert every record that
// comes in and build fresh C-heap records for every answer (kivembeddedcall.h).
//
// Tests and the demo host make servers through CKivEmbeddedDirectory::Instance(), fill them
// through their models (CKivEmbeddedServer::Lock), and may read the call log, arm faults or
// hold calls (kivembeddedswitches.h). Each server has its own lock, so threads calling
// different servers run in parallel.

// A licence of a user (KivLicenseInfoStruct): its tag and type, the type the user works under
// while connected, and the pool of a floating licence.
struct CKivEmbeddedLicense
{
    uint32_t tag = 1;
    uint32_t type = 1;
    uint32_t current = 0;
    std::string pool{};
};

// A user account: the password and the three flags that the user verification answers, and
// what the user list answers: the licences, the notification mechanism and e-mail address of
// the registration and, while the user is connected, the connect and last access times.
struct CKivEmbeddedUser
{
    std::string password;
    char flag1 = 1;
    char flag2 = 1;
    char flag3 = 0;
    std::vector<CKivEmbeddedLicense> licenses{};
    uint32_t notifyMechanism = 0;
    std::string email{};
    bool connected = false;
    uint32_t connectTime = 0;
    uint32_t lastAccess = 0;
};

// One call that addresses an object of a form by code and ids ("A" to "D").
struct CKivEmbeddedFieldCall
{
    std::string call;
    int32_t code = 0;
    std::string form;
    uint32_t id1 = 0;
    uint32_t id2 = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

struct CKivEmbeddedCallRecord
{
    std::string operation;
    std::string server;
    std::string object{}; // the object the call names, empty when it names none
};

// A call as it ends, for the timer: the texts are valid while the timer runs.
struct CKivEmbeddedCallTime
{
    std::string_view operation;
    std::string_view server;
    std::string_view object;
    std::chrono::nanoseconds time;
};

// What one server holds: its users, items, texts, containers, forms, workflow objects and
// SQL answers. A model takes no lock of its own: it is reached only through its server's
// lock (CKivEmbeddedServer::Lock) or as the parameter of a call's body, which runs under
// that lock, so a function that is handed a model runs under the lock.
class CKivEmbeddedModel
{
public:
    CKivEmbeddedModel();

    // Users. A user set twice keeps the last password and flags.
    void SetUser(const std::string& user, const std::string& password);
    void SetUserFlags(const std::string& user, char flag1, char flag2, char flag3);
    void RemoveUser(const std::string& user);
    bool IsValidLogin(const std::string& user, const std::string& password) const;
    CKivEmbeddedUser GetUser(const std::string& user) const;
    // Puts the account in place of one of the same name, or adds it.
    void PutUser(const std::string& name, const CKivEmbeddedUser& user);
    // The accounts in name order (byte order).
    std::vector<std::pair<std::string, CKivEmbeddedUser>> ListUsers() const;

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

    // Containers (kivembeddedcontainers.h), in the order they were first put; names compare
    // byte for byte.
    void AddContainer(const CKivEmbeddedContainer& container);
    const std::vector<CKivEmbeddedContainer>& GetContainers() const;
    // Puts the container in place of one of the same name, or appends it.
    void PutContainer(const CKivEmbeddedContainer& container);
    // Null when the server holds no container of the name. A container is changed by putting it.
    const CKivEmbeddedContainer* FindContainer(const std::string& name) const;
    // The containers with an owner of one of the names, in order, each once.
    std::vector<const CKivEmbeddedContainer*> GetContainersOwnedBy(const std::vector<std::string>& owners) const;
    bool RemoveContainer(const std::string& name);

    // Forms with their fields, entries and views (kivembeddedforms.h).
    CKivEmbeddedForms& GetForms() { return m_forms; }
    const CKivEmbeddedForms& GetForms() const { return m_forms; }
    // As GetForms().Put(form).
    void PutForm(const CKivEmbeddedForm& form);

    // Groups, the users' groups and the roles of applications (kivembeddedaccess.h).
    CKivEmbeddedAccess& GetAccess() { return m_access; }
    const CKivEmbeddedAccess& GetAccess() const { return m_access; }
    // Values kept for objects: help texts, labels, message texts (kivembeddedobjvalues.h).
    CKivEmbeddedObjectValues& GetObjectValues() { return m_objectValues; }
    const CKivEmbeddedObjectValues& GetObjectValues() const { return m_objectValues; }
    // Character menus (kivembeddedmenus.h).
    CKivEmbeddedMenus& GetMenus() { return m_menus; }
    const CKivEmbeddedMenus& GetMenus() const { return m_menus; }

    // Canned answers of text commands and server queries (kivembeddedcommands.h).
    CKivEmbeddedCommands& GetCommands() { return m_commands; }
    const CKivEmbeddedCommands& GetCommands() const { return m_commands; }
    // Currency ratio sets (kivembeddedcurrency.h).
    CKivEmbeddedCurrency& GetCurrency() { return m_currency; }
    const CKivEmbeddedCurrency& GetCurrency() const { return m_currency; }

    // Workflow objects (kivembeddedworkflow.h), in the order they were first put; putting an
    // object of a kind and name that the server holds replaces it. An object moved in is kept
    // without a copy.
    void PutWorkflowObject(CKivEmbeddedWorkflowObject object);
    // The objects of the kind, without copies.
    std::vector<const CKivEmbeddedWorkflowObject*> GetWorkflowObjects(CKivEmbeddedWorkflowKind kind) const;
    // Null when the server holds no object of the kind and name.
    CKivEmbeddedWorkflowObject* FindWorkflowObject(CKivEmbeddedWorkflowKind kind, const std::string& name);
    const CKivEmbeddedWorkflowObject* FindWorkflowObject(CKivEmbeddedWorkflowKind kind, const std::string& name) const;
    bool RemoveWorkflowObject(CKivEmbeddedWorkflowKind kind, const std::string& name);
    // The objects of the kind attached to the form, in order, without copies.
    std::vector<const CKivEmbeddedWorkflowObject*> GetWorkflowObjectsOfForm(CKivEmbeddedWorkflowKind kind,
        const std::string& form) const;
    // Takes a held object's name and forms, as changed through FindWorkflowObject's pointer, into
    // the lookups and lists.
    void ReindexWorkflowObject(const CKivEmbeddedWorkflowObject& object);

    // The name of the character set that the server keeps its texts in.
    void SetCharset(const std::string& charset) { m_charset = charset; }
    const std::string& GetCharset() const { return m_charset; }
    // The calls that address an object of a form by code and ids, in the order they came,
    // and the ids that the fourth of them answers, by form.
    std::vector<CKivEmbeddedFieldCall>& GetFieldCalls() { return m_fieldCalls; }
    std::map<std::string, std::vector<uint32_t>>& GetFieldCallIds() { return m_fieldCallIds; }

    // The server runs no SQL: it answers the statements it was given rows for, byte for
    // byte, and refuses every other.
    void SetSqlAnswer(const std::string& statement, const CKivEmbeddedSqlRows& rows);
    bool GetSqlAnswer(const std::string& statement, CKivEmbeddedSqlRows& out) const;

private:
    std::map<std::string, CKivEmbeddedUser> m_users;
    std::map<uint32_t, CKivEmbeddedValue> m_infoItems;
    std::size_t m_infoAnswerLimit = SIZE_MAX;
    std::map<uint32_t, CKivEmbeddedValue> m_serverItems;
    std::map<std::string, std::string> m_namedTexts;
    CKivEmbeddedContainers m_containers;
    CKivEmbeddedForms m_forms;
    CKivEmbeddedAccess m_access;
    CKivEmbeddedObjectValues m_objectValues;
    CKivEmbeddedMenus m_menus;
    CKivEmbeddedCurrency m_currency;
    CKivEmbeddedCommands m_commands;
    CKivEmbeddedWorkflows m_workflows;
    std::map<std::string, CKivEmbeddedSqlRows> m_sqlAnswers;
    std::string m_charset = "ISO-8859-1";
    std::vector<CKivEmbeddedFieldCall> m_fieldCalls;
    std::map<std::string, std::vector<uint32_t>> m_fieldCallIds;
};

// One named server: its model behind its own lock, and the fault and hold switches that tests
// steer its calls with (kivembeddedswitches.h). Calls to different servers run in parallel.
class CKivEmbeddedServer : public CKivEmbeddedSwitches
{
public:
    const std::string& GetName() const { return m_name; }

    // The model with the server's lock held for as long as this lives:
    //   server.Lock()->SetUser("demo", "secret");
    //   { auto model = server.Lock(); model->GetForms().Find("Orders")->entries.clear(); }
    class Locked
    {
    public:
        CKivEmbeddedModel* operator->() const { return &m_model; }
        CKivEmbeddedModel& operator*() const { return m_model; }

    private:
        friend class CKivEmbeddedServer;
        Locked(std::mutex& lock, CKivEmbeddedModel& model) : m_guard(lock), m_model(model) {}

        std::unique_lock<std::mutex> m_guard;
        CKivEmbeddedModel& m_model;
    };
    Locked Lock() { return Locked(m_lock, m_model); }

private:
    friend class CKivEmbeddedDirectory;
    explicit CKivEmbeddedServer(std::string name);

    const std::string m_name;
    std::mutex m_lock;
    CKivEmbeddedModel m_model;
};

// The process-wide directory of named servers. Server names compare without regard to case.
// The directory's lock is held only to find, add or remove a server: a call holds on to the
// server it found, so removing a server while a call runs on it leaves nothing dangling.
class CKivEmbeddedDirectory
{
public:
    static CKivEmbeddedDirectory& Instance();

    // Makes a new server in place of any of the same name.
    std::shared_ptr<CKivEmbeddedServer> CreateServer(const std::string& name);
    // The server of the name, null when there is none.
    std::shared_ptr<CKivEmbeddedServer> FindServer(const std::string& name) const;
    void RemoveServer(const std::string& name);
    // Removes every server and client session, empties the call log and drops the observer and
    // the timer.
    void Reset();

    // Records a call, then hands it to the observer, if one is set, outside every lock.
    void LogCall(const std::string& operation, const std::string& server, const std::string& object = {});
    // Whether calls go into the call log (on at the start and after Reset): benchmarks turn it
    // off, as a server keeps no such log. The observer sees the calls either way.
    void SetCallLogging(bool logging);
    std::vector<CKivEmbeddedCallRecord> GetCallLog() const;
    std::size_t CountCalls(const std::string& operation) const;
    void ClearCallLog();
    // Sees every call as it arrives, before it is admitted, on the calling thread: tests look
    // at the caller's state in the middle of a call through it. Reset removes it.
    using Observer = std::function<void(const CKivEmbeddedCallRecord&)>;
    void SetCallObserver(Observer observer);
    // Is told of every call as it ends, with the time it took from its arrival, on the calling
    // thread: benchmarks tell the time spent in the client API from the caller's own. Reset
    // removes it.
    using Timer = std::function<void(const CKivEmbeddedCallTime&)>;
    void SetCallTimer(Timer timer);
    // Hands a call's time to the timer, if one is set; makes no copies.
    void TimeCall(std::string_view operation, std::string_view server, std::string_view object,
        std::chrono::nanoseconds time);

private:
    CKivEmbeddedDirectory() = default;

    mutable std::mutex m_serversLock;
    std::map<std::string, std::shared_ptr<CKivEmbeddedServer>> m_servers; // by lower-case name
    mutable std::mutex m_logLock;
    std::vector<CKivEmbeddedCallRecord> m_callLog;
    std::atomic<bool> m_logging{true};
    std::shared_ptr<const Observer> m_observer;
    std::shared_ptr<const Timer> m_timer;
};
