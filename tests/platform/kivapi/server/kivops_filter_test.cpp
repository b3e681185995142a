// Filters and escalations on the embedded server: their definitions kept as copies, changed,
// renamed, listed and deleted, and every refusal.

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/kivapi/kivcalls_escalation.h"
#include "platform/kivapi/kivcalls_filter.h"
#include "tests/support/actionrecords.h"
#include "tests/support/apirecords.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivoutofmemory.h"

namespace kivops_filter_test {

// The text is copied with KivApiStrDup because the assignment ends up in lists that the API free
// routines release. A literal put there directly would be handed to the same release.
KivAssignStruct TextAssign(const char* text)
{
    KivAssignStruct assign{};
    assign.assignType = KIV_ASSIGN_TYPE_VALUE;
    assign.u.value.dataType = KIV_DATA_TYPE_CHAR;
    assign.u.value.u.charVal = KivApiStrDup(text);
    return assign;
}

// Holds the id inline and owns no block, unlike a text operand.
KivFieldValueOrArithStruct FieldOperand(uint32_t id)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_FIELD;
    operand.u.fieldId = id;
    return operand;
}

// The operand owns its copy of the text. It is passed on by value, so the record that takes it
// also takes over the release of the text.
KivFieldValueOrArithStruct TextOperand(const char* text)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_VALUE;
    operand.u.value.dataType = KIV_DATA_TYPE_CHAR;
    operand.u.value.u.charVal = KivApiStrDup(text);
    return operand;
}

// NOT ('7' = "open"), of API blocks.
KivQualifierStruct RunIf()
{
    KivQualifierStruct qualifier{};
    qualifier.operation = KIV_COND_OP_NOT;
    // The relation hangs below the NOT node, so freeing the qualifier has to reach both it and the
    // text inside. Each call of this function builds a fresh tree: one definition holds several of
    // them, in its run-if, its assignments and its pushed fields, and each is freed on its own.
    qualifier.u.notQual = ApiRelation(KIV_REL_OP_EQUAL, FieldOperand(7), TextOperand("open"));
    return qualifier;
}

// Assignments of a text, of a field of another form found by a qualifier, and of a process.
KivFieldAssignList Assignments()
{
    // The count has to match both the array and the three entries filled below, since the free and
    // describe routines go by it.
    KivFieldAssignList list{3, ApiArray<KivFieldAssignStruct>(3)};
    list.fieldAssignList[0] = {536870913, TextAssign("shipped")};
    // A reference into the list, so the lines below fill the entry in place.
    KivAssignStruct& field = list.fieldAssignList[1].assignment;
    list.fieldAssignList[1].fieldId = 536870914;
    field.assignType = KIV_ASSIGN_TYPE_FIELD;
    // A field assignment is held through a pointer, so it needs a block of its own, which in turn
    // owns a qualifier. This gives a copy routine three levels to follow: list, field record,
    // qualifier tree.
    field.u.field = ApiRecord<KivAssignFieldStruct>();
    std::strcpy(field.u.field->schema, "Customers");
    field.u.field->qualifier = RunIf();
    field.u.field->tag = KIV_OPERAND_FIELD;
    field.u.field->u.fieldId = 8;
    KivAssignStruct& process = list.fieldAssignList[2].assignment;
    list.fieldAssignList[2].fieldId = 536870915;
    process.assignType = KIV_ASSIGN_TYPE_PROCESS;
    process.u.process = KivApiStrDup("$PROCESS$ date");
    return list;
}

// One action of every filter action code, each with what it owns.
KivFilterActionList EveryFilterCode()
{
    // The count is the last code plus one, so the loop takes in the last code as well and the
    // index of an action is its code. This relies on the codes running from 0 without a gap. The
    // list pointer is null until the next line has the count to allocate by.
    KivFilterActionList list{KIV_FILTER_ACTION_GOTO_GUIDE_LABEL + 1, nullptr};
    list.actionList = ApiArray<KivFilterAction>(list.numItems);
    for (uint32_t code = 0; code < list.numItems; ++code) {
        KivFilterAction& action = list.actionList[code];
        // Set for codes without a case below too, so that they still come back as actions of their
        // own number.
        action.action = code;
        auto& u = action.u;
        switch (code) {
        case KIV_FILTER_ACTION_MESSAGE:
            u.message = {2, 8933, KivApiStrDup("No stock")};
            break;
        case KIV_FILTER_ACTION_SET_FIELDS:
            // A separate list for each use. Sharing one between this action and the guide action
            // would free its blocks more than once.
            u.setFields = Assignments();
            break;
        case KIV_FILTER_ACTION_PROCESS:
            u.process = KivApiStrDup("Distributed-Transfer -m Orders");
            break;
        case KIV_FILTER_ACTION_PUSH_FIELDS:
            u.pushFields = {1, ApiArray<KivPushFieldsStruct>(1)};
            std::strcpy(u.pushFields.pushFieldsList[0].field.schema, "Audit");
            // The pushed field carries its own qualifier tree and the assignment below its own
            // text, so both sides of a push have something to copy and to free.
            u.pushFields.pushFieldsList[0].field.qualifier = RunIf();
            u.pushFields.pushFieldsList[0].field.tag = KIV_OPERAND_FIELD;
            u.pushFields.pushFieldsList[0].field.u.fieldId = 8;
            u.pushFields.pushFieldsList[0].assign = TextAssign("pushed");
            break;
        case KIV_FILTER_ACTION_SQL:
            std::strcpy(u.sqlCommand.server, "alpha");
            u.sqlCommand.command = KivApiStrDup("UPDATE t SET a = 1");
            break;
        case KIV_FILTER_ACTION_GOTO_ACTION:
            // The numbers are only stored, read back and compared; these tests do not run the
            // actions.
            u.gotoAction = {1, 4};
            break;
        case KIV_FILTER_ACTION_CALL_GUIDE:
            std::strcpy(u.callGuide.serverName, "@");
            std::strcpy(u.callGuide.guideName, "Order guide");
            u.callGuide.guideMode = 2;
            // Input and output pairs are two lists with equal contents but different blocks,
            // because the action frees both.
            u.callGuide.inputValueFieldPairs = Assignments();
            u.callGuide.outputValueFieldPairs = Assignments();
            break;
        case KIV_FILTER_ACTION_EXIT_GUIDE:
            u.exitGuide.closeAll = 1;
            break;
        case KIV_FILTER_ACTION_GOTO_GUIDE_LABEL:
            u.gotoGuide.label = KivApiStrDup("start");
            break;
        // The remaining codes get no contents and are told apart by their number alone.
        default:
            break;
        }
    }
    return list;
}

