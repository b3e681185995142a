#include "objectmodel/server/kivserver.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "objectmodel/server/kivcallbracket.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivinfoitems.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"
#include "platform/ncmn/gnnumber.h"

namespace {

// The server-information items that a connection probes, and how many of them it asks for
// in turn until the server answers them all.
constexpr uint32_t kInfoItemIds[] = {KIV_SERVER_INFO_VERSION, KIV_SERVER_INFO_PLATFORM,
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
constexpr int kInfoItemCounts[] = {36, 35, 34, 32, 29, 20, 19, 11, 9};
constexpr int kFewestInfoItems = 9;

// Copies a text into a fixed-size field of the control record: zero filled, at most the
// field's size less one byte, never splitting a character.
void PutField(char* field, std::size_t size, const char* text)
{
    std::memset(field, 0, size);
    if (text != nullptr) {
        mbstrncpy(field, text, size - 1);
    }
}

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
    if (value != nullptr && KivValueHoldsWord(value->dataType)) {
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

bool IsOnlyLoginFailure(const KivStatusList& status)
{
    return status.numItems == 1 && status.statusList != nullptr
        && status.statusList[0].messageNum == KIV_MSG_LOGIN_FAILED;
}

// Releases a pair of summary lists: the second holds items of the first, which deletes them.
void ReleaseSummaries(CKivCoreList& owner, CKivCoreList& refs)
{
    refs.ReleaseItems();
    refs.Free(true);
    owner.Free(true);
}

void ReleaseSummaries(CKivContainerSummaryList& owner, CKivContainerSummaryList& refs)
{
    refs.Free();
    owner.FreeAll();
}

} // namespace

CKivServer::CCaches::CCaches(CKivServer* server)
    : currencyCache(std::make_unique<CKivCurrencyCache>(server))
{
}

CKivServer::CCaches::~CCaches()
{
    ClientApiFreeGroupInfoList(&groups, false);
    ClientApiFreeGroupInfoList(&userGroups, false);
}

CKivServer::CKivServer(const char* server, const char* user, const char* password,
    int32_t sessionWord1, int32_t sessionWord2, const char* authentication)
{
    ClearControl();
    m_caches.emplace(this);
    SetServerName(server);
    SetUser(user);
    SetPassword(password);
    SetSessionWord1(sessionWord1);
    SetSessionWord2(sessionWord2);
    SetAuthentication(authentication);
    if (HasLogin()) {
        LoadServerInfo();
    }
}

CKivServer::CKivServer(const CKivServer& other)
{
    OSKeepAwake awake(1);
    CopyServerState(other);
}

CKivServer& CKivServer::operator=(const CKivServer& other)
{
    if (this == &other) {
        return *this;
    }
    OSKeepAwake awake(1);
    CopyServerState(other);
    return *this;
}

CKivServer::~CKivServer()
{
    OSKeepAwake awake(1);
    std::apply([](auto&... pairs) { (ReleaseSummaries(pairs.owned, pairs.refs), ...); }, m_summaries);
    // The record holds the password and the authentication text.
    explicit_bzero(&m_control, sizeof m_control);
}

void CKivServer::CopyServerState(const CKivServer& other)
{
    m_control = other.m_control;
    m_info = other.m_info;
    m_serverFlag = other.m_serverFlag;
    m_caches.reset();
    m_caches.emplace(this);
}

bool CKivServer::HasValidCache() const
{
    const CCaches& caches = *m_caches;
    return caches.poolCheckDone || caches.currencyCodesLoaded || caches.formCacheValid || caches.activeLinks.valid
        || caches.filters.valid || caches.escalations.valid || caches.menus.valid || caches.distMaps.valid
        || caches.distPools.valid || caches.containerCacheValid || caches.groupCacheValid
        || caches.userGroupCacheValid || caches.groupNameCacheValid || caches.groupIdCacheValid;
}

void CKivServer::ClearControl()
{
    std::memset(&m_control, 0, sizeof m_control);
}

void CKivServer::SetServerName(const char* server)
{
    PutField(m_control.server, sizeof m_control.server, server);
}

void CKivServer::SetUser(const char* user)
{
    PutField(m_control.user, sizeof m_control.user, user);
}

void CKivServer::SetPassword(const char* password)
{
    PutField(m_control.password, sizeof m_control.password, password);
}

void CKivServer::SetLocale(const char* locale)
{
    const std::string before(m_control.locale, strnlen(m_control.locale, KIV_LOCALE_TEXT_SIZE));
    std::memset(m_control.locale, 0, sizeof m_control.locale);
    PutField(m_control.locale, KIV_LOCALE_TEXT_SIZE, locale);
    // Currency names already read are then read again in the new locale.
    if (m_caches->currencyCodesLoaded
        && before != std::string(m_control.locale, strnlen(m_control.locale, KIV_LOCALE_TEXT_SIZE))) {
        m_caches->currencyNamesPending = true;
    }
}

void CKivServer::SetAuthentication(const char* authentication)
{
    PutField(m_control.authentication, sizeof m_control.authentication, authentication);
}

bool CKivServer::HasLogin() const
{
    return m_control.server[0] != '\0' && m_control.user[0] != '\0';
}

bool CKivServer::SetLastStatus(KivStatusList* status)
{
    if (status == nullptr) {
        return false;
    }
    m_lastStatus.Free(true);
    return AppendLastStatus(status);
}

bool CKivServer::AppendLastStatus(KivStatusList* status)
{
    OSKeepAwake awake(1);
    if (status == nullptr) {
        return false;
    }
    bool converted = true;
    for (uint32_t i = 0; status->statusList != nullptr && i < status->numItems; ++i) {
        CKivStatusStruct entry;
        if (!entry.SetFromApi(&status->statusList[i])) {
            converted = false;
            break;
        }
        m_lastStatus.AddUnique(entry);
    }
    ClientApiFreeStatusList(status, false);
    return converted;
}

int CKivServer::GetServerInfoItems(KivServerInfoList* out)
{
    m_lastStatus.Free(true);
    for (const int count : kInfoItemCounts) {
        // A try that answered too few items still handed them out.
        ClientApiFreeServerInfoList(out, false);
        KivUnsignedIntList request{static_cast<uint32_t>(count), const_cast<uint32_t*>(kInfoItemIds)};
        const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*this, KivStatusRule::kAppend),
            [&](KivStatusList* status) { return ClientApiGetServerInfo(&m_control, &request, out, status); });
        // Each try's message 123 goes again; the last status held none before it.
        const bool unknownItem = m_lastStatus.RemoveByNumber(KIV_MSG_UNKNOWN_INFO_ITEM);
        if (code < 2 && out->numItems == static_cast<uint32_t>(count)) {
            return count;
        }
        if (code >= 2 && !unknownItem) {
            break;
        }
    }
    ClientApiFreeServerInfoList(out, false);
    return 0;
}

