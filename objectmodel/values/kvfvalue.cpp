/*
 * Holds one typed value as a client API record plus separately kept strings, and converts between
 * that pair and plain records. Setters drop the old payload through Clear, then write the type and
 * the union member, while SetFromApiValue takes over a deep copy of an outside record. Between
 * calls m_text is the working form of character data, so GetApiValue has to run before m_value is
 * handed on: it rebuilds text pointers, attachment names and currency amounts from m_text.
 * CopyToApiValue fills a caller's record instead and leaves this object unchanged. A failed
 * allocation can leave a type with a null payload, which is why payload getters test the pointer
 * as well as the type.
 */
#include "objectmodel/values/kvfvalue.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/values/kvffunccurr.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivresult.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/osutil.h"

namespace {

const char* const kSource = "kvfvalue";

// A function-local static, so getters that return a reference have something to refer to when a
// text was never made. It is built on first use and shared by all values, hence const.
const CGNString& EmptyText()
{
    static const CGNString empty;
    return empty;
}

const CKivNameList& EmptyNames()
{
    static const CKivNameList empty;
    return empty;
}

// A code field as a text: at most three bytes, whether or not the field is terminated.
CGNString CodeText(const char (&code)[KIV_CURRENCY_CODE_SIZE])
{
    return CGNString(code, KIV_CURRENCY_CODE_SIZE - 1);
}

} // namespace

// ---- construction and release ----

CKivValueStruct::CKivValueStruct()
    : m_value{}
    , m_hasEnumNumbers(false)
    , m_precision(-1)
    , m_dateTimeMode(2)
    , m_convError(0)
    , m_convFlag(0)
{
}

CKivValueStruct::CKivValueStruct(const CKivValueStruct& other)
    : m_value(other.m_value)
    , m_hasEnumNumbers(other.m_hasEnumNumbers)
    , m_precision(other.m_precision)
    , m_dateTimeMode(other.m_dateTimeMode)
    , m_convError(other.m_convError)
    , m_convFlag(other.m_convFlag)
{
    // The initialiser list copied the union bit for bit, so at this point both objects hold the
    // same pointer. It has to be replaced before this object is ever cleared, or one payload would
    // be released twice.
    if (KivValueHoldsText(m_value.dataType)) {
        // The other's view points into its own text.
        m_value.u.charVal = nullptr;
    } else if (!KivCopyValue(&m_value, &other.m_value)) {
        // The copy lacks what could not be allocated.
        m_value.dataType = other.m_value.dataType;
        CGN_REPORT(kSource);
    }
    if (other.m_text) {
        m_text = std::make_unique<CGNString>(*other.m_text);
    }
    if (other.m_convText) {
        m_convText = std::make_unique<CGNString>(*other.m_convText);
    }
    if (other.m_auxText) {
        m_auxText = std::make_unique<CGNString>(*other.m_auxText);
    }
    if (other.m_enumNames) {
        SetEnumNames(*other.m_enumNames);
    }
    if (other.m_enumAltNames) {
        SetEnumAltNames(*other.m_enumAltNames);
    }
    // The array's length is not stored; CopyEnumNumbers takes it from the name count of the object
    // it is called on, which is why it runs on other and not on this object.
    if (other.m_enumNumbers) {
        int32_t* numbers = nullptr;
        // A copy cannot report a failure; it is then left without the numbers.
        static_cast<void>(other.CopyEnumNumbers(numbers));
        m_enumNumbers.reset(numbers);
    }
}

CKivValueStruct::~CKivValueStruct()
{
    // Clear releases only what the record points to of its own: nothing for a null value, a
    // text (held apart, in m_text) or a record whose word is zero. A form's fields hold many
    // such values.
    if (m_value.dataType != KIV_DATA_TYPE_NULL && !KivValueHoldsText(m_value.dataType) && m_value.u.charVal != nullptr) {
        Clear();
    }
}

// Copy and swap: the new content is built completely in a temporary, then exchanged. The old
// payload moves into the temporary and is released when that goes out of scope.
CKivValueStruct& CKivValueStruct::operator=(const CKivValueStruct& other)
{
    if (this != &other) {
        CKivValueStruct copy(other);
        Swap(copy);
    }
    return *this;
}

