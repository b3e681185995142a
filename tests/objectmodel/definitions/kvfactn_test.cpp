/*
 * Sends actions of each type through the API records and back and checks that nothing is lost on
 * the way. MakeAction builds an action with its members set, an export writes it into an
 * active-link or filter record, and Describe turns that record into text. An action imported from
 * the record is then copied and exported again, and the two texts must match. Import and export
 * failures leave reports in the CGNAssert singleton; ReportedLines reads and clears them, so a
 * test has to collect the reports of one step before it starts the next.
 */
#include "objectmodel/definitions/kvfactn.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/actionrecords.h"
#include "tests/support/assertreports.h"
#include "tests/support/exactcopy.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfactn_test {

using actionrecords::Describe;

// ---- actions of every type with every member set ----

CKivAssignStruct Integer(int32_t number)
{
    CKivValueStruct value;
    value.SetIntegerValue(number);
    CKivAssignStruct source;
    source.SetValue(value);
    return source;
}

// Values derive from the field id, so a swapped or shifted mapping shows in the description:
// firstField 1 gives field 1 the number 10 and field 2 the number 11, firstField 5 gives 50 and
// 51. Input and output lists use these two starts and can't be mistaken for each other.
CKivFieldAssignList Mappings(uint32_t firstField)
{
    CKivFieldAssignList list;
    for (uint32_t i = 0; i < 2; ++i) {
        CKivFieldAssignStruct item;
        item.SetFieldId(firstField + i);
        item.SetSource(Integer(static_cast<int32_t>(firstField * 10 + i)));
        EXPECT_TRUE(list.Add(item));
    }
    return list;
}

CKivAutomationStruct Automation()
{
    // The automation is read from its definition text, which also covers nested parts. Strings are
    // preceded by their length, as in 4\open and 3\iid, and an empty one is later described as
    // null. The method refers to field 536870913, and its one parameter, path, carries the
    // five-character text hello.
    const auto text = ExactCopy("      auto-server : Word.Application\n"
                                "      auto-visible: 1\n"
                                "      auto-clsId  : {000209FF}\n"
                                "      auto-action : act\n"
                                "      auto-COM    : 1\\4\\open\\3\\iid\\2\\\\0\\1\\536870913\\1\\4\\path\\8\\"
                                "\\0\\2\\4\\5\\hello\\\n");
    char* cursor = text.get();
    CKivAutomationStruct automation;
    EXPECT_TRUE(automation.ReadDefinition(&cursor));
    return automation;
}

CKivOpenDlgStruct OpenWindow()
{
    CKivOpenDlgStruct open;
    open.SetServer("alpha");
    open.SetSchema("Orders");
    open.SetVui("Default");
    open.SetCloseBox(0);
    open.GetInputList() = Mappings(1);
    open.GetOutputList() = Mappings(5);
    open.SetWindowMode(2);
    open.SetTarget("Existing");
    // Appears in the description as 5\536870913, followed by 01 for continue and suppress. The two
    // flags are set differently so that an exchange of them is noticed.
    open.GetQualifier().SetFieldQualifier(536870913);
    open.SetContinue(0);
    open.SetSuppress(1);
    open.GetMessage().SetMessageType(2);
    open.GetMessage().SetMessageNumber(4711);
    open.GetMessage().SetMessageText("none");
    open.GetMessage().SetPaneFlag(true);
    open.SetPollInterval(30);
    open.SetReportString("report");
    // The two sort entries differ in both numbers, so their order and their pairing are visible as
    // 1/1 3/2.
    const CKivSortStruct first(1, 1);
    const CKivSortStruct second(3, 2);
    EXPECT_TRUE(open.GetSortList().Add(&first));
    EXPECT_TRUE(open.GetSortList().Add(&second));
    return open;
}

