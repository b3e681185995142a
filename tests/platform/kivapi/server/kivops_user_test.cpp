// The user list: registered and connected users with their licences.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_user.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_user_test {

// Fills one server with three users who differ in what a list can show: ann holds both licences
// she is registered for, bob is connected without holding his, and cid has nothing but a password.
// The name "demo", which the registered list also answers, is not put in here. The expected texts
// in the tests below are derived from these values, so a change here has to be carried over to
// them.
class EmbeddedUsersTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        // The handle lives until SetUp returns, so all three users go in through one Lock, and it
        // is gone before a test makes its first API call.
        auto model = MakeServer().Lock();
        CKivEmbeddedUser ann{"pw"};
        // Each licence is tag, registered type, type held at present and an optional pool. Ann
        // holds what she is registered for, so a connected listing prints "1.1.1." for the first
        // and "2.2.2.Search" for the second.
        ann.licenses = {{KIV_LICENSE_TAG_WRITE, KIV_LICENSE_TYPE_FIXED, KIV_LICENSE_TYPE_FIXED},
            {KIV_LICENSE_TAG_FULL_TEXT, KIV_LICENSE_TYPE_FLOATING, KIV_LICENSE_TYPE_FLOATING, "Search"}};
        ann.notifyMechanism = KIV_NOTIFY_EMAIL;
        ann.email = "ann@example.org";
        ann.connected = true;
        ann.connectTime = 1700000000;
        ann.lastAccess = 1700000100;
        model->PutUser("ann", ann);
        CKivEmbeddedUser bob{"pw"};
        // Connected, but working as a reader: no floating licence was free.
        bob.licenses = {{KIV_LICENSE_TAG_WRITE, KIV_LICENSE_TYPE_FLOATING, KIV_LICENSE_TYPE_NONE, "Sales"}};
        bob.notifyMechanism = KIV_NOTIFY_NOTIFIER;
        bob.connected = true;
        bob.connectTime = 1700000200;
        bob.lastAccess = 1700000300;
        model->PutUser("bob", bob);
        // With every other field left at its default, this user shows how a list answers missing
        // parts: no licences, zero times and an empty address.
        model->PutUser("cid", CKivEmbeddedUser{"pw"});
    }

    // The user list as one line per user: name, licences (tag.type.held.pool), connect and last
    // access times, notification mechanism and e-mail address.
    static std::vector<std::string> Describe(const KivUserList& list)
    {
        std::vector<std::string> lines;
        for (uint32_t i = 0; i < list.numItems; ++i) {
            const KivUserInfoStruct& user = list.userList[i];
            std::string line = user.userName;
            for (uint32_t j = 0; j < user.licenseInfo.numItems; ++j) {
                const KivLicenseInfoStruct& license = user.licenseInfo.licenseInfoList[j];
                line += " " + std::to_string(license.licenseTag) + "." + std::to_string(license.licenseType) + "."
                    + std::to_string(license.currentLicenseType) + "." + license.licensePool;
            }
            // A null address and an empty one print differently, as "null" and "<>", because the
            // kinds of list differ in exactly this.
            line += " | " + std::to_string(user.connectTime) + "/" + std::to_string(user.lastAccess) + " | "
                + std::to_string(user.defaultNotifyMech) + " "
                + (user.emailAddr != nullptr ? "<" + std::string(user.emailAddr) + ">" : "null");
            lines.push_back(line);
        }
        return lines;
    }
};

// One request and its answer: who logs in, which kind of list is asked for, and the Describe lines
// expected in that order.
struct KindCase
{
    const char* label;
    const char* user;
    uint32_t kind;
    std::vector<std::string> users;
};