// A record's text pointer may point into m_text, so the two have to change owner together.
// Swapping the unique_ptr moves no characters, and the pointer in m_value stays valid after the
// exchange.
void CKivValueStruct::Swap(CKivValueStruct& other) noexcept
{
    std::swap(m_value, other.m_value);
    m_enumNames.swap(other.m_enumNames);
    m_enumAltNames.swap(other.m_enumAltNames);
    m_enumNumbers.swap(other.m_enumNumbers);
    std::swap(m_hasEnumNumbers, other.m_hasEnumNumbers);
    m_text.swap(other.m_text);
    m_auxText.swap(other.m_auxText);
    std::swap(m_precision, other.m_precision);
    std::swap(m_dateTimeMode, other.m_dateTimeMode);
    std::swap(m_convError, other.m_convError);
    std::swap(m_convFlag, other.m_convFlag);
    m_convText.swap(other.m_convText);
}

void CKivValueStruct::Clear()
{
    // The characters belong to m_text. Without this reset the release below would be given a
    // pointer into a string that this object still owns.
    if (KivValueHoldsText(m_value.dataType)) {
        m_value.u.charVal = nullptr;
    }
    // A record whose word is zero points at nothing for the client API to free: the machine is
    // kept awake only for a release that has something to do.
    OSKeepAwake awake(m_value.dataType != KIV_DATA_TYPE_NULL && m_value.u.charVal != nullptr ? 1 : 0);
    ClientApiFreeValue(&m_value, false);
    // Zeroing the whole record makes the type null and leaves no stale pointer, so a second Clear
    // finds nothing to release. m_text, m_auxText, the enumeration data and the display settings
    // are not touched.
    m_value = KivValueStruct{};
    ClearConversionError();
}

// Returns the zeroed union so that a setter can write its member in the same expression:
// ClearAs(KIV_DATA_TYPE_INTEGER).intVal = 5 releases the old payload, sets the type and stores 5,
// in that order.
decltype(KivValueStruct::u)& CKivValueStruct::ClearAs(uint32_t type)
{
    Clear();
    m_value.dataType = type;
    return m_value.u;
}

bool CKivValueStruct::IsCharType() const
{
    return KivIsCharValueType(m_value.dataType);
}

// Makes the string on first use. An existing one comes back with its former characters, so callers
// assign to it and do not append.
CGNString& CKivValueStruct::Text()
{
    if (!m_text) {
        m_text = std::make_unique<CGNString>();
    }
    return *m_text;
}

// The type alone is not enough: when SetFromApiValue runs out of memory, the value is a currency
// whose record pointer is null. Test this before following currencyVal.
bool CKivValueStruct::IsCurrencyWithRecord() const
{
    return m_value.dataType == KIV_DATA_TYPE_CURRENCY && m_value.u.currencyVal != nullptr;
}

// ---- the client API record ----

