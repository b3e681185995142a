/*
 * Derives the address of a configuration page from an application's URL and picks one value out of
 * the page's reply. The two functions share no state; fetching the page between them is the
 * caller's part.
 */
#include "objectmodel/server/kivconfigpage.h"

#include <string_view>
#include <strings.h>

#include "objectmodel/core/kvfcursor.h"
#include "platform/ncmn/gnnumber.h"

bool KivSplitConfigPageUrl(const std::string& url, CKivConfigPageAddress& out)
{
    const std::size_t slashes = url.find("//");
    if (slashes == std::string::npos) {
        return false;
    }
    // Drops the ":" before the slashes; a URL that starts with "//" has an empty scheme and so
    // counts as not secure.
    const std::string scheme = url.substr(0, slashes == 0 ? 0 : slashes - 1);
    const std::string rest = url.substr(slashes + 2);
    // A colon in the path is not the port's.
    const std::size_t hostEnd = rest.find_first_of(":/");
    const std::size_t slash = rest.find('/');
    if (hostEnd == 0 || rest.empty() || slash == std::string::npos) {
        return false;
    }
    // From here on out is overwritten, so a refused port leaves it partly filled; the earlier
    // refusals leave it untouched.
    out = CKivConfigPageAddress{};
    out.secure = strcasecmp(scheme.c_str(), "https") == 0;
    out.host = rest.substr(0, hostEnd);
    unsigned long port = 0;
    if (rest[hostEnd] == ':') {
        const std::string digits = rest.substr(hostEnd + 1, slash - hostEnd - 1);
        // Five digits give at most 99999, so the number cannot overflow before it is compared with
        // 65535.
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        port = OSStrToUInt32(digits.c_str());
        if (port > 65535) {
            return false;
        }
    }
    out.port = static_cast<uint16_t>(port != 0 ? port : out.secure ? 443 : 80);
    const std::size_t segmentEnd = rest.find('/', slash + 1);
    out.path = "/" + rest.substr(slash + 1, segmentEnd == std::string::npos ? std::string::npos : segmentEnd - slash - 1)
        + "/shared/config/config.jsp";
    return true;
}

std::string KivReadConfigPageValue(const char* reply, std::size_t length)
{
    CKivTextCursor cursor(reply, length);
    const std::string_view text = cursor.GetRest();
    const std::size_t heading = text.find("textCategoryHeading");
    if (heading == std::string_view::npos) {
        return {};
    }
    const std::size_t open = text.find("<B>", heading);
    const std::size_t close = text.find("</B>", heading);
    // Also refuses an empty pair and a "</B>" that comes before the "<B>".
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 3) {
        return {};
    }
    // From "<B>Mode;on</B>" this takes "Mode;on", and the value returned is "on".
    const std::string_view bold = text.substr(open + 3, close - open - 3);
    const std::size_t semicolon = bold.find(';');
    return semicolon == std::string_view::npos ? std::string() : std::string(bold.substr(semicolon + 1));
}
