#include "objectmodel/values/kvflimit.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/values/kvfdecimal.h"
#include "objectmodel/values/kvffunccurr.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gndecimal.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr std::size_t kCodeBytes = KIV_CURRENCY_CODE_SIZE - 1;

void Report(int line)
{
    CGNAssert::Instance()->cgnassert(0, "kvflimit", line);
}

// A text that cannot be copied leaves the held one.
void ReplaceText(char*& slot, const char* text)
{
    char* copy = KivHeapStrDup(text);
    if (text != nullptr && copy == nullptr) {
        Report(__LINE__);
        return;
    }
    KivApiRelease(slot);
    slot = copy;
}

std::size_t EnumItemSize(uint32_t style)
{
    switch (style) {
    case KIV_ENUM_STYLE_NAMES:
        return sizeof(KivNameType);
    case KIV_ENUM_STYLE_NUMBERED:
        return sizeof(KivEnumItemStruct);
    default:
        return 0;
    }
}

const char* EnumNameAt(const KivEnumLimitsStruct& part, uint32_t index)
{
    return part.listStyle == KIV_ENUM_STYLE_NAMES ? part.u.names[index] : part.u.items[index].itemName;
}

bool IsSet(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

} // namespace

// ---- CKivCurrencyDetail ----

CKivCurrencyDetail::CKivCurrencyDetail()
    : m_detail{}
{
}

CKivCurrencyDetail::CKivCurrencyDetail(const char* code, uint32_t precision)
    : m_detail{}
{
    SetCode(code);
    m_detail.precision = precision;
}

CKivCurrencyDetail::CKivCurrencyDetail(const KivCurrencyDetailStruct& item)
    : m_detail(item)
{
    m_detail.currencyCode[kCodeBytes] = '\0';
}

void CKivCurrencyDetail::Clear()
{
    m_detail = KivCurrencyDetailStruct{};
}

void CKivCurrencyDetail::SetCode(const char* code)
{
    KivCopyCurrencyCode(m_detail.currencyCode, code != nullptr ? code : "");
}

// ---- CKivCurrencyDetailList ----

CKivCurrencyDetailList::CKivCurrencyDetailList(const KivCurrencyDetailList& list)
{
    for (uint32_t i = 0; list.currencyDetailList != nullptr && i < list.numItems; ++i) {
        if (!AddItem(CKivCurrencyDetail(list.currencyDetailList[i]))) {
            Report(__LINE__);
            return;
        }
    }
}

bool CKivCurrencyDetailList::FindCurrencyDetail(const char* code, CKivCurrencyDetail& out) const
{
    if (code == nullptr) {
        return false;
    }
    for (int i = 0; i < GetCount(); ++i) {
        const CKivCurrencyDetail* detail = GetAt(i);
        if (detail != nullptr && std::strcmp(detail->GetCode(), code) == 0) {
            out = *detail;
            return true;
        }
    }
    return false;
}

// ---- CKivEnumValueList ----

CKivEnumValueList::CKivEnumValueList(const CKivNameList& names, uint32_t* values)
    : m_values(values)
    , m_positionsAreValues(false)
{
    m_names.CopyFrom(names);
    const int count = m_names.GetCount();
    if (m_values == nullptr && count > 0) {
        m_values.reset(KivNewArray<uint32_t>(count));
        if (m_values == nullptr) {
            m_positionsAreValues = true;
            return;
        }
        for (int i = 0; i < count; ++i) {
            m_values[i] = static_cast<uint32_t>(i);
        }
    }
}

CKivEnumValueList::CKivEnumValueList(const CKivEnumValueList& other)
    : m_positionsAreValues(other.m_positionsAreValues)
{
    m_names.CopyFrom(other.m_names);
    const int count = m_names.GetCount();
    if (other.m_values != nullptr && count > 0) {
        m_values.reset(KivNewArray<uint32_t>(count));
        if (m_values == nullptr) {
            m_positionsAreValues = true;
        } else {
            std::memcpy(m_values.get(), other.m_values.get(), count * sizeof(uint32_t));
        }
    }
}

CKivEnumValueList& CKivEnumValueList::operator=(const CKivEnumValueList& other)
{
    if (this != &other) {
        CKivEnumValueList copy(other);
        m_names.CopyFrom(copy.m_names);
        m_values = std::move(copy.m_values);
        m_positionsAreValues = copy.m_positionsAreValues;
    }
    return *this;
}

