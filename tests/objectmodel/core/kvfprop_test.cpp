/*
 * Tests the property type table, single properties and property lists. A property moves between
 * three forms: the client API's struct, the object that holds it, and a definition text in which
 * counts, ids, types and values are each closed by a backslash. The samples supply the values for
 * the round trips through all three. Texts reach the readers through ReadExact, so the tests on
 * cut and malformed input also notice a read beyond the end. The typed getters and setters are
 * judged by their result codes as well as by the values.
 */
#include "objectmodel/core/kvfprop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfproptable.h"
#include "platform/kivapi/kivapi.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/exactcopy.h"

namespace kvfprop_test {

// The text in a heap block of exactly its size, so that a read past its end is caught by the
// address sanitizer. Returns the reader's result and how many bytes it consumed.
bool ReadExact(const std::string& text, const std::function<bool(char**)>& read, size_t* consumed = nullptr)
{
    const auto block = ExactCopy(text);
    // The reader moves this cursor forward as it goes, so its distance from the start of the block
    // is the number of bytes taken, also when the reading fails.
    char* cursor = block.get();
    const bool ok = read(&cursor);
    if (consumed != nullptr) {
        *consumed = static_cast<size_t>(cursor - block.get());
    }
    return ok;
}

bool ReadList(CKivPropList& list, const std::string& text, size_t* consumed = nullptr)
{
    return ReadExact(text, [&](char** cursor) { return list.ReadDefinition(cursor); }, consumed);
}

TEST(PropTableTest, TypesAndDefaultsAgree)
{
    // Maps each data type to the number of ids that have it. The counts add up to the 243 checked
    // below, so an id added to the table has to be counted here in both places.
    const std::map<uint32_t, size_t> expected = {{2, 32}, {4, 97}, {6, 61}, {7, 1}, {8, 2}, {9, 4}, {40, 38}, {41, 8}};
    std::set<uint32_t> seen;
    size_t total = 0;
    for (const KivPropTypeRanges& row : KivGetPropTypeTable()) {
        size_t count = 0;
        for (const KivPropIdRange& range : row.ids) {
            for (uint32_t id = range.first; id <= range.last; ++id) {
                // The set spans all rows, so an id listed twice is found whether the ranges
                // overlap within one type or between two.
                EXPECT_TRUE(seen.insert(id).second) << "id " << id << " has two types";
                EXPECT_EQ(KivGetPropDataType(id), row.dataType);
                ++count;
            }
        }
        EXPECT_EQ(count, expected.at(row.dataType)) << "type " << row.dataType;
        total += count;
    }
    EXPECT_EQ(total, 243u);
    // An id outside the table answers type 0 and is not an error.
    EXPECT_EQ(KivGetPropDataType(99999), 0u);

    // Every default can be stored under its id's type.
    CGNAssert::Instance()->ResetReports();
    int defaults = 0;
    // Walking every number, and not just the ids in the table, also finds a default whose id has
    // no type there. Each one is stored in a fresh property, and none may raise an assert report.
    for (uint32_t id = 0; id <= 91000; ++id) {
        if (KivGetPropDefault(id).kind != KivPropDefaultKind::None) {
            CKivPropStruct prop;
            EXPECT_EQ(prop.SetDefault(id), KIV_PROP_STORED) << "id " << id;
            ++defaults;
        }
    }
    EXPECT_EQ(defaults, 179);
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);
}

