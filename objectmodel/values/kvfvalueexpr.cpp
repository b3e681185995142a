/*
 * Renders the held value as expression text in three forms: escaped and quoted, readable for
 * display, and escaped without the outer quotes. Each form empties out first, so a null value
 * gives an empty text, and then branches on the data type. Text is expanded before the outer
 * quotes go on, so those quotes are not escaped themselves. A currency is flattened from
 * GetCurrencyParts and a loop over its functional currencies, with a different layout in each
 * form. The unquoted form builds texts and currencies itself and hands the other types to
 * GetExpressionText.
 */
#include <memory>

#include "objectmodel/values/kvflimit.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/ncmn/gndatetime.h"

namespace {

// Closes a part of a currency's text. An empty amount or code still leaves its mark, so the parts
// after it keep their positions.
constexpr char kPartEnd = 0x04;

bool IsQuotedText(uint32_t type)
{
    return KivValueHoldsText(type) || type == KIV_DATA_TYPE_ATTACH;
}

CGNString Quoted(const CGNString& text)
{
    CGNString out("\"");
    out += text;
    out += "\"";
    return out;
}

// A real with "." as its point whatever the region.
void RealLiteral(CGNString& out, double value, uint32_t precision)
{
    // A value formatted as 2,5 comes out as 2.5.
    FormatKivReal(out, value, precision, true);
    out.Replace(',', '.');
}

} // namespace

void CKivValueStruct::GetExpressionText(CGNString& out) const
{
    out.Empty();
    const uint32_t type = m_value.dataType;
    if (type == KIV_DATA_TYPE_NULL)
        return;
    if (IsQuotedText(type)) {
        out = Quoted(ExpandSpecials(GetCharValue()));
        return;
    }
    switch (type) {
    // These kinds are read through intVal and printed as bare signed numbers, without the date
    // formatting or quotes of the display form.
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_TIME_OF_DAY:
    case KIV_DATA_TYPE_DATE:
        out.sprintf("%d", m_value.u.intVal);
        break;
    case KIV_DATA_TYPE_ENUM:
        out.sprintf("%u", m_value.u.enumVal);
        break;
    case KIV_DATA_TYPE_REAL:
        RealLiteral(out, m_value.u.realVal, 15);
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        CGNString amount;
        CGNString code;
        int32_t date = 0;
        GetCurrencyParts(amount, code, date);
        CGNString text;
        // With "^" for kPartEnd, 12.50 USD with date 0 and no functional currencies gives
        // "12.50^USD^0^0^". One functional amount of 11.00 EUR makes the end "^1^11.00^EUR^".
        text.sprintf("%s%c%s%c%d%c", amount.CStr(), kPartEnd, code.CStr(), kPartEnd, date, kPartEnd);
        const KivCurrencyStruct* record = m_value.u.currencyVal;
        // A missing record or list counts as zero items, so the loop below never reaches through a
        // null pointer.
        const uint32_t count = record != nullptr && record->funcList.funcCurrencyList != nullptr ? record->funcList.numItems : 0;
        text.AppendFormat("%u%c", count, kPartEnd);
        for (uint32_t i = 0; i < count; ++i) {
            const KivFuncCurrencyStruct& func = record->funcList.funcCurrencyList[i];
            // At most three characters of the code are read, so it needs no terminator after the
            // third. A null amount becomes an empty part.
            text.AppendFormat("%s%c%.3s%c", func.value != nullptr ? func.value : "", kPartEnd, func.currencyCode, kPartEnd);
        }
        out = Quoted(ExpandSpecials(text.CStr()));
        break;
    }
    default:
        out = "TODO:";
        break;
    }
}