CKivValueStruct* CKivValueStruct::SetFromApiValue(const KivValueStruct* source)
{
    // Reading one's own record: take a copy before the record is released.
    CKivApiResult<KivValueStruct, ClientApiFreeValue> own;
    if (source == &m_value) {
        // The record's text pointer may be null or out of date between calls. Refreshing it first
        // means the copy below carries the characters that m_text holds now.
        GetApiValue();
        CopyKivValueStruct(own.Get(), source);
        source = own.Get();
    }
    Clear();
    // Clear keeps the strings, so they are dropped here to stop an old text from showing through a
    // new value that brings none. Precision and date-time mode survive, as they belong to the
    // object and not to the record.
    m_text.reset();
    m_convText.reset();
    m_auxText.reset();
    FreeEnumNames();
    if (source == nullptr || source->dataType == KIV_DATA_TYPE_NULL) {
        return this;
    }

    const uint32_t type = source->dataType;
    // The type is set before the payload is copied, so it remains even when an allocation below
    // fails.
    m_value.dataType = type;
    switch (type) {
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
    case KIV_DATA_TYPE_ULONG:
        // These kinds share the 32-bit word of the union, so one assignment serves signed and
        // unsigned members alike: an integer -1 travels as 0xFFFFFFFF and reads back through
        // intVal as -1.
        m_value.u.ulongVal = source->u.ulongVal;
        break;
    case KIV_DATA_TYPE_REAL:
        m_value.u.realVal = source->u.realVal;
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        // Only m_text receives the characters. The record's own charVal stays null until
        // GetApiValue points it at them.
        m_text = std::make_unique<CGNString>(source->u.charVal);
        break;
    case KIV_DATA_TYPE_BYTES:
        if (!KivDupRecord(m_value.u.byteListVal, source->u.byteListVal, KivCopyByteList)) {
            CGN_REPORT(kSource);
        }
        break;
    case KIV_DATA_TYPE_ATTACH: {
        auto* record = KivHeapNew<KivAttachStruct>();
        m_value.u.attachVal = record;
        const KivAttachStruct* from = source->u.attachVal;
        if (record == nullptr) {
            CGN_REPORT(kSource);
        } else if (from != nullptr) {
            // The server names an attachment by its full path.
            m_text = std::make_unique<CGNString>(from->name);
            record->origSize = from->origSize;
            record->compSize = from->compSize;
            // The location type is set to 1 whatever the source record says; only the two sizes
            // are carried over.
            record->locType = 1;
            if (!KivDupText(record->name, OSGetFileFromPath(m_text->CStr())) ||
                !KivDupText(record->filePath, m_text->CStr())) {
                CGN_REPORT(kSource);
            }
        }
        break;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        const KivCurrencyStruct* from = source->u.currencyVal;
        if (from == nullptr) {
            // A currency without a record still gets an empty one, so that IsCurrencyWithRecord
            // holds and later setters can write to it. m_text stays unset in this case.
            m_value.u.currencyVal = KivHeapNew<KivCurrencyStruct>();
            if (m_value.u.currencyVal == nullptr) {
                CGN_REPORT(kSource);
            }
            break;
        }
        if (!KivDupRecord(m_value.u.currencyVal, from, KivCopyCurrency)) {
            CGN_REPORT(kSource);
        }
        // Builds the text form that KivSplitCurrencyText takes apart again: amount "10.00" and
        // code "USD" give "10.00 USD". Without a code the amount stands alone, with no trailing
        // blank.
        CGNString text(from->value);
        const CGNString code = CodeText(from->currencyCode);
        if (!code.IsEmpty()) {
            text += " ";
            text += code;
        }
        m_text = std::make_unique<CGNString>(std::move(text));
        break;
    }
    default:
        // Coordinate lists and field kinds keep their data type alone.
        break;
    }
    return this;
}

bool CKivValueStruct::CopyToApiValue(KivValueStruct* out) const
{
    if (out == nullptr) {
        return false;
    }
    const uint32_t type = m_value.dataType;
    if (!KivIsValueType(type)) {
        CGN_REPORT(kSource);
        return false;
    }
    out->dataType = type;
    // Clears the caller's union without releasing anything, so a payload it still owned must be
    // released before the call. The cases that store no payload, such as an attachment, leave it
    // zero.
    KivClearRecord(&out->u);
    switch (type) {
    case KIV_DATA_TYPE_NULL:
    case KIV_DATA_TYPE_ATTACH:
        break;
    case KIV_DATA_TYPE_REAL:
        out->u.realVal = m_value.u.realVal;
        break;
    case KIV_DATA_TYPE_BYTES:
        out->u.byteListVal = m_value.u.byteListVal;
        break;
    case KIV_DATA_TYPE_COORDS:
        out->u.coordListVal = m_value.u.coordListVal;
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        // Lends the characters of m_text, or the shared empty string when there is no text. The
        // cast only fits the record's char* type; the characters must not be changed or freed
        // through it.
        out->u.charVal = const_cast<char*>(GetCharValue());
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        auto* record = KivHeapNew<KivCurrencyStruct>();
        if (record == nullptr) {
            CGN_REPORT(kSource);
            return false;
        }
        const KivCurrencyStruct* own = m_value.u.currencyVal;
        bool made = true;
        // The text form takes precedence over the record's own amount and code, which are used
        // only when there is no text. For "10.00 USD" the new record gets value "10.00" and code
        // "USD".
        if (m_text) {
            CGNString amount;
            CGNString code;
            KivSplitCurrencyText(*m_text, amount, code);
            made = KivDupText(record->value, amount.CStr());
            KivCopyCurrencyCode(record->currencyCode, code.CStr());
        } else if (own != nullptr) {
            made = KivDupText(record->value, own->value);
            KivCopyFixedText(record->currencyCode, own->currencyCode);
        }
        // The functional currencies come from the own record in either case, since the text form
        // does not hold them. On failure the half-filled record is released here, and out never
        // receives its pointer.
        if (!made || (own != nullptr && !KivCopyFuncCurrencyList(&record->funcList, &own->funcList))) {
            KivFreeCurrency(record, true);
            out->dataType = KIV_DATA_TYPE_NULL;
            CGN_REPORT(kSource);
            return false;
        }
        out->u.currencyVal = record;
        break;
    }
    default:
        out->u.ulongVal = m_value.u.ulongVal;
        break;
    }
    return true;
}

