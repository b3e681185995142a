// The "field {" blocks of definition text: making a field from a block, the keys of every
// field class, the display lines, and what a field writes about itself.

#include "objectmodel/definitions/kvffieldtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvfcurr.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "objectmodel/definitions/kvftable.h"
#include "objectmodel/values/kvfkeyword.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/lclocale.h"
#include "platform/ncmn/mbstring.h"

namespace {

constexpr char kBlockStart[] = "field {";
constexpr char kIdKey[] = "   id             : ";
constexpr char kNameKey[] = "   name           : ";
constexpr char kDataTypeKey[] = "   datatype       : ";
constexpr char kTimestampKey[] = "   timestamp      : ";
constexpr char kHelpTextKey[] = "   help-text      : ";
constexpr char kEnumValueKey[] = "   enum-value     : ";
constexpr char kEnumValueNumKey[] = "   enum-value-num : ";
constexpr char kCharMenuKey[] = "   char-menu      : ";
constexpr char kMenuStyleKey[] = "   menu-style     : ";
constexpr char kCreateModeKey[] = "   create-mode    : ";
constexpr char kOptionKey[] = "   option         : ";
constexpr char kMaxLengthKey[] = "   maxlength      : ";
constexpr char kRangeLowKey[] = "   range-low      : ";
constexpr char kRangeHighKey[] = "   range-high     : ";
constexpr char kPrecisionKey[] = "   precision      : ";
constexpr char kDefaultKey[] = "   default        : ";
constexpr char kQbeMatchOpKey[] = "   qbe-match-op   : ";
constexpr char kPatternKey[] = "   pattern        : ";
constexpr char kFullTextKey[] = "   fulltext-optns : ";
constexpr char kFieldTypeKey[] = "   fieldtype      : ";
constexpr char kMaxSizeKey[] = "   maxsize        : ";
constexpr char kAttachTypeKey[] = "   attachtype     : ";
constexpr char kTableServerKey[] = "tablefield-server : ";
constexpr char kTableFormKey[] = "tablefield-schema : ";
constexpr char kTableQueryKey[] = "tablefield-query  : ";
constexpr char kTableMaxRowsKey[] = "tablefield-maxret : ";
constexpr char kTableColumnsKey[] = "tablefield-numcols: ";
constexpr char kColumnParentKey[] = "colfield-parent   : ";
constexpr char kColumnDataFieldKey[] = "colfield-datafield: ";
constexpr char kColumnLengthKey[] = "colfield-collength: ";
constexpr char kColumnSourceKey[] = "colfield-datasrc  : ";
constexpr char kDisplayPropKey[] = "   display-prop   : ";
constexpr char kAllowCodesKey[] = "   allow-codes    : ";
constexpr char kFuncCodesKey[] = "   func-codes     : ";

// The keys of a field block, by number; 0 is no key.
enum Key : int {
    kNoKey = 0,
    kKeyId,
    kKeyName,
    kKeyDataType,
    kKeyTimestamp,
    kKeyHelpText,
    kKeyEnumValue,
    kKeyEnumValueNum,
    kKeyCharMenu,
    kKeyMenuStyle,
    kKeyCreateMode,
    kKeyOption,
    kKeyMaxLength,
    kKeyRangeLow,
    kKeyRangeHigh,
    kKeyPrecision,
    kKeyDefault,
    kKeyQbeMatchOp,
    kKeyPattern,
    kKeyFullText,
    kKeyFieldType,
    kKeyMaxSize,
    kKeyAttachType,
    kKeyTableServer,
    kKeyTableForm,
    kKeyTableQuery,
    kKeyTableMaxRows,
    kKeyTableColumns,
    kKeyColumnParent,
    kKeyColumnDataField,
    kKeyColumnLength,
    kKeyColumnSource,
    kKeyDisplayProp,
    kKeyAllowCodes,
    kKeyFuncCodes,
};

struct KeyText {
    const char* text;
    Key key;
};

constexpr KeyText kKeyTexts[] = {
    {kIdKey, kKeyId},
    {kNameKey, kKeyName},
    {kDataTypeKey, kKeyDataType},
    {kTimestampKey, kKeyTimestamp},
    {kHelpTextKey, kKeyHelpText},
    {kEnumValueKey, kKeyEnumValue},
    {kEnumValueNumKey, kKeyEnumValueNum},
    {kCharMenuKey, kKeyCharMenu},
    {kMenuStyleKey, kKeyMenuStyle},
    {kCreateModeKey, kKeyCreateMode},
    {kOptionKey, kKeyOption},
    {kMaxLengthKey, kKeyMaxLength},
    {kRangeLowKey, kKeyRangeLow},
    {kRangeHighKey, kKeyRangeHigh},
    {kPrecisionKey, kKeyPrecision},
    {kDefaultKey, kKeyDefault},
    {kQbeMatchOpKey, kKeyQbeMatchOp},
    {kPatternKey, kKeyPattern},
    {kFullTextKey, kKeyFullText},
    {kFieldTypeKey, kKeyFieldType},
    {kMaxSizeKey, kKeyMaxSize},
    {kAttachTypeKey, kKeyAttachType},
    {kTableServerKey, kKeyTableServer},
    {kTableFormKey, kKeyTableForm},
    {kTableQueryKey, kKeyTableQuery},
    {kTableMaxRowsKey, kKeyTableMaxRows},
    {kTableColumnsKey, kKeyTableColumns},
    {kColumnParentKey, kKeyColumnParent},
    {kColumnDataFieldKey, kKeyColumnDataField},
    {kColumnLengthKey, kKeyColumnLength},
    {kColumnSourceKey, kKeyColumnSource},
    {kDisplayPropKey, kKeyDisplayProp},
    {kAllowCodesKey, kKeyAllowCodes},
    {kFuncCodesKey, kKeyFuncCodes},
};

// A key's 20 bytes as three words, compared as they stand.
struct KeyCode {
    uint64_t head = 0;
    uint64_t middle = 0;
    uint32_t tail = 0;
    Key key = kNoKey;

