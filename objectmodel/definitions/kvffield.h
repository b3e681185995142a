#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "objectmodel/core/kvfcodes.h"
#include "objectmodel/core/kvfdispinst.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvffieldname.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "objectmodel/values/kvflimit.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_field.h"
#include "platform/kivapi/kivrec_limit.h"
#include "platform/ncmn/gnstring.h"

class CKivBaseField;
class CKivBaseFieldList;
class CKivByteList;
class CKivCoordList;
class CKivPropStore;
class CKivSchema;
class CKivServer;
class CKivStatusList;
class CKivTextCursor;

class CKivDataField;
class CKivControlField;
class CKivTrimField;
class CKivTableField;
class CKivColumnField;
class CKivAttachField;
class CKivAttachPoolField;
class CKivPageField;
class CKivPageHolderField;
class CKivViewField;
class CKivDisplayField;
class CKivCurrencyField;
class CKivDateField;
class CKivUnitMeasureField;
class CKivBitmaskField;

// Field kinds: what class a field is made of, derived from the client API's data type.
enum : int32_t {
    KIV_FIELD_NONE = 0,
    KIV_FIELD_CHAR = 1,
    KIV_FIELD_DIARY = 2,
    KIV_FIELD_ENUM = 3,
    KIV_FIELD_INTEGER = 4,
    KIV_FIELD_REAL = 5,
    KIV_FIELD_TRIM = 6,
    KIV_FIELD_CONTROL = 7,
    KIV_FIELD_TIME = 8,
    KIV_FIELD_TABLE = 9,
    KIV_FIELD_COLUMN = 10,
    KIV_FIELD_ATTACH = 11,
    KIV_FIELD_RESERVED = 12, // a character field with a reserved id
    KIV_FIELD_PAGE = 13,
    KIV_FIELD_PAGE_HOLDER = 14,
    KIV_FIELD_DECIMAL = 15,
    KIV_FIELD_ATTACH_POOL = 16,
    KIV_FIELD_VIEW = 17,
    KIV_FIELD_DISPLAY = 18,
    KIV_FIELD_CURRENCY = 19,
    KIV_FIELD_DATE = 20,
    KIV_FIELD_TIME_OF_DAY = 21,
    KIV_FIELD_UNIT_MEASURE = 22,
    KIV_FIELD_BITMASK = 23,
    KIV_FIELD_KIND_COUNT = 24,
};

// Kinds and the client API data types they come from; kinds 12, 22 and 23 come from none.
inline constexpr CKivCodePair kKivFieldKindDataTypes[] = {
    {KIV_FIELD_CHAR, KIV_DATA_TYPE_CHAR},
    {KIV_FIELD_DIARY, KIV_DATA_TYPE_DIARY},
    {KIV_FIELD_ENUM, KIV_DATA_TYPE_ENUM},
    {KIV_FIELD_INTEGER, KIV_DATA_TYPE_INTEGER},
    {KIV_FIELD_REAL, KIV_DATA_TYPE_REAL},
    {KIV_FIELD_TRIM, KIV_DATA_TYPE_TRIM},
    {KIV_FIELD_CONTROL, KIV_DATA_TYPE_CONTROL},
    {KIV_FIELD_TIME, KIV_DATA_TYPE_TIME},
    {KIV_FIELD_TABLE, KIV_DATA_TYPE_TABLE},
    {KIV_FIELD_COLUMN, KIV_DATA_TYPE_COLUMN},
    {KIV_FIELD_ATTACH, KIV_DATA_TYPE_ATTACH},
    {KIV_FIELD_PAGE, KIV_DATA_TYPE_PAGE},
    {KIV_FIELD_PAGE_HOLDER, KIV_DATA_TYPE_PAGE_HOLDER},
    {KIV_FIELD_DECIMAL, KIV_DATA_TYPE_DECIMAL},
    {KIV_FIELD_ATTACH_POOL, KIV_DATA_TYPE_ATTACH_POOL},
    {KIV_FIELD_VIEW, KIV_DATA_TYPE_VIEW},
    {KIV_FIELD_DISPLAY, KIV_DATA_TYPE_DISPLAY},
    {KIV_FIELD_CURRENCY, KIV_DATA_TYPE_CURRENCY},
    {KIV_FIELD_DATE, KIV_DATA_TYPE_DATE},
    {KIV_FIELD_TIME_OF_DAY, KIV_DATA_TYPE_TIME_OF_DAY},
};