KivValueStruct* CKivValueStruct::GetApiValue()
{
    switch (m_value.dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        // The pointer is good only until m_text is next changed or dropped, so call GetApiValue
        // again after each change.
        m_value.u.charVal = const_cast<char*>(GetCharValue());
        break;
    case KIV_DATA_TYPE_ATTACH: {
        if (m_value.u.attachVal == nullptr) {
            m_value.u.attachVal = KivHeapNew<KivAttachStruct>();
            if (m_value.u.attachVal == nullptr) {
                CGN_REPORT(kSource);
                break;
            }
        }
        KivAttachStruct* record = m_value.u.attachVal;
        KivApiRelease(record->name);
        KivApiRelease(record->filePath);
        // If the name cannot be copied, the || below skips the path copy. Without this line
        // filePath would then still point at the memory just released.
        record->filePath = nullptr;
        // Both fields get the full path here, while SetAttachValue gives name the file name alone.
        // SetFromApiValue depends on this when it is passed the object's own record, because it
        // takes the path from name.
        if (!KivDupText(record->name, GetCharValue()) || !KivDupText(record->filePath, GetCharValue())) {
            CGN_REPORT(kSource);
        }
        break;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        if (m_value.u.currencyVal == nullptr) {
            m_value.u.currencyVal = KivHeapNew<KivCurrencyStruct>();
            if (m_value.u.currencyVal == nullptr) {
                CGN_REPORT(kSource);
                break;
            }
        }
        KivCurrencyStruct* record = m_value.u.currencyVal;
        KivApiRelease(record->value);
        CGNString amount;
        CGNString code;
        // Amount and code are rebuilt from the text, and both become empty when there is none. The
        // conversion date and the functional currencies in the record stay as they are.
        if (m_text) {
            KivSplitCurrencyText(*m_text, amount, code);
        }
        if (!KivDupText(record->value, amount.CStr())) {
            CGN_REPORT(kSource);
        }
        KivCopyCurrencyCode(record->currencyCode, code.CStr());
        break;
    }
    default:
        break;
    }
    return &m_value;
}

void CopyKivValueStruct(KivValueStruct* target, const KivValueStruct* source)
{
    if (target == nullptr || source == nullptr || target == source) {
        return;
    }
    // What cannot be allocated is left out; the type stays.
    if (!KivCopyValue(target, source)) {
        target->dataType = source->dataType;
    }
}

// ---- typed setters ----

void CKivValueStruct::SetKeywordValue(int32_t code)
{
    ClearAs(KIV_DATA_TYPE_KEYWORD).keyNum = code;
}

void CKivValueStruct::SetIntegerValue(int32_t value)
{
    ClearAs(KIV_DATA_TYPE_INTEGER).intVal = value;
}

void CKivValueStruct::SetRealValue(double value)
{
    ClearAs(KIV_DATA_TYPE_REAL).realVal = value;
}

