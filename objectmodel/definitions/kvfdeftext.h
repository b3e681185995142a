#pragma once

// Lexical rules of definition text: the line-oriented text in which server object definitions are
// stored. A reader walks the text with a bounded cursor (CKivTextCursor) that stands at the start
// of a line; the char** forms leave it where they stopped and make it null when no text is left.
// A line holds a 20-column key (indentation included) and a value from column 21 to its line
// feed.

#include <cstdint>
#include <string_view>

#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

constexpr int kDefKeyWidth = 20;

// The definition readers record the KIV_DEF_* message numbers as status entries of type 2
// (KIV_DEF_MALFORMED_VALUE also for a key refused at the text's version).

// Results of DecodeEncryptedDefValue besides 0 and the deciphering errors.
constexpr int kDefValueMalformed = 1;
constexpr int kDefValueNoMemory = 2;

// Whether the line begins with the text: a whole 20-column key, an opening or a closing line.
bool DefLineStartsWith(const char* line, const char* text);

// The start of the line after the line at the position; null when no line feed follows.
char* NextDefLine(char* line);
const char* NextDefLine(const char* line);

// The value part of the line at the position: column 21 to the line end, without the line feed;
// empty for a line shorter than its key.
void GetDefLineValue(const char* line, CGNString& value);
// The same for a line without its line feed (as CKivTextCursor::ReadLine gives it).
void GetDefLineValue(std::string_view line, CGNString& value);

// Reads a counted text "count\chars" at the cursor: the count of characters, a backslash and the
// characters, which may hold anything. The cursor moves past the text and past the backslash that
// follows it, if any. False, with the cursor unchanged, for a missing count or separator or a
// count that is negative or larger than the text left.
[[nodiscard]] bool ReadDefCountedText(char** cursor, CGNString& text);
[[nodiscard]] bool ReadDefCountedText(CKivTextCursor& cursor, CGNString& text);

// Line breaks of a text value: every byte 1 becomes "\n".
void DecodeDefLineBreaks(CGNString& text);
// Macro texts and report strings: line breaks as above, then every byte 4 becomes a byte 1.
void DecodeDefMacroText(CGNString& text);

// Joins a value continued over the lines that follow the cursor's line and begin with the same key.
// True when at least one such line followed: value = the key and the value parts of all the lines
// joined without separators, and the cursor stands on the line after the last one (null at the end
// of the text). False otherwise, with value and cursor unchanged. A null key gives the rest of the
// text and false.
[[nodiscard]] bool ReadContinuedValue(char** cursor, CGNString& value, const char* key);
// The same at a cursor on the line; the cursor ends on the line after the last one (at the end
// of the text when none follows).
[[nodiscard]] bool ReadContinuedValue(CKivTextCursor& cursor, CGNString& value, const char* key);

// The value of the line at the cursor joined with the values of the lines right after it that
// begin with the same key, one trailing "&" of each part dropped. The cursor moves to the line
// after them (null at the end of the text).
CGNString ReadJoinedValue(char** cursor, const char* key);
// The same at a cursor on the line; the cursor ends on the line after them (at the end of the
// text when none follows).
CGNString ReadJoinedValue(CKivTextCursor& cursor, const char* key);

// Moves the cursor line by line to a line that begins with "}", then past that line.
void SkipPastDefBlockEnd(CKivTextCursor& cursor);

// Reads an enciphered value "L\K\vV\payload" (continued over lines that repeat the key, or, with a
// null key, the text at the cursor) into out, byte 1 made "\n". Returns 0, or the failure of
// DecodeEncryptedDefValue with out unchanged. With a key the cursor moves past the value's lines.
[[nodiscard]] int ReadEncryptedDefValue(char** cursor, uint32_t scrambleKey, const char* key, CGNString& out);
// The same at a cursor on the line. A value that does not decipher is the result's business:
// the cursor has read its lines and stays sound.
[[nodiscard]] int ReadEncryptedDefValue(CKivTextCursor& cursor, uint32_t scrambleKey, const char* key, CGNString& out);

// Deciphers a joined enciphered value that starts at its length field. 0 with *result a new
// C-heap text (released with free); kDefValueMalformed for a malformed value or lengths that do
// not fit the payload; kDefValueNoMemory; or the error of DecryptCharData.
[[nodiscard]] int DecodeEncryptedDefValue(uint32_t scrambleKey, char* text, char** result);

// Decodes hexLength lower-case hexadecimal digits into hexLength / 2 bytes and a terminating zero.
// Nothing is written for an empty text or a null pointer. False when a character is not a digit
// ('0'-'9', 'a'-'f'); the bytes decoded up to it are written and terminated.
bool HexDecodeText(int hexLength, const char* hex, char* out);

// The 20-character key text of version-2 enciphered values. Writers and readers must agree on it;
// the default is the library's built-in value. SetEncryptedDefValueKey refuses a text that is not
// exactly 20 bytes long.
CGNString GetEncryptedDefValueKey();
[[nodiscard]] bool SetEncryptedDefValueKey(const char* keyText);
