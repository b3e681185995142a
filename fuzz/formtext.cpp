// Forms in definition text: the "begin schema" block with its field blocks (every field class's
// keys, their display lines into the fields or into the form's property store) and its views,
// and the property store's readers on their own. A form that reads is written, and the written
// text must read back and write the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvffieldtext.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "objectmodel/definitions/kvfschma.h"

namespace {

// A heap copy of exactly the input and a terminator, so that a read past it shows.
std::unique_ptr<char[]> Terminated(const uint8_t* data, size_t size)
{
    auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    return text;
}

void Mismatch(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "%s does not read back the same:\n--- written\n%s\n--- again\n%s\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

void Form(const uint8_t* data, size_t size, int32_t mode)
{
    auto text = Terminated(data, size);
    char* cursor = text.get();
    CKivSchema form;
    form.SetDisplayMode(mode);
    CKivBaseFieldList fields;
    CKivStatusList status;
    if (!form.ReadDefinition(&cursor, fields, nullptr, status)) {
        return;
    }
    CGNString written;
    form.WriteDefinition(fields, written);

    std::string copy(written.CStr());
    char* at = copy.data();
    CKivSchema back;
    back.SetDisplayMode(mode);
    CKivBaseFieldList backFields;
    CKivStatusList backStatus;
    if (!back.ReadDefinition(&at, backFields, nullptr, backStatus)) {
        Mismatch("form", written.CStr(), "(does not read back)");
    }
    CGNString again;
    back.WriteDefinition(backFields, again);
    if (std::strcmp(written.CStr(), again.CStr()) != 0) {
        Mismatch("form", written.CStr(), again.CStr());
    }
    CKivSchema copied(back);
    copied = form;
}

void Field(const uint8_t* data, size_t size)
{
    auto text = Terminated(data, size);
    char* cursor = text.get();
    CKivStatusList status;
    std::unique_ptr<CKivBaseField> field(ReadFieldDefinition(&cursor, nullptr, 0, &status));
    if (field == nullptr) {
        return;
    }
    field->GetDefinitionText();
    CKivSchema form;
    form.SetDisplayMode(KIV_DISPLAY_IN_STORE);
    field->SetSchema(&form);
    char* block = text.get();
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(field->ReadDisplayDefinition(&block, status, false));
    std::unique_ptr<CKivBaseField> clone(field->Clone());
}

void Store(const uint8_t* data, size_t size)
{
    auto text = Terminated(data, size);
    CKivPropStore store;
    CKivStatusList status;
    char* cursor = text.get();
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(store.ReadDisplayInstances(1, &cursor, status));
    cursor = text.get();
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(store.ReadCommonProperties(2, &cursor));
    store.Sort();
    char buffer[8];
    store.GetPropText(1, 0, 20, buffer, sizeof buffer);
    CKivDispInstList list;
    store.GetDisplayInstances(1, list);
    store.GetDisplayInstances(2, list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Form(data, size, KIV_DISPLAY_IN_FIELDS);
    Form(data, size, KIV_DISPLAY_IN_STORE);
    Field(data, size);
    Store(data, size);
    return 0;
}
