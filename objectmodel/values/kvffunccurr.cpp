/*
 * Holds currency values and their functional amounts as C++ objects that own their data, and
 * converts them to and from the API's plain records. Input goes through the setters, which copy
 * amount texts to the heap and cut codes to fit their field, so the source record isn't needed
 * afterwards. The lists build one object per API entry. On the way out, an entry only borrows its
 * amount pointer until the receiving code copies it. The setters make the new amount or array
 * before they release the old one, because the input may be the object's own data.
 */
#include "objectmodel/values/kvffunccurr.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "objectmodel/core/kvfmemory.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kvfcurr";

} // namespace

// The field is zeroed before the copy, so a shorter code leaves no old bytes behind and the last
// byte stays a terminator: "EURO" is stored as 'E', 'U', 'R', 0. For the same reason code must not
// point into target, or it would be wiped before it is read.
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

// Delegating to the default constructor sets the amount to null first; SetValue releases whatever
// pointer it finds, so it must not meet an uninitialised one.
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
    KivApiRelease(m_value);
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
    KivApiRelease(m_value);
    m_value = nullptr;
    std::memset(m_code, 0, sizeof m_code);
}

void CKivFuncCurrencyStruct::SetValue(const char* text)
{
    // The new text may be the held one (copying from oneself).
    char* copy = nullptr;
    if (text != nullptr && *text != '\0') {
        copy = KivHeapStrDup(text);
        CGN_ASSERT(copy != nullptr, kSource);
    }
    KivApiRelease(m_value);
    m_value = copy;
}

void CKivFuncCurrencyStruct::SetCode(const char* code)
{
    // The struct's own code has to be caught here, since KivCopyCurrencyCode zeroes the field
    // before reading its source.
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
    // The extra zero byte terminates a field that uses all four bytes: 'A', 'B', 'C', 'D' is read
    // as "ABCD", and SetCode then keeps "ABC".
    std::memcpy(code, entry.currencyCode, KIV_CURRENCY_CODE_SIZE);
    SetCode(code);
}

// The entry shares the amount pointer, so it is usable only until this object's amount is replaced
// or released, and the receiver must not release it.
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
    if (!SetFromApiList(list)) {
        CGN_REPORT(kSource);
    }
}

// The old items go first, so the entries must not borrow amounts from this list. A null array
// counts as empty whatever numItems says, and the result is then true.
bool CKivFuncCurrencyList::SetFromApiList(const KivFuncCurrencyList& list)
{
    Free();
    for (uint32_t i = 0; list.funcCurrencyList != nullptr && i < list.numItems; ++i) {
        if (!AddItem(CKivFuncCurrencyStruct(list.funcCurrencyList[i]))) {
            return false;
        }
    }
    return true;
}

bool CKivFuncCurrencyList::ToApiList(KivFuncCurrencyList* out) const
{
    // These entries only borrow the items' amounts; KivCopyFuncCurrencyList makes the copies that
    // out receives.
    std::vector<KivFuncCurrencyStruct> entries;
    entries.reserve(static_cast<std::size_t>(GetCount()));
    for (int i = 0; i < GetCount(); ++i) {
        entries.push_back(GetAt(i)->GetApiEntry());
    }
    const KivFuncCurrencyList items{static_cast<uint32_t>(entries.size()), entries.data()};
    return KivCopyFuncCurrencyList(out, &items);
}

// The text returned belongs to the item, so it must not be kept past a change to the list. An item
// without an amount also gives "", which makes it look the same as a code that isn't found.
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

// ---- CKivCurrencyStruct ----

namespace {

// Null and empty texts both become null, so a stored amount is either null or has at least one
// character.
char* CopyAmount(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return nullptr;
    }
    char* copy = KivHeapStrDup(text);
    CGN_ASSERT(copy != nullptr, kSource);
    return copy;
}

} // namespace

CKivCurrencyStruct::CKivCurrencyStruct()
    : m_value(nullptr)
    , m_code{}
    , m_conversionDate(0)
    , m_funcCount(0)
    , m_funcArray(nullptr)
{
}

CKivCurrencyStruct::CKivCurrencyStruct(const CKivCurrencyStruct& other)
    : CKivCurrencyStruct()
{
    CopyFrom(other);
}

CKivCurrencyStruct::CKivCurrencyStruct(const KivCurrencyStruct& record)
    : CKivCurrencyStruct()
{
    SetFromApi(record);
}

CKivCurrencyStruct::~CKivCurrencyStruct()
{
    KivApiRelease(m_value);
    ReleaseFunctional();
}

