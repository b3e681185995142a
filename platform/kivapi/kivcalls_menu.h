#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_menu.h"
#include "platform/kivapi/kivrec_server.h"

// Client API calls on character menus (kivcalls.h gives the conventions). Names hold
// KIV_NAME_SIZE bytes. Unknown names are refused with KIV_EMBEDDED_MSG_NO_MENU.

// One menu: its refresh code, definition (a record the caller frees with
// ClientApiFreeCharMenu), help text and change diary (API blocks, null when empty),
// timestamp, owner and last changer (name buffers). Every out pointer may be null.
[[nodiscard]] int32_t ClientApiGetCharMenu(CKivControlStruct* control, const char* name, uint32_t* refreshCode,
    KivCharMenuStruct* menu, char** helpText, uint32_t* timestamp, char* owner, char* lastChangedBy,
    char** changeDiary, void* reserved, KivStatusList* status);

// Changes the menu stored under storedName; every null part stays as the server holds it, an
// empty or equal newName keeps the name. Refused: a new name that another menu has
// (KIV_EMBEDDED_MSG_MENU_EXISTS), a kind above 6 (KIV_EMBEDDED_MSG_BAD_MENU). The server sets
// the time of the change and the user who made it.
[[nodiscard]] int32_t ClientApiSetCharMenu(CKivControlStruct* control, const char* storedName, const char* newName,
    const uint32_t* refreshCode, const KivCharMenuStruct* menu, const char* helpText, const char* owner,
    const char* changeDiary, KivStatusList* status);

// Makes a new menu. Refused: an empty name, no definition or a kind above 6
// (KIV_EMBEDDED_MSG_BAD_MENU), a name that the server holds (KIV_EMBEDDED_MSG_MENU_EXISTS). An
// empty owner makes the calling user the owner.
[[nodiscard]] int32_t ClientApiCreateCharMenu(CKivControlStruct* control, const char* name, uint32_t refreshCode,
    const KivCharMenuStruct* menu, const char* helpText, const char* owner, const char* changeDiary,
    KivStatusList* status);

// Removes the named menu; the delete option is taken as given.
[[nodiscard]] int32_t ClientApiDeleteCharMenu(CKivControlStruct* control, const char* name, uint32_t deleteOption,
    KivStatusList* status);

// The list (kind 1, value items) that a definition gives, into an empty record the caller
// frees with ClientApiFreeCharMenu. The server answers from what it holds:
//   kind 1  the list itself, each submenu of another kind expanded in its place;
//   kind 2  one item per entry of the form that the qualifier selects, in entry order: the
//           label the texts of the label fields given (not 0), joined by blanks; the value the
//           value field's text;
//   kind 3  one item per non-empty line of the file the definition names, at the path as
//           given: a tab parts label and value, else the line is both;
//   kind 4  one item per row that the server was given for the statement, byte for byte: the
//           label the columns given (numbered from 1), joined by blanks; the value the value
//           column;
//   kind 6  sub-kind 1: one item per form, its name both label and value; sub-kind 2: one per
//           field of the form named, the field's name the label and its id the value.
// Kinds 2, 4 and 6 name the server that answers: its own name (any case), "@" or empty.
// Refused with KIV_EMBEDDED_MSG_CANNOT_EXPAND: another server, kinds 0 and 5, another
// sub-kind, a file that cannot be read or is larger than KIV_EMBEDDED_MENU_FILE_LIMIT bytes;
// with KIV_MSG_NO_SUCH_FORM a form the server does not hold, with
// KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT a statement it was given no rows for.
constexpr uint32_t KIV_EMBEDDED_MENU_FILE_LIMIT = 1u << 20;
[[nodiscard]] int32_t ClientApiExpandCharMenu(CKivControlStruct* control, const KivCharMenuStruct* menu,
    KivCharMenuStruct* expanded, KivStatusList* status);
