// The server connection's currency knowledge: the ratio read and the conversion call behind the
// currency-ratio cache, and the currency codes of the server's currency form with their
// display names.

#include <cstring>
#include <string>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivcalls_currency.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/ncmn/osutil.h"

namespace {

// Fields of the currency forms.
enum : uint32_t {
    kDisplayNameField = 8,
    kCodeField = 1521,
    kPrecisionField = 1522,
    kLocaleField = 1523,
    kLocalNameField = 1524,
    kSelectorField = 1525,
};

constexpr uint32_t kAllEntries = 2147483647;

// The qualifier "field = value".
CKivQualifierStruct FieldEquals(uint32_t fieldId, const CKivValueStruct& value)
{
    CKivFieldValueOrArithStruct field;
    field.SetField(fieldId);
    CKivFieldValueOrArithStruct operand;
    operand.SetValue(value);
    CKivRelOpStruct relation;
    relation.SetEqual(field, operand);
    CKivQualifierStruct qualifier;
    qualifier.SetRelOp(relation);
    return qualifier;
}

// The result-list columns of the fields; false when memory runs out.
bool ListFields(std::initializer_list<uint32_t> ids, CKivEntryListFieldList& fields)
{
    for (uint32_t id : ids) {
        CKivEntryListField field;
        field.SetFieldId(id);
        if (!fields.AddItem(field)) {
            return false;
        }
    }
    return true;
}

// The text that an entry's row holds for the field; null when it holds none or no text.
const char* RowText(const KivEntryListFieldValueStruct& row, uint32_t fieldId)
{
    for (uint32_t i = 0; row.entryValues != nullptr && row.entryValues->fieldValueList != nullptr
         && i < row.entryValues->numItems; ++i) {
        const KivFieldValueStruct& item = row.entryValues->fieldValueList[i];
        if (item.fieldId == fieldId) {
            return item.value.dataType == KIV_DATA_TYPE_CHAR && item.value.u.charVal != nullptr
                ? item.value.u.charVal : nullptr;
        }
    }
    return nullptr;
}

const KivValueStruct* RowValue(const KivEntryListFieldValueStruct& row, uint32_t fieldId)
{
    for (uint32_t i = 0; row.entryValues != nullptr && row.entryValues->fieldValueList != nullptr
         && i < row.entryValues->numItems; ++i) {
        if (row.entryValues->fieldValueList[i].fieldId == fieldId) {
            return &row.entryValues->fieldValueList[i].value;
        }
    }
    return nullptr;
}

} // namespace

bool CKivServer::GetCurrencyRatioTexts(KivTimestampList times, CGNStringList& out, CKivStatusList* status)
{
    OSKeepAwake awake(1);
    out.Free();
    CKivApiResult<KivTextList, ClientApiFreeTextList> texts;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetCurrencyRatioSet(&m_control, &times, texts.Get(), apiStatus);
    });
    // The caller handed its array over with the call.
    ClientApiFreeTimestampList(&times, false);
    if (code >= 2) {
        return false;
    }
    for (uint32_t i = 0; texts->textList != nullptr && i < texts->numItems; ++i) {
        out.AddItem(texts->textList[i]);
    }
    return true;
}

bool CKivServer::GetCurrencyRatio(const CGNString& ratioText, const CGNString& fromCurrency,
    const CGNString& toCurrency, CKivValueStruct* result, CKivStatusList* status)
{
    OSKeepAwake awake(1);
    CKivApiResult<KivValueStruct, ClientApiFreeValue> value;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetCurrencyRatio(&m_control, ratioText.CStr(), fromCurrency.CStr(), toCurrency.CStr(),
            value.Get(), apiStatus);
    });
    if (result != nullptr) {
        result->SetFromApiValue(value.Get());
    }
    return code < 2;
}

bool CKivServer::ConvertCurrency(const CGNString& fromCurrency, const CGNString& toCurrency, CKivValueStruct* result)
{
    m_caches->currencyCache->Refresh();
    return m_caches->currencyCache->Convert(fromCurrency, toCurrency, result);
}

int CKivServer::GetCurrencyPrecision(const CGNString& code) const
{
    for (int i = 0; i < m_caches->currencyDetails.GetCount(); ++i) {
        const CKivCurrencyDetail* detail = m_caches->currencyDetails.GetAt(i);
        if (std::strcmp(detail->GetCode(), code.CStr()) == 0) {
            return static_cast<int>(detail->GetPrecision());
        }
    }
    return -1;
}

CKivCurrencyDetailList* CKivServer::GetCurrencyDetails()
{
    if (!m_caches->currencyCodesLoaded) {
        LoadCurrencyCodes(m_caches->currencyDetails);
    }
    return &m_caches->currencyDetails;
}

bool CKivServer::FindFormByFieldIds(KivInternalIdList ids, CGNString& form)
{
    form = CGNString();
    if (ids.numItems == 0 || ids.internalIdList == nullptr) {
        return false;
    }
    CKivApiResult<KivNameList, ClientApiFreeNameList> names;
    const int32_t code = KivCallApi(nullptr, [&](KivStatusList* apiStatus) {
        return ClientApiGetListSchema(&m_control, 0, KIV_FORM_TYPE_HIDDEN, nullptr, &ids, nullptr, names.Get(),
            apiStatus);
    });
    if (code < 2 && names->numItems > 0 && names->nameList != nullptr) {
        form = CGNString(std::string(names->nameList[0], strnlen(names->nameList[0], KIV_NAME_SIZE)).c_str());
    }
    return code < 2;
}

