// The fields of a form on the embedded server: what a field keeps, how a change and a deletion
// act, and the refusals of the field calls.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivcalls_field.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_field_test {

// Drives the field calls of the client API against an embedded server that holds one form,
// "Orders", with a single text field. A helper adds a currency field that has nearly every
// optional part, and the tests read it back, change it in steps, or use it as the obstacle that
// refused calls run into. Results are checked through the read calls, or in the server's model
// where the test asks what is left behind. What a call allocates is given back through the free
// call of its kind.
constexpr uint32_t kSummary = 8;
// The id expected for the first field that is created with id 0, which leaves the choice to the
// server.
constexpr uint32_t kAmount = 536870912;

// Each test starts with Summary as the only field. Amount is not part of the set-up, so a test
// that needs it calls CreateAmount first and takes the id from there.
class EmbeddedFieldsTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        CKivEmbeddedForm form;
        form.name = "Orders";
        CKivEmbeddedField summary;
        summary.id = kSummary;
        summary.name = "Summary";
        summary.dataType = KIV_DATA_TYPE_CHAR;
        form.fields = {summary};
        MakeServer().Lock()->PutForm(form);
    }

    // Makes a currency field with a default, two permissions, a limit and a display instance.
    int32_t CreateAmount(uint32_t& id, KivStatusList* status)
    {
        // The structures built here live on this function's stack and are gone when it returns.
        // What later reads answer must therefore come from the server's own copy of them.
        KivFuncCurrencyStruct functional{const_cast<char*>("2.00"), "USD"};
        KivCurrencyStruct amount{const_cast<char*>("1.50"), "EUR", 1700000000, {1, &functional}};
        KivValueStruct defaultValue{};
        defaultValue.dataType = KIV_DATA_TYPE_CURRENCY;
        defaultValue.u.currencyVal = &amount;
        // The pairs differ in both numbers, and the reading test looks at the second one, so a
        // list cut to its first element would fail.
        KivPermissionStruct grants[] = {{3, 1}, {7, 2}};
        const KivPermissionList permissions{2, grants};
        KivCurrencyDetailStruct allowed[] = {{"EUR", 2}, {"USD", 2}};
        KivFieldLimitStruct limit{};
        limit.dataType = KIV_DATA_TYPE_CURRENCY;
        // Only the lower end of the range is set. The upper one stays null and must come back as
        // null, not as an empty text.
        limit.u.currencyLimits.rangeLow = const_cast<char*>("0");
        limit.u.currencyLimits.precision = 2;
        limit.u.currencyLimits.allowableCurrencies = {2, allowed};
        KivPropStruct label{20, {}};
        label.value.dataType = KIV_DATA_TYPE_CHAR;
        label.value.u.charVal = const_cast<char*>("Amount");
        KivDisplayInstance instance{1, {1, &label}};
        const KivDisplayInstanceList display{{0, nullptr}, 1, &instance};
        const KivFieldMappingStruct mapping{KIV_FIELD_MAPPING_REGULAR, 0, 0};
        // The id goes both ways: the caller's value is the id asked for, with 0 for one of the
        // server's choice, and the call writes the id given. The numbers 1, 2 and 4 after the data
        // type are read back as option, create mode and field option.
        return ClientApiCreateField(&m_control, "Orders", &id, 0, "Amount", &mapping, KIV_DATA_TYPE_CURRENCY, 1, 2, 4,
            &defaultValue, &permissions, &limit, &display, "help", "owner", "made", status);
    }

    CKivControlStruct m_control = Control();
};

