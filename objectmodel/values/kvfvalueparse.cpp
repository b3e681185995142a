// Typed values from text: the plain conversions of SetFromString and the checking parsers that
// accept the C locale's and the regional number formats and record what they refuse.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "objectmodel/values/kvffunccurr.h"
#include "objectmodel/values/kvfkeyword.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gndatetime.h"
#include "platform/ncmn/gndecimal.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/lclocale.h"

namespace {

// Turns text into the typed payload of a value, either by a type code or through one setter per
// kind that records a conversion error when it refuses the text. Decimal and currency text is
// checked for digit grouping in the C-locale form first and the regional form second, loses its
// separators, and is then rewritten in C-locale form before it is stored. Date and time text goes
// to a parser first and is tried as a plain whole number only when the parser refuses it. A
// currency lives twice, as display text and as an allocated record, and the currency setters must
// update both together.
const char* const kSource = "kvfvalue";

CGNString Trimmed(const CGNString& text)
{
    CGNString out;
    text.LeftRightTrim(out);
    return out;
}

CGNString Separator(bool cLocale)
{
    return cLocale ? CGNDecimal::GetCLocaleThousandSeparator() : CGNDecimal::GetRegionalThousandSeparator();
}

CGNString Symbol(bool cLocale)
{
    return cLocale ? CGNDecimal::GetCLocaleDecimalSymbol() : CGNDecimal::GetRegionalDecimalSymbol();
}

// An empty string never matches. ValidateDecimalText moves forward by the length of what matched,
// so a match of length zero would keep its loop on the same character for ever.
bool StartsWith(const char* p, const CGNString& what)
{
    return !what.IsEmpty() && std::strncmp(p, what.CStr(), static_cast<size_t>(what.GetLength())) == 0;
}

// The whole text reads as a number when its point is made the regional one.
bool ReadsWholeAsRegionalReal(const CGNString& text)
{
    // The conversion works on a copy, because the separator is changed in place and the caller
    // still needs its own text.
    CGNString regional(text);
    CLCLocale::RegionalizeDecimalSeparator(regional);
    const char* end = nullptr;
    OSStrToDouble(regional, &end, CLCGlobalLocale::Instance()->GetDecimalSymbol());
    // The end pointer lies in the copy, so it is compared with the start of the copy. At least one
    // character must have been read and nothing may follow, which refuses both an empty text and
    // "12x".
    return end != regional.CStr() && *end == '\0';
}

// The checks of a decimal text in either form; the separators of the form found are
// removed. False when neither form fits.
bool AcceptDecimalText(CGNString& text)
{
    // The C-locale form wins when both fit. With a comma as C-locale separator and as regional
    // decimal symbol, "1,234" becomes 1234, while "1,5" fails the three-digit rule here and is
    // accepted below as a regional fraction.
    if (ValidateDecimalText(text, true)) {
        RemoveThousandSeparators(text, true);
        return true;
    }
    if (ValidateDecimalText(text, false)) {
        // The regional decimal symbol is still in the text after this; ToCLocaleDecimal or
        // ToCLocaleCurrency has to replace it later.
        RemoveThousandSeparators(text, false);
        return true;
    }
    return false;
}

// The C-locale form of a decimal text without separators, exponents applied; false when it
// is not a number.
bool ToCLocaleDecimal(const CGNString& text, CGNString& out)
{
    CGNDecimal direct(text);
    // The direct conversion counts only when its result is as long as the input. A shorter or
    // longer result means that characters were dropped or added, and such a text must pass the
    // stricter reading below.
    if (direct.ConvertToCLocale(0) && static_cast<int>(std::strlen(direct.GetDisplayBuffer())) == text.GetLength()) {
        direct.GetDisplayBuffer(out);
        return true;
    }
    // Trailing characters are refused here, before the text is split at its exponent, because the
    // steps below do not look for them.
    if (!ReadsWholeAsRegionalReal(text))
        return false;
    CGNString number(text);
    CGNString lower(text);
    lower.ToLower();
    // For "1.5e3" the position is 3, so the mantissa is "1.5" and the exponent is read from "3".
    // The scaled digits then replace the number, which otherwise stays the text as given.
    const int e = lower.Find('e');
    if (e >= 0) {
        CGNString mantissa;
        mantissa.CopyNBytes(text, e);
        CGNDecimal scaled(mantissa);
        if (!scaled.ConvertToCLocale(0) || !scaled.ApplyExponent(OSAtoi32(text.CStr() + e + 1)))
            return false;
        scaled.GetDisplayBuffer(number);
    }
    CGNDecimal decimal(number);
    if (!decimal.ConvertToCLocale(0))
        return false;
    decimal.GetDisplayBuffer(out);
    return true;
}

// The amount of a currency text in C-locale form; false when it is not a number.
bool ToCLocaleCurrency(CGNCurrency& currency)
{
    // The amount is copied before the conversion rewrites it inside the currency object; the
    // length comparison and the second reading both need the original.
    const CGNString given = currency.GetDecimalPortion();
    if (!currency.FormatCurrencyToCLocale())
        return false;
    // An amount whose length changed is accepted only if the original reads as a number to its
    // end. On success the currency object itself holds the C-locale amount, and the callers take
    // it from there.
    return currency.GetDecimalPortion().GetLength() == given.GetLength() || ReadsWholeAsRegionalReal(given);
}

// The keyword token of a date or time kind; true when the text is one.
bool TakeKeywordToken(CKivValueStruct& value, const CGNString& text)
{
    int32_t code = 0;
    if (!ParseKeywordToken(text, code))
        return false;
    // A negative code stands for null and is not stored as a keyword.
    if (code < 0)
        value.SetNull();
    else
        value.SetKeywordValue(code);
    return true;
}

// A plain number (blanks around it allowed) into number.
bool ReadWholeNumber(const CGNString& text, int32_t& number)
{
    const CGNString trimmed = Trimmed(text);
    const char* end = nullptr;
    // The number is written even when the result is false, so a caller may use it only after true.
    number = OSStrToInt32(trimmed, &end);
    return end != trimmed.CStr() && *end == '\0';
}

}  // namespace

