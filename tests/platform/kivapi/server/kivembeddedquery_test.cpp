/*
 * Checks how the embedded server compares values and runs queries over a form's entries, with no
 * server or session involved. Small builders make values of each kind, a table compares pairs of
 * them in both directions, and a form with four decimal amounts is then filtered, sorted and cut
 * to a window. The amounts are chosen so that an evaluation by way of doubles would give other
 * results.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/server/kivembeddedquery.h"

namespace kivembeddedquery_test {

// The number stays text, so digits that a double would round away reach the comparison.
CKivEmbeddedProp Decimal(const std::string& text)
{
    CKivEmbeddedProp value;
    value.dataType = KIV_DATA_TYPE_DECIMAL;
    value.text = text;
    return value;
}

// Unsigned kinds pass their bits as a signed number: -1 with KIV_DATA_TYPE_ULONG stands for
// 4294967295, which the table compares with the decimal of that value.
CKivEmbeddedProp Word(uint32_t type, int32_t number)
{
    CKivEmbeddedProp value;
    value.dataType = type;
    value.number = number;
    return value;
}

CKivEmbeddedProp Real(double real)
{
    CKivEmbeddedProp value;
    value.dataType = KIV_DATA_TYPE_REAL;
    value.real = real;
    return value;
}

CKivEmbeddedProp Text(const std::string& text)
{
    CKivEmbeddedProp value;
    value.dataType = KIV_DATA_TYPE_CHAR;
    value.text = text;
    return value;
}

struct CompareCase
{
    const char* what;
    CKivEmbeddedProp left;
    CKivEmbeddedProp right;
    // Negative, zero or positive order of left against right as -1, 0 or 1; empty when the two
    // cannot be compared, as with a text and a number.
    std::optional<int> order;
};

// Decimals compare exactly, with each other and with the kinds of the 32-bit word (unsigned
// kinds read unsigned); a real against a decimal compares as doubles; a null only equals a null.
TEST(KivEmbeddedQuery, ValuesCompareByKind)
{
    const CompareCase cases[] = {
        {"decimals beyond a double", Decimal("12345678901234567890.1"), Decimal("12345678901234567890.2"), -1},
        {"decimal trailing zeros", Decimal("1.50"), Decimal("1.5"), 0},
        {"decimal and integer", Decimal("2147483647.5"), Word(KIV_DATA_TYPE_INTEGER, 2147483647), 1},
        {"decimal and unsigned", Decimal("4294967295"), Word(KIV_DATA_TYPE_ULONG, -1), 0},
        {"decimal and negative integer", Decimal("-3"), Word(KIV_DATA_TYPE_INTEGER, -2), -1},
        {"decimal and real", Decimal("0.5"), Real(0.25), 1},
        {"enumerations unsigned", Word(KIV_DATA_TYPE_ENUM, -1), Word(KIV_DATA_TYPE_INTEGER, 1), 1},
        {"texts by bytes", Text("abc"), Text("abd"), -1},
        {"text and number", Text("1"), Word(KIV_DATA_TYPE_INTEGER, 1), std::nullopt},
        {"null and value", CKivEmbeddedProp(), Decimal("0"), std::nullopt},
        {"two nulls", CKivEmbeddedProp(), CKivEmbeddedProp(), 0},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KivEmbeddedCompare(c.left, c.right), c.order);
        // Swapping the sides must turn -1 into 1 and back, while 0 and "no order" stay as they
        // are.
        const std::optional<int> reverse = c.order ? std::optional<int>(-*c.order) : std::nullopt;
        EXPECT_EQ(KivEmbeddedCompare(c.right, c.left), reverse);
    }
}

// A query on a decimal field tells apart values that doubles round together, sorts them in
// their exact order and cuts the window after sorting.
TEST(KivEmbeddedQuery, DecimalFieldsAreQueriedAndSortedExactly)
{
    constexpr uint32_t kAmount = 536870913;
    CKivEmbeddedForm form;
    form.name = "Ledger";
    form.fields.push_back({kAmount, "Amount", KIV_DATA_TYPE_DECIMAL});
    // Above 2^53 neighbouring doubles are 2 apart, so 9007199254740993.25, .5 and .75 all round to
    // 9007199254740994, and so does the bound .3. Compared as doubles, none would be greater than
    // the bound and their order would be lost.
    for (const char* amount : {"9007199254740993.5", "9007199254740993.25", "9007199254740993.75", "1"}) {
        CKivEmbeddedEntry entry;
        // The amount doubles as the entry's id, so the expected results below can be read as
        // amounts.
        entry.id = amount;
        CKivEmbeddedProp value = Decimal(amount);
        value.id = kAmount;
        entry.values[kAmount] = value;
        form.entries.push_back(entry);
    }

    // The relation points to this buffer, the qualifier to the relation and the sort list to its
    // key, so all of them have to live until the last query has run.
    char bound[] = "9007199254740993.3";
    KivRelOpStruct relation{};
    relation.operation = KIV_REL_OP_GREATER;
    relation.operandLeft.tag = KIV_OPERAND_FIELD;
    relation.operandLeft.u.fieldId = kAmount;
    relation.operandRight.tag = KIV_OPERAND_VALUE;
    relation.operandRight.u.value.dataType = KIV_DATA_TYPE_DECIMAL;
    relation.operandRight.u.value.u.decimalVal = bound;
    KivQualifierStruct qualifier{};
    qualifier.operation = KIV_COND_OP_REL_OP;
    qualifier.u.relOp = &relation;
    KivSortStruct key{kAmount, KIV_SORT_DESCENDING};
    KivSortList sort{1, &key};

    // Runs one query and returns the ids in the order found. The found pointers lead to entries of
    // the form, which must not change in the meantime.
    const auto ids = [&](const CKivEmbeddedQuery& query, uint32_t& matches) {
        std::vector<const CKivEmbeddedEntry*> found;
        CKivEmbeddedReply reply;
        EXPECT_TRUE(KivEmbeddedRunQuery(form, query, found, matches, reply));
        std::vector<std::string> out;
        for (const CKivEmbeddedEntry* entry : found) {
            out.push_back(entry->id);
        }
        return out;
    };
    uint32_t matches = 0;
    // A start and a limit of 0 cut nothing off: both amounts above .3 come back, the larger first.
    EXPECT_EQ(ids({&qualifier, &sort, 0, 0}, matches),
        (std::vector<std::string>{"9007199254740993.75", "9007199254740993.5"}));
    EXPECT_EQ(matches, 2u);
    // Without a qualifier all four match, in the order .75, .5, .25, 1. Skipping one and taking
    // two leaves .5 and .25; a window cut before sorting would have given .25 and .75.
    EXPECT_EQ(ids({nullptr, &sort, 1, 2}, matches),
        (std::vector<std::string>{"9007199254740993.5", "9007199254740993.25"}));
    // The count covers all matches, not only the two in the window.
    EXPECT_EQ(matches, 4u);
}

}  // namespace kivembeddedquery_test
