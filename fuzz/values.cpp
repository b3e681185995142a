// Value texts and value parsing: an encoded value that reads is encoded again, and the encoded
// text must read back and encode the same; every data type parses the input as a caller's
// text, and what parses must encode to a text that reads back the same. The first byte picks
// the regional settings (a point or a comma as the decimal symbol).

#include <string>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/values/kvfkeyword.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/ncmn/lclocale.h"

namespace {

// The encoded text of a value written again after reading it back must be the same.
void CheckEncodedRoundTrip(const char* what, const CKivValueStruct& value)
{
    CGNString first;
    if (!value.EncodeText(first))
        return;
    fuzz::CText written(reinterpret_cast<const uint8_t*>(first.CStr()), static_cast<size_t>(first.GetLength()));
    CKivValueStruct back;
    char* cursor = written.Get();
    if (!back.DecodeText(&cursor))
        fuzz::Mismatch(what, first.CStr(), "(does not read back)");
    CGNString second;
    if (!back.EncodeText(second))
        fuzz::Mismatch(what, first.CStr(), "(does not write back)");
    fuzz::CheckSame(what, first.CStr(), second.CStr());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CLCRegionalSettings settings;
    if (data[0] & 1) {
        settings.m_decimalSymbol = ",";
        settings.m_thousandSeparator = ".";
    }
    CLCScopedSettings scoped(settings);
    fuzz::CText input(data + 1, size - 1);
    const fuzz::CBytes bytes(data + 1, size - 1);

    {
        CKivValueStruct value;
        value.SetCurrencyFromString("1 EUR", 0, false);
        char* cursor = input.Get();
        CKivStatusList status;
        if (value.DecodeText(&cursor, &status)) {
            CGNString display;
            value.GetDisplayText(display);
            value.GetQualifierText(display);
            CheckEncodedRoundTrip("encoded value", value);
        } else {
            fuzz::Check(value.IsNull() && status.GetCount() == 1, "a value that does not decode is null, with 402");
        }
        CKivTextCursor bounded(bytes.Get(), bytes.GetSize());
        CKivValueStruct unterminated;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(unterminated.DecodeText(bounded));
    }

    const CGNString text(input.Get());
    for (int type = 0; type <= static_cast<int>(KIV_DATA_TYPE_DISPLAY) + 1; ++type) {
        CKivValueStruct value;
        value.SetIntegerValue(5);
        value.SetFromString(type, text);
        CGNString display;
        value.GetDisplayText(display);
        CheckEncodedRoundTrip("parsed value", value);
    }
    int32_t code = 0;
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(ParseKeywordToken(text, code));
    return 0;
}
