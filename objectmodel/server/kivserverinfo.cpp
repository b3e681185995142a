/*
 * Holds what a server answered about itself and decides which answers may replace the values
 * already held. The caller asks for the first ids of ProbeItems, with the counts of ProbeCounts in
 * turn, then calls BeginLoad before Store, which takes the answered list and its count. Store
 * first fills the members that have names of their own, then walks a table of rules for the rest.
 * That table and the array m_stored share their index, and the getters and setters find an item's
 * slot through it.
 */
#include "objectmodel/server/kivserverinfo.h"

#include <algorithm>

#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivinfoitems.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

// The probe's items in the order asked, and how many of them it asks for in turn until the
// server answers them all.
constexpr uint32_t kProbeItemIds[] = {KIV_SERVER_INFO_VERSION, KIV_SERVER_INFO_PLATFORM,
    KIV_SERVER_INFO_DATABASE, KIV_SERVER_INFO_TEXT_27, KIV_SERVER_INFO_NUMBER_50,
    KIV_SERVER_INFO_DIST_MAP_FORM, KIV_SERVER_INFO_NAME_44, KIV_SERVER_INFO_ALIAS, KIV_SERVER_INFO_ALIAS2,
    KIV_SERVER_INFO_TEXT_55, KIV_SERVER_INFO_NUMBER_101, KIV_SERVER_INFO_NUMBER_103,
    KIV_SERVER_INFO_TEXT_104, KIV_SERVER_INFO_TEXT_105, KIV_SERVER_INFO_NUMBER_106,
    KIV_SERVER_INFO_NUMBER_107, KIV_SERVER_INFO_NUMBER_108, KIV_SERVER_INFO_NUMBER_121,
    KIV_SERVER_INFO_NUMBER_113, KIV_SERVER_INFO_NUMBER_122, KIV_SERVER_INFO_OBJECT_VALUES,
    KIV_SERVER_INFO_DIST_POOL_FORM, KIV_SERVER_INFO_UNUSED_58, KIV_SERVER_INFO_NAME_139,
    KIV_SERVER_INFO_TEXT_149, KIV_SERVER_INFO_TEXT_150, KIV_SERVER_INFO_TEXT_158, KIV_SERVER_INFO_NUMBER_62,
    KIV_SERVER_INFO_TEXT_167, KIV_SERVER_INFO_UNUSED_174, KIV_SERVER_INFO_CURRENCY_REFRESH,
    KIV_SERVER_INFO_NUMBER_20, KIV_SERVER_INFO_TEXT_189, KIV_SERVER_INFO_SERVER_TIME,
    KIV_SERVER_INFO_PREF_SERVER, KIV_SERVER_INFO_NUMBER_54};
// Each count is the length of a leading part of kProbeItemIds: 9 ends with KIV_SERVER_INFO_ALIAS2,
// 11 with KIV_SERVER_INFO_NUMBER_101. Inserting or moving an id therefore shifts what these
// counts, the table below and the count tests in Store cover. The last one equals kFewestItems.
constexpr int kProbeItemCounts[] = {36, 35, 34, 32, 29, 20, 19, 11, 9};

