/*
 * Decodes the client API's backslash-delimited texts into C-heap records: typed values, field and
 * value lists, name lists, field reference lists and a short number list. The public decoders walk
 * a local cursor and hand it to small readers that take a field together with its closing
 * backslash. A field value list goes item by item through DecodeFieldValueItem to DecodeApiValue,
 * which picks the reader by data type. Readers hang a new allocation on the output record before
 * they read on, so that the freeing call in the public decoder can release a partly read value.
 * DecodeApiValue, DecodeFieldValueItem and KivReadCountedText move the caller's cursor on success
 * only.
 */
#include "objectmodel/objects/kvfdecode.h"

#include <cstdlib>
#include <cstring>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr std::size_t kAttachNameSize = 256;    // 255 bytes and a terminator
// Ten characters hold any unsigned 32-bit number, the largest being 4294967295. ReadName and
// ReadFieldReference apply the same limit to their own length fields.
constexpr std::size_t kCountFieldMaxLength = 10; // leading counts of name and reference lists

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The character after the next backslash, or null when there is none.
const char* PastBackslash(const char* p)
{
    const char* backslash = ClientApiStrChr(p, '\\');
    return backslash != nullptr ? backslash + 1 : nullptr;
}

// True when at least n bytes remain before the terminator.
bool Holds(const char* p, std::size_t n)
{
    // strnlen stops after n bytes, so a short claim about a long text does not scan the whole of
    // it.
    return strnlen(p, n) == n;
}

// Gives 0 to 15 for a digit in either case. The -1 for any other character, the terminator
// included, is what lets ReadHexBytes refuse a bad pair.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes count bytes from 2 × count hexadecimal digits at *p, which must be followed by a
// backslash; *p ends after that backslash.
bool ReadHexBytes(const char** p, unsigned char* out, std::size_t count)
{
    const char* hex = *p;
    // Tested before the loop, which can then index every pair without meeting the terminator.
    if (!Holds(hex, 2 * count)) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // The first digit is the high half: "4F" gives 4 << 4 | 15, which is 79.
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    hex += 2 * count;
    // Surplus digits fail here, since the run must end exactly at the backslash. With a count of 0
    // the backslash is all that is needed, and out is not touched.
    if (*hex != '\\') {
        return false;
    }
    *p = hex + 1;
    return true;
}

// A 32-bit number at *p, as atoi or atol read it; *p moves past the next backslash.
bool ReadInt(const char** p, int32_t* out)
{
    *out = OSAtoi32(*p);
    *p = PastBackslash(*p);
    // When no backslash follows, *p is left null, so a caller must give up at once and not read
    // from the cursor again. ReadUInt behaves the same way.
    return *p != nullptr;
}

// An unsigned 32-bit number at *p, as strtoul reads it; *p moves past the next backslash.
bool ReadUInt(const char** p, uint32_t* out)
{
    *out = OSStrToUInt32(*p);
    *p = PastBackslash(*p);
    return *p != nullptr;
}

