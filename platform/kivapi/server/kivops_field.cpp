// The embedded servers' answers to the calls on the fields of a form, the character-set
// query and the calls that address an object of a form by code and ids.

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_field.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivrec_container.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedfields.h"

namespace {

// Looks up the form that a call names. A null name is searched as an empty one. On null the reply
// already holds the error, so callers return without adding their own.
CKivEmbeddedForm* FindForm(CKivEmbeddedModel& server, const char* form, CKivEmbeddedReply& reply)
{
    const std::string name = form == nullptr ? std::string() : KivEmbeddedText(form, KIV_NAME_SIZE);
    CKivEmbeddedForm* found = server.GetForms().Find(name);
    if (found == nullptr) {
        reply.Error(KIV_MSG_NO_SUCH_FORM, "No form of this name: " + name);
    }
    return found;
}

// Finds a field by id and leaves the reply alone, for callers to whom a missing field is no error,
// such as CreateField testing whether an id is free. The pointer leads into form.fields and holds
// only until a field is added or removed.
CKivEmbeddedField* FindField(CKivEmbeddedForm& form, uint32_t id)
{
    const auto found = std::find_if(form.fields.begin(), form.fields.end(),
        [id](const CKivEmbeddedField& field) { return field.id == id; });
    return found != form.fields.end() ? &*found : nullptr;
}

CKivEmbeddedField* FindFieldOrFail(CKivEmbeddedForm& form, uint32_t id, CKivEmbeddedReply& reply)
{
    CKivEmbeddedField* field = FindField(form, id);
    if (field == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_FIELD, "The form has no field " + std::to_string(id));
    }
    return field;
}

// Tells whether another field already uses the name, compared byte for byte. exceptId lets
// SetField keep a field's own name; CreateField passes 0, which excludes no field that it made,
// because it replaces an id of 0 before the field is stored.
bool NameTaken(const CKivEmbeddedForm& form, const std::string& name, uint32_t exceptId)
{
    return std::any_of(form.fields.begin(), form.fields.end(),
        [&](const CKivEmbeddedField& field) { return field.id != exceptId && field.name == name; });
}

// The parts of a definition that come in, read into the model's forms before anything
// changes, so that a refused part changes nothing.
struct CIncoming
{
    // The flags tell a part that was given from one that was not. A part given but empty, such as
    // an empty permission list, clears what the field holds in SetField, while a part not given
    // stays as it is.
    bool hasDefault = false;
    CKivEmbeddedValue defaultValue;
    bool hasPermissions = false;
    std::vector<KivPermissionStruct> permissions;
    bool hasLimit = false;
    CKivEmbeddedLimit limit;
    bool hasDisplay = false;
    CKivEmbeddedDisplay display;
};

// Reads the optional parts of a definition into out without touching the form. A null pointer
// leaves the part's flag unset. Only a limit can be refused, either for its data type or for a
// part that is not kept; callers must act on false before they change a field.
bool ReadIncoming(uint32_t dataType, const KivValueStruct* defaultValue, const KivPermissionList* permissions,
    const KivFieldLimitStruct* limit, const KivDisplayInstanceList* displayList, CIncoming& out,
    CKivEmbeddedReply& reply)
{
    if (defaultValue != nullptr) {
        out.hasDefault = true;
        KivEmbeddedReadValue(*defaultValue, out.defaultValue);
    }
    if (permissions != nullptr) {
        out.hasPermissions = true;
        if (permissions->permissionList != nullptr) {
            out.permissions.assign(permissions->permissionList, permissions->permissionList + permissions->numItems);
        }
    }
    if (limit != nullptr) {
        out.hasLimit = true;
        // A limit of type null goes with a field of any type; every other one has to be of the
        // field's own type.
        if (limit->dataType != KIV_DATA_TYPE_NULL && limit->dataType != dataType) {
            reply.Error(KIV_EMBEDDED_MSG_BAD_FIELD, "A limit of another data type than its field's");
            return false;
        }
        if (!KivEmbeddedReadLimit(*limit, out.limit)) {
            reply.Error(KIV_EMBEDDED_MSG_NOT_KEPT, "A limit part that the server does not keep");
            return false;
        }
    }
    if (displayList != nullptr) {
        out.hasDisplay = true;
        KivEmbeddedReadDisplay(*displayList, out.display);
    }
    return true;
}

