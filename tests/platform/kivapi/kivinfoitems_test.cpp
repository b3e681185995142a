#include "platform/kivapi/kivinfoitems.h"

#include <gtest/gtest.h>

#include "platform/kivapi/server/kivembedded.h"
#include "tests/support/idtables.h"

namespace kivinfoitems_test {

TEST(KivServerInfoItems, NumbersAndNamesAreUnique)
{
    ExpectUniqueNumbersAndNames(kKivServerInfoItems);
}

// The embedded server answers every item a connection asks for and no other, so the items
// it holds when new are exactly the named ones less the setting, which a test sets itself.
TEST(KivServerInfoItems, ANewServerHoldsTheNamedItems)
{
    CKivEmbeddedModel model;
    for (uint32_t id = 0; id <= 300; ++id) {
        CKivEmbeddedValue value;
        const char* name = IdTableName(kKivServerInfoItems, id);
        EXPECT_EQ(model.GetInfoItem(id, value), name != nullptr && id != KIV_SERVER_INFO_SETTING) << id;
    }
}

} // namespace kivinfoitems_test
