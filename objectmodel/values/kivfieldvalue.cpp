/*
 * Turns API field-value records into owned pairs of field id and value, and builds an API form
 * back from them. ToApi makes an array whose plain records borrow from the stored values, while
 * attachment and currency records are allocated for the list and freed with it. Because of the
 * borrowing, the API form is released before the pairs are replaced, freed or converted. Entry
 * rows wrap such a list, and the row list fills itself through the row's constructor.
 */
#include "objectmodel/values/kivfieldvalue.h"

#include <cstdlib>
#include <cstring>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/values/kvffunccurr.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/osutil.h"

namespace {

const char* const kSource = "kivfieldvalue";

// An attachment record of the API form: the value's path as both name and path; null when
// memory ran out.
KivAttachStruct* MakeAttachRecord(const CKivValueStruct& value)
{
    auto* record = KivHeapNew<KivAttachStruct>();
    if (record == nullptr) {
        return nullptr;
    }
    CGNString name;
    CGNString path;
    // The sizes and the location type go straight into the record. The name is fetched because the
    // call returns it, but the path fills both text fields below.
    value.GetAttachInfo(name, record->origSize, record->compSize, record->locType, path);
    // A half-made record is released here, since the caller gets null and could not free it.
    if (!KivDupText(record->name, path) || !KivDupText(record->filePath, path)) {
        KivFreeAttach(record, true);
        return nullptr;
    }
    return record;
}

// Builds a currency record that owns its amount text and functional currency list, so it can be
// freed independently of the value; null when either cannot be made.
KivCurrencyStruct* MakeCurrencyRecord(const CKivValueStruct& value)
{
    auto* record = KivHeapNew<KivCurrencyStruct>();
    if (record == nullptr) {
        return nullptr;
    }
    CGNString amount;
    CGNString code;
    value.GetCurrencyParts(amount, code, record->conversionDate);
    KivCopyCurrencyCode(record->currencyCode, code);
    CKivFuncCurrencyList functional;
    value.GetFuncCurrencyList(functional);
    if (!KivDupText(record->value, amount) || !functional.ToApiList(&record->funcList)) {
        KivFreeCurrency(record, true);
        return nullptr;
    }
    return record;
}

// Releases the records that MakeAttachRecord and MakeCurrencyRecord made; the texts of other
// kinds belong to the values.
void FreeOwnRecords(KivValueStruct& value)
{
    // Must match the kinds that ToApi allocates for itself: a kind given its own record there
    // needs a branch here, and a borrowed one must have none.
    if (value.dataType == KIV_DATA_TYPE_ATTACH) {
        KivFreeAttach(value.u.attachVal, true);
    } else if (value.dataType == KIV_DATA_TYPE_CURRENCY) {
        KivFreeCurrency(value.u.currencyVal, true);
    }
}

} // namespace

// ---- CKivFieldValue ----

CKivFieldValue::CKivFieldValue(uint32_t fieldId, const CKivValueStruct& value)
    : m_value(value)
{
    SetId(fieldId);
}

CKivFieldValue::CKivFieldValue(const KivFieldValueStruct& record)
{
    *this = record;
}

CKivFieldValue& CKivFieldValue::operator=(const CKivFieldValue& other)
{
    if (this != &other) {
        // The id lives in the base class, which a hand-written assignment has to copy explicitly.
        CKivInternalId::operator=(other);
        m_value = other.m_value;
    }
    return *this;
}

CKivFieldValue& CKivFieldValue::operator=(const KivFieldValueStruct& record)
{
    SetId(record.fieldId);
    m_value.SetFromApiValue(&record.value);
    return *this;
}

// Copies the source, not this object. A null source, or one of another type, fails the cast and
// yields a default pair.
CKivListItemStruct* CKivFieldValue::Clone(const CKivListItemStruct* source) const
{
    const auto* pair = dynamic_cast<const CKivFieldValue*>(source);
    return pair != nullptr ? KivNew<CKivFieldValue>(*pair) : KivNew<CKivFieldValue>();
}

// ---- CKivFieldValueList ----

CKivFieldValueList::CKivFieldValueList()
    : m_apiValues{0, nullptr}
{
}

// The API form starts empty instead of being copied: two lists holding the same array would both
// release it.
CKivFieldValueList::CKivFieldValueList(const CKivFieldValueList& other)
    : CKivOwnerList(other)
    , m_apiValues{0, nullptr}
{
}

CKivFieldValueList& CKivFieldValueList::operator=(const CKivFieldValueList& other)
{
    if (this != &other) {
        // The old records point into the pairs that the next line replaces, so they go first.
        FreeApi();
        CKivOwnerList::operator=(other);
    }
    return *this;
}

CKivFieldValueList::~CKivFieldValueList()
{
    FreeApi();
}

void CKivFieldValueList::Free()
{
    FreeApi();
    CKivOwnerList::Free();
}