CKivEnumValueList::~CKivEnumValueList() = default;

uint32_t CKivEnumValueList::NumberAt(int index) const
{
    return m_positionsAreValues || m_values == nullptr ? static_cast<uint32_t>(index) : m_values[index];
}

const char* CKivEnumValueList::GetNameByValue(uint32_t value, bool* found) const
{
    const int index = IndexOfValue(value);
    if (found != nullptr) {
        *found = index >= 0;
    }
    return GetNameAt(index);
}

uint32_t CKivEnumValueList::GetValueByName(const char* name, bool* found) const
{
    for (int i = 0; name != nullptr && i < GetCount(); ++i) {
        if (std::strcmp(GetNameAt(i), name) == 0) {
            if (found != nullptr) {
                *found = true;
            }
            return NumberAt(i);
        }
    }
    if (found != nullptr) {
        *found = false;
    }
    return 0;
}

bool CKivEnumValueList::HasName(const char* name) const
{
    bool found = false;
    GetValueByName(name, &found);
    return found;
}

const char* CKivEnumValueList::GetNameAt(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return "";
    }
    const CKivNameType* name = m_names.GetAt(index);
    return name != nullptr ? name->GetName() : "";
}

uint32_t CKivEnumValueList::GetValueAt(int index, bool* found) const
{
    const bool inside = index >= 0 && index < GetCount();
    if (found != nullptr) {
        *found = inside;
    }
    return inside ? NumberAt(index) : 0;
}

int CKivEnumValueList::IndexOfValue(uint32_t value) const
{
    if (m_positionsAreValues) {
        return value < static_cast<uint32_t>(GetCount()) ? static_cast<int>(value) : -1;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (NumberAt(i) == value) {
            return i;
        }
    }
    return -1;
}

// ---- CKivFieldLimit ----

CKivFieldLimit::CKivFieldLimit()
    : m_limit{}
{
}

CKivFieldLimit::CKivFieldLimit(const KivFieldLimitStruct& record)
    : m_limit{}
{
    if (!KivCopyFieldLimit(&m_limit, &record)) {
        Report(__LINE__);
    }
}

CKivFieldLimit::CKivFieldLimit(const CKivFieldLimit& other)
    : CKivFieldLimit(other.m_limit)
{
}

CKivFieldLimit& CKivFieldLimit::operator=(const CKivFieldLimit& other)
{
    if (this != &other) {
        SetFromApi(other.m_limit);
    }
    return *this;
}

CKivFieldLimit::~CKivFieldLimit()
{
    Free();
}

void CKivFieldLimit::SetFromApi(const KivFieldLimitStruct& record)
{
    // The record may be part of this limit's own tree, so copy before releasing; a copy that
    // cannot be made leaves the limit as it was.
    KivFieldLimitStruct copy{};
    if (!KivCopyFieldLimit(&copy, &record)) {
        Report(__LINE__);
        return;
    }
    Free();
    m_limit = copy;
}

void CKivFieldLimit::Free()
{
    OSKeepAwake guard(1);
    ClientApiFreeFieldLimit(&m_limit, false);
}

void CKivFieldLimit::MakeType(uint32_t dataType)
{
    if (m_limit.dataType == dataType) {
        return;
    }
    Free();
    m_limit.dataType = dataType;
    switch (dataType) {
    case KIV_DATA_TYPE_CHAR:
        m_limit.u.charLimits.menuStyle = 1;
        m_limit.u.charLimits.qbeMatchOperation = 1;
        break;
    case KIV_DATA_TYPE_CURRENCY:
        m_limit.u.currencyLimits.precision = 10;
        break;
    default:
        break;
    }
}

int CKivFieldLimit::GetLimitKind() const
{
    switch (m_limit.dataType) {
    case KIV_DATA_TYPE_CHAR:
        return 1;
    case KIV_DATA_TYPE_DIARY:
        return 2;
    case KIV_DATA_TYPE_INTEGER:
        return 3;
    case KIV_DATA_TYPE_REAL:
        return 4;
    case KIV_DATA_TYPE_ENUM:
        return 5;
    case KIV_DATA_TYPE_DECIMAL:
        return 6;
    case KIV_DATA_TYPE_ATTACH:
        return 7;
    case KIV_DATA_TYPE_CURRENCY:
        return 8;
    default:
        return 0;
    }
}

