#pragma once

#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/server/kivserverlist.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;
class CKivStatusTarget;

// The host's client API session: it starts and ends the API session, keeps the two session
// words that the start hands out and puts them into every control record, sets and reads
// session variables and options, and owns the server connections it makes: the logged-in
// servers, and a second list where the host can set a whole group of them aside.
//
// The session-level calls count only a return code of 0 or less as success.
class CKivSession
{
public:
    CKivSession();
    // A copy holds copies of the other's servers.
    CKivSession(const CKivSession& other) = default;
    CKivSession& operator=(const CKivSession& other) = default;
    // Deletes every server of both lists.
    ~CKivSession() = default;

    // Starts the API session unless it is started (then 0 without a call). The caller's list
    // gets the start's status, then that of setting KIV_SESSION_VARIABLE_INIT_FIRST and
    // _SECOND. With startup set, the API's start-up call runs first. The return code of the
    // start.
    [[nodiscard]] int32_t Initialize(CKivStatusList* status, int32_t initFirst, int32_t initSecond, bool startup);
    // Deletes the logged-in servers, then ends the API session when it is started. The
    // return code of the end, 0 when nothing was started.
    [[nodiscard]] int32_t Terminate(CKivStatusList* status);
    // With restart set, ends and starts the API session again and sets
    // KIV_SESSION_VARIABLE_INIT_FIRST and _SECOND (each status appended to the caller's list);
    // the session is started afterwards only when the new start succeeded. Then gives the
    // server the password, the session words and the authentication text, and sends the named
    // pair of the server's name. The return code of the new start, 0 without restart.
    [[nodiscard]] int32_t Reinitialize(CKivStatusList* status, CKivServer* server, const CGNString& password,
        int32_t value1, int32_t value2, bool restart, int32_t initFirst, int32_t initSecond);

    bool IsInitialized() const { return m_initialized; }
    int32_t GetSessionWord1() const { return m_sessionWord1; }
    int32_t GetSessionWord2() const { return m_sessionWord2; }
    // The text every server made or adopted later gets; at most 2,047 bytes are kept.
    void SetAuthentication(const char* text);
    const char* GetAuthentication() const { return m_authentication; }
    const CGNString& GetSessionText10() const { return m_sessionText10; }
    const CGNString& GetSessionText11() const { return m_sessionText11; }

    // The listed server of that name (or alias), user and password, else a new one, which
    // probes the server and is listed. Null for an empty name, a session not started, or a
    // name, user or password longer than the control record holds.
    CKivServer* GetServer(const CGNString& server, const CGNString& user, const CGNString& password);
    // The first listed server whose name, then whose alias name, equals the name without
    // regard to case, with exactly that user and password; null when none or not started.
    CKivServer* FindServer(const CGNString& server, const CGNString& user, const CGNString& password);
    // Deletes every listed server that FindServer finds.
    void RemoveServer(const CGNString& server, const CGNString& user, const CGNString& password);
    // A new server that has not probed, with the session's words and text; not listed.
    CKivServer* CreateServer(const CGNString& server, const CGNString& user, const CGNString& password);
    // Gives the server the session's words and text and lists it (once). Null when it cannot
    // be listed; it then stays the caller's.
    CKivServer* AdoptServer(CKivServer* server);

    // Moves every logged-in server aside (deleting any set aside before), brings them back
    // (deleting those logged in meanwhile), or deletes either group. When memory runs out on
    // the way, the servers stay where they were.
    void SaveServers();
    void RestoreServers();
    void FreeSavedServers() { m_savedServers.Free(); }
    void FreeServers() { m_servers.Free(); }
    CKivServerList& GetServers() { return m_servers; }
    CKivServerList& GetSavedServers() { return m_savedServers; }

    // A zeroed record holding the two session words.
    void BuildControlStruct(CKivControlStruct* control) const;

    // Session variables and options. Those returning bool answer whether the call returned 0
    // or less; the option reads and writes, and the named text calls, return false without a
    // call when the session is not started.
    [[nodiscard]] int32_t SetStartupVariable();
    void ReadSessionTexts();
    bool GetOptionText(CGNString& out);
    bool GetOptionInt(int32_t& out);
    [[nodiscard]] bool SetOptionInt(const int32_t& value);
    void SetOption5();
    void SetOption(int32_t option, int32_t value);
    bool NamedTextCallA(const CGNString& name, const char* text);
    bool NamedTextCallB(const CGNString& name, const char* text);
    bool NamedPairCall(const CGNString& name, int32_t value1, int32_t value2);
    [[nodiscard]] bool Startup();
    bool PairCall(int32_t value1, int32_t value2);

private:
    // Starts the API session on a zeroed record and takes its words; the return code.
    [[nodiscard]] int32_t StartApiSession(const CKivStatusTarget& status);
    // Ends the API session of the current words; the return code.
    int32_t EndApiSession(const CKivStatusTarget& status);
    // Sets KIV_SESSION_VARIABLE_INIT_FIRST and _SECOND, appending each status to the caller's
    // list.
    void SetInitVariables(CKivStatusList* status, int32_t initFirst, int32_t initSecond);

    int32_t m_sessionWord1 = 0;
    int32_t m_sessionWord2 = 0;
    CKivServerList m_servers;
    CKivServerList m_savedServers;
    bool m_initialized = false;
    char m_authentication[KIV_AUTHENTICATION_SIZE] = {};
    CGNString m_sessionText10;
    CGNString m_sessionText11;
};
