#include "objectmodel/core/kvfpropids.h"

#include <gtest/gtest.h>

#include "objectmodel/core/kvfprop.h"
#include "platform/kivapi/kivrec_values.h"
#include "tests/support/idtables.h"

namespace kvfpropids_test {

TEST(KivPropertyIds, NumbersAndNamesAreUnique)
{
    ExpectUniqueNumbersAndNames(kKivPropertyIds);
    EXPECT_EQ(IdTableName(kKivPropertyIds, 1), nullptr);
}

// A named id is one the property-type table knows, with the type its use needs; a wrong
// number in the names table shows as a missing or another type.
TEST(KivPropertyIds, EveryNamedIdHasTheTypeItsUseNeeds)
{
    for (const CIdName& row : kKivPropertyIds) {
        EXPECT_NE(KivGetPropDataType(row.number), 0u) << row.name;
    }
    struct Case {
        uint32_t id;
        uint32_t type;
    };
    const Case cases[] = {
        {KIV_PROPERTY_COORDS, KIV_DATA_TYPE_COORDS},
        {KIV_PROPERTY_LABEL, KIV_DATA_TYPE_CHAR},
        {KIV_PROPERTY_MASK, KIV_DATA_TYPE_BITMASK},
        {KIV_PROPERTY_SHORT_FIRST, KIV_DATA_TYPE_ULONG},
        {KIV_PROPERTY_DEFAULT_VIEW, KIV_DATA_TYPE_ENUM},
        {KIV_PROPERTY_SAVED_TEXT, KIV_DATA_TYPE_CHAR},
        {KIV_PROPERTY_NUMBER, KIV_DATA_TYPE_INTEGER},
        {KIV_PROPERTY_NUMBER_FILTER, KIV_DATA_TYPE_INTEGER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KivGetPropDataType(c.id), c.type) << IdTableName(kKivPropertyIds, c.id);
    }
}

} // namespace kvfpropids_test
