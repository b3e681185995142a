// The embedded servers' answers to the calls on the entries of a form and to the named-text
// calls.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedforms.h"
#include "platform/kivapi/server/kivembeddedquery.h"
#include "platform/ncmn/osutil.h"

namespace {

// Size in bytes of the buffers for named texts. ServerCall173 clears this many bytes, so a
// caller's buffer must be at least this large.
constexpr std::size_t kNamedTextSize = 256;

// Looks up a form for the calls that change it. A null name is searched as an empty one. On null
// the reply already holds the error, so callers just return. A const model, which the reading
// calls make with std::as_const, picks the overload below instead.
CKivEmbeddedForm* FindForm(CKivEmbeddedModel& server, const char* form, CKivEmbeddedReply& reply)
{
    const std::string name = form == nullptr ? std::string() : KivEmbeddedText(form, KIV_NAME_SIZE);
    CKivEmbeddedForm* found = server.GetForms().Find(name);
    if (found == nullptr) {
        reply.Error(KIV_MSG_NO_SUCH_FORM, "No form of this name: " + name);
    }
    return found;
}

// As FindForm, for the calls that only read the entries: the form keeps its entry index.
const CKivEmbeddedForm* FindForm(const CKivEmbeddedModel& server, const char* form, CKivEmbeddedReply& reply)
{
    const std::string name = form == nullptr ? std::string() : KivEmbeddedText(form, KIV_NAME_SIZE);
    const CKivEmbeddedForm* found = server.GetForms().Find(name);
    if (found == nullptr) {
        reply.Error(KIV_MSG_NO_SUCH_FORM, "No form of this name: " + name);
    }
    return found;
}

// The field ids asked for; null for every field that holds a value. False (reply filled)
// for an id that the form does not have.
bool ReadFieldIds(const CKivEmbeddedForm& form, const KivInternalIdList* list,
    std::optional<std::vector<uint32_t>>& out, CKivEmbeddedReply& reply)
{
    out.reset();
    // Null and empty lists both leave out unset, which PutFieldValues takes as every field that
    // holds a value; a list that is set therefore has at least one id.
    if (list == nullptr || list->internalIdList == nullptr || list->numItems == 0) {
        return true;
    }
    out.emplace(list->internalIdList, list->internalIdList + list->numItems);
    return std::all_of(out->begin(), out->end(), [&](uint32_t id) { return KivEmbeddedCheckField(form, id, reply); });
}

// Joins the parts of an entry id with '|' into the form in which it is compared with the entries'
// ids: parts 000000000000012 and 000000000000034 give 000000000000012|000000000000034. A null or
// empty id gives an empty text, which is then searched like any other.
std::string IdText(const KivEntryIdStruct* id)
{
    std::string text;
    for (uint32_t i = 0; id != nullptr && id->entryIdList != nullptr && i < id->numItems; ++i) {
        if (i > 0) {
            text += '|';
        }
        text += KivEmbeddedText(id->entryIdList[i], KIV_ENTRY_ID_PART_SIZE);
    }
    return text;
}

// Scans the entries for the joined id, for the calls that change or delete one. The pointer leads
// into form.entries, so it holds only until an entry is added or removed. Null means that the
// reply has been filled.
CKivEmbeddedEntry* FindEntry(CKivEmbeddedForm& form, const KivEntryIdStruct* id, CKivEmbeddedReply& reply)
{
    const std::string text = IdText(id);
    for (CKivEmbeddedEntry& entry : form.entries) {
        if (entry.id == text) {
            return &entry;
        }
    }
    reply.Error(KIV_EMBEDDED_MSG_NO_ENTRY, "No entry " + text + " in form " + form.name);
    return nullptr;
}

// As FindEntry, for the calls that only read: the form's index finds the entry.
const CKivEmbeddedEntry* FindEntry(const CKivEmbeddedForm& form, const KivEntryIdStruct* id, CKivEmbeddedReply& reply)
{
    const std::string text = IdText(id);
    const CKivEmbeddedEntry* found = form.entryIndex.FindId(form.entries, text);
    if (found == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_ENTRY, "No entry " + text + " in form " + form.name);
    }
    return found;
}

