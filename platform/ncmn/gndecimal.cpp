/*
 * Reads decimal number texts into a sign, integer digits and fraction digits and writes them back
 * with other symbols, so values are handled as text and never pass through floating point.
 * ReadPlain does the parsing throughout, and Write lays out the result of both locale conversions.
 * Those conversions start from the original text, while ApplyExponent starts from the display
 * buffer, so a text with a regional point must go through ConvertToCLocale first. The currency
 * class splits off a letter code, hands the amount to a temporary decimal and rebuilds its display
 * text from the two parts.
 */
#include "platform/ncmn/gndecimal.h"

#include <cstring>
#include <string>

#include "platform/ncmn/lclocale.h"

namespace {

// Digits stay exactly as typed, zeros included. hasPoint is kept apart from fraction so that "5."
// is written back with its point.
struct PlainNumber {
    bool negative = false;
    bool hasPoint = false;
    std::string integer;
    std::string fraction;
};

// Bounds the zeros that one ApplyExponent call can add to 1000.
constexpr int kMaxExponent = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An empty symbol matches nowhere, which is how ReadPlain is told to accept no separators.
bool StartsWith(const char* p, const std::string& what)
{
    return !what.empty() && std::strncmp(p, what.c_str(), what.size()) == 0;
}

// Reads a plain number (see CGNDecimal::ConvertToCLocale). A non-empty
// separator may stand between integer digits and is dropped.
bool ReadPlain(const char* text, const std::string& point, const std::string& separator, PlainNumber& out)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool signed_ = false;
    if (*p == '-' || *p == '+') {
        out.negative = *p == '-';
        signed_ = true;
        ++p;
    }
    for (;;) {
        if (IsDigit(*p)) {
            // A separator counts only between two digits: "1,234" gives 1234, while "1,,2" ends
            // the loop at the first comma and fails the final test. Group lengths are not checked,
            // so "1,2" gives 12.
            out.integer += *p++;
        } else if (!out.integer.empty() && StartsWith(p, separator) && IsDigit(p[separator.size()])) {
            p += separator.size();
        } else {
            break;
        }
    }
    if (StartsWith(p, point)) {
        out.hasPoint = true;
        p += point.size();
        while (IsDigit(*p))
            out.fraction += *p++;
    }
    // "5-" is negative, but in "-5-" the last minus stays unread and the text is refused.
    if (*p == '-' && !signed_) {
        out.negative = true;
        ++p;
    }
    while (IsBlank(*p))
        ++p;
    // Any leftover character refuses the text, and so does a point without digits. out may be
    // partly filled by then, so callers must not use it after a failure.
    return *p == '\0' && (!out.integer.empty() || !out.fraction.empty());
}

std::string Group(const std::string& digits, const std::string& separator)
{
    if (separator.empty())
        return digits;
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits still to be written are a multiple of three: for
        // 1234567 that is at i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

std::string Write(const PlainNumber& number, const std::string& point, const std::string& separator,
                  bool zeroBeforePoint)
{
    std::string out = number.negative ? "-" : "";
    out += Group(number.integer, separator);
    if (number.integer.empty() && zeroBeforePoint && number.hasPoint)
        out += '0';
    if (number.hasPoint) {
        out += point;
        out += number.fraction;
    }
    return out;
}

}  // namespace

CGNDecimal::CGNDecimal(const char* text) : m_text(text), m_display(text) {}

int CGNDecimal::ConvertToCLocale(int group)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    const std::string regional = locale.GetDecimalSymbol().CStr();
    // The regional symbol wins if it occurs at all. With "," as that symbol, "1.5" is read with
    // ".", while "1.234,5" is read with "," and refused at its ".".
    const std::string point = m_text.StrStr(regional.c_str()) != nullptr ? regional : ".";
    PlainNumber number;
    if (!ReadPlain(m_text, point, "", number))
        return 0;
    m_display = Write(number, ".", group != 0 ? "," : "", false).c_str();
    return 1;
}

int CGNDecimal::ConvertToRegionalLocale(int group)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    PlainNumber number;
    // The text must be in C form here: "," is dropped as a separator, so "1,5" is read as 15.
    if (!ReadPlain(m_text, ".", ",", number))
        return 0;
    const std::string separator = group != 0 ? locale.GetThousandSeparator().CStr() : "";
    m_display = Write(number, locale.GetDecimalSymbol().CStr(), separator, true).c_str();
    return 1;
}

int CGNDecimal::ApplyExponent(int exponent)
{
    PlainNumber number;
    // Since the display buffer is both input and output, calls add up: 2 and then -1 multiply by
    // ten in all. A grouped buffer is refused because no separator is accepted.
    if (exponent > kMaxExponent || exponent < -kMaxExponent || !ReadPlain(m_display, ".", "", number))
        return 0;
    // For "12.345" the digits are 12345 and the point stands at 2. Exponent 2 moves it to 4,
    // giving 1234.5. Exponent 5 moves it to 7, so two zeros are appended, giving 1234500. Exponent
    // -3 moves it to -1, so one zero is inserted in front, giving 0.012345.
    std::string digits = number.integer + number.fraction;
    // Position of the point within digits after the shift, kept inside.
    long long point = static_cast<long long>(number.integer.size()) + exponent;
    if (point > static_cast<long long>(digits.size()))
        digits.append(static_cast<size_t>(point - static_cast<long long>(digits.size())), '0');
    if (point < 0) {
        digits.insert(0, static_cast<size_t>(-point), '0');
        point = 0;
    }
    std::string integer = digits.substr(0, static_cast<size_t>(point));
    const std::string fraction = digits.substr(static_cast<size_t>(point));
    const size_t first = integer.find_first_not_of('0');
    integer = first == std::string::npos ? "0" : integer.substr(first);
    std::string out = number.negative ? "-" : "";
    out += integer;
    if (!fraction.empty())
        out += "." + fraction;
    m_display = out.c_str();
    return 1;
}

