// The server list file "KIV": records written and read back, every kind of line read, the
// lines that are skipped or refused, and the exact match of a server's line.
#include "foundation/nappenvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/serverlistline.h"
#include "tests/platform/win32/settings_test_support.h"

namespace nappenvserverlist_test {

using namespace std::string_literals;

// Adds a home directory under the root of SettingsTest and turns what CAppEnv reads from its "KIV"
// file into plain values and text, so that a single comparison covers a whole list or all the
// outputs of a call.
class ServerListTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first; only then is the home directory made, since opening a file
        // for writing does not create its folder.
        SettingsTest::SetUp();
        std::filesystem::create_directories(home_);
    }

    void WriteList(const std::string& text) { WriteText(home_ / "KIV", text); }
    std::string ReadList() { return ReadText(home_ / "KIV"); }

    // Gives the names in the order of the list, with the two filter bytes passed on unchanged. The
    // call's own return value is handed out only when the caller gives a pointer for it.
    std::vector<std::string> Names(unsigned char all, unsigned char kiv, unsigned char* result = nullptr)
    {
        CKivServerNameList list;
        const unsigned char read = CAppEnv::GetServerList(Home(), list, all, kiv);
        if (result != nullptr) {
            *result = read;
        }
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            names.emplace_back(list.GetAt(i)->GetName());
        }
        return names;
    }

    // "result disabled kiv nt port|second|third" of the eight-argument form.
    std::string Attributes(const char* server)
    {
        // The flags start at 9 and the strings at "x", values that no expected text contains, so
        // an output that the call leaves alone shows up. "0 000 ||" thus means that an unknown
        // server still clears all six outputs.
        unsigned char disabled = 9, kiv = 9, nt = 9;
        CGNString port("x"), second("x"), third("x");
        const unsigned char result =
            CAppEnv::GetServerAttributes(Home(), CGNString(server), disabled, kiv, nt, port, second, third);
        return std::to_string(result) + " " + std::to_string(disabled) + std::to_string(kiv) + std::to_string(nt) +
               " " + port.CStr() + "|" + second.CStr() + "|" + third.CStr();
    }

    // Uses the seven-argument form, whose last string receives only the first word of the further
    // value: "free text" comes back as "free".
    std::string FurtherWord(const char* server)
    {
        unsigned char disabled = 0, kiv = 0, nt = 0;
        CGNString port, second;
        static_cast<void>(CAppEnv::GetServerAttributes(Home(), CGNString(server), disabled, kiv, nt, port, second));
        return second.CStr();
    }

    CGNString Home() const { return CGNString(home_.c_str()); }

    // Built from root_ of the base class, which is complete before this member is initialised.
    const std::filesystem::path home_ = root_ / "home";
};

// Returns a record made with new that the caller must delete; the tests put it in a ServerRecords
// list at once.
tagSERVERTYPE* Server(const char* name, bool disabled, bool kiv, bool nt, const char* port, const char* further,
                      const char* rpc)
{
    auto* server = new tagSERVERTYPE;
    server->SetName(name);
    server->m_bDisabled = disabled;
    server->m_bKiv = kiv;
    server->m_bNT = nt;
    server->m_strTcpPort = port;
    server->m_strFurther = further;
    server->m_strRpc = rpc;
    return server;
}

// The caller's list, which SetServerList leaves to it.
class ServerRecords
{
public:
    ~ServerRecords()
    {
        // The list holds raw pointers and does not delete them itself. RemoveHead takes each
        // record out before it is deleted, so the loop ends with an empty list and no dangling
        // entry.
        while (!list.IsEmpty()) {
            delete list.RemoveHead();
        }
    }
    CTypedPtrList<CPtrList, tagSERVERTYPE*> list;
};

