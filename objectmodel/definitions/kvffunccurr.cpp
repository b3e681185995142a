/*
 * Holds pairs of a value text and a currency code, taken from the API's records and handed back to
 * them. Each entry owns a heap copy of its value and keeps its code in a fixed buffer. Copying and
 * reading API records both go through SetValue and SetCode, so the rules on ownership and
 * termination sit in those two.
 */
#include "objectmodel/definitions/kvffunccurr.h"

#include <cstdlib>
#include <cstring>

#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kvfcurr";

} // namespace

// Copying at most one byte less than the cleared buffer leaves the code terminated. A null code
// keeps the old contents.
void KivCopyCurrencyCode(char (&target)[KIV_CURRENCY_CODE_SIZE], const char* code)
{
    if (code == nullptr) {
        return;
    }
    std::memset(target, 0, sizeof target);
    mbstrncpy(target, code, sizeof target - 1);
}

// ---- CKivFuncCurrencyStruct ----

CKivFuncCurrencyStruct::CKivFuncCurrencyStruct()
    : m_value(nullptr)
    , m_code{}
{
}

// The default constructor runs first, so m_value is already null when SetValue frees it.
CKivFuncCurrencyStruct::CKivFuncCurrencyStruct(const CKivFuncCurrencyStruct& other)
    : CKivFuncCurrencyStruct()
{
    CopyFrom(other);
}

CKivFuncCurrencyStruct::CKivFuncCurrencyStruct(const KivFuncCurrencyStruct& entry)
    : CKivFuncCurrencyStruct()
{
    SetFromApi(entry);
}

CKivFuncCurrencyStruct::~CKivFuncCurrencyStruct()
{
    std::free(m_value);
}

CKivFuncCurrencyStruct& CKivFuncCurrencyStruct::operator=(const CKivFuncCurrencyStruct& other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

void CKivFuncCurrencyStruct::Clear()
{
    m_value = nullptr;
    std::memset(m_code, 0, sizeof m_code);
}

void CKivFuncCurrencyStruct::SetValue(const char* text)
{
    // The new text may be the held one (copying from oneself).
    char* copy = nullptr;
    // Null and empty text are both held as null.
    if (text != nullptr && *text != '\0') {
        copy = strdup(text);
        CGN_ASSERT(copy != nullptr, kSource);
    }
    std::free(m_value);
    m_value = copy;
}

void CKivFuncCurrencyStruct::SetCode(const char* code)
{
    // The copy wipes its target first, so copying m_code onto itself would lose the code.
    if (code == m_code) {
        return;
    }
    KivCopyCurrencyCode(m_code, code);
}

void CKivFuncCurrencyStruct::CopyFrom(const CKivFuncCurrencyStruct& other)
{
    SetValue(other.m_value);
    SetCode(other.m_code);
}

void CKivFuncCurrencyStruct::SetFromApi(const KivFuncCurrencyStruct& entry)
{
    SetValue(entry.value);
    // The API's code field need not be terminated.
    char code[KIV_CURRENCY_CODE_SIZE + 1] = {};
    // The spare zero byte ends a code that fills the whole field.
    std::memcpy(code, entry.currencyCode, KIV_CURRENCY_CODE_SIZE);
    SetCode(code);
}

// The value is borrowed, not copied: it is valid until this object changes or is destroyed.
KivFuncCurrencyStruct CKivFuncCurrencyStruct::GetApiEntry() const
{
    KivFuncCurrencyStruct entry{};
    entry.value = m_value;
    std::memcpy(entry.currencyCode, m_code, sizeof m_code);
    return entry;
}

// ---- CKivFuncCurrencyList ----

CKivFuncCurrencyList::CKivFuncCurrencyList(const KivFuncCurrencyList& list)
{
    SetFromApiList(list);
}

void CKivFuncCurrencyList::SetFromApiList(const KivFuncCurrencyList& list)
{
    Free();
    // A null array gives no entries, whatever numItems says.
    for (uint32_t i = 0; list.funcCurrencyList != nullptr && i < list.numItems; ++i) {
        AddItem(CKivFuncCurrencyStruct(list.funcCurrencyList[i]));
    }
}

// The first entry with exactly this code decides. An unknown code and an entry without a value
// both give "", so the caller gets no null and cannot tell the two apart.
const char* CKivFuncCurrencyList::GetValueForCode(const CGNString& code) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CKivFuncCurrencyStruct* item = GetAt(i);
        if (std::strcmp(item->GetCurrencyCode(), code.CStr()) == 0) {
            return item->GetValue() != nullptr ? item->GetValue() : "";
        }
    }
    return "";
}
