#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivrec_limit.h"
#include "platform/ncmn/gnlist.h"

// A currency code (at most three bytes) and its precision, laid out like the client API's
// currency item.
class CKivCurrencyDetail
{
public:
    CKivCurrencyDetail();
    CKivCurrencyDetail(const char* code, uint32_t precision);
    explicit CKivCurrencyDetail(const KivCurrencyDetailStruct& item);
    CKivCurrencyDetail(const CKivCurrencyDetail& other) = default;
    CKivCurrencyDetail& operator=(const CKivCurrencyDetail& other) = default;
    ~CKivCurrencyDetail() = default;

    void Clear();
    // The detail's own code field.
    const char* GetCode() const { return m_detail.currencyCode; }
    uint32_t GetPrecision() const { return m_detail.precision; }
    // Keeps at most the first three bytes, never splitting a character.
    void SetCode(const char* code);
    void SetPrecision(uint32_t precision) { m_detail.precision = precision; }
    void CopyTo(KivCurrencyDetailStruct& item) const { item = m_detail; }

private:
    KivCurrencyDetailStruct m_detail;
};

// An ordered list that owns copies of currency details.
class CKivCurrencyDetailList : public CKivOwnerList<CKivCurrencyDetail>
{
public:
    CKivCurrencyDetailList() = default;
    // Copies of the count items of an API currency list.
    explicit CKivCurrencyDetailList(const KivCurrencyDetailList& list);

    // Copies the first detail whose code equals code byte for byte into out; out is left
    // untouched and the result false when none does.
    bool FindCurrencyDetail(const char* code, CKivCurrencyDetail& out) const;
};

// The names of an enumeration with their numbers. Without numbers of its own, an item's
// number is its position.
class CKivEnumValueList
{
public:
    // Takes over values, an array made with new[] holding one number per name; null numbers
    // the names by position.
    CKivEnumValueList(const CKivNameList& names, uint32_t* values);
    CKivEnumValueList(const CKivEnumValueList& other);
    CKivEnumValueList& operator=(const CKivEnumValueList& other);
    ~CKivEnumValueList();

    // The name of the first item with that number; "" and found false when none has it.
    const char* GetNameByValue(uint32_t value, bool* found) const;
    // The number of the first item with exactly that name; 0 and found false when none has it.
    uint32_t GetValueByName(const char* name, bool* found) const;
    bool HasValue(uint32_t value) const { return IndexOfValue(value) >= 0; }
    bool HasName(const char* name) const;
    int GetCount() const { return m_names.GetCount(); }
    // "" outside the list.
    const char* GetNameAt(int index) const;
    uint32_t GetValueAt(int index, bool* found) const;
    // Position of the first item with that number, -1 when absent.
    int IndexOfValue(uint32_t value) const;

private:
    uint32_t NumberAt(int index) const;

    // Read in order through the list's cursor, which moves on every read.
    mutable CKivNameList m_names;
    std::unique_ptr<uint32_t[]> m_values;
    // No array could be made: positions stand for the numbers.
    bool m_positionsAreValues;
};

// A field's limit: the data type of the client API's field-limit record and the part of the
// record that belongs to it, with everything that part points to on the C heap. A form has
// many fields, so only the part of the type is held (the menu name as long as it is); a table
// limit, or a record of a type without a part of its own that carries one anyway, is kept
// whole. The whole record is built when it is asked for and kept in step with the limit from
// then on. Typed setters on a limit of another type first turn it into a limit of their own
// type, with that type's defaults.
class CKivFieldLimit
{
public:
    CKivFieldLimit();
    explicit CKivFieldLimit(const KivFieldLimitStruct& record);
    CKivFieldLimit(const CKivFieldLimit& other);
    CKivFieldLimit& operator=(const CKivFieldLimit& other);
    ~CKivFieldLimit();

    // Replaces the limit by a deep copy of the record, which stays the caller's.
    void SetFromApi(const KivFieldLimitStruct& record);
    // Releases what the record points to and leaves an empty limit (data type 0).
    void Free();
    // The limit as the client API's record, which the limit owns: it stays at the same
    // address and shows every later change of the limit. What it points to is the limit's.
    // It is made by the first call; calls on two threads at once get the same record.
    const KivFieldLimitStruct* GetApiLimit() const;
    // The same record into out, for a call that takes it at once: what it points to stays
    // the limit's, and only until the limit changes.
    void FillApiRecord(KivFieldLimitStruct& out) const;
    uint32_t GetDataType() const { return m_dataType; }
    // 1 character, 2 diary, 3 integer, 4 real, 5 enumeration, 6 decimal, 7 attachment,
    // 8 currency, 0 anything else.
    int GetLimitKind() const;
    // An integer or real range whose bounds differ, or a decimal or currency range with two
    // different bound texts.
    bool HasRange() const;

    // ---- character ----
    int32_t GetMaxLength() const; // -1 for another type
    bool GetCharMenuName(CKivNameType& out) const;
    // The character part without its pattern; false for another type.
    bool GetCharLimit(KivCharLimitsStruct& out) const;
    uint32_t GetMenuStyle() const;  // 1 or 2
    uint32_t GetQbeMatchOp() const; // 0, 1 or 2; 2 for another type
    void SetMaxLength(uint32_t length);
    void SetMenuStyle(uint32_t style);
    void SetQbeMatchOp(uint32_t operation);
    void SetCharMenuName(const char* name);
    // The setters of texts return false when memory runs out: the held text then stays, and
    // the failure is reported, so a caller that can go on without the text need not check.
    bool SetPattern(const char* pattern);

    // ---- integer and real ----
    void SetIntegerLow(int32_t low);
    void SetIntegerHigh(int32_t high);
    void SetRealLow(double low);
    void SetRealHigh(double high);
    void SetRealPrecision(int32_t precision);

