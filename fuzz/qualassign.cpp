// Qualifiers, assignments and the action payloads that hold them (field assignments, push
// fields, direct SQL, command parts). A qualifier that reads is encoded, and the encoded text
// must read back and encode the same, also through its client API record.

#include <string>

#include "fuzz/support/fuzzinput.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfassign.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "objectmodel/values/kvfqual.h"

namespace {

void Qualifiers(fuzz::CText& input, const fuzz::CBytes& bytes)
{
    CKivQualifierStruct qualifier;
    qualifier.SetFieldQualifier(7);
    char* cursor = input.Get();
    CKivStatusList status;
    if (!qualifier.DecodeText(&cursor, &status)) {
        fuzz::Check(status.GetCount() > 0, "a failed qualifier says why");
        return;
    }
    CGNString display;
    qualifier.GetDisplayText(display);
    CGNString first;
    if (!qualifier.EncodeText(first))
        fuzz::Fail("a qualifier read from text encodes");

    // A qualifier stands before a separator in the texts that hold one: the empty qualifier
    // ("0") reads only with the backslash after it.
    const std::string separated = std::string(first.CStr()) + "\\";
    fuzz::CText written(reinterpret_cast<const uint8_t*>(separated.data()), separated.size());
    CKivQualifierStruct back;
    char* again = written.Get();
    if (!back.DecodeText(&again))
        fuzz::Mismatch("qualifier", first.CStr(), "(does not read back)");
    CGNString second;
    if (!back.EncodeText(second))
        fuzz::Mismatch("qualifier", first.CStr(), "(does not write back)");
    fuzz::CheckSame("qualifier", first.CStr(), second.CStr());

    // Through the API record.
    CKivQualifierStruct fromApi;
    if (KivQualifierStruct* record = back.GetApiQualifier(); record != nullptr && fromApi.SetFromApi(record)) {
        CGNString third;
        if (!fromApi.EncodeText(third))
            fuzz::Mismatch("qualifier through its API record", first.CStr(), "(does not write back)");
        fuzz::CheckSame("qualifier through its API record", first.CStr(), third.CStr());
    }

    CKivTextCursor bounded(bytes.Get(), bytes.GetSize());
    CKivQualifierStruct unterminated;
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(unterminated.DecodeText(bounded));
}

void Assignments(fuzz::CText& input, const fuzz::CBytes& bytes)
{
    for (const unsigned level : {0u, 6u}) {
        CKivAssignStruct assign;
        assign.SetProcess("held before");
        char* cursor = input.Get();
        CKivStatusList status;
        if (assign.ReadText(&cursor, status, level)) {
            KivAssignStruct record;
            fuzz::FillGarbage(record, 0x5A);
            if (assign.CopyTo(&record)) {
                CKivAssignStruct copy;
                // Only a crash or a mismatch counts here, not what the call gives.
                static_cast<void>(copy.SetFromApi(&record));
            }
            CKivAssignStruct assigned;
            assigned = assign;
        } else {
            fuzz::Check(cursor == input.Get() && status.GetCount() > 0, "a failed assignment says why and stays");
        }
        CKivTextCursor bounded(bytes.Get(), bytes.GetSize());
        CKivStatusList boundedStatus;
        CKivAssignStruct unterminated;
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(unterminated.ReadText(bounded, boundedStatus, level));
    }
}

void Payloads(fuzz::CText& input)
{
    CKivStatusList status;
    char* cursor = input.Get();
    CKivFieldAssignStruct fieldAssign;
    // Only a crash or a mismatch counts here, not what the call gives.
    static_cast<void>(fieldAssign.ReadDefinition(&cursor, status, 6));
    cursor = input.Get();
    CKivPushFieldsStruct push;
    static_cast<void>(push.ReadDefinition(&cursor, status, 6));
    for (const unsigned level : {0u, 6u}) {
        cursor = input.Get();
        CKivSQLStruct sql;
        if (sql.ReadDirectSql(&cursor, status, level))
            sql.GetPartList2();
    }
    CKivCommandParts parts;
    for (int numbers = 0; numbers <= CKivCommandParts::kMaxNumbers; numbers += 3)
        // Only a crash or a mismatch counts here, not what the call gives.
        static_cast<void>(parts.Decode(input.Get(), numbers));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    const fuzz::CBytes bytes(data, size);
    Qualifiers(input, bytes);
    Assignments(input, bytes);
    Payloads(input);
    return 0;
}
