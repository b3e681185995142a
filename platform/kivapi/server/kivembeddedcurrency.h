#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/kivapi/server/kivembeddedforms.h"

// The currency ratio sets of an embedded server. Each set holds the ratios valid from its
// time on, until the time of the next set. The server hands a set out as a ratio text and
// converts with the ratio text that a client hands back, so a client that keeps an older
// text keeps converting with the older ratios. Part of a server's model, used under its lock.

// How many units of `to` one unit of `from` is worth, as decimal text.
struct CKivEmbeddedRatio
{
    std::string from;
    std::string to;
    std::string ratio;
};

class CKivEmbeddedCurrency
{
public:
    // Puts a set in place of any valid from the same time.
    void PutRatioSet(uint32_t validFrom, const std::vector<CKivEmbeddedRatio>& ratios);

    // The ratio text of the set valid at time; false when none is valid then.
    bool GetRatioText(uint32_t time, std::string& out) const;

    enum class Lookup { kFound, kBadText, kNoRatio };
    // The ratio of the pair under a ratio text; the empty text stands for the set valid at
    // now. A currency converts into itself at "1".
    Lookup FindRatio(const std::string& ratioText, uint32_t now, const std::string& from,
        const std::string& to, std::string& ratio) const;

private:
    using Ratios = std::map<std::pair<std::string, std::string>, std::string>;
    static std::string WriteText(uint32_t validFrom, const Ratios& ratios);
    static bool ReadText(const std::string& text, Ratios& out);
    const Ratios* SetAt(uint32_t time) const;

    std::map<uint32_t, Ratios> m_sets; // by the time they become valid
};

// A currency code of the currency form: its code, the precision of its amounts and its name.
struct CKivEmbeddedCurrencyCode
{
    std::string code;
    int32_t precision = 2;
    std::string name{};
};

// The form that names a server's currencies, as clients find it: a hidden form with the code
// (field 1521), precision (1522), name (8) and selector (1525) fields, one entry per code
// with selector 0.
CKivEmbeddedForm KivEmbeddedCurrencyForm(const std::vector<CKivEmbeddedCurrencyCode>& codes);
