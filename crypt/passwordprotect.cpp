#include "crypt/passwordprotect.h"

#include "crypt/cryptbase64.h"
#include "crypt/crypterrors.h"
#include "crypt/cryptotrace.h"
#include "crypt/cryptsettings.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr uint32_t kPasswordMaximum = 30;
// The fixed size makes the enciphered length independent of the password's. After 4 bytes for the
// length word, a password of 8 characters gets a 28-byte prefix and one of 30 gets 6.
constexpr uint32_t kInnerLength = 40;  // random prefix, password and length word
constexpr size_t kEncipheredLength = 120;
constexpr uint32_t kSaltLength = 5;
constexpr uint32_t kDigestLength = 16;
constexpr uint32_t kHashLength = kSaltLength + kDigestLength;
// 21 bytes encode to exactly 28 Base64 characters, which with the final zero fit a 31-byte
// password buffer.
constexpr size_t kHashTextLength = 28;

// The record borrows the caller's key bytes, so it must not outlive keyData and nothing in it is
// to be freed.
EncryptKeyData KeyRecord(const CryptBuffer* keyData, int32_t algorithm)
{
    EncryptKeyData record{keyData->data, keyData->length, {}, algorithm};
    const CryptSettings settings = GetCryptSettings();
    memcpy(record.macKey, settings.macKey, sizeof record.macKey);
    return record;
}

void ReleaseSecret(CryptBuffer& buffer)
{
    if (buffer.data)
        OPENSSL_cleanse(buffer.data, buffer.length);
    free(buffer.data);
    buffer = CryptBuffer{0, nullptr};
}

// Hashes a fixed block of 35 bytes: salt, password, then tabs, so "abc" is followed by 27 tabs.
// Characters after the 30th take no part. The fill belongs to the stored format; another one would
// stop existing hashes from matching.
int32_t SaltedDigest(const unsigned char salt[kSaltLength], const char* password, unsigned char out[kDigestLength])
{
    unsigned char input[kSaltLength + kPasswordMaximum];
    memcpy(input, salt, kSaltLength);
    const size_t length = strnlen(password, kPasswordMaximum);
    memcpy(input + kSaltLength, password, length);
    memset(input + kSaltLength + length, '\t', kPasswordMaximum - length);
    const int32_t result = ComputeMD5(input, sizeof input, out);
    OPENSSL_cleanse(input, sizeof input);
    return result ? kCryptPrimitiveFailed : 0;
}

// Writes a short text over a 31-byte password buffer.
void Overwrite(char text[31], const std::string& value)
{
    // The new text may be shorter than the old one. 28 characters and a zero would leave the last
    // character of a 30-character password in the buffer.
    OPENSSL_cleanse(text, strnlen(text, kPasswordMaximum));
    memcpy(text, value.c_str(), value.size() + 1);
}
} // namespace

int32_t EncryptPasswordEx(const CryptBuffer* keyData, int32_t algorithm, const CryptBuffer* password, char out[121])
{
    CryptoTrace(kTraceEntry, "EncryptPasswordEx\n");
    int32_t result = kCryptNullArgument;
    CryptBuffer sealed{0, nullptr};
    // The length limit also protects the unsigned subtraction below, which would wrap for a length
    // above 36.
    if (keyData && password && out && password->length <= kPasswordMaximum && (password->data || !password->length)) {
        const EncryptKeyData record = KeyRecord(keyData, algorithm);
        result = CRYPTLIB_EncryptBuffer(password, &record, 1, kInnerLength - 4 - password->length, &sealed);
    }
    if (result == 0) {
        CryptoTraceBuffer(sealed.data, static_cast<int>(sealed.length), "Encrypted Buffer:", kTraceDataFlow);
        const std::string text = Base64Encode(sealed.data, sealed.length);
        free(sealed.data);
        // out has room for 120 characters and the zero. A longer text is refused and out stays
        // untouched.
        if (text.size() > kEncipheredLength) {
            result = kCryptBadLength;
        } else {
            CryptoTrace(kTraceDataFlow, "EncryptPasswordEx Base64:[%.*s]\n", static_cast<int>(text.size()),
                        text.c_str());
            memcpy(out, text.c_str(), text.size() + 1);
        }
    }
    if (result)
        CryptoTrace(kTraceFailure, "-->EncryptPasswordEx Failed:(%d)\n", result);
    return result;
}

