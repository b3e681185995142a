/*
 * Checks that a qualifier, a tree of AND, OR and NOT nodes over relations between operands, keeps
 * its meaning as it moves between client API records, the CKiv objects and text. Helpers build
 * record trees from API blocks, SetFromApi or DecodeText turns a source into objects, and
 * GetApiQualifier, CopyToApi or EncodeText turns the objects back. The Describe overloads print a
 * record tree as one string, so two trees are compared as text. Several tests destroy the source
 * before they compare, which exposes a result that still points into it. Tests of refused input
 * call ExpectAssertReports first, and some then count the reports on the shared CGNAssert
 * instance.
 */
#include "objectmodel/values/kvfqual.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "objectmodel/core/kvfcursor.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/apirecords.h"
#include "tests/support/assertreports.h"
#include "tests/support/exactcopy.h"

namespace kvfqual_test {

// ---- record trees as the client API hands them out: every block the API's own ----

KivValueStruct ApiInt(int32_t number)
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_INTEGER;
    value.u.intVal = number;
    return value;
}

// The text is duplicated with the API's allocator because the tree it ends up in is released by
// the API's free functions; a pointer to the literal would be handed to them otherwise.
KivValueStruct ApiChar(const char* text)
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_CHAR;
    value.u.charVal = KivApiStrDup(text);
    return value;
}

// Nests blocks three deep: the record, its list array, and a value string in both. Currency codes
// are written in place and need no block. A copy or free that stops at the outer record would lose
// the inner ones. Describe prints the result as "10.50 EUR @86400 12.00 USD".
KivValueStruct ApiCurrency()
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_CURRENCY;
    value.u.currencyVal = ApiRecord<KivCurrencyStruct>();
    value.u.currencyVal->value = KivApiStrDup("10.50");
    std::strcpy(value.u.currencyVal->currencyCode, "EUR");
    value.u.currencyVal->conversionDate = 86400;
    value.u.currencyVal->funcList.numItems = 1;
    value.u.currencyVal->funcList.funcCurrencyList =
        static_cast<KivFuncCurrencyStruct*>(KivApiAllocArray(1, sizeof(KivFuncCurrencyStruct)));
    value.u.currencyVal->funcList.funcCurrencyList[0].value = KivApiStrDup("12.00");
    std::strcpy(value.u.currencyVal->funcList.funcCurrencyList[0].currencyCode, "USD");
    return value;
}

// The tag is stored unchecked, so the same helper makes the field tags 1, 50, 51 and 99 and also
// the unknown tags that SetFromApi must refuse.
KivFieldValueOrArithStruct Field(uint32_t tag, uint32_t id)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = tag;
    operand.u.fieldId = id;
    return operand;
}

// Copies the value record but not the blocks it points to, so those blocks now belong to the
// operand. A value with a string or currency may therefore go into one operand only, or it would
// be freed twice.
KivFieldValueOrArithStruct Value(const KivValueStruct& value)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_VALUE;
    operand.u.value = value;
    return operand;
}

// Takes over the blocks of both operands by shallow copy. The left operand is stored even for
// operation 6, unary minus, which lets a test offer one that has to be ignored.
KivFieldValueOrArithStruct Arith(uint32_t operation, const KivFieldValueOrArithStruct& left,
                                 const KivFieldValueOrArithStruct& right)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_ARITH;
    operand.u.arithOp = ApiRecord<KivArithOpStruct>();
    operand.u.arithOp->operation = operation;
    operand.u.arithOp->operandLeft = left;
    operand.u.arithOp->operandRight = right;
    return operand;
}

// The tags 6, 54, 55 and 56 share this record layout, and the tag alone tells them apart. Callers
// without a currency code pass an empty string, not null, because strcpy reads it.
KivFieldValueOrArithStruct Currency(uint32_t tag, uint32_t id, uint32_t part, const char* code)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = tag;
    operand.u.currencyField = ApiRecord<KivCurrencyPartStruct>();
    operand.u.currencyField->fieldId = id;
    operand.u.currencyField->partTag = part;
    std::strcpy(operand.u.currencyField->currencyCode, code);
    return operand;
}

// Children become part of the new node and go with it when the tree is freed. NOT uses the left
// argument and ignores the right one, since its single child sits in a different union member. A
// null child of AND or OR is stored as it is.
KivQualifierStruct* Node(uint32_t operation, KivQualifierStruct* left = nullptr, KivQualifierStruct* right = nullptr)
{
    auto* node = ApiRecord<KivQualifierStruct>();
    node->operation = operation;
    if (operation == KIV_COND_OP_NOT) {
        node->u.notQual = left;
    } else {
        node->u.andOr.operandLeft = left;
        node->u.andOr.operandRight = right;
    }
    return node;
}

// The query carries a whole qualifier of its own, so an operand can lead back to a tree node.
// Reading, copying and freeing must all recurse through it.
KivFieldValueOrArithStruct Query()
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_QUERY;
    operand.u.queryValue = ApiRecord<KivQueryValueStruct>();
    std::strcpy(operand.u.queryValue->schema, "Orders");
    std::strcpy(operand.u.queryValue->server, "srv1");
    operand.u.queryValue->qualifier = ApiRelation(6, Field(1, 2), Value(ApiChar("x")));
    operand.u.queryValue->valueField = 8;
    operand.u.queryValue->multiMatchCode = 2;
    return operand;
}

// The values lie in one array block, while the string and the currency inside it own further
// blocks. Freeing has to visit the elements before it drops the array.
KivFieldValueOrArithStruct ValueSet()
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_VALUE_SET;
    operand.u.valueSet.numItems = 3;
    operand.u.valueSet.valueList = static_cast<KivValueStruct*>(KivApiAllocArray(3, sizeof(KivValueStruct)));
    operand.u.valueSet.valueList[0] = ApiInt(1);
    operand.u.valueSet.valueList[1] = ApiChar("two");
    operand.u.valueSet.valueList[2] = ApiCurrency();
    return operand;
}