bool CKivServer::LoadServerInfo()
{
    if (m_info.infoLoaded) {
        return true;
    }
    OSKeepAwake awake(1);
    m_lastStatus.Free(true);
    m_info.poolFormName.SetName("Distributed Pool");
    m_info.info54 = 0;

    CKivApiResult<KivServerInfoList, ClientApiFreeServerInfoList> items;
    const int count = GetServerInfoItems(items.Get());
    if (count < kFewestInfoItems) {
        return false;
    }
    StoreServerInfo(*items, count);
    items.Release();

    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*this, KivStatusRule::kAppend),
        [&](KivStatusList* status) { return VerifyWithRetry(status, &m_info.verifyFlag1, &m_info.verifyFlag2, &m_info.verifyFlag3); });
    m_info.infoLoaded = code < 2;
    return m_info.infoLoaded;
}

void CKivServer::StoreServerInfo(const KivServerInfoList& items, int count)
{
    const char* version = ItemText(items, KIV_SERVER_INFO_VERSION);
    if (version != nullptr && version[0] != '\0') {
        m_info.majorVersion = static_cast<uint32_t>(OSAtoi32(version));
        if (const char* dot = ClientApiStrChr(version, '.')) {
            m_info.minorVersion = static_cast<uint32_t>(OSAtoi32(dot + 1));
            if (const char* second = ClientApiStrChr(dot + 1, '.')) {
                m_info.patchVersion = static_cast<uint32_t>(OSAtoi32(second + 1));
            }
        }
    }

    const char* platform = ItemText(items, KIV_SERVER_INFO_PLATFORM);
    if (platform != nullptr && mbstrstr(platform, "Windows") != nullptr) {
        m_info.platform = 2;
    } else {
        m_info.platform = 1;
        m_info.platformText = platform;
    }

    const char* database = ItemText(items, KIV_SERVER_INFO_DATABASE);
    const char* text27 = ItemText(items, KIV_SERVER_INFO_TEXT_27);
    if (database != nullptr && text27 != nullptr) {
        m_info.databaseText = database;
        m_info.infoText27 = text27;
    }

    int32_t info50 = 0;
    TakeNumber(items, KIV_SERVER_INFO_NUMBER_50, info50);
    m_info.info50 = info50 == 1 || info50 == 2 ? info50 : 0;

    if (const char* text = ItemText(items, KIV_SERVER_INFO_DIST_MAP_FORM)) {
        m_info.distMapFormName.SetName(text);
        m_info.hasDistMapFormName = true;
    }
    TakeText(items, KIV_SERVER_INFO_NAME_44, m_info.infoItem44Name);
    TakeText(items, KIV_SERVER_INFO_ALIAS, m_info.aliasName);
    TakeText(items, KIV_SERVER_INFO_ALIAS2, m_info.aliasName2);

    if (count >= 11) {
        TakeText(items, KIV_SERVER_INFO_TEXT_55, m_info.infoText55);
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_101, m_info.info101);
    }
    if (count >= 19) {
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_103, m_info.info103);
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_106, m_info.info106);
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_107, m_info.info107);
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_108, m_info.info108);
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_121, m_info.info121);
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_113, m_info.info113);
        TakeText(items, KIV_SERVER_INFO_TEXT_104, m_info.infoText104);
        TakeText(items, KIV_SERVER_INFO_TEXT_105, m_info.infoText105);
    }
    if (count >= 20) {
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_122, m_info.info122);
    }
    if (count >= 29) {
        TakeNumber(items, KIV_SERVER_INFO_OBJECT_VALUES, m_info.info140);
        TakeText(items, KIV_SERVER_INFO_DIST_POOL_FORM, m_info.poolFormName);
        TakeText(items, KIV_SERVER_INFO_NAME_139, m_info.infoName139);
        TakeText(items, KIV_SERVER_INFO_TEXT_149, m_info.infoText149);
        TakeText(items, KIV_SERVER_INFO_TEXT_150, m_info.infoText150);
        TakeText(items, KIV_SERVER_INFO_TEXT_158, m_info.infoText158);
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_62, m_info.info62);
        m_info.infoText167 = ItemText(items, KIV_SERVER_INFO_TEXT_167);
    }
    if (count >= 32) {
        TakeNumber(items, KIV_SERVER_INFO_CURRENCY_REFRESH, m_info.currencyRefreshMinutes);
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_20, m_info.info20);
    }
    if (count >= 34) {
        m_info.infoText189 = ItemText(items, KIV_SERVER_INFO_TEXT_189);
        int32_t serverTime = 0;
        TakeNumber(items, KIV_SERVER_INFO_SERVER_TIME, serverTime);
        const std::time_t now = std::time(nullptr);
        if (FindItem(items, KIV_SERVER_INFO_SERVER_TIME) != nullptr && now > serverTime) {
            m_info.serverTimeOffset = static_cast<int32_t>(now - serverTime);
        }
    }
    if (count >= 35) {
        TakeNumber(items, KIV_SERVER_INFO_PREF_SERVER, m_info.info216);
    }
    if (count == 36) {
        TakeNumber(items, KIV_SERVER_INFO_NUMBER_54, m_info.info54);
    }
}

