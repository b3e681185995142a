/*
 * Tests how a connection lists, labels and loads the containers an embedded server holds. SetUp
 * creates four containers whose types and owners differ, so the names in an answer show which of
 * them a query matched. GetContainerList may answer from a list the connection keeps, and counting
 * GetListContainer calls tells a kept answer from a read. Its infos are the input of
 * GetContainerLabels, while GetContainersWithReferences and LoadContainers build whole containers.
 * Refusals come from FailNext, and one test lets memory allocations fail during reads.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfobjlist.h"
#include "objectmodel/objects/kivcontainer.h"
#include "objectmodel/objects/kivcontainerinfo.h"
#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivoutofmemory.h"

namespace kivserver_containers_test {

// Holds the containers the tests query. "Entry guide" and "Setup guide" have an owner of type 1
// with an empty name, "Entry guide" and "Order guide" one of type 2 named "Orders", and "Sales" is
// the one container of type 4.
class ServerContainersTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
        // Has the same password as the connections below use, so a test can change the login with
        // SetUser alone.
        model->SetUser("other", "secret");
        CKivEmbeddedContainer entry{"Entry guide", 1, {{1, ""}, {2, "Orders"}}};
        entry.label = "Entry";
        entry.description = "Walks through an entry";
        entry.timestamp = 1700000000;
        model->PutContainer(entry);
        CKivEmbeddedContainer setup{"Setup guide", 1, {{1, ""}}};
        setup.label = "Setup";
        setup.timestamp = 1700000100;
        model->PutContainer(setup);
        model->AddContainer({"Order guide", 1, {{2, "Orders"}}});
        model->AddContainer({"Sales", 4, {{1, ""}}});
    }

    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }

    // Hides the fixture's own Names within this class, which is why tests with a name list at hand
    // write CKivEmbeddedFixture::Names.
    static std::vector<std::string> Names(const CKivContainerInfoList& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            names.push_back(list.GetAt(i)->GetName());
        }
        return names;
    }
};

// The owner records a caller builds on its stack: one entry of the type and name.
struct Owner
{
    // The empty braces zero the name and strncpy leaves the last byte alone, so the name stays
    // terminated. A longer name is cut to fit.
    Owner(uint32_t type, const char* name) : entry{type, {}}, list{1, &entry}
    {
        std::strncpy(entry.ownerName, name, sizeof entry.ownerName - 1);
    }
    KivContainerOwnerStruct entry;
    // Points at the entry of the same object. A copy of an Owner would still point into the one it
    // was copied from, so use it where it was built and keep it alive during the call.
    KivContainerOwnerList list;
};

// Runs a table of queries on one connection. Every step depends on the list the steps before it
// left behind, so the order of the rows matters, and a new row shifts the state for those after
// it.
TEST_F(ServerContainersTest, TheKeptListAnswersTheSameQueryOfOwnerTypeOneOnly)
{
    struct Step
    {
        uint32_t type;
        uint32_t ownerType;
        const char* ownerName;
        bool force;
        bool call; // a read is made
        std::vector<std::string> names;
    };
    // Matches owner type 1 with the empty name. "Order guide" is missing because its one owner is
    // the form "Orders".
    const std::vector<std::string> guides{"Entry guide", "Setup guide"};
    // Adding up the reads gives 1, 1, 2, 3, 3, 4, 5, 6, 6, 7 calls after the ten steps. The ninth
    // step is the telling one: it gets the list read in the sixth, although two reads for a form
    // lie between.
    const std::vector<Step> steps{
        {1, 1, "", false, true, guides},
        {1, 1, "", false, false, guides},             // the same query is kept
        {1, 1, "", true, true, guides},               // forced: read again
        {4, 1, "", false, true, {"Sales"}},           // another type replaces the kept list
        {4, 1, "", false, false, {"Sales"}},
        {1, 1, "", false, true, guides},              // the first query is no longer kept
        {1, 2, "Orders", false, true, {"Entry guide", "Order guide"}},
        {1, 2, "Orders", false, true, {"Entry guide", "Order guide"}}, // a form's guides are never kept
        {1, 1, "", false, false, guides},             // and do not disturb the kept list
        {1, 1, "Orders", false, true, {}},            // the owner names are compared too
    };
    // One connection serves all steps, since the kept list belongs to it.
    CKivServer server("alpha", "demo", "secret");
    std::size_t calls = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        Owner owner(step.ownerType, step.ownerName);
        CKivContainerInfoList out;
        ASSERT_TRUE(server.GetContainerList(out, step.type, 1, &owner.list, 0, step.force));
        // The expected count grows only on steps that must reach the server, so a needless read
        // and a wrongly kept answer both fail at the step where they occur.
        calls += step.call ? 1 : 0;
        EXPECT_EQ(Calls("GetListContainer"), calls);
        EXPECT_EQ(Names(out), step.names);
        // The answer holds the query it was made for, whether read or kept.
        EXPECT_EQ(out.GetServer(), &server);
        EXPECT_TRUE(out.IsSameQuery("alpha", step.type, 1, &owner.list));
    }
}

TEST_F(ServerContainersTest, AFailedReadKeepsTheKeptList)
{
    CKivServer server("alpha", "demo", "secret");
    Owner loader(1, "");
    CKivContainerInfoList out;
    ASSERT_TRUE(server.GetContainerList(out, 1, 1, &loader.list, 0, false));

    // Asks for type 4, which the kept list cannot answer, so the call has to go to the server and
    // meets the refusal.
    Embedded().FailNext("GetListContainer", 2, {{2, 8901, "containers refused", ""}});
    EXPECT_FALSE(server.GetContainerList(out, 4, 1, &loader.list, 0, false));
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8901});
    // The list still held the two guides of the first read; a refusal must not leave them there as
    // if they were the answer for type 4.
    EXPECT_EQ(out.GetCount(), 0);

    ASSERT_TRUE(server.GetContainerList(out, 1, 1, &loader.list, 0, false));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Entry guide", "Setup guide"}));
    // One call for the first read and one for the refused one. The third query added none, so the
    // refusal did not throw the kept type 1 list away.
    EXPECT_EQ(Calls("GetListContainer"), 2u);
}

TEST_F(ServerContainersTest, TheKeptListAnswersOnlyTheLoginItWasReadUnder)
{
    CKivServer server("alpha", "demo", "secret");
    Owner loader(1, "");
    CKivContainerInfoList out;
    ASSERT_TRUE(server.GetContainerList(out, 1, 1, &loader.list, 0, false));
    // The query stays the same and only the user changes, so the second call shows that the login
    // is part of what is compared.
    server.SetUser("other");
    ASSERT_TRUE(server.GetContainerList(out, 1, 1, &loader.list, 0, false));
    EXPECT_EQ(Calls("GetListContainer"), 2u);
    // The list read for the new login is kept in its turn: the count stays at 2.
    ASSERT_TRUE(server.GetContainerList(out, 1, 1, &loader.list, 0, false));
    EXPECT_EQ(Calls("GetListContainer"), 2u);
}

TEST_F(ServerContainersTest, LabelsDescriptionsAndTimestampsLineUpWithTheInfos)
{
    CKivServer server("alpha", "demo", "secret");
    Owner loader(1, "");
    CKivContainerInfoList infos;
    ASSERT_TRUE(server.GetContainerList(infos, 1, 1, &loader.list, 0, false));
    ASSERT_EQ(Names(infos), (std::vector<std::string>{"Entry guide", "Setup guide"}));

    // Zeroed because the call fills plain C lists, which have no constructor to do it. On success
    // their contents belong to the caller, who frees them.
    KivTextList labels{};
    KivTextList descriptions{};
    KivTimestampList timestamps{};
    CKivStatusList status;
    // The answers go by position: index 1 of the labels and of the times belongs to the second
    // info, "Setup guide".
    ASSERT_TRUE(server.GetContainerLabels(&infos, &labels, &descriptions, &timestamps, &status));
    EXPECT_EQ(status.GetCount(), 0);
    ASSERT_EQ(labels.numItems, 2u);
    EXPECT_STREQ(labels.textList[0], "Entry");
    EXPECT_STREQ(labels.textList[1], "Setup");
    ASSERT_EQ(descriptions.numItems, 2u);
    EXPECT_STREQ(descriptions.textList[0], "Walks through an entry");
    ASSERT_EQ(timestamps.numItems, 2u);
    EXPECT_EQ(timestamps.timestampList[1], 1700000100u);
    ClientApiFreeTextList(&labels, false);
    ClientApiFreeTextList(&descriptions, false);
    ClientApiFreeTimestampList(&timestamps, false);

    Embedded().FailNext("GetMultipleContainers", 2, {{2, 8902, "refused", ""}});
    EXPECT_FALSE(server.GetContainerLabels(&infos, &labels, &descriptions, &timestamps, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8902});
    // After a refusal the count has to be 0, so that a caller who walks or frees the list finds
    // nothing in it.
    EXPECT_EQ(labels.numItems, 0u);
}

// Each C-heap allocation failing in turn, in the request or in the server's answer: the read
// fails and leaves nothing behind, or it comes back whole.
TEST_F(ServerContainersTest, ListsAndLabelsAreReadWholeOrFailWhenMemoryRunsOut)
{
    CKivServer server("alpha", "demo", "secret");
    Owner loader(1, "");
    const std::vector<std::string> guides{"Entry guide", "Setup guide"};
    CKivContainerInfoList infos;
    // Read before any allocation fails, because the labels run needs a complete list of infos as
    // its input.
    ASSERT_TRUE(server.GetContainerList(infos, 1, 1, &loader.list, 0, false));
    CGNAssert::Instance()->ResetReports();
    const std::vector<std::pair<const char*, std::function<bool()>>> reads = {
        {"list", [&] {
             CKivContainerInfoList out;
             // Forced, since otherwise the kept list would answer and the request to the server
             // would not be exercised.
             return server.GetContainerList(out, 1, 1, &loader.list, 0, true) && Names(out) == guides;
         }},
        {"labels", [&] {
             KivTextList labels{};
             KivTextList descriptions{};
             KivTimestampList timestamps{};
             CKivStatusList status;
             // The checks stand behind the call in one condition, so the texts are looked at only
             // after a success with two labels.
             const bool ok = server.GetContainerLabels(&infos, &labels, &descriptions, &timestamps, &status)
                 && labels.numItems == 2 && std::strcmp(labels.textList[1], "Setup") == 0 && descriptions.numItems == 2
                 && timestamps.numItems == 2;
             // Runs after success and failure alike, which is why the result is stored first and
             // the lists start out zeroed.
             ClientApiFreeTextList(&labels, false);
             ClientApiFreeTextList(&descriptions, false);
             ClientApiFreeTimestampList(&timestamps, false);
             return ok;
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        // A list that cannot be kept is read again next time: the answer itself is whole.
        ExpectOutOfMemoryHandled(read, KivOutOfMemoryRule::kMayRecover);
    }
    CGNAssert::Instance()->ResetReports();
}

CKivNameList NameList(const std::vector<std::string>& names)
{
    CKivNameList list;
    for (const std::string& name : names) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(list.Add(CKivNameType(name.c_str())));
    }
    return list;
}

TEST_F(ServerContainersTest, ContainersWithReferencesTakeTheirPartsFromThisCallsEntries)
{
    {
        // The inner block ends the life of the model handle before the connection makes its calls.
        auto model = Embedded().Lock();
        // This is a copy; the changes reach the server with the PutContainer below, which replaces
        // the container of that name.
        CKivEmbeddedContainer entry = *model->FindContainer("Entry guide");
        CKivEmbeddedReference reference;
        reference.type = 5;
        reference.objectName = "Open order";
        entry.references = {reference};
        entry.lastChangedUser = "editor";
        model->PutContainer(entry);
    }
    CKivServer server("alpha", "demo", "secret");
    // In another order than the server's own and with one unknown name, so the outputs must follow
    // the request and close the gap.
    const CKivNameList names = NameList({"Setup guide", "Entry guide", "Missing"});
    CKivNameList outNames;
    CGNStringList labels;
    // Labels are appended behind what the list already holds, so index 0 is this old text and
    // "Setup" is at index 1. Building the containers by plain index would give the first one the
    // wrong label.
    labels.AddItem("left from before");
    CKivNameListList ownerNames;
    EXPECT_TRUE(ownerNames.AddItem(NameList({"stale"})));
    KivUnsignedIntList types{};
    CKivNameList names2;
    CGNStringList texts2;
    CKivContainerList containers;
    CKivStatusList status;
    ASSERT_TRUE(server.GetContainersWithReferences(&names, KivUnsignedIntList{}, CKivNameType(""), false, &outNames,
        &labels, &types, &ownerNames, &names2, &texts2, &containers, &status));
    // The unknown name leads to a message, not to a failure.
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_CONTAINER});
    EXPECT_EQ(CKivEmbeddedFixture::Names(outNames), (std::vector<std::string>{"Setup guide", "Entry guide"}));
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"left from before", "Setup", "Entry"}));
    // No last user was set for "Setup guide", yet it has an empty entry, which keeps the positions
    // equal to those of the names.
    EXPECT_EQ(CKivEmbeddedFixture::Names(names2), (std::vector<std::string>{"", "editor"}));
    EXPECT_EQ(Texts(texts2), (std::vector<std::string>{"", "Walks through an entry"}));
    ASSERT_EQ(containers.GetCount(), 2);
    const CKivContainer& setup = *containers.GetAt(0);
    const CKivContainer& entry = *containers.GetAt(1);
    EXPECT_STREQ(setup.GetStoredName(), "Setup guide");
    EXPECT_STREQ(setup.GetLabel().CStr(), "Setup");
    EXPECT_STREQ(entry.GetLabel().CStr(), "Entry");
    EXPECT_STREQ(entry.GetLocalizedLabelText().CStr(), "Entry");
    EXPECT_EQ(setup.GetType(), 1u);
    EXPECT_EQ(CKivEmbeddedFixture::Names(entry.GetOwnerList()), (std::vector<std::string>{"", "Orders"}));
    ASSERT_EQ(entry.GetReferenceList().GetCount(), 1);
    EXPECT_STREQ(entry.GetReferenceList().GetAt(0)->GetObjectName(), "Open order");
    EXPECT_EQ(setup.GetReferenceList().GetCount(), 0);
    ClientApiFreeUnsignedIntList(&types, false);

    Embedded().FailNext("GetContainerFull", 2, {{2, 8903, "refused", ""}});
    EXPECT_FALSE(server.GetContainersWithReferences(&names, KivUnsignedIntList{}, CKivNameType(""), false,
        &outNames, &labels, &types, &ownerNames, &names2, &texts2, &containers, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8903});
    // Unlike the list in GetContainerList, the containers of the earlier success stay in place
    // when this call is refused.
    EXPECT_EQ(containers.GetCount(), 2);
}

TEST_F(ServerContainersTest, LoadContainersMakesOneWholeContainerPerNameTheServerHolds)
{
    CKivServer server("alpha", "demo", "secret");
    const CKivNameList names = NameList({"Entry guide", "Missing", "Sales"});
    CKivContainerList containers;
    KivTimestampList timestamps{};
    CKivStatusList status;
    ASSERT_TRUE(server.LoadContainers(&names, nullptr, 0, 0, &containers, &timestamps, &status));
    // From here on the two outputs differ in length: "Sales" has time index 2 but container index
    // 1, so times must not be matched to containers by position.
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{KIV_EMBEDDED_MSG_NO_CONTAINER});
    // The caller's time list answers every name; containers are made only of those that exist.
    EXPECT_EQ(timestamps.numItems, 3u);
    ClientApiFreeTimestampList(&timestamps, false);
    ASSERT_EQ(containers.GetCount(), 2);
    const CKivContainer& entry = *containers.GetAt(0);
    EXPECT_STREQ(entry.GetName(), "Entry guide");
    EXPECT_STREQ(entry.GetDescription().CStr(), "Walks through an entry");
    EXPECT_EQ(entry.GetTimestamp(), 1700000000u);
    EXPECT_EQ(entry.GetOwnerType(), 0u); // the first owner record is not a form's
    EXPECT_TRUE(entry.IsLoaded());
    EXPECT_EQ(containers.GetAt(1)->GetType(), 4u);

    // A type list leaves out the containers of other types; no time list is needed.
    const uint32_t guideType = 4;
    // The C list wants a pointer to non-const. The value behind it is const, so the cast holds
    // only as long as the list is just read.
    const KivUnsignedIntList onlyFilterGuides{1, const_cast<uint32_t*>(&guideType)};
    CKivContainerList filterGuides;
    // With no name list all four containers are candidates, and the type alone picks "Sales".
    ASSERT_TRUE(server.LoadContainers(nullptr, &onlyFilterGuides, 0, 0, &filterGuides, nullptr, &status));
    ASSERT_EQ(filterGuides.GetCount(), 1);
    EXPECT_STREQ(filterGuides.GetAt(0)->GetName(), "Sales");

    Embedded().FailNext("GetMultipleContainers", 2, {{2, 8904, "refused", ""}});
    CKivContainerList none;
    EXPECT_FALSE(server.LoadContainers(&names, nullptr, 0, 0, &none, nullptr, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8904});
    EXPECT_EQ(none.GetCount(), 0);
}

}  // namespace kivserver_containers_test
