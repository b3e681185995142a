/*
 * Holds the settings of the open-window and close-window actions and moves them between definition
 * text, API records and member fields. Text is read line by line in a fixed order: CLineWalk
 * checks the key at a shared cursor, and the cursor moves on as values are taken. The open-window
 * reader handles the lines up to the sort order and then passes the same cursor to
 * ReadQueryAndMessage. Missing lines and malformed values go to the status list, and the cursor is
 * usually failed as well, so that the caller stops. In the other direction, ToApi fills a record
 * that partly points into the object itself.
 */
#include "objectmodel/definitions/kvfwindow.h"

#include <cstring>
#include <string>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/definitions/kvfactnline.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"

namespace {

const char* const kSource = "kvfwindow";

// Every key is 20 characters long, including the final space, and longer names are cut to fit, as
// in "open-continu". Keys are compared whole, so the padding is part of the match.
constexpr char kSchemaKey[] = "      open-schema : ";
constexpr char kVuiKey[] = "      open-vui    : ";
constexpr char kCloseKey[] = "      open-close  : ";
constexpr char kInputKey[] = "      open-input  : ";
constexpr char kOutputKey[] = "      open-output : ";
constexpr char kWindowModeKey[] = "      open-winmod : ";
constexpr char kTargetKey[] = "      open-target : ";
constexpr char kPollKey[] = "      open-pollint: ";
constexpr char kSortKey[] = "      open-sortord: ";
constexpr char kQueryKey[] = "      open-query  : ";
constexpr char kContinueKey[] = "      open-continu: ";
constexpr char kSuppressKey[] = "      open-suppres: ";
constexpr char kMessageTypeKey[] = "      open-msgtype: ";
constexpr char kMessageNumKey[] = "      open-msgnum : ";
constexpr char kMessagePaneKey[] = "      open-msgpane: ";
constexpr char kMessageTextKey[] = "      open-msgtext: ";
constexpr char kReportKey[] = "      open-rptstr : ";
constexpr char kCloseAllKey[] = "      close-all   : ";

constexpr char kNewWindowTarget[] = "New";

// Walks the open-window lines: each required key must begin the line at the cursor.
class CLineWalk
{
public:
    // Keeps references, so the cursor and status must outlive the walk. Walks made over the same
    // cursor share its position.
    CLineWalk(CKivTextCursor& cursor, CKivStatusList& status)
        : m_cursor(cursor)
        , m_status(status)
    {
    }

