/*
 * Makes deep copies of qualifier and action records, and holds a rule's qualifier and two action
 * lists as such copies. The copier assigns a record whole, which brings over its plain members
 * along with the source's pointers, then puts new blocks in place of the pointers its cases name,
 * going down into nested records. The rule holder runs it with the pool allocator when parts are
 * set and with the API allocator when they are handed out. A failed block does not stop a copy:
 * the copier remembers it, and the caller learns of it from Ok() at the end.
 */
#include "platform/kivapi/server/kivembeddedrecords.h"

#include <cstring>
#include <utility>

#include "platform/kivapi/kivalloc.h"

namespace {

// The server's own copies come from the library's pool, so the free routines release them.
void* KeptAlloc(std::size_t size)
{
    return KivHeapAlloc(size);
}

// The copy and the free routine of each kind of action record.
void CopyAction(CKivEmbeddedRecordCopier& copier, KivActiveLinkAction& target, const KivActiveLinkAction& source)
{
    copier.Action(target, source);
}

// CopyList and PutList call CopyAction without knowing the record type; overload resolution picks
// the copier method. A further action type would need its own CopyAction and FreeAction here and
// an instantiation at the end.
void CopyAction(CKivEmbeddedRecordCopier& copier, KivFilterAction& target, const KivFilterAction& source)
{
    copier.FilterAction(target, source);
}

void FreeAction(KivActiveLinkAction& action)
{
    // The action is an element of a vector, so only the blocks it points to may be released here,
    // not the record itself.
    ClientApiFreeActiveLinkAction(&action, false);
}

void FreeAction(KivFilterAction& action)
{
    ClientApiFreeFilterAction(&action, false);
}

// These four tags share one union member, u.currencyField, so Operand can copy them all in the
// same way.
bool IsCurrencyPartTag(uint32_t tag)
{
    return tag == KIV_OPERAND_CURRENCY_FIELD || tag == KIV_OPERAND_CURRENCY_TAG54 || tag == KIV_OPERAND_CURRENCY_TAG55
        || tag == KIV_OPERAND_CURRENCY_TAG56;
}

} // namespace

// Text, Dup and Items come through here for their memory, having dealt with null sources first, so
// source must point to at least size readable bytes.
void* CKivEmbeddedRecordCopier::Block(const void* source, std::size_t size)
{
    void* block = m_alloc(size);
    if (block == nullptr) {
        // The flag is only ever lowered. One failure anywhere in a nested copy therefore still
        // shows in Ok() after later blocks have succeeded.
        m_ok = false;
        return nullptr;
    }
    std::memcpy(block, source, size);
    return block;
}

char* CKivEmbeddedRecordCopier::Text(const char* text)
{
    // The terminating zero is copied too, so "abc" takes 4 bytes. An empty text gets a block of 1
    // byte and stays distinct from a null text, which stays null and is no failure.
    return text != nullptr ? static_cast<char*>(Block(text, std::strlen(text) + 1)) : nullptr;
}