TEST(PropListTest, TypedAccessResults)
{
    // The text set on a bitmask property below raises a report on purpose.
    ExpectAssertReports();
    CKivPropList list;
    EXPECT_EQ(list.SetPropText(90013, "label"), KIV_PROP_ADDED);
    EXPECT_EQ(list.SetPropText(90013, "other"), KIV_PROP_STORED);
    CGNAssert::Instance()->ResetReports();
    EXPECT_EQ(list.SetPropText(2, "x"), KIV_PROP_FAILED); // property 2 is a bitmask
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1);
    EXPECT_FALSE(list.HasProperty(2));

    uint32_t u = 0;
    EXPECT_EQ(list.GetPropULong(60, u), KIV_PROP_DEFAULT);
    EXPECT_EQ(u, 1u);
    // 65537 is 0x10001 and comes back as 1, the number in its low sixteen bits. The default is 1
    // as well, so only the result code tells the stored value from the default.
    EXPECT_EQ(list.SetPropULong(60, 65537), KIV_PROP_ADDED);
    EXPECT_EQ(list.GetPropULong(60, u), KIV_PROP_READ);
    EXPECT_EQ(u, 1u);

    int32_t n = 5;
    EXPECT_EQ(list.GetPropLong(90005, n), KIV_PROP_DEFAULT);
    EXPECT_EQ(n, 0);
    // An id without a type has no default to fall back on, so the read fails.
    EXPECT_EQ(list.GetPropLong(99999, n), KIV_PROP_FAILED);

    // Four bytes hold three characters and the terminator: "other" is cut to "oth", and the result
    // code says so.
    char buffer[4];
    EXPECT_EQ(list.GetPropText(90013, buffer, sizeof buffer), KIV_PROP_CUT);
    EXPECT_STREQ(buffer, "oth");
    EXPECT_EQ(list.GetPropText(90013, nullptr, 4), KIV_PROP_FAILED);
    EXPECT_EQ(list.GetPropText(258, buffer, sizeof buffer), KIV_PROP_DEFAULT);
    EXPECT_STREQ(buffer, "@");
    EXPECT_EQ(list.GetPropLong(90013, n), KIV_PROP_FAILED); // a text read as a number
    // The copy belongs to the caller, who releases it with free.
    char* copy = nullptr;
    EXPECT_EQ(list.GetPropTextCopy(90013, &copy), KIV_PROP_READ);
    EXPECT_STREQ(copy, "other");
    free(copy);

    CKivCoordList coords;
    EXPECT_EQ(list.GetPropCoords(3, coords), KIV_PROP_DEFAULT);
    int32_t x, y, w, h;
    ASSERT_TRUE(coords.GetRect(x, y, w, h));
    EXPECT_EQ(x + y + w + h, 10 + 10 + 20 + 100);
    EXPECT_EQ(CKivPropStruct::GetDefaultLong(99999, n), KIV_PROP_FAILED);

    // Removing answers 0 when the property was there and 1 when there was nothing to remove.
    EXPECT_EQ(list.RemoveProp(60), 0);
    EXPECT_EQ(list.RemoveProp(60), 1);
    // Storing the default makes it a property of the list, so the next read answers KIV_PROP_READ
    // and not KIV_PROP_DEFAULT.
    EXPECT_EQ(list.SetPropDefault(27), KIV_PROP_ADDED);
    EXPECT_EQ(list.GetPropULong(27, u), KIV_PROP_READ);
    EXPECT_EQ(u, 16u);
}

// One property of every data type a property can hold, as the client API gives it.
struct Sample
{
    const char* name;
    // Expects a zeroed struct; the null sample sets only the id and relies on that. Texts, lists
    // and the attachment record come from the API's allocator, so the caller has to release the
    // value with ClientApiFreeValue.
    std::function<void(KivPropStruct&)> fill;
};

