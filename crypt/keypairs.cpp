/*
 * Generates RSA key pairs, encrypts and decrypts with them under OAEP, and derives two sets of DES
 * and MAC keys from shared values. A key crosses the interface as bytes or text: GenPPKeyPair
 * writes out the modulus and private exponent, and the encrypt and decrypt calls rebuild an
 * OpenSSL key from them each time before PublicKeyPass does the work. Exponent 3 is a constant
 * here and is in neither record, so changing it would make existing records unusable. No state is
 * kept between calls.
 */
#include "crypt/keypairs.h"

#include "crypt/crypterrors.h"
#include "crypt/cryptprimitives.h"
#include "crypt/cryptotrace.h"
#include "crypt/securityconfig.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// 672 bits make an 84-byte modulus. OAEP with its default SHA-1 takes 42 of those bytes, so one
// encryption carries at most 42 bytes of data.
constexpr int kRsaBits = 672;
constexpr unsigned long kRsaExponent = 3;
constexpr int kGenerateAttempts = 3;
constexpr unsigned char kFirstLabelByte = 'A';

// The free function is a template argument, so the deleter holds no data of its own. unique_ptr
// calls it only for a pointer that is not null.
template <class T, void (*Free)(T*)>
struct COpenSslDeleter
{
    void operator()(T* object) const { Free(object); }
};

using CPKey = std::unique_ptr<EVP_PKEY, COpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using CPKeyContext = std::unique_ptr<EVP_PKEY_CTX, COpenSslDeleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using CBigNum = std::unique_ptr<BIGNUM, COpenSslDeleter<BIGNUM, BN_clear_free>>;
using CParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, COpenSslDeleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using CParams = std::unique_ptr<OSSL_PARAM, COpenSslDeleter<OSSL_PARAM, OSSL_PARAM_free>>;

// BN_bn2hex allocates with OpenSSL's allocator, so its text must go back the same way. The digits
// are wiped because one of the texts is the private exponent.
void FreeHex(char* text)
{
    if (text)
        OPENSSL_clear_free(text, strlen(text));
}
using CHexText = std::unique_ptr<char, COpenSslDeleter<char, FreeHex>>;

// Each attempt starts with a new context, and a failure at any step, the final check of the key
// included, moves on to the next attempt. The result is null once all attempts have failed.
CPKey GenerateCheckedKey()
{
    for (int attempt = 0; attempt < kGenerateAttempts; ++attempt) {
        CPKeyContext context(EVP_PKEY_CTX_new_from_name(CryptLibraryContext(), "RSA", nullptr));
        CBigNum exponent(BN_new());
        EVP_PKEY* generated = nullptr;
        if (!context || !exponent || !BN_set_word(exponent.get(), kRsaExponent) ||
            EVP_PKEY_keygen_init(context.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), kRsaBits) != 1 ||
            EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent.get()) != 1 ||
            EVP_PKEY_generate(context.get(), &generated) != 1)
            continue;
        CPKey key(generated);
        CPKeyContext check(EVP_PKEY_CTX_new_from_pkey(CryptLibraryContext(), key.get(), nullptr));
        if (check && EVP_PKEY_check(check.get()) == 1)
            return key;
    }
    return nullptr;
}

// An RSA key from its modulus and exponent 3, with the private exponent when one is given.
CPKey KeyFromParts(const BIGNUM* modulus, const BIGNUM* privateExponent)
{
    // The builder keeps references to the numbers pushed into it, so they must stay alive until
    // OSSL_PARAM_BLD_to_param has copied them.
    CBigNum exponent(BN_new());
    CParamBuilder builder(OSSL_PARAM_BLD_new());
    if (!exponent || !builder || !BN_set_word(exponent.get(), kRsaExponent) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, modulus) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()) ||
        (privateExponent && !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_D, privateExponent)))
        return nullptr;
    CParams params(OSSL_PARAM_BLD_to_param(builder.get()));
    CPKeyContext context(EVP_PKEY_CTX_new_from_name(CryptLibraryContext(), "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    // Without a private exponent the key is public only and serves encryption. With one it is
    // built as a pair from the modulus and both exponents, no primes being supplied.
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, privateExponent ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          params.get()) != 1)
        return nullptr;
    return CPKey(key);
}

