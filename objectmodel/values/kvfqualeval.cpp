/*
 * Compares qualifier trees, evaluates them, lists the fields their operands refer to, and builds a
 * tree that matches a list of entry ids. Evaluation starts at a condition node, recurses through
 * AND, OR and NOT, and ends at relations, which compare two operands. Nothing here looks a field
 * up in an entry: a field operand is compared by its id, and only operands that hold values are
 * compared by content. Building joins the leaves pairwise, so the depth grows with the logarithm
 * of the id count and the recursive walks stay shallow.
 */
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvaluearith.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kvfqual";

// The entry-id field of every form.
constexpr uint32_t kEntryIdField = 1;
// The field that a status history refers to.
constexpr uint32_t kStatusField = 15;

// Orders two operands by their values; operands that are not both values are not ordered.
bool CompareValues(const CKivFieldValueOrArithStruct& x, const CKivFieldValueOrArithStruct& y,
                   bool (CKivValueStruct::*compare)(const CKivValueStruct&) const)
{
    // A field is neither greater nor less than a value or another field, so the strict comparisons
    // give false for them. The kind and null tests come first because the member call needs both
    // values.
    return x.GetKind() == KIV_OPERAND_KIND_VALUE && y.GetKind() == KIV_OPERAND_KIND_VALUE &&
           x.GetValue() != nullptr && y.GetValue() != nullptr && (x.GetValue()->*compare)(*y.GetValue());
}

} // namespace

// ---- operands ----

bool CKivFieldValueOrArithStruct::Equal(const CKivFieldValueOrArithStruct& other, bool ignoreCase) const
{
    // Operands of different kinds are never equal: field 8 differs from any constant, whatever an
    // entry may hold in that field.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case KIV_OPERAND_KIND_FIELD:
    case KIV_OPERAND_KIND_CURRENT_FIELD:
        return GetFieldId() == other.GetFieldId();
    case KIV_OPERAND_KIND_VALUE: {
        const CKivValueStruct* x = GetValue();
        const CKivValueStruct* y = other.GetValue();
        // Two missing values are equal, and a missing one differs from a present one. Status
        // histories and currency parts below are stricter: a missing one equals nothing, not even
        // another missing one.
        if (x == nullptr || y == nullptr)
            return x == y;
        return ignoreCase ? x->IsEqualNoCase(*y) : x->IsEqual(*y);
    }
    case KIV_OPERAND_KIND_ARITH: {
        const CKivArithOpStruct* x = GetArith();
        const CKivArithOpStruct* y = other.GetArith();
        if (x == nullptr || y == nullptr)
            return x == y;
        return x->Equals(*y);
    }
    case KIV_OPERAND_KIND_STAT_HISTORY: {
        const CKivStatHistoryValue* x = GetStatHistory();
        const CKivStatHistoryValue* y = other.GetStatHistory();
        return x != nullptr && y != nullptr && x->Equals(*y);
    }
    case KIV_OPERAND_KIND_CURRENCY_FIELD:
    case KIV_OPERAND_KIND_CURRENCY_TAG56: {
        const CKivCurrencyPartStruct* x = GetCurrencyPart();
        const CKivCurrencyPartStruct* y = other.GetCurrencyPart();
        return x != nullptr && y != nullptr && x->GetFirst() == y->GetFirst();
    }
    default:
        CGN_REPORT(kSource);
        return false;
    }
}

bool CKivFieldValueOrArithStruct::IsEqual(const CKivFieldValueOrArithStruct& other) const
{
    return Equal(other, false);
}

bool CKivFieldValueOrArithStruct::IsEqualNoCase(const CKivFieldValueOrArithStruct& other) const
{
    return Equal(other, true);
}

bool CKivFieldValueOrArithStruct::IsGreater(const CKivFieldValueOrArithStruct& other) const
{
    return CompareValues(*this, other, &CKivValueStruct::IsGreater);
}

bool CKivFieldValueOrArithStruct::IsGreaterNoCase(const CKivFieldValueOrArithStruct& other) const
{
    return CompareValues(*this, other, &CKivValueStruct::IsGreaterNoCase);
}

bool CKivFieldValueOrArithStruct::IsLess(const CKivFieldValueOrArithStruct& other) const
{
    return CompareValues(*this, other, &CKivValueStruct::IsLess);
}

