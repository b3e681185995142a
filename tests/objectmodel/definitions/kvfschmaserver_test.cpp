// Loading a form from a server: its parts and views, the admin-sub-permission, the help text,
// and every call's failure.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/server/kivembedded.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfschmaserver_test {

// The fixture seeds an embedded server with one known join form, and each test then reads it back
// through a CKivServer signed on to "alpha" as "demo". The form has to be stored before the load,
// because the tests vary it, or the user's flags, through Lock() first. FailNext queues refusals
// for a named operation, Calls counts the logged calls of one, and Numbers reduces a status list
// to its message numbers. Tests that build several servers in a loop reset the shared directory
// between passes, so no pass sees the form or the call log of another.
class FormServerTest : public CKivEmbeddedFixture
{
protected:
    // A server holding the join form "Orders" with two views, on major version 7 unless given.
    static CKivEmbeddedServer& MakeFormServer(const char* version = "7.1.0")
    {
        CKivEmbeddedServer& server = MakeServer();
        server.Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(version));
        CKivEmbeddedForm form;
        form.name = "Orders";
        form.type = KIV_SCHEMA_JOIN;
        form.changeTime = 1700000000;
        // The last field id, 536870913, comes back as the right operand of the join qualification,
        // which the load test follows through relOp.
        form.join = {"Order Head", "Order Line", 1, 536870913, 0};
        form.listFields = {{8, 20, " "}, {536870913, 10, ""}};
        // The line break is CR LF on purpose: GetHelpText must hand it out as a bare LF.
        form.helpText = "Help\r\ntext";
        // This property surfaces as the form's object text and is not left among its object
        // properties, so GetObjProps() is empty after a load although the form was stored with
        // one.
        CKivEmbeddedProp objectText;
        objectText.id = 60018;
        objectText.dataType = KIV_DATA_TYPE_CHAR;
        objectText.text = "shown text";
        form.properties = {objectText};
        CKivEmbeddedProp label;
        label.id = 20;
        label.dataType = KIV_DATA_TYPE_CHAR;
        label.text = "Main";
        // Only "Main" carries a label property. "Other" has none, yet a default label of "Other"
        // still selects it, so both ways of naming a view are covered.
        form.views = {{536870912, "Main", "", 1, 0, {label}}, {536870913, "Other", "", 1, 0, {}}};
        form.defaultViewLabel = "Main";
        server.Lock()->PutForm(form);
        return server;
    }
};

TEST_F(FormServerTest, LoadsTheFormWithItsPartsAndViews)
{
    MakeFormServer();
    CKivServer server("alpha", "demo", "secret");
    CKivSchema form;
    CKivStatusList status;
    ASSERT_TRUE(form.LoadFromServer(CKivNameType("Orders"), &server, &status));
    EXPECT_EQ(status.GetCount(), 0);
    EXPECT_STREQ(form.GetName(), "Orders");
    EXPECT_EQ(form.GetTimestamp(), 1700000000);
    EXPECT_TRUE(form.IsJoin());
    CKivNameType first, second;
    EXPECT_TRUE(form.GetJoinMemberNames(first, second));
    EXPECT_STREQ(first.GetName(), "Order Head");
    EXPECT_STREQ(second.GetName(), "Order Line");
    // This also guards the end of the test, where u.relOp is followed: that union member is only
    // meaningful for a relational operation.
    EXPECT_EQ(form.GetCompound().u.join.joinQual.operation, KIV_COND_OP_REL_OP);
    EXPECT_EQ(form.GetListFields().GetCount(), 2);
    EXPECT_STREQ(form.GetObjectText(), "shown text");
    EXPECT_EQ(form.GetObjProps().GetCount(), 0);
    EXPECT_EQ(form.GetVuiList()->GetViewCount(), 2);
    EXPECT_TRUE(form.GetAdminSubPermFlag());

    // A second load replaces what the first one brought, and a copy holds its own join record.
    ASSERT_TRUE(form.LoadFromServer(CKivNameType("Orders"), &server, &status));
    // Still two, not four: the views of the second load do not pile up on those of the first.
    EXPECT_EQ(form.GetVuiList()->GetViewCount(), 2);
    // The copy lives on the heap so that it can be destroyed before the assigned form is read. If
    // either the copy constructor or the assignment shared the join record, the reads below would
    // go through a dangling pointer.
    auto copy = std::make_unique<CKivSchema>(form);
    CKivSchema assigned;
    assigned = *copy;
    copy.reset();
    EXPECT_TRUE(assigned.GetJoinMemberNames(first, second));
    EXPECT_EQ(assigned.GetCompound().u.join.joinQual.u.relOp->operandRight.u.fieldId, 536870913u);
}