KivFieldValueOrArithStruct StatHistory(uint32_t enumValue, uint32_t index)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = 4;
    operand.u.statHistory = {enumValue, index};
    return operand;
}

KivFieldValueOrArithStruct Number(uint32_t number)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = 52;
    operand.u.number = number;
    return operand;
}

KivQualifierStruct* FieldQualifier(uint32_t id)
{
    auto* node = ApiRecord<KivQualifierStruct>();
    node->operation = KIV_COND_OP_FROM_FIELD;
    node->u.fieldId = id;
    return node;
}

// Every node kind, every relational operation and every operand tag.
KivQualifierStruct* EveryKind()
{
    // This null value owns no block, so it can stand in two places of the tree. One is the left
    // side of arithmetic operation 6: unary minus keeps no left operand, so anything but null
    // there would read back differently and break the comparison.
    KivValueStruct none{};
    return Node(
        KIV_COND_OP_AND,
        Node(KIV_COND_OP_OR, ApiRelation(1, Field(1, 7), Value(ApiInt(3))), ApiRelation(2, Field(50, 8), Field(51, 9))),
        Node(KIV_COND_OP_AND,
             Node(KIV_COND_OP_NOT, ApiRelation(3, Field(99, 10), Arith(1, Field(1, 1), Value(ApiInt(25))))),
             Node(KIV_COND_OP_OR,
                  Node(KIV_COND_OP_AND, ApiRelation(4, StatHistory(3, 1), Number(42)),
                       ApiRelation(5, Arith(6, Value(none), Arith(4, Value(ApiInt(9)), Field(1, 2))), Query())),
                  Node(KIV_COND_OP_AND, ApiRelation(7, Currency(6, 12, 4, "USD"), Value(ApiChar("a%"))),
                       Node(KIV_COND_OP_AND, ApiRelation(8, Field(1, 3), ValueSet()),
                            Node(KIV_COND_OP_OR, Node(KIV_COND_OP_OR, FieldQualifier(536870913), Node(0)),
                                 Node(KIV_COND_OP_AND, ApiRelation(1, Currency(56, 13, 1, ""), Currency(54, 14, 2, "")),
                                      ApiRelation(2, Currency(55, 15, 3, ""), Value(none)))))))));
}

// ---- a record tree read back as text, field by field ----

std::string Describe(const KivValueStruct& value)
{
    // The data type selects the union member, so it is tested before any payload is read. An
    // unlisted type prints its number, which makes it visible in a failed comparison without
    // touching the payload.
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        return "null";
    case KIV_DATA_TYPE_KEYWORD:
        return "keyword " + std::to_string(value.u.keyNum);
    case KIV_DATA_TYPE_INTEGER:
        return "int " + std::to_string(value.u.intVal);
    case KIV_DATA_TYPE_CHAR:
        return std::string("\"") + value.u.charVal + "\"";
    case KIV_DATA_TYPE_CURRENCY: {
        const KivCurrencyStruct& c = *value.u.currencyVal;
        std::string out = std::string(c.value) + " " + c.currencyCode + " @" + std::to_string(c.conversionDate);
        for (uint32_t i = 0; i < c.funcList.numItems; ++i) {
            out += std::string(" ") + c.funcList.funcCurrencyList[i].value + " " +
                   c.funcList.funcCurrencyList[i].currencyCode;
        }
        return out;
    }
    default:
        return "type " + std::to_string(value.dataType);
    }
}

// Operands and nodes describe each other: a query operand holds a qualifier, and a relation holds
// operands. The operand overload therefore needs this declaration before the definition further
// down.
std::string Describe(const KivQualifierStruct* node);

std::string Describe(const KivFieldValueOrArithStruct& operand)
{
    const std::string tag = std::to_string(operand.tag) + ":";
    // Tags are spelled as numbers here, so the printed text does not follow a changed constant.
    // The tag stays in front of the payload, which keeps "50:8" and "1:8" apart although both hold
    // field 8.
    switch (operand.tag) {
    case 1:
    case 50:
    case 51:
    case 99:
        return tag + std::to_string(operand.u.fieldId);
    case 2:
        return tag + Describe(operand.u.value);
    case 3: {
        const KivArithOpStruct& arith = *operand.u.arithOp;
        return tag + "[" + std::to_string(arith.operation) + " " + Describe(arith.operandLeft) + " " +
               Describe(arith.operandRight) + "]";
    }
    case 4:
        return tag + std::to_string(operand.u.statHistory.enumVal) + "/" + std::to_string(operand.u.statHistory.index);
    // Each item ends with a semicolon, so an empty set prints "5:{}" and a set of the integers 1
    // and 2 prints "5:{int 1;int 2;}".
    case 5: {
        std::string out = tag + "{";
        for (uint32_t i = 0; i < operand.u.valueSet.numItems; ++i) {
            out += Describe(operand.u.valueSet.valueList[i]) + ";";
        }
        return out + "}";
    }
    case 52:
        return tag + std::to_string(operand.u.number);
    case 53: {
        const KivQueryValueStruct& query = *operand.u.queryValue;
        return tag + query.schema + "@" + query.server + " " + Describe(query.qualifier) + " " +
               std::to_string(query.valueField) + " " + std::to_string(query.multiMatchCode);
    }
    case 6:
    case 54:
    case 55:
    case 56:
        // Field 12, part 4 and code USD under tag 6 print as "6:12.4USD"; with an empty code
        // nothing follows the part number, as in "56:13.1".
        return tag + std::to_string(operand.u.currencyField->fieldId) + "." +
               std::to_string(operand.u.currencyField->partTag) + operand.u.currencyField->currencyCode;
    default:
        return tag + "?";
    }
}