    bool SameBytes(const KeyCode& other) const
    {
        return head == other.head && middle == other.middle && tail == other.tail;
    }
    // The slot of the key in a table of 2^kKeySlotBits slots.
    constexpr uint32_t Slot() const;
};
static_assert(kDefKeyWidth == 20, "a key code holds 20 bytes");

constexpr uint32_t kKeySlotBits = 7;

constexpr uint32_t KeyCode::Slot() const
{
    const uint64_t mixed = (head ^ (middle * 0x9E3779B97F4A7C15u) ^ (uint64_t{tail} << 17)) * 0xC2B2AE3D27D4EB4Fu;
    return static_cast<uint32_t>(mixed >> (64 - kKeySlotBits));
}

// The key's bytes as the word a load of them gives, in the machine's byte order.
constexpr uint64_t WordAt(const char* text, int bytes)
{
    uint64_t word = 0;
    for (int k = 0; k < bytes; ++k) {
        const int i = std::endian::native == std::endian::little ? bytes - 1 - k : k;
        word = (word << 8) | static_cast<unsigned char>(text[i]);
    }
    return word;
}

constexpr KeyCode KeyCodeOf(const KeyText& key)
{
    KeyCode code;
    code.head = WordAt(key.text, 8);
    code.middle = WordAt(key.text + 8, 8);
    code.tail = static_cast<uint32_t>(WordAt(key.text + 16, 4));
    code.key = key.key;
    return code;
}

KeyCode CodeOf(const char* text)
{
    KeyCode code;
    std::memcpy(&code.head, text, 8);
    std::memcpy(&code.middle, text + 8, 8);
    std::memcpy(&code.tail, text + 16, 4);
    return code;
}

constexpr uint32_t kKeySlots = 1u << kKeySlotBits;
using KeyTable = std::array<KeyCode, kKeySlots>;

// The keys of a field block, hashed on their bytes (open addressing: a key sits at its slot
// or after it). Built when the library is compiled.
constexpr KeyTable MakeKeyTable()
{
    KeyTable slots{};
    for (const KeyText& key : kKeyTexts) {
        const KeyCode code = KeyCodeOf(key);
        uint32_t slot = code.Slot();
        while (slots[slot].key != kNoKey) {
            slot = (slot + 1) % kKeySlots;
        }
        slots[slot] = code;
    }
    return slots;
}

constexpr KeyTable kKeyTable = MakeKeyTable();

// The key of the line, or kNoKey for a line that begins with no key of a field block. Each
// line of a block is looked up once.
inline Key FindKey(std::string_view line)
{
    if (line.size() < static_cast<size_t>(kDefKeyWidth)) {
        return kNoKey;
    }
    const KeyCode code = CodeOf(line.data());
    for (uint32_t slot = code.Slot();; slot = (slot + 1) % kKeySlots) {
        const KeyCode& held = kKeyTable[slot];
        if (held.key == kNoKey || held.SameBytes(code)) {
            return held.key;
        }
    }
}

// The line at the cursor without its line feed; the cursor stays.
std::string_view PeekLine(const CKivTextCursor& cursor)
{
    CKivTextCursor line = cursor;
    return line.ReadLine();
}

bool StartsWith(std::string_view line, std::string_view text)
{
    return line.substr(0, text.size()) == text;
}

bool IsBlockEnd(std::string_view line)
{
    return !line.empty() && line.front() == '}';
}

// The value of the line: the text after its 20-character key.
inline std::string_view Value(std::string_view line)
{
    constexpr std::size_t kWidth = kDefKeyWidth;
    return line.size() > kWidth ? std::string_view(line.data() + kWidth, line.size() - kWidth) : std::string_view();
}

// Whether the eight bytes of a word are all decimal digits.
constexpr bool AllDigits(uint64_t word)
{
    constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u;
    return ((word & kHighNibbles) | (((word + 0x0606060606060606u) & kHighNibbles) >> 4)) == 0x3333333333333333u;
}

// The number that eight digits loaded in the machine's (little-endian) byte order spell: pairs,
// then fours, then the eight, each step one multiplication.
constexpr uint64_t EightDigitsValue(uint64_t word)
{
    word -= 0x3030303030303030u;
    word = word * 10 + (word >> 8);
    return ((word & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
            ((word >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >> 32;
}

// The usual value, at most ten digits after an optional minus sign and nothing else, into
// number; false for any other value. Eight digits of a long value are read at once.
inline bool ReadPlainNumber(std::string_view value, int64_t& number)
{
    const char* at = value.data();
    const char* const end = at + value.size();
    const bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    const std::size_t count = static_cast<std::size_t>(end - at);
    if (count == 0 || count > 10) {
        return false;
    }
    uint64_t read = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (count >= 8) {
            uint64_t word;
            std::memcpy(&word, at, 8);
            if (!AllDigits(word)) {
                return false;
            }
            read = EightDigitsValue(word);
            at += 8;
        }
    }
    for (; at != end; ++at) {
        const unsigned digit = static_cast<unsigned char>(*at - '0');
        if (digit >= 10) {
            return false;
        }
        read = read * 10 + digit;
    }
    number = negative ? -static_cast<int64_t>(read) : static_cast<int64_t>(read);
    return true;
}

// The value read as atol and strtoul read it, within the line: a plain number in their range
// at once, anything else by the platform's reader.
inline int32_t ValueInt(std::string_view line)
{
    const std::string_view value = Value(line);
    int64_t number = 0;
    return ReadPlainNumber(value, number) && number >= INT32_MIN && number <= INT32_MAX
        ? static_cast<int32_t>(number)
        : OSStrToInt32N(value.data(), value.size());
}

inline uint32_t ValueUInt(std::string_view line)
{
    // A minus sign negates modulo 2^32, as strtoul does.
    const std::string_view value = Value(line);
    int64_t number = 0;
    return ReadPlainNumber(value, number) && number >= -int64_t{UINT32_MAX} && number <= int64_t{UINT32_MAX}
        ? static_cast<uint32_t>(number)
        : OSStrToUInt32N(value.data(), value.size());
}

// Moves the cursor past the line it stands on.
bool StepLine(CKivTextCursor& cursor)
{
    cursor.ReadLine();
    return true;
}

// The same for the line at the cursor that has been looked at: past it and its line feed.
bool StepLine(CKivTextCursor& cursor, std::string_view line)
{
    return cursor.SkipBytes(std::min(line.size() + 1, cursor.GetLeft()));
}

void LineValue(std::string_view line, CGNString& out)
{
    GetDefLineValue(line, out);
}

// The value made where it is returned, as GetDefLineValue gives it.
CGNString LineValue(std::string_view line)
{
    return KivTextOf(Value(line));
}

// The line breaks of a text read from a line: byte 1 stands for a line break, and the text
// takes the client's line breaks. A value without byte 1 holds no line break, so it is kept as
// it stands.
void DecodeLineBreaks(std::string_view value, CGNString& text)
{
    if (value.find('\x01') != std::string_view::npos) {
        DecodeDefLineBreaks(text);
        text.ClientFormat();
    }
}

// A text value, its line breaks decoded.
CGNString TextValue(std::string_view line)
{
    CGNString text = LineValue(line);
    DecodeLineBreaks(Value(line), text);
    return text;
}

// The texts of a line are made apart from the readers of its numbers, which then keep their
// few registers.
[[gnu::noinline]] void SetNameFromLine(CKivFieldName<KIV_NAME_SIZE>& name, std::string_view line)
{
    // A line of the cursor's text holds no NUL: its value is taken as it stands.
    name.SetName(Value(line));
}

// Read in place: byte 1 stands for a line break, and the text takes the client's line breaks.
[[gnu::noinline]] void SetTextFromLine(CGNString& text, std::string_view line)
{
    text = CGNString(std::string(Value(line)));
    DecodeLineBreaks(Value(line), text);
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

int32_t OptionFromValue(int32_t value)
{
    switch (value) {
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

// A currency list as "count\\code\\precision\\...", when it names any.
void AppendCurrencyCodes(CGNString& out, const char* key, const KivCurrencyDetailList& list)
{
    if (list.numItems == 0 || list.currencyDetailList == nullptr) {
        return;
    }
    out += key;
    out.AppendFormat("%u\\", list.numItems);
    for (uint32_t i = 0; i < list.numItems; ++i) {
        const KivCurrencyDetailStruct& item = list.currencyDetailList[i];
        out.AppendFormat("%.*s\\%u\\", static_cast<int>(strnlen(item.currencyCode, KIV_CURRENCY_CODE_SIZE)),
            item.currencyCode, item.precision);
    }
    out += "\n";
}

// The display-prop line at the cursor as a property list, given to read: a value on a line of
// its own is read where it stands (without an "&" at its end), one continued over lines is
// joined first. The cursor goes past the lines when read succeeds, else stays.
template <class Read>
bool ReadDisplayProps(CKivTextCursor& cursor, Read read)
{
    CKivTextCursor next = cursor;
    std::string_view line = next.ReadLine();
    if (next.AtEnd() || !next.StartsWith(kDisplayPropKey)) {
        if (line.back() == '&') {
            line.remove_suffix(1);
        }
        CKivTextCursor props = cursor.Head(line.size());
        props.SkipBytes(kDefKeyWidth);
        if (!read(props)) {
            return false;
        }
        cursor = next;
        return true;
    }
    next = cursor;
    const CGNString joined = ReadJoinedValue(next, kDisplayPropKey);
    CKivTextCursor props(joined.CStr(), static_cast<size_t>(joined.GetLength()));
    if (!read(props)) {
        return false;
    }
    cursor = next;
    return true;
}

}  // namespace

int32_t FieldKindFromDefinition(const char** cursor)
{
    if (cursor == nullptr || *cursor == nullptr) {
        return KIV_FIELD_NONE;
    }
    return FieldKindFromDefinition(CKivTextCursor(*cursor));
}

int32_t FieldKindFromDefinition(const CKivTextCursor& cursor)
{
    if (!cursor.StartsWith(kBlockStart)) {
        return KIV_FIELD_NONE;
    }
    // Each line is told by its key's bytes where it stands; only the data type line is read.
    CKivTextCursor lines = cursor;
    lines.SkipPastOrEnd('\n');
    while (!lines.AtEnd() && lines.Peek() != '}') {
        if (lines.StartsWith(std::string_view(kDataTypeKey, kDefKeyWidth))) {
            return FieldKindFromApiDataType(static_cast<uint32_t>(ValueInt(lines.ReadLine())));
        }
        lines.SkipPastOrEnd('\n');
    }
    return KIV_FIELD_NONE;
}

namespace {

}  // namespace

CKivBaseField* ReadFieldDefinition(char** cursor, CKivServer* server, int flag, CKivStatusList* status)
{
    return KivReadAt<KivCursorEnd::kWhereStoppedIfMovedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadFieldDefinition(text, server, flag, status); });
}

CKivBaseField* ReadFieldDefinition(CKivTextCursor& cursor, CKivServer* server, int flag, CKivStatusList* status)
{
    return ReadFieldDefinitionOfKind(cursor, FieldKindFromDefinition(cursor), server, flag, status);
}

CKivBaseField* ReadFieldDefinitionOfKind(CKivTextCursor& cursor, int32_t kind, CKivServer* server, int flag,
                                         CKivStatusList* status)
{
    std::size_t displayStart = 0;
    return ReadFieldDefinitionOfKind(cursor, kind, server, flag, status, displayStart);
}

CKivBaseField* ReadFieldDefinitionOfKind(CKivTextCursor& cursor, int32_t kind, CKivServer* server, int flag,
                                         CKivStatusList* status, std::size_t& displayStart)
{
    bool displayRead = false;
    return ReadFieldDefinitionOfKind(cursor, kind, server, flag, status, displayStart, nullptr, displayRead);
}

CKivBaseField* ReadFieldDefinitionOfKind(CKivTextCursor& cursor, int32_t kind, CKivServer* server, int flag,
                                         CKivStatusList* status, std::size_t& displayStart, CKivPropStore* store,
                                         bool& displayRead)
{
    displayRead = false;
    if (!cursor.IsOk()) {
        return nullptr;
    }
    CKivBaseField* field = CreateFieldOfKind(kind);
    if (field == nullptr) {
        Report(status, KIV_DEF_UNKNOWN_FIELD_TAG);
        return nullptr;
    }
    field->SetServer(server);
    if (!field->ReadDefinitionBlock(cursor, flag, status, displayStart, store, displayRead)) {
        delete field;
        return nullptr;
    }
    return field;
}

// ---- reading a block ----

bool CKivBaseField::ReadDefinitionBlock(char** cursor, int flag, CKivStatusList* status)
{
    return KivReadAt<KivCursorEnd::kWhereStoppedIfMovedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadDefinitionBlock(text, flag, status); });
}

bool CKivBaseField::ReadDefinitionBlock(CKivTextCursor& cursor, int flag, CKivStatusList* status)
{
    std::size_t displayStart = 0;
    return ReadDefinitionBlock(cursor, flag, status, displayStart);
}

bool CKivBaseField::ReadDefinitionBlock(CKivTextCursor& cursor, int flag, CKivStatusList* status,
                                        std::size_t& displayStart)
{
    bool displayRead = false;
    return ReadDefinitionBlock(cursor, flag, status, displayStart, nullptr, displayRead);
}

bool CKivBaseField::ReadDefinitionBlock(CKivTextCursor& cursor, int flag, CKivStatusList* status,
                                        std::size_t& displayStart, CKivPropStore* store, bool& displayRead)
{
    displayRead = false;
    if (!cursor.StartsWith(kBlockStart)) {
        return cursor.Fail();
    }
    // Display lines go to the store as they come, for the field's id of the moment. What they
    // gave stands only when the block reads and its id stays the one they were read for; else
    // the store goes back to the mark and the second pass reads them as if this one had not.
    const CKivPropStore::CMark mark = store != nullptr ? store->GetMark() : CKivPropStore::CMark{};
    bool reading = store != nullptr;
    bool tried = false;
    uint32_t readId = 0;
    // What the store reports of display instances is not kept here: their pass reports it.
    CKivStatusList unused;
    const auto giveUp = [&] {
        if (tried) {
            store->Rollback(mark);
        }
        reading = false;
        tried = false;
    };
    // The display lines at the cursor into the store; false, the cursor where it was, when they
    // are not read so.
    const auto readDisplay = [&](bool instances) {
        const uint32_t id = GetFieldId();
        if (!reading || (tried && id != readId)) {
            giveUp();
            return false;
        }
        tried = true;
        readId = id;
        bool read = false;
        if (instances) {
            CKivTextCursor run = cursor;
            read = store->ReadDisplayInstances(id, run, unused);
            if (read) {
                cursor = run;
            }
        } else {
            read = ReadDisplayProps(cursor, [&](CKivTextCursor& props) { return store->ReadCommonProperties(id, props); });
        }
        if (!read) {
            giveUp();
        }
        return read;
    };
    bool displayFound = false;
    for (;;) {
        // One byte rules out most lines before a key is compared: the display keys have a 'd'
        // at byte 1 (instances) or byte 3 (common properties).
        static_assert(KIV_DISPLAY_INSTANCE_KEY[1] == 'd' && kDisplayPropKey[3] == 'd');
        const char* at = cursor.GetPos();
        const std::size_t left = cursor.GetLeft();
        const bool instances = left > 1 && at[1] == 'd' && cursor.StartsWith(KIV_DISPLAY_INSTANCE_KEY);
        const bool props = !instances && left > 3 && at[3] == 'd' && cursor.StartsWith(kDisplayPropKey);
        if (!displayFound && (instances || props)) {
            displayStart = cursor.GetOffset();
            displayFound = true;
        }
        if (instances) {
            if (!readDisplay(true)) {
                // Left to the display lines' own pass; no field class takes them here.
                cursor.SkipPastOrEnd('\n');
            }
        } else if (props && readDisplay(false)) {
            // Read, and passed.
        } else if (!ParseDefinitionLine(cursor, flag, status)) {
            giveUp();
            return cursor.Fail();
        }
        if (cursor.AtEnd()) {
            // A block that the text ends inside is complete as far as it goes.
            if (!EndDefinitionBlock(status)) {
                giveUp();
                return cursor.Fail();
            }
            break;
        }
        if (cursor.Peek() == '}') {
            // The closing line ends the block; a class that refuses the block there fails it.
            if (!ParseDefinitionLine(cursor, flag, status)) {
                giveUp();
                return cursor.Fail();
            }
            break;
        }
    }
    if (!displayFound) {
        displayStart = cursor.GetOffset();
    }
    if (tried && GetFieldId() != readId) {
        giveUp();
    }
    displayRead = reading;
    const int32_t kind = KindForFieldId(GetFieldId(), m_kind);
    CKivDataField* data = AsDataField();
    if (kind == KIV_FIELD_RESERVED && m_kind != KIV_FIELD_RESERVED && data != nullptr &&
        data->GetLimits().GetDataType() != KIV_DATA_TYPE_CHAR) {
        // A reserved id makes the field one of the reserved kind, whose data type is char: its
        // limit becomes a char limit, so that the block it writes reads back the same.
        data->GetLimits().SetMaxLength(0);
    }
    m_kind = kind;
    return true;
}

bool CKivBaseField::ParseDefinitionLine(char** cursor, int flag, CKivStatusList* status)
{
    return KivReadAt<KivCursorEnd::kWhereStoppedIfMovedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ParseDefinitionLine(text, flag, status); });
}

