/*
 * Converts bytes to Base64 text and back. The line-wrapping encoder runs the plain encoder on one
 * chunk at a time, and the decoder skips the line breaks this adds. Both functions with out
 * parameters return 0 and hand over a malloc buffer for the caller to free, or return
 * KIV_MSG_NO_MEMORY and leave those parameters untouched.
 */
#include "crypt/cryptbase64.h"

#include "crypt/crypterrors.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A multiple of three, so only the last line can end in padding: 57 bytes give 19 groups, or 76
// characters.
constexpr uint32_t kLineBytes = 57;

int SextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::string Base64Encode(const unsigned char* data, uint32_t length)
{
    std::string text;
    text.reserve((static_cast<size_t>(length) + 2) / 3 * 4);
    for (uint32_t i = 0; i < length; i += 3) {
        const uint32_t rest = length - i;
        // Missing bytes count as zero bits: a lone 'A' (0x41) gives sextets 16 and 16, then
        // padding, so "QQ==".
        const uint32_t group = static_cast<uint32_t>(data[i]) << 16 | (rest > 1 ? data[i + 1] << 8 : 0) |
                               (rest > 2 ? data[i + 2] : 0);
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += rest > 1 ? kAlphabet[group >> 6 & 63] : '=';
        text += rest > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

int32_t Base64EncodeLines(const unsigned char* data, uint32_t length, char** out)
{
    std::string text;
    for (uint32_t i = 0; i < length; i += kLineBytes) {
        const uint32_t take = length - i < kLineBytes ? length - i : kLineBytes;
        text += Base64Encode(data + i, take);
        text += '\n';
    }
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (!copy)
        return KIV_MSG_NO_MEMORY;
    memcpy(copy, text.c_str(), text.size() + 1);
    *out = copy;
    return 0;
}

int32_t Base64Decode(const char* text, unsigned char** out, uint32_t* outLength)
{
    const size_t length = strlen(text);
    // The extra three bytes hold a trailing partial group and keep the request above zero for
    // empty text.
    const size_t room = length / 4 * 3 + 3;
    if (room > UINT32_MAX)
        return KIV_MSG_NO_MEMORY;
    unsigned char* bytes = static_cast<unsigned char*>(malloc(room));
    if (!bytes)
        return KIV_MSG_NO_MEMORY;
    uint32_t produced = 0;
    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        const int sextet = SextetOf(static_cast<unsigned char>(text[i]));
        if (sextet < 0)
            continue;
        group = group << 6 | static_cast<uint32_t>(sextet);
        if (++count == 4) {
            bytes[produced++] = static_cast<unsigned char>(group >> 16);
            bytes[produced++] = static_cast<unsigned char>(group >> 8);
            bytes[produced++] = static_cast<unsigned char>(group);
            group = 0;
            count = 0;
        }
    }
    // A trailing group of two or three characters gives one or two bytes; a single one gives nothing.
    if (count == 2) {
        // Two sextets carry 12 bits, the low four being filler: "QQ" gives 1040, and 1040 >> 4 is
        // 65, 'A'.
        bytes[produced++] = static_cast<unsigned char>(group >> 4);
    } else if (count == 3) {
        bytes[produced++] = static_cast<unsigned char>(group >> 10);
        bytes[produced++] = static_cast<unsigned char>(group >> 2);
    }
    *out = bytes;
    *outLength = produced;
    return 0;
}
