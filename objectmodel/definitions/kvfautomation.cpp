/*
 * Holds an automation definition as one API record on the C heap and moves it between the
 * definition text, the API form and a compact form. ReadDefinition takes the labelled lines one
 * after another and passes the joined method text to DecodeMethodList, which fills the record's
 * method list or leaves it empty. The compact form borrows its texts from the record, so the paths
 * that replace or release methods drop it first. The accessors at the end answer questions about
 * methods and parameters with bounds checks, and ConvertVariant turns a client's text into a typed
 * value.
 */
#include "objectmodel/definitions/kvfautomation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/definitions/kvfactnline.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"

namespace {

const char* const kSource = "kvfautomation";

// Shortest encodings of a method and of a parameter; counts that the text cannot hold are
// refused before anything is allocated.
constexpr std::size_t kMinMethodChars = 16;
// Used with CanHold as a lower bound: 1000 parameters, for example, would need at least 10000
// characters of remaining text.
constexpr std::size_t kMinParmChars = 10;
constexpr std::size_t kMaxNameChars = 128;
constexpr std::size_t kMaxParmNameChars = 1024;
// Typed values of the method list end at the coordinate lists.
constexpr uint32_t kMaxComDataType = KIV_DATA_TYPE_COORDS;

// The first blank-separated word of the line at the cursor.
bool FirstWordIs(const CKivTextCursor& cursor, std::string_view word)
{
    // Works on a copy of the cursor, so that testing for a word does not consume the line. The
    // word must be followed by a blank or the line's end, so "auto-actions" does not match
    // "auto-action".
    CKivTextCursor at = cursor;
    std::string_view line = at.ReadLine();
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    return line.substr(0, word.size()) == word &&
           (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

// The line's text after its first ':' up to the line's end; the cursor moves to the next line.
// The first line of a value skips the blanks after the ':', a continuation line exactly one
// character.
CGNString TextAfterColon(CKivTextCursor& cursor, bool firstLine)
{
    std::string_view line = cursor.ReadLine();
    CGNString text;
    // The first colon ends the label, so later colons stay part of the value. A line without a
    // colon gives an empty text but has already been consumed.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return text;
    }
    line.remove_prefix(colon + 1);
    if (firstLine) {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
    } else if (!line.empty()) {
        line.remove_prefix(1);
    }
    text.CopyNBytes(line.data(), static_cast<int>(line.size()));
    return text;
}

// A value continued over the lines that repeat the word; the cursor moves past them.
CGNString JoinWordLines(CKivTextCursor& cursor, const char* word, bool firstLine)
{
    // For the lines "auto-action : ab" and "auto-action :  cd" the result is "ab cd": the first
    // line loses its leading blanks, the second just one, so a blank at the point where the value
    // was split survives.
    CGNString text = TextAfterColon(cursor, firstLine);
    while (!cursor.AtEnd() && FirstWordIs(cursor, word)) {
        text += TextAfterColon(cursor, false);
    }
    return text;
}

// A C-heap copy of the text, or false when it is longer than limit bytes.
bool TakeText(const CGNString& text, int limit, char** out)
{
    // The length is tested before the old text is released, so a text that is too long leaves the
    // previous value in place.
    if (text.GetLength() > limit) {
        return false;
    }
    KivApiRelease(*out);
    *out = KivHeapStrDup(text);
    return *out != nullptr;
}

// A counted text of minChars to maxChars bytes and its closing backslash, into a new C-heap
// text. 0, or the caller's code for a bad text, or KIV_AUTO_NO_MEMORY.
int ReadCountedCopy(CKivTextCursor& cursor, std::size_t minChars, std::size_t maxChars, int badCode, char** out)
{
    // The copy is made after the length and the closing backslash have been checked, so a bad text
    // leaves out untouched. Failing the cursor makes later IsOk tests fail as well.
    const std::string_view text = cursor.ReadCounted();
    if (!cursor.IsOk() || text.size() < minChars || text.size() > maxChars || !cursor.Skip('\\')) {
        cursor.Fail();
        return badCode;
    }
    *out = KivHeapStrNDup(text.data(), text.size());
    if (*out == nullptr) {
        cursor.Fail();
        return KIV_AUTO_NO_MEMORY;
    }
    return 0;
}

// A typed value: its data type and the type's fields.
bool ReadTypedValue(CKivTextCursor& cursor, KivValueStruct* out)
{
    // Looks at the data type through a second cursor and leaves the real one in front of it,
    // because DecodeApiValue reads the type again itself. Types above the limit are refused before
    // any decoding.
    CKivTextCursor type = cursor;
    bool overflow = false;
    if (type.ReadUInt32(&overflow) > kMaxComDataType || overflow) {
        return cursor.Fail(KIV_DECODE_BAD_TYPE);
    }
    return DecodeApiValue(cursor, out) == KIV_DECODE_OK;
}

// One value: an optional counted text, a number, a kind and the kind's payload.
bool ReadComValue(CKivTextCursor& cursor, KivCOMValueStruct* value)
{
    // A lone backslash stands for a missing text and leaves valueIId as it was. The -1 merely
    // marks failure; the callers translate a false result into their own code.
    if (!cursor.Skip('\\') && ReadCountedCopy(cursor, 1, kMaxNameChars, -1, &value->valueIId) != 0) {
        return false;
    }
    value->transId = cursor.ReadInt32Field();
    const int32_t kind = cursor.ReadInt32Field();
    if (!cursor.IsOk()) {
        return false;
    }
    switch (kind) {
    case KIV_COM_VALUE_NONE:
        // The character after an empty value is skipped if there is one, so a text that ends right
        // here is still accepted.
        cursor.SkipBytes(std::min<std::size_t>(1, cursor.GetLeft()));
        return true;
    case KIV_COM_VALUE_FIELD:
        value->valueType = KIV_COM_VALUE_FIELD;
        value->u.fieldId = cursor.ReadUInt32Field();
        return cursor.IsOk();
    case KIV_COM_VALUE_VALUE:
        value->valueType = KIV_COM_VALUE_VALUE;
        return ReadTypedValue(cursor, &value->u.value);
    default:
        return cursor.Fail();
    }
}

int ReadParameters(CKivTextCursor& cursor, KivCOMMethodStruct* method, int32_t count)
{
    // Checked before the allocation, so that a large count in a short text cannot cause a large
    // allocation.
    if (!cursor.CanHold(count, kMinParmChars)) {
        cursor.Fail();
        return KIV_AUTO_BAD_PARAMETER;
    }
    method->parmList = KivHeapNewArray<KivCOMParmStruct>(static_cast<std::size_t>(count));
    if (method->parmList == nullptr) {
        cursor.Fail();
        return KIV_AUTO_NO_MEMORY;
    }
    // Set before the entries are read: when a later parameter fails, DecodeMethodList calls
    // FreeMethods, which needs the count to match the array already attached to the method.
    method->numParms = count;
    for (int32_t j = 0; j < count; ++j) {
        KivCOMParmStruct& parm = method->parmList[j];
        const int result = ReadCountedCopy(cursor, 1, kMaxParmNameChars, KIV_AUTO_BAD_PARAMETER, &parm.parmName);
        if (result != 0) {
            return result;
        }
        parm.parmType = cursor.ReadInt32Field();
        if (!cursor.IsOk() || !ReadComValue(cursor, &parm.parmValue)) {
            return KIV_AUTO_BAD_PARAMETER;
        }
    }
    return 0;
}

// The first word of a value's data, as the compact layout and the accessors carry it.
int32_t FirstDataWord(const KivCOMValueStruct& value)
{
    // A field reference or an empty value gives 0. For a typed value the first four bytes of its
    // union are copied as they lie in memory, so a longer value yields just its first part.
    int32_t word = 0;
    if (value.valueType == KIV_COM_VALUE_VALUE) {
        std::memcpy(&word, &value.u.value.u, sizeof word);
    }
    return word;
}

// The text pointer is shared with the source value, not duplicated, so the result is usable only
// while the source keeps its text. Either the field id or the data word is filled, depending on
// the kind.
KivCOMValueCompact CompactValue(const KivCOMValueStruct& value)
{
    KivCOMValueCompact compact{};
    compact.valueIId = value.valueIId;
    compact.transId = value.transId;
    compact.valueType = value.valueType;
    if (value.valueType == KIV_COM_VALUE_FIELD) {
        compact.fieldId = value.u.fieldId;
    } else {
        compact.dataWord = static_cast<uint32_t>(FirstDataWord(value));
    }
    return compact;
}

} // namespace

CKivAutomationStruct::CKivAutomationStruct()
    : m_record{}
    , m_readFlag(0)
{
}

// A copy that could not be made whole leaves the object empty and is reported, since
// constructors and assignments return nothing.
CKivAutomationStruct::CKivAutomationStruct(const KivAutomationStruct& record)
    : CKivAutomationStruct()
{
    // The delegated constructor has already emptied the record, which CopyFrom relies on because
    // it releases the old contents before taking the new ones.
    CGN_ASSERT(CopyFrom(record), kSource);
}

CKivAutomationStruct::CKivAutomationStruct(const CKivAutomationStruct& other)
    : CKivAutomationStruct()
{
    CGN_ASSERT(CopyFrom(other.m_record), kSource);
}

CKivAutomationStruct& CKivAutomationStruct::operator=(const CKivAutomationStruct& other)
{
    CGN_ASSERT(CopyFrom(other.m_record), kSource);
    return *this;
}

CKivAutomationStruct& CKivAutomationStruct::operator=(const KivAutomationStruct& record)
{
    CGN_ASSERT(CopyFrom(record), kSource);
    return *this;
}

CKivAutomationStruct::~CKivAutomationStruct()
{
    Free();
}

bool CKivAutomationStruct::ReadDefinition(char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccessNullAtEnd>(cursor, [this](CKivTextCursor& text) { return ReadDefinition(text); });
}

bool CKivAutomationStruct::ReadDefinition(CKivTextCursor& cursor)
{
    if (!cursor.IsOk()) {
        return false;
    }
    // A repeated read starts by releasing the whole record, so lines missing from the new text
    // leave nothing of the earlier read behind. The first read does not release anything as a
    // whole and replaces just the parts it finds.
    if (m_readFlag != 0) {
        Free();
    }
    m_readFlag = 1;
    bool ok = true;
    // The lines are optional but are looked for in this fixed order; one that comes out of order
    // is not recognized and stays at the cursor. In these steps the work stands before "&& ok", so
    // it is done even after an earlier failure and the cursor still moves past the remaining
    // lines.
    if (FirstWordIs(cursor, "auto-server")) {
        ok = TakeText(TextAfterColon(cursor, true), kMaxServer, &m_record.autoServerName) && ok;
    }
    if (FirstWordIs(cursor, "auto-visible:")) {
        m_record.isVisible = OSAtoi32(TextAfterColon(cursor, true));
    }
    if (FirstWordIs(cursor, "auto-clsId")) {
        ok = TakeText(TextAfterColon(cursor, true), kMaxClassId, &m_record.clsId) && ok;
    }
    if (FirstWordIs(cursor, "auto-action")) {
        ok = TakeText(JoinWordLines(cursor, "auto-action", true), kMaxAction, &m_record.action) && ok;
    }
    if (FirstWordIs(cursor, "auto-COM")) {
        // The first line is read like a continuation line, losing exactly one character after the
        // colon, because the list holds counted texts and dropping further blanks could shift
        // them.
        const CGNString methods = JoinWordLines(cursor, "auto-COM", false);
        ok = DecodeMethodList(methods) == 0 && ok;
    }
    return ok;
}

int CKivAutomationStruct::DecodeMethodList(const char* text)
{
    // The old methods go first, so even a null or malformed text leaves the object without
    // methods.
    FreeMethods();
    if (text == nullptr) {
        return KIV_AUTO_BAD_COUNT;
    }
    CKivTextCursor cursor(text);
    bool overflow = false;
    const uint32_t count = cursor.ReadUInt32(&overflow);
    // A count of zero is an error here, as is one that overflows, lacks its separator or asks for
    // more methods than the remaining text can hold.
    if (count == 0 || overflow || !cursor.SkipPast() || !cursor.CanHold(count, kMinMethodChars)) {
        return KIV_AUTO_BAD_COUNT;
    }
    m_record.methodList = KivHeapNewArray<KivCOMMethodStruct>(count);
    if (m_record.methodList == nullptr) {
        return KIV_AUTO_NO_MEMORY;
    }
    // Set as soon as the array exists, so that FreeMethods can release a partly read list after an
    // error.
    m_record.numMethods = count;
    int result = 0;
    for (uint32_t i = 0; i < count && result == 0; ++i) {
        KivCOMMethodStruct& method = m_record.methodList[i];
        result = ReadCountedCopy(cursor, 1, kMaxNameChars, KIV_AUTO_BAD_METHOD_NAME, &method.methodName);
        if (result == 0) {
            result = ReadCountedCopy(cursor, 1, kMaxNameChars, KIV_AUTO_BAD_INTERFACE_ID, &method.methodIId);
        }
        if (result != 0) {
            break;
        }
        method.methodType = cursor.ReadInt32Field();
        if (!cursor.IsOk() || !ReadComValue(cursor, &method.methodValue)) {
            result = KIV_AUTO_BAD_RETURN_VALUE;
            break;
        }
        // Read without its separator, since the last method's 0 may end the text. With two
        // methods, the first one's 0 must still be followed by a separator, while the second one's
        // 0 ends the loop before SkipPast is tried.
        const int32_t parms = cursor.ReadInt32();
        if (parms < 0) {
            result = KIV_AUTO_BAD_PARAMETER;
        } else if (parms == 0 && i + 1 == count) {
            // The last method without parameters ends the list.
            break;
        } else if (!cursor.SkipPast()) {
            result = KIV_AUTO_BAD_PARAMETER;
        } else if (parms > 0) {
            result = ReadParameters(cursor, &method, parms);
        }
    }
    if (result != 0) {
        // A list is taken whole or not at all: one bad method also discards those read before it.
        FreeMethods();
    }
    return result;
}

void CKivAutomationStruct::FreeMethods()
{
    ReleaseCompact();
    // A temporary record that carries only the method list lets the common release routine free
    // the methods while the server name, class id and action stay in m_record.
    KivAutomationStruct methods{};
    methods.numMethods = m_record.numMethods;
    methods.methodList = m_record.methodList;
    ClientApiFreeAutomation(&methods, false);
    m_record.numMethods = 0;
    m_record.methodList = nullptr;
}

void CKivAutomationStruct::Free()
{
    // The compact records point at texts of m_record and must go before those texts do.
    ReleaseCompact();
    ClientApiFreeAutomation(&m_record, false);
}

bool CKivAutomationStruct::CopyFrom(const KivAutomationStruct& source)
{
    // Built aside first: the source may be this object's own record. What cannot be copied
    // whole leaves the object empty.
    KivAutomationStruct copy{};
    const bool complete = KivCopyAutomation(&copy, &source);
    Free();
    // Takes over the copy's pointers without duplicating them, so copy must not be released here.
    m_record = copy;
    return complete;
}

// Fills a record whose texts belong to m_record and whose arrays belong to this object. It stays
// valid until the next export or until the methods or the record are replaced or released; the
// caller must not free its parts.
bool CKivAutomationStruct::ExportCompact(KivAutomationCompact* record)
{
    if (record == nullptr) {
        return false;
    }
    ReleaseCompact();
    *record = {};
    record->autoServerName = m_record.autoServerName;
    record->clsId = m_record.clsId;
    record->action = m_record.action;
    record->isVisible = m_record.isVisible;
    // Both vectors get their final size before the loop, so the addresses taken from them below do
    // not move.
    m_compactMethods.resize(GetMethodCount());
    m_compactParms.resize(GetMethodCount());
    for (uint32_t i = 0; i < GetMethodCount(); ++i) {
        const KivCOMMethodStruct& method = m_record.methodList[i];
        KivCOMMethodCompact& compact = m_compactMethods[i];
        compact.methodName = method.methodName;
        compact.methodIId = method.methodIId;
        compact.methodType = method.methodType;
        compact.methodValue = CompactValue(method.methodValue);
        for (int32_t j = 0; j < GetParamCount(i); ++j) {
            const KivCOMParmStruct& parm = method.parmList[j];
            m_compactParms[i].push_back({parm.parmName, parm.parmType, CompactValue(parm.parmValue)});
        }
        compact.numParms = static_cast<int32_t>(m_compactParms[i].size());
        // Taken after the last push_back, since growing the vector could move its elements and
        // leave an earlier pointer dangling.
        compact.parmList = m_compactParms[i].empty() ? nullptr : m_compactParms[i].data();
    }
    record->numMethods = static_cast<uint32_t>(m_compactMethods.size());
    record->methodList = m_compactMethods.empty() ? nullptr : m_compactMethods.data();
    return true;
}

void CKivAutomationStruct::ReleaseCompact()
{
    m_compactMethods.clear();
    m_compactParms.clear();
}

uint32_t CKivAutomationStruct::GetMethodCount() const
{
    // A record without a list counts as having no methods, whatever its numMethods says, so loops
    // over this count can index the list.
    return m_record.methodList != nullptr ? m_record.numMethods : 0;
}

int32_t CKivAutomationStruct::GetMethodType() const
{
    // Answers for the last method of the list, not the first; with three methods it reads index 2.
    // No methods give 0.
    const uint32_t count = GetMethodCount();
    return count > 0 ? m_record.methodList[count - 1].methodType : 0;
}

uint32_t CKivAutomationStruct::GetMethodFieldId() const
{
    const uint32_t count = GetMethodCount();
    if (count == 0) {
        return 0;
    }
    const KivCOMValueStruct& value = m_record.methodList[count - 1].methodValue;
    // The union holds a field id only for the field kind, so other kinds give 0 instead of misread
    // data.
    return value.valueType == KIV_COM_VALUE_FIELD ? value.u.fieldId : 0;
}

int32_t CKivAutomationStruct::GetParamCount(uint32_t method) const
{
    if (method >= GetMethodCount() || m_record.methodList[method].parmList == nullptr) {
        return 0;
    }
    return m_record.methodList[method].numParms;
}

const KivCOMParmStruct* CKivAutomationStruct::Parameter(uint32_t method, uint32_t parameter) const
{
    // GetParamCount gives 0 for a method index outside the list, so this one comparison covers a
    // bad method as well as a bad parameter.
    if (parameter >= static_cast<uint32_t>(GetParamCount(method))) {
        return nullptr;
    }
    return &m_record.methodList[method].parmList[parameter];
}

// Gives 0 for a field reference and 1 for a keyword value. Anything else, including an index
// outside the lists, returns false and leaves out unchanged.
bool CKivAutomationStruct::GetParamKind(uint32_t method, uint32_t parameter, int& out) const
{
    const KivCOMParmStruct* parm = Parameter(method, parameter);
    if (parm == nullptr) {
        return false;
    }
    if (parm->parmValue.valueType == KIV_COM_VALUE_FIELD) {
        out = 0;
        return true;
    }
    if (parm->parmValue.valueType == KIV_COM_VALUE_VALUE && parm->parmValue.u.value.dataType == KIV_DATA_TYPE_KEYWORD) {
        out = 1;
        return true;
    }
    return false;
}

uint32_t CKivAutomationStruct::GetParamFieldId(uint32_t method, uint32_t parameter) const
{
    const KivCOMParmStruct* parm = Parameter(method, parameter);
    if (parm == nullptr) {
        return 0;
    }
    switch (parm->parmValue.valueType) {
    case KIV_COM_VALUE_FIELD:
        return parm->parmValue.u.fieldId;
    case KIV_COM_VALUE_VALUE:
        // For a typed value the result is its data type, not a field id, so a caller needs the
        // parameter's kind to interpret the number.
        return parm->parmValue.u.value.dataType;
    default:
        return 0;
    }
}

int32_t CKivAutomationStruct::GetParamNumber(uint32_t method, uint32_t parameter) const
{
    const KivCOMParmStruct* parm = Parameter(method, parameter);
    return parm != nullptr ? FirstDataWord(parm->parmValue) : 0;
}

bool CKivAutomationStruct::ConvertVariant(const CGNString& text, int variantType, CKivValueStruct& out)
{
    // Clears bits 8 to 11 before the comparison: 0x0103 is handled as 3, whereas 0x2003 keeps its
    // higher bit, matches no case and is refused with out unchanged.
    const int type = variantType & ~0x0F00;
    switch (type) {
    case 2:  // 2-byte integer
    case 3:  // 4-byte integer
    case 11: // boolean
    case 22: // integer
        out.SetIntegerFromString(text);
        return true;
    case 4: // 4-byte real
    case 5: // 8-byte real
        out.SetRealFromString(text);
        return true;
    case 8: { // string
        // Line breaks in the client's form: every carriage return that no line feed follows
        // gets one.
        std::string converted;
        for (const char* p = text.CStr(); *p != '\0'; ++p) {
            converted += *p;
            // "a\rb" becomes "a\r\nb", while "a\r\nb" stays as it is. Looking one character ahead
            // stays inside the text, because at its end p[1] is the terminating zero; a final
            // carriage return therefore gets its line feed too.
            if (*p == '\r' && p[1] != '\n') {
                converted += '\n';
            }
        }
        out.SetCharValue(converted.c_str(), true);
        return true;
    }
    default:
        return false;
    }
}
