#pragma once

#include <cstdint>

#include "platform/idtable.h"

// The server-information items (ClientApiGetServerInfo, ClientApiSetServerInfo) that the
// library asks for, in ascending order. What an item means beyond the library's use is the
// server's business: an item the library only stores is named after the kind of value it
// holds and its number, as the connection's member that keeps it.
#define KIV_SERVER_INFO_ITEMS(X) \
    X(1, KIV_SERVER_INFO_DATABASE)          /* the database text; "Flat File" has no SQL */ \
    X(4, KIV_SERVER_INFO_VERSION)           /* "major.minor.patch" */ \
    X(12, KIV_SERVER_INFO_PLATFORM)         /* a text that names "Windows" on such servers */ \
    X(20, KIV_SERVER_INFO_NUMBER_20) \
    X(27, KIV_SERVER_INFO_TEXT_27) \
    X(43, KIV_SERVER_INFO_DIST_MAP_FORM)    /* the form that holds distributed mappings */ \
    X(44, KIV_SERVER_INFO_NAME_44) \
    X(48, KIV_SERVER_INFO_ALIAS)            /* the first other name of the server */ \
    X(49, KIV_SERVER_INFO_ALIAS2)           /* the second other name of the server */ \
    X(50, KIV_SERVER_INFO_NUMBER_50)        /* kept as 1, 2 or else 0 */ \
    X(54, KIV_SERVER_INFO_NUMBER_54) \
    X(55, KIV_SERVER_INFO_TEXT_55) \
    X(58, KIV_SERVER_INFO_UNUSED_58)        /* asked for and not used */ \
    X(62, KIV_SERVER_INFO_NUMBER_62) \
    X(101, KIV_SERVER_INFO_NUMBER_101) \
    X(103, KIV_SERVER_INFO_NUMBER_103) \
    X(104, KIV_SERVER_INFO_TEXT_104) \
    X(105, KIV_SERVER_INFO_TEXT_105) \
    X(106, KIV_SERVER_INFO_NUMBER_106) \
    X(107, KIV_SERVER_INFO_NUMBER_107) \
    X(108, KIV_SERVER_INFO_NUMBER_108) \
    X(113, KIV_SERVER_INFO_NUMBER_113) \
    X(116, KIV_SERVER_INFO_SERVER_TIME)     /* the server's clock, in seconds */ \
    X(121, KIV_SERVER_INFO_NUMBER_121) \
    X(122, KIV_SERVER_INFO_NUMBER_122) \
    X(127, KIV_SERVER_INFO_DIST_POOL_FORM)  /* the form that holds distributed pools */ \
    X(139, KIV_SERVER_INFO_NAME_139) \
    X(140, KIV_SERVER_INFO_OBJECT_VALUES)   /* 0: the server keeps no object values */ \
    X(149, KIV_SERVER_INFO_TEXT_149) \
    X(150, KIV_SERVER_INFO_TEXT_150) \
    X(158, KIV_SERVER_INFO_TEXT_158) \
    X(167, KIV_SERVER_INFO_TEXT_167) \
    X(173, KIV_SERVER_INFO_SETTING)         /* the one setting the library reads and writes */ \
    X(174, KIV_SERVER_INFO_UNUSED_174)      /* asked for and not used */ \
    X(175, KIV_SERVER_INFO_CURRENCY_REFRESH) /* minutes between currency-ratio refreshes */ \
    X(189, KIV_SERVER_INFO_TEXT_189) \
    X(208, KIV_SERVER_INFO_FLAG_208)        /* read on its own; its lowest byte is a truth value */ \
    X(216, KIV_SERVER_INFO_PREF_SERVER)     /* the preference-server option */

enum : uint32_t { KIV_SERVER_INFO_ITEMS(ID_TABLE_CONSTANT) };

inline constexpr CIdName kKivServerInfoItems[] = { KIV_SERVER_INFO_ITEMS(ID_TABLE_ROW) };
static_assert(IdTableAscends(kKivServerInfoItems), "a server-information item is in the table twice or out of order");