// ---- number texts ----

bool IsValidLong(const CGNString& text)
{
    if (text.IsEmpty())
        return false;
    const char* end = nullptr;
    bool overflow = false;
    const int32_t value = OSStrToInt32(text, &end, &overflow);
    // INT32_MIN is refused along with overflow, which leaves the range -2147483647 to 2147483647.
    // SetIntegerFromString applies the same bounds to numbers with a fraction.
    return end != text.CStr() && *end == '\0' && !overflow && value != INT32_MIN;
}

// Walks the text once and checks the grouping and the single decimal symbol of one format, without
// changing the text. Digits before the first separator are not counted, so "1234,567" passes where
// the comma is the separator. An empty text passes too; whether the text is a number is settled by
// the later conversion.
bool ValidateDecimalText(const CGNString& text, bool cLocale)
{
    const CGNString separator = Separator(cLocale);
    const CGNString symbol = Symbol(cLocale);
    const char* const start = text.CStr();
    const char* const end = start + text.GetLength();
    bool decimalSeen = false;
    bool inGroup = false;
    int groupDigits = 0;
    for (const char* p = start; p < end;) {
        if (*p >= '0' && *p <= '9') {
            groupDigits += inGroup ? 1 : 0;
            ++p;
            continue;
        }
        if (*p == '-' && p == start) {
            ++p;
            continue;
        }
        // A minus at the very end or an exponent ends the walk. What follows the "e" is left to
        // the conversion, but a group still open is checked after the loop.
        if ((*p == '-' && p == end - 1) || *p == 'e')
            break;
        // A character that is no digit closes the open group, which must have exactly three
        // digits. This comes before the symbol tests so that "1,23.4" is refused at its point.
        if (inGroup) {
            if (groupDigits != 3)
                return false;
            inGroup = false;
        }
        // The decimal symbol is tested before the separator, so a locale that used one string for
        // both would have it read as the decimal symbol.
        if (StartsWith(p, symbol)) {
            if (decimalSeen)
                return false;
            decimalSeen = true;
            p += symbol.GetLength();
        } else if (StartsWith(p, separator)) {
            // A separator may neither open the text nor follow the decimal symbol. This is what
            // rejects "1.234,5" as a C-locale number when the point is its symbol and the comma
            // its separator.
            if (p == start || decimalSeen)
                return false;
            inGroup = true;
            groupDigits = 0;
            p += separator.GetLength();
        } else {
            return false;
        }
    }
    // The last group ends with the text, a closing minus or an exponent, so its length is tested
    // here: "1,234-" passes and "12,34e5" does not.
    return !inGroup || groupDigits == 3;
}

