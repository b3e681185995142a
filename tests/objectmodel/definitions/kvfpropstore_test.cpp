// The display property store: its arenas, its readers, sorting and the fall-back of its getters.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <malloc.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfdispinst.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfprop.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "tests/support/assertreports.h"

namespace kvfpropstore_test {

constexpr uint32_t kLabel = 20;        // text, default ""
constexpr uint32_t kNoDefaultText = 230; // text without a default
constexpr uint32_t kWidth = 220;       // unsigned, default 10000
constexpr uint32_t kNoDefaultWord = 14; // unsigned without a default
constexpr uint32_t kRect = 3;          // coordinates

// One display-instance line of the view with the properties' text.
std::string Instance(uint32_t viewId, CKivPropList& props)
{
    return std::string(KIV_DISPLAY_INSTANCE_KEY) + std::to_string(viewId) + "\\" + props.GetDefinitionText() + "\n";
}

std::string Labelled(uint32_t viewId, const char* label)
{
    CKivPropList props;
    EXPECT_NE(props.SetPropText(kLabel, label), KIV_PROP_FAILED);
    return Instance(viewId, props);
}

bool Read(CKivPropStore& store, uint32_t fieldId, std::string text, CKivStatusList& status)
{
    char* cursor = text.data();
    return store.ReadDisplayInstances(fieldId, &cursor, status);
}

bool Read(CKivPropStore& store, uint32_t fieldId, const std::string& text)
{
    CKivStatusList status;
    return Read(store, fieldId, text, status);
}

std::string Text(const CKivPropStore& store, uint32_t field, uint32_t view, uint32_t id, int* result = nullptr)
{
    char buffer[64] = {};
    const int read = store.GetPropText(field, view, id, buffer, sizeof buffer);
    if (result != nullptr) {
        *result = read;
    }
    return buffer;
}

TEST(PropStoreArena, AllocatesInFourByteStepsAndGrowsByDoubling)
{
    CKivPropStoreMemoryManager arena;
    EXPECT_EQ(arena.GetCapacity(), 2048u);
    EXPECT_EQ(arena.Alloc(5), 0u);
    EXPECT_EQ(arena.GetUsed(), 8u);

    CKivPropStoreSpecialValueManager values(nullptr);
    const std::string big(4000, 'x');
    const uint32_t at = values.AddText(big.c_str(), static_cast<uint32_t>(big.size()));
    ASSERT_NE(at, KIV_PROPSTORE_NONE);
    EXPECT_EQ(values.GetCapacity(), 4096u);
    EXPECT_EQ(values.GetText(at), big);

    values.Compact();
    EXPECT_EQ(values.GetCapacity(), values.GetUsed());
    EXPECT_EQ(values.GetText(at), big);
}

TEST(PropStoreArena, RefusesWhatItCannotHoldAndReadsOnlyWhatItHandedOut)
{
    CKivPropStoreMemoryManager arena;
    ASSERT_EQ(arena.Alloc(16), 0u);
    EXPECT_EQ(arena.Alloc(0xFFFFFFF0u), KIV_PROPSTORE_NONE);
    EXPECT_EQ(arena.GetUsed(), 16u);
    EXPECT_EQ(arena.GetCapacity(), 2048u);

    EXPECT_NE(arena.At(12, 4), nullptr);
    EXPECT_EQ(arena.At(12, 5), nullptr);
    EXPECT_EQ(arena.At(16), nullptr);
    EXPECT_EQ(arena.At(0xFFFFFFFFu, 8), nullptr);
}

TEST(PropStore, FallsBackToTheCommonPropertiesOnlyForIdsWithADefault)
{
    CKivPropStore store;
    CKivPropList common;
    ASSERT_NE(common.SetPropText(kLabel, "common label"), KIV_PROP_FAILED);
    ASSERT_NE(common.SetPropText(kNoDefaultText, "common text"), KIV_PROP_FAILED);
    ASSERT_NE(common.SetPropULong(kNoDefaultWord, 7), KIV_PROP_FAILED);
    CKivPropList own;
    ASSERT_NE(own.SetPropULong(kWidth, 250), KIV_PROP_FAILED);
    ASSERT_TRUE(Read(store, 1, Instance(0, common) + Instance(3, own)));

    struct Case {
        uint32_t view;
        uint32_t id;
        int result;
        std::string text;
    };
    const Case cases[] = {
        {3, kLabel, KIV_PROP_READ, "common label"},     // a default exists: view 0 answers
        {3, kNoDefaultText, KIV_PROP_FAILED, ""},       // no default: view 0 is not looked at
        {5, kLabel, KIV_PROP_FAILED, ""},               // no view 5
        {0, kLabel, KIV_PROP_READ, "common label"},
        {0, 5020, KIV_PROP_DEFAULT, ""},                // neither own nor common: the default
    };
    for (const Case& c : cases) {
        int result = 0;
        EXPECT_EQ(Text(store, 1, c.view, c.id, &result), c.text) << c.view << "/" << c.id;
        EXPECT_EQ(result, c.result) << c.view << "/" << c.id;
    }

    uint32_t number = 0;
    EXPECT_EQ(store.GetPropULong(1, 3, kWidth, &number), KIV_PROP_READ);
    EXPECT_EQ(number, 250u);
    EXPECT_EQ(store.GetPropULong(1, 3, kNoDefaultWord, &number), KIV_PROP_FAILED);
    EXPECT_EQ(store.GetPropULong(1, 0, kWidth, &number), KIV_PROP_DEFAULT);
    EXPECT_EQ(number, 10000u);
    EXPECT_EQ(store.GetPropULong(2, 3, kWidth, &number), KIV_PROP_FAILED);
}

TEST(PropStore, AFallBackToTheCommonPropertiesHandsOutOneCopyOfTheText)
{
    CKivPropStore store;
    CKivPropList common;
    ASSERT_NE(common.SetPropText(kLabel, "common label"), KIV_PROP_FAILED);
    CKivPropList own;
    ASSERT_NE(own.SetPropULong(kWidth, 250), KIV_PROP_FAILED);
    ASSERT_TRUE(Read(store, 1, Instance(0, common) + Instance(3, own)));

    char* text = nullptr;
    ASSERT_EQ(store.GetPropTextCopy(1, 3, kLabel, &text), KIV_PROP_READ);
    EXPECT_STREQ(text, "common label");
    std::free(text);

    // The copy of the default made on the way to view 0 is released, not dropped: many reads
    // leave the heap as it was.
    const auto inUse = [] { return static_cast<long long>(mallinfo2().uordblks); };
    const long long before = inUse();
    for (int i = 0; i < 4000; ++i) {
        text = nullptr;
        store.GetPropTextCopy(1, 3, kLabel, &text);
        std::free(text);
    }
    EXPECT_LT(inUse() - before, 4000);
}

TEST(PropStore, ReadsContinuedInstancesAndStopsAtTheFirstOtherLine)
{
    CKivPropList props;
    ASSERT_NE(props.SetPropText(kLabel, std::string(400, 'L').c_str()), KIV_PROP_FAILED);
    ASSERT_NE(props.SetPropULong(kWidth, 42), KIV_PROP_FAILED);
    CKivDispInstStruct instance(7);
    ASSERT_NE(instance.SetPropText(kLabel, std::string(400, 'L').c_str()), KIV_PROP_FAILED);
    ASSERT_NE(instance.SetPropULong(kWidth, 42), KIV_PROP_FAILED);
    const std::string continued = std::string(instance.GetEncodedText()) + "\n";
    ASSERT_NE(continued.find("&\n"), std::string::npos);

    CKivPropStore store;
    std::string text = continued + "   other          : x\n" + Labelled(8, "later");
    char* cursor = text.data();
    CKivStatusList status;
    ASSERT_TRUE(store.ReadDisplayInstances(4, &cursor, status));
    EXPECT_TRUE(DefLineStartsWith(cursor, "   other"));
    char label[512] = {};
    EXPECT_EQ(store.GetPropText(4, 7, kLabel, label, sizeof label), KIV_PROP_READ);
    EXPECT_EQ(std::string(label), std::string(400, 'L'));
    EXPECT_FALSE(store.HasView(4, 8));
}

TEST(PropStore, KeepsAPropertyOnlyWithItsIdsDataType)
{
    ExpectAssertReports();
    struct Case {
        const char* properties; // the property-list text of one instance
        bool read;
    };
    const Case cases[] = {
        {"1\\27\\6\\5\\", true},           // an enumeration given for the bitmask id is a bitmask
        {"1\\220\\6\\5\\", true},          // an enumeration given for an unsigned id is unsigned
        {"1\\20\\2\\77\\", false},         // a number given for a text id
        {"1\\3\\4\\2\\ab\\", false},       // a text given for a coordinate id
        {"1\\20\\9\\1\\2\\abcd\\", false}, // bytes given for a text id
        {"1\\20\\0\\", true},              // a null text: nothing to answer
        {"1\\99999\\4\\3\\abc\\", true},   // an id the table does not know is passed over
        {"1\\20\\4\\9\\abc\\", false},     // a count beyond the line
        {"2\\20\\4\\3\\abc\\", false},     // fewer properties than counted
        {"1\\20\\4\\-1\\abc\\", false},
        {"1\\20\\77\\1\\", false},         // no such data type
    };
    for (const Case& c : cases) {
        CKivPropStore store;
        CKivStatusList status;
        const std::string line = std::string(KIV_DISPLAY_INSTANCE_KEY) + "1\\" + c.properties + "\n" + Labelled(2, "x");
        EXPECT_EQ(Read(store, 9, line, status), c.read) << c.properties;
        EXPECT_EQ(status.GetCount(), c.read ? 0 : 1) << c.properties;
        if (!c.read) {
            EXPECT_EQ(status.GetAt(0)->GetMessageNum(), KIV_DEF_BAD_DISPLAY_INSTANCE);
        }
    }

    CKivPropStore store;
    ASSERT_TRUE(Read(store, 9, std::string(KIV_DISPLAY_INSTANCE_KEY) + "1\\1\\27\\6\\5\\\n"));
    CKivPropStruct prop;
    ASSERT_TRUE(store.GetPropertyAt(9, 1, 0, prop));
    EXPECT_EQ(prop.GetDataType(), KIV_DATA_TYPE_BITMASK);
    EXPECT_EQ(prop.GetApiProp().value.u.ulongVal, 5u);
    char label[8];
    EXPECT_EQ(store.GetPropText(9, 1, 27, label, sizeof label), KIV_PROP_FAILED);
}

TEST(PropStore, PropertiesPassedOverTakeNoRoom)
{
    // Of four properties, an id the table does not know and a null text are passed over: the
    // view keeps the other two, and the next view's records follow right after them.
    CKivPropStore store;
    const std::string lines = std::string(KIV_DISPLAY_INSTANCE_KEY) + "1\\4\\99999\\4\\3\\abc\\220\\6\\5\\20\\0\\" +
                              std::to_string(kNoDefaultWord) + "\\6\\7\\\n" + Labelled(2, "x");
    ASSERT_TRUE(Read(store, 9, lines));
    EXPECT_EQ(store.GetPropertyCount(9, 1), 2);
    EXPECT_EQ(store.GetPropertyCount(9, 2), 1);
    EXPECT_EQ(store.GetPropertyArena().GetUsed(), 3 * sizeof(KivPropStoreProperty));
    uint32_t value = 0;
    EXPECT_EQ(store.GetPropULong(9, 1, kWidth, &value), KIV_PROP_READ);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(store.GetPropULong(9, 1, kNoDefaultWord, &value), KIV_PROP_READ);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(Text(store, 9, 2, kLabel), "x");
}

TEST(PropStore, RefusesReadingOnceSortedUntilCleared)
{
    CKivPropStore store;
    ASSERT_TRUE(Read(store, 1, Labelled(1, "a")));
    store.Sort();
    EXPECT_FALSE(Read(store, 2, Labelled(1, "b")));
    std::string common = "1\\20\\4\\1\\c\\";
    char* cursor = common.data();
    EXPECT_FALSE(store.ReadCommonProperties(2, &cursor));
    store.Clear();
    EXPECT_FALSE(store.HasView(1, 1));
    EXPECT_TRUE(Read(store, 2, Labelled(1, "b")));
    EXPECT_EQ(Text(store, 2, 1, kLabel), "b");
}

TEST(PropStore, FindsTheSameRecordsSortedAsUnsorted)
{
    // Field and view ids across the whole unsigned range, in shuffled order, and more fields than
    // are sorted in place.
    std::vector<uint32_t> fields = {1, 2, 536870913, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFF0u, 3000000000u};
    for (uint32_t id = 1000; id < 1040; ++id) {
        fields.push_back(id);
    }
    const std::vector<uint32_t> views = {0x90000000u, 1, 0x7FFFFFFFu, 536870920};
    std::mt19937 random(7);
    std::shuffle(fields.begin(), fields.end(), random);

    CKivPropStore store;
    for (uint32_t field : fields) {
        std::string text;
        for (uint32_t view : views) {
            text += Labelled(view, (std::to_string(field) + "/" + std::to_string(view)).c_str());
        }
        ASSERT_TRUE(Read(store, field, text));
    }
    std::vector<std::string> before;
    for (uint32_t field : fields) {
        for (uint32_t view : views) {
            before.push_back(Text(store, field, view, kLabel));
        }
    }
    store.Sort();
    size_t at = 0;
    for (uint32_t field : fields) {
        for (uint32_t view : views) {
            EXPECT_EQ(Text(store, field, view, kLabel), before[at++]);
            EXPECT_EQ(before[at - 1], std::to_string(field) + "/" + std::to_string(view));
        }
    }
}

TEST(PropStore, SortsAFieldsViewsByIdTheFirstReadOfAnIdFirst)
{
    // A field's common properties (view 0) mostly come after its instances: sorting moves them
    // to the front at once. Views in any other order sort as a stable sort by id does.
    const std::vector<std::vector<uint32_t>> orders = {
        {3, 5, 9, 0}, {3, 3, 5, 0}, {5, 3, 0}, {3, 0, 5, 0}, {0, 3, 0}, {3, 5, 9}, {9, 5, 3}, {7, 0}, {0, 7},
    };
    CKivPropStore store;
    for (size_t field = 0; field < orders.size(); ++field) {
        std::string text;
        for (size_t i = 0; i < orders[field].size(); ++i) {
            text += Labelled(orders[field][i], std::to_string(i).c_str());
        }
        ASSERT_TRUE(Read(store, static_cast<uint32_t>(field + 1), text));
    }
    store.Sort();
    for (size_t field = 0; field < orders.size(); ++field) {
        SCOPED_TRACE("field " + std::to_string(field + 1));
        // The views as a stable sort by id orders them, each with the place it was read at.
        std::vector<std::pair<uint32_t, std::string>> want;
        for (size_t i = 0; i < orders[field].size(); ++i) {
            want.emplace_back(orders[field][i], std::to_string(i));
        }
        std::stable_sort(want.begin(), want.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        const KivPropStoreRecord* record = store.FindField(static_cast<uint32_t>(field + 1));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->count, want.size());
        const auto* views = static_cast<const KivPropStoreRecord*>(
            store.GetViewArena().At(record->first, record->count * static_cast<uint32_t>(sizeof(KivPropStoreRecord))));
        ASSERT_NE(views, nullptr);
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(views[i].id, want[i].first);
            // The getters answer with the first view of each id read.
            if (i == 0 || want[i - 1].first != want[i].first) {
                EXPECT_EQ(Text(store, static_cast<uint32_t>(field + 1), want[i].first, kLabel), want[i].second);
            }
        }
    }
}