bool CKivFieldValueOrArithStruct::IsLessNoCase(const CKivFieldValueOrArithStruct& other) const
{
    return CompareValues(*this, other, &CKivValueStruct::IsLessNoCase);
}

bool CKivFieldValueOrArithStruct::IsGreaterOrEqual(const CKivFieldValueOrArithStruct& other) const
{
    // Built from equality and the strict order, so it also holds for equal operands that have no
    // order: field 8 >= field 8 is true by id, while field 8 > field 8 is false.
    return IsEqual(other) || IsGreater(other);
}

bool CKivFieldValueOrArithStruct::IsGreaterOrEqualNoCase(const CKivFieldValueOrArithStruct& other) const
{
    return IsEqualNoCase(other) || IsGreaterNoCase(other);
}

bool CKivFieldValueOrArithStruct::IsLessOrEqual(const CKivFieldValueOrArithStruct& other) const
{
    return IsEqual(other) || IsLess(other);
}

bool CKivFieldValueOrArithStruct::IsLessOrEqualNoCase(const CKivFieldValueOrArithStruct& other) const
{
    return IsEqualNoCase(other) || IsLessNoCase(other);
}

bool CKivFieldValueOrArithStruct::IsNotEqual(const CKivFieldValueOrArithStruct& other) const
{
    // As the plain negation of IsEqual, this is true wherever equality cannot be established:
    // field 8 and a constant are not equal, although neither is greater or less.
    return !IsEqual(other);
}

bool CKivFieldValueOrArithStruct::IsNotEqualNoCase(const CKivFieldValueOrArithStruct& other) const
{
    return !IsEqualNoCase(other);
}

void CKivFieldValueOrArithStruct::GetReferencedFieldIds(CKivInternalIdList& out) const
{
    // The list is emptied here and not in CollectFieldIds, which calls itself for nested
    // arithmetic and must keep what the outer calls have added.
    out.Free(true);
    CollectFieldIds(out);
}

void CKivFieldValueOrArithStruct::CollectFieldIds(CKivInternalIdList& out) const
{
    const auto add = [&out](uint32_t id) {
        CKivInternalId item;
        item.SetId(id);
        if (!out.AddUnique(item)) {
            CGN_REPORT(kSource);
        }
    };
    switch (m_kind) {
    case KIV_OPERAND_KIND_FIELD:
        add(GetFieldId());
        break;
    case KIV_OPERAND_KIND_ARITH:
        if (const CKivArithOpStruct* arith = GetArith()) {
            // The right operand is the only one a negation has; its left side is a placeholder and
            // is skipped. For field 7 plus field 8 the ids are added as 8, then 7.
            arith->GetRight().CollectFieldIds(out);
            if (arith->GetOperation() != KIV_ARITH_OP_NEGATE)
                arith->GetLeft().CollectFieldIds(out);
        }
        break;
    case KIV_OPERAND_KIND_STAT_HISTORY:
        add(kStatusField);
        break;
    case KIV_OPERAND_KIND_CURRENCY_FIELD:
        if (const CKivCurrencyPartStruct* part = GetCurrencyPart())
            add(part->GetFirst());
        break;
    case KIV_OPERAND_KIND_VALUE:
    case KIV_OPERAND_KIND_VALUE_SET:
    case KIV_OPERAND_KIND_NUMBER:
        // Constants refer to no field.
        break;
    default:
        CGN_REPORT(kSource);
        break;
    }
}

// ---- arithmetic and relations ----

bool CKivArithOpStruct::Equals(const CKivArithOpStruct& other) const
{
    // Operand order counts, so 7 + 8 and 8 + 7 differ. The left side is compared for a negation
    // too, so code that builds one must leave a uniform left side.
    return this == &other ||
           (m_operation == other.m_operation && m_left.IsEqual(other.m_left) && m_right.IsEqual(other.m_right));
}

bool CKivRelOpStruct::Equals(const CKivRelOpStruct& other) const
{
    // The identity test is more than a shortcut: an operand kind that Equal rejects, such as a
    // value set, would otherwise make a relation differ from itself.
    return this == &other ||
           (m_operation == other.m_operation && m_left.IsEqual(other.m_left) && m_right.IsEqual(other.m_right));
}