// Each instance given replaces the one of its view; the common properties are replaced.
void MergeDisplay(CKivEmbeddedDisplay& target, CKivEmbeddedDisplay&& given)
{
    target.common = std::move(given.common);
    for (auto& instance : given.instances) {
        // Views that the caller does not mention keep their instance: with views 1 and 2 held and
        // 2 and 3 given, 1 stays, 2 is replaced and 3 is added. If a view is given twice, the last
        // one stays, as the search also sees instances just added.
        const auto found = std::find_if(target.instances.begin(), target.instances.end(),
            [&](const auto& held) { return held.first == instance.first; });
        if (found != target.instances.end()) {
            found->second = std::move(instance.second);
        } else {
            target.instances.push_back(std::move(instance));
        }
    }
}

// Appends a text to the field's diary on a new line: "a" and then "b" give a, a line break and b.
// A null or empty entry adds nothing, so it leaves no blank line behind.
void AddDiaryEntry(CKivEmbeddedField& field, const char* entry)
{
    if (entry == nullptr || *entry == '\0') {
        return;
    }
    if (!field.changeDiary.empty()) {
        field.changeDiary += '\n';
    }
    field.changeDiary += entry;
}

// The user name in the caller's control record, read with the size of its field as the bound.
// control must not be null.
std::string UserOf(const CKivControlStruct* control)
{
    return KivEmbeddedText(control->user, sizeof control->user);
}

// A text block for a text that is not empty; null for an empty one.
bool PutOptionalText(const std::string& text, char*& out)
{
    out = nullptr;
    return text.empty() || (out = KivApiStrDup(text.c_str())) != nullptr;
}

// Copies the permissions into a fresh array held by out. out is cleared first without a release,
// so it must own nothing on entry; the count is set last, so it is 0 after a failed allocation.
bool PutPermissions(const std::vector<KivPermissionStruct>& permissions, KivPermissionList& out)
{
    std::memset(&out, 0, sizeof out);
    if (permissions.empty()) {
        return true;
    }
    out.permissionList =
        static_cast<KivPermissionStruct*>(KivApiAllocArray(permissions.size(), sizeof(KivPermissionStruct)));
    if (out.permissionList == nullptr) {
        return false;
    }
    std::copy(permissions.begin(), permissions.end(), out.permissionList);
    out.numItems = static_cast<uint32_t>(permissions.size());
    return true;
}

// Allocates the item array of a counted list for count items; true for a list not asked for
// or a count of 0.
template <class List, class Item>
bool AllocList(List* list, Item*& items, std::size_t count)
{
    // items refers to a member of the list, so callers have to test the list for null before they
    // name that member, although it is tested here again.
    if (list == nullptr || count == 0) {
        return true;
    }
    items = static_cast<Item*>(KivApiAllocArray(count, sizeof(Item)));
    if (items == nullptr) {
        return false;
    }
    // The count is set only once the array is there, so a list whose allocation failed keeps the
    // count it came with and does not claim items that it lacks.
    list->numItems = static_cast<uint32_t>(count);
    return true;
}

} // namespace