// Internal option codes of value fields.
enum : int32_t {
    KIV_FIELD_OPTION_REQUIRED = 0,
    KIV_FIELD_OPTION_OPTIONAL = 1,
    KIV_FIELD_OPTION_SYSTEM = 2,
    KIV_FIELD_OPTION_DISPLAY_ONLY = 3,
};

// Ids 104, 112, 2000-2199 and 60000-60999.
bool IsReservedFieldId(uint32_t fieldId);
// Kinds made of the plain data-field class (1-5, 8, 12, 15, 21).
bool IsPlainDataFieldKind(int32_t kind);
// 12 for a reserved id of a plain data kind; otherwise the kind. A field of another class
// keeps its kind, so that its class and kind always agree.
int32_t KindForFieldId(uint32_t fieldId, int32_t kind);
// 0 for a data type that no kind has (character gives 1, never 12).
int32_t FieldKindFromApiDataType(uint32_t dataType);
// The data type of a kind; 0 for kinds 0, 12, 22 and 23.
uint32_t ApiDataTypeFromFieldKind(int32_t kind);
// A new field of the kind's class with the kind set; null for a kind outside 1-23.
CKivBaseField* CreateFieldOfKind(int32_t kind);
// A new field for a definition from the server: the kind of the data type (12 for a reserved
// id), the id, and the name, limits and default value when given.
CKivBaseField* CreateFieldFromApiDefinition(uint32_t dataType, uint32_t fieldId, const char* name,
    const KivFieldLimitStruct* limit, const KivValueStruct* defaultValue);

// Reads one field of the form from the server: a new field of the kind of its data type,
// owned by the caller, or null. The call's status replaces the caller's list, also when the
// read fails; a data type that no field kind has gives null with a warning
// (KIV_DECODE_BAD_TYPE). Permissions, help text and the user names with the change diary are
// asked for only as the flags say. mapping (may be null) receives the field's mapping.
CKivBaseField* LoadFieldFromServer(const CKivNameType& form, uint32_t fieldId, CKivServer* server,
    CKivStatusList* status, KivFieldMappingStruct* mapping, bool withPermissions, bool withHelp, bool withInfo);

// What a field has from its server beside its definition: the name it has there, the
// server's name, the user names and change diary of its definition, and the diary entry that
// its next save sends.
struct CKivFieldServerInfo
{
    CKivFieldName<KIV_NAME_SIZE> savedName;
    CKivFieldName<KIV_SERVER_NAME_SIZE> serverName;
    CGNString changeDiary;
    CGNString diaryEntry;
    CKivFieldName<KIV_NAME_SIZE> userName1;
    CKivFieldName<KIV_NAME_SIZE> userName2;
};

// The base of every field of a form: id, name, kind, display instances, help text, timestamp,
// the server it came from, permissions and bookkeeping. Copies and clones carry everything
// but the cached definition text, which is rebuilt on demand.
class CKivBaseField
{
public:
    CKivBaseField();
    explicit CKivBaseField(int32_t kind);
    CKivBaseField(const CKivBaseField& other);
    CKivBaseField& operator=(const CKivBaseField& other);
    virtual ~CKivBaseField();

    // A new object of the field's own class holding a copy of all of it; null when memory
    // runs out.
    [[nodiscard]] virtual CKivBaseField* Clone() const = 0;
    // Called on every field of a complete field list; false stops the walk.
    [[nodiscard]] virtual bool LinkToFieldList(CKivBaseFieldList* fields, void* arg);

