// The text forms of a typed value: the display text, the qualifier text and the encoded text
// that definition texts store, with its reader.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvfdecode.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/values/kvfdecimal.h"
#include "objectmodel/values/kvffunccurr.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcopy_util.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/kivresult.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gndatetime.h"
#include "platform/ncmn/gndecimal.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/lclocale.h"
#include "platform/ncmn/osutil.h"

namespace {

// Writes a typed value as text in three forms and reads one of them back. The type code selects
// the union member or the held string; display and qualifier texts use the regional decimal symbol
// for reals, while the encoded text uses the C locale so that it reads the same everywhere. An
// encoded value is its type number followed by fields set apart by backslashes, with character
// data preceded by its length. EncodeText and DecodeText must agree on the order of these fields.
// The reader clears the value first and clears it again on failure, so no half-read value remains.
const char* const kSource = "kvfvalue";

// One row of the keyword table. The table is searched from its start, so the rows need not be
// sorted by code.
struct Keyword {
    int32_t code;
    const char* name;
};

// In their stored order; the codes are unique.
const Keyword kKeywords[] = {
    {0, "DEFAULT"},
    {1, "USER"},
    {2, "TIMESTAMP"},
    {3, "TIME"},
    {4, "DATE"},
    {5, "SCHEMA"},
    {6, "SERVER"},
    {7, "WEEKDAY"},
    {8, "GROUPS"},
    {9, "OPERATION"},
    {10, "HARDWARE"},
    {11, "OS"},
    {12, "DATABASE"},
    {13, "LASTID"},
    {14, "LASTCOUNT"},
    {15, "VERSION"},
    {16, "VUI"},
    {-1, "NULL"},
    {17, "GUIDETEXT"},
    {18, "FIELDHELP"},
    {19, "GUIDE"},
    {20, "APPLICATION"},
    {21, "LOCALE"},
    {24, "ROWSELECTED"},
    {22, "CLIENT-TYPE"},
    {23, "SCHEMA-ALIAS"},
    {25, "ROWCHANGED"},
    {26, "BROWSER"},
    {27, "VUI-TYPE"},
    {28, "TCPPORT"},
    {29, "HOMEURL"},
    {30, "ROLES"},
    {31, "EVENTTYPE"},
    {32, "EVENTSRCWINID"},
    {33, "CURRENTWINID"},
    {34, "LASTOPENEDWINID"},
    {35, "INBULKTRANSACTION"},
    {36, "FIELDID"},
    {37, "FIELDNAME"},
    {38, "FIELDLABEL"},
    {39, "SERVERTIMESTAMP"},
    {40, "GROUPIDS"},
    {41, "EVENTDATA"},
    {46, "NO"},
    {42, "ERRNO"},
    {43, "ERRMSG"},
    {44, "ERRAPPENDMSG"},
};

// The C form of a real with the regional decimal symbol.
CGNString Regional(const CGNString& number)
{
    CGNString out(number);
    CLCLocale::RegionalizeDecimalSeparator(out);
    return out;
}

// The decimal text rounded or padded to places fraction digits (-1: as it is).
CGNString WithPlaces(const CGNString& text, int places)
{
    // The text must be in C-locale form, since the decimal point is looked for as '.'.
    if (places < 0)
        return text;
    CGNString out(text);
    const char* point = std::strrchr(text, '.');
    if (point == nullptr) {
        // A whole number gets a point first: "12" with two places becomes "12." and then "12.00".
        // The pointer is moved into the copy because the original has no point to refer to.
        out += ".";
        point = out.CStr() + out.GetLength() - 1;
    }
    // The digits are counted before any zero is appended, as appending may move the buffer that
    // the pointer refers to.
    const int digits = static_cast<int>(std::strlen(point + 1));
    if (digits < places) {
        for (int i = digits; i < places; ++i)
            out += '0';
    } else if (digits > places) {
        KivValueStruct value{};
        value.dataType = KIV_DATA_TYPE_DECIMAL;
        // The value only borrows the text and is never freed here; the cast is needed because the
        // record field is not const. The rounded result belongs to the holder, which frees it.
        value.u.decimalVal = const_cast<char*>(text.CStr());
        CKivApiResult<KivValueStruct, ClientApiFreeValue> rounded;
        // If the rounding fails, the text is returned with all its digits.
        if (DecimalRound(&value, static_cast<uint32_t>(places), rounded.Get()) == 0)
            out = rounded->u.decimalVal;
    }
    return out;
}

// Writes a backslash, the length, a backslash and the text: "abc" becomes \3\abc. The length lets
// the text contain backslashes itself. No separator is added at the end, because the next field
// starts with its own.
void AppendCounted(CGNString& out, const char* text)
{
    out.AppendFormat("\\%d\\%s", ClientApiStrLen(text), text != nullptr ? text : "");
}

// A counted text, then one backslash when it stands there.
bool ReadCountedText(CKivTextCursor& cursor, CGNString& out)
{
    const std::string_view text = cursor.ReadCounted();
    // A failed read leaves the output unchanged and the cursor failed, so several reads can follow
    // one another and be tested once at the end.
    if (!cursor.IsOk())
        return false;
    out = KivTextOf(text);
    cursor.Skip('\\');
    return true;
}

// Whether a backslash ends the field at the cursor: a value's last field may end the text
// without one.
bool HasSeparator(const CKivTextCursor& cursor)
{
    return cursor.GetRest().find('\\') != std::string_view::npos;
}

}  // namespace

