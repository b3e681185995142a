// The server connection's currency knowledge: the ratio read and the conversion call behind the
// currency-ratio cache, and the currency codes of the server's currency form with their
// display names.

#include "objectmodel/server/kivserver_currency.h"

#include <cstring>
#include <string>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivservercaches.h"
#include "objectmodel/values/kiventrylist.h"
#include "objectmodel/values/kivsortlist.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivcalls_currency.h"
#include "platform/kivapi/kivcalls_entry.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/ncmn/osutil.h"

namespace {

// Fields of the currency forms.
enum : uint32_t {
    // The ids are taken from CKivServerCurrency, so each has one definition. The fixed uint32_t
    // type lets them stand in the id arrays and field lists below.
    kDisplayNameField = CKivServerCurrency::kDisplayNameField,
    kCodeField = CKivServerCurrency::kCodeField,
    kPrecisionField = CKivServerCurrency::kPrecisionField,
    kLocaleField = CKivServerCurrency::kLocaleField,
    kLocalNameField = CKivServerCurrency::kLocalNameField,
    kSelectorField = CKivServerCurrency::kSelectorField,
};

// The largest signed 32-bit value, 2^31 - 1, passed to both entry-list reads so that they are not
// cut short.
constexpr uint32_t kAllEntries = 2147483647;

// The qualifier "field = value".
CKivQualifierStruct FieldEquals(uint32_t fieldId, const CKivValueStruct& value)
{
    // The left side names a field by its id and the right side holds a constant; both use the same
    // struct, so the setter called decides which it is.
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
    // The columns are asked for in the order of ids. After a failure, fields holds those added so
    // far, and both callers give up.
    for (uint32_t id : ids) {
        CKivEntryListField field;
        field.SetFieldId(id);
        if (!fields.AddItem(field)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CKivServerCurrencyPart::GetCurrencyRatioTexts(KivTimestampList times, CGNStringList& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    // Emptied before the call, so a refused read leaves no texts from an earlier one.
    out.Free();
    CKivApiResult<KivTextList, ClientApiFreeTextList> texts;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetCurrencyRatioSet(&server.m_control, &times, texts.Get(), apiStatus);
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

bool CKivServerCurrencyPart::GetCurrencyRatio(const CGNString& ratioText, const CGNString& fromCurrency,
    const CGNString& toCurrency, CKivValueStruct* result, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    CKivApiResult<KivValueStruct, ClientApiFreeValue> value;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetCurrencyRatio(&server.m_control, ratioText.CStr(), fromCurrency.CStr(), toCurrency.CStr(),
            value.Get(), apiStatus);
    });
    // The value is handed over before the code is judged, which is how result gets the server's
    // answer on a failure too.
    if (result != nullptr) {
        result->SetFromApiValue(value.Get());
    }
    return code < 2;
}

// Brings the ratio cache up to date if needed and leaves the conversion to it. The outcome is that
// of Convert alone.
bool CKivServerCurrencyPart::ConvertCurrency(const CGNString& fromCurrency, const CGNString& toCurrency, CKivValueStruct* result)
{
    CKivServer& server = KivServerOf(*this);
    CKivCurrencyCache* ratios = server.m_caches->currency.GetRatioCache();
    // A failed refresh leaves the cache empty, and the conversion then fails on its own.
    static_cast<void>(ratios->Refresh());
    return ratios->Convert(fromCurrency, toCurrency, result);
}

int CKivServerCurrencyPart::GetCurrencyPrecision(const CGNString& code) const
{
    // Only looks the code up and reads nothing from the server. A caller that needs the codes
    // present calls GetCurrencyDetails first.
    const CKivServer& server = KivServerOf(*this);
    return server.m_caches->currency.GetPrecision(code);
}

// The returned list is the one inside the connection's caches. It is never null, the caller must
// not delete it, and a later load changes its contents.
CKivCurrencyDetailList* CKivServerCurrencyPart::GetCurrencyDetails()
{
    CKivServer& server = KivServerOf(*this);
    if (!server.m_caches->currency.codesLoaded) {
        // The codes count as loaded also after a failed read: the list answers with what came.
        static_cast<void>(LoadCurrencyCodes(server.m_caches->currency.GetDetails()));
    }
    return &server.m_caches->currency.GetDetails();
}

// An empty id list is refused without a call. True does not mean that a form was found: a search
// that succeeds without a match returns true with form empty, so the callers here test the name
// and ignore the result.
bool CKivServerCurrencyPart::FindFormByFieldIds(KivInternalIdList ids, CGNString& form)
{
    CKivServer& server = KivServerOf(*this);
    form = CGNString();
    if (ids.numItems == 0 || ids.internalIdList == nullptr) {
        return false;
    }
    CKivApiResult<KivNameList, ClientApiFreeNameList> names;
    const int32_t code = KivCallApi(nullptr, [&](KivStatusList* apiStatus) {
        return ClientApiGetListSchema(&server.m_control, 0, KIV_FORM_TYPE_HIDDEN, nullptr, &ids, nullptr, names.Get(),
            apiStatus);
    });
    if (code < 2 && names->numItems > 0 && names->nameList != nullptr) {
        // The first name answers even when several forms hold the fields. It is a fixed-size
        // field, so its length is bounded before the copy.
        form = CGNString(std::string(names->nameList[0], strnlen(names->nameList[0], KIV_NAME_SIZE)).c_str());
    }
    return code < 2;
}

// Finds the currency form by the fields it holds, not by a fixed name, then reads its entries
// whose selector is 0, sorted by code, and lets the cache store them into details.
bool CKivServerCurrencyPart::LoadCurrencyCodes(CKivCurrencyDetailList& details)
{
    CKivServer& server = KivServerOf(*this);
    uint32_t formIds[] = {kCodeField, kPrecisionField, kSelectorField};
    CGNString formName;
    // A refused search leaves the name empty, which ends the load.
    static_cast<void>(FindFormByFieldIds(KivInternalIdList{3, formIds}, formName));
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
    // The status stays local, so a caller learns of a refused read only through the result.
    CKivStatusList status;
    uint32_t matches = 0;
    const bool found = server.GetEntryListWithFields(CKivNameType(formName.CStr()), qualifier, &matches, rows.Get(), sort,
        &status, &fields, kAllEntries, false);
    // Set before the outcome is looked at, so a refused or empty read is not repeated by each
    // later GetCurrencyDetails.
    server.m_caches->currency.codesLoaded = true;
    if (!found || rows->numItems == 0 || rows->entryList == nullptr) {
        // A read that succeeded without entries returns true and leaves details as it was.
        return found;
    }
    // A second load replaces what the first one read.
    if (!server.m_caches->currency.StoreCodes(*rows, details)) {
        return false;
    }
    // Fresh names are the server's own; those of the user's locale replace them on demand.
    server.m_caches->currency.namesPending = server.m_control.locale[0] != '\0';
    return true;
}

// Works in two steps: find the names form, then read the entries whose locale field equals locale.
// The form's name is kept in the cache, so later calls skip the search; while none has been found,
// each call searches again.
bool CKivServerCurrencyPart::LocalizeCurrencyNames(const CGNString& locale)
{
    CKivServer& server = KivServerOf(*this);
    if (server.m_caches->currency.namesForm.IsEmpty()) {
        // The locale and local-name fields set this form apart from a currency form that holds
        // just the codes, precisions and display names.
        uint32_t formIds[] = {kCodeField, kPrecisionField, kDisplayNameField, kLocaleField, kLocalNameField};
        // A refused search leaves the name empty, which ends the localization.
        static_cast<void>(FindFormByFieldIds(KivInternalIdList{5, formIds}, server.m_caches->currency.namesForm));
        if (server.m_caches->currency.namesForm.IsEmpty()) {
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
    const bool found = server.GetEntryListWithFields(CKivNameType(server.m_caches->currency.namesForm.CStr()), qualifier, &matches,
        rows.Get(), noSort, &status, &fields, kAllEntries, false);
    server.m_caches->currency.namesPending = false;
    if (!found || rows->numItems == 0 || rows->entryList == nullptr) {
        // No entries counts as a failure here, unlike in LoadCurrencyCodes, because
        // GetCurrencyName takes false as the sign to try the language next.
        return false;
    }
    server.m_caches->currency.StoreLocalNames(*rows);
    return true;
}

// LoadCurrencyCodes marks the names as pending when the control record has a locale. The first
// request for a name after that reads the localized names, and later requests are answered from
// the cache.
void CKivServerCurrencyPart::GetCurrencyName(const CGNString& code, CGNString& name)
{
    CKivServer& server = KivServerOf(*this);
    if (server.m_caches->currency.namesPending) {
        const char* text = server.m_control.locale;
        // The locale is a fixed-size field, so its length is bounded before it is copied.
        const CGNString locale(std::string(text, strnlen(text, KIV_LOCALE_TEXT_SIZE)).c_str());
        if (!LocalizeCurrencyNames(locale)) {
            CGNString language(locale.CStr(), 2);
            language.ToLower();
            // The language is the last try; without it the server's own names stay.
            static_cast<void>(LocalizeCurrencyNames(language));
        }
        // LocalizeCurrencyNames returns early, without clearing the mark, when it finds no form.
        // Clearing it here as well keeps each later name from repeating the search.
        server.m_caches->currency.namesPending = false;
    }
    // An empty code still lets the pending names be read above, but it looks nothing up and leaves
    // name untouched.
    if (!code.IsEmpty()) {
        server.m_caches->currency.FindName(code, name);
    }
}