void CKivEmbeddedRecordCopier::Value(KivValueStruct& target, const KivValueStruct& source)
{
    // After this assignment the target still shares the source's pointers. Each case below must
    // overwrite them, or both records would own the same block and it would be released twice.
    target = source;
    switch (source.dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        target.u.charVal = Text(source.u.charVal);
        break;
    case KIV_DATA_TYPE_BYTES:
        if ((target.u.byteListVal = Dup(source.u.byteListVal)) != nullptr) {
            // The count passed by reference is the one in the copy, so a failed array sets it to 0
            // there and leaves the source alone. Bytes need no work per item, hence the null
            // copyItem; since null gives the compiler nothing to deduce from, the item type is
            // spelled out.
            target.u.byteListVal->bytes = Items<unsigned char>(source.u.byteListVal->bytes,
                target.u.byteListVal->numItems, nullptr);
        }
        break;
    case KIV_DATA_TYPE_COORDS:
        if ((target.u.coordListVal = Dup(source.u.coordListVal)) != nullptr) {
            target.u.coordListVal->coords = Items<KivCoordStruct>(source.u.coordListVal->coords,
                target.u.coordListVal->numItems, nullptr);
        }
        break;
    case KIV_DATA_TYPE_ATTACH:
        // The name and path are copied only once the new attachment record exists; a null source
        // or a failed block leaves attachVal null and ends the case.
        if ((target.u.attachVal = Dup(source.u.attachVal)) != nullptr) {
            target.u.attachVal->name = Text(source.u.attachVal->name);
            target.u.attachVal->filePath = Text(source.u.attachVal->filePath);
        }
        break;
    case KIV_DATA_TYPE_CURRENCY:
        if (KivCurrencyStruct* currency = target.u.currencyVal = Dup(source.u.currencyVal)) {
            currency->value = Text(source.u.currencyVal->value);
            const KivFuncCurrencyList& list = source.u.currencyVal->funcList;
            currency->funcList.funcCurrencyList = Items<KivFuncCurrencyStruct>(list.funcCurrencyList,
                currency->funcList.numItems, nullptr);
            // The loop runs on the copy's count, not the source's. With 2 items in the source and
            // no memory for the array, Items has set the copy's count to 0, so the null list is
            // not touched.
            for (uint32_t i = 0; i < currency->funcList.numItems; ++i) {
                currency->funcList.funcCurrencyList[i].value = Text(list.funcCurrencyList[i].value);
            }
        }
        break;
    default:
        break;
    }
}

void CKivEmbeddedRecordCopier::Prop(KivPropStruct& target, const KivPropStruct& source)
{
    target.prop = source.prop;
    Value(target.value, source.value);
}

void CKivEmbeddedRecordCopier::Props(KivPropList& target, const KivPropList& source)
{
    // The count has to be set before the call, because Items reads it as the number of items to
    // copy and may then lower it to 0.
    target.numItems = source.numItems;
    target.props = Items(source.props, target.numItems, &CKivEmbeddedRecordCopier::Prop);
}

// Walks the condition tree by recursion, one level for each nested node. For "A AND (NOT B)" it
// duplicates the nodes for A and NOT, and inside the latter the node for B. The target's old
// content is overwritten without being released, so it must own nothing on entry.
void CKivEmbeddedRecordCopier::Qualifier(KivQualifierStruct& target, const KivQualifierStruct& source)
{
    target = source;
    switch (source.operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        if ((target.u.andOr.operandLeft = Dup(source.u.andOr.operandLeft)) != nullptr) {
            Qualifier(*target.u.andOr.operandLeft, *source.u.andOr.operandLeft);
        }
        // The right side is copied even when the left could not be. The result may lack a branch,
        // but the missing one is null and can still be passed to the free routine.
        if ((target.u.andOr.operandRight = Dup(source.u.andOr.operandRight)) != nullptr) {
            Qualifier(*target.u.andOr.operandRight, *source.u.andOr.operandRight);
        }
        break;
    case KIV_COND_OP_NOT:
        if ((target.u.notQual = Dup(source.u.notQual)) != nullptr) {
            Qualifier(*target.u.notQual, *source.u.notQual);
        }
        break;
    case KIV_COND_OP_REL_OP:
        if ((target.u.relOp = Dup(source.u.relOp)) != nullptr) {
            // Both operands lie inside the relOp block that was just duplicated, so they are
            // corrected in place and need no blocks of their own.
            Operand(target.u.relOp->operandLeft, source.u.relOp->operandLeft);
            Operand(target.u.relOp->operandRight, source.u.relOp->operandRight);
        }
        break;
    default:
        break;
    }
}