// Setters are checked with EXPECT and not ASSERT, because ASSERT returns without a value and can't
// be used in a function that returns one. A type without a case gives an empty action: that is
// right for KIV_ACTION_NONE, but a server command also lands there, so tests that need one build
// it themselves.
CKivActionStruct MakeAction(uint32_t type)
{
    CKivActionStruct action;
    switch (type) {
    case KIV_ACTION_MESSAGE: {
        CKivMessageStruct message;
        message.SetMessageType(1);
        message.SetMessageNumber(10000);
        message.SetMessageText("Saved");
        message.SetPaneFlag(true);
        EXPECT_TRUE(action.SetMessage(message));
        break;
    }
    case KIV_ACTION_SET_FIELDS:
        EXPECT_TRUE(action.SetFieldAssignments(Mappings(1)));
        break;
    case KIV_ACTION_PROCESS:
        EXPECT_TRUE(action.SetProcessCommand("notepad"));
        break;
    case KIV_ACTION_CHANGE_FIELD: {
        CKivPropList props;
        // SetPropText answers with a status and not a bool, so it is compared with
        // KIV_PROP_FAILED.
        EXPECT_NE(props.SetPropText(20, "Label"), KIV_PROP_FAILED);
        // The last three numbers are focus, access and option, in the order in which
        // GetChangeFieldAction returns them. Access counts differently in the record, which the
        // access option test below covers.
        EXPECT_TRUE(action.SetChangeField(8, "Menu", props, 1, 2, 1));
        break;
    }
    case KIV_ACTION_DDE:
        EXPECT_TRUE(action.SetDde("service", "topic", "item", 3, "file", "command"));
        break;
    case KIV_ACTION_MACRO: {
        CKivMacroParmList parms;
        CKivMacroParmStruct parm;
        parm.SetName("p");
        parm.SetValue("5");
        EXPECT_TRUE(parms.Add(parm));
        EXPECT_TRUE(action.SetMacro("Macro", "text", parms));
        break;
    }
    case KIV_ACTION_PUSH_FIELDS: {
        CKivAssignFieldStruct target;
        target.SetSchema("Other");
        target.SetFieldId(9);
        CKivPushFieldsStruct push;
        push.SetTarget(target);
        push.SetSource(Integer(3));
        CKivPushFieldsList list;
        EXPECT_TRUE(list.Add(push));
        EXPECT_TRUE(action.SetPushFields(list));
        break;
    }
    case KIV_ACTION_DIRECT_SQL: {
        CKivSQLStruct sql;
        sql.SetServer("alpha");
        sql.SetCommand("DELETE FROM t");
        EXPECT_TRUE(action.SetDirectSql(sql));
        break;
    }
    case KIV_ACTION_OPEN_WINDOW:
        EXPECT_TRUE(action.SetOpenWindow(OpenWindow()));
        break;
    case KIV_ACTION_COMMIT_CHANGES:
        EXPECT_TRUE(action.SetCommitChanges(CKivCommitChangesStruct("Orders")));
        break;
    case KIV_ACTION_CLOSE_WINDOW:
        EXPECT_TRUE(action.SetCloseWindow(CKivCloseWndStruct(1)));
        break;
    case KIV_ACTION_AUTOMATION:
        EXPECT_TRUE(action.SetAutomation(Automation()));
        break;
    case KIV_ACTION_GOTO_GUIDE_LABEL: {
        CKivGotoGuideLabelStruct label;
        label.SetLabel("Step 2");
        EXPECT_TRUE(action.SetGotoGuideLabel(label));
        break;
    }
    case KIV_ACTION_CALL_GUIDE: {
        CKivCallGuideStruct guide;
        guide.SetServerName("alpha");
        guide.SetGuideName("Guide");
        guide.SetMode(3);
        guide.SetTableId(536870920);
        guide.GetInputList() = Mappings(1);
        guide.GetOutputList() = Mappings(5);
        EXPECT_TRUE(action.SetCallGuide(guide));
        break;
    }
    case KIV_ACTION_WAIT: {
        CKivWaitStruct wait;
        wait.SetTitle("Go on");
        EXPECT_TRUE(action.SetWait(wait));
        break;
    }
    case KIV_ACTION_EXIT_GUIDE:
        EXPECT_TRUE(action.SetExitGuide(CKivExitGuideStruct(1)));
        break;
    case KIV_ACTION_GOTO_ACTION: {
        CKivGotoActionStruct gotoAction;
        gotoAction.SetTag(1);
        gotoAction.SetValue(536870913);
        EXPECT_TRUE(action.SetGotoAction(gotoAction));
        break;
    }
    case KIV_ACTION_SERVICE: {
        CKivServiceStruct service;
        service.SetServerName("alpha");
        service.SetSchema("Quotes");
        service.SetRequestId(536870999);
        service.GetInputList() = Mappings(1);
        service.GetOutputList() = Mappings(5);
        EXPECT_TRUE(action.SetService(service));
        break;
    }
    default:
        break;
    }
    return action;
}

