/*
 * Moves the data of workflow actions between client API records, definition text and objects that
 * own their values and can stand in core lists. Data comes in through setters, API records or, for
 * field assignments, push-fields entries and direct SQL, a text reader; it leaves through CopyTo.
 * The char** readers only wrap the cursor readers, which do the parsing and report into a status
 * list. Each default constructor hands the size of its API record to the base, and CopyTo clears
 * that many bytes before filling the target. CKivSQLStruct also keeps parts decoded from its
 * command, which must be dropped whenever the command changes.
 */
#include "objectmodel/definitions/kvfpayload.h"

#include <cstring>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/core/kvfmessagecatalog.h"
#include "objectmodel/core/kvftextcopy.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"

namespace {

// Key of the lines that continue an older direct-SQL command.
constexpr const char* kDirectSqlContinuation = "\n      direct-sql  : ";

// Before this definition version a direct-SQL command runs to the next backslash.
constexpr unsigned kCountedSqlLevel = 6;

// The false result lets a reader report and leave in one return statement.
bool Fail(CKivStatusList& status, int32_t number)
{
    status.AddStatus(number, CKivStatusStruct::kError);
    return false;
}

// Records number in status and fails the cursor.
bool Refuse(CKivStatusList& status, CKivTextCursor& cursor, int32_t number)
{
    Fail(status, number);
    return cursor.Fail(number);
}

} // namespace

// ---- CKivMessageStruct ----

CKivMessageStruct::CKivMessageStruct()
    : CKivListItemStruct(sizeof(KivMessageStruct))
    , m_type(0)
    , m_number(0)
    , m_paneFlag(false)
{
}

CKivMessageStruct::CKivMessageStruct(const CKivMessageStruct& other)
    : CKivListItemStruct(other)
    , m_type(other.m_type)
    , m_number(other.m_number)
    , m_text(KivCopyText(other.m_text.get()))
    , m_paneFlag(other.m_paneFlag)
{
}

// Takes over only the message's own members; the base part, with the record size, stays as the
// constructor set it.
CKivMessageStruct& CKivMessageStruct::operator=(const CKivMessageStruct& other)
{
    if (this != &other) {
        m_type = other.m_type;
        m_number = other.m_number;
        m_text = KivCopyText(other.m_text.get());
        m_paneFlag = other.m_paneFlag;
    }
    return *this;
}

bool CKivMessageStruct::SetFromApi(const KivMessageStruct* record)
{
    if (record == nullptr) {
        return false;
    }
    m_type = record->messageType;
    m_number = record->messageNum;
    // Any value but 0 counts as set, and CopyTo writes it back as 1: a record that came with 5
    // goes out with 1.
    m_paneFlag = record->usePromptingPane != 0;
    m_text = KivCopyText(record->messageText);
    // A record without text is no failure. When the copy fails, type, number and flag are already
    // the new ones and the text is null.
    return record->messageText == nullptr || m_text != nullptr;
}

void CKivMessageStruct::SetMessage(uint32_t type, uint32_t number)
{
    m_type = type;
    m_number = number;
    // With number 0 the catalogue is not asked and the text held so far stays, so a text set by
    // SetMessageText survives SetMessage(type, 0).
    if (number != 0) {
        CGNString text;
        CKivMessageCatalog::Instance()->GetMessageText(text, static_cast<int32_t>(number));
        m_text = KivCopyText(text);
    }
}

void CKivMessageStruct::SetMessageText(const char* text)
{
    m_text = KivCopyText(text);
}

// What is copied is source, not this object, which only supplies the type through the virtual
// call.
CKivListItemStruct* CKivMessageStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivMessageStruct>(source);
}

bool CKivMessageStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivMessageStruct*>(target);
    std::memset(record, 0, m_size);
    record->messageType = m_type;
    record->messageNum = m_number;
    // The record borrows the array: SetMessageText, an assignment or the end of this object frees
    // it, so the record must be used before that.
    record->messageText = m_text.get();
    record->usePromptingPane = m_paneFlag ? 1 : 0;
    return true;
}

// ---- CKivMacroParmStruct ----

CKivMacroParmStruct::CKivMacroParmStruct()
    : CKivListItemStruct(sizeof(KivMacroParmStruct))
{
}

void CKivMacroParmStruct::GetText(CGNString& out) const
{
    out = m_name.GetName();
    out += "/";
    out += m_value;
}

CKivListItemStruct* CKivMacroParmStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivMacroParmStruct>(source);
}