TEST_F(ServerListTest, EveryKindOfRecordIsWrittenAndReadBack)
{
    // Sixty-four characters is the longest name that is still read back; the line with 65 in a
    // later test is skipped.
    const std::string sixtyFour(64, 'n');
    ServerRecords records;
    records.list.AddTail(Server("alpha", true, true, false, "2020", "", "390600"));
    records.list.AddTail(Server("plain", false, false, false, "", "", ""));
    records.list.AddTail(Server("beta", false, true, true, "2021", "free text", "390601"));
    records.list.AddTail(Server("ntonly", false, false, true, "", "", "390602"));
    // A '#' inside the name must not be taken for the disabled mark, which counts only at the
    // start of the line. The further value "KIVNT" contains both flag words and must set neither
    // flag.
    records.list.AddTail(Server("ab#c", false, true, false, "", "KIVNT", ""));
    records.list.AddTail(Server(sixtyFour.c_str(), true, true, false, "", "", ""));
    ASSERT_EQ(CAppEnv::SetServerList(Home(), records.list), 1);
    // A record is an optional '#' for disabled, the name, one space and five fields: KIV, NT,
    // port, further and RPC value. All four semicolons are written even when the fields are empty,
    // so "plain" gives "plain ;;;;".
    EXPECT_EQ(ReadList(), "#alpha KIV;;2020;;390600\n"
                          "plain ;;;;\n"
                          "beta KIV;NT;2021;free text;390601\n"
                          "ntonly ;NT;;;390602\n"
                          "ab#c KIV;;;KIVNT;\n"
                          "#" + sixtyFour + " KIV;;;;\n");

    EXPECT_EQ(Names(1, 1), (std::vector<std::string>{"alpha", "plain", "beta", "ntonly", "ab#c", sixtyFour}));
    EXPECT_EQ(Attributes("alpha"), "1 110 2020||390600");
    EXPECT_EQ(Attributes("plain"), "1 000 ||");
    EXPECT_EQ(Attributes("beta"), "1 011 2021|free text|390601");
    EXPECT_EQ(Attributes("ntonly"), "1 001 ||390602");
    EXPECT_EQ(Attributes("ab#c"), "1 010 |KIVNT|") << "a further value is no flag";
    EXPECT_EQ(Attributes(sixtyFour.c_str()), "1 110 ||");
    EXPECT_EQ(FurtherWord("beta"), "free");

    // The names-only writer replaces the whole file and uses a shorter line, the name and KIV
    // without semicolons. Such a line reads back as enabled, with KIV set and the other values
    // empty.
    CKivServerNameList kivServers;
    ASSERT_TRUE(kivServers.AddItem(CKivServerNameType("one")));
    ASSERT_TRUE(kivServers.AddItem(CKivServerNameType("two")));
    ASSERT_EQ(CAppEnv::SetKivServerList(Home(), kivServers), 1);
    EXPECT_EQ(ReadList(), "one KIV\ntwo KIV\n");
    EXPECT_EQ(Attributes("two"), "1 010 ||");
}

TEST_F(ServerListTest, ARecordThatWouldNotReadBackTheSameWritesNothing)
{
    WriteList("kept KIV;;;;\n");
    // Each row is name, port, further and RPC value, and holds one value that would change the
    // meaning of its line: a space or nothing as the name, a leading '#' that would read as
    // disabled, a semicolon that would shift the fields, a line break, a carriage return, or a
    // space in the RPC value.
    const std::vector<std::vector<const char*>> refused = {
        {"two words", "", "", ""}, {"", "", "", ""},          {"#lead", "", "", ""},     {"x", "20;21", "", ""},
        {"x", "", "a;b", ""},     {"x", "", "line\nnext", ""}, {"x", "", "", "390 600"}, {"x", "", "cr\r", ""},
    };
    for (const auto& values : refused) {
        ServerRecords records;
        // A valid record goes first, so a writer that put out records one by one would already
        // have replaced the old file when it met the bad one. The kept line must survive whole.
        records.list.AddTail(Server("good", false, true, false, "", "", ""));
        records.list.AddTail(Server(values[0], false, true, false, values[1], values[2], values[3]));
        EXPECT_EQ(CAppEnv::SetServerList(Home(), records.list), 0) << values[0] << values[1] << values[2] << values[3];
        EXPECT_EQ(ReadList(), "kept KIV;;;;\n");
    }
    // The names-only writer follows the same rule: 0 is returned and the file stays as it was.
    CKivServerNameList names;
    ASSERT_TRUE(names.AddItem(CKivServerNameType("bad name")));
    EXPECT_EQ(CAppEnv::SetKivServerList(Home(), names), 0);
    EXPECT_EQ(ReadList(), "kept KIV;;;;\n");
}

