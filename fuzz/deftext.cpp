// Definition text: its lexical layer (counted texts, continued values, enciphered values), the
// "vui  {" blocks of views and the entry-list column line. Views that read are written, and the
// written text must read back and write the same.

#include <string>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvfview.h"
#include "objectmodel/values/kiventrylist.h"

namespace {

const char kKey[] = "   display-prop   : ";

void LexicalLayer(fuzz::CText& input)
{
    CGNString text("held before");
    char* cursor = input.Get();
    while (cursor != nullptr && ReadDefCountedText(&cursor, text)) {
    }
    cursor = input.Get();
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(ReadContinuedValue(&cursor, text, kKey));
    cursor = input.Get();
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(ReadContinuedValue(&cursor, text, nullptr));
    for (const char* key : {kKey, static_cast<const char*>(nullptr)}) {
        cursor = input.Get();
        CGNString out("held before");
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(ReadEncryptedDefValue(&cursor, 12345, key, out));
    }
    char* result = nullptr;
    std::string copy = input.Str();
    if (DecodeEncryptedDefValue(4242, copy.data(), &result) == 0)
        free(result);
    for (char* line = input.Get(); line != nullptr; line = NextDefLine(line))
        GetDefLineValue(line, text);
}

void Views(fuzz::CText& input, const fuzz::CBytes& bytes)
{
    CKivVuiList views;
    char* cursor = input.Get();
    CKivStatusList status;
    if (views.ReadDefinition(&cursor, &status)) {
        const std::string written = views.GetDefinitionText();
        fuzz::CText again(reinterpret_cast<const uint8_t*>(written.data()), written.size());
        CKivVuiList back;
        char* at = again.Get();
        if (!back.ReadDefinition(&at))
            fuzz::Mismatch("views", written, "(does not read back)");
        fuzz::CheckSame("views", written, back.GetDefinitionText());
    }
    cursor = input.Get();
    CKivVuiList blocks;
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(blocks.AddView("held before", 0, nullptr, true, false));
    static_cast<void>(blocks.ReadViewBlock(&cursor, &status));

    CKivTextCursor bounded(bytes.Get(), bytes.GetSize());
    CKivVuiList unterminated;
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(unterminated.ReadDefinition(bounded));
}

void EntryListColumns(fuzz::CText& input)
{
    CKivEntryListFieldList columns;
    const char* cursor = input.Get();
    if (!columns.Parse(&cursor))
        return;
    const std::string written = columns.GetText();
    fuzz::CText again(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    CKivEntryListFieldList back;
    const char* at = again.Get();
    if (!back.Parse(&at))
        fuzz::Mismatch("entry-list columns", written, "(does not read back)");
    fuzz::CheckSame("entry-list columns", written, back.GetText());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    const fuzz::CBytes bytes(data, size);
    LexicalLayer(input);
    Views(input, bytes);
    EntryListColumns(input);
    return 0;
}
