// The field/value decoders of encoded values, field/value lists, name lists, field-reference
// lists and number lists. Every output record is filled with garbage first: a decoder that
// fails must leave it zeroed, whatever it held, and never move the caller's pointer.

#include <cstring>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_values.h"

namespace {

template <class Record>
bool IsZero(const Record& record)
{
    Record zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    return std::memcmp(&record, &zero, sizeof record) == 0;
}

// A decoder of a char** cursor: on failure the record is zero and the cursor unmoved.
template <class Record, class Decode, class Free>
void Decoded(fuzz::CText& input, unsigned char garbage, Decode decode, Free free)
{
    Record record;
    fuzz::FillGarbage(record, garbage);
    const char* cursor = input.Get();
    const int result = decode(&cursor, &record);
    if (result != KIV_DECODE_OK) {
        fuzz::Check(IsZero(record), "a failed decoder leaves its output zeroed");
        fuzz::Check(cursor == input.Get(), "a failed decoder leaves the cursor");
    } else {
        fuzz::Check(cursor >= input.Get() && cursor <= input.Get() + input.GetLength(), "the cursor stays in the text");
    }
    free(&record, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    const fuzz::CBytes bytes(data, size);
    const unsigned char garbage = fuzz::GarbageByte(data, size);

    Decoded<KivValueStruct>(input, garbage, [](const char** c, KivValueStruct* r) { return DecodeApiValue(c, r); },
                            ClientApiFreeValue);
    Decoded<KivFieldValueStruct>(
        input, garbage, [](const char** c, KivFieldValueStruct* r) { return DecodeFieldValueItem(c, r); },
        [](KivFieldValueStruct* r, bool) { ClientApiFreeValue(&r->value, false); });
    Decoded<KivFieldValueList>(
        input, garbage,
        [&input](const char** c, KivFieldValueList* r) {
            const int result = DecodeFieldValueList(c, r);
            fuzz::Check(*c == input.Get(), "a list decoder leaves the caller's pointer");
            return result;
        },
        ClientApiFreeFieldValueList);
    Decoded<KivNameList>(input, garbage, [](const char** c, KivNameList* r) { return DecodeNameList(*c, r); },
                         ClientApiFreeNameList);
    Decoded<KivQualifierList>(
        input, garbage, [](const char** c, KivQualifierList* r) { return DecodeFieldReferenceList(*c, r); },
        ClientApiFreeQualifierList);

    uint32_t numbers[5];
    std::memset(numbers, garbage, sizeof numbers);
    ParseNumberList(input.Get(), numbers);

    const char* counted = input.Get();
    const char* text = nullptr;
    int32_t length = 0;
    if (KivReadCountedText(&counted, &text, &length))
        fuzz::Check(length >= 0 && text + length == counted && counted <= input.Get() + input.GetLength(),
                    "a counted text lies inside its text");

    // The same decoders over the bytes alone, with no terminator to stop them.
    CKivTextCursor cursor(bytes.Get(), bytes.GetSize());
    KivFieldValueList list;
    fuzz::FillGarbage(list, garbage);
    if (DecodeFieldValueList(cursor, &list) != KIV_DECODE_OK)
        fuzz::Check(IsZero(list), "a failed decoder leaves its output zeroed");
    ClientApiFreeFieldValueList(&list, false);
    CKivTextCursor valueCursor(bytes.Get(), bytes.GetSize());
    KivValueStruct value;
    fuzz::FillGarbage(value, garbage);
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(DecodeApiValue(valueCursor, &value));
    ClientApiFreeValue(&value, false);
    return 0;
}
