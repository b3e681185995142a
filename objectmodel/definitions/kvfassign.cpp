/*
 * Converts field assignments between three shapes: the counted, backslash-separated definition
 * text, the C API records, and a tree of objects that own their data. An assignment holds one
 * payload whose kind picks the reader or the copier. Arithmetic and function payloads hold further
 * assignments, so reading and copying recurse through them. Text errors go both to the status list
 * and to the cursor, and a failed read leaves the assignment empty. Records filled by the copy-out
 * methods borrow memory from the objects, so they are usable only while the objects stay alive and
 * unchanged.
 */
#include "objectmodel/definitions/kvfassign.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/core/kvfmemory.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"

namespace {

// The API's status history record carries an enum value and an index but no field id, so both
// readers set this id themselves.
constexpr uint32_t kStatHistoryFieldId = 15;
constexpr uint32_t kDefaultMultiMatch = KIV_MULTI_MATCH_OPTION_4;
// Used for a new SQL part and for an API code the table lacks. Text with such a code gets
// kDefaultMultiMatch instead.
constexpr uint32_t kSqlDefaultMultiMatch = KIV_MULTI_MATCH_OPTION_3;
// The text writes a kind as this base plus the kind, so 102 stands for kind 2.
constexpr uint32_t kKindCodeBase = 100;

const char* const kSource = "kvfassign";

// The result is always false, so a caller can record the error and return in one statement.
bool Fail(CKivStatusList& status, int32_t number)
{
    status.AddStatus(number, CKivStatusStruct::kError);
    return false;
}

// ---- code tables (the definition text and the API share the codes) ----

uint32_t FieldTagFromApi(uint32_t tag, bool* known)
{
    *known = KivCodeIsKnown(kKivAssignFieldTags, tag);
    // An unlisted tag is turned into the plain field tag, so the result alone can't tell a real
    // field tag from an unknown one. Callers have to look at known.
    return KivCodeFromApi(kKivAssignFieldTags, tag, KIV_ASSIGN_FIELD_TAG_FIELD);
}

uint32_t FieldTagToApi(uint32_t tag)
{
    return KivCodeToApi(kKivAssignFieldTags, tag, KIV_OPERAND_FIELD);
}

// Both tags keep their field id inside the currency part and leave m_fieldId alone, so code that
// needs the id must test for both.
bool IsCurrencyTag(uint32_t tag)
{
    return tag == KIV_ASSIGN_FIELD_TAG_CURRENCY || tag == KIV_ASSIGN_FIELD_TAG_CURRENCY_56;
}

uint32_t NoMatchFromApi(uint32_t code)
{
    return KivCodeFromApi(kKivNoMatchCodes, code, KIV_NO_MATCH_OPTION_1);
}

uint32_t NoMatchToApi(uint32_t option)
{
    return KivCodeToApi(kKivNoMatchCodes, option, 1);
}

uint32_t MultiMatchFromApi(uint32_t code)
{
    return KivCodeFromApi(kKivMultiMatchCodes, code, kDefaultMultiMatch);
}

uint32_t MultiMatchToApi(uint32_t option)
{
    return KivCodeToApi(kKivMultiMatchCodes, option, 4);
}

// The SQL part's multiple-match option read from text; the API adds its own rule for 4.
uint32_t SqlMultiMatchFromText(uint32_t code)
{
    return KivCodeFromApi(kKivSqlMultiMatchCodes, code, kDefaultMultiMatch);
}

// Code 4 is decided before the table is asked and gives kDefaultMultiMatch. Any other code the
// table lacks gives kSqlDefaultMultiMatch.
uint32_t SqlMultiMatchFromApi(uint32_t code)
{
    return code == 4 ? kDefaultMultiMatch : KivCodeFromApi(kKivSqlMultiMatchCodes, code, kSqlDefaultMultiMatch);
}

uint32_t ArithFromApi(uint32_t code)
{
    return KivCodeFromApi(kKivArithOpCodes, code, KIV_ARITH_OP_ADD);
}

// ---- reading ----

// Records number in status and fails the cursor.
bool Refuse(CKivStatusList& status, CKivTextCursor& cursor, int32_t number)
{
    Fail(status, number);
    return cursor.Fail(number);
}

// A counted text, and the backslash after it when one stands there.
bool ReadCounted(CKivTextCursor& cursor, CGNString& out)
{
    // The count, not a separator, ends the text, so the text may itself contain backslashes. The
    // backslash after it is optional here; callers that need one must check for it themselves.
    const std::string_view text = cursor.ReadCounted();
    if (!cursor.IsOk()) {
        return false;
    }
    out = KivTextOf(text);
    cursor.Skip('\\');
    return true;
}

// A counted name for a fixed buffer of size bytes; a name that does not fit is refused.
template <class Name>
bool ReadCountedName(CKivTextCursor& cursor, Name& name, std::size_t size)
{
    CGNString text;
    // The comparison is >= because the buffer also needs its terminating zero: a size of 31 takes
    // names of up to 30 characters. Failure is marked only in the cursor, so the caller has to add
    // the status entry.
    if (!ReadCounted(cursor, text) || static_cast<std::size_t>(text.GetLength()) >= size) {
        return cursor.Fail();
    }
    name.SetName(text);
    return true;
}

// Runs a reader of another class that reports its own errors into status; one that fails
// without a word is reported as malformed.
template <class Reader>
bool ReadReported(CKivStatusList& status, CKivTextCursor& cursor, Reader reader)
{
    // The count tells whether the reader explained its failure. If it was 2 before and is still 2
    // after, a malformed-text entry is added; if it is 3, the reader's own entry stands alone.
    const int before = status.GetCount();
    if (reader()) {
        return true;
    }
    if (status.GetCount() == before) {
        Fail(status, KIV_DEF_MALFORMED_TEXT);
    }
    return cursor.Fail();
}

// Gives the API a null pointer for an empty text. Otherwise the pointer leads into the string
// itself, so it must not be freed by the receiver and lasts only as long as the string is
// unchanged.
char* TextOrNull(const CGNString& text)
{
    return text.IsEmpty() ? nullptr : const_cast<char*>(text.CStr());
}

} // namespace