// Writes an entry id as a list with one part. Only the bytes of the text are copied, so a shorter
// id gets its terminator from the block itself, which relies on KivApiAllocArray returning zeroed
// memory. False means that the allocation failed and the count was not touched.
bool PutEntryId(const std::string& text, KivEntryIdStruct& out)
{
    out.entryIdList = static_cast<KivEntryIdPart*>(KivApiAllocArray(1, sizeof(KivEntryIdPart)));
    if (out.entryIdList == nullptr) {
        return false;
    }
    out.numItems = 1;
    // The part is a fixed field: an id of 16 characters or more fills it without a
    // terminator, as a peer may send it, and readers must refuse it.
    std::memcpy(out.entryIdList[0], text.data(), std::min(text.size(), KIV_ENTRY_ID_PART_SIZE));
    return true;
}

// Tells whether a value keeps to its field's limits. For character types maxLength counts bytes,
// not characters, and 0 means no limit: with maxLength 5, a text of 5 bytes passes and one of 6
// fails. Other types are held to a range, both ends included, if the field has one.
bool WithinLimits(const CKivEmbeddedField& field, const CKivEmbeddedProp& value)
{
    if (KivIsCharValueType(value.dataType)) {
        return field.maxLength == 0 || value.text.size() <= field.maxLength;
    }
    if (!field.hasRange) {
        return true;
    }
    const double number = value.dataType == KIV_DATA_TYPE_REAL ? value.real : value.number;
    return number >= field.rangeLow && number <= field.rangeHigh;
}

// The values of a field-value list that comes in, checked against the form's fields.
bool ReadValues(const CKivEmbeddedForm& form, const KivFieldValueList* list, bool checkLimits,
    std::vector<CKivEmbeddedProp>& out, CKivEmbeddedReply& reply)
{
    for (uint32_t i = 0; list != nullptr && list->fieldValueList != nullptr && i < list->numItems; ++i) {
        const KivFieldValueStruct& record = list->fieldValueList[i];
        const CKivEmbeddedField* field = KivEmbeddedFindField(form, record.fieldId);
        if (field == nullptr) {
            return KivEmbeddedCheckField(form, record.fieldId, reply);
        }
        CKivEmbeddedProp value;
        KivEmbeddedReadValue(record.value, value);
        value.id = record.fieldId;
        // A null value fits a field of any type: SetEntry uses it to clear the field, and
        // CreateEntry skips it.
        if (value.dataType != KIV_DATA_TYPE_NULL && value.dataType != field->dataType) {
            reply.Error(KIV_EMBEDDED_MSG_WRONG_TYPE, "A value of data type " + std::to_string(record.value.dataType)
                + " for field " + field->name);
            return false;
        }
        // GetEntryByValues passes false, so that values outside the limits can still be searched
        // for; the calls that store values pass true.
        if (checkLimits && !WithinLimits(*field, value)) {
            reply.Error(KIV_EMBEDDED_MSG_OUT_OF_LIMITS, "A value outside the limits of field " + field->name);
            return false;
        }
        out.push_back(std::move(value));
    }
    return true;
}

// The values of the fields asked for, in that order (a null value where a field holds none),
// or of every field that holds one, in the form's order.
bool PutFieldValues(const CKivEmbeddedForm& form, const CKivEmbeddedEntry& entry,
    const std::optional<std::vector<uint32_t>>& fieldIds, KivFieldValueList& out)
{
    std::vector<CKivEmbeddedProp> values;
    if (fieldIds) {
        for (uint32_t id : *fieldIds) {
            // A field without a value still takes its place in the answer, and an id asked for
            // twice is answered twice. The record's field id comes from the value, so a null value
            // too has to carry the id asked for.
            values.push_back(KivEmbeddedValueOf(entry, id));
        }
    } else {
        for (const CKivEmbeddedField& field : form.fields) {
            if (entry.values.count(field.id) != 0) {
                values.push_back(entry.values.at(field.id));
            }
        }
    }
    // Cleared first, so that no values give an empty list and a failed allocation leaves a count
    // of 0. Nothing is released here, so out must own nothing on entry.
    std::memset(&out, 0, sizeof out);
    if (values.empty()) {
        return true;
    }
    out.fieldValueList = static_cast<KivFieldValueStruct*>(KivApiAllocArray(values.size(), sizeof(KivFieldValueStruct)));
    if (out.fieldValueList == nullptr) {
        return false;
    }
    out.numItems = static_cast<uint32_t>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        out.fieldValueList[i].fieldId = values[i].id;
        if (!KivEmbeddedPutValue(values[i], out.fieldValueList[i].value)) {
            return false;
        }
    }
    return true;
}

