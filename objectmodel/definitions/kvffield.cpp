/*
 * Turns kind numbers and client API data types into field objects, and holds the state and
 * behaviour shared by every field plus that of the plain data field. A definition passes through
 * data type, kind, reserved-id check and factory before its id, name, limit and default value are
 * put on the new object. Parts that many fields lack hang on owning pointers: writers make them on
 * first use, const readers get one shared empty part. Each display-property call asks afresh
 * whether the form's property store or the field's own instance list holds the properties, so the
 * schema must be set on the field before the store can answer.
 */
#include "objectmodel/definitions/kvffield.h"

#include <array>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvfcurr.h"
#include "objectmodel/definitions/kvffieldkinds.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvftable.h"
#include "platform/ncmn/gnassert.h"

namespace {

// IsPlainValueField leaves this id out whatever the kind of the field that has it.
constexpr uint32_t kStatusFieldId = 15;

const char* const kSource = "kvffield";

// A part that a field holds only once it is used: made empty when missing.
template <class Part>
Part& MadeOnUse(std::unique_ptr<Part>& part)
{
    if (part == nullptr) {
        part = std::make_unique<Part>();
    }
    // The reference holds only until the owning pointer is reset, as the assignments below do when
    // their source has no part.
    return *part;
}

// The same part for reading: one shared empty part stands for every missing one, and nothing is
// made, so that readers on several threads can share a field.
template <class Part>
const Part& HeldOrNone(const std::unique_ptr<Part>& part)
{
    // There is one such object for each part type, made at the first call that reaches it. A
    // caller must not keep the reference across a write to the field: the first write makes a
    // separate part, and the kept reference would go on reading the empty one.
    static const Part kNone;
    return part != nullptr ? *part : kNone;
}

// A copy of a part that may be missing.
template <class Part>
std::unique_ptr<Part> CopyOf(const std::unique_ptr<Part>& part)
{
    // The copy is a new object, so a change to one field's part never shows in the other's.
    return part != nullptr ? std::make_unique<Part>(*part) : nullptr;
}

}  // namespace

// ---- kinds and the factory ----

bool IsReservedFieldId(uint32_t fieldId)
{
    // Both ranges include their ends: 2199 is reserved, 2200 is not.
    return fieldId == 104 || fieldId == 112 || (fieldId >= 2000 && fieldId <= 2199) ||
           (fieldId >= 60000 && fieldId <= 60999);
}

bool IsPlainDataFieldKind(int32_t kind)
{
    // These must stay the same kinds as the CKivDataField group in CreateFieldOfKind.
    // KindForFieldId replaces any of them by KIV_FIELD_RESERVED, which is sound only while both
    // kinds are built from the same class.
    switch (kind) {
    case KIV_FIELD_CHAR:
    case KIV_FIELD_DIARY:
    case KIV_FIELD_ENUM:
    case KIV_FIELD_INTEGER:
    case KIV_FIELD_REAL:
    case KIV_FIELD_TIME:
    case KIV_FIELD_RESERVED:
    case KIV_FIELD_DECIMAL:
    case KIV_FIELD_TIME_OF_DAY:
        return true;
    default:
        return false;
    }
}

int32_t KindForFieldId(uint32_t fieldId, int32_t kind)
{
    // Id 112 with KIV_FIELD_CHAR or KIV_FIELD_INTEGER gives KIV_FIELD_RESERVED, while id 112 with
    // KIV_FIELD_DATE stays a date, because that kind is built from CKivDateField.
    return IsReservedFieldId(fieldId) && IsPlainDataFieldKind(kind) ? KIV_FIELD_RESERVED : kind;
}

// The kinds by data type: every data type that a kind comes from is below 64.
constexpr std::array<int8_t, 64> kKindsByDataType = [] {
    // The zero fill makes every data type without a pair read as KIV_FIELD_NONE.
    std::array<int8_t, 64> kinds{};
    for (const CKivCodePair& pair : kKivFieldKindDataTypes) {
        // The table is computed at compile time, so a pair whose data type does not fit the 64
        // entries stops the build instead of writing outside the array. The kinds are below 24 and
        // fit int8_t.
        kinds[pair.api] = static_cast<int8_t>(pair.ours);
    }
    return kinds;
}();

