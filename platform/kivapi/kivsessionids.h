#pragma once

#include <cstdint>

#include "platform/idtable.h"

// The session variables and options (ClientApi{Get,Set}Session{Variable,Option}) that the
// library reads or writes, each in ascending order. Their meaning belongs to the client API;
// the names say how the library uses them.
#define KIV_SESSION_VARIABLES(X) \
    X(7, KIV_SESSION_VARIABLE_INIT_FIRST)   /* set after every initialization */ \
    X(8, KIV_SESSION_VARIABLE_INIT_SECOND)  /* set after every initialization */ \
    X(9, KIV_SESSION_VARIABLE_STARTUP)      /* set to 1 by a host's start-up */ \
    X(10, KIV_SESSION_VARIABLE_TEXT_FIRST)  /* read after every initialization */ \
    X(11, KIV_SESSION_VARIABLE_TEXT_SECOND) /* read after every initialization */

#define KIV_SESSION_OPTIONS(X) \
    X(5, KIV_SESSION_OPTION_FIXED)          /* set to one fixed unsigned number */ \
    X(1956, KIV_SESSION_OPTION_NUMBER)      /* an integer the host reads and writes */ \
    X(1957, KIV_SESSION_OPTION_TEXT)        /* a text the host reads */

enum : uint32_t { KIV_SESSION_VARIABLES(ID_TABLE_CONSTANT) };
enum : uint32_t { KIV_SESSION_OPTIONS(ID_TABLE_CONSTANT) };

inline constexpr CIdName kKivSessionVariables[] = { KIV_SESSION_VARIABLES(ID_TABLE_ROW) };
inline constexpr CIdName kKivSessionOptions[] = { KIV_SESSION_OPTIONS(ID_TABLE_ROW) };
static_assert(IdTableAscends(kKivSessionVariables), "a session variable is in the table twice or out of order");
static_assert(IdTableAscends(kKivSessionOptions), "a session option is in the table twice or out of order");