TEST(PropStore, SortsEveryViewsPropertiesWhateverOrdersCameBefore)
{
    // Sorting keeps the orders that sorted earlier lists and uses them again for lists whose
    // ids come in the same sequence: lists that repeat a sequence, differ from it in one id,
    // hold an id twice (the one read first stays first), come in more sequences than it keeps,
    // or are too short to look up must all sort as a stable sort by id does.
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; ids.size() < 8; ++id) {
        if (KivGetPropDataType(id) == KIV_DATA_TYPE_ULONG) {
            ids.push_back(id);
        }
    }
    const uint32_t a = ids[0], b = ids[1], c = ids[2], d = ids[3], e = ids[4], f = ids[5], g = ids[6], h = ids[7];
    const std::vector<std::vector<uint32_t>> lists = {
        {e, a, d, b, c}, {e, a, d, b, c}, {e, a, d, c, b}, {e, a, d, b, c}, {b, b, a, e, a},
        {h, g, f, e}, {g, h, e, f}, {f, e, h, g}, {e, f, g, h}, {h, g, f, e}, {b, b, a, e, a},
        {c, a}, {c, b, a}, {e, a, d, b, c}, {h, g, f, e, d, c, b, a},
    };
    CKivPropStore store;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> expected;
    uint32_t value = 0;
    for (size_t field = 0; field < lists.size(); ++field) {
        // Two views of each field, the second with the list reversed.
        std::string text;
        for (uint32_t view = 1; view <= 2; ++view) {
            std::vector<uint32_t> list = lists[field];
            if (view == 2) {
                std::reverse(list.begin(), list.end());
            }
            std::vector<std::pair<uint32_t, uint32_t>> read;
            text += std::string(KIV_DISPLAY_INSTANCE_KEY) + std::to_string(view) + "\\" + std::to_string(list.size()) + "\\";
            for (uint32_t id : list) {
                text += std::to_string(id) + "\\40\\" + std::to_string(++value) + "\\";
                read.emplace_back(id, value);
            }
            text += "\n";
            std::stable_sort(read.begin(), read.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            expected.push_back(read);
        }
        ASSERT_TRUE(Read(store, static_cast<uint32_t>(field + 1), text));
    }
    store.Sort();
    for (size_t field = 0; field < lists.size(); ++field) {
        for (uint32_t view = 1; view <= 2; ++view) {
            SCOPED_TRACE("field " + std::to_string(field + 1) + ", view " + std::to_string(view));
            const auto& want = expected[2 * field + view - 1];
            std::vector<std::pair<uint32_t, uint32_t>> got;
            for (int i = 0; i < store.GetPropertyCount(static_cast<uint32_t>(field + 1), view); ++i) {
                CKivPropStruct property;
                ASSERT_TRUE(store.GetPropertyAt(static_cast<uint32_t>(field + 1), view, i, property));
                got.emplace_back(property.GetId(), property.GetApiProp().value.u.ulongVal);
            }
            EXPECT_EQ(got, want);
        }
    }
}