class KivActionTest : public CKivEmbeddedFixture
{
protected:
    // Returns the m_line of each pending report, in order, and then resets the reports, so a call
    // sees just what came in since the last one. Reports from a source other than kvfactn fail the
    // test, because their numbers would mean something else. The expected numbers belong to places
    // in that source and have to follow when the reporting code moves.
    static std::vector<int> ReportedLines()
    {
        std::vector<int> lines;
        for (const CGNAssertReport& report : CGNAssert::Instance()->GetReports()) {
            EXPECT_EQ(report.m_sourceName, "kvfactn");
            lines.push_back(report.m_line);
        }
        CGNAssert::Instance()->ResetReports();
        return lines;
    }
};

// Every type that an active-link record carries, with its code and a piece of its description.
struct ActiveLinkCase
{
    // The action's own number for the type; code below is the number the record uses for it. The
    // two are kept apart because import and export translate between them.
    uint32_t type;
    uint32_t code;
    // Looked up as a substring of the description, so it needs to hold only the members worth
    // naming.
    std::string shows;
};

// The pieces repeat values set in MakeAction: 2=kind1:2/11 is field 2 receiving the number 11 from
// Mappings(1), and a closing [5 is the start of the output list from Mappings(5). Comparing the
// two exports alone would miss a member dropped by both; these pieces catch it at the first
// export.
const std::vector<ActiveLinkCase> kActiveLinkCases = {
    {KIV_ACTION_NONE, KIV_AL_ACTION_NONE, "code 0"},
    {KIV_ACTION_MESSAGE, KIV_AL_ACTION_MESSAGE, "1/10000/'Saved'/1"},
    {KIV_ACTION_SET_FIELDS, KIV_AL_ACTION_SET_FIELDS, "[1=kind1:2/10;2=kind1:2/11;]"},
    {KIV_ACTION_PROCESS, KIV_AL_ACTION_PROCESS, "'notepad'"},
    {KIV_ACTION_CHANGE_FIELD, KIV_AL_ACTION_CHANGE_FIELD, "1 8 'Menu' 1\\20\\"},
    {KIV_ACTION_DDE, KIV_AL_ACTION_DDE, "'service''topic''item'3'file''command'"},
    {KIV_ACTION_MACRO, KIV_AL_ACTION_MACRO, "Macro 'text' p='5'"},
    {KIV_ACTION_PUSH_FIELDS, KIV_AL_ACTION_PUSH_FIELDS, "[/Other/0/1/9/14=kind1:2/3;]"},
    {KIV_ACTION_DIRECT_SQL, KIV_AL_ACTION_SQL, "alpha 'DELETE FROM t'"},
    {KIV_ACTION_OPEN_WINDOW, KIV_AL_ACTION_OPEN_WINDOW, "'Existing' 5\\536870913 01 2/4711/'none'/1 30 'report' sort 1/1 3/2"},
    {KIV_ACTION_COMMIT_CHANGES, KIV_AL_ACTION_COMMIT_CHANGES, "Orders"},
    {KIV_ACTION_CLOSE_WINDOW, KIV_AL_ACTION_CLOSE_WINDOW, ": 1"},
    {KIV_ACTION_AUTOMATION, KIV_AL_ACTION_AUTOMATION, "'open' 'iid' 2 (null,0,1,536870913) 'path':8(null,0,2,4:'hello')"},
    {KIV_ACTION_GOTO_GUIDE_LABEL, KIV_AL_ACTION_GOTO_GUIDE_LABEL, "'Step 2'"},
    {KIV_ACTION_CALL_GUIDE, KIV_AL_ACTION_CALL_GUIDE, "Guide mode 3 table 536870920 [1=kind1:2/10;2=kind1:2/11;][5"},
    {KIV_ACTION_WAIT, KIV_AL_ACTION_WAIT, "'Go on'"},
    {KIV_ACTION_EXIT_GUIDE, KIV_AL_ACTION_EXIT_GUIDE, ": 1"},
    {KIV_ACTION_GOTO_ACTION, KIV_AL_ACTION_GOTO_ACTION, "1/536870913"},
    {KIV_ACTION_SERVICE, KIV_AL_ACTION_SERVICE, "Quotes request 536870999 [1=kind1:2/10;2=kind1:2/11;][5"},
};

