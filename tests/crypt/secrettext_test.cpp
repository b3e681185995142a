#include "crypt/secrettext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace secrettext_test {

// An allocator that looks at every block as it is handed back: how many came back, and how many
// still held a byte that was not wiped.
struct CLedger
{
    int released = 0;
    int unwiped = 0;
};
CLedger g_ledger;

template <class T>
struct CInspectingAllocator
{
    using value_type = T;
    CInspectingAllocator() = default;
    template <class U>
    CInspectingAllocator(const CInspectingAllocator<U>&)
    {
    }
    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* block, std::size_t count)
    {
        ++g_ledger.released;
        const auto* bytes = reinterpret_cast<const unsigned char*>(block);
        for (std::size_t i = 0; i < count * sizeof(T); ++i) {
            if (bytes[i] != 0) {
                ++g_ledger.unwiped;
                break;
            }
        }
        std::allocator<T>().deallocate(block, count);
    }
    template <class U>
    bool operator==(const CInspectingAllocator<U>&) const
    {
        return true;
    }
};

using CInspectedSecret = CBasicSecretText<CInspectingAllocator<char>>;

// Every block a secret gives back is wiped: when it grows past its block, when it is released,
// when another is moved onto it, and after a copy.
TEST(SecretTextTest, BlocksAreWipedBeforeTheyAreReleased)
{
    g_ledger = CLedger();
    {
        CInspectedSecret secret("hunter2");
        EXPECT_STREQ(secret.GetText(), "hunter2");
        secret.Assign("a much longer secret than the first one");
        EXPECT_EQ(secret.GetLength(), std::strlen("a much longer secret than the first one"));
        CInspectedSecret copy(secret);
        CInspectedSecret moved(std::move(copy));
        moved = CInspectedSecret("another");
        EXPECT_STREQ(moved.GetText(), "another");
        secret.Clear();
        EXPECT_TRUE(secret.IsEmpty());
        EXPECT_STREQ(secret.GetText(), "");
    }
    EXPECT_GE(g_ledger.released, 4);
    EXPECT_EQ(g_ledger.unwiped, 0) << "a released block still held secret bytes";
}

// A change within the block wipes what was there: nothing of the longer old text is left past
// the new one's end.
TEST(SecretTextTest, AShorterTextLeavesNothingOfTheOldOne)
{
    CSecretText secret("correct horse battery");
    const char* block = secret.GetText();
    secret.Assign("ok");
    ASSERT_EQ(secret.GetText(), block) << "the same block is used";
    EXPECT_STREQ(secret.GetText(), "ok");
    for (std::size_t i = 3; i < std::strlen("correct horse battery"); ++i) {
        EXPECT_EQ(block[i], '\0') << "byte " << i;
    }
}

TEST(SecretTextTest, WipePlainClearsABuffer)
{
    char plain[] = "password";
    WipePlain(plain, sizeof plain);
    EXPECT_EQ(std::string(plain, sizeof plain), std::string(sizeof plain, '\0'));
    WipePlain(nullptr, 4);
}

} // namespace secrettext_test