// A number from the whole of a hexadecimal text; null when any character is not a hex digit.
CBigNum NumberFromHex(const std::string& hex)
{
    BIGNUM* number = nullptr;
    // BN_hex2bn stops at the first character that is not a hex digit and returns how many it read.
    // "1F " therefore gives 2 against a size of 3 and is refused; a number has been allocated by
    // then, which is why it is freed here.
    if (hex.empty() || BN_hex2bn(&number, hex.c_str()) != static_cast<int>(hex.size())) {
        BN_clear_free(number);
        return nullptr;
    }
    return CBigNum(number);
}

// Runs OAEP encryption or decryption; 0, 9005 or 300.
int32_t RunOaep(EVP_PKEY* key, bool encrypt, const unsigned char* data, uint32_t length, unsigned char** out,
                uint32_t* outLength)
{
    CPKeyContext context(EVP_PKEY_CTX_new_from_pkey(CryptLibraryContext(), key, nullptr));
    if (!context || (encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get())) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) != 1)
        return kCryptPrimitiveFailed;
    // The modulus size is the upper bound in both directions. A successful call sets room to the
    // bytes really written, which for decryption is the shorter plain text.
    size_t room = static_cast<size_t>(EVP_PKEY_get_size(key));
    unsigned char* buffer = static_cast<unsigned char*>(malloc(room));
    if (!buffer)
        return KIV_MSG_NO_MEMORY;
    const int ok = encrypt ? EVP_PKEY_encrypt(context.get(), buffer, &room, data, length)
                           : EVP_PKEY_decrypt(context.get(), buffer, &room, data, length);
    if (ok != 1) {
        // The failed call may have changed room, so the size is asked of the key again. The wipe
        // keeps partial plain text out of released memory.
        OPENSSL_clear_free(buffer, static_cast<size_t>(EVP_PKEY_get_size(key)));
        return kCryptPrimitiveFailed;
    }
    *out = buffer;
    *outLength = static_cast<uint32_t>(room);
    return 0;
}

// The algorithm is checked before the key, so a record with an unsupported algorithm reports that
// even when no key could be built from it. Both callers pass a null key for an unusable record,
// which ends as kCryptPrimitiveFailed.
int32_t PublicKeyPass(bool encrypt, int32_t algorithm, EVP_PKEY* key, const unsigned char* data, uint32_t length,
                      unsigned char** out, uint32_t* outLength)
{
    if (!IsPublicKeyAlgSupported(algorithm))
        return kCryptPublicKeyRefused;
    if (!key)
        return kCryptPrimitiveFailed;
    const int32_t result = RunOaep(key, encrypt, data, length, out, outLength);
    // Failed OpenSSL calls leave entries in the thread's error queue. They are dropped so that
    // later code does not read them as its own.
    ERR_clear_error();
    return result;
}
} // namespace

