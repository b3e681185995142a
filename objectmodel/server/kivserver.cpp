/*
 * Fills the control record used by the client API calls, learns what the server is and collects
 * the messages of those calls. The accessors at the end go through EnsureServerInfo to
 * LoadServerInfo, which probes the information items, stores them in m_info and then verifies the
 * user; until that has succeeded, each accessor call tries again. Return codes below 2 count as
 * success throughout. Copying and assigning share CopyServerState, which takes over the record and
 * the learnt state but builds new caches. Server name, user and password belong in the record
 * before the first accessor, whose calls log in with them.
 */
#include "objectmodel/server/kivserver.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <type_traits>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivservercaches.h"
#include "objectmodel/server/kivserversummaries.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivinfoitems.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"
#include "platform/ncmn/gnnumber.h"

namespace {

// Copies a text into a fixed-size field of the control record: zero filled, at most the
// field's size less one byte, never splitting a character.
void PutField(char* field, std::size_t size, const char* text)
{
    // The copy stops at size - 1, so the last byte keeps this zero as the terminator. The text
    // must not point into the field itself, because it would be emptied here before it is copied.
    std::memset(field, 0, size);
    if (text != nullptr) {
        mbstrncpy(field, text, size - 1);
    }
}

bool IsOnlyLoginFailure(const KivStatusList& status)
{
    // The message has to stand alone: a list that holds the login failure and one more message
    // gives false, and VerifyWithRetry then makes no second try.
    return status.numItems == 1 && status.statusList != nullptr
        && status.statusList[0].messageNum == KIV_MSG_LOGIN_FAILED;
}

} // namespace

// The parts hold no data, so that the connection begins with its control record.
template <class... Parts>
constexpr bool kKivPartsHoldNoData = (std::is_empty_v<Parts> && ...);
// Only the types named here are checked, so a new base part of CKivServer has to be added to this
// list too.
static_assert(kKivPartsHoldNoData<CKivServerNamesPart, CKivServerFormNamesPart, CKivServerInfoPart,
    CKivServerDistNamesPart, CKivServerFieldsPart, CKivServerEntryPart, CKivServerValuesPart, CKivServerGroupsPart,
    CKivServerRolesPart, CKivServerContainersPart, CKivServerActiveLinksPart, CKivServerCurrencyPart,
    CKivServerCommandsPart, CKivServerExportPart, CKivServerChecksumPart, CKivServerConfigPagePart>);

CKivServerCaches::CKivServerCaches(CKivServer* server)
    : currency(server)
{
}

CKivServerCaches::~CKivServerCaches() = default;

bool CKivServerCaches::HasValid() const
{
    return poolCheckDone || currency.codesLoaded || names.HasValid() || containerCacheValid || access.HasValid();
}

CKivServer::CKivServer(const char* server, const char* user, const char* password,
    int32_t sessionWord1, int32_t sessionWord2, const char* authentication)
    : m_caches(std::make_unique<CKivServerCaches>(this))
    , m_summaries(std::make_unique<CKivServerSummaries>())
{
    // m_control has no initializer, so it is cleared before anything is set. All the login fields
    // are then filled before the probe below, because its calls read them from the record.
    ClearControl();
    SetServerName(server);
    SetUser(user);
    SetPassword(password);
    SetSessionWord1(sessionWord1);
    SetSessionWord2(sessionWord2);
    SetAuthentication(authentication);
    if (HasLogin()) {
        EnsureServerInfo();
    }
}

CKivServer::CKivServer(const CKivServer& other)
    : m_summaries(std::make_unique<CKivServerSummaries>())
{
    OSKeepAwake awake(1);
    // m_caches is still null at this point; CopyServerState creates it.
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
    // The summaries go while the record is still filled. m_caches is destroyed only after this
    // body, when the record is already zeroed.
    m_summaries.reset();
    // The record holds the password and the authentication text.
    explicit_bzero(&m_control, sizeof m_control);
}

