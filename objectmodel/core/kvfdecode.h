#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/ncmn/gnmessages.h"

class CKivTextCursor;

// Decoders of the backslash-separated encodings that definition texts use for values,
// field/value lists, name lists and field-reference lists. They fill client API records from
// the C heap, so the client API's free routines release them. Each returns 0 on success or
// one of the codes below; a decoder that fails leaves its output empty (zeroed, nothing
// allocated), and none reads past the terminator of its text.

constexpr int KIV_DECODE_OK = 0;
// The codes besides KIV_DECODE_OK are message numbers: KIV_MSG_BAD_ARGUMENT (a null argument,
// or a bad leading count field), KIV_MSG_NO_MEMORY, KIV_DEF_MALFORMED_VALUE and
// KIV_DECODE_BAD_TYPE (a value type above 43).

// A counted text at *cursor: a byte length, a backslash and that many bytes. On success
// *text points at the bytes, *length is their number and *cursor stands right after them.
// False, with nothing moved, for a missing backslash, a negative length, or a length that
// the rest of the text cannot hold or that would end inside a character.
bool KivReadCountedText(const char** cursor, const char** text, int32_t* length);

// Whether an amount and a code read as the parts of a currency come apart as they were from
// the text that a value keeps of them: the amount a number in C form (or empty), the code
// letters.
bool KivCurrencyPartsComeApart(const char* amount, const char* code);

// One value: its data type, a backslash and the type's fields. Moves *cursor past the value.
[[nodiscard]] int DecodeApiValue(const char** cursor, KivValueStruct* out);
[[nodiscard]] int DecodeApiValue(CKivTextCursor& cursor, KivValueStruct* out);

// A field id, a backslash and one value. Moves *cursor past the item.
[[nodiscard]] int DecodeFieldValueItem(const char** cursor, KivFieldValueStruct* out);
[[nodiscard]] int DecodeFieldValueItem(CKivTextCursor& cursor, KivFieldValueStruct* out);

// A count, a backslash and that many items. The caller's pointer does not move (a cursor
// does).
[[nodiscard]] int DecodeFieldValueList(const char** text, KivFieldValueList* out);
[[nodiscard]] int DecodeFieldValueList(CKivTextCursor& cursor, KivFieldValueList* out);

// A count, a backslash and that many names, each as its length, a backslash, the name and a
// backslash. An empty text gives the empty list.
[[nodiscard]] int DecodeNameList(const char* text, KivNameList* out);

// A count, a backslash and that many references, each as "number\5\length\digits\"; every
// reference becomes a qualifier record of operation 5 naming the field of the digits. An
// empty text gives the empty list.
[[nodiscard]] int DecodeFieldReferenceList(const char* text, KivQualifierList* out);

// Up to five numbers from the field that ends at the next backslash; any characters that are
// not digits separate them, and a minus sign right before a number negates it (modulo 2^32).
// All five are 0 when no backslash follows.
void ParseNumberList(const char* text, uint32_t out[5]);
// The same over a field already cut out of its text.
void ParseNumberList(std::string_view field, uint32_t out[5]);

// The encodings that the decoders above read back: a value (its closing backslash included)
// and a field/value list. False for a value that has no encoding (a field kind, an
// attachment name that holds a backslash or is too long for its field).
[[nodiscard]] bool EncodeApiValue(const KivValueStruct& value, std::string& out);
[[nodiscard]] bool EncodeFieldValueList(const KivFieldValueList& list, std::string& out);