    virtual CKivDataField* AsDataField() { return nullptr; }
    // The same for reading: through it a field's parts are read without being made.
    const CKivDataField* AsDataField() const { return const_cast<CKivBaseField*>(this)->AsDataField(); }
    virtual CKivControlField* AsControlField() { return nullptr; }
    virtual CKivTrimField* AsTrimField() { return nullptr; }
    virtual CKivTableField* AsTableField() { return nullptr; }
    virtual CKivColumnField* AsColumnField() { return nullptr; }
    virtual CKivAttachField* AsAttachField() { return nullptr; }
    virtual CKivAttachPoolField* AsAttachPoolField() { return nullptr; }
    virtual CKivPageField* AsPageField() { return nullptr; }
    virtual CKivPageHolderField* AsPageHolderField() { return nullptr; }
    virtual CKivViewField* AsViewField() { return nullptr; }
    virtual CKivDisplayField* AsDisplayField() { return nullptr; }
    virtual CKivCurrencyField* AsCurrencyField() { return nullptr; }
    virtual CKivDateField* AsDateField() { return nullptr; }
    virtual CKivUnitMeasureField* AsUnitMeasureField() { return nullptr; }
    virtual CKivBitmaskField* AsBitmaskField() { return nullptr; }

    // Consumes at most one line of a "field {" block; false stops the block (and fails the
    // cursor). Keys that the class does not know are passed over. Problems are recorded in
    // status when given.
    [[nodiscard]] virtual bool ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr);
    // The same at a C text; the cursor is null once no line is left.
    [[nodiscard]] bool ParseDefinitionLine(char** cursor, int flag, CKivStatusList* status = nullptr);

    // The factory's object of the field's kind, given this field's base part.
    [[nodiscard]] CKivBaseField* CloneBase() const;

    // ---- accessors ----
    const CKivInternalId& GetId() const { return m_id; }
    uint32_t GetFieldId() const { return m_id.GetId(); }
    void SetId(uint32_t id) { m_id.SetId(id); }
    const char* GetName() const { return m_name.GetName(); }
    void SetName(const CGNString& name) { m_name.SetName(name); }
    const char* GetSavedName() const { return m_serverInfo != nullptr ? m_serverInfo->savedName.GetName() : ""; }
    void SetSavedName(const char* name);
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetCreateMode() const { return m_createMode; }
    void SetCreateMode(int32_t mode) { m_createMode = mode; }
    const char* GetServerName() const { return m_serverInfo != nullptr ? m_serverInfo->serverName.GetName() : ""; }
    void SetServerName(const char* name);
    CKivServer* GetServer() const { return m_server; }
    void SetServer(CKivServer* server) { m_server = server; }
    CKivSchema* GetSchema() const { return m_schema; }
    void SetSchema(CKivSchema* schema) { m_schema = schema; }
    int32_t GetTimestamp() const { return m_timestamp; }
    void SetTimestamp(int32_t timestamp) { m_timestamp = timestamp; }
    const CGNString& GetHelpText() const { return m_helpText; }
    void SetHelpText(const CGNString& text);
    bool HasHelpText() const { return m_helpTextSet; }
    const CGNString& GetChangeDiary() const;
    void SetChangeDiary(const CGNString& diary);
    const CGNString& GetDiaryEntry() const;
    void SetDiaryEntry(const CGNString& entry);
    const char* GetUserName1() const { return m_serverInfo != nullptr ? m_serverInfo->userName1.GetName() : ""; }
    void SetUserName1(const CKivNameType& name);
    const char* GetUserName2() const { return m_serverInfo != nullptr ? m_serverInfo->userName2.GetName() : ""; }
    void SetUserName2(const char* name);
    // Made empty on first use: a field read from a form's text has none. The const one makes
    // nothing, so that readers on several threads can share a field.
    CKivPermissionList& GetPermissions();
    const CKivPermissionList& GetPermissions() const;
    // False when memory runs out.
    [[nodiscard]] bool SetPermissionsFromApi(const KivPermissionList& list) { return GetPermissions().SetFromApi(list); }
    void SetDispInstFromApi(KivDisplayInstanceList list);
    bool IsLoaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    uint32_t GetFieldOption() const { return m_fieldOption; }
    void SetFieldOption(uint32_t option) { m_fieldOption = option; }
    uint32_t GetSingleViewId() const { return m_singleViewId; }
    void SetSingleViewId(uint32_t viewId) { m_singleViewId = viewId; }
    bool GetHostFlag() const { return m_hostFlag; }
    void SetHostFlag(bool flag) { m_hostFlag = flag; }
    bool IsInCurrentView() const { return m_inCurrentView; }

    // The data type of the field's kind; kind 12 gives 4, kinds 0, 22 and 23 give 0.
    uint32_t GetApiDataType() const;
    // Value fields: every data field and the attachment field.
    bool IsValueField();
    // A value field that is neither an attachment nor a diary and not field 15.
    bool IsPlainValueField();
    bool IsNumericOrTimeField() const;
    // A reserved id, a currency field, or a character menu named in the limit.
    bool HasMenu();

    // ---- display properties: from the form's property store when the form keeps them there
    // (display mode 1), else from the field's own display instances ----
    bool IsInStoreMode() const;
    int GetPropTextCopy(uint32_t viewId, uint32_t propertyId, char** out);
    int GetPropText(uint32_t viewId, uint32_t propertyId, char* buffer, int size);
    int GetPropLong(uint32_t viewId, uint32_t propertyId, int32_t* out);
    int GetPropULong(uint32_t viewId, uint32_t propertyId, uint32_t* out);
    int GetPropCoords(uint32_t viewId, uint32_t propertyId, CKivCoordList& out);
    int GetPropBytes(uint32_t viewId, uint32_t propertyId, CKivByteList& out);
    // In store mode only properties that the store holds change, and texts never do: what is
    // not written answers -1.
    [[nodiscard]] int SetPropLong(uint32_t viewId, uint32_t propertyId, int32_t value);
    [[nodiscard]] int SetPropCoords(uint32_t viewId, uint32_t propertyId, const CKivCoordList& coords);
    [[nodiscard]] int SetPropText(uint32_t viewId, uint32_t propertyId, const char* text);
    bool HasViewInstance(uint32_t viewId);
    // The field's own instances; in store mode they are not the field's truth, which is
    // reported through the assertion service.
    CKivDispInstList& GetDispInstList();
    const CKivDispInstList& GetDispInstList() const;
    // Selects the view for m_inCurrentView and the list's current instance.
    void SetCurrentView(uint32_t viewId);

    // ---- server (kvffieldserver.cpp); the call's status replaces the caller's list ----
    // Takes the part of the limit record that belongs to the kind: a table's or column's
    // own limit (their limit field id becomes fieldId), an attachment limit, a data limit.
    void SetKindLimitsFromApi(int32_t kind, uint32_t fieldId, const KivFieldLimitStruct* limit);
    // The timestamp and change diary from the server; a failed read changes nothing.
    [[nodiscard]] bool LoadTimestampAndDiary(const CKivNameType& form, CKivServer* server, CKivStatusList* status);
    // The help text that the server keeps among its object values, else the field's own,
    // read from the server first when fetch is set and it was never read.
    bool GetHelpText(const CKivNameType& form, CKivServer* server, CGNString& out, CKivStatusList* status,
        bool fetch);
    // Creates the field (not loaded, or id 0; the id comes back from the server) or changes
    // it (loaded and modified); a loaded, unmodified field sends nothing. On a server that
    // keeps UTF-8 text only the current view's instance (or the first, as the single view's)
    // is sent. mapping goes to the server as given.
    [[nodiscard]] bool SaveToServer(const CKivNameType& form, CKivServer* server, CKivStatusList* status,
        const KivFieldMappingStruct* mapping, bool withPermissions, uint32_t createFlag, bool withLimit);
    // Sends the display instances alone.
    [[nodiscard]] bool SaveDisplayInstances(const CKivNameType& form, CKivServer* server, CKivStatusList* status);
    [[nodiscard]] bool DeleteFromServer(const CKivNameType& form, CKivServer* server, uint32_t deleteOption,
        CKivStatusList* status);

    // ---- definition text ----
    // Reads a "field {" block into this field; the cursor ends on the block's "}" line (null,
    // or at the end, when the text ends first), or where a line failed.
    [[nodiscard]] bool ReadDefinitionBlock(char** cursor, int flag, CKivStatusList* status = nullptr);
    [[nodiscard]] bool ReadDefinitionBlock(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr);
    // The same, and where the block's first display line begins (the cursor's offset there, or
    // where the reading stopped when the block has none), for a reader of the display lines.
    [[nodiscard]] bool ReadDefinitionBlock(CKivTextCursor& cursor, int flag, CKivStatusList* status, std::size_t& displayStart);
    // The same, reading the display lines on the way into store (a form's, in store mode) for
    // the field's id. displayRead tells whether they all were: the store then holds what the
    // second pass would have read into it. Otherwise (a display line that does not read, an id
    // that changes after one, a block that fails) the store is as it was before the block, and
    // the second pass is still to run from displayStart.
    [[nodiscard]] bool ReadDefinitionBlock(CKivTextCursor& cursor, int flag, CKivStatusList* status, std::size_t& displayStart,
                                           CKivPropStore* store, bool& displayRead);
    // The second pass over the block at the cursor: its display-instance and display-prop
    // lines, into the form's store in store mode, else into the field's own list (reset
    // first unless keep is set). The cursor ends on the block's "}" line.
    [[nodiscard]] bool ReadDisplayDefinition(char** cursor, CKivStatusList& status, bool keep);
    [[nodiscard]] bool ReadDisplayDefinition(CKivTextCursor& cursor, CKivStatusList& status, bool keep);
    // The same from the block's first display line on, at the offset that ReadDefinitionBlock
    // gave for the block at the cursor: the lines before it are not walked again.
    [[nodiscard]] bool ReadDisplayDefinition(CKivTextCursor& cursor, CKivStatusList& status, bool keep, std::size_t displayStart);
    // The field's short header: "field {", id, data type, timestamp, its display instances
    // and "}".
    const char* GetDefinitionText();
    const char* GetCachedDefinitionText();
    // The whole block, which reads back as the same field.
    void WriteDefinition(CGNString& out);