TEST_F(ServerListTest, EveryKindOfLineIsReadOrSkipped)
{
    const std::string longName(65, 'l');
    // The first four lines hold no server: '#' followed by a space, an empty line, a lone '#' and
    // blanks. The "old" lines have fewer fields, so the port follows the last flag, as in "oldkiv
    // KIV;2024". The s suffix covers the last run of joined literals and keeps the text behind the
    // NUL, which a plain literal would lose.
    WriteList("# the team's servers\r\n"
              "\n"
              "#\n"
              "   \t\n"
              "#alpha KIV;;2020;;390600\r\n"
              "older KIV;NT;2022\n"
              "oldnt NT;2023\n"
              "oldkiv KIV;2024\n"
              "oldgap KIV;;2025\n"
              "bare\n"
              "  spaced   KIV;NT;2026;;390601  \n"
              "sneaky ;;2027;NT KIV;390602\n" +
              longName + " KIV;;;;\n"
              "nul KIV;\0;NT;;;\n"
              "last KIV;;;;"s);

    const std::vector<std::string> all{"alpha", "older", "oldnt", "oldkiv", "oldgap", "bare", "spaced", "sneaky",
                                       "nul",   "last"};
    unsigned char result = 0;
    EXPECT_EQ(Names(1, 1, &result), all);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Names(1, 0), all) << "every server, whatever its flags";
    // With only kiv set, a server must be enabled and have the KIV flag: "alpha" drops out because
    // it is disabled, "oldnt", "bare" and "sneaky" because they lack the flag.
    EXPECT_EQ(Names(0, 1), (std::vector<std::string>{"older", "oldkiv", "oldgap", "spaced", "nul", "last"}));
    // With both filters at 0 the enabled servers with the NT flag remain, whether or not they have
    // KIV too.
    EXPECT_EQ(Names(0, 0), (std::vector<std::string>{"older", "oldnt", "spaced"}));

    EXPECT_EQ(Attributes("alpha"), "1 110 2020||390600");
    EXPECT_EQ(Attributes("older"), "1 011 2022||");
    EXPECT_EQ(Attributes("oldnt"), "1 001 2023||");
    EXPECT_EQ(Attributes("oldkiv"), "1 010 2024||");
    EXPECT_EQ(Attributes("oldgap"), "1 010 2025||");
    EXPECT_EQ(Attributes("bare"), "1 000 ||");
    EXPECT_EQ(Attributes("spaced"), "1 011 2026||390601");
    // "NT KIV" stands in the fourth field, where it is the further value, so both flags stay 0.
    EXPECT_EQ(Attributes("sneaky"), "1 000 2027|NT KIV|390602");
    // The NT field lies behind the NUL and is dropped, but the NUL does not end the file: "last"
    // on the next line is still in the list above.
    EXPECT_EQ(Attributes("nul"), "1 010 ||") << "the line ends at its NUL";
    EXPECT_EQ(Attributes(longName.c_str()), "0 000 ||");
    EXPECT_EQ(Attributes(longName.substr(0, 64).c_str()), "0 000 ||") << "a long name is not cut to another";
    EXPECT_EQ(FurtherWord("sneaky"), "NT");
}

TEST_F(ServerListTest, AServerMatchesItsWholeNameOnly)
{
    // "alp" begins both names and must find neither. The '#' is the disabled mark and no part of
    // the name, so "#alp2" is unknown while "alp2" is found, disabled and with port 1.
    WriteList("alpha KIV;;2020;;\n#alp2 KIV;;1;;\n");
    EXPECT_EQ(Attributes("alp"), "0 000 ||");
    EXPECT_EQ(Attributes("alpha KIV"), "0 000 ||");
    EXPECT_EQ(Attributes("#alp2"), "0 000 ||");
    EXPECT_EQ(Attributes("alp2"), "1 110 1||");
}

