/*
 * Checks how the payloads of open-window and close-window actions are read from definition text
 * and, for open-window, carried through the client API record. The open-window tests share one
 * complete set of payload lines, which they join whole, with one line left out or with one line
 * replaced. Queries are compared by their encoded text and refusals by the numbers in the status
 * list. The position of a line in the shared set matters, since tests address lines by index.
 */
#include "objectmodel/definitions/kvfwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/exactcopy.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfwindow_test {

// Each test leaves no client API block unreleased.
class KivOpenWindow : public CKivEmbeddedFixture
{
};

// A separate type gives the close-window tests a suite name of their own.
class KivCloseWindow : public CKivEmbeddedFixture
{
};

// Flattens the list into pairs of field id and order, so one comparison covers content, sequence
// and length.
std::vector<std::pair<uint32_t, uint32_t>> Keys(CKivSortList& list)
{
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (int i = 0; i < list.GetCount(); ++i) {
        keys.emplace_back(list.GetAt(i)->GetFieldId(), list.GetAt(i)->GetOrder());
    }
    return keys;
}

// Field 536870913 = "open".
CKivQualifierStruct Query()
{
    // The relation is built from the inside out: a field operand, a value operand, the equality
    // that joins them, and last the qualifier around it.
    CKivFieldValueOrArithStruct field;
    field.SetField(536870913);
    CKivValueStruct open;
    open.SetCharValue("open", false);
    CKivFieldValueOrArithStruct value;
    value.SetValue(open);
    CKivRelOpStruct relation;
    relation.SetEqual(field, value);
    CKivQualifierStruct query;
    query.SetRelOp(relation);
    return query;
}

// The encoded text stands in for a comparison of query trees. A failed encoding is reported here,
// while the caller still gets a string to compare.
std::string Encoded(const CKivQualifierStruct& query)
{
    CGNString text;
    EXPECT_TRUE(query.EncodeText(text));
    return text.CStr();
}

// The lines after the "      open-server : " key of a complete open-window payload, the query
// continued over two lines.
std::vector<std::string> FullLines()
{
    const std::string query = Encoded(Query());
    // With an odd length the second piece is one character longer. The cut ignores the structure
    // of the query, so the reader has to join the pieces before decoding.
    const std::size_t half = query.size() / 2;
    return {
        "      open-schema : Orders\n",
        "      open-vui    : Default\n",
        "      open-close  : 0\n",
        "      open-input  : 1\\1\\101\\2\\42\\\n",
        "      open-output : 1\\2\\101\\2\\43\\\n",
        "      open-winmod : 2\n",
        "      open-target : Existing\n",
        "      open-pollint: 30\n",
        "      open-sortord: 2\\1\\1\\3\\0\\\n",
        "      open-query  : " + query.substr(0, half) + "\n      open-query  : " + query.substr(half) + "\n",
        "      open-continu: 0\n",
        "      open-suppres: 1\n",
        "      open-msgtype: 2\n",
        "      open-msgnum : 4711\n",
        "      open-msgpane: 1\n",
        "      open-msgtext: No \x01match\n      open-msgtext: es \n      open-msgtext: here\n",
        "      open-rptstr : a\x04" "b\n",
    };
}

// The text starts with the rest of the server line, whose key the caller has already consumed, and
// ends with the closing brace of the action. The default skip is larger than any index, so no line
// is left out.
std::string Join(const std::vector<std::string>& lines, std::size_t skip = SIZE_MAX)
{
    std::string text = "alpha\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != skip) {
            text += lines[i];
        }
    }
    return text + "   }\n";
}

