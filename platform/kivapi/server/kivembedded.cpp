#include "platform/kivapi/server/kivembedded.h"

#include "platform/kivapi/server/kivembeddedsession.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

namespace {

constexpr uint32_t kDataTypeInteger = 2;
constexpr uint32_t kDataTypeText = 4;
constexpr uint32_t kDataTypeTime = 7;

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
    items = {
        {4, V::Text("7.1.0")},
        {12, V::Text("Linux")},
        {1, V::Text("SQL")},
        {27, V::Text("en_US")},
        {50, V::Integer(1)},
        {43, V::Text("Distributed Mapping")},
        {44, V::Text("Distributed Pending")},
        {48, V{}},
        {49, V{}},
        {55, V::Text("")},
        {101, V::Integer(3)},
        {103, V::Integer(0)},
        {104, V::Text("")},
        {105, V::Text("")},
        {106, V::Integer(0)},
        {107, V::Integer(0)},
        {108, V::Integer(0)},
        {121, V::Integer(0)},
        {113, V::Integer(0)},
        {122, V::Integer(0)},
        {140, V::Integer(1)},
        {127, V::Text("Distributed Pool")},
        {58, V::Integer(0)},
        {139, V::Text("")},
        {149, V::Text("")},
        {150, V::Text("")},
        {158, V::Text("")},
        {62, V::Integer(0)},
        {167, V::Text("")},
        {174, V::Integer(0)},
        {175, V::Integer(60)},
        {20, V::Integer(0)},
        {189, V::Text("")},
        {116, V{kDataTypeTime, static_cast<int32_t>(std::time(nullptr)), {}}},
        {216, V::Integer(1)},
        {54, V::Integer(0)},
        {208, V::Integer(0)},
    };
}

} // namespace

CKivEmbeddedValue CKivEmbeddedValue::Integer(int32_t value)
{
    return CKivEmbeddedValue{kDataTypeInteger, value, {}};
}

CKivEmbeddedValue CKivEmbeddedValue::Text(std::string value)
{
    return CKivEmbeddedValue{kDataTypeText, 0, std::move(value)};
}

CKivEmbeddedModel::CKivEmbeddedModel()
{
    FillDefaultInfoItems(m_infoItems);
    m_serverItems[5] = CKivEmbeddedValue::Integer(1);
}

void CKivEmbeddedModel::SetUser(const std::string& user, const std::string& password)
{
    m_users[user].password = password;
}

void CKivEmbeddedModel::SetUserFlags(const std::string& user, char flag1, char flag2, char flag3)
{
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
    return found != m_users.end() && found->second.password == password;
}

CKivEmbeddedUser CKivEmbeddedModel::GetUser(const std::string& user) const
{
    const auto found = m_users.find(user);
    return found == m_users.end() ? CKivEmbeddedUser{} : found->second;
}

void CKivEmbeddedModel::PutUser(const std::string& name, const CKivEmbeddedUser& user)
{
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
        return false;
    }
    out = found->second;
    return true;
}

void CKivEmbeddedModel::SetInfoAnswerLimit(std::size_t count)
{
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
    m_containers.push_back(container);
}

std::vector<CKivEmbeddedContainer> CKivEmbeddedModel::GetContainers() const
{
    return m_containers;
}

void CKivEmbeddedModel::PutContainer(const CKivEmbeddedContainer& container)
{
    auto found = std::find_if(m_containers.begin(), m_containers.end(),
        [&](const CKivEmbeddedContainer& held) { return held.name == container.name; });
    if (found == m_containers.end()) {
        m_containers.push_back(container);
    } else {
        *found = container;
    }
}

const CKivEmbeddedContainer* CKivEmbeddedModel::FindContainer(const std::string& name) const
{
    auto found = std::find_if(m_containers.begin(), m_containers.end(),
        [&](const CKivEmbeddedContainer& held) { return held.name == name; });
    return found == m_containers.end() ? nullptr : &*found;
}

bool CKivEmbeddedModel::RemoveContainer(const std::string& name)
{
    const auto count = std::erase_if(m_containers,
        [&](const CKivEmbeddedContainer& held) { return held.name == name; });
    return count > 0;
}

CKivEmbeddedServer::CKivEmbeddedServer(std::string name) : m_name(std::move(name))
{
}

void CKivEmbeddedServer::FailNext(const std::string& operation, int32_t code,
    const std::vector<CKivEmbeddedStatus>& entries)
{
    std::lock_guard guard(m_switchLock);
    m_faults[operation].push_back(Fault{code, entries});
}

