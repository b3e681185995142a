// Error numbers of the encryption layer. Its functions return 0 for success or one of these.
#pragma once

#include <cstdint>

constexpr int32_t kCryptNoMemory = 300;             // an allocation failed
constexpr int32_t kCryptHashTooShort = 233;         // a hash text too short or a password too long to check
constexpr int32_t kCryptPasswordMismatch = 329;     // the password does not match its hash
constexpr int32_t kCryptBadSealedData = 9004;       // sealed data empty, malformed or failing its MAC
constexpr int32_t kCryptPrimitiveFailed = 9005;     // random bytes, a digest, a MAC or RSA failed
constexpr int32_t kCryptPublicKeyRefused = 9006;    // public-key algorithm refused or unsupported
constexpr int32_t kCryptAlgorithmRefused = 9007;    // data-encryption algorithm refused or unavailable
constexpr int32_t kCryptBadLength = 9014;           // a length word or size that does not fit its buffer
constexpr int32_t kCryptNullArgument = 9015;        // a required argument is null or too short
constexpr int32_t kCryptBadDigest = 9016;           // digest prefix missing or not matching
constexpr int32_t kCryptRequiredConflict = 9018;    // a required configuration after one that was not
constexpr int32_t kCryptNotRequiredConflict = 9019; // a configuration that is not required after one that was
constexpr int32_t kCryptPolicyConflict = 9020;      // policy "Optional" with a required encryption value
