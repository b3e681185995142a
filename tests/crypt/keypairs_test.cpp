/*
 * Checks key pair generation, public key encryption, the derivation of data keys and the gathering
 * of random bytes. The fixture makes a new pair for each of its tests and frees it afterwards; its
 * Encrypt and Decrypt pass their results through one helper that copies and frees the returned
 * buffer. The data key tests use no fixture: they derive a server and a client record from a
 * 40-byte secret and two 20-byte values, and free the key buffers themselves. Derived keys are
 * compared with fixed bytes, while random output is checked by round trips and guard bytes.
 */
#include "crypt/keypairs.h"

#include "crypt/crypterrors.h"
#include "crypt/entropypoll.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace keypairs_test {

using Bytes = std::vector<unsigned char>;

class KeyPair : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(GenPPKeyPair(0, 4, &m_public, &m_private), 0); }
    void TearDown() override { FreeKeyPair(&m_public, &m_private); }

    // A null key selects the fixture's own public key. The library call is an argument of Run, so
    // m_out and m_outLength are already set when the body of Run reads them.
    int32_t Encrypt(const Bytes& data, Bytes& out, const PublicKeyData* key = nullptr)
    {
        return Run(PublicKeyEncrypt(0, key ? key : &m_public, data.data(), static_cast<uint32_t>(data.size()),
                                    &m_out, &m_outLength),
                   out);
    }
    int32_t Decrypt(const Bytes& data, Bytes& out, const PrivateKeyData* key = nullptr)
    {
        return Run(PublicKeyDecrypt(0, key ? key : &m_private, data.data(), static_cast<uint32_t>(data.size()),
                                    &m_out, &m_outLength),
                   out);
    }

    PublicKeyData m_public{};
    PrivateKeyData m_private{};

private:
    int32_t Run(int32_t result, Bytes& out)
    {
        // Clearing first leaves out empty after a failure, so an earlier result cannot pass for a
        // new one.
        out.clear();
        if (result == 0) {
            out.assign(m_out, m_out + m_outLength);
            // A successful call hands the buffer over, to be released with free. After a failure
            // m_out may still hold a pointer freed earlier, so it is left alone.
            free(m_out);
        }
        return result;
    }
    unsigned char* m_out = nullptr;
    uint32_t m_outLength = 0;
};

// The step 37 is odd, so the values repeat only after 256 bytes: 1, 38, 75, 112, 149, 186, 223,
// then 260 wraps to 4.
Bytes Counting(size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + 1);
    return bytes;
}