bool CKivBaseField::ParseDefinitionLine(CKivTextCursor& cursor, int, CKivStatusList* status)
{
    const std::string_view line = PeekLine(cursor);
    return ParseBaseLine(cursor, line, FindKey(line), status);
}

inline bool CKivBaseField::ParseBaseKeyLine(CKivTextCursor& cursor, std::string_view line, int key,
                                            CKivStatusList* status)
{
    switch (key) {
    case kKeyId:
        m_id.SetId(ValueUInt(line));
        break;
    case kKeyName:
        SetNameFromLine(m_name, line);
        break;
    case kKeyDataType:
        // The block's field was made from its data type, and its lines were read for that
        // kind: a second data type line must name the same kind.
        if (FieldKindFromApiDataType(static_cast<uint32_t>(ValueInt(line))) != m_kind) {
            Report(status, KIV_DEF_MALFORMED_VALUE);
            return cursor.Fail();
        }
        break;
    case kKeyTimestamp:
        m_timestamp = ValueInt(line);
        break;
    case kKeyHelpText:
        SetTextFromLine(m_helpText, line);
        m_helpTextSet = true;
        break;
    default:
        break;
    }
    return StepLine(cursor, line);
}

bool CKivBaseField::ParseBaseLine(CKivTextCursor& cursor, std::string_view line, int key, CKivStatusList* status)
{
    if (!cursor.IsOk()) {
        return false;
    }
    if (IsBlockEnd(line)) {
        return true;
    }
    return ParseBaseKeyLine(cursor, line, key, status);
}

