// A read of a whole form: the member parts of a join.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_form.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_form_test {

class EmbeddedFormPartsTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        model->PutForm({"Plain", 1});
        CKivEmbeddedForm join{"Orders", 2};
        join.join = {"Order Head", "Order Line", 1, 536870913, 0};
        model->PutForm(join);
        CKivEmbeddedForm marked{"Marked", 2};
        marked.join = {"Left", "Right", 7, 8, 0, 2, 3};
        model->PutForm(marked);
    }

    // Reads the two member parts; both start filled with garbage so that the answer shows.
    int32_t ReadParts(const CKivControlStruct& control, const char* form, KivSchemaPart& first, KivSchemaPart& second,
        KivStatusList& status)
    {
        std::memset(&first, 0x5A, sizeof first);
        std::memset(&second, 0x5A, sizeof second);
        CKivControlStruct copy = control;
        return ClientApiGetSchema(&copy, form, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &first,
            &second, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status);
    }

    static std::string Describe(const KivSchemaPart& part)
    {
        return std::to_string(part.word) + "/" + std::to_string(part.selector) + "/"
            + std::string(part.name, strnlen(part.name, sizeof part.name));
    }
};

struct PartsCase
{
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
        ASSERT_EQ(ReadParts(Control(), c.form, first, second, status), 0);
        EXPECT_EQ(Describe(first), c.first);
        EXPECT_EQ(Describe(second), c.second);
        // The parts own nothing; the free routine leaves them empty.
        ClientApiFreeSchemaPart(&second, false);
        EXPECT_EQ(Describe(second), "0/0/");
        ClientApiFreeStatusList(&status, false);
    }
    ClientApiFreeSchemaPart(KivApiNew<KivSchemaPart>(), true);
    ClientApiFreeSchemaPart(nullptr, true);
}

struct RefusedCase
{
    const char* label;
    CKivControlStruct control;
    const char* form;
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
            CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext("GetSchema", 2, {{2, 8901, "refused", ""}});
        }
        KivSchemaPart first;
        KivSchemaPart second;
        KivStatusList status{};
        EXPECT_EQ(ReadParts(c.control, c.form, first, second, status), 2);
        EXPECT_EQ(Describe(first), "0/0/");
        EXPECT_EQ(Describe(second), "0/0/");
        ASSERT_EQ(status.numItems, 1u);
        EXPECT_EQ(status.statusList[0].messageNum, c.message);
        ClientApiFreeStatusList(&status, false);
    }
}

} // namespace kivops_form_test