// Returns the parts of a field definition that the caller has a pointer for. Parts that need
// memory are built first, and the plain ones are written only after all of those succeeded. The
// numbers and the timestamp are not cleared at the start, so after an error they hold what the
// caller had there.
int32_t ClientApiGetField(CKivControlStruct* control, const char* form, uint32_t fieldId, char* name,
    KivFieldMappingStruct* mapping, uint32_t* dataType, uint32_t* option, uint32_t* createMode,
    uint32_t* fieldOption, KivValueStruct* defaultValue, KivPermissionList* permissions,
    KivFieldLimitStruct* limit, KivDisplayInstanceList* displayList, char** helpText, int32_t* timestamp,
    char* owner, char* lastChangedBy, char** changeDiary, KivStatusList* status)
{
    KivEmbeddedEmptyNames({name, owner, lastChangedBy});
    KivEmptyRecords(mapping, defaultValue, permissions, limit, displayList, helpText, changeDiary);
    return KivEmbeddedRunOn("GetField", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        const CKivEmbeddedField* field = found != nullptr ? FindFieldOrFail(*found, fieldId, reply) : nullptr;
        if (field == nullptr) {
            return;
        }
        // The chain stops at the first allocation that fails. Outputs after that point are still
        // in the emptied state set at the start, so the release below can cover all of them
        // without knowing how far it got.
        const bool built = (defaultValue == nullptr || KivEmbeddedPutValue(field->defaultValue, *defaultValue)) &&
                           (permissions == nullptr || PutPermissions(field->permissions, *permissions)) &&
                           (limit == nullptr || KivEmbeddedPutLimit(field->limit, *limit)) &&
                           (displayList == nullptr || KivEmbeddedPutDisplay(field->display, *displayList)) &&
                           (helpText == nullptr || PutOptionalText(field->helpText, *helpText)) &&
                           (changeDiary == nullptr || PutOptionalText(field->changeDiary, *changeDiary));
        if (!built) {
            ClientApiFreeValue(defaultValue, false);
            ClientApiFreePermissionList(permissions, false);
            ClientApiFreeFieldLimit(limit, false);
            ClientApiFreeDisplayInstanceList(displayList, false);
            // These texts are released by hand and set to null, so that the caller is not left
            // with a pointer to freed memory.
            for (char** text : {helpText, changeDiary}) {
                if (text != nullptr) {
                    KivApiRelease(*text);
                    *text = nullptr;
                }
            }
            return reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
        if (name != nullptr) {
            KivEmbeddedPutText(field->name, name, KIV_NAME_SIZE);
        }
        if (owner != nullptr) {
            KivEmbeddedPutText(field->owner, owner, KIV_NAME_SIZE);
        }
        if (lastChangedBy != nullptr) {
            KivEmbeddedPutText(field->lastChangedBy, lastChangedBy, KIV_NAME_SIZE);
        }
        if (mapping != nullptr) {
            *mapping = field->mapping;
        }
        for (auto [out, value] : {std::pair{dataType, field->dataType}, std::pair{option, field->option},
                 std::pair{createMode, field->createMode}, std::pair{fieldOption, field->fieldOption}}) {
            if (out != nullptr) {
                *out = value;
            }
        }
        if (timestamp != nullptr) {
            *timestamp = field->timestamp;
        }
    });
}

