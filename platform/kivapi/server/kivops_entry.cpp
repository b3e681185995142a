// The embedded servers' answers to the calls on the entries of a form and to the named-text
// calls.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedforms.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr int kMaxQualifierDepth = 64;
constexpr std::size_t kNamedTextSize = 256;

template <class Record>
void Zero(Record* record)
{
    if (record != nullptr) {
        std::memset(record, 0, sizeof *record);
    }
}

CKivEmbeddedForm* FindForm(CKivEmbeddedServer& server, const char* form, CKivEmbeddedReply& reply)
{
    const std::string name = form == nullptr ? std::string() : KivEmbeddedText(form, KIV_NAME_SIZE);
    CKivEmbeddedForm* found = server.GetForms().Find(name);
    if (found == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_FORM, "No form of this name: " + name);
    }
    return found;
}

const CKivEmbeddedField* FindField(const CKivEmbeddedForm& form, uint32_t id)
{
    for (const CKivEmbeddedField& field : form.fields) {
        if (field.id == id) {
            return &field;
        }
    }
    return nullptr;
}

bool CheckField(const CKivEmbeddedForm& form, uint32_t id, CKivEmbeddedReply& reply)
{
    if (FindField(form, id) != nullptr) {
        return true;
    }
    reply.Error(KIV_EMBEDDED_MSG_NO_FIELD, "No field " + std::to_string(id) + " in form " + form.name);
    return false;
}

// The field ids asked for; null for every field that holds a value. False (reply filled)
// for an id that the form does not have.
bool ReadFieldIds(const CKivEmbeddedForm& form, const KivInternalIdList* list,
    std::optional<std::vector<uint32_t>>& out, CKivEmbeddedReply& reply)
{
    out.reset();
    if (list == nullptr || list->internalIdList == nullptr || list->numItems == 0) {
        return true;
    }
    out.emplace(list->internalIdList, list->internalIdList + list->numItems);
    return std::all_of(out->begin(), out->end(), [&](uint32_t id) { return CheckField(form, id, reply); });
}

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

bool PutEntryId(const std::string& text, KivEntryIdStruct& out)
{
    out.entryIdList = static_cast<KivEntryIdPart*>(KivApiAllocArray(1, sizeof(KivEntryIdPart)));
    if (out.entryIdList == nullptr) {
        return false;
    }
    out.numItems = 1;
    KivEmbeddedPutText(text, out.entryIdList[0], KIV_ENTRY_ID_PART_SIZE);
    return true;
}

bool IsTextKind(uint32_t type)
{
    return type == KIV_DATA_TYPE_CHAR || type == KIV_DATA_TYPE_DIARY;
}

bool WithinLimits(const CKivEmbeddedField& field, const CKivEmbeddedProp& value)
{
    if (IsTextKind(value.dataType)) {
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
        const CKivEmbeddedField* field = FindField(form, record.fieldId);
        if (field == nullptr) {
            return CheckField(form, record.fieldId, reply);
        }
        CKivEmbeddedProp value;
        value.id = record.fieldId;
        const bool kept = KivEmbeddedReadPropValue(record.value, value);
        if (!kept || (value.dataType != KIV_DATA_TYPE_NULL && value.dataType != field->dataType)) {
            reply.Error(KIV_EMBEDDED_MSG_WRONG_TYPE, "A value of data type " + std::to_string(record.value.dataType)
                + " for field " + field->name);
            return false;
        }
        if (checkLimits && !WithinLimits(*field, value)) {
            reply.Error(KIV_EMBEDDED_MSG_OUT_OF_LIMITS, "A value outside the limits of field " + field->name);
            return false;
        }
        out.push_back(std::move(value));
    }
    return true;
}

CKivEmbeddedProp ValueOf(const CKivEmbeddedEntry& entry, uint32_t fieldId)
{
    const auto found = entry.values.find(fieldId);
    if (found != entry.values.end()) {
        return found->second;
    }
    CKivEmbeddedProp null;
    null.id = fieldId;
    return null;
}

