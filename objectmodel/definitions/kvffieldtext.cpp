// The "field {" blocks of definition text: making a field from a block, the keys of every
// field class, the display lines, and what a field writes about itself.

#include "objectmodel/definitions/kvffieldtext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "objectmodel/definitions/kvftable.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/lclocale.h"
#include "platform/ncmn/mbstring.h"

namespace {

constexpr size_t kMaxTokenBytes = 254;
constexpr int32_t kKeywordCount = 47;

const char kBlockStart[] = "field {";
const char kIdKey[] = "   id             : ";
const char kNameKey[] = "   name           : ";
const char kDataTypeKey[] = "   datatype       : ";
const char kTimestampKey[] = "   timestamp      : ";
const char kHelpTextKey[] = "   help-text      : ";
const char kEnumValueKey[] = "   enum-value     : ";
const char kEnumValueNumKey[] = "   enum-value-num : ";
const char kCharMenuKey[] = "   char-menu      : ";
const char kMenuStyleKey[] = "   menu-style     : ";
const char kCreateModeKey[] = "   create-mode    : ";
const char kOptionKey[] = "   option         : ";
const char kMaxLengthKey[] = "   maxlength      : ";
const char kRangeLowKey[] = "   range-low      : ";
const char kRangeHighKey[] = "   range-high     : ";
const char kPrecisionKey[] = "   precision      : ";
const char kDefaultKey[] = "   default        : ";
const char kQbeMatchOpKey[] = "   qbe-match-op   : ";
const char kPatternKey[] = "   pattern        : ";
const char kFullTextKey[] = "   fulltext-optns : ";
const char kFieldTypeKey[] = "   fieldtype      : ";
const char kMaxSizeKey[] = "   maxsize        : ";
const char kAttachTypeKey[] = "   attachtype     : ";
const char kTableServerKey[] = "tablefield-server : ";
const char kTableFormKey[] = "tablefield-schema : ";
const char kTableQueryKey[] = "tablefield-query  : ";
const char kTableMaxRowsKey[] = "tablefield-maxret : ";
const char kTableColumnsKey[] = "tablefield-numcols: ";
const char kColumnParentKey[] = "colfield-parent   : ";
const char kColumnDataFieldKey[] = "colfield-datafield: ";
const char kColumnLengthKey[] = "colfield-collength: ";
const char kColumnSourceKey[] = "colfield-datasrc  : ";
const char kDisplayPropKey[] = "   display-prop   : ";

// The key of the line: one of the constants above (compared by address), or null for a line
// that begins with no key of a field block. Every line of a block is looked up once per
// class that reads it, by bisection.
const char* FindKey(const char* line)
{
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> sorted = {kIdKey, kNameKey, kDataTypeKey, kTimestampKey, kHelpTextKey,
            kEnumValueKey, kEnumValueNumKey, kCharMenuKey, kMenuStyleKey, kCreateModeKey, kOptionKey,
            kMaxLengthKey, kRangeLowKey, kRangeHighKey, kPrecisionKey, kDefaultKey, kQbeMatchOpKey, kPatternKey,
            kFullTextKey, kFieldTypeKey, kMaxSizeKey, kAttachTypeKey, kTableServerKey, kTableFormKey,
            kTableQueryKey, kTableMaxRowsKey, kTableColumnsKey, kColumnParentKey, kColumnDataFieldKey,
            kColumnLengthKey, kColumnSourceKey, kDisplayPropKey};
        std::sort(sorted.begin(), sorted.end(),
                  [](const char* a, const char* b) { return std::memcmp(a, b, kDefKeyWidth) < 0; });
        return sorted;
    }();
    if (line == nullptr || strnlen(line, kDefKeyWidth) < kDefKeyWidth) {
        return nullptr;
    }
    const auto found = std::lower_bound(keys.begin(), keys.end(), line,
        [](const char* key, const char* text) { return std::memcmp(key, text, kDefKeyWidth) < 0; });
    return found != keys.end() && std::memcmp(*found, line, kDefKeyWidth) == 0 ? *found : nullptr;
}

