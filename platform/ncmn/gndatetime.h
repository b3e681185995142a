#ifndef VORLIX_PLATFORM_NCMN_GNDATETIME_H
#define VORLIX_PLATFORM_NCMN_GNDATETIME_H

#include <cstdint>

#include "platform/ncmn/gnstring.h"

// Dates, times of day and dates with times, read and shown by the regional
// settings of the global locale (lclocale.h).
//
// Display styles (FormatForDisplay): 1 the short date alone, 2 the short
// date and the time, 3 the long date and the time; any other style is 2.
// A date alone (CGNDate) is shown in the long format for style 3 and in the
// short format otherwise.
//
// Texts are read in either date format: day, month and year as numbers in
// the order of the short date format (a first number of three or more
// digits is a year: year, month, day), or with the month's English name
// (weekday names are skipped). A year of one or two digits is 2000 to 2049
// below 50 and 1950 to 1999 otherwise. A time is hours, ":" minutes and
// optionally ":" seconds, followed by the AM or PM symbol when the hours
// count 1 to 12. Parse modes (parseDateTime): 1 a date alone, 2 a date and a
// time, any other mode a date with or without a time (midnight).

// A date and time: seconds since 1970-01-01 00:00:00 UTC, 0 to 2147483647.
// It is shown and read in local time (the settings' UTC offset).
class CGNDateTime {
public:
    static constexpr int32_t kEarliest = 0;
    static constexpr int32_t kLatest = INT32_MAX;

    // Parse status words.
    static constexpr int kNotUnderstood = 1;
    static constexpr int kYearOutOfRange = 2;  // before 1970 or after 2038
    static constexpr int kTooEarly = 3;        // before the earliest value
    static constexpr int kTooLate = 4;         // after the latest value

    CGNDateTime();
    explicit CGNDateTime(int32_t value);

    // The present moment.
    static CGNDateTime Now();

    int32_t GetValue() const { return m_value; }
    int GetParseStatus() const { return m_status; }

    // Reads the text in the given mode. A text holding only a time is taken
    // on the day of dayBase when dayBase is above 0 and refused otherwise.
    // Nonzero on success (the value is then the parsed one); otherwise 0 and
    // the parse status word tells why.
    int parseDateTime(const char* text, int32_t dayBase, int mode);

    // Makes the formatted text of the value in the display style.
    void FormatForDisplay(int style);
    const char* GetFormattedText() const { return m_text; }
    void GetDisplayBuffer(CGNString& out) const { out = m_text; }

    // The earliest and the latest valid value: as dates (shown as CGNDate
    // shows them in that style), as times of day (the earliest and the
    // latest time of a day) and as dates and times.
    static void GetMinMaxDateRange(int style, CGNString& earliest, CGNString& latest);
    static void GetMinMaxTimeRange(CGNString& earliest, CGNString& latest);
    static void GetMinMaxDateTimeRange(int style, CGNString& earliest, CGNString& latest);

private:
    int32_t m_value;
    int m_status;
    CGNString m_text;
};

// A date: its Julian day number. Valid dates lie from 1 January of year 1
// (1721426) to 31 December 9999 (5373484).
class CGNDate {
public:
    static constexpr int32_t kEarliest = 1721426;
    static constexpr int32_t kLatest = 5373484;

    static constexpr int kNotUnderstood = 1;
    static constexpr int kNotValid = 2;  // a day, month or year out of range

    CGNDate();
    explicit CGNDate(int32_t value);

    int32_t GetDateValue() const { return m_value; }
    int GetParseStatus() const { return m_status; }

    // Reads a date (no time) into out. Nonzero on success; otherwise 0 and
    // out's parse status word tells why.
    static int parseDate(const char* text, CGNDate& out);

    void FormatForDisplay(int style);
    const char* GetFormattedText() const { return m_text; }
    void GetDisplayBuffer(CGNString& out) const { out = m_text; }

private:
    int32_t m_value;
    int m_status;
    CGNString m_text;
};

// A time of day: seconds since midnight, 0 to 86399.
class CGNTime {
public:
    static constexpr int32_t kEarliest = 0;
    static constexpr int32_t kLatest = 86399;

    static constexpr int kNotUnderstood = 1;
    static constexpr int kOutOfRange = 3;  // hours, minutes or seconds

    CGNTime();
    explicit CGNTime(int32_t value);

    int32_t GetValue() const { return m_value; }
    int GetParseStatus() const { return m_status; }

    // Reads a time of day (no date). Nonzero on success; otherwise 0 and the
    // parse status word tells why.
    int parseTime(const char* text);

    // The time format of the settings; a value outside a day is taken
    // modulo one day.
    void FormatForDisplay();
    const char* GetFormattedText() const { return m_text; }
    void GetDisplayBuffer(CGNString& out) const { out = m_text; }

private:
    int32_t m_value;
    int m_status;
    CGNString m_text;
};

#endif
