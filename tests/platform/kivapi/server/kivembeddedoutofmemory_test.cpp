/*
 * Checks that the embedded server answers in full or fails cleanly when memory runs out. SetUp
 * fills one server with forms, a join, a container, users and SQL rows, so that the calls have
 * something to build. The first test hands a table of named calls to ExpectOutOfMemoryHandled;
 * each call starts from empty output records, releases them whatever the outcome and reports
 * whether its answer was whole. The second test makes a single allocation fail by hand and looks
 * at the message that comes back.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/kivcalls_user.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivoutofmemory.h"

namespace kivembeddedoutofmemory_test {

// Every answer of the embedded server with each of its allocations failing in turn: the
// call fails (return code 2 or more) and whatever it had built of the answer is released.
class EmbeddedOutOfMemory : public CKivEmbeddedFixture
{
protected:
    // The model stays locked until SetUp returns, so the server is filled completely before a test
    // makes its first call.
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        CKivEmbeddedServer& server = MakeServer();
        auto model = server.Lock();
        model->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("7.1.0"));
        model->SetInfoItem(6, CKivEmbeddedValue::Integer(3));
        // The two forms are also the members that the join below names and the owners of the
        // container.
        model->PutForm({"Orders", 1, false, 100, {{1}, {2}}});
        model->PutForm({"Items", 1, false, 100, {{1}}});
        model->AddContainer({"Guide", 1, {{1, "Orders"}, {1, "Items"}}});
        CKivEmbeddedUser ann{"pw"};
        // Two licences for each user, so the user lists have nested lists to build and to release
        // halfway. The second one leaves its last member at its default.
        ann.licenses = {{1, 2, 2, "Sales"}, {2, 1, 1}};
        ann.email = "ann@example.org";
        // A connected user belongs in both user lists that the test asks for, the registered and
        // the connected.
        ann.connected = true;
        model->PutUser("ann", ann);
        // The same record under a second name, so that the user lists have more than one entry.
        model->PutUser("bob", ann);
        CKivEmbeddedForm join{"Join", 2};
        // "Items" is the second member, the name that the join case later looks for in the answer.
        join.join = {"Orders", "Items", 1, 1, 0};
        model->PutForm(join);
        // Two rows of a text and an integer each, so a failure can come after part of the answer
        // has been built.
        model->SetSqlAnswer("select", {{CKivEmbeddedValue::Text("a"), CKivEmbeddedValue::Integer(1)},
                                       {CKivEmbeddedValue::Text("b"), CKivEmbeddedValue::Integer(2)}});
    }

    // Runs the call with a fresh status list that it then releases; the call's return code
    // below 2 is success.
    static bool Succeeds(const std::function<int32_t(KivStatusList*)>& call)
    {
        KivStatusList status{};
        const int32_t code = call(&status);
        ClientApiFreeStatusList(&status, false);
        // A code of 1 still counts as success; only 2 and above is a failure.
        return code < 2;
    }

    CKivControlStruct m_control = Control();
};

TEST_F(EmbeddedOutOfMemory, AnswersAreWholeOrTheCallFails)
{
    // Each callable may be run many times, so it declares its records inside and keeps nothing
    // between runs. The fixture outlives the table, which makes the captured this valid
    // throughout.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"server information", [&] {
             uint32_t ids[] = {4, 6};
             const KivUnsignedIntList items{2, ids};
             KivServerInfoList out{};
             const bool ok = Succeeds([&](KivStatusList* s) { return ClientApiGetServerInfo(&m_control, &items, &out, s); });
             // Released after a failure as well as after a success: the output record starts
             // empty, so freeing it is right in either case.
             ClientApiFreeServerInfoList(&out, false);
             return ok;
         }},
        {"form names", [&] {
             KivNameList names{};
             const bool ok = Succeeds([&](KivStatusList* s) {
                 return ClientApiGetListSchema(&m_control, 0, 0, "", nullptr, nullptr, &names, s);
             });
             ClientApiFreeNameList(&names, false);
             return ok;
         }},
        {"containers", [&] {
             KivContainerInfoList out{};
             const bool ok = Succeeds([&](KivStatusList* s) {
                 return ClientApiGetListContainer(&m_control, 0, nullptr, 0, nullptr, 0, &out, s);
             });
             ClientApiFreeContainerInfoList(&out, false);
             return ok;
         }},
        {"registered users", [&] {
             KivUserList users{};
             // The 1 asks for the registered users; the next case passes 2 for the connected ones.
             const bool ok = Succeeds([&](KivStatusList* s) { return ClientApiGetListUser(&m_control, 1, 0, &users, s); });
             ClientApiFreeLicenseList(&users, false);
             return ok;
         }},
        {"connected users", [&] {
             KivUserList users{};
             const bool ok = Succeeds([&](KivStatusList* s) { return ClientApiGetListUser(&m_control, 2, 0, &users, s); });
             ClientApiFreeLicenseList(&users, false);
             return ok;
         }},
        {"join members", [&] {
             KivSchemaPart first{};
             KivSchemaPart second{};
             KivCompoundSchema compound{};
             const bool ok = Succeeds([&](KivStatusList* s) {
                 return ClientApiGetSchema(&m_control, "Join", &compound, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, &first, &second, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s);
             });
             ClientApiFreeCompoundSchema(&compound, false);
             // A good return code is not enough here. If the call reported success but had lost
             // the second member's name, the answer would not be whole, and this case reports it
             // as a failure.
             return ok && std::string(second.name) == "Items";
         }},
        {"SQL rows", [&] {
             KivValueListList rows{};
             uint32_t count = 0;
             const bool ok = Succeeds([&](KivStatusList* s) { return ClientApiSqlQuery(&m_control, "select", 0, &rows, &count, s); });
             ClientApiFreeValueListList(&rows, false);
             return ok;
         }},
        {"refusal", [&] {
             // An unknown form: the call fails whatever runs out; it is whole when its
             // status says why.
             KivInternalIdList ids{};
             KivStatusList status{};
             // Checked on every run: an unknown form must fail with or without memory. What may
             // vary is whether the status could be filled, and that is what the case returns.
             EXPECT_GE(ClientApiGetListField(&m_control, "Missing", 0, 0, &ids, &status), 2);
             // Read before the status list is freed below.
             const bool told = status.numItems > 0;
             ClientApiFreeInternalIdList(&ids, false);
             ClientApiFreeStatusList(&status, false);
             return told;
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        ExpectOutOfMemoryHandled(call);
    }
}

// The answer that could not be built gives way to the refusal that says why.
TEST_F(EmbeddedOutOfMemory, AnAnswerThatRunsOutOfMemoryAnswersMessage300)
{
    KivValueListList rows{};
    KivStatusList status{};
    // Armed directly before the call and set back to 0 directly after it, so that the checks and
    // the release do not run under it.
    KivApiFailAllocation(1);
    EXPECT_EQ(ClientApiSqlQuery(&m_control, "select", 0, &rows, nullptr, &status), 2);
    KivApiFailAllocation(0);
    // No part of the two prepared rows may be left in the output, so there is nothing to release
    // here but the status.
    EXPECT_EQ(rows.numItems, 0u);
    // Fatal on failure, because the next line reads the first status entry.
    ASSERT_EQ(status.numItems, 1u);
    EXPECT_EQ(status.statusList[0].messageNum, KIV_MSG_NO_MEMORY);
    ClientApiFreeStatusList(&status, false);
}

}  // namespace kivembeddedoutofmemory_test
