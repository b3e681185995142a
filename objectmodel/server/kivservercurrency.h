#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "objectmodel/server/kivcurrencycache.h"
#include "objectmodel/values/kvflimit.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;

// What a connection knows of the server's currencies: the ratio cache bound to the connection,
// the codes of the server's currency form with their precisions, and their display names, in
// the user's locale once that has been read. Everything starts empty and not loaded.
class CKivServerCurrency
{
public:
    // Fields of the currency form and of the form of localized names.
    enum : uint32_t {
        kDisplayNameField = 8,
        kCodeField = 1521,
        kPrecisionField = 1522,
        kLocaleField = 1523,
        kLocalNameField = 1524,
        kSelectorField = 1525,
    };

    explicit CKivServerCurrency(CKivServer* server);
    CKivServerCurrency(const CKivServerCurrency&) = delete;
    CKivServerCurrency& operator=(const CKivServerCurrency&) = delete;

    CKivCurrencyCache* GetRatioCache() const { return m_ratioCache.get(); }
    CKivCurrencyDetailList& GetDetails() { return m_details; }
    // The precision of the code (compared byte for byte) among the codes held; -1 when it is
    // not among them.
    int GetPrecision(const CGNString& code) const;
    // Replaces details and the display names by the rows of the currency form (code,
    // precision and display name); false when memory runs out, both then empty.
    [[nodiscard]] bool StoreCodes(const KivEntryListFieldValueList& rows, CKivCurrencyDetailList& details);
    // Replaces the display name of each code that the rows (code and localized name) give.
    void StoreLocalNames(const KivEntryListFieldValueList& rows);
    // The display name of the code into name; false, name untouched, when the code has none.
    bool FindName(const CGNString& code, CGNString& name) const;
    // The locale changed: names already read are read again in the new one.
    void OnLocaleChanged();

    // The codes were read (also when the read failed).
    bool codesLoaded = false;
    // The display names are still those of the server, not of the user's locale.
    bool namesPending = false;
    // The form of localized names, once found.
    CGNString namesForm;

private:
    std::unique_ptr<CKivCurrencyCache> m_ratioCache;
    CKivCurrencyDetailList m_details;
    // Pairs of code and display name.
    std::vector<std::pair<CGNString, CGNString>> m_names;
};