TEST_F(KivActionTest, EveryTypeRoundTripsThroughTheActiveLinkRecordAndCopies)
{
    for (const ActiveLinkCase& c : kActiveLinkCases) {
        SCOPED_TRACE(c.type);
        CKivActionStruct action = MakeAction(c.type);
        ASSERT_EQ(action.GetActionType(), c.type);
        KivActiveLinkAction record;
        ASSERT_TRUE(action.ExportToActiveLinkApi(&record));
        EXPECT_EQ(record.action, c.code);
        const std::string expected = Describe(record);
        EXPECT_NE(expected.find(c.shows), std::string::npos) << expected;

        CKivActionStruct back(&record);
        EXPECT_EQ(back.GetActionType(), c.type);
        // An action taken from an active-link record has the flag off; the filter test finds it on
        // after passing true to the constructor.
        EXPECT_FALSE(back.GetFlag());
        CKivActionStruct copy(back);
        // Starts with the largest payload so that the assignment has to replace something of
        // another type, not just fill an empty action. The self-assignment after it must not free
        // the payload it is about to copy.
        CKivActionStruct assigned = MakeAction(KIV_ACTION_OPEN_WINDOW);
        assigned = copy;
        assigned = assigned;
        // The imported action and its first copy are emptied before the assigned one is exported.
        // A payload shared between them would be gone or changed by now, and the second
        // description would differ.
        back.Clear();
        ASSERT_TRUE(copy.SetNone());
        KivActiveLinkAction again;
        ASSERT_TRUE(assigned.ExportToActiveLinkApi(&again));
        EXPECT_EQ(Describe(again), expected);
        // The clone comes back as a base pointer; the static_cast is valid because Clone was
        // called on a CKivActionStruct. Its export must give the same text as the first one.
        std::unique_ptr<CKivListItemStruct> clone(assigned.Clone(&assigned));
        ASSERT_TRUE(static_cast<CKivActionStruct*>(clone.get())->ExportToActiveLinkApi(&again));
        EXPECT_EQ(Describe(again), expected);
    }
    EXPECT_TRUE(ReportedLines().empty());
}

