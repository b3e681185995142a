#include "objectmodel/server/kivserverinfo.h"

#include <algorithm>

#include "objectmodel/core/kvfnumber.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr uint32_t kVersionItem = 4;
constexpr uint32_t kPlatformItem = 12;
constexpr uint32_t kDatabaseItem = 1;
constexpr uint32_t kDatabaseItem2 = 27;
constexpr uint32_t kDistMapFormItem = 43;
constexpr uint32_t kAliasItem = 48;
constexpr uint32_t kAliasItem2 = 49;
constexpr uint32_t kPoolFormItem = 127;
constexpr uint32_t kObjectValueItem = 140;
constexpr uint32_t kCurrencyRefreshItem = 175;
constexpr uint32_t kServerTimeItem = 116;
constexpr uint32_t kPrefServerItem = 216;
constexpr uint32_t kLateItem = 54;

constexpr uint32_t kProbeItemIds[] = {4, 12, 1, 27, 50, 43, 44, 48, 49, 55, 101, 103, 104, 105, 106, 107, 108,
    121, 113, 122, 140, 127, 58, 139, 149, 150, 158, 62, 167, 174, 175, 20, 189, 116, 216, 54};
constexpr int kProbeItemCounts[] = {36, 35, 34, 32, 29, 20, 19, 11, 9};

using K = KivInfoItemKind;
constexpr int kNotProbed = CKivStoredInfoItem::kNotProbed;
constexpr CKivStoredInfoItem kStoredItems[] = {
    // Item 27 is stored only together with the database text (item 1).
    {27, 9, K::kText, 0},
    {50, 9, K::kOneOrTwo, 0},
    {44, 9, K::kName, 0},
    {55, 11, K::kText, 0},
    {101, 11, K::kNumber, 3},
    {103, 19, K::kNumber, 0},
    {106, 19, K::kNumber, 0},
    {107, 19, K::kNumber, 0},
    {108, 19, K::kNumber, 0},
    {121, 19, K::kNumber, 0},
    {113, 19, K::kNumber, 0},
    {104, 19, K::kText, 0},
    {105, 19, K::kText, 0},
    {122, 20, K::kNumber, 0},
    {139, 29, K::kName, 0},
    {149, 29, K::kText, 0},
    {150, 29, K::kText, 0},
    {158, 29, K::kText, 0},
    {62, 29, K::kNumber, 0},
    {167, 29, K::kTextOrEmpty, 0},
    {20, 32, K::kNumber, 0},
    {189, 34, K::kTextOrEmpty, 0},
    {54, 36, K::kNumber, 0},
    // Read and written on their own: -1 until item 173 was read.
    {173, kNotProbed, K::kNumber, -1},
    {208, kNotProbed, K::kNumber, 0},
};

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
    const KivValueStruct* value = FindItem(items, id);
    if (value != nullptr && KivIsNumberType(value->dataType)) {
        out = value->u.intVal;
    }
}

// Stores the item's text when it is a text item.
void TakeText(const KivServerInfoList& items, uint32_t id, CGNString& out)
{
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
    static const CGNString empty;
    return empty;
}

} // namespace

void KivTakeInfoNumber(const KivServerInfoList& items, uint32_t item, int32_t& out)
{
    TakeNumber(items, item, out);
}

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
    static_assert(std::size(kStoredItems) == kStoredCount);
    for (std::size_t i = 0; i < kStoredCount; ++i) {
        m_stored[i].number = kStoredItems[i].startNumber;
    }
}

CKivServerInfo::CValue* CKivServerInfo::Find(uint32_t item)
{
    const auto row = std::find_if(std::begin(kStoredItems), std::end(kStoredItems),
        [item](const CKivStoredInfoItem& stored) { return stored.item == item; });
    return row == std::end(kStoredItems) ? nullptr : &m_stored[row - std::begin(kStoredItems)];
}

const CKivServerInfo::CValue* CKivServerInfo::Find(uint32_t item) const
{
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
    return majorVersion > major || (majorVersion == major && minorVersion >= minor);
}

void CKivServerInfo::BeginLoad()
{
    poolFormName.SetName("Distributed Pool");
    SetNumber(kLateItem, 0);
}

void CKivServerInfo::Store(const KivServerInfoList& items, int count, std::time_t now)
{
    const char* version = ItemText(items, kVersionItem);
    if (version != nullptr && version[0] != '\0') {
        majorVersion = static_cast<uint32_t>(OSAtoi32(version));
        if (const char* dot = ClientApiStrChr(version, '.')) {
            minorVersion = static_cast<uint32_t>(OSAtoi32(dot + 1));
            if (const char* second = ClientApiStrChr(dot + 1, '.')) {
                patchVersion = static_cast<uint32_t>(OSAtoi32(second + 1));
            }
        }
    }

    const char* platformName = ItemText(items, kPlatformItem);
    if (platformName != nullptr && mbstrstr(platformName, "Windows") != nullptr) {
        platform = 2;
    } else {
        platform = 1;
        platformText = platformName;
    }

    const char* database = ItemText(items, kDatabaseItem);
    const char* database2 = ItemText(items, kDatabaseItem2);
    if (database != nullptr && database2 != nullptr) {
        databaseText = database;
        SetText(kDatabaseItem2, database2);
    }

    if (const char* text = ItemText(items, kDistMapFormItem)) {
        distMapFormName.SetName(text);
        hasDistMapFormName = true;
    }
    TakeText(items, kAliasItem, aliasName);
    TakeText(items, kAliasItem2, aliasName2);
    if (count >= 29) {
        TakeNumber(items, kObjectValueItem, objectValueFlag);
        TakeText(items, kPoolFormItem, poolFormName);
    }
    if (count >= 32) {
        TakeNumber(items, kCurrencyRefreshItem, currencyRefreshMinutes);
    }
    if (count >= 34) {
        int32_t serverTime = 0;
        TakeNumber(items, kServerTimeItem, serverTime);
        if (FindItem(items, kServerTimeItem) != nullptr && now > serverTime) {
            serverTimeOffset = static_cast<int32_t>(now - serverTime);
        }
    }
    if (count >= 35) {
        TakeNumber(items, kPrefServerItem, prefServerOption);
    }

    for (std::size_t i = 0; i < kStoredCount; ++i) {
        const CKivStoredInfoItem& rule = kStoredItems[i];
        if (rule.fromCount == kNotProbed || count < rule.fromCount || rule.item == kDatabaseItem2) {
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
            value.text = ItemText(items, rule.item);
            break;
        case K::kName:
            if (const char* text = ItemText(items, rule.item)) {
                value.text = CKivNameType(text).GetName();
            }
            break;
        case K::kOneOrTwo: {
            int32_t number = 0;
            TakeNumber(items, rule.item, number);
            value.number = number == 1 || number == 2 ? number : 0;
            break;
        }
        }
    }
}