int32_t CKivServer::VerifyWithRetry(KivStatusList* status, char* flag1, char* flag2, char* flag3)
{
    int32_t code = ClientApiVerifyUser(&m_control, flag1, flag2, flag3, status);
    // Only a server known to be older than version 4 gets the retry: with the version
    // unknown (0) a wrong password would otherwise pass as a warning.
    if (code >= 2 && IsOnlyLoginFailure(*status) && m_info.majorVersion > 0 && m_info.majorVersion < 4) {
        ClientApiFreeStatusList(status, false);
        std::memset(m_control.locale, 0, sizeof m_control.locale);
        code = ClientApiVerifyUser(&m_control, flag1, flag2, flag3, status);
        // Servers before version 4 may refuse the locale of the record: counted as a warning.
        if (code >= 2 && IsOnlyLoginFailure(*status)) {
            code = 1;
            status->statusList[0].messageType = 1;
        }
    }
    return code;
}

bool CKivServer::VerifyUser(CKivStatusList* status, char* flag1, char* flag2, char* flag3)
{
    OSKeepAwake awake(1);
    const int32_t code = KivCallApi(status,
        [&](KivStatusList* apiStatus) { return VerifyWithRetry(apiStatus, flag1, flag2, flag3); });
    m_info.verified = code < 2;
    return m_info.verified;
}

