#include "objectmodel/values/kvfqual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/values/kiventrylist.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/qualifierbuilders.h"

namespace kvfqualeval_test {

using namespace qualtest;

CKivFieldValueOrArithStruct Int(int32_t n)
{
    CKivValueStruct value;
    value.SetIntegerValue(n);
    return Value(value);
}

CKivFieldValueOrArithStruct Text(const char* text)
{
    CKivValueStruct value;
    value.SetCharValue(text, false);
    return Value(value);
}

class QualifierEvaluation : public ::testing::Test
{
protected:
    void SetUp() override { CGNAssert::Instance()->ResetReports(); }
    int Reports() const { return CGNAssert::Instance()->GetReportCount(); }
};

TEST_F(QualifierEvaluation, Relations)
{
    struct Case {
        const char* name;
        CKivQualifierStruct qualifier;
        bool withCase;
        bool withoutCase;
    };
    const std::vector<Case> cases = {
        {"empty", CKivQualifierStruct(), true, true},
        {"2 = 2", Relation(KIV_REL_OP_EQUAL, Int(2), Int(2)), true, true},
        {"2 > 1", Relation(KIV_REL_OP_GREATER, Int(2), Int(1)), true, true},
        {"2 >= 2", Relation(KIV_REL_OP_GREATER_EQUAL, Int(2), Int(2)), true, true},
        {"1 < 2", Relation(KIV_REL_OP_LESS, Int(1), Int(2)), true, true},
        {"3 <= 2", Relation(KIV_REL_OP_LESS_EQUAL, Int(3), Int(2)), false, false},
        {"1 != 2", Relation(KIV_REL_OP_NOT_EQUAL, Int(1), Int(2)), true, true},
        {"abc = ABC", Relation(KIV_REL_OP_EQUAL, Text("abc"), Text("ABC")), false, true},
        {"abc != ABC", Relation(KIV_REL_OP_NOT_EQUAL, Text("abc"), Text("ABC")), true, false},
        {"abc >= ABC", Relation(KIV_REL_OP_GREATER_EQUAL, Text("abc"), Text("ABC")), true, true},
        {"abd > ABC", Relation(KIV_REL_OP_GREATER, Text("abd"), Text("ABC")), true, true},
        {"abc > ABD", Relation(KIV_REL_OP_GREATER, Text("abc"), Text("ABD")), true, false},
        {"ABD < abc", Relation(KIV_REL_OP_LESS, Text("ABD"), Text("abc")), true, false},
        {"abc LIKE A%", Relation(KIV_REL_OP_LIKE, Text("abc"), Text("A%")), false, true},
        {"abc LIKE [a-b]_c", Relation(KIV_REL_OP_LIKE, Text("abc"), Text("[a-b]_c")), true, true},
        {"5 LIKE 5", Relation(KIV_REL_OP_LIKE, Int(5), Int(5)), false, false},
        {"field = value", Relation(KIV_REL_OP_EQUAL, Field(7), Int(2)), false, false},
        {"field != value", Relation(KIV_REL_OP_NOT_EQUAL, Field(7), Int(2)), true, true},
        {"field = same field", Relation(KIV_REL_OP_EQUAL, Field(7), Field(7)), true, true},
        {"field > field", Relation(KIV_REL_OP_GREATER, Field(8), Field(7)), false, false},
        {"not", Not(Relation(KIV_REL_OP_EQUAL, Int(1), Int(2))), true, true},
        {"and", And(Relation(KIV_REL_OP_EQUAL, Int(1), Int(1)), Relation(KIV_REL_OP_EQUAL, Text("a"), Text("A"))),
         false, true},
        {"or", Or(Relation(KIV_REL_OP_EQUAL, Int(1), Int(2)), Relation(KIV_REL_OP_EQUAL, Text("a"), Text("A"))),
         false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.qualifier.Evaluate(false), c.withCase) << c.name;
        EXPECT_EQ(c.qualifier.Evaluate(true), c.withoutCase) << c.name;
    }
    EXPECT_EQ(Reports(), 0);

    CKivQualifierStruct fieldQualifier;
    fieldQualifier.SetFieldQualifier(7);
    EXPECT_FALSE(fieldQualifier.Evaluate(false));
}

TEST_F(QualifierEvaluation, InIsRefusedAndAndOrStopEarly)
{
    ExpectAssertReports();
    const CKivQualifierStruct in = Relation(KIV_REL_OP_IN, Int(1), Int(1));
    EXPECT_FALSE(in.Evaluate(false));
    EXPECT_EQ(Reports(), 1);

    CGNAssert::Instance()->ResetReports();
    const CKivQualifierStruct no = Relation(KIV_REL_OP_EQUAL, Int(1), Int(2));
    const CKivQualifierStruct yes = Relation(KIV_REL_OP_EQUAL, Int(1), Int(1));
    EXPECT_FALSE(And(no, in).Evaluate(false));
    EXPECT_TRUE(Or(yes, in).Evaluate(false));
    EXPECT_EQ(Reports(), 0);  // the IN relation was never evaluated
    EXPECT_FALSE(Or(no, in).Evaluate(false));
    EXPECT_EQ(Reports(), 1);
}

TEST_F(QualifierEvaluation, StructuralEquality)
{
    const CKivQualifierStruct a = Relation(KIV_REL_OP_EQUAL, Field(7), Int(2));
    const CKivQualifierStruct b = Relation(KIV_REL_OP_EQUAL, Field(8), Int(2));
    const CKivQualifierStruct tree = And(a, Not(b));
    CKivQualifierStruct fieldQualifier;
    fieldQualifier.SetFieldQualifier(7);
    CKivQualifierStruct otherField;
    otherField.SetFieldQualifier(8);
    struct Case {
        const char* name;
        CKivQualifierStruct x;
        CKivQualifierStruct y;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"empty", CKivQualifierStruct(), CKivQualifierStruct(), true},
        {"same tree", tree, CKivQualifierStruct(tree), true},
        {"operation", And(a, b), Or(a, b), false},
        {"a child", And(a, Not(b)), And(a, Not(a)), false},
        {"operand kind", Relation(KIV_REL_OP_EQUAL, Field(2), Int(2)), Relation(KIV_REL_OP_EQUAL, Int(2), Int(2)), false},
        {"relation", Relation(KIV_REL_OP_LESS, Field(7), Int(2)), a, false},
        {"value case counts", Relation(KIV_REL_OP_EQUAL, Field(7), Text("a")), Relation(KIV_REL_OP_EQUAL, Field(7), Text("A")),
         false},
        {"arithmetic", Relation(KIV_REL_OP_EQUAL, Arith(KIV_ARITH_OP_ADD, Field(7), Int(1)), Int(2)),
         Relation(KIV_REL_OP_EQUAL, Arith(KIV_ARITH_OP_ADD, Field(7), Int(1)), Int(2)), true},
        {"arithmetic operation", Relation(KIV_REL_OP_EQUAL, Arith(KIV_ARITH_OP_ADD, Field(7), Int(1)), Int(2)),
         Relation(KIV_REL_OP_EQUAL, Arith(KIV_ARITH_OP_SUBTRACT, Field(7), Int(1)), Int(2)), false},
        {"field qualifier", fieldQualifier, otherField, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x.Equals(c.y), c.equal) << c.name;
        EXPECT_EQ(c.y.Equals(c.x), c.equal) << c.name;
    }
    EXPECT_TRUE(tree.Equals(tree));
    EXPECT_EQ(Reports(), 0);
}