// ---- CKivCommandParts ----

CKivCommandParts::CKivCommandParts()
    : m_numbers{}
    , m_lists{}
    , m_held(false)
{
}

// The two lists are plain API structures without destructors, so their contents have to be
// released by hand.
CKivCommandParts::~CKivCommandParts()
{
    Release();
}

// Returns the object to its undecoded state: empty command, zero numbers, empty lists. Decode runs
// it first and again when it fails late, so a half-decoded command is not left behind. Only what
// the lists point to may be freed, as the lists themselves are members.
void CKivCommandParts::Release()
{
    m_command.Empty();
    std::memset(m_numbers, 0, sizeof m_numbers);
    ClientApiFreeFieldValueList(&m_lists[0], false);
    ClientApiFreeFieldValueList(&m_lists[1], false);
    m_held = false;
}

// An index out of range reads as 0, and so does each number while nothing is decoded, so 0 does
// not prove that a command was decoded.
int32_t CKivCommandParts::GetNumber(int index) const
{
    return index >= 0 && index < kMaxNumbers ? m_numbers[index] : 0;
}

// Splits a command text into a leading number, a counted command, numberCount numbers and two
// counted lists, each followed by a backslash. SQL commands have 3 numbers and process commands 5.
// The result is true, and IsHeld is set, only when the whole layout was found.
bool CKivCommandParts::Decode(const char* text, int numberCount)
{
    Release();
    if (text == nullptr || numberCount < 0 || numberCount > kMaxNumbers) {
        return false;
    }
    CKivTextCursor cursor(text);
    // The leading number; a text of the "@server:" form reads as 0.
    if (cursor.ReadInt32Field() < 0 || !cursor.IsOk()) {
        return false;
    }
    // The command is counted, so it may hold backslashes (paths); the numbers follow the
    // separator after it.
    const std::string_view command = cursor.ReadCounted();
    // Nothing has been stored since the Release above, so this early return needs no clean-up. The
    // later ones do.
    if (!cursor.IsOk() || !cursor.Skip('\\')) {
        return false;
    }
    m_command = KivTextOf(command);
    for (int i = 0; i < numberCount; ++i) {
        m_numbers[i] = cursor.ReadInt32Field();
    }
    // One test after the loop covers all the numbers, because a failed read leaves its error in
    // the cursor. Numbers already stored are cleared again.
    if (!cursor.IsOk()) {
        Release();
        return false;
    }
    // Both lists must be present in the text, and the separator is required after the second one
    // too.
    for (KivFieldValueList& list : m_lists) {
        const std::string_view encoding = cursor.ReadCounted();
        if (!cursor.IsOk() || !cursor.Skip('\\')) {
            Release();
            return false;
        }
        // The decoder reads exactly the counted bytes; what it refuses leaves the list empty.
        CKivTextCursor listText(encoding.data(), encoding.size());
        // A list that can't be decoded does not fail the command. Running out of memory is
        // reported, but decoding still goes on and the parts end up held.
        if (DecodeFieldValueList(listText, &list) == KIV_MSG_NO_MEMORY) {
            CGN_REPORT(kSource);
        }
    }
    m_held = true;
    return true;
}

// ---- CKivAssignFieldStruct ----

CKivAssignFieldStruct::CKivAssignFieldStruct()
    : m_noMatch(0)
    , m_multiMatch(kDefaultMultiMatch)
    , m_tag(KIV_ASSIGN_FIELD_TAG_FIELD)
{
}

// The qualifier is copied deeply. The API currency record is left out, because it belongs to the
// object whose CopyTo created it and is pointed to by the record filled there.
CKivAssignFieldStruct::CKivAssignFieldStruct(const CKivAssignFieldStruct& other)
    : m_server(other.m_server)
    , m_schema(other.m_schema)
    , m_qualifier(other.m_qualifier != nullptr ? std::make_unique<CKivQualifierStruct>(*other.m_qualifier) : nullptr)
    , m_noMatch(other.m_noMatch)
    , m_multiMatch(other.m_multiMatch)
    , m_tag(other.m_tag)
    , m_fieldId(other.m_fieldId)
    , m_statHistory(other.m_statHistory)
    , m_currencyPart(other.m_currencyPart)
{
}

CKivAssignFieldStruct& CKivAssignFieldStruct::operator=(const CKivAssignFieldStruct& other)
{
    if (this != &other) {
        m_server = other.m_server;
        m_schema = other.m_schema;
        SetQualifier(other.m_qualifier.get());
        m_noMatch = other.m_noMatch;
        m_multiMatch = other.m_multiMatch;
        m_tag = other.m_tag;
        m_fieldId = other.m_fieldId;
        m_statHistory = other.m_statHistory;
        m_currencyPart = other.m_currencyPart;
        // A record filled earlier by CopyTo points to this currency part, so that record must not
        // be used after an assignment.
        m_apiCurrencyPart.reset();
    }
    return *this;
}

CKivAssignFieldStruct::~CKivAssignFieldStruct() = default;

// The schema name "*" stands for any form; the comparison is exact, so a longer name that starts
// with the star does not count.
bool CKivAssignFieldStruct::IsAnyForm() const
{
    return std::strcmp(m_schema.GetName(), "*") == 0;
}

void CKivAssignFieldStruct::SetQualifier(const CKivQualifierStruct* qualifier)
{
    // The new copy is built before the old qualifier is dropped, so the argument may be the
    // qualifier this object already holds. Null removes it.
    m_qualifier = qualifier != nullptr ? std::make_unique<CKivQualifierStruct>(*qualifier) : nullptr;
}

// Reads the id from where the tag put it. For the currency tags m_fieldId was not set and holds no
// useful value.
uint32_t CKivAssignFieldStruct::GetFieldId() const
{
    return IsCurrencyTag(m_tag) ? m_currencyPart.GetFirst() : m_fieldId.GetId();
}

