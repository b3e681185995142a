#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/definitions/kvfactn.h"
#include "objectmodel/definitions/kvfassign.h"
#include "objectmodel/definitions/kvfautomation.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvfview.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/formtext.h"
#include "tests/support/kivoutofmemory.h"

namespace outofmemory_test {

// A form with a character field, an enumeration and a view, whose labels go to the form's
// property store.
std::string FormText()
{
    CKivPropList labels;
    EXPECT_NE(labels.SetPropText(20, "Label"), KIV_PROP_FAILED);
    const std::string props = labels.GetDefinitionText();
    return "begin schema\n"
           "   name           : Orders\n"
           "   timestamp      : 1700000000\n"
           "   schema-type    : 1\n"
           "field {\n"
           "   id             : 536870913\n"
           "   name           : Summary\n"
           "   datatype       : 4\n"
           "   timestamp      : 1700000001\n"
           "   maxlength      : 30\n"
           "   default        : none\n"
           " display-instance : 536870912\\" + props + "\n"
           "}\n"
           "field {\n"
           "   id             : 536870914\n"
           "   name           : Priority\n"
           "   datatype       : 6\n"
           "   timestamp      : 1700000001\n"
           "   enum-value-num : 5\\Low\n"
           "   enum-value-num : 10\\High\n"
           " display-instance : 536870912\\" + props + "\n"
           "}\n"
           "vui  {\n"
           "   id             : 536870912\n"
           "   display-prop   : " + props + "}\n"
           "end\n";
}

using DefinitionsOutOfMemory = CKivOutOfMemoryTest;

TEST_F(DefinitionsOutOfMemory, ViewBlocksReadWholeOrReport)
{
    CKivVui view;
    view.m_id = 12;
    view.m_props = std::make_unique<CKivPropList>();
    ASSERT_NE(view.m_props->SetPropText(KIV_PROPERTY_LABEL, "Main"), KIV_PROP_FAILED);
    const std::string text = view.GetDefinitionText();
    ASSERT_TRUE(NothingReported());
    ExpectOutOfMemoryHandled([&] {
        std::string copy = text;
        char* cursor = copy.data();
        CKivVui read;
        const bool ok = read.ReadDefinition(&cursor);
        return NothingReported() && ok;
    });
}

TEST_F(DefinitionsOutOfMemory, AutomationsReadAndCopyWholeOrReport)
{
    const std::string text = "      auto-server : Word.Application\n"
                             "      auto-clsId  : {000209FF}\n"
                             "      auto-action : act\n"
                             "      auto-COM    : 1\\4\\open\\3\\iid\\2\\\\0\\1\\536870913\\1\\4\\path\\8\\"
                             "\\0\\2\\4\\5\\hello\\\n";
    ExpectOutOfMemoryHandled([&] {
        std::string copy = text;
        char* cursor = copy.data();
        CKivAutomationStruct automation;
        if (!automation.ReadDefinition(&cursor)) {
            return false;
        }
        CKivAutomationStruct again;
        return again.CopyFrom(automation.GetRecord()) && again.GetMethodCount() == 1 && again.GetParamCount(0) == 1;
    });
}

// Action blocks of the kinds that build records of their own: each reads, goes to the
// active-link record, and an action rebuilt from that record and copied goes there again.
TEST_F(DefinitionsOutOfMemory, ActionsReadExportAndCopyWholeOrReport)
{
    const std::vector<std::pair<std::string, unsigned>> blocks = {
        {"      set-field   : 5\\536870913\\101\\\n      set-field   : 5\\2\\42\\\n", 4},
        {"      push-field  : 0\\5\\alpha\\6\\Orders\\1\\8\\0\\1\\1\\\n"
         "      push-field  : 0\\101\\2\\3\\\n", 6},
        {"      open-server : alpha\n      open-schema : Orders\n      open-vui    : Default\n"
         "      open-close  : 1\n      open-input  : 0\\\n      open-output : 0\\\n", 6},
        {"      direct-sql  : 5\\alpha\\14\\SELECT a\n      direct-sql  : FROM t\\\n", 4},
        {"      auto-server : Word\n      auto-COM    : 1\\5\\close\\3\\iid\\1\\\\0\\0\\\\0\\\n", 0},
    };
    for (const auto& [body, level] : blocks) {
        SCOPED_TRACE(body);
        const std::string text = "   action {\n" + body + "   }\n";
        const unsigned version = level;
        ExpectOutOfMemoryHandled([&] {
            std::string copy = text;
            char* cursor = copy.data();
            CKivActionStruct action;
            action.SetDefinitionVersion(version);
            CKivStatusList status;
            const bool read = action.ReadDefinition(&cursor, &status);
            KivActiveLinkAction record{};
            bool again = false;
            if (read && action.ExportToActiveLinkApi(&record)) {
                CKivActionStruct back(&record);
                CKivActionStruct held;
                held = back;
                KivActiveLinkAction second{};
                again = held.ExportToActiveLinkApi(&second);
            }
            return NothingReported() && again;
        });
    }
}

// A form's property store grows its arena on demand, so an allocation that failed may be made
// good by a later one: a form that reads must write back the whole text.
TEST_F(DefinitionsOutOfMemory, FormsReadAndCopyWholeOrReport)
{
    const std::string text = FormText();
    const auto readAndWrite = [&](CGNString& written) {
        std::string copy = text;
        char* cursor = copy.data();
        CKivSchema form;
        CKivBaseFieldList fields;
        CKivStatusList status;
        if (!form.ReadDefinition(&cursor, fields, nullptr, status)) {
            return false;
        }
        CKivSchema again(form);
        again.WriteDefinition(fields, written);
        return true;
    };
    CGNString whole;
    ASSERT_TRUE(readAndWrite(whole));
    ASSERT_TRUE(NothingReported());
    ExpectOutOfMemoryHandled([&] {
        CGNString written;
        const bool read = readAndWrite(written);
        if (!NothingReported() || !read) {
            return false;
        }
        EXPECT_EQ(std::string(written.CStr()), whole.CStr()) << "a form that read is not whole";
        return true;
    }, KivOutOfMemoryRule::kMayRecover);
}

// Fields whose limits keep texts and lists of their own (a pattern, decimal and currency bounds,
// currency lists) and a table field's query: each is copied as its line is read, in either
// display mode, and a copy that fails must fail the read, not leave the field without it.
TEST_F(DefinitionsOutOfMemory, FormLimitsAndQueriesReadWholeOrReport)
{
    using formtext::FieldBlock;
    const std::string text = "begin schema\n   name           : Orders\n   timestamp      : 1700000000\n" +
                             FieldBlock(536870913, 4, "   maxlength      : 30\n   pattern        : [a-z]\n") +
                             FieldBlock(536870914, 10, "   range-low      : 1.00\n   range-high     : 9.99\n"
                                                       "   precision      : 2\n") +
                             FieldBlock(536870915, 12, "   range-low      : 1.50\n   range-high     : 7.25\n"
                                                       "   allow-codes    : 2\\USD\\2\\EUR\\2\\\n"
                                                       "   func-codes     : 1\\USD\\2\\\n") +
                             FieldBlock(536870916, 33, "tablefield-schema : Lines\ntablefield-query  : " +
                                                           formtext::OpenQuery() + "\n") +
                             "end\n";
    for (const int32_t mode : {KIV_DISPLAY_IN_FIELDS, KIV_DISPLAY_IN_STORE}) {
        SCOPED_TRACE(mode);
        // Reads the form into result: where the cursor stopped, the status list and the form
        // written back. A read made under the switch is written only when its failure happened:
        // otherwise the switch is still armed and would fail the writing.
        const auto read = [&](std::string& result, bool underSwitch) {
            std::string copy = text;
            char* cursor = copy.data();
            CKivSchema form;
            form.SetDisplayMode(mode);
            CKivBaseFieldList fields;
            CKivStatusList status;
            if (!form.ReadDefinition(&cursor, fields, nullptr, status)) {
                return false;
            }
            if (underSwitch && !KivApiAllocationFailed()) {
                return true;
            }
            CGNString out(cursor == nullptr ? "(end)" : std::to_string(cursor - copy.data()).c_str());
            out += "\n";
            status.GetFullText(out);
            out += "\n";
            form.WriteDefinition(fields, out);
            result = out.CStr();
            return true;
        };
        std::string whole;
        ASSERT_TRUE(read(whole, false));
        ASSERT_TRUE(NothingReported());
        // A failure reported only as an assertion does not excuse a read that reports success.
        ExpectOutOfMemoryHandled([&] {
            std::string got = whole;
            const bool ok = read(got, true);
            CGNAssert::Instance()->ResetReports();
            EXPECT_EQ(got, whole) << "a form that read is not whole";
            return ok;
        }, KivOutOfMemoryRule::kMayRecover);
    }
}

std::string Counted(const std::string& text)
{
    return std::to_string(text.size()) + "\\" + text + "\\";
}

TEST_F(DefinitionsOutOfMemory, AssignmentsReadAndBuildWholeOrReport)
{
    const std::string process =
        "@srv:x\\" + Counted("C:\\a\\b.exe") + "1\\2\\3\\-4\\5\\" + Counted("1\\7\\4\\2\\ab\\") + Counted("0\\");
    const std::vector<std::string> texts = {
        "101\\12\\0\\4\\1.50\\3\\USD\\7\\1\\4\\2.00\\3\\EUR\\",
        "102\\0\\\\1\\*\\56\\8l\\4i\\USD\\0\\3\\5\\",
        "103\\" + Counted(process),
        "105\\49\\2\\104\\2\\101\\4\\1\\a\\101\\2\\2\\107\\5\\alpha\\8\\SELECT 1\\2\\2\\7\\",
        "106\\3\\svc\\5\\topic\\2\\4\\file\\3\\cmd\\4\\item\\",
    };
    for (const std::string& source : texts) {
        SCOPED_TRACE(source);
        ExpectOutOfMemoryHandled([&] {
            std::string text = source;
            char* cursor = text.data();
            CKivStatusList status;
            CKivAssignStruct assign;
            const bool read = assign.ReadText(&cursor, status, 6);
            KivAssignStruct record{};
            const bool built = read && assign.CopyTo(&record);
            const CKivAssignStruct copy(assign);
            KivAssignStruct copied{};
            const bool builtCopy = built && copy.CopyTo(&copied);
            return NothingReported() && builtCopy;
        });
    }
}

}  // namespace outofmemory_test