// A form attachment of API blocks.
KivWorkflowConnect Forms(const std::vector<std::string>& names)
{
    // The name list is a block of its own behind a pointer. A definition that never calls this
    // function has a null list instead, a case that Describe has to handle.
    KivWorkflowConnect forms{1, ApiRecord<KivNameList>()};
    forms.formList->numItems = static_cast<uint32_t>(names.size());
    forms.formList->nameList = ApiArray<KivNameType>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The slot is a fixed array and the copy is not bounded, so the names given must fit
        // KivNameType with their terminator.
        std::strcpy(forms.formList->nameList[i], names[i].c_str());
    }
    return forms;
}

KivPropList Props()
{
    // One property owns a text and the other holds a plain number, so a copy has to treat the
    // values by their data type.
    KivPropList props{2, ApiArray<KivPropStruct>(2)};
    props.props[0].prop = 90002;
    props.props[0].value.dataType = KIV_DATA_TYPE_CHAR;
    props.props[0].value.u.charVal = KivApiStrDup("Sales");
    props.props[1].prop = 90011;
    props.props[1].value.dataType = KIV_DATA_TYPE_INTEGER;
    props.props[1].value.u.intVal = 3;
    return props;
}

std::string Text(const char* text)
{
    return actionrecords::Text(text);
}

std::string Describe(const KivWorkflowConnect& forms)
{
    // For the forms Orders and Items the result is "1: Orders Items"; a record without a list
    // gives just its type, as in "0:".
    std::string out = std::to_string(forms.type) + ":";
    // The null test stands before the count because the count lives inside the list block.
    for (uint32_t i = 0; forms.formList != nullptr && i < forms.formList->numItems; ++i) {
        out += std::string(" ") + forms.formList->nameList[i];
    }
    return out;
}

std::string Describe(const KivFilterActionList& actions)
{
    std::string out;
    // Each action starts a line of its own. An empty list gives an empty text, so a missing action
    // shows up in a comparison as a missing line.
    for (uint32_t i = 0; i < actions.numItems; ++i) {
        out += "\n  " + actionrecords::Describe(actions.actionList[i]);
    }
    return out;
}

std::string Describe(const KivPropList& props)
{
    std::string out;
    // The pairs are written in list order, so two lists with the same properties in another order
    // compare as different.
    for (uint32_t i = 0; i < props.numItems; ++i) {
        out += " " + std::to_string(props.props[i].prop) + "=" + actionrecords::Describe(props.props[i].value);
    }
    return out;
}

std::string Describe(const KivEscalationTimeStruct& time)
{
    std::ostringstream out;
    // The numbers come out in decimal: {2, {0x2, 0x7C, 0x100, 30}} reads "2:2,124,256,30".
    out << time.kind << ":" << time.values[0] << "," << time.values[1] << "," << time.values[2] << ","
        << time.values[3];
    return out.str();
}

// What a create or a change sends; the records' blocks are the sender's until Release.
struct CSent
{
    // The order, the operation set and the error handler go to the filter calls alone, the time to
    // the escalation calls alone. One record can therefore serve both kinds, and each ignores what
    // is not its own.
    uint32_t order = 0;
    uint32_t opSet = 0;
    uint32_t enable = 0;
    uint32_t errorHandlerOption = 0;
    // Borrowed text, like the help text, owner and diary below: Release does not free it, so it
    // has to outlive the calls, as a literal does.
    const char* errorHandlerName = nullptr;
    KivEscalationTimeStruct time{};
    KivWorkflowConnect forms{};
    KivQualifierStruct qualifier{};
    KivFilterActionList actions{};
    KivFilterActionList elseActions{};
    const char* helpText = nullptr;
    const char* owner = nullptr;
    const char* changeDiary = nullptr;
    KivPropList props{};
    bool helpOnly = false; // a change sends the help text and no other part

