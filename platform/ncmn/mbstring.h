#ifndef VORLIX_PLATFORM_NCMN_MBSTRING_H
#define VORLIX_PLATFORM_NCMN_MBSTRING_H

#include <cstddef>

// Character-wise routines over UTF-8 texts. A character is one UTF-8
// sequence; a byte that does not start a valid sequence counts as a
// character of one byte, so every routine moves forward on any input.

// Copies at most n bytes of source into target without splitting a
// character, and a terminating zero when fewer than n bytes were copied;
// nothing is written past the n bytes. Callers zero the target and pass its
// size less one. Returns target.
char* mbstrncpy(char* target, const char* source, size_t n);

// Collation in the user's locale (LC_COLLATE); byte order in the C locale.
int mbstrcoll(const char* a, const char* b);
// Puts another collation in place of the locale's for mbstrcoll (null restores it) and returns
// the one it replaces; tests use it for names that collate equal but differ in bytes.
using MbCollation = int (*)(const char* a, const char* b);
MbCollation mbsetcollation(MbCollation collation);
// Compares character by character without regard to case.
int mbstricmp(const char* a, const char* b);
// Upper-cases the text in place. A character whose upper case needs more
// bytes than it has is left as it is.
char* mbstrtoupper(char* text);

// Byte length of the character at p, at most max: 0 at the end of the text
// (or for a null p), 1 for a byte that starts no valid sequence.
int mb_mblen(const char* p, int max);
// Compares the characters at a and b: 0 when equal, else the sign of the
// difference of their code points.
int mbcharcmp(const char* a, const char* b);
// The character after the one at p; p itself at the end of the text.
const char* mbnextchar(const char* p);
char* mbnextchar(char* p);
// The first occurrence of what in text, null when none (or for null texts).
const char* mbstrstr(const char* text, const char* what);
char* mbstrstr(char* text, const char* what);

// Whether the user's locale (LC_CTYPE) is a Japanese one, for which the
// library picks the system font.
int mbIsJapanese();
// Whether the user's locale is one whose system code page would be a double-byte one (Japanese,
// Chinese, Korean), for which the library picks the system font.
int mbIsMultiByte();

#endif
