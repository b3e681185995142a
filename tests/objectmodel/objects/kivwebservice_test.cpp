/*
 * Checks a web service whose attributes are kept as references in the same list as the form it
 * uses, with a code selecting the attribute. Setting a text replaces the one before, adding to a
 * list appends, and the value is taken from the first reference with its code. Fill prepares a
 * complete service and Describe turns one into plain strings, so a service can be compared before
 * and after a trip to the server, a pass through definition text or a refused call.
 */
#include "objectmodel/objects/kivwebservice.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/server/kivserver.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivwebservice_test {

class WebServiceTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        MakeServer();
    }

    // Valid only after SetUp, since the lookup result is dereferenced unchecked. The name must
    // match the first argument of m_server.
    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    // The list starts with one null value to show that GetAllValues replaces what it is given; a
    // leftover would appear as an extra "(null)" in front.
    static std::vector<std::string> All(const CKivWebService& service, uint32_t code)
    {
        CKivValueList values;
        EXPECT_TRUE(values.AddValue(CKivValueStruct()));
        service.GetAllValues(code, values);
        std::vector<std::string> texts;
        for (int i = 0; i < values.GetCount(); ++i) {
            texts.push_back(values.GetItem(i)->IsNull() ? "(null)" : values.GetItem(i)->GetTextRef().CStr());
        }
        return texts;
    }

    // The preset text survives only if the service has no reference with the code, which keeps an
    // absent attribute apart from one that was set to empty.
    static std::string Text(const CKivWebService& service, uint32_t code)
    {
        CGNString text("(absent)");
        service.GetText(code, text);
        return text.CStr();
    }

    // Every attribute, a form it uses, an owner and permissions.
    static void Fill(CKivWebService& service)
    {
        service.SetName("Quotes");
        service.SetLabel("Quote service");
        service.SetSingleOwnerName("Orders");
        CKivPermissionList permissions;
        EXPECT_TRUE(permissions.Add(CKivPermissionStruct(KivPermissionStruct{3, 1})));
        service.SetPermissionList(permissions);
        service.SetValueText("endpoint");
        // Two entries in the first list and one in the second, so that the order within a list is
        // checked as well as its content.
        service.AddText(kKivWsList1, "in one");
        service.AddText(kKivWsList1, "in two");
        service.AddText(kKivWsList2, "out");
        service.SetText(kKivWsText1, "first");
        service.SetText(kKivWsText2, "second");
        service.SetText(kKivWsText3, "third");
        auto* form = new CKivReferenceItem;
        form->SetObjectName("Quote form");
        // The service's reference list takes over the raw pointer; nothing in the test deletes it.
        EXPECT_TRUE(service.GetReferenceList().Add(form));
    }

    // Whatever is absent turns into a placeholder text instead of being left out, except for list
    // entries, so a lost attribute shows up as a difference between two descriptions.
    static std::vector<std::string> Describe(const CKivWebService& service)
    {
        CKivValueStruct value;
        service.GetValue(value);
        std::vector<std::string> out{value.GetTextRef().CStr(), Text(service, kKivWsText1),
            Text(service, kKivWsText2), Text(service, kKivWsText3)};
        for (uint32_t code : {kKivWsList1, kKivWsList2}) {
            for (const std::string& text : All(service, code)) {
                out.push_back(text);
            }
        }
        const CKivReferenceItem* form = service.FindReference(kKivRefForm);
        out.push_back(form != nullptr ? form->GetObjectName() : "(no form)");
        return out;
    }

    CKivServer m_server{"alpha", "demo", "secret"};
};

TEST_F(WebServiceTest, Attributes)
{
    CKivWebService service;
    EXPECT_EQ(service.GetType(), kKivContainerWebService);
    CKivValueStruct value;
    // Set beforehand so that the null result proves GetValue clears its output when the service
    // has no value, and does not leave the caller's 3 in place.
    value.SetIntegerValue(3);
    service.GetValue(value);
    EXPECT_TRUE(value.IsNull());

    // With two references of 32797, the first is the one set and read.
    service.AddText(kKivWsValue, "one");
    service.AddText(kKivWsValue, "two");
    service.SetValueText("changed");
    service.GetValue(value);
    EXPECT_STREQ(value.GetCharValue(), "changed");
    // Setting the value changed the first reference in place and neither removed the second nor
    // added a third.
    EXPECT_EQ(All(service, kKivWsValue), (std::vector<std::string>{"changed", "two"}));

    service.AddText(kKivWsList1, "a");
    service.AddText(kKivWsList1, "b");
    EXPECT_EQ(All(service, kKivWsList1), (std::vector<std::string>{"a", "b"}));
    service.RemoveAll(kKivWsList1);
    EXPECT_EQ(All(service, kKivWsList1), std::vector<std::string>{});

    EXPECT_EQ(Text(service, kKivWsText1), "(absent)");
    service.SetText(kKivWsText1, "x");
    service.SetText(kKivWsText1, "y");
    // The second call overwrote x. Had it added a reference, both texts would be listed here, as
    // they are for the list codes.
    EXPECT_EQ(All(service, kKivWsText1), std::vector<std::string>{"y"});
    // An empty text is a null value and reads back empty.
    service.SetText(kKivWsText2, "");
    EXPECT_EQ(All(service, kKivWsText2), std::vector<std::string>{"(null)"});
    EXPECT_EQ(Text(service, kKivWsText2), "");

    service.SetSingleOwnerName("Orders");
    // A single owner replaces the one set before, so Orders must be gone.
    service.SetSingleOwnerName("Items");
    EXPECT_EQ(Names(service.GetOwnerList()), std::vector<std::string>{"Items"});
    // Naming an owner also sets the owner type to 2; a service without owners reports 0, as the
    // summary test shows.
    EXPECT_EQ(service.GetOwnerType(), 2u);
}

