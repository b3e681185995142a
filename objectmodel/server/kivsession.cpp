/*
 * Runs the client API session and keeps the servers that use it. A start yields two session words,
 * which BuildControlStruct puts into the record of each later call and which are also handed to
 * the servers. The started flag gates server lookup and some of the option and text calls, while
 * the calls needed during a start run without it. Servers are owned by the active or the saved
 * list, and moving them between the two passes the pointers on without deleting the objects.
 */
#include "objectmodel/server/kivsession.h"

#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivcalls_session.h"
#include "platform/kivapi/kivsessionids.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

const char* const kSource = "kivsession";

using CKivApiValue = CKivApiResult<KivValueStruct, ClientApiFreeValue>;

KivValueStruct IntegerValue(int32_t number)
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_INTEGER;
    value.u.intVal = number;
    return value;
}

// The text of a value of a character kind, else the empty text.
const char* ValueText(const KivValueStruct& value)
{
    // Null stands for the empty text. The pointer belongs to the value, so the text has to be
    // copied before the value is freed.
    switch (value.dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
        return value.u.charVal;
    default:
        return nullptr;
    }
}

bool IsSuccess(int32_t code)
{
    // Negative codes count as success too: -1 and 0 pass, 1 fails.
    return code <= 0;
}

// Runs a session call inside a keep-awake guard, timed, with its status freed unread; with
// mustBeStarted a session that is not started makes no call. True for a code of 0 or less.
template <class Call>
bool RunGuarded(const CKivSession& session, bool mustBeStarted, const Call& call)
{
    OSKeepAwake awake(1);
    // Startup, NamedPairCall and PairCall pass false here. Startup must, as Initialize calls it
    // before the started flag is set.
    if (mustBeStarted && !session.IsInitialized()) {
        return false;
    }
    CKivControlStruct control;
    session.BuildControlStruct(&control);
    return IsSuccess(KivCallApi(nullptr, [&](KivStatusList* status) { return call(&control, status); }));
}

bool Fits(const CGNString& text, std::size_t fieldSize)
{
    // The comparison is strict to leave room for the closing zero: a text of length 30 needs a
    // field of at least 31.
    return static_cast<std::size_t>(text.GetLength()) < fieldSize;
}

} // namespace

CKivSession::CKivSession() = default;

void CKivSession::SetAuthentication(const char* text)
{
    // Zeroing the whole field and copying at most one byte less than its size keeps the text
    // terminated and leaves no tail of a longer earlier text.
    std::memset(m_authentication, 0, sizeof m_authentication);
    if (text != nullptr) {
        mbstrncpy(m_authentication, text, sizeof m_authentication - 1);
    }
}

void CKivSession::BuildControlStruct(CKivControlStruct* control) const
{
    // The authentication field stays zero here; EndApiSession fills it in for its own call.
    std::memset(control, 0, sizeof *control);
    control->sessionWord1 = m_sessionWord1;
    control->sessionWord2 = m_sessionWord2;
}

int32_t CKivSession::StartApiSession(const CKivStatusTarget& status)
{
    CKivControlStruct control;
    std::memset(&control, 0, sizeof control);
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) { return ClientApiInitialize(&control, apiStatus); });
    // The words are taken whatever the code says, so after a failed start they are what the record
    // then holds, not those of the former session.
    m_sessionWord1 = control.sessionWord1;
    m_sessionWord2 = control.sessionWord2;
    // Each start clears the authentication text. SetAuthentication therefore has to come after the
    // start, and servers made before that get an empty text.
    SetAuthentication(nullptr);
    return code;
}

int32_t CKivSession::EndApiSession(const CKivStatusTarget& status)
{
    CKivControlStruct control;
    BuildControlStruct(&control);
    std::memcpy(control.authentication, m_authentication, sizeof control.authentication);
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) { return ClientApiTerminate(&control, apiStatus); });
    // The record held the authentication text.
    explicit_bzero(&control, sizeof control);
    return code;
}

