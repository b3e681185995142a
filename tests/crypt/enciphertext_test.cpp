/*
 * Checks the enciphering of texts from the outer Base64 lines down to the innermost length word.
 * Going outwards, a text gets a four-byte length, is enciphered under a one-time key that is
 * appended to it, is sealed with the caller's key together with a MAC, and may take an MD5 digest
 * in front before it is encoded. The helpers rebuild these layers one at a time, so that a test
 * can damage one layer and keep those around it valid. The settings are shared by the whole
 * process, so the test that changes them has to restore them.
 */
#include "crypt/enciphertext.h"

#include "crypt/cryptbase64.h"
#include "crypt/crypterrors.h"
#include "crypt/cryptsettings.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace enciphertext_test {

constexpr const char* kKeyText = "  test-key-text-01: ";
using Bytes = std::vector<unsigned char>;

std::string Encipher(const std::string& text, int digest = 1, const char* keyText = kKeyText)
{
    // Starts as null, so a failed call gives an empty string here instead of reading an unset
    // pointer.
    char* out = nullptr;
    EXPECT_EQ(EncryptCharData(digest, text.c_str(), keyText, &out), 0);
    std::string result = out ? out : "";
    free(out);
    return result;
}

// The error number, and the plain text in plain on success.
int32_t Decipher(const std::string& enciphered, std::string& plain, int digest = 1, const char* keyText = kKeyText)
{
    char* out = nullptr;
    const int32_t result = DecryptCharData(digest, enciphered.c_str(), keyText, &out);
    plain = out ? out : "";
    free(out);
    return result;
}

Bytes Decode(const std::string& text)
{
    unsigned char* bytes = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(Base64Decode(text.c_str(), &bytes, &length), 0);
    Bytes result(bytes, bytes + length);
    free(bytes);
    return result;
}

std::string EncodeLines(const Bytes& bytes)
{
    char* lines = nullptr;
    EXPECT_EQ(Base64EncodeLines(bytes.data(), static_cast<uint32_t>(bytes.size()), &lines), 0);
    std::string result = lines;
    free(lines);
    return result;
}

Bytes Md5(const Bytes& data)
{
    Bytes digest(16);
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_md5(), nullptr), 1);
    return digest;
}