bool CKivServer::LoadInfoItem208()
{
    uint32_t id = KIV_SERVER_INFO_FLAG_208;
    KivUnsignedIntList request{1, &id};
    CKivApiResult<KivServerInfoList, ClientApiFreeServerInfoList> result;
    const int32_t code = KivCallApi(nullptr,
        [&](KivStatusList* status) { return ClientApiGetServerInfo(&m_control, &request, result.Get(), status); });
    if (code >= 2 || result->numItems < 1) {
        m_info.info208 = 0;
        return false;
    }
    TakeNumber(*result, KIV_SERVER_INFO_FLAG_208, m_info.info208);
    return (m_info.info208 & 0xFF) != 0;
}

bool CKivServer::ProbeServerItem5()
{
    if (m_info.serverItemsProbed) {
        return true;
    }
    m_info.serverItemsAnswered = false;
    uint32_t id = 5;
    KivUnsignedIntList request{1, &id};
    CKivApiResult<KivServerItemList, ClientApiFreeServerItemList> result;
    CKivStatusList messages;
    const int32_t code = KivCallApi(&messages,
        [&](KivStatusList* status) { return ClientApiQueryServerItems(&m_control, &request, result.Get(), status); });
    messages.RemoveByNumber(KIV_MSG_SERVER_ITEMS_NOTE);
    m_lastStatus.Append(messages);
    m_info.serverItemsAnswered = code < 2;
    m_info.serverItemsProbed = m_info.serverItemsAnswered;
    return m_info.serverItemsProbed;
}

uint32_t CKivServer::GetMajorVersion()
{
    LoadServerInfo();
    return m_info.majorVersion;
}

void CKivServer::GetVersion(int32_t* major, int32_t* minor)
{
    LoadServerInfo();
    if (major != nullptr) {
        *major = static_cast<int32_t>(m_info.majorVersion);
    }
    if (minor != nullptr) {
        *minor = static_cast<int32_t>(m_info.minorVersion);
    }
}

bool CKivServer::IsVersion4OrLater()
{
    LoadServerInfo();
    return m_info.majorVersion >= 4;
}

bool CKivServer::IsVersionAbove44()
{
    LoadServerInfo();
    return m_info.majorVersion > 4 || (m_info.majorVersion == 4 && m_info.minorVersion >= 5);
}

bool CKivServer::IsVersionAbove50()
{
    LoadServerInfo();
    return m_info.majorVersion > 5 || (m_info.majorVersion == 5 && m_info.minorVersion >= 1);
}

char CKivServer::GetVerifyFlag1()
{
    LoadServerInfo();
    return m_info.verifyFlag1;
}

char CKivServer::GetVerifyFlag2()
{
    LoadServerInfo();
    return m_info.verifyFlag2;
}

bool CKivServer::HasDistributedServerInfo()
{
    LoadServerInfo();
    return m_info.hasDistMapFormName;
}

int32_t CKivServer::GetInfo140Flag()
{
    LoadServerInfo();
    return m_info.info140;
}

const CGNString& CKivServer::GetDatabaseText()
{
    LoadServerInfo();
    return m_info.databaseText;
}
