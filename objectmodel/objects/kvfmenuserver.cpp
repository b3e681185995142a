// Reading, saving, deleting and expanding character menus on a server.

#include <cstring>

#include "objectmodel/objects/kvfmenu.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_menu.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

// The menu's own copy of a definition for one expansion, freed when it goes; Ok() is false
// when memory ran out.
class CDefinitionCopy
{
public:
    // The destructor frees the record whatever Ok() says, so KivCopyCharMenu must leave a record
    // that can be freed even when it fails.
    explicit CDefinitionCopy(const KivCharMenuStruct& source) : m_ok(KivCopyCharMenu(&m_record, &source)) {}
    CDefinitionCopy(const CDefinitionCopy&) = delete;
    CDefinitionCopy& operator=(const CDefinitionCopy&) = delete;
    ~CDefinitionCopy() { ClientApiFreeCharMenu(&m_record, false); }

    bool Ok() const { return m_ok; }
    KivCharMenuStruct& Get() { return m_record; }

private:
    // Declared before m_ok, because the initializer of m_ok fills it and members are initialized
    // in the order of their declaration.
    KivCharMenuStruct m_record;
    bool m_ok;
};

// Clears the whole field first, so that nothing of a longer old text stays behind the new one; the
// limit of Size - 1 keeps the last byte zero. A null text leaves the field empty.
template <std::size_t Size>
void PutFixed(char (&field)[Size], const char* text)
{
    std::memset(field, 0, Size);
    if (text != nullptr) {
        mbstrncpy(field, text, Size - 1);
    }
}

} // namespace

// Reads the definition into m_record and takes over the rest of the answer only after the call
// succeeded. Codes 0 and 1 count as success, 2 and above as failure. A missing server or an empty
// name returns before the old definition is given up; after that point a failed read does not
// bring it back.
bool CKivMenu::LoadFromServer(CKivServer* server, CKivStatusList* status)
{
    OSKeepAwake awake(1);
    if (server == nullptr || GetName()[0] == '\0') {
        return false;
    }
    FreeDefinition();
    const CKivNameBuffer name(GetName());
    uint32_t refreshCode = 0;
    uint32_t timestamp = 0;
    CKivApiText helpText;
    CKivApiText changeDiary;
    CKivNameBuffer owner;
    CKivNameBuffer lastChangedBy;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetCharMenu(server->GetControl(), name.text, &refreshCode, &m_record, helpText.Out(),
            &timestamp, owner.text, lastChangedBy.text, changeDiary.Out(), nullptr, apiStatus);
    });
    if (code >= 2) {
        // m_held is not set on this path, so whatever the call left in the record is freed here.
        ClientApiFreeCharMenu(&m_record, false);
        return false;
    }
    m_held = true;
    CKivObjectInfo& info = GetObjectInfo();
    info.SetUserName1(owner.text);
    info.SetTimestamp(timestamp);
    info.SetUserName2(lastChangedBy.text);
    // m_held is already set, so false from here does not mean that the menu is without a
    // definition; the help text, stored name, timestamp, refresh code and kind are not taken over.
    if (!info.SetChangeDiary(changeDiary.Get())) {
        return KivAnswerNotKept(status);
    }
    m_text = helpText.Get() != nullptr ? helpText.Get() : "";
    SetStoredName(GetName());
    m_timestamp = timestamp;
    m_refreshCode = refreshCode;
    m_kind = m_record.menuType;
    return true;
}

// Creates the menu under its present name, or changes the one known by its stored name. A menu
// loaded as "A" and then renamed "B" is sent as stored name "A" and new name "B"; after success
// the stored name is "B" too.
bool CKivMenu::SaveToServer(CKivServer* server, CKivStatusList* status, bool create)
{
    OSKeepAwake awake(1);
    if (server == nullptr || !m_held) {
        return false;
    }
    const CKivNameBuffer name(GetName());
    const CKivNameBuffer storedName(GetStoredName()[0] != '\0' ? GetStoredName() : GetName());
    const CKivNameBuffer owner(GetObjectInfo().GetOwner());
    const char* diary = GetObjectInfo().GetChangeDiary();
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        if (create) {
            return ClientApiCreateCharMenu(server->GetControl(), name.text, m_refreshCode, &m_record, m_text.CStr(),
                owner.text, diary, apiStatus);
        }
        // Passes the address of m_refreshCode, so that the call can update it; creating passes
        // only the value.
        return ClientApiSetCharMenu(server->GetControl(), storedName.text, name.text, &m_refreshCode, &m_record,
            m_text.CStr(), owner.text, diary, apiStatus);
    });
    // The stored name stays on failure, so that another attempt still addresses the menu under the
    // name the server knows.
    if (code >= 2) {
        return false;
    }
    SetStoredName(GetName());
    return true;
}

bool CKivMenu::DeleteFromServer(CKivServer* server, CKivStatusList* status, uint32_t deleteOption)
{
    OSKeepAwake awake(1);
    if (server == nullptr) {
        return false;
    }
    // The stored name goes first, so that a rename not yet saved does not aim the deletion at
    // another menu.
    const CKivNameBuffer name(GetStoredName()[0] != '\0' ? GetStoredName() : GetName());
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiDeleteCharMenu(server->GetControl(), name.text, deleteOption, apiStatus);
    }) < 2;
}