    // The false argument frees what the records own but not the records, which are members here.
    // There is no destructor to do this, so each test calls it once the last call that sends the
    // record has returned. Copies of a CSent share the same blocks, so only one of them may be
    // released.
    void Release()
    {
        ClientApiFreeWorkflowConnect(&forms, false);
        ClientApiFreeQualifier(&qualifier, false);
        ClientApiFreeFilterActionList(&actions, false);
        ClientApiFreeFilterActionList(&elseActions, false);
        ClientApiFreePropList(&props, false);
    }
};

// Every part that a read answers, released when it goes.
struct CRead
{
    // The members start at zero so that the destructor finds nothing to free when a read was
    // refused or never made.
    uint32_t order = 0;
    uint32_t opSet = 0;
    uint32_t enable = 0;
    uint32_t errorHandlerOption = 0;
    uint32_t timestamp = 0;
    KivEscalationTimeStruct time{};
    KivWorkflowConnect forms{};
    KivQualifierStruct qualifier{};
    KivFilterActionList actions{};
    KivFilterActionList elseActions{};
    char* helpText = nullptr;
    char* changeDiary = nullptr;
    KivPropList props{};
    // The names are arrays inside the record that the read writes into, so there is nothing to
    // release for them.
    KivNameType owner{};
    KivNameType lastChangedBy{};
    KivNameType errorHandlerName{};

    // Has to be written out, because declaring the copy constructor takes the implicit default
    // constructor away.
    CRead() = default;
    // A copy would point at the same blocks, and both destructors would free them.
    CRead(const CRead&) = delete;
    CRead& operator=(const CRead&) = delete;
    // Also runs when an ASSERT leaves a test early, so answers are released on that path too.
    // After a refused read both texts are null here.
    ~CRead()
    {
        ClientApiFreeWorkflowConnect(&forms, false);
        ClientApiFreeQualifier(&qualifier, false);
        ClientApiFreeFilterActionList(&actions, false);
        ClientApiFreeFilterActionList(&elseActions, false);
        ClientApiFreePropList(&props, false);
        KivApiRelease(helpText);
        KivApiRelease(changeDiary);
    }
};

// The calls of one kind of rule, and how a read of it is told.
struct CRuleKind
{
    // Names the kind in the trace of a failed check.
    const char* label;
    // The message expected when a name is unknown, and also when a create has an empty name.
    int32_t missing;
    // The message expected when a create or a rename meets a name already held.
    int32_t taken;
    // The operation name under which the fault switch refuses a read of this kind.
    const char* getOperation;
    // The order is relied on: TheFaultSwitchReachesEveryChange pairs each name by its index with a
    // call in an array of its own.
    std::vector<const char*> changeOperations; // create, set, delete
    // Like the members below, answers the code of the API call: 0 when it worked, 2 when it was
    // refused. The status list is left for the caller to release.
    std::function<int32_t(CKivControlStruct&, const char*, const CSent&, KivStatusList&)> create;
    // A null part is left as it was.
    std::function<int32_t(CKivControlStruct&, const char*, const char*, const CSent*, KivStatusList&)> set;
    // Fills the record in place; whatever it was given is released when the record goes.
    std::function<int32_t(CKivControlStruct&, const char*, CRead&, KivStatusList&)> get;
    std::function<int32_t(CKivControlStruct&, const char*, KivStatusList&)> remove;
    // A null form lists the rules of this kind on the server, a form name only those attached to
    // it.
    std::function<int32_t(CKivControlStruct&, const char*, KivNameList&, KivStatusList&)> list;
    // What is its own: a filter's order, operation set and error handler, an escalation's time.
    std::function<std::string(const CRead&)> own;
    // Has to build exactly the text that the function above builds from a read, since the tests
    // compare the two as strings.
    std::function<std::string(const CSent&)> sentOwn;
};