// Works in stages that run only while result is 0, so every path reaches the closing trace. Both
// records are written together at the end; on failure they keep what they held.
int32_t GenPPKeyPair(int32_t, int32_t algorithm, PublicKeyData* publicKey, PrivateKeyData* privateKey)
{
    CryptoTrace(kTraceEntry, "GenPPKeyPair\n");
    int32_t result = 0;
    if (!publicKey || !privateKey)
        result = kCryptNullArgument;
    else if (!IsPublicKeyAlgSupported(algorithm))
        result = kCryptPublicKeyRefused;
    CPKey key;
    if (result == 0) {
        key = GenerateCheckedKey();
        if (!key)
            result = kCryptPrimitiveFailed;
    }
    BIGNUM* modulusBits = nullptr;
    BIGNUM* exponentBits = nullptr;
    if (result == 0 && (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &modulusBits) != 1 ||
                        EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_D, &exponentBits) != 1))
        result = kCryptPrimitiveFailed;
    // EVP_PKEY_get_bn_param allocates the numbers for the caller. They go to owners even after a
    // failure, since the modulus may exist when the exponent could not be read.
    const CBigNum modulus(modulusBits);
    const CBigNum privateExponent(exponentBits);

    unsigned char* modulusBytes = nullptr;
    char* text = nullptr;
    // Rounds the bits up to whole bytes: 672 bits give (672 + 7) / 8 = 84.
    const int bytes = result == 0 ? (BN_num_bits(modulus.get()) + 7) / 8 : 0;
    if (result == 0) {
        const CHexText exponentHex(BN_bn2hex(privateExponent.get()));
        const CHexText modulusHex(BN_bn2hex(modulus.get()));
        modulusBytes = static_cast<unsigned char*>(malloc(static_cast<size_t>(bytes)));
        if (exponentHex && modulusHex && modulusBytes) {
            // With an 84-byte modulus each number has at most 168 hex digits, so the text takes at
            // most 168 + 1 + 168 + 1 = 338 bytes.
            const size_t size = strlen(exponentHex.get()) + 1 + strlen(modulusHex.get()) + 1;
            text = static_cast<char*>(malloc(size));
            if (text)
                snprintf(text, size, "%s\n%s", exponentHex.get(), modulusHex.get());
        }
        // text is set only when modulusBytes was allocated, so testing it first keeps BN_bn2binpad
        // away from a null buffer. On failure both buffers are released here because no record
        // owns them yet.
        if (!text || BN_bn2binpad(modulus.get(), modulusBytes, bytes) != bytes) {
            free(modulusBytes);
            if (text)
                OPENSSL_clear_free(text, strlen(text));
            result = KIV_MSG_NO_MEMORY;
        }
    }
    if (result == 0) {
        *publicKey = PublicKeyData{algorithm, modulusBytes, static_cast<uint32_t>(bytes)};
        *privateKey = PrivateKeyData{algorithm, text, static_cast<uint32_t>(strlen(text) + 1)};
    }
    ERR_clear_error();
    CryptoTrace(kTraceEntry, "GenPPKeyPair(%d) ReturnCode:%d\n", algorithm, result);
    return result;
}

int32_t PublicKeyEncrypt(int32_t, const PublicKeyData* publicKey, const unsigned char* data, uint32_t length,
                         unsigned char** out, uint32_t* outLength)
{
    CryptoTrace(kTraceEntry, "PublicKeyEncrypt\n");
    int32_t result = kCryptNullArgument;
    // Null data is accepted only together with length 0.
    if (publicKey && (data || length == 0) && out && outLength) {
        CPKey key;
        if (publicKey->modulus && publicKey->length > 0) {
            const CBigNum modulus(BN_bin2bn(publicKey->modulus, static_cast<int>(publicKey->length), nullptr));
            if (modulus)
                key = KeyFromParts(modulus.get(), nullptr);
        }
        result = PublicKeyPass(true, publicKey->algorithm, key.get(), data, length, out, outLength);
    }
    CryptoTrace(kTraceEntry, "PublicKeyEncrypt() ReturnCode:%d\n", result);
    return result;
}

int32_t PublicKeyDecrypt(int32_t, const PrivateKeyData* privateKey, const unsigned char* data, uint32_t length,
                         unsigned char** out, uint32_t* outLength)
{
    CryptoTrace(kTraceEntry, "PublicKeyDecrypt\n");
    int32_t result = kCryptNullArgument;
    if (privateKey && (data || length == 0) && out && outLength) {
        CPKey key;
        if (privateKey->text) {
            // The read stops at the first zero or at the recorded length, so it never runs past
            // the record. Everything up to the first line feed is the private exponent and all the
            // rest the modulus; a second line feed would make NumberFromHex refuse the modulus.
            const std::string text(privateKey->text, strnlen(privateKey->text, privateKey->length));
            const size_t lineEnd = text.find('\n');
            if (lineEnd != std::string::npos) {
                const CBigNum privateExponent = NumberFromHex(text.substr(0, lineEnd));
                const CBigNum modulus = NumberFromHex(text.substr(lineEnd + 1));
                if (privateExponent && modulus)
                    key = KeyFromParts(modulus.get(), privateExponent.get());
            }
        }
        result = PublicKeyPass(false, privateKey->algorithm, key.get(), data, length, out, outLength);
    }
    CryptoTrace(kTraceEntry, "PublicKeyDecrypt(): ReturnCode:%d\n", result);
    return result;
}