// The ids must differ, because the round trip expects each sample to be added and not to replace
// another. The order counts too: that test pairs names with list positions and looks for the
// character sample at index 4.
const Sample kSamples[] = {
    {"null", [](KivPropStruct& p) { p.prop = 90005; }},
    {"keyword", [](KivPropStruct& p) { p.prop = 500; p.value.dataType = 1; p.value.u.keyNum = -1; }},
    {"integer", [](KivPropStruct& p) { p.prop = 60036; p.value.dataType = 2; p.value.u.intVal = -7; }},
    {"real", [](KivPropStruct& p) { p.prop = 501; p.value.dataType = 3; p.value.u.realVal = 1e-7; }},
    {"character", [](KivPropStruct& p) { p.prop = 20; p.value.dataType = 4; p.value.u.charVal = KivApiStrDup("a\\b \xc3\xa9"); }},
    {"diary", [](KivPropStruct& p) { p.prop = 502; p.value.dataType = 5; p.value.u.charVal = KivApiStrDup("line"); }},
    {"enumeration", [](KivPropStruct& p) { p.prop = 1; p.value.dataType = 6; p.value.u.enumVal = 3; }},
    {"date and time", [](KivPropStruct& p) { p.prop = 60013; p.value.dataType = 7; p.value.u.timeVal = 946684800; }},
    {"bitmask", [](KivPropStruct& p) { p.prop = 2; p.value.dataType = 8; p.value.u.maskVal = 0x80000001u; }},
    {"byte list",
     [](KivPropStruct& p) {
         p.prop = 100;
         p.value.dataType = 9;
         auto* list = static_cast<KivByteList*>(KivApiAlloc(sizeof(KivByteList)));
         list->numItems = 2;
         list->bytes = static_cast<unsigned char*>(KivApiAlloc(2));
         list->bytes[0] = 0x0a;
         list->bytes[1] = 0xff;
         p.value.u.byteListVal = list;
     }},
    {"decimal", [](KivPropStruct& p) { p.prop = 503; p.value.dataType = 10; p.value.u.charVal = KivApiStrDup("-12.50"); }},
    {"attachment",
     [](KivPropStruct& p) {
         p.prop = 504;
         p.value.dataType = 11;
         auto* record = static_cast<KivAttachStruct*>(KivApiAlloc(sizeof(KivAttachStruct)));
         record->name = KivApiStrDup("image.png");
         p.value.u.attachVal = record;
     }},
    {"date", [](KivPropStruct& p) { p.prop = 505; p.value.dataType = 13; p.value.u.dateVal = 2451545; }},
    {"time of day", [](KivPropStruct& p) { p.prop = 506; p.value.dataType = 14; p.value.u.timeOfDayVal = 86399; }},
    {"unsigned", [](KivPropStruct& p) { p.prop = 220; p.value.dataType = 40; p.value.u.ulongVal = 4000000000u; }},
    {"coordinates",
     [](KivPropStruct& p) {
         p.prop = 3;
         p.value.dataType = 41;
         auto* list = static_cast<KivCoordList*>(KivApiAlloc(sizeof(KivCoordList)));
         list->numItems = 2;
         list->coords = static_cast<KivCoordStruct*>(KivApiAllocArray(2, sizeof(KivCoordStruct)));
         list->coords[0] = {-5, 10};
         list->coords[1] = {30, 110};
         p.value.u.coordListVal = list;
     }},
};

TEST(PropListTest, EveryDataTypeRoundTripsThroughApiAndText)
{
    const size_t blocks = KivApiOutstandingBlocks();
    CKivPropList list;
    for (const Sample& sample : kSamples) {
        KivPropStruct api{};
        sample.fill(api);
        const CKivPropStruct prop(api);
        // The property was built before this release and is used after it, so it must hold its own
        // copy of the value.
        ClientApiFreeValue(&api.value, false);
        EXPECT_EQ(list.SetProp(prop), KIV_PROP_ADDED) << sample.name;
    }
    // All blocks the samples allocated are back, although the list still holds every value: what
    // properties keep is not counted among the API's blocks.
    EXPECT_EQ(KivApiOutstandingBlocks(), blocks);

    // A deep copy for the API is independent of the list.
    KivPropList copy{};
    ASSERT_TRUE(list.ToApiCopy(&copy));
    ASSERT_EQ(copy.numItems, std::size(kSamples));
    const CKivPropList fromCopy(copy);
    // The API copy is released before the comparison, so a list that still pointed into it would
    // not pass unnoticed.
    ClientApiFreePropList(&copy, false);
    EXPECT_TRUE(fromCopy == list);

    // The shallow form points into the properties.
    KivPropList shallow{};
    ASSERT_TRUE(list.ToApi(&shallow));
    // Index 4 is the character sample with id 20. Equal pointers mean the text was not duplicated,
    // so the shallow form is valid only as long as the list's properties are, and must not be
    // released as a deep copy is.
    EXPECT_EQ(shallow.props[4].value.u.charVal, list.FindProp(20)->GetApiProp().value.u.charVal);

    const std::string text = list.GetDefinitionText();
    CKivPropList read;
    size_t consumed = 0;
    ASSERT_TRUE(ReadList(read, text + "\nnext", &consumed)) << text;
    EXPECT_EQ(consumed, text.size() + 1); // the line feed after the list is taken too
    ASSERT_EQ(read.GetCount(), list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        SCOPED_TRACE(kSamples[i].name);
        const CKivPropStruct* original = list.GetAt(i);
        const CKivPropStruct* back = read.GetAt(i);
        EXPECT_EQ(back->GetId(), original->GetId());
        EXPECT_EQ(back->GetDataType(), original->GetDataType());
        if (original->GetDataType() != KIV_DATA_TYPE_NULL) {
            EXPECT_TRUE(*back == *original);
        }
    }
    EXPECT_TRUE(read == list);
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);
}