// Creates the currency field and reads it back twice, by the single and by the multiple read,
// which must agree. The second read also asks for an id that does not exist.
TEST_F(EmbeddedFieldsTest, AFieldKeepsEveryPartItIsMadeWith)
{
    uint32_t id = 0;
    KivStatusList status{};
    ASSERT_EQ(CreateAmount(id, &status), 0);
    EXPECT_EQ(id, kAmount) << "ids the server hands out lie above those definitions choose";

    char name[KIV_NAME_SIZE];
    char owner[KIV_NAME_SIZE];
    char changer[KIV_NAME_SIZE];
    uint32_t dataType = 0;
    uint32_t option = 0;
    uint32_t createMode = 0;
    uint32_t fieldOption = 0;
    KivValueStruct defaultValue{};
    KivPermissionList permissions{};
    KivFieldLimitStruct limit{};
    KivDisplayInstanceList display{};
    char* help = nullptr;
    char* diary = nullptr;
    // A null pointer stands for a part that is not asked for. The names go into the arrays above,
    // while help and diary come back as text the call allocates.
    ASSERT_EQ(ClientApiGetField(&m_control, "Orders", id, name, nullptr, &dataType, &option, &createMode, &fieldOption,
                  &defaultValue, &permissions, &limit, &display, &help, nullptr, owner, changer, &diary, &status),
        0);
    EXPECT_STREQ(name, "Amount");
    // Comparing the four numbers as one vector shows all of them when one is wrong. As 1, 2 and 4
    // differ, two options put in each other's place would be noticed.
    EXPECT_EQ(std::vector<uint32_t>({dataType, option, createMode, fieldOption}),
        std::vector<uint32_t>({KIV_DATA_TYPE_CURRENCY, 1, 2, 4}));
    ASSERT_EQ(defaultValue.dataType, static_cast<uint32_t>(KIV_DATA_TYPE_CURRENCY));
    EXPECT_STREQ(defaultValue.u.currencyVal->value, "1.50");
    EXPECT_STREQ(defaultValue.u.currencyVal->currencyCode, "EUR");
    ASSERT_EQ(defaultValue.u.currencyVal->funcList.numItems, 1u);
    EXPECT_STREQ(defaultValue.u.currencyVal->funcList.funcCurrencyList[0].currencyCode, "USD");
    ASSERT_EQ(permissions.numItems, 2u);
    EXPECT_EQ(permissions.permissionList[1].groupId, 7u);
    ASSERT_EQ(limit.dataType, static_cast<uint32_t>(KIV_DATA_TYPE_CURRENCY));
    EXPECT_STREQ(limit.u.currencyLimits.rangeLow, "0");
    EXPECT_EQ(limit.u.currencyLimits.rangeHigh, nullptr);
    EXPECT_EQ(limit.u.currencyLimits.allowableCurrencies.numItems, 2u);
    ASSERT_EQ(display.numItems, 1u);
    EXPECT_STREQ(display.dInstanceList[0].props.props[0].value.u.charVal, "Amount");
    EXPECT_STREQ(help, "help");
    EXPECT_STREQ(diary, "made");
    EXPECT_STREQ(owner, "owner");
    // CreateAmount sends an owner but nobody as the last changer, so this name is one the server
    // filled in by itself.
    EXPECT_STREQ(changer, "demo");
    // Each structure goes back through the free call of its type, and the two plain texts through
    // KivApiRelease. The name arrays belong to the test and need none.
    ClientApiFreeValue(&defaultValue, false);
    ClientApiFreePermissionList(&permissions, false);
    ClientApiFreeFieldLimit(&limit, false);
    ClientApiFreeDisplayInstanceList(&display, false);
    KivApiRelease(help);
    KivApiRelease(diary);

    // The multiple read answers the same field, and existence 0 for an id the form lacks.
    uint32_t ids[] = {kSummary, id, 77};
    const KivInternalIdList asked{3, ids};
    KivBooleanList exists{};
    KivNameList names{};
    KivValueList defaults{};
    // Answers come as parallel lists, one position for each id asked, in the order of the request.
    ASSERT_EQ(ClientApiGetMultipleFields(&m_control, "Orders", &asked, &exists, nullptr, &names, nullptr, nullptr,
                  nullptr, nullptr, nullptr, &defaults, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, &status),
        0);
    EXPECT_EQ(std::vector<unsigned char>(exists.booleanList, exists.booleanList + exists.numItems),
        (std::vector<unsigned char>{1, 1, 0}));
    // The missing field has an empty name instead of being left out. That keeps the positions
    // aligned, so index 1 in the list of defaults below still belongs to Amount.
    EXPECT_EQ(Names(names), (std::vector<std::string>{"Summary", "Amount", ""}));
    EXPECT_STREQ(defaults.valueList[1].u.currencyVal->value, "1.50");
    ClientApiFreeBooleanList(&exists, false);
    ClientApiFreeNameList(&names, false);
    ClientApiFreeValueList(&defaults, false);
    ClientApiFreeStatusList(&status, false);
}