bool CKivDataField::ParseDefinitionLine(CKivTextCursor& cursor, int, CKivStatusList* status)
{
    const std::string_view line = PeekLine(cursor);
    const Key key = FindKey(line);
    if (key == kNoKey) {
        if (StartsWith(line, kBlockStart)) {
            m_selection.Clear();
            if (m_kind == KIV_FIELD_CHAR) {
                m_limit.SetMaxLength(0);
            }
        } else if (IsBlockEnd(line) && !EndDefinitionBlock(status)) {
            return cursor.Fail();
        }
        return ParseBaseLine(cursor, line, key, status);
    }
    // The lines that keep a text take it from the line; the others read it where it stands.
    switch (key) {
    case kKeyEnumValue:
        // The name made for the list is the list's own, not a copy.
        if (!m_selection.Names().Adopt(KivNew<CKivNameType>(LineValue(line)))) {
            return cursor.Fail(KIV_MSG_NO_MEMORY);
        }
        break;
    case kKeyEnumValueNum: {
        CGNString text = LineValue(line);
        text.Trim();
        const char* separator = std::strchr(text.CStr(), '\\');
        if (separator != nullptr && separator > text.CStr()) {
            // Written unsigned: read as such, so that numbers above 2^31 read back whole.
            m_selection.Numbers().push_back(OSStrToUInt32(text.CStr()));
            const char* given = separator + 1;
            CGNString kept;
            if (std::strlen(given) >= KIV_NAME_SIZE) {
                // A name cut to its room can end in spaces, which reading it back would trim.
                kept = CKivNameType(given).GetName();
                kept.RightTrim();
                given = kept.CStr();
            }
            if (!m_selection.Names().Adopt(KivNew<CKivNameType>(given))) {
                return cursor.Fail(KIV_MSG_NO_MEMORY);
            }
        }
        break;
    }
    case kKeyCharMenu:
        m_limit.SetCharMenuName(LineValue(line));
        break;
    case kKeyMenuStyle:
        m_limit.SetMenuStyle(ValueInt(line) == 2 ? 2 : 1);
        break;
    case kKeyCreateMode:
        m_createMode = ValueInt(line) == 2 ? 1 : 0;
        break;
    case kKeyOption:
        m_option = OptionFromValue(ValueInt(line));
        break;
    case kKeyMaxLength:
        m_limit.SetMaxLength(ValueUInt(line));
        break;
    case kKeyRangeLow:
    case kKeyRangeHigh: {
        const bool low = key == kKeyRangeLow;
        const CGNString text = LineValue(line);
        switch (m_kind) {
        case KIV_FIELD_REAL: {
            const double bound = OSStrToDoubleAnyPoint(text);
            // Beyond the range of a real a bound is refused: it could not be written back.
            if (std::isinf(bound)) {
                Report(status, KIV_DEF_MALFORMED_VALUE);
                return cursor.Fail();
            }
            low ? m_limit.SetRealLow(bound) : m_limit.SetRealHigh(bound);
            break;
        }
        case KIV_FIELD_DECIMAL:
            if (!(low ? m_limit.SetDecimalLow(text) : m_limit.SetDecimalHigh(text))) {
                return cursor.Fail(KIV_MSG_NO_MEMORY);
            }
            break;
        case KIV_FIELD_CURRENCY:
            if (!(low ? m_limit.SetCurrencyLow(text) : m_limit.SetCurrencyHigh(text))) {
                return cursor.Fail(KIV_MSG_NO_MEMORY);
            }
            break;
        default:
            low ? m_limit.SetIntegerLow(OSAtoi32(text)) : m_limit.SetIntegerHigh(OSAtoi32(text));
            break;
        }
        break;
    }
    case kKeyPrecision:
        if (m_kind == KIV_FIELD_REAL) {
            m_limit.SetRealPrecision(ValueInt(line));
        } else if (m_kind == KIV_FIELD_DECIMAL) {
            m_limit.SetDecimalPrecision(ValueInt(line));
        } else if (m_kind == KIV_FIELD_CURRENCY) {
            // Kept, so that a save does not give the server the default precision.
            m_limit.SetCurrencyPrecision(ValueInt(line));
        }
        break;
    case kKeyDefault:
        if (!ReadDefaultValue(line)) {
            Report(status, KIV_DEF_MALFORMED_VALUE);
            return cursor.Fail();
        }
        break;
    case kKeyQbeMatchOp: {
        const int32_t operation = ValueInt(line);
        m_limit.SetQbeMatchOp(operation == 1 ? 0 : operation == 2 ? 1 : 2);
        break;
    }
    case kKeyPattern:
        if (!m_limit.SetPattern(LineValue(line))) {
            return cursor.Fail(KIV_MSG_NO_MEMORY);
        }
        break;
    case kKeyFullText:
    case kKeyFieldType:
        // Kept by the server alone.
        break;
    default:
        // A line with a key stands at a sound cursor.
        return ParseBaseKeyLine(cursor, line, key, status);
    }
    return StepLine(cursor, line);
}

