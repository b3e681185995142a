/*
 * Checks Base64 coding in both directions, including input that is not strictly well formed.
 * Decoded bytes and line-broken text come back in buffers that the caller releases with free, and
 * a result of 0 means success. The decoding tests go through one helper that copies the bytes into
 * a string and frees the buffer.
 */
#include "crypt/cryptbase64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace cryptbase64_test {

std::string Decoded(const char* text)
{
    unsigned char* bytes = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(Base64Decode(text, &bytes, &length), 0);
    std::string result(reinterpret_cast<char*>(bytes), length);
    free(bytes);
    return result;
}

TEST(CryptBase64, EncodesAndDecodesTheStandardVectors)
{
    const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},     {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>(plain), static_cast<uint32_t>(strlen(plain))),
                  encoded);
        EXPECT_EQ(Decoded(encoded), plain);
    }
}

TEST(CryptBase64, DecodingSkipsForeignCharactersAndShortTails)
{
    // The foreign characters are dropped before grouping, so YmFy is one group although a blank
    // splits it.
    EXPECT_EQ(Decoded("Zm9v\r\nYm Fy"), "foobar");
    EXPECT_EQ(Decoded("Zm9vY"), "foo") << "a trailing single character gives nothing";
    EXPECT_EQ(Decoded("Zm9vYg"), "foob");
    // Three characters carry 18 bits, enough for two bytes; two carry 12, enough for one; a single
    // one has 6 and yields none.
    EXPECT_EQ(Decoded("Zm9vYmE"), "fooba");
    EXPECT_EQ(Decoded("!@#$%^&*()"), "");
}

TEST(CryptBase64, LinesHoldFiftySevenBytesEach)
{
    // 115 bytes: 57 bytes make 19 groups, hence 76 characters, twice; the last byte alone takes
    // one padded group of 4.
    const std::string data(57 * 2 + 1, 'x');
    char* lines = nullptr;
    ASSERT_EQ(Base64EncodeLines(reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<uint32_t>(data.size()), &lines),
              0);
    const std::string text = lines;
    free(lines);
    ASSERT_EQ(text.size(), 76u + 1 + 76 + 1 + 4 + 1);
    EXPECT_EQ(text[76], '\n');
    EXPECT_EQ(text[153], '\n');
    EXPECT_EQ(text.back(), '\n');

    // Empty input still sets lines to a string that must be freed.
    ASSERT_EQ(Base64EncodeLines(nullptr, 0, &lines), 0);
    EXPECT_STREQ(lines, "");
    free(lines);
}

}  // namespace cryptbase64_test