int32_t FieldKindFromApiDataType(uint32_t dataType)
{
    // The size test comes first because the data type is a caller's number and may be anything;
    // from 64 up it gives KIV_FIELD_NONE without touching the table.
    return dataType < kKindsByDataType.size() ? int32_t{kKindsByDataType[dataType]} : int32_t{KIV_FIELD_NONE};
}

uint32_t ApiDataTypeFromFieldKind(int32_t kind)
{
    // Kinds without a pair fall back to KIV_DATA_TYPE_NULL. Kind 12 is one of them, which is why
    // GetApiDataType answers for it before coming here.
    return KivCodeToApi(kKivFieldKindDataTypes, static_cast<uint32_t>(kind), KIV_DATA_TYPE_NULL);
}

CKivBaseField* CreateFieldOfKind(int32_t kind)
{
    CKivBaseField* field = nullptr;
    switch (kind) {
    case KIV_FIELD_CHAR:
    case KIV_FIELD_DIARY:
    case KIV_FIELD_ENUM:
    case KIV_FIELD_INTEGER:
    case KIV_FIELD_REAL:
    case KIV_FIELD_TIME:
    case KIV_FIELD_RESERVED:
    case KIV_FIELD_DECIMAL:
    case KIV_FIELD_TIME_OF_DAY:
        // The kind goes in through the constructor, not only through SetKind below, because the
        // constructor picks the starting limit by it: a real or decimal field begins with
        // precision -1.
        field = KivNew<CKivDataField>(kind);
        break;
    case KIV_FIELD_TRIM:
        field = KivNew<CKivTrimField>();
        break;
    case KIV_FIELD_CONTROL:
        field = KivNew<CKivControlField>();
        break;
    case KIV_FIELD_TABLE:
        field = KivNew<CKivTableField>();
        break;
    case KIV_FIELD_COLUMN:
        field = KivNew<CKivColumnField>();
        break;
    case KIV_FIELD_ATTACH:
        field = KivNew<CKivAttachField>();
        break;
    case KIV_FIELD_PAGE:
        field = KivNew<CKivPageField>();
        break;
    case KIV_FIELD_PAGE_HOLDER:
        field = KivNew<CKivPageHolderField>();
        break;
    case KIV_FIELD_ATTACH_POOL:
        field = KivNew<CKivAttachPoolField>();
        break;
    case KIV_FIELD_VIEW:
        field = KivNew<CKivViewField>();
        break;
    case KIV_FIELD_DISPLAY:
        field = KivNew<CKivDisplayField>();
        break;
    case KIV_FIELD_CURRENCY:
        field = KivNew<CKivCurrencyField>();
        break;
    case KIV_FIELD_DATE:
        field = KivNew<CKivDateField>();
        break;
    case KIV_FIELD_UNIT_MEASURE:
        field = KivNew<CKivUnitMeasureField>();
        break;
    case KIV_FIELD_BITMASK:
        field = KivNew<CKivBitmaskField>();
        break;
    default:
        // KIV_FIELD_NONE ends here too, so a data type without a kind makes no field.
        return nullptr;
    }
    if (field != nullptr) {
        // Set here for all classes alike, so the result has the requested kind whatever its
        // constructor chose.
        field->SetKind(kind);
    }
    return field;
}

