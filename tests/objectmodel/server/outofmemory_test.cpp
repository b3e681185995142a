/*
 * Runs entry creation, reading, changing, listing and caching against an embedded server while
 * allocations fail. Each operation sits in a callback that returns true only for a complete
 * result, and the out-of-memory helper runs that callback. Inputs that must not fail are built
 * outside the callback; result objects are built inside it, so no run sees the leftovers of
 * another.
 */
#include <gtest/gtest.h>

#include "objectmodel/server/kiventrycache.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kivsortlist.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/kiventryfixture.h"
#include "tests/support/kivoutofmemory.h"

namespace outofmemory_test {

// The connection's entry operations with every C-heap allocation failing in turn, on either
// side of the client API: the library's requests and conversions and the embedded server's
// answers. Each failure comes back as a failed call, and nothing is left behind.
class ServerOutOfMemory : public CKivEntryFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the tickets need its server. The two tickets have
        // priorities 3 and 9, and the list tests below count on both.
        CKivEntryFixture::SetUp();
        m_first = Ticket("Printer jam", 3, 12.5);
        Ticket("Network down", 9, 100);
        // Reports raised during the setup are dropped so that they are not held against the calls
        // under test.
        CGNAssert::Instance()->ResetReports();
    }

    void TearDown() override
    {
        CGNAssert::Instance()->ResetReports();
        CKivEntryFixture::TearDown();
    }

    // Priority 3 and above, highest first.
    static CKivQualifierStruct Urgent()
    {
        // The qualifier is built from the inside out: field and value first, then the relation,
        // then the qualifier around it. The comparison includes 3, so both tickets match.
        CKivFieldValueOrArithStruct field;
        field.SetField(kPriority);
        CKivFieldValueOrArithStruct three;
        three.SetValue(Integer(3));
        CKivRelOpStruct relation;
        EXPECT_TRUE(relation.Set(KIV_REL_OP_GREATER_EQUAL, field, three));
        CKivQualifierStruct qualifier;
        qualifier.SetRelOp(relation);
        return qualifier;
    }

    // The columns of the lists; false when memory runs out.
    static bool AddColumns(CKivEntryListFieldList& columns)
    {
        CKivEntryListField column;
        column.SetFieldId(kSummary);
        column.SetWidth(12);
        return columns.AddItem(column);
    }

    CKivEntryId m_first;
};

TEST_F(ServerOutOfMemory, EntriesAreMadeReadAndChangedOrTheCallFails)
{
    // The values are made before memory runs short: only the calls' own allocations fail.
    const CKivFieldValueList made = Values({{kSummary, Text("Disk full")}, {kPriority, Integer(2)}});
    const CKivFieldValueList changed = Values({{kSummary, Text("Printer fixed")}});
    ExpectOutOfMemoryHandled([&] {
        CKivEntryId id;
        CKivStatusList status;
        const bool created = m_server->CreateEntry(m_form, made, id, &status);
        return NothingReported() && created;
    });
    ExpectOutOfMemoryHandled([&] {
        // The call takes a modifiable id, so each run works on its own copy and m_first stays as
        // it was.
        CKivEntryId id = m_first;
        CKivInternalIdList all;
        CKivFieldValueList read;
        CKivStatusList status;
        const bool got = m_server->GetEntry(m_form, id, all, read, &status);
        // The id list is empty, so no field is picked out, and the three values given to the
        // ticket are expected back. A shorter list would mean that a failure was passed off as
        // success.
        return NothingReported() && got && read.GetCount() == 3;
    });
    ExpectOutOfMemoryHandled([&] {
        CKivEntryId id = m_first;
        CKivStatusList status;
        const bool set = m_server->SetEntry(m_form, id, changed, 0, &status);
        return NothingReported() && set;
    });
}

TEST_F(ServerOutOfMemory, EntryListsComeWholeOrTheCallFails)
{
    const CKivQualifierStruct urgent = Urgent();
    // The lambda runs once, here, so the sort list can be filled and still be const afterwards.
    // That happens before any allocation is made to fail.
    const CKivSortList sort = [] {
        CKivSortList keys;
        const CKivSortStruct key(kPriority, KIV_SORT_DESCENDING);
        EXPECT_TRUE(keys.Add(&key));
        return keys;
    }();
    for (const bool byIds : {false, true}) {
        SCOPED_TRACE(byIds ? "by ids" : "with fields");
        ExpectOutOfMemoryHandled([&] {
            CKivQualifierStruct qualifier(urgent);
            CKivEntryListFieldList columns;
            // The columns are built inside the callback, so their own allocation can fail too.
            // Returning false reports that as a failed run.
            if (!AddColumns(columns)) {
                return false;
            }
            // The qualifier and the keys are copied for each run, which brings their copying under
            // test as well and leaves the originals untouched.
            CKivSortList keys(sort);
            CKivApiResult<KivEntryListFieldValueList, ClientApiFreeEntryListFieldValueList> rows;
            CKivStatusList status;
            uint32_t matches = 0;
            const bool listed = byIds
                ? m_server->GetEntryListWithFieldsByIds(m_form, qualifier, &matches, rows.Get(), keys, &status, &columns, 0)
                : m_server->GetEntryListWithFields(m_form, qualifier, &matches, rows.Get(), keys, &status, &columns, 0, false);
            // Both tickets have to be there; one row with a successful return would be a list cut
            // short.
            return NothingReported() && listed && rows->numItems == 2;
        });
    }
    ExpectOutOfMemoryHandled([&] {
        CKivQualifierStruct qualifier(urgent);
        CKivEntryListFieldList columns;
        if (!AddColumns(columns)) {
            return false;
        }
        CKivEntryListList list;
        CKivStatusList status;
        uint32_t matches = 0;
        const bool listed = m_server->GetEntryList(m_form, qualifier, list, &status, nullptr, 0, &columns, &matches, 0, false);
        return NothingReported() && listed && list.GetCount() == 2;
    });
}

TEST_F(ServerOutOfMemory, TheEntryCacheReadsAWindowWholeOrFails)
{
    CKivEntryIdList ids;
    EXPECT_TRUE(ids.Add(m_first.GetApi(), 0));
    CKivInternalIdList fields;
    ExpectOutOfMemoryHandled([&] {
        // A new cache for each run means that the entry has to be read again and cannot come from
        // an earlier run.
        CKivEntryCache cache(m_server.get(), m_form, &ids, &fields);
        CKivFieldValueList values;
        CKivStatusList status;
        const bool got = cache.GetEntry(0, values, &status);
        return NothingReported() && got && values.GetCount() == 3;
    });
}

}  // namespace outofmemory_test
