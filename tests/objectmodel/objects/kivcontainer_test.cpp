/*
 * Tests the container object against an embedded server: full and shorter reads, saves, renames,
 * deletion, copies and the handling of server statuses. The fixture plants one well-filled guide,
 * and the tests read it through the client object or look at the server's own copy through Stored,
 * which checks a save without relying on the client's reading code. FailNext scripts the outcome
 * of a coming call, so warnings and refusals can be produced at will. Much of what is checked
 * concerns two names: the one a container is given and the stored one, which says what the server
 * is asked to change.
 */
#include "objectmodel/objects/kivcontainer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/osutil.h"
#include "tests/objectmodel/objects/objects_test_support.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivcontainer_test {

// Sets just the type and the object name; the remaining members keep their defaults.
CKivEmbeddedReference ObjectRef(uint32_t type, const char* name)
{
    CKivEmbeddedReference reference;
    reference.type = type;
    reference.objectName = name;
    return reference;
}

// Used both for properties, where the id matters, and for localized object values, where the tests
// pass 0 as the id.
CKivEmbeddedProp TextProp(uint32_t id, const char* text)
{
    CKivEmbeddedProp prop;
    prop.id = id;
    prop.dataType = KIV_DATA_TYPE_CHAR;
    prop.text = text;
    return prop;
}

class ContainerTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        MakeServer();
        // Each owner is an ownership type and a name. Both owners have type 2, which the client
        // keeps as form owners.
        CKivEmbeddedContainer guide{"Entry guide", kKivContainerGuide, {{2, "Orders"}, {2, "Items"}}};
        guide.label = "Entry";
        guide.description = "Walks through an entry";
        guide.helpText = "Opens the order form";
        guide.ownerUser = "admin";
        guide.lastChangedUser = "editor";
        // Kept apart from the help text: the diary comes back through the object info and the help
        // text through the container.
        guide.changeDiary = "made";
        guide.timestamp = 1700000000;
        guide.permissions = {{3, 1}, {7, 2}};
        guide.subadminGroups = {12};
        guide.references = {ObjectRef(kKivRefActiveLink, "Open order"), ObjectRef(kKivRefForm, "Orders")};
        // Property 90003 holds an integer that GetPropNumber reads back. It is planted directly in
        // the server, because a save from the client does not send it.
        CKivEmbeddedProp number;
        number.id = 90003;
        number.dataType = KIV_DATA_TYPE_INTEGER;
        number.number = 42;
        guide.props = {TextProp(60020, "kept"), number};
        Embedded().Lock()->PutContainer(guide);
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }
    // Returns a copy of what the server holds. A missing container gives a default one with an
    // empty name, so comparing the name with "" tests for absence.
    static CKivEmbeddedContainer Stored(const std::string& name)
    {
        const CKivEmbeddedContainer* found = Embedded().Lock()->FindContainer(name);
        return found != nullptr ? *found : CKivEmbeddedContainer{};
    }
    // Writes each reference as type and name in list order, so "5:Open order" is an active link
    // and "2:Orders" a form.
    static std::vector<std::string> References(const CKivContainer& container)
    {
        std::vector<std::string> names;
        for (int i = 0; i < container.GetReferenceList().GetCount(); ++i) {
            const CKivReferenceItem& item = *container.GetReferenceList().GetAt(i);
            names.push_back(std::to_string(item.GetType()) + ":" + item.GetObjectName());
        }
        return names;
    }
    static std::vector<std::string> Owners(const CKivContainer& container) { return Names(container.GetOwnerList()); }

    // Signs in as "demo", the user that the server records as owner of the containers created
    // here.
    CKivServer m_server{"alpha", "demo", "secret"};
};

