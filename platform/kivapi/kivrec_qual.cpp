/*
 * Frees and deep-copies qualifier trees, whose inner nodes join or negate other nodes and whose
 * leaves compare two operands. Both directions are mutually recursive: a node leads to a relation,
 * the relation to its operands, and an operand to nested arithmetic or, through a query, to
 * another whole qualifier. The operation or tag tells which union member is live, so the free and
 * copy switches must agree on what is owned. Copies carry a depth that bounds the recursion, and a
 * step that fails undoes its own work before it reports false.
 */
#include "platform/kivapi/kivrec_qual.h"

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivrec_core.h"

KIV_ASSERT_COUNTED_LIST(KivQualifierList, qualifierList);

namespace {

// Tags 6 and 54 to 56 share the currencyField payload. Freeing and copying both ask here, so a tag
// added to this test is handled by both.
bool IsCurrencyPartTag(uint32_t tag)
{
    return tag == KIV_OPERAND_CURRENCY_FIELD || tag == KIV_OPERAND_CURRENCY_TAG54 || tag == KIV_OPERAND_CURRENCY_TAG55
        || tag == KIV_OPERAND_CURRENCY_TAG56;
}

// Relational and arithmetic records have the same shape: an operation and two operands.
template <class Record>
void FreeOperandPair(Record* record)
{
    if (record != nullptr) {
        // The operands are embedded in the record, so they are emptied with freeStruct false and
        // their memory goes with the record.
        ClientApiFreeQualifierOperand(&record->operandLeft, false);
        ClientApiFreeQualifierOperand(&record->operandRight, false);
        KivApiRelease(record);
    }
}

} // namespace

void ClientApiFreeQualifier(KivQualifierStruct* qualifier, bool freeStruct)
{
    if (qualifier == nullptr) {
        return;
    }
    switch (qualifier->operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        // Children are allocations of their own, hence freeStruct true; a null child returns at
        // once.
        ClientApiFreeQualifier(qualifier->u.andOr.operandLeft, true);
        ClientApiFreeQualifier(qualifier->u.andOr.operandRight, true);
        break;
    case KIV_COND_OP_NOT:
        ClientApiFreeQualifier(qualifier->u.notQual, true);
        break;
    case KIV_COND_OP_REL_OP:
        FreeOperandPair(qualifier->u.relOp);
        break;
    // A field id shares the union with the pointers, so nothing may be released for it or for an
    // unknown operation.
    default:
        break;
    }
    KivFinishRecord(qualifier, freeStruct);
}

void ClientApiFreeQualifierOperand(KivFieldValueOrArithStruct* operand, bool freeStruct)
{
    if (operand == nullptr) {
        return;
    }
    switch (operand->tag) {
    case KIV_OPERAND_VALUE:
        ClientApiFreeValue(&operand->u.value, false);
        break;
    case KIV_OPERAND_ARITH:
        FreeOperandPair(operand->u.arithOp);
        break;
    case KIV_OPERAND_VALUE_SET:
        ClientApiFreeValueList(&operand->u.valueSet, false);
        break;
    case KIV_OPERAND_QUERY:
        if (KivQueryValueStruct* query = operand->u.queryValue) {
            // The qualifier goes first, while the query record that points to it still exists.
            ClientApiFreeQualifier(query->qualifier, true);
            KivApiRelease(query);
        }
        break;
    default:
        if (IsCurrencyPartTag(operand->tag)) {
            KivApiRelease(operand->u.currencyField);
        }
        break;
    }
    KivFinishRecord(operand, freeStruct);
}

void ClientApiFreeQualifierList(KivQualifierList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->qualifierList, list->numItems, ClientApiFreeQualifier);
    KivFinishRecord(list, freeStruct);
}

// ---- copies ----

