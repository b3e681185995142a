// Dates, times of day and dates with times under the default settings and a
// day-first, 24-hour, comma-decimal setting.

#include <gtest/gtest.h>

#include "platform/ncmn/gndatetime.h"
#include "platform/ncmn/lclocale.h"

namespace gndatetime_test {

// Differs from the default settings in order, separators and clock. The UTC offset keeps its
// default, so tests that need a zone set it themselves.
CLCRegionalSettings DayFirstSettings()
{
    CLCRegionalSettings settings;
    settings.m_decimalSymbol = ",";
    settings.m_thousandSeparator = ".";
    settings.m_shortDateFormat = "dd.MM.yyyy";
    settings.m_longDateFormat = "dddd, d. MMMM yyyy";
    settings.m_timeFormat = "HH:mm:ss";
    return settings;
}

// FormatForDisplay has to come first: it writes the text into the object's display buffer, and
// GetDisplayBuffer only hands that text out.
CGNString Shown(int32_t value, int style)
{
    CGNDateTime moment(value);
    moment.FormatForDisplay(style);
    CGNString out;
    moment.GetDisplayBuffer(out);
    return out;
}

TEST(CGNDateTime, ShowsEachStyleAndReadsItBack)
{
    // The braces matter: with parentheses this line would declare a function, and no settings
    // would be put in force.
    CLCScopedSettings defaults{CLCRegionalSettings()};
    EXPECT_STREQ(Shown(0, 1), "1/1/1970");
    EXPECT_STREQ(Shown(0, 2), "1/1/1970 12:00:00 AM");
    EXPECT_STREQ(Shown(0, 3), "Thursday, January 1, 1970 12:00:00 AM");
    // The latest moment is the largest signed 32-bit number of seconds, 2147483647.
    EXPECT_STREQ(Shown(CGNDateTime::kLatest, 0), "1/19/2038 3:14:07 AM");
    EXPECT_STREQ(Shown(1700000000, 2), "11/14/2023 10:13:20 PM");

    // Midnight (0) and noon (43200) are the two values where a 12-hour clock shows 12, so a slip
    // between AM and PM would show here. Style 1 is left out because it drops the time.
    for (const int32_t value : {0, 43200, 1700000000, CGNDateTime::kLatest}) {
        for (const int style : {2, 3}) {
            CGNDateTime read;
            ASSERT_TRUE(read.parseDateTime(Shown(value, style), 0, 3)) << Shown(value, style).CStr();
            EXPECT_EQ(read.GetValue(), value);
        }
    }
}

TEST(CGNDateTime, ReadsByTheSettingsInForce)
{
    CLCScopedSettings dayFirst(DayFirstSettings());
    EXPECT_STREQ(Shown(1700000000, 2), "14.11.2023 22:13:20");
    EXPECT_STREQ(Shown(1700000000, 3), "Tuesday, 14. November 2023 22:13:20");
    CGNDateTime read;
    // Read day first, this is 5 February and not 2 May: midnight is 1580860800, and 13:45 adds
    // 49500 seconds.
    ASSERT_TRUE(read.parseDateTime("05.02.2020 13:45", 0, 3));
    EXPECT_EQ(read.GetValue(), 1580910300);
    // The year-first form with hyphens is read although the settings ask for "dd.MM.yyyy". With no
    // time given it means midnight.
    ASSERT_TRUE(read.parseDateTime("2020-02-05", 0, 3));
    EXPECT_EQ(read.GetValue(), 1580860800);

    CLCRegionalSettings east = DayFirstSettings();
    east.m_utcOffsetMinutes = 120;
    // These settings cover the day-first ones until the end of the test. Showing adds the offset
    // of two hours and reading takes it off again, so the value 0 survives.
    CLCScopedSettings shifted(east);
    EXPECT_STREQ(Shown(0, 2), "01.01.1970 02:00:00");
    ASSERT_TRUE(read.parseDateTime("01.01.1970 02:00:00", 0, 3));
    EXPECT_EQ(read.GetValue(), 0);
}

TEST(CGNDateTime, ParseStatusSaysWhyATextWasRefused)
{
    CLCRegionalSettings east;
    // One hour east makes local and stored time differ, which the last two cases of the table
    // need.
    east.m_utcOffsetMinutes = 60;
    CLCScopedSettings shifted(east);
    struct Case {
        const char* text;
        // Start of the day, in seconds, that a text with only a time belongs to. With 0 such a
        // text is refused, as "10:30" shows.
        int32_t dayBase;
        // 1 refuses a text that has a time, 2 refuses one without a time, and 3 takes a date with
        // or without one.
        int mode;
        int status;
    };
    // The year is judged as written, the exact limits after the offset is taken off. "1/1/1970
    // 12:30 AM" becomes 1800 - 3600 = -1800 and is too early; "1/19/2038 4:14:08 AM" is one second
    // past the latest moment.
    const Case cases[] = {
        {"hello", 0, 3, CGNDateTime::kNotUnderstood},
        {"2/30/2020", 0, 3, CGNDateTime::kNotUnderstood},
        {"1/1/2020 25:00", 0, 3, CGNDateTime::kNotUnderstood},
        {"10:30", 0, 3, CGNDateTime::kNotUnderstood},
        {"-5", 0, 3, CGNDateTime::kNotUnderstood},
        {"1/1/2020 10:30", 0, 1, CGNDateTime::kNotUnderstood},
        {"1/1/2020", 0, 2, CGNDateTime::kNotUnderstood},
        {"12/31/1969", 0, 3, CGNDateTime::kYearOutOfRange},
        {"1/1/2039", 0, 3, CGNDateTime::kYearOutOfRange},
        {"1/1/1970 12:30 AM", 0, 3, CGNDateTime::kTooEarly},
        {"1/19/2038 4:14:08 AM", 0, 3, CGNDateTime::kTooLate},
    };
    for (const Case& c : cases) {
        // The starting value 77 shows that a refused text leaves the old value in place.
        CGNDateTime read(77);
        EXPECT_FALSE(read.parseDateTime(c.text, c.dayBase, c.mode)) << c.text;
        EXPECT_EQ(read.GetParseStatus(), c.status) << c.text;
        EXPECT_EQ(read.GetValue(), 77) << c.text;
    }
    CGNDateTime read;
    ASSERT_TRUE(read.parseDateTime("10:30 PM", 86400 * 3, 3));
    // Three days, plus 22:30 on the clock, less the hour of UTC offset: 259200 + 81000 - 3600 =
    // 336600.
    EXPECT_EQ(read.GetValue(), 86400 * 3 + 22 * 3600 + 30 * 60 - 3600);
}

TEST(CGNDateTime, TheLimitsReadBackInEveryZone)
{
    // West of UTC the earliest moment is shown on 31 December 1969.
    for (const int32_t offset : {-720, -300, 0, 60, 840}) {
        // Only the offset differs from the defaults, so the texts change by zone while the values
        // read back must not.
        CLCRegionalSettings zone;
        zone.m_utcOffsetMinutes = offset;
        CLCScopedSettings shifted(zone);
        CGNString earliest;
        CGNString latest;
        CGNDateTime::GetMinMaxDateTimeRange(2, earliest, latest);
        CGNDateTime read;
        ASSERT_TRUE(read.parseDateTime(earliest, 0, 3)) << offset << " " << earliest.CStr();
        EXPECT_EQ(read.GetValue(), CGNDateTime::kEarliest);
        ASSERT_TRUE(read.parseDateTime(latest, 0, 3)) << offset << " " << latest.CStr();
        EXPECT_EQ(read.GetValue(), CGNDateTime::kLatest);
    }
    CLCRegionalSettings west;
    west.m_utcOffsetMinutes = -300;
    CLCScopedSettings shifted(west);
    CGNDateTime read;
    // One second before the earliest moment, which this zone shows as 7:00:00 PM. Both texts carry
    // the year 1969, so that year is accepted up to the limit and reported as out of range beyond
    // it.
    EXPECT_FALSE(read.parseDateTime("12/31/1969 6:59:59 PM", 0, 3));
    EXPECT_EQ(read.GetParseStatus(), CGNDateTime::kYearOutOfRange);
}

TEST(CGNDateTime, RangesForMessages)
{
    CLCScopedSettings defaults{CLCRegionalSettings()};
    CGNString earliest;
    CGNString latest;
    CGNDateTime::GetMinMaxDateRange(1, earliest, latest);
    EXPECT_STREQ(earliest, "1/1/1970");
    EXPECT_STREQ(latest, "1/19/2038");
    CGNDateTime::GetMinMaxDateRange(3, earliest, latest);
    EXPECT_STREQ(latest, "Tuesday, January 19, 2038");
    // A time of day has no limits of its own, so the range is the whole day. The two texts from
    // the calls above are overwritten.
    CGNDateTime::GetMinMaxTimeRange(earliest, latest);
    EXPECT_STREQ(earliest, "12:00:00 AM");
    EXPECT_STREQ(latest, "11:59:59 PM");
    // Style 1 still carries the time here, unlike in FormatForDisplay, where it gives the date
    // alone.
    CGNDateTime::GetMinMaxDateTimeRange(1, earliest, latest);
    EXPECT_STREQ(earliest, "1/1/1970 12:00:00 AM");
    EXPECT_STREQ(latest, "1/19/2038 3:14:07 AM");
}

TEST(CGNDate, ReadsAndShowsJulianDayNumbers)
{
    CLCScopedSettings defaults{CLCRegionalSettings()};
    struct Case {
        const char* text;
        // The expected Julian day number in the first table, the expected parse status in the
        // second.
        int32_t value;
    };
    // 1 January 2000 is day 2451545, and 29 February comes 59 days later at 2451604. The year "21"
    // is read as 2021, and a weekday in front is accepted.
    const Case good[] = {
        {"1/1/2000", 2451545},  {"2000-02-29", 2451604},      {"March 5, 2021", 2459279},
        {"5 Mar 21", 2459279},  {"Fri, Mar 5, 2021", 2459279}, {"12/31/9999", CGNDate::kLatest},
        {"1/1/0001", CGNDate::kEarliest},
    };
    for (const Case& c : good) {
        CGNDate date;
        ASSERT_TRUE(CGNDate::parseDate(c.text, date)) << c.text;
        EXPECT_EQ(date.GetDateValue(), c.value) << c.text;
    }
    // A text in the shape of a date that names no possible day is not valid; a text without that
    // shape, or with a time added, is not understood. "13/1/2000" is not retried with the day
    // first.
    const Case bad[] = {
        {"2/30/2000", CGNDate::kNotValid},  {"13/1/2000", CGNDate::kNotValid}, {"1/1/10000", CGNDate::kNotValid},
        {"x", CGNDate::kNotUnderstood},     {"1/2", CGNDate::kNotUnderstood},  {"1/1/2000 10:00", CGNDate::kNotUnderstood},
    };
    for (const Case& c : bad) {
        CGNDate date;
        EXPECT_FALSE(CGNDate::parseDate(c.text, date)) << c.text;
        EXPECT_EQ(date.GetParseStatus(), c.value) << c.text;
    }

    CGNDate date(2451545);
    date.FormatForDisplay(2);
    EXPECT_STREQ(date.GetFormattedText(), "1/1/2000");
    date.FormatForDisplay(3);
    EXPECT_STREQ(date.GetFormattedText(), "Saturday, January 1, 2000");
    CGNDate back;
    // The long form, with its weekday, has to be readable again by parseDate.
    ASSERT_TRUE(CGNDate::parseDate(date.GetFormattedText(), back));
    EXPECT_EQ(back.GetDateValue(), 2451545);
}

TEST(CGNTime, ReadsAndShowsSecondsOfTheDay)
{
    CLCScopedSettings defaults{CLCRegionalSettings()};
    struct Case {
        const char* text;
        int32_t value;  // -1: refused with the status below
        int status;
    };
    // 1:02:03 PM is 13 * 3600 + 2 * 60 + 3 = 46923. A lone hour counts only with AM or PM, so "5
    // PM" is read and "5" is not, while "13:00 PM" contradicts itself and is out of range.
    const Case cases[] = {
        {"1:02:03 PM", 46923, 0},  {"12:00 am", 0, 0},  {"13:05", 47100, 0},    {"5 PM", 61200, 0},
        {"25:00", -1, CGNTime::kOutOfRange},            {"13:00 PM", -1, CGNTime::kOutOfRange},
        {"10:60", -1, CGNTime::kOutOfRange},            {"5", -1, CGNTime::kNotUnderstood},
        {"abc", -1, CGNTime::kNotUnderstood},           {"1/1/2000 10:00", -1, CGNTime::kNotUnderstood},
    };
    for (const Case& c : cases) {
        CGNTime time;
        EXPECT_EQ(time.parseTime(c.text) != 0, c.value >= 0) << c.text;
        if (c.value >= 0)
            EXPECT_EQ(time.GetValue(), c.value) << c.text;
        else
            EXPECT_EQ(time.GetParseStatus(), c.status) << c.text;
    }
    CGNTime time(86399);
    time.FormatForDisplay();
    EXPECT_STREQ(time.GetFormattedText(), "11:59:59 PM");

    CLCScopedSettings dayFirst(DayFirstSettings());
    time = CGNTime(46923);
    // The text is made by this call from the settings in force now, so it has to be repeated after
    // the settings and the value have changed.
    time.FormatForDisplay();
    EXPECT_STREQ(time.GetFormattedText(), "13:02:03");
    ASSERT_TRUE(time.parseTime("13:02:03"));
    EXPECT_EQ(time.GetValue(), 46923);
}

}  // namespace gndatetime_test