std::string Describe(const KivQualifierStruct* node)
{
    // A missing child prints differently from an empty node, which is "()". A conversion that left
    // a null pointer where an empty qualifier is due would thus fail the comparison.
    if (node == nullptr) {
        return "nullptr";
    }
    switch (node->operation) {
    case KIV_COND_OP_NONE:
        return "()";
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        return std::string(node->operation == KIV_COND_OP_AND ? "AND(" : "OR(") + Describe(node->u.andOr.operandLeft) +
               ", " + Describe(node->u.andOr.operandRight) + ")";
    case KIV_COND_OP_NOT:
        return "NOT(" + Describe(node->u.notQual) + ")";
    case KIV_COND_OP_REL_OP:
        return "(" + Describe(node->u.relOp->operandLeft) + " op" + std::to_string(node->u.relOp->operation) + " " +
               Describe(node->u.relOp->operandRight) + ")";
    case KIV_COND_OP_FROM_FIELD:
        return "FIELD(" + std::to_string(node->u.fieldId) + ")";
    default:
        return "?";
    }
}

class QualifierApi : public ::testing::Test
{
};

// Read from the API, every kind keeps its operation, tag and payload through the cached
// form, the copied form, a copy of the tree, and a deep copy of the records (what a server
// keeps) read back again; nothing of the API's own blocks is kept or lost.
TEST_F(QualifierApi, EveryKindSurvivesEveryConversion)
{
    // Counted before the records are built. After they are freed the count must be back here
    // although the qualifier still holds the whole tree, so the object tree may own no API block
    // at that point.
    const std::size_t before = KivApiOutstandingBlocks();
    KivQualifierStruct* record = EveryKind();
    const std::string expected = Describe(record);
    // The later checks compare Describe with Describe and would pass even if it dropped nested
    // data. This fixed text pins down that set items, the currency and its list are really
    // printed.
    ASSERT_NE(expected.find("5:{int 1;\"two\";10.50 EUR @86400 12.00 USD;}"), std::string::npos) << expected;

    auto qualifier = std::make_unique<CKivQualifierStruct>();
    ASSERT_TRUE(qualifier->SetFromApi(record));
    // With true the top record is freed along with its contents, as it is an API block itself.
    // Records on the stack, such as kept below, are passed with false so that their contents alone
    // are released.
    ClientApiFreeQualifier(record, true);
    EXPECT_EQ(KivApiOutstandingBlocks(), before);

    EXPECT_EQ(Describe(qualifier->GetApiQualifier()), expected);
    KivQualifierStruct copied{};
    ASSERT_TRUE(qualifier->CopyToApi(&copied));
    EXPECT_EQ(Describe(&copied), expected);

    auto copy = std::make_unique<CKivQualifierStruct>(*qualifier);
    // The original goes away before its copy is used, and the copy goes away before kept is
    // described. Any part shared between them would be read after its release.
    qualifier.reset();
    KivQualifierStruct kept{};
    ASSERT_TRUE(KivCopyQualifier(&kept, copy->GetApiQualifier()));
    copy.reset();
    EXPECT_EQ(Describe(&kept), expected);

    CKivQualifierStruct back;
    ASSERT_TRUE(back.SetFromApi(&kept));
    ClientApiFreeQualifier(&kept, false);
    EXPECT_EQ(Describe(back.GetApiQualifier()), expected);
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);
}

// Every kind built with the setters alone, in both API forms.
TEST_F(QualifierApi, EveryKindBuildsWithSetters)
{
    CKivValueStruct keyword;
    keyword.SetKeywordValue(4);
    CKivValueStruct text;
    text.SetCharValue("abc", false);

    CKivFieldValueOrArithStruct field;
    field.SetField(7);
    CKivFieldValueOrArithStruct keywordOperand;
    keywordOperand.SetValue(keyword);
    CKivFieldValueOrArithStruct current;
    current.SetCurrentField(9);
    CKivFieldValueOrArithStruct field50;
    // The setter takes a kind, not an API tag, and returns false for a kind that is not a plain
    // field. The refused call below changes nothing: the operand still appears as "50:5" in the
    // expected text, not with field 6.
    EXPECT_TRUE(field50.SetFieldOfKind(KIV_OPERAND_KIND_FIELD_TAG50, 5));
    EXPECT_FALSE(field50.SetFieldOfKind(KIV_OPERAND_KIND_VALUE, 6));
    CKivArithOpStruct arith;
    arith.SetOperation(KIV_ARITH_OP_MULTIPLY);
    arith.SetLeft(field);
    arith.SetRightValue(text);
    CKivFieldValueOrArithStruct arithOperand;
    arithOperand.SetArith(arith);
    CKivFieldValueOrArithStruct history;
    history.SetStatHistory(2, 3);
    CKivFieldValueOrArithStruct number;
    number.SetNumber(11);
    CKivFieldValueOrArithStruct currency;
    currency.SetCurrencyField(12, 4, "GBP");
    CKivFieldValueOrArithStruct currency55;
    // A null code is accepted and leaves the code empty. The call after it is refused because its
    // kind is no currency part, and the operand stays at field 13, part 1, printed as "55:13.1".
    EXPECT_TRUE(currency55.SetCurrencyPart(KIV_OPERAND_KIND_CURRENCY_TAG55, 13, 1, nullptr));
    EXPECT_FALSE(currency55.SetCurrencyPart(KIV_OPERAND_KIND_FIELD, 14, 1, nullptr));
    CKivQueryValueStruct query;
    query.SetSchema("Form");
    query.SetServer("srv");
    query.SetValueField(3);
    // The object's code differs from the API's: 1 set here comes out as 2 in the record, the last
    // number of the query in the expected text.
    query.SetMultiMatchCode(1);
    CKivQualifierStruct inner;
    inner.SetFieldQualifier(8);
    query.SetQualifier(&inner);
    CKivFieldValueOrArithStruct queryOperand;
    queryOperand.SetQuery(query);
    CKivValueList values;
    EXPECT_TRUE(values.AddValue(keyword));
    EXPECT_TRUE(values.AddValue(text));
    CKivFieldValueOrArithStruct set;
    set.SetValueSet(values);

    CKivRelOpStruct relations[6];
    relations[0].SetEqual(field, keywordOperand);
    relations[1].SetGreaterEqual(arithOperand, current);
    relations[2].SetNotEqual(history, number);
    relations[3].SetLike(currency, queryOperand);
    relations[4].SetIn(field50, set);
    relations[5].SetLessEqual(currency55, field);
    CKivQualifierStruct leaves[6];
    for (int i = 0; i < 6; ++i) {
        leaves[i].SetRelOp(relations[i]);
    }
    CKivQualifierStruct right;
    // The tree grows from the inside out in one variable: OR of leaves 4 and 5, then AND of leaf 3
    // with that, then AND of leaf 2 with the result. From the second call on, right is passed to
    // its own setter, which must copy its arguments before it replaces the children.
    right.SetOr(leaves[4], leaves[5]);
    right.SetAnd(leaves[3], right);
    right.SetAnd(leaves[2], right);
    CKivQualifierStruct left;
    left.SetOr(leaves[0], leaves[1]);
    CKivQualifierStruct negated;
    negated.SetNot(right);
    CKivQualifierStruct tree;
    tree.SetAnd(left, negated);

    // The setters map to relation numbers: equal 1, greater or equal 3, less or equal 5, not equal
    // 6, LIKE 7 and IN 8. The arithmetic "[3 1:7 2:"abc"]" is multiply with field 7 on the left
    // and the text on the right.
    const std::string expected =
        "AND(OR((1:7 op1 2:keyword 4), (3:[3 1:7 2:\"abc\"] op3 99:9)), NOT(AND((4:2/3 op6 52:11), "
        "AND((6:12.4GBP op7 53:Form@srv FIELD(8) 3 2), OR((50:5 op8 5:{keyword 4;\"abc\";}), (55:13.1 op5 1:7))))))";
    EXPECT_EQ(Describe(tree.GetApiQualifier()), expected);
    KivQualifierStruct copied{};
    ASSERT_TRUE(tree.CopyToApi(&copied));
    EXPECT_EQ(Describe(&copied), expected);
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);
}

