// Container blocks of definition text with their owner lines and reference sub-blocks. A block
// that reads is written, and the written text must read back and write the same.

#include <string>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/objects/kivapplication.h"
#include "objectmodel/objects/kivcontainer.h"

namespace {

void Containers(fuzz::CText& input, const fuzz::CBytes& bytes)
{
    CKivContainer container;
    char* cursor = input.Get();
    if (container.ReadDefinition(&cursor)) {
        CGNString text;
        if (container.WriteDefinition(text)) {
            const std::string written = text.CStr();
            CKivContainer back;
            CKivTextCursor again(written.c_str());
            if (!back.ReadDefinition(again))
                fuzz::Mismatch("container", written, "(does not read back)");
            CGNString rewritten;
            fuzz::Check(back.WriteDefinition(rewritten), "container written again");
            fuzz::CheckSame("container", written, rewritten.CStr());
        }
    }

    // A text that ends without its terminator, and a container that held parts before.
    CKivTextCursor bounded(bytes.Get(), bytes.GetSize());
    CKivContainer unterminated;
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(unterminated.ReadDefinition(bounded));
    static_cast<void>(unterminated.ReadDefinition(bounded));

    CKivReferenceItem reference;
    CKivTextCursor block(bytes.Get(), bytes.GetSize());
    if (reference.ReadDefinition(block)) {
        CGNString out;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(reference.WriteDefinition(out));
    }
}

// An application's permission lists as a server stores them: what decodes encodes to a text
// that decodes to the same lists.
void PermissionLists(const fuzz::CBytes& bytes)
{
    CKivApplication application;
    const std::string text(bytes.Get(), bytes.GetSize());
    application.SetAttributeText(kKivAppPermissionText, text.c_str());
    application.DecodePermissionLists();
    application.EncodePermissionLists();
    CGNString encoded;
    application.GetAttributeText(kKivAppPermissionText, encoded);
    CKivApplication back;
    back.SetAttributeText(kKivAppPermissionText, encoded.CStr());
    back.DecodePermissionLists();
    back.EncodePermissionLists();
    CGNString again;
    back.GetAttributeText(kKivAppPermissionText, again);
    fuzz::CheckSame("permission lists", encoded.CStr(), again.CStr());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    const fuzz::CBytes bytes(data, size);
    Containers(input, bytes);
    PermissionLists(bytes);
    return 0;
}
