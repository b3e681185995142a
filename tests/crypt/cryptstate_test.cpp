// The security configuration as a process starts with it and as initialisation changes it.

#include "crypt/securityconfig.h"

#include "crypt/crypterrors.h"
#include "tests/crypt/cryptstate_test_support.h"

#include <string>
#include <vector>

namespace cryptstate_test {

TEST_F(CCleanLayerTest, BeforeAnyInitialisation)
{
    // Three answers are kept apart: a valid option that is not set yet gives an empty text and the
    // number -1, while a number outside the range gives "Invalid Option".
    EXPECT_STREQ(GetEncryptConfig(7), "");
    EXPECT_STREQ(GetEncryptConfig(20), "Invalid Option");
    EXPECT_EQ(GetEncryptConfigInt(7), -1);
    EXPECT_EQ(SetDefaultSecurityPolicy(), 1);
    EXPECT_EQ(GetEncryptConfigInt(14), 1);
    EXPECT_EQ(GetPublicKeyAlgorithm(), 4);
}

TEST_F(CCleanLayerTest, RepeatedInitialisationMustAgreeOnRequiredEncryption)
{
    struct Step
    {
        int32_t encryption, policy, expected;
    };
    // Each sequence starts from a reset layer. In the first, 8 is refused after 1, yet a later 1
    // is accepted again, so a refused call does not spoil what was agreed before. In the second, 8
    // with policy 0 is refused after 8 with policy 1: the policy counts as well as the encryption
    // number. In the third, 8 under policy 2 binds nothing, and 1 may follow.
    const std::vector<std::vector<Step>> sequences = {
        {{1, 0, 0}, {8, 0, kCryptRequiredConflict}, {1, 1, 0}},
        {{8, 1, 0}, {1, 1, kCryptNotRequiredConflict}, {8, 0, kCryptNotRequiredConflict}, {9, 1, 0}},
        {{8, 2, 0}, {1, 0, 0}},
    };
    for (const std::vector<Step>& steps : sequences) {
        CryptResetForTests();
        for (const Step& step : steps) {
            EXPECT_EQ(InitializeSecurity(0, step.encryption, 0, 4, 0, step.policy), step.expected)
                << step.encryption << "/" << step.policy;
            if (step.expected) {
                EXPECT_EQ(GetLastCryptError(), step.expected);
            }
        }
    }
}

TEST_F(CCleanLayerTest, ReportsTheConfiguredAndCurrentSets)
{
    ASSERT_EQ(InitializeSecurity(0, 7, 11, 5, 22, 1), 0);
    const std::vector<std::string> texts = {
        "Invalid Option", "Disabled",       "Disabled",       "Disabled",       "AES (256)",
        "AES (256)",      "Invalid Option", "Required",       "Invalid Option", "RSA 1024-bit",
        "Invalid Option", "Invalid Option", "AES (256)",      "AES (256)",      "Invalid Option",
        "Invalid Option", "RSA 1024-bit",   "Invalid Option", "Strong",         "Basic",
        "Invalid Option"};
    // The option number is the index into the list, so entries cannot be moved or left out. Here 4
    // belongs to the configured set and 12 to the current one.
    for (int option = 0; option <= 20; ++option)
        EXPECT_EQ(GetEncryptConfig(option), texts[option]) << option;
    const std::vector<int32_t> numbers = {0, 0, 0, 0, 3, 0, 0, 1, 11, 5, 22, 0, 3, 7, 1, 11, 5, 22, 0, 1, 9, 0};
    for (int option = 0; option <= 21; ++option)
        EXPECT_EQ(GetEncryptConfigInt(option), numbers[option]) << option;

    // Option 14 is the policy. Setting it to 2 switches off the current set only, unlike policy 2
    // given at initialisation, which disables the configured set as well.
    SetEncryptConfigInt(14, 0, 2);
    EXPECT_STREQ(GetEncryptConfig(12), "Disabled");
    EXPECT_STREQ(GetEncryptConfig(16), "Disabled");
    EXPECT_STREQ(GetEncryptConfig(4), "AES (256)") << "the configured set stays";
    for (int option : {12, 13, 16, 20})
        EXPECT_EQ(GetEncryptConfigInt(option), 0) << option;

    // The policy goes back to 1 first, since under policy 2 options 13 and 20 read 0.
    SetEncryptConfigInt(14, 0, 1);
    // Options 13 and 20 show one choice in two numberings, 20 being higher by 2. Writing 8 reads
    // back as 6 and 8, writing 7 as 7 and 9, whichever of the two options was written.
    SetEncryptConfigInt(13, 0, 8);
    EXPECT_EQ(GetEncryptConfigInt(13), 6);
    EXPECT_EQ(GetEncryptConfigInt(20), 8);
    EXPECT_STREQ(GetEncryptConfig(12), "FIPS AES (128)");
    SetEncryptConfigInt(20, 0, 7);
    EXPECT_EQ(GetEncryptConfigInt(13), 7);
    EXPECT_EQ(GetEncryptConfigInt(20), 9);

    CryptResetForTests();
    ASSERT_EQ(InitializeSecurity(0, 9, 0, 4, 0, 2), 0);
    EXPECT_STREQ(GetEncryptConfig(4), "Disabled");
    EXPECT_STREQ(GetEncryptConfig(9), "Disabled");
    EXPECT_STREQ(GetEncryptConfig(7), "Disabled");
    EXPECT_EQ(GetEncryptConfigInt(4), 0);
}

TEST_F(CCleanLayerTest, RequiredFlagSteersTheCurrentSet)
{
    ASSERT_EQ(InitializeSecurity(0, 6, 0, 5, 0, 0), 0);
    int32_t value = 0;
    EXPECT_EQ(determineEncryptionValue(&value), 0);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(GetPublicKeyAlgorithm(), 5);
    EXPECT_EQ(SetDefaultSecurityPolicy(), 0) << "a set policy stays";

    // Option 11 overrides the initialised values without overwriting them: 6 becomes 8 and the
    // public key algorithm 5 becomes 4, and clearing the flag brings the 6 back.
    SetEncryptConfigInt(11, 0, 1);
    determineEncryptionValue(&value);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(GetPublicKeyAlgorithm(), 4);
    EXPECT_EQ(SetDefaultSecurityPolicy(), 1);

    SetEncryptConfigInt(11, 0, 0);
    determineEncryptionValue(&value);
    EXPECT_EQ(value, 6);
}

}  // namespace cryptstate_test