TEST_F(WebServiceTest, RoundTripsThroughTheServerAndDefinitionText)
{
    CKivWebService made;
    Fill(made);
    // Taken before the save, so later comparisons are made against the service as it was filled
    // and not as the save left it.
    const std::vector<std::string> expected = Describe(made);
    CKivStatusList status;
    ASSERT_TRUE(made.SaveToServer(&m_server, &status, true));
    for (int i = 0; i < made.GetReferenceList().GetCount(); ++i) {
        // The one permission gives every local reference one group, the form reference included.
        EXPECT_EQ(made.GetReferenceList().GetAt(i)->GetGroupIds().GetCount(), 1);
    }

    CKivWebService read;
    ASSERT_TRUE(read.LoadFromServer(&m_server, "Quotes", &status));
    EXPECT_EQ(read.GetType(), kKivContainerWebService);
    EXPECT_EQ(Describe(read), expected);
    EXPECT_EQ(Names(read.GetOwnerList()), std::vector<std::string>{"Orders"});
    EXPECT_EQ(read.GetPermissionList().GetCount(), 1);

    CGNString text;
    ASSERT_TRUE(read.WriteDefinition(text));
    CKivWebService fromText;
    CKivTextCursor cursor(text.CStr());
    ASSERT_TRUE(fromText.ReadDefinition(cursor));
    EXPECT_EQ(fromText.GetType(), kKivContainerWebService);
    EXPECT_STREQ(fromText.GetLabel().CStr(), "Quote service");
    EXPECT_EQ(Names(fromText.GetOwnerList()), std::vector<std::string>{"Orders"});
    // This text came from the loaded service, so equality here covers the server trip and the text
    // together.
    EXPECT_EQ(Describe(fromText), expected);

    ASSERT_TRUE(fromText.DeleteFromServer(&m_server, "Quotes", 0, &status));
    // The same name loaded before, so a failure now can only come from the delete.
    EXPECT_FALSE(read.LoadFromServer(&m_server, "Quotes", &status));
}

TEST_F(WebServiceTest, RefusedCallsComeBackWithTheServersStatus)
{
    CKivWebService service;
    Fill(service);
    // Creates the service first, so that the refused load and change concern a container that
    // exists.
    ASSERT_TRUE(service.SaveToServer(&m_server, nullptr, true));
    const std::vector<std::string> expected = Describe(service);
    ExpectEachRefused(Embedded(), {
        {"GetContainer", [&](CKivStatusList& s) { return service.LoadFromServer(&m_server, "Quotes", &s); }},
        {"SetContainer", [&](CKivStatusList& s) { return service.SaveToServer(&m_server, &s, false); }},
        {"CreateContainer", [&](CKivStatusList& s) { return service.SaveToServer(&m_server, &s, true); }},
    }, [&] {
        // A refused call must leave the attributes and the form as they were, even for a load,
        // which would otherwise replace them.
        EXPECT_EQ(Describe(service), expected);
    });
}

TEST_F(WebServiceTest, ASummaryCopyIsAWebServiceUnderItsOwnName)
{
    CKivWebService service;
    Fill(service);
    service.SetStoredName("Older");
    // With the type cleared, the check below shows that the summary constructor sets the web
    // service type itself.
    service.SetType(0);
    service.SetPropNumber(9);
    service.SetUserFlag(true);
    // Two owners replace the single one from Fill, to show that a summary copy keeps only the
    // first of them.
    CKivNameList owners;
    EXPECT_TRUE(owners.Add(CKivNameType("First")));
    EXPECT_TRUE(owners.Add(CKivNameType("Second")));
    service.SetOwnerNames(owners);

    // The stored name is taken from the current name, Quotes, and not from Older. References and
    // permissions stay behind, so the summary has none of the attributes kept as references.
    CKivWebService summary(service, kKivFromSummary);
    EXPECT_EQ(summary.GetType(), kKivContainerWebService);
    EXPECT_STREQ(summary.GetStoredName(), "Quotes");
    EXPECT_STREQ(summary.GetLabel().CStr(), "Quote service");
    EXPECT_EQ(Names(summary.GetOwnerList()), std::vector<std::string>{"First"});
    EXPECT_EQ(summary.GetPropNumber(), 9u);
    EXPECT_TRUE(summary.GetUserFlag());
    EXPECT_EQ(summary.GetReferenceList().GetCount(), 0);
    EXPECT_EQ(summary.GetPermissionList().GetCount(), 0);

    // With no first owner to take, the copy must end up with no owner at all, not one with an
    // empty name. The temporary source is gone after this statement.
    const CKivWebService noOwners(CKivWebService(), kKivFromSummary);
    EXPECT_EQ(noOwners.GetOwnerCount(), 0);
    EXPECT_EQ(noOwners.GetOwnerType(), 0u);
}

}  // namespace kivwebservice_test
