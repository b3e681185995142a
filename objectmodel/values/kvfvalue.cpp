#include "objectmodel/values/kvfvalue.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "objectmodel/core/kvfbytes.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvffunccurr.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/osutil.h"

namespace {

const char* const kSource = "kvfvalue";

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

bool IsTextKind(uint32_t type)
{
    return type == KIV_DATA_TYPE_CHAR || type == KIV_DATA_TYPE_DIARY ||
           type == KIV_DATA_TYPE_DECIMAL || type == KIV_DATA_TYPE_VIEW ||
           type == KIV_DATA_TYPE_DISPLAY;
}

bool IsFieldKind(uint32_t type)
{
    return (type >= 15 && type <= 39) || type > KIV_DATA_TYPE_DISPLAY;
}

// A code field as a text: at most three bytes, whether or not the field is terminated.
CGNString CodeText(const char (&code)[KIV_CURRENCY_CODE_SIZE])
{
    return CGNString(code, KIV_CURRENCY_CODE_SIZE - 1);
}

void CopyCode(char (&target)[KIV_CURRENCY_CODE_SIZE], const char (&source)[KIV_CURRENCY_CODE_SIZE])
{
    KivCopyCurrencyCode(target, CodeText(source).CStr());
}

KivByteList* DupByteList(const KivByteList* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<KivByteList*>(std::calloc(1, sizeof(KivByteList)));
    if (copy == nullptr) {
        return nullptr;
    }
    copy->type = source->type;
    copy->numItems = source->numItems;
    if (source->numItems != 0 && source->bytes != nullptr) {
        copy->bytes = static_cast<unsigned char*>(std::malloc(source->numItems));
        if (copy->bytes == nullptr) {
            std::free(copy);
            return nullptr;
        }
        std::memcpy(copy->bytes, source->bytes, source->numItems);
    }
    return copy;
}

KivCoordList* DupCoordList(const KivCoordList* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<KivCoordList*>(std::calloc(1, sizeof(KivCoordList)));
    if (copy == nullptr) {
        return nullptr;
    }
    copy->numItems = source->numItems;
    if (source->numItems != 0 && source->coords != nullptr) {
        copy->coords = static_cast<KivCoordStruct*>(std::calloc(source->numItems, sizeof(KivCoordStruct)));
        if (copy->coords == nullptr) {
            std::free(copy);
            return nullptr;
        }
        std::memcpy(copy->coords, source->coords, source->numItems * sizeof(KivCoordStruct));
    }
    return copy;
}

KivAttachStruct* DupAttach(const KivAttachStruct* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<KivAttachStruct*>(std::calloc(1, sizeof(KivAttachStruct)));
    if (copy == nullptr) {
        return nullptr;
    }
    copy->name = KivHeapStrDup(source->name);
    copy->origSize = source->origSize;
    copy->compSize = source->compSize;
    copy->locType = source->locType;
    copy->filePath = KivHeapStrDup(source->filePath);
    return copy;
}

void FreeFuncArray(KivFuncCurrencyList& list)
{
    for (uint32_t i = 0; list.funcCurrencyList != nullptr && i < list.numItems; ++i) {
        std::free(list.funcCurrencyList[i].value);
    }
    std::free(list.funcCurrencyList);
    list.funcCurrencyList = nullptr;
    list.numItems = 0;
}

// Fills target with copies of the entries; a failed allocation leaves it empty.
void DupFuncArray(KivFuncCurrencyList& target, const KivFuncCurrencyList& source)
{
    target.numItems = 0;
    target.funcCurrencyList = nullptr;
    if (source.numItems == 0 || source.funcCurrencyList == nullptr) {
        return;
    }
    auto* entries =
        static_cast<KivFuncCurrencyStruct*>(std::calloc(source.numItems, sizeof(KivFuncCurrencyStruct)));
    if (entries == nullptr) {
        CGN_REPORT(kSource);
        return;
    }
    for (uint32_t i = 0; i < source.numItems; ++i) {
        entries[i].value = KivHeapStrDup(source.funcCurrencyList[i].value);
        CopyCode(entries[i].currencyCode, source.funcCurrencyList[i].currencyCode);
    }
    target.numItems = source.numItems;
    target.funcCurrencyList = entries;
}

KivCurrencyStruct* DupCurrency(const KivCurrencyStruct* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<KivCurrencyStruct*>(std::calloc(1, sizeof(KivCurrencyStruct)));
    if (copy == nullptr) {
        return nullptr;
    }
    copy->value = KivHeapStrDup(source->value);
    CopyCode(copy->currencyCode, source->currencyCode);
    copy->conversionDate = source->conversionDate;
    DupFuncArray(copy->funcList, source->funcList);
    return copy;
}

// Gives a record copied byte for byte its own payload records (not its texts).
void DupOwnedRecords(KivValueStruct& value)
{
    switch (value.dataType) {
    case KIV_DATA_TYPE_BYTES:
        value.u.byteListVal = DupByteList(value.u.byteListVal);
        break;
    case KIV_DATA_TYPE_ATTACH:
        value.u.attachVal = DupAttach(value.u.attachVal);
        break;
    case KIV_DATA_TYPE_CURRENCY:
        value.u.currencyVal = DupCurrency(value.u.currencyVal);
        break;
    case KIV_DATA_TYPE_COORDS:
        value.u.coordListVal = DupCoordList(value.u.coordListVal);
        break;
    default:
        break;
    }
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
    if (IsTextKind(m_value.dataType)) {
        // The other's view points into its own text.
        m_value.u.charVal = nullptr;
    }
    DupOwnedRecords(m_value);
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
    if (other.m_enumNumbers) {
        int32_t* numbers = nullptr;
        other.CopyEnumNumbers(numbers);
        m_enumNumbers.reset(numbers);
    }
}

CKivValueStruct::~CKivValueStruct()
{
    Clear();
}

CKivValueStruct& CKivValueStruct::operator=(const CKivValueStruct& other)
{
    if (this != &other) {
        CKivValueStruct copy(other);
        Swap(copy);
    }
    return *this;
}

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
    OSKeepAwake awake(1);
    if (IsTextKind(m_value.dataType)) {
        m_value.u.charVal = nullptr;
    }
    ClientApiFreeValue(&m_value, false);
    m_value = KivValueStruct{};
    ClearConversionError();
}

