// NResource: every load switches the class library's current resource handle to the library's
// resource module and puts back the handle it was given, whether the load found something or not;
// an object with the switch flag switches for its life and restores at its end.
#include "foundation/nresource.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/vorlixmodule.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmodule.h"
#include "resources/resource.h"
#include "tests/support/testnames.h"

namespace nresource_test {

HINSTANCE Fake(uintptr_t value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

struct LoadCase
{
    const char* name;
    std::function<void(NResource&)> load;
    bool restores = true;  // the load puts the restore handle back (an icon load leaves the handle alone)
};

const LoadCase kLoads[] = {
    {"string", [](NResource& r) { EXPECT_EQ(r.LoadStringA(IDS_DEFAULT_USER), "Default User"); }},
    {"missing string", [](NResource& r) { EXPECT_EQ(r.LoadStringA(9999), ""); }},
    {"format", [](NResource& r) { EXPECT_EQ(r.Format(IDS_ACCOUNT_CAPTION, "alice"), "Account - alice"); }},
    {"format without placeholders", [](NResource& r) { EXPECT_EQ(r.Format(IDS_NONE), "(none)"); }},
    {"missing format", [](NResource& r) { EXPECT_EQ(r.Format(9999, "x"), ""); }},
    {"image list", [](NResource& r) {
         CImageList list;
         EXPECT_TRUE(r.CreateImageList(&list, IDB_SERVER_STATES, 16, 1, CLR_NONE));
         EXPECT_EQ(list.GetImageCount(), 2);
     }},
    {"missing bitmap", [](NResource& r) {
         CImageList list;
         EXPECT_FALSE(r.CreateImageList(&list, 9999, 16, 1, CLR_NONE));
     }},
    {"icon", [](NResource& r) { EXPECT_NE(r.LoadIconA(IDI_ACCOUNT), nullptr); }, false},
    {"missing icon", [](NResource& r) { EXPECT_EQ(r.LoadIconA(9999), nullptr); }, false},
};

class NResourceLoadTest : public ::testing::TestWithParam<LoadCase>
{
protected:
    void SetUp() override { saved_ = AfxGetResourceHandle(); }
    void TearDown() override { AfxSetResourceHandle(saved_); }

    HINSTANCE saved_ = nullptr;
};

TEST_P(NResourceLoadTest, WithoutSwitchingTheHandleIsAsItWasFound)
{
    AfxSetResourceHandle(Fake(0x4100));
    {
        NResource resource(Fake(0x4100), 0);
        EXPECT_EQ(AfxGetResourceHandle(), Fake(0x4100));
        GetParam().load(resource);
        EXPECT_EQ(AfxGetResourceHandle(), Fake(0x4100));
    }
    EXPECT_EQ(AfxGetResourceHandle(), Fake(0x4100));
}

TEST_P(NResourceLoadTest, SwitchingForALifeRestoresAfterALoadAndAtTheEnd)
{
    AfxSetResourceHandle(Fake(0x4200));
    {
        NResource resource(Fake(0x4200), 1);
        EXPECT_EQ(AfxGetResourceHandle(), GetLocalizedResourceHandle());
        GetParam().load(resource);
        EXPECT_EQ(AfxGetResourceHandle(), GetParam().restores ? Fake(0x4200) : GetLocalizedResourceHandle());
        // A copy carries the restore handle and the flag.
        NResource copy = resource;
        AfxSetResourceHandle(Fake(0x4300));
        copy.LoadStringA(IDS_NONE);
        EXPECT_EQ(AfxGetResourceHandle(), Fake(0x4200));
        AfxSetResourceHandle(Fake(0x4300));
    }
    EXPECT_EQ(AfxGetResourceHandle(), Fake(0x4200)) << "both objects restore at their end";
}

INSTANTIATE_TEST_SUITE_P(Loads, NResourceLoadTest, ::testing::ValuesIn(kLoads),
                         NameOfCase());

TEST(NResource, FormatsInTheMannerOfPrintf)
{
    NResource resource(AfxGetResourceHandle(), 0);
    EXPECT_EQ(resource.Format(IDS_STATUS_CAPTION, "Login", 0, 7, 2, 5), "Login [0:07/2:05]");
    EXPECT_EQ(resource.Format(IDS_STATUS_SUMMARY, 2, 3, 0, 1), "2 of 3 connected, 0 errors, 1 warnings");
}

TEST(NResource, ANullImageListIsRefused)
{
    NResource resource(AfxGetResourceHandle(), 0);
    EXPECT_EQ(resource.CreateImageList(nullptr, IDB_SERVER_STATES, 16, 1, CLR_NONE), 0);
}

} // namespace nresource_test