// Starts from a default object, so nothing of an earlier content survives. On a false result the
// object may still be partly filled; CKivAssignStruct drops it in that case.
bool CKivAssignFieldStruct::SetFromApi(const KivAssignFieldStruct* record)
{
    *this = CKivAssignFieldStruct();
    if (record == nullptr) {
        return false;
    }
    bool known = false;
    m_tag = FieldTagFromApi(record->tag, &known);
    m_noMatch = NoMatchFromApi(record->noMatchOption);
    m_multiMatch = MultiMatchFromApi(record->multiMatchOption);
    m_server.SetName(record->server);
    m_schema.SetName(record->schema);
    switch (m_tag) {
    case KIV_ASSIGN_FIELD_TAG_STAT_HISTORY:
        m_fieldId.SetId(kStatHistoryFieldId);
        m_statHistory = CKivStatHistoryValue(record->u.statHistory.enumVal, record->u.statHistory.index);
        break;
    case KIV_ASSIGN_FIELD_TAG_CURRENCY:
    case KIV_ASSIGN_FIELD_TAG_CURRENCY_56:
        // A null currency pointer is accepted and leaves the default currency part, with no
        // failure reported.
        if (const KivCurrencyPartStruct* part = record->u.currencyField) {
            m_currencyPart = CKivCurrencyPartStruct(part->fieldId, part->partTag, part->currencyCode);
        }
        break;
    default:
        m_fieldId.SetId(record->u.fieldId);
        break;
    }
    m_qualifier = KivMakeUnique<CKivQualifierStruct>();
    // The tag's verdict comes last so that the qualifier is still read for an unknown tag; the
    // call then returns false with the tag set to the plain field tag.
    return m_qualifier != nullptr && m_qualifier->SetFromApi(&record->qualifier) && known;
}

// Fills a record that partly borrows from this object. For the currency tags it points to
// m_apiCurrencyPart, which is replaced by the next CopyTo and freed with the object. Two records
// filled from the same currency field therefore can't be used side by side.
bool CKivAssignFieldStruct::CopyTo(KivAssignFieldStruct* record) const
{
    if (record == nullptr) {
        return false;
    }
    std::memset(record, 0, sizeof *record);
    m_apiCurrencyPart.reset();
    m_server.CopyTo(record->server);
    m_schema.CopyTo(record->schema);
    record->tag = FieldTagToApi(m_tag);
    record->noMatchOption = NoMatchToApi(m_noMatch);
    record->multiMatchOption = MultiMatchToApi(m_multiMatch);
    switch (m_tag) {
    case KIV_ASSIGN_FIELD_TAG_STAT_HISTORY:
        m_statHistory.CopyToApi(&record->u.statHistory);
        break;
    case KIV_ASSIGN_FIELD_TAG_CURRENCY:
    case KIV_ASSIGN_FIELD_TAG_CURRENCY_56:
        m_apiCurrencyPart.reset(KivHeapNew<KivCurrencyPartStruct>());
        if (m_apiCurrencyPart == nullptr) {
            return false;
        }
        m_currencyPart.CopyToApi(m_apiCurrencyPart.get());
        record->u.currencyField = m_apiCurrencyPart.get();
        break;
    default:
        record->u.fieldId = m_fieldId.GetId();
        break;
    }
    // Having no qualifier is a success: the record keeps the zeroed qualifier from the memset
    // above.
    return m_qualifier == nullptr || m_qualifier->CopyToApi(&record->qualifier);
}

bool CKivAssignFieldStruct::ReadText(char** cursor, CKivStatusList& status)
{
    if (cursor == nullptr || *cursor == nullptr) {
        return Fail(status, KIV_DEF_MISSING_TEXT);
    }
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this, &status](CKivTextCursor& text) { return ReadText(text, status); });
}