// Returns the definitions of many fields as parallel lists: item i of each list that the caller
// passes belongs to the same field. With no ids given, all fields come in the form's order;
// otherwise the answer follows the ids given, and an unknown id is no error but a slot whose
// exists flag is unset.
int32_t ClientApiGetMultipleFields(CKivControlStruct* control, const char* form, const KivInternalIdList* ids,
    KivBooleanList* exists, KivInternalIdList* fieldIds, KivNameList* names, KivFieldMappingList* mappings,
    KivUnsignedIntList* dataTypes, KivUnsignedIntList* options, KivUnsignedIntList* createModes,
    KivUnsignedIntList* fieldOptions, KivValueList* defaultValues, KivPermissionListList* permissions,
    KivFieldLimitList* limits, KivDisplayInstanceListList* displayLists, KivTextList* helpTexts,
    KivTimestampList* timestamps, KivAccessNameList* owners, KivAccessNameList* lastChangedBy,
    KivTextList* changeDiaries, KivStatusList* status)
{
    KivEmptyRecords(exists, fieldIds, names, mappings, dataTypes, options, createModes, fieldOptions, defaultValues,
        permissions, limits, displayLists, helpTexts, timestamps, owners, lastChangedBy, changeDiaries);
    // One release for all lists, so that a failure at any point gives back the whole answer. A new
    // output list has to be added here, to KivEmptyRecords above and to the allocation chain
    // below.
    const auto release = [&] {
        ClientApiFreeBooleanList(exists, false);
        ClientApiFreeInternalIdList(fieldIds, false);
        ClientApiFreeNameList(names, false);
        ClientApiFreeFieldMappingList(mappings, false);
        ClientApiFreeUnsignedIntList(dataTypes, false);
        ClientApiFreeUnsignedIntList(options, false);
        ClientApiFreeUnsignedIntList(createModes, false);
        ClientApiFreeUnsignedIntList(fieldOptions, false);
        ClientApiFreeValueList(defaultValues, false);
        ClientApiFreePermissionListList(permissions, false);
        ClientApiFreeFieldLimitList(limits, false);
        ClientApiFreeDispInstListList(displayLists, false);
        ClientApiFreeTextList(helpTexts, false);
        ClientApiFreeTimestampList(timestamps, false);
        ClientApiFreeAccessNameList(owners, false);
        ClientApiFreeAccessNameList(lastChangedBy, false);
        ClientApiFreeTextList(changeDiaries, false);
    };
    return KivEmbeddedRunOn("GetMultipleFields", KivEmbeddedObjectName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
            if (found == nullptr) {
                return;
            }
            // The fields asked for, in order; null for an id that the form does not have.
            std::vector<const CKivEmbeddedField*> fields;
            std::vector<uint32_t> asked;
            if (ids == nullptr || ids->numItems == 0 || ids->internalIdList == nullptr) {
                for (const CKivEmbeddedField& field : found->fields) {
                    // asked runs in step with fields, because a null field cannot supply the id
                    // that the answer still has to show.
                    fields.push_back(&field);
                    asked.push_back(field.id);
                }
            } else {
                asked.assign(ids->internalIdList, ids->internalIdList + ids->numItems);
                for (uint32_t id : asked) {
                    fields.push_back(FindField(*found, id));
                }
            }
            const std::size_t count = fields.size();
            bool built = (exists == nullptr || AllocList(exists, exists->booleanList, count)) &&
                    (fieldIds == nullptr || AllocList(fieldIds, fieldIds->internalIdList, count)) &&
                    (names == nullptr || AllocList(names, names->nameList, count)) &&
                    (mappings == nullptr || AllocList(mappings, mappings->mappingList, count)) &&
                    (dataTypes == nullptr || AllocList(dataTypes, dataTypes->intList, count)) &&
                    (options == nullptr || AllocList(options, options->intList, count)) &&
                    (createModes == nullptr || AllocList(createModes, createModes->intList, count)) &&
                    (fieldOptions == nullptr || AllocList(fieldOptions, fieldOptions->intList, count)) &&
                    (defaultValues == nullptr || AllocList(defaultValues, defaultValues->valueList, count)) &&
                    (permissions == nullptr || AllocList(permissions, permissions->permissionListList, count)) &&
                    (limits == nullptr || AllocList(limits, limits->fieldLimitList, count)) &&
                    (displayLists == nullptr || AllocList(displayLists, displayLists->dInstanceListList, count)) &&
                    (helpTexts == nullptr || AllocList(helpTexts, helpTexts->textList, count)) &&
                    (timestamps == nullptr || AllocList(timestamps, timestamps->timestampList, count)) &&
                    (owners == nullptr || AllocList(owners, owners->nameList, count)) &&
                    (lastChangedBy == nullptr || AllocList(lastChangedBy, lastChangedBy->nameList, count)) &&
                    (changeDiaries == nullptr || AllocList(changeDiaries, changeDiaries->textList, count));
            for (std::size_t i = 0; built && i < count; ++i) {
                if (fieldIds != nullptr) {
                    // Written before the test for a missing field, so the caller sees the id it
                    // asked for in that slot too.
                    fieldIds->internalIdList[i] = asked[i];
                }
                const CKivEmbeddedField* field = fields[i];
                if (field == nullptr) {
                    // The other lists keep what the allocation put in this slot, so a missing
                    // field reads as unset only because KivApiAllocArray is relied on to return
                    // zeroed memory.
                    continue;
                }
                if (exists != nullptr) {
                    exists->booleanList[i] = 1;
                }
                if (names != nullptr) {
                    KivEmbeddedPutText(field->name, names->nameList[i], KIV_NAME_SIZE);
                }
                if (mappings != nullptr) {
                    mappings->mappingList[i] = field->mapping;
                }
                for (auto [list, value] : {std::pair{dataTypes, field->dataType}, std::pair{options, field->option},
                         std::pair{createModes, field->createMode}, std::pair{fieldOptions, field->fieldOption}}) {
                    if (list != nullptr) {
                        list->intList[i] = value;
                    }
                }
                if (timestamps != nullptr) {
                    timestamps->timestampList[i] = static_cast<uint32_t>(field->timestamp);
                }
                if (owners != nullptr) {
                    KivEmbeddedPutText(field->owner, owners->nameList[i], KIV_NAME_SIZE);
                }
                if (lastChangedBy != nullptr) {
                    KivEmbeddedPutText(field->lastChangedBy, lastChangedBy->nameList[i], KIV_NAME_SIZE);
                }
                built = (defaultValues == nullptr ||
                            KivEmbeddedPutValue(field->defaultValue, defaultValues->valueList[i])) &&
                        (permissions == nullptr ||
                            PutPermissions(field->permissions, permissions->permissionListList[i])) &&
                        (limits == nullptr || KivEmbeddedPutLimit(field->limit, limits->fieldLimitList[i])) &&
                        (displayLists == nullptr ||
                            KivEmbeddedPutDisplay(field->display, displayLists->dInstanceListList[i])) &&
                        (helpTexts == nullptr || PutOptionalText(field->helpText, helpTexts->textList[i])) &&
                        (changeDiaries == nullptr || PutOptionalText(field->changeDiary, changeDiaries->textList[i]));
            }
            if (!built) {
                release();
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}

// Changes the parts of a field that are given and keeps the rest; a null pointer means no change.
// Form, field, name and incoming parts are all checked before the first assignment, so a refused
// call leaves the field as it was. The data type cannot be changed here.
int32_t ClientApiSetField(CKivControlStruct* control, const char* form, uint32_t fieldId, const char* newName,
    const KivFieldMappingStruct* mapping, const uint32_t* option, const uint32_t* createMode,
    const uint32_t* fieldOption, const KivValueStruct* defaultValue, const KivPermissionList* permissions,
    const KivFieldLimitStruct* limit, const KivDisplayInstanceList* displayList, const char* helpText,
    const char* owner, const char* diaryEntry, uint32_t saveMode, KivStatusList* status)
{
    return KivEmbeddedRunOn("SetField", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        CKivEmbeddedField* field = found != nullptr ? FindFieldOrFail(*found, fieldId, reply) : nullptr;
        if (field == nullptr) {
            return;
        }
        const std::string name = newName != nullptr ? KivEmbeddedText(newName, KIV_NAME_SIZE) : field->name;
        // The field's own id is excepted, so passing the name that it already has is no conflict.
        if (name.empty() || NameTaken(*found, name, fieldId)) {
            return reply.Error(KIV_EMBEDDED_MSG_FIELD_EXISTS, "A field of this name exists already: " + name);
        }
        CIncoming incoming;
        if (!ReadIncoming(field->dataType, defaultValue, permissions, limit, displayList, incoming, reply)) {
            return;
        }
        field->name = name;
        if (mapping != nullptr) {
            field->mapping = *mapping;
        }
        for (auto [target, value] :
            {std::pair{&field->option, option}, std::pair{&field->createMode, createMode},
                std::pair{&field->fieldOption, fieldOption}}) {
            if (value != nullptr) {
                *target = *value;
            }
        }
        if (incoming.hasDefault) {
            field->defaultValue = incoming.defaultValue;
        }
        if (incoming.hasPermissions) {
            field->permissions = incoming.permissions;
        }
        if (incoming.hasLimit) {
            field->limit = incoming.limit;
            // Runs after the new limit is stored, because it gets only the field and so sees the
            // limit through it.
            KivEmbeddedApplyLimitChecks(*field);
        }
        if (incoming.hasDisplay) {
            // With KIV_FIELD_SAVE_ALL the list given becomes the whole display, and views that it
            // leaves out are gone; with any other mode the views given are replaced or added and
            // the rest stay.
            if (saveMode == KIV_FIELD_SAVE_ALL) {
                field->display = std::move(incoming.display);
            } else {
                MergeDisplay(field->display, std::move(incoming.display));
            }
        }
        // An empty help text clears the stored one, whereas an empty owner below is taken as no
        // owner given.
        if (helpText != nullptr) {
            field->helpText = helpText;
        }
        if (owner != nullptr && *owner != '\0') {
            field->owner = KivEmbeddedText(owner, KIV_NAME_SIZE);
        }
        AddDiaryEntry(*field, diaryEntry);
        // Every accepted call stamps the user and the time, even one that passed no part to
        // change.
        field->lastChangedBy = UserOf(control);
        field->timestamp = static_cast<int32_t>(std::time(nullptr));
    });
}

// Adds a field to a form. The definition is built in a local field and appended last, so a refusal
// leaves the form unchanged. fieldId goes both ways: it brings in the id wanted, with 0 or a null
// pointer to let the server choose, and takes back the id used. The unnamed number is ignored.
int32_t ClientApiCreateField(CKivControlStruct* control, const char* form, uint32_t* fieldId, uint32_t,
    const char* name, const KivFieldMappingStruct* mapping, uint32_t dataType, uint32_t option, uint32_t createMode,
    uint32_t fieldOption, const KivValueStruct* defaultValue, const KivPermissionList* permissions,
    const KivFieldLimitStruct* limit, const KivDisplayInstanceList* displayList, const char* helpText,
    const char* owner, const char* diaryEntry, KivStatusList* status)
{
    return KivEmbeddedRunOn("CreateField", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        if (found == nullptr) {
            return;
        }
        CKivEmbeddedField field;
        field.name = name != nullptr ? KivEmbeddedText(name, KIV_NAME_SIZE) : std::string();
        field.id = fieldId != nullptr ? *fieldId : 0;
        field.dataType = dataType;
        if (field.name.empty() || !KivFieldTakesType(dataType)) {
            return reply.Error(KIV_EMBEDDED_MSG_BAD_FIELD, "A field definition that the server refuses");
        }
        // The id is tested for a clash only when the caller chose one; 0 stands for a free choice
        // and is replaced below.
        if (NameTaken(*found, field.name, 0) || (field.id != 0 && FindField(*found, field.id) != nullptr)) {
            return reply.Error(KIV_EMBEDDED_MSG_FIELD_EXISTS, "A field of this id or name exists already");
        }
        CIncoming incoming;
        if (!ReadIncoming(dataType, defaultValue, permissions, limit, displayList, incoming, reply)) {
            return;
        }
        if (field.id == 0) {
            // Ids that the server hands out lie above those that definitions choose.
            uint32_t highest = 536870911;
            // The new id is one above the highest in use, starting at 536870912: with ids 8 and
            // 536870915 in the form it is 536870916. If the field with the highest id is deleted,
            // its id can be given out again.
            for (const CKivEmbeddedField& other : found->fields) {
                highest = std::max(highest, other.id);
            }
            field.id = highest + 1;
        }
        if (mapping != nullptr) {
            field.mapping = *mapping;
        }
        field.option = option;
        field.createMode = createMode;
        field.fieldOption = fieldOption;
        // Unlike in SetField the flags are not looked at: a part not given is stored in the
        // default state that CIncoming starts with.
        field.defaultValue = incoming.defaultValue;
        field.permissions = incoming.permissions;
        field.limit = incoming.limit;
        KivEmbeddedApplyLimitChecks(field);
        field.display = std::move(incoming.display);
        field.helpText = helpText != nullptr ? helpText : "";
        field.owner = owner != nullptr && *owner != '\0' ? KivEmbeddedText(owner, KIV_NAME_SIZE) : UserOf(control);
        AddDiaryEntry(field, diaryEntry);
        field.lastChangedBy = UserOf(control);
        field.timestamp = static_cast<int32_t>(std::time(nullptr));
        if (fieldId != nullptr) {
            *fieldId = field.id;
        }
        found->fields.push_back(std::move(field));
    });
}

