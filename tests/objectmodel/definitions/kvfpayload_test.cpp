/*
 * Checks the payload types for messages, macro parameters, SQL commands, commits, field
 * assignments and pushed fields in three directions: to and from API records, from definition
 * text, and between copies. Source buffers are altered after a copy and output records are filled
 * with junk first, so a shared pointer or an unwritten field shows up. The reader tests expect a
 * successful read to move the cursor just past the payload, and a failed one to leave it at the
 * start and add one status. The SQL type also splits its command into parts when asked, which the
 * last test checks on separate copies.
 */
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/definitions/kvfpayload.h"
#include "tests/support/assertreports.h"
#include "tests/support/exactcopy.h"

namespace kvfpayload_test {

CKivAssignStruct IntegerSource(int32_t number)
{
    CKivValueStruct value;
    value.SetIntegerValue(number);
    CKivAssignStruct source;
    source.SetValue(value);
    return source;
}

TEST(KivPayloadTest, MessagesCopyTheirTextAndTakeCatalogueTexts)
{
    // A writable array, so that it can be changed after the message has read it; the message must
    // still say "Saved".
    char text[] = "Saved";
    const KivMessageStruct record{2, 4711, text, 1};
    CKivMessageStruct message;
    ASSERT_TRUE(message.SetFromApi(&record));
    // A null record is refused and leaves the message as it was, which the number and text checked
    // further down confirm.
    EXPECT_FALSE(message.SetFromApi(nullptr));
    text[0] = 'X';
    EXPECT_STREQ(message.GetMessageText(), "Saved");

    // Clone returns a new object that the caller owns. Clearing the text of the original
    // afterwards must not reach it.
    std::unique_ptr<CKivListItemStruct> clone(message.Clone(&message));
    message.SetMessageText(nullptr);
    KivMessageStruct out;
    ASSERT_TRUE(clone->CopyTo(&out));
    EXPECT_EQ(out.messageType, 2u);
    EXPECT_EQ(out.messageNum, 4711u);
    EXPECT_STREQ(out.messageText, "Saved");
    EXPECT_EQ(out.usePromptingPane, 1u);
    EXPECT_FALSE(clone->CopyTo(nullptr));

    // Only a type and a number are given here; the text comes from the catalogue entry for 193.
    message.SetMessage(1, 193);
    EXPECT_STREQ(message.GetMessageText(), "A counted text in the definition is malformed.");
    message = static_cast<CKivMessageStruct&>(*clone);
    // Self-assignment must not free the text before copying it.
    message = message;
    EXPECT_STREQ(message.GetMessageText(), "Saved");
    EXPECT_EQ(message.GetSize(), sizeof(KivMessageStruct));
}

TEST(KivPayloadTest, TextsOfMacroParametersSqlAndCommitChanges)
{
    CKivMacroParmStruct parm;
    parm.SetName("p");
    parm.SetValue("5");
    CKivSQLStruct sql;
    sql.SetServer("s");
    sql.SetCommand("c");
    const CKivCommitChangesStruct commit("Orders");
    // Starts non-empty to show that GetText replaces the output and does not append to it.
    CGNString out = "old";
    parm.GetText(out);
    EXPECT_STREQ(out, "p/5");
    sql.GetText(out);
    EXPECT_STREQ(out, "s-##-c");
    commit.GetText(out);
    EXPECT_STREQ(out, "Orders");
}

TEST(KivPayloadTest, FixedRecordsWriteTheirFields)
{
    CKivMacroParmList parms;
    CKivMacroParmStruct parm;
    // The same object is refilled for each entry, so the list has to hold copies.
    for (const char* name : {"first", "second"}) {
        parm.SetName(name);
        parm.SetValue(std::string(name).append("-value").c_str());
        EXPECT_TRUE(parms.Add(parm));
    }
    KivMacroParmList apiParms;
    ASSERT_TRUE(parms.ToApi(&apiParms));
    ASSERT_EQ(apiParms.numItems, 2u);
    EXPECT_STREQ(apiParms.parms[1].name, "second");
    EXPECT_STREQ(apiParms.parms[1].value, "second-value");

    KivSQLStruct sqlRecord{};
    std::strcpy(sqlRecord.server, "alpha");
    char command[] = "DELETE FROM t";
    sqlRecord.command = command;
    const CKivSQLStruct sql(sqlRecord);
    KivSQLStruct sqlOut;
    // Junk in every byte makes a field that CopyTo skips, or a text it does not terminate, fail
    // the comparisons.
    std::memset(&sqlOut, 0xAB, sizeof sqlOut);
    ASSERT_TRUE(sql.CopyTo(&sqlOut));
    EXPECT_STREQ(sqlOut.server, "alpha");
    EXPECT_STREQ(sqlOut.command, "DELETE FROM t");
    // The command in the record is a block of its own, not the pointer the object was built from.
    EXPECT_NE(sqlOut.command, command);
    EXPECT_STREQ(sql.GetServer().GetName(), "alpha");

    const std::string longName(300, 'f');
    const CKivCommitChangesStruct commit(longName.c_str());
    KivCommitChangesStruct commitOut;
    std::memset(&commitOut, 0xAB, sizeof commitOut);
    ASSERT_TRUE(commit.CopyTo(&commitOut));
    // The name is cut to 254 bytes in the record, and the object itself already holds the cut
    // form.
    EXPECT_EQ(std::string(commitOut.schemaName), longName.substr(0, 254));
    EXPECT_STREQ(commit.GetSchema().GetName(), longName.substr(0, 254).c_str());
}

TEST(KivPayloadTest, FieldAssignmentsConvertAndRefuseEmptySources)
{
    ExpectAssertReports();
    KivFieldAssignStruct raw[2] = {};
    raw[0].fieldId = 536870913;
    raw[0].assignment.assignType = KIV_ASSIGN_TYPE_VALUE;
    raw[0].assignment.u.value.dataType = KIV_DATA_TYPE_INTEGER;
    raw[0].assignment.u.value.u.intVal = 42;
    raw[1].fieldId = 8;
    char process[] = "run";
    raw[1].assignment.assignType = KIV_ASSIGN_TYPE_PROCESS;
    raw[1].assignment.u.process = process;
    const CKivFieldAssignList list(KivFieldAssignList{2, raw});
    CKivFieldAssignList copy(list);
    KivFieldAssignList api;
    ASSERT_TRUE(copy.ToApi(&api));
    ASSERT_EQ(api.numItems, 2u);
    EXPECT_EQ(api.fieldAssignList[0].fieldId, 536870913u);
    EXPECT_EQ(api.fieldAssignList[0].assignment.u.value.u.intVal, 42);
    EXPECT_STREQ(api.fieldAssignList[1].assignment.u.process, "run");

    CKivFieldAssignList empty;
    // Preset with a count and a pointer, so an empty list has to write both 0 and null.
    api = {7, raw};
    ASSERT_TRUE(empty.ToApi(&api));
    EXPECT_EQ(api.numItems, 0u);
    EXPECT_EQ(api.fieldAssignList, nullptr);

    // An item without a source has no API form, so neither has its list.
    EXPECT_TRUE(copy.Add(CKivFieldAssignStruct()));
    EXPECT_FALSE(copy.ToApi(&api));
    // Assignment replaces the list including the item without a source, so the conversion works
    // again.
    copy = list;
    EXPECT_TRUE(copy.ToApi(&api));
}

TEST(KivPayloadTest, PushFieldsFailWhenEitherSideHasNoApiForm)
{
    ExpectAssertReports();
    CKivAssignFieldStruct target;
    target.SetSchema("Orders");
    target.SetFieldId(8);
    CKivPushFieldsStruct push;
    push.SetTarget(target);
    KivPushFieldsStruct record;
    // The target is complete but no source is set, and that alone makes the conversion fail.
    EXPECT_FALSE(push.CopyTo(&record));

    push.SetSource(IntegerSource(5));
    CKivPushFieldsList list;
    EXPECT_TRUE(list.Add(push));
    KivPushFieldsList api;
    ASSERT_TRUE(list.ToApi(&api));
    ASSERT_EQ(api.numItems, 1u);
    EXPECT_STREQ(api.pushFieldsList[0].field.schema, "Orders");
    EXPECT_EQ(api.pushFieldsList[0].field.u.fieldId, 8u);
    EXPECT_EQ(api.pushFieldsList[0].assign.u.value.u.intVal, 5);

    // Goes back from the API record into a list and then through assignment, so that both ways of
    // filling a list are checked with the same values.
    const CKivPushFieldsList back(api);
    CKivPushFieldsList copy;
    copy = back;
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_STREQ(copy.GetAt(0)->GetTarget().GetSchema(), "Orders");
    EXPECT_EQ(copy.GetAt(0)->GetSource().GetValue()->GetIntValue(), 5);
}

TEST(KivPayloadTest, ReadersOfFieldAssignmentsAndPushFields)
{
    struct Case
    {
        std::string text;
        bool push;
        bool ok;
        int32_t status; // on failure
        std::string rest;
    };
    // In the push texts, server and schema are preceded by their lengths: 5 for "alpha", 6 for
    // "Orders". The failing rows break off or go wrong at successive points: after the field id
    // (193), at the source (191), and at the number behind the schema, where 3 in place of 1 gives
    // 194.
    const std::vector<Case> cases = {
        {"536870913\\101\\2\\42\\rest", false, true, 0, "rest"},
        {"12", false, false, 193, ""},
        {"12\\99\\", false, false, 191, ""},
        {"5\\alpha\\6\\Orders\\1\\8\\0\\1\\1\\101\\2\\42\\rest", true, true, 0, "rest"},
        {"5\\alpha\\6\\Orders\\3\\8\\0\\1\\1\\101\\2\\42\\", true, false, 194, ""},
        {"5\\alpha\\6\\Orders\\1\\8\\0\\1\\1\\", true, false, 191, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = ExactCopy(c.text);
        char* cursor = text.get();
        CKivStatusList status;
        CKivFieldAssignStruct assign;
        CKivPushFieldsStruct push;
        const bool ok = c.push ? push.ReadDefinition(&cursor, status, 6) : assign.ReadDefinition(&cursor, status, 6);
        // Fatal, because the branches below read the source value or the first status, which exist
        // only for the expected outcome.
        ASSERT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_STREQ(cursor, c.rest.c_str());
            const CKivAssignStruct& source = c.push ? push.GetSource() : assign.GetSource();
            EXPECT_EQ(source.GetValue()->GetIntValue(), 42);
            EXPECT_EQ(c.push ? push.GetTarget().GetFieldId() : assign.GetFieldId(), c.push ? 8u : 536870913u);
        } else {
            // After a failure the cursor is still at the start, so a caller can tell that nothing
            // was consumed.
            EXPECT_EQ(cursor, text.get());
            ASSERT_EQ(status.GetCount(), 1);
            EXPECT_EQ(status.GetAt(0)->GetMessageNum(), c.status);
        }
    }
    CKivStatusList status;
    char* none = nullptr;
    // Both forms of missing text are covered: a cursor that is null, and no cursor at all in the
    // next call. Each adds a 192.
    EXPECT_FALSE(CKivFieldAssignStruct().ReadDefinition(&none, status, 6));
    EXPECT_FALSE(CKivPushFieldsStruct().ReadDefinition(nullptr, status, 6));
    ASSERT_EQ(status.GetCount(), 2);
    EXPECT_EQ(status.GetAt(0)->GetMessageNum(), 192);
    EXPECT_EQ(status.GetAt(1)->GetMessageNum(), 192);
}

TEST(KivPayloadTest, AFieldPartThatEndsRightAfterItsQualifierIsRefused)
{
    // The qualifier (field 8 = 5) is the text's last item: nothing is left for the no-match
    // and multiple-match codes, whichever reader reaches the field part.
    const std::string fieldPart = "0\\\\1\\*\\1\\8\\4\\1\\1\\8\\2\\2\\5";
    const std::string texts[] = {"536870913\\102\\" + fieldPart, "5\\alpha\\6\\Orders\\1\\8\\4\\1\\1\\8\\2\\2\\5"};
    // The index doubles as the switch: 0 is the field assignment text, 1 the push fields text.
    for (int push = 0; push < 2; ++push) {
        SCOPED_TRACE(texts[push]);
        const auto text = ExactCopy(texts[push]);
        char* cursor = text.get();
        CKivStatusList status;
        CKivFieldAssignStruct assign;
        CKivPushFieldsStruct pushFields;
        EXPECT_FALSE(push ? pushFields.ReadDefinition(&cursor, status, 6) : assign.ReadDefinition(&cursor, status, 6));
        EXPECT_EQ(cursor, text.get());
        ASSERT_EQ(status.GetCount(), 1);
        EXPECT_EQ(status.GetAt(0)->GetMessageNum(), 193);
    }
}

TEST(KivPayloadTest, DirectSqlInTheCountedAndTheOlderForm)
{
    struct Case
    {
        std::string text;
        unsigned level;
        bool ok;
        std::string command; // on success; the status number on failure
        std::string rest;
    };
    // The count of 14 covers only the command: 8 characters of "SELECT a" and 6 of "FROM t". The
    // line feed and the repeated key between them are neither counted nor kept, which gives
    // "SELECT aFROM t".
    const std::string older = "5\\alpha\\14\\SELECT a\n      direct-sql  : FROM t\\rest";
    // At level 6 the count alone ends the command: 11 characters take in the backslash of "SELECT
    // a\b;", and the rest follows without a separator. At level 5 a backslash must follow the
    // counted text, so 9 for the 8 characters of "SELECT a" fails, and so does a correct 8 at the
    // end of the text. Negative counts, counts beyond the text and a server name of 65 characters
    // are refused.
    const std::vector<Case> cases = {
        {"5\\alpha\\11\\SELECT a\\b;rest", 6, true, "SELECT a\\b;", "rest"},
        {"0\\\\0\\", 6, true, "", ""},
        {older, 5, true, "SELECT aFROM t", "rest"},
        {"5\\alpha\\9\\SELECT a\\rest", 5, false, "193", ""},
        {"5\\alpha\\8\\SELECT a", 5, false, "193", ""},
        {"5\\alpha\\-1\\x\\", 6, false, "193", ""},
        {"5\\alpha\\20\\SELECT", 6, false, "193", ""},
        {"-1\\alpha\\1\\x\\", 6, false, "193", ""},
        {"65\\" + std::string(65, 's') + "\\1\\x", 6, false, "193", ""},
        {"5\\alpha", 6, false, "193", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = ExactCopy(c.text);
        char* cursor = text.get();
        CKivStatusList status;
        CKivSQLStruct sql;
        // A command set beforehand shows that a failed read changes nothing in the object.
        sql.SetCommand("held");
        ASSERT_EQ(sql.ReadDirectSql(&cursor, status, c.level), c.ok);
        if (c.ok) {
            EXPECT_STREQ(sql.GetCommand(), c.command.c_str());
            EXPECT_STREQ(cursor, c.rest.c_str());
        } else {
            EXPECT_STREQ(sql.GetCommand(), "held");
            EXPECT_EQ(cursor, text.get());
            ASSERT_EQ(status.GetCount(), 1);
            EXPECT_EQ(std::to_string(status.GetAt(0)->GetMessageNum()), c.command);
        }
    }
    CKivStatusList status;
    EXPECT_FALSE(CKivSQLStruct().ReadDirectSql(nullptr, status, 6));
    EXPECT_EQ(status.GetAt(0)->GetMessageNum(), 192);
}

TEST(KivPayloadTest, DirectSqlPartsAreDecodedOnDemandByEachCopy)
{
    CKivSQLStruct sql;
    // The lengths count backslashes too: 8 covers "SELECT 1", the later 8 covers "1\3\2\9\", a
    // list of one item for field 3, and 2 covers "0\", an empty list. Between the command and the
    // lists stand the three part numbers 4, 5 and 6.
    sql.SetCommand("0\\8\\SELECT 1\\4\\5\\6\\8\\1\\3\\2\\9\\\\2\\0\\\\");
    EXPECT_STREQ(sql.GetPartText(), "SELECT 1");
    CKivSQLStruct copy(sql);
    std::unique_ptr<CKivListItemStruct> clone(sql.Clone(&sql));
    // The original gets a new command after its parts were read once. Its first list must now be
    // empty, while the two copies still decode the old command.
    sql.SetCommand("0\\");
    EXPECT_EQ(sql.GetPartList1()->numItems, 0u);
    // The clone comes back as a pointer to the list item base, so both are cast to one type to
    // share the loop.
    for (const CKivSQLStruct* other : {static_cast<const CKivSQLStruct*>(&copy), static_cast<const CKivSQLStruct*>(clone.get())}) {
        EXPECT_EQ(other->GetPartNumber1(), 4);
        EXPECT_EQ(other->GetPartNumber2(), 5);
        EXPECT_EQ(other->GetPartNumber3(), 6);
        ASSERT_EQ(other->GetPartList1()->numItems, 1u);
        EXPECT_EQ(other->GetPartList1()->fieldValueList[0].fieldId, 3u);
        EXPECT_EQ(other->GetPartList2()->numItems, 0u);
    }
}

}  // namespace kvfpayload_test
