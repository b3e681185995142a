// Property lists, display instances, coordinates, byte lists and id-keyed lists: each reader
// takes the input; what reads is written, and the written text must read back and write the
// same again.

#include <string>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdispinst.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfprop.h"
#include "objectmodel/definitions/kvfidlists.h"

namespace {

// Reads the text with read(char**) into a fresh object and gives its written text.
template <class Object, class Read, class Write>
std::string ReadWritten(const std::string& text, Read read, Write write, bool* ok)
{
    fuzz::CText copy(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Object object;
    char* cursor = copy.Get();
    *ok = read(object, &cursor);
    return *ok ? std::string(write(object)) : std::string();
}

// The reader at the input (into an object that holds something already); when it reads, the
// written text must read back and write the same.
template <class Object, class Read, class Write>
void RoundTrip(const char* what, fuzz::CText& input, Object& object, Read read, Write write)
{
    char* cursor = input.Get();
    if (!read(object, &cursor))
        return;
    fuzz::Check(cursor == nullptr || (cursor >= input.Get() && cursor <= input.Get() + input.GetLength()),
                "the cursor stays in the text");
    const std::string written = write(object);
    bool ok = false;
    const std::string again = ReadWritten<Object>(written, read, write, &ok);
    if (!ok)
        fuzz::Mismatch(what, written, "(does not read back)");
    fuzz::CheckSame(what, written, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    const fuzz::CBytes bytes(data, size);

    {
        CKivPropList props;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(props.SetPropText(99, "held before"));
        RoundTrip(
            "property list", input, props, [](CKivPropList& list, char** cursor) { return list.ReadDefinition(cursor); },
            [](CKivPropList& list) { return std::string(list.GetDefinitionText()); });
        CKivPropList bounded;
        CKivTextCursor cursor(bytes.Get(), bytes.GetSize());
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(bounded.ReadDefinition(cursor));
    }
    {
        CKivPropStruct prop;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(prop.SetText(20, "held before"));
        RoundTrip(
            "property", input, prop, [](CKivPropStruct& p, char** cursor) { return p.ReadEncodedText(cursor); },
            [](CKivPropStruct& p) { return std::string(p.GetEncodedText()); });
    }
    {
        CKivDispInstList instances;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(instances.SetPropText(7, 20, "held before"));
        RoundTrip(
            "display instances", input, instances,
            [](CKivDispInstList& list, char** cursor) {
                CKivStatusList status;
                return list.ReadDefinition(cursor, status, false);
            },
            [](CKivDispInstList& list) { return std::string(list.GetDefinitionText()); });
        CKivDispInstList bounded;
        CKivStatusList status;
        CKivTextCursor cursor(bytes.Get(), bytes.GetSize());
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(bounded.ReadDefinition(cursor, status));
    }
    {
        CKivCoordList coords;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(coords.SetBox(1, 2, 3, 4));
        RoundTrip(
            "coordinates", input, coords, [](CKivCoordList& list, char** cursor) { return list.ReadText(cursor); },
            [](CKivCoordList& list) { return std::string(list.GetEncodedText().CStr()); });
        CKivCoordList bounded;
        CKivTextCursor cursor(bytes.Get(), bytes.GetSize());
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(bounded.ReadText(cursor));
    }
    {
        CKivByteList list;
        const unsigned char held[] = {1, 2, 3};
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(list.Set(7, 3, held));
        RoundTrip(
            "byte list", input, list, [](CKivByteList& b, char** cursor) { return b.ReadText(cursor); },
            [](CKivByteList& b) { return std::string(b.GetEncodedText().CStr()); });
        CKivByteList bounded;
        CKivTextCursor cursor(bytes.Get(), bytes.GetSize());
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(bounded.ReadText(cursor));
    }
    {
        CKivIdNumberMap map;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(map.Parse(input.Get()));
        int32_t value = 0;
        map.Lookup(0, &value);
        map.GetSpecial(&value);

        CKivIdTextList texts;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(texts.Parse("1\\5\\held before"));
        if (texts.Parse(input.Get()) == 0) {
            const std::string written = texts.GetText();
            CKivIdTextList back;
            if (back.Parse(written.c_str()) != 0)
                fuzz::Mismatch("id text list", written, "(does not read back)");
            fuzz::CheckSame("id text list", written, back.GetText());
        }

        CKivIdTextPairList pairs;
        pairs.Add(5, "held", "before");
        if (pairs.Parse(input.Get())) {
            const std::string written = pairs.GetText();
            CKivIdTextPairList back;
            if (!back.Parse(written.c_str()))
                fuzz::Mismatch("id text pair list", written, "(does not read back)");
            fuzz::CheckSame("id text pair list", written, back.GetText());
        }
    }
    return 0;
}
