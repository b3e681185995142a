#ifndef VORLIX_PLATFORM_NCMN_LCLOCALE_H
#define VORLIX_PLATFORM_NCMN_LCLOCALE_H

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/ncmn/gnstring.h"

// The regional settings that numbers, dates, times and currencies are shown
// and read by. The defaults are the documented ones of a fresh process:
// English (United States) style, times shown in UTC.
//
// Date and time formats are pictures: d, dd (day), ddd, dddd (weekday name),
// M, MM (month), MMM, MMMM (month name), yy, yyyy (year), h, hh (hour 1-12),
// H, HH (hour 0-23), m, mm (minute), s, ss (second), t, tt (AM/PM symbol);
// text in single quotes and every other character stand for themselves.
struct CLCRegionalSettings {
    CGNString m_decimalSymbol = ".";
    CGNString m_thousandSeparator = ",";
    CGNString m_shortDateFormat = "M/d/yyyy";
    CGNString m_longDateFormat = "dddd, MMMM d, yyyy";
    CGNString m_timeFormat = "h:mm:ss tt";
    CGNString m_amSymbol = "AM";
    CGNString m_pmSymbol = "PM";
    // A currency is shown as amount, blank, code ("12.50 EUR"), or code
    // first ("EUR 12.50") when this is set.
    bool m_currencyCodeFirst = false;
    // Local time minus UTC, in minutes: date-and-time values (seconds since
    // 1970-01-01 00:00:00 UTC) are shown and read in local time.
    int32_t m_utcOffsetMinutes = 0;
    // The language of the settings (a Windows language id).
    uint16_t m_languageId = 0x0409;
};

// A set of regional settings and the services that read them.
class CLCLocale {
public:
    CLCLocale();
    explicit CLCLocale(const CLCRegionalSettings& settings);

    const CLCRegionalSettings& GetSettings() const { return *m_settings; }

    const CGNString& GetDecimalSymbol() const { return m_settings->m_decimalSymbol; }
    const CGNString& GetThousandSeparator() const { return m_settings->m_thousandSeparator; }
    uint16_t GetLanguageId() const { return m_settings->m_languageId; }

    // Turns every "." of a number text into the regional decimal symbol of
    // the global locale, so that it reads as a regional number.
    static void RegionalizeDecimalSeparator(CGNString& text);

private:
    friend class CLCGlobalLocale;
    explicit CLCLocale(std::shared_ptr<const CLCRegionalSettings> settings);

    std::shared_ptr<const CLCRegionalSettings> m_settings;
};

// The process-wide locale: a snapshot of the settings in force. Setting new
// settings is safe while other threads read; a reader keeps the snapshot it
// took.
class CLCGlobalLocale {
public:
    static CLCGlobalLocale* Instance();

    // The settings in force, as a locale that stays unchanged.
    CLCLocale GetLocale() const;
    CGNString GetDecimalSymbol() const;
    CGNString GetThousandSeparator() const;
    uint16_t GetLanguageId() const;

    // For tests and hosts: new settings, or the documented defaults.
    void SetSettings(const CLCRegionalSettings& settings);
    void ResetToDefault();

    CLCGlobalLocale(const CLCGlobalLocale&) = delete;
    CLCGlobalLocale& operator=(const CLCGlobalLocale&) = delete;

private:
    CLCGlobalLocale();

    mutable std::mutex m_mutex;
    std::shared_ptr<const CLCRegionalSettings> m_settings;
};

// Puts settings in force for its lifetime and restores the earlier ones.
class CLCScopedSettings {
public:
    explicit CLCScopedSettings(const CLCRegionalSettings& settings);
    ~CLCScopedSettings();

    CLCScopedSettings(const CLCScopedSettings&) = delete;
    CLCScopedSettings& operator=(const CLCScopedSettings&) = delete;

private:
    CLCRegionalSettings m_previous;
};

#endif