bool CKivMacroParmStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivMacroParmStruct*>(target);
    std::memset(record, 0, m_size);
    m_name.CopyTo(record->name);
    // The cast only suits the API's non-const member. The characters still belong to m_value, so
    // nobody may write or free them through the record, and SetValue ends their use.
    record->value = const_cast<char*>(m_value.CStr());
    return true;
}

// ---- CKivFieldAssignStruct ----

CKivFieldAssignStruct::CKivFieldAssignStruct()
    : CKivListItemStruct(sizeof(KivFieldAssignStruct))
{
}

// Delegating to the default constructor sets the record size first, which CopyTo later depends on.
CKivFieldAssignStruct::CKivFieldAssignStruct(const KivFieldAssignStruct& record)
    : CKivFieldAssignStruct()
{
    // A conversion cannot report a failure; the object is then left empty.
    static_cast<void>(SetFromApi(record));
}

CKivFieldAssignStruct::CKivFieldAssignStruct(const CKivFieldAssignStruct& other)
    : CKivListItemStruct(other)
    , m_fieldId(other.m_fieldId)
    , m_source(other.m_source)
{
}

CKivFieldAssignStruct& CKivFieldAssignStruct::operator=(const CKivFieldAssignStruct& other)
{
    if (this != &other) {
        m_fieldId = other.m_fieldId;
        m_source = other.m_source;
    }
    return *this;
}

bool CKivFieldAssignStruct::SetFromApi(const KivFieldAssignStruct& record)
{
    // The id is taken before the source is converted, so it is the new one even when false comes
    // back.
    m_fieldId.SetId(record.fieldId);
    return m_source.SetFromApi(&record.assignment);
}

bool CKivFieldAssignStruct::ReadDefinition(char** cursor, CKivStatusList& status, unsigned level)
{
    // A missing text gets its own error number here, before there is a cursor to fail; text that
    // is present but unreadable is reported by the cursor overload.
    if (cursor == nullptr || *cursor == nullptr) {
        return Fail(status, KIV_DEF_MISSING_TEXT);
    }
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status, level); });
}

bool CKivFieldAssignStruct::ReadDefinition(CKivTextCursor& cursor, CKivStatusList& status, unsigned level)
{
    // The id waits in a local until the source has been read too, so a failed read leaves
    // m_fieldId as it was.
    const uint32_t fieldId = cursor.ReadUInt32Field();
    if (!cursor.IsOk()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    // ReadText was given status and does its own reporting, so no second error is added here.
    if (!m_source.ReadText(cursor, status, level)) {
        return false;
    }
    m_fieldId.SetId(fieldId);
    return true;
}

CKivListItemStruct* CKivFieldAssignStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivFieldAssignStruct>(source);
}

bool CKivFieldAssignStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivFieldAssignStruct*>(target);
    std::memset(record, 0, m_size);
    record->fieldId = m_fieldId.GetId();
    // The source fills the nested part of the same record. When it has no API form, the field id
    // is already written, so a caller must go by the result and not by the record.
    return m_source.CopyTo(&record->assignment);
}

CKivFieldAssignList::CKivFieldAssignList(const KivFieldAssignList& list)
{
    // A conversion cannot report a failure; the object is then left empty.
    static_cast<void>(SetFromApi(list));
}

CKivFieldAssignList::CKivFieldAssignList(const CKivFieldAssignList& other)
    : CKivCoreList(other)
{
}

CKivFieldAssignList& CKivFieldAssignList::operator=(const CKivFieldAssignList& other)
{
    CKivCoreList::operator=(other);
    return *this;
}

// The old items go first, whatever the outcome. The list must therefore not be one that ToApi gave
// out for this same object, as its array is valid only while the items are unchanged. A null array
// counts as empty even when numItems is, say, 3, and gives true.
bool CKivFieldAssignList::SetFromApi(const KivFieldAssignList& list)
{
    Free(true);
    bool converted = true;
    for (uint32_t i = 0; list.fieldAssignList != nullptr && i < list.numItems; ++i) {
        CKivFieldAssignStruct item;
        // The call stands left of the && so that an earlier failure does not skip it. With three
        // entries of which the second fails, all three are still converted and added, and the
        // result is false.
        converted = item.SetFromApi(list.fieldAssignList[i]) && converted;
        converted = Add(item) && converted;
    }
    return converted;
}

// ---- CKivPushFieldsStruct ----

CKivPushFieldsStruct::CKivPushFieldsStruct()
    : CKivListItemStruct(sizeof(KivPushFieldsStruct))
{
}

