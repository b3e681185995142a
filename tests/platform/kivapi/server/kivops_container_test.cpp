/*
 * Exercises reads, filtered lists and writes of containers through the client calls, against an
 * embedded server filled by the test. SetUp stores two containers with known parts, and the tests
 * compare those values with the answered lists or with the stored model. The multiple read goes
 * through MultipleAnswer, which owns the out lists and releases them when it leaves scope. In
 * these tests the code 0 stands for a whole answer, 1 for an answer in which a requested name was
 * missing, and 2 for a refusal. Lists read outside MultipleAnswer are freed by hand before their
 * struct is used again.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivoutofmemory.h"

namespace kivops_container_test {

// Every out list of the multiple container read, freed when the test ends.
struct MultipleAnswer
{
    // The lists start zeroed, so the destructor can free them even if no read was made or the read
    // failed before filling them. After a successful read, index i in each of the container lists
    // belongs to the same container.
    KivBooleanList exist{};
    KivNameList names{};
    KivPermissionListList permissions{};
    KivInternalIdListList subadminGroups{};
    KivContainerOwnerListList owners{};
    KivTextList labels{};
    KivTextList descriptions{};
    KivUnsignedIntList types{};
    KivReferenceListList references{};
    KivTextList helpTexts{};
    KivNameList ownerUsers{};
    KivTimestampList timestamps{};
    KivNameList lastChangedUsers{};
    KivTextList changeDiaries{};
    KivPropListList props{};
    KivStatusList status{};

    // Freeing here rather than at the end of a test also covers an ASSERT that leaves the test
    // early. The lists are members of this object, so they are passed with false and only what
    // they point to is released.
    ~MultipleAnswer()
    {
        ClientApiFreeBooleanList(&exist, false);
        ClientApiFreeNameList(&names, false);
        ClientApiFreePermissionListList(&permissions, false);
        ClientApiFreeInternalIdListList(&subadminGroups, false);
        ClientApiFreeContainerOwnerListList(&owners, false);
        ClientApiFreeTextList(&labels, false);
        ClientApiFreeTextList(&descriptions, false);
        ClientApiFreeUnsignedIntList(&types, false);
        ClientApiFreeReferenceListList(&references, false);
        ClientApiFreeTextList(&helpTexts, false);
        ClientApiFreeNameList(&ownerUsers, false);
        ClientApiFreeTimestampList(&timestamps, false);
        ClientApiFreeNameList(&lastChangedUsers, false);
        ClientApiFreeTextList(&changeDiaries, false);
        ClientApiFreePropListList(&props, false);
        ClientApiFreeStatusList(&status, false);
    }

    // Turns the wanted names into the fixed-size slots the call expects and asks for all the lists
    // at once. An empty wanted gives a request of 0 names, which reads every container that passes
    // the type filter; a null filter lets all types through. The tests use a new MultipleAnswer
    // for each read.
    int32_t Read(CKivControlStruct& control, const std::vector<std::string>& wanted, const KivUnsignedIntList* typeFilter)
    {
        std::vector<KivNameType> slots(wanted.size());
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            // The slot is cleared first and at most its size less one is copied, so the name is
            // terminated whatever its length.
            std::memset(slots[i], 0, sizeof slots[i]);
            std::strncpy(slots[i], wanted[i].c_str(), sizeof slots[i] - 1);
        }
        // The request only points at the slots, so both have to live until the call returns.
        KivNameList request{static_cast<uint32_t>(slots.size()), slots.data()};
        return ClientApiGetMultipleContainers(&control, 0, &request, typeFilter, 0, nullptr, 0, &exist, &names,
            &permissions, &subadminGroups, &owners, &labels, &descriptions, &types, &references, &helpTexts,
            &ownerUsers, &timestamps, &lastChangedUsers, &changeDiaries, &props, &status);
    }
};

class ContainerOperationsTest : public CKivEmbeddedFixture
{
protected:
    // Stores a container with nearly every part filled and a bare one beside it. The change diary
    // is left unset on purpose of the read test, which expects a null text for it.
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        CKivEmbeddedContainer guide;
        guide.name = "Entry guide";
        guide.type = 1;
        guide.owners = {{2, "Orders"}};
        guide.label = "Entry";
        guide.description = "Walks through an entry";
        // The two references cover both shapes a reference can have: this one names an object and
        // keeps its data type at 0, the next one carries group ids and a value.
        CKivEmbeddedReference form;
        form.type = 2;
        form.objectName = "Orders";
        form.label = "the form";
        CKivEmbeddedReference group;
        group.type = 32786;
        // Data type 1 selects the shape with groups and a value, so the read answers this
        // reference through valueRef and not through objectName.
        group.dataType = 1;
        group.groupIds = {3, 12};
        group.value.dataType = KIV_DATA_TYPE_CHAR;
        group.value.text = "Sales";
        guide.references = {form, group};
        // Each pair is a group id and its permission, so the second entry reads back as group 20
        // with permission 2.
        guide.permissions = {{12, 1}, {20, 2}};
        guide.subadminGroups = {30};
        guide.helpText = "Help";
        guide.ownerUser = "admin";
        guide.lastChangedUser = "demo";
        // Also the baseline of the set test, which expects a later time after a change.
        guide.timestamp = 1700000000;
        CKivEmbeddedProp prop;
        prop.id = 60020;
        prop.dataType = KIV_DATA_TYPE_INTEGER;
        prop.number = 7;
        guide.props = {prop};
        auto model = MakeServer().Lock();
        model->PutContainer(guide);
        // Has type 4 where the guide has type 1, so a type filter can tell the two apart. Its name
        // also serves as the one already held when a create is refused.
        model->PutContainer({"Sales", 4, {}});
    }
};

TEST_F(ContainerOperationsTest, TheMultipleReadAnswersEveryPartByIndexAndFlagsMissingNames)
{
    CKivControlStruct control = Control();
    MultipleAnswer answer;
    // One of the two names exists, so the call answers 1 with a single status entry and still
    // fills the lists.
    ASSERT_EQ(answer.Read(control, {"Entry guide", "Nowhere"}, nullptr), 1);
    ASSERT_EQ(answer.status.numItems, 1u);
    EXPECT_EQ(answer.status.statusList[0].messageNum, KIV_EMBEDDED_MSG_NO_CONTAINER);

    ASSERT_EQ(answer.exist.numItems, 2u);
    EXPECT_EQ(answer.exist.booleanList[0], 1);
    EXPECT_EQ(answer.exist.booleanList[1], 0);
    // The missing name is echoed in its place, which keeps the positions equal to those of the
    // request.
    EXPECT_EQ(Names(answer.names), (std::vector<std::string>{"Entry guide", "Nowhere"}));
    // Each list has an entry for the missing name as well. Without it, the entries after a missing
    // name would shift and no longer line up with the names.
    for (uint32_t count : {answer.permissions.numItems, answer.subadminGroups.numItems, answer.owners.numItems,
             answer.labels.numItems, answer.descriptions.numItems, answer.types.numItems, answer.references.numItems,
             answer.helpTexts.numItems, answer.ownerUsers.numItems, answer.timestamps.numItems,
             answer.lastChangedUsers.numItems, answer.changeDiaries.numItems, answer.props.numItems}) {
        EXPECT_EQ(count, 2u);
    }

    const KivPermissionList& permissions = answer.permissions.permissionListList[0];
    ASSERT_EQ(permissions.numItems, 2u);
    EXPECT_EQ(permissions.permissionList[1].groupId, 20u);
    EXPECT_EQ(permissions.permissionList[1].permission, 2u);
    ASSERT_EQ(answer.subadminGroups.idListList[0].numItems, 1u);
    EXPECT_EQ(answer.subadminGroups.idListList[0].internalIdList[0], 30u);
    ASSERT_EQ(answer.owners.ownerListList[0].numItems, 1u);
    EXPECT_EQ(answer.owners.ownerListList[0].ownerList[0].type, 2u);
    EXPECT_STREQ(answer.owners.ownerListList[0].ownerList[0].ownerName, "Orders");
    EXPECT_STREQ(answer.labels.textList[0], "Entry");
    EXPECT_STREQ(answer.descriptions.textList[0], "Walks through an entry");
    EXPECT_EQ(answer.types.intList[0], 1u);
    EXPECT_STREQ(answer.helpTexts.textList[0], "Help");
    EXPECT_EQ(answer.changeDiaries.textList[0], nullptr); // an absent text stays absent
    EXPECT_STREQ(answer.ownerUsers.nameList[0], "admin");
    EXPECT_STREQ(answer.lastChangedUsers.nameList[0], "demo");
    EXPECT_EQ(answer.timestamps.timestampList[0], 1700000000u);
    ASSERT_EQ(answer.props.propListList[0].numItems, 1u);
    EXPECT_EQ(answer.props.propListList[0].props[0].prop, 60020u);
    EXPECT_EQ(answer.props.propListList[0].props[0].value.u.intVal, 7);

    const KivReferenceList& references = answer.references.referenceListList[0];
    ASSERT_EQ(references.numItems, 2u);
    // The data type tells which member of the union is valid; 0 means the object name, so it is
    // checked before the name is read.
    EXPECT_EQ(references.referenceList[0].dataType, 0u);
    EXPECT_STREQ(references.referenceList[0].u.objectName, "Orders");
    EXPECT_STREQ(references.referenceList[0].label, "the form");
    const KivReferenceStruct& group = references.referenceList[1];
    EXPECT_EQ(group.type, 32786u);
    // The count is asserted before index 1 is read. The stored groups are 3 and 12, so index 1
    // holds 12.
    ASSERT_EQ(group.u.valueRef.groupIds.numItems, 2u);
    EXPECT_EQ(group.u.valueRef.groupIds.internalIdList[1], 12u);
    EXPECT_EQ(group.u.valueRef.value.dataType, KIV_DATA_TYPE_CHAR);
    EXPECT_STREQ(group.u.valueRef.value.u.charVal, "Sales");

    // The missing name answers empty parts.
    EXPECT_EQ(answer.references.referenceListList[1].numItems, 0u);
    // A missing container answers an empty label, unlike the null text for a part that an existing
    // container does not have.
    EXPECT_STREQ(answer.labels.textList[1], "");
    EXPECT_EQ(answer.timestamps.timestampList[1], 0u);
}

TEST_F(ContainerOperationsTest, AnEmptyRequestReadsEveryContainerOfTheTypes)
{
    CKivControlStruct control = Control();
    {
        MultipleAnswer answer;
        ASSERT_EQ(answer.Read(control, {}, nullptr), 0);
        EXPECT_EQ(Names(answer.names), (std::vector<std::string>{"Entry guide", "Sales"}));
    }
    // The filter holds a pointer to this number, so it has to outlive the reads below. Of the
    // stored types 1 and 4, only the one of "Sales" passes.
    uint32_t applications = 4;
    KivUnsignedIntList types{1, &applications};
    MultipleAnswer answer;
    ASSERT_EQ(answer.Read(control, {}, &types), 0);
    EXPECT_EQ(Names(answer.names), std::vector<std::string>{"Sales"});
    // A name of another type counts as missing.
    MultipleAnswer named;
    // The container exists with type 1, but the filter asks for 4, so it is flagged as missing and
    // the call answers 1.
    ASSERT_EQ(named.Read(control, {"Entry guide"}, &types), 1);
    EXPECT_EQ(named.exist.booleanList[0], 0);
}

TEST_F(ContainerOperationsTest, OnlyTheListsAskedForAreAnsweredAndAFaultAnswersNone)
{
    CKivControlStruct control = Control();
    KivTextList labels{};
    KivTimestampList timestamps{};
    KivStatusList status{};
    // A null pointer in place of an out list means that the list is not wanted. The name request
    // is null too and reads both containers, hence two labels and two timestamps.
    ASSERT_EQ(ClientApiGetMultipleContainers(&control, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                  nullptr, nullptr, &labels, nullptr, nullptr, nullptr, nullptr, nullptr, &timestamps, nullptr, nullptr,
                  nullptr, &status),
        0);
    EXPECT_EQ(labels.numItems, 2u);
    EXPECT_EQ(timestamps.numItems, 2u);
    ClientApiFreeTextList(&labels, false);
    ClientApiFreeTimestampList(&timestamps, false);
    ClientApiFreeStatusList(&status, false);

    // Arms the next multiple read to answer code 2 with this one status entry. The fault comes
    // before any list is filled, even though "Entry guide" exists.
    CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext("GetMultipleContainers", 2, {{2, 8902, "refused", ""}});
    MultipleAnswer answer;
    ASSERT_EQ(answer.Read(control, {"Entry guide"}, nullptr), 2);
    // The counts stay 0, so the destructor finds nothing to release but the status.
    EXPECT_EQ(answer.names.numItems, 0u);
    EXPECT_EQ(answer.references.numItems, 0u);
    ASSERT_EQ(answer.status.numItems, 1u);
    EXPECT_EQ(answer.status.statusList[0].messageNum, 8902);
}

// Each allocation of the answer failing in turn: the read fails and every list it had begun
// is released, or the answer is whole.
TEST_F(ContainerOperationsTest, TheMultipleReadIsWholeOrFailsWhenMemoryRunsOut)
{
    CKivControlStruct control = Control();
    ExpectOutOfMemoryHandled([&] {
        // Built anew for each run, so lists left by one failed allocation are released before the
        // next run begins.
        MultipleAnswer answer;
        // Code 1 is the normal result here because "Nowhere" is missing, so anything below 2 can
        // pass as a whole answer. The code and the counts are tested first, which keeps the
        // comparison from reading a label that a failed read did not provide.
        return answer.Read(control, {"Entry guide", "Nowhere"}, nullptr) < 2 && answer.status.numItems == 1
            && answer.references.numItems == 2 && answer.props.numItems == 2 && answer.labels.numItems == 2
            && std::strcmp(answer.labels.textList[0], "Entry") == 0;
    });
}

// The first status number of a call, 0 for none; the list is freed.
int32_t FirstNumber(KivStatusList& status)
{
    // The number is copied out before the list is freed, as the entry is gone afterwards.
    const int32_t number = status.numItems > 0 ? status.statusList[0].messageNum : 0;
    ClientApiFreeStatusList(&status, false);
    return number;
}

TEST_F(ContainerOperationsTest, WritesAreRefusedForNamesAndTypesTheServerCannotTake)
{
    CKivControlStruct control = Control();
    // Shared by all the cases, whose calls capture it by reference. FirstNumber frees it after
    // each call, so every case starts with an emptied list.
    KivStatusList status{};
    // A case pairs a call with the number its first status entry must carry; the text names the
    // case in a failure.
    struct Case
    {
        const char* what;
        std::function<int32_t()> call;
        int32_t number;
    };
    // A set takes the type through a pointer, where null leaves it alone, so the refused type
    // needs a variable that outlives the calls. A create takes the type by value.
    const uint32_t badType = 6;
    const std::vector<Case> cases{
        {"create without a name",
            [&] {
                return ClientApiCreateContainer(&control, "", nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr,
                    0, nullptr, nullptr, nullptr, nullptr, &status);
            },
            KIV_EMBEDDED_MSG_BAD_CONTAINER},
        {"create of a held name",
            [&] {
                // The type 4 is one the server takes, so only the name can cause the refusal.
                return ClientApiCreateContainer(&control, "Sales", nullptr, nullptr, nullptr, nullptr, nullptr, 4,
                    nullptr, 0, nullptr, nullptr, nullptr, nullptr, &status);
            },
            KIV_EMBEDDED_MSG_CONTAINER_EXISTS},
        {"create of type 6",
            [&] {
                // The name is free here, which leaves type 6 as the only reason to refuse.
                return ClientApiCreateContainer(&control, "New", nullptr, nullptr, nullptr, nullptr, nullptr, 6,
                    nullptr, 0, nullptr, nullptr, nullptr, nullptr, &status);
            },
            KIV_EMBEDDED_MSG_BAD_CONTAINER},
        {"set of an unknown name",
            [&] {
                return ClientApiSetContainer(&control, "Nowhere", "", nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, &status);
            },
            KIV_EMBEDDED_MSG_NO_CONTAINER},
        {"set to type 6",
            [&] {
                return ClientApiSetContainer(&control, "Sales", "", nullptr, nullptr, nullptr, nullptr, nullptr,
                    &badType, nullptr, 0, nullptr, nullptr, nullptr, nullptr, &status);
            },
            KIV_EMBEDDED_MSG_BAD_CONTAINER},
        {"delete of an unknown name",
            [&] { return ClientApiDeleteContainer(&control, "Nowhere", 0, &status); }, KIV_EMBEDDED_MSG_NO_CONTAINER},
        {"get of an unknown name",
            [&] {
                // No part is asked for, yet the unknown name is still refused: the lookup does not
                // depend on a wanted out value.
                return ClientApiGetContainer(&control, "Nowhere", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status);
            },
            KIV_EMBEDDED_MSG_NO_CONTAINER},
    };
    // The calls run one after the other on the same server. A case that wrongly went through could
    // change what later ones meet, and the count below would catch a stray create.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), 2);
        EXPECT_EQ(FirstNumber(status), c.number);
    }
    // Still the two containers of SetUp, so no refused write added or removed one.
    EXPECT_EQ(CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->GetContainers().size(), 2u);
}

TEST_F(ContainerOperationsTest, ASetChangesOnlyThePartsItIsGiven)
{
    CKivControlStruct control = Control();
    KivStatusList status{};
    // Only the label is given. The empty new name keeps the old one, as the lookup below still
    // finds "Entry guide", and the null arguments leave their parts as they are.
    ASSERT_EQ(ClientApiSetContainer(&control, "Entry guide", "", nullptr, nullptr, nullptr, "New label", nullptr,
                  nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, &status),
        0);
    ClientApiFreeStatusList(&status, false);
    // A copy, so the checks do not depend on the pointer or on the lock taken for this one
    // expression.
    const CKivEmbeddedContainer stored =
        *CKivEmbeddedDirectory::Instance().FindServer("alpha")->Lock()->FindContainer("Entry guide");
    EXPECT_EQ(stored.label, "New label");
    EXPECT_EQ(stored.description, "Walks through an entry");
    EXPECT_EQ(stored.references.size(), 2u);
    EXPECT_EQ(stored.owners.size(), 1u);
    // The call passes no time, so a value above the stored 1700000000 shows that the server stamps
    // a change itself.
    EXPECT_GT(stored.timestamp, 1700000000u);

    // The reference filter of a read: one type, or every reference with type 1.
    KivReferenceList references{};
    // The stored references have the types 2 and 32786. Filter 2 matches the first one, 1 lets
    // both through, and 7 matches none, which is an empty list and not a refusal.
    for (const uint32_t type : {2u, 1u, 7u}) {
        uint32_t filterType = type;
        const KivUnsignedIntList filter{1, &filterType};
        ASSERT_EQ(ClientApiGetContainer(&control, "Entry guide", &filter, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, &references, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &status),
            0);
        EXPECT_EQ(references.numItems, type == 2 ? 1u : type == 1 ? 2u : 0u);
        // The same struct receives the next answer, so it is freed in each round.
        ClientApiFreeReferenceList(&references, false);
        ClientApiFreeStatusList(&status, false);
    }
}

using ContainerListTest = CKivEmbeddedFixture;

// Works on a server without the containers of the other fixture and adds four of its own, each
// given as name, type and owners. The three lists filter by type, by owner and by a type whose
// container has no owners.
TEST_F(ContainerListTest, TheListFiltersByTypeAndOwner)
{
    CKivEmbeddedServer& server = MakeServer();
    server.Lock()->AddContainer({"guide one", 1, {{1, "Form A"}}});
    server.Lock()->AddContainer({"an app", 2, {}});
    server.Lock()->AddContainer({"guide two", 1, {{1, "Form B"}, {1, "Form A"}}});
    server.Lock()->AddContainer({"packing", 3, {{1, "Form A"}}});
    CKivControlStruct control = Control();
    KivStatusList status{};

    uint32_t guideTypes[] = {1};
    KivUnsignedIntList types{1, guideTypes};
    KivContainerInfoList found{};
    ASSERT_EQ(ClientApiGetListContainer(&control, 0, &types, 1, nullptr, 0, &found, &status), 0);
    ASSERT_EQ(found.numItems, 2u);
    EXPECT_STREQ(found.containerInfoList[0].name, "guide one");
    // The owners hang on a pointer that is null for a container without owners, so it is checked
    // before the count is read.
    ASSERT_NE(found.containerInfoList[1].owners, nullptr);
    ASSERT_EQ(found.containerInfoList[1].owners->numItems, 2u);
    EXPECT_STREQ(found.containerInfoList[1].owners->ownerList[0].ownerName, "Form B");
    ClientApiFreeContainerInfoList(&found, false);

    // "Form A" owns three of the containers, "Form B" only "guide two". The match shows that one
    // fitting owner is enough, although that container has two.
    KivContainerOwnerStruct formB{1, "Form B"};
    KivContainerOwnerList owners{1, &formB};
    ASSERT_EQ(ClientApiGetListContainer(&control, 0, nullptr, 1, &owners, 0, &found, &status), 0);
    ASSERT_EQ(found.numItems, 1u);
    EXPECT_STREQ(found.containerInfoList[0].name, "guide two");
    ClientApiFreeContainerInfoList(&found, false);

    KivUnsignedIntList appTypes{1, guideTypes};
    // The filter points at this array and does not copy it, so the change made after building
    // appTypes still takes effect: the call now asks for type 2 and finds "an app".
    guideTypes[0] = 2;
    ASSERT_EQ(ClientApiGetListContainer(&control, 0, &appTypes, 1, nullptr, 0, &found, &status), 0);
    ASSERT_EQ(found.numItems, 1u);
    EXPECT_EQ(found.containerInfoList[0].type, 2u);
    EXPECT_EQ(found.containerInfoList[0].owners, nullptr);
    ClientApiFreeContainerInfoList(&found, false);
}

constexpr std::chrono::seconds kWait{5};

}  // namespace kivops_container_test
