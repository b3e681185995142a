/*
 * Takes a client API call through its steps on an embedded server and converts between the API's C
 * records and C++ values. KivEmbeddedRun and KivEmbeddedRunOn give KivEmbeddedRunFrame a callback
 * that finds the server and wraps it in a CServerTarget. The frame passes the latency and hold
 * switches, then Enter locks the model, checks the login and calls back for an armed fault before
 * the body runs. Each step reports into one CKivEmbeddedReply, which becomes the caller's status
 * list and return code at the end.
 */
#include "platform/kivapi/server/kivembeddedcall.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcopy_util.h"
#include "platform/ncmn/mbstring.h"

namespace {

// The entries of a status list; text fields stay null when empty.
bool PutStatusEntry(const CKivEmbeddedStatus& entry, KivStatusStruct& out)
{
    out.messageType = entry.type;
    out.messageNum = entry.number;
    if (!entry.text.empty() && (out.messageText = KivApiStrDup(entry.text.c_str())) == nullptr) {
        return false;
    }
    if (!entry.appendedText.empty()
        && (out.appendedText = KivApiStrDup(entry.appendedText.c_str())) == nullptr) {
        // messageText may already be set here; nothing is undone, because KivEmbeddedPutStatus
        // frees the whole list when an entry fails.
        return false;
    }
    return true;
}

// A call on a server, admitted by the user and password of its control record.
class CServerTarget final : public CKivEmbeddedTarget
{
public:
    CServerTarget(std::shared_ptr<CKivEmbeddedServer> server, const CKivControlStruct& control,
        const CKivEmbeddedOperation& body)
        : m_server(std::move(server))
        , m_control(control)
        , m_body(body)
    {
    }

    CKivEmbeddedSwitches& GetSwitches() override { return *m_server; }

    void Enter(CKivEmbeddedReply& reply, const CKivEmbeddedCallable<bool()>& proceed) override
    {
        // Held until Enter returns, so the login check, the fault and the body all see the same
        // state of the model.
        const CKivEmbeddedServer::Locked model = m_server->Lock();
        const std::string user = KivEmbeddedText(m_control.user, sizeof m_control.user);
        // The login comes before proceed, so a refused call never reaches TakeFault and leaves the
        // body unrun.
        if (!model->IsValidLogin(user, KivEmbeddedText(m_control.password, sizeof m_control.password))) {
            reply.Error(KIV_MSG_LOGIN_FAILED, "Login failed for user " + user);
        } else if (proceed()) {
            m_body(*model, reply);
        }
    }

private:
    // Shared ownership keeps the server alive until the call ends. The control record and the body
    // are only referred to, so both must outlive the target.
    const std::shared_ptr<CKivEmbeddedServer> m_server;
    const CKivControlStruct& m_control;
    const CKivEmbeddedOperation& m_body;
};

} // namespace

void CKivEmbeddedReply::Error(int32_t number, const std::string& text)
{
    // The code only rises: a warning after an error adds its entry but leaves the code at 2.
    code = std::max(code, 2);
    status.push_back(CKivEmbeddedStatus{2, number, text, {}});
}

void CKivEmbeddedReply::Warning(int32_t number, const std::string& text)
{
    code = std::max(code, 1);
    status.push_back(CKivEmbeddedStatus{1, number, text, {}});
}

int32_t KivEmbeddedRunFrame(const char* operation, const std::string& object, const CKivControlStruct* control,
    KivStatusList* status, const CKivEmbeddedCallable<CKivEmbeddedTarget*(CKivEmbeddedReply&)>& find)
{
    // Taken before any other step, so the time given to TimeCall includes latency, holds, waiting
    // for the lock and writing the status.
    const auto arrived = std::chrono::steady_clock::now();
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    const std::string serverName =
        control == nullptr ? std::string() : KivEmbeddedText(control->server, sizeof control->server);
    directory.LogCall(operation, serverName, object);

    CKivEmbeddedReply reply;
    if (CKivEmbeddedTarget* target = find(reply)) {
        CKivEmbeddedSwitches& switches = target->GetSwitches();
        // Latency and holds are passed before Enter, so a delayed call does not wait with the
        // model locked.
        switches.PassLatency();
        if (!switches.PassHold(operation)) {
            reply.Error(KIV_EMBEDDED_MSG_NOT_RELEASED, std::string("A held call was not released: ") + operation);
        } else {
            CKivEmbeddedSwitches::Fault fault;
            bool faulted = false;
            target->Enter(reply, [&] {
                faulted = switches.TakeFault(operation, object, fault);
                // A fault of code 2 or more keeps the body from running; with a lower code the
                // body still runs and fills the out records.
                return !faulted || fault.code < 2;
            });
            if (faulted) {
                // Applied after Enter because the body writes to the same reply. The fault
                // replaces it entirely: a body error of code 2 under a fault of code 1 ends as 1,
                // with the fault's entries alone.
                reply.code = fault.code;
                reply.status = std::move(fault.entries);
            }
        }
    }
    // Reached on every path, also when find gave no target, so the caller gets the reason. A list
    // that cannot be built turns even a success into code 2.
    if (status != nullptr && !KivEmbeddedPutStatus(reply.status, status)) {
        reply.code = std::max(reply.code, 2);
    }
    directory.TimeCall(operation, serverName, object, std::chrono::steady_clock::now() - arrived);
    return reply.code;
}