bool CheckColumns(const CKivEmbeddedForm& form, const KivEntryListFieldList* fields, CKivEmbeddedReply& reply)
{
    for (uint32_t i = 0; fields != nullptr && fields->fieldsList != nullptr && i < fields->numItems; ++i) {
        if (!KivEmbeddedCheckField(form, fields->fieldsList[i].fieldId, reply)) {
            return false;
        }
    }
    return true;
}

std::string DisplayText(const CKivEmbeddedProp& value)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        return {};
    case KIV_DATA_TYPE_REAL: {
        char text[64];
        // With %g a number keeps six significant digits and may switch to an exponent: 1234567.0
        // shows as 1.23457e+06.
        std::snprintf(text, sizeof text, "%g", value.real);
        return text;
    }
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
        // Shown as unsigned, so a mask whose top bit is set does not come out negative:
        // -2147483648 shows as 2147483648.
        return std::to_string(static_cast<uint32_t>(value.number));
    default:
        return KivIsCharValueType(value.dataType) || value.dataType == KIV_DATA_TYPE_DECIMAL
            ? value.text : std::to_string(value.number);
    }
}

// The field whose value a row shows when no entry-list fields are given.
constexpr uint32_t kShortDescriptionField = 8;

// Builds the text of one row. Without columns it is the value of kShortDescriptionField, or the
// entry id if the entry holds no such value. With columns, each value is cut or padded to its
// column's width and followed by the column's separator, also after the last column.
std::string RowText(const CKivEmbeddedEntry& entry, const KivEntryListFieldList* fields)
{
    if (fields == nullptr || fields->fieldsList == nullptr || fields->numItems == 0) {
        const CKivEmbeddedProp description = KivEmbeddedValueOf(entry, kShortDescriptionField);
        return description.dataType == KIV_DATA_TYPE_NULL ? entry.id : DisplayText(description);
    }
    std::string row;
    for (uint32_t i = 0; i < fields->numItems; ++i) {
        const KivEntryListFieldStruct& column = fields->fieldsList[i];
        const std::string text = DisplayText(KivEmbeddedValueOf(entry, column.fieldId));
        // The cap keeps the width within int and bounds the padding that one column can add,
        // whatever width the caller sends.
        const int width = static_cast<int>(std::min<uint32_t>(column.columnWidth, 4096));
        // taken must not exceed width, since the padding below is width - taken and a negative
        // result would turn into a huge count. With width 10, a 7-byte text taken whole is
        // followed by 3 spaces.
        const int taken = OSFindPlatformStringLength(text.c_str(), width);
        row.append(text, 0, static_cast<std::size_t>(taken));
        row.append(static_cast<std::size_t>(width - taken), ' ');
        const std::string separator = KivEmbeddedText(column.separator, sizeof column.separator);
        for (std::size_t s = 0; s < separator.size(); ++s) {
            // A separator may spell a tab as a backslash and a 't'. The pair becomes one tab, and
            // the extra step skips the 't'. A backslash at the very end has nothing to pair with,
            // so it stays as it is.
            if (separator.compare(s, 2, "\\t") == 0) {
                row += '\t';
                ++s;
            } else {
                row += separator[s];
            }
        }
    }
    return row;
}

