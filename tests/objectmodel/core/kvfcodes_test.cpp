/*
 * Checks the code-pair tables that translate between a program value (ours) and an API code (api).
 * The tests share one helper, which walks a table, looks every pair up in both directions and
 * gathers the values and codes seen in two sets, so that a repeated entry fails. Some tests add
 * what the walk cannot show: a fixed code, agreement between two tables, or the answer for a code
 * outside the table.
 */
#include <set>
#include <span>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcodes.h"
#include "objectmodel/definitions/kvfactn.h"
#include "objectmodel/definitions/kvfassign.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/values/kvfqual.h"

namespace kvfcodes_test {

// Passed as the fallback of the lookups, so a miss shows as this value and no table may hold it as
// a real entry.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Each value and each code stands once, and every pair reads back both ways.
void ExpectRoundTrip(std::span<const CKivCodePair> table)
{
    std::set<uint32_t> ours;
    std::set<uint32_t> api;
    for (const CKivCodePair& pair : table) {
        SCOPED_TRACE(pair.api);
        EXPECT_TRUE(ours.insert(pair.ours).second) << "our value twice: " << pair.ours;
        EXPECT_TRUE(api.insert(pair.api).second) << "code twice";
        EXPECT_EQ(KivCodeFromApi(table, pair.api, kNone), pair.ours);
        EXPECT_EQ(KivCodeToApi(table, pair.ours, kNone), pair.api);
        EXPECT_TRUE(KivCodeIsKnown(table, pair.api));
    }
    // The key is one less than the fallback, so a result of kNone can only be the fallback and not
    // the key handed back.
    EXPECT_EQ(KivCodeFromApi(table, kNone - 1, kNone), kNone);
    EXPECT_EQ(KivCodeToApi(table, kNone - 1, kNone), kNone);
}

TEST(KivCodeTables, QualifierOperandKindsRoundTrip)
{
    ExpectRoundTrip(kKivOperandKindTags);
}

TEST(KivCodeTables, ArithmeticOperationsRoundTrip)
{
    ExpectRoundTrip(kKivArithOpCodes);
    EXPECT_EQ(KivCodeToApi(kKivArithOpCodes, KIV_ARITH_OP_NEGATE, kNone), 6u);
}

TEST(KivCodeTables, QueryMultiMatchCodesRoundTrip)
{
    ExpectRoundTrip(kKivQueryMultiMatchCodes);
}

TEST(KivCodeTables, AssignmentFieldTagsRoundTrip)
{
    ExpectRoundTrip(kKivAssignFieldTags);
}

TEST(KivCodeTables, NoMatchOptionsRoundTrip)
{
    ExpectRoundTrip(kKivNoMatchCodes);
}

TEST(KivCodeTables, MultiMatchOptionsRoundTrip)
{
    ExpectRoundTrip(kKivMultiMatchCodes);
    // The SQL part's codes are the field part's, read the same way.
    ExpectRoundTrip(kKivSqlMultiMatchCodes);
    for (const CKivCodePair& pair : kKivSqlMultiMatchCodes) {
        EXPECT_EQ(KivCodeFromApi(kKivMultiMatchCodes, pair.api, kNone), pair.ours) << pair.api;
    }
}

TEST(KivCodeTables, FieldKindDataTypesRoundTrip)
{
    ExpectRoundTrip(kKivFieldKindDataTypes);
}

TEST(KivCodeTables, AccessOptionsRoundTrip)
{
    ExpectRoundTrip(kKivAccessOptionCodes);
    // 9 stands for a code outside the table: reading it gives the no-change option and writing it
    // gives 0.
    EXPECT_EQ(CKivChangeFieldAction::AccessFromRecord(9), KIV_ACCESS_NO_CHANGE);
    EXPECT_EQ(CKivChangeFieldAction::AccessToRecord(9), 0u);
}

TEST(KivCodeTables, FunctionCodesRoundTrip)
{
    ExpectRoundTrip(kKivFunctionCodes);
    EXPECT_FALSE(KivCodeIsKnown(kKivFunctionCodes, 47));
    EXPECT_FALSE(KivCodeIsKnown(kKivFunctionCodes, 48));
}

}  // namespace kvfcodes_test
