/*
 * Works on UTF-8 texts a character at a time and builds message texts for the client API.
 * Character search walks the text by ClientApiCharLen steps, while the length routines count bytes
 * and take null as empty.
 */
#include "platform/kivapi/kivtext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/mbstring.h"
#include "platform/utf8.h"

int ClientApiCharLen(const char* text)
{
    return mb_mblen(text, 4);
}

int ClientApiStrLen(const char* text)
{
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

int ClientApiTextConvert825(const char* text)
{
    return ClientApiStrLen(text);
}

const char* ClientApiStrChr(const char* text, int character)
{
    if (text == nullptr) {
        return nullptr;
    }
    char encoded[4];
    // A negative number would turn into a huge code point in the cast, so it counts as length 0
    // and is never found.
    const int length = character < 0 ? 0 : static_cast<int>(utf8::Encode(static_cast<char32_t>(character), encoded));
    if (length == 0) {
        return nullptr;
    }
    // An ASCII byte never occurs inside a multibyte sequence.
    if (length == 1) {
        return std::strchr(text, character);
    }
    for (int step = ClientApiCharLen(text); step > 0; step = ClientApiCharLen(text)) {
        // Comparing lengths first keeps memcmp inside the current character, even right before the
        // terminator.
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
    // The longest fallback is 19 characters, an 11-character number and the terminator, 31 bytes
    // in all.
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, "Client API message %d", static_cast<int>(number));
    const GNMessage* known = GNFindMessage(number);
    const char* text = known != nullptr ? known->text : fallback;
    return KivRuntimeStrDup(text);
}
