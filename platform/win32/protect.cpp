/*
 * Encrypts a caller's bytes with AES-256-GCM under a per-user key kept in the settings folder, and
 * decrypts them again. Both entry points check their blobs, load the key under g_lock, and then
 * run the cipher without the lock on buffers of their own. The output carries its own marker,
 * nonce and tag, so decrypting needs only the same key file and the same entropy. Failures return
 * FALSE and leave dataOut untouched.
 */
#include "platform/win32/wincrypt.h"

#include "platform/win32/w32util.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char kMagic[4] = {'V', 'P', 'D', '1'};
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// 4 + 12 + 16 = 32 bytes. The layout is marker at 0, nonce at 4, ciphertext at 16 and the tag
// last, so 10 plain bytes become 42 with the tag at offset 26.
constexpr size_t kOverhead = sizeof kMagic + kNonceSize + kTagSize;

// Serialises LoadKey within the process: the temporary key file is named by process id alone, so
// two threads making a key at once would collide on it.
std::mutex g_lock;

// The user's key, wiped when it goes out of scope.
struct Key {
    unsigned char bytes[kKeySize];
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool ReadKey(int fd, Key& key)
{
    struct stat info{};
    // Checks the opened descriptor, not the path, so the file examined is the one read. Any group
    // or other permission bit refuses it: 0640 & 077 leaves 040.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (info.st_size != static_cast<off_t>(kKeySize) || read(fd, key.bytes, kKeySize) != static_cast<ssize_t>(kKeySize)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

// Reads the key file, making it on first use: written to a temporary file of mode 0600 and
// linked into place, so that it is never seen half-written and a key made meanwhile by someone
// else is kept (lock held).
bool LoadKey(Key& key)
{
    std::string folder = w32::EnsureSettingsFolder();
    if (folder.empty())
        return w32::FailFromErrno();
    std::string path = folder + "/protect.key";
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        Key made;
        if (RAND_bytes(made.bytes, sizeof made.bytes) != 1)
            return w32::Fail(ERROR_GEN_FAILURE);
        std::string temp = path + ".tmp." + std::to_string(getpid());
        int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0)
            return w32::FailFromErrno();
        bool written = write(out, made.bytes, kKeySize) == static_cast<ssize_t>(kKeySize) && fsync(out) == 0;
        // close comes first in the expression so that it runs even when the write failed.
        written = close(out) == 0 && written;
        // link fails with EEXIST if the name is already taken, where a rename would replace the
        // other process's key.
        bool linked = written && link(temp.c_str(), path.c_str()) == 0;
        // Saved before unlink, which may change errno.
        int error = errno;
        unlink(temp.c_str());
        if (linked) {
            std::memcpy(key.bytes, made.bytes, kKeySize);
            return true;
        }
        // EEXIST after a complete write means another process made the key first; its key is
        // opened below and ours is dropped.
        if (!written || error != EEXIST)
            return w32::Fail(w32::ErrorFromErrno(error));
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    // O_NOFOLLOW makes open fail with ELOOP when the key path is a symbolic link.
    if (fd < 0)
        return w32::Fail(errno == ELOOP ? ERROR_ACCESS_DENIED : w32::ErrorFromErrno(errno));
    bool ok = ReadKey(fd, key);
    close(fd);
    return ok;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Feeds the marker and then the entropy as authenticated data, which a null output pointer
// selects. It must run after the key and nonce are set and before any text, in the same order both
// ways, or the tag will not match. Null and empty entropy give the same result.
bool AddEntropy(EVP_CIPHER_CTX* context, const DATA_BLOB* entropy, bool encrypt)
{
    int length = 0;
    auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    if (update(context, nullptr, &length, kMagic, sizeof kMagic) != 1)
        return false;
    return !entropy || entropy->cbData == 0 ||
           update(context, nullptr, &length, entropy->pbData, static_cast<int>(entropy->cbData)) == 1;
}

bool ValidBlob(const DATA_BLOB* blob)
{
    // The limit keeps size plus overhead within the int lengths that OpenSSL takes.
    return blob && (blob->pbData || blob->cbData == 0) && blob->cbData <= INT_MAX - kOverhead;
}

}  // namespace

BOOL CryptProtectData(const DATA_BLOB* dataIn, LPCWSTR, const DATA_BLOB* entropy, PVOID, CRYPTPROTECT_PROMPTSTRUCT*,
                      DWORD flags, DATA_BLOB* dataOut)
{
    // The key belongs to one user, so machine-wide protection is refused.
    if (!ValidBlob(dataIn) || !dataOut || (entropy && !ValidBlob(entropy)) || (flags & CRYPTPROTECT_LOCAL_MACHINE))
        return w32::Fail(ERROR_INVALID_PARAMETER);
    Key key;
    {
        std::lock_guard lock(g_lock);
        if (!LoadKey(key))
            return FALSE;
    }
    size_t size = dataIn->cbData + kOverhead;
    auto* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
    if (!out)
        return FALSE;
    std::memcpy(out, kMagic, sizeof kMagic);
    BYTE* nonce = out + sizeof kMagic;
    BYTE* cipherText = nonce + kNonceSize;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0, finalLength = 0;
    // Each call draws a fresh random nonce, since GCM must not reuse one under the same key.
    bool ok = context && RAND_bytes(nonce, kNonceSize) == 1 &&
              EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
              AddEntropy(context.get(), entropy, true) &&
              EVP_EncryptUpdate(context.get(), cipherText, &length, dataIn->pbData, static_cast<int>(dataIn->cbData)) == 1 &&
              EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipherText + dataIn->cbData) == 1;
    if (!ok) {
        LocalFree(out);
        return w32::Fail(ERROR_GEN_FAILURE);
    }
    dataOut->cbData = static_cast<DWORD>(size);
    // The caller now owns the buffer, which came from LocalAlloc.
    dataOut->pbData = out;
    return TRUE;
}