// The value of the line: the text after its 20-character key.
const char* Value(const char* line)
{
    return line + kDefKeyWidth;
}

// Moves the cursor past the line it stands on; null when no text follows.
bool StepLine(char** cursor)
{
    *cursor = NextDefLine(*cursor);
    return true;
}

void LineValue(const char* line, CGNString& out)
{
    GetDefLineValue(line, out);
}

// A text value: byte 1 stands for a line break, and the text takes the client's line breaks.
CGNString TextValue(const char* line)
{
    CGNString text;
    GetDefLineValue(line, text);
    DecodeDefLineBreaks(text);
    text.ClientFormat();
    return text;
}

// A text written on one line: every line break becomes byte 1.
CGNString OneLine(const CGNString& text)
{
    CGNString out(text);
    out.Replace("\r\n", "\x01");
    out.Replace('\n', '\x01');
    return out;
}

void Report(CKivStatusList* status, int32_t number)
{
    if (status != nullptr) {
        status->AddStatus(number, CKivStatusStruct::kError);
    }
}

int32_t OptionFromText(const char* value)
{
    switch (OSAtoi32(value)) {
    case 1:
        return KIV_FIELD_OPTION_REQUIRED;
    case 3:
        return KIV_FIELD_OPTION_SYSTEM;
    case 4:
        return KIV_FIELD_OPTION_DISPLAY_ONLY;
    default:
        return KIV_FIELD_OPTION_OPTIONAL;
    }
}

void AppendLine(CGNString& out, const char* key, const char* value)
{
    out += key;
    out += value;
    out += "\n";
}

void AppendNumber(CGNString& out, const char* key, int64_t value)
{
    out += key;
    out.AppendFormat("%lld\n", static_cast<long long>(value));
}

}  // namespace

bool ParseKeywordToken(const CGNString& text, int32_t& code)
{
    const int length = text.GetLength();
    if (length < 3 || text.CStr()[0] != '$' || text.CStr()[length - 1] != '$')
        return false;
    const CGNString between(text.CStr() + 1, length - 2);
    char inner[kMaxTokenBytes + 1] = {};
    mbstrncpy(inner, between, kMaxTokenBytes);
    if (inner[0] != '-' || inner[1] == '\0')
        return false;
    const char* number = inner + 1;
    if (std::strspn(number, "0123456789") == std::strlen(number)) {
        code = OSStrToInt32(number);
        return code < kKeywordCount;
    }
    if (std::strcmp(number, "-1") == 0 || std::strcmp(number, "-2") == 0) {
        code = -(number[1] - '0');
        return true;
    }
    return false;
}

int32_t FieldKindFromDefinition(const char** cursor)
{
    if (cursor == nullptr || !DefLineStartsWith(*cursor, kBlockStart)) {
        return KIV_FIELD_NONE;
    }
    for (const char* line = NextDefLine(*cursor); line != nullptr && *line != '}'; line = NextDefLine(line)) {
        if (DefLineStartsWith(line, kDataTypeKey)) {
            return FieldKindFromApiDataType(static_cast<uint32_t>(OSAtoi32(Value(line))));
        }
    }
    return KIV_FIELD_NONE;
}

CKivBaseField* ReadFieldDefinition(char** cursor, CKivServer* server, int flag, CKivStatusList* status)
{
    if (cursor == nullptr || *cursor == nullptr) {
        return nullptr;
    }
    const char* start = *cursor;
    CKivBaseField* field = CreateFieldOfKind(FieldKindFromDefinition(&start));
    if (field == nullptr) {
        Report(status, KIV_DEF_UNKNOWN_FIELD_TAG);
        return nullptr;
    }
    field->SetServer(server);
    if (!field->ReadDefinitionBlock(cursor, flag, status)) {
        delete field;
        return nullptr;
    }
    return field;
}

// ---- reading a block ----

