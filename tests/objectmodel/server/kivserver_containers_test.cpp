#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace {

class ServerContainersTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        auto model = MakeServer().Lock();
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
    Owner(uint32_t type, const char* name) : entry{type, {}}, list{1, &entry}
    {
        std::strncpy(entry.ownerName, name, sizeof entry.ownerName - 1);
    }
    KivContainerOwnerStruct entry;
    KivContainerOwnerList list;
};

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
    const std::vector<std::string> guides{"Entry guide", "Setup guide"};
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
    CKivServer server("alpha", "demo", "secret");
    std::size_t calls = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        Owner owner(step.ownerType, step.ownerName);
        CKivContainerInfoList out;
        ASSERT_TRUE(server.GetContainerList(out, step.type, 1, &owner.list, 0, step.force));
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

    Embedded().FailNext("GetListContainer", 2, {{2, 8901, "containers refused", ""}});
    EXPECT_FALSE(server.GetContainerList(out, 4, 1, &loader.list, 0, false));
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8901});
    EXPECT_EQ(out.GetCount(), 0);

    ASSERT_TRUE(server.GetContainerList(out, 1, 1, &loader.list, 0, false));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Entry guide", "Setup guide"}));
    EXPECT_EQ(Calls("GetListContainer"), 2u);
}

TEST_F(ServerContainersTest, TheKeptListAnswersOnlyTheLoginItWasReadUnder)
{
    CKivServer server("alpha", "demo", "secret");
    Owner loader(1, "");
    CKivContainerInfoList out;
    ASSERT_TRUE(server.GetContainerList(out, 1, 1, &loader.list, 0, false));
    server.SetUser("other");
    ASSERT_TRUE(server.GetContainerList(out, 1, 1, &loader.list, 0, false));
    EXPECT_EQ(Calls("GetListContainer"), 2u);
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

    KivTextList labels{};
    KivTextList descriptions{};
    KivTimestampList timestamps{};
    CKivStatusList status;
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
    EXPECT_EQ(labels.numItems, 0u);
}

} // namespace
