/*
 * Finds message texts by number through a binary search, which needs kGNMessages sorted by
 * ascending number; OSLoadString then passes on just the entries whose source is Library.
 */
#include <algorithm>
#include <iterator>

#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/osutil.h"

const GNMessage* GNFindMessage(int32_t number)
{
    const auto* end = std::end(kGNMessages);
    const auto* found = std::lower_bound(std::begin(kGNMessages), end, number,
                                         [](const GNMessage& m, int32_t n) { return m.number < n; });
    // For a number in a gap the search stops at the next higher entry, hence the equality test.
    return found == end || found->number != number ? nullptr : found;
}

int OSLoadString(CGNString& out, int32_t number)
{
    out.Empty();
    // The local texts are the library's own messages.
    const GNMessage* found = GNFindMessage(number);
    if (found == nullptr || found->source != GNMessageSource::Library)
        return 0;
    out = found->text;
    return 1;
}
