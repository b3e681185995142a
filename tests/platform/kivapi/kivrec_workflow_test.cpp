/*
 * Checks that the workflow action records of active links and filters are released and copied
 * without losing, sharing or double-freeing a block. ActiveLinkRecord and FilterRecord fill the
 * payload that belongs to a code, with the small helpers supplying nested assignments, mappings
 * and COM values. The tests release such records singly or as lists, and ExpectCopiesOfEveryCode
 * copies whole lists into both pools. Most verdicts come from the pools' counts of outstanding
 * blocks, which are compared with zero, so a block left behind by an earlier test in the same
 * process would fail these too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kivapi/kivapi.h"
#include "tests/support/actionrecords.h"
#include "tests/support/apirecords.h"
#include "tests/support/kivoutofmemory.h"

namespace kivrec_workflow_test {

// Each code's payload filled with everything it can own.

KivAssignStruct TextAssign(const char* text)
{
    // The text is a new block on each call. Returning the record by value hands its pointer on, so
    // exactly one holder may release it.
    KivAssignStruct assign{};
    assign.assignType = KIV_ASSIGN_TYPE_VALUE;
    assign.u.value.dataType = KIV_DATA_TYPE_CHAR;
    assign.u.value.u.charVal = KivApiStrDup(text);
    return assign;
}

// Gives two assignments of different type, so a release must look at assignType to find the right
// pointer. One call makes three blocks, the array, "a" and "run", and two calls never share any.
KivFieldAssignList Mappings()
{
    KivFieldAssignList list{2, ApiArray<KivFieldAssignStruct>(2)};
    list.fieldAssignList[0].assignment = TextAssign("a");
    list.fieldAssignList[1].assignment.assignType = KIV_ASSIGN_TYPE_PROCESS;
    list.fieldAssignList[1].assignment.u.process = KivApiStrDup("run");
    return list;
}

// Owns two blocks, the interface text and the character value, of which the second is reachable
// only through both valueType and dataType.
KivCOMValueStruct ComValue(const char* text)
{
    KivCOMValueStruct value{};
    value.valueIId = KivApiStrDup("iid");
    value.valueType = KIV_COM_VALUE_VALUE;
    value.u.value.dataType = KIV_DATA_TYPE_CHAR;
    value.u.value.u.charVal = KivApiStrDup(text);
    return value;
}

// Nests the blocks four levels deep: method list, parameter list, parameter value and its text.
// Only the first of the two methods is filled, so a release also meets an entry that is left as
// ApiArray returned it.
void FillAutomation(KivAutomationStruct& automation)
{
    automation.autoServerName = KivApiStrDup("server");
    automation.clsId = KivApiStrDup("{cls}");
    automation.action = KivApiStrDup("act");
    automation.numMethods = 2;
    automation.methodList = ApiArray<KivCOMMethodStruct>(2);
    KivCOMMethodStruct& method = automation.methodList[0];
    method.methodName = KivApiStrDup("open");
    method.methodIId = KivApiStrDup("iid");
    method.methodValue = ComValue("ret");
    method.numParms = 2;
    method.parmList = ApiArray<KivCOMParmStruct>(2);
    method.parmList[0].parmName = KivApiStrDup("p");
    method.parmList[0].parmValue = ComValue("v");
    method.parmList[1].parmValue.valueType = KIV_COM_VALUE_FIELD;
    method.parmList[1].parmValue.u.fieldId = 0xFFFFFFFF; // not a pointer: nothing to release
}

// Returns a record whose blocks belong to the caller. A code without a case of its own gets only
// its action number, which checks that a release copes with an action that owns nothing.
KivActiveLinkAction ActiveLinkRecord(uint32_t code)
{
    KivActiveLinkAction record{};
    record.action = code;
    auto& u = record.u;
    switch (code) {
    case KIV_AL_ACTION_MACRO:
        u.macro.macroText = KivApiStrDup("text");
        // The braces give the count and then the array; the two must agree, since the release
        // walks the array by the count.
        u.macro.macroParms = {1, ApiArray<KivMacroParmStruct>(1)};
        u.macro.macroParms.parms[0].value = KivApiStrDup("value");
        break;
    case KIV_AL_ACTION_SET_FIELDS:
        u.setFields = Mappings();
        break;
    case KIV_AL_ACTION_PROCESS:
        u.process = KivApiStrDup("cmd");
        break;
    case KIV_AL_ACTION_MESSAGE:
        u.message.messageText = KivApiStrDup("msg");
        break;
    case KIV_AL_ACTION_CHANGE_FIELD:
        u.characteristics.charMenu = KivApiStrDup("menu");
        u.characteristics.props = {1, ApiArray<KivPropStruct>(1)};
        u.characteristics.props.props[0].value.dataType = KIV_DATA_TYPE_CHAR;
        u.characteristics.props.props[0].value.u.charVal = KivApiStrDup("p");
        break;
    case KIV_AL_ACTION_DDE:
        // The members are filled by position: the fourth is a plain number, the other five are
        // texts to be released.
        u.dde = {KivApiStrDup("s"), KivApiStrDup("t"), KivApiStrDup("i"), 1, KivApiStrDup("f"), KivApiStrDup("c")};
        break;
    case KIV_AL_ACTION_PUSH_FIELDS:
        u.pushFields = {1, ApiArray<KivPushFieldsStruct>(1)};
        u.pushFields.pushFieldsList[0].assign = TextAssign("b");
        break;
    case KIV_AL_ACTION_SQL:
        u.sqlCommand.command = KivApiStrDup("SELECT 1");
        break;
    case KIV_AL_ACTION_AUTOMATION:
        FillAutomation(u.automation);
        break;
    case KIV_AL_ACTION_OPEN_WINDOW:
        // Each mapping list comes from its own call, because one list placed in both members would
        // be freed twice. This action owns ten blocks: three for each mapping list, three texts
        // and the sort array.
        u.openDlg.inputValueFieldPairs = Mappings();
        u.openDlg.outputValueFieldPairs = Mappings();
        u.openDlg.targetLocation = KivApiStrDup("New");
        u.openDlg.message.messageText = KivApiStrDup("none found");
        u.openDlg.reportString = KivApiStrDup("report");
        u.openDlg.sortOrderList = {1, ApiArray<KivSortStruct>(1)};
        break;
    case KIV_AL_ACTION_CALL_GUIDE:
        u.callGuide.inputValueFieldPairs = Mappings();
        u.callGuide.outputValueFieldPairs = Mappings();
        break;
    case KIV_AL_ACTION_GOTO_GUIDE_LABEL:
        u.gotoGuide.label = KivApiStrDup("label");
        break;
    case KIV_AL_ACTION_WAIT:
        u.waitAction.continueButtonTitle = KivApiStrDup("Go on");
        break;
    case KIV_AL_ACTION_SERVICE:
        u.service.inputFieldMapping = Mappings();
        u.service.outputFieldMapping = Mappings();
        break;
    default:
        break;
    }
    return record;
}

// The filter counterpart of ActiveLinkRecord, with the same ownership: the caller releases the
// blocks, and a code without a case owns none.
KivFilterAction FilterRecord(uint32_t code)
{
    KivFilterAction record{};
    record.action = code;
    auto& u = record.u;
    switch (code) {
    case KIV_FILTER_ACTION_MESSAGE:
        u.message.messageText = KivApiStrDup("msg");
        break;
    case KIV_FILTER_ACTION_SET_FIELDS:
        u.setFields = Mappings();
        break;
    case KIV_FILTER_ACTION_PROCESS:
        u.process = KivApiStrDup("cmd");
        break;
    case KIV_FILTER_ACTION_PUSH_FIELDS:
        u.pushFields = {1, ApiArray<KivPushFieldsStruct>(1)};
        u.pushFields.pushFieldsList[0].assign = TextAssign("b");
        break;
    case KIV_FILTER_ACTION_SQL:
        u.sqlCommand.command = KivApiStrDup("SELECT 1");
        break;
    case KIV_FILTER_ACTION_CALL_GUIDE:
        u.callGuide.inputValueFieldPairs = Mappings();
        break;
    case KIV_FILTER_ACTION_GOTO_GUIDE_LABEL:
        u.gotoGuide.label = KivApiStrDup("label");
        break;
    default:
        break;
    }
    return record;
}

TEST(KivWorkflowRecords, EveryActiveLinkCodeReleasesExactlyWhatItOwns)
{
    // The loop relies on the codes being consecutive and on KIV_AL_ACTION_SERVICE being the last.
    // A code added after it needs a case in ActiveLinkRecord and a new bound here and in the lists
    // below.
    for (uint32_t code = KIV_AL_ACTION_NONE; code <= KIV_AL_ACTION_SERVICE; ++code) {
        SCOPED_TRACE(code);
        KivActiveLinkAction record = ActiveLinkRecord(code);
        ClientApiFreeActiveLinkAction(&record, false);
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
        // Releasing the same record again must do nothing, which holds only if the first call left
        // no stale pointer behind.
        ClientApiFreeActiveLinkAction(&record, false);
        EXPECT_EQ(record.action, 0u);
    }

    // A list of every code, released with its array and the list record itself.
    auto* list = ApiRecord<KivActiveLinkActionList>();
    // Codes start at 0, so the list needs one entry more than the highest code and each code is
    // its own index.
    list->numItems = KIV_AL_ACTION_SERVICE + 1;
    list->actionList = ApiArray<KivActiveLinkAction>(list->numItems);
    for (uint32_t code = 0; code < list->numItems; ++code) {
        list->actionList[code] = ActiveLinkRecord(code);
    }
    // The list record came from the heap as well, so true is passed to have it freed along with
    // the array.
    ClientApiFreeActiveLinkActionList(list, true);
    EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
}

TEST(KivWorkflowRecords, EveryFilterCodeReleasesExactlyWhatItOwns)
{
    // This list record lives on the stack, so it is released with false; only the array and what
    // the actions own are freed.
    KivFilterActionList list{KIV_FILTER_ACTION_GOTO_GUIDE_LABEL + 1, nullptr};
    list.actionList = ApiArray<KivFilterAction>(list.numItems);
    for (uint32_t code = 0; code < list.numItems; ++code) {
        list.actionList[code] = FilterRecord(code);
    }
    ClientApiFreeFilterActionList(&list, false);
    EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    EXPECT_EQ(list.actionList, nullptr);
    // With the array pointer cleared, a second release finds nothing to free, and a null list is
    // accepted even when the caller asks for the record to be freed.
    ClientApiFreeFilterActionList(&list, false);
    ClientApiFreeFilterActionList(nullptr, true);
    ClientApiFreeActiveLinkActionList(nullptr, true);
}

// A list of every code, each filled with everything it can own.
KivActiveLinkActionList EveryActiveLinkCode()
{
    KivActiveLinkActionList list{KIV_AL_ACTION_SERVICE + 1, nullptr};
    list.actionList = ApiArray<KivActiveLinkAction>(list.numItems);
    for (uint32_t code = 0; code < list.numItems; ++code) {
        list.actionList[code] = ActiveLinkRecord(code);
    }
    return list;
}

// Like EveryActiveLinkCode, gives a list by value whose array and blocks the receiver has to
// release.
KivFilterActionList EveryFilterCode()
{
    KivFilterActionList list{KIV_FILTER_ACTION_GOTO_GUIDE_LABEL + 1, nullptr};
    list.actionList = ApiArray<KivFilterAction>(list.numItems);
    for (uint32_t code = 0; code < list.numItems; ++code) {
        list.actionList[code] = FilterRecord(code);
    }
    return list;
}

// Turns each action into text so that two lists can be compared by content. Comparing the records
// themselves would fail for a correct copy, since its pointers differ from those of the source.
template <class List>
std::vector<std::string> Described(const List& list)
{
    std::vector<std::string> described;
    for (uint32_t i = 0; i < list.numItems; ++i) {
        described.push_back(actionrecords::Describe(list.actionList[i]));
    }
    return described;
}

// Copies a list into the pool and checks that the copy says what the source says, owns blocks
// of that pool only and releases them all; then runs the copy out of memory at every step.
template <class List>
void ExpectCopiesOfEveryCode(List source, bool (*copy)(List*, const List*, KivPool), void (*release)(List*, bool))
{
    // The source still holds its own blocks in the API pool, so the copies are measured against
    // this count and not against zero.
    const std::size_t apiBlocks = KivApiOutstandingBlocks();
    for (const KivPool pool : {KivPool::Library, KivPool::Api}) {
        List copied{};
        ASSERT_TRUE(copy(&copied, &source, pool));
        EXPECT_EQ(Described(copied), Described(source));
        // A copy that merely took over the source's array would describe itself identically, so
        // the pointers are compared too.
        EXPECT_NE(copied.actionList, source.actionList);
        // Both sides are conditions: the API count must stay the same for a library copy and must
        // change for an API copy. The next line asks the mirror image of the library heap, so a
        // block taken from the wrong pool fails either way.
        EXPECT_EQ(KivApiOutstandingBlocks() == apiBlocks, pool == KivPool::Library);
        EXPECT_EQ(KivHeapOutstandingBlocks() == 0, pool == KivPool::Api);
        release(&copied, false);
        EXPECT_EQ(KivApiOutstandingBlocks(), apiBlocks);
        EXPECT_EQ(KivHeapOutstandingBlocks(), 0u);
    }
    // The copy may fail at any allocation. A failed one must leave a null array and a successful
    // one a real array, and the same release call has to work after both, so a half-made copy
    // leaks nothing.
    ExpectOutOfMemoryHandled([&] {
        List copied{};
        const bool ok = copy(&copied, &source, KivPool::Library);
        EXPECT_EQ(ok, copied.actionList != nullptr);
        release(&copied, false);
        return ok;
    });
    // The list was passed by value but its blocks were not duplicated, so this frees the caller's
    // blocks. Callers must hand over a list that they don't use or release afterwards.
    release(&source, false);
}

TEST(KivWorkflowRecords, EveryActionCodeCopiesWholeIntoEitherPool)
{
    ExpectCopiesOfEveryCode(EveryActiveLinkCode(), KivCopyActiveLinkActionList, ClientApiFreeActiveLinkActionList);
    ExpectCopiesOfEveryCode(EveryFilterCode(), KivCopyFilterActionList, ClientApiFreeFilterActionList);
    EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
}

}  // namespace kivrec_workflow_test
