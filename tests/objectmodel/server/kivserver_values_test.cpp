/*
 * Checks reads of per-object values through CKivServer against an embedded server. The fixture
 * stores three values on the server "alpha", and the tests read them one at a time with
 * GetObjectValue or as a list with GetObjectValueList. The return value, the value handed out, the
 * timestamp and the status list are compared separately, because a read can succeed on the server
 * and still find nothing. Embedded() reaches the same server to change its information or to queue
 * a failure, which has to happen before the call it is meant for.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/kivapi/kivapi.h"
#include "tests/support/kivembeddedfixture.h"

namespace kivserver_values_test {

constexpr uint32_t kFormKind = 4;
constexpr uint32_t kFieldKind = 5;
constexpr uint32_t kActiveLinkKind = 3;

CKivEmbeddedProp TextValue(const std::string& text)
{
    CKivEmbeddedProp value;
    value.dataType = KIV_DATA_TYPE_CHAR;
    value.text = text;
    return value;
}

KivObjectValueKey Key(uint32_t kind, const char* name, uint32_t fieldId = 0)
{
    KivObjectValueKey key;
    // Zeroing the whole key and copying at most one character less than the buffer keeps keyText
    // terminated, even when strncpy cuts a long name.
    std::memset(&key, 0, sizeof key);
    std::strncpy(key.keyText, name, sizeof key.keyText - 1);
    key.kind = kind;
    key.fieldId = fieldId;
    return key;
}

class ServerValuesTest : public CKivEmbeddedFixture
{
protected:
    void SetUp() override
    {
        CKivEmbeddedFixture::SetUp();
        // The result of Lock stays in a local so that the reference taken from it is used while it
        // is still held.
        auto model = MakeServer().Lock();
        CKivEmbeddedObjectValues& values = model->GetObjectValues();
        // The three values share the name "Orders", so a lookup that ignored the kind or the field
        // id would hand out the wrong text and timestamp.
        values.Set({kFormKind, "Orders", 0}, TextValue("Orders help"), 1000);
        values.Set({kFieldKind, "Orders", 8}, TextValue("Summary help"), 1001);
        values.Set({kActiveLinkKind, "Orders", 0}, TextValue("Link help"), 1002);
    }

    // Needs SetUp to have run, because the pointer found for "alpha" is dereferenced directly.
    static CKivEmbeddedServer& Embedded() { return *CKivEmbeddedDirectory::Instance().FindServer("alpha"); }
};

TEST_F(ServerValuesTest, AValueIsFoundByKindNameAndFieldId)
{
    struct Case
    {
        KivObjectValueKey key;
        bool found;
        const char* text;
        uint32_t timestamp;
    };
    const Case cases[] = {
        {Key(kFormKind, "Orders"), true, "Orders help", 1000},
        {Key(kFieldKind, "Orders", 8), true, "Summary help", 1001},
        {Key(kActiveLinkKind, "Orders"), true, "Link help", 1002},
        // Another field of the form, the field's form key without the id, and an unknown
        // name have no value: the server answers without error, the read is false.
        {Key(kFieldKind, "Orders", 9), false, "", 0},
        {Key(kFieldKind, "Orders"), false, "", 0},
        {Key(kFormKind, "Tickets"), false, "", 0},
    };
    CKivServer server("alpha", "demo", "secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.keyText) + " kind " + std::to_string(c.key.kind));
        // The value, timestamp and status start with leftovers (5, 77 and 999), so an output that
        // the call fails to overwrite shows up. For a missing key they must turn into null, 0 and
        // an empty status.
        CKivValueStruct value;
        value.SetIntegerValue(5);
        uint32_t timestamp = 77;
        CKivStatusList status;
        status.AddStatus(999, 2);
        EXPECT_EQ(server.GetObjectValue(&c.key, value, &timestamp, &status, true), c.found);
        EXPECT_EQ(value.GetDataType(), c.found ? KIV_DATA_TYPE_CHAR : KIV_DATA_TYPE_NULL);
        EXPECT_EQ(std::string(value.GetTextRef()), c.text);
        EXPECT_EQ(timestamp, c.timestamp);
        EXPECT_EQ(status.GetCount(), 0) << "the call's status replaces the caller's";
    }
}

TEST_F(ServerValuesTest, WithoutWantingTheValueOnlyTheReturnCodeCounts)
{
    CKivServer server("alpha", "demo", "secret");
    const KivObjectValueKey missing = Key(kFormKind, "Tickets");
    CKivValueStruct value;
    value.SetIntegerValue(5);
    uint32_t timestamp = 77;
    // The unknown name still gives true here, since the last argument says the value is not wanted
    // and the server answered without error. The timestamp is written all the same, from 77 to 0,
    // and a null status list is accepted.
    EXPECT_TRUE(server.GetObjectValue(&missing, value, &timestamp, nullptr, false));
    EXPECT_EQ(value.GetDataType(), KIV_DATA_TYPE_INTEGER) << "out is not touched";
    EXPECT_EQ(timestamp, 0u);
}

TEST_F(ServerValuesTest, AServerKeepingNoValuesIsNotAsked)
{
    // The item is set to 0 before the connection is made, so the flag the connection reports is 0
    // from its first use.
    Embedded().Lock()->SetInfoItem(KIV_SERVER_INFO_OBJECT_VALUES, CKivEmbeddedValue::Integer(0));
    CKivServer server("alpha", "demo", "secret");
    ASSERT_EQ(server.GetInfo140Flag(), 0);
    // The combined number of both calls is compared before and after the reads, which shows that
    // neither request reached the server.
    const std::size_t before = Calls("GetObjectValue") + Calls("GetObjectValueList");

    const KivObjectValueKey key = Key(kFormKind, "Orders");
    CKivValueStruct value;
    value.SetIntegerValue(5);
    CKivStatusList status;
    status.AddStatus(42, 1);
    // Nothing is asked, so nothing is replaced: the result is false, but the integer and status 42
    // stay. A read that the server refuses behaves differently and overwrites both.
    EXPECT_FALSE(server.GetObjectValue(&key, value, nullptr, &status, true));
    // The key list holds a non-const pointer, hence the cast; a list of one refers straight to the
    // local key without a copy.
    KivObjectValueKeyList keys{1, const_cast<KivObjectValueKey*>(&key)};
    CKivValueList values;
    EXPECT_FALSE(server.GetObjectValueList(&keys, values, nullptr, &status, true));

    EXPECT_EQ(Calls("GetObjectValue") + Calls("GetObjectValueList"), before);
    EXPECT_EQ(value.GetDataType(), KIV_DATA_TYPE_INTEGER);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{42});
}

TEST_F(ServerValuesTest, AListHoldsOneEntryPerKeyWithNullWhereNothingIsKept)
{
    CKivServer server("alpha", "demo", "secret");
    // The key without a value stands in the middle, so dropping it instead of storing a null would
    // shift "Summary help" from index 2 to 1. Entry i of values and timestamps must belong to key
    // i.
    KivObjectValueKey keyArray[] = {Key(kFormKind, "Orders"), Key(kFormKind, "Tickets"), Key(kFieldKind, "Orders", 8)};
    KivObjectValueKeyList keys{3, keyArray};
    CKivValueList values;
    KivTimestampList timestamps{};
    ASSERT_TRUE(server.GetObjectValueList(&keys, values, &timestamps, nullptr, true));
    ASSERT_EQ(values.GetCount(), 3);
    EXPECT_EQ(std::string(values.GetItem(0)->GetTextRef()), "Orders help");
    EXPECT_TRUE(values.GetItem(1)->IsNull());
    EXPECT_EQ(std::string(values.GetItem(2)->GetTextRef()), "Summary help");
    ASSERT_EQ(timestamps.numItems, 3u);
    EXPECT_EQ(std::vector<uint32_t>(timestamps.timestampList, timestamps.timestampList + 3),
        (std::vector<uint32_t>{1000, 0, 1001}));
    // The timestamp array filled by the call is released by the caller, after the last comparison
    // that reads it.
    ClientApiFreeTimestampList(&timestamps, false);

    // Without values wanted the list is left as it is.
    ASSERT_TRUE(server.GetObjectValueList(&keys, values, nullptr, nullptr, false));
    EXPECT_EQ(values.GetCount(), 3);
}

TEST_F(ServerValuesTest, ARefusedReadIsFalseWithTheServersStatus)
{
    CKivServer server("alpha", "demo", "secret");
    const KivObjectValueKey key = Key(kFormKind, "Orders");
    KivObjectValueKeyList keys{1, const_cast<KivObjectValueKey*>(&key)};

    // FailNext sets the return code and status entries for the next call of that name. Code 2
    // makes the read false, while code 1 further down leaves it true.
    Embedded().FailNext("GetObjectValue", 2, {{2, 8900, "refused", ""}});
    CKivValueStruct value;
    CKivStatusList status;
    EXPECT_FALSE(server.GetObjectValue(&key, value, nullptr, &status, true));
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8900});

    Embedded().FailNext("GetObjectValueList", 2, {{2, 8901, "refused", ""}});
    CKivValueList values;
    KivTimestampList timestamps{};
    // The status list still holds 8900 from the refused single read; finding just 8901 afterwards
    // shows that the list call replaces it too.
    EXPECT_FALSE(server.GetObjectValueList(&keys, values, &timestamps, &status, true));
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(timestamps.numItems, 0u);
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8901});

    // A warning is success, and its entry is reported.
    Embedded().FailNext("GetObjectValue", 1, {{1, 8902, "note", ""}});
    EXPECT_TRUE(server.GetObjectValue(&key, value, nullptr, &status, true));
    EXPECT_EQ(std::string(value.GetTextRef()), "Orders help");
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{8902});
}

}  // namespace kivserver_values_test