// limit may be null; it serves only to find the name of an enumeration value. Times and dates are
// quoted as formatted text here, and an enumeration is quoted even when only its number is known.
void CKivValueStruct::GetExpressionTextForDisplay(CGNString& out, const CKivFieldLimit* limit) const
{
    out.Empty();
    const uint32_t type = m_value.dataType;
    switch (type) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
    case KIV_DATA_TYPE_ATTACH: {
        CGNString text = ExpandQuotes(GetCharValue(), '"');
        // Line feeds become spaces to keep the text on one line. Carriage returns do too, except
        // in attachments.
        text.Replace('\n', ' ');
        if (type != KIV_DATA_TYPE_ATTACH)
            text.Replace('\r', ' ');
        out = Quoted(text);
        break;
    }
    case KIV_DATA_TYPE_DECIMAL:
        out = GetCharValue();
        break;
    case KIV_DATA_TYPE_INTEGER:
        out.sprintf("%d", m_value.u.intVal);
        break;
    case KIV_DATA_TYPE_TIME: {
        CGNDateTime moment(m_value.u.timeVal);
        moment.FormatForDisplay(1);
        out = Quoted(moment.GetFormattedText());
        break;
    }
    case KIV_DATA_TYPE_TIME_OF_DAY: {
        CGNTime time(m_value.u.timeOfDayVal);
        time.FormatForDisplay();
        out = Quoted(time.GetFormattedText());
        break;
    }
    case KIV_DATA_TYPE_DATE: {
        CGNDate date(m_value.u.dateVal);
        date.FormatForDisplay(3);
        CGNString text;
        date.GetDisplayBuffer(text);
        out = Quoted(text);
        break;
    }
    case KIV_DATA_TYPE_ENUM: {
        // The list made by the limit is owned here and released at the end of this case, after
        // name has been used.
        const std::unique_ptr<CKivEnumValueList> items(limit != nullptr ? limit->CreateEnumValueList() : nullptr);
        bool found = false;
        const char* name = items != nullptr ? items->GetNameByValue(m_value.u.enumVal, &found) : nullptr;
        // Without a limit, or with a value the list does not name, the number stands in: 3 is
        // shown as "3", quotes included.
        if (found && name != nullptr) {
            out = Quoted(ExpandQuotes(name, '"'));
        } else {
            CGNString number;
            number.sprintf("%u", m_value.u.enumVal);
            out = Quoted(number);
        }
        break;
    }
    case KIV_DATA_TYPE_REAL:
        RealLiteral(out, m_value.u.realVal, KIV_NO_PRECISION);
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        CGNString amount;
        CGNString code;
        int32_t date = 0;
        GetCurrencyParts(amount, code, date);
        const KivCurrencyStruct* record = m_value.u.currencyVal;
        const uint32_t count = record != nullptr && record->funcList.funcCurrencyList != nullptr ? record->funcList.numItems : 0;
        CGNString text;
        text.sprintf("%s %s %d %u", amount.CStr(), code.CStr(), date, count);
        for (uint32_t i = 0; i < count; ++i) {
            const KivFuncCurrencyStruct& func = record->funcList.funcCurrencyList[i];
            // An empty amount is printed as one space between its two separators, so a lone EUR
            // entry adds three spaces and then the code.
            const bool empty = func.value == nullptr || *func.value == '\0';
            text.AppendFormat(" %s %.3s", empty ? " " : func.value, func.currencyCode);
        }
        out = Quoted(text);
        break;
    }
    default:
        out = "TODO:";
        break;
    }
}

void CKivValueStruct::GetExpressionTextUnquoted(CGNString& out) const
{
    out.Empty();
    const uint32_t type = m_value.dataType;
    if (type == KIV_DATA_TYPE_NULL)
        return;
    if (IsQuotedText(type)) {
        // The quotes inside the text are escaped by the expansion and restored below; decimal and
        // attachment texts keep the expansion as it is.
        out = ExpandSpecials(GetCharValue());
        // Outside quotes a quote needs no escape.
        if (type != KIV_DATA_TYPE_DECIMAL && type != KIV_DATA_TYPE_ATTACH)
            out.Replace("\\\"", "\"");
        return;
    }
    if (type == KIV_DATA_TYPE_CURRENCY) {
        CGNString amount;
        CGNString code;
        int32_t date = 0;
        GetCurrencyParts(amount, code, date);
        const KivCurrencyStruct* record = m_value.u.currencyVal;
        const uint32_t count = record != nullptr && record->funcList.funcCurrencyList != nullptr ? record->funcList.numItems : 0;
        CGNString text;
        // Only the first three parts end in kPartEnd here. The count and the functional currencies
        // are set apart by spaces, and a single kPartEnd closes the whole: "12.50^USD^0^0 ^" when
        // there are none.
        text.sprintf("%s%c%s%c%d%c%u ", amount.CStr(), kPartEnd, code.CStr(), kPartEnd, date, kPartEnd, count);
        for (uint32_t i = 0; i < count; ++i) {
            const KivFuncCurrencyStruct& func = record->funcList.funcCurrencyList[i];
            const bool empty = func.value == nullptr || *func.value == '\0';
            text.AppendFormat(" %s %.3s", empty ? " " : func.value, func.currencyCode);
        }
        text += kPartEnd;
        out = ExpandSpecials(text.CStr());
        return;
    }
    // The types left over get no quotes from GetExpressionText, so its result can be used
    // unchanged.
    GetExpressionText(out);
}
