/*
 * Answers a query over a form's entries in stages: check, select, sort, cut. The qualifier tree
 * and the sort fields are checked first, and a refusal goes into the reply before any entry is
 * looked at. Candidates then come from the form's text index when the qualifier demands a text
 * equality, or else from a scan of the entries, and both paths put each candidate through the same
 * evaluator. Relations and sorting share one comparison, which has a separate outcome for values
 * that have no order. The results are pointers into the form's entries, not copies.
 */
#include "platform/kivapi/server/kivembeddedquery.h"
#include "platform/kivapi/kivdatatype.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/ncmn/gndecimal.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/mblike.h"

namespace {

// Limits the recursion over a caller's tree. The root is at depth 0, so nodes at depths 0 to 63
// pass and one at depth 64 is refused. Matches keeps no count of its own and relies on Check
// having applied this limit.
constexpr int kMaxQualifierDepth = 64;

bool IsNumberKind(uint32_t type)
{
    return type != KIV_DATA_TYPE_NULL && !KivIsCharValueType(type);
}

double NumberOf(const CKivEmbeddedProp& value)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_REAL:
        return value.real;
    case KIV_DATA_TYPE_DECIMAL:
        return OSStrToDouble(value.text.c_str());
    default:
        return KivValueHoldsUnsignedWord(value.dataType) ? static_cast<uint32_t>(value.number) : value.number;
    }
}

// The value as a decimal text, for the kinds that have an exact one: decimals and the kinds
// held in the 32-bit word. None for a real.
std::optional<std::string> DecimalTextOf(const CKivEmbeddedProp& value)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_DECIMAL:
        return value.text;
    case KIV_DATA_TYPE_REAL:
        return std::nullopt;
    default:
        // Kinds that hold an unsigned word are read as such, so a word with all bits set gives
        // "4294967295" and not "-1".
        return KivValueHoldsUnsignedWord(value.dataType) ? std::to_string(static_cast<uint32_t>(value.number))
                                              : std::to_string(value.number);
    }
}

// Check has to accept a tree before Matches walks it: Matches follows the relation pointer without
// a test and treats a missing operand as true. The evaluator holds references to the form and the
// reply, so both must outlive it.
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
            // The right side is checked only when the left one passes, so the reply gets the first
            // refusal and no further ones.
            return Check(node->u.andOr.operandLeft, depth + 1) && Check(node->u.andOr.operandRight, depth + 1);
        case KIV_COND_OP_NOT:
            if (node->u.notQual == nullptr) {
                return Refuse("A qualifier node without its operand");
            }
            return Check(node->u.notQual, depth + 1);
        case KIV_COND_OP_REL_OP: {
            const KivRelOpStruct* relation = node->u.relOp;
            // Relate handles whatever operator it does not name as "not equal", so codes outside
            // the range have to be stopped here.
            if (relation == nullptr || relation->operation < KIV_REL_OP_EQUAL || relation->operation > KIV_REL_OP_LIKE) {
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
            // Logic here has two values, with no "unknown". For a null field, "field > 5" is false
            // because the two have no order, so NOT (field > 5) is true and the entry matches.
            return !Matches(node->u.notQual, entry);
        case KIV_COND_OP_REL_OP:
            return Relate(*node->u.relOp, entry);
        // After Check, only an empty condition gets here, and it restricts nothing.
        default:
            return true;
        }
    }

private:
    // Returns false so that a check can record the reason and fail in one expression.
    bool Refuse(const std::string& why)
    {
        m_reply.Error(KIV_EMBEDDED_MSG_BAD_QUALIFIER, why);
        return false;
    }

    bool CheckOperand(const KivFieldValueOrArithStruct& operand)
    {
        // A field operand must exist in the form, even if no entry holds a value for it. Constants
        // are refused by kind here, since Relate has no way to report an error.
        switch (operand.tag) {
        case KIV_OPERAND_FIELD:
            return KivEmbeddedCheckField(m_form, operand.u.fieldId, m_reply);
        case KIV_OPERAND_VALUE:
            return (operand.u.value.dataType != KIV_DATA_TYPE_ATTACH && operand.u.value.dataType != KIV_DATA_TYPE_CURRENCY)
                || Refuse("A value kind that the server does not compare");
        default:
            return Refuse("An operand that the server does not evaluate");
        }
    }

    static CKivEmbeddedProp OperandValue(const KivFieldValueOrArithStruct& operand, const CKivEmbeddedEntry& entry)
    {
        if (operand.tag == KIV_OPERAND_FIELD) {
            return KivEmbeddedValueOf(entry, operand.u.fieldId);
        }
        CKivEmbeddedProp value;
        KivEmbeddedReadValue(operand.u.value, value);
        return value;
    }

    static bool Relate(const KivRelOpStruct& relation, const CKivEmbeddedEntry& entry)
    {
        const CKivEmbeddedProp left = OperandValue(relation.operandLeft, entry);
        const CKivEmbeddedProp right = OperandValue(relation.operandRight, entry);
        // The right operand is the pattern. LIKE needs character values on both sides; with any
        // other kind the relation is false, not an error.
        if (relation.operation == KIV_REL_OP_LIKE) {
            return KivIsCharValueType(left.dataType) && KivIsCharValueType(right.dataType)
                && KivEmbeddedLike(left.text.c_str(), right.text.c_str());
        }
        // Without an order, the equality and the four ordering relations are false and only "not
        // equal" is true. A null field against 5 therefore matches "!=" alone, while two nulls
        // have order 0 and match "=", ">=" and "<=".
        const std::optional<int> order = KivEmbeddedCompare(left, right);
        switch (relation.operation) {
        case KIV_REL_OP_EQUAL:
            return order == 0;
        case KIV_REL_OP_GREATER:
            return order && *order > 0;
        case KIV_REL_OP_GREATER_EQUAL:
            return order && *order >= 0;
        case KIV_REL_OP_LESS:
            return order && *order < 0;
        case KIV_REL_OP_LESS_EQUAL:
            return order && *order <= 0;
        default: // KIV_REL_OP_NOT_EQUAL
            return order != 0;
        }
    }

    const CKivEmbeddedForm& m_form;
    CKivEmbeddedReply& m_reply;
};