// The values of the fields asked for, in that order (a null value where a field holds none),
// or of every field that holds one, in the form's order.
bool PutFieldValues(const CKivEmbeddedForm& form, const CKivEmbeddedEntry& entry,
    const std::optional<std::vector<uint32_t>>& fieldIds, KivFieldValueList& out)
{
    std::vector<CKivEmbeddedProp> values;
    if (fieldIds) {
        for (uint32_t id : *fieldIds) {
            values.push_back(ValueOf(entry, id));
        }
    } else {
        for (const CKivEmbeddedField& field : form.fields) {
            if (entry.values.count(field.id) != 0) {
                values.push_back(entry.values.at(field.id));
            }
        }
    }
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
        if (!KivEmbeddedPutPropValue(values[i], out.fieldValueList[i].value)) {
            return false;
        }
    }
    return true;
}

// ---- comparing values ----

bool IsNumberKind(uint32_t type)
{
    return type != KIV_DATA_TYPE_NULL && !IsTextKind(type);
}

double NumberOf(const CKivEmbeddedProp& value)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_REAL:
        return value.real;
    case KIV_DATA_TYPE_DECIMAL:
        return std::strtod(value.text.c_str(), nullptr);
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        return static_cast<uint32_t>(value.number);
    default:
        return value.number;
    }
}

// The order of two values: 0 for two nulls; none when they cannot be compared (a null and a
// value, a text and a number).
std::optional<int> Compare(const CKivEmbeddedProp& a, const CKivEmbeddedProp& b)
{
    const bool aNull = a.dataType == KIV_DATA_TYPE_NULL;
    const bool bNull = b.dataType == KIV_DATA_TYPE_NULL;
    if (aNull || bNull) {
        return aNull && bNull ? std::optional<int>(0) : std::nullopt;
    }
    if (IsTextKind(a.dataType) && IsTextKind(b.dataType)) {
        const int order = a.text.compare(b.text);
        return (order > 0) - (order < 0);
    }
    if (IsNumberKind(a.dataType) && IsNumberKind(b.dataType)) {
        const double x = NumberOf(a);
        const double y = NumberOf(b);
        return (x > y) - (x < y);
    }
    return std::nullopt;
}

// Byte length of the UTF-8 character that starts with the byte.
std::size_t CharLength(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// "%" stands for any text, "_" for one character.
bool Like(const char* text, const char* pattern)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text != '\0') {
        if (*pattern == '%') {
            star = pattern++;
            resume = text;
        } else if (*pattern == '_') {
            ++pattern;
            text += std::min(CharLength(static_cast<unsigned char>(*text)), std::strlen(text));
        } else if (*pattern == *text) {
            ++pattern;
            ++text;
        } else if (star != nullptr) {
            pattern = star + 1;
            resume += std::min(CharLength(static_cast<unsigned char>(*resume)), std::strlen(resume));
            text = resume;
        } else {
            return false;
        }
    }
    while (*pattern == '%') {
        ++pattern;
    }
    return *pattern == '\0';
}

// ---- qualifiers ----

class CQualifierEvaluator
{
public:
    CQualifierEvaluator(const CKivEmbeddedForm& form, CKivEmbeddedReply& reply)
        : m_form(form)
        , m_reply(reply)
    {
    }

