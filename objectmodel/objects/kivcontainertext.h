#pragma once

#include <cstdint>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "platform/ncmn/gnstring.h"

// Line rules of the container block of definition text, shared by the container and
// reference readers and writers. A line holds a 20-column key and its value up to the line
// feed; a line feed inside a written text value is marked as byte 1.

// The longest label and description that a reader takes from a line.
constexpr int kKivMaxLabelBytes = 255;
constexpr int kKivMaxDescriptionBytes = 2000;

// Whether the line (or the line at the cursor) begins with the 20-column key.
bool KivDefKeyIn(std::string_view line, const char* key);
bool KivDefKeyAt(const CKivTextCursor& cursor, const char* key);
// The line's value as a decimal number, read as atoi reads it.
uint32_t KivDefLineNumber(std::string_view line);
// The line's value, byte 1 made a line feed, cut to at most maxBytes (whole characters).
void KivDefLineText(std::string_view line, int maxBytes, CGNString& out);
// Appends key, value (line feeds marked) and a line feed.
void KivAppendDefLine(CGNString& out, const char* key, const CGNString& value);