int32_t EncryptCharPasswordEx(const char* password, const CryptBuffer* keyData, char out[121])
{
    CryptoTrace(kTraceEntry, "EncryptCharPasswordEx\n");
    int32_t result = kCryptNullArgument;
    if (password && keyData && out) {
        // Counting to 31 lets EncryptPasswordEx see that a password is too long and refuse it.
        // Stopping at 30 would encipher a shortened one.
        const size_t length = strnlen(password, kPasswordMaximum + 1);
        const CryptBuffer buffer{static_cast<uint32_t>(length),
                                 reinterpret_cast<unsigned char*>(const_cast<char*>(password))};
        result = EncryptPasswordEx(keyData, 1, &buffer, out);
    }
    if (result)
        CryptoTrace(kTraceFailure, "-->EncryptCharPasswordEx Failed:(%d)\n", result);
    return result;
}

// On success out holds the password bytes without a terminating zero, and the caller releases
// them.
int32_t DecryptPasswordEx(const CryptBuffer* keyData, int32_t algorithm, const char* enciphered, CryptBuffer* out)
{
    CryptoTrace(kTraceEntry, "DecryptPasswordEx\n");
    const char* missing = !keyData ? "encryptKeyData" : !out ? "pswdDecrypt" : !enciphered ? "pswdEncrypted" : nullptr;
    if (missing) {
        CryptoTrace(kTraceFailure, "-->DecryptPasswordEx Failed:(%d) item:[%s]\n", kCryptNullArgument, missing);
        return kCryptNullArgument;
    }
    CryptoTrace(kTraceDataFlow, "DecryptPasswordEx Base64:[%.*s]\n",
                static_cast<int>(strnlen(enciphered, kEncipheredLength + 1)), enciphered);
    // An empty text stands for an empty password and succeeds without using the key.
    if (!*enciphered) {
        *out = CryptBuffer{0, nullptr};
        return 0;
    }
    CryptBuffer decoded{0, nullptr};
    int32_t result = Base64Decode(enciphered, &decoded.data, &decoded.length);
    // A text that holds no enciphered bytes is damaged, not an empty password.
    if (result == 0 && decoded.length == 0) {
        free(decoded.data);
        result = kCryptBadSealedData;
    }
    if (result == 0) {
        const EncryptKeyData record = KeyRecord(keyData, algorithm);
        result = CRYPTLIB_DecryptBuffer(&decoded, &record, 1, out);
        CryptoTraceBuffer(decoded.data, static_cast<int>(decoded.length), "Decrypt Buffer:", kTraceDataFlow);
        free(decoded.data);
    }
    if (result) {
        CryptoTrace(kTraceDataFlow, "Decrypt Password:[FAILED]\n");
        CryptoTrace(kTraceFailure, "-->DecryptPasswordEx Failed:(%d)\n", result);
    }
    return result;
}

int32_t DecryptPasswordExInPlace(const CryptBuffer* keyData, char* text)
{
    CryptoTrace(kTraceEntry, "DecryptPasswordExInPlace\n");
    if (!keyData || !text) {
        CryptoTrace(kTraceDataFlow, "DecryptPasswordEx() NULL input\n");
        return kCryptNullArgument;
    }
    CryptBuffer password{0, nullptr};
    const int32_t result = DecryptPasswordEx(keyData, 1, text, &password);
    if (result) {
        CryptoTrace(kTraceDataFlow, "DecryptPasswordEx() failed Error:%d\n", result);
        // Emptied so that the caller cannot take the enciphered text for a password.
        text[0] = '\0';
        return result;
    }
    // The enciphered text's own length is the only measure of the caller's buffer. A password that
    // fits within it puts its zero at or before the old one.
    const size_t room = strlen(text);
    if (password.length > room) {
        CryptoTrace(kTraceDataFlow, "DecryptPasswordEx() Bad size (%d > %d)\n", static_cast<int>(password.length),
                    static_cast<int>(room));
        ReleaseSecret(password);
        return kCryptBadLength;
    }
    if (password.length > 0)
        memcpy(text, password.data, password.length);
    text[password.length] = '\0';
    ReleaseSecret(password);
    return 0;
}

// The salt goes into the first 5 bytes of out and is read from there as input to the digest, so it
// must be generated first.
int32_t ComputePasswordHash(const char* password, unsigned char out[21])
{
    EncryptionContext context{nullptr};
    if (GenRandomBytes(&context, kSaltLength, out) != 0)
        return kCryptPrimitiveFailed;
    return SaltedDigest(out, password, out + kSaltLength);
}