TEST(PropStore, SortsListsThatAllHoldOneSequenceOfIdsAsAStableSortDoes)
{
    // While every list of more than three records holds the same ids in the same order, each
    // is kept in id order as it is read. A list that breaks the sequence anywhere (another id,
    // another length, an id twice, one read at other known places, one read into a copy of the
    // store) must leave every list handed out in the order read until sorted, and sorted as a
    // stable sort by id does.
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; ids.size() < 6; ++id) {
        if (KivGetPropDataType(id) == KIV_DATA_TYPE_ULONG) {
            ids.push_back(id);
        }
    }
    const uint32_t a = ids[0], b = ids[1], c = ids[2], d = ids[3], e = ids[4], f = ids[5];
    const std::vector<uint32_t> usual = {e, a, d, b, c};
    using Lists = std::vector<std::vector<uint32_t>>;
    const std::vector<Lists> cases = {
        {usual, usual, usual, usual},
        {usual, usual, usual, {e, a, d, b, f}},          // another id last
        {usual, usual, {f, a, d, b, c}, usual},          // and first
        {usual, usual, {e, a, d, b}, usual},             // fewer ids
        {usual, usual, {e, a, d, b, c, f}, usual},       // more
        {usual, usual, {e, a, d, b, b}, usual},          // an id twice
        {usual, {c, a}, usual, {b, c, a}, usual},        // short lists between
        {{c, a}, {b, c, a}, usual, usual},
        {usual, usual, {b, c, a, d, e}, usual, usual},   // other places learnt, then the usual ones
        {usual, usual, {c, a}, {c, a, d, b, c}},         // a short list's places, then a long one's
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const bool copied : {false, true}) {
            SCOPED_TRACE("case " + std::to_string(i) + (copied ? ", the last list read into a copy" : ""));
            const Lists& lists = cases[i];
            CKivPropStore original;
            CKivPropStore copy;
            std::vector<std::vector<std::pair<uint32_t, uint32_t>>> expected;
            uint32_t value = 0;
            for (size_t field = 0; field < lists.size(); ++field) {
                std::string text = std::string(KIV_DISPLAY_INSTANCE_KEY) + "1\\" + std::to_string(lists[field].size()) + "\\";
                std::vector<std::pair<uint32_t, uint32_t>> read;
                for (uint32_t id : lists[field]) {
                    text += std::to_string(id) + "\\40\\" + std::to_string(++value) + "\\";
                    read.emplace_back(id, value);
                }
                std::stable_sort(read.begin(), read.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
                expected.push_back(read);
                const bool last = field + 1 == lists.size();
                if (copied && last) {
                    copy = original;
                }
                ASSERT_TRUE(Read(copied && last ? copy : original, static_cast<uint32_t>(field + 1), text + "\n"));
            }
            CKivPropStore& store = copied ? copy : original;
            const auto records = [&](size_t field) {
                std::vector<std::pair<uint32_t, uint32_t>> got;
                for (int at = 0; at < store.GetPropertyCount(static_cast<uint32_t>(field + 1), 1); ++at) {
                    CKivPropStruct property;
                    EXPECT_TRUE(store.GetPropertyAt(static_cast<uint32_t>(field + 1), 1, at, property));
                    got.emplace_back(property.GetId(), property.GetApiProp().value.u.ulongVal);
                }
                return got;
            };
            // Until sorted each list is handed out in the order read, and an id twice answers
            // with the one read first.
            value = 0;
            for (size_t field = 0; field < lists.size(); ++field) {
                std::vector<std::pair<uint32_t, uint32_t>> read;
                for (uint32_t id : lists[field]) {
                    read.emplace_back(id, ++value);
                }
                EXPECT_EQ(records(field), read) << "field " << field + 1 << " before sorting";
                uint32_t first = 0;
                ASSERT_EQ(store.GetPropULong(static_cast<uint32_t>(field + 1), 1, lists[field].back(), &first), KIV_PROP_READ);
                EXPECT_EQ(first, std::find(lists[field].begin(), lists[field].end(), lists[field].back()) -
                                     lists[field].begin() + read[0].second);
            }
            store.Sort();
            for (size_t field = 0; field < lists.size(); ++field) {
                EXPECT_EQ(records(field), expected[field]) << "field " << field + 1;
            }
        }
    }
}