void RemoveThousandSeparators(CGNString& text, bool cLocale)
{
    const CGNString separator = Separator(cLocale);
    if (!separator.IsEmpty())
        text.Replace(separator, "");
}

// Only the amount is checked, not the code. The text is rewritten from the parsed parts even when
// the result is false, so a caller that wants a second try must start again from its own copy.
bool ValidateCurrencyText(CGNString& text, bool cLocale)
{
    CGNCurrency currency(text);
    const bool valid = ValidateDecimalText(currency.GetDecimalPortion(), cLocale);
    currency.UpdateDecimalPortion(currency.GetDecimalPortion());
    currency.GetDisplayCurrency(text);
    return valid;
}

// Takes the separators out of the amount alone, so that a code containing the same character would
// keep it.
void RemoveCurrencyThousandSeparators(CGNString& text, bool cLocale)
{
    CGNCurrency currency(text);
    CGNString amount = currency.GetDecimalPortion();
    RemoveThousandSeparators(amount, cLocale);
    currency.UpdateDecimalPortion(amount);
    currency.GetDisplayCurrency(text);
}

// ---- CKivValueStruct ----

bool CKivValueStruct::MakeCurrencyRecord()
{
    // An existing record is kept as it is, so the fields a setter does not overwrite, such as the
    // conversion date and the functional amounts, survive a change of amount or code.
    if (IsCurrencyWithRecord())
        return true;
    // A value of another kind gives up its payload first.
    Clear();
    auto* record = KivHeapNew<KivCurrencyStruct>();
    if (record == nullptr) {
        CGN_REPORT(kSource);
        return false;
    }
    // The type and the pointer are set together and only once the record exists; a failed
    // allocation leaves the value as Clear left it.
    m_value.dataType = KIV_DATA_TYPE_CURRENCY;
    m_value.u.currencyVal = record;
    return true;
}

