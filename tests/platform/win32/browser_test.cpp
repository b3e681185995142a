// The web browser object: made by class id, it records each navigation with its post data and
// headers and opens the page through the shell once it is shown; safe arrays and variants own
// what they hold.
#include "platform/win32/exdisp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/winshell.h"

namespace browser_test {

// Drives the browser object through COM calls and checks two records of what it did: the command
// lines that reach the shell launcher, gathered in launched_, and the navigation log read through
// the headless functions. SetUp installs a launcher that stores its arguments and reports success,
// so no program starts, and clears the log so that its size can be checked. TearDown has to remove
// the launcher, because its lambda holds a pointer to this fixture, which is gone after the test.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetShellLauncher([this](const std::vector<std::string>& argv) {
            launched_.push_back(argv);
            return true;
        });
        headless::ClearBrowserLog();
    }
    void TearDown() override { SetShellLauncher(nullptr); }

    std::vector<std::vector<std::string>> launched_;
};

// Packs the bytes into a VARIANT that holds a byte array, the form in which Navigate is given its
// post data. The array has exactly bytes.size() elements and no closing NUL, so "a=1&enc=UTF-8"
// makes 13. The caller owns the array and frees it with VariantClear.
VARIANT PostData(const std::string& bytes) {
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_ARRAY | VT_UI1;
    variant.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(variant.parray, &data), S_OK);
    std::memcpy(data, bytes.data(), bytes.size());
    // Tried on purpose between access and unaccess: the lock has to make it fail and leave the
    // array whole, since the variant returned below still uses it.
    EXPECT_EQ(SafeArrayDestroy(variant.parray), DISP_E_ARRAYISLOCKED) << "in use";
    SafeArrayUnaccessData(variant.parray);
    return variant;
}

TEST_F(BrowserTest, APostedPageOpensWhenTheBrowserIsShown) {
    IWebBrowserApp* browser = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_SERVER, IID_IWebBrowserApp,
                               reinterpret_cast<void**>(&browser)),
              S_OK);
    BSTR url = SysAllocString(u"https://example.test/form?x=1");
    VARIANT empty, post = PostData("a=1&enc=UTF-8"), headers;
    VariantInit(&empty);
    VariantInit(&headers);
    headers.vt = VT_BSTR;
    headers.bstrVal = SysAllocString(u"Content-Type: application/x-www-form-urlencoded\r\n");

    EXPECT_EQ(browser->Navigate(url, &empty, &empty, &post, &headers), S_OK);
    EXPECT_TRUE(launched_.empty()) << "not shown yet";
    EXPECT_EQ(browser->put_Visible(VARIANT_TRUE), S_OK);
    EXPECT_EQ(launched_, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.test/form?x=1"}}));
    EXPECT_EQ(browser->put_Visible(VARIANT_TRUE), S_OK);
    EXPECT_EQ(launched_.size(), 1u) << "opened once";
    // Null option pointers are taken as well as empty variants. The null url two lines down is
    // refused and leaves no log entry, so the log ends with two.
    EXPECT_EQ(browser->Navigate(url, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(launched_.size(), 2u) << "a shown browser opens at once";
    EXPECT_EQ(browser->Navigate(nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);

    auto log = headless::GetBrowserLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].url, "https://example.test/form?x=1");
    EXPECT_EQ(log[0].postData, "a=1&enc=UTF-8");
    EXPECT_EQ(log[0].headers, "Content-Type: application/x-www-form-urlencoded\r\n");
    EXPECT_TRUE(log[0].opened);
    EXPECT_EQ(log[1].postData, "");

    EXPECT_EQ(VariantClear(&post), S_OK);
    EXPECT_EQ(post.vt, VT_EMPTY);
    VariantClear(&headers);
    SysFreeString(url);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(browser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // QueryInterface added a reference, so the object needs two releases: the first leaves 1, the
    // second 0.
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(browser->Release(), 0u);
}

TEST_F(BrowserTest, OnlyTheBrowserClassIsMade) {
    // Starts non-null, so the null check below proves that the failed call cleared it.
    void* object = reinterpret_cast<void*>(1);
    static constexpr CLSID kOther = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_SERVER, kOther, &object), E_NOINTERFACE);
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 2), nullptr) << "bytes only";
}

}  // namespace browser_test
