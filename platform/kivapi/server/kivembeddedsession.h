#pragma once

#include <cstddef>
#include <cstdint>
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
// (values of every kind, whole) and the named and pair requests it was sent, for tests to
// read. The session calls run in the frame of every call (kivembeddedcall.h): they are logged,
// held and faulted by the sessions' switches, and admitted by their session words.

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

class CKivEmbeddedSessionTarget;

class CKivEmbeddedSessions : public CKivEmbeddedSwitches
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

    // Ends every session, releases every held session call and forgets the initial values,
    // armed faults and holds and the hold time-out; the directory's Reset calls it.
    void Reset();

private:
    friend class CKivEmbeddedSessionTarget;

    CKivEmbeddedSessions();
    void SetDefaults();
    CKivEmbeddedSession& Open();
    CKivEmbeddedSession* Find(int32_t word1, int32_t word2);

    mutable std::mutex m_lock; // held by every member and for the whole of a session call
    std::map<std::pair<int32_t, int32_t>, CKivEmbeddedSession> m_sessions;
    std::map<uint32_t, CKivEmbeddedValue> m_initialVariables;
    std::map<uint32_t, CKivEmbeddedValue> m_initialOptions;
    int32_t m_lastNumber = 0;
};

using CKivEmbeddedSessionOperation = std::function<void(CKivEmbeddedSession&, CKivEmbeddedReply&)>;

// A session call: admitted by the session words of its control record (a call that opens a
// session needs none); the body runs under the sessions' lock.
int32_t KivEmbeddedRunSession(const char* operation, CKivControlStruct* control, KivStatusList* status,
    CKivEmbeddedSessionStep step, const CKivEmbeddedSessionOperation& body);
