#include "objectmodel/definitions/kvfguide.h"

#include <cstring>

#include "objectmodel/definitions/kvfactnline.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "platform/ncmn/gnnumber.h"

namespace {

constexpr char kGotoGuideKey[] = "      goto guide  : ";
constexpr char kExitGuideKey[] = "      exit guide  : ";
constexpr char kWaitKey[] = "      wait        : ";
constexpr char kCallServerKey[] = "      call-server : ";
constexpr char kCallGuideKey[] = "      call-guide  : ";
constexpr char kCallModeKey[] = "      call-mode   : ";
constexpr char kCallTableIdKey[] = "      call-tableid: ";
constexpr char kCallInputKey[] = "      call-input  : ";
constexpr char kCallOutputKey[] = "      call-output : ";
constexpr char kServiceSchemaKey[] = "   service-schema : ";
constexpr char kServiceRequestKey[] = "   svc-rqstId-map : ";
constexpr char kServiceInputKey[] = "   svc-InFld-map  : ";
constexpr char kServiceOutputKey[] = "   svc-OutFld-map : ";

// Texts of guide labels and wait titles keep at most this many bytes.
constexpr int kMaxGuideText = 254;

// The value of a one-line guide key, then whether the next line closes the block; the cursor
// moves to that line.
bool ReadLastLine(char** cursor, CGNString& value)
{
    if (cursor == nullptr || !TakeDefKeyValue(*cursor, value, true)) {
        return false;
    }
    *cursor = NextDefLine(*cursor);
    return *cursor != nullptr && DefLineStartsWith(*cursor, kDefActionBlockEnd);
}

} // namespace

// ---- CKivGotoGuideLabelStruct ----

CKivGotoGuideLabelStruct::CKivGotoGuideLabelStruct()
    : CKivListItemStruct(sizeof(KivGotoGuideLabelStruct))
{
}

CKivGotoGuideLabelStruct::CKivGotoGuideLabelStruct(const KivGotoGuideLabelStruct& record)
    : CKivGotoGuideLabelStruct()
{
    *this = record;
}

CKivGotoGuideLabelStruct& CKivGotoGuideLabelStruct::operator=(const KivGotoGuideLabelStruct& record)
{
    m_label = record.label;
    return *this;
}

bool CKivGotoGuideLabelStruct::ReadDefinition(char** cursor)
{
    CGNString value;
    const bool closed = ReadLastLine(cursor, value);
    value.LeftStringInBytes(kMaxGuideText);
    m_label = value;
    return closed;
}

bool CKivGotoGuideLabelStruct::IsDefinitionKey(const char* line)
{
    return DefLineStartsWith(line, kGotoGuideKey);
}

CKivListItemStruct* CKivGotoGuideLabelStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivGotoGuideLabelStruct>(source);
}

bool CKivGotoGuideLabelStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivGotoGuideLabelStruct*>(target);
    std::memset(record, 0, m_size);
    record->label = m_label.IsEmpty() ? nullptr : const_cast<char*>(m_label.CStr());
    return true;
}

// ---- CKivExitGuideStruct ----

CKivExitGuideStruct::CKivExitGuideStruct()
    : CKivExitGuideStruct(0)
{
}

CKivExitGuideStruct::CKivExitGuideStruct(unsigned char closeAll)
    : CKivListItemStruct(sizeof(KivExitGuideStruct))
    , m_closeAll(closeAll)
{
}

bool CKivExitGuideStruct::ReadDefinition(char** cursor)
{
    CGNString value;
    const bool closed = ReadLastLine(cursor, value);
    m_closeAll = value.CStr()[0] == '0' ? 0 : 1;
    return closed;
}

bool CKivExitGuideStruct::IsDefinitionKey(const char* line)
{
    return DefLineStartsWith(line, kExitGuideKey);
}

CKivListItemStruct* CKivExitGuideStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivExitGuideStruct>(source);
}

bool CKivExitGuideStruct::CopyTo(void*) const
{
    return false;
}

// ---- CKivWaitStruct ----

CKivWaitStruct::CKivWaitStruct()
    : CKivListItemStruct(sizeof(KivWaitStruct))
{
}

CKivWaitStruct::CKivWaitStruct(const KivWaitStruct& record)
    : CKivWaitStruct()
{
    *this = record;
}

CKivWaitStruct& CKivWaitStruct::operator=(const KivWaitStruct& record)
{
    m_title = record.continueButtonTitle;
    return *this;
}

bool CKivWaitStruct::ReadDefinition(char** cursor)
{
    CGNString value;
    const bool closed = ReadLastLine(cursor, value);
    value.LeftStringInBytes(kMaxGuideText);
    m_title = value;
    return closed;
}

bool CKivWaitStruct::IsDefinitionKey(const char* line)
{
    return DefLineStartsWith(line, kWaitKey);
}

CKivListItemStruct* CKivWaitStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivWaitStruct>(source);
}

bool CKivWaitStruct::CopyTo(void*) const
{
    return false;
}

// ---- CKivCallGuideStruct ----

CKivCallGuideStruct::CKivCallGuideStruct()
    : CKivListItemStruct(sizeof(KivCallGuideStruct))
    , m_mode(0)
    , m_tableId(0)
{
}

CKivCallGuideStruct::CKivCallGuideStruct(const KivCallGuideStruct& record)
    : CKivCallGuideStruct()
{
    *this = record;
}

