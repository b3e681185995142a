// A keyed, table-driven scrambler for texts of up to 30 characters: pad to 30, substitute each printable
// character, permute the positions. It obfuscates and does not protect: whoever knows the key and the
// tables recovers the text. It stays for the password prefix of commands and the oldest stored values.
#pragma once

#include <cstdint>

// Scrambles in place; on return text holds exactly 30 characters. A longer text is cut to 30 bytes
// (at a character boundary); an empty text is left empty.
void ScramblePassword(uint32_t key, char text[31]);
// Unscrambles a text of exactly 30 characters in place and removes its padding; a text of any other
// length is left as it is.
void UnscramblePassword(uint32_t key, char* text);
// The sum of the text's bytes taken as signed 8-bit numbers, in unsigned 32-bit arithmetic.
uint32_t PasswordKeyFromText(const char* text);
// A starting value plus the signed byte sum, scaled by a fixed factor and truncated toward zero.
int32_t ScaledKeyFromText(const char* text);