// ---- free functions ----

const char* GetKeywordName(int32_t code)
{
    // An unlisted code gives null, which GetDisplayText turns into an empty text. The names are
    // literals and are not to be freed.
    for (const Keyword& keyword : kKeywords) {
        if (keyword.code == code)
            return keyword.name;
    }
    return nullptr;
}

// Formats with a fixed number of fraction digits, or in the 'g' form when general is set and the
// value is very large or very small. Without a precision, trailing zeros are removed from the
// fixed form.
void FormatKivReal(CGNString& out, double value, uint32_t precision, bool general)
{
    const bool given = precision != KIV_NO_PRECISION;
    const int digits = given ? static_cast<int>(std::min<uint32_t>(precision, 64)) : -1;
    // Zero is not tiny and stays in the fixed form. A value such as 0.0000001 would show as
    // 0.000000 with six digits and lose all its information.
    const bool tiny = (value > 0 && value < 0.000001) || (value < 0 && value > -0.000001);
    if (general && (tiny || value > 999999999.0 || value < -999999999.0)) {
        // In the 'g' form the precision counts all significant digits, not just those after the
        // point, hence the extra one: six fraction digits ask for seven.
        out = Regional(OSFormatReal(value, 'g', given ? digits + 1 : -1));
        return;
    }
    CGNString fixed = OSFormatReal(value, 'f', digits);
    // The zeros are cut only when a point exists, and the loop stops there at the latest. Without
    // this test "100" would lose its zeros; "2.500000" becomes "2.5".
    if (!given && fixed.Find('.') >= 0) {
        int length = fixed.GetLength();
        while (fixed.CStr()[length - 1] == '0')
            --length;
        fixed.LeftStringInBytes(length);
    }
    // The regional symbol is put in last, because the search above looks for '.'.
    out = Regional(fixed);
}

void FormatDecimalForDisplay(const CGNString& text, int precision, CGNString& out, bool group)
{
    // The places are settled on the C-locale text, before the conversion brings in regional
    // symbols. If the conversion fails, the output is not touched; GetDisplayText has emptied it
    // beforehand.
    CGNDecimal decimal(WithPlaces(text, precision));
    if (decimal.ConvertToRegionalLocale(group ? 1 : 0))
        decimal.GetDisplayBuffer(out);
}

void FormatCurrencyForDisplay(const CGNString& text, int precision, CGNString& out, bool group)
{
    CGNCurrency currency(text);
    // A currency that has only a code is left alone. Padding an empty amount to two places would
    // make it ".00".
    if (!currency.GetDecimalPortion().IsEmpty())
        currency.UpdateDecimalPortion(WithPlaces(currency.GetDecimalPortion(), precision));
    if (currency.FormatCurrencyToRegional(group ? 1 : 0))
        currency.GetDisplayCurrency(out);
}

void KivSplitCurrencyText(const CGNString& text, CGNString& amount, CGNString& code)
{
    const CGNCurrency currency(text);
    amount = currency.GetDecimalPortion();
    code = currency.GetCodePortion();
}