// The last step of the expansions that need the server: allocates the target record, then has the
// server fill it from the record given, which may be the held one or a changed copy. The null
// check on server also serves Expand, which makes none of its own.
bool CKivMenu::ExpandRecord(CKivServer* server, CKivExpandedMenu& expanded, const KivCharMenuStruct& record,
    CKivStatusList* status)
{
    if (server == nullptr || !expanded.Allocate()) {
        return false;
    }
    return KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiExpandCharMenu(server->GetControl(), &record, expanded.GetRecord(), apiStatus);
    }) < 2;
}

// Expands the kinds that need nothing from the caller. A static list comes straight from the held
// record, without a call and so even without a server.
bool CKivMenu::Expand(CKivServer* server, CKivExpandedMenu& expanded, CKivStatusList* status)
{
    OSKeepAwake awake(1);
    if (m_held && IsStaticList(&m_record)) {
        expanded.Attach(&m_record);
        return true;
    }
    if (m_held && (m_record.menuType == KIV_CHAR_MENU_LIST || m_record.menuType == KIV_CHAR_MENU_FILE)) {
        return ExpandRecord(server, expanded, m_record, status);
    }
    // Other kinds, and a menu that holds no definition, also give true, with expanded untouched;
    // true alone does not prove that there are items. Query, SQL, data dictionary and defined
    // menus have their own methods below.
    return true;
}

// Expands a query menu with the caller's qualifier in place of the stored one. The changes are
// made in a copy, so the held definition stays as it was loaded and can be expanded again with
// another qualifier.
bool CKivMenu::ExpandQuery(CKivServer* server, CKivExpandedMenu& expanded, CKivQualifierStruct& qualifier,
    CKivStatusList* status)
{
    OSKeepAwake awake(1);
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_QUERY || server == nullptr) {
        return false;
    }
    CDefinitionCopy copy(m_record);
    KivQualifierStruct* given = qualifier.GetApiQualifier();
    if (!copy.Ok() || given == nullptr) {
        return false;
    }
    KivCharMenuQueryStruct& query = copy.Get().u.query;
    // Only the exact text "@" is replaced. With m_serverName "one" and a call on server "two" the
    // query goes to "one"; with m_serverName empty it goes to "two".
    if (std::strcmp(query.server, "@") == 0) {
        // The menu's own server, or the one it is expanded on when it names none.
        PutFixed(query.server, m_serverName.GetName()[0] != '\0' ? m_serverName.GetName() : server->GetServerName());
        PutFixed(query.form2, nullptr);
        PutFixed(query.server2, nullptr);
    }
    // The copy's own qualifier is freed before it is overwritten, or it would leak. The new one is
    // a copy as well, since the destructor of copy frees it while the caller keeps its own.
    ClientApiFreeQualifier(&query.qualifier, false);
    if (!KivCopyQualifier(&query.qualifier, given)) {
        return false;
    }
    return ExpandRecord(server, expanded, copy.Get(), status);
}

bool CKivMenu::ExpandWithText(CKivServer* server, CKivExpandedMenu& expanded, const char* command,
    CKivStatusList* status)
{
    OSKeepAwake awake(1);
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_SQL || server == nullptr) {
        return false;
    }
    CDefinitionCopy copy(m_record);
    if (!copy.Ok()) {
        return false;
    }
    KivCharMenuSqlStruct& sql = copy.Get().u.sql;
    // Releases the copy's command, not the held one. The new text must come from the heap because
    // the copy frees it at the end; if the duplication fails, the pointer is null and no released
    // address is left behind.
    KivApiRelease(sql.command);
    sql.command = KivHeapStrDup(command != nullptr ? command : "");
    return sql.command != nullptr && ExpandRecord(server, expanded, copy.Get(), status);
}

bool CKivMenu::ExpandWithTexts(CKivServer* server, CKivExpandedMenu& expanded, const char* first,
    const char* second, CKivStatusList* status)
{
    OSKeepAwake awake(1);
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_DATA_DICTIONARY || server == nullptr) {
        return false;
    }
    CDefinitionCopy copy(m_record);
    if (!copy.Ok()) {
        return false;
    }
    KivCharMenuDataDictStruct& dataDict = copy.Get().u.dataDict;
    PutFixed(dataDict.server, first);
    // For the other sub-kinds second is ignored and u stays as it was copied.
    if (dataDict.subKind == KIV_MENU_DD_FIELDS) {
        PutFixed(dataDict.u.text, second);
    }
    return ExpandRecord(server, expanded, copy.Get(), status);
}

// This menu only decides by its kind whether the expansion is allowed; the record sent to the
// server is a copy of the one in source.
bool CKivMenu::ExpandWithDefinition(CKivServer* server, CKivExpandedMenu& expanded, const CKivMenu& source,
    CKivStatusList* status)
{
    OSKeepAwake awake(1);
    if (!m_held || m_record.menuType != KIV_CHAR_MENU_DEFINED || server == nullptr) {
        return false;
    }
    CDefinitionCopy copy(source.m_record);
    return copy.Ok() && ExpandRecord(server, expanded, copy.Get(), status);
}