// Removes a field together with its values in the form's entries. The field is looked up first
// because erase_if would pass over an unknown id without a sign.
int32_t ClientApiDeleteField(CKivControlStruct* control, const char* form, uint32_t fieldId, uint32_t,
    KivStatusList* status)
{
    return KivEmbeddedRunOn("DeleteField", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        if (found == nullptr || FindFieldOrFail(*found, fieldId, reply) == nullptr) {
            return;
        }
        std::erase_if(found->fields, [fieldId](const CKivEmbeddedField& field) { return field.id == fieldId; });
        // The values have to go too, as CreateField can hand out the same id again and the new
        // field would otherwise show old values.
        for (CKivEmbeddedEntry& entry : found->entries) {
            entry.values.erase(fieldId);
        }
    });
}

// Gives the server's character set as a text. The buffer must have KIV_CHARSET_SIZE bytes, which
// are all cleared before the call runs, so a failure leaves an empty text.
int32_t ClientApiGetCharsetInfo(CKivControlStruct* control, char* charset, KivStatusList* status)
{
    if (charset != nullptr) {
        std::memset(charset, 0, KIV_CHARSET_SIZE);
    }
    return KivEmbeddedRun("GetCharsetInfo", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply&) {
        if (charset != nullptr) {
            KivEmbeddedPutText(server.GetCharset(), charset, KIV_CHARSET_SIZE);
        }
    });
}

