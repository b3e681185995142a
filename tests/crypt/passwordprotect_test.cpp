/*
 * Checks three ways of protecting a password: reversible enciphering under a key, salted hashing,
 * and an unsalted MD5 form that also serves as key text for function texts. The helpers wrap the
 * in-place and buffer-returning calls so that tests can work with std::string. Enciphering and
 * hashing give different output on each run, so those tests verify by reading back or checking,
 * and fixed stored texts pin the formats. Passwords hold at most 30 characters, which is why the
 * work buffers have 31 bytes.
 */
#include "crypt/passwordprotect.h"

#include "crypt/cryptbase64.h"
#include "crypt/crypterrors.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace passwordprotect_test {

constexpr const char* kKeyText = "  test-key-text-01: ";
// The length 20 includes the spaces at both ends but not the terminator. The cast only fits the
// field type; the literal itself must not be written to.
const CryptBuffer kKeyData{20, reinterpret_cast<unsigned char*>(const_cast<char*>(kKeyText))};

std::string Enciphered(const std::string& password)
{
    // Holds 120 characters and the terminator.
    char out[121] = {};
    EXPECT_EQ(EncryptCharPasswordEx(password.c_str(), &kKeyData, out), 0);
    return out;
}

int32_t Deciphered(const std::string& enciphered, std::string& password, const CryptBuffer* keyData = &kKeyData)
{
    CryptBuffer out{0, nullptr};
    const int32_t result = DecryptPasswordEx(keyData, 1, enciphered.c_str(), &out);
    // The password is taken by its length, so the result need not end in a null.
    password.assign(reinterpret_cast<char*>(out.data), out.length);
    free(out.data);
    return result;
}

// HashPassword replaces the password in the buffer with its hash text. The password must not
// exceed 30 characters, as memcpy does not check and the last zero byte is the terminator.
std::string Hashed(const std::string& password)
{
    char text[31] = {};
    memcpy(text, password.data(), password.size());
    EXPECT_EQ(HashPassword(text), 0);
    return text;
}

// Works in place like Hashed, with the same limit of 30 characters. The result is 24 characters,
// the base64 form of a 16-byte digest.
std::string Obfuscated(const std::string& password)
{
    char text[31] = {};
    memcpy(text, password.data(), password.size());
    EXPECT_EQ(ObfuscatePassword(text), 0);
    return text;
}

std::string Md5Base64(const std::string& data)
{
    unsigned char digest[16];
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest, nullptr, EVP_md5(), nullptr), 1);
    return Base64Encode(digest, 16);
}

TEST(PasswordProtection, EncipheredPasswordsTakeExactly120Characters)
{
    // Covers both ends of the permitted range. The output size stays the same for 0 and 30
    // characters, so it does not reveal the password's length.
    for (const std::string& password : {std::string(), std::string("p"), std::string(29, 'q'), std::string(30, 'r')}) {
        SCOPED_TRACE(password.size());
        const std::string first = Enciphered(password);
        EXPECT_EQ(first.size(), 120u);
        EXPECT_NE(Enciphered(password), first);
        std::string back;
        EXPECT_EQ(Deciphered(first, back), 0);
        EXPECT_EQ(back, password);

        // The in-place form overwrites the enciphered text with the password, so it gets a copy
        // including the terminator.
        char inPlace[121];
        memcpy(inPlace, first.c_str(), 121);
        EXPECT_EQ(DecryptPasswordExInPlace(&kKeyData, inPlace), 0);
        EXPECT_EQ(std::string(inPlace), password);
    }
}

TEST(PasswordProtection, ReadsAStoredEncipheredPassword)
{
    // Enciphering is random, so the format can be pinned only in this direction: a text stored
    // earlier must still open under kKeyData.
    std::string back;
    EXPECT_EQ(Deciphered("gPoPaPolYDxDYzsvDBv607Rt9E/YMVTBeiS6kZJCjt8qKMgJYwICtYaUar1VDnT+olA8DpFlPE0Z0wmL6t3cX"
                         "dShw8NHZj9lvkXXHdqTq1SXhm8/Uw8sMQ==",
                         back),
              0);
    EXPECT_EQ(back, "pw-golden");
}