// With an empty text the flag decides: SetCharValue("", true) gives a null value, SetCharValue("",
// false) a character value of length zero.
void CKivValueStruct::SetCharValue(const char* text, bool emptyIsNull)
{
    if (text == nullptr || (emptyIsNull && *text == '\0')) {
        SetNull();
        return;
    }
    Clear();
    Text() = text;
    m_value.dataType = KIV_DATA_TYPE_CHAR;
}

void CKivValueStruct::SetDiaryValue(const char* text)
{
    if (text == nullptr || *text == '\0') {
        SetNull();
        return;
    }
    Clear();
    Text() = text;
    m_value.dataType = KIV_DATA_TYPE_DIARY;
}

// The number is not compared with the enumeration names; IsValidEnumValue does that on request.
void CKivValueStruct::SetEnumValue(uint32_t value)
{
    ClearAs(KIV_DATA_TYPE_ENUM).enumVal = value;
}

void CKivValueStruct::SetEnumFromString(const char* text)
{
    if (text == nullptr || *text == '\0') {
        SetNull();
        return;
    }
    SetEnumValue(OSStrToUInt32(text));
}

void CKivValueStruct::SetTimeValue(int32_t value)
{
    // A refused value returns before Clear: a time of 5 followed by SetTimeValue(-1) still reads
    // 5, now with an error recorded. Zero is accepted, and an accepted value removes an earlier
    // error because Clear resets it.
    if (value < 0) {
        SetConversionError(KIV_ERROR_BAD_DATE_TIME, CGNString(), 0);
        return;
    }
    ClearAs(KIV_DATA_TYPE_TIME).timeVal = value;
}

void CKivValueStruct::SetBitmaskValue(uint32_t value)
{
    ClearAs(KIV_DATA_TYPE_BITMASK).maskVal = value;
}

void CKivValueStruct::SetByteListValue(const CKivByteList& list)
{
    // The view only borrows the list's bytes as a source for the copy. The copy is made before
    // Clear, so the old payload is still there while the bytes are read.
    KivByteList view{};
    view.type = list.GetType();
    view.numItems = list.GetLength();
    view.bytes = const_cast<unsigned char*>(list.GetData());
    KivByteList* copy = nullptr;
    // When memory runs out, copy stays null and the value is left empty.
    static_cast<void>(KivDupRecord(copy, &view, KivCopyByteList));
    Clear();
    if (copy != nullptr) {
        m_value.dataType = KIV_DATA_TYPE_BYTES;
        m_value.u.byteListVal = copy;
    }
}

// Unlike the time and time-of-day setters, this one takes negative numbers without recording an
// error.
void CKivValueStruct::SetDateValue(int32_t value)
{
    ClearAs(KIV_DATA_TYPE_DATE).dateVal = value;
}

void CKivValueStruct::SetTimeOfDayValue(int32_t value)
{
    if (value < 0) {
        SetConversionError(KIV_ERROR_BAD_TIME_OF_DAY, CGNString(), 0);
        return;
    }
    ClearAs(KIV_DATA_TYPE_TIME_OF_DAY).timeOfDayVal = value;
}

void CKivValueStruct::SetULongValue(uint32_t value)
{
    ClearAs(KIV_DATA_TYPE_ULONG).ulongVal = value;
}

// ---- getters ----

const char* CKivValueStruct::GetCharValue() const
{
    return GetTextRef().CStr();
}

// Returns the text whatever the data type is. Since Clear keeps m_text, check the type first when
// the value may have changed kind.
const CGNString& CKivValueStruct::GetTextRef() const
{
    return m_text ? *m_text : EmptyText();
}

const CGNString& CKivValueStruct::GetAuxText() const
{
    return m_auxText ? *m_auxText : EmptyText();
}

void CKivValueStruct::SetAuxText(const CGNString& text)
{
    if (!m_auxText) {
        m_auxText = std::make_unique<CGNString>(text);
    } else {
        *m_auxText = text;
    }
}

CKivByteList& CKivValueStruct::GetByteList(CKivByteList& out) const
{
    if (m_value.dataType == KIV_DATA_TYPE_BYTES && m_value.u.byteListVal != nullptr) {
        out = *m_value.u.byteListVal;
    }
    return out;
}

