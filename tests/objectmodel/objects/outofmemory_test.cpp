#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "objectmodel/objects/kvfdecode.h"
#include "tests/support/kivoutofmemory.h"

namespace outofmemory_test {

bool IsZero(const void* record, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(record);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// Every allocation of the decoders fails in turn: each failure is reported as out of memory
// and leaves the output empty.
TEST(DecodersOutOfMemory, EveryFailureIsReportedAndLeavesNothing)
{
    // One item of every value kind that allocates: text, bytes, attachments with a path and
    // with inline bytes, a currency with a functional amount, coordinates.
    const std::string values = "6\\"
                               "1\\4\\3\\abc\\"
                               "2\\9\\5\\3\\0aFf10\\"
                               "3\\11\\100\\3\\a.txt\\2\\616263\\"
                               "4\\11\\10\\5\\b.txt\\1\\"
                               "5\\12\\0\\4\\1.50\\3\\USD\\7\\1\\4\\2.00\\3\\EUR\\"
                               "6\\41\\2\\1\\2\\-3\\4\\";
    ExpectOutOfMemoryHandled([&] {
        const char* text = values.c_str();
        KivFieldValueList list{};
        const int code = DecodeFieldValueList(&text, &list);
        EXPECT_TRUE(code == KIV_DECODE_OK || code == KIV_MSG_NO_MEMORY) << code;
        if (code != KIV_DECODE_OK) {
            EXPECT_TRUE(IsZero(&list, sizeof list));
        }
        ClientApiFreeFieldValueList(&list, false);
        return code == KIV_DECODE_OK;
    });
    ExpectOutOfMemoryHandled([] {
        KivNameList names{};
        const int code = DecodeNameList("2\\1\\a\\2\\bc\\", &names);
        EXPECT_TRUE(code == KIV_DECODE_OK || code == KIV_MSG_NO_MEMORY) << code;
        ClientApiFreeNameList(&names, false);
        return code == KIV_DECODE_OK;
    });
    ExpectOutOfMemoryHandled([] {
        KivQualifierList references{};
        const int code = DecodeFieldReferenceList("1\\1\\5\\1\\7\\", &references);
        EXPECT_TRUE(code == KIV_DECODE_OK || code == KIV_MSG_NO_MEMORY) << code;
        ClientApiFreeQualifierList(&references, false);
        return code == KIV_DECODE_OK;
    });
}

}  // namespace outofmemory_test