// Fills one row per entry with its id and display text. out must come in emptied, because it is
// left alone when there are no entries. After a failed allocation the rows made so far stay in out
// for the caller to release.
bool PutEntryList(const std::vector<const CKivEmbeddedEntry*>& entries, const KivEntryListFieldList* fields,
    KivEntryListList& out)
{
    if (entries.empty()) {
        return true;
    }
    out.entryList = static_cast<KivEntryListStruct*>(KivApiAllocArray(entries.size(), sizeof(KivEntryListStruct)));
    if (out.entryList == nullptr) {
        return false;
    }
    // Set before the rows are filled, so that the release after a failure reaches the finished
    // ones; rows not yet filled have to hold null pointers, as zeroed memory does.
    out.numItems = static_cast<uint32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        KivEntryListStruct& row = out.entryList[i];
        if (!PutEntryId(entries[i]->id, row.entryId)
            || (row.shortDesc = KivApiStrDup(RowText(*entries[i], fields).c_str())) == nullptr) {
            return false;
        }
    }
    return true;
}

// Fills one row per entry with its id and its own field-value list. The columns serve here only as
// field ids; widths and separators have no effect. Without columns a row carries the fields that
// its entry holds, so rows can differ in length.
bool PutEntryListValues(const CKivEmbeddedForm& form, const std::vector<const CKivEmbeddedEntry*>& entries,
    const KivEntryListFieldList* fields, KivEntryListFieldValueList& out)
{
    std::optional<std::vector<uint32_t>> fieldIds;
    if (fields != nullptr && fields->fieldsList != nullptr && fields->numItems > 0) {
        fieldIds.emplace();
        for (uint32_t i = 0; i < fields->numItems; ++i) {
            fieldIds->push_back(fields->fieldsList[i].fieldId);
        }
    }
    if (entries.empty()) {
        return true;
    }
    out.entryList = static_cast<KivEntryListFieldValueStruct*>(
        KivApiAllocArray(entries.size(), sizeof(KivEntryListFieldValueStruct)));
    if (out.entryList == nullptr) {
        return false;
    }
    out.numItems = static_cast<uint32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        KivEntryListFieldValueStruct& row = out.entryList[i];
        if (!PutEntryId(entries[i]->id, row.entryId)) {
            return false;
        }
        row.entryValues = static_cast<KivFieldValueList*>(KivApiAlloc(sizeof(KivFieldValueList)));
        if (row.entryValues == nullptr || !PutFieldValues(form, *entries[i], fieldIds, *row.entryValues)) {
            return false;
        }
    }
    return true;
}

void OutOfMemory(CKivEmbeddedReply& reply)
{
    reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
}

} // namespace

// Runs a query on a form and returns the entries found as rows of id and text. Form, columns and
// query are checked in that order, and the first failure ends the call with its own error. The
// option argument is ignored.
int32_t ClientApiGetListEntry(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields,
    const KivSortList* sort, uint32_t first, uint32_t maximum, unsigned char /*option*/,
    KivEntryListList* out, uint32_t* matches, KivStatusList* status)
{
    KivEmptyRecords(out, matches);
    return KivEmbeddedRunOn("GetListEntry", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedForm* found = FindForm(std::as_const(server), form, reply);
        std::vector<const CKivEmbeddedEntry*> entries;
        uint32_t count = 0;
        if (found == nullptr || !CheckColumns(*found, fields, reply)
            || !KivEmbeddedRunQuery(*found, CKivEmbeddedQuery{qualifier, sort, first, maximum}, entries, count, reply)) {
            return;
        }
        if (out != nullptr && !PutEntryList(entries, fields, *out)) {
            ClientApiFreeEntryList(out, false);
            return OutOfMemory(reply);
        }
        // The count comes from the query, not from the number of rows, and is given even if the
        // caller asked for no rows. After a failure it stays as KivEmptyRecords left it.
        if (matches != nullptr) {
            *matches = count;
        }
    });
}