bool CKivValueStruct::IsCharType() const
{
    return m_value.dataType == KIV_DATA_TYPE_CHAR || m_value.dataType == KIV_DATA_TYPE_DIARY;
}

CGNString& CKivValueStruct::Text()
{
    if (!m_text) {
        m_text = std::make_unique<CGNString>();
    }
    return *m_text;
}

bool CKivValueStruct::IsCurrencyWithRecord() const
{
    return m_value.dataType == KIV_DATA_TYPE_CURRENCY && m_value.u.currencyVal != nullptr;
}

// ---- the client API record ----

CKivValueStruct* CKivValueStruct::SetFromApiValue(const KivValueStruct* source)
{
    // Reading one's own record: take a copy before the record is released.
    KivValueStruct own{};
    if (source == &m_value) {
        GetApiValue();
        CopyKivValueStruct(&own, source);
        source = &own;
    }
    Clear();
    m_text.reset();
    m_convText.reset();
    m_auxText.reset();
    FreeEnumNames();
    if (source == nullptr || source->dataType == KIV_DATA_TYPE_NULL) {
        ClientApiFreeValue(&own, false);
        return this;
    }

    const uint32_t type = source->dataType;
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
        m_text = std::make_unique<CGNString>(source->u.charVal);
        break;
    case KIV_DATA_TYPE_BYTES:
        m_value.u.byteListVal = DupByteList(source->u.byteListVal);
        break;
    case KIV_DATA_TYPE_ATTACH: {
        auto* record = static_cast<KivAttachStruct*>(std::calloc(1, sizeof(KivAttachStruct)));
        m_value.u.attachVal = record;
        const KivAttachStruct* from = source->u.attachVal;
        if (record != nullptr && from != nullptr) {
            // The server names an attachment by its full path.
            m_text = std::make_unique<CGNString>(from->name);
            record->name = KivHeapStrDup(OSGetFileFromPath(m_text->CStr()));
            record->origSize = from->origSize;
            record->compSize = from->compSize;
            record->locType = 1;
            record->filePath = KivHeapStrDup(m_text->CStr());
        }
        break;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        const KivCurrencyStruct* from = source->u.currencyVal;
        if (from == nullptr) {
            m_value.u.currencyVal = static_cast<KivCurrencyStruct*>(std::calloc(1, sizeof(KivCurrencyStruct)));
            break;
        }
        m_value.u.currencyVal = DupCurrency(from);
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
    ClientApiFreeValue(&own, false);
    return this;
}

bool CKivValueStruct::CopyToApiValue(KivValueStruct* out) const
{
    if (out == nullptr) {
        return false;
    }
    const uint32_t type = m_value.dataType;
    if (IsFieldKind(type)) {
        CGN_REPORT(kSource);
        return false;
    }
    out->dataType = type;
    out->u = {};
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
        out->u.charVal = const_cast<char*>(GetCharValue());
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        auto* record = static_cast<KivCurrencyStruct*>(std::calloc(1, sizeof(KivCurrencyStruct)));
        if (record == nullptr) {
            CGN_REPORT(kSource);
            return false;
        }
        const KivCurrencyStruct* own = m_value.u.currencyVal;
        if (m_text) {
            CGNString amount;
            CGNString code;
            KivSplitCurrencyText(*m_text, amount, code);
            record->value = KivHeapStrDup(amount.CStr());
            KivCopyCurrencyCode(record->currencyCode, code.CStr());
        } else if (own != nullptr) {
            record->value = KivHeapStrDup(own->value);
            CopyCode(record->currencyCode, own->currencyCode);
        }
        if (own != nullptr) {
            DupFuncArray(record->funcList, own->funcList);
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
        m_value.u.charVal = const_cast<char*>(GetCharValue());
        break;
    case KIV_DATA_TYPE_ATTACH: {
        if (m_value.u.attachVal == nullptr) {
            m_value.u.attachVal = static_cast<KivAttachStruct*>(std::calloc(1, sizeof(KivAttachStruct)));
            if (m_value.u.attachVal == nullptr) {
                CGN_REPORT(kSource);
                break;
            }
        }
        KivAttachStruct* record = m_value.u.attachVal;
        std::free(record->name);
        std::free(record->filePath);
        record->name = KivHeapStrDup(GetCharValue());
        record->filePath = KivHeapStrDup(GetCharValue());
        break;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        if (m_value.u.currencyVal == nullptr) {
            m_value.u.currencyVal = static_cast<KivCurrencyStruct*>(std::calloc(1, sizeof(KivCurrencyStruct)));
            if (m_value.u.currencyVal == nullptr) {
                CGN_REPORT(kSource);
                break;
            }
        }
        KivCurrencyStruct* record = m_value.u.currencyVal;
        std::free(record->value);
        CGNString amount;
        CGNString code;
        if (m_text) {
            KivSplitCurrencyText(*m_text, amount, code);
        }
        record->value = KivHeapStrDup(amount.CStr());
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
    *target = *source;
    if (IsTextKind(source->dataType)) {
        target->u.charVal = KivHeapStrDup(source->u.charVal);
    } else {
        DupOwnedRecords(*target);
    }
}

// ---- typed setters ----

void CKivValueStruct::SetKeywordValue(int32_t code)
{
    Clear();
    m_value.dataType = KIV_DATA_TYPE_KEYWORD;
    m_value.u.keyNum = code;
}

void CKivValueStruct::SetIntegerValue(int32_t value)
{
    Clear();
    m_value.dataType = KIV_DATA_TYPE_INTEGER;
    m_value.u.intVal = value;
}

void CKivValueStruct::SetRealValue(double value)
{
    Clear();
    m_value.dataType = KIV_DATA_TYPE_REAL;
    m_value.u.realVal = value;
}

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

void CKivValueStruct::SetEnumValue(uint32_t value)
{
    Clear();
    m_value.dataType = KIV_DATA_TYPE_ENUM;
    m_value.u.enumVal = value;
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
    if (value < 0) {
        SetConversionError(KIV_ERROR_BAD_DATE_TIME, CGNString(), 0);
        return;
    }
    Clear();
    m_value.dataType = KIV_DATA_TYPE_TIME;
    m_value.u.timeVal = value;
}

void CKivValueStruct::SetBitmaskValue(uint32_t value)
{
    Clear();
    m_value.dataType = KIV_DATA_TYPE_BITMASK;
    m_value.u.maskVal = value;
}

void CKivValueStruct::SetByteListValue(const CKivByteList& list)
{
    KivByteList view{};
    view.type = list.GetType();
    view.numItems = list.GetLength();
    view.bytes = const_cast<unsigned char*>(list.GetData());
    KivByteList* copy = DupByteList(&view);
    Clear();
    if (copy != nullptr) {
        m_value.dataType = KIV_DATA_TYPE_BYTES;
        m_value.u.byteListVal = copy;
    }
}

void CKivValueStruct::SetDateValue(int32_t value)
{
    Clear();
    m_value.dataType = KIV_DATA_TYPE_DATE;
    m_value.u.dateVal = value;
}

void CKivValueStruct::SetTimeOfDayValue(int32_t value)
{
    if (value < 0) {
        SetConversionError(KIV_ERROR_BAD_TIME_OF_DAY, CGNString(), 0);
        return;
    }
    Clear();
    m_value.dataType = KIV_DATA_TYPE_TIME_OF_DAY;
    m_value.u.timeOfDayVal = value;
}

void CKivValueStruct::SetULongValue(uint32_t value)
{
    Clear();
    m_value.dataType = KIV_DATA_TYPE_ULONG;
    m_value.u.ulongVal = value;
}

// ---- getters ----

const char* CKivValueStruct::GetCharValue() const
{
    return GetTextRef().CStr();
}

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
        out.SetFromApiList(m_value.u.currencyVal->funcList);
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
    m_enumNumbers.reset();
}

void CKivValueStruct::SetEnumNames(const CKivNameList& names)
{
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
    if (numbers != m_enumNumbers.get()) {
        m_enumNumbers.reset(numbers);
    }
}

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
    out = new (std::nothrow) int32_t[count > 0 ? count : 1];
    if (out == nullptr) {
        return false;
    }
    std::copy(m_enumNumbers.get(), m_enumNumbers.get() + count, out);
    return true;
}

bool CKivValueStruct::IsValidEnumValue(uint32_t value) const
{
    const int count = GetEnumNameCount();
    if (count == 0) {
        return false;
    }
    if (!m_hasEnumNumbers) {
        return value < static_cast<uint32_t>(count);
    }
    return m_enumNumbers && GetEnumIndex(value) >= 0;
}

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
            m_text->Empty();
        }
        return;
    }
    Clear();
    auto* record = static_cast<KivAttachStruct*>(std::calloc(1, sizeof(KivAttachStruct)));
    if (record == nullptr) {
        CGN_REPORT(kSource);
        return;
    }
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
    const int32_t size32 = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    SetAttachValue(path, size32, size32, 1);
}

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
        const bool wasCurrency = m_value.dataType == KIV_DATA_TYPE_CURRENCY;
        Clear();
        if (!wasCurrency && m_text) {
            m_text->Empty();
        }
        auto* record = static_cast<KivCurrencyStruct*>(std::calloc(1, sizeof(KivCurrencyStruct)));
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
    FreeFuncArray(funcList);
    const int count = list.GetCount();
    if (count <= 0) {
        return;
    }
    auto* entries = static_cast<KivFuncCurrencyStruct*>(std::calloc(count, sizeof(KivFuncCurrencyStruct)));
    if (entries == nullptr) {
        CGN_REPORT(kSource);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const CKivFuncCurrencyStruct* item = list.GetAt(i);
        entries[i].value = KivHeapStrDup(item->GetValue());
        KivCopyCurrencyCode(entries[i].currencyCode, item->GetCurrencyCode());
    }
    funcList.numItems = static_cast<uint32_t>(count);
    funcList.funcCurrencyList = entries;
}

// ---- conversion error ----

void CKivValueStruct::SetConversionError(uint32_t number, const CGNString& text, unsigned char flag)
{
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