    // ---- decimal ----
    bool SetDecimalLow(const char* low);
    bool SetDecimalHigh(const char* high);
    void SetDecimalPrecision(int32_t precision);
    // The decimal part with new copies of its texts, which the caller releases with free;
    // false for another type.
    bool GetDecimalLimit(KivDecimalLimitsStruct& out) const;

    // ---- attachment ----
    void SetAttachMaxSize(uint32_t size);
    void SetAttachType(uint32_t type);
    void SetAttachFullTextOptions(uint32_t options);
    bool GetAttachLimits(uint32_t& maxSize, uint32_t& attachType, uint32_t& fullTextOptions) const;

    // ---- enumeration ----
    // out is replaced by the names (emptied for another type).
    void GetEnumNames(CKivNameList& out) const;
    // The names and, for numbered names, a new[] array of their numbers (null otherwise),
    // which the caller owns. False, with an empty list and no array, when memory runs out.
    bool GetEnumNamesAndValues(CKivNameList& names, uint32_t** values) const;
    // A new list that the caller owns; null when memory runs out.
    CKivEnumValueList* CreateEnumValueList() const;
    // Names numbered by position. False when memory runs out (the limit then has no names).
    [[nodiscard]] bool SetEnumNames(const CKivNameList& names);
    // Names with the valueCount numbers of values; without numbers, SetEnumNames. Names and
    // numbers that do not pair up are refused: false and the limit unchanged.
    [[nodiscard]] bool SetEnumItems(const CKivNameList& names, const uint32_t* values, int valueCount);
    // A copy of an API enumeration part of either style; another style leaves an
    // enumeration limit without items.
    void SetEnumFromApi(const KivEnumLimitsStruct& part);

    // ---- currency ----
    // An empty currency limit: precision 10, no range texts and no currencies.
    void InitCurrencyLimit();
    bool SetCurrencyLow(const char* low);
    bool SetCurrencyHigh(const char* high);
    void SetCurrencyPrecision(int32_t precision);
    // Append one detail per currency to out.
    void GetFunctionalCurrencies(CKivCurrencyDetailList& out) const;
    void GetAllowableCurrencies(CKivCurrencyDetailList& out) const;
    // Copy the currency at index; false outside the list.
    bool GetFunctionalCurrencyAt(int index, CKivCurrencyDetail& out) const;
    bool GetAllowableCurrencyAt(int index, CKivCurrencyDetail& out) const;
    // The precision of the first currency whose code equals code exactly; false, and the
    // precision all bits set, when none does.
    bool FindFunctionalPrecision(const char* code, uint32_t* precision) const;
    bool FindAllowablePrecision(const char* code, uint32_t* precision) const;
    // Replace the currencies by copies of the list's. False when memory runs out (the limit
    // then has none).
    [[nodiscard]] bool SetFunctionalCurrencies(const CKivCurrencyDetailList& list);
    [[nodiscard]] bool SetAllowableCurrencies(const CKivCurrencyDetailList& list);
    // A deep copy of the currency part; the caller releases it by placing it in a currency
    // limit record and calling ClientApiFreeFieldLimit. False for another type.
    bool GetCurrencyLimit(KivCurrencyLimitsStruct& out) const;
    // The code, upper-cased, is one of the allowable codes; an empty code never is.
    bool IsAllowableCurrencyCode(const char* code) const;
    // An empty text is in range; otherwise the decimal text (of a currency text, its
    // amount) must be valid and lie within the bounds that are set.
    bool IsCurrencyValueInRange(const char* text) const;
    bool IsDecimalValueInRange(const char* text) const;

private:
    // The character part without its menu name, which m_charMenu holds.
    struct CharPart
    {
        uint32_t maxLength;
        uint32_t menuStyle;
        uint32_t qbeMatchOperation;
        uint32_t fullTextOptions;
        char* pattern;
    };
    union Part {
        KivIntegerLimitsStruct intLimits;
        KivRealLimitsStruct realLimits;
        CharPart charLimits;
        KivEnumLimitsStruct enumLimits;
        KivDecimalLimitsStruct decimalLimits;
        KivAttachLimitsStruct attachLimits;
        KivCurrencyLimitsStruct currencyLimits;
        KivColumnLimitsStruct columnLimits;
    };

    // Turns the limit into an empty limit of the data type unless it is one already.
    void MakeType(uint32_t dataType);
    const KivCurrencyDetailList* CurrencyList(bool functional) const;
    [[nodiscard]] bool SetCurrencies(KivCurrencyDetailList KivCurrencyLimitsStruct::*member,
                       const CKivCurrencyDetailList& list);
    bool IsInRange(const char* decimalText) const;
    // The record of the limit into out, sharing what it points to with the limit.
    void FillRecord(KivFieldLimitStruct& out) const;
    // Takes over a record made by KivCopyFieldLimit into the empty limit; false (the record
    // released) when the holder of a whole record cannot be made.
    [[nodiscard]] bool TakeRecord(KivFieldLimitStruct& record);
    // Brings the record that was handed out in step with the limit.
    void Changed();
    // Releases what the limit points to and leaves its fields as they are: all that the
    // destructor needs.
    void ReleaseParts();

    uint32_t m_dataType;
    Part m_part;
    // As the record's menu buffer would hold it: at most KIV_NAME_SIZE - 1 bytes.
    std::string m_charMenu;
    // The whole record of a limit that is kept whole (m_part is then unused).
    std::unique_ptr<KivFieldLimitStruct> m_whole;
    // The record handed out by GetApiLimit, once it was asked for: set once, by whichever
    // reader makes it first.
    mutable std::atomic<KivFieldLimitStruct*> m_record{nullptr};
};