protected:
    // Completes what the block's lines gave when the block ends, at its "}" line or at the end
    // of the text; false fails the block.
    [[nodiscard]] virtual bool EndDefinitionBlock(CKivStatusList* status);
    // The base keys of the line at the cursor, whose key (its number among the block's keys,
    // 0 for none) the caller has looked up.
    [[nodiscard]] bool ParseBaseLine(CKivTextCursor& cursor, std::string_view line, int key, CKivStatusList* status);
    // The same for a line that holds a key, at a sound cursor (kvffieldtext.cpp, inline there).
    [[nodiscard]] bool ParseBaseKeyLine(CKivTextCursor& cursor, std::string_view line, int key, CKivStatusList* status);
    // Appends the key lines of the field's class to a written block.
    virtual void WriteDefinitionLines(CGNString& out) const;
    // The store of the field's form in store mode, else null.
    CKivPropStore* GetStore() const;
    // The field's own display instances, made empty when it has none yet.
    CKivDispInstList& DispInstList();
    // The same to read, which makes nothing (readers may share the field across threads): an
    // empty list when it has none.
    const CKivDispInstList& DispInstList() const;

    std::unique_ptr<CGNString> m_defText;
    bool m_inCurrentView;
    bool m_hostFlag;
    CKivInternalId m_id;
    CKivFieldName<KIV_NAME_SIZE> m_name;
    int32_t m_kind;
    int32_t m_createMode;
    // Made on first use: a field of a form that keeps its display instances in the store has
    // none of its own.
    std::unique_ptr<CKivDispInstList> m_dispInstList;
    CGNString m_helpText;
    bool m_helpTextSet;
    int32_t m_timestamp;
    CKivSchema* m_schema;
    CKivServer* m_server;
    // Held once one of them is set: a field read from a form's text has none of them.
    std::unique_ptr<CKivFieldServerInfo> m_serverInfo;
    // Held once used, as the server part is.
    std::unique_ptr<CKivPermissionList> m_permissions;
    bool m_loaded;
    bool m_modified;
    uint32_t m_fieldOption;
    uint32_t m_singleViewId;