    // Every part is one that the server evaluates; else the reply holds why not.
    bool Check(const KivQualifierStruct* node, int depth = 0)
    {
        if (node == nullptr) {
            return true;
        }
        if (depth >= kMaxQualifierDepth) {
            return Refuse("A qualifier nested too deep");
        }
        switch (node->operation) {
        case KIV_COND_OP_NONE:
            return true;
        case KIV_COND_OP_AND:
        case KIV_COND_OP_OR:
            if (node->u.andOr.operandLeft == nullptr || node->u.andOr.operandRight == nullptr) {
                return Refuse("A qualifier node without its operands");
            }
            return Check(node->u.andOr.operandLeft, depth + 1) && Check(node->u.andOr.operandRight, depth + 1);
        case KIV_COND_OP_NOT:
            if (node->u.notQual == nullptr) {
                return Refuse("A qualifier node without its operand");
            }
            return Check(node->u.notQual, depth + 1);
        case KIV_COND_OP_REL_OP: {
            const KivRelOpStruct* relation = node->u.relOp;
            if (relation == nullptr || relation->operation < 1 || relation->operation > 7) {
                return Refuse("A relation that the server does not evaluate");
            }
            return CheckOperand(relation->operandLeft) && CheckOperand(relation->operandRight);
        }
        default:
            return Refuse("A qualifier operation that the server does not evaluate");
        }
    }

    bool Matches(const KivQualifierStruct* node, const CKivEmbeddedEntry& entry) const
    {
        if (node == nullptr) {
            return true;
        }
        switch (node->operation) {
        case KIV_COND_OP_AND:
            return Matches(node->u.andOr.operandLeft, entry) && Matches(node->u.andOr.operandRight, entry);
        case KIV_COND_OP_OR:
            return Matches(node->u.andOr.operandLeft, entry) || Matches(node->u.andOr.operandRight, entry);
        case KIV_COND_OP_NOT:
            return !Matches(node->u.notQual, entry);
        case KIV_COND_OP_REL_OP:
            return Relate(*node->u.relOp, entry);
        default:
            return true;
        }
    }

private:
    bool Refuse(const std::string& why)
    {
        m_reply.Error(KIV_EMBEDDED_MSG_BAD_QUALIFIER, why);
        return false;
    }

    bool CheckOperand(const KivFieldValueOrArithStruct& operand)
    {
        CKivEmbeddedProp value;
        switch (operand.tag) {
        case 1:
            return CheckField(m_form, operand.u.fieldId, m_reply);
        case KIV_OPERAND_VALUE:
            return KivEmbeddedReadPropValue(operand.u.value, value) || Refuse("A value kind that the server does not compare");
        default:
            return Refuse("An operand that the server does not evaluate");
        }
    }

    static CKivEmbeddedProp OperandValue(const KivFieldValueOrArithStruct& operand, const CKivEmbeddedEntry& entry)
    {
        if (operand.tag == 1) {
            return ValueOf(entry, operand.u.fieldId);
        }
        CKivEmbeddedProp value;
        KivEmbeddedReadPropValue(operand.u.value, value);
        return value;
    }

    static bool Relate(const KivRelOpStruct& relation, const CKivEmbeddedEntry& entry)
    {
        const CKivEmbeddedProp left = OperandValue(relation.operandLeft, entry);
        const CKivEmbeddedProp right = OperandValue(relation.operandRight, entry);
        if (relation.operation == 7) {
            return IsTextKind(left.dataType) && IsTextKind(right.dataType) && Like(left.text.c_str(), right.text.c_str());
        }
        const std::optional<int> order = Compare(left, right);
        switch (relation.operation) {
        case 1:
            return order == 0;
        case 2:
            return order && *order > 0;
        case 3:
            return order && *order >= 0;
        case 4:
            return order && *order < 0;
        case 5:
            return order && *order <= 0;
        default:
            return order != 0;
        }
    }

    const CKivEmbeddedForm& m_form;
    CKivEmbeddedReply& m_reply;
};

// ---- queries ----

struct CQuery
{
    const KivQualifierStruct* qualifier;
    const KivSortList* sort;
    uint32_t first;
    uint32_t maximum;
};

