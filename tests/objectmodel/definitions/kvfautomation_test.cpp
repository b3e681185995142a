/*
 * Checks how CKivAutomationStruct turns definition text and backslash-separated method lists into
 * records. Two tests feed whole "auto-" lines to ReadDefinition and follow the cursor it moves,
 * while others call DecodeMethodList directly, so that each refusal can be matched to its own
 * error code. Further tests free the source object before looking at its copies, which shows
 * whether records are shared, and export the compact form. The last one converts text and a
 * numeric type code into a CKivValueStruct. The table-driven tests name their row with
 * SCOPED_TRACE, so a failure inside a loop can be placed.
 */
#include "objectmodel/definitions/kvfautomation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/exactcopy.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfautomation_test {

// One method "open" of interface "iid" and type 2 returning field 536870913, with a parameter
// "path" of type 8 holding the character value "hello".
const std::string kMethod = "4\\open\\3\\iid\\2\\\\0\\1\\536870913\\1\\4\\path\\8\\\\0\\2\\4\\5\\hello\\";
// A method without parameters that returns nothing.
const std::string kBareMethod = "5\\close\\3\\iid\\1\\\\0\\0\\\\0\\";

// Each test leaves no client API block unreleased.
class KivAutomation : public CKivEmbeddedFixture
{
};

std::string Lines()
{
    // The method list is split after 20 characters, between the return value's kind "1\" and its
    // field id 536870913, so it decodes only if both auto-COM lines are joined without anything
    // added between them. The leading 2 counts kMethod and kBareMethod. The closing "   }" is not
    // an automation line and marks where reading has to stop.
    return "      auto-server : Word.Application\n"
           "      auto-visible: 1\n"
           "      auto-clsId  : {000209FF}\n"
           "      auto-action : it's \n"
           "      auto-action : one \n"
           "      auto-action :  text\n"
           "      auto-COM    : 2\\" + kMethod.substr(0, 20) + "\n"
           "      auto-COM    : " + kMethod.substr(20) + kBareMethod + "\n"
           "   }\n";
}

TEST_F(KivAutomation, ReadsTheAutomationLinesInTheirOrder)
{
    const auto text = ExactCopy(Lines());
    char* cursor = text.get();
    CKivAutomationStruct automation;
    ASSERT_TRUE(automation.ReadDefinition(&cursor));
    // The cursor is passed by address and is left on the first line that was not consumed, so the
    // caller can go on from there.
    EXPECT_STREQ(cursor, "   }\n");
    EXPECT_STREQ(automation.GetServer(), "Word.Application");
    EXPECT_EQ(automation.GetVisible(), 1);
    EXPECT_STREQ(automation.GetClassId(), "{000209FF}");
    // Apostrophes are kept; continuation lines keep all but one blank after their ':'.
    EXPECT_STREQ(automation.GetActionText(), "it's one  text");
    ASSERT_EQ(automation.GetMethodCount(), 2u);
    EXPECT_EQ(automation.GetParamCount(0), 1);
    EXPECT_EQ(automation.GetParamCount(1), 0);
    // GetMethodType and GetMethodFieldId take no index and answer for the last method, here
    // "close" with type 1 and no return value, hence the field id 0 below. The first method has to
    // be looked up through GetRecord.
    EXPECT_EQ(automation.GetMethodType(), 1) << "of the last method";
    EXPECT_EQ(automation.GetMethodFieldId(), 0u);
    EXPECT_EQ(automation.GetRecord().methodList[0].methodValue.u.fieldId, 536870913u);
    EXPECT_STREQ(automation.GetRecord().methodList[0].parmList[0].parmValue.u.value.u.charVal, "hello");

    // A second reading starts empty: without a class-id line the class id is gone.
    const auto again = ExactCopy("      auto-server : Excel\n      auto-visible: 0\n   }\n");
    cursor = again.get();
    // The same object is read into again on purpose: class id and methods left from the first text
    // would show up here.
    ASSERT_TRUE(automation.ReadDefinition(&cursor));
    EXPECT_EQ(automation.GetClassId(), nullptr);
    EXPECT_EQ(automation.GetMethodCount(), 0u);

    // Each line is tested once, in order: a class-id line before the visible line is read,
    // and the visible line then ends the automation lines.
    const auto swapped = ExactCopy("      auto-server : S\n      auto-clsId  : C\n      auto-visible: 1\n");
    cursor = swapped.get();
    CKivAutomationStruct other;
    ASSERT_TRUE(other.ReadDefinition(&cursor));
    EXPECT_STREQ(other.GetClassId(), "C");
    // The visible line comes after its turn has passed, so the value stays 0 although the text
    // says 1, and the cursor is left on that line.
    EXPECT_EQ(other.GetVisible(), 0);
    EXPECT_STREQ(cursor, "      auto-visible: 1\n");
}

