#pragma once

#include <cstdint>
#include <memory>

#include "platform/kivapi/kivrec_values.h"
#include "platform/ncmn/gnstring.h"

class CKivByteList;
class CKivFuncCurrencyList;
class CKivNameList;

// Conversion errors that the setters record.
constexpr uint32_t KIV_ERROR_BAD_DATE_TIME = 1889;
constexpr uint32_t KIV_ERROR_BAD_TIME_OF_DAY = 1891;

// One typed value of the workflow system. It owns a client API value record together with
// everything the record points to. The characters of text kinds (4, 5, 10, 42, 43), the
// path of an attachment and the text form of a currency live in a CGNString; the record's
// pointer to them is only a view, set by GetApiValue and cleared before every release, so
// the client API never frees the object's own text. Beside the value it keeps enumeration
// names and numbers, a display precision and date-time mode, and the outcome of the last
// failed conversion from text.
class CKivValueStruct
{
public:
    CKivValueStruct();
    CKivValueStruct(const CKivValueStruct& other);
    virtual ~CKivValueStruct();

    CKivValueStruct& operator=(const CKivValueStruct& other);

    // The text a person sees for the value.
    virtual void GetDisplayText(CGNString& out) const;

    // Releases the payload and clears the conversion error; the value is then null. The text
    // objects are kept for reuse.
    void Clear();
    void SetNull() { Clear(); }
    bool IsNull() const { return m_value.dataType == KIV_DATA_TYPE_NULL; }
    uint32_t GetDataType() const { return m_value.dataType; }
    bool IsCharType() const;

    // ---- the client API record ----

    // Replaces the whole value by a deep copy of the record.
    CKivValueStruct* SetFromApiValue(const KivValueStruct* source);
    // Fills the caller's record, whose earlier union is overwritten, never followed. Texts,
    // byte lists and coordinate lists point into this object, which must outlive the
    // record's use; a currency gets a new record (conversion date 0) that the caller owns;
    // an attachment passes its data type alone. False for a null record and for field kinds.
    bool CopyToApiValue(KivValueStruct* out) const;
    // The object's own record, refreshed to be handed to the client API as it stands;
    // valid while the object is unchanged.
    KivValueStruct* GetApiValue();

    // ---- typed setters ----

    void SetKeywordValue(int32_t code);
    void SetIntegerValue(int32_t value);
    void SetRealValue(double value);
    // A null text, or an empty one when emptyIsNull, makes the value null.
    void SetCharValue(const char* text, bool emptyIsNull);
    // A null or empty text makes the value null.
    void SetDiaryValue(const char* text);
    void SetEnumValue(uint32_t value);
    // A null or empty text makes the value null; otherwise a decimal number.
    void SetEnumFromString(const char* text);
    // A negative value is refused (conversion error 1889) and the value kept.
    void SetTimeValue(int32_t value);
    void SetBitmaskValue(uint32_t value);
    // A byte list that cannot be copied leaves a null value.
    void SetByteListValue(const CKivByteList& list);
    void SetDateValue(int32_t value);
    // A negative value is refused (conversion error 1891) and the value kept.
    void SetTimeOfDayValue(int32_t value);
    void SetULongValue(uint32_t value);

    // ---- getters ----

    const char* GetCharValue() const;
    const char* GetAttachPath() const { return GetCharValue(); }
    const CGNString& GetCharString() const { return GetTextRef(); }
    const CGNString& GetTextString() const { return GetTextRef(); }
    const CGNString& GetTextRef() const;
    const CGNString& GetAuxText() const;
    void SetAuxText(const CGNString& text);
    // The integer of an integer value; the 32-bit union word as a signed number.
    int32_t GetIntValue() const { return m_value.u.intVal; }
    // The 32-bit union word as it stands, whatever the type.
    uint32_t GetULongValue() const { return m_value.u.ulongVal; }
    // For a byte list, out becomes a copy of it; for other types out is left as it is.
    CKivByteList& GetByteList(CKivByteList& out) const;
    // The file name, sizes, location type and path of an attachment. Each number is written
    // only when the record's field is not 0. Without a path: empty texts and zeros.
    void GetAttachInfo(CGNString& name, int32_t& origSize, int32_t& compSize, int32_t& locType,
                       CGNString& path) const;
    // The amount, code and conversion date of a currency; empty texts and 0 otherwise.
    void GetCurrencyParts(CGNString& amount, CGNString& code, int32_t& conversionDate) const;
    // Rebuilds out from the functional currencies of a currency; empties it for other types.
    void GetFuncCurrencyList(CKivFuncCurrencyList& out) const;
    void GetFirstFuncCurrencyCode(CGNString& out) const;
    // The functional amount held in code; empty when none.
    void GetFuncCurrencyValue(const CGNString& code, CGNString& out) const;

