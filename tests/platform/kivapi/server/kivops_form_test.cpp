// A form as a whole on the embedded server: the parts a read answers (the members of a join),
// the warning of a user without the admin-sub-permission, and the refusals of the form calls.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_form.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_form_test {

// Works on a server with three forms: one that is no join, and two joins that differ in whether
// their selectors are given.
class EmbeddedFormPartsTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        // The model is reached through the lock, which is held until this function returns.
        auto model = MakeServer().Lock();
        model->PutForm({"Plain", 1});
        CKivEmbeddedForm join{"Orders", 2};
        // Gives no selectors; the first test reads both back as 1. The numbers 1 and 536870913
        // come back as the words of the two parts.
        join.join = {"Order Head", "Order Line", 1, 536870913, 0};
        model->PutForm(join);
        CKivEmbeddedForm marked{"Marked", 2};
        // The last two numbers are the selectors, so the parts read as 7/2 and 8/3.
        marked.join = {"Left", "Right", 7, 8, 0, 2, 3};
        model->PutForm(marked);
    }

    // Reads the two member parts; both start filled with garbage so that the answer shows.
    int32_t ReadParts(const CKivControlStruct& control, const char* form, KivSchemaPart& first, KivSchemaPart& second,
        KivStatusList& status)
    {
        // Without the fill, a call that wrote nothing could pass for one that answered an empty
        // part.
        std::memset(&first, 0x5A, sizeof first);
        std::memset(&second, 0x5A, sizeof second);
        // The call takes a control record that it may change, while the callers pass constant
        // ones.
        CKivControlStruct copy = control;
        // The control record and the form are the first two arguments and seven null parts follow,
        // which puts the member parts at positions ten and eleven. A null argument is a part not
        // asked for.
        return ClientApiGetSchema(&copy, form, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &first,
            &second, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status);
    }

    static std::string Describe(const KivSchemaPart& part)
    {
        // The length is bounded by the array because the name may have no terminator, as after the
        // garbage fill. An emptied part reads "0/0/".
        return std::to_string(part.word) + "/" + std::to_string(part.selector) + "/"
            + std::string(part.name, strnlen(part.name, sizeof part.name));
    }
};

struct PartsCase
{
    // The form to read, with the expected parts written as word/selector/name.
    const char* form;
    const char* first;
    const char* second;
};

TEST_F(EmbeddedFormPartsTest, AJoinAnswersItsMembersAtPositionsTenAndEleven)
{
    const PartsCase cases[] = {
        {"Orders", "1/1/Order Head", "536870913/1/Order Line"},
        {"Marked", "7/2/Left", "8/3/Right"}, // selectors as the server keeps them
        {"Plain", "0/0/", "0/0/"},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.form);
        KivSchemaPart first;
        KivSchemaPart second;
        KivStatusList status{};
        // A form that is no join succeeds as well and answers two empty parts in place of the
        // garbage.
        ASSERT_EQ(ReadParts(Control(), c.form, first, second, status), 0);
        EXPECT_EQ(Describe(first), c.first);
        EXPECT_EQ(Describe(second), c.second);
        // The parts own nothing; the free routine leaves them empty.
        ClientApiFreeSchemaPart(&second, false);
        EXPECT_EQ(Describe(second), "0/0/");
        ClientApiFreeStatusList(&status, false);
    }
    // With true the routine frees the record itself too, so it needs one from the heap; the parts
    // above are locals and pass false. The next line shows that null is accepted.
    ClientApiFreeSchemaPart(KivApiNew<KivSchemaPart>(), true);
    ClientApiFreeSchemaPart(nullptr, true);
}

struct RefusedCase
{
    const char* label;
    CKivControlStruct control;
    const char* form;
    // True when the fault switch has to be set before the read, as nothing in the control record
    // or form name would cause a refusal.
    bool fault;
    int32_t message;
};

TEST_F(EmbeddedFormPartsTest, ARefusedReadLeavesBothPartsEmpty)
{
    const RefusedCase cases[] = {
        {"unknown form", Control(), "Nope", false, KIV_MSG_NO_SUCH_FORM},
        {"unknown server", Control("beta"), "Orders", false, KIV_EMBEDDED_MSG_NO_SERVER},
        {"wrong password", Control("alpha", "demo", "wrong"), "Orders", false, KIV_MSG_LOGIN_FAILED},
        {"fault switch", Control(), "Orders", true, 8901},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.fault) {
            // Set just before the read that it is meant to refuse.
            CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext("GetSchema", 2, {{2, 8901, "refused", ""}});
        }
        KivSchemaPart first;
        KivSchemaPart second;
        KivStatusList status{};
        EXPECT_EQ(ReadParts(c.control, c.form, first, second, status), 2);
        // The garbage must be gone even though the call failed, so a caller never takes old bytes
        // for a member.
        EXPECT_EQ(Describe(first), "0/0/");
        EXPECT_EQ(Describe(second), "0/0/");
        // An ASSERT, since the next line reads the first entry.
        ASSERT_EQ(status.numItems, 1u);
        EXPECT_EQ(status.statusList[0].messageNum, c.message);
        ClientApiFreeStatusList(&status, false);
    }
}