bool CKivBaseField::ReadDefinitionBlock(char** cursor, int flag, CKivStatusList* status)
{
    if (cursor == nullptr || !DefLineStartsWith(*cursor, kBlockStart)) {
        return false;
    }
    for (;;) {
        if (!ParseDefinitionLine(cursor, flag, status)) {
            return false;
        }
        if (*cursor == nullptr) {
            break;
        }
        if (**cursor == '}') {
            // The closing line ends the block; a class that refuses the block there fails it.
            if (!ParseDefinitionLine(cursor, flag, status)) {
                return false;
            }
            break;
        }
    }
    m_kind = KindForFieldId(GetFieldId(), m_kind);
    return true;
}

bool CKivBaseField::ParseDefinitionLine(char** cursor, int, CKivStatusList* status)
{
    const char* line = *cursor;
    const char* key = FindKey(line);
    if (*line == '}') {
        return true;
    }
    if (key == kIdKey) {
        m_id.SetId(OSStrToUInt32(Value(line)));
    } else if (key == kNameKey) {
        CGNString name;
        LineValue(line, name);
        m_name.SetName(name);
    } else if (key == kDataTypeKey) {
        // The block's class was made from its data type: a second one must not contradict it.
        const int32_t kind = FieldKindFromApiDataType(static_cast<uint32_t>(OSAtoi32(Value(line))));
        const bool sameClass = kind == m_kind || (IsPlainDataFieldKind(kind) && IsPlainDataFieldKind(m_kind));
        if (!sameClass) {
            Report(status, KIV_DEF_MALFORMED_VALUE);
            return false;
        }
        m_kind = kind;
    } else if (key == kTimestampKey) {
        m_timestamp = OSStrToInt32(Value(line));
    } else if (key == kHelpTextKey) {
        SetHelpText(TextValue(line));
    }
    return StepLine(cursor);
}

