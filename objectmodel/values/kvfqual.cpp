/*
 * Holds a query condition as a tree and converts it to and from the client API's records. A
 * CKivQualifierStruct node joins two nodes, negates one, names a field or holds a CKivRelOpStruct,
 * whose two operands can in turn hold an arithmetic expression or a query with a condition of its
 * own. Setters store deep copies, so trees share no nodes. Reading carries a depth count down
 * through all of these. Writing fills records that the objects own and links them together, so a
 * result lasts only until the next such call, a change of the tree or its destruction.
 */
#include "objectmodel/values/kvfqual.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/values/kvffunccurr.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/gnnumber.h"

namespace {

const char* const kSource = "kvfqual";

uint32_t KindOfTag(uint32_t tag)
{
    return KivCodeFromApi(kKivOperandKindTags, tag, 0);
}

uint32_t TagOfKind(uint32_t kind)
{
    return KivCodeToApi(kKivOperandKindTags, kind, 0);
}

// A fixed-size text field from outside, which may lack its terminator.
template <std::size_t Size>
std::string FixedText(const char (&text)[Size])
{
    // The last byte of the field is never read, as that is where the terminator belongs: a field
    // of 4 bytes filled with ABCD gives "ABC", while one holding AB and a terminator gives "AB".
    return std::string(text, strnlen(text, Size - 1));
}

// A copy of the node (null for none). The copies of the tree cannot return a failure: a
// node that cannot be copied is reported.
std::unique_ptr<CKivQualifierStruct> CloneNode(const CKivQualifierStruct* node)
{
    // The node's copy constructor calls back into this function for its children, so one call
    // copies the whole subtree. Null in gives null out without a report, which lets callers pass
    // an absent child straight through.
    if (node == nullptr) {
        return nullptr;
    }
    std::unique_ptr<CKivQualifierStruct> copy(KivNew<CKivQualifierStruct>(*node));
    if (copy == nullptr) {
        CGN_REPORT(kSource);
    }
    return copy;
}

// The same for a relation.
std::unique_ptr<CKivRelOpStruct> CloneRelation(const CKivRelOpStruct& relation)
{
    std::unique_ptr<CKivRelOpStruct> copy(KivNew<CKivRelOpStruct>(relation));
    if (copy == nullptr) {
        CGN_REPORT(kSource);
    }
    return copy;
}

std::unique_ptr<CKivQualifierStruct> NewNode()
{
    return std::unique_ptr<CKivQualifierStruct>(KivNew<CKivQualifierStruct>());
}

// Takes the pointer by reference so that the owning member itself is set. A record that exists is
// kept, which gives repeated calls the same address, and its old contents stay in it until the
// caller overwrites them. False means that memory ran out and the pointer is still null.
template <class Record>
bool EnsureRecord(Record*& record)
{
    if (record == nullptr) {
        record = KivHeapNew<Record>();
    }
    return record != nullptr;
}

} // namespace

// ---- CKivStatHistoryValue ----

CKivStatHistoryValue::CKivStatHistoryValue(uint32_t enumValue, uint32_t index)
    : m_enum(enumValue)
    , m_index(index)
{
}

// A null out counts as success here and in the currency part, whereas the larger structures return
// false for it.
bool CKivStatHistoryValue::CopyToApi(KivStatHistoryValue* out) const
{
    if (out != nullptr) {
        out->enumVal = m_enum;
        out->index = m_index;
    }
    return true;
}

bool CKivStatHistoryValue::Equals(const CKivStatHistoryValue& other) const
{
    return m_enum == other.m_enum && m_index == other.m_index;
}

// ---- CKivCurrencyPartStruct ----

CKivCurrencyPartStruct::CKivCurrencyPartStruct(uint32_t fieldId, uint32_t partTag, const char* code)
    : m_fieldId(fieldId)
    , m_partTag(partTag)
{
    SetCode(code);
}

// Null is stored as an empty code.
void CKivCurrencyPartStruct::SetCode(const char* code)
{
    KivCopyCurrencyCode(m_code, code != nullptr ? code : "");
}

bool CKivCurrencyPartStruct::CopyToApi(KivCurrencyPartStruct* out) const
{
    if (out != nullptr) {
        out->fieldId = m_fieldId;
        out->partTag = m_partTag;
        // The whole code buffer is copied, whatever the length of the code, so the record's field
        // must be no smaller than m_code.
        std::memcpy(out->currencyCode, m_code, sizeof m_code);
    }
    return true;
}

// ---- CKivQueryValueStruct ----

CKivQueryValueStruct::CKivQueryValueStruct()
    : m_multiMatchCode(0)
{
}

// The condition is cloned rather than shared, because each query destroys its own tree.
CKivQueryValueStruct::CKivQueryValueStruct(const CKivQueryValueStruct& other)
    : m_schema(other.m_schema)
    , m_server(other.m_server)
    , m_qualifier(CloneNode(other.m_qualifier.get()))
    , m_valueField(other.m_valueField)
    , m_multiMatchCode(other.m_multiMatchCode)
{
}

CKivQueryValueStruct& CKivQueryValueStruct::operator=(const CKivQueryValueStruct& other)
{
    if (this != &other) {
        // The other query may sit inside an operand of this query's own condition. Its tree is
        // therefore cloned before any member changes, and m_qualifier is replaced last, since that
        // step destroys the old tree and possibly the other query with it.
        std::unique_ptr<CKivQualifierStruct> qualifier = CloneNode(other.m_qualifier.get());
        m_schema = other.m_schema;
        m_server = other.m_server;
        m_valueField = other.m_valueField;
        m_multiMatchCode = other.m_multiMatchCode;
        m_qualifier = std::move(qualifier);
    }
    return *this;
}

CKivQueryValueStruct::~CKivQueryValueStruct() = default;

// Null removes the condition. The clone is complete before the old tree is destroyed, so a node of
// the present condition can be passed.
void CKivQueryValueStruct::SetQualifier(const CKivQualifierStruct* qualifier)
{
    m_qualifier = CloneNode(qualifier);
}

