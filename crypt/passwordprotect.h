// Password routines of the encryption layer for passwords of up to 30 characters: a fixed-size
// enciphered form, a salted hash with its check, a one-way obfuscation, and enciphering under a key
// derived from a password. The hash and the obfuscation are fast, unstretched MD5 forms kept for the
// texts that already exist; they are not fit for storing new passwords.
#pragma once

#include "crypt/enciphertext.h"

#include <cstdint>

// keyData holds the key text (at least 16 bytes). out receives the 120-character enciphered password.
int32_t EncryptPasswordEx(const CryptBuffer* keyData, int32_t algorithm, const CryptBuffer* password, char out[121]);
int32_t EncryptCharPasswordEx(const char* password, const CryptBuffer* keyData, char out[121]);
// out receives a new buffer with the password bytes (null and 0 for an empty text), released with free.
int32_t DecryptPasswordEx(const CryptBuffer* keyData, int32_t algorithm, const char* enciphered, CryptBuffer* out);
// Writes the password over the enciphered text it came from.
int32_t DecryptPasswordExInPlace(const CryptBuffer* keyData, char* text);

// Replaces the password in text by its 28-character salted hash.
int32_t HashPassword(char text[31]);
// 0 when the password matches the hash text. An empty password matches the hash text " " (no
// password); with allowBlank an empty password also matches the hash of a single blank.
int32_t CheckHashedPassword(const char* password, const char* hashText, int allowBlank);
// Replaces the password in text by its 24-character obfuscated form.
int32_t ObfuscatePassword(char text[31]);
// Enciphers text (with digest) under the obfuscated password as key text; a null text gives a null out.
int32_t EncryptFunction(const char* text, const char* password, char** out);

// 5 random salt bytes, then the MD5 of the salt and the password padded to 30 bytes with tabs.
int32_t ComputePasswordHash(const char* password, unsigned char out[21]);
// 0 when the password gives the stored digest under the stored salt, else 329.
int32_t VerifyPasswordHash(const char* password, const unsigned char stored[21]);
// MD5 of the password cut to 30 bytes.
int32_t DigestPassword(const char* password, unsigned char out[16]);
