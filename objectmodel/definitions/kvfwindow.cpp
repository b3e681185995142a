#include "objectmodel/definitions/kvfwindow.h"

#include <cstring>
#include <string>

#include "objectmodel/definitions/kvfactnline.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"

namespace {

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

// Walks the open-window lines: each required key must begin the current line.
class CLineWalk
{
public:
    CLineWalk(const char* line, CKivStatusList& status)
        : m_line(line)
        , m_status(status)
    {
    }

    const char*& Line() { return m_line; }
    bool At(const char* key) const { return DefLineStartsWith(m_line, key); }
    // The current line's value when it begins with key; a missing key records 190. False as
    // well for a value that no line feed ends.
    bool Required(const char* key, CGNString& value)
    {
        if (!At(key)) {
            AddDefError(&m_status, KIV_DEF_MISSING_LINE);
            return false;
        }
        return TakeDefKeyValue(m_line, value, true);
    }
    void Next() { m_line = NextDefLine(m_line); }

private:
    const char* m_line;
    CKivStatusList& m_status;
};

bool IsOne(const CGNString& value)
{
    return value.CStr()[0] == '1';
}

// "count\" and count entries "field id\order\"; each appended to the list.
bool ReadSortOrder(const CGNString& value, CKivSortList& list, CKivStatusList& status)
{
    const char* p = ClientApiStrChr(value.CStr(), '\\');
    if (p == nullptr) {
        AddDefError(&status, KIV_DEF_MISSING_LINE);
        return false;
    }
    const int32_t count = OSAtoi32(value);
    if (count < 0) {
        AddDefError(&status, KIV_DEF_MALFORMED_VALUE);
        return false;
    }
    // Every entry lies within the value: a count beyond its entries is refused.
    for (int32_t i = 0; i < count; ++i) {
        const char* order = ClientApiStrChr(p + 1, '\\');
        const char* end = order != nullptr ? ClientApiStrChr(order + 1, '\\') : nullptr;
        if (end == nullptr) {
            AddDefError(&status, KIV_DEF_MALFORMED_VALUE);
            return false;
        }
        const CKivSortStruct key(OSStrToUInt32(p + 1), OSAtoi32(order + 1) == 1 ? KIV_SORT_ASCENDING : KIV_SORT_DESCENDING);
        if (!list.Add(&key)) {
            return false;
        }
        p = end;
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

CKivOpenDlgStruct& CKivOpenDlgStruct::operator=(const KivOpenDlgStruct& record)
{
    m_server.SetName(record.serverName);
    m_schema.SetName(record.schemaName);
    m_vui.SetName(record.vuiLabel);
    m_closeBox = record.closeBox;
    m_input.SetFromApi(record.inputValueFieldPairs);
    m_output.SetFromApi(record.outputValueFieldPairs);
    m_windowMode = record.windowMode;
    m_target = record.targetLocation;
    m_qualifier.SetFromApi(&record.query);
    m_continue = record.noMatchContinue;
    m_suppress = record.suppressEmptyList;
    m_message.SetFromApi(&record.message);
    m_pollInterval = record.pollInterval;
    m_reportString = record.reportString;
    m_sortList.FromApiList(record.sortOrderList);
    return *this;
}

bool CKivOpenDlgStruct::ReadDefinition(const char* value, CKivStatusList* status, unsigned definitionVersion)
{
    CKivStatusList scratch;
    CKivStatusList& errors = status != nullptr ? *status : scratch;
    if (value == nullptr) {
        AddDefError(&errors, KIV_DEF_MISSING_LINE);
        return false;
    }
    CGNString text;
    if (!TakeDefLineValue(value, text)) {
        return false;
    }
    m_server.SetName(text);
    CLineWalk walk(NextDefLine(value), errors);
    if (!walk.Required(kSchemaKey, text)) {
        return false;
    }
    m_schema.SetName(text);
    walk.Next();
    if (!walk.Required(kVuiKey, text)) {
        return false;
    }
    m_vui.SetName(text);
    walk.Next();
    if (!walk.Required(kCloseKey, text)) {
        return false;
    }
    m_closeBox = IsOne(text) ? 1 : 0;
    walk.Next();
    for (const char* key : {kInputKey, kOutputKey}) {
        if (!walk.At(key)) {
            AddDefError(&errors, KIV_DEF_MISSING_LINE);
            return false;
        }
        if (!ReadDefMappingList(&walk.Line(), key, key == kInputKey ? m_input : m_output, errors, definitionVersion)) {
            return false;
        }
    }

    if (!walk.At(kWindowModeKey)) {
        // The older form ends here.
        m_windowMode = 0;
        m_pollInterval = 0;
        m_continue = 0;
        m_suppress = 0;
        m_reportString.Empty();
        m_target.Empty();
        return true;
    }
    m_windowMode = static_cast<uint32_t>(OSAtoi32(walk.Line() + kDefKeyWidth));
    walk.Next();
    if (walk.At(kTargetKey)) {
        TakeDefKeyValue(walk.Line(), m_target);
        walk.Next();
    }
    if (!walk.At(kPollKey) || !TakeDefKeyValue(walk.Line(), text, true)) {
        AddDefError(&errors, KIV_DEF_MISSING_LINE);
        return false;
    }
    m_pollInterval = static_cast<uint32_t>(OSAtoi32(text));
    walk.Next();
    if (walk.At(kSortKey)) {
        TakeDefKeyValue(walk.Line(), text);
        if (!ReadSortOrder(text, m_sortList, errors)) {
            return false;
        }
        walk.Next();
    }
    return ReadQueryAndMessage(walk.Line(), errors);
}

// The query, the two flags, the message and the report string.
bool CKivOpenDlgStruct::ReadQueryAndMessage(const char* line, CKivStatusList& status)
{
    CLineWalk walk(line, status);
    CGNString text;
    if (walk.At(kQueryKey)) {
        JoinDefKeyLines(&walk.Line(), kQueryKey, text);
        std::string query(text.CStr());
        char* at = query.data();
        if (!m_qualifier.DecodeText(&at, &status)) {
            return false;
        }
    }
    if (!walk.Required(kContinueKey, text)) {
        return false;
    }
    m_continue = IsOne(text) ? 1 : 0;
    walk.Next();
    if (!walk.Required(kSuppressKey, text)) {
        return false;
    }
    m_suppress = IsOne(text) ? 1 : 0;
    walk.Next();
    if (!walk.Required(kMessageTypeKey, text)) {
        return false;
    }
    m_message.SetMessageType(static_cast<uint32_t>(OSAtoi32(text)));
    walk.Next();
    if (walk.At(kMessageNumKey)) {
        m_message.SetMessageNumber(static_cast<uint32_t>(OSAtoi32(walk.Line() + kDefKeyWidth)));
        walk.Next();
    }
    if (walk.At(kMessagePaneKey)) {
        m_message.SetPaneFlag(OSAtoi32(walk.Line() + kDefKeyWidth) != 0);
        walk.Next();
    }
    if (walk.At(kMessageTextKey)) {
        JoinDefKeyLines(&walk.Line(), kMessageTextKey, text);
        AppendDefMessageText(m_message, text);
    }
    if (walk.At(kReportKey)) {
        JoinDefKeyLines(&walk.Line(), kReportKey, text);
        DecodeDefMacroText(text);
        m_reportString = text;
    }
    return true;
}

bool CKivOpenDlgStruct::ToApi(KivOpenDlgStruct* record)
{
    if (record == nullptr) {
        return false;
    }
    std::memset(record, 0, sizeof *record);
    m_server.CopyTo(record->serverName);
    m_schema.CopyTo(record->schemaName);
    m_vui.CopyTo(record->vuiLabel);
    record->closeBox = m_closeBox;
    record->windowMode = m_windowMode;
    record->targetLocation = const_cast<char*>(m_target.CStr());
    record->noMatchContinue = m_continue;
    record->suppressEmptyList = m_suppress;
    m_message.CopyTo(&record->message);
    record->pollInterval = m_pollInterval;
    record->reportString = const_cast<char*>(m_reportString.CStr());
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
    const char* next = NextDefLine(value);
    m_closeAll = DefLineStartsWith(next, kCloseAllKey) && next[kDefKeyWidth] == '1' ? 1 : 0;
    return true;
}

CKivListItemStruct* CKivCloseWndStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivCloseWndStruct>(source);
}

bool CKivCloseWndStruct::CopyTo(void*) const
{
    return false;
}