CKivPushFieldsStruct::CKivPushFieldsStruct(const KivPushFieldsStruct& record)
    : CKivPushFieldsStruct()
{
    // A conversion cannot report a failure; the object is then left empty.
    static_cast<void>(SetFromApi(record));
}

CKivPushFieldsStruct::CKivPushFieldsStruct(const CKivPushFieldsStruct& other)
    : CKivListItemStruct(other)
    , m_target(other.m_target)
    , m_source(other.m_source)
{
}

CKivPushFieldsStruct& CKivPushFieldsStruct::operator=(const CKivPushFieldsStruct& other)
{
    if (this != &other) {
        m_target = other.m_target;
        m_source = other.m_source;
    }
    return *this;
}

bool CKivPushFieldsStruct::SetFromApi(const KivPushFieldsStruct& record)
{
    // Kept in a local so that the source is converted even when the target fails; a single && over
    // both calls would skip it.
    const bool target = m_target.SetFromApi(&record.field);
    return m_source.SetFromApi(&record.assign) && target;
}

bool CKivPushFieldsStruct::ReadDefinition(char** cursor, CKivStatusList& status, unsigned level)
{
    if (cursor == nullptr || *cursor == nullptr) {
        return Fail(status, KIV_DEF_MISSING_TEXT);
    }
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status, level); });
}

bool CKivPushFieldsStruct::ReadDefinition(CKivTextCursor& cursor, CKivStatusList& status, unsigned level)
{
    // The source begins where the target ends, so it is not read once the target has failed. The
    // target is read without the level, which matters only to the source. Unlike the field id of a
    // CKivFieldAssignStruct, it is read straight into the member, not held back until the source
    // succeeds.
    return m_target.ReadText(cursor, status) && m_source.ReadText(cursor, status, level);
}

CKivListItemStruct* CKivPushFieldsStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivPushFieldsStruct>(source);
}

bool CKivPushFieldsStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivPushFieldsStruct*>(target);
    std::memset(record, 0, m_size);
    // As in SetFromApi, both halves are written before the results are joined.
    const bool field = m_target.CopyTo(&record->field);
    return m_source.CopyTo(&record->assign) && field;
}

CKivPushFieldsList::CKivPushFieldsList(const KivPushFieldsList& list)
{
    // A conversion cannot report a failure; the object is then left empty.
    static_cast<void>(SetFromApi(list));
}

CKivPushFieldsList::CKivPushFieldsList(const CKivPushFieldsList& other)
    : CKivCoreList(other)
{
}

CKivPushFieldsList& CKivPushFieldsList::operator=(const CKivPushFieldsList& other)
{
    CKivCoreList::operator=(other);
    return *this;
}

// Follows the same rules as CKivFieldAssignList::SetFromApi: old items go first, a null array is
// empty, and a failing entry does not stop the later ones.
bool CKivPushFieldsList::SetFromApi(const KivPushFieldsList& list)
{
    Free(true);
    bool converted = true;
    for (uint32_t i = 0; list.pushFieldsList != nullptr && i < list.numItems; ++i) {
        CKivPushFieldsStruct item;
        converted = item.SetFromApi(list.pushFieldsList[i]) && converted;
        converted = Add(item) && converted;
    }
    return converted;
}

// ---- CKivSQLStruct ----

CKivSQLStruct::CKivSQLStruct()
    : CKivListItemStruct(sizeof(KivSQLStruct))
{
}

CKivSQLStruct::CKivSQLStruct(const KivSQLStruct& record)
    : CKivSQLStruct()
{
    m_server.SetName(record.server);
    // Set directly and not through SetCommand, as a new object has no decoded parts to drop.
    m_command = record.command;
}

CKivSQLStruct::CKivSQLStruct(const CKivSQLStruct& other)
    : CKivListItemStruct(other)
    , m_server(other.m_server)
    , m_command(other.m_command)
{
}

CKivSQLStruct& CKivSQLStruct::operator=(const CKivSQLStruct& other)
{
    if (this != &other) {
        m_server = other.m_server;
        // Goes through SetCommand so that parts decoded from the old command do not outlive it.
        SetCommand(other.m_command);
    }
    return *this;
}

// The one way to change the command of an existing object: m_parts must belong to m_command, so it
// is released and decoded again on the next request. References and pointers from the GetPart
// methods must not be kept across this call.
void CKivSQLStruct::SetCommand(const CGNString& command)
{
    m_command = command;
    m_parts.Release();
}

