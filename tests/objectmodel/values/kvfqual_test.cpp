#include "objectmodel/values/kvfqual.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnassert.h"

namespace {

// ---- record trees as the client API hands them out: every block the API's own ----

template <class T>
T* ApiRecord()
{
    return static_cast<T*>(KivApiAlloc(sizeof(T)));
}

KivValueStruct ApiInt(int32_t number)
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_INTEGER;
    value.u.intVal = number;
    return value;
}

KivValueStruct ApiChar(const char* text)
{
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_CHAR;
    value.u.charVal = KivApiStrDup(text);
    return value;
}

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

KivFieldValueOrArithStruct Field(uint32_t tag, uint32_t id)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = tag;
    operand.u.fieldId = id;
    return operand;
}

KivFieldValueOrArithStruct Value(const KivValueStruct& value)
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_VALUE;
    operand.u.value = value;
    return operand;
}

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

KivQualifierStruct* Rel(uint32_t operation, const KivFieldValueOrArithStruct& left,
                        const KivFieldValueOrArithStruct& right)
{
    auto* node = ApiRecord<KivQualifierStruct>();
    node->operation = KIV_COND_OP_REL_OP;
    node->u.relOp = ApiRecord<KivRelOpStruct>();
    node->u.relOp->operation = operation;
    node->u.relOp->operandLeft = left;
    node->u.relOp->operandRight = right;
    return node;
}

KivFieldValueOrArithStruct Query()
{
    KivFieldValueOrArithStruct operand{};
    operand.tag = KIV_OPERAND_QUERY;
    operand.u.queryValue = ApiRecord<KivQueryValueStruct>();
    std::strcpy(operand.u.queryValue->schema, "Orders");
    std::strcpy(operand.u.queryValue->server, "srv1");
    operand.u.queryValue->qualifier = Rel(6, Field(1, 2), Value(ApiChar("x")));
    operand.u.queryValue->valueField = 8;
    operand.u.queryValue->multiMatchCode = 2;
    return operand;
}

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
    KivValueStruct none{};
    return Node(
        KIV_COND_OP_AND,
        Node(KIV_COND_OP_OR, Rel(1, Field(1, 7), Value(ApiInt(3))), Rel(2, Field(50, 8), Field(51, 9))),
        Node(KIV_COND_OP_AND,
             Node(KIV_COND_OP_NOT, Rel(3, Field(99, 10), Arith(1, Field(1, 1), Value(ApiInt(25))))),
             Node(KIV_COND_OP_OR,
                  Node(KIV_COND_OP_AND, Rel(4, StatHistory(3, 1), Number(42)),
                       Rel(5, Arith(6, Value(none), Arith(4, Value(ApiInt(9)), Field(1, 2))), Query())),
                  Node(KIV_COND_OP_AND, Rel(7, Currency(6, 12, 4, "USD"), Value(ApiChar("a%"))),
                       Node(KIV_COND_OP_AND, Rel(8, Field(1, 3), ValueSet()),
                            Node(KIV_COND_OP_OR, Node(KIV_COND_OP_OR, FieldQualifier(536870913), Node(0)),
                                 Node(KIV_COND_OP_AND, Rel(1, Currency(56, 13, 1, ""), Currency(54, 14, 2, "")),
                                      Rel(2, Currency(55, 15, 3, ""), Value(none)))))))));
}

// ---- a record tree read back as text, field by field ----

std::string Describe(const KivValueStruct& value)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        return "null";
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

std::string Describe(const KivQualifierStruct* node);

std::string Describe(const KivFieldValueOrArithStruct& operand)
{
    const std::string tag = std::to_string(operand.tag) + ":";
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
        return tag + std::to_string(operand.u.currencyField->fieldId) + "." +
               std::to_string(operand.u.currencyField->partTag) + operand.u.currencyField->currencyCode;
    default:
        return tag + "?";
    }
}

std::string Describe(const KivQualifierStruct* node)
{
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
protected:
    void SetUp() override { CGNAssert::Instance()->ResetReports(); }
};

// Read from the API, every kind keeps its operation, tag and payload through the cached
// form, the copied form, a copy of the tree, and a deep copy of the records (what a server
// keeps) read back again; nothing of the API's own blocks is kept or lost.
TEST_F(QualifierApi, EveryKindSurvivesEveryConversion)
{
    const std::size_t before = KivApiOutstandingBlocks();
    KivQualifierStruct* record = EveryKind();
    const std::string expected = Describe(record);
    ASSERT_NE(expected.find("5:{int 1;\"two\";10.50 EUR @86400 12.00 USD;}"), std::string::npos) << expected;

    auto qualifier = std::make_unique<CKivQualifierStruct>();
    ASSERT_TRUE(qualifier->SetFromApi(record));
    ClientApiFreeQualifier(record, true);
    EXPECT_EQ(KivApiOutstandingBlocks(), before);

    EXPECT_EQ(Describe(qualifier->GetApiQualifier()), expected);
    KivQualifierStruct copied{};
    ASSERT_TRUE(qualifier->CopyToApi(&copied));
    EXPECT_EQ(Describe(&copied), expected);

    auto copy = std::make_unique<CKivQualifierStruct>(*qualifier);
    qualifier.reset();
    KivQualifierStruct kept{};
    ASSERT_TRUE(CopyKivQualifierStruct(&kept, copy->GetApiQualifier()));
    copy.reset();
    EXPECT_EQ(Describe(&kept), expected);

    CKivQualifierStruct back;
    ASSERT_TRUE(back.SetFromApi(&kept));
    ClientApiFreeQualifier(&kept, false);
    EXPECT_EQ(Describe(back.GetApiQualifier()), expected);
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);
}

