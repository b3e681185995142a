// The embedded servers' answers to the calls on a form as a whole.

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_form.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedfields.h"
#include "platform/kivapi/server/kivembeddedforms.h"

namespace {

// The form, or null with the reply filled: the form is unknown or a part was asked for
// that the server does not keep.
CKivEmbeddedForm* Admit(CKivEmbeddedModel& server, const char* form,
    std::initializer_list<const void*> otherParts, CKivEmbeddedReply& reply)
{
    // The parts are checked before the name, so a call that asks for one of them gets this error
    // even when the form is unknown too. A null pointer means that the part was not asked for.
    for (const void* part : otherParts) {
        if (part != nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_NOT_KEPT, "A form part that this server does not keep");
            return nullptr;
        }
    }
    // A null name becomes an empty text and takes the same lookup; ClientApiCreateSchema refuses
    // empty names, so no form made by that call can match it.
    const std::string name = form == nullptr ? std::string() : KivEmbeddedText(form, KIV_NAME_SIZE);
    CKivEmbeddedForm* found = server.GetForms().Find(name);
    if (found == nullptr) {
        reply.Error(KIV_MSG_NO_SUCH_FORM, "No form of this name: " + name);
    }
    return found;
}

} // namespace

namespace {

// The compound record of a form: its type and, for a join, the members and the criterion.
bool PutCompound(const CKivEmbeddedForm& form, KivCompoundSchema& out)
{
    out.schemaType = form.type;
    if (form.type != KIV_SCHEMA_JOIN) {
        return true;
    }
    KivJoinSchema& join = out.u.join;
    KivEmbeddedPutText(form.join.memberA, join.memberA, KIV_NAME_SIZE);
    KivEmbeddedPutText(form.join.memberB, join.memberB, KIV_NAME_SIZE);
    join.option = form.join.option;
    // The relation is a block of its own that goes to the caller with the record. When it cannot
    // be made, joinQual is still untouched, and ClientApiGetSchema hands the half-filled record to
    // its free routine.
    auto* relation = static_cast<KivRelOpStruct*>(KivApiAlloc(sizeof(KivRelOpStruct)));
    if (relation == nullptr) {
        return false;
    }
    // The criterion sets one field of the first member against one of the second: with fieldA 1
    // and fieldB 8 the operands get the ids 1 on the left and 8 on the right.
    relation->operation = 1;
    relation->operandLeft.tag = 1;
    relation->operandLeft.u.fieldId = form.join.fieldA;
    relation->operandRight.tag = 1;
    relation->operandRight.u.fieldId = form.join.fieldB;
    join.joinQual.operation = KIV_COND_OP_REL_OP;
    join.joinQual.u.relOp = relation;
    return true;
}

// A member of a join as a form read answers it at positions 10 and 11.
void PutMemberPart(const CKivEmbeddedForm& form, bool first, KivSchemaPart& out)
{
    // Zeroing first gives a form that is not a join an all-zero part.
    std::memset(&out, 0, sizeof out);
    if (form.type != KIV_SCHEMA_JOIN) {
        return;
    }
    const CKivEmbeddedJoin& join = form.join;
    out.word = first ? join.fieldA : join.fieldB;
    out.selector = first ? join.selectorA : join.selectorB;
    KivEmbeddedPutText(first ? join.memberA : join.memberB, out.name, KIV_NAME_SIZE);
}

// The list fields of a form as an API array, in the form's order; false when memory runs out. The
// count must be zero at entry, since numItems serves as write index and final count in one.
bool PutListFields(const std::vector<CKivEmbeddedListField>& fields, KivEntryListFieldList& out)
{
    if (fields.empty()) {
        return true;
    }
    out.fieldsList = static_cast<KivEntryListFieldStruct*>(KivApiAllocArray(fields.size(), sizeof(KivEntryListFieldStruct)));
    if (out.fieldsList == nullptr) {
        return false;
    }
    for (const CKivEmbeddedListField& field : fields) {
        KivEntryListFieldStruct& item = out.fieldsList[out.numItems++];
        item.fieldId = field.fieldId;
        item.columnWidth = field.width;
        KivEmbeddedPutText(field.separator, item.separator, sizeof item.separator);
    }
    return true;
}

} // namespace

