#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of character menus: a fixed list of labelled values with nested
// submenus (kind 1), or a definition from which the server builds such a list (kinds 2 to 6).
// Everything a record points to lives on the C heap and belongs to it.

// Menu kinds.
enum : uint32_t {
    KIV_CHAR_MENU_NONE = 0,
    KIV_CHAR_MENU_LIST = 1,
    KIV_CHAR_MENU_QUERY = 2,
    KIV_CHAR_MENU_FILE = 3,
    KIV_CHAR_MENU_SQL = 4,
    KIV_CHAR_MENU_DEFINED = 5,
    KIV_CHAR_MENU_DATA_DICTIONARY = 6,
};

// Item types of a list menu.
enum : uint32_t {
    KIV_MENU_ITEM_NONE = 0,
    KIV_MENU_ITEM_VALUE = 1,
    KIV_MENU_ITEM_MENU = 2,
};

// Sub-kinds of a data-dictionary menu.
enum : uint32_t {
    KIV_MENU_DD_OTHER = 0,
    KIV_MENU_DD_FORMS = 1,
    KIV_MENU_DD_FIELDS = 2,
};

constexpr std::size_t KIV_MENU_LABEL_SIZE = 256; // at most 254 bytes and a terminator
constexpr int KIV_MENU_LABEL_COUNT = 5;         // label field ids or column numbers
// Submenus nest at most this deep (the record itself is level 1); copies refuse deeper ones.
constexpr int KIV_MENU_MAX_DEPTH = 64;

struct KivCharMenuStruct;

struct KivCharMenuItemStruct
{
    char label[KIV_MENU_LABEL_SIZE];
    uint32_t itemType; // KIV_MENU_ITEM_*
    union {
        char* value;                 // a value item
        KivCharMenuStruct* childMenu; // a submenu item
    } u;
};

struct KivCharMenuList
{
    uint32_t numItems;
    KivCharMenuItemStruct* charMenuList;
};

// Kind 2: the entries of a form that a qualifier selects; their label fields make the labels
// and the value field the values. "@" as the server stands for the menu's own server.
struct KivCharMenuQueryStruct
{
    KivNameType form;
    KivServerNameType server;
    KivQualifierStruct qualifier;
    uint32_t labelFields[KIV_MENU_LABEL_COUNT]; // 0 where none is given
    uint32_t valueField;
    uint8_t flag;
    KivNameType form2;
    KivServerNameType server2;
};

// Kind 3: a file, its number saying where it lies.
struct KivCharMenuFileStruct
{
    uint32_t location;
    char* fileName;
};

// Kind 4: an SQL statement; the label numbers and the value number name its columns.
struct KivCharMenuSqlStruct
{
    KivServerNameType server;
    char* command; // line breaks as byte 10
    uint32_t labelColumns[KIV_MENU_LABEL_COUNT];
    uint32_t valueColumn;
};

// Kind 5: a definition that names a second one; the server expands the second.
struct KivCharMenuDefinedStruct
{
    KivNameType name;
    KivFieldValueList firstList;
    KivFieldValueList secondList;
    KivQualifierList references; // qualifier records of operation 5
    char* text;                  // or null
    char* referencedName;        // or null
};

// Kind 6: the names the server's data dictionary holds: forms (sub-kind 1) or the fields of
// a form (sub-kind 2).
struct KivCharMenuDataDictStruct
{
    KivServerNameType server;
    uint32_t number1;
    uint32_t number2;
    uint32_t subKind; // KIV_MENU_DD_*
    uint32_t number3; // sub-kinds 1 and 2
    union {
        uint8_t flag;           // sub-kind 1
        KivNameType text;       // sub-kind 2: the form
    } u;
};

struct KivCharMenuStruct
{
    uint32_t menuType; // KIV_CHAR_MENU_*; any other value counts as 0
    union {
        KivCharMenuList menuList;
        KivCharMenuQueryStruct query;
        KivCharMenuFileStruct file;
        KivCharMenuSqlStruct sql;
        KivCharMenuDefinedStruct defined;
        KivCharMenuDataDictStruct dataDict;
    } u;
};

// Releases what the record owns, nested submenus included, and leaves it empty (kind 0);
// with freeStruct set it also releases the record itself.
void ClientApiFreeCharMenu(KivCharMenuStruct* menu, bool freeStruct);

// The copy routine of the record (see kivrec_core.h): submenus to any depth, every text, list
// and qualifier. A source of an unknown kind copies as kind 0. On failure the target is kind
// 0 with nothing outstanding.
[[nodiscard]] bool KivCopyCharMenu(KivCharMenuStruct* target, const KivCharMenuStruct* source, KivPool pool = KivPool::Library);

// Whether a record is of kind 1 and every submenu it points to is one too, at any depth.
bool KivIsStaticCharMenu(const KivCharMenuStruct* menu);