using K = KivInfoItemKind;
constexpr int kNotProbed = CKivStoredInfoItem::kNotProbed;
// The second column is the smallest probe count whose leading part includes the item.
// KIV_SERVER_INFO_NUMBER_103 is the twelfth id, so a probe of 11 misses it and the next larger
// count, 19, is entered.
constexpr CKivStoredInfoItem kStoredItems[] = {
    // Stored only together with the database text.
    {KIV_SERVER_INFO_TEXT_27, 9, K::kText, 0},
    {KIV_SERVER_INFO_NUMBER_50, 9, K::kOneOrTwo, 0},
    {KIV_SERVER_INFO_NAME_44, 9, K::kName, 0},
    {KIV_SERVER_INFO_TEXT_55, 11, K::kText, 0},
    {KIV_SERVER_INFO_NUMBER_101, 11, K::kNumber, 3},
    {KIV_SERVER_INFO_NUMBER_103, 19, K::kNumber, 0},
    {KIV_SERVER_INFO_NUMBER_106, 19, K::kNumber, 0},
    {KIV_SERVER_INFO_NUMBER_107, 19, K::kNumber, 0},
    {KIV_SERVER_INFO_NUMBER_108, 19, K::kNumber, 0},
    {KIV_SERVER_INFO_NUMBER_121, 19, K::kNumber, 0},
    {KIV_SERVER_INFO_NUMBER_113, 19, K::kNumber, 0},
    {KIV_SERVER_INFO_TEXT_104, 19, K::kText, 0},
    {KIV_SERVER_INFO_TEXT_105, 19, K::kText, 0},
    {KIV_SERVER_INFO_NUMBER_122, 20, K::kNumber, 0},
    {KIV_SERVER_INFO_NAME_139, 29, K::kName, 0},
    {KIV_SERVER_INFO_TEXT_149, 29, K::kText, 0},
    {KIV_SERVER_INFO_TEXT_150, 29, K::kText, 0},
    {KIV_SERVER_INFO_TEXT_158, 29, K::kText, 0},
    {KIV_SERVER_INFO_NUMBER_62, 29, K::kNumber, 0},
    {KIV_SERVER_INFO_TEXT_167, 29, K::kTextOrEmpty, 0},
    {KIV_SERVER_INFO_NUMBER_20, 32, K::kNumber, 0},
    {KIV_SERVER_INFO_TEXT_189, 34, K::kTextOrEmpty, 0},
    {KIV_SERVER_INFO_NUMBER_54, 36, K::kNumber, 0},
    // Read and written on their own: the setting is -1 until it was read.
    {KIV_SERVER_INFO_SETTING, kNotProbed, K::kNumber, -1},
    {KIV_SERVER_INFO_FLAG_208, kNotProbed, K::kNumber, 0},
};

// The first item with the id wins. The result points into the list and must not be used after the
// list is freed.
const KivValueStruct* FindItem(const KivServerInfoList& items, uint32_t id)
{
    for (uint32_t i = 0; items.serverInfoList != nullptr && i < items.numItems; ++i) {
        if (items.serverInfoList[i].operation == id) {
            return &items.serverInfoList[i].value;
        }
    }
    return nullptr;
}

// The item's text when it is a text item, else null.
const char* ItemText(const KivServerInfoList& items, uint32_t id)
{
    const KivValueStruct* value = FindItem(items, id);
    return value != nullptr && value->dataType == KIV_DATA_TYPE_CHAR ? value->u.charVal : nullptr;
}

// Stores the item's number when it is an item of a number kind.
void TakeNumber(const KivServerInfoList& items, uint32_t id, int32_t& out)
{
    // out is left alone when the item is missing or of another type, so callers set their fallback
    // beforehand.
    const KivValueStruct* value = FindItem(items, id);
    if (value != nullptr && KivValueHoldsWord(value->dataType)) {
        out = value->u.intVal;
    }
}

// Stores the item's text when it is a text item.
void TakeText(const KivServerInfoList& items, uint32_t id, CGNString& out)
{
    // An empty text is still a text and replaces the old value; a null one does not.
    if (const char* text = ItemText(items, id)) {
        out = text;
    }
}

void TakeText(const KivServerInfoList& items, uint32_t id, CKivNameType& out)
{
    if (const char* text = ItemText(items, id)) {
        out.SetName(text);
    }
}

const CGNString& EmptyText()
{
    // GetText returns a reference, so the empty answer needs an object that outlives the call.
    static const CGNString empty;
    return empty;
}

} // namespace

void KivTakeInfoNumber(const KivServerInfoList& items, uint32_t item, int32_t& out)
{
    TakeNumber(items, item, out);
}