TEST_F(FormServerTest, AWarningOfNoAdminSubPermissionIsNoFailure)
{
    CKivEmbeddedServer& embedded = MakeFormServer();
    // The user is denied in the stored form before the load, since the form's own read brings the
    // answer along.
    embedded.Lock()->GetForms().Find("Orders")->usersWithoutSubPerm = {"demo"};
    CKivServer server("alpha", "demo", "secret");
    CKivSchema form;
    CKivStatusList status;
    ASSERT_TRUE(form.LoadFromServer(CKivNameType("Orders"), &server, &status));
    // The denial reaches the caller through the flag alone; the load succeeds and leaves no number
    // in the list.
    EXPECT_TRUE(Numbers(status).empty());
    EXPECT_FALSE(form.GetAdminSubPermFlag());
}

TEST_F(FormServerTest, EveryFailingCallFailsTheLoadWithItsStatus)
{
    // A load needs all three operations, so refusing any one of them must fail the whole load, and
    // with that operation's own status rather than a general one.
    for (const char* operation : {"GetSchema", "GetListView", "GetView"}) {
        SCOPED_TRACE(operation);
        CKivEmbeddedServer& embedded = MakeFormServer();
        CKivServer server("alpha", "demo", "secret");
        embedded.FailNext(operation, 2, {CKivEmbeddedStatus{2, 9999, "refused", {}}});
        CKivSchema form;
        CKivStatusList status;
        EXPECT_FALSE(form.LoadFromServer(CKivNameType("Orders"), &server, &status));
        EXPECT_EQ(Numbers(status), std::vector<int32_t>{9999});
        // Resetting here gives the next pass, and the missing-form case after the loop, a server
        // of their own.
        CKivEmbeddedDirectory::Instance().Reset();
    }
    MakeFormServer();
    CKivServer server("alpha", "demo", "secret");
    CKivSchema form;
    CKivStatusList status;
    // Nothing is queued here: the embedded server itself answers an unknown form name with 303.
    EXPECT_FALSE(form.LoadFromServer(CKivNameType("Missing"), &server, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{303});
}

TEST_F(FormServerTest, ARefusedDefaultViewLabelFallsBackToTheFirstViewAndSaysWhy)
{
    CKivEmbeddedServer& embedded = MakeFormServer();
    // The label names the second view, so falling back to the first one gives a different id. With
    // "Main" both outcomes would be 536870912 and the test could not tell them apart.
    embedded.Lock()->GetForms().Find("Orders")->defaultViewLabel = "Other";
    CKivServer server("alpha", "demo", "secret");
    // The form's read goes through; the second schema read, for the label, is refused.
    embedded.FailNext("GetSchema", 0, {});
    // Queued outcomes are used up in order, one per call: result 0 lets the first GetSchema
    // through, and this one meets the second.
    embedded.FailNext("GetSchema", 2, {CKivEmbeddedStatus{2, 9999, "refused", {}}});
    CKivSchema form;
    CKivStatusList status;
    ASSERT_TRUE(form.LoadFromServer(CKivNameType("Orders"), &server, &status));
    // Exactly two reads also shows that the admin-sub-permission costs no extra call during a
    // load.
    EXPECT_EQ(Calls("GetSchema"), 2u);
    EXPECT_EQ(form.GetVuiList()->GetCurrentViewId(), 536870912);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{9999});

    // Read whole, the label names the default view and nothing is said.
    ASSERT_TRUE(form.LoadFromServer(CKivNameType("Orders"), &server, &status));
    EXPECT_EQ(form.GetVuiList()->GetCurrentViewId(), 536870913);
    // The same list held 9999 a moment ago, so a load does not keep what an earlier one left in
    // it.
    EXPECT_TRUE(Numbers(status).empty());
}

TEST_F(FormServerTest, AsksForTheAdminSubPermissionOnlyForAVerifiedUser)
{
    // The two flags go to SetUserFlags for "demo"; calls and permission are what one explicit
    // LoadAdminSubPerm must cost and yield.
    struct Case {
        char flag1;
        char flag2;
        const char* deniedUser;
        bool fault;
        size_t calls;
        bool permission;
    };
    // Either flag alone is enough for the question to be asked. With neither, no call is made and
    // the permission is false; a denial and a failing call each cost one call and also end in
    // false.
    const Case cases[] = {
        {0, 0, "", false, 0, false},
        {1, 0, "", false, 1, true},
        {0, 1, "", false, 1, true},
        {1, 1, "demo", false, 1, false},
        {1, 1, "", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flag1) << int(c.flag2) << c.deniedUser << c.fault);
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeFormServer();
        embedded.Lock()->SetUserFlags("demo", c.flag1, c.flag2, 0);
        embedded.Lock()->GetForms().Find("Orders")->usersWithoutSubPerm = {c.deniedUser};
        CKivServer server("alpha", "demo", "secret");
        CKivSchema form;
        form.LoadAdminSubPerm(&server); // no name yet: nothing is asked
        CKivStatusList status;
        ASSERT_TRUE(form.LoadFromServer(CKivNameType("Orders"), &server, &status));
        // The load reads the schema itself, so the log is emptied here to count only the explicit
        // request below.
        CKivEmbeddedDirectory::Instance().ClearCallLog();
        if (c.fault) {
            // Queued after the load, or the load would use it up. The failure carries no status,
            // so the result alone must turn the permission off.
            embedded.FailNext("GetSchema", 2, {});
        }
        form.LoadAdminSubPerm(&server);
        EXPECT_EQ(Calls("GetSchema"), c.calls);
        EXPECT_EQ(form.GetAdminSubPermFlag(), c.permission);
    }
}

