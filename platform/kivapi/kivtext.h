#pragma once

#include <cstdint>

// Text routines of the client API. Texts are UTF-8; a character is one UTF-8 sequence, and a
// byte that starts no valid sequence counts as a character of its own. Lengths are byte
// lengths, the unit that OSFindPlatformStringLength reads counted texts in.

// Address of the first occurrence of a character (a Unicode code point; 0 finds the
// terminator), or null when the text does not hold it.
const char* ClientApiStrChr(const char* text, int character);
char* ClientApiStrChr(char* text, int character);

// Byte length of the text; 0 for null.
int ClientApiStrLen(const char* text);

// Byte length that the text takes once converted to the server's code page, the terminator not
// counted; 0 for null. Both sides use UTF-8 and the conversion (WindowsCodingToUnixCodingExt)
// is the identity, so a buffer of this length and one more byte holds the whole conversion.
int ClientApiTextConvert825(const char* text);

// Byte length of the character at the position: 1 to 4, 0 at the terminator or for null.
// The same rule as the common run-time's mb_mblen.
int ClientApiCharLen(const char* text);

// A new text for a message number of the client API; the caller releases it with the C
// run-time's free. Null only when memory runs out.
char* ClientApiGetTextForErrorMessage(int32_t number);
