#pragma once

#include <cstdint>

class CGNString;
class CGNStringList;
class CKivCurrencyDetailList;
class CKivStatusList;
class CKivValueStruct;
struct KivInternalIdList;
struct KivTimestampList;

// Currency ratios, codes and names, read through the connection. A part of the connection
// (kivserver_currency.cpp): CKivServer derives from it, and it holds no data, so that the
// connection still begins with its control record.
class CKivServerCurrencyPart
{
public:
    // The ratio that converts an amount in fromCurrency into toCurrency, with the ratio text
    // of the currency-ratio cache, which is fetched first when it is due.
    [[nodiscard]] bool ConvertCurrency(const CGNString& fromCurrency, const CGNString& toCurrency, CKivValueStruct* result);
    // The ratio text of each time into out (emptied first). The method takes over the array of
    // times and releases it; the caller must not.
    [[nodiscard]] bool GetCurrencyRatioTexts(KivTimestampList times, CGNStringList& out, CKivStatusList* status);
    // The server's ratio for the pair under the ratio text; result receives whatever value the
    // server answered, also on failure (the null value when none).
    [[nodiscard]] bool GetCurrencyRatio(const CGNString& ratioText, const CGNString& fromCurrency, const CGNString& toCurrency,
        CKivValueStruct* result, CKivStatusList* status);
    // The precision of the currency code (compared byte for byte) among the codes loaded so
    // far; -1 when it is not among them.
    [[nodiscard]] int GetCurrencyPrecision(const CGNString& code) const;
    // The server's currency codes, read from its currency form on first use.
    CKivCurrencyDetailList* GetCurrencyDetails();
    // Reads the codes, precisions and display names of the currency form into details (which
    // they replace) and the connection's names; the codes count as loaded afterwards, also
    // when the read failed. False when there is no currency form or the read fails.
    [[nodiscard]] bool LoadCurrencyCodes(CKivCurrencyDetailList& details);
    // Replaces the display names by those the localized-names form holds for the locale; true
    // when it holds at least one.
    [[nodiscard]] bool LocalizeCurrencyNames(const CGNString& locale);
    // The display name of the code (empty when it has none) into name; name stays as it is for
    // an empty or unknown code. Names of the control record's locale are read first when due.
    void GetCurrencyName(const CGNString& code, CGNString& name);
    // The first form that holds all the fields; empty when none. False when the server
    // refuses the list.
    [[nodiscard]] bool FindFormByFieldIds(KivInternalIdList ids, CGNString& form);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerCurrencyPart() = default;
    CKivServerCurrencyPart(const CKivServerCurrencyPart&) = default;
    CKivServerCurrencyPart& operator=(const CKivServerCurrencyPart&) = default;
    ~CKivServerCurrencyPart() = default;
};