    // ---- enumerations ----

    void SetEnumNames(const CKivNameList& names);
    void SetEnumAltNames(const CKivNameList& names);
    // Takes ownership of an array made with new[] that holds one number per name.
    void SetEnumNumbers(int32_t* numbers);
    void SetEnumInfo(const CKivNameList& names, int32_t* numbers);
    void SetHasEnumNumbers(bool has) { m_hasEnumNumbers = has; }
    bool HasEnumNumbers() const { return m_hasEnumNumbers; }
    const CKivNameList& GetEnumNames() const;
    const CKivNameList& GetEnumAltNames() const;
    int GetEnumNameCount() const;
    int GetEnumAltNameCount() const;
    const int32_t* GetEnumNumbers() const { return m_enumNumbers.get(); }
    // A new array with one number per name (null when there are no numbers); false only
    // when memory runs out.
    bool CopyEnumNumbers(int32_t*& out) const;
    bool IsValidEnumValue(uint32_t value) const;
    // The position of the value among the names; the value itself without numbers.
    int32_t GetEnumIndex(uint32_t value) const;
    // The name of an enumeration value ("" when it has none); the display text for other
    // types.
    void GetEnumName(CGNString& out) const;
    void GetEnumAltName(CGNString& out) const;

    // ---- attachments ----

    // An empty path makes the value null.
    void SetAttachValue(const CGNString& path, int32_t origSize, int32_t compSize, int32_t locType);
    // The file's size as both sizes (0 when it cannot be examined), location type 1.
    void SetAttachFromFile(const CGNString& path);
    // Sizes and location type from an attachment record (0, 0 and 1 for a record without a
    // payload or a character record); other sources change nothing.
    void SetAttachFromValue(const CGNString& path, const KivValueStruct* source);

    // ---- currencies ----

    // A negative date is refused (conversion error 1889). A value that is not a currency
    // becomes an empty one first.
    void SetCurrencyConversionDate(int32_t date);
    // Replaces the functional currencies of a currency record by copies of the list's.
    void SetFuncCurrencyList(const CKivFuncCurrencyList& list);

    // ---- conversion error ----

    void SetConversionError(uint32_t number, const CGNString& text, unsigned char flag);
    void ClearConversionError();
    uint32_t GetConversionError() const { return m_convError; }
    unsigned char GetConversionFlag() const { return m_convFlag; }
    const CGNString& GetConversionErrorText() const;

private:
    void Swap(CKivValueStruct& other) noexcept;
    void FreeEnumNames();
    bool IsCurrencyWithRecord() const;
    CGNString& Text();

    KivValueStruct m_value;
    std::unique_ptr<CKivNameList> m_enumNames;
    std::unique_ptr<CKivNameList> m_enumAltNames;
    std::unique_ptr<int32_t[]> m_enumNumbers;
    bool m_hasEnumNumbers;
    std::unique_ptr<CGNString> m_text;
    std::unique_ptr<CGNString> m_auxText;
    int32_t m_precision;
    int32_t m_dateTimeMode;
    uint32_t m_convError;
    unsigned char m_convFlag;
    std::unique_ptr<CGNString> m_convText;
};

// Copies a value record and gives the copy its own payload (texts, byte and coordinate
// lists, attachments and currencies). A part that cannot be allocated is left null.
void CopyKivValueStruct(KivValueStruct* target, const KivValueStruct* source);

// Splits the text form of a currency value ("10.00 USD") into its amount and its code.
void KivSplitCurrencyText(const CGNString& text, CGNString& amount, CGNString& code);
