/*
 * Saves, loads, changes and deletes active links against an embedded server and checks both sides
 * of the exchange. FromBlock reads kBlock into a link and adds what the block lacks; SaveToServer
 * then sends it, Held shows what the model keeps, and LoadFromServer brings it back for comparison
 * as described text. The stored name links these steps: it is set by a successful save or load and
 * decides whether the next save creates or changes. Call counts show which requests were made, and
 * faults armed on the embedded server show what a link keeps when a call fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "objectmodel/definitions/kvfrule.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "tests/support/activelinks.h"
#include "tests/support/assertreports.h"
#include "tests/support/exactcopy.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivserverfixture.h"

namespace kvfruleserver_test {

using Kind = CKivEmbeddedWorkflowKind;

// An active link with an action of every kind that active links save, in both lists.
const char kBlock[] = "begin active link\n"
                      "   name           : Check order\n"
                      "   timestamp      : 1700000000\n"
                      "   actlink-order  : 12\n"
                      "   actlink-mask   : 132\n"
                      "   actlink-control: 536870913\n"
                      "   actlink-focus  : 8\n"
                      "   enable         : 1\n"
                      "   errhandler-opt : 1\n"
                      "   errhandler-name: On error\n"
                      "   action {\n      message-type: 2\n      message-num : 4711\n      message-text: Hi\n"
                      "      message-pane: 1\n   }\n"
                      "   action {\n      macro-name  : Macro\n      macro-text  : x\n"
                      "      macro-parms : 1\\a\\v\\\n   }\n"
                      "   action {\n      id          : 536870913\n      char-menu   : Menu\n      focus       : 1\n"
                      "      access-opt  : 2\n      option      : 2\n   display-prop   : 1\\20\\4\\5\\Label\\\n   }\n"
                      "   action {\n      open-server : alpha\n      open-schema : Orders\n"
                      "      open-vui    : Default\n      open-close  : 1\n      open-input  : 0\\\n"
                      "      open-output : 0\\\n   }\n"
                      "   action {\n   service-server : alpha\n   service-schema : Quotes\n   svc-rqstId-map : 12\n"
                      "   svc-InFld-map  : 0\\\n   svc-OutFld-map : 0\\\n   }\n"
                      "   action {\n    commit_changes: Orders\n   }\n"
                      "   action {\n      close-wnd   : 1\n      close-all   : 1\n   }\n"
                      "   action {\n      call-server : alpha\n      call-guide  : Guide\n      call-mode   : 2\n   }\n"
                      "   action {\n      wait        : Go on\n   }\n"
                      "   action {\n      exit guide  : 1\n   }\n"
                      "   action {\n      goto guide  : Step 2\n   }\n"
                      "   action {\n      set-field   : 5\\536870913\\101\\\n      set-field   : 5\\2\\42\\\n   }\n"
                      "   else {\n      push-field  : 0\\5\\alpha\\6\\Orders\\1\\8\\0\\1\\1\\\n"
                      "      push-field  : 0\\101\\2\\3\\\n   }\n"
                      "   else {\n      direct-sql  : 5\\alpha\\8\\SELECT 1\\\n   }\n"
                      "   else {\n      dde-service : S\n      dde-topic   : T\n      dde-action  : 3\n"
                      "      dde-file    : /b.exe\n      dde-command : run\n      dde-item    : i\n   }\n"
                      "   else {\n      command     : notepad\n   }\n"
                      "   else {\n      auto-server : Word\n      auto-visible: 1\n"
                      "      auto-COM    : 1\\5\\close\\3\\iid\\1\\\\0\\0\\\\0\\\n   }\n"
                      "   else {\n      goto action : 1\\536870913\n   }\n"
                      "   actlink-query  : 4\\1\\1\\7\\2\\2\\42\\\n"
                      "end\n";

// Turns a link into text, so that two links can be compared in one check and a difference is
// readable in the failure output.
std::string Describe(CKivActiveLink& link)
{
    return DescribeActiveLink(link);
}

// Adds a fully filled link and a view of the server's own data to the server fixture. Tests
// compare the link with that data, so an error made alike in saving and loading can still be
// noticed.
class KivActiveLinkServerTest : public CKivServerFixture
{
protected:
    // The link of the block, attached to two forms, with properties, owner, diary and help.
    static std::unique_ptr<CKivActiveLink> FromBlock()
    {
        auto link = std::make_unique<CKivActiveLink>();
        // Set before reading, because the actions are read under the link's version; the block's
        // plain command value is accepted under version 4.
        link->SetDefinitionVersion(4);
        const auto text = ExactCopy(kBlock);
        // ReadDefinition moves this cursor, while text keeps ownership of the buffer.
        char* cursor = text.get();
        CKivStatusList status;
        EXPECT_TRUE(link->ReadDefinition(&cursor, &status));
        // Reading a block leaves the form list empty, so the forms are attached separately.
        SetForms(*link, {"Orders", "Items"});
        CKivPropList props;
        // These two properties are the ones that later tests count on the server.
        props.SetPropText(60018, "shown");
        props.SetPropULong(90, 3);
        link->SetProperties(props);
        link->GetObjectInfo().SetUserName1("owner");
        link->GetObjectInfo().SetChangeDiary("first entry");
        link->SetText(CGNString("Checks the order"));
        CKivInternalId group;
        group.SetId(3);
        EXPECT_TRUE(link->GetGroupList().Add(group));
        return link;
    }

    static void SetForms(CKivActiveLink& link, const std::vector<std::string>& forms)
    {
        // The list below points into this vector, which ends with the function. That suffices
        // because SetFormList copies the names.
        std::vector<KivNameType> names(forms.size());
        for (size_t i = 0; i < forms.size(); ++i) {
            // Cuts a name that is too long and still terminates it, so the fixed-size array can't
            // overflow.
            std::snprintf(names[i], sizeof names[i], "%s", forms[i].c_str());
        }
        KivNameList list{static_cast<uint32_t>(names.size()), names.data()};
        // ASSERT_TRUE returns from the function without a value, so this helper has to stay void.
        ASSERT_TRUE(link.SetFormList(KivWorkflowConnect{1, &list}));
    }

    // What the server holds for the link; an empty object when it holds none.
    CKivEmbeddedWorkflowObject Held(const std::string& name)
    {
        // The lock lasts until the return value has been built. Returning a copy means that no
        // pointer into the model outlives the lock.
        auto model = m_embedded->Lock();
        const CKivEmbeddedWorkflowObject* object = model->FindWorkflowObject(Kind::ActiveLink, name);
        return object != nullptr ? *object : CKivEmbeddedWorkflowObject{};
    }

    // Reads the status of the fixture's own session, so it says nothing about calls made through
    // another CKivServer object.
    std::vector<int32_t> LastNumbers() { return Numbers(*m_server->GetLastStatus()); }

};

// Makes the full round trip twice: text to link to server to link, then the loaded link back to
// the server and out again. A member lost in either direction shows up in the descriptions or in
// the held object.
TEST_F(KivActiveLinkServerTest, ALinkReadFromTextLoadsBackMemberByMember)
{
    auto link = FromBlock();
    // Guards the test data: were an action skipped in reading, the comparison below could succeed
    // without covering it.
    ASSERT_EQ(link->GetIfActions().GetCount(), 12);
    ASSERT_EQ(link->GetElseActions().GetCount(), 6);
    ASSERT_TRUE(link->SaveToServer(m_server.get(), false));
    EXPECT_EQ(Calls("CreateActiveLink"), 1u);
    EXPECT_STREQ(link->GetStoredName(), "Check order");

    CKivActiveLink loaded;
    ASSERT_TRUE(loaded.LoadFromServer(m_server.get(), "Check order"));
    EXPECT_STREQ(loaded.GetStoredName(), "Check order");
    // The loaded link is compared with the one that was saved, not with the text of the block, so
    // layout plays no part.
    EXPECT_EQ(Describe(loaded), Describe(*link));
    EXPECT_STREQ(loaded.GetObjectInfo().GetLastChangedBy(), "demo");

    // Saving what was loaded changes nothing on the server: the error handler, the diary, the
    // forms and the properties all come back as they went.
    const CKivEmbeddedWorkflowObject before = Held("Check order");
    EXPECT_EQ(before.activeLink.errorHandlerName, "On error");
    EXPECT_EQ(before.activeLink.changeDiary, "first entry");
    // Loading set the stored name, which makes this unforced save a change and not a second
    // creation.
    ASSERT_TRUE(loaded.SaveToServer(m_server.get(), false));
    EXPECT_EQ(Calls("SetActiveLink"), 1u);
    const CKivEmbeddedWorkflowObject after = Held("Check order");
    EXPECT_EQ(after.forms, before.forms);
    EXPECT_EQ(after.activeLink.groups, before.activeLink.groups);
    EXPECT_EQ(after.activeLink.errorHandlerOption, 1u);
    EXPECT_EQ(after.activeLink.errorHandlerName, "On error");
    EXPECT_EQ(after.activeLink.changeDiary, "first entry");
    EXPECT_EQ(after.activeLink.helpText, "Checks the order");
    EXPECT_EQ(after.activeLink.ownerUser, "owner");
    EXPECT_EQ(after.activeLink.props.size(), 2u);
    // A third object loads the changed data, which shows that the change call sent the actions and
    // the qualifier unaltered too.
    CKivActiveLink again;
    ASSERT_TRUE(again.LoadFromServer(m_server.get(), "Check order"));
    EXPECT_EQ(Describe(again), Describe(loaded));
}

// Follows one link through creation, change, rename and forced creation. An empty stored name
// leads to a create call, a filled one to a change call.
TEST_F(KivActiveLinkServerTest, SavesCreateThenChangeUnderTheStoredName)
{
    CKivActiveLink link("First");
    link.SetOrder(5);
    ASSERT_TRUE(link.SaveToServer(m_server.get(), false));
    link.SetOrder(6);
    ASSERT_TRUE(link.SaveToServer(m_server.get(), false));
    // Two saves made one call of each kind, so the second save found the stored name that the
    // first had set.
    EXPECT_EQ(Calls("CreateActiveLink"), 1u);
    EXPECT_EQ(Calls("SetActiveLink"), 1u);
    EXPECT_EQ(Held("First").activeLink.order, 6u);

    // A rename sends the stored and the new name.
    link.SetName("Renamed");
    ASSERT_TRUE(link.SaveToServer(m_server.get(), false));
    // Held gives an empty object for an unknown name, so an empty name here means that the old
    // entry is gone.
    EXPECT_EQ(Held("First").name, "");
    EXPECT_EQ(Held("Renamed").activeLink.order, 6u);
    EXPECT_STREQ(link.GetStoredName(), "Renamed");

    // Forced, a save creates even a link that is stored.
    link.SetName("Copy");
    ASSERT_TRUE(link.SaveToServer(m_server.get(), true));
    // The forced save left the earlier object alone, and from then on the link belongs to the new
    // one.
    EXPECT_EQ(Held("Renamed").name, "Renamed");
    EXPECT_EQ(Held("Copy").name, "Copy");
    EXPECT_STREQ(link.GetStoredName(), "Copy");
}

TEST_F(KivActiveLinkServerTest, PropertiesAndFormsAreSentOnlyWhenSet)
{
    auto link = FromBlock();
    ASSERT_TRUE(link->SaveToServer(m_server.get(), false));

    // A link that never set its properties leaves the server's as they are.
    CKivActiveLink fresh("Check order");
    // Setting the stored name by hand makes the save a change of the existing object, although
    // this link was never loaded.
    fresh.SetStoredName("Check order");
    ASSERT_TRUE(fresh.SaveToServer(m_server.get(), false));
    // The two properties are those from FromBlock. Sending the empty list of the fresh link would
    // have removed them.
    EXPECT_EQ(Held("Check order").activeLink.props.size(), 2u);
    EXPECT_EQ(Held("Check order").forms, (std::vector<std::string>{"Orders", "Items"}));

    // A changed form list reaches the server on a change.
    CKivActiveLink loaded;
    ASSERT_TRUE(loaded.LoadFromServer(m_server.get(), "Check order"));
    SetForms(loaded, {"Quotes"});
    ASSERT_TRUE(loaded.SaveToServer(m_server.get(), false));
    EXPECT_EQ(Held("Check order").forms, std::vector<std::string>{"Quotes"});
}

// A load must not touch the link until the server has answered successfully; otherwise a mistyped
// name would leave a half-filled link that a later save writes back.
TEST_F(KivActiveLinkServerTest, AFailedLoadLeavesTheLinkAsItWas)
{
    auto link = FromBlock();
    ASSERT_TRUE(link->SaveToServer(m_server.get(), false));
    const std::string before = Describe(*link);

    EXPECT_FALSE(link->LoadFromServer(m_server.get(), "Unknown"));
    EXPECT_EQ(LastNumbers(), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_ACTIVE_LINK});
    EXPECT_EQ(Describe(*link), before);
    // Had the failed load put "Unknown" here, the next save would address an object that doesn't
    // exist.
    EXPECT_STREQ(link->GetStoredName(), "Check order");

    // So a later save still changes the stored link instead of renaming it.
    ASSERT_TRUE(link->SaveToServer(m_server.get(), false));
    EXPECT_EQ(Held("Unknown").name, "");
    EXPECT_EQ(Held("Check order").name, "Check order");

    // A reload replaces the form list it held.
    ASSERT_TRUE(link->LoadFromServer(m_server.get(), nullptr));
    // Loading twice is deliberate: lists that were appended to would now hold four forms and more
    // than twelve actions.
    ASSERT_TRUE(link->LoadFromServer(m_server.get(), nullptr));
    EXPECT_EQ(link->GetFormCount(), 2);
    EXPECT_EQ(link->GetIfActions().GetCount(), 12) << "a load replaces the actions";

    CKivActiveLink unnamed;
    // A null name falls back on the name the link has. This link has none, so there is nothing to
    // ask for, and an empty name is treated alike.
    EXPECT_FALSE(unnamed.LoadFromServer(m_server.get(), nullptr));
    EXPECT_FALSE(unnamed.LoadFromServer(m_server.get(), ""));
    // Counts the failed load and the two reloads; the two refusals of the unnamed link made no
    // call.
    EXPECT_EQ(Calls("GetActiveLink"), 3u);
}

// Converting the actions comes before the request, so an action that can't be converted stops the
// save while the server is still untouched.
TEST_F(KivActiveLinkServerTest, AnActionWithoutARecordFailsTheSaveBeforeAnyCall)
{
    ExpectAssertReports();
    CKivActiveLink link("Commands");
    CKivActionStruct command;
    command.SetServerCommand("alpha", "run");
    // The action is placed in the else list, which has to be converted in time as well.
    EXPECT_TRUE(link.GetElseActions().Add(&command));
    EXPECT_FALSE(link.SaveToServer(m_server.get(), false));
    EXPECT_EQ(Calls("CreateActiveLink"), 0u);
    // The stored name stays empty, so a later save would still be a creation.
    EXPECT_STREQ(link.GetStoredName(), "");
}

TEST_F(KivActiveLinkServerTest, Deletes)
{
    CKivActiveLink link("Gone");
    ASSERT_TRUE(link.SaveToServer(m_server.get(), false));
    EXPECT_TRUE(link.DeleteFromServer(m_server.get(), 0));
    EXPECT_EQ(Held("Gone").name, "");
    // The link keeps its name after the deletion, so the second attempt does reach the server,
    // which answers that there is no such link.
    EXPECT_FALSE(link.DeleteFromServer(m_server.get(), 0));
    EXPECT_EQ(LastNumbers(), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_ACTIVE_LINK});

    CKivActiveLink unnamed;
    EXPECT_FALSE(unnamed.DeleteFromServer(m_server.get(), 0));
    // Both named attempts are counted; the unnamed one ended before a call.
    EXPECT_EQ(Calls("DeleteActiveLink"), 2u);
}

// GetHelpText takes a text that the server keeps for the named link if there is one, and otherwise
// the help stored with that link. The cases take away one condition at a time: the value's type,
// the value itself, and the server's support for kept values.
TEST_F(KivActiveLinkServerTest, HelpTextPrefersATextTheServerKeeps)
{
    CKivActiveLink other("Other");
    // The %s must come back unchanged, which it would not if the text were used as a format
    // string.
    other.SetText(CGNString("own %s help"));
    ASSERT_TRUE(other.SaveToServer(m_server.get(), false));

    struct Case
    {
        const char* name;
        // Goes into the server info item that says whether the server keeps object values.
        int32_t item140;
        uint32_t keptType; // 0: nothing kept
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a kept text", 1, KIV_DATA_TYPE_CHAR, "kept"},
        {"a kept number", 1, KIV_DATA_TYPE_INTEGER, "own %s help"},
        {"nothing kept", 1, 0, "own %s help"},
        {"no values kept by the server", 0, KIV_DATA_TYPE_CHAR, "own %s help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The braces end this lock before the client calls below work with the same model.
            auto model = m_embedded->Lock();
            model->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(c.item140));
            CKivEmbeddedProp value;
            // Text and number are both filled in, so it is the type alone that decides whether the
            // kept value counts as help.
            value.dataType = c.keptType;
            value.text = "kept";
            value.number = 5;
            const CKivEmbeddedObjectKey key{3, "Other", 0};
            if (c.keptType != 0) {
                model->GetObjectValues().Set(key, value, 1);
            } else {
                // The model lasts across the cases, so the value left by the case before has to be
                // removed explicitly.
                model->GetObjectValues().Remove(key);
            }
        }
        // Created after the info item was set, so this session starts with the setting of the
        // current case.
        CKivServer server("alpha", "demo", "secret");
        CKivActiveLink link("This");
        link.SetText(CGNString("mine"));
        CGNString out;
        CKivStatusList status;
        EXPECT_TRUE(link.GetHelpText(CKivNameType("Other"), &server, out, &status));
        EXPECT_STREQ(out.CStr(), c.expected);
        EXPECT_STREQ(link.GetText().CStr(), "mine") << "another link's help stays out of this one";
    }
    // A failed read of the kept value falls back to the link's own help text.
    m_embedded->FailNext("GetObjectValue", 2, {{2, 4711, "armed", ""}});
    // The last case switched kept values off. Without this line the kept text would not be asked
    // for, and the armed fault would not be met.
    m_embedded->Lock()->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(1));
    CKivServer server("alpha", "demo", "secret");
    // Clears the calls made by the cases above, so the count below covers this one request.
    CKivEmbeddedDirectory::Instance().ClearCallLog();
    CGNString out;
    CKivStatusList status;
    EXPECT_TRUE(other.GetHelpText(CKivNameType("Other"), &server, out, &status));
    EXPECT_STREQ(out.CStr(), "own %s help");
    // Proves that the fallback followed a real attempt to read the kept value.
    EXPECT_EQ(Calls("GetObjectValue"), 1u);

    EXPECT_FALSE(other.GetHelpText(CKivNameType("Unknown"), m_server.get(), out, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_ACTIVE_LINK});
}

// Arms a failure for one operation at a time and checks that the link, its stored name and the
// server's object remain as they were before the call.
TEST_F(KivActiveLinkServerTest, EveryCallFailsCleanlyThroughTheFaultSwitch)
{
    auto link = FromBlock();
    ASSERT_TRUE(link->SaveToServer(m_server.get(), false));
    const std::string saved = Describe(*link);
    // Severity 2 makes the next call of the operation fail with the single message 4711, which the
    // checks then expect as the whole status.
    const auto arm = [&](const char* operation) { m_embedded->FailNext(operation, 2, {{2, 4711, "armed", ""}}); };

    arm("GetActiveLink");
    CKivActiveLink loaded("Before");
    EXPECT_FALSE(loaded.LoadFromServer(m_server.get(), "Check order"));
    EXPECT_STREQ(loaded.GetName(), "Before");
    EXPECT_EQ(LastNumbers(), std::vector<int32_t>{4711});

    arm("SetActiveLink");
    link->SetName("New name");
    EXPECT_FALSE(link->SaveToServer(m_server.get(), false));
    // The rename did not happen, so the stored name must go on naming the object as the server
    // knows it.
    EXPECT_STREQ(link->GetStoredName(), "Check order");
    EXPECT_EQ(LastNumbers(), std::vector<int32_t>{4711});
    EXPECT_EQ(Held("Check order").name, "Check order");

    arm("CreateActiveLink");
    // Forced, so that a link which already has a stored name still goes through the creation call.
    EXPECT_FALSE(link->SaveToServer(m_server.get(), true));
    EXPECT_STREQ(link->GetStoredName(), "Check order");
    EXPECT_EQ(Held("New name").name, "");

    arm("DeleteActiveLink");
    // Puts the name back, so that the deletion is aimed at the object that exists.
    link->SetName("Check order");
    EXPECT_FALSE(link->DeleteFromServer(m_server.get(), 0));
    EXPECT_EQ(LastNumbers(), std::vector<int32_t>{4711});
    EXPECT_EQ(Held("Check order").name, "Check order");

    arm("GetActiveLink");
    // Starts with a text of its own to show that a failed request empties the output instead of
    // leaving old help in it.
    CGNString out("stale");
    CKivStatusList status;
    EXPECT_FALSE(link->GetHelpText(CKivNameType("Check order"), m_server.get(), out, &status));
    EXPECT_STREQ(out.CStr(), "");
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4711});

    // A warning armed on a load is passed on with the loaded link.
    m_embedded->FailNext("GetActiveLink", 1, {{1, 4712, "armed warning", ""}});
    // Severity 1 is a warning: the load succeeds, and its message stays in the server's last
    // status.
    ASSERT_TRUE(loaded.LoadFromServer(m_server.get(), "Check order"));
    EXPECT_EQ(LastNumbers(), std::vector<int32_t>{4712});
    link->SetName("Check order");
    // The saved description was taken before the renames above, so it describes the object as the
    // server still holds it.
    EXPECT_EQ(Describe(loaded), saved);
}

}  // namespace kvfruleserver_test