private:
    void CopyBase(const CKivBaseField& other);
    // The server part, made when it is missing.
    CKivFieldServerInfo& ServerInfo();
};

// The current value of a data field, held only once it is given one: a form's fields seldom
// have one. Until then it reads as a null value.
class CKivHeldValue
{
public:
    CKivHeldValue() = default;
    CKivHeldValue(const CKivHeldValue& other);
    CKivHeldValue& operator=(const CKivHeldValue& other);

    const CKivValueStruct& Get() const;
    void Set(const CKivValueStruct& value);
    // The value to change, made when it is missing.
    CKivValueStruct& Modify();

private:
    std::unique_ptr<CKivValueStruct> m_value;
};

// The selection names and numbers met while a definition block is read, held from the first of
// them on: most fields have none.
class CKivHeldSelection
{
public:
    CKivHeldSelection() = default;
    CKivHeldSelection(const CKivHeldSelection& other);
    CKivHeldSelection& operator=(const CKivHeldSelection& other);

    void Clear() { m_parts.reset(); }
    // Made empty when missing.
    CKivNameList& Names() { return Parts().names; }
    std::vector<uint32_t>& Numbers() { return Parts().numbers; }

private:
    struct CParts
    {
        CKivNameList names;
        std::vector<uint32_t> numbers;
    };
    CParts& Parts();

