/*
 * Recognises keyword references by peeling off the dollar signs and the leading hyphen, then
 * testing what is left against the known codes.
 */
#include "objectmodel/values/kvfkeyword.h"

#include <cstddef>
#include <cstring>

#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/mbstring.h"

namespace {

constexpr std::size_t kMaxTokenBytes = 254;
constexpr int32_t kKeywordCount = 47;

}  // namespace

bool IsKeywordCode(int32_t code)
{
    return (code >= 0 && code < kKeywordCount) || code == -1 || code == -2;
}

bool ParseKeywordToken(const CGNString& text, int32_t& code)
{
    const int length = text.GetLength();
    if (length < 3 || text.CStr()[0] != '$' || text.CStr()[length - 1] != '$')
        return false;
    const CGNString between(text.CStr() + 1, length - 2);
    char inner[kMaxTokenBytes + 1] = {};
    mbstrncpy(inner, between, kMaxTokenBytes);
    // The second test refuses "$-$", whose empty number would pass the digit test below.
    if (inner[0] != '-' || inner[1] == '\0')
        return false;
    const char* number = inner + 1;
    if (std::strspn(number, "0123456789") == std::strlen(number)) {
        code = OSStrToInt32(number);
        return IsKeywordCode(code);
    }
    // "$--2$" leaves "-2", which fails the digit test; number[1] is '2', so code becomes -2.
    if (std::strcmp(number, "-1") == 0 || std::strcmp(number, "-2") == 0) {
        code = -(number[1] - '0');
        return true;
    }
    return false;
}