bool CKivRelOpStruct::Evaluate(bool ignoreCase) const
{
    // Operands are compared as they stand. With field 8 on the left and a constant on the right
    // the kinds differ, so equality and the orderings give false, while != gives true.
    switch (m_operation) {
    case KIV_REL_OP_EQUAL:
        return ignoreCase ? m_left.IsEqualNoCase(m_right) : m_left.IsEqual(m_right);
    case KIV_REL_OP_GREATER:
        return ignoreCase ? m_left.IsGreaterNoCase(m_right) : m_left.IsGreater(m_right);
    case KIV_REL_OP_GREATER_EQUAL:
        return ignoreCase ? m_left.IsGreaterOrEqualNoCase(m_right) : m_left.IsGreaterOrEqual(m_right);
    case KIV_REL_OP_LESS:
        return ignoreCase ? m_left.IsLessNoCase(m_right) : m_left.IsLess(m_right);
    case KIV_REL_OP_LESS_EQUAL:
        return ignoreCase ? m_left.IsLessOrEqualNoCase(m_right) : m_left.IsLessOrEqual(m_right);
    case KIV_REL_OP_NOT_EQUAL:
        return ignoreCase ? m_left.IsNotEqualNoCase(m_right) : m_left.IsNotEqual(m_right);
    case KIV_REL_OP_LIKE:
        return EvaluateLike(ignoreCase);
    case KIV_REL_OP_IN:
        CGN_REPORT(kSource);
        return false;
    default:
        return false;
    }
}

bool CKivRelOpStruct::EvaluateLike(bool ignoreCase) const
{
    const CKivValueStruct* text = m_left.GetValue();
    const CKivValueStruct* pattern = m_right.GetValue();
    if (m_left.GetKind() != KIV_OPERAND_KIND_VALUE || m_right.GetKind() != KIV_OPERAND_KIND_VALUE ||
        text == nullptr || pattern == nullptr || !text->IsCharType() || !pattern->IsCharType())
        return false;
    // Upper-casing writes in place, so it works on copies and leaves the operands unchanged. Text
    // and pattern are folded alike, or a lower-case text would miss an upper-case pattern.
    std::string left(text->GetCharValue());
    std::string right(pattern->GetCharValue());
    if (ignoreCase) {
        mbstrtoupper(left.data());
        mbstrtoupper(right.data());
    }
    return MatchLikePattern(left.c_str(), right.c_str());
}

// ---- qualifier nodes ----

bool CKivQualifierStruct::Equals(const CKivQualifierStruct& other) const
{
    if (this == &other)
        return true;
    if (m_operation != other.m_operation)
        return false;
    // Covers missing parts as well: two null pointers are the same, and a null pointer differs
    // from any part.
    const auto same = [](const auto* x, const auto* y) { return x == y || (x != nullptr && y != nullptr && x->Equals(*y)); };
    switch (m_operation) {
    case KIV_COND_OP_NONE:
        return true;
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        // Sides are compared by position, so "a AND b" is not equal to "b AND a", although the two
        // evaluate alike.
        return same(m_left.get(), other.m_left.get()) && same(m_right.get(), other.m_right.get());
    case KIV_COND_OP_NOT:
        return same(m_negated.get(), other.m_negated.get());
    case KIV_COND_OP_REL_OP:
        return same(m_relation.get(), other.m_relation.get());
    case KIV_COND_OP_FROM_FIELD:
        return m_fieldId == other.m_fieldId;
    default:
        CGN_REPORT(kSource);
        return false;
    }
}

bool CKivQualifierStruct::Evaluate(bool ignoreCase) const
{
    switch (m_operation) {
    case KIV_COND_OP_NONE:
        // An empty qualifier sets no condition, so it matches.
        return true;
    case KIV_COND_OP_AND:
        // A missing side makes an AND false, while an OR can still succeed on its other side. A
        // NOT without its part is false too, so the absence is not negated into a match.
        return m_left != nullptr && m_right != nullptr && m_left->Evaluate(ignoreCase) && m_right->Evaluate(ignoreCase);
    case KIV_COND_OP_OR:
        return (m_left != nullptr && m_left->Evaluate(ignoreCase)) ||
               (m_right != nullptr && m_right->Evaluate(ignoreCase));
    case KIV_COND_OP_NOT:
        return m_negated != nullptr && !m_negated->Evaluate(ignoreCase);
    case KIV_COND_OP_REL_OP:
        return m_relation != nullptr && m_relation->Evaluate(ignoreCase);
    default:
        return false;
    }
}