bool CKivQueryValueStruct::SetFromApi(const KivQueryValueStruct& record)
{
    return SetFromApiAt(record, 0);
}

// The depth comes from the structure around the query, so a condition nested inside a query counts
// against the same limit as the outer condition. When the nested condition fails, the other fields
// are still taken over, along with whatever part of the condition was read, and the result is
// false.
bool CKivQueryValueStruct::SetFromApiAt(const KivQueryValueStruct& record, int depth)
{
    bool ok = true;
    std::unique_ptr<CKivQualifierStruct> qualifier;
    if (record.qualifier != nullptr) {
        qualifier = NewNode();
        ok = qualifier != nullptr && qualifier->SetFromApiAt(record.qualifier, depth);
    }
    // The temporary string lives until the end of the statement, which covers the SetName call but
    // nothing after it, so the pointer must not be kept in a variable.
    m_schema.SetName(FixedText(record.schema).c_str());
    m_server.SetName(FixedText(record.server).c_str());
    m_valueField.SetId(record.valueField);
    m_multiMatchCode = KivCodeFromApi(kKivQueryMultiMatchCodes, record.multiMatchCode, 0);
    m_qualifier = std::move(qualifier);
    return ok;
}

// The names are copied into out, but out->qualifier points to records that the condition's nodes
// own. The caller must not release them, and must be done with them before the condition changes
// or the query is destroyed.
bool CKivQueryValueStruct::CopyToApi(KivQueryValueStruct* out)
{
    if (out == nullptr) {
        return false;
    }
    *out = KivQueryValueStruct{};
    m_schema.CopyTo(out->schema);
    m_server.CopyTo(out->server);
    out->qualifier = m_qualifier != nullptr ? m_qualifier->GetApiQualifier() : nullptr;
    out->valueField = m_valueField.GetId();
    out->multiMatchCode = KivCodeToApi(kKivQueryMultiMatchCodes, m_multiMatchCode, 0);
    if (out->multiMatchCode == 0) {
        CGN_REPORT(kSource);
        return false;
    }
    out->multiMatchCode = m_multiMatchCode + 1;
    // A null pointer in the record has two meanings: the query has no condition, which is fine, or
    // the condition could not be built, which is a failure. Only m_qualifier tells them apart.
    return m_qualifier == nullptr || out->qualifier != nullptr;
}

// ---- CKivFieldValueOrArithStruct ----

// What the operand record owns itself: the copied value or value set.
void CKivFieldValueOrArithStruct::ApiRecords::ReleaseOperand()
{
    if (operand.tag == KIV_OPERAND_VALUE) {
        ClientApiFreeValue(&operand.u.value, false);
    } else if (operand.tag == KIV_OPERAND_VALUE_SET) {
        ClientApiFreeValueList(&operand.u.valueSet, false);
    }
    operand = KivFieldValueOrArithStruct{};
}

// Resetting the whole set also clears the three pointers, so EnsureRecord allocates again if the
// set is used later.
void CKivFieldValueOrArithStruct::ApiRecords::Release()
{
    ReleaseOperand();
    KivApiRelease(arith);
    KivApiRelease(currencyPart);
    KivApiRelease(query);
    *this = ApiRecords{};
}

CKivFieldValueOrArithStruct::CKivFieldValueOrArithStruct()
    : m_kind(KIV_OPERAND_KIND_VALUE)
    , m_payload(std::in_place_type<CKivValueStruct>)
{
}

// Only the kind and payload are copied. The API records stay with the operand they were built for,
// as both destructors would otherwise release the same memory.
CKivFieldValueOrArithStruct::CKivFieldValueOrArithStruct(const CKivFieldValueOrArithStruct& other)
    : m_kind(KIV_OPERAND_KIND_VALUE)
{
    CopyFrom(other);
}

CKivFieldValueOrArithStruct& CKivFieldValueOrArithStruct::operator=(const CKivFieldValueOrArithStruct& other)
{
    CopyFrom(other);
    return *this;
}

// Records filled by GetApiOperand and CopyToApi point into these two sets, so they must not be
// used once the operand is gone.
CKivFieldValueOrArithStruct::~CKivFieldValueOrArithStruct()
{
    m_cached.Release();
    m_copied.Release();
}

void CKivFieldValueOrArithStruct::CopyFrom(const CKivFieldValueOrArithStruct& other)
{
    if (this == &other) {
        return;
    }
    // Build the copy before anything of this operand changes: other may lie inside it.
    const uint32_t kind = other.m_kind;
    Payload copy = std::visit(
        [](const auto& payload) -> Payload {
            using T = std::decay_t<decltype(payload)>;
            // This alternative needs its own branch because a unique_ptr cannot be copied: the
            // expression behind it is duplicated, and with it the operands nested below. The other
            // alternatives go through their copy constructors.
            if constexpr (std::is_same_v<T, std::unique_ptr<CKivArithOpStruct>>) {
                // A copy cannot return a failure: an expression that cannot be copied is reported.
                std::unique_ptr<CKivArithOpStruct> arith(payload != nullptr ? KivNew<CKivArithOpStruct>(*payload)
                                                                            : nullptr);
                if (payload != nullptr && arith == nullptr) {
                    CGN_REPORT(kSource);
                }
                return arith;
            } else {
                return Payload(std::in_place_type<T>, payload);
            }
        },
        other.m_payload);
    // After the swap the old payload sits in the local variable and is destroyed on return, so an
    // operand nested in it stays alive until the work is done.
    m_payload.swap(copy);
    m_kind = kind;
}

uint32_t CKivFieldValueOrArithStruct::GetApiTag() const
{
    return TagOfKind(m_kind);
}

void CKivFieldValueOrArithStruct::FreePayload()
{
    m_payload = std::monostate{};
}

void CKivFieldValueOrArithStruct::SetField(uint32_t fieldId)
{
    // A field kind: the set cannot fail.
    static_cast<void>(SetFieldOfKind(KIV_OPERAND_KIND_FIELD, fieldId));
}