TEST(PropStore, ReadsEachListAsItReadsAloneWhateverListsCameBefore)
{
    // The store takes the id and type fields read at a place of one list as read again when the
    // next list holds the same bytes there: lists whose places hold other ids or types, headers
    // longer or shorter, blanks and signs, more places than are kept, or a header cut short
    // must read as each reads in a store of its own.
    std::string many = "40\\";
    for (int i = 0; i < 40; ++i) {
        many += std::to_string(i % 2 == 0 ? kWidth : kNoDefaultWord) + "\\40\\" + std::to_string(i) + "\\";
    }
    const std::vector<std::string> lists = {
        "3\\220\\6\\5\\20\\4\\1\\x\\14\\40\\7\\",
        "3\\220\\6\\6\\20\\4\\2\\yy\\14\\40\\8\\",   // the same headers
        "3\\221\\6\\5\\80\\4\\1\\z\\15\\40\\9\\",    // other ids of the same lengths
        "3\\20\\4\\1\\a\\220\\6\\5\\3\\41\\1\\7\\9\\", // other types at each place
        "3\\14\\40\\5\\5021\\06\\6\\220\\0040\\7\\", // longer headers, of eight and nine bytes
        "3\\14\\40\\5\\5021\\06\\6\\220\\0040 \\8\\",
        "2\\ 220\\6\\5\\14\\+40\\6\\",                 // shorter ones, blanks and signs
        "2\\ 220\\6\\5\\14\\+40\\6\\",
        "2\\14\\0\\220\\6\\5\\",                         // a type that the next list writes longer
        "2\\14\\06\\5\\220\\6\\5\\",
        many,
        many,
        "2\\220\\6\\5\\14\\40",                        // the last header and value cut short
    };
    CKivPropStore shared;
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(lists[i]);
        const std::string line = std::string(KIV_DISPLAY_INSTANCE_KEY) + "7\\" + lists[i] + "\n";
        const auto field = static_cast<uint32_t>(i + 1);
        CKivPropStore alone;
        const bool read = Read(alone, field, line);
        EXPECT_EQ(Read(shared, field, line), read);
        EXPECT_EQ(read, i + 1 != lists.size());
        CKivDispInstList expected;
        CKivDispInstList got;
        alone.GetDisplayInstances(field, expected);
        shared.GetDisplayInstances(field, got);
        EXPECT_STREQ(got.GetDefinitionText(), expected.GetDefinitionText());
        EXPECT_EQ(shared.GetPropertyCount(field, 7), alone.GetPropertyCount(field, 7));
    }
    uint32_t value = 0;
    EXPECT_EQ(shared.GetPropULong(12, 7, kNoDefaultWord, &value), KIV_PROP_READ);
    EXPECT_EQ(value, 1u);
}