// As GetListEntry, but each row carries field values instead of a text, so no display conversion,
// width or separator is applied.
int32_t ClientApiGetListEntryWithFields(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields,
    const KivSortList* sort, uint32_t first, uint32_t maximum, unsigned char /*option*/,
    KivEntryListFieldValueList* out, uint32_t* matches, KivStatusList* status)
{
    KivEmptyRecords(out, matches);
    return KivEmbeddedRunOn("GetListEntryWithFields", KivEmbeddedObjectName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const CKivEmbeddedForm* found = FindForm(std::as_const(server), form, reply);
            std::vector<const CKivEmbeddedEntry*> entries;
            uint32_t count = 0;
            if (found == nullptr || !CheckColumns(*found, fields, reply)
                || !KivEmbeddedRunQuery(*found, CKivEmbeddedQuery{qualifier, sort, first, maximum}, entries, count, reply)) {
                return;
            }
            if (out != nullptr && !PutEntryListValues(*found, entries, fields, *out)) {
                ClientApiFreeEntryListFieldValueList(out, false);
                return OutOfMemory(reply);
            }
            if (matches != nullptr) {
                *matches = count;
            }
        });
}

// A variant of GetListEntry without a sort list or a count of matches. word5 and word7 go to the
// query where the other list calls pass first and maximum, and the flag is ignored.
int32_t ClientApiGetListEntryB(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields, uint32_t word5,
    unsigned char /*flag*/, KivEntryListList* out, uint32_t word7, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRunOn("GetListEntryB", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedForm* found = FindForm(std::as_const(server), form, reply);
        std::vector<const CKivEmbeddedEntry*> entries;
        uint32_t count = 0;
        if (found == nullptr || !CheckColumns(*found, fields, reply)
            || !KivEmbeddedRunQuery(*found, CKivEmbeddedQuery{qualifier, nullptr, word5, word7}, entries, count, reply)) {
            return;
        }
        if (out != nullptr && !PutEntryList(entries, fields, *out)) {
            ClientApiFreeEntryList(out, false);
            OutOfMemory(reply);
        }
    });
}

// Fetches several entries by id in one call. Slot i of both lists answers ids->entryIdList[i]; an
// id that has no entry is not an error but leaves its flag unset and its value list empty. Nothing
// is returned unless the caller takes both lists.
int32_t ClientApiGetMultipleEntries(CKivControlStruct* control, const char* form,
    const KivEntryIdList* ids, const KivInternalIdList* fieldIds, KivBooleanList* exists,
    KivFieldValueListList* values, KivStatusList* status)
{
    KivEmptyRecords(exists, values);
    return KivEmbeddedRunOn("GetMultipleEntries", KivEmbeddedObjectName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const CKivEmbeddedForm* found = FindForm(std::as_const(server), form, reply);
            std::optional<std::vector<uint32_t>> asked;
            if (found == nullptr || !ReadFieldIds(*found, fieldIds, asked, reply)) {
                return;
            }
            const uint32_t count = ids != nullptr && ids->entryIdList != nullptr ? ids->numItems : 0;
            if (count == 0 || exists == nullptr || values == nullptr) {
                return;
            }
            // Only entries that are found get written below, so the flag 0 and the empty list of
            // the others come from the allocation, which has to be zeroed.
            exists->booleanList = static_cast<unsigned char*>(KivApiAllocArray(count, 1));
            values->valueListList = static_cast<KivFieldValueList*>(KivApiAllocArray(count, sizeof(KivFieldValueList)));
            bool built = exists->booleanList != nullptr && values->valueListList != nullptr;
            if (built) {
                exists->numItems = count;
                values->numItems = count;
            }
            for (uint32_t i = 0; built && i < count; ++i) {
                // FindEntry reports a missing id as an error; this throwaway reply takes it, so
                // that one missing entry does not fail the whole call.
                CKivEmbeddedReply ignored;
                if (const CKivEmbeddedEntry* entry = FindEntry(*found, &ids->entryIdList[i], ignored)) {
                    exists->booleanList[i] = 1;
                    built = PutFieldValues(*found, *entry, asked, values->valueListList[i]);
                }
            }
            if (!built) {
                ClientApiFreeBooleanList(exists, false);
                ClientApiFreeFieldValueListList(values, false);
                OutOfMemory(reply);
            }
        });
}