TEST_F(KivOpenWindow, ReadsEveryLineIntoAnExistingPayload)
{
    const auto text = ExactCopy(Join(FullLines()));
    CKivOpenDlgStruct open;
    // This key is in the list before the read, to show that sort keys are added to what the
    // payload holds.
    const CKivSortStruct held(9, 1);
    EXPECT_TRUE(open.GetSortList().Add(&held));
    // The message text is preset for the same reason: the lines read are appended to it.
    open.GetMessage().SetMessageText("Sorry: ");
    CKivStatusList status;
    ASSERT_TRUE(open.ReadDefinition(text.get(), &status, 6));
    EXPECT_EQ(status.GetCount(), 0);
    EXPECT_STREQ(open.GetServer().GetName(), "alpha");
    EXPECT_STREQ(open.GetSchema().GetName(), "Orders");
    EXPECT_STREQ(open.GetVui().GetName(), "Default");
    EXPECT_EQ(open.GetCloseBox(), 0);
    ASSERT_EQ(open.GetInputList().GetCount(), 1);
    EXPECT_EQ(open.GetInputList().GetAt(0)->GetSource().GetValue()->GetIntValue(), 42);
    ASSERT_EQ(open.GetOutputList().GetCount(), 1);
    EXPECT_EQ(open.GetOutputList().GetAt(0)->GetFieldId(), 2u);
    EXPECT_EQ(open.GetWindowMode(), 2u);
    EXPECT_STREQ(open.GetTarget(), "Existing");
    EXPECT_EQ(open.GetPollInterval(), 30u);
    // Sort keys are appended; an order other than 1 is descending.
    EXPECT_EQ(Keys(open.GetSortList()), (std::vector<std::pair<uint32_t, uint32_t>>{{9, 1}, {1, 1}, {3, 2}}));
    // Equal texts also show that the two query lines were joined without anything between them.
    EXPECT_EQ(Encoded(open.GetQualifier()), Encoded(Query()));
    EXPECT_EQ(open.GetContinue(), 0);
    EXPECT_EQ(open.GetSuppress(), 1);
    EXPECT_EQ(open.GetMessage().GetMessageType(), 2u);
    EXPECT_EQ(open.GetMessage().GetMessageNumber(), 4711u);
    EXPECT_TRUE(open.GetMessage().GetPaneFlag());
    // The \x01 in the text becomes a line feed. The three lines are joined as they stand, so
    // "match" and "es " give "matches " with its trailing space kept.
    EXPECT_STREQ(open.GetMessage().GetMessageText(), "Sorry: No \nmatches here");
    // The \x04 in the text becomes \x01. The literal is split because "b" is a hexadecimal digit
    // and would otherwise be taken into the escape.
    EXPECT_STREQ(open.GetReportString(), "a\x01" "b");
}

TEST_F(KivOpenWindow, RequiredLinesAndTheOlderForm)
{
    const std::vector<std::string> lines = FullLines();
    // By line: an empty list reads; otherwise the status entries of the refusal.
    const std::vector<std::vector<int32_t>> expected = {
        {190}, {190}, {190}, {190}, {190}, // form, view, close box, both mappings
        {},                                // no window mode: the older form ends there
        {},    {190}, {},    {},           // target, polling interval, sort order, query
        {190}, {190}, {190},               // continue, suppress, message type
        {},    {},    {},    {},           // message number, pane, text, report
    };
    // The loop indexes both tables with the same number, so unequal sizes have to stop the test
    // before it.
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t skip = 0; skip < lines.size(); ++skip) {
        SCOPED_TRACE(lines[skip]);
        const auto text = ExactCopy(Join(lines, skip));
        CKivOpenDlgStruct open;
        CKivStatusList status;
        // A refusal must leave exactly the listed entries, and a successful read must leave none.
        EXPECT_EQ(open.ReadDefinition(text.get(), &status, 6), expected[skip].empty());
        EXPECT_EQ(Numbers(status), expected[skip]);
    }

    // The older form sets what it lacks to zero and empty, not to a new payload's values.
    std::vector<std::string> older(lines.begin(), lines.begin() + 5);
    const auto text = ExactCopy(Join(older));
    CKivOpenDlgStruct open;
    // A new payload has "New" as its target, so the empty target further down can only have been
    // set by the read.
    ASSERT_EQ(open.GetTarget(), CGNString("New"));
    // The status list is optional, and the read works with null in its place.
    ASSERT_TRUE(open.ReadDefinition(text.get(), nullptr, 6));
    EXPECT_EQ(open.GetContinue(), 0);
    EXPECT_EQ(open.GetSuppress(), 0);
    EXPECT_STREQ(open.GetTarget(), "");
    EXPECT_EQ(open.GetWindowMode(), 0u);

    CKivStatusList status;
    // A null text is refused with the same status number as a missing required line.
    EXPECT_FALSE(open.ReadDefinition(nullptr, &status, 6));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{190});
}