namespace {

bool CopyNode(KivQualifierStruct* target, const KivQualifierStruct* source, KivPool pool, int depth);
bool CopyOperand(KivFieldValueOrArithStruct* target, const KivFieldValueOrArithStruct* source, KivPool pool,
                 int depth);

// Relational and arithmetic records: the operation and both operands.
template <class Record>
bool CopyOperandPair(Record*& slot, const Record* source, KivPool pool, int depth)
{
    slot = nullptr;
    if (source == nullptr) {
        return true;
    }
    // A relation passes on the depth of its node, while arithmetic comes in one deeper than what
    // holds it. With an AND at level 1, a relation below it is at 2 and a sum inside that relation
    // at 3. A sum that would land at 65 is refused before its record is allocated.
    if (depth > KIV_QUALIFIER_MAX_DEPTH || (slot = KivPoolNew<Record>(pool)) == nullptr) {
        return false;
    }
    slot->operation = source->operation;
    if (!CopyOperand(&slot->operandLeft, &source->operandLeft, pool, depth) ||
        !CopyOperand(&slot->operandRight, &source->operandRight, pool, depth)) {
        // Both operands are freed although the right one may never have been reached. That relies
        // on KivPoolNew handing out a cleared record, whose tag then owns nothing.
        FreeOperandPair(slot);
        slot = nullptr;
        return false;
    }
    return true;
}

// Allocates a child node and fills it through CopyNode. The slot is set only on success, so a
// parent never points to a half-built child and can be freed as it stands.
bool DupNode(KivQualifierStruct*& slot, const KivQualifierStruct* source, KivPool pool, int depth)
{
    slot = nullptr;
    if (source == nullptr) {
        return true;
    }
    KivQualifierStruct* copy = KivPoolNew<KivQualifierStruct>(pool);
    if (copy == nullptr || !CopyNode(copy, source, pool, depth)) {
        // CopyNode empties a node it fails on, so only the record itself is left to release.
        KivApiRelease(copy);
        return false;
    }
    slot = copy;
    return true;
}

bool DupQuery(KivQueryValueStruct*& slot, const KivQueryValueStruct* source, KivPool pool, int depth)
{
    slot = nullptr;
    if (source == nullptr) {
        return true;
    }
    KivQueryValueStruct* copy = KivPoolNew<KivQueryValueStruct>(pool);
    if (copy == nullptr) {
        return false;
    }
    KivCopyFixedText(copy->schema, source->schema);
    KivCopyFixedText(copy->server, source->server);
    copy->valueField = source->valueField;
    copy->multiMatchCode = source->multiMatchCode;
    // Depth runs on into the query's qualifier instead of starting again at 1, so queries nested
    // in queries share one limit.
    if (!DupNode(copy->qualifier, source->qualifier, pool, depth + 1)) {
        KivApiRelease(copy);
        return false;
    }
    slot = copy;
    return true;
}

bool DupCurrencyPart(KivCurrencyPartStruct*& slot, const KivCurrencyPartStruct* source, KivPool pool)
{
    if (!KivDupPlainRecord(slot, source, pool)) {
        return false;
    }
    // A null source leaves no record to write to, though the copy counts as a success.
    if (slot != nullptr) {
        KivCopyFixedText(slot->currencyCode, source->currencyCode);
    }
    return true;
}

bool CopyNode(KivQualifierStruct* target, const KivQualifierStruct* source, KivPool pool, int depth)
{
    // Clearing comes first so that, when the left child fails, the right pointer is already null
    // for the cleanup at the end.
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    if (depth > KIV_QUALIFIER_MAX_DEPTH) {
        return false;
    }
    target->operation = source->operation;
    bool ok = true;
    switch (source->operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        ok = DupNode(target->u.andOr.operandLeft, source->u.andOr.operandLeft, pool, depth + 1) &&
             DupNode(target->u.andOr.operandRight, source->u.andOr.operandRight, pool, depth + 1);
        break;
    case KIV_COND_OP_NOT:
        ok = DupNode(target->u.notQual, source->u.notQual, pool, depth + 1);
        break;
    case KIV_COND_OP_REL_OP:
        ok = CopyOperandPair(target->u.relOp, source->u.relOp, pool, depth);
        break;
    case KIV_COND_OP_FROM_FIELD:
        target->u.fieldId = source->u.fieldId;
        break;
    // An unknown operation keeps its number but not its payload, since nothing tells whether that
    // is a pointer.
    default:
        break;
    }
    if (!ok) {
        // The left child may be complete when the right one fails, so the node has to be freed and
        // not merely cleared.
        ClientApiFreeQualifier(target, false);
    }
    return ok;
}

bool CopyOperand(KivFieldValueOrArithStruct* target, const KivFieldValueOrArithStruct* source, KivPool pool,
                 int depth)
{
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    target->tag = source->tag;
    bool ok = true;
    switch (source->tag) {
    case KIV_OPERAND_FIELD:
    case KIV_OPERAND_FIELD_TAG50:
    case KIV_OPERAND_FIELD_TAG51:
    case KIV_OPERAND_CURRENT_FIELD:
        target->u.fieldId = source->u.fieldId;
        break;
    case KIV_OPERAND_STAT_HISTORY:
        target->u.statHistory = source->u.statHistory;
        break;
    case KIV_OPERAND_NUMBER:
        target->u.number = source->u.number;
        break;
    case KIV_OPERAND_VALUE:
        ok = KivCopyValue(&target->u.value, &source->u.value, pool);
        break;
    case KIV_OPERAND_ARITH:
        ok = CopyOperandPair(target->u.arithOp, source->u.arithOp, pool, depth + 1);
        break;
    case KIV_OPERAND_VALUE_SET:
        ok = KivCopyValueList(&target->u.valueSet, &source->u.valueSet, pool);
        break;
    case KIV_OPERAND_QUERY:
        ok = DupQuery(target->u.queryValue, source->u.queryValue, pool, depth);
        break;
    default:
        // A currency part is copied; any other tag carries nothing that could be.
        if (IsCurrencyPartTag(source->tag)) {
            ok = DupCurrencyPart(target->u.currencyField, source->u.currencyField, pool);
        }
        break;
    }
    if (!ok) {
        // Clearing is enough because a tag has at most one owned payload, and the routine that
        // copies it is relied on to release its own partial work. It also resets the tag, so a
        // later free finds nothing to act on.
        KivClearRecord(target);
    }
    return ok;
}

} // namespace

bool KivCopyQualifier(KivQualifierStruct* target, const KivQualifierStruct* source, KivPool pool)
{
    // The root is level 1, so a chain of 64 NOT nodes is copied and a 65th makes the whole copy
    // fail.
    return target != nullptr && CopyNode(target, source, pool, 1);
}

// Starting at 0 puts an arithmetic operand, or the root of a query's qualifier, at level 1.
bool KivCopyQualifierOperand(KivFieldValueOrArithStruct* target, const KivFieldValueOrArithStruct* source,
                             KivPool pool)
{
    // An operand at the top is not a level of its own; what it nests is.
    return target != nullptr && CopyOperand(target, source, pool, 0);
}