// The same user reads differently by kind. The current list has times and held licences but no
// notification data (mechanism 0, null address). The registered list has the notification data,
// with times and held types at 0. A caller's own entry has both, and falls back to zero times when
// the caller is not connected.
TEST_F(EmbeddedUsersTest, EachListKindAnswersItsUsersWithTheirLicences)
{
    const KindCase cases[] = {
        {"current", "demo", KIV_USER_LIST_CURRENT,
            {"ann 1.1.1. 2.2.2.Search | 1700000000/1700000100 | 0 null",
                "bob 1.2.0.Sales | 1700000200/1700000300 | 0 null"}},
        {"registered", "demo", KIV_USER_LIST_REGISTERED,
            {"ann 1.1.0. 2.2.0.Search | 0/0 | 2 <ann@example.org>", "bob 1.2.0.Sales | 0/0 | 1 <>",
                "cid | 0/0 | 0 <>", "demo | 0/0 | 0 <>"}},
        {"the caller, connected", "ann", KIV_USER_LIST_MYSELF,
            {"ann 1.1.1. 2.2.2.Search | 1700000000/1700000100 | 2 <ann@example.org>"}},
        {"the caller, not connected", "cid", KIV_USER_LIST_MYSELF, {"cid | 0/0 | 0 <>"}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Users from SetUp share the password "pw", while "demo" has its own. The comparison goes
        // through std::string because two char pointers would be compared by address.
        CKivControlStruct control = Control("alpha", c.user, c.user == std::string("demo") ? "secret" : "pw");
        KivUserList list{};
        KivStatusList status{};
        ASSERT_EQ(ClientApiGetListUser(&control, c.kind, 0, &list, &status), 0);
        EXPECT_EQ(status.numItems, 0u);
        EXPECT_EQ(Describe(list), c.users);
        // The record is on the stack, so false releases only what it points to. The count and
        // pointer are reset as well, which keeps a later loop over the list from reading released
        // users.
        ClientApiFreeLicenseList(&list, false);
        EXPECT_EQ(list.numItems, 0u);
        EXPECT_EQ(list.userList, nullptr);
    }
    // The list record itself may come from the API's heap too.
    CKivControlStruct control = Control();
    auto* list = KivApiNew<KivUserList>();
    KivStatusList status{};
    ASSERT_EQ(ClientApiGetListUser(&control, KIV_USER_LIST_REGISTERED, 0, list, &status), 0);
    // With true the record goes too, so it must come from KivApiNew and must not be read
    // afterwards. That is why nothing is checked on it here.
    ClientApiFreeLicenseList(list, true);
    ClientApiFreeLicenseList(nullptr, true);
}

// One refusal: fault asks for an armed failure before the call, and message is the number expected
// in the single status entry.
struct RefusedCase
{
    const char* label;
    CKivControlStruct control;
    uint32_t kind;
    bool fault;
    int32_t message;
};

TEST_F(EmbeddedUsersTest, ARefusedListIsEmpty)
{
    const RefusedCase cases[] = {
        {"unknown kind", Control(), 3, false, KIV_EMBEDDED_MSG_BAD_USER_LIST},
        {"unknown server", Control("beta"), KIV_USER_LIST_CURRENT, false, KIV_EMBEDDED_MSG_NO_SERVER},
        {"wrong password", Control("alpha", "ann", "wrong"), KIV_USER_LIST_CURRENT, false, KIV_MSG_LOGIN_FAILED},
        {"fault switch", Control(), KIV_USER_LIST_CURRENT, true, 8901},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.fault) {
            // Armed only for its own case and right before the call. The 2 is what the call then
            // returns, and 8901 is the number that must come through to the caller's status
            // unchanged.
            CKivEmbeddedDirectory::Instance().FindServer("alpha")->FailNext("GetListUser", 2, {{2, 8901, "refused", ""}});
        }
        CKivControlStruct control = c.control;
        // The count starts at 7 over a null pointer, so the test sees whether a refused call
        // resets it. A caller that looped over a count left standing would read through null.
        KivUserList list{7, nullptr};
        KivStatusList status{};
        EXPECT_EQ(ClientApiGetListUser(&control, c.kind, 0, &list, &status), 2);
        EXPECT_EQ(list.numItems, 0u);
        ASSERT_EQ(status.numItems, 1u);
        EXPECT_EQ(status.statusList[0].messageNum, c.message);
        // Each round starts with an empty status record of its own, so the entries of this one
        // have to be released before it goes out of scope.
        ClientApiFreeStatusList(&status, false);
    }
}

} // namespace kivops_user_test
