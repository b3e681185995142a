/*
 * Releases and deep-copies assignments, their field references, DDE and SQL parts, and the counted
 * lists built from them. An assignment is a tagged union: assignType decides which member is
 * released or duplicated, so the free switch and the copy switch have to agree on what each kind
 * owns. Arithmetic and function kinds hold further assignments, which makes both directions
 * recursive; the copies carry a depth to bound this. The public copy routines clear their target
 * without releasing it, so a target that still owns memory has to be freed beforehand.
 */
#include "platform/kivapi/kivrec_action.h"

#include <cstddef>

#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivfree_util.h"

KIV_ASSERT_COUNTED_LIST(KivFieldAssignList, fieldAssignList);
KIV_ASSERT_COUNTED_LIST(KivPushFieldsList, pushFieldsList);
KIV_ASSERT_COUNTED_LIST(KivMacroParmList, parms);

namespace {

// A currency part is what tags 6 and 56 of an assignment's field point to.
bool HoldsCurrencyPart(uint32_t tag)
{
    // ClientApiFreeAssignField and KivCopyAssignField both pick the union member by this test.
    // They have to stay in step: a tag treated as a currency part by the free routine alone would
    // make it release a plain number, or a pointer shared with the source.
    return tag == 6 || tag == 56;
}

// KivFreeItems calls this for the elements of an array and passes false, because an element lies
// inside the array and cannot be released by itself. That is why the flag is ignored here and in
// the two routines below.
void FreeFieldAssign(KivFieldAssignStruct* item, bool)
{
    ClientApiFreeAssign(&item->assignment, false);
}

void FreePushFields(KivPushFieldsStruct* item, bool)
{
    ClientApiFreeAssignField(&item->field, false);
    ClientApiFreeAssign(&item->assign, false);
}

void FreeMacroParm(KivMacroParmStruct* item, bool)
{
    // The name is stored inside the record, so the value is the only separate allocation.
    KivApiRelease(item->value);
}

} // namespace

// Walks the tree of nested assignments depth first, releasing what a node points to before the
// node itself. Members embedded in the record are freed with false, while a record reached through
// a pointer is released as well.
void ClientApiFreeAssign(KivAssignStruct* assign, bool freeStruct)
{
    if (assign == nullptr) {
        return;
    }
    switch (assign->assignType) {
    case KIV_ASSIGN_TYPE_VALUE:
        ClientApiFreeValue(&assign->u.value, false);
        break;
    case KIV_ASSIGN_TYPE_FIELD:
        ClientApiFreeAssignField(assign->u.field, true);
        break;
    case KIV_ASSIGN_TYPE_PROCESS:
        KivApiRelease(assign->u.process);
        break;
    case KIV_ASSIGN_TYPE_ARITH:
        if (KivArithAssignStruct* arith = assign->u.arithOp) {
            // Both operands are embedded in the arithmetic record, so they are emptied in place
            // and their memory goes with the single release of arith. That release has to come
            // last.
            ClientApiFreeAssign(&arith->operandLeft, false);
            ClientApiFreeAssign(&arith->operandRight, false);
            KivApiRelease(arith);
        }
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        if (KivFunctionAssignStruct* function = assign->u.function) {
            KivFreeItems(function->parameterList, function->numItems, ClientApiFreeAssign);
            KivApiRelease(function);
        }
        break;
    case KIV_ASSIGN_TYPE_DDE:
        KivFreeDde(assign->u.dde, true);
        break;
    case KIV_ASSIGN_TYPE_SQL:
        if (KivAssignSQLStruct* sql = assign->u.sql) {
            KivApiRelease(sql->sqlCommand);
            KivApiRelease(sql);
        }
        break;
    default:
        break;
    }
    // Zeroing also sets assignType back to KIV_ASSIGN_TYPE_NONE (0), so another call on the kept
    // record takes the default branch and follows no stale pointer.
    KivFinishRecord(assign, freeStruct);
}

void ClientApiFreeAssignField(KivAssignFieldStruct* field, bool freeStruct)
{
    if (field == nullptr) {
        return;
    }
    ClientApiFreeQualifier(&field->qualifier, false);
    // For other tags the same bytes hold a field id or a status history value, which must not be
    // taken for a pointer. The tag has to be read before KivFinishRecord clears it.
    if (HoldsCurrencyPart(field->tag)) {
        KivApiRelease(field->u.currencyField);
    }
    KivFinishRecord(field, freeStruct);
}

void ClientApiFreeFieldAssignList(KivFieldAssignList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->fieldAssignList, list->numItems, FreeFieldAssign);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreePushFieldsList(KivPushFieldsList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->pushFieldsList, list->numItems, FreePushFields);
    KivFinishRecord(list, freeStruct);
}