void CKivSession::SetInitVariables(CKivStatusList* status, int32_t initFirst, int32_t initSecond)
{
    CKivControlStruct control;
    BuildControlStruct(&control);
    // The second variable is set even when the first is refused. The id is captured through an
    // initializer because a structured binding cannot be captured directly before C++20.
    for (const auto& [id, number] : {std::pair<uint32_t, int32_t>{KIV_SESSION_VARIABLE_INIT_FIRST, initFirst},
             {KIV_SESSION_VARIABLE_INIT_SECOND, initSecond}}) {
        const KivValueStruct value = IntegerValue(number);
        // The caller's status list tells how each setting went.
        static_cast<void>(KivCallApi({status, KivStatusRule::kAppend},
            [&, id = id](KivStatusList* apiStatus) { return ClientApiSetSessionVariable(&control, id, &value, apiStatus); }));
    }
}

int32_t CKivSession::Initialize(CKivStatusList* status, int32_t initFirst, int32_t initSecond, bool startup)
{
    // A second call changes nothing: neither the status list nor the variables are touched.
    if (m_initialized) {
        return 0;
    }
    OSKeepAwake awake(1);
    const int32_t code = StartApiSession(status);
    if (startup) {
        // The session stands without the start-up call; its start code alone decides.
        static_cast<void>(Startup());
    }
    // The texts are read and the variables set even after a failed start. The started flag is set
    // last, so these steps must not depend on it.
    ReadSessionTexts();
    SetInitVariables(status, initFirst, initSecond);
    m_initialized = IsSuccess(code);
    return code;
}

int32_t CKivSession::Terminate(CKivStatusList* status)
{
    OSKeepAwake awake(1);
    // The servers are deleted while the API session whose words they carry still stands, and also
    // when no session was started. The saved servers are left alone.
    m_servers.Free();
    if (!m_initialized) {
        return 0;
    }
    const int32_t code = EndApiSession(status);
    // The session counts as ended even when the call reports a failure, so a later Initialize
    // starts a new one.
    m_initialized = false;
    return code;
}

int32_t CKivSession::Reinitialize(CKivStatusList* status, CKivServer* server, const CGNString& password,
    int32_t value1, int32_t value2, bool restart, int32_t initFirst, int32_t initSecond)
{
    OSKeepAwake awake(1);
    int32_t code = 0;
    if (restart) {
        // The code of the end is dropped and only its status is kept. Appending lets the list
        // collect the end, the start and both settings in turn.
        EndApiSession({status, KivStatusRule::kAppend});
        code = StartApiSession({status, KivStatusRule::kAppend});
        SetInitVariables(status, initFirst, initSecond);
        // The old session is gone either way: only a successful start leaves one.
        m_initialized = IsSuccess(code);
    }
    // This comes after the restart so that the server gets the new words. After a restart the
    // authentication text it gets is empty, because the start cleared it.
    if (server != nullptr) {
        server->SetPassword(password);
        server->SetSessionWord1(m_sessionWord1);
        server->SetSessionWord2(m_sessionWord2);
        server->SetAuthentication(m_authentication);
    }
    if (restart) {
        ReadSessionTexts();
    }
    // Without a server the pair goes out under an empty name. The call is made even after a failed
    // restart, and its result does not affect the returned code.
    NamedPairCall(server != nullptr ? CGNString(server->GetServerName()) : CGNString(), value1, value2);
    return code;
}

CKivServer* CKivSession::GetServer(const CGNString& server, const CGNString& user, const CGNString& password)
{
    if (server.IsEmpty() || !m_initialized) {
        return nullptr;
    }
    // Looking first keeps a repeated request from opening a second connection for the same login.
    if (CKivServer* found = FindServer(server, user, password)) {
        return found;
    }
    // A connection holding cut texts would never be found again, nor log in as asked.
    if (!Fits(server, KIV_SERVER_NAME_SIZE) || !Fits(user, KIV_USER_SIZE) || !Fits(password, KIV_PASSWORD_SIZE)) {
        return nullptr;
    }
    CKivServer* made =
        KivNew<CKivServer>(server, user, password, m_sessionWord1, m_sessionWord2, m_authentication);
    // The list owns the server from here on, so the caller must not delete the result.
    if (made == nullptr || !m_servers.Add(made)) {
        delete made;
        return nullptr;
    }
    return made;
}

