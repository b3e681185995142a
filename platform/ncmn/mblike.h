#ifndef VORLIX_PLATFORM_NCMN_MBLIKE_H
#define VORLIX_PLATFORM_NCMN_MBLIKE_H

// LIKE patterns over UTF-8 texts, shared by the library and the embedded server. '%' stands
// for any run of characters (none included), '_' for one character, "[...]" for one character
// of a class and "[^...]" for one outside it; every other character stands for itself, and
// there is no escape character. In a class, a '-' between two members (neither first nor
// before the ']') makes a range of characters, both bounds included, in code-point order
// (byte order for one-byte characters); every other member is one character. A class
// without its ']' matches nothing.
//
// The matcher works in one pass with backtracking to the last '%' only, so it takes time
// proportional to the text for any pattern of a fixed length and no stack.

// Whether the whole text matches the pattern. A null or empty pattern matches only a null or
// empty text; a null text counts as empty.
bool mblike(const char* text, const char* pattern);

// Whether the character at text belongs to the class that starts at pattern ('['). When end is
// given and the class has its ']', *end points past it. False at the end of the text and for a
// pattern that is no complete class.
bool mblikeclass(const char* text, const char* pattern, const char** end);

#endif