void ClientApiFreeMacroParmList(KivMacroParmList* list, bool freeStruct)
{
    if (list == nullptr) {
        return;
    }
    KivFreeItems(list->parms, list->numItems, FreeMacroParm);
    KivFinishRecord(list, freeStruct);
}

void KivFreeDde(KivDDEStruct* dde, bool freeStruct)
{
    if (dde == nullptr) {
        return;
    }
    KivApiRelease(dde->serviceName);
    KivApiRelease(dde->topic);
    KivApiRelease(dde->item);
    KivApiRelease(dde->pathToProgram);
    KivApiRelease(dde->command);
    KivFinishRecord(dde, freeStruct);
}

// ---- copies ----

namespace {

bool CopyAssign(KivAssignStruct* target, const KivAssignStruct* source, KivPool pool, unsigned depth);

// Builds the copy aside and stores it in slot only when both operands are complete, so on failure
// slot is null and no longer shows the source's pointer that CopyAssign put there.
bool DupArith(KivArithAssignStruct*& slot, const KivArithAssignStruct* source, KivPool pool, unsigned depth)
{
    slot = nullptr;
    if (source == nullptr) {
        return true;
    }
    auto* copy = KivPoolNew<KivArithAssignStruct>(pool);
    if (copy == nullptr) {
        return false;
    }
    copy->operation = source->operation;
    if (!CopyAssign(&copy->operandLeft, &source->operandLeft, pool, depth + 1) ||
        !CopyAssign(&copy->operandRight, &source->operandRight, pool, depth + 1)) {
        // If the left operand failed, CopyAssign has left it empty and this releases nothing. If
        // the right one failed, it has cleared itself and only the finished left operand remains
        // to be released.
        ClientApiFreeAssign(&copy->operandLeft, false);
        KivApiRelease(copy);
        return false;
    }
    slot = copy;
    return true;
}

bool DupFunction(KivFunctionAssignStruct*& slot, const KivFunctionAssignStruct* source, KivPool pool, unsigned depth)
{
    slot = nullptr;
    if (source == nullptr) {
        return true;
    }
    auto* copy = KivPoolNew<KivFunctionAssignStruct>(pool);
    if (copy == nullptr) {
        return false;
    }
    copy->functionCode = source->functionCode;
    // A null parameterList counts as no parameters, whatever numItems says, so the loop below does
    // not read through it.
    const uint32_t count = source->parameterList != nullptr ? source->numItems : 0;
    if (count > 0 && (copy->parameterList = KivPoolNewArray<KivAssignStruct>(pool, count)) == nullptr) {
        KivApiRelease(copy);
        return false;
    }
    // Counted as they are copied, so that a failure releases exactly what was made.
    for (uint32_t i = 0; i < count; ++i) {
        if (!CopyAssign(&copy->parameterList[i], &source->parameterList[i], pool, depth + 1)) {
            KivFreeItems(copy->parameterList, copy->numItems, ClientApiFreeAssign);
            KivApiRelease(copy);
            return false;
        }
        // Raised only after the parameter is complete: if the third of five fails (i is 2),
        // numItems is 2 and the cleanup frees parameters 0 and 1.
        copy->numItems = i + 1;
    }
    slot = copy;
    return true;
}

bool CopySql(KivAssignSQLStruct* target, const KivAssignSQLStruct* source, KivPool pool)
{
    *target = *source;
    // The assignment above took over the plain numbers but also the source's command pointer; the
    // next two steps write the server name again as a fixed text and replace that pointer with a
    // copy of the target's own.
    KivCopyFixedText(target->server, source->server);
    return KivDupText(target->sqlCommand, source->sqlCommand, pool);
}

bool CopyAssign(KivAssignStruct* target, const KivAssignStruct* source, KivPool pool, unsigned depth)
{
    KivClearRecord(target);
    // The outermost assignment has depth 1 and each nesting adds 1, so level 64 is still copied
    // and level 65 is refused. The target is cleared before this test, so a refused one is empty.
    if (depth > KIV_ASSIGN_MAX_DEPTH) {
        return false;
    }
    *target = *source;
    bool ok = true;
    // At this point the target still shares the source's pointers. Each kind that owns memory has
    // to replace its pointer here; a new owning kind without a case would leave two records
    // releasing the same memory.
    switch (source->assignType) {
    case KIV_ASSIGN_TYPE_VALUE:
        ok = KivCopyValue(&target->u.value, &source->u.value, pool);
        break;
    case KIV_ASSIGN_TYPE_FIELD:
        ok = KivDupRecord(target->u.field, source->u.field, KivCopyAssignField, pool);
        break;
    case KIV_ASSIGN_TYPE_PROCESS:
        ok = KivDupText(target->u.process, source->u.process, pool);
        break;
    case KIV_ASSIGN_TYPE_ARITH:
        ok = DupArith(target->u.arithOp, source->u.arithOp, pool, depth);
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        ok = DupFunction(target->u.function, source->u.function, pool, depth);
        break;
    case KIV_ASSIGN_TYPE_DDE:
        ok = KivDupRecord(target->u.dde, source->u.dde, KivCopyDde, pool);
        break;
    case KIV_ASSIGN_TYPE_SQL:
        ok = KivDupRecord(target->u.sql, source->u.sql, CopySql, pool);
        break;
    default:
        break;
    }
    if (!ok) {
        // Cleared and not freed, since DupArith and DupFunction have already released their
        // partial work and the target must not be left with a type that promises a payload.
        KivClearRecord(target);
    }
    return ok;
}

bool CopyFieldAssign(KivFieldAssignStruct* target, const KivFieldAssignStruct* source, KivPool pool)
{
    target->fieldId = source->fieldId;
    return KivCopyAssign(&target->assignment, &source->assignment, pool);
}


// Fills both halves or leaves neither: when the assignment fails it is already empty, so only the
// field copied before it has to be released.
bool CopyPushFields(KivPushFieldsStruct* target, const KivPushFieldsStruct* source, KivPool pool)
{
    if (!KivCopyAssignField(&target->field, &source->field, pool)) {
        return false;
    }
    if (!KivCopyAssign(&target->assign, &source->assign, pool)) {
        ClientApiFreeAssignField(&target->field, false);
        return false;
    }
    return true;
}


bool CopyMacroParm(KivMacroParmStruct* target, const KivMacroParmStruct* source, KivPool pool)
{
    KivCopyFixedText(target->name, source->name);
    return KivDupText(target->value, source->value, pool);
}


} // namespace