bool CKivFieldLimit::HasRange() const
{
    const char* low = nullptr;
    const char* high = nullptr;
    switch (m_limit.dataType) {
    case KIV_DATA_TYPE_INTEGER:
        return m_limit.u.intLimits.rangeLow != m_limit.u.intLimits.rangeHigh;
    case KIV_DATA_TYPE_REAL:
        return m_limit.u.realLimits.rangeLow != m_limit.u.realLimits.rangeHigh;
    case KIV_DATA_TYPE_DECIMAL:
        low = m_limit.u.decimalLimits.rangeLow;
        high = m_limit.u.decimalLimits.rangeHigh;
        break;
    case KIV_DATA_TYPE_CURRENCY:
        low = m_limit.u.currencyLimits.rangeLow;
        high = m_limit.u.currencyLimits.rangeHigh;
        break;
    default:
        return false;
    }
    return IsSet(low) && IsSet(high) && std::strcmp(low, high) != 0;
}

// ---- character ----

int32_t CKivFieldLimit::GetMaxLength() const
{
    return m_limit.dataType == KIV_DATA_TYPE_CHAR ? static_cast<int32_t>(m_limit.u.charLimits.maxLength) : -1;
}

bool CKivFieldLimit::GetCharMenuName(CKivNameType& out) const
{
    if (m_limit.dataType != KIV_DATA_TYPE_CHAR) {
        return false;
    }
    out.SetName(m_limit.u.charLimits.charMenu);
    return true;
}

bool CKivFieldLimit::GetCharLimit(KivCharLimitsStruct& out) const
{
    if (m_limit.dataType != KIV_DATA_TYPE_CHAR) {
        return false;
    }
    out = m_limit.u.charLimits;
    out.pattern = nullptr;
    return true;
}

uint32_t CKivFieldLimit::GetMenuStyle() const
{
    return m_limit.dataType == KIV_DATA_TYPE_CHAR && m_limit.u.charLimits.menuStyle == 2 ? 2 : 1;
}

uint32_t CKivFieldLimit::GetQbeMatchOp() const
{
    if (m_limit.dataType != KIV_DATA_TYPE_CHAR) {
        return 2;
    }
    switch (m_limit.u.charLimits.qbeMatchOperation) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

void CKivFieldLimit::SetMaxLength(uint32_t length)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    m_limit.u.charLimits.maxLength = length;
}

void CKivFieldLimit::SetMenuStyle(uint32_t style)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    m_limit.u.charLimits.menuStyle = style == 2 ? 2 : 1;
}

void CKivFieldLimit::SetQbeMatchOp(uint32_t operation)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    m_limit.u.charLimits.qbeMatchOperation = operation <= 1 ? operation + 1 : 3;
}

void CKivFieldLimit::SetCharMenuName(const char* name)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    CKivNameType(name).CopyTo(m_limit.u.charLimits.charMenu);
}

void CKivFieldLimit::SetPattern(const char* pattern)
{
    MakeType(KIV_DATA_TYPE_CHAR);
    ReplaceText(m_limit.u.charLimits.pattern, pattern);
}

// ---- integer and real ----

void CKivFieldLimit::SetIntegerLow(int32_t low)
{
    MakeType(KIV_DATA_TYPE_INTEGER);
    m_limit.u.intLimits.rangeLow = low;
}

void CKivFieldLimit::SetIntegerHigh(int32_t high)
{
    MakeType(KIV_DATA_TYPE_INTEGER);
    m_limit.u.intLimits.rangeHigh = high;
}

void CKivFieldLimit::SetRealLow(double low)
{
    MakeType(KIV_DATA_TYPE_REAL);
    m_limit.u.realLimits.rangeLow = low;
}

void CKivFieldLimit::SetRealHigh(double high)
{
    MakeType(KIV_DATA_TYPE_REAL);
    m_limit.u.realLimits.rangeHigh = high;
}

void CKivFieldLimit::SetRealPrecision(int32_t precision)
{
    MakeType(KIV_DATA_TYPE_REAL);
    m_limit.u.realLimits.precision = precision;
}

// ---- decimal ----

void CKivFieldLimit::SetDecimalLow(const char* low)
{
    MakeType(KIV_DATA_TYPE_DECIMAL);
    ReplaceText(m_limit.u.decimalLimits.rangeLow, low);
}