TEST(PasswordProtection, EncipheringRefusals)
{
    char out[121];
    // One character over the limit of 30. Lengths out of range share the error code used for null
    // arguments.
    const std::string tooLong(31, 'x');
    const CryptBuffer longPassword{31, reinterpret_cast<unsigned char*>(const_cast<char*>(tooLong.data()))};
    EXPECT_EQ(EncryptPasswordEx(&kKeyData, 1, &longPassword, out), kCryptNullArgument);
    EXPECT_EQ(EncryptCharPasswordEx(tooLong.c_str(), &kKeyData, out), kCryptNullArgument);
    const CryptBuffer shortKey{15, kKeyData.data};
    EXPECT_EQ(EncryptCharPasswordEx("pw", &shortKey, out), kCryptNullArgument);
    const CryptBuffer password{2, reinterpret_cast<unsigned char*>(const_cast<char*>("pw"))};
    EXPECT_EQ(EncryptPasswordEx(&kKeyData, 2, &password, out), kCryptAlgorithmRefused);
    EXPECT_EQ(EncryptPasswordEx(nullptr, 1, &password, out), kCryptNullArgument);
}

TEST(PasswordProtection, DecipheringFailures)
{
    // The starting value shows that the helper really replaced it. An empty enciphered text counts
    // as an empty password, not as an error.
    std::string back = "unchanged";
    EXPECT_EQ(Deciphered("", back), 0);
    EXPECT_EQ(back, "");

    const std::string enciphered = Enciphered("secret");
    // Same length as the right key with one letter changed, so only the key's content can cause
    // the failure.
    const CryptBuffer otherKey{20, reinterpret_cast<unsigned char*>(const_cast<char*>("  test-kEy-text-01: "))};
    EXPECT_EQ(Deciphered(enciphered, back, &otherKey), kCryptBadSealedData);
    CryptBuffer out{0, nullptr};
    EXPECT_EQ(DecryptPasswordEx(nullptr, 1, enciphered.c_str(), &out), kCryptNullArgument);
    EXPECT_EQ(DecryptPasswordEx(&kKeyData, 1, enciphered.c_str(), nullptr), kCryptNullArgument);

    char inPlace[121];
    memcpy(inPlace, enciphered.c_str(), 121);
    EXPECT_EQ(DecryptPasswordExInPlace(&otherKey, inPlace), kCryptBadSealedData);
    EXPECT_STREQ(inPlace, "") << "a failure leaves the empty result";
    EXPECT_EQ(DecryptPasswordExInPlace(nullptr, inPlace), kCryptNullArgument);
}