TEST(PropStore, ReadsEveryValueAtAKnownPlaceAsItReadsAlone)
{
    // Once a list has made its places known, the next list's texts, points and words are read at
    // once when they have their usual form. Values of every other form at those places, and
    // values near the eight-byte steps of the text's checks, must read as in a store of their
    // own: kept the same, refused the same.
    const std::string known = "3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\5\\";
    const std::vector<std::string> lists = {
        "3\\20\\4\\9\\ABCDEFG\xC3\xA9\\3\\41\\1\\1\\2\\220\\6\\5\\",          // a character across the eighth byte
        "3\\20\\4\\17\\ABCDEFGHIJKLMNO\xC3\xA9\\3\\41\\1\\1\\2\\220\\6\\5\\", // and across the sixteenth
        "3\\20\\4\\8\\ABCDEFG\x01\\3\\41\\1\\1\\2\\220\\6\\5\\",              // a line break last of eight
        "3\\20\\4\\9\\ABCDEFGH\x01\\3\\41\\1\\1\\2\\220\\6\\5\\",             // and after them
        "3\\20\\4\\1\\\x01\\3\\41\\1\\1\\2\\220\\6\\5\\",
        "3\\20\\4\\1\\\x7F\\3\\41\\1\\1\\2\\220\\6\\5\\",
        "3\\20\\4\\5\\ab\\cd\\3\\41\\1\\1\\2\\220\\6\\5\\",                   // a backslash inside the text
        "3\\20\\4\\3\\abcxyz\\3\\41\\1\\1\\2\\220\\6\\5\\",                   // more before the backslash
        "3\\20\\4\\0\\\\3\\41\\1\\1\\2\\220\\6\\5\\",
        "3\\20\\4\\ 3\\abc\\3\\41\\1\\1\\2\\220\\6\\5\\",
        "3\\20\\4\\1234567890\\abc\\3\\41\\1\\1\\2\\220\\6\\5\\",
        "3\\20\\4\\60\\abc\\3\\41\\1\\1\\2\\220\\6\\5\\",                     // longer than the line
        "3\\20\\4\\1\\x\\3\\41\\1\\-1\\2\\220\\6\\5\\",                       // points of other forms
        "3\\20\\4\\1\\x\\3\\41\\0\\\\220\\6\\5\\",
        "3\\20\\4\\1\\x\\3\\41\\9\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\11\\12\\13\\14\\15\\16\\17\\18\\220\\6\\5\\",
        "3\\20\\4\\1\\x\\3\\41\\1\\1234567890\\2\\220\\6\\5\\",
        "3\\20\\4\\1\\x\\3\\41\\1\\1\\2 \\220\\6\\5\\",
        "3\\20\\4\\1\\x\\3\\41\\2\\1\\2\\220\\6\\5\\",                         // fewer points than counted
        "3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\4294967295\\",               // words of other forms
        "3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\-1\\",
        "3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\5",
        "3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\",
    };
    for (const bool lineEnds : {true, false}) {
        for (const std::string& list : lists) {
            SCOPED_TRACE(list);
            const std::string line = std::string(KIV_DISPLAY_INSTANCE_KEY) + "7\\" + list + (lineEnds ? "\n" : "");
            // The known list read twice: its places are known from the first.
            CKivPropStore shared;
            ASSERT_TRUE(Read(shared, 1, std::string(KIV_DISPLAY_INSTANCE_KEY) + "7\\" + known + "\n" +
                                            KIV_DISPLAY_INSTANCE_KEY + "8\\" + known + "\n"));
            CKivPropStore alone;
            const bool read = Read(alone, 2, line);
            EXPECT_EQ(Read(shared, 2, line), read);
            CKivDispInstList expected;
            CKivDispInstList got;
            alone.GetDisplayInstances(2, expected);
            shared.GetDisplayInstances(2, got);
            EXPECT_STREQ(got.GetDefinitionText(), expected.GetDefinitionText());
            EXPECT_EQ(shared.GetPropertyCount(2, 7), alone.GetPropertyCount(2, 7));
            EXPECT_EQ(Text(shared, 2, 7, kLabel), Text(alone, 2, 7, kLabel));
        }
    }
    // What the usual reads keep, and the line break that byte 1 stands for.
    CKivPropStore store;
    ASSERT_TRUE(Read(store, 1, std::string(KIV_DISPLAY_INSTANCE_KEY) + "7\\" + known + "\n" + KIV_DISPLAY_INSTANCE_KEY +
                                   "8\\" + lists[3] + "\n" + KIV_DISPLAY_INSTANCE_KEY + "9\\" + lists[1]));
    EXPECT_EQ(Text(store, 1, 7, kLabel), "x");
    EXPECT_EQ(Text(store, 1, 8, kLabel), "ABCDEFGH\n");
    EXPECT_EQ(Text(store, 1, 9, kLabel), "ABCDEFGHIJKLMNO\xC3\xA9");
    CKivCoordList points;
    ASSERT_EQ(store.GetPropCoords(1, 9, kRect, points), KIV_PROP_READ);
    ASSERT_EQ(points.GetCount(), 1u);
    EXPECT_EQ(points.GetPoints()[0].x, 1);
    EXPECT_EQ(points.GetPoints()[0].y, 2);
    uint32_t width = 0;
    EXPECT_EQ(store.GetPropULong(1, 9, kWidth, &width), KIV_PROP_READ);
    EXPECT_EQ(width, 5u);
}