TEST_F(KivActionTest, FilterTypesRoundTripThroughTheFilterRecord)
{
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {
        {KIV_ACTION_NONE, KIV_FILTER_ACTION_NONE},
        {KIV_ACTION_MESSAGE, KIV_FILTER_ACTION_MESSAGE},
        {KIV_ACTION_SET_FIELDS, KIV_FILTER_ACTION_SET_FIELDS},
        {KIV_ACTION_PROCESS, KIV_FILTER_ACTION_PROCESS},
        {KIV_ACTION_PUSH_FIELDS, KIV_FILTER_ACTION_PUSH_FIELDS},
        {KIV_ACTION_DIRECT_SQL, KIV_FILTER_ACTION_SQL},
        {KIV_ACTION_GOTO_ACTION, KIV_FILTER_ACTION_GOTO_ACTION},
        {KIV_ACTION_CALL_GUIDE, KIV_FILTER_ACTION_CALL_GUIDE},
        {KIV_ACTION_EXIT_GUIDE, KIV_FILTER_ACTION_EXIT_GUIDE},
        {KIV_ACTION_GOTO_GUIDE_LABEL, KIV_FILTER_ACTION_GOTO_GUIDE_LABEL},
    };
    for (const auto& [type, code] : cases) {
        SCOPED_TRACE(type);
        CKivActionStruct action = MakeAction(type);
        KivFilterAction record;
        ASSERT_TRUE(action.ExportToFilterApi(&record));
        EXPECT_EQ(record.action, code);
        const std::string expected = Describe(record);
        // The same path as for active links, but the source is cleared right after the copy, and a
        // copy of that copy is exported. The flag has to survive the copying as well, which the
        // last check of the loop looks at.
        CKivActionStruct back(&record, true);
        EXPECT_EQ(back.GetActionType(), type);
        EXPECT_TRUE(back.GetFlag());
        const CKivActionStruct copy(back);
        back.Clear();
        CKivActionStruct exported(copy);
        KivFilterAction again;
        ASSERT_TRUE(exported.ExportToFilterApi(&again));
        EXPECT_EQ(Describe(again), expected);
        EXPECT_TRUE(copy.GetFlag());
    }
    // A filter's call guide keeps its table id and mappings.
    KivFilterAction record;
    CKivActionStruct guide = MakeAction(KIV_ACTION_CALL_GUIDE);
    ASSERT_TRUE(guide.ExportToFilterApi(&record));
    EXPECT_EQ(record.u.callGuide.guideTableId, 536870920u);
    EXPECT_EQ(record.u.callGuide.outputValueFieldPairs.numItems, 2u);
    // A filter message has no prompt pane, and an active-link record takes it as such.
    const CKivActionStruct message(&record, true);
    CKivActionStruct filterMessage;
    // SetFilterMessage takes no pane flag, so the description ends in /0, where the message from
    // MakeAction ends in /1.
    ASSERT_TRUE(filterMessage.SetFilterMessage(2, 9, "Refused"));
    KivActiveLinkAction alRecord;
    ASSERT_TRUE(filterMessage.ExportToActiveLinkApi(&alRecord));
    EXPECT_EQ(Describe(alRecord), "code 4: 2/9/'Refused'/0");
    EXPECT_TRUE(ReportedLines().empty());
}