// The steps run from what can refuse to what cannot: admission, access, the parts that need
// memory, then the plain values. An output that is null is left out of the answer; the numbered
// arguments must be null.
int32_t ClientApiGetSchema(CKivControlStruct* control, const char* form, KivCompoundSchema* compound,
    void* argument4, void* argument5, KivInternalIdList* groups, KivEntryListFieldList* listFields,
    void* argument8, void* argument9, KivSchemaPart* firstMember, KivSchemaPart* secondMember,
    char* defaultViewLabel, char** helpText, int32_t* timestamp, void* argument15, void* argument16,
    void* argument17, KivPropList* properties, KivStatusList* status)
{
    // Emptied before the run, so that a refusal further down leaves the caller with empty records
    // and not with old pointers, and the counts start from zero.
    KivEmptyRecords(groups, compound, listFields, firstMember, secondMember, helpText, properties);
    KivEmbeddedEmptyNames({defaultViewLabel});
    return KivEmbeddedRunOn("GetSchema", KivEmbeddedObjectName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const CKivEmbeddedForm* found = Admit(server, form,
                {argument4, argument5, argument8, argument9, argument15, argument16, argument17}, reply);
            if (found == nullptr) {
                return;
            }
            const std::string user = KivEmbeddedText(control->user, sizeof control->user);
            // An empty group list puts no limit on the form. With groups 5 and 7, a user in group
            // 7 passes and one who is in group 9 alone is refused.
            if (!found->groups.empty() && !server.GetAccess().IsInAnyGroup(user, found->groups)) {
                return reply.Error(KIV_EMBEDDED_MSG_NO_ACCESS, "No access to form " + found->name);
            }
            if (groups != nullptr && !found->groups.empty()) {
                groups->internalIdList = static_cast<uint32_t*>(KivApiAllocArray(found->groups.size(), sizeof(uint32_t)));
                if (groups->internalIdList == nullptr) {
                    return reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
                }
                groups->numItems = static_cast<uint32_t>(found->groups.size());
                std::copy(found->groups.begin(), found->groups.end(), groups->internalIdList);
            }
            // The chain stops at the first part that cannot be made; a part that was not asked for
            // counts as made. The help text is duplicated even when it is empty.
            const bool built = (compound == nullptr || PutCompound(*found, *compound))
                && (listFields == nullptr || PutListFields(found->listFields, *listFields))
                && (helpText == nullptr || (*helpText = KivApiStrDup(found->helpText.c_str())) != nullptr)
                && (properties == nullptr || KivEmbeddedPutProps(found->properties, *properties));
            // The groups copied earlier are freed along with what the chain had made, so the
            // caller gets no partial answer. The help text is set to null so that it cannot be
            // released twice.
            if (!built) {
                ClientApiFreeInternalIdList(groups, false);
                ClientApiFreeCompoundSchema(compound, false);
                ClientApiFreeEntryListFieldList(listFields, false);
                KivApiRelease(helpText != nullptr ? *helpText : nullptr);
                if (helpText != nullptr) {
                    *helpText = nullptr;
                }
                ClientApiFreePropList(properties, false);
                return reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
            if (defaultViewLabel != nullptr) {
                KivEmbeddedPutText(found->defaultViewLabel, defaultViewLabel, KIV_NAME_SIZE);
            }
            if (firstMember != nullptr) {
                PutMemberPart(*found, true, *firstMember);
            }
            if (secondMember != nullptr) {
                PutMemberPart(*found, false, *secondMember);
            }
            if (timestamp != nullptr) {
                *timestamp = static_cast<int32_t>(found->changeTime);
            }
            // This is a warning and not a refusal, so it comes after the records are filled and
            // the user still receives them.
            const auto& denied = found->usersWithoutSubPerm;
            if (std::find(denied.begin(), denied.end(), user) != denied.end()) {
                reply.Warning(KIV_MSG_NO_ADMIN_SUB_PERM, "No admin-sub-permission on " + found->name);
            }
        });
}