// Copies one side of a comparison or an arithmetic term. It calls itself for nested arithmetic and
// goes back to Qualifier for a query operand, so the two methods recurse through each other.
void CKivEmbeddedRecordCopier::Operand(KivFieldValueOrArithStruct& target, const KivFieldValueOrArithStruct& source)
{
    target = source;
    switch (source.tag) {
    case KIV_OPERAND_VALUE:
        Value(target.u.value, source.u.value);
        break;
    case KIV_OPERAND_ARITH:
        if ((target.u.arithOp = Dup(source.u.arithOp)) != nullptr) {
            Operand(target.u.arithOp->operandLeft, source.u.arithOp->operandLeft);
            Operand(target.u.arithOp->operandRight, source.u.arithOp->operandRight);
        }
        break;
    case KIV_OPERAND_VALUE_SET:
        // The items are whole values, some of which own memory, so Value runs on each after the
        // array's bytes are taken.
        target.u.valueSet.valueList = Items(source.u.valueSet.valueList, target.u.valueSet.numItems,
            &CKivEmbeddedRecordCopier::Value);
        break;
    case KIV_OPERAND_QUERY:
        if (KivQueryValueStruct* query = target.u.queryValue = Dup(source.u.queryValue)) {
            // Dup has copied the source's qualifier pointer into the new query record. It is
            // replaced at once, and becomes null if the second block fails.
            if ((query->qualifier = Dup(source.u.queryValue->qualifier)) != nullptr) {
                Qualifier(*query->qualifier, *source.u.queryValue->qualifier);
            }
        }
        break;
    default:
        if (IsCurrencyPartTag(source.tag)) {
            target.u.currencyField = Dup(source.u.currencyField);
        }
        break;
    }
}

// Used by both the DDE action and the DDE kind of assignment. The record is embedded in the first
// and in a block of its own in the second, so the caller provides the target.
void CKivEmbeddedRecordCopier::Dde(KivDDEStruct& target, const KivDDEStruct& source)
{
    target = source;
    target.serviceName = Text(source.serviceName);
    target.topic = Text(source.topic);
    target.item = Text(source.item);
    target.pathToProgram = Text(source.pathToProgram);
    target.command = Text(source.command);
}

// Copies the right-hand side of an assignment according to its assignType. Arithmetic operands and
// function parameters are assignments themselves, so "a + f(b, c)" goes down through Assign for a,
// for f, and then for b and c. A kind that gains a pointer needs a case here, otherwise copy and
// source would share the block.
void CKivEmbeddedRecordCopier::Assign(KivAssignStruct& target, const KivAssignStruct& source)
{
    target = source;
    switch (source.assignType) {
    case KIV_ASSIGN_TYPE_VALUE:
        Value(target.u.value, source.u.value);
        break;
    case KIV_ASSIGN_TYPE_FIELD:
        if ((target.u.field = Dup(source.u.field)) != nullptr) {
            AssignField(*target.u.field, *source.u.field);
        }
        break;
    case KIV_ASSIGN_TYPE_PROCESS:
        target.u.process = Text(source.u.process);
        break;
    case KIV_ASSIGN_TYPE_ARITH:
        if ((target.u.arithOp = Dup(source.u.arithOp)) != nullptr) {
            Assign(target.u.arithOp->operandLeft, source.u.arithOp->operandLeft);
            Assign(target.u.arithOp->operandRight, source.u.arithOp->operandRight);
        }
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        if (KivFunctionAssignStruct* function = target.u.function = Dup(source.u.function)) {
            // numItems here is the new function record's own count, so a parameter list that
            // cannot be allocated leaves a function with 0 parameters and a null list.
            function->parameterList = Items(source.u.function->parameterList, function->numItems,
                &CKivEmbeddedRecordCopier::Assign);
        }
        break;
    case KIV_ASSIGN_TYPE_DDE:
        if ((target.u.dde = Dup(source.u.dde)) != nullptr) {
            Dde(*target.u.dde, *source.u.dde);
        }
        break;
    case KIV_ASSIGN_TYPE_SQL:
        if ((target.u.sql = Dup(source.u.sql)) != nullptr) {
            target.u.sql->sqlCommand = Text(source.u.sql->sqlCommand);
        }
        break;
    default:
        break;
    }
}

void CKivEmbeddedRecordCopier::AssignField(KivAssignFieldStruct& target, const KivAssignFieldStruct& source)
{
    target = source;
    // The qualifier is embedded in the field record, so it is copied in place, whatever the tag
    // says about the union beside it.
    Qualifier(target.qualifier, source.qualifier);
    // For these two tags the union holds a pointer to a currency record, which needs a block of
    // its own.
    if (source.tag == 6 || source.tag == 56) {
        target.u.currencyField = Dup(source.u.currencyField);
    }
}

