#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectmodel/core/kvfbytes.h"
#include "platform/ncmn/gnassert.h"

namespace kvfbytes_test {

using Bytes = std::vector<unsigned char>;

Bytes BytesOf(const CKivByteList& list)
{
    return Bytes(list.GetData(), list.GetData() + list.GetLength());
}

CKivByteList MakeList(uint32_t type, const Bytes& bytes)
{
    CKivByteList list;
    EXPECT_TRUE(list.Set(type, static_cast<uint32_t>(bytes.size()), bytes.data()));
    return list;
}

TEST(KivByteListTest, EncodedTextRoundTrips)
{
    struct Case
    {
        uint32_t type;
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {0, {0x0a, 0xff}, "0\\2\\0aff"},
        {5, {}, "5\\0\\"},
        {0xFFFFFFFF, {0x00, 0x10, 0x9c}, "-1\\3\\00109c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CKivByteList list = MakeList(c.type, c.bytes);
        EXPECT_EQ(std::string(list.GetEncodedText()), c.text);

        // One backslash after the bytes belongs to the value; what follows does not.
        std::string buffer = c.text + "\\\\rest";
        char* cursor = buffer.data();
        CKivByteList read = MakeList(9, {1, 2, 3});
        ASSERT_TRUE(read.ReadText(&cursor));
        EXPECT_EQ(read.GetType(), c.type);
        EXPECT_EQ(BytesOf(read), c.bytes);
        EXPECT_STREQ(cursor, "\\rest");
    }
}

TEST(KivByteListTest, MalformedTextIsRefusedWithoutMovingTheCursor)
{
    const char* const cases[] = {
        "0\\2\\0AFF",           // upper-case digits
        "0\\2\\0af",            // one digit short
        "0\\2\\0a",             // one byte short
        "0\\2\\0g11",           // not a digit
        "0\\-1\\",              // negative length
        "0\\4294967295\\ff",    // length beyond 32 bits
        "0\\1000000\\ff",       // huge length, short text
        "0\\2",                 // no backslash after the length
        "7",                    // no backslash after the type
    };
    const int reports = CGNAssert::Instance()->GetReportCount();
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string buffer = text;
        char* cursor = buffer.data();
        CKivByteList list;
        EXPECT_FALSE(list.ReadText(&cursor));
        EXPECT_EQ(cursor, buffer.data());
    }
    // Bad counts are refused before anything is allocated for them.
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), reports);
    CKivByteList list;
    EXPECT_FALSE(list.ReadText(nullptr));
}

TEST(KivByteListTest, CopiesOwnTheirBytesAndEqualityIgnoresTheType)
{
    CKivByteList list = MakeList(1, {1, 2, 3});
    CKivByteList copy(list);
    CKivByteList assigned;
    assigned = list;
    assigned = assigned;
    list.Free();
    EXPECT_EQ(list.GetLength(), 0u);
    EXPECT_EQ(list.GetData(), nullptr);
    EXPECT_EQ(BytesOf(copy), (Bytes{1, 2, 3}));
    EXPECT_TRUE(copy == assigned);

    EXPECT_TRUE(MakeList(7, {1, 2, 3}) == copy);
    EXPECT_FALSE(MakeList(1, {1, 2, 4}) == copy);
    EXPECT_FALSE(MakeList(1, {1, 2}) == copy);

    KivByteList api{};
    ASSERT_TRUE(copy.CopyTo(&api));
    EXPECT_EQ(api.bytes, copy.GetData());
    EXPECT_EQ(api.type, 1u);
    EXPECT_EQ(copy.GetApiList()->numItems, 3u);

    // A length without bytes carries nothing.
    CKivByteList hollow(KivByteList{2, 5, nullptr});
    EXPECT_EQ(hollow.GetLength(), 0u);
    EXPECT_EQ(hollow.GetType(), 2u);
}

}  // namespace kvfbytes_test
