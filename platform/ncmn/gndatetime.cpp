/*
 * Turns stored moments, dates and times of day into text by the pictures of the regional settings,
 * and reads such text back. Formatting splits a value into days since 1970 and seconds of the day,
 * then walks a picture. Reading flattens the text, cuts it into tokens, finds where the time
 * begins, and gives the tokens before that point to ReadDate and the rest to ReadTime, which fill
 * one Reading. Each class then accepts or refuses the Reading by the halves it holds, and changes
 * its value only on success.
 */
#include "platform/ncmn/gndatetime.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/ncmn/lclocale.h"
#include "platform/ncmn/mbstring.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;
// CGNDate values count days on this scale, while the calendar functions here count from
// 1970-01-01; parseDate adds the constant and FormatForDisplay subtracts it.
constexpr int64_t kJulianDayOf1970 = 2440588;

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

struct Civil {
    int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // January and February count as the last months of the year before, which puts a leap day at
    // the very end of the shifted year.
    year -= month <= 2;
    // The subtraction of 399 makes the division round down for negative years, so yearOfEra stays
    // within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
    // April, 61 for May.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the shifted year is 1969, era 4 and day 135080 of it, so 584388 + 135080 -
    // 719468 gives 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, working on the same years that begin in March; it takes negative
// day counts as well.
Civil CivilFromDays(int64_t days)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Leap days are taken out before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 is 145999, which gives year 399, where 146000 would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    Civil civil;
    civil.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    civil.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    civil.year = yearOfEra + era * 400 + (civil.month <= 2);
    return civil;
}

// The month must be 1 to 12, since it indexes the table.
int DaysInMonth(int64_t year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return kDays[month - 1];
}

// Division in C++ truncates towards zero, so -1 / 86400 is 0; the correction makes it -1, which
// puts a moment just before 1970 on the day before.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A moment to show: the date as days since 1970 and the seconds of its day.
struct Moment {
    // FormatDate leaves the seconds at 0 and FormatTime leaves the days at 0, so a time letter in
    // a date picture shows midnight.
    int64_t days = 0;
    int32_t seconds = 0;
};

// The width is a minimum filled with zeros: 7 becomes "07" at width 2, and a longer number is not
// cut.
void AppendNumber(std::string& out, int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    out += buffer;
}