TEST(PropStore, ReadsAnInstanceAtKnownPlacesAsItsLineAloneWhateverFollowsIt)
{
    // An instance whose places are known is read straight from the text, up to where its line
    // should end. Whatever stands there or after it (the next line, a line end inside a value, a
    // count beyond the line's properties, a continued line, a cut-off end) must read as the
    // line read on its own: the same result, status, records and place where reading stops.
    const std::string key = KIV_DISPLAY_INSTANCE_KEY;
    const std::string known = "3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\5\\";
    const std::vector<std::string> texts = {
        key + "7\\" + known + "\n" + key + "8\\" + known + "\n}\n",
        key + "7\\" + known + "\r\n}\n",                                          // a carriage return
        key + "7\\" + known + "&\n" + key + "\n}\n",                              // continued, empty
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\&\n" + key + "5\\\n}\n", // continued in a value
        key + "7\\3\\20\\4\\5\\ab\ncd\\3\\41\\1\\1\\2\\220\\6\\5\\\n}\n",          // a line end in a text
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\1\n2\\220\\6\\5\\\n}\n",               // and between points
        key + "7\\5\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\5\\\n" + key + "8\\" + known + "\n", // counts
        key + "7\\4\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\5\\\n" + key + "8\\" + known + "\n", // beyond
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\5\\ tail\n}\n",           // more on the line
        key + "7\\3\\20\\4\\4\\\xC3\xA9\xC3\xA9\\3\\41\\1\\1\\2\\220\\6\\5\\\n}\n",  // bytes of 0x80 and up
        key + "7\\3\\20\\4\\2\\\xC3\\3\\41\\1\\1\\2\\220\\6\\5\\\n}\n",
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\12345678\\123456789\\220\\6\\1234567\\\n}\n", // long numbers
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\1234567890\\2\\220\\6\\5\\\n}\n",
        key + "536870912\\" + known + "\n}\n",
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\5\\",                    // cut off at the end:
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\12345",                 // a number
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\",
        key + "7\\3\\20\\4\\9\\abc",                                               // a text
        key + "7\\3\\20\\4\\1\\x",
        key + "7\\3\\20\\4\\1\\x\\3\\41\\1\\1\\2\\220\\6\\5\\\\",                  // a backslash after
        key + "7\\3\\20\\4\\1\\\\\\3\\41\\1\\1\\2\\220\\6\\5\\\n}\n",              // a backslash as text
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto read = [&](CKivPropStore& store, std::string& rest, CKivStatusList& status) {
            std::string copy = text;
            char* cursor = copy.data();
            const bool done = store.ReadDisplayInstances(2, &cursor, status);
            rest = cursor != nullptr ? std::string(cursor) : "(end)";
            return done;
        };
        // The known list read twice: its places are known from the first.
        CKivPropStore shared;
        ASSERT_TRUE(Read(shared, 1, key + "7\\" + known + "\n" + key + "8\\" + known + "\n"));
        CKivPropStore alone;
        std::string restShared;
        std::string restAlone;
        CKivStatusList statusShared;
        CKivStatusList statusAlone;
        EXPECT_EQ(read(shared, restShared, statusShared), read(alone, restAlone, statusAlone));
        EXPECT_EQ(restShared, restAlone);
        ASSERT_EQ(statusShared.GetCount(), statusAlone.GetCount());
        for (int i = 0; i < statusAlone.GetCount(); ++i) {
            EXPECT_EQ(statusShared.GetAt(i)->GetMessageNum(), statusAlone.GetAt(i)->GetMessageNum());
        }
        for (const uint32_t view : {7u, 8u, 536870912u}) {
            EXPECT_EQ(shared.GetPropertyCount(2, view), alone.GetPropertyCount(2, view));
            EXPECT_EQ(Text(shared, 2, view, kLabel), Text(alone, 2, view, kLabel));
        }
        CKivDispInstList expected;
        CKivDispInstList got;
        alone.GetDisplayInstances(2, expected);
        shared.GetDisplayInstances(2, got);
        EXPECT_STREQ(got.GetDefinitionText(), expected.GetDefinitionText());
    }
}

