#include "platform/kivapi/kivsessionids.h"

#include <gtest/gtest.h>

#include "tests/support/idtables.h"

namespace kivsessionids_test {

// Variables and options are two numberings: each is unique in itself.
TEST(KivSessionIds, NumbersAndNamesAreUniqueInEachTable)
{
    ExpectUniqueNumbersAndNames(kKivSessionVariables);
    ExpectUniqueNumbersAndNames(kKivSessionOptions);
    EXPECT_EQ(IdTableName(kKivSessionOptions, KIV_SESSION_VARIABLE_STARTUP), nullptr);
}

} // namespace kivsessionids_test