CKivServer* CKivSession::FindServer(const CGNString& server, const CGNString& user, const CGNString& password)
{
    if (server.IsEmpty() || !m_initialized) {
        return nullptr;
    }
    const auto loginMatches = [&](CKivServer& listed) {
        return user == listed.GetUser() && password == listed.GetPassword();
    };
    // A server's own name wins over any alias, hence two passes. If the first server is A with
    // alias B and the second is B, a search for B with a login both share returns the second.
    for (int i = 0; i < m_servers.GetCount(); ++i) {
        CKivServer& listed = *m_servers.GetAt(i);
        if (server.IsEqualNoCase(listed.GetServerName()) && loginMatches(listed)) {
            return &listed;
        }
    }
    for (int i = 0; i < m_servers.GetCount(); ++i) {
        CKivServer& listed = *m_servers.GetAt(i);
        if ((server.IsEqualNoCase(listed.GetAliasName()) || server.IsEqualNoCase(listed.GetAliasName2()))
            && loginMatches(listed)) {
            return &listed;
        }
    }
    return nullptr;
}

void CKivSession::RemoveServer(const CGNString& server, const CGNString& user, const CGNString& password)
{
    // Each round removes one match, by name or alias, until none is left. Nothing is removed while
    // the session is not started, as FindServer then returns null.
    while (CKivServer* found = FindServer(server, user, password)) {
        m_servers.RemoveAt(m_servers.IndexOf(found));
    }
}

CKivServer* CKivSession::CreateServer(const CGNString& server, const CGNString& user, const CGNString& password)
{
    // The caller owns this server until it passes it to AdoptServer.
    CKivServer* made = KivNew<CKivServer>();
    if (made == nullptr) {
        return nullptr;
    }
    made->SetUser(user);
    made->SetPassword(password);
    made->SetServerName(server);
    made->SetSessionWord1(m_sessionWord1);
    made->SetSessionWord2(m_sessionWord2);
    made->SetAuthentication(m_authentication);
    return made;
}

CKivServer* CKivSession::AdoptServer(CKivServer* server)
{
    if (server == nullptr) {
        return nullptr;
    }
    // A first word that is already set is kept, while the second word and the text are replaced in
    // any case.
    if (server->GetSessionWord1() == 0) {
        server->SetSessionWord1(m_sessionWord1);
    }
    server->SetSessionWord2(m_sessionWord2);
    server->SetAuthentication(m_authentication);
    // Listed twice, it would be deleted twice.
    if (m_servers.IndexOf(server) < 0 && !m_servers.Add(server)) {
        return nullptr;
    }
    return server;
}

void CKivSession::SaveServers()
{
    // The servers set aside before are owned by that list; dropping their pointers would
    // lose them.
    m_savedServers.Free();
    for (int i = 0; i < m_servers.GetCount(); ++i) {
        // During the loop both lists hold the same pointers, so neither may be freed with deletion
        // until one of them has been emptied.
        if (!m_savedServers.Add(m_servers.GetAt(i))) {
            // The base Free drops the entries without deleting the servers, which m_servers still
            // owns.
            m_savedServers.CGNList::Free();
            CGN_REPORT(kSource);
            return;
        }
    }
    // Ownership has passed to the saved list; the list's own Free would delete the servers just
    // moved.
    m_servers.CGNList::Free();
}

void CKivSession::RestoreServers()
{
    // Servers logged in since the save are deleted before the saved ones return, even if the
    // return then fails.
    m_servers.Free();
    for (int i = 0; i < m_savedServers.GetCount(); ++i) {
        if (!m_servers.Add(m_savedServers.GetAt(i))) {
            // Only the pointers copied so far are dropped; the saved list still owns the servers,
            // and the active list is left empty.
            m_servers.CGNList::Free();
            CGN_REPORT(kSource);
            return;
        }
    }
    m_savedServers.CGNList::Free();
}

int32_t CKivSession::SetStartupVariable()
{
    OSKeepAwake awake(1);
    CKivControlStruct control;
    BuildControlStruct(&control);
    const KivValueStruct value = IntegerValue(1);
    return KivCallApi(nullptr, [&](KivStatusList* status) {
        return ClientApiSetSessionVariable(&control, KIV_SESSION_VARIABLE_STARTUP, &value, status);
    });
}