void CKivFieldLimit::SetDecimalHigh(const char* high)
{
    MakeType(KIV_DATA_TYPE_DECIMAL);
    ReplaceText(m_limit.u.decimalLimits.rangeHigh, high);
}

void CKivFieldLimit::SetDecimalPrecision(int32_t precision)
{
    MakeType(KIV_DATA_TYPE_DECIMAL);
    m_limit.u.decimalLimits.precision = precision;
}

bool CKivFieldLimit::GetDecimalLimit(KivDecimalLimitsStruct& out) const
{
    if (m_limit.dataType != KIV_DATA_TYPE_DECIMAL) {
        return false;
    }
    // The caller releases the texts with the C run-time's free.
    out = m_limit.u.decimalLimits;
    out.rangeLow = KivRuntimeStrDup(out.rangeLow);
    out.rangeHigh = KivRuntimeStrDup(out.rangeHigh);
    return true;
}

// ---- attachment ----

void CKivFieldLimit::SetAttachMaxSize(uint32_t size)
{
    MakeType(KIV_DATA_TYPE_ATTACH);
    m_limit.u.attachLimits.maxSize = size;
}

void CKivFieldLimit::SetAttachType(uint32_t type)
{
    MakeType(KIV_DATA_TYPE_ATTACH);
    m_limit.u.attachLimits.attachType = type;
}

void CKivFieldLimit::SetAttachFullTextOptions(uint32_t options)
{
    MakeType(KIV_DATA_TYPE_ATTACH);
    m_limit.u.attachLimits.fullTextOptions = options;
}

bool CKivFieldLimit::GetAttachLimits(uint32_t& maxSize, uint32_t& attachType, uint32_t& fullTextOptions) const
{
    if (m_limit.dataType != KIV_DATA_TYPE_ATTACH) {
        return false;
    }
    maxSize = m_limit.u.attachLimits.maxSize;
    attachType = m_limit.u.attachLimits.attachType;
    fullTextOptions = m_limit.u.attachLimits.fullTextOptions;
    return true;
}

// ---- enumeration ----

void CKivFieldLimit::GetEnumNames(CKivNameList& out) const
{
    out.Free(true);
    if (m_limit.dataType != KIV_DATA_TYPE_ENUM || m_limit.u.enumLimits.u.names == nullptr) {
        return;
    }
    const KivEnumLimitsStruct& part = m_limit.u.enumLimits;
    for (uint32_t i = 0; i < part.numItems; ++i) {
        if (!out.Add(CKivNameType(EnumNameAt(part, i)))) {
            Report(__LINE__);
            return;
        }
    }
}

bool CKivFieldLimit::GetEnumNamesAndValues(CKivNameList& names, uint32_t** values) const
{
    *values = nullptr;
    GetEnumNames(names);
    const KivEnumLimitsStruct& part = m_limit.u.enumLimits;
    if (m_limit.dataType != KIV_DATA_TYPE_ENUM) {
        return true;
    }
    if (names.GetCount() != static_cast<int>(part.numItems)) {
        names.Free(true);
        return false;
    }
    if (part.listStyle != KIV_ENUM_STYLE_NUMBERED || part.numItems == 0) {
        return true;
    }
    uint32_t* numbers = KivNewArray<uint32_t>(part.numItems);
    if (numbers == nullptr) {
        names.Free(true);
        return false;
    }
    for (uint32_t i = 0; i < part.numItems; ++i) {
        numbers[i] = part.u.items[i].itemNumber;
    }
    *values = numbers;
    return true;
}

CKivEnumValueList* CKivFieldLimit::CreateEnumValueList() const
{
    CKivNameList names;
    uint32_t* values = nullptr;
    if (!GetEnumNamesAndValues(names, &values)) {
        return nullptr;
    }
    CKivEnumValueList* list = KivNew<CKivEnumValueList>(names, values);
    if (list == nullptr) {
        delete[] values;
    }
    return list;
}

bool CKivFieldLimit::SetEnumNames(const CKivNameList& names)
{
    return SetEnumItems(names, nullptr, 0);
}

