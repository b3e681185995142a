// Resource handles kept per thread, and resources found through the extension-module chain.
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxstring.h"
#include "platform/win32/winmodule.h"
#include "platform/win32/winres.h"
#include "platform/win32/winuser.h"
#include "tests/support/threadedsuite.h"

#include <gtest/gtest.h>

#include <thread>

namespace afxmodule_test {

// The value serves only as a key to register, look up and compare. No module is loaded behind it,
// so it must never reach code that reads the module itself.
HINSTANCE Fake(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

VORLIX_THREADED_SUITE(AfxResourceHandle);

TEST(AfxResourceHandle, EachThreadKeepsItsOwn) {
    HINSTANCE before = AfxGetResourceHandle();
    EXPECT_EQ(before, AfxGetInstanceHandle());
    AfxSetResourceHandle(Fake(0x5000));
    HINSTANCE seen = nullptr;
    std::thread other([&] {
        seen = AfxGetResourceHandle();
        AfxSetResourceHandle(Fake(0x6000));
    });
    other.join();
    // The second thread starts from the instance handle and does not inherit 0x5000. Its own
    // change to 0x6000 must not show up here either.
    EXPECT_EQ(seen, AfxGetInstanceHandle());
    EXPECT_EQ(AfxGetResourceHandle(), Fake(0x5000));
    AfxSetResourceHandle(before);
}

TEST(AfxExtensionModule, ChainIsSearchedNewestFirstAfterTheCurrentHandle) {
    const STRINGRESOURCE older[] = {{8001, "older"}, {8002, "older only"}};
    const STRINGRESOURCE newer[] = {{8001, "newer"}};
    const STRINGRESOURCE current[] = {{8003, "current"}};
    RegisterStringResources(Fake(0x7100), older, 2);
    RegisterStringResources(Fake(0x7200), newer, 1);
    RegisterStringResources(Fake(0x7300), current, 1);
    AFX_EXTENSION_MODULE a{}, b{};
    ASSERT_TRUE(AfxInitExtensionModule(a, Fake(0x7100)));
    // This module handle differs on purpose from 0x7200, where the newer strings are registered.
    // They can be found only through m_hResource, which is set below.
    ASSERT_TRUE(AfxInitExtensionModule(b, Fake(0x7201)));
    EXPECT_FALSE(AfxInitExtensionModule(b, nullptr));
    // The constructor links the object into the chain, so the result is not kept.
    // AfxTermExtensionModule(a) later ends the lookups through it.
    new CDynLinkLibrary(a);
    auto* localized = new CDynLinkLibrary(b);
    localized->m_hResource = Fake(0x7200);  // its resources live in another module
    HINSTANCE before = AfxGetResourceHandle();
    AfxSetResourceHandle(Fake(0x7300));

    CString text;
    EXPECT_TRUE(text.LoadString(8001));
    EXPECT_EQ(text, "newer");
    // Neither the current handle nor the newer library has 8002, so the search goes on to the
    // older one.
    EXPECT_TRUE(text.LoadString(8002));
    EXPECT_EQ(text, "older only");
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(8003), RT_STRING), Fake(0x7300));
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(8002), RT_STRING), Fake(0x7100));

    // With b out of the chain, 8001 falls back to the text of a. The strings at 0x7200 are still
    // registered but no longer reached.
    AfxTermExtensionModule(b);
    EXPECT_TRUE(text.LoadString(8001));
    EXPECT_EQ(text, "older");
    AfxTermExtensionModule(a);
    EXPECT_FALSE(text.LoadString(8002));
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(8002), RT_STRING), nullptr);

    AfxSetResourceHandle(before);
    // Registrations outlast the chain entries and have to be removed separately, or later tests
    // would still find them under these handles.
    for (uintptr_t module : {0x7100, 0x7200, 0x7300}) UnregisterModuleResources(Fake(module));
}

TEST(AfxExtensionModule, ALoadedLibraryLinksItselfAndLeavesOnUnload) {
    // Loading runs the library's DllMain, which links it into the chain and registers its strings
    // and dialog. The test itself registers nothing.
    HMODULE library = LoadLibraryA("MfcTestExtension.dll");
    ASSERT_NE(library, nullptr) << GetLastError();
    CString text;
    EXPECT_TRUE(text.LoadString(7001));
    EXPECT_EQ(text, "from the extension");
    // The unsigned first argument picks the overload that takes its format from a string resource,
    // here "extension %s %d".
    text.Format(7002u, "format", 2);
    EXPECT_EQ(text, "extension format 2");
    HINSTANCE holder = nullptr;
    const DLGRESOURCE* dialog = afx::FindDialogTemplate(MAKEINTRESOURCEA(7100), &holder);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(holder, library);
    EXPECT_STREQ(dialog->caption, "Extension dialog");
    // The text "#7100" names the same template as the integer id 7100, and the holder may be null
    // when the caller does not need it.
    EXPECT_EQ(afx::FindDialogTemplate("#7100", nullptr), dialog);

    ASSERT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(text.LoadString(7001));
    EXPECT_EQ(afx::FindDialogTemplate(MAKEINTRESOURCEA(7100), nullptr), nullptr);
}

}  // namespace afxmodule_test
