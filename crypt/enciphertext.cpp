/*
 * Enciphers texts and buffers with DES-CBC and a MAC, and turns them back. EncryptBytes frames the
 * text with an optional random prefix and a length word, Salt may encipher that under a one-time
 * key, and Seal enciphers the result and its MAC under the caller's key. EncryptCharData can add
 * an MD5 digest and writes Base64 lines. The decrypting functions undo these layers in reverse, so
 * both sides need the same key, salt flag, digest flag and settings; the prefix length need not be
 * known. Results are handed out in malloc buffers.
 */
#include "crypt/enciphertext.h"

#include "crypt/cryptbase64.h"
#include "crypt/crypterrors.h"
#include "crypt/cryptotrace.h"
#include "crypt/cryptsettings.h"
#include "crypt/securityconfig.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint32_t kDesKeyLength = 8;
constexpr uint32_t kKeyTextMinimum = 16;  // DES key, then initialisation vector
constexpr uint32_t kMacLength = 16;
// The 16-byte MAC fills two blocks, so padding adds a whole third one: (16 / 8 + 1) * 8 = 24.
constexpr uint32_t kMacCipherLength = (kMacLength / kDesBlockSize + 1) * kDesBlockSize;
constexpr uint32_t kLengthWordSize = 4;
constexpr uint32_t kDigestLength = 16;
// Room that salting and sealing add to a buffer, well above the padding and MAC they append.
constexpr uint32_t kGrowthRoom = 128;

// Ties a cipher context to a scope, so each return path ends it. Ending after a failed Init does
// no harm, as it only clears the pointer. Cipher is null until Init has succeeded.
class CCryptContext
{
public:
    int32_t Init() { return InitEncryption(&m_context); }
    ~CCryptContext() { EndEncryption(&m_context); }
    EncryptionContext* Get() { return &m_context; }
    const EVP_CIPHER* Cipher() const { return m_context.cipher; }

private:
    EncryptionContext m_context{nullptr};
};

// Copies bytes into a buffer that the receiver releases with free; no bytes give null and 0.
int32_t HandOut(const CryptBytes& bytes, unsigned char** out, uint32_t* outLength)
{
    unsigned char* copy = nullptr;
    if (!bytes.empty()) {
        copy = static_cast<unsigned char*>(malloc(bytes.size()));
        // Neither output is touched when the allocation fails.
        if (!copy)
            return KIV_MSG_NO_MEMORY;
        memcpy(copy, bytes.data(), bytes.size());
    }
    *out = copy;
    *outLength = static_cast<uint32_t>(bytes.size());
    return 0;
}

int32_t CheckKeyData(const EncryptKeyData* keyData)
{
    // A key that is too short gives the same number as a missing one: 15 bytes are refused and 16
    // accepted. Bytes beyond the first 16 are not used.
    if (!keyData || !keyData->key || keyData->keyLength < kKeyTextMinimum)
        return kCryptNullArgument;
    return IsDataEncryptAlgSupported(keyData->algorithm) ? 0 : kCryptAlgorithmRefused;
}