// Has the signature Items expects of a copyItem method. There is no whole-record assignment,
// because the id is set here and Assign takes over the rest.
void CKivEmbeddedRecordCopier::FieldAssign(KivFieldAssignStruct& target, const KivFieldAssignStruct& source)
{
    target.fieldId = source.fieldId;
    Assign(target.assignment, source.assignment);
}

void CKivEmbeddedRecordCopier::FieldAssigns(KivFieldAssignList& target, const KivFieldAssignList& source)
{
    target.numItems = source.numItems;
    target.fieldAssignList = Items(source.fieldAssignList, target.numItems, &CKivEmbeddedRecordCopier::FieldAssign);
}

// The target field and the value pushed into it are both embedded records, and each helper starts
// by assigning its record whole, so nothing else has to be copied.
void CKivEmbeddedRecordCopier::PushField(KivPushFieldsStruct& target, const KivPushFieldsStruct& source)
{
    AssignField(target.field, source.field);
    Assign(target.assign, source.assign);
}

void CKivEmbeddedRecordCopier::MacroParm(KivMacroParmStruct& target, const KivMacroParmStruct& source)
{
    target = source;
    target.value = Text(source.value);
}

void CKivEmbeddedRecordCopier::ComValue(KivCOMValueStruct& target, const KivCOMValueStruct& source)
{
    target = source;
    target.valueIId = Text(source.valueIId);
    // Only this value type makes the union a KivValueStruct. Reading it as one for another type
    // would take unrelated bytes for pointers.
    if (source.valueType == KIV_COM_VALUE_VALUE) {
        Value(target.u.value, source.u.value);
    }
}

void CKivEmbeddedRecordCopier::ComParm(KivCOMParmStruct& target, const KivCOMParmStruct& source)
{
    target = source;
    target.parmName = Text(source.parmName);
    ComValue(target.parmValue, source.parmValue);
}

void CKivEmbeddedRecordCopier::ComMethod(KivCOMMethodStruct& target, const KivCOMMethodStruct& source)
{
    target = source;
    target.methodName = Text(source.methodName);
    target.methodIId = Text(source.methodIId);
    ComValue(target.methodValue, source.methodValue);
    // The parameter count is signed while Items takes an unsigned one. Without the clamp, -1 would
    // turn into 4294967295 items; with it, the copy gets 0 parameters and a null list.
    uint32_t parms = source.numParms > 0 ? static_cast<uint32_t>(source.numParms) : 0;
    target.parmList = Items(source.parmList, parms, &CKivEmbeddedRecordCopier::ComParm);
    // Written back after the call, since Items may have set the local count to 0.
    target.numParms = static_cast<int32_t>(parms);
}

