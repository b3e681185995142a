// RSA key pairs with OAEP encryption for public-key algorithm 4, and the derivation of a pair of
// data-encryption keys from a shared secret. The key pairs are 672-bit keys with public exponent 3:
// the public record carries only the modulus, and the exponent 3 is implied by its readers.
#pragma once

#include "crypt/enciphertext.h"

#include <cstdint>

struct PublicKeyData
{
    int32_t algorithm;
    unsigned char* modulus;  // big-endian, released with free
    uint32_t length;
};

struct PrivateKeyData
{
    int32_t algorithm;
    char* text;       // private exponent, a line feed and the modulus, in upper-case hexadecimal
    uint32_t length;  // including the terminating zero
};

int32_t GenPPKeyPair(int32_t ignored, int32_t algorithm, PublicKeyData* publicKey, PrivateKeyData* privateKey);
// *out is released with free.
int32_t PublicKeyEncrypt(int32_t ignored, const PublicKeyData* publicKey, const unsigned char* data, uint32_t length,
                         unsigned char** out, uint32_t* outLength);
int32_t PublicKeyDecrypt(int32_t ignored, const PrivateKeyData* privateKey, const unsigned char* data,
                         uint32_t length, unsigned char** out, uint32_t* outLength);
// Releases both records' buffers and sets their algorithm to -1; either may be null.
void FreeKeyPair(PublicKeyData* publicKey, PrivateKeyData* privateKey);

// Derives the server's and the client's 16-byte key (DES key and initialisation vector) and 8-byte MAC
// key from a 40-byte secret and two 20-byte values. The keys are released with free.
int32_t GenDataEncryptKeys(int32_t ignored, int32_t algorithm, const unsigned char secret[40],
                           const unsigned char valueA[20], const unsigned char valueB[20], EncryptKeyData* serverKey,
                           EncryptKeyData* clientKey);