namespace {

// Shared by the four calls below: appends a record of the call to the model's list and does
// nothing else to the form. Calls that lack an argument pass 0 for it. For an unknown form nothing
// is recorded, and the error in the reply is the only sign of it, as nothing is returned.
void RecordFieldCall(CKivEmbeddedModel& server, const char* call, int32_t code, const char* form, uint32_t id1,
    uint32_t id2, int32_t value1, int32_t value2, CKivEmbeddedReply& reply)
{
    const CKivEmbeddedForm* found = FindForm(server, form, reply);
    if (found != nullptr) {
        server.GetFieldCalls().push_back({call, code, found->name, id1, id2, value1, value2});
    }
}

} // namespace

// Takes a single value, recorded as the first one, with 0 as the second.
int32_t ClientApiEntryFieldCallA(CKivControlStruct* control, int32_t code, const char* form, uint32_t id1,
    uint32_t id2, int32_t value, KivStatusList* status)
{
    return KivEmbeddedRunOn("EntryFieldCallA", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        RecordFieldCall(server, "A", code, form, id1, id2, value, 0, reply);
    });
}

int32_t ClientApiEntryFieldCallB(CKivControlStruct* control, int32_t code, const char* form, uint32_t id1,
    uint32_t id2, int32_t value1, int32_t value2, KivStatusList* status)
{
    return KivEmbeddedRunOn("EntryFieldCallB", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        RecordFieldCall(server, "B", code, form, id1, id2, value1, value2, reply);
    });
}

