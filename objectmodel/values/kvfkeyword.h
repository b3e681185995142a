#pragma once

#include <cstdint>

#include "platform/ncmn/gnstring.h"

// Keyword references in value texts ("$-n$").

// Whether a keyword's code is one that "$-code$" names: 0 to 46, or -1 and -2.
bool IsKeywordCode(int32_t code);

// Recognises a keyword reference: "$-n$" with a keyword number n below 47, or "$--1$" and
// "$--2$" (codes -1 and -2). The part between the dollar signs counts up to 254 bytes. When
// every character after "$-" is a digit the number is stored in code, also when it is 47 or
// more (then the answer is false); a number beyond the 32-bit range is stored as 2147483647.
[[nodiscard]] bool ParseKeywordToken(const CGNString& text, int32_t& code);