void CKivSession::ReadSessionTexts()
{
    CKivControlStruct control;
    BuildControlStruct(&control);
    // The pair is copied, but its text pointer still leads to the member, so the assignment in the
    // loop changes the session.
    for (auto [id, text] : {std::pair<uint32_t, CGNString*>{KIV_SESSION_VARIABLE_TEXT_FIRST, &m_sessionText10},
             {KIV_SESSION_VARIABLE_TEXT_SECOND, &m_sessionText11}}) {
        // A fresh holder for each round frees the first value before the second is read.
        CKivApiValue value;
        // A refused read leaves the null value, which reads as the empty text.
        static_cast<void>(KivCallApi(nullptr,
            [&, id = id](KivStatusList* status) { return ClientApiGetSessionVariable(&control, id, value.Get(), status); }));
        *text = ValueText(*value);
    }
}

bool CKivSession::GetOptionText(CGNString& out)
{
    // Cleared first, so a failed call leaves an empty text and not the caller's old one.
    out.Empty();
    CKivApiValue value;
    if (!RunGuarded(*this, true, [&](CKivControlStruct* control, KivStatusList* status) {
            return ClientApiGetSessionOption(control, KIV_SESSION_OPTION_TEXT, value.Get(), status);
        })) {
        return false;
    }
    // A value that is not of a character kind gives an empty text, and the result is still true.
    out = ValueText(*value);
    return true;
}

bool CKivSession::GetOptionInt(int32_t& out)
{
    out = 0;
    CKivApiValue value;
    if (!RunGuarded(*this, true, [&](CKivControlStruct* control, KivStatusList* status) {
            return ClientApiGetSessionOption(control, KIV_SESSION_OPTION_NUMBER, value.Get(), status);
        })) {
        return false;
    }
    // A value of another kind leaves 0 with a true result, so the caller cannot tell it from a
    // stored 0.
    if (value->dataType == KIV_DATA_TYPE_INTEGER) {
        out = value->u.intVal;
    }
    return true;
}

bool CKivSession::SetOptionInt(const int32_t& value)
{
    const KivValueStruct record = IntegerValue(value);
    return RunGuarded(*this, true, [&](CKivControlStruct* control, KivStatusList* status) {
        return ClientApiSetSessionOption(control, KIV_SESSION_OPTION_NUMBER, &record, status);
    });
}

void CKivSession::SetOption5()
{
    // Unlike SetOptionInt, this makes the call even when the session is not started.
    CKivControlStruct control;
    BuildControlStruct(&control);
    KivValueStruct record{};
    record.dataType = KIV_DATA_TYPE_ULONG;
    record.u.ulongVal = 390600;
    // A setting the session refuses is left as it was; nobody is told.
    static_cast<void>(KivCallApi(nullptr, [&](KivStatusList* status) {
        return ClientApiSetSessionOption(&control, KIV_SESSION_OPTION_FIXED, &record, status);
    }));
}

void CKivSession::SetOption(int32_t option, int32_t value)
{
    CKivControlStruct control;
    BuildControlStruct(&control);
    const KivValueStruct record = IntegerValue(value);
    // A setting the session refuses is left as it was; nobody is told.
    static_cast<void>(KivCallApi(nullptr, [&](KivStatusList* status) {
        // The caller's number goes to the API as the option id without a range check.
        return ClientApiSetSessionOption(&control, static_cast<uint32_t>(option), &record, status);
    }));
}

bool CKivSession::NamedTextCallA(const CGNString& name, const char* text)
{
    return RunGuarded(*this, true, [&](CKivControlStruct* control, KivStatusList* status) {
        return ClientApiSessionNamedTextA(control, name, text, status);
    });
}

bool CKivSession::NamedTextCallB(const CGNString& name, const char* text)
{
    return RunGuarded(*this, true, [&](CKivControlStruct* control, KivStatusList* status) {
        return ClientApiSessionNamedTextB(control, name, text, status);
    });
}

bool CKivSession::NamedPairCall(const CGNString& name, int32_t value1, int32_t value2)
{
    // Runs without the started check because Reinitialize sends the pair whether or not its
    // restart succeeded.
    return RunGuarded(*this, false, [&](CKivControlStruct* control, KivStatusList* status) {
        return ClientApiSessionNamedPair(control, name, value1, value2, status);
    });
}

bool CKivSession::Startup()
{
    return RunGuarded(*this, false, [&](CKivControlStruct* control, KivStatusList* status) {
        return ClientApiSessionStartup(control, status);
    });
}

bool CKivSession::PairCall(int32_t value1, int32_t value2)
{
    return RunGuarded(*this, false, [&](CKivControlStruct* control, KivStatusList* status) {
        return ClientApiSessionPair(control, value1, value2, status);
    });
}