// Copies an active link action. The action code decides which union member is live, and only that
// member's pointers may be followed. The target's earlier content is overwritten without being
// released, so raw memory will do as a target.
void CKivEmbeddedRecordCopier::Action(KivActiveLinkAction& target, const KivActiveLinkAction& source)
{
    target = source;
    auto& u = target.u;
    const auto& from = source.u;
    switch (source.action) {
    case KIV_AL_ACTION_MACRO:
        u.macro.macroText = Text(from.macro.macroText);
        // The assignment above has already put the source's count into u, so it can be passed
        // straight to Items, which corrects it if the array fails.
        u.macro.macroParms.parms = Items(from.macro.macroParms.parms, u.macro.macroParms.numItems,
            &CKivEmbeddedRecordCopier::MacroParm);
        break;
    case KIV_AL_ACTION_SET_FIELDS:
        FieldAssigns(u.setFields, from.setFields);
        break;
    case KIV_AL_ACTION_PROCESS:
        u.process = Text(from.process);
        break;
    case KIV_AL_ACTION_MESSAGE:
        u.message.messageText = Text(from.message.messageText);
        break;
    case KIV_AL_ACTION_CHANGE_FIELD:
        u.characteristics.charMenu = Text(from.characteristics.charMenu);
        Props(u.characteristics.props, from.characteristics.props);
        break;
    case KIV_AL_ACTION_DDE:
        Dde(u.dde, from.dde);
        break;
    case KIV_AL_ACTION_PUSH_FIELDS:
        u.pushFields.pushFieldsList = Items(from.pushFields.pushFieldsList, u.pushFields.numItems,
            &CKivEmbeddedRecordCopier::PushField);
        break;
    case KIV_AL_ACTION_SQL:
        u.sqlCommand.command = Text(from.sqlCommand.command);
        break;
    case KIV_AL_ACTION_AUTOMATION:
        u.automation.autoServerName = Text(from.automation.autoServerName);
        u.automation.clsId = Text(from.automation.clsId);
        u.automation.action = Text(from.automation.action);
        u.automation.methodList = Items(from.automation.methodList, u.automation.numMethods,
            &CKivEmbeddedRecordCopier::ComMethod);
        break;
    case KIV_AL_ACTION_OPEN_WINDOW:
        // All parts of the open window record are copied without looking at how the window is
        // opened. Parts that a caller does not use must therefore be null or empty, not left
        // unset.
        FieldAssigns(u.openDlg.inputValueFieldPairs, from.openDlg.inputValueFieldPairs);
        FieldAssigns(u.openDlg.outputValueFieldPairs, from.openDlg.outputValueFieldPairs);
        u.openDlg.targetLocation = Text(from.openDlg.targetLocation);
        Qualifier(u.openDlg.query, from.openDlg.query);
        u.openDlg.message.messageText = Text(from.openDlg.message.messageText);
        u.openDlg.reportString = Text(from.openDlg.reportString);
        // Plain does nothing: the bytes Items has taken are already the full copy of a sort entry.
        // Naming it lets the compiler deduce the item type.
        u.openDlg.sortOrderList.sortList = Items(from.openDlg.sortOrderList.sortList,
            u.openDlg.sortOrderList.numItems, &CKivEmbeddedRecordCopier::Plain);
        break;
    case KIV_AL_ACTION_CALL_GUIDE:
        FieldAssigns(u.callGuide.inputValueFieldPairs, from.callGuide.inputValueFieldPairs);
        FieldAssigns(u.callGuide.outputValueFieldPairs, from.callGuide.outputValueFieldPairs);
        break;
    case KIV_AL_ACTION_GOTO_GUIDE_LABEL:
        u.gotoGuide.label = Text(from.gotoGuide.label);
        break;
    case KIV_AL_ACTION_WAIT:
        u.waitAction.continueButtonTitle = Text(from.waitAction.continueButtonTitle);
        break;
    case KIV_AL_ACTION_SERVICE:
        FieldAssigns(u.service.inputFieldMapping, from.service.inputFieldMapping);
        FieldAssigns(u.service.outputFieldMapping, from.service.outputFieldMapping);
        break;
    default:
        break;
    }
}

// Works like Action, but with the filter's own action codes and union, so the two switches cannot
// be merged. Shapes found in both, such as field assignments and pushed fields, go through the
// same helpers.
void CKivEmbeddedRecordCopier::FilterAction(KivFilterAction& target, const KivFilterAction& source)
{
    target = source;
    auto& u = target.u;
    const auto& from = source.u;
    switch (source.action) {
    case KIV_FILTER_ACTION_MESSAGE:
        u.message.messageText = Text(from.message.messageText);
        break;
    case KIV_FILTER_ACTION_SET_FIELDS:
        FieldAssigns(u.setFields, from.setFields);
        break;
    case KIV_FILTER_ACTION_PROCESS:
        u.process = Text(from.process);
        break;
    case KIV_FILTER_ACTION_PUSH_FIELDS:
        u.pushFields.pushFieldsList = Items(from.pushFields.pushFieldsList, u.pushFields.numItems,
            &CKivEmbeddedRecordCopier::PushField);
        break;
    case KIV_FILTER_ACTION_SQL:
        u.sqlCommand.command = Text(from.sqlCommand.command);
        break;
    case KIV_FILTER_ACTION_CALL_GUIDE:
        FieldAssigns(u.callGuide.inputValueFieldPairs, from.callGuide.inputValueFieldPairs);
        FieldAssigns(u.callGuide.outputValueFieldPairs, from.callGuide.outputValueFieldPairs);
        break;
    case KIV_FILTER_ACTION_GOTO_GUIDE_LABEL:
        u.gotoGuide.label = Text(from.gotoGuide.label);
        break;
    default:
        break;
    }
}