TEST(PropStore, KeepsEachListsRecordsInTheOrderReadUntilSortedEqualIdsInTheirOrder)
{
    // Records stand in the order read, whether read one by one or at known places, until the
    // store is sorted; then by id, and of equal ids the first read comes first.
    const std::string list = "4\\220\\6\\5\\20\\4\\1\\a\\3\\41\\1\\1\\2\\20\\4\\1\\b\\";
    std::string text;
    for (uint32_t view = 1; view <= 3; ++view) {
        text += std::string(KIV_DISPLAY_INSTANCE_KEY) + std::to_string(view) + "\\" + list + "\n";
    }
    // And a list that leaves its known places after two of them.
    text += std::string(KIV_DISPLAY_INSTANCE_KEY) + "4\\4\\220\\6\\5\\20\\4\\1\\a\\3\\41\\1\\-1\\2\\20\\4\\1\\b\\\n";
    CKivPropStore store;
    ASSERT_TRUE(Read(store, 1, text));
    for (const bool sorted : {false, true}) {
        if (sorted) {
            store.Sort();
        }
        for (uint32_t view = 1; view <= 4; ++view) {
            SCOPED_TRACE(testing::Message() << "view " << view << (sorted ? ", sorted" : ""));
            std::vector<uint32_t> ids;
            CKivPropStruct prop;
            for (int i = 0; store.GetPropertyAt(1, view, i, prop); ++i) {
                ids.push_back(prop.GetId());
            }
            EXPECT_EQ(ids, sorted ? (std::vector<uint32_t>{kRect, kLabel, kLabel, kWidth})
                                  : (std::vector<uint32_t>{kWidth, kLabel, kRect, kLabel}));
            EXPECT_EQ(Text(store, 1, view, kLabel), "a");
        }
    }
}

TEST(PropStore, CopiesTextsIntoTheCallersBufferWhole_Cut_AndTerminated)
{
    CKivPropStore store;
    ASSERT_TRUE(Read(store, 1, Labelled(1, "h\xC3\xA9llo")));  // 6 bytes, 5 characters
    struct Case {
        int size;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {7, "h\xC3\xA9llo", KIV_PROP_READ},
        {6, "h\xC3\xA9ll", KIV_PROP_CUT},
        {3, "h", KIV_PROP_CUT},   // the two-byte character does not fit and is not split
        {1, "", KIV_PROP_CUT},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(static_cast<size_t>(c.size) + 1, '#');
        EXPECT_EQ(store.GetPropText(1, 1, kLabel, buffer.data(), c.size), c.result) << c.size;
        EXPECT_STREQ(buffer.data(), c.text) << c.size;
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], '#') << c.size;
    }
    char* copy = nullptr;
    EXPECT_EQ(store.GetPropTextCopy(1, 1, kLabel, &copy), KIV_PROP_READ);
    EXPECT_STREQ(copy, "h\xC3\xA9llo");
    std::free(copy);
}

