/*
 * Keeps the table of open client sessions, keyed by their pair of words, and runs each session
 * call against it. KivEmbeddedRunSession wraps the call's body in a target and hands that to the
 * common call frame; the target's Enter then finds or opens the session, runs the body and drops
 * the session where the step asks for it. One non-recursive mutex guards the table and the initial
 * values, so the private helpers expect it to be held already.
 */
#include "platform/kivapi/server/kivembeddedsession.h"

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

// Takes no lock itself: the constructor has no rivals yet, and Reset calls it with m_lock held,
// where locking again would deadlock.
void CKivEmbeddedSessions::SetDefaults()
{
    m_initialVariables = {{10, CKivEmbeddedValue::Text("")}, {11, CKivEmbeddedValue::Text("")}};
    m_initialOptions.clear();
}

void CKivEmbeddedSessions::SetInitialVariable(uint32_t id, const CKivEmbeddedValue& value)
{
    std::lock_guard guard(m_lock);
    // Open copies this map into each new session, so sessions that are already open do not see the
    // change.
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

void CKivEmbeddedSessions::Reset()
{
    // This must come before the lock is taken. A call held inside Enter owns m_lock, so locking
    // first would wait for a call that only this line can release.
    ResetSwitches();
    std::lock_guard guard(m_lock);
    // m_lastNumber is left running, so words from before the reset do not match a session opened
    // after it.
    m_sessions.clear();
    SetDefaults();
}

// The caller must hold m_lock. The first session gets the words 1 and 0x5E550001, the second 2 and
// 0x5E550002. The returned reference stays good until the session is erased, as map entries do not
// move.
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

// The pointer is valid only while the caller keeps m_lock, since End or Reset may erase the
// session as soon as it is free.
CKivEmbeddedSession* CKivEmbeddedSessions::Find(int32_t word1, int32_t word2)
{
    const auto found = m_sessions.find({word1, word2});
    return found == m_sessions.end() ? nullptr : &found->second;
}

// The session calls' step of the frame: the sessions' lock, and admission by session words.
class CKivEmbeddedSessionTarget final : public CKivEmbeddedTarget
{
public:
    CKivEmbeddedSessionTarget(CKivControlStruct* control, CKivEmbeddedSessionStep step,
        const CKivEmbeddedSessionOperation& body)
        : m_control(control)
        , m_step(step)
        , m_body(body)
    {
    }

    CKivEmbeddedSwitches& GetSwitches() override { return CKivEmbeddedSessions::Instance(); }

    // The lock is held until the body returns, so a body must not call the locking members of
    // CKivEmbeddedSessions, such as GetSession or End; it would block on itself.
    void Enter(CKivEmbeddedReply& reply, const CKivEmbeddedCallable<bool()>& proceed) override
    {
        CKivEmbeddedSessions& sessions = CKivEmbeddedSessions::Instance();
        std::lock_guard guard(sessions.m_lock);
        const bool opens = m_step == CKivEmbeddedSessionStep::Opens;
        CKivEmbeddedSession* session = nullptr;
        if (m_control == nullptr) {
            return reply.Error(KIV_EMBEDDED_MSG_NO_SESSION, "No control record");
        }
        if (!opens && (session = sessions.Find(m_control->sessionWord1, m_control->sessionWord2)) == nullptr) {
            return reply.Error(KIV_EMBEDDED_MSG_NO_SESSION, "No client session of these words");
        }
        // Asked before a session is opened, so a call turned down here leaves no new session
        // behind, and a call meant to end a session leaves it open.
        if (!proceed()) {
            return;
        }
        if (opens) {
            session = &sessions.Open();
        }
        m_body(*session, reply);
        // A failed opening call takes its new session back, and a successful ending call removes
        // its session. A call that merely uses a session never removes it, whether it fails or
        // not.
        if (opens ? reply.Failed() : m_step == CKivEmbeddedSessionStep::Ends && !reply.Failed()) {
            sessions.m_sessions.erase({session->word1, session->word2});
        }
    }

private:
    CKivControlStruct* m_control;
    const CKivEmbeddedSessionStep m_step;
    const CKivEmbeddedSessionOperation& m_body;
};

int32_t KivEmbeddedRunSession(const char* operation, CKivControlStruct* control, KivStatusList* status,
    CKivEmbeddedSessionStep step, const CKivEmbeddedSessionOperation& body)
{
    // The target lives on this stack frame and refers to the caller's body, so it is valid only
    // until the frame call below returns.
    CKivEmbeddedSessionTarget target(control, step, body);
    return KivEmbeddedRunFrame(operation, std::string(), control, status,
        [&](CKivEmbeddedReply&) -> CKivEmbeddedTarget* { return &target; });
}