bool CKivFieldLimit::SetEnumItems(const CKivNameList& names, const uint32_t* values, int valueCount)
{
    const int count = names.GetCount();
    if (values != nullptr && valueCount != count) {
        return false;
    }
    const uint32_t style = values != nullptr ? KIV_ENUM_STYLE_NUMBERED : KIV_ENUM_STYLE_NAMES;
    void* items = count > 0 ? KivHeapAllocArray(static_cast<std::size_t>(count), EnumItemSize(style)) : nullptr;

    MakeType(KIV_DATA_TYPE_ENUM);
    KivEnumLimitsStruct& part = m_limit.u.enumLimits;
    KivApiRelease(part.u.names);
    part.listStyle = style;
    part.u.names = static_cast<KivNameType*>(items);
    part.numItems = items != nullptr ? static_cast<uint32_t>(count) : 0;
    for (int i = 0; i < static_cast<int>(part.numItems); ++i) {
        const CKivNameType* name = names.GetItemAt(i);
        const char* text = name != nullptr ? name->GetName() : "";
        if (style == KIV_ENUM_STYLE_NAMES) {
            CKivNameType(text).CopyTo(part.u.names[i]);
        } else {
            CKivNameType(text).CopyTo(part.u.items[i].itemName);
            part.u.items[i].itemNumber = values[i];
        }
    }
    return count == 0 || items != nullptr;
}

void CKivFieldLimit::SetEnumFromApi(const KivEnumLimitsStruct& part)
{
    KivFieldLimitStruct record{};
    record.dataType = KIV_DATA_TYPE_ENUM;
    record.u.enumLimits = part;
    SetFromApi(record);
}

// ---- currency ----

void CKivFieldLimit::InitCurrencyLimit()
{
    Free();
    MakeType(KIV_DATA_TYPE_CURRENCY);
}

void CKivFieldLimit::SetCurrencyLow(const char* low)
{
    MakeType(KIV_DATA_TYPE_CURRENCY);
    ReplaceText(m_limit.u.currencyLimits.rangeLow, low);
}

void CKivFieldLimit::SetCurrencyHigh(const char* high)
{
    MakeType(KIV_DATA_TYPE_CURRENCY);
    ReplaceText(m_limit.u.currencyLimits.rangeHigh, high);
}

void CKivFieldLimit::SetCurrencyPrecision(int32_t precision)
{
    MakeType(KIV_DATA_TYPE_CURRENCY);
    m_limit.u.currencyLimits.precision = precision;
}

const KivCurrencyDetailList* CKivFieldLimit::CurrencyList(bool functional) const
{
    if (m_limit.dataType != KIV_DATA_TYPE_CURRENCY) {
        return nullptr;
    }
    const KivCurrencyDetailList& list = functional ? m_limit.u.currencyLimits.functionalCurrencies
                                                   : m_limit.u.currencyLimits.allowableCurrencies;
    return list.currencyDetailList != nullptr ? &list : nullptr;
}

namespace {

// Appends copies of the details; a copy that cannot be made is reported.
void AppendDetails(const KivCurrencyDetailList* list, CKivCurrencyDetailList& out)
{
    for (uint32_t i = 0; list != nullptr && i < list->numItems; ++i) {
        if (!out.AddItem(CKivCurrencyDetail(list->currencyDetailList[i]))) {
            Report(__LINE__);
            return;
        }
    }
}

bool DetailAt(const KivCurrencyDetailList* list, int index, CKivCurrencyDetail& out)
{
    if (list == nullptr || index < 0 || static_cast<uint32_t>(index) >= list->numItems) {
        return false;
    }
    out = CKivCurrencyDetail(list->currencyDetailList[index]);
    return true;
}

bool FindPrecision(const KivCurrencyDetailList* list, const char* code, uint32_t* precision)
{
    *precision = UINT32_MAX;
    for (uint32_t i = 0; list != nullptr && code != nullptr && i < list->numItems; ++i) {
        if (std::strcmp(list->currencyDetailList[i].currencyCode, code) == 0) {
            *precision = list->currencyDetailList[i].precision;
            return true;
        }
    }
    return false;
}

} // namespace

void CKivFieldLimit::GetFunctionalCurrencies(CKivCurrencyDetailList& out) const
{
    AppendDetails(CurrencyList(true), out);
}

void CKivFieldLimit::GetAllowableCurrencies(CKivCurrencyDetailList& out) const
{
    AppendDetails(CurrencyList(false), out);
}

bool CKivFieldLimit::GetFunctionalCurrencyAt(int index, CKivCurrencyDetail& out) const
{
    return DetailAt(CurrencyList(true), index, out);
}

