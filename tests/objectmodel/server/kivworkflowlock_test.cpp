/*
 * Checks that a lock starts out empty, limits its key to 30 bytes, and can be copied, given a null
 * key and cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include "objectmodel/server/kivworkflowlock.h"

namespace kivworkflowlock_test {

TEST(KivWorkFlowLockTest, KeysAreCutToThirtyBytesWithoutSplittingACharacter)
{
    CKivWorkFlowLock lock;
    EXPECT_EQ(lock.GetType(), 0);
    EXPECT_STREQ(lock.GetKey(), "");

    lock.SetType(2);
    lock.SetKey(std::string(40, 'k').c_str());
    EXPECT_EQ(std::string(lock.GetKey()), std::string(30, 'k'));
    // 29 letters and a two-byte character make 31 bytes; since byte 30 would be half a character,
    // the key ends at 29.
    lock.SetKey((std::string(29, 'k') + "\xC3\xA9").c_str());
    EXPECT_EQ(std::string(lock.GetKey()), std::string(29, 'k'));

    CKivWorkFlowLock copy(lock);
    EXPECT_EQ(copy.GetType(), 2);
    EXPECT_STREQ(copy.GetKey(), lock.GetKey());
    lock.SetKey(nullptr);
    EXPECT_STREQ(lock.GetKey(), "");
    lock.Clear();
    EXPECT_EQ(lock.GetApi()->lockType, 0);
}

} // namespace kivworkflowlock_test