// The reset leaves null pointers, so a second call on the same records releases nothing twice. The
// private text is wiped first, while the modulus is public and is simply freed.
void FreeKeyPair(PublicKeyData* publicKey, PrivateKeyData* privateKey)
{
    if (publicKey) {
        free(publicKey->modulus);
        *publicKey = PublicKeyData{-1, nullptr, 0};
    }
    if (privateKey) {
        if (privateKey->text)
            OPENSSL_clear_free(privateKey->text, strnlen(privateKey->text, privateKey->length));
        *privateKey = PrivateKeyData{-1, nullptr, 0};
    }
}

// Makes three 16-byte blocks, each the MD5 of the secret followed by the SHA-1 of label, secret,
// valueA and valueB, and deals their halves out to the two records. Both ends must pass the two
// values in the same order, as the order is part of what is hashed.
int32_t GenDataEncryptKeys(int32_t, int32_t algorithm, const unsigned char secret[40], const unsigned char valueA[20],
                           const unsigned char valueB[20], EncryptKeyData* serverKey, EncryptKeyData* clientKey)
{
    CryptoTrace(kTraceEntry, "GenDataEncryptKeys\n");
    if (!IsDataEncryptAlgSupported(algorithm))
        return kCryptAlgorithmRefused;
    if (!secret || !valueA || !valueB || !serverKey || !clientKey)
        return kCryptNullArgument;

    // A label area, then the secret and the two values.
    unsigned char work[16 + 40 + 20 + 20] = {};
    memcpy(work + 16, secret, 40);
    memcpy(work + 56, valueA, 20);
    memcpy(work + 76, valueB, 20);
    unsigned char blocks[3][16];
    int32_t result = 0;
    for (int i = 0; i < 3 && result == 0; ++i) {
        // The labels are A, BB and CCC, with the rest of the 16-byte area left zero. Each is one
        // byte longer than the one before and so covers it completely.
        memset(work, kFirstLabelByte + i, static_cast<size_t>(i) + 1);
        unsigned char inner[40 + 20];
        memcpy(inner, secret, 40);
        result = ComputeSHA1(work, sizeof work, inner + 40);
        if (result == 0)
            result = ComputeMD5(inner, sizeof inner, blocks[i]);
        OPENSSL_cleanse(inner, sizeof inner);
    }
    OPENSSL_cleanse(work, sizeof work);

    unsigned char* server = static_cast<unsigned char*>(malloc(16));
    unsigned char* client = static_cast<unsigned char*>(malloc(16));
    if (result == 0 && (!server || !client))
        result = KIV_MSG_NO_MEMORY;
    // The records have not been written at this point, so a failure leaves them as they were.
    // Freeing a null pointer is allowed, which covers the case of one failed allocation.
    if (result) {
        free(server);
        free(client);
        OPENSSL_cleanse(blocks, sizeof blocks);
        return result;
    }
    // Blocks 0 and 1 supply the DES keys and initialisation vectors, block 2 the MAC keys. First
    // halves go to the server and second halves to the client: the client's DES key is bytes 8 to
    // 15 of block 0, its vector bytes 8 to 15 of block 1.
    memcpy(server, blocks[0], 8);
    memcpy(server + 8, blocks[1], 8);
    memcpy(client, blocks[0] + 8, 8);
    memcpy(client + 8, blocks[1] + 8, 8);
    *serverKey = EncryptKeyData{server, 16, {}, algorithm};
    *clientKey = EncryptKeyData{client, 16, {}, algorithm};
    memcpy(serverKey->macKey, blocks[2], 8);
    memcpy(clientKey->macKey, blocks[2] + 8, 8);
    OPENSSL_cleanse(blocks, sizeof blocks);
    return 0;
}
