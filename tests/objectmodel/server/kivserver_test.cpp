/*
 * Drives CKivServer, the connection object of the object model, against servers embedded in the
 * test process. A typical test puts the server "alpha" into a shared directory, gives it
 * information items or queued failures, and then constructs a connection; with a server and a user
 * name the constructor itself probes the information and verifies the login, so what it is to meet
 * must be armed beforehand. The results are read back through the accessors, the last status and
 * the counts of API calls. Table tests reset the directory before each case, so that call counts
 * and queued failures start afresh. The last test follows the ownership of summaries through a
 * global count of living objects.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/objects/kivapplication.h"
#include "objectmodel/objects/kivwebservice.h"
#include "objectmodel/server/kivcurrencycache.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivserversummaries.h"
#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/ncmn/osutil.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserver_test {

class ServerTest : public CKivEmbeddedFixture
{
protected:
    // The cast gives access to the message type, which the list's own item type is not asked for.
    // Nothing is checked here, so callers first assert the list's numbers, which proves that the
    // index exists.
    static CKivStatusStruct* Entry(CKivStatusList& list, int index)
    {
        return static_cast<CKivStatusStruct*>(list.GetAt(index));
    }
};

// The texts go into fixed fields of the control record: 30 bytes of password, 15 of locale and 64
// of server name. Longer input is cut silently, null becomes the empty text, and none of these
// setters asks the server for its information.
TEST_F(ServerTest, ControlRecordTextsAreCutToTheirFieldsWithoutSplittingACharacter)
{
    CKivServer server;
    server.SetPassword("0123456789012345678901234567890123456789");
    EXPECT_STREQ(server.GetPassword(), "012345678901234567890123456789");

    // 28 ASCII bytes, then a two-byte character that would end at byte 30 and one that
    // would not fit.
    const std::string twoByte = "\xC3\xA9";
    // The first two-byte character fills bytes 29 and 30 and is kept. The second would need bytes
    // 31 and 32, so it is dropped whole. The 40 digits above are cut at the same 30 bytes.
    server.SetPassword((std::string(28, 'a') + twoByte + twoByte).c_str());
    EXPECT_EQ(std::string(server.GetPassword()), std::string(28, 'a') + twoByte);

    server.SetLocale("en_US.UTF-8@currency=EUR");
    EXPECT_STREQ(server.GetLocale(), "en_US.UTF-8@cur");
    const CKivControlStruct* control = server.GetControl();
    // The kept locale text is 15 bytes long, so index 15 is its terminator; the loop wants that
    // byte and the rest of the field to be zero.
    for (std::size_t i = 15; i < sizeof control->locale; ++i) {
        ASSERT_EQ(control->locale[i], 0) << i;
    }

    server.SetServerName(std::string(80, 's').c_str());
    EXPECT_EQ(std::strlen(server.GetServerName()), 64u);
    server.SetUser(nullptr);
    EXPECT_STREQ(server.GetUser(), "");
    EXPECT_EQ(Calls("GetServerInfo"), 0u);
}

// The client API is handed the server object as its control record.
TEST_F(ServerTest, TheServerObjectBeginsWithItsControlRecord)
{
    CKivServer server;
    // Both addresses are compared as void pointers. If the record is a base class, comparing typed
    // pointers would let the compiler adjust the address, and the check would hold at any offset.
    EXPECT_EQ(static_cast<void*>(server.GetControl()), static_cast<void*>(&server));
}

// A part runs on the connection it is a base of: none can be made, copied (sliced off a
// connection) or destroyed on its own, where KivServerOf would name a connection that is not there.
template <class... Parts>
constexpr bool kPartsStandOnlyInAConnection = ((!std::is_default_constructible_v<Parts>
    && !std::is_copy_constructible_v<Parts> && !std::is_move_constructible_v<Parts>
    && !std::is_copy_assignable_v<Parts> && !std::is_destructible_v<Parts>) && ...);

TEST_F(ServerTest, APartStandsOnlyInsideAConnection)
{
    // Checked at compile time: a listed part that gains a public destructor or copy assignment
    // stops the build instead of failing a run. A new part is covered only once it is added to
    // this list.
    static_assert(kPartsStandOnlyInAConnection<CKivServerNamesPart, CKivServerFormNamesPart, CKivServerInfoPart,
        CKivServerDistNamesPart, CKivServerFieldsPart, CKivServerEntryPart, CKivServerValuesPart,
        CKivServerGroupsPart, CKivServerRolesPart, CKivServerContainersPart, CKivServerActiveLinksPart,
        CKivServerCurrencyPart, CKivServerCommandsPart, CKivServerExportPart, CKivServerChecksumPart,
        CKivServerConfigPagePart>);
    // The connection itself is copied and assigned as a whole.
    static_assert(std::is_copy_constructible_v<CKivServer> && std::is_copy_assignable_v<CKivServer>);
    CKivServer server;
    server.SetServerName("alpha");
    CKivServer copy(server);
    EXPECT_STREQ(copy.GetServerName(), "alpha");
}

TEST_F(ServerTest, ConstructionWithServerAndUserLoadsTheInformationAndVerifiesTheUser)
{
    CKivEmbeddedServer& embedded = MakeServer();
    // The middle flag differs from its neighbours, so GetVerifyFlag2 below would show a mix-up in
    // their order.
    embedded.Lock()->SetUserFlags("demo", 1, 0, 1);
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("8.2.3"));
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_ALIAS, CKivEmbeddedValue::Text("alpha-alias"));

    CKivServer server("alpha", "demo", "secret", 11, 22, "token");
    EXPECT_TRUE(server.IsInfoLoaded());
    EXPECT_EQ(Calls("GetServerInfo"), 1u);
    EXPECT_EQ(Calls("VerifyUser"), 1u);
    EXPECT_EQ(server.GetControl()->sessionWord1, 11);
    EXPECT_EQ(server.GetControl()->sessionWord2, 22);
    EXPECT_STREQ(server.GetControl()->authentication, "token");
    EXPECT_EQ(server.GetMajorVersion(), 8u);
    EXPECT_EQ(server.GetPatchVersion(), 3u);
    EXPECT_EQ(server.GetVerifyFlag2(), 0);
    EXPECT_EQ(server.GetAliasName(), "alpha-alias");
    EXPECT_EQ(server.GetPlatform(), 1);
    EXPECT_EQ(server.GetPlatformText(), "Linux");
    EXPECT_EQ(server.GetLastStatus()->GetCount(), 0);
    // Loaded information is not probed again.
    EXPECT_TRUE(server.IsVersion4OrLater());
    EXPECT_EQ(Calls("GetServerInfo"), 1u);

    // With the server or the user missing, the constructor does not ask for the information: the
    // count below is still the one call of the first connection.
    CKivServer empty(nullptr, nullptr, nullptr, 0, 0, nullptr);
    CKivServer noUser("alpha", nullptr, "secret");
    EXPECT_FALSE(empty.IsInfoLoaded());
    EXPECT_FALSE(noUser.IsInfoLoaded());
    EXPECT_EQ(Calls("GetServerInfo"), 1u);
}

// One limit of the server and the outcome of the probe. The probe asks for 36, 35, 34, 32, 29, 20,
// 19, 11 and then 9 items until a request is answered. A server that gives 33 refuses the first
// three and answers the fourth, so 32 items are read in 4 tries. One that gives 8 refuses all
// nine, and nothing is loaded.
struct ProbeCase
{
    std::size_t answered; // items the server gives per request
    int count;            // items the probe reads
    std::size_t tries;
};

TEST_F(ServerTest, TheProbeFallsBackToFewerItemsAndStoresWhatItsCountCovers)
{
    const ProbeCase cases[] = {
        {36, 36, 1}, {35, 35, 2}, {34, 34, 3}, {33, 32, 4}, {32, 32, 4}, {29, 29, 5},
        {20, 20, 6}, {19, 19, 7}, {11, 11, 8}, {10, 9, 9}, {9, 9, 9}, {8, 0, 9},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.answered);
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        embedded.Lock()->SetInfoAnswerLimit(c.answered);
        // These values differ from what the connection reports without the items (3, "Distributed
        // Pool", 0, 1 and 0), so each check below tells whether its item was read. At a limit of
        // 10 the probe settles on 9 items, and number 101 stays 3.
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_NUMBER_101, CKivEmbeddedValue::Integer(7));        // from 11 items
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_DIST_POOL_FORM, CKivEmbeddedValue::Text("Pool Form"));  // from 29
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_CURRENCY_REFRESH, CKivEmbeddedValue::Integer(15));       // from 32
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_PREF_SERVER, CKivEmbeddedValue::Integer(0));        // from 35
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_NUMBER_54, CKivEmbeddedValue::Integer(9));         // 36 only

        CKivServer server("alpha", "demo", "secret");
        // Counted before the accessors are used: on a connection without loaded information an
        // accessor may probe again, which would add to the tries.
        EXPECT_EQ(Calls("GetServerInfo"), c.tries);
        EXPECT_EQ(server.IsInfoLoaded(), c.count >= 9);
        EXPECT_EQ(server.GetInfo().GetNumber(KIV_SERVER_INFO_NUMBER_101), c.count >= 11 ? 7 : 3);
        EXPECT_STREQ(server.GetPoolFormName(), c.count >= 29 ? "Pool Form" : "Distributed Pool");
        EXPECT_EQ(server.GetCurrencyRefreshMinutes(), c.count >= 32 ? 15 : 0);
        EXPECT_EQ(server.GetPrefServerOption(), c.count >= 35 ? 0 : 1);
        EXPECT_EQ(server.GetInfo().GetNumber(KIV_SERVER_INFO_NUMBER_54), c.count == 36 ? 9 : 0);
        // Every try but the last answered message 123; none of it stays.
        EXPECT_EQ(server.GetLastStatus()->GetCount(), 0);

        // The item read returns how many items it got, and 0 with an empty list when even 9 are
        // refused. The caller owns the list's contents and frees them after the check.
        KivServerInfoList items{};
        EXPECT_EQ(server.GetServerInfoItems(&items), c.count);
        EXPECT_EQ(items.numItems, static_cast<uint32_t>(c.count));
        ClientApiFreeServerInfoList(&items, false);
    }
}

// The preference-server option as the server reports it, and the server flag, which copies carry.
TEST_F(ServerTest, KeepsThePreferenceServerOptionAndTheServerFlag)
{
    CKivEmbeddedServer& embedded = MakeServer();
    embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_PREF_SERVER, CKivEmbeddedValue::Integer(2));
    CKivServer server("alpha", "demo", "secret");
    EXPECT_EQ(server.GetPrefServerOption(), 2);
    EXPECT_EQ(server.GetServerFlag(), 0);
    server.ClearServerFlag(0);
    EXPECT_EQ(server.GetServerFlag(), 0);
    // Despite its name the method stores its argument: after 5 the flag reads 5, and after 0 it
    // reads 0.
    server.ClearServerFlag(5);
    CKivServer copy(server);
    CKivServer assigned(nullptr, nullptr, nullptr, 0, 0, nullptr);
    assigned = server;
    EXPECT_EQ(copy.GetServerFlag(), 5);
    EXPECT_EQ(assigned.GetServerFlag(), 5);
    EXPECT_EQ(assigned.GetPrefServerOption(), 2);
}

TEST_F(ServerTest, TheProbeKeepsEachMessageOnceAndNeverMessage123)
{
    CKivEmbeddedServer& embedded = MakeServer();
    const std::vector<CKivEmbeddedStatus> refusal = {
        {2, 123, "unknown item", ""}, {1, 501, "slow server", ""}};
    // Each FailNext is used up by one call, in the order queued. The requests for 36 and 35 items
    // are refused and the third is answered, which makes the three calls counted below.
    embedded.FailNext("GetServerInfo", 2, refusal);
    embedded.FailNext("GetServerInfo", 2, refusal);
    // A result of 1 is a warning, so the login still succeeds. Message 501 has now come three
    // times, twice from the probe and once from here, and must be kept once; 502 is new and
    // follows it.
    embedded.FailNext("VerifyUser", 1, {{1, 501, "slow server", ""}, {0, 502, "welcome", ""}});

    CKivServer server("alpha", "demo", "secret");
    EXPECT_TRUE(server.IsInfoLoaded());
    EXPECT_EQ(Calls("GetServerInfo"), 3u);
    EXPECT_EQ(Numbers(*server.GetLastStatus()), (std::vector<int32_t>{501, 502}));
}

// Message 123 is what makes the probe try again with fewer items. Any other failure, here 8800,
// ends it after one request, and the user is not verified either.
TEST_F(ServerTest, TheProbeEndsAtAFailureWithoutMessage123)
{
    MakeServer().FailNext("GetServerInfo", 2, {{2, 8800, "down", ""}});
    CKivServer server("alpha", "demo", "secret");
    EXPECT_FALSE(server.IsInfoLoaded());
    EXPECT_EQ(Calls("GetServerInfo"), 1u);
    EXPECT_EQ(Calls("VerifyUser"), 0u);
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{8800});

    // Every accessor of the information retries until a probe succeeds.
    EXPECT_EQ(server.GetMajorVersion(), 7u);
    EXPECT_TRUE(server.IsInfoLoaded());
    EXPECT_EQ(server.GetLastStatus()->GetCount(), 0);
    server.GetMajorVersion();
    EXPECT_EQ(Calls("GetServerInfo"), 2u);
}

TEST_F(ServerTest, RefusedLoginsAndInjectedFailuresComeBackWithTheServersStatus)
{
    struct Case
    {
        const char* label;
        const char* server;
        const char* password;
        // Empty where the server name or the password is enough to cause the refusal. Otherwise it
        // queues a failure before the connection is made, since the constructor already logs in.
        // Whether it is set also decides below if a second login succeeds.
        std::function<void(CKivEmbeddedServer&)> arm;
        int32_t message;
    };
    const Case cases[] = {
        {"wrong password", "alpha", "wrong", nullptr, 173},
        {"unknown server", "omega", "secret", nullptr, KIV_EMBEDDED_MSG_NO_SERVER},
        {"injected verification failure", "alpha", "secret",
            [](CKivEmbeddedServer& s) { s.FailNext("VerifyUser", 2, {{2, 8801, "user locked", ""}}); },
            8801},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        if (c.arm) {
            c.arm(embedded);
        }
        CKivServer server(c.server, "demo", c.password);
        EXPECT_FALSE(server.IsInfoLoaded());
        ASSERT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{c.message});
        EXPECT_EQ(Entry(*server.GetLastStatus(), 0)->GetMessageType(), 2u);

        // The armed failure is spent; the refused logins stay refused.
        CKivStatusList status;
        // This login writes to the caller's list. On success the list must be empty, and on a
        // repeated refusal it holds the same single message again.
        const bool verified = server.VerifyUser(&status, nullptr, nullptr, nullptr);
        EXPECT_EQ(verified, c.arm != nullptr);
        EXPECT_EQ(server.IsVerified(), verified);
        EXPECT_EQ(Numbers(status), verified ? std::vector<int32_t>{} : std::vector<int32_t>{c.message});
    }
}

struct VersionCase
{
    const char* text;
    int32_t major;
    int32_t minor;
    // Unsigned, yet a number that is too large saturates at 2147483647, the signed limit, and not
    // at 4294967295.
    uint32_t patch;
    bool atLeast4;
    bool above44;
    bool above50;
};

TEST_F(ServerTest, VersionTextsGiveTheVersionNumbers)
{
    // Missing parts count as 0, so "7" is 7.0.0. The two "above" checks are strict and compare
    // major and minor together: 4.4 is not above 4.4 but 4.5 is, and 5.0 is not above 5.0 but 5.1
    // is. Version 4 itself passes the "or later" check.
    const VersionCase cases[] = {
        {"7", 7, 0, 0, true, true, true},
        {"7.1", 7, 1, 0, true, true, true},
        {"4.4", 4, 4, 0, true, false, false},
        {"4.5", 4, 5, 0, true, true, false},
        {"5.0", 5, 0, 0, true, true, false},
        {"5.1.2", 5, 1, 2, true, true, true},
        {"3.2", 3, 2, 0, false, false, false},
        // Numbers past 32 bits saturate, as the 32-bit run-time reads them; none wraps to 1.
        {"4294967297.4294967298.4294967299", INT32_MAX, INT32_MAX, 2147483647u, true, true, true},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.text);
        CKivEmbeddedDirectory::Instance().Reset();
        MakeServer().Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(c.text));
        CKivServer server("alpha", "demo", "secret");
        // Starting at -1, which no case expects, shows whether GetVersion wrote both numbers.
        int32_t major = -1;
        int32_t minor = -1;
        server.GetVersion(&major, &minor);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(server.GetPatchVersion(), c.patch);
        EXPECT_EQ(server.IsVersion4OrLater(), c.atLeast4);
        EXPECT_EQ(server.IsVersionAbove44(), c.above44);
        EXPECT_EQ(server.IsVersionAbove50(), c.above50);
    }
}

TEST_F(ServerTest, PlatformAndTextItemsFollowTheirRules)
{
    struct Case
    {
        CKivEmbeddedValue platform;
        int32_t expected;
        const char* text;
    };
    // A text naming Windows gives platform 2 and leaves the platform text empty. Another text
    // gives 1 and is kept, and an item without a value gives 1 with an empty text.
    const Case cases[] = {
        {CKivEmbeddedValue::Text("Microsoft Windows Server 2019"), 2, ""},
        {CKivEmbeddedValue::Text("Solaris"), 1, "Solaris"},
        {CKivEmbeddedValue{}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_PLATFORM, c.platform);
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_DIST_MAP_FORM, CKivEmbeddedValue::Integer(5)); // not a text: left alone
        // A server time of 1000 lies far behind the present clock, so the offset comes out large
        // and positive. The exact figure changes with the time of the run, hence the check for a
        // lower bound; a raw 1000 taken as the offset would fail it.
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_SERVER_TIME, CKivEmbeddedValue{7, 1000, {}});
        CKivServer server("alpha", "demo", "secret");
        EXPECT_EQ(server.GetPlatform(), c.expected);
        EXPECT_EQ(server.GetPlatformText(), c.text);
        EXPECT_FALSE(server.HasDistributedServerInfo());
        EXPECT_STREQ(server.GetDistMapFormName(), "");
        EXPECT_GT(server.GetServerTimeOffset(), 1000);
    }
}

// Below version 4.0 a refused login is tried once more with the locale cleared, and if that is
// refused too, the message is turned from type 2 into type 1 and the information still counts as
// loaded. From 4.0 on, the first refusal is final.
TEST_F(ServerTest, OldServersCountARepeatedLoginFailureAsAWarning)
{
    struct Case
    {
        const char* version;
        bool loaded;
        std::size_t verifications;
    };
    const Case cases[] = {{"3.9", true, 2}, {"4.0", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text(c.version));
        // Queued twice so that the retry meets the same refusal. For "3.9" both are used, yet 173
        // is kept once; for "4.0" the second is never reached.
        embedded.FailNext("VerifyUser", 2, {{2, 173, "locale refused", ""}});
        embedded.FailNext("VerifyUser", 2, {{2, 173, "locale refused", ""}});

        // Without a server name the constructor does not probe, which leaves room to set the
        // locale before LoadServerInfo makes the first login.
        CKivServer server(nullptr, "demo", "secret");
        server.SetServerName("alpha");
        server.SetLocale("de_DE");
        EXPECT_EQ(server.LoadServerInfo(), c.loaded);
        EXPECT_EQ(Calls("VerifyUser"), c.verifications);
        ASSERT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{173});
        EXPECT_EQ(Entry(*server.GetLastStatus(), 0)->GetMessageType(), c.loaded ? 1u : 2u);
        // The retry goes without the locale.
        EXPECT_STREQ(server.GetLocale(), c.loaded ? "" : "de_DE");
    }
}

TEST_F(ServerTest, VerifyUserReplacesTheCallersStatusAndWritesTheFlags)
{
    CKivEmbeddedServer& embedded = MakeServer();
    embedded.Lock()->SetUserFlags("demo", 1, 1, 0);
    CKivServer server("alpha", "demo", "secret");
    // Armed after the construction, because the constructor's own login would otherwise use it up.
    // It is a warning, so VerifyUser returns true and still hands the message over.
    embedded.FailNext("VerifyUser", 1, {{1, 9001, "password expires soon", ""}});

    CKivStatusList status;
    status.AddStatus(1, 2);
    // The flags begin at 9, a value the server was not given, so a flag that was not written would
    // show.
    char flags[3] = {9, 9, 9};
    EXPECT_TRUE(server.VerifyUser(&status, &flags[0], &flags[1], &flags[2]));
    EXPECT_TRUE(server.IsVerified());
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{9001});
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[2], 0);
}

TEST_F(ServerTest, LastStatusIsReplacedBySetAndExtendedByAppend)
{
    CKivServer server;
    // Builds a status list in the API's own form, one warning for each number, with its contents
    // allocated as if a call had returned it.
    auto apiList = [](std::vector<int32_t> numbers) {
        KivStatusList list{};
        std::vector<CKivEmbeddedStatus> entries;
        for (int32_t n : numbers) {
            entries.push_back({1, n, "text " + std::to_string(n), ""});
        }
        KivEmbeddedPutStatus(entries, &list);
        return list;
    };
    KivStatusList first = apiList({10, 11});
    KivStatusList second = apiList({12});
    KivStatusList third = apiList({12, 13, 13});
    EXPECT_TRUE(server.SetLastStatus(&first));
    EXPECT_TRUE(server.SetLastStatus(&second));
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{12});
    // Append drops repeats both against the kept messages and within the new list: 12 is already
    // there and the second 13 repeats the first, so {12} and {12, 13, 13} give {12, 13}.
    EXPECT_TRUE(server.AppendLastStatus(&third));
    EXPECT_EQ(Numbers(*server.GetLastStatus()), (std::vector<int32_t>{12, 13}));
    // Set and Append take over the contents and leave the lists passed in empty, so this test has
    // nothing to free. A null list is refused, and the two kept messages stay.
    EXPECT_EQ(first.numItems + second.numItems + third.numItems, 0u);
    EXPECT_FALSE(server.SetLastStatus(nullptr));
    EXPECT_EQ(server.GetLastStatus()->GetCount(), 2);
}

TEST_F(ServerTest, InfoItem208GivesItsLowestByteAndFreesWhatItRead)
{
    struct Case
    {
        bool present;
        int32_t value;
        bool expected;
        int32_t stored;
    };
    // The number is stored whole, but the answer looks at its lowest byte alone: 0x101 ends in 01
    // and gives true, 0x100 ends in 00 and gives false although it is not zero. A missing item
    // gives false and stores 0.
    const Case cases[] = {{true, 0x101, true, 0x101}, {true, 0x100, false, 0x100}, {false, 0, false, 0}};
    for (const Case& c : cases) {
        CKivEmbeddedDirectory::Instance().Reset();
        CKivEmbeddedServer& embedded = MakeServer();
        // The item is changed after the connection is made, so the expected value can come only
        // from the read that LoadInfoItem208 makes itself.
        CKivServer server("alpha", "demo", "secret");
        if (c.present) {
            embedded.Lock()->SetInfoItem(KIV_SERVER_INFO_FLAG_208, CKivEmbeddedValue::Integer(c.value));
        } else {
            embedded.Lock()->RemoveInfoItem(KIV_SERVER_INFO_FLAG_208);
        }
        EXPECT_EQ(server.LoadInfoItem208(), c.expected);
        EXPECT_EQ(server.GetInfo().GetNumber(KIV_SERVER_INFO_FLAG_208), c.stored);
        EXPECT_EQ(KivApiOutstandingBlocks(), 0u);
    }
}

TEST_F(ServerTest, ServerItemProbeRunsOnceAndDropsMessage665)
{
    CKivEmbeddedServer& embedded = MakeServer();
    CKivServer server("alpha", "demo", "secret");
    // A warning counts as an answer. Of its two messages 665 is dropped and 9002 stays in the last
    // status. The second probe returns the remembered result, so one call is counted.
    embedded.FailNext("QueryServerItems", 1, {{0, 665, "items", ""}, {1, 9002, "partial", ""}});
    EXPECT_TRUE(server.ProbeServerItem5());
    EXPECT_TRUE(server.IsServerItemsAnswered());
    EXPECT_EQ(Numbers(*server.GetLastStatus()), std::vector<int32_t>{9002});
    EXPECT_TRUE(server.ProbeServerItem5());
    EXPECT_EQ(Calls("QueryServerItems"), 1u);

    // A second connection is needed here, as the first remembers its answer and would not call the
    // server again.
    CKivServer failing("alpha", "demo", "secret");
    embedded.FailNext("QueryServerItems", 2, {{2, 8802, "no items", ""}});
    EXPECT_FALSE(failing.ProbeServerItem5());
    EXPECT_FALSE(failing.IsServerItemsAnswered());
    EXPECT_EQ(Numbers(*failing.GetLastStatus()), std::vector<int32_t>{8802});
}

// Copying and assigning take over the control record and the loaded information, so neither probes
// again. What belongs to one object stays with it: a copy starts with an empty status, an assigned
// connection keeps the status it had, and each currency cache points to its own connection.
TEST_F(ServerTest, CopiesCarryWhatWasLearntButNoCachesOrStatus)
{
    MakeServer().Lock()->SetInfoItem(KIV_SERVER_INFO_VERSION, CKivEmbeddedValue::Text("6.3"));
    CKivServer original("alpha", "demo", "secret", 3, 4, "auth");
    original.GetLastStatus()->AddStatus(1, 2);

    CKivServer copy(original);
    EXPECT_EQ(std::memcmp(copy.GetControl(), original.GetControl(), sizeof(CKivControlStruct)), 0);
    EXPECT_TRUE(copy.IsInfoLoaded());
    EXPECT_EQ(copy.GetMajorVersion(), 6u);
    EXPECT_EQ(copy.GetLastStatus()->GetCount(), 0);
    EXPECT_FALSE(copy.HasValidCache());
    // A cache that was copied along would still name the original, and would point to a destroyed
    // object once the original is gone.
    EXPECT_EQ(copy.GetCurrencyCache()->GetServer(), &copy);
    EXPECT_EQ(Calls("GetServerInfo"), 1u);

    CKivServer target;
    target.GetLastStatus()->AddStatus(2, 2);
    target = original;
    EXPECT_STREQ(target.GetServerName(), "alpha");
    EXPECT_EQ(target.GetMajorVersion(), 6u);
    EXPECT_EQ(Numbers(*target.GetLastStatus()), std::vector<int32_t>{2});
    EXPECT_EQ(target.GetCurrencyCache()->GetServer(), &target);

    // Assigning through the reference is a self-assignment; it must leave the record intact, so
    // the user is still "demo".
    CKivServer& self = target;
    target = self;
    EXPECT_STREQ(target.GetUser(), "demo");
    EXPECT_EQ(original.GetCurrencyCache()->GetServer(), &original);
}

// Containers of each kind that count how many of them are alive.
int g_alive = 0;

// The override compiles only if Base has a virtual destructor, so a delete through a base pointer
// also reaches the decrement. The compiler's own copy constructor would not count up, so objects
// are made with new and not copied.
template <class Base>
class Counted : public Base
{
public:
    Counted() { ++g_alive; }
    ~Counted() override { --g_alive; }
};

// A summary may stand in both lists of its kind, the one for false and the one for true, and must
// still be deleted once when the connection goes. The form summary and the guide are each put into
// both.
TEST_F(ServerTest, DestroyingAServerDeletesEachSummaryOnce)
{
    auto server = std::make_unique<CKivServer>();
    CKivObjectSummaryStruct name;
    name.SetName("form one");
    ASSERT_TRUE(server->GetSummaries().GetFormSummaries(false).Add(&name));
    ASSERT_TRUE(server->GetSummaries().GetFormSummaries(true).Adopt(server->GetSummaries().GetFormSummaries(false).GetItem(0)));
    auto* guide = new Counted<CKivContainer>;
    ASSERT_TRUE(server->GetSummaries().GetGuideSummaries(false).AddItemPtr(guide));
    ASSERT_TRUE(server->GetSummaries().GetGuideSummaries(true).AddItemPtr(guide));
    ASSERT_TRUE(server->GetSummaries().GetWebServiceSummaries(false).AddItemPtr(new Counted<CKivWebService>));
    // Two, not three: the guide was added twice but is one object, and the web service is the
    // other.
    EXPECT_EQ(g_alive, 2);

    // A copy starts with empty summaries; an assigned server keeps its own.
    CKivServer copy(*server);
    EXPECT_EQ(copy.GetSummaries().GetGuideSummaries(false).GetCount(), 0);
    auto target = std::make_unique<CKivServer>();
    // Brings the count to three. Assignment must neither delete this summary nor bring in those of
    // the other connection, otherwise two connections would own the same objects.
    auto* own = new Counted<CKivApplication>;
    ASSERT_TRUE(target->GetSummaries().GetAppSummaries(false).AddItemPtr(own));
    *target = *server;
    EXPECT_EQ(target->GetSummaries().GetGuideSummaries(false).GetCount(), 0);
    ASSERT_EQ(target->GetSummaries().GetAppSummaries(false).GetCount(), 1);
    EXPECT_EQ(target->GetSummaries().GetAppSummaries(false).GetItem(0), own);
    // Deletes the guide and the web service, which takes the count from three to one. The copy
    // made above is still alive but holds no summaries; the one left belongs to the target and
    // goes with it.
    server.reset();
    EXPECT_EQ(g_alive, 1);
    target.reset();
    EXPECT_EQ(g_alive, 0);
}

}  // namespace kivserver_test