TEST(PasswordProtection, CutOrDamagedTextsFailWithinTheirEnd)
{
    // Each text sits in a heap block of exactly its size, so that a read past it is caught.
    const auto exact = [](const std::string& text) {
        auto block = std::make_unique<char[]>(text.size() + 1);
        memcpy(block.get(), text.c_str(), text.size() + 1);
        return block;
    };
    const std::string enciphered = Enciphered("secret");
    ASSERT_EQ(enciphered.substr(118), "==");
    for (size_t length = 1; length <= enciphered.size(); ++length) {
        const auto text = exact(enciphered.substr(0, length));
        CryptBuffer out{0, nullptr};
        // The 120 characters carry 88 bytes: 116 give 87, and two more give the last one. Cuts at
        // 118 and 119 lose just padding and still open, while a cut at 117 leaves six bits of the
        // last byte and fails.
        const int32_t result = DecryptPasswordEx(&kKeyData, 1, text.get(), &out);
        // Only the "=" padding can go without changing the enciphered bytes.
        EXPECT_EQ(result == 0, length >= 118) << "cut at " << length;
        EXPECT_EQ(result != 0, out.data == nullptr) << "cut at " << length;
        free(out.data);
        // Runs last because it overwrites the text that the call above reads.
        EXPECT_EQ(DecryptPasswordExInPlace(&kKeyData, text.get()) == 0, length >= 118) << "cut at " << length;
    }

    const std::string hash = Hashed("pass word");
    for (size_t length = 0; length <= hash.size(); ++length) {
        const auto text = exact(hash.substr(0, length));
        // A complete hash text has 28 characters; shorter ones must be refused as malformed, not
        // reported as a wrong password.
        EXPECT_EQ(CheckHashedPassword("pass word", text.get(), 0), length < 28 ? KIV_MSG_BAD_ARGUMENT : 0)
            << "cut at " << length;
    }
    // The second text ends in 0xC3, which opens a two-byte UTF-8 character, so a reader that steps
    // by whole characters could run past the terminator.
    for (const char* damaged : {"!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "AAAAAAAAAAAAAAAAAAAAAAAAAAA\xC3"}) {
        const auto text = exact(damaged);
        EXPECT_NE(CheckHashedPassword("pass word", text.get(), 1), 0) << damaged;
    }
}

TEST(PasswordProtection, HashesAreSaltedAndChecked)
{
    const std::string first = Hashed("pass word");
    const std::string second = Hashed("pass word");
    EXPECT_EQ(first.size(), 28u);
    EXPECT_NE(first, second);
    EXPECT_EQ(CheckHashedPassword("pass word", first.c_str(), 0), 0);
    EXPECT_EQ(CheckHashedPassword("pass word", second.c_str(), 0), 0);
    // The salt changes on each run, so a stored hash pins the format through checking alone.
    EXPECT_EQ(CheckHashedPassword("pass word", "RRvcvHadExqFUs9XhYYELSMBAfmm", 0), 0) << "a stored hash";
    // A wrong password differs in code from a malformed argument, and letter case counts.
    EXPECT_EQ(CheckHashedPassword("pass Word", first.c_str(), 0), kCryptPasswordMismatch);
    EXPECT_EQ(CheckHashedPassword("pass word", first.substr(0, 27).c_str(), 0), KIV_MSG_BAD_ARGUMENT);
    EXPECT_EQ(CheckHashedPassword(std::string(31, 'p').c_str(), first.c_str(), 0), KIV_MSG_BAD_ARGUMENT);
    EXPECT_EQ(CheckHashedPassword("pass word", std::string(28, '=').c_str(), 0), KIV_MSG_BAD_ARGUMENT)
        << "a hash text that decodes to fewer than 21 bytes";
    EXPECT_EQ(CheckHashedPassword(std::string(30, 'p').c_str(), Hashed(std::string(30, 'p')).c_str(), 0), 0);
}

TEST(PasswordProtection, BlankPasswordRules)
{
    EXPECT_EQ(CheckHashedPassword("", " ", 0), 0) << "a blank hash text stands for no password";
    EXPECT_EQ(CheckHashedPassword("x", " ", 0), KIV_MSG_BAD_ARGUMENT);
    const std::string blank = Hashed(" ");
    // With 1 as the last argument, an empty password matches the hash of a single space; with 0 it
    // does not. The hash of "x" is still a mismatch under 1.
    EXPECT_EQ(CheckHashedPassword("", blank.c_str(), 1), 0);
    EXPECT_EQ(CheckHashedPassword("", blank.c_str(), 0), kCryptPasswordMismatch);
    EXPECT_EQ(CheckHashedPassword("", Hashed("x").c_str(), 1), kCryptPasswordMismatch);
}

TEST(PasswordProtection, ObfuscationPadsWithTheTailOfThePadText)
{
    // The pad text has 30 characters, and a password of n characters covers its first n. So
    // "secret" keeps the pad from index 6 on, 29 characters keep just the final "J", and 30 keep
    // nothing.
    const std::string pad = "Vx7#kQ2m!Lp9&Rz4$Tn8*Wb3^Yh6@J";
    EXPECT_EQ(Obfuscated(std::string(30, 'o')), Md5Base64(std::string(30, 'o')));
    EXPECT_EQ(Obfuscated(std::string(29, 'o')), Md5Base64(std::string(29, 'o') + "J"));
    EXPECT_EQ(Obfuscated("secret"), Md5Base64("secret" + pad.substr(6)));
    EXPECT_EQ(Obfuscated("secret"), "wa5AkYW79tiEEuIiWaWhtV==");
    EXPECT_EQ(Obfuscated(""), Md5Base64(pad));
}

TEST(PasswordProtection, EncryptFunctionUsesTheObfuscatedPasswordAsKeyText)
{
    // A marker that is not null, so the check below proves that the call itself stored the null.
    char* out = reinterpret_cast<char*>(1);
    EXPECT_EQ(EncryptFunction(nullptr, "pw", &out), 0);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(EncryptFunction("function text", "pw", &out), 0);
    char* plain = nullptr;
    EXPECT_EQ(DecryptCharData(1, out, Obfuscated("pw").c_str(), &plain), 0);
    EXPECT_STREQ(plain, "function text");
    free(out);
    free(plain);
}

}  // namespace passwordprotect_test