void CKivQualifierStruct::SetEntryIdEquals(const CKivEntryListRow& row)
{
    // Builds the relation "field 1 = id" with the id as character text, and stores it in this
    // node.
    CGNString id;
    row.GetEntryId().ToText(id);
    CKivValueStruct text;
    text.SetCharValue(id.CStr(), false);
    CKivFieldValueOrArithStruct field;
    field.SetField(kEntryIdField);
    CKivFieldValueOrArithStruct value;
    value.SetValue(text);
    CKivRelOpStruct relation;
    relation.SetEqual(field, value);
    SetRelOp(relation);
}

CKivQualifierStruct* CKivQualifierStruct::MakeOr(CKivQualifierStruct* left, CKivQualifierStruct* right)
{
    // Takes ownership of both sides in every case. Without memory for the node it deletes them, so
    // a caller that has released its pointers leaks nothing.
    auto* node = KivNew<CKivQualifierStruct>();
    if (node == nullptr) {
        delete left;
        delete right;
        return nullptr;
    }
    node->m_operation = KIV_COND_OP_OR;
    node->m_left.reset(left);
    node->m_right.reset(right);
    return node;
}

bool CKivQualifierStruct::BuildFromEntryIds(const CKivEntryListList& list)
{
    Clear();
    const int count = list.GetCount();
    if (count < 1)
        return true;
    // A single id needs no OR, so this node becomes the relation itself. SetEntryIdEquals returns
    // nothing, and the operation shows whether the relation was stored.
    if (count == 1) {
        SetEntryIdEquals(*list.GetAt(0));
        return m_operation == KIV_COND_OP_REL_OP;
    }
    const int n = count < KIV_QUALIFIER_MAX_ENTRY_IDS ? count : KIV_QUALIFIER_MAX_ENTRY_IDS;
    // The slots own their nodes, so an early return frees all leaves and partial joins.
    std::vector<std::unique_ptr<CKivQualifierStruct>> nodes;
    const bool made = KivOnOutOfMemory(false, [&] {
        nodes.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            nodes[i] = KivMakeUnique<CKivQualifierStruct>();
            if (nodes[i] == nullptr) {
                return false;
            }
            nodes[i]->SetEntryIdEquals(*list.GetAt(i));
        }
        return true;
    });
    if (!made) {
        return false;
    }
    // Joins slots first and first + 1 into slot target. Both are released before target is
    // overwritten, and target is never above first, so the array folds in place without losing an
    // unread node.
    const auto join = [&nodes](int target, int first) {
        CKivQualifierStruct* node = MakeOr(nodes[first].release(), nodes[first + 1].release());
        nodes[target].reset(node);
        return node != nullptr;
    };
    // p is the largest power of two not above n; the last 2r leaves are paired first, so the
    // first p - r leaves sit one level higher than the others.
    int p = 1;
    while (p * 2 <= n)
        p *= 2;
    const int r = n - p;
    bool built = true;
    // With n = 6, p is 4 and r is 2: slots 2 and 3 join into 2, then 4 and 5 into 3, which leaves
    // four nodes in slots 0 to 3.
    for (int i = p - r; i < p; ++i)
        built = join(i, p - r + 2 * (i - (p - r))) && built;
    // Each pass halves the nodes: four become two, with 0 and 1 joined into 0, and 2 and 3 into 1.
    // It stops at two because this object is the root. The join stands left of "&& built" so that
    // it runs even after a failure.
    for (p /= 2; p > 1; p /= 2) {
        for (int i = 0; i < p; ++i)
            built = join(i, 2 * i) && built;
    }
    if (!built)
        return false;
    m_operation = KIV_COND_OP_OR;
    m_left = std::move(nodes[0]);
    m_right = std::move(nodes[1]);
    // Beyond the limit the tree covers only the first ids, and false tells the caller that the
    // rest were left out.
    return count <= KIV_QUALIFIER_MAX_ENTRY_IDS;
}
