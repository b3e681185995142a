// The message catalogue set and changed on one thread while others build status texts.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivserverlist.h"
#include "platform/ncmn/osutil.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/threadedsuite.h"

namespace messagecatalog_stress_test {

// Runs one writer against four readers of the shared message catalogue. The main thread keeps
// switching the catalogue's source between a server, a server list and neither, while each reader
// adds a status and checks its text. Either the server's text or the local one is right, since a
// switch can fall at any moment.
constexpr int32_t kNumber = 402;

class MessageCatalogStressTest : public CKivEmbeddedFixture
{
protected:
    void TearDown() override
    {
        // The loop's last pass, i = 199, leaves the server list set (199 % 3 is 1), and the
        // catalogue outlives the test, so both sources are cleared.
        CKivMessageCatalog::Instance()->SetServer(nullptr);
        CKivMessageCatalog::Instance()->SetServerList(nullptr);
        CKivEmbeddedFixture::TearDown();
    }
};

VORLIX_THREADED_SUITE(MessageCatalogStressTest);

TEST_F(MessageCatalogStressTest, SettingTheCatalogueWhileThreadsAddStatuses)
{
    CKivEmbeddedProp text;
    text.dataType = KIV_DATA_TYPE_CHAR;
    text.text = "from the server";
    MakeServer().Lock()->GetObjectValues().Set({0, std::to_string(kNumber), 0}, text, 0);
    CKivServer server("alpha", "demo", "secret");
    CKivServerList servers;
    EXPECT_TRUE(servers.Add(new CKivServer("alpha", "demo", "secret")));
    CGNString local;
    OSLoadString(local, kNumber);

    std::atomic<bool> done{false};
    std::vector<std::thread> builders;
    for (int t = 0; t < 4; ++t) {
        builders.emplace_back([&] {
            // Runs at least 50 rounds and goes on until the writer has finished, whichever comes
            // later.
            for (int i = 0; i < 50 || !done; ++i) {
                CKivStatusList status;
                ASSERT_TRUE(status.AddStatus(kNumber, 2));
                const std::string got = status.GetAt(0)->GetMessageText();
                ASSERT_TRUE(got == "from the server" || got == local.CStr()) << got;
            }
        });
    }
    CKivMessageCatalog* catalog = CKivMessageCatalog::Instance();
    // The source goes round in threes: the server alone, the list alone, then neither.
    for (int i = 0; i < 200; ++i) {
        catalog->SetServer(i % 3 == 0 ? &server : nullptr);
        catalog->SetServerList(i % 3 == 1 ? &servers : nullptr);
    }
    // Must come before the joins, or the readers would loop for good.
    done = true;
    for (std::thread& builder : builders) {
        builder.join();
    }
}

}  // namespace messagecatalog_stress_test
