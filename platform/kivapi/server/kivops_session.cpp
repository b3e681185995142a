// The embedded client API's session calls.

#include <map>
#include <string>

#include "platform/kivapi/kivcalls_session.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/server/kivembeddedsession.h"

namespace {

using Session = CKivEmbeddedSession;
using Reply = CKivEmbeddedReply;

// Shared by variables and options: the pointer to member picks which of the session's maps is
// written, so both kinds follow the same rules while their ids stay apart.
int32_t SetValue(const char* operation, CKivControlStruct* control, const KivValueStruct* value,
    std::map<uint32_t, CKivEmbeddedValue> Session::*values, uint32_t id, KivStatusList* status)
{
    return KivEmbeddedRunSession(operation, control, status, CKivEmbeddedSessionStep::Uses, [&](Session& session, Reply& reply) {
        // Tested before the map is touched, because the indexing below would otherwise create an
        // entry for a call that fails.
        if (value == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE, "No value given for " + std::to_string(id));
            return;
        }
        // Indexing creates the entry on first use and hands back the existing one later, so
        // setting an id twice keeps a single entry.
        KivEmbeddedReadValue(*value, (session.*values)[id]);
    });
}

// The reading side of the same scheme. The output is emptied before the session is looked at, so a
// failed lookup does not leave an earlier answer in it.
int32_t GetValue(const char* operation, CKivControlStruct* control, KivValueStruct* value,
    std::map<uint32_t, CKivEmbeddedValue> Session::*values, uint32_t id, KivStatusList* status)
{
    KivEmptyRecords(value);
    return KivEmbeddedRunSession(operation, control, status, CKivEmbeddedSessionStep::Uses, [&](Session& session, Reply& reply) {
        // Uses find rather than indexing, since indexing would add an empty entry and make an id
        // that was never set look set on the next read.
        const auto found = (session.*values).find(id);
        if (found == (session.*values).end()) {
            reply.Error(KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE, "Nothing set under " + std::to_string(id));
            return;
        }
        // With a null output the call still tells whether the id is set, as the lookup has already
        // succeeded or failed by now.
        if (value != nullptr && !KivEmbeddedPutValue(found->second, *value)) {
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

// Serves the calls that have no effect here beyond being noted: operation name and arguments are
// appended to the session's requests, which therefore stand in call order.
int32_t Record(const char* operation, CKivControlStruct* control, const char* name,
    const char* text, int32_t value1, int32_t value2, KivStatusList* status)
{
    return KivEmbeddedRunSession(operation, control, status, CKivEmbeddedSessionStep::Uses, [&](Session& session, Reply&) {
        // Null texts are stored as empty ones, so a stored request does not show which of the two
        // the caller passed.
        session.requests.push_back(CKivEmbeddedSessionRequest{operation, name == nullptr ? "" : name,
            text == nullptr ? "" : text, value1, value2});
    });
}

} // namespace

int32_t ClientApiInitialize(CKivControlStruct* control, KivStatusList* status)
{
    // The session's two words are copied into the caller's control record, which is how this call
    // hands them back.
    return KivEmbeddedRunSession("Initialize", control, status, CKivEmbeddedSessionStep::Opens, [&](Session& session, Reply&) {
        control->sessionWord1 = session.word1;
        control->sessionWord2 = session.word2;
    });
}

int32_t ClientApiTerminate(CKivControlStruct* control, KivStatusList* status)
{
    // The body is empty because ending the session is left entirely to the runner, told by the
    // step passed here.
    return KivEmbeddedRunSession("Terminate", control, status, CKivEmbeddedSessionStep::Ends, [](Session&, Reply&) {});
}

int32_t ClientApiSetSessionVariable(CKivControlStruct* control, uint32_t variable,
    const KivValueStruct* value, KivStatusList* status)
{
    // Variables and options live in separate maps, so variable 5 and option 5 do not overwrite
    // each other.
    return SetValue("SetSessionVariable", control, value, &Session::variables, variable, status);
}

int32_t ClientApiGetSessionVariable(CKivControlStruct* control, uint32_t variable,
    KivValueStruct* value, KivStatusList* status)
{
    return GetValue("GetSessionVariable", control, value, &Session::variables, variable, status);
}

int32_t ClientApiSetSessionOption(CKivControlStruct* control, uint32_t option,
    const KivValueStruct* value, KivStatusList* status)
{
    return SetValue("SetSessionOption", control, value, &Session::options, option, status);
}

int32_t ClientApiGetSessionOption(CKivControlStruct* control, uint32_t option,
    KivValueStruct* value, KivStatusList* status)
{
    return GetValue("GetSessionOption", control, value, &Session::options, option, status);
}

int32_t ClientApiSessionNamedTextA(CKivControlStruct* control, const char* name, const char* text,
    KivStatusList* status)
{
    return Record("SessionNamedTextA", control, name, text, 0, 0, status);
}

int32_t ClientApiSessionNamedTextB(CKivControlStruct* control, const char* name, const char* text,
    KivStatusList* status)
{
    // The stored request differs from that of the A call only in its operation name, so that name
    // must stay distinct.
    return Record("SessionNamedTextB", control, name, text, 0, 0, status);
}

int32_t ClientApiSessionNamedPair(CKivControlStruct* control, const char* name, int32_t value1,
    int32_t value2, KivStatusList* status)
{
    // Has no text to give, so the request holds an empty text next to the two numbers.
    return Record("SessionNamedPair", control, name, nullptr, value1, value2, status);
}

int32_t ClientApiSessionStartup(CKivControlStruct* control, KivStatusList* status)
{
    return Record("SessionStartup", control, nullptr, nullptr, 0, 0, status);
}

int32_t ClientApiSessionPair(CKivControlStruct* control, int32_t value1, int32_t value2,
    KivStatusList* status)
{
    // Without a name, this request is told from the named pair by its operation as well as by the
    // empty name.
    return Record("SessionPair", control, nullptr, nullptr, value1, value2, status);
}