// A relation "field = text" that every match must satisfy: the qualifier itself or a part of
// it reached through ANDs only. False when there is none.
bool FindTextEquality(const KivQualifierStruct* node, uint32_t& fieldId, std::string& text, int depth = 0)
{
    if (node == nullptr || depth >= kMaxQualifierDepth) {
        return false;
    }
    // Only ANDs are followed, because an entry can satisfy an OR or a NOT without satisfying a
    // relation inside it. In a = "x" AND (b = 1 OR c = "y"), the answer is a with "x". When both
    // sides of an AND offer an equality, the left one is taken.
    if (node->operation == KIV_COND_OP_AND) {
        return FindTextEquality(node->u.andOr.operandLeft, fieldId, text, depth + 1)
            || FindTextEquality(node->u.andOr.operandRight, fieldId, text, depth + 1);
    }
    if (node->operation != KIV_COND_OP_REL_OP || node->u.relOp == nullptr
        || node->u.relOp->operation != KIV_REL_OP_EQUAL) {
        return false;
    }
    const KivRelOpStruct& relation = *node->u.relOp;
    // The constant may stand on either side, so "x" = field serves as well as field = "x". Two
    // fields or two constants give no fixed text to look up.
    const bool fieldLeft = relation.operandLeft.tag == KIV_OPERAND_FIELD && relation.operandRight.tag == KIV_OPERAND_VALUE;
    const bool fieldRight = relation.operandRight.tag == KIV_OPERAND_FIELD && relation.operandLeft.tag == KIV_OPERAND_VALUE;
    if (!fieldLeft && !fieldRight) {
        return false;
    }
    const KivFieldValueOrArithStruct& field = fieldLeft ? relation.operandLeft : relation.operandRight;
    const KivFieldValueOrArithStruct& constant = fieldLeft ? relation.operandRight : relation.operandLeft;
    CKivEmbeddedProp value;
    KivEmbeddedReadValue(constant.u.value, value);
    // The index is searched by text, so an equality with a constant of another kind is left to the
    // scan.
    if (!KivIsCharValueType(value.dataType)) {
        return false;
    }
    fieldId = field.u.fieldId;
    text = value.text;
    return true;
}

// Sorts the entries by the keys; nulls come first, values that cannot be compared keep their
// order.
void Sort(std::vector<const CKivEmbeddedEntry*>& entries, const std::vector<KivSortStruct>& keys)
{
    // The stable sort keeps entries with equal keys in the order they were found. With no keys the
    // comparison is false for each pair, so the order stays as it was.
    std::stable_sort(entries.begin(), entries.end(), [&](const CKivEmbeddedEntry* a, const CKivEmbeddedEntry* b) {
        for (const KivSortStruct& key : keys) {
            const CKivEmbeddedProp x = KivEmbeddedValueOf(*a, key.fieldId);
            const CKivEmbeddedProp y = KivEmbeddedValueOf(*b, key.fieldId);
            int order = 0;
            if (x.dataType == KIV_DATA_TYPE_NULL || y.dataType == KIV_DATA_TYPE_NULL) {
                // Compare gives no order for a null against a value, so nulls are ranked here.
                // With only x null this is 0 - 1 = -1, which puts x first when ascending and last
                // when descending; two nulls give 0 and leave the decision to the next key.
                order = (y.dataType == KIV_DATA_TYPE_NULL) - (x.dataType == KIV_DATA_TYPE_NULL);
            } else {
                order = KivEmbeddedCompare(x, y).value_or(0);
            }
            if (order != 0) {
                return key.sortOrder == KIV_SORT_DESCENDING ? order > 0 : order < 0;
            }
        }
        return false;
    });
}

} // namespace

CKivEmbeddedProp KivEmbeddedValueOf(const CKivEmbeddedEntry& entry, uint32_t fieldId)
{
    const auto found = entry.values.find(fieldId);
    if (found != entry.values.end()) {
        return found->second;
    }
    CKivEmbeddedProp null;
    null.id = fieldId;
    return null;
}

