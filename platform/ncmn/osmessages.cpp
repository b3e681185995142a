#include "platform/ncmn/osutil.h"

#include <algorithm>
#include <iterator>

namespace {

struct MessageText {
    int32_t number;
    const char* text;
};

// The library's own message texts, sorted by number. The range texts take
// the earliest and the latest valid value for their two "%s".
const MessageText kMessages[] = {
    {108, "The display instance value is not valid."},
    {190, "A required line is missing from the definition."},
    {191, "The assignment type in the definition is not valid."},
    {192, "A text is missing from the definition."},
    {193, "A counted text in the definition is malformed."},
    {194, "The definition holds an unknown field tag."},
    {300, "There is not enough memory."},
    {350, "Division by zero."},
    {402, "The definition holds a malformed value."},
    {1545, "The value is not a valid real number."},
    {1546, "The value is not a valid number."},
    {1547, "The value lies outside the range of integers."},
    {1548, "The value is not a valid decimal number."},
    {1590, "The value is not a valid date or time."},
    {1889, "The date must lie between %s and %s."},
    {1891, "The time of day must lie between %s and %s."},
    {1892, "The date and time must lie between %s and %s."},
    {1894, "There is not enough memory to read more entries."},
    {1896, "The value is not a valid currency amount."},
    {1897, "The value is not a valid date."},
    {8735, "The decimal value is not valid."},
    {8736, "The decimal value does not fit."},
};

}  // namespace

int OSLoadString(CGNString& out, int32_t number)
{
    out.Empty();
    const auto* end = std::end(kMessages);
    const auto* found = std::lower_bound(std::begin(kMessages), end, number,
                                         [](const MessageText& m, int32_t n) { return m.number < n; });
    if (found == end || found->number != number)
        return 0;
    out = found->text;
    return 1;
}
