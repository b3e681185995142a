/*
 * Checks how CKivServerInfo turns the answer to a server information probe into numbers, texts,
 * version parts and a clock offset. InfoItems builds the answer, and Store takes it together with
 * the number of items asked for and the local time. That count decides as much as the answer does:
 * an item present in the list is still skipped when the count is below the one from which it is
 * stored. BeginLoad puts selected values back to their defaults before another load, while the
 * rest carry over.
 */
#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserverinfo.h"
#include "platform/kivapi/kivrec_core.h"

namespace kivserverinfo_test {

// A probe answer built in the test: numbers and texts by item id, in the probe's order.
class InfoItems
{
public:
    InfoItems& Number(uint32_t item, int32_t value)
    {
        KivServerInfoStruct entry{};
        entry.operation = item;
        entry.value.dataType = KIV_DATA_TYPE_INTEGER;
        entry.value.u.intVal = value;
        m_items.push_back(entry);
        return *this;
    }
    InfoItems& Text(uint32_t item, const char* text)
    {
        m_texts.push_back(text);
        KivServerInfoStruct entry{};
        entry.operation = item;
        entry.value.dataType = KIV_DATA_TYPE_CHAR;
        // The pointer comes from the kept copy, not from the argument. Short texts may be stored
        // inside the string object itself, so moving that object would leave the pointer dangling.
        entry.value.u.charVal = const_cast<char*>(m_texts.back().c_str());
        m_items.push_back(entry);
        return *this;
    }
    // The list refers to the items; it lives as long as this object is unchanged.
    KivServerInfoList List()
    {
        return {static_cast<uint32_t>(m_items.size()), m_items.data()};
    }

private:
    std::vector<KivServerInfoStruct> m_items;
    // A deque keeps the texts in place as it grows.
    std::deque<std::string> m_texts;
};

TEST(ServerInfoPartTest, TheTablesNameEachItemOnceAndTheProbeAsksForEveryProbedItem)
{
    std::set<uint32_t> stored;
    const auto probe = CKivServerInfo::ProbeItems();
    for (const CKivStoredInfoItem& item : KivStoredInfoItems()) {
        // insert reports false in second when the id is already in the set, which is how a
        // duplicate table row is found.
        EXPECT_TRUE(stored.insert(item.item).second) << item.item;
        if (item.fromCount != CKivStoredInfoItem::kNotProbed) {
            // An item is stored from the first count whose ids include it.
            const auto at = std::find(probe.begin(), probe.end(), item.item);
            ASSERT_NE(at, probe.end()) << item.item;
            // Positions start at 0, so an item at position 10 is covered by counts of 11 and more;
            // its fromCount must therefore be greater than its position.
            EXPECT_LT(at - probe.begin(), item.fromCount) << item.item;
        }
    }
    // A set drops duplicates, so equal sizes mean that the probe names no item twice.
    EXPECT_EQ(std::set<uint32_t>(probe.begin(), probe.end()).size(), probe.size());
    EXPECT_EQ(probe.size(), 36u);
    // The last count in the sequence has to be the smallest number of items the class accepts.
    EXPECT_EQ(CKivServerInfo::ProbeCounts().back(), CKivServerInfo::kFewestItems);
}

TEST(ServerInfoPartTest, StartValuesAndUnstoredItems)
{
    const CKivServerInfo info;
    // The start values are not uniformly 0: this item begins at 3 and the next at -1, so a reset
    // or a new table row has to carry its own default.
    EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_101), 3);
    EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_SETTING), -1);
    EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_113), 0);
    EXPECT_EQ(info.prefServerOption, 1);
    EXPECT_EQ(info.platform, 1);
    EXPECT_STREQ(info.poolFormName.GetName(), "Distributed Pool");
    // Items the library uses, or never asks for, are not in the table.
    EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_PREF_SERVER), 0);
    EXPECT_EQ(info.GetText(KIV_SERVER_INFO_UNUSED_58), "");
    CKivServerInfo changed;
    // Setting an id outside the table is ignored rather than adding it, so the number read back is
    // 0 and not 5.
    changed.SetNumber(KIV_SERVER_INFO_UNUSED_58, 5);
    EXPECT_EQ(changed.GetNumber(KIV_SERVER_INFO_UNUSED_58), 0);
}