TEST_F(ContainerTest, TheFullReadFillsEveryPart)
{
    CKivContainer guide;
    CKivStatusList status;
    ASSERT_TRUE(guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, &status));
    EXPECT_STREQ(guide.GetName(), "Entry guide");
    EXPECT_STREQ(guide.GetStoredName(), "Entry guide");
    EXPECT_EQ(guide.GetType(), kKivContainerGuide);
    EXPECT_STREQ(guide.GetLabel().CStr(), "Entry");
    // No localized text has been planted, so the localized label is the container's own.
    EXPECT_STREQ(guide.GetLocalizedLabelText().CStr(), "Entry");
    EXPECT_STREQ(guide.GetDescription().CStr(), "Walks through an entry");
    EXPECT_STREQ(guide.GetHelpText().CStr(), "Opens the order form");
    EXPECT_EQ(guide.GetOwnerType(), 2u);
    EXPECT_EQ(Owners(guide), (std::vector<std::string>{"Orders", "Items"}));
    EXPECT_EQ(References(guide), (std::vector<std::string>{"5:Open order", "2:Orders"}));
    EXPECT_EQ(guide.GetPermissionList().GetCount(), 2);
    EXPECT_EQ(guide.GetGroupIds().GetCount(), 1);
    EXPECT_EQ(guide.GetTimestamp(), 1700000000u);
    EXPECT_STREQ(guide.GetProp60020Text().CStr(), "kept");
    EXPECT_EQ(guide.GetPropNumber(), 42u);
    EXPECT_STREQ(guide.GetObjectInfo().GetOwner(), "admin");
    EXPECT_STREQ(guide.GetObjectInfo().GetLastChangedBy(), "editor");
    // Despite its name, this getter on the object info gives the change diary. The container's own
    // GetHelpText above gives the real help text.
    EXPECT_STREQ(guide.GetObjectInfo().GetHelpText(), "made");
    EXPECT_TRUE(guide.IsLoaded());
    // An ordinary read sets the status flag; the test on the no-sub-permission message shows when
    // it stays clear.
    EXPECT_TRUE(guide.GetStatusFlag());

    // A filter of one type reads only those references.
    CKivContainer forms;
    // A new container is used so that references from the full read cannot be mistaken for
    // filtered ones.
    ASSERT_TRUE(forms.LoadFromServer("Entry guide", kKivRefForm, &m_server, &status));
    EXPECT_EQ(References(forms), std::vector<std::string>{"2:Orders"});
}