TEST_F(QualifierApi, MissingChildrenAndUnaryMinus)
{
    KivQualifierStruct* record = Node(KIV_COND_OP_AND, ApiRelation(1, Field(1, 7), Value(ApiInt(3))), nullptr);
    CKivQualifierStruct qualifier;
    ASSERT_TRUE(qualifier.SetFromApi(record));
    ClientApiFreeQualifier(record, true);
    // The null right child of the record becomes an empty qualifier object, so a reader of the
    // object tree finds a node on both sides of an AND.
    ASSERT_NE(qualifier.GetRight(), nullptr);
    EXPECT_EQ(qualifier.GetRight()->GetOperation(), KIV_COND_OP_NONE);

    // Unary minus carries no left operand, from the API or through a copy.
    KivFieldValueOrArithStruct minus = Arith(6, Field(1, 4), Value(ApiInt(5)));
    CKivFieldValueOrArithStruct operand;
    ASSERT_TRUE(operand.SetFromApi(minus));
    ClientApiFreeQualifierOperand(&minus, false);
    ASSERT_NE(operand.GetArith(), nullptr);
    EXPECT_EQ(operand.GetArith()->GetOperation(), KIV_ARITH_OP_NEGATE);
    // The record offered field 4 on the left, yet the operand reads back as a null value.
    // Operation 6 makes the reader drop it and keep the right side.
    EXPECT_EQ(operand.GetArith()->GetLeft().GetKind(), KIV_OPERAND_KIND_VALUE);
    EXPECT_TRUE(operand.GetArith()->GetLeft().GetValue()->IsNull());

    CKivArithOpStruct negate;
    negate.SetLeftValue(CKivValueStruct());
    CKivFieldValueOrArithStruct field;
    field.SetField(4);
    negate.SetLeft(field);
    negate.SetRight(field);
    // The operation becomes unary minus after a left field was already set, so the setter order
    // alone does not prevent a leftover operand. The copy must hold a value on the left in its
    // place, while field 4 on the right is kept.
    negate.SetOperation(KIV_ARITH_OP_NEGATE);
    const CKivArithOpStruct copy(negate);
    EXPECT_EQ(copy.GetLeft().GetKind(), KIV_OPERAND_KIND_VALUE);
    EXPECT_EQ(copy.GetRight().GetFieldId(), 4u);
}

// An IN relation's value set reaches the API in both forms, as consecutive value records.
TEST_F(QualifierApi, ValueSetsReachBothApiForms)
{
    CKivValueList values;
    CKivValueStruct value;
    for (int32_t number : {10, 20, 30}) {
        // One value object is reused for all three entries. The list must take a copy at each
        // AddValue, or the set would hold 30 three times.
        value.SetIntegerValue(number);
        EXPECT_TRUE(values.AddValue(value));
    }
    CKivFieldValueOrArithStruct field;
    field.SetField(8);
    CKivFieldValueOrArithStruct set;
    set.SetValueSet(values);
    CKivRelOpStruct in;
    in.SetIn(field, set);
    CKivQualifierStruct qualifier;
    qualifier.SetRelOp(in);

    KivQualifierStruct copied{};
    ASSERT_TRUE(qualifier.CopyToApi(&copied));
    for (const KivQualifierStruct* record : {static_cast<const KivQualifierStruct*>(&copied),
                                             static_cast<const KivQualifierStruct*>(qualifier.GetApiQualifier())}) {
        const KivFieldValueOrArithStruct& right = record->u.relOp->operandRight;
        EXPECT_EQ(record->u.relOp->operation, KIV_REL_OP_IN);
        // The tag and the count are asserted before the list is read, because they say which union
        // member is valid and how far the array reaches. Entry i holds 10 * (i + 1), so the last
        // one is 30.
        ASSERT_EQ(right.tag, KIV_OPERAND_VALUE_SET);
        ASSERT_EQ(right.u.valueSet.numItems, 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(right.u.valueSet.valueList[i].u.intVal, 10 * (i + 1));
        }
    }
}

