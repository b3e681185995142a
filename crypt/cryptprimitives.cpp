/*
 * Runs the layer's ciphers, digests, MAC and random bytes on a private OpenSSL context. Library
 * builds that context on first use, under a lock, and keeps the fetched algorithms; the other
 * functions take them from there. The four Evp functions share CipherPass and differ in direction
 * and tracing. What could not be loaded stays null and is reported by the function that needs it.
 * Pointers taken from the library are valid only until ResetCryptLibrary.
 */
#include "crypt/cryptprimitives.h"

#include "crypt/crypterrors.h"
#include "crypt/cryptotrace.h"
#include "crypt/entropypoll.h"

#include <openssl/err.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <memory>
#include <mutex>
#include <string>

namespace
{
// The layer's library context with its providers and the algorithms fetched from it.
struct CryptLibrary
{
    // Stays null when OpenSSL cannot create it; the pointers below are then null too.
    OSSL_LIB_CTX* context = nullptr;
    OSSL_PROVIDER* defaults = nullptr;
    OSSL_PROVIDER* legacy = nullptr;
    EVP_CIPHER* des = nullptr;
    EVP_MD* md5 = nullptr;
    EVP_MD* sha1 = nullptr;
    std::once_flag polled; // the entropy poll, once per context

    CryptLibrary() = default;
    CryptLibrary(const CryptLibrary&) = delete;
    CryptLibrary& operator=(const CryptLibrary&) = delete;
    ~CryptLibrary()
    {
        // Released in reverse order of making: the algorithms come from the providers, and the
        // providers belong to the context. The algorithm and context free functions accept null.
        EVP_CIPHER_free(des);
        EVP_MD_free(md5);
        EVP_MD_free(sha1);
        if (legacy)
            OSSL_PROVIDER_unload(legacy);
        if (defaults)
            OSSL_PROVIDER_unload(defaults);
        OSSL_LIB_CTX_free(context);
    }
};

std::mutex g_libraryLock;
std::unique_ptr<CryptLibrary> g_library; // made on first use, kept until a reset
std::string g_providerFolder;

// The reference is used after the lock is released, so a reset must not run at the same time. A
// failed load or fetch is kept as null and not tried again before a reset.
CryptLibrary& Library()
{
    std::lock_guard<std::mutex> guard(g_libraryLock);
    if (!g_library) {
        auto made = std::make_unique<CryptLibrary>();
        made->context = OSSL_LIB_CTX_new();
        if (made->context) {
            // The path has to be set before the loads below, which search it.
            if (!g_providerFolder.empty())
                OSSL_PROVIDER_set_default_search_path(made->context, g_providerFolder.c_str());
            // Single DES lives only in the legacy provider.
            made->defaults = OSSL_PROVIDER_load(made->context, "default");
            // Loading a provider by name stops OpenSSL from loading the default one by itself.
            // Without the explicit load above, MD5 and SHA1 would not be found once this one is
            // in.
            made->legacy = OSSL_PROVIDER_load(made->context, "legacy");
            if (made->legacy)
                made->des = EVP_CIPHER_fetch(made->context, "DES-CBC", nullptr);
            made->md5 = EVP_MD_fetch(made->context, "MD5", nullptr);
            made->sha1 = EVP_MD_fetch(made->context, "SHA1", nullptr);
        }
        // Failed loads and fetches leave entries in the thread's OpenSSL error queue, where a
        // later caller could take them for its own.
        ERR_clear_error();
        g_library = std::move(made);
    }
    return *g_library;
}

// The caller's buffer must hold the whole digest, 16 bytes for MD5 and 20 for SHA-1. Null data is
// accepted only with length 0, and the digest is then taken over no bytes.
int32_t Digest(const EVP_MD* md, const unsigned char* data, uint32_t length, unsigned char* out)
{
    if (!md || length > kCryptMaxLength || (!data && length > 0))
        return kCryptPrimitiveFailed;
    static const unsigned char empty = 0;
    if (EVP_Digest(data ? data : &empty, length, out, nullptr, md, nullptr) != 1) {
        ERR_clear_error();
        return kCryptPrimitiveFailed;
    }
    return 0;
}

// Appends the result to out and keeps what out held before; a failure cuts out back to its old
// size. The data must not lie inside out, because the resize can move its memory.
int32_t CipherPass(bool encipher, CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher,
                   const unsigned char* iv, int keyLengthOverride, const unsigned char* data, uint32_t length)
{
    if (!cipher)
        return kCryptAlgorithmRefused;
    if (length > kCryptMaxLength)
        return kCryptBadLength;
    // When deciphering, any OpenSSL failure counts as bad sealed data, since wrong padding shows
    // up as a failed final step.
    const int32_t failure = encipher ? kCryptPrimitiveFailed : kCryptBadSealedData;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    if (!context)
        return KIV_MSG_NO_MEMORY;
    const int direction = encipher ? 1 : 0;
    bool ok = EVP_CipherInit_ex(context.get(), cipher, nullptr, key, iv, direction) == 1;
    // The key length has to be set before the key that counts, so the key is given a second time.
    // The null initialisation vector keeps the one from the first call.
    if (ok && keyLengthOverride > 0)
        ok = EVP_CIPHER_CTX_set_key_length(context.get(), keyLengthOverride) == 1 &&
             EVP_CipherInit_ex(context.get(), nullptr, nullptr, key, nullptr, direction) == 1;

    const size_t start = out.size();
    const size_t blockSize = static_cast<size_t>(EVP_CIPHER_get_block_size(cipher));
    // Padding adds 1 to 8 bytes for DES, so two blocks are enough room. For 12 bytes enciphered,
    // 28 are reserved, the update gives 8 and the final step 8, and out is cut to 16 more than
    // before.
    out.resize(start + length + 2 * blockSize);
    int produced = 0;
    int finalLength = 0;
    if (ok && length > 0)
        ok = EVP_CipherUpdate(context.get(), out.data() + start, &produced, data, static_cast<int>(length)) == 1;
    // Runs for empty data too: enciphering no bytes gives one block of padding. When deciphering,
    // this step checks and removes the padding.
    if (ok)
        ok = EVP_CipherFinal_ex(context.get(), out.data() + start + produced, &finalLength) == 1;
    if (!ok) {
        ERR_clear_error();
        out.resize(start);
        return failure;
    }
    out.resize(start + static_cast<size_t>(produced) + static_cast<size_t>(finalLength));
    return 0;
}
} // namespace