// A counted text followed by its closing backslash, into a new terminated C-heap text.
int ReadCountedCopy(const char** p, char** out)
{
    const char* text = nullptr;
    int32_t length = 0;
    // KivReadCountedText stops on the character after the text, which has to be the backslash:
    // "5\12.50\" gives 12.50, while "4\12.50\" stops on the 0 and is refused.
    if (!KivReadCountedText(p, &text, &length) || **p != '\\') {
        return KIV_DECODE_BAD_ENCODING;
    }
    ++*p;
    *out = KivHeapStrNDup(text, static_cast<std::size_t>(length));
    if (*out == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    return KIV_DECODE_OK;
}

// A counted currency code of at most three bytes followed by its backslash.
int ReadCurrencyCode(const char** p, char (&code)[KIV_CURRENCY_CODE_SIZE])
{
    const char* text = nullptr;
    int32_t length = 0;
    // The length test leaves at least one byte of code unused, as room for a terminator.
    if (!KivReadCountedText(p, &text, &length) || length >= static_cast<int32_t>(KIV_CURRENCY_CODE_SIZE) ||
        **p != '\\') {
        return KIV_DECODE_BAD_ENCODING;
    }
    ++*p;
    // Copies the letters alone; the terminator is whatever the record already holds behind them,
    // so the record must arrive zero-filled.
    std::memcpy(code, text, static_cast<std::size_t>(length));
    return KIV_DECODE_OK;
}

// Reads "kind\size\digits\": "0\2\4F0a\" is a list of type 0 with the bytes 79 and 10.
int ReadByteList(const char** p, KivValueStruct* out)
{
    int32_t kind = 0;
    int32_t size = 0;
    // The order matters. A failed ReadInt leaves a null cursor that nothing later may read, and a
    // negative size has to be caught before the cast makes it huge. Checking the digits here also
    // means that memory is requested only for bytes the text really has.
    if (!ReadInt(p, &kind) || !ReadInt(p, &size) || size < 0 || !Holds(*p, 2 * static_cast<std::size_t>(size))) {
        return KIV_DECODE_BAD_ENCODING;
    }
    auto* list = KivHeapNew<KivByteList>();
    if (list == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    // Attached before the next step that can fail, so that ClientApiFreeValue in DecodeApiValue
    // finds the list.
    out->u.byteListVal = list;
    list->type = static_cast<uint32_t>(kind);
    if (size > 0) {
        list->bytes = KivHeapNewArray<unsigned char>(static_cast<std::size_t>(size));
        if (list->bytes == nullptr) {
            return KIV_DECODE_NO_MEMORY;
        }
        // Set once the array exists, so the count never describes a null pointer.
        list->numItems = static_cast<uint32_t>(size);
    }
    // An empty list still needs the backslash that closes its run of digits, as in "0\0\\"; bytes
    // is then null and ReadHexBytes does not write to it.
    return ReadHexBytes(p, list->bytes, static_cast<std::size_t>(size)) ? KIV_DECODE_OK : KIV_DECODE_BAD_ENCODING;
}

// For location type 2 the record carries the attachment's bytes where a path would stand,
// with a terminating zero after them, and their number in its last word.
int ReadAttachment(const char** p, KivValueStruct* out)
{
    // The fields are original size, compressed size, name and location type, then the digits where
    // there are any: "10\2\a.txt\2\4F0A\" is a.txt with two stored bytes.
    int32_t origSize = 0;
    int32_t compSize = 0;
    if (!ReadInt(p, &origSize) || !ReadInt(p, &compSize)) {
        return KIV_DECODE_BAD_ENCODING;
    }
    // The name has no count in front. It runs to the next backslash, so it cannot contain one, and
    // a name of 256 bytes or more is refused rather than cut.
    const char* nameEnd = ClientApiStrChr(*p, '\\');
    if (nameEnd == nullptr || static_cast<std::size_t>(nameEnd - *p) >= kAttachNameSize) {
        return KIV_DECODE_BAD_ENCODING;
    }
    auto* record = KivHeapNew<KivAttachStruct>();
    if (record == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    out->u.attachVal = record;
    record->name = KivHeapNewArray<char>(kAttachNameSize);
    if (record->name == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    std::memcpy(record->name, *p, static_cast<std::size_t>(nameEnd - *p));
    *p = nameEnd + 1;
    record->origSize = origSize;
    record->compSize = compSize;
    if (!ReadInt(p, &record->locType)) {
        return KIV_DECODE_BAD_ENCODING;
    }
    // Any other location type, or a compressed size of zero or less, ends the value here; no
    // digits are expected and filePath is not set.
    if (record->locType != 2 || compSize <= 0) {
        return KIV_DECODE_OK;
    }
    const auto size = static_cast<std::size_t>(compSize);
    // The size comes from the text, so it is checked against the digits present before that much
    // memory is requested.
    if (!Holds(*p, 2 * size)) {
        return KIV_DECODE_BAD_ENCODING;
    }
    auto* bytes = KivHeapNewArray<unsigned char>(size + 1);
    if (bytes == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    record->filePath = reinterpret_cast<char*>(bytes);
    record->reserved = static_cast<uint32_t>(compSize);
    return ReadHexBytes(p, bytes, size) ? KIV_DECODE_OK : KIV_DECODE_BAD_ENCODING;
}

// Reads a number that is dropped, the value, its currency code, the conversion date and a count,
// then that many pairs of value and code. "0\4\1.50\3\USD\0\1\4\1.20\3\EUR\" is 1.50 USD with date
// 0 and one functional currency, 1.20 EUR.
int ReadCurrency(const char** p, KivValueStruct* out)
{
    auto* record = KivHeapNew<KivCurrencyStruct>();
    if (record == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    out->u.currencyVal = record;
    int32_t unused = 0;
    if (!ReadInt(p, &unused)) {
        return KIV_DECODE_BAD_ENCODING;
    }
    int result = ReadCountedCopy(p, &record->value);
    if (result == KIV_DECODE_OK) {
        result = ReadCurrencyCode(p, record->currencyCode);
    }
    if (result != KIV_DECODE_OK) {
        return result;
    }
    // The count is held against the text left before anything is allocated: with 9 characters
    // remaining, at most 9 / 4 = 2 entries are accepted.
    int32_t count = 0;
    // Every functional currency takes at least four characters ("0\0\").
    if (!ReadInt(p, &record->conversionDate) || !ReadInt(p, &count) || count < 0 ||
        static_cast<std::size_t>(count) > std::strlen(*p) / 4) {
        return KIV_DECODE_BAD_ENCODING;
    }
    if (count == 0) {
        return KIV_DECODE_OK;
    }
    auto* entries = KivHeapNewArray<KivFuncCurrencyStruct>(static_cast<std::size_t>(count));
    if (entries == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    record->funcList.funcCurrencyList = entries;
    for (int32_t i = 0; i < count; ++i) {
        // Counted as it is filled, so a failure releases exactly what was read.
        record->funcList.numItems = static_cast<uint32_t>(i + 1);
        result = ReadCountedCopy(p, &entries[i].value);
        if (result == KIV_DECODE_OK) {
            result = ReadCurrencyCode(p, entries[i].currencyCode);
        }
        if (result != KIV_DECODE_OK) {
            return result;
        }
    }
    return KIV_DECODE_OK;
}

// Reads a count and then pairs of x and y: "2\1\2\3\4\" gives the points (1, 2) and (3, 4).
int ReadCoordinates(const char** p, KivValueStruct* out)
{
    int32_t count = 0;
    // Every point takes at least four characters ("0\0\").
    if (!ReadInt(p, &count) || count < 0 || static_cast<std::size_t>(count) > std::strlen(*p) / 4) {
        return KIV_DECODE_BAD_ENCODING;
    }
    auto* list = KivHeapNew<KivCoordList>();
    if (list == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    out->u.coordListVal = list;
    if (count == 0) {
        // The empty list is written with a second backslash.
        if (**p == '\\') {
            ++*p;
        }
        return KIV_DECODE_OK;
    }
    list->coords = KivHeapNewArray<KivCoordStruct>(static_cast<std::size_t>(count));
    if (list->coords == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    // The full count can be set before the points are read, because x and y are plain numbers; the
    // entries of a currency carry texts and are counted one at a time.
    list->numItems = static_cast<uint32_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadInt(p, &list->coords[i].x) || !ReadInt(p, &list->coords[i].y)) {
            return KIV_DECODE_BAD_ENCODING;
        }
    }
    return KIV_DECODE_OK;
}

// The fields of a value of the given type at *p; out->dataType is set first, so that
// ClientApiFreeValue releases whatever a failure leaves behind.
int ReadValueFields(uint32_t type, const char** p, KivValueStruct* out)
{
    out->dataType = type;
    switch (type) {
    // A null value has no fields, so the cursor stays right behind the type's backslash.
    case KIV_DATA_TYPE_NULL:
        return KIV_DECODE_OK;
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        return ReadInt(p, &out->u.intVal) ? KIV_DECODE_OK : KIV_DECODE_BAD_ENCODING;
    // Written unsigned, so read unsigned: a bitmask with its top bit set stays intact.
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        return ReadUInt(p, &out->u.ulongVal) ? KIV_DECODE_OK : KIV_DECODE_BAD_ENCODING;
    case KIV_DATA_TYPE_REAL:
        out->u.realVal = OSStrToDoubleAnyPoint(*p);
        *p = PastBackslash(*p);
        return *p != nullptr ? KIV_DECODE_OK : KIV_DECODE_BAD_ENCODING;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY: {
        // The count ends the text, not a backslash, so the text may contain some: "3\a\b\" gives
        // a\b. Unlike ReadCountedCopy, this case accepts a value that stops at the end of the
        // input without a closing backslash.
        const char* text = nullptr;
        int32_t length = 0;
        if (!KivReadCountedText(p, &text, &length)) {
            return KIV_DECODE_BAD_ENCODING;
        }
        out->u.charVal = KivHeapStrNDup(text, static_cast<std::size_t>(length));
        if (out->u.charVal == nullptr) {
            return KIV_DECODE_NO_MEMORY;
        }
        // The closing backslash.
        if (**p != '\0') {
            ++*p;
        }
        return KIV_DECODE_OK;
    }
    case KIV_DATA_TYPE_BYTES:
        return ReadByteList(p, out);
    case KIV_DATA_TYPE_ATTACH:
        return ReadAttachment(p, out);
    case KIV_DATA_TYPE_CURRENCY:
        return ReadCurrency(p, out);
    case KIV_DATA_TYPE_COORDS:
        return ReadCoordinates(p, out);
    default:
        // Field kinds (15 to 39) have no value encoding.
        return KIV_DECODE_BAD_ENCODING;
    }
}

// The leading count of a name or reference list: a field of 1 to 10 characters before a
// backslash. *p moves past the backslash.
int ReadCountField(const char** p, int32_t* count)
{
    // A list that does not open with a usable count field is reported as a bad argument; faults
    // found after the count are reported as bad encoding.
    const char* backslash = ClientApiStrChr(*p, '\\');
    if (backslash == nullptr || backslash == *p ||
        static_cast<std::size_t>(backslash - *p) > kCountFieldMaxLength) {
        return KIV_DECODE_BAD_ARGUMENT;
    }
    *count = OSAtoi32(*p);
    *p = backslash + 1;
    return KIV_DECODE_OK;
}

// A field that ends at a backslash; *p moves past it. False when no backslash follows.
bool ReadField(const char** p, const char** field, std::size_t* length)
{
    const char* backslash = ClientApiStrChr(*p, '\\');
    if (backslash == nullptr) {
        return false;
    }
    *field = *p;
    *length = static_cast<std::size_t>(backslash - *p);
    *p = backslash + 1;
    return true;
}

// Reads "length\name\": "3\abc\" gives abc. The name is cut at the next backslash and must then
// have the stated length, so a name with a backslash inside is refused, as are an empty name and
// one that leaves no room for a terminator.
bool ReadName(const char** p, char (&name)[KIV_NAME_SIZE])
{
    const char* field = nullptr;
    std::size_t fieldLength = 0;
    if (!ReadField(p, &field, &fieldLength) || fieldLength == 0 || fieldLength > kCountFieldMaxLength) {
        return false;
    }
    const int32_t length = OSAtoi32(field);
    if (length <= 0 || !ReadField(p, &field, &fieldLength) || fieldLength != static_cast<std::size_t>(length) ||
        fieldLength >= KIV_NAME_SIZE) {
        return false;
    }
    std::memcpy(name, field, fieldLength);
    return true;
}

// Reads four fields: a positive number, the number 5, a digit count and a field id of exactly that
// many digits. "1\5\1\7\" gives field 7; "1\5\2\7\" fails because the id has one digit, not two.
bool ReadFieldReference(const char** p, KivQualifierStruct* out)
{
    const char* field = nullptr;
    std::size_t length = 0;
    if (!ReadField(p, &field, &length) || OSAtoi32(field) <= 0 || !ReadField(p, &field, &length) ||
        OSAtoi32(field) != 5 || !ReadField(p, &field, &length)) {
        return false;
    }
    const int32_t digitCount = OSAtoi32(field);
    if (digitCount <= 0 || digitCount > static_cast<int32_t>(kCountFieldMaxLength) || !ReadField(p, &field, &length) ||
        length != static_cast<std::size_t>(digitCount)) {
        return false;
    }
    // The number conversion would stop quietly at a stray character, so each one is checked first;
    // "-7" with a digit count of 2 is refused here.
    for (std::size_t i = 0; i < length; ++i) {
        if (!IsDigit(field[i])) {
            return false;
        }
    }
    // Ten digits can still exceed 32 bits, as 4294967296 does.
    bool overflow = false;
    const uint32_t fieldId = OSStrToUInt32(field, nullptr, &overflow);
    if (overflow) {
        return false;
    }
    out->operation = KIV_COND_OP_FROM_FIELD;
    out->u.fieldId = fieldId;
    return true;
}

} // namespace

// Reads "count\text" and leaves the cursor on the character behind the text, where callers deal
// with the closing backslash themselves. The text points into the input and is not terminated, so
// it must be used with its length and while the input lives. On failure all three outputs keep
// their values.
bool KivReadCountedText(const char** cursor, const char** text, int32_t* length)
{
    const char* p = *cursor;
    const char* backslash = ClientApiStrChr(p, '\\');
    if (backslash == nullptr) {
        return false;
    }
    const int32_t count = OSAtoi32(p);
    p = backslash + 1;
    // A negative count is ruled out first, as the cast would make it a huge size, and Holds then
    // ensures that the bytes exist before the last test looks at them.
    if (count < 0 || !Holds(p, static_cast<std::size_t>(count)) || OSFindPlatformStringLength(p, count) != count) {
        return false;
    }
    *text = p;
    *length = count;
    *cursor = p + count;
    return true;
}

// Reads a type number, a backslash and the fields of that type. On success the cursor ends behind
// the value; on failure it stays where it was and whatever the value had allocated is freed.
int DecodeApiValue(const char** cursor, KivValueStruct* out)
{
    if (cursor == nullptr || *cursor == nullptr || out == nullptr) {
        return KIV_DECODE_BAD_ARGUMENT;
    }
    *out = {};
    const char* p = *cursor;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    // Asking for a digit keeps out signs and empty input, and asking for a backslash guarantees
    // that PastBackslash below does not return null.
    if (!IsDigit(*p) || ClientApiStrChr(p, '\\') == nullptr) {
        return KIV_DECODE_BAD_ENCODING;
    }
    bool overflow = false;
    const uint32_t type = OSStrToUInt32(p, nullptr, &overflow);
    // A number above the last type is a bad type; one within the range that has no encoding comes
    // back from ReadValueFields as bad encoding.
    if (overflow || type > KIV_DATA_TYPE_DISPLAY) {
        return KIV_DECODE_BAD_TYPE;
    }
    p = PastBackslash(p);
    const int result = ReadValueFields(type, &p, out);
    if (result != KIV_DECODE_OK) {
        // The record itself belongs to the caller, often as an element of an array, so just its
        // contents are released.
        ClientApiFreeValue(out, false);
        return result;
    }
    *cursor = p;
    return KIV_DECODE_OK;
}

// Reads a field id and the value behind it: "7\0\" is field 7 with a value of type 0. Nothing is
// left to free after a failure, since DecodeApiValue has cleaned up its own part.
int DecodeFieldValueItem(const char** cursor, KivFieldValueStruct* out)
{
    if (cursor == nullptr || *cursor == nullptr || out == nullptr) {
        return KIV_DECODE_BAD_ARGUMENT;
    }
    *out = {};
    const char* p = *cursor;
    uint32_t fieldId = 0;
    if (!ReadUInt(&p, &fieldId)) {
        return KIV_DECODE_BAD_ENCODING;
    }
    const int result = DecodeApiValue(&p, &out->value);
    if (result != KIV_DECODE_OK) {
        return result;
    }
    out->fieldId = fieldId;
    *cursor = p;
    return KIV_DECODE_OK;
}

// Reads a count and then that many items. A count of 0 is a valid empty list, and one bad item
// discards the whole list.
int DecodeFieldValueList(const char** text, KivFieldValueList* out)
{
    if (text == nullptr || *text == nullptr || out == nullptr) {
        return KIV_DECODE_BAD_ARGUMENT;
    }
    *out = {};
    const char* p = *text;
    int32_t count = 0;
    // Every item takes at least four characters ("0\0\").
    if (!ReadInt(&p, &count) || count < 0 || static_cast<std::size_t>(count) > std::strlen(p) / 4) {
        return KIV_DECODE_BAD_ENCODING;
    }
    if (count == 0) {
        return KIV_DECODE_OK;
    }
    auto* items = KivHeapNewArray<KivFieldValueStruct>(static_cast<std::size_t>(count));
    if (items == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    out->fieldValueList = items;
    for (int32_t i = 0; i < count; ++i) {
        const int result = DecodeFieldValueItem(&p, &items[i]);
        if (result != KIV_DECODE_OK) {
            ClientApiFreeFieldValueList(out, false);
            return result;
        }
        // Raised after each complete item, so a failure frees the finished ones; the item that
        // failed has already released its own memory.
        out->numItems = static_cast<uint32_t>(i + 1);
    }
    return KIV_DECODE_OK;
}

// Reads a count and then the names: "2\1\a\3\abc\" gives a and abc. An empty text is the way to
// write an empty list; a count of 0 is refused.
int DecodeNameList(const char* text, KivNameList* out)
{
    if (text == nullptr || out == nullptr) {
        return KIV_DECODE_BAD_ARGUMENT;
    }
    *out = {};
    if (*text == '\0') {
        return KIV_DECODE_OK;
    }
    const char* p = text;
    int32_t count = 0;
    const int result = ReadCountField(&p, &count);
    if (result != KIV_DECODE_OK) {
        return result;
    }
    // Every name takes at least four characters ("1\a\").
    if (count <= 0 || static_cast<std::size_t>(count) > std::strlen(p) / 4) {
        return KIV_DECODE_BAD_ENCODING;
    }
    auto* names = KivHeapNewArray<KivNameType>(static_cast<std::size_t>(count));
    if (names == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    out->nameList = names;
    // Names are fixed-size arrays without memory of their own, so the full count can stand before
    // they are read.
    out->numItems = static_cast<uint32_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadName(&p, names[i])) {
            ClientApiFreeNameList(out, false);
            return KIV_DECODE_BAD_ENCODING;
        }
    }
    return KIV_DECODE_OK;
}

// Follows the rules of DecodeNameList, with references as items: "2\1\5\1\7\1\5\2\42\" gives the
// fields 7 and 42.
int DecodeFieldReferenceList(const char* text, KivQualifierList* out)
{
    if (text == nullptr || out == nullptr) {
        return KIV_DECODE_BAD_ARGUMENT;
    }
    *out = {};
    if (*text == '\0') {
        return KIV_DECODE_OK;
    }
    const char* p = text;
    int32_t count = 0;
    const int result = ReadCountField(&p, &count);
    if (result != KIV_DECODE_OK) {
        return result;
    }
    // Every reference takes at least eight characters ("1\5\1\7\").
    if (count <= 0 || static_cast<std::size_t>(count) > std::strlen(p) / 8) {
        return KIV_DECODE_BAD_ENCODING;
    }
    auto* items = KivHeapNewArray<KivQualifierStruct>(static_cast<std::size_t>(count));
    if (items == nullptr) {
        return KIV_DECODE_NO_MEMORY;
    }
    out->qualifierList = items;
    out->numItems = static_cast<uint32_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadFieldReference(&p, &items[i])) {
            ClientApiFreeQualifierList(out, false);
            return KIV_DECODE_BAD_ENCODING;
        }
    }
    return KIV_DECODE_OK;
}

// Collects up to five numbers that stand before the first backslash, with any other characters as
// separators: "12,7 3\" gives 12, 7, 3, 0, 0. A null text or one without a backslash gives five
// zeros, and digits behind the backslash are ignored.
void ParseNumberList(const char* text, uint32_t out[5])
{
    if (out == nullptr) {
        return;
    }
    // The size is spelled out because out is a pointer here, and sizeof out would be the size of
    // that pointer.
    std::memset(out, 0, 5 * sizeof(uint32_t));
    const char* end = text != nullptr ? ClientApiStrChr(text, '\\') : nullptr;
    if (end == nullptr) {
        return;
    }
    const char* p = text;
    for (int i = 0; i < 5; ++i) {
        while (p < end && !IsDigit(*p)) {
            ++p;
        }
        if (p == end) {
            return;
        }
        // Conversion starts on a digit, so a minus sign counts as a separator and "-4" is read as
        // 4.
        out[i] = static_cast<uint32_t>(OSAtoi32(p));
        while (p < end && IsDigit(*p)) {
            ++p;
        }
    }
}