CKivBaseField* CreateFieldFromApiDefinition(uint32_t dataType, uint32_t fieldId, const char* name,
    const KivFieldLimitStruct* limit, const KivValueStruct* defaultValue)
{
    // The reserved-id check must come before the factory, since it decides the kind that the
    // object is built with. The character data type with id 2000 gives kind 1, then 12. A null
    // result means either a data type without a kind or no memory.
    CKivBaseField* field = CreateFieldOfKind(KindForFieldId(fieldId, FieldKindFromApiDataType(dataType)));
    if (field == nullptr) {
        return nullptr;
    }
    field->SetId(fieldId);
    if (name != nullptr) {
        field->SetName(name);
    }
    if (limit != nullptr) {
        // The first class that fits takes the limit; for a field of a class not named in this
        // chain the limit is passed over.
        if (CKivDataField* data = field->AsDataField()) {
            data->SetLimitsFromApi(*limit);
        } else if (CKivAttachField* attach = field->AsAttachField()) {
            attach->GetAttachLimit().SetFromApi(*limit);
        } else if (CKivTableField* table = field->AsTableField(); table != nullptr &&
                   limit->dataType == KIV_DATA_TYPE_TABLE) {
            // A query part that has no qualifier form is left out; the rest of the limit stands.
            static_cast<void>(table->SetLimitFromApi(limit->u.tableLimits));
        } else if (CKivColumnField* column = field->AsColumnField(); column != nullptr &&
                   limit->dataType == KIV_DATA_TYPE_COLUMN) {
            // The record's data type tells which member of u it carries, so a limit of another
            // type is left unread instead of being taken for column limits.
            column->SetLimitFromApi(limit->u.columnLimits);
        }
    }
    if (defaultValue != nullptr) {
        if (CKivDataField* data = field->AsDataField()) {
            // The non-const GetDefaultValue makes the held value, so it is called only when there
            // is a default to store. A default given for a field that is not a data field is
            // dropped.
            data->GetDefaultValue().SetFromApiValue(defaultValue);
        }
    }
    return field;
}

// ---- CKivHeldValue ----

CKivHeldValue::CKivHeldValue(const CKivHeldValue& other)
    : m_value(CopyOf(other.m_value))
{
}

CKivHeldValue& CKivHeldValue::operator=(const CKivHeldValue& other)
{
    if (this != &other) {
        if (other.m_value == nullptr) {
            // Dropping the object, not just nulling it, keeps the copy as light as its source.
            m_value.reset();
        } else {
            Set(*other.m_value);
        }
    }
    return *this;
}

const CKivValueStruct& CKivHeldValue::Get() const
{
    // Before the first Set or Modify this is the shared null value, so a reference taken then does
    // not follow later changes.
    return HeldOrNone(m_value);
}

void CKivHeldValue::Set(const CKivValueStruct& value)
{
    // An object already held is assigned in place, which keeps references from earlier Get and
    // Modify calls good and saves an allocation.
    if (m_value != nullptr) {
        *m_value = value;
    } else {
        m_value = std::make_unique<CKivValueStruct>(value);
    }
}

CKivValueStruct& CKivHeldValue::Modify()
{
    // The call alone makes the value, even when the caller then writes nothing; code that only
    // reads should use Get.
    return MadeOnUse(m_value);
}

// ---- CKivHeldSelection ----

CKivHeldSelection::CKivHeldSelection(const CKivHeldSelection& other)
    : m_parts(CopyOf(other.m_parts))
{
}

CKivHeldSelection& CKivHeldSelection::operator=(const CKivHeldSelection& other)
{
    if (this != &other) {
        if (other.m_parts == nullptr) {
            m_parts.reset();
        } else {
            // Parts makes the target when it is missing, so one assignment serves both an empty
            // and a filled target.
            Parts() = *other.m_parts;
        }
    }
    return *this;
}

CKivHeldSelection::CParts& CKivHeldSelection::Parts()
{
    return MadeOnUse(m_parts);
}

// ---- CKivBaseField ----

CKivBaseField::CKivBaseField()
    : CKivBaseField(KIV_FIELD_NONE)
{
}

CKivBaseField::CKivBaseField(int32_t kind)
    : m_inCurrentView(false)
    , m_hostFlag(false)
    , m_kind(kind)
    , m_createMode(0)
    , m_helpTextSet(false)
    , m_timestamp(0)
    , m_schema(nullptr)
    , m_server(nullptr)
    , m_loaded(false)
    , m_modified(false)
    , m_fieldOption(0)
    , m_singleViewId(0)
{
}