void CKivFieldValueOrArithStruct::SetCurrentField(uint32_t fieldId)
{
    // A field kind: the set cannot fail.
    static_cast<void>(SetFieldOfKind(KIV_OPERAND_KIND_CURRENT_FIELD, fieldId));
}

// A kind that is not a field kind is refused with the operand unchanged. The kind has to be stored
// beside the id because a plain number uses the same payload type.
bool CKivFieldValueOrArithStruct::SetFieldOfKind(uint32_t kind, uint32_t fieldId)
{
    if (!KivIsFieldOperandKind(kind)) {
        return false;
    }
    m_payload = fieldId;
    m_kind = kind;
    return true;
}

void CKivFieldValueOrArithStruct::SetValue(const CKivValueStruct& value)
{
    // The value may be the one this operand already holds. It is copied into a separate payload
    // first and then swapped in, so the source is not destroyed while it is being read.
    // SetValueSet and SetQuery work the same way for the same reason.
    Payload payload(std::in_place_type<CKivValueStruct>, value);
    m_payload.swap(payload);
    m_kind = KIV_OPERAND_KIND_VALUE;
}

void CKivFieldValueOrArithStruct::SetEmptyValue()
{
    m_payload.emplace<CKivValueStruct>();
    m_kind = KIV_OPERAND_KIND_VALUE;
}

// The argument may be the very expression that contains this operand: it is copied whole before
// the payload changes, so an expression can be wrapped in itself. If the copy fails, the operand
// still becomes an arithmetic one, but GetArith returns null.
void CKivFieldValueOrArithStruct::SetArith(const CKivArithOpStruct& arith)
{
    std::unique_ptr<CKivArithOpStruct> copy(KivNew<CKivArithOpStruct>(arith));
    if (copy == nullptr) {
        CGN_REPORT(kSource);
    }
    Payload payload(std::move(copy));
    m_payload.swap(payload);
    m_kind = KIV_OPERAND_KIND_ARITH;
}

void CKivFieldValueOrArithStruct::SetStatHistory(uint32_t enumValue, uint32_t index)
{
    m_payload = CKivStatHistoryValue(enumValue, index);
    m_kind = KIV_OPERAND_KIND_STAT_HISTORY;
}

void CKivFieldValueOrArithStruct::SetValueSet(const CKivValueList& values)
{
    Payload payload(std::in_place_type<CKivValueList>, values);
    m_payload.swap(payload);
    m_kind = KIV_OPERAND_KIND_VALUE_SET;
}

void CKivFieldValueOrArithStruct::SetNumber(uint32_t number)
{
    m_payload = number;
    m_kind = KIV_OPERAND_KIND_NUMBER;
}

void CKivFieldValueOrArithStruct::SetQuery(const CKivQueryValueStruct& query)
{
    Payload payload(std::in_place_type<CKivQueryValueStruct>, query);
    m_payload.swap(payload);
    m_kind = KIV_OPERAND_KIND_QUERY;
}

void CKivFieldValueOrArithStruct::SetCurrencyField(uint32_t fieldId, uint32_t partTag, const char* code)
{
    // A currency kind: the set cannot fail.
    static_cast<void>(SetCurrencyPart(KIV_OPERAND_KIND_CURRENCY_FIELD, fieldId, partTag, code));
}

bool CKivFieldValueOrArithStruct::SetCurrencyPart(uint32_t kind, uint32_t fieldId, uint32_t partTag,
                                                  const char* code)
{
    if (!KivIsCurrencyOperandKind(kind)) {
        return false;
    }
    // The new part is complete before the old payload is replaced, so code may point into the part
    // that this operand holds now.
    m_payload = CKivCurrencyPartStruct(fieldId, partTag, code);
    m_kind = kind;
    return true;
}

uint32_t CKivFieldValueOrArithStruct::GetFieldId() const
{
    // Field ids and plain numbers are both held as uint32_t, so the payload type alone does not
    // say which one is present. The kind is checked as well, and an operand holding the number 7
    // gives 0 here and 7 from GetNumber.
    const uint32_t* id = std::get_if<uint32_t>(&m_payload);
    return KivIsFieldOperandKind(m_kind) && id != nullptr ? *id : 0;
}

uint32_t CKivFieldValueOrArithStruct::GetNumber() const
{
    const uint32_t* number = std::get_if<uint32_t>(&m_payload);
    return m_kind == KIV_OPERAND_KIND_NUMBER && number != nullptr ? *number : 0;
}

const CKivValueStruct* CKivFieldValueOrArithStruct::GetValue() const
{
    // Null when the operand holds something else. The pointer, like those of the getters below,
    // leads into the payload and is lost with the next set or copy into this operand.
    return std::get_if<CKivValueStruct>(&m_payload);
}

const CKivArithOpStruct* CKivFieldValueOrArithStruct::GetArith() const
{
    const auto* arith = std::get_if<std::unique_ptr<CKivArithOpStruct>>(&m_payload);
    return arith != nullptr ? arith->get() : nullptr;
}

const CKivStatHistoryValue* CKivFieldValueOrArithStruct::GetStatHistory() const
{
    return std::get_if<CKivStatHistoryValue>(&m_payload);
}

const CKivValueList* CKivFieldValueOrArithStruct::GetValueSet() const
{
    return std::get_if<CKivValueList>(&m_payload);
}

const CKivQueryValueStruct* CKivFieldValueOrArithStruct::GetQuery() const
{
    return std::get_if<CKivQueryValueStruct>(&m_payload);
}

const CKivCurrencyPartStruct* CKivFieldValueOrArithStruct::GetCurrencyPart() const
{
    return std::get_if<CKivCurrencyPartStruct>(&m_payload);
}

bool CKivFieldValueOrArithStruct::SetFromApi(const KivFieldValueOrArithStruct& record)
{
    return SetFromApiAt(record, 0);
}