bool CKivEmbeddedServer::TakeFault(const std::string& operation, Fault& out)
{
    std::lock_guard guard(m_switchLock);
    const auto found = m_faults.find(operation);
    if (found == m_faults.end() || found->second.empty()) {
        return false;
    }
    out = std::move(found->second.front());
    found->second.pop_front();
    return true;
}

void CKivEmbeddedServer::HoldNext(const std::string& operation)
{
    std::lock_guard guard(m_switchLock);
    ++m_holds[operation].armed;
}

bool CKivEmbeddedServer::WaitUntilHeld(const std::string& operation, std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_switchLock);
    return m_holdChanged.wait_for(guard, timeout, [&] { return m_holds[operation].waiting > 0; });
}

void CKivEmbeddedServer::Release(const std::string& operation)
{
    std::lock_guard guard(m_switchLock);
    Hold& hold = m_holds[operation];
    hold.armed = 0;
    ++hold.releases;
    m_holdChanged.notify_all();
}

void CKivEmbeddedServer::ReleaseAll()
{
    std::lock_guard guard(m_switchLock);
    for (auto& [operation, hold] : m_holds) {
        hold.armed = 0;
        ++hold.releases;
    }
    m_holdChanged.notify_all();
}

bool CKivEmbeddedServer::PassHold(const std::string& operation)
{
    std::unique_lock guard(m_switchLock);
    const auto found = m_holds.find(operation);
    if (found == m_holds.end() || found->second.armed == 0) {
        return true;
    }
    Hold& hold = found->second; // map nodes stay where they are
    --hold.armed;
    ++hold.waiting;
    m_holdChanged.notify_all();
    const uint64_t releases = hold.releases;
    const bool released = m_holdChanged.wait_for(guard, kHoldLimit, [&] { return hold.releases != releases; });
    --hold.waiting;
    return released;
}

CKivEmbeddedDirectory& CKivEmbeddedDirectory::Instance()
{
    // Never destroyed, so that calls made by static objects at exit still find it.
    static CKivEmbeddedDirectory* directory = new CKivEmbeddedDirectory;
    return *directory;
}

std::shared_ptr<CKivEmbeddedServer> CKivEmbeddedDirectory::CreateServer(const std::string& name)
{
    std::shared_ptr<CKivEmbeddedServer> server(new CKivEmbeddedServer(name));
    std::shared_ptr<CKivEmbeddedServer> replaced;
    {
        std::lock_guard guard(m_serversLock);
        replaced = std::exchange(m_servers[LowerCase(name)], server);
    }
    if (replaced) {
        replaced->ReleaseAll();
    }
    return server;
}

std::shared_ptr<CKivEmbeddedServer> CKivEmbeddedDirectory::FindServer(const std::string& name) const
{
    const std::string key = LowerCase(name);
    std::lock_guard guard(m_serversLock);
    const auto found = m_servers.find(key);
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
        removed.swap(m_servers);
    }
    for (const auto& [name, server] : removed) {
        server->ReleaseAll();
    }
    CKivEmbeddedSessions::Instance().Reset();
    std::lock_guard guard(m_logLock);
    m_callLog.clear();
    m_observer = nullptr;
}

void CKivEmbeddedDirectory::LogCall(const std::string& operation, const std::string& server)
{
    const CKivEmbeddedCallRecord record{operation, server};
    std::shared_ptr<const Observer> observer;
    {
        std::lock_guard guard(m_logLock);
        m_callLog.push_back(record);
        observer = m_observer;
    }
    if (observer) {
        (*observer)(record);
    }
}

std::vector<CKivEmbeddedCallRecord> CKivEmbeddedDirectory::GetCallLog() const
{
    std::lock_guard guard(m_logLock);
    return m_callLog;
}

std::size_t CKivEmbeddedDirectory::CountCalls(const std::string& operation) const
{
    std::lock_guard guard(m_logLock);
    return static_cast<std::size_t>(std::count_if(m_callLog.begin(), m_callLog.end(),
        [&](const CKivEmbeddedCallRecord& call) { return call.operation == operation; }));
}

void CKivEmbeddedDirectory::SetCallObserver(Observer observer)
{
    auto held = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
    std::lock_guard guard(m_logLock);
    m_observer = std::move(held);
}

void CKivEmbeddedDirectory::ClearCallLog()
{
    std::lock_guard guard(m_logLock);
    m_callLog.clear();
}