TEST_F(KivActionTest, RecordsWithoutAFormAreRefusedAndReported)
{
    // Unknown codes give an empty action and a report; filter code 1 carries nothing to take.
    struct Import
    {
        bool filter;
        uint32_t code;
        // Empty where no report is expected. Filter code 1 imports as an empty action in silence,
        // whereas filter codes 3 and 12 and active-link code 19 import as the same empty action
        // with one report each.
        std::vector<int> lines;
    };
    for (const Import& c : std::vector<Import>{{false, 19, {328}}, {true, 1, {}}, {true, 3, {398}}, {true, 12, {398}}}) {
        SCOPED_TRACE(c.code);
        KivActiveLinkAction alRecord{};
        KivFilterAction filterRecord{};
        alRecord.action = filterRecord.action = c.code;
        const CKivActionStruct action =
            c.filter ? CKivActionStruct(&filterRecord, true) : CKivActionStruct(&alRecord);
        EXPECT_EQ(action.GetActionType(), KIV_ACTION_NONE);
        EXPECT_EQ(ReportedLines(), c.lines);
    }
    // The cast picks the constructor for active-link records. A null record gives an empty action.
    EXPECT_EQ(CKivActionStruct(static_cast<const KivActiveLinkAction*>(nullptr)).GetActionType(), KIV_ACTION_NONE);

    // A server command has no record form: the export fails instead of dropping it.
    CKivActionStruct command;
    ASSERT_TRUE(command.SetServerCommand("alpha", "restart"));
    KivActiveLinkAction alRecord;
    EXPECT_FALSE(command.ExportToActiveLinkApi(&alRecord));
    // A failed export still sets the action code to none, so the record can't be taken for one
    // with a payload.
    EXPECT_EQ(alRecord.action, KIV_AL_ACTION_NONE);
    EXPECT_EQ(ReportedLines(), std::vector<int>{1707});

    // Filter records carry fewer types.
    for (uint32_t type : {KIV_ACTION_CHANGE_FIELD, KIV_ACTION_DDE, KIV_ACTION_MACRO, KIV_ACTION_SERVER_COMMAND,
                          KIV_ACTION_OPEN_WINDOW, KIV_ACTION_COMMIT_CHANGES, KIV_ACTION_CLOSE_WINDOW,
                          KIV_ACTION_AUTOMATION, KIV_ACTION_WAIT, KIV_ACTION_SERVICE}) {
        SCOPED_TRACE(type);
        // MakeAction has no case for a server command, so the one built above is used again.
        CKivActionStruct action = type == KIV_ACTION_SERVER_COMMAND ? command : MakeAction(type);
        KivFilterAction record;
        EXPECT_FALSE(action.ExportToFilterApi(&record));
        EXPECT_EQ(record.action, KIV_FILTER_ACTION_NONE);
        // Each refused type leaves exactly one report. Reading it inside the loop also clears it,
        // so the next type starts without any.
        EXPECT_EQ(ReportedLines(), std::vector<int>{1873});
    }

    // A payload without an API form fails the export; the record holds no action, and the
    // empty assignment reports that it has no API form.
    ExpectAssertReports();
    // The empty assignment comes after two good ones, so the export has already converted part of
    // the list when it fails.
    CKivFieldAssignList list = Mappings(1);
    EXPECT_TRUE(list.Add(CKivFieldAssignStruct()));
    CKivActionStruct setFields;
    ASSERT_TRUE(setFields.SetFieldAssignments(list));
    EXPECT_FALSE(setFields.ExportToActiveLinkApi(&alRecord));
    EXPECT_EQ(alRecord.action, KIV_AL_ACTION_NONE);
    // Null targets make both exports answer false instead of writing.
    EXPECT_FALSE(setFields.ExportToActiveLinkApi(nullptr));
    EXPECT_FALSE(setFields.ExportToFilterApi(nullptr));
    EXPECT_FALSE(setFields.CopyTo(&alRecord));
}

TEST_F(KivActionTest, AccessOptionsAndFocusBetweenRecordAndAction)
{
    // Record 1 to 3 (0 no change) against action 0 to 3 (3 no change).
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {{1, 0}, {3, 1}, {2, 2}, {0, 3}, {7, 3}};
    // Record options 1, 2 and 3 become 0, 2 and 1, so 1 and 3 are not simply shifted and 2 stays.
    // Option 0 becomes 3. The unknown 7 is also read as no change, so it is written back as 0 and
    // not as 7, which the last check of the loop allows for.
    for (const auto& [recordOption, actionOption] : cases) {
        KivActiveLinkAction record{};
        record.action = KIV_AL_ACTION_CHANGE_FIELD;
        record.u.characteristics.accessOption = recordOption;
        // Any value but 0 or 1 would do here: the 5 must be read back as 1.
        record.u.characteristics.focus = 5;
        CKivActionStruct action(&record);
        CKivInternalId fieldId;
        CKivNameType menu;
        CKivPropList props;
        // The three outputs start at 9, a value that none of the cases expects, so one that is
        // left unset is noticed.
        uint32_t focus = 9;
        uint32_t access = 9;
        uint32_t option = 9;
        ASSERT_TRUE(action.GetChangeFieldAction(fieldId, menu, props, focus, access, option));
        EXPECT_EQ(access, actionOption);
        EXPECT_EQ(focus, 1u);
        KivActiveLinkAction back;
        ASSERT_TRUE(action.ExportToActiveLinkApi(&back));
        EXPECT_EQ(back.u.characteristics.accessOption, recordOption == 7 ? 0u : recordOption);
    }
}