TEST_F(EmbeddedFormPartsTest, AUserWithoutTheSubPermissionReadsTheFormWithAWarning)
{
    {
        // The inner block ends the lock before the form is read through the API.
        auto model = CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock();
        model->GetForms().Find("Plain")->usersWithoutSubPerm = {"demo"};
        model->GetForms().Find("Plain")->helpText = "plain help";
    }
    CKivControlStruct control = Control();
    char* help = nullptr;
    KivStatusList status{};
    // The code 1 is a warning: the call still answers, and the help text is the only part asked
    // for.
    EXPECT_EQ(ClientApiGetSchema(&control, "Plain", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, &help, nullptr, nullptr, nullptr, nullptr, nullptr, &status),
        1);
    EXPECT_STREQ(help, "plain help");
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageType, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, KIV_MSG_NO_ADMIN_SUB_PERM);
    // The text belongs to the caller once the read has answered, even with a warning.
    KivApiRelease(help);
    ClientApiFreeStatusList(&status, false);
}

KivFieldDefStruct FieldDef(uint32_t id, const char* name, uint32_t dataType)
{
    // Starting from zero leaves the limit empty and, as the copy below stops one short of the
    // array, keeps the name terminated however long it is.
    KivFieldDefStruct field{};
    field.fieldId = id;
    std::strncpy(field.fieldName, name, sizeof field.fieldName - 1);
    field.dataType = dataType;
    return field;
}

TEST_F(EmbeddedFormPartsTest, RefusalsAnswerTheirMessages)
{
    {
        auto model = CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock();
        // Restricts the form to a group that the default user is not in, for the row that expects
        // no access.
        model->GetForms().Find("Plain")->groups = {12};
    }
    CKivControlStruct control = Control();
    // The fields are taken by value because the list needs a pointer to records it may change.
    // They live until the call has returned, which is as long as the list points at them.
    const auto create = [&](const char* form, std::vector<KivFieldDefStruct> fields, KivStatusList* s) {
        const KivFieldDefList list{static_cast<uint32_t>(fields.size()), fields.data()};
        return ClientApiCreateSchema(&control, form, &list, s);
    };
    // An integer field with a limit for texts. The field is valid but for this mismatch, so the
    // refusal can only come from the limit.
    KivFieldDefStruct otherLimit = FieldDef(2, "Count", KIV_DATA_TYPE_INTEGER);
    otherLimit.limit.dataType = KIV_DATA_TYPE_CHAR;
    // Only its address matters: a pointer that is not null asks for a part, or sends one, that the
    // server does not keep.
    int unkept = 0;
    ExpectRefusals({
        {"a read of an unknown form",
            [&](KivStatusList* s) {
                // No part is asked for, yet the unknown name is still refused.
                return ClientApiGetSchema(&control, "Nope", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s);
            },
            KIV_MSG_NO_SUCH_FORM},
        {"a read of a part not kept",
            [&](KivStatusList* s) {
                return ClientApiGetSchema(&control, "Orders", nullptr, &unkept, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s);
            },
            KIV_EMBEDDED_MSG_NOT_KEPT},
        {"a change of a part not kept",
            [&](KivStatusList* s) {
                return ClientApiSetSchema(&control, "Orders", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, &unkept, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s);
            },
            KIV_EMBEDDED_MSG_NOT_KEPT},
        {"a read of a form of other groups",
            [&](KivStatusList* s) {
                return ClientApiGetSchema(&control, "Plain", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s);
            },
            KIV_EMBEDDED_MSG_NO_ACCESS},
        {"a new form without a name", [&](KivStatusList* s) { return create("", {}, s); }, KIV_MSG_NO_SUCH_FORM},
        {"a new form of a held name", [&](KivStatusList* s) { return create("Orders", {}, s); },
            KIV_EMBEDDED_MSG_FORM_EXISTS},
        {"a field of id 0", [&](KivStatusList* s) { return create("New", {FieldDef(0, "Zero", KIV_DATA_TYPE_CHAR)}, s); },
            KIV_EMBEDDED_MSG_BAD_FIELD},
        {"a field of a kind entries do not hold",
            [&](KivStatusList* s) { return create("New", {FieldDef(2, "File", KIV_DATA_TYPE_ATTACH)}, s); },
            KIV_EMBEDDED_MSG_BAD_FIELD},
        {"a bitmask field",
            [&](KivStatusList* s) { return create("New", {FieldDef(2, "Flags", KIV_DATA_TYPE_BITMASK)}, s); },
            KIV_EMBEDDED_MSG_BAD_FIELD},
        {"two fields of one id",
            [&](KivStatusList* s) {
                // Both fields would be accepted alone; the shared id 2 is the reason for the
                // refusal.
                return create("New", {FieldDef(2, "A", KIV_DATA_TYPE_CHAR), FieldDef(2, "B", KIV_DATA_TYPE_CHAR)}, s);
            },
            KIV_EMBEDDED_MSG_BAD_FIELD},
        {"a limit of another data type", [&](KivStatusList* s) { return create("New", {otherLimit}, s); },
            KIV_EMBEDDED_MSG_BAD_FIELD},
    });
    // The rows with bad fields all used this name, so a form stored before its fields were checked
    // would show here.
    EXPECT_FALSE(CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetForms().HasForm("New"));
}

} // namespace kivops_form_test