TEST(PropListTest, EveryCutOfAListTextReadsWithinItsEnd)
{
    CKivPropList list;
    for (const Sample& sample : kSamples) {
        KivPropStruct api{};
        sample.fill(api);
        ASSERT_NE(list.SetProp(CKivPropStruct(api)), KIV_PROP_FAILED);
        ClientApiFreeValue(&api.value, false);
    }
    const std::string text = list.GetDefinitionText();
    // Each prefix gets a block of its own length, so the end falls once inside every count, id,
    // type and value. For shorter prefixes only the bound on the cursor is checked; the whole text
    // must also succeed and give the same list.
    for (size_t length = 0; length <= text.size(); ++length) {
        CKivPropList read;
        size_t consumed = 0;
        const bool ok = ReadList(read, text.substr(0, length), &consumed);
        EXPECT_LE(consumed, length) << "cut at " << length;
        if (length == text.size()) {
            EXPECT_TRUE(ok && read == list);
        }
    }
}

TEST(PropListTest, ReadsTheDocumentedListText)
{
    CKivPropList list;
    // Read from the left: 2 properties; id 6 of type 4 with 3 characters, "abc"; id 7 of type 40
    // with the value 5. A text carries its length because it may itself contain a backslash.
    ASSERT_TRUE(ReadList(list, "2\\6\\4\\3\\abc\\7\\40\\5\\"));
    ASSERT_EQ(list.GetCount(), 2);
    char buffer[16];
    EXPECT_EQ(list.GetPropText(6, buffer, sizeof buffer), KIV_PROP_READ);
    EXPECT_STREQ(buffer, "abc");
    uint32_t u = 0;
    EXPECT_EQ(list.GetPropULong(7, u), KIV_PROP_READ);
    EXPECT_EQ(u, 5u);

    // A count of 0 reads nothing and leaves the cursor.
    size_t consumed = 1;
    EXPECT_TRUE(ReadList(list, "0\\", &consumed));
    EXPECT_EQ(consumed, 0u);

    // Property 27 written as an enumeration is held as a bitmask; so are older readers' lists.
    CKivPropList bitmask;
    ASSERT_TRUE(ReadList(bitmask, "1\\27\\6\\16\\"));
    EXPECT_EQ(bitmask.FindProp(27)->GetDataType(), KIV_DATA_TYPE_BITMASK);
    KivPropStruct api{};
    api.prop = 27;
    api.value.dataType = KIV_DATA_TYPE_ENUM;
    // Building a property from the API's struct makes the same change of type as reading it from
    // text.
    EXPECT_EQ(CKivPropStruct(api).GetDataType(), KIV_DATA_TYPE_BITMASK);
}

TEST(PropListTest, LineBreaksAreMarkedInTheWrittenCopyOnly)
{
    CKivPropList list;
    ASSERT_NE(list.SetPropText(6, "one\r\ntwo"), KIV_PROP_FAILED);
    ASSERT_NE(list.SetPropULong(7, 1), KIV_PROP_FAILED);
    const std::string text = list.GetDefinitionText();
    // The carriage return and the line feed each become one byte 0x01, so the length stays 8.
    // Reading turns each such byte into a line feed, which is why the pair comes back as two line
    // feeds and not in its first form.
    EXPECT_EQ(text, "2\\6\\4\\8\\one\x01\x01two\\7\\40\\1\\");
    char buffer[32];
    list.GetPropText(6, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "one\r\ntwo");

    CKivPropList read;
    ASSERT_TRUE(ReadList(read, text));
    read.GetPropText(6, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "one\n\ntwo");
}