CKivBaseField::CKivBaseField(const CKivBaseField& other)
    : CKivBaseField(other.m_kind)
{
    // The constructor delegated to has already given every plain member a value, so CopyBase
    // starts from a complete object.
    CopyBase(other);
}

CKivBaseField& CKivBaseField::operator=(const CKivBaseField& other)
{
    if (this != &other) {
        CopyBase(other);
    }
    return *this;
}

CKivBaseField::~CKivBaseField() = default;

void CKivBaseField::CopyBase(const CKivBaseField& other)
{
    // The text cache is rebuilt on demand.
    m_defText.reset();
    // Members are copied one by one, so a member added to the class must be added here as well, or
    // copies, assignments and clones lose it silently.
    m_inCurrentView = other.m_inCurrentView;
    m_hostFlag = other.m_hostFlag;
    m_id = other.m_id;
    m_name = other.m_name;
    m_kind = other.m_kind;
    m_createMode = other.m_createMode;
    m_fieldOption = other.m_fieldOption;
    if (other.m_dispInstList != nullptr) {
        // The source is const, so its list is read without being made; only the target's list is
        // made on demand.
        DispInstList() = other.DispInstList();
    } else {
        m_dispInstList.reset();
    }
    m_helpText = other.m_helpText;
    m_helpTextSet = other.m_helpTextSet;
    m_timestamp = other.m_timestamp;
    // Both pointers are shared with the source and not owned: the destructor releases neither, and
    // the schema and server must outlive the copy as well.
    m_schema = other.m_schema;
    m_server = other.m_server;
    m_serverInfo = CopyOf(other.m_serverInfo);
    m_permissions = CopyOf(other.m_permissions);
    // The copy counts as loaded or modified just as its source does, so a caller that wants a new
    // field from a copy has to reset these marks and the id.
    m_loaded = other.m_loaded;
    m_modified = other.m_modified;
    m_singleViewId = other.m_singleViewId;
}

bool CKivBaseField::LinkToFieldList(CKivBaseFieldList*, void*)
{
    return true;
}

CKivBaseField* CKivBaseField::CloneBase() const
{
    CKivBaseField* field = CreateFieldOfKind(m_kind);
    // The assignment is the one of CKivBaseField and is not virtual: limits, values and other
    // parts of a derived class stay as the factory made them. Clone is the call that copies those
    // too.
    if (field != nullptr) {
        *field = *this;
    }
    return field;
}

CKivDispInstList& CKivBaseField::DispInstList()
{
    return MadeOnUse(m_dispInstList);
}

const CKivDispInstList& CKivBaseField::DispInstList() const
{
    return HeldOrNone(m_dispInstList);
}

CKivPermissionList& CKivBaseField::GetPermissions()
{
    return MadeOnUse(m_permissions);
}

const CKivPermissionList& CKivBaseField::GetPermissions() const
{
    return HeldOrNone(m_permissions);
}

CKivFieldServerInfo& CKivBaseField::ServerInfo()
{
    return MadeOnUse(m_serverInfo);
}

// An empty text or name set on a field without a server part leaves it without one.
void CKivBaseField::SetSavedName(const char* name)
{
    // Once the server part exists an empty name is written as well, so a name set earlier can
    // still be cleared. The other setters of this group follow the same rule.
    if (m_serverInfo != nullptr || (name != nullptr && name[0] != '\0')) {
        ServerInfo().savedName.SetName(name);
    }
}

void CKivBaseField::SetServerName(const char* name)
{
    if (m_serverInfo != nullptr || (name != nullptr && name[0] != '\0')) {
        ServerInfo().serverName.SetName(name);
    }
}

void CKivBaseField::SetUserName1(const CKivNameType& name)
{
    if (m_serverInfo != nullptr || !name.IsEmpty()) {
        ServerInfo().userName1.SetName(name.GetName());
    }
}