// ---- CKivValueStruct ----

void CKivValueStruct::GetDisplayText(CGNString& out) const
{
    out.Empty();
    const uint32_t type = m_value.dataType;
    switch (type) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_KEYWORD:
        // An unlisted keyword code leaves the text empty.
        if (const char* name = GetKeywordName(m_value.u.keyNum))
            out.sprintf("$%s$", name);
        break;
    case KIV_DATA_TYPE_INTEGER:
        out.sprintf("%d", m_value.u.intVal);
        break;
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        // The three kinds are read through the same unsigned word of the union.
        out.sprintf("%u", m_value.u.ulongVal);
        break;
    case KIV_DATA_TYPE_REAL:
        // A negative precision means that none was set, and six digits are used. The general form
        // is allowed here, unlike in GetRealText, where a large number stays written out.
        FormatKivReal(out, m_value.u.realVal, m_precision < 0 ? 6 : static_cast<uint32_t>(m_precision), true);
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_ATTACH:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        out = GetTextRef();
        break;
    case KIV_DATA_TYPE_TIME: {
        CGNDateTime moment(m_value.u.timeVal);
        moment.FormatForDisplay(m_dateTimeMode);
        out = moment.GetFormattedText();
        break;
    }
    case KIV_DATA_TYPE_DATE: {
        CGNDate date(m_value.u.dateVal);
        date.FormatForDisplay(m_dateTimeMode);
        date.GetDisplayBuffer(out);
        break;
    }
    case KIV_DATA_TYPE_TIME_OF_DAY: {
        CGNTime time(m_value.u.timeOfDayVal);
        time.FormatForDisplay();
        out = time.GetFormattedText();
        break;
    }
    case KIV_DATA_TYPE_DECIMAL:
        // Without a held string the text stays empty. The digits are grouped in the display text
        // only; the stored text has no separators.
        if (m_text)
            FormatDecimalForDisplay(*m_text, m_precision, out, true);
        break;
    case KIV_DATA_TYPE_CURRENCY:
        if (m_text)
            FormatCurrencyForDisplay(*m_text, m_precision, out, true);
        break;
    default:
        CGN_REPORT(kSource);
        break;
    }
}

void CKivValueStruct::GetRealText(CGNString& out) const
{
    FormatKivReal(out, m_value.u.realVal, m_precision < 0 ? 6 : static_cast<uint32_t>(m_precision), false);
}

void CKivValueStruct::GetQualifierText(CGNString& out) const
{
    out.Empty();
    switch (m_value.dataType) {
    case KIV_DATA_TYPE_NULL:
        out = "$NULL$";
        break;
    case KIV_DATA_TYPE_KEYWORD:
        // Keywords are written by code here and not by name: code 2 gives $-2$, while the display
        // text shows $TIMESTAMP$.
        out.sprintf("$-%d$", m_value.u.keyNum);
        break;
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        // Dates and times are written as their raw numbers, read through the signed word of the
        // union.
        out.sprintf("%d", m_value.u.intVal);
        break;
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        out.sprintf("%u", m_value.u.ulongVal);
        break;
    case KIV_DATA_TYPE_REAL:
        // The value's own precision plays no part here; the fraction has six digits.
        out = Regional(OSFormatReal(m_value.u.realVal, 'f', 6));
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_ATTACH:
    case KIV_DATA_TYPE_CURRENCY:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        out = "\"";
        out += GetTextRef();
        out += "\"";
        break;
    default:
        CGN_REPORT(kSource);
        out = "TODO";
        break;
    }
}