OSSL_LIB_CTX* CryptLibraryContext()
{
    return Library().context;
}

void ResetCryptLibrary(const char* providerFolder)
{
    // Both changes are made under one lock, so the next Library call builds with the new folder.
    // Cipher pointers held in an EncryptionContext dangle after this and must not be used.
    std::lock_guard<std::mutex> guard(g_libraryLock);
    g_library.reset();
    g_providerFolder = providerFolder ? providerFolder : "";
}

int32_t InitEncryption(EncryptionContext* context)
{
    // The pointer is borrowed from the library, which is why EndEncryption only clears it and
    // frees nothing.
    context->cipher = Library().des;
    if (!context->cipher) {
        CryptoTrace(kTraceFailure, "-->InitEncryption Failed:(%d) DES-CBC unavailable, OpenSSL legacy provider not loaded\n",
                    kCryptAlgorithmRefused);
        return kCryptAlgorithmRefused;
    }
    return 0;
}

int32_t EndEncryption(EncryptionContext* context)
{
    context->cipher = nullptr;
    return 0;
}

int32_t GenRandomBytes(EncryptionContext*, uint32_t count, unsigned char* out)
{
    CryptLibrary& library = Library();
    // The poll only adds to the generator's own seeding from the operating system.
    std::call_once(library.polled, [] { PollEntropy(); });
    int32_t result = 0;
    // A count of 0 succeeds and writes nothing, but a null buffer fails even then. After a failure
    // the buffer must not be used.
    if (count > kCryptMaxLength || !out)
        result = kCryptPrimitiveFailed;
    else if (count > 0 && RAND_bytes_ex(library.context, out, count, 0) != 1)
        result = kCryptPrimitiveFailed;
    if (result)
        ERR_clear_error();
    CryptoTrace(kTraceEntry, "GenRandomBytes Return:%d\n", result);
    return result;
}

int32_t ComputeMD5(const unsigned char* data, uint32_t length, unsigned char out[16])
{
    return Digest(Library().md5, data, length, out);
}

int32_t ComputeSHA1(const unsigned char* data, uint32_t length, unsigned char out[20])
{
    return Digest(Library().sha1, data, length, out);
}

int32_t ComputeDataMac(const unsigned char macKey[8], const unsigned char* data, uint32_t length,
                       unsigned char out[16])
{
    if (length > kCryptMaxLength || (!data && length > 0))
        return kCryptPrimitiveFailed;
    // An empty CryptBytes may have a null data pointer, so a static byte stands in for it and the
    // MAC is taken over no bytes.
    static const unsigned char empty = 0;
    size_t macLength = 0;
    // EVP_Q_mac returns null on failure; an HMAC with MD5 has exactly 16 bytes, and any other
    // length is refused.
    if (!EVP_Q_mac(CryptLibraryContext(), "HMAC", nullptr, "MD5", nullptr, macKey, 8, data ? data : &empty, length, out, 16,
                   &macLength) ||
        macLength != 16) {
        ERR_clear_error();
        return kCryptPrimitiveFailed;
    }
    return 0;
}

int32_t EvpEncrypt(CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher, const unsigned char* iv,
                   int keyLengthOverride, const unsigned char* data, uint32_t length)
{
    CryptoTrace(kTraceEntry, "EvpEncrypt\n");
    return CipherPass(true, out, key, cipher, iv, keyLengthOverride, data, length);
}

int32_t EvpDecrypt(CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher, const unsigned char* iv,
                   int keyLengthOverride, const unsigned char* data, uint32_t length)
{
    CryptoTrace(kTraceEntry, "EvpDecrypt\n");
    return CipherPass(false, out, key, cipher, iv, keyLengthOverride, data, length);
}

int32_t DynEvpEncrypt(CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher, const unsigned char* iv,
                      int keyLengthOverride, const unsigned char* data, uint32_t length)
{
    CryptoTrace(kTraceEntry, "DynEvpEncrypt\n");
    // The buffer may already hold cipher bytes, as when Seal appends the MAC, so only this pass's
    // own bytes are dumped.
    const size_t start = out.size();
    const int32_t result = CipherPass(true, out, key, cipher, iv, keyLengthOverride, data, length);
    if (result == 0)
        CryptoTraceBuffer(out.data() + start, static_cast<int>(out.size() - start), "Encrypted:", kTraceEncrypted);
    return result;
}

int32_t DynEvpDecrypt(CryptBytes& out, const unsigned char* key, const EVP_CIPHER* cipher, const unsigned char* iv,
                      int keyLengthOverride, const unsigned char* data, uint32_t length)
{
    CryptoTrace(kTraceEntry, "DynEvpDecrypt\n");
    // The dump takes an int length. Longer data is not dumped, and CipherPass refuses it.
    if (length <= kCryptMaxLength)
        CryptoTraceBuffer(data, static_cast<int>(length), "CipherText:", kTraceCipherText);
    return CipherPass(false, out, key, cipher, iv, keyLengthOverride, data, length);
}