bool CKivServer::LoadCurrencyCodes(CKivCurrencyDetailList& details)
{
    uint32_t formIds[] = {kCodeField, kPrecisionField, kSelectorField};
    CGNString formName;
    FindFormByFieldIds(KivInternalIdList{3, formIds}, formName);
    if (formName.IsEmpty()) {
        return false;
    }
    CKivValueStruct zero;
    zero.SetEnumValue(0);
    CKivQualifierStruct qualifier = FieldEquals(kSelectorField, zero);
    CKivEntryListFieldList fields;
    CKivSortList sort;
    const CKivSortStruct byCode(kCodeField, KIV_SORT_ASCENDING);
    if (!ListFields({kCodeField, kPrecisionField, kDisplayNameField}, fields) || !sort.Add(&byCode)) {
        return false;
    }
    CKivApiResult<KivEntryListFieldValueList, ClientApiFreeEntryListFieldValueList> rows;
    CKivStatusList status;
    uint32_t matches = 0;
    const bool found = GetEntryListWithFields(CKivNameType(formName.CStr()), qualifier, &matches, rows.Get(), sort,
        &status, &fields, kAllEntries, false);
    m_caches->currencyCodesLoaded = true;
    if (!found || rows->numItems == 0 || rows->entryList == nullptr) {
        return found;
    }
    // A second load replaces what the first one read.
    details.Free();
    m_caches->currencyNames.clear();
    m_caches->currencyNames.reserve(rows->numItems);
    for (uint32_t i = 0; i < rows->numItems; ++i) {
        const KivEntryListFieldValueStruct& row = rows->entryList[i];
        const char* code = RowText(row, kCodeField);
        const KivValueStruct* precision = RowValue(row, kPrecisionField);
        CKivCurrencyDetail detail;
        if (code != nullptr) {
            detail.SetCode(code);
        }
        if (precision != nullptr && precision->dataType == KIV_DATA_TYPE_INTEGER) {
            detail.SetPrecision(static_cast<uint32_t>(precision->u.intVal));
        }
        if (!details.AddItem(detail)) {
            details.Free();
            m_caches->currencyNames.clear();
            return false;
        }
        m_caches->currencyNames.emplace_back(CGNString(code), CGNString(RowText(row, kDisplayNameField)));
    }
    // Fresh names are the server's own; those of the user's locale replace them on demand.
    m_caches->currencyNamesPending = m_control.locale[0] != '\0';
    return true;
}

bool CKivServer::LocalizeCurrencyNames(const CGNString& locale)
{
    if (m_caches->currencyNamesForm.IsEmpty()) {
        uint32_t formIds[] = {kCodeField, kPrecisionField, kDisplayNameField, kLocaleField, kLocalNameField};
        FindFormByFieldIds(KivInternalIdList{5, formIds}, m_caches->currencyNamesForm);
        if (m_caches->currencyNamesForm.IsEmpty()) {
            return false;
        }
    }
    CKivValueStruct localeValue;
    localeValue.SetCharValue(locale.CStr(), false);
    CKivQualifierStruct qualifier = FieldEquals(kLocaleField, localeValue);
    CKivEntryListFieldList fields;
    if (!ListFields({kCodeField, kLocalNameField}, fields)) {
        return false;
    }
    CKivSortList noSort;
    CKivApiResult<KivEntryListFieldValueList, ClientApiFreeEntryListFieldValueList> rows;
    CKivStatusList status;
    uint32_t matches = 0;
    const bool found = GetEntryListWithFields(CKivNameType(m_caches->currencyNamesForm.CStr()), qualifier, &matches,
        rows.Get(), noSort, &status, &fields, kAllEntries, false);
    m_caches->currencyNamesPending = false;
    if (!found || rows->numItems == 0 || rows->entryList == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < rows->numItems; ++i) {
        const char* code = RowText(rows->entryList[i], kCodeField);
        const char* name = RowText(rows->entryList[i], kLocalNameField);
        for (auto& [pairCode, pairName] : m_caches->currencyNames) {
            if (code != nullptr && pairCode == code) {
                pairName = CGNString(name);
            }
        }
    }
    return true;
}

void CKivServer::GetCurrencyName(const CGNString& code, CGNString& name)
{
    if (m_caches->currencyNamesPending) {
        const CGNString locale(std::string(m_control.locale, strnlen(m_control.locale, KIV_LOCALE_TEXT_SIZE)).c_str());
        if (!LocalizeCurrencyNames(locale)) {
            CGNString language(locale.CStr(), 2);
            language.ToLower();
            LocalizeCurrencyNames(language);
        }
        m_caches->currencyNamesPending = false;
    }
    if (code.IsEmpty()) {
        return;
    }
    for (const auto& [pairCode, pairName] : m_caches->currencyNames) {
        if (pairCode == code) {
            name = pairName;
            return;
        }
    }
}
