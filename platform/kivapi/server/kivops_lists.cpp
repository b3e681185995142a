// The embedded servers' answers to the form and workflow name lists and the direct SQL reads.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

// Message numbers of these answers.
constexpr int32_t kMsgUnknownStatement = 8013;

bool Listed(const CKivEmbeddedWorkflowObject& object, const char* formName, uint32_t changedSince)
{
    if (changedSince > 0 && object.changeTime < changedSince) {
        return false;
    }
    return formName == nullptr || formName[0] == '\0'
        || std::find(object.forms.begin(), object.forms.end(), formName) != object.forms.end();
}

// Builds a name list; false when memory runs out (the list is then empty).
bool PutNames(const std::vector<std::string>& names, KivNameList* out)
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

int32_t ListWorkflow(const char* operation, CKivEmbeddedWorkflowKind kind, CKivControlStruct* control,
    const char* formName, uint32_t changedSince, KivNameList* out, KivStatusList* status)
{
    if (out != nullptr) {
        std::memset(out, 0, sizeof *out);
    }
    return KivEmbeddedRun(operation, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        std::vector<std::string> names;
        for (const CKivEmbeddedWorkflowObject& object : server.GetWorkflowObjects(kind)) {
            if (Listed(object, formName, changedSince)) {
                names.push_back(object.name);
            }
        }
        if (out != nullptr && !PutNames(names, out)) {
            reply.Error(KIV_EMBEDDED_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

bool FormListed(const CKivEmbeddedForm& form, uint32_t changedSince, uint32_t formType,
    const std::vector<uint32_t>& fieldIds)
{
    const uint32_t type = formType & KIV_FORM_TYPE_MASK;
    if ((type != 0 && form.type != type) || (form.hidden && (formType & KIV_FORM_TYPE_HIDDEN) == 0)) {
        return false;
    }
    if (changedSince > 0 && form.changeTime < changedSince) {
        return false;
    }
    return std::all_of(fieldIds.begin(), fieldIds.end(), [&](uint32_t id) {
        return std::any_of(form.fields.begin(), form.fields.end(),
            [&](const CKivEmbeddedField& field) { return field.id == id; });
    });
}

bool PutRows(const CKivEmbeddedSqlRows& rows, KivValueListList* out)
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

} // namespace

int32_t ClientApiGetListSchema(CKivControlStruct* control, uint32_t changedSince, uint32_t formType,
    const char* /*name*/, const KivInternalIdList* fieldIds, const KivPropList* /*properties*/,
    KivNameList* out, KivStatusList* status)
{
    if (out != nullptr) {
        std::memset(out, 0, sizeof *out);
    }
    return KivEmbeddedRun("GetListSchema", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        std::vector<uint32_t> ids;
        if (fieldIds != nullptr && fieldIds->internalIdList != nullptr) {
            ids.assign(fieldIds->internalIdList, fieldIds->internalIdList + fieldIds->numItems);
        }
        std::vector<std::string> names;
        for (const CKivEmbeddedForm& form : server.GetForms().List()) {
            if (FormListed(form, changedSince, formType, ids)) {
                names.push_back(form.name);
            }
        }
        if (out != nullptr && !PutNames(names, out)) {
            reply.Error(KIV_EMBEDDED_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

int32_t ClientApiGetListActiveLink(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t /*reserved*/, KivNameList* out, KivStatusList* status)
{
    return ListWorkflow("GetListActiveLink", CKivEmbeddedWorkflowKind::ActiveLink, control, formName,
        changedSince, out, status);
}

int32_t ClientApiGetListFilter(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t /*reserved*/, KivNameList* out, KivStatusList* status)
{
    return ListWorkflow("GetListFilter", CKivEmbeddedWorkflowKind::Filter, control, formName,
        changedSince, out, status);
}

int32_t ClientApiGetListEscalation(CKivControlStruct* control, const char* formName,
    uint32_t changedSince, int32_t /*reserved*/, KivNameList* out, KivStatusList* status)
{
    return ListWorkflow("GetListEscalation", CKivEmbeddedWorkflowKind::Escalation, control, formName,
        changedSince, out, status);
}

int32_t ClientApiSqlQuery(CKivControlStruct* control, const char* statement, uint32_t maxRows,
    KivValueListList* rows, uint32_t* rowCount, KivStatusList* status)
{
    if (rows != nullptr) {
        std::memset(rows, 0, sizeof *rows);
    }
    if (rowCount != nullptr) {
        *rowCount = 0;
    }
    return KivEmbeddedRun("SqlQuery", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedSqlRows answer;
        if (statement == nullptr || !server.GetSqlAnswer(statement, answer)) {
            reply.Error(kMsgUnknownStatement, "The server cannot run this statement");
            return;
        }
        if (maxRows > 0 && answer.size() > maxRows) {
            answer.resize(maxRows);
        }
        if (rows != nullptr && !PutRows(answer, rows)) {
            ClientApiFreeValueListList(rows, false);
            reply.Error(KIV_EMBEDDED_MSG_NO_MEMORY, "Out of memory");
            return;
        }
        if (rowCount != nullptr) {
            *rowCount = static_cast<uint32_t>(answer.size());
        }
    });
}