// Reads server, schema, tag, the part that belongs to the tag, the qualifier and last the two
// match codes. The tag has to be known before going on, since it decides how the next part is laid
// out. Each failing path leaves an entry in status, so callers add none.
bool CKivAssignFieldStruct::ReadText(CKivTextCursor& cursor, CKivStatusList& status)
{
    *this = CKivAssignFieldStruct();
    if (!cursor.IsOk()) {
        // The cursor had already failed when it was handed in, so this is reported as missing text
        // and not as malformed text.
        return Refuse(status, cursor, KIV_DEF_MISSING_TEXT);
    }
    if (!ReadCountedName(cursor, m_server, KIV_SERVER_NAME_SIZE) || !ReadCountedName(cursor, m_schema, KIV_NAME_SIZE)) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    const uint32_t apiTag = static_cast<uint32_t>(cursor.ReadInt32Field());
    if (!cursor.IsOk()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    bool known = false;
    m_tag = FieldTagFromApi(apiTag, &known);
    if (!known) {
        // Falling back to a plain field would read the next part with the wrong layout, so an
        // unknown tag ends the read here.
        return Refuse(status, cursor, KIV_DEF_UNKNOWN_FIELD_TAG);
    }
    switch (m_tag) {
    case KIV_ASSIGN_FIELD_TAG_STAT_HISTORY:
        m_fieldId.SetId(kStatHistoryFieldId);
        // A failed read leaves its error in the cursor, which is tested below.
        static_cast<void>(m_statHistory.DecodeText(cursor));
        break;
    case KIV_ASSIGN_FIELD_TAG_CURRENCY:
    case KIV_ASSIGN_FIELD_TAG_CURRENCY_56:
        // A failed read leaves its error in the cursor, which is tested below.
        static_cast<void>(m_currencyPart.DecodeText(cursor));
        break;
    default:
        m_fieldId.SetId(cursor.ReadUInt32Field());
        break;
    }
    // This is the common check for all three branches. Reaching the end is also an error, because
    // the qualifier and the match codes still have to come.
    if (!cursor.IsOk() || cursor.AtEnd()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    m_qualifier = KivMakeUnique<CKivQualifierStruct>();
    if (m_qualifier == nullptr) {
        return Refuse(status, cursor, KIV_MSG_NO_MEMORY);
    }
    // The qualifier writes its own errors to status. The wrapper adds one only if it wrote none,
    // so a failure is not reported twice.
    if (!ReadReported(status, cursor, [this, &status, &cursor] { return m_qualifier->DecodeText(cursor, &status); })) {
        return false;
    }
    // The match codes follow the qualifier; a qualifier that ends the text leaves none.
    if (cursor.AtEnd()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    m_noMatch = NoMatchFromApi(static_cast<uint32_t>(cursor.ReadInt32Field()));
    if (!cursor.IsOk()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    m_multiMatch = MultiMatchFromApi(static_cast<uint32_t>(cursor.ReadInt32()));
    // The multiple-match code may be the last thing in the text, so the end is accepted in place
    // of a separator.
    cursor.SkipPastOrEnd();
    return true;
}

// ---- CKivDDEStruct ----

CKivDDEStruct::CKivDDEStruct()
    : m_action(0)
{
}

void CKivDDEStruct::SetFromApi(const KivDDEStruct& record)
{
    m_service = record.serviceName;
    m_topic = record.topic;
    m_item = record.item;
    m_file = record.pathToProgram;
    m_command = record.command;
    m_action = record.action;
}

// The text pointers lead into this object's strings, with null for the empty ones, so the record
// must not outlive the object or a change to it. The record must not be null.
void CKivDDEStruct::CopyTo(KivDDEStruct* record) const
{
    record->serviceName = TextOrNull(m_service);
    record->topic = TextOrNull(m_topic);
    record->item = TextOrNull(m_item);
    record->action = m_action;
    record->pathToProgram = TextOrNull(m_file);
    record->command = TextOrNull(m_command);
}

// ---- CKivSQLAssignStruct ----

CKivSQLAssignStruct::CKivSQLAssignStruct()
    : m_valueIndex(0)
    , m_noMatch(true)
    , m_multiMatch(kSqlDefaultMultiMatch)
{
}

// The decoded parts are not copied. The copy starts without them and decodes its own command when
// a part is first asked for.
CKivSQLAssignStruct::CKivSQLAssignStruct(const CKivSQLAssignStruct& other)
    : m_server(other.m_server)
    , m_command(other.m_command)
    , m_valueIndex(other.m_valueIndex)
    , m_noMatch(other.m_noMatch)
    , m_multiMatch(other.m_multiMatch)
{
}

CKivSQLAssignStruct& CKivSQLAssignStruct::operator=(const CKivSQLAssignStruct& other)
{
    if (this != &other) {
        m_server = other.m_server;
        // Going through SetCommand also drops the parts decoded from the old command, which a
        // plain assignment of m_command would leave in place.
        SetCommand(other.m_command);
        m_valueIndex = other.m_valueIndex;
        m_noMatch = other.m_noMatch;
        m_multiMatch = other.m_multiMatch;
    }
    return *this;
}

// The parts are a cache of the command text, so each change to the command has to release them;
// otherwise the part getters would answer for the old text.
void CKivSQLAssignStruct::SetCommand(const CGNString& command)
{
    m_command = command;
    m_parts.Release();
}

void CKivSQLAssignStruct::SetFromApi(const KivAssignSQLStruct& record)
{
    m_server.SetName(record.server);
    SetCommand(record.sqlCommand);
    m_valueIndex = record.valueIndex;
    // Only code 2 sets the flag; any other code clears it. CopyTo writes just 2 or 1, so a code of
    // 3 comes back as 1.
    m_noMatch = record.noMatchOption == 2;
    m_multiMatch = SqlMultiMatchFromApi(record.multiMatchOption);
}

// The command pointer is borrowed from m_command, so the record holds good only until the command
// changes or the object goes away.
void CKivSQLAssignStruct::CopyTo(KivAssignSQLStruct* record) const
{
    m_server.CopyTo(record->server);
    record->sqlCommand = TextOrNull(m_command);
    record->valueIndex = m_valueIndex;
    record->noMatchOption = m_noMatch ? 2 : 1;
    record->multiMatchOption = MultiMatchToApi(m_multiMatch);
}

// Decodes on first use and keeps the result, which is why a const method can change m_parts. A
// command that can't be decoded is never marked as held, so each call tries it again and returns
// empty parts.
const CKivCommandParts& CKivSQLAssignStruct::Parts() const
{
    if (!m_parts.IsHeld()) {
        // A command that does not decode has no parts: the command text alone stands.
        static_cast<void>(m_parts.Decode(m_command, 3));
    }
    return m_parts;
}

// The reference leads into the cached parts and becomes stale when the command is set again. The
// list getters below hand out pointers under the same rule.
const CGNString& CKivSQLAssignStruct::GetPartText() const
{
    return Parts().GetCommand();
}

int32_t CKivSQLAssignStruct::GetPartNumber1() const
{
    return Parts().GetNumber(0);
}

int32_t CKivSQLAssignStruct::GetPartNumber2() const
{
    return Parts().GetNumber(1);
}

int32_t CKivSQLAssignStruct::GetPartNumber3() const
{
    return Parts().GetNumber(2);
}

const KivFieldValueList* CKivSQLAssignStruct::GetPartList1() const
{
    return &Parts().GetList1();
}

const KivFieldValueList* CKivSQLAssignStruct::GetPartList2() const
{
    return &Parts().GetList2();
}

// ---- CKivArithAssignStruct and CKivFunctionAssignStruct ----

CKivArithAssignStruct::CKivArithAssignStruct()
    : m_operation(0)
{
}

CKivFunctionAssignStruct::CKivFunctionAssignStruct()
    : m_code(0)
{
}

// The arguments are copied in depth, each through the copy constructor of CKivAssignStruct. The
// API argument array stays with the source, since records already filled point to it.
CKivFunctionAssignStruct::CKivFunctionAssignStruct(const CKivFunctionAssignStruct& other)
    : m_code(other.m_code)
    , m_arguments(other.m_arguments)
{
}

CKivFunctionAssignStruct& CKivFunctionAssignStruct::operator=(const CKivFunctionAssignStruct& other)
{
    if (this != &other) {
        m_code = other.m_code;
        m_arguments = other.m_arguments;
        // The array was built from the old arguments, and a record filled earlier from this
        // function loses its parameter list here.
        m_apiArguments.reset();
    }
    return *this;
}

// API 0 to 7 are the internal 0 to 7 and API 8 to 46 the internal 9 to 47; API 49 and 50 are
// the internal 8 and 48; API 47 and 48 have no internal code.

uint32_t CKivFunctionAssignStruct::CodeFromApi(uint32_t apiCode)
{
    return KivCodeFromApi(kKivFunctionCodes, apiCode, 0);
}

uint32_t CKivFunctionAssignStruct::CodeToApi(uint32_t code)
{
    return KivCodeToApi(kKivFunctionCodes, code, 0);
}

// ---- CKivAssignStruct ----

CKivAssignStruct::CKivAssignStruct()
    : m_level(0)
{
}

// The members start out empty, as CopyFrom requires.
CKivAssignStruct::CKivAssignStruct(const CKivAssignStruct& other)
    : m_level(0)
{
    CopyFrom(other);
}

CKivAssignStruct& CKivAssignStruct::operator=(const CKivAssignStruct& other)
{
    if (this != &other) {
        // Built apart first: other may live inside this assignment's own payload.
        CKivAssignStruct copy(other);
        // This may destroy other together with the old payload, so from here on only the local
        // copy is read.
        Free();
        m_level = copy.m_level;
        m_payload = std::move(copy.m_payload);
        if (GetKind() == KIV_ASSIGN_TYPE_PROCESS && copy.m_processParts.IsHeld()) {
            // The text decoded into the other's parts, so it decodes again.
            static_cast<void>(m_processParts.Decode(std::get<CGNString>(m_payload), 5));
        }
    }
    return *this;
}

CKivAssignStruct::~CKivAssignStruct() = default;

// Expects an empty target, since it neither frees the old payload nor the process parts. It relies
// on the kind agreeing with the payload, because the getters' results are used without a null
// test. A kind without a case leaves the payload empty. For arithmetic and functions the copy runs
// down the whole tree.
void CKivAssignStruct::CopyFrom(const CKivAssignStruct& other)
{
    m_level = other.m_level;
    switch (other.GetKind()) {
    case KIV_ASSIGN_TYPE_VALUE:
        m_payload = std::make_unique<CKivValueStruct>(*other.GetValue());
        break;
    case KIV_ASSIGN_TYPE_FIELD:
        m_payload = std::make_unique<CKivAssignFieldStruct>(*other.GetField());
        break;
    case KIV_ASSIGN_TYPE_PROCESS:
        m_payload = CGNString(other.GetProcess());
        if (other.m_processParts.IsHeld()) {
            // The text decoded into the other's parts, so it decodes again.
            static_cast<void>(m_processParts.Decode(other.GetProcess(), 5));
        }
        break;
    case KIV_ASSIGN_TYPE_ARITH:
        m_payload = std::make_unique<CKivArithAssignStruct>(*other.GetArith());
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        m_payload = std::make_unique<CKivFunctionAssignStruct>(*other.GetFunction());
        break;
    case KIV_ASSIGN_TYPE_DDE:
        m_payload = std::make_unique<CKivDDEStruct>(*other.GetDDE());
        break;
    case KIV_ASSIGN_TYPE_SQL:
        m_payload = std::make_unique<CKivSQLAssignStruct>(*other.GetSQL());
        break;
    default:
        break;
    }
}

// Drops the payload, the decoded process parts and the API buffer together, so none of them can
// outlast the data it came from. The level is kept, because it describes where the assignment
// stands and not what it holds.
void CKivAssignStruct::Free()
{
    m_payload = std::monostate();
    m_processParts.Release();
    ReleaseApiBuffer();
}

void CKivAssignStruct::ReleaseApiBuffer() const
{
    m_apiBuffer.reset();
}

// Copies the part before freeing, since the caller may pass a part that this assignment already
// holds, such as the result of GetField.
template <class Part>
void CKivAssignStruct::HoldCopy(const Part& part)
{
    auto copy = std::make_unique<Part>(part);
    Free();
    m_payload = std::move(copy);
}

void CKivAssignStruct::SetValue(const CKivValueStruct& value)
{
    HoldCopy(value);
}

void CKivAssignStruct::SetField(const CKivAssignFieldStruct& field)
{
    HoldCopy(field);
}

void CKivAssignStruct::SetProcess(const char* text)
{
    // The text may be the pointer that GetProcess returned, so it is copied before Free releases
    // it. The process parts stay empty on this path; they are decoded only when the assignment is
    // read from definition text or copied from one that holds them.
    CGNString copy(text);
    Free();
    m_payload = std::move(copy);
}

void CKivAssignStruct::SetArith(const CKivArithAssignStruct& arith)
{
    HoldCopy(arith);
}

void CKivAssignStruct::SetFunction(const CKivFunctionAssignStruct& function)
{
    HoldCopy(function);
}

void CKivAssignStruct::SetDDE(const CKivDDEStruct& dde)
{
    HoldCopy(dde);
}

void CKivAssignStruct::SetSQL(const CKivSQLAssignStruct& sql)
{
    HoldCopy(sql);
}

const CKivValueStruct* CKivAssignStruct::GetValue() const
{
    return HeldPart<CKivValueStruct>();
}

const CKivAssignFieldStruct* CKivAssignStruct::GetField() const
{
    return HeldPart<CKivAssignFieldStruct>();
}

// Null means that the payload is of another kind; an empty command gives a pointer to an empty
// string. The pointer lasts until the payload is replaced.
const char* CKivAssignStruct::GetProcess() const
{
    const auto* part = std::get_if<CGNString>(&m_payload);
    return part != nullptr ? part->CStr() : nullptr;
}

const CKivArithAssignStruct* CKivAssignStruct::GetArith() const
{
    return HeldPart<CKivArithAssignStruct>();
}

const CKivFunctionAssignStruct* CKivAssignStruct::GetFunction() const
{
    return HeldPart<CKivFunctionAssignStruct>();
}

const CKivDDEStruct* CKivAssignStruct::GetDDE() const
{
    return HeldPart<CKivDDEStruct>();
}

const CKivSQLAssignStruct* CKivAssignStruct::GetSQL() const
{
    return HeldPart<CKivSQLAssignStruct>();
}

// A failure deep in the tree can leave finished branches behind, so the second Free discards
// everything. The caller gets either the complete assignment or an empty one.
bool CKivAssignStruct::SetFromApi(const KivAssignStruct* record)
{
    Free();
    if (SetFromApiAt(record, 0)) {
        return true;
    }
    Free();
    return false;
}

// Builds one node and calls itself for operands and arguments with depth + 1. The root has depth 0
// and the limit itself is still allowed, so a limit of 3 would admit four nested levels. The limit
// also ends the recursion for records that point back to themselves. It expects an empty node and
// leaves clean-up after a failure to SetFromApi.
bool CKivAssignStruct::SetFromApiAt(const KivAssignStruct* record, unsigned depth)
{
    if (record == nullptr || depth > KIV_ASSIGN_MAX_DEPTH) {
        return false;
    }
    switch (record->assignType) {
    case KIV_ASSIGN_TYPE_NONE:
        // Nothing is stored, which leaves the node as empty as it was on entry; this counts as
        // success.
        return true;
    case KIV_ASSIGN_TYPE_VALUE: {
        auto value = KivMakeUnique<CKivValueStruct>();
        if (value == nullptr) {
            return false;
        }
        value->SetFromApiValue(&record->u.value);
        m_payload = std::move(value);
        return true;
    }
    case KIV_ASSIGN_TYPE_FIELD: {
        auto field = KivMakeUnique<CKivAssignFieldStruct>();
        if (field == nullptr) {
            return false;
        }
        const bool ok = field->SetFromApi(record->u.field);
        // The field is kept even when its conversion failed; the false result makes SetFromApi
        // free it.
        m_payload = std::move(field);
        return ok;
    }
    case KIV_ASSIGN_TYPE_PROCESS:
        m_payload = CGNString(record->u.process);
        return true;
    case KIV_ASSIGN_TYPE_ARITH: {
        const KivArithAssignStruct* source = record->u.arithOp;
        auto arith = KivMakeUnique<CKivArithAssignStruct>();
        if (arith == nullptr) {
            return false;
        }
        // The move below empties the arith pointer, so the part is reached through this reference.
        // The object itself stays at its address.
        CKivArithAssignStruct& part = *arith;
        m_payload = std::move(arith);
        if (source == nullptr) {
            return false;
        }
        part.m_operation = ArithFromApi(source->operation);
        // The left operand is converted for unary minus too, so it must be acceptable even there.
        // ReadArith differs: it finds no left operand in the text in that case.
        return part.m_left.SetFromApiAt(&source->operandLeft, depth + 1) &&
               part.m_right.SetFromApiAt(&source->operandRight, depth + 1);
    }
    case KIV_ASSIGN_TYPE_FUNCTION: {
        const KivFunctionAssignStruct* source = record->u.function;
        auto function = KivMakeUnique<CKivFunctionAssignStruct>();
        if (function == nullptr) {
            return false;
        }
        CKivFunctionAssignStruct& part = *function;
        m_payload = std::move(function);
        // A null parameter list is fine only when the function has no items.
        if (source == nullptr || (source->numItems > 0 && source->parameterList == nullptr)) {
            return false;
        }
        part.m_code = CKivFunctionAssignStruct::CodeFromApi(source->functionCode);
        part.m_arguments.resize(source->numItems);
        for (uint32_t i = 0; i < source->numItems; ++i) {
            if (!part.m_arguments[i].SetFromApiAt(&source->parameterList[i], depth + 1)) {
                return false;
            }
        }
        return true;
    }
    case KIV_ASSIGN_TYPE_DDE: {
        if (record->u.dde == nullptr) {
            return false;
        }
        auto dde = KivMakeUnique<CKivDDEStruct>();
        if (dde == nullptr) {
            return false;
        }
        dde->SetFromApi(*record->u.dde);
        m_payload = std::move(dde);
        return true;
    }
    case KIV_ASSIGN_TYPE_SQL: {
        if (record->u.sql == nullptr) {
            return false;
        }
        auto sql = KivMakeUnique<CKivSQLAssignStruct>();
        if (sql == nullptr) {
            return false;
        }
        sql->SetFromApi(*record->u.sql);
        m_payload = std::move(sql);
        return true;
    }
    default:
        CGN_REPORT(kSource);
        return false;
    }
}

bool CKivAssignStruct::CopyTo(KivAssignStruct* record) const
{
    if (record == nullptr) {
        return false;
    }
    return CopyToAt(record);
}

// Fills one record and recurses for operands and arguments. Each node owns the memory behind its
// own record, in m_apiBuffer, so the caller frees nothing, and the next copy, Free or the
// destructor ends the record's life. After a failure the record may be partly filled. An empty
// assignment has no case and returns false.
bool CKivAssignStruct::CopyToAt(KivAssignStruct* record) const
{
    std::memset(record, 0, sizeof *record);
    ReleaseApiBuffer();
    const uint32_t kind = GetKind();
    record->assignType = kind;
    switch (kind) {
    case KIV_ASSIGN_TYPE_VALUE: {
        // The value's own record: its texts and lists stay the value's.
        const KivValueStruct* value = std::get<std::unique_ptr<CKivValueStruct>>(m_payload)->GetApiValue();
        record->u.value = *value;
        return true;
    }
    case KIV_ASSIGN_TYPE_FIELD: {
        auto* field = KivHeapNew<KivAssignFieldStruct>();
        // The buffer takes ownership before the result is tested, so a failure further on leaves
        // nothing to free by hand. The same order is used for the other kinds.
        m_apiBuffer.reset(field);
        record->u.field = field;
        return field != nullptr && GetField()->CopyTo(field);
    }
    case KIV_ASSIGN_TYPE_PROCESS: {
        const CGNString& text = std::get<CGNString>(m_payload);
        auto* copy = KivHeapStrNDup(text.CStr(), static_cast<std::size_t>(text.GetLength()));
        m_apiBuffer.reset(copy);
        if (copy == nullptr) {
            return false;
        }
        record->u.process = copy;
        return true;
    }
    case KIV_ASSIGN_TYPE_ARITH: {
        auto* arith = KivHeapNew<KivArithAssignStruct>();
        m_apiBuffer.reset(arith);
        record->u.arithOp = arith;
        if (arith == nullptr) {
            return false;
        }
        const CKivArithAssignStruct& part = *GetArith();
        arith->operation = KivCodeToApi(kKivArithOpCodes, part.m_operation, 1);
        // Unary minus works on the right operand alone, so the left one is not copied and counts
        // as done.
        const bool left = part.m_operation == CKivArithAssignStruct::kUnaryMinus || part.m_left.CopyToAt(&arith->operandLeft);
        // The call stands before the flag so that the right operand is copied even when the left
        // one failed.
        return part.m_right.CopyToAt(&arith->operandRight) && left;
    }
    case KIV_ASSIGN_TYPE_FUNCTION: {
        auto* function = KivHeapNew<KivFunctionAssignStruct>();
        m_apiBuffer.reset(function);
        record->u.function = function;
        if (function == nullptr) {
            return false;
        }
        const CKivFunctionAssignStruct& part = *GetFunction();
        // The array belongs to the function part and not to m_apiBuffer, so the one from an
        // earlier copy has to be dropped here as well.
        part.m_apiArguments.reset();
        const std::size_t count = part.m_arguments.size();
        function->functionCode = CKivFunctionAssignStruct::CodeToApi(part.m_code);
        if (count == 0) {
            return true;
        }
        part.m_apiArguments.reset(KivHeapNewArray<KivAssignStruct>(count));
        if (part.m_apiArguments == nullptr) {
            return false;
        }
        // The count is written only once the array exists. If the allocation fails, the record
        // doesn't announce items behind a null list.
        function->numItems = static_cast<uint32_t>(count);
        function->parameterList = part.m_apiArguments.get();
        bool ok = true;
        for (std::size_t i = 0; i < count; ++i) {
            // With ok on the right, copying goes on after a failure: if the second of three
            // arguments fails, the third is still filled and the result is false.
            ok = part.m_arguments[i].CopyToAt(&function->parameterList[i]) && ok;
        }
        return ok;
    }
    case KIV_ASSIGN_TYPE_DDE: {
        auto* dde = KivHeapNew<KivDDEStruct>();
        m_apiBuffer.reset(dde);
        record->u.dde = dde;
        if (dde == nullptr) {
            return false;
        }
        GetDDE()->CopyTo(dde);
        return true;
    }
    case KIV_ASSIGN_TYPE_SQL: {
        auto* sql = KivHeapNew<KivAssignSQLStruct>();
        m_apiBuffer.reset(sql);
        record->u.sql = sql;
        if (sql == nullptr) {
            return false;
        }
        GetSQL()->CopyTo(sql);
        return true;
    }
    default:
        CGN_REPORT(kSource);
        return false;
    }
}

bool CKivAssignStruct::ReadText(char** cursor, CKivStatusList& status, unsigned level)
{
    if (cursor == nullptr || *cursor == nullptr) {
        Free();
        m_level = level;
        return Fail(status, KIV_DEF_MALFORMED_TEXT);
    }
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this, &status, level](CKivTextCursor& text) { return ReadText(text, status, level); });
}

// Reads the outermost assignment. The level decides whether process parts are decoded and is
// passed down to operands and arguments. After a failure the payload is gone but the new level
// stays.
bool CKivAssignStruct::ReadText(CKivTextCursor& cursor, CKivStatusList& status, unsigned level)
{
    Free();
    m_level = level;
    if (!cursor.IsOk()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    if (!ReadAt(cursor, status)) {
        Free();
        return false;
    }
    return true;
}

// Reads one node: the kind code, its separator and the body. It does not free anything first, so
// the node must be empty. Operands and arguments enter here directly, with their level already set
// by the parent.
bool CKivAssignStruct::ReadAt(CKivTextCursor& cursor, CKivStatusList& status)
{
    // ReadArith and ReadFunction each add a level while they read their children, so this bounds
    // the recursion however deep the text nests.
    if (cursor.GetLevel() > CKivTextCursor::kMaxLevels) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    const int32_t code = cursor.ReadInt32();
    // The test must come before the subtraction. Code 99 would wrap round to 4294967295 as an
    // unsigned kind, land in the default branch and be accepted as an empty assignment.
    if (code < static_cast<int32_t>(kKindCodeBase)) {
        return Refuse(status, cursor, KIV_DEF_BAD_ASSIGN_KIND);
    }
    const uint32_t kind = static_cast<uint32_t>(code) - kKindCodeBase;
    // The text must go on after the kind code; even the empty kind needs its separator, as in
    // "100\".
    if (!cursor.SkipPast()) {
        return Refuse(status, cursor, KIV_DEF_MISSING_TEXT);
    }
    switch (kind) {
    case KIV_ASSIGN_TYPE_VALUE: {
        auto value = KivMakeUnique<CKivValueStruct>();
        if (value == nullptr) {
            return Refuse(status, cursor, KIV_MSG_NO_MEMORY);
        }
        if (!ReadReported(status, cursor, [&value, &status, &cursor] { return value->DecodeText(cursor, &status); })) {
            return false;
        }
        m_payload = std::move(value);
        return true;
    }
    case KIV_ASSIGN_TYPE_FIELD: {
        auto field = KivMakeUnique<CKivAssignFieldStruct>();
        if (field == nullptr) {
            return Refuse(status, cursor, KIV_MSG_NO_MEMORY);
        }
        // The field's reader has already reported its error and failed the cursor, so nothing is
        // added here.
        if (!field->ReadText(cursor, status)) {
            return false;
        }
        m_payload = std::move(field);
        return true;
    }
    case KIV_ASSIGN_TYPE_PROCESS: {
        CGNString text;
        if (!ReadCounted(cursor, text)) {
            return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
        }
        // Parts are decoded only for a command that starts with "@" and has a colon further on,
        // and only from a certain level up. An empty text fails the first comparison, as its first
        // character is the terminating zero.
        if (text.CStr()[0] == '@' && ClientApiStrChr(text.CStr() + 1, ':') != nullptr &&
            m_level >= KIV_ASSIGN_PARTS_LEVEL) {
            // A command that does not decode has no parts: the command text alone stands.
            static_cast<void>(m_processParts.Decode(text, 5));
        }
        // This comes after the decoding because the move takes the text away.
        m_payload = std::move(text);
        return true;
    }
    case KIV_ASSIGN_TYPE_ARITH:
        return ReadArith(cursor, status);
    case KIV_ASSIGN_TYPE_FUNCTION:
        return ReadFunction(cursor, status);
    case KIV_ASSIGN_TYPE_DDE:
        return ReadDDE(cursor, status);
    case KIV_ASSIGN_TYPE_SQL:
        return ReadSQL(cursor, status);
    default:
        // 100 and codes above 107.
        return true;
    }
}

bool CKivAssignStruct::ReadArith(CKivTextCursor& cursor, CKivStatusList& status)
{
    auto arith = KivMakeUnique<CKivArithAssignStruct>();
    if (arith == nullptr) {
        return Refuse(status, cursor, KIV_MSG_NO_MEMORY);
    }
    arith->m_operation = ArithFromApi(static_cast<uint32_t>(cursor.ReadInt32Field()));
    if (!cursor.IsOk()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    // The operands are read through ReadAt, which sets no level. Without these lines a process
    // command inside an operand would be judged by level 0.
    arith->m_left.m_level = m_level;
    arith->m_right.m_level = m_level;
    // Counts one nesting level for as long as it is in scope, which is what the depth check in
    // ReadAt goes by. It must be created before the operands are read.
    const CKivTextCursor::CLevel operands(cursor);
    // For unary minus the text holds a single operand, and it goes to the right side; CopyToAt
    // counts on the same convention.
    if (arith->m_operation != CKivArithAssignStruct::kUnaryMinus && !arith->m_left.ReadAt(cursor, status)) {
        return false;
    }
    if (!arith->m_right.ReadAt(cursor, status)) {
        return false;
    }
    // The payload is set only after both operands were read, so a failure drops the local object
    // with whatever it had collected.
    m_payload = std::move(arith);
    return true;
}

bool CKivAssignStruct::ReadFunction(CKivTextCursor& cursor, CKivStatusList& status)
{
    auto function = KivMakeUnique<CKivFunctionAssignStruct>();
    if (function == nullptr) {
        return Refuse(status, cursor, KIV_MSG_NO_MEMORY);
    }
    function->m_code = CKivFunctionAssignStruct::CodeFromApi(cursor.ReadUInt32Field());
    if (!cursor.IsOk()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    const int32_t count = cursor.ReadInt32Field();
    // Every argument takes at least four characters ("100\").
    if (!cursor.CanHold(count, 4)) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    // The count has been checked against the text that is left, so a short text can't ask for a
    // huge array: a count of 1000000 would need 4000000 characters.
    function->m_arguments.resize(static_cast<std::size_t>(count));
    const CKivTextCursor::CLevel arguments(cursor);
    for (CKivAssignStruct& argument : function->m_arguments) {
        argument.m_level = m_level;
        // The text has fewer arguments than its count says. Testing here reports malformed text,
        // where reading on would look for a kind code that isn't there.
        if (cursor.AtEnd()) {
            return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
        }
        if (!argument.ReadAt(cursor, status)) {
            return false;
        }
    }
    m_payload = std::move(function);
    return true;
}

bool CKivAssignStruct::ReadDDE(CKivTextCursor& cursor, CKivStatusList& status)
{
    auto dde = KivMakeUnique<CKivDDEStruct>();
    if (dde == nullptr) {
        return Refuse(status, cursor, KIV_MSG_NO_MEMORY);
    }
    // The text has its own order: service, topic, action, file, command and item. The API record
    // places the item right after the topic, so the two orders must not be mixed up.
    CGNString service, topic, file, command, item;
    if (!ReadCounted(cursor, service) || !ReadCounted(cursor, topic)) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    const uint32_t action = cursor.ReadUInt32Field();
    // The first test covers the action just read. The chain stops at the first failure, so later
    // texts are not read from a failed cursor.
    if (!cursor.IsOk() || !ReadCounted(cursor, file) || !ReadCounted(cursor, command) || !ReadCounted(cursor, item)) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    dde->SetService(service);
    dde->SetTopic(topic);
    dde->SetAction(action);
    dde->SetFile(file);
    dde->SetCommand(command);
    dde->SetItem(item);
    m_payload = std::move(dde);
    return true;
}

bool CKivAssignStruct::ReadSQL(CKivTextCursor& cursor, CKivStatusList& status)
{
    auto sql = KivMakeUnique<CKivSQLAssignStruct>();
    if (sql == nullptr) {
        return Refuse(status, cursor, KIV_MSG_NO_MEMORY);
    }
    CGNString command;
    if (!ReadCountedName(cursor, sql->m_server, KIV_SERVER_NAME_SIZE) || !ReadCounted(cursor, command)) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    // The command is stored as text only; its parts are decoded when one of the part getters is
    // called.
    sql->SetCommand(command);
    sql->m_valueIndex = cursor.ReadUInt32Field();
    sql->m_noMatch = cursor.ReadInt32Field() == 2;
    // One test covers both numbers, because an error in the first read stays in the cursor.
    if (!cursor.IsOk()) {
        return Refuse(status, cursor, KIV_DEF_MALFORMED_TEXT);
    }
    // An unknown code falls back to kDefaultMultiMatch here, while SetFromApi falls back to
    // kSqlDefaultMultiMatch. Merging the two conversions would change how existing text is read.
    sql->m_multiMatch = SqlMultiMatchFromText(static_cast<uint32_t>(cursor.ReadInt32()));
    cursor.SkipPastOrEnd();
    m_payload = std::move(sql);
    return true;
}
