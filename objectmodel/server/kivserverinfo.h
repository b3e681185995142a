#pragma once

#include <cstdint>
#include <ctime>
#include <span>

#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivinfoitems.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnstring.h"

// How the probe stores an item that the library only keeps for the host.
enum class KivInfoItemKind {
    kNumber,      // its number, when it is of a number kind
    kText,        // its text, when it is a text
    kTextOrEmpty, // its text; a missing text empties the value
    kName,        // its text cut to an object name, when it is a text
    kOneOrTwo,    // 1 or 2 as the server gave it, anything else 0
};

// An item that the library keeps without using it: the fewest items a probe must answer for
// it to be stored, how, and its value before the first store. An item that the probe does
// not ask for has no count.
struct CKivStoredInfoItem
{
    static constexpr int kNotProbed = 0;

    uint32_t item;
    int fromCount;
    KivInfoItemKind kind;
    int32_t startNumber;
};

// Stores the item's number into out when the list holds it as a number kind.
void KivTakeInfoNumber(const KivServerInfoList& items, uint32_t item, int32_t& out);

// The stored items, each once.
std::span<const CKivStoredInfoItem> KivStoredInfoItems();

// What a connection learnt of its server: the version and platform, the server-information
// items of its probe and of the single reads, and the outcome of the user verification. The
// items the library uses have members of their own; the others are kept by item id. A copy
// takes it whole.
class CKivServerInfo
{
public:
    // The item ids of the probe in the order asked, the counts tried in turn, and the fewest
    // items that make a probe count.
    static std::span<const uint32_t> ProbeItems();
    static std::span<const int> ProbeCounts();
    static constexpr int kFewestItems = 9;

    CKivServerInfo();

    // What every load starts from: the pool form's default name and no KIV_SERVER_INFO_NUMBER_54.
    void BeginLoad();
    // Stores the items of a probe that answered count items at the local time now; an item
    // that count does not cover, or that is missing, keeps its value (see KivInfoItemKind).
    void Store(const KivServerInfoList& items, int count, std::time_t now);

    bool IsVersionAtLeast(uint32_t major, uint32_t minor) const;

    // The stored value of an item of KivStoredInfoItems: a number, or a text (names too). An
    // item that is not stored reads as 0 or as the empty text.
    int32_t GetNumber(uint32_t item) const;
    const CGNString& GetText(uint32_t item) const;
    void SetNumber(uint32_t item, int32_t value);
    void SetText(uint32_t item, const char* text);

    // KIV_SERVER_INFO_VERSION: major.minor.patch.
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t patchVersion = 0;
    // KIV_SERVER_INFO_PLATFORM: 2 on a Windows server, else 1 with the platform text.
    int32_t platform = 1;
    CGNString platformText;
    // KIV_SERVER_INFO_DATABASE: "Flat File" on a server without a database.
    CGNString databaseText;
    // KIV_SERVER_INFO_DIST_MAP_FORM, and whether the server gave it.
    CKivNameType distMapFormName;
    bool hasDistMapFormName = false;
    // KIV_SERVER_INFO_ALIAS and KIV_SERVER_INFO_ALIAS2.
    CGNString aliasName;
    CGNString aliasName2;
    // KIV_SERVER_INFO_DIST_POOL_FORM.
    CKivNameType poolFormName{"Distributed Pool"};
    // KIV_SERVER_INFO_OBJECT_VALUES: 0 when the server keeps no object values.
    int32_t objectValueFlag = 0;
    // KIV_SERVER_INFO_CURRENCY_REFRESH.
    int32_t currencyRefreshMinutes = 0;
    // Seconds the local clock was ahead of the server's (KIV_SERVER_INFO_SERVER_TIME) at the
    // probe.
    int32_t serverTimeOffset = 0;
    // KIV_SERVER_INFO_PREF_SERVER.
    int32_t prefServerOption = 1;

    // The three flags of the user verification, and its outcome.
    char verifyFlag1 = 0;
    char verifyFlag2 = 0;
    char verifyFlag3 = 0;
    bool verified = false;
    // The server-item query of item 5: answered, and run successfully.
    bool serverItemsAnswered = false;
    bool serverItemsProbed = false;
    // Kept for the host; a disconnect clears it.
    bool connected = false;
    bool infoLoaded = false;

private:
    struct CValue
    {
        int32_t number = 0;
        CGNString text;
    };
    static constexpr std::size_t kStoredCount = 25;

    CValue* Find(uint32_t item);
    const CValue* Find(uint32_t item) const;

    CValue m_stored[kStoredCount];
};