// The entries are matched to the members of CRuleKind by position, so a member added there needs
// its entry at the same place in both tables. The time of the record is not passed on by any
// filter call.
const CRuleKind kFilter{
    "filter",
    KIV_EMBEDDED_MSG_NO_FILTER,
    KIV_EMBEDDED_MSG_FILTER_EXISTS,
    "GetFilter",
    {"CreateFilter", "SetFilter", "DeleteFilter"},
    [](CKivControlStruct& control, const char* name, const CSent& s, KivStatusList& status) {
        // The records go by address even when they are empty, while unset texts go as null.
        return ClientApiCreateFilter(&control, name, s.order, &s.forms, s.opSet, s.enable, &s.qualifier, &s.actions,
            &s.elseActions, s.helpText, s.owner, s.changeDiary, &s.props, s.errorHandlerOption, s.errorHandlerName,
            &status);
    },
    [](CKivControlStruct& control, const char* name, const char* newName, const CSent* s, KivStatusList& status) {
        // Two short forms of a change share this branch. Without a record only the name can
        // change; with helpOnly the help text is sent as well, and every other part goes as null.
        if (s == nullptr || s->helpOnly) {
            return ClientApiSetFilter(&control, name, newName, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, s != nullptr ? s->helpText : nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status);
        }
        // Numbers and records go by address, so a zero or an empty list is sent as a value and
        // replaces what was held. A null text is still a part not sent.
        return ClientApiSetFilter(&control, name, newName, &s->order, &s->forms, &s->opSet, &s->enable,
            &s->qualifier, &s->actions, &s->elseActions, s->helpText, s->owner, s->changeDiary, &s->props,
            &s->errorHandlerOption, s->errorHandlerName, &status);
    },
    [](CKivControlStruct& control, const char* name, CRead& r, KivStatusList& status) {
        // The three names are passed as arrays to be written into, the rest by address. The blocks
        // that come back belong to the record.
        return ClientApiGetFilter(&control, name, &r.order, &r.forms, &r.opSet, &r.enable, &r.qualifier, &r.actions,
            &r.elseActions, &r.helpText, &r.timestamp, r.owner, r.lastChangedBy, &r.changeDiary, &r.props,
            &r.errorHandlerOption, r.errorHandlerName, &status);
    },
    [](CKivControlStruct& control, const char* name, KivStatusList& status) {
        return ClientApiDeleteFilter(&control, name, 0, &status);
    },
    [](CKivControlStruct& control, const char* form, KivNameList& out, KivStatusList& status) {
        return ClientApiGetListFilter(&control, form, 0, 0, &out, &status);
    },
    [](const CRead& r) {
        // For the full definition this gives "order 500 ops 6 handler 4 On error".
        return "order " + std::to_string(r.order) + " ops " + std::to_string(r.opSet) + " handler "
            + std::to_string(r.errorHandlerOption) + " " + r.errorHandlerName;
    },
    [](const CSent& s) {
        // A missing handler name is written as an empty text, as a read without one shows it.
        // Appending a null pointer to a string would be undefined.
        return "order " + std::to_string(s.order) + " ops " + std::to_string(s.opSet) + " handler "
            + std::to_string(s.errorHandlerOption) + " " + (s.errorHandlerName != nullptr ? s.errorHandlerName : "");
    },
};

// Built like the filter table, with the time in place of the order, the operation set and the
// error handler.
const CRuleKind kEscalation{
    "escalation",
    KIV_EMBEDDED_MSG_NO_ESCALATION,
    KIV_EMBEDDED_MSG_ESCALATION_EXISTS,
    "GetEscalation",
    {"CreateEscalation", "SetEscalation", "DeleteEscalation"},
    [](CKivControlStruct& control, const char* name, const CSent& s, KivStatusList& status) {
        return ClientApiCreateEscalation(&control, name, &s.time, &s.forms, s.enable, &s.qualifier, &s.actions,
            &s.elseActions, s.helpText, s.owner, s.changeDiary, &s.props, &status);
    },
    [](CKivControlStruct& control, const char* name, const char* newName, const CSent* s, KivStatusList& status) {
        // The same two short forms as for a filter: a rename alone, or the help text with every
        // other part null.
        if (s == nullptr || s->helpOnly) {
            return ClientApiSetEscalation(&control, name, newName, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, s != nullptr ? s->helpText : nullptr, nullptr, nullptr, nullptr, &status);
        }
        // The time goes along here, so a full change of an escalation must carry a time of a known
        // kind or the whole change is refused.
        return ClientApiSetEscalation(&control, name, newName, &s->time, &s->forms, &s->enable, &s->qualifier,
            &s->actions, &s->elseActions, s->helpText, s->owner, s->changeDiary, &s->props, &status);
    },
    [](CKivControlStruct& control, const char* name, CRead& r, KivStatusList& status) {
        // The filter's own members stay at zero, as this call has no place for them.
        return ClientApiGetEscalation(&control, name, &r.time, &r.forms, &r.enable, &r.qualifier, &r.actions,
            &r.elseActions, &r.helpText, &r.timestamp, r.owner, r.lastChangedBy, &r.changeDiary, &r.props, &status);
    },
    [](CKivControlStruct& control, const char* name, KivStatusList& status) {
        return ClientApiDeleteEscalation(&control, name, 0, &status);
    },
    [](CKivControlStruct& control, const char* form, KivNameList& out, KivStatusList& status) {
        return ClientApiGetListEscalation(&control, form, 0, 0, &out, &status);
    },
    [](const CRead& r) { return "time " + Describe(r.time); },
    [](const CSent& s) { return "time " + Describe(s.time); },
};

// Pointers rather than copies, so that a test can tell which kind it is on by comparing addresses.
const CRuleKind* const kKinds[] = {&kFilter, &kEscalation};

// Everything a read answers but its time stamp and last changer.
std::string Describe(const CRuleKind& kind, const CRead& r)
{
    // One part to a line, so a failed comparison shows which part differs. The name of the rule is
    // not in the text, which lets a read before a rename be compared with one after it.
    return kind.own(r) + "\nenable " + std::to_string(r.enable) + "\nforms " + Describe(r.forms) + "\nrun if "
        + actionrecords::DescribeQuery(r.qualifier) + "\nactions" + Describe(r.actions) + "\nelse"
        + Describe(r.elseActions) + "\nhelp " + Text(r.helpText) + "\nowner " + r.owner + "\ndiary "
        + Text(r.changeDiary) + "\nproperties" + Describe(r.props);
}