bool CKivBaseField::EndDefinitionBlock(CKivStatusList*)
{
    return true;
}

bool CKivDataField::EndDefinitionBlock(CKivStatusList* status)
{
    return m_kind != KIV_FIELD_ENUM || BuildSelectionList(status);
}

// The selection list of the names and numbers read. Names and numbers that do not pair up
// (a block that mixes both kinds of lines) are refused rather than numbered wrongly.
bool CKivDataField::BuildSelectionList(CKivStatusList* status)
{
    bool built = true;
    const CKivNameList& names = m_selection.Names();
    const std::vector<uint32_t>& numbers = m_selection.Numbers();
    if (numbers.empty()) {
        built = m_limit.SetEnumNames(names);
    } else if (numbers.size() == static_cast<size_t>(names.GetCount())) {
        built = m_limit.SetEnumItems(names, numbers.data(), static_cast<int>(numbers.size()));
    } else {
        built = false;
    }
    if (!built) {
        Report(status, KIV_DEF_MALFORMED_VALUE);
    }
    return built;
}

bool CKivDataField::ReadDefaultValue(std::string_view line)
{
    const CGNString text = TextValue(line);
    CKivValueStruct& value = m_defaultValue.Modify();
    int32_t code = 0;
    if (m_kind != KIV_FIELD_CHAR && m_kind != KIV_FIELD_DIARY && ParseKeywordToken(text, code)) {
        value.SetKeywordValue(code);
        return true;
    }
    switch (m_kind) {
    case KIV_FIELD_CHAR:
    case KIV_FIELD_RESERVED:
        value.SetCharValue(text, true);
        break;
    case KIV_FIELD_DIARY:
        value.SetDiaryValue(text);
        break;
    case KIV_FIELD_ENUM:
        value.SetEnumFromString(text);
        break;
    case KIV_FIELD_INTEGER:
        value.SetIntegerFromString(text);
        break;
    case KIV_FIELD_REAL: {
        CGNString regional(text);
        CLCLocale::RegionalizeDecimalSeparator(regional);
        value.SetRealFromString(regional);
        break;
    }
    case KIV_FIELD_TIME:
        value.SetTimeValue(OSStrToInt32(text));
        break;
    case KIV_FIELD_DECIMAL:
        value.SetDecimalFromString(text);
        break;
    case KIV_FIELD_CURRENCY: {
        CKivTextCursor encoded(text.CStr(), static_cast<size_t>(text.GetLength()));
        if (!value.DecodeText(encoded)) {
            return false;
        }
        // A keyword is written as "$-code$", which names only the known codes.
        if (value.GetDataType() == KIV_DATA_TYPE_KEYWORD && !IsKeywordCode(value.GetIntValue())) {
            value.SetNull();
            return false;
        }
        break;
    }
    case KIV_FIELD_DATE:
        value.SetDateValue(OSStrToInt32(text));
        break;
    case KIV_FIELD_TIME_OF_DAY:
        value.SetTimeOfDayValue(OSStrToInt32(text));
        break;
    default:
        value.SetNull();
        break;
    }
    return true;
}

