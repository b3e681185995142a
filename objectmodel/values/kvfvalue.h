#pragma once

#include <cstdint>
#include <memory>

#include "platform/kivapi/kivrec_values.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/gnstring.h"

class CKivByteList;
class CKivFieldLimit;
class CKivFuncCurrencyList;
class CKivNameList;
class CKivStatusList;
class CKivTextCursor;

// The setters and parsers record conversion errors as KIV_ERROR_* message numbers.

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
    [[nodiscard]] bool CopyToApiValue(KivValueStruct* out) const;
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
    [[nodiscard]] bool CopyEnumNumbers(int32_t*& out) const;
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

    // ---- display settings ----

    // Digits after the point when a real, decimal or currency is shown; -1 for the default.
    void SetPrecision(int32_t precision) { m_precision = precision; }
    int32_t GetPrecision() const { return m_precision; }
    // The display style of dates and times (CGNDateTime::FormatForDisplay).
    void SetDateTimeMode(int32_t mode) { m_dateTimeMode = mode; }
    int32_t GetDateTimeMode() const { return m_dateTimeMode; }

    // ---- parsing from text (kvfvalueparse.cpp) ----
    // Every setter releases what the value held first. A refused text records its conversion
    // error (number, flag 0, the text) and leaves the value as the setter says.

    // The text for the data type, as definition texts and callers write values: plain
    // numbers, texts (byte 0x01 stands for a line break), keyword tokens ("$-n$") or dates
    // and times for the date and time kinds. A date or time that does not parse is refused
    // (1590) unless it is a plain number. Byte lists, coordinates and unknown types are
    // refused as a violated condition. A refused text leaves the value null.
    void SetFromString(int dataType, const CGNString& text);
    // Integers in the 32-bit range (a fraction is dropped). A text that is not an integer
    // becomes a character value holding it, with 1546 (not a number) or 1547 (out of range).
    void SetIntegerFromString(const CGNString& text);
    // 1546 for a text that is not wholly a number; the value is kept then.
    void SetULongFromString(const CGNString& text);
    // The leading number; 1545 when characters follow it.
    void SetRealFromString(const CGNString& text);
    // A decimal number in C-locale or regional form, with thousands separators or an
    // exponent; stored in C-locale form. 1548 leaves the value null.
    void SetDecimalFromString(const char* text);
    // An amount and a code in C-locale or regional form ("1,234.50 usd"); stored as
    // "1234.50 USD". 1896 leaves the value as it was. With setDate the record takes the date.
    void SetCurrencyFromString(const char* text, int32_t conversionDate, bool setDate);
    // Replace the amount or the code of a currency value (a value of another type becomes a
    // currency). 1896 for an amount that is not a number.
    void SetCurrencyAmount(const char* amount);
    void SetCurrencyCode(const char* code);
    // A date and time, a time of day or a date in the regional formats, or a plain number.
    // Another text records 1889, 1891 or 1897 (out of range) or 1590 and, with
    // keepTextOnError, becomes a character value holding it; otherwise the value is kept.
    void SetTimeFromString(const CGNString& text, int parseMode, bool keepTextOnError);
    void SetTimeOfDayFromString(const CGNString& text, bool keepTextOnError);
    void SetDateFromString(const CGNString& text, bool keepTextOnError);

    // ---- text forms (kvfvaluetext.cpp) ----

    // The real in the fixed form with the value's precision (-1 taken as 6).
    void GetRealText(CGNString& out) const;
    // The value as written inside a qualifier's display text: keywords as "$-n$", texts in
    // double quotes, "$NULL$".
    void GetQualifierText(CGNString& out) const;
    // Replaces out by the encoded text: the data type, then its fields, each after a
    // backslash; texts are counted. Reals are written in the C locale with enough digits to
    // read back the same number. False for byte lists, coordinates and field kinds (out then
    // holds the type alone).
    [[nodiscard]] bool EncodeText(CGNString& out) const;
    // Reads one encoded value at *cursor into this value and moves the cursor past it (to
    // null when the text ends). Reals are read with "." or the regional decimal symbol.
    // Nothing past the text's end is read. False for a text that does not decode: the value
    // is then null, the cursor stays where the failure was found, and when a status list is
    // given it receives error 402.
    [[nodiscard]] bool DecodeText(char** cursor, CKivStatusList* status = nullptr);
    // The same at a cursor, which moves past the value (to the end when it ends the text);
    // *endsText (when given) tells whether the value's last field ended the text without its
    // backslash.
    [[nodiscard]] bool DecodeText(CKivTextCursor& cursor, CKivStatusList* status = nullptr, bool* endsText = nullptr);

    // ---- comparison and arithmetic (kvfvaluearith.cpp) ----
    // Each compares copies with CompareValueRecords; what cannot be compared is false (and not
    // equal).

    bool IsEqual(const CKivValueStruct& other) const;
    bool IsEqualNoCase(const CKivValueStruct& other) const;
    bool IsGreater(const CKivValueStruct& other) const;
    bool IsGreaterNoCase(const CKivValueStruct& other) const;
    bool IsGreaterOrEqual(const CKivValueStruct& other) const;
    bool IsLess(const CKivValueStruct& other) const;
    bool IsLessNoCase(const CKivValueStruct& other) const;
    bool IsLessOrEqual(const CKivValueStruct& other) const;
    bool IsNotEqual(const CKivValueStruct& other) const;

    // result = this op other (KIV_VALUE_OP_*) by ValueArithmetic, after a text and a non-text
    // have been made two texts (MakeComparableTexts); a KIV_ARITH_* code. result may be this
    // or other.
    int Arithmetic(int op, const CKivValueStruct& other, CKivValueStruct& result) const;
    [[nodiscard]] int Add(const CKivValueStruct& other, CKivValueStruct& result) const;
    [[nodiscard]] int Subtract(const CKivValueStruct& other, CKivValueStruct& result) const;
    int Multiply(const CKivValueStruct& other, CKivValueStruct& result) const;
    int Divide(const CKivValueStruct& other, CKivValueStruct& result) const;
    int Modulo(const CKivValueStruct& other, CKivValueStruct& result) const;
    int Negate(CKivValueStruct& result) const;

    // Fills a zeroed record with a deep copy of the value on the C heap, to be released with
    // ClientApiFreeValue(out, false): texts (an empty one when there is none), an attachment
    // named by its path, a currency with its amount, code, conversion date and functional
    // currencies.
    void MakeApiCopy(KivValueStruct* out) const;

    // ---- expression literals (kvfvalueexpr.cpp) ----
    // The value as written in an expression: texts, decimals and attachments in double quotes
    // with their specials escaped, numbers plain, reals with "." whatever the region, a
    // currency's parts each followed by the byte 0x04. Types without a literal give "TODO:".
    void GetExpressionText(CGNString& out) const;
    // The same for a person: dates and times formatted, an enumeration by its item name from
    // the limit (when it has one), texts with their quotes doubled and line breaks blanked.
    void GetExpressionTextForDisplay(CGNString& out, const CKivFieldLimit* limit) const;
    // The same without the quotes around texts.
    void GetExpressionTextUnquoted(CGNString& out) const;