// Decodes the tag into a kind and builds the matching payload, passing the depth on to expressions
// and queries, which are the payloads that can nest. When a nested part fails, what was read is
// still installed and false is returned, so true is the only sign of a complete operand.
bool CKivFieldValueOrArithStruct::SetFromApiAt(const KivFieldValueOrArithStruct& record, int depth)
{
    // The new payload is built before the old one goes: the record may be one of ours.
    const uint32_t kind = KindOfTag(record.tag);
    Payload payload;
    bool ok = true;
    // A record with tag 0 is accepted as an empty value. It is tested on the tag before the kind
    // is looked at, because it would otherwise end in the default branch as an unknown operand.
    if (record.tag == 0) {
        payload.emplace<CKivValueStruct>();
    } else if (KivIsFieldOperandKind(kind)) {
        payload = record.u.fieldId;
    } else if (KivIsCurrencyOperandKind(kind)) {
        CKivCurrencyPartStruct& part = payload.emplace<CKivCurrencyPartStruct>();
        // A null pointer leaves the part as its default constructor made it and is not an error.
        if (const KivCurrencyPartStruct* source = record.u.currencyField) {
            part.SetFirst(source->fieldId);
            part.SetSecond(source->partTag);
            part.SetCode(FixedText(source->currencyCode).c_str());
        }
    } else {
        switch (kind) {
        case KIV_OPERAND_KIND_VALUE:
            payload.emplace<CKivValueStruct>().SetFromApiValue(&record.u.value);
            break;
        case KIV_OPERAND_KIND_ARITH: {
            std::unique_ptr<CKivArithOpStruct> arith(KivNew<CKivArithOpStruct>());
            // A record without an expression gives the default one, an addition of two empty
            // values, and counts as success. Only a failed allocation or a failure inside the
            // expression makes this false.
            ok = arith != nullptr && (record.u.arithOp == nullptr || arith->SetFromApiAt(*record.u.arithOp, depth));
            payload = std::move(arith);
            break;
        }
        case KIV_OPERAND_KIND_STAT_HISTORY:
            payload = CKivStatHistoryValue(record.u.statHistory.enumVal, record.u.statHistory.index);
            break;
        case KIV_OPERAND_KIND_VALUE_SET:
            ok = payload.emplace<CKivValueList>().AssignFromApi(&record.u.valueSet);
            break;
        case KIV_OPERAND_KIND_NUMBER:
            payload = record.u.number;
            break;
        case KIV_OPERAND_KIND_QUERY:
            if (record.u.queryValue != nullptr) {
                ok = payload.emplace<CKivQueryValueStruct>().SetFromApiAt(*record.u.queryValue, depth);
            } else {
                payload.emplace<CKivQueryValueStruct>();
            }
            break;
        default:
            CGN_REPORT(kSource);
            FreePayload();
            return false;
        }
    }
    m_payload.swap(payload);
    m_kind = record.tag == 0 ? KIV_OPERAND_KIND_VALUE : kind;
    return ok;
}

// Rebuilds one of the operand's two record sets from its payload. Values and value sets are copied
// into memory that ReleaseOperand frees on the next call. An expression, currency part or query
// goes into a side record that is allocated once and reused, with the operand record pointing to
// it. The flag picks the method used for a nested expression, so that its operands fill the same
// kind of set as this one.
bool CKivFieldValueOrArithStruct::FillApiOperand(ApiRecords& records, bool copied)
{
    // This must come before the new tag is written, as the release goes by the old tag.
    records.ReleaseOperand();
    KivFieldValueOrArithStruct& operand = records.operand;
    operand.tag = GetApiTag();
    bool ok = true;
    if (KivIsFieldOperandKind(m_kind)) {
        operand.u.fieldId = GetFieldId();
    } else if (KivIsCurrencyOperandKind(m_kind)) {
        ok = EnsureRecord(records.currencyPart);
        if (ok) {
            const CKivCurrencyPartStruct* part = GetCurrencyPart();
            *records.currencyPart = KivCurrencyPartStruct{};
            if (part != nullptr) {
                part->CopyToApi(records.currencyPart);
            }
            operand.u.currencyField = records.currencyPart;
        }
    } else {
        switch (m_kind) {
        case KIV_OPERAND_KIND_VALUE:
            if (auto* value = std::get_if<CKivValueStruct>(&m_payload)) {
                ok = KivCopyValue(&operand.u.value, value->GetApiValue());
            }
            break;
        case KIV_OPERAND_KIND_ARITH:
            ok = EnsureRecord(records.arith);
            if (ok) {
                // The nested operands keep their own record sets. What ends up in this record is a
                // shallow copy of their operand records, so the memory those point to belongs to
                // the nested expression and not to this operand.
                auto* arith = std::get_if<std::unique_ptr<CKivArithOpStruct>>(&m_payload);
                *records.arith = KivArithOpStruct{};
                if (arith != nullptr && *arith != nullptr) {
                    ok = copied ? (*arith)->CopyToApi(records.arith) : (*arith)->GetApiArith(records.arith);
                }
                operand.u.arithOp = records.arith;
            }
            break;
        case KIV_OPERAND_KIND_STAT_HISTORY:
            if (const CKivStatHistoryValue* history = GetStatHistory()) {
                history->CopyToApi(&operand.u.statHistory);
            }
            break;
        case KIV_OPERAND_KIND_VALUE_SET:
            // An empty or absent set needs no array: the emptied record already says zero items
            // and a null list.
            if (const CKivValueList* values = GetValueSet(); values != nullptr && values->GetCount() > 0) {
                const int count = values->GetCount();
                auto* items = KivHeapNewArray<KivValueStruct>(static_cast<std::size_t>(count));
                if (items == nullptr) {
                    ok = false;
                    break;
                }
                for (int i = 0; i < count; ++i) {
                    CKivValueStruct* item = values->GetItem(i);
                    if (item == nullptr) {
                        CGN_REPORT(kSource);
                        continue;
                    }
                    // The copy stands before "&& ok" so that it runs even after an earlier
                    // failure. With three values of which the second fails, the third is still
                    // copied and the result remains false.
                    ok = KivCopyValue(&items[i], item->GetApiValue()) && ok;
                }
                // The count is stored together with the array even when a copy failed, so that the
                // next ReleaseOperand is given the whole array.
                operand.u.valueSet.numItems = static_cast<uint32_t>(count);
                operand.u.valueSet.valueList = items;
            }
            break;
        case KIV_OPERAND_KIND_NUMBER:
            operand.u.number = GetNumber();
            break;
        case KIV_OPERAND_KIND_QUERY:
            ok = EnsureRecord(records.query);
            if (ok) {
                *records.query = KivQueryValueStruct{};
                if (auto* query = std::get_if<CKivQueryValueStruct>(&m_payload)) {
                    // Whichever set is being filled, the query takes its condition from
                    // GetApiQualifier, so both sets point to the same condition records.
                    ok = query->CopyToApi(records.query);
                }
                operand.u.queryValue = records.query;
            }
            break;
        default:
            CGN_REPORT(kSource);
            operand.tag = 0;
            return false;
        }
    }
    return ok;
}