bool CKivCurrencyField::ParseDefinitionLine(CKivTextCursor& cursor, int flag, CKivStatusList* status)
{
    const Key key = FindKey(PeekLine(cursor));
    if (key != kKeyAllowCodes && key != kKeyFuncCodes) {
        return CKivDataField::ParseDefinitionLine(cursor, flag, status);
    }
    CGNString text;
    // A failed read leaves its error in the cursor, which decides the result below.
    static_cast<void>(ReadCurrencyCodes(cursor, text, key == kKeyAllowCodes ? kAllowCodesKey : kFuncCodesKey));
    // A value on one line leaves the cursor on it: the rest of the line is passed over.
    if (cursor.IsOk() && !cursor.AtEnd() && cursor.GetPos()[-1] != '\n') {
        cursor.ReadLine();
    }
    CKivCurrencyDetailList list;
    // The currencies before a malformed entry are kept; those before one that memory ran out
    // for are not.
    bool outOfMemory = false;
    static_cast<void>(ParseCurrencyCodes(text.CStr(), list, &outOfMemory));
    if (outOfMemory) {
        return cursor.Fail(KIV_MSG_NO_MEMORY);
    }
    if (list.GetCount() == 0) {
        TakeServerCurrencies(list);
    }
    const bool set = key == kKeyAllowCodes ? m_limit.SetAllowableCurrencies(list) : m_limit.SetFunctionalCurrencies(list);
    if (!set) {
        return cursor.Fail(KIV_MSG_NO_MEMORY);
    }
    return cursor.IsOk();
}

