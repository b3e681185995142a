#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfobjlist.h"
#include "objectmodel/server/kivgroupidmap.h"
#include "objectmodel/server/kivserverinfo.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnstring.h"

class CKivBaseFieldList;
class CKivContainerInfoList;
class CKivCurrencyCache;
class CKivCurrencyDetailList;
class CKivEntryId;
class CKivEntryListFieldList;
class CKivEntryListList;
class CKivError;
class CKivFieldValueList;
class CKivQualifierStruct;
class CKivRoleItem;
class CKivRoleList;
class CKivServerSummaries;
class CKivSortList;
class CKivValueList;
class CKivValueListList;
class CKivValueStruct;
struct CKivGroupFilter;
struct CKivKeptNames;
struct CKivServerCaches;
struct KivEntryIdStruct;
struct KivEntryListFieldValueList;
struct KivEntryListList;
struct KivGroupInfoList;
struct KivRoleInfoList;
struct KivSortList;
struct KivTextList;

// Parts of a field definition that GetFormFields asks for.
enum : uint32_t {
    KIV_FIELD_PART_NAME = 1,
    KIV_FIELD_PART_DEFAULT = 2,
    KIV_FIELD_PART_LIMIT = 4,
};

// The connection to one server. It begins with the control record that every client API call
// takes first, and keeps what the library learnt about the server (CKivServerInfo), the status
// of the last call made without a caller's status list, the caches of the operations (the name
// lists, CKivNameCache; groups and roles, CKivAccessCache; currencies, CKivServerCurrency) and
// the summary lists. It has no virtual functions and no lock: one thread uses it at a time.
class CKivServer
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

    // ---- currency (kivserver_currency.cpp) ----
    // The ratio that converts an amount in fromCurrency into toCurrency, with the ratio text
    // of the currency-ratio cache, which is fetched first when it is due.
    [[nodiscard]] bool ConvertCurrency(const CGNString& fromCurrency, const CGNString& toCurrency, CKivValueStruct* result);
    // The ratio text of each time into out (emptied first). The method takes over the array of
    // times and releases it; the caller must not.
    [[nodiscard]] bool GetCurrencyRatioTexts(KivTimestampList times, CGNStringList& out, CKivStatusList* status);
    // The server's ratio for the pair under the ratio text; result receives whatever value the
    // server answered, also on failure (the null value when none).
    [[nodiscard]] bool GetCurrencyRatio(const CGNString& ratioText, const CGNString& fromCurrency, const CGNString& toCurrency,
        CKivValueStruct* result, CKivStatusList* status);
    // The precision of the currency code (compared byte for byte) among the codes loaded so
    // far; -1 when it is not among them.
    [[nodiscard]] int GetCurrencyPrecision(const CGNString& code) const;
    // The server's currency codes, read from its currency form on first use.
    CKivCurrencyDetailList* GetCurrencyDetails();
    // Reads the codes, precisions and display names of the currency form into details (which
    // they replace) and the connection's names; the codes count as loaded afterwards, also
    // when the read failed. False when there is no currency form or the read fails.
    [[nodiscard]] bool LoadCurrencyCodes(CKivCurrencyDetailList& details);
    // Replaces the display names by those the localized-names form holds for the locale; true
    // when it holds at least one.
    [[nodiscard]] bool LocalizeCurrencyNames(const CGNString& locale);
    // The display name of the code (empty when it has none) into name; name stays as it is for
    // an empty or unknown code. Names of the control record's locale are read first when due.
    void GetCurrencyName(const CGNString& code, CGNString& name);
    // The first form that holds all the fields; empty when none. False when the server
    // refuses the list.
    [[nodiscard]] bool FindFormByFieldIds(KivInternalIdList ids, CGNString& form);

    // ---- direct SQL, text commands and server queries (kivserver_commands.cpp) ----
    // Each replaces the caller's status list with the call's; none checks server name or user.
    // A text that the server returns is copied out also with an error.

    // "+", the connection's password scrambled under AccumulateAsciiForStr(text) into 30
    // characters (30 blanks for an empty password), then text.
    void BuildCommandText(CGNString& out, const CGNString& text);
    // The rows of the statement, sent with the command prefix; rows is emptied whatever the
    // outcome and filled on success.
    [[nodiscard]] bool RunSqlCommand(const CGNString& sql, CKivValueListList& rows, uint32_t* rowCount, CKivStatusList* status,
        uint32_t maxRows);
    // Runs the text (its leading white space removed) as a text command, with the command
    // prefix; with wantResult the server's text goes to result and its number to *extra.
    [[nodiscard]] bool RunTextCommand(const CGNString& text, int32_t* extra, CGNString& result, CKivStatusList* status);
    [[nodiscard]] bool RunTextCommand(const CGNString& text, CKivStatusList* status);
    [[nodiscard]] bool RunTextCommandEx(const CGNString& text, int32_t* extra, CGNString& result, CKivStatusList* status,
        bool wantResult);
    // The server queries: the numbers pass through unchanged, the name (may be null) in a
    // 255-byte buffer. The first kind empties rows whatever the outcome and fills it on success.
    [[nodiscard]] bool CallServerQueryA(const CGNString* name, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
        CKivValueListList& rows, int32_t a6, CGNString& text, CKivStatusList* status, int32_t a7);
    [[nodiscard]] bool CallServerQueryB(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
        int32_t b6, int32_t b7, CGNString& text1, CGNString& text2, CKivStatusList* status);
    // Asks for the second text only (b7 goes as 0).
    [[nodiscard]] bool CallServerQueryB(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
        int32_t b6, CGNString& text2, CKivStatusList* status);
    [[nodiscard]] bool CallServerQueryBEx(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
        int32_t b6, int32_t b7, CGNString& text1, CGNString& text2, CKivStatusList* status, bool wantText1);

    // ---- the checksum trailer of definition files (kivserver_checksum.cpp) ----
    // See kivdefchecksum.h. Each fails when the file cannot be read.
    // The CRC-32 of the file's text before its trailer into *crc (0xFFFFFFFF on failure).
    [[nodiscard]] static bool ComputeDefinitionChecksum(const char* path, uint32_t* crc);
    // The enciphered value of the file's trailer.
    [[nodiscard]] static bool ReadChecksumTrailer(const char* path, CGNString& value);
    // Writes a whole trailer text as the file's last bytes, in place of the trailer that the
    // checksum leaves out or after everything else; nonzero on success.
    [[nodiscard]] static int WriteChecksumTrailer(const char* path, const CGNString& trailer);
    // Ends the file with the trailer of its text, in place of a trailer it has; false when
    // nothing could be computed, enciphered or written.
    [[nodiscard]] static bool AppendDefinitionChecksum(const char* path);
    [[nodiscard]] static bool VerifyDefinitionChecksum(const char* path);
    // Cuts a trailer off the end of the file; true when there was none or it is gone.
    [[nodiscard]] static bool RemoveChecksumTrailer(const char* path);

    // ---- the configuration page of a web application (kivserver_configpage.cpp) ----
    // The value of the configuration page of the application at url (kivconfigpage.h); empty
    // on any failure.
    static CGNString FetchConfigPage(const CGNString& url);
    // The value in the first block of the reply of an open request; empty when it has none.
    static CGNString ParseConfigPage(void* request);

    // ---- definition export (kivserver_export.cpp) ----
    // The server writes the object's definition text into the file at path (made anew, or
    // added to with append); the call's status replaces the caller's list. False when the
    // file cannot be opened (status untouched), the export is refused, the file cannot be
    // written out, or its trailer cannot be added.
    // A form, after a header line "#&<alias name 2> <user>" when the file is made anew; no
    // trailer.
    [[nodiscard]] bool ExportDefinitionsA(const CKivNameType& name, const CGNString& path, CKivStatusList* status, bool append);
    // The form's view of the second name, with a trailer.
    [[nodiscard]] bool ExportDefinitionsB(const CKivNameType& name, const CKivNameType& secondName, const CGNString& path,
        CKivStatusList* status, bool append);
    // The form with all its views, with a trailer.
    [[nodiscard]] bool ExportDefinitionsC(const CKivNameType& name, const CGNString& path, CKivStatusList* status, bool append);

    // The stored value of KIV_SERVER_INFO_NUMBER_113, without loading the information.
    int32_t GetInfo113() const { return m_info.GetNumber(KIV_SERVER_INFO_NUMBER_113); }

    // ---- field definitions of a form and form-and-field calls (kivserver_fields.cpp) ----
    // The fields of the ids (null: every field) into out, each with the parts that the word
    // asks for (KIV_FIELD_PART_*); data type and id always come. Servers from version 4.5 on
    // answer one multiple read, whose refusal replaces the caller's status; older servers are
    // read one by one, which needs ids. A field of a data type that no field kind has is left
    // out with a warning (KIV_DECODE_BAD_TYPE) in status. False leaves out empty.
    [[nodiscard]] bool GetFormFields(const CKivNameType& form, CKivInternalIdList* fieldIds, uint32_t parts,
        CKivBaseFieldList& out, CKivStatusList* status);
    // One read per id; a field whose read answers a warning or a refusal is left out, and the
    // refusals' messages are added to status. False when every read was refused (or a field
    // could not be made); out is then empty.
    [[nodiscard]] bool GetFormFieldsOneByOne(const CKivNameType& form, const KivInternalIdList* fieldIds, uint32_t parts,
        CKivBaseFieldList& out, CKivStatusList* status);
    // Calls that address an object of the form by a code and ids; the call's status replaces
    // the caller's list. D fills out from the ids the server answers, also on a refusal.
    [[nodiscard]] bool CallEntryFieldA(int32_t code, const CKivNameType& form, const CKivInternalId& id1, const CKivInternalId& id2,
        int32_t value, CKivStatusList* status);
    [[nodiscard]] bool CallEntryFieldB(int32_t code, const CKivNameType& form, const CKivInternalId& id1, const CKivInternalId& id2,
        int32_t value1, int32_t value2, CKivStatusList* status);
    [[nodiscard]] bool CallEntryFieldC(int32_t code, const CKivNameType& form, const CKivInternalId& id1, const CKivInternalId& id2,
        CKivStatusList* status);
    [[nodiscard]] bool CallEntryFieldD(int32_t code, const CKivNameType& form, const CKivInternalId& id1, const int32_t* value,
        CKivInternalIdList& out, CKivStatusList* status);

    // ---- entries of forms (kivserver_entry.cpp) ----
    // Each replaces the caller's status list with the call's, except SetEntry, which appends
    // it. Values are converted to the server's text form in a copy before they are sent, and
    // read values to the client's form.

    // The ids and row texts of the entries that match; out is filled from whatever the
    // server answered, also on failure. Without fields the rows hold the server's default
    // text.
    [[nodiscard]] bool GetEntryList(const CKivNameType& form, CKivQualifierStruct& qualifier, CKivEntryListList& out,
        CKivStatusList* status, const KivSortList* sort, uint32_t maxEntries, CKivEntryListFieldList* fields,
        uint32_t* matchCount, uint32_t firstEntry, bool option);
    // The ids and field values of the entries that match, from the first match on, into the
    // caller's list, which the caller releases with ClientApiFreeEntryListFieldValueList.
    [[nodiscard]] bool GetEntryListWithFields(const CKivNameType& form, CKivQualifierStruct& qualifier,
        uint32_t* matchCount, KivEntryListFieldValueList* out, CKivSortList& sort, CKivStatusList* status,
        CKivEntryListFieldList* fields, uint32_t maxEntries, bool option);
    // The same answer built from an entry-list query and a read of the entries found; false
    // when an entry found is gone by the read. No match leaves out empty.
    [[nodiscard]] bool GetEntryListWithFieldsByIds(const CKivNameType& form, CKivQualifierStruct& qualifier,
        uint32_t* matchCount, KivEntryListFieldValueList* out, CKivSortList& sort, CKivStatusList* status,
        CKivEntryListFieldList* fields, uint32_t maxEntries);
    // As GetEntryListWithFields from the given first match on.
    [[nodiscard]] bool GetEntryListWithFieldsEx(const CKivNameType& form, CKivQualifierStruct& qualifier,
        KivEntryListFieldValueList* out, uint32_t* matches, CKivSortList& sort, CKivStatusList* status,
        uint32_t first, CKivEntryListFieldList* fields, uint32_t maximum, bool flag);
    // The entry-list query of the second kind; the words and the flag pass unchanged. The
    // caller releases out with ClientApiFreeEntryList.
    [[nodiscard]] bool GetListEntryB(const CKivNameType& form, CKivQualifierStruct& qualifier, KivEntryListList* out,
        CKivStatusList* status, uint32_t word5, CKivEntryListFieldList* fields, uint32_t word7, bool flag);
    // The values of the given fields of an entry (an empty list: all).
    [[nodiscard]] bool GetEntry(const CKivNameType& form, CKivEntryId& id, CKivInternalIdList& fieldIds,
        CKivFieldValueList& out, CKivStatusList* status);
    // As GetEntry; the values go in the text form they hold.
    [[nodiscard]] bool GetEntryByValues(const CKivNameType& form, KivEntryIdStruct id, CKivFieldValueList& values,
        CKivInternalIdList& fieldIds, CKivFieldValueList& out, CKivStatusList* status);
    // The value of one field of an entry into the caller's value record; 1 on success, else 0.
    [[nodiscard]] int GetEntryField(const CKivNameType& form, CKivEntryId& id, void* out, CKivStatusList* status,
        CKivInternalId fieldId);
    [[nodiscard]] bool CreateEntry(const CKivNameType& form, const CKivFieldValueList& values, CKivEntryId& newId,
        CKivStatusList* status);
    [[nodiscard]] bool SetEntry(const CKivNameType& form, CKivEntryId& id, const CKivFieldValueList& values, int32_t option,
        CKivStatusList* status);
    [[nodiscard]] bool DeleteEntry(const CKivNameType& form, CKivEntryId& id, CKivStatusList* status);

    // Named texts of the server. Each fills the caller's status list only on failure.
    [[nodiscard]] bool GetNameList172(CKivNameList& out, CKivStatusList* status);
    [[nodiscard]] bool GetNameForName(const CKivNameType* name, CKivNameType& out, CKivStatusList* status);
    [[nodiscard]] bool SetNameForName(const CKivNameType* name, const CKivNameType* value, CKivStatusList* status);

    // The summary lists that the host fills (kivserversummaries.h).
    CKivServerSummaries& GetSummaries() { return *m_summaries; }

    // Workflow object names, sorted in the user's collation. The list of all active links,
    // filters or escalations (no form name, changedSince 0) is kept and answers later calls
    // that do not force a read, while the connection names the server and user it was read
    // for. On failure out is left as it was and the status is in the last-status list.
    [[nodiscard]] bool GetActiveLinkNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force);
    [[nodiscard]] bool GetFilterNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force);
    [[nodiscard]] bool GetEscalationNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force);
    // The active links of every given form, each name once. Every form is asked, never the
    // kept list; the last-status list gathers the messages of all calls, and a failed call
    // fails the method with out left as it was.
    [[nodiscard]] bool GetActiveLinkNamesForForms(CKivNameList& out, const CKivNameList& forms,
        uint32_t changedSince, bool force);
    // The active links that hold macro actions, in the server's order, read with a SQL
    // statement; false on a flat-file server and on any return code but 0. out is the
    // caller's to free with ClientApiFreeNameList.
    [[nodiscard]] bool GetMacroActiveLinkNames(KivNameList* out);
    // Every form (hidden ones too when asked), sorted; out is emptied first. The error object,
    // when given, is pointed at the last-status list and told of a failure.
    [[nodiscard]] bool GetAllFormNames(CKivNameList& out, CKivError* error, bool includeHidden);
    // The form-type codes of a form selection and the kept form-name lists that belong to
    // them, in two arrays the caller frees with free; both null when the count is 0.
    [[nodiscard]] unsigned GetFormTypeSelection(unsigned selector, uint32_t** typeCodes, CKivNameList*** caches);

    // Single server-information items. A failed read leaves the names as they were;
    // KIV_SERVER_INFO_DIST_POOL_FORM of a server before version 5 that cannot give it reads
    // as "Distributed Pool".
    [[nodiscard]] bool GetServerInfoName(int32_t item, CKivNameType& out);
    // KIV_SERVER_INFO_DIST_MAP_FORM, KIV_SERVER_INFO_NAME_44 and KIV_SERVER_INFO_DIST_POOL_FORM,
    // read again on every call into the members that keep them.
    const char* GetDistMappingFormName();
    const char* GetInfoItem44Name();
    const char* GetDistPoolFormName();
    // KIV_SERVER_INFO_SETTING: read once, then answered from the member, which a successful
    // write updates.
    [[nodiscard]] bool GetServerInfoItem173(uint16_t* out);
    [[nodiscard]] bool SetServerInfoItem173(uint16_t value);
    // Reads KIV_SERVER_INFO_ALIAS and KIV_SERVER_INFO_ALIAS2 into the alias names; true when
    // both came back as texts.
    [[nodiscard]] bool RefreshAliasNames();

    // ---- form names by form type, and field ids (kivserver_formnames.cpp) ----
    // The connection keeps, per form type 1, 2, 6, 8 and 3, the form names and the second
    // name list of the property variant of the list, filled together by
    // RefreshFormNameCaches for one query (hidden forms, pruning, changedSince, extra, the
    // login). A kept pair answers only that query. The error object, when given, is pointed
    // at the last-status list and told of a failure.

    // The names of the forms of the selection (0 to 6, see GetFormTypeSelection), sorted;
    // out is emptied first. With pruneA and pruneB, forms the user cannot read are left out;
    // propText and propValue (when given, and not 0) keep only forms holding those values
    // of KIV_PROPERTY_NAME_TEXT and KIV_PROPERTY_NUMBER_FILTER. Answered from the kept lists only for an unfiltered
    // query like theirs; never changes them.
    [[nodiscard]] bool GetFormNames(CKivNameList& out, unsigned selection, CKivError* error, bool hidden, bool pruneA,
        bool pruneB, uint32_t changedSince, bool force, const char* propText, int32_t propValue);
    // The kept pairs of the selection, the first lists into out and the second into out2 (not
    // sorted), refreshed first unless they answer this query.
    [[nodiscard]] bool GetCachedFormNames(CKivNameList& out, unsigned selection, int32_t extra, CKivNameList& out2,
        CKivError* error, bool hidden, bool pruneA, bool pruneB, uint32_t changedSince, bool force);
    // Reads every form type that the server's version knows into the kept pairs; false, with
    // the pairs marked invalid, when a read fails.
    [[nodiscard]] bool RefreshFormNameCaches(CKivError* error, bool hidden, bool pruneA, bool pruneB, uint32_t changedSince,
        bool withProp, int32_t extra);
    // The forms of one type in the server's order, and with withProp the second name list
    // entry for entry; on failure both lists stay as they were.
    [[nodiscard]] bool GetFormNamesOfType(uint32_t typeCode, CKivNameList& names, CKivError* error, bool hidden, bool pruneA,
        bool pruneB, uint32_t changedSince, bool withProp, int32_t extra, CKivNameList& names2);
    // Removes each form that the server does not answer a read of without a message (a
    // warning counts), and with parallel the entry of the same place of names2. True.
    [[nodiscard]] bool RemoveUnreadableForms(CKivNameList& names, bool parallel, CKivNameList* names2);
    // The forms that hold all the fields, in the server's order; out unchanged on failure.
    [[nodiscard]] bool GetFormNamesByFieldIds(KivInternalIdList* fieldIds, CKivNameList& out, CKivError* error,
        uint32_t changedSince);
    // The ids of the form's fields, in the server's order; the filter words pass unchanged.
    // The status goes to the last-status list.
    [[nodiscard]] bool GetFormFieldIds(const CKivNameType& form, CKivInternalIdList& out, uint32_t filter1, uint32_t filter2);
    // Whether the server answers a read of the form (a warning counts); the call's status
    // replaces the caller's list. A quick question: no keep-awake and no timing.
    [[nodiscard]] bool CheckFormExists(const char* form, CKivStatusList* status);

    // ---- distributed mapping, pool and menu names (kivserver_distnames.cpp) ----
    // Sorted in the user's collation. Each whole list is kept and answers later calls that
    // do not force a read, while the connection names the server and user it was read for;
    // on failure out and the kept list stay as they were and the status is in the
    // last-status list.
    // The names of the distributed mappings: the entries of the mapping form.
    [[nodiscard]] bool GetDistMapNames(CKivNameList& out, bool force);
    // The names of the distributed pools: the entries of the pool form.
    [[nodiscard]] bool GetDistPoolNames(CKivNameList& out, bool force);
    // Whether the pool form can be read; a successful check is kept, a refused one is asked
    // again next time.
    [[nodiscard]] bool HasDistPools();
    // The server names the mapping form and its pool form can be read.
    [[nodiscard]] bool IsDistributedServerAvailable();
    // The character menus, only those of the given forms or active links when the filters
    // are given and not empty. Only the whole list (no filter, changedSince 0) is kept.
    [[nodiscard]] bool GetMenuNames(CKivNameList& out, CKivNameList* forms, CKivNameList* activeLinks,
        uint32_t changedSince, bool force);

    // ---- values the server keeps for objects (kivserver_values.cpp) ----
    // Both answer false without a call, leaving everything as it was, when the server keeps
    // no object values (KIV_SERVER_INFO_OBJECT_VALUES is 0); otherwise the call's status replaces the caller's
    // list. The value of the key into out, when wanted; false when the server has none for
    // the key (the null value).
    [[nodiscard]] bool GetObjectValue(const KivObjectValueKey* key, CKivValueStruct& out, uint32_t* timestamp,
        CKivStatusList* status, bool wantValue);
    // One value per key into out, when wanted (a null entry for a key without one), and the
    // times into the caller's list, which the caller frees with ClientApiFreeTimestampList.
    [[nodiscard]] bool GetObjectValueList(const KivObjectValueKeyList* keys, CKivValueList& out,
        KivTimestampList* timestamps, CKivStatusList* status, bool wantValues);

    // ---- groups (kivserver_groups.cpp) ----
    // The group and role lists below are kept for the login (server and user) they were
    // read under; a changed login reads them again.

    // The server's group records, read once and kept; *out is set to the kept list (owned
    // by the connection, valid until the next read). 1 on success, 0 on failure or when no
    // server name or user is set.
    [[nodiscard]] int GetGroupInfoList(KivGroupInfoList** out, bool force);
    // The names of the groups that the filter keeps, every name of each group, in the
    // server's order; *out is set to the connection's own list. A kept list answers only the
    // filter it was built with; force reads the records again as well.
    [[nodiscard]] bool GetGroupInfo(CGNStringList** out, bool includeReserved, bool includeOneAndFive, bool force,
        bool keepGroupZero, bool skipCategoryTwo, bool keepCategoryTwo);
    // The same names mapped to their group ids (the first group of a name wins).
    [[nodiscard]] bool GetGroupIdMap(CKivGroupIdMap** out, bool includeReserved, bool includeOneAndFive, bool force,
        bool keepGroupZero, bool skipCategoryTwo, bool keepCategoryTwo);
    // The groups of the connection's user: the first name of each, or its id. Read once per
    // login; out is refilled from what was read, also when a read fails (false).
    [[nodiscard]] bool GetUserGroupNames(CGNStringList& out);
    [[nodiscard]] bool GetUserGroupIds(CKivInternalIdList& out);
    // The user's groups straight into the caller's records, which the caller frees; the
    // client API's return code.
    [[nodiscard]] int32_t GetUserGroupListRaw(KivGroupInfoList* out, KivStatusList* status);

    // Lookups over the kept group records (read when not yet kept); without them nothing is
    // found. A group text or name that is a number counts only when it is wholly decimal
    // digits and names a group of the server (or a reserved id, for FindGroupId and
    // GetGroupIdByName).
    [[nodiscard]] bool IsGroupId(int32_t id);
    // The text is a group's name or the id of one of the server's groups.
    [[nodiscard]] bool IsGroupText(const char* text);
    // The id of the group that has the name among its names; a one-digit text is that id.
    [[nodiscard]] bool FindGroupId(const char* name, int32_t* outId, bool force);
    // The id of the group of that (first) name, or of that number; 0 when none.
    [[nodiscard]] int32_t GetGroupIdByName(const char* name);
    // The group's name; the id as decimal text (and false) when there is no such group.
    [[nodiscard]] bool GetGroupName(int32_t id, CGNString& out);

    // ---- roles of applications (kivserver_roles.cpp) ----
    // A role is named by its name or by its id as decimal text; a text is an id text only
    // when it is a '-' followed by decimal digits that fit in 32 bits.

    // The item of the application in the list; null when none or for an empty application.
    CKivRoleItem* FindRoleItem(const CGNString& application, CKivRoleList* list);
    // The roles of an application, read once and kept; *out is set to the kept list, or to
    // null when the read failed (nothing is kept then, so the next call asks again). 1 on
    // success, else 0.
    [[nodiscard]] int GetApplicationRoleList(KivRoleInfoList** out, const CGNString& application, bool force);
    [[nodiscard]] bool GetApplicationRoleNames(CGNStringList& out, const CGNString& application, bool force);
    // The user's roles in the application, read once per application and login: names, id
    // texts, ids. out is emptied first; false when the roles cannot be had.
    [[nodiscard]] bool GetUserRoleNames(CGNStringList& out, const CGNString& application);
    [[nodiscard]] bool GetUserRoleIdTexts(CGNStringList& out, const CGNString& application);
    [[nodiscard]] bool GetUserRoleIds(CKivInternalIdList& out, const CGNString& application);
    // The user's roles straight into the caller's records, which the caller frees; the
    // client API's return code (0 for an empty application, without a call).
    [[nodiscard]] int32_t GetUserRoleListRaw(KivRoleInfoList* out, const CGNString& application, KivStatusList* status);
    // Whether the text names a role of the application (by name, or by id text; byId: only
    // by id text).
    [[nodiscard]] bool IsApplicationRole(const CGNString& role, const CGNString& application, bool byId);
    // The id text of the role of that name; an id text stands for itself. With force the
    // roles are read anew.
    [[nodiscard]] bool GetRoleIdText(const CGNString& roleName, CGNString* outId, const CGNString& application, bool force);
    // As GetRoleIdText from the kept roles; the empty text when nothing fits.
    CGNString GetRoleId(const CGNString& roleName, const CGNString& application);
    // The name of the role of that id text; the id text itself when no role has it.
    void GetRoleName(const CGNString& idText, CGNString* outName, const CGNString& application);

    // ---- containers (kivserver_containers.cpp) ----
    // The containers of one type for a filter word and owner records, into out (its query
    // set to these). Unless forced, a kept list of the same query answers without a call. A
    // query whose first owner record has owner type 1 replaces the kept list; any other is
    // never kept. False when the read fails (status in the last-status list; kept list as it
    // was).
    [[nodiscard]] bool GetContainerList(CKivContainerInfoList& out, uint32_t containerType, uint32_t filterWord,
        const KivContainerOwnerList* owners, uint32_t changedSince, bool force);
    // The labels, descriptions and timestamps of the containers of infos (by their names,
    // with infos' type list and filter word) into the caller's lists, which the caller frees.
    // The call's status replaces status; false when the read fails.
    [[nodiscard]] bool GetContainerLabels(const CKivContainerInfoList* infos, KivTextList* labels, KivTextList* descriptions,
        KivTimestampList* timestamps, CKivStatusList* status);
    // The named containers (every container for an empty list) with their references, as
    // new containers appended to outContainers; their names, labels, owner names and the
    // server's second name and text lists are appended to the out lists, and types is the
    // caller's list for the server's type words. The containers take their labels and owner
    // names from the entries appended by this call. False when the read fails or a
    // container's references cannot be made (the containers made before stay).
    [[nodiscard]] bool GetContainersWithReferences(const CKivNameList* names, KivUnsignedIntList typeList, CKivNameType ownerName,
        bool flag, CKivNameList* outNames, CGNStringList* outLabels, KivUnsignedIntList* types,
        CKivNameListList* outOwnerNames, CKivNameList* outNames2, CGNStringList* outTexts2,
        CKivContainerList* outContainers, CKivStatusList* status);
    // The whole definitions of the named containers (every container of the types for an
    // empty list) as new containers appended to out; the times go into the caller's list,
    // which the caller frees. A name that the server does not hold makes no container. The
    // call's status replaces status; false when the read failed (what came is still kept).
    [[nodiscard]] bool LoadContainers(const CKivNameList* names, const KivUnsignedIntList* types, uint32_t filterWord,
        uint32_t option, CKivContainerList* out, KivTimestampList* timestamps, CKivStatusList* status);

    // ---- active links read in bulk (kivserver_activelinks.cpp) ----
    // The named active links (every one changed at or after changedSince when names is
    // empty), built whole into out, which is emptied first. Names the server does not hold
    // are left out. This method releases the caller's name list on every path. False for any
    // answer but success (out untouched) or when memory runs out (*outOfMemory set, out
    // empty); the status goes to the last-status list.
    [[nodiscard]] bool GetMultipleActiveLinks(KivNameList* names, CKivActiveLinkList& out, bool* outOfMemory,
        uint32_t changedSince);
    // One help text per name into out, in order: the value the server keeps for the link when
    // it is a text that is not empty, else the link's own help text, else the empty text. The
    // status of the read replaces status; false when it fails (out holds what there was).
    [[nodiscard]] bool GetActiveLinkHelpTexts(const CGNStringList& names, CGNStringList& out, CKivStatusList* status);