std::vector<uint32_t> Ids(const CKivFieldValueOrArithStruct& operand, CKivInternalIdList& list)
{
    operand.GetReferencedFieldIds(list);
    std::vector<uint32_t> ids;
    for (int i = 0; i < list.GetCount(); ++i)
        ids.push_back(list.GetAt(i)->GetId());
    return ids;
}

TEST_F(QualifierEvaluation, ReferencedFieldIds)
{
    CKivInternalIdList list;
    CKivInternalId stale;
    stale.SetId(99);
    EXPECT_TRUE(list.Add(stale));
    EXPECT_EQ(Ids(Arith(KIV_ARITH_OP_ADD, Field(7), Field(7)), list), std::vector<uint32_t>{7});
    EXPECT_EQ(Ids(Arith(KIV_ARITH_OP_MULTIPLY, Arith(KIV_ARITH_OP_ADD, Field(3), Field(4)), Field(5)), list),
              (std::vector<uint32_t>{5, 4, 3}));
    // A unary minus has its right operand alone.
    EXPECT_EQ(Ids(Arith(KIV_ARITH_OP_NEGATE, Field(9), Field(3)), list), std::vector<uint32_t>{3});
    EXPECT_EQ(Ids(Arith(KIV_ARITH_OP_ADD, Field(7), Int(5)), list), std::vector<uint32_t>{7});

    CKivFieldValueOrArithStruct history;
    history.SetStatHistory(2, 1);
    EXPECT_EQ(Ids(history, list), std::vector<uint32_t>{15});
    CKivFieldValueOrArithStruct part;
    part.SetCurrencyField(12, 1, "USD");
    EXPECT_EQ(Ids(part, list), std::vector<uint32_t>{12});
    EXPECT_EQ(Reports(), 0);

    ExpectAssertReports();
    CKivFieldValueOrArithStruct query;
    query.SetQuery(CKivQueryValueStruct());
    EXPECT_TRUE(Ids(query, list).empty());
    EXPECT_EQ(Reports(), 1);
}