TEST_F(ServerListTest, AMissingFileOrArgumentGivesNothing)
{
    EXPECT_EQ(Names(1, 1), std::vector<std::string>{});
    unsigned char result = 9;
    Names(1, 1, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Attributes("alpha"), "0 000 ||");

    WriteList("alpha KIV;;;;\n");
    // An empty home or server name is turned down before any output is touched, unlike an unknown
    // server, which clears them. The values 7 and "p" must therefore still be there.
    unsigned char disabled = 7, kiv = 7, nt = 7;
    CGNString port("p"), second("s"), third("t");
    EXPECT_EQ(CAppEnv::GetServerAttributes(CGNString(), CGNString("alpha"), disabled, kiv, nt, port, second, third), 0);
    EXPECT_EQ(CAppEnv::GetServerAttributes(Home(), CGNString(), disabled, kiv, nt, port, second, third), 0);
    EXPECT_EQ(disabled, 7) << "nothing is set";
    EXPECT_EQ(port, "p");
}

TEST_F(ServerListTest, ServersAreAppendedAfterTheListsEntries)
{
    // The reader adds to the caller's list and does not empty it, so a caller that reuses a list
    // must clear it first.
    WriteList("alpha KIV;;;;\n");
    CKivServerNameList list;
    EXPECT_TRUE(list.AddItem(CKivServerNameType("held")));
    EXPECT_EQ(CAppEnv::GetServerList(Home(), list, 1, 1), 1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetAt(0)->GetName(), "held");
    EXPECT_STREQ(list.GetAt(1)->GetName(), "alpha");
}

// The records of the servers, each from its own line in one read, filtered as the names are: a
// name listed twice gets each line's own values, not the first line's twice.
TEST_F(ServerListTest, RecordsComeFromTheirOwnLines)
{
    WriteList("#twice KIV;;1;;390600\n"
              "ntonly ;NT;2;;\n"
              "twice KIV;NT;3;free text;390601\n"
              "plain\n");
    // Writes each record as its name, '#' or '-' for disabled, 'K' and 'N' or '-' for the flags,
    // then the three values. The disabled first line gives "twice #K- 1||390600".
    const auto records = [&](unsigned char all, unsigned char kiv) {
        std::vector<CServerListRecord> read;
        EXPECT_EQ(CAppEnv::GetServerRecords(Home(), read, all, kiv), 1);
        std::string text;
        for (const CServerListRecord& r : read) {
            text += r.name + (r.disabled ? " #" : " -") + (r.kiv ? "K" : "-") + (r.nt ? "N" : "-") + " " + r.tcpPort +
                    "|" + r.further + "|" + r.rpc + "\n";
        }
        return text;
    };
    EXPECT_EQ(records(1, 1), "twice #K- 1||390600\n"
                             "ntonly --N 2||\n"
                             "twice -KN 3|free text|390601\n"
                             "plain --- ||\n");
    // Filtering looks at the line, not the name: the disabled "twice" goes and the enabled one
    // stays with its own port 3.
    EXPECT_EQ(records(0, 1), "twice -KN 3|free text|390601\n");
    EXPECT_EQ(records(0, 0), "ntonly --N 2||\ntwice -KN 3|free text|390601\n");

    // A missing file returns 0 and adds no records. The call is made directly because the lambda
    // expects 1.
    std::filesystem::remove(home_ / "KIV");
    std::vector<CServerListRecord> none;
    EXPECT_EQ(CAppEnv::GetServerRecords(Home(), none, 1, 1), 0);
    EXPECT_TRUE(none.empty());
}

// The line reader alone, as the fuzz target drives it.
TEST(ServerListLineTest, ALineReadsWithinItsBytes)
{
    // The array has no terminating NUL, and the view stops after the 'K'. Attributes of "K" rather
    // than "KIV" show that the reader keeps to the length it is given and does not run on into the
    // bytes behind it.
    const char bytes[] = {'a', 'b', ' ', 'K', 'I', 'V'};
    CServerListLine line;
    ASSERT_TRUE(line.Read(std::string_view(bytes, 4)));
    EXPECT_EQ(line.GetName(), "ab");
    EXPECT_EQ(line.GetAttributes(), "K");
    // A line that is refused also clears the name left by the line before, so a reused reader
    // cannot pass on an old server.
    EXPECT_FALSE(line.Read(std::string_view("# comment")));
    EXPECT_EQ(line.GetName(), "");
}

} // namespace nappenvserverlist_test
