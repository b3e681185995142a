/*
 * Converts between the encoded text of values and the client API's C-heap records, in both
 * directions. DecodeApiValue reads a type number and lets ReadValueFields pick the reader for that
 * type; the field value lists are built on it, while name and reference lists share
 * DecodeCountedList. Readers hang each block on the output record before they read further, so
 * that the outer decoder can release a half-built result in one place and zero the record. A
 * failure is both returned as a code and recorded in the cursor, which stops later reads. The
 * encoders append the same forms to a string and may leave a partial text there when they give
 * false.
 */
#include "objectmodel/core/kvfdecode.h"

#include <cstdlib>
#include <cstring>

#include "objectmodel/core/kvfcursor.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/lclocale.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr std::size_t kAttachNameSize = 256;    // 255 bytes and a terminator
constexpr std::size_t kCountFieldMaxLength = 10; // leading counts of name and reference lists

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Zeroes every byte of an output record: "= {}" need only zero a union's first member.
template <class Record>
void ZeroRecord(Record* record)
{
    std::memset(static_cast<void*>(record), 0, sizeof *record);
}

// The number that a field's text starts with, as atol reads it.
int32_t FieldNumber(std::string_view field)
{
    return OSStrToInt32N(field.data(), field.size());
}

// The result of a read: OK, or the failure that the cursor records.
int Result(CKivTextCursor& cursor, int result)
{
    if (result != KIV_DECODE_OK) {
        cursor.Fail(result);
    }
    // The cursor keeps its first error, so the code returned here can differ from the one the
    // cursor holds.
    return result;
}

int Malformed(CKivTextCursor& cursor)
{
    return Result(cursor, KIV_DEF_MALFORMED_VALUE);
}

// count bytes from 2 × count hexadecimal digits, which must be followed by a backslash; the
// cursor ends after that backslash.
bool ReadHexBytes(CKivTextCursor& cursor, unsigned char* out, std::size_t count)
{
    // Skip reports a missing backslash without recording an error, hence the Fail. With a count of
    // 0 only the backslash is read.
    return cursor.ReadHexBytes(out, count) && (cursor.Skip('\\') || cursor.Fail());
}