// The qualifier is a plain record that would otherwise hold random bytes. It must be zeroed
// because the first SetQualifier or Clear passes it to the free routine before anything has been
// stored.
template <class Action, class ActionList>
CKivEmbeddedRulePartsOf<Action, ActionList>::CKivEmbeddedRulePartsOf()
{
    std::memset(&m_qualifier, 0, sizeof m_qualifier);
}

// Delegating first gives the assignment a valid empty holder to clear. It also means that if the
// assignment throws, the destructor runs and releases the parts copied so far.
template <class Action, class ActionList>
CKivEmbeddedRulePartsOf<Action, ActionList>::CKivEmbeddedRulePartsOf(const CKivEmbeddedRulePartsOf& other)
    : CKivEmbeddedRulePartsOf()
{
    *this = other;
}

template <class Action, class ActionList>
CKivEmbeddedRulePartsOf<Action, ActionList>& CKivEmbeddedRulePartsOf<Action, ActionList>::operator=(
    const CKivEmbeddedRulePartsOf& other)
{
    // Without this test, assigning a holder to itself would free the parts in Clear() and then
    // copy from them.
    if (this != &other) {
        Clear();
        const bool qualifier = SetQualifier(&other.m_qualifier);
        // The lists go through CopyList, not vector assignment, which would copy only the records'
        // bytes and leave two holders owning the same blocks.
        const bool actions = CopyList(m_actions, other.m_actions.data(), static_cast<uint32_t>(other.m_actions.size()));
        const bool elseActions =
            CopyList(m_elseActions, other.m_elseActions.data(), static_cast<uint32_t>(other.m_elseActions.size()));
        // An assignment cannot return a failure, so the outcome is kept for IsWhole(). The three
        // copies have each run by now, and a source that was itself incomplete makes this holder
        // incomplete too, even if all its blocks were made.
        m_whole = qualifier && actions && elseActions && other.m_whole;
    }
    return *this;
}

template <class Action, class ActionList>
CKivEmbeddedRulePartsOf<Action, ActionList>::CKivEmbeddedRulePartsOf(CKivEmbeddedRulePartsOf&& other) noexcept
    : CKivEmbeddedRulePartsOf()
{
    *this = std::move(other);
}

template <class Action, class ActionList>
CKivEmbeddedRulePartsOf<Action, ActionList>& CKivEmbeddedRulePartsOf<Action, ActionList>::operator=(
    CKivEmbeddedRulePartsOf&& other) noexcept
{
    if (this != &other) {
        Clear();
        // As this holder has just been cleared, the swaps leave the other one with the emptied
        // parts. Each block keeps exactly one owner, and the other's destructor has nothing of
        // ours to release.
        std::swap(m_qualifier, other.m_qualifier);
        m_actions.swap(other.m_actions);
        m_elseActions.swap(other.m_elseActions);
        std::swap(m_whole, other.m_whole);
    }
    return *this;
}

template <class Action, class ActionList>
CKivEmbeddedRulePartsOf<Action, ActionList>::~CKivEmbeddedRulePartsOf()
{
    Clear();
}

template <class Action, class ActionList>
void CKivEmbeddedRulePartsOf<Action, ActionList>::Clear()
{
    ClientApiFreeQualifier(&m_qualifier, false);
    for (auto* list : {&m_actions, &m_elseActions}) {
        for (Action& action : *list) {
            FreeAction(action);
        }
        // Dropping the records right after freeing them keeps a later Clear(), such as the
        // destructor's, from freeing the same blocks again.
        list->clear();
    }
}