bool CGNDecimal::Compare(const char* left, const char* right, int& order)
{
    PlainNumber x;
    PlainNumber y;
    if (left == nullptr || right == nullptr || !ReadPlain(left, ".", "", x) || !ReadPlain(right, ".", "", y))
        return false;
    for (PlainNumber* number : {&x, &y}) {
        // Stripping outer zeros makes "007.50" and "7.5" the same digits. In an all-zero part the
        // search returns npos: the first erase then clears everything, and in the second npos + 1
        // wraps to 0, which also clears everything.
        number->integer.erase(0, number->integer.find_first_not_of('0'));
        number->fraction.erase(number->fraction.find_last_not_of('0') + 1);
        // Zero has no sign.
        if (number->integer.empty() && number->fraction.empty())
            number->negative = false;
    }
    int magnitude = 0;
    // Without leading zeros the longer integer part is the larger. With equal lengths the points
    // line up, so comparing the joined digits as text is exact: 12.5 against 12.45 compares "125"
    // with "1245" and gives 1.
    if (x.integer.size() != y.integer.size()) {
        magnitude = x.integer.size() < y.integer.size() ? -1 : 1;
    } else {
        const int digits = (x.integer + x.fraction).compare(y.integer + y.fraction);
        magnitude = (digits > 0) - (digits < 0);
    }
    // Different signs settle the order alone. For two negatives the magnitude is reversed, so -3
    // comes before -2.
    if (x.negative != y.negative)
        order = x.negative ? -1 : 1;
    else
        order = x.negative ? -magnitude : magnitude;
    return true;
}

CGNString CGNDecimal::GetRegionalDecimalSymbol() { return CLCGlobalLocale::Instance()->GetDecimalSymbol(); }

CGNString CGNDecimal::GetRegionalThousandSeparator() { return CLCGlobalLocale::Instance()->GetThousandSeparator(); }

// ---- CGNCurrency ----

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

CGNCurrency::CGNCurrency(const char* text)
{
    const std::string whole = Trimmed(text != nullptr ? text : "");
    size_t lead = 0;
    while (lead < whole.size() && IsLetter(whole[lead]))
        ++lead;
    size_t trail = whole.size();
    while (trail > 0 && IsLetter(whole[trail - 1]))
        --trail;
    // Letters in front take precedence over letters behind, and a text of letters alone is all
    // code with an empty amount. The amount is not checked here; a bad one shows up as a 0 from
    // the Format methods.
    if (lead > 0) {
        m_code = whole.substr(0, lead).c_str();
        m_amount = Trimmed(whole.substr(lead)).c_str();
    } else if (trail < whole.size()) {
        m_code = whole.substr(trail).c_str();
        m_amount = Trimmed(whole.substr(0, trail)).c_str();
    } else {
        m_amount = whole.c_str();
    }
    ResetDisplayBuffer();
}

void CGNCurrency::UpdateDecimalPortion(const char* amount)
{
    m_amount = Trimmed(amount != nullptr ? amount : "").c_str();
    ResetDisplayBuffer();
}

void CGNCurrency::UpdateCodePortion(const char* code)
{
    m_code = Trimmed(code != nullptr ? code : "").c_str();
    ResetDisplayBuffer();
}

int CGNCurrency::FormatCurrencyToCLocale()
{
    // m_amount is replaced only after the conversion succeeded, which keeps the old parts and
    // display intact on failure.
    if (!m_amount.IsEmpty()) {
        CGNDecimal amount(m_amount);
        if (!amount.ConvertToCLocale(0))
            return 0;
        amount.GetDisplayBuffer(m_amount);
    }
    Layout(false);
    return 1;
}

int CGNCurrency::FormatCurrencyToRegional(int group)
{
    if (!m_amount.IsEmpty()) {
        CGNDecimal amount(m_amount);
        // The regional text is stored back as the amount, so call FormatCurrencyToCLocale before
        // formatting again; this conversion expects C form.
        if (!amount.ConvertToRegionalLocale(group))
            return 0;
        amount.GetDisplayBuffer(m_amount);
    }
    Layout(CLCGlobalLocale::Instance()->GetLocale().GetSettings().m_currencyCodeFirst);
    return 1;
}

void CGNCurrency::ResetDisplayBuffer() { Layout(false); }

void CGNCurrency::Layout(bool codeFirst)
{
    const CGNString& first = codeFirst ? m_code : m_amount;
    const CGNString& second = codeFirst ? m_amount : m_code;
    m_display = first;
    if (!first.IsEmpty() && !second.IsEmpty())
        m_display += " ";
    m_display += second;
}
