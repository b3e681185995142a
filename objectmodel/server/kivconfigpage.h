#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The configuration page of a web application of the workflow system: its address, derived
// from the application's, and the one value that the library reads from it.

// Where the configuration page of an application lies.
struct CKivConfigPageAddress
{
    bool secure = false; // the scheme is https
    std::string host;
    uint16_t port = 0;
    std::string path; // "/" + the first path segment + "/shared/config/config.jsp"
};

// Splits an application's URL ("scheme://host[:port]/segment/..."): the host ends at the
// first ":" or "/"; no port, or port 0, gives 443 for https and 80 otherwise. False for a URL
// without "//", without a host, without a "/" after the host, or with a port that is not a
// number up to 65535.
bool KivSplitConfigPageUrl(const std::string& url, CKivConfigPageAddress& out);

// The value in a reply's first block: after "textCategoryHeading", the text between the next
// "<B>" and "</B>", from its first ";" on (without it). Empty when any part is missing.
std::string KivReadConfigPageValue(const char* reply, std::size_t length);