TEST_F(QualifierApi, MissingChildrenAndUnaryMinus)
{
    KivQualifierStruct* record = Node(KIV_COND_OP_AND, Rel(1, Field(1, 7), Value(ApiInt(3))), nullptr);
    CKivQualifierStruct qualifier;
    ASSERT_TRUE(qualifier.SetFromApi(record));
    ClientApiFreeQualifier(record, true);
    ASSERT_NE(qualifier.GetRight(), nullptr);
    EXPECT_EQ(qualifier.GetRight()->GetOperation(), KIV_COND_OP_NONE);

    // Unary minus carries no left operand, from the API or through a copy.
    KivFieldValueOrArithStruct minus = Arith(6, Field(1, 4), Value(ApiInt(5)));
    CKivFieldValueOrArithStruct operand;
    ASSERT_TRUE(operand.SetFromApi(minus));
    ClientApiFreeQualifierOperand(&minus, false);
    ASSERT_NE(operand.GetArith(), nullptr);
    EXPECT_EQ(operand.GetArith()->GetOperation(), KIV_ARITH_OP_NEGATE);
    EXPECT_EQ(operand.GetArith()->GetLeft().GetKind(), KIV_OPERAND_KIND_VALUE);
    EXPECT_TRUE(operand.GetArith()->GetLeft().GetValue()->IsNull());

    CKivArithOpStruct negate;
    negate.SetLeftValue(CKivValueStruct());
    CKivFieldValueOrArithStruct field;
    field.SetField(4);
    negate.SetLeft(field);
    negate.SetRight(field);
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
        value.SetIntegerValue(number);
        values.AddValue(value);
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
    qualifier.SetOperation(KIV_COND_OP_REL_OP);
    *qualifier.GetRelOp() = relation;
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
    tree.SetOr(tree, *tree.GetLeft());
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "OR(AND(FIELD(5), FIELD(5)), FIELD(5))");
    tree.SetNot(*tree.GetLeft()->GetRight());
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "NOT(FIELD(5))");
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
    operand.CopyFrom(operand.GetArith()->GetRight());
    ASSERT_NE(operand.GetValue(), nullptr);
    EXPECT_EQ(operand.GetValue()->GetIntValue(), 2);

    CKivRelOpStruct relation;
    relation.SetLess(relation.GetRight(), relation.GetLeft());
    relation = relation;
    EXPECT_EQ(relation.GetOperation(), KIV_REL_OP_LESS);

    tree.SetOperation(KIV_COND_OP_OR);
    ASSERT_NE(tree.GetLeft(), nullptr);
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "OR((), ())");
    tree.Clear();
    EXPECT_EQ(Describe(tree.GetApiQualifier()), "()");
}

TEST_F(QualifierApi, UnknownOperationsAndTagsAreRefused)
{
    KivQualifierStruct unknown{};
    unknown.operation = 9;
    CKivQualifierStruct qualifier;
    qualifier.SetFieldQualifier(4);
    EXPECT_FALSE(qualifier.SetFromApi(&unknown));
    EXPECT_EQ(qualifier.GetOperation(), KIV_COND_OP_FROM_FIELD);

    for (uint32_t tag : {7u, 49u, 100u}) {
        SCOPED_TRACE(tag);
        CKivFieldValueOrArithStruct operand;
        EXPECT_FALSE(operand.SetFromApi(Field(tag, 1)));
    }
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 4);

    KivQualifierStruct* badRelation = Rel(9, Field(1, 1), Field(1, 2));
    EXPECT_FALSE(qualifier.SetFromApi(badRelation));
    ClientApiFreeQualifier(badRelation, true);

    CKivQueryValueStruct query;
    query.SetMultiMatchCode(3);
    KivQueryValueStruct out{};
    EXPECT_FALSE(query.CopyToApi(&out));

    CKivQualifierStruct odd;
    odd.SetOperation(7);
    KivQualifierStruct copied{};
    EXPECT_FALSE(odd.CopyToApi(&copied));
    EXPECT_EQ(odd.GetApiQualifier()->operation, KIV_COND_OP_NONE);
}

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
    KivQualifierStruct* deepest = NestedNots(KIV_QUALIFIER_MAX_DEPTH);
    KivQualifierStruct* tooDeep = NestedNots(KIV_QUALIFIER_MAX_DEPTH + 1);

    CKivQualifierStruct qualifier;
    EXPECT_TRUE(qualifier.SetFromApi(deepest));
    EXPECT_FALSE(qualifier.SetFromApi(tooDeep));

    KivQualifierStruct copy{};
    EXPECT_TRUE(CopyKivQualifierStruct(&copy, deepest));
    ClientApiFreeQualifier(&copy, false);
    EXPECT_FALSE(CopyKivQualifierStruct(&copy, tooDeep));
    ClientApiFreeQualifier(&copy, false);

    // Arithmetic nests too.
    KivFieldValueOrArithStruct arith = Value(ApiInt(1));
    for (int i = 0; i <= KIV_QUALIFIER_MAX_DEPTH; ++i) {
        arith = Arith(1, arith, Field(1, 1));
    }
    CKivFieldValueOrArithStruct operand;
    EXPECT_FALSE(operand.SetFromApi(arith));
    ClientApiFreeQualifierOperand(&arith, false);
    ClientApiFreeQualifier(deepest, true);
    ClientApiFreeQualifier(tooDeep, true);
}

} // namespace