int32_t KivEmbeddedRunOn(const char* operation, const std::string& object, const CKivControlStruct* control,
    KivStatusList* status, const CKivEmbeddedOperation& body)
{
    // Lives here rather than in the lambda because the frame uses the returned pointer after the
    // lambda has ended; the optional provides the storage without a heap allocation.
    std::optional<CServerTarget> target;
    return KivEmbeddedRunFrame(operation, object, control, status,
        [&](CKivEmbeddedReply& reply) -> CKivEmbeddedTarget* {
            if (control == nullptr) {
                reply.Error(KIV_EMBEDDED_MSG_NO_SERVER, "No control record");
                return nullptr;
            }
            const std::string name = KivEmbeddedText(control->server, sizeof control->server);
            std::shared_ptr<CKivEmbeddedServer> server = CKivEmbeddedDirectory::Instance().FindServer(name);
            if (server == nullptr) {
                reply.Error(KIV_EMBEDDED_MSG_NO_SERVER, "No server of this name: " + name);
                return nullptr;
            }
            return &target.emplace(std::move(server), *control, body);
        });
}

int32_t KivEmbeddedRun(const char* operation, const CKivControlStruct* control, KivStatusList* status,
    const CKivEmbeddedOperation& body)
{
    return KivEmbeddedRunOn(operation, std::string(), control, status, body);
}

std::string KivEmbeddedText(const char* field, std::size_t size)
{
    // A field filled to its last byte has no terminator, so the length is bounded by size.
    return std::string(field, strnlen(field, size));
}

std::string KivEmbeddedObjectName(const char* name)
{
    return name != nullptr ? KivEmbeddedText(name, KIV_NAME_SIZE) : std::string();
}

void KivEmbeddedEmptyNames(std::initializer_list<char*> buffers)
{
    for (char* buffer : buffers) {
        if (buffer != nullptr) {
            std::memset(buffer, 0, KIV_NAME_SIZE);
        }
    }
}

void KivEmbeddedPutText(const std::string& text, char* field, std::size_t size)
{
    // The copy gets at most size - 1 bytes, so the last zero stays as terminator: a field of 8
    // holds up to 7 bytes. size must be at least 1, or size - 1 wraps around.
    std::memset(field, 0, size);
    mbstrncpy(field, text.c_str(), size - 1);
}

bool KivEmbeddedPutNewText(const std::string& text, char*& out)
{
    out = KivApiStrDup(text.c_str());
    return out != nullptr;
}

bool KivEmbeddedPutNames(const std::vector<std::string>& names, KivNameList* out)
{
    // No names leaves out untouched, so the caller must have emptied it before.
    if (names.empty()) {
        return true;
    }
    out->nameList = KivApiNewArray<KivNameType>(names.size());
    if (out->nameList == nullptr) {
        return false;
    }
    out->numItems = static_cast<uint32_t>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        KivEmbeddedPutText(names[i], out->nameList[i], sizeof(KivNameType));
    }
    return true;
}

bool KivEmbeddedPutIds(const std::vector<uint32_t>& ids, KivInternalIdList& out)
{
    return KivCopyItems(out.internalIdList, out.numItems, ids.data(), static_cast<uint32_t>(ids.size()), KivPool::Api);
}

bool KivEmbeddedPutStatus(const std::vector<CKivEmbeddedStatus>& entries, KivStatusList* out)
{
    // Clears the list itself, so the caller need not. Blocks it still pointed to are not freed.
    std::memset(out, 0, sizeof *out);
    if (entries.empty()) {
        return true;
    }
    auto* items = KivApiNewArray<KivStatusStruct>(entries.size());
    if (items == nullptr) {
        return false;
    }
    // Attached before the entries are filled, so that on failure ClientApiFreeStatusList can reach
    // the texts made so far.
    out->statusList = items;
    out->numItems = static_cast<uint32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!PutStatusEntry(entries[i], items[i])) {
            ClientApiFreeStatusList(out, false);
            return false;
        }
    }
    return true;
}

std::vector<uint32_t> KivEmbeddedNumbers(const KivUnsignedIntList* list)
{
    if (list == nullptr || list->intList == nullptr) {
        return {};
    }
    return std::vector<uint32_t>(list->intList, list->intList + list->numItems);
}

bool KivEmbeddedPutRows(const CKivEmbeddedSqlRows& rows, KivValueListList* out)
{
    if (rows.empty()) {
        return true;
    }
    out->valueListList = KivApiNewArray<KivValueList>(rows.size());
    if (out->valueListList == nullptr) {
        return false;
    }
    // Counted before the rows are filled, so a failure further on leaves the finished rows
    // reachable through out.
    out->numItems = static_cast<uint32_t>(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        KivValueList& row = out->valueListList[r];
        // An empty row keeps its place without a block: rows of 2, 0 and 1 values still give
        // numItems 3.
        if (rows[r].empty()) {
            continue;
        }
        row.valueList = KivApiNewArray<KivValueStruct>(rows[r].size());
        if (row.valueList == nullptr) {
            return false;
        }
        row.numItems = static_cast<uint32_t>(rows[r].size());
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (!KivEmbeddedPutValue(rows[r][c], row.valueList[c])) {
                return false;
            }
        }
    }
    return true;
}