// One DES-CBC pass through OpenSSL, for reading the layout without the layer (single DES is
// fetched from the layer's library context, the only one with the legacy provider loaded).
Bytes Des(bool encipher, const unsigned char* key, const unsigned char* iv, const Bytes& data)
{
    EVP_CIPHER* des = EVP_CIPHER_fetch(CryptLibraryContext(), "DES-CBC", nullptr);
    EXPECT_NE(des, nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // Padding can add up to one 8-byte block when enciphering, so the output needs more room than
    // the input; it is cut to the length really produced at the end.
    Bytes out(data.size() + 16);
    int produced = 0;
    int last = 0;
    EXPECT_EQ(EVP_CipherInit_ex(context, des, nullptr, key, iv, encipher ? 1 : 0), 1);
    EXPECT_EQ(EVP_CipherUpdate(context, out.data(), &produced, data.data(), static_cast<int>(data.size())), 1);
    EXPECT_EQ(EVP_CipherFinal_ex(context, out.data() + produced, &last), 1);
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(des);
    out.resize(static_cast<size_t>(produced + last));
    return out;
}

// A whole enciphered text (with digest) around sealed data.
std::string TextFromSealed(const Bytes& sealed)
{
    // The digest covers the sealed bytes only. Because it is correct even for damaged sealed data,
    // such a text passes the digest check and reaches the layer below.
    Bytes withDigest = Md5(sealed);
    withDigest.insert(withDigest.end(), sealed.begin(), sealed.end());
    return EncodeLines(withDigest);
}

// Wraps data in a valid MAC and padding without salting it, so a test can place a wrong salted
// buffer inside a correct seal.
Bytes Seal(const Bytes& data)
{
    EncryptionContext context{};
    EXPECT_EQ(InitEncryption(&context), 0);
    const EncryptKeyData keyData = KeyDataFromText(kKeyText);
    unsigned char* out = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(EncryptData(&context, &keyData, data.data(), static_cast<uint32_t>(data.size()), &out, &length), 0);
    Bytes sealed(out, out + length);
    free(out);
    return sealed;
}

// Adds the one-time-key layer. The input is only borrowed; the output belongs to the caller, who
// copies and frees it.
Bytes SaltBytes(const Bytes& inner)
{
    const CryptBuffer in{static_cast<uint32_t>(inner.size()), const_cast<unsigned char*>(inner.data())};
    CryptBuffer out{0, nullptr};
    EXPECT_EQ(CRYPTLIB_SaltBuffer(&in, &out, 1), 0);
    Bytes salted(out.data, out.data + out.length);
    free(out.data);
    return salted;
}

// The length word goes after the bytes, lowest byte first: 17 is stored as 11 00 00 00 in
// hexadecimal. It is not compared with the real size, so tests can pass a false one.
Bytes InnerBuffer(uint32_t lengthWord, const Bytes& bytes)
{
    Bytes inner = bytes;
    for (int i = 0; i < 4; ++i)
        inner.push_back(static_cast<unsigned char>(lengthWord >> (8 * i)));
    return inner;
}

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Whatever follows the last line break is kept as a line too, so a text that ends in a break
    // gives an empty last entry.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

TEST(EncipheredText, RoundTripsTextsOfEveryShapeInTheStoredLayout)
{
    // The lengths lie around the 8-byte cipher block, where padding changes; the last text has
    // characters of several bytes and runs over many lines.
    const std::vector<std::string> texts = {"", "a", "1234567", "12345678", "123456789", Repeat("x", 20),
                                            Repeat("y", 41), Repeat("z", 42), Repeat("Grüße, 東京 ✓ ", 300)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const std::string enciphered = Encipher(text);
        // inner n + 4, salted to whole blocks plus the one-time key, sealed with 8 + 24, digest 16
        const size_t sealed = 8 * ((text.size() + 4) / 8 + 1) + 8 + 32 + 16;
        const size_t lineCount = (sealed + 56) / 57;
        // Base64 takes 4 characters for each started group of 3 bytes, and line breaks stand only
        // between lines. For 20 characters: 24 inner bytes are padded to 32, the key makes 40,
        // sealing 72 and the digest 88; that is 120 characters on two lines, 121 with the break.
        EXPECT_EQ(enciphered.size(), (sealed + 2) / 3 * 4 + lineCount - 1);
        ASSERT_FALSE(enciphered.empty());
        EXPECT_NE(enciphered.back(), '\n');
        const std::vector<std::string> lines = Lines(enciphered);
        EXPECT_EQ(lines.size(), lineCount);
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 76u);

        std::string plain;
        EXPECT_EQ(Decipher(enciphered, plain), 0);
        EXPECT_EQ(plain, text);
        EXPECT_NE(Encipher(text), enciphered) << "a fresh one-time key each time";
        // With digest 0 the 16 leading bytes are left out, so both directions must be given the
        // same value.
        EXPECT_EQ(Decipher(Encipher(text, 0), plain, 0), 0);
        EXPECT_EQ(plain, text);
    }
    EXPECT_EQ(Encipher("").size(), 89u);
    EXPECT_EQ(Encipher(Repeat("k", 20)).size(), 121u);
}

TEST(EncipheredText, FullLinesLeaveNoEmptyLastLine)
{
    // 8 x 57 bytes: a 390-byte text is salted to 408 bytes, sealed to 440 and takes a 16-byte digest.
    const std::string enciphered = Encipher(Repeat("q", 390));
    EXPECT_EQ(Lines(enciphered).size(), 8u);
    // Seven breaks for eight lines. A break after the last one would make Lines return a ninth,
    // empty entry.
    EXPECT_EQ(enciphered.size(), 8u * 76 + 7);
}