TEST_F(FormServerTest, ReadsTheHelpTextOnce)
{
    CKivEmbeddedServer& embedded = MakeFormServer();
    CKivServer server("alpha", "demo", "secret");
    CKivSchema form;
    CGNString text;
    CKivStatusList status;
    embedded.FailNext("GetSchema", 2, {CKivEmbeddedStatus{2, 9999, "refused", {}}});
    // A refused read must not be remembered as an empty help text: the next request asks again and
    // succeeds. No LoadFromServer is needed before asking.
    EXPECT_FALSE(form.GetHelpText(CKivNameType("Orders"), &server, text, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{9999});

    // Without this the refused read would be counted too, and the total below would be 2.
    CKivEmbeddedDirectory::Instance().ClearCallLog();
    ASSERT_TRUE(form.GetHelpText(CKivNameType("Orders"), &server, text, &status));
    EXPECT_STREQ(text, "Help\ntext");
    ASSERT_TRUE(form.GetHelpText(CKivNameType("Orders"), &server, text, &status));
    EXPECT_STREQ(text, "Help\ntext");
    // Two requests, one read: the second is answered from what the form kept.
    EXPECT_EQ(Calls("GetSchema"), 1u);
}

TEST_F(FormServerTest, AsksTheServersObjectValuesForTheHelpTextFirst)
{
    CKivEmbeddedServer& embedded = MakeFormServer();
    CKivServer server("alpha", "demo", "secret");
    CKivSchema form;
    CGNString text;
    CKivStatusList status;

    // A refused object-value read and a value that is no text fall back to the form's own help
    // text, whose read's status replaces the caller's list.
    embedded.FailNext("GetObjectValue", 2, {CKivEmbeddedStatus{2, 9998, "refused", {}}});
    // A leftover entry makes the replacement visible. After the fallback the count is 0, so both
    // this 42 and the refusal's 9998 are gone.
    status.AddStatus(42, 1);
    ASSERT_TRUE(form.GetHelpText(CKivNameType("Orders"), &server, text, &status));
    EXPECT_STREQ(text, "Help\ntext");
    EXPECT_EQ(status.GetCount(), 0);
    CKivEmbeddedProp number;
    number.dataType = KIV_DATA_TYPE_INTEGER;
    number.number = 5;
    // The value is found under the form's key but is an integer, so it must be passed over rather
    // than turned into "5".
    embedded.Lock()->GetObjectValues().Set({4, "Orders", 0}, number, 1000);
    ASSERT_TRUE(form.GetHelpText(CKivNameType("Orders"), &server, text, &status));
    EXPECT_STREQ(text, "Help\ntext");

    CKivEmbeddedProp value;
    value.dataType = KIV_DATA_TYPE_CHAR;
    value.text = "kept help";
    // Same key as the integer above, so this text takes its place.
    embedded.Lock()->GetObjectValues().Set({4, "Orders", 0}, value, 1001);
    CKivEmbeddedDirectory::Instance().ClearCallLog();
    // This form already holds its own help text from the fallbacks, yet the server's value wins:
    // the object values are asked before the kept text is used.
    ASSERT_TRUE(form.GetHelpText(CKivNameType("Orders"), &server, text, &status));
    EXPECT_STREQ(text, "kept help");
    CKivSchema fresh;
    ASSERT_TRUE(fresh.GetHelpText(CKivNameType("Orders"), &server, text, &status));
    EXPECT_STREQ(text, "kept help");
    // One call for each of the two requests, so a text found this way is asked for again every
    // time, and the form's own help is never read.
    EXPECT_EQ(Calls("GetObjectValue"), 2u);
    EXPECT_EQ(Calls("GetSchema"), 0u);
}

TEST_F(FormServerTest, AJoinHasNoAdminSubPermissionBelowVersionFive)
{
    // The form and the user are the same in both passes, so the version alone decides: 4.5.0 gives
    // false and 5.0.0, the first version of the range, gives true. The load itself succeeds on
    // both.
    for (const char* version : {"4.5.0", "5.0.0"}) {
        CKivEmbeddedDirectory::Instance().Reset();
        MakeFormServer(version);
        CKivServer server("alpha", "demo", "secret");
        CKivSchema form;
        CKivStatusList status;
        ASSERT_TRUE(form.LoadFromServer(CKivNameType("Orders"), &server, &status));
        EXPECT_EQ(form.HasAdminSubPerm(&server), version[0] == '5') << version;
    }
}

}  // namespace kvfschmaserver_test