void CKivValueStruct::GetAttachInfo(CGNString& name, int32_t& origSize, int32_t& compSize,
                                    int32_t& locType, CGNString& path) const
{
    if (!m_text || m_text->IsEmpty()) {
        name.Empty();
        path.Empty();
        origSize = 0;
        compSize = 0;
        locType = 0;
        return;
    }
    // With a text but no attachment record, for example a character value, the output parameters
    // keep what the caller put in them. Set them before the call.
    if (m_value.dataType != KIV_DATA_TYPE_ATTACH || m_value.u.attachVal == nullptr) {
        return;
    }
    const KivAttachStruct* record = m_value.u.attachVal;
    name = OSGetFileFromPath(m_text->CStr());
    path = *m_text;
    if (record->origSize != 0) {
        origSize = record->origSize;
    }
    if (record->compSize != 0) {
        compSize = record->compSize;
    }
    if (record->locType != 0) {
        locType = record->locType;
    }
}

void CKivValueStruct::GetCurrencyParts(CGNString& amount, CGNString& code, int32_t& conversionDate) const
{
    // The text only decides whether there is a currency to report. The amount and code themselves
    // are read from the record, and amount is left as it was when the record has no value.
    if (!m_text || m_text->IsEmpty() || !IsCurrencyWithRecord()) {
        amount.Empty();
        code.Empty();
        conversionDate = 0;
        return;
    }
    const KivCurrencyStruct* record = m_value.u.currencyVal;
    if (record->value != nullptr) {
        amount = record->value;
    }
    code = CodeText(record->currencyCode);
    conversionDate = record->conversionDate;
}

void CKivValueStruct::GetFuncCurrencyList(CKivFuncCurrencyList& out) const
{
    if (IsCurrencyWithRecord()) {
        if (!out.SetFromApiList(m_value.u.currencyVal->funcList)) {
            CGN_REPORT(kSource);
        }
    } else {
        out.Free();
    }
}

void CKivValueStruct::GetFirstFuncCurrencyCode(CGNString& out) const
{
    out.Empty();
    if (IsCurrencyWithRecord()) {
        const KivFuncCurrencyList& list = m_value.u.currencyVal->funcList;
        if (list.numItems > 0 && list.funcCurrencyList != nullptr) {
            out = CodeText(list.funcCurrencyList[0].currencyCode);
        }
    }
}

void CKivValueStruct::GetFuncCurrencyValue(const CGNString& code, CGNString& out) const
{
    out.Empty();
    if (IsCurrencyWithRecord() && m_value.u.currencyVal->funcList.numItems > 0) {
        const CKivFuncCurrencyList list(m_value.u.currencyVal->funcList);
        out = list.GetValueForCode(code);
    }
}

// ---- enumerations ----

void CKivValueStruct::FreeEnumNames()
{
    m_enumNames.reset();
    // The numbers go together with the names because the name count is their only recorded length.
    m_enumNumbers.reset();
}

void CKivValueStruct::SetEnumNames(const CKivNameList& names)
{
    // GetEnumNames hands out a reference to this very list. Freeing it below would empty the
    // source before it is copied.
    if (&names == m_enumNames.get()) {
        return;
    }
    if (!m_enumNames) {
        m_enumNames = std::make_unique<CKivNameList>();
    } else {
        m_enumNames->Free(true);
    }
    m_enumNames->CopyFrom(names);
}

void CKivValueStruct::SetEnumAltNames(const CKivNameList& names)
{
    if (&names == m_enumAltNames.get()) {
        return;
    }
    if (!m_enumAltNames) {
        m_enumAltNames = std::make_unique<CKivNameList>();
    } else {
        m_enumAltNames->Free(true);
    }
    m_enumAltNames->CopyFrom(names);
}

void CKivValueStruct::SetEnumNumbers(int32_t* numbers)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the array and keep its
    // address.
    if (numbers != m_enumNumbers.get()) {
        m_enumNumbers.reset(numbers);
    }
}

