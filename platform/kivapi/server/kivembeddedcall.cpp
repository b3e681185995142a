#include "platform/kivapi/server/kivembeddedcall.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/kivapi/kivalloc.h"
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
        return false;
    }
    return true;
}

// Finds the server and checks the user; fills the reply when the call is refused.
CKivEmbeddedServer* Admit(const CKivControlStruct* control, CKivEmbeddedReply& reply)
{
    if (control == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_SERVER, "No control record");
        return nullptr;
    }
    const std::string serverName = KivEmbeddedText(control->server, sizeof control->server);
    CKivEmbeddedServer* server = CKivEmbeddedDirectory::Instance().FindServer(serverName);
    if (server == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_SERVER, "No server of this name: " + serverName);
        return nullptr;
    }
    const std::string user = KivEmbeddedText(control->user, sizeof control->user);
    if (!server->IsValidLogin(user, KivEmbeddedText(control->password, sizeof control->password))) {
        reply.Error(KIV_MSG_LOGIN_FAILED, "Login failed for user " + user);
        return nullptr;
    }
    return server;
}

} // namespace

void CKivEmbeddedReply::Error(int32_t number, const std::string& text)
{
    code = std::max(code, 2);
    status.push_back(CKivEmbeddedStatus{2, number, text, {}});
}

void CKivEmbeddedReply::Warning(int32_t number, const std::string& text)
{
    code = std::max(code, 1);
    status.push_back(CKivEmbeddedStatus{1, number, text, {}});
}

int32_t KivEmbeddedRun(const char* operation, const CKivControlStruct* control,
    KivStatusList* status, const CKivEmbeddedOperation& body)
{
    CKivEmbeddedDirectory& directory = CKivEmbeddedDirectory::Instance();
    std::lock_guard guard(directory.GetLock());
    directory.LogCall(operation,
        control == nullptr ? std::string() : KivEmbeddedText(control->server, sizeof control->server));

    CKivEmbeddedReply reply;
    if (CKivEmbeddedServer* server = Admit(control, reply)) {
        CKivEmbeddedServer::Fault fault;
        const bool faulted = server->TakeFault(operation, fault);
        if (!faulted || fault.code < 2) {
            body(*server, reply);
        }
        if (faulted) {
            reply.code = fault.code;
            reply.status = fault.entries;
        }
    }
    if (status != nullptr && !KivEmbeddedPutStatus(reply.status, status)) {
        reply.code = std::max(reply.code, 2);
    }
    return reply.code;
}

std::string KivEmbeddedText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

void KivEmbeddedPutText(const std::string& text, char* field, std::size_t size)
{
    std::memset(field, 0, size);
    mbstrncpy(field, text.c_str(), size - 1);
}

bool KivEmbeddedPutValue(const CKivEmbeddedValue& value, KivValueStruct* out)
{
    std::memset(out, 0, sizeof *out);
    out->dataType = value.dataType;
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        return true;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        out->u.charVal = KivApiStrDup(value.text.c_str());
        return out->u.charVal != nullptr;
    default:
        out->u.intVal = value.number;
        return true;
    }
}

bool KivEmbeddedPutStatus(const std::vector<CKivEmbeddedStatus>& entries, KivStatusList* out)
{
    std::memset(out, 0, sizeof *out);
    if (entries.empty()) {
        return true;
    }
    auto* items = static_cast<KivStatusStruct*>(KivApiAllocArray(entries.size(), sizeof(KivStatusStruct)));
    if (items == nullptr) {
        return false;
    }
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
