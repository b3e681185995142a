/*
 * Checks where the message catalogue finds its texts when it is pointed at a server or a server
 * list. The tests store texts as object values in embedded servers, attach a client object to the
 * catalogue and ask for numbers through it. What the server cannot supply is compared with the
 * text the local string loader gives for the same number.
 */
#include <string>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivserverlist.h"
#include "platform/ncmn/osutil.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfmessagecatalogserver_test {

constexpr uint32_t kMessageKind = 0;

// The process-wide catalogue pointed at servers for one test.
class MessageCatalogServerTest : public CKivEmbeddedFixture
{
protected:
    void TearDown() override
    {
        // The catalogue outlives the test while the attached servers are locals of the test body,
        // so both pointers are cleared before another test can use them.
        CKivMessageCatalog::Instance()->SetServer(nullptr);
        CKivMessageCatalog::Instance()->SetServerList(nullptr);
        CKivEmbeddedFixture::TearDown();
    }

    static void SetMessage(CKivEmbeddedServer& server, int32_t number, const std::string& text)
    {
        CKivEmbeddedProp value;
        value.dataType = KIV_DATA_TYPE_CHAR;
        value.text = text;
        // The message number is stored as text in the key, so 402 is found under "402".
        server.Lock()->GetObjectValues().Set({kMessageKind, std::to_string(number), 0}, value, 0);
    }

    static std::string Text(int32_t number)
    {
        CGNString text;
        CKivMessageCatalog::Instance()->GetMessageText(text, number);
        return std::string(text);
    }

    static std::string LocalText(int32_t number)
    {
        CGNString text;
        OSLoadString(text, number);
        return std::string(text);
    }
};

TEST_F(MessageCatalogServerTest, ServerNumbersComeFromTheServerAndFallBackToLocalTexts)
{
    CKivEmbeddedServer& embedded = MakeServer();
    SetMessage(embedded, 402, "Server says 402");
    SetMessage(embedded, 8735, "Server says 8735");
    SetMessage(embedded, 9000, "never asked");
    CKivServer server("alpha", "demo", "secret");
    CKivMessageCatalog::Instance()->SetServer(&server);

    EXPECT_EQ(Text(402), "Server says 402");
    EXPECT_EQ(Text(8735), "Server says 8735");
    EXPECT_EQ(Text(108), LocalText(108)) << "no text on the server";
    EXPECT_EQ(Text(9000), LocalText(9000)) << "outside the server's ranges";
    // Numbers 402, 8735 and 108 each cost one read. 9000 costs none, although a text is stored for
    // it, because the range is checked before the server is asked.
    EXPECT_EQ(Calls("GetObjectValue"), 3u);

    // A refused read and a value of another kind fall back as well.
    embedded.FailNext("GetObjectValue", 2, {{2, 8900, "refused", ""}});
    EXPECT_EQ(Text(402), LocalText(402));
    CKivEmbeddedProp number;
    number.dataType = KIV_DATA_TYPE_INTEGER;
    // This overwrites the text of 402 with an integer value: the read itself succeeds, but the
    // result is not a text and cannot be used.
    embedded.Lock()->GetObjectValues().Set({kMessageKind, "402", 0}, number, 0);
    EXPECT_EQ(Text(402), LocalText(402));
}

TEST_F(MessageCatalogServerTest, FromAListTheFirstServerKeepingValuesAnswers)
{
    CKivEmbeddedServer& first = MakeServer("first");
    // The first server reports that it keeps no object values, so it is passed over even though a
    // text for 402 is stored there. The second answers before the third is reached.
    first.Lock()->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(0));
    SetMessage(first, 402, "first");
    SetMessage(MakeServer("second"), 402, "second");
    SetMessage(MakeServer("third"), 402, "third");
    CKivServerList servers;
    for (const char* name : {"first", "second", "third"}) {
        EXPECT_TRUE(servers.Add(new CKivServer(name, "demo", "secret")));
    }
    CKivMessageCatalog::Instance()->SetServerList(&servers);
    EXPECT_EQ(Text(402), "second");

    // None able: the local text.
    for (const char* name : {"second", "third"}) {
        CKivEmbeddedDirectory::Instance().FindServer(name)->Lock()->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(0));
    }
    CKivServerList unable;
    EXPECT_TRUE(unable.Add(new CKivServer("second", "demo", "secret")));
    CKivMessageCatalog::Instance()->SetServerList(&unable);
    EXPECT_EQ(Text(402), LocalText(402));
}

}  // namespace kvfmessagecatalogserver_test
