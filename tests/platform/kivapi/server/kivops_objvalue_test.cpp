// The values that the embedded server keeps for objects, read one key at a time or as a list,
// and the refusals of these reads.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/kivapi/kivapi.h"
#include "platform/kivapi/kivcalls_objvalue.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivops_objvalue_test {

// Stores two object values with their times on an embedded server and reads them back by key, one
// at a time and as a list. SetUp writes the values straight into the server's model, and the tests
// build matching keys with Key and go through the client calls. A key that has no value is an
// answer, not an error, whereas a missing key or key list is refused.
constexpr uint32_t kHelpText = 2;
constexpr uint32_t kFieldLabel = 5;

class EmbeddedObjectValuesTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        // Keeps the result of Lock() for both writes and lets it go when SetUp ends, before a test
        // calls the server.
        auto model = MakeServer().Lock();
        model->GetObjectValues().Set({kHelpText, "Orders", 0}, CKivEmbeddedValue::Text("The orders"), 100);
        model->GetObjectValues().Set({kFieldLabel, "Orders", 8}, CKivEmbeddedValue::Text("Name"), 200);
    }

    static KivObjectValueKey Key(uint32_t kind, const char* text, uint32_t fieldId = 0)
    {
        KivObjectValueKey key{};
        // The key starts zeroed and one byte less than the buffer is copied, so the text ends in a
        // null even when it is cut.
        std::strncpy(key.keyText, text, sizeof key.keyText - 1);
        key.kind = kind;
        key.fieldId = fieldId;
        return key;
    }

    CKivControlStruct m_control = Control();
};

// Each value answers under its kind, text and field id; a key without one answers the null
// value and the time 0.
TEST_F(EmbeddedObjectValuesTest, EachKeyAnswersItsValueAndTime)
{
    // The second key differs from the first in its field id alone, 9 instead of 8, and must find
    // nothing. Its null answer keeps its place, so values and times line up with the keys.
    KivObjectValueKey keys[] = {Key(kFieldLabel, "Orders", 8), Key(kFieldLabel, "Orders", 9), Key(kHelpText, "Orders")};
    const KivObjectValueKeyList list{3, keys};
    KivValueList values{};
    KivTimestampList times{};
    KivStatusList status{};
    ASSERT_EQ(ClientApiGetObjectValueList(&m_control, &list, &values, &times, &status), 0);
    ASSERT_EQ(values.numItems, 3u);
    EXPECT_STREQ(values.valueList[0].u.charVal, "Name");
    EXPECT_EQ(values.valueList[1].dataType, 0u);
    EXPECT_STREQ(values.valueList[2].u.charVal, "The orders");
    ASSERT_EQ(times.numItems, 3u);
    EXPECT_EQ(times.timestampList[0], 200u);
    EXPECT_EQ(times.timestampList[1], 0u);
    ClientApiFreeValueList(&values, false);
    ClientApiFreeTimestampList(&times, false);

    KivValueStruct value{};
    uint32_t time = 0;
    ASSERT_EQ(ClientApiGetObjectValue(&m_control, &keys[2], &value, &time, &status), 0);
    EXPECT_STREQ(value.u.charVal, "The orders");
    EXPECT_EQ(time, 100u);
    ClientApiFreeValue(&value, false);
    ClientApiFreeStatusList(&status, false);
}

TEST_F(EmbeddedObjectValuesTest, RefusalsAnswerTheirMessages)
{
    // Claims two keys but points to none; the call has to refuse it instead of reading through the
    // null pointer.
    const KivObjectValueKeyList noKeys{2, nullptr};
    ExpectRefusals({
        {"no key",
            [&](KivStatusList* s) {
                KivValueStruct value{};
                return ClientApiGetObjectValue(&m_control, nullptr, &value, nullptr, s);
            },
            KIV_EMBEDDED_MSG_NO_KEY},
        {"no key list",
            [&](KivStatusList* s) { return ClientApiGetObjectValueList(&m_control, nullptr, nullptr, nullptr, s); },
            KIV_EMBEDDED_MSG_NO_KEY},
        {"a counted list without keys",
            [&](KivStatusList* s) { return ClientApiGetObjectValueList(&m_control, &noKeys, nullptr, nullptr, s); },
            KIV_EMBEDDED_MSG_NO_KEY},
    });
}

} // namespace kivops_objvalue_test