const CKivEmbeddedField* KivEmbeddedFindField(const CKivEmbeddedForm& form, uint32_t id)
{
    // The answer points into the form's field list, so it holds only while that list is unchanged.
    for (const CKivEmbeddedField& field : form.fields) {
        if (field.id == id) {
            return &field;
        }
    }
    return nullptr;
}

bool KivEmbeddedCheckField(const CKivEmbeddedForm& form, uint32_t id, CKivEmbeddedReply& reply)
{
    if (KivEmbeddedFindField(form, id) != nullptr) {
        return true;
    }
    reply.Error(KIV_EMBEDDED_MSG_NO_FIELD, "No field " + std::to_string(id) + " in form " + form.name);
    return false;
}

std::optional<int> KivEmbeddedCompare(const CKivEmbeddedProp& a, const CKivEmbeddedProp& b)
{
    const bool aNull = a.dataType == KIV_DATA_TYPE_NULL;
    const bool bNull = b.dataType == KIV_DATA_TYPE_NULL;
    if (aNull || bNull) {
        return aNull && bNull ? std::optional<int>(0) : std::nullopt;
    }
    if (KivIsCharValueType(a.dataType) && KivIsCharValueType(b.dataType)) {
        const int order = a.text.compare(b.text);
        // The string comparison promises only a sign, so its result is reduced to -1, 0 or 1.
        return (order > 0) - (order < 0);
    }
    if (!IsNumberKind(a.dataType) || !IsNumberKind(b.dataType)) {
        return std::nullopt;
    }
    // Decimals compare as text because doubles would merge close values: 9007199254740993 and
    // 9007199254740992 become the same double. When the decimal comparison reports failure, the
    // two values count as having no order.
    if (a.dataType == KIV_DATA_TYPE_DECIMAL || b.dataType == KIV_DATA_TYPE_DECIMAL) {
        const std::optional<std::string> x = DecimalTextOf(a);
        const std::optional<std::string> y = DecimalTextOf(b);
        int order = 0;
        if (x && y) {
            return CGNDecimal::Compare(x->c_str(), y->c_str(), order) ? std::optional<int>(order) : std::nullopt;
        }
        // A real has no exact decimal text; it compares as a double, as reals do.
    }
    const double x = NumberOf(a);
    const double y = NumberOf(b);
    return (x > y) - (x < y);
}

bool KivEmbeddedLike(const char* text, const char* pattern)
{
    return mblike(text, pattern);
}

bool KivEmbeddedRunQuery(const CKivEmbeddedForm& form, const CKivEmbeddedQuery& query,
    std::vector<const CKivEmbeddedEntry*>& out, uint32_t& matches, CKivEmbeddedReply& reply)
{
    CQualifierEvaluator evaluator(form, reply);
    // Both checks come before any output is written, so out and matches keep their old values when
    // the query is refused.
    if (!evaluator.Check(query.qualifier)) {
        return false;
    }
    std::vector<KivSortStruct> keys;
    // A missing sort or sort list leaves the keys empty, and the entries stay in the order they
    // were found.
    for (uint32_t i = 0; query.sort != nullptr && query.sort->sortList != nullptr && i < query.sort->numItems; ++i) {
        if (!KivEmbeddedCheckField(form, query.sort->sortList[i].fieldId, reply)) {
            return false;
        }
        keys.push_back(query.sort->sortList[i]);
    }

    std::vector<const CKivEmbeddedEntry*> found;
    uint32_t fieldId = 0;
    std::string text;
    if (FindTextEquality(query.qualifier, fieldId, text)) {
        // Only the entries that hold the text can match; they are checked against the whole
        // qualifier in the order they were made, as the scan would.
        for (const std::size_t position : form.entryIndex.Find(form.entries, fieldId, text)) {
            const CKivEmbeddedEntry& entry = form.entries[position];
            if (evaluator.Matches(query.qualifier, entry)) {
                found.push_back(&entry);
            }
        }
    } else {
        for (const CKivEmbeddedEntry& entry : form.entries) {
            if (evaluator.Matches(query.qualifier, entry)) {
                found.push_back(&entry);
            }
        }
    }
    Sort(found, keys);

    // Counted before the cut, so the caller learns the full number of matches even when the window
    // is smaller.
    matches = static_cast<uint32_t>(found.size());
    // A start past the last match is pulled back to the end and gives an empty window. With 10
    // matches, first 8 and maximum 5, begin is 8 and end is the smaller of 10 and 13, so two
    // entries are returned.
    const std::size_t begin = std::min<std::size_t>(query.first, found.size());
    std::size_t end = found.size();
    if (query.maximum != 0) {
        end = std::min<std::size_t>(end, begin + query.maximum);
    }
    // The pointers lead into the form's entries, so they must be used before those entries are
    // changed.
    out.assign(found.begin() + static_cast<std::ptrdiff_t>(begin), found.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}
