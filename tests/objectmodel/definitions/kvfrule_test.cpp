/*
 * Checks an active link as an object in memory and as a block of definition text, without a server
 * connection. The reading tests pass their text to Read, which hands a private copy to
 * ReadDefinition and returns the success flag with the text left at the cursor, so a test sees
 * both what was stored and where reading stopped. QualifierText and ThreeLines build the long
 * values that such a text needs. Other tests set members directly and check the execute condition
 * bits, the order limit, copies and a display record. Tests that provoke assert reports call
 * ExpectAssertReports first and then look at the collected reports.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/definitions/kvfrule.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/encrypteddefvalue.h"
#include "tests/support/exactcopy.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/qualifierbuilders.h"

namespace kvfrule_test {

// Each test leaves no client API block unreleased.
class KivActiveLinkTest : public CKivEmbeddedFixture
{
};

// The encoded text of "field 7 = 42 AND field 8 = 'abcdefghijklmnopqrstuvwxyz'".
std::string QualifierText(CKivQualifierStruct* out = nullptr)
{
    CKivValueStruct number;
    number.SetIntegerValue(42);
    CKivValueStruct text;
    text.SetCharValue("abcdefghijklmnopqrstuvwxyz", false);
    // The same tree is both encoded and, when out is given, copied to the caller, so a test can
    // read the text and compare the decoded qualifier with Equals instead of comparing texts.
    const CKivQualifierStruct qualifier =
        qualtest::And(qualtest::Relation(KIV_REL_OP_EQUAL, qualtest::Field(7), qualtest::Value(number)),
            qualtest::Relation(KIV_REL_OP_EQUAL, qualtest::Field(8), qualtest::Value(text)));
    CGNString encoded;
    EXPECT_TRUE(qualifier.EncodeText(encoded));
    if (out != nullptr) {
        *out = qualifier;
    }
    return encoded.CStr();
}

// The value split over three lines that repeat the key.
std::string ThreeLines(const char* key, const std::string& value)
{
    // Integer division may leave a remainder of up to two characters, which goes to the last
    // piece: 50 characters split into 16, 16 and 18.
    const size_t third = value.size() / 3;
    return key + value.substr(0, third) + "\n" + key + value.substr(third, third) + "\n" + key
        + value.substr(2 * third) + "\n";
}

// What one call of ReadDefinition gave back, detached from the buffer it read.
struct ReadResult
{
    bool ok;
    std::string rest; // the text at the cursor afterwards; "(null)" for a null cursor
};

ReadResult Read(CKivActiveLink& link, const std::string& text, CKivStatusList* status = nullptr)
{
    // The cursor points into this copy, so the copy has to live until the rest has been turned
    // into a string in the return statement.
    const auto copy = ExactCopy(text);
    char* cursor = copy.get();
    const bool ok = link.ReadDefinition(&cursor, status);
    return {ok, cursor != nullptr ? std::string(cursor) : "(null)"};
}

// Walks the conditions through a table that is independent of the one in the class, so a changed
// bit shows up here. Condition 2, for example, stands at bit 7: a mask of 0x80 must select
// condition 2 and no other. The two tables have 25 entries, for conditions 0 to 24, and must grow
// together with kLastCondition.
TEST_F(KivActiveLinkTest, ExecuteConditionsTestTheirOwnBitOnly)
{
    // Condition number -> bit, and the field the condition is bound to (0 none, 1 focus, 2 control).
    const uint32_t bits[25] = {1, 0, 7, 2, 12, 14, 15, 9, 3, 11, 8, 13, 10, 4, 16, 17, 18, 19, 20, 21, 25, 26, 24,
        23, 22};
    // Conditions bound to a field answer for that field's id alone; those marked 0 answer whatever
    // field is asked about.
    const int field[25] = {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    for (int condition = 0; condition <= CKivActiveLink::kLastCondition; ++condition) {
        SCOPED_TRACE(condition);
        // Holds a single mask bit and two different field ids, so a wrong bit and a mix-up of
        // focus and control both fail.
        CKivActiveLink own;
        own.SetFocusFieldId(100);
        own.SetControlFieldId(200);
        own.SetExecuteMaskBits(1u << bits[condition], true);
        EXPECT_TRUE(own.TestExecuteCondition(static_cast<unsigned>(condition)));
        // For an unbound condition the choice of 100 is arbitrary, since any id has to be
        // accepted.
        const unsigned boundField = field[condition] == 2 ? 200 : 100;
        EXPECT_TRUE(own.TestExecuteConditionForField(condition, boundField));
        // 300 is neither the focus nor the control field, so the answer is true exactly for the
        // unbound conditions.
        EXPECT_EQ(own.TestExecuteConditionForField(condition, 300), field[condition] == 0);
        if (field[condition] != 0) {
            // The other field of the pair never answers for this one.
            EXPECT_FALSE(own.TestExecuteConditionForField(condition, field[condition] == 2 ? 100 : 200));
        }
        for (int other = 0; other <= CKivActiveLink::kLastCondition; ++other) {
            if (other != condition) {
                EXPECT_FALSE(own.TestExecuteCondition(static_cast<unsigned>(other))) << other;
            }
        }

        // Every other bit set selects every condition but this one.
        CKivActiveLink rest;
        // The complement catches a condition that looks at an additional bit, which the single-bit
        // mask above can't reveal. For condition 2 the mask is 0xFFFFFF7F.
        rest.SetExecuteMaskBits(~(1u << bits[condition]), true);
        EXPECT_FALSE(rest.TestExecuteCondition(static_cast<unsigned>(condition)));
        EXPECT_FALSE(rest.TestExecuteConditionForField(condition, 0));
    }

    CKivActiveLink link;
    // The table uses bits 0 to 26 except 5 and 6. These two and bits 27 to 31 therefore belong to
    // no condition, and setting them must select nothing.
    link.SetExecuteMaskBits((1u << 5) | (1u << 6) | 0xF8000000u, true);
    // The range goes one step past both ends. As an unsigned number -1 becomes 4294967295, so an
    // upper bound check has to catch it before it is used as an index.
    for (int condition = -1; condition <= 25; ++condition) {
        EXPECT_FALSE(link.TestExecuteCondition(static_cast<unsigned>(condition))) << condition;
        EXPECT_FALSE(link.TestExecuteConditionForField(condition, 0)) << condition;
    }
    // With the full mask set, a false answer can only come from the range check on the condition
    // number.
    link.SetExecuteMaskBits(0xFFFFFFFFu, true);
    EXPECT_FALSE(link.TestExecuteCondition(25));
    EXPECT_FALSE(link.TestExecuteConditionForField(-1, 0));
    EXPECT_FALSE(link.TestExecuteConditionForField(25, 0));
    // Passing false clears the given bits and leaves the others. 0x2 is bit 1, the one that
    // condition 0 tests.
    link.SetExecuteMaskBits(0x2, false);
    EXPECT_FALSE(link.TestExecuteCondition(0));
}

// The limit is inclusive: 1000 is stored, while 1001 is refused, adds one report and leaves 1000
// in place.
TEST_F(KivActiveLinkTest, OrderAboveTheLimitIsReportedAndRefused)
{
    ExpectAssertReports();
    CKivActiveLink link("A");
    EXPECT_TRUE(link.SetOrder(1000));
    const int before = CGNAssert::Instance()->GetReportCount();
    EXPECT_FALSE(link.SetOrder(1001));
    EXPECT_EQ(link.GetOrder(), 1000u);
    ASSERT_EQ(CGNAssert::Instance()->GetReportCount(), before + 1);
    EXPECT_EQ(CGNAssert::Instance()->GetReports().back().m_sourceName, "kvfrule");
    // The expected line is part of the contract tested here, as are 235 and 696 below; the
    // reporting code has to keep giving these numbers.
    EXPECT_EQ(CGNAssert::Instance()->GetReports().back().m_line, 100);

    // Reset succeeds and still files a report. Looking at the last report after each call ties the
    // line to that call.
    EXPECT_TRUE(link.Reset());
    EXPECT_EQ(CGNAssert::Instance()->GetReports().back().m_line, 235);
    EXPECT_STREQ(link.GetCachedText().CStr(), "");
    EXPECT_EQ(CGNAssert::Instance()->GetReports().back().m_line, 696);
}

// Fills a link, copies it by constructor and by assignment, destroys the source and then checks
// both copies. A member that was shared instead of copied would point to freed memory by then.
TEST_F(KivActiveLinkTest, CopiesHoldEverythingAndTheirOwnFormList)
{
    KivNameType names[2] = {"Orders", "Items"};
    KivNameList list{2, names};
    // The structure reaches the names through two pointers into this test's stack, which is why
    // the link must copy the texts and not the pointers.
    const KivWorkflowConnect forms{1, &list};

    auto original = std::make_unique<CKivActiveLink>("Link");
    ASSERT_TRUE(original->SetFormList(forms));
    std::strcpy(names[0], "changed"); // the link keeps its own copy
    ASSERT_TRUE(original->SetOrder(7));
    original->SetExecuteMaskBits(0x84, true);
    original->SetEnable(1);
    original->SetFocusFieldId(8);
    original->SetControlFieldId(9);
    original->SetErrorHandler(1, "Handler");
    CKivInternalId group;
    group.SetId(12);
    EXPECT_TRUE(original->GetGroupList().Add(group));
    CKivActionStruct wait;
    CKivWaitStruct title;
    title.SetTitle("Go");
    ASSERT_TRUE(wait.SetWait(title));
    // The one action object is added to both lists and stays a local of this test, so the lists
    // must hold copies of it.
    EXPECT_TRUE(original->GetIfActions().Add(&wait));
    EXPECT_TRUE(original->GetElseActions().Add(&wait));
    CKivQualifierStruct qualifier;
    QualifierText(&qualifier);
    original->SetQualifier(qualifier);
    // The interval is set by reading a small block, which takes it from the fourth part of the
    // value. The block names no other key, so the members set above stay as they are.
    Read(*original, "begin active link\n   interval       : 1\\2\\3\\60\nend\n");

    CKivActiveLink copy(*original);
    CKivActiveLink assigned;
    assigned = *original;
    // Destroying the source before the checks is the point of the test; with the source alive, a
    // shared form list would look right.
    original.reset();
    for (CKivActiveLink* link : {&copy, &assigned}) {
        ASSERT_EQ(link->GetFormCount(), 2);
        EXPECT_STREQ(link->GetFormNames()[0], "Orders");
        EXPECT_STREQ(link->GetFormNames()[1], "Items");
        EXPECT_EQ(link->GetConnectType(), 1u);
        EXPECT_STREQ(link->GetName(), "Link");
        EXPECT_EQ(link->GetOrder(), 7u);
        EXPECT_EQ(link->GetExecuteMask(), 0x84u);
        EXPECT_EQ(link->GetEnable(), 1u);
        EXPECT_EQ(link->GetFocusFieldId(), 8u);
        EXPECT_EQ(link->GetControlFieldId(), 9u);
        EXPECT_EQ(link->GetErrorHandlerOption(), 1u);
        EXPECT_STREQ(link->GetErrorHandlerName(), "Handler");
        EXPECT_EQ(link->GetGroupList().GetCount(), 1);
        EXPECT_EQ(link->GetIfActions().GetCount(), 1);
        EXPECT_EQ(link->GetElseActions().GetCount(), 1);
        EXPECT_TRUE(link->GetQualifier().Equals(qualifier));
        EXPECT_EQ(link->GetInterval(), 60u);
    }
    // Self-assignment must not release the form list before copying from it.
    assigned = assigned;
    EXPECT_EQ(assigned.GetFormCount(), 2);
}

// One block brings the known keys, an unknown one, a repeated one and a qualifier continued over
// three lines. The else block stands between two action blocks, to show that the two lists fill
// independently and keep the order of the text.
TEST_F(KivActiveLinkTest, ReadsEveryKeyOfABlock)
{
    CKivQualifierStruct expected;
    const std::string qualifier = QualifierText(&expected);
    const std::string text = "begin active link\n"
                             "   name           : Check order\n"
                             "   timestamp      : 1700000000\n"
                             "   actlink-order  : 2000\n"
                             "   schema-name    : Orders\n"
                             "   actlink-mask   : 132\n"
                             "   actlink-control: 536870913\n"
                             "   actlink-focus  : 4294967295\n"
                             "   enable         : 5\n"
                             "   errhandler-opt : 3\n"
                             "   errhandler-name: On error\n"
                             "   interval       : 1\\2\\3\\45\n"
                             "   unknown-key    : ignored\n"
                             "   action {\n      wait        : First\n   }\n"
                             "   else {\n      wait        : Otherwise\n   }\n"
                             "   action {\n      goto guide  : Second\n   }\n"
        + ThreeLines("   actlink-query  : ", qualifier)
        + "   enable         : 0\n"
          "end of block\n"
          "begin active link\n";
    CKivActiveLink link;
    const ReadResult result = Read(link, text);
    ASSERT_TRUE(result.ok);
    // The closing line is recognised by its beginning, so "end of block" ends the block, and the
    // cursor stops at the start of the next one.
    EXPECT_EQ(result.rest, "begin active link\n");
    EXPECT_STREQ(link.GetName(), "Check order");
    EXPECT_EQ(link.GetTimestamp(), 1700000000);
    // SetOrder would refuse 2000, since its limit is 1000; reading does not apply that limit.
    EXPECT_EQ(link.GetOrder(), 2000u) << "kept as the text gives it";
    EXPECT_STREQ(link.GetFormName(), "Orders");
    EXPECT_EQ(link.GetExecuteMask(), 132u);
    EXPECT_EQ(link.GetControlFieldId(), 536870913u);
    // The largest 32-bit value has to be read as unsigned, or it would be clipped or turn into -1.
    EXPECT_EQ(link.GetFocusFieldId(), 4294967295u);
    EXPECT_EQ(link.GetEnable(), 0u) << "the later line wins, after the joined qualifier";
    // The text gives 3 and the link holds 1.
    EXPECT_EQ(link.GetErrorHandlerOption(), 1u);
    EXPECT_STREQ(link.GetErrorHandlerName(), "On error");
    EXPECT_EQ(link.GetInterval(), 45u);
    EXPECT_TRUE(link.GetQualifier().Equals(expected));
    ASSERT_EQ(link.GetIfActions().GetCount(), 2);
    EXPECT_STREQ(link.GetIfActions().GetAt(0)->GetPayload<CKivWaitStruct>()->GetTitle().CStr(), "First");
    EXPECT_STREQ(link.GetIfActions().GetAt(1)->GetPayload<CKivGotoGuideLabelStruct>()->GetLabel().CStr(), "Second");
    ASSERT_EQ(link.GetElseActions().GetCount(), 1);
    EXPECT_STREQ(link.GetElseActions().GetAt(0)->GetPayload<CKivWaitStruct>()->GetTitle().CStr(), "Otherwise");
    EXPECT_EQ(link.GetFormCount(), 0) << "the form attachment is the host's";

    // Read again into the same link: members replaced, actions appended.
    ASSERT_TRUE(Read(link, text).ok);
    EXPECT_EQ(link.GetIfActions().GetCount(), 4);
    EXPECT_EQ(link.GetElseActions().GetCount(), 2);
}

// Each case starts from a link with known values, so a line that was skipped can be told from one
// that stored zero.
TEST_F(KivActiveLinkTest, BlockEdges)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
        std::string rest;
        uint32_t enable; // the link starts enabled, with interval 9
        uint32_t interval;
    };
    // A line with a bad number still stores 0 rather than keeping the old value: "x" turns enable
    // from 1 to 0. The interval comes from the fourth part alone, so a\b\c\12\x gives 12, and
    // 1\2\30, which has no fourth part, gives 0 instead of the 9 set before.
    const std::vector<Case> cases = {
        {"empty block", "begin active link\nend\nnext\n", true, "next\n", 1, 9},
        {"end at the end of the text", "begin active link\nend", true, "(null)", 1, 9},
        {"any line that begins with end", "begin active link\nendless\n   enable         : 0\n", true,
            "   enable         : 0\n", 1, 9},
        {"text ends before end", "begin active link\n   enable         : 0\n", true, "(null)", 0, 9},
        {"enable 5", "begin active link\n   enable         : 5\nend\n", true, "(null)", 1, 9},
        {"a number that does not parse", "begin active link\n   enable         : x\nend\n", true, "(null)", 0, 9},
        {"interval in the fourth field", "begin active link\n   interval       : a\\b\\c\\12\\x\nend\n", true,
            "(null)", 1, 12},
        {"interval with two fields only", "begin active link\n   interval       : 1\\2\\30\nend\n", true, "(null)",
            1, 0},
        {"another block", "begin schema\nend\n", false, "begin schema\nend\n", 1, 9},
        {"a qualifier that does not decode", "begin active link\n   actlink-query  : 4\\1\\\nend\n", false,
            "begin active link\n   actlink-query  : 4\\1\\\nend\n", 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKivActiveLink link;
        link.SetEnable(1);
        // The starting interval of 9 differs from the 0 that a missing part yields.
        ASSERT_TRUE(Read(link, "begin active link\n   interval       : 0\\0\\0\\9\nend\n").ok);
        const ReadResult result = Read(link, c.text);
        EXPECT_EQ(result.ok, c.ok);
        // Only an accepted read has its cursor compared; where it stands after a refusal is left
        // open here.
        if (c.ok) {
            EXPECT_EQ(result.rest, c.rest);
        }
        EXPECT_EQ(link.GetEnable(), c.enable);
        EXPECT_EQ(link.GetInterval(), c.interval);
    }
    CKivActiveLink link;
    char* none = nullptr;
    // Both a null text and a null pointer to the cursor are refused, with no status list to report
    // to.
    EXPECT_FALSE(link.ReadDefinition(&none, nullptr));
    EXPECT_FALSE(link.ReadDefinition(nullptr, nullptr));
}

TEST_F(KivActiveLinkTest, ActionsReadUnderTheNameAndTimestampBeforeThem)
{
    // The key is the timestamp plus the character values of the name, kept to 32 bits. "Old" with
    // timestamp 0 gives 79 + 108 + 100 = 287.
    const auto key = [](const char* name, int32_t timestamp) {
        uint32_t sum = static_cast<uint32_t>(timestamp);
        for (const char* p = name; *p != '\0'; ++p) {
            // The casts fix the sign whatever the platform's plain char is: byte 0xc3 counts as
            // -61 and 0xbc as -68. The second name sums to 378, and with timestamp 1234 the key is
            // 1612.
            sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        }
        return sum;
    };
    const auto block = [](uint32_t scrambleKey) {
        return "   action {\n" + ContinuedLines("    encrypt-cmd   : ", EncryptedValue('0', scrambleKey, "run it"))
            + "   }\n";
    };
    // A name with bytes above 127, which count as negative numbers.
    const std::string name = "Pr\xc3\xbc" "fen";
    // The first action comes before the name line and is therefore keyed by the name the link
    // already had; the second is keyed by the name and timestamp read in between. Computing one
    // key for the whole block would break one of them.
    CKivActiveLink link("Old");
    link.SetDefinitionVersion(5);
    const std::string text = "begin active link\n" + block(key("Old", 0)) + "   name           : " + name
        + "\n   timestamp      : 1234\n" + block(key(name.c_str(), 1234)) + "end\n";
    CKivStatusList status;
    ASSERT_TRUE(Read(link, text, &status).ok);
    ASSERT_EQ(link.GetIfActions().GetCount(), 2);
    EXPECT_STREQ(link.GetIfActions().GetAt(0)->GetProcessCommand(), "run it");
    EXPECT_STREQ(link.GetIfActions().GetAt(1)->GetProcessCommand(), "run it");
    // The version set on the link is handed on to the actions it reads.
    EXPECT_EQ(link.GetIfActions().GetAt(1)->GetDefinitionVersion(), 5u);
}

TEST_F(KivActiveLinkTest, ARefusedActionStopsTheReadAndKeepsWhatCameBefore)
{
    CKivActiveLink link;
    // Under version 5 a plain command value is refused.
    link.SetDefinitionVersion(5);
    const std::string text = "begin active link\n   name           : Kept\n"
                             "   action {\n      wait        : Kept\n   }\n"
                             "   action {\n      command     : plain\n   }\n"
                             "   enable         : 1\nend\n";
    CKivStatusList status;
    EXPECT_FALSE(Read(link, text, &status).ok);
    EXPECT_STREQ(link.GetName(), "Kept");
    EXPECT_EQ(link.GetIfActions().GetCount(), 1);
    // The enable line stands after the refused action and was not reached, so the link keeps its
    // initial 0.
    EXPECT_EQ(link.GetEnable(), 0u);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_DEF_MALFORMED_VALUE});

    // A text cut off after an action's opening line says why it is refused too.
    for (const char* opening : {"   action {\n", "   else {\n"}) {
        // Neither text has a line after the opening brace, and the reader must still leave exactly
        // one message.
        CKivActiveLink cut;
        CKivStatusList why;
        EXPECT_FALSE(Read(cut, "begin active link\n   name           : Cut\n" + std::string(opening), &why).ok);
        EXPECT_EQ(Numbers(why), std::vector<int32_t>{KIV_DEF_MALFORMED_VALUE}) << opening;
    }
}

TEST_F(KivActiveLinkTest, DisplayStructureKeepsItsFieldsInRange)
{
    ExpectAssertReports();
    CKivDisplayStruct display;
    display.SetFirstName("first");
    // 300 characters are cut to the 254 checked below, which leaves room for the terminating null.
    display.SetSecondName(std::string(300, 'n').c_str());
    const int before = CGNAssert::Instance()->GetReportCount();
    EXPECT_TRUE(display.SetKind(2));
    EXPECT_FALSE(display.SetKind(3));
    EXPECT_TRUE(display.SetPlacement(6));
    EXPECT_FALSE(display.SetPlacement(7));
    // A refused value adds one report and leaves the accepted one in place, so the record below
    // still holds kind 2 and placement 6.
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), before + 2);
    // The flag isn't stored as 0 or 1: false arrives in the record as option 2.
    display.SetOption(false);

    CKivCoreList list;
    EXPECT_TRUE(list.Add(&display));
    // Zeroed first, so a member that CopyTo fails to write can't pass by chance.
    KivFieldDisplayStruct record{};
    ASSERT_TRUE(list.GetAt(0)->CopyTo(&record));
    EXPECT_STREQ(record.firstName, "first");
    EXPECT_EQ(std::strlen(record.secondName), 254u);
    EXPECT_EQ(record.kind, 2u);
    EXPECT_EQ(record.placement, 6u);
    EXPECT_EQ(record.option, 2u);
    EXPECT_EQ(list.GetAt(0)->GetSize(), sizeof(KivFieldDisplayStruct));
}

}  // namespace kvfrule_test
