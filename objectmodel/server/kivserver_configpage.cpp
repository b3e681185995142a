// The configuration page fetch: an HTTP GET of the page of a web application, from which one
// value is cut. Secure requests verify the server's certificate; nothing is retried without.

#include "objectmodel/server/kivserver_configpage.h"

#include <memory>

#include "objectmodel/server/kivconfigpage.h"
#include "platform/ncmn/gnstring.h"
#include "platform/win32/wininet.h"

namespace {

// The most bytes of a reply that are looked at, since ParseConfigPage reads one block and no more.
constexpr DWORD kReplyBlock = 1024;

struct CInternetHandleClose
{
    // A unique_ptr skips its deleter for null, so a step that failed to open closes nothing.
    void operator()(void* handle) const { InternetCloseHandle(handle); }
};
using CInternetHandle = std::unique_ptr<void, CInternetHandleClose>;

} // namespace

CGNString CKivServerConfigPagePart::FetchConfigPage(const CGNString& url)
{
    CKivConfigPageAddress address;
    if (!KivSplitConfigPageUrl(url.CStr(), address)) {
        return CGNString();
    }
    // A handle that fails to open is null and makes the next one null too, so one test of request
    // covers all three steps. Destruction runs in reverse order: request, connection, session.
    const CInternetHandle session(InternetOpenA("HTTPGET", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    const CInternetHandle connection(session == nullptr ? nullptr
        : InternetConnectA(session.get(), address.host.c_str(), address.port, nullptr, nullptr,
              INTERNET_SERVICE_HTTP, 0, 0));
    // A null verb means GET in WinINet.
    const CInternetHandle request(connection == nullptr ? nullptr
        : HttpOpenRequestA(connection.get(), nullptr, address.path.c_str(), nullptr, nullptr, nullptr,
              address.secure ? INTERNET_FLAG_SECURE : 0, 0));
    if (request == nullptr || !HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) {
        return CGNString();
    }
    return ParseConfigPage(request.get());
}

CGNString CKivServerConfigPagePart::ParseConfigPage(HINTERNET request)
{
    char block[kReplyBlock];
    DWORD read = 0;
    if (!InternetReadFile(request, block, sizeof block, &read) || read == 0) {
        return CGNString();
    }
    // The block has no terminating zero, so the count of bytes read goes along with it.
    return CGNString(KivReadConfigPageValue(block, read).c_str());
}
