#include <gtest/gtest.h>

#include "objectmodel/objects/kivcontainersummary.h"

namespace {

// A container stand-in that counts how many of its kind are alive.
class CountedContainer : public CKivNamedObject
{
public:
    explicit CountedContainer(const char* name) : CKivNamedObject(name, name) { ++s_alive; }
    ~CountedContainer() override { --s_alive; }
    bool Reset() override { return true; }

    static int s_alive;
};

int CountedContainer::s_alive = 0;

TEST(ContainerSummaryListTest, FreeForgetsTheItemsAndFreeAllDeletesThem)
{
    CKivGuideSummaryList owner;
    CKivGuideSummaryList refs;
    for (const char* name : {"a", "b", "c"}) {
        auto* item = new CountedContainer(name);
        ASSERT_TRUE(owner.AddItemPtr(item));
        ASSERT_TRUE(refs.AddItemPtr(item));
    }
    refs.Free();
    EXPECT_EQ(refs.GetCount(), 0);
    EXPECT_EQ(CountedContainer::s_alive, 3);

    {
        CKivAppSummaryList forgetful;
        forgetful.AddItemPtr(static_cast<CKivNamedObject*>(owner.GetItem(0)));
    }
    EXPECT_EQ(CountedContainer::s_alive, 3);

    owner.FreeAll();
    EXPECT_EQ(owner.GetCount(), 0);
    EXPECT_EQ(CountedContainer::s_alive, 0);
}

} // namespace
