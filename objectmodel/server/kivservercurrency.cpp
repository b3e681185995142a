/*
 * Turns entry rows read from the server into currency details and a table of code and display name
 * pairs, and answers lookups on them. StoreCodes comes first and builds the pairs; StoreLocalNames
 * then overwrites names in pairs that already exist, so it has no effect before StoreCodes. The
 * reads themselves are done by the caller, which also keeps the public flags codesLoaded and
 * namesPending in step. Lookups walk the lists from the front and compare codes exactly.
 */
#include "objectmodel/server/kivservercurrency.h"

#include <cstring>

namespace {

// The text that an entry's row holds for the field; null when it holds none or no text.
const char* RowText(const KivEntryListFieldValueStruct& row, uint32_t fieldId)
{
    // The null tests sit in the loop condition, so a row without values runs no pass and gives
    // null.
    for (uint32_t i = 0; row.entryValues != nullptr && row.entryValues->fieldValueList != nullptr
         && i < row.entryValues->numItems; ++i) {
        const KivFieldValueStruct& item = row.entryValues->fieldValueList[i];
        if (item.fieldId == fieldId) {
            // The first item with the field id decides: if it is no text the answer is null, and a
            // later item with the same id is not tried.
            return item.value.dataType == KIV_DATA_TYPE_CHAR && item.value.u.charVal != nullptr
                ? item.value.u.charVal : nullptr;
        }
    }
    return nullptr;
}

// The value of the field in whatever type it has, so the caller must check dataType. The pointer
// leads into the row and is valid as long as the row is.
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

CKivServerCurrency::CKivServerCurrency(CKivServer* server)
    : m_ratioCache(std::make_unique<CKivCurrencyCache>(server))
{
}

int CKivServerCurrency::GetPrecision(const CGNString& code) const
{
    // Searches m_details, not the list last given to StoreCodes; codes stored into another list
    // are not found here.
    for (int i = 0; i < m_details.GetCount(); ++i) {
        const CKivCurrencyDetail* detail = m_details.GetAt(i);
        if (std::strcmp(detail->GetCode(), code.CStr()) == 0) {
            return static_cast<int>(detail->GetPrecision());
        }
    }
    return -1;
}

bool CKivServerCurrency::StoreCodes(const KivEntryListFieldValueList& rows, CKivCurrencyDetailList& details)
{
    // The list to fill is the caller's, while m_names is this object's own, so each call replaces
    // the names even when details is not m_details.
    details.Free();
    m_names.clear();
    m_names.reserve(rows.numItems);
    for (uint32_t i = 0; rows.entryList != nullptr && i < rows.numItems; ++i) {
        const KivEntryListFieldValueStruct& row = rows.entryList[i];
        const char* code = RowText(row, kCodeField);
        const KivValueStruct* precision = RowValue(row, kPrecisionField);
        // A row lacking a code or an integer precision still adds an entry with that part left at
        // its default. Both lists thus get one entry per row, in row order.
        CKivCurrencyDetail detail;
        if (code != nullptr) {
            detail.SetCode(code);
        }
        if (precision != nullptr && precision->dataType == KIV_DATA_TYPE_INTEGER) {
            detail.SetPrecision(static_cast<uint32_t>(precision->u.intVal));
        }
        // Emptying both lists keeps them matching: after a failure at the third row, the two rows
        // already stored are dropped as well.
        if (!details.AddItem(detail)) {
            details.Free();
            m_names.clear();
            return false;
        }
        m_names.emplace_back(CGNString(code), CGNString(RowText(row, kDisplayNameField)));
    }
    return true;
}

void CKivServerCurrency::StoreLocalNames(const KivEntryListFieldValueList& rows)
{
    for (uint32_t i = 0; rows.entryList != nullptr && i < rows.numItems; ++i) {
        const char* code = RowText(rows.entryList[i], kCodeField);
        const char* name = RowText(rows.entryList[i], kLocalNameField);
        // No early exit: each pair with this code gets the name. A code that has no pair is
        // ignored rather than added, and if two rows give the same code the later one wins.
        for (auto& [pairCode, pairName] : m_names) {
            if (code != nullptr && pairCode == code) {
                pairName = CGNString(name);
            }
        }
    }
}

bool CKivServerCurrency::FindName(const CGNString& code, CGNString& name) const
{
    for (const auto& [pairCode, pairName] : m_names) {
        if (pairCode == code) {
            name = pairName;
            return true;
        }
    }
    return false;
}

void CKivServerCurrency::OnLocaleChanged()
{
    // Before the codes are read there are no names to replace. Otherwise the flag is all that
    // changes, and the old names go on being served until StoreLocalNames overwrites them.
    if (codesLoaded) {
        namesPending = true;
    }
}
