/*
 * Checks the encryption policy functions with small tables of numeric inputs and with the error
 * that the algorithm tests leave in GetLastCryptError. SetEncryptLevel reports through the
 * caller's variable, while EncryptionLevel answers 1 after both calls to it. The tests share no
 * fixture, and each reads a result right after the call that produced it.
 */
#include "crypt/securityconfig.h"

#include "crypt/crypterrors.h"

#include <gtest/gtest.h>

namespace securityconfig_test {

TEST(SecurityPolicy, AlgorithmTestsLeaveTheirError)
{
    // The order matters: a refusal stores its error and the next accepted algorithm puts it back
    // to 0, so each error is read before the next call.
    EXPECT_FALSE(IsDataEncryptAlgSupported(2));
    EXPECT_EQ(GetLastCryptError(), kCryptAlgorithmRefused);
    EXPECT_TRUE(IsDataEncryptAlgSupported(1));
    EXPECT_EQ(GetLastCryptError(), 0);
    EXPECT_FALSE(IsNewDataEncryptAlgSupported(0));
    EXPECT_EQ(GetLastCryptError(), kCryptAlgorithmRefused);
    EXPECT_TRUE(IsPublicKeyAlgSupported(4));
    EXPECT_FALSE(IsPublicKeyAlgSupported(6));
}

TEST(SecurityPolicy, CheckEncryptionPolicy)
{
    struct Case
    {
        int32_t policy, encryption, publicKey, expected;
    };
    // The pair 9 and 4 is refused under policy 1 but passes under policy 2.
    const Case cases[] = {{0, 1, 4, 0}, {0, 7, 4, 0}, {0, 8, 0, kCryptPolicyConflict}, {1, 9, 4, kCryptPublicKeyRefused},
                          {1, 8, 5, 0}, {2, 9, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckEncryptionPolicy(c.policy, c.encryption, c.publicKey), c.expected)
            << c.policy << " " << c.encryption << " " << c.publicKey;
}

TEST(SecurityPolicy, ConfigValuesAndLevels)
{
    struct Case
    {
        int32_t option, flags, encryption, expected;
    };
    const Case cases[] = {{1, 0, 6, 1}, {1, 0, 1, 0}, {1, 1, 1, 1}, {1, 0, 9, 1}, {2, 0, 8, 1}, {2, 0, 6, 0},
                          {4, 0, 7, 7}, {6, 2, 1, 1}, {6, 0, 7, 1}, {6, 0, 9, 0}, {3, 3, 8, 0}, {5, 3, 8, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetEncryptConfigValue(c.option, c.flags, c.encryption), c.expected) << c.option << " " << c.flags;

    int32_t level = 0;
    EXPECT_EQ(SetEncryptLevel(3, &level), 0);
    EXPECT_EQ(level, 3);
    // A level of 4 does not leave the earlier 3 standing: the output becomes -1.
    SetEncryptLevel(4, &level);
    EXPECT_EQ(level, -1);
    EXPECT_EQ(EncryptionLevel(), 1);
    EXPECT_FALSE(FipsRequired());
    EXPECT_FALSE(EnableFipsMode());
    EXPECT_FALSE(SelfTestFailed());
}

}  // namespace securityconfig_test