// A change keeps the parts it does not send; display instances given replace the one of their
// view, or every instance when the change saves all; a diary entry is added.
TEST_F(EmbeddedFieldsTest, AChangeTakesOnlyThePartsItSends)
{
    uint32_t id = 0;
    KivStatusList status{};
    ASSERT_EQ(CreateAmount(id, &status), 0);
    KivPropStruct label{20, {}};
    label.value.dataType = KIV_DATA_TYPE_CHAR;
    label.value.u.charVal = const_cast<char*>("Second view");
    // This instance is for view 2, while CreateAmount made the one for view 1. The same list is
    // sent twice below, so the different outcomes are due to the save option alone.
    KivDisplayInstance instance{2, {1, &label}};
    const KivDisplayInstanceList display{{0, nullptr}, 1, &instance};
    // Reads nothing but the display instances and answers the view of each, in the order the
    // server keeps them.
    const auto instances = [&] {
        KivDisplayInstanceList got{};
        EXPECT_EQ(ClientApiGetField(&m_control, "Orders", id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, &got, nullptr, nullptr, nullptr, nullptr, nullptr, &status),
            0);
        std::vector<uint32_t> views;
        for (uint32_t i = 0; i < got.numItems; ++i) {
            views.push_back(got.dInstanceList[i].vui);
        }
        ClientApiFreeDisplayInstanceList(&got, false);
        return views;
    };
    // With KIV_FIELD_SAVE_CURRENT the instance for view 2 finds none to replace and is added,
    // which gives views 1 and 2.
    ASSERT_EQ(ClientApiSetField(&m_control, "Orders", id, "Total", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, &display, nullptr, nullptr, "renamed", KIV_FIELD_SAVE_CURRENT, &status),
        0);
    EXPECT_EQ(instances(), (std::vector<uint32_t>{1, 2}));
    // With KIV_FIELD_SAVE_ALL the list sent becomes the whole list, so view 1 disappears. No name
    // and no diary text go along, and the checks below rely on both being left alone.
    ASSERT_EQ(ClientApiSetField(&m_control, "Orders", id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, &display, nullptr, nullptr, nullptr, KIV_FIELD_SAVE_ALL, &status),
        0);
    EXPECT_EQ(instances(), (std::vector<uint32_t>{2}));

    char name[KIV_NAME_SIZE];
    char* diary = nullptr;
    KivValueStruct defaultValue{};
    ASSERT_EQ(ClientApiGetField(&m_control, "Orders", id, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                  &defaultValue, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &diary, &status),
        0);
    EXPECT_STREQ(name, "Total");
    // The entries are joined by a line break, oldest first. The second change sent no diary text
    // and must not have added an empty line.
    EXPECT_STREQ(diary, "made\nrenamed");
    // Neither change sent a default value, so the currency given at creation must still be there.
    EXPECT_EQ(defaultValue.dataType, static_cast<uint32_t>(KIV_DATA_TYPE_CURRENCY));
    ClientApiFreeValue(&defaultValue, false);
    KivApiRelease(diary);
    ClientApiFreeStatusList(&status, false);
}

// Stores a Summary in an entry, deletes the field, and expects the entry to remain without the
// value.
TEST_F(EmbeddedFieldsTest, ADeletedFieldTakesItsValuesOutOfEveryEntry)
{
    KivStatusList status{};
    KivValueStruct text{};
    text.dataType = KIV_DATA_TYPE_CHAR;
    text.u.charVal = const_cast<char*>("first");
    KivFieldValueStruct item{kSummary, text};
    const KivFieldValueList values{1, &item};
    KivEntryIdStruct entry{};
    ASSERT_EQ(ClientApiCreateEntry(&m_control, "Orders", &values, &entry, &status), 0);
    ASSERT_EQ(ClientApiDeleteField(&m_control, "Orders", kSummary, 0, &status), 0);
    {
        // Looks into the model because the field is gone from the form, and what an entry still
        // holds for it can be seen there without naming the field in a call.
        auto model = CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock();
        const CKivEmbeddedForm* form = model->GetForms().Find("Orders");
        EXPECT_TRUE(form->fields.empty());
        // The entry itself must survive: at(0) would throw if the deletion had removed it. Its
        // values are empty because Summary was the only one it had.
        EXPECT_TRUE(form->entries.at(0).values.empty());
    }
    ClientApiFreeEntryId(&entry, false);
    ClientApiFreeStatusList(&status, false);
}

