/*
 * Takes values out of definition lines: plain, counted, continued over several lines, or
 * enciphered. The char** readers wrap the cursor readers through KivReadAt, whose mode decides
 * where the caller's pointer ends up. For an enciphered value, ReadEncryptedDefValue collects the
 * text and passes it to DecodeEncryptedDefValue, which splits the header, undoes the transport
 * coding, unscrambles or deciphers, and trims the padding. Deciphering uses a process-wide key
 * text that is read and replaced under a mutex.
 */
#include "objectmodel/definitions/kvfdeftext.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "crypt/enciphertext.h"
#include "crypt/passwordscrambler.h"
#include "objectmodel/core/kvfcursor.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/osutil.h"
#include "platform/utf8.h"

namespace {

constexpr int kScrambleWidth = 30;
constexpr char kDefaultValueKey[] = "KivDefinitionValue20";
static_assert(sizeof(kDefaultValueKey) == 21, "the key text of enciphered values has 20 characters");

// Guards g_valueKey, which one thread may replace while another decodes.
std::mutex g_keyMutex;
std::string g_valueKey = kDefaultValueKey;

// A decimal field as atol reads it (blanks, a sign, digits); false when it overflows 32 bits.
bool ReadDecimal(std::string_view text, int64_t& value)
{
    bool overflow = false;
    value = OSStrToInt32N(text.data(), text.size(), nullptr, &overflow);
    return !overflow;
}

// The value part of the line at the cursor, and the cursor on the next line.
void TakeDefLineValue(CKivTextCursor& cursor, CGNString& value)
{
    GetDefLineValue(cursor.ReadLine(), value);
}

// The fields of an enciphered value "L\K\vV\payload".
struct EncryptedFields {
    int64_t length = 0;    // L, payload characters
    // Subtracted from the payload's decoded length to find where the value ends.
    int64_t cut = 0;       // K
    char version = 0;      // second character of the version field
    // Points into the parsed text and owns nothing, so that text must outlive the fields.
    const char* payload = nullptr;
};

bool ParseEncryptedFields(const char* text, EncryptedFields& fields)
{
    CKivTextCursor cursor(text);
    const std::string_view length = cursor.ReadField();
    const std::string_view cut = cursor.ReadField();
    const std::string_view version = cursor.ReadField();
    // The version is the field's second character, so a shorter field cannot be used.
    if (!cursor.IsOk() || version.size() < 2)
        return false;
    if (!ReadDecimal(length, fields.length) || !ReadDecimal(cut, fields.cut))
        return false;
    fields.version = version[1];
    fields.payload = cursor.GetPos();
    // The payload must hold L characters: nothing past the text is read.
    return fields.length >= 0 && static_cast<uint64_t>(fields.length) <= cursor.GetLeft();
}

// The digit's value, or -1 for anything else, capital A to F included.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A C-heap copy of bytes with a terminating zero; null when memory runs out.
char* HeapText(const std::string& text)
{
    return KivRuntimeTextDup(text.data(), text.size());
}

}  // namespace

bool DefLineStartsWith(const char* line, const char* text)
{
    return line && text && strncmp(line, text, strlen(text)) == 0;
}

const char* NextDefLine(const char* line)
{
    // A line feed that ends the text starts no further line: "a\nb" gives "b", while "a\n" gives
    // null.
    const char* end = line ? ClientApiStrChr(line, '\n') : nullptr;
    return end && end[1] != '\0' ? end + 1 : nullptr;
}

char* NextDefLine(char* line)
{
    return const_cast<char*>(NextDefLine(static_cast<const char*>(line)));
}

void GetDefLineValue(const char* line, CGNString& value)
{
    value.Empty();
    if (!line)
        return;
    CKivTextCursor cursor(line);
    GetDefLineValue(cursor.ReadLine(), value);
}

void GetDefLineValue(std::string_view line, CGNString& value)
{
    value.Empty();
    // The value starts at a fixed column, whatever the key's own length. A line too short to reach
    // it has an empty value.
    if (line.size() < static_cast<size_t>(kDefKeyWidth))
        return;
    line.remove_prefix(kDefKeyWidth);
    value = KivTextOf(line);
}

bool ReadDefCountedText(char** cursor, CGNString& text)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [&text](CKivTextCursor& at) { return ReadDefCountedText(at, text); });
}

bool ReadDefCountedText(CKivTextCursor& cursor, CGNString& text)
{
    // In "5\hello\next" the count 5 takes "hello", and the separator after it is skipped when
    // present, leaving the cursor on "next".
    bool overflow = false;
    const int32_t count = cursor.ReadInt32(&overflow);
    if (!cursor.SkipPast() || overflow || count < 0 || static_cast<size_t>(count) > cursor.GetLeft())
        return cursor.Fail();
    // The count may end inside a character: the text stops before it.
    const std::string_view rest = cursor.GetRest();
    const size_t bytes = utf8::BoundaryAtOrBelow(rest.data(), rest.size(), static_cast<size_t>(count));
    text = KivTextOf(rest.substr(0, bytes));
    cursor.SkipBytes(bytes);
    cursor.Skip('\\');
    return true;
}