    bool At(const char* key) const { return !m_cursor.AtEnd() && m_cursor.StartsWith(key); }
    // The value of the line, which must begin with key (else 190) and end with a line feed; the
    // cursor moves to the next line.
    bool Required(const char* key, CGNString& value)
    {
        // The error is recorded twice on purpose: in the status list for the user of the text, and
        // in the cursor to stop further reading.
        if (!At(key)) {
            AddDefError(&m_status, KIV_DEF_MISSING_LINE);
            return m_cursor.Fail(KIV_DEF_MISSING_LINE);
        }
        return ReadDefKeyValue(m_cursor, value, true) || m_cursor.Fail();
    }
    // The value of the line when it begins with key; otherwise false, and the cursor stays.
    bool Optional(const char* key, CGNString& value) { return At(key) && ReadDefKeyValue(m_cursor, value); }

private:
    CKivTextCursor& m_cursor;
    CKivStatusList& m_status;
};

// Looks at the first character alone: "1" and "10" are true, while " 1" and an empty value are
// false.
bool IsOne(const CGNString& value)
{
    return value.CStr()[0] == '1';
}

// "count\" and count entries "field id\order\"; each appended to the list.
bool ReadSortOrder(const CGNString& value, CKivSortList& list, CKivStatusList& status)
{
    // The value gets its own cursor, so a wrong count cannot run on into the following lines. For
    // example, "2\7\1\8\0\" gives field 7 ascending and field 8 descending.
    CKivTextCursor entries(value.CStr(), static_cast<std::size_t>(value.GetLength()));
    const int32_t count = entries.ReadInt32Field();
    if (!entries.IsOk()) {
        AddDefError(&status, KIV_DEF_MISSING_LINE);
        return false;
    }
    // A count of 0 is valid and adds nothing; a negative one is refused here, because the loop
    // would silently accept it.
    if (count < 0) {
        AddDefError(&status, KIV_DEF_MALFORMED_VALUE);
        return false;
    }
    // Every entry lies within the value: a count beyond its entries is refused.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t fieldId = entries.ReadUInt32Field();
        const int32_t order = entries.ReadInt32Field();
        if (!entries.IsOk()) {
            AddDefError(&status, KIV_DEF_MALFORMED_VALUE);
            return false;
        }
        // Any order other than 1 is taken as descending.
        const CKivSortStruct key(fieldId, order == 1 ? KIV_SORT_ASCENDING : KIV_SORT_DESCENDING);
        if (!list.Add(&key)) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---- CKivOpenDlgStruct ----

CKivOpenDlgStruct::CKivOpenDlgStruct()
    : CKivListItemStruct(sizeof(KivOpenDlgStruct))
    , m_closeBox(1)
    , m_windowMode(0)
    , m_continue(1)
    , m_suppress(1)
    , m_pollInterval(0)
    , m_target(kNewWindowTarget)
{
}

CKivOpenDlgStruct::CKivOpenDlgStruct(const KivOpenDlgStruct& record)
    : CKivOpenDlgStruct()
{
    *this = record;
}

// Strings and plain fields are taken over one by one; the lists, the qualifier and the message go
// through calls that can fail. A failure does not stop the assignment, and the fields after it are
// still set.
CKivOpenDlgStruct& CKivOpenDlgStruct::operator=(const KivOpenDlgStruct& record)
{
    m_server.SetName(record.serverName);
    m_schema.SetName(record.schemaName);
    m_vui.SetName(record.vuiLabel);
    m_closeBox = record.closeBox;
    // An assignment cannot report a failure: a list that cannot be copied is left empty.
    static_cast<void>(m_input.SetFromApi(record.inputValueFieldPairs));
    static_cast<void>(m_output.SetFromApi(record.outputValueFieldPairs));
    m_windowMode = record.windowMode;
    m_target = record.targetLocation;
    // As above: a qualifier or message that cannot be copied is left empty.
    static_cast<void>(m_qualifier.SetFromApi(&record.query));
    m_continue = record.noMatchContinue;
    m_suppress = record.suppressEmptyList;
    static_cast<void>(m_message.SetFromApi(&record.message));
    m_pollInterval = record.pollInterval;
    m_reportString = record.reportString;
    // With no status list to write to, a failed sort list is reported through CGN_REPORT.
    if (!m_sortList.FromApiList(record.sortOrderList)) {
        CGN_REPORT(kSource);
    }
    return *this;
}

bool CKivOpenDlgStruct::ReadDefinition(const char* value, CKivStatusList* status, unsigned definitionVersion)
{
    if (value == nullptr) {
        AddDefError(status, KIV_DEF_MISSING_LINE);
        return false;
    }
    CKivTextCursor text(value);
    return ReadDefinition(text, status, definitionVersion);
}

// The first line has no key of its own here: the cursor must stand at the server name. The schema,
// view, close, input and output lines must follow in this order. Members are set as their lines
// are read, so a failure leaves the earlier ones changed.
bool CKivOpenDlgStruct::ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status, unsigned definitionVersion)
{
    // Stands in when the caller passes no status list, so the helpers can take a reference. Its
    // entries are dropped on return.
    CKivStatusList scratch;
    CKivStatusList& errors = status != nullptr ? *status : scratch;
    std::string_view server;
    if (!ReadDefLine(cursor, server)) {
        return cursor.Fail();
    }
    CGNString text;
    // The line is a view into the text without a terminator of its own, so it is copied by length.
    text.CopyNBytes(server.data(), static_cast<int>(server.size()));
    m_server.SetName(text);
    CLineWalk walk(cursor, errors);
    if (!walk.Required(kSchemaKey, text)) {
        return false;
    }
    m_schema.SetName(text);
    if (!walk.Required(kVuiKey, text)) {
        return false;
    }
    m_vui.SetName(text);
    if (!walk.Required(kCloseKey, text)) {
        return false;
    }
    m_closeBox = IsOne(text) ? 1 : 0;
    for (const char* key : {kInputKey, kOutputKey}) {
        if (!walk.At(key)) {
            AddDefError(&errors, KIV_DEF_MISSING_LINE);
            return cursor.Fail(KIV_DEF_MISSING_LINE);
        }
        // Comparing the pointers is enough here, because the loop runs over the addresses of these
        // very arrays.
        if (!ReadDefMappingList(cursor, key, key == kInputKey ? m_input : m_output, errors, definitionVersion)) {
            return false;
        }
    }

    // This line decides between the two forms. Without it the read succeeds at once; with it the
    // poll interval, both flags and the message type become required.
    if (!walk.Optional(kWindowModeKey, text)) {
        // The older form ends here.
        m_windowMode = 0;
        // These are not the constructor's values: a new object has both flags at 1 and the target
        // "New", while the older form gives 0, 0 and an empty target.
        m_pollInterval = 0;
        m_continue = 0;
        m_suppress = 0;
        m_reportString.Empty();
        m_target.Empty();
        return true;
    }
    m_windowMode = static_cast<uint32_t>(OSAtoi32(text));
    // The result is ignored because the line may be absent, in which case m_target keeps the value
    // it had.
    walk.Optional(kTargetKey, m_target);
    if (!walk.Required(kPollKey, text)) {
        return false;
    }
    m_pollInterval = static_cast<uint32_t>(OSAtoi32(text));
    // An absent sort line is fine, but one that is present and cannot be read fails the whole
    // definition.
    if (walk.Optional(kSortKey, text) && !ReadSortOrder(text, m_sortList, errors)) {
        return cursor.Fail();
    }
    return ReadQueryAndMessage(cursor, errors);
}

// The query, the two flags, the message and the report string.
bool CKivOpenDlgStruct::ReadQueryAndMessage(CKivTextCursor& cursor, CKivStatusList& status)
{
    // A second walk over the same cursor goes on exactly where the first one stopped.
    CLineWalk walk(cursor, status);
    CGNString text;
    if (walk.At(kQueryKey)) {
        // A query may be spread over several lines with the same key. They are joined first and
        // decoded as one text through a separate cursor, so a decoding error has to be passed on
        // to the outer cursor by hand.
        JoinDefKeyLines(cursor, kQueryKey, text);
        CKivTextCursor query(text.CStr(), static_cast<std::size_t>(text.GetLength()));
        if (!m_qualifier.DecodeText(query, &status)) {
            return cursor.Fail();
        }
    }
    if (!walk.Required(kContinueKey, text)) {
        return false;
    }
    m_continue = IsOne(text) ? 1 : 0;
    if (!walk.Required(kSuppressKey, text)) {
        return false;
    }
    m_suppress = IsOne(text) ? 1 : 0;
    if (!walk.Required(kMessageTypeKey, text)) {
        return false;
    }
    m_message.SetMessageType(static_cast<uint32_t>(OSAtoi32(text)));
    if (walk.Optional(kMessageNumKey, text)) {
        m_message.SetMessageNumber(static_cast<uint32_t>(OSAtoi32(text)));
    }
    if (walk.Optional(kMessagePaneKey, text)) {
        // Any number other than 0 sets the flag, unlike the flags read with IsOne, which need a
        // leading 1.
        m_message.SetPaneFlag(OSAtoi32(text) != 0);
    }
    if (walk.At(kMessageTextKey)) {
        JoinDefKeyLines(cursor, kMessageTextKey, text);
        AppendDefMessageText(m_message, text);
    }
    if (walk.At(kReportKey)) {
        JoinDefKeyLines(cursor, kReportKey, text);
        // The macro text is decoded in place, so this has to come before the assignment to
        // m_reportString.
        DecodeDefMacroText(text);
        m_reportString = text;
    }
    return true;
}

// The record borrows from this object: targetLocation and reportString point at the members' own
// text, which must be neither written to nor freed through the record. Use the record while the
// object lives and those strings stay unchanged. After false it may be partly filled.
bool CKivOpenDlgStruct::ToApi(KivOpenDlgStruct* record)
{
    if (record == nullptr) {
        return false;
    }
    // Fields not reached before an early return then read as zero or null.
    std::memset(record, 0, sizeof *record);
    m_server.CopyTo(record->serverName);
    m_schema.CopyTo(record->schemaName);
    m_vui.CopyTo(record->vuiLabel);
    record->closeBox = m_closeBox;
    record->windowMode = m_windowMode;
    record->targetLocation = const_cast<char*>(m_target.CStr());
    record->noMatchContinue = m_continue;
    record->suppressEmptyList = m_suppress;
    if (!m_message.CopyTo(&record->message)) {
        return false;
    }
    record->pollInterval = m_pollInterval;
    record->reportString = const_cast<char*>(m_reportString.CStr());
    // Without a qualifier the result is false and the lists below are not converted, since the &&
    // chain stops at its first test.
    const KivQualifierStruct* query = m_qualifier.GetApiQualifier();
    if (query != nullptr) {
        record->query = *query;
    }
    return query != nullptr && m_input.ToApi(&record->inputValueFieldPairs) &&
           m_output.ToApi(&record->outputValueFieldPairs) && m_sortList.GetApiList(&record->sortOrderList);
}

CKivListItemStruct* CKivOpenDlgStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivOpenDlgStruct>(source);
}