// The cached record is made once and rebuilt on every call, so it follows the tree.
TEST_F(QualifierApi, CachedRecordIsReusedAndRebuilt)
{
    CKivQualifierStruct qualifier;
    qualifier.SetFieldQualifier(536870913);
    KivQualifierStruct* first = qualifier.GetApiQualifier();
    EXPECT_EQ(Describe(first), "FIELD(536870913)");

    CKivRelOpStruct relation;
    CKivFieldValueOrArithStruct left;
    left.SetField(7);
    CKivFieldValueOrArithStruct right;
    CKivValueStruct three;
    three.SetIntegerValue(3);
    right.SetValue(three);
    relation.SetGreater(left, right);
    qualifier.SetNot(CKivQualifierStruct());
    // Changing the operation also creates the relation that the new kind needs, so GetRelOp can be
    // assigned through straight away. The NOT child set just before is replaced.
    qualifier.SetOperation(KIV_COND_OP_REL_OP);
    *qualifier.GetRelOp() = relation;
    // The pointer from the first call stays valid, but what it shows changes with this call. A
    // caller that needs the old contents has to take them with CopyToApi before asking again.
    EXPECT_EQ(qualifier.GetApiQualifier(), first);
    EXPECT_EQ(Describe(first), "(1:7 op2 2:int 3)");
    EXPECT_EQ(Describe(qualifier.GetApiQualifier()), "(1:7 op2 2:int 3)");

    // A field's own qualifier is written by the copied form too.
    qualifier.SetFieldQualifier(99);
    KivQualifierStruct copied{};
    ASSERT_TRUE(qualifier.CopyToApi(&copied));
    EXPECT_EQ(Describe(&copied), "FIELD(99)");
}

// Trees built or changed in place, from parts of themselves, are copied before anything is
// dropped (the sanitizer build shows any use of a dropped part).
TEST_F(QualifierApi, SettersTakeCopiesOfPartsOfTheirOwnTree)
{
    CKivQualifierStruct leaf;
    leaf.SetFieldQualifier(5);
    CKivQualifierStruct tree;
    tree.SetAnd(leaf, leaf);
    // Both arguments alias the target: the first is the whole tree, the second its left child.
    // With AND(5, 5) as the start the result is OR(AND(5, 5), 5), which is possible only if both
    // are copied before the old children go.
    tree.SetOr(tree, *tree.GetLeft());
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "OR(AND(FIELD(5), FIELD(5)), FIELD(5))");
    tree.SetNot(*tree.GetLeft()->GetRight());
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "NOT(FIELD(5))");
    // The source is a child of the target, so the assignment destroys its own source once it
    // replaces the tree. The self-assignment that follows must likewise keep field 5.
    tree = *tree.GetNegated();
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "FIELD(5)");
    tree = tree;
    EXPECT_EQ(tree.GetFieldId(), 5u);

    CKivArithOpStruct inner;
    CKivValueStruct two;
    two.SetIntegerValue(2);
    inner.SetRightValue(two);
    CKivFieldValueOrArithStruct operand;
    operand.SetArith(inner);
    // The source lies inside the arithmetic that this copy replaces, and the operand changes its
    // kind from arithmetic to value on the way. The integer 2 has to survive both.
    operand.CopyFrom(operand.GetArith()->GetRight());
    ASSERT_NE(operand.GetValue(), nullptr);
    EXPECT_EQ(operand.GetValue()->GetIntValue(), 2);

    CKivRelOpStruct relation;
    relation.SetLess(relation.GetRight(), relation.GetLeft());
    relation = relation;
    EXPECT_EQ(relation.GetOperation(), KIV_REL_OP_LESS);

    // Switching from a field qualifier to OR creates two empty children, so neither side is null
    // and the node prints as "OR((), ())".
    tree.SetOperation(KIV_COND_OP_OR);
    ASSERT_NE(tree.GetLeft(), nullptr);
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "OR((), ())");
    tree.Clear();
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "()");
}

TEST_F(QualifierApi, UnknownOperationsAndTagsAreRefused)
{
    ExpectAssertReports();
    KivQualifierStruct unknown{};
    unknown.operation = 9;
    CKivQualifierStruct qualifier;
    qualifier.SetFieldQualifier(4);
    EXPECT_FALSE(qualifier.SetFromApi(&unknown));
    // A refused read leaves the qualifier at the operation it had before, rather than half filled
    // or cleared.
    EXPECT_EQ(qualifier.GetOperation(), KIV_COND_OP_FROM_FIELD);

    // These values border the known tags: 7 follows 6, 49 precedes 50 and 100 follows 99.
    for (uint32_t tag : {7u, 49u, 100u}) {
        SCOPED_TRACE(tag);
        CKivFieldValueOrArithStruct operand;
        EXPECT_FALSE(operand.SetFromApi(Field(tag, 1)));
    }
    // One report from the unknown operation 9 and one from each of the three tags. The count is
    // taken here, before the further refusals below can add to it.
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 4);

    KivQualifierStruct* badRelation = ApiRelation(9, Field(1, 1), Field(1, 2));
    EXPECT_FALSE(qualifier.SetFromApi(badRelation));
    ClientApiFreeQualifier(badRelation, true);

    CKivQueryValueStruct query;
    // The setter accepts the code 3; it is the conversion to an API record that fails on it.
    query.SetMultiMatchCode(3);
    KivQueryValueStruct out{};
    EXPECT_FALSE(query.CopyToApi(&out));

    CKivQualifierStruct odd;
    odd.SetOperation(7);
    KivQualifierStruct copied{};
    EXPECT_FALSE(odd.CopyToApi(&copied));
    // The setter takes the unknown operation 7 as well. The copied form reports failure, whereas
    // the cached form still returns a record, reduced to an empty node, so its caller gets no
    // error.
    EXPECT_EQ(odd.GetApiQualifier()->operation, KIV_COND_OP_NONE);
}