// The out record is a shallow copy of the cached one: the next call frees the value or value set
// it points to. With a null out the cached records are rebuilt all the same and the result still
// tells whether that worked.
bool CKivFieldValueOrArithStruct::GetApiOperand(KivFieldValueOrArithStruct* out)
{
    const bool ok = FillApiOperand(m_cached, false);
    if (out != nullptr) {
        *out = m_cached.operand;
    }
    return ok;
}

// Works on a second record set, so the value or value set that GetApiOperand handed out is not
// freed by this call. The result is again shallow and remains this operand's property, to be
// released by the next CopyToApi or the destructor.
bool CKivFieldValueOrArithStruct::CopyToApi(KivFieldValueOrArithStruct* out)
{
    if (out == nullptr) {
        return false;
    }
    const bool ok = FillApiOperand(m_copied, true);
    *out = m_copied.operand;
    return ok;
}

// ---- CKivArithOpStruct ----

CKivArithOpStruct::CKivArithOpStruct()
    : m_operation(KIV_ARITH_OP_ADD)
{
}

CKivArithOpStruct::CKivArithOpStruct(const CKivArithOpStruct& other)
    : m_operation(other.m_operation)
    , m_right(other.m_right)
{
    // Unary minus has no left operand to carry.
    if (m_operation != KIV_ARITH_OP_NEGATE) {
        m_left.CopyFrom(other.m_left);
    }
}

CKivArithOpStruct& CKivArithOpStruct::operator=(const CKivArithOpStruct& other)
{
    if (this != &other) {
        // The other expression may be nested in one of these operands, and replacing the first
        // operand could destroy it. The complete copy makes the two steps independent of it.
        const CKivArithOpStruct copy(other);
        m_operation = copy.m_operation;
        m_left.CopyFrom(copy.m_left);
        m_right.CopyFrom(copy.m_right);
    }
    return *this;
}

CKivArithOpStruct::~CKivArithOpStruct() = default;

void CKivArithOpStruct::SetLeft(const CKivFieldValueOrArithStruct& operand)
{
    m_left.CopyFrom(operand);
}

void CKivArithOpStruct::SetRight(const CKivFieldValueOrArithStruct& operand)
{
    m_right.CopyFrom(operand);
}

// Nests an expression: with a sum of a and b passed here and c as the right operand, a
// multiplication stands for (a + b) * c. Passing this expression itself also works, since SetArith
// copies it before the operand changes.
void CKivArithOpStruct::SetLeftArith(const CKivArithOpStruct& arith)
{
    m_left.SetArith(arith);
}

void CKivArithOpStruct::SetRightArith(const CKivArithOpStruct& arith)
{
    m_right.SetArith(arith);
}

void CKivArithOpStruct::SetLeftValue(const CKivValueStruct& value)
{
    m_left.SetValue(value);
}

void CKivArithOpStruct::SetRightValue(const CKivValueStruct& value)
{
    m_right.SetValue(value);
}

uint32_t CKivArithOpStruct::ApiOperation() const
{
    return KivCodeToApi(kKivArithOpCodes, m_operation, 1);
}

bool CKivArithOpStruct::SetFromApi(const KivArithOpStruct& record)
{
    return SetFromApiAt(record, 0);
}

bool CKivArithOpStruct::SetFromApiAt(const KivArithOpStruct& record, int depth)
{
    // The count is raised on entry, so an outermost expression is level 1 and exactly
    // KIV_QUALIFIER_MAX_DEPTH levels are accepted. Beyond that the expression is left unchanged
    // and false travels up through the callers. The limit also ends the recursion on records that
    // point back to themselves.
    if (++depth > KIV_QUALIFIER_MAX_DEPTH) {
        CGN_REPORT(kSource);
        return false;
    }
    const uint32_t operation = KivCodeFromApi(kKivArithOpCodes, record.operation, KIV_ARITH_OP_ADD);
    bool ok = m_right.SetFromApiAt(record.operandRight, depth);
    if (operation == KIV_ARITH_OP_NEGATE) {
        // Unary minus uses only the right operand, so the record's left one is not read, and
        // anything left over from an earlier operation is cleared.
        m_left.SetEmptyValue();
    } else {
        // The left operand is read first and the earlier result combined afterwards, so a failed
        // right operand does not leave the old left one in place.
        ok = m_left.SetFromApiAt(record.operandLeft, depth) && ok;
    }
    m_operation = operation;
    return ok;
}

bool CKivArithOpStruct::GetApiArith(KivArithOpStruct* out)
{
    if (out == nullptr) {
        return false;
    }
    out->operation = ApiOperation();
    // Both operands are written before the results are combined, so out holds no stale operand
    // even when the left one fails.
    const bool left = m_left.GetApiOperand(&out->operandLeft);
    const bool right = m_right.GetApiOperand(&out->operandRight);
    return left && right;
}

bool CKivArithOpStruct::CopyToApi(KivArithOpStruct* out)
{
    if (out == nullptr) {
        return false;
    }
    out->operation = ApiOperation();
    const bool left = m_left.CopyToApi(&out->operandLeft);
    const bool right = m_right.CopyToApi(&out->operandRight);
    return left && right;
}

// ---- CKivRelOpStruct ----

CKivRelOpStruct::CKivRelOpStruct()
    : m_operation(KIV_REL_OP_EQUAL)
    , m_apiRecord(nullptr)
{
}

