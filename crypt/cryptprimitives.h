// The OpenSSL primitives of the encryption layer: DES-CBC passes, MD5, SHA-1, HMAC-MD5 and random bytes.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Allocator that wipes memory before releasing it, for buffers that may hold clear text or keys.
template <class T>
struct CWipingAllocator
{
    using value_type = T;
    CWipingAllocator() = default;
    template <class U>
    CWipingAllocator(const CWipingAllocator<U>&)
    {
    }
    T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* pointer, size_t count)
    {
        OPENSSL_cleanse(pointer, count * sizeof(T));
        std::allocator<T>().deallocate(pointer, count);
    }
    template <class U>
    bool operator==(const CWipingAllocator<U>&) const
    {
        return true;
    }
};

using CryptBytes = std::vector<unsigned char, CWipingAllocator<unsigned char>>;

// Largest byte count that one cipher pass, digest or buffer of the layer takes (OpenSSL counts in int).
constexpr uint32_t kCryptMaxLength = 0x7FFFFF00;
constexpr int kDesBlockSize = 8;

// Per-operation state: the DES-CBC cipher fetched for it. Carries nothing the formats depend on.
struct EncryptionContext
{
    const EVP_CIPHER* cipher;
};

// The layer's own OpenSSL library context, made on first use with the default and legacy providers
// loaded into it: single DES and MD5 stay out of the process's default context, which other users
// of OpenSSL in the host share. Every algorithm of the layer is fetched from it.
OSSL_LIB_CTX* CryptLibraryContext();
// Frees the library context and what was fetched from it; the next use makes a new one, which
// looks for OpenSSL's providers in providerFolder when one is given. For CryptResetForTests.
void ResetCryptLibrary(const char* providerFolder);

// 0, or 9007 when DES-CBC is unavailable (OpenSSL's legacy provider could not be loaded).
int32_t InitEncryption(EncryptionContext* context);
int32_t EndEncryption(EncryptionContext* context);

int32_t GenRandomBytes(EncryptionContext* context, uint32_t count, unsigned char* out);
int32_t ComputeMD5(const unsigned char* data, uint32_t length, unsigned char out[16]);
int32_t ComputeSHA1(const unsigned char* data, uint32_t length, unsigned char out[20]);
int32_t ComputeDataMac(const unsigned char macKey[8], const unsigned char* data, uint32_t length,
                       unsigned char out[16]);

// One DES-CBC pass with PKCS#5 padding under an 8-byte key and initialisation vector; the result is
// appended to out. keyLengthOverride 0 means none. Deciphering fails with 9004 on bad padding.
int32_t EvpEncrypt(CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher, const unsigned char* iv,
                   int keyLengthOverride, const unsigned char* data, uint32_t length);
int32_t EvpDecrypt(CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher, const unsigned char* iv,
                   int keyLengthOverride, const unsigned char* data, uint32_t length);
// The same passes for the sealing step, which also dump the cipher bytes to the trace.
int32_t DynEvpEncrypt(CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher, const unsigned char* iv,
                      int keyLengthOverride, const unsigned char* data, uint32_t length);
int32_t DynEvpDecrypt(CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher, const unsigned char* iv,
                      int keyLengthOverride, const unsigned char* data, uint32_t length);
