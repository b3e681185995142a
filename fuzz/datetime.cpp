// Date and time parsing: the input as a date, a time of day and a date with a time, in every
// parse mode. What parses is shown in the display styles that carry the whole value, and the
// shown text must parse back to the same value. The first byte picks the regional settings.

#include <string>

#include "fuzz/support/fuzzinput.h"
#include "platform/ncmn/gndatetime.h"
#include "platform/ncmn/lclocale.h"

namespace {

CLCRegionalSettings Settings(uint8_t selector)
{
    CLCRegionalSettings settings;
    if (selector & 1) {
        settings.m_shortDateFormat = "dd.MM.yyyy";
        settings.m_longDateFormat = "dddd, d. MMMM yyyy";
        settings.m_timeFormat = "HH:mm:ss";
    }
    if (selector & 2)
        settings.m_utcOffsetMinutes = (selector & 4) ? -300 : 330;
    return settings;
}

void Dates(const char* text)
{
    CGNDate date;
    if (!CGNDate::parseDate(text, date))
        return;
    for (const int style : {1, 3}) {
        CGNDate shown(date.GetDateValue());
        shown.FormatForDisplay(style);
        CGNDate back;
        if (!CGNDate::parseDate(shown.GetFormattedText(), back))
            fuzz::Mismatch("date", shown.GetFormattedText(), "(does not parse)");
        fuzz::CheckSame("date", std::to_string(date.GetDateValue()), std::to_string(back.GetDateValue()));
    }
}

void Times(const char* text)
{
    CGNTime time;
    if (!time.parseTime(text))
        return;
    CGNTime shown(time.GetValue());
    shown.FormatForDisplay();
    CGNTime back;
    if (!back.parseTime(shown.GetFormattedText()))
        fuzz::Mismatch("time", shown.GetFormattedText(), "(does not parse)");
    fuzz::CheckSame("time", std::to_string(time.GetValue()), std::to_string(back.GetValue()));
}

void DatesWithTimes(const char* text)
{
    for (const int mode : {0, 1, 2}) {
        for (const int32_t dayBase : {0, 1700000000}) {
            CGNDateTime moment;
            if (!moment.parseDateTime(text, dayBase, mode))
                continue;
            for (const int style : {2, 3}) {
                CGNDateTime shown(moment.GetValue());
                shown.FormatForDisplay(style);
                CGNDateTime back;
                if (!back.parseDateTime(shown.GetFormattedText(), 0, 2))
                    fuzz::Mismatch("date and time", shown.GetFormattedText(), "(does not parse)");
                fuzz::CheckSame("date and time", std::to_string(moment.GetValue()), std::to_string(back.GetValue()));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CLCScopedSettings scoped(Settings(data[0]));
    fuzz::CText input(data + 1, size - 1);
    Dates(input.Get());
    Times(input.Get());
    DatesWithTimes(input.Get());
    return 0;
}
