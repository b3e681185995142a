#include "platform/kivapi/server/kivembeddedsession.h"

#include <algorithm>
#include <mutex>

namespace {

// The second word of a session differs from the first, so that a record holding them in
// the wrong places names no session.
constexpr int32_t kSecondWordBase = 0x5E550000;

} // namespace

CKivEmbeddedSessions& CKivEmbeddedSessions::Instance()
{
    // Never destroyed, like the directory.
    static CKivEmbeddedSessions* sessions = new CKivEmbeddedSessions;
    return *sessions;
}

CKivEmbeddedSessions::CKivEmbeddedSessions()
{
    SetDefaults();
}

void CKivEmbeddedSessions::SetDefaults()
{
    m_initialVariables = {{10, CKivEmbeddedValue::Text("")}, {11, CKivEmbeddedValue::Text("")}};
    m_initialOptions.clear();
}

void CKivEmbeddedSessions::SetInitialVariable(uint32_t id, const CKivEmbeddedValue& value)
{
    std::lock_guard guard(m_lock);
    m_initialVariables[id] = value;
}

void CKivEmbeddedSessions::SetInitialOption(uint32_t id, const CKivEmbeddedValue& value)
{
    std::lock_guard guard(m_lock);
    m_initialOptions[id] = value;
}

bool CKivEmbeddedSessions::GetSession(int32_t word1, int32_t word2, CKivEmbeddedSession& out) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_sessions.find({word1, word2});
    if (found == m_sessions.end()) {
        return false;
    }
    out = found->second;
    return true;
}

std::size_t CKivEmbeddedSessions::GetOpenCount() const
{
    std::lock_guard guard(m_lock);
    return m_sessions.size();
}

bool CKivEmbeddedSessions::End(int32_t word1, int32_t word2)
{
    std::lock_guard guard(m_lock);
    return m_sessions.erase({word1, word2}) != 0;
}

void CKivEmbeddedSessions::FailNext(const std::string& operation, int32_t code,
    const std::vector<CKivEmbeddedStatus>& entries)
{
    std::lock_guard guard(m_lock);
    m_faults[operation].push_back(CKivEmbeddedServer::Fault{code, entries});
}

void CKivEmbeddedSessions::Reset()
{
    std::lock_guard guard(m_lock);
    m_sessions.clear();
    m_faults.clear();
    SetDefaults();
}

CKivEmbeddedSession& CKivEmbeddedSessions::Open()
{
    ++m_lastNumber;
    CKivEmbeddedSession session;
    session.word1 = m_lastNumber;
    session.word2 = kSecondWordBase + m_lastNumber;
    session.variables = m_initialVariables;
    session.options = m_initialOptions;
    return m_sessions[{session.word1, session.word2}] = std::move(session);
}

CKivEmbeddedSession* CKivEmbeddedSessions::Find(int32_t word1, int32_t word2)
{
    const auto found = m_sessions.find({word1, word2});
    return found == m_sessions.end() ? nullptr : &found->second;
}

bool CKivEmbeddedSessions::TakeFault(const std::string& operation, CKivEmbeddedServer::Fault& out)
{
    const auto found = m_faults.find(operation);
    if (found == m_faults.end() || found->second.empty()) {
        return false;
    }
    out = std::move(found->second.front());
    found->second.pop_front();
    return true;
}

int32_t KivEmbeddedRunSession(const char* operation, CKivControlStruct* control,
    KivStatusList* status, CKivEmbeddedSessionStep step,
    const std::function<void(CKivEmbeddedSession&, CKivEmbeddedReply&)>& body)
{
    const bool opensSession = step == CKivEmbeddedSessionStep::Opens;
    CKivEmbeddedDirectory::Instance().LogCall(operation, std::string());
    CKivEmbeddedSessions& sessions = CKivEmbeddedSessions::Instance();
    std::unique_lock guard(sessions.m_lock);

    CKivEmbeddedReply reply;
    CKivEmbeddedSession* session = nullptr;
    if (control == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_SESSION, "No control record");
    } else if (!opensSession
        && (session = sessions.Find(control->sessionWord1, control->sessionWord2)) == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_SESSION, "No client session of these words");
    }
    if (!reply.Failed()) {
        CKivEmbeddedServer::Fault fault;
        const bool faulted = sessions.TakeFault(operation, fault);
        if (!faulted || fault.code < 2) {
            if (opensSession) {
                session = &sessions.Open();
            }
            body(*session, reply);
            if (opensSession ? reply.Failed() : step == CKivEmbeddedSessionStep::Ends && !reply.Failed()) {
                sessions.m_sessions.erase({session->word1, session->word2});
            }
        }
        if (faulted) {
            reply.code = fault.code;
            reply.status = fault.entries;
        }
    }
    guard.unlock();
    if (status != nullptr && !KivEmbeddedPutStatus(reply.status, status)) {
        reply.code = std::max(reply.code, 2);
    }
    return reply.code;
}

CKivEmbeddedValue KivEmbeddedTakeValue(const KivValueStruct& value)
{
    CKivEmbeddedValue result;
    result.dataType = value.dataType;
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        // A null text is the null value, not an empty text.
        if (value.u.charVal == nullptr) {
            result.dataType = KIV_DATA_TYPE_NULL;
        } else {
            result.text = value.u.charVal;
        }
        break;
    default:
        result.number = value.u.intVal;
        break;
    }
    return result;
}
