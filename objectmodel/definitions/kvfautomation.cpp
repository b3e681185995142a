#include "objectmodel/definitions/kvfautomation.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/objects/kvfdecode.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnnumber.h"

namespace {

// Shortest encodings of a method and of a parameter; counts that the text cannot hold are
// refused before anything is allocated.
constexpr std::size_t kMinMethodChars = 16;
constexpr std::size_t kMinParmChars = 10;
constexpr int32_t kMaxNameChars = 128;
constexpr int32_t kMaxParmNameChars = 1024;
// Typed values of the method list end at the coordinate lists.
constexpr uint32_t kMaxComDataType = KIV_DATA_TYPE_COORDS;

// The first blank-separated word of the line.
bool FirstWordIs(const char* line, const char* word)
{
    if (line == nullptr) {
        return false;
    }
    while (*line == ' ' || *line == '\t') {
        ++line;
    }
    const std::size_t length = std::strlen(word);
    return std::strncmp(line, word, length) == 0 &&
           (line[length] == ' ' || line[length] == '\t' || line[length] == '\n' || line[length] == '\0');
}

// The line's text after its first ':' up to the line's end. The first line of a value skips
// the blanks after the ':', a continuation line exactly one character.
CGNString TextAfterColon(const char* line, bool firstLine)
{
    CGNString text;
    const char* end = ClientApiStrChr(line, '\n');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    if (colon == nullptr) {
        return text;
    }
    const char* start = colon + 1;
    const char* stop = line + length;
    if (firstLine) {
        while (start < stop && (*start == ' ' || *start == '\t')) {
            ++start;
        }
    } else if (start < stop) {
        ++start;
    }
    text.CopyNBytes(start, static_cast<int>(stop - start));
    return text;
}

// A value continued over the lines that repeat the word; the cursor moves past them.
CGNString JoinWordLines(const char** line, const char* word)
{
    CGNString text = TextAfterColon(*line, true);
    *line = NextDefLine(*line);
    while (FirstWordIs(*line, word)) {
        text += TextAfterColon(*line, false);
        *line = NextDefLine(*line);
    }
    return text;
}

// A C-heap copy of the text, or false when it is longer than limit bytes.
bool TakeText(const CGNString& text, int limit, char** out)
{
    if (text.GetLength() > limit) {
        return false;
    }
    KivApiRelease(*out);
    *out = KivHeapStrDup(text);
    return *out != nullptr;
}

const char* PastBackslash(const char* p)
{
    const char* backslash = ClientApiStrChr(p, '\\');
    return backslash != nullptr ? backslash + 1 : nullptr;
}

// A counted text of minChars to maxChars bytes and its closing backslash, into a new C-heap
// text. 0, or the caller's code for a bad text, or KIV_AUTO_NO_MEMORY.
int ReadCountedCopy(const char** p, int32_t minChars, int32_t maxChars, int badCode, char** out)
{
    const char* text = nullptr;
    int32_t length = 0;
    const char* at = *p;
    if (!KivReadCountedText(&at, &text, &length) || length < minChars || length > maxChars || *at != '\\') {
        return badCode;
    }
    *out = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (*out == nullptr) {
        return KIV_AUTO_NO_MEMORY;
    }
    std::memcpy(*out, text, static_cast<std::size_t>(length));
    (*out)[length] = '\0';
    *p = at + 1;
    return 0;
}

// A number as atoi reads it, then past the next backslash.
bool ReadNumber(const char** p, int32_t* out)
{
    *out = OSAtoi32(*p);
    *p = PastBackslash(*p);
    return *p != nullptr;
}

// A typed value: its data type and the type's fields.
bool ReadTypedValue(const char** p, KivValueStruct* out)
{
    bool overflow = false;
    if (OSStrToUInt32(*p, nullptr, &overflow) > kMaxComDataType || overflow) {
        return false;
    }
    return DecodeApiValue(p, out) == KIV_DECODE_OK;
}

// One value: an optional counted text, a number, a kind and the kind's payload.
bool ReadComValue(const char** p, KivCOMValueStruct* value)
{
    if (**p == '\\') {
        ++*p;
    } else if (ReadCountedCopy(p, 1, kMaxNameChars, -1, &value->valueIId) != 0) {
        return false;
    }
    int32_t kind = 0;
    if (!ReadNumber(p, &value->transId) || !ReadNumber(p, &kind)) {
        return false;
    }
    switch (kind) {
    case KIV_COM_VALUE_NONE:
        if (**p != '\0') {
            ++*p;
        }
        return true;
    case KIV_COM_VALUE_FIELD:
        value->valueType = KIV_COM_VALUE_FIELD;
        value->u.fieldId = OSStrToUInt32(*p);
        *p = PastBackslash(*p);
        return *p != nullptr;
    case KIV_COM_VALUE_VALUE:
        value->valueType = KIV_COM_VALUE_VALUE;
        return ReadTypedValue(p, &value->u.value);
    default:
        return false;
    }
}

int ReadParameters(const char** p, KivCOMMethodStruct* method, int32_t count)
{
    if (static_cast<std::size_t>(count) > std::strlen(*p) / kMinParmChars) {
        return KIV_AUTO_BAD_PARAMETER;
    }
    method->parmList = static_cast<KivCOMParmStruct*>(std::calloc(static_cast<std::size_t>(count), sizeof(KivCOMParmStruct)));
    if (method->parmList == nullptr) {
        return KIV_AUTO_NO_MEMORY;
    }
    method->numParms = count;
    for (int32_t j = 0; j < count; ++j) {
        KivCOMParmStruct& parm = method->parmList[j];
        const int result = ReadCountedCopy(p, 1, kMaxParmNameChars, KIV_AUTO_BAD_PARAMETER, &parm.parmName);
        if (result != 0) {
            return result;
        }
        if (!ReadNumber(p, &parm.parmType) || !ReadComValue(p, &parm.parmValue)) {
            return KIV_AUTO_BAD_PARAMETER;
        }
    }
    return 0;
}

void CopyComValue(KivCOMValueStruct& target, const KivCOMValueStruct& source)
{
    target.valueIId = KivHeapStrDup(source.valueIId);
    target.transId = source.transId;
    target.valueType = source.valueType;
    if (source.valueType == KIV_COM_VALUE_VALUE) {
        CopyKivValueStruct(&target.u.value, &source.u.value);
    } else if (source.valueType == KIV_COM_VALUE_FIELD) {
        target.u.fieldId = source.u.fieldId;
    }
}

// The first word of a value's data, as the compact layout and the accessors carry it.
int32_t FirstDataWord(const KivCOMValueStruct& value)
{
    int32_t word = 0;
    if (value.valueType == KIV_COM_VALUE_VALUE) {
        std::memcpy(&word, &value.u.value.u, sizeof word);
    }
    return word;
}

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

CKivAutomationStruct::CKivAutomationStruct(const KivAutomationStruct& record)
    : CKivAutomationStruct()
{
    CopyFrom(record);
}

CKivAutomationStruct::CKivAutomationStruct(const CKivAutomationStruct& other)
    : CKivAutomationStruct()
{
    CopyFrom(other.m_record);
}

CKivAutomationStruct& CKivAutomationStruct::operator=(const CKivAutomationStruct& other)
{
    CopyFrom(other.m_record);
    return *this;
}

CKivAutomationStruct& CKivAutomationStruct::operator=(const KivAutomationStruct& record)
{
    CopyFrom(record);
    return *this;
}

CKivAutomationStruct::~CKivAutomationStruct()
{
    Free();
}

bool CKivAutomationStruct::ReadDefinition(char** cursor)
{
    if (cursor == nullptr || *cursor == nullptr) {
        return false;
    }
    if (m_readFlag != 0) {
        Free();
    }
    m_readFlag = 1;
    const char* line = *cursor;
    bool ok = true;
    if (FirstWordIs(line, "auto-server")) {
        ok = TakeText(TextAfterColon(line, true), kMaxServer, &m_record.autoServerName) && ok;
        line = NextDefLine(line);
    }
    if (FirstWordIs(line, "auto-visible:")) {
        m_record.isVisible = OSAtoi32(TextAfterColon(line, true));
        line = NextDefLine(line);
    }
    if (FirstWordIs(line, "auto-clsId")) {
        ok = TakeText(TextAfterColon(line, true), kMaxClassId, &m_record.clsId) && ok;
        line = NextDefLine(line);
    }
    if (FirstWordIs(line, "auto-action")) {
        ok = TakeText(JoinWordLines(&line, "auto-action"), kMaxAction, &m_record.action) && ok;
    }
    if (FirstWordIs(line, "auto-COM")) {
        CGNString methods = TextAfterColon(line, false);
        line = NextDefLine(line);
        while (FirstWordIs(line, "auto-COM")) {
            methods += TextAfterColon(line, false);
            line = NextDefLine(line);
        }
        ok = DecodeMethodList(methods) == 0 && ok;
    }
    *cursor = const_cast<char*>(line);
    return ok;
}

int CKivAutomationStruct::DecodeMethodList(const char* text)
{
    FreeMethods();
    if (text == nullptr) {
        return KIV_AUTO_BAD_COUNT;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool overflow = false;
    const uint32_t count = OSStrToUInt32(p, nullptr, &overflow);
    p = PastBackslash(p);
    if (count == 0 || overflow || p == nullptr || count > std::strlen(p) / kMinMethodChars) {
        return KIV_AUTO_BAD_COUNT;
    }
    m_record.methodList = static_cast<KivCOMMethodStruct*>(std::calloc(count, sizeof(KivCOMMethodStruct)));
    if (m_record.methodList == nullptr) {
        return KIV_AUTO_NO_MEMORY;
    }
    m_record.numMethods = count;
    int result = 0;
    for (uint32_t i = 0; i < count && result == 0; ++i) {
        KivCOMMethodStruct& method = m_record.methodList[i];
        result = ReadCountedCopy(&p, 1, kMaxNameChars, KIV_AUTO_BAD_METHOD_NAME, &method.methodName);
        if (result == 0) {
            result = ReadCountedCopy(&p, 1, kMaxNameChars, KIV_AUTO_BAD_INTERFACE_ID, &method.methodIId);
        }
        if (result != 0) {
            break;
        }
        if (!ReadNumber(&p, &method.methodType) || !ReadComValue(&p, &method.methodValue)) {
            result = KIV_AUTO_BAD_RETURN_VALUE;
            break;
        }
        const int32_t parms = OSAtoi32(p);
        if (parms < 0) {
            result = KIV_AUTO_BAD_PARAMETER;
        } else if (parms == 0 && i + 1 == count) {
            // The last method without parameters ends the list.
            break;
        } else if ((p = PastBackslash(p)) == nullptr) {
            result = KIV_AUTO_BAD_PARAMETER;
        } else if (parms > 0) {
            result = ReadParameters(&p, &method, parms);
        }
    }
    if (result != 0) {
        FreeMethods();
    }
    return result;
}

void CKivAutomationStruct::FreeMethods()
{
    ReleaseCompact();
    KivAutomationStruct methods{};
    methods.numMethods = m_record.numMethods;
    methods.methodList = m_record.methodList;
    ClientApiFreeAutomation(&methods, false);
    m_record.numMethods = 0;
    m_record.methodList = nullptr;
}

void CKivAutomationStruct::Free()
{
    ReleaseCompact();
    ClientApiFreeAutomation(&m_record, false);
}

bool CKivAutomationStruct::CopyFrom(const KivAutomationStruct& source)
{
    // Built aside first: the source may be this object's own record.
    KivAutomationStruct copy{};
    bool complete = true;
    auto dupText = [&complete](const char* text) {
        char* dup = KivHeapStrDup(text);
        complete = complete && (text == nullptr || dup != nullptr);
        return dup;
    };
    copy.autoServerName = dupText(source.autoServerName);
    copy.clsId = dupText(source.clsId);
    copy.action = dupText(source.action);
    copy.isVisible = source.isVisible;
    if (source.methodList != nullptr && source.numMethods > 0) {
        copy.methodList = static_cast<KivCOMMethodStruct*>(std::calloc(source.numMethods, sizeof(KivCOMMethodStruct)));
        complete = complete && copy.methodList != nullptr;
        copy.numMethods = copy.methodList != nullptr ? source.numMethods : 0;
    }
    for (uint32_t i = 0; i < copy.numMethods; ++i) {
        const KivCOMMethodStruct& from = source.methodList[i];
        KivCOMMethodStruct& to = copy.methodList[i];
        to.methodName = dupText(from.methodName);
        to.methodIId = dupText(from.methodIId);
        to.methodType = from.methodType;
        CopyComValue(to.methodValue, from.methodValue);
        if (from.parmList == nullptr || from.numParms <= 0) {
            continue;
        }
        to.parmList = static_cast<KivCOMParmStruct*>(std::calloc(static_cast<std::size_t>(from.numParms), sizeof(KivCOMParmStruct)));
        complete = complete && to.parmList != nullptr;
        to.numParms = to.parmList != nullptr ? from.numParms : 0;
        for (int32_t j = 0; j < to.numParms; ++j) {
            to.parmList[j].parmName = dupText(from.parmList[j].parmName);
            to.parmList[j].parmType = from.parmList[j].parmType;
            CopyComValue(to.parmList[j].parmValue, from.parmList[j].parmValue);
        }
    }
    Free();
    m_record = copy;
    return complete;
}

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
    return m_record.methodList != nullptr ? m_record.numMethods : 0;
}

int32_t CKivAutomationStruct::GetMethodType() const
{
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
    if (parameter >= static_cast<uint32_t>(GetParamCount(method))) {
        return nullptr;
    }
    return &m_record.methodList[method].parmList[parameter];
}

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