// Writes a moment by a date or time picture.
std::string FormatPicture(const char* picture, const Moment& moment, const CLCRegionalSettings& settings)
{
    const Civil civil = CivilFromDays(moment.days);
    // The remainder lies between -6 and 6, so adding 11 (4 for Thursday plus 7) keeps it positive:
    // day 0 gives 4, and day -1 gives 3, Wednesday.
    const int weekday = static_cast<int>(((moment.days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const int hours = moment.seconds / 3600;
    const int minutes = moment.seconds / 60 % 60;
    const int seconds = moment.seconds % 60;
    std::string out;
    for (const char* p = picture; *p != '\0';) {
        const char c = *p;
        // Quoted text is copied without its quotes and its letters have no meaning as fields. A
        // quote that is not closed runs to the end of the picture.
        if (c == '\'') {
            ++p;
            while (*p != '\0' && *p != '\'')
                out += *p++;
            if (*p == '\'')
                ++p;
            continue;
        }
        // The length of a run of equal letters picks the form of the field: for the day, "d" gives
        // 5, "dd" 05, "ddd" the first three letters of the weekday and a longer run its full
        // English name.
        int run = 1;
        while (p[run] == c)
            ++run;
        switch (c) {
        case 'd':
            if (run <= 2)
                AppendNumber(out, civil.day, run);
            else
                out += run == 3 ? std::string(kWeekdayNames[weekday], 3) : kWeekdayNames[weekday];
            break;
        case 'M':
            if (run <= 2)
                AppendNumber(out, civil.month, run);
            else
                out += run == 3 ? std::string(kMonthNames[civil.month - 1], 3) : kMonthNames[civil.month - 1];
            break;
        case 'y':
            // The second remainder keeps the two digits positive for a year below zero, which a
            // CGNDate built from any number can reach.
            if (run <= 2)
                AppendNumber(out, ((civil.year % 100) + 100) % 100, run);
            else
                AppendNumber(out, civil.year, 4);
            break;
        case 'h':
            // The twelve-hour clock has no 0: hours 0 and 12 both show as 12, and 13 shows as 1.
            AppendNumber(out, hours % 12 == 0 ? 12 : hours % 12, run > 2 ? 2 : run);
            break;
        case 'H':
            AppendNumber(out, hours, run > 2 ? 2 : run);
            break;
        case 'm':
            AppendNumber(out, minutes, run > 2 ? 2 : run);
            break;
        case 's':
            AppendNumber(out, seconds, run > 2 ? 2 : run);
            break;
        case 't': {
            const CGNString& symbol = hours < 12 ? settings.m_amSymbol : settings.m_pmSymbol;
            if (run == 1)
                out.append(symbol.CStr(), static_cast<size_t>(mb_mblen(symbol.CStr(), 6)));
            else
                out += symbol.CStr();
            break;
        }
        default:
            out.append(p, static_cast<size_t>(run));
            break;
        }
        p += run;
    }
    return out;
}

std::string FormatDate(int64_t days, bool longFormat, const CLCRegionalSettings& settings)
{
    Moment moment;
    moment.days = days;
    return FormatPicture(longFormat ? settings.m_longDateFormat : settings.m_shortDateFormat, moment, settings);
}

std::string FormatTime(int32_t seconds, const CLCRegionalSettings& settings)
{
    Moment moment;
    moment.seconds = seconds;
    return FormatPicture(settings.m_timeFormat, moment, settings);
}

// Style 1 shows the short date alone, style 3 the long date with the time, and any other style the
// short date with the time.
std::string FormatDateTime(int32_t value, int style, const CLCRegionalSettings& settings)
{
    // The sum is made in 64 bits so that the offset cannot overflow a value near the 32-bit
    // limits. Value 0 at an offset of -300 minutes gives -18000, which is day -1 and second 68400,
    // 19:00 on 1969-12-31.
    const int64_t local = static_cast<int64_t>(value) + int64_t{settings.m_utcOffsetMinutes} * 60;
    const int64_t days = FloorDiv(local, kSecondsPerDay);
    const auto seconds = static_cast<int32_t>(local - days * kSecondsPerDay);
    std::string out = FormatDate(days, style == 3, settings);
    if (style != 1) {
        out += ' ';
        out += FormatTime(seconds, settings);
    }
    return out;
}

// ---- Reading ----

struct Token {
    enum Kind { kNumber, kWord, kSeparator } kind;
    int64_t value = 0;
    // Counts the digits as typed, leading zeros included; ReadDate tells a year from a day or
    // month by it, so "0049" is the year 49 but "49" is 2049.
    int digits = 0;
    std::string text;  // a word, or the separator character
};

bool IsWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Setting bit 0x20 folds ASCII capitals onto small letters, so one range test serves both.
    return ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') || byte >= 0x80;
}

std::vector<Token> Tokenize(const char* text)
{
    std::vector<Token> tokens;
    const char* p = text;
    while (*p != '\0') {
        const auto byte = static_cast<unsigned char>(*p);
        Token token{Token::kSeparator, 0, 0, std::string()};
        if (byte >= '0' && byte <= '9') {
            token.kind = Token::kNumber;
            while (*p >= '0' && *p <= '9') {
                // Digits stop adding up once the value reaches 1000000000. It stays below ten
                // thousand million, which fits easily and still fails the later range checks.
                if (token.value < 1000000000)
                    token.value = token.value * 10 + (*p - '0');
                ++token.digits;
                ++p;
            }
        } else if (IsWordByte(*p)) {
            // Letters, and the bytes of other scripts (a regional AM or PM symbol).
            token.kind = Token::kWord;
            while (IsWordByte(*p))
                token.text += *p++;
        } else {
            // Each separator byte is a token of its own, so two blanks make two tokens and readers
            // must skip them in a loop.
            token.text = std::string(1, *p++);
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool IsBlank(const Token& token) { return token.kind == Token::kSeparator && token.text == " "; }

// Only the full English name or its first three letters match, whatever the regional settings say;
// "Sept" gives 0.
int MonthOfWord(const std::string& word)
{
    for (int i = 0; i < 12; ++i) {
        const std::string name = kMonthNames[i];
        if (mbstricmp(word.c_str(), name.c_str()) == 0 || mbstricmp(word.c_str(), name.substr(0, 3).c_str()) == 0)
            return i + 1;
    }
    return 0;
}

bool IsWeekdayWord(const std::string& word)
{
    for (const char* name : kWeekdayNames) {
        if (mbstricmp(word.c_str(), name) == 0 || mbstricmp(word.c_str(), std::string(name, 3).c_str()) == 0)
            return true;
    }
    return false;
}

// 0 for no designator, 1 for AM, 2 for PM.
int DesignatorOfWord(const std::string& word, const CLCRegionalSettings& settings)
{
    // The regional symbols and the plain AM and PM are both accepted. AM is tried first, so a word
    // that matches both symbols counts as AM.
    if (mbstricmp(word.c_str(), settings.m_amSymbol) == 0 || mbstricmp(word.c_str(), "AM") == 0)
        return 1;
    if (mbstricmp(word.c_str(), settings.m_pmSymbol) == 0 || mbstricmp(word.c_str(), "PM") == 0)
        return 2;
    return 0;
}

// kOk alone does not mean that something was read: empty text also gives it, with both flags of
// the Reading false, so callers must test the flags too.
enum class ReadResult { kOk, kNotUnderstood, kBadDate, kBadTime };

struct Reading {
    bool hasDate = false;
    bool hasTime = false;
    int64_t days = 0;     // since 1970-01-01
    int32_t seconds = 0;  // of the day
};

// The order of day, month and year in the short date format, as "dMy" etc.
std::string DateOrder(const char* picture)
{
    std::string order;
    bool quoted = false;
    for (const char* p = picture; *p != '\0'; ++p) {
        // Quoted parts of the picture are skipped, and only the first place of each letter counts:
        // "dd/MM/yyyy" gives "dMy". A picture that lacks one of the three falls back to "Mdy".
        if (*p == '\'')
            quoted = !quoted;
        else if (!quoted && (*p == 'd' || *p == 'M' || *p == 'y') && order.find(*p) == std::string::npos)
            order += *p;
    }
    return order.size() == 3 ? order : "Mdy";
}

// Reads the tokens before end as a date of exactly three components, either three numbers or one
// month name and two numbers. Nothing is written to out unless the date is valid.
ReadResult ReadDate(const std::vector<Token>& tokens, size_t end, const CLCRegionalSettings& settings, Reading& out)
{
    std::vector<const Token*> numbers;
    int month = 0;
    size_t components = 0;
    for (size_t i = 0; i < end; ++i) {
        const Token& token = tokens[i];
        if (token.kind == Token::kNumber) {
            numbers.push_back(&token);
            ++components;
        } else if (token.kind == Token::kWord) {
            const int named = MonthOfWord(token.text);
            // A second month name falls through to the weekday test and is refused there. A
            // weekday is skipped without being checked against the date.
            if (named != 0 && month == 0) {
                month = named;
                ++components;
            } else if (!IsWeekdayWord(token.text)) {
                return ReadResult::kNotUnderstood;
            }
        } else if (token.text.find_first_of("/-., ") == std::string::npos) {
            return ReadResult::kNotUnderstood;
        }
    }
    // No component is not an error, because a text with only a time leaves nothing for this
    // function; hasDate stays false.
    if (components == 0)
        return ReadResult::kOk;
    if (components != 3)
        return ReadResult::kNotUnderstood;

    const std::string order = DateOrder(settings.m_shortDateFormat);
    const Token* yearToken = nullptr;
    const Token* monthToken = nullptr;
    const Token* dayToken = nullptr;
    if (month != 0) {
        // With a month name just two numbers are left, and a first number of three or more digits
        // must be the year. Otherwise the regional order decides: under "Mdy", "5 March 2024"
        // reads 5 as the day, since d comes before y.
        const bool yearFirst = numbers[0]->digits >= 3 || order.find('y') < order.find('d');
        yearToken = yearFirst ? numbers[0] : numbers[1];
        dayToken = yearFirst ? numbers[1] : numbers[0];
    } else if (numbers[0]->digits >= 3) {
        // A long first number means year, month, day in every region, as in 2024-03-05.
        yearToken = numbers[0];
        monthToken = numbers[1];
        dayToken = numbers[2];
    } else {
        // The regional order assigns the numbers by position: "03/04/2024" is 3 April under "dMy"
        // and March 4 under "Mdy".
        for (size_t i = 0; i < 3; ++i) {
            (order[i] == 'y' ? yearToken : order[i] == 'M' ? monthToken : dayToken) = numbers[i];
        }
    }
    int64_t year = yearToken->value;
    // Two typed digits choose a century: 49 becomes 2049 and 50 becomes 1950.
    if (yearToken->digits <= 2)
        year += year < 50 ? 2000 : 1900;
    // A number above 12 becomes 0 before the cast to int, so a huge one cannot wrap round to a
    // valid month.
    if (monthToken != nullptr)
        month = monthToken->value <= 12 ? static_cast<int>(monthToken->value) : 0;
    const int64_t day = dayToken->value;
    // The month is tested before DaysInMonth runs, because it indexes that function's table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return ReadResult::kBadDate;
    out.hasDate = true;
    out.days = DaysFromCivil(year, month, static_cast<int>(day));
    return ReadResult::kOk;
}

// Reads from start to the end of the tokens: up to three numbers joined by colons, then an
// optional designator. Whatever is left over makes the text not understood, so a date cannot
// follow the time.
ReadResult ReadTime(const std::vector<Token>& tokens, size_t start, const CLCRegionalSettings& settings,
                    Reading& out)
{
    int64_t parts[3] = {0, 0, 0};
    size_t count = 0;
    int designator = 0;
    size_t i = start;
    while (i < tokens.size()) {
        // The count test also keeps a fourth number from being written past the end of parts.
        if (tokens[i].kind != Token::kNumber || count == 3)
            return ReadResult::kNotUnderstood;
        parts[count++] = tokens[i++].value;
        if (i < tokens.size() && tokens[i].kind == Token::kSeparator && tokens[i].text == ":") {
            ++i;
            continue;
        }
        break;
    }
    while (i < tokens.size() && IsBlank(tokens[i]))
        ++i;
    if (i < tokens.size() && tokens[i].kind == Token::kWord) {
        designator = DesignatorOfWord(tokens[i].text, settings);
        if (designator == 0)
            return ReadResult::kNotUnderstood;
        ++i;
    }
    while (i < tokens.size() && IsBlank(tokens[i]))
        ++i;
    // A lone number is a time only with a designator: "5 PM" is read, "5" is not.
    if (i != tokens.size() || (count < 2 && designator == 0))
        return ReadResult::kNotUnderstood;
    int64_t hours = parts[0];
    if (designator != 0) {
        if (hours < 1 || hours > 12)
            return ReadResult::kBadTime;
        // The remainder turns 12 into 0 before the afternoon is added, so 12 AM is hour 0, 12 PM
        // is 12 and 5 PM is 17.
        hours = hours % 12 + (designator == 2 ? 12 : 0);
    }
    if (hours > 23 || parts[1] > 59 || parts[2] > 59)
        return ReadResult::kBadTime;
    out.hasTime = true;
    out.seconds = static_cast<int32_t>(hours * 3600 + parts[1] * 60 + parts[2]);
    return ReadResult::kOk;
}

// Splits the text into a date part and a time part and reads the date first; a date that fails
// ends the reading. In "5 March 2024 10:30" the 10 is the first number with a colon after it, so
// the first part ends just before it.
ReadResult ReadText(const char* text, const CLCRegionalSettings& settings, Reading& out)
{
    if (text == nullptr)
        return ReadResult::kNotUnderstood;
    const std::vector<Token> tokens = Tokenize(text);
    // The time starts at the first number that a ':' or a designator follows.
    size_t timeStart = tokens.size();
    for (size_t i = 0; i < tokens.size() && timeStart == tokens.size(); ++i) {
        if (tokens[i].kind != Token::kNumber)
            continue;
        size_t next = i + 1;
        while (next < tokens.size() && IsBlank(tokens[next]))
            ++next;
        if (next == tokens.size())
            continue;
        // A colon must touch its number, while blanks may stand before a designator.
        if ((tokens[next].kind == Token::kSeparator && tokens[next].text == ":" && next == i + 1)
            || (tokens[next].kind == Token::kWord && DesignatorOfWord(tokens[next].text, settings) != 0))
            timeStart = i;
    }
    const ReadResult date = ReadDate(tokens, timeStart, settings, out);
    if (date != ReadResult::kOk)
        return date;
    if (timeStart < tokens.size())
        return ReadTime(tokens, timeStart, settings, out);
    return ReadResult::kOk;
}

// A copy of a text with blanks for tabs and line breaks.
std::string Flatten(const char* text)
{
    // Null becomes an empty text, which gives no tokens and so neither a date nor a time.
    std::string flat = text != nullptr ? text : "";
    for (char& c : flat) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return flat;
}

}  // namespace

// ---- CGNDateTime ----

CGNDateTime::CGNDateTime() : m_value(0), m_status(0) {}

CGNDateTime::CGNDateTime(int32_t value) : m_value(value), m_status(0) {}

CGNDateTime CGNDateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    // The clock is compared before it is narrowed to 32 bits, so a value outside the range becomes
    // the nearer limit instead of wrapping.
    return CGNDateTime(now > kLatest ? kLatest : now < kEarliest ? kEarliest : static_cast<int32_t>(now));
}

// Reads local text into a UTC moment. Mode 1 refuses a time, mode 2 requires one, and any other
// mode takes a date with or without it, where a missing time means local midnight. A positive
// dayBase is a moment whose local day completes a text that has only a time.
int CGNDateTime::parseDateTime(const char* text, int32_t dayBase, int mode)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    const CLCRegionalSettings& settings = locale.GetSettings();
    const int64_t offset = int64_t{settings.m_utcOffsetMinutes} * 60;
    Reading reading;
    // Set ahead of the early returns, which all report this status; an impossible date or time is
    // not told apart here as it is in parseDate and parseTime.
    m_status = kNotUnderstood;
    if (ReadText(Flatten(text).c_str(), settings, reading) != ReadResult::kOk)
        return 0;
    if (!reading.hasDate && reading.hasTime && dayBase > 0) {
        reading.hasDate = true;
        // The offset is added before the division so that the day is the local one, matching a
        // date read from text.
        reading.days = FloorDiv(int64_t{dayBase} + offset, kSecondsPerDay);
    }
    if (!reading.hasDate || (mode == 1 && reading.hasTime) || (mode == 2 && !reading.hasTime))
        return 0;
    // The range is one of moments: west of UTC the earliest one falls on a local day of 1969.
    const int64_t value = reading.days * kSecondsPerDay + reading.seconds - offset;
    if (value < kEarliest || value > kLatest) {
        const int64_t year = CivilFromDays(reading.days).year;
        // The year of the local day is judged first; the two narrower statuses are left for dates
        // within 1970 to 2038 that still miss the range.
        m_status = year < 1970 || year > 2038 ? kYearOutOfRange : value < kEarliest ? kTooEarly : kTooLate;
        return 0;
    }
    m_value = static_cast<int32_t>(value);
    m_status = 0;
    return 1;
}

void CGNDateTime::FormatForDisplay(int style)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    m_text = FormatDateTime(m_value, style, locale.GetSettings()).c_str();
}

void CGNDateTime::GetMinMaxDateRange(int style, CGNString& earliest, CGNString& latest)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    const CLCRegionalSettings& settings = locale.GetSettings();
    const int64_t offset = int64_t{settings.m_utcOffsetMinutes} * 60;
    // The limits are moments, so the offset can move either one to a neighbouring local day.
    earliest = FormatDate(FloorDiv(kEarliest + offset, kSecondsPerDay), style == 3, settings).c_str();
    latest = FormatDate(FloorDiv(kLatest + offset, kSecondsPerDay), style == 3, settings).c_str();
}

