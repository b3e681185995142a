// The embedded servers' answers to the form and workflow name lists and the direct SQL reads.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/ncmn/gnmessages.h"

namespace {

// Both tests must pass. The time limit is inclusive, and 0 turns it off: with changedSince 100 an
// object changed at 99 is left out and one changed at 100 is listed.
bool Listed(const CKivEmbeddedWorkflowObject& object, const char* formName, uint32_t changedSince)
{
    if (changedSince > 0 && object.changeTime < changedSince) {
        return false;
    }
    return formName == nullptr || formName[0] == '\0'
        || std::find(object.forms.begin(), object.forms.end(), formName) != object.forms.end();
}

// The shared body of the three workflow lists. A form name narrows the source to the objects of
// that form; a null or empty one takes the whole kind. The names keep the order in which the
// server hands out the objects.
int32_t ListWorkflow(const char* operation, CKivEmbeddedWorkflowKind kind, CKivControlStruct* control,
    const char* formName, uint32_t changedSince, KivNameList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRunOn(operation, KivEmbeddedObjectName(formName), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            std::vector<std::string> names;
            const bool ofForm = formName != nullptr && formName[0] != '\0';
            for (const CKivEmbeddedWorkflowObject* object :
                ofForm ? server.GetWorkflowObjectsOfForm(kind, formName) : server.GetWorkflowObjects(kind)) {
                if (Listed(*object, formName, changedSince)) {
                    names.push_back(object->name);
                }
            }
            if (out != nullptr && !KivEmbeddedPutNames(names, out)) {
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}

// The form holds each of the properties with an equal value.
bool HoldsProperties(const CKivEmbeddedForm& form, const std::vector<CKivEmbeddedProp>& properties)
{
    // With no wanted properties the test holds for whatever form is given. Properties that the
    // form has beyond the wanted ones do not matter.
    return std::all_of(properties.begin(), properties.end(), [&](const CKivEmbeddedProp& wanted) {
        return std::any_of(form.properties.begin(), form.properties.end(), [&](const CKivEmbeddedProp& held) {
            return held == wanted;
        });
    });
}

// A null list gives an empty vector, which PassesFilter takes as no filter, so null and an empty
// list mean the same to ClientApiGetListCharMenu.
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
    // With a filter of A and B, an object that holds B and C passes on B; one that holds no names
    // fails a filter that is not empty.
    return filter.empty() || std::any_of(filter.begin(), filter.end(), [&](const std::string& name) {
        return std::find(held.begin(), held.end(), name) != held.end();
    });
}

bool FormListed(const CKivEmbeddedForm& form, uint32_t changedSince, uint32_t formType,
    const std::vector<uint32_t>& fieldIds)
{
    // formType carries a type under KIV_FORM_TYPE_MASK and, beside it, the KIV_FORM_TYPE_HIDDEN
    // flag. A type of 0 accepts forms of whatever type. The flag adds the hidden forms to the
    // visible ones and does not limit the answer to them.
    const uint32_t type = formType & KIV_FORM_TYPE_MASK;
    if ((type != 0 && form.type != type) || (form.hidden && (formType & KIV_FORM_TYPE_HIDDEN) == 0)) {
        return false;
    }
    if (changedSince > 0 && form.changeTime < changedSince) {
        return false;
    }
    // The form must have all the ids asked for: with ids 7 and 8, a form that has 7 alone is left
    // out. An empty id list sets no condition.
    return std::all_of(fieldIds.begin(), fieldIds.end(), [&](uint32_t id) {
        return std::any_of(form.fields.begin(), form.fields.end(),
            [&](const CKivEmbeddedField& field) { return field.id == id; });
    });
}

// The forms that a form list answers, in the server's order.
std::vector<const CKivEmbeddedForm*> ListForms(const CKivEmbeddedModel& server, uint32_t changedSince,
    uint32_t formType, const KivInternalIdList* fieldIds, const KivPropList* properties)
{
    std::vector<uint32_t> ids;
    if (fieldIds != nullptr && fieldIds->internalIdList != nullptr) {
        ids.assign(fieldIds->internalIdList, fieldIds->internalIdList + fieldIds->numItems);
    }
    const std::vector<CKivEmbeddedProp> wanted = KivEmbeddedReadProps(properties);
    std::vector<const CKivEmbeddedForm*> listed;
    for (const CKivEmbeddedForm& form : server.GetForms().All()) {
        if (FormListed(form, changedSince, formType, ids) && HoldsProperties(form, wanted)) {
            // The result points at the server's own forms, so it holds as long as these are not
            // changed. The callers copy what they need within the same run.
            listed.push_back(&form);
        }
    }
    return listed;
}

} // namespace

int32_t ClientApiGetListSchema(CKivControlStruct* control, uint32_t changedSince, uint32_t formType,
    const char* /*name*/, const KivInternalIdList* fieldIds, const KivPropList* properties,
    KivNameList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("GetListSchema", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        std::vector<std::string> names;
        for (const CKivEmbeddedForm* form : ListForms(server, changedSince, formType, fieldIds, properties)) {
            names.push_back(form->name);
        }
        if (out != nullptr && !KivEmbeddedPutNames(names, out)) {
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

// The two lists run in step: the second name at position i belongs to the form at position i of
// the first.
int32_t ClientApiGetListSchemaWithProperty(CKivControlStruct* control, uint32_t changedSince,
    uint32_t formType, const char* /*name*/, const KivInternalIdList* fieldIds, int32_t propertyId,
    const KivPropList* properties, KivNameList* names, KivNameList* secondNames, KivStatusList* status)
{
    KivEmptyRecords(names, secondNames);
    return KivEmbeddedRun("GetListSchemaWithProperty", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            std::vector<std::string> first;
            std::vector<std::string> second;
            for (const CKivEmbeddedForm* form : ListForms(server, changedSince, formType, fieldIds, properties)) {
                first.push_back(form->name);
                const auto property = std::find_if(form->properties.begin(), form->properties.end(),
                    [&](const CKivEmbeddedProp& held) { return held.id == static_cast<uint32_t>(propertyId); });
                // A form without the property, or with one that is not of type KIV_DATA_TYPE_CHAR,
                // still adds an empty text; skipping it would shift the later entries against
                // their forms.
                second.push_back(property != form->properties.end() && property->dataType == KIV_DATA_TYPE_CHAR
                        ? property->text : std::string());
            }
            // The second list can fail when the first is already filled, so both are freed and the
            // caller is not left with one list alone.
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
    KivEmptyRecords(out);
    const std::string name = KivEmbeddedObjectName(form);
    return KivEmbeddedRunOn("GetListField", name, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // The lookup comes before the test on out, so an unknown form is reported even to a caller
        // who passes no list.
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
        // The count is the write index too and has to be zero here, which the emptying at the top
        // sees to. The block has room for one id per field, so the loop stays inside it.
        for (const CKivEmbeddedField& field : found->fields) {
            out->internalIdList[out->numItems++] = field.id;
        }
    });
}

int32_t ClientApiGetListCharMenu(CKivControlStruct* control, uint32_t changedSince, const KivNameList* forms,
    const KivNameList* activeLinks, int32_t /*reserved*/, KivNameList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("GetListCharMenu", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const std::vector<std::string> formFilter = NameTexts(forms);
        const std::vector<std::string> linkFilter = NameTexts(activeLinks);
        std::vector<std::string> names;
        for (const CKivEmbeddedMenu& menu : server.GetMenus().All()) {
            // The three conditions add up: a menu that serves a wanted form but none of the wanted
            // active links is left out. As in the workflow lists, 0 turns the time limit off.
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

// This call and the two after it differ in the kind and the operation name that they hand to
// ListWorkflow, so a change to the filtering there reaches all three.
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
    KivEmptyRecords(rows, rowCount);
    return KivEmbeddedRun("SqlQuery", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // A statement may carry a command prefix; it is then answered without it.
        std::string command;
        // The prefix is checked against the password in the control record. An outcome other than
        // kInvalid goes on, and from here the text in command is looked up, not the full
        // statement.
        if (KivEmbeddedReadPrefix(statement, control->password, command) == KivEmbeddedPrefix::kInvalid) {
            reply.Error(KIV_EMBEDDED_MSG_BAD_PREFIX, "The statement does not carry the user's password");
            return;
        }
        CKivEmbeddedSqlRows answer;
        if (statement == nullptr || !server.GetSqlAnswer(command, answer)) {
            reply.Error(KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT, "The server cannot run this statement");
            return;
        }
        // A maxRows of 0 means no limit. With 120 rows and a maxRows of 50 the answer is cut to
        // 50, and rowCount then says 50, not 120.
        if (maxRows > 0 && answer.size() > maxRows) {
            answer.resize(maxRows);
        }
        // Rows made before memory ran out are given back here. The count is written after this
        // step, so a failed call does not announce rows that the caller did not get.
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
