// The preference server's list of servers: the "ListOfServers" records as the driver reads them
// into its lists, the text written back, and a server's answer to the preference-server role.
#include "login/loginprefdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/kivmemorypreferenceset.h"
#include "login/loginowner.h"
#include "objectmodel/server/kivserver.h"
#include "tests/login/logintesthost.h"
#include "tests/support/kivembeddedfixture.h"

namespace loginprefdata_test {

// "name|tcp|rpc" per server of the lists.
std::vector<std::string> Listed(const CLoginServerList& servers)
{
    std::vector<std::string> listed;
    for (int i = 0; i < servers.GetCount(); ++i) {
        const CLoginServer& server = servers.GetAt(i);
        listed.push_back(std::string(server.name.CStr()) + "|" + static_cast<const char*>(server.tcpPort) + "|" +
            static_cast<const char*>(server.rpcNumber));
    }
    return listed;
}

// Each shape of record, read into the driver's lists after the servers it holds already.
TEST(LoginPrefDataTest, ReadsEachShapeOfRecordIntoTheDriversLists)
{
    struct Case {
        const char* name;
        const char* value; // null: no value stored
        const char* prefServer;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"switched off", "#;beta;;;\n", "", {}},
        {"the preference server left out", ";alpha;;;\n;pref;;;\n;gamma;2020;390621;\n", "PREF",
            {"alpha||", "gamma|2020|390621"}},
        {"one field", "delta\n", "", {"delta||"}},
        {"a mark alone", "#\n", "", {}},
        {"two fields", ";delta\n", "", {"delta||"}},
        {"two fields with a mark", "x;delta\n", "", {}},
        {"two groups in a record", ";a;1;2;;b;3;4\n", "", {"a|1|2", "b|3|4"}},
        {"the rest of the preference server's record", ";pref;1;2;;b;3;4\n;c;;;\n", "pref", {"c||"}},
        {"a group cut short", ";a;1;2;;b\n", "", {"a|1|2", "b||"}},
        {"no newline after the last record", ";a;1;2;", "", {"a|1|2"}},
        {"empty records", "\n\n;a;;;\n\n", "", {"a||"}},
        {"no value", nullptr, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKivMemoryPreferenceSet preferences;
        if (c.value != nullptr) {
            CGNString value(c.value);
            preferences.SetValue("ListOfServers", value, nullptr, nullptr);
        }
        CLoginServerList servers;
        ASSERT_TRUE(servers.Add("pref", "", ""));
        int appended = -1;
        EXPECT_EQ(NLoginPrefData::ProcessPrefData(&preferences, c.prefServer, servers, &appended), 1);
        EXPECT_EQ(appended, static_cast<int>(c.added.size()));
        std::vector<std::string> expected{"pref||"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Listed(servers), expected);
    }
    CLoginServerList servers;
    int appended = -1;
    EXPECT_EQ(NLoginPrefData::ProcessPrefData(nullptr, "", servers, &appended), 0) << "no set";
    EXPECT_EQ(appended, 0);
}

// The text written for a list reads back as the same servers, in order; switched-off servers
// are written with their mark and read as none.
TEST(LoginPrefDataTest, AListRoundTripsThroughItsText)
{
    const std::vector<CPrefServerRecord> written = {
        {false, "alpha", "2020", "390621", 0},
        {true, "beta", "", "", 0},
        {false, std::string("gamma") + '\x01' + "state", "", "7", 0},
        {false, "delta", "1", "", 0},
    };
    const std::string text = NLoginPrefData::WriteListOfServers(written);
    EXPECT_EQ(text, ";alpha;2020;390621;\n#;beta;;;\n;gamma;;7;\n;delta;1;;\n");
    const std::vector<CPrefServerRecord> read = NLoginPrefData::ReadListOfServers(text);
    ASSERT_EQ(read.size(), 3u);
    const char* names[] = {"alpha", "gamma", "delta"};
    const int records[] = {0, 2, 3};
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, names[i]);
        EXPECT_EQ(read[i].record, records[i]);
    }
    EXPECT_EQ(read[0].tcpPort, "2020");
    EXPECT_EQ(read[0].rpcNumber, "390621");
    EXPECT_EQ(read[1].rpcNumber, "7");
    EXPECT_EQ(NLoginPrefData::WriteListOfServers(read), ";alpha;2020;390621;\n;gamma;;7;\n;delta;1;;\n");
}

// An owner whose connections are the test's.
class CServersOwner : public logintesthost::CTestOwner
{
public:
    CKivServer* GetServer(CString server) override
    {
        for (CKivServer* connection : m_servers) {
            if (server == connection->GetServerName()) {
                return connection;
            }
        }
        return nullptr;
    }
    std::vector<CKivServer*> m_servers;
};

class PrefServerOptionTest : public CKivEmbeddedFixture
{
};

// Option 2 settles the role, option 1 makes no demand, everything else refuses, as does a
// server the owner does not know.
TEST_F(PrefServerOptionTest, MapsTheServersOption)
{
    struct Case {
        int option;
        int expected;
    };
    const Case cases[] = {{2, 1}, {1, 2}, {3, -1}, {0, -1}, {7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        CKivEmbeddedDirectory::Instance().Reset();
        MakeServer("alpha").Lock()->SetInfoItem(KIV_SERVER_INFO_PREF_SERVER, CKivEmbeddedValue::Integer(c.option));
        CKivServer alpha("alpha", "demo", "secret");
        CServersOwner owner;
        owner.m_servers = {&alpha};
        EXPECT_EQ(static_cast<int>(NLoginPrefData::ValidatePrefServerOption(&owner, CGNString("alpha"))), c.expected);
        EXPECT_EQ(NLoginPrefData::ValidatePrefServerOption(&owner, CGNString("unknown")), EPrefServerState::kRefused);
    }
    EXPECT_EQ(NLoginPrefData::ValidatePrefServerOption(nullptr, CGNString("alpha")), EPrefServerState::kRefused);
}

} // namespace loginprefdata_test