// Reads one entry by id. The form, the field ids and the entry are checked even when out is null,
// so a bad id is reported then too.
int32_t ClientApiGetEntry(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, const KivInternalIdList* fieldIds, KivFieldValueList* out,
    KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRunOn("GetEntry", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedForm* found = FindForm(std::as_const(server), form, reply);
        std::optional<std::vector<uint32_t>> asked;
        const CKivEmbeddedEntry* entry = nullptr;
        if (found == nullptr || !ReadFieldIds(*found, fieldIds, asked, reply)
            || (entry = FindEntry(*found, id, reply)) == nullptr) {
            return;
        }
        if (out != nullptr && !PutFieldValues(*found, *entry, asked, *out)) {
            ClientApiFreeFieldValueList(out, false);
            OutOfMemory(reply);
        }
    });
}

// Finds one entry by id or, without an id, by values, and returns its fields as GetEntry does.
// With an id the values play no part in the search, though one with an unknown field or a wrong
// type still fails the call.
int32_t ClientApiGetEntryByValues(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, const KivFieldValueList* values, const KivInternalIdList* fieldIds,
    KivFieldValueList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRunOn("GetEntryByValues", KivEmbeddedObjectName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const CKivEmbeddedForm* found = FindForm(std::as_const(server), form, reply);
            std::optional<std::vector<uint32_t>> asked;
            std::vector<CKivEmbeddedProp> given;
            if (found == nullptr || !ReadFieldIds(*found, fieldIds, asked, reply)
                || !ReadValues(*found, values, false, given, reply)) {
                return;
            }
            const CKivEmbeddedEntry* entry = nullptr;
            if (id != nullptr && id->numItems > 0) {
                entry = FindEntry(*found, id, reply);
            } else {
                for (const CKivEmbeddedEntry& candidate : found->entries) {
                    // The first entry in the form's order that matches on every given value is
                    // taken, and the scan stops there. With no values given all_of is true at
                    // once, so the form's first entry is the answer.
                    if (std::all_of(given.begin(), given.end(), [&](const CKivEmbeddedProp& value) {
                            return KivEmbeddedCompare(KivEmbeddedValueOf(candidate, value.id), value) == 0;
                        })) {
                        entry = &candidate;
                        break;
                    }
                }
                if (entry == nullptr) {
                    reply.Error(KIV_EMBEDDED_MSG_NO_ENTRY, "No entry holds these values in form " + found->name);
                }
            }
            if (entry != nullptr && out != nullptr && !PutFieldValues(*found, *entry, asked, *out)) {
                ClientApiFreeFieldValueList(out, false);
                OutOfMemory(reply);
            }
        });
}

// Reads the value of a single field. A field that the form has but the entry does not fill is
// answered with a null value, not with an error.
int32_t ClientApiGetEntryFields(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, uint32_t fieldId, KivValueStruct* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRunOn("GetEntryFields", KivEmbeddedObjectName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            const CKivEmbeddedForm* found = FindForm(std::as_const(server), form, reply);
            const CKivEmbeddedEntry* entry = nullptr;
            if (found == nullptr || !KivEmbeddedCheckField(*found, fieldId, reply)
                || (entry = FindEntry(*found, id, reply)) == nullptr) {
                return;
            }
            if (out != nullptr && !KivEmbeddedPutValue(KivEmbeddedValueOf(*entry, fieldId), *out)) {
                OutOfMemory(reply);
            }
        });
}

// Adds an entry with the next number as its id. The checks and the id block for the caller come
// before the change, so a refused call adds nothing and uses up no number.
int32_t ClientApiCreateEntry(CKivControlStruct* control, const char* form,
    const KivFieldValueList* values, KivEntryIdStruct* newId, KivStatusList* status)
{
    KivEmptyRecords(newId);
    return KivEmbeddedRunOn("CreateEntry", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        std::vector<CKivEmbeddedProp> given;
        if (found == nullptr || !ReadValues(*found, values, true, given, reply)) {
            return;
        }
        char number[16];
        // Fifteen digits with leading zeros, which together with the terminator fill the 16 bytes:
        // after entry 41 the id is 000000000000042.
        std::snprintf(number, sizeof number, "%015u", found->lastEntryNumber + 1);
        if (newId != nullptr && !PutEntryId(number, *newId)) {
            return OutOfMemory(reply);
        }
        CKivEmbeddedEntry entry;
        entry.id = number;
        for (const CKivEmbeddedProp& value : given) {
            // A null is left out, since a field without a value has no item in entry.values. If a
            // field is given twice, the later value that is not null stays.
            if (value.dataType != KIV_DATA_TYPE_NULL) {
                entry.values[value.id] = value;
            }
        }
        found->entries.push_back(std::move(entry));
        // DeleteEntry does not lower this number, so the id of a deleted entry is not given out
        // again by this call.
        ++found->lastEntryNumber;
    });
}

