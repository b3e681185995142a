#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/server/kivserver_activelinks.h"
#include "objectmodel/server/kivserver_checksum.h"
#include "objectmodel/server/kivserver_commands.h"
#include "objectmodel/server/kivserver_configpage.h"
#include "objectmodel/server/kivserver_containers.h"
#include "objectmodel/server/kivserver_currency.h"
#include "objectmodel/server/kivserver_distnames.h"
#include "objectmodel/server/kivserver_entry.h"
#include "objectmodel/server/kivserver_export.h"
#include "objectmodel/server/kivserver_fields.h"
#include "objectmodel/server/kivserver_formnames.h"
#include "objectmodel/server/kivserver_groups.h"
#include "objectmodel/server/kivserver_info.h"
#include "objectmodel/server/kivserver_names.h"
#include "objectmodel/server/kivserver_roles.h"
#include "objectmodel/server/kivserver_values.h"
#include "objectmodel/server/kivserverinfo.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnstring.h"

class CKivCurrencyCache;
class CKivServerSummaries;
struct CKivServerCaches;

// The connection to one server. It begins with the control record that every client API call
// takes first, and keeps what the library learnt about the server (CKivServerInfo), the status
// of the last call made without a caller's status list, the caches of the operations (the name
// lists, CKivNameCache; groups and roles, CKivAccessCache; currencies, CKivServerCurrency) and
// the summary lists. It has no virtual functions and no lock: one thread uses it at a time.
// Its operations are declared by area in its parts (kivserver_*.h), bases without data; this
// class is the connection's own face.
class CKivServer
    : public CKivServerNamesPart
    , public CKivServerFormNamesPart
    , public CKivServerInfoPart
    , public CKivServerDistNamesPart
    , public CKivServerFieldsPart
    , public CKivServerEntryPart
    , public CKivServerValuesPart
    , public CKivServerGroupsPart
    , public CKivServerRolesPart
    , public CKivServerContainersPart
    , public CKivServerActiveLinksPart
    , public CKivServerCurrencyPart
    , public CKivServerCommandsPart
    , public CKivServerExportPart
    , public CKivServerChecksumPart
    , public CKivServerConfigPagePart
{
public:
    // Sets server name, user, password, session words and authentication text; with a
    // server name and a user it probes the server information at once.
    CKivServer(const char* server = nullptr, const char* user = nullptr,
        const char* password = nullptr, int32_t sessionWord1 = 0, int32_t sessionWord2 = 0,
        const char* authentication = nullptr);
    // A copy carries the control record and what was learnt of the server; its caches are
    // invalid and its last-status and cache lists start empty.
    CKivServer(const CKivServer& other);
    // Takes what a copy takes; keeps its own last-status, cache and summary lists.
    CKivServer& operator=(const CKivServer& other);
    ~CKivServer();

    // Control record.
    CKivControlStruct* GetControl() { return &m_control; }
    void ClearControl();
    void SetServerName(const char* server);
    void SetUser(const char* user);
    void SetPassword(const char* password);
    void SetLocale(const char* locale);
    void SetAuthentication(const char* authentication);
    const char* GetServerName() const { return m_control.server; }
    const char* GetUser() const { return m_control.user; }
    const char* GetPassword() const { return m_control.password; }
    const char* GetLocale() const { return m_control.locale; }
    void SetSessionWord1(int32_t word) { m_control.sessionWord1 = word; }
    void SetSessionWord2(int32_t word) { m_control.sessionWord2 = word; }
    int32_t GetSessionWord1() const { return m_control.sessionWord1; }
    // Server name and user are set, so calls may be made.
    [[nodiscard]] bool HasLogin() const;

    // Server information and user verification.
    [[nodiscard]] bool LoadServerInfo();
    // Probes with fewer and fewer item ids until the server answers them all; the number of
    // items read, 0 when the probe failed (out is then empty).
    [[nodiscard]] int GetServerInfoItems(KivServerInfoList* out);
    [[nodiscard]] bool VerifyUser(CKivStatusList* status, char* flag1, char* flag2, char* flag3);
    [[nodiscard]] bool LoadInfoItem208();
    [[nodiscard]] bool ProbeServerItem5();

    // The server's last status: replaced by, or extended with the entries of the API's list
    // whose numbers it does not hold yet. Both free the API's list.
    [[nodiscard]] bool SetLastStatus(KivStatusList* status);
    [[nodiscard]] bool AppendLastStatus(KivStatusList* status);
    CKivStatusList* GetLastStatus() { return &m_lastStatus; }

    // Accessors that load the server information first.
    uint32_t GetMajorVersion();
    void GetVersion(int32_t* major, int32_t* minor);
    [[nodiscard]] bool IsVersion4OrLater();
    [[nodiscard]] bool IsVersionAbove44();
    [[nodiscard]] bool IsVersionAbove50();
    char GetVerifyFlag1();
    char GetVerifyFlag2();
    [[nodiscard]] bool HasDistributedServerInfo();
    // KIV_SERVER_INFO_OBJECT_VALUES: 0 when the server keeps no object values.
    [[nodiscard]] int32_t GetInfo140Flag();
    const CGNString& GetDatabaseText();

    // Plain accessors.
    const CGNString& GetAliasName() const { return m_info.aliasName; }
    const CGNString& GetAliasName2() const { return m_info.aliasName2; }
    int32_t GetCurrencyRefreshMinutes() const { return m_info.currencyRefreshMinutes; }
    bool IsInfoLoaded() const { return m_info.infoLoaded; }
    bool IsVerified() const { return m_info.verified; }
    int32_t GetPlatform() const { return m_info.platform; }
    const CGNString& GetPlatformText() const { return m_info.platformText; }
    uint32_t GetPatchVersion() const { return m_info.patchVersion; }
    const char* GetDistMapFormName() const { return m_info.distMapFormName.GetName(); }
    const char* GetPoolFormName() const { return m_info.poolFormName.GetName(); }
    // What was learnt of the server, the items it keeps without using them among it.
    const CKivServerInfo& GetInfo() const { return m_info; }
    // The server's preference-server option (KIV_SERVER_INFO_PREF_SERVER); 1 when the server
    // did not report it.
    int32_t GetPrefServerOption() const { return m_info.prefServerOption; }
    // Stores the value into the connection's one-byte server flag (0 after construction).
    void ClearServerFlag(unsigned char value) { m_serverFlag = value; }
    unsigned char GetServerFlag() const { return m_serverFlag; }
    int32_t GetServerTimeOffset() const { return m_info.serverTimeOffset; }
    bool IsServerItemsAnswered() const { return m_info.serverItemsAnswered; }
    CKivCurrencyCache* GetCurrencyCache() const;
    // True when any cache of the operations holds a valid result.
    [[nodiscard]] bool HasValidCache() const;
    // The stored value of KIV_SERVER_INFO_NUMBER_113, without loading the information.
    int32_t GetInfo113() const { return m_info.GetNumber(KIV_SERVER_INFO_NUMBER_113); }
    // The summary lists that the host fills (kivserversummaries.h).
    CKivServerSummaries& GetSummaries() { return *m_summaries; }

private:
    // The parts run their calls on the connection's own state.
    friend class CKivServerNamesPart;
    friend class CKivServerFormNamesPart;
    friend class CKivServerInfoPart;
    friend class CKivServerDistNamesPart;
    friend class CKivServerFieldsPart;
    friend class CKivServerEntryPart;
    friend class CKivServerValuesPart;
    friend class CKivServerGroupsPart;
    friend class CKivServerRolesPart;
    friend class CKivServerContainersPart;
    friend class CKivServerActiveLinksPart;
    friend class CKivServerCurrencyPart;
    friend class CKivServerCommandsPart;
    friend class CKivServerExportPart;
    friend class CKivServerChecksumPart;
    friend class CKivServerConfigPagePart;

    // Takes what was learnt of the server, with the caches made anew.
    void CopyServerState(const CKivServer& other);
    // Loads the server information unless it is loaded; the accessors answer from what is
    // stored whether or not the load succeeded.
    void EnsureServerInfo();
    // The user verification with the message-173 retry; the return code.
    [[nodiscard]] int32_t VerifyWithRetry(KivStatusList* status, char* flag1, char* flag2, char* flag3);
    // Drops the group and role lists read under another login.
    void CheckAccessLogin();

    CKivControlStruct m_control;
    CKivStatusList m_lastStatus;

    // What the connection learnt of the server. A copy and an assignment take it as a whole.
    CKivServerInfo m_info;
    unsigned char m_serverFlag = 0;

    // The caches of the operations (kivservercaches.h), made anew by a copy or an assignment.
    std::unique_ptr<CKivServerCaches> m_caches;
    // Released when the connection goes; a copy starts with empty lists.
    std::unique_ptr<CKivServerSummaries> m_summaries;
};

// The connection that one of its parts belongs to.
template <class Part>
CKivServer& KivServerOf(Part& part)
{
    return static_cast<CKivServer&>(part);
}
template <class Part>
const CKivServer& KivServerOf(const Part& part)
{
    return static_cast<const CKivServer&>(part);
}