// Depth counts nodes and includes the empty one in the middle: depth 1 is that node alone and
// depth 3 is NOT(NOT(())).
KivQualifierStruct* NestedNots(int depth)
{
    KivQualifierStruct* node = Node(KIV_COND_OP_NONE);
    for (int i = 1; i < depth; ++i) {
        node = Node(KIV_COND_OP_NOT, node);
    }
    return node;
}

TEST_F(QualifierApi, NestingIsBounded)
{
    ExpectAssertReports();
    KivQualifierStruct* deepest = NestedNots(KIV_QUALIFIER_MAX_DEPTH);
    KivQualifierStruct* tooDeep = NestedNots(KIV_QUALIFIER_MAX_DEPTH + 1);

    CKivQualifierStruct qualifier;
    EXPECT_TRUE(qualifier.SetFromApi(deepest));
    EXPECT_FALSE(qualifier.SetFromApi(tooDeep));

    KivQualifierStruct copy{};
    EXPECT_TRUE(KivCopyQualifier(&copy, deepest));
    ClientApiFreeQualifier(&copy, false);
    // The target is passed to the free function after the failed copy too, so a copy that gives up
    // part way must leave a record that can still be released.
    EXPECT_FALSE(KivCopyQualifier(&copy, tooDeep));
    ClientApiFreeQualifier(&copy, false);

    // Arithmetic nests too.
    KivFieldValueOrArithStruct arith = Value(ApiInt(1));
    // The loop runs one step past the limit and puts the growing tree on the left each time,
    // giving KIV_QUALIFIER_MAX_DEPTH + 1 arithmetic nodes around the value.
    for (int i = 0; i <= KIV_QUALIFIER_MAX_DEPTH; ++i) {
        arith = Arith(1, arith, Field(1, 1));
    }
    CKivFieldValueOrArithStruct operand;
    EXPECT_FALSE(operand.SetFromApi(arith));
    ClientApiFreeQualifierOperand(&arith, false);
    ClientApiFreeQualifier(deepest, true);
    ClientApiFreeQualifier(tooDeep, true);
}

// ---- text forms ----

// Decoding reads from a buffer of exactly the text's size, so the sanitizer build catches any
// read past its end.
struct Decoded
{
    bool ok;
    std::string rest; // what follows the cursor ("" also when it became null at the end)
    std::string api;  // the tree read, described through its API record
};

Decoded Decode(const std::string& text, CKivStatusList* status = nullptr)
{
    const auto buffer = ExactCopy(text);
    char* cursor = buffer.get();
    CKivQualifierStruct qualifier;
    const bool ok = qualifier.DecodeText(&cursor, status);
    // Both strings are built while the buffer and the qualifier still exist. After a failed read
    // the tree is not described, so api is empty then, and a null cursor is replaced by "" because
    // std::string may not be built from null.
    return {ok, cursor != nullptr ? cursor : "", ok ? Describe(qualifier.GetApiQualifier()) : ""};
}

std::string Encode(const std::string& text)
{
    const auto buffer = ExactCopy(text);
    char* cursor = buffer.get();
    CKivQualifierStruct qualifier;
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(qualifier.DecodeText(&cursor)) << text;
    CGNString out;
    EXPECT_TRUE(qualifier.EncodeText(out)) << text;
    return out.CStr();
}

class QualifierText : public ::testing::Test
{
};

// Encoded texts of every node kind, relational operation and encodable operand kind, read
// and written back unchanged, with what they mean.
TEST_F(QualifierText, EveryEncodableKindReadsAndWritesBack)
{
    struct Case
    {
        // Fields are separated by single backslashes, doubled here for C++, and nodes come before
        // their children. In "4\1\1\7\2\2\3" the 4 is a relation with operation 1, "1\7" is field
        // 7, and "2\2\3" is a value of type 2, integer 3. A string carries its length first:
        // "4\3\a\b" takes three characters, so the backslash within "a\b" is not a separator.
        const char* text;
        const char* meaning;
    };
    // Unary minus is written without a left operand, so "3\6\1\2" goes from operation 6 straight
    // to field 2 and reads back with null on the left. In these rows a currency code follows part
    // 4 and is absent for parts 1 to 3. The digits 1, 2, 3 and 5 at the start of a node mean AND,
    // OR, NOT and field qualifier, and 0 is an empty node.
    const Case cases[] = {
        {"4\\1\\1\\7\\2\\2\\3", "(1:7 op1 2:int 3)"},
        {"4\\2\\50\\8\\51\\9", "(50:8 op2 51:9)"},
        {"4\\1\\1\\7\\2\\1\\4", "(1:7 op1 2:keyword 4)"},
        {"4\\3\\99\\10\\2\\4\\3\\a\\b", "(99:10 op3 2:\"a\\b\")"},
        {"4\\4\\4\\3l\\1\\2\\0", "(4:3/1 op4 2:null)"},
        {"4\\5\\3\\1\\1\\1\\2\\2\\25\\3\\6\\1\\2", "(3:[1 1:1 2:int 25] op5 3:[6 2:null 1:2])"},
        {"4\\6\\3\\2\\3\\3\\1\\3\\3\\4\\3\\5\\2\\2\\9\\1\\4\\1\\5\\1\\5\\1\\5",
         "(3:[2 3:[3 1:3 3:[4 3:[5 2:int 9 1:4] 1:5]] 1:5] op6 1:5)"},
        {"4\\7\\6\\12l\\4i\\USD\\2\\4\\2\\a%", "(6:12.4USD op7 2:\"a%\")"},
        {"4\\8\\56\\13l\\1i\\54\\14l\\2i", "(56:13.1 op8 54:14.2)"},
        {"4\\1\\55\\15l\\3i\\2\\2\\-5", "(55:15.3 op1 2:int -5)"},
        {"1\\2\\4\\1\\1\\1\\2\\2\\1\\0\\3\\5\\536870913", "AND(OR((1:1 op1 2:int 1), ()), NOT(FIELD(536870913)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Decoded decoded = Decode(c.text);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.rest, "");
        EXPECT_EQ(decoded.api, c.meaning);
        EXPECT_EQ(Encode(c.text), c.text);
    }
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);
}