// Each kind of container goes to the server and comes back whole; a change is sent under the
// stored name, and the container can be deleted.
TEST_F(ContainerTest, EachKindRoundTripsThroughTheServer)
{
    // All kinds share the name "Made". Each round renames its container and then deletes it, which
    // frees both names for the next kind.
    for (const uint32_t type : {kKivContainerGuide, kKivContainerApplication, kKivContainerPackingList,
             kKivContainerFilterGuide, kKivContainerWebService}) {
        SCOPED_TRACE(type);
        CKivContainer made;
        made.SetName("Made");
        made.SetType(type);
        made.SetLabel("Made label");
        made.SetDescription("Line one\nline two");
        made.SetHelpText("Help");
        CKivNameList owners;
        EXPECT_TRUE(owners.Add(CKivNameType("Orders")));
        made.SetOwnerNames(owners);
        CKivPermissionList permissions;
        EXPECT_TRUE(permissions.Add(CKivPermissionStruct(KivPermissionStruct{3, 1})));
        made.SetPermissionList(permissions);
        CKivInternalIdList groups;
        // The id is built from a pointer, so the value needs a variable of its own.
        uint32_t group = 12;
        EXPECT_TRUE(groups.Add(CKivInternalId(&group)));
        made.SetGroupIds(groups);
        ASSERT_NE(made.GetPropList().SetPropText(60019, "shown"), KIV_PROP_FAILED);
        // Set by hand although it belongs to the server, so that the check after the save has
        // something to find missing.
        ASSERT_NE(made.GetPropList().SetPropText(90002, "server's own"), KIV_PROP_FAILED);
        auto* member = new CKivReferenceItem;
        member->SetType(kKivRefForm);
        member->SetObjectName("Orders");
        ASSERT_TRUE(made.GetReferenceList().Add(member));
        // This value reference is given no groups, which matters when the groups are checked after
        // reading it back.
        ASSERT_TRUE(made.GetReferenceList().Add(objectstest::TextValueItem("attribute text")));

        CKivStatusList status;
        ASSERT_TRUE(made.SaveToServer(&m_server, &status, true)) << Numbers(status).size();
        // Creating the container gives it its stored name; until then no server copy exists for
        // the name to refer to.
        EXPECT_STREQ(made.GetStoredName(), "Made");
        // The save never sends the two properties that only the server sets.
        EXPECT_FALSE(made.GetPropList().HasProperty(90002));

        CKivContainer read;
        ASSERT_TRUE(read.LoadFromServer("Made", kKivRefAll, &m_server, &status));
        EXPECT_EQ(read.GetType(), type);
        EXPECT_STREQ(read.GetLabel().CStr(), "Made label");
        EXPECT_STREQ(read.GetDescription().CStr(), "Line one\nline two");
        EXPECT_STREQ(read.GetHelpText().CStr(), "Help");
        // An application's owners are read but not sent on.
        EXPECT_EQ(read.GetOwnerType(), type == kKivContainerApplication ? 0u : 2u);
        // For an application the owner type reads as 0 while the names are still filled in, so the
        // names alone do not tell whether a save will send them.
        EXPECT_EQ(Owners(read), std::vector<std::string>{"Orders"});
        EXPECT_EQ(read.GetPermissionList().GetCount(), 1);
        ASSERT_EQ(read.GetGroupIds().GetCount(), 1);
        EXPECT_EQ(read.GetGroupIds().GetAt(0)->GetId(), 12u);
        EXPECT_TRUE(read.GetPropList().HasProperty(60019));
        // Nobody set property 60020 above; the save added it.
        EXPECT_TRUE(read.GetPropList().HasProperty(60020));
        EXPECT_FALSE(read.GetPropList().HasProperty(90002));
        EXPECT_STREQ(read.GetObjectInfo().GetOwner(), "demo");
        ASSERT_EQ(read.GetReferenceList().GetCount(), 2);
        CKivReferenceItem& value = *read.GetReferenceList().GetAt(1);
        EXPECT_EQ(value.GetType(), 32800u);
        EXPECT_STREQ(value.GetValue().GetCharValue(), "attribute text");
        // A value reference without groups of its own went with the permissions' groups.
        ASSERT_EQ(value.GetGroupIds().GetCount(), 1);
        // The 3 comes from the single permission {3, 1} set on the container, not from its group
        // ids, which hold 12.
        EXPECT_EQ(value.GetGroupIds().GetAt(0)->GetId(), 3u);

        // Changing the name leaves the stored name at "Made", and the next save uses that to find
        // the container it must change.
        read.SetName("Renamed");
        read.SetLabel("New label");
        ASSERT_TRUE(read.SaveToServer(&m_server, &status, false));
        EXPECT_STREQ(read.GetStoredName(), "Renamed");
        // The old name must be gone, which tells a rename from a second container being made.
        EXPECT_EQ(Stored("Made").name, "");
        EXPECT_EQ(Stored("Renamed").label, "New label");
        // An application saved with owner type 0 sends no owners.
        EXPECT_EQ(Stored("Renamed").owners.size(), type == kKivContainerApplication ? 0u : 1u);

        ASSERT_TRUE(read.DeleteFromServer(&m_server, "Renamed", 0, &status));
        EXPECT_EQ(Stored("Renamed").name, "");
    }
}

// The status of a read that starts with the no-sub-permission message: one or two of them are
// dropped and the status flag stays clear.
TEST_F(ContainerTest, TheNoSubPermissionMessageAtTheStartLeavesTheStatusFlagClear)
{
    // The cases below mix this message with 9, which stands for any other message.
    const int32_t noPerm = KIV_MSG_NO_ADMIN_SUB_PERM;
    struct Case
    {
        std::vector<int32_t> given;
        std::vector<int32_t> kept;
        bool flag;
    };
    // At most two of the messages are dropped, and just from the front: three leave one behind.
    // When another message comes first, as in the fourth row, nothing is dropped and the flag is
    // set. An empty status sets the flag as well.
    const std::vector<Case> cases{
        {{noPerm, noPerm}, {}, false},
        {{noPerm, noPerm, noPerm}, {noPerm}, false},
        {{noPerm, 9}, {9}, false},
        {{9, noPerm}, {9, noPerm}, true},
        {{}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.given));
        std::vector<CKivEmbeddedStatus> entries;
        for (const int32_t number : c.given) {
            entries.push_back({1, number, "note", ""});
        }
        // The call returns 1, which still counts as success, so the read goes on to fill the
        // container and filter the status.
        Embedded().FailNext("GetContainer", 1, entries);
        CKivContainer guide;
        CKivStatusList status;
        ASSERT_TRUE(guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, &status));
        EXPECT_EQ(Numbers(status), c.kept);
        EXPECT_EQ(guide.GetStatusFlag(), c.flag);
    }
}

