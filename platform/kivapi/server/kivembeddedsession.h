#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/ncmn/gnmessages.h"

// The client sessions of the embedded client API. ClientApiInitialize opens one and writes
// its two words into the control record; every other session call names its session by
// those words, and ClientApiTerminate ends it. A session keeps its variables and options
// and the named and pair requests it was sent, for tests to read.

// A request of the session calls that only hand the client API a name, a text or numbers.
struct CKivEmbeddedSessionRequest
{
    std::string operation;
    std::string name;
    std::string text;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

struct CKivEmbeddedSession
{
    int32_t word1 = 0;
    int32_t word2 = 0;
    std::map<uint32_t, CKivEmbeddedValue> variables;
    std::map<uint32_t, CKivEmbeddedValue> options;
    std::vector<CKivEmbeddedSessionRequest> requests;
};

// What a session call does to its session besides its body.
enum class CKivEmbeddedSessionStep {
    Uses,  // needs an open session of the control record's words
    Opens, // opens a new session, which stays open unless the call fails
    Ends,  // needs an open session and ends it unless the call fails
};

class CKivEmbeddedSessions
{
public:
    static CKivEmbeddedSessions& Instance();

    // Values that every session opened later starts with. Variables 10 and 11 start as
    // empty texts unless set.
    void SetInitialVariable(uint32_t id, const CKivEmbeddedValue& value);
    void SetInitialOption(uint32_t id, const CKivEmbeddedValue& value);

    // A copy of the open session of the two words; false when none is open.
    bool GetSession(int32_t word1, int32_t word2, CKivEmbeddedSession& out) const;
    std::size_t GetOpenCount() const;
    // Ends the session of the two words; false when none is open.
    bool End(int32_t word1, int32_t word2);

    // As CKivEmbeddedServer::FailNext, for the session calls.
    void FailNext(const std::string& operation, int32_t code,
        const std::vector<CKivEmbeddedStatus>& entries);

    // Ends every session and forgets the initial values and armed faults; the directory's
    // Reset calls it.
    void Reset();

private:
    friend int32_t KivEmbeddedRunSession(const char*, CKivControlStruct*, KivStatusList*, CKivEmbeddedSessionStep,
        const std::function<void(CKivEmbeddedSession&, CKivEmbeddedReply&)>&);

    CKivEmbeddedSessions();
    void SetDefaults();
    CKivEmbeddedSession& Open();
    CKivEmbeddedSession* Find(int32_t word1, int32_t word2);
    bool TakeFault(const std::string& operation, CKivEmbeddedServer::Fault& out);

    mutable std::mutex m_lock; // held by every member and for the whole of a session call
    std::map<std::pair<int32_t, int32_t>, CKivEmbeddedSession> m_sessions;
    std::map<uint32_t, CKivEmbeddedValue> m_initialVariables;
    std::map<uint32_t, CKivEmbeddedValue> m_initialOptions;
    std::map<std::string, std::deque<CKivEmbeddedServer::Fault>> m_faults;
    int32_t m_lastNumber = 0;
};

// The frame of the session calls: logs the call (with an empty server name), admits it,
// plays a fault armed for the operation, runs the body under the sessions' lock, writes the
// status and returns the return code.
int32_t KivEmbeddedRunSession(const char* operation, CKivControlStruct* control,
    KivStatusList* status, CKivEmbeddedSessionStep step,
    const std::function<void(CKivEmbeddedSession&, CKivEmbeddedReply&)>& body);

// A value record as the server's model holds it (character kinds as text, the rest in the
// 32-bit word).
CKivEmbeddedValue KivEmbeddedTakeValue(const KivValueStruct& value);