// Converts the text by the rules of the given type. When a date or time kind refuses the text, no
// value setter has run since the clearing, and only the error is recorded.
void CKivValueStruct::SetFromString(int dataType, const CGNString& text)
{
    // The earlier payload goes first: the union word of another type is no payload.
    Clear();
    const auto type = static_cast<uint32_t>(dataType);
    int32_t number = 0;
    switch (type) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_KEYWORD:
        SetKeywordValue(OSAtoi32(text));
        break;
    case KIV_DATA_TYPE_ENUM:
        // Item numbers are unsigned; "-1" still gives all bits set.
        SetEnumValue(OSStrToUInt32(text));
        break;
    case KIV_DATA_TYPE_INTEGER:
        SetIntegerValue(OSAtoi32(text));
        break;
    case KIV_DATA_TYPE_REAL: {
        // Beyond the range of a real the text is refused, as SetRealFromString refuses it.
        const double real = OSStrToDoubleAnyPoint(text);
        if (std::isinf(real))
            SetConversionError(KIV_ERROR_BAD_REAL, text, 0);
        else
            SetRealValue(real);
        break;
    }
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
    case KIV_DATA_TYPE_ATTACH:
        // A \x01 byte stands for a line break in these kinds and is replaced before the client
        // formatting. The decimal kind below has no such step.
        Text() = text;
        Text().Replace('\x01', '\n');
        Text().ClientFormat();
        m_value.dataType = type;
        break;
    case KIV_DATA_TYPE_DECIMAL:
        Text() = text;
        Text().ClientFormat();
        m_value.dataType = type;
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        CGNString currency(text);
        currency.ClientFormat();
        // The false keeps the zero from being stored as a conversion date.
        SetCurrencyFromString(currency, 0, false);
        break;
    }
    case KIV_DATA_TYPE_TIME: {
        CGNDateTime moment;
        // Keyword tokens come first because that helper sets the value itself. A text that the
        // parser refuses may still be a raw number, which is stored unchanged as the time.
        if (TakeKeywordToken(*this, text))
            break;
        if (moment.parseDateTime(text, 0, 3))
            SetTimeValue(moment.GetValue());
        else if (ReadWholeNumber(text, number))
            SetTimeValue(number);
        else
            SetConversionError(KIV_ERROR_BAD_DATE_OR_TIME, text, 0);
        break;
    }
    case KIV_DATA_TYPE_DATE: {
        CGNDate date;
        if (TakeKeywordToken(*this, text))
            break;
        if (CGNDate::parseDate(text, date))
            SetDateValue(date.GetDateValue());
        else if (ReadWholeNumber(text, number))
            SetDateValue(number);
        else
            SetConversionError(KIV_ERROR_BAD_DATE_OR_TIME, text, 0);
        break;
    }
    case KIV_DATA_TYPE_TIME_OF_DAY: {
        CGNTime time;
        if (TakeKeywordToken(*this, text))
            break;
        if (time.parseTime(text))
            SetTimeOfDayValue(time.GetValue());
        else if (ReadWholeNumber(text, number))
            SetTimeOfDayValue(number);
        else
            SetConversionError(KIV_ERROR_BAD_DATE_OR_TIME, text, 0);
        break;
    }
    case KIV_DATA_TYPE_BITMASK:
        SetBitmaskValue(OSStrToUInt32(text));
        break;
    case KIV_DATA_TYPE_ULONG:
        SetULongValue(OSStrToUInt32(text));
        break;
    default:
        // Byte lists, coordinates and unknown types have no text form here.
        CGN_REPORT(kSource);
        break;
    }
}

// Accepts whole numbers and also real notation, whose fraction is cut toward zero: "12.7" gives 12
// and "-3.9" gives -3. A refused text is kept as a character value with the error beside it.
void CKivValueStruct::SetIntegerFromString(const CGNString& text)
{
    if (text.IsEmpty()) {
        SetNull();
        return;
    }
    const CGNString s = Trimmed(text);
    const char* end = nullptr;
    OSStrToInt32(s, &end);
    // Something stands after the integer digits, such as the ".7" of "12.7", so the whole text is
    // read again as a real.
    if (*end != '\0') {
        const double real = OSStrToDoubleAnyPoint(s, &end);
        if (end == s.CStr() || *end != '\0') {
            SetCharValue(s, true);
            SetConversionError(KIV_ERROR_NOT_A_NUMBER, s, 0);
            return;
        }
        double integral = 0;
        std::modf(real, &integral);
        // The range is tested before the cast, since casting a double outside the range of int32_t
        // is undefined. An infinity or a NaN fails the comparisons as well and ends in the range
        // error.
        if (integral >= -2147483647.0 && integral <= 2147483647.0) {
            SetIntegerValue(static_cast<int32_t>(integral));
        } else {
            SetCharValue(s, true);
            SetConversionError(KIV_ERROR_INTEGER_RANGE, s, 0);
        }
        return;
    }
    // The text was read to its end as an integer, but the first read did not ask for overflow.
    // "2147483648" is caught here.
    if (IsValidLong(s)) {
        SetIntegerValue(OSStrToInt32(s));
    } else {
        SetCharValue(s, true);
        SetConversionError(KIV_ERROR_INTEGER_RANGE, s, 0);
    }
}

void CKivValueStruct::SetULongFromString(const CGNString& text)
{
    if (text.IsEmpty()) {
        SetNull();
        return;
    }
    const char* end = nullptr;
    const uint32_t value = OSStrToUInt32(text, &end);
    // The text is not trimmed and, unlike in SetIntegerFromString, a refused text is not kept as a
    // character value.
    if (end == text.CStr() || *end != '\0') {
        SetConversionError(KIV_ERROR_NOT_A_NUMBER, text, 0);
        return;
    }
    SetULongValue(value);
}