// Takes no values, so both are recorded as 0.
int32_t ClientApiEntryFieldCallC(CKivControlStruct* control, int32_t code, const char* form, uint32_t id1,
    uint32_t id2, KivStatusList* status)
{
    return KivEmbeddedRunOn("EntryFieldCallC", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        RecordFieldCall(server, "C", code, form, id1, id2, 0, 0, reply);
    });
}

// Records the call like the others and then returns the ids that the model keeps for the form. It
// takes one id, so the second is recorded as 0. A form without ids gives an empty list.
int32_t ClientApiEntryFieldCallD(CKivControlStruct* control, int32_t code, const char* form, uint32_t id1,
    int32_t value, KivInternalIdList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRunOn("EntryFieldCallD", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        RecordFieldCall(server, "D", code, form, id1, 0, value, 0, reply);
        // RecordFieldCall returns nothing, so an unknown form has to be noticed here, through the
        // reply, before the ids are looked up.
        if (reply.Failed() || out == nullptr) {
            return;
        }
        const std::vector<uint32_t>& ids = server.GetFieldCallIds()[KivEmbeddedText(form, KIV_NAME_SIZE)];
        if (!AllocList(out, out->internalIdList, ids.size())) {
            return reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
        std::copy(ids.begin(), ids.end(), out->internalIdList);
    });
}
