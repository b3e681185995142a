/*
 * Checks who may see groups, roles and forms on the embedded server. Each test puts users, groups,
 * roles or forms straight into the server's model, lets go of the model, and then asks through the
 * client API. Two tests walk a table of cases and compare the return code, the first message
 * number and the answer; the last hands its calls to the fixture's ExpectRefusals. TakeNumber
 * stands between calls that share a status list, reading the message and freeing the list.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_access_test {

using EmbeddedAccessTest = CKivEmbeddedFixture;

// The status's first message number, 0 for none; the list is freed.
int32_t TakeNumber(KivStatusList& status)
{
    // The number is copied out first, because the free call releases the list it is read from.
    const int32_t number = status.numItems > 0 ? status.statusList[0].messageNum : 0;
    ClientApiFreeStatusList(&status, false);
    return number;
}

TEST_F(EmbeddedAccessTest, AUsersGroupsAndRolesNeedThatUsersPassword)
{
    CKivEmbeddedServer& server = MakeServer();
    {
        // The enclosing block ends the hold on the model before the first API call goes to the
        // same server.
        auto model = server.Lock();
        model->SetUser("clerk", "pw");
        model->GetAccess().PutGroup({12, 0, {"Support"}, 0});
        model->GetAccess().PutGroup({20, 0, {"Finance"}, 0});
        // The clerk is put in group 20 but not in 12, so the clerk's own answer, one group,
        // differs from the full answer of two. The roles follow the same split: Clerk belongs to
        // group 20 and Agent to group 12.
        model->GetAccess().SetUserGroups("clerk", {20});
        model->GetAccess().PutRole("Billing", {-2, "Clerk", {20}});
        model->GetAccess().PutRole("Billing", {-3, "Agent", {12}});
    }
    struct Case
    {
        const char* user;
        const char* password;
        int32_t code;
        int32_t number;
        uint32_t groupCount;
        uint32_t roleCount;
    };
    // A null or empty user asks for everything, and the password is then not checked. A wrong
    // password and an unknown user get the same refusal, 2 with message 173, so the answer does
    // not tell which of the two was wrong.
    const Case cases[] = {
        {nullptr, nullptr, 0, 0, 2, 2},
        {"", "anything", 0, 0, 2, 2},
        {"clerk", "pw", 0, 0, 1, 1},
        {"clerk", "wrong", 2, 173, 0, 0},
        {"nobody", "", 2, 173, 0, 0},
    };
    // The caller is the fixture's user; the user asked about is another.
    CKivControlStruct control = Control();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user == nullptr ? "all" : c.user);
        KivGroupInfoList groups{};
        KivStatusList status{};
        EXPECT_EQ(ClientApiGetListGroup(&control, c.user, c.password, &groups, &status), c.code);
        EXPECT_EQ(TakeNumber(status), c.number);
        EXPECT_EQ(groups.numItems, c.groupCount);
        ClientApiFreeGroupInfoList(&groups, false);

        KivRoleInfoList roles{};
        EXPECT_EQ(ClientApiGetListRole(&control, "Billing", c.user, c.password, &roles, &status), c.code);
        EXPECT_EQ(TakeNumber(status), c.number);
        EXPECT_EQ(roles.numItems, c.roleCount);
        ClientApiFreeRoleInfoList(&roles, false);
    }
}

TEST_F(EmbeddedAccessTest, AFormOfGroupsIsReadOnlyByTheirUsersAndAnswersTheGroups)
{
    CKivEmbeddedServer& server = MakeServer();
    {
        auto model = server.Lock();
        model->SetUser("clerk", "pw");
        model->GetAccess().SetUserGroups("clerk", {20});
        CKivEmbeddedForm form{"Payroll", 1, false, 100};
        // The clerk shares just group 20 with this form, which is enough to read it, and the
        // answer still names both groups. The demo user is given no group here.
        form.groups = {12, 20};
        model->PutForm(form);
        model->PutForm(CKivEmbeddedForm{"Open", 1, false, 100});
    }
    struct Case
    {
        const char* user;
        const char* password;
        const char* form;
        int32_t code;
        std::vector<uint32_t> groups;
    };
    const Case cases[] = {
        {"clerk", "pw", "Payroll", 0, {12, 20}},
        {"demo", "secret", "Payroll", 2, {}},
        {"demo", "secret", "Open", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.form);
        // The caller changes with each case, unlike in the other tests, because here the caller's
        // own groups decide the answer.
        CKivControlStruct control = Control("alpha", c.user, c.password);
        KivInternalIdList groups{};
        KivStatusList status{};
        EXPECT_EQ(ClientApiGetSchema(&control, c.form, nullptr, nullptr, nullptr, &groups, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status), c.code);
        EXPECT_EQ(TakeNumber(status), c.code == 0 ? 0 : KIV_EMBEDDED_MSG_NO_ACCESS);
        // Comparing whole vectors checks count and order together. An empty one is expected both
        // for the refused read and for the form without groups.
        std::vector<uint32_t> answered;
        for (uint32_t i = 0; i < groups.numItems; ++i) {
            answered.push_back(groups.internalIdList[i]);
        }
        EXPECT_EQ(answered, c.groups);
        ClientApiFreeInternalIdList(&groups, false);
    }
}

TEST_F(EmbeddedAccessTest, RefusalsAnswerTheirMessages)
{
    CKivEmbeddedServer& server = MakeServer();
    {
        auto model = server.Lock();
        model->SetUser("clerk", "pw");
        model->GetAccess().PutRole("Billing", {-2, "Clerk", {20}});
        CKivEmbeddedForm form{"Payroll", 1, false, 100};
        // No user is put in group 12 here, so the caller cannot share a group with this form.
        form.groups = {12};
        model->PutForm(form);
    }
    CKivControlStruct control = Control();
    ExpectRefusals({
        {"the groups of a user with another password",
            [&](KivStatusList* s) { return ClientApiGetListGroup(&control, "clerk", "wrong", nullptr, s); },
            KIV_MSG_LOGIN_FAILED},
        {"the roles of an unknown application",
            [&](KivStatusList* s) { return ClientApiGetListRole(&control, "Sales", nullptr, nullptr, nullptr, s); },
            KIV_EMBEDDED_MSG_NO_APPLICATION},
        {"a form of groups the user is not in",
            [&](KivStatusList* s) {
                // No result is asked for, so the refusal has to come from the access check and not
                // from filling in an answer.
                return ClientApiGetSchema(&control, "Payroll", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s);
            },
            KIV_EMBEDDED_MSG_NO_ACCESS},
    });
}

}  // namespace kivops_access_test
