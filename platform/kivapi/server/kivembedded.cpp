/*
 * Keeps the state of in-memory servers and the process-wide directory that finds them by name. A
 * caller gets a server from the directory, locks it and works on its model, which holds users,
 * items and texts in maps and passes containers, forms and workflow objects on to their own
 * stores. The directory guards its server map with one lock and its call log, observer and timer
 * with another, and never holds both at once. Server release and callbacks run after those locks
 * are let go, so they can't block other threads' lookups or logging.
 */
#include "platform/kivapi/server/kivembedded.h"

#include "platform/kivapi/server/kivembeddedsession.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

namespace {

// Makes the directory's map key, so "Demo" and "DEMO" reach the same server. The lambda takes an
// unsigned char because tolower is undefined for negative values, which a plain char may hold for
// bytes above 127.
std::string LowerCase(const std::string& text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// What a new server gives for every server-information item that a connection probes.
void FillDefaultInfoItems(std::map<uint32_t, CKivEmbeddedValue>& items)
{
    using V = CKivEmbeddedValue;
    // The assignment replaces whatever the map held. The server time is read once, here, so it
    // stays at the moment the model was made until SetInfoItem puts another value in.
    items = {
        {KIV_SERVER_INFO_VERSION, V::Text("7.1.0")},
        {KIV_SERVER_INFO_PLATFORM, V::Text("Linux")},
        {KIV_SERVER_INFO_DATABASE, V::Text("SQL")},
        {KIV_SERVER_INFO_TEXT_27, V::Text("en_US")},
        {KIV_SERVER_INFO_NUMBER_50, V::Integer(1)},
        {KIV_SERVER_INFO_DIST_MAP_FORM, V::Text("Distributed Mapping")},
        {KIV_SERVER_INFO_NAME_44, V::Text("Distributed Pending")},
        {KIV_SERVER_INFO_ALIAS, V{}},
        {KIV_SERVER_INFO_ALIAS2, V{}},
        {KIV_SERVER_INFO_TEXT_55, V::Text("")},
        {KIV_SERVER_INFO_NUMBER_101, V::Integer(3)},
        {KIV_SERVER_INFO_NUMBER_103, V::Integer(0)},
        {KIV_SERVER_INFO_TEXT_104, V::Text("")},
        {KIV_SERVER_INFO_TEXT_105, V::Text("")},
        {KIV_SERVER_INFO_NUMBER_106, V::Integer(0)},
        {KIV_SERVER_INFO_NUMBER_107, V::Integer(0)},
        {KIV_SERVER_INFO_NUMBER_108, V::Integer(0)},
        {KIV_SERVER_INFO_NUMBER_121, V::Integer(0)},
        {KIV_SERVER_INFO_NUMBER_113, V::Integer(0)},
        {KIV_SERVER_INFO_NUMBER_122, V::Integer(0)},
        {KIV_SERVER_INFO_OBJECT_VALUES, V::Integer(1)},
        {KIV_SERVER_INFO_DIST_POOL_FORM, V::Text("Distributed Pool")},
        {KIV_SERVER_INFO_UNUSED_58, V::Integer(0)},
        {KIV_SERVER_INFO_NAME_139, V::Text("")},
        {KIV_SERVER_INFO_TEXT_149, V::Text("")},
        {KIV_SERVER_INFO_TEXT_150, V::Text("")},
        {KIV_SERVER_INFO_TEXT_158, V::Text("")},
        {KIV_SERVER_INFO_NUMBER_62, V::Integer(0)},
        {KIV_SERVER_INFO_TEXT_167, V::Text("")},
        {KIV_SERVER_INFO_UNUSED_174, V::Integer(0)},
        {KIV_SERVER_INFO_CURRENCY_REFRESH, V::Integer(60)},
        {KIV_SERVER_INFO_NUMBER_20, V::Integer(0)},
        {KIV_SERVER_INFO_TEXT_189, V::Text("")},
        {KIV_SERVER_INFO_SERVER_TIME, V{KIV_DATA_TYPE_TIME, static_cast<int32_t>(std::time(nullptr)), {}}},
        {KIV_SERVER_INFO_PREF_SERVER, V::Integer(1)},
        {KIV_SERVER_INFO_NUMBER_54, V::Integer(0)},
        {KIV_SERVER_INFO_FLAG_208, V::Integer(0)},
    };
}

} // namespace

CKivEmbeddedModel::CKivEmbeddedModel()
{
    FillDefaultInfoItems(m_infoItems);
    // Item 5 is the single server item a new model holds; GetServerItem returns false for other
    // ids until SetServerItem adds them.
    m_serverItems[5] = CKivEmbeddedValue::Integer(1);
}

void CKivEmbeddedModel::SetUser(const std::string& user, const std::string& password)
{
    // Changes the password alone: a known user keeps flags, licences and connection data, and an
    // unknown name gets a new account with the default flags 1, 1 and 0.
    m_users[user].password = password;
}

void CKivEmbeddedModel::SetUserFlags(const std::string& user, char flag1, char flag2, char flag3)
{
    // An unknown name gets an account here too, with an empty password until SetUser or PutUser
    // gives it another.
    CKivEmbeddedUser& account = m_users[user];
    account.flag1 = flag1;
    account.flag2 = flag2;
    account.flag3 = flag3;
}

void CKivEmbeddedModel::RemoveUser(const std::string& user)
{
    m_users.erase(user);
}

bool CKivEmbeddedModel::IsValidLogin(const std::string& user, const std::string& password) const
{
    const auto found = m_users.find(user);
    // An unknown user and a wrong password give the same answer. User names compare byte for byte,
    // unlike server names.
    return found != m_users.end() && found->second.password == password;
}

CKivEmbeddedUser CKivEmbeddedModel::GetUser(const std::string& user) const
{
    const auto found = m_users.find(user);
    // An unknown name yields a default account with flags 1, 1 and 0, so the result alone doesn't
    // tell whether the user exists.
    return found == m_users.end() ? CKivEmbeddedUser{} : found->second;
}

void CKivEmbeddedModel::PutUser(const std::string& name, const CKivEmbeddedUser& user)
{
    // Overwrites the whole account, licences and connection data included, where SetUser and
    // SetUserFlags touch just their own fields. To change one other field, take a copy with
    // GetUser, edit it and put it back.
    m_users[name] = user;
}

std::vector<std::pair<std::string, CKivEmbeddedUser>> CKivEmbeddedModel::ListUsers() const
{
    return {m_users.begin(), m_users.end()};
}

void CKivEmbeddedModel::SetInfoItem(uint32_t id, const CKivEmbeddedValue& value)
{
    m_infoItems[id] = value;
}

void CKivEmbeddedModel::RemoveInfoItem(uint32_t id)
{
    m_infoItems.erase(id);
}

bool CKivEmbeddedModel::GetInfoItem(uint32_t id, CKivEmbeddedValue& out) const
{
    const auto found = m_infoItems.find(id);
    if (found == m_infoItems.end()) {
        // The caller's value stays as it was when the item is missing, so the return value must be
        // checked first. GetServerItem, GetNamedText and GetSqlAnswer keep the same rule.
        return false;
    }
    out = found->second;
    return true;
}

void CKivEmbeddedModel::SetInfoAnswerLimit(std::size_t count)
{
    // Only stored here: GetInfoItem doesn't apply it, so the code that answers a request has to
    // count its items against GetInfoAnswerLimit. The initial SIZE_MAX amounts to no limit.
    m_infoAnswerLimit = count;
}

std::size_t CKivEmbeddedModel::GetInfoAnswerLimit() const
{
    return m_infoAnswerLimit;
}

void CKivEmbeddedModel::SetServerItem(uint32_t id, const CKivEmbeddedValue& value)
{
    m_serverItems[id] = value;
}

bool CKivEmbeddedModel::GetServerItem(uint32_t id, CKivEmbeddedValue& out) const
{
    const auto found = m_serverItems.find(id);
    if (found == m_serverItems.end()) {
        return false;
    }
    out = found->second;
    return true;
}

void CKivEmbeddedModel::SetNamedText(const std::string& name, const std::string& text)
{
    m_namedTexts[name] = text;
}

bool CKivEmbeddedModel::GetNamedText(const std::string& name, std::string& out) const
{
    const auto found = m_namedTexts.find(name);
    if (found == m_namedTexts.end()) {
        return false;
    }
    out = found->second;
    return true;
}

std::vector<std::string> CKivEmbeddedModel::GetTextNames() const
{
    std::vector<std::string> names;
    for (const auto& pair : m_namedTexts) {
        names.push_back(pair.first);
    }
    return names;
}

void CKivEmbeddedModel::AddContainer(const CKivEmbeddedContainer& container)
{
    m_containers.Add(container);
}

const std::vector<CKivEmbeddedContainer>& CKivEmbeddedModel::GetContainers() const
{
    // Hands out a reference, not a copy, so use it only while the server's lock is held.
    return m_containers.All();
}

void CKivEmbeddedModel::PutContainer(const CKivEmbeddedContainer& container)
{
    m_containers.Put(container);
}

const CKivEmbeddedContainer* CKivEmbeddedModel::FindContainer(const std::string& name) const
{
    return m_containers.Find(name);
}

std::vector<const CKivEmbeddedContainer*> CKivEmbeddedModel::GetContainersOwnedBy(
    const std::vector<std::string>& owners) const
{
    return m_containers.OwnedBy(owners);
}

bool CKivEmbeddedModel::RemoveContainer(const std::string& name)
{
    return m_containers.Remove(name);
}

void CKivEmbeddedModel::PutForm(const CKivEmbeddedForm& form)
{
    m_forms.Put(form);
}

void CKivEmbeddedModel::PutWorkflowObject(CKivEmbeddedWorkflowObject object)
{
    // The parameter is taken by value and moved on, so a caller that passes a temporary or a moved
    // object pays for no deep copy.
    m_workflows.Put(std::move(object));
}

std::vector<const CKivEmbeddedWorkflowObject*> CKivEmbeddedModel::GetWorkflowObjects(CKivEmbeddedWorkflowKind kind) const
{
    return m_workflows.List(kind);
}

// The pointer allows changes in place. After changing the object's name or forms, call
// ReindexWorkflowObject, or lookups go on using the old ones.
CKivEmbeddedWorkflowObject* CKivEmbeddedModel::FindWorkflowObject(CKivEmbeddedWorkflowKind kind, const std::string& name)
{
    return m_workflows.Find(kind, name);
}

const CKivEmbeddedWorkflowObject* CKivEmbeddedModel::FindWorkflowObject(CKivEmbeddedWorkflowKind kind,
    const std::string& name) const
{
    return m_workflows.Find(kind, name);
}

bool CKivEmbeddedModel::RemoveWorkflowObject(CKivEmbeddedWorkflowKind kind, const std::string& name)
{
    return m_workflows.Remove(kind, name);
}

std::vector<const CKivEmbeddedWorkflowObject*> CKivEmbeddedModel::GetWorkflowObjectsOfForm(
    CKivEmbeddedWorkflowKind kind, const std::string& form) const
{
    return m_workflows.ListByForm(kind, form);
}

void CKivEmbeddedModel::ReindexWorkflowObject(const CKivEmbeddedWorkflowObject& object)
{
    m_workflows.Reindex(object);
}

void CKivEmbeddedModel::SetSqlAnswer(const std::string& statement, const CKivEmbeddedSqlRows& rows)
{
    // The statement text itself is the key, so "select 1" and "SELECT 1" are two statements with
    // separate answers.
    m_sqlAnswers[statement] = rows;
}

bool CKivEmbeddedModel::GetSqlAnswer(const std::string& statement, CKivEmbeddedSqlRows& out) const
{
    const auto found = m_sqlAnswers.find(statement);
    if (found == m_sqlAnswers.end()) {
        return false;
    }
    out = found->second;
    return true;
}

CKivEmbeddedServer::CKivEmbeddedServer(std::string name) : m_name(std::move(name))
{
}

// The language runs the initialization of a local static once, even when several threads make the
// first call together.
CKivEmbeddedDirectory& CKivEmbeddedDirectory::Instance()
{
    // Never destroyed, so that calls made by static objects at exit still find it.
    static CKivEmbeddedDirectory* directory = new CKivEmbeddedDirectory;
    return *directory;
}

std::shared_ptr<CKivEmbeddedServer> CKivEmbeddedDirectory::CreateServer(const std::string& name)
{
    // The constructor is private and open to this class as a friend; std::make_shared could not
    // reach it, hence the plain new.
    std::shared_ptr<CKivEmbeddedServer> server(new CKivEmbeddedServer(name));
    std::shared_ptr<CKivEmbeddedServer> replaced;
    {
        std::lock_guard guard(m_serversLock);
        // Puts the new server in and takes the old one out in one step under the lock, so no
        // lookup finds the name missing in between. The key is lower case, while the server keeps
        // the name as given: "Demo" is stored under "demo" and GetName still returns "Demo".
        replaced = std::exchange(m_servers[LowerCase(name)], server);
    }
    if (replaced) {
        // Called once the lock is gone, so lookups of other servers needn't wait for it. Threads
        // that still hold the old server can go on using it.
        replaced->ReleaseAll();
    }
    return server;
}

std::shared_ptr<CKivEmbeddedServer> CKivEmbeddedDirectory::FindServer(const std::string& name) const
{
    const std::string key = LowerCase(name);
    std::lock_guard guard(m_serversLock);
    const auto found = m_servers.find(key);
    // The returned pointer shares ownership, and it is copied while the lock is held, so a
    // RemoveServer right afterwards can't destroy the server under the caller.
    return found == m_servers.end() ? nullptr : found->second;
}

void CKivEmbeddedDirectory::RemoveServer(const std::string& name)
{
    std::shared_ptr<CKivEmbeddedServer> removed;
    {
        const std::string key = LowerCase(name);
        std::lock_guard guard(m_serversLock);
        const auto found = m_servers.find(key);
        if (found == m_servers.end()) {
            return;
        }
        // Moving the pointer out before the erase keeps the server alive for ReleaseAll below, and
        // lets its destruction, if this was the last owner, happen outside the lock.
        removed = std::move(found->second);
        m_servers.erase(found);
    }
    removed->ReleaseAll();
}

void CKivEmbeddedDirectory::Reset()
{
    std::map<std::string, std::shared_ptr<CKivEmbeddedServer>> removed;
    {
        std::lock_guard guard(m_serversLock);
        // The swap empties the directory at once: later lookups find nothing, while the servers
        // live on in the local map until they have been released.
        removed.swap(m_servers);
    }
    for (const auto& [name, server] : removed) {
        server->ReleaseAll();
    }
    CKivEmbeddedSessions::Instance().Reset();
    std::lock_guard guard(m_logLock);
    // The log is cleared after the servers and sessions are gone, so calls recorded during those
    // steps are dropped as well.
    m_callLog.clear();
    m_logging = true;
    // A callback that LogCall or TimeCall has already copied may still run after Reset returns.
    m_observer = nullptr;
    m_timer = nullptr;
}

void CKivEmbeddedDirectory::LogCall(const std::string& operation, const std::string& server, const std::string& object)
{
    std::shared_ptr<const Observer> observer;
    {
        std::lock_guard guard(m_logLock);
        if (m_logging) {
            m_callLog.push_back(CKivEmbeddedCallRecord{operation, server, object});
        }
        // Copying the shared pointer keeps the observer alive even if another thread replaces it
        // meanwhile. Since it runs after the guard ends, it may itself read the log or set an
        // observer; under this non-recursive mutex that would deadlock.
        observer = m_observer;
    }
    if (observer) {
        (*observer)(CKivEmbeddedCallRecord{operation, server, object});
    }
}

void CKivEmbeddedDirectory::SetCallLogging(bool logging)
{
    // The flag is atomic, so no lock is taken. Records already in the log stay there.
    m_logging = logging;
}

std::vector<CKivEmbeddedCallRecord> CKivEmbeddedDirectory::GetCallLog() const
{
    std::lock_guard guard(m_logLock);
    // Returns a copy, so the caller can walk it while other threads go on logging.
    return m_callLog;
}

std::size_t CKivEmbeddedDirectory::CountCalls(const std::string& operation) const
{
    std::lock_guard guard(m_logLock);
    // Counts exact matches among the recorded calls; those made while logging was off, or before
    // the log was last cleared, don't count.
    return static_cast<std::size_t>(std::count_if(m_callLog.begin(), m_callLog.end(),
        [&](const CKivEmbeddedCallRecord& call) { return call.operation == operation; }));
}

void CKivEmbeddedDirectory::SetCallObserver(Observer observer)
{
    // An empty function becomes a null pointer, which is what LogCall tests, so passing one
    // removes the observer. The allocation is done before the lock is taken.
    auto held = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
    std::lock_guard guard(m_logLock);
    m_observer = std::move(held);
}

void CKivEmbeddedDirectory::SetCallTimer(Timer timer)
{
    auto held = timer ? std::make_shared<const Timer>(std::move(timer)) : nullptr;
    std::lock_guard guard(m_logLock);
    m_timer = std::move(held);
}

void CKivEmbeddedDirectory::TimeCall(std::string_view operation, std::string_view server,
    std::string_view object, std::chrono::nanoseconds time)
{
    std::shared_ptr<const Timer> timer;
    {
        std::lock_guard guard(m_logLock);
        // Follows the pattern of LogCall: the pointer is copied under the lock and the timer runs
        // outside it, so a slow timer holds up its own thread but not the others' logging.
        timer = m_timer;
    }
    if (timer) {
        (*timer)(CKivEmbeddedCallTime{operation, server, object, time});
    }
}

void CKivEmbeddedDirectory::ClearCallLog()
{
    std::lock_guard guard(m_logLock);
    // Leaves the logging switch, observer and timer as they are, unlike Reset.
    m_callLog.clear();
}