// The copy starts without an API record, because each relation releases its own in the destructor.
CKivRelOpStruct::CKivRelOpStruct(const CKivRelOpStruct& other)
    : m_operation(other.m_operation)
    , m_left(other.m_left)
    , m_right(other.m_right)
    , m_apiRecord(nullptr)
{
}

CKivRelOpStruct& CKivRelOpStruct::operator=(const CKivRelOpStruct& other)
{
    if (this != &other) {
        SetKnown(other.m_operation, other.m_left, other.m_right);
    }
    return *this;
}

CKivRelOpStruct::~CKivRelOpStruct()
{
    KivApiRelease(m_apiRecord);
}

bool CKivRelOpStruct::Set(uint32_t operation, const CKivFieldValueOrArithStruct& left,
                          const CKivFieldValueOrArithStruct& right)
{
    // Any code between the two ends is taken as known, so the relation codes have to stay
    // contiguous. Every change of the operation after construction passes through this test, which
    // is why the stored one can go into API records without another check.
    if (operation < KIV_REL_OP_EQUAL || operation > KIV_REL_OP_IN) {
        return false;
    }
    // Copies first: the operands may lie inside this relation.
    const CKivFieldValueOrArithStruct leftCopy(left);
    const CKivFieldValueOrArithStruct rightCopy(right);
    m_left.CopyFrom(leftCopy);
    m_right.CopyFrom(rightCopy);
    m_operation = operation;
    return true;
}

// For codes that are already known to be in range, where Set cannot refuse, so its result is
// dropped. A code from outside must be checked before it comes here.
void CKivRelOpStruct::SetKnown(uint32_t operation, const CKivFieldValueOrArithStruct& left,
                               const CKivFieldValueOrArithStruct& right)
{
    static_cast<void>(Set(operation, left, right));
}

void CKivRelOpStruct::SetEqual(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right)
{
    SetKnown(KIV_REL_OP_EQUAL, left, right);
}

void CKivRelOpStruct::SetGreater(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right)
{
    SetKnown(KIV_REL_OP_GREATER, left, right);
}

void CKivRelOpStruct::SetGreaterEqual(const CKivFieldValueOrArithStruct& left,
                                      const CKivFieldValueOrArithStruct& right)
{
    SetKnown(KIV_REL_OP_GREATER_EQUAL, left, right);
}

void CKivRelOpStruct::SetLess(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right)
{
    SetKnown(KIV_REL_OP_LESS, left, right);
}

void CKivRelOpStruct::SetLessEqual(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right)
{
    SetKnown(KIV_REL_OP_LESS_EQUAL, left, right);
}

void CKivRelOpStruct::SetNotEqual(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right)
{
    SetKnown(KIV_REL_OP_NOT_EQUAL, left, right);
}

void CKivRelOpStruct::SetLike(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right)
{
    SetKnown(KIV_REL_OP_LIKE, left, right);
}

void CKivRelOpStruct::SetIn(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right)
{
    SetKnown(KIV_REL_OP_IN, left, right);
}

bool CKivRelOpStruct::SetFromApi(const KivRelOpStruct& record)
{
    return SetFromApiAt(record, 0);
}

// An unknown operation leaves the relation unchanged. A failing operand does not: both operands
// are read and installed with the operation, and only the result says that one is incomplete. The
// relation adds no level of its own and hands the depth on as it received it.
bool CKivRelOpStruct::SetFromApiAt(const KivRelOpStruct& record, int depth)
{
    if (record.operation < KIV_REL_OP_EQUAL || record.operation > KIV_REL_OP_IN) {
        return false;
    }
    CKivFieldValueOrArithStruct left;
    CKivFieldValueOrArithStruct right;
    const bool leftOk = left.SetFromApiAt(record.operandLeft, depth);
    const bool rightOk = right.SetFromApiAt(record.operandRight, depth);
    SetKnown(record.operation, left, right);
    return leftOk && rightOk;
}

// Returns the relation's own record, at the same address on every successful call, and rewrites
// its contents each time. On null the record may exist half filled, so it is not handed out.
KivRelOpStruct* CKivRelOpStruct::GetApiRelOp()
{
    if (!EnsureRecord(m_apiRecord)) {
        return nullptr;
    }
    m_apiRecord->operation = m_operation;
    const bool left = m_left.GetApiOperand(&m_apiRecord->operandLeft);
    const bool right = m_right.GetApiOperand(&m_apiRecord->operandRight);
    return left && right ? m_apiRecord : nullptr;
}

bool CKivRelOpStruct::CopyToApi(KivRelOpStruct* out)
{
    if (out == nullptr) {
        return false;
    }
    out->operation = m_operation;
    const bool left = m_left.CopyToApi(&out->operandLeft);
    const bool right = m_right.CopyToApi(&out->operandRight);
    return left && right;
}

// ---- CKivQualifierStruct ----

CKivQualifierStruct::CKivQualifierStruct()
    : m_operation(KIV_COND_OP_NONE)
    , m_apiRecord(nullptr)
    , m_fieldId(0)
    , m_copyLeft(nullptr)
    , m_copyRight(nullptr)
    , m_copyNegated(nullptr)
    , m_copyRelation(nullptr)
{
}

// Delegating to the default constructor sets all record pointers to null first. They are not
// copied from the other node, which goes on owning its records.
CKivQualifierStruct::CKivQualifierStruct(const CKivQualifierStruct& other)
    : CKivQualifierStruct()
{
    m_operation = other.m_operation;
    m_fieldId = other.m_fieldId;
    m_left = CloneNode(other.m_left.get());
    m_right = CloneNode(other.m_right.get());
    m_negated = CloneNode(other.m_negated.get());
    if (other.m_relation != nullptr) {
        m_relation = CloneRelation(*other.m_relation);
    }
}

CKivQualifierStruct& CKivQualifierStruct::operator=(const CKivQualifierStruct& other)
{
    CopyFrom(other);
    return *this;
}

CKivQualifierStruct::~CKivQualifierStruct()
{
    Free();
}