// Puts the high four bits first, in upper case, to match the private text: 0x4B becomes "4B".
std::string Hex(const unsigned char* bytes, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

TEST_F(KeyPair, RecordsHoldTheModulusAndThePrivateText)
{
    EXPECT_EQ(m_public.algorithm, 4);
    EXPECT_EQ(m_private.algorithm, 4);
    ASSERT_EQ(m_public.length, 84u) << "672 bits";
    const std::string text = m_private.text;
    // The stored length counts the terminating null.
    EXPECT_EQ(m_private.length, text.size() + 1);
    const size_t lineEnd = text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    // The second part of the private text repeats the public modulus, 168 digits for 84 bytes,
    // with no line end after it.
    EXPECT_EQ(text.substr(lineEnd + 1), Hex(m_public.modulus, m_public.length));
    for (char c : text)
        EXPECT_TRUE(c == '\n' || isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << c;
}

TEST_F(KeyPair, OaepRoundTripsUpToFortyTwoBytes)
{
    // The limit of 42 is the 84-byte modulus less 42 bytes of OAEP overhead, which is twice a
    // 20-byte hash plus 2.
    for (size_t length : {1u, 20u, 42u}) {
        Bytes cipher;
        Bytes plain;
        ASSERT_EQ(Encrypt(Counting(length), cipher), 0) << length;
        EXPECT_EQ(cipher.size(), 84u);
        ASSERT_EQ(Decrypt(cipher, plain), 0) << length;
        EXPECT_EQ(plain, Counting(length));
    }
    Bytes cipher;
    EXPECT_EQ(Encrypt(Counting(43), cipher), kCryptPrimitiveFailed);
}

TEST_F(KeyPair, RefusalsAndDamagedInput)
{
    Bytes cipher;
    Bytes plain;
    ASSERT_EQ(Encrypt(Counting(10), cipher), 0);
    Bytes damaged = cipher;
    // One flipped bit must make decryption fail rather than return altered data.
    damaged[40] ^= 1;
    EXPECT_EQ(Decrypt(damaged, plain), kCryptPrimitiveFailed);
    EXPECT_EQ(Decrypt(Bytes(cipher.begin(), cipher.end() - 1), plain), kCryptPrimitiveFailed);

    char noLineEnd[] = "ABCDEF0123";
    const PrivateKeyData withoutLineEnd{4, noLineEnd, sizeof noLineEnd};
    EXPECT_EQ(Decrypt(cipher, plain, &withoutLineEnd), kCryptPrimitiveFailed);
    // This text does have a line end, so it gets past the split and fails on its digits instead.
    char badHex[] = "XYZ\nABC";
    const PrivateKeyData notHex{4, badHex, sizeof badHex};
    EXPECT_EQ(Decrypt(cipher, plain, &notHex), kCryptPrimitiveFailed);
    // Borrows the fixture's valid text but declares 10 bytes of it. Reading on to the terminator
    // would find a working key and let the call succeed.
    const PrivateKeyData cutShort{4, m_private.text, 10};
    EXPECT_EQ(Decrypt(cipher, plain, &cutShort), kCryptPrimitiveFailed) << "the length bounds the text";

    // A plain copy shares the modulus pointer with m_public, so it must not be freed separately.
    PublicKeyData otherAlgorithm = m_public;
    otherAlgorithm.algorithm = 5;
    EXPECT_EQ(Encrypt(Counting(10), cipher, &otherAlgorithm), kCryptPublicKeyRefused);
    PrivateKeyData otherPrivate = m_private;
    otherPrivate.algorithm = 5;
    // Run emptied cipher when the Encrypt above was refused, so this call passes no ciphertext.
    // The refusal has to come from the algorithm number, before the input is judged.
    EXPECT_EQ(Decrypt(cipher, plain, &otherPrivate), kCryptPublicKeyRefused);
    PublicKeyData pub{};
    PrivateKeyData priv{};
    EXPECT_EQ(GenPPKeyPair(0, 6, &pub, &priv), kCryptPublicKeyRefused);
    EXPECT_EQ(pub.modulus, nullptr);
}

TEST_F(KeyPair, FreeingClearsBothRecords)
{
    // TearDown frees the same records again, so FreeKeyPair must also accept records it has
    // already cleared.
    FreeKeyPair(&m_public, &m_private);
    EXPECT_EQ(m_public.algorithm, -1);
    EXPECT_EQ(m_public.modulus, nullptr);
    EXPECT_EQ(m_private.algorithm, -1);
    EXPECT_EQ(m_private.text, nullptr);
    FreeKeyPair(nullptr, nullptr);
}

TEST(DataKeys, DerivedFromTheSecretAndBothValues)
{
    Bytes secret(40);
    Bytes a(20);
    Bytes b(20);
    for (int i = 0; i < 40; ++i)
        secret[i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 20; ++i) {
        a[i] = static_cast<unsigned char>(100 + i);
        b[i] = static_cast<unsigned char>(200 + i);
    }
    // Returns server key, server MAC key, client key and client MAC key, in that order. The checks
    // inside are EXPECT because ASSERT needs a function that returns void.
    auto derive = [&](const Bytes& first, const Bytes& second) {
        EncryptKeyData server{};
        EncryptKeyData client{};
        EXPECT_EQ(GenDataEncryptKeys(0, 1, secret.data(), first.data(), second.data(), &server, &client), 0);
        EXPECT_EQ(server.keyLength, 16u);
        EXPECT_EQ(client.algorithm, 1);
        std::vector<Bytes> keys = {Bytes(server.key, server.key + 16), Bytes(server.macKey, server.macKey + 8),
                                   Bytes(client.key, client.key + 16), Bytes(client.macKey, client.macKey + 8)};
        // The 16-byte keys and 8-byte MAC keys were copied above, since the records' pointers must
        // not be read after this.
        free(const_cast<unsigned char*>(server.key));
        free(const_cast<unsigned char*>(client.key));
        return keys;
    };
    const std::vector<Bytes> keys = derive(a, b);
    EXPECT_EQ(derive(a, b), keys);
    EXPECT_NE(derive(b, a), keys);
    // Both ends of an exchange must derive these bytes.
    EXPECT_EQ(keys[0], (Bytes{0xE7, 0xA3, 0x4E, 0x3F, 0xE3, 0xD7, 0x7F, 0x36, 0xFA, 0xE2, 0x56, 0xA2, 0xBC, 0xAD, 0x43,
                              0xC6}));
    EXPECT_EQ(keys[1], (Bytes{0xF3, 0xC6, 0x6E, 0xE9, 0xA6, 0x0A, 0x88, 0x85}));
    EXPECT_EQ(keys[2], (Bytes{0xCD, 0xD2, 0x53, 0x10, 0xC6, 0xE2, 0x1F, 0xCB, 0x41, 0x14, 0x67, 0x12, 0xD2, 0x73, 0x7A,
                              0x83}));
    EXPECT_EQ(keys[3], (Bytes{0xC0, 0x7C, 0xFA, 0xFD, 0xFC, 0x6B, 0xB5, 0x75}));

    EncryptKeyData server{};
    EncryptKeyData client{};
    // A refused algorithm leaves the records without keys, so nothing is freed here.
    EXPECT_EQ(GenDataEncryptKeys(0, 2, secret.data(), a.data(), b.data(), &server, &client), kCryptAlgorithmRefused);
    EXPECT_EQ(server.key, nullptr);
}

TEST(DataKeys, SealUnderOneDirectionOnly)
{
    const Bytes secret(40, 7);
    const Bytes a(20, 8);
    const Bytes b(20, 9);
    EncryptKeyData server{};
    EncryptKeyData client{};
    ASSERT_EQ(GenDataEncryptKeys(0, 1, secret.data(), a.data(), b.data(), &server, &client), 0);
    EncryptionContext context{};
    ASSERT_EQ(InitEncryption(&context), 0);
    const Bytes data = Counting(30);
    unsigned char* sealed = nullptr;
    uint32_t sealedLength = 0;
    ASSERT_EQ(EncryptData(&context, &server, data.data(), 30, &sealed, &sealedLength), 0);
    unsigned char* plain = nullptr;
    uint32_t plainLength = 0;
    // Data sealed with the server record must not open with the client record. The same variables
    // then receive the successful result, whose buffer is freed once below.
    EXPECT_EQ(DecryptData(&context, &client, sealed, sealedLength, &plain, &plainLength), kCryptBadSealedData);
    ASSERT_EQ(DecryptData(&context, &server, sealed, sealedLength, &plain, &plainLength), 0);
    EXPECT_EQ(Bytes(plain, plain + plainLength), data);
    free(sealed);
    free(plain);
    free(const_cast<unsigned char*>(server.key));
    free(const_cast<unsigned char*>(client.key));
}

TEST(EntropyPoll, GathersTheBytesAskedFor)
{
    EXPECT_EQ(PollEntropy(), 1);
    for (uint32_t length : {1u, 20u, 21u, 40u, 100u}) {
        // The extra last byte is a guard: it must still be 0xEE after the call.
        Bytes gathered(length + 1, 0xEE);
        GatherEntropy(0, gathered.data(), length);
        // A single random byte equals the filler once in 256 runs, so length 1 is left to the
        // repeated draws below.
        if (length >= 20) {
            // Twenty random bytes all equal to the filler: odds of 2^-160.
            EXPECT_NE(Bytes(gathered.begin(), gathered.end() - 1), Bytes(length, 0xEE)) << length;
        }
        EXPECT_EQ(gathered[length], 0xEE) << "nothing written past the length";
    }
    // One byte matches the filler once in 256 draws: sixty-four draws that all match cannot pass.
    bool written = false;
    // The loop stops at the first draw that differs from the filler, usually the first one.
    for (int draw = 0; draw < 64 && !written; ++draw) {
        unsigned char one[2] = {0xEE, 0xEE};
        GatherEntropy(0, one, 1);
        written = one[0] != 0xEE;
        EXPECT_EQ(one[1], 0xEE);
    }
    EXPECT_TRUE(written);
}

}  // namespace keypairs_test
