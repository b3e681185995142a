// The calls on a server as a whole: server information read and written, the user check and
// the server items, and their refusals.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_server_test {

// Sets information items, user flags and server items on an embedded server and checks what the
// client calls answer for them. The tests write through Lock() and read through a control record
// that names the server. An answer follows the order of the ids asked for. One id that the server
// does not know refuses the whole request, and no part of the answer comes back.
class EmbeddedServerCallsTest : public CKivEmbeddedFixture
{
protected:
    // Asks for the given information items; returns the return code.
    static int32_t GetInfo(CKivControlStruct control, std::vector<uint32_t> ids, KivServerInfoList& out,
        KivStatusList& status)
    {
        // Both control and ids are taken by value, so the call gets pointers to this function's
        // own copies, valid until it returns.
        KivUnsignedIntList request{static_cast<uint32_t>(ids.size()), ids.data()};
        return ClientApiGetServerInfo(&control, &request, &out, &status);
    }
};

TEST_F(EmbeddedServerCallsTest, ServerInformationComesBackInTheOrderAsked)
{
    CKivEmbeddedServer& server = MakeServer();
    server.Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("6.3"));
    server.Lock()->SetInfoItem(KIV_SERVER_INFO_NUMBER_101, CKivEmbeddedValue::Integer(42));
    KivServerInfoList info{};
    KivStatusList status{};
    // The ids are not in rising order, so an answer sorted by id would be noticed. Nothing was set
    // for 48, and it comes back as a null value without a status message.
    ASSERT_EQ(GetInfo(Control(), {101, 4, 48}, info, status), 0);
    EXPECT_EQ(status.numItems, 0u);
    ASSERT_EQ(info.numItems, 3u);
    EXPECT_EQ(info.serverInfoList[0].operation, 101u);
    EXPECT_EQ(info.serverInfoList[0].value.dataType, KIV_DATA_TYPE_INTEGER);
    EXPECT_EQ(info.serverInfoList[0].value.u.intVal, 42);
    EXPECT_EQ(info.serverInfoList[1].value.dataType, KIV_DATA_TYPE_CHAR);
    EXPECT_STREQ(info.serverInfoList[1].value.u.charVal, "6.3");
    EXPECT_EQ(info.serverInfoList[2].value.dataType, KIV_DATA_TYPE_NULL);
    ClientApiFreeServerInfoList(&info, false);
}

TEST_F(EmbeddedServerCallsTest, VerifyUserAnswersTheUsersFlags)
{
    CKivEmbeddedServer& server = MakeServer();
    server.Lock()->SetUserFlags("demo", 0, 1, 1);
    CKivControlStruct control = Control();
    // 9 is neither of the flag values, so a flag the call does not write stands out.
    char flags[3] = {9, 9, 9};
    KivStatusList status{};
    EXPECT_EQ(ClientApiVerifyUser(&control, &flags[0], &flags[1], &flags[2], &status), 0);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 1);
}

TEST_F(EmbeddedServerCallsTest, ServerItemsAnswerWhatTheServerHolds)
{
    MakeServer().Lock()->SetServerItem(7, CKivEmbeddedValue::Text("seven"));
    CKivControlStruct control = Control();
    // Item 5 has no value set here but is known to the server, so the request succeeds and 5 is
    // answered in its place before 7.
    uint32_t ids[] = {5, 7};
    KivUnsignedIntList request{2, ids};
    KivServerItemList items{};
    KivStatusList status{};
    ASSERT_EQ(ClientApiQueryServerItems(&control, &request, &items, &status), 0);
    ASSERT_EQ(items.numItems, 2u);
    EXPECT_EQ(items.itemList[0].operation, 5u);
    EXPECT_STREQ(items.itemList[1].value.u.charVal, "seven");
    ClientApiFreeServerItemList(&items, false);

    // request points to this array, so the next call asks for 5 and 8. Item 8 is unknown, and item
    // 5 is not answered either.
    ids[1] = 8;
    EXPECT_EQ(ClientApiQueryServerItems(&control, &request, &items, &status), 2);
    EXPECT_EQ(items.numItems, 0u);
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedServerCallsTest, RefusalsAnswerTheirMessages)
{
    CKivEmbeddedServer& server = MakeServer();
    // Removing an item differs from leaving it unset: 48 above answers null, while 189 is now
    // refused.
    server.Lock()->RemoveInfoItem(KIV_SERVER_INFO_TEXT_189);
    // A second server with a limit of two items, so that a request for three goes over it while
    // "alpha" stays as it was.
    MakeServer("small").Lock()->SetInfoAnswerLimit(2);
    // Also checks that the list stays empty, although item 4 in the request for 4 and 189 could be
    // answered.
    const auto info = [](const char* serverName, std::vector<uint32_t> ids, KivStatusList* s) {
        KivServerInfoList out{};
        const int32_t code = GetInfo(Control(serverName), ids, out, *s);
        EXPECT_EQ(out.numItems, 0u);
        return code;
    };
    const auto items = [](std::vector<uint32_t> ids, KivStatusList* s) {
        CKivControlStruct control = Control();
        KivUnsignedIntList request{static_cast<uint32_t>(ids.size()), ids.data()};
        KivServerItemList out{};
        const int32_t code = ClientApiQueryServerItems(&control, &request, &out, s);
        EXPECT_EQ(out.numItems, 0u);
        return code;
    };
    ExpectRefusals({
        {"an item the server does not give", [&](KivStatusList* s) { return info("alpha", {4, 189}, s); },
            KIV_MSG_UNKNOWN_INFO_ITEM},
        {"more items than the server answers at once", [&](KivStatusList* s) { return info("small", {4, 12, 1}, s); },
            KIV_MSG_UNKNOWN_INFO_ITEM},
        {"a server item it does not know", [&](KivStatusList* s) { return items({5, 8}, s); },
            KIV_MSG_UNKNOWN_SERVER_ITEM},
    });
}

} // namespace kivops_server_test