BOOL CryptUnprotectData(const DATA_BLOB* dataIn, LPWSTR* description, const DATA_BLOB* entropy, PVOID,
                        CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* dataOut)
{
    if (!ValidBlob(dataIn) || !dataOut || (entropy && !ValidBlob(entropy)))
        return w32::Fail(ERROR_INVALID_PARAMETER);
    // The length test comes first: it keeps memcmp inside the input and plainSize from wrapping
    // below zero.
    if (dataIn->cbData < kOverhead || std::memcmp(dataIn->pbData, kMagic, sizeof kMagic) != 0)
        return w32::Fail(ERROR_INVALID_DATA);
    Key key;
    {
        std::lock_guard lock(g_lock);
        if (!LoadKey(key))
            return FALSE;
    }
    const BYTE* nonce = dataIn->pbData + sizeof kMagic;
    const BYTE* cipherText = nonce + kNonceSize;
    size_t plainSize = dataIn->cbData - kOverhead;
    auto* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, plainSize));
    if (!out)
        return FALSE;
    BYTE tag[kTagSize];
    std::memcpy(tag, cipherText + plainSize, kTagSize);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0, finalLength = 0;
    // The tag must be set before the final call, which is where it is verified. Until that
    // succeeds, out holds unauthenticated plaintext.
    bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
              AddEntropy(context.get(), entropy, false) &&
              EVP_DecryptUpdate(context.get(), out, &length, cipherText, static_cast<int>(plainSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
              EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) == 1;
    if (!ok) {
        // Wrong entropy, another key or altered bytes end here, and the unverified plaintext is
        // wiped before the buffer is freed.
        OPENSSL_cleanse(out, plainSize);
        LocalFree(out);
        return w32::Fail(ERROR_INVALID_DATA);
    }
    if (description)
        *description = nullptr;
    dataOut->cbData = static_cast<DWORD>(plainSize);
    dataOut->pbData = out;
    return TRUE;
}