// The parts are moved out of a complete temporary copy. This node's own API records are neither
// copied nor refreshed, so a caller that needs the new tree as a record has to ask for it again.
void CKivQualifierStruct::CopyFrom(const CKivQualifierStruct& other)
{
    if (this == &other) {
        return;
    }
    // The copy is made first: other may be a node of this tree.
    CKivQualifierStruct copy(other);
    m_operation = copy.m_operation;
    m_fieldId = copy.m_fieldId;
    m_left = std::move(copy.m_left);
    m_right = std::move(copy.m_right);
    m_negated = std::move(copy.m_negated);
    m_relation = std::move(copy.m_relation);
}

// Destroying the parts also frees the API records they own, and the record this node returned
// earlier may point to those. After any change of the tree such a record must be fetched again
// before it is used.
void CKivQualifierStruct::DropParts()
{
    m_left.reset();
    m_right.reset();
    m_negated.reset();
    m_relation.reset();
}

void CKivQualifierStruct::ReleaseCopyRecords()
{
    KivApiRelease(m_copyLeft);
    KivApiRelease(m_copyRight);
    KivApiRelease(m_copyNegated);
    KivApiRelease(m_copyRelation);
    // With the pointers back at null, EnsureRecord allocates fresh records if the node is copied
    // out again.
    m_copyLeft = nullptr;
    m_copyRight = nullptr;
    m_copyNegated = nullptr;
    m_copyRelation = nullptr;
}

// Releases the parts and the records but leaves the operation and field id alone. Clear does the
// reverse: it resets those two and keeps the records for reuse, so GetApiQualifier still returns
// the same address afterwards.
void CKivQualifierStruct::Free()
{
    DropParts();
    KivApiRelease(m_apiRecord);
    m_apiRecord = nullptr;
    ReleaseCopyRecords();
}

void CKivQualifierStruct::Clear()
{
    DropParts();
    m_operation = KIV_COND_OP_NONE;
    m_fieldId = 0;
}

// Creates only the parts that the operation needs and does not have yet. Changing AND to OR keeps
// both children, while changing AND to NOT adds an empty negated node and keeps the two children
// in memory, unused. An operation without parts is stored as it is, without a check.
void CKivQualifierStruct::SetOperation(uint32_t operation)
{
    m_operation = operation;
    switch (operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        if (m_left == nullptr) {
            m_left = NewNode();
        }
        if (m_right == nullptr) {
            m_right = NewNode();
        }
        if (m_left == nullptr || m_right == nullptr) {
            CGN_REPORT(kSource);
        }
        break;
    case KIV_COND_OP_NOT:
        if (m_negated == nullptr) {
            m_negated = NewNode();
        }
        if (m_negated == nullptr) {
            CGN_REPORT(kSource);
        }
        break;
    case KIV_COND_OP_REL_OP:
        if (m_relation == nullptr) {
            m_relation.reset(KivNew<CKivRelOpStruct>());
        }
        if (m_relation == nullptr) {
            CGN_REPORT(kSource);
        }
        break;
    default:
        break;
    }
}

void CKivQualifierStruct::SetAnd(const CKivQualifierStruct& left, const CKivQualifierStruct& right)
{
    // Both operands are cloned before the old parts go, since either may be this node or lie below
    // it. Calling q.SetAnd(q, r) therefore turns q into its former condition AND r.
    std::unique_ptr<CKivQualifierStruct> leftCopy = CloneNode(&left);
    std::unique_ptr<CKivQualifierStruct> rightCopy = CloneNode(&right);
    DropParts();
    m_left = std::move(leftCopy);
    m_right = std::move(rightCopy);
    m_operation = KIV_COND_OP_AND;
}

void CKivQualifierStruct::SetOr(const CKivQualifierStruct& left, const CKivQualifierStruct& right)
{
    SetAnd(left, right);
    m_operation = KIV_COND_OP_OR;
}

void CKivQualifierStruct::SetNot(const CKivQualifierStruct& operand)
{
    // As in SetAnd, the clone comes first, so a node can be negated in place by passing it to its
    // own SetNot.
    std::unique_ptr<CKivQualifierStruct> copy = CloneNode(&operand);
    DropParts();
    m_negated = std::move(copy);
    m_operation = KIV_COND_OP_NOT;
}

void CKivQualifierStruct::SetRelOp(const CKivRelOpStruct& relation)
{
    std::unique_ptr<CKivRelOpStruct> copy = CloneRelation(relation);
    DropParts();
    m_relation = std::move(copy);
    m_operation = KIV_COND_OP_REL_OP;
}

void CKivQualifierStruct::SetFieldQualifier(uint32_t fieldId)
{
    DropParts();
    m_operation = KIV_COND_OP_FROM_FIELD;
    m_fieldId = fieldId;
}

// Replaces the child only. The operation is not changed, and the child is left out of the API
// records unless that is AND or OR.
void CKivQualifierStruct::SetLeft(const CKivQualifierStruct& node)
{
    m_left = CloneNode(&node);
}

void CKivQualifierStruct::SetRight(const CKivQualifierStruct& node)
{
    m_right = CloneNode(&node);
}

bool CKivQualifierStruct::SetFromApi(const KivQualifierStruct* record)
{
    return SetFromApiAt(record, 0);
}

