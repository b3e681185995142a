#include "platform/kivapi/server/kivembedded.h"

#include "platform/kivapi/server/kivembeddedsession.h"

#include <algorithm>
#include <cctype>
#include <ctime>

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

CKivEmbeddedServer::CKivEmbeddedServer(CKivEmbeddedDirectory& directory, std::string name)
    : m_directory(directory), m_name(std::move(name))
{
    FillDefaultInfoItems(m_infoItems);
    m_serverItems[5] = CKivEmbeddedValue::Integer(1);
}

void CKivEmbeddedServer::SetUser(const std::string& user, const std::string& password)
{
    std::lock_guard guard(m_directory.GetLock());
    m_users[user].password = password;
}

void CKivEmbeddedServer::SetUserFlags(const std::string& user, char flag1, char flag2, char flag3)
{
    std::lock_guard guard(m_directory.GetLock());
    CKivEmbeddedUser& account = m_users[user];
    account.flag1 = flag1;
    account.flag2 = flag2;
    account.flag3 = flag3;
}

void CKivEmbeddedServer::RemoveUser(const std::string& user)
{
    std::lock_guard guard(m_directory.GetLock());
    m_users.erase(user);
}

bool CKivEmbeddedServer::IsValidLogin(const std::string& user, const std::string& password) const
{
    std::lock_guard guard(m_directory.GetLock());
    const auto found = m_users.find(user);
    return found != m_users.end() && found->second.password == password;
}

CKivEmbeddedUser CKivEmbeddedServer::GetUser(const std::string& user) const
{
    std::lock_guard guard(m_directory.GetLock());
    const auto found = m_users.find(user);
    return found == m_users.end() ? CKivEmbeddedUser{} : found->second;
}

void CKivEmbeddedServer::SetInfoItem(uint32_t id, const CKivEmbeddedValue& value)
{
    std::lock_guard guard(m_directory.GetLock());
    m_infoItems[id] = value;
}

void CKivEmbeddedServer::RemoveInfoItem(uint32_t id)
{
    std::lock_guard guard(m_directory.GetLock());
    m_infoItems.erase(id);
}

bool CKivEmbeddedServer::GetInfoItem(uint32_t id, CKivEmbeddedValue& out) const
{
    std::lock_guard guard(m_directory.GetLock());
    const auto found = m_infoItems.find(id);
    if (found == m_infoItems.end()) {
        return false;
    }
    out = found->second;
    return true;
}

void CKivEmbeddedServer::SetInfoAnswerLimit(std::size_t count)
{
    std::lock_guard guard(m_directory.GetLock());
    m_infoAnswerLimit = count;
}

std::size_t CKivEmbeddedServer::GetInfoAnswerLimit() const
{
    std::lock_guard guard(m_directory.GetLock());
    return m_infoAnswerLimit;
}

void CKivEmbeddedServer::SetServerItem(uint32_t id, const CKivEmbeddedValue& value)
{
    std::lock_guard guard(m_directory.GetLock());
    m_serverItems[id] = value;
}

bool CKivEmbeddedServer::GetServerItem(uint32_t id, CKivEmbeddedValue& out) const
{
    std::lock_guard guard(m_directory.GetLock());
    const auto found = m_serverItems.find(id);
    if (found == m_serverItems.end()) {
        return false;
    }
    out = found->second;
    return true;
}

void CKivEmbeddedServer::SetNamedText(const std::string& name, const std::string& text)
{
    std::lock_guard guard(m_directory.GetLock());
    m_namedTexts[name] = text;
}

bool CKivEmbeddedServer::GetNamedText(const std::string& name, std::string& out) const
{
    std::lock_guard guard(m_directory.GetLock());
    const auto found = m_namedTexts.find(name);
    if (found == m_namedTexts.end()) {
        return false;
    }
    out = found->second;
    return true;
}

std::vector<std::string> CKivEmbeddedServer::GetTextNames() const
{
    std::lock_guard guard(m_directory.GetLock());
    std::vector<std::string> names;
    for (const auto& pair : m_namedTexts) {
        names.push_back(pair.first);
    }
    return names;
}

void CKivEmbeddedServer::AddContainer(const CKivEmbeddedContainer& container)
{
    std::lock_guard guard(m_directory.GetLock());
    m_containers.push_back(container);
}

std::vector<CKivEmbeddedContainer> CKivEmbeddedServer::GetContainers() const
{
    std::lock_guard guard(m_directory.GetLock());
    return m_containers;
}

void CKivEmbeddedServer::FailNext(const std::string& operation, int32_t code,
    const std::vector<CKivEmbeddedStatus>& entries)
{
    std::lock_guard guard(m_directory.GetLock());
    m_faults[operation].push_back(Fault{code, entries});
}

bool CKivEmbeddedServer::TakeFault(const std::string& operation, Fault& out)
{
    std::lock_guard guard(m_directory.GetLock());
    const auto found = m_faults.find(operation);
    if (found == m_faults.end() || found->second.empty()) {
        return false;
    }
    out = std::move(found->second.front());
    found->second.pop_front();
    return true;
}

CKivEmbeddedDirectory& CKivEmbeddedDirectory::Instance()
{
    // Never destroyed, so that calls made by static objects at exit still find it.
    static CKivEmbeddedDirectory* directory = new CKivEmbeddedDirectory;
    return *directory;
}

CKivEmbeddedServer& CKivEmbeddedDirectory::CreateServer(const std::string& name)
{
    std::lock_guard guard(m_lock);
    std::unique_ptr<CKivEmbeddedServer>& slot = m_servers[LowerCase(name)];
    slot.reset(new CKivEmbeddedServer(*this, name));
    return *slot;
}

CKivEmbeddedServer* CKivEmbeddedDirectory::FindServer(const std::string& name)
{
    std::lock_guard guard(m_lock);
    const auto found = m_servers.find(LowerCase(name));
    return found == m_servers.end() ? nullptr : found->second.get();
}

void CKivEmbeddedDirectory::RemoveServer(const std::string& name)
{
    std::lock_guard guard(m_lock);
    m_servers.erase(LowerCase(name));
}

void CKivEmbeddedDirectory::Reset()
{
    std::lock_guard guard(m_lock);
    m_servers.clear();
    CKivEmbeddedSessions::Instance().Reset();
    m_callLog.clear();
    m_observer = nullptr;
}

void CKivEmbeddedDirectory::LogCall(const std::string& operation, const std::string& server)
{
    std::lock_guard guard(m_lock);
    m_callLog.push_back(CKivEmbeddedCallRecord{operation, server});
    if (m_observer) {
        const CKivEmbeddedCallRecord record = m_callLog.back();
        m_observer(record);
    }
}

std::vector<CKivEmbeddedCallRecord> CKivEmbeddedDirectory::GetCallLog() const
{
    std::lock_guard guard(m_lock);
    return m_callLog;
}

std::size_t CKivEmbeddedDirectory::CountCalls(const std::string& operation) const
{
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(std::count_if(m_callLog.begin(), m_callLog.end(),
        [&](const CKivEmbeddedCallRecord& call) { return call.operation == operation; }));
}

void CKivEmbeddedDirectory::SetCallObserver(std::function<void(const CKivEmbeddedCallRecord&)> observer)
{
    std::lock_guard guard(m_lock);
    m_observer = std::move(observer);
}

void CKivEmbeddedDirectory::ClearCallLog()
{
    std::lock_guard guard(m_lock);
    m_callLog.clear();
}
