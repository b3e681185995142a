/*
 * Runs property, byte, coordinate and name lists and the text decoders while allocations fail,
 * through ExpectOutOfMemoryHandled. Each lambda does one whole operation on fresh objects and
 * answers whether it came through complete; where it asks NothingReported, a reported failure
 * makes the run incomplete even if the call returned. API records used as input are built before
 * the failing runs and freed after them, while decoded or copied records are freed inside the
 * lambda, also after a failed attempt.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfprop.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/kivoutofmemory.h"

namespace outofmemory_test {

// A property of every kind that owns something, as the client API hands them out.
KivPropList ApiProps()
{
    KivPropList list{};
    list.numItems = 5;
    list.props = KivApiNewArray<KivPropStruct>(5);
    KivPropStruct* props = list.props;
    props[0] = {90013, {}};
    props[0].value.dataType = KIV_DATA_TYPE_CHAR;
    props[0].value.u.charVal = KivApiStrDup("label");
    props[1] = {501, {}};
    props[1].value.dataType = KIV_DATA_TYPE_BYTES;
    props[1].value.u.byteListVal = KivApiNew<KivByteList>();
    props[1].value.u.byteListVal->numItems = 2;
    props[1].value.u.byteListVal->bytes = KivApiNewArray<unsigned char>(2);
    props[2] = {504, {}};
    props[2].value.dataType = KIV_DATA_TYPE_ATTACH;
    props[2].value.u.attachVal = KivApiNew<KivAttachStruct>();
    props[2].value.u.attachVal->name = KivApiStrDup("image.png");
    props[3] = {3, {}};
    props[3].value.dataType = KIV_DATA_TYPE_COORDS;
    props[3].value.u.coordListVal = KivApiNew<KivCoordList>();
    props[3].value.u.coordListVal->numItems = 2;
    props[3].value.u.coordListVal->coords = KivApiNewArray<KivCoordStruct>(2);
    // The number lies in the value union itself, so this last property needs no allocation for its
    // value, unlike the four before it.
    props[4] = {220, {}};
    props[4].value.dataType = KIV_DATA_TYPE_ULONG;
    props[4].value.u.ulongVal = 7;
    return list;
}

using CoreOutOfMemory = CKivOutOfMemoryTest;

TEST_F(CoreOutOfMemory, PropertyListsTakeBuildAndReadWholeOrReport)
{
    KivPropList api = ApiProps();
    // The text comes from a complete list, built in a scope of its own before allocations start to
    // fail, because the third case below reads it back. The check after the scope makes sure the
    // runs begin with no report pending.
    CGNString text;
    {
        CKivPropList list;
        list.SetFromApi(api);
        text = list.GetDefinitionText();
    }
    ASSERT_TRUE(NothingReported());

    ExpectOutOfMemoryHandled([&] {
        CKivPropList list;
        list.SetFromApi(api);
        return NothingReported() && list.GetCount() == 5;
    });
    ExpectOutOfMemoryHandled([&] {
        CKivPropList list;
        list.SetFromApi(api);
        // Starts zeroed because the free below runs whether or not the copy succeeded; ToApiCopy
        // must leave a record that can still be released after a failure halfway.
        KivPropList copy{};
        const bool copied = list.ToApiCopy(&copy);
        ClientApiFreePropList(&copy, false);
        return NothingReported() && copied;
    });
    ExpectOutOfMemoryHandled([&] {
        CKivPropList list;
        // The cursor belongs to the run, so a repeated attempt reads from the start of the text
        // again.
        char* cursor = const_cast<char*>(text.CStr());
        const bool read = list.ReadDefinition(&cursor);
        return NothingReported() && read;
    });
    ClientApiFreePropList(&api, false);
}

TEST_F(CoreOutOfMemory, ByteAndCoordinateListsReadWholeOrReport)
{
    ExpectOutOfMemoryHandled([] {
        CKivByteList bytes;
        // Three bytes follow as six hex digits: 0a, ff and 10. The copy is tried only after a good
        // read, so a failed read can't pass by copying an empty list.
        std::string text = "5\\3\\0aff10\\";
        char* cursor = text.data();
        const bool read = bytes.ReadText(&cursor);
        CKivByteList copy;
        const bool copied = read && copy.SetFrom(bytes);
        return NothingReported() && copied;
    });
    ExpectOutOfMemoryHandled([] {
        CKivCoordList coords;
        // Two points, (1, 2) and (-3, 4).
        std::string text = "2\\1\\2\\-3\\4\\";
        char* cursor = text.data();
        const bool read = coords.ReadText(&cursor);
        CKivCoordList copy;
        const bool copied = read && copy.SetFrom(coords);
        return NothingReported() && copied;
    });
}

bool IsZero(const void* record, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(record);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// Every allocation of the decoders fails in turn: each failure is reported as out of memory
// and leaves the output empty.
TEST(DecodersOutOfMemory, EveryFailureIsReportedAndLeavesNothing)
{
    // One item of every value kind that allocates: text, bytes, attachments with a path and
    // with inline bytes, a currency with a functional amount, coordinates.
    const std::string values = "6\\"
                               "1\\4\\3\\abc\\"
                               "2\\9\\5\\3\\0aFf10\\"
                               "3\\11\\100\\3\\a.txt\\2\\616263\\"
                               "4\\11\\10\\5\\b.txt\\1\\"
                               "5\\12\\0\\4\\1.50\\3\\USD\\7\\1\\4\\2.00\\3\\EUR\\"
                               "6\\41\\2\\1\\2\\-3\\4\\";
    ExpectOutOfMemoryHandled([&] {
        const char* text = values.c_str();
        KivFieldValueList list{};
        const int code = DecodeFieldValueList(&text, &list);
        // The text is valid, so a format error here would mean that a failed allocation was taken
        // for bad input.
        EXPECT_TRUE(code == KIV_DECODE_OK || code == KIV_MSG_NO_MEMORY) << code;
        if (code != KIV_DECODE_OK) {
            // If memory runs out at the fourth of the six items, the three already decoded must be
            // released and the list set back to zero. A count or pointer left behind would send
            // the free below to memory that is already gone.
            EXPECT_TRUE(IsZero(&list, sizeof list));
        }
        ClientApiFreeFieldValueList(&list, false);
        return code == KIV_DECODE_OK;
    });
    ExpectOutOfMemoryHandled([] {
        KivNameList names{};
        const int code = DecodeNameList("2\\1\\a\\2\\bc\\", &names);
        EXPECT_TRUE(code == KIV_DECODE_OK || code == KIV_MSG_NO_MEMORY) << code;
        ClientApiFreeNameList(&names, false);
        return code == KIV_DECODE_OK;
    });
    ExpectOutOfMemoryHandled([] {
        KivQualifierList references{};
        const int code = DecodeFieldReferenceList("1\\1\\5\\1\\7\\", &references);
        EXPECT_TRUE(code == KIV_DECODE_OK || code == KIV_MSG_NO_MEMORY) << code;
        ClientApiFreeQualifierList(&references, false);
        return code == KIV_DECODE_OK;
    });
}

TEST_F(CoreOutOfMemory, NameListsFromTheApiComeWholeOrFail)
{
    KivNameList api{3, static_cast<KivNameType*>(KivApiAllocArray(3, sizeof(KivNameType)))};
    std::strcpy(api.nameList[0], "Form A");
    std::strcpy(api.nameList[1], "Form B");
    std::strcpy(api.nameList[2], "Form C");
    ExpectOutOfMemoryHandled([&] {
        CKivNameList list;
        // The last name is compared as well as the count, so a list with the right count but names
        // not copied to the end is incomplete.
        return list.SetFromApi(api) && list.GetCount() == 3 && std::strcmp(list.GetAt(2)->GetName(), "Form C") == 0;
    });
    ClientApiFreeNameList(&api, false);
}

}  // namespace outofmemory_test
