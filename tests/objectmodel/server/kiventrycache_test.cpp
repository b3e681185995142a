/*
 * Tests CKivEntryCache, which serves single entries by index out of a window of entries read with
 * one server call. The tests that read entries first put tickets into the embedded server and list
 * their ids into m_ids, which the cache receives by address. Counting the GetMultipleEntries calls
 * in the directory's log then tells an answer from the window from a fresh read. MakeTickets has
 * to come first, since it fills the ids and clears that log.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kiventrycache.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/ncmn/osutil.h"
#include "tests/support/kiventryfixture.h"

namespace kiventrycache_test {

class EntryCacheTest : public CKivEntryFixture
{
protected:
    void TearDown() override
    {
        // Null ends the simulated memory figures. The low-memory test does this itself, but not if
        // an ASSERT stops it early, and later tests would then see too little memory.
        OSSetTestMemoryStatus(nullptr);
        CKivEntryFixture::TearDown();
    }

    // Makes tickets "T0" to "T<count - 1>" and lists their ids in that order.
    void MakeTickets(int count)
    {
        for (int i = 0; i < count; ++i) {
            Ticket(("T" + std::to_string(i)).c_str(), i % 10, i);
        }
        CKivQualifierStruct all;
        CKivEntryListList rows;
        CKivStatusList status;
        // The empty qualifier selects all tickets. The tests rely on the rows coming in the order
        // of creation, so that index i means ticket "T<i>".
        ASSERT_TRUE(m_server->GetEntryList(m_form, all, rows, &status, nullptr, 0, nullptr, nullptr, 0, false));
        ASSERT_TRUE(m_ids.FromRows(rows));
        // Drops the calls made while setting up, so that Reads() counts just those of the test.
        CKivEmbeddedDirectory::Instance().ClearCallLog();
    }

    static std::string Summary(const CKivFieldValueList& values)
    {
        // An empty list gives an empty string, so a missing entry shows as a mismatch and not as
        // an access to a value that is not there.
        return values.GetCount() > 0 ? values.GetAt(0)->GetValue()->GetCharValue() : "";
    }

    static std::size_t Reads() { return Calls("GetMultipleEntries"); }

    CKivEntryIdList m_ids;
    // Stays empty in these tests; a cache given an empty field list reads all fields.
    CKivInternalIdList m_allFields;
};

TEST_F(EntryCacheTest, OneReadServesAWindowOfAHundredEntries)
{
    MakeTickets(1000);
    CKivEntryCache cache(m_server.get(), m_form, &m_ids, &m_allFields);
    CKivFieldValueList values;
    CKivStatusList status;

    struct Step
    {
        int index;
        std::size_t reads;
        int windowStart;
    };
    // Windows start at multiples of 100. Index 250 loads 200 to 299, so 299 and 200 need no
    // further read, while 300 lies just past the end and 5 before the start, and both move the
    // window.
    const std::vector<Step> steps = {{250, 1, 200}, {299, 1, 200}, {200, 1, 200}, {300, 2, 300}, {5, 3, 0}, {999, 4, 900}};
    for (const Step& step : steps) {
        ASSERT_TRUE(cache.GetEntry(step.index, values, &status)) << step.index;
        EXPECT_EQ(Summary(values), "T" + std::to_string(step.index));
        EXPECT_EQ(Reads(), step.reads) << step.index;
        EXPECT_EQ(cache.GetWindowStart(), step.windowStart) << step.index;
    }
    // One index past the last of the 1000 ids and one before the first are refused without a
    // server call.
    EXPECT_FALSE(cache.GetEntry(1000, values, &status));
    EXPECT_FALSE(cache.GetEntry(-1, values, &status));
    EXPECT_EQ(Reads(), 4u);
}

TEST_F(EntryCacheTest, ReadingInOrderTakesOneServerCallPerWindow)
{
    MakeTickets(250);
    CKivEntryCache cache(m_server.get(), m_form, &m_ids, &m_allFields);
    CKivFieldValueList values;
    CKivStatusList status;
    // The windows 0 to 99, 100 to 199 and 200 to 249 make three reads.
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(cache.GetEntry(i, values, &status)) << i;
        ASSERT_EQ(Summary(values), "T" + std::to_string(i));
    }
    EXPECT_EQ(Reads(), 3u);
    // The last window holds the 50 entries that are left.
    EXPECT_EQ(cache.GetWindowStart(), 200);
}

TEST_F(EntryCacheTest, FieldListsAndTheAllFieldsNote)
{
    MakeTickets(3);
    CKivInternalIdList costOnly;
    CKivInternalId cost;
    cost.SetId(kCost);
    EXPECT_TRUE(costOnly.Add(cost));
    CKivFieldValueList values;
    CKivStatusList status;

    CKivEntryCache some(m_server.get(), m_form, &m_ids, &costOnly);
    // Arms the next read with return code 1 and message 60. The entry still arrives, and with a
    // field list given the message reaches the caller.
    m_embedded->FailNext("GetMultipleEntries", 1, {{1, 60, "all fields", ""}});
    ASSERT_TRUE(some.GetEntry(2, values, &status));
    ASSERT_EQ(values.GetCount(), 1);
    EXPECT_EQ(values.GetAt(0)->GetFieldId(), static_cast<uint32_t>(kCost));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{60});

    CKivEntryCache all(m_server.get(), m_form, &m_ids, &m_allFields);
    // The same message is held back when the field list is empty; the read succeeds with all three
    // fields and an empty status list.
    m_embedded->FailNext("GetMultipleEntries", 1, {{1, 60, "all fields", ""}});
    ASSERT_TRUE(all.GetEntry(2, values, &status));
    EXPECT_EQ(values.GetCount(), 3);
    EXPECT_TRUE(Numbers(status).empty());
}

TEST_F(EntryCacheTest, FailuresLowMemoryAndMissingEntries)
{
    MakeTickets(130);
    CKivEntryCache cache(m_server.get(), m_form, &m_ids, &m_allFields);
    CKivFieldValueList values;
    CKivStatusList status;

    // A failed read reports the server's status and is made again on the next request.
    m_embedded->FailNext("GetMultipleEntries", 2, {{2, 4601, "read failed", ""}});
    // Index 120 belongs to the window from 100. The failed read counts as a call too, so the retry
    // is the second one, and index 129 then comes from the window.
    EXPECT_FALSE(cache.GetEntry(120, values, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{4601});
    ASSERT_TRUE(cache.GetEntry(120, values, &status));
    EXPECT_EQ(Summary(values), "T120");
    EXPECT_EQ(cache.GetWindowStart(), 100);
    EXPECT_EQ(Reads(), 2u);
    ASSERT_TRUE(cache.GetEntry(129, values, &status));
    EXPECT_EQ(Reads(), 2u);

    // Too little memory for a new window: message 1894 and no call; the window stays.
    OSMemoryStatus low{};
    low.m_availablePhysical = 3999999;
    OSSetTestMemoryStatus(&low);
    // Index 3 needs another window and so meets the memory check. Index 110 lies in the window
    // already held and is served in spite of the shortage.
    EXPECT_FALSE(cache.GetEntry(3, values, &status));
    EXPECT_EQ(Numbers(status), std::vector<int32_t>{1894});
    EXPECT_EQ(status.GetAt(0)->GetMessageType(), CKivStatusStruct::kError);
    EXPECT_EQ(Reads(), 2u);
    EXPECT_TRUE(cache.GetEntry(110, values, &status));
    OSSetTestMemoryStatus(nullptr);

    // An entry deleted since the ids were listed is not there, without an error.
    CKivEntryId gone = *m_ids.GetAt(7);
    // m_ids still lists the deleted ticket. Index 7 then gives false with no message and an
    // emptied value list, and index 8 still gives T8: the gap must not shift the entries behind
    // it.
    ASSERT_TRUE(m_server->DeleteEntry(m_form, gone, &status));
    EXPECT_FALSE(cache.GetEntry(7, values, &status));
    EXPECT_TRUE(Numbers(status).empty());
    EXPECT_EQ(values.GetCount(), 0);
    ASSERT_TRUE(cache.GetEntry(8, values, &status));
    EXPECT_EQ(Summary(values), "T8");
}

TEST_F(EntryCacheTest, ADefaultCacheHoldsNothing)
{
    // Without a server, form or ids the request is refused before any call, here with a null
    // status list.
    CKivEntryCache cache;
    CKivFieldValueList values;
    EXPECT_FALSE(cache.GetEntry(0, values, nullptr));
    EXPECT_EQ(Reads(), 0u);
}

}  // namespace kiventrycache_test