// The same of what was sent (null texts read back as empty ones).
std::string Describe(const CRuleKind& kind, const CSent& s)
{
    // The labels and their order must stay the same as in the read's version. The fallback to an
    // empty text is also what keeps a null owner from being appended to a string.
    return kind.sentOwn(s) + "\nenable " + std::to_string(s.enable) + "\nforms " + Describe(s.forms) + "\nrun if "
        + actionrecords::DescribeQuery(s.qualifier) + "\nactions" + Describe(s.actions) + "\nelse"
        + Describe(s.elseActions) + "\nhelp " + Text(s.helpText != nullptr ? s.helpText : "") + "\nowner "
        + (s.owner != nullptr ? s.owner : "") + "\ndiary " + Text(s.changeDiary != nullptr ? s.changeDiary : "")
        + "\nproperties" + Describe(s.props);
}

// A definition with every part, of API blocks.
CSent FullDefinition()
{
    CSent sent;
    // The numbers are other than zero so that a part lost on the way shows: a fresh CRead would
    // read back 0.
    sent.order = 500;
    sent.opSet = 6;
    sent.enable = 1;
    sent.errorHandlerOption = 4;
    sent.errorHandlerName = "On error";
    // Set beside the filter's own parts so that the same definition can be created as either kind.
    sent.time = {2, {0x2, 0x7C, 0x100, 30}};
    sent.forms = Forms({"Orders", "Items"});
    sent.qualifier = RunIf();
    sent.actions = EveryFilterCode();
    // A second set of blocks with equal contents, since Release frees both lists.
    sent.elseActions = EveryFilterCode();
    // The line break inside checks that the text comes back with both of its characters.
    sent.helpText = "Checks\r\nthe order";
    sent.owner = "ann";
    sent.changeDiary = "created";
    sent.props = Props();
    return sent;
}

class EmbeddedFiltersTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the server is made, so each test starts on a server
        // without rules.
        CKivEmbeddedFixture::SetUp();
        MakeServer();
    }

    // The message number of the only status entry, which it releases; 0 when there is none.
    int32_t Message()
    {
        // More than one entry gives 0 as well, so a refusal that adds a second message fails the
        // comparison with its expected number.
        const int32_t number = m_status.numItems == 1 ? m_status.statusList[0].messageNum : 0;
        // Emptying the list here lets the next call of the same test start from a clean one.
        ClientApiFreeStatusList(&m_status, false);
        return number;
    }

    // The check is an EXPECT because an ASSERT returns without a value and cannot stand in a
    // function that has one to return.
    std::vector<std::string> Listed(const CRuleKind& kind, const char* form)
    {
        KivNameList names{};
        EXPECT_EQ(kind.list(m_control, form, names, m_status), 0);
        // The names are turned into strings before the list behind them is freed.
        const std::vector<std::string> result = Names(names);
        ClientApiFreeNameList(&names, false);
        return result;
    }

    CKivControlStruct m_control = Control();
    // Shared by the calls of a test; Message reads and empties it.
    KivStatusList m_status{};
};

TEST_F(EmbeddedFiltersTest, KeepsItsOwnCopiesOfEveryPart)
{
    for (const CRuleKind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        CSent sent = FullDefinition();
        // Taken before Release, since describing the record afterwards would read freed blocks.
        const std::string expected = Describe(*kind, sent);
        ASSERT_EQ(kind->create(m_control, "Check order", sent, m_status), 0);
        // The server holds copies: what was sent can go.
        sent.Release();
        // The second read shows that releasing the first answer took nothing from the server: each
        // read must hand out blocks of its own.
        for (int round = 0; round < 2; ++round) {
            CRead read;
            ASSERT_EQ(kind->get(m_control, "Check order", read, m_status), 0);
            EXPECT_EQ(Describe(*kind, read), expected);
            // The user who made the call, not the owner "ann" that the definition names.
            EXPECT_STREQ(read.lastChangedBy, "demo");
            EXPECT_GT(read.timestamp, 0u);
        }
        EXPECT_EQ(Message(), 0);
    }
}