CKivCallGuideStruct& CKivCallGuideStruct::operator=(const KivCallGuideStruct& record)
{
    m_server.SetName(record.serverName);
    m_guide.SetName(record.guideName);
    m_mode = record.guideMode;
    m_tableId = record.guideTableId;
    m_input.SetFromApi(record.inputValueFieldPairs);
    m_output.SetFromApi(record.outputValueFieldPairs);
    return *this;
}

bool CKivCallGuideStruct::ReadDefinition(char** cursor, CKivStatusList* status, unsigned definitionVersion)
{
    CGNString value;
    if (cursor == nullptr || !TakeDefKeyValue(*cursor, value, true)) {
        return false;
    }
    m_server.SetName(value);
    CKivStatusList scratch;
    CKivStatusList& errors = status != nullptr ? *status : scratch;
    const char* line = NextDefLine(*cursor);
    while (line != nullptr && *line != '\0') {
        if (DefLineStartsWith(line, kCallGuideKey)) {
            if (!TakeDefLineValue(line + kDefKeyWidth, value)) {
                return false;
            }
            m_guide.SetName(value);
        } else if (DefLineStartsWith(line, kCallModeKey)) {
            m_mode = static_cast<uint32_t>(OSAtoi32(line + kDefKeyWidth));
        } else if (DefLineStartsWith(line, kCallTableIdKey)) {
            m_tableId = static_cast<uint32_t>(OSAtoi32(line + kDefKeyWidth));
        } else if (DefLineStartsWith(line, kCallInputKey) || DefLineStartsWith(line, kCallOutputKey)) {
            const bool input = DefLineStartsWith(line, kCallInputKey);
            if (!ReadDefMappingList(&line, input ? kCallInputKey : kCallOutputKey, input ? m_input : m_output, errors,
                                    definitionVersion)) {
                return false;
            }
            continue;
        } else if (DefLineStartsWith(line, kDefActionBlockEnd)) {
            break;
        }
        line = NextDefLine(line);
    }
    *cursor = const_cast<char*>(line);
    return true;
}

bool CKivCallGuideStruct::IsDefinitionKey(const char* line)
{
    return DefLineStartsWith(line, kCallServerKey);
}

bool CKivCallGuideStruct::ToApi(KivCallGuideStruct* record)
{
    if (record == nullptr || !CopyTo(record)) {
        return false;
    }
    return m_input.ToApi(&record->inputValueFieldPairs) && m_output.ToApi(&record->outputValueFieldPairs);
}

CKivListItemStruct* CKivCallGuideStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivCallGuideStruct>(source);
}

bool CKivCallGuideStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto* record = static_cast<KivCallGuideStruct*>(target);
    std::memset(record, 0, m_size);
    m_server.CopyTo(record->serverName);
    m_guide.CopyTo(record->guideName);
    record->guideMode = m_mode;
    record->guideTableId = m_tableId;
    return true;
}

// ---- CKivServiceStruct ----

CKivServiceStruct::CKivServiceStruct() = default;

CKivServiceStruct::CKivServiceStruct(const KivServiceStruct& record)
{
    *this = record;
}

CKivServiceStruct& CKivServiceStruct::operator=(const KivServiceStruct& record)
{
    m_server.SetName(record.serverName);
    m_schema.SetName(record.schemaName);
    m_requestId.SetId(record.requestId);
    m_input.SetFromApi(record.inputFieldMapping);
    m_output.SetFromApi(record.outputFieldMapping);
    return *this;
}

bool CKivServiceStruct::ReadDefinition(const char* value, CKivStatusList* status, unsigned definitionVersion)
{
    if (value == nullptr) {
        AddDefError(status, KIV_DEF_MISSING_LINE);
        return false;
    }
    CGNString text;
    if (!TakeDefLineValue(value, text)) {
        return false;
    }
    m_server.SetName(text);
    const char* line = NextDefLine(value);
    if (!DefLineStartsWith(line, kServiceSchemaKey)) {
        AddDefError(status, KIV_DEF_MISSING_LINE);
        return false;
    }
    if (!TakeDefLineValue(line + kDefKeyWidth, text)) {
        return false;
    }
    m_schema.SetName(text);
    line = NextDefLine(line);
    if (!DefLineStartsWith(line, kServiceRequestKey)) {
        AddDefError(status, KIV_DEF_MISSING_LINE);
        return false;
    }
    m_requestId.SetId(static_cast<uint32_t>(OSAtoi32(line + kDefKeyWidth)));
    line = NextDefLine(line);
    CKivStatusList scratch;
    CKivStatusList& errors = status != nullptr ? *status : scratch;
    for (const char* key : {kServiceInputKey, kServiceOutputKey}) {
        if (!DefLineStartsWith(line, key)) {
            AddDefError(status, KIV_DEF_MISSING_LINE);
            return false;
        }
        if (!ReadDefMappingList(&line, key, key == kServiceInputKey ? m_input : m_output, errors, definitionVersion)) {
            return false;
        }
    }
    return true;
}

bool CKivServiceStruct::ToApi(KivServiceStruct* record)
{
    if (record == nullptr) {
        return false;
    }
    std::memset(record, 0, sizeof *record);
    m_server.CopyTo(record->serverName);
    m_schema.CopyTo(record->schemaName);
    record->requestId = m_requestId.GetId();
    return m_input.ToApi(&record->inputFieldMapping) && m_output.ToApi(&record->outputFieldMapping);
}