TEST(PropListTest, NoWrittenValueBreaksItsLine)
{
    // A line feed read inside an attachment name or a decimal text would end the definition
    // line it is written on; the next line could then read as a continuation of the value.
    for (const uint32_t type : {uint32_t{KIV_DATA_TYPE_ATTACH}, uint32_t{KIV_DATA_TYPE_DECIMAL}}) {
        // The count 23 covers everything from the "a" to the "1", line feed included: 1 + 1 + 3 +
        // 12 + 3 + 3 characters. The backslash after it closes the value.
        const std::string text = "1\\34\\" + std::to_string(type) + "\\23\\a\n   display-prop   : 1\\";
        CKivPropList read;
        ASSERT_TRUE(ReadList(read, text)) << type;
        const std::string written = read.GetDefinitionText();
        EXPECT_EQ(written.find('\n'), std::string::npos) << written;
        CKivPropList back;
        ASSERT_TRUE(ReadList(back, written)) << written;
        // The first reading may change the text, but from then on it is stable: writing and
        // reading again gives an equal list and the same characters.
        EXPECT_TRUE(back == read) << type;
        EXPECT_EQ(back.GetDefinitionText(), written);
    }
}

TEST(PropListTest, RealsAreWrittenWithAPointAndReadBackExactly)
{
    // These values need more than a fixed six decimals: 1e-7 would be written as 0.000000, and 0.1
    // + 0.2 differs from 0.3 only in the seventeenth digit.
    for (const double value : {0.1 + 0.2, 1e-7, -123456.789012345678, 2.0}) {
        CKivPropStruct prop;
        KivPropStruct api{};
        api.prop = 501;
        api.value.dataType = KIV_DATA_TYPE_REAL;
        api.value.u.realVal = value;
        ASSERT_TRUE(prop.SetFromApi(&api));
        const std::string text = prop.GetEncodedText();
        // A comma would mean that the decimal symbol of the current locale had reached the text.
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        CKivPropStruct back;
        ASSERT_TRUE(ReadExact(text, [&](char** c) { return back.ReadEncodedText(c); }));
        EXPECT_EQ(back.GetApiProp().value.u.realVal, value) << text;
    }
    // Texts of older writers and of a comma decimal symbol read too.
    for (const char* text : {"501\\3\\2.500000\\", "501\\3\\2,5\\"}) {
        CKivPropStruct back;
        ASSERT_TRUE(ReadExact(text, [&](char** c) { return back.ReadEncodedText(c); }));
        EXPECT_EQ(back.GetApiProp().value.u.realVal, 2.5) << text;
    }
}

TEST(PropListTest, EnumerationsWrittenUnsignedReadBackWhole)
{
    // The first two numbers exceed 2147483647, the largest int32_t, so a reader that parsed
    // enumerations as signed would refuse or change them. 7 stands for the ordinary case.
    for (const uint32_t number : {4294967295u, 2147483648u, 7u}) {
        CKivPropStruct prop;
        KivPropStruct api{};
        api.prop = 501;
        api.value.dataType = KIV_DATA_TYPE_ENUM;
        api.value.u.enumVal = number;
        ASSERT_TRUE(prop.SetFromApi(&api));
        const std::string text = prop.GetEncodedText();
        CKivPropStruct back;
        ASSERT_TRUE(ReadExact(text, [&](char** c) { return back.ReadEncodedText(c); })) << text;
        EXPECT_EQ(back.GetApiProp().value.u.enumVal, number) << text;
    }
}

TEST(PropListTest, RealsBeyondADoubleAreRefusedNotReadAsInfinity)
{
    // Infinity would be written as "inf", which reads back as no number at all.
    for (const char* text : {"501\\3\\1e700\\", "501\\3\\-1e700\\", "501\\3\\inf\\"}) {
        // The largest double is about 1.8e308, so 1e700 overflows in either direction. The word
        // "inf" is refused as well, even though the C library's strtod accepts it.
        CKivPropStruct back;
        EXPECT_FALSE(ReadExact(text, [&](char** c) { return back.ReadEncodedText(c); })) << text;
        // After a refusal the property has the null type, so no half-read number is left in it.
        EXPECT_EQ(back.GetApiProp().value.dataType, static_cast<uint32_t>(KIV_DATA_TYPE_NULL)) << text;
    }
}