void CKivBaseField::SetUserName2(const char* name)
{
    if (m_serverInfo != nullptr || (name != nullptr && name[0] != '\0')) {
        ServerInfo().userName2.SetName(name);
    }
}

namespace {

const CGNString& EmptyText()
{
    static const CGNString empty;
    return empty;
}

}  // namespace

const CGNString& CKivBaseField::GetChangeDiary() const
{
    // Without a server part this is the shared empty text; the reference must not be kept across
    // SetChangeDiary, which may make the part and store the diary there.
    return m_serverInfo != nullptr ? m_serverInfo->changeDiary : EmptyText();
}

void CKivBaseField::SetChangeDiary(const CGNString& diary)
{
    if (m_serverInfo != nullptr || !diary.IsEmpty()) {
        ServerInfo().changeDiary = diary;
    }
}

const CGNString& CKivBaseField::GetDiaryEntry() const
{
    return m_serverInfo != nullptr ? m_serverInfo->diaryEntry : EmptyText();
}

void CKivBaseField::SetDiaryEntry(const CGNString& entry)
{
    if (m_serverInfo != nullptr || !entry.IsEmpty()) {
        ServerInfo().diaryEntry = entry;
    }
}

void CKivBaseField::SetHelpText(const CGNString& text)
{
    m_helpText = text;
    // Set even for an empty text, so that HasHelpText tells a help text known to be empty from one
    // never given.
    m_helpTextSet = true;
}

void CKivBaseField::SetDispInstFromApi(KivDisplayInstanceList list)
{
    // The API list is converted in full first, then replaces the field's own list as a whole. In
    // store mode the property getters do not look at that list.
    const CKivDispInstList read(list);
    DispInstList() = read;
}

uint32_t CKivBaseField::GetApiDataType() const
{
    // A field made kind 12 by its reserved id answers as character here, also when its definition
    // came with another plain data type.
    return m_kind == KIV_FIELD_RESERVED ? KIV_DATA_TYPE_CHAR : ApiDataTypeFromFieldKind(m_kind);
}

bool CKivBaseField::IsValueField()
{
    return m_kind == KIV_FIELD_ATTACH || AsDataField() != nullptr;
}

bool CKivBaseField::IsPlainValueField()
{
    return IsValueField() && m_kind != KIV_FIELD_ATTACH && m_kind != KIV_FIELD_DIARY &&
           GetFieldId() != kStatusFieldId;
}

bool CKivBaseField::IsNumericOrTimeField() const
{
    switch (m_kind) {
    case KIV_FIELD_INTEGER:
    case KIV_FIELD_REAL:
    case KIV_FIELD_TIME:
    case KIV_FIELD_DECIMAL:
    case KIV_FIELD_CURRENCY:
    case KIV_FIELD_DATE:
    case KIV_FIELD_TIME_OF_DAY:
        return true;
    default:
        return false;
    }
}

bool CKivBaseField::HasMenu()
{
    // These two answer yes without a look at the limit; for other fields only a menu name in the
    // limit counts.
    if (IsReservedFieldId(GetFieldId()) || m_kind == KIV_FIELD_CURRENCY) {
        return true;
    }
    CKivNameType menu;
    const CKivDataField* data = AsDataField();
    // GetCharMenuName is false for kinds other than 1, 12 and 19, so an integer field ends here
    // with no menu, as does a character field whose menu name is empty.
    return data != nullptr && data->GetCharMenuName(menu) && !menu.IsEmpty();
}

// ---- display properties ----

CKivPropStore* CKivBaseField::GetStore() const
{
    // Nothing is cached, so a change of the schema or its display mode counts from the next call
    // on. A field without a schema, or whose form is in store mode but gives no store, works on
    // its own list.
    return m_schema != nullptr && m_schema->GetDisplayMode() == KIV_DISPLAY_IN_STORE ? m_schema->GetPropStore()
                                                                                      : nullptr;
}

