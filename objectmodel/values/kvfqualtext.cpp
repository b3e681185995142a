/*
 * Converts qualifiers, relations, arithmetic and operands to display text, and to and from encoded
 * text. The encoded form is a prefix notation: an operation number or operand tag comes first, its
 * parts follow, and backslashes separate them, so nesting needs no brackets. Each reader has a
 * char** entry that wraps the text in a cursor and an inner overload that nested readers call on
 * that same cursor, so parts must be read in exactly the order they were written. A failed read
 * marks the cursor and leaves a status in the caller's list, and the object may then be partly
 * changed.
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

// The text forms of the qualifier parts: the encoded text that definitions store and the
// display text.

namespace {

// Reports of both halves name the qualifier file.
const char* const kSource = "kvfqual";

// The operator texts of the display form, by relational operation.
const char* const kOperatorTexts[] = {"", " = ", " > ", " >= ", " < ", " <= ", " != ", " LIKE ", " IN "};

// The one part tag that a currency code follows; with other tags the text ends after the second
// number.
constexpr uint32_t kCurrencyPartWithCode = 4;

std::unique_ptr<CKivQualifierStruct> NewNode()
{
    // Gives null when there is no memory, so callers test the node before reading into it.
    return std::unique_ptr<CKivQualifierStruct>(KivNew<CKivQualifierStruct>());
}

// The char** entry of the qualifier readers: the cursor moves past what was read, and becomes
// null when the text ended with a value. Without a text the reader fails as on malformed text.
template <class Read>
bool ReadAt(char** cursor, Read read)
{
    if (cursor == nullptr || *cursor == nullptr) {
        // The reader still runs, on a cursor that has already failed, so it resets its object and
        // reports the status just as it does for malformed text.
        CKivTextCursor none(nullptr);
        none.Fail();
        return read(none, nullptr);
    }
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullWhenEnded>(cursor, read);
}

void SetEnds(bool* endsText, bool value)
{
    // The flag is optional: a part that is followed by another one is read without it, since only
    // the last part can end the text.
    if (endsText != nullptr) {
        *endsText = value;
    }
}

// Runs a reader; when it fails without having said why, the caller's list learns that the
// text is malformed. Nested readers all do this, so the innermost failure says it once.
template <class Read>
bool ReportMalformed(CKivStatusList* status, CKivTextCursor& cursor, Read read)
{
    // The count before the read shows whether a nested reader has already spoken. If the list held
    // 2 entries and the inner reader made it 3, the outer one sees 3 instead of 2 and adds
    // nothing.
    const int before = status != nullptr ? status->GetCount() : 0;
    const bool ok = read();
    if (!ok && status != nullptr && status->GetCount() == before) {
        status->AddStatus(KIV_DEF_MALFORMED_VALUE, 2);
    }
    // Failing the cursor here also covers failures that are not in the text, such as missing
    // memory, so outer readers cannot go on from this position.
    return ok || cursor.Fail();
}

// The two numbers of a status-history or currency-part operand, both written unsigned: the
// first closed by a backslash, the second by one or by the end of the text. The first is kept
// only when it is there; false without it.
bool ReadNumberPair(CKivTextCursor& cursor, uint32_t& first, uint32_t& second)
{
    // For the text "3\120" this gives 3, and the second number becomes 120. The first number goes
    // through a local so that a failed read leaves the caller's field as it was.
    const uint32_t number = cursor.ReadUInt32Field();
    if (!cursor.IsOk()) {
        return false;
    }
    first = number;
    second = cursor.ReadUInt32();
    cursor.SkipPastOrEnd();
    return true;
}

} // namespace

bool CKivStatHistoryValue::EncodeText(CGNString& out) const
{
    out.sprintf("%ul\\%u", m_enum, m_index);
    return true;
}

bool CKivStatHistoryValue::DecodeText(char** cursor)
{
    // The end flag is ignored because a pair of numbers holds no value that could end the text.
    return ReadAt(cursor, [this](CKivTextCursor& text, bool*) { return DecodeText(text); });
}

bool CKivStatHistoryValue::DecodeText(CKivTextCursor& cursor)
{
    return ReadNumberPair(cursor, m_enum, m_index);
}

bool CKivCurrencyPartStruct::EncodeText(CGNString& out) const
{
    if (m_partTag == kCurrencyPartWithCode) {
        out.sprintf("%ul\\%ui\\%s", m_fieldId, m_partTag, m_code);
    } else {
        out.sprintf("%ul\\%ui", m_fieldId, m_partTag);
    }
    return true;
}

bool CKivCurrencyPartStruct::DecodeText(char** cursor)
{
    return ReadAt(cursor, [this](CKivTextCursor& text, bool*) { return DecodeText(text); });
}

bool CKivCurrencyPartStruct::DecodeText(CKivTextCursor& cursor)
{
    if (!ReadNumberPair(cursor, m_fieldId, m_partTag)) {
        return false;
    }
    // Cleared first, so that an object read a second time does not keep the code of its earlier
    // content.
    SetCode("");
    if (m_partTag != kCurrencyPartWithCode) {
        return true;
    }
    // Part tag 4 promises a code, so "8\4" with nothing after it is malformed, while "8\2" is
    // complete.
    if (cursor.AtEnd()) {
        return cursor.Fail();
    }
    // The code runs to the next backslash or the end; the field keeps at most three bytes.
    const std::string_view rest = cursor.GetRest();
    // Without a further backslash find gives npos, and substr then takes the whole rest. The copy
    // is needed because a string_view has no terminating null for SetCode to rely on.
    const std::string code(rest.substr(0, rest.find('\\')));
    SetCode(code.c_str());
    cursor.SkipPastOrEnd();
    return true;
}

void CKivFieldValueOrArithStruct::GetDisplayText(CGNString& out) const
{
    out.Empty();
    if (m_kind == KIV_OPERAND_KIND_FIELD) {
        // The id is shown signed, so 4294967295 appears as -1, whereas EncodeText writes it
        // unsigned. Kinds other than field and value are reported and leave the text empty.
        out.sprintf("%d", static_cast<int32_t>(GetFieldId()));
    } else if (const CKivValueStruct* value = GetValue(); value != nullptr && m_kind == KIV_OPERAND_KIND_VALUE) {
        value->GetQualifierText(out);
    } else {
        CGN_REPORT(kSource);
    }
}

bool CKivFieldValueOrArithStruct::EncodeText(CGNString& out) const
{
    out.sprintf("%u\\", GetApiTag());
    // The payload has its own string because the nested encoders overwrite their output; the
    // arithmetic one empties it first, which would wipe out the tag.
    CGNString payload;
    bool ok = true;
    if (KivIsFieldOperandKind(m_kind)) {
        payload.sprintf("%u", GetFieldId());
    } else if (KivIsCurrencyOperandKind(m_kind)) {
        ok = GetCurrencyPart() != nullptr && GetCurrencyPart()->EncodeText(payload);
    } else {
        switch (m_kind) {
        case KIV_OPERAND_KIND_VALUE:
            ok = GetValue() != nullptr && GetValue()->EncodeText(payload);
            break;
        case KIV_OPERAND_KIND_ARITH:
            ok = GetArith() != nullptr && GetArith()->EncodeText(payload);
            break;
        case KIV_OPERAND_KIND_STAT_HISTORY:
            ok = GetStatHistory() != nullptr && GetStatHistory()->EncodeText(payload);
            break;
        default:
            // Value sets, numbers and queries have no encoded form.
            CGN_REPORT(kSource);
            ok = false;
            break;
        }
    }
    // Appended even on failure, so after a false result the text may hold a tag without its
    // payload and must not be stored.
    out += payload;
    return ok;
}

bool CKivFieldValueOrArithStruct::DecodeText(char** cursor, CKivStatusList* status)
{
    return ReadAt(cursor, [this, status](CKivTextCursor& text, bool* endsText) { return DecodeText(text, status, endsText); });
}

bool CKivFieldValueOrArithStruct::DecodeText(CKivTextCursor& cursor, CKivStatusList* status, bool* endsText)
{
    SetEnds(endsText, false);
    return ReportMalformed(status, cursor, [&] {
        // The old payload goes before anything is read, so a failed read does not bring the
        // previous operand back.
        FreePayload();
        if (!cursor.IsOk()) {
            return false;
        }
        const uint32_t tag = static_cast<uint32_t>(cursor.ReadInt32());
        // A tag that is no known one reads as a field reference.
        const uint32_t kind = KivCodeFromApi(kKivOperandKindTags, tag, 0) != 0 ? KivCodeFromApi(kKivOperandKindTags, tag, 0) : KIV_OPERAND_KIND_FIELD;
        // These kinds are known but have no encoded form, in line with EncodeText, so they are
        // refused before the kind is changed.
        if (kind == KIV_OPERAND_KIND_VALUE_SET || kind == KIV_OPERAND_KIND_NUMBER || kind == KIV_OPERAND_KIND_QUERY) {
            CGN_REPORT(kSource);
            return false;
        }
        // Something must follow the tag, so the separator is required here. After a closing number
        // SkipPastOrEnd is used instead, because the text may stop there.
        if (!cursor.SkipPast()) {
            return false;
        }
        // Set before the payload is read, so kind and payload type agree even if the nested reader
        // fails halfway.
        m_kind = kind;
        if (KivIsFieldOperandKind(kind)) {
            m_payload = cursor.ReadUInt32();
            cursor.SkipPastOrEnd();
            return true;
        }
        bool ok = false;
        if (KivIsCurrencyOperandKind(kind)) {
            ok = m_payload.emplace<CKivCurrencyPartStruct>().DecodeText(cursor);
        } else if (kind == KIV_OPERAND_KIND_VALUE) {
            ok = m_payload.emplace<CKivValueStruct>().DecodeText(cursor, status, endsText);
        } else if (kind == KIV_OPERAND_KIND_ARITH) {
            std::unique_ptr<CKivArithOpStruct> arith(KivNew<CKivArithOpStruct>());
            ok = arith != nullptr && arith->DecodeText(cursor, status, endsText);
            // Stored even when reading failed or there was no memory. The pointer can therefore be
            // null, which is why Equal, CollectFieldIds and EncodeText test it.
            m_payload = std::move(arith);
        } else {
            // With the kinds above handled or refused, what remains is read as a status history.
            ok = m_payload.emplace<CKivStatHistoryValue>().DecodeText(cursor);
        }
        return ok;
    });
}

bool CKivArithOpStruct::EncodeText(CGNString& out) const
{
    out.Empty();
    // The right operand is encoded first because both forms need it: a negation writes only this
    // one, and the other operations put the left operand before it.
    CGNString right;
    if (!m_right.EncodeText(right)) {
        return false;
    }
    if (m_operation == KIV_ARITH_OP_NEGATE) {
        out.sprintf("%u\\%s", ApiOperation(), right.CStr());
        return true;
    }
    CGNString left;
    if (!m_left.EncodeText(left)) {
        return false;
    }
    out.sprintf("%u\\%s\\%s", ApiOperation(), left.CStr(), right.CStr());
    return true;
}

bool CKivArithOpStruct::DecodeText(char** cursor, CKivStatusList* status)
{
    return ReadAt(cursor, [this, status](CKivTextCursor& text, bool* endsText) { return DecodeText(text, status, endsText); });
}

bool CKivArithOpStruct::DecodeText(CKivTextCursor& cursor, CKivStatusList* status, bool* endsText)
{
    SetEnds(endsText, false);
    return ReportMalformed(status, cursor, [&] {
        // Arithmetic nests through its operands, so every level registers with the cursor for as
        // long as it is being read. A refused level ends the read instead of recursing further.
        const CKivTextCursor::CLevel level(cursor);
        if (!level.Ok()) {
            CGN_REPORT(kSource);
            return false;
        }
        if (!cursor.IsOk()) {
            return false;
        }
        const int32_t number = cursor.ReadInt32();
        // The text counts operations from 1 and the member from 0, so 3 is stored as 2. Numbers
        // outside 1 to 6, such as 0 or 7, read as an addition.
        const uint32_t operation = number >= 1 && number <= 6 ? static_cast<uint32_t>(number - 1) : KIV_ARITH_OP_ADD;
        if (!cursor.SkipPast()) {
            return false;
        }
        m_operation = operation;
        if (operation == KIV_ARITH_OP_NEGATE) {
            // A negation has no left operand in the text. Resetting it matters because Equals
            // compares the left side as well, and a leftover from an earlier read would make equal
            // negations differ.
            m_left.SetEmptyValue();
        } else if (!m_left.DecodeText(cursor, status)) {
            return false;
        }
        return m_right.DecodeText(cursor, status, endsText);
    });
}

void CKivRelOpStruct::GetDisplayText(CGNString& out) const
{
    CGNString left;
    CGNString right;
    m_left.GetDisplayText(left);
    m_right.GetDisplayText(right);
    // The operation is the index into the table, so the table must keep the order of the
    // enumeration. Anything past the last entry gets an empty operator. Field 8, operation 2 and
    // field 9 give "(8 > 9)".
    const char* op = m_operation <= KIV_REL_OP_IN ? kOperatorTexts[m_operation] : "";
    out.sprintf("(%s%s%s)", left.CStr(), op, right.CStr());
}

bool CKivRelOpStruct::EncodeText(CGNString& out) const
{
    out.Empty();
    CGNString left;
    CGNString right;
    if (!m_left.EncodeText(left) || !m_right.EncodeText(right)) {
        return false;
    }
    // The operation is written as it is stored, unlike arithmetic, which goes through
    // ApiOperation.
    out.sprintf("%u\\%s\\%s", m_operation, left.CStr(), right.CStr());
    return true;
}

bool CKivRelOpStruct::DecodeText(char** cursor, CKivStatusList* status)
{
    return ReadAt(cursor, [this, status](CKivTextCursor& text, bool* endsText) { return DecodeText(text, status, endsText); });
}

bool CKivRelOpStruct::DecodeText(CKivTextCursor& cursor, CKivStatusList* status, bool* endsText)
{
    SetEnds(endsText, false);
    return ReportMalformed(status, cursor, [&] {
        if (!cursor.IsOk()) {
            return false;
        }
        const uint32_t number = static_cast<uint32_t>(cursor.ReadInt32());
        // Unknown numbers read as equality instead of failing; the equality number itself also
        // takes this branch.
        const uint32_t operation = number >= KIV_REL_OP_GREATER && number <= KIV_REL_OP_IN ? number : KIV_REL_OP_EQUAL;
        if (!cursor.SkipPast()) {
            return false;
        }
        // Both operands are read into locals and handed over together, so malformed text leaves
        // the relation as it was.
        CKivFieldValueOrArithStruct left;
        CKivFieldValueOrArithStruct right;
        if (!left.DecodeText(cursor, status) || !right.DecodeText(cursor, status, endsText)) {
            return false;
        }
        return Set(operation, left, right);
    });
}

void CKivQualifierStruct::GetDisplayText(CGNString& out) const
{
    out.Empty();
    CGNString left;
    CGNString right;
    switch (m_operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        if (m_left != nullptr) {
            m_left->GetDisplayText(left);
        }
        if (m_right != nullptr) {
            m_right->GetDisplayText(right);
        }
        // Each part brings its own trailing space, so two relations joined by AND give "(1 > 2)
        // AND (3 > 4)  ". A missing side contributes no text.
        out.sprintf("%s%s%s ", left.CStr(), m_operation == KIV_COND_OP_AND ? " AND " : " OR ", right.CStr());
        break;
    case KIV_COND_OP_NOT:
        if (m_negated != nullptr) {
            m_negated->GetDisplayText(left);
        }
        out.sprintf(" NOT %s ", left.CStr());
        break;
    case KIV_COND_OP_REL_OP:
        if (m_relation != nullptr) {
            m_relation->GetDisplayText(left);
        }
        out.sprintf("%s ", left.CStr());
        break;
    default:
        break;
    }
}

bool CKivQualifierStruct::EncodeText(CGNString& out) const
{
    out.Empty();
    CGNString left;
    CGNString right;
    switch (m_operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        // Both sides are required, because the reader expects exactly two parts after this number
        // and would take whatever follows as the missing one.
        if (m_left == nullptr || m_right == nullptr || !m_left->EncodeText(left) || !m_right->EncodeText(right)) {
            return false;
        }
        out.sprintf("%u\\%s\\%s", m_operation, left.CStr(), right.CStr());
        return true;
    case KIV_COND_OP_NOT:
        if (m_negated == nullptr || !m_negated->EncodeText(left)) {
            return false;
        }
        out.sprintf("%u\\%s", m_operation, left.CStr());
        return true;
    case KIV_COND_OP_REL_OP:
        if (m_relation == nullptr || !m_relation->EncodeText(left)) {
            return false;
        }
        out.sprintf("%u\\%s", m_operation, left.CStr());
        return true;
    case KIV_COND_OP_FROM_FIELD:
        // Written in the form the reader takes, so that it reads back.
        out.sprintf("%u\\%u", m_operation, m_fieldId);
        return true;
    default:
        out = "0";
        return true;
    }
}

bool CKivQualifierStruct::DecodeText(char** cursor, CKivStatusList* status)
{
    return ReadAt(cursor, [this, status](CKivTextCursor& text, bool* endsText) { return DecodeText(text, status, endsText); });
}

bool CKivQualifierStruct::DecodeText(CKivTextCursor& cursor, CKivStatusList* status, bool* endsText)
{
    SetEnds(endsText, false);
    return ReportMalformed(status, cursor, [&] {
        if (!cursor.IsOk()) {
            return false;
        }
        // Conditions nest to any depth the text asks for, so each node registers its level here
        // before it reads its children.
        const CKivTextCursor::CLevel level(cursor);
        if (!level.Ok()) {
            CGN_REPORT(kSource);
            return false;
        }
        // The empty qualifier of older writers; the cursor stays on it.
        if (cursor.StartsWith("(null)")) {
            Clear();
            return true;
        }
        const uint32_t number = static_cast<uint32_t>(cursor.ReadInt32());
        // A number outside the known range becomes 0 and reads as the empty qualifier, but a
        // separator must still follow it.
        const uint32_t operation = number >= KIV_COND_OP_AND && number <= KIV_COND_OP_FROM_FIELD ? number : 0;
        if (!cursor.SkipPast()) {
            return false;
        }
        bool ok = true;
        switch (operation) {
        case KIV_COND_OP_NONE:
            Clear();
            break;
        case KIV_COND_OP_NOT: {
            std::unique_ptr<CKivQualifierStruct> negated = NewNode();
            ok = negated != nullptr && negated->DecodeText(cursor, status, endsText);
            // The old parts are dropped only after the new one has been read, and the new one is
            // stored even if that failed. A failed read can thus leave a null or incomplete child,
            // so the result decides whether the node may be used.
            DropParts();
            m_negated = std::move(negated);
            m_operation = operation;
            break;
        }
        case KIV_COND_OP_AND:
        case KIV_COND_OP_OR: {
            std::unique_ptr<CKivQualifierStruct> left = NewNode();
            std::unique_ptr<CKivQualifierStruct> right = NewNode();
            // The left side must be read first since both share the cursor, and the && keeps the
            // right side from being read after a failure. Only the right side gets the end flag,
            // as it is the last part.
            ok = left != nullptr && right != nullptr && left->DecodeText(cursor, status) &&
                 right->DecodeText(cursor, status, endsText);
            DropParts();
            m_left = std::move(left);
            m_right = std::move(right);
            m_operation = operation;
            break;
        }
        case KIV_COND_OP_REL_OP: {
            std::unique_ptr<CKivRelOpStruct> relation(KivNew<CKivRelOpStruct>());
            ok = relation != nullptr && relation->DecodeText(cursor, status, endsText);
            DropParts();
            m_relation = std::move(relation);
            m_operation = operation;
            break;
        }
        case KIV_COND_OP_FROM_FIELD: {
            const uint32_t fieldId = cursor.ReadUInt32();
            // A field id is the last thing in its node, so either a separator or the end of the
            // text may follow it.
            cursor.SkipPastOrEnd();
            SetFieldQualifier(fieldId);
            break;
        }
        }
        return ok;
    });
}