// Changes the fields given and leaves the entry's other values alone. The id and all values are
// checked first, so one bad value in the list means that nothing changes. Option and mode are
// ignored.
int32_t ClientApiSetEntry(CKivControlStruct* control, const char* form, const KivEntryIdStruct* id,
    const KivFieldValueList* values, int32_t /*option*/, int32_t /*mode*/, KivStatusList* status)
{
    return KivEmbeddedRunOn("SetEntry", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        CKivEmbeddedEntry* entry = nullptr;
        std::vector<CKivEmbeddedProp> given;
        if (found == nullptr || (entry = FindEntry(*found, id, reply)) == nullptr
            || !ReadValues(*found, values, true, given, reply)) {
            return;
        }
        for (const CKivEmbeddedProp& value : given) {
            if (value.dataType == KIV_DATA_TYPE_NULL) {
                entry->values.erase(value.id);
            } else {
                entry->values[value.id] = value;
            }
        }
    });
}

int32_t ClientApiDeleteEntry(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, int32_t /*option*/, KivStatusList* status)
{
    return KivEmbeddedRunOn("DeleteEntry", KivEmbeddedObjectName(form), control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        const CKivEmbeddedEntry* entry = found == nullptr ? nullptr : FindEntry(*found, id, reply);
        if (entry != nullptr) {
            // The difference from data() is the entry's index, which needs the entries to lie in
            // one block, as a vector's do. Later entries move down, so pointers to them no longer
            // fit.
            found->entries.erase(found->entries.begin() + (entry - found->entries.data()));
        }
    });
}

int32_t ClientApiServerCall172(CKivControlStruct* control, KivNameList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRun("ServerCall172", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const std::vector<std::string> names = server.GetTextNames();
        if (out == nullptr || names.empty()) {
            return;
        }
        out->nameList = static_cast<KivNameType*>(KivApiAllocArray(names.size(), sizeof(KivNameType)));
        if (out->nameList == nullptr) {
            return OutOfMemory(reply);
        }
        out->numItems = static_cast<uint32_t>(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            KivEmbeddedPutText(names[i], out->nameList[i], sizeof(KivNameType));
        }
    });
}

// Copies the text stored under a name into the caller's buffer. The whole buffer is cleared before
// the lookup, so a failed call leaves an empty text. An unknown name is an error.
int32_t ClientApiServerCall173(CKivControlStruct* control, const char* name, char* out, KivStatusList* status)
{
    if (out != nullptr) {
        std::memset(out, 0, kNamedTextSize);
    }
    const std::string key = name == nullptr ? std::string() : KivEmbeddedText(name, kNamedTextSize);
    return KivEmbeddedRunOn("ServerCall173", key, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        std::string text;
        if (!server.GetNamedText(key, text)) {
            return reply.Error(KIV_EMBEDDED_MSG_NO_NAME, "No text named " + key);
        }
        if (out != nullptr) {
            KivEmbeddedPutText(text, out, kNamedTextSize);
        }
    });
}

// Stores a text under a name, both read with the same size bound as in ServerCall173. A null value
// is stored as an empty text.
int32_t ClientApiServerCall174(CKivControlStruct* control, const char* name, const char* value,
    KivStatusList* status)
{
    const std::string key = name == nullptr ? std::string() : KivEmbeddedText(name, kNamedTextSize);
    return KivEmbeddedRunOn("ServerCall174", key, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply&) {
        server.SetNamedText(key, value == nullptr ? std::string() : KivEmbeddedText(value, kNamedTextSize));
    });
}