// Sets names and numbers together, so that the array has one entry for each name. With null
// numbers the flag is off, and a value is then checked as a position in the list.
void CKivValueStruct::SetEnumInfo(const CKivNameList& names, int32_t* numbers)
{
    SetEnumNames(names);
    SetEnumNumbers(numbers);
    m_hasEnumNumbers = numbers != nullptr;
}

const CKivNameList& CKivValueStruct::GetEnumNames() const
{
    return m_enumNames ? *m_enumNames : EmptyNames();
}

const CKivNameList& CKivValueStruct::GetEnumAltNames() const
{
    return m_enumAltNames ? *m_enumAltNames : EmptyNames();
}

int CKivValueStruct::GetEnumNameCount() const
{
    return m_enumNames ? m_enumNames->GetCount() : 0;
}

int CKivValueStruct::GetEnumAltNameCount() const
{
    return m_enumAltNames ? m_enumAltNames->GetCount() : 0;
}

bool CKivValueStruct::CopyEnumNumbers(int32_t*& out) const
{
    out = nullptr;
    if (!m_enumNumbers) {
        return true;
    }
    const int count = GetEnumNameCount();
    // At least one element is allocated even without names, so a null out with a true result can
    // only mean that there are no numbers. The caller owns the array and releases it with
    // delete[].
    out = KivNewArray<int32_t>(count > 0 ? count : 1);
    if (out == nullptr) {
        return false;
    }
    std::copy(m_enumNumbers.get(), m_enumNumbers.get() + count, out);
    return true;
}

// With three names and no numbers, 0 to 2 are valid. With the flag set and the numbers 10, 20 and
// 30, the value 20 is found at position 1 and is valid, while 2 is not.
bool CKivValueStruct::IsValidEnumValue(uint32_t value) const
{
    const int count = GetEnumNameCount();
    if (count == 0) {
        return false;
    }
    if (!m_hasEnumNumbers) {
        return value < static_cast<uint32_t>(count);
    }
    // The array is tested first because GetEnumIndex returns the value itself when there is none,
    // which would make almost any number look valid.
    return m_enumNumbers && GetEnumIndex(value) >= 0;
}

// Looks at the array itself and not at m_hasEnumNumbers. Without an array the result is not
// range-checked and may lie past the names or turn negative, as 0xFFFFFFFF becomes -1; NameAt
// filters such positions out.
int32_t CKivValueStruct::GetEnumIndex(uint32_t value) const
{
    if (!m_enumNumbers) {
        return static_cast<int32_t>(value);
    }
    const int count = GetEnumNameCount();
    for (int i = 0; i < count; ++i) {
        if (static_cast<uint32_t>(m_enumNumbers[i]) == value) {
            return i;
        }
    }
    return -1;
}

namespace {

void NameAt(CKivNameList* names, int32_t index, CGNString& out)
{
    out.Empty();
    if (names != nullptr && index >= 0 && index < names->GetCount()) {
        out = names->GetAt(index)->GetName();
    }
}

} // namespace

void CKivValueStruct::GetEnumName(CGNString& out) const
{
    if (m_value.dataType != KIV_DATA_TYPE_ENUM) {
        GetDisplayText(out);
        return;
    }
    NameAt(m_enumNames.get(), GetEnumIndex(m_value.u.enumVal), out);
}

void CKivValueStruct::GetEnumAltName(CGNString& out) const
{
    if (m_value.dataType != KIV_DATA_TYPE_ENUM) {
        GetDisplayText(out);
        return;
    }
    // The position is found through the main names and their numbers, then used in the alternative
    // list. If that list is shorter, NameAt leaves out empty.
    NameAt(m_enumAltNames.get(), GetEnumIndex(m_value.u.enumVal), out);
}

// ---- attachments ----

