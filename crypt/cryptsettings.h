// Fixed values of the encryption layer that an installation may change. Texts written under one
// set of values can only be read back under the same values, so every writer and reader of stored
// texts must agree on them; the defaults are the layer's built-in values.
#pragma once

struct CryptSettings
{
    unsigned char saltIv[8];  // initialisation vector of the salt step of enciphered texts
    unsigned char macKey[8];  // MAC key of enciphered texts and enciphered passwords
    char obfuscationPad[31];  // 30-character pad text of obfuscated passwords
};

CryptSettings DefaultCryptSettings();
CryptSettings GetCryptSettings();
// Refuses (false) a pad text that is not exactly 30 characters long.
bool SetCryptSettings(const CryptSettings& settings);