bool CKivFieldValueList::FromApiList(const KivFieldValueList& list)
{
    // Runs before the argument is read, so the argument must not be this list's own ToApi result,
    // which would be emptied here.
    Free();
    // A null array counts as an empty list, whatever its count says.
    if (list.fieldValueList == nullptr) {
        return true;
    }
    AllocateItemList(static_cast<int>(list.numItems));
    for (uint32_t i = 0; i < list.numItems; ++i) {
        if (!AddItem(CKivFieldValue(list.fieldValueList[i]))) {
            return false;
        }
    }
    return true;
}

// Rebuilds the form on each call, so a pointer kept from an earlier call sees the new contents and
// its old array is gone. An empty result while GetCount is above 0 means that memory ran out.
KivFieldValueList* CKivFieldValueList::ToApi()
{
    FreeApi();
    if (GetCount() == 0) {
        return &m_apiValues;
    }
    auto* records = KivHeapNewArray<KivFieldValueStruct>(static_cast<std::size_t>(GetCount()));
    if (records == nullptr) {
        return &m_apiValues;
    }
    // Count and array are attached before the records are filled, so that FreeApi in the failure
    // branches below reaches the attachments and currencies already made.
    m_apiValues.numItems = static_cast<uint32_t>(GetCount());
    m_apiValues.fieldValueList = records;
    for (int i = 0; i < GetCount(); ++i) {
        CKivFieldValue* pair = GetAt(i);
        KivFieldValueStruct& record = records[i];
        record.fieldId = pair->GetFieldId();
        CKivValueStruct* value = pair->GetValue();
        // Attachments and currencies get records of the list's own, so that the value's
        // record is neither overwritten nor shared.
        // A list with a record missing is never handed out: it comes back empty.
        switch (value->GetDataType()) {
        case KIV_DATA_TYPE_ATTACH:
            record.value.dataType = KIV_DATA_TYPE_ATTACH;
            record.value.u.attachVal = MakeAttachRecord(*value);
            if (record.value.u.attachVal == nullptr) {
                FreeApi();
                return &m_apiValues;
            }
            break;
        case KIV_DATA_TYPE_CURRENCY:
            record.value.dataType = KIV_DATA_TYPE_CURRENCY;
            record.value.u.currencyVal = MakeCurrencyRecord(*value);
            if (record.value.u.currencyVal == nullptr) {
                FreeApi();
                return &m_apiValues;
            }
            break;
        default:
            // A shallow copy: pointers in the record still belong to the value, which must outlive
            // the form and stay unchanged while it is used.
            record.value = *value->GetApiValue();
            break;
        }
    }
    return &m_apiValues;
}

void CKivFieldValueList::FreeApi()
{
    // The records' own allocations are released before the array that holds the pointers to them.
    // Resetting pointer and count afterwards lets a second call find nothing to free.
    for (uint32_t i = 0; m_apiValues.fieldValueList != nullptr && i < m_apiValues.numItems; ++i) {
        FreeOwnRecords(m_apiValues.fieldValueList[i].value);
    }
    KivApiRelease(m_apiValues.fieldValueList);
    m_apiValues.fieldValueList = nullptr;
    m_apiValues.numItems = 0;
}

void CKivFieldValueList::ToClientFormat()
{
    ConvertTexts(true);
}

void CKivFieldValueList::ToServerFormat()
{
    ConvertTexts(false);
}

// Works on a copy of each text and writes it back through the setter for its type; values that are
// not character types are skipped.
void CKivFieldValueList::ConvertTexts(bool toClient)
{
    FreeApi();
    for (int i = 0; i < GetCount(); ++i) {
        CKivValueStruct* value = GetAt(i)->GetValue();
        const uint32_t type = value->GetDataType();
        if (!KivIsCharValueType(type)) {
            continue;
        }
        CGNString text = value->GetCharString();
        if (toClient) {
            text.ClientFormat();
        } else {
            text.ServerFormat();
        }
        // A text that the conversion left alone is not stored again.
        if (text == value->GetCharString()) {
            continue;
        }
        if (type == KIV_DATA_TYPE_CHAR) {
            value->SetCharValue(text, false);
        } else {
            value->SetDiaryValue(text);
        }
    }
}

// ---- CKivEntryListFieldValue ----

CKivEntryListFieldValue::CKivEntryListFieldValue(const KivEntryListFieldValueStruct& record)
    : m_entryId(record.entryId)
{
    // A constructor cannot return the failure, so it is reported and the row keeps the pairs made
    // so far.
    if (record.entryValues != nullptr && !m_values.FromApiList(*record.entryValues)) {
        CGN_REPORT(kSource);
    }
}

// ---- CKivEntryListFieldValueList ----

bool CKivEntryListFieldValueList::FromApiList(const KivEntryListFieldValueList& list)
{
    Free();
    for (uint32_t i = 0; list.entryList != nullptr && i < list.numItems; ++i) {
        if (!AddItem(CKivEntryListFieldValue(list.entryList[i]))) {
            return false;
        }
    }
    return true;
}
