#pragma once

// Line rules that the readers of action blocks share: values that must end with a line feed,
// the block's closing line, and field-mapping lists continued over lines.

#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "platform/ncmn/gnstring.h"

class CKivFieldAssignList;
class CKivMessageStruct;

// The closing line of an action block: any line that begins with these four characters.
constexpr char kDefActionBlockEnd[] = "   }";

// The text from value to its line feed; false (out unchanged) when no line feed follows.
bool TakeDefLineValue(const char* value, CGNString& out);

// The value of the line at line (column 21 to the line's end). False, out unchanged, when the
// line is too short to hold a key or, with needLineFeed, when no line feed ends it.
bool TakeDefKeyValue(const char* line, CGNString& out, bool needLineFeed = false);

// The value of the line at *line joined with the values of the lines after it that begin with
// the same key; *line then stands on the first line that does not (null at the end).
void JoinDefKeyLines(const char** line, const char* key, CGNString& out);

// A message text part joined over lines: line breaks decoded, put into the client's form, and
// appended to the text the message already holds.
void AppendDefMessageText(CKivMessageStruct& message, CGNString part);

// Adds an error entry when a status list is given.
void AddDefError(CKivStatusList* status, int32_t number);

// Reads a mapping list at *line, which begins with key: "count\" and the assignments, the text
// continued by every following line that begins with the same key. The list is emptied first.
// *line then stands on the first line that does not begin with the key (null at the end).
// False for a missing backslash after the count, a negative count (402) or an assignment
// that does not read (the assignment reader's status).
bool ReadDefMappingList(const char** line, const char* key, CKivFieldAssignList& list, CKivStatusList& status,
                        unsigned definitionVersion);