void DecodeDefLineBreaks(CGNString& text)
{
    // A value has to stay on one line, so its line feeds are held as byte 1.
    text.Replace('\x01', '\n');
}

void DecodeDefMacroText(CGNString& text)
{
    // The order matters: byte 1 must become a line feed before byte 4 becomes byte 1, or the
    // restored bytes would turn into line feeds too.
    DecodeDefLineBreaks(text);
    text.Replace('\x04', '\x01');
}

bool ReadContinuedValue(char** cursor, CGNString& value, const char* key)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadContinuedValue(text, value, key); });
}

bool ReadContinuedValue(CKivTextCursor& cursor, CGNString& value, const char* key)
{
    if (!cursor.IsOk())
        return false;
    // Without a key the whole rest of the text is the value, yet the answer is false and the
    // cursor stays.
    if (!key) {
        const std::string_view rest = cursor.GetRest();
        value = KivTextOf(rest);
        return false;
    }
    // Works on a copy, so a line that is not continued leaves both value and cursor as they were,
    // and the caller can read it another way.
    CKivTextCursor lines = cursor;
    std::string_view line = lines.ReadLine();
    if (lines.AtEnd() || !lines.StartsWith(key))
        return false;
    // Each line's value part is copied once, so joining is linear in the text.
    CGNString joined(key);
    CGNString part;
    for (;;) {
        GetDefLineValue(line, part);
        joined += part;
        if (lines.AtEnd() || !lines.StartsWith(key))
            break;
        line = lines.ReadLine();
    }
    value = joined;
    cursor = lines;
    return true;
}

CGNString ReadJoinedValue(char** cursor, const char* key)
{
    return KivReadAt<KivCursorEnd::kWhereStoppedNullAtEnd>(
        cursor, [key](CKivTextCursor& text) { return ReadJoinedValue(text, key); });
}

CGNString ReadJoinedValue(CKivTextCursor& cursor, const char* key)
{
    CGNString joined;
    CGNString part;
    if (!cursor.IsOk())
        return joined;
    // The first line is taken without checking its key, so the cursor must already be on it. Parts
    // "ab&" and "cd&" join to "abcd": the last part loses its "&" as well.
    for (;;) {
        GetDefLineValue(cursor.ReadLine(), part);
        if (!part.IsEmpty() && part.CStr()[part.GetLength() - 1] == '&')
            part.LeftStringInBytes(part.GetLength() - 1);
        joined += part;
        if (cursor.AtEnd() || !cursor.StartsWith(key))
            return joined;
    }
}

void SkipPastDefBlockEnd(CKivTextCursor& cursor)
{
    // Only a brace in the first column ends the block; an indented one is passed over. The closing
    // line is then read too.
    while (!cursor.AtEnd() && cursor.Peek() != '}')
        cursor.ReadLine();
    cursor.ReadLine();
}

int ReadEncryptedDefValue(char** cursor, uint32_t scrambleKey, const char* key, CGNString& out)
{
    if (!cursor || !*cursor)
        return kDefValueMalformed;
    // Parsing through a local cursor keeps the caller's pointer where it was when there is no key.
    if (!key) {
        CKivTextCursor text(*cursor);
        return ReadEncryptedDefValue(text, scrambleKey, key, out);
    }
    return KivReadAt<KivCursorEnd::kWhereStoppedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadEncryptedDefValue(text, scrambleKey, key, out); });
}

int ReadEncryptedDefValue(CKivTextCursor& cursor, uint32_t scrambleKey, const char* key, CGNString& out)
{
    if (!cursor.IsOk())
        return kDefValueMalformed;
    CGNString taken;
    // Three sources: the rest of the text without a key, the joined lines when the key repeats, or
    // else the single line, which is still unread because the failed attempt did not move the
    // cursor.
    if (!key) {
        const std::string_view rest = cursor.GetRest();
        taken = KivTextOf(rest);
    } else if (ReadContinuedValue(cursor, taken, key)) {
        taken = CGNString(taken.CStr() + strlen(key));
    } else {
        TakeDefLineValue(cursor, taken);
    }

    EncryptedFields fields;
    if (!ParseEncryptedFields(taken, fields))
        return kDefValueMalformed;
    // A writable copy that ends right after the payload. With "4\0\v2\" the header is 7 characters
    // and L is 4, so 11 are kept.
    std::string value(taken.CStr(), static_cast<size_t>(fields.payload - taken.CStr() + fields.length));

    char* result = nullptr;
    const int code = DecodeEncryptedDefValue(scrambleKey, value.data(), &result);
    // On failure out keeps its former text, and there is no result to free.
    if (code == 0) {
        out = result;
        DecodeDefLineBreaks(out);
        free(result);
    }
    return code;
}