// A tree built from the API keeps its meaning through its encoded text.
TEST_F(QualifierText, ApiTreeThroughEncodedText)
{
    // Built only from operand kinds that have an encoded form. The string contains a backslash,
    // which the length in front of it protects from being taken as a separator.
    KivQualifierStruct* record = Node(
        KIV_COND_OP_OR, Node(KIV_COND_OP_NOT, ApiRelation(7, Currency(6, 12, 4, "EUR"), Value(ApiChar("x\\y")))),
        Node(KIV_COND_OP_AND, FieldQualifier(77), ApiRelation(3, Arith(6, Value(KivValueStruct{}), Field(51, 5)), StatHistory(2, 4))));
    const std::string expected = Describe(record);
    CKivQualifierStruct qualifier;
    ASSERT_TRUE(qualifier.SetFromApi(record));
    ClientApiFreeQualifier(record, true);
    CGNString text;
    ASSERT_TRUE(qualifier.EncodeText(text));
    const Decoded decoded = Decode(text.CStr());
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.api, expected);
}

TEST_F(QualifierText, EmptyQualifierForms)
{
    EXPECT_EQ(Decode("0\\").api, "()");
    // Reading stops right behind the empty node's separator and leaves the next text to the
    // caller. That separator is required: a bare "0" fails below.
    EXPECT_EQ(Decode("0\\4\\1").rest, "4\\1");
    const Decoded null = Decode("(null)\\1");
    EXPECT_TRUE(null.ok);
    EXPECT_EQ(null.api, "()");
    // The word "(null)" counts as an empty qualifier, but the cursor does not move past it, so the
    // caller has to skip it.
    EXPECT_EQ(null.rest, "(null)\\1");
    EXPECT_FALSE(Decode("0").ok);

    // The old contents show that the encoder replaces the string instead of appending. An empty
    // qualifier is written without the trailing separator that the reader wants after it.
    CGNString out("stale");
    ASSERT_TRUE(CKivQualifierStruct().EncodeText(out));
    EXPECT_STREQ(out, "0");
    char* none = nullptr;
    CKivQualifierStruct qualifier;
    EXPECT_FALSE(qualifier.DecodeText(&none));
    EXPECT_FALSE(qualifier.DecodeText(nullptr));
}

TEST_F(QualifierText, NumbersWrittenUnsignedReadBackWhole)
{
    // Status-history and currency-part numbers above 2147483647 keep their value.
    for (const char* text : {"4\\1\\4\\4294967295l\\3000000000\\2\\2\\0", "4\\1\\6\\4294967295l\\4i\\USD\\2\\2\\5",
                             "4\\1\\56\\2147483648l\\4294967295i\\1\\7"}) {
        // 2147483648 is the first number a signed 32-bit integer cannot hold, so a signed step in
        // reading or writing would change the text.
        EXPECT_EQ(Encode(text), text);
    }
}

TEST_F(QualifierText, UnknownOperandTagsReadAsFields)
{
    // Text reading is more lenient than SetFromApi, which refuses tag 7: here it becomes a plain
    // field with tag 1. Likewise relation 9 becomes operation 1, and node operation 9 becomes an
    // empty node.
    EXPECT_EQ(Decode("4\\1\\7\\12\\1\\3").api, "(1:12 op1 1:3)");
    EXPECT_EQ(Decode("4\\9\\1\\12\\1\\3").api, "(1:12 op1 1:3)");
    EXPECT_EQ(Decode("9\\1").api, "()");
}

// Malformed and truncated texts fail, with the readers' error, without reading past their
// end; each part stays within its field.
TEST_F(QualifierText, MalformedTextsFail)
{
    ExpectAssertReports();
    // Besides texts cut off within a node or operand, the rows hold a string length of 9 with
    // three characters left and a length of -1. The last three would be complete if their tags
    // were read as fields, but 5, 52 and 53 are known kinds without an encoded form and fail as
    // such.
    const char* const cases[] = {
        "",
        "1\\0\\",
        "2\\4\\1\\1\\7\\2\\2\\3",
        "3\\",
        "4\\",
        "4\\1\\",
        "4\\1\\1\\7",
        "4\\1\\99",
        "4\\1\\2\\4\\9\\abc",
        "4\\1\\1\\1\\2\\4\\-1\\abc",
        "4\\1\\3\\1\\1\\7",
        "4\\1\\3\\6",
        "4\\1\\4\\3l",
        "4\\1\\6\\12l",
        "4\\1\\6\\12l\\4i",
        "4\\1\\5\\3\\1\\2\\2",
        "4\\1\\52\\3\\1\\2",
        "4\\1\\53\\3\\1\\2",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        CKivStatusList status;
        EXPECT_FALSE(Decode(text, &status).ok);
        // One failure gives one status entry, however many nested readers it passes through on the
        // way out.
        ASSERT_EQ(status.GetCount(), 1);
        EXPECT_EQ(status.GetAt(0)->GetMessageNum(), 402);
        EXPECT_EQ(status.GetAt(0)->GetMessageType(), 2u);
    }

    // The code keeps three characters, so "EURO" becomes EUR. The rest of that field is skipped,
    // and the right operand after it still reads as integer 5.
    const Decoded longCode = Decode("4\\1\\6\\12l\\4i\\EURO\\2\\2\\5");
    ASSERT_TRUE(longCode.ok);
    EXPECT_EQ(longCode.api, "(6:12.4EUR op1 2:int 5)");
}