// Every call's failure comes back as false with the server's status, and the container keeps
// what it held.
TEST_F(ContainerTest, EveryCallReportsItsFailure)
{
    CKivContainer guide;
    ASSERT_TRUE(guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, nullptr));
    // With the name already changed, the stored name differs from it, so a refused save that
    // updated the stored name too early would be caught.
    guide.SetName("Renamed");
    char* label = nullptr;
    char* description = nullptr;
    struct Case
    {
        const char* operation;
        std::function<bool(CKivStatusList&)> call;
    };
    const std::vector<Case> cases{
        {"GetContainer", [&](CKivStatusList& s) { return guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, &s); }},
        {"GetContainer", [&](CKivStatusList& s) { return guide.LoadSummary("Entry guide", nullptr, &m_server, &s); }},
        {"GetContainer", [&](CKivStatusList& s) { return guide.LoadObjectInfo("Entry guide", nullptr, &m_server, &s); }},
        {"GetContainer",
            [&](CKivStatusList& s) {
                return guide.LoadLabelAndDescription("Entry guide", nullptr, &m_server, &label, &description, nullptr,
                    nullptr, nullptr, &s);
            }},
        {"SetContainer", [&](CKivStatusList& s) { return guide.SaveToServer(&m_server, &s, false); }},
        {"CreateContainer", [&](CKivStatusList& s) { return guide.SaveToServer(&m_server, &s, true); }},
        {"DeleteContainer", [&](CKivStatusList& s) { return guide.DeleteFromServer(&m_server, "Entry guide", 0, &s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The result code is 2, the lowest that counts as failure, and 8901 is a number the test
        // can recognise in the returned status.
        Embedded().FailNext(c.operation, 2, {{2, 8901, "refused", ""}});
        CKivStatusList status;
        EXPECT_FALSE(c.call(status));
        EXPECT_EQ(Numbers(status), std::vector<int32_t>{8901});
        // The same three checks follow each refused call. They cover the reads too, so a read must
        // not clear the container before it knows that the call succeeded.
        EXPECT_STREQ(guide.GetStoredName(), "Entry guide");
        EXPECT_STREQ(guide.GetLabel().CStr(), "Entry");
        EXPECT_EQ(guide.GetReferenceList().GetCount(), 2);
    }
    // The refused read of the two texts must not have handed out memory that nobody would free.
    EXPECT_EQ(label, nullptr);
    // The server's own copy is unchanged as well, so the refused save and delete had no effect
    // there.
    EXPECT_EQ(Stored("Entry guide").label, "Entry");

    // This call takes no status list, so just its result and the untouched references can be
    // checked.
    Embedded().FailNext("GetContainer", 2, {{2, 8901, "refused", ""}});
    EXPECT_FALSE(guide.AddReferenceFromServer(&m_server, kKivRefForm));
    EXPECT_EQ(guide.GetReferenceList().GetCount(), 2);

    // Unknown names are the server's errors.
    CKivStatusList status;
    CKivContainer missing;
    EXPECT_FALSE(missing.LoadFromServer("Nothing", kKivRefAll, &m_server, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_CONTAINER});
    // A failed first read must not leave the object looking as if it had been loaded.
    EXPECT_FALSE(missing.IsLoaded());
}

// The calling contract, shown on the full read: codes below 2 succeed, the caller's status is
// replaced, and the machine is kept awake for the call.
TEST_F(ContainerTest, TheReadRunsInsideTheCallBracket)
{
    int awakeDuringCall = 0;
    // The observer samples the keep-awake count while a server call is in progress, which the test
    // could not see from outside.
    CKivEmbeddedDirectory::Instance().SetCallObserver(
        [&](const CKivEmbeddedCallRecord&) { awakeDuringCall = OSKeepAwake::GetRequestCount(); });
    for (const int32_t code : {0, 1, 2, 3}) {
        SCOPED_TRACE(code);
        CKivStatusList status;
        // An old entry is put in first; finding just the scripted number below shows that the
        // status was replaced and not added to.
        status.AddStatus(7777, 2);
        // The message number follows the code, so code 2 reports 8902 and each round can be told
        // apart.
        Embedded().FailNext("GetContainer", code, {{static_cast<uint32_t>(code), 8900 + code, "scripted", ""}});
        CKivContainer guide;
        EXPECT_EQ(guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, &status), code < 2);
        EXPECT_EQ(Numbers(status), std::vector<int32_t>{8900 + code});
        EXPECT_GT(awakeDuringCall, 0);
        // The count is back to 0 after failed calls as well as successful ones, so the request is
        // released on both paths.
        EXPECT_EQ(OSKeepAwake::GetRequestCount(), 0);
    }
}