int32_t ClientApiSetSchema(CKivControlStruct* control, const char* form, const void* argument3,
    const void* argument4, const void* argument5, const void* argument6, const void* argument7,
    const void* argument8, const void* argument9, const void* argument10, const void* argument11,
    const void* argument12, const char* defaultViewLabel, const void* argument14, const void* argument15,
    const void* argument16, const void* argument17, const void* argument18, KivStatusList* status)
{
    return KivEmbeddedRunOn("SetSchema", KivEmbeddedObjectName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            // The default view label is the one part that this call can change; a value in one of
            // the numbered arguments refuses the call before the label is stored.
            CKivEmbeddedForm* found = Admit(server, form,
                {argument3, argument4, argument5, argument6, argument7, argument8, argument9, argument10,
                    argument11, argument12, argument14, argument15, argument16, argument17, argument18},
                reply);
            if (found != nullptr && defaultViewLabel != nullptr) {
                found->defaultViewLabel = KivEmbeddedText(defaultViewLabel, KIV_NAME_SIZE);
            }
        });
}

namespace {

// The server's field of a definition; false when the definition is refused.
bool ReadFieldDef(const KivFieldDefStruct& def, CKivEmbeddedField& out)
{
    out.id = def.fieldId;
    out.name = KivEmbeddedText(def.fieldName, sizeof def.fieldName);
    out.dataType = def.dataType;
    // A limit must be of the field's own type: a character field with a real limit is refused. A
    // limit of type KIV_DATA_TYPE_NULL stands for none and passes this test.
    if (def.fieldId == 0 || out.name.empty() || !KivEntryHoldsType(def.dataType)
        || (def.limit.dataType != KIV_DATA_TYPE_NULL && def.limit.dataType != def.dataType)) {
        return false;
    }
    if (!KivEmbeddedReadLimit(def.limit, out.limit)) {
        return false;
    }
    // This step takes the field as a whole, so type and limit have to be in place before it.
    KivEmbeddedApplyLimitChecks(out);
    return true;
}

} // namespace

int32_t ClientApiCreateSchema(CKivControlStruct* control, const char* form,
    const KivFieldDefList* fields, KivStatusList* status)
{
    const std::string name = KivEmbeddedObjectName(form);
    return KivEmbeddedRunOn("CreateSchema", name, control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            if (name.empty()) {
                return reply.Error(KIV_MSG_NO_SUCH_FORM, "No form name");
            }
            if (server.GetForms().Find(name) != nullptr) {
                return reply.Error(KIV_EMBEDDED_MSG_FORM_EXISTS, "A form of this name exists already: " + name);
            }
            // The fields are gathered here and the form is added after the last one has passed, so
            // a refused definition leaves no half-made form behind. A null list makes a form
            // without fields.
            std::vector<CKivEmbeddedField> made;
            for (uint32_t i = 0; fields != nullptr && fields->fieldList != nullptr && i < fields->numItems; ++i) {
                CKivEmbeddedField field;
                // An id or a name may occur once per call: of two definitions with id 8 the second
                // is refused, whatever its name. Names are compared exactly, including case.
                const bool taken = std::any_of(made.begin(), made.end(), [&](const CKivEmbeddedField& other) {
                    return other.id == fields->fieldList[i].fieldId
                        || other.name == KivEmbeddedText(fields->fieldList[i].fieldName, KIV_NAME_SIZE);
                });
                if (taken || !ReadFieldDef(fields->fieldList[i], field)) {
                    return reply.Error(KIV_EMBEDDED_MSG_BAD_FIELD,
                        "A field definition that the server refuses: " + std::to_string(fields->fieldList[i].fieldId));
                }
                made.push_back(std::move(field));
            }
            // AddForm takes the name alone, so the form is looked up again to receive its fields,
            // which replace the list it has so far.
            server.GetForms().AddForm(name);
            server.GetForms().Find(name)->fields = std::move(made);
        });
}
