#pragma once

#include <cstdint>

#include "platform/idtable.h"

// The property ids the library reads or writes by name, in ascending order. What a property
// means beyond these uses is the server's business; the names say how the library uses it.
#define KIV_PROPERTY_IDS(X) \
    X(3, KIV_PROPERTY_COORDS)                   /* a display instance's position and size */ \
    X(4, KIV_PROPERTY_COLUMN_PROP4)             /* a column's number, read by GetColumnProp4 */ \
    X(7, KIV_PROPERTY_INSTANCE_OWN)             /* kept by an instance that takes another's */ \
    X(20, KIV_PROPERTY_LABEL)                   /* a view's or a column's label */ \
    X(27, KIV_PROPERTY_MASK)                    /* a bitmask older writers gave as an enumeration */ \
    X(60, KIV_PROPERTY_SHORT_FIRST)             /* read as a 16-bit number */ \
    X(61, KIV_PROPERTY_SHORT_SECOND)            /* read as a 16-bit number */ \
    X(80, KIV_PROPERTY_VIEW_TEXT)               /* the text a column of a view field shows */ \
    X(161, KIV_PROPERTY_DEFAULT_VIEW)           /* marks the default view below major version 5 */ \
    X(216, KIV_PROPERTY_EXTRA_FIELD)            /* a table's extra field */ \
    X(220, KIV_PROPERTY_COLUMN_WIDTH) \
    X(221, KIV_PROPERTY_COLUMN_ORDER) \
    X(223, KIV_PROPERTY_COLUMN_SORT) \
    X(264, KIV_PROPERTY_LOCALE_FLAG) \
    X(5001, KIV_PROPERTY_TABLE_SORT_MODE) \
    X(5021, KIV_PROPERTY_VIEW_TEXT_MODE)        /* 3: a view field's column shows its text */ \
    X(5067, KIV_PROPERTY_QUERY_FLAG) \
    X(5068, KIV_PROPERTY_EXTRA_FIELD_OVERRIDE)  /* names the extra field in place of the other */ \
    X(60006, KIV_PROPERTY_FLAGS_TEXT) \
    X(60010, KIV_PROPERTY_FLAGS) \
    X(60018, KIV_PROPERTY_OBJECT_TEXT) \
    X(60019, KIV_PROPERTY_WEB_ALIAS) \
    X(60020, KIV_PROPERTY_SAVED_TEXT)           /* a container's text that a save sends back */ \
    X(90002, KIV_PROPERTY_NAME_TEXT)            /* a form-name filter; a container's loaded text */ \
    X(90003, KIV_PROPERTY_NUMBER)               /* a container's number as loaded */ \
    X(90005, KIV_PROPERTY_ANY_LONG_FIRST)       /* read as a signed number whatever it holds */ \
    X(90006, KIV_PROPERTY_ANY_LONG_SECOND)      /* read as a signed number whatever it holds */ \
    X(90011, KIV_PROPERTY_NUMBER_FILTER)        /* a form-name filter */

enum : uint32_t { KIV_PROPERTY_IDS(ID_TABLE_CONSTANT) };

inline constexpr CIdName kKivPropertyIds[] = { KIV_PROPERTY_IDS(ID_TABLE_ROW) };
static_assert(IdTableAscends(kKivPropertyIds), "a property id is in the table twice or out of order");