TEST(EncipheredText, LayoutReadsWithPlainOpenSsl)
{
    const std::string text = "layout ✓ check";
    const Bytes decoded = Decode(Encipher(text));
    ASSERT_GT(decoded.size(), 16u + 32u);
    const Bytes sealed(decoded.begin() + 16, decoded.end());
    EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + 16), Md5(sealed));

    const unsigned char* key = reinterpret_cast<const unsigned char*>(kKeyText);
    // The text has 16 bytes, as the check mark takes three, and decodes to 80: the digest in bytes
    // 0 to 15, the enciphered salted data in 16 to 55 and the enciphered MAC in 56 to 79. The
    // 16-byte MAC fills 24 because padding adds a whole block. Both parts start from the same
    // vector, so they are deciphered separately and not as one chain.
    const Bytes salted = Des(false, key, key + 8, Bytes(sealed.begin(), sealed.end() - 24));
    const Bytes mac = Des(false, key, key + 8, Bytes(sealed.end() - 24, sealed.end()));
    const unsigned char zeroKey[8] = {};
    unsigned char expectedMac[16];
    unsigned int macLength = 0;
    // The MAC is taken over the salted data before it is sealed, so a reader has to decipher first
    // and can compare only afterwards.
    HMAC(EVP_md5(), zeroKey, 8, salted.data(), salted.size(), expectedMac, &macLength);
    EXPECT_EQ(mac, Bytes(expectedMac, expectedMac + 16));

    // These bytes must equal the salt vector in the default settings; a change there makes this
    // test fail.
    const unsigned char saltIv[8] = {0x5A, 0x3C, 0x96, 0xE1, 0x07, 0xB4, 0x2D, 0x78};
    // The one-time key is the last 8 bytes of the salted data, protected by the outer seal alone.
    const Bytes oneTimeKey(salted.end() - 8, salted.end());
    const Bytes inner = Des(false, oneTimeKey.data(), saltIv, Bytes(salted.begin(), salted.end() - 8));
    EXPECT_EQ(inner, InnerBuffer(static_cast<uint32_t>(text.size()), Bytes(text.begin(), text.end())));
}

TEST(EncipheredText, ReadsAStoredText)
{
    // The round trips would still pass if both directions changed together. This fixed text fails
    // then, and so guards the reading of texts already stored.
    const std::string stored = "80WRzsTlvC27rjd920oyvrnjrFCCos8tAK3HOemxgXU0M3Qc7YhE5R2G3stFRG+1qfrYYmtI8VtY\n"
                               "1BP1DpU9Dna11qEp2fGH6P4xOVrbJO7IOV+Iix1aUg==";
    std::string plain;
    EXPECT_EQ(Decipher(stored, plain), 0);
    EXPECT_EQ(plain, "Golden text: Grüße ✓ 42");
}

TEST(EncipheredText, AnyChangedByteFails)
{
    const std::string text = "twenty characters!!!";
    for (int digest : {1, 0}) {
        const Bytes decoded = Decode(Encipher(text, digest));
        for (size_t i = 0; i < decoded.size(); ++i) {
            Bytes changed = decoded;
            changed[i] ^= 0x20;
            std::string plain;
            // With a digest, each change is caught there, whether it hits the digest or the data
            // behind it. Without one, the seal has to notice it, and bad padding and a wrong MAC
            // give the same number, so the result does not tell which check failed.
            EXPECT_EQ(Decipher(EncodeLines(changed), plain, digest), digest ? kCryptBadDigest : kCryptBadSealedData)
                << "byte " << i;
        }
    }
}