void CKivServer::CopyServerState(const CKivServer& other)
{
    m_control = other.m_control;
    // This includes infoLoaded, so a copy of a loaded connection answers its accessors without a
    // new probe.
    m_info = other.m_info;
    m_serverFlag = other.m_serverFlag;
    // Anything obtained from the old caches, such as the pointer from GetCurrencyCache, is invalid
    // after an assignment.
    m_caches.reset();
    m_caches = std::make_unique<CKivServerCaches>(this);
}

bool CKivServer::HasValidCache() const
{
    return m_caches->HasValid();
}

CKivCurrencyCache* CKivServer::GetCurrencyCache() const
{
    return m_caches->currency.GetRatioCache();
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
    // The whole field is cleared, while PutField below clears and writes only its first
    // KIV_LOCALE_TEXT_SIZE bytes. Setting the same locale again leaves the currency cache alone,
    // because the text before and after is equal.
    std::memset(m_control.locale, 0, sizeof m_control.locale);
    PutField(m_control.locale, KIV_LOCALE_TEXT_SIZE, locale);
    // Currency names already read are then read again in the new locale.
    if (before != std::string(m_control.locale, strnlen(m_control.locale, KIV_LOCALE_TEXT_SIZE))) {
        m_caches->currency.OnLocaleChanged();
    }
}

void CKivServer::SetAuthentication(const char* authentication)
{
    PutField(m_control.authentication, sizeof m_control.authentication, authentication);
}

bool CKivServer::HasLogin() const
{
    // An empty password still counts as a login.
    return m_control.server[0] != '\0' && m_control.user[0] != '\0';
}

bool CKivServer::SetLastStatus(KivStatusList* status)
{
    if (status == nullptr) {
        return false;
    }
    // A null status returns above this line, so the old messages are then kept.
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
            // Entries added before the failed one stay in the last status, and the API's list is
            // freed all the same.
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
    for (const int count : CKivServerInfo::ProbeCounts()) {
        // A try that answered too few items still handed them out.
        ClientApiFreeServerInfoList(out, false);
        // Each try asks for the first count ids of the same table, so a smaller count drops ids
        // from its end.
        KivUnsignedIntList request{static_cast<uint32_t>(count), const_cast<uint32_t*>(CKivServerInfo::ProbeItems().data())};
        const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*this, KivStatusRule::kAppend),
            [&](KivStatusList* status) { return ClientApiGetServerInfo(&m_control, &request, out, status); });
        // Each try's message 123 goes again; the last status held none before it.
        const bool unknownItem = m_lastStatus.RemoveByNumber(KIV_MSG_UNKNOWN_INFO_ITEM);
        // Success alone is not enough: a request for n items that brings back n - 1 moves on to
        // the next count.
        if (code < 2 && out->numItems == static_cast<uint32_t>(count)) {
            return count;
        }
        // Only an unknown item can be cured by asking for fewer. Any other error, such as a
        // refused login, would come back with each count, so the probing ends.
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
    m_info.BeginLoad();

    CKivApiResult<KivServerInfoList, ClientApiFreeServerInfoList> items;
    const int count = GetServerInfoItems(items.Get());
    if (count < CKivServerInfo::kFewestItems) {
        return false;
    }
    // The items are stored before the verification because VerifyWithRetry decides on
    // m_info.majorVersion.
    m_info.Store(*items, count, std::time(nullptr));
    items.Release();

    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(*this, KivStatusRule::kAppend),
        [&](KivStatusList* status) { return VerifyWithRetry(status, &m_info.verifyFlag1, &m_info.verifyFlag2, &m_info.verifyFlag3); });
    // A warning (code 1) still counts as loaded. After an error the stored items remain, but the
    // next accessor loads them again.
    m_info.infoLoaded = code < 2;
    return m_info.infoLoaded;
}

