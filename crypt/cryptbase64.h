// Base64 (standard alphabet, '=' padding) of the encryption layer's texts.
#pragma once

#include <cstdint>
#include <string>

// One line, no line breaks.
std::string Base64Encode(const unsigned char* data, uint32_t length);
// Lines of 76 characters (57 bytes), each followed by a line feed; the last line holds the rest.
// *out is a new zero-terminated text (empty for no data) released with free. 0 or 300.
int32_t Base64EncodeLines(const unsigned char* data, uint32_t length, char** out);
// Decodes a text, skipping every character outside the alphabet (line ends, blanks, '='). *out is a
// new buffer released with free. 0 or 300.
int32_t Base64Decode(const char* text, unsigned char** out, uint32_t* outLength);