bool CKivSQLStruct::ReadDirectSql(char** cursor, CKivStatusList& status, unsigned level)
{
    if (cursor == nullptr || *cursor == nullptr) {
        return Fail(status, KIV_DEF_MISSING_TEXT);
    }
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [&](CKivTextCursor& text) { return ReadDirectSql(text, status, level); });
}

bool CKivSQLStruct::ReadDirectSql(CKivTextCursor& cursor, CKivStatusList& status, unsigned level)
{
    const std::string_view server = cursor.ReadCounted();
    // The length must stay below the size of the name buffer, which leaves a byte for the
    // terminator.
    if (!cursor.IsOk() || server.size() >= KIV_SERVER_NAME_SIZE) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    // The result is not looked at, so the separator after the server may be missing.
    cursor.Skip('\\');
    CGNString command;
    if (level >= kCountedSqlLevel) {
        // Here the count alone ends the command, so it may hold backslashes, which the older form
        // below cannot.
        const std::string_view text = cursor.ReadCounted();
        if (!cursor.IsOk()) {
            return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
        }
        command = KivTextOf(text);
    } else {
        // The older form: the command runs to the next backslash and is checked against its
        // count once its continuation lines are joined.
        const int32_t count = cursor.ReadInt32Field();
        // The field still holds the continuation keys, 21 characters each. "SELECT 1" broken after
        // "SELECT" comes as 29 characters; with the key removed it has 8, which is what the count
        // must say. Comparing before the removal would refuse every continued command.
        const std::string_view text = cursor.ReadField();
        if (!cursor.IsOk()) {
            return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
        }
        command = KivTextOf(text);
        command.Replace(kDirectSqlContinuation, "");
        if (command.GetLength() != count) {
            return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
        }
    }
    // Members change only from here on, so a refused text leaves the old server, command and parts
    // in place.
    m_server.SetName(KivTextOf(server));
    SetCommand(command);
    return true;
}

// Decodes on first use and keeps the result in the mutable m_parts. The const getters can
// therefore write to the object, and threads that share one need their own locking.
const CKivCommandParts& CKivSQLStruct::Parts() const
{
    if (!m_parts.IsHeld()) {
        // A command that does not decode has no parts: the command text alone stands.
        static_cast<void>(m_parts.Decode(m_command, 3));
    }
    return m_parts;
}

const CGNString& CKivSQLStruct::GetPartText() const
{
    return Parts().GetCommand();
}

// The getters count from 1 but GetNumber counts from 0, so the third number is index 2.
int32_t CKivSQLStruct::GetPartNumber1() const
{
    return Parts().GetNumber(0);
}

int32_t CKivSQLStruct::GetPartNumber2() const
{
    return Parts().GetNumber(1);
}

int32_t CKivSQLStruct::GetPartNumber3() const
{
    return Parts().GetNumber(2);
}

// Never null, as it is the address of a list inside m_parts; it holds until the command changes or
// the object ends.
const KivFieldValueList* CKivSQLStruct::GetPartList1() const
{
    return &Parts().GetList1();
}

const KivFieldValueList* CKivSQLStruct::GetPartList2() const
{
    return &Parts().GetList2();
}

void CKivSQLStruct::GetText(CGNString& out) const
{
    out = m_server.GetName();
    out += "-##-";
    out += m_command;
}

CKivListItemStruct* CKivSQLStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivSQLStruct>(source);
}

bool CKivSQLStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivSQLStruct*>(target);
    std::memset(record, 0, m_size);
    m_server.CopyTo(record->server);
    // Points into m_command, so the record is usable only until the next SetCommand.
    record->command = const_cast<char*>(m_command.CStr());
    return true;
}

// ---- CKivCommitChangesStruct ----

CKivCommitChangesStruct::CKivCommitChangesStruct()
    : CKivListItemStruct(sizeof(KivCommitChangesStruct))
{
}

CKivCommitChangesStruct::CKivCommitChangesStruct(const char* schema)
    : CKivCommitChangesStruct()
{
    m_schema.SetName(schema);
}

void CKivCommitChangesStruct::GetText(CGNString& out) const
{
    out = m_schema.GetName();
}

CKivListItemStruct* CKivCommitChangesStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivCommitChangesStruct>(source);
}

bool CKivCommitChangesStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    std::memset(target, 0, m_size);
    // The name is written at the very start of the target, with no cast to the record type. This
    // relies on the form name being the first member of KivCommitChangesStruct.
    return m_schema.CopyTo(target);
}
