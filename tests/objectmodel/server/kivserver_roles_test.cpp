#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserver_roles_test {

// The roles of the application "Helpdesk": the user "demo" belongs to groups 12 and 20,
// which hold the roles Manager and Agent. One role is named like another's id.
class ServerRolesTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        CKivEmbeddedAccess& access = model->GetAccess();
        access.SetUserGroups("demo", {12, 20});
        access.PutRole("Helpdesk", {-1, "Manager", {12}});
        access.PutRole("Helpdesk", {-12, "Agent", {20, 30}});
        access.PutRole("Helpdesk", {-7, "Viewer", {30}});
        access.PutRole("Helpdesk", {-5, "-12", {30}});
        access.PutRole("Billing", {-2, "Clerk", {30}});
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }
};

TEST_F(ServerRolesTest, ApplicationRolesAreReadOncePerApplicationAndAgainWhenForced)
{
    CKivServer server("alpha", "demo", "secret");
    CGNStringList names;
    ASSERT_TRUE(server.GetApplicationRoleNames(names, "Helpdesk", false));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"Manager", "Agent", "Viewer", "-12"}));
    ASSERT_TRUE(server.GetApplicationRoleNames(names, "Helpdesk", false));
    EXPECT_EQ(Calls("GetListRole"), 1u);

    Embedded().Lock()->GetAccess().PutRole("Helpdesk", {-9, "Auditor", {}});
    ASSERT_TRUE(server.GetApplicationRoleNames(names, "Helpdesk", true));
    EXPECT_EQ(names.GetCount(), 5);
    EXPECT_EQ(Calls("GetListRole"), 2u);

    // Application names compare byte for byte: another case is another application, which
    // this server does not hold.
    EXPECT_FALSE(server.GetApplicationRoleNames(names, "helpdesk", false));
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_APPLICATION});
    ASSERT_TRUE(server.GetApplicationRoleNames(names, "Billing", false));
    EXPECT_EQ(Texts(names), std::vector<std::string>{"Clerk"});
    EXPECT_FALSE(server.GetApplicationRoleNames(names, "", false));
    EXPECT_EQ(Calls("GetListRole"), 4u);
}

TEST_F(ServerRolesTest, AFailedReadIsNotKeptAsAnApplicationWithoutRoles)
{
    CKivServer server("alpha", "demo", "secret");
    Embedded().FailNext("GetListRole", 2, {{2, 8900, "roles refused", ""}});
    KivRoleInfoList* roles = nullptr;
    EXPECT_EQ(server.GetApplicationRoleList(&roles, "Helpdesk", false), 0);
    EXPECT_EQ(roles, nullptr);
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8900});

    ASSERT_EQ(server.GetApplicationRoleList(&roles, "Helpdesk", false), 1);
    ASSERT_NE(roles, nullptr);
    EXPECT_EQ(roles->numItems, 4u);
    EXPECT_TRUE(server.IsApplicationRole("Agent", "Helpdesk", false));
    EXPECT_EQ(Calls("GetListRole"), 2u);

    // A forced read that fails drops the kept roles too.
    Embedded().FailNext("GetListRole", 2, {{2, 8900, "roles refused", ""}});
    EXPECT_EQ(server.GetApplicationRoleList(&roles, "Helpdesk", true), 0);
    Embedded().FailNext("GetListRole", 2, {{2, 8900, "roles refused", ""}});
    EXPECT_FALSE(server.IsApplicationRole("Agent", "Helpdesk", false));
    EXPECT_EQ(Calls("GetListRole"), 4u);
}

TEST_F(ServerRolesTest, TheUsersRolesAreReadOnceAndAFailureIsAskedAgain)
{
    CKivServer server("alpha", "demo", "secret");
    Embedded().FailNext("GetListRole", 2, {{2, 8900, "roles refused", ""}});
    CGNStringList names;
    names.AddItem("stale");
    EXPECT_FALSE(server.GetUserRoleNames(names, "Helpdesk"));
    EXPECT_EQ(names.GetCount(), 0);

    ASSERT_TRUE(server.GetUserRoleNames(names, "Helpdesk"));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"Manager", "Agent"}));
    CGNStringList idTexts;
    ASSERT_TRUE(server.GetUserRoleIdTexts(idTexts, "Helpdesk"));
    EXPECT_EQ(Texts(idTexts), (std::vector<std::string>{"-1", "-12"}));
    CKivInternalIdList ids;
    ASSERT_TRUE(server.GetUserRoleIds(ids, "Helpdesk"));
    ASSERT_EQ(ids.GetCount(), 2);
    EXPECT_EQ(static_cast<int32_t>(ids.GetAt(1)->GetId()), -12);
    EXPECT_EQ(Calls("GetListRole"), 2u);

    // No role in an application: out is emptied.
    ASSERT_TRUE(server.GetUserRoleIds(ids, "Billing"));
    EXPECT_EQ(ids.GetCount(), 0);
    EXPECT_FALSE(server.GetUserRoleNames(names, ""));

    // Another user of the connection reads their own.
    Embedded().Lock()->SetUser("viewer", "pw");
    Embedded().Lock()->GetAccess().SetUserGroups("viewer", {30});
    server.SetUser("viewer");
    server.SetPassword("pw");
    ASSERT_TRUE(server.GetUserRoleNames(names, "Helpdesk"));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"Agent", "Viewer", "-12"}));
}