void CKivValueStruct::SetRealFromString(const CGNString& text)
{
    if (text.IsEmpty()) {
        SetNull();
        return;
    }
    const CGNString s = Trimmed(text);
    const char* end = nullptr;
    const double real = OSStrToDoubleAnyPoint(s, &end);
    // Beyond the range of a real the number is refused: an infinity has no text that reads back.
    if (std::isinf(real)) {
        SetNull();
        SetConversionError(KIV_ERROR_BAD_REAL, s, 0);
        return;
    }
    // The number read so far is stored even when other characters follow: "12abc" gives 12
    // together with the error.
    SetRealValue(real);
    if (*end != '\0')
        SetConversionError(KIV_ERROR_BAD_REAL, s, 0);
}

void CKivValueStruct::SetDecimalFromString(const char* text)
{
    // The payload goes before the text is read, so the text must not point into this value's own
    // storage.
    Clear();
    if (text == nullptr || *text == '\0') {
        SetNull();
        return;
    }
    CGNString s = Trimmed(CGNString(text));
    CGNString decimal;
    // The order matters: the conversion expects a text without separators. "1,234.50" becomes
    // "1234.50" in the first step and is then brought to C-locale form.
    if (!AcceptDecimalText(s) || !ToCLocaleDecimal(s, decimal)) {
        SetConversionError(KIV_ERROR_BAD_DECIMAL, s, 0);
        return;
    }
    Text() = decimal;
    m_value.dataType = KIV_DATA_TYPE_DECIMAL;
}

void CKivValueStruct::SetCurrencyFromString(const char* text, int32_t conversionDate, bool setDate)
{
    // Only the old error is cleared at this point, not the value, because an existing currency
    // record is to be reused.
    ClearConversionError();
    const CGNString s = Trimmed(CGNString(text));
    if (s.IsEmpty()) {
        SetNull();
        if (m_text)
            m_text->Empty();
        return;
    }
    CGNString checked(s);
    bool valid = false;
    if (ValidateCurrencyText(checked, true)) {
        RemoveCurrencyThousandSeparators(checked, true);
        valid = true;
    } else {
        // The first check has rewritten the copy, so the regional try starts again from the
        // trimmed original.
        checked = s;
        if (ValidateCurrencyText(checked, false)) {
            RemoveCurrencyThousandSeparators(checked, false);
            valid = true;
        }
    }
    CGNCurrency currency(checked);
    CGNString code = currency.GetCodePortion();
    code.ToUpper();
    currency.UpdateCodePortion(code);
    // Nothing of the earlier payload has been changed up to here, so a refused text only adds the
    // error.
    if (!valid || !ToCLocaleCurrency(currency)) {
        SetConversionError(KIV_ERROR_BAD_CURRENCY, s, 0);
        return;
    }

    if (!MakeCurrencyRecord())
        return;
    currency.GetDisplayCurrency(Text());
    KivCurrencyStruct* record = m_value.u.currencyVal;
    // The old amount is released before its pointer is overwritten, or it would leak; the record
    // itself is reused.
    KivApiRelease(record->value);
    record->value = KivHeapStrDup(currency.GetDecimalPortion());
    KivCopyCurrencyCode(record->currencyCode, code);
    // Without setDate the record keeps the conversion date it had.
    if (setDate)
        record->conversionDate = conversionDate;
    m_value.dataType = KIV_DATA_TYPE_CURRENCY;
}

// Replaces the amount and keeps the code. A blank amount changes nothing, whereas
// SetCurrencyFromString makes the value null.
void CKivValueStruct::SetCurrencyAmount(const char* amount)
{
    const CGNString given = Trimmed(CGNString(amount));
    if (given.IsEmpty())
        return;
    // The present text is read before MakeCurrencyRecord runs, because that call clears a value of
    // another kind. Such a value starts from an empty currency, without a code.
    CGNCurrency currency(m_value.dataType == KIV_DATA_TYPE_CURRENCY ? GetTextRef().CStr() : "");
    CGNString s(given);
    bool valid = AcceptDecimalText(s);
    if (valid) {
        currency.UpdateDecimalPortion(s);
        valid = ToCLocaleCurrency(currency);
    }
    if (!valid) {
        // The error carries the amount as given, not the copy that may have lost its separators.
        SetConversionError(KIV_ERROR_BAD_CURRENCY, given, 0);
        return;
    }
    if (!MakeCurrencyRecord())
        return;
    ClearConversionError();
    currency.GetDisplayCurrency(Text());
    KivApiRelease(m_value.u.currencyVal->value);
    m_value.u.currencyVal->value = KivHeapStrDup(currency.GetDecimalPortion());
}

