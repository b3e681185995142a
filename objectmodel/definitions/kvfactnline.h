#pragma once

// Line rules that the readers of action blocks share: values that must end with a line feed,
// the block's closing line, and field-mapping lists continued over lines.

#include <cstdint>
#include <string_view>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfcursor.h"
#include "platform/ncmn/gnstring.h"

class CKivFieldAssignList;
class CKivMessageStruct;

// The closing line of an action block: any line that begins with these four characters.
constexpr char kDefActionBlockEnd[] = "   }";

// Reads the line at the cursor, which passes its line feed; false when no line feed ends it.
[[nodiscard]] bool ReadDefLine(CKivTextCursor& cursor, std::string_view& line);

// The value of the line at the cursor (column 21 to the line's end); the cursor moves to the next
// line. False, out unchanged, when the line is too short to hold a key or, with needLineFeed,
// when no line feed ends it.
[[nodiscard]] bool ReadDefKeyValue(CKivTextCursor& cursor, CGNString& out, bool needLineFeed = false);

// The values of the lines at the cursor that begin with key, joined; the cursor then stands on the
// first line that does not.
void JoinDefKeyLines(CKivTextCursor& cursor, const char* key, CGNString& out);

// A message text part joined over lines: line breaks decoded, put into the client's form, and
// appended to the text the message already holds.
void AppendDefMessageText(CKivMessageStruct& message, CGNString part);

// Adds an error entry when a status list is given.
void AddDefError(CKivStatusList* status, int32_t number);

// Reads a mapping list at the cursor, whose line begins with key: "count\" and the assignments,
// the text continued by every following line that begins with the same key. The list is emptied
// first. The cursor then stands on the first line that does not begin with the key. False for a
// missing backslash after the count, a negative count (402) or an assignment that does not read
// (the assignment reader's status).
[[nodiscard]] bool ReadDefMappingList(CKivTextCursor& cursor, const char* key, CKivFieldAssignList& list, CKivStatusList& status,
                        unsigned definitionVersion);