    std::unique_ptr<CParts> m_parts;
};

// A field that holds a value: its limit, option, a current and a default value, and the
// selection names and numbers met while its definition block is read.
class CKivDataField : public CKivBaseField
{
public:
    explicit CKivDataField(int32_t kind = KIV_FIELD_CHAR);
    CKivDataField(const CKivDataField& other) = default;
    CKivDataField& operator=(const CKivDataField& other) = default;
    ~CKivDataField() override;

    [[nodiscard]] CKivBaseField* Clone() const override;
    CKivDataField* AsDataField() override { return this; }
    using CKivBaseField::AsDataField;
    using CKivBaseField::ParseDefinitionLine;
    [[nodiscard]] bool ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status = nullptr) override;
    virtual int32_t GetOption() const { return m_option; }
    virtual void SetOption(int32_t option) { m_option = option; }

    const CKivValueStruct& GetValue() const { return m_value.Get(); }
    void SetValue(const CKivValueStruct& value) { m_value.Set(value); }
    const CKivValueStruct& GetDefaultValue() const { return m_defaultValue.Get(); }
    CKivValueStruct& GetDefaultValue() { return m_defaultValue.Modify(); }
    void SetDefaultValue(const CKivValueStruct& value) { m_defaultValue.Set(value); }
    const CKivFieldLimit& GetLimits() const { return m_limit; }
    CKivFieldLimit& GetLimits() { return m_limit; }
    void SetLimits(const CKivFieldLimit& limit) { m_limit = limit; }
    void SetLimitsFromApi(const KivFieldLimitStruct& limit) { m_limit.SetFromApi(limit); }

    // The value when it is not null, else the default value.
    const CKivValueStruct& GetValueOrDefault() const;
    // An empty text makes the value null; otherwise the text is parsed for the data type.
    void SetValueFromText(const CGNString& text);
    // False unless the kind is 1, 12 or 19; otherwise the limit's character-menu name.
    bool GetCharMenuName(CKivNameType& out) const;
    // Characters (kinds 1, 12): 0 without a limit, else its maximum length; diary: 0;
    // others: -1.
    int32_t GetMaxLength() const;

protected:
    void WriteDefinitionLines(CGNString& out) const override;

    CKivFieldLimit m_limit;
    int32_t m_option;
    CKivHeldValue m_value;
    // Held once given, like the value: most fields of a form have no default.
    CKivHeldValue m_defaultValue;
    CKivHeldSelection m_selection;

private:
    [[nodiscard]] bool ReadDefaultValue(std::string_view line);
    [[nodiscard]] bool EndDefinitionBlock(CKivStatusList* status) override;
    [[nodiscard]] bool BuildSelectionList(CKivStatusList* status);
};
