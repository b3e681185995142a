#pragma once

#include "objectmodel/core/kvflist.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

// Copies a currency code into a 4-byte code field: at most three bytes, never a split
// character, zero-filled. A null code leaves the field as it is.
void KivCopyCurrencyCode(char (&target)[KIV_CURRENCY_CODE_SIZE], const char* code);

// One functional amount of a currency value: an amount text (C heap, owned, never empty)
// and the code of the currency it is held in. Laid out after the virtual table as a
// KivFuncCurrencyStruct.
class CKivFuncCurrencyStruct
{
public:
    CKivFuncCurrencyStruct();
    CKivFuncCurrencyStruct(const CKivFuncCurrencyStruct& other);
    explicit CKivFuncCurrencyStruct(const KivFuncCurrencyStruct& entry);
    virtual ~CKivFuncCurrencyStruct();

    CKivFuncCurrencyStruct& operator=(const CKivFuncCurrencyStruct& other);

    // The empty state; releases nothing.
    void Clear();
    // A null or empty text leaves no amount.
    void SetValue(const char* text);
    // Null leaves the code, "" zeroes it; otherwise at most three bytes are kept.
    void SetCode(const char* code);
    void CopyFrom(const CKivFuncCurrencyStruct& other);
    void SetFromApi(const KivFuncCurrencyStruct& entry);

    const char* GetValue() const { return m_value; }
    const char* GetCurrencyCode() const { return m_code; }
    // Both members as an API entry; the amount stays this object's.
    KivFuncCurrencyStruct GetApiEntry() const;

private:
    char* m_value;
    char m_code[KIV_CURRENCY_CODE_SIZE];
};

// The owning list of the functional amounts of a currency value.
class CKivFuncCurrencyList : public CKivOwnerList<CKivFuncCurrencyStruct>
{
public:
    CKivFuncCurrencyList() = default;
    // A copy that cannot be made is reported.
    explicit CKivFuncCurrencyList(const KivFuncCurrencyList& list);

    // Replaces the items by copies of the API entries, in order; false when memory runs out
    // (the items made before stay).
    [[nodiscard]] bool SetFromApiList(const KivFuncCurrencyList& list);

    // A new API list (library pool) of copies of the items, in order; false, with out empty,
    // when memory ran out.
    [[nodiscard]] bool ToApiList(KivFuncCurrencyList* out) const;

    // The amount of the first item whose code equals code byte for byte; "" when none.
    const char* GetValueForCode(const CGNString& code) const;
};

// A whole currency value: an amount text (C heap, owned), its code, the conversion date and
// its functional amounts. Laid out after the virtual table as a KivCurrencyStruct. The struct
// owns its functional array and the amount texts of its entries, so copies and records it
// was taken from may go at any time.
class CKivCurrencyStruct
{
public:
    CKivCurrencyStruct();
    CKivCurrencyStruct(const CKivCurrencyStruct& other);
    explicit CKivCurrencyStruct(const KivCurrencyStruct& record);
    virtual ~CKivCurrencyStruct();

    CKivCurrencyStruct& operator=(const CKivCurrencyStruct& other);

    // The empty state; releases nothing (the caller has taken over what was held).
    void Clear();
    // As those of CKivFuncCurrencyStruct.
    void SetValue(const char* text);
    void SetCode(const char* code);
    void CopyFrom(const CKivCurrencyStruct& other);
    void SetFromApi(const KivCurrencyStruct& record);

    const char* GetValue() const { return m_value; }
    const char* GetCurrencyCode() const { return m_code; }
    int32_t GetConversionDate() const { return m_conversionDate; }
    void SetConversionDate(int32_t date) { m_conversionDate = date; }
    uint32_t GetFunctionalCount() const { return m_funcCount; }
    // The entries; their amounts stay this struct's.
    const KivFuncCurrencyStruct* GetFunctionalArray() const { return m_funcArray; }

    // Replaces the functional entries by copies of the given ones (none for a null array or
    // a count of 0).
    void SetFunctionalArray(uint32_t count, const KivFuncCurrencyStruct* entries);
    void SetFunctionalFromList(const CKivFuncCurrencyList& list);
    // A new list of copies of the entries, owned by the caller; null when memory runs out.
    CKivFuncCurrencyList* MakeFunctionalList() const;
    // Replaces the entry at index by the amount and code; false, nothing changed, for an
    // index outside the entries or when memory runs out.
    [[nodiscard]] bool SetFunctionalAt(int index, const char* value, const char* code);

private:
    void ReleaseFunctional();

    char* m_value;
    char m_code[KIV_CURRENCY_CODE_SIZE];
    int32_t m_conversionDate;
    uint32_t m_funcCount;
    KivFuncCurrencyStruct* m_funcArray;
};

// The owning list of currency values.
class CKivCurrencyList : public CKivOwnerList<CKivCurrencyStruct>
{
public:
    CKivCurrencyList() = default;
    // A copy that cannot be made is reported.
    explicit CKivCurrencyList(const KivCurrencyList& list);

    // Replaces the items by copies of the API records, in order; false when memory runs out
    // (the items made before stay).
    [[nodiscard]] bool SetFromApiList(const KivCurrencyList& list);
};