TEST_F(ContainerTest, SaveDropsTheSaveNoteAndKeepsTheStoredNameOnFailure)
{
    CKivContainer guide;
    ASSERT_TRUE(guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, nullptr));
    // The note stands before and after another message, so the filter must go through the whole
    // list and keep the 9 between them.
    Embedded().FailNext("SetContainer", 1, {{1, KIV_MSG_CONTAINER_SAVE_NOTE, "note", ""}, {1, 9, "other", ""},
        {1, KIV_MSG_CONTAINER_SAVE_NOTE, "note", ""}});
    CKivStatusList status;
    ASSERT_TRUE(guide.SaveToServer(&m_server, &status, false));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{9});

    // A rename onto another container's name is refused and the stored name stays.
    Embedded().Lock()->PutContainer({"Other", 1, {}});
    // "Other" is already on the server, so the save is refused there and the client must not take
    // over the new name.
    guide.SetName("Other");
    EXPECT_FALSE(guide.SaveToServer(&m_server, &status, false));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_CONTAINER_EXISTS});
    EXPECT_STREQ(guide.GetStoredName(), "Entry guide");
}

TEST_F(ContainerTest, Property60020IsSavedAsLoadedWhateverListIsSet)
{
    CKivContainer guide;
    ASSERT_TRUE(guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, nullptr));
    // The first round sets a list without property 60020 and the second one with a different text.
    // The cast gives both elements the type const char*, since the initializer list's type cannot
    // be deduced from nullptr and a string literal.
    for (const char* text : {static_cast<const char*>(nullptr), "changed in the list"}) {
        CKivPropList props;
        ASSERT_NE(props.SetPropText(60010, "x"), KIV_PROP_FAILED);
        if (text != nullptr) {
            ASSERT_NE(props.SetPropText(60020, text), KIV_PROP_FAILED);
        }
        // The new list takes effect, as 60010 shows, but the loaded text of 60020 is held against
        // it.
        guide.SetPropList(props);
        EXPECT_TRUE(guide.GetPropList().HasProperty(60010));
        EXPECT_STREQ(guide.GetProp60020Text().CStr(), "kept");
        // The second round starts from what this save stored, so a wrong text sent here would also
        // show there.
        ASSERT_TRUE(guide.SaveToServer(&m_server, nullptr, false));
        const CKivEmbeddedContainer stored = Stored("Entry guide");
        const auto found = std::find_if(stored.props.begin(), stored.props.end(),
            [](const CKivEmbeddedProp& prop) { return prop.id == 60020; });
        // The search may end without a match, so this must stop the test before the result is
        // dereferenced.
        ASSERT_NE(found, stored.props.end());
        EXPECT_EQ(found->text, "kept");
    }
}

TEST_F(ContainerTest, SaveSendsProperty60020AlsoWhenEmpty)
{
    CKivContainer made;
    made.SetName("Plain");
    made.SetType(kKivContainerGuide);
    // The other property that belongs to the server; like 90002, it must be gone from the list
    // after the save.
    ASSERT_NE(made.GetPropList().SetPropLong(90003, 5), KIV_PROP_FAILED);
    ASSERT_TRUE(made.SaveToServer(&m_server, nullptr, true));
    EXPECT_FALSE(made.GetPropList().HasProperty(90003));
    const CKivEmbeddedContainer stored = Stored("Plain");
    // Exactly one property remains: 60020, sent with an empty text. The fatal check protects the
    // index below.
    ASSERT_EQ(stored.props.size(), 1u);
    EXPECT_EQ(stored.props[0].id, 60020u);
    EXPECT_EQ(stored.props[0].text, "");
}