void CKivValueStruct::SetAttachValue(const CGNString& path, int32_t origSize, int32_t compSize,
                                     int32_t locType)
{
    const CGNString newPath(path); // path may be this value's own text
    if (newPath.IsEmpty()) {
        SetNull();
        if (m_text) {
            // Clear keeps the text, so without this GetAttachPath would still return the old path
            // of a value that is now null.
            m_text->Empty();
        }
        return;
    }
    Clear();
    auto* record = KivHeapNew<KivAttachStruct>();
    if (record == nullptr) {
        CGN_REPORT(kSource);
        return;
    }
    // The type is set only once the record exists, so a failed allocation leaves a null value and
    // not an attachment without a record.
    m_value.dataType = KIV_DATA_TYPE_ATTACH;
    m_value.u.attachVal = record;
    Text() = newPath;
    record->name = KivHeapStrDup(OSGetFileFromPath(m_text->CStr()));
    record->origSize = origSize;
    record->compSize = compSize;
    record->locType = locType;
    record->filePath = KivHeapStrDup(m_text->CStr());
}

void CKivValueStruct::SetAttachFromFile(const CGNString& path)
{
    int64_t size = 0;
    if (!OSFileStat(path.CStr(), &size)) {
        size = 0;
    }
    // The record's sizes are 32 bits wide, so larger files are capped: 3,221,225,472 bytes are
    // stored as 2,147,483,647.
    const int32_t size32 = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    SetAttachValue(path, size32, size32, 1);
}

// The path always comes from the first argument; the source contributes at most its sizes and
// location type. A null source leaves the value unchanged.
void CKivValueStruct::SetAttachFromValue(const CGNString& path, const KivValueStruct* source)
{
    if (source == nullptr) {
        return;
    }
    if (source->u.attachVal == nullptr) {
        SetAttachValue(path, 0, 0, 1);
    } else if (source->dataType == KIV_DATA_TYPE_ATTACH) {
        const KivAttachStruct from = *source->u.attachVal; // source may be this value's record
        SetAttachValue(path, from.origSize, from.compSize, from.locType);
    } else if (source->dataType == KIV_DATA_TYPE_CHAR) {
        // A character record carries no sizes.
        SetAttachValue(path, 0, 0, 1);
    }
}

// ---- currencies ----

void CKivValueStruct::SetCurrencyConversionDate(int32_t date)
{
    if (date < 0) {
        SetConversionError(KIV_ERROR_BAD_DATE_TIME, CGNString(), 0);
        return;
    }
    if (!IsCurrencyWithRecord()) {
        // Read before Clear, which resets the type. A currency that merely lacked a record keeps
        // its text, while the text of any other kind is emptied so that it is not taken for an
        // amount and a code.
        const bool wasCurrency = m_value.dataType == KIV_DATA_TYPE_CURRENCY;
        Clear();
        if (!wasCurrency && m_text) {
            m_text->Empty();
        }
        auto* record = KivHeapNew<KivCurrencyStruct>();
        if (record == nullptr) {
            CGN_REPORT(kSource);
            return;
        }
        m_value.dataType = KIV_DATA_TYPE_CURRENCY;
        m_value.u.currencyVal = record;
    }
    m_value.u.currencyVal->conversionDate = date;
}

void CKivValueStruct::SetFuncCurrencyList(const CKivFuncCurrencyList& list)
{
    if (!IsCurrencyWithRecord()) {
        return;
    }
    KivFuncCurrencyList& funcList = m_value.u.currencyVal->funcList;
    // The old items are released before ToApiList fills the same structure, or their memory would
    // be lost. If filling fails, the former list is already gone.
    ClientApiFreeFuncCurrencyList(&funcList, false);
    if (!list.ToApiList(&funcList)) {
        CGN_REPORT(kSource);
    }
}

// ---- conversion error ----

void CKivValueStruct::SetConversionError(uint32_t number, const CGNString& text, unsigned char flag)
{
    // Only the error fields change, never the value. Clear resets them, so code that both clears
    // the value and reports an error has to clear first and record the error afterwards.
    m_convError = number;
    m_convFlag = flag;
    if (!m_convText) {
        m_convText = std::make_unique<CGNString>(text);
    } else {
        *m_convText = text;
    }
}

void CKivValueStruct::ClearConversionError()
{
    m_convError = 0;
    m_convFlag = 0;
    if (m_convText) {
        m_convText->Empty();
    }
}

const CGNString& CKivValueStruct::GetConversionErrorText() const
{
    return m_convText ? *m_convText : EmptyText();
}