CKivCurrencyStruct& CKivCurrencyStruct::operator=(const CKivCurrencyStruct& other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

void CKivCurrencyStruct::Clear()
{
    m_value = nullptr;
    std::memset(m_code, 0, sizeof m_code);
    m_conversionDate = 0;
    m_funcCount = 0;
    m_funcArray = nullptr;
}

void CKivCurrencyStruct::SetValue(const char* text)
{
    char* copy = CopyAmount(text);
    KivApiRelease(m_value);
    m_value = copy;
}

void CKivCurrencyStruct::SetCode(const char* code)
{
    if (code != m_code) {
        KivCopyCurrencyCode(m_code, code);
    }
}

// Copying from oneself is harmless: the amount and the array are duplicated before the old ones
// are released, and SetCode ignores its own field.
void CKivCurrencyStruct::CopyFrom(const CKivCurrencyStruct& other)
{
    m_conversionDate = other.m_conversionDate;
    SetValue(other.m_value);
    SetCode(other.m_code);
    SetFunctionalArray(other.m_funcCount, other.m_funcArray);
}

void CKivCurrencyStruct::SetFromApi(const KivCurrencyStruct& record)
{
    m_conversionDate = record.conversionDate;
    SetValue(record.value);
    // The API's code field need not be terminated.
    char code[KIV_CURRENCY_CODE_SIZE + 1] = {};
    std::memcpy(code, record.currencyCode, KIV_CURRENCY_CODE_SIZE);
    SetCode(code);
    SetFunctionalArray(record.funcList.numItems, record.funcList.funcCurrencyList);
}

void CKivCurrencyStruct::ReleaseFunctional()
{
    // The amounts are reachable only through the array, so they are released before it. Pointer
    // and count are then reset together, which makes a second call do nothing.
    for (uint32_t i = 0; m_funcArray != nullptr && i < m_funcCount; ++i) {
        KivApiRelease(m_funcArray[i].value);
    }
    KivApiRelease(m_funcArray);
    m_funcArray = nullptr;
    m_funcCount = 0;
}

// The new array is complete, with its own amount texts, before ReleaseFunctional runs; the reverse
// order would read released memory when entries is m_funcArray.
void CKivCurrencyStruct::SetFunctionalArray(uint32_t count, const KivFuncCurrencyStruct* entries)
{
    // The entries given may be this struct's own.
    KivFuncCurrencyStruct* array = nullptr;
    if (count > 0 && entries != nullptr) {
        array = KivHeapNewArray<KivFuncCurrencyStruct>(count);
        CGN_ASSERT(array != nullptr, kSource);
        for (uint32_t i = 0; array != nullptr && i < count; ++i) {
            array[i].value = CopyAmount(entries[i].value);
            char code[KIV_CURRENCY_CODE_SIZE + 1] = {};
            std::memcpy(code, entries[i].currencyCode, KIV_CURRENCY_CODE_SIZE);
            KivCopyCurrencyCode(array[i].currencyCode, code);
        }
    }
    ReleaseFunctional();
    m_funcArray = array;
    // The count follows the array actually held, so it is 0 whenever the pointer is null, even if
    // the caller passed a larger count.
    m_funcCount = array != nullptr ? count : 0;
}

// The vector borrows the list's amounts just for this call; SetFunctionalArray duplicates them,
// and the list remains independent of this struct.
void CKivCurrencyStruct::SetFunctionalFromList(const CKivFuncCurrencyList& list)
{
    std::vector<KivFuncCurrencyStruct> entries;
    entries.reserve(static_cast<std::size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) {
        entries.push_back(list.GetAt(i)->GetApiEntry());
    }
    SetFunctionalArray(static_cast<uint32_t>(entries.size()), entries.data());
}

CKivFuncCurrencyList* CKivCurrencyStruct::MakeFunctionalList() const
{
    auto* list = KivNew<CKivFuncCurrencyList>();
    // The list copies the entries, so changing it leaves this struct alone. A partly filled list
    // is deleted, so a caller never takes it for the whole set.
    if (list != nullptr && !list->SetFromApiList(KivFuncCurrencyList{m_funcCount, m_funcArray})) {
        delete list;
        return nullptr;
    }
    return list;
}

// The edit is made on a separate list and written back only at the end, so an early return leaves
// the entries untouched. With three entries and index 1, deleting leaves the old 0 and 2, and
// inserting at 1 puts the new one between them.
bool CKivCurrencyStruct::SetFunctionalAt(int index, const char* value, const char* code)
{
    std::unique_ptr<CKivFuncCurrencyList> list(MakeFunctionalList());
    if (list == nullptr || index < 0 || index >= list->GetCount()) {
        return false;
    }
    // A fresh entry starts with a zeroed code, so a null code here gives an empty code and doesn't
    // keep the replaced entry's. It also copies value and code before the array is replaced, so
    // both may come from that array.
    CKivFuncCurrencyStruct entry;
    entry.SetCode(code);
    entry.SetValue(value);
    list->DeleteItem(index);
    if (!list->InsertItem(index, entry)) {
        return false;
    }
    SetFunctionalFromList(*list);
    return true;
}

// ---- CKivCurrencyList ----

CKivCurrencyList::CKivCurrencyList(const KivCurrencyList& list)
{
    if (!SetFromApiList(list)) {
        CGN_REPORT(kSource);
    }
}

// Works like the functional list's version, but each record brings its conversion date and
// functional entries along through the CKivCurrencyStruct built from it.
bool CKivCurrencyList::SetFromApiList(const KivCurrencyList& list)
{
    Free();
    for (uint32_t i = 0; list.currencyList != nullptr && i < list.numItems; ++i) {
        if (!AddItem(CKivCurrencyStruct(list.currencyList[i]))) {
            return false;
        }
    }
    return true;
}
