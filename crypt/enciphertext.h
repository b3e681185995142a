// Enciphered text: a printable text enciphered under a key text, in a stored layout that every
// installation reads alike. From the inside out: the inner buffer [prefix][text][length, LE32]; the
// salted buffer (DES-CBC under a one-time key, which follows in clear); the sealed data (DES-CBC under
// the key text's first 16 bytes, then the enciphered HMAC-MD5 of the salted buffer); an optional MD5
// prefix; Base64 in lines of 76 characters without a final line feed.
#pragma once

#include "crypt/cryptprimitives.h"

#include <cstdint>

// A byte buffer allocated with malloc; whoever receives a filled one releases its bytes with free.
struct CryptBuffer
{
    uint32_t length;
    unsigned char* data;
};

struct EncryptKeyData
{
    const unsigned char* key;  // DES key (bytes 1-8) and initialisation vector (bytes 9-16)
    uint32_t keyLength;        // at least 16
    unsigned char macKey[8];
    int32_t algorithm;         // 1, DES-CBC, is the only one accepted
};

// Only these two are meant for callers outside the layer. The key text needs at least 16 characters;
// characters after the 16th take no part. *out is a new text released with free, untouched on failure.
int32_t EncryptCharData(int digestFlag, const char* text, const char* keyText, char** out);
int32_t DecryptCharData(int digestFlag, const char* enciphered, const char* keyText, char** out);

// Builds the key record of a key text with the configured MAC key and algorithm 1.
EncryptKeyData KeyDataFromText(const char* keyText);

int32_t CRYPTLIB_EncryptBuffer(const CryptBuffer* plain, const EncryptKeyData* keyData, unsigned char saltFlag,
                               uint32_t prefixCount, CryptBuffer* out);
// out holds exactly the text bytes (null and 0 for an empty text).
int32_t CRYPTLIB_DecryptBuffer(const CryptBuffer* in, const EncryptKeyData* keyData, unsigned char saltFlag,
                               CryptBuffer* out);
// direction 1 salts, 0 unsalts.
int32_t CRYPTLIB_SaltBuffer(const CryptBuffer* in, CryptBuffer* out, int direction);
// Seals data, or checks and removes the seal; *out is released with free.
int32_t EncryptData(EncryptionContext* context, const EncryptKeyData* keyData, const unsigned char* data,
                    uint32_t length, unsigned char** out, uint32_t* outLength);
int32_t DecryptData(EncryptionContext* context, const EncryptKeyData* keyData, const unsigned char* data,
                    uint32_t length, unsigned char** out, uint32_t* outLength);