int DecodeEncryptedDefValue(uint32_t scrambleKey, char* text, char** result)
{
    EncryptedFields fields;
    if (!text || !result || !ParseEncryptedFields(text, fields))
        return kDefValueMalformed;
    const char version = fields.version;
    int64_t length = fields.length;
    // Versions below '2' are scrambled in blocks, so their payload length must be a multiple of
    // the block width.
    if (version < '2' && length % kScrambleWidth != 0)
        return kDefValueMalformed;

    std::string buffer(fields.payload, static_cast<size_t>(length));
    if (version == '0') {
        // The conversion is bounded by the buffer it is given and cannot write past it.
        std::string converted(buffer.size() + 1, '\0');
        const int written = WindowsCodingToUnixCodingExt(buffer.c_str(), converted.data(),
                                                         static_cast<int>(converted.size()));
        converted.resize(written < 0 ? 0 : static_cast<size_t>(written));
        buffer.swap(converted);
    } else if (version == '1' || version == '2') {
        if (length % 2 != 0)
            return kDefValueMalformed;
        // From here on length counts decoded bytes, which the final cut relies on.
        length /= 2;
        // One byte more than the data, for the zero that HexDecodeText writes; the resize below
        // drops it again.
        std::string decoded(static_cast<size_t>(length) + 1, '\0');
        if (length > 0 && !HexDecodeText(static_cast<int>(length * 2), buffer.c_str(), decoded.data()))
            return kDefValueMalformed;
        decoded.resize(static_cast<size_t>(length));
        buffer.swap(decoded);
    }

    std::string plain;
    int64_t pieces = 0;
    if (version <= '1') {
        // Each block is unscrambled on its own as a zero-terminated text, and the blocks are
        // counted for the cut below: 60 bytes make 2 pieces.
        for (size_t at = 0; at < buffer.size(); at += kScrambleWidth) {
            char piece[kScrambleWidth + 1] = {};
            memcpy(piece, buffer.data() + at, std::min<size_t>(kScrambleWidth, buffer.size() - at));
            UnscramblePassword(scrambleKey, piece);
            plain += piece;
            ++pieces;
        }
    } else {
        char* deciphered = nullptr;
        // The key text is a temporary copy that lives until the call returns, so the mutex is not
        // held while deciphering.
        const int code = DecryptCharData(1, buffer.c_str(), GetEncryptedDefValueKey(), &deciphered);
        if (code != 0)
            return code;
        plain = deciphered;
        free(deciphered);
    }

    std::string converted(plain.size() + 1, '\0');
    const int written = UnixCodingToWindowsCodingExt(plain.c_str(), converted.data(),
                                                     static_cast<int>(converted.size()));
    converted.resize(written < 0 ? 0 : static_cast<size_t>(written));

    // With version '1', L 120 and K 8, the 120 digits decode to 60 bytes in 2 pieces, so 60 - 8 -
    // 2 = 50 bytes are kept. Deciphered values have no pieces and lose K alone. A K that does not
    // fit the text makes the value malformed.
    const int64_t cut = length - fields.cut - pieces;
    if (cut < 0 || cut > static_cast<int64_t>(converted.size()))
        return kDefValueMalformed;
    converted.resize(static_cast<size_t>(OSFindPlatformStringLength(converted.c_str(), static_cast<int>(cut))));
    *result = HeapText(converted);
    return *result ? 0 : kDefValueNoMemory;
}

bool HexDecodeText(int hexLength, const char* hex, char* out)
{
    // Nothing to decode counts as success, and out is not written, not even a terminating zero.
    if (!hex || !out || hexLength <= 0 || *hex == '\0')
        return true;
    int written = 0;
    bool valid = true;
    // out needs room for hexLength / 2 bytes and a zero. An odd last digit is ignored.
    for (int i = 0; i + 1 < hexLength; i += 2) {
        const int high = HexDigit(hex[i]);
        // The second digit is looked at only after a valid first one, so a text that ends early is
        // not read past its zero.
        const int low = high < 0 ? -1 : HexDigit(hex[i + 1]);
        if (low < 0) {
            valid = false;
            break;
        }
        out[written++] = static_cast<char>(high << 4 | low);
    }
    // Also reached after a bad pair, so out then holds the bytes decoded before it. "4a" gives 4 *
    // 16 + 10 = 74.
    out[written] = '\0';
    return valid;
}

CGNString GetEncryptedDefValueKey()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    // Returns a copy made under the lock, which a later change of the key cannot affect.
    return CGNString(g_valueKey.c_str());
}

bool SetEncryptedDefValueKey(const char* keyText)
{
    // Only a text as long as the default key is accepted; otherwise the current key stays in use.
    if (!keyText || strlen(keyText) != sizeof(kDefaultValueKey) - 1)
        return false;
    std::lock_guard<std::mutex> lock(g_keyMutex);
    g_valueKey = keyText;
    return true;
}
