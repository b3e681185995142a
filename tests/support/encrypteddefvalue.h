#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "crypt/enciphertext.h"
#include "crypt/passwordscrambler.h"
#include "objectmodel/definitions/kvfdeftext.h"

// Writers of the enciphered values of definition text, which the library only reads.

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The plain text scrambled in pieces of 30 characters, as writers of versions 0 and 1 store it.
inline std::string ScrambledPieces(uint32_t key, const std::string& plain, int* pieces)
{
    std::string out;
    *pieces = 0;
    for (size_t at = 0; at < plain.size(); at += 30) {
        char piece[31] = {};
        memcpy(piece, plain.data() + at, std::min<size_t>(30, plain.size() - at));
        ScramblePassword(key, piece);
        out.append(piece, 30);
        ++*pieces;
    }
    return out;
}

// An enciphered value "L\K\xV\payload" of the given version, with K chosen so that the reader cuts
// the deciphered text back to the plain text.
inline std::string EncryptedValue(char version, uint32_t key, const std::string& plain)
{
    std::string payload;
    long payloadChars = 0;
    int pieces = 0;
    if (version == '0' || version == '1') {
        payload = ScrambledPieces(key, plain, &pieces);
        payloadChars = static_cast<long>(payload.size());
        if (version == '1')
            payload = Hex(payload);
    } else {
        char* enciphered = nullptr;
        EXPECT_EQ(EncryptCharData(1, plain.c_str(), GetEncryptedDefValueKey(), &enciphered), 0);
        payload = Hex(enciphered);
        free(enciphered);
        payloadChars = static_cast<long>(payload.size() / 2);
    }
    const long cut = payloadChars - pieces - static_cast<long>(plain.size());
    return std::to_string(payload.size()) + "\\" + std::to_string(cut) + "\\x" + version + "\\" + payload;
}

// The value written under the key, split over lines of at most 40 value characters.
inline std::string ContinuedLines(const char* key, const std::string& value)
{
    std::string text;
    for (size_t at = 0; at < value.size(); at += 40)
        text += key + value.substr(at, 40) + "\n";
    return text;
}