TEST(PropListTest, MalformedTextsFailWithoutReadingPastTheEnd)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // Counts are where most of these go wrong. With a count of 3, "abcd" leaves the reader on the
    // "d" where a backslash is due. The huge list count comes with one complete property, so the
    // reader must fail when the text runs out and not trust the number. The truncated coordinates
    // promise two points and give one.
    const Case cases[] = {
        {"negative list count", "-1\\6\\4\\1\\a\\"},
        {"list count past the end", "3\\6\\4\\1\\a\\"},
        {"huge list count", "2147483647\\6\\4\\0\\\\"},
        {"no backslash after the count", "1"},
        {"no backslash after the id", "1\\6"},
        {"no backslash after the type", "1\\6\\4"},
        {"text count past the end", "1\\6\\4\\5\\abc"},
        {"negative text count", "1\\6\\4\\-2\\ab\\"},
        {"text count short of the separator", "1\\6\\4\\3\\abcd\\"},
        {"truncated text", "1\\6\\4\\3\\abc"},
        {"number without its backslash", "1\\7\\40\\5"},
        {"unknown data type", "1\\7\\99\\5\\"},
        {"field kind", "1\\7\\20\\5\\"},
        {"truncated coordinates", "1\\3\\41\\2\\10\\10\\"},
        {"negative coordinate count", "1\\3\\41\\-3\\1\\1\\"},
        {"truncated bytes", "1\\100\\9\\0\\3\\0aff"},
        {"truncated attachment", "1\\504\\11\\9\\a.png"},
    };
    for (const Case& c : cases) {
        CKivPropList list;
        EXPECT_FALSE(ReadList(list, c.text)) << c.name;
    }
    // What was read before the fault stays.
    CKivPropList list;
    // Property 7 is complete and is kept. Property 6 claims 9 characters with only "abc" and a
    // backslash left, so the reading fails there. A caller that needs all or nothing has to
    // discard the list itself.
    EXPECT_FALSE(ReadList(list, "2\\7\\40\\5\\6\\4\\9\\abc\\"));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.HasProperty(7));
}

TEST(PropListTest, CopiesDropPropertiesWithoutAnIdAndListsCompareAsSets)
{
    CKivPropList a;
    const CKivPropStruct idless;
    EXPECT_TRUE(a.Add(&idless));
    ASSERT_NE(a.SetPropText(20, "x"), KIV_PROP_FAILED);
    ASSERT_NE(a.SetPropULong(7, 3), KIV_PROP_FAILED);
    const CKivPropList copy(a);
    // The source holds three entries, but the one without an id is not carried over.
    EXPECT_EQ(copy.GetCount(), 2);

    CKivPropList b;
    ASSERT_NE(b.SetPropULong(7, 3), KIV_PROP_FAILED);
    ASSERT_NE(b.SetPropText(20, "x"), KIV_PROP_FAILED);
    CKivPropList c(copy);
    // The two lists hold properties 20 and 7 in opposite order and are still equal. A different
    // value under the same id, or a missing property, makes them unequal, as the next steps show.
    EXPECT_TRUE(c == b);
    ASSERT_NE(b.SetPropText(20, "y"), KIV_PROP_FAILED);
    EXPECT_FALSE(c == b);
    b.RemoveProp(20);
    EXPECT_FALSE(c == b);

    CKivPropList d;
    d = c;
    // Assigning a list to itself must not empty it before the copying starts.
    d = d;
    EXPECT_TRUE(d == c);

    KivPropList empty{};
    // An empty list gives a null array with a count of 0, so callers must go by the count before
    // they touch the pointer.
    ASSERT_TRUE(CKivPropList().ToApiCopy(&empty));
    EXPECT_EQ(empty.numItems, 0u);
    EXPECT_EQ(empty.props, nullptr);
}

}  // namespace kvfprop_test