void CGNDateTime::GetMinMaxTimeRange(CGNString& earliest, CGNString& latest)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    // These limits are seconds of a day and not moments, so no offset is applied.
    earliest = FormatTime(CGNTime::kEarliest, locale.GetSettings()).c_str();
    latest = FormatTime(CGNTime::kLatest, locale.GetSettings()).c_str();
}

void CGNDateTime::GetMinMaxDateTimeRange(int style, CGNString& earliest, CGNString& latest)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    // The range is a range of moments: a style without a time still shows it.
    const int shown = style == 1 ? 2 : style;
    earliest = FormatDateTime(kEarliest, shown, locale.GetSettings()).c_str();
    latest = FormatDateTime(kLatest, shown, locale.GetSettings()).c_str();
}

// ---- CGNDate ----

CGNDate::CGNDate() : m_value(0), m_status(0) {}

CGNDate::CGNDate(int32_t value) : m_value(value), m_status(0) {}

// Accepts a date without a time and stores it as a day number. On failure out keeps its old value
// and only its status changes.
int CGNDate::parseDate(const char* text, CGNDate& out)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    Reading reading;
    const ReadResult result = ReadText(Flatten(text).c_str(), locale.GetSettings(), reading);
    out.m_status = kNotUnderstood;
    if (result == ReadResult::kBadDate)
        out.m_status = kNotValid;
    if (result != ReadResult::kOk || !reading.hasDate || reading.hasTime)
        return 0;
    // The cast cannot overflow: ReadDate stops at the year 9999, which ends at day number 5373484.
    out.m_value = static_cast<int32_t>(reading.days + kJulianDayOf1970);
    out.m_status = 0;
    return 1;
}

