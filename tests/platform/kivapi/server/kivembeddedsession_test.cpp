#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/server/kivembeddedsession.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivembeddedsession_test {

using EmbeddedSessionTest = CKivEmbeddedFixture;

int32_t FirstMessage(KivStatusList& status)
{
    const int32_t number = status.numItems > 0 ? status.statusList[0].messageNum : 0;
    ClientApiFreeStatusList(&status, false);
    return number;
}

TEST_F(EmbeddedSessionTest, SessionsAreNamedByTheWordsThatInitializeWrites)
{
    CKivControlStruct control = Control();
    KivStatusList status{};
    ASSERT_EQ(ClientApiInitialize(&control, &status), 0);
    EXPECT_NE(control.sessionWord1, 0);
    EXPECT_NE(control.sessionWord2, control.sessionWord1);
    EXPECT_STREQ(control.server, "alpha");
    CKivControlStruct second{};
    ASSERT_EQ(ClientApiInitialize(&second, &status), 0);
    EXPECT_NE(second.sessionWord1, control.sessionWord1);
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 2u);

    // Words in the wrong places, or of an ended session, name no session.
    CKivControlStruct swapped{};
    swapped.sessionWord1 = control.sessionWord2;
    swapped.sessionWord2 = control.sessionWord1;
    EXPECT_EQ(ClientApiSessionStartup(&swapped, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_NO_SESSION);
    ASSERT_EQ(ClientApiTerminate(&control, &status), 0);
    EXPECT_EQ(ClientApiTerminate(&control, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_NO_SESSION);
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 1u);

    // A refused start opens nothing and writes no words.
    CKivEmbeddedSessions::Instance().FailNext("Initialize", 2, {{2, 90, "no licence", ""}});
    CKivControlStruct refused{};
    EXPECT_EQ(ClientApiInitialize(&refused, &status), 2);
    EXPECT_EQ(FirstMessage(status), 90);
    EXPECT_EQ(refused.sessionWord1, 0);
    EXPECT_EQ(CKivEmbeddedSessions::Instance().GetOpenCount(), 1u);
}

TEST_F(EmbeddedSessionTest, VariablesAndOptionsKeepTheValuesSetAndHandOutCopies)
{
    CKivEmbeddedSessions::Instance().SetInitialOption(1957, CKivEmbeddedValue::Text("initial"));
    CKivControlStruct control{};
    KivStatusList status{};
    ASSERT_EQ(ClientApiInitialize(&control, &status), 0);

    KivValueStruct value{};
    ASSERT_EQ(ClientApiGetSessionOption(&control, 1957, &value, &status), 0);
    ASSERT_EQ(value.dataType, static_cast<uint32_t>(KIV_DATA_TYPE_CHAR));
    EXPECT_STREQ(value.u.charVal, "initial");
    ClientApiFreeValue(&value, false);

    KivValueStruct text{};
    text.dataType = KIV_DATA_TYPE_CHAR;
    char words[] = "kept text";
    text.u.charVal = words;
    ASSERT_EQ(ClientApiSetSessionVariable(&control, 12, &text, &status), 0);
    words[0] = 'X';
    ASSERT_EQ(ClientApiGetSessionVariable(&control, 12, &value, &status), 0);
    EXPECT_STREQ(value.u.charVal, "kept text");
    ClientApiFreeValue(&value, false);

    EXPECT_EQ(ClientApiGetSessionVariable(&control, 13, &value, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE);
    EXPECT_EQ(value.dataType, 0u);
    EXPECT_EQ(ClientApiSetSessionOption(&control, 1, nullptr, &status), 2);
    EXPECT_EQ(FirstMessage(status), KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE);
}

}  // namespace kivembeddedsession_test