// The span covers a constant array of static lifetime, so callers may keep it.
std::span<const CKivStoredInfoItem> KivStoredInfoItems()
{
    return kStoredItems;
}

std::span<const uint32_t> CKivServerInfo::ProbeItems()
{
    return kProbeItemIds;
}

std::span<const int> CKivServerInfo::ProbeCounts()
{
    return kProbeItemCounts;
}

CKivServerInfo::CKivServerInfo()
{
    // A new row in kStoredItems needs kStoredCount raised with it, or the build stops here;
    // otherwise slots and rules would no longer pair up.
    static_assert(std::size(kStoredItems) == kStoredCount);
    for (std::size_t i = 0; i < kStoredCount; ++i) {
        // For example, KIV_SERVER_INFO_NUMBER_101 starts at 3 and KIV_SERVER_INFO_SETTING at -1.
        m_stored[i].number = kStoredItems[i].startNumber;
    }
}

CKivServerInfo::CValue* CKivServerInfo::Find(uint32_t item)
{
    const auto row = std::find_if(std::begin(kStoredItems), std::end(kStoredItems),
        [item](const CKivStoredInfoItem& stored) { return stored.item == item; });
    // The position of the rule in the table is the position of its value in m_stored.
    return row == std::end(kStoredItems) ? nullptr : &m_stored[row - std::begin(kStoredItems)];
}

const CKivServerInfo::CValue* CKivServerInfo::Find(uint32_t item) const
{
    // The cast lets both overloads share one search; that search changes nothing, and the result
    // becomes const again on return.
    return const_cast<CKivServerInfo*>(this)->Find(item);
}

int32_t CKivServerInfo::GetNumber(uint32_t item) const
{
    const CValue* value = Find(item);
    return value != nullptr ? value->number : 0;
}

const CGNString& CKivServerInfo::GetText(uint32_t item) const
{
    const CValue* value = Find(item);
    return value != nullptr ? value->text : EmptyText();
}

void CKivServerInfo::SetNumber(uint32_t item, int32_t number)
{
    // An item without a row in the table is silently ignored, so a new item must be added there
    // before it can be set.
    if (CValue* value = Find(item)) {
        value->number = number;
    }
}

void CKivServerInfo::SetText(uint32_t item, const char* text)
{
    if (CValue* value = Find(item)) {
        value->text = text;
    }
}

bool CKivServerInfo::IsVersionAtLeast(uint32_t major, uint32_t minor) const
{
    // The minor number counts only when the major ones are equal: 9.1 is at least 8.5, but not at
    // least 9.2. The patch number plays no part.
    return majorVersion > major || (majorVersion == major && minorVersion >= minor);
}

// Must run before Store. These two items are covered only by the longer probes, so without the
// reset a shorter answer would leave the values of an earlier load in place.
void CKivServerInfo::BeginLoad()
{
    poolFormName.SetName("Distributed Pool");
    SetNumber(KIV_SERVER_INFO_NUMBER_54, 0);
}