TEST(PropStore, SettersChangeOnlyWhatTheStoreHolds)
{
    CKivCoordList rect;
    ASSERT_TRUE(rect.SetRect(1, 2, 30, 40));
    CKivPropList props;
    ASSERT_NE(props.SetPropULong(kWidth, 5), KIV_PROP_FAILED);
    ASSERT_NE(props.SetPropCoords(kRect, rect.GetApiList()), KIV_PROP_FAILED);
    CKivPropStore store;
    ASSERT_TRUE(Read(store, 1, Instance(1, props)));
    store.Sort();

    EXPECT_TRUE(store.SetPropLong(1, 1, kWidth, 9));
    EXPECT_FALSE(store.SetPropLong(1, 1, kNoDefaultWord, 9));
    EXPECT_FALSE(store.SetPropLong(1, 2, kWidth, 9));
    EXPECT_EQ(store.GetPropertyCount(1, 1), 2);
    uint32_t width = 0;
    store.GetPropULong(1, 1, kWidth, &width);
    EXPECT_EQ(width, 9u);

    CKivCoordList moved;
    ASSERT_TRUE(moved.SetRect(7, 8, 30, 40));
    CKivCoordList longer;
    ASSERT_TRUE(longer.SetBox(0, 0, 1, 1));
    EXPECT_TRUE(store.SetPropCoords(1, 1, kRect, moved));
    EXPECT_FALSE(store.SetPropCoords(1, 1, kRect, longer));
    CKivCoordList read;
    EXPECT_EQ(store.GetPropCoords(1, 1, kRect, read), KIV_PROP_READ);
    EXPECT_TRUE(read == moved);
}

TEST(PropStore, ReadingALongTextSizesTheBlocksAtOnceAndSortingGivesBackTheRoomLeft)
{
    CKivCoordList rect;
    ASSERT_TRUE(rect.SetRect(1, 2, 30, 40));
    CKivPropList props;
    ASSERT_NE(props.SetPropText(kLabel, "label"), KIV_PROP_FAILED);
    ASSERT_NE(props.SetPropCoords(kRect, rect.GetApiList()), KIV_PROP_FAILED);
    // The instances stand at the head of a long text; the reader stops at its first other line.
    const std::string text = Instance(5, props) + "}\n" + std::string(64 * 1024, 'x') + "\n";
    CKivPropStore store;
    ASSERT_TRUE(Read(store, 1, text));
    EXPECT_GT(store.GetValueArena().GetCapacity(), CKivPropStoreMemoryManager::kInitialSize);
    ASSERT_TRUE(Read(store, 2, Labelled(6, "second")));
    store.Sort();

    for (const CKivPropStoreMemoryManager* arena : std::initializer_list<const CKivPropStoreMemoryManager*>{
             &store.GetValueArena(), &store.GetPropertyArena(), &store.GetViewArena(), &store.GetFieldArena()}) {
        EXPECT_EQ(arena->GetCapacity(), arena->GetUsed());
    }
    EXPECT_EQ(Text(store, 1, 5, kLabel), "label");
    EXPECT_EQ(Text(store, 2, 6, kLabel), "second");
    CKivCoordList read;
    EXPECT_EQ(store.GetPropCoords(1, 5, kRect, read), KIV_PROP_READ);
    EXPECT_TRUE(read == rect);
}

TEST(PropStore, ACopyHoldsItsOwnRecordsAndValues)
{
    auto store = std::make_unique<CKivPropStore>();
    ASSERT_TRUE(Read(*store, 1, Labelled(1, "kept")));
    CKivPropStore copy(*store);
    store.reset();
    EXPECT_EQ(Text(copy, 1, 1, kLabel), "kept");
    EXPECT_TRUE(Read(copy, 1, Labelled(2, "more")));
    EXPECT_EQ(Text(copy, 1, 2, kLabel), "more");
}

TEST(PropStore, HandsBackAFieldsRecordsAsDisplayInstances)
{
    CKivPropList common;
    ASSERT_NE(common.SetPropText(kLabel, "all"), KIV_PROP_FAILED);
    CKivPropList own;
    ASSERT_NE(own.SetPropULong(kWidth, 12), KIV_PROP_FAILED);
    ASSERT_NE(own.SetPropText(kNoDefaultText, "own"), KIV_PROP_FAILED);
    CKivPropStore store;
    ASSERT_TRUE(Read(store, 3, Instance(4, own)));
    std::string commonText = common.GetDefinitionText();
    char* cursor = commonText.data();
    ASSERT_TRUE(store.ReadCommonProperties(3, &cursor));
    store.Sort();

    CKivDispInstList list;
    ASSERT_TRUE(store.GetDisplayInstances(3, list));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCommonProps().GetCount(), 1);
    uint32_t width = 0;
    EXPECT_EQ(list.GetPropULong(4, kWidth, width), KIV_PROP_READ);
    EXPECT_EQ(width, 12u);
    EXPECT_FALSE(store.GetDisplayInstances(99, list));
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace kvfpropstore_test
