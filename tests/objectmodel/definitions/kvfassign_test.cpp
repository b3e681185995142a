/*
 * Checks CKivAssignStruct, a tree of values, fields, processes, arithmetic, functions, DDE and
 * SQL, in its text form and its API record form. Texts go in through ReadText and records through
 * SetFromApi; Describe turns the resulting tree into one string for comparison, and CopyTo turns
 * it back into a record that ExpectSameRecord compares by following pointers. Codes differ between
 * the API and the object, so expected strings show the internal numbers. A filled record points
 * into buffers held by the assignment that filled it, and so it may be used only until that
 * assignment is filled again, changed, freed or destroyed.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/definitions/kvfassign.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/exactcopy.h"

namespace kvfassign_test {

std::string Counted(const std::string& text)
{
    return std::to_string(text.size()) + "\\" + text + "\\";
}

std::string Describe(const CKivAssignStruct& assign);

// Prints the internal codes, not those of the text: no-match 2 in a text appears as nm1. The parts
// that depend on the tag are added only for the tags that have them.
std::string DescribeField(const CKivAssignFieldStruct& f)
{
    std::string out = "field(" + std::string(f.GetServer()) + "," + f.GetSchema() + ",tag" +
                      std::to_string(f.GetTag()) + ",id" + std::to_string(f.GetFieldId()) + ",nm" +
                      std::to_string(f.GetNoMatchOption()) + ",mm" + std::to_string(f.GetMultiMatchOption());
    if (f.GetTag() == KIV_ASSIGN_FIELD_TAG_STAT_HISTORY) {
        out += ",sh" + std::to_string(f.GetStatHistory().GetEnum()) + "/" + std::to_string(f.GetStatHistory().GetIndex());
    }
    if (f.GetTag() == KIV_ASSIGN_FIELD_TAG_CURRENCY || f.GetTag() == KIV_ASSIGN_FIELD_TAG_CURRENCY_56) {
        out += ",cp" + std::to_string(f.GetCurrencyPart().GetSecond()) + f.GetCurrencyPart().GetCode();
    }
    // Only a qualifier that names a field is shown. One with another operation leaves no trace in
    // the string, so a test of such a qualifier would need its own check.
    if (f.GetQualifier() != nullptr && f.GetQualifier()->GetOperation() == KIV_COND_OP_FROM_FIELD) {
        out += ",q" + std::to_string(f.GetQualifier()->GetFieldId());
    }
    return out + ")";
}

std::string Describe(const CKivAssignStruct& assign)
{
    switch (assign.GetKind()) {
    case KIV_ASSIGN_TYPE_NONE:
        return "none";
    case KIV_ASSIGN_TYPE_VALUE: {
        const CKivValueStruct& v = *assign.GetValue();
        // Values that are not of character type are printed through their integer, which suits the
        // integer values used here; a new case with another type needs a branch of its own.
        return "value(" + std::to_string(v.GetDataType()) + "," +
               (v.IsCharType() ? std::string(v.GetCharValue()) : std::to_string(v.GetIntValue())) + ")";
    }
    case KIV_ASSIGN_TYPE_FIELD:
        return DescribeField(*assign.GetField());
    case KIV_ASSIGN_TYPE_PROCESS:
        return "process(" + std::string(assign.GetProcess()) + ")";
    case KIV_ASSIGN_TYPE_ARITH: {
        const CKivArithAssignStruct& a = *assign.GetArith();
        return "arith(" + std::to_string(a.GetOperation()) + "," + Describe(a.GetLeft()) + "," + Describe(a.GetRight()) + ")";
    }
    case KIV_ASSIGN_TYPE_FUNCTION: {
        const CKivFunctionAssignStruct& f = *assign.GetFunction();
        std::string out = "fn(" + std::to_string(f.GetFunctionCode());
        for (uint32_t i = 0; i < f.GetArgumentCount(); ++i) {
            out += "," + Describe(f.GetArgument(i));
        }
        return out + ")";
    }
    case KIV_ASSIGN_TYPE_DDE: {
        const CKivDDEStruct& d = *assign.GetDDE();
        return "dde(" + std::string(d.GetService()) + "," + d.GetTopic().CStr() + "," + std::to_string(d.GetAction()) +
               "," + d.GetFile().CStr() + "," + d.GetCommand().CStr() + "," + d.GetItem().CStr() + ")";
    }
    case KIV_ASSIGN_TYPE_SQL: {
        const CKivSQLAssignStruct& s = *assign.GetSQL();
        return "sql(" + std::string(s.GetServer()) + "," + s.GetCommand().CStr() + "," +
               std::to_string(s.GetValueIndex()) + "," + std::to_string(s.GetNoMatchFlag()) + "," +
               std::to_string(s.GetMultiMatchOption()) + ")";
    }
    default:
        return "?";
    }
}

// The result and the rest count only when ok is true, the status only when it is false; the unused
// ones are left empty or 0.
struct ReadCase
{
    std::string text;
    bool ok;
    std::string result; // Describe() on success
    std::string rest;   // what the cursor stands on on success
    int32_t status;     // the one status number on failure
};

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "104\\6\\";
    }
    return text + "101\\2\\1\\";
}

TEST(KivAssignTest, ReadsEveryKindAndRefusesMalformedTexts)
{
    ExpectAssertReports();
    // One character more than an SQL server name may have here is enough to test: 65 characters
    // are refused with 193 although the count itself is right.
    const std::string longServer(65, 's');
    const std::vector<ReadCase> cases = {
        {"100\\", true, "none", "", 0},
        {"108\\rest", true, "none", "rest", 0},
        {"101\\2\\42\\rest", true, "value(2,42)", "rest", 0},
        {"101\\4\\3\\a\\b\\rest", true, "value(4,a\\b)", "rest", 0},
        {"102\\5\\alpha\\6\\Orders\\1\\536870913\\0\\2\\3\\rest", true, "field(alpha,Orders,tag0,id536870913,nm1,mm2)", "rest", 0},
        {"102\\0\\\\1\\*\\99\\7\\5\\8\\9\\1", true, "field(,*,tag2,id7,nm0,mm0,q8)", "", 0},
        {"102\\0\\\\1\\*\\4\\5l\\2\\0\\4\\7\\", true, "field(,*,tag1,id15,nm4,mm7,sh5/2)", "", 0},
        {"102\\0\\\\1\\*\\56\\8l\\4i\\USD\\0\\3\\5\\", true, "field(,*,tag4,id8,nm5,mm6,cp4USD)", "", 0},
        {"102\\0\\\\1\\*\\6\\9l\\1i\\0\\9\\9\\", true, "field(,*,tag3,id9,nm0,mm3,cp1)", "", 0},
        {"103\\10\\C:\\x\\y.exe\\rest", true, "process(C:\\x\\y.exe)", "rest", 0},
        {"104\\2\\101\\2\\1\\101\\2\\2\\", true, "arith(1,value(2,1),value(2,2))", "", 0},
        {"104\\6\\101\\2\\7\\rest", true, "arith(5,none,value(2,7))", "rest", 0},
        {"105\\49\\2\\101\\2\\1\\101\\2\\2\\", true, "fn(8,value(2,1),value(2,2))", "", 0},
        {"105\\47\\0\\", true, "fn(0)", "", 0},
        {"106\\3\\svc\\5\\topic\\2\\4\\file\\3\\cmd\\4\\item\\rest", true, "dde(svc,topic,2,file,cmd,item)", "rest", 0},
        {"107\\5\\alpha\\8\\SELECT 1\\2\\2\\7\\rest", true, "sql(alpha,SELECT 1,2,1,7)", "rest", 0},
        {"107\\0\\\\0\\\\0\\1\\9", true, "sql(,,0,0,3)", "", 0},
        // malformed
        {"99\\", false, "", "", 191},
        {"abc", false, "", "", 191},
        {"101", false, "", "", 192},
        {"101\\20\\", false, "", "", 402},
        {"101\\4\\9\\abc\\", false, "", "", 402},
        {"102\\5\\alpha\\6\\Orders\\7\\1\\0\\0\\0\\", false, "", "", 194},
        {"102\\70\\" + std::string(70, 'x') + "\\0\\\\1\\1\\0\\0\\0\\", false, "", "", 193},
        {"102\\5\\alpha\\6\\Orders\\1\\5\\", false, "", "", 193},
        {"102\\5\\alpha\\6\\Orders\\1\\5\\0\\2", false, "", "", 193},
        {"102\\5\\alpha\\6\\Orders\\1\\5\\4\\", false, "", "", 402},
        {"102\\0\\\\1\\*\\4\\5", false, "", "", 193},
        {"102\\5\\alpha\\60\\Orders\\1\\5\\0\\2\\3\\", false, "", "", 193},
        {"103\\20\\short\\", false, "", "", 193},
        {"103\\-1\\x\\", false, "", "", 193},
        {"104\\1\\101\\2\\1\\", false, "", "", 191},
        {"105\\1\\3\\101\\2\\5\\", false, "", "", 193},
        {"105\\1\\2\\101\\2\\5\\", false, "", "", 193},
        {"105\\1\\-1\\", false, "", "", 193},
        {"106\\3\\svc\\5\\topic\\2", false, "", "", 193},
        {"106\\3\\svc\\5\\topic\\2\\4\\file\\3\\cmd\\9\\item", false, "", "", 193},
        {"107\\65\\" + longServer + "\\1\\x\\0\\0\\0\\", false, "", "", 193},
        {"107\\5\\alpha\\8\\SELECT 1\\2", false, "", "", 193},
        {"107\\5\\alpha\\8\\SELECT 1\\2\\2", false, "", "", 193},
        {Nested(64), true, "", "", 0},
        {Nested(65), false, "", "", 193},
    };
    for (const ReadCase& c : cases) {
        // Shortened because the nested texts run to several hundred characters.
        SCOPED_TRACE(c.text.substr(0, 80));
        const auto text = ExactCopy(c.text);
        char* cursor = text.get();
        CKivStatusList status;
        CKivAssignStruct assign;
        // Gives the assignment content to lose: a good text must replace it, and a bad one must
        // leave the kind at KIV_ASSIGN_TYPE_NONE instead of the old process.
        assign.SetProcess("held before");
        ASSERT_EQ(assign.ReadText(&cursor, status, 6), c.ok);
        if (c.ok) {
            // An empty result skips the check of the string and also that of the rest; the text
            // with 64 levels uses this.
            if (!c.result.empty()) {
                EXPECT_EQ(Describe(assign), c.result);
                EXPECT_STREQ(cursor, c.rest.c_str());
            }
            EXPECT_EQ(status.GetCount(), 0);
        } else {
            EXPECT_EQ(assign.GetKind(), KIV_ASSIGN_TYPE_NONE);
            // On failure the cursor goes back to the start, even when several parts were read
            // before the fault.
            EXPECT_EQ(cursor, text.get());
            // Exactly one status is allowed, so a fault deep in a nested text must not be recorded
            // again by the levels around it.
            ASSERT_EQ(status.GetCount(), 1);
            EXPECT_EQ(status.GetAt(0)->GetMessageNum(), c.status);
            EXPECT_EQ(status.GetAt(0)->GetMessageType(), CKivStatusStruct::kError);
        }
    }
}

TEST(KivAssignTest, NullCursorIsMalformed)
{
    CKivStatusList status;
    CKivAssignStruct assign;
    char* none = nullptr;
    // A cursor that is null and a missing cursor address are both refused, and each adds its own
    // status to the same list, which is why two are counted.
    EXPECT_FALSE(assign.ReadText(&none, status, 6));
    EXPECT_FALSE(assign.ReadText(nullptr, status, 6));
    ASSERT_EQ(status.GetCount(), 2);
    EXPECT_EQ(status.GetAt(1)->GetMessageNum(), 193);
}

// A process text of the "@server:" form whose command holds backslashes, five numbers and two
// field/value lists (one item, then none).
std::string ProcessWithParts()
{
    return "@srv:x\\" + Counted("C:\\a\\b.exe") + "1\\2\\3\\-4\\5\\" + Counted("1\\7\\2\\42\\") + Counted("0\\");
}

TEST(KivAssignTest, ProcessPartsAreDecodedFromLevelSixAndPastBackslashesInTheCommand)
{
    const std::string process = ProcessWithParts();
    // Level 5 keeps the process as text alone, while level 6 also splits it into parts. The whole
    // text stays available from GetProcess at both levels.
    for (unsigned level : {5u, 6u}) {
        SCOPED_TRACE(level);
        const auto text = ExactCopy("103\\" + Counted(process));
        char* cursor = text.get();
        CKivStatusList status;
        CKivAssignStruct assign;
        ASSERT_TRUE(assign.ReadText(&cursor, status, level));
        EXPECT_STREQ(assign.GetProcess(), process.c_str());
        const CKivCommandParts& parts = assign.GetProcessParts();
        ASSERT_EQ(parts.IsHeld(), level >= 6);
        if (!parts.IsHeld()) {
            continue;
        }
        EXPECT_STREQ(parts.GetCommand(), "C:\\a\\b.exe");
        EXPECT_EQ((std::vector<int32_t>{parts.GetNumber(0), parts.GetNumber(1), parts.GetNumber(2), parts.GetNumber(3),
                                         parts.GetNumber(4)}),
                  (std::vector<int32_t>{1, 2, 3, -4, 5}));
        // Must hold before the first list entry is read below.
        ASSERT_EQ(parts.GetList1().numItems, 1u);
        EXPECT_EQ(parts.GetList1().fieldValueList[0].fieldId, 7u);
        EXPECT_EQ(parts.GetList1().fieldValueList[0].value.u.intVal, 42);
        EXPECT_EQ(parts.GetList2().numItems, 0u);

        // Copies decode their own parts; releasing both frees each list once.
        CKivAssignStruct copy(assign);
        // Assigning an object to itself must not release the parts it is about to copy.
        copy = copy;
        assign.Free();
        // The second call finds an empty assignment and must do nothing. The copy is then checked
        // to show that its lists do not depend on the freed source.
        assign.Free();
        ASSERT_TRUE(copy.GetProcessParts().IsHeld());
        EXPECT_EQ(copy.GetProcessParts().GetList1().numItems, 1u);
    }
}

TEST(KivAssignTest, CommandPartsRefuseMalformedTexts)
{
    // In order: a negative number at the start, a negative command length, a length of 50 with far
    // less text left, no lists after the numbers, a negative length for the second list, and a
    // second list without its closing backslash.
    const std::vector<std::string> texts = {
        "-1\\" + Counted("c") + "1\\2\\3\\" + Counted("0\\") + Counted("0\\"),
        "0\\-1\\c\\1\\2\\3\\" + Counted("0\\") + Counted("0\\"),
        "0\\50\\c\\1\\2\\3\\" + Counted("0\\") + Counted("0\\"),
        "0\\" + Counted("c") + "1\\2\\3",
        "0\\" + Counted("c") + "1\\2\\3\\" + Counted("0\\") + "-2\\0\\\\",
        "0\\" + Counted("c") + "1\\2\\3\\" + Counted("0\\") + "2\\0\\",
    };
    for (const std::string& source : texts) {
        const auto text = ExactCopy(source);
        CKivCommandParts parts;
        // The 3 matches the three numbers between the command and the two lists; the process form
        // above has five.
        EXPECT_FALSE(parts.Decode(text.get(), 3)) << source;
        EXPECT_FALSE(parts.IsHeld());
        // A refused text leaves no list behind, even in the last two cases, where the first list
        // was sound and the fault comes after it.
        EXPECT_EQ(parts.GetList1().fieldValueList, nullptr);
    }
    // A list that does not decode stays empty; the parts are still held.
    const auto text = ExactCopy("0\\" + Counted("c") + "1\\2\\3\\" + Counted("1\\7\\44\\") + Counted("1\\8\\2\\1\\"));
    CKivCommandParts parts;
    ASSERT_TRUE(parts.Decode(text.get(), 3));
    // A bad list costs only its own content: the first one is empty while the second, which comes
    // later in the text, still has its item.
    EXPECT_EQ(parts.GetList1().numItems, 0u);
    EXPECT_EQ(parts.GetList2().numItems, 1u);
}

TEST(KivAssignTest, CodeTablesConvertBothWays)
{
    // One code on its way from the API to the object and back. The last column differs from the
    // first where an unknown code is replaced by a default, such as no-match 9, which is held as 0
    // and returned as 1.
    struct Row
    {
        uint32_t api;
        uint32_t internal;
        uint32_t back;
    };
    const std::vector<Row> noMatch = {{1, 0, 1}, {2, 1, 2}, {3, 5, 3}, {4, 4, 4}, {9, 0, 1}};
    // Codes 5 and 6 change places: API 5 is held as 6 and API 6 as 5. The unknown code 0 is held
    // as 3 and comes back as 4.
    const std::vector<Row> multiMatch = {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 3, 4}, {5, 6, 5}, {6, 5, 6}, {7, 7, 7}, {0, 3, 4}};
    const std::vector<Row> tags = {{1, 0, 1}, {4, 1, 4}, {99, 2, 99}, {6, 3, 6}, {56, 4, 56}};
    KivCurrencyPartStruct part{8, 4, "EUR"};
    for (const Row& tag : tags) {
        // Runs as long as the longer table, eight rounds, and the remainder wraps the shorter one:
        // round 5 pairs multi-match row 5 with no-match row 0. Each tag thus meets every row of
        // both tables.
        for (size_t i = 0; i < std::max(noMatch.size(), multiMatch.size()); ++i) {
            const Row& nm = noMatch[i % noMatch.size()];
            const Row& mm = multiMatch[i % multiMatch.size()];
            KivAssignFieldStruct record{};
            record.tag = tag.api;
            record.noMatchOption = nm.api;
            record.multiMatchOption = mm.api;
            // For these two tags the union holds a pointer to a currency part, so it needs a
            // target before SetFromApi reads the record.
            if (tag.api == 6 || tag.api == 56) {
                record.u.currencyField = &part;
            }
            CKivAssignFieldStruct field;
            ASSERT_TRUE(field.SetFromApi(&record));
            EXPECT_EQ(field.GetTag(), tag.internal);
            EXPECT_EQ(field.GetNoMatchOption(), nm.internal);
            EXPECT_EQ(field.GetMultiMatchOption(), mm.internal);
            KivAssignFieldStruct back;
            ASSERT_TRUE(field.CopyTo(&back));
            EXPECT_EQ(back.tag, tag.back);
            EXPECT_EQ(back.noMatchOption, nm.back);
            EXPECT_EQ(back.multiMatchOption, mm.back);
        }
    }

    for (uint32_t api = 0; api <= 51; ++api) {
        const uint32_t internal = CKivFunctionAssignStruct::CodeFromApi(api);
        // API codes 47, 48 and 51 have no internal partner and end up as 0. All others must return
        // unchanged, which would fail if two of them shared an internal code.
        const bool paired = api != 47 && api != 48 && api != 51;
        EXPECT_EQ(CKivFunctionAssignStruct::CodeToApi(internal), paired ? api : 0) << api;
    }
    // The internal numbers do not run level with the API: 8 is held as 9 and 46 as 47, while API
    // 49 takes the internal 8.
    EXPECT_EQ(CKivFunctionAssignStruct::CodeFromApi(8), 9u);
    EXPECT_EQ(CKivFunctionAssignStruct::CodeFromApi(46), 47u);
    EXPECT_EQ(CKivFunctionAssignStruct::CodeFromApi(49), 8u);
    EXPECT_EQ(CKivFunctionAssignStruct::CodeFromApi(50), 48u);
    EXPECT_EQ(CKivFunctionAssignStruct::CodeFromApi(47), 0u);

    // SQL has a table of its own: here API 5 is unknown and falls back to internal 2, which
    // returns as 3, whereas a field holds API 5 as 6.
    const std::vector<Row> sqlMultiMatch = {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 3, 4}, {7, 7, 7}, {5, 2, 3}};
    for (const Row& row : sqlMultiMatch) {
        KivAssignSQLStruct record{};
        record.multiMatchOption = row.api;
        // Only the row with code 2 sets the no-match option to 2, so both of its values go through
        // the conversion.
        record.noMatchOption = row.api == 2 ? 2 : 1;
        CKivSQLAssignStruct sql;
        sql.SetFromApi(record);
        EXPECT_EQ(sql.GetMultiMatchOption(), row.internal) << row.api;
        KivAssignSQLStruct back{};
        sql.CopyTo(&back);
        EXPECT_EQ(back.multiMatchOption, row.back) << row.api;
        EXPECT_EQ(back.noMatchOption, record.noMatchOption);
        // A command that was null in the source record comes back as null, not as an empty string.
        EXPECT_EQ(back.sqlCommand, nullptr);
    }
}

// ---- the API form ----

// Compares two API assignments, following every pointer.
void ExpectSameRecord(const KivAssignStruct& a, const KivAssignStruct& b)
{
    // The type decides which union member is valid, so a mismatch has to stop the comparison here.
    // Such an assertion returns from this call alone, so in a nested comparison the caller goes on
    // with its next part.
    ASSERT_EQ(a.assignType, b.assignType);
    switch (a.assignType) {
    case KIV_ASSIGN_TYPE_VALUE:
        EXPECT_EQ(a.u.value.dataType, b.u.value.dataType);
        if (a.u.value.dataType == KIV_DATA_TYPE_CHAR) {
            EXPECT_STREQ(a.u.value.u.charVal, b.u.value.u.charVal);
        } else {
            EXPECT_EQ(a.u.value.u.intVal, b.u.value.u.intVal);
        }
        break;
    case KIV_ASSIGN_TYPE_FIELD: {
        const KivAssignFieldStruct& x = *a.u.field;
        const KivAssignFieldStruct& y = *b.u.field;
        EXPECT_STREQ(x.server, y.server);
        EXPECT_STREQ(x.schema, y.schema);
        EXPECT_EQ(x.tag, y.tag);
        EXPECT_EQ(x.noMatchOption, y.noMatchOption);
        EXPECT_EQ(x.multiMatchOption, y.multiMatchOption);
        // Of the qualifier only the operation is compared, not the field it names.
        EXPECT_EQ(x.qualifier.operation, y.qualifier.operation);
        // The tag selects the union member: a currency part by pointer for 6 and 56, the status
        // history for 4, and a plain field id otherwise.
        if (x.tag == 6 || x.tag == 56) {
            EXPECT_EQ(x.u.currencyField->fieldId, y.u.currencyField->fieldId);
            EXPECT_EQ(x.u.currencyField->partTag, y.u.currencyField->partTag);
            EXPECT_STREQ(x.u.currencyField->currencyCode, y.u.currencyField->currencyCode);
        } else if (x.tag == 4) {
            EXPECT_EQ(x.u.statHistory.enumVal, y.u.statHistory.enumVal);
            EXPECT_EQ(x.u.statHistory.index, y.u.statHistory.index);
        } else {
            EXPECT_EQ(x.u.fieldId, y.u.fieldId);
        }
        break;
    }
    case KIV_ASSIGN_TYPE_PROCESS:
        EXPECT_STREQ(a.u.process, b.u.process);
        // The same text at a different address shows that the process was copied and does not
        // borrow the source's string.
        EXPECT_NE(a.u.process, b.u.process);
        break;
    case KIV_ASSIGN_TYPE_ARITH:
        EXPECT_EQ(a.u.arithOp->operation, b.u.arithOp->operation);
        // Operation 6 has no left operand, so there is nothing to compare on that side.
        if (a.u.arithOp->operation != 6) {
            ExpectSameRecord(a.u.arithOp->operandLeft, b.u.arithOp->operandLeft);
        }
        ExpectSameRecord(a.u.arithOp->operandRight, b.u.arithOp->operandRight);
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        EXPECT_EQ(a.u.function->functionCode, b.u.function->functionCode);
        // Both lists are indexed by this count in the loop, so a difference must end the
        // comparison first.
        ASSERT_EQ(a.u.function->numItems, b.u.function->numItems);
        for (uint32_t i = 0; i < a.u.function->numItems; ++i) {
            ExpectSameRecord(a.u.function->parameterList[i], b.u.function->parameterList[i]);
        }
        break;
    case KIV_ASSIGN_TYPE_DDE: {
        const char* const x[] = {a.u.dde->serviceName, a.u.dde->topic, a.u.dde->item, a.u.dde->pathToProgram, a.u.dde->command};
        const char* const y[] = {b.u.dde->serviceName, b.u.dde->topic, b.u.dde->item, b.u.dde->pathToProgram, b.u.dde->command};
        for (int i = 0; i < 5; ++i) {
            // EXPECT_STREQ treats two null strings as equal but a null and an empty one as
            // different, so a missing topic has to stay missing.
            EXPECT_STREQ(x[i], y[i]);
        }
        EXPECT_EQ(a.u.dde->action, b.u.dde->action);
        break;
    }
    case KIV_ASSIGN_TYPE_SQL:
        EXPECT_STREQ(a.u.sql->server, b.u.sql->server);
        EXPECT_STREQ(a.u.sql->sqlCommand, b.u.sql->sqlCommand);
        EXPECT_EQ(a.u.sql->valueIndex, b.u.sql->valueIndex);
        EXPECT_EQ(a.u.sql->noMatchOption, b.u.sql->noMatchOption);
        EXPECT_EQ(a.u.sql->multiMatchOption, b.u.sql->multiMatchOption);
        break;
    default:
        break;
    }
}

// An API function assignment whose arguments cover every other kind; built from the test's
// own records, which outlive it.
struct ApiFixture
{
    // The records point at one another inside this object, so it must not be copied or moved: the
    // pointers in a copy would still lead to the original's members.
    ApiFixture()
    {
        values[0].dataType = KIV_DATA_TYPE_INTEGER;
        values[0].u.intVal = 42;
        values[1].dataType = KIV_DATA_TYPE_CHAR;
        values[1].u.charVal = text;

        std::strcpy(currencyField.server, "alpha");
        std::strcpy(currencyField.schema, "Orders");
        // The codes are chosen to change on the way in: tag 56 is held as 4, no-match 3 as 5 and
        // multi-match 6 as 5, so a missing conversion shows in the described string.
        currencyField.tag = 56;
        currencyField.u.currencyField = &currencyPart;
        currencyField.noMatchOption = 3;
        currencyField.multiMatchOption = 6;
        currencyField.qualifier.operation = KIV_COND_OP_FROM_FIELD;
        currencyField.qualifier.u.fieldId = 8;

        statField.tag = 4;
        statField.noMatchOption = 1;
        statField.multiMatchOption = 4;
        statField.u.statHistory = {3, 2};

        // The left operand keeps the empty type from its initializer, because operation 6 uses the
        // right one alone. It is held as operation 5 and described with none on the left.
        arith.operation = 6;
        arith.operandRight = Value(1);

        // The topic and the program path are null to show that missing strings are accepted; they
        // appear as empty places in the description.
        dde = {service, nullptr, item, 5, nullptr, command};
        std::strcpy(sql.server, "beta");
        sql.sqlCommand = command;
        sql.valueIndex = 2;
        sql.noMatchOption = 2;
        sql.multiMatchOption = 7;

        args[0] = Value(0);
        args[1] = Value(1);
        args[2].assignType = KIV_ASSIGN_TYPE_FIELD;
        args[2].u.field = &currencyField;
        args[3].assignType = KIV_ASSIGN_TYPE_FIELD;
        args[3].u.field = &statField;
        args[4].assignType = KIV_ASSIGN_TYPE_PROCESS;
        args[4].u.process = command;
        args[5].assignType = KIV_ASSIGN_TYPE_ARITH;
        args[5].u.arithOp = &arith;
        args[6].assignType = KIV_ASSIGN_TYPE_DDE;
        args[6].u.dde = &dde;
        args[7].assignType = KIV_ASSIGN_TYPE_SQL;
        args[7].u.sql = &sql;
        // This empty argument can be read from the API but not written back, so the test below has
        // to drop it before converting.
        args[8].assignType = KIV_ASSIGN_TYPE_NONE;
        function = {49, 9, args};
        root.assignType = KIV_ASSIGN_TYPE_FUNCTION;
        root.u.function = &function;
    }
    // The value is copied as it stands, so a character value still points at this object's text
    // member.
    KivAssignStruct Value(int index) const
    {
        KivAssignStruct assign{};
        assign.assignType = KIV_ASSIGN_TYPE_VALUE;
        assign.u.value = values[index];
        return assign;
    }

    char text[8] = "a\\b";
    char service[8] = "svc";
    char item[8] = "item";
    char command[32] = "C:\\tools\\run.exe -q";
    KivValueStruct values[2] = {};
    KivCurrencyPartStruct currencyPart{7, 4, "USD"};
    KivAssignFieldStruct currencyField{};
    KivAssignFieldStruct statField{};
    KivArithAssignStruct arith{};
    KivDDEStruct dde{};
    KivAssignSQLStruct sql{};
    KivAssignStruct args[9] = {};
    KivFunctionAssignStruct function{};
    KivAssignStruct root{};
};

TEST(KivAssignTest, EveryKindConvertsFromTheApiAndBack)
{
    ExpectAssertReports();
    const ApiFixture api;
    CKivAssignStruct assign;
    ASSERT_TRUE(assign.SetFromApi(&api.root));
    EXPECT_EQ(Describe(assign),
              "fn(8,value(2,42),value(4,a\\b),field(alpha,Orders,tag4,id7,nm5,mm5,cp4USD,q8),"
              "field(,,tag1,id15,nm0,mm3,sh3/2),process(C:\\tools\\run.exe -q),arith(5,none,value(4,a\\b)),"
              "dde(svc,,5,,C:\\tools\\run.exe -q,item),sql(beta,C:\\tools\\run.exe -q,2,1,7),none)");

    // The last argument is empty, which has no API form.
    KivAssignStruct record;
    // One argument without an API form makes the conversion of the whole tree fail.
    EXPECT_FALSE(assign.CopyTo(&record));

    CKivFunctionAssignStruct function(*assign.GetFunction());
    CKivFunctionAssignStruct trimmed;
    trimmed.SetFunctionCode(function.GetFunctionCode());
    // Copies all arguments but the last. Adding 1 to i, instead of taking 1 from the unsigned
    // count, keeps the condition right for a count of 0 as well.
    for (uint32_t i = 0; i + 1 < function.GetArgumentCount(); ++i) {
        trimmed.AddArgument(function.GetArgument(i));
    }
    CKivAssignStruct built;
    built.SetFunction(trimmed);
    ASSERT_TRUE(built.CopyTo(&record));
    KivAssignStruct expected = api.root;
    // A separate copy of the function record, so that its count can be lowered to 8 while the
    // fixture stays as it is; the argument list itself is still shared.
    KivFunctionAssignStruct expectedFunction = api.function;
    expectedFunction.numItems = 8;
    expected.u.function = &expectedFunction;
    ExpectSameRecord(record, expected);

    // A copy fills its own buffers; the original's record stays valid while it is unchanged.
    {
        CKivAssignStruct copy(built);
        KivAssignStruct copied;
        ASSERT_TRUE(copy.CopyTo(&copied));
        ExpectSameRecord(copied, expected);
        // The copy must have a parameter list of its own, or the record of the original would
        // break when the copy is destroyed at the end of this block.
        EXPECT_NE(copied.u.function->parameterList, record.u.function->parameterList);
    }
    ExpectSameRecord(record, expected);

    // Filling again releases the earlier buffers; releasing twice finds nothing left.
    ASSERT_TRUE(built.CopyTo(&record));
    ExpectSameRecord(record, expected);
    built.Free();
    built.Free();
    // After Free the record points at released buffers, so only the assignment itself is checked
    // here.
    EXPECT_EQ(built.GetKind(), KIV_ASSIGN_TYPE_NONE);
}

TEST(KivAssignTest, EmptyAndUnknownKindsHaveNoApiForm)
{
    ExpectAssertReports();
    CKivAssignStruct empty;
    KivAssignStruct record;
    EXPECT_FALSE(empty.CopyTo(&record));
    EXPECT_FALSE(empty.CopyTo(nullptr));
    // Two refused conversions leave one assert report, so the count covers only one of them.
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1);

    KivAssignStruct unknown{};
    unknown.assignType = 8;
    CKivAssignStruct assign;
    // A failed SetFromApi must not leave this earlier content in place.
    assign.SetProcess("kept?");
    EXPECT_FALSE(assign.SetFromApi(&unknown));
    EXPECT_EQ(assign.GetKind(), KIV_ASSIGN_TYPE_NONE);
    // The unknown type 8 adds one report to the one counted above.
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 2);
    EXPECT_FALSE(assign.SetFromApi(nullptr));
}

TEST(KivAssignTest, ApiNestingIsBounded)
{
    // Created at full size because the links below are addresses of its elements, which would go
    // stale if the vector grew.
    std::vector<KivArithAssignStruct> chain(80);
    KivAssignStruct leaf{};
    leaf.assignType = KIV_ASSIGN_TYPE_VALUE;
    leaf.u.value.dataType = KIV_DATA_TYPE_INTEGER;
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i].operation = 6;
        if (i + 1 < chain.size()) {
            chain[i].operandRight.assignType = KIV_ASSIGN_TYPE_ARITH;
            chain[i].operandRight.u.arithOp = &chain[i + 1];
        } else {
            chain[i].operandRight = leaf;
        }
    }
    // Starting at element 16 leaves 64 of the 80 arithmetic records in the chain, which is
    // accepted; starting at 0 uses all 80 and is refused. The limit fits the 64 levels that
    // ReadText accepts.
    for (size_t start : {size_t(16), size_t(0)}) {
        KivAssignStruct root{};
        root.assignType = KIV_ASSIGN_TYPE_ARITH;
        root.u.arithOp = &chain[start];
        CKivAssignStruct assign;
        EXPECT_EQ(assign.SetFromApi(&root), start == 16) << start;
    }
}

TEST(KivAssignTest, BuiltPartsReachTheApiForm)
{
    CKivAssignFieldStruct field;
    field.SetServer("alpha");
    field.SetSchema("*");
    field.SetTag(KIV_ASSIGN_FIELD_TAG_CURRENCY);
    // The code has one character too many and is cut to EUR, as the record shows below.
    field.SetCurrencyPart(CKivCurrencyPartStruct(12, 4, "EURO"));
    CKivQualifierStruct qualifier;
    qualifier.SetFieldQualifier(5);
    field.SetQualifier(&qualifier);
    EXPECT_TRUE(field.IsAnyForm());
    // No field id was set directly: for a currency tag it is taken from the currency part.
    EXPECT_EQ(field.GetFieldId(), 12u);

    CKivSQLAssignStruct sql;
    sql.SetServer("beta");
    sql.SetNoMatchFlag(false);
    CKivDDEStruct dde;
    dde.SetService("svc");

    CKivAssignStruct source;
    source.SetField(field);
    CKivArithAssignStruct arith;
    arith.SetOperation(KIV_ARITH_OP_ADD);
    arith.SetLeft(source);
    // The variable is reused for the right operand. The left one must still be the field
    // afterwards, which shows that SetLeft took a copy.
    source.SetSQL(sql);
    arith.SetRight(source);
    CKivAssignStruct assign;
    assign.SetArith(arith);
    KivAssignStruct record;
    ASSERT_TRUE(assign.CopyTo(&record));
    ASSERT_EQ(record.u.arithOp->operation, 1u);
    const KivAssignFieldStruct& apiField = *record.u.arithOp->operandLeft.u.field;
    EXPECT_EQ(apiField.tag, 6u);
    EXPECT_STREQ(apiField.u.currencyField->currencyCode, "EUR");
    EXPECT_EQ(apiField.qualifier.operation, KIV_COND_OP_FROM_FIELD);
    const KivAssignSQLStruct& apiSql = *record.u.arithOp->operandRight.u.sql;
    EXPECT_STREQ(apiSql.server, "beta");
    EXPECT_EQ(apiSql.noMatchOption, 1u);
    // The multi-match option was never set. Its starting value is the internal 2, which has the
    // API code 3.
    EXPECT_EQ(apiSql.multiMatchOption, 3u);

    source.SetDDE(dde);
    assign = source;
    assign = assign;
    ASSERT_TRUE(assign.CopyTo(&record));
    EXPECT_STREQ(record.u.dde->serviceName, "svc");
    // A topic that was never set goes out as null, not as an empty string.
    EXPECT_EQ(record.u.dde->topic, nullptr);

    // An assignment given a part of itself copies it before releasing its own.
    assign.SetArith(arith);
    // The source lies inside the tree that the assignment is about to drop, so releasing first
    // would leave nothing to copy.
    assign = assign.GetArith()->GetRight();
    EXPECT_EQ(Describe(assign), "sql(beta,,0,0,2)");
}

TEST(KivAssignTest, SqlPartsAreDecodedOnDemand)
{
    CKivSQLAssignStruct sql;
    // The command reads 0\10\SELECT a\b\4\5\6\8\1\3\2\9\\2\0\\: a counted statement with a
    // backslash in it, three numbers, a list with field 3 and integer 9, and an empty list.
    sql.SetCommand(("0\\" + Counted("SELECT a\\b") + "4\\5\\6\\" + Counted("1\\3\\2\\9\\") + Counted("0\\")).c_str());
    // Copied before the parts are first asked for, so the copy has to decode them from its own
    // command.
    CKivSQLAssignStruct copy(sql);
    EXPECT_STREQ(sql.GetPartText(), "SELECT a\\b");
    EXPECT_EQ(sql.GetPartNumber3(), 6);
    for (const CKivSQLAssignStruct* s : {&sql, &copy}) {
        EXPECT_EQ(s->GetPartNumber1(), 4);
        EXPECT_EQ(s->GetPartNumber2(), 5);
        ASSERT_EQ(s->GetPartList1()->numItems, 1u);
        EXPECT_EQ(s->GetPartList1()->fieldValueList[0].value.u.intVal, 9);
        EXPECT_EQ(s->GetPartList2()->numItems, 0u);
    }
    copy = sql;
    // The parts of sql were already decoded from the old command, so setting a new one must
    // discard them. The new text does not decode and gives an empty part text and a null list,
    // while the copy assigned just before keeps its 6.
    sql.SetCommand("not parts");
    EXPECT_STREQ(sql.GetPartText(), "");
    EXPECT_EQ(sql.GetPartList1()->fieldValueList, nullptr);
    EXPECT_EQ(copy.GetPartNumber3(), 6);
}

}  // namespace kvfassign_test