// Pairs each faulty call with the message number it must answer. At the end the form is inspected
// to show that no refused creation or rename left a trace.
TEST_F(EmbeddedFieldsTest, RefusalsAnswerTheirMessages)
{
    uint32_t id = 0;
    KivStatusList made{};
    // The rename case needs a second field, one that can be asked to take the name Summary. The
    // assertion stops the test early, since without it that case would prove nothing.
    ASSERT_EQ(CreateAmount(id, &made), 0);
    ClientApiFreeStatusList(&made, false);
    // A table limit whose qualifier compares a query: a part that the server does not keep.
    KivQueryValueStruct query{};
    KivRelOpStruct relation{KIV_REL_OP_EQUAL, {}, {}};
    relation.operandLeft.tag = KIV_OPERAND_FIELD;
    relation.operandLeft.u.fieldId = kSummary;
    relation.operandRight.tag = KIV_OPERAND_QUERY;
    relation.operandRight.u.queryValue = &query;
    KivFieldLimitStruct table{};
    table.dataType = KIV_DATA_TYPE_TABLE;
    table.u.tableLimits.qualifier.operation = KIV_COND_OP_REL_OP;
    table.u.tableLimits.qualifier.u.relOp = &relation;
    // A limit for integers, which one case sends along with a text field. Apart from this mismatch
    // that field could be made.
    KivFieldLimitStruct integerLimit{};
    integerLimit.dataType = KIV_DATA_TYPE_INTEGER;
    // Leaves out the optional parts other than the limit, so a case varies only id, name, data
    // type and limit. The id is copied first because the call takes its address and may write to
    // it, and 0 again lets the server choose.
    const auto create = [&](uint32_t fieldId, const char* name, uint32_t dataType, const KivFieldLimitStruct* limit,
                            KivStatusList* status) {
        uint32_t asked = fieldId;
        return ClientApiCreateField(&m_control, "Orders", &asked, 0, name, nullptr, dataType, 2, 1, 0, nullptr,
            nullptr, limit, nullptr, nullptr, nullptr, nullptr, status);
    };
    // Sends a name and, where given, a limit, with null for the rest, so a refusal cannot come
    // from another part of the change.
    const auto rename = [&](uint32_t fieldId, const char* name, const KivFieldLimitStruct* limit,
                            KivStatusList* status) {
        return ClientApiSetField(&m_control, "Orders", fieldId, name, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, limit, nullptr, nullptr, nullptr, nullptr, KIV_FIELD_SAVE_ALL, status);
    };
    ExpectRefusals({
        {"read on an unknown form",
            [&](KivStatusList* s) {
                return ClientApiGetField(&m_control, "Nope", kSummary, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s);
            },
            KIV_MSG_NO_SUCH_FORM},
        {"multiple read on an unknown form",
            [&](KivStatusList* s) {
                return ClientApiGetMultipleFields(&m_control, "Nope", nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, s);
            },
            KIV_MSG_NO_SUCH_FORM},
        {"code call on an unknown form",
            [&](KivStatusList* s) { return ClientApiEntryFieldCallA(&m_control, 1, "Nope", 1, 2, 3, s); },
            KIV_MSG_NO_SUCH_FORM},
        {"read of an unknown field",
            [&](KivStatusList* s) {
                return ClientApiGetField(&m_control, "Orders", 77, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s);
            },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"change of an unknown field", [&](KivStatusList* s) { return rename(77, "Other", nullptr, s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"deletion of an unknown field",
            [&](KivStatusList* s) { return ClientApiDeleteField(&m_control, "Orders", 77, 0, s); },
            KIV_EMBEDDED_MSG_NO_FIELD},
        {"a field without a name", [&](KivStatusList* s) { return create(0, "", KIV_DATA_TYPE_CHAR, nullptr, s); },
            KIV_EMBEDDED_MSG_BAD_FIELD},
        {"a data type no field has", [&](KivStatusList* s) { return create(0, "Odd", 99, nullptr, s); },
            KIV_EMBEDDED_MSG_BAD_FIELD},
        {"a bitmask, which a client makes no field of",
            [&](KivStatusList* s) { return create(0, "Flags", KIV_DATA_TYPE_BITMASK, nullptr, s); },
            KIV_EMBEDDED_MSG_BAD_FIELD},
        {"a limit of another data type",
            [&](KivStatusList* s) { return create(0, "Odd", KIV_DATA_TYPE_CHAR, &integerLimit, s); },
            KIV_EMBEDDED_MSG_BAD_FIELD},
        {"a taken name", [&](KivStatusList* s) { return create(0, "Summary", KIV_DATA_TYPE_CHAR, nullptr, s); },
            KIV_EMBEDDED_MSG_FIELD_EXISTS},
        {"a taken id", [&](KivStatusList* s) { return create(kSummary, "Other", KIV_DATA_TYPE_CHAR, nullptr, s); },
            KIV_EMBEDDED_MSG_FIELD_EXISTS},
        {"a rename to a taken name", [&](KivStatusList* s) { return rename(id, "Summary", nullptr, s); },
            KIV_EMBEDDED_MSG_FIELD_EXISTS},
        {"a table limit that is not kept",
            [&](KivStatusList* s) { return create(0, "Lines", KIV_DATA_TYPE_TABLE, &table, s); },
            KIV_EMBEDDED_MSG_NOT_KEPT},
    });
    // The model is taken only after all the calls have run, and the handle is kept until the test
    // ends, as both checks below read from it.
    auto model = CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock();
    // Two fields, Summary and Amount: none of the refused creations was added.
    EXPECT_EQ(model->GetForms().Find("Orders")->fields.size(), 2u);
    // The refused rename asked for "Summary", so the old name shows that the field was not changed
    // before the refusal.
    EXPECT_EQ(model->GetForms().Find("Orders")->fields[1].name, "Amount");
}

} // namespace kivops_field_test