bool CKivBaseField::IsInStoreMode() const
{
    return GetStore() != nullptr;
}

int CKivBaseField::GetPropTextCopy(uint32_t viewId, uint32_t propertyId, char** out)
{
    if (const CKivPropStore* store = GetStore()) {
        // The store is shared by the form's fields and is asked by field id, so the id must be set
        // before any property call; the field's own list needs no id.
        return store->GetPropTextCopy(GetFieldId(), viewId, propertyId, out);
    }
    // In this non-const method the call makes an empty list when there is none. Unlike the const
    // readers, the property getters therefore must not run on a field shared between threads.
    return DispInstList().GetPropTextCopy(viewId, propertyId, out);
}

int CKivBaseField::GetPropText(uint32_t viewId, uint32_t propertyId, char* buffer, int size)
{
    if (const CKivPropStore* store = GetStore()) {
        return store->GetPropText(GetFieldId(), viewId, propertyId, buffer, size);
    }
    return DispInstList().GetPropText(viewId, propertyId, buffer, size);
}

int CKivBaseField::GetPropLong(uint32_t viewId, uint32_t propertyId, int32_t* out)
{
    if (const CKivPropStore* store = GetStore()) {
        return store->GetPropLong(GetFieldId(), viewId, propertyId, out);
    }
    // The list takes a reference, so a null pointer has to be turned away before it is
    // dereferenced.
    return out != nullptr ? DispInstList().GetPropLong(viewId, propertyId, *out) : KIV_PROP_FAILED;
}

int CKivBaseField::GetPropULong(uint32_t viewId, uint32_t propertyId, uint32_t* out)
{
    if (const CKivPropStore* store = GetStore()) {
        return store->GetPropULong(GetFieldId(), viewId, propertyId, out);
    }
    return out != nullptr ? DispInstList().GetPropULong(viewId, propertyId, *out) : KIV_PROP_FAILED;
}

int CKivBaseField::GetPropCoords(uint32_t viewId, uint32_t propertyId, CKivCoordList& out)
{
    if (const CKivPropStore* store = GetStore()) {
        return store->GetPropCoords(GetFieldId(), viewId, propertyId, out);
    }
    return DispInstList().GetPropCoords(viewId, propertyId, out);
}

int CKivBaseField::GetPropBytes(uint32_t viewId, uint32_t propertyId, CKivByteList& out)
{
    if (const CKivPropStore* store = GetStore()) {
        return store->GetPropBytes(GetFieldId(), viewId, propertyId, out);
    }
    return DispInstList().GetPropBytes(viewId, propertyId, out);
}

int CKivBaseField::SetPropLong(uint32_t viewId, uint32_t propertyId, int32_t value)
{
    if (CKivPropStore* store = GetStore()) {
        // The store answers with a bool, which is mapped to the same result codes that the other
        // setters use.
        return store->SetPropLong(GetFieldId(), viewId, propertyId, value) ? KIV_PROP_STORED : KIV_PROP_FAILED;
    }
    return DispInstList().SetPropLong(viewId, propertyId, value);
}

int CKivBaseField::SetPropCoords(uint32_t viewId, uint32_t propertyId, const CKivCoordList& coords)
{
    if (CKivPropStore* store = GetStore()) {
        return store->SetPropCoords(GetFieldId(), viewId, propertyId, coords) ? KIV_PROP_STORED : KIV_PROP_FAILED;
    }
    KivCoordList list{};
    // A view of the list's own points, which cannot fail.
    static_cast<void>(coords.CopyTo(&list));
    return DispInstList().SetPropCoords(viewId, propertyId, &list);
}

int CKivBaseField::SetPropText(uint32_t viewId, uint32_t propertyId, const char* text)
{
    // The store keeps no texts that can change: nothing is written.
    if (GetStore() != nullptr) {
        return KIV_PROP_FAILED;
    }
    return DispInstList().SetPropText(viewId, propertyId, text);
}