// What the probe's count covers is stored; the rest keeps its start value.
TEST(ServerInfoPartTest, TheCountDecidesWhichItemsAreStored)
{
    // One full answer serves for each count, and its values differ from the start values, so it is
    // visible whether an item was taken. For example, item 101 is sent as 7 against a start value
    // of 3, and the preferred server option as 0 against 1.
    InfoItems items;
    items.Text(KIV_SERVER_INFO_VERSION, "7.1.2").Text(KIV_SERVER_INFO_PLATFORM, "Linux").Text(KIV_SERVER_INFO_DATABASE, "Oracle").Text(KIV_SERVER_INFO_TEXT_27, "db2").Number(KIV_SERVER_INFO_NUMBER_50, 2)
        .Text(KIV_SERVER_INFO_DIST_MAP_FORM, "Map Form").Text(KIV_SERVER_INFO_NAME_44, "Further").Text(KIV_SERVER_INFO_ALIAS, "alias").Text(KIV_SERVER_INFO_ALIAS2, "alias2").Text(KIV_SERVER_INFO_TEXT_55, "t55")
        .Number(KIV_SERVER_INFO_NUMBER_101, 7).Number(KIV_SERVER_INFO_NUMBER_103, 13).Text(KIV_SERVER_INFO_TEXT_104, "t104").Number(KIV_SERVER_INFO_NUMBER_113, 42).Number(KIV_SERVER_INFO_NUMBER_122, 22)
        .Number(KIV_SERVER_INFO_OBJECT_VALUES, 1).Text(KIV_SERVER_INFO_DIST_POOL_FORM, "Pool Form").Text(KIV_SERVER_INFO_NAME_139, "n139").Text(KIV_SERVER_INFO_TEXT_167, "t167").Number(KIV_SERVER_INFO_NUMBER_62, 62)
        .Number(KIV_SERVER_INFO_CURRENCY_REFRESH, 15).Number(KIV_SERVER_INFO_NUMBER_20, 20).Text(KIV_SERVER_INFO_TEXT_189, "t189").Number(KIV_SERVER_INFO_PREF_SERVER, 0).Number(KIV_SERVER_INFO_NUMBER_54, 9);
    // The counts sit on the thresholds used below. With 20, for example, item 122 is stored as 22,
    // while the currency refresh, which needs 32, stays 0.
    for (const int count : {9, 11, 19, 20, 29, 32, 34, 35, 36}) {
        SCOPED_TRACE(count);
        // A new object for each count keeps a value stored in one round from hiding a skipped item
        // in the next.
        CKivServerInfo info;
        const KivServerInfoList list = items.List();
        info.Store(list, count, 0);
        EXPECT_EQ(info.majorVersion, 7u);
        EXPECT_EQ(info.minorVersion, 1u);
        EXPECT_EQ(info.patchVersion, 2u);
        EXPECT_EQ(info.platformText, "Linux");
        EXPECT_EQ(info.databaseText, "Oracle");
        EXPECT_EQ(info.GetText(KIV_SERVER_INFO_TEXT_27), "db2");
        EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_50), 2);
        EXPECT_TRUE(info.hasDistMapFormName);
        EXPECT_STREQ(info.distMapFormName.GetName(), "Map Form");
        EXPECT_EQ(info.GetText(KIV_SERVER_INFO_NAME_44), "Further");
        EXPECT_EQ(info.aliasName2, "alias2");
        EXPECT_EQ(info.GetText(KIV_SERVER_INFO_TEXT_55), count >= 11 ? "t55" : "");
        EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_101), count >= 11 ? 7 : 3);
        EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_113), count >= 19 ? 42 : 0);
        EXPECT_EQ(info.GetText(KIV_SERVER_INFO_TEXT_104), count >= 19 ? "t104" : "");
        EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_122), count >= 20 ? 22 : 0);
        EXPECT_EQ(info.objectValueFlag, count >= 29 ? 1 : 0);
        EXPECT_STREQ(info.poolFormName.GetName(), count >= 29 ? "Pool Form" : "Distributed Pool");
        EXPECT_EQ(info.GetText(KIV_SERVER_INFO_NAME_139), count >= 29 ? "n139" : "");
        EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_62), count >= 29 ? 62 : 0);
        EXPECT_EQ(info.currencyRefreshMinutes, count >= 32 ? 15 : 0);
        EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_20), count >= 32 ? 20 : 0);
        EXPECT_EQ(info.GetText(KIV_SERVER_INFO_TEXT_189), count >= 34 ? "t189" : "");
        // The test runs backwards from its neighbours: the stored value is 0 and the start value
        // 1, so a count below 35 leaves the option at 1.
        EXPECT_EQ(info.prefServerOption, count >= 35 ? 0 : 1);
        EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_54), count >= 36 ? 9 : 0);
    }
}

