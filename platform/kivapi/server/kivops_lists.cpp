// The embedded servers' answers to the form and workflow name lists and the direct SQL reads.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/ncmn/gnmessages.h"

namespace {

// Message numbers of these answers.

bool Listed(const CKivEmbeddedWorkflowObject& object, const char* formName, uint32_t changedSince)
{
    if (changedSince > 0 && object.changeTime < changedSince) {
        return false;
    }
    return formName == nullptr || formName[0] == '\0'
        || std::find(object.forms.begin(), object.forms.end(), formName) != object.forms.end();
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
        if (out != nullptr && !KivEmbeddedPutNames(names, out)) {
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

// Two values of the model are equal in kind and content.
bool SameValue(const CKivEmbeddedProp& a, const CKivEmbeddedProp& b)
{
    return a.dataType == b.dataType && a.number == b.number && a.real == b.real && a.text == b.text
        && a.byteType == b.byteType && a.bytes == b.bytes && a.coords.size() == b.coords.size()
        && std::equal(a.coords.begin(), a.coords.end(), b.coords.begin(),
            [](const KivCoordStruct& x, const KivCoordStruct& y) { return x.x == y.x && x.y == y.y; });
}

// The form holds each of the properties with an equal value.
bool HoldsProperties(const CKivEmbeddedForm& form, const std::vector<CKivEmbeddedProp>& properties)
{
    return std::all_of(properties.begin(), properties.end(), [&](const CKivEmbeddedProp& wanted) {
        return std::any_of(form.properties.begin(), form.properties.end(), [&](const CKivEmbeddedProp& held) {
            return held.id == wanted.id && SameValue(held, wanted);
        });
    });
}

std::vector<std::string> NameTexts(const KivNameList* list)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; list != nullptr && list->nameList != nullptr && i < list->numItems; ++i) {
        names.push_back(KivEmbeddedText(list->nameList[i], sizeof(KivNameType)));
    }
    return names;
}

// A filter keeps an object when it is empty or names one of the object's own.
bool PassesFilter(const std::vector<std::string>& filter, const std::vector<std::string>& held)
{
    return filter.empty() || std::any_of(filter.begin(), filter.end(), [&](const std::string& name) {
        return std::find(held.begin(), held.end(), name) != held.end();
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

// The forms that a form list answers, in the server's order; false with the reply filled
// when the property list holds a kind the server does not keep.
bool ListForms(CKivEmbeddedModel& server, uint32_t changedSince, uint32_t formType,
    const KivInternalIdList* fieldIds, const KivPropList* properties, std::vector<const CKivEmbeddedForm*>& out,
    CKivEmbeddedReply& reply)
{
    std::vector<uint32_t> ids;
    if (fieldIds != nullptr && fieldIds->internalIdList != nullptr) {
        ids.assign(fieldIds->internalIdList, fieldIds->internalIdList + fieldIds->numItems);
    }
    std::vector<CKivEmbeddedProp> wanted;
    if (!KivEmbeddedReadProps(properties, wanted)) {
        reply.Error(KIV_EMBEDDED_MSG_NOT_KEPT, "A property kind that this server does not keep");
        return false;
    }
    CKivEmbeddedForms& forms = server.GetForms();
    for (const CKivEmbeddedForm& form : forms.List()) {
        if (FormListed(form, changedSince, formType, ids) && HoldsProperties(form, wanted)) {
            out.push_back(forms.Find(form.name));
        }
    }
    return true;
}

} // namespace

int32_t ClientApiGetListSchema(CKivControlStruct* control, uint32_t changedSince, uint32_t formType,
    const char* /*name*/, const KivInternalIdList* fieldIds, const KivPropList* properties,
    KivNameList* out, KivStatusList* status)
{
    if (out != nullptr) {
        std::memset(out, 0, sizeof *out);
    }
    return KivEmbeddedRun("GetListSchema", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        std::vector<const CKivEmbeddedForm*> forms;
        if (!ListForms(server, changedSince, formType, fieldIds, properties, forms, reply)) {
            return;
        }
        std::vector<std::string> names;
        for (const CKivEmbeddedForm* form : forms) {
            names.push_back(form->name);
        }
        if (out != nullptr && !KivEmbeddedPutNames(names, out)) {
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

int32_t ClientApiGetListSchemaWithProperty(CKivControlStruct* control, uint32_t changedSince,
    uint32_t formType, const char* /*name*/, const KivInternalIdList* fieldIds, int32_t propertyId,
    const KivPropList* properties, KivNameList* names, KivNameList* secondNames, KivStatusList* status)
{
    for (KivNameList* list : {names, secondNames}) {
        if (list != nullptr) {
            std::memset(list, 0, sizeof *list);
        }
    }
    return KivEmbeddedRun("GetListSchemaWithProperty", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            std::vector<const CKivEmbeddedForm*> forms;
            if (!ListForms(server, changedSince, formType, fieldIds, properties, forms, reply)) {
                return;
            }
            std::vector<std::string> first;
            std::vector<std::string> second;
            for (const CKivEmbeddedForm* form : forms) {
                first.push_back(form->name);
                const auto property = std::find_if(form->properties.begin(), form->properties.end(),
                    [&](const CKivEmbeddedProp& held) { return held.id == static_cast<uint32_t>(propertyId); });
                second.push_back(property != form->properties.end() && property->dataType == KIV_DATA_TYPE_CHAR
                        ? property->text : std::string());
            }
            if ((names != nullptr && !KivEmbeddedPutNames(first, names)) || (secondNames != nullptr && !KivEmbeddedPutNames(second, secondNames))) {
                ClientApiFreeNameList(names, false);
                ClientApiFreeNameList(secondNames, false);
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}

int32_t ClientApiGetListField(CKivControlStruct* control, const char* form, uint32_t /*filter1*/,
    uint32_t /*filter2*/, KivInternalIdList* out, KivStatusList* status)
{
    if (out != nullptr) {
        std::memset(out, 0, sizeof *out);
    }
    return KivEmbeddedRun("GetListField", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const std::string name = form == nullptr ? std::string() : KivEmbeddedText(form, KIV_NAME_SIZE);
        const CKivEmbeddedForm* found = server.GetForms().Find(name);
        if (found == nullptr) {
            return reply.Error(KIV_MSG_NO_SUCH_FORM, "No form of this name: " + name);
        }
        if (out == nullptr || found->fields.empty()) {
            return;
        }
        out->internalIdList = static_cast<uint32_t*>(KivApiAllocArray(found->fields.size(), sizeof(uint32_t)));
        if (out->internalIdList == nullptr) {
            return reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
        for (const CKivEmbeddedField& field : found->fields) {
            out->internalIdList[out->numItems++] = field.id;
        }
    });
}

int32_t ClientApiGetListCharMenu(CKivControlStruct* control, uint32_t changedSince, const KivNameList* forms,
    const KivNameList* activeLinks, int32_t /*reserved*/, KivNameList* out, KivStatusList* status)
{
    if (out != nullptr) {
        std::memset(out, 0, sizeof *out);
    }
    return KivEmbeddedRun("GetListCharMenu", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const std::vector<std::string> formFilter = NameTexts(forms);
        const std::vector<std::string> linkFilter = NameTexts(activeLinks);
        std::vector<std::string> names;
        for (const CKivEmbeddedMenu& menu : server.GetMenus().List()) {
            if ((changedSince == 0 || menu.changeTime >= changedSince) && PassesFilter(formFilter, menu.forms)
                && PassesFilter(linkFilter, menu.activeLinks)) {
                names.push_back(menu.name);
            }
        }
        if (out != nullptr && !KivEmbeddedPutNames(names, out)) {
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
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
        // A statement may carry a command prefix; it is then answered without it.
        std::string command;
        if (KivEmbeddedReadPrefix(statement, control->password, command) == KivEmbeddedPrefix::kInvalid) {
            reply.Error(KIV_EMBEDDED_MSG_BAD_PREFIX, "The statement does not carry the user's password");
            return;
        }
        CKivEmbeddedSqlRows answer;
        if (statement == nullptr || !server.GetSqlAnswer(command, answer)) {
            reply.Error(KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT, "The server cannot run this statement");
            return;
        }
        if (maxRows > 0 && answer.size() > maxRows) {
            answer.resize(maxRows);
        }
        if (rows != nullptr && !KivEmbeddedPutRows(answer, rows)) {
            ClientApiFreeValueListList(rows, false);
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            return;
        }
        if (rowCount != nullptr) {
            *rowCount = static_cast<uint32_t>(answer.size());
        }
    });
}
