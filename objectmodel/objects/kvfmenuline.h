#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kivapi/kivrec_menu.h"

class CKivTextCursor;

// The menu lines of a character menu's definition text: "level\kind\payload", one line per
// item of a list menu or one per definition. Texts in a line are counted ("length\bytes").

// Levels of nested list menus that a body may use: 0 (the menu's own record) to 15.
constexpr int KIV_MENU_LINE_LEVELS = 16;

// What a body decodes into: the record of each level and the level of the last line. Level 0
// is the menu's record; a deeper level is the submenu of the last item one level up.
struct CKivMenuLineStack
{
    explicit CKivMenuLineStack(KivCharMenuStruct* menu) : records{menu} {}

    KivCharMenuStruct* records[KIV_MENU_LINE_LEVELS];
    int level = 0;
};

// Decodes one menu line (the whole text of the cursor) into the stack's records. Returns 0,
// or KIV_DEF_MALFORMED_VALUE (a bad level, a text that does not fit its field, a second
// definition on one record, a kind-4 line at format version 5 or later), KIV_MSG_NO_MEMORY,
// KIV_DECODE_BAD_MENU_KIND (a kind above 6), KIV_DECODE_BAD_QUALIFIER, or the code of a list
// of a kind-5 line that does not decode. What a failed line made stays in the records for
// their free routine; nothing past the cursor's end is read.
[[nodiscard]] int DecodeMenuLine(CKivTextCursor& line, CKivMenuLineStack& stack, uint32_t formatVersion);

// The lines that DecodeMenuLine reads back into the record at the format version, appended to
// lines (without line feeds). A kind-0 record is one line of kind 0; an empty submenu has no
// lines. False, with lines unchanged, for a record that has no such text: a list without items,
// an empty label or value, a text longer than its field or holding a line feed, lists nested
// deeper than the levels, a value that has no encoding, a kind-4 definition at format version 5
// or later.
[[nodiscard]] bool EncodeMenuLines(const KivCharMenuStruct& menu, std::vector<std::string>& lines, uint32_t formatVersion);
