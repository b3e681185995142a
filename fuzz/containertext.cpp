// Container blocks of definition text with their owner lines and reference sub-blocks. A block
// that reads is written, and the written text must read back and write the same.

#include <string>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvfcursor.h"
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
    unterminated.ReadDefinition(bounded);
    unterminated.ReadDefinition(bounded);

    CKivReferenceItem reference;
    CKivTextCursor block(bytes.Get(), bytes.GetSize());
    if (reference.ReadDefinition(block)) {
        CGNString out;
        reference.WriteDefinition(out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    const fuzz::CBytes bytes(data, size);
    Containers(input, bytes);
    return 0;
}