bool CKivAttachField::ParseDefinitionLine(CKivTextCursor& cursor, int, CKivStatusList* status)
{
    const std::string_view line = PeekLine(cursor);
    const Key key = FindKey(line);
    if (key == kKeyMaxSize) {
        m_attachLimit.SetAttachMaxSize(ValueUInt(line));
    } else if (key == kKeyAttachType) {
        m_attachLimit.SetAttachType(ValueUInt(line));
    } else if (key == kKeyFullText) {
        m_attachLimit.SetAttachFullTextOptions(ValueUInt(line));
    } else if (key == kKeyOption) {
        m_option = ValueInt(line) == 4 ? KIV_FIELD_OPTION_DISPLAY_ONLY : KIV_FIELD_OPTION_OPTIONAL;
    } else {
        return ParseBaseLine(cursor, line, key, status);
    }
    return StepLine(cursor, line);
}

bool CKivTableField::ParseDefinitionLine(CKivTextCursor& cursor, int, CKivStatusList* status)
{
    const std::string_view line = PeekLine(cursor);
    const Key key = FindKey(line);
    CGNString text;
    if (key == kKeyTableServer) {
        LineValue(line, text);
        m_sourceServer.SetName(text);
    } else if (key == kKeyTableForm) {
        LineValue(line, text);
        m_sourceForm.SetName(text);
    } else if (key == kKeyTableQuery) {
        // The query is decoded from a copy of its value, which cannot run on into the lines
        // after it.
        CGNString joined;
        if (ReadContinuedValue(cursor, joined, kTableQueryKey)) {
            text = joined.CStr() + kDefKeyWidth;
        } else {
            LineValue(line, text);
            StepLine(cursor, line);
        }
        // The line's end ends the query's last field as a backslash would: an empty part at
        // the end (written "0") needs it.
        text += "\\";
        CKivTextCursor encoded(text.CStr(), static_cast<size_t>(text.GetLength()));
        // Decoded in place: a copy of the tree could lose it when memory runs out.
        if (!m_qualifier.DecodeText(encoded, status)) {
            return cursor.Fail();
        }
        return true;
    } else if (key == kKeyTableMaxRows) {
        m_maxRows = ValueUInt(line);
    } else if (key == kKeyTableColumns) {
        // Counted by the column fields themselves.
    } else {
        return ParseBaseLine(cursor, line, key, status);
    }
    return StepLine(cursor, line);
}