bool CKivBaseField::HasViewInstance(uint32_t viewId)
{
    if (const CKivPropStore* store = GetStore()) {
        return store->HasView(GetFieldId(), viewId);
    }
    return DispInstList().HasInstance(viewId);
}

CKivDispInstList& CKivBaseField::GetDispInstList()
{
    if (IsInStoreMode()) {
        // The report does not end the call: the caller still gets the field's own list, which may
        // be one made empty just now.
        CGN_REPORT(kSource);
    }
    return DispInstList();
}

const CKivDispInstList& CKivBaseField::GetDispInstList() const
{
    if (IsInStoreMode()) {
        CGN_REPORT(kSource);
    }
    return DispInstList();
}

void CKivBaseField::SetCurrentView(uint32_t viewId)
{
    if (IsInStoreMode()) {
        // In store mode the field keeps only this flag; no instance of its own list is selected.
        m_inCurrentView = HasViewInstance(viewId);
        return;
    }
    // For a view the field has no instance in, say 7, the flag becomes false and the call below
    // with 0 clears the list's current instance, so flag and list agree.
    m_inCurrentView = DispInstList().SetCurrentInstance(viewId);
    if (!m_inCurrentView) {
        // View 0 makes no instance current, which is the point; it answers false for that.
        static_cast<void>(DispInstList().SetCurrentInstance(0));
    }
}

// ---- CKivDataField ----

CKivDataField::CKivDataField(int32_t kind)
    : CKivBaseField(kind)
    , m_option(KIV_FIELD_OPTION_OPTIONAL)
{
    // This runs only at construction. A later SetKind does not redo it, so the kind must be right
    // when the object is made.
    switch (kind) {
    case KIV_FIELD_REAL:
        m_limit.SetRealPrecision(-1);
        break;
    case KIV_FIELD_DECIMAL:
        m_limit.SetDecimalPrecision(-1);
        break;
    case KIV_FIELD_CURRENCY:
        m_limit.InitCurrencyLimit();
        break;
    default:
        break;
    }
}

CKivDataField::~CKivDataField() = default;

CKivBaseField* CKivDataField::Clone() const
{
    // The copy constructor brings along the kind, limit, option, values and selection, so no
    // SetKind is needed afterwards.
    return KivNew<CKivDataField>(*this);
}

const CKivValueStruct& CKivDataField::GetValueOrDefault() const
{
    const CKivValueStruct& value = m_value.Get();
    // When neither value is given the result is still a null value, so callers have to test for
    // null. The reference points into the field or to the shared null value.
    return value.IsNull() ? m_defaultValue.Get() : value;
}

void CKivDataField::SetValueFromText(const CGNString& text)
{
    if (text.IsEmpty()) {
        m_value.Modify().SetNull();
    } else {
        // The text is read by the data type of the field's kind, so a field of kind 12 takes it as
        // character text.
        m_value.Modify().SetFromString(static_cast<int>(GetApiDataType()), text);
    }
}

bool CKivDataField::GetCharMenuName(CKivNameType& out) const
{
    if (m_kind != KIV_FIELD_CHAR && m_kind != KIV_FIELD_RESERVED && m_kind != KIV_FIELD_CURRENCY) {
        // out is left untouched for these kinds, so its content means something only after a true
        // result.
        return false;
    }
    return m_limit.GetCharMenuName(out);
}

int32_t CKivDataField::GetMaxLength() const
{
    switch (m_kind) {
    case KIV_FIELD_CHAR:
    case KIV_FIELD_RESERVED:
        // A limit whose data type is still null was never given and counts as 0. A character field
        // with a limit of 30 gives 30, one without gives 0, and an integer field gives -1, so
        // callers must keep 0 and -1 apart.
        return m_limit.GetDataType() == KIV_DATA_TYPE_NULL ? 0 : m_limit.GetMaxLength();
    case KIV_FIELD_DIARY:
        return 0;
    default:
        return -1;
    }
}
