#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/definitions/kvfactn.h"
#include "objectmodel/definitions/kvfautomation.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvffunccurr.h"
#include "objectmodel/definitions/kvflimit.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvfview.h"
#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivrec_limit.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/kivoutofmemory.h"

namespace outofmemory_test {

// One limit of each kind that points to something, as the client API hands them out.
std::vector<KivFieldLimitStruct> ApiLimits()
{
    std::vector<KivFieldLimitStruct> limits(4);
    limits[0].dataType = KIV_DATA_TYPE_CHAR;
    limits[0].u.charLimits.pattern = KivApiStrDup("$ALPHA$");
    limits[1].dataType = KIV_DATA_TYPE_ENUM;
    limits[1].u.enumLimits.listStyle = KIV_ENUM_STYLE_NUMBERED;
    limits[1].u.enumLimits.numItems = 2;
    limits[1].u.enumLimits.u.items = KivApiNewArray<KivEnumItemStruct>(2);
    limits[2].dataType = KIV_DATA_TYPE_CURRENCY;
    limits[2].u.currencyLimits.rangeLow = KivApiStrDup("1");
    limits[2].u.currencyLimits.rangeHigh = KivApiStrDup("100");
    limits[2].u.currencyLimits.allowableCurrencies = {1, KivApiNewArray<KivCurrencyDetailStruct>(1)};
    limits[2].u.currencyLimits.functionalCurrencies = {2, KivApiNewArray<KivCurrencyDetailStruct>(2)};
    limits[3].dataType = KIV_DATA_TYPE_TABLE;
    KivQualifierStruct& qualifier = limits[3].u.tableLimits.qualifier;
    qualifier.operation = KIV_COND_OP_NOT;
    qualifier.u.notQual = KivApiNew<KivQualifierStruct>();
    qualifier.u.notQual->operation = KIV_COND_OP_REL_OP;
    qualifier.u.notQual->u.relOp = KivApiNew<KivRelOpStruct>();
    qualifier.u.notQual->u.relOp->operation = 1;
    qualifier.u.notQual->u.relOp->operandLeft.tag = 1;
    qualifier.u.notQual->u.relOp->operandRight.tag = KIV_OPERAND_VALUE;
    qualifier.u.notQual->u.relOp->operandRight.u.value.dataType = KIV_DATA_TYPE_CHAR;
    qualifier.u.notQual->u.relOp->operandRight.u.value.u.charVal = KivApiStrDup("x");
    return limits;
}

// A form with a character field, an enumeration and a view, whose labels go to the form's
// property store.
std::string FormText()
{
    CKivPropList labels;
    labels.SetPropText(20, "Label");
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

TEST_F(DefinitionsOutOfMemory, FieldLimitsCopyWholeOrReport)
{
    std::vector<KivFieldLimitStruct> api = ApiLimits();
    for (const KivFieldLimitStruct& record : api) {
        SCOPED_TRACE(record.dataType);
        ExpectOutOfMemoryHandled([&] {
            CKivFieldLimit limit(record);
            CKivFieldLimit copy;
            copy = limit;
            KivCurrencyLimitsStruct currency{};
            bool taken = true;
            if (record.dataType == KIV_DATA_TYPE_CURRENCY) {
                taken = copy.GetCurrencyLimit(currency);
                KivFieldLimitStruct holder{};
                holder.dataType = KIV_DATA_TYPE_CURRENCY;
                holder.u.currencyLimits = currency;
                ClientApiFreeFieldLimit(&holder, false);
            }
            return NothingReported() && taken;
        });
    }
    for (KivFieldLimitStruct& record : api) {
        ClientApiFreeFieldLimit(&record, false);
    }
}

TEST_F(DefinitionsOutOfMemory, FieldLimitSettersKeepWhatTheyCannotReplace)
{
    CKivNameList names;
    names.Add(CKivNameType("Open"));
    names.Add(CKivNameType("Closed"));
    const uint32_t numbers[] = {1, 5};
    CKivCurrencyDetailList details;
    details.AddItem(CKivCurrencyDetail("USD", 2));
    ExpectOutOfMemoryHandled([&] {
        CKivFieldLimit limit;
        limit.SetPattern("$DIGIT$");
        CKivFieldLimit enumeration;
        const bool named = enumeration.SetEnumItems(names, numbers, 2);
        CKivFieldLimit currency;
        currency.SetCurrencyLow("1.5");
        const bool detailed = currency.SetFunctionalCurrencies(details);
        return NothingReported() && named && detailed;
    });
}

TEST_F(DefinitionsOutOfMemory, FunctionalCurrenciesTakeWholeOrReport)
{
    KivFuncCurrencyList api{2, KivApiNewArray<KivFuncCurrencyStruct>(2)};
    api.funcCurrencyList[0].value = KivApiStrDup("1.00");
    std::strcpy(api.funcCurrencyList[0].currencyCode, "USD");
    api.funcCurrencyList[1].value = KivApiStrDup("2.00");
    ExpectOutOfMemoryHandled([&] {
        CKivFuncCurrencyList list;
        list.SetFromApiList(api);
        const CKivFuncCurrencyList copy(list);
        KivFuncCurrencyList back{};
        const bool built = copy.ToApiList(&back);
        ClientApiFreeFuncCurrencyList(&back, false);
        return NothingReported() && built;
    });
    ClientApiFreeFuncCurrencyList(&api, false);
}

TEST_F(DefinitionsOutOfMemory, ViewBlocksReadWholeOrReport)
{
    CKivVui view;
    view.m_id = 12;
    view.m_props = std::make_unique<CKivPropList>();
    view.m_props->SetPropText(KIV_VUI_PROP_LABEL, "Main");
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

}  // namespace outofmemory_test
