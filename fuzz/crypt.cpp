// The readers of the encryption layer: enciphered texts, enciphered passwords, password hashes,
// scrambled values and Base64. The input is tried as each stored form; and as a plain text it is
// enciphered, hashed or scrambled, and must come back the same.

#include <cstdlib>
#include <cstring>
#include <string>

#include "crypt/cryptbase64.h"
#include "crypt/enciphertext.h"
#include "crypt/passwordprotect.h"
#include "crypt/passwordscrambler.h"
#include "fuzz/support/fuzzinput.h"

namespace {

// Feeds one input first to the decoding calls as if it were stored data, where a refusal is an
// accepted outcome, and then to encoding calls whose results are decoded and compared with the
// input. Both halves use one fixed key, given as text to the character-data calls and as a counted
// buffer to the password calls. Results handed back through a pointer are released with std::free
// once the call has returned 0.
const char kKeyText[] = "0123456789abcdefKeyText";

CryptBuffer KeyBuffer()
{
    // The length leaves out the terminator, 23 here, and the data points at the constant itself,
    // so it must be neither written to nor freed.
    return CryptBuffer{static_cast<uint32_t>(std::strlen(kKeyText)),
                       reinterpret_cast<unsigned char*>(const_cast<char*>(kKeyText))};
}

void StoredForms(fuzz::CText& input)
{
    for (const int digest : {0, 1}) {
        char* plain = nullptr;
        if (DecryptCharData(digest, input.Get(), kKeyText, &plain) == 0)
            std::free(plain);
    }
    const CryptBuffer key = KeyBuffer();
    CryptBuffer password{7, nullptr};
    if (DecryptPasswordEx(&key, 1, input.Get(), &password) == 0)
        std::free(password.data);
    std::string inPlace = input.Str();
    // The call works inside the buffer it is given, so it gets a copy of at least 121 bytes: a
    // 5-character text is followed by 116 NULs, a longer one than 121 keeps its size.
    inPlace.resize(std::max<size_t>(inPlace.size(), 121));
    DecryptPasswordExInPlace(&key, inPlace.data());
    for (const int blank : {0, 1})
        CheckHashedPassword("secret", input.Get(), blank);

    std::string scrambled = input.Str();
    UnscramblePassword(PasswordKeyFromText(input.Get()), scrambled.data());
    ScaledKeyFromText(input.Get());

    unsigned char* decoded = nullptr;
    uint32_t length = 7;
    if (Base64Decode(input.Get(), &decoded, &length) == 0) {
        char* lines = nullptr;
        if (Base64EncodeLines(decoded, length, &lines) == 0) {
            unsigned char* again = nullptr;
            uint32_t againLength = 0;
            // The decoded bytes are compared, not the texts, since the encoder may break lines
            // differently from the input.
            fuzz::Check(Base64Decode(lines, &again, &againLength) == 0, "Base64 reads back");
            fuzz::CheckSame("Base64", std::string(reinterpret_cast<char*>(decoded), length),
                            std::string(reinterpret_cast<char*>(again), againLength));
            std::free(again);
            std::free(lines);
        }
        std::free(decoded);
    }
}

void PlainTexts(fuzz::CText& input)
{
    const std::string text = input.Str();
    char* enciphered = nullptr;
    if (EncryptCharData(1, input.Get(), kKeyText, &enciphered) == 0) {
        char* plain = nullptr;
        fuzz::Check(DecryptCharData(1, enciphered, kKeyText, &plain) == 0, "an enciphered text deciphers");
        fuzz::CheckSame("enciphered text", text, plain != nullptr ? plain : "");
        std::free(plain);
        std::free(enciphered);
    }
    // The 31-byte buffers below hold 30 characters and a NUL; a longer text would leave no
    // terminator or overrun them.
    if (text.size() > 30)
        return;
    const CryptBuffer key = KeyBuffer();
    char out[121] = {};
    if (EncryptCharPasswordEx(input.Get(), &key, out) == 0) {
        CryptBuffer password{0, nullptr};
        fuzz::Check(DecryptPasswordEx(&key, 1, out, &password) == 0, "an enciphered password deciphers");
        fuzz::CheckSame("enciphered password", text, std::string(reinterpret_cast<char*>(password.data), password.length));
        std::free(password.data);
    }
    char hashed[31] = {};
    std::memcpy(hashed, text.data(), text.size());
    // The hash replaces the plain text in the buffer, so the check takes the plain text from the
    // input.
    if (HashPassword(hashed) == 0)
        fuzz::Check(CheckHashedPassword(input.Get(), hashed, 0) == 0, "a password matches its own hash");
    if (!text.empty() && text.size() < 30) {
        char buffer[31] = {};
        std::memcpy(buffer, text.data(), text.size());
        // Taken once, before the buffer changes, because both directions need the same key.
        const uint32_t key30 = PasswordKeyFromText(input.Get());
        ScramblePassword(key30, buffer);
        UnscramblePassword(key30, buffer);
        fuzz::CheckSame("scrambled text", text, buffer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CText input(data, size);
    StoredForms(input);
    PlainTexts(input);
    return 0;
}