TEST_F(EmbeddedFiltersTest, AChangeKeepsWhatItDoesNotSendAndARenameKeepsTheRest)
{
    for (const CRuleKind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        CSent sent = FullDefinition();
        ASSERT_EQ(kind->create(m_control, "First", sent, m_status), 0);
        sent.Release();
        CSent other;
        // An escalation is refused without a time of a known kind, so even a nearly empty
        // definition needs one. The filter ignores it.
        other.time = {1, {300, 0, 0, 0}};
        other.forms = Forms({"Items"});
        ASSERT_EQ(kind->create(m_control, "Second", other, m_status), 0);
        other.Release();

        // Kept until the end of the round as the picture that the renamed rule is compared with.
        CRead before;
        ASSERT_EQ(kind->get(m_control, "First", before, m_status), 0);
        // A change that sends no part and no new name leaves everything as it was.
        ASSERT_EQ(kind->set(m_control, "First", nullptr, nullptr, m_status), 0);
        // Only the new name is sent. The read below under that name shows that the parts moved
        // along with it.
        ASSERT_EQ(kind->set(m_control, "First", "Renamed", nullptr, m_status), 0);
        CRead after;
        ASSERT_EQ(kind->get(m_control, "Renamed", after, m_status), 0);
        EXPECT_EQ(Describe(*kind, after), Describe(*kind, before));

        // A change of every part replaces each.
        CSent changed;
        // What is not set here stays zero or empty and is sent all the same: the operation set
        // goes from 6 to 0, and the run-if, the else actions and the properties are emptied.
        changed.order = 7;
        changed.enable = 0;
        changed.time = {1, {60, 0, 0, 0}};
        changed.forms = Forms({"Audit"});
        // A single action takes the place of the whole earlier list, so a server that merged lists
        // would show the old ones here.
        changed.actions = {1, ApiArray<KivFilterAction>(1)};
        changed.actions.actionList[0].action = KIV_FILTER_ACTION_PROCESS;
        changed.actions.actionList[0].u.process = KivApiStrDup("run");
        changed.helpText = "new help";
        changed.owner = "bob";
        changed.changeDiary = "changed";
        changed.errorHandlerName = "Other";
        const std::string expected = Describe(*kind, changed);
        ASSERT_EQ(kind->set(m_control, "Renamed", nullptr, &changed, m_status), 0);
        changed.Release();
        CRead replaced;
        ASSERT_EQ(kind->get(m_control, "Renamed", replaced, m_status), 0);
        EXPECT_EQ(Describe(*kind, replaced), expected);

        EXPECT_EQ(Listed(*kind, nullptr), (std::vector<std::string>{"Renamed", "Second"}));
        // The change moved the rule from Orders and Items to Audit. It must be found under the new
        // form, and the next check must no longer find it under Items, where only the second rule
        // is left.
        EXPECT_EQ(Listed(*kind, "Audit"), std::vector<std::string>{"Renamed"});
        EXPECT_EQ(Listed(*kind, "Items"), std::vector<std::string>{"Second"});
        ASSERT_EQ(kind->remove(m_control, "Renamed", m_status), 0);
        ASSERT_EQ(kind->remove(m_control, "Second", m_status), 0);
        EXPECT_EQ(Listed(*kind, nullptr), std::vector<std::string>{});
        EXPECT_EQ(Message(), 0);
    }
    // The kinds keep to themselves: an active link of a name does not make a filter of it.
    ASSERT_EQ(ClientApiCreateActiveLink(&m_control, "Shared", 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &m_status),
        0);
    // One definition for both kinds; its time matters to the escalation alone.
    CSent plain;
    plain.time = {1, {60, 0, 0, 0}};
    ASSERT_EQ(kFilter.create(m_control, "Shared", plain, m_status), 0);
    ASSERT_EQ(kEscalation.create(m_control, "Shared", plain, m_status), 0);
    CRead read;
    // Read after the escalation of the same name was made, so it shows that the later create did
    // not displace the filter.
    EXPECT_EQ(kFilter.get(m_control, "Shared", read, m_status), 0);
    EXPECT_EQ(Message(), 0);
}

struct NameCase
{
    // Names the refusal in the trace.
    const char* label;
    // Takes the kind as an argument, so that each row runs against filters and escalations alike.
    std::function<int32_t(const CRuleKind&, CKivControlStruct&, KivStatusList&)> call;
    bool taken; // refused because the name is taken, else because it is unknown
};

TEST_F(EmbeddedFiltersTest, RefusesUnknownAndTakenNames)
{
    CSent plain;
    plain.time = {1, {60, 0, 0, 0}};
    // The rows count on A and B being held and C being unknown, which the loop below sets up for
    // each kind. The definition is captured by reference and owns no blocks, so it needs no
    // Release.
    const NameCase cases[] = {
        {"create of a held name",
            [&](const CRuleKind& kind, CKivControlStruct& c, KivStatusList& s) { return kind.create(c, "A", plain, s); },
            true},
        {"rename onto a held name",
            [](const CRuleKind& kind, CKivControlStruct& c, KivStatusList& s) { return kind.set(c, "A", "B", nullptr, s); },
            true},
        {"create without a name",
            [&](const CRuleKind& kind, CKivControlStruct& c, KivStatusList& s) { return kind.create(c, "", plain, s); },
            false},
        {"change of an unknown name",
            [](const CRuleKind& kind, CKivControlStruct& c, KivStatusList& s) { return kind.set(c, "C", "D", nullptr, s); },
            false},
        {"read of an unknown name",
            [](const CRuleKind& kind, CKivControlStruct& c, KivStatusList& s) {
                CRead read;
                return kind.get(c, "C", read, s);
            },
            false},
        {"delete of an unknown name",
            [](const CRuleKind& kind, CKivControlStruct& c, KivStatusList& s) { return kind.remove(c, "C", s); }, false},
    };
    for (const CRuleKind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        ASSERT_EQ(kind->create(m_control, "A", plain, m_status), 0);
        ASSERT_EQ(kind->create(m_control, "B", plain, m_status), 0);
        for (const NameCase& c : cases) {
            SCOPED_TRACE(c.label);
            // The code 2 stands for a refused call; which refusal it was shows only in the message
            // checked next.
            EXPECT_EQ(c.call(*kind, m_control, m_status), 2);
            EXPECT_EQ(Message(), c.taken ? kind->taken : kind->missing);
        }
        // Checked after all rows: no refused create or rename may have left an empty name or a D
        // behind, nor removed A or B.
        EXPECT_EQ(Listed(*kind, nullptr), (std::vector<std::string>{"A", "B"}));
    }
}

