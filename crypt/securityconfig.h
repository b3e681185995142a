// The process-wide security configuration of the encryption layer and its algorithm tests.
#pragma once

#include <cstdint>

// Sets the configuration; a repeated call must agree with the first on whether encryption is required.
int32_t InitializeSecurity(int32_t ignored, int32_t encryption, int32_t optionA, int32_t publicKey, int32_t optionB,
                           int32_t policy);
int32_t CheckEncryptionPolicy(int32_t policy, int32_t encryption, int32_t publicKey);
// Forgets the configuration, as a new process starts. For CryptResetForTests.
void ResetSecurityConfig();

// Algorithm tests: only DES-CBC (1) and RSA key pairs (4) are implemented.
bool IsDataEncryptAlgSupported(int32_t algorithm);
bool IsNewDataEncryptAlgSupported(int32_t algorithm);
bool IsPublicKeyAlgSupported(int32_t algorithm);
// The error number the last algorithm test or refused configuration left behind.
int32_t GetLastCryptError();

int32_t GetPublicKeyAlgorithm();
int32_t EncryptionLevel();
int32_t SetEncryptLevel(int32_t level, int32_t* out);
int32_t SetDefaultSecurityPolicy();
int32_t determineEncryptionValue(int32_t* out);

const char* GetEncryptConfig(int32_t option);
int32_t GetEncryptConfigInt(int32_t option);
int32_t SetEncryptConfigInt(int32_t option, int32_t ignored, int32_t value);
int32_t GetEncryptConfigValue(int32_t option, int32_t flags, int32_t encryption);

bool FipsRequired();
bool EnableFipsMode();
bool SelfTestFailed();