TEST(ServerInfoPartTest, ItemsOfTheWrongKindOrMissingFollowTheirRules)
{
    CKivServerInfo info;
    // The presets separate the two rules for an item that cannot be taken: some values are kept as
    // they were, while 167 is emptied when the answer lacks it.
    info.SetText(KIV_SERVER_INFO_TEXT_167, "before");
    info.SetText(KIV_SERVER_INFO_TEXT_55, "kept");
    info.SetText(KIV_SERVER_INFO_TEXT_27, "kept27");
    info.databaseText = "keptdb";
    info.platformText = "old";
    InfoItems items;
    // Item 1 is no text, so 27 is not taken either; 55 is a number; 50 is out of range.
    items.Number(KIV_SERVER_INFO_DATABASE, 5).Text(KIV_SERVER_INFO_TEXT_27, "db2").Number(KIV_SERVER_INFO_TEXT_55, 1).Number(KIV_SERVER_INFO_NUMBER_50, 3).Text(KIV_SERVER_INFO_PLATFORM, "MS Windows Server").Number(KIV_SERVER_INFO_NUMBER_101, 0);
    const KivServerInfoList list = items.List();
    info.Store(list, 36, 0);
    EXPECT_EQ(info.databaseText, "keptdb");
    EXPECT_EQ(info.GetText(KIV_SERVER_INFO_TEXT_27), "kept27");
    EXPECT_EQ(info.GetText(KIV_SERVER_INFO_TEXT_55), "kept");
    // The earlier test stores 2 for this item; 3 is outside its range and leaves the start value
    // 0.
    EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_50), 0);
    // Here 0 is an ordinary value and replaces the start value 3, so 0 must not be read as "not
    // sent".
    EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_101), 0);
    // This platform text is recognised and changes just the number, to 2; the text keeps "old". In
    // the earlier test "Linux" was stored as text.
    EXPECT_EQ(info.platform, 2);
    EXPECT_EQ(info.platformText, "old");
    // A missing 167 or 189 empties the value.
    EXPECT_EQ(info.GetText(KIV_SERVER_INFO_TEXT_167), "");
    EXPECT_FALSE(info.hasDistMapFormName);

    InfoItems noPlatform;
    const KivServerInfoList empty = noPlatform.List();
    // Storing an answer without the platform item is not neutral: the number goes from 2 back to 1
    // and the text is emptied.
    info.Store(empty, 9, 0);
    EXPECT_EQ(info.platform, 1);
    EXPECT_EQ(info.platformText, "");
}

TEST(ServerInfoPartTest, VersionTextsAndServerTime)
{
    struct Case
    {
        const char* text;
        uint32_t major, minor, patch;
        bool atLeast45, atLeast51;
    };
    // Missing parts count as 0, so "7" is 7.0.0. The major number decides first: 5.0.9 is at least
    // 4.5 because 5 is greater than 4. With equal majors the minor decides, so 5.0.9 is below 5.1
    // whatever its patch number.
    const Case cases[] = {
        {"7", 7, 0, 0, true, true},
        {"4.4", 4, 4, 0, false, false},
        {"5.0.9", 5, 0, 9, true, false},
        {"5.1", 5, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CKivServerInfo info;
        InfoItems items;
        items.Text(KIV_SERVER_INFO_VERSION, c.text);
        const KivServerInfoList list = items.List();
        info.Store(list, 9, 0);
        EXPECT_EQ(info.majorVersion, c.major);
        EXPECT_EQ(info.minorVersion, c.minor);
        EXPECT_EQ(info.patchVersion, c.patch);
        EXPECT_EQ(info.IsVersionAtLeast(4, 5), c.atLeast45);
        EXPECT_EQ(info.IsVersionAtLeast(5, 1), c.atLeast51);
    }

    // The offset is kept only when the local clock is ahead.
    CKivServerInfo info;
    InfoItems items;
    items.Number(KIV_SERVER_INFO_SERVER_TIME, 1000);
    const KivServerInfoList list = items.List();
    // The local time 1300 is ahead of the server's 1000, giving an offset of 300. In the next call
    // 900 is behind, and the offset stays 300 instead of becoming -100.
    info.Store(list, 34, 1300);
    EXPECT_EQ(info.serverTimeOffset, 300);
    info.Store(list, 34, 900);
    EXPECT_EQ(info.serverTimeOffset, 300);
    CKivServerInfo early;
    // The clocks are as far apart as before, but a count of 32 does not cover the server time, so
    // no offset is stored.
    early.Store(list, 32, 1300);
    EXPECT_EQ(early.serverTimeOffset, 0);
}

TEST(ServerInfoPartTest, ALoadStartsFromTheDefaultPoolFormAndNoItem54AndCopiesTakeEverything)
{
    CKivServerInfo info;
    InfoItems items;
    items.Text(KIV_SERVER_INFO_DIST_POOL_FORM, "Pool Form").Number(KIV_SERVER_INFO_NUMBER_54, 9);
    const KivServerInfoList list = items.List();
    info.Store(list, 36, 0);
    info.SetNumber(KIV_SERVER_INFO_SETTING, 12);
    // The copy is taken before BeginLoad so that it can be compared with the loaded values and
    // shown to be independent of the reset.
    const CKivServerInfo copy = info;
    EXPECT_STREQ(copy.poolFormName.GetName(), "Pool Form");
    EXPECT_EQ(copy.GetNumber(KIV_SERVER_INFO_NUMBER_54), 9);
    EXPECT_EQ(copy.GetNumber(KIV_SERVER_INFO_SETTING), 12);
    // Without this reset, a next load with a count below 29 would keep the previous pool form, and
    // one below 36 the previous item 54. The setting of 12 is not part of the reset and survives.
    info.BeginLoad();
    EXPECT_STREQ(info.poolFormName.GetName(), "Distributed Pool");
    EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_NUMBER_54), 0);
    EXPECT_EQ(info.GetNumber(KIV_SERVER_INFO_SETTING), 12);
}

} // namespace kivserverinfo_test