bool CKivFieldLimit::GetAllowableCurrencyAt(int index, CKivCurrencyDetail& out) const
{
    return DetailAt(CurrencyList(false), index, out);
}

bool CKivFieldLimit::FindFunctionalPrecision(const char* code, uint32_t* precision) const
{
    return FindPrecision(CurrencyList(true), code, precision);
}

bool CKivFieldLimit::FindAllowablePrecision(const char* code, uint32_t* precision) const
{
    return FindPrecision(CurrencyList(false), code, precision);
}

bool CKivFieldLimit::SetCurrencies(KivCurrencyDetailList KivCurrencyLimitsStruct::*member,
                                   const CKivCurrencyDetailList& list)
{
    const int count = list.GetCount();
    auto* items = count > 0 ? KivHeapNewArray<KivCurrencyDetailStruct>(static_cast<std::size_t>(count)) : nullptr;
    MakeType(KIV_DATA_TYPE_CURRENCY);
    KivCurrencyDetailList& target = m_limit.u.currencyLimits.*member;
    KivApiRelease(target.currencyDetailList);
    target.currencyDetailList = items;
    target.numItems = items != nullptr ? static_cast<uint32_t>(count) : 0;
    for (uint32_t i = 0; i < target.numItems; ++i) {
        if (const CKivCurrencyDetail* detail = list.GetAt(static_cast<int>(i))) {
            detail->CopyTo(items[i]);
        }
    }
    return count == 0 || items != nullptr;
}

bool CKivFieldLimit::SetFunctionalCurrencies(const CKivCurrencyDetailList& list)
{
    return SetCurrencies(&KivCurrencyLimitsStruct::functionalCurrencies, list);
}

bool CKivFieldLimit::SetAllowableCurrencies(const CKivCurrencyDetailList& list)
{
    return SetCurrencies(&KivCurrencyLimitsStruct::allowableCurrencies, list);
}

bool CKivFieldLimit::GetCurrencyLimit(KivCurrencyLimitsStruct& out) const
{
    if (m_limit.dataType != KIV_DATA_TYPE_CURRENCY) {
        return false;
    }
    KivFieldLimitStruct copy{};
    if (!KivCopyFieldLimit(&copy, &m_limit)) {
        Report(__LINE__);
        return false;
    }
    out = copy.u.currencyLimits;
    return true;
}

bool CKivFieldLimit::IsAllowableCurrencyCode(const char* code) const
{
    if (!IsSet(code)) {
        return false;
    }
    // Byte by byte: only ASCII letters change, so a UTF-8 sequence stays intact.
    std::string upper(code);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const KivCurrencyDetailList* list = CurrencyList(false);
    for (uint32_t i = 0; list != nullptr && i < list->numItems; ++i) {
        if (upper == list->currencyDetailList[i].currencyCode) {
            return true;
        }
    }
    return false;
}

bool CKivFieldLimit::IsInRange(const char* decimalText) const
{
    auto decimal = [](const char* text) {
        KivValueStruct value{};
        value.dataType = KIV_DATA_TYPE_DECIMAL;
        value.u.decimalVal = const_cast<char*>(text);
        return value;
    };
    const KivValueStruct value = decimal(decimalText);
    if (IsDecimalValue(&value) != 0) {
        return false;
    }
    const char* low = nullptr;
    const char* high = nullptr;
    if (m_limit.dataType == KIV_DATA_TYPE_DECIMAL) {
        low = m_limit.u.decimalLimits.rangeLow;
        high = m_limit.u.decimalLimits.rangeHigh;
    } else if (m_limit.dataType == KIV_DATA_TYPE_CURRENCY) {
        low = m_limit.u.currencyLimits.rangeLow;
        high = m_limit.u.currencyLimits.rangeHigh;
    }
    // A bound that is not set compares as equal.
    const KivValueStruct lowValue = decimal(low);
    const KivValueStruct highValue = decimal(high);
    return (!IsSet(low) || DecimalCompare(&value, &lowValue) >= 0) &&
           (!IsSet(high) || DecimalCompare(&value, &highValue) <= 0);
}

bool CKivFieldLimit::IsDecimalValueInRange(const char* text) const
{
    return !IsSet(text) || IsInRange(text);
}

bool CKivFieldLimit::IsCurrencyValueInRange(const char* text) const
{
    return !IsSet(text) || IsInRange(CGNCurrency(text).GetDecimalPortion());
}