TEST_F(ContainerTest, TheShorterReadsFillTheirPartsOnly)
{
    CKivContainer summary;
    // A summary brings the label, references and owners. Help text, permissions and object info
    // stay empty, so a container read this way does not hold the whole definition.
    ASSERT_TRUE(summary.LoadSummary("Entry guide", nullptr, &m_server, nullptr));
    EXPECT_STREQ(summary.GetLabel().CStr(), "Entry");
    EXPECT_EQ(References(summary).size(), 2u);
    EXPECT_EQ(Owners(summary).size(), 2u);
    EXPECT_STREQ(summary.GetHelpText().CStr(), "");
    EXPECT_EQ(summary.GetPermissionList().GetCount(), 0);
    EXPECT_STREQ(summary.GetObjectInfo().GetOwner(), "");

    CKivContainer info;
    // The counterpart of the summary: owner, diary and the 90003 number are filled while the label
    // stays empty.
    ASSERT_TRUE(info.LoadObjectInfo("Entry guide", nullptr, &m_server, nullptr));
    EXPECT_STREQ(info.GetObjectInfo().GetOwner(), "admin");
    EXPECT_STREQ(info.GetObjectInfo().GetHelpText(), "made");
    EXPECT_EQ(info.GetPropNumber(), 42u);
    EXPECT_STREQ(info.GetLabel().CStr(), "");

    // Label and description come to the caller as its own texts: the server's localized ones
    // where it has them.
    Embedded().Lock()->GetObjectValues().Set({9, "Entry guide", 0}, TextProp(0, "Eintrag"), 1);
    char* label = nullptr;
    char* description = nullptr;
    uint32_t timestamp = 0;
    CKivContainer texts;
    ASSERT_TRUE(texts.LoadLabelAndDescription("Entry guide", nullptr, &m_server, &label, &description, &timestamp,
        nullptr, nullptr, nullptr));
    // A localized text was planted for the label but not for the description, so the first is
    // replaced and the second falls back to the container's own.
    EXPECT_STREQ(label, "Eintrag");
    EXPECT_STREQ(description, "Walks through an entry");
    EXPECT_EQ(timestamp, 1700000000u);
    // The localized label goes to the caller alone. The container keeps "Entry", so saving it
    // would not write the translation over the original.
    EXPECT_STREQ(texts.GetLabel().CStr(), "Entry");
    // The texts belong to the caller and are released with free, not delete.
    std::free(label);
    std::free(description);
    // Without a place for either text nothing is asked.
    const std::size_t calls = Calls("GetContainer");
    description = nullptr;
    // Any value that is not null will do here: the call must reset it to null even though it
    // refuses to read. It must never be dereferenced or freed.
    label = reinterpret_cast<char*>(1);
    EXPECT_FALSE(texts.LoadLabelAndDescription("Entry guide", nullptr, &m_server, &label, nullptr, &timestamp,
        nullptr, nullptr, nullptr));
    EXPECT_EQ(label, nullptr);
    EXPECT_FALSE(texts.LoadLabelAndDescription("Entry guide", nullptr, &m_server, nullptr, &description, &timestamp,
        nullptr, nullptr, nullptr));
    // Each of the two texts was left out once, and neither attempt reached the server.
    EXPECT_EQ(Calls("GetContainer"), calls);

    // Without a localized text the container's own comes back.
    EXPECT_STREQ(texts.GetLocalizedDescription("Entry guide", &m_server, nullptr, nullptr).CStr(),
        "Walks through an entry");
    EXPECT_STREQ(texts.GetLocalizedHelpText("Entry guide", &m_server, nullptr).CStr(), "Opens the order form");
    // A refused read keeps the help text held (a save writes it back) and says why.
    Embedded().FailNext("GetContainer", 2, {{2, 8901, "refused", ""}});
    CKivStatusList status;
    // The text returned is the one already held, so the status list is the caller's way to tell a
    // refused read from a successful one.
    EXPECT_STREQ(texts.GetLocalizedHelpText("Entry guide", &m_server, &status).CStr(), "Opens the order form");
    EXPECT_STREQ(texts.GetHelpText().CStr(), "Opens the order form");
    ASSERT_EQ(status.GetCount(), 1);
    EXPECT_EQ(status.GetAt(0)->GetMessageNum(), 8901);
}