TEST_F(KivActionTest, AccessorsAnswerOnlyForTheirType)
{
    CKivActionStruct message = MakeAction(KIV_ACTION_MESSAGE);
    EXPECT_EQ(message.GetProcessCommand(), nullptr);
    EXPECT_EQ(message.GetDdeService(), nullptr);
    EXPECT_EQ(message.GetDdeAction(), 0u);
    // GetPayload gives null when the action holds another payload type, so callers have to test
    // the result before they use it.
    EXPECT_EQ(message.GetPayload<CKivCallGuideStruct>(), nullptr);
    CKivInternalId fieldId;
    CKivNameType menu;
    CKivPropList props;
    uint32_t words[3] = {};
    EXPECT_FALSE(message.GetChangeFieldAction(fieldId, menu, props, words[0], words[1], words[2]));

    const CKivActionStruct dde = MakeAction(KIV_ACTION_DDE);
    EXPECT_STREQ(dde.GetDdeService(), "service");
    EXPECT_STREQ(dde.GetDdeTopic(), "topic");
    EXPECT_STREQ(dde.GetDdeItem(), "item");
    EXPECT_STREQ(dde.GetDdeFile(), "file");
    EXPECT_STREQ(dde.GetDdeCommand(), "command");
    EXPECT_EQ(dde.GetDdeAction(), 3u);
    // The text belongs to the temporary action, which lives until the end of the comparison.
    // Keeping the pointer in a variable would leave it dangling after the statement.
    EXPECT_STREQ(MakeAction(KIV_ACTION_PROCESS).GetProcessCommand(), "notepad");
    const CKivActionStruct guide = MakeAction(KIV_ACTION_CALL_GUIDE);
    ASSERT_NE(guide.GetPayload<CKivCallGuideStruct>(), nullptr);
    EXPECT_STREQ(guide.GetPayload<CKivCallGuideStruct>()->GetGuideName().GetName(), "Guide");
}

TEST_F(KivActionTest, ServerCommandsCarryTheirPartsFromVersionSix)
{
    // The command word is preceded by its length, 7 for restart, and the numbers 1, 2, 3, 4
    // follow. GetNumber counts from zero, so index 3 gives 4.
    const std::string text = "0\\7\\restart\\1\\2\\3\\4\\5\\8\\1\\3\\2\\9\\\\2\\0\\\\";
    CKivActionStruct older;
    // With version 5 the same text is accepted as a plain command, and no parts are held. The
    // version has to be set before SetServerCommand, since that call decides whether the text is
    // split.
    older.SetDefinitionVersion(5);
    ASSERT_TRUE(older.SetServerCommand("alpha", text.c_str()));
    EXPECT_FALSE(older.GetPayload<CKivServerCommandAction>()->GetParts().IsHeld());

    CKivActionStruct action;
    action.SetDefinitionVersion(6);
    ASSERT_TRUE(action.SetServerCommand("alpha", text.c_str()));
    EXPECT_STREQ(action.GetProcessCommand(), text.c_str());
    const CKivActionStruct copy(action);
    // Once the source is cleared, the parts and the server name must come from the copy's own
    // payload.
    action.Clear();
    const CKivCommandParts& parts = copy.GetPayload<CKivServerCommandAction>()->GetParts();
    ASSERT_TRUE(parts.IsHeld());
    EXPECT_STREQ(parts.GetCommand(), "restart");
    EXPECT_EQ(parts.GetNumber(3), 4);
    EXPECT_EQ(parts.GetList1().numItems, 1u);
    EXPECT_STREQ(copy.GetPayload<CKivServerCommandAction>()->GetServer().GetName(), "alpha");

    // The length 99 runs past the three characters that follow, so the split fails and the call
    // returns false. The action is changed all the same: a false result here does not mean that
    // the former content is still in place.
    EXPECT_FALSE(action.SetServerCommand("alpha", "0\\99\\cut"));
    EXPECT_EQ(action.GetActionType(), KIV_ACTION_SERVER_COMMAND) << "the command is kept without parts";
}

}  // namespace kvfactn_test