TEST(EncipheredText, KeyTextCountsUpToItsSixteenthCharacter)
{
    const std::string enciphered = Encipher("keyed");
    std::string plain;
    // Both key texts agree in their first sixteen characters, up to and including the third
    // hyphen; what follows has no influence.
    EXPECT_EQ(Decipher(enciphered, plain, 1, "  test-key-text-XXXXXX"), 0);
    EXPECT_EQ(plain, "keyed");
    EXPECT_EQ(Decipher(enciphered, plain, 1, "  test-kEy-text-01: "), kCryptBadSealedData);
    EXPECT_EQ(Decipher(enciphered, plain, 1, "  test-key-text"), kCryptNullArgument) << "15 characters";

    // A marker address that was never allocated. It is only compared at the end, to show that a
    // failing call does not write to out; it must not be freed or read as text.
    char* out = reinterpret_cast<char*>(&plain);
    EXPECT_EQ(EncryptCharData(1, "x", "short key", &out), kCryptNullArgument);
    EXPECT_EQ(EncryptCharData(1, nullptr, kKeyText, &out), kCryptNullArgument);
    EXPECT_EQ(EncryptCharData(1, "x", nullptr, &out), kCryptNullArgument);
    EXPECT_EQ(EncryptCharData(1, "x", kKeyText, nullptr), kCryptNullArgument);
    EXPECT_EQ(DecryptCharData(1, nullptr, kKeyText, &out), kCryptNullArgument);
    EXPECT_EQ(DecryptCharData(1, enciphered.c_str(), kKeyText, nullptr), kCryptNullArgument);
    EXPECT_EQ(DecryptCharData(1, enciphered.c_str(), "  test-kEy-text-01: ", &out), kCryptBadSealedData);
    EXPECT_EQ(out, reinterpret_cast<char*>(&plain)) << "out is left alone on failure";
}

TEST(EncipheredText, LineBreaksAndBlanksTakeNoPart)
{
    std::string enciphered = Encipher(Repeat("line breaks ", 10));
    std::string plain;
    std::string joined;
    for (char c : enciphered)
        if (c != '\n')
            joined += c;
    EXPECT_EQ(Decipher(joined, plain), 0);
    EXPECT_EQ(plain, Repeat("line breaks ", 10));
    std::string spread;
    // The breaks and blanks fall inside groups of four as well, the first one right after the
    // first character, so the decoder has to drop them before it groups.
    for (size_t i = 0; i < joined.size(); ++i)
        spread += joined.substr(i, 1) + (i % 7 == 0 ? "\r\n" : i % 5 == 0 ? " " : "");
    EXPECT_EQ(Decipher(spread, plain), 0);
    EXPECT_EQ(plain, Repeat("line breaks ", 10));
}

TEST(EncipheredText, EmptyEncipheredText)
{
    std::string plain = "unchanged";
    // Nothing decoded means there is no digest to compare, which is an error. Without a digest,
    // empty input counts as an empty text and succeeds.
    EXPECT_EQ(Decipher("", plain, 1), kCryptBadDigest);
    EXPECT_EQ(Decipher("", plain, 0), 0);
    EXPECT_EQ(plain, "");
}

