/*
 * Checks how the embedded server keeps, changes, answers and refuses active links. EveryAssignment
 * and DeepQualifier build records that own parts on many levels. The Describe functions, together
 * with those of actionrecords, turn such records into text, so that what was sent can still be
 * compared after it has been freed. One test sends a deep link and reads it back, one makes
 * allocations fail in turn during a change, and one goes through the refusals and the list of
 * names. Records answered by the server belong to the test, which frees them once they are
 * described.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "tests/support/actionrecords.h"
#include "tests/support/apirecords.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/qualifierbuilders.h"

namespace kivops_activelink_test {

class EmbeddedActiveLinksTest : public CKivEmbeddedFixture
{
};

// The text is duplicated with the API's own function because the assignment ends up in a list that
// ClientApiFreeActiveLinkActionList releases; a string literal must not be freed. The caller owns
// the result.
KivAssignStruct TextValue(const char* text)
{
    KivAssignStruct assign{};
    assign.assignType = KIV_ASSIGN_TYPE_VALUE;
    assign.u.value.dataType = KIV_DATA_TYPE_CHAR;
    assign.u.value.u.charVal = KivApiStrDup(text);
    return assign;
}

// Assignments of every source kind, nested through arithmetic and functions; the qualifier
// record becomes the list's.
KivFieldAssignList EveryAssignment(const KivQualifierStruct& qualifier)
{
    // The count and the array length must stay equal, and each of the six places is filled below
    // with another source kind. The field ids run from 100 to 105.
    KivFieldAssignList list{6, ApiArray<KivFieldAssignStruct>(6)};
    KivAssignStruct* a = &list.fieldAssignList[0].assignment;
    for (uint32_t i = 0; i < list.numItems; ++i) {
        list.fieldAssignList[i].fieldId = 100 + i;
    }
    a[0] = TextValue("text");

    KivAssignStruct& field = list.fieldAssignList[1].assignment;
    field.assignType = KIV_ASSIGN_TYPE_FIELD;
    field.u.field = ApiRecord<KivAssignFieldStruct>();
    std::strcpy(field.u.field->server, "alpha");
    std::strcpy(field.u.field->schema, "Orders");
    // This copies the record's pointers and not its tree, so the list now owns the qualifier's
    // parts. Passing one record to two lists would free the same parts twice.
    field.u.field->qualifier = qualifier;
    // The tag tells readers which member of the union is in use, so it has to match the
    // currencyField set next.
    field.u.field->tag = KIV_OPERAND_CURRENCY_TAG56;
    field.u.field->u.currencyField = ApiRecord<KivCurrencyPartStruct>();
    field.u.field->u.currencyField->fieldId = 9;
    std::strcpy(field.u.field->u.currencyField->currencyCode, "EUR");

    KivAssignStruct& arith = list.fieldAssignList[2].assignment;
    arith.assignType = KIV_ASSIGN_TYPE_ARITH;
    arith.u.arithOp = ApiRecord<KivArithAssignStruct>();
    arith.u.arithOp->operation = 1;
    // The two operands are of different kinds, a text value and a process, so a copy that treats
    // both sides alike would show.
    arith.u.arithOp->operandLeft = TextValue("left");
    arith.u.arithOp->operandRight.assignType = KIV_ASSIGN_TYPE_PROCESS;
    arith.u.arithOp->operandRight.u.process = KivApiStrDup("run");

    KivAssignStruct& function = list.fieldAssignList[3].assignment;
    function.assignType = KIV_ASSIGN_TYPE_FUNCTION;
    function.u.function = ApiRecord<KivFunctionAssignStruct>();
    function.u.function->functionCode = 7;
    function.u.function->numItems = 2;
    // Both parameters own further blocks: the first a coordinate list with its array, the second a
    // currency with its amounts.
    function.u.function->parameterList = ApiArray<KivAssignStruct>(2);
    KivValueStruct& coords = function.u.function->parameterList[0].u.value;
    function.u.function->parameterList[0].assignType = KIV_ASSIGN_TYPE_VALUE;
    coords.dataType = KIV_DATA_TYPE_COORDS;
    coords.u.coordListVal = ApiRecord<KivCoordList>();
    coords.u.coordListVal->numItems = 2;
    coords.u.coordListVal->coords = ApiArray<KivCoordStruct>(2);
    coords.u.coordListVal->coords[1] = {3, 4};
    // The deepest chain of the list: assignment, function, parameter, currency, funcList and the
    // text 2.00 in it. A copy that stops at any of these levels would share a block with the sent
    // record.
    KivValueStruct& currency = function.u.function->parameterList[1].u.value;
    function.u.function->parameterList[1].assignType = KIV_ASSIGN_TYPE_VALUE;
    currency.dataType = KIV_DATA_TYPE_CURRENCY;
    currency.u.currencyVal = ApiRecord<KivCurrencyStruct>();
    currency.u.currencyVal->value = KivApiStrDup("1.50");
    std::strcpy(currency.u.currencyVal->currencyCode, "EUR");
    currency.u.currencyVal->funcList = {1, ApiArray<KivFuncCurrencyStruct>(1)};
    currency.u.currencyVal->funcList.funcCurrencyList[0].value = KivApiStrDup("2.00");
    std::strcpy(currency.u.currencyVal->funcList.funcCurrencyList[0].currencyCode, "USD");

    KivAssignStruct& dde = list.fieldAssignList[4].assignment;
    dde.assignType = KIV_ASSIGN_TYPE_DDE;
    dde.u.dde = ApiRecord<KivDDEStruct>();
    dde.u.dde->serviceName = KivApiStrDup("service");
    dde.u.dde->command = KivApiStrDup("command");

    KivAssignStruct& sql = list.fieldAssignList[5].assignment;
    sql.assignType = KIV_ASSIGN_TYPE_SQL;
    sql.u.sql = ApiRecord<KivAssignSQLStruct>();
    sql.u.sql->sqlCommand = KivApiStrDup("SELECT 1");
    sql.u.sql->valueIndex = 2;
    // Returned by value, the list carries its pointers along, so the caller becomes the owner of
    // everything built here.
    return list;
}

// Declared ahead because the two functions call each other: a relation describes its operands, and
// a query operand describes the qualifier inside it.
std::string Describe(const KivQualifierStruct& qualifier);

std::string Describe(const KivFieldValueOrArithStruct& operand)
{
    // The tag goes first, so operands that print the same number but use different members of the
    // union do not look alike.
    std::string out = "tag" + std::to_string(operand.tag) + ":";
    switch (operand.tag) {
    case KIV_OPERAND_VALUE:
        return out + actionrecords::Describe(operand.u.value);
    case KIV_OPERAND_ARITH:
        return out + std::to_string(operand.u.arithOp->operation) + "(" + Describe(operand.u.arithOp->operandLeft)
            + "," + Describe(operand.u.arithOp->operandRight) + ")";
    case KIV_OPERAND_VALUE_SET:
        // Each value ends in a semicolon, so the border between two values stays visible and a set
        // of another length gives another text.
        for (uint32_t i = 0; i < operand.u.valueSet.numItems; ++i) {
            out += actionrecords::Describe(operand.u.valueSet.valueList[i]) + ";";
        }
        return out;
    case KIV_OPERAND_QUERY: {
        const KivQueryValueStruct& query = *operand.u.queryValue;
        // The query's own qualifier stands in brackets, which keeps nested trees readable. The
        // query of DeepQualifier reads Orders@alpha[...]8/2, with the value field and the
        // multi-match code at the end.
        return out + query.schema + "@" + query.server + "[" + Describe(*query.qualifier) + "]"
            + std::to_string(query.valueField) + "/" + std::to_string(query.multiMatchCode);
    }
    case KIV_OPERAND_CURRENCY_FIELD:
    case KIV_OPERAND_CURRENCY_TAG54:
    case KIV_OPERAND_CURRENCY_TAG55:
    case KIV_OPERAND_CURRENCY_TAG56:
        // The four currency tags share one record. For the operand that DeepQualifier makes, the
        // part after the tag is 9.2.USD: field, part and currency code.
        return out + std::to_string(operand.u.currencyField->fieldId) + "."
            + std::to_string(operand.u.currencyField->partTag) + "." + operand.u.currencyField->currencyCode;
    default:
        return out + std::to_string(operand.u.fieldId);
    }
}

// The whole tree of a qualifier record.
std::string Describe(const KivQualifierStruct& qualifier)
{
    // The operation is printed as a number, with the operands in parentheses after it, so both the
    // shape of the tree and the order of its branches take part in the comparison.
    const std::string op = std::to_string(qualifier.operation);
    switch (qualifier.operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        return op + "(" + Describe(*qualifier.u.andOr.operandLeft) + "," + Describe(*qualifier.u.andOr.operandRight)
            + ")";
    case KIV_COND_OP_NOT:
        return op + "(" + Describe(*qualifier.u.notQual) + ")";
    case KIV_COND_OP_REL_OP:
        return op + "." + std::to_string(qualifier.u.relOp->operation) + "(" + Describe(qualifier.u.relOp->operandLeft)
            + "," + Describe(qualifier.u.relOp->operandRight) + ")";
    default:
        // An operation without operands is described by its number alone, and the union is not
        // read, since nothing tells which member would be valid.
        return op;
    }
}

// A qualifier with every kind of operand that owns something.
CKivQualifierStruct DeepQualifier()
{
    // The set mixes an integer with a text, so one of its values owns a block and the other does
    // not.
    CKivValueList set;
    CKivValueStruct one;
    one.SetIntegerValue(1);
    CKivValueStruct text;
    text.SetCharValue("two", false);
    EXPECT_TRUE(set.AddValue(one));
    EXPECT_TRUE(set.AddValue(text));
    CKivFieldValueOrArithStruct valueSet;
    valueSet.SetValueSet(set);
    CKivFieldValueOrArithStruct currency;
    currency.SetCurrencyField(9, 2, "USD");
    CKivQueryValueStruct query;
    query.SetSchema("Orders");
    query.SetServer("alpha");
    const CKivQualifierStruct inner = qualtest::Relation(KIV_REL_OP_EQUAL, qualtest::Field(1), qualtest::Value(one));
    query.SetQualifier(&inner);
    query.SetValueField(8);
    query.SetMultiMatchCode(2);
    CKivFieldValueOrArithStruct queried;
    queried.SetQuery(query);
    // The finished tree says: field 7 is in the set and not (the currency part is less than an
    // arithmetic on field 3 and a text), or field 4 equals the queried value. It thus uses AND,
    // OR, NOT and relations, with operands nested inside operands.
    return qualtest::Or(
        qualtest::And(qualtest::Relation(KIV_REL_OP_IN, qualtest::Field(7), valueSet),
            qualtest::Not(qualtest::Relation(KIV_REL_OP_LESS, currency,
                qualtest::Arith(1, qualtest::Field(3), qualtest::Value(text))))),
        qualtest::Relation(KIV_REL_OP_EQUAL, qualtest::Field(4), queried));
}

TEST_F(EmbeddedActiveLinksTest, KeepsItsOwnCopiesOfEveryPart)
{
    MakeServer();
    CKivControlStruct control = Control();
    CKivQualifierStruct qualifier = DeepQualifier();
    // This pointer leads into the record held by qualifier, so it is used just until qualifier is
    // cleared below.
    KivQualifierStruct* apiQualifier = qualifier.GetApiQualifier();
    ASSERT_NE(apiQualifier, nullptr);
    // Qualifier records of API blocks, for records that own theirs: the server's answers. (The
    // records' descriptions need qualifiers with an encoded text.)
    KivStatusList apiStatus{};
    CKivValueStruct two;
    two.SetIntegerValue(2);
    CKivQualifierStruct simple =
        qualtest::Not(qualtest::Relation(KIV_REL_OP_EQUAL, qualtest::Field(6), qualtest::Value(two)));
    // The link Q exists so that the server can answer its qualifier. Each answer is a record made
    // of API blocks, which an action list may own and free.
    ASSERT_EQ(ClientApiCreateActiveLink(&control, "Q", 1, nullptr, nullptr, 0, nullptr, nullptr, 1,
                  simple.GetApiQualifier(),
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &apiStatus),
        0);
    // Each call reads the link again and returns a separate record. The actions below need three,
    // one for each place that owns a qualifier, and they are released with the action list.
    const auto answered = [&] {
        KivQualifierStruct record{};
        EXPECT_EQ(ClientApiGetActiveLink(&control, "Q", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &record, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, &apiStatus),
            0);
        return record;
    };

    KivActiveLinkActionList actions{3, ApiArray<KivActiveLinkAction>(3)};
    actions.actionList[0].action = KIV_AL_ACTION_SET_FIELDS;
    actions.actionList[0].u.setFields = EveryAssignment(answered());
    // This action holds the most owned parts: a second full assignment list, a qualifier of its
    // own, three texts and a sort list.
    actions.actionList[1].action = KIV_AL_ACTION_OPEN_WINDOW;
    KivOpenDlgStruct& open = actions.actionList[1].u.openDlg;
    open.inputValueFieldPairs = EveryAssignment(answered());
    open.query = answered();
    open.targetLocation = KivApiStrDup("target");
    open.reportString = KivApiStrDup("report");
    open.message.messageText = KivApiStrDup("message");
    open.sortOrderList = {2, ApiArray<KivSortStruct>(2)};
    open.sortOrderList.sortList[1] = {5, 2};
    actions.actionList[2].action = KIV_AL_ACTION_CHANGE_FIELD;
    actions.actionList[2].u.characteristics.charMenu = KivApiStrDup("menu");
    KivPropList& props = actions.actionList[2].u.characteristics.props;
    // One property owns its text and the other is a plain number, so the copy has to decide for
    // each by its data type.
    props = {2, ApiArray<KivPropStruct>(2)};
    props.props[0].prop = 1;
    props.props[0].value.dataType = KIV_DATA_TYPE_CHAR;
    props.props[0].value.u.charVal = KivApiStrDup("label");
    props.props[1].prop = 2;
    props.props[1].value.dataType = KIV_DATA_TYPE_INTEGER;
    props.props[1].value.u.intVal = 5;
    std::vector<std::string> sent;
    for (uint32_t i = 0; i < actions.numItems; ++i) {
        // The descriptions are taken now because the actions are freed before the server is asked,
        // and nothing else would be left to compare with.
        sent.push_back(actionrecords::Describe(actions.actionList[i]));
    }
    const std::string sentQualifier = Describe(*apiQualifier);

    // The same list goes in both as the actions and as the else actions, so the server has to copy
    // it twice rather than keep one copy for both.
    ASSERT_EQ(ClientApiCreateActiveLink(&control, "Deep", 1, nullptr, nullptr, 0, nullptr, nullptr, 1, apiQualifier,
                  &actions, &actions, "help", "owner", nullptr, nullptr, 0, nullptr, &apiStatus),
        0);
    // The server holds copies: what was sent can go.
    ClientApiFreeActiveLinkActionList(&actions, false);
    qualifier.Clear();

    // The first round frees everything it was answered. The second shows that those were copies
    // too, and that freeing them left the stored link whole.
    for (int round = 0; round < 2; ++round) {
        KivQualifierStruct gotQualifier{};
        KivActiveLinkActionList got{};
        KivActiveLinkActionList gotElse{};
        ASSERT_EQ(ClientApiGetActiveLink(&control, "Deep", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, &gotQualifier, &got, &gotElse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, &apiStatus),
            0);
        EXPECT_EQ(Describe(gotQualifier), sentQualifier);
        ASSERT_EQ(got.numItems, 3u);
        ASSERT_EQ(gotElse.numItems, 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(actionrecords::Describe(got.actionList[i]), sent[i]);
            EXPECT_EQ(actionrecords::Describe(gotElse.actionList[i]), sent[i]);
        }
        // The two lists must not share an array: equal descriptions alone would not show that, and
        // the two free calls below would then release the same block twice.
        EXPECT_NE(got.actionList[0].u.setFields.fieldAssignList, gotElse.actionList[0].u.setFields.fieldAssignList);
        ClientApiFreeQualifier(&gotQualifier, false);
        ClientApiFreeActiveLinkActionList(&got, false);
        ClientApiFreeActiveLinkActionList(&gotElse, false);
    }
    ClientApiFreeStatusList(&apiStatus, false);

    // The multiple read answers the same parts, and existence 0 for a name it does not hold.
    KivNameType names[2] = {"Deep", "Unknown"};
    // The second name is unknown on purpose. The answered lists run in the order of the names
    // asked for, so index 0 is Deep and index 1 is Unknown.
    const KivNameList wanted{2, names};
    KivBooleanList exist{};
    KivActiveLinkActionListList all{};
    KivQualifierList qualifiers{};
    ASSERT_EQ(ClientApiGetMultipleActiveLinks(&control, 0, &wanted, &exist, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, &qualifiers, &all, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, &apiStatus),
        0);
    ASSERT_EQ(exist.numItems, 2u);
    EXPECT_EQ(exist.booleanList[0], 1);
    EXPECT_EQ(exist.booleanList[1], 0);
    ASSERT_EQ(all.numItems, 2u);
    // An unknown name still takes its place, with an empty action list, which keeps the indexes of
    // all answered lists in step with the names.
    EXPECT_EQ(all.actionListList[1].numItems, 0u);
    EXPECT_EQ(actionrecords::Describe(all.actionListList[0].actionList[2]), sent[2]);
    EXPECT_EQ(Describe(qualifiers.qualifierList[0]), sentQualifier);
    ClientApiFreeBooleanList(&exist, false);
    ClientApiFreeActionListList(&all, false);
    ClientApiFreeQualifierList(&qualifiers, false);
    ClientApiFreeStatusList(&apiStatus, false);
}

// A change that runs out of memory while the server copies the link fails and leaves the link as
// it was, the parts the change did not send included.
TEST_F(EmbeddedActiveLinksTest, AChangeThatRunsOutOfMemoryLeavesTheLinkAsItWas)
{
    MakeServer();
    CKivControlStruct control = Control();
    KivStatusList status{};
    CKivQualifierStruct qualifier = DeepQualifier();
    // Describes the qualifier as sent. The change below never sends a qualifier, so this text has
    // to match after each round, failed or not.
    const std::string sent = Describe(*qualifier.GetApiQualifier());
    ASSERT_EQ(ClientApiCreateActiveLink(&control, "Link", 1, nullptr, nullptr, 0, nullptr, nullptr, 1,
                  qualifier.GetApiQualifier(), nullptr, nullptr, "help", nullptr, nullptr, nullptr, 0, nullptr, &status),
        0);
    // Reads the link's qualifier and help text, returns the first as a description and the second
    // through the parameter, and frees both. A link without help text gives an empty string.
    const auto read = [&](std::string& help) {
        KivQualifierStruct got{};
        char* text = nullptr;
        EXPECT_EQ(ClientApiGetActiveLink(&control, "Link", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &got, nullptr, nullptr, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &status),
            0);
        help = text != nullptr ? text : "";
        const std::string description = Describe(got);
        ClientApiFreeQualifier(&got, false);
        KivApiRelease(text);
        return description;
    };
    // Lets the nth allocation fail, with n growing by one each round, until a change gets through
    // without meeting the failure. The number of allocations need not be known: if the change made
    // five, rounds 1 to 5 would fail and round 6 would succeed and leave the loop.
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        KivApiFailAllocation(n);
        // Just the help text is sent; the null arguments leave the other parts of the link as they
        // are, so the server has to carry them over itself.
        const int32_t code = ClientApiSetActiveLink(&control, "Link", nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "changed", nullptr, nullptr, nullptr, nullptr,
            nullptr, &status);
        // Whether the failure struck is noted before the switch is set back to 0. The reset has to
        // come before the read below, whose own allocations must succeed.
        const bool failed = KivApiAllocationFailed();
        KivApiFailAllocation(0);
        ClientApiFreeStatusList(&status, false);
        std::string help;
        // Fatal on purpose: once the stored qualifier has been damaged, further rounds would tell
        // nothing new.
        ASSERT_EQ(read(help), sent);
        if (!failed) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(help, "changed");
            break;
        }
        // A failed change must answer code 2 and still show the old help text, so neither the new
        // text nor a half-made link has been stored.
        EXPECT_EQ(code, 2);
        EXPECT_EQ(help, "help");
    }
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedActiveLinksTest, RefusalsAnswerTheirMessages)
{
    MakeServer();
    CKivControlStruct control = Control();
    const auto create = [&](const char* name, KivStatusList* status) {
        return ClientApiCreateActiveLink(&control, name, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, status);
    };
    // With a null newName the call sends no part at all, so for an unknown link the missing name
    // is the one thing left to refuse.
    const auto rename = [&](const char* name, const char* newName, KivStatusList* status) {
        return ClientApiSetActiveLink(&control, name, newName, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, status);
    };
    KivStatusList made{};
    // A and B are the held names of the cases below, while C is never created. The rename from A
    // onto B needs both of them.
    ASSERT_EQ(create("A", &made), 0);
    ASSERT_EQ(create("B", &made), 0);
    ClientApiFreeStatusList(&made, false);
    ExpectRefusals({
        {"a new link of a held name", [&](KivStatusList* s) { return create("A", s); },
            KIV_EMBEDDED_MSG_ACTIVE_LINK_EXISTS},
        {"a rename onto a held name", [&](KivStatusList* s) { return rename("A", "B", s); },
            KIV_EMBEDDED_MSG_ACTIVE_LINK_EXISTS},
        {"a new link without a name", [&](KivStatusList* s) { return create("", s); }, KIV_EMBEDDED_MSG_NO_ACTIVE_LINK},
        {"a change of an unknown link", [&](KivStatusList* s) { return rename("C", nullptr, s); },
            KIV_EMBEDDED_MSG_NO_ACTIVE_LINK},
        {"a read of an unknown link",
            [&](KivStatusList* s) {
                // All results are left out, so the refusal must come from looking up the name and
                // not from filling in an answer.
                return ClientApiGetActiveLink(&control, "C", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, s);
            },
            KIV_EMBEDDED_MSG_NO_ACTIVE_LINK},
        {"a deletion of an unknown link", [&](KivStatusList* s) { return ClientApiDeleteActiveLink(&control, "C", 0, s); },
            KIV_EMBEDDED_MSG_NO_ACTIVE_LINK},
    });

    // Active links are listed with the other workflow objects.
    KivNameList listed{};
    KivStatusList status{};
    EXPECT_EQ(ClientApiGetListActiveLink(&control, nullptr, 0, 0, &listed, &status), 0);
    // Run after the refusals, this also shows that they changed nothing: A has kept its name, and
    // no link without a name was added.
    EXPECT_EQ(Names(listed), (std::vector<std::string>{"A", "B"}));
    ClientApiFreeNameList(&listed, false);
    ClientApiFreeStatusList(&status, false);
}

}  // namespace kivops_activelink_test