bool CKivDataField::ParseDefinitionLine(char** cursor, int flag, CKivStatusList* status)
{
    const char* line = *cursor;
    const char* key = FindKey(line);
    const char* value = Value(line);
    CGNString text;
    if (DefLineStartsWith(line, kBlockStart)) {
        m_enumNames.Free(true);
        m_enumNumbers.clear();
        if (m_kind == KIV_FIELD_CHAR) {
            m_limit.SetMaxLength(0);
        }
        return CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    if (*line == '}') {
        return (m_kind != KIV_FIELD_ENUM || BuildSelectionList(status)) &&
               CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    if (key == kEnumValueKey) {
        LineValue(line, text);
        m_enumNames.Add(CKivNameType(text));
    } else if (key == kEnumValueNumKey) {
        LineValue(line, text);
        text.Trim();
        const char* separator = std::strchr(text.CStr(), '\\');
        if (separator != nullptr && separator > text.CStr()) {
            m_enumNumbers.push_back(static_cast<uint32_t>(OSStrToInt32(text.CStr())));
            m_enumNames.Add(CKivNameType(separator + 1));
        }
    } else if (key == kCharMenuKey) {
        LineValue(line, text);
        m_limit.SetCharMenuName(text);
    } else if (key == kMenuStyleKey) {
        m_limit.SetMenuStyle(OSAtoi32(value) == 2 ? 2 : 1);
    } else if (key == kCreateModeKey) {
        m_createMode = OSAtoi32(value) == 2 ? 1 : 0;
    } else if (key == kOptionKey) {
        m_option = OptionFromText(value);
    } else if (key == kMaxLengthKey) {
        m_limit.SetMaxLength(static_cast<uint32_t>(OSAtoi32(value)));
    } else if (key == kRangeLowKey || key == kRangeHighKey) {
        const bool low = key == kRangeLowKey;
        LineValue(line, text);
        switch (m_kind) {
        case KIV_FIELD_REAL: {
            const double bound = OSStrToDoubleAnyPoint(text);
            low ? m_limit.SetRealLow(bound) : m_limit.SetRealHigh(bound);
            break;
        }
        case KIV_FIELD_DECIMAL:
            low ? m_limit.SetDecimalLow(text) : m_limit.SetDecimalHigh(text);
            break;
        case KIV_FIELD_CURRENCY:
            low ? m_limit.SetCurrencyLow(text) : m_limit.SetCurrencyHigh(text);
            break;
        default:
            low ? m_limit.SetIntegerLow(OSAtoi32(text)) : m_limit.SetIntegerHigh(OSAtoi32(text));
            break;
        }
    } else if (key == kPrecisionKey) {
        if (m_kind == KIV_FIELD_REAL) {
            m_limit.SetRealPrecision(OSAtoi32(value));
        } else if (m_kind == KIV_FIELD_DECIMAL) {
            m_limit.SetDecimalPrecision(OSAtoi32(value));
        }
    } else if (key == kDefaultKey) {
        if (!ReadDefaultValue(line)) {
            Report(status, KIV_DEF_MALFORMED_VALUE);
            return false;
        }
    } else if (key == kQbeMatchOpKey) {
        const int32_t operation = OSAtoi32(value);
        m_limit.SetQbeMatchOp(operation == 1 ? 0 : operation == 2 ? 1 : 2);
    } else if (key == kPatternKey) {
        LineValue(line, text);
        m_limit.SetPattern(text);
    } else if (key == kFullTextKey || key == kFieldTypeKey) {
        // Kept by the server alone.
    } else {
        return CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    return StepLine(cursor);
}

// The selection list of the names and numbers read. Names and numbers that do not pair up
// (a block that mixes both kinds of lines) are refused rather than numbered wrongly.
bool CKivDataField::BuildSelectionList(CKivStatusList* status)
{
    bool built = true;
    if (m_enumNumbers.empty()) {
        built = m_limit.SetEnumNames(m_enumNames);
    } else if (m_enumNumbers.size() == static_cast<size_t>(m_enumNames.GetCount())) {
        built = m_limit.SetEnumItems(m_enumNames, m_enumNumbers.data(), static_cast<int>(m_enumNumbers.size()));
    } else {
        built = false;
    }
    if (!built) {
        Report(status, KIV_DEF_MALFORMED_VALUE);
    }
    return built;
}

bool CKivDataField::ReadDefaultValue(const char* line)
{
    const CGNString text = TextValue(line);
    int32_t code = 0;
    if (m_kind != KIV_FIELD_CHAR && m_kind != KIV_FIELD_DIARY && ParseKeywordToken(text, code)) {
        m_defaultValue.SetKeywordValue(code);
        return true;
    }
    switch (m_kind) {
    case KIV_FIELD_CHAR:
    case KIV_FIELD_RESERVED:
        m_defaultValue.SetCharValue(text, true);
        break;
    case KIV_FIELD_DIARY:
        m_defaultValue.SetDiaryValue(text);
        break;
    case KIV_FIELD_ENUM:
        m_defaultValue.SetEnumFromString(text);
        break;
    case KIV_FIELD_INTEGER:
        m_defaultValue.SetIntegerFromString(text);
        break;
    case KIV_FIELD_REAL: {
        CGNString regional(text);
        CLCLocale::RegionalizeDecimalSeparator(regional);
        m_defaultValue.SetRealFromString(regional);
        break;
    }
    case KIV_FIELD_TIME:
        m_defaultValue.SetTimeValue(OSStrToInt32(text));
        break;
    case KIV_FIELD_DECIMAL:
        m_defaultValue.SetDecimalFromString(text);
        break;
    case KIV_FIELD_CURRENCY: {
        std::string encoded(text.CStr());
        char* at = encoded.data();
        if (!m_defaultValue.DecodeText(&at)) {
            return false;
        }
        break;
    }
    case KIV_FIELD_DATE:
        m_defaultValue.SetDateValue(OSStrToInt32(text));
        break;
    case KIV_FIELD_TIME_OF_DAY:
        m_defaultValue.SetTimeOfDayValue(OSStrToInt32(text));
        break;
    default:
        m_defaultValue.SetNull();
        break;
    }
    return true;
}

bool CKivAttachField::ParseDefinitionLine(char** cursor, int flag, CKivStatusList* status)
{
    const char* line = *cursor;
    const char* key = FindKey(line);
    const char* value = Value(line);
    if (*line == '}' || DefLineStartsWith(line, kBlockStart)) {
        return CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    if (key == kMaxSizeKey) {
        m_attachLimit.SetAttachMaxSize(OSStrToUInt32(value));
    } else if (key == kAttachTypeKey) {
        m_attachLimit.SetAttachType(static_cast<uint32_t>(OSAtoi32(value)));
    } else if (key == kFullTextKey) {
        m_attachLimit.SetAttachFullTextOptions(static_cast<uint32_t>(OSAtoi32(value)));
    } else if (key == kOptionKey) {
        m_option = OSAtoi32(value) == 4 ? KIV_FIELD_OPTION_DISPLAY_ONLY : KIV_FIELD_OPTION_OPTIONAL;
    } else {
        return CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    return StepLine(cursor);
}

bool CKivTableField::ParseDefinitionLine(char** cursor, int flag, CKivStatusList* status)
{
    const char* line = *cursor;
    const char* key = FindKey(line);
    if (*line == '}' || DefLineStartsWith(line, kBlockStart)) {
        return CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    CGNString text;
    if (key == kTableServerKey) {
        LineValue(line, text);
        m_sourceServer.SetName(text);
    } else if (key == kTableFormKey) {
        LineValue(line, text);
        m_sourceForm.SetName(text);
    } else if (key == kTableQueryKey) {
        // The query is decoded from a copy of its value, which cannot run on into the lines
        // after it.
        CGNString joined;
        if (ReadContinuedValue(cursor, joined, kTableQueryKey)) {
            text = joined.CStr() + kDefKeyWidth;
        } else {
            LineValue(line, text);
            StepLine(cursor);
        }
        std::string encoded(text.CStr());
        char* at = encoded.data();
        CKivQualifierStruct query;
        if (!query.DecodeText(&at, status)) {
            return false;
        }
        m_qualifier = query;
        return true;
    } else if (key == kTableMaxRowsKey) {
        m_maxRows = OSStrToUInt32(Value(line));
    } else if (key == kTableColumnsKey) {
        // Counted by the column fields themselves.
    } else {
        return CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    return StepLine(cursor);
}

bool CKivColumnField::ParseDefinitionLine(char** cursor, int flag, CKivStatusList* status)
{
    const char* line = *cursor;
    const char* key = FindKey(line);
    if (*line == '}' || DefLineStartsWith(line, kBlockStart)) {
        return CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    if (key == kColumnParentKey) {
        m_parentId = OSStrToUInt32(Value(line));
    } else if (key == kColumnDataFieldKey) {
        m_dataFieldId = OSStrToUInt32(Value(line));
    } else if (key == kColumnLengthKey) {
        // Kept by the server alone.
    } else if (key == kColumnSourceKey) {
        m_dataSource = OSStrToUInt32(Value(line));
    } else {
        return CKivBaseField::ParseDefinitionLine(cursor, flag, status);
    }
    return StepLine(cursor);
}

// ---- display lines ----

bool CKivBaseField::ReadDisplayDefinition(char** cursor, CKivStatusList& status, bool keep)
{
    if (cursor == nullptr || !DefLineStartsWith(*cursor, kBlockStart)) {
        return false;
    }
    if (!keep) {
        m_dispInstList.Reset();
    }
    CKivPropStore* store = GetStore();
    while (*cursor != nullptr && **cursor != '}') {
        const char* line = *cursor;
        if (DefLineStartsWith(line, KIV_DISPLAY_INSTANCE_KEY)) {
            // Later runs of instances in the block add to the earlier ones.
            const bool read = store != nullptr ? store->ReadDisplayInstances(GetFieldId(), cursor, status)
                                               : m_dispInstList.ReadDefinition(cursor, status, true);
            if (!read) {
                return false;
            }
            if (*cursor == line) {
                StepLine(cursor);
            }
        } else if (DefLineStartsWith(line, kDisplayPropKey)) {
            std::string joined(ReadJoinedValue(cursor, kDisplayPropKey).CStr());
            char* at = joined.data();
            const bool read = store != nullptr ? store->ReadCommonProperties(GetFieldId(), &at)
                                               : m_dispInstList.GetCommonProps().ReadDefinition(&at);
            if (!read) {
                status.AddStatus(KIV_DEF_MALFORMED_VALUE, CKivStatusStruct::kError);
                return false;
            }
        } else {
            StepLine(cursor);
        }
    }
    return true;
}

// ---- writing ----

const char* CKivBaseField::GetDefinitionText()
{
    if (!m_defText) {
        m_defText = std::make_unique<CGNString>();
    }
    m_defText->sprintf("%s\n%s%u\n%s%u\n%s%d\n", kBlockStart, kIdKey, GetFieldId(), kDataTypeKey, GetApiDataType(),
                       kTimestampKey, m_timestamp);
    *m_defText += m_dispInstList.GetDefinitionText();
    *m_defText += "}\n";
    return *m_defText;
}

const char* CKivBaseField::GetCachedDefinitionText()
{
    if (!m_defText) {
        m_defText = std::make_unique<CGNString>();
    }
    return *m_defText;
}

void CKivBaseField::WriteDefinition(CGNString& out)
{
    out += kBlockStart;
    out += "\n";
    AppendNumber(out, kIdKey, GetFieldId());
    if (!m_name.IsEmpty()) {
        AppendLine(out, kNameKey, m_name.GetName());
    }
    AppendNumber(out, kDataTypeKey, GetApiDataType());
    AppendNumber(out, kTimestampKey, m_timestamp);
    if (m_helpTextSet) {
        AppendLine(out, kHelpTextKey, OneLine(m_helpText));
    }
    WriteDefinitionLines(out);

    // The display lines, from the field's own list or from the form's store.
    CKivDispInstList fromStore;
    CKivDispInstList* list = &m_dispInstList;
    if (const CKivPropStore* store = GetStore()) {
        store->GetDisplayInstances(GetFieldId(), fromStore);
        list = &fromStore;
    }
    out += list->GetDefinitionText();
    if (list->GetCommonProps().GetCount() > 0) {
        AppendLine(out, kDisplayPropKey, list->GetCommonProps().GetDefinitionText());
    }
    out += "}\n";
}

void CKivBaseField::WriteDefinitionLines(CGNString&) const
{
}

void CKivDataField::WriteDefinitionLines(CGNString& out) const
{
    AppendNumber(out, kCreateModeKey, m_createMode == 1 ? 2 : 1);
    AppendNumber(out, kOptionKey, m_option + 1);
    const KivFieldLimitStruct& limit = *m_limit.GetApiLimit();
    switch (m_limit.GetDataType()) {
    case KIV_DATA_TYPE_CHAR: {
        const KivCharLimitsStruct& part = limit.u.charLimits;
        AppendNumber(out, kMaxLengthKey, part.maxLength);
        if (part.charMenu[0] != '\0') {
            AppendLine(out, kCharMenuKey, part.charMenu);
        }
        AppendNumber(out, kMenuStyleKey, m_limit.GetMenuStyle());
        AppendNumber(out, kQbeMatchOpKey, m_limit.GetQbeMatchOp() + 1);
        if (part.pattern != nullptr && part.pattern[0] != '\0') {
            AppendLine(out, kPatternKey, part.pattern);
        }
        break;
    }
    case KIV_DATA_TYPE_INTEGER:
        if (m_kind != KIV_FIELD_REAL && m_kind != KIV_FIELD_DECIMAL && m_kind != KIV_FIELD_CURRENCY) {
            AppendNumber(out, kRangeLowKey, limit.u.intLimits.rangeLow);
            AppendNumber(out, kRangeHighKey, limit.u.intLimits.rangeHigh);
        }
        break;
    case KIV_DATA_TYPE_REAL:
        if (m_kind == KIV_FIELD_REAL) {
            AppendLine(out, kRangeLowKey, OSFormatRealRoundTrip(limit.u.realLimits.rangeLow));
            AppendLine(out, kRangeHighKey, OSFormatRealRoundTrip(limit.u.realLimits.rangeHigh));
            AppendNumber(out, kPrecisionKey, limit.u.realLimits.precision);
        }
        break;
    case KIV_DATA_TYPE_DECIMAL:
        if (m_kind == KIV_FIELD_DECIMAL) {
            const KivDecimalLimitsStruct& part = limit.u.decimalLimits;
            if (part.rangeLow != nullptr) {
                AppendLine(out, kRangeLowKey, part.rangeLow);
            }
            if (part.rangeHigh != nullptr) {
                AppendLine(out, kRangeHighKey, part.rangeHigh);
            }
            AppendNumber(out, kPrecisionKey, part.precision);
        }
        break;
    case KIV_DATA_TYPE_CURRENCY:
        if (m_kind == KIV_FIELD_CURRENCY) {
            const KivCurrencyLimitsStruct& part = limit.u.currencyLimits;
            if (part.rangeLow != nullptr) {
                AppendLine(out, kRangeLowKey, part.rangeLow);
            }
            if (part.rangeHigh != nullptr) {
                AppendLine(out, kRangeHighKey, part.rangeHigh);
            }
        }
        break;
    case KIV_DATA_TYPE_ENUM: {
        const KivEnumLimitsStruct& part = limit.u.enumLimits;
        for (uint32_t i = 0; i < part.numItems; ++i) {
            if (part.listStyle == KIV_ENUM_STYLE_NUMBERED && part.u.items != nullptr) {
                out += kEnumValueNumKey;
                out.AppendFormat("%u\\%s\n", part.u.items[i].itemNumber, part.u.items[i].itemName);
            } else if (part.listStyle == KIV_ENUM_STYLE_NAMES && part.u.names != nullptr) {
                AppendLine(out, kEnumValueKey, part.u.names[i]);
            }
        }
        break;
    }
    default:
        break;
    }

    // The default value in the form its kind reads.
    const CKivValueStruct& value = m_defaultValue;
    CGNString text;
    switch (value.GetDataType()) {
    case KIV_DATA_TYPE_NULL:
        return;
    case KIV_DATA_TYPE_KEYWORD:
        text.sprintf("$-%d$", value.GetIntValue());
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
        text = OneLine(value.GetTextRef());
        break;
    case KIV_DATA_TYPE_REAL: {
        KivValueStruct record{};
        value.CopyToApiValue(&record);
        text = OSFormatRealRoundTrip(record.u.realVal);
        break;
    }
    case KIV_DATA_TYPE_ENUM:
        text.sprintf("%u", value.GetULongValue());
        break;
    case KIV_DATA_TYPE_CURRENCY:
        value.EncodeText(text);
        break;
    default:
        text.sprintf("%d", value.GetIntValue());
        break;
    }
    AppendLine(out, kDefaultKey, text);
}

void CKivAttachField::WriteDefinitionLines(CGNString& out) const
{
    uint32_t maxSize = 0;
    uint32_t attachType = 0;
    uint32_t fullText = 0;
    if (m_attachLimit.GetAttachLimits(maxSize, attachType, fullText)) {
        AppendNumber(out, kMaxSizeKey, maxSize);
        AppendNumber(out, kAttachTypeKey, attachType);
        AppendNumber(out, kFullTextKey, fullText);
    }
    AppendNumber(out, kOptionKey, m_option + 1);
}

void CKivTableField::WriteDefinitionLines(CGNString& out) const
{
    AppendLine(out, kTableServerKey, m_sourceServer.GetName());
    AppendLine(out, kTableFormKey, m_sourceForm.GetName());
    CGNString query;
    if (m_qualifier.EncodeText(query)) {
        AppendLine(out, kTableQueryKey, query);
    }
    AppendNumber(out, kTableMaxRowsKey, m_maxRows);
}

void CKivColumnField::WriteDefinitionLines(CGNString& out) const
{
    AppendNumber(out, kColumnParentKey, m_parentId);
    AppendNumber(out, kColumnDataFieldKey, m_dataFieldId);
    AppendNumber(out, kColumnSourceKey, m_dataSource);
}