bool CKivOpenDlgStruct::CopyTo(void*) const
{
    return false;
}

// ---- CKivCloseWndStruct ----

CKivCloseWndStruct::CKivCloseWndStruct()
    : CKivCloseWndStruct(0)
{
}

CKivCloseWndStruct::CKivCloseWndStruct(unsigned char closeAll)
    : CKivListItemStruct(sizeof(KivCloseWndStruct))
    , m_closeAll(closeAll)
{
}

bool CKivCloseWndStruct::ReadDefinition(const char* value, CKivStatusList* status)
{
    if (value == nullptr) {
        AddDefError(status, KIV_DEF_MISSING_LINE);
        return false;
    }
    CKivTextCursor text(value);
    return ReadDefinition(text, status);
}

// A missing or different next line is not an error: it gives a flag of 0. That is why the status
// list is not used, and the result tells only whether the cursor was in order.
bool CKivCloseWndStruct::ReadDefinition(CKivTextCursor& cursor, CKivStatusList*)
{
    // The close-wnd value itself is not read: the flag is on the next line.
    CKivTextCursor next = cursor;
    // The step is made on a copy, so the caller's cursor still stands at the close-wnd value and
    // the caller has to move past both lines.
    next.ReadLine();
    CGNString value;
    m_closeAll = !next.AtEnd() && next.StartsWith(kCloseAllKey) && ReadDefKeyValue(next, value) && IsOne(value) ? 1 : 0;
    return cursor.IsOk();
}

CKivListItemStruct* CKivCloseWndStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivCloseWndStruct>(source);
}

bool CKivCloseWndStruct::CopyTo(void*) const
{
    return false;
}