TEST_F(EmbeddedFiltersTest, AnEscalationNeedsATimeOfAKnownKind)
{
    // The kinds 1 and 2 are accepted elsewhere in these tests, so 0 and 3 are the nearest values
    // on either side. The values beside them are the same, which leaves the kind as the reason.
    const KivEscalationTimeStruct times[] = {{0, {60, 0, 0, 0}}, {3, {60, 0, 0, 0}}};
    for (const KivEscalationTimeStruct& time : times) {
        SCOPED_TRACE(time.kind);
        EXPECT_EQ(ClientApiCreateEscalation(&m_control, "E", &time, nullptr, 1, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, &m_status),
            2);
        EXPECT_EQ(Message(), KIV_EMBEDDED_MSG_BAD_ESCALATION_TIME);
    }
    // A create without a time is refused like one of a wrong kind. In a change a null time would
    // only mean that the time is not sent.
    EXPECT_EQ(ClientApiCreateEscalation(&m_control, "E", nullptr, nullptr, 1, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, &m_status),
        2);
    EXPECT_EQ(Message(), KIV_EMBEDDED_MSG_BAD_ESCALATION_TIME);
    EXPECT_EQ(Listed(kEscalation, nullptr), std::vector<std::string>{});

    // A change to a refused time leaves the escalation as it was, the rest of the change too.
    const KivEscalationTimeStruct interval{1, {3600, 0, 0, 0}};
    ASSERT_EQ(ClientApiCreateEscalation(&m_control, "E", &interval, nullptr, 1, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, &m_status),
        0);
    const KivEscalationTimeStruct refused{7, {1, 2, 3, 4}};
    const uint32_t disabled = 0;
    // The new name, the disabling and the help text would each be accepted alone. Sending them
    // with the bad time shows that the time is checked before any of them is stored.
    EXPECT_EQ(ClientApiSetEscalation(&m_control, "E", "F", &refused, nullptr, &disabled, nullptr, nullptr, nullptr,
                  "changed", nullptr, nullptr, nullptr, &m_status),
        2);
    EXPECT_EQ(Message(), KIV_EMBEDDED_MSG_BAD_ESCALATION_TIME);
    CRead read;
    // Finding the rule under E shows that the rename did not happen either.
    ASSERT_EQ(kEscalation.get(m_control, "E", read, m_status), 0);
    EXPECT_EQ(Describe(read.time), "1:3600,0,0,0");
    EXPECT_EQ(read.enable, 1u);
    // No help text was sent at the create, and that reads back as an empty text rather than null.
    EXPECT_STREQ(read.helpText, "");
}

struct RefusedCase
{
    const char* label;
    CKivControlStruct control;
    // True when the refusal comes from the fault switch instead of from the control record.
    bool fault;
    int32_t message;
};

TEST_F(EmbeddedFiltersTest, ARefusedReadAnswersNoPart)
{
    const RefusedCase cases[] = {
        {"unknown server", Control("beta"), false, KIV_EMBEDDED_MSG_NO_SERVER},
        {"wrong password", Control("alpha", "demo", "wrong"), false, KIV_MSG_LOGIN_FAILED},
        {"unknown user", Control("alpha", "nobody", "secret"), false, KIV_MSG_LOGIN_FAILED},
        {"fault switch", Control(), true, 8901},
    };
    for (const CRuleKind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        CSent sent = FullDefinition();
        ASSERT_EQ(kind->create(m_control, "Held", sent, m_status), 0);
        sent.Release();
        for (const RefusedCase& c : cases) {
            SCOPED_TRACE(c.label);
            if (c.fault) {
                // Set inside the loop, right before the read that it is meant for, as it refuses
                // the next call of that operation.
                CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext(kind->getOperation, 2,
                    {{2, 8901, "refused", ""}});
            }
            // The calls take a control record that they may change, so each works on a copy and
            // the table stays as written.
            CKivControlStruct control = c.control;
            CRead read;
            // Values that no answer here would have, so the zeros expected below prove that the
            // refused read cleared them. The list pointer stays null, which keeps the destructor
            // sound.
            read.forms.type = 9;
            read.time.kind = 9;
            EXPECT_EQ(kind->get(control, "Held", read, m_status), 2);
            EXPECT_EQ(Message(), c.message);
            // Searches the whole text for a form name of the held rule, to catch a part that
            // leaked into the answer.
            EXPECT_EQ(Describe(*kind, read).find("Orders"), std::string::npos);
            EXPECT_EQ(read.forms.type, 0u);
            EXPECT_EQ(read.forms.formList, nullptr);
            EXPECT_EQ(read.actions.numItems, 0u);
            EXPECT_EQ(read.props.numItems, 0u);
            EXPECT_EQ(read.helpText, nullptr);
            // The filter call is never given the time, so there the 9 set above stays.
            if (kind == &kEscalation) {
                EXPECT_EQ(read.time.kind, 0u);
            }
        }
    }
}