template <class Action, class ActionList>
bool CKivEmbeddedRulePartsOf<Action, ActionList>::SetQualifier(const KivQualifierStruct* qualifier)
{
    // The old qualifier goes first, since the copier overwrites its target without releasing it.
    // For a null argument nothing else is done, so the empty result rests on the free routine. The
    // argument must not point into this holder's own qualifier, which is gone by the time it would
    // be read.
    ClientApiFreeQualifier(&m_qualifier, false);
    if (qualifier == nullptr) {
        return true;
    }
    CKivEmbeddedRecordCopier copier(KeptAlloc);
    copier.Qualifier(m_qualifier, *qualifier);
    return copier.Ok();
}

// Replaces a list by deep copies of count records. The old actions are freed before the new ones
// are read, so items must not point into target.
template <class Action, class ActionList>
bool CKivEmbeddedRulePartsOf<Action, ActionList>::CopyList(std::vector<Action>& target, const Action* items,
    uint32_t count)
{
    for (Action& action : target) {
        FreeAction(action);
    }
    // A null list counts as empty whatever its count says: null with a count of 3 gives 0 actions
    // and success. The new elements start zeroed, and each is then overwritten by CopyAction.
    target.assign(items != nullptr ? count : 0, Action{});
    CKivEmbeddedRecordCopier copier(KeptAlloc);
    // The loop goes on after a failure, so the list keeps its full length and the actions hit by
    // the failure merely have null parts, which Clear() can still free.
    for (std::size_t i = 0; i < target.size(); ++i) {
        CopyAction(copier, target[i], items[i]);
    }
    return copier.Ok();
}

template <class Action, class ActionList>
bool CKivEmbeddedRulePartsOf<Action, ActionList>::SetActions(const ActionList* actions)
{
    return CopyList(m_actions, actions != nullptr ? actions->actionList : nullptr,
        actions != nullptr ? actions->numItems : 0);
}

template <class Action, class ActionList>
bool CKivEmbeddedRulePartsOf<Action, ActionList>::SetElseActions(const ActionList* actions)
{
    return CopyList(m_elseActions, actions != nullptr ? actions->actionList : nullptr,
        actions != nullptr ? actions->numItems : 0);
}

template <class Action, class ActionList>
bool CKivEmbeddedRulePartsOf<Action, ActionList>::PutQualifier(KivQualifierStruct* out) const
{
    // A null out means that the caller does not want this part, which counts as success.
    if (out == nullptr) {
        return true;
    }
    CKivEmbeddedRecordCopier copier(KivApiAlloc);
    copier.Qualifier(*out, m_qualifier);
    return copier.Ok();
}

template <class Action, class ActionList>
bool CKivEmbeddedRulePartsOf<Action, ActionList>::PutList(const std::vector<Action>& actions, ActionList* out)
{
    if (out == nullptr) {
        return true;
    }
    CKivEmbeddedRecordCopier copier(KivApiAlloc);
    out->numItems = static_cast<uint32_t>(actions.size());
    // The array itself must be an API block, because the caller's free routine will release it
    // together with the actions in it.
    out->actionList = out->numItems == 0 ? nullptr : static_cast<Action*>(KivApiAllocArray(out->numItems, sizeof(Action)));
    // This block was not requested through the copier, whose Ok() would know nothing of the
    // failure, so false is returned directly. The count goes back to 0 to keep the free routine
    // from walking a null array.
    if (out->numItems != 0 && out->actionList == nullptr) {
        out->numItems = 0;
        return false;
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // The new elements need no clearing beforehand: both copier methods begin by assigning the
        // whole record.
        CopyAction(copier, out->actionList[i], actions[i]);
    }
    return copier.Ok();
}

template <class Action, class ActionList>
bool CKivEmbeddedRulePartsOf<Action, ActionList>::PutActions(ActionList* out) const
{
    return PutList(m_actions, out);
}

template <class Action, class ActionList>
bool CKivEmbeddedRulePartsOf<Action, ActionList>::PutElseActions(ActionList* out) const
{
    return PutList(m_elseActions, out);
}

// The header declares these two instantiations extern and has no member bodies, so other sources
// link to the code made here. Using the template with another pair of types would fail at link
// time without a line for it.
template class CKivEmbeddedRulePartsOf<KivActiveLinkAction, KivActiveLinkActionList>;
template class CKivEmbeddedRulePartsOf<KivFilterAction, KivFilterActionList>;
