/*
 * Records browser navigations in a process-wide log and passes a URL to the shell once its browser
 * object is visible. CoCreateInstance hands out a Browser; Navigate logs a numbered record and
 * remembers the number; then Navigate itself or a later put_Visible marks the record opened and
 * launches it, depending on when the object is shown. One mutex guards the log, the counter and
 * each object's visibility and pending number, while the reference count is atomic.
 */
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/win32/exdisp.h"
#include "platform/win32/winshell.h"

namespace {

std::mutex g_lock;
// Each navigation with its number, so that a browser finds its own after the log was trimmed.
std::vector<std::pair<uint64_t, headless::BROWSERRECORD>> g_log;
// Raised before use, so the first navigation is 1 and 0 stays free for none. Clearing the log
// leaves it running, so an old pending number cannot match a newer record.
uint64_t g_navigations = 0;

std::string Narrow(const WCHAR* text, size_t length) {
    if (!text || length == 0) return {};
    // The first call only measures, and with an explicit length no terminator is counted. A lone é
    // is one wide character and gives size 2; a failed conversion ends as an empty string.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), size, nullptr, nullptr);
    return result;
}

class Browser final : public IWebBrowserApp {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!(iid == IID_IUnknown) && !(iid == IID_IWebBrowserApp)) return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IWebBrowserApp*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT* postData, VARIANT* headers) override {
        if (!url || SysStringLen(url) == 0) return E_INVALIDARG;
        headless::BROWSERRECORD record{Narrow(url, SysStringLen(url)), {}, {}, false};
        if (postData && postData->vt == (VT_ARRAY | VT_UI1) && postData->parray) {
            void* bytes = nullptr;
            if (SUCCEEDED(SafeArrayAccessData(postData->parray, &bytes))) {
                // The length comes from the array bound, one byte per element, so zero bytes
                // inside the data survive.
                record.postData.assign(static_cast<const char*>(bytes), postData->parray->rgsabound[0].cElements);
                SafeArrayUnaccessData(postData->parray);
            }
        }
        if (headers && headers->vt == VT_BSTR) record.headers = Narrow(headers->bstrVal, SysStringLen(headers->bstrVal));
        std::string open;
        {
            std::lock_guard lock(g_lock);
            // A full log loses its older half: with entries 1 to 100 and a limit of 100, 1 to 50
            // go and 101 is appended.
            if (g_log.size() >= headless::kBrowserLogLimit) g_log.erase(g_log.begin(), g_log.begin() + g_log.size() / 2);
            g_log.emplace_back(++g_navigations, std::move(record));
            // Replaces an earlier navigation still waiting; that one stays in the log unopened.
            pending_ = g_navigations;
            if (visible_) open = TakePendingLocked();
        }
        Open(open);
        return S_OK;
    }

    HRESULT put_Visible(VARIANT_BOOL visible) override {
        std::string open;
        {
            std::lock_guard lock(g_lock);
            visible_ = visible != VARIANT_FALSE;
            if (visible_) open = TakePendingLocked();
        }
        Open(open);
        return S_OK;
    }

    HRESULT get_Visible(VARIANT_BOOL* visible) override {
        if (!visible) return E_POINTER;
        std::lock_guard lock(g_lock);
        *visible = visible_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    // The URL of the last navigation not yet opened, marked opened; empty for none.
    std::string TakePendingLocked() {
        // Taking the number also clears it, so showing the object again opens nothing. A record
        // already trimmed or cleared yields an empty URL.
        uint64_t wanted = std::exchange(pending_, 0);
        for (auto& [number, record] : g_log)
            if (number == wanted) {
                record.opened = true;
                return record.url;
            }
        return {};
    }

    // The shell is called without the lock held.
    static void Open(const std::string& url) {
        if (!url.empty()) ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    std::atomic<ULONG> references_{1};
    bool visible_ = false;
    uint64_t pending_ = 0;  // the number of the navigation to open when shown, 0 for none
};
}  // namespace

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!(classId == CLSID_InternetExplorer) || !(context & CLSCTX_SERVER)) return REGDB_E_CLASSNOTREG;
    // Starts with one reference, which QueryInterface raises to two and the Release below brings
    // back to the caller's one. If the interface is refused, that Release deletes the object.
    auto* browser = new Browser;
    HRESULT result = browser->QueryInterface(iid, object);
    browser->Release();
    return result;
}

std::vector<headless::BROWSERRECORD> headless::GetBrowserLog() {
    std::lock_guard lock(g_lock);
    std::vector<BROWSERRECORD> log;
    for (const auto& entry : g_log) log.push_back(entry.second);
    return log;
}

void headless::ClearBrowserLog() {
    std::lock_guard lock(g_lock);
    g_log.clear();
}