// Writes the type number and then the fields of the value, each led by a backslash. When the
// result is false, the output holds the type number alone.
bool CKivValueStruct::EncodeText(CGNString& out) const
{
    const uint32_t type = m_value.dataType;
    out.sprintf("%u", type);
    switch (type) {
    case KIV_DATA_TYPE_NULL:
        break;
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        out.AppendFormat("\\%d", m_value.u.intVal);
        break;
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        out.AppendFormat("\\%u", m_value.u.ulongVal);
        break;
    case KIV_DATA_TYPE_REAL:
        // Stored numbers are the C locale's, with every digit that reading back needs.
        out += "\\";
        out += OSFormatRealRoundTrip(m_value.u.realVal);
        break;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_ATTACH:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        // The length in front lets this text hold backslashes, which would otherwise end the field
        // early for the reader.
        AppendCounted(out, GetCharValue());
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        // The layout the reader takes: an unused number, amount, code, conversion date,
        // count, every functional amount with its code, and a closing unused number.
        CGNString amount;
        CGNString code;
        // The amount and code come from the held text, while the date and functional amounts exist
        // only in the record. For "12.50" with code USD and no functional amounts, the fields are
        // \0\5\12.50\3\USD\0\0\0.
        KivSplitCurrencyText(GetTextRef(), amount, code);
        const KivCurrencyStruct* record = m_value.u.currencyVal;
        // Without a record the count and the date are written as zero, so the reader still finds
        // every field in its place.
        const uint32_t count = record != nullptr ? record->funcList.numItems : 0;
        out += "\\0";
        AppendCounted(out, amount);
        // The code as a record holds it: at most three bytes.
        AppendCounted(out, CGNString(code, KIV_CURRENCY_CODE_SIZE - 1));
        out.AppendFormat("\\%d\\%u", record != nullptr ? record->conversionDate : 0, count);
        for (uint32_t i = 0; i < count && record->funcList.funcCurrencyList != nullptr; ++i) {
            const KivFuncCurrencyStruct& entry = record->funcList.funcCurrencyList[i];
            AppendCounted(out, entry.value);
            AppendCounted(out, CGNString(entry.currencyCode, KIV_CURRENCY_CODE_SIZE - 1));
        }
        out += "\\0";
        break;
    }
    default:
        // Byte lists and coordinates have text forms of their own.
        CGN_REPORT(kSource);
        return false;
    }
    return true;
}

bool CKivValueStruct::DecodeText(char** cursor, CKivStatusList* status)
{
    if (cursor == nullptr || *cursor == nullptr) {
        CKivTextCursor none(nullptr);
        // A null position is handled as a failed cursor, so the value is cleared and the status
        // reported in the same way as for malformed text.
        none.Fail();
        return DecodeText(none, status);
    }
    return KivReadAt<KivCursorEnd::kWhereStoppedNullWhenEnded>(
        cursor, [&](CKivTextCursor& text, bool* endsText) { return DecodeText(text, status, endsText); });
}

