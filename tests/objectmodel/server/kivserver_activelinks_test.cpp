/*
 * Runs CKivServer's bulk read of active links, and the lookup of their help texts, against the
 * embedded server. Links are saved with values derived from their order number, so what is read
 * back can be tied to its link. The help text test also keeps texts in the server's object values,
 * which go before a link's own text. Failures are armed by call name with FailNext, and the
 * directory's call log shows how many bulk reads a lookup took.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvfobjlist.h"
#include "objectmodel/definitions/kvfrule.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivalloc.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivserverfixture.h"
#include "tests/support/qualifierbuilders.h"

namespace kivserver_activelinks_test {

class KivServerActiveLinksTest : public CKivServerFixture
{
protected:
    // A link with every member set, saved to the server.
    void Save(const char* name, uint32_t order, const char* help)
    {
        CKivActiveLink link(name);
        EXPECT_TRUE(link.SetOrder(order));
        link.SetExecuteMaskBits(0x81, true);
        link.SetEnable(1);
        // The ids are offsets from the order, 11, 12 and 13 for order 10, so a value that lands in
        // the wrong member or on the wrong link shows up in the comparison.
        link.SetFocusFieldId(order + 1);
        link.SetControlFieldId(order + 2);
        link.SetErrorHandler(1, "Handler");
        CKivInternalId group;
        group.SetId(order + 3);
        EXPECT_TRUE(link.GetGroupList().Add(group));
        KivNameType forms[1] = {"Orders"};
        KivNameList formList{1, forms};
        EXPECT_TRUE((link.SetFormList(KivWorkflowConnect{1, &formList})));
        CKivValueStruct value;
        value.SetIntegerValue(static_cast<int32_t>(order));
        link.SetQualifier(qualtest::Relation(KIV_REL_OP_EQUAL, qualtest::Field(7), qualtest::Value(value)));
        CKivActionStruct wait;
        CKivWaitStruct title;
        title.SetTitle(name);
        EXPECT_TRUE(wait.SetWait(title));
        // The same action goes in once here and twice under Else, so that the two lists differ in
        // length and a mix-up would be seen.
        EXPECT_TRUE(link.GetIfActions().Add(&wait));
        EXPECT_TRUE(link.GetElseActions().Add(&wait));
        EXPECT_TRUE(link.GetElseActions().Add(&wait));
        link.SetText(CGNString(help));
        link.GetObjectInfo().SetUserName1("owner");
        EXPECT_TRUE(link.GetObjectInfo().SetChangeDiary("diary"));
        CKivPropList props;
        EXPECT_NE(props.SetPropULong(90, order), KIV_PROP_FAILED);
        link.SetProperties(props);
        // A failed ASSERT ends this helper but not the calling test, which would go on without the
        // link.
        ASSERT_TRUE(link.SaveToServer(m_server.get(), false));
    }

    // A name list of API blocks, as callers hand it over.
    static KivNameList Names(const std::vector<std::string>& names)
    {
        // The array comes from the API allocator because GetMultipleActiveLinks releases it; a
        // pointer to local or vector memory would not do.
        KivNameList list{static_cast<uint32_t>(names.size()),
            static_cast<KivNameType*>(KivApiAllocArray(names.size(), sizeof(KivNameType)))};
        for (size_t i = 0; i < names.size(); ++i) {
            // Cuts a name that is too long for its slot and still terminates it.
            std::snprintf(list.nameList[i], sizeof(KivNameType), "%s", names[i].c_str());
        }
        return list;
    }

    // Keeps a value for the link's key.
    void Keep(const char* link, uint32_t dataType, const char* text)
    {
        CKivEmbeddedProp value;
        value.dataType = dataType;
        value.text = text;
        value.number = 1;
        // Writes to the embedded server's model under its lock. The key has to be built as in the
        // help text test, which removes these values between its cases.
        m_embedded->Lock()->GetObjectValues().Set(CKivEmbeddedObjectKey{3, link, 0}, value, 1);
    }

};

TEST_F(KivServerActiveLinksTest, BuildsTheLinksTheServerHolds)
{
    Save("First", 10, "help one");
    Save("Second", 20, "help two");
    CKivActiveLinkList out;
    // Starts as true to show that the call itself resets it.
    bool outOfMemory = true;
    // Asks in the reverse of the order of saving, with an unknown name in between. The links have
    // to come back in the order of the request.
    KivNameList names = Names({"Second", "Unknown", "First"});
    ASSERT_TRUE(m_server->GetMultipleActiveLinks(&names, out, &outOfMemory, 0));
    EXPECT_FALSE(outOfMemory);
    EXPECT_EQ(names.nameList, nullptr) << "the caller's list is released";
    ASSERT_EQ(out.GetCount(), 2) << "a name the server does not hold is left out";
    const uint32_t orders[2] = {20, 10};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CKivActiveLink& link = *out.GetAt(i);
        const uint32_t order = orders[i];
        EXPECT_STREQ(link.GetName(), i == 0 ? "Second" : "First");
        EXPECT_STREQ(link.GetStoredName(), link.GetName());
        EXPECT_EQ(link.GetOrder(), order);
        EXPECT_EQ(link.GetExecuteMask(), 0x81u);
        EXPECT_EQ(link.GetEnable(), 1u);
        EXPECT_EQ(link.GetFocusFieldId(), order + 1);
        EXPECT_EQ(link.GetControlFieldId(), order + 2);
        ASSERT_EQ(link.GetGroupList().GetCount(), 1);
        EXPECT_EQ(link.GetGroupList().GetAt(0)->GetId(), order + 3);
        ASSERT_EQ(link.GetFormCount(), 1);
        EXPECT_STREQ(link.GetFormNames()[0], "Orders");
        EXPECT_EQ(link.GetQualifier().GetOperation(), KIV_COND_OP_REL_OP);
        ASSERT_EQ(link.GetIfActions().GetCount(), 1);
        // Save used the link's name as the title, which ties the action to its link.
        EXPECT_STREQ(link.GetIfActions().GetAt(0)->GetPayload<CKivWaitStruct>()->GetTitle().CStr(), link.GetName());
        EXPECT_EQ(link.GetElseActions().GetCount(), 2);
        EXPECT_STREQ(link.GetText().CStr(), i == 0 ? "help two" : "help one");
        EXPECT_STREQ(link.GetObjectInfo().GetOwner(), "owner");
        // Save sets neither the last changer nor the timestamp, so both are filled in on the way
        // to the server and back.
        EXPECT_STREQ(link.GetObjectInfo().GetLastChangedBy(), "demo");
        EXPECT_NE(link.GetObjectInfo().GetTimestamp(), 0u);
        EXPECT_STREQ(link.GetObjectInfo().GetChangeDiary(), "diary");
        EXPECT_EQ(link.GetErrorHandlerOption(), 1u);
        EXPECT_STREQ(link.GetErrorHandlerName(), "Handler");
        uint32_t prop = 0;
        EXPECT_EQ(link.GetProperties().GetPropULong(90, prop), KIV_PROP_READ);
        EXPECT_EQ(prop, order);
    }

    // No names: every link the server holds.
    ASSERT_TRUE(m_server->GetMultipleActiveLinks(nullptr, out, &outOfMemory, 0));
    // Two and not four: the call replaces what the list held from the first read.
    EXPECT_EQ(out.GetCount(), 2);
}

TEST_F(KivServerActiveLinksTest, AnythingButSuccessLeavesTheListAlone)
{
    Save("First", 10, "help");
    CKivActiveLinkList out;
    bool outOfMemory = false;
    // Puts one link into the list first, so that a failing call that emptied it would be noticed.
    ASSERT_TRUE(m_server->GetMultipleActiveLinks(nullptr, out, &outOfMemory, 0));
    // Return code 1 is treated like 2: the call gives false, the old link stays and message 4711
    // is kept as the last status. The names are released even so, hence a new list in each round.
    for (int32_t code : {1, 2}) {
        SCOPED_TRACE(code);
        m_embedded->FailNext("GetMultipleActiveLinks", code, {{static_cast<uint32_t>(code), 4711, "armed", ""}});
        KivNameList names = Names({"First"});
        EXPECT_FALSE(m_server->GetMultipleActiveLinks(&names, out, &outOfMemory, 0));
        EXPECT_FALSE(outOfMemory);
        EXPECT_EQ(names.nameList, nullptr);
        EXPECT_EQ(out.GetCount(), 1);
        EXPECT_EQ(Numbers(*m_server->GetLastStatus()), std::vector<int32_t>{4711});
    }
}

TEST_F(KivServerActiveLinksTest, HelpTextsComeInNameOrder)
{
    Save("One", 1, "own one");
    Save("Two", 2, "own two");
    Save("Three", 3, "own three");
    CGNStringList names;
    // "Unknown" has no saved link. It still takes its place in the result, with an empty text
    // unless one is kept for it, so texts and names match by position.
    for (const char* name : {"One", "Unknown", "Two", "Three"}) {
        names.AddItem(name);
    }
    struct Case
    {
        const char* name;
        // Goes into the server's info item KIV_SERVER_INFO_OBJECT_VALUES: 0 for a server that
        // keeps no values, 1 for one that does.
        int32_t item140;
        struct Kept
        {
            const char* link;
            uint32_t dataType;
            const char* text;
        };
        std::vector<Kept> kept;
        std::vector<std::string> expected;
        // One bulk read covers all texts still missing, and none is made when nothing is missing.
        size_t bulkCalls;
    };
    // In the second case the kept value of "Three" is an integer. It gives an empty text and not
    // "own three", unlike the empty character text of "Two" in the third case, which does fall
    // back. The bulk read there is still needed for "Unknown" and "Two".
    const std::vector<Case> cases = {
        {"no values kept by the server: one bulk read, each text on its own link", 0, {},
            {"own one", "", "own two", "own three"}, 1},
        {"kept texts first, own texts for the rest", 1, {{"One", KIV_DATA_TYPE_CHAR, "kept One"}, {"Three", KIV_DATA_TYPE_INTEGER, "3"}},
            {"kept One", "", "own two", ""}, 1},
        {"an empty kept text falls back", 1, {{"One", KIV_DATA_TYPE_CHAR, "kept One"}, {"Two", KIV_DATA_TYPE_CHAR, ""}},
            {"kept One", "", "own two", "own three"}, 1},
        {"every name kept: no bulk read", 1,
            {{"One", KIV_DATA_TYPE_CHAR, "kept One"}, {"Unknown", KIV_DATA_TYPE_CHAR, "kept Unknown"},
                {"Two", KIV_DATA_TYPE_CHAR, "kept Two"}, {"Three", KIV_DATA_TYPE_CHAR, "kept Three"}},
            {"kept One", "kept Unknown", "kept Two", "kept Three"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The lock is held for this block and let go before Keep, which takes it again for
            // itself.
            auto model = m_embedded->Lock();
            model->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(c.item140));
            for (const char* link : {"One", "Unknown", "Two", "Three"}) {
                model->GetObjectValues().Remove(CKivEmbeddedObjectKey{3, link, 0});
            }
        }
        for (const auto& kept : c.kept) {
            Keep(kept.link, kept.dataType, kept.text);
        }
        // A new server object for each case, so that nothing learned in an earlier lookup carries
        // over to a changed info item. The log is cleared after it is built, so the count covers
        // the lookup alone.
        CKivServer server("alpha", "demo", "secret");
        CKivEmbeddedDirectory::Instance().ClearCallLog();
        CGNStringList out;
        // Has to be gone from the result, since the lookup replaces the list instead of adding to
        // it.
        out.AddItem("stale");
        CKivStatusList status;
        EXPECT_TRUE(server.GetActiveLinkHelpTexts(names, out, &status));
        EXPECT_EQ(Texts(out), c.expected);
        EXPECT_EQ(Calls("GetMultipleActiveLinks"), c.bulkCalls);
    }

    // A failed read of the kept values falls back to the bulk read.
    {
        m_embedded->Lock()->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(1));
        CKivServer server("alpha", "demo", "secret");
        // Hits the read of the kept values, not the bulk read, so the lookup still returns true
        // with the links' own texts.
        m_embedded->FailNext("GetObjectValueList", 2, {{2, 4711, "armed", ""}});
        CGNStringList out;
        CKivStatusList status;
        EXPECT_TRUE(server.GetActiveLinkHelpTexts(names, out, &status));
        EXPECT_EQ(Texts(out), (std::vector<std::string>{"own one", "", "own two", "own three"}));
    }

    // A failed bulk read still fills one text per name.
    m_embedded->Lock()->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(0));
    CKivServer server("alpha", "demo", "secret");
    // With the info item at 0 the bulk read is the one source of texts. Its failure makes the
    // lookup return false and passes message 4711 on, but the result still has four entries, so a
    // caller can index it by name position.
    m_embedded->FailNext("GetMultipleActiveLinks", 2, {{2, 4711, "armed", ""}});
    CGNStringList out;
    CKivStatusList status;
    EXPECT_FALSE(server.GetActiveLinkHelpTexts(names, out, &status));
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4711});
}

}  // namespace kivserver_activelinks_test