// The matching entries, sorted and cut to the window; matches is the count before the cut.
bool RunQuery(const CKivEmbeddedForm& form, const CQuery& query, std::vector<const CKivEmbeddedEntry*>& out,
    uint32_t& matches, CKivEmbeddedReply& reply)
{
    CQualifierEvaluator evaluator(form, reply);
    if (!evaluator.Check(query.qualifier)) {
        return false;
    }
    std::vector<KivSortStruct> keys;
    for (uint32_t i = 0; query.sort != nullptr && query.sort->sortList != nullptr && i < query.sort->numItems; ++i) {
        if (!CheckField(form, query.sort->sortList[i].fieldId, reply)) {
            return false;
        }
        keys.push_back(query.sort->sortList[i]);
    }

    std::vector<const CKivEmbeddedEntry*> found;
    for (const CKivEmbeddedEntry& entry : form.entries) {
        if (evaluator.Matches(query.qualifier, entry)) {
            found.push_back(&entry);
        }
    }
    // Nulls come first; values that cannot be compared keep their order.
    std::stable_sort(found.begin(), found.end(), [&](const CKivEmbeddedEntry* a, const CKivEmbeddedEntry* b) {
        for (const KivSortStruct& key : keys) {
            const CKivEmbeddedProp x = ValueOf(*a, key.fieldId);
            const CKivEmbeddedProp y = ValueOf(*b, key.fieldId);
            int order = 0;
            if (x.dataType == KIV_DATA_TYPE_NULL || y.dataType == KIV_DATA_TYPE_NULL) {
                order = (y.dataType == KIV_DATA_TYPE_NULL) - (x.dataType == KIV_DATA_TYPE_NULL);
            } else {
                order = Compare(x, y).value_or(0);
            }
            if (order != 0) {
                return key.sortOrder == KIV_SORT_DESCENDING ? order > 0 : order < 0;
            }
        }
        return false;
    });

    matches = static_cast<uint32_t>(found.size());
    const std::size_t begin = std::min<std::size_t>(query.first, found.size());
    std::size_t end = found.size();
    if (query.maximum != 0) {
        end = std::min<std::size_t>(end, begin + query.maximum);
    }
    out.assign(found.begin() + static_cast<std::ptrdiff_t>(begin), found.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

bool CheckColumns(const CKivEmbeddedForm& form, const KivEntryListFieldList* fields, CKivEmbeddedReply& reply)
{
    for (uint32_t i = 0; fields != nullptr && fields->fieldsList != nullptr && i < fields->numItems; ++i) {
        if (!CheckField(form, fields->fieldsList[i].fieldId, reply)) {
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
        std::snprintf(text, sizeof text, "%g", value.real);
        return text;
    }
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
        return std::to_string(static_cast<uint32_t>(value.number));
    default:
        return IsNumberKind(value.dataType) && value.dataType != KIV_DATA_TYPE_DECIMAL
            ? std::to_string(value.number) : value.text;
    }
}

// The field whose value a row shows when no entry-list fields are given.
constexpr uint32_t kShortDescriptionField = 8;

std::string RowText(const CKivEmbeddedEntry& entry, const KivEntryListFieldList* fields)
{
    if (fields == nullptr || fields->fieldsList == nullptr || fields->numItems == 0) {
        const CKivEmbeddedProp description = ValueOf(entry, kShortDescriptionField);
        return description.dataType == KIV_DATA_TYPE_NULL ? entry.id : DisplayText(description);
    }
    std::string row;
    for (uint32_t i = 0; i < fields->numItems; ++i) {
        const KivEntryListFieldStruct& column = fields->fieldsList[i];
        const std::string text = DisplayText(ValueOf(entry, column.fieldId));
        const int width = static_cast<int>(std::min<uint32_t>(column.columnWidth, 4096));
        const int taken = OSFindPlatformStringLength(text.c_str(), width);
        row.append(text, 0, static_cast<std::size_t>(taken));
        row.append(static_cast<std::size_t>(width - taken), ' ');
        const std::string separator = KivEmbeddedText(column.separator, sizeof column.separator);
        for (std::size_t s = 0; s < separator.size(); ++s) {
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
    reply.Error(KIV_EMBEDDED_MSG_NO_MEMORY, "Out of memory");
}

} // namespace

int32_t ClientApiGetListEntry(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields,
    const KivSortList* sort, uint32_t first, uint32_t maximum, unsigned char /*option*/,
    KivEntryListList* out, uint32_t* matches, KivStatusList* status)
{
    Zero(out);
    Zero(matches);
    return KivEmbeddedRun("GetListEntry", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedForm* found = FindForm(server, form, reply);
        std::vector<const CKivEmbeddedEntry*> entries;
        uint32_t count = 0;
        if (found == nullptr || !CheckColumns(*found, fields, reply)
            || !RunQuery(*found, CQuery{qualifier, sort, first, maximum}, entries, count, reply)) {
            return;
        }
        if (out != nullptr && !PutEntryList(entries, fields, *out)) {
            ClientApiFreeEntryList(out, false);
            return OutOfMemory(reply);
        }
        if (matches != nullptr) {
            *matches = count;
        }
    });
}

int32_t ClientApiGetListEntryWithFields(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields,
    const KivSortList* sort, uint32_t first, uint32_t maximum, unsigned char /*option*/,
    KivEntryListFieldValueList* out, uint32_t* matches, KivStatusList* status)
{
    Zero(out);
    Zero(matches);
    return KivEmbeddedRun("GetListEntryWithFields", control, status,
        [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
            const CKivEmbeddedForm* found = FindForm(server, form, reply);
            std::vector<const CKivEmbeddedEntry*> entries;
            uint32_t count = 0;
            if (found == nullptr || !CheckColumns(*found, fields, reply)
                || !RunQuery(*found, CQuery{qualifier, sort, first, maximum}, entries, count, reply)) {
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

int32_t ClientApiGetListEntryB(CKivControlStruct* control, const char* form,
    const KivQualifierStruct* qualifier, const KivEntryListFieldList* fields, uint32_t word5,
    unsigned char /*flag*/, KivEntryListList* out, uint32_t word7, KivStatusList* status)
{
    Zero(out);
    return KivEmbeddedRun("GetListEntryB", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedForm* found = FindForm(server, form, reply);
        std::vector<const CKivEmbeddedEntry*> entries;
        uint32_t count = 0;
        if (found == nullptr || !CheckColumns(*found, fields, reply)
            || !RunQuery(*found, CQuery{qualifier, nullptr, word5, word7}, entries, count, reply)) {
            return;
        }
        if (out != nullptr && !PutEntryList(entries, fields, *out)) {
            ClientApiFreeEntryList(out, false);
            OutOfMemory(reply);
        }
    });
}

int32_t ClientApiGetMultipleEntries(CKivControlStruct* control, const char* form,
    const KivEntryIdList* ids, const KivInternalIdList* fieldIds, KivBooleanList* exists,
    KivFieldValueListList* values, KivStatusList* status)
{
    Zero(exists);
    Zero(values);
    return KivEmbeddedRun("GetMultipleEntries", control, status,
        [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
            std::optional<std::vector<uint32_t>> asked;
            if (found == nullptr || !ReadFieldIds(*found, fieldIds, asked, reply)) {
                return;
            }
            const uint32_t count = ids != nullptr && ids->entryIdList != nullptr ? ids->numItems : 0;
            if (count == 0 || exists == nullptr || values == nullptr) {
                return;
            }
            exists->booleanList = static_cast<unsigned char*>(KivApiAllocArray(count, 1));
            values->valueListList = static_cast<KivFieldValueList*>(KivApiAllocArray(count, sizeof(KivFieldValueList)));
            bool built = exists->booleanList != nullptr && values->valueListList != nullptr;
            if (built) {
                exists->numItems = count;
                values->numItems = count;
            }
            for (uint32_t i = 0; built && i < count; ++i) {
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

int32_t ClientApiGetEntry(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, const KivInternalIdList* fieldIds, KivFieldValueList* out,
    KivStatusList* status)
{
    Zero(out);
    return KivEmbeddedRun("GetEntry", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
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

int32_t ClientApiGetEntryByValues(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, const KivFieldValueList* values, const KivInternalIdList* fieldIds,
    KivFieldValueList* out, KivStatusList* status)
{
    Zero(out);
    return KivEmbeddedRun("GetEntryByValues", control, status,
        [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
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
                    if (std::all_of(given.begin(), given.end(), [&](const CKivEmbeddedProp& value) {
                            return Compare(ValueOf(candidate, value.id), value) == 0;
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

int32_t ClientApiGetEntryFields(CKivControlStruct* control, const char* form,
    const KivEntryIdStruct* id, uint32_t fieldId, KivValueStruct* out, KivStatusList* status)
{
    Zero(out);
    return KivEmbeddedRun("GetEntryFields", control, status,
        [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
            const CKivEmbeddedEntry* entry = nullptr;
            if (found == nullptr || !CheckField(*found, fieldId, reply)
                || (entry = FindEntry(*found, id, reply)) == nullptr) {
                return;
            }
            if (out != nullptr && !KivEmbeddedPutPropValue(ValueOf(*entry, fieldId), *out)) {
                ClientApiFreeValue(out, false);
                OutOfMemory(reply);
            }
        });
}

int32_t ClientApiCreateEntry(CKivControlStruct* control, const char* form,
    const KivFieldValueList* values, KivEntryIdStruct* newId, KivStatusList* status)
{
    Zero(newId);
    return KivEmbeddedRun("CreateEntry", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        std::vector<CKivEmbeddedProp> given;
        if (found == nullptr || !ReadValues(*found, values, true, given, reply)) {
            return;
        }
        char number[16];
        std::snprintf(number, sizeof number, "%015u", found->lastEntryNumber + 1);
        if (newId != nullptr && !PutEntryId(number, *newId)) {
            return OutOfMemory(reply);
        }
        CKivEmbeddedEntry entry;
        entry.id = number;
        for (const CKivEmbeddedProp& value : given) {
            if (value.dataType != KIV_DATA_TYPE_NULL) {
                entry.values[value.id] = value;
            }
        }
        found->entries.push_back(std::move(entry));
        ++found->lastEntryNumber;
    });
}

int32_t ClientApiSetEntry(CKivControlStruct* control, const char* form, const KivEntryIdStruct* id,
    const KivFieldValueList* values, int32_t /*option*/, int32_t /*mode*/, KivStatusList* status)
{
    return KivEmbeddedRun("SetEntry", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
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
    return KivEmbeddedRun("DeleteEntry", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedForm* found = FindForm(server, form, reply);
        const CKivEmbeddedEntry* entry = found == nullptr ? nullptr : FindEntry(*found, id, reply);
        if (entry != nullptr) {
            found->entries.erase(found->entries.begin() + (entry - found->entries.data()));
        }
    });
}

int32_t ClientApiServerCall172(CKivControlStruct* control, KivNameList* out, KivStatusList* status)
{
    Zero(out);
    return KivEmbeddedRun("ServerCall172", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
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

int32_t ClientApiServerCall173(CKivControlStruct* control, const char* name, char* out, KivStatusList* status)
{
    if (out != nullptr) {
        std::memset(out, 0, kNamedTextSize);
    }
    return KivEmbeddedRun("ServerCall173", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
        const std::string key = name == nullptr ? std::string() : KivEmbeddedText(name, kNamedTextSize);
        std::string text;
        if (!server.GetNamedText(key, text)) {
            return reply.Error(KIV_EMBEDDED_MSG_NO_NAME, "No text named " + key);
        }
        if (out != nullptr) {
            KivEmbeddedPutText(text, out, kNamedTextSize);
        }
    });
}

int32_t ClientApiServerCall174(CKivControlStruct* control, const char* name, const char* value,
    KivStatusList* status)
{
    return KivEmbeddedRun("ServerCall174", control, status, [&](CKivEmbeddedServer& server, CKivEmbeddedReply&) {
        server.SetNamedText(name == nullptr ? std::string() : KivEmbeddedText(name, kNamedTextSize),
            value == nullptr ? std::string() : KivEmbeddedText(value, kNamedTextSize));
    });
}