private:
    // Clears the value and gives it the type; the caller sets the member of the union that the
    // type uses.
    decltype(KivValueStruct::u)& ClearAs(uint32_t type);
    bool Compare(int op, const CKivValueStruct& other, bool ignoreCase) const;
    void Swap(CKivValueStruct& other) noexcept;
    void FreeEnumNames();
    bool IsCurrencyWithRecord() const;
    // Makes the value a currency with a record (kept when it has one); false when memory
    // runs out.
    [[nodiscard]] bool MakeCurrencyRecord();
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

// ---- number texts (kvfvalueparse.cpp) ----

// A whole 32-bit integer other than -2147483648, and nothing after it.
bool IsValidLong(const CGNString& text);
// A decimal number with thousands separators in groups of three before its point, in the
// C locale's symbols or the regional ones; a '-' in front or behind, and anything after an
// 'e', are let through.
[[nodiscard]] bool ValidateDecimalText(const CGNString& text, bool cLocale);
void RemoveThousandSeparators(CGNString& text, bool cLocale);
// As ValidateDecimalText for the amount of a currency text; the text becomes the currency's
// text (amount, blank, code).
[[nodiscard]] bool ValidateCurrencyText(CGNString& text, bool cLocale);
void RemoveCurrencyThousandSeparators(CGNString& text, bool cLocale);

// ---- text forms (kvfvaluetext.cpp) ----

// The name of a keyword code ("SERVERTIMESTAMP" for 39), null for a code without one.
const char* GetKeywordName(int32_t code);
// A real in the regional format: the general form ("%lg", precision + 1 significant digits)
// when general is set and the number is below 0.000001 or above 999999999 in magnitude, the
// fixed form with precision decimals otherwise. KIV_NO_PRECISION means none is given: six
// decimals, trailing zeros dropped.
constexpr uint32_t KIV_NO_PRECISION = 0xFFFFFFFFu;
void FormatKivReal(CGNString& out, double value, uint32_t precision, bool general);
// A decimal or currency text for display: its amount padded or rounded (half away from zero)
// to precision fraction digits (-1: as it is), in the regional format, grouped when group is
// set. out is left as it was when the text is not a number.
void FormatDecimalForDisplay(const CGNString& text, int precision, CGNString& out, bool group);
void FormatCurrencyForDisplay(const CGNString& text, int precision, CGNString& out, bool group);