TEST_F(ServerRolesTest, TheRawUserRoleReadHandsOverTheRecords)
{
    CKivServer server("alpha", "demo", "secret");
    KivRoleInfoList roles{};
    KivStatusList status{};
    EXPECT_EQ(server.GetUserRoleListRaw(&roles, "Helpdesk", &status), 0);
    ASSERT_EQ(roles.numItems, 2u);
    EXPECT_STREQ(roles.roleList[0].roleName, "Manager");
    ClientApiFreeRoleInfoList(&roles, false);
    ClientApiFreeStatusList(&status, false);
    EXPECT_EQ(server.GetUserRoleListRaw(&roles, "Unknown", &status), 2);
    ClientApiFreeStatusList(&status, false);
    Embedded().FailNext("GetListRole", 2, {{2, 8900, "roles refused", ""}});
    EXPECT_EQ(server.GetUserRoleListRaw(&roles, "Helpdesk", &status), 2);
    EXPECT_EQ(roles.numItems, 0u);
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, 8900);
    ClientApiFreeStatusList(&status, false);
    EXPECT_EQ(server.GetUserRoleListRaw(&roles, "", &status), 0);
    EXPECT_EQ(Calls("GetListRole"), 3u);
}

TEST_F(ServerRolesTest, RolesAreNamedByNameOrByAWholeIdText)
{
    struct Case
    {
        const char* text;
        bool isRole;       // IsApplicationRole by name (an id text by id)
        bool isRoleById;   // IsApplicationRole by id only
        bool idTextFound;  // GetRoleIdText
        const char* id;    // GetRoleIdText's and GetRoleId's answer
        const char* name;  // GetRoleName's answer for the text
    };
    const Case cases[] = {
        {"Agent", true, false, true, "-12", "Agent"},
        // A name that reads like an id is the role of that name; by id it is role -12.
        {"-12", true, true, true, "-5", "Agent"},
        {"-7", true, true, true, "-7", "Viewer"},
        {"-1", true, true, true, "-1", "Manager"},
        // Whole id texts of no role: no role, but they stand for themselves as ids.
        {"-99", false, false, true, "-99", "-99"},
        {"-3", false, false, true, "-3", "-3"},
        // Not id texts: text after the digits, no digits, no sign, past 32 bits.
        {"-1abc", false, false, false, "", "-1abc"},
        {"-", false, false, false, "", "-"},
        {"12", false, false, false, "", "12"},
        {"- 1", false, false, false, "", "- 1"},
        {"-99999999999", false, false, false, "", "-99999999999"},
        {"agent", false, false, false, "", "agent"},
    };
    CKivServer server("alpha", "demo", "secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(server.IsApplicationRole(c.text, "Helpdesk", false), c.isRole);
        EXPECT_EQ(server.IsApplicationRole(c.text, "Helpdesk", true), c.isRoleById);
        CGNString id("stale");
        EXPECT_EQ(server.GetRoleIdText(c.text, &id, "Helpdesk", false), c.idTextFound);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(server.GetRoleId(c.text, "Helpdesk"), c.id);
        CGNString name;
        server.GetRoleName(c.text, &name, "Helpdesk");
        EXPECT_EQ(name, c.name);
    }
    EXPECT_EQ(Calls("GetListRole"), 1u);

    // GetRoleIdText reads the roles anew when forced.
    CGNString id;
    EXPECT_TRUE(server.GetRoleIdText("Agent", &id, "Helpdesk", true));
    EXPECT_EQ(Calls("GetListRole"), 2u);

    // Without an application, or a role list, nothing is a role.
    EXPECT_FALSE(server.IsApplicationRole("Agent", "", false));
    EXPECT_FALSE(server.GetRoleIdText("Agent", &id, "", false));
    EXPECT_EQ(id, "");
    EXPECT_EQ(server.GetRoleId("Agent", ""), "");
    Embedded().FailNext("GetListRole", 2, {{2, 8900, "roles refused", ""}});
    EXPECT_EQ(server.GetRoleId("-12", "Unknown"), "");
    CGNString name;
    server.GetRoleName("-12", &name, "Unknown");
    EXPECT_EQ(name, "-12");
}

}  // namespace kivserver_roles_test