uint32_t ReadLengthWord(const unsigned char* at)
{
    // Put together byte by byte, lowest first, so neither the host's byte order nor the alignment
    // of the address matters.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void WriteLengthWord(unsigned char* at, uint32_t value)
{
    // Lowest byte first, as ReadLengthWord expects: 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

int TraceInt(uint64_t value)
{
    // Capped, because the trace formats print int.
    return static_cast<int>(std::min<uint64_t>(value, INT_MAX));
}

// Gives the enciphered data followed by the one-time key that enciphered it. For 20 bytes that is
// 24 of cipher and 8 of key, 32 in all. The key travels in the clear at this level, so the result
// has to be sealed to be protected.
int32_t Salt(const unsigned char* data, uint32_t length, CryptBytes& salted)
{
    CCryptContext context;
    int32_t result = context.Init();
    if (result)
        return result;
    if (length > kCryptMaxLength - kGrowthRoom)
        return kCryptBadLength;
    unsigned char oneTimeKey[kDesKeyLength];
    if (GenRandomBytes(context.Get(), sizeof oneTimeKey, oneTimeKey) != 0)
        return kCryptPrimitiveFailed;
    const CryptSettings settings = GetCryptSettings();
    salted.reserve(length + 40);
    result = EvpEncrypt(salted, oneTimeKey, context.Cipher(), settings.saltIv, kDesKeyLength, data, length);
    // Placed at the very end, where Unsalt finds it by counting back from the length.
    if (result == 0)
        salted.insert(salted.end(), oneTimeKey, oneTimeKey + sizeof oneTimeKey);
    // The stack copy is not covered by the wiping allocator, so it is wiped by hand, whether or
    // not the pass succeeded.
    OPENSSL_cleanse(oneTimeKey, sizeof oneTimeKey);
    return result;
}

int32_t Unsalt(const unsigned char* data, uint32_t length, CryptBytes& unsalted)
{
    CCryptContext context;
    const int32_t result = context.Init();
    if (result)
        return result;
    // At least one cipher block and the one-time key.
    if (length < kDesBlockSize + kDesKeyLength)
        return kCryptBadSealedData;
    const CryptSettings settings = GetCryptSettings();
    // Of 32 salted bytes, the first 24 are cipher and the key starts at offset 24.
    const unsigned char* oneTimeKey = data + length - kDesKeyLength;
    return EvpDecrypt(unsalted, oneTimeKey, context.Cipher(), settings.saltIv, kDesKeyLength, data,
                      length - kDesKeyLength);
}

// The output is the enciphered data followed by the enciphered MAC, with no length field between
// them. For 20 bytes of data it is 24 + 24 = 48 bytes.
int32_t Seal(EncryptionContext* context, const EncryptKeyData* keyData, const unsigned char* data, uint32_t length,
             CryptBytes& sealed)
{
    int32_t result = CheckKeyData(keyData);
    if (result)
        return result;
    if (!data && length > 0)
        return kCryptNullArgument;
    if (length > kCryptMaxLength - kGrowthRoom)
        return kCryptBadLength;
    unsigned char mac[kMacLength];
    // The MAC covers the data before enciphering, so Unseal has to decipher first and compare
    // afterwards.
    if (ComputeDataMac(keyData->macKey, data, length, mac) != 0)
        return kCryptPrimitiveFailed;
    const unsigned char* key = keyData->key;
    const unsigned char* iv = keyData->key + kDesKeyLength;
    sealed.reserve(length + 80);
    // Both passes start from the same initialisation vector and pad on their own. That lets Unseal
    // split off the last 24 bytes and decipher each part separately; one joined pass would change
    // the format.
    result = DynEvpEncrypt(sealed, key, context->cipher, iv, 0, data, length);
    if (result == 0)
        result = DynEvpEncrypt(sealed, key, context->cipher, iv, 0, mac, sizeof mac);
    return result;
}

// Appends the deciphered data to plain. A failure can leave deciphered bytes there, so the caller
// must use plain only when 0 is returned.
int32_t Unseal(EncryptionContext* context, const EncryptKeyData* keyData, const unsigned char* data,
               uint32_t length, CryptBytes& plain)
{
    int32_t result = CheckKeyData(keyData);
    if (result)
        return result;
    if (!data || length == 0)
        return kCryptBadSealedData;
    // Written before the length check, so the last number is negative for input shorter than 24
    // bytes.
    CryptoTrace(kTraceEncrypted | kTraceCipherText, "DecryptsData vlen:%d,ctlen:%d,d-ctlen:%d\n",
                static_cast<int>(kMacCipherLength), TraceInt(length),
                static_cast<int>(TraceInt(length) - static_cast<int>(kMacCipherLength)));
    // The MAC cipher and at least one cipher block.
    if (length < kMacCipherLength + kDesBlockSize)
        return kCryptBadSealedData;
    // Cannot wrap, as the check above requires 32 bytes, which is also what sealing no data gives:
    // 8 + 24.
    const uint32_t dataLength = length - kMacCipherLength;
    const unsigned char* key = keyData->key;
    const unsigned char* iv = keyData->key + kDesKeyLength;
    result = DynEvpDecrypt(plain, key, context->cipher, iv, 0, data, dataLength);
    if (result)
        return result;
    CryptBytes remoteMac;
    result = DynEvpDecrypt(remoteMac, key, context->cipher, iv, 0, data + dataLength, kMacCipherLength);
    // With its padding removed, a 24-byte cipher can leave 16 to 23 bytes, and only 16 make a MAC.
    // The comparison below relies on this size.
    if (result == 0 && remoteMac.size() != kMacLength)
        result = kCryptBadSealedData;
    if (result)
        return result;
    unsigned char localMac[kMacLength];
    if (ComputeDataMac(keyData->macKey, plain.data(), static_cast<uint32_t>(plain.size()), localMac) != 0)
        return kCryptPrimitiveFailed;
    // CRYPTO_memcmp takes the same time wherever the first difference lies, unlike memcmp.
    if (CRYPTO_memcmp(localMac, remoteMac.data(), kMacLength) != 0) {
        const unsigned mask = kTraceFailure | kTraceMacMismatch | kTraceCipherText;
        CryptoTrace(mask, "DecryptData: macVerifierLocal <> macVerifierRemote\n");
        CryptoTraceBuffer(localMac, kMacLength, "Local:", mask);
        CryptoTraceBuffer(remoteMac.data(), kMacLength, "Remote:", mask);
        // Data that failed the comparison must not reach the caller.
        plain.clear();
        return kCryptBadSealedData;
    }
    return 0;
}

// The inner buffer holds the prefix, the text and the length word. With a prefix of 4 and the text
// "hello" it has 13 bytes: random bytes at 0 to 3, text at 4 to 8, length word at 9 to 12.
int32_t EncryptBytes(const unsigned char* text, uint32_t length, const EncryptKeyData* keyData, bool salt,
                     uint32_t prefixCount, CryptBytes& sealed)
{
    CCryptContext context;
    int32_t result = context.Init();
    // Checked before any salting is done. Seal checks again because EncryptData reaches it
    // directly.
    if (result == 0)
        result = CheckKeyData(keyData);
    if (result)
        return result;
    // Added in 64 bits, since a large prefix count and length could wrap in 32.
    const uint64_t innerLength = uint64_t{prefixCount} + length + kLengthWordSize;
    // Leaves growth room for salting and again for sealing, so the length checks in Salt and Seal
    // hold for any length accepted here.
    if (innerLength > kCryptMaxLength - 2 * kGrowthRoom)
        return kCryptBadLength;
    CryptBytes inner(innerLength);
    // The text may be null when its length is 0.
    if (length > 0)
        memcpy(inner.data() + prefixCount, text, length);
    WriteLengthWord(inner.data() + prefixCount + length, length);
    if (prefixCount > 0 && GenRandomBytes(context.Get(), prefixCount, inner.data()) != 0)
        return kCryptPrimitiveFailed;
    if (!salt)
        return Seal(context.Get(), keyData, inner.data(), static_cast<uint32_t>(inner.size()), sealed);
    CryptBytes salted;
    result = Salt(inner.data(), static_cast<uint32_t>(inner.size()), salted);
    if (result == 0)
        result = Seal(context.Get(), keyData, salted.data(), static_cast<uint32_t>(salted.size()), sealed);
    return result;
}

int32_t DecryptBytes(const unsigned char* data, uint32_t length, const EncryptKeyData* keyData, bool salt,
                     CryptBytes& text)
{
    CCryptContext context;
    int32_t result = context.Init();
    if (result)
        return result;
    CryptBytes inner;
    result = Unseal(context.Get(), keyData, data, length, inner);
    if (result == 0 && salt) {
        CryptBytes salted;
        // Unsalt reads one buffer while appending to another. The swap moves the salted bytes out
        // without copying and leaves inner empty for the result.
        salted.swap(inner);
        result = Unsalt(salted.data(), static_cast<uint32_t>(salted.size()), inner);
    }
    if (result)
        return result;
    // Without this check the subtraction below would wrap.
    if (inner.size() < kLengthWordSize)
        return kCryptBadLength;
    const uint32_t available = static_cast<uint32_t>(inner.size()) - kLengthWordSize;
    const uint32_t textLength = ReadLengthWord(inner.data() + available);
    // Keeps the start of the text inside the buffer. For 13 inner bytes, 9 are available, and a
    // length word of 5 gives the text at 4 to 8; a word above 9 is refused.
    if (textLength > available) {
        CryptoTrace(kTraceFailure, "-->CRYPTLIB_DecryptBuffer Failed:(%d) bufSize (%d) > unsaltedBufitem (%d)\n",
                    kCryptBadLength, TraceInt(uint64_t{textLength} + kLengthWordSize), TraceInt(inner.size()));
        return kCryptBadLength;
    }
    // The text ends just before the length word, so a random prefix is skipped without being known.
    text.assign(inner.begin() + (available - textLength), inner.begin() + available);
    if (textLength == 0)
        CryptoTrace(kTraceDataFlow, "Decrypt This:[<- Nothing ->]\n");
    return 0;
}

bool KeyTextUsable(const char* keyText)
{
    // Looks at no more than 16 characters, however long the key text is.
    return strnlen(keyText, kKeyTextMinimum) >= kKeyTextMinimum;
}
} // namespace

EncryptKeyData KeyDataFromText(const char* keyText)
{
    // The structure points into keyText and copies nothing of it, so the text must outlive the
    // structure. A null text gives a null key and length 0, which CheckKeyData refuses.
    EncryptKeyData keyData{reinterpret_cast<const unsigned char*>(keyText),
                           keyText ? static_cast<uint32_t>(strnlen(keyText, UINT32_MAX)) : 0u,
                           {},
                           1};
    const CryptSettings settings = GetCryptSettings();
    // The MAC key comes from the settings at the time of the call, not from the key text.
    memcpy(keyData.macKey, settings.macKey, sizeof keyData.macKey);
    return keyData;
}

// Empty input still gives output: the length word alone makes 4 inner bytes, which seal to 8 + 24
// = 32, or with salt to 24 + 24 = 48. On failure the fields of out are left as they were.
int32_t CRYPTLIB_EncryptBuffer(const CryptBuffer* plain, const EncryptKeyData* keyData, unsigned char saltFlag,
                               uint32_t prefixCount, CryptBuffer* out)
{
    CryptoTrace(kTraceEntry, "CRYPTLIB_EncryptBuffer\n");
    int32_t result = kCryptNullArgument;
    CryptBytes sealed;
    if (plain && keyData && out && (plain->data || plain->length == 0))
        result = EncryptBytes(plain->data, plain->length, keyData, saltFlag != 0, prefixCount, sealed);
    if (result == 0)
        result = HandOut(sealed, &out->data, &out->length);
    if (result)
        CryptoTrace(kTraceFailure, "-->CRYPTLIB_EncryptBuffer Failed:(%d)\n", result);
    return result;
}

int32_t CRYPTLIB_DecryptBuffer(const CryptBuffer* in, const EncryptKeyData* keyData, unsigned char saltFlag,
                               CryptBuffer* out)
{
    CryptoTrace(kTraceEntry, "CRYPTLIB_DecryptBuffer\n");
    // Picks the first unusable argument in this order, for the trace line; null means all are
    // usable.
    const char* missing = !keyData ? "encryptKeyData"
                          : !in || (!in->data && in->length > 0) ? "bufferToDecrypt"
                          : !out ? "decryptedBuffer"
                                 : nullptr;
    if (missing) {
        CryptoTrace(kTraceFailure, "-->CRYPTLIB_DecryptBuffer Failed:(%d) item:[%s]\n", kCryptNullArgument, missing);
        return kCryptNullArgument;
    }
    // Empty input gives an empty result and success before the key is checked.
    // CRYPTLIB_EncryptBuffer itself does not produce empty output.
    if (in->length == 0) {
        *out = CryptBuffer{0, nullptr};
        return 0;
    }
    CryptBytes text;
    int32_t result = DecryptBytes(in->data, in->length, keyData, saltFlag != 0, text);
    if (result == 0)
        result = HandOut(text, &out->data, &out->length);
    if (result)
        CryptoTrace(kTraceFailure, "-->CRYPTLIB_DecryptBuffer Failed:(%d)\n", result);
    return result;
}

int32_t CRYPTLIB_SaltBuffer(const CryptBuffer* in, CryptBuffer* out, int direction)
{
    CryptoTrace(kTraceEntry, "CRYPTLIB_SaltBuffer\n");
    int32_t result = kCryptNullArgument;
    CryptBytes bytes;
    // Any nonzero direction salts and 0 takes the salt off.
    if (in && out && (in->data || in->length == 0))
        result = direction ? Salt(in->data, in->length, bytes) : Unsalt(in->data, in->length, bytes);
    if (result == 0)
        result = HandOut(bytes, &out->data, &out->length);
    if (result)
        CryptoTrace(kTraceFailure, "-->CRYPTLIB_SaltBuffer Failed:(%d)\n", result);
    return result;
}

int32_t EncryptData(EncryptionContext* context, const EncryptKeyData* keyData, const unsigned char* data,
                    uint32_t length, unsigned char** out, uint32_t* outLength)
{
    CryptoTrace(kTraceEntry, "EncryptData\n");
    // The context must have been through InitEncryption; with a null cipher CipherPass refuses the
    // work. No length word or salt is added here, so the output is read back with DecryptData and
    // not with CRYPTLIB_DecryptBuffer.
    if (!context || !out || !outLength)
        return kCryptNullArgument;
    CryptBytes sealed;
    int32_t result = Seal(context, keyData, data, length, sealed);
    return result ? result : HandOut(sealed, out, outLength);
}

int32_t DecryptData(EncryptionContext* context, const EncryptKeyData* keyData, const unsigned char* data,
                    uint32_t length, unsigned char** out, uint32_t* outLength)
{
    CryptoTrace(kTraceEntry, "DecryptData\n");
    if (!context || !out || !outLength)
        return kCryptNullArgument;
    CryptBytes plain;
    int32_t result = Unseal(context, keyData, data, length, plain);
    // The buffer is handed out only after the MAC has matched. Sealed empty data comes back as
    // null and length 0.
    return result ? result : HandOut(plain, out, outLength);
}

// For "hello" there are 9 inner bytes, 24 after salting and 56 after sealing. With the digest that
// makes 72 bytes, or 96 Base64 characters in lines of 76 and 20, 97 with the line feed between
// them.
int32_t EncryptCharData(int digestFlag, const char* text, const char* keyText, char** out)
{
    CryptoTrace(kTraceEntry, "EncryptCharData\n");
    int32_t result = kCryptNullArgument;
    CryptBytes sealed;
    // A key text under 16 characters is reported like a missing argument.
    if (text && keyText && out && KeyTextUsable(keyText)) {
        const size_t length = strlen(text);
        const EncryptKeyData keyData = KeyDataFromText(keyText);
        result = length > kCryptMaxLength
                     ? kCryptBadLength
                     : EncryptBytes(reinterpret_cast<const unsigned char*>(text), static_cast<uint32_t>(length),
                                    &keyData, true, 0, sealed);
    }
    if (result == 0 && digestFlag > 0) {
        unsigned char digest[kDigestLength];
        // Taken over the sealed bytes, so DecryptCharData can find a damaged text before it
        // deciphers anything.
        result = ComputeMD5(sealed.data(), static_cast<uint32_t>(sealed.size()), digest);
        if (result == 0)
            sealed.insert(sealed.begin(), digest, digest + sizeof digest);
    }
    char* lines = nullptr;
    if (result == 0)
        result = Base64EncodeLines(sealed.data(), static_cast<uint32_t>(sealed.size()), &lines);
    if (result) {
        CryptoTrace(kTraceFailure, "-->EncryptCharData Failed:(%d)\n", result);
        return result;
    }
    const size_t length = strlen(lines);
    // Only the line feed at the very end is dropped; those between lines stay, and Base64Decode
    // skips them.
    if (length > 0 && lines[length - 1] == '\n')
        lines[length - 1] = '\0';
    *out = lines;
    return 0;
}

int32_t DecryptCharData(int digestFlag, const char* enciphered, const char* keyText, char** out)
{
    CryptoTrace(kTraceEntry, "DecryptCharData\n");
    if (!enciphered || !keyText || !out || !KeyTextUsable(keyText)) {
        CryptoTrace(kTraceFailure, "-->DecryptCharData Failed:(%d)\n", kCryptNullArgument);
        return kCryptNullArgument;
    }
    unsigned char* decoded = nullptr;
    uint32_t decodedLength = 0;
    int32_t result = Base64Decode(enciphered, &decoded, &decodedLength);
    // Points into decoded, which therefore has to live until DecryptBytes is done.
    const unsigned char* sealed = decoded;
    uint32_t sealedLength = decodedLength;
    if (result == 0 && digestFlag > 0) {
        unsigned char digest[kDigestLength];
        // The length test comes first: at 16 bytes or fewer no data follows the digest, and a
        // shorter length would wrap in the subtraction.
        if (decodedLength <= kDigestLength ||
            ComputeMD5(decoded + kDigestLength, decodedLength - kDigestLength, digest) != 0 ||
            CRYPTO_memcmp(digest, decoded, kDigestLength) != 0) {
            result = kCryptBadDigest;
        } else {
            sealed += kDigestLength;
            sealedLength -= kDigestLength;
        }
    }
    CryptBytes text;
    // Without a digest, a text that decodes to no bytes is not deciphered and gives an empty text
    // with success.
    if (result == 0 && sealedLength > 0) {
        const EncryptKeyData keyData = KeyDataFromText(keyText);
        result = DecryptBytes(sealed, sealedLength, &keyData, true, text);
        if (result)
            CryptoTrace(kTraceDataFlow, "Decrypt Data:[FAILED]\n");
    }
    free(decoded);
    char* plain = nullptr;
    if (result == 0) {
        // The extra byte is for the terminator, so an empty text still gets a buffer of its own.
        plain = static_cast<char*>(malloc(text.size() + 1));
        if (!plain)
            result = KIV_MSG_NO_MEMORY;
    }
    if (result) {
        CryptoTrace(kTraceFailure, "-->DecryptCharData Failed:(%d)\n", result);
        return result;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!text.empty())
        memcpy(plain, text.data(), text.size());
    plain[text.size()] = '\0';
    *out = plain;
    return 0;
}