int32_t VerifyPasswordHash(const char* password, const unsigned char stored[21])
{
    unsigned char digest[kDigestLength];
    if (SaltedDigest(stored, password, digest) != 0)
        return kCryptPrimitiveFailed;
    // CRYPTO_memcmp takes the same time wherever the first difference lies. The mismatch has its
    // own code because CheckHashedPassword makes a second try only after that one.
    return CRYPTO_memcmp(digest, stored + kSaltLength, kDigestLength) == 0 ? 0 : kCryptPasswordMismatch;
}

int32_t DigestPassword(const char* password, unsigned char out[16])
{
    const size_t length = strnlen(password, kPasswordMaximum);
    return ComputeMD5(reinterpret_cast<const unsigned char*>(password), static_cast<uint32_t>(length), out)
               ? kCryptPrimitiveFailed
               : 0;
}

int32_t HashPassword(char text[31])
{
    CryptoTrace(kTraceEntry, "HashPassword\n");
    if (!text)
        return kCryptNullArgument;
    unsigned char hash[kHashLength];
    const int32_t result = ComputePasswordHash(text, hash);
    if (result == 0)
        Overwrite(text, Base64Encode(hash, kHashLength));
    return result;
}

int32_t CheckHashedPassword(const char* password, const char* hashText, int allowBlank)
{
    CryptoTrace(kTraceEntry, "CheckHashedPassword\n");
    if (!password || !hashText)
        return kCryptNullArgument;
    // A hash text of a single blank matches the empty password. This must come before the length
    // test, which would refuse so short a text.
    if (!*password && strcmp(hashText, " ") == 0)
        return 0;
    if (strnlen(hashText, kHashTextLength) < kHashTextLength)
        return KIV_MSG_BAD_ARGUMENT;
    unsigned char* stored = nullptr;
    uint32_t storedLength = 0;
    int32_t result = Base64Decode(hashText, &stored, &storedLength);
    if (result)
        return result;
    // VerifyPasswordHash reads 21 bytes without knowing the length, so a shorter buffer must be
    // stopped here. An overlong password is refused because SaltedDigest would compare only its
    // first 30 characters.
    if (storedLength < kHashLength || strnlen(password, kPasswordMaximum + 1) > kPasswordMaximum)
        result = KIV_MSG_BAD_ARGUMENT;
    else
        result = VerifyPasswordHash(password, stored);
    // With allowBlank, a hash made from one space also accepts an empty password. The two hash
    // differently, as 30 tabs against a space and 29 tabs.
    if (result == kCryptPasswordMismatch && allowBlank && !*password)
        result = VerifyPasswordHash(" ", stored);
    free(stored);
    return result;
}

int32_t ObfuscatePassword(char text[31])
{
    CryptoTrace(kTraceEntry, "ObfuscatePassword\n");
    if (!text)
        return kCryptNullArgument;
    const CryptSettings settings = GetCryptSettings();
    char padded[kPasswordMaximum + 1];
    const size_t length = strnlen(text, kPasswordMaximum);
    memcpy(padded, text, length);
    // The pad is taken from the password's own length onward: 8 characters are followed by pad
    // positions 8 to 29, not 0 to 21.
    memcpy(padded + length, settings.obfuscationPad + length, kPasswordMaximum - length);
    padded[kPasswordMaximum] = '\0';
    unsigned char digest[kDigestLength];
    const int32_t result = DigestPassword(padded, digest);
    OPENSSL_cleanse(padded, sizeof padded);
    if (result == 0)
        Overwrite(text, Base64Encode(digest, kDigestLength));
    return result;
}

// A null text succeeds with a null result before the password is looked at.
int32_t EncryptFunction(const char* text, const char* password, char** out)
{
    CryptoTrace(kTraceEntry, "EncryptFunction\n");
    if (!out)
        return kCryptNullArgument;
    if (!text) {
        *out = nullptr;
        return 0;
    }
    if (!password)
        return kCryptNullArgument;
    char keyText[kPasswordMaximum + 1];
    const size_t length = strnlen(password, kPasswordMaximum);
    memcpy(keyText, password, length);
    keyText[length] = '\0';
    int32_t result = ObfuscatePassword(keyText);
    if (result == 0)
        result = EncryptCharData(1, text, keyText, out);
    OPENSSL_cleanse(keyText, sizeof keyText);
    return result;
}