// A refused create, change or delete leaves the server as it was.
TEST_F(EmbeddedFiltersTest, TheFaultSwitchReachesEveryChange)
{
    for (const CRuleKind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        CSent sent = FullDefinition();
        ASSERT_EQ(kind->create(m_control, "Held", sent, m_status), 0);
        CRead before;
        ASSERT_EQ(kind->get(m_control, "Held", before, m_status), 0);
        // In the order of changeOperations: create, set, delete. The lambdas hold the definition
        // by reference, so its blocks must live until the loop below is done.
        const std::function<int32_t()> calls[] = {
            [&] { return kind->create(m_control, "New", sent, m_status); },
            [&] { return kind->set(m_control, "Held", "Renamed", &sent, m_status); },
            [&] { return kind->remove(m_control, "Held", m_status); },
        };
        for (std::size_t i = 0; i < kind->changeOperations.size(); ++i) {
            SCOPED_TRACE(kind->changeOperations[i]);
            CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext(kind->changeOperations[i], 2,
                {{2, 8901, "refused", ""}});
            EXPECT_EQ(calls[i](), 2);
            EXPECT_EQ(Message(), 8901);
            // Shows at once that no "New" was made, that "Held" was not renamed and that it was
            // not deleted.
            EXPECT_EQ(Listed(*kind, nullptr), std::vector<std::string>{"Held"});
            CRead after;
            ASSERT_EQ(kind->get(m_control, "Held", after, m_status), 0);
            EXPECT_EQ(Describe(*kind, after), Describe(*kind, before));
        }
        // Only now, because the create and the change above sent these blocks again.
        sent.Release();
    }
}

TEST_F(EmbeddedFiltersTest, RunningOutOfMemoryFailsTheCallAndKeepsNothing)
{
    for (const CRuleKind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        CSent sent = FullDefinition();
        // Every allocation of the server's copies in turn.
        ExpectOutOfMemoryHandled([&] {
            KivStatusList status{};
            // Codes below 2 count as success, a warning of 1 included. The result tells the helper
            // whether this attempt got through.
            const bool made = kind->create(m_control, "Deep", sent, status) < 2;
            ClientApiFreeStatusList(&status, false);
            // The name has to be free again, or the create that follows this block would be
            // refused as a duplicate.
            if (made) {
                EXPECT_EQ(kind->remove(m_control, "Deep", status), 0);
            }
            return made;
        });
        ASSERT_EQ(kind->create(m_control, "Deep", sent, m_status), 0);
        sent.Release();
        // Every allocation of the answer in turn.
        ExpectOutOfMemoryHandled([&] {
            KivStatusList status{};
            // Declared inside the attempt, so that a partly filled answer is released before the
            // next one.
            CRead read;
            const bool answered = kind->get(m_control, "Deep", read, status) < 2;
            ClientApiFreeStatusList(&status, false);
            return answered;
        });

        // Every allocation of a change in turn: a change that runs out fails and leaves the
        // definition as it was, the parts it did not send included.
        std::string original;
        {
            CRead read;
            ASSERT_EQ(kind->get(m_control, "Deep", read, m_status), 0);
            original = Describe(*kind, read);
        }
        // Equal to the stored definition but for the help text. The full record can therefore
        // describe the expected result, although helpOnly, set afterwards, makes the call send the
        // help text alone.
        CSent changed = FullDefinition();
        changed.helpText = "changed";
        const std::string expected = Describe(*kind, changed);
        changed.helpOnly = true;
        // Fails the first allocation, then the second and so on, until a change runs through
        // without reaching the failing one. If a change makes 5 allocations, rounds 1 to 5 fail
        // and round 6 ends the loop.
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE(n);
            KivApiFailAllocation(n);
            const int32_t code = kind->set(m_control, "Deep", nullptr, &changed, m_status);
            // Asked before the switch is reset below. The reset in turn has to come before the
            // read, whose own allocations could otherwise be the ones to fail.
            const bool failed = KivApiAllocationFailed();
            KivApiFailAllocation(0);
            ClientApiFreeStatusList(&m_status, false);
            CRead read;
            ASSERT_EQ(kind->get(m_control, "Deep", read, m_status), 0);
            if (!failed) {
                EXPECT_EQ(code, 0);
                EXPECT_EQ(Describe(*kind, read), expected);
                break;
            }
            EXPECT_EQ(code, 2);
            // An ASSERT, because once the definition is damaged every later round would fail for
            // the same reason.
            ASSERT_EQ(Describe(*kind, read), original);
        }
        // The call sent only the help text, but the other blocks were still built and have to be
        // released.
        changed.Release();
    }
}

} // namespace kivops_filter_test