// A counted text followed by its closing backslash, into a new terminated C-heap text.
int ReadCountedCopy(CKivTextCursor& cursor, char** out)
{
    const std::string_view text = cursor.ReadCounted();
    // ReadCounted stops right after the bytes, so the closing backslash must be the very next one:
    // "3\abc\" passes and "3\abcd\" does not.
    if (!cursor.IsOk() || !cursor.Skip('\\')) {
        return Malformed(cursor);
    }
    *out = KivHeapStrNDup(text.data(), text.size());
    if (*out == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    return KIV_DECODE_OK;
}

// A counted currency code of at most three bytes followed by its backslash.
int ReadCurrencyCode(CKivTextCursor& cursor, char (&code)[KIV_CURRENCY_CODE_SIZE])
{
    const std::string_view text = cursor.ReadCounted();
    // The size test keeps one byte of the array free for the terminator.
    if (!cursor.IsOk() || text.size() >= KIV_CURRENCY_CODE_SIZE || !cursor.Skip('\\')) {
        return Malformed(cursor);
    }
    // No terminator is written: the rest of the array must already be zero, as the code is later
    // read as a C text.
    std::memcpy(code, text.data(), text.size());
    return KIV_DECODE_OK;
}

int ReadByteList(CKivTextCursor& cursor, KivValueStruct* out)
{
    const int32_t kind = cursor.ReadInt32Field();
    const int32_t size = cursor.ReadInt32Field();
    // CanHold is also false after an error, so this one test covers both field reads. Each byte
    // takes two digits, so a size of 3 needs six characters; testing this before allocating bounds
    // the allocation by the text's length.
    if (!cursor.CanHold(size, 2)) {
        return Malformed(cursor);
    }
    auto* list = KivHeapNew<KivByteList>();
    if (list == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    // Attached before the bytes are allocated, so that DecodeApiValue can release the list if a
    // later step fails.
    out->u.byteListVal = list;
    list->type = static_cast<uint32_t>(kind);
    if (size > 0) {
        list->bytes = KivHeapNewArray<unsigned char>(static_cast<std::size_t>(size));
        if (list->bytes == nullptr) {
            return Result(cursor, KIV_MSG_NO_MEMORY);
        }
        // Set only once the array exists, so the count never promises bytes that are not there.
        list->numItems = static_cast<uint32_t>(size);
    }
    // An empty list keeps no array, and just its closing backslash is read.
    return ReadHexBytes(cursor, list->bytes, static_cast<std::size_t>(size)) ? KIV_DECODE_OK : Malformed(cursor);
}

// For location type 2 the record carries the attachment's bytes where a path would stand,
// with a terminating zero after them, and their number in its last word.
int ReadAttachment(CKivTextCursor& cursor, KivValueStruct* out)
{
    const int32_t origSize = cursor.ReadInt32Field();
    const int32_t compSize = cursor.ReadInt32Field();
    const std::string_view name = cursor.ReadField();
    // One test serves the three reads above, since the cursor remembers the first failure. The
    // name may have 255 bytes at most, which leaves room for its terminator in the fixed-size
    // buffer.
    if (!cursor.IsOk() || name.size() >= kAttachNameSize) {
        return Malformed(cursor);
    }
    auto* record = KivHeapNew<KivAttachStruct>();
    if (record == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    out->u.attachVal = record;
    record->name = KivHeapNewArray<char>(kAttachNameSize);
    if (record->name == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    std::memcpy(record->name, name.data(), name.size());
    record->origSize = origSize;
    record->compSize = compSize;
    record->locType = cursor.ReadInt32Field();
    if (!cursor.IsOk()) {
        return Malformed(cursor);
    }
    // Only location type 2 with a positive compressed size has hexadecimal digits after it; for
    // anything else the value ends with the location type field.
    if (record->locType != 2 || compSize <= 0) {
        return KIV_DECODE_OK;
    }
    const auto size = static_cast<std::size_t>(compSize);
    // The digits must be present before memory is taken for them: a compressed size of 10 needs 20
    // characters.
    if (!cursor.CanHold(compSize, 2)) {
        return Malformed(cursor);
    }
    // The extra byte is the terminating zero, which the hexadecimal read does not touch.
    auto* bytes = KivHeapNewArray<unsigned char>(size + 1);
    if (bytes == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    record->filePath = reinterpret_cast<char*>(bytes);
    record->reserved = static_cast<uint32_t>(compSize);
    return ReadHexBytes(cursor, bytes, size) ? KIV_DECODE_OK : Malformed(cursor);
}

int ReadCurrency(CKivTextCursor& cursor, KivValueStruct* out)
{
    auto* record = KivHeapNew<KivCurrencyStruct>();
    if (record == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    out->u.currencyVal = record;
    // This field must be there, but its number is dropped; EncodeApiValue writes 0 in its place.
    cursor.ReadInt32Field();
    if (!cursor.IsOk()) {
        return Malformed(cursor);
    }
    int result = ReadCountedCopy(cursor, &record->value);
    if (result == KIV_DECODE_OK) {
        result = ReadCurrencyCode(cursor, record->currencyCode);
    }
    if (result != KIV_DECODE_OK) {
        return result;
    }
    // Checked after both parts are copied, as it needs terminated texts. A refused record is
    // already attached to out and is released by DecodeApiValue.
    if (!KivCurrencyPartsComeApart(record->value, record->currencyCode)) {
        return Malformed(cursor);
    }
    record->conversionDate = cursor.ReadInt32Field();
    const int32_t count = cursor.ReadInt32Field();
    // Every functional currency takes at least four characters ("0\0\").
    if (!cursor.CanHold(count, 4)) {
        return Malformed(cursor);
    }
    if (count == 0) {
        return KIV_DECODE_OK;
    }
    auto* entries = KivHeapNewArray<KivFuncCurrencyStruct>(static_cast<std::size_t>(count));
    if (entries == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    // Attached before the loop, so entries filled before a failure can be reached and released.
    record->funcList.funcCurrencyList = entries;
    for (int32_t i = 0; i < count; ++i) {
        // Counted as it is filled, so a failure releases exactly what was read.
        record->funcList.numItems = static_cast<uint32_t>(i + 1);
        // The count already includes this entry, so an amount copied just before a bad currency
        // code is released as well.
        result = ReadCountedCopy(cursor, &entries[i].value);
        if (result == KIV_DECODE_OK) {
            result = ReadCurrencyCode(cursor, entries[i].currencyCode);
        }
        if (result != KIV_DECODE_OK) {
            return result;
        }
    }
    return KIV_DECODE_OK;
}

int ReadCoordinates(CKivTextCursor& cursor, KivValueStruct* out)
{
    const int32_t count = cursor.ReadInt32Field();
    // Every point takes at least four characters ("0\0\").
    if (!cursor.CanHold(count, 4)) {
        return Malformed(cursor);
    }
    auto* list = KivHeapNew<KivCoordList>();
    if (list == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    // Attached while still empty; until the points are allocated its count stays 0.
    out->u.coordListVal = list;
    // The result of Skip is not needed: both "0\\" and a bare "0\" are taken as an empty list.
    if (count == 0) {
        // The empty list is written with a second backslash.
        cursor.Skip('\\');
        return KIV_DECODE_OK;
    }
    list->coords = KivHeapNewArray<KivCoordStruct>(static_cast<std::size_t>(count));
    if (list->coords == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    list->numItems = static_cast<uint32_t>(count);
    // No test inside the loop: once a read fails, the remaining ones give 0 at once, and the check
    // after the loop reports it. The loop's length is bounded by the CanHold test above.
    for (int32_t i = 0; i < count; ++i) {
        list->coords[i].x = cursor.ReadInt32Field();
        list->coords[i].y = cursor.ReadInt32Field();
    }
    return cursor.IsOk() ? KIV_DECODE_OK : Malformed(cursor);
}

// The fields of a value of the given type; out->dataType is set first, so that
// ClientApiFreeValue releases whatever a failure leaves behind.
int ReadValueFields(uint32_t type, CKivTextCursor& cursor, KivValueStruct* out)
{
    out->dataType = type;
    switch (type) {
    case KIV_DATA_TYPE_NULL:
        return KIV_DECODE_OK;
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        out->u.intVal = cursor.ReadInt32Field();
        return cursor.IsOk() ? KIV_DECODE_OK : Malformed(cursor);
    // Written unsigned, so read unsigned: a bitmask with its top bit set stays intact.
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        // As a signed number, 2147483648 would saturate at 2147483647 and lose the top bit.
        out->u.ulongVal = cursor.ReadUInt32Field();
        return cursor.IsOk() ? KIV_DECODE_OK : Malformed(cursor);
    case KIV_DATA_TYPE_REAL:
        // Takes either "." or the locale's decimal symbol as the point, so texts written under a
        // different locale's convention than "." can still be read.
        out->u.realVal = cursor.ReadRealField(CLCGlobalLocale::Instance()->GetDecimalSymbol());
        return cursor.IsOk() ? KIV_DECODE_OK : Malformed(cursor);
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY: {
        const std::string_view text = cursor.ReadCounted();
        if (!cursor.IsOk()) {
            return Malformed(cursor);
        }
        // The view points into the cursor's text and has no terminator of its own, so the record
        // gets its own terminated copy.
        out->u.charVal = KivHeapStrNDup(text.data(), text.size());
        if (out->u.charVal == nullptr) {
            return Result(cursor, KIV_MSG_NO_MEMORY);
        }
        // The closing backslash: the byte after the text, whatever it is.
        cursor.SkipBytes(cursor.AtEnd() ? 0 : 1);
        return KIV_DECODE_OK;
    }
    case KIV_DATA_TYPE_BYTES:
        return ReadByteList(cursor, out);
    case KIV_DATA_TYPE_ATTACH:
        return ReadAttachment(cursor, out);
    case KIV_DATA_TYPE_CURRENCY:
        return ReadCurrency(cursor, out);
    case KIV_DATA_TYPE_COORDS:
        return ReadCoordinates(cursor, out);
    default:
        // Field kinds (15 to 39) have no value encoding.
        return Malformed(cursor);
    }
}

// The leading count of a name or reference list: a field of 1 to 10 characters before a
// backslash.
int ReadCountField(CKivTextCursor& cursor, int32_t* count)
{
    const std::string_view field = cursor.ReadField();
    if (!cursor.IsOk() || field.empty() || field.size() > kCountFieldMaxLength) {
        // A bad count is returned as a bad argument, even where ReadField has already recorded a
        // malformed text in the cursor.
        return Result(cursor, KIV_MSG_BAD_ARGUMENT);
    }
    *count = FieldNumber(field);
    return KIV_DECODE_OK;
}

// Reads a length field and a name field, such as "5\Title\". The name is read up to the next
// backslash and its size must then equal the stated length, so a name containing a backslash is
// refused. The length field is held to the same 1 to 10 characters as a list's leading count.
bool ReadName(CKivTextCursor& cursor, char (&name)[KIV_NAME_SIZE])
{
    std::string_view field = cursor.ReadField();
    if (!cursor.IsOk() || field.empty() || field.size() > kCountFieldMaxLength) {
        return cursor.Fail();
    }
    const int32_t length = FieldNumber(field);
    if (length <= 0) {
        return cursor.Fail();
    }
    field = cursor.ReadField();
    // The size must stay below KIV_NAME_SIZE, because the copy below adds no terminator and
    // depends on zeroed bytes after it.
    if (!cursor.IsOk() || field.size() != static_cast<std::size_t>(length) || field.size() >= KIV_NAME_SIZE) {
        return cursor.Fail();
    }
    std::memcpy(name, field.data(), field.size());
    return true;
}

// Reads four fields: a positive number, the operation 5, a digit count and that many digits.
// "1\5\1\7\" gives field id 7. The first number is only tested for being positive and is not
// stored.
bool ReadFieldReference(CKivTextCursor& cursor, KivQualifierStruct* out)
{
    const int32_t number = FieldNumber(cursor.ReadField());
    const int32_t operation = FieldNumber(cursor.ReadField());
    const int32_t digitCount = FieldNumber(cursor.ReadField());
    if (!cursor.IsOk() || number <= 0 || operation != 5 || digitCount <= 0 ||
        digitCount > static_cast<int32_t>(kCountFieldMaxLength)) {
        return cursor.Fail();
    }
    const std::string_view digits = cursor.ReadField();
    // The stated count must match exactly: "1\5\2\7\" announces two digits, has one and is
    // refused.
    if (!cursor.IsOk() || digits.size() != static_cast<std::size_t>(digitCount)) {
        return cursor.Fail();
    }
    // The conversion below would also take white space and a sign, so the field is held to bare
    // digits first.
    for (const char c : digits) {
        if (!IsDigit(c)) {
            return cursor.Fail();
        }
    }
    bool overflow = false;
    const uint32_t fieldId = OSStrToUInt32N(digits.data(), digits.size(), nullptr, &overflow);
    // Ten digits can exceed 4294967295; such an id is refused, not saturated to a different
    // field's id.
    if (overflow) {
        return cursor.Fail();
    }
    // The item is written only after all the checks, so a refused reference leaves it as it was.
    out->operation = KIV_COND_OP_FROM_FIELD;
    out->u.fieldId = fieldId;
    return true;
}

// A counted list of names or references: an empty text is an empty list; otherwise a count of
// one or more, then that many items of at least minItemSize characters each. A list that fails
// part-way is freed and zeroed.
template <class List, class Item, class ReadItem, class FreeList>
int DecodeCountedList(const char* text, List* out, Item* List::*items, std::size_t minItemSize, ReadItem readItem,
                      FreeList freeList)
{
    if (text == nullptr || out == nullptr) {
        return KIV_MSG_BAD_ARGUMENT;
    }
    // Cleared before any text is read, so an empty text and the early failures below leave an
    // empty list.
    ZeroRecord(out);
    CKivTextCursor cursor(text);
    if (cursor.AtEnd()) {
        return KIV_DECODE_OK;
    }
    int32_t count = 0;
    const int result = ReadCountField(cursor, &count);
    if (result != KIV_DECODE_OK) {
        return result;
    }
    // A written count of 0 is malformed, since only an empty text stands for an empty list. The
    // second test keeps the allocation in proportion to the text.
    if (count <= 0 || !cursor.CanHold(count, minItemSize)) {
        return KIV_DEF_MALFORMED_VALUE;
    }
    Item* const list = KivHeapNewArray<Item>(static_cast<std::size_t>(count));
    if (list == nullptr) {
        return KIV_MSG_NO_MEMORY;
    }
    out->*items = list;
    // The full count is set before the items are read, so freeList goes over unread items too;
    // they must come zeroed from the allocation.
    out->numItems = static_cast<uint32_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        if (!readItem(cursor, list[i])) {
            freeList(out, false);
            // The record belongs to the caller and would otherwise still point to the freed items.
            ZeroRecord(out);
            return KIV_DEF_MALFORMED_VALUE;
        }
    }
    // Text left after the last item is not looked at.
    return KIV_DECODE_OK;
}

// Runs a decoder over the C text at *cursor; on success *cursor moves past what was read.
template <class Decode>
int DecodeAt(const char** cursor, Decode decode)
{
    // KivReadAt only needs success or failure to move the cursor, so the exact code is carried out
    // through this variable. For a null cursor or text the decoder does not run and OK would
    // remain, which is why the callers test for null first.
    int result = KIV_DECODE_OK;
    KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [&](CKivTextCursor& text) {
        result = decode(text);
        return result == KIV_DECODE_OK;
    });
    return result;
}

// A decimal number in C form: a '-', digits and at most one point (not the point alone).
bool IsDecimalText(const char* text)
{
    const char* c = text;
    if (*c == '-')
        ++c;
    bool digits = false;
    bool point = false;
    for (; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9')
            digits = true;
        else if (*c == '.' && !point)
            point = true;
        else
            return false;
    }
    // The point alone is refused, while "5." and ".5" pass because a digit was seen.
    return digits || !point;
}

bool IsLetters(const char* text)
{
    // An empty code passes, as the loop finds nothing to refuse.
    for (const char* c = text; *c != '\0'; ++c) {
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z')))
            return false;
    }
    return true;
}

} // namespace

// An amount has no letters and a code has nothing else, so the two can be told apart even when
// written together: "12.50" and "USD" pass, "12" and "U1" do not. Both texts must be terminated
// and not null. An empty amount is accepted.
bool KivCurrencyPartsComeApart(const char* amount, const char* code)
{
    return (*amount == '\0' || IsDecimalText(amount)) && IsLetters(code);
}

// The text given back points into the caller's own text: it is not copied or terminated, and it
// lives only as long as that text. *cursor ends right after the bytes, before any closing
// backslash. On failure *cursor, *text and *length stay as they were.
bool KivReadCountedText(const char** cursor, const char** text, int32_t* length)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [&](CKivTextCursor& counted) {
        const std::string_view bytes = counted.ReadCounted();
        if (!counted.IsOk()) {
            return false;
        }
        *text = bytes.data();
        *length = static_cast<int32_t>(bytes.size());
        return true;
    });
}

int DecodeApiValue(const char** cursor, KivValueStruct* out)
{
    // Tested here because the inner reader writes to out unchecked and DecodeAt would report a
    // null cursor as OK.
    if (cursor == nullptr || *cursor == nullptr || out == nullptr) {
        return KIV_MSG_BAD_ARGUMENT;
    }
    return DecodeAt(cursor, [out](CKivTextCursor& text) { return DecodeApiValue(text, out); });
}

int DecodeApiValue(CKivTextCursor& cursor, KivValueStruct* out)
{
    ZeroRecord(out);
    while (cursor.Skip(' ') || cursor.Skip('\t')) {
    }
    // The type must start with a digit, so a sign is refused, and some backslash must follow. Peek
    // gives NUL after an error, so a cursor that had already failed also ends here.
    if (!IsDigit(cursor.Peek()) || cursor.GetRest().find('\\') == std::string_view::npos) {
        return Malformed(cursor);
    }
    bool overflow = false;
    const uint32_t type = cursor.ReadUInt32(&overflow);
    // Numbers beyond the last known type get a code of their own; lower ones without an encoding
    // are reported as malformed by ReadValueFields.
    if (overflow || type > KIV_DATA_TYPE_DISPLAY) {
        return Result(cursor, KIV_DECODE_BAD_TYPE);
    }
    // A backslash was found above and the number stops before it, so this cannot fail.
    cursor.SkipPast();
    const int result = ReadValueFields(type, cursor, out);
    if (result != KIV_DECODE_OK) {
        // The one place that releases a partly read value: dataType and the pointers attached by
        // the readers tell what to free. Zeroing afterwards leaves the caller nothing that could
        // be freed twice.
        ClientApiFreeValue(out, false);
        ZeroRecord(out);
    }
    return result;
}

int DecodeFieldValueItem(const char** cursor, KivFieldValueStruct* out)
{
    if (cursor == nullptr || *cursor == nullptr || out == nullptr) {
        return KIV_MSG_BAD_ARGUMENT;
    }
    return DecodeAt(cursor, [out](CKivTextCursor& text) { return DecodeFieldValueItem(text, out); });
}

int DecodeFieldValueItem(CKivTextCursor& cursor, KivFieldValueStruct* out)
{
    ZeroRecord(out);
    const uint32_t fieldId = cursor.ReadUInt32Field();
    if (!cursor.IsOk()) {
        return Malformed(cursor);
    }
    const int result = DecodeApiValue(cursor, &out->value);
    if (result == KIV_DECODE_OK) {
        // Stored only after the value is read, so a failed item is left entirely zero.
        out->fieldId = fieldId;
    }
    return result;
}

int DecodeFieldValueList(const char** text, KivFieldValueList* out)
{
    if (text == nullptr || *text == nullptr || out == nullptr) {
        return KIV_MSG_BAD_ARGUMENT;
    }
    // The cursor is local and its position is not handed back, so *text stays at the start of the
    // list even on success.
    CKivTextCursor cursor(*text);
    return DecodeFieldValueList(cursor, out);
}

int DecodeFieldValueList(CKivTextCursor& cursor, KivFieldValueList* out)
{
    ZeroRecord(out);
    const int32_t count = cursor.ReadInt32Field();
    // Every item takes at least four characters ("0\0\").
    if (!cursor.CanHold(count, 4)) {
        return Malformed(cursor);
    }
    if (count == 0) {
        return KIV_DECODE_OK;
    }
    auto* items = KivHeapNewArray<KivFieldValueStruct>(static_cast<std::size_t>(count));
    if (items == nullptr) {
        return Result(cursor, KIV_MSG_NO_MEMORY);
    }
    out->fieldValueList = items;
    for (int32_t i = 0; i < count; ++i) {
        const int result = DecodeFieldValueItem(cursor, &items[i]);
        // The failed item has already released its own value, and numItems counts only the
        // finished ones. When the third item fails the count is 2, and just those two values are
        // released with the array.
        if (result != KIV_DECODE_OK) {
            ClientApiFreeFieldValueList(out, false);
            ZeroRecord(out);
            return result;
        }
        out->numItems = static_cast<uint32_t>(i + 1);
    }
    return KIV_DECODE_OK;
}

// "2\1\a\2\bc\" gives the names "a" and "bc": nine characters follow the count, enough for two
// items of four.
int DecodeNameList(const char* text, KivNameList* out)
{
    // Every name takes at least four characters ("1\a\").
    return DecodeCountedList(text, out, &KivNameList::nameList, 4, ReadName, ClientApiFreeNameList);
}

// "1\1\5\1\7\" gives one reference, to field 7; the eight characters after the count are just
// enough for it.
int DecodeFieldReferenceList(const char* text, KivQualifierList* out)
{
    // Every reference takes at least eight characters ("1\5\1\7\").
    return DecodeCountedList(text, out, &KivQualifierList::qualifierList, 8,
                             [](CKivTextCursor& cursor, KivQualifierStruct& item) { return ReadFieldReference(cursor, &item); },
                             ClientApiFreeQualifierList);
}

void ParseNumberList(const char* text, uint32_t out[5])
{
    if (out == nullptr) {
        return;
    }
    std::memset(out, 0, 5 * sizeof(uint32_t));
    CKivTextCursor cursor(text);
    const std::string_view field = cursor.ReadField();
    // Only the first field is parsed. A text without a backslash, or a null one, leaves the five
    // numbers at 0.
    if (cursor.IsOk()) {
        ParseNumberList(field, out);
    }
}

// Picks up to five numbers out of a field, whatever separates them: "12;-3;x4" gives 12,
// 4294967293, 4, 0 and 0. Negative numbers are kept as their 32-bit pattern, which a cast back to
// int32_t restores.
void ParseNumberList(std::string_view field, uint32_t out[5])
{
    if (out == nullptr) {
        return;
    }
    std::memset(out, 0, 5 * sizeof(uint32_t));
    const auto startsNumber = [&](std::size_t at) {
        // A '-' begins a number only directly before a digit; elsewhere it is a separator. "3-4"
        // therefore gives 3 and -4.
        return IsDigit(field[at]) || (field[at] == '-' && at + 1 < field.size() && IsDigit(field[at + 1]));
    };
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        while (at < field.size() && !startsNumber(at)) {
            ++at;
        }
        // The numbers not found keep the 0 set above.
        if (at == field.size()) {
            return;
        }
        const char* end = nullptr;
        out[i] = static_cast<uint32_t>(OSStrToInt32N(field.data() + at, field.size() - at, &end));
        // A number starts at this position, so end lies beyond it and each round moves on.
        at = static_cast<std::size_t>(end - field.data());
    }
}

namespace {

// The length is in bytes, as ReadCounted expects: "abc" becomes "3\abc\". A null text is allowed
// only with length 0, since the bytes are then taken from an empty literal; AppendCountedText sees
// to that.
void AppendCountedBytes(std::string& out, const char* text, std::size_t length)
{
    out += std::to_string(length);
    out += '\\';
    out.append(text != nullptr ? text : "", length);
    out += '\\';
}

void AppendCountedText(std::string& out, const char* text)
{
    AppendCountedBytes(out, text, text != nullptr ? std::strlen(text) : 0);
}

// Writes the high half of each byte first: 0x4f becomes "4f". The closing backslash is written
// even for no bytes, where the pointer may be null.
void AppendHex(std::string& out, const unsigned char* bytes, std::size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    out += '\\';
}

// The fold over the comma operator runs from left to right, so the fields come in argument order:
// 3 and -1 become "3\-1\".
template <class... Numbers>
void AppendFields(std::string& out, Numbers... numbers)
{
    ((out += std::to_string(numbers), out += '\\'), ...);
}

} // namespace

// Appends to out and does not clear it. The type field is written before the value is examined, so
// after false out has an incomplete value at its end and the caller must drop it.
bool EncodeApiValue(const KivValueStruct& value, std::string& out)
{
    AppendFields(out, value.dataType);
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        return true;
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        AppendFields(out, value.u.intVal);
        return true;
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        AppendFields(out, value.u.ulongVal);
        return true;
    case KIV_DATA_TYPE_REAL:
        // Formatted so that reading the text gives the same double again.
        out += OSFormatRealRoundTrip(value.u.realVal).CStr();
        out += '\\';
        return true;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        // A null text is written like an empty one, "0\\".
        AppendCountedText(out, value.u.charVal);
        return true;
    case KIV_DATA_TYPE_BYTES: {
        const KivByteList* list = value.u.byteListVal;
        // A missing list or array counts as no bytes, whatever numItems says.
        const uint32_t size = list != nullptr && list->bytes != nullptr ? list->numItems : 0;
        // The type is written signed because ReadByteList reads it with a signed read: 4294967295
        // goes out as -1 and comes back unchanged, whereas the unsigned form would saturate.
        AppendFields(out, list != nullptr ? static_cast<int32_t>(list->type) : 0, size);
        AppendHex(out, size > 0 ? list->bytes : nullptr, size);
        return true;
    }
    case KIV_DATA_TYPE_ATTACH: {
        const KivAttachStruct* record = value.u.attachVal;
        const char* name = record != nullptr && record->name != nullptr ? record->name : "";
        const std::size_t nameLength = std::strlen(name);
        // The name is a plain field with no length before it, so a backslash inside would end it
        // early. The size limit is the one ReadAttachment applies.
        if (nameLength >= kAttachNameSize || std::memchr(name, '\\', nameLength) != nullptr) {
            return false;
        }
        // The same condition under which ReadAttachment expects digits after the location type;
        // the two must stay alike.
        const bool bytes = record != nullptr && record->locType == 2 && record->compSize > 0;
        // The size field would announce bytes that do not exist, so the value is refused.
        if (bytes && record->filePath == nullptr) {
            return false;
        }
        AppendFields(out, record != nullptr ? record->origSize : 0, record != nullptr ? record->compSize : 0);
        out.append(name, nameLength);
        out += '\\';
        AppendFields(out, record != nullptr ? record->locType : 0);
        if (bytes) {
            AppendHex(out, reinterpret_cast<const unsigned char*>(record->filePath),
                static_cast<std::size_t>(record->compSize));
        }
        return true;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        const KivCurrencyStruct* record = value.u.currencyVal;
        // A null currency record is refused, unlike the null texts, lists and attachments, which
        // are written as empty.
        if (record == nullptr) {
            return false;
        }
        AppendFields(out, 0);
        AppendCountedText(out, record->value);
        // The scan stops one byte short of the array's size, so an unterminated code is not read
        // past its end and the length stays within what ReadCurrencyCode accepts.
        AppendCountedBytes(out, record->currencyCode, strnlen(record->currencyCode, KIV_CURRENCY_CODE_SIZE - 1));
        const KivFuncCurrencyList& list = record->funcList;
        // A null array is written as no functional currencies, even if numItems is set.
        const uint32_t count = list.funcCurrencyList != nullptr ? list.numItems : 0;
        AppendFields(out, record->conversionDate, count);
        for (uint32_t i = 0; i < count; ++i) {
            AppendCountedText(out, list.funcCurrencyList[i].value);
            AppendCountedBytes(out, list.funcCurrencyList[i].currencyCode,
                strnlen(list.funcCurrencyList[i].currencyCode, KIV_CURRENCY_CODE_SIZE - 1));
        }
        return true;
    }
    case KIV_DATA_TYPE_COORDS: {
        const KivCoordList* list = value.u.coordListVal;
        const uint32_t count = list != nullptr && list->coords != nullptr ? list->numItems : 0;
        AppendFields(out, count);
        // Gives the doubled backslash of an empty list, "0\\", which ReadCoordinates skips.
        if (count == 0) {
            out += '\\';
        }
        for (uint32_t i = 0; i < count; ++i) {
            AppendFields(out, list->coords[i].x, list->coords[i].y);
        }
        return true;
    }
    default:
        // A type without an encoding; its number has already been appended.
        return false;
    }
}

// Writes the count, then each field id followed by its encoded value, the order in which
// DecodeFieldValueList reads them. It stops at the first value that cannot be encoded; out then
// has fewer items than the count announces and must not be used.
bool EncodeFieldValueList(const KivFieldValueList& list, std::string& out)
{
    const uint32_t count = list.fieldValueList != nullptr ? list.numItems : 0;
    AppendFields(out, count);
    for (uint32_t i = 0; i < count; ++i) {
        AppendFields(out, list.fieldValueList[i].fieldId);
        if (!EncodeApiValue(list.fieldValueList[i].value, out)) {
            return false;
        }
    }
    return true;
}
