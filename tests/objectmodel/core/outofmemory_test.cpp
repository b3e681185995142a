#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectmodel/core/kvfassign.h"
#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfprop.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/kivoutofmemory.h"

namespace outofmemory_test {

std::string Counted(const std::string& text)
{
    return std::to_string(text.size()) + "\\" + text + "\\";
}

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
    props[4] = {220, {}};
    props[4].value.dataType = KIV_DATA_TYPE_ULONG;
    props[4].value.u.ulongVal = 7;
    return list;
}

using CoreOutOfMemory = CKivOutOfMemoryTest;

TEST_F(CoreOutOfMemory, PropertyListsTakeBuildAndReadWholeOrReport)
{
    KivPropList api = ApiProps();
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
        KivPropList copy{};
        const bool copied = list.ToApiCopy(&copy);
        ClientApiFreePropList(&copy, false);
        return NothingReported() && copied;
    });
    ExpectOutOfMemoryHandled([&] {
        CKivPropList list;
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
        std::string text = "5\\3\\0aff10\\";
        char* cursor = text.data();
        const bool read = bytes.ReadText(&cursor);
        CKivByteList copy;
        const bool copied = read && copy.SetFrom(bytes);
        return NothingReported() && copied;
    });
    ExpectOutOfMemoryHandled([] {
        CKivCoordList coords;
        std::string text = "2\\1\\2\\-3\\4\\";
        char* cursor = text.data();
        const bool read = coords.ReadText(&cursor);
        CKivCoordList copy;
        const bool copied = read && copy.SetFrom(coords);
        return NothingReported() && copied;
    });
}

TEST_F(CoreOutOfMemory, AssignmentsReadAndBuildWholeOrReport)
{
    const std::string process =
        "@srv:x\\" + Counted("C:\\a\\b.exe") + "1\\2\\3\\-4\\5\\" + Counted("1\\7\\4\\2\\ab\\") + Counted("0\\");
    const std::vector<std::string> texts = {
        "101\\12\\0\\4\\1.50\\3\\USD\\7\\1\\4\\2.00\\3\\EUR\\",
        "102\\0\\\\1\\*\\56\\8l\\4i\\USD\\0\\3\\5\\",
        "103\\" + Counted(process),
        "105\\49\\2\\104\\2\\101\\4\\1\\a\\101\\2\\2\\107\\5\\alpha\\8\\SELECT 1\\2\\2\\7\\",
        "106\\3\\svc\\5\\topic\\2\\4\\file\\3\\cmd\\4\\item\\",
    };
    for (const std::string& source : texts) {
        SCOPED_TRACE(source);
        ExpectOutOfMemoryHandled([&] {
            std::string text = source;
            char* cursor = text.data();
            CKivStatusList status;
            CKivAssignStruct assign;
            const bool read = assign.ReadText(&cursor, status, 6);
            KivAssignStruct record{};
            const bool built = read && assign.CopyTo(&record);
            const CKivAssignStruct copy(assign);
            KivAssignStruct copied{};
            const bool builtCopy = built && copy.CopyTo(&copied);
            return NothingReported() && builtCopy;
        });
    }
}

}  // namespace outofmemory_test