// Reads the type number, then the fields that EncodeText writes for that type, and leaves the
// cursor behind the value. A failure clears the value, adds a status if a list was given and fails
// the cursor.
bool CKivValueStruct::DecodeText(CKivTextCursor& cursor, CKivStatusList* status, bool* endsText)
{
    // Whatever the value held goes first, so that no union word of another type is freed.
    Clear();
    auto fail = [this, status, &cursor]() {
        Clear();
        if (status != nullptr)
            status->AddStatus(KIV_DEF_MALFORMED_VALUE, 2);
        return cursor.Fail();
    };
    // Past the backslash after the value's last field; a value that ends the text has none.
    auto endValue = [&cursor, endsText]() {
        // The search for a separator must come before the skip, which moves the cursor past the
        // very character looked for.
        if (!HasSeparator(cursor) && endsText != nullptr)
            *endsText = true;
        cursor.SkipPastOrEnd();
        return true;
    };
    if (endsText != nullptr)
        *endsText = false;
    if (!cursor.IsOk())
        return fail();
    const uint32_t type = cursor.ReadUInt32();
    // Nothing follows the type number. Only a null value has no fields and may end here.
    if (!HasSeparator(cursor)) {
        if (type != KIV_DATA_TYPE_NULL)
            return fail();
        return endValue();
    }
    cursor.SkipPast();
    if (type == KIV_DATA_TYPE_NULL)
        return true;
    // The type is checked before any field is read, so an unknown number never reaches the switch.
    if (!KivIsValueType(type)) {
        CGN_REPORT(kSource);
        return fail();
    }

    switch (type) {
    case KIV_DATA_TYPE_KEYWORD:
        SetKeywordValue(cursor.ReadInt32());
        break;
    case KIV_DATA_TYPE_INTEGER:
        SetIntegerValue(cursor.ReadInt32());
        break;
    case KIV_DATA_TYPE_ENUM:
        SetEnumValue(cursor.ReadUInt32());
        break;
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
        // The three kinds share the signed word of the union, so the type and the number are set
        // directly.
        m_value.dataType = type;
        m_value.u.intVal = cursor.ReadInt32();
        break;
    case KIV_DATA_TYPE_BITMASK:
        SetBitmaskValue(cursor.ReadUInt32());
        break;
    case KIV_DATA_TYPE_ULONG:
        SetULongValue(cursor.ReadUInt32());
        break;
    case KIV_DATA_TYPE_REAL: {
        // A real written by another writer may end without its backslash.
        const double real = cursor.ReadReal(CLCGlobalLocale::Instance()->GetDecimalSymbol());
        // The cursor is tested before the value is set, so a text that is no number leaves nothing
        // behind.
        if (!cursor.IsOk())
            return fail();
        cursor.Skip('\\');
        SetRealValue(real);
        // Returns directly, because the optional backslash has already been taken; endValue would
        // skip the field that follows.
        return true;
    }
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_ATTACH:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY: {
        CGNString text;
        if (!ReadCountedText(cursor, text))
            return fail();
        if (type == KIV_DATA_TYPE_ATTACH)
            text.Replace('\x01', '\n');
        text.ClientFormat();
        Text() = text;
        m_value.dataType = type;
        // ReadCountedText has already taken the closing backslash, so endValue must not run and
        // swallow the next field.
        return true;
    }
    case KIV_DATA_TYPE_CURRENCY: {
        CGNString amount;
        CGNString code;
        // The first number is unused but has to be passed over to reach the amount.
        cursor.ReadInt32Field();
        // The results of these reads are not tested one by one; a failed cursor stays failed and
        // is caught with the count below.
        ReadCountedText(cursor, amount);
        ReadCountedText(cursor, code);
        const int32_t date = cursor.ReadInt32Field();
        // The amount is a number and the code letters: the value's text joins them, and they
        // must come apart again as they were.
        if (!KivCurrencyPartsComeApart(amount, code))
            return fail();
        // Each functional amount takes at least four backslashes of the text.
        const size_t left = cursor.GetLeft();
        const int32_t count = cursor.ReadInt32();
        // The count is checked against the text that remains before anything is allocated. With 40
        // bytes left at most 10 entries are possible, so a huge count in a short text is refused.
        if (!cursor.IsOk() || count < 0 || static_cast<size_t>(count) > left / 4 || !cursor.SkipPast())
            return fail();
        if (!MakeCurrencyRecord())
            return fail();
        KivCurrencyStruct* record = m_value.u.currencyVal;
        if (!KivDupText(record->value, amount))
            return fail();
        KivCopyCurrencyCode(record->currencyCode, code);
        record->conversionDate = date;
        if (count > 0) {
            auto* entries = KivHeapNewArray<KivFuncCurrencyStruct>(static_cast<size_t>(count));
            if (entries == nullptr)
                return fail();
            // The array joins the record before its entries are filled, so that clearing the value
            // after a failed entry reaches the array through the record.
            record->funcList.funcCurrencyList = entries;
            record->funcList.numItems = static_cast<uint32_t>(count);
            for (int32_t i = 0; i < count; ++i) {
                CGNString entryAmount;
                CGNString entryCode;
                if (!ReadCountedText(cursor, entryAmount) || !ReadCountedText(cursor, entryCode))
                    return fail();
                // An empty functional amount gets no copy; its pointer stays as the allocation
                // left it.
                if (!entryAmount.IsEmpty() && !KivDupText(entries[i].value, entryAmount))
                    return fail();
                KivCopyCurrencyCode(entries[i].currencyCode, entryCode);
            }
        }
        // With both parts empty the text must be empty too, not the single blank that joining them
        // would give.
        if (!amount.IsEmpty() || !code.IsEmpty()) {
            // The text takes the code as the record holds it (at most three bytes), so that
            // both say the same.
            CGNCurrency currency(amount + " " + record->currencyCode);
            currency.GetDisplayCurrency(Text());
            Text().ClientFormat();
        } else {
            Text().Empty();
        }
        break;
    }
    default:
        // Byte lists and coordinates are read by their own readers; the field is skipped.
        CGN_REPORT(kSource);
        break;
    }
    // For a currency this passes the closing unused number; for the numeric kinds it passes the
    // backslash after their only field.
    return endValue();
}