TEST_F(KivAutomation, OverlongTextsAndBadMethodListsAreReported)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
    };
    // The server rows fix the limit from both sides: 1023 characters are accepted and 1024
    // refused. In the action row one of the two blanks after the second colon is kept, so the
    // joined text has 1000 + 1 + 1000 = 2001 characters. A line without a colon is not an error.
    const std::vector<Case> cases = {
        {"longest server", "      auto-server : " + std::string(1023, 's'), true},
        {"server too long", "      auto-server : " + std::string(1024, 's'), false},
        {"class id too long", "      auto-clsId  : " + std::string(128, 'c') + "\n", false},
        {"joined action too long", "      auto-action : " + std::string(1000, 'a') + "\n      auto-action :  " +
                                       std::string(1000, 'a') + "\n", false},
        {"method list", "      auto-COM    : 1\\" + kBareMethod, true},
        {"method list that does not decode", "      auto-COM    : 1\\4\\open\\", false},
        {"line without a colon", "      auto-server", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = ExactCopy(c.text);
        char* cursor = text.get();
        CKivAutomationStruct automation;
        EXPECT_EQ(automation.ReadDefinition(&cursor), c.ok);
        // Success at the end of the text sets the cursor to null, so callers must test it before
        // reading on. After a failure it still points at the start, even when an earlier line was
        // good, as in the action row.
        EXPECT_EQ(cursor, c.ok ? nullptr : text.get()) << "the text ends with the automation lines";
    }
}

TEST_F(KivAutomation, MethodListDecoding)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Zero for success, otherwise the code for the part of the list that was refused.
        int result;
    };
    const std::string name128(128, 'n');
    // Names are cut by their count and not at the next backslash, so "3\a\b\" gives the name a\b.
    // Counts are checked against the text that is left: 4294967295 fits in 32 bits but is refused
    // because the text cannot hold that many methods. The cut-off parameter value loses its last
    // four characters, leaving "he" where the count promises 5.
    const std::vector<Case> cases = {
        {"one method", "1\\" + kMethod, 0},
        {"bare last method", " \t1\\" + kBareMethod, 0},
        {"bare method before another", "2\\" + kBareMethod + kMethod, 0},
        {"count 0", "0\\" + kMethod, KIV_AUTO_BAD_COUNT},
        {"no count", "", KIV_AUTO_BAD_COUNT},
        {"no backslash after the count", "1", KIV_AUTO_BAD_COUNT},
        {"count the text cannot hold", "4294967295\\" + kMethod, KIV_AUTO_BAD_COUNT},
        {"count overflowing 32 bits", "99999999999\\" + kMethod, KIV_AUTO_BAD_COUNT},
        {"name of 128", "1\\128\\" + name128 + "\\3\\iid\\1\\\\0\\0\\\\0\\", 0},
        {"name of 129", "1\\129\\" + name128 + "n\\3\\iid\\1\\\\0\\0\\\\0\\", KIV_AUTO_BAD_METHOD_NAME},
        {"empty name", "1\\0\\\\3\\iid\\1\\\\0\\0\\\\0\\", KIV_AUTO_BAD_METHOD_NAME},
        {"name holding a backslash", "1\\3\\a\\b\\3\\iid\\1\\\\0\\0\\\\0\\", 0},
        {"name count past the text", "1\\99\\open\\3\\iid\\1\\\\0\\0\\\\0\\", KIV_AUTO_BAD_METHOD_NAME},
        {"interface id of 129", "1\\4\\open\\129\\" + name128 + "i\\1\\\\0\\0\\\\0\\", KIV_AUTO_BAD_INTERFACE_ID},
        {"unknown value kind", "1\\4\\open\\3\\iid\\1\\\\0\\7\\\\0\\", KIV_AUTO_BAD_RETURN_VALUE},
        {"negative parameter count", "1\\4\\open\\3\\iid\\1\\\\0\\0\\\\-1\\", KIV_AUTO_BAD_PARAMETER},
        {"parameter count the text cannot hold", "1\\4\\open\\3\\iid\\1\\\\0\\0\\\\2000000000\\4\\path\\",
         KIV_AUTO_BAD_PARAMETER},
        {"parameter value cut off", "1\\" + kMethod.substr(0, kMethod.size() - 4), KIV_AUTO_BAD_PARAMETER},
        {"return value cut off", "1\\4\\open\\3\\iid\\2\\\\0\\1\\5", KIV_AUTO_BAD_RETURN_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = ExactCopy(c.text);
        CKivAutomationStruct automation;
        EXPECT_EQ(automation.DecodeMethodList(text.get()), c.result);
        if (c.result != 0) {
            EXPECT_EQ(automation.GetMethodCount(), 0u) << "a refused list leaves no methods";
        }
    }
    // A null text is answered like an empty one, with the error for a missing count.
    EXPECT_EQ(CKivAutomationStruct().DecodeMethodList(nullptr), KIV_AUTO_BAD_COUNT);
}