private:
    using KivWorkflowListCall = int32_t (*)(CKivControlStruct*, const char*, uint32_t, int32_t,
        KivNameList*, KivStatusList*);
    [[nodiscard]] bool GetWorkflowNames(KivWorkflowListCall call, CKivKeptNames& cache, CKivNameList& out, const char* formName,
        uint32_t changedSince, bool force);

    [[nodiscard]] bool ExportDefinitions(uint32_t itemType, const CKivNameType& name, const CKivNameType* secondName,
        const CGNString& path, CKivStatusList* status, bool append, bool header, bool checksum);

    // Takes what was learnt of the server, with the caches made anew.
    void CopyServerState(const CKivServer& other);
    // Loads the server information unless it is loaded; the accessors answer from what is
    // stored whether or not the load succeeded.
    void EnsureServerInfo();
    // The user verification with the message-173 retry; the return code.
    [[nodiscard]] int32_t VerifyWithRetry(KivStatusList* status, char* flag1, char* flag2, char* flag3);

    // The names of the entries of a system form, each row's text without its trailing
    // blanks; with a name column when nameWidth is above 0, else the server's default row.
    [[nodiscard]] bool GetFormEntryNames(const char* (CKivServer::*formName)(), uint32_t nameWidth, CKivKeptNames& cache,
        CKivNameList& out, bool force);

    // Builds a group-name list or map anew (clear, then add each name the filter keeps with
    // its group id) unless it is kept for this filter; reads the records when needed. False
    // when no records can be had; the list or map is then left as it was.
    [[nodiscard]] bool BuildGroupNames(bool& valid, CKivGroupFilter& keptFilter, const CKivGroupFilter& filter, bool force,
        const std::function<void()>& clear, const std::function<void(const CGNString&, int32_t)>& add);
    // Drops the group and role lists read under another login.
    void CheckAccessLogin();
    // Reads the user's groups once; the return code of the read, 0 when none was needed.
    [[nodiscard]] int32_t LoadUserGroups();
    // The user's roles in the application, read when new; null without an application or a
    // login, or when the read failed (nothing is kept then).
    const KivRoleInfoList* LoadUserRoles(const CGNString& application);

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