void CKivServerInfo::Store(const KivServerInfoList& items, int count, std::time_t now)
{
    const char* version = ItemText(items, KIV_SERVER_INFO_VERSION);
    // "9.1.2" gives 9, 1 and 2: each number is read from just behind its dot. A part whose dot is
    // missing keeps the value it had.
    if (version != nullptr && version[0] != '\0') {
        majorVersion = static_cast<uint32_t>(OSAtoi32(version));
        if (const char* dot = ClientApiStrChr(version, '.')) {
            minorVersion = static_cast<uint32_t>(OSAtoi32(dot + 1));
            if (const char* second = ClientApiStrChr(dot + 1, '.')) {
                patchVersion = static_cast<uint32_t>(OSAtoi32(second + 1));
            }
        }
    }

    const char* platformName = ItemText(items, KIV_SERVER_INFO_PLATFORM);
    // The word may stand anywhere in the text. A server that gives no platform text falls into the
    // else branch and counts as 1.
    if (platformName != nullptr && mbstrstr(platformName, "Windows") != nullptr) {
        platform = 2;
    } else {
        platform = 1;
        platformText = platformName;
    }

    const char* database = ItemText(items, KIV_SERVER_INFO_DATABASE);
    const char* database2 = ItemText(items, KIV_SERVER_INFO_TEXT_27);
    // The two texts are replaced as a pair or not at all, so one from this answer never stands
    // beside one from an earlier answer. The table loop below skips KIV_SERVER_INFO_TEXT_27 for
    // this reason.
    if (database != nullptr && database2 != nullptr) {
        databaseText = database;
        SetText(KIV_SERVER_INFO_TEXT_27, database2);
    }

    // From here to the alias names no count is tested, because these items lie within the first
    // nine ids, which even the shortest probe asks for.
    if (const char* text = ItemText(items, KIV_SERVER_INFO_DIST_MAP_FORM)) {
        distMapFormName.SetName(text);
        hasDistMapFormName = true;
    }
    TakeText(items, KIV_SERVER_INFO_ALIAS, aliasName);
    TakeText(items, KIV_SERVER_INFO_ALIAS2, aliasName2);
    // The two items are the 21st and 22nd ids, beyond a probe of 20, so 29 is the first count that
    // includes them. The tests for 32, 34 and 35 below follow the same reasoning.
    if (count >= 29) {
        TakeNumber(items, KIV_SERVER_INFO_OBJECT_VALUES, objectValueFlag);
        TakeText(items, KIV_SERVER_INFO_DIST_POOL_FORM, poolFormName);
    }
    if (count >= 32) {
        TakeNumber(items, KIV_SERVER_INFO_CURRENCY_REFRESH, currencyRefreshMinutes);
    }
    if (count >= 34) {
        int32_t serverTime = 0;
        TakeNumber(items, KIV_SERVER_INFO_SERVER_TIME, serverTime);
        // With now at 1000 and the server at 940 the offset becomes 60. When the local clock is
        // level or behind, the offset keeps its earlier value.
        if (FindItem(items, KIV_SERVER_INFO_SERVER_TIME) != nullptr && now > serverTime) {
            serverTimeOffset = static_cast<int32_t>(now - serverTime);
        }
    }
    if (count >= 35) {
        TakeNumber(items, KIV_SERVER_INFO_PREF_SERVER, prefServerOption);
    }

    for (std::size_t i = 0; i < kStoredCount; ++i) {
        const CKivStoredInfoItem& rule = kStoredItems[i];
        // The first test is needed because kNotProbed is 0, and no count is below 0: items that
        // are read on their own would otherwise pass as covered by the probe.
        if (rule.fromCount == kNotProbed || count < rule.fromCount || rule.item == KIV_SERVER_INFO_TEXT_27) {
            continue;
        }
        CValue& value = m_stored[i];
        switch (rule.kind) {
        case K::kNumber:
            TakeNumber(items, rule.item, value.number);
            break;
        case K::kText:
            TakeText(items, rule.item, value.text);
            break;
        case K::kTextOrEmpty:
            // Assigned without a null test, unlike kText, so an old text does not survive an
            // answer that lacks the item.
            value.text = ItemText(items, rule.item);
            break;
        case K::kName:
            if (const char* text = ItemText(items, rule.item)) {
                // The detour through a temporary CKivNameType applies the length limit of object
                // names before the text is kept.
                value.text = CKivNameType(text).GetName();
            }
            break;
        case K::kOneOrTwo: {
            // Starting from 0 makes a missing item store 0, where kNumber would keep the old
            // value. A 2 stays 2, and a 3 becomes 0.
            int32_t number = 0;
            TakeNumber(items, rule.item, number);
            value.number = number == 1 || number == 2 ? number : 0;
            break;
        }
        }
    }
}
