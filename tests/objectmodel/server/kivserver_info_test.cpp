/*
 * Checks how a CKivServer reads single information items of its server: form names, alias names
 * and one 16-bit setting. The tests set items on the embedded server, some before the CKivServer
 * is made and some after, so that a value known from the start differs from one read later. Names
 * are asked for on each call and fall back to the last known one when a read fails, while the
 * setting is read once and then kept. Queued failures and items of the wrong type show what
 * survives a bad read.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserver_info_test {

// Adds nothing to the shared fixture. The tests make the server themselves, because items have to
// be set around the making of the CKivServer.
class ServerInfoTest : public CKivEmbeddedFixture
{
};

// The name is expected twice, in the caller's variable and from GetDistPoolFormName. The result is
// what GetServerInfoName returns.
struct PoolCase
{
    const char* version;
    bool refused;
    const char* name;
    bool result;
};

TEST_F(ServerInfoTest, ThePoolFormNameFallsBackOnlyOnServersBeforeVersion5)
{
    // When refused, 4.5 gives the fixed name Distributed Pool and 5.0 keeps Old Pool, but both
    // return false: the fallback name does not turn the failure into a success.
    const PoolCase cases[] = {
        {"4.5", false, "Pool Form", true},
        {"5.0", false, "Pool Form", true},
        {"4.5", true, "Distributed Pool", false},
        // A newer server that refuses keeps the name it had.
        {"5.0", true, "Old Pool", false},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.refused ? " refused" : " read"));
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(c.version));
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_DIST_POOL_FORM, CKivEmbeddedValue::Text("Old Pool"));
        // Made while the item still says Old Pool. In the last case the later reads are refused,
        // so the name it gives can only have been learned here.
        CKivServer server("alpha", "demo", "secret");
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_DIST_POOL_FORM, CKivEmbeddedValue::Text("Pool Form"));
        if (c.refused) {
            // One refusal for each of the two reads below.
            embedded.FailNext("GetServerInfo", 2, {{2, 123, "unknown item", ""}});
            embedded.FailNext("GetServerInfo", 2, {{2, 123, "unknown item", ""}});
        }
        CKivNameType name("Old Pool");
        // The first of the two reads. GetDistPoolFormName below asks again, which is why a refused
        // case queues two failures.
        EXPECT_EQ(server.GetServerInfoName(127, name), c.result);
        EXPECT_STREQ(name.GetName(), c.name);
        EXPECT_STREQ(server.GetDistPoolFormName(), c.name);
    }
}

TEST_F(ServerInfoTest, NameItemsAreReadOnEveryCallAndKeptWhenARereadFails)
{
    CKivEmbeddedServer& embedded = MakeServer();
    CKivServer server("alpha", "demo", "secret");
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_DIST_MAP_FORM, CKivEmbeddedValue::Text("Mapping Form"));
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_NAME_44, CKivEmbeddedValue::Integer(3));
    // Making the CKivServer may already have asked for items, so the test counts from here and not
    // from zero.
    const std::size_t before = Calls("GetServerInfo");
    EXPECT_STREQ(server.GetDistMappingFormName(), "Mapping Form");
    EXPECT_STREQ(server.GetDistMappingFormName(), "Mapping Form");
    // An item that is not a text reads as the empty name.
    EXPECT_STREQ(server.GetInfoItem44Name(), "");
    // Two reads of the mapping form and one of item 44: nothing is answered from what was kept.
    EXPECT_EQ(Calls("GetServerInfo"), before + 3);

    embedded.FailNext("GetServerInfo", 2, {{2, 8800, "server busy", ""}});
    // The call returns the name from the earlier read, so only the last status tells the caller
    // that this read failed.
    EXPECT_STREQ(server.GetDistMappingFormName(), "Mapping Form");
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8800});
}

TEST_F(ServerInfoTest, Item173IsReadOnceAndAWriteChangesTheAnswer)
{
    CKivEmbeddedServer& embedded = MakeServer();
    // Wider than 16 bits: of 0x12345 the answer keeps the low 16 bits, 0x2345.
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_SETTING, CKivEmbeddedValue::Integer(0x12345));
    CKivServer server("alpha", "demo", "secret");
    const std::size_t before = Calls("GetServerInfo");
    uint16_t value = 0;
    ASSERT_TRUE(server.GetServerInfoItem173(&value));
    EXPECT_EQ(value, 0x2345);
    ASSERT_TRUE(server.GetServerInfoItem173(&value));
    EXPECT_EQ(Calls("GetServerInfo"), before + 1);

    // A successful write also replaces the kept value, so the next read gives 65535 without
    // another call.
    ASSERT_TRUE(server.SetServerInfoItem173(65535));
    CKivEmbeddedValue stored;
    ASSERT_TRUE(embedded.Lock()->GetInfoItem(KIV_SERVER_INFO_SETTING, stored));
    EXPECT_EQ(stored, CKivEmbeddedValue::Integer(65535));
    ASSERT_TRUE(server.GetServerInfoItem173(&value));
    EXPECT_EQ(value, 65535);
    EXPECT_EQ(Calls("GetServerInfo"), before + 1);

    embedded.FailNext("SetServerInfo", 2, {{2, 8802, "not allowed", ""}});
    // A refused write must not touch the kept value, or later reads would give 7 while the server
    // still holds 65535.
    EXPECT_FALSE(server.SetServerInfoItem173(7));
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8802});
    ASSERT_TRUE(server.GetServerInfoItem173(&value));
    EXPECT_EQ(value, 65535);
}

TEST_F(ServerInfoTest, Item173ReadsThatFailLeaveItUnread)
{
    struct Case
    {
        const char* label;
        CKivEmbeddedValue value;
        int32_t fault;
    };
    // A fault of 0 queues no refusal. In that case the call itself succeeds and the read fails on
    // the type of the value.
    const Case cases[] = {
        {"refused", CKivEmbeddedValue::Integer(1), 2},
        {"not an integer", CKivEmbeddedValue::Text("1"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_SETTING, c.value);
        CKivServer server("alpha", "demo", "secret");
        if (c.fault != 0) {
            embedded.FailNext("GetServerInfo", c.fault, {{2, 8800, "server busy", ""}});
        }
        // Any value the server does not give will do: it shows that a failed read leaves the
        // caller's variable alone.
        uint16_t value = 9;
        EXPECT_FALSE(server.GetServerInfoItem173(&value));
        EXPECT_EQ(value, 9);
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_SETTING, CKivEmbeddedValue::Integer(4));
        // The failure was not kept as an answer, so this call asks again and gets the new value.
        ASSERT_TRUE(server.GetServerInfoItem173(&value));
        EXPECT_EQ(value, 4);
    }
}

TEST_F(ServerInfoTest, RefreshAliasNamesTakesTheTextsTheServerGives)
{
    CKivEmbeddedServer& embedded = MakeServer();
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS, CKivEmbeddedValue::Text("old"));
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS2, CKivEmbeddedValue::Text("old2"));
    CKivServer server("alpha", "demo", "secret");

    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS, CKivEmbeddedValue::Text("short"));
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS2, CKivEmbeddedValue::Text("short.example.org"));
    // Both names changed on the server after the CKivServer was made, so the new texts can only
    // come from this call.
    EXPECT_TRUE(server.RefreshAliasNames());
    EXPECT_EQ(server.GetAliasName(), "short");
    EXPECT_EQ(server.GetAliasName2(), "short.example.org");

    // A refused read tells nothing about the names.
    embedded.FailNext("GetServerInfo", 2, {{2, 8800, "server busy", ""}});
    EXPECT_FALSE(server.RefreshAliasNames());
    EXPECT_EQ(server.GetAliasName(), "short");
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8800});

    // An item that is not a text is a name the server does not have.
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS2, CKivEmbeddedValue::Integer(2));
    // Unlike a refused read, this one takes effect: the first name is still a text and stays, the
    // second becomes empty, and the result is false because one of them is missing.
    EXPECT_FALSE(server.RefreshAliasNames());
    EXPECT_EQ(server.GetAliasName(), "short");
    EXPECT_TRUE(server.GetAliasName2().IsEmpty());
}

}  // namespace kivserver_info_test
