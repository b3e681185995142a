#include "platform/kivapi/server/kivembeddedcall.h"

#include <algorithm>
#include <cstring>
#include <memory>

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
    const std::string serverName =
        control == nullptr ? std::string() : KivEmbeddedText(control->server, sizeof control->server);
    directory.LogCall(operation, serverName);

    CKivEmbeddedReply reply;
    const std::shared_ptr<CKivEmbeddedServer> server = directory.FindServer(serverName);
    if (control == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_SERVER, "No control record");
    } else if (server == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_SERVER, "No server of this name: " + serverName);
    } else if (!server->PassHold(operation)) {
        reply.Error(KIV_EMBEDDED_MSG_NOT_RELEASED, std::string("A held call was not released: ") + operation);
    } else {
        const CKivEmbeddedServer::Locked model = server->Lock();
        const std::string user = KivEmbeddedText(control->user, sizeof control->user);
        CKivEmbeddedServer::Fault fault;
        if (!model->IsValidLogin(user, KivEmbeddedText(control->password, sizeof control->password))) {
            reply.Error(KIV_MSG_LOGIN_FAILED, "Login failed for user " + user);
        } else if (const bool faulted = server->TakeFault(operation, fault); !faulted || fault.code < 2) {
            body(*model, reply);
            if (faulted) {
                reply.code = fault.code;
                reply.status = std::move(fault.entries);
            }
        } else {
            reply.code = fault.code;
            reply.status = std::move(fault.entries);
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

bool KivEmbeddedPutNames(const std::vector<std::string>& names, KivNameList* out)
{
    if (names.empty()) {
        return true;
    }
    out->nameList = static_cast<KivNameType*>(KivApiAllocArray(names.size(), sizeof(KivNameType)));
    if (out->nameList == nullptr) {
        return false;
    }
    out->numItems = static_cast<uint32_t>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        KivEmbeddedPutText(names[i], out->nameList[i], sizeof(KivNameType));
    }
    return true;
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

bool KivEmbeddedPutRows(const CKivEmbeddedSqlRows& rows, KivValueListList* out)
{
    if (rows.empty()) {
        return true;
    }
    out->valueListList = static_cast<KivValueList*>(KivApiAllocArray(rows.size(), sizeof(KivValueList)));
    if (out->valueListList == nullptr) {
        return false;
    }
    out->numItems = static_cast<uint32_t>(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        KivValueList& row = out->valueListList[r];
        if (rows[r].empty()) {
            continue;
        }
        row.valueList = static_cast<KivValueStruct*>(KivApiAllocArray(rows[r].size(), sizeof(KivValueStruct)));
        if (row.valueList == nullptr) {
            return false;
        }
        row.numItems = static_cast<uint32_t>(rows[r].size());
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (!KivEmbeddedPutValue(rows[r][c], &row.valueList[c])) {
                return false;
            }
        }
    }
    return true;
}
