#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ncmn/gnstring.h"

// The checksum trailer that ends an exported definition file: "CKSUM{", the file's CRC-32 as
// the text "%ul" enciphered under the library's key text for stored values, and "}", with
// nothing after it. The CRC covers the file's text (which ends at its first NUL byte) before
// the trailer. It detects accidental change, not tampering: the key text ships with the
// library. These readers take a file's bytes, which are outside input.

// The 20-character key text of stored values: the checksum trailer and the stored
// authentication string. Writers and readers must agree on it; the default is the library's
// built-in value. SetStoredValueKey refuses a text that is not exactly 20 bytes long.
CGNString GetStoredValueKey();
[[nodiscard]] bool SetStoredValueKey(const char* keyText);

// The enciphered value of the trailer in the last 200 bytes of a file of size bytes (read as a
// text that ends at its first NUL): the text between the last "CKSUM{" there, which must not
// stand at the window's first byte, and the "}" that ends the text. A file of 200 bytes or
// less has no trailer.
bool KivFindChecksumTrailer(const char* file, std::size_t size, std::string& value);

// The CRC-32 of a definition file's text before its trailer, or of the whole text when it has
// none. False when the file's last bytes hold a trailer that does not end its text.
bool KivComputeDefinitionChecksum(const char* file, std::size_t size, uint32_t& crc);

// Where a trailer written now begins: in place of the trailer that the checksum leaves out (the
// one KivFindChecksumTrailer finds), else after the file's last byte, so that nothing else of the
// file is written over. A "CKSUM{" field that the reader does not take is the file's text and
// stays. False when the file has a trailer that does not end its text.
bool KivChecksumTrailerOffset(const char* file, std::size_t size, std::size_t& offset);

// Whether the file ends with a trailer that deciphers under the key text to its checksum.
bool KivVerifyDefinitionChecksum(const char* file, std::size_t size, const char* keyText);
