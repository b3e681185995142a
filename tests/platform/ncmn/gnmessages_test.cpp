#include <string>

#include <gtest/gtest.h>

#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/osutil.h"

namespace gnmessages_test {

// Every row is found by its number, and the local texts are exactly the library's rows.
TEST(GNMessages, EveryRowIsFoundAndOnlyTheLibrarysHaveLocalTexts)
{
    for (const GNMessage& row : kGNMessages) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(GNFindMessage(row.number), &row);
        CGNString text("stale");
        const bool library = row.source == GNMessageSource::Library;
        EXPECT_EQ(OSLoadString(text, row.number) != 0, library);
        EXPECT_EQ(std::string(text), library ? row.text : "");
    }
    for (int32_t number : {0, 61, 8099, 99999, -1}) {
        EXPECT_EQ(GNFindMessage(number), nullptr) << number;
    }
    EXPECT_NE(KIV_EMBEDDED_MSG_NOT_KEPT, KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE);
}

}  // namespace gnmessages_test
