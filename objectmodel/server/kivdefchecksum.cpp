#include "objectmodel/server/kivdefchecksum.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "crypt/enciphertext.h"
#include "objectmodel/core/kvfcursor.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr char kDefaultStoredValueKey[] = "Vorlix#Def&Auth2026!";
constexpr std::size_t kTrailerWindow = 200;
constexpr std::string_view kTrailerStart = "CKSUM{";

std::mutex g_keyMutex;
std::string g_storedValueKey = kDefaultStoredValueKey;

// The file's text: its bytes up to the first NUL.
std::string_view FileText(const char* file, std::size_t size)
{
    return std::string_view(file, strnlen(file, size));
}

// The plain text of a checksum: the number and the letter l.
std::string ChecksumText(uint32_t crc)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ul", crc);
    return text;
}

} // namespace

CGNString GetStoredValueKey()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return CGNString(g_storedValueKey.c_str());
}

bool SetStoredValueKey(const char* keyText)
{
    if (keyText == nullptr || std::strlen(keyText) != sizeof kDefaultStoredValueKey - 1) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_keyMutex);
    g_storedValueKey = keyText;
    return true;
}

bool KivFindChecksumTrailer(const char* file, std::size_t size, std::string& value)
{
    if (file == nullptr || size <= kTrailerWindow) {
        return false;
    }
    CKivTextCursor cursor(file + size - kTrailerWindow, kTrailerWindow);
    // The last start found is the trailer's: the body may hold the same characters.
    const std::size_t start = cursor.GetRest().rfind(kTrailerStart);
    if (start == std::string_view::npos || start == 0 || !cursor.SkipBytes(start + kTrailerStart.size())
        || cursor.GetLeft() < 2) {
        return false;
    }
    const std::string_view enciphered = cursor.ReadBytes(cursor.GetLeft() - 1);
    if (!cursor.Skip('}')) {
        return false;
    }
    value.assign(enciphered);
    return true;
}

namespace {

// The part of the file's text that the checksum covers: all of it, or the text before the
// trailer that the reader finds, which must then end the text. False when it does not.
bool FindChecksumBody(const char* file, std::size_t size, std::string_view& body, bool& trailer)
{
    body = FileText(file, size);
    std::string value;
    trailer = KivFindChecksumTrailer(file, size, value);
    if (!trailer) {
        return true;
    }
    const std::string text = std::string(kTrailerStart) + value + "}";
    if (body.size() <= text.size() || !body.ends_with(text)) {
        return false;
    }
    body.remove_suffix(text.size());
    return true;
}

} // namespace

bool KivComputeDefinitionChecksum(const char* file, std::size_t size, uint32_t& crc)
{
    crc = 0xFFFFFFFFu;
    std::string_view body;
    bool trailer = false;
    if (file == nullptr || !FindChecksumBody(file, size, body, trailer)) {
        return false;
    }
    crc = gencrc32(0xFFFFFFFFu, body.data(), body.size()) ^ 0xFFFFFFFFu;
    return true;
}

bool KivChecksumTrailerOffset(const char* file, std::size_t size, std::size_t& offset)
{
    offset = 0;
    std::string_view body;
    bool trailer = false;
    if (file == nullptr || !FindChecksumBody(file, size, body, trailer)) {
        return false;
    }
    offset = trailer ? body.size() : size;
    return true;
}

bool KivVerifyDefinitionChecksum(const char* file, std::size_t size, const char* keyText)
{
    std::string value;
    uint32_t crc = 0;
    if (!KivFindChecksumTrailer(file, size, value) || !KivComputeDefinitionChecksum(file, size, crc)) {
        return false;
    }
    char* plain = nullptr;
    if (DecryptCharData(1, value.c_str(), keyText, &plain) != 0 || plain == nullptr) {
        std::free(plain);
        return false;
    }
    const bool same = ChecksumText(crc) == plain;
    std::free(plain);
    return same;
}