std::string Nested(const char* prefix, int count, const char* innermost)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += prefix;
    }
    return text + innermost;
}

TEST_F(QualifierText, NestingIsBounded)
{
    ExpectAssertReports();
    // The empty node in the middle counts as a level, so one NOT fewer than the limit just fits.
    EXPECT_TRUE(Decode(Nested("3\\", KIV_QUALIFIER_MAX_DEPTH - 1, "0\\")).ok);
    EXPECT_FALSE(Decode(Nested("3\\", KIV_QUALIFIER_MAX_DEPTH, "0\\")).ok);
    // The right operand of the relation is a chain of additions nested on their own right side,
    // ending in field 2. One fewer than the limit is read and the full number is refused.
    EXPECT_TRUE(Decode("4\\1\\1\\1\\" + Nested("3\\1\\1\\1\\", KIV_QUALIFIER_MAX_DEPTH - 1, "1\\2")).ok);
    EXPECT_FALSE(Decode("4\\1\\1\\1\\" + Nested("3\\1\\1\\1\\", KIV_QUALIFIER_MAX_DEPTH, "1\\2")).ok);
    CKivStatusList status;
    // A depth far beyond the limit must end at the limit, not by recursing through all 100000
    // levels, and must still give a single status entry.
    EXPECT_FALSE(Decode(Nested("3\\", 100000, "0\\"), &status).ok);
    EXPECT_EQ(status.GetCount(), 1);
}

// The budget belongs to the cursor: a qualifier read by a reader that has gone ten levels deep
// already has ten levels fewer, and the next reader on another cursor has them all.
TEST_F(QualifierText, TheNestingBudgetIsTheCursors)
{
    ExpectAssertReports();
    const std::string text = Nested("3\\", KIV_QUALIFIER_MAX_DEPTH - 1, "0\\");
    CKivTextCursor deep(text.c_str());
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(deep.EnterLevel());
    }
    CKivQualifierStruct qualifier;
    // The text needs the full budget by itself, so it fails once ten levels are already in use,
    // although it is the same text that passes on the fresh cursor below.
    EXPECT_FALSE(qualifier.DecodeText(deep));
    CKivTextCursor fresh(text.c_str());
    EXPECT_TRUE(qualifier.DecodeText(fresh));
    EXPECT_EQ(fresh.GetLevel(), 0) << "every level entered is left";
}

TEST_F(QualifierText, KindsWithoutEncodedFormFail)
{
    ExpectAssertReports();
    CKivFieldValueOrArithStruct field;
    field.SetField(1);
    struct Case
    {
        const char* name;
        // Turns a new operand into the named kind. An empty set or query is enough, since the kind
        // alone makes encoding fail.
        std::function<void(CKivFieldValueOrArithStruct&)> set;
    };
    const Case cases[] = {
        {"value set", [](CKivFieldValueOrArithStruct& o) { o.SetValueSet(CKivValueList()); }},
        {"number", [](CKivFieldValueOrArithStruct& o) { o.SetNumber(3); }},
        {"query", [](CKivFieldValueOrArithStruct& o) { o.SetQuery(CKivQueryValueStruct()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reports are cleared for each row so that the check at the end counts that row's
        // single report instead of a running total.
        CGNAssert::Instance()->ResetReports();
        CKivFieldValueOrArithStruct operand;
        c.set(operand);
        CKivRelOpStruct relation;
        // The left operand is a plain field, which can be encoded, so the failure comes from the
        // operand under test.
        relation.SetIn(field, operand);
        CKivQualifierStruct qualifier;
        qualifier.SetRelOp(relation);
        CGNString out;
        EXPECT_FALSE(qualifier.EncodeText(out));
        EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1);
    }
}

TEST_F(QualifierText, DisplayText)
{
    ExpectAssertReports();
    const struct
    {
        const char* text;
        // Spaces count, as the comparison is exact. A relation ends in one space, and AND, OR and
        // NOT add another: "(7 > 3) " plus " AND " plus "(8 > 4) " plus a space gives the first
        // row. Field ids and integers are both bare numbers, so the 3 in "2 IN 3" is a field, and
        // the form cannot be read back. Null shows as $NULL$ and keyword 4 as $-4$.
        const char* display;
    } cases[] = {
        {"1\\4\\2\\1\\7\\2\\2\\3\\4\\2\\1\\8\\2\\2\\4", "(7 > 3)  AND (8 > 4)  "},
        {"2\\3\\4\\7\\1\\1\\2\\4\\2\\a%\\4\\8\\1\\2\\1\\3", " NOT (1 LIKE \"a%\")   OR (2 IN 3)  "},
        {"4\\6\\1\\4\\2\\0", "(4 != $NULL$) "},
        {"4\\1\\1\\7\\2\\1\\4", "(7 = $-4$) "},
        {"5\\12", ""},
        {"0\\", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto buffer = ExactCopy(c.text);
        char* cursor = buffer.get();
        CKivQualifierStruct qualifier;
        ASSERT_TRUE(qualifier.DecodeText(&cursor));
        CGNString out("stale");
        qualifier.GetDisplayText(out);
        EXPECT_STREQ(out, c.display);
    }
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);

    // Operands other than fields and values have no display form.
    CKivFieldValueOrArithStruct history;
    history.SetStatHistory(1, 1);
    CGNString out("stale");
    history.GetDisplayText(out);
    // The output is emptied even though the operand cannot be shown, so no old text remains. The
    // one report counted next comes from this call, as the rows above raised none.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1);
}

}  // namespace kvfqual_test