// ---- building from entry ids ----

CKivEntryListList Rows(int count)
{
    CKivEntryListList rows;
    for (int i = 1; i <= count; ++i) {
        CKivEntryId id;
        id.FromText(CGNString(std::to_string(i).c_str()));
        KivEntryListStruct record{*id.GetApi(), const_cast<char*>("row")};
        EXPECT_TRUE(rows.InsertAt(rows.GetCount(), CKivEntryListRow(record)));
    }
    return rows;
}

// The tree with each leaf as its entry id: "(1 (2 3))".
std::string Shape(const CKivQualifierStruct& node)
{
    if (node.GetOperation() == KIV_COND_OP_OR)
        return "(" + Shape(*node.GetLeft()) + " " + Shape(*node.GetRight()) + ")";
    if (node.GetOperation() != KIV_COND_OP_REL_OP)
        return "?";
    const CKivRelOpStruct& relation = *node.GetRelOp();
    if (relation.GetOperation() != KIV_REL_OP_EQUAL || relation.GetLeft().GetFieldId() != 1)
        return "?";
    return relation.GetRight().GetValue()->GetCharValue();
}

int Depth(const CKivQualifierStruct& node)
{
    if (node.GetOperation() != KIV_COND_OP_OR)
        return 0;
    return 1 + std::max(Depth(*node.GetLeft()), Depth(*node.GetRight()));
}

void Leaves(const CKivQualifierStruct& node, std::vector<std::string>& out)
{
    if (node.GetOperation() == KIV_COND_OP_OR) {
        Leaves(*node.GetLeft(), out);
        Leaves(*node.GetRight(), out);
    } else {
        out.push_back(Shape(node));
    }
}

TEST(QualifierBuilding, BalancedOrTreeOfEntryIds)
{
    const std::pair<int, const char*> cases[] = {
        {1, "1"},
        {2, "(1 2)"},
        {3, "(1 (2 3))"},
        {4, "((1 2) (3 4))"},
        {5, "((1 2) (3 (4 5)))"},
        {6, "((1 2) ((3 4) (5 6)))"},
        {8, "(((1 2) (3 4)) ((5 6) (7 8)))"},
        {9, "(((1 2) (3 4)) ((5 6) (7 (8 9))))"},
    };
    for (const auto& [count, shape] : cases) {
        CKivQualifierStruct qualifier;
        EXPECT_TRUE(qualifier.BuildFromEntryIds(Rows(count))) << count;
        EXPECT_EQ(Shape(qualifier), shape) << count;
    }

    CKivQualifierStruct qualifier = Or(CKivQualifierStruct(), CKivQualifierStruct());
    EXPECT_TRUE(qualifier.BuildFromEntryIds(Rows(0)));
    EXPECT_EQ(qualifier.GetOperation(), KIV_COND_OP_NONE);

    // A multi-part id is written with its parts joined by '|'.
    CKivEntryId id;
    id.FromText(CGNString("000000000000001|000000000000002"));
    KivEntryListStruct record{*id.GetApi(), const_cast<char*>("row")};
    CKivQualifierStruct leaf;
    leaf.SetEntryIdEquals(CKivEntryListRow(record));
    EXPECT_EQ(Shape(leaf), "000000000000001|000000000000002");
}

TEST(QualifierBuilding, TooManyEntryIdsAreReported)
{
    CKivQualifierStruct qualifier;
    EXPECT_TRUE(qualifier.BuildFromEntryIds(Rows(KIV_QUALIFIER_MAX_ENTRY_IDS)));
    EXPECT_EQ(Depth(qualifier), 12);

    EXPECT_FALSE(qualifier.BuildFromEntryIds(Rows(3500)));
    std::vector<std::string> leaves;
    Leaves(qualifier, leaves);
    ASSERT_EQ(leaves.size(), 3000u);
    EXPECT_EQ(leaves.front(), "1");
    EXPECT_EQ(leaves.back(), "3000");
    EXPECT_TRUE(std::is_sorted(leaves.begin(), leaves.end(),
                               [](const std::string& x, const std::string& y) { return std::stoi(x) < std::stoi(y); }));
    EXPECT_EQ(Depth(qualifier), 12);
}

}  // namespace kvfqualeval_test