int32_t CKivServer::VerifyWithRetry(KivStatusList* status, char* flag1, char* flag2, char* flag3)
{
    int32_t code = ClientApiVerifyUser(&m_control, flag1, flag2, flag3, status);
    // Only a server known to be older than version 4 gets the retry: with the version
    // unknown (0) a wrong password would otherwise pass as a warning.
    if (code >= 2 && IsOnlyLoginFailure(*status) && m_info.majorVersion > 0 && m_info.majorVersion < 4) {
        // The first try's messages are freed because the second try writes to the same list. The
        // locale stays empty in the record for later calls, whatever the second try returns.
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
    // The server information is not loaded here, so the retry depends on the version stored so
    // far. The flags go to the caller's buffers, and infoLoaded is left as it is.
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
        m_info.SetNumber(KIV_SERVER_INFO_FLAG_208, 0);
        return false;
    }
    // Starting from the stored value means that it is written back unchanged if KivTakeInfoNumber
    // finds nothing to take.
    int32_t setting = m_info.GetNumber(KIV_SERVER_INFO_FLAG_208);
    KivTakeInfoNumber(*result, KIV_SERVER_INFO_FLAG_208, setting);
    m_info.SetNumber(KIV_SERVER_INFO_FLAG_208, setting);
    // Only the low byte decides, though the full number is stored: 1 gives true, while 256 (0x100)
    // gives false.
    return (m_info.GetNumber(KIV_SERVER_INFO_FLAG_208) & 0xFF) != 0;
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
    // The messages are gathered in a local list so that this note can be removed before the rest
    // reach the last status, which is extended here and not cleared first.
    messages.RemoveByNumber(KIV_MSG_SERVER_ITEMS_NOTE);
    m_lastStatus.Append(messages);
    m_info.serverItemsAnswered = code < 2;
    // Only a success is remembered; after a failure the next call asks the server again.
    m_info.serverItemsProbed = m_info.serverItemsAnswered;
    return m_info.serverItemsProbed;
}

void CKivServer::EnsureServerInfo()
{
    // What is stored answers either way; a failed probe is tried again on the next call, and
    // its messages are in the last-status list.
    static_cast<void>(LoadServerInfo());
}

uint32_t CKivServer::GetMajorVersion()
{
    EnsureServerInfo();
    return m_info.majorVersion;
}

void CKivServer::GetVersion(int32_t* major, int32_t* minor)
{
    EnsureServerInfo();
    // Either pointer may be null when the caller wants just one of the numbers.
    if (major != nullptr) {
        *major = static_cast<int32_t>(m_info.majorVersion);
    }
    if (minor != nullptr) {
        *minor = static_cast<int32_t>(m_info.minorVersion);
    }
}

bool CKivServer::IsVersion4OrLater()
{
    EnsureServerInfo();
    // A version still unknown (0) gives false.
    return m_info.majorVersion >= 4;
}

bool CKivServer::IsVersionAbove44()
{
    EnsureServerInfo();
    // Minor versions are whole numbers, so above 4.4 is asked as at least 4.5; a patched 4.4 does
    // not count.
    return m_info.IsVersionAtLeast(4, 5);
}

bool CKivServer::IsVersionAbove50()
{
    EnsureServerInfo();
    return m_info.IsVersionAtLeast(5, 1);
}

char CKivServer::GetVerifyFlag1()
{
    EnsureServerInfo();
    // This is the flag from the verification in LoadServerInfo; VerifyUser does not write it
    // unless it is handed this field.
    return m_info.verifyFlag1;
}

char CKivServer::GetVerifyFlag2()
{
    EnsureServerInfo();
    return m_info.verifyFlag2;
}

bool CKivServer::HasDistributedServerInfo()
{
    EnsureServerInfo();
    return m_info.hasDistMapFormName;
}

int32_t CKivServer::GetInfo140Flag()
{
    EnsureServerInfo();
    return m_info.objectValueFlag;
}

const CGNString& CKivServer::GetDatabaseText()
{
    EnsureServerInfo();
    // The reference points into m_info, so its text can change with a later load or an assignment
    // to this connection.
    return m_info.databaseText;
}