void CGNDate::FormatForDisplay(int style)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    // No offset is applied, since the value names a calendar day. Widening first keeps the
    // subtraction from overflowing for a very low value.
    m_text = FormatDate(int64_t{m_value} - kJulianDayOf1970, style == 3, locale.GetSettings()).c_str();
}

// ---- CGNTime ----

CGNTime::CGNTime() : m_value(0), m_status(0) {}

CGNTime::CGNTime(int32_t value) : m_value(value), m_status(0) {}

int CGNTime::parseTime(const char* text)
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    Reading reading;
    const ReadResult result = ReadText(Flatten(text).c_str(), locale.GetSettings(), reading);
    // An hour, minute or second beyond its limit has its own status; every other refusal, a text
    // with a date included, reports kNotUnderstood.
    m_status = result == ReadResult::kBadTime ? kOutOfRange : kNotUnderstood;
    if (result != ReadResult::kOk || reading.hasDate || !reading.hasTime)
        return 0;
    m_value = reading.seconds;
    m_status = 0;
    return 1;
}

void CGNTime::FormatForDisplay()
{
    const CLCLocale locale = CLCGlobalLocale::Instance()->GetLocale();
    // Brings any value into one day, negative ones too: -1 shows as 23:59:59 and 90000 as
    // 01:00:00. The inner remainder comes first so that the addition cannot overflow.
    const int32_t seconds = ((m_value % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    m_text = FormatTime(seconds, locale.GetSettings()).c_str();
}