bool CKivColumnField::ParseDefinitionLine(CKivTextCursor& cursor, int, CKivStatusList* status)
{
    const std::string_view line = PeekLine(cursor);
    const Key key = FindKey(line);
    if (key == kKeyColumnParent) {
        m_parentId = ValueUInt(line);
    } else if (key == kKeyColumnDataField) {
        m_dataFieldId = ValueUInt(line);
    } else if (key == kKeyColumnLength) {
        // Kept by the server alone.
    } else if (key == kKeyColumnSource) {
        m_dataSource = ValueUInt(line);
    } else {
        return ParseBaseLine(cursor, line, key, status);
    }
    return StepLine(cursor, line);
}

// ---- display lines ----

bool CKivBaseField::ReadDisplayDefinition(char** cursor, CKivStatusList& status, bool keep)
{
    return KivReadAt<KivCursorEnd::kWhereStoppedIfMovedNullAtEnd>(
        cursor, [&](CKivTextCursor& text) { return ReadDisplayDefinition(text, status, keep); });
}

bool CKivBaseField::ReadDisplayDefinition(CKivTextCursor& cursor, CKivStatusList& status, bool keep)
{
    return ReadDisplayDefinition(cursor, status, keep, cursor.GetOffset());
}

bool CKivBaseField::ReadDisplayDefinition(CKivTextCursor& cursor, CKivStatusList& status, bool keep,
                                          std::size_t displayStart)
{
    if (!cursor.StartsWith(kBlockStart)) {
        return cursor.Fail();
    }
    if (!keep && m_dispInstList != nullptr) {
        m_dispInstList->Reset();
    }
    // The lines before the first display line hold none: they are passed over at once.
    if (displayStart > cursor.GetOffset() && !cursor.SkipBytes(displayStart - cursor.GetOffset())) {
        return false;
    }
    CKivPropStore* store = GetStore();
    while (!cursor.AtEnd() && cursor.Peek() != '}') {
        if (cursor.StartsWith(KIV_DISPLAY_INSTANCE_KEY)) {
            // Later runs of instances in the block add to the earlier ones.
            const size_t start = cursor.GetOffset();
            const bool read = store != nullptr ? store->ReadDisplayInstances(GetFieldId(), cursor, status)
                                               : DispInstList().ReadDefinition(cursor, status);
            if (!read) {
                return cursor.Fail();
            }
            if (cursor.GetOffset() == start) {
                StepLine(cursor);
            }
        } else if (cursor.StartsWith(kDisplayPropKey)) {
            const bool read = ReadDisplayProps(cursor, [&](CKivTextCursor& props) {
                return store != nullptr ? store->ReadCommonProperties(GetFieldId(), props)
                                        : DispInstList().GetCommonProps().ReadDefinition(props);
            });
            if (!read) {
                status.AddStatus(KIV_DEF_MALFORMED_VALUE, CKivStatusStruct::kError);
                return cursor.Fail();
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
    *m_defText += DispInstList().GetDefinitionText();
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
    CKivDispInstList* list = &DispInstList();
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
    KivFieldLimitStruct limit;
    m_limit.FillApiRecord(limit);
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
            AppendNumber(out, kPrecisionKey, part.precision);
            AppendCurrencyCodes(out, kAllowCodesKey, part.allowableCurrencies);
            AppendCurrencyCodes(out, kFuncCodesKey, part.functionalCurrencies);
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
    const CKivValueStruct& value = m_defaultValue.Get();
    CGNString text;
    // A currency field reads its default, keywords aside, as an encoded value of any type. Its
    // text is counted with the line breaks the reader will see, and they are written as byte 1.
    const uint32_t type = value.GetDataType();
    if (m_kind == KIV_FIELD_CURRENCY && type != KIV_DATA_TYPE_NULL && type != KIV_DATA_TYPE_KEYWORD) {
        CKivValueStruct written(value);
        // An empty text stays as it is: set again, an empty diary would become no value.
        if (KivIsCharValueType(type) && !value.GetTextRef().IsEmpty()) {
            CGNString lines(value.GetTextRef());
            lines.ClientFormat();
            type == KIV_DATA_TYPE_CHAR ? written.SetCharValue(lines, false) : written.SetDiaryValue(lines);
        }
        if (written.EncodeText(text)) {
            AppendLine(out, kDefaultKey, OneLine(text));
        }
        return;
    }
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
        // A real owns nothing, so its copy cannot fail.
        static_cast<void>(value.CopyToApiValue(&record));
        text = OSFormatRealRoundTrip(record.u.realVal);
        break;
    }
    case KIV_DATA_TYPE_ENUM:
        text.sprintf("%u", value.GetULongValue());
        break;
    case KIV_DATA_TYPE_CURRENCY:
        // The lines have no failure to report: a value that cannot be encoded is written empty.
        static_cast<void>(value.EncodeText(text));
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
    // An empty query is written as no line: its encoded text ("0") reads as no qualifier.
    CGNString query;
    if (m_qualifier.GetOperation() != KIV_COND_OP_NONE && m_qualifier.EncodeText(query)) {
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