// Replaces the code and keeps the amount, starting from the present text as SetCurrencyAmount
// does. The record's amount is not touched.
void CKivValueStruct::SetCurrencyCode(const char* code)
{
    const CGNString s = Trimmed(CGNString(code));
    if (s.IsEmpty())
        return;
    CGNCurrency currency(m_value.dataType == KIV_DATA_TYPE_CURRENCY ? GetTextRef().CStr() : "");
    currency.UpdateCodePortion(s);
    currency.ResetDisplayBuffer();
    if (!MakeCurrencyRecord())
        return;
    ClearConversionError();
    currency.GetDisplayCurrency(Text());
    KivCopyCurrencyCode(m_value.u.currencyVal->currencyCode, s);
}

void CKivValueStruct::SetTimeFromString(const CGNString& text, int parseMode, bool keepTextOnError)
{
    CGNString s = Trimmed(text);
    if (s.IsEmpty()) {
        SetNull();
        return;
    }
    // Line breaks inside the text are removed without a blank in their place, so the parts on
    // either side are joined.
    s.Replace("\r\n", "");
    CGNDateTime moment;
    if (moment.parseDateTime(s, 0, parseMode)) {
        SetTimeValue(moment.GetValue());
        return;
    }
    int32_t number = 0;
    if (ReadWholeNumber(s, number)) {
        SetTimeValue(number);
        return;
    }
    const int status = moment.GetParseStatus();
    // A year or moment outside the supported range has its own error; any other refusal gets the
    // general one. The status is that of the parser, since the whole-number attempt reports none.
    const bool range = status == CGNDateTime::kYearOutOfRange || status == CGNDateTime::kTooEarly
        || status == CGNDateTime::kTooLate;
    if (keepTextOnError)
        SetCharValue(s, true);
    SetConversionError(range ? KIV_ERROR_BAD_DATE_TIME : KIV_ERROR_BAD_DATE_OR_TIME, s, 0);
}

void CKivValueStruct::SetTimeOfDayFromString(const CGNString& text, bool keepTextOnError)
{
    const CGNString s = Trimmed(text);
    if (s.IsEmpty()) {
        SetNull();
        return;
    }
    CGNTime time;
    if (time.parseTime(s)) {
        SetTimeOfDayValue(time.GetValue());
        return;
    }
    int32_t number = 0;
    if (ReadWholeNumber(s, number)) {
        SetTimeOfDayValue(number);
        return;
    }
    // The parser's status separates a time outside the range from text that is no time at all, as
    // in SetTimeFromString.
    const bool range = time.GetParseStatus() == CGNTime::kOutOfRange;
    if (keepTextOnError)
        SetCharValue(s, true);
    SetConversionError(range ? KIV_ERROR_BAD_TIME_OF_DAY : KIV_ERROR_BAD_DATE_OR_TIME, s, 0);
}

void CKivValueStruct::SetDateFromString(const CGNString& text, bool keepTextOnError)
{
    const CGNString s = Trimmed(text);
    if (s.IsEmpty()) {
        SetNull();
        return;
    }
    CGNDate date;
    if (CGNDate::parseDate(s, date)) {
        SetDateValue(date.GetDateValue());
        return;
    }
    int32_t number = 0;
    if (ReadWholeNumber(s, number)) {
        SetDateValue(number);
        return;
    }
    // The date object is filled by the static parser and also carries its status, which tells an
    // impossible date from unreadable text.
    const bool invalid = date.GetParseStatus() == CGNDate::kNotValid;
    if (keepTextOnError)
        SetCharValue(s, true);
    SetConversionError(invalid ? KIV_ERROR_BAD_DATE : KIV_ERROR_BAD_DATE_OR_TIME, s, 0);
}