TEST_F(KivOpenWindow, MalformedSortOrdersAndQueriesAreRefused)
{
    // The line member is an index into FullLines, and the status member lists the entries expected
    // with the refusal, possibly none.
    struct Case
    {
        const char* name;
        std::size_t line;
        std::string replacement;
        std::vector<int32_t> status;
    };
    // The sort line that announces 3 entries holds two pairs, 1\1 and 3\0. The mapping without a
    // backslash is refused without any status entry, so callers have to go by the return value and
    // not by the list alone.
    const std::vector<Case> cases = {
        {"sort count without backslash", 8, "      open-sortord: 2\n", {190}},
        {"sort count beyond its entries", 8, "      open-sortord: 3\\1\\1\\3\\0\\\n", {402}},
        {"negative sort count", 8, "      open-sortord: -1\\1\\1\\\n", {402}},
        {"query that does not decode", 9, "      open-query  : 4\\1\\\n", {402}},
        {"mapping without backslash", 3, "      open-input  : 1\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = FullLines();
        // Only this line differs from a payload that reads, so the refusal must come from it.
        lines[c.line] = c.replacement;
        const auto text = ExactCopy(Join(lines));
        CKivStatusList status;
        // A temporary payload per case keeps one refused read from influencing the next.
        EXPECT_FALSE(CKivOpenDlgStruct().ReadDefinition(text.get(), &status, 6));
        EXPECT_EQ(Numbers(status), c.status);
    }
}

TEST_F(KivOpenWindow, RecordRoundTripAndNullTexts)
{
    // The payload passes through the text reader, the record, the constructor from a record,
    // assignment and a second record. A member dropped at any of these steps shows in the last
    // record.
    const auto text = ExactCopy(Join(FullLines()));
    CKivOpenDlgStruct open;
    ASSERT_TRUE(open.ReadDefinition(text.get(), nullptr, 6));
    KivOpenDlgStruct record;
    ASSERT_TRUE(open.ToApi(&record));
    CKivOpenDlgStruct back(record);
    CKivOpenDlgStruct copy;
    copy = back;
    KivOpenDlgStruct again;
    ASSERT_TRUE(copy.ToApi(&again));
    EXPECT_STREQ(again.serverName, "alpha");
    EXPECT_STREQ(again.vuiLabel, "Default");
    EXPECT_EQ(again.closeBox, 0);
    EXPECT_EQ(again.inputValueFieldPairs.numItems, 1u);
    EXPECT_EQ(again.windowMode, 2u);
    EXPECT_STREQ(again.targetLocation, "Existing");
    EXPECT_EQ(Encoded(copy.GetQualifier()), Encoded(Query()));
    EXPECT_EQ(again.noMatchContinue, 0);
    EXPECT_EQ(again.suppressEmptyList, 1);
    EXPECT_EQ(again.message.messageNum, 4711u);
    EXPECT_EQ(again.pollInterval, 30u);
    EXPECT_STREQ(again.reportString, "a\x01" "b");
    ASSERT_EQ(again.sortOrderList.numItems, 2u);
    // The text gave order 0 for this key. Reading turned it into 2, descending, and that value
    // goes into the record.
    EXPECT_EQ(again.sortOrderList.sortList[1].sortOrder, 2u);
    EXPECT_FALSE(copy.CopyTo(&again)) << "the list machinery writes no open-window record";

    // In a zeroed record the text pointers are null, and the payload built from it has to return
    // empty strings rather than null.
    KivOpenDlgStruct bare{};
    const CKivOpenDlgStruct empty(bare);
    EXPECT_STREQ(empty.GetTarget(), "");
    EXPECT_STREQ(empty.GetReportString(), "");
}

TEST_F(KivCloseWindow, TheFlagComesFromTheNextLine)
{
    struct Case
    {
        std::string text;
        unsigned char closeAll;
    };
    // The first line is 1 in all cases and never decides the result. The flag stays 0 when the
    // next line is the closing brace, when there is no next line, and when even the line feed is
    // missing.
    const std::vector<Case> cases = {
        {"1\n      close-all   : 1\n   }\n", 1},
        {"1\n      close-all   : 0\n   }\n", 0},
        {"1\n   }\n", 0},
        {"1\n", 0},
        {"1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = ExactCopy(c.text);
        // Built with 1, so the zeros expected above must be set by the read and cannot be left
        // over from construction.
        CKivCloseWndStruct close(1);
        ASSERT_TRUE(close.ReadDefinition(text.get(), nullptr));
        EXPECT_EQ(close.GetCloseAll(), c.closeAll);
    }
    CKivStatusList status;
    EXPECT_FALSE(CKivCloseWndStruct().ReadDefinition(nullptr, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{190});
}

}  // namespace kvfwindow_test
