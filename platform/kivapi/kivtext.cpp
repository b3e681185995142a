#include "platform/kivapi/kivtext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/mbstring.h"

namespace {

// UTF-8 form of a code point; 0 for a negative value, a surrogate or one beyond the range.
int EncodeUtf8(int codePoint, char out[4])
{
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    const auto cp = static_cast<unsigned>(codePoint);
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace

int ClientApiCharLen(const char* text)
{
    return mb_mblen(text, 4);
}

int ClientApiStrLen(const char* text)
{
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

const char* ClientApiStrChr(const char* text, int character)
{
    if (text == nullptr) {
        return nullptr;
    }
    char encoded[4];
    const int length = EncodeUtf8(character, encoded);
    if (length == 0) {
        return nullptr;
    }
    // An ASCII byte never occurs inside a multibyte sequence.
    if (length == 1) {
        return std::strchr(text, character);
    }
    for (int step = ClientApiCharLen(text); step > 0; step = ClientApiCharLen(text)) {
        if (step == length && std::memcmp(text, encoded, length) == 0) {
            return text;
        }
        text += step;
    }
    return nullptr;
}

char* ClientApiStrChr(char* text, int character)
{
    return const_cast<char*>(ClientApiStrChr(static_cast<const char*>(text), character));
}

char* ClientApiGetTextForErrorMessage(int32_t number)
{
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, "Client API message %d", static_cast<int>(number));
    const GNMessage* known = GNFindMessage(number);
    const char* text = known != nullptr ? known->text : fallback;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}