// Entry point that starts the depth count at 1, so in a list each assignment has the full nesting
// limit to itself. A null source is a success and gives an empty assignment.
bool KivCopyAssign(KivAssignStruct* target, const KivAssignStruct* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    if (source == nullptr) {
        KivClearRecord(target);
        return true;
    }
    return CopyAssign(target, source, pool, 1);
}

bool KivCopyAssignField(KivAssignFieldStruct* target, const KivAssignFieldStruct* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    KivCopyFixedText(target->server, source->server);
    KivCopyFixedText(target->schema, source->schema);
    target->tag = source->tag;
    target->noMatchOption = source->noMatchOption;
    target->multiMatchOption = source->multiMatchOption;
    if (!KivCopyQualifier(&target->qualifier, &source->qualifier, pool)) {
        KivClearRecord(target);
        return false;
    }
    bool ok = true;
    if (HoldsCurrencyPart(source->tag)) {
        ok = KivDupPlainRecord(target->u.currencyField, source->u.currencyField, pool);
        // A copy can succeed without producing a record, so the code is only rewritten when there
        // is one.
        if (ok && target->u.currencyField != nullptr) {
            KivCopyFixedText(target->u.currencyField->currencyCode, source->u.currencyField->currencyCode);
        }
    } else {
        target->u = source->u;
    }
    if (!ok) {
        // By now the target owns its qualifier, so clearing alone would lose that memory; the full
        // free routine is needed.
        ClientApiFreeAssignField(target, false);
    }
    return ok;
}

bool KivCopyDde(KivDDEStruct* target, const KivDDEStruct* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    if (source == nullptr) {
        return true;
    }
    target->action = source->action;
    // The chain stops at the first text that fails, and the later pointers are still null from
    // KivClearRecord. If item fails, for example, KivFreeDde finds pathToProgram and command null.
    const bool ok = KivDupText(target->serviceName, source->serviceName, pool) &&
                    KivDupText(target->topic, source->topic, pool) && KivDupText(target->item, source->item, pool) &&
                    KivDupText(target->pathToProgram, source->pathToProgram, pool) &&
                    KivDupText(target->command, source->command, pool);
    if (!ok) {
        KivFreeDde(target, false);
    }
    return ok;
}

bool KivCopyFieldAssignList(KivFieldAssignList* target, const KivFieldAssignList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    // CopyFieldAssign and FreeFieldAssign go together: what the first gives an element, the second
    // has to release. The two list copies below are built the same way.
    return source == nullptr || KivCopyItems(target->fieldAssignList, target->numItems, source->fieldAssignList,
                                             source->numItems, CopyFieldAssign, FreeFieldAssign, pool);
}

bool KivCopyPushFieldsList(KivPushFieldsList* target, const KivPushFieldsList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr || KivCopyItems(target->pushFieldsList, target->numItems, source->pushFieldsList,
                                             source->numItems, CopyPushFields, FreePushFields, pool);
}

bool KivCopyMacroParmList(KivMacroParmList* target, const KivMacroParmList* source, KivPool pool)
{
    if (target == nullptr) {
        return false;
    }
    KivClearRecord(target);
    return source == nullptr ||
           KivCopyItems(target->parms, target->numItems, source->parms, source->numItems, CopyMacroParm, FreeMacroParm, pool);
}