TEST_F(ContainerTest, AReferenceOfOneTypeIsAddedOnlyWhenTheServerHasExactlyOne)
{
    CKivContainer guide;
    // Just the name is set and nothing is loaded, so this name is what the call has to find the
    // container on the server.
    guide.SetName("Entry guide");
    ASSERT_TRUE(guide.AddReferenceFromServer(&m_server, kKivRefActiveLink));
    EXPECT_EQ(References(guide), std::vector<std::string>{"5:Open order"});
    EXPECT_TRUE(guide.IsLoaded());
    // The guide has two references in all, so asking for all types matches more than one. The next
    // line matches none. Both are refused and leave the list as it was.
    EXPECT_FALSE(guide.AddReferenceFromServer(&m_server, kKivRefAll));
    EXPECT_FALSE(guide.AddReferenceFromServer(&m_server, kKivRefFilter));
    EXPECT_EQ(guide.GetReferenceList().GetCount(), 1);
}

// The owner records of a read, as a table: only form owners are kept as names.
TEST_F(ContainerTest, OwnersAreTakenOnlyWhenTheFirstOwnsAsAForm)
{
    struct Case
    {
        uint32_t containerType;
        std::vector<KivContainerOwnerStruct> owners;
        uint32_t ownerType;
        std::vector<std::string> names;
    };
    // In the second row the first owner is not of type 2, so the whole list is ignored, even
    // though "Items" would qualify. In the third, container type 2 takes the names but leaves the
    // owner type at 0. An empty list changes nothing.
    const std::vector<Case> cases{
        {1, {{2, "Orders"}, {2, "Items"}}, 2, {"Orders", "Items"}},
        {1, {{1, ""}, {2, "Items"}}, 0, {"Before"}},
        {2, {{2, "Orders"}}, 0, {"Orders"}},
        {1, {}, 0, {"Before"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.containerType);
        CKivContainer container;
        // A known name is set beforehand, so that "Before" in the result means the names were left
        // alone.
        CKivNameList before;
        EXPECT_TRUE(before.Add(CKivNameType("Before")));
        container.SetOwnerNames(before);
        // The API structure takes a pointer to mutable records, so the const case data is copied
        // first.
        std::vector<KivContainerOwnerStruct> owners = c.owners;
        // An empty list is passed as a count of 0 with a null pointer.
        const KivContainerOwnerList list{static_cast<uint32_t>(owners.size()), owners.empty() ? nullptr : owners.data()};
        ASSERT_TRUE(container.SetFromApiDefinition("C", c.containerType, "", "", nullptr, nullptr, &list, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(container.GetOwnerType(), c.ownerType);
        EXPECT_EQ(Owners(container), c.names);
    }
}

// Copies carry the whole definition, owner names included, deep.
TEST_F(ContainerTest, CopiesKeepEveryPart)
{
    CKivContainer guide;
    ASSERT_TRUE(guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, nullptr));
    guide.SetUserFlag(true);
    CKivContainer copy(guide);
    CKivContainer assigned;
    assigned = guide;
    // The original is changed after both copies were made. A copy that shared its owner names or
    // references would show "Changed" or just one reference below.
    ASSERT_TRUE(guide.SetOwnerName("Changed", 0));
    guide.GetReferenceList().DeleteAt(0);
    for (CKivContainer* c : {&copy, &assigned}) {
        EXPECT_STREQ(c->GetStoredName(), "Entry guide");
        EXPECT_EQ(Owners(*c), (std::vector<std::string>{"Orders", "Items"}));
        EXPECT_EQ(c->GetReferenceList().GetCount(), 2);
        EXPECT_EQ(c->GetGroupIds().GetCount(), 1);
        EXPECT_STREQ(c->GetObjectInfo().GetOwner(), "admin");
        EXPECT_STREQ(c->GetProp60020Text().CStr(), "kept");
        EXPECT_TRUE(c->GetUserFlag());
        EXPECT_TRUE(c->IsLoaded());
    }
    // Assigns the container to itself through a second name. An assignment that emptied its target
    // before copying would lose the references here.
    const CKivContainer& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.GetReferenceList().GetCount(), 2);

    // A copy saved over the original sends the original's groups, owner and property 60020.
    copy.SetLabel("From the copy");
    // The copy carries the stored name, so this save updates the original container on the server
    // instead of asking for a new one.
    ASSERT_TRUE(copy.SaveToServer(&m_server, nullptr, false));
    const CKivEmbeddedContainer stored = Stored("Entry guide");
    EXPECT_EQ(stored.subadminGroups, std::vector<uint32_t>{12});
    EXPECT_EQ(stored.ownerUser, "admin");
    // The list must be known to have an element before the first one is read.
    ASSERT_FALSE(stored.props.empty());
    EXPECT_EQ(stored.props[0].text, "kept");
}

TEST_F(ContainerTest, ResetKeepsLabelsButEmptiesTheMembers)
{
    CKivContainer guide;
    ASSERT_TRUE(guide.LoadFromServer("Entry guide", kKivRefAll, &m_server, nullptr));
    // A reset container is not the same as a new one: its type becomes kKivContainerReset while
    // label and description survive. Code that reuses the object must set those itself.
    EXPECT_TRUE(guide.Reset());
    EXPECT_EQ(guide.GetType(), kKivContainerReset);
    EXPECT_STREQ(guide.GetLabel().CStr(), "Entry");
    EXPECT_STREQ(guide.GetDescription().CStr(), "Walks through an entry");
    EXPECT_EQ(guide.GetReferenceList().GetCount(), 0);
    EXPECT_EQ(guide.GetOwnerCount(), 0);
    EXPECT_EQ(guide.GetPermissionList().GetCount(), 0);
    EXPECT_STREQ(guide.GetHelpText().CStr(), "");
    EXPECT_FALSE(guide.IsLoaded());
}

TEST_F(ContainerTest, OwnerSlotsOutsideTheNamesAreRefused)
{
    CKivContainer container;
    // Setting a name replaces an existing entry and never adds one, so even index 0 is refused
    // while the list is empty.
    EXPECT_FALSE(container.SetOwnerName("A", 0));
    EXPECT_EQ(container.GetOwnerName(0), nullptr);
    CKivNameList names;
    EXPECT_TRUE(names.Add(CKivNameType("A")));
    container.SetOwnerNames(names);
    EXPECT_TRUE(container.SetOwnerName("B", 0));
    // Index 1 equals the number of names and is already out of range; the list cannot grow by
    // writing one past its end.
    EXPECT_FALSE(container.SetOwnerName("C", 1));
    EXPECT_FALSE(container.SetOwnerName("C", -1));
    EXPECT_FALSE(container.SetOwnerName(nullptr, 0));
    EXPECT_STREQ(container.GetOwnerName(0), "B");
    EXPECT_EQ(container.GetOwnerName(1), nullptr);
    // An empty list keeps the names.
    container.SetOwnerNames(CKivNameList());
    // Because an empty list is ignored, SetOwnerNames cannot be used to clear the owners.
    EXPECT_EQ(container.GetOwnerCount(), 1);
}

TEST_F(ContainerTest, PropertyFlagsText)
{
    struct Case
    {
        const char* flags;    // property 60010, null when absent
        const char* text;     // property 60006, null when absent
        const char* expected;
    };
    // The text is a 0 or 1, then "; ", then property 60006. The second row shows that an empty
    // 60010 counts like a missing one and gives 0, while "x" gives 1. A missing 60006 leaves
    // nothing after the separator.
    const std::vector<Case> cases{
        {nullptr, nullptr, "0; "},
        {"", nullptr, "0; "},
        {"x", "tail", "1; tail"},
        {nullptr, "tail", "0; tail"},
    };
    for (const Case& c : cases) {
        CKivContainer container;
        // A null leaves the property out altogether, which is a different case from setting it to
        // an empty text.
        if (c.flags != nullptr) {
            ASSERT_NE(container.GetPropList().SetPropText(60010, c.flags), KIV_PROP_FAILED);
        }
        if (c.text != nullptr) {
            ASSERT_NE(container.GetPropList().SetPropText(60006, c.text), KIV_PROP_FAILED);
        }
        // The string starts with some text so that the check fails if the call overwrites it
        // instead of appending.
        CGNString out("> ");
        container.AppendPropertyFlags(out);
        EXPECT_STREQ(out.CStr(), (std::string("> ") + c.expected).c_str());
    }
}

}  // namespace kivcontainer_test