bool CKivQualifierStruct::SetFromApiAt(const KivQualifierStruct* record, int depth)
{
    // An absent record is a valid empty condition, not an error, and does not count as a level.
    if (record == nullptr) {
        Clear();
        return true;
    }
    // Qualifier nodes and arithmetic expressions share this count. In a NOT over a relation that
    // compares a sum, the NOT is level 1, the relation's node 2 and the sum 3. A node beyond the
    // limit is left empty and returns false, while the levels above keep the parts they have read,
    // so the result must be checked before the tree is used.
    if (++depth > KIV_QUALIFIER_MAX_DEPTH) {
        CGN_REPORT(kSource);
        Clear();
        return false;
    }
    // New parts are read before the old ones go: the record may be this tree's own.
    bool ok = true;
    switch (record->operation) {
    case KIV_COND_OP_NONE:
        Clear();
        break;
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR: {
        std::unique_ptr<CKivQualifierStruct> left = NewNode();
        std::unique_ptr<CKivQualifierStruct> right = NewNode();
        ok = left != nullptr && left->SetFromApiAt(record->u.andOr.operandLeft, depth);
        // As with the operands of an expression, the right side is read even if the left one
        // failed, because the earlier result is tested last.
        ok = right != nullptr && right->SetFromApiAt(record->u.andOr.operandRight, depth) && ok;
        DropParts();
        m_left = std::move(left);
        m_right = std::move(right);
        m_operation = record->operation;
        break;
    }
    case KIV_COND_OP_NOT: {
        std::unique_ptr<CKivQualifierStruct> negated = NewNode();
        ok = negated != nullptr && negated->SetFromApiAt(record->u.notQual, depth);
        DropParts();
        m_negated = std::move(negated);
        m_operation = KIV_COND_OP_NOT;
        break;
    }
    case KIV_COND_OP_REL_OP: {
        std::unique_ptr<CKivRelOpStruct> relation(KivNew<CKivRelOpStruct>());
        // A record without a relation gives the default one, which compares two empty values for
        // equality.
        ok = relation != nullptr && (record->u.relOp == nullptr || relation->SetFromApiAt(*record->u.relOp, depth));
        DropParts();
        m_relation = std::move(relation);
        m_operation = KIV_COND_OP_REL_OP;
        break;
    }
    case KIV_COND_OP_FROM_FIELD:
        SetFieldQualifier(record->u.fieldId);
        break;
    // An unknown operation leaves the node as it was.
    default:
        CGN_REPORT(kSource);
        return false;
    }
    return ok;
}

// Each node fills its own record and points it to the records its children return, so the result
// is a tree of records parallel to the tree of nodes. The records are reused: a second call
// rewrites what the first returned, and the caller must not release them.
KivQualifierStruct* CKivQualifierStruct::GetApiQualifier()
{
    if (!EnsureRecord(m_apiRecord)) {
        return nullptr;
    }
    KivQualifierStruct& record = *m_apiRecord;
    record = KivQualifierStruct{};
    record.operation = m_operation;
    // A part that could not be built leaves no tree: none goes out with a branch missing.
    bool built = true;
    switch (m_operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        record.u.andOr.operandLeft = m_left != nullptr ? m_left->GetApiQualifier() : nullptr;
        record.u.andOr.operandRight = m_right != nullptr ? m_right->GetApiQualifier() : nullptr;
        // An absent child is passed on as a null pointer and is acceptable, but a child that
        // exists and returned null has failed. That failure makes this node return null too, and
        // so on up to the root.
        built = (m_left == nullptr || record.u.andOr.operandLeft != nullptr) &&
                (m_right == nullptr || record.u.andOr.operandRight != nullptr);
        break;
    case KIV_COND_OP_NOT:
        record.u.notQual = m_negated != nullptr ? m_negated->GetApiQualifier() : nullptr;
        built = m_negated == nullptr || record.u.notQual != nullptr;
        break;
    case KIV_COND_OP_REL_OP:
        record.u.relOp = m_relation != nullptr ? m_relation->GetApiRelOp() : nullptr;
        built = m_relation == nullptr || record.u.relOp != nullptr;
        break;
    case KIV_COND_OP_FROM_FIELD:
        record.u.fieldId = m_fieldId;
        break;
    default:
        // Covers an empty node and any operation not known here: both go out as an empty
        // condition, without a report.
        record.operation = KIV_COND_OP_NONE;
        break;
    }
    return built ? m_apiRecord : nullptr;
}

// Writes the top node into the caller's record and each lower level into records owned by the node
// above it. For a NOT over an AND, the root owns the record of the AND, and the AND's node owns
// those of its two sides. These are separate from the records of GetApiQualifier, and remain the
// tree's to release.
bool CKivQualifierStruct::CopyToApi(KivQualifierStruct* out)
{
    if (out == nullptr) {
        return false;
    }
    *out = KivQualifierStruct{};
    out->operation = m_operation;
    switch (m_operation) {
    case KIV_COND_OP_NONE:
        return true;
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR: {
        if (!EnsureRecord(m_copyLeft) || !EnsureRecord(m_copyRight)) {
            // The operation was already written, so it is reset: out must not announce an AND or
            // OR whose operands are missing.
            out->operation = KIV_COND_OP_NONE;
            return false;
        }
        *m_copyLeft = KivQualifierStruct{};
        *m_copyRight = KivQualifierStruct{};
        // An absent child counts as success and goes out as an emptied record, where
        // GetApiQualifier would pass a null pointer.
        const bool left = m_left == nullptr || m_left->CopyToApi(m_copyLeft);
        const bool right = m_right == nullptr || m_right->CopyToApi(m_copyRight);
        out->u.andOr.operandLeft = m_copyLeft;
        out->u.andOr.operandRight = m_copyRight;
        return left && right;
    }
    case KIV_COND_OP_NOT:
        if (!EnsureRecord(m_copyNegated)) {
            out->operation = KIV_COND_OP_NONE;
            return false;
        }
        *m_copyNegated = KivQualifierStruct{};
        out->u.notQual = m_copyNegated;
        // The pointer is linked before the child is written, so on failure out refers to an
        // incomplete record. Only the result tells whether the copy can be used.
        return m_negated == nullptr || m_negated->CopyToApi(m_copyNegated);
    case KIV_COND_OP_REL_OP:
        // A missing relation is a failure here, whereas GetApiQualifier passes it on as a null
        // pointer.
        if (m_relation == nullptr || !EnsureRecord(m_copyRelation)) {
            out->operation = KIV_COND_OP_NONE;
            return false;
        }
        *m_copyRelation = KivRelOpStruct{};
        out->u.relOp = m_copyRelation;
        return m_relation->CopyToApi(m_copyRelation);
    case KIV_COND_OP_FROM_FIELD:
        out->u.fieldId = m_fieldId;
        return true;
    default:
        CGN_REPORT(kSource);
        out->operation = KIV_COND_OP_NONE;
        return false;
    }
}