TEST(EncipheredText, MalformedInputFailsCleanly)
{
    // The kind tells how many correct layers are put around the bytes: none for Text, the digest
    // for Sealed, digest and seal for Inner, and salting as well for SaltedInner. The fault thus
    // reaches exactly the check it is meant for.
    enum Kind { Text, Sealed, SaltedInner, Inner };
    struct Case
    {
        const char* name;
        Kind kind;
        Bytes bytes;
        std::string text;
        int32_t expected;
    };
    const Bytes sixteen(16, 0x41);
    // Sealed data needs at least 32 bytes, one block plus the 24 of the MAC, and a multiple of 8,
    // hence the sizes 8, 24, 31 and 41. An inner buffer under 4 bytes cannot hold its length word.
    // The words 0xFFFFFFFF and 0xFFFFFFFC become 3 and 0 when 4 is added in 32 bits, so a check
    // built on that sum would let them pass. The digest-only text carries the correct digest of
    // nothing and is refused all the same.
    const std::vector<Case> cases = {
        {"bad Base64 only", Text, {}, "!!!!-*-*-*-*", kCryptBadDigest},
        {"padding only", Text, {}, "========", kCryptBadDigest},
        {"single character", Text, {}, "A", kCryptBadDigest},
        {"digest only", Text, {}, EncodeLines(Md5({})), kCryptBadDigest},
        {"truncated text", Text, {}, Encipher(Repeat("t", 50)).substr(0, 60), kCryptBadDigest},
        {"long garbage", Text, {}, Repeat("QUJD", 5000), kCryptBadDigest},
        {"sealed data of 8 bytes", Sealed, Bytes(8, 1), "", kCryptBadSealedData},
        {"sealed data of 24 bytes", Sealed, Bytes(24, 2), "", kCryptBadSealedData},
        {"sealed data of 31 bytes", Sealed, Bytes(31, 3), "", kCryptBadSealedData},
        {"sealed data off the block size", Sealed, Bytes(41, 4), "", kCryptBadSealedData},
        {"salted buffer empty", Inner, Bytes{}, "", kCryptBadSealedData},
        {"salted buffer of 8 bytes", Inner, Bytes(8, 5), "", kCryptBadSealedData},
        {"salted buffer with bad padding", Inner, Bytes(24, 6), "", kCryptBadSealedData},
        {"inner buffer of 3 bytes", SaltedInner, Bytes(3, 7), "", kCryptBadLength},
        {"inner buffer empty", SaltedInner, Bytes{}, "", kCryptBadLength},
        {"length word 0xFFFFFFFF", SaltedInner, InnerBuffer(0xFFFFFFFF, sixteen), "", kCryptBadLength},
        {"length word 0xFFFFFFFC", SaltedInner, InnerBuffer(0xFFFFFFFC, sixteen), "", kCryptBadLength},
        {"length word one too long", SaltedInner, InnerBuffer(17, sixteen), "", kCryptBadLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        if (c.kind == Sealed)
            text = TextFromSealed(c.bytes);
        else if (c.kind == Inner)
            text = TextFromSealed(Seal(c.bytes));
        else if (c.kind == SaltedInner)
            text = TextFromSealed(Seal(SaltBytes(c.bytes)));
        std::string plain;
        EXPECT_EQ(Decipher(text, plain), c.expected);
    }
    // The length word may name the whole inner buffer: the prefix is then empty.
    std::string plain;
    EXPECT_EQ(Decipher(TextFromSealed(Seal(SaltBytes(InnerBuffer(16, sixteen)))), plain), 0);
    EXPECT_EQ(plain, std::string(16, 'A'));
}

TEST(EncipheredText, MacTailThatIsNotSixteenBytesIsRefused)
{
    // A MAC tail whose padding leaves 23 bytes must not spill past the 16-byte MAC.
    const unsigned char* key = reinterpret_cast<const unsigned char*>(kKeyText);
    Bytes sealed = Des(true, key, key + 8, SaltBytes(InnerBuffer(2, {'o', 'k'})));
    // 23 bytes take one byte of padding and so fill the same 24 as a real MAC tail. The size of
    // the sealed data gives nothing away; only the length after deciphering does.
    const Bytes tail = Des(true, key, key + 8, Bytes(23, 9));
    ASSERT_EQ(tail.size(), 24u);
    sealed.insert(sealed.end(), tail.begin(), tail.end());
    std::string plain;
    EXPECT_EQ(Decipher(TextFromSealed(sealed), plain), kCryptBadSealedData);
}

TEST(EncipheredText, BufferLayerRefusesMissingPartsAndForeignAlgorithms)
{
    EncryptKeyData keyData = KeyDataFromText(kKeyText);
    const unsigned char bytes[4] = {1, 2, 3, 4};
    const CryptBuffer in{4, const_cast<unsigned char*>(bytes)};
    CryptBuffer out{0, nullptr};
    EXPECT_EQ(CRYPTLIB_DecryptBuffer(&in, nullptr, 1, &out), kCryptNullArgument);
    EXPECT_EQ(CRYPTLIB_DecryptBuffer(nullptr, &keyData, 1, &out), kCryptNullArgument);
    EXPECT_EQ(CRYPTLIB_DecryptBuffer(&in, &keyData, 1, nullptr), kCryptNullArgument);
    EXPECT_EQ(CRYPTLIB_EncryptBuffer(&in, &keyData, 1, 0, nullptr), kCryptNullArgument);
    EXPECT_EQ(CRYPTLIB_SaltBuffer(nullptr, &out, 1), kCryptNullArgument);

    const CryptBuffer empty{0, nullptr};
    // The output starts with stale values, and its pointer leads to an array on the stack. Empty
    // input must reset both fields without freeing the old pointer.
    out = CryptBuffer{7, const_cast<unsigned char*>(bytes)};
    EXPECT_EQ(CRYPTLIB_DecryptBuffer(&empty, &keyData, 1, &out), 0);
    EXPECT_EQ(out.length, 0u);
    EXPECT_EQ(out.data, nullptr);

    keyData.algorithm = 2;
    EXPECT_EQ(CRYPTLIB_EncryptBuffer(&in, &keyData, 1, 0, &out), kCryptAlgorithmRefused);
    // The algorithm is made valid again so that the key length is the only thing wrong; 15 bytes
    // give the same error as a key text that is too short.
    keyData.algorithm = 1;
    keyData.keyLength = 15;
    EXPECT_EQ(CRYPTLIB_EncryptBuffer(&in, &keyData, 1, 0, &out), kCryptNullArgument);
}

TEST(EncipheredText, RandomPrefixIsSkippedWithoutBeingKnown)
{
    const EncryptKeyData keyData = KeyDataFromText(kKeyText);
    const unsigned char text[] = {'p', 'w'};
    const CryptBuffer plain{2, const_cast<unsigned char*>(text)};
    // The prefix stands before the text and the length word after it. With 34 the inner buffer has
    // 34 + 2 + 4 = 40 bytes; the word says 2, so the reader takes the two bytes just before it and
    // never needs to be told the prefix length.
    for (uint32_t prefix : {0u, 1u, 34u}) {
        CryptBuffer sealed{0, nullptr};
        ASSERT_EQ(CRYPTLIB_EncryptBuffer(&plain, &keyData, 1, prefix, &sealed), 0);
        CryptBuffer back{0, nullptr};
        EXPECT_EQ(CRYPTLIB_DecryptBuffer(&sealed, &keyData, 1, &back), 0);
        EXPECT_EQ(Bytes(back.data, back.data + back.length), Bytes(text, text + 2));
        free(sealed.data);
        free(back.data);
    }
}

TEST(EncipheredText, MacKeyAndSaltIvAreSettings)
{
    const std::string underDefaults = Encipher("settings");
    CryptSettings settings = GetCryptSettings();
    // A text enciphered under the old MAC key must now fail, while one made under the new key
    // still makes the round trip: both directions read the key from the settings.
    settings.macKey[0] = 0x11;
    ASSERT_TRUE(SetCryptSettings(settings));
    std::string plain;
    EXPECT_EQ(Decipher(underDefaults, plain), kCryptBadSealedData);
    EXPECT_EQ(Decipher(Encipher("settings"), plain), 0);

    settings = DefaultCryptSettings();
    settings.obfuscationPad[29] = '\0';
    EXPECT_FALSE(SetCryptSettings(settings)) << "a pad text of 29 characters";
    // Later tests in the same process depend on the defaults. The old text becomes readable again,
    // so nothing of the changed key lingers.
    ASSERT_TRUE(SetCryptSettings(DefaultCryptSettings()));
    EXPECT_EQ(Decipher(underDefaults, plain), 0);
    EXPECT_EQ(plain, "settings");
}

}  // namespace enciphertext_test
