// The web browser object (CLSID_InternetExplorer, IWebBrowserApp). It shows nothing itself:
// a page navigated to is opened through the shell (ShellExecute "open", so the shell
// launcher) once the browser is visible, and every navigation is recorded with its post data
// and headers, which an opened URL cannot carry.
#pragma once
#include <string>
#include <vector>

#include "platform/win32/objbase.h"

inline constexpr CLSID CLSID_InternetExplorer = {0x0002DF01, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IWebBrowserApp = {0x0002DF05, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IWebBrowserApp : IUnknown {
    // flags, target frame, post data (a VT_ARRAY | VT_UI1 variant) and headers (VT_BSTR) may be
    // null or empty. E_INVALIDARG for a null or empty URL.
    virtual HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;

protected:
    ~IWebBrowserApp() = default;
};

namespace headless {

struct BROWSERRECORD {
    std::string url;        // UTF-8
    std::string postData;   // the bytes
    std::string headers;    // UTF-8
    bool opened;            // handed to the shell (now or when the browser was shown)
};
// The navigations of every browser object, in order, the latest kBrowserLogLimit of them.
constexpr size_t kBrowserLogLimit = 1000;
std::vector<BROWSERRECORD> GetBrowserLog();
void ClearBrowserLog();

}  // namespace headless