TEST_F(KivAutomation, TypedValuesOfParameters)
{
    struct Case
    {
        std::string value; // the typed value: data type and fields
        bool ok;
        uint32_t dataType;
        int32_t firstWord; // for number types
    };
    // The number before the first backslash selects how the rest is read. Types 20 and 42 are
    // refused, and so is "1" alone, since its field is missing.
    const std::vector<Case> cases = {
        {"1\\7\\", true, 1, 7},
        {"13\\8\\", true, 13, 8},
        {"2\\-5\\", true, 2, -5},
        {"3\\1.5\\", true, 3, 0},
        {"4\\3\\abc\\", true, 4, 0},
        {"9\\1\\2\\0aFF\\", true, 9, 0},
        {"11\\3\\3\\a.txt\\2\\616263\\", true, 11, 0},
        {"12\\0\\4\\1.50\\3\\EUR\\0\\1\\4\\1.60\\3\\USD\\", true, 12, 0},
        {"41\\2\\1\\2\\3\\4\\", true, 41, 0},
        {"20\\1\\", false, 0, 0},
        {"42\\3\\abc\\", false, 0, 0},
        {"1", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is the last thing of the text: nothing after it may be read.
        const auto text = ExactCopy("1\\4\\open\\3\\iid\\1\\\\0\\0\\\\1\\1\\p\\0\\\\0\\2\\" + c.value);
        CKivAutomationStruct automation;
        // The fixed prefix holds one method with one parameter "p" of value kind 2, so whatever
        // goes wrong in the appended value is reported as a parameter error.
        ASSERT_EQ(automation.DecodeMethodList(text.get()), c.ok ? 0 : KIV_AUTO_BAD_PARAMETER);
        if (!c.ok) {
            continue;
        }
        // For a parameter holding a typed value, GetParamFieldId returns the data type instead of
        // a field id.
        EXPECT_EQ(automation.GetParamFieldId(0, 0), c.dataType);
        if (c.dataType == 1 || c.dataType == 13 || c.dataType == 2) {
            EXPECT_EQ(automation.GetParamNumber(0, 0), c.firstWord);
        }
        int kind = -1;
        // GetParamKind succeeds only for data type 1 among these rows; types 2 and 13 hold numbers
        // too but give false.
        EXPECT_EQ(automation.GetParamKind(0, 0, kind), c.dataType == 1);
        // The copy owns every record of the value: freeing the original leaves it whole.
        CKivAutomationStruct copy(automation);
        automation.Free();
        EXPECT_EQ(copy.GetParamFieldId(0, 0), c.dataType);
        EXPECT_EQ(automation.GetMethodCount(), 0u);
    }
}

TEST_F(KivAutomation, CopiesAccessorsAndTheCompactForm)
{
    const auto text = ExactCopy(Lines());
    char* cursor = text.get();
    CKivAutomationStruct automation;
    ASSERT_TRUE(automation.ReadDefinition(&cursor));

    CKivAutomationStruct copy(automation);
    CKivAutomationStruct assigned;
    assigned = copy;
    // Self-assignment must keep the contents; releasing the old records before copying would
    // destroy the source.
    assigned = assigned;
    // Assignment from a plain record must copy as deeply as assignment from an object, because the
    // record's owner is freed on the next line.
    copy = automation.GetRecord();
    automation.Free();
    EXPECT_EQ(automation.GetMethodCount(), 0u);
    EXPECT_EQ(automation.GetServer(), nullptr);
    for (CKivAutomationStruct* held : {&copy, &assigned}) {
        EXPECT_STREQ(held->GetServer(), "Word.Application");
        EXPECT_EQ(held->GetVisible(), 1);
        ASSERT_EQ(held->GetMethodCount(), 2u);
        int kind = -1;
        EXPECT_FALSE(held->GetParamKind(0, 0, kind)) << "a character value is neither field nor keyword";
        EXPECT_EQ(held->GetParamFieldId(0, 0), static_cast<uint32_t>(KIV_DATA_TYPE_CHAR));
        EXPECT_FALSE(held->GetParamKind(0, 1, kind)) << "no such parameter";
        // Method and parameter indexes out of range give 0 or false, so callers get no separate
        // error for them.
        EXPECT_EQ(held->GetParamFieldId(5, 0), 0u);
        EXPECT_EQ(held->GetParamCount(9), 0);
    }
    // The addresses are compared, not the characters: each object must hold its own "hello", or
    // freeing one would break the other.
    EXPECT_NE(copy.GetRecord().methodList[0].parmList[0].parmValue.u.value.u.charVal,
              assigned.GetRecord().methodList[0].parmList[0].parmValue.u.value.u.charVal);

    KivAutomationCompact compact;
    ASSERT_TRUE(copy.ExportCompact(&compact));
    // This too compares addresses: the compact form borrows the server text from copy, so copy
    // must stay alive and unchanged while the compact form is used.
    EXPECT_EQ(compact.autoServerName, copy.GetServer());
    ASSERT_EQ(compact.numMethods, 2u);
    EXPECT_STREQ(compact.methodList[0].methodName, "open");
    EXPECT_EQ(compact.methodList[0].methodValue.fieldId, 536870913u);
    ASSERT_EQ(compact.methodList[0].numParms, 1);
    EXPECT_STREQ(compact.methodList[0].parmList[0].parmName, "path");
    EXPECT_EQ(compact.methodList[0].parmList[0].parmValue.valueType, KIV_COM_VALUE_VALUE);
    // A method without parameters has a null list, so numParms must be checked before the list is
    // used.
    EXPECT_EQ(compact.methodList[1].parmList, nullptr);
}

TEST_F(KivAutomation, ConvertVariant)
{
    struct Case
    {
        const char* text;
        int type;
        bool ok;
        uint32_t dataType;
        const char* result; // character results
    };
    // A lone carriage return becomes CR LF while an existing pair stays as it is, so the 7
    // characters of "a\rb\r\nc\r" grow to 9. Empty character text succeeds with the null data
    // type, whereas a refused type code gives the same data type with false, so only the return
    // value tells them apart. Codes 3 and 0x0203 share their low byte and both give an integer.
    const std::vector<Case> cases = {
        {"42", 3, true, KIV_DATA_TYPE_INTEGER, nullptr},
        {"42", 0x0203, true, KIV_DATA_TYPE_INTEGER, nullptr},
        {"1", 11, true, KIV_DATA_TYPE_INTEGER, nullptr},
        {"1.5", 5, true, KIV_DATA_TYPE_REAL, nullptr},
        {"a\rb", 8, true, KIV_DATA_TYPE_CHAR, "a\r\nb"},
        {"a\r\nb", 8, true, KIV_DATA_TYPE_CHAR, "a\r\nb"},
        {"a\rb\r\nc\r", 8, true, KIV_DATA_TYPE_CHAR, "a\r\nb\r\nc\r\n"},
        {"", 8, true, KIV_DATA_TYPE_NULL, nullptr},
        {"x", 0, false, KIV_DATA_TYPE_NULL, nullptr},
        {"x", 9, false, KIV_DATA_TYPE_NULL, nullptr},
        {"x", 32, false, KIV_DATA_TYPE_NULL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CKivValueStruct value;
        EXPECT_EQ(CKivAutomationStruct::ConvertVariant(c.text, c.type, value), c.ok);
        EXPECT_EQ(value.GetDataType(), c.dataType);
        if (c.result != nullptr) {
            EXPECT_STREQ(value.GetCharValue(), c.result);
        }
    }
    // The table checks only the data type of numbers; here the converted value itself is compared,
    // with type code 2.
    CKivValueStruct number;
    ASSERT_TRUE(CKivAutomationStruct::ConvertVariant("42", 2, number));
    EXPECT_EQ(number.GetIntValue(), 42);
}

}  // namespace kvfautomation_test
