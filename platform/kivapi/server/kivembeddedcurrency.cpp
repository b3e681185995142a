/*
 * Keeps ratio sets in a map ordered by the time they become valid, and finds the one in force by
 * stepping back from the first later set. A set travels to a client as plain text and is parsed
 * again when the client sends it back, so a lookup can work from a text with no matching set held
 * here. A separate function builds the form that lists the currency codes.
 */
#include "platform/kivapi/server/kivembeddedcurrency.h"

#include <sstream>
#include <string>

namespace {

// The first line of a ratio text; a line "from to ratio" follows for each ratio.
constexpr const char* kRatioTextHead = "ratios valid from ";

} // namespace

// When a pair occurs twice in the list, the later ratio wins. An empty list still makes a set,
// which then hides the earlier ones from its time on.
void CKivEmbeddedCurrency::PutRatioSet(uint32_t validFrom, const std::vector<CKivEmbeddedRatio>& ratios)
{
    Ratios& set = m_sets[validFrom];
    set.clear();
    for (const CKivEmbeddedRatio& ratio : ratios) {
        set[{ratio.from, ratio.to}] = ratio.ratio;
    }
}

const CKivEmbeddedCurrency::Ratios* CKivEmbeddedCurrency::SetAt(uint32_t time) const
{
    // upper_bound gives the first set that starts after the time, so the one before it is in
    // force. With sets at 100 and 200, time 150 gives the set of 100, time 200 that of 200, and
    // time 99 none.
    auto next = m_sets.upper_bound(time);
    return next == m_sets.begin() ? nullptr : &std::prev(next)->second;
}

bool CKivEmbeddedCurrency::GetRatioText(uint32_t time, std::string& out) const
{
    auto next = m_sets.upper_bound(time);
    if (next == m_sets.begin()) {
        return false;
    }
    --next;
    out = WriteText(next->first, next->second);
    return true;
}

std::string CKivEmbeddedCurrency::WriteText(uint32_t validFrom, const Ratios& ratios)
{
    std::string text = kRatioTextHead + std::to_string(validFrom) + "\n";
    // The map yields the pairs sorted by from and then to, so equal sets give equal texts.
    for (const auto& [pair, ratio] : ratios) {
        text += pair.first + " " + pair.second + " " + ratio + "\n";
    }
    return text;
}

bool CKivEmbeddedCurrency::ReadText(const std::string& text, Ratios& out)
{
    std::istringstream lines(text);
    std::string line;
    // Just the start of the head line is checked; the time behind it is not read.
    if (!std::getline(lines, line) || line.rfind(kRatioTextHead, 0) != 0) {
        return false;
    }
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string from;
        std::string to;
        std::string ratio;
        std::string more;
        // A line must hold exactly three words, so a blank line or a fourth word refuses the whole
        // text. Pairs read before that stay in out, which the caller discards.
        if (!(words >> from >> to >> ratio) || (words >> more)) {
            return false;
        }
        out[{from, to}] = ratio;
    }
    return true;
}

CKivEmbeddedCurrency::Lookup CKivEmbeddedCurrency::FindRatio(const std::string& ratioText, uint32_t now,
    const std::string& from, const std::string& to, std::string& ratio) const
{
    Ratios read;
    const Ratios* ratios = nullptr;
    if (ratioText.empty()) {
        ratios = SetAt(now);
    } else if (ReadText(ratioText, read)) {
        ratios = &read;
    } else {
        return Lookup::kBadText;
    }
    // This comes after the text is read, so a bad text is reported even for equal currencies, yet
    // before the null check, so equal currencies need no set.
    if (from == to && !from.empty()) {
        ratio = "1";
        return Lookup::kFound;
    }
    if (ratios == nullptr) {
        return Lookup::kNoRatio;
    }
    // Only the pair in the direction asked counts; a ratio from A to B does not answer B to A.
    const auto found = ratios->find({from, to});
    if (found == ratios->end()) {
        return Lookup::kNoRatio;
    }
    ratio = found->second;
    return Lookup::kFound;
}

CKivEmbeddedForm KivEmbeddedCurrencyForm(const std::vector<CKivEmbeddedCurrencyCode>& codes)
{
    constexpr uint32_t kCode = 1521;
    constexpr uint32_t kPrecision = 1522;
    constexpr uint32_t kName = 8;
    constexpr uint32_t kSelector = 1525;
    CKivEmbeddedForm form;
    form.name = "Currency Codes";
    form.hidden = true;
    form.fields = {{kCode, "Code", KIV_DATA_TYPE_CHAR}, {kPrecision, "Precision", KIV_DATA_TYPE_INTEGER},
        {kName, "Name", KIV_DATA_TYPE_CHAR}, {kSelector, "Selector", KIV_DATA_TYPE_ENUM}};
    for (const CKivEmbeddedCurrencyCode& code : codes) {
        CKivEmbeddedEntry entry;
        // Ids run "1", "2" and so on, and lastEntryNumber ends at the last one given, so that
        // later entries can count on from it.
        entry.id = std::to_string(++form.lastEntryNumber);
        const auto put = [&entry](uint32_t fieldId, uint32_t dataType, const std::string& text, int32_t number) {
            CKivEmbeddedProp value;
            value.id = fieldId;
            value.dataType = dataType;
            value.text = text;
            value.number = number;
            entry.values[fieldId] = value;
        };
        put(kCode, KIV_DATA_TYPE_CHAR, code.code, 0);
        put(kPrecision, KIV_DATA_TYPE_INTEGER, "", code.precision);
        // A code without a name gets no value for the field at all, rather than an empty text.
        if (!code.name.empty()) {
            put(kName, KIV_DATA_TYPE_CHAR, code.name, 0);
        }
        put(kSelector, KIV_DATA_TYPE_ENUM, "", 0);
        form.entries.push_back(std::move(entry));
    }
    return form;
}
